#include "data/SchemaInstaller.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    Transaction transaction(m_connection);
    try {
        m_connection.runScript(script);
    } catch (const DbError& error) {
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

bool SchemaInstaller::ensureColumn(const QString& table, const QString& column)
{
    const ColumnMeta* meta = declared(table).column(column);
    if (!meta)
        throw DbError(
            QStringLiteral("Поле %1 таблиці %2 не описане в схемі бази даних").arg(column, table));
    if (!m_connection.tableExists(table) || m_connection.columnExists(table, column))
        return false;
    m_connection.exec(m_connection.dialect().addColumnSql(table, *meta));
    return true;
}

bool SchemaInstaller::ensureColumnWidth(const QString& table, const QString& column)
{
    const ColumnMeta* meta = declared(table).column(column);
    if (!meta || meta->type != ColumnType::Varchar || !m_connection.tableExists(table) ||
        !m_connection.columnExists(table, column))
        return false;
    const int current =
        m_connection.dialect().varcharSize(m_connection.database(), table, meta->name);
    const QString resize = m_connection.dialect().resizeColumnSql(table, *meta);
    if (current <= 0 || current >= meta->size || resize.isEmpty())
        return false;
    m_connection.exec(resize);
    return true;
}

QList<Schema::AddedColumn> SchemaInstaller::widenColumns()
{
    QList<Schema::AddedColumn> widened;
    for (const Schema::AddedColumn& column : Schema::widenedColumns())
        if (ensureColumnWidth(column.table, column.column))
            widened.append(column);
    return widened;
}

void SchemaInstaller::ensureIndex(const QString& table, const QString& index)
{
    const TableMeta& meta = declared(table);
    const IndexMeta* declaredIndex = meta.index(index);
    if (!declaredIndex)
        throw DbError(QStringLiteral("Індекс %1 таблиці %2 не описаний в схемі бази даних")
                          .arg(index, table));
    // Asked first: PostgreSQL would note every start that it skipped the index.
    const SqlDialect& dialect = m_connection.dialect();
    if (m_connection.tableExists(table) &&
        !dialect.indexExists(m_connection.database(), SqlDialect::indexName(meta, *declaredIndex)))
        m_connection.exec(dialect.createIndexSql(meta, *declaredIndex, true));
}

void SchemaInstaller::addMissingIndexes()
{
    for (const Schema::AddedIndex& index : Schema::addedIndexes())
        ensureIndex(index.table, index.index);
}

QList<Schema::AddedColumn> SchemaInstaller::addMissingColumns()
{
    QList<Schema::AddedColumn> added;
    for (const Schema::AddedColumn& column : Schema::addedColumns())
        if (ensureColumn(column.table, column.column))
            added.append(column);
    return added;
}
