/*
 * Assembles the SQL of the payment, tax-invoice and task lists from filter structs. Each filtered
 * list starts with "Where (1=1)" so every condition can be appended with "And". It then adds the
 * deleted-row filter, a day range and one condition for each switched-on text filter, whose value
 * is bound through q.params. It ends with an Order By taken from a fixed column table.
 */
#include "shell/JournalPageQuery.h"

#include "platform/db/SqlDialect.h"

namespace {

const QString LF = QStringLiteral("\n");
const QString CRLF = QStringLiteral("\r\n");

QString notDeleted(bool showDeleted)
{
    // With showDeleted off, rows that have any fDelete value are excluded.
    return showDeleted ? QString() : QStringLiteral(" And (fDelete is Null)") + LF;
}

// The whole name, letter case aside.
QString sameName(const QString& column, const QString& param, const AgreementFilter::Text& text,
                 const SqlDialect& d, AgreementQuery& q)
{
    // A switched-off filter adds neither text nor parameter.
    if (!text.on)
        return QString();
    q.params.insert(param, text.text);
    // The placeholder is the parameter name with a leading colon, for example :fPayName, matching
    // the key just inserted.
    return QStringLiteral("And (") + d.caseInsensitiveEquals(column, u':' + param) +
           QStringLiteral(")") + CRLF;
}

} // namespace

namespace JournalPageQuery {

AgreementQuery payments(const PaymentFilter& f, const SqlDialect& d)
{
    AgreementQuery q;
    q.text = QStringLiteral("Select * From AgrPay Where (1=1)") + notDeleted(f.showDeleted);
    q.text += AgreementQuery::dayRange(QStringLiteral("PaymentDate"), f.date, d);
    // Incoming also accepts a null order form; Any adds no condition.
    if (f.orderForm == PaymentFilter::OrderForm::Incoming)
        q.text += QStringLiteral("And (ID_TypeOrder is Null Or ID_TypeOrder = 0)") + CRLF;
    else if (f.orderForm == PaymentFilter::OrderForm::Outgoing)
        q.text += QStringLiteral("And (ID_TypeOrder = 1)") + CRLF;
    q.text += sameName(QStringLiteral("Firm_Name"), QStringLiteral("fPayName"), f.payer, d, q);
    if (f.note.on) {
        // The note is bound as a "contains" pattern, so the typed text never becomes part of the
        // SQL.
        q.params.insert(QStringLiteral("fPayNote"),
                        SqlDialect::likePattern(f.note.text, SqlDialect::LikeMatch::Contains));
        q.text += QStringLiteral("And (") +
                  d.caseInsensitiveLike(QStringLiteral("Note"), QStringLiteral(":fPayNote")) +
                  QStringLiteral(")") + CRLF;
    }
    q.text += paymentOrder(f.sort);
    return q;
}

AgreementQuery taxInvoices(const TaxInvoiceFilter& f, const SqlDialect& d)
{
    AgreementQuery q;
    q.text = QStringLiteral("Select * From AgrTax Where (1=1) ") + LF + notDeleted(f.showDeleted);
    q.text += AgreementQuery::dayRange(QStringLiteral("DatePrint"), f.date, d);
    q.text +=
        sameName(QStringLiteral("Cust_Name"), QStringLiteral("fTaxCustomer"), f.customer, d, q);
    q.text += taxInvoiceOrder(f.sort);
    return q;
}

QString tasks(int sort)
{
    static const char* const orders[] = {"Order by DateStart", "Order by DateFinish",
                                         "Order by NamePeople", "Order by NameTypeTask",
                                         "Order by Summ"};
    QString text = QStringLiteral("Select * From AgrTask Where ID_People =:ID_People ");
    // Only 0..4 add an Order by; 5 or any other value leaves the server's order. For example, 2
    // appends CRLF and "Order by NamePeople".
    if (sort >= 0 && sort < int(std::size(orders)))
        text += CRLF + QString::fromLatin1(orders[sort]);
    return text;
}

QString paymentOrder(int sort)
{
    static const char* const orders[] = {"ID_AgrPay", "PaymentDate", "Number",      "Firm_Name",
                                         "Summ",      "Note",        "ID_TypeOrder"};
    // The table follows PaymentFilter::Sort. Out-of-range values fall back to SortDate, so 3 gives
    // "Order By Firm_Name" and 9 gives "Order By PaymentDate".
    const int index = sort >= 0 && sort < int(std::size(orders)) ? sort : PaymentFilter::SortDate;
    return QStringLiteral("Order By ") + QString::fromLatin1(orders[index]);
}

QString taxInvoiceOrder(int sort)
{
    static const char* const orders[] = {"ID_AgrTax", "DatePrint", "Number", "Cust_Name", "Summ"};
    // Same fallback as above: 7 gives "Order By DatePrint".
    const int index =
        sort >= 0 && sort < int(std::size(orders)) ? sort : TaxInvoiceFilter::SortDate;
    return QStringLiteral("Order By ") + QString::fromLatin1(orders[index]);
}

} // namespace JournalPageQuery
