// Payment orders, their links to agreements, tax invoices and their links to
// payment orders.
#include "data/Data1.h"

#include "common/TarnFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"

namespace {

QDateTime now()
{
    return QDateTime::currentDateTime();
}

QDateTime today()
{
    return QDate::currentDate().startOfDay();
}

bool hasLinkedRow(const Dataset& rows, const QString& key, const QVariant& id)
{
    return id.toInt() > 0 && rows.Active() && !rows.Lookup(key, id, key).isNull();
}

// Fills the calculated fields of a link from the row its key names in a
// whole-table cursor; a field named like a column of another name takes the
// column after the colon ("Summ:Sum_Full").
void showLinkedRow(Dataset& d, const Dataset& rows, const QString& key,
                   std::initializer_list<const char*> names)
{
    const QVariant id = d.FieldByName(key).Value();
    if (!hasLinkedRow(rows, key, id))
        return;
    for (const char* name : names) {
        const QString mapping = QString::fromLatin1(name);
        const QString target = mapping.section(u':', 0, 0);
        const QString source = mapping.contains(u':') ? mapping.section(u':', 1) : target;
        d.FieldByName(target).setValue(rows.Lookup(key, id, source));
    }
}

// Sum_Real when it is above 0, else Sum_Full: the agreement's sum.
QVariant agreementSum(const Dataset& agreements, const QVariant& key)
{
    const QString id = QStringLiteral("ID_Agreement");
    const double real = agreements.Lookup(id, key, QStringLiteral("Sum_Real")).toDouble();
    return real > 0 ? QVariant(real) : agreements.Lookup(id, key, QStringLiteral("Sum_Full"));
}

QString listName(Dataset& d)
{
    return d.FieldByName(QStringLiteral("PaymentDate")).DisplayText() + QLatin1Char(' ') +
           d.FieldByName(QStringLiteral("Number")).AsString() + QLatin1Char(' ') +
           d.FieldByName(QStringLiteral("Summ")).DisplayText() + QLatin1Char(' ') +
           d.FieldByName(QStringLiteral("Note")).AsString();
}

} // namespace

// --- payment orders ----------------------------------------------------------------

void TDM1::QbPaymentNewRecord(Dataset& d)
{
    d.FieldByName(QStringLiteral("Created")).setAsDateTime(now());
    d.FieldByName(QStringLiteral("PaymentDate")).setAsDateTime(today());
    d.FieldByName(QStringLiteral("ID_TypePayment")).setAsInteger(0);
    d.FieldByName(QStringLiteral("ID_TypeUser")).setAsInteger(3);
}

void TDM1::QbPaymentBeforeEdit(Dataset& d)
{
    keepFieldTexts(d, m_keptPayment);
}

void TDM1::QbPaymentBeforePost(Dataset& d)
{
    d.FieldByName(QStringLiteral("Edited")).setAsDateTime(now());
}

void TDM1::QbPaymentAfterWrite(Dataset& d)
{
    writeSaveEvent(QStringLiteral("agrpay"), d);
}

// Deletion for good, inside the deletion's transaction: the log row first,
// then every link (each clears the agreement it paid).
void TDM1::QbPaymentBeforeDelete(Dataset&)
{
    WriteEventEdit(QStringLiteral("agrpay"), 3);
    deleteAll(TbPaymentLnk);
}

void TDM1::QbPaymentCalcFields(Dataset& d)
{
    d.FieldByName(QStringLiteral("ListName")).setAsString(listName(d));
    const bool incoming = d.FieldByName(QStringLiteral("ID_TypeOrder")).AsInteger() < 1;
    d.FieldByName(QStringLiteral("TypeOrder"))
        .setAsString(incoming ? QStringLiteral("прибутковий") : QStringLiteral("видатковий"));
}

void TDM1::TtPaymentCalcFields(Dataset& d)
{
    d.FieldByName(QStringLiteral("ListName")).setAsString(listName(d));
}

void TDM1::TaPaymentCalcFields(Dataset& d)
{
    const bool handedOut = d.FieldByName(QStringLiteral("ID_TypeOrder")).AsInteger() <= 0;
    d.FieldByName(QStringLiteral("TypeOrder"))
        .setAsString(handedOut ? QStringLiteral("видача") : QStringLiteral("приймання"));
}

// --- payment links ---------------------------------------------------------------------

void TDM1::TbPaymentLnkNewRecord(Dataset& d)
{
    d.FieldByName(QStringLiteral("Created")).setAsDateTime(now());
}

void TDM1::TbPaymentLnkBeforePost(Dataset& d)
{
    d.FieldByName(QStringLiteral("Edited")).setAsDateTime(now());
}

// Inside a link's post (so the agreement changes with the link or not at
// all) and after every refresh of the links: the agreement of the current
// link takes the payment order's sum (capped at its own sum), date and due date.
void TDM1::TbPaymentLnkAfterWrite(Dataset& d)
{
    if (d.State() != DatasetState::Browse) // not a deletion
        applyPaymentToAgreement();
}

void TDM1::applyPaymentToAgreement()
{
    if (TbPaymentLnk->IsEmpty() && TbPaymentLnk->State() != DatasetState::Insert)
        return;
    editLinkedAgreement([this](Dataset& agreement) {
        const double paid = QbPayment->FieldByName(QStringLiteral("Summ")).AsFloat();
        const double sum = agreement.FieldByName(QStringLiteral("Summ")).AsFloat();
        if (sum > paid) {
            agreement.FieldByName(QStringLiteral("Payment_Sum")).setAsFloat(paid);
        } else {
            agreement.FieldByName(QStringLiteral("Payment_Sum")).setAsFloat(sum);
            agreement.FieldByName(QStringLiteral("fPay")).setAsBoolean(true);
        }
        const QVariant date = QbPayment->FieldByName(QStringLiteral("PaymentDate")).Value();
        agreement.FieldByName(QStringLiteral("Payment_Date")).setValue(date);
        const int days = agreement.FieldByName(QStringLiteral("Termin")).AsInteger();
        agreement.FieldByName(QStringLiteral("Termin_Date"))
            .setValue(date.isNull() ? QVariant() : QVariant(date.toDateTime().addDays(days)));
    });
}

void TDM1::TbPaymentLnkBeforeDelete(Dataset&)
{
    clearAgreementPayment();
}

void TDM1::clearAgreementPayment()
{
    editLinkedAgreement([](Dataset& agreement) {
        for (const char* name : {"Payment_Sum", "Payment_Date", "Termin_Date"})
            agreement.FieldByName(QString::fromLatin1(name)).Clear();
    });
}

// Edits and posts the current link's agreement in the journal list. A failed
// post cancels the edit: the link's write rolls back whole, and a later move
// must not post the change on its own.
void TDM1::editLinkedAgreement(const std::function<void(Dataset&)>& change)
{
    const QVariant id = TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).Value();
    if (id.isNull() || !QbAgreement->Locate(QStringLiteral("ID_Agreement"), id))
        return;
    QbAgreement->Edit();
    try {
        change(*QbAgreement);
        QbAgreement->Post();
    } catch (...) {
        QbAgreement->Cancel();
        throw;
    }
}

// The link's agreement as the links show it; nothing when the whole-table
// cursor does not have it.
void TDM1::TbPaymentLnkCalcFields(Dataset& d)
{
    showLinkedRow(d, *TsAgreement, QStringLiteral("ID_Agreement"),
                  {"Score_num", "Score_date", "Agreement_num", "Agreement_date", "Cust_Name"});
    const QVariant id = d.FieldByName(QStringLiteral("ID_Agreement")).Value();
    if (hasLinkedRow(*TsAgreement, QStringLiteral("ID_Agreement"), id))
        d.FieldByName(QStringLiteral("Summ")).setValue(agreementSum(*TsAgreement, id));
}

void TDM1::TtPaymentLnkCalcFields(Dataset& d)
{
    showLinkedRow(d, *TsAgreement, QStringLiteral("ID_Agreement"),
                  {"Score_Num", "Score_Date", "Agreement_Num", "Agreement_Date", "Cust_Name",
                   "Summ:Sum_Full"});
}

// --- tax invoices ----------------------------------------------------------------------

QVariant TDM1::newestTaxInvoice(const QString& field)
{
    return connection().scalar(
        QStringLiteral("Select %1 From AgrTax Where ID_AgrTax = (Select Max(ID_AgrTax) From "
                       "AgrTax)")
            .arg(field));
}

void TDM1::QbTaxBlankNewRecord(Dataset& d)
{
    d.FieldByName(QStringLiteral("Created")).setAsDateTime(now());
    d.FieldByName(QStringLiteral("DatePrint")).setAsDateTime(today());
    d.FieldByName(QStringLiteral("Original")).setAsBoolean(false);
    if (!d.IsEmpty()) {
        for (const char* name : {"Reg_Firm", "Reg_People"})
            d.FieldByName(QString::fromLatin1(name))
                .setValue(newestTaxInvoice(QString::fromLatin1(name)));
        return;
    }
    d.FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("1"));
    for (const char* name : {"Reg_Firm", "Reg_People"}) {
        const Field* field = QbAgreement->FindField(QString::fromLatin1(name));
        d.FieldByName(QString::fromLatin1(name))
            .setValue(field && !QbAgreement->IsEmpty() ? field->Value() : QVariant());
    }
}

void TDM1::QbTaxBlankBeforeEdit(Dataset& d)
{
    keepFieldTexts(d, m_keptTax);
}

// A new invoice without a number continues the newest invoice's number; the
// post's transaction holds the numbering lock while it reads it.
void TDM1::QbTaxBlankBeforePost(Dataset& d)
{
    d.FieldByName(QStringLiteral("Edited")).setAsDateTime(now());
    if (d.State() != DatasetState::Insert)
        return;
    KeyAllocator(connection()).lock(QStringLiteral("AgrTax"), QStringLiteral("Number"));
    Field& number = d.FieldByName(QStringLiteral("Number"));
    if (number.AsString().trimmed().isEmpty())
        number.setAsString(
            IncrementTrailingNumber(newestTaxInvoice(QStringLiteral("Number")).toString()));
}

void TDM1::QbTaxBlankAfterWrite(Dataset& d)
{
    writeSaveEvent(QStringLiteral("agrtax"), d);
}

void TDM1::QbTaxBlankBeforeDelete(Dataset&)
{
    WriteEventEdit(QStringLiteral("agrtax"), 3);
    deleteAll(TbTaxBlankLnk);
}

void TDM1::TbTaxBlankLnkNewRecord(Dataset& d)
{
    d.FieldByName(QStringLiteral("Created")).setAsDateTime(now());
    d.FieldByName(QStringLiteral("DateExecution"))
        .setValue(QbTaxBlank->FieldByName(QStringLiteral("DatePrint")).Value());
}

void TDM1::TbTaxBlankLnkBeforePost(Dataset& d)
{
    d.FieldByName(QStringLiteral("Edited")).setAsDateTime(now());
}

void TDM1::TbTaxBlankLnkCalcFields(Dataset& d)
{
    showLinkedRow(d, *TsPayment, QStringLiteral("ID_AgrPay"),
                  {"PaymentDate", "Number", "Summ", "ID_TypePayment", "Firm_Name"});
}

void TDM1::declarePaymentEvents()
{
    QbPayment->OnNewRecord = [this](Dataset& d) { QbPaymentNewRecord(d); };
    QbPayment->BeforeEdit = [this](Dataset& d) { QbPaymentBeforeEdit(d); };
    QbPayment->BeforePost = [this](Dataset& d) { QbPaymentBeforePost(d); };
    QbPayment->AfterWrite = [this](Dataset& d) { QbPaymentAfterWrite(d); };
    QbPayment->BeforeDelete = [this](Dataset& d) { QbPaymentBeforeDelete(d); };
    QbPayment->OnCalcFields = [this](Dataset& d) { QbPaymentCalcFields(d); };
    TtPayment->OnCalcFields = [this](Dataset& d) { TtPaymentCalcFields(d); };
    TaPayment->OnCalcFields = [this](Dataset& d) { TaPaymentCalcFields(d); };
    TbPaymentLnk->OnNewRecord = [this](Dataset& d) { TbPaymentLnkNewRecord(d); };
    TbPaymentLnk->BeforePost = [this](Dataset& d) { TbPaymentLnkBeforePost(d); };
    TbPaymentLnk->AfterWrite = [this](Dataset& d) { TbPaymentLnkAfterWrite(d); };
    TbPaymentLnk->AfterRefresh = [this](Dataset&) { applyPaymentToAgreement(); };
    TbPaymentLnk->BeforeDelete = [this](Dataset& d) { TbPaymentLnkBeforeDelete(d); };
    TbPaymentLnk->OnCalcFields = [this](Dataset& d) { TbPaymentLnkCalcFields(d); };
    TtPaymentLnk->OnCalcFields = [this](Dataset& d) { TtPaymentLnkCalcFields(d); };
    QbTaxBlank->OnNewRecord = [this](Dataset& d) { QbTaxBlankNewRecord(d); };
    QbTaxBlank->BeforeEdit = [this](Dataset& d) { QbTaxBlankBeforeEdit(d); };
    QbTaxBlank->BeforePost = [this](Dataset& d) { QbTaxBlankBeforePost(d); };
    QbTaxBlank->AfterWrite = [this](Dataset& d) { QbTaxBlankAfterWrite(d); };
    QbTaxBlank->BeforeDelete = [this](Dataset& d) { QbTaxBlankBeforeDelete(d); };
    TbTaxBlankLnk->OnNewRecord = [this](Dataset& d) { TbTaxBlankLnkNewRecord(d); };
    TbTaxBlankLnk->BeforePost = [this](Dataset& d) { TbTaxBlankLnkBeforePost(d); };
    TbTaxBlankLnk->OnCalcFields = [this](Dataset& d) { TbTaxBlankLnkCalcFields(d); };
}
