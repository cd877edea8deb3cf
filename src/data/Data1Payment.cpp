// Payment orders, their links to agreements, tax invoices and their links to
// payment orders.
#include "data/Data1.h"

#include "common/NumberTemplates.h"
#include "data/VatRate.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

#include <QSqlQuery>

#include <utility>

namespace {

// The VAT rate an issued tax invoice keeps, from its stored Summ, PDV and
// PercentPDV: the rate stored with it; for one written before the rate was
// stored, the rate its sum and VAT were worked out at; for a new one (no
// VAT yet), the rate of the settings.
double taxInvoiceRate(const QVariantList& stored)
{
    if (!stored.value(2).isNull())
        return stored.value(2).toDouble();
    if (!stored.value(0).isNull() && !stored.value(1).isNull())
        return VatRate::heldIn(stored.value(0).toDouble(), stored.value(1).toDouble(),
                               VatRate::percent());
    return VatRate::percent();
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

// A row being edited keeps its fields until it is posted or cancelled.
void recalculateBrowsed(std::initializer_list<Dataset*> lists)
{
    for (Dataset* list : lists)
        if (list->Active() && list->State() == DatasetState::Browse)
            list->RecalculateFields();
}

} // namespace

// --- payment orders ----------------------------------------------------------------

void TDM1::QbPaymentNewRecord(Dataset& d)
{
    stampNew(d);
    d.FieldByName(QStringLiteral("PaymentDate")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("ID_TypePayment")).setAsInteger(0);
    d.FieldByName(QStringLiteral("ID_TypeUser")).setAsInteger(3);
}

void TDM1::QbPaymentBeforeEdit(Dataset& d)
{
    keepFieldTexts(d, m_keptPayment);
}

// A new cash order keeps the number it was offered only while that is still
// the next one; the post's transaction holds the numbering lock meanwhile.
void TDM1::QbPaymentBeforePost(Dataset& d)
{
    stampEdited(d);
    // The amount as it is paid and printed: to the kopeck.
    Field& amount = d.FieldByName(QStringLiteral("Summ"));
    if (!amount.IsNull() && amount.AsFloat() != Money::round(amount.AsFloat()))
        amount.setAsFloat(Money::round(amount.AsFloat()));
    if (d.State() != DatasetState::Insert || m_offeredCashNumber.isEmpty() ||
        d.FieldByName(QStringLiteral("ID_TypePayment")).AsInteger() != 1)
        return;
    Field& number = d.FieldByName(QStringLiteral("Number"));
    if (number.AsString() != m_offeredCashNumber)
        return;
    KeyAllocator(connection()).requireWriteLock();
    number.setAsString(NextCashNumber());
}

QString TDM1::NextCashNumber()
{
    const QString newest =
        connection()
            .scalar(QStringLiteral("Select Number From AgrPay Where ID_AgrPay = (Select "
                                   "Max(ID_AgrPay) From AgrPay Where ID_TypePayment = 1 And "
                                   "Number Is Not Null)"))
            .toString();
    m_offeredCashNumber =
        newest.trimmed().isEmpty() ? QStringLiteral("1") : IncrementTrailingNumber(newest);
    return m_offeredCashNumber;
}

QString TDM1::PaymentAccountNumber(const QVariant& payerFirm, const QString& account)
{
    // Keys are whole numbers of the key column's range; a longer number is an account's.
    bool isKey = false;
    const int key = account.trimmed().toInt(&isKey);
    if (!isKey || key <= 0 || payerFirm.isNull())
        return account;
    const QVariant number = connection().scalar(
        QStringLiteral("Select CountNumber From BankScore Where ID_BankScore = ? And ID_Firm = ?"),
        {key, payerFirm});
    return number.isNull() ? account : number.toString();
}

// The payment orders that count for an agreement: linked and not deleted.
// Each amount counts as the kopecks it shows, so that the sum of the orders
// is the sum of the amounts on them, whatever binary residue each holds.
TDM1::PaidOrders TDM1::paidOrders(const QVariant& agreement)
{
    PaidOrders orders;
    qint64 kopecks = 0;
    connection().forEachRow(
        QStringLiteral("Select P.Summ, P.PaymentDate From AgrPay P, AgrPayLnk L Where "
                       "L.ID_Agreement = ? And P.ID_AgrPay = L.ID_AgrPay And (P.fDelete Is Null "
                       "Or P.fDelete = 0)"),
        {agreement}, [&](const QSqlQuery& row) {
            ++orders.count;
            kopecks += Money::kopecks(row.value(0).toDouble());
            const QDateTime when = WallClock::fromDriver(row.value(1));
            if (when.isValid() && (!orders.last.isValid() || when > orders.last))
                orders.last = when;
        });
    orders.sum = Money::fromKopecks(kopecks);
    return orders;
}

double TDM1::PaidSum(int agreement)
{
    return paidOrders(agreement).sum;
}

bool TDM1::PaidInFull(double paid, double due)
{
    return Money::kopecks(paid) >= Money::kopecks(due);
}

namespace {

// A term of works of at least a day: an empty one, or 0, is none.
bool hasTerm(const QVariant& term)
{
    return term.toInt() >= 1;
}

} // namespace

QVariant TDM1::HandoverDate(const QDateTime& paid, const QVariant& term)
{
    if (!paid.isValid() || !hasTerm(term))
        return {};
    return paid.addDays(term.toInt());
}

void TDM1::PostPayment()
{
    const bool link = PaymentAgreement > 0;
    Transaction transaction(connection());
    QbPayment->Post();
    if (link && TbPaymentLnk->IsEmpty()) {
        TbPaymentLnk->Append();
        TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(PaymentAgreement);
        TbPaymentLnk->Post();
    }
    transaction.commit();
}

// A changed order (its amount, its date, its deletion mark): the agreements
// it pays and the tax invoices it is on follow, in the order's transaction.
void TDM1::QbPaymentAfterWrite(Dataset& d)
{
    if (d.State() == DatasetState::Insert)
        m_offeredCashNumber.clear();
    writeSaveEvent(QStringLiteral("agrpay"), d);
    if (d.State() != DatasetState::Edit)
        return;
    const QVariant payment = d.FieldByName(QStringLiteral("ID_AgrPay")).Value();
    updateAgreementsPaidBy(payment);
    updateTaxInvoicesOf(payment);
}

// Deletion for good, inside the deletion's transaction: the log row first,
// then every link to an agreement (each clears the agreement it paid) and to
// a tax invoice (each invoice's total follows).
void TDM1::QbPaymentBeforeDelete(Dataset& d)
{
    WriteEventEdit(QStringLiteral("agrpay"), 3);
    deleteAll(TbPaymentLnk);
    unlinkTaxInvoices(d.FieldByName(QStringLiteral("ID_AgrPay")).Value());
}

// A tax invoice lists no payment order that is gone; its total and VAT
// are those of the orders left.
void TDM1::unlinkTaxInvoices(const QVariant& payment)
{
    const QVariantList invoices =
        linkedTo(QStringLiteral("AgrTaxLnk"), QStringLiteral("ID_AgrTax"), payment);
    if (invoices.isEmpty())
        return;
    connection().exec(QStringLiteral("Delete From AgrTaxLnk Where ID_AgrPay = ?"), {payment});
    for (const QVariant& invoice : invoices)
        SaveTaxInvoiceTotal(invoice);
    // The invoice shown lists its links without the ones gone.
    Dataset& links = *TbTaxBlankLnk;
    if (links.Active() && links.State() == DatasetState::Browse &&
        !links.Lookup(QStringLiteral("ID_AgrPay"), payment, QStringLiteral("ID_AgrPay")).isNull())
        links.Refresh();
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
    stampNew(d);
}

void TDM1::TbPaymentLnkBeforePost(Dataset& d)
{
    stampEdited(d);
}

// Inside a link's write (so the agreement changes with the link or not at
// all, under the write lock): the agreement it names, or named before it
// was deleted or moved to another agreement, takes its paid state from its
// links.
void TDM1::TbPaymentLnkAfterWrite(Dataset& d)
{
    const Field& agreement = d.FieldByName(QStringLiteral("ID_Agreement"));
    UpdateAgreementPayment(agreement.Value()); // a deletion stands on the deleted row
    if (d.State() == DatasetState::Edit && agreement.OldValue() != agreement.Value())
        UpdateAgreementPayment(agreement.OldValue());
}

// The keys a link table holds beside a payment order.
QVariantList TDM1::linkedTo(const QString& table, const QString& key, const QVariant& payment)
{
    QVariantList keys;
    if (payment.toInt() <= 0)
        return keys;
    connection().forEachRow(
        QStringLiteral("Select Distinct %1 From %2 Where ID_AgrPay = ?").arg(key, table), {payment},
        [&keys](const QSqlQuery& row) { keys.append(row.value(0)); });
    return keys;
}

// A saved payment order: its sum or date may have changed, so every agreement
// it pays follows.
void TDM1::updateAgreementsPaidBy(const QVariant& payment)
{
    const QVariantList agreements =
        linkedTo(QStringLiteral("AgrPayLnk"), QStringLiteral("ID_Agreement"), payment);
    for (const QVariant& agreement : agreements)
        UpdateAgreementPayment(agreement);
}

// The same for the tax invoices it is on: their totals follow its amount.
void TDM1::updateTaxInvoicesOf(const QVariant& payment)
{
    const QVariantList invoices =
        linkedTo(QStringLiteral("AgrTaxLnk"), QStringLiteral("ID_AgrTax"), payment);
    for (const QVariant& invoice : invoices)
        SaveTaxInvoiceTotal(invoice);
}

void TDM1::UpdateAgreementPayment(const QVariant& agreement)
{
    if (agreement.toInt() <= 0)
        return;
    Connection& db = connection();
    QSqlQuery row = db.query(QStringLiteral("Select Sum_Real, Sum_Full, Termin, Payment_Sum, "
                                            "Payment_Date, Termin_Date, fPay From Agreement "
                                            "Where ID_Agreement = ?"),
                             {agreement});
    if (!row.next())
        return;
    const double real = row.value(0).toDouble();
    const double sum = real > 0 ? real : row.value(1).toDouble();
    const QVariant term = row.value(2);
    const QVariant oldSum = row.value(3);
    const QDateTime oldDate = WallClock::fromDriver(row.value(4));
    const QDateTime oldDue = WallClock::fromDriver(row.value(5));
    const bool oldPaid = row.value(6).toInt() == 1;

    // In whole kopecks: a sum stored as the binary total of its rounded
    // parts (832.40000000000009) is paid by 832.40, and the paid sum is
    // written rounded to the kopeck.
    const PaidOrders orders = paidOrders(agreement);
    const bool anyPayment = orders.count > 0;
    // Without a term the due date is no payment's: it stays as it is.
    const bool termed = hasTerm(term);
    QVariant paymentSum, paymentDate;
    QVariant dueDate = termed || !oldDue.isValid() ? QVariant() : QVariant(oldDue);
    bool covered = oldPaid;
    if (anyPayment) {
        paymentSum = Money::fromKopecks(std::min(Money::kopecks(orders.sum), Money::kopecks(sum)));
        covered = covered || PaidInFull(orders.sum, sum);
        if (orders.last.isValid()) {
            paymentDate = orders.last;
            if (termed)
                dueDate = HandoverDate(orders.last, term);
        }
    }
    const bool same = oldSum.isNull() == paymentSum.isNull() &&
                      (oldSum.isNull() || Money::same(oldSum.toDouble(), paymentSum.toDouble())) &&
                      oldDate == WallClock::fromDriver(paymentDate) &&
                      oldDue == WallClock::fromDriver(dueDate) && covered == oldPaid;
    if (same)
        return;
    const QVariant paid = covered ? QVariant(1) : row.value(6);
    const QDateTime edited = QDateTime::currentDateTime();
    db.exec(QStringLiteral("Update Agreement Set Payment_Sum = ?, Payment_Date = ?, Termin_Date "
                           "= ?, fPay = ?, Edited = ? Where ID_Agreement = ?"),
            {paymentSum, paymentDate, dueDate, paid, edited, agreement});
    writeAgreementEvent(agreement);
    // The journal list takes the new state without moving, posting or
    // cancelling a row an open editor holds.
    if (QbAgreement->Active())
        QbAgreement->takeWrittenValues({agreement}, {{QStringLiteral("Payment_Sum"), paymentSum},
                                                     {QStringLiteral("Payment_Date"), paymentDate},
                                                     {QStringLiteral("Termin_Date"), dueDate},
                                                     {QStringLiteral("fPay"), paid},
                                                     {QStringLiteral("Edited"), edited}});
}

// The link's agreement as the links show it; nothing when the whole-table
// cursor does not have it.
void TDM1::TbPaymentLnkCalcFields(Dataset& d)
{
    const Dataset& agreements = OpenOnUse(TsAgreement);
    showLinkedRow(d, agreements, QStringLiteral("ID_Agreement"),
                  {"Score_num", "Score_date", "Agreement_num", "Agreement_date", "Cust_Name"});
    const QVariant id = d.FieldByName(QStringLiteral("ID_Agreement")).Value();
    if (hasLinkedRow(agreements, QStringLiteral("ID_Agreement"), id))
        d.FieldByName(QStringLiteral("Summ")).setValue(agreementSum(agreements, id));
}

void TDM1::TtPaymentLnkCalcFields(Dataset& d)
{
    showLinkedRow(d, OpenOnUse(TsAgreement), QStringLiteral("ID_Agreement"),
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
    stampNew(d);
    d.FieldByName(QStringLiteral("DatePrint")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("Original")).setAsBoolean(false);
    m_firstTaxNumberGiven = d.IsEmpty();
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
// post's transaction holds the numbering lock while it reads it. The "1" an
// empty list gave stands only while there is still no invoice: another
// workstation may have saved one meanwhile.
void TDM1::QbTaxBlankBeforePost(Dataset& d)
{
    stampEdited(d);
    if (d.State() != DatasetState::Insert)
        return;
    KeyAllocator(connection()).requireWriteLock();
    Field& number = d.FieldByName(QStringLiteral("Number"));
    if (m_firstTaxNumberGiven && number.AsString() == QLatin1String("1") &&
        connection().scalar(QStringLiteral("Select Count(*) From AgrTax")).toInt() > 0)
        number.Clear();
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
    m_deletingTaxInvoice = true;
    try {
        deleteAll(TbTaxBlankLnk);
    } catch (...) {
        m_deletingTaxInvoice = false;
        throw;
    }
    m_deletingTaxInvoice = false;
}

void TDM1::CreateTaxInvoice(const QVariantMap& values, const QVariant& payment)
{
    Transaction transaction(connection());
    QbTaxBlank->Append();
    for (auto it = values.begin(); it != values.end(); ++it)
        QbTaxBlank->FieldByName(it.key()).setValue(it.value());
    QbTaxBlank->Post();
    TbTaxBlankLnk->Append();
    TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setValue(payment);
    TbTaxBlankLnk->Post();
    transaction.commit();
}

double TDM1::TaxInvoiceVat(double total)
{
    return VatRate::containedIn(total, VatRate::percent());
}

// After a change of its links or of the amount of a payment order on it: the
// invoice's total (each order counting as the kopecks it shows) and the VAT
// it holds. They go to the table by their own statement and the list takes
// them in, so edits of the invoice that an open editor holds stay unsaved
// and its checks still stand before them.
void TDM1::SaveTaxInvoiceTotal(const QVariant& invoice)
{
    if (invoice.toInt() <= 0)
        return;
    Connection& db = connection();
    const QVariantList stored = db.firstRow(
        m_taxRateStored
            ? QStringLiteral("Select Summ, PDV, PercentPDV From AgrTax Where ID_AgrTax = ?")
            : QStringLiteral("Select Summ, PDV From AgrTax Where ID_AgrTax = ?"),
        {invoice});
    if (stored.isEmpty())
        return;
    qint64 kopecks = 0;
    db.forEachRow(QStringLiteral("Select P.Summ From AgrTaxLnk L, AgrPay P Where L.ID_AgrTax = ? "
                                 "And P.ID_AgrPay = L.ID_AgrPay"),
                  {invoice}, [&kopecks](const QSqlQuery& row) {
                      kopecks += Money::kopecks(row.value(0).toDouble());
                  });
    const double total = Money::fromKopecks(kopecks);
    const double rate = taxInvoiceRate(stored);
    const double vat = VatRate::containedIn(total, rate);
    const bool rateToStore = m_taxRateStored && stored.value(2).isNull();
    if (!rateToStore && !stored.value(0).isNull() && !stored.value(1).isNull() &&
        Money::same(stored.value(0).toDouble(), total) &&
        Money::same(stored.value(1).toDouble(), vat))
        return;
    const QDateTime edited = WallClock::now();
    QVariantMap written{{QStringLiteral("Summ"), total},
                        {QStringLiteral("PDV"), vat},
                        {QStringLiteral("Edited"), edited}};
    if (m_taxRateStored) {
        db.exec(QStringLiteral("Update AgrTax Set Summ = ?, PDV = ?, PercentPDV = ?, Edited = ? "
                               "Where ID_AgrTax = ?"),
                {total, vat, rate, edited, invoice});
        written.insert(QStringLiteral("PercentPDV"), rate);
    } else {
        db.exec(
            QStringLiteral("Update AgrTax Set Summ = ?, PDV = ?, Edited = ? Where ID_AgrTax = ?"),
            {total, vat, edited, invoice});
    }
    if (QbTaxBlank->Active())
        QbTaxBlank->takeWrittenValues({invoice}, written);
}

// Inside a link's write, as the payment links do: the invoice it belongs to
// (and the one it left, when moved) takes its total from its links. An
// invoice being deleted takes none.
void TDM1::TbTaxBlankLnkAfterWrite(Dataset& d)
{
    if (m_deletingTaxInvoice)
        return;
    const Field& invoice = d.FieldByName(QStringLiteral("ID_AgrTax"));
    SaveTaxInvoiceTotal(invoice.Value());
    if (d.State() == DatasetState::Edit && invoice.OldValue() != invoice.Value())
        SaveTaxInvoiceTotal(invoice.OldValue());
}

void TDM1::TbTaxBlankLnkNewRecord(Dataset& d)
{
    stampNew(d);
    d.FieldByName(QStringLiteral("DateExecution"))
        .setValue(QbTaxBlank->FieldByName(QStringLiteral("DatePrint")).Value());
}

void TDM1::TbTaxBlankLnkBeforePost(Dataset& d)
{
    stampEdited(d);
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
    TbPaymentLnk->OnCalcFields = [this](Dataset& d) { TbPaymentLnkCalcFields(d); };
    TtPaymentLnk->OnCalcFields = [this](Dataset& d) { TtPaymentLnkCalcFields(d); };
    // The links show their payment order's and agreement's fields as those
    // cursors hold them: read again, the links show the new values.
    TsPayment->AfterRefresh = [this](Dataset&) { recalculateBrowsed({TbTaxBlankLnk}); };
    TsAgreement->AfterRefresh = [this](Dataset&) {
        recalculateBrowsed({TbPaymentLnk, TtPaymentLnk});
    };
    QbTaxBlank->OnNewRecord = [this](Dataset& d) { QbTaxBlankNewRecord(d); };
    QbTaxBlank->BeforeEdit = [this](Dataset& d) { QbTaxBlankBeforeEdit(d); };
    QbTaxBlank->BeforePost = [this](Dataset& d) { QbTaxBlankBeforePost(d); };
    QbTaxBlank->AfterWrite = [this](Dataset& d) { QbTaxBlankAfterWrite(d); };
    QbTaxBlank->BeforeDelete = [this](Dataset& d) { QbTaxBlankBeforeDelete(d); };
    TbTaxBlankLnk->OnNewRecord = [this](Dataset& d) { TbTaxBlankLnkNewRecord(d); };
    TbTaxBlankLnk->BeforePost = [this](Dataset& d) { TbTaxBlankLnkBeforePost(d); };
    TbTaxBlankLnk->OnCalcFields = [this](Dataset& d) { TbTaxBlankLnkCalcFields(d); };
    TbTaxBlankLnk->AfterWrite = [this](Dataset& d) { TbTaxBlankLnkAfterWrite(d); };
}
