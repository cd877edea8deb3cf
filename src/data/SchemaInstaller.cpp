#include "data/SchemaInstaller.h"

#include "common/TextParsing.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>
namespace {

const TableMeta& declared(const QString& table)
{
    const TableMeta* meta = Schema::find(table);
    if (!meta)
        throw DbError(QStringLiteral("Таблиця %1 не описана в схемі бази даних").arg(table));
    return *meta;
}

QString readScript(const QString& path, const QString& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Не можливо прочитати скрипт таблиці %1 (%2): %3")
                          .arg(table, path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// The column declaration for a type text of an upgrade list ("Int", "varchar(50)", ...).
ColumnMeta columnFromTypeText(const QString& name, const QString& typeText)
{
    ColumnMeta column;
    column.name = name;
    const QString type = typeText.trimmed().toLower();
    if (type.startsWith(QLatin1String("varchar"))) {
        column.type = ColumnType::Varchar;
        column.size = TxtToInt(DigitsOnly(type));
    } else if (type == QLatin1String("float") || type == QLatin1String("real")) {
        column.type = ColumnType::Float;
    } else if (type == QLatin1String("datetime")) {
        column.type = ColumnType::DateTime;
    } else if (type == QLatin1String("text")) {
        column.type = ColumnType::Memo;
    } else if (type == QLatin1String("bit")) {
        column.type = ColumnType::Bit;
    }
    return column;
}

} // namespace

SchemaInstaller::SchemaInstaller(Connection& connection, QString workFolder)
    : m_connection(connection), m_workFolder(std::move(workFolder))
{}

QString SchemaInstaller::scriptFile(const QString& table) const
{
    return QDir(m_workFolder).filePath(QStringLiteral("Sql/%1.Sql").arg(table));
}

// The exact name first; then any letter case, for folders copied from a
// system whose file names ignore case.
QString SchemaInstaller::existingScriptFile(const QString& table) const
{
    const QString exact = scriptFile(table);
    if (QFile::exists(exact))
        return exact;
    const QDir folder(QDir(m_workFolder).filePath(QStringLiteral("Sql")));
    const QString wanted = table + QStringLiteral(".sql");
    for (const QString& name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

QString SchemaInstaller::generatedScript(const QString& table) const
{
    const TableMeta& meta = declared(table);
    const SqlDialect& dialect = m_connection.dialect();
    QString script = dialect.createTableSql(meta) + QStringLiteral(";\n");
    for (const QString& index : dialect.createIndexSql(meta))
        script += index + QStringLiteral(";\n");
    return script;
}

QStringList SchemaInstaller::installScripts() const
{
    QStringList written;
    if (!QDir(m_workFolder).mkpath(QStringLiteral("Sql")))
        throw DbError(QStringLiteral("Не можливо створити папку %1")
                          .arg(QDir(m_workFolder).filePath(QStringLiteral("Sql"))));
    for (const TableMeta& table : Schema::tables()) {
        if (!existingScriptFile(table.name).isEmpty())
            continue;
        QSaveFile file(scriptFile(table.name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(generatedScript(table.name).toUtf8()) < 0 || !file.commit())
            throw DbError(QStringLiteral("Не можливо записати скрипт таблиці %1: %2")
                              .arg(table.name, file.errorString()));
        written.append(file.fileName());
    }
    return written;
}

void SchemaInstaller::runScript(const QString& table, const QString& script)
{
    const QStringList statements = SqlDialect::splitScript(script);
    Transaction transaction(m_connection);
    try {
        m_connection.runStatements(statements);
    } catch (const DbError& error) {
        // A connection lost or a wait refused is no fault of the script: it is said as it is.
        if (error.cause() != DbError::Cause::Statement)
            throw;
        throw DbError(
            QStringLiteral("Не можливо створити таблицю %1:\n%2").arg(table, error.text()));
    }
    if (!m_connection.tableExists(table))
        throw DbError(QStringLiteral("Скрипт таблиці %1 не створив її").arg(table));
    transaction.commit();
}

bool SchemaInstaller::ensureTable(const QString& table)
{
    declared(table);
    if (m_connection.tableExists(table))
        return false;
    const QString file = existingScriptFile(table);
    runScript(table, file.isEmpty() ? generatedScript(table) : readScript(file, table));
    return true;
}

QStringList SchemaInstaller::ensureTables(const QStringList& tables)
{
    QStringList created;
    for (const QString& table : tables)
        if (ensureTable(table))
            created.append(table);
    return created;
}

QStringList SchemaInstaller::ensureAllTables()
{
    QStringList names;
    for (const TableMeta& table : Schema::tables())
        names.append(table.name);
    return ensureTables(names);
}

SchemaInstaller::ColumnUpkeep SchemaInstaller::columnUpkeep(const QString& table,
                                                            const ColumnMeta& column) const
{
    Connection& db = m_connection;
    const SqlDialect& dialect = db.dialect();
    if (!db.tableExists(table))
        return {};
    if (!db.columnExists(table, column.name))
        return {ColumnChange::Added, dialect.addColumnSql(table, column)};
    if (column.type != ColumnType::Varchar)
        return {};
    // SQLite keeps text of any length in any text column: it has no statement.
    const int current = db.varcharSize(table, column.name);
    const QString resize =
        dialect.resizeColumnSql(table, column, db.columnCollation(table, column.name));
    if (current <= 0 || current >= column.size || resize.isEmpty())
        return {};
    return {ColumnChange::Widened, resize};
}

ColumnMeta SchemaInstaller::listedColumn(const QString& table, const ListedColumn& entry) const
{
    const TableMeta* meta = Schema::find(table);
    const ColumnMeta* declaredMeta = meta ? meta->column(entry.name) : nullptr;
    ColumnMeta column =
        declaredMeta ? *declaredMeta : columnFromTypeText(entry.name, entry.typeText);
    if (const int size = qRound(TxtToFloat(entry.typeText, 0)); size > 0) {
        column.type = ColumnType::Varchar;
        column.size = size;
    }
    return column;
}

void SchemaInstaller::updateColumns(const QString& table, const QList<ListedColumn>& columns,
                                    const ColumnNotice& announce)
{
    for (const ListedColumn& entry : columns) {
        const ColumnUpkeep upkeep = columnUpkeep(table, listedColumn(table, entry));
        if (upkeep.change == ColumnChange::None)
            continue;
        announce(entry.name, upkeep.change);
        m_connection.exec(upkeep.statement);
    }
}

namespace {

const ColumnMeta& declaredColumn(const QString& table, const QString& column)
{
    const ColumnMeta* meta = declared(table).column(column);
    if (!meta)
        throw DbError(
            QStringLiteral("Поле %1 таблиці %2 не описане в схемі бази даних").arg(column, table));
    return *meta;
}

} // namespace

bool SchemaInstaller::ensureColumn(const QString& table, const QString& column,
                                   QStringList* leftForOwner)
{
    const ColumnUpkeep upkeep = columnUpkeep(table, declaredColumn(table, column));
    return upkeep.change == ColumnChange::Added && runUpkeep(upkeep.statement, leftForOwner, [&] {
               return !m_connection.columnExists(table, column);
           });
}

QString SchemaInstaller::foreignColumnType(const QString& table, const QString& column)
{
    const ColumnMeta& meta = declaredColumn(table, column);
    if (meta.type != ColumnType::Varchar && meta.type != ColumnType::Memo)
        return {};
    const QVariant declared = m_connection.scalar(m_connection.dialect().columnTypeSql(),
                                                  {SqlDialect::plainTableName(table), column});
    if (declared.isNull())
        return {};
    const QString type = declared.toString().trimmed();
    static const QRegularExpression text(
        QStringLiteral("^(?:(text)|(?:varchar|character varying|nvarchar)\\s*(?:\\((\\d+)\\))?)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = text.match(type);
    if (!match.hasMatch())
        return type.isEmpty() ? QStringLiteral("без типу") : type;
    // text, and varchar without a length, hold any text.
    const QString size = match.captured(2);
    if (size.isEmpty())
        return {};
    return meta.type == ColumnType::Memo || size.toInt() < meta.size ? type : QString();
}

bool SchemaInstaller::ensureColumnWidth(const QString& table, const QString& column)
{
    const ColumnMeta* meta = declared(table).column(column);
    if (!meta)
        return false;
    const ColumnUpkeep upkeep = columnUpkeep(table, *meta);
    if (upkeep.change != ColumnChange::Widened)
        return false;
    m_connection.exec(upkeep.statement);
    return true;
}

bool SchemaInstaller::runUpkeep(const QString& statement, QStringList* leftForOwner,
                                const std::function<bool()>& stillDue)
{
    if (statement.isEmpty())
        return false;
    try {
        m_connection.exec(statement);
        return true;
    } catch (const DbError& e) {
        // The connection lost is said as it is: the upkeep may be the owner's or not.
        if (e.cause() == DbError::Cause::ConnectionLost ||
            e.cause() == DbError::Cause::OutcomeUnknown)
            throw;
        // Another workstation starting at the same time made it first.
        if (stillDue && !stillDue())
            return false;
        if (!leftForOwner)
            throw;
        qWarning() << "left for the database's owner:" << statement << e.what();
        leftForOwner->append(statement);
        return false;
    }
}

QList<Schema::AddedColumn> SchemaInstaller::widenColumns(QStringList* leftForOwner)
{
    QList<Schema::AddedColumn> widened;
    for (const Schema::AddedColumn& column : Schema::widenedColumns()) {
        const ColumnUpkeep upkeep =
            columnUpkeep(column.table, declaredColumn(column.table, column.column));
        if (upkeep.change == ColumnChange::Widened &&
            runUpkeep(upkeep.statement, leftForOwner, [&] {
                return columnUpkeep(column.table, declaredColumn(column.table, column.column))
                           .change == ColumnChange::Widened;
            }))
            widened.append(column);
    }
    return widened;
}

namespace {

// A column's values another program left that this program stores
// otherwise: `listed`, a test that holds for at least every such value and
// for none this program writes, in plain SQL (another program's library
// evaluates it as it writes, and knows none of this program's functions);
// `test`, the one that finds them; and the value each becomes.
struct OddValues
{
    QString listed, test, value;
};

std::optional<OddValues> oddValues(const ColumnMeta& column, const QString& name, Engine engine)
{
    const bool sqlite = engine == Engine::SQLite;
    if (column.type == ColumnType::Bit) {
        // A number but 0 and 1 (an older database's -1, 65535) is True; on
        // SQLite, which keeps any value, a text that names a bit is that bit.
        const QString listed = QStringLiteral("%1 Not In (0, 1)").arg(name);
        if (!sqlite)
            return OddValues{listed, listed, QStringLiteral("1")};
        return OddValues{
            listed,
            QStringLiteral("(typeof(%1) In ('integer', 'real') And %1 Not In (0, 1)) Or "
                           "(typeof(%1) = 'text' And stored_bit(%1) Is Not Null)")
                .arg(name),
            QStringLiteral("Case When typeof(%1) = 'text' Then stored_bit(%1) Else 1 End")
                .arg(name)};
    }
    if (column.type == ColumnType::DateTime && sqlite) {
        // SQLite compares dates as texts: a date in another form ("15.06.2024",
        // "1.6.2024", "2024-06-01") takes the stored one, so that it falls in
        // its day. Listed is every value but a text of the stored form whose
        // hour is below 24 (the 24:00 that ends a day is the next one's 0:00).
        const QString stored =
            QStringLiteral("%1 Not Glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                           "%2:[0-5][0-9]:[0-5][0-9]'");
        return OddValues{QStringLiteral("%1 And %2")
                             .arg(stored.arg(name, QStringLiteral("[01][0-9]")),
                                  stored.arg(name, QStringLiteral("2[0-3]"))),
                         QStringLiteral("stored_date(%1) Is Not Null").arg(name),
                         QStringLiteral("stored_date(%1)").arg(name)};
    }
    return std::nullopt;
}

// A table's rows that may hold values other programs left: every writer
// keeps them in an index of their own (`index`, named for its test
// `listed`), so that finding them reads that index rather than the table;
// `found` finds those that hold such values, `settings` changes them.
struct OddRows
{
    QString index, listed, found, settings;
};

std::optional<OddRows> oddRows(const TableMeta& table, const QSet<QString>& existing,
                               const SqlDialect& dialect, Engine engine)
{
    QStringList listed, tests, settings;
    for (const ColumnMeta& column : table.columns) {
        if (!existing.contains((table.name + u'.' + column.name).toLower()))
            continue;
        const QString name = dialect.quoteName(column.name);
        const std::optional<OddValues> odd = oddValues(column, name, engine);
        if (!odd)
            continue;
        listed.append(u'(' + odd->listed + u')');
        tests.append(u'(' + odd->test + u')');
        settings.append(QStringLiteral("%1 = Case When %2 Then %3 Else %1 End")
                            .arg(name, odd->test, odd->value));
    }
    if (listed.isEmpty())
        return std::nullopt;
    OddRows rows;
    rows.listed = listed.join(QStringLiteral(" Or "));
    rows.index = QStringLiteral("%1_odd_%2")
                     .arg(table.name.toLower(),
                          QString::fromLatin1(QCryptographicHash::hash(rows.listed.toUtf8(),
                                                                       QCryptographicHash::Md5)
                                                  .toHex()
                                                  .left(8)));
    // The index's own test stands whole beside the other: the engines read
    // the index only for a question that spells its test out.
    rows.found =
        QStringLiteral("(%1) And (%2)").arg(rows.listed, tests.join(QStringLiteral(" Or ")));
    rows.settings = settings.join(QStringLiteral(", "));
    return rows;
}

// A setting of the session turned off while the object lives.
class SettingOff
{
public:
    SettingOff(Connection& connection, const QString& setting)
        : m_connection(connection), m_setting(setting)
    {
        m_connection.exec(QStringLiteral("Set %1 = off").arg(m_setting));
    }
    ~SettingOff()
    {
        try {
            m_connection.exec(QStringLiteral("Reset %1").arg(m_setting));
        } catch (const DbError&) {
            // The session is gone, and the setting with it.
        }
    }
    SettingOff(const SettingOff&) = delete;
    SettingOff& operator=(const SettingOff&) = delete;

private:
    Connection& m_connection;
    QString m_setting;
};

} // namespace

void SchemaInstaller::keepOddRowsIndex(const QString& table, const QString& index,
                                       const QString& listed, QSet<QString>& indexes,
                                       QStringList* leftForOwner)
{
    if (indexes.contains(index))
        return;
    // An index of an earlier test (the table had other columns) is dropped.
    const QString earlier = table.toLower() + QStringLiteral("_odd_");
    for (const QString& name : QSet<QString>(indexes))
        if (name.startsWith(earlier) &&
            runUpkeep(QStringLiteral("Drop Index ") + name, leftForOwner))
            indexes.remove(name);
    const TableMeta& meta = declared(table);
    if (runUpkeep(QStringLiteral("Create Index %1 On %2 (%3) Where %4")
                      .arg(index, m_connection.dialect().quoteName(meta.name),
                           m_connection.dialect().quoteName(meta.columns.first().name), listed),
                  leftForOwner))
        indexes.insert(index);
}

QStringList SchemaInstaller::normaliseStoredValues(QStringList* leftForOwner)
{
    const SqlDialect& dialect = m_connection.dialect();
    const Engine engine = m_connection.engine();
    // Asked once: a question per table and column costs PostgreSQL more than the reads.
    const QSet<QString> existing = m_connection.existingColumns();
    QSet<QString> indexes;
    {
        QSqlQuery names = m_connection.query(dialect.existingIndexesSql());
        while (names.next())
            indexes.insert(names.value(0).toString());
    }
    QList<std::pair<QString, OddRows>> tables;
    QStringList questions;
    for (const TableMeta& table : Schema::tables()) {
        const std::optional<OddRows> odd = oddRows(table, existing, dialect, engine);
        if (!odd)
            continue;
        keepOddRowsIndex(table.name, odd->index, odd->listed, indexes, leftForOwner);
        questions.append(QStringLiteral("Select %1 Where Exists (Select 1 From %2 Where %3)")
                             .arg(tables.size())
                             .arg(dialect.quoteName(table.name), odd->found));
        tables.append({table.name, *odd});
    }
    if (questions.isEmpty())
        return {};
    // One question for every table, and one statement a table that holds
    // such values (no transaction waits on the workstation). PostgreSQL,
    // which cannot know how few rows an index lists, would otherwise read
    // each table whole.
    std::optional<SettingOff> indexRead;
    if (engine == Engine::PostgreSQL)
        indexRead.emplace(m_connection, QStringLiteral("enable_seqscan"));
    QList<qsizetype> holding;
    {
        QSqlQuery found = m_connection.query(questions.join(QStringLiteral(" Union All ")));
        while (found.next())
            holding.append(found.value(0).toLongLong());
    }
    QStringList changed;
    for (const qsizetype at : std::as_const(holding)) {
        const auto& [table, odd] = tables.at(at);
        if (runUpkeep(QStringLiteral("Update %1 Set %2 Where %3")
                          .arg(dialect.quoteName(table), odd.settings, odd.found),
                      leftForOwner))
            changed.append(table);
    }
    return changed;
}

QString SchemaInstaller::missingIndexSql(const QString& table, const QString& index) const
{
    const TableMeta& meta = declared(table);
    const IndexMeta* declaredIndex = meta.index(index);
    if (!declaredIndex)
        throw DbError(QStringLiteral("Індекс %1 таблиці %2 не описаний в схемі бази даних")
                          .arg(index, table));
    // Asked first: PostgreSQL would note every start that it skipped the index.
    if (!m_connection.tableExists(table) ||
        m_connection.indexExists(SqlDialect::indexName(meta, *declaredIndex)))
        return {};
    return m_connection.dialect().createIndexSql(meta, *declaredIndex, true);
}

void SchemaInstaller::ensureIndex(const QString& table, const QString& index)
{
    runUpkeep(missingIndexSql(table, index), nullptr,
              [&] { return !missingIndexSql(table, index).isEmpty(); });
}

void SchemaInstaller::addMissingIndexes(QStringList* leftForOwner)
{
    for (const Schema::AddedIndex& index : Schema::addedIndexes())
        runUpkeep(missingIndexSql(index.table, index.index), leftForOwner,
                  [&] { return !missingIndexSql(index.table, index.index).isEmpty(); });
}

QList<Schema::AddedColumn> SchemaInstaller::addMissingColumns()
{
    QList<Schema::AddedColumn> added;
    for (const Schema::AddedColumn& column : Schema::addedColumns())
        if (ensureColumn(column.table, column.column))
            added.append(column);
    return added;
}
