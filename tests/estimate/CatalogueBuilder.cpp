/*
 * Writes catalogue and estimate rows straight into the database for tests, through one connection.
 * clearTables and installTables work on the same sixteen tables: the first empties them, and the
 * second sets the schema catalog on the connection and asks the installer for them.
 * CatalogueBuilder::insert takes each key from its own per-table counter and writes it into the
 * ID_<table> column. insertIdentity leaves the key to the database and returns what it assigned,
 * and the typed helpers pick one or the other per table. Every unset optional field and every
 * empty string passed through v() is written as NULL.
 */
#include "CatalogueBuilder.h"

#include "data/Schema.h"
#include "data/SchemaInstaller.h"
#include "platform/db/Connection.h"

namespace estimate::fixture {

namespace {

// An unset optional becomes a null QVariant, which binds as NULL; a set one is wrapped as is.
template <typename T> QVariant v(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// This plain overload is preferred over the template for std::optional<bool>, so flags are written
// as 1 or 0 rather than as a bool.
QVariant v(const std::optional<bool>& value)
{
    return value ? QVariant(*value ? 1 : 0) : QVariant();
}

// An empty text is written as NULL, so a field passed through here never stores an empty string.
QVariant v(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// One '?' per bind, joined by commas: 3 gives '?, ?, ?', and 0 gives an empty string.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace

void clearTables(Connection& connection)
{
    // Rows are deleted in the listed order, with the Cost* and ListService tables first and
    // Agreement last. Taking only a connection, this cannot reset any CatalogueBuilder's key
    // counters.
    for (const char* table :
         {"CostValue", "CostParam", "CostLnk", "CostSrv", "ListServiceLnk", "ListService",
          "ServiceNote", "ServiceTbl", "ServiceParam", "ServiceCat", "ServiceList", "ServiceKof",
          "Service", "TypeParameter", "TypeUnit", "Agreement"})
        connection.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
}

void installTables(Connection& connection, const QString& workFolder)
{
    // The catalog goes on the connection before the installer is built. The installer is asked for
    // the same sixteen tables clearTables empties.
    connection.setCatalog(&Schema::catalog());
    SchemaInstaller(connection, workFolder)
        .ensureTables({"Agreement", "TypeParameter", "TypeUnit", "Service", "ServiceKof",
                       "ServiceList", "ServiceCat", "ServiceParam", "ServiceTbl", "ServiceNote",
                       "CostSrv", "CostLnk", "CostParam", "CostValue", "ListService",
                       "ListServiceLnk"});
}

Key CatalogueBuilder::next(const QString& table)
{
    // Counts per table name, so keys in different tables repeat. The key is taken before the
    // insert, so a failed insert still uses it up.
    return ++m_keys[table];
}

Key CatalogueBuilder::insert(const QString& table, const QStringList& columns,
                             const QVariantList& values)
{
    const Key key = next(table);
    // The key column is named ID_ plus the table and left unquoted, while the given columns go
    // through the dialect's quoteName. The key is bound first, so placeholders counts it too:
    // unit(name) binds two values.
    QStringList quoted{QStringLiteral("ID_") + table};
    for (const QString& column : columns)
        quoted.append(m_db.dialect().quoteName(column));
    QVariantList binds{key};
    binds += values;
    m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, quoted.join(QStringLiteral(", ")), placeholders(binds.size())),
              binds);
    return key;
}

Key CatalogueBuilder::insertIdentity(const QString& table, const QString& key,
                                     const QStringList& columns, const QVariantList& values)
{
    // Unlike insert, this quotes no columns and uses no counter. The database assigns the key
    // column named by key, and the returned value is read as a long long.
    return m_db
        .insertReturningKey(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), placeholders(values.size())),
            values, key)
        .toLongLong();
}

Key CatalogueBuilder::unit(const QString& name)
{
    return insert(QStringLiteral("TypeUnit"), {QStringLiteral("Name")}, {name});
}

Key CatalogueBuilder::kind(const QString& name, OptInt format, OptKey unit)
{
    return insert(
        QStringLiteral("TypeParameter"),
        {QStringLiteral("Name"), QStringLiteral("ID_TypeValue"), QStringLiteral("ID_TypeUnit")},
        {name, v(format), v(unit)});
}

Key CatalogueBuilder::service(const QString& name)
{
    return insert(QStringLiteral("Service"), {QStringLiteral("Name"), QStringLiteral("Date")},
                  {name, QDateTime(QDate(2008, 1, 1), QTime(0, 0))});
}

Key CatalogueBuilder::coefficient(Key service, const CoefficientFields& s)
{
    return insert(QStringLiteral("ServiceKof"),
                  {"ID_Service", "DateKof", "Name", "Description", "Kof", "Formula", "fPassive"},
                  {service, QDateTime(s.date, QTime(0, 0)), v(s.name), v(s.description), v(s.kof),
                   v(s.formula), v(s.passive)});
}

Key CatalogueBuilder::section(Key service, const SectionFields& s)
{
    // Every field except the service goes through v(), so an unset parent, type or number is
    // stored as NULL.
    return insert(QStringLiteral("ServiceList"),
                  {"ID_Service", "ID_ServiceLnk", "ID_ServiceType", "Number", "Table", "Name",
                   "Per_Field", "Per_Cameral", "Per_Field2", "Per_Cameral2"},
                  {service, v(s.parent), v(s.type), v(s.number), v(s.table), v(s.name),
                   v(s.perField), v(s.perCameral), v(s.perField2), v(s.perCameral2)});
}

Key CatalogueBuilder::param(Key section, const ParamFields& s)
{
    return insert(QStringLiteral("ServiceParam"),
                  {"ID_ServiceList", "ID_TypeParameter", "ID_TypeValue", "Number", "Name",
                   "Default", "Divisor", "ID_Unit"},
                  {section, v(s.kind), v(s.column), v(s.number), v(s.name), v(s.defaultValue),
                   v(s.divisor), v(s.unit)});
}

Key CatalogueBuilder::row(Key section, const ValueRowFields& s)
{
    // bounds[0] to bounds[5] go to Parameter1 to Parameter6.
    QStringList columns{"ID_ServiceList", "Number", "ID_Category", "ID_Unit"};
    QVariantList values{section, v(s.number), v(s.category), v(s.unit)};
    for (int i = 0; i < 6; ++i) {
        columns.append(QStringLiteral("Parameter%1").arg(i + 1));
        values.append(v(s.bounds[i]));
    }
    columns += QStringList{"A", "B", "DaysA", "DaysB"};
    values += QVariantList{v(s.a), v(s.b), v(s.daysA), v(s.daysB)};
    return insert(QStringLiteral("ServiceTbl"), columns, values);
}

Key CatalogueBuilder::note(Key section, const NoteFields& s)
{
    // Name is always the same fixed text; the other fields go through v() and are NULL when unset.
    QStringList columns{"ID_ServiceList",  "Number",    "Name",        "Formula",
                        "NameParameter",   "Kof",       "ID_TypeCalc", "ID_TypeKof",
                        "CountParameters", "NameTable", "ID_Number"};
    QVariantList values{section,        v(s.number),        QStringLiteral("Примітка"),
                        v(s.formula),   v(s.nameParameter), v(s.kof),
                        v(s.typeCalc),  v(s.typeKof),       v(s.count),
                        v(s.nameTable), v(s.referredNumber)};
    // The first condition group has no suffix and the next three end in 2, 3 and 4, so
    // conditions[1] fills ID_TypeParameter2 through Divisor2.
    const QStringList suffixes{QString(), "2", "3", "4"};
    for (int k = 0; k < 4; ++k) {
        const ConditionFields& c = s.conditions[k];
        const QString n = suffixes[k];
        columns += QStringList{"ID_TypeParameter" + n, "ID_TypeValue" + n, "ValueFrom" + n,
                               "ValueTo" + n,          "Default" + n,      "Divisor" + n};
        values +=
            QVariantList{v(c.kind), v(c.op), v(c.from), v(c.to), v(c.defaultValue), v(c.divisor)};
    }
    // joins[0] to joins[2] fill Operator2 to Operator4; no Operator1 column is written.
    for (int k = 0; k < 3; ++k) {
        columns.append(QStringLiteral("Operator%1").arg(k + 2));
        values.append(v(s.joins[k]));
    }
    return insert(QStringLiteral("ServiceNote"), columns, values);
}

Key CatalogueBuilder::agreement(const AgreementFields& s)
{
    // Agreement rows take database-assigned keys, so the key returned is what the database gave,
    // not a counter value.
    return insertIdentity(QStringLiteral("Agreement"), QStringLiteral("ID_Agreement"),
                          {"fPDV", "fEDP", "fExpert", "fIndex", "fSumParam", "Sum_Real", "Area",
                           "Perimeter", "CountObjects", "CountPoints"},
                          {v(s.fPDV), v(s.fEDP), v(s.fExpert), v(s.fIndex), v(s.fSumParam),
                           v(s.sumReal), v(s.area), v(s.perimeter), v(s.countObjects),
                           v(s.countPoints)});
}

Key CatalogueBuilder::collection(Key agreement, Key service, OptInt number)
{
    // The name is fixed, and agreement and service are bound as given, not through v().
    return insertIdentity(QStringLiteral("CostSrv"), QStringLiteral("ID_CostSrv"),
                          {"ID_Agreement", "ID_Service", "Number", "Name"},
                          {agreement, service, v(number), QStringLiteral("Збірник")});
}

Key CatalogueBuilder::costSection(Key agreement, Key service, Key serviceList, OptInt number,
                                  OptInt type, const QString& name)
{
    // The name is bound as given, not through v(), so an empty name is stored as an empty string
    // rather than NULL.
    return insertIdentity(
        QStringLiteral("CostLnk"), QStringLiteral("ID_CostLnk"),
        {"ID_Agreement", "Number", "ID_Service", "ID_ServiceList", "ID_ServiceType", "Name"},
        {agreement, v(number), service, serviceList, v(type), name});
}

Key CatalogueBuilder::costParam(Key costSection, OptKey kind, OptReal value, OptInt number,
                                OptInt typeKof, OptKey enclosing)
{
    // enclosing fills ID_ServiceList and may be unset, while costSection is always bound.
    return insertIdentity(QStringLiteral("CostParam"), QStringLiteral("ID_CostParam"),
                          {"ID_CostLnk", "ID_TypeParameter", "Number", "Name", "PValue",
                           "ID_TypeKof", "ID_ServiceList"},
                          {costSection, v(kind), v(number), QStringLiteral("Параметр"), v(value),
                           v(typeKof), v(enclosing)});
}

} // namespace estimate::fixture
