#pragma once

#include <QString>

#include <memory>

class Connection;

// A database loaded from a file under a temporary name. It takes its own
// name on install(); dropped without install(), it is removed again, so a
// failed attach leaves the server as it was.
class StagedCatalog
{
public:
    virtual ~StagedCatalog() = default;
    // Gives the database its name, which must be free.
    virtual void install(const QString& name) = 0;
};

// The server the utility prepares: "(local)" is the journal program's
// embedded catalogue folder, any other name a PostgreSQL server.
class CatalogServer
{
public:
    virtual ~CatalogServer() = default;

    // Connects to the server; throws DbError when it does not answer.
    static std::unique_ptr<CatalogServer> open(const QString& server, const QString& login,
                                               const QString& password);
    // A connection to one database of the server, for the SQL text; throws
    // when it does not open. An embedded catalogue must exist already.
    static std::unique_ptr<Connection> openDatabase(const QString& server, const QString& name,
                                                    const QString& login, const QString& password);

    // Whether a database of exactly this name exists.
    virtual bool databaseExists(const QString& name) = 0;
    // Keeps the database aside under a dated name, which it returns; throws
    // when somebody is using it.
    virtual QString detachDatabase(const QString& name) = 0;
    // Checks the file and loads it under a temporary name; throws, leaving
    // nothing behind, when the file is not fit.
    virtual std::unique_ptr<StagedCatalog> stage(const QString& name, const QString& file) = 0;
};
