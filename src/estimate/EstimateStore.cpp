/*
 * Reads one agreement's estimate rows from the Agreement, CostSrv, CostLnk, CostParam and
 * CostValue tables, and writes them back one statement at a time with bound parameters. Each
 * reader maps result rows through sql::RowReader, whose calls must follow the SELECT's column
 * order, and then sorts the list in code into the order the estimate walks. Writers cut texts to
 * the column size the schema records (fitted), round amounts through sql::amount, and stamp
 * Created and Edited times from now(). Parameter and value rows reach an agreement only through
 * their section, so their reads and deletes filter by the sectionsOfAgreement subquery.
 */
#include "estimate/EstimateStore.h"

#include "estimate/SqlValues.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

#include <QDateTime>

namespace estimate {

namespace {

// The subquery takes a single bind, the agreement key. parameters, values and deleteValues splice
// it into an IN (...), so each of those statements still binds just that one value.
const QString sectionsOfAgreement =
    QStringLiteral("SELECT ID_CostLnk FROM CostLnk WHERE ID_Agreement = ?");

// This column list is shared by the CostValue read, insert and update. The values() reader and
// saveValue's bind list follow this exact order, so a column added here must also be added to both
// of them, in the same position.
const QString valueColumns = QStringLiteral(
    "ID_TypeValue, ID_TypeCalc, ID_ServiceTbl, ID_TypeParameter, Name, A, B, DaysA, DaysB, "
    "Formula, Kof, ParamA, ParamB, Description, Calculation, SumValue, ID_ServiceKof, ID_TypeKof");

// Each call reads the workstation clock anew. appendParameter calls it twice, once for Created and
// once for Edited.
QVariant now()
{
    return QDateTime::currentDateTime();
}

} // namespace

QDateTime sql::moment(const QVariant& v)
{
    return WallClock::fromDriver(v);
}

QVariant sql::amount(const OptReal& value)
{
    // An empty value binds as a null QVariant, which stores SQL NULL. A present one is first
    // rounded with Money::round, the same rounding collectionsTotal applies to its sum.
    return value ? QVariant(Money::round(*value)) : QVariant();
}

QString EstimateStore::fitted(const QString& table, const QString& column,
                              const QString& text) const
{
    // Looks up the column's declared size in the schema. An unknown table or column, or a size of
    // 0 or less, leaves the text uncut. Example: with a Name column of size 50, a 60-character
    // name keeps its first 50 characters.
    const TableMeta* meta = Schema::find(table);
    const ColumnMeta* c = meta ? meta->column(column) : nullptr;
    return c && c->size > 0 ? text.left(c->size) : text;
}

// --- reading --------------------------------------------------------------------

AgreementEstimate EstimateStore::agreement(Key id)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT fPDV, fEDP, fExpert, fIndex, fSumParam, "
                                            "Sum_Real, Sum_Full, Sum_PDV, Area, Perimeter, "
                                            "CountObjects, CountPoints FROM Agreement "
                                            "WHERE ID_Agreement = ?"),
                             {id});
    // RowReader hands out columns in SELECT order. Each flag, real or integer call below must stay
    // at the same position as its column in the query, or values land in the wrong fields.
    sql::RowReader r(q);
    // When no row comes back, an AppError naming the key is raised instead of returning an empty
    // estimate.
    if (!r.next())
        throw AppError(QStringLiteral("Рахунок (угоду) з кодом %1 не знайдено.").arg(id));
    AgreementEstimate a;
    a.id = id;
    a.fPDV = r.flag();
    a.fEDP = r.flag();
    a.fExpert = r.flag();
    a.fIndex = r.flag();
    a.fSumParam = r.flag();
    a.sumReal = r.real();
    a.sumFull = r.real();
    a.sumPdv = r.real();
    a.area = r.real();
    a.perimeter = r.real();
    a.countObjects = r.integer();
    a.countPoints = r.integer();
    return a;
}

double EstimateStore::collectionsTotal(Key agreement)
{
    // The database adds the stored amounts in binary; the total is in kopecks.
    return Money::round(
        m_db.scalar(QStringLiteral("SELECT SUM(Summ) FROM CostSrv WHERE ID_Agreement = ?"),
                    {agreement})
            .toDouble());
}

QList<CollectionRow> EstimateStore::collections(Key agreement)
{
    QList<CollectionRow> rows =
        sql::readAll(m_db.query(QStringLiteral("SELECT ID_CostSrv, ID_Service, Number, Name, "
                                               "fActive FROM CostSrv WHERE ID_Agreement = ?"),
                                {agreement}),
                     [](sql::RowReader& r) {
                         CollectionRow c;
                         c.id = r.id();
                         c.service = r.key();
                         c.number = r.integer();
                         c.name = r.text();
                         c.marked = r.flag();
                         return c;
                     });
    // The list is sorted in code rather than with ORDER BY. This lets sql::sortByNumber apply the
    // same Number order, with ties broken by key, that sections and parameters get.
    sql::sortByNumber(rows);
    return rows;
}

QList<SectionRow> EstimateStore::sections(Key agreement)
{
    QList<SectionRow> rows = sql::readAll(
        m_db.query(QStringLiteral("SELECT ID_CostLnk, ID_Service, ID_ServiceList, ID_ServiceType, "
                                  "Number, Name, fActive FROM CostLnk WHERE ID_Agreement = ?"),
                   {agreement}),
        [](sql::RowReader& r) {
            SectionRow s;
            s.id = r.id();
            s.service = r.key();
            s.serviceList = r.key();
            s.serviceType = r.integer();
            s.number = r.integer();
            s.name = r.text();
            s.marked = r.flag();
            return s;
        });
    sql::sortByNumber(rows);
    return rows;
}

QList<ParameterRow> EstimateStore::parameters(Key agreement)
{
    QList<ParameterRow> rows = sql::readAll(
        m_db.query(QStringLiteral("SELECT ID_CostParam, ID_CostLnk, ID_TypeParameter, Number, "
                                  "Name, PValue, ID_TypeKof, ID_ServiceList FROM CostParam "
                                  "WHERE ID_CostLnk IN (") +
                       sectionsOfAgreement + QLatin1Char(')'),
                   {agreement}),
        [](sql::RowReader& r) {
            ParameterRow p;
            p.id = r.id();
            p.section = r.id();
            p.kind = r.key();
            p.number = r.integer();
            p.name = r.text();
            p.value = r.real();
            p.typeKof = r.integer();
            p.enclosing = r.key();
            return p;
        });
    sql::sortByNumber(rows);
    return rows;
}

QList<ValueRow> EstimateStore::values(Key agreement)
{
    QList<ValueRow> rows =
        sql::readAll(m_db.query(QStringLiteral("SELECT ID_CostValue, ID_CostLnk, ") + valueColumns +
                                    QStringLiteral(" FROM CostValue WHERE ID_CostLnk IN (") +
                                    sectionsOfAgreement + QLatin1Char(')'),
                                {agreement}),
                     [](sql::RowReader& r) {
                         ValueRow v;
                         v.id = r.id();
                         v.section = r.id();
                         v.typeValue = r.integer();
                         v.typeCalc = r.integer();
                         v.serviceTbl = r.key();
                         v.typeParameter = r.key();
                         v.name = r.text();
                         v.a = r.real();
                         v.b = r.real();
                         v.daysA = r.real();
                         v.daysB = r.real();
                         v.formula = r.text();
                         v.kof = r.real();
                         v.paramA = r.real();
                         v.paramB = r.real();
                         v.description = r.text();
                         v.calculation = r.text();
                         v.sumValue = r.real();
                         v.serviceKof = r.key();
                         v.typeKof = r.integer();
                         return v;
                     });
    // Value rows are ordered by their ID_TypeValue, which the lambda supplies as the sort
    // position, not by a Number column.
    sql::sortByPosition(rows, [](const ValueRow& row) { return row.typeValue; });
    return rows;
}

QList<QPair<Key, QString>> EstimateStore::missingCollections(Key agreement)
{
    // Finds collection keys that some section references but for which the agreement has no
    // CostSrv row. The agreement is bound twice, once for the outer query and once inside NOT
    // EXISTS. GROUP BY folds several sections of one collection into a single row, so a collection
    // used by three sections is reported once.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT C.ID_Service, S.Name FROM CostLnk C, Service S "
                       "WHERE C.ID_Agreement = ? AND S.ID_Service = C.ID_Service "
                       "AND NOT EXISTS (SELECT 1 FROM CostSrv R WHERE R.ID_Agreement = ? "
                       "AND R.ID_Service = C.ID_Service) "
                       "GROUP BY C.ID_Service, S.Name ORDER BY C.ID_Service"),
        {agreement, agreement});
    QList<QPair<Key, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), sql::text(q.value(1))});
    return rows;
}

// --- writing ------------------------------------------------------------------------

void EstimateStore::appendCollection(Key agreement, Key service, const QString& name)
{
    // KeyAllocator picks the next Number only among CostSrv rows matching ID_Agreement = ?, so
    // each agreement's collections are numbered on their own.
    const qint64 number =
        KeyAllocator(m_db).next(QStringLiteral("CostSrv"), QStringLiteral("Number"),
                                QStringLiteral("ID_Agreement = ?"), {agreement});
    m_db.exec(QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name) "
                             "VALUES (?, ?, ?, ?)"),
              {agreement, service, number, sql::bind(fitted("CostSrv", "Name", name))});
}

void EstimateStore::appendSection(Key agreement, Key service, const CatalogueSection& from,
                                  int number)
{
    // The caller supplies Number. The catalogue section's key goes to ID_ServiceList, its type to
    // ID_ServiceType, and its name is cut to the CostLnk Name column.
    m_db.exec(QStringLiteral("INSERT INTO CostLnk (ID_Agreement, Number, ID_Service, "
                             "ID_ServiceList, ID_ServiceType, Name) VALUES (?, ?, ?, ?, ?, ?)"),
              {agreement, number, service, from.id, sql::bind(from.type),
               sql::bind(fitted("CostLnk", "Name", from.name))});
}

void EstimateStore::appendParameter(ParameterRow& row)
{
    // The name is cut before the insert and stays cut in the row, so the caller's copy matches
    // what was stored.
    row.name = fitted("CostParam", "Name", row.name);
    // insertReturningKey returns the new ID_CostParam. It is written back into the row so that
    // later updates, such as writeParameterValue, can address it.
    row.id = m_db.insertReturningKey(
                     QStringLiteral("INSERT INTO CostParam (ID_CostLnk, ID_TypeParameter, Number, "
                                    "Name, PValue, Created, Edited, ID_TypeKof, ID_ServiceList) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {row.section, sql::bind(row.kind), sql::bind(row.number), sql::bind(row.name),
                      sql::bind(row.value), now(), now(), sql::bind(row.typeKof),
                      sql::bind(row.enclosing)},
                     QStringLiteral("ID_CostParam"))
                 .toLongLong();
}

void EstimateStore::writeParameterValue(Key parameter, const OptReal& value)
{
    m_db.exec(QStringLiteral("UPDATE CostParam SET PValue = ?, Edited = ? WHERE ID_CostParam = ?"),
              {sql::bind(value), now(), parameter});
}

void EstimateStore::deleteValues(Key agreement)
{
    // Removes every value row of every section of the agreement in one statement, using the same
    // subquery the readers filter by.
    m_db.exec(QStringLiteral("DELETE FROM CostValue WHERE ID_CostLnk IN (") + sectionsOfAgreement +
                  QLatin1Char(')'),
              {agreement});
}

void EstimateStore::saveValue(ValueRow& row)
{
    // This helper cuts a text to its CostValue column before binding it. Only Name, Description
    // and Calculation pass through it.
    const auto text = [this](const char* column, const QString& value) {
        return sql::bind(fitted("CostValue", QString::fromLatin1(column), value));
    };
    // The binds follow valueColumns one for one. sumValue goes through sql::amount, so it is
    // rounded like every other stored amount.
    QVariantList binds{sql::bind(row.typeValue),
                       sql::bind(row.typeCalc),
                       sql::bind(row.serviceTbl),
                       sql::bind(row.typeParameter),
                       text("Name", row.name),
                       sql::bind(row.a),
                       sql::bind(row.b),
                       sql::bind(row.daysA),
                       sql::bind(row.daysB),
                       sql::bind(row.formula),
                       sql::bind(row.kof),
                       sql::bind(row.paramA),
                       sql::bind(row.paramB),
                       text("Description", row.description),
                       text("Calculation", row.calculation),
                       sql::amount(row.sumValue),
                       sql::bind(row.serviceKof),
                       sql::bind(row.typeKof)};
    // Key 0 marks a row not yet stored. The section key is put in front to match the INSERT's
    // leading ID_CostLnk, giving 19 placeholders: 1 section key plus 18 listed columns.
    if (row.id == 0) {
        binds.prepend(row.section);
        row.id = m_db.insertReturningKey(QStringLiteral("INSERT INTO CostValue (ID_CostLnk, ") +
                                             valueColumns +
                                             QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                         binds, QStringLiteral("ID_CostValue"))
                     .toLongLong();
        return;
    }
    // For an update, the key is appended last to fill the WHERE. ID_CostLnk is not in the SET
    // list, so a stored row keeps its section.
    binds.append(row.id);
    // Splitting the list on ", " and joining with " = ?, " turns "ID_TypeValue, ID_TypeCalc, ..."
    // into "ID_TypeValue = ?, ID_TypeCalc = ?, ...". The trailing " = ?" then completes the last
    // column, ID_TypeKof.
    m_db.exec(QStringLiteral("UPDATE CostValue SET ") +
                  valueColumns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")) +
                  QStringLiteral(" = ? WHERE ID_CostValue = ?"),
              binds);
}

void EstimateStore::writeValueDescription(Key value, const QString& description)
{
    // Writing a description also sets SumValue to NULL, so after this call the row carries no
    // amount.
    m_db.exec(QStringLiteral("UPDATE CostValue SET Description = ?, SumValue = NULL "
                             "WHERE ID_CostValue = ?"),
              {sql::bind(fitted("CostValue", "Description", description)), value});
}

void EstimateStore::writePercentRow(Key value, const rules::PercentRow& row)
{
    const QVariant calculation = sql::bind(fitted("CostValue", "Calculation", row.calculation));
    // When the percent row carries a description, it replaces the stored one. Otherwise the stored
    // description stays, and only Calculation and SumValue change.
    if (row.description)
        m_db.exec(QStringLiteral("UPDATE CostValue SET Description = ?, Calculation = ?, "
                                 "SumValue = ? WHERE ID_CostValue = ?"),
                  {sql::bind(fitted("CostValue", "Description", *row.description)), calculation,
                   sql::amount(row.sumValue), value});
    else
        m_db.exec(QStringLiteral("UPDATE CostValue SET Calculation = ?, SumValue = ? "
                                 "WHERE ID_CostValue = ?"),
                  {calculation, sql::amount(row.sumValue), value});
}

void EstimateStore::writeSectionType(Key section, const OptInt& type)
{
    m_db.exec(QStringLiteral("UPDATE CostLnk SET ID_ServiceType = ? WHERE ID_CostLnk = ?"),
              {sql::bind(type), section});
}

void EstimateStore::writeSectionSum(Key section, const rules::SectionSum& sum)
{
    // The Sum column is quoted with the connection dialect's rules because its name clashes with
    // the SQL aggregate. The binds follow the SET list in order and end with the section key.
    m_db.exec(QStringLiteral("UPDATE CostLnk SET Sum_Field = ?, Sum_Cameral = ?, %1 = ?, "
                             "Calculation = ?, KofDaysA = ?, KofDaysB = ?, DaysA = ?, DaysB = ? "
                             "WHERE ID_CostLnk = ?")
                  .arg(m_db.dialect().quoteName(QStringLiteral("Sum"))),
              {sql::amount(sum.sumField), sql::amount(sum.sumCameral), sql::amount(sum.sum),
               sql::bind(fitted("CostLnk", "Calculation", sum.calculation)), sum.kofDaysA,
               sum.kofDaysB, sql::bind(sum.daysA), sql::bind(sum.daysB), section});
}

void EstimateStore::writePercentSection(Key section, const rules::PercentSection& result)
{
    // Unlike writeSectionSum, this statement leaves the section's Calculation and day columns
    // untouched and writes its three coefficients instead.
    m_db.exec(QStringLiteral("UPDATE CostLnk SET Kof = ?, KofA = ?, KofB = ?, Sum_Field = ?, "
                             "Sum_Cameral = ?, %1 = ? WHERE ID_CostLnk = ?")
                  .arg(m_db.dialect().quoteName(QStringLiteral("Sum"))),
              {result.kof, result.kofA, result.kofB, sql::amount(result.sumField),
               sql::amount(result.sumCameral), sql::amount(result.sum), section});
}

void EstimateStore::clearSection(Key section)
{
    // Nulls exactly the columns writePercentSection sets: Kof, KofA, KofB and the three sums.
    m_db.exec(QStringLiteral("UPDATE CostLnk SET Kof = NULL, KofA = NULL, KofB = NULL, "
                             "Sum_Field = NULL, Sum_Cameral = NULL, %1 = NULL WHERE ID_CostLnk = ?")
                  .arg(m_db.dialect().quoteName(QStringLiteral("Sum"))),
              {section});
}

void EstimateStore::writeCollectionSum(Key collection, const OptReal& sum)
{
    m_db.exec(QStringLiteral("UPDATE CostSrv SET Summ = ? WHERE ID_CostSrv = ?"),
              {sql::amount(sum), collection});
}

// A change of the agreement stamps its edit time, as every post of it does.
void EstimateStore::stampAgreement(Key agreement, const QString& assignments, QVariantList binds)
{
    // The caller's binds fill the placeholders in assignments first. The edit time and then the
    // agreement key are appended to match ", Edited = ? WHERE ID_Agreement = ?", so the caller
    // must supply one bind per placeholder in assignments.
    binds.append(now());
    binds.append(agreement);
    m_db.exec(QStringLiteral("UPDATE Agreement SET ") + assignments +
                  QStringLiteral(", Edited = ? WHERE ID_Agreement = ?"),
              binds);
}

void EstimateStore::writeSumParam(Key agreement, bool sumParam)
{
    // The flag is stored as an integer: true binds 1, false binds 0.
    stampAgreement(agreement, QStringLiteral("fSumParam = ?"), {sumParam ? 1 : 0});
}

void EstimateStore::writeTotals(Key agreement, const OptReal& sumFull,
                                const std::optional<OptReal>& vat)
{
    // The nested optional tells two cases apart. No outer value leaves Sum_PDV as it is. An outer
    // value holding an empty inner one stores NULL in Sum_PDV.
    if (vat)
        stampAgreement(agreement, QStringLiteral("Sum_Full = ?, Sum_PDV = ?"),
                       {sql::amount(sumFull), sql::amount(*vat)});
    else
        stampAgreement(agreement, QStringLiteral("Sum_Full = ?"), {sql::amount(sumFull)});
}

} // namespace estimate
