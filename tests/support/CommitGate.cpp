/*
 * Makes a PostgreSQL server hold back commits of rows added to (or, with updates, changed in) a
 * table. A deferred constraint trigger takes a transaction-level advisory lock at COMMIT, while
 * the holder connection keeps that same lock at session level, so such commits block until open()
 * releases it; the destructor calls open(). waitFor() polls a query on the holder connection.
 */
#include "CommitGate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace TestSupport {

namespace {

// The advisory lock the gate holds while closed.
constexpr int kGateLock = 4242;

} // namespace

CommitGate::CommitGate(const Connection::Params& database, const QString& table, bool updates)
    : m_holder(Connection::open(database))
{
    // Plain statements on the driver: the body is no text for the program's dialect.
    QSqlQuery q(m_holder->database());
    // The && chain stops at the first failing statement, and m_closed then stays false, so open()
    // will not unlock.
    const bool made =
        q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION vorn_test_gate() RETURNS trigger AS "
                              "$$ BEGIN PERFORM pg_advisory_xact_lock(%1); RETURN NULL; END $$ "
                              "LANGUAGE plpgsql")
                   .arg(kGateLock)) &&
        q.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER vorn_test_gate AFTER %1 ON %2 "
                              "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                              "vorn_test_gate()")
                   .arg(updates ? QStringLiteral("INSERT OR UPDATE") : QStringLiteral("INSERT"),
                        table)) &&
        q.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kGateLock));
    if (!made)
        qWarning("closing the commit gate: %s", qPrintable(q.lastError().text()));
    m_closed = made;
}

CommitGate::~CommitGate()
{
    open();
}

void CommitGate::open()
{
    if (!m_closed)
        return;
    // Releasing the session lock lets each blocked trigger take the lock, so its commit finishes.
    m_holder->scalar(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kGateLock});
    m_closed = false;
}

bool CommitGate::waitFor(const QString& sql, const QVariant& value)
{
    // 600 tries 50 ms apart bound the wait to about 30 seconds.
    for (int i = 0; i < 600; ++i) {
        // Both sides are compared as text, so a count of 3 matches a value of 3 or "3".
        if (m_holder->scalar(sql).toString() == value.toString())
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace TestSupport
