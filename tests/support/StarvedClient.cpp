#include "StarvedClient.h"

#include <QProcess>
#include <QThread>

#include <csignal>

namespace TestSupport {

StarvedClient::StarvedClient(int runMs, int periodMs) : m_runMs(runMs), m_periodMs(periodMs) {}

QString StarvedClient::createCatalogue(const Connection::Params& database,
                                       const QString& workFolder, const QString& login,
                                       const QString& password) const
{
    return run({QStringLiteral("catalogue"), workFolder, login, password}, database);
}

QString StarvedClient::loadDump(const Connection::Params& database, const QString& file) const
{
    return run({QStringLiteral("dump"), file}, database);
}

QString StarvedClient::run(const QStringList& args, const Connection::Params& database) const
{
    QStringList all = args;
    if (database.engine == Engine::SQLite)
        all << QStringLiteral("sqlite") << database.file;
    else
        all << QStringLiteral("postgresql") << database.host << QString::number(database.port)
            << database.database << database.login << QString::number(database.idleTransactionMs);
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The sanitizer keeps freed memory aside and gives it back a slice at a
    // time, a pause of a fifth of a second every few tens of megabytes: a
    // pause of the test build alone, which starved it would pass for the
    // client's own long work.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(VORN_TEST_STARVED), all);
    if (!client.waitForStarted(120000))
        return QStringLiteral("failed: the starved program did not start");
    const auto pid = pid_t(client.processId());
    while (client.state() != QProcess::NotRunning) {
        ::kill(pid, SIGSTOP);
        QThread::msleep(m_periodMs - m_runMs);
        ::kill(pid, SIGCONT);
        client.waitForFinished(m_runMs);
    }
    const QString answer = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    return answer.isEmpty() ? QStringLiteral("failed: no answer") : answer;
}

} // namespace TestSupport
