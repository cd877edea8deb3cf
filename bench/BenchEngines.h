#pragma once

// The engines a benchmark of the journal runs on: SQLite always, and
// PostgreSQL on the server of BenchServer.h while the object lives.

#include "BenchServer.h"
#include "data/JournalFixture.h"
#include "support/TestDatabase.h"

#include <cstdio>
#include <memory>

namespace bench {

class Engines
{
public:
    Engines() : m_own(postgresServer()) {}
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
    std::unique_ptr<TestSupport::OwnServer> m_own; // null: none of its own
};

} // namespace bench
