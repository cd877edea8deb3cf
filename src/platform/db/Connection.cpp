#include "platform/db/ConnectionImpl.h"

#include "platform/db/SqlScan.h"

#include <libpq-fe.h>

#include <QAtomicInteger>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

using namespace ConnectionDetail;

namespace ConnectionDetail {

const QString kChangesChannel = QStringLiteral("vorn_changes");

QString lostText()
{
    return QStringLiteral("З'єднання з базою даних втрачено. Спробуйте ще раз: програма "
                          "з'єднається з сервером знову.");
}

} // namespace ConnectionDetail

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("vorn_db_%1").arg(++counter);
}

QString reasonOf(const QSqlError& error)
{
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.text().trimmed() : server;
}

// libpq probes an idle connection after 20 s, every 10 s, three times: a
// server gone from the network is noticed within a minute instead of the
// system's two hours. What is sent and not taken by the server's end within
// the bound (tcp_user_timeout) cuts the connection too: a statement sent
// into a network gone silent fails then instead of after the system's
// quarter of an hour of retransmissions.
QString postgresOptions(int lostAfterMs)
{
    return QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=20;"
                          "keepalives_interval=10;keepalives_count=3;tcp_user_timeout=%1")
        .arg(std::max(1, lostAfterMs));
}

QString lockWaitText(int milliseconds)
{
    return QStringLiteral("Інша робоча станція саме записує дані в базу й не закінчила за %1 с. "
                          "Нічого не записано; спробуйте ще раз.")
        .arg((milliseconds + 999) / 1000);
}

QString interruptedText()
{
    return QStringLiteral("Сервер бази даних перервав запит (його скасовано або вичерпано час "
                          "виконання). Нічого з цієї дії не записано; спробуйте ще раз.");
}

// SQLite: the file's lock is held by another connection (SQLITE_LOCKED is a
// conflict inside this one, a fault of the program's own).
bool isSqliteLockCode(const QString& code)
{
    bool number = false;
    const int value = code.toInt(&number) & 0xff;
    return number && value == SQLITE_BUSY;
}

// PostgreSQL: the server ended the session (shut down, restarted, ended by
// an administrator or for a transaction left idle) or the link broke.
bool isPostgresSessionEnd(const QString& code)
{
    return code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08")) ||
           code == QLatin1String("25P03");
}

// PostgreSQL: statements the server broke off (cancelled, timed out) and the
// statements a transaction so broken ignores until it ends.
bool isPostgresInterruption(const QString& code)
{
    return code == QLatin1String("57014") || code == QLatin1String("25P02");
}

// Reads that may run again on a new connection: outside a transaction they
// write nothing, so running one twice changes nothing.
bool isRead(const QString& sql)
{
    const QString text = sql.trimmed();
    return text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("pg_advisory"), Qt::CaseInsensitive);
}

// Statements that end a transaction: on a lost connection the server has
// already ended it, so there is nothing to reconnect for.
bool endsTransaction(const QString& sql)
{
    const QString text = sql.trimmed();
    return text.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("RELEASE"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive);
}

// Statements that create, change or drop tables: a kept statement that
// reads a changed table's every column cannot run again as prepared.
bool changesTables(const QString& sql)
{
    const QString text = sql.trimmed();
    return text.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive);
}

} // namespace

Connection::Connection(const Params& params, const QString& name)
    : m_params(params), m_name(name), m_dialect(&SqlDialect::forEngine(params.engine))
{}

std::unique_ptr<Connection> Connection::open(const Params& params)
{
    std::unique_ptr<Connection> connection(new Connection(params, nextConnectionName()));
    QSqlDatabase& db = connection->m_db;
    if (params.engine == Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->m_name);
        db.setDatabaseName(params.file);
        // Two processes on one file wait for each other, for a bounded time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(params.writeLockWaitMs));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection->m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.login);
        db.setPassword(params.password);
        db.setConnectOptions(postgresOptions(params.lostAfterMs));
    }
    if (!db.open())
        throw DbError(reasonOf(db.lastError()));
    if (params.engine == Engine::SQLite)
        connection->prepareSqlite();
    else
        connection->preparePostgres();
    return connection;
}

Connection::~Connection()
{
    m_prepared.clear();
    if (m_sqlite)
        m_sqlite->finalizeStatements();
    m_failedQuery = QSqlQuery();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setCatalog(const MetaCatalog* catalog)
{
    m_catalog = catalog;
    m_ordered.clear();
    forgetSqliteWrites();
}

QString Connection::orderedAlike(const QString& sql)
{
    constexpr qsizetype kRemembered = 1024;
    if (const auto found = m_ordered.constFind(sql); found != m_ordered.cend())
        return *found;
    if (m_ordered.size() >= kRemembered)
        m_ordered.clear();
    return *m_ordered.insert(sql, m_dialect->orderedAlike(sql, m_catalog));
}

void Connection::setWriteLockWait(int milliseconds)
{
    m_params.writeLockWaitMs = std::max(0, milliseconds);
    if (sqlite3* handle = sqliteHandle())
        sqlite3_busy_timeout(handle, m_params.writeLockWaitMs);
}

bool Connection::connectionLost() const
{
    if (engine() != Engine::PostgreSQL)
        return false;
    pg_conn* handle = postgresHandle();
    return m_lost || !m_db.isOpen() || !handle || PQstatus(handle) != CONNECTION_OK;
}

DbError Connection::failure(const QString& reason, const QString& code)
{
    // A failed read breaks a PostgreSQL transaction as a failed write does:
    // a level without a savepoint that met either cannot go back alone.
    ++m_failures;
    // The server's last word before it closes the session comes ahead of the
    // closed socket, which the client notices only at its next statement.
    if (engine() == Engine::PostgreSQL && isPostgresSessionEnd(code))
        m_lost = true;
    if (connectionLost())
        return DbError(lostText(), DbError::Cause::ConnectionLost);
    if (engine() == Engine::SQLite ? isSqliteLockCode(code) : code == QLatin1String("55P03"))
        return DbError(lockWaitText(m_params.writeLockWaitMs), DbError::Cause::LockWait);
    if (engine() == Engine::PostgreSQL && isPostgresInterruption(code))
        return DbError(interruptedText(), DbError::Cause::Interrupted);
    return DbError::fromServer(reason);
}

void Connection::fail(QSqlQuery&& q)
{
    const QSqlError error = q.lastError();
    // Kept until the transaction ends: PostgreSQL frees the statement only then.
    m_failedQuery = std::move(q);
    fail(reasonOf(error), error.nativeErrorCode());
}

void Connection::fail(const QString& reason, const QString& code)
{
    const DbError refused = failure(reason, code);
    if (refused.cause() == DbError::Cause::Interrupted ||
        refused.cause() == DbError::Cause::ConnectionLost)
        qWarning().noquote() << "database:" << reason;
    throw refused;
}

// The session is opened anew: what belonged to the old one (its prepared
// statements, the failed statement kept for it) goes with it.
void Connection::reopen()
{
    m_catalogueAnswers.reset();
    m_prepared.clear();
    m_serverStatements.forget();
    m_failedQuery = QSqlQuery();
    m_db.close();
    m_lost = false;
    if (!m_db.open()) {
        qWarning().noquote() << "database: reconnecting:" << reasonOf(m_db.lastError());
        throw DbError(lostText(), DbError::Cause::ConnectionLost);
    }
    ++m_generation;
    preparePostgres();
}

bool Connection::reopenWhenLost()
{
    if (m_depth > 0 || !connectionLost())
        return false;
    reopen();
    return true;
}

template <typename Read>
decltype(auto) Connection::readAgainWhenLost(const QString& sql, Read read, const bool* handedOut)
{
    reopenWhenLost();
    try {
        return read();
    } catch (const DbError& error) {
        if (error.cause() != DbError::Cause::ConnectionLost || !isRead(sql) ||
            (handedOut && *handedOut) || !reopenWhenLost())
            throw;
    }
    return read();
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& binds, bool wholeResult)
{
    if (engine() == Engine::PostgreSQL && changesTables(sql))
        m_serverStatements.retire();
    QSqlQuery q(m_db);
    q.setForwardOnly(!wholeResult || engine() == Engine::SQLite);
    noteWrites(sql);
    const QString text = orderedAlike(sql);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(text);
    } else {
        ok = q.prepare(text);
        if (ok) {
            for (const QVariant& value : binds)
                q.addBindValue(m_dialect->bindValue(value));
            ok = q.exec();
        }
    }
    if (!ok)
        fail(std::move(q));
    return q;
}

Connection::KeptRun::KeptRun(std::shared_ptr<KeptStatement> statement)
    : m_statement(std::move(statement))
{
    m_statement->lent = true;
}

Connection::KeptRun::~KeptRun()
{
    if (!m_statement)
        return;
    m_statement->query.finish();
    m_statement->lent = false;
}

QSqlQuery& Connection::KeptRun::query()
{
    return m_statement->query;
}

std::shared_ptr<Connection::KeptStatement> Connection::keptStatement(const QString& sql)
{
    constexpr size_t kPreparedKept = 256;
    const auto kept = m_prepared.find(sql);
    if (kept != m_prepared.end() && !kept->second->lent)
        return kept->second;
    auto statement = std::make_shared<KeptStatement>();
    statement->query = QSqlQuery(m_db);
    // Rows read whole on PostgreSQL: a run's rows stay while another statement runs.
    statement->query.setForwardOnly(engine() == Engine::SQLite);
    if (!statement->query.prepare(orderedAlike(sql)))
        fail(std::exchange(statement->query, QSqlQuery()));
    if (kept != m_prepared.end())
        return statement; // the kept one is busy: this one serves a single run
    if (m_prepared.size() >= kPreparedKept)
        std::erase_if(m_prepared, [](const auto& entry) { return !entry.second->lent; });
    m_prepared.emplace(sql, statement);
    return statement;
}

Connection::KeptRun Connection::runKept(const QString& sql, const QVariantList& binds)
{
    KeptRun run(keptStatement(sql));
    noteWrites(sql);
    QSqlQuery& q = run.query();
    for (qsizetype i = 0; i < binds.size(); ++i)
        q.bindValue(int(i), m_dialect->bindValue(binds.at(i)));
    if (!q.exec()) {
        if (const auto kept = m_prepared.find(sql);
            kept != m_prepared.end() && &kept->second->query == &q)
            m_prepared.erase(kept);
        fail(std::exchange(q, QSqlQuery()));
    }
    return run;
}

bool Connection::writesAlone(const QString& sql) const
{
    return m_depth == 0 && engine() == Engine::PostgreSQL && SqlScan::writesRows(sql);
}

// A transaction of its own, not under the write lock: the statement waits
// for nothing it would not wait for alone.
template <typename Run> auto Connection::inWriteUnit(const QString& sql, Run&& run)
{
    if (!writesAlone(sql))
        return run();
    beginOnLiveConnection([this] { exec(QStringLiteral("BEGIN")); });
    m_depth = 1;
    try {
        auto result = run();
        commitLevel();
        return result;
    } catch (...) {
        try {
            rollbackLevel();
        } catch (const DbError&) {
            // The server is gone: nothing was written.
        }
        throw;
    }
}

// SQLite prepares a kept statement again by itself when the schema changed;
// PostgreSQL prepares only statements that take values (no transaction
// control), and a kept one could not follow a table changed under it.
bool Connection::keepsPrepared(const QVariantList& binds) const
{
    return engine() == Engine::SQLite || !binds.isEmpty();
}

int Connection::exec(const QString& text, const QVariantList& binds)
{
    const QString sql = SqlDialect::withoutDateOrder(text, m_catalog);
    if (sql.isEmpty())
        return 0;
    if (!endsTransaction(sql))
        reopenWhenLost();
    return inWriteUnit(sql, [&] {
        if (!keepsPrepared(binds))
            return run(sql, binds).numRowsAffected();
        if (engine() == Engine::PostgreSQL)
            return QByteArray(PQcmdTuples(runOnServer(sql, binds).get())).toInt();
        return runOnSqlite(sql, binds).changes;
    });
}

QSqlQuery Connection::query(const QString& given, const QVariantList& binds)
{
    const QString sql = SqlDialect::withoutDateOrder(given, m_catalog);
    // Rows of a write read whole: its transaction ends before they are read.
    const bool alone = writesAlone(sql);
    return readAgainWhenLost(
        sql, [&] { return inWriteUnit(sql, [&] { return run(sql, binds, alone); }); });
}

QVariant Connection::scalar(const QString& sql, const QVariantList& binds)
{
    return firstValues(sql, binds, false).value(0);
}

QVariantList Connection::firstRow(const QString& sql, const QVariantList& binds)
{
    return firstValues(sql, binds, true);
}

void Connection::forEachRow(const QString& given, const QVariantList& binds,
                            const std::function<void(const QSqlQuery&)>& row)
{
    const QString sql = SqlDialect::withoutDateOrder(given, m_catalog);
    // The handler may run other statements while the rows are handed out;
    // once it has rows, a loss is not met by reading them again.
    bool handed = false;
    readAgainWhenLost(
        sql,
        [&] {
            return inWriteUnit(sql, [&] {
                if (!keepsPrepared(binds)) {
                    QSqlQuery q = run(sql, binds, true);
                    while (q.next()) {
                        handed = true;
                        row(q);
                    }
                    return true;
                }
                KeptRun kept = runKept(sql, binds);
                QSqlQuery& q = kept.query();
                while (q.next()) {
                    handed = true;
                    row(q);
                }
                return true;
            });
        },
        &handed);
}

QVariantList Connection::firstValues(const QString& given, const QVariantList& binds, bool wholeRow)
{
    const QString sql = SqlDialect::withoutDateOrder(given, m_catalog);
    const auto valuesOf = [wholeRow](QSqlQuery& q) {
        QVariantList values;
        if (q.next()) {
            const int columns = wholeRow ? q.record().count() : 1;
            for (int i = 0; i < columns; ++i)
                values.append(q.value(i));
        }
        return values;
    };
    return readAgainWhenLost(sql, [&] {
        return inWriteUnit(sql, [&] {
            if (!keepsPrepared(binds)) {
                QSqlQuery q = run(sql, binds);
                return valuesOf(q);
            }
            KeptRun kept = runKept(sql, binds);
            return valuesOf(kept.query());
        });
    });
}

QVariant Connection::insertReturningKey(const QString& insertSql, const QVariantList& binds,
                                        const QString& keyColumn)
{
    const QString sql =
        m_dialect->insertReturning(SqlDialect::withoutDateOrder(insertSql, m_catalog), keyColumn);
    reopenWhenLost();
    return inWriteUnit(sql, [&] {
        if (engine() == Engine::PostgreSQL)
            return PostgresCall::firstValue(runOnServer(sql, binds).get());
        return QVariant(runOnSqlite(sql, binds).lastKey);
    });
}

void Connection::runScript(const QString& text)
{
    runStatements(SqlDialect::splitScript(text));
}

void Connection::runStatements(const QStringList& statements)
{
    // A date-order statement of its own tells how the statements after it
    // write their dates.
    QString dateOrder;
    for (const QString& statement : statements) {
        try {
            if (SqlDialect::withoutDateOrder(statement, m_catalog).isEmpty()) {
                dateOrder = statement.trimmed() + QStringLiteral(";\n");
                continue;
            }
            exec(dateOrder + statement);
        } catch (const DbError& error) {
            // A connection lost or a wait refused is no fault of the statement.
            if (error.cause() != DbError::Cause::Statement)
                throw;
            throw DbError(error.text() + QStringLiteral("\n") + statement);
        }
    }
}
