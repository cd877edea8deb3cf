#include "DbFixture.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqlOrder.h"
#include "platform/db/SqlScan.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimeZone>

#include <optional>

using TestSupport::currentEngine;

class TestSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    void splitScript_data();
    void splitScript();
    void positionalParams_data();
    void positionalParams();
    void quoteName_data();
    void quoteName();
    void likeMatches_data();
    void likeMatches();
    void ignoredStatements();
    void dateOrderIsReadIntoTheStatement_data();
    void dateOrderIsReadIntoTheStatement();
    void dateOrderRefusesWhatNamesNoDay_data();
    void dateOrderRefusesWhatNamesNoDay();
    void rowsWritten_data();
    void rowsWritten();
    void dateTimeText_data();
    void dateTimeText();

    void tableAndColumnExistence();
    void catalogueSnapshotAnswersAsTheServer();
    void catalogueSnapshotSeesItsOwnChanges();
    void catalogueSnapshotAndAnotherWorkstation();
    void compositeKeyAndReservedNames();
    void datesAndDayArithmetic();
    void caseInsensitiveComparisonFoldsCyrillic_data();
    void caseInsensitiveComparisonFoldsCyrillic();
    void typedTextInLike_data();
    void typedTextInLike();
    void ukrainianCollationOrder();
    void collationOverEveryCharacterWidth();
    void expressionHelpers();
    void runScriptRunsEachStatement();
    void runScriptNamesFailingStatement();

    void orderedAlike_data();
    void orderedAlike();
    void nullOrderOnlyWhereAColumnMayBeEmpty_data();
    void nullOrderOnlyWhereAColumnMayBeEmpty();
    void emptyValuesOrderedAlike_data();
    void emptyValuesOrderedAlike();
    void cyrillicMatchingWhateverTheDatabaseLocale_data();
    void cyrillicMatchingWhateverTheDatabaseLocale();
    void databaseCreatedWithCyrillicLocale();
    void serverWithoutIcuCollation_data();
    void serverWithoutIcuCollation();
};

void TestSqlDialect::rowsWritten_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("written"); // the table; "-" nothing, "*" any
    const QList<std::pair<const char*, const char*>> cases{
        {"SELECT * FROM AgrObject WHERE ID_People = ?", "-"},
        {"  select max(ID) from Firm", "-"},
        {"SELECT Family INTO Copy FROM People", "*"},
        {"SELECT 'INSERT INTO People' FROM Firm", "-"},
        {"WITH k AS (SELECT 1) SELECT * FROM k", "-"},
        {"WITH k(v) AS (SELECT 1) INSERT INTO AgrObject (ID_People) SELECT v FROM k", "*"},
        {"SAVEPOINT vorn_level_2", "-"},
        {"RELEASE SAVEPOINT vorn_level_2", "-"},
        {"BEGIN IMMEDIATE", "-"},
        {"COMMIT", "-"},
        {"SET client_encoding = 'UTF8'", "-"},
        {"/* log */ INSERT INTO EventEdit (Note) VALUES (?)", "EventEdit"},
        {"insert into AgrObject(ID_People) values (?)", "AgrObject"},
        {"INSERT OR REPLACE INTO People (Family) VALUES (?)", "People"},
        {"UPDATE \"Firm\" SET Number = 1", "Firm"},
        {"update public.AgrUser set NameUser = ?", "AgrUser"},
        {"DELETE FROM AgrService WHERE ID_Agreement = ?", "AgrService"},
        {"UPDATE ONLY Firm SET Number = 1", "*"},
        {"TRUNCATE AgrObject", "*"},
        {"ALTER TABLE AgrObject ADD Note varchar(10)", "*"},
        {"CREATE TABLE Copy (ID integer)", "*"},
        {"DROP TABLE Copy", "*"},
    };
    for (const auto& [statement, written] : cases)
        QTest::newRow(statement) << QString::fromUtf8(statement) << QString::fromUtf8(written);
}

void TestSqlDialect::rowsWritten()
{
    QFETCH(QString, statement);
    QFETCH(QString, written);
    using Kind = SqlScan::RowsWritten::Kind;
    const SqlScan::RowsWritten found = SqlScan::rowsWritten(statement);
    const QString seen = found.kind == Kind::None  ? QStringLiteral("-")
                         : found.kind == Kind::Any ? QStringLiteral("*")
                                                   : found.table;
    QCOMPARE(seen, written);
}

void TestSqlDialect::splitScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("go lines, any case")
        << "create table a (x int)\ngo\ncreate table b (y int)\nGO\n"
        << QStringList{"create table a (x int)", "create table b (y int)"};
    QTest::newRow("go with blanks and a three-letter line")
        << "a\n  go  \nb\n;go\r\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("semicolons outside quotes")
        << "insert into t values ('a;b');insert into t values (1)"
        << QStringList{"insert into t values ('a;b')", "insert into t values (1)"};
    QTest::newRow("doubled quote") << "insert into t values ('O''Connor; x')"
                                   << QStringList{"insert into t values ('O''Connor; x')"};
    QTest::newRow("comments keep their semicolons")
        << "-- note; here\nselect 1; /* x; y */ select 2;"
        << QStringList{"-- note; here\nselect 1", "/* x; y */ select 2"};
    QTest::newRow("a longer word ending in go is text") << "select 'ago'\nalgo\n"
                                                        << QStringList{"select 'ago'\nalgo"};
    QTest::newRow("empty statements dropped") << ";;\n go\n ; -- only a comment\n" << QStringList{};
}

void TestSqlDialect::splitScript()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QStringList actual = SqlDialect::splitScript(text);
    for (QString& statement : actual)
        statement.remove(u'\r');
    QCOMPARE(actual, statements);
}

void TestSqlDialect::positionalParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two parameters")
        << "Where L.ID_Agreement =:ID_Agreement And x = :Name"
        << "Where L.ID_Agreement =? And x = ?" << QStringList{"ID_Agreement", "Name"};
    QTest::newRow("quotes and casts untouched")
        << "select '10:30', x::int from t where a=:A -- :B\n"
        << "select '10:30', x::int from t where a=? -- :B\n"
        << QStringList{"A"};
    QTest::newRow("same name twice") << "a = :X or b = :x"
                                     << "a = ? or b = ?" << QStringList{"X", "x"};
}

void TestSqlDialect::positionalParams()
{
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList found;
    QCOMPARE(SqlDialect::positionalParams(text, found), sql);
    QCOMPARE(found, names);
}

void TestSqlDialect::quoteName_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("sqlite Table") << int(Engine::SQLite) << "Table"
                                  << "\"Table\"";
    QTest::newRow("sqlite Default") << int(Engine::SQLite) << "Default"
                                    << "\"Default\"";
    QTest::newRow("sqlite plain name") << int(Engine::SQLite) << "Family"
                                       << "Family";
    QTest::newRow("pg Date folds") << int(Engine::PostgreSQL) << "Date"
                                   << "\"date\"";
    QTest::newRow("pg plain name") << int(Engine::PostgreSQL) << "ID_Agreement"
                                   << "ID_Agreement";
}

void TestSqlDialect::quoteName()
{
    QFETCH(int, engine);
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(SqlDialect::forEngine(Engine(engine)).quoteName(name), quoted);
}

void TestSqlDialect::likeMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("prefix") << "іван%"
                            << "іваненко" << true;
    QTest::newRow("inner") << "%ерм%"
                           << "єрмак" << false;
    QTest::newRow("underscore") << "дем_ян"
                                << "дем'ян" << true;
    QTest::newRow("whole only") << "іван"
                                << "іваненко" << false;
    QTest::newRow("escaped percent") << "50!%%"
                                     << "50% знижки" << true;
    QTest::newRow("several wildcards") << "%а%к%"
                                       << "гайдамак" << true;
}

void TestSqlDialect::likeMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(::likeMatches(pattern, text, u'!'), matches);
}

// The date-order prefix goes; the statement after it runs, on the engine in use.
void TestSqlDialect::ignoredStatements()
{
    QCOMPARE(SqlDialect::withoutDateOrder("SET DATEFORMAT dmy", nullptr), QString());
    QCOMPARE(SqlDialect::withoutDateOrder("  set dateformat dmy;", nullptr), QString());
    QCOMPARE(SqlDialect::withoutDateOrder("SELECT 'SET DATEFORMAT'", nullptr),
             QString("SELECT 'SET DATEFORMAT'"));
    DbFixture f;
    Connection& c = f.connection();
    QCOMPARE(c.exec("SET DATEFORMAT dmy;\r\nINSERT INTO Firm (ID_Firm, Name_Who) VALUES (1, 'a')"),
             1);
    QCOMPARE(c.exec("SET DATEFORMAT dmy; SET DATEFORMAT dmy;\n"
                    "UPDATE Firm SET Name_Who = 'b' WHERE ID_Firm = 1"),
             1);
    QCOMPARE(c.exec("SET DATEFORMAT dmy;"), 0);
    QCOMPARE(c.scalar("SELECT Name_Who FROM Firm WHERE ID_Firm = 1").toString(), QString("b"));
    QCOMPARE(SqlDialect::plainTableName("dbo.Department"), QString("Department"));
    QCOMPARE(SqlDialect::plainTableName("[dbo].[Firm]"), QString("Firm"));
}

namespace {

// People born on 120 days in a row, from 1 April 2008: the first days of
// each month read as another date when day and month change places.
void addPeopleBornDayByDay(Connection& c)
{
    Transaction transaction(c);
    for (int i = 0; i < 120; ++i)
        c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)",
               {QStringLiteral("P%1").arg(i), QDate(2008, 4, 1).addDays(i)});
    transaction.commit();
}

QDateTime bornOf(DbFixture& f, const QString& family)
{
    auto people = f.table("People");
    people->Open();
    if (!people->Locate("Family", family))
        return {};
    return people->FieldByName("Born").AsDateTime();
}

} // namespace

void TestSqlDialect::dateOrderIsReadIntoTheStatement_data()
{
    QTest::addColumn<QString>("order");     // what the statement's SET DATEFORMAT names
    QTest::addColumn<QString>("written");   // a date as the statement writes it
    QTest::addColumn<QDateTime>("meaning"); // the date it names in that order
    const auto at = [](int month, int day, QTime time = QTime(0, 0)) {
        return QDateTime(QDate(2008, month, day), time, Qt::UTC);
    };
    QTest::newRow("dmy, a day under 13") << "dmy"
                                         << "05.06.2008" << at(6, 5);
    QTest::newRow("dmy, a day past 12") << "dmy"
                                        << "13.06.2008" << at(6, 13);
    QTest::newRow("dmy, one-digit day and month") << "dmy"
                                                  << "1.5.2008" << at(5, 1);
    QTest::newRow("dmy, slashes and a short year") << "DMY"
                                                   << "13/06/08" << at(6, 13);
    QTest::newRow("dmy with a time") << "dmy"
                                     << "05.06.2008 14:30" << at(6, 5, QTime(14, 30));
    QTest::newRow("dmy with a time after noon")
        << "dmy"
        << "05.06.2008 2:30:15 PM" << at(6, 5, QTime(14, 30, 15));
    QTest::newRow("mdy") << "mdy"
                         << "06/05/2008" << at(6, 5);
    QTest::newRow("ymd") << "ymd"
                         << "2008.06.05" << at(6, 5);
    QTest::newRow("ydm") << "ydm"
                         << "2008-05-06" << at(6, 5);
    QTest::newRow("year first in a dmy statement") << "dmy"
                                                   << "2008-06-05" << at(6, 5);
}

// A statement another program wrote after "SET DATEFORMAT" reads its dates in
// the order it names, on both engines, by every path a statement takes: a
// write, a script, a read of a value, of rows and of a dataset's rows (the
// list's own text unrestricted as well as restricted), inside a transaction
// that goes back as well as one that commits. Dates are compared as dates:
// the rows on or after the day are found among 120 days.
void TestSqlDialect::dateOrderIsReadIntoTheStatement()
{
    QFETCH(QString, order);
    QFETCH(QString, written);
    QFETCH(QDateTime, meaning);
    DbFixture f;
    Connection& c = f.connection();
    addPeopleBornDayByDay(c);
    const QString prefix = QStringLiteral("SET DATEFORMAT %1;\r\n").arg(order);
    const QString literal = u'\'' + written + u'\'';

    {
        Transaction transaction(c);
        QCOMPARE(c.exec(prefix + "UPDATE People SET Born = " + literal + " WHERE Family = 'P1'"),
                 1);
        transaction.rollback();
    }
    QCOMPARE(bornOf(f, "P1"), QDateTime(QDate(2008, 4, 2), QTime(0, 0), Qt::UTC));
    {
        Transaction transaction(c);
        QCOMPARE(c.exec(prefix + "UPDATE People SET Born = " + literal + " WHERE Family = 'P0'"),
                 1);
        transaction.commit();
    }
    QCOMPARE(bornOf(f, "P0"), meaning);
    c.runScript(prefix + "INSERT INTO People (Family, Born) VALUES ('S1', " + literal +
                ");\nINSERT INTO People (Family, Born) VALUES ('S2', " + literal + ")\ngo\n" +
                "INSERT INTO People (Family, Born) VALUES ('S3', " + literal + ")\n");
    for (const char* family : {"S1", "S2", "S3"})
        QCOMPARE(bornOf(f, family), meaning);

    // P0, S1 to S3 and the days of the 120 from that day on.
    int expected = 4;
    for (int i = 1; i < 120; ++i)
        expected += QDateTime(QDate(2008, 4, 1).addDays(i), QTime(0, 0), Qt::UTC) >= meaning;
    const QString read = prefix + "SELECT * FROM People WHERE Born >= " + literal;
    QCOMPARE(c.scalar(prefix + "SELECT Count(*) FROM People WHERE Born >= " + literal).toInt(),
             expected);
    int rows = 0;
    c.forEachRow(read, {}, [&rows](const QSqlQuery&) { ++rows; });
    QCOMPARE(rows, expected);
    QSqlQuery q = c.query(read);
    rows = 0;
    while (q.next())
        ++rows;
    QCOMPARE(rows, expected);
    auto list = f.query(read + " AND Family LIKE :Stem ORDER BY ID_People");
    list->setParamValue("Stem", "%");
    list->Open();
    QCOMPARE(list->RecordCount(), expected);
    list->Close();
    list->setRowRestriction("r.fDelete IS NULL");
    list->Open();
    QCOMPARE(list->RecordCount(), expected);
}

void TestSqlDialect::dateOrderRefusesWhatNamesNoDay_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("named"); // what the refusal names
    QTest::newRow("31 February") << "SET DATEFORMAT dmy; UPDATE People SET Born = '31.02.2008'"
                                 << "'31.02.2008'";
    QTest::newRow("a 13th month after mdy")
        << "SET DATEFORMAT mdy; UPDATE People SET Born = '13/06/2008'"
        << "'13/06/2008'";
    QTest::newRow("a 13th month after dmy, in a condition")
        << "SET DATEFORMAT dmy; UPDATE People SET Family = 'X' WHERE Born < '06.13.2008'"
        << "'06.13.2008'";
    QTest::newRow("25 o'clock") << "SET DATEFORMAT dmy; UPDATE People SET Born = '05.06.2008 25:00'"
                                << "'05.06.2008 25:00'";
    QTest::newRow("no such order") << "SET DATEFORMAT dmyy; UPDATE People SET Born = '05.06.2008'"
                                   << "'dmyy'";
}

// What a date-order statement cannot read as a day is refused in words and
// changes nothing, where a server reading it otherwise would store another
// day or fail with its own words.
void TestSqlDialect::dateOrderRefusesWhatNamesNoDay()
{
    QFETCH(QString, statement);
    QFETCH(QString, named);
    DbFixture f;
    Connection& c = f.connection();
    addPeopleBornDayByDay(c);
    try {
        c.exec(statement);
        QFAIL("the statement should be refused");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(named) && error.serverText().isEmpty(),
                 qPrintable(error.text()));
    }
    QCOMPARE(bornOf(f, "P0"), QDateTime(QDate(2008, 4, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(c.scalar("SELECT Count(*) FROM People WHERE Family = 'X'").toInt(), 0);
}

// The stored text of a date-time is its own date and time of day, whatever
// its zone, to the second (milliseconds are dropped, never rounded up), with
// the year in four digits.
void TestSqlDialect::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    const auto utc = [](int y, int mo, int d, int h, int mi, int sec, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms), Qt::UTC);
    };
    QTest::newRow("midnight") << utc(2008, 3, 8, 0, 0, 0) << QStringLiteral("2008-03-08 00:00:00");
    QTest::newRow("last millisecond of a year")
        << utc(2008, 12, 31, 23, 59, 59, 999) << QStringLiteral("2008-12-31 23:59:59");
    QTest::newRow("first year") << utc(1, 1, 1, 1, 2, 3) << QStringLiteral("0001-01-01 01:02:03");
    QTest::newRow("three-digit year")
        << utc(999, 10, 5, 12, 0, 0) << QStringLiteral("0999-10-05 12:00:00");
    QTest::newRow("last year") << utc(9999, 12, 31, 23, 59, 59)
                               << QStringLiteral("9999-12-31 23:59:59");
    QTest::newRow("another zone's wall clock")
        << QDateTime(QDate(2008, 3, 8), QTime(14, 30), QTimeZone(7200))
        << QStringLiteral("2008-03-08 14:30:00");
    QTest::newRow("leap day") << utc(2024, 2, 29, 9, 5, 7) << QStringLiteral("2024-02-29 09:05:07");
}

void TestSqlDialect::dateTimeText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(SqlDialect::isoDateTimeText(value), text);
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).bindValue(value).toString(), text);
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).bindValue(value.date()).toString(),
             text.left(10) + QStringLiteral(" 00:00:00"));
}

void TestSqlDialect::tableAndColumnExistence()
{
    DbFixture f;
    Connection& c = f.connection();
    QVERIFY(c.tableExists("People"));
    QVERIFY(c.tableExists("people"));
    QVERIFY(c.tableExists("dbo.People"));
    QVERIFY(!c.tableExists("Nobody"));
    QVERIFY(c.columnExists("People", "family"));
    QVERIFY(!c.columnExists("Firm", "License"));
    c.exec(c.dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
    QVERIFY(c.columnExists("Firm", "License"));
    QCOMPARE(c.dialect().varcharSize(c.database(), "Firm", "License"), 200);
    QCOMPARE(c.dialect().varcharSize(c.database(), "Firm", "Number"), 0);
}

namespace {

// A PostgreSQL database of the test server whose locale is C (its lower()
// folds no Cyrillic), dropped at the end.
class CLocaleDatabase
{
public:
    CLocaleDatabase()
        : m_name(QStringLiteral("vorn_t_c_%1")
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
    {
        Connection::Params params = TestSupport::TestDatabase::serverParams();
        m_maintenance = Connection::open(params);
        m_maintenance->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' "
                                           "LC_CTYPE 'C' TEMPLATE template0")
                                .arg(m_name));
        params.database = m_name;
        m_connection = Connection::open(params);
    }
    ~CLocaleDatabase()
    {
        m_connection.reset();
        m_maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    CLocaleDatabase(const CLocaleDatabase&) = delete;
    CLocaleDatabase& operator=(const CLocaleDatabase&) = delete;
    Connection& connection() { return *m_connection; }

private:
    QString m_name;
    std::unique_ptr<Connection> m_maintenance, m_connection;
};

} // namespace

namespace {

// Every catalogue question of the connection over a test's names, with its
// answer, as text to compare.
QStringList catalogueAnswers(Connection& c)
{
    static const QStringList tables = {"People", "PEOPLE",    "dbo.People", "Firm",
                                       "Nobody", "MixedCase", "mixedcase",  "ЛЮДИ",
                                       "люди",   "Hidden",    "Partly"};
    static const QStringList columns = {"Family",    "family", "Born",  "License",
                                        "ID_People", "Value",  "МІТКА", "мітка",
                                        "Secret",    "Shown",  "Kept"};
    static const QStringList indexes = {"People_SE_People_Name", "PEOPLE_SE_PEOPLE_NAME",
                                        "Firm_SE_Firm_Name",     "MixedCase_Ix",
                                        "mixedcase_ix",          "Nothing_Here"};
    QStringList answers;
    for (const QString& table : tables) {
        answers << QStringLiteral("table %1: %2").arg(table).arg(c.tableExists(table));
        for (const QString& column : columns)
            answers << QStringLiteral("column %1.%2: %3, %4, %5")
                           .arg(table, column)
                           .arg(c.columnExists(table, column))
                           .arg(c.varcharSize(table, column))
                           .arg(c.columnCollation(table, column));
    }
    for (const QString& index : indexes)
        answers << QStringLiteral("index %1: %2").arg(index).arg(c.indexExists(index));
    QStringList existing = c.existingColumns().values();
    existing.sort();
    answers << QStringLiteral("columns: ") + existing.join(u',');
    return answers;
}

} // namespace

// The snapshot answers each question as the server does: names in any
// letter case, quoted names that keep theirs, names in Cyrillic, indexes,
// and on PostgreSQL tables and columns the login holds no right on.
void TestSqlDialect::catalogueSnapshotAnswersAsTheServer()
{
    DbFixture f;
    Connection& c = f.connection();
    c.exec(QStringLiteral("CREATE TABLE \"MixedCase\" (\"Value\" varchar(20), Note varchar(30))"));
    c.exec(QStringLiteral("CREATE INDEX \"MixedCase_Ix\" ON \"MixedCase\" (\"Value\")"));
    c.exec(QStringLiteral("CREATE TABLE люди (мітка varchar(7), Family varchar(9))"));
    c.exec(c.dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
    std::vector<Connection*> asking = {&c};
    std::optional<TestSupport::PlainLogin> login;
    std::unique_ptr<Connection> plain;
    if (c.engine() == Engine::PostgreSQL) {
        // Made after the login's rights were granted: it holds none on the
        // first, and a right on one column of the second.
        login.emplace(f.db.params());
        c.exec(QStringLiteral("CREATE TABLE Hidden (Secret varchar(9))"));
        c.exec(QStringLiteral("CREATE TABLE Partly (Shown varchar(3), Kept varchar(4))"));
        c.exec(QStringLiteral("GRANT SELECT (Shown) ON Partly TO %1").arg(login->name()));
        plain = Connection::open(login->params());
        QVERIFY(!plain->tableExists("Hidden"));
        QVERIFY(plain->existingTables().contains("hidden"));
        QVERIFY(plain->columnExists("Partly", "Shown"));
        QVERIFY(!plain->columnExists("Partly", "Kept"));
        asking.push_back(plain.get());
    }
    // A database whose locale lowers no Cyrillic: its server folds only A-Z.
    std::optional<CLocaleDatabase> latinDatabase;
    Connection* latin = nullptr;
    if (c.engine() == Engine::PostgreSQL) {
        latin = &latinDatabase.emplace().connection();
        latin->exec(QStringLiteral("CREATE TABLE люди (мітка varchar(7), Family varchar(9))"));
        QVERIFY(!latin->tableExists("ЛЮДИ"));
        QVERIFY(latin->tableExists("люди"));
        asking.push_back(latin);
    }
    for (Connection* connection : asking) {
        const QStringList asked = catalogueAnswers(*connection);
        QVERIFY(asked.contains(connection == latin ? "table люди: 1" : "table PEOPLE: 1"));
        const CatalogueSnapshot snapshot(*connection);
        QCOMPARE(catalogueAnswers(*connection), asked);
    }
}

// Within a snapshot, what the connection itself changes is answered at once:
// a column added or widened, a table and an index made or dropped, a table
// its rolled-back transaction made, the schema search path it sets.
void TestSqlDialect::catalogueSnapshotSeesItsOwnChanges()
{
    DbFixture f;
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    const CatalogueSnapshot snapshot(c);
    QVERIFY(!c.columnExists("Firm", "License"));
    QVERIFY(!c.existingColumns().contains("firm.license"));
    const ColumnMeta license{"License", ColumnType::Varchar, 200, false};
    c.exec(d.addColumnSql("Firm", license));
    QVERIFY(c.columnExists("Firm", "License"));
    QVERIFY(c.existingColumns().contains("firm.license"));
    QCOMPARE(c.varcharSize("Firm", "License"), 200);
    if (const QString widen = d.resizeColumnSql("Firm", {"License", ColumnType::Varchar, 250},
                                                c.columnCollation("Firm", "License"));
        !widen.isEmpty()) {
        c.exec(widen);
        QCOMPARE(c.varcharSize("Firm", "License"), 250);
    }
    const TableMeta later{"Later",
                          {{"ID_Later", ColumnType::Integer, 0, true, KeyKind::Identity},
                           {"Name", ColumnType::Varchar, 40, false, KeyKind::None}},
                          {{"SE_Later", {"Name"}, false}}};
    QVERIFY(!c.tableExists("Later"));
    c.exec(d.createTableSql(later));
    QVERIFY(c.tableExists("Later"));
    QVERIFY(!c.indexExists("Later_SE_Later"));
    c.exec(d.createIndexSql(later, later.indexes.first()));
    QVERIFY(c.indexExists("Later_SE_Later"));
    c.exec(QStringLiteral("DROP TABLE Later"));
    QVERIFY(!c.tableExists("Later"));
    QVERIFY(!c.indexExists("Later_SE_Later"));
    {
        Transaction transaction(c);
        c.exec(QStringLiteral("CREATE TABLE Undone (Name varchar(5))"));
        QVERIFY(c.tableExists("Undone"));
        QVERIFY(c.columnExists("Undone", "Name"));
    }
    QVERIFY(!c.tableExists("Undone"));
    QVERIFY(!c.columnExists("Undone", "Name"));
    if (c.engine() == Engine::PostgreSQL) {
        c.exec(QStringLiteral("CREATE SCHEMA Elsewhere"));
        c.exec(QStringLiteral("CREATE TABLE Elsewhere.Remote (Name varchar(5))"));
        QVERIFY(!c.tableExists("Remote"));
        c.exec(QStringLiteral("SET search_path TO Elsewhere, public"));
        QVERIFY(c.tableExists("Remote"));
        QVERIFY(!c.tableExists("People"));
        c.exec(QStringLiteral("RESET search_path"));
        QVERIFY(!c.tableExists("Remote"));
        QVERIFY(c.tableExists("People"));
    }
}

// Another workstation's schema change during a snapshot: on PostgreSQL the
// snapshot's one read stands until it ends (a start does not look for
// them); SQLite asks its own catalogue each time. After the snapshot every
// question sees it.
void TestSqlDialect::catalogueSnapshotAndAnotherWorkstation()
{
    DbFixture f;
    Connection& c = f.connection();
    const std::unique_ptr<Connection> other = f.db.connect();
    const bool seenAtOnce = c.engine() == Engine::SQLite;
    {
        const CatalogueSnapshot snapshot(c);
        QVERIFY(!c.columnExists("Firm", "License"));
        QVERIFY(!c.tableExists("Later"));
        other->exec(
            other->dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
        other->exec(QStringLiteral("CREATE TABLE Later (Name varchar(5))"));
        QCOMPARE(c.columnExists("Firm", "License"), seenAtOnce);
        QCOMPARE(c.tableExists("Later"), seenAtOnce);
        QCOMPARE(c.varcharSize("Firm", "License"), seenAtOnce ? 200 : 0);
    }
    QVERIFY(c.columnExists("Firm", "License"));
    QVERIFY(c.tableExists("Later"));
    QCOMPARE(c.varcharSize("Firm", "License"), 200);
}

void TestSqlDialect::compositeKeyAndReservedNames()
{
    DbFixture f;
    Connection& c = f.connection();
    const TableMeta table{"Table",
                          {{"Date", ColumnType::DateTime, 0, true, KeyKind::Composite},
                           {"Default", ColumnType::Integer, 0, true, KeyKind::Composite},
                           {"Order", ColumnType::Bit, 0, false, KeyKind::None}},
                          {{"SE_Date", {"Date DESC"}, false}}};
    const SqlDialect& d = c.dialect();
    c.exec(d.createTableSql(table));
    for (const QString& index : d.createIndexSql(table))
        c.exec(index);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                               .arg(d.quoteName("Table"), d.quoteName("Date"),
                                    d.quoteName("Default"), d.quoteName("Order"));
    c.exec(insert, {QDate(2024, 5, 1), 1, 1});
    c.exec(insert, {QDate(2024, 5, 1), 2, 0});
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec(insert, {QDate(2024, 5, 1), 1, QVariant()}));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1")
                          .arg(d.quoteName("table"), d.quoteName("order")))
                 .toInt(),
             1);
}

void TestSqlDialect::datesAndDayArithmetic()
{
    DbFixture f;
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)", {"A", QDate(2024, 1, 31)});
    c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)",
           {"B", QDateTime(QDate(2024, 2, 10), QTime(14, 30, 5))});
    const auto count = [&](const QString& where) {
        return c.scalar("SELECT COUNT(*) FROM People WHERE " + where).toInt();
    };
    QCOMPARE(count("Born = " + d.dateLiteral(QDate(2024, 1, 31))), 1);
    QCOMPARE(count(d.datePlusDays("Born", 30) + " < " + d.dateLiteral(QDate(2024, 3, 2))), 1);
    QCOMPARE(count(d.datePlusDays("Born", -1) + " = " + d.dateLiteral(QDate(2024, 1, 30))), 1);
    QCOMPARE(count("Born = " + d.dateTimeLiteral(QDateTime(QDate(2024, 2, 10), QTime(14, 30, 5)))),
             1);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM People WHERE Born >= ?", {QDate(2024, 2, 1)}).toInt(),
             1);
}

void TestSqlDialect::caseInsensitiveComparisonFoldsCyrillic_data()
{
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("equals, other case") << false << "іваненко" << QStringList{"Іваненко"};
    QTest::newRow("equals, apostrophe") << false << "ДЕМ'ЯН" << QStringList{"Дем'ян"};
    QTest::newRow("equals, latin apostrophe") << false << "o'connor" << QStringList{"O'Connor"};
    QTest::newRow("like, prefix") << true << "єр%" << QStringList{"ЄРМАК"};
    QTest::newRow("like, inner") << true << "%Н%" << QStringList{"Іваненко", "Дем'ян"};
    QTest::newRow("like, quote in pattern") << true << "%'я%" << QStringList{"Дем'ян"};
    QTest::newRow("like, ґ") << true << "ґ%" << QStringList{"Ґудзь"};
}

void TestSqlDialect::caseInsensitiveComparisonFoldsCyrillic()
{
    QFETCH(bool, like);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    DbFixture f;
    for (const char* family : {"Іваненко", "ЄРМАК", "Дем'ян", "O'Connor", "Ґудзь"})
        f.addPerson(family);
    Connection& c = f.connection();
    const QString condition = like ? c.dialect().caseInsensitiveLike("Family", "?")
                                   : c.dialect().caseInsensitiveEquals("Family", "?");
    QSqlQuery q =
        c.query("SELECT Family FROM People WHERE " + condition + " ORDER BY ID_People", {value});
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, found);
    QCOMPARE(c.scalar("SELECT upper(?)", {"ґанок і їжак"}).toString(), QString("ҐАНОК І ЇЖАК"));
}

void TestSqlDialect::typedTextInLike_data()
{
    using Match = SqlDialect::LikeMatch;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("match");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent") << "%" << int(Match::Contains) << QStringList{"100%", "50% знижки"};
    QTest::newRow("percent at the end") << "%" << int(Match::EndsWith) << QStringList{"100%"};
    QTest::newRow("underscore") << "_" << int(Match::Contains) << QStringList{"a_b"};
    QTest::newRow("underscore, whole") << "a_b" << int(Match::Exact) << QStringList{"a_b"};
    QTest::newRow("backslash") << "\\" << int(Match::Contains)
                               << QStringList{"C:\\Data", "C:\\Data\\x", "\\ слеш"};
    QTest::newRow("path") << "c:\\data" << int(Match::Contains)
                          << QStringList{"C:\\Data", "C:\\Data\\x"};
    QTest::newRow("path, whole") << "C:\\Data" << int(Match::Exact) << QStringList{"C:\\Data"};
    QTest::newRow("trailing backslash")
        << "Data\\" << int(Match::Contains) << QStringList{"C:\\Data\\x"};
    QTest::newRow("backslash first") << "\\" << int(Match::StartsWith) << QStringList{"\\ слеш"};
    QTest::newRow("apostrophe") << "'" << int(Match::Contains) << QStringList{"Дем'ян"};
    QTest::newRow("Cyrillic, other case")
        << "ДЕМ'" << int(Match::StartsWith) << QStringList{"Дем'ян"};
    QTest::newRow("nothing typed") << "" << int(Match::Exact) << QStringList{};
}

// Typed text matches only itself, and the same rows on both engines.
void TestSqlDialect::typedTextInLike()
{
    QFETCH(QString, typed);
    QFETCH(int, match);
    QFETCH(QStringList, found);
    DbFixture f;
    for (const char* family : {"100%", "50% знижки", "a_b", "axb", "C:\\Data", "C:\\Data\\x",
                               "C:Data", "\\ слеш", "Дем'ян", "Демян"})
        f.addPerson(QString::fromUtf8(family));
    Connection& c = f.connection();
    QSqlQuery q =
        c.query("SELECT Family FROM People WHERE " +
                    c.dialect().caseInsensitiveLike("Family", "?") + " ORDER BY ID_People",
                {SqlDialect::likePattern(typed, SqlDialect::LikeMatch(match))});
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, found);
}

void TestSqlDialect::ukrainianCollationOrder()
{
    DbFixture f;
    const QStringList expected{"Абрамов", "Гаврилюк", "Ґудзь",   "Дмитренко", "Есаулов",
                               "Єрмак",   "Иванов",   "Іванов",  "Їжак",      "Йосипенко",
                               "Щербак",  "Юрченко",  "Яковенко"};
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[2], shuffled[7]);
    for (const QString& family : shuffled)
        f.addPerson(family);
    Connection& c = f.connection();
    QSqlQuery q = c.query("SELECT Family FROM People ORDER BY " + c.dialect().collated("Family"));
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, expected);
    // The columns carry the collation: a plain ORDER BY sorts the same way.
    q = c.query("SELECT Family FROM People ORDER BY Family");
    actual.clear();
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, expected);
}

// Texts of one- to four-byte characters, and on SQLite texts with bytes
// that are no UTF-8, are ordered and grouped by the engine as the rows held
// in memory are sorted (SqlOrder's collation), duplicates grouped as one.
void TestSqlDialect::collationOverEveryCharacterWidth()
{
    DbFixture f;
    Connection& c = f.connection();
    QList<QByteArray> texts;
    for (const char* text : {"Коваль", "коваль", "Ковальов", "Об’єднання", "Об'єднання", "О’Коннор",
                             "№ 5", "5 №", "€вро", "Євро", "\xF0\x9D\x94\x98ніверсал", "Універсал",
                             "Ґава", "Гава", "ab", "Ab", "a\xC3\xA9", "ae", "Я"})
        texts.append(QByteArray(text));
    if (currentEngine() == Engine::SQLite)
        for (const char* damaged : {"Ков\xD0", "Ко\xE2\x80", "Ко\xC0\xAFваль", "\xED\xA0\x80Я"})
            texts.append(QByteArray(damaged));
    for (const QByteArray& text : texts)
        for (int copy = 0; copy < 2; ++copy) {
            if (currentEngine() == Engine::SQLite)
                c.exec("INSERT INTO People (Family) VALUES (CAST(? AS TEXT))", {text});
            else
                f.addPerson(QString::fromUtf8(text));
        }
    // What the engine compares, as Qt reads it; the order of the rows held.
    QList<QString> expected;
    for (const QByteArray& text : texts)
        expected.append(QString::fromUtf8(text));
    const QCollator collator = ukrainianCollator();
    std::sort(expected.begin(), expected.end(), [&](const QString& left, const QString& right) {
        return compareUkrainian(collator, left, right) < 0;
    });
    // The texts of each group's first row, in the engine's order; SQLite's
    // as stored, not as its driver converts them.
    const QString stored = currentEngine() == Engine::SQLite
                               ? QStringLiteral("CAST(Family AS BLOB)")
                               : QStringLiteral("Family");
    const auto firstIds = [&](const QString& sql) {
        QVariantList ids;
        QSqlQuery q = c.query(sql);
        while (q.next())
            ids.append(q.value(0));
        QList<QString> order;
        for (const QVariant& id : ids) {
            const QVariant text = c.scalar(
                QStringLiteral("SELECT %1 FROM People WHERE ID_People = ?").arg(stored), {id});
            order.append(text.typeId() == QMetaType::QByteArray
                             ? QString::fromUtf8(text.toByteArray())
                             : text.toString());
        }
        return order;
    };
    if (currentEngine() == Engine::SQLite) {
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family ORDER BY Family"),
                 expected);
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family"), expected);
    } else {
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family ORDER BY " +
                          c.dialect().collated("Family")),
                 expected);
    }
}

void TestSqlDialect::expressionHelpers()
{
    DbFixture f;
    f.addPerson("Коваль", "Петро");
    f.addPerson("Бондар");
    f.addPerson("Шевчук", "Олена");
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    QSqlQuery q =
        c.query(d.limit("SELECT " + d.concat({"Family", "' '", d.coalesce("Name", "'-'")}) + ", " +
                            d.length("Family") + " FROM People ORDER BY ID_People",
                        2));
    QStringList names;
    QList<int> lengths;
    while (q.next()) {
        names.append(q.value(0).toString());
        lengths.append(q.value(1).toInt());
    }
    QCOMPARE(names, QStringList({"Коваль Петро", "Бондар -"}));
    QCOMPARE(lengths, QList<int>({6, 6}));
    QCOMPARE(c.scalar("SELECT " + d.castToBigint("?"), {"4800000000123"}).toLongLong(),
             Q_INT64_C(4800000000123));
}

void TestSqlDialect::runScriptRunsEachStatement()
{
    DbFixture f;
    Connection& c = f.connection();
    c.runScript("SET DATEFORMAT dmy;\n"
                "CREATE TABLE Script1 (ID integer, Name varchar(20))\n"
                "go\n"
                "INSERT INTO Script1 VALUES (1, 'a;b');\n"
                "INSERT INTO Script1 VALUES (2, 'O''Connor')\n"
                "GO\n");
    QCOMPARE(f.count("Script1"), 2);
    QCOMPARE(c.scalar("SELECT Name FROM Script1 WHERE ID = 2").toString(), QString("O'Connor"));
}

void TestSqlDialect::runScriptNamesFailingStatement()
{
    DbFixture f;
    Connection& c = f.connection();
    try {
        c.runScript("INSERT INTO People (Family) VALUES ('A');\n"
                    "INSERT INTO Missing_Table VALUES (1);\n"
                    "INSERT INTO People (Family) VALUES ('B');\n");
        QFAIL("the script should fail");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains("INSERT INTO Missing_Table VALUES (1)"),
                 qPrintable(error.text()));
        QVERIFY(error.text().contains("missing_table", Qt::CaseInsensitive));
    }
    QCOMPARE(f.count("People"), 1); // statements before the failure stay, later ones do not run
}

void TestSqlDialect::orderedAlike_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    QTest::newRow("ascending and descending columns")
        << "SELECT * FROM t ORDER BY a, b DESC"
        << "SELECT * FROM t ORDER BY a, b DESC"
        << "SELECT * FROM t ORDER BY a NULLS FIRST, b DESC NULLS LAST";
    QTest::newRow("qualified and quoted names, other letters")
        << "select * from t T Order by T.a asc,\r\n \"date\" desc"
        << "select * from t T Order by T.a asc,\r\n \"date\" desc"
        << "select * from t T Order by T.a asc NULLS FIRST,\r\n \"date\" desc NULLS LAST";
    QTest::newRow("a text expression")
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) DESC, Family || Name"
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) COLLATE UKRAINIAN DESC, Family || Name "
           "COLLATE UKRAINIAN"
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) DESC NULLS LAST, Family || Name NULLS "
           "FIRST";
    QTest::newRow("an alias of an expression, a plain alias")
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown, F"
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown COLLATE "
           "UKRAINIAN, F"
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown NULLS "
           "FIRST, F NULLS FIRST";
    QTest::newRow("written out: kept")
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC"
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC"
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC NULLS LAST";
    QTest::newRow("sub-select, window and limit")
        << "SELECT x, row_number() OVER (ORDER BY y DESC ROWS UNBOUNDED PRECEDING) FROM (SELECT "
           "* FROM t ORDER BY z LIMIT 3) s ORDER BY 1 DESC"
        << "SELECT x, row_number() OVER (ORDER BY y DESC ROWS UNBOUNDED PRECEDING) FROM (SELECT "
           "* FROM t ORDER BY z LIMIT 3) s ORDER BY 1 COLLATE UKRAINIAN DESC"
        << "SELECT x, row_number() OVER (ORDER BY y DESC NULLS LAST ROWS UNBOUNDED PRECEDING) "
           "FROM (SELECT * FROM t ORDER BY z NULLS FIRST LIMIT 3) s ORDER BY 1 DESC NULLS LAST";
    QTest::newRow("order words in texts and comments")
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1"
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1"
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1";
    QTest::newRow("a comment after the last term")
        << "SELECT * FROM t ORDER BY Family || Name -- by name"
        << "SELECT * FROM t ORDER BY Family || Name COLLATE UKRAINIAN  "
        << "SELECT * FROM t ORDER BY Family || Name NULLS FIRST  ";
    QTest::newRow("comments between the words of terms")
        << "SELECT * FROM t ORDER BY a DESC -- newest\n, b /* then */ DESC"
        << "SELECT * FROM t ORDER BY a DESC -- newest\n, b /* then */ DESC"
        << "SELECT * FROM t ORDER BY a DESC NULLS LAST  \n, b   DESC NULLS LAST";
    QTest::newRow("a closing semicolon") << "SELECT * FROM t ORDER BY a DESC;"
                                         << "SELECT * FROM t ORDER BY a DESC;"
                                         << "SELECT * FROM t ORDER BY a DESC NULLS LAST;";
}

void TestSqlDialect::orderedAlike()
{
    QFETCH(QString, statement);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).orderedAlike(statement), sqlite);
    QCOMPARE(SqlDialect::forEngine(Engine::PostgreSQL).orderedAlike(statement), postgres);
}

void TestSqlDialect::nullOrderOnlyWhereAColumnMayBeEmpty_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("postgres");
    const auto same = [](const char* name, const char* statement) {
        QTest::newRow(name) << QString(statement) << QString(statement);
    };
    same("the key, newest first", "SELECT * FROM People ORDER BY ID_People DESC LIMIT 1");
    same("a max-plus-one key and a comment", "SELECT * FROM Firm ORDER BY ID_Firm DESC -- newest");
    same("a required column, distinct", "SELECT DISTINCT Family FROM People ORDER BY Family");
    same("keys qualified by aliases of an inner join",
         "SELECT p.* FROM People p JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
         "p.ID_People, o.ID_AgrObject DESC");
    same("a window's order", "SELECT row_number() OVER (ORDER BY ID_People DESC) FROM People");
    same(
        "a sub-select's own order",
        "SELECT * FROM (SELECT * FROM People ORDER BY Family LIMIT 3) s ORDER BY s.ID_People NULLS "
        "LAST");
    QTest::newRow("a column that may be empty")
        << "SELECT * FROM People ORDER BY Family, Name DESC"
        << "SELECT * FROM People ORDER BY Family, Name DESC NULLS LAST";
    QTest::newRow("the key of a left-joined table")
        << "SELECT * FROM People p LEFT JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
           "o.ID_AgrObject, p.Family"
        << "SELECT * FROM People p LEFT JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
           "o.ID_AgrObject NULLS FIRST, p.Family";
    QTest::newRow("the tables before a right join")
        << "SELECT * FROM People p RIGHT OUTER JOIN AgrObject o ON o.ID_People = p.ID_People "
           "ORDER BY p.ID_People"
        << "SELECT * FROM People p RIGHT OUTER JOIN AgrObject o ON o.ID_People = p.ID_People "
           "ORDER BY p.ID_People NULLS FIRST";
    QTest::newRow("an output alias of another column")
        << "SELECT Name AS Family FROM People ORDER BY Family"
        << "SELECT Name AS Family FROM People ORDER BY Family NULLS FIRST";
    QTest::newRow("an expression of the key")
        << "SELECT * FROM People ORDER BY ID_People + 0 DESC"
        << "SELECT * FROM People ORDER BY ID_People + 0 DESC NULLS LAST";
    QTest::newRow("a sub-select's column")
        << "SELECT * FROM (SELECT * FROM People) s ORDER BY ID_People"
        << "SELECT * FROM (SELECT * FROM People) s ORDER BY ID_People NULLS FIRST";
    QTest::newRow("a union")
        << "SELECT ID_People FROM People UNION SELECT ID_AgrObject FROM AgrObject ORDER BY "
           "ID_People"
        << "SELECT ID_People FROM People UNION SELECT ID_AgrObject FROM AgrObject ORDER BY "
           "ID_People NULLS FIRST";
    QTest::newRow("a table the catalogue does not know")
        << "SELECT * FROM People, Other ORDER BY ID_People"
        << "SELECT * FROM People, Other ORDER BY ID_People NULLS FIRST";
}

// PostgreSQL is told where Nulls go only where the column may hold one (an
// order with NULLS keeps it from reading a key's index backwards); SQLite's
// text is the same with the catalogue or without it.
void TestSqlDialect::nullOrderOnlyWhereAColumnMayBeEmpty()
{
    QFETCH(QString, statement);
    QFETCH(QString, postgres);
    const TestCatalog catalog;
    QCOMPARE(SqlDialect::forEngine(Engine::PostgreSQL).orderedAlike(statement, &catalog), postgres);
    const SqlDialect& sqlite = SqlDialect::forEngine(Engine::SQLite);
    QCOMPARE(sqlite.orderedAlike(statement, &catalog), sqlite.orderedAlike(statement));
}

void TestSqlDialect::emptyValuesOrderedAlike_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keys");
    QTest::newRow("text with Nulls") << "SELECT * FROM People ORDER BY Name, ID_People"
                                     << "2 4 3 5 1";
    QTest::newRow("text with Nulls, descending")
        << "SELECT * FROM People ORDER BY Name DESC, ID_People"
        << "1 5 3 2 4";
    QTest::newRow("number with Nulls") << "SELECT * FROM People ORDER BY Area, ID_People"
                                       << "2 5 3 1 4";
    QTest::newRow("number with Nulls, descending")
        << "SELECT * FROM People ORDER BY Area DESC, ID_People"
        << "4 1 3 2 5";
    QTest::newRow("date with Nulls") << "SELECT * FROM People P ORDER BY P.Born, P.ID_People"
                                     << "2 3 4 1 5";
    QTest::newRow("date with Nulls, descending")
        << "SELECT * FROM People ORDER BY Born Desc, ID_People"
        << "5 1 4 2 3";
    QTest::newRow("text expression") << "SELECT * FROM People ORDER BY COALESCE(Name, Note)"
                                     << "4 3 5 1 2";
    QTest::newRow("text expression, descending")
        << "SELECT * FROM People ORDER BY COALESCE(Name, Note) DESC"
        << "2 1 5 3 4";
    QTest::newRow("alias of a text expression")
        << "SELECT ID_People, COALESCE(Name, Note) AS Shown FROM People ORDER BY Shown"
        << "4 3 5 1 2";
    QTest::newRow("first rows of a sub-select")
        << "SELECT ID_People FROM (SELECT ID_People, Area FROM People ORDER BY Area LIMIT 3) s "
           "ORDER BY ID_People"
        << "2 3 5";
    QTest::newRow("a comment after a term")
        << "SELECT * FROM People ORDER BY Name -- by name\n, ID_People"
        << "2 4 3 5 1";
    QTest::newRow("a comment after a descending term")
        << "SELECT * FROM People ORDER BY Born DESC /* newest */, ID_People -- then"
        << "5 1 4 2 3";
    QTest::newRow("a comment after a text expression")
        << "SELECT * FROM People ORDER BY COALESCE(Name, Note) -- shown"
        << "4 3 5 1 2";
    QTest::newRow("window order")
        << "SELECT ID_People FROM (SELECT ID_People, row_number() OVER (ORDER BY Born DESC, "
           "ID_People) AS n FROM People) s ORDER BY n"
        << "5 1 4 2 3";
}

// Rows with an empty value come first in an ascending order and last in a
// descending one, texts of expressions in the Ukrainian alphabet: the same
// rows in the same order on both engines, read through the connection and
// through a dataset.
void TestSqlDialect::emptyValuesOrderedAlike()
{
    QFETCH(QString, sql);
    QFETCH(QString, keys);
    DbFixture f;
    Connection& c = f.connection();
    const QVariant none;
    const QList<QVariantList> people = {
        {"Бойко", "Ірина", 2.5, QDateTime(QDate(2020, 1, 1), QTime()), none},
        {"Антонюк", none, none, none, "Ярема"},
        {"Ґава", "Анна", 1.0, none, none},
        {"Ярош", none, 3.0, QDateTime(QDate(2019, 5, 5), QTime()), none},
        {"Іван", "ґава", none, QDateTime(QDate(2021, 2, 2), QTime()), "Б"}};
    for (const QVariantList& person : people)
        c.exec("INSERT INTO People (Family, Name, Area, Born, Note) VALUES (?, ?, ?, ?, ?)",
               person);
    QStringList read;
    QSqlQuery q = c.query(sql);
    while (q.next())
        read.append(q.value(0).toString());
    QCOMPARE(read.join(u' '), keys);
    auto dataset = f.query(sql);
    QCOMPARE(DbFixture::column(*dataset, "ID_People").join(u' '), keys);
}

void TestSqlDialect::cyrillicMatchingWhateverTheDatabaseLocale_data()
{
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("start, apostrophe") << true << "дем'%"
                                       << "Дем'янчук";
    QTest::newRow("end, ґ") << true << "%ко ґ"
                            << "Демченко Ґ";
    QTest::newRow("ґ and є") << true << "%ґудзь є%"
                             << "ҐУДЗЬ ЄВА";
    QTest::newRow("і and ї") << true << "%їжак%"
                             << "ІВАН ЇЖАК";
    QTest::newRow("Russian ё, ъ, ы") << true << "%ёлкин ъ%"
                                     << "ЁЛКИН ЪЫ";
    QTest::newRow("equal, other case") << false << "іван їжак"
                                       << "ІВАН ЇЖАК";
    QTest::newRow("equal, capitals typed") << false << "ДЕМ'ЯНЧУК"
                                           << "Дем'янчук";
    QTest::newRow("equal, Russian") << false << "Ёлкин Ъы"
                                    << "ЁЛКИН ЪЫ";
}

// Case-insensitive matching folds Ukrainian and Russian letters in a
// PostgreSQL database whose LC_CTYPE is C, on columns with and without the
// Ukrainian collation (a table a dump created), as SQLite does.
void TestSqlDialect::cyrillicMatchingWhateverTheDatabaseLocale()
{
    QFETCH(bool, like);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    const bool postgres = currentEngine() == Engine::PostgreSQL;
    std::optional<CLocaleDatabase> latin;
    std::unique_ptr<TestSupport::TestDatabase> embedded;
    std::unique_ptr<Connection> own;
    Connection* c = nullptr;
    if (postgres) {
        c = &latin.emplace().connection();
    } else {
        embedded = std::make_unique<TestSupport::TestDatabase>(Engine::SQLite);
        own = embedded->connect();
        c = own.get();
    }
    c->exec(
        QStringLiteral("CREATE TABLE Named (Plain varchar(60), Collated varchar(60) COLLATE %1)")
            .arg(c->dialect().collationName()));
    for (const char* text : {"Дем'янчук", "ҐУДЗЬ ЄВА", "ІВАН ЇЖАК", "ЁЛКИН ЪЫ", "Демченко Ґ"})
        c->exec("INSERT INTO Named (Plain, Collated) VALUES (?, ?)",
                {QString::fromUtf8(text), QString::fromUtf8(text)});
    for (const QString& column : {QStringLiteral("Plain"), QStringLiteral("Collated")}) {
        const QString condition = like ? c->dialect().caseInsensitiveLike(column, "?")
                                       : c->dialect().caseInsensitiveEquals(column, "?");
        QSqlQuery q = c->query("SELECT " + column + " FROM Named WHERE " + condition, {typed});
        QStringList actual;
        while (q.next())
            actual.append(q.value(0).toString());
        QCOMPARE(actual, QStringList{found});
    }
}

// A database the program creates on a server set up with the C locale
// still gets a UTF-8 locale that knows Cyrillic case.
void TestSqlDialect::databaseCreatedWithCyrillicLocale()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("PostgreSQL creates databases");
    const QString cServer = qEnvironmentVariable("VORN_TEST_PG_C");
    Connection::Params params = TestSupport::TestDatabase::serverParams();
    if (!cServer.isEmpty())
        params = TestSupport::parseServer(cServer);
    else
        qInfo("VORN_TEST_PG_C is not set: the database is created on the VORN_TEST_PG server");
    auto maintenance = Connection::open(params);
    const QString name = QStringLiteral("vorn_t_new_%1")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    maintenance->createDatabase(name);
    const auto drop = qScopeGuard([&] {
        maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    });
    QVERIFY(!maintenance->cyrillicLocale().isEmpty());
    QCOMPARE(maintenance->scalar("SELECT datctype FROM pg_database WHERE datname = ?", {name})
                 .toString(),
             maintenance->cyrillicLocale());
    params.database = name;
    auto created = Connection::open(params);
    QCOMPARE(created->scalar("SELECT lower(?) || upper(?)", {"ҐЄІЇЁ", "ґєіїё"}).toString(),
             QString("ґєіїёҐЄІЇЁ"));
}

void TestSqlDialect::serverWithoutIcuCollation_data()
{
    QTest::addColumn<bool>("ownLocaleFolds");
    QTest::newRow("the database's own locale folds Cyrillic") << true;
    QTest::newRow("the database's locale is C") << false;
}

// A server without the Ukrainian ICU collation, reached by a login that may
// not declare it: the connection says in words what the server lacks, and
// typed text still matches Cyrillic in any case (by the database's own
// lowering, or a locale of the server that folds it), and lists are ordered.
void TestSqlDialect::serverWithoutIcuCollation()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue registers its own collation");
    QFETCH(bool, ownLocaleFolds);
    Connection::Params params = TestSupport::TestDatabase::serverParams();
    auto maintenance = Connection::open(params);
    const QString name = QStringLiteral("vorn_t_noicu_%1")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString locale = ownLocaleFolds ? maintenance->cyrillicLocale() : QStringLiteral("C");
    maintenance->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE '%2' LC_CTYPE "
                                     "'%2' TEMPLATE template0")
                          .arg(name, locale));
    const auto drop = qScopeGuard([&] {
        maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    });
    params.database = name;
    const QStringList texts = {"Дем'янчук", "ҐУДЗЬ ЄВА", "ІВАН ЇЖАК", "ЁЛКИН ЪЫ", "Демченко Ґ"};
    {
        auto owner = Connection::open(params);
        owner->exec("CREATE TABLE Named (Plain varchar(60), Collated varchar(60) COLLATE "
                    "\"uk-x-icu\")");
        for (const QString& text : texts)
            owner->exec("INSERT INTO Named (Plain, Collated) VALUES (?, ?)", {text, text});
    }
    TestSupport::PlainLogin login(params);
    // The server's ICU collation is gone from this database (the columns keep theirs).
    Connection::open(params)->exec(
        "ALTER COLLATION pg_catalog.\"uk-x-icu\" RENAME TO \"uk-x-icu-gone\"");
    auto c = Connection::open(login.params());
    QVERIFY2(c->serverShortcoming().contains("\"uk-x-icu\""), qPrintable(c->serverShortcoming()));
    for (const QString& column : {QStringLiteral("Plain"), QStringLiteral("Collated")}) {
        for (const auto& [typed, found] : {std::pair<QString, QString>{"%ґудзь є%", "ҐУДЗЬ ЄВА"},
                                           {"дем'%", "Дем'янчук"},
                                           {"%ёлкин ъ%", "ЁЛКИН ЪЫ"}}) {
            QSqlQuery q = c->query("SELECT " + column + " FROM Named WHERE " +
                                       c->dialect().caseInsensitiveLike(column, "?"),
                                   {typed});
            QVERIFY2(q.next() && q.value(0).toString() == found, qPrintable(typed));
            QVERIFY(!q.next());
        }
        QCOMPARE(c->scalar("SELECT " + column + " FROM Named WHERE " +
                               c->dialect().caseInsensitiveEquals(column, "?"),
                           {"іван їжак"})
                     .toString(),
                 QString("ІВАН ЇЖАК"));
        QSqlQuery ordered =
            c->query("SELECT " + column + " FROM Named ORDER BY " + c->dialect().collated(column));
        int rows = 0;
        while (ordered.next())
            ++rows;
        QCOMPARE(rows, int(texts.size()));
    }
}

VORN_DB_TEST_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
