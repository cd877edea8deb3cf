/*
 * Reads the price catalogue through one connection, lazily. Each lookup queries the first time it
 * meets a key and keeps the answer, absence included, in a map for every later call. Sections,
 * parameters, value tables, notes and coefficients are read by key and sorted by Number or by
 * date. The first call to kind or unitName reads every parameter kind and every unit in one go.
 * Returned pointers and references point into unordered_map elements, which later insertions do
 * not move. percentSections is the one read that is not kept and queries each time.
 */
#include "estimate/EstimateCatalogue.h"

#include "estimate/SqlValues.h"

#include "platform/db/Connection.h"

namespace estimate {

namespace {

// The column order must match the order of the reads in readSection; %1 takes the dialect-quoted
// Table name.
const QString sectionColumns =
    QStringLiteral("ID_ServiceList, ID_Service, ID_ServiceLnk, ID_ServiceType, Number, %1, Name, "
                   "Per_Field, Per_Cameral, Per_Field2, Per_Cameral2");

// Each RowReader call takes the next column, so the order of these lines is the order of the
// SELECT.
CatalogueSection readSection(sql::RowReader& r)
{
    CatalogueSection s;
    s.id = r.id();
    s.service = r.key();
    s.parent = r.key();
    s.type = r.integer();
    s.number = r.integer();
    s.table = r.text();
    s.name = r.text();
    s.perField = r.real();
    s.perCameral = r.real();
    s.perField2 = r.real();
    s.perCameral2 = r.real();
    return s;
}

NoteCondition readCondition(sql::RowReader& r)
{
    // The reads take the six columns of one condition group in the order the notes query lists
    // them, the second of them going into op.
    NoteCondition c;
    c.kind = r.key();
    c.op = r.integer();
    c.from = r.real();
    c.to = r.real();
    c.defaultValue = r.real();
    c.divisor = r.integer();
    return c;
}

} // namespace

bool EstimateCatalogue::serviceExists(const OptKey& service)
{
    if (!service)
        return false;
    // A key seen for the first time is looked up once. A non-null scalar means the collection
    // exists, and a false answer is kept too.
    auto found = m_services.find(*service);
    if (found == m_services.end())
        found = m_services
                    .emplace(*service, !m_db.scalar(QStringLiteral("SELECT 1 FROM Service WHERE "
                                                                   "ID_Service = ?"),
                                                    {*service})
                                            .isNull())
                    .first;
    return found->second;
}

const CatalogueSection* EstimateCatalogue::section(const OptKey& id)
{
    if (!id)
        return nullptr;
    auto found = m_sections.find(*id);
    if (found == m_sections.end()) {
        // Table is an SQL keyword, so the dialect quotes the column name.
        const QString table = m_db.dialect().quoteName(QStringLiteral("Table"));
        QSqlQuery q = m_db.query(QStringLiteral("SELECT ") + sectionColumns.arg(table) +
                                     QStringLiteral(" FROM ServiceList WHERE ID_ServiceList = ?"),
                                 {*id});
        sql::RowReader r(q);
        // A key with no row is kept as nullopt, so a missing section is not queried again.
        found =
            m_sections.emplace(*id, r.next() ? std::optional(readSection(r)) : std::nullopt).first;
    }
    // The pointer refers to the optional inside the map and stays valid as long as the object.
    return found->second ? &*found->second : nullptr;
}

QList<CatalogueSection> EstimateCatalogue::percentSections(Key service)
{
    const QString table = m_db.dialect().quoteName(QStringLiteral("Table"));
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ") + sectionColumns.arg(table) +
                                 QStringLiteral(" FROM ServiceList WHERE ID_Service = ? AND "
                                                "ID_ServiceType = 1"),
                             {service});
    // The results are not kept; each call runs the query again.
    QList<CatalogueSection> sections = sql::readAll(std::move(q), readSection);
    sql::sortByNumber(sections);
    // The stable sort keeps the Number order within each group and only moves sections with no
    // parent ahead of those with one.
    std::stable_sort(
        sections.begin(), sections.end(),
        [](const CatalogueSection& a, const CatalogueSection& b) { return !a.parent && b.parent; });
    return sections;
}

const QList<SectionParameter>& EstimateCatalogue::parameters(Key section)
{
    // A section asked for again gets the list read on the first call.
    if (const auto found = m_parameters.find(section); found != m_parameters.end())
        return found->second;
    // Default is an SQL keyword, so the dialect quotes it. The reads below follow the SELECT
    // order.
    const QString def = m_db.dialect().quoteName(QStringLiteral("Default"));
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT ID_ServiceParam, ID_TypeParameter, ID_TypeValue, Number, Name, %1, "
                       "Divisor, ID_Unit FROM ServiceParam WHERE ID_ServiceList = ?")
            .arg(def),
        {section});
    QList<SectionParameter> rows = sql::readAll(std::move(q), [](sql::RowReader& r) {
        SectionParameter p;
        p.id = r.id();
        p.kind = r.key();
        p.column = r.integer();
        p.number = r.integer();
        p.name = r.text();
        p.defaultValue = r.real();
        p.divisor = r.integer();
        p.unit = r.integer();
        return p;
    });
    sql::sortByNumber(rows);
    // emplace returns the inserted element, and the reference to it survives later insertions.
    return m_parameters.emplace(section, std::move(rows)).first->second;
}

const QList<ValueTableRow>& EstimateCatalogue::valueTable(Key section)
{
    if (const auto found = m_tables.find(section); found != m_tables.end())
        return found->second;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT ID_ServiceTbl, Number, ID_Category, ID_Unit, Parameter1, "
                       "Parameter2, Parameter3, Parameter4, Parameter5, Parameter6, A, B, DaysA, "
                       "DaysB FROM ServiceTbl WHERE ID_ServiceList = ?"),
        {section});
    QList<ValueTableRow> rows = sql::readAll(std::move(q), [](sql::RowReader& r) {
        ValueTableRow row;
        row.id = r.id();
        row.number = r.integer();
        row.category = r.integer();
        row.unit = r.integer();
        // The bounds take Parameter1 to Parameter6 in order.
        for (OptReal& bound : row.bounds)
            bound = r.real();
        row.a = r.real();
        row.b = r.real();
        row.daysA = r.real();
        row.daysB = r.real();
        return row;
    });
    sql::sortByNumber(rows);
    return m_tables.emplace(section, std::move(rows)).first->second;
}

const QList<Note>& EstimateCatalogue::notes(Key section)
{
    if (const auto found = m_notes.find(section); found != m_notes.end())
        return found->second;
    const QString def = m_db.dialect().quoteName(QStringLiteral("Default"));
    QStringList conditions;
    // Four condition groups are built. The first uses unsuffixed names with Default quoted; suffix
    // "2" gives "ID_TypeParameter2, ID_TypeValue2, ValueFrom2, ValueTo2, Default2, Divisor2".
    for (const QString& suffix :
         {QString(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        conditions.append(
            QStringLiteral("ID_TypeParameter%1, ID_TypeValue%1, ValueFrom%1, ValueTo%1, %2, "
                           "Divisor%1")
                .arg(suffix, suffix.isEmpty() ? def : QStringLiteral("Default") + suffix));
    // After the condition groups come Operator2 to Operator4, which the reader puts into joins.
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT ID_ServiceNote, Number, NameTable, Formula, "
                                  "NameParameter, Kof, ID_TypeCalc, ID_TypeKof, CountParameters, "
                                  "ID_Number, %1, Operator2, Operator3, Operator4 FROM ServiceNote "
                                  "WHERE ID_ServiceList = ?")
                       .arg(conditions.join(QStringLiteral(", "))),
                   {section});
    QList<Note> rows = sql::readAll(std::move(q), [](sql::RowReader& r) {
        Note n;
        n.id = r.id();
        n.number = r.integer();
        n.nameTable = r.text();
        n.formula = r.text();
        n.nameParameter = r.text();
        n.kof = r.real();
        n.typeCalc = r.integer();
        n.typeKof = r.integer();
        n.countParameters = r.integer();
        n.referredNumber = r.integer();
        // Each condition reads its six columns in group order, one group after another.
        for (NoteCondition& condition : n.conditions)
            condition = readCondition(r);
        for (OptInt& join : n.joins)
            join = r.integer();
        return n;
    });
    sql::sortByNumber(rows);
    return m_notes.emplace(section, std::move(rows)).first->second;
}

const QList<IndexCoefficient>& EstimateCatalogue::coefficients(Key service)
{
    if (const auto found = m_coefficients.find(service); found != m_coefficients.end())
        return found->second;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID_ServiceKof, DateKof, Name, Description, "
                                            "Formula, Kof, fPassive FROM ServiceKof "
                                            "WHERE ID_Service = ?"),
                             {service});
    QList<IndexCoefficient> rows = sql::readAll(std::move(q), [](sql::RowReader& r) {
        IndexCoefficient c;
        c.id = r.id();
        c.date = sql::moment(r.value());
        c.name = r.text();
        c.description = r.text();
        c.formula = r.text();
        c.kof = r.real();
        c.passive = r.flag();
        return c;
    });
    // The date is the sort key, and an invalid date gives no key.
    sql::sortByPosition(rows, [](const IndexCoefficient& c) {
        return c.date.isValid() ? std::optional(c.date) : std::nullopt;
    });
    return m_coefficients.emplace(service, std::move(rows)).first->second;
}

void EstimateCatalogue::readKinds()
{
    // m_kinds is engaged before the reads, so kind and unitName read only once even when both
    // tables are empty.
    m_kinds.emplace();
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT ID_TypeParameter, Name, ID_TypeValue, ID_TypeUnit FROM "
                           "TypeParameter"));
        sql::RowReader r(q);
        while (r.next()) {
            ParameterKind k;
            k.id = r.id();
            k.name = r.text();
            k.format = r.integer();
            k.unit = r.key();
            // emplace keeps the first row for a repeated key.
            m_kinds->emplace(k.id, k);
        }
    }
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID_TypeUnit, Name FROM TypeUnit"));
    sql::RowReader r(q);
    while (r.next()) {
        const Key id = r.id();
        m_units.emplace(id, r.text());
    }
}

const ParameterKind* EstimateCatalogue::kind(const OptKey& id)
{
    // One read fills both kinds and units, so either lookup starts it.
    if (!m_kinds)
        readKinds();
    if (!id)
        return nullptr;
    const auto found = m_kinds->find(*id);
    return found == m_kinds->end() ? nullptr : &found->second;
}

const QString* EstimateCatalogue::unitName(const OptKey& id)
{
    // Units are read together with kinds, so an empty m_kinds means the units are not read yet
    // either.
    if (!m_kinds)
        readKinds();
    if (!id)
        return nullptr;
    const auto found = m_units.find(*id);
    return found == m_units.end() ? nullptr : &found->second;
}

} // namespace estimate
