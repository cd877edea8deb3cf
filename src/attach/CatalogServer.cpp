/*
 * Chooses the implementation by server name: names CatalogFiles treats as local go to the embedded
 * file catalogue and any other name to a PostgreSQL server, and openDatabase connects to one
 * database of either kind.
 */
#include "attach/CatalogServer.h"

#include "attach/EmbeddedServer.h"
#include "attach/PostgresServer.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"

std::unique_ptr<CatalogServer> CatalogServer::open(const QString& server, const QString& login,
                                                   const QString& password)
{
    if (CatalogFiles::isLocalServer(server))
        return std::make_unique<EmbeddedServer>();
    return std::make_unique<PostgresServer>(server, login, password);
}

std::unique_ptr<Connection> CatalogServer::openDatabase(const QString& server, const QString& name,
                                                        const QString& login,
                                                        const QString& password)
{
    // A local catalogue is looked up before the connection opens, so an absent name gets this
    // message instead of whatever Connection::open would do with it.
    if (CatalogFiles::isLocalServer(server) && !EmbeddedServer().databaseExists(name))
        throw DbError(QStringLiteral("База данных \"%1\" не найдена.").arg(name));
    return Connection::open(CatalogFiles::catalogParams(server, name, login, password));
}
