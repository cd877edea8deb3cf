/*
 * Tests the SQL text handling a connection relies on: which table a statement writes, how a script
 * splits into statements, how named parameters become positional ones, how each engine quotes
 * reserved names, how LIKE patterns match, and how dates are read after a "SET DATEFORMAT" prefix.
 * Each data-driven slot has a _data method that fills rows, and its twin fetches one row per run.
 * The pure checks call SqlScan and SqlDialect directly. The rest build a DbFixture and go through
 * its Connection. addPeopleBornDayByDay seeds the 120 People rows the date-order tests count, and
 * bornOf reads one of them back through a table dataset.
 */
#include "tst_sqldialect.h"

void TestSqlDialect::rowsWritten_data()
{
    QTest::addColumn<QString>("statement");
    // The expected table is encoded as text: "-" stands for Kind::None, "*" for Kind::Any, and any
    // other text is the bare table name the scan must report.
    QTest::addColumn<QString>("written"); // the table; "-" nothing, "*" any
    // Reads that only look like writes (an INSERT inside quotes, a CTE ending in SELECT),
    // transaction control and SET expect nothing written. Plain INSERT, UPDATE and DELETE expect
    // the bare table, even after a comment, in lower case, quoted or with a schema. SELECT INTO,
    // UPDATE ONLY, TRUNCATE and DDL expect Any.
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
    // The statement text doubles as the row name, so a failing case is reported by the statement
    // itself.
    for (const auto& [statement, written] : cases)
        QTest::newRow(statement) << QString::fromUtf8(statement) << QString::fromUtf8(written);
}

void TestSqlDialect::rowsWritten()
{
    QFETCH(QString, statement);
    QFETCH(QString, written);
    using Kind = SqlScan::RowsWritten::Kind;
    const SqlScan::RowsWritten found = SqlScan::rowsWritten(statement);
    // Folds the scan result into the same "-", "*" or table encoding the data column uses, so one
    // comparison covers all three kinds.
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
    // A go line padded with blanks still separates, and so does ";go"; the expected pieces are
    // just "a", "b" and "c".
    QTest::newRow("go with blanks and a three-letter line")
        << "a\n  go  \nb\n;go\r\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("semicolons outside quotes")
        << "insert into t values ('a;b');insert into t values (1)"
        << QStringList{"insert into t values ('a;b')", "insert into t values (1)"};
    QTest::newRow("doubled quote") << "insert into t values ('O''Connor; x')"
                                   << QStringList{"insert into t values ('O''Connor; x')"};
    // A comment stays with the statement that follows it, and the semicolons inside it do not
    // split; the final semicolon leaves no empty statement behind.
    QTest::newRow("comments keep their semicolons")
        << "-- note; here\nselect 1; /* x; y */ select 2;"
        << QStringList{"-- note; here\nselect 1", "/* x; y */ select 2"};
    // 'ago' and "algo" end in go but are not go lines, so the text stays one statement, with only
    // the trailing newline dropped.
    QTest::newRow("a longer word ending in go is text") << "select 'ago'\nalgo\n"
                                                        << QStringList{"select 'ago'\nalgo"};
    // Separators, blanks and a lone comment give an empty list, so a comment on its own does not
    // count as a statement.
    QTest::newRow("empty statements dropped") << ";;\n go\n ; -- only a comment\n" << QStringList{};
}

void TestSqlDialect::splitScript()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    // Carriage returns are removed before comparing, so the CRLF row compares against expected
    // texts written with bare newlines.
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
    // Each :Name becomes ? in order and its name is added to the list; "=:ID_Agreement" shows that
    // no blank is needed before the colon.
    QTest::newRow("two parameters")
        << "Where L.ID_Agreement =:ID_Agreement And x = :Name"
        << "Where L.ID_Agreement =? And x = ?" << QStringList{"ID_Agreement", "Name"};
    // Colons inside a quoted text, a double-colon cast and a parameter inside a line comment are
    // left as written and are not listed.
    QTest::newRow("quotes and casts untouched")
        << "select '10:30', x::int from t where a=:A -- :B\n"
        << "select '10:30', x::int from t where a=? -- :B\n"
        << QStringList{"A"};
    // Names are listed once per occurrence, in the case they are written, so X and x give two
    // entries and two placeholders.
    QTest::newRow("same name twice") << "a = :X or b = :x"
                                     << "a = ? or b = ?" << QStringList{"X", "x"};
}

void TestSqlDialect::positionalParams()
{
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList found;
    // positionalParams returns the rewritten text and fills found through its second argument,
    // which starts out empty here.
    QCOMPARE(SqlDialect::positionalParams(text, found), sql);
    QCOMPARE(found, names);
}

void TestSqlDialect::quoteName_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    // SQLite keeps a reserved word's case inside double quotes, while PostgreSQL rows expect it
    // lowered, so "Date" becomes "\"date\""; a plain name stays unquoted on either engine.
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
    // The first and last words and the longest, in any case; names that
    // only begin or end as a word, or hold other letters, stay as written.
    const struct
    {
        const char* name;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"add", "\"add\"", "\"add\""},
        {"WITH", "\"WITH\"", "\"with\""},
        {"TransAction", "\"TransAction\"", "\"transaction\""},
        {"oRdEr", "\"oRdEr\"", "\"order\""},
        {"Transactions", "Transactions", "Transactions"},
        {"Dat", "Dat", "Dat"},
        {"Dates", "Dates", "Dates"},
        {"Date_1", "Date_1", "Date_1"},
        {"Дата", "Дата", "Дата"},
        {"", "", ""},
    };
    // Each case adds two rows, one per engine, named after the engine and the name. The empty name
    // gives rows "sqlite " and "pg ", both expecting an empty result.
    for (const auto& c : cases) {
        QTest::addRow("sqlite %s", c.name)
            << int(Engine::SQLite) << QString::fromUtf8(c.name) << QString::fromUtf8(c.sqlite);
        QTest::addRow("pg %s", c.name) << int(Engine::PostgreSQL) << QString::fromUtf8(c.name)
                                       << QString::fromUtf8(c.postgres);
    }
}

void TestSqlDialect::quoteName()
{
    QFETCH(int, engine);
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    // The engine travels through the data table as an int and is cast back to Engine here.
    QCOMPARE(SqlDialect::forEngine(Engine(engine)).quoteName(name), quoted);
}

void TestSqlDialect::likeMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("prefix") << "іван%"
                            << "іваненко" << true;
    // The text starts with є where the pattern has е, so even the pattern wrapped in % is expected
    // not to match.
    QTest::newRow("inner") << "%ерм%"
                           << "єрмак" << false;
    // An underscore matches exactly one character, here the apostrophe.
    QTest::newRow("underscore") << "дем_ян"
                                << "дем'ян" << true;
    QTest::newRow("whole only") << "іван"
                                << "іваненко" << false;
    // With ! as the escape, "!%" is a literal percent sign and the final % is a wildcard, so "50%
    // знижки" matches.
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
    // The leading :: calls the free likeMatches function rather than this slot of the same name;
    // u'!' is the escape character the patterns above use.
    QCOMPARE(::likeMatches(pattern, text, u'!'), matches);
}

// The date-order prefix goes; the statement after it runs, on the engine in use.
void TestSqlDialect::ignoredStatements()
{
    // With a null second argument, the prefix alone is stripped to an empty text, with or without
    // a semicolon and leading blanks. A SET DATEFORMAT inside quotes stays.
    QCOMPARE(SqlDialect::withoutDateOrder("SET DATEFORMAT dmy", nullptr), QString());
    QCOMPARE(SqlDialect::withoutDateOrder("  set dateformat dmy;", nullptr), QString());
    QCOMPARE(SqlDialect::withoutDateOrder("SELECT 'SET DATEFORMAT'", nullptr),
             QString("SELECT 'SET DATEFORMAT'"));
    DbFixture f;
    Connection& c = f.connection();
    // Only the INSERT after the prefix reaches the engine, and it reports one row affected.
    QCOMPARE(c.exec("SET DATEFORMAT dmy;\r\nINSERT INTO Firm (ID_Firm, Name_Who) VALUES (1, 'a')"),
             1);
    // Two prefixes in a row are both removed before the UPDATE runs.
    QCOMPARE(c.exec("SET DATEFORMAT dmy; SET DATEFORMAT dmy;\n"
                    "UPDATE Firm SET Name_Who = 'b' WHERE ID_Firm = 1"),
             1);
    // A prefix with nothing after it runs nothing and reports zero rows.
    QCOMPARE(c.exec("SET DATEFORMAT dmy;"), 0);
    QCOMPARE(c.scalar("SELECT Name_Who FROM Firm WHERE ID_Firm = 1").toString(), QString("b"));
    // plainTableName drops the schema part, in the bracketed form as well.
    QCOMPARE(SqlDialect::plainTableName("dbo.Department"), QString("Department"));
    QCOMPARE(SqlDialect::plainTableName("[dbo].[Firm]"), QString("Firm"));
}

namespace {

// People born on 120 days in a row, from 1 April 2008: the first days of
// each month read as another date when day and month change places.
void addPeopleBornDayByDay(Connection& c)
{
    // All 120 inserts run in one transaction. Row i is born i days after 1 April 2008, so P1 is
    // born on 2 April, which the rollback check below relies on.
    Transaction transaction(c);
    for (int i = 0; i < 120; ++i)
        c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)",
               {QStringLiteral("P%1").arg(i), QDate(2008, 4, 1).addDays(i)});
    transaction.commit();
}

// Returns a null QDateTime when no row has that family, so the comparisons fail instead of reading
// some other row.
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
    // Builds a 2008 day in UTC, at midnight unless a time is given, the form in which Born reads
    // back.
    const auto at = [](int month, int day, QTime time = QTime(0, 0)) {
        return QDateTime(QDate(2008, month, day), time, Qt::UTC);
    };
    QTest::newRow("dmy, a day under 13") << "dmy"
                                         << "05.06.2008" << at(6, 5);
    QTest::newRow("dmy, a day past 12") << "dmy"
                                        << "13.06.2008" << at(6, 13);
    QTest::newRow("dmy, one-digit day and month") << "dmy"
                                                  << "1.5.2008" << at(5, 1);
    // The order written in capitals is accepted, and the two-digit year 08 reads as 2008.
    QTest::newRow("dmy, slashes and a short year") << "DMY"
                                                   << "13/06/08" << at(6, 13);
    QTest::newRow("dmy with a time") << "dmy"
                                     << "05.06.2008 14:30" << at(6, 5, QTime(14, 30));
    // A 12-hour time with PM reads as 14:30:15.
    QTest::newRow("dmy with a time after noon")
        << "dmy"
        << "05.06.2008 2:30:15 PM" << at(6, 5, QTime(14, 30, 15));
    QTest::newRow("mdy") << "mdy"
                         << "06/05/2008" << at(6, 5);
    QTest::newRow("ymd") << "ymd"
                         << "2008.06.05" << at(6, 5);
    // In ydm order "2008-05-06" is year 2008, day 05 and month 06, which is 5 June.
    QTest::newRow("ydm") << "ydm"
                         << "2008-05-06" << at(6, 5);
    // A text that begins with a four-digit year is expected to read as year, month, day even after
    // dmy.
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
    // The prefix ends in CRLF, as the other programs' statements do.
    const QString prefix = QStringLiteral("SET DATEFORMAT %1;\r\n").arg(order);
    const QString literal = u'\'' + written + u'\'';

    {
        // This update is rolled back, and P1 must then still show 2 April 2008.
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
    // P1 to P119 each add one if born on or after the meaning. For 5 June 2008 that is i from 65
    // to 119, which gives 55, so 59 in all.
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
    // The dataset's own text takes a :Stem parameter bound to "%", so the LIKE keeps every row and
    // the count must match the plain statement's.
    auto list = f.query(read + " AND Family LIKE :Stem ORDER BY ID_People");
    list->setParamValue("Stem", "%");
    list->Open();
    QCOMPARE(list->RecordCount(), expected);
    list->Close();
    // The restriction on r.fDelete is expected to keep every row, so the restricted count stays
    // the same.
    list->setRowRestriction("r.fDelete IS NULL");
    list->Open();
    QCOMPARE(list->RecordCount(), expected);
}

void TestSqlDialect::dateOrderRefusesWhatNamesNoDay_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("named"); // what the refusal names
    // Each row pairs a statement with the quoted text its refusal must name. The last row names
    // the order itself, since "dmyy" names no order.
    QTest::newRow("31 February") << "SET DATEFORMAT dmy; UPDATE People SET Born = '31.02.2008'"
                                 << "'31.02.2008'";
    QTest::newRow("a 13th month after mdy")
        << "SET DATEFORMAT mdy; UPDATE People SET Born = '13/06/2008'"
        << "'13/06/2008'";
    // In dmy order '06.13.2008' is day 6 of month 13, so a date in a condition is refused as well
    // as one in a SET.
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
        // An empty serverText shows that the statement was refused before the server ran it.
        QVERIFY2(error.text().contains(named) && error.serverText().isEmpty(),
                 qPrintable(error.text()));
    }
    // P0 keeps 1 April 2008 and no family became 'X', so the refused statement changed nothing.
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
    // 23:59:59.999 keeps its second and does not roll over into the next year.
    QTest::newRow("last millisecond of a year")
        << utc(2008, 12, 31, 23, 59, 59, 999) << QStringLiteral("2008-12-31 23:59:59");
    QTest::newRow("first year") << utc(1, 1, 1, 1, 2, 3) << QStringLiteral("0001-01-01 01:02:03");
    QTest::newRow("three-digit year")
        << utc(999, 10, 5, 12, 0, 0) << QStringLiteral("0999-10-05 12:00:00");
    QTest::newRow("last year") << utc(9999, 12, 31, 23, 59, 59)
                               << QStringLiteral("9999-12-31 23:59:59");
    // A time two hours east of UTC keeps 14:30 as written, not converted to UTC.
    QTest::newRow("another zone's wall clock")
        << QDateTime(QDate(2008, 3, 8), QTime(14, 30), QTimeZone(7200))
        << QStringLiteral("2008-03-08 14:30:00");
    QTest::newRow("leap day") << utc(2024, 2, 29, 9, 5, 7) << QStringLiteral("2024-02-29 09:05:07");
}

void TestSqlDialect::dateTimeText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    // The SQLite dialect binds a date-time as this same text, and a QDate as its day at 00:00:00.
    QCOMPARE(SqlDialect::isoDateTimeText(value), text);
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).bindValue(value).toString(), text);
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).bindValue(value.date()).toString(),
             text.left(10) + QStringLiteral(" 00:00:00"));
}

void TestSqlDialect::datesAndDayArithmetic()
{
    DbFixture f;
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    // A is stored as a plain date and B as a date-time with a time of day, so the checks below
    // tell the two apart.
    c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)", {"A", QDate(2024, 1, 31)});
    c.exec("INSERT INTO People (Family, Born) VALUES (?, ?)",
           {"B", QDateTime(QDate(2024, 2, 10), QTime(14, 30, 5))});
    const auto count = [&](const QString& where) {
        return c.scalar("SELECT COUNT(*) FROM People WHERE " + where).toInt();
    };
    QCOMPARE(count("Born = " + d.dateLiteral(QDate(2024, 1, 31))), 1);
    // 2024 is a leap year, so Born plus 30 days is 1 March for A, which is before 2 March, and 11
    // March for B, which is not; the count is 1.
    QCOMPARE(count(d.datePlusDays("Born", 30) + " < " + d.dateLiteral(QDate(2024, 3, 2))), 1);
    // Only A, born 31 January, gives 30 January once a day is taken off.
    QCOMPARE(count(d.datePlusDays("Born", -1) + " = " + d.dateLiteral(QDate(2024, 1, 30))), 1);
    QCOMPARE(count("Born = " + d.dateTimeLiteral(QDateTime(QDate(2024, 2, 10), QTime(14, 30, 5)))),
             1);
    // A bound QDate of 1 February compares as a date, and only B falls on or after it.
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM People WHERE Born >= ?", {QDate(2024, 2, 1)}).toInt(),
             1);
}

void TestSqlDialect::expressionHelpers()
{
    DbFixture f;
    f.addPerson("Коваль", "Петро");
    // Бондар gets no Name, which coalesce turns into "-" below.
    f.addPerson("Бондар");
    f.addPerson("Шевчук", "Олена");
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    // limit keeps the first two rows by ID_People. concat joins the family, a blank and the
    // coalesced name.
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
    // Length counts characters, so each six-letter family gives 6, although its UTF-8 text is
    // longer.
    QCOMPARE(lengths, QList<int>({6, 6}));
    // The text bound to the cast holds a value too large for 32 bits and must come back whole as a
    // 64-bit integer.
    QCOMPARE(c.scalar("SELECT " + d.castToBigint("?"), {"4800000000123"}).toLongLong(),
             Q_INT64_C(4800000000123));
}

void TestSqlDialect::runScriptRunsEachStatement()
{
    DbFixture f;
    Connection& c = f.connection();
    // The script mixes a leading prefix, go lines in both cases, a semicolon inside quotes and a
    // doubled quote; the two inserts must land with their texts intact.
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
        // The error must quote the failing statement and carry the engine's mention of the missing
        // table, in any case.
        QVERIFY2(error.text().contains("INSERT INTO Missing_Table VALUES (1)"),
                 qPrintable(error.text()));
        QVERIFY(error.text().contains("missing_table", Qt::CaseInsensitive));
    }
    QCOMPARE(f.count("People"), 1); // statements before the failure stay, later ones do not run
}

VORN_DB_TEST_MAIN(TestSqlDialect)
