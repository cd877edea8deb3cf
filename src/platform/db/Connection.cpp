#include "platform/db/Connection.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqliteFunctions.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAtomicInteger>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

struct Connection::SqliteExtras
{
    SqliteFunctions functions;
    std::unordered_map<QByteArray, sqlite3_stmt*> statements;

    void finalizeStatements()
    {
        for (auto it = statements.begin(); it != statements.end();)
            if (!sqlite3_stmt_busy(it->second)) {
                sqlite3_finalize(it->second);
                it = statements.erase(it);
            } else {
                ++it;
            }
    }
};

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
        // Two processes on one file wait for each other instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection->m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.login);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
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

sqlite3_stmt* Connection::keptSqliteStatement(const QByteArray& text)
{
    constexpr size_t kKept = 128;
    sqlite3* handle = sqliteHandle();
    if (!m_sqlite || !handle)
        return nullptr;
    auto& statements = m_sqlite->statements;
    if (const auto kept = statements.find(text); kept != statements.end())
        return sqlite3_stmt_busy(kept->second) ? nullptr : kept->second;
    if (statements.size() >= kKept)
        m_sqlite->finalizeStatements();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    statements.emplace(text, statement);
    return statement;
}

void Connection::prepareSqlite()
{
    if (sqlite3* handle = sqliteHandle()) {
        m_sqlite = std::make_unique<SqliteExtras>();
        m_sqlite->functions.registerOn(handle);
    }
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    query(QStringLiteral("PRAGMA journal_mode = WAL"));
}

void Connection::preparePostgres()
{
    exec(QStringLiteral("SET standard_conforming_strings = on"));
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    const QVariant collation =
        scalar(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'uk-x-icu'"));
    if (collation.isNull()) {
        // A server without the ICU entry: try to declare it (needs ICU and the right).
        QSqlQuery create(m_db);
        create.exec(QStringLiteral(
            "CREATE COLLATION IF NOT EXISTS \"uk-x-icu\" (provider = icu, locale = 'uk')"));
    }
}

void Connection::fail(QSqlQuery&& q)
{
    QString reason = reasonOf(q.lastError());
    if (reason.isEmpty() && !m_db.isOpen())
        reason = QStringLiteral("З'єднання з базою даних втрачено.");
    // Kept until the transaction ends: PostgreSQL frees the statement only then.
    m_failedQuery = std::move(q);
    throw DbError(reason);
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString text = m_dialect->orderedAlike(sql);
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

QSqlQuery& Connection::runKept(const QString& sql, const QVariantList& binds)
{
    constexpr size_t kPreparedKept = 256;
    auto kept = m_prepared.find(sql);
    if (kept == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(m_dialect->orderedAlike(sql)))
            fail(std::move(*q));
        if (m_prepared.size() >= kPreparedKept)
            m_prepared.clear();
        kept = m_prepared.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& q = *kept->second;
    for (qsizetype i = 0; i < binds.size(); ++i)
        q.bindValue(int(i), m_dialect->bindValue(binds.at(i)));
    if (!q.exec()) {
        QSqlQuery failed = std::move(q);
        m_prepared.erase(kept);
        fail(std::move(failed));
    }
    return q;
}

// SQLite prepares a kept statement again by itself when the schema changed;
// PostgreSQL prepares only statements that take values (no transaction
// control), and a kept one could not follow a table changed under it.
bool Connection::keepsPrepared(const QVariantList& binds) const
{
    return engine() == Engine::SQLite || !binds.isEmpty();
}

int Connection::exec(const QString& sql, const QVariantList& binds)
{
    if (SqlDialect::isIgnoredStatement(sql))
        return 0;
    if (!keepsPrepared(binds))
        return run(sql, binds).numRowsAffected();
    QSqlQuery& q = runKept(sql, binds);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QSqlQuery Connection::query(const QString& sql, const QVariantList& binds)
{
    return run(sql, binds);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& binds)
{
    return firstValues(sql, binds, false).value(0);
}

QVariantList Connection::firstRow(const QString& sql, const QVariantList& binds)
{
    return firstValues(sql, binds, true);
}

void Connection::forEachRow(const QString& sql, const QVariantList& binds,
                            const std::function<void(const QSqlQuery&)>& row)
{
    if (!keepsPrepared(binds)) {
        QSqlQuery q = run(sql, binds);
        while (q.next())
            row(q);
        return;
    }
    QSqlQuery& q = runKept(sql, binds);
    const auto finish = qScopeGuard([&q] { q.finish(); });
    while (q.next())
        row(q);
}

QVariantList Connection::firstValues(const QString& sql, const QVariantList& binds, bool wholeRow)
{
    const auto valuesOf = [wholeRow](QSqlQuery& q) {
        QVariantList values;
        if (q.next()) {
            const int columns = wholeRow ? q.record().count() : 1;
            for (int i = 0; i < columns; ++i)
                values.append(q.value(i));
        }
        return values;
    };
    if (!keepsPrepared(binds)) {
        QSqlQuery q = run(sql, binds);
        return valuesOf(q);
    }
    QSqlQuery& q = runKept(sql, binds);
    const QVariantList values = valuesOf(q);
    q.finish();
    return values;
}

QVariant Connection::insertReturningKey(const QString& insertSql, const QVariantList& binds,
                                        const QString& keyColumn)
{
    QSqlQuery& q = runKept(m_dialect->insertReturning(insertSql, keyColumn), binds);
    const QVariant key = m_dialect->keyFromLastInsertId() ? q.lastInsertId()
                         : q.next()                       ? q.value(0)
                                                          : QVariant();
    q.finish();
    return key;
}

void Connection::runScript(const QString& text)
{
    const QStringList statements = SqlDialect::splitScript(text);
    for (const QString& statement : statements) {
        try {
            exec(statement);
        } catch (const DbError& error) {
            throw DbError(error.text() + QStringLiteral("\n") + statement);
        }
    }
}

QString Connection::cyrillicLocale()
{
    // Ukrainian first, then other languages written in Cyrillic, then the
    // neutral UTF-8 locales (glibc's C.UTF-8 knows every letter's case).
    QSqlQuery candidates = query(QStringLiteral(
        "SELECT collname, collctype FROM pg_collation WHERE collprovider = 'c' "
        "AND collencoding IN (-1, pg_char_to_encoding('UTF8')) AND collcollate = collctype "
        "AND collctype ~* '[.]utf-?8$' ORDER BY CASE WHEN collctype ~* '^uk_' THEN 0 "
        "WHEN collctype ~* '^(ru|be|bg)_' THEN 1 WHEN collctype ~* '^(c|en_us)[.]' THEN 2 "
        "ELSE 3 END, collctype"));
    QList<std::pair<QString, QString>> found;
    while (candidates.next())
        found.append({candidates.value(0).toString(), candidates.value(1).toString()});
    static const QString capitals = QStringLiteral("ҐЄІЇЁЪ"), small = QStringLiteral("ґєіїёъ");
    for (const auto& [name, locale] : std::as_const(found)) {
        QString quoted = name;
        quoted.replace(u'"', QStringLiteral("\"\""));
        if (scalar(QStringLiteral("SELECT lower(CAST(? AS text) COLLATE \"%1\")").arg(quoted),
                   {capitals})
                .toString() == small)
            return locale;
    }
    return {};
}

void Connection::createDatabase(const QString& name)
{
    if (engine() != Engine::PostgreSQL)
        throw DbError(QStringLiteral("Бази даних створюються лише на сервері PostgreSQL."));
    const auto literal = [](QString text, QChar quote) {
        text.replace(quote, QString(2, quote));
        return quote + text + quote;
    };
    QString sql = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                      .arg(literal(name, u'"'));
    const QString locale = cyrillicLocale();
    if (!locale.isEmpty())
        sql += QStringLiteral(" LC_COLLATE %1 LC_CTYPE %1").arg(literal(locale, u'\''));
    exec(sql);
}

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
    // The transactions still running and the next one to finish: each
    // transaction that ends changes them.
    return scalar(QStringLiteral("SELECT txid_current_snapshot()::text")).toByteArray();
}

bool Connection::tableExists(const QString& table)
{
    return m_dialect->tableExists(m_db, table);
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return m_dialect->columnExists(m_db, table, column);
}

// The outermost level takes the database's one write lock before anything
// else: SQLite's own (BEGIN IMMEDIATE), on PostgreSQL a transaction-scoped
// advisory lock every workstation's write transaction takes first. Writers
// queue in one order, so numbers and keys read as "the largest plus one" are
// seen by the next writer, and no two writers wait for each other's rows.
void Connection::beginLevel()
{
    if (m_depth > 0) {
        exec(QStringLiteral("SAVEPOINT vorn_level_%1").arg(m_depth));
        ++m_depth;
        return;
    }
    if (engine() == Engine::SQLite) {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        exec(QStringLiteral("BEGIN"));
        try {
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('vorn.write'))"));
        } catch (const DbError&) {
            const auto release = qScopeGuard([this] { m_failedQuery = QSqlQuery(); });
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
                // The server is gone: nothing was written.
            }
            throw;
        }
    }
    ++m_depth;
}

void Connection::commitLevel()
{
    Q_ASSERT(m_depth > 0);
    const int level = m_depth - 1;
    if (level == 0)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT vorn_level_%1").arg(level));
    m_depth = level;
    endLevel(level + 1, true);
}

void Connection::rollbackLevel()
{
    Q_ASSERT(m_depth > 0);
    const int level = m_depth - 1;
    // The level ends whatever the server answers, so that later work starts clean.
    m_depth = level;
    // Last, once the server has rolled back: its datasets read what it holds.
    const auto tell = qScopeGuard([this, level] { endLevel(level + 1, false); });
    const auto release = qScopeGuard([this] { m_failedQuery = QSqlQuery(); });
    if (level == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT vorn_level_%1").arg(level));
        exec(QStringLiteral("RELEASE SAVEPOINT vorn_level_%1").arg(level));
    }
}

void Connection::joinLevel(Dataset& dataset)
{
    if (m_depth == 0)
        return;
    if (m_joined.size() < size_t(m_depth))
        m_joined.resize(size_t(m_depth));
    QList<QPointer<Dataset>>& joined = m_joined[size_t(m_depth) - 1];
    if (!joined.contains(&dataset))
        joined.append(&dataset);
}

// A committed level's datasets join the enclosing one: its rollback undoes
// their changes too. The list is taken first, so that a dataset reading
// again while it is told joins the level it reads in.
void Connection::endLevel(int depth, bool committed)
{
    if (m_joined.size() < size_t(depth))
        return;
    const QList<QPointer<Dataset>> joined = std::move(m_joined[size_t(depth) - 1]);
    m_joined.resize(size_t(depth) - 1);
    if (!committed)
        for (const QPointer<Dataset>& dataset : joined)
            if (dataset)
                dataset->dropRecordBegunIn(depth);
    for (const QPointer<Dataset>& dataset : joined) {
        if (!dataset)
            continue;
        if (committed)
            joinLevel(*dataset);
        dataset->levelEnded(depth, committed);
    }
}

sqlite3* Connection::sqliteHandle() const
{
    if (engine() != Engine::SQLite)
        return nullptr;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

pg_conn* Connection::postgresHandle() const
{
    if (engine() != Engine::PostgreSQL)
        return nullptr;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}
