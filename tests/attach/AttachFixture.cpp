/*
 * Builds the servers and catalogue files that the attach tests run against: an embedded server
 * that is always available, and a PostgreSQL server only when the test environment variable is
 * set, whose address and login come from the shared test database parameters. makeCatalogue writes
 * a new SQLite catalogue with one known person and three agreements, and markerOf reads that
 * person back through the connection the program itself would open. Names made during a run carry
 * one random tag that is fixed for the process, so dropRunDatabases removes only this run's
 * PostgreSQL databases.
 */
#include "AttachFixture.h"

#include "data/NewCatalogue.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/SqlDialect.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace AttachFixture {

Server local()
{
    return {CatalogFiles::localServerName(), QStringLiteral("sa"), QString(), true};
}

Server postgres()
{
    // With the variable empty the server is marked unavailable and the tests skip. Otherwise the
    // name is host and port joined by a colon, so host db and port 5432 give "db:5432".
    if (qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        return Server{QString(), QString(), QString(), false};
    const Connection::Params params = TestSupport::TestDatabase::serverParams();
    return Server{params.host + QLatin1Char(':') + QString::number(params.port), params.login,
                  params.password, true};
}

Server byEngine(const QString& engine)
{
    // Any engine text other than exactly "postgres" falls back to the embedded server.
    return engine == QLatin1String("postgres") ? postgres() : local();
}

NewCatalogue::FirstUser firstUser()
{
    return {QStringLiteral("sa"), QStringLiteral("Адміністратор"), QStringLiteral("pumbo")};
}

void makeCatalogue(const QString& path, const QString& marker)
{
    Connection::Params params;
    params.engine = Engine::SQLite;
    params.file = path;
    const std::unique_ptr<Connection> db = Connection::open(params);
    const QTemporaryDir workFolder;
    // The program's own creation routine builds the schema in a throwaway work folder, so the
    // inserts below rely on its People and Agreement tables.
    NewCatalogue::create(*db, workFolder.path(), firstUser());
    db->exec(QStringLiteral("INSERT INTO People (ID_People, Family, DateBirthes) VALUES (?, ?, ?)"),
             {7, marker, QStringLiteral("1961-08-24 00:00:00")});
    // Keys 1, 2 and 5 leave a gap, so a test can see that new keys follow the largest key (next is
    // 6) and not the row count. Sum_Full is 1234.5 times the key (key 2 gives 2469), and fPay
    // alternates 1, 0, 1, so it sums to 2.
    for (int key : {1, 2, 5})
        db->exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Score_Num, Score_Date, "
                                "Sum_Full, fPay, Reg_People) VALUES (?, ?, ?, ?, ?, ?)"),
                 {key, QStringLiteral("№ %1/Є").arg(key), QStringLiteral("2024-03-05 10:20:30"),
                  1234.5 * key, key % 2, 7});
    // Back to a single file, as a catalogue is handed from one machine to another.
    db->query(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

std::unique_ptr<Connection> openAsProgram(const Server& server, const QString& database)
{
    return Connection::open(
        CatalogFiles::catalogParams(server.name, database, server.login, server.password));
}

QString markerOf(const Server& server, const QString& database)
{
    return openAsProgram(server, database)
        ->scalar(QStringLiteral("SELECT Family FROM People WHERE ID_People = 7"))
        .toString();
}

QStringList databases(const Server& server)
{
    if (CatalogFiles::isLocalServer(server.name)) {
        QStringList names;
        for (const QString& file : QDir(CatalogFiles::catalogFolder())
                                       .entryList({QStringLiteral("*.sqlite")}, QDir::Files))
            names.append(file.chopped(7));
        names.sort();
        return names;
    }
    QStringList names;
    // PostgreSQL lists its databases only through a connection to some database, so the server's
    // default "postgres" database is used.
    const std::unique_ptr<Connection> db = openAsProgram(server, QStringLiteral("postgres"));
    QSqlQuery query = db->query(QStringLiteral("SELECT datname FROM pg_database ORDER BY 1"));
    // Other test suites create and drop their "vorn_" databases on the same
    // server meanwhile; they are no part of what these tests compare.
    while (query.next())
        if (!query.value(0).toString().startsWith(QLatin1String("vorn_")))
            names.append(query.value(0).toString());
    return names;
}

void dropRunDatabases(const Server& server)
{
    // Embedded catalogues live in a folder that init empties before each test, so only PostgreSQL
    // needs dropping.
    if (!server.available || CatalogFiles::isLocalServer(server.name))
        return;
    const std::unique_ptr<Connection> db = openAsProgram(server, QStringLiteral("postgres"));
    for (const QString& name : databases(server))
        if (name.contains(runTag()))
            db->exec(QStringLiteral("DROP DATABASE \"%1\"").arg(name));
}

QString runTag()
{
    // The static is built on the first call, so every call in one process returns the same tag:
    // "t" followed by a number from 100000 up to 999998.
    static const QString tag =
        QStringLiteral("t") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    return tag;
}

QString uniqueName(const QString& stem)
{
    return stem + QLatin1Char('_') + runTag();
}

} // namespace AttachFixture
