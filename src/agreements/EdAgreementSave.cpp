// The save of the agreement editor: checks first, then writes the customer's
// records, the classifier rows of newly typed names and the agreement in one
// transaction, so a refused or failed save leaves nothing behind.
#include "agreements/EdAgreement.h"

#include "data/Data2.h"
#include "data/FSetup.h"
#include "data/MainRoutines.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

bool TNewAgreement::customerNamed() const
{
    return !cbUserName->text().trimmed().isEmpty();
}

void TNewAgreement::showSaveRefused()
{
    Dialogs::current().messageDlg(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                                 "\"Виконавець\" та \"Замовник\" !"),
                                  MsgType::Error, mbOK);
}

bool TNewAgreement::SaveAgreement()
{
    commitPendingEdits();
    TDM1& dm1 = *DM1();
    dm1.QbFirm->setFiltered(false);
    dm1.QbPeople->setFiltered(false);
    // Only the row this opening created or opened is written, never another
    // the journal's cursor stands on.
    const bool own =
        agreement().State() == DatasetState::Insert
            ? m_ownKey == 0
            : m_ownKey != 0 && field(QStringLiteral("ID_Agreement")).AsInteger() == m_ownKey;
    if (!own)
        throw AppError(QStringLiteral("Запис, відкритий у формі, більше не редагується; його не "
                                      "збережено."));
    ensureEditing();
    // A customer is found or created exactly when a name is given: without an
    // executor or a name nothing is written at all.
    if (field(QStringLiteral("Reg_Firm")).AsInteger() == 0 || !customerNamed()) {
        showSaveRefused();
        return false;
    }
    // A failure rolls back whatever the lists took in and leaves the record
    // as it was before the save.
    Transaction transaction(dm1.connection());
    writeExecutorStaff();
    const CustomerKeys keys = dm1.WriteCustomer(customerEntry());
    const bool firm = isFirmCustomer();
    if ((firm && keys.firm == 0) || (!firm && keys.people == 0)) {
        transaction.rollback();
        showSaveRefused();
        return false;
    }
    field(QStringLiteral("Cust_People")).setAsInteger(keys.people);
    field(QStringLiteral("Cust_Firm")).setAsInteger(keys.firm);
    field(QStringLiteral("Cust_BankScore")).setAsInteger(keys.bankScore);
    if (tbPrinted->isChecked() != m_shownPrinted)
        field(QStringLiteral("Flag"))
            .setAsString(tbPrinted->isChecked() ? TDM1::PrintMark() : QString());
    writeDates();
    writeClassifiers();
    writeDerivedFields();
    confirmButtonNumbers();
    agreement().Post();
    transaction.commit();
    m_ownKey = field(QStringLiteral("ID_Agreement")).AsInteger();
    m_claims.clear();
    dm1.RefreshWhenRead(dm1.TsAgreement);
    if (Hint == QLatin1String("New"))
        MainRoutines::current().BuildCategoryTree();
    return true;
}

// The executor's staff by the surnames the two lists show.
void TNewAgreement::writeExecutorStaff()
{
    TDM1& dm1 = *DM1();
    const int firm = field(QStringLiteral("Reg_Firm")).AsInteger();
    const auto write = [&](QComboBox* list, const QString& fieldName) {
        if (list->currentIndex() < 0)
            field(fieldName).Clear();
        else
            field(fieldName).setAsInteger(dm1.StaffMemberByFamily(firm, list->currentText()));
    };
    write(cbReg_People, QStringLiteral("Reg_People"));
    write(cbReg_Writeing, QStringLiteral("Reg_Writeing"));
}

namespace {

// Whether the user changed a date pair since the form showed it: ticked or
// unticked it, or picked another date.
bool changedSinceShown(const DatePair& pair)
{
    const bool shownDated = pair.shown.isValid();
    return pair.check->isChecked() != shownDated ||
           (shownDated && pair.picker->date() != pair.shown.date());
}

} // namespace

// The form writes back what the user changed, never what it only showed: the
// print mark and the dates keep what this or another workstation stored while
// the form was open (a printed document's mark, a payment's date).
// A changed pair writes its picker's date when ticked (the time of day the
// column held stays while the date is the same) and clears the column when not.
void TNewAgreement::writeDates()
{
    for (const DatePair& pair : std::as_const(Dates)) {
        if (!changedSinceShown(pair))
            continue;
        Field& date = field(pair.field);
        if (!pair.check->isChecked()) {
            date.Clear();
            continue;
        }
        const QDate picked = pair.picker->date();
        date.setAsDateTime(pair.shown.isValid() && pair.shown.date() == picked
                               ? pair.shown
                               : picked.startOfDay(Qt::UTC));
    }
}

// A name not in its classifier yet enters it.
void TNewAgreement::writeClassifiers()
{
    TDM1& dm1 = *DM1();
    TDM2& dm2 = *DM2();
    const auto write = [&](Dataset* classifier, const QString& key, const QString& text) {
        field(key).setValue(dm1.ClassifierKey(*classifier, key, QStringLiteral("Name"), text));
    };
    write(dm2.TbTypeAgreement, QStringLiteral("ID_TypeAgreement"), cbTypeAgreement->toPlainText());
    write(dm2.TbTypeAgrState, QStringLiteral("ID_TypeAgrState"), cbTypeAgrState->currentText());
    write(dm2.TbTypeWork, QStringLiteral("ID_TypeWork"), cbTypeWork->toPlainText());
}

// Names, the handover date, the list text and the two flags follow the values.
void TNewAgreement::writeDerivedFields()
{
    TDM1& dm1 = *DM1();
    if (dm1.SeekFirmId(field(QStringLiteral("Reg_Firm")).AsInteger()))
        field(QStringLiteral("Reg_Name"))
            .setValue(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    if (isFirmCustomer()) {
        if (dm1.SeekFirmId(field(QStringLiteral("Cust_Firm")).AsInteger()))
            field(QStringLiteral("Cust_Name"))
                .setValue(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    } else if (dm1.SeekPeopleId(field(QStringLiteral("Cust_People")).AsInteger())) {
        field(QStringLiteral("Cust_Name"))
            .setValue(dm1.QsPeople->FieldByName(QStringLiteral("Family")).Value());
    }
    Field& handover = field(QStringLiteral("Termin_Date"));
    const Field& paid = field(QStringLiteral("Payment_Date"));
    if (Setup().cbTermin_Date->isChecked() && handover.IsNull() && !paid.IsNull()) {
        const QVariant due =
            TDM1::HandoverDate(paid.AsDateTime(), field(QStringLiteral("Termin")).Value());
        if (due.isValid())
            handover.setValue(due);
    }
    field(QStringLiteral("ListName")).setAsString(TDM1::AgreementListName(agreement()));
    const double paidSum = field(QStringLiteral("Payment_Sum")).AsFloat();
    if (paidSum > 0 && TDM1::PaidInFull(paidSum, field(QStringLiteral("Summ")).AsFloat()))
        field(QStringLiteral("fPay")).setAsBoolean(true);
    if (!field(QStringLiteral("Akt_Date")).IsNull() &&
        !field(QStringLiteral("Akt_Num")).AsString().trimmed().isEmpty())
        field(QStringLiteral("fComplite")).setAsBoolean(true);
}

// Numbers the buttons gave that another workstation has taken since are made anew.
void TNewAgreement::confirmButtonNumbers()
{
    TDM1& dm1 = *DM1();
    const int own = field(QStringLiteral("ID_Agreement")).AsInteger();
    for (const NumberClaim& claim : std::as_const(m_claims)) {
        if (!claim.kind) {
            Field& number = field(QStringLiteral("Number"));
            if (number.AsInteger() == claim.value.toInt())
                number.setAsInteger(dm1.ConfirmRegistrationNumber(claim.value.toInt(), own));
            continue;
        }
        Field& number = field(TDM1::DocumentNumberField(*claim.kind));
        if (number.AsString() != claim.value.toString())
            continue;
        const QString dateText = field(claim.dateField).DisplayText();
        number.setAsString(
            dm1.ConfirmDocumentNumber(*claim.kind, claim.value.toString(), dateText, own));
    }
}
