#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

// The criteria of the selection dialog; only the ones given count.
struct SelectionCriteria
{
    struct Dates
    {
        QDate from, to; // both days included
    };
    struct Range
    {
        QString from, to; // as typed; read loosely as numbers
    };

    std::optional<QString> customer;    // the customer's name contains it
    std::optional<Dates> scoreDate;     // invoice date
    std::optional<Dates> agreementDate; // contract date
    std::optional<Dates> aktDate;       // act date
    std::optional<Dates> paymentDate;   // payment date
    std::optional<Dates> terminDate;    // date the work is due
    std::optional<Range> sum;           // the agreement's sum
    std::optional<QString> state;       // name of the agreement's state
    std::optional<QString> ikn;         // a plot's cadastral number contains it
    std::optional<QString> rightHolder; // a right holder's name contains it
    std::optional<QString> address;     // a plot's address contains it
    std::optional<Range> area;          // a plot's area
    std::optional<QString> executor;    // the family name of the staff member of a service

    // Any of the four plot criteria.
    bool plotCriteria() const { return ikn || rightHolder || address || area; }
};

// How the selection's list shows its rows.
enum class SelectionLayout
{
    Services, // one row per service linked to a plot (the executor criterion)
    Agreements,
    Plots // a plot criterion is given
};

// The query the selection ran.
struct SelectionQuery
{
    QString sql;         // the text executed, parameters as ":Name"
    QStringList names;   // the parameters, in the order they appear
    QVariantList values; // their values
    SelectionLayout layout = SelectionLayout::Agreements;

    // The text with each parameter's value listed below it, for the clipboard.
    QString describe() const;
};
