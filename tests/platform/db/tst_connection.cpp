/*
 * Runs Connection, Transaction and KeyAllocator against the engine the suite runs on, SQLite or
 * PostgreSQL. Each test builds its own DbFixture, and many open a second connection
 * (`f.db.connect()` or `Connection::open`) to play another workstation. Those tests check what the
 * second connection sees, which writes it notices, and how the two wait for each other. Concurrent
 * workstations run on std::thread with their own connections; their errors are gathered under a
 * lock and checked on the main thread after `join`. Checks on how statements reach the server read
 * PostgreSQL's `pg_stat_activity` and `pg_prepared_statements`, so those parts run only there.
 */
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
    void everyWriteOutsideATransactionIsHeard_data();
    void everyWriteOutsideATransactionIsHeard();
    void keptStatementsRunInsideAnother_data();
    void keptStatementsRunInsideAnother();
    void valuesReachTheServerApartFromTheText_data();
    void valuesReachTheServerApartFromTheText();
    void statementsRunAgainArePreparedOnce();
    void aTextChangedInPlaceIsANewStatement();
    void writesGiveTheirCountKeyOrRefusal();
    void textsOfARowArriveWholeWhateverTheirLengths();
    void keptReadFollowsATableThatChanged_data();
    void keptReadFollowsATableThatChanged();
};

void TestConnection::openFailureGivesServerReason()
{
    Connection::Params params;
    // SQLite fails on a file in a folder that does not exist. The server engines fail on a
    // database name that is not there, and on PostgreSQL the message must name that database.
    if (currentEngine() == Engine::SQLite) {
        params.file = QStringLiteral("/nonexistent-folder/x/catalogue.sqlite");
    } else {
        params = TestSupport::TestDatabase::serverParams();
        params.database = QStringLiteral("vorn_no_such_database");
    }
    try {
        Connection::open(params);
        // Reached only when `open` did not throw.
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
        // The count runs on the same connection, so it sees the transaction's own uncommitted row.
        QCOMPARE(f.count("People"), 1);
    }
    // Leaving the scope without `commit` rolled the insert back.
    QCOMPARE(f.count("People"), 0);
    {
        Transaction t(c);
        f.addPerson("Kept");
        QCOMPARE(other->scalar("SELECT COUNT(*) FROM People").toInt(), 0); // not yet visible
        t.commit();
    }
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM People").toInt(), 1);
    // Both scopes have ended, so no transaction level remains open.
    QCOMPARE(c.transactionDepth(), 0);
}

// The inner scopes nest inside `outer`. B is dropped because its inner scope never commits, and C
// is kept because its inner scope does. The failed insert is undone only to its own level, so D
// still goes in, and the outer commit leaves A, C and D.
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
    // On an empty table the next number is 1.
    QCOMPARE(keys.next("Firm", "ID_Firm"), 1);
    c.exec("INSERT INTO Firm (ID_Firm, Reg_Firm, Number) VALUES (?, ?, ?)", {41, 1, 7});
    c.exec("INSERT INTO Firm (ID_Firm, Reg_Firm, Number) VALUES (?, ?, ?)", {42, 2, 3});
    // The highest ID_Firm is 42, so the next is 43. The "dbo." prefix still names the same table.
    QCOMPARE(keys.next("dbo.Firm", "ID_Firm"), 43);
    // The condition limits the maximum to matching rows. The Reg_Firm 2 row has Number 3, giving
    // 4; no row has Reg_Firm 9, giving 1.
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
    // With no value inside the range, the result is the lower bound plus one.
    QCOMPARE(keys.nextInRange("Firm", "Number", 1000, 2000), 1001);
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (1, 1500)");
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (2, 2500)"); // outside the block
    // 1500 lies inside the range and 2500 outside it, so the next number is 1501.
    QCOMPARE(keys.nextInRange("Firm", "Number", 1000, 2000), 1501);
    // The range lies above 32-bit integers, so the result has to travel as a 64-bit value:
    // 3000000001.
    QCOMPARE(keys.nextInRange("Firm", "Number", block, block + 1000000), block + 1);
    // A text column holding numbers: compared and maximised as numbers, not as texts
    // ("999" sorts after "1500", "10000" between them).
    for (const char* text : {"999", "1500", "1720", "10000"})
        c.exec("INSERT INTO Firm (ID_Firm, Name_Who) VALUES (?, ?)",
               {keys.next("Firm", "ID_Firm"), text});
    // Read as numbers, 1720 is the highest of the texts inside 1000 to 2000, giving 1721. The next
    // two calls give 999 + 1 and 10000 + 1.
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 1000, 2000), 1721);
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 900, 1000), 1000);
    QCOMPARE(keys.nextInRange("Firm", "Name_Who", 2000, 20000), 10001);
}

void TestConnection::keyAllocatorNeedsTransaction()
{
    DbFixture f;
    KeyAllocator keys(f.connection());
    // Outside a transaction, both numbering and taking the write lock throw DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, keys.next("Firm", "ID_Firm"));
    QVERIFY_THROWS_EXCEPTION(DbError, keys.requireWriteLock());
    Transaction t(f.connection());
    keys.requireWriteLock();
    // `requireWriteLock` has already been called in this transaction, and numbering afterwards
    // does not block on it.
    QCOMPARE(keys.next("Firm", "Number"), 1); // the lock is taken again freely
}

void TestConnection::twoWorkstationsNeverGetTheSameNumber()
{
    DbFixture f;
    const Connection::Params params = f.db.params();
    constexpr int perWorkstation = 40;
    QStringList failures;
    QMutex failuresLock;
    // Each thread uses its own connection. Errors are caught inside the thread, because an
    // exception leaving a std::thread function ends the program, and because QTest macros are not
    // used off the main thread.
    const auto workstation = [&](int firm) {
        try {
            auto c = Connection::open(params);
            KeyAllocator keys(*c);
            for (int i = 0; i < perWorkstation; ++i) {
                Transaction t(*c);
                const qint64 id = keys.next("Firm", "ID_Firm");
                const qint64 number = keys.next("Firm", "Number", "Reg_Firm = ?", {1});
                // The pause between deciding the numbers and inserting them gives the other thread
                // time to decide its own numbers in between.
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
    // 80 distinct Numbers whose maximum is 80 can only be 1 to 80, so no number was given twice or
    // skipped.
    QCOMPARE(c.scalar("SELECT MAX(Number) FROM Firm").toInt(), 2 * perWorkstation);
    // Two distinct Name_Who values show that both threads wrote rows.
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
    // The held transaction is running and has not committed yet.
    QVERIFY(other.waitInside());
    Connection& c = f.connection();
    Transaction t(c);
    const qint64 key = KeyAllocator(c).next("Firm", "ID_Firm");
    const auto decided = TestSupport::HeldTransaction::Clock::now();
    // An empty string from `finish` means the held transaction ended without error.
    QCOMPARE(other.finish(), QString());
    // The held transaction's commit time lies at or before the moment this connection got its
    // number.
    QVERIFY(other.committingAt() <= decided);
    // Key 2 shows that the other workstation's row with ID_Firm 1 was seen.
    QCOMPARE(key, 2);
    c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (?, 1)", {key});
    t.commit();
}

// Two workstations number two columns in opposite orders (each has taken
// its first number before the other asks for its second): both save, none
// is chosen as a deadlock's victim.
void TestConnection::numbersTakenInAnyOrderNeverDeadlock()
{
    // One thread numbers Number then Reg_Firm and the other the reverse. Each inserts its row
    // under its own fixed ID_Firm (1 or 2), so the inserts cannot clash on the key.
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
                // The predicate stops the wait once both have taken a first number. The 500 ms
                // limit ends the wait even when the other thread is blocked behind this one, so
                // the test itself cannot hang here.
                changed.wait_for(lock, std::chrono::milliseconds(500),
                                 [&] { return firstTaken == 2; });
            }
            const qint64 b = keys.next("Firm", second);
            // Column names go into the text through `arg`; the values are bound.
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
    // Two distinct Numbers show that the second allocation of Number saw the first.
    QCOMPARE(f.connection().scalar("SELECT COUNT(DISTINCT Number) FROM Firm").toInt(), 2);
}

void TestConnection::everyWriteOutsideATransactionIsHeard_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("heard");
    for (const char* way :
         {"exec", "insertReturningKey", "query", "scalar", "firstRow", "forEachRow"})
        QTest::newRow(way) << QString(way) << true;
    // A SELECT run through `scalar` writes nothing and must not move the stamp.
    QTest::newRow("a read") << "read" << false;
}

// A statement that writes rows outside a transaction, by whichever call runs
// it, is heard by another connection once it is done (its change stamp
// moves), and gives its result; a read is not heard.
void TestConnection::everyWriteOutsideATransactionIsHeard()
{
    QFETCH(QString, way);
    QFETCH(bool, heard);
    DbFixture f;
    auto other = f.db.connect();
    // One statement inserts three firms under the bound base 7, giving keys 7, 8 and 9. `exec`
    // reports 3 rows; the RETURNING calls give all three keys, or the first (7) for `scalar` and
    // `firstRow`.
    const QString insert = "INSERT INTO Firm (ID_Firm, Name_Who) VALUES (?, 'Перша'), (? + 1, "
                           "'Друга'), (? + 2, 'Третя')";
    const QString returning = insert + " RETURNING ID_Firm";
    const QVariantList binds = {7, 7, 7};
    const QByteArray before = f.connection().changeStamp();
    // Two reads with nothing written in between give the same stamp, so a later difference comes
    // from the other connection's statement.
    QCOMPARE(f.connection().changeStamp(), before);
    QVariantList result;
    if (way == "exec") {
        result = {other->exec(insert, binds)};
    } else if (way == "insertReturningKey") {
        // People's identity starts at 1 in the fresh database, which is why 1 is expected.
        result = {other->insertReturningKey("INSERT INTO People (Family) VALUES ('Нова')", {},
                                            "ID_People")};
    } else if (way == "query") {
        QSqlQuery q = other->query(returning, binds);
        while (q.next())
            result.append(q.value(0));
    } else if (way == "scalar") {
        result = {other->scalar(returning, binds)};
    } else if (way == "firstRow") {
        result = other->firstRow(returning, binds);
    } else if (way == "forEachRow") {
        other->forEachRow(returning, binds,
                          [&](const QSqlQuery& row) { result.append(row.value(0)); });
    } else {
        result = {other->scalar("SELECT COUNT(*) FROM Firm")};
    }
    const QMap<QString, QVariantList> expected = {
        {"exec", {3}},     {"insertReturningKey", {1}}, {"query", {7, 8, 9}}, {"scalar", {7}},
        {"firstRow", {7}}, {"forEachRow", {7, 8, 9}},   {"read", {0}}};
    QCOMPARE(result.size(), expected[way].size());
    for (qsizetype i = 0; i < result.size(); ++i)
        QCOMPARE(result[i].toInt(), expected[way][i].toInt());
    QCOMPARE(f.connection().changeStamp() != before, heard);
    // The read leaves Firm empty; the People insert leaves one row, and the other ways leave three
    // Firm rows.
    QCOMPARE(f.count(way == "insertReturningKey" ? "People" : "Firm"), !heard ? 0
                                                                       : way == "insertReturningKey"
                                                                           ? 1
                                                                           : 3);
}

void TestConnection::keptStatementsRunInsideAnother_data()
{
    QTest::addColumn<bool>("sameText");
    QTest::newRow("more statements than the connection keeps") << false;
    QTest::newRow("its own text again") << true;
}

// A statement read row by row stays whole while the rows' handler runs
// others: more distinct ones than the connection keeps, or its own text.
void TestConnection::keptStatementsRunInsideAnother()
{
    QFETCH(bool, sameText);
    DbFixture f;
    Connection& c = f.connection();
    constexpr int kRows = 300;
    {
        Transaction t(c);
        for (int i = 1; i <= kRows; ++i)
            c.exec("INSERT INTO Firm (ID_Firm, Number) VALUES (?, ?)", {i, i * 10});
        t.commit();
    }
    const QString outer = "SELECT ID_Firm, Number FROM Firm WHERE ID_Firm >= ? ORDER BY ID_Firm";
    QList<int> seen;
    QStringList wrong;
    c.forEachRow(outer, {1}, [&](const QSqlQuery& row) {
        const int id = row.value(0).toInt();
        seen.append(id);
        // With `sameText`, the outer text runs again with the mirrored id; for id 5 that is firm
        // 296, Number 2960. Otherwise a text new to each row runs, adding id to the row's Number:
        // 50 + 5 = 55.
        const QVariant inner =
            sameText
                ? c.firstRow(outer, {kRows - id + 1}).value(1)
                : c.scalar(QStringLiteral("SELECT Number + %1 FROM Firm WHERE ID_Firm = ?").arg(id),
                           {id});
        if (inner.toInt() != (sameText ? (kRows - id + 1) * 10 : id * 11))
            wrong.append(QStringLiteral("%1: inner %2").arg(id).arg(inner.toString()));
        if (row.value(1).toInt() != id * 10)
            wrong.append(QStringLiteral("%1: row read %2").arg(id).arg(row.value(1).toString()));
    });
    // Only the first five mismatches are printed.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join("; ")));
    QCOMPARE(seen.size(), kRows);
    QCOMPARE(seen.last(), kRows);
}

void TestConnection::valuesReachTheServerApartFromTheText_data()
{
    QTest::addColumn<QString>("way");
    for (const char* way : {"exec", "insertReturningKey", "dataset read"})
        QTest::newRow(way) << QString(way);
}

// Values of every kind written or looked for, texts with quotes, a
// backslash and marks that look like parameters among them, arrive as they
// are; on the server they travel apart from the statement, whose text holds
// none of them.
void TestConnection::valuesReachTheServerApartFromTheText()
{
    QFETCH(QString, way);
    DbFixture f;
    Connection& c = f.connection();
    auto other = f.db.connect();
    const bool postgres = currentEngine() == Engine::PostgreSQL;
    // PostgreSQL's process id of this session, used below to find the text of its last statement.
    const QVariant backend = postgres ? c.scalar("SELECT pg_backend_pid()") : QVariant();
    // The family name holds a quote, a backslash, "$1", "?" and a doubled quote. The marker is a
    // unique value that must never appear in the statement text.
    const QString family = "О'Браєн \\ $1 ? ''", marker = "Неповторна-73915";
    const QDateTime born(QDate(2008, 3, 8), QTime(14, 30), Qt::UTC);
    const QString note(3000, u'ж');
    const QVariantList values = {family, marker, born, 0.1, true, note};
    const QString insert =
        "INSERT INTO People (Family, Name, Born, Area, fDelete, Note) VALUES (?, ?, ?, ?, ?, ?)";
    // For the dataset read, the row is written beforehand by the other connection. This session's
    // last statement is then the SELECT with named parameters.
    if (way == "dataset read")
        other->exec(insert, values);
    // The statement stays the session's last until the commit.
    Transaction t(c);
    if (way == "exec") {
        QCOMPARE(c.exec(insert, values), 1);
    } else if (way == "insertReturningKey") {
        QVERIFY(c.insertReturningKey(insert, values, "ID_People").toInt() > 0);
    } else {
        auto found = f.query("SELECT * FROM People WHERE Name = :Name AND Family = :Family AND "
                             "Area = :Area");
        found->setParamValue("Name", marker);
        found->setParamValue("Family", family);
        // Area is compared with 0.1 for equality, so the double must reach the server unchanged.
        found->setParamValue("Area", 0.1);
        found->Open();
        QCOMPARE(found->RecordCount(), 1);
        QCOMPARE(found->FieldByName("Note").AsString(), note);
    }
    if (postgres) {
        const QString sent =
            other->scalar("SELECT query FROM pg_stat_activity WHERE pid = ?", {backend}).toString();
        // The text the server holds uses the placeholder $1 and lacks the marker, so the values
        // were sent apart from it.
        QVERIFY2(sent.contains("$1") && !sent.contains(marker), qPrintable(sent));
    }
    t.commit();
    // Each way leaves exactly one People row, read back by the other connection after the commit.
    const QVariantList stored =
        other->firstRow("SELECT Family, Name, Born, Area, fDelete, Note FROM People");
    QCOMPARE(stored.size(), 6);
    QCOMPARE(stored[0].toString(), family);
    QCOMPARE(stored[1].toString(), marker);
    QCOMPARE(stored[2].toDateTime().date(), born.date());
    QCOMPARE(stored[2].toDateTime().time(), born.time());
    QCOMPARE(stored[3].toDouble(), 0.1);
    // The boolean true is stored as 1.
    QCOMPARE(stored[4].toInt(), 1);
    QCOMPARE(stored[5].toString(), note);
}

// The statements an import runs for every row, writes and look-ups alike,
// are prepared once on the server and then only run with their values;
// many distinct texts in one transaction leave the server no more kept
// statements than the connection's bound once it ends.
void TestConnection::statementsRunAgainArePreparedOnce()
{
    DbFixture f;
    Connection& c = f.connection();
    constexpr int kRuns = 40, kDistinct = 300;
    auto byKey = f.query("SELECT * FROM People WHERE ID_People = :Id");
    {
        Transaction t(c);
        for (int i = 1; i <= kRuns; ++i) {
            const int id = c.insertReturningKey("INSERT INTO People (Family) VALUES (?)",
                                                {QStringLiteral("Особа %1").arg(i)}, "ID_People")
                               .toInt();
            QCOMPARE(c.exec("UPDATE People SET Name = ? WHERE ID_People = ?",
                            {QStringLiteral("Ім'я %1").arg(i), id}),
                     1);
            // Closing and reopening with a new Id runs the same SELECT text each round with only
            // its value changed.
            byKey->Close();
            byKey->setParamValue("Id", id);
            byKey->Open();
            QCOMPARE(byKey->FieldByName("Name").AsString(), QStringLiteral("Ім'я %1").arg(i));
        }
        // The added number is part of the text, so these are 300 different statements.
        for (int i = 1; i <= kDistinct; ++i)
            c.exec(QStringLiteral("INSERT INTO Firm (ID_Firm, Number) VALUES (?, ? + %1)").arg(i),
                   {i, 0});
        t.commit();
    }
    QCOMPARE(f.count("People"), kRuns);
    // 1 + 2 + … + 300 = 300 × 301 / 2 = 45150.
    QCOMPARE(c.scalar("SELECT SUM(Number) FROM Firm").toInt(), kDistinct * (kDistinct + 1) / 2);
    if (currentEngine() != Engine::PostgreSQL)
        return;
    // Counts the protocol-level prepared statements of this session whose text matches the LIKE
    // pattern.
    const auto prepared = [&c](const QString& like) {
        return c
            .scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE NOT from_sql AND "
                    "statement LIKE ?",
                    {like})
            .toInt();
    };
    // 40 runs of each repeated text left one prepared statement apiece.
    QCOMPARE(prepared("INSERT INTO People%"), 1);
    QCOMPARE(prepared("UPDATE People%"), 1);
    QCOMPARE(prepared("SELECT * FROM People WHERE%"), 1);
    c.exec("UPDATE People SET Name = ? WHERE ID_People = ?", {QString("Остання"), 1});
    // Counted after one further statement runs outside the transaction. The check allows at most
    // 256.
    QVERIFY(prepared("%") <= 256);
}

// A statement text is known again by where its letters lie while the
// connection keeps a copy of it: the same string, changed in place after it
// ran, is another statement, and runs as the text it now holds.
void TestConnection::aTextChangedInPlaceIsANewStatement()
{
    DbFixture f;
    Connection& c = f.connection();
    QString sql = QString::fromLatin1("INSERT INTO Firm (ID_Firm, Number) VALUES (?, ? + 1)");
    // Index of the final "1" in "? + 1)", the digit rewritten below.
    const qsizetype added = sql.size() - 2;
    {
        Transaction t(c);
        for (int i = 1; i <= 9; ++i) {
            // Writes the digit i in place, so the same QString changes from "? + 1" to "? + 2" and
            // so on up to "? + 9".
            sql[added] = QChar(u'0' + i);
            QCOMPARE(c.exec(sql, {i, 100}), 1);
        }
        t.commit();
    }
    const auto numbers = f.query("SELECT ID_Firm, Number FROM Firm ORDER BY ID_Firm");
    numbers->Open();
    for (int i = 1; i <= 9; ++i, numbers->Next())
        QCOMPARE(numbers->FieldByName("Number").AsInteger(), 100 + i);
}

// A kept write says how many rows it changed and the key it inserted, is
// refused in the server's words and then serves the next values, and
// writes bytes as they are.
void TestConnection::writesGiveTheirCountKeyOrRefusal()
{
    DbFixture f;
    Connection& c = f.connection();
    const QString insertPerson = "INSERT INTO People (Family) VALUES (?)";
    const QVariant first = c.insertReturningKey(insertPerson, {QString("Перша")}, "ID_People");
    const QVariant second = c.insertReturningKey(insertPerson, {QString("Друга")}, "ID_People");
    QVERIFY(first.toLongLong() > 0);
    // Keys given one after another come out consecutive.
    QCOMPARE(second.toLongLong(), first.toLongLong() + 1);
    const QString rename = "UPDATE People SET Name = ? WHERE ID_People >= ?";
    // ">= first" matches both persons; the call below starts above the second key and matches
    // none.
    QCOMPARE(c.exec(rename, {QString("Обидві"), first}), 2);
    QCOMPARE(c.exec(rename, {QString("Жодна"), second.toLongLong() + 1}), 0);

    const QString insertFirm = "INSERT INTO Firm (ID_Firm, Number) VALUES (?, ?)";
    QCOMPARE(c.exec(insertFirm, {7, 1}), 1);
    try {
        c.exec(insertFirm, {7, 2});
        QFAIL("a second firm of the same key should be refused");
    } catch (const DbError& error) {
        // The refusal is reported as a statement error carrying the server's text.
        QCOMPARE(error.cause(), DbError::Cause::Statement);
        QVERIFY(!error.text().isEmpty());
    }
    QCOMPARE(c.exec(insertFirm, {8, 3}), 1);
    // 1 + 3 = 4: the refused row is absent and the same insert worked again afterwards.
    QCOMPARE(c.scalar("SELECT SUM(Number) FROM Firm").toInt(), 4);

    const bool postgres = currentEngine() == Engine::PostgreSQL;
    c.exec(QStringLiteral("CREATE TABLE Stored (Id integer PRIMARY KEY, Data %1)")
               .arg(postgres ? "bytea" : "BLOB"));
    // The length 9 is given because the data begins with a zero byte, which would otherwise end
    // the text early. The bytes include a quote, high bytes, "?" and "$1".
    const QByteArray bytes("\0\x01'\xff\x80 ?$1", 9);
    QCOMPARE(c.exec("INSERT INTO Stored (Id, Data) VALUES (?, ?)", {1, bytes}), 1);
    QCOMPARE(c.scalar("SELECT Data FROM Stored WHERE Id = 1").toByteArray(), bytes);
}

// The texts of a statement's values, a few letters or thousands, one
// after another many times over, each arrive as given: none takes another's
// letters, however long the ones before it were. A value left out of a
// later run of the same statement is stored empty (SQLite), not as the text
// the run before gave.
void TestConnection::textsOfARowArriveWholeWhateverTheirLengths()
{
    DbFixture f;
    Connection& c = f.connection();
    const bool postgres = currentEngine() == Engine::PostgreSQL;
    c.exec("CREATE TABLE Texts (Id integer PRIMARY KEY, A text, B text, C text, D text)");
    const auto letters = [](int count, char16_t letter) { return QString(count, QChar(letter)); };
    const QList<QStringList> rows = {
        {"а", "", "ґ'ї", "z"},
        {letters(700, u'ж'), letters(700, u'ш'), letters(700, u'щ'), letters(700, u'ю')},
        {letters(1364, u'я'), "б", "в", letters(40, u'x')},
        {letters(3000, u'є'), "", letters(5, u'ф'), letters(2000, u'q')},
        {"", "", "", ""},
        {letters(20000, u'ц'), "к", letters(1365, u'л'), "м"},
    };
    const QString insert = "INSERT INTO Texts (Id, A, B, C, D) VALUES (?, ?, ?, ?, ?)";
    constexpr int kRounds = 50;
    Transaction t(c);
    for (int round = 0; round < kRounds; ++round)
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The Id ties each stored row to its source: round 2, row 4 gives Id 16, and 16 % 6 =
            // 4 finds that row again below.
            QVariantList values = {int(round * rows.size() + i)};
            for (const QString& text : rows[i])
                values.append(text);
            QCOMPARE(c.exec(insert, values), 1);
        }
    t.commit();
    QStringList wrong;
    int read = 0;
    c.forEachRow("SELECT Id, A, B, C, D FROM Texts ORDER BY Id", {}, [&](const QSqlQuery& q) {
        const QStringList& given = rows[q.value(0).toInt() % rows.size()];
        for (int column = 0; column < 4; ++column)
            if (q.value(column + 1).toString() != given[column])
                wrong.append(QStringLiteral("row %1, column %2: %3 letters")
                                 .arg(q.value(0).toInt())
                                 .arg(column + 1)
                                 .arg(q.value(column + 1).toString().size()));
        ++read;
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join("; ")));
    QCOMPARE(read, kRounds * int(rows.size()));
    if (postgres)
        return;
    // Four values for five placeholders: Id -1 with A, B and C, leaving D unbound.
    QCOMPARE(c.exec(insert, {-1, rows[3][0], rows[3][1], rows[3][2]}), 1);
    const QVariantList stored = c.firstRow("SELECT A, D FROM Texts WHERE Id = -1");
    QCOMPARE(stored.value(0).toString(), rows[3][0]);
    // D must be NULL rather than the 2000-letter text the previous run of the same statement bound
    // there.
    QVERIFY(stored.value(1).isNull());
}

void TestConnection::keptReadFollowsATableThatChanged_data()
{
    QTest::addColumn<bool>("byAnother");
    QTest::newRow("changed by this workstation") << false;
    QTest::newRow("changed by another workstation") << true;
}

// A read kept prepared that reads every column of a table reads the columns
// the table has now, after this or another workstation added one.
void TestConnection::keptReadFollowsATableThatChanged()
{
    // The dataset is opened once before the column exists, then reopened after this connection or
    // the other one adds it.
    QFETCH(bool, byAnother);
    DbFixture f;
    Connection& c = f.connection();
    auto other = f.db.connect();
    const int id = f.addPerson("Коваль");
    auto byKey = f.query("SELECT * FROM People WHERE ID_People = :Id");
    byKey->setParamValue("Id", id);
    byKey->Open();
    // `FindField` gives nullptr for a field that does not exist yet.
    QCOMPARE(byKey->FindField("Nickname"), nullptr);
    byKey->Close();
    Connection& changing = byAnother ? *other : c;
    changing.exec("ALTER TABLE People ADD COLUMN Nickname varchar(20)");
    changing.exec("UPDATE People SET Nickname = ? WHERE ID_People = ?", {QString("Ковалик"), id});
    byKey->Open();
    QCOMPARE(byKey->FieldByName("Nickname").AsString(), QString("Ковалик"));
    // Reopening shows the new column while the older columns still read their values.
    QCOMPARE(byKey->FieldByName("Family").AsString(), QString("Коваль"));
}

VORN_DB_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
