/*
 * Turns the program's table descriptions and its own SQL into text for SQLite or PostgreSQL,
 * chosen by m_engine, with m_collation, when set, replacing each engine's default collation. It
 * builds table, column and index definitions, the catalogue questions that ask whether a table,
 * column or index exists, and date, text and ordering expressions. It also converts values for
 * binding and splits scripts into statements. On PostgreSQL, readCatalogue gathers every catalogue
 * answer in one query into CatalogueAnswers, which then answers the same questions as the
 * single-query methods from memory. It gives no answer for a name it cannot fold to lower case the
 * way the server does.
 */
#include "platform/db/SqlDialect.h"

#include "platform/db/SqlScan.h"
#include "platform/text/WallClock.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Words that cannot stand unquoted as a table or column name on either
// engine, in order, in lower case.
constexpr std::array<std::string_view, 72> kReservedWords = {
    "add",     "all",    "alter",   "and",     "any",       "as",         "asc",         "between",
    "by",      "case",   "check",   "collate", "column",    "constraint", "create",      "cross",
    "current", "date",   "default", "delete",  "desc",      "distinct",   "drop",        "else",
    "end",     "except", "exists",  "foreign", "from",      "full",       "group",       "having",
    "in",      "index",  "inner",   "insert",  "intersect", "into",       "is",          "join",
    "key",     "left",   "like",    "limit",   "natural",   "not",        "null",        "offset",
    "on",      "or",     "order",   "outer",   "primary",   "references", "right",       "select",
    "set",     "table",  "then",    "time",    "timestamp", "to",         "transaction", "union",
    "unique",  "update", "user",    "using",   "values",    "when",       "where",       "with",
};
// isReserved searches this list with std::binary_search, which needs it sorted; a word added out
// of order stops the build here.
static_assert(std::ranges::is_sorted(kReservedWords));
// The length of the longest word ("transaction", eleven letters) sizes the fold buffer in
// isReserved and lets longer names be rejected before any work.
constexpr qsizetype kLongestWord = qsizetype(
    std::ranges::max(kReservedWords, {}, [](std::string_view word) { return word.size(); }).size());

bool isReserved(QStringView name)
{
    // The words are of plain Latin letters: a name is folded to lower case
    // as it is read, and one of other letters or longer is none of them.
    if (name.size() > kLongestWord)
        return false;
    // Left uninitialised: only the first name.size() characters are written, and only those are
    // read back.
    std::array<char, kLongestWord> folded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A digit, underscore or non-Latin letter ends the test at once, so "order_id" or "Рік" is
        // never reserved.
        const char16_t letter = name[i].unicode();
        if (letter >= u'a' && letter <= u'z')
            folded[size_t(i)] = char(letter);
        else if (letter >= u'A' && letter <= u'Z')
            folded[size_t(i)] = char(letter - u'A' + u'a');
        else
            return false;
    }
    // Compared letter by letter in place: most names part from a word at
    // their first letter.
    const auto before = [](std::string_view a, std::string_view b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    };
    // "Order" folds to "order", which the search finds, so quoteName quotes it; "Orders" folds to
    // "orders" and is not found.
    return std::binary_search(kReservedWords.cbegin(), kReservedWords.cend(),
                              std::string_view(folded.data(), size_t(name.size())), before);
}

// A line is a batch separator for splitScript when its trimmed text has two or three characters
// ending in "go" in any case; "GO", " go\r" and "Go" qualify.
bool isGoLine(const QString& line)
{
    // Trimming also removes the carriage return left when splitScript splits Windows text at '\n'.
    const QString trimmed = line.trimmed();
    return trimmed.size() >= 2 && trimmed.size() <= 3 &&
           trimmed.endsWith(QLatin1String("go"), Qt::CaseInsensitive);
}

// Splits one batch at semicolons that stand outside quotes and comments;
// statements holding nothing but blanks and comments are dropped.
QStringList splitStatements(const QString& batch)
{
    QStringList statements;
    QString current;
    bool hasCode = false;
    // A statement is kept only if it has code. Comments copied into current never set hasCode, so
    // a piece that is only blanks and comments is dropped.
    const auto flush = [&] {
        if (hasCode)
            statements.append(current.trimmed());
        current.clear();
        hasCode = false;
    };
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const QChar c = batch[i];
        const QChar next = i + 1 < batch.size() ? batch[i + 1] : QChar();
        // A quoted run is copied whole, so a semicolon inside it does not split. A doubled quote
        // ('' or "") stands for one quote and does not close the run.
        if (c == u'\'' || c == u'"') {
            qsizetype end = i + 1;
            while (end < batch.size()) {
                if (batch[end] == c) {
                    if (end + 1 < batch.size() && batch[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // If the quote never closes, end reaches batch.size(), mid copies the rest, and
            // setting i to end ends the loop.
            current += batch.mid(i, end - i + 1);
            hasCode = true;
            i = end;
        } else if (c == u'-' && next == u'-') {
            // The line comment is copied without its newline; i = end - 1 makes the loop read that
            // newline next as a plain blank.
            qsizetype end = batch.indexOf(u'\n', i);
            if (end < 0)
                end = batch.size();
            current += batch.mid(i, end - i);
            i = end - 1;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = batch.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the batch.
            end = end < 0 ? batch.size() : end + 2;
            current += batch.mid(i, end - i);
            i = end - 1;
        } else if (c == u';') {
            // Consecutive semicolons flush empty pieces, which are dropped: "a;;b" gives "a" and
            // "b".
            flush();
        } else {
            current += c;
            if (!c.isSpace())
                hasCode = true;
        }
    }
    // The last statement usually has no closing semicolon and is flushed here.
    flush();
    return statements;
}

// Whether an order term reads a column its table declares NOT NULL.
bool neverEmpty(const QString& statement, const SqlScan::OrderTerm& term,
                const MetaCatalog& catalog)
{
    // termColumn gives the table and column an order term reads; without one, for example for an
    // expression, the term is not known to be non-null.
    const std::optional<SqlScan::TableColumn> source =
        SqlScan::termColumn(statement, term, catalog);
    if (!source)
        return false;
    // Both look-ups are dereferenced unchecked, so termColumn must return only a table and column
    // that the catalog holds.
    const ColumnMeta* column = catalog.table(source->table)->column(source->column);
    // A key column also counts, since columnDefinition gives every key NOT NULL.
    return column->required || column->key != KeyKind::None;
}

} // namespace

// The two dialects are built on first use and then shared; any engine value other than SQLite gets
// the PostgreSQL dialect.
const SqlDialect& SqlDialect::forEngine(Engine engine)
{
    static const SqlDialect sqlite(Engine::SQLite);
    static const SqlDialect postgres(Engine::PostgreSQL);
    return engine == Engine::SQLite ? sqlite : postgres;
}

// Unlike forEngine, this returns a dialect the caller owns, whose collationName is the given
// collation instead of the ICU default.
std::unique_ptr<SqlDialect> SqlDialect::postgresWithCollation(const QString& collation)
{
    return std::unique_ptr<SqlDialect>(new SqlDialect(Engine::PostgreSQL, collation));
}

// Both engines get the same type names. For example, a Varchar of size 40 becomes varchar(40), and
// one of size 0 or less becomes varchar(255).
QString SqlDialect::columnType(ColumnType type, int size) const
{
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::Bit:
        return QStringLiteral("smallint");
    case ColumnType::Varchar:
        return QStringLiteral("varchar(%1)").arg(size > 0 ? size : 255);
    case ColumnType::Float:
        return QStringLiteral("double precision");
    case ColumnType::DateTime:
        return QStringLiteral("timestamp");
    case ColumnType::Memo:
        return QStringLiteral("text");
    }
    // Reached only for a value outside the enum's cases; such a column is declared as text.
    return QStringLiteral("text");
}

// Builds one column's clause for createTableSql and addColumnSql. For example, a required Varchar
// key "Code" of size 10 on PostgreSQL without a custom collation gives: Code varchar(10) COLLATE
// "uk-x-icu" NOT NULL.
QString SqlDialect::columnDefinition(const ColumnMeta& column) const
{
    // An identity column gets only the engine's identity clause, with no size, collation or NOT
    // NULL.
    if (column.key == KeyKind::Identity)
        return identityColumn(column.name);
    // On SQLite an "integer" primary key would alias the row id and quietly
    // take a value for a NULL; "int" keeps the affinity without the alias.
    const bool sqliteIntegerKey = m_engine == Engine::SQLite &&
                                  column.type == ColumnType::Integer && column.key != KeyKind::None;
    QString definition =
        quoteName(column.name) + u' ' +
        (sqliteIntegerKey ? QStringLiteral("int") : columnType(column.type, column.size));
    // A key that is not required gets NOT NULL here, before any COLLATE; a required one gets it at
    // the end. Every key is non-null, and NOT NULL never appears twice.
    if (column.key != KeyKind::None && !column.required)
        definition += QStringLiteral(" NOT NULL");
    if (column.type == ColumnType::Varchar || column.type == ColumnType::Memo)
        definition += QStringLiteral(" COLLATE ") + collationName();
    if (column.required)
        definition += QStringLiteral(" NOT NULL");
    return definition;
}

// On both engines the identity column is also the primary key, which is why createTableSql adds no
// separate key clause when one is present.
QString SqlDialect::identityColumn(const QString& column) const
{
    if (m_engine == Engine::SQLite)
        return quoteName(column) + QStringLiteral(" integer PRIMARY KEY AUTOINCREMENT");
    return quoteName(column) +
           QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

// Only reserved words are quoted. On PostgreSQL "Order" becomes "order" in double quotes; on
// SQLite it stays "Order" in double quotes. Any other name is returned exactly as written.
QString SqlDialect::quoteName(const QString& name) const
{
    if (!isReserved(name))
        return name;
    // PostgreSQL folds unquoted names to lower case: quote the folded spelling
    // so that the name means the same quoted and unquoted.
    const QString spelled = m_engine == Engine::PostgreSQL ? name.toLower() : name;
    return u'"' + spelled + u'"';
}

// Non-identity key columns form one composite PRIMARY KEY in column order. It is left out when an
// identity column already declares its own key, because a table allows only one.
QString SqlDialect::createTableSql(const TableMeta& table) const
{
    QStringList parts;
    QStringList keys;
    bool hasIdentity = false;
    for (const ColumnMeta& column : table.columns) {
        parts.append(columnDefinition(column));
        if (column.key == KeyKind::Identity)
            hasIdentity = true;
        else if (column.key != KeyKind::None)
            keys.append(quoteName(column.name));
    }
    if (!hasIdentity && !keys.isEmpty())
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", "))));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteName(table.name), parts.join(QStringLiteral(", ")));
}

// Gives one CREATE INDEX statement per index of the table, in the table's order.
QStringList SqlDialect::createIndexSql(const TableMeta& table) const
{
    QStringList statements;
    for (const IndexMeta& index : table.indexes)
        statements.append(createIndexSql(table, index));
    return statements;
}

QString SqlDialect::createIndexSql(const TableMeta& table, const IndexMeta& index,
                                   bool ifMissing) const
{
    QStringList fields;
    // A field is a column name optionally followed by words such as DESC. Only the name is quoted:
    // "date desc" on PostgreSQL gives "date" in quotes, followed by desc. A blank field is
    // skipped.
    for (const QString& field : index.fields) {
        const QStringList words = field.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString term = quoteName(words.first());
        if (words.size() > 1)
            term += u' ' + words.mid(1).join(u' ');
        fields.append(term);
    }
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), indexName(table, index),
             quoteName(table.name), fields.join(QStringLiteral(", ")));
}

// The index name joins table and index names unquoted, so "Clients" and "ByName" give
// Clients_ByName. indexExists is asked by this name.
QString SqlDialect::indexName(const TableMeta& table, const IndexMeta& index)
{
    return table.name + u'_' + index.name;
}

// Puts the sequence at MAX + 1 with is_called false, so the next generated key is exactly that
// value; on an empty table it is 1.
QString SqlDialect::syncIdentitySql(const QString& table, const QString& column) const
{
    // SQLite's AUTOINCREMENT follows the largest key by itself; a PostgreSQL
    // identity sequence does not see rows inserted with explicit keys.
    if (m_engine == Engine::SQLite)
        return {};
    // pg_get_serial_sequence takes lower-case names, the spelling PostgreSQL gives names created
    // unquoted; FROM and MAX use quoteName's spelling.
    return QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                          "(SELECT COALESCE(MAX(%3), 0) + 1 FROM %4), false)")
        .arg(table.toLower(), column.toLower(), quoteName(column), quoteName(table));
}

// The key is cleared so the added column gets neither the identity clause nor the key's NOT NULL;
// a required column still gets NOT NULL.
QString SqlDialect::addColumnSql(const QString& table, const ColumnMeta& column) const
{
    ColumnMeta added = column;
    added.key = KeyKind::None;
    return QStringLiteral("ALTER TABLE %1 ADD %2")
        .arg(quoteName(plainTableName(table)), columnDefinition(added));
}

// On SQLite the result is empty, because SQLite has no ALTER COLUMN … TYPE; callers must run
// nothing for an empty text.
QString SqlDialect::resizeColumnSql(const QString& table, const ColumnMeta& column,
                                    const QString& collation) const
{
    if (m_engine == Engine::SQLite)
        return QString();
    // Without COLLATE the server gives the column its type's default collation.
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3%4")
        .arg(quoteName(plainTableName(table)), quoteName(column.name),
             columnType(column.type, column.size),
             collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + collation);
}

namespace {

// The catalogue questions of PostgreSQL, each by one text: every answer it
// has, as rows of a name, a member of it (a column), a size and a text. A
// question outside a snapshot asks its rows for the names it is given; the
// snapshot reads the rows of them all at once.
enum CatalogueRow
{
    TableRow,
    ColumnRow,
    IndexRow,
    CollationRow,
    // FoldingRow has no catalogue query; catalogueRows returns empty for it, and readCatalogue
    // builds its row itself.
    FoldingRow
};

// Each query yields the same four columns (name, member, size, detail), so askedRows can filter
// any of them and readCatalogue can join them with UNION ALL.
QString catalogueRows(CatalogueRow question)
{
    switch (question) {
    case TableRow:
        return QStringLiteral(
            "SELECT CAST(table_name AS text) AS name, CAST(NULL AS text) AS member, CAST(NULL AS "
            "integer) AS size, CAST(NULL AS text) AS detail FROM information_schema.tables WHERE "
            "table_schema = current_schema()");
    case ColumnRow:
        // size is filled only for character varying and is NULL for other types. detail is
        // "table.column" in lower case, the same shape existingColumns reads from SQLite.
        return QStringLiteral(
            "SELECT CAST(table_name AS text) AS name, CAST(column_name AS text) AS member, "
            "CAST(CASE WHEN data_type = 'character varying' THEN character_maximum_length END AS "
            "integer) AS size, lower(table_name) || '.' || lower(column_name) AS detail FROM "
            "information_schema.columns WHERE table_schema = current_schema()");
    case IndexRow:
        return QStringLiteral(
            "SELECT CAST(indexname AS text) AS name, CAST(NULL AS text) AS member, CAST(NULL AS "
            "integer) AS size, CAST(NULL AS text) AS detail FROM pg_indexes WHERE schemaname = "
            "current_schema()");
    case CollationRow:
        // detail is schema and collation joined by a dot, each passed through quote_ident, so
        // columnCollation's answer can follow COLLATE as it stands. Columns without a collation
        // fail the join and have no row.
        return QStringLiteral(
            "SELECT CAST(t.relname AS text) AS name, CAST(a.attname AS text) AS member, CAST(NULL "
            "AS integer) AS size, quote_ident(cn.nspname) || '.' || quote_ident(co.collname) AS "
            "detail FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid JOIN pg_namespace "
            "tn ON tn.oid = t.relnamespace JOIN pg_collation co ON co.oid = a.attcollation JOIN "
            "pg_namespace cn ON cn.oid = co.collnamespace WHERE tn.nspname = current_schema() AND "
            "NOT a.attisdropped");
    case FoldingRow:
        break;
    }
    return {};
}

// The question's rows that answer for one name, or for a member of it.
QString askedRows(CatalogueRow question, const QString& column, bool member)
{
    // Names are compared after lower(?), so only catalogue names stored in lower case match. The
    // first bound value is the name and the second the member, for example table then column for
    // ColumnRow.
    return QStringLiteral("SELECT c.%1 FROM (%2) AS c WHERE c.name = lower(?)%3")
        .arg(column, catalogueRows(question),
             member ? QStringLiteral(" AND c.member = lower(?)") : QString());
}

// The folding test of readCatalogue: the capitals every name of the program is written in.
constexpr QLatin1StringView kAsciiCapitals("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

} // namespace

// A failed query counts as no table, the same as an empty answer.
bool SqlDialect::tableExists(QSqlDatabase& db, const QString& table) const
{
    QSqlQuery query(db);
    query.prepare(m_engine == Engine::SQLite
                      ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "lower(name) = lower(?)")
                      : askedRows(TableRow, QStringLiteral("name"), false));
    // plainTableName drops a schema prefix and square brackets, so "dbo.[Clients]" is asked as
    // Clients.
    query.addBindValue(plainTableName(table));
    return query.exec() && query.next();
}

bool SqlDialect::indexExists(QSqlDatabase& db, const QString& index) const
{
    QSqlQuery query(db);
    query.prepare(m_engine == Engine::SQLite
                      ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                       "lower(name) = lower(?)")
                      : askedRows(IndexRow, QStringLiteral("name"), false));
    // Unlike a table name, the index name is bound as given.
    query.addBindValue(index);
    return query.exec() && query.next();
}

bool SqlDialect::columnExists(QSqlDatabase& db, const QString& table, const QString& column) const
{
    QSqlQuery query(db);
    query.prepare(m_engine == Engine::SQLite
                      ? QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE lower(name) = "
                                       "lower(?)")
                      : askedRows(ColumnRow, QStringLiteral("name"), true));
    query.addBindValue(plainTableName(table));
    query.addBindValue(column);
    return query.exec() && query.next();
}

QSet<QString> SqlDialect::existingColumns(QSqlDatabase& db) const
{
    QSqlQuery query(db);
    // Both engines give "table.column" in lower case, so the result can be tested with one key
    // shape. A failed query leaves the set empty.
    query.exec(
        m_engine == Engine::SQLite
            ? QStringLiteral("SELECT lower(m.name) || '.' || lower(c.name) FROM "
                             "sqlite_master m, pragma_table_info(m.name) c WHERE m.type "
                             "= 'table'")
            : QStringLiteral("SELECT c.detail FROM (%1) AS c").arg(catalogueRows(ColumnRow)));
    QSet<QString> columns;
    while (query.next())
        columns.insert(query.value(0).toString());
    return columns;
}

// Only the query text is returned; table names come back in lower case on both engines.
QString SqlDialect::existingTablesSql() const
{
    return m_engine == Engine::SQLite
               ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'")
               : QStringLiteral("SELECT lower(tablename) FROM pg_catalog.pg_tables WHERE "
                                "schemaname = current_schema()");
}

QString SqlDialect::existingIndexesSql() const
{
    return m_engine == Engine::SQLite
               ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index'")
               : QStringLiteral("SELECT lower(indexname) FROM pg_catalog.pg_indexes WHERE "
                                "schemaname = current_schema()");
}

// The caller binds table then column. PostgreSQL answers data_type, with the maximum length in
// parentheses when one exists, such as "character varying(40)"; SQLite answers the declared type.
QString SqlDialect::columnTypeSql() const
{
    return m_engine == Engine::SQLite
               ? QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = "
                                "lower(?)")
               : QStringLiteral("SELECT CASE WHEN character_maximum_length IS NULL THEN "
                                "data_type ELSE data_type || '(' || character_maximum_length || "
                                "')' END FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = lower(?) AND column_name = "
                                "lower(?)");
}

// Empty on SQLite, where tables have no owner.
QString SqlDialect::tableOwnerSql() const
{
    return m_engine == Engine::SQLite
               ? QString()
               : QStringLiteral("SELECT tableowner FROM pg_catalog.pg_tables WHERE schemaname = "
                                "current_schema() AND tablename = lower(?)");
}

// The answer is 0 when the column is missing, the query fails, or the column has no varchar size.
int SqlDialect::varcharSize(QSqlDatabase& db, const QString& table, const QString& column) const
{
    QSqlQuery query(db);
    query.prepare(m_engine == Engine::SQLite
                      ? QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = "
                                       "lower(?)")
                      : askedRows(ColumnRow, QStringLiteral("size"), true));
    query.addBindValue(plainTableName(table));
    query.addBindValue(column);
    if (!query.exec() || !query.next())
        return 0;
    // For a non-varchar column PostgreSQL's size is NULL, which toInt reads as 0.
    if (m_engine == Engine::PostgreSQL)
        return query.value(0).toInt();
    // SQLite keeps the declared type text, so "varchar(40)" gives 40, while "text" or "integer"
    // does not match and gives 0.
    static const QRegularExpression varchar(QStringLiteral("^\\s*varchar\\s*\\((\\d+)\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = varchar.match(query.value(0).toString());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString SqlDialect::columnCollation(QSqlDatabase& db, const QString& table,
                                    const QString& column) const
{
    // SQLite has no per-column collation answer here; the empty text means none.
    if (m_engine == Engine::SQLite)
        return {};
    QSqlQuery query(db);
    query.prepare(askedRows(CollationRow, QStringLiteral("detail"), true));
    query.addBindValue(plainTableName(table));
    query.addBindValue(column);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

std::optional<SqlDialect::CatalogueAnswers> SqlDialect::readCatalogue(QSqlDatabase& db) const
{
    if (m_engine != Engine::PostgreSQL)
        return std::nullopt;
    // The rows of tableExists, columnExists (varcharSize, existingColumns),
    // indexExists and columnCollation, and how the server lowers the ASCII
    // capitals, in one round trip.
    QString sql;
    // Each query's rows are prefixed with the enum value as their first column. A row then reads
    // question, name, member, size and detail at indexes 0 to 4.
    for (const CatalogueRow question : {TableRow, ColumnRow, IndexRow, CollationRow})
        sql += QStringLiteral("SELECT %1, c.* FROM (%2) AS c UNION ALL ")
                   .arg(question)
                   .arg(catalogueRows(question));
    // The closing row gives the server's own lower() of the ASCII capitals, checked below against
    // Qt's lower case.
    sql += QStringLiteral("SELECT %1, lower('%2'), NULL, NULL, NULL")
               .arg(FoldingRow)
               .arg(kAsciiCapitals);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // nullopt also when the combined query fails, just as on SQLite.
    if (!query.exec(sql))
        return std::nullopt;
    CatalogueAnswers answers;
    while (query.next()) {
        const QString name = query.value(1).toString();
        switch (query.value(0).toInt()) {
        case TableRow:
            answers.m_tables.insert(name);
            break;
        case ColumnRow:
            // Keys are the names as stored. The size of a non-varchar column is NULL and is stored
            // as 0, so every column has an entry, which columnExists relies on.
            answers.m_varcharSizes.insert({name, query.value(2).toString()},
                                          query.value(3).toInt());
            answers.m_lowerColumns.insert(query.value(4).toString());
            break;
        case IndexRow:
            answers.m_indexes.insert(name);
            break;
        case CollationRow:
            answers.m_collations.insert({name, query.value(2).toString()},
                                        query.value(4).toString());
            break;
        case FoldingRow:
            // Folding is trusted only if the server lowered A–Z exactly as Qt does. Otherwise
            // folded gives no answer, and so do all the look-ups.
            answers.m_foldsAscii = name == QString(kAsciiCapitals).toLower();
            break;
        default:
            break;
        }
    }
    return answers;
}

// Folds a name as the server would, or gives nullopt when that is uncertain. Non-ASCII letters may
// be lowered differently by the server and by Qt, so they give no answer rather than a wrong one.
std::optional<QString> SqlDialect::CatalogueAnswers::folded(const QString& name) const
{
    if (!m_foldsAscii)
        return std::nullopt;
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    return name.toLower();
}

std::optional<bool> SqlDialect::CatalogueAnswers::tableExists(const QString& table) const
{
    // Folded names are looked up against stored names, so a hit means the catalogue stores the
    // name in lower case, as askedRows also requires.
    const std::optional<QString> name = folded(plainTableName(table));
    return name ? std::optional<bool>(m_tables.contains(*name)) : std::nullopt;
}

auto SqlDialect::CatalogueAnswers::columnKey(const QString& table, const QString& column) const
    -> std::optional<Key>
{
    std::optional<QString> tableName = folded(plainTableName(table));
    std::optional<QString> columnName = folded(column);
    if (!tableName || !columnName)
        return std::nullopt;
    return Key{std::move(*tableName), std::move(*columnName)};
}

std::optional<bool> SqlDialect::CatalogueAnswers::columnExists(const QString& table,
                                                               const QString& column) const
{
    const std::optional<Key> key = columnKey(table, column);
    // m_varcharSizes holds every column with any type, so its keys serve as the set of existing
    // columns.
    return key ? std::optional<bool>(m_varcharSizes.contains(*key)) : std::nullopt;
}

std::optional<bool> SqlDialect::CatalogueAnswers::indexExists(const QString& index) const
{
    const std::optional<QString> name = folded(index);
    return name ? std::optional<bool>(m_indexes.contains(*name)) : std::nullopt;
}

std::optional<int> SqlDialect::CatalogueAnswers::varcharSize(const QString& table,
                                                             const QString& column) const
{
    const std::optional<Key> key = columnKey(table, column);
    // 0 for a non-varchar column and for a missing one, matching varcharSize.
    return key ? std::optional<int>(m_varcharSizes.value(*key, 0)) : std::nullopt;
}

std::optional<QString> SqlDialect::CatalogueAnswers::columnCollation(const QString& table,
                                                                     const QString& column) const
{
    const std::optional<Key> key = columnKey(table, column);
    // An empty text when the column has no collation row, the same as columnCollation.
    return key ? std::optional<QString>(m_collations.value(*key)) : std::nullopt;
}

QString SqlDialect::insertReturning(const QString& insertSql, const QString& keyColumn) const
{
    if (m_engine == Engine::SQLite)
        return insertSql;
    // RETURNING makes the PostgreSQL insert yield the new key as a result row; SQLite's text is
    // left unchanged.
    return insertSql + QStringLiteral(" RETURNING ") + quoteName(keyColumn);
}

QString SqlDialect::dateLiteral(const QDate& date) const
{
    return dateTimeLiteral(WallClock::of(date));
}

QString SqlDialect::dateTimeLiteral(const QDateTime& value) const
{
    // Always "yyyy-MM-dd HH:mm:ss" in quotes. PostgreSQL gets the TIMESTAMP prefix so the text is
    // typed as a timestamp, and SQLite keeps the plain text it compares dates as.
    const QString text = u'\'' + isoDateTimeText(value) + u'\'';
    return m_engine == Engine::SQLite ? text : QStringLiteral("TIMESTAMP ") + text;
}

// SQLite's modifier needs an explicit sign: 3 gives '+3 days' and -2 gives '-2 days', because
// QString::number already writes the minus.
QString SqlDialect::datePlusDays(const QString& expr, int days) const
{
    if (m_engine == Engine::SQLite)
        return QStringLiteral("datetime(%1, '%2 days')")
            .arg(expr, (days >= 0 ? QStringLiteral("+") : QString()) + QString::number(days));
    return QStringLiteral("(%1 + interval '%2 days')").arg(expr, QString::number(days));
}

// The day count is an expression. SQLite joins it into a modifier text (5 gives '5 days'), while
// PostgreSQL multiplies a one-day interval.
QString SqlDialect::datePlusDayCount(const QString& expr, const QString& daysExpr) const
{
    if (m_engine == Engine::SQLite)
        return QStringLiteral("datetime(%1, (%2) || ' days')").arg(expr, daysExpr);
    return QStringLiteral("(%1 + (%2) * interval '1 day')").arg(expr, daysExpr);
}

// Both sides are cut to dates first, so times of day never add a part day. The result is to minus
// from, which is negative when from is later.
QString SqlDialect::daysBetween(const QString& fromExpr, const QString& toExpr) const
{
    if (m_engine == Engine::SQLite)
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)")
            .arg(fromExpr, toExpr);
    return QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))").arg(fromExpr, toExpr);
}

// Trailing semicolons are removed so LIMIT falls inside the statement: "SELECT a;;" with 10 gives
// "SELECT a LIMIT 10".
QString SqlDialect::limit(const QString& select, int rows) const
{
    QString text = select.trimmed();
    while (text.endsWith(u';'))
        text.chop(1);
    return text + QStringLiteral(" LIMIT ") + QString::number(rows);
}

QString SqlDialect::coalesce(const QString& expr, const QString& fallback) const
{
    return QStringLiteral("COALESCE(%1, %2)").arg(expr, fallback);
}

QString SqlDialect::length(const QString& expr) const
{
    return QStringLiteral("LENGTH(%1)").arg(expr);
}

// The parentheses let the joined parts act as one operand next to other operators.
QString SqlDialect::concat(const QStringList& parts) const
{
    return u'(' + parts.join(QStringLiteral(" || ")) + u')';
}

QString SqlDialect::castToBigint(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS bigint)").arg(expr);
}

QString SqlDialect::caseInsensitiveEquals(const QString& columnExpr,
                                          const QString& paramPlaceholder) const
{
    if (m_engine == Engine::SQLite)
        return QStringLiteral("lower(%1) = lower(%2)").arg(columnExpr, paramPlaceholder);
    // Folded by the ICU collation named on both sides, not by the database's
    // own character classes (a database whose LC_CTYPE is C folds no Cyrillic).
    return QStringLiteral("lower((%1) COLLATE %3) = lower(%2 COLLATE %3)")
        .arg(columnExpr, paramPlaceholder, collationName());
}

// Escapes %, _ and the escape character itself, so the typed text matches literally. With
// Contains, "5%" becomes %, 5, the escape, %, then %. caseInsensitiveLike names the same escape
// character.
QString SqlDialect::likePattern(const QString& typed, LikeMatch match)
{
    QString pattern;
    pattern.reserve(typed.size() + 4);
    if (match == LikeMatch::EndsWith || match == LikeMatch::Contains)
        pattern += u'%';
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == likeEscape)
            pattern += likeEscape;
        pattern += c;
    }
    if (match == LikeMatch::StartsWith || match == LikeMatch::Contains)
        pattern += u'%';
    return pattern;
}

QString SqlDialect::caseInsensitiveLike(const QString& columnExpr,
                                        const QString& paramPlaceholder) const
{
    // Both engines get the escape named: PostgreSQL would take a backslash as
    // one anyway, SQLite has none unless told.
    const QString escape = QStringLiteral(" ESCAPE '") + likeEscape + u'\'';
    // SQLite's like is replaced on the connection by one that folds Cyrillic.
    if (m_engine == Engine::SQLite)
        return QStringLiteral("%1 LIKE %2").arg(columnExpr, paramPlaceholder) + escape;
    // ILIKE folds both sides by the collation of the comparison: the ICU one
    // named on the pattern, whatever the database's LC_CTYPE.
    return QStringLiteral("%1 ILIKE (%2 COLLATE %3)")
               .arg(columnExpr, paramPlaceholder, collationName()) +
           escape;
}

QString SqlDialect::collated(const QString& expr) const
{
    return expr + QStringLiteral(" COLLATE ") + collationName();
}

// m_collation is set only through postgresWithCollation. Otherwise SQLite uses the UKRAINIAN
// collation and PostgreSQL the quoted ICU name.
QString SqlDialect::collationName() const
{
    if (!m_collation.isEmpty())
        return m_collation;
    return m_engine == Engine::SQLite ? QStringLiteral("UKRAINIAN")
                                      : QStringLiteral("\"uk-x-icu\"");
}

// Makes ORDER BY sort alike on both engines. SQLite puts NULL before every value, while PostgreSQL
// puts it last when ascending by default. So PostgreSQL gets NULLS FIRST for ascending and NULLS
// LAST for descending, unless the term names its own nulls order or reads a column that is never
// null.
QString SqlDialect::orderedAlike(const QString& given, const MetaCatalog* catalog) const
{
    // Comments cut first: a term ends at its last word, never inside a
    // comment that follows it (where an added word would be lost).
    const QString statement = SqlScan::withoutComments(given);
    const QList<SqlScan::OrderTerm> terms = SqlScan::orderTerms(statement);
    if (terms.isEmpty())
        return given;
    // Insertions from the last position back, so that earlier ones stay put
    // (an order nested in a term ends inside it).
    QList<std::pair<qsizetype, QString>> inserts;
    for (const SqlScan::OrderTerm& term : terms) {
        // An empty term has no place to add anything.
        if (term.begin == term.end)
            continue;
        if (m_engine == Engine::PostgreSQL) {
            if (!term.nullsGiven && !(catalog && neverEmpty(statement, term, *catalog)))
                inserts.append({term.end, term.descending ? QStringLiteral(" NULLS LAST")
                                                          : QStringLiteral(" NULLS FIRST")});
        } else if (term.collateAt < 0) {
            // On SQLite a plain column name already sorts by the collation its definition
            // declares. Only expressions, and aliases of expressions, get COLLATE after the
            // expression.
            const QString expression = term.expression(statement);
            if (!SqlScan::isPlainName(expression) ||
                SqlScan::isAliasOfExpression(statement, expression))
                inserts.append({term.expressionEnd, QStringLiteral(" COLLATE ") + collationName()});
        }
    }
    // When nothing is added, the given text is returned with its comments; otherwise the
    // comment-free statement is returned.
    if (inserts.isEmpty())
        return given;
    // Inserting from the highest position down keeps each lower position valid. stable_sort keeps
    // inserts at the same position in the order the terms gave them.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QString sql = statement;
    for (const auto& [at, text] : inserts)
        sql.insert(at, text);
    return sql;
}

QVariant SqlDialect::bindValue(const QVariant& value) const
{
    if (value.isNull())
        return value;
    // A date becomes the same ISO text dateTimeLiteral writes. A date or date-time with an invalid
    // date becomes an empty QVariant, bound as NULL.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(isoDateTimeText(WallClock::of(value.toDate())))
                                        : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().date().isValid() ? QVariant(isoDateTimeText(value.toDateTime()))
                                                   : QVariant();
    case QMetaType::Bool:
        // Bool becomes 1 or 0, the values of the smallint that columnType gives Bit.
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // NUL characters are removed because PostgreSQL text cannot hold them. The string is
        // copied only when it contains one.
        return text.contains(QChar(u'\0')) ? QVariant(QString(text).remove(QChar(u'\0'))) : value;
    }
    default:
        return value;
    }
}

QString SqlDialect::plainTableName(const QString& name)
{
    QString plain = name.trimmed();
    // Only the part after the last dot is kept, and one pair of square brackets around it is
    // removed: "dbo.[Clients]" gives Clients.
    const qsizetype dot = plain.lastIndexOf(u'.');
    if (dot >= 0)
        plain = plain.mid(dot + 1);
    if (plain.startsWith(u'[') && plain.endsWith(u']'))
        plain = plain.mid(1, plain.size() - 2);
    return plain;
}

QStringList SqlDialect::splitScript(const QString& text)
{
    QStringList statements;
    QString batch;
    // Each line is examined alone; a GO line ends the batch and is not kept, and each batch is
    // split at its semicolons.
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        if (isGoLine(line)) {
            statements += splitStatements(batch);
            batch.clear();
        } else {
            batch += line;
            batch += u'\n';
        }
    }
    // The text after the last GO line, or the whole text when there is none, is the final batch.
    statements += splitStatements(batch);
    return statements;
}

QString SqlDialect::isoDateTimeText(const QDateTime& value)
{
    // writeIsoDateTime fills the buffer character by character. When the year is outside 1–9999 or
    // the time is invalid, Qt's format string writes the text instead.
    char16_t text[kIsoDateTimeSize];
    if (!writeIsoDateTime(value, text))
        return WallClock::of(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString(reinterpret_cast<const QChar*>(text), kIsoDateTimeSize);
}

// Writes exactly nineteen characters, "yyyy-MM-dd HH:mm:ss", with no terminator. It returns false
// without writing when the year needs other than four digits or the time is invalid.
template <typename Char> bool SqlDialect::writeIsoDateTime(const QDateTime& value, Char* text)
{
    // The date and time as they read, also of a local time a clock change
    // skipped. Written digit by digit: rows are written by the thousand, and
    // a format string asks the locale machinery for every value.
    const QDate date = value.date();
    const QTime time = value.time();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999 || !time.isValid())
        return false;
    // Writes number as digits right to left with leading zeros, so put(5, 3, 2) writes '0' at 5
    // and '3' at 6.
    const auto put = [text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = Char('0' + number % 10);
    };
    put(0, year, 4);
    text[4] = Char('-');
    put(5, month, 2);
    text[7] = Char('-');
    put(8, day, 2);
    text[10] = Char(' ');
    put(11, time.hour(), 2);
    text[13] = Char(':');
    put(14, time.minute(), 2);
    text[16] = Char(':');
    put(17, time.second(), 2);
    return true;
}

// Instantiated for char and char16_t, the two character types callers may write into.
template bool SqlDialect::writeIsoDateTime(const QDateTime& value, char* text);
template bool SqlDialect::writeIsoDateTime(const QDateTime& value, char16_t* text);

// Replaces each :name with ? and appends the names in order to names without clearing it. "a = :id
// AND b::int" gives "a = ? AND b::int" and adds "id", and a repeated name is added each time.
QString SqlDialect::positionalParams(const QString& text, QStringList& names)
{
    QString sql;
    sql.reserve(text.size());
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // Quotes and comments are blank in the code: no parameter stands there.
    const QString code = SqlScan::codeOnly(text);
    // Characters are tested in code but copied from text at the same index, so quotes and comments
    // reach the output unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        // A double colon is a PostgreSQL cast, not a parameter: both colons are copied and skipped
        // together.
        if (c == u':' && next == u':') {
            sql += QLatin1String("::");
            ++i;
        } else if (c == u':' && (next.isLetter() || next == u'_')) {
            qsizetype stop = i + 1;
            while (stop < code.size() && isNameChar(code[stop]))
                ++stop;
            names.append(text.mid(i + 1, stop - i - 1));
            sql += u'?';
            i = stop - 1;
        } else {
            sql += text[i];
        }
    }
    return sql;
}
