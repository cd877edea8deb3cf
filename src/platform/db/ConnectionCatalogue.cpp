#include "platform/db/ConnectionImpl.h"

#include <libpq-fe.h>

using namespace ConnectionDetail;

QByteArray Connection::changeStamp()
{
    if (m_depth > 0)
        return {};
    if (sqlite3* handle = sqliteHandle()) {
        // data_version moves with every commit of another connection,
        // total_changes with every row this connection writes.
        return scalar(QStringLiteral("PRAGMA data_version")).toByteArray() + ':' +
               QByteArray::number(sqlite3_total_changes64(handle));
    }
    // A connection the server dropped is made again first, and once more
    // when the round trip finds it gone: the stamp is the new one's.
    try {
        return postgresStamp();
    } catch (const DbError& error) {
        if (error.cause() != DbError::Cause::ConnectionLost || !reopenWhenLost())
            throw;
    }
    return postgresStamp();
}

QByteArray Connection::postgresStamp()
{
    reopenWhenLost();
    pg_conn* handle = postgresHandle();
    if (!handle)
        return {};
    // Either statement is a round trip: the server hands over the commits
    // heard before it answers.
    const int backend = PQbackendPID(handle);
    if (backend != m_listeningBackend) {
        exec(QStringLiteral("LISTEN ") + kChangesChannel);
        m_listeningBackend = backend;
    } else {
        exec(QStringLiteral("SELECT 1"));
    }
    PQconsumeInput(handle);
    while (PGnotify* notice = PQnotifies(handle)) {
        if (kChangesChannel == QLatin1String(notice->relname))
            ++m_commitsHeard;
        PQfreemem(notice);
    }
    // A new server process (the connection made again) heard nothing before.
    return QByteArray::number(backend) + ':' + QByteArray::number(m_commitsHeard);
}

const SqlDialect::CatalogueAnswers* Connection::catalogueAnswers()
{
    if (m_catalogueSnapshots == 0 || engine() != Engine::PostgreSQL)
        return nullptr;
    if (!m_catalogueAnswers)
        m_catalogueAnswers = m_dialect->readCatalogue(m_db);
    return m_catalogueAnswers ? &*m_catalogueAnswers : nullptr;
}

namespace {

// The snapshot's answer where it has one, else the server's.
template <typename Known, typename Asked>
auto answered(const SqlDialect::CatalogueAnswers* answers, Known known, Asked asked)
    -> decltype(asked())
{
    if (answers)
        if (auto answer = known(*answers))
            return *answer;
    return asked();
}

} // namespace

bool Connection::tableExists(const QString& table)
{
    return answered(
        catalogueAnswers(), [&](const auto& answers) { return answers.tableExists(table); },
        [&] { return m_dialect->tableExists(m_db, table); });
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return answered(
        catalogueAnswers(),
        [&](const auto& answers) { return answers.columnExists(table, column); },
        [&] { return m_dialect->columnExists(m_db, table, column); });
}

int Connection::varcharSize(const QString& table, const QString& column)
{
    return answered(
        catalogueAnswers(), [&](const auto& answers) { return answers.varcharSize(table, column); },
        [&] { return m_dialect->varcharSize(m_db, table, column); });
}

QString Connection::columnCollation(const QString& table, const QString& column)
{
    return answered(
        catalogueAnswers(),
        [&](const auto& answers) { return answers.columnCollation(table, column); },
        [&] { return m_dialect->columnCollation(m_db, table, column); });
}

bool Connection::indexExists(const QString& index)
{
    return answered(
        catalogueAnswers(), [&](const auto& answers) { return answers.indexExists(index); },
        [&] { return m_dialect->indexExists(m_db, index); });
}

QSet<QString> Connection::existingColumns()
{
    if (const SqlDialect::CatalogueAnswers* answers = catalogueAnswers())
        return answers->existingColumns();
    return m_dialect->existingColumns(m_db);
}

QSet<QString> Connection::existingTables()
{
    QSqlQuery rows = query(m_dialect->existingTablesSql());
    QSet<QString> tables;
    while (rows.next())
        tables.insert(rows.value(0).toString());
    return tables;
}
