/*
 * Implements the agreement-detail rules over TDM1's open agreement and a Connection. The
 * anonymous-namespace helpers read fields of QbAgreement and give null or 0 when the dataset is
 * closed or lacks the field. Scalar lookups and the task and service sums work from keys and
 * numbers alone. The plot routines fill a new plot, look for a duplicate cadastral number and
 * write area, perimeter, point and plot totals back to the agreement row. The registry routines
 * only build SQL text and append their bind values for the caller to run.
 */
#include "data/AgreementDetails.h"

#include "data/Data1.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

#include <cmath>

namespace AgreementDetails {

namespace {

// Null when QbAgreement is closed; otherwise the result of FindField, which every caller tests
// before use.
const Field* agreementField(const TDM1& dm1, const char* name)
{
    const Dataset& agreement = *dm1.QbAgreement;
    return agreement.Active() ? agreement.FindField(QString::fromLatin1(name)) : nullptr;
}

// A missing field or closed dataset reads as 0, so currentAgreement and currentExecutor give 0
// when no agreement is open.
int agreementInt(const TDM1& dm1, const char* name)
{
    const Field* field = agreementField(dm1, name);
    return field ? field->AsInteger() : 0;
}

// Whitespace-only text counts as blank, so "  " never overwrites a default.
bool blank(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

int currentAgreement(const TDM1& dm1)
{
    return agreementInt(dm1, "ID_Agreement");
}

int currentExecutor(const TDM1& dm1)
{
    return agreementInt(dm1, "Reg_Firm");
}

int executorOf(Connection& connection, int agreement)
{
    return connection
        .scalar(QStringLiteral("Select Reg_Firm From Agreement Where ID_Agreement = ?"),
                {agreement})
        .toInt();
}

// Keys below 1 return an empty string without querying.
QString personFamily(Connection& connection, int person)
{
    if (person < 1)
        return {};
    return connection
        .scalar(QStringLiteral("Select Family From People Where ID_People = ?"), {person})
        .toString();
}

// --- tasks and services ---------------------------------------------------------------------

double taskPercent(double taskSum, double agreementSum)
{
    // Guards against division by zero. Example: 250 of 1000 gives 25; 125 of 1000 gives 12.5,
    // which nearbyint in the default rounding mode makes 12.
    if (agreementSum <= 0)
        return 0;
    return std::nearbyint(taskSum / agreementSum * 100);
}

// Rounds the sum in hundredths, then divides. Example: 333.33 at 10 percent gives 3333.3, rounded
// to 3333, so 33.33.
std::optional<double> taskSumForPercent(double percent, double agreementSum)
{
    if (percent <= 0 || agreementSum <= 0)
        return std::nullopt;
    return std::nearbyint(agreementSum * percent) / 100;
}

std::optional<double> serviceSumForPercent(Connection& connection, int task, double percent)
{
    if (task <= 0 || percent <= 0)
        return std::nullopt;
    QSqlQuery row =
        connection.query(QStringLiteral("Select Summ From AgrTask Where ID_AgrTask = ?"), {task});
    if (!row.next())
        return std::nullopt;
    return row.value(0).toDouble() * percent / 100;
}

// --- land plots -----------------------------------------------------------------------------

void applyPlotDefaults(TDM1& dm1, Dataset& plot)
{
    Connection& db = dm1.connection();
    const int agreement = currentAgreement(dm1);
    // The subquery picks the plot with the highest key of this agreement as the newest.
    QSqlQuery newest = db.query(
        QStringLiteral("Select IKN, Address, Summ From AgrObject Where ID_AgrObject = (Select "
                       "Max(ID_AgrObject) From AgrObject Where ID_Agreement = ?)"),
        {agreement});
    if (newest.next()) {
        int column = 0;
        // The names follow the select's column order, so column counts in step with them.
        for (const char* name : {"IKN", "Address", "Summ"}) {
            const QVariant value = newest.value(column++);
            if (!blank(value))
                plot.FieldByName(QString::fromLatin1(name)).setValue(value);
        }
        // A newest plot exists, so the agreement and customer defaults are skipped.
        return;
    }
    if (const Field* sum = agreementField(dm1, "Summ"); sum && sum->AsFloat() > 0)
        plot.FieldByName(QStringLiteral("Summ")).setAsFloat(sum->AsFloat());
    // The customer's address comes from Firm or People according to the agreement's customer type.
    const bool firm = TDM1::IsFirmCustomer(agreementInt(dm1, "Cust_TypeUser"));
    const QVariant address =
        firm ? db.scalar(QStringLiteral("Select Address From Firm Where ID_Firm = ?"),
                         {agreementInt(dm1, "Cust_Firm")})
             : db.scalar(QStringLiteral("Select Address From People Where ID_People = ?"),
                         {agreementInt(dm1, "Cust_People")});
    if (!blank(address))
        plot.FieldByName(QStringLiteral("Address")).setAsString(address.toString());
}

PlotMatch plotWithNumber(Connection& connection, const QString& ikn, int own)
{
    PlotMatch match;
    const QString number = ikn.trimmed();
    // A blank number returns found = false without querying.
    if (number.isEmpty())
        return match;
    // Excluding `own` keeps the edited plot from matching itself; ordering by key returns the
    // earliest match. The binds follow the placeholders: the number, then `own`.
    QSqlQuery rows = connection.query(
        QStringLiteral("Select IKN, Address From AgrObject Where %1 And ID_AgrObject <> ? "
                       "Order By ID_AgrObject")
            .arg(connection.dialect().caseInsensitiveEquals(QStringLiteral("IKN"),
                                                            QStringLiteral("?"))),
        {number, own});
    if (rows.next()) {
        match.found = true;
        match.ikn = rows.value(0).toString();
        match.address = rows.value(1).toString();
    }
    return match;
}

Totals plotTotals(Connection& connection, int agreement)
{
    // With no plots, the sums are Null and Count(*) is 0, so every total is dropped.
    const QVariantList sums = connection.firstRow(
        QStringLiteral("Select Sum(Area), Sum(Perimeter), Sum(PointsCount), Count(*) From "
                       "AgrObject Where ID_Agreement = ?"),
        {agreement});
    return plotTotals(sums);
}

// Index at maps sums to columns: Sum(Area) to Area, Sum(PointsCount) to CountPoints, Count(*) to
// CountObjects. Missing or Null entries read as 0 and are skipped. Example: {12.5, Null, 40, 2}
// yields Area 12.5, CountPoints 40, CountObjects 2.
Totals plotTotals(const QVariantList& sums)
{
    static const QString columns[] = {QStringLiteral("Area"), QStringLiteral("Perimeter"),
                                      QStringLiteral("CountPoints"),
                                      QStringLiteral("CountObjects")};
    Totals totals;
    totals.reserve(std::size(columns));
    for (qsizetype at = 0; at < qsizetype(std::size(columns)); ++at)
        if (const double total = sums.value(at).toDouble(); total > 0)
            totals.append({columns[at], total});
    return totals;
}

bool writePlotTotals(TDM1& dm1)
{
    try {
        // A step of its own inside the caller's transaction: a failure takes
        // back the totals alone, never the plot they follow.
        Transaction step(dm1.connection());
        const int agreement = currentAgreement(dm1);
        // Without a current agreement the step is never committed and false is returned.
        if (agreement <= 0)
            return false;
        // Through the agreement's own cursor: the editor's record stays its own.
        const Totals totals = plotTotals(dm1.connection(), agreement);
        // Only the totals above 0 are set; the row's other columns are left as they were.
        dm1.WriteAgreementRow(agreement, [&totals](Dataset& row) {
            for (const auto& [column, total] : totals)
                row.FieldByName(column).setValue(total);
        });
        step.commit();
        return true;
    } catch (const std::exception&) {
        // The totals never stop the save of the plot.
        return false;
    }
}

// --- the land registry ---------------------------------------------------------------------

QString registryAddress(Connection& connection, int object)
{
    if (object < 1)
        return {};
    return connection
        .scalar(QStringLiteral("Select Address From Object Where ID_Object = ?"), {object})
        .toString();
}

// Only polygons with at least one point are counted, because of the join. Example: two polygons
// with 5 and 4 distinct points give 9 − 2 = 7.
int registryPointsCount(Connection& connection, int object)
{
    return connection
        .scalar(QStringLiteral("Select Count(Distinct P.ID_Point) - Count(Distinct L.ID_Polygon) "
                               "From Polygon L, Point P Where P.ID_Polygon = L.ID_Polygon And "
                               "L.ID_Object = ?"),
                {object})
        .toInt();
}

QString registryListSql(const SqlDialect& dialect, const QString& code, RegistryOrder order,
                        QVariantList& binds)
{
    QString sql = QStringLiteral(
        "Select O.ID_Object, U.ID_User, U.ID_TypeOwner, U.ID_TypePerson, U.ID_Decision, "
        "U.DateFirst, U.DateLast, U.Part, O.IKN, O.Address, U.NameUser, O.Area, U.ID_People, "
        "U.ID_Firm\nFrom Object O, UserRec U\nWhere ");
    const QString prefix = code.trimmed();
    // The :Code bind is appended only when the code is non-blank, keeping binds in step with the
    // placeholders in the text.
    if (!prefix.isEmpty()) {
        sql += dialect.caseInsensitiveLike(QStringLiteral("O.IKN"), QStringLiteral(":Code")) +
               QStringLiteral(" And ");
        binds.append(SqlDialect::likePattern(prefix, SqlDialect::LikeMatch::StartsWith));
    }
    sql += QStringLiteral("U.ID_Object = O.ID_Object And U.ID_Type < 3\n");
    switch (order) {
    case RegistryOrder::Entry:
        return sql + QStringLiteral("Order By O.ID_Object, U.ID_User");
    case RegistryOrder::Number:
        return sql + QStringLiteral("Order By O.IKN, O.Address, U.NameUser");
    case RegistryOrder::Address:
        return sql + QStringLiteral("Order By O.Address, U.NameUser");
    // Holder, and any value outside the enum, reaches the final return.
    case RegistryOrder::Holder:
        break;
    }
    return sql + QStringLiteral("Order By U.NameUser, O.Address");
}

QString registrySearchColumn(RegistrySearch by)
{
    // Number, and any value outside the enum, yields IKN.
    switch (by) {
    case RegistrySearch::Holder:
        return QStringLiteral("NameUser");
    case RegistrySearch::Address:
        return QStringLiteral("Address");
    case RegistrySearch::Number:
        break;
    }
    return QStringLiteral("IKN");
}

QString registrySearchSql(const SqlDialect& dialect, RegistrySearch by, const QString& text,
                          QVariantList& binds)
{
    const QString column = registrySearchColumn(by);
    // One bind is always appended, even for empty text.
    binds.append(SqlDialect::likePattern(text.trimmed(), SqlDialect::LikeMatch::Contains));
    // Holders are searched in UserRec, everything else in Object. Example: Address builds "Select
    // ID_Object, Address From Object Where <like on Address> Order By Address".
    const QString select = by == RegistrySearch::Holder
                               ? QStringLiteral("Select ID_Object, NameUser, ID_User From UserRec")
                               : QStringLiteral("Select ID_Object, %1 From Object").arg(column);
    return QStringLiteral("%1 Where %2 Order By %3")
        .arg(select, dialect.caseInsensitiveLike(column, QStringLiteral(":Text")), column);
}

QString decisionText(const Dataset& decision)
{
    // Dec_Date goes through DisplayText, so it appears in the field's display format rather than
    // as a raw value.
    return decision.FieldByName(QStringLiteral("Name")).AsString() + QStringLiteral(" № ") +
           decision.FieldByName(QStringLiteral("Dec_Num")).AsString() + QStringLiteral(" від ") +
           decision.FieldByName(QStringLiteral("Dec_Date")).DisplayText();
}

} // namespace AgreementDetails
