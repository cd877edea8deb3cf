#pragma once

// The PostgreSQL server a benchmark runs on: the one VORN_TEST_PG names, or,
// when none is named and PostgreSQL is installed, a throw-away server of its
// own (tools/pg.sh, as the tests start one), named in VORN_TEST_PG for the
// benchmark and the processes it starts while the returned object lives.

#include "support/OwnServer.h"

#include <QByteArray>

#include <cstdio>
#include <memory>

namespace bench {

inline std::unique_ptr<TestSupport::OwnServer> postgresServer()
{
    if (!qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        return nullptr;
    auto server = std::make_unique<TestSupport::OwnServer>();
    if (!server->started()) {
        std::printf("PostgreSQL is not installed or did not start: its figures are left out\n");
        return nullptr;
    }
    const Connection::Params& params = server->params();
    qputenv("VORN_TEST_PG", QStringLiteral("host=%1 port=%2 user=%3")
                                .arg(params.host)
                                .arg(params.port)
                                .arg(params.login)
                                .toUtf8());
    return server;
}

} // namespace bench
