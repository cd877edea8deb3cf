// Waiting on another workstation and on the server, with real processes and
// real servers: a workstation that holds the write lock and sleeps, hangs
// (SIGSTOP) or is killed; a session the server ends; a server restarted
// under an open workstation.
#include "DbFixture.h"
#include "support/CommitGate.h"
#include "support/HolderProcess.h"
#include "support/OwnServer.h"
#include "support/TcpProxy.h"

#include "platform/db/Transaction.h"

#include <QElapsedTimer>

#include <optional>

#include <libpq-fe.h>

using TestSupport::currentEngine;
using TestSupport::HolderProcess;

namespace {

// A person's surname typed into the edit row of an open list.
void typeFamily(Dataset& people, const QString& family)
{
    people.Edit();
    people.FieldByName("Family").setValue(family);
}

QString storedFamily(Connection& c, int person)
{
    return c.scalar("SELECT Family FROM People WHERE ID_People = ?", {person}).toString();
}

// This workstation has typed a new surname for "Коваль" and not saved it;
// its writes wait `lockWaitMs` for another's.
struct TypedEdit
{
    DbFixture f;
    int person = f.addPerson("Коваль");
    std::unique_ptr<Dataset> people = f.table("People");

    explicit TypedEdit(int lockWaitMs)
    {
        f.connection().setWriteLockWait(lockWaitMs);
        people->Open();
        typeFamily(*people, "Шевченко");
    }
    QString stored() { return storedFamily(*f.db.connect(), person); }
};

// Another workstation that took the write lock and wrote a firm under it.
bool holdsLockWithARow(HolderProcess& other)
{
    return other.locked() &&
           other.command("exec INSERT INTO Firm (ID_Firm, Number) VALUES (7, 7)") == "done";
}

// Ends every other session of the connection's database, as the server
// does when an administrator ends them.
void terminateOthers(Connection& admin)
{
    admin.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                "current_database() AND pid <> pg_backend_pid()");
}

// This workstation's connection to a fresh database through a proxy that
// stands for the network; the connection counts as lost after `lostAfterMs`.
struct ThroughProxy
{
    DbFixture f;
    TestSupport::TcpProxy proxy{f.db.params()};
    std::unique_ptr<Connection> c;

    explicit ThroughProxy(int lostAfterMs)
    {
        Connection::Params params = proxy.params();
        params.lostAfterMs = lostAfterMs;
        c = Connection::open(params);
        c->setCatalog(&f.catalog);
    }
};

// How a commit's round trip fails.
enum class LostCommit
{
    AnswerLost,   // the server committed; its answer never came
    NeverArrived, // the COMMIT never reached the server
    Unreachable,  // the answer lost, and no new session can be had
    // The connection cut as soon as the COMMIT was sent, the server still
    // finishing it all the while it is asked after.
    StillCommitting,
};

// How a save reaches the server.
enum class SaveKind
{
    WriteAlone, // one statement outside a transaction
    FormPost,   // a form's record posted, in the post's own transaction
    PostInWork, // a form's record posted inside the work's transaction around it
};

} // namespace

class TestWaits : public QObject
{
    Q_OBJECT

private slots:
    void writeWaitsForAnotherWorkstationBoundedly_data();
    void writeWaitsForAnotherWorkstationBoundedly();
    void hungTransactionEndsByItself();
    void sessionsProbeTheirPeer();
    void droppedConnectionReopensOnNextUse_data();
    void droppedConnectionReopensOnNextUse();
    void commitWithLostAnswerIsAskedAfter_data();
    void commitWithLostAnswerIsAskedAfter();
    void silentNetworkIsNoticedWithinTheBound();
};

void TestWaits::writeWaitsForAnotherWorkstationBoundedly_data()
{
    QTest::addColumn<bool>("hangs");
    QTest::newRow("the other sleeps, then commits") << false;
    QTest::newRow("the other hangs, then is killed") << true;
}

// Another workstation holds the write lock (and a row it wrote) while this
// one saves: the save is refused in words once the wait is over, the edit
// stays as typed and nothing is written; when the other is gone (committed,
// or killed, which frees its lock at once) the same save goes through. The
// other lets go only when the server ends its session, idle for a minute: a
// save that did not keep to its wait would go through then, so the refusal,
// coming after at least the wait, shows the bound; how much later only
// tells how busy the machine is.
void TestWaits::writeWaitsForAnotherWorkstationBoundedly()
{
    QFETCH(bool, hangs);
    TypedEdit edit(1000);
    Dataset* people = edit.people.get();
    Connection& c = edit.f.connection();
    HolderProcess other(edit.f.db.params(), 60000);
    QVERIFY(holdsLockWithARow(other));
    if (hangs)
        other.stop();
    QElapsedTimer waited;
    waited.start();
    try {
        people->Post();
        QFAIL("the save should wait for the other workstation and be refused");
    } catch (const DbError& error) {
        QCOMPARE(error.cause(), DbError::Cause::LockWait);
        QVERIFY2(error.text().startsWith("Інша робоча станція саме записує дані"),
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains("спробуйте ще раз"), qPrintable(error.text()));
    }
    QVERIFY2(waited.elapsed() >= 900, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(people->State(), DatasetState::Edit);
    QCOMPARE(people->FieldByName("Family").AsString(), QString("Шевченко"));
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(edit.stored(), QString("Коваль"));

    if (hangs)
        other.kill();
    else
        QCOMPARE(other.command("commit"), QString("committed"));
    c.setWriteLockWait(30000); // a lock still held would refuse the save after this wait
    people->Post();
    QCOMPARE(people->State(), DatasetState::Browse);
    QCOMPARE(edit.stored(), QString("Шевченко"));
    QCOMPARE(edit.f.count("Firm"), hangs ? 0 : 1);
}

// A workstation hangs (stopped) inside its write transaction: the server
// ends its session once the transaction has stayed idle for the bound, so
// another workstation's save waits only that long, and nothing the hung
// one wrote remains. When it comes back its commit fails, in words. The save
// waits for the lock far longer than the bound: without the bound it would
// be refused after that wait, as the hung workstation never lets go.
void TestWaits::hungTransactionEndsByItself()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to end a session");
    TypedEdit edit(60000);
    HolderProcess other(edit.f.db.params(), 5000);
    QVERIFY(holdsLockWithARow(other));
    other.stop();
    edit.people->Post();
    QCOMPARE(edit.stored(), QString("Шевченко"));
    QCOMPARE(edit.f.count("Firm"), 0);

    other.resume();
    const QString answer = other.command("commit");
    QVERIFY2(answer.startsWith("failed: З'єднання з базою даних втрачено."), qPrintable(answer));
    QCOMPARE(edit.f.count("Firm"), 0);
}

// Both ends of a session probe an idle connection, so a workstation or a
// server cut off from the network is noticed within a minute, and the
// server ends a transaction left idle.
void TestWaits::sessionsProbeTheirPeer()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no network connection");
    DbFixture f;
    Connection& c = f.connection();
    const auto setting = [&c](const char* name) {
        return c.scalar(QStringLiteral("SELECT current_setting(?)"), {QString::fromLatin1(name)})
            .toString();
    };
    QCOMPARE(setting("idle_in_transaction_session_timeout"), QString("30s"));
    QCOMPARE(setting("tcp_keepalives_idle"), QString("20"));
    QCOMPARE(setting("tcp_keepalives_interval"), QString("10"));
    QCOMPARE(setting("tcp_keepalives_count"), QString("3"));
    {
        // The write lock's own wait ends with the lock: later statements of
        // the transaction wait as the session does.
        Transaction t(c);
        QCOMPARE(setting("lock_timeout"), QString("0"));
    }
    QHash<QString, QString> client;
    PQconninfoOption* options = PQconninfo(c.postgresHandle());
    for (PQconninfoOption* option = options; option && option->keyword; ++option)
        if (option->val)
            client.insert(QString::fromLatin1(option->keyword), QString::fromUtf8(option->val));
    PQconninfoFree(options);
    QCOMPARE(client.value("keepalives"), QString("1"));
    QCOMPARE(client.value("keepalives_idle"), QString("20"));
    QCOMPARE(client.value("keepalives_interval"), QString("10"));
    QCOMPARE(client.value("keepalives_count"), QString("3"));
    QCOMPARE(client.value("tcp_user_timeout"), QString("30000"));
}

void TestWaits::droppedConnectionReopensOnNextUse_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("session ended by the server") << false;
    QTest::newRow("server restarted (pg_ctl restart -m fast)") << true;
}

// The server drops an open workstation's connection. The user's next try
// reconnects: an edit typed before saves as typed, lists read again, and
// rows read before are known to need a new read. A save the loss cut in
// half leaves nothing and says so in words; the save after it goes through.
void TestWaits::droppedConnectionReopensOnNextUse()
{
    QFETCH(bool, restart);
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue cannot lose its server");
    std::unique_ptr<TestSupport::OwnServer> server;
    std::unique_ptr<DbFixture> shared;
    std::unique_ptr<Connection> own;
    TestCatalog catalog;
    if (restart) {
        server = std::make_unique<TestSupport::OwnServer>();
        QVERIFY(server->started());
        own = Connection::open(server->params());
        DbFixture::createTables(*own, catalog);
    } else {
        shared = std::make_unique<DbFixture>();
    }
    Connection& c = restart ? *own : shared->connection();
    const auto dropConnections = [&] {
        if (restart)
            QVERIFY(server->restart());
        else
            terminateOthers(*shared->db.connect());
    };
    const auto people = [&c] {
        auto dataset = std::make_unique<Dataset>(ComponentKind::EngineTable);
        dataset->setConnection(&c);
        dataset->setTableName("People");
        dataset->setTracksChanges(true);
        return dataset;
    };
    const int person = c.insertReturningKey("INSERT INTO People (Family) VALUES (?)",
                                            {QString("Коваль")}, "ID_People")
                           .toInt();
    auto edited = people();
    edited->Open();
    auto list = people();
    list->Open();
    QVERIFY(list->RowsCurrent());
    typeFamily(*edited, "Шевченко");

    dropConnections();
    edited->Post();
    QCOMPARE(c.generation(), quint64(1));
    QCOMPARE(storedFamily(c, person), QString("Шевченко"));
    QVERIFY(!list->RowsCurrent());
    list->Refresh();
    QCOMPARE(DbFixture::column(*list, "Family"), QStringList{"Шевченко"});

    // A single write outside a transaction whose own start found the
    // connection gone runs at once on a new one.
    dropConnections();
    QCOMPARE(c.exec("INSERT INTO People (Family) VALUES ('Одинока')"), 1);
    dropConnections();
    const QVariant alone = c.insertReturningKey("INSERT INTO People (Family) VALUES (?)",
                                                {QString("Окрема")}, "ID_People");
    QCOMPARE(storedFamily(c, alone.toInt()), QString("Окрема"));
    QCOMPARE(c.generation(), quint64(3));
    c.exec("DELETE FROM People WHERE ID_People <> ?", {person});

    {
        Transaction half(c);
        c.exec("INSERT INTO People (Family) VALUES ('Половина')");
        dropConnections();
        try {
            c.exec("INSERT INTO People (Family) VALUES ('Друга половина')");
            QFAIL("the loss should fail the save in hand");
        } catch (const DbError& error) {
            QCOMPARE(error.cause(), DbError::Cause::ConnectionLost);
            QVERIFY2(error.text().startsWith("З'єднання з базою даних втрачено."),
                     qPrintable(error.text()));
        }
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM People").toInt(), 1);
    {
        // Lost at the commit: the commit fails and leaves no level open.
        Transaction cut(c);
        c.exec("INSERT INTO People (Family) VALUES ('Без підтвердження')");
        dropConnections();
        QVERIFY_THROWS_EXCEPTION(DbError, cut.commit());
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM People").toInt(), 1);
    typeFamily(*edited, "Франко");
    edited->Post();
    QCOMPARE(storedFamily(c, person), QString("Франко"));
    QCOMPARE(c.generation(), quint64(5));
}

void TestWaits::commitWithLostAnswerIsAskedAfter_data()
{
    QTest::addColumn<int>("saveKind");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("rowsAfterFirst");
    const struct
    {
        const char* name;
        LostCommit fault;
        int rows;
    } faults[] = {{"committed, answer lost", LostCommit::AnswerLost, 1},
                  {"cut before the server had it", LostCommit::NeverArrived, 0},
                  {"answer lost, server out of reach", LostCommit::Unreachable, 1},
                  {"cut while the server still commits", LostCommit::StillCommitting, 0}};
    const struct
    {
        const char* name;
        SaveKind kind;
    } saves[] = {{"write outside a transaction", SaveKind::WriteAlone},
                 {"form's save", SaveKind::FormPost},
                 {"form's save inside the work's transaction", SaveKind::PostInWork}};
    for (const auto& save : saves)
        for (const auto& fault : faults)
            QTest::addRow("%s, %s", save.name, fault.name)
                << int(save.kind) << int(fault.fault) << fault.rows;
}

// The connection is lost at the commit, with the COMMIT delivered and its
// answer lost, or never delivered, or with the server then out of reach,
// or cut while the server still commits. The workstation asks the server
// what became of it before it answers: a committed save is saved (once),
// one that never arrived is nothing and is saved by the next try; one
// nobody can tell is said so in words, and the form keeps no record of it
// to be saved again blindly, whatever transaction the post ran in: the list
// reads what the database holds. The plots following the list read again
// as the record goes, on a connection maybe still lost: the user reads the
// save's failure, not theirs.
void TestWaits::commitWithLostAnswerIsAskedAfter()
{
    QFETCH(int, saveKind);
    QFETCH(int, fault);
    QFETCH(int, rowsAfterFirst);
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    const auto kind = SaveKind(saveKind);
    const bool form = kind != SaveKind::WriteAlone;
    const auto lost = LostCommit(fault);
    ThroughProxy net(1500);
    DbFixture& f = net.f;
    TestSupport::TcpProxy& proxy = net.proxy;
    std::unique_ptr<Connection>& c = net.c;
    const int present = f.addPerson("Наявна");
    f.addPlot(present, "Садова, 1", 10);
    const auto people = [&f] { return f.count("People") - 1; };
    auto list = f.table("People", "ID_People");
    list->setConnection(c.get());
    list->Open();
    DataSource source;
    source.setDataSet(list.get());
    auto plots = f.table("AgrObject", "ID_AgrObject");
    plots->setConnection(c.get());
    plots->setMasterSource(&source, "ID_People");
    plots->Open();
    std::optional<TestSupport::CommitGate> gate;
    if (lost == LostCommit::StillCommitting) {
        gate.emplace(f.db.params(), "People");
        QVERIFY(gate->closed());
    }

    const auto post = [&] {
        if (kind == SaveKind::FormPost)
            return list->Post();
        Transaction work(*c);
        list->Post();
        work.commit();
    };
    const auto save = [&](const QString& family) {
        if (!form)
            return c->insertReturningKey("INSERT INTO People (Family) VALUES (?)", {family},
                                         "ID_People");
        list->Append();
        list->FieldByName("Family").setValue(family);
        post();
        return list->FieldByName("ID_People").Value();
    };
    if (lost == LostCommit::NeverArrived)
        proxy.cutAt("COMMIT");
    else if (lost == LostCommit::StillCommitting)
        proxy.cutAfter("COMMIT");
    else
        proxy.loseAnswerTo("COMMIT");
    if (lost == LostCommit::Unreachable)
        proxy.refuse(true);
    DbError::Cause cause = DbError::Cause::Statement;
    QString text;
    QVariant key;
    const quint64 givenUpBefore = list->recordsGivenUp();
    try {
        key = save("Коваль");
    } catch (const DbError& error) {
        cause = error.cause();
        text = error.text();
    }
    QVERIFY(proxy.faultDone());
    QCOMPARE(people(), rowsAfterFirst);
    // The list counts a record it gave up, so that the form editing it learns so.
    const bool unknown = lost == LostCommit::Unreachable || lost == LostCommit::StillCommitting;
    QCOMPARE(list->recordsGivenUp() - givenUpBefore, quint64(form && unknown ? 1 : 0));
    proxy.refuse(false);
    switch (lost) {
    case LostCommit::AnswerLost:
        QCOMPARE(text, QString());
        QCOMPARE(storedFamily(*f.db.connect(), key.toInt()), QString("Коваль"));
        if (form) {
            QCOMPARE(list->State(), DatasetState::Browse);
            QCOMPARE(DbFixture::column(*list, "Family"), (QStringList{"Наявна", "Коваль"}));
        }
        QVERIFY(c->generation() > 0); // the lists know to read again
        break;
    case LostCommit::NeverArrived:
        QCOMPARE(cause, DbError::Cause::ConnectionLost);
        QVERIFY2(text.startsWith("З'єднання з базою даних втрачено. Спробуйте ще раз"),
                 qPrintable(text));
        if (form) {
            // The edit stays to be saved again: nothing of it was written.
            QCOMPARE(list->State(), DatasetState::Insert);
            QCOMPARE(list->FieldByName("Family").AsString(), QString("Коваль"));
            post();
        } else {
            save("Коваль");
        }
        QCOMPARE(people(), 1);
        break;
    case LostCommit::Unreachable:
    case LostCommit::StillCommitting:
        QCOMPARE(cause, DbError::Cause::OutcomeUnknown);
        QVERIFY2(text.contains("дізнатися, чи їх записано, не вдалося"), qPrintable(text));
        QVERIFY2(!text.contains("Спробуйте ще раз"), qPrintable(text));
        if (form)
            QCOMPARE(list->State(), DatasetState::Browse);
        if (lost == LostCommit::StillCommitting) {
            // The list holds what the database held: the commit was not done yet.
            QCOMPARE(DbFixture::column(*list, "Family"), QStringList{"Наявна"});
            gate->open();
            QVERIFY(gate->waitFor("SELECT COUNT(*) FROM People", 2));
        }
        if (form) {
            list->Refresh();
            QCOMPARE(DbFixture::column(*list, "Family"), (QStringList{"Наявна", "Коваль"}));
        }
        break;
    }
    // The next save is one row more.
    save("Шевченко");
    QCOMPARE(people(), 2);
    QCOMPARE(c->transactionDepth(), 0);
}

// The network between a workstation and the server goes silent while a
// statement is on its way: the workstation says in words that the
// connection is lost once what it sent has gone untaken for the bound,
// and not a quarter of an hour later (or never: a peer that takes nothing
// but answers the network's probes keeps the connection alive). The time
// taken is checked with a margin the busiest machine keeps.
void TestWaits::silentNetworkIsNoticedWithinTheBound()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no network connection");
    ThroughProxy net(2000);
    std::unique_ptr<Connection>& c = net.c;
    const QString insert = "INSERT INTO People (Family, Note) VALUES (?, ?)";
    QElapsedTimer waited;
    {
        Transaction t(*c);
        c->exec(insert, {QString("Коваль"), QString("коротка примітка")});
        // The statement is prepared: what goes next is its values, a long note among them.
        net.proxy.stall();
        waited.start();
        try {
            c->exec(insert, {QString("Шевченко"), QString(300000, u'ж')});
            QFAIL("a statement sent into a silent network should fail");
        } catch (const DbError& error) {
            QCOMPARE(error.cause(), DbError::Cause::ConnectionLost);
            QVERIFY2(error.text().startsWith("З'єднання з базою даних втрачено."),
                     qPrintable(error.text()));
        }
    }
    QVERIFY2(waited.elapsed() >= 1500 && waited.elapsed() < 120000,
             qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(net.f.count("People"), 0);
}

VORN_DB_TEST_MAIN(TestWaits)
#include "tst_waits.moc"
