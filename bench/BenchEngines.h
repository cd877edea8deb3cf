#pragma once

// The engines a benchmark of the journal runs on: SQLite always, and
// PostgreSQL on the server of BenchServer.h while the object lives; or the
// one engine VORN_BENCH_ENGINE names ("SQLite" or "PostgreSQL"), for a
// profile of that engine alone.

#include "BenchServer.h"
#include "data/JournalFixture.h"
#include "support/TestDatabase.h"

#include <cstdio>
#include <memory>

namespace bench {

class Engines
{
public:
    Engines() : m_only(qEnvironmentVariable("VORN_BENCH_ENGINE"))
    {
        if (m_only != u"SQLite")
            m_own = postgresServer();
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

    QList<Engine> list() const
    {
        QList<Engine> engines = TestSupport::testEngines();
        if (!m_only.isEmpty())
            engines.removeIf(
                [this](Engine engine) { return TestSupport::engineName(engine) != m_only; });
        return engines;
    }

private:
    QString m_only;                                // the one engine to run on; empty: each
    std::unique_ptr<TestSupport::OwnServer> m_own; // null: none of its own
};

} // namespace bench
