/*
 * Chooses and builds the databases the data-layer suites run against. runningEngine holds the
 * engine of the current pass; runOnEveryEngine sets it before each run of a test object, and
 * TestDatabase's default argument reads it. TestDatabase makes either a SQLite file in a temporary
 * folder under scratchRoot or a new, randomly named database on the VORN_TEST_PG server, which it
 * drops when destroyed. PlainLogin adds a server role with grants in such a database, and
 * refuseWrites and allowWrites add and remove a trigger that aborts chosen writes.
 */
#include "TestDatabase.h"

#include <QRandomGenerator>
#include <QTest>

namespace TestSupport {

namespace {

Engine& runningEngine()
{
    // A suite run without runOnEveryEngine keeps this default and uses SQLite.
    static Engine engine = Engine::SQLite;
    return engine;
}

} // namespace

Connection::Params parseServer(const QString& text)
{
    Connection::Params params;
    params.engine = Engine::PostgreSQL;
    params.database = QStringLiteral("postgres");
    params.login = QStringLiteral("postgres");
    for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed();
        const QString value = pair.section(u'=', 1).trimmed();
        if (key == u"host" || key == u"hostaddr")
            params.host = value;
        else if (key == u"port")
            params.port = value.toInt();
        else if (key == u"user")
            params.login = value;
        else if (key == u"password")
            params.password = value;
        else if (key == u"dbname")
            params.database = value;
    }
    return params;
}

QList<Engine> testEngines()
{
    QList<Engine> engines{Engine::SQLite};
    // SQLite always comes first, so the PostgreSQL pass runs second.
    if (!qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        engines.append(Engine::PostgreSQL);
    return engines;
}

QString engineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

Engine currentEngine()
{
    return runningEngine();
}

void setCurrentEngine(Engine engine)
{
    runningEngine() = engine;
}

Connection::Params TestDatabase::serverParams()
{
    return parseServer(qEnvironmentVariable("VORN_TEST_PG"));
}

// The folder is made for both engines; for SQLite the catalogue file lives in it and goes with it.
TestDatabase::TestDatabase(Engine engine) : m_folder(scratchRoot() + QLatin1String("/db-XXXXXX"))
{
    if (engine == Engine::SQLite) {
        m_params.engine = Engine::SQLite;
        m_params.file = m_folder.filePath(QStringLiteral("test.sqlite"));
    } else {
        m_params = serverParams();
        // The 64-bit random value is written as 16 zero-padded hexadecimal digits, which keeps
        // names from colliding between runs.
        const QString name =
            QStringLiteral("vorn_t_%1")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // The connection to the server's own database is a temporary, closed at the end of this
        // statement, before the new database is opened.
        Connection::open(m_params)->createDatabase(name); // as the program creates one
        m_params.database = name;
    }
    m_connection = Connection::open(m_params);
}

TestDatabase::~TestDatabase()
{
    // The suite's connection is closed first; FORCE ends any other sessions still on the database
    // so the drop does not fail on them. Failures are only logged, so the destructor never throws.
    m_connection.reset();
    if (m_params.engine != Engine::PostgreSQL)
        return;
    try {
        Connection::Params server = serverParams();
        Connection::open(server)->exec(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_params.database));
    } catch (const DbError& error) {
        qWarning("Test database %s not dropped: %s", qPrintable(m_params.database), error.what());
    }
}

PlainLogin::PlainLogin(const Connection::Params& database) : m_owner(database), m_params(database)
{
    // A random 32-bit value as 8 hexadecimal digits names the role.
    m_params.login = QStringLiteral("vorn_u_%1")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_params.password = QStringLiteral("plain");
    Connection::open(TestDatabase::serverParams())
        ->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'plain'").arg(m_params.login));
    auto owner = Connection::open(m_owner);
    owner->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                               "public TO %1")
                    .arg(m_params.login));
    owner->exec(
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1")
            .arg(m_params.login));
}

PlainLogin::~PlainLogin()
{
    try {
        // DROP OWNED BY removes the role's grants in this database, which must go before the role
        // can be dropped.
        Connection::open(m_owner)->exec(QStringLiteral("DROP OWNED BY %1").arg(m_params.login));
    } catch (const DbError&) {
        // The database went first, and its grants with it.
    }
    try {
        Connection::open(TestDatabase::serverParams())
            ->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_params.login));
    } catch (const DbError& error) {
        qWarning("Test login %s not dropped: %s", qPrintable(m_params.login), error.what());
    }
}

void refuseWrites(Connection& db, const QString& table, const QString& event)
{
    if (db.engine() == Engine::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN SELECT "
                               "RAISE(ABORT, 'refused'); END")
                    .arg(table, event));
        return;
    }
    // SQLite raises the error inside the trigger itself; PostgreSQL needs a function. CREATE OR
    // REPLACE lets repeated calls reuse the function.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION vorn_refuse() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE "
                           "FUNCTION vorn_refuse()")
                .arg(table, event));
}

void allowWrites(Connection& db, const QString& table)
{
    // The trigger is named after the table, so a table holds one at a time. PostgreSQL's DROP
    // TRIGGER also needs the table.
    db.exec(db.engine() == Engine::SQLite
                ? QStringLiteral("DROP TRIGGER refuse_%1").arg(table)
                : QStringLiteral("DROP TRIGGER refuse_%1 ON %1").arg(table));
}

int runOnEveryEngine(QObject& tests, int argc, char** argv)
{
    // Failures of each pass are summed, so one failing pass makes the exit code nonzero.
    int failures = 0;
    for (Engine engine : testEngines()) {
        setCurrentEngine(engine);
        qInfo("=== %s ===", qPrintable(engineName(engine)));
        failures += runOnce(tests, argc, argv);
    }
    if (!testEngines().contains(Engine::PostgreSQL))
        qInfo("VORN_TEST_PG is not set: the PostgreSQL pass is skipped.");
    return failures;
}

} // namespace TestSupport
