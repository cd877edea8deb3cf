#pragma once

#include "platform/db/Connection.h"

#include <QProcess>
#include <QString>

namespace TestSupport {

// Another workstation's write transaction in a process of its own (the
// holder program, tests/support/holder): it takes the write lock and holds
// it until told to commit, and it can be stopped, killed or cut off by the
// server, as a thread of the test's own process cannot be.
class HolderProcess
{
public:
    // Starts the holder on the database; locked() tells whether it took the
    // lock. On PostgreSQL its session ends a transaction left idle for
    // `idleTransactionMs`: by default far longer than a test holds it on the
    // busiest machine; a test of the server's bound gives its own.
    explicit HolderProcess(const Connection::Params& params, int idleTransactionMs = 600000);
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool locked() const { return m_locked; }
    // Sends one command ("exec <sql>", "commit") and returns the holder's
    // answer ("done", "committed", "failed: …"; empty when none came).
    QString command(const QString& line, int timeoutMs = 120000);
    void stop();   // SIGSTOP: the workstation hangs with what it holds
    void resume(); // SIGCONT
    void kill();   // SIGKILL; returns when the process is gone

private:
    QString readLine(int timeoutMs);

    QProcess m_process;
    bool m_locked = false;
};

} // namespace TestSupport
