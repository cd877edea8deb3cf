/*
 * Drives the holder program over its standard input and output. The constructor starts the program
 * and waits for its "locked" line, `command` writes one line and reads one answer line, and
 * `stop`, `resume` and `kill` act on the process by signal.
 */
#include "HolderProcess.h"

#include <QDeadlineTimer>

#include <csignal>

namespace TestSupport {

HolderProcess::HolderProcess(const Connection::Params& params, int idleTransactionMs)
{
    QStringList args;
    if (params.engine == Engine::SQLite)
        args << QStringLiteral("sqlite") << params.file;
    else
        args << QStringLiteral("postgresql") << params.host << QString::number(params.port)
             << params.database << params.login << QString::number(idleTransactionMs);
    // Forwarding keeps the holder's stderr visible in the test output, while stdout stays free for
    // the answers read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(VORN_TEST_HOLDER), args);
    // The holder counts as locked only when it starts within two minutes and its first line is
    // exactly "locked".
    m_locked = m_process.waitForStarted(120000) && readLine(120000) == QLatin1String("locked");
}

HolderProcess::~HolderProcess()
{
    kill();
}

QString HolderProcess::readLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        // Waits for what is left of the deadline, but never less than 1 ms, so a zero or -1
        // remaining time never becomes an endless wait.
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString HolderProcess::command(const QString& line, int timeoutMs)
{
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    m_process.waitForBytesWritten(timeoutMs);
    return readLine(timeoutMs);
}

void HolderProcess::stop()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void HolderProcess::resume()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

void HolderProcess::kill()
{
    // Returns at once when the process has already ended, so the destructor after an explicit
    // kill() does not wait.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(30000);
}

} // namespace TestSupport
