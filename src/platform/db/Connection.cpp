#include "platform/db/Connection.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlScan.h"
#include "platform/db/SqliteFunctions.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAtomicInteger>
#include <QDebug>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QThread>

struct Connection::SqliteExtras
{
    sqlite3* handle = nullptr; // the driver's, asked once: it stays while the connection is open
    SqliteFunctions functions;
    std::unordered_map<QByteArray, sqlite3_stmt*> statements;
    // The kept statement of a text as the program hands it to a write, found
    // by that text alone: rows are written by the thousand, each text
    // converted and looked up once.
    QHash<QString, sqlite3_stmt*> writes;
    // The same, for the texts sent lately as the very same strings.
    SameTextMemo<sqlite3_stmt*> recentWrites;
    // The texts a write binds, by position (Connection::bindSqlite).
    std::vector<QByteArray> boundTexts;

    void forgetWrites()
    {
        writes.clear();
        recentWrites.clear();
    }
    void finalizeStatements()
    {
        forgetWrites();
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

// The channel every write transaction of the program notifies on commit.
const QString kChangesChannel = QStringLiteral("vorn_changes");

QString quotedName(QString name)
{
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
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

// The server probes the workstation the same way, so that a workstation cut
// off while holding the write lock frees it within a minute.
const QList<std::pair<QString, QString>> kServerKeepalives = {
    {QStringLiteral("tcp_keepalives_idle"), QStringLiteral("20")},
    {QStringLiteral("tcp_keepalives_interval"), QStringLiteral("10")},
    {QStringLiteral("tcp_keepalives_count"), QStringLiteral("3")}};

QString lostText()
{
    return QStringLiteral("З'єднання з базою даних втрачено. Спробуйте ще раз: програма "
                          "з'єднається з сервером знову.");
}

QString lockWaitText(int milliseconds)
{
    return QStringLiteral("Інша робоча станція саме записує дані в базу й не закінчила за %1 с. "
                          "Нічого не записано; спробуйте ще раз.")
        .arg((milliseconds + 999) / 1000);
}

QString outcomeUnknownText()
{
    return QStringLiteral(
        "З'єднання з базою даних втрачено саме тоді, коли сервер записував зміни, і дізнатися, "
        "чи їх записано, не вдалося. Не вводьте їх знову наосліп: коли з'єднання відновиться, "
        "перечитайте список і перевірте, чи є в ньому цей запис.");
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
    if (m_sqlite)
        m_sqlite->forgetWrites();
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
    if (sqlite3* handle = driverSqliteHandle()) {
        m_sqlite = std::make_unique<SqliteExtras>();
        m_sqlite->handle = handle;
        m_sqlite->functions.registerOn(handle);
    }
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    query(QStringLiteral("PRAGMA journal_mode = WAL"));
}

void Connection::setWriteLockWait(int milliseconds)
{
    m_params.writeLockWaitMs = std::max(0, milliseconds);
    if (sqlite3* handle = sqliteHandle())
        sqlite3_busy_timeout(handle, m_params.writeLockWaitMs);
}

void Connection::preparePostgres()
{
    // The session's own lock wait, which a write transaction's wait for the
    // write lock replaces for that one statement; a transaction left idle
    // by its workstation is ended by the server.
    QString settings = QStringLiteral("SELECT current_setting('lock_timeout')");
    QVariantList values;
    for (const auto& [name, value] : kServerKeepalives) {
        settings += QStringLiteral(", set_config(?, ?, false)");
        values << name << value;
    }
    if (PQserverVersion(postgresHandle()) >= 90600) {
        settings += QStringLiteral(", set_config(?, ?, false)");
        values << QStringLiteral("idle_in_transaction_session_timeout")
               << QString::number(m_params.idleTransactionMs);
    }
    m_sessionLockTimeout = scalar(settings, values).toString();
    exec(QStringLiteral("SET standard_conforming_strings = on"));
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    chooseCollation();
}

// The Ukrainian ICU collation orders and folds text alike whatever the
// database's locale. Without it every statement naming it would fail: the
// connection compares text by another collation and says so.
void Connection::chooseCollation()
{
    const auto hasIcu = [this] {
        return scalar(QStringLiteral("SELECT to_regcollation('\"uk-x-icu\"') IS NOT NULL"))
            .toBool();
    };
    if (!hasIcu()) {
        // Declared where the server has ICU and the login may create it.
        QSqlQuery create(m_db);
        create.exec(QStringLiteral(
            "CREATE COLLATION IF NOT EXISTS \"uk-x-icu\" (provider = icu, locale = 'uk')"));
    }
    if (hasIcu())
        return;
    QString collation = QStringLiteral("\"default\"");
    m_shortcoming = QStringLiteral("Сервер бази даних не має українського порівняння тексту ICU "
                                   "(\"uk-x-icu\"), і програма не може його створити. ");
    if (lowersCyrillic(collation)) {
        m_shortcoming += QStringLiteral("Списки впорядковуються, а пошук без урахування великих і "
                                        "малих літер іде за правилами самої бази даних.");
    } else if (const auto [name, locale] = cyrillicCollation(); !name.isEmpty()) {
        collation = quotedName(name);
        m_shortcoming += QStringLiteral("Списки впорядковуються, а пошук без урахування великих і "
                                        "малих літер іде за правилами мови сервера %1.")
                             .arg(locale);
    } else {
        m_shortcoming += QStringLiteral("Пошук без урахування великих і малих літер розрізняє "
                                        "великі й малі кириличні літери: ні база даних, ні "
                                        "сервер їх не знають.");
    }
    m_ownDialect = SqlDialect::postgresWithCollation(collation);
    m_dialect = m_ownDialect.get();
    m_ordered.clear();
}

bool Connection::lowersCyrillic(const QString& collation)
{
    static const QString capitals = QStringLiteral("ҐЄІЇЁЪ"), small = QStringLiteral("ґєіїёъ");
    return scalar(QStringLiteral("SELECT lower(CAST(? AS text) COLLATE %1)").arg(collation),
                  {capitals})
               .toString() == small;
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

struct Connection::KeptStatement
{
    QSqlQuery query;
    bool lent = false;
};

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

namespace {

// A text bound in UTF-8, as the catalogue keeps it (SQLite's own conversion
// of a UTF-16 text costs several times Qt's), written straight into memory
// the statement takes over rather than copied once more.
void bindUtf8(sqlite3_stmt* statement, int position, const QString& text,
              std::vector<QByteArray>* texts)
{
    thread_local QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    if (texts) {
        if (texts->size() < size_t(position))
            texts->resize(size_t(position));
        QByteArray& kept = (*texts)[size_t(position - 1)];
        kept.resize(utf8.requiredSpace(text.size()));
        const char* end = utf8.appendToBuffer(kept.data(), text);
        sqlite3_bind_text64(statement, position, kept.constData(),
                            sqlite3_uint64(end - kept.constData()), SQLITE_STATIC, SQLITE_UTF8);
        return;
    }
    auto* bytes =
        static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(utf8.requiredSpace(text.size())) + 1));
    if (!bytes) {
        const QByteArray copied = text.toUtf8();
        sqlite3_bind_text64(statement, position, copied.constData(), sqlite3_uint64(copied.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const char* end = utf8.appendToBuffer(bytes, text);
    sqlite3_bind_text64(statement, position, bytes, sqlite3_uint64(end - bytes), sqlite3_free,
                        SQLITE_UTF8);
}

} // namespace

void Connection::bindSqlite(sqlite3_stmt* statement, const QVariantList& binds) const
{
    bindSqlite(statement, binds, nullptr);
}

void Connection::bindSqlite(sqlite3_stmt* statement, const QVariantList& binds,
                            std::vector<QByteArray>* texts) const
{
    for (int i = 0; i < binds.size(); ++i) {
        // What a row mostly holds is bound as it stands; the rest as the
        // dialect makes it ready.
        const QVariant& bind = binds[i];
        switch (bind.isNull() ? QMetaType::UnknownType : bind.typeId()) {
        case QMetaType::Int:
            sqlite3_bind_int64(statement, i + 1, *static_cast<const int*>(bind.constData()));
            continue;
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, i + 1, *static_cast<const qint64*>(bind.constData()));
            continue;
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, *static_cast<const double*>(bind.constData()));
            continue;
        case QMetaType::QString:
            if (const auto& text = *static_cast<const QString*>(bind.constData());
                !text.contains(QChar(u'\0'))) {
                bindUtf8(statement, i + 1, text, texts);
                continue;
            }
            break;
        default:
            break;
        }
        const QVariant value = m_dialect->bindValue(bind);
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default:
            bindUtf8(statement, i + 1, value.toString(), texts);
        }
    }
}

std::optional<Connection::SqliteWrite> Connection::runOnSqlite(const QString& sql,
                                                               const QVariantList& binds)
{
    sqlite3* handle = sqliteHandle();
    if (!handle)
        return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_stmt* const* recent = m_sqlite->recentWrites.find(sql))
        statement = *recent;
    else if (const auto known = m_sqlite->writes.constFind(sql); known != m_sqlite->writes.cend())
        statement = *known;
    else if ((statement = keptSqliteStatement(orderedAlike(sql).toUtf8())))
        m_sqlite->writes.insert(sql, statement);
    if (!statement || sqlite3_stmt_busy(statement))
        return std::nullopt;
    m_sqlite->recentWrites.remember(sql, statement);
    noteWrites(sql);
    const auto reset = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    // Its texts stay in boundTexts until the reset: the run ends here.
    bindSqlite(statement, binds, &m_sqlite->boundTexts);
    int step = sqlite3_step(statement);
    while (step == SQLITE_ROW)
        step = sqlite3_step(statement);
    if (step != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)),
             QString::number(sqlite3_extended_errcode(handle)));
    return SqliteWrite{sqlite3_changes(handle), sqlite3_last_insert_rowid(handle)};
}

PostgresCall::Result Connection::runOnServer(const QString& sql, const QVariantList& binds)
{
    noteWrites(sql);
    pg_conn* handle = postgresHandle();
    if (!handle)
        throw DbError(lostText(), DbError::Cause::ConnectionLost);
    PostgresCall::Result result =
        m_serverStatements.run(handle, orderedAlike(sql), PostgresCall::Params(binds, *m_dialect));
    if (!PostgresCall::succeeded(result.get()))
        fail(PostgresCall::reasonOf(handle, result.get()), PostgresCall::codeOf(result.get()));
    return result;
}

void Connection::sendKeptRead(const QString& sql, const QVariantList& binds)
{
    pg_conn* handle = postgresHandle();
    if (!handle)
        throw DbError(lostText(), DbError::Cause::ConnectionLost);
    PostgresCall::Result refused;
    if (!m_serverStatements.send(handle, sql, PostgresCall::Params(binds, *m_dialect), refused))
        fail(PostgresCall::reasonOf(handle, refused.get()), PostgresCall::codeOf(refused.get()));
}

bool Connection::keptReadFailed(const QString& sql, const QString& code)
{
    return m_serverStatements.failed(sql, code);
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

const Connection::WriteScan& Connection::writeScan(const QString& sql)
{
    constexpr qsizetype kScansKept = 1024;
    if (const WriteScan* recent = m_recentScans.find(sql))
        return *recent;
    if (const auto known = m_writeScans.constFind(sql); known != m_writeScans.cend()) {
        m_recentScans.remember(sql, *known);
        return *known;
    }
    if (m_writeScans.size() >= kScansKept)
        m_writeScans.clear();
    WriteScan scan{SqlScan::rowsWritten(sql),
                   {},
                   {},
                   SqlScan::writesRows(sql),
                   SqlScan::changesCatalogue(sql)};
    scan.table = scan.rows.table.toLower();
    if (scan.rows.kind == SqlScan::RowsWritten::Kind::Table)
        scan.writtenAt = tableWrittenAt(scan.table);
    m_recentScans.remember(sql, scan);
    return *m_writeScans.insert(sql, scan);
}

void Connection::countWrite(const WriteScan& scan)
{
    switch (scan.rows.kind) {
    case SqlScan::RowsWritten::Kind::None:
        return;
    case SqlScan::RowsWritten::Kind::Table:
        *scan.writtenAt = ++m_writesSent;
        return;
    case SqlScan::RowsWritten::Kind::Any:
        m_anyTableWrittenAt = ++m_writesSent;
        return;
    }
}

bool Connection::wroteSince(const QString& table, quint64 write) const
{
    if (m_anyTableWrittenAt >= write)
        return true;
    if (const std::shared_ptr<quint64>* cell = m_tableCells.find(table))
        return **cell >= write;
    std::shared_ptr<quint64> cell = tableWrittenAt(table.toLower());
    m_tableCells.remember(table, cell);
    return *cell >= write;
}

std::shared_ptr<quint64> Connection::tableWrittenAt(const QString& lowerName) const
{
    std::shared_ptr<quint64>& cell = m_tableWrittenAt[lowerName];
    if (!cell)
        cell = std::make_shared<quint64>(0);
    return cell;
}

void Connection::noteWrites(const QString& sql)
{
    const WriteScan& scan = writeScan(sql);
    countWrite(scan);
    if (scan.changesCatalogue)
        m_catalogueAnswers.reset();
    if (m_depth == 0)
        return;
    // Levels without a savepoint count what they write (limitSavepoints).
    const bool counting = m_savepointLevels != kEveryLevel;
    const bool postgres = engine() == Engine::PostgreSQL;
    if (!counting && (m_wroteRows || !postgres))
        return;
    if (postgres)
        m_wroteRows = m_wroteRows || scan.writesRows;
    if (scan.writesRows)
        ++m_writes;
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
        if (const auto written = runOnSqlite(sql, binds))
            return written->changes;
        KeptRun kept = runKept(sql, binds);
        return kept.query().numRowsAffected();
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
        if (const auto written = runOnSqlite(sql, binds))
            return QVariant(written->lastKey);
        KeptRun kept = runKept(sql, binds);
        QSqlQuery& q = kept.query();
        return m_dialect->keyFromLastInsertId() ? q.lastInsertId()
               : q.next()                       ? q.value(0)
                                                : QVariant();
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

QString Connection::cyrillicLocale()
{
    return cyrillicCollation().second;
}

std::pair<QString, QString> Connection::cyrillicCollation()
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
    for (const auto& candidate : std::as_const(found))
        if (lowersCyrillic(quotedName(candidate.first)))
            return candidate;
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

// The outermost level takes the database's one write lock before anything
// else: SQLite's own (BEGIN IMMEDIATE), on PostgreSQL a transaction-scoped
// advisory lock every workstation's write transaction takes first. Writers
// queue in one order, so numbers and keys read as "the largest plus one" are
// seen by the next writer, and no two writers wait for each other's rows.
// A writer waits writeLockWait() at most, so one workstation that hangs with
// the lock stops no other for longer.
void Connection::beginLevel()
{
    if (m_depth > 0) {
        if (isSavepoint(m_depth))
            exec(QStringLiteral("SAVEPOINT vorn_level_%1").arg(m_depth));
        m_levelStarts.emplace_back(m_writes, m_failures);
        ++m_depth;
        return;
    }
    beginOnLiveConnection([this] { beginWrite(); });
    m_commitUnknown = false;
    m_levelStarts.assign(1, {m_writes, m_failures});
    ++m_depth;
}

// The server dropped the connection while it was idle (restarted, ended the
// session): nothing was begun, so the write begins anew on a new connection.
template <typename Begin> void Connection::beginOnLiveConnection(Begin begin)
{
    try {
        begin();
    } catch (const DbError& error) {
        if (error.cause() != DbError::Cause::ConnectionLost || !reopenWhenLost())
            throw;
        begin();
    }
}

void Connection::limitSavepoints(int levels)
{
    if (m_depth > 0)
        m_savepointLevels = std::max(levels, 0);
}

void Connection::beginWrite()
{
    if (engine() == Engine::SQLite) {
        exec(QStringLiteral("BEGIN IMMEDIATE")); // waits the busy timeout at most
        return;
    }
    exec(QStringLiteral("BEGIN"));
    try {
        // The wait is bounded for this statement alone. Each query runs
        // before the one around it (a subquery calling a volatile function is
        // never merged into its outer query): the innermost sets the bound,
        // the middle one waits for the lock, the outer one gives the rest of
        // the transaction the session's own bound back.
        exec(QStringLiteral("SELECT set_config('lock_timeout', ?, true) FROM (SELECT "
                            "pg_advisory_xact_lock(hashtext('vorn.write')) FROM (SELECT "
                            "set_config('lock_timeout', ?, true)) AS bounded) AS locked"),
             {m_sessionLockTimeout, QString::number(m_params.writeLockWaitMs)});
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

void Connection::commitLevel()
{
    Q_ASSERT(m_depth > 0);
    const int level = m_depth - 1;
    if (m_owedLevel >= 0 && level >= m_owedLevel)
        throw DbError(QStringLiteral("Частину запису скасовано, тож його не можна зберегти: "
                                     "запис слід скасувати цілком."));
    if (isSavepoint(level)) {
        exec(QStringLiteral("RELEASE SAVEPOINT vorn_level_%1").arg(level));
    } else if (level == 0) {
        commitWrite();
        endTransaction();
    }
    m_depth = level;
    if (m_levelStarts.size() > size_t(level))
        m_levelStarts.resize(size_t(level));
    endLevel(level + 1, LevelEnd::Committed);
}

void Connection::endTransaction()
{
    m_savepointLevels = kEveryLevel;
    m_owedLevel = -1;
    m_levelStarts.clear();
}

// A COMMIT may reach the server and its answer be lost with the connection:
// the transaction is then asked after on a new session before the commit
// counts as failed, so that work the server committed is not done twice.
void Connection::commitWrite()
{
    const QVariant transactionId = announceCommit();
    m_wroteRows = false;
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError& error) {
        if (error.cause() != DbError::Cause::ConnectionLost || transactionId.isNull())
            throw;
        switch (commitOutcome(transactionId)) {
        case CommitOutcome::Committed:
            qWarning().noquote() << "database: the answer to a commit was lost; it was committed";
            return;
        case CommitOutcome::Aborted:
            throw;
        case CommitOutcome::Unknown:
            m_commitUnknown = true;
            throw DbError(outcomeUnknownText(), DbError::Cause::OutcomeUnknown);
        }
    }
}

// One round trip: the notice heard by every connection of the database that
// listens, once committed, and the id to ask after.
QVariant Connection::announceCommit()
{
    if (!m_wroteRows || engine() != Engine::PostgreSQL)
        return {};
    if (PQserverVersion(postgresHandle()) < 100000) {
        exec(QStringLiteral("NOTIFY ") + kChangesChannel);
        return {};
    }
    return firstRow(QStringLiteral("SELECT pg_notify('%1', ''), txid_current_if_assigned()")
                        .arg(kChangesChannel))
        .value(1);
}

// The old session's server process may still be finishing the commit when
// the new session asks ("in progress"): it is asked again until the bound.
Connection::CommitOutcome Connection::commitOutcome(const QVariant& transactionId)
{
    QElapsedTimer asking;
    asking.start();
    for (;;) {
        try {
            if (connectionLost())
                reopen();
            const QString status =
                scalar(QStringLiteral("SELECT txid_status(CAST(? AS bigint))"), {transactionId})
                    .toString();
            if (status == QLatin1String("committed"))
                return CommitOutcome::Committed;
            if (status == QLatin1String("aborted"))
                return CommitOutcome::Aborted;
            if (status != QLatin1String("in progress"))
                return CommitOutcome::Unknown; // too old for the server to remember
        } catch (const DbError& error) {
            if (error.cause() != DbError::Cause::ConnectionLost)
                return CommitOutcome::Unknown;
        }
        if (asking.elapsed() >= m_params.lostAfterMs)
            return CommitOutcome::Unknown;
        QThread::msleep(200);
    }
}

void Connection::rollbackLevel()
{
    Q_ASSERT(m_depth > 0);
    const int level = m_depth - 1;
    // The level ends whatever the server answers, so that later work starts
    // clean; the catalogue it may have changed is read again.
    m_depth = level;
    m_catalogueAnswers.reset();
    if (level > 0 && !isSavepoint(level)) {
        const auto start = m_levelStarts.size() > size_t(level) ? m_levelStarts[size_t(level)]
                                                                : std::pair<quint64, quint64>{0, 0};
        m_levelStarts.resize(std::min(m_levelStarts.size(), size_t(level)));
        const bool undone =
            m_owedLevel < 0 && m_writes == start.first && m_failures == start.second;
        if (undone)
            return endLevel(level + 1, LevelEnd::RolledBack); // it wrote nothing: nothing to undo
        int owed = level - 1;
        while (owed > 0 && !isSavepoint(owed))
            --owed;
        m_owedLevel = m_owedLevel < 0 ? owed : std::min(m_owedLevel, owed);
        return owe(level + 1);
    }
    // Last, once the server has rolled back: its datasets read what it holds.
    // After a commit whose outcome is unknown they learn that too: nothing
    // of the level's work is laid back to be saved again.
    const LevelEnd end = level == 0 && std::exchange(m_commitUnknown, false)
                             ? LevelEnd::OutcomeUnknown
                             : LevelEnd::RolledBack;
    const auto tell = qScopeGuard([this, level, end] { endLevel(level + 1, end); });
    const auto release = qScopeGuard([this] { m_failedQuery = QSqlQuery(); });
    if (m_levelStarts.size() > size_t(level))
        m_levelStarts.resize(size_t(level));
    if (level == 0) {
        m_wroteRows = false;
        endTransaction();
        exec(QStringLiteral("ROLLBACK"));
    } else {
        if (m_owedLevel >= level)
            m_owedLevel = -1;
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
// The datasets of a level that went back without a savepoint drop the
// record it began and wait, with what they took in, for the enclosing
// level that undoes its work.
void Connection::owe(int depth)
{
    if (m_joined.size() >= size_t(depth))
        for (const QPointer<Dataset>& dataset : std::as_const(m_joined[size_t(depth) - 1]))
            if (dataset)
                dataset->dropRecordBegunIn(depth);
    endLevel(depth, LevelEnd::Committed);
}

void Connection::endLevel(int depth, LevelEnd end)
{
    if (m_joined.size() < size_t(depth))
        return;
    const QList<QPointer<Dataset>> joined = std::move(m_joined[size_t(depth) - 1]);
    m_joined.resize(size_t(depth) - 1);
    const bool committed = end == LevelEnd::Committed;
    if (!committed)
        for (const QPointer<Dataset>& dataset : joined)
            if (dataset)
                dataset->dropRecordBegunIn(depth);
    for (const QPointer<Dataset>& dataset : joined) {
        if (!dataset)
            continue;
        if (committed)
            joinLevel(*dataset);
        dataset->levelEnded(depth, end);
    }
}

sqlite3* Connection::sqliteHandle() const
{
    return m_sqlite ? m_sqlite->handle : nullptr;
}

sqlite3* Connection::driverSqliteHandle() const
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
