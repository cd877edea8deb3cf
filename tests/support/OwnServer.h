#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace TestSupport {

// A PostgreSQL server of the test's own (tools/pg.sh), for what the shared
// server of VORN_TEST_PG must not undergo while other suites use it: a
// restart. Stopped and removed at the end.
class OwnServer
{
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool started() const { return !m_folder.isEmpty(); }
    // Its "postgres" database.
    const Connection::Params& params() const { return m_params; }
    // Restarts it with a fast shutdown: every session is ended. True when it is back.
    bool restart();

private:
    QString m_folder;
    Connection::Params m_params;
};

} // namespace TestSupport
