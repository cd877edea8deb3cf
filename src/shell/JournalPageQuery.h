#pragma once

#include "shell/AgreementQuery.h"

class SqlDialect;

// What the payment page's filter panel and sort buttons ask of its list.
struct PaymentFilter
{
    // The seven sort orders, as the buttons are numbered.
    enum Sort
    {
        SortCode,
        SortDate,
        SortNumber,
        SortPayer,
        SortSumm,
        SortNote,
        SortOrderForm,
    };
    enum class OrderForm
    {
        Any,      // the filter is off or nothing is chosen
        Incoming, // "пибутковий": no order form or 0
        Outgoing, // "видатковий": 1
    };

    bool showDeleted = false;
    AgreementFilter::DateRange date;
    OrderForm orderForm = OrderForm::Any;
    AgreementFilter::Text payer; // the whole name, letter case aside
    AgreementFilter::Text note;  // a part of the note
    int sort = SortDate;
};

// What the tax-invoice page's filter panel and sort buttons ask of its list.
struct TaxInvoiceFilter
{
    enum Sort
    {
        SortCode,
        SortDate,
        SortNumber,
        SortCustomer,
        SortSumm,
    };

    bool showDeleted = false;
    AgreementFilter::DateRange date;
    AgreementFilter::Text customer; // the whole name, letter case aside
    int sort = SortDate;
};

// The SQL texts of the payment, tax-invoice and task lists; typed text goes
// in as bound parameters.
namespace JournalPageQuery {

AgreementQuery payments(const PaymentFilter& filter, const SqlDialect& dialect);
AgreementQuery taxInvoices(const TaxInvoiceFilter& filter, const SqlDialect& dialect);
// The tasks of the employee in the parameter ID_People, in the order of a
// task sort button (0 start, 1 finish, 2 employee, 3 kind, 4 sum, 5 the
// server's order).
QString tasks(int sort);

QString paymentOrder(int sort);
QString taxInvoiceOrder(int sort);

} // namespace JournalPageQuery
