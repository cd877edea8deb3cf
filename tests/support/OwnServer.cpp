/*
 * Starts, restarts and stops a private PostgreSQL server by running the pg.sh script through bash.
 * "start" prints the server's folder, a blank and its connection text, which the constructor
 * splits apart.
 */
#include "OwnServer.h"

#include "TestDatabase.h"

#include <QProcess>

namespace TestSupport {

namespace {

// Runs tools/pg.sh; true when it succeeded, with what it printed in `printed`.
bool runScript(const QStringList& args, QString* printed = nullptr)
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{QStringLiteral(VORN_PG_SCRIPT)} + args);
    // A script that runs past two minutes or exits nonzero counts as failed, and its output is
    // then ignored.
    if (!script.waitForFinished(120000) || script.exitCode() != 0)
        return false;
    if (printed)
        *printed = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

OwnServer::OwnServer()
{
    QString started;
    const qsizetype blank =
        runScript({QStringLiteral("start")}, &started) ? started.indexOf(QLatin1Char(' ')) : -1;
    // If the script failed, printed no blank or began with one, m_folder stays empty and started()
    // is false.
    if (blank <= 0)
        return;
    m_folder = started.left(blank);
    m_params = parseServer(started.mid(blank + 1));
}

OwnServer::~OwnServer()
{
    // Only a server that started is stopped, by the folder it reported.
    if (started())
        runScript({QStringLiteral("stop"), m_folder});
}

bool OwnServer::restart()
{
    return runScript({QStringLiteral("restart"), m_folder});
}

} // namespace TestSupport
