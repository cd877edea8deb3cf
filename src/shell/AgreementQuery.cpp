/*
 * Turns an AgreementFilter into the journal list's SQL text and bound parameters, and gives
 * in-memory versions of its ordering and quick-button conditions. The Builder starts from "Where
 * (1=1)" and appends one condition line for each active part of the filter, so every condition can
 * begin with And. Text the user typed goes into params and reaches the SQL only as a :name
 * placeholder, while keys and dates are written in as literals through the SqlDialect. orderClause
 * and sortKey share sortColumn, so a sorted query and an in-memory sort use the same column;
 * quickTest mirrors the quick-button SQL for rows already fetched.
 */
#include "shell/AgreementQuery.h"

#include "common/TextParsing.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>

namespace {

const QString LF = QStringLiteral("\n");
// dayRange and the department condition end their lines with CRLF, while every other condition
// ends with LF; every condition ends with one of the two.
const QString CRLF = QStringLiteral("\r\n");

QString number(int value)
{
    return QString::number(value);
}

// Writes the ids as "5, 7, 9"; an empty list gives an empty string, so category() only calls this
// for a non-empty list.
QString joinIds(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts.append(number(id));
    return texts.join(QStringLiteral(", "));
}

// Builds the text piece by piece; user text goes in as a bound parameter.
class Builder
{
public:
    // Holds the filter and dialect by reference; build uses the Builder as a temporary, so both
    // outlive it.
    Builder(const AgreementFilter& filter, const SqlDialect& dialect) : f(filter), d(dialect) {}

    // A positive agreementId returns right after the deleted-row condition, so no other filter
    // applies and the text gets no Order By clause.
    AgreementQuery run()
    {
        q.text = QStringLiteral("Select * ") + LF + QStringLiteral("From Agreement ") + LF +
                 QStringLiteral("Where (1=1) ") + LF;
        // Soft-deleted rows have a non-Null fDelete; without the right to see them, they are left
        // out here.
        if (!f.showDeleted)
            q.text += QStringLiteral(" And (fDelete is Null)") + LF;
        if (f.agreementId > 0) {
            q.text += QStringLiteral(" And (ID_Agreement = ") + number(f.agreementId) + u')' + LF;
            return q;
        }
        firmAndQuickButtons();
        textFilters();
        choice(QStringLiteral("ID_TypeAgrState"), f.state, f.stateId);
        choice(QStringLiteral("ID_AgrTree"), f.tree, f.treeId);
        dateRange(QStringLiteral("Score_date"), f.scoreDate);
        dateRange(QStringLiteral("Agreement_Date"), f.agreementDate);
        dateRange(QStringLiteral("Akt_Date"), f.aktDate);
        dateRange(QStringLiteral("Date_Start"), f.dateStart);
        dateRange(QStringLiteral("Termin_Date"), f.dateFinish);
        department();
        category();
        q.text += AgreementQuery::orderClause(f.sort);
        return q;
    }

private:
    // Today's date, written as the dialect writes a date literal; the Debt and LastWeek conditions
    // use it.
    QString today() const { return d.dateLiteral(f.today); }

    void firmAndQuickButtons()
    {
        using Quick = AgreementFilter::Quick;
        // A regFirm of 0 adds no condition, so every firm's rows pass.
        if (f.regFirm != 0)
            q.text += QStringLiteral(" And (Reg_Firm = ") + number(f.regFirm) + u')' + LF;
        switch (f.quick) {
        case Quick::InWork:
            q.text +=
                QStringLiteral(" And (Date_Start Is Not Null) And (Date_Finish Is Null)") + LF;
            break;
        // Example: a start 10 days ago with Termin 14 gives 14 < 10 + 5, so the row counts as
        // debt; with Termin 15 it does not.
        case Quick::Debt:
            // The work term ends within five days or has passed, unfinished:
            // start + (term - 5) days before today, said as the term against
            // the days since the start, so that no term overflows a date.
            q.text += QStringLiteral(" And (Termin < ") +
                      d.daysBetween(QStringLiteral("Date_Start"), today()) +
                      QStringLiteral(" + 5) And (Date_Finish Is Null)") + LF;
            break;
        case Quick::Finish:
            q.text += QStringLiteral(" And (Date_Finish Is Not Null)") + LF;
            break;
        case Quick::Deleted:
            q.text += QStringLiteral(" And (fDelete is Not Null)") + LF;
            break;
        // Created plus 7 days must be later than today's date literal. A row created 7 days ago at
        // midnight equals it and is left out; one created 6 days ago passes.
        case Quick::LastWeek:
            q.text += QStringLiteral(" And (") + d.datePlusDays(QStringLiteral("Created"), 7) +
                      QStringLiteral(" > ") + today() + u')' + LF;
            break;
        case Quick::None:
        case Quick::All:
            break;
        }
    }

    // Typed text matched literally: "%", "_" and "\" are characters like any other.
    QString like(const QString& column, const QString& name, const QString& typed,
                 SqlDialect::LikeMatch match = SqlDialect::LikeMatch::Contains)
    {
        // Each text filter binds its own name, so no value overwrites another; likePattern shapes
        // the typed text for the chosen match.
        q.params.insert(name, SqlDialect::likePattern(typed, match));
        return d.caseInsensitiveLike(column, u':' + name);
    }

    void textFilters()
    {
        // An agreement passes when any one of its AgrObject rows has an address that matches.
        if (f.address.on)
            q.text +=
                QStringLiteral(" And ID_Agreement in (Select O.ID_Agreement From AgrObject O "
                               "Where ") +
                like(QStringLiteral("O.Address"), QStringLiteral("fAddress"), f.address.text) +
                u')' + LF;
        // The typed text matches the type's name, not its key; an agreement passes when its type
        // key is among the matching names' keys.
        if (f.typeAgreement.on)
            q.text += QStringLiteral(" And ID_TypeAgreement in (Select T.ID_TypeAgreement From "
                                     "TypeAgreement T Where ") +
                      like(QStringLiteral("T.Name"), QStringLiteral("fTypeAgreement"),
                           f.typeAgreement.text) +
                      u')' + LF;
        if (f.customer.on)
            q.text +=
                QStringLiteral(" And ") +
                like(QStringLiteral("Cust_Name"), QStringLiteral("fCustomer"), f.customer.text) +
                LF;
    }

    // WithAny needs a non-Null key above 0, and WithoutAny accepts Null or 0. Off and Unknown add
    // nothing, so a name that resolved to no key leaves that column unfiltered.
    void choice(const QString& column, AgreementFilter::Choice choice, int key)
    {
        using Choice = AgreementFilter::Choice;
        switch (choice) {
        case Choice::WithAny:
            q.text += QStringLiteral(" And (%1 is Not Null) And (%1 > 0)").arg(column) + LF;
            break;
        case Choice::WithoutAny:
            q.text += QStringLiteral(" And ((%1 is Null) Or (%1 = 0))").arg(column) + LF;
            break;
        case Choice::Key:
            q.text += QStringLiteral(" And %1 = %2").arg(column, number(key)) + LF;
            break;
        case Choice::Off:
        case Choice::Unknown:
            break;
        }
    }

    // Passes the dialect through so the range's dates are written as its literals.
    void dateRange(const QString& column, const AgreementFilter::DateRange& range)
    {
        q.text += AgreementQuery::dayRange(column, range, d);
    }

    // The department code sits in the part of the invoice number that the
    // numbering settings give it.
    void department()
    {
        // Whitespace-only text counts as empty and adds no condition.
        const QString code = f.department.text.trimmed();
        if (!f.department.on || code.isEmpty())
            return;
        using Match = SqlDialect::LikeMatch;
        QString part;
        Match match = Match::Contains;
        // Example: with code "12", part 1 matches numbers starting "12/", part 2 numbers
        // containing "/12/", and part 3 numbers ending "/12". Any other departmentPart, 0
        // included, adds nothing.
        switch (f.departmentPart) {
        case 1:
            part = code + u'/';
            match = Match::StartsWith;
            break;
        case 2:
            part = u'/' + code + u'/';
            break;
        case 3:
            part = u'/' + code;
            match = Match::EndsWith;
            break;
        default:
            return;
        }
        // The line before always ends in a line break, so "And" needs no leading space here.
        q.text += QStringLiteral("And ") +
                  like(QStringLiteral("Score_num"), QStringLiteral("fNum"), part, match) + CRLF;
    }

    void category()
    {
        // An empty list, or a list holding only the root key 0, counts as no branch. In that case
        // a single positive category applies, and a category of 0 adds no condition. Example: {3,
        // 5} gives "ID_AgrTree in (3, 5)".
        const bool branch = !f.categoryIds.isEmpty() && f.categoryIds != QList<int>{0};
        if (branch)
            q.text += QStringLiteral(" And ID_AgrTree in (") + joinIds(f.categoryIds) + u')' + LF;
        else if (f.category > 0)
            q.text += QStringLiteral(" And ID_AgrTree = ") + number(f.category) + LF;
    }

    const AgreementFilter& f;
    const SqlDialect& d;
    AgreementQuery q;
};

} // namespace

// Each call builds a fresh query; params only hold the names of text filters that are on.
AgreementQuery AgreementQuery::build(const AgreementFilter& filter, const SqlDialect& dialect)
{
    return Builder(filter, dialect).run();
}

namespace {

// The column a sort button orders by; the sum orders by an expression instead.
QString sortColumn(int sort)
{
    // SortScore and any unknown number fall to Score_Num. SortSumm would too, but both callers
    // handle it first.
    switch (sort) {
    case AgreementFilter::SortID:
        return QStringLiteral("ID_Agreement");
    case AgreementFilter::SortCode:
        return QStringLiteral("BarCode");
    case AgreementFilter::SortAgreement:
        return QStringLiteral("Agreement_Num");
    case AgreementFilter::SortTermin:
        return QStringLiteral("Termin_Date");
    case AgreementFilter::SortCustomer:
        return QStringLiteral("Cust_Name");
    case AgreementFilter::SortPayment:
        return QStringLiteral("Payment_Sum");
    case AgreementFilter::SortScoreDate:
        return QStringLiteral("Score_Date");
    case AgreementFilter::SortAgreementDate:
        return QStringLiteral("Agreement_Date");
    case AgreementFilter::SortTree:
        return QStringLiteral("ID_AgrTree");
    default:
        return QStringLiteral("Score_Num");
    }
}

} // namespace

// The clause has no line break after it and is meant to close the text; closingOrder finds it at
// the end.
QString AgreementQuery::orderClause(int sort)
{
    if (sort == AgreementFilter::SortSumm)
        return QStringLiteral("Order By Case When Sum_Real > 0 Then Sum_Real Else Sum_Full End");
    return QStringLiteral("Order By ") + sortColumn(sort);
}

// For the sum, the key is Sum_Real when it is non-Null and above 0, else Sum_Full. Example:
// Sum_Real 0 with Sum_Full 120 sorts as 120, like the Case clause. The column is captured by
// value, so the lambda keeps working after this call returns.
Dataset::SortKey AgreementQuery::sortKey(int sort)
{
    if (sort == AgreementFilter::SortSumm)
        return [](const Dataset::FieldReader& field) {
            const QVariant real = field(QStringLiteral("Sum_Real"));
            return !real.isNull() && real.toDouble() > 0 ? real : field(QStringLiteral("Sum_Full"));
        };
    return [column = sortColumn(sort)](const Dataset::FieldReader& field) { return field(column); };
}

Dataset::RowTest AgreementQuery::quickTest(AgreementFilter::Quick quick, const QDate& today)
{
    using Quick = AgreementFilter::Quick;
    using Reader = Dataset::FieldReader;
    // A Null field fails this test, just as Is Not Null fails in SQL.
    const auto has = [](const Reader& field, const char* name) {
        return !field(QString::fromLatin1(name)).isNull();
    };
    switch (quick) {
    case Quick::InWork:
        return [has](const Reader& field) {
            return has(field, "Date_Start") && !has(field, "Date_Finish");
        };
    case Quick::Debt:
        // Start plus (term - 5) days before today's midnight: its day before
        // today, or the term below the days since the start plus five.
        return [has, today](const Reader& field) {
            const QVariant start = field(QStringLiteral("Date_Start"));
            const QVariant term = field(QStringLiteral("Termin"));
            if (start.isNull() || term.isNull() || has(field, "Date_Finish"))
                return false;
            // A QDateTime value gives its date directly; any other value is read as stored text
            // through WallClock.
            const QDate day = start.typeId() == QMetaType::QDateTime
                                  ? start.toDateTime().date()
                                  : WallClock::fromStoredText(start.toString()).date();
            if (!day.isValid())
                return false; // no date: the engine's date arithmetic gives Null
            // Example: a start 10 days before today gives since = 15. Termin 14 passes and Termin
            // 15 fails, matching the strict < of the SQL. A Double term keeps its fraction, so
            // 14.5 passes.
            const qint64 since = day.daysTo(today) + 5;
            if (term.typeId() == QMetaType::Double)
                return term.toDouble() < double(since);
            return term.toLongLong() < since;
        };
    case Quick::Finish:
        return [has](const Reader& field) { return has(field, "Date_Finish"); };
    case Quick::Deleted:
        return [has](const Reader& field) { return has(field, "fDelete"); };
    case Quick::LastWeek:
        // Created plus 7 days after today's midnight.
        return [today](const Reader& field) {
            const QVariant created = field(QStringLiteral("Created"));
            if (created.isNull())
                return false;
            const QDateTime moment = created.toDateTime();
            const QDate day = moment.date().addDays(7);
            // Example: created exactly 7 days ago at 00:00 gives day == today with no time, so it
            // fails. Created at 09:00 that day passes, because created plus 7 days then falls
            // after today's midnight.
            return day > today || (day == today && moment.time().msecsSinceStartOfDay() > 0);
        };
    case Quick::None:
    case Quick::All:
        break;
    }
    return {};
}

// Example: 1 to 31 March gives ">= 1 March And < 1 April". An unset end date makes addDays return
// an invalid date, so the range has no upper bound.
QString AgreementQuery::dayRange(const QString& column, const AgreementFilter::DateRange& range,
                                 const SqlDialect& dialect)
{
    if (!range.on)
        return QString();
    QString text = QStringLiteral("And %1 >= %2").arg(column, dialect.dateLiteral(range.from));
    const QDate dayAfter = range.to.addDays(1);
    if (dayAfter.isValid()) // the last day a date box takes has none
        text += QStringLiteral(" And %1 < %2").arg(column, dialect.dateLiteral(dayAfter));
    return text + CRLF;
}

// Tries each sort number from SortID to SortTree, the sum's Case clause included, and returns the
// first clause that ends the text.
QString AgreementQuery::closingOrder(const QString& text)
{
    for (int sort = AgreementFilter::SortID; sort <= AgreementFilter::SortTree; ++sort) {
        const QString order = orderClause(sort);
        if (text.endsWith(order))
            return order;
    }
    return {};
}

// Scans the text once. A run in single or double quotes is copied whole, up to its closing quote
// or to the end if there is none, so a colon inside it is never read as a parameter. A name found
// in params becomes its value passed through QuoteSql and wrapped in single quotes. Any other name
// is copied unchanged.
QString AgreementQuery::withLiterals(const QString& text, const QVariantMap& params)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') { // a quoted text or name goes over unchanged
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end + 1;
            out += text.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // A name starts with a letter right after a single colon; the second colon of "::" starts
        // no name.
        if (c == u':' && i + 1 < text.size() && text[i + 1].isLetter() &&
            (i == 0 || text[i - 1] != u':')) {
            qsizetype end = i + 1;
            // The name runs over letters, digits and underscores, so ":fNum)" yields "fNum".
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
                ++end;
            const QString name = text.mid(i + 1, end - i - 1);
            if (params.contains(name)) {
                out += u'\'' + QuoteSql(params.value(name).toString()) + u'\'';
                i = end - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Splits on runs of commas and whitespace and drops any part that is not an integer. Example: "5,
// x,7" gives 5 and 7, and empty text gives an empty list.
QList<int> AgreementQuery::parseIds(const QString& text)
{
    QList<int> ids;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}
