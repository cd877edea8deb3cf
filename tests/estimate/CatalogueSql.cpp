/*
 * Writes the rows of the catalogue tables as INSERT text and loads such text back. exportCatalogue
 * walks catalogueTables in order, reads each table's columns from the Schema metadata, selects
 * them ordered by the first column and turns every non-Null cell into a literal by its column
 * type. loadCatalogue runs the text as one script, then for each identity column runs the
 * dialect's sync statement, when there is one, so later inserts get keys past the loaded rows.
 */
#include "CatalogueSql.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/WallClock.h"

#include <QSqlQuery>

namespace estimate::fixture {

namespace {

// Reserved names quoted in lower case mean the same on both engines
// (PostgreSQL folds unquoted names; SQLite ignores the case of names).
QString portableName(const QString& name)
{
    // Both engines read the exported names, so the PostgreSQL quoting is used whichever engine the
    // data came from.
    return SqlDialect::forEngine(Engine::PostgreSQL).quoteName(name);
}

QString literal(const ColumnMeta& column, const QVariant& value)
{
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::Bit:
        return QString::number(value.toLongLong());
    case ColumnType::Float:
        // FloatingPointShortest writes the shortest text that reads back to the same double, e.g.
        // 1.2 rather than 1.1999999999999999, which keeps an export of loaded rows equal to the
        // text they came from.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ColumnType::DateTime: {
        // The value may arrive as a QDateTime or as text; text is read with
        // WallClock::fromStoredText before it is written in ISO form.
        const QDateTime stamp = value.typeId() == QMetaType::QDateTime
                                    ? value.toDateTime()
                                    : WallClock::fromStoredText(value.toString());
        return u'\'' + SqlDialect::isoDateTimeText(stamp) + u'\'';
    }
    case ColumnType::Varchar:
    case ColumnType::Memo:
        break;
    }
    QString text = value.toString();
    // Quotes inside the text are doubled, so it's becomes 'it''s'.
    text.replace(u'\'', QLatin1String("''"));
    return u'\'' + text + u'\'';
}

const TableMeta& meta(const QString& table)
{
    const TableMeta* found = Schema::find(table);
    Q_ASSERT(found);
    return *found;
}

} // namespace

// Export and load both follow this fixed order.
const QStringList& catalogueTables()
{
    static const QStringList tables = {"TypeUnit",     "TypeParameter", "Service",
                                       "ServiceKof",   "ServiceList",   "ServiceCat",
                                       "ServiceParam", "ServiceTbl",    "ServiceNote",
                                       "ListService",  "ListServiceLnk"};
    return tables;
}

QString exportCatalogue(Connection& connection)
{
    QStringList lines;
    for (const QString& table : catalogueTables()) {
        const TableMeta& shape = meta(table);
        QStringList names;
        for (const ColumnMeta& column : shape.columns)
            names.append(connection.dialect().quoteName(column.name));
        // Ordering by the first column keeps the row order stable, so two exports of the same rows
        // give equal text; the SELECT quotes names for the connection's own engine, unlike the
        // INSERT.
        QSqlQuery rows = connection.query(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(names.join(QStringLiteral(", ")), table, shape.columns.first().name));
        while (rows.next()) {
            QStringList columns, values;
            for (int i = 0; i < shape.columns.size(); ++i) {
                if (rows.isNull(i))
                    continue;
                columns.append(portableName(shape.columns[i].name));
                values.append(literal(shape.columns[i], rows.value(i)));
            }
            lines.append(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                             .arg(table, columns.join(QStringLiteral(", ")),
                                  values.join(QStringLiteral(", "))));
        }
    }
    // Every statement ends in a newline; with no rows at all the result is a single newline.
    return lines.join(u'\n') + u'\n';
}

void loadCatalogue(Connection& connection, const QString& sql)
{
    connection.runScript(sql);
    for (const QString& table : catalogueTables())
        for (const ColumnMeta& column : meta(table).columns)
            if (column.key == KeyKind::Identity)
                if (const QString sync = connection.dialect().syncIdentitySql(table, column.name);
                    !sync.isEmpty())
                    connection.scalar(sync);
}

} // namespace estimate::fixture
