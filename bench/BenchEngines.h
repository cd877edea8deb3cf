#pragma once

// The engines a benchmark of the journal runs on: SQLite always, and
// PostgreSQL on the server VORN_TEST_PG names, else on a throw-away server
// of its own started as the tests start one (tools/pg.sh); without the
// server's programs PostgreSQL is left out with a printed note.

#include "data/JournalFixture.h"
#include "support/OwnServer.h"
#include "support/TestDatabase.h"

#include <cstdio>
#include <optional>

namespace bench {

class Engines
{
public:
    Engines()
    {
        if (!qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
            return;
        m_own.emplace();
        if (!m_own->started()) {
            m_own.reset();
            std::printf("PostgreSQL left out: no VORN_TEST_PG given and no server could be "
                        "started (are the PostgreSQL server programs installed?)\n");
            return;
        }
        const Connection::Params& server = m_own->params();
        qputenv("VORN_TEST_PG", QStringLiteral("host=%1 port=%2 user=%3")
                                    .arg(server.host)
                                    .arg(server.port)
                                    .arg(server.login)
                                    .toUtf8());
    }
    ~Engines()
    {
        if (TestSupport::testEngines().contains(Engine::PostgreSQL))
            JournalTemplate::drop();
        if (m_own)
            qunsetenv("VORN_TEST_PG");
    }
    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;

    QList<Engine> list() const { return TestSupport::testEngines(); }

private:
    std::optional<TestSupport::OwnServer> m_own;
};

} // namespace bench
