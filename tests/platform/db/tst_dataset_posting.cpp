/*
 * Exercises the Dataset posting cycle against a DbFixture database: the order in which handlers
 * fire around open, insert, edit, post, cancel, delete and moves, and what a throwing handler or a
 * refused write leaves behind. Each test builds its own fixture, adds rows through it, opens a
 * table or query dataset, drives it, then compares dataset state and field values with what plain
 * SQL reads back. EventLog and perform let the data-driven tests name handlers and operations as
 * strings. Transaction depth, row counts and DataSource signals show that failed posts leave no
 * partial writes and that widgets hear about restored values.
 */
#include "tst_dataset.h"

namespace {

// Records handler calls by name, optionally throwing from one of them.
struct EventLog
{
    // Handler names in the order the dataset invoked them; tests compare the whole list, so both
    // order and repeats matter.
    QStringList calls;
    // Name of the one handler that throws AppError; empty means no handler throws.
    QString failIn;

    // Overwrites the thirteen hooks assigned below, replacing any handler already set on ds; each
    // lambda captures this, so the log must outlive the dataset's use of them.
    void attach(Dataset& ds)
    {
        // Builds a handler bound to one name; name always points at a string literal here, so
        // keeping the pointer in the lambda stays valid.
        const auto hook = [this](const char* name) {
            return [this, name](Dataset&) {
                // The name is recorded before the failure check, so a refused handler still shows
                // up in calls.
                calls.append(QString::fromLatin1(name));
                if (failIn == QLatin1String(name))
                    throw AppError(QStringLiteral("refused by ") + QLatin1String(name));
            };
        };
        ds.BeforeOpen = hook("BeforeOpen");
        ds.AfterOpen = hook("AfterOpen");
        ds.BeforeInsert = hook("BeforeInsert");
        ds.OnNewRecord = hook("OnNewRecord");
        ds.AfterInsert = hook("AfterInsert");
        ds.BeforeEdit = hook("BeforeEdit");
        ds.BeforePost = hook("BeforePost");
        ds.AfterPost = hook("AfterPost");
        ds.BeforeDelete = hook("BeforeDelete");
        ds.AfterDelete = hook("AfterDelete");
        ds.AfterCancel = hook("AfterCancel");
        ds.AfterScroll = hook("AfterScroll");
        ds.AfterRefresh = hook("AfterRefresh");
    }
};

// Runs one named dataset operation of the event tables.
void perform(Dataset& ds, const QString& op)
{
    // Each op maps to one dataset call: "set" writes a fixed value to Family and "locate" searches
    // Family for the second fixture person. An unknown name records a test failure through qFail
    // instead of throwing, so the caller keeps running.
    if (op == "open")
        ds.Open();
    else if (op == "append")
        ds.Append();
    else if (op == "insert")
        ds.Insert();
    else if (op == "edit")
        ds.Edit();
    else if (op == "set")
        ds.FieldByName("Family").setValue(QStringLiteral("Нове"));
    else if (op == "post")
        ds.Post();
    else if (op == "cancel")
        ds.Cancel();
    else if (op == "delete")
        ds.Delete();
    else if (op == "next")
        ds.Next();
    else if (op == "first")
        ds.First();
    else if (op == "last")
        ds.Last();
    else if (op == "locate")
        ds.Locate("Family", QStringLiteral("Бондар"));
    else if (op == "refresh")
        ds.Refresh();
    else if (op == "close")
        ds.Close();
    else
        QTest::qFail(qPrintable("unknown operation " + op), __FILE__, __LINE__);
}

} // namespace

void TestDataset::eventOrder_data()
{
    // ops run in order; events is the exact handler sequence expected, counted after the first op
    // unless ops has only one entry.
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("open") << QStringList{"open"}
                          << QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"};
    // Append fires AfterScroll between the insert handlers and the post because the cursor moves
    // onto the new row; "set" fires nothing.
    QTest::newRow("append and post") << QStringList{"open", "append", "set", "post"}
                                     << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert",
                                                    "AfterScroll",  "BeforePost",  "AfterPost"};
    // Cancelling an edit fires AfterCancel alone, with no AfterScroll.
    QTest::newRow("edit and cancel")
        << QStringList{"open", "edit", "set", "cancel"} << QStringList{"BeforeEdit", "AfterCancel"};
    QTest::newRow("delete") << QStringList{"open", "delete"}
                            << QStringList{"BeforeDelete", "AfterDelete", "AfterScroll"};
    // Moving with a pending edit posts it before scrolling, so BeforePost and AfterPost come
    // before AfterScroll.
    QTest::newRow("edit then move posts first")
        << QStringList{"open", "edit", "set", "next"}
        << QStringList{"BeforeEdit", "BeforePost", "AfterPost", "AfterScroll"};
    // Refresh fires only AfterRefresh, and Locate only AfterScroll.
    QTest::newRow("refresh") << QStringList{"open", "refresh"} << QStringList{"AfterRefresh"};
    QTest::newRow("locate") << QStringList{"open", "locate"} << QStringList{"AfterScroll"};
}

void TestDataset::eventOrder()
{
    QFETCH(QStringList, ops);
    QFETCH(QStringList, events);
    DbFixture f;
    // Two people give a current row to edit or delete and a second row for next and locate to
    // reach.
    f.addPerson("Андрієнко");
    f.addPerson("Бондар");
    auto ds = f.table("People", "ID_People");
    EventLog log;
    log.attach(*ds);
    // The first op is the open; clearing after it drops the open sequence so only the ops under
    // test are compared. A single-op row keeps it, which is how the "open" row checks BeforeOpen,
    // AfterOpen, AfterScroll.
    perform(*ds, ops.first());
    if (ops.size() > 1)
        log.calls.clear();
    for (const QString& op : ops.mid(1))
        perform(*ds, op);
    QCOMPARE(log.calls, events);
}

// The last op in ops is the one expected to raise from handler; state, rowsInDatabase and family
// describe what must remain. Example: "BeforePost on insert" leaves Insert state with the typed
// value while the table still holds the two fixture rows.
void TestDataset::beforeHandlerAborts_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rowsInDatabase");
    QTest::addColumn<QString>("family");
    QTest::newRow("BeforeInsert") << "BeforeInsert" << QStringList{"append"}
                                  << int(DatasetState::Browse) << 2 << "Андрієнко";
    // A throw from OnNewRecord aborts the insert as a whole, so the dataset is back in Browse
    // rather than left in Insert.
    QTest::newRow("OnNewRecord") << "OnNewRecord" << QStringList{"insert"}
                                 << int(DatasetState::Browse) << 2 << "Андрієнко";
    QTest::newRow("BeforeEdit") << "BeforeEdit" << QStringList{"edit"} << int(DatasetState::Browse)
                                << 2 << "Андрієнко";
    QTest::newRow("BeforePost on insert") << "BeforePost" << QStringList{"append", "set", "post"}
                                          << int(DatasetState::Insert) << 2 << "Нове";
    QTest::newRow("BeforePost on edit") << "BeforePost" << QStringList{"edit", "set", "post"}
                                        << int(DatasetState::Edit) << 2 << "Нове";
    QTest::newRow("BeforeDelete") << "BeforeDelete" << QStringList{"delete"}
                                  << int(DatasetState::Browse) << 2 << "Андрієнко";
}

void TestDataset::beforeHandlerAborts()
{
    QFETCH(QString, handler);
    QFETCH(QStringList, ops);
    QFETCH(int, state);
    QFETCH(int, rowsInDatabase);
    QFETCH(QString, family);
    DbFixture f;
    f.addPerson("Андрієнко");
    f.addPerson("Бондар");
    auto ds = f.table("People", "ID_People");
    // Opened before the log is attached, so open handlers never run under failIn.
    ds->Open();
    EventLog log;
    log.attach(*ds);
    log.failIn = handler;
    // Every op but the last runs without reaching the armed handler; for the BeforePost rows,
    // append or edit and set succeed here.
    for (const QString& op : ops.mid(0, ops.size() - 1))
        perform(*ds, op);
    QVERIFY_THROWS_EXCEPTION(AppError, perform(*ds, ops.last()));
    QCOMPARE(int(ds->State()), state);
    // RecordCount stays 2 in every row: a pending insert is not counted and the refused delete
    // removed nothing.
    QCOMPARE(ds->RecordCount(), 2);
    QCOMPARE(f.count("People"), rowsInDatabase);
    QCOMPARE(ds->FieldByName("Family").AsString(), family);
    // A depth of zero shows the throwing handler left no transaction open.
    QCOMPARE(f.connection().transactionDepth(), 0);
    // The dataset goes on working once the handler lets it.
    log.failIn.clear();
    // Cancel runs in every case; for Insert and Edit it drops the typed value, so First lands on
    // the first fixture person unchanged.
    ds->Cancel();
    ds->First();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Андрієнко"));
}

void TestDataset::implicitPostOnMove_data()
{
    QTest::addColumn<QString>("move");
    // Append counts as a move because it leaves the edited row.
    for (const char* move : {"next", "first", "last", "locate", "refresh", "append"})
        QTest::newRow(move) << move;
}

void TestDataset::implicitPostOnMove()
{
    QFETCH(QString, move);
    DbFixture f;
    f.addPerson("Андрієнко");
    f.addPerson("Бондар");
    auto ds = f.table("People", "ID_People");
    ds->Open();
    ds->Edit();
    ds->FieldByName("Family").setValue("Андрієнко-Змінений");
    perform(*ds, move);
    // Exactly one stored row carries the changed family, so the move posted the edit to the
    // database rather than dropping it.
    QCOMPARE(f.connection()
                 .scalar("SELECT COUNT(*) FROM People WHERE Family = ?", {"Андрієнко-Змінений"})
                 .toInt(),
             1);
    // Append ends in Insert state on its new row, so only the other moves are expected back in
    // Browse.
    if (move != "append")
        QCOMPARE(ds->State(), DatasetState::Browse);
}

void TestDataset::untouchedInsertIsDroppedOnMoveAndCloseCancels()
{
    DbFixture f;
    f.addPerson("Андрієнко");
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->First(); // nothing typed: the new row is dropped, as a grid does
    QCOMPARE(ds->State(), DatasetState::Browse);
    // Only the fixture row is stored; the empty append never reached the table.
    QCOMPARE(f.count("People"), 1);
    // This time a value is typed, yet Close discards it rather than posting, unlike a move.
    ds->Append();
    ds->FieldByName("Family").setValue("Бондар");
    ds->Close(); // Close cancels
    QCOMPARE(f.count("People"), 1);
    QVERIFY(!ds->Active());
}

// A pending append stays out of RecordCount and IsEmpty until posted; pendingInsertRow gives its
// row index, 0 in an empty table, and -1 once nothing is pending.
void TestDataset::pendingInsertNotCounted()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->FieldByName("Family").setValue("Перший");
    QCOMPARE(ds->RecordCount(), 0);
    QVERIFY(ds->IsEmpty());
    QCOMPARE(ds->pendingInsertRow(), 0);
    ds->Post();
    QCOMPARE(ds->RecordCount(), 1);
    QVERIFY(!ds->IsEmpty());
    QCOMPARE(ds->pendingInsertRow(), -1);
}

void TestDataset::insertPositionAndIdentityReadBack()
{
    DbFixture f;
    f.addPerson("Андрієнко");
    f.addPerson("Вовк");
    auto ds = f.table("People", "ID_People");
    ds->Open();
    // Next makes the second person current, so Insert places the new row between the two fixture
    // rows.
    ds->Next();
    ds->Insert(); // before the current row
    ds->FieldByName("Family").setValue("Бондар");
    ds->Post();
    // After Post the key field holds the value the database assigned, read back into the row.
    const int inserted = ds->FieldByName("ID_People").AsInteger();
    // Rows are now first person, inserted row, second person, so the inserted row sits at RecNo 2.
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(inserted,
             f.connection().scalar("SELECT ID_People FROM People WHERE Family = 'Бондар'").toInt());
    ds->Append();
    ds->FieldByName("Family").setValue("Гнатюк");
    ds->Post();
    // Append goes to the end: four rows, RecNo 4, and the key one above the inserted row's.
    QCOMPARE(ds->RecNo(), 4);
    QCOMPARE(ds->FieldByName("ID_People").AsInteger(), inserted + 1);
    QCOMPARE(DbFixture::column(*ds, "Family"),
             QStringList({"Андрієнко", "Бондар", "Вовк", "Гнатюк"}));
    // Keys of deleted rows are not given out again.
    ds->Last();
    ds->Delete();
    ds->Append();
    ds->FieldByName("Family").setValue("Дячук");
    ds->Post();
    // The deleted row held inserted + 1; the next append gets inserted + 2 rather than the freed
    // key.
    QCOMPARE(ds->FieldByName("ID_People").AsInteger(), inserted + 2);
}

// A batch of rows, each naming its own set of fields (an insert names only
// the fields holding a value), written and found again as it goes: each row
// holds exactly its values, and a row found by Locate is the one asked for,
// whether appended, inserted before others or hidden by the filter.
void TestDataset::manyInsertsOfDifferingFields()
{
    DbFixture f;
    auto ds = f.table("People", "ID_People");
    // The filter hides rows whose Area is 13; rows with a null Area fail the comparison and are
    // hidden as well.
    ds->setFilter("Area <> 13");
    ds->setFiltered(true);
    ds->Open();
    struct Written
    {
        QString family;
        QVariant name, area;
    };
    QList<Written> written;
    // Odd i get a Name; i not divisible by 3 get Area i % 20, so i = 13 and 53 get Area 13 and are
    // hidden, while i = 0, 3, 6 have a null Area.
    for (int i = 0; i < 300; ++i) {
        const Written row{QStringLiteral("Особа %1").arg(i),
                          i % 2 ? QVariant(QStringLiteral("Ім'я %1").arg(i)) : QVariant(),
                          i % 3 ? QVariant(double(i % 20)) : QVariant()};
        // i = 7, 57, 107, 157, 207 and 257 insert before the first visible row, shifting every row
        // after it.
        if (i % 50 == 7) {
            ds->First();
            ds->Insert(); // before the others: the rows after it move
        } else {
            ds->Append();
        }
        ds->FieldByName("Family").setValue(row.family);
        // Only non-null values are set, so each post names a different set of fields.
        if (!row.name.isNull())
            ds->FieldByName("Name").setValue(row.name);
        if (!row.area.isNull())
            ds->FieldByName("Area").setValue(row.area);
        ds->Post();
        written.append(row);
        // As in SQL, a row without an area passes no comparison.
        const bool shown = !row.area.isNull() && row.area.toDouble() != 13;
        // Locate must report a just-posted hidden row as not found and land on a visible one.
        QCOMPARE(ds->Locate("Family", row.family), shown);
        if (shown)
            QCOMPARE(ds->FieldByName("Family").AsString(), row.family);
        // written[i / 2] revisits an earlier row, e.g. at i = 9 the row of i = 4, so rows moved by
        // later inserts are located too.
        const Written& earlier = written[i / 2];
        const bool earlierShown = !earlier.area.isNull() && earlier.area.toDouble() != 13;
        QCOMPARE(ds->Locate("Family", earlier.family), earlierShown);
        if (earlierShown)
            QCOMPARE(ds->FieldByName("Family").AsString(), earlier.family);
    }
    // Ordered by key, stored rows follow write order whatever position Insert gave them, and this
    // direct query ignores the dataset filter.
    QSqlQuery stored =
        f.connection().query("SELECT Family, Name, Area FROM People ORDER BY ID_People");
    for (const Written& row : std::as_const(written)) {
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), row.family);
        // Null-ness is compared apart from the value because a null reads as an empty string or 0,
        // which would hide a wrongly stored empty value.
        QCOMPARE(stored.value(1).isNull(), row.name.isNull());
        QCOMPARE(stored.value(1).toString(), row.name.toString());
        QCOMPARE(stored.value(2).isNull(), row.area.isNull());
        QCOMPARE(stored.value(2).toDouble(), row.area.toDouble());
    }
    QVERIFY(!stored.next());
}

void TestDataset::failedPostKeepsUserValuesAndWritesNothing()
{
    DbFixture f;
    // Firm already holds key 1, so posting another row with ID_Firm 1 is refused by the database.
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who) VALUES (1, 'Перша')");
    auto firms = f.table("Firm");
    firms->Open();
    // A handler writes elsewhere first; the failing insert takes it back too.
    firms->BeforePost = [&f](Dataset&) { f.addPerson("Записано в BeforePost"); };
    firms->Append();
    firms->FieldByName("ID_Firm").setValue(1); // taken
    firms->FieldByName("Name_Who").setValue("Друга");
    try {
        firms->Post();
        QFAIL("a duplicate key must be refused");
    } catch (const DbError& error) {
        // The DbError carries the database's message text.
        QVERIFY(!error.text().isEmpty());
    }
    // State, typed values and both table counts show the failed attempt left nothing but what the
    // user typed.
    QCOMPARE(firms->State(), DatasetState::Insert);
    QCOMPARE(firms->FieldByName("Name_Who").AsString(), QString("Друга"));
    QCOMPARE(f.count("Firm"), 1);
    QCOMPARE(f.count("People"), 0);
    // RecordCount of 1 means the refused row did not join the list.
    QCOMPARE(firms->RecordCount(), 1);
    // Only the key changes before the retry; BeforePost runs again and its People row now stays.
    firms->FieldByName("ID_Firm").setValue(2);
    firms->Post();
    QCOMPARE(f.count("Firm"), 2);
    QCOMPARE(f.count("People"), 1);
    // The same on an edit.
    firms->BeforePost = nullptr;
    firms->Edit();
    // The row just posted has key 2; moving it onto the taken 1 is refused.
    firms->FieldByName("ID_Firm").setValue(1);
    QVERIFY_THROWS_EXCEPTION(DbError, firms->Post());
    QCOMPARE(firms->State(), DatasetState::Edit);
    // After the refusal the row stays in Edit with the user's 1; Cancel brings back the stored 2.
    QCOMPARE(firms->FieldByName("ID_Firm").AsInteger(), 1);
    firms->Cancel();
    QCOMPARE(firms->FieldByName("ID_Firm").AsInteger(), 2);
}

void TestDataset::failedPostRestoresWhatBeforePostAssigned_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failIn");
    // Six rows: insert or edit, each failing in the database write itself (a taken key), in
    // AfterWrite or in BeforePost.
    for (const char* op : {"insert", "edit"})
        for (const char* where : {"write", "AfterWrite", "BeforePost"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 fails").arg(op, where))) << op << where;
}

// A number the before-post step assigned leaves with the failed post: the
// record and its widgets are as the user left them, and the retry assigns
// a number anew rather than reusing one nobody checked.
void TestDataset::failedPostRestoresWhatBeforePostAssigned()
{
    QFETCH(QString, operation);
    QFETCH(QString, failIn);
    DbFixture f;
    // MAX(Number) starts at 6, which the retry's expected 26 relies on.
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (1, 'Перша', 5)");
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (2, 'Друга', 6)");
    auto firms = f.table("Firm", "ID_Firm");
    firms->Open();
    DataSource source(firms.get());
    // The spy catches recordChanged from a DataSource bound to firms, showing widgets are told
    // when the assigned number is taken back.
    QSignalSpy shown(&source, &DataSource::recordChanged);
    bool failing = true;
    int assignments = 0;
    // Each call assigns MAX(Number) + 10 times the call count: 16 on the failing first call, 26 on
    // the retry, since the rolled-back 16 was never stored and MAX is still 6.
    firms->BeforePost = [&](Dataset& d) {
        ++assignments;
        const int next =
            f.connection().scalar("SELECT MAX(Number) FROM Firm").toInt() + assignments * 10;
        d.FieldByName("Number").setAsInteger(next);
        if (failing && failIn == "BeforePost")
            throw AppError(QStringLiteral("refused by BeforePost"));
    };
    firms->AfterWrite = [&](Dataset&) {
        if (failing && failIn == "AfterWrite")
            throw AppError(QStringLiteral("refused by AfterWrite"));
    };
    // Null for insert, where no Number was typed; for edit the row's stored 6 is what the user
    // left.
    QVariant userNumber;
    if (operation == "insert") {
        firms->Append();
        // With "write" failing, key 1 collides; otherwise 3 is free.
        firms->FieldByName("ID_Firm").setAsInteger(failIn == "write" ? 1 : 3); // 1 is taken
        firms->FieldByName("Name_Who").setAsString("Третя");
    } else {
        // Last is the row with key 2 and Number 6.
        firms->Last();
        firms->Edit();
        userNumber = 6;
        if (failIn == "write")
            firms->FieldByName("ID_Firm").setAsInteger(1);
        firms->FieldByName("Name_Who").setAsString("Змінена");
    }
    // Cleared so only notifications from the failed post count.
    shown.clear();
    QVERIFY_THROWS_EXCEPTION(AppError, firms->Post());
    QCOMPARE(firms->State(), operation == "insert" ? DatasetState::Insert : DatasetState::Edit);
    // Number is back to its value before the post, not the 16 BeforePost set.
    QCOMPARE(firms->FieldByName("Number").Value(), userNumber);
    QVERIFY(firms->Modified());
    QCOMPARE(firms->FieldByName("Name_Who").AsString(),
             operation == "insert" ? QString("Третя") : QString("Змінена"));
    QVERIFY(!shown.isEmpty()); // the widgets show the number gone again
    // MAX is still 6, so the assigned 16 never reached the table.
    QCOMPARE(f.connection().scalar("SELECT MAX(Number) FROM Firm").toInt(), 6);

    failing = false;
    // For the "write" rows the colliding key is replaced by a free one: 3 for insert, the row's
    // own 2 for edit.
    if (failIn == "write")
        firms->FieldByName("ID_Firm").setAsInteger(operation == "insert" ? 3 : 2);
    firms->Post();
    // Exactly two assignments, the failed and the successful post, giving 6 + 2 × 10 = 26 in the
    // row and in the table.
    QCOMPARE(assignments, 2);
    QCOMPARE(firms->FieldByName("Number").AsInteger(), 6 + 20);
    QCOMPARE(f.connection()
                 .scalar("SELECT Number FROM Firm WHERE ID_Firm = ?",
                         {firms->FieldByName("ID_Firm").Value()})
                 .toInt(),
             26);
}

void TestDataset::takeWrittenValuesLeavesTheRowsStateAlone_data()
{
    QTest::addColumn<QString>("held"); // how the dataset holds the row written
    QTest::newRow("current row, browsing") << "current";
    QTest::newRow("another row") << "other";
    QTest::newRow("row being edited, then cancelled") << "edit-cancel";
    QTest::newRow("row being edited, then posted") << "edit-post";
    QTest::newRow("another row while one is inserted") << "insert";
}

// Another cursor wrote a row: the list takes the values without a move, a
// post or a cancel; an edit keeps what the user changed, takes the rest, and
// neither its cancel nor its post brings the old values back.
void TestDataset::takeWrittenValuesLeavesTheRowsStateAlone()
{
    QFETCH(QString, held);
    DbFixture f;
    // addPerson returns the new key, used below to name the row written by the other cursor.
    const int first = f.addPerson("Андрієнко", "Олег", 10.0);
    const int second = f.addPerson("Бондар", "Іван", 20.0);
    auto people = f.table("People", "ID_People");
    people->Open();
    DataSource source(people.get());
    QSignalSpy records(&source, &DataSource::recordChanged);
    QSignalSpy rows(&source, &DataSource::dataChanged);
    // The second person is written when the current row must stay a different one (other, insert);
    // otherwise the first, which is current.
    const int written = held == "other" || held == "insert" ? second : first;
    if (held.startsWith("edit")) {
        people->Edit();
        people->FieldByName("Family").setAsString("Андрієнко-Змінений");
    } else if (held == "insert") {
        people->Append();
        people->FieldByName("Family").setAsString("Новий");
    }
    // Browse, Edit or Insert, captured before the outside write; takeWrittenValues must leave it
    // as it was.
    const DatasetState state = people->State();
    // What the other cursor wrote.
    f.connection().exec("UPDATE People SET Name = 'Записаний', Area = 99 WHERE ID_People = ?",
                        {written});
    // True when the key is held in the list; key 4242 matches no row and gives false.
    QVERIFY(people->takeWrittenValues({written}, {{"Name", "Записаний"}, {"Area", 99.0}}));
    QVERIFY(!people->takeWrittenValues({4242}, {{"Name", "Нікого"}}));
    QCOMPARE(people->State(), state);
    QCOMPARE(f.count("People"), 2);
    // The first person's stored Family is unchanged, so taking values did not post the pending
    // edit.
    QCOMPARE(
        f.connection().scalar("SELECT Family FROM People WHERE ID_People = ?", {first}).toString(),
        QString("Андрієнко"));
    // Lookup reads the list by key, showing the taken values are in it.
    QCOMPARE(people->Lookup("ID_People", written, "Name").toString(), QString("Записаний"));
    QCOMPARE(people->Lookup("ID_People", written, "Area").toDouble(), 99.0);
    // Taking values for the current row raises recordChanged; for another row, dataChanged.
    if (held == "current")
        QVERIFY(!records.isEmpty());
    if (held == "other")
        QVERIFY(!rows.isEmpty());
    if (held == "insert") {
        // The pending insert keeps its typed Family and is then dropped.
        QCOMPARE(people->FieldByName("Family").AsString(), QString("Новий"));
        people->Cancel();
    }
    if (held.startsWith("edit")) {
        // The edit keeps the user's Family and shows the Name taken from the other cursor.
        QCOMPARE(people->FieldByName("Family").AsString(), QString("Андрієнко-Змінений"));
        QCOMPARE(people->FieldByName("Name").AsString(), QString("Записаний"));
        if (held == "edit-cancel") {
            people->Cancel();
            // Cancel restores the original Family only; Name and Area keep the taken values,
            // checked below.
            QCOMPARE(people->FieldByName("Family").AsString(), QString("Андрієнко"));
        } else {
            // The other cursor writes again; the post writes only what the user changed.
            f.connection().exec("UPDATE People SET Name = 'Ще раз' WHERE ID_People = ?", {first});
            people->Post();
            QCOMPARE(f.connection()
                         .scalar("SELECT Family FROM People WHERE ID_People = ?", {first})
                         .toString(),
                     QString("Андрієнко-Змінений"));
            // The second outside Name survives the post, so only Family was written.
            QCOMPARE(f.connection()
                         .scalar("SELECT Name FROM People WHERE ID_People = ?", {first})
                         .toString(),
                     QString("Ще раз"));
        }
        // Area 99 stays after both cancel and post.
        QCOMPARE(people->FieldByName("Area").AsFloat(), 99.0);
    }
    // In every case the current row ends on the first person, including after cancelling the
    // insert.
    QCOMPARE(people->FieldByName("ID_People").AsInteger(), first);
}

void TestDataset::afterWriteSharesTheWriteTransaction_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("fails");
    // Six rows: insert, edit and delete, each once committing and once refused.
    for (const char* op : {"insert", "edit", "delete"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 committed").arg(op))) << op << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 refused").arg(op))) << op << true;
    }
}

// AfterWrite sees the written row (a new key already read back) and its own
// writes go in or out with it; a failure keeps the state and the user's values.
void TestDataset::afterWriteSharesTheWriteTransaction()
{
    QFETCH(QString, operation);
    QFETCH(bool, fails);
    DbFixture f;
    const int existing = f.addPerson("Андрієнко");
    auto ds = f.table("People", "ID_People");
    ds->Open();
    QVariant keySeen;
    QStringList calls;
    ds->AfterPost = [&calls](Dataset&) { calls.append("AfterPost"); };
    ds->AfterDelete = [&calls](Dataset&) { calls.append("AfterDelete"); };
    // AfterWrite reads the row's key, then adds an AgrObject row under it; that row must stand or
    // fall with the person's write.
    ds->AfterWrite = [&](Dataset& d) {
        calls.append("AfterWrite");
        keySeen = d.FieldByName("ID_People").Value();
        f.addPlot(keySeen.toInt(), "Записано в AfterWrite", 1);
        if (fails)
            throw AppError(QStringLiteral("refused by AfterWrite"));
    };
    // The state a refused write must leave: Insert or Edit for posts, Browse for a delete.
    const DatasetState pending = operation == "insert" ? DatasetState::Insert
                                 : operation == "edit" ? DatasetState::Edit
                                                       : DatasetState::Browse;
    if (operation == "insert")
        ds->Append();
    else if (operation == "edit")
        ds->Edit();
    if (operation != "delete")
        ds->FieldByName("Family").setValue("Бондар");
    const auto write = [&] { operation == "delete" ? ds->Delete() : ds->Post(); };
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(AppError, write());
        // Only AfterWrite ran; AfterPost and AfterDelete never fire for a refused write.
        QCOMPARE(calls, QStringList{"AfterWrite"});
        QCOMPARE(ds->State(), pending);
        // No AgrObject row and the original People row show both writes were rolled back together.
        QCOMPARE(f.count("AgrObject"), 0);
        QCOMPARE(f.count("People"), 1);
        QCOMPARE(f.connection().scalar("SELECT Family FROM People").toString(),
                 QString("Андрієнко"));
        if (operation != "delete") {
            QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
            // A rolled-back insert leaves no key in the row; the next try gets one.
            QCOMPARE(ds->FieldByName("ID_People").IsNull(), operation == "insert");
        }
        return;
    }
    write();
    // AfterWrite fires before AfterPost or AfterDelete.
    QCOMPARE(calls,
             QStringList({"AfterWrite", operation == "delete" ? "AfterDelete" : "AfterPost"}));
    QCOMPARE(ds->State(), DatasetState::Browse);
    QVERIFY(!keySeen.isNull());
    // An insert sees a fresh key; edit and delete see the existing one.
    if (operation == "insert")
        QVERIFY(keySeen.toInt() != existing);
    else
        QCOMPARE(keySeen.toInt(), existing);
    // The AgrObject row kept the key AfterWrite saw.
    QCOMPARE(f.connection().scalar("SELECT ID_People FROM AgrObject").toInt(), keySeen.toInt());
    QCOMPARE(f.count("People"), operation == "insert" ? 2 : operation == "edit" ? 1 : 0);
}

void TestDataset::requiredFieldRefused()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->FieldByName("Name").setValue("Олена");
    try {
        ds->Post();
        QFAIL("Family is required");
    } catch (const DbError& error) {
        // The message names the missing field.
        QVERIFY(error.text().contains("Family"));
    }
    QCOMPARE(ds->State(), DatasetState::Insert);
    QCOMPARE(f.count("People"), 0);
    // BeforePost may fill it, as the data modules do with keys and stamps.
    ds->BeforePost = [](Dataset& d) { d.FieldByName("Family").setValue("Заповнено"); };
    ds->Post();
    QCOMPARE(f.count("People"), 1);
}

void TestDataset::valuesAreBoundNeverSpliced()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    // Quotes, backslashes, wildcards and SQL text must be stored as ordinary values.
    const QStringList names{"Дем'ян", "O'Connor", "x'); DROP TABLE People; --", "\\'\"%_"};
    for (const QString& name : names) {
        ds->Append();
        ds->FieldByName("Family").setValue(name);
        ds->Post();
    }
    // The edit applies to the last appended row.
    ds->Edit();
    ds->FieldByName("Name").setValue("a' OR '1'='1");
    ds->Post();
    QVERIFY(f.connection().tableExists("People"));
    QCOMPARE(f.count("People"), names.size());
    ds->Close();
    ds->Open();
    // Reopening reads every family back unchanged and in append order.
    QCOMPARE(DbFixture::column(*ds, "Family"), names);
    // Exactly one row has a Name, so the quoted OR text changed only the edited row.
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE Name IS NOT NULL").toInt(),
             1);
}

void TestDataset::deleteMovesToNextAndCascadeEmpties()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    // Next makes the second of three rows current; Delete then moves on to the third.
    ds->Next();
    ds->Delete();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("В"));
    QCOMPARE(ds->RecordCount(), 2);
    ds->Delete(); // the last row: the cursor goes back to the new last
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("А"));
    // After deleting the last row the cursor sits on the new last row with Eof set.
    QVERIFY(ds->Eof());
    f.addPerson("Г");
    // Refresh picks up the row added directly, so the loop deletes both remaining rows.
    ds->Refresh();
    while (!ds->IsEmpty())
        ds->Delete();
    QCOMPARE(f.count("People"), 0);
    // On an empty dataset Bof and Eof are both true.
    QVERIFY(ds->Bof() && ds->Eof());
}

void TestDataset::updatableQueryWithParameters()
{
    DbFixture f;
    f.addPerson("Мала", {}, 100.0);
    f.addPerson("Велика", {}, 5000.0);
    // CRLF line breaks and a parameter right after the comparison sign must still parse.
    auto ds = f.query("Select *\r\nFrom People\r\nWhere Area >:MinArea\r\nOrder By Family");
    ds->setUpdateTable("People");
    // ParamNames keeps the spelling from the SQL, while setParamValue matches "minarea" to it
    // regardless of case.
    QCOMPARE(ds->ParamNames(), QStringList({"MinArea"}));
    ds->setParamValue("minarea", 1000);
    ds->Open();
    // Only the row with Area 5000 passes MinArea 1000.
    QCOMPARE(ds->RecordCount(), 1);
    // KeyFields come from the update table, not from the query text.
    QCOMPARE(ds->KeyFields(), QStringList({"ID_People"}));
    ds->Edit();
    ds->FieldByName("Family").setValue("Найбільша");
    ds->Post();
    ds->Append();
    ds->FieldByName("Family").setValue("Нова");
    ds->FieldByName("Area").setValue(2000.0);
    ds->Post();
    // The new key is above both fixture keys, read back as in the table case.
    QVERIFY(ds->FieldByName("ID_People").AsInteger() > 2);
    ds->setParamValue("MinArea", 0);
    ds->Edit();
    ds->FieldByName("Name").setValue("перед перечитуванням");
    ds->Requery(); // posts the pending edit, then reads with the new parameter
    // MinArea 0 admits all three rows, ordered by Family.
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Мала", "Найбільша", "Нова"}));
    // One row with a Name shows Requery posted the pending edit before reading.
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE Name IS NOT NULL").toInt(),
             1);
    // Without an update table a query is not written.
    auto plain = f.query("SELECT Family FROM People");
    plain->Open();
    plain->Edit();
    plain->FieldByName("Family").setValue("X");
    // No update table is set, so the post is refused with DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, plain->Post());
}

void TestDataset::execSqlBindsParameters()
{
    DbFixture f;
    f.addPerson("О'Коннор");
    auto command = f.query("UPDATE People SET Name = :Name WHERE Family = :Family");
    // Command kind makes the dataset run its SQL through ExecSQL instead of opening a cursor.
    command->setKind(DatasetKind::Command);
    command->setParamValue("Name", "Шон");
    command->setParamValue("Family", "О'Коннор");
    // ExecSQL returns the number of rows affected: the one matching person.
    QCOMPARE(command->ExecSQL(), 1);
    // Open is refused for a command.
    QVERIFY_THROWS_EXCEPTION(DbError, command->Open());
    QCOMPARE(f.connection().scalar("SELECT Name FROM People").toString(), QString("Шон"));
}
