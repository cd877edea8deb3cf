/*
 * Turns a server name and catalogue into connection parameters. A name matching "(local)" after
 * trimming, in any letter case, chooses SQLite on "<name>.sqlite" in the shared data folder. Any
 * other name chooses a PostgreSQL host with an optional port.
 */
#include "platform/db/CatalogFiles.h"

#include <QStandardPaths>

namespace CatalogFiles {

QString localServerName()
{
    return QStringLiteral("(local)");
}

bool isLocalServer(const QString& server)
{
    return server.trimmed().compare(localServerName(), Qt::CaseInsensitive) == 0;
}

QString catalogFolder()
{
    // The journal program runs as organisation "Vorn2", application "Vorn2lt";
    // this is its AppDataLocation whichever program asks.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vorn2/Vorn2lt");
}

QString catalogFile(const QString& name)
{
    return catalogFolder() + QLatin1Char('/') + name + QStringLiteral(".sqlite");
}

Connection::Params catalogParams(const QString& server, const QString& database,
                                 const QString& login, const QString& password)
{
    Connection::Params params;
    params.database = database;
    params.login = login;
    params.password = password;
    if (isLocalServer(server)) {
        params.engine = Engine::SQLite;
        params.file = catalogFile(database);
        return params;
    }
    params.engine = Engine::PostgreSQL;
    const QString text = server.trimmed();
    // The last colon splits off the port: "srv:5433" gives host "srv" and port 5433. With no
    // colon, a colon first, or non-numeric text after it, the whole trimmed text is the host and
    // the port stays unset.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&portOk) : 0;
    params.host = portOk ? text.left(colon) : text;
    if (portOk)
        params.port = port;
    return params;
}

} // namespace CatalogFiles
