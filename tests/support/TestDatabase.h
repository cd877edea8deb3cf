#pragma once

#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>

// Throw-away databases for the data-layer suites: a fresh SQLite catalogue
// file, or a fresh PostgreSQL database on the server VORN_TEST_PG names
// (created as the program creates one, named vorn_t_<random>, dropped at
// the end).
namespace TestSupport {

// A server named by a libpq keyword string ("host=127.0.0.1 port=5433
// user=postgres"), as VORN_TEST_PG and VORN_TEST_PG_C name one.
Connection::Params parseServer(const QString& text);

// SQLite always; PostgreSQL too when VORN_TEST_PG is set.
QList<Engine> testEngines();
QString engineName(Engine engine);
// The engine the running pass of a suite uses (see VORN_DB_TEST_MAIN).
Engine currentEngine();
void setCurrentEngine(Engine engine);

class TestDatabase
{
public:
    explicit TestDatabase(Engine engine = currentEngine());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_params.engine; }
    const Connection::Params& params() const { return m_params; }
    // The connection opened with the database.
    Connection& connection() { return *m_connection; }
    // Another connection to the same database: a second workstation.
    std::unique_ptr<Connection> connect() const { return Connection::open(m_params); }

    // The PostgreSQL server of VORN_TEST_PG, connected to its "postgres" database.
    static Connection::Params serverParams();

private:
    Connection::Params m_params;
    QTemporaryDir m_folder;
    std::unique_ptr<Connection> m_connection;
};

// A login of the PostgreSQL test server that owns nothing in a database: it
// reads and writes the tables and sequences there when it is made (as the
// owner granted them to a workstation's user) but may create nothing in the
// database's schema, declare no collation and alter no table. Dropped at the end.
class PlainLogin
{
public:
    explicit PlainLogin(const Connection::Params& database);
    ~PlainLogin();
    PlainLogin(const PlainLogin&) = delete;
    PlainLogin& operator=(const PlainLogin&) = delete;

    const QString& name() const { return m_params.login; }
    // The database as this login reaches it.
    const Connection::Params& params() const { return m_params; }

private:
    Connection::Params m_owner, m_params;
};

// Makes the database refuse a write to a table, as a write failing half-way
// through a save would: `event` is "INSERT", "DELETE" or "UPDATE OF <column>".
// allowWrites lifts it.
void refuseWrites(Connection& db, const QString& table, const QString& event);
void allowWrites(Connection& db, const QString& table);

// Runs a test object once per engine of testEngines(); the exit code counts
// the failures of every pass.
int runOnEveryEngine(QObject& tests, int argc, char** argv);

} // namespace TestSupport

#define VORN_DB_TEST_MAIN(TestObject)                                                              \
    VORN_TEST_MAIN_RUNNING(TestObject, TestSupport::runOnEveryEngine)
