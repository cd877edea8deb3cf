#pragma once

#include "platform/db/Connection.h"

#include <QString>

// Where the embedded server keeps its catalogues and how a server name
// chooses the engine. The journal program and the attach utility both follow
// these rules, so a catalogue the utility puts in place is the one the
// program opens.
namespace CatalogFiles {

// The server name that stands for the embedded SQLite server.
QString localServerName(); // "(local)"
bool isLocalServer(const QString& server);

// The journal program's data folder: <generic data>/Vorn2/Vorn2lt.
QString catalogFolder();
// "<catalog folder>/<name>.sqlite"
QString catalogFile(const QString& name);

// Connection parameters for a catalogue on a server: "(local)" is the
// embedded catalogue file of that name, any other server a PostgreSQL host
// written as "host" or "host:port".
Connection::Params catalogParams(const QString& server, const QString& database,
                                 const QString& login, const QString& password);

} // namespace CatalogFiles
