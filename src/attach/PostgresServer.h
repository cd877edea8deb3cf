#pragma once

#include "attach/CatalogServer.h"
#include "platform/db/Connection.h"

// A PostgreSQL server, reached through its maintenance database "postgres".
// An attach creates a database under a temporary name, loads the file into
// it, and only then renames it to the chosen name; an old database of that
// name is renamed aside, never dropped.
class PostgresServer : public CatalogServer
{
public:
    PostgresServer(const QString& server, const QString& login, const QString& password);

    bool databaseExists(const QString& name) override;
    QString detachDatabase(const QString& name) override;
    std::unique_ptr<StagedCatalog> stage(const QString& name, const QString& file) override;

    // The database name as an identifier, quoted so that its letter case stays.
    static QString quoted(const QString& name);

    // Sessions on the database other than ours, as "login (address)".
    QStringList sessionsOn(const QString& name);
    void renameDatabase(const QString& from, const QString& to);
    void createDatabase(const QString& name);
    void dropDatabase(const QString& name);

private:
    QString m_server, m_login, m_password;
    std::unique_ptr<Connection> m_maintenance;
};
