#include "platform/db/ConnectionImpl.h"

#include "platform/db/Dataset.h"

#include <libpq-fe.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

using namespace ConnectionDetail;

namespace {

QString outcomeUnknownText()
{
    return QStringLiteral(
        "З'єднання з базою даних втрачено саме тоді, коли сервер записував зміни, і дізнатися, "
        "чи їх записано, не вдалося. Не вводьте їх знову наосліп: коли з'єднання відновиться, "
        "перечитайте список і перевірте, чи є в ньому цей запис.");
}

} // namespace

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
