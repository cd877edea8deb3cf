#include "support/OtherProgram.h"
#include "support/TestDatabase.h"
#include "support/TestSupport.h"

#include "data/NewCatalogue.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <sqlite3.h>

#include <QSqlQuery>

using TestSupport::currentEngine;
using TestSupport::OtherProgram;
using TestSupport::TestDatabase;

// Date texts as another program writes them, and what each becomes.
using DateTexts = QList<std::pair<QString, QString>>;

namespace {

// The rows a connection read by walking a table or an index whole since
// this began: SQLite counts the full-scan steps of its statements over the
// catalogue's tables,
// PostgreSQL the rows its sequential scans read in the open transaction (so
// there must be one).
class WholeReads
{
public:
    explicit WholeReads(Connection& c) : m_connection(c)
    {
        if (sqlite3* handle = c.sqliteHandle()) {
            takeSteps(handle); // counted by the kept statements before
            sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &WholeReads::finished, &m_steps);
        } else {
            m_steps = -sequentialRows();
        }
    }
    ~WholeReads()
    {
        if (sqlite3* handle = m_connection.sqliteHandle())
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }
    WholeReads(const WholeReads&) = delete;
    WholeReads& operator=(const WholeReads&) = delete;

    qint64 count()
    {
        if (sqlite3* handle = m_connection.sqliteHandle())
            return m_steps + takeSteps(handle);
        return m_steps + sequentialRows();
    }

private:
    // The steps of a statement over the catalogue's tables (the questions of
    // what tables, columns and indexes there are walk SQLite's own list).
    static qint64 tableSteps(sqlite3_stmt* statement)
    {
        const qint64 steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const QByteArray sql(sqlite3_sql(statement));
        return sql.contains("sqlite_master") ? 0 : steps;
    }
    static int finished(unsigned, void* context, void* statement, void*)
    {
        *static_cast<qint64*>(context) += tableSteps(static_cast<sqlite3_stmt*>(statement));
        return 0;
    }
    static qint64 takeSteps(sqlite3* handle)
    {
        qint64 steps = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s;
             s = sqlite3_next_stmt(handle, s))
            steps += tableSteps(s);
        return steps;
    }
    qint64 sequentialRows()
    {
        return m_connection
            .scalar(QStringLiteral(
                "SELECT COALESCE(Sum(seq_tup_read), 0) FROM pg_stat_xact_user_tables"))
            .toLongLong();
    }

    Connection& m_connection;
    qint64 m_steps = 0;
};

// The agreements' dates as stored text (PostgreSQL's written as SQLite's).
QString storedDate(Connection& db, const QString& column, const QString& number)
{
    const QString read = db.engine() == Engine::SQLite
                             ? column
                             : QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column);
    return db
        .scalar(QStringLiteral("SELECT %1 FROM Agreement WHERE Score_Num = ?").arg(read), {number})
        .toString();
}

// The indexes of the database whose names begin so.
QStringList indexesNamed(Connection& db, const QString& start)
{
    QStringList names;
    QSqlQuery rows = db.query(db.dialect().existingIndexesSql());
    while (rows.next())
        if (rows.value(0).toString().startsWith(start))
            names.append(rows.value(0).toString());
    return names;
}

} // namespace

class TestStoredValues : public QObject
{
    Q_OBJECT
private slots:
    void bitsOfAnOlderCatalogueAreNormalised();
    void otherProgramsValuesTakeTheStoredForm();
    void otherProgramsWritesBetweenStartsAreFoundByTheirRows_data();
    void otherProgramsWritesBetweenStartsAreFoundByTheirRows();
    void newColumnsAreListedToo();
    void newCatalogueListsFromTheStart();

private:
    TestSupport::TempFolder m_work;
};

// An older catalogue, one of whose tables lacks a bit column and most of
// whose tables are missing: the bits that exist and hold another program's
// True become 1, in every row; the table whose bits are all 0 or 1 is left.
void TestStoredValues::bitsOfAnOlderCatalogueAreNormalised()
{
    TestDatabase database;
    Connection& db = database.connection();
    TableMeta agreement = *Schema::find("Agreement");
    agreement.columns.removeIf([](const ColumnMeta& c) { return c.name == u"fPay"; });
    db.exec(db.dialect().createTableSql(agreement));
    db.exec(db.dialect().createTableSql(*Schema::find("AgrPay")));
    for (int i = 0; i < 300; ++i)
        db.exec("INSERT INTO Agreement (Score_Num, fTake, fDelete) VALUES (?, ?, ?)",
                {QString::number(i), i % 3 == 0 ? QVariant(-1) : QVariant(i % 2), QVariant()});
    db.exec("INSERT INTO AgrPay (Number, fDelete) VALUES ('P-1', 1), ('P-2', 0)");

    SchemaInstaller installer(db, m_work.path());
    QCOMPARE(installer.normaliseStoredValues(), QStringList{"Agreement"});
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fTake = 1").toInt(), 200);
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fTake = -1").toInt(), 0);
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fDelete IS NULL").toInt(), 300);
    QCOMPARE(installer.normaliseStoredValues(), QStringList());
}

// Values other programs left take the form the program stores, so that SQL
// finds what they mean: any number but 0 and 1 in a bit is 1 (32768 and
// 65535 too, where the column keeps them); on SQLite a bit's text that names
// a bit is that bit, and a date's text that reads as a date is
// "YYYY-MM-DD HH:MM:SS" (the midnight that ends a day the next day's 0:00),
// in every form the workstation's own format reads too. What means nothing
// of the kind stays, and a second start changes nothing.
void TestStoredValues::otherProgramsValuesTakeTheStoredForm()
{
    TestDatabase database;
    Connection& db = database.connection();
    db.exec(db.dialect().createTableSql(*Schema::find("Agreement")));
    db.exec(db.dialect().createTableSql(*Schema::find("AgrPay")));
    const bool sqlite = currentEngine() == Engine::SQLite;
    // A bit, what it becomes; a date text, what it becomes.
    QList<std::pair<QVariant, QVariant>> bits{{-1, 1}, {2, 1}, {32767, 1}, {0, 0}, {1, 1}};
    QList<std::pair<QString, QString>> dates{{"2024-06-15 00:00:00", "2024-06-15 00:00:00"}};
    if (sqlite) {
        bits += {{32768, 1},  {65535, 1}, {70000, 1},   {0.5, 1},       {-1.0, 1},
                 {"True", 1}, {"yes", 1}, {" Так ", 1}, {"-1", 1},      {"False", 0},
                 {"No", 0},   {"ні", 0},  {"0", 0},     {"abc", "abc"}, {"", ""}};
        dates += {{"15.06.2024", "2024-06-15 00:00:00"},
                  {"1.6.2024", "2024-06-01 00:00:00"},
                  {"01.6.2024 23:59:59", "2024-06-01 23:59:59"},
                  {"1.06.24 9:30", "2024-06-01 09:30:00"},
                  {"2024-06-01", "2024-06-01 00:00:00"},
                  {"2024-06-01T10:30:00", "2024-06-01 10:30:00"},
                  {"2024-06-01 10:30", "2024-06-01 10:30:00"},
                  {"2024-06-01 10:30:00.750", "2024-06-01 10:30:00"},
                  {"14.06.2024 9:05", "2024-06-14 09:05:00"},
                  {"2024-01-04 24:00:00", "2024-01-05 00:00:00"},
                  {"1.6", "1.6"},
                  {"завтра", "завтра"},
                  {"2023-04-31", "2023-04-31"}};
    }
    // Many rows, few of them odd: the read finds them wherever they stand.
    {
        Transaction transaction(db);
        for (int i = 0; i < 400; ++i) {
            const qsizetype b = i % 20 == 7 ? (i / 20) % bits.size() : -1;
            const qsizetype d = i % 20 == 11 ? (i / 20) % dates.size() : -1;
            db.exec("INSERT INTO Agreement (Score_Num, fTake, Score_Date) VALUES (?, ?, ?)",
                    {QString::number(i), b < 0 ? QVariant(0) : bits[b].first,
                     d < 0 ? QVariant(QStringLiteral("2024-01-01 00:00:00")) : dates[d].first});
        }
        transaction.commit();
    }
    SchemaInstaller installer(db, m_work.path());
    QCOMPARE(installer.normaliseStoredValues(), QStringList{"Agreement"});
    QSqlQuery rows = db.query(sqlite ? "SELECT Score_Num, fTake, Score_Date FROM Agreement"
                                     : "SELECT Score_Num, fTake, to_char(Score_Date, "
                                       "'YYYY-MM-DD HH24:MI:SS') FROM Agreement");
    int checked = 0;
    while (rows.next()) {
        const int i = rows.value(0).toInt();
        const qsizetype b = i % 20 == 7 ? (i / 20) % bits.size() : -1;
        const qsizetype d = i % 20 == 11 ? (i / 20) % dates.size() : -1;
        const QVariant bit = rows.value(1);
        const QString shown =
            QStringLiteral("row %1: %2, %3").arg(i).arg(bit.toString(), rows.value(2).toString());
        if (b >= 0 && bits[b].second.typeId() == QMetaType::QString)
            QVERIFY2(bit.typeId() == QMetaType::QString && bit.toString() == bits[b].second,
                     qPrintable(shown));
        else
            QVERIFY2(bit.toInt() == (b < 0 ? 0 : bits[b].second.toInt()) &&
                         bit.typeId() != QMetaType::QString,
                     qPrintable(shown));
        QVERIFY2(rows.value(2).toString() == (d < 0 ? "2024-01-01 00:00:00" : dates[d].second),
                 qPrintable(shown));
        ++checked;
    }
    QCOMPARE(checked, 400);
    QCOMPARE(installer.normaliseStoredValues(), QStringList());
}

void TestStoredValues::otherProgramsWritesBetweenStartsAreFoundByTheirRows_data()
{
    QTest::addColumn<QString>("format");
    // Another program's date text as written, what it becomes (SQLite).
    QTest::addColumn<DateTexts>("dates");
    QTest::newRow("day first") << "dd.MM.yyyy"
                               << DateTexts{{"1.6.2024", "2024-06-01 00:00:00"},
                                            {"15.06.2024 9:30", "2024-06-15 09:30:00"},
                                            {"2024-06-01T10:00", "2024-06-01 10:00:00"},
                                            {"1.6.24 23:59", "2024-06-01 23:59:00"},
                                            {"02.6.2024 7:05:09", "2024-06-02 07:05:09"},
                                            {"3.06.2024", "2024-06-03 00:00:00"},
                                            {"1.6", "1.6"}};
    QTest::newRow("month first") << "M/d/yyyy"
                                 << DateTexts{{"6/1/2024", "2024-06-01 00:00:00"},
                                              {"6/15/2024 9:30", "2024-06-15 09:30:00"},
                                              {"06/02/24", "2024-06-02 00:00:00"},
                                              {"15.06.2024", "2024-06-15 00:00:00"},
                                              {"6/1", "6/1"}};
}

// A catalogue another program writes to between two starts (straight
// through the engine's library, as any program may): the second start
// changes what it wrote into the stored form, in every date form the
// workstation's own format reads, new rows and changed ones alike; and it
// finds them without walking any table, as a start after no such write
// walks none: each table's index lists the rows to look at, whoever wrote
// them. PostgreSQL keeps dates in their own type: there, the bits.
void TestStoredValues::otherProgramsWritesBetweenStartsAreFoundByTheirRows()
{
    QFETCH(QString, format);
    QFETCH(DateTexts, dates);
    WorkstationLocale locale = WorkstationLocale::ukrainian();
    locale.shortDateFormat = format;
    locale.dateSeparator = format.contains(u'/') ? u'/' : u'.';
    ScopedWorkstationLocale workstation(locale);
    TestDatabase database;
    Connection& db = database.connection();
    const bool sqlite = currentEngine() == Engine::SQLite;
    db.exec(db.dialect().createTableSql(*Schema::find("Agreement")));
    db.exec(db.dialect().createTableSql(*Schema::find("AgrPay")));
    constexpr int agreements = 3000;
    {
        Transaction transaction(db);
        for (int i = 0; i < agreements; ++i)
            db.exec(
                "INSERT INTO Agreement (Score_Num, Score_Date, fTake, fPay) VALUES (?, ?, ?, ?)",
                {QString::number(i), WallClock::of(QDate(2024, 1, 1).addDays(i % 300)), i % 2,
                 QVariant(QMetaType(QMetaType::Int))});
        transaction.commit();
    }
    SchemaInstaller installer(db, m_work.path());
    QCOMPARE(installer.normaliseStoredValues(), QStringList()); // the first start lists the rows
    const auto nextStart = [&](const QStringList& changed, qint64 mostRowsRead) {
        Transaction transaction(db);
        WholeReads reads(db);
        QCOMPARE(installer.normaliseStoredValues(), changed);
        QVERIFY2(reads.count() <= mostRowsRead, qPrintable(QString::number(reads.count())));
        transaction.commit();
    };
    nextStart({}, 0);

    {
        OtherProgram other(database.params());
        if (sqlite) {
            for (qsizetype i = 0; i < dates.size(); ++i)
                other.exec("UPDATE Agreement SET Score_Date = ? WHERE Score_Num = ?",
                           {dates[i].first, QString::number(i * 7)});
            other.exec("INSERT INTO Agreement (Score_Num, Date_Finish, fPay) VALUES (?, ?, ?)",
                       {"new", dates[0].first, "True"});
        } else {
            other.exec("INSERT INTO Agreement (Score_Num, Date_Finish, fPay) VALUES (?, ?, ?)",
                       {"new", "2024-06-01 10:00", 2});
        }
        other.exec("UPDATE Agreement SET fTake = ? WHERE Score_Num = ?", {-1, "4"});
        other.exec("UPDATE Agreement SET fPay = ? WHERE Score_Num = ?", {32767, "5"});
    }
    // The rows written, once to find them and once to change them; not the table.
    nextStart({"Agreement"}, sqlite ? 2 * (dates.size() + 3) : 0);
    if (sqlite) {
        for (qsizetype i = 0; i < dates.size(); ++i)
            QCOMPARE(storedDate(db, "Score_Date", QString::number(i * 7)), dates[i].second);
        QCOMPARE(storedDate(db, "Date_Finish", "new"), dates[0].second);
    } else {
        QCOMPARE(storedDate(db, "Date_Finish", "new"), QString("2024-06-01 10:00:00"));
    }
    QCOMPARE(db.scalar("SELECT fPay FROM Agreement WHERE Score_Num = 'new'").toInt(), 1);
    QCOMPARE(db.scalar("SELECT fTake FROM Agreement WHERE Score_Num = '4'").toInt(), 1);
    QCOMPARE(db.scalar("SELECT fPay FROM Agreement WHERE Score_Num = '5'").toInt(), 1);
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fTake = 1").toInt(),
             agreements / 2 + 1);
    // What reads as no date stays, and is looked at again, not the table.
    const qsizetype stays = sqlite ? 1 : 0;
    nextStart({}, stays);
}

// A column the program adds to an older catalogue is listed as well: the
// table's list of rows is made anew, the one of the earlier columns goes,
// and what another program writes into the new column is found.
void TestStoredValues::newColumnsAreListedToo()
{
    TestDatabase database;
    Connection& db = database.connection();
    TableMeta agreement = *Schema::find("Agreement");
    agreement.columns.removeIf([](const ColumnMeta& c) { return c.name == u"fPay"; });
    db.exec(db.dialect().createTableSql(agreement));
    for (int i = 0; i < 200; ++i)
        db.exec("INSERT INTO Agreement (Score_Num, fTake) VALUES (?, ?)",
                {QString::number(i), i % 2});
    SchemaInstaller installer(db, m_work.path());
    QCOMPARE(installer.normaliseStoredValues(), QStringList());
    const QStringList before = indexesNamed(db, "agreement_odd_");
    QCOMPARE(before.size(), 1);

    QVERIFY(installer.ensureColumn("Agreement", "fPay"));
    OtherProgram(database.params())
        .exec("UPDATE Agreement SET fPay = ? WHERE Score_Num In ('4', '8')", {-1});
    QCOMPARE(installer.normaliseStoredValues(), QStringList{"Agreement"});
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fPay = 1").toInt(), 2);
    const QStringList after = indexesNamed(db, "agreement_odd_");
    QCOMPARE(after.size(), 1);
    QVERIFY(after != before);

    OtherProgram(database.params())
        .exec("UPDATE Agreement SET fPay = ? WHERE Score_Num = '9'", {2});
    QCOMPARE(installer.normaliseStoredValues(), QStringList{"Agreement"});
    QCOMPARE(db.scalar("SELECT Count(*) FROM Agreement WHERE fPay = 1").toInt(), 3);
}

// A catalogue the program creates has every table's list of rows at once:
// its first start makes none and walks no table.
void TestStoredValues::newCatalogueListsFromTheStart()
{
    TestDatabase database;
    Connection& db = database.connection();
    NewCatalogue::create(db, m_work.path(), {QStringLiteral("Оператор"), {}, QStringLiteral("1")});
    QCOMPARE(indexesNamed(db, "agreement_odd_").size(), 1);
    QCOMPARE(indexesNamed(db, "agrpay_odd_").size(), 1);
    const QStringList lists = indexesNamed(db, QString());
    Transaction transaction(db);
    WholeReads reads(db);
    QCOMPARE(SchemaInstaller(db, m_work.path()).normaliseStoredValues(), QStringList());
    QCOMPARE(reads.count(), 0);
    QCOMPARE(indexesNamed(db, QString()), lists);
    transaction.commit();
}

VORN_DB_TEST_MAIN(TestStoredValues)

#include "tst_stored_values.moc"
