/*
 * Loads a database file into a PostgreSQL connection inside one transaction, by one of two routes.
 * For an SQLite catalogue, copyCatalogue first reads every user table's shape through tablesOf and
 * readTable: typeOf gives column kinds, the primary key and AUTOINCREMENT give keys, and
 * readIndexes gives plain indexes. Then, for each table, it creates the table through the target
 * dialect, copies its rows with one prepared insert that converts each value with targetValue, and
 * moves identity counters past the copied keys. For a text dump, runDump refuses client-only
 * commands, runs the split statements and commits only when the core tables exist. Every name
 * taken from the file passes checkIdentifier before it can reach SQL text.
 */
#include "attach/CatalogCopy.h"

#include "attach/CatalogCheck.h"
#include "attach/SqliteFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/WallClock.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringDecoder>

namespace CatalogCopy {

namespace {

// Names from the file reach SQL text as identifiers, so they must be plain ones.
void checkIdentifier(const QString& name)
{
    // The pattern wants a letter or "_" followed by letters, digits or "_": "order_2" passes,
    // while "2nd" or "my table" throw; it is static, so it is compiled once.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw AppError(QStringLiteral("Недопустимое имя таблицы или поля: \"%1\"").arg(name));
}

// Only indexes made by CREATE INDEX (origin 'c') are taken, so those SQLite makes for PRIMARY KEY
// or UNIQUE constraints are not created a second time.
QList<IndexMeta> readIndexes(SqliteFile& source, const QString& table)
{
    QList<IndexMeta> indexes;
    // A partial index (the program's list of the rows other programs may
    // have written odd values into) is the program's to make on the target.
    QSqlQuery list = source.run(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) "
                                               "WHERE origin = 'c' AND partial = 0"),
                                {table});
    while (list.next()) {
        IndexMeta index;
        const QString stored = list.value(0).toString();
        // The program names an index "<table>_<order>"; the target adds the prefix again.
        const QString prefix = table + QLatin1Char('_');
        // Table "docs" with the stored index "DOCS_date" gives "date", because the prefix test
        // ignores case; an index named "byDate" keeps its full name.
        index.name =
            stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
        // The shortened name is the one that reaches the target's SQL, so it is checked after the
        // prefix is cut.
        checkIdentifier(index.name);
        index.unique = list.value(1).toInt() != 0;
        // Rows with key = 1 are the index's own key terms, without the rowid SQLite appends; seqno
        // keeps them in declared order, and "desc" gives each term's direction.
        QSqlQuery terms = source.run(QStringLiteral("SELECT name, \"desc\" FROM "
                                                    "pragma_index_xinfo(?) WHERE key = 1 "
                                                    "ORDER BY seqno"),
                                     {stored});
        bool plainColumns = true;
        while (terms.next()) {
            // An expression term has a null column name; once one is seen, plainColumns stays
            // false and the whole index is dropped rather than copied in part.
            plainColumns = plainColumns && !terms.value(0).isNull();
            const QString column = terms.value(0).toString();
            // Columns date (descending) and id (ascending) become the fields "date DESC" and "id".
            index.fields.append(terms.value(1).toInt() ? column + QStringLiteral(" DESC") : column);
        }
        // An index with no key terms or with any expression term is not copied.
        if (plainColumns && !index.fields.isEmpty())
            indexes.append(index);
    }
    return indexes;
}

// The value as the target column takes it: timestamps as the program's ISO
// text, texts as text.
QVariant targetValue(const ColumnMeta& column, const QVariant& value)
{
    // A null stays null whatever the column kind, so the conversions below never see one.
    if (value.isNull())
        return QVariant();
    switch (column.type) {
    case ColumnType::DateTime: {
        // Text that WallClock cannot parse goes through unchanged, so the target decides whether
        // to accept it.
        const QDateTime parsed = WallClock::fromStoredText(value.toString());
        return parsed.isValid() ? SqlDialect::isoDateTimeText(parsed) : value.toString();
    }
    case ColumnType::Varchar:
    case ColumnType::Memo:
        return value.toString();
    default:
        // Integer, float and bit values pass through as the driver read them.
        return value;
    }
}

// The table is created before its indexes, because the index statements refer to it.
void createTable(Connection& target, const TableMeta& table)
{
    target.exec(target.dialect().createTableSql(table));
    for (const QString& statement : target.dialect().createIndexSql(table))
        target.exec(statement);
}

void copyRows(SqliteFile& source, Connection& target, const TableMeta& table)
{
    // Source names are quoted by SQLite's rules and target names by the target dialect's, so one
    // column list serves both statements.
    const SqlDialect& from = SqlDialect::forEngine(Engine::SQLite);
    const SqlDialect& to = target.dialect();
    QStringList sourceColumns, targetColumns, marks;
    for (const ColumnMeta& column : table.columns) {
        sourceColumns.append(from.quoteName(column.name));
        targetColumns.append(to.quoteName(column.name));
        marks.append(QStringLiteral("?"));
    }
    // The select lists columns in table.columns order, so value i of a source row binds to
    // placeholder i of the insert.
    QSqlQuery rows =
        source.run(QStringLiteral("SELECT %1 FROM %2")
                       .arg(sourceColumns.join(QStringLiteral(", ")), from.quoteName(table.name)));
    QSqlQuery insert(target.database());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(to.quoteName(table.name), targetColumns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    // Prepared once per table and executed once per row; a failure carries the statement text
    // after the driver's message.
    if (!insert.prepare(sql))
        throw DbError(insert.lastError().text() + QStringLiteral("\n") + sql);
    while (rows.next()) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            insert.bindValue(int(i), targetValue(table.columns[i], rows.value(int(i))));
        if (!insert.exec())
            throw DbError(insert.lastError().text() + QStringLiteral("\n") + sql);
    }
}

// Identity keys go on after the largest key copied.
void resetIdentities(Connection& target, const TableMeta& table)
{
    // Run after all rows are in, so the target's counter is set from the largest copied key;
    // readTable marks at most one identity column per table.
    for (const ColumnMeta& column : table.columns)
        if (column.key == KeyKind::Identity)
            target.query(target.dialect().syncIdentitySql(table.name, column.name));
}

// Statements a plain dump may hold that only psql understands.
void refuseClientCommands(const QString& path, const QString& text)
{
    // Because of MultilineOption, this matches at the start of any line either a backslash
    // meta-command or a COPY … FROM stdin whose data follows in the text, such as "\connect db" or
    // "copy t (a) from stdin;". A dump written with INSERT statements has neither.
    static const QRegularExpression client(
        QStringLiteral("^\\s*(\\\\|COPY\\s[^;]*\\bFROM\\s+stdin\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    if (client.match(text).hasMatch())
        throw AppError(CatalogCheck::refusal(
            path, QStringLiteral("Команды COPY и команды psql не выполняются: сохраните дамп "
                                 "с параметром --inserts.")));
}

} // namespace

// Chosen by the order of the substring tests: "VARCHAR(40)" gives Varchar with size 40 and
// "character" gives Varchar with size 0. "SMALLINT" gives Bit because that test comes before the
// general "int", "BIGINT" gives Integer, "NUMERIC(10,2)" gives Float, "TIMESTAMP" gives DateTime,
// and an empty type or "BLOB" gives Memo.
ColumnType typeOf(const QString& declared, int& size)
{
    const QString type = declared.trimmed().toLower();
    // Reset for every type, so only a char type with a length in parentheses leaves a non-zero
    // size.
    size = 0;
    if (type.contains(QLatin1String("char"))) {
        static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch match = length.match(type);
        size = match.hasMatch() ? match.captured(1).toInt() : 0;
        return ColumnType::Varchar;
    }
    if (type.startsWith(QLatin1String("smallint")) || type.startsWith(QLatin1String("bit")) ||
        type.startsWith(QLatin1String("bool")) || type.startsWith(QLatin1String("tinyint")))
        return ColumnType::Bit;
    if (type.contains(QLatin1String("int")))
        return ColumnType::Integer;
    for (const char* real : {"double", "float", "real", "numeric", "decimal", "money"})
        if (type.startsWith(QLatin1String(real)))
            return ColumnType::Float;
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time")))
        return ColumnType::DateTime;
    return ColumnType::Memo;
}

QStringList tablesOf(SqliteFile& source)
{
    QStringList tables;
    // SQLite's internal tables are named "sqlite_…"; the "_" is escaped because LIKE otherwise
    // treats it as any one character.
    for (const QVariant& name : source.column(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
             "ESCAPE '\\' ORDER BY rowid")))
        tables.append(name.toString());
    return tables;
}

TableMeta readTable(SqliteFile& source, const QString& table)
{
    // Checked first, because the name goes into SQL text here and in the copy.
    checkIdentifier(table);
    TableMeta meta;
    meta.name = table;
    // The declaration is read only to look for AUTOINCREMENT below.
    const QString declaration =
        source
            .column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND "
                                   "name = ?"),
                    {table})
            .value(0)
            .toString();
    QSqlQuery columns = source.run(QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                                  "pragma_table_info(?) ORDER BY cid"),
                                   {table});
    // Counts primary key columns, so that only a single-column key can become an identity: "id
    // INTEGER PRIMARY KEY AUTOINCREMENT" does, while a two-column key stays Composite.
    int keyColumns = 0;
    while (columns.next()) {
        ColumnMeta column;
        column.name = columns.value(0).toString();
        checkIdentifier(column.name);
        column.type = typeOf(columns.value(1).toString(), column.size);
        column.required = columns.value(2).toInt() != 0;
        // pk is the column's position in the primary key, 0 when it is not part of it; every key
        // column starts as Composite, even when it is the only one.
        if (columns.value(3).toInt() > 0) {
            column.key = KeyKind::Composite;
            ++keyColumns;
        }
        meta.columns.append(column);
    }
    // An AUTOINCREMENT key is the program's identity column.
    if (keyColumns == 1 &&
        declaration.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
        for (ColumnMeta& column : meta.columns)
            if (column.key != KeyKind::None && column.type == ColumnType::Integer)
                column.key = KeyKind::Identity;
    // The index names are checked inside readIndexes as well.
    meta.indexes = readIndexes(source, table);
    return meta;
}

void copyCatalogue(SqliteFile& source, Connection& target)
{
    // Every table is read and checked before the transaction starts, so a bad name throws before
    // anything reaches the target.
    QList<TableMeta> tables;
    for (const QString& name : tablesOf(source))
        tables.append(readTable(source, name));
    // All tables share one transaction, which is committed only after every table has been
    // created, filled and synced.
    Transaction transaction(target);
    for (const TableMeta& table : tables) {
        try {
            createTable(target, table);
            copyRows(source, target, table);
            resetIdentities(target, table);
        } catch (const DbError& e) {
            // The rethrown error gains a last line with the table's name, so the message tells
            // which table failed.
            throw DbError(e.text() + QStringLiteral("\n") + table.name);
        }
    }
    transaction.commit();
}

bool isText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened counts as not text.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB are sampled.
    const QByteArray head = file.read(1 << 16);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A character cut at the end of the sample is not an error of the file.
    (void)QString(utf8.decode(file.atEnd() ? head : head.chopped(4)));
    // The NUL test looks at the whole sample, including the bytes left out of decoding.
    return !head.contains('\0') && !utf8.hasError();
}

void runDump(const QString& path, Connection& target)
{
    QFile file(path);
    // The reason given is the file's own error string.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(CatalogCheck::refusal(path, file.errorString()));
    // The whole file is read and decoded as UTF-8.
    const QString text = QString::fromUtf8(file.readAll());
    refuseClientCommands(path, text);
    // The statements run in file order inside one transaction.
    const QStringList statements = SqlDialect::splitScript(text);
    Transaction transaction(target);
    try {
        target.runStatements(statements);
    } catch (const DbError& e) {
        // A failing statement becomes a refusal that names the file, with the database's message
        // as the reason.
        throw AppError(CatalogCheck::refusal(path, e.text()));
    }
    // A dump may empty the search path; the checks below look in the default schema.
    target.exec(QStringLiteral("RESET search_path"));
    QStringList tables;
    // Only tables of the current schema count, after the reset above.
    QSqlQuery names = target.query(QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"));
    while (names.next())
        tables.append(names.value(0).toString());
    // The core-table test ignores letter case.
    const QStringList missing = CatalogCheck::missingCoreTables(tables);
    if (!missing.isEmpty())
        throw AppError(CatalogCheck::refusal(path, QStringLiteral("Нет таблиц: ") +
                                                       missing.join(QStringLiteral(", "))));
    // Reached only when every statement ran and no core table is missing.
    transaction.commit();
}

} // namespace CatalogCopy
