#pragma once

#include "attach/CatalogServer.h"

// The embedded server: each catalogue is the file <name>.sqlite in the
// journal program's data folder. An attach installs a consistent copy of a
// checked file; the original stays where it is.
class EmbeddedServer : public CatalogServer
{
public:
    bool databaseExists(const QString& name) override;
    QString detachDatabase(const QString& name) override;
    std::unique_ptr<StagedCatalog> stage(const QString& name, const QString& file) override;

    // Throws AppError when another connection holds the catalogue file. On a
    // catalogue in WAL mode this needs the file to itself, and leaves it in
    // rollback-journal mode, with the log folded in.
    static void checkNotInUse(const QString& name, const QString& path);
};
