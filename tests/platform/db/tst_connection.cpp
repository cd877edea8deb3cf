#include "DbFixture.h"
#include "support/HeldTransaction.h"

#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"

#include <QMutex>
#include <QSet>
#include <QThread>

#include <thread>

using TestSupport::currentEngine;

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void openFailureGivesServerReason();
    void transactionCommitsOnlyWhenTold();
    void nestedTransactionsAreSavepoints();
    void keyAllocatorNextAndScope();
    void keyAllocatorRange();
    void keyAllocatorNeedsTransaction();
    void twoWorkstationsNeverGetTheSameNumber();
    void numbersOfEveryColumnWaitForAnOpenWrite();
    void numbersTakenInAnyOrderNeverDeadlock();
};

void TestConnection::openFailureGivesServerReason()
{
    Connection::Params params;
    if (currentEngine() == Engine::SQLite) {
        params.file = QStringLiteral("/nonexistent-folder/x/catalogue.sqlite");
    } else {
        params = TestSupport::TestDatabase::serverParams();
        params.database = QStringLiteral("vorn_no_such_database");
    }
    try {
        Connection::open(params);
        QFAIL("open should fail");
    } catch (const DbError& error) {
        QVERIFY(!error.text().isEmpty());
        if (currentEngine() == Engine::PostgreSQL)
            QVERIFY2(error.text().contains("vorn_no_such_database"), qPrintable(error.text()));
    }
}

void TestConnection::transactionCommitsOnlyWhenTold()
{
    DbFixture f;
    Connection& c = f.connection();
    auto other = f.db.connect();
    {
        Transaction t(c);
        f.addPerson("Rolled back");
        QCOMPARE(f.count("People"), 1);
    }
    QCOMPARE(f.count("People"), 0);
    {
        Transaction t(c);
        f.addPerson("Kept");
        QCOMPARE(other->scalar("SELECT COUNT(*) FROM People").toInt(), 0); // not yet visible
        t.commit();
    }
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM People").toInt(), 1);
    QCOMPARE(c.transactionDepth(), 0);
}

void TestConnection::nestedTransactionsAreSavepoints()
{
    DbFixture f;
    Connection& c = f.connection();
    {
        Transaction outer(c);
        f.addPerson("A");
        {
            Transaction inner(c);
            f.addPerson("B");
        }
        {
            Transaction inner(c);
            f.addPerson("C");
            inner.commit();
        }
        // A failed statement inside a savepoint leaves the outer work usable.
        {
            Transaction inner(c);
            QVERIFY_THROWS_EXCEPTION(DbError, c.exec("INSERT INTO Nowhere VALUES (1)"));
        }
        f.addPerson("D");
        outer.commit();
    }
    QCOMPARE(DbFixture::column(*f.query("SELECT Family FROM People ORDER BY Family"), "Family"),
             QStringList({"A", "C", "D"}));
}

void TestConnection::keyAllocatorNextAndScope()
{
    DbFixture f;
    Connection& c = f.connection();
    Transaction t(c);
    KeyAllocator keys(c);
    QCOMPARE(keys.next("Firm", "ID_Firm"), 1);
    c.exec("INSERT INTO Firm (ID_Firm, Reg_Firm, Number) VALUES (?, ?, ?)", {41, 1, 7});
    c.exec("INSERT INTO Firm (ID_Firm, Reg_Firm, Number) VALUES (?, ?, ?)", {42, 2, 3});
    QCOMPARE(keys.next("dbo.Firm", "ID_Firm"), 43);
    QCOMPARE(keys.next("Firm", "Number", "Reg_Firm = ?", {2}), 4);
    QCOMPARE(keys.next("Firm", "Number", "Reg_Firm = ?", {9}), 1);
    t.commit();
}

void TestConnection::keyAllocatorRange()
{
    DbFixture f;
    Connection& c = f.connection();
    Transaction t(c);
    KeyAllocator keys(c);
    const qint64 block = Q_INT64_C(3000000000);
    QCOMPARE(keys.nextInRange("Firm", "Number", 1000, 2000), 1001);
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (1, 1500)");
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (2, 2500)"); // outside the block
    QCOMPARE(keys.nextInRange("Firm", "Number", 1000, 2000), 1501);
    QCOMPARE(keys.nextInRange("Firm", "Number", block, block + 1000000), block + 1);
    // A text column holding numbers: compared and maximised as numbers, not as texts
    // ("999" sorts after "1500", "10000" between them).
    for (const char* text : {"999", "1500", "1720", "10000"})
        c.exec("INSERT INTO Firm (ID_Firm, Name_Who) VALUES (?, ?)",
               {keys.next("Firm", "ID_Firm"), text});
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 1000, 2000), 1721);
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 900, 1000), 1000);
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 2000, 20000), 10001);
}

void TestConnection::keyAllocatorNeedsTransaction()
{
    DbFixture f;
    KeyAllocator keys(f.connection());
    QVERIFY_THROWS_EXCEPTION(DbError, keys.next("Firm", "ID_Firm"));
    QVERIFY_THROWS_EXCEPTION(DbError, keys.lock("Firm", "Number"));
    Transaction t(f.connection());
    keys.lock("Firm", "Number");
    QCOMPARE(keys.next("Firm", "Number"), 1); // the lock is taken again freely
}

void TestConnection::twoWorkstationsNeverGetTheSameNumber()
{
    DbFixture f;
    const Connection::Params params = f.db.params();
    constexpr int perWorkstation = 40;
    QStringList failures;
    QMutex failuresLock;
    const auto workstation = [&](int firm) {
        try {
            auto c = Connection::open(params);
            KeyAllocator keys(*c);
            for (int i = 0; i < perWorkstation; ++i) {
                Transaction t(*c);
                const qint64 id = keys.next("Firm", "ID_Firm");
                const qint64 number = keys.next("Firm", "Number", "Reg_Firm = ?", {1});
                QThread::usleep(200); // widen the window between reading and writing
                c->exec(
                    "INSERT INTO Firm (ID_Firm, Reg_Firm, Number, Name_Who) VALUES (?, ?, ?, ?)",
                    {id, 1, number, QString::number(firm)});
                t.commit();
            }
        } catch (const std::exception& error) {
            QMutexLocker locker(&failuresLock);
            failures.append(QString::fromUtf8(error.what()));
        }
    };
    std::thread first(workstation, 1), second(workstation, 2);
    first.join();
    second.join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    Connection& c = f.connection();
    QCOMPARE(f.count("Firm"), 2 * perWorkstation);
    QCOMPARE(c.scalar("SELECT COUNT(DISTINCT Number) FROM Firm").toInt(), 2 * perWorkstation);
    QCOMPARE(c.scalar("SELECT MAX(Number) FROM Firm").toInt(), 2 * perWorkstation);
    QCOMPARE(c.scalar("SELECT COUNT(DISTINCT Name_Who) FROM Firm").toInt(), 2);
}

// Another workstation holds a write transaction that decided a number of one
// column; numbering another column of the table waits until it commits and
// then sees its row: every number is decided under one lock.
void TestConnection::numbersOfEveryColumnWaitForAnOpenWrite()
{
    DbFixture f;
    TestSupport::HeldTransaction other(f.db.params(), [](Connection& c) {
        const qint64 number = KeyAllocator(c).next("Firm", "Number");
        c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (1, ?)", {number});
    });
    QVERIFY(other.waitInside());
    Connection& c = f.connection();
    Transaction t(c);
    const qint64 key = KeyAllocator(c).next("Firm", "ID_Firm");
    const auto decided = TestSupport::HeldTransaction::Clock::now();
    QCOMPARE(other.finish(), QString());
    QVERIFY(other.committingAt() <= decided);
    QCOMPARE(key, 2);
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (?, 1)", {key});
    t.commit();
}

// Two workstations number two columns in opposite orders (each has taken
// its first number before the other asks for its second): both save, none
// is chosen as a deadlock's victim.
void TestConnection::numbersTakenInAnyOrderNeverDeadlock()
{
    DbFixture f;
    const Connection::Params params = f.db.params();
    std::mutex mutex;
    std::condition_variable changed;
    int firstTaken = 0;
    QStringList failures;
    const auto workstation = [&](const char* first, const char* second, int id) {
        try {
            auto c = Connection::open(params);
            Transaction t(*c);
            KeyAllocator keys(*c);
            const qint64 a = keys.next("Firm", first);
            {
                // Waits briefly for the other to take its first number; it may
                // be queued behind this one's lock instead.
                std::unique_lock lock(mutex);
                ++firstTaken;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::milliseconds(500),
                                 [&] { return firstTaken == 2; });
            }
            const qint64 b = keys.next("Firm", second);
            c->exec(QStringLiteral("INSERT INTO Firm (ID_Firm, %1, %2) VALUES (?, ?, ?)")
                        .arg(QLatin1String(first), QLatin1String(second)),
                    {id, a, b});
            t.commit();
        } catch (const std::exception& error) {
            std::lock_guard lock(mutex);
            failures.append(QString::fromUtf8(error.what()));
        }
    };
    std::thread one(workstation, "Number", "Reg_Firm", 1);
    std::thread two(workstation, "Reg_Firm", "Number", 2);
    one.join();
    two.join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    QCOMPARE(f.count("Firm"), 2);
    QCOMPARE(f.connection().scalar("SELECT COUNT(DISTINCT Number) FROM Firm").toInt(), 2);
}

VORN_DB_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
