#include "DbFixture.h"
#include "support/TcpProxy.h"

#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"

#include <algorithm>
#include <optional>

// What the lists show once work inside a transaction level that wrote
// through them rolls back: the rows the database holds, and a form's
// pending record as the form left it.
class TestTransactionLevels : public QObject
{
    Q_OBJECT
private slots:
    void rolledBackLevelLeavesItsRowsInNoList_data();
    void rolledBackLevelLeavesItsRowsInNoList();
    void formRecordGetsBackWhatTheLevelDid_data();
    void formRecordGetsBackWhatTheLevelDid();
    void rowsBegunInsideARolledBackLevelAreCancelled();
    void detailFollowsItsMasterBack();
    void levelsWithoutASavepoint_data();
    void levelsWithoutASavepoint();
    void levelEndingWithTheServerAway_data();
    void levelEndingWithTheServerAway();
};

namespace {

// Enough people that a list reading them all again is a real read.
constexpr int kPeople = 300;

struct People
{
    DbFixture f;
    int target = 0;

    People()
    {
        Connection& c = f.connection();
        Transaction fill(c);
        for (int i = 0; i < kPeople; ++i)
            c.exec(QStringLiteral("INSERT INTO People (Family, Name, Area) VALUES (?, ?, ?)"),
                   {QStringLiteral("Особа %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Ім'я"),
                    double(i)});
        fill.commit();
        target = f.addPerson(QStringLiteral("Ціль"), QStringLiteral("Олег"), 10.0);
    }

    std::unique_ptr<Dataset> list()
    {
        auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
        people->Open();
        people->Locate(QStringLiteral("ID_People"), target);
        return people;
    }
};

// Every row a list holds, as "key family name", and where its cursor stands.
QStringList shown(Dataset& list)
{
    const Bookmark at = list.GetBookmark();
    QStringList rows;
    for (list.First(); !list.Eof(); list.Next())
        rows.append(QStringLiteral("%1 %2 %3")
                        .arg(list.FieldByName(QStringLiteral("ID_People")).AsString(),
                             list.FieldByName(QStringLiteral("Family")).AsString(),
                             list.FieldByName(QStringLiteral("Name")).AsString()));
    if (at != 0)
        list.GotoBookmark(at);
    return rows;
}

QStringList stored(Connection& c)
{
    QStringList rows;
    c.forEachRow(QStringLiteral("SELECT ID_People, Family, Name FROM People ORDER BY ID_People"),
                 {}, [&rows](const QSqlQuery& q) {
                     rows.append(QStringLiteral("%1 %2 %3")
                                     .arg(q.value(0).toString(), q.value(1).toString(),
                                          q.value(2).toString()));
                 });
    return rows;
}

// A new person ("insert") or the current one renamed ("edit"), posted.
void postFamily(Dataset& list, const QString& operation)
{
    operation == "insert" ? list.Append() : list.Edit();
    list.FieldByName(QStringLiteral("Family"))
        .setValue(operation == "insert" ? QStringLiteral("Новий") : QStringLiteral("Змінено"));
    list.Post();
}

} // namespace

void TestTransactionLevels::rolledBackLevelLeavesItsRowsInNoList_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("savepoint");
    for (const char* operation : {"insert", "edit", "delete", "values taken in", "read"})
        for (bool savepoint : {false, true})
            QTest::addRow("%s, %s", operation, savepoint ? "savepoint" : "outermost")
                << QString::fromLatin1(operation) << savepoint;
}

// A post, a delete, values taken in or a read inside a level that then rolls
// back: every list shows what the database holds again, the cursor on the
// row it stood on. A savepoint's rollback keeps what the enclosing level
// wrote, and the enclosing level may still commit it.
void TestTransactionLevels::rolledBackLevelLeavesItsRowsInNoList()
{
    QFETCH(QString, operation);
    QFETCH(bool, savepoint);
    People p;
    Connection& c = p.f.connection();
    auto list = p.list();
    auto reader = p.list(); // another list of the same table that only reads
    const QStringList before = shown(*list);
    QStringList expected = before;

    std::optional<Transaction> outer(std::in_place, c);
    if (savepoint) {
        // The enclosing level's own row, posted through the list.
        list->Append();
        list->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Зовнішній"));
        list->Post();
        expected.append(QStringLiteral("%1 Зовнішній ")
                            .arg(list->FieldByName(QStringLiteral("ID_People")).AsString()));
        QVERIFY(list->Locate(QStringLiteral("ID_People"), p.target));
    }
    std::optional<Transaction> inner;
    if (savepoint)
        inner.emplace(c);
    if (operation == "insert" || operation == "edit") {
        postFamily(*list, operation);
    } else if (operation == "delete") {
        list->Delete();
    } else if (operation == "values taken in") {
        c.exec(QStringLiteral("UPDATE People SET Family = ? WHERE ID_People = ?"),
               {QStringLiteral("Змінено"), p.target});
        QVERIFY(list->takeWrittenValues({p.target},
                                        {{QStringLiteral("Family"), QStringLiteral("Змінено")}}));
    } else {
        c.exec(QStringLiteral("INSERT INTO People (Family) VALUES ('Прочитаний')"));
        list->Refresh();
    }
    reader->Refresh();
    QVERIFY(shown(*list) != expected);
    QVERIFY(shown(*reader) != expected);

    if (savepoint) {
        inner->rollback();
        QCOMPARE(shown(*list), expected);
        QCOMPARE(shown(*reader), expected);
        outer->commit();
    } else {
        outer.reset(); // rolled back as the work's scope ends
    }
    QCOMPARE(shown(*list), expected);
    QCOMPARE(shown(*reader), expected);
    QCOMPARE(list->State(), DatasetState::Browse);
    if (operation != "insert" && operation != "delete")
        QCOMPARE(list->FieldByName(QStringLiteral("ID_People")).AsInteger(), p.target);
    QCOMPARE(stored(c), expected);
    // Nothing more is undone by a later rollback of unrelated work.
    {
        Transaction unrelated(c);
    }
    QCOMPARE(shown(*list), expected);
}

void TestTransactionLevels::formRecordGetsBackWhatTheLevelDid_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("ending");
    for (const char* pending : {"insert", "edit"})
        for (const char* ending : {"rollback", "failure after the post", "rollback before the post",
                                   "savepoint failure", "commit"})
            QTest::addRow("%s, %s", pending, ending)
                << QString::fromLatin1(pending) << QString::fromLatin1(ending);
}

// A form's record, begun before the save's transaction: the save fills a
// field and posts it, and the transaction rolls back (or fails later on).
// The record is pending again with what the user typed and without what
// the save filled in; no key of a row that is not there; the list holds no
// such row. Posted again, it is written once. A save that commits leaves it
// posted.
void TestTransactionLevels::formRecordGetsBackWhatTheLevelDid()
{
    QFETCH(QString, pending);
    QFETCH(QString, ending);
    People p;
    Connection& c = p.f.connection();
    auto list = p.list();
    const QStringList before = shown(*list);
    const QStringList storedBefore = stored(c);
    const DatasetState state = pending == "insert" ? DatasetState::Insert : DatasetState::Edit;
    pending == "insert" ? list->Append() : list->Edit();
    list->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Набрано"));
    const QString name = list->FieldByName(QStringLiteral("Name")).AsString();

    const auto save = [&] {
        Transaction transaction(c);
        list->FieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Заповнено"));
        if (ending == "rollback before the post")
            return transaction.rollback();
        if (ending == "savepoint failure") {
            Transaction step(c);
            list->Post();
            throw AppError(QStringLiteral("the step failed"));
        }
        list->Post();
        c.exec(QStringLiteral("INSERT INTO AgrObject (ID_People, Address) VALUES (?, ?)"),
               {list->FieldByName(QStringLiteral("ID_People")).Value(), QStringLiteral("Адреса")});
        if (ending == "failure after the post")
            throw AppError(QStringLiteral("the save failed"));
        if (ending == "commit")
            return transaction.commit();
        transaction.rollback();
    };
    if (ending.contains(QLatin1String("failure")))
        QVERIFY_THROWS_EXCEPTION(AppError, save());
    else
        save();

    if (ending == "commit") {
        QCOMPARE(list->State(), DatasetState::Browse);
        QCOMPARE(p.f.count(QStringLiteral("AgrObject")), 1);
        return;
    }
    QCOMPARE(list->State(), state);
    QCOMPARE(list->FieldByName(QStringLiteral("Family")).AsString(), QStringLiteral("Набрано"));
    QCOMPARE(list->FieldByName(QStringLiteral("Name")).AsString(), name);
    if (state == DatasetState::Insert)
        QVERIFY(list->FieldByName(QStringLiteral("ID_People")).IsNull());
    else
        QCOMPARE(list->FieldByName(QStringLiteral("ID_People")).AsInteger(), p.target);
    QCOMPARE(stored(c), storedBefore);
    QCOMPARE(p.f.count(QStringLiteral("AgrObject")), 0);
    list->Cancel();
    QCOMPARE(shown(*list), before);

    // Saved once more, by the user: one row, with what was typed.
    pending == "insert" ? list->Append() : list->Edit();
    list->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Набрано"));
    list->Post();
    QCOMPARE(p.f.count(QStringLiteral("People WHERE Family = 'Набрано'")), 1);
    QCOMPARE(p.f.count(QStringLiteral("People")), storedBefore.size() + (pending == "insert"));
}

// A row the rolled-back work itself began is its own: it is cancelled, and
// so is a failed post of it.
void TestTransactionLevels::rowsBegunInsideARolledBackLevelAreCancelled()
{
    People p;
    Connection& c = p.f.connection();
    auto list = p.list();
    const QStringList before = shown(*list);
    list->BeforePost = [](Dataset& d) {
        if (d.FieldByName(QStringLiteral("Family")).AsString() == QStringLiteral("Відмова"))
            throw AppError(QStringLiteral("refused"));
    };
    {
        Transaction work(c);
        list->Append();
        list->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Перший"));
        list->Post();
        list->Append();
        list->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Відмова"));
        QVERIFY_THROWS_EXCEPTION(AppError, list->Post());
        QCOMPARE(list->State(), DatasetState::Insert);
    }
    QCOMPARE(list->State(), DatasetState::Browse);
    QCOMPARE(shown(*list), before);
    QCOMPARE(list->FieldByName(QStringLiteral("ID_People")).AsInteger(), p.target);
}

// A new master with its detail rows, rolled back: the master's list returns
// to its rows and the detail shows the rows of the master it stands on; a
// detail row still pending is dropped, not posted as its master moves.
void TestTransactionLevels::detailFollowsItsMasterBack()
{
    People p;
    Connection& c = p.f.connection();
    p.f.addPlot(p.target, QStringLiteral("Наявна"), 5);
    auto people = p.list();
    DataSource source;
    source.setDataSet(people.get());
    auto plots = p.f.table(QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    plots->setMasterSource(&source, QStringLiteral("ID_People"));
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, QStringLiteral("Address")), QStringList{"Наявна"});
    const QStringList before = shown(*people);
    {
        Transaction work(c);
        people->Append();
        people->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Новий"));
        people->Post();
        for (const char* address : {"Перша", "Друга"}) {
            plots->Append();
            plots->FieldByName(QStringLiteral("Address")).setValue(QString::fromUtf8(address));
            plots->Post();
        }
        QCOMPARE(plots->RecordCount(), 2);
        QVERIFY(people->Locate(QStringLiteral("ID_People"), p.target));
        QVERIFY(people->Locate(QStringLiteral("Family"), QStringLiteral("Новий")));
        // A third plot typed in when the work fails: it is never written.
        plots->Append();
        plots->FieldByName(QStringLiteral("Address")).setValue(QStringLiteral("Третя"));
    }
    QCOMPARE(plots->State(), DatasetState::Browse);
    QCOMPARE(shown(*people), before);
    const int shownPerson = people->FieldByName(QStringLiteral("ID_People")).AsInteger();
    const int plotsOfIt =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM AgrObject WHERE ID_People = ?"),
                 {shownPerson})
            .toInt();
    QCOMPARE(plots->RecordCount(), plotsOfIt);
    QCOMPARE(p.f.count(QStringLiteral("AgrObject")), 1);
}

// A batch whose inner levels set no savepoint (limitSavepoints): a level
// that wrote nothing before it went back costs nothing and the batch goes
// on; one that wrote cannot be undone alone, so no enclosing level may
// commit until the nearest one that can undo it has gone back, and the
// list that took its row shows it until then and not after.
namespace {

// What the level that went back did before it went back.
enum class LevelDid
{
    Nothing,
    Wrote,
    MetRefusedRead, // a list's read the database refused
};

} // namespace

void TestTransactionLevels::levelsWithoutASavepoint_data()
{
    QTest::addColumn<int>("savepoints"); // how many inner levels are savepoints
    QTest::addColumn<int>("did");        // what the level that went back did (LevelDid)
    QTest::addColumn<bool>("batchKept"); // whether the batch may commit after it
    QTest::newRow("none, went back before writing") << 0 << int(LevelDid::Nothing) << true;
    QTest::newRow("none, went back after writing") << 0 << int(LevelDid::Wrote) << false;
    QTest::newRow("none, went back after a refused read")
        << 0 << int(LevelDid::MetRefusedRead) << false;
    QTest::newRow("unit a savepoint, its post went back after writing")
        << 1 << int(LevelDid::Wrote) << true;
    QTest::newRow("unit a savepoint, its read refused")
        << 1 << int(LevelDid::MetRefusedRead) << true;
}

// A level without a savepoint that wrote, or met a statement the database
// refused (on PostgreSQL that breaks the whole transaction, a read's as a
// write's), cannot go back alone: the batch must go back too.
void TestTransactionLevels::levelsWithoutASavepoint()
{
    QFETCH(int, savepoints);
    QFETCH(int, did);
    QFETCH(bool, batchKept);
    const bool wrote = LevelDid(did) != LevelDid::Nothing;
    People p;
    Connection& c = p.f.connection();
    auto list = p.list();
    const QStringList before = stored(c);
    std::optional<Transaction> batch(std::in_place, c);
    c.limitSavepoints(savepoints);
    {
        Transaction kept(c);
        list->Append();
        list->FieldByName(QStringLiteral("Family")).setAsString(QStringLiteral("Перший"));
        list->Post();
        kept.commit();
    }
    {
        Transaction unit(c);
        list->Append();
        list->FieldByName(QStringLiteral("Family")).setAsString(QStringLiteral("Другий"));
        if (LevelDid(did) == LevelDid::Wrote) {
            Transaction post(c);
            c.exec(QStringLiteral("INSERT INTO People (Family) VALUES (?)"),
                   {QStringLiteral("Другий")});
            // the post fails after its statement: it goes back without committing
        } else if (LevelDid(did) == LevelDid::MetRefusedRead) {
            Transaction read(c);
            // PostgreSQL refuses it as its rows are read (SQLite, as it prepares it).
            auto refused = p.f.query(c.engine() == Engine::PostgreSQL
                                         ? QStringLiteral("SELECT 1 / (ID_People - ID_People) "
                                                          "FROM People")
                                         : QStringLiteral("SELECT NoSuchColumn FROM People"));
            QVERIFY_THROWS_EXCEPTION(DbError, refused->Open());
        }
        QCOMPARE(c.mustRollBack(), wrote);
        if (!wrote)
            unit.rollback();
    }
    QCOMPARE(list->State(), DatasetState::Browse);
    QCOMPARE(c.mustRollBack(), !batchKept);
    if (batchKept) {
        batch->commit();
        QCOMPARE(stored(c).size(), before.size() + 1);
        QVERIFY(list->Locate(QStringLiteral("Family"), QStringLiteral("Перший")));
        QVERIFY(!list->Locate(QStringLiteral("Family"), QStringLiteral("Другий")));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(DbError, batch->commit());
    // The commit refused, the batch went back whole: nothing of it stays, in
    // the table or in the list.
    QVERIFY(!batch->isOpen());
    QCOMPARE(c.transactionDepth(), 0);
    QVERIFY(!c.mustRollBack());
    QCOMPARE(stored(c), before);
    QCOMPARE(shown(*list).size(), before.size());
    QVERIFY(!list->Locate(QStringLiteral("Family"), QStringLiteral("Перший")));
    // The next transaction sets its savepoints again.
    Transaction next(c);
    {
        Transaction inner(c);
        c.exec(QStringLiteral("INSERT INTO People (Family) VALUES (?)"),
               {QStringLiteral("Третій")});
    }
    QVERIFY(!c.mustRollBack());
    next.commit();
    QCOMPARE(stored(c).size(), before.size());
}

namespace {

// The keys a list holds of rows its table on the server does not have;
// read as they are held, without moving the list or reading it again.
QStringList heldButNotStored(const Dataset& list, Connection& server)
{
    QStringList missing;
    if (!list.Active())
        return missing;
    const QString key = list.KeyFields().value(0);
    const QStringList fields = list.FieldNames();
    const auto named = std::find_if(fields.cbegin(), fields.cend(), [&key](const QString& name) {
        return name.compare(key, Qt::CaseInsensitive) == 0;
    });
    const int column = int(named - fields.cbegin());
    const QString table = list.UpdateTable().isEmpty() ? list.TableName() : list.UpdateTable();
    for (int row = 0; row < list.RecordCount(); ++row) {
        const QVariant value = list.valueAt(row, column);
        if (server
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, key),
                        {value})
                .toInt() == 0)
            missing.append(value.toString());
    }
    return missing;
}

} // namespace

void TestTransactionLevels::levelEndingWithTheServerAway_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("ending");
    for (const char* operation : {"insert", "edit", "delete", "form's edit"})
        for (const char* ending : {"rolled back", "commit lost on its way", "commit's answer lost"})
            QTest::addRow("%s, %s", operation, ending)
                << QString::fromLatin1(operation) << QString::fromLatin1(ending);
}

// Work posts through a list and its details, and the server goes away (its
// sessions ended, no new one to be had) before the work commits, or as its
// commit goes (the commit lost on its way, or its answer lost: either way
// nobody can tell the workstation what became of it): the lists cannot read
// again. They keep no row the server may not have, the details that follow
// a master stay open, and once the server is back their next use reads
// what it holds.
void TestTransactionLevels::levelEndingWithTheServerAway()
{
    QFETCH(QString, operation);
    QFETCH(QString, ending);
    const bool commitInDoubt = ending != "rolled back";
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to go away");
    People p;
    Connection& server = p.f.connection();
    const int other = p.f.addPerson(QStringLiteral("Інша"));
    p.f.addPlot(p.target, QStringLiteral("Наявна"), 5);
    TestSupport::TcpProxy proxy(p.f.db.params());
    Connection::Params params = proxy.params();
    params.lostAfterMs = 1500;
    const std::unique_ptr<Connection> c = Connection::open(params);
    c->setCatalog(&p.f.catalog);
    auto people = p.f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    people->setConnection(c.get());
    people->Open();
    QVERIFY(people->Locate(QStringLiteral("ID_People"), p.target));
    DataSource source;
    source.setDataSet(people.get());
    auto plots = p.f.table(QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    plots->setConnection(c.get());
    plots->setMasterSource(&source, QStringLiteral("ID_People"));
    plots->Open();
    auto byParameter = p.f.query(QStringLiteral(
        "SELECT * FROM AgrObject WHERE ID_People = :ID_People ORDER BY ID_AgrObject"));
    byParameter->setConnection(c.get());
    byParameter->setUpdateTable(QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    byParameter->setDataSource(&source);
    byParameter->Open();
    // Another list of the people that the work leaves alone, and the plots
    // of the person it stands on.
    auto others = p.f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    others->setConnection(c.get());
    others->Open();
    DataSource othersSource;
    othersSource.setDataSet(others.get());
    auto plotsOfOthers =
        p.f.query(QStringLiteral("SELECT * FROM AgrObject WHERE ID_People = :ID_People"));
    plotsOfOthers->setConnection(c.get());
    plotsOfOthers->setUpdateTable(QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    plotsOfOthers->setDataSource(&othersSource);
    plotsOfOthers->Open();
    // (The other list does not learn what the work wrote through the first,
    // whatever its end: only whether it stays open is looked at.)
    const QList<Dataset*> lists{people.get(), plots.get(), byParameter.get(), plotsOfOthers.get()};

    // A form's record, begun before the work that saves it.
    const bool formsEdit = operation == "form's edit";
    if (formsEdit) {
        people->Edit();
        people->FieldByName(QStringLiteral("Family")).setValue(QStringLiteral("Набрано"));
    }
    try {
        Transaction work(*c);
        if (operation == "insert" || operation == "edit") {
            postFamily(*people, operation);
        } else if (formsEdit) {
            people->Post();
        } else {
            QVERIFY(people->Locate(QStringLiteral("ID_People"), other));
            people->Delete();
            QVERIFY(people->Locate(QStringLiteral("ID_People"), p.target));
        }
        plots->Append();
        plots->FieldByName(QStringLiteral("Address")).setValue(QStringLiteral("Нова"));
        plots->Post();
        byParameter->Refresh();
        QCOMPARE(byParameter->RecordCount(), plots->RecordCount());
        proxy.refuse(true);
        if (commitInDoubt) {
            if (ending == "commit lost on its way")
                proxy.cutAt("COMMIT");
            else
                proxy.loseAnswerTo("COMMIT");
            work.commit();
        } else {
            server.exec(QStringLiteral(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                "current_database() AND pid <> pg_backend_pid()"));
            c->exec(QStringLiteral("UPDATE People SET Name = 'x' WHERE ID_People = 0"));
        }
        QFAIL("the server went away, yet the work went on");
    } catch (const DbError& error) {
        QCOMPARE(error.cause(),
                 commitInDoubt ? DbError::Cause::OutcomeUnknown : DbError::Cause::ConnectionLost);
    }
    QCOMPARE(c->transactionDepth(), 0);
    // The user moves on in the other list meanwhile: its plots cannot be
    // read, and are not left closed.
    QVERIFY_THROWS_EXCEPTION(DbError, others->Next());
    QVERIFY(others->Active());
    for (const Dataset* list : lists) {
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
        QCOMPARE(heldButNotStored(*list, server), QStringList());
    }

    // A form's record rolled back is the form's again, on its row, to be
    // saved once more; one whose save may have gone through is given up.
    const bool laidBack = formsEdit && !commitInDoubt;
    QCOMPARE(people->State(), laidBack ? DatasetState::Edit : DatasetState::Browse);

    // The server back: each list's next use reads what it holds.
    proxy.refuse(false);
    if (laidBack) {
        QCOMPARE(people->FieldByName(QStringLiteral("Family")).AsString(),
                 QStringLiteral("Набрано"));
        people->Post();
        QCOMPARE(p.f.count(QStringLiteral("People WHERE Family = 'Набрано'")), 1);
    }
    QVERIFY(people->Locate(QStringLiteral("ID_People"), p.target));
    QCOMPARE(shown(*people), stored(server));
    QCOMPARE(people->FieldByName(QStringLiteral("ID_People")).AsInteger(), p.target);
    const QString plotsOfTarget = QStringLiteral("AgrObject WHERE ID_People = %1").arg(p.target);
    QCOMPARE(plots->RecordCount(), p.f.count(plotsOfTarget));
    QCOMPARE(byParameter->RecordCount(), p.f.count(plotsOfTarget));
    plotsOfOthers->First();
    QCOMPARE(plotsOfOthers->RecordCount(),
             p.f.count(QStringLiteral("AgrObject WHERE ID_People = %1")
                           .arg(others->FieldByName(QStringLiteral("ID_People")).AsInteger())));
    for (const Dataset* list : lists)
        QCOMPARE(heldButNotStored(*list, server), QStringList());
}

VORN_DB_TEST_MAIN(TestTransactionLevels)
#include "tst_transaction_levels.moc"
