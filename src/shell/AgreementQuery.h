#pragma once

#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class SqlDialect;

// What the agreements page asks of the journal list: the state of its quick
// buttons, filter panel, executor firm, category and sort buttons, with the
// keys already resolved from their names.
struct AgreementFilter
{
    enum class Quick
    {
        None,
        All,
        Debt,
        InWork,
        Finish,
        Deleted,
        LastWeek
    };
    // The eleven sort orders, numbered as the interface state stores them.
    enum Sort
    {
        SortID = 0,
        SortCode = 1,
        SortScore = 2,
        SortAgreement = 3,
        SortTermin = 4,
        SortCustomer = 5,
        SortSumm = 6,
        SortPayment = 7,
        SortScoreDate = 8,
        SortAgreementDate = 9,
        SortTree = 10,
    };
    // A state or category choice: any, none, or one key.
    enum class Choice
    {
        Off,
        WithAny,    // "з станом запису", "з категорією запису"
        WithoutAny, // "без станоу запису", "без категорії запису"
        Key,
        Unknown // a name that names nothing: no condition
    };
    struct DateRange
    {
        bool on = false;
        QDate from, to;
    };
    struct Text
    {
        bool on = false;
        QString text;
    };

    int agreementId = 0;      // above 0: exactly that agreement, nothing else
    bool showDeleted = false; // the user holds the right to see soft-deleted rows
    int regFirm = 0;          // 0: every firm
    Quick quick = Quick::None;
    DateRange scoreDate, agreementDate, aktDate, dateStart, dateFinish;
    Text address, typeAgreement, customer;
    Choice state = Choice::Off;
    int stateId = 0;
    Choice tree = Choice::Off;
    int treeId = 0;
    Text department;
    int departmentPart = 0; // 1, 2 or 3: where the number holds the department code; 0 none
    QList<int> categoryIds; // the category branch
    int category = 0;       // one category when there is no branch
    int sort = SortScore;
    QDate today;
};

// The journal list's SQL text and the values bound to its parameters.
struct AgreementQuery
{
    QString text;
    QVariantMap params; // by parameter name, without the colon

    static AgreementQuery build(const AgreementFilter& filter, const SqlDialect& dialect);
    // The order of a sort button; the sum is the agreement's real sum when
    // above 0, else its full sum, as the list shows it.
    static QString orderClause(int sort);
    // The same order as a key of the rows held, for sorting them in memory.
    static Dataset::SortKey sortKey(int sort);
    // A quick button's condition as a test of a row held, for thinning the
    // whole list in memory: the same rows as its SQL condition, wall-clock
    // dates and Nulls alike. Empty for the buttons that show the whole list.
    static Dataset::RowTest quickTest(AgreementFilter::Quick quick, const QDate& today);
    // The text's closing order clause when it is one of the sort buttons'; else empty.
    static QString closingOrder(const QString& text);
    // The text with every parameter written in as a quoted literal: the form
    // the page-query file keeps.
    static QString withLiterals(const QString& text, const QVariantMap& params);
    // A day filter's condition on a date column, one line: from the first
    // day's midnight up to the midnight after the last day, so that a value
    // with a time of day on the last day counts too. Empty when it is off.
    static QString dayRange(const QString& column, const AgreementFilter::DateRange& range,
                            const SqlDialect& dialect);
    // The category keys of a stored text ("5, 7, 9"): the integers only.
    static QList<int> parseIds(const QString& text);
};
