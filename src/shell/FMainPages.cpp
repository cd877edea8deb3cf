// The payment, tax-invoice and task pages: their lists' queries, the lists
// of their filter panels, the agreement of the current task, and the editors
// that other parts of the program build, opened by class name.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/text/Money.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

// Builds a filter date range from a check box and two date edits. The check box decides whether
// the range applies, but both dates are read whether or not it is checked.
AgreementFilter::DateRange dateRange(const QCheckBox* box, const QDateEdit* from,
                                     const QDateEdit* to)
{
    return {box->isChecked(), from->date(), to->date()};
}

// Returns the key of the current row, or a null QVariant when the list is closed or has no rows.
// Callers read the null as "no row to go back to".
QVariant currentKey(const Dataset* list, const QString& key)
{
    return list->Active() && !list->IsEmpty() ? list->FieldByName(key).Value() : QVariant();
}

} // namespace

// --- payments and tax invoices ---------------------------------------------------------

PaymentFilter TMain::paymentFilter() const
{
    PaymentFilter f;
    // Deleted payments are listed only for a user who holds the right to delete them.
    f.showDeleted = DM1()->RightDelPayment;
    f.date = dateRange(cbPayDate, pPayDate1, pPayDate2);
    // The order form is set only when its box is checked and the combo has a current row. Index 0
    // means incoming and any other index means outgoing; otherwise the filter keeps its default.
    if (cbTypeOrder->isChecked() && sbTypeOrder->currentIndex() >= 0)
        f.orderForm = sbTypeOrder->currentIndex() == 0 ? PaymentFilter::OrderForm::Incoming
                                                       : PaymentFilter::OrderForm::Outgoing;
    f.payer = {cbPayName->isChecked(), sbPayName->currentText()};
    f.note = {cbPayNote->isChecked(), edPayNote->text()};
    // QButtonGroup::checkedId gives -1 when no button is checked, so std::max turns that case into
    // sort 0.
    f.sort = std::max(PaymentSortGroup->checkedId(), 0);
    return f;
}

TaxInvoiceFilter TMain::taxInvoiceFilter() const
{
    TaxInvoiceFilter f;
    // Deleted tax invoices show only for a user with the right to delete them, as with payments.
    f.showDeleted = DM1()->RightDelTaxBlank;
    f.date = dateRange(cbTaxDate, pTaxDate1, pTaxDate2);
    f.customer = {cbTaxCustomer->isChecked(), sbTaxCustomer->currentText()};
    f.sort = std::max(TaxSortGroup->checkedId(), 0);
    return f;
}

// Closes the list, gives it the new text and its values, opens it and goes
// back to the row it stood on.
void TMain::reopenWithText(Dataset* list, const QString& key, const AgreementQuery& query)
{
    // The key is read before Close, because a closed list has no current row to read it from.
    const QVariant current = currentKey(list, key);
    list->Close();
    list->setCommandText(query.text);
    for (auto it = query.params.begin(); it != query.params.end(); ++it)
        list->setParamValue(it.key(), it.value());
    list->Open();
    // The list goes back to the old row only when it had a positive integer key. A null key
    // (closed or empty list) or a key of 0 leaves the list where Open put it.
    if (!current.isNull() && current.toInt() > 0)
        list->Locate(key, current);
}

void TMain::RefreshPayments()
{
    TDM1& dm1 = *DM1();
    // The query text and its parameters come from JournalPageQuery, built from the filter panel
    // and the SQL dialect of DM1's connection.
    reopenWithText(dm1.QbPayment, QStringLiteral("ID_AgrPay"),
                   JournalPageQuery::payments(paymentFilter(), dm1.connection().dialect()));
}

void TMain::RefreshTaxInvoices()
{
    TDM1& dm1 = *DM1();
    reopenWithText(dm1.QbTaxBlank, QStringLiteral("ID_AgrTax"),
                   JournalPageQuery::taxInvoices(taxInvoiceFilter(), dm1.connection().dialect()));
}

// A list of names: the firms' first, then the persons'.
void TMain::fillNames(QComboBox* combo, const QString& firms, const QString& persons)
{
    if (!DM1())
        return;
    TDM2& dm2 = *DM2();
    QStringList names;
    // The firms' query runs first and the persons' query second, so both sets of names land in the
    // same list in that order before the combo is refilled.
    dm2.FillListFromSql(firms, names, true, true);
    dm2.FillListFromSql(persons, names, true, false);
    refillKeeping(combo, names);
}

// The payers of the payment orders, one line per payment order.
void TMain::TabSheet2Enter()
{
    // ID_TypeUser divides the payers. Above 2 the payer is a firm, joined through ID_Firm; below 3
    // it is a person, joined through ID_People. Each query returns an empty first column and the
    // name second.
    fillNames(sbPayName,
              QStringLiteral("Select '', F.Name_Who From AgrPay P, Firm F Where P.ID_TypeUser > 2 "
                             "And F.ID_Firm = P.ID_Firm Order By F.Name_Who"),
              QStringLiteral("Select '', F.Family From AgrPay P, People F Where P.ID_TypeUser < 3 "
                             "And F.ID_People = P.ID_People Order By F.Family"));
}

// The customers of the tax invoices, one line per tax invoice.
void TMain::TabSheet3Enter()
{
    // Customer names are read from AgrTax itself, with no join. Cust_TypeUser divides firms (above
    // 2) from persons (below 3), as for payments.
    fillNames(sbTaxCustomer,
              QStringLiteral("Select '', Cust_Name From AgrTax Where Cust_TypeUser > 2 Order By "
                             "Cust_Name"),
              QStringLiteral("Select '', Cust_Name From AgrTax Where Cust_TypeUser < 3 Order By "
                             "Cust_Name"));
}

// --- tasks ------------------------------------------------------------------------------

void TMain::RefreshTasks()
{
    TDM1& dm1 = *DM1();
    const QString task = QStringLiteral("ID_AgrTask");
    const QVariant current = currentKey(dm1.QsAgrTask, task);
    // The services list is closed before the task list and opened only after it, so it opens
    // against the task row that Locate leaves current.
    dm1.TsAgrService->Close();
    dm1.QsAgrTask->Close();
    dm1.QsAgrTask->setCommandText(JournalPageQuery::tasks(TaskSortGroup->checkedId()));
    dm1.QsAgrTask->Open();
    // Locate runs only when the reopened list has rows, a task was current before, and Open did
    // not already land on that task.
    if (!dm1.QsAgrTask->IsEmpty() && !current.isNull() &&
        dm1.QsAgrTask->FieldByName(task).Value() != current)
        dm1.QsAgrTask->Locate(task, current);
    dm1.TsAgrService->Open();
}

void TMain::RefreshPersonTasks()
{
    TDM1& dm1 = *DM1();
    const QString task = QStringLiteral("ID_AgrTask"), person = QStringLiteral("ID_People");
    const QVariant currentTask = currentKey(dm1.QsAgrTask, task);
    const QVariant currentPerson = currentKey(dm1.QbTaskUser, person);
    dm1.TsAgrService->Close();
    // Both lists are closed and then reopened with their command text unchanged. The services list
    // is again opened last, after the task row is settled.
    dm1.QsAgrTask->Close();
    dm1.QbTaskUser->Close();
    // Opens one list and returns to the kept key, unless the list is empty, nothing was kept, or
    // the first row already has that key.
    const auto reopen = [](Dataset* list, const QString& key, const QVariant& keep) {
        list->Open();
        if (!list->IsEmpty() && !keep.isNull() && list->FieldByName(key).Value() != keep)
            list->Locate(key, keep);
    };
    reopen(dm1.QbTaskUser, person, currentPerson);
    reopen(dm1.QsAgrTask, task, currentTask);
    dm1.TsAgrService->Open();
}

// The agreement of the current task, read from the table whatever the
// agreement list shows.
void TMain::DBEdit19Change()
{
    // The fields are cleared first, so a closed or empty task list leaves them blank instead of
    // showing the previous agreement.
    for (QLineEdit* edit : {edNumScore, edCustomer, edTypeAgreement, edTypeState, edSumm,
                            edDate_Sart, edDate_Termin, edDate_Finish, edAddress, edArea})
        edit->clear();
    const TDM1* dm1 = DM1();
    if (!dm1 || !dm1->QsAgrTask->Active() || dm1->QsAgrTask->IsEmpty())
        return;
    showTaskAgreement();
}

void TMain::showTaskAgreement()
{
    TDM1& dm1 = *DM1();
    TDM2& dm2 = *DM2();
    // The agreement key comes from the current task row and is passed as the :id parameter of a
    // one-row query on QbAdo.
    const QVariant agreement = dm1.QsAgrTask->FieldByName(QStringLiteral("ID_Agreement")).Value();
    Dataset& row = *dm1.QbAdo;
    row.Close();
    row.setCommandText(QStringLiteral("Select * From Agreement Where Id_Agreement = :id"));
    row.setParamValue(QStringLiteral("id"), agreement);
    row.Open();
    // The guard closes QbAdo on every way out: after an empty result, and after all fields are
    // filled, since the lambdas below read the row while it is open.
    const auto close = qScopeGuard([&row] { row.Close(); });
    if (row.IsEmpty())
        return;
    const auto text = [&row](const char* field) {
        return row.FieldByName(QString::fromLatin1(field)).DisplayText();
    };
    // For example, with Score_Num 12 the field reads "№ 12 від <date> року", the date being
    // Score_Date's display text.
    edNumScore->setText(QStringLiteral("№ ") + text("Score_Num") + QStringLiteral(" від ") +
                        text("Score_Date") + QStringLiteral(" року"));
    edCustomer->setText(text("Cust_Name"));
    // Looks up Name in a type list by the agreement's key field of the same name. It gives empty
    // text when that list is closed or the agreement has no key set.
    const auto nameOf = [&row](Dataset* names, const char* key) {
        const QVariant id = row.FieldByName(QString::fromLatin1(key)).Value();
        if (!names->Active() || id.isNull())
            return QString();
        return names->Lookup(QString::fromLatin1(key), id, QStringLiteral("Name")).toString();
    };
    edTypeAgreement->setText(nameOf(dm2.TbTypeAgreement, "ID_TypeAgreement"));
    edTypeState->setText(nameOf(dm2.TbTypeAgrState, "ID_TypeAgrState"));
    const double real = row.FieldByName(QStringLiteral("Sum_Real")).AsFloat();
    // Sum_Real is used when it is above zero, and Sum_Full otherwise. For example, a real sum of 0
    // and a full sum of 1500 shows 1500 followed by " грн".
    const double sum = real > 0 ? real : row.FieldByName(QStringLiteral("Sum_Full")).AsFloat();
    edSumm->setText(Money::text(sum) + QStringLiteral(" грн"));
    edDate_Sart->setText(text("Date_Start"));
    edDate_Termin->setText(text("Termin_Date"));
    edDate_Finish->setText(text("Date_Finish"));
    // The first plot of the agreement, its area in hectares.
    QSqlQuery plots = dm1.connection().query(
        QStringLiteral("Select Address, Area From AgrObject Where Id_Agreement = ? Order By "
                       "ID_AgrObject"),
        {agreement});
    // Only the first plot by ID_AgrObject is read. With no plots, the address and area stay as
    // DBEdit19Change cleared them.
    if (plots.next()) {
        edAddress->setText(plots.value(0).toString());
        // Area is divided by 10000 to give hectares and rounded to 4 places. For example, 25000
        // becomes 2.5 га.
        edArea->setText(RoundAmount(plots.value(1).toDouble() / 10000, 4, true).toString() +
                        QStringLiteral(" га"));
    }
}

// --- editors of other parts ---------------------------------------------------------------

bool TMain::showEditor(const QString& className, const QString& hint)
{
    // True only when FormRegistry::showByName returned a form for the class name, and false when
    // it returned nullptr.
    return FormRegistry::showByName(className, hint) != nullptr;
}

bool TMain::ShowNewAgreement(const QString& hint)
{
    return showEditor(QStringLiteral("TNewAgreement"), hint);
}

bool TMain::ShowNewPayment(const QString& hint)
{
    return showEditor(QStringLiteral("TNewPayment"), hint);
}

bool TMain::ShowNewTaxBlank(const QString& hint)
{
    return showEditor(QStringLiteral("TNewTaxBlank"), hint);
}

bool TMain::ShowNewAgrTask2()
{
    // The task and service editors are opened with an empty hint.
    return showEditor(QStringLiteral("TNewAgrTask2"), QString());
}

bool TMain::ShowNewAgrService2()
{
    return showEditor(QStringLiteral("TNewAgrService2"), QString());
}

void TMain::mScoreNewClick()
{
    // The right and the editor's existence are checked before Append, so no row is appended when
    // the editor cannot open.
    if (!DM1()->RightAgreement || !FormRegistry::hasName(QStringLiteral("TNewAgreement")))
        return;
    // The list goes into insert state before the editor opens with the hint "New".
    DM1()->QbAgreement->Append();
    ShowNewAgreement(QStringLiteral("New"));
}

void TMain::DBGridAgreementDblClick()
{
    if (!DM1()->RightAgreement)
        return;
    // On an empty list a double click starts a new agreement; otherwise it edits the current row.
    if (DM1()->QbAgreement->IsEmpty())
        mScoreNewClick();
    else
        mScoreEditClick();
}

void TMain::mScoreEditClick()
{
    Dataset* list = DM1()->QbAgreement;
    if (!DM1()->RightAgreement || list->IsEmpty() ||
        !FormRegistry::hasName(QStringLiteral("TNewAgreement")))
        return;
    // The current row goes into edit state before the editor opens with the hint "Edit".
    list->Edit();
    ShowNewAgreement(QStringLiteral("Edit"));
}

void TMain::nAgrTaskEditClick()
{
    Dataset* tasks = DM1()->QsAgrTask;
    if (!tasks->Active() || tasks->IsEmpty() ||
        !FormRegistry::hasName(QStringLiteral("TNewAgrTask2")))
        return;
    tasks->Edit();
    ShowNewAgrTask2();
}

void TMain::nArgSrvEditClick()
{
    const TDM1& dm1 = *DM1();
    Dataset* services = dm1.TsAgrService;
    // A service can be edited only while a task is current and the services list has a current
    // row.
    if (!dm1.QsAgrTask->Active() || dm1.QsAgrTask->IsEmpty() || !services->Active() ||
        services->IsEmpty() || !FormRegistry::hasName(QStringLiteral("TNewAgrService2")))
        return;
    services->Edit();
    ShowNewAgrService2();
}

// The agreement of the current task in the agreement editor; the list
// narrows to it when its filters hide it.
void TMain::nSelectAgrClick()
{
    TDM1& dm1 = *DM1();
    if (!dm1.RightAgreement || !dm1.QsAgrTask->Active() || dm1.QsAgrTask->IsEmpty())
        return;
    const QString key = QStringLiteral("ID_Agreement");
    const QVariant agreement = dm1.QsAgrTask->FieldByName(key).Value();
    // The first search runs in the list as its filters show it. On failure, RefreshAgreements gets
    // the key and the search runs once more.
    bool found = dm1.QbAgreement->Locate(key, agreement);
    if (!found) {
        RefreshAgreements(agreement.toInt());
        found = dm1.QbAgreement->Locate(key, agreement);
    }
    // Only a row found by one of the two searches is edited. Otherwise a message says the record
    // was deleted or the user lacks access.
    if (found)
        mScoreEditClick();
    else
        Dialogs::current().showMessage(QStringLiteral("Рахунок на знайдено !\r\n"
                                                      "Запис видалено або Ви не маєте прав "
                                                      "доступу"));
}
