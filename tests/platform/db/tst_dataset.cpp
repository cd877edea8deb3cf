#include "DbFixture.h"

#include "platform/text/WallClock.h"

#include <QSignalSpy>

namespace {

// Records handler calls by name, optionally throwing from one of them.
struct EventLog
{
    QStringList calls;
    QString failIn;

    void attach(Dataset& ds)
    {
        const auto hook = [this](const char* name) {
            return [this, name](Dataset&) {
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

class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void navigationAndBofEof();
    void emptyDataset();
    void fieldsByNameAndPosition();
    void queryFieldsTakeCanonicalNames();
    void fieldsOfAWideRowFoundInAnyOrder();
    void valuesAndConversions();
    void displayText_data();
    void displayText();
    void eventOrder_data();
    void eventOrder();
    void beforeHandlerAborts_data();
    void beforeHandlerAborts();
    void implicitPostOnMove_data();
    void implicitPostOnMove();
    void untouchedInsertIsDroppedOnMoveAndCloseCancels();
    void pendingInsertNotCounted();
    void insertPositionAndIdentityReadBack();
    void manyInsertsOfDifferingFields();
    void fieldsAndParametersFollowTheText();
    void failedPostKeepsUserValuesAndWritesNothing();
    void failedPostRestoresWhatBeforePostAssigned_data();
    void failedPostRestoresWhatBeforePostAssigned();
    void takeWrittenValuesLeavesTheRowsStateAlone_data();
    void takeWrittenValuesLeavesTheRowsStateAlone();
    void afterWriteSharesTheWriteTransaction_data();
    void afterWriteSharesTheWriteTransaction();
    void requiredFieldRefused();
    void valuesAreBoundNeverSpliced();
    void readOnlyDatasetAndFields();
    void deleteMovesToNextAndCascadeEmpties();
    void calculatedFields();
    void recalculateFieldsWithoutReading();
    void bookmarks();
    void refreshKeepsRowAndSnapshotIsStatic();
    void orderingByNamedIndex();
    void changingOrderKeepsCurrentRow();
    void dataSourceSignals();
    void disableControlsHoldsNotifications();
    void updatableQueryWithParameters();
    void execSqlBindsParameters();
};

void TestDataset::navigationAndBofEof()
{
    DbFixture f;
    for (const char* family : {"Андрієнко", "Бондар", "Вовк"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    QVERIFY(ds->Active());
    QCOMPARE(ds->RecordCount(), 3);
    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 1);
    ds->Next();
    ds->Next();
    QCOMPARE(ds->RecNo(), 3);
    QVERIFY(!ds->Eof());
    ds->Next();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    ds->Prior();
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    ds->First();
    QVERIFY(ds->Bof());
    ds->Prior();
    QVERIFY(ds->Bof());
    QCOMPARE(ds->RecNo(), 1);
    ds->Last();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    ds->setRecNo(2);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Андрієнко", "Бондар", "Вовк"}));
}

void TestDataset::emptyDataset()
{
    DbFixture f;
    auto ds = f.table("People");
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Next()); // closed
    QCOMPARE(ds->RecordCount(), 0);
    ds->Open();
    QVERIFY(ds->IsEmpty());
    QVERIFY(ds->Bof());
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 0);
    QVERIFY(ds->FieldByName("Family").IsNull());
    QCOMPARE(ds->FieldByName("Area").AsFloat(), 0.0);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Delete());
    ds->Next();
    QVERIFY(ds->Eof());
}

void TestDataset::fieldsByNameAndPosition()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    QCOMPARE(ds->FieldNames(),
             QStringList({"ID_People", "Family", "Name", "Born", "Area", "fDelete", "Note"}));
    QCOMPARE(ds->FieldCount(), 7);
    QCOMPARE(&ds->Fields(1), &ds->FieldByName("FAMILY"));
    const Field& family = ds->FieldByName("family");
    QCOMPARE(family.FieldName(), QString("Family"));
    QCOMPARE(family.DataType(), FieldType::String);
    QCOMPARE(family.Size(), 60);
    QVERIFY(family.Required());
    QCOMPARE(ds->FieldByName("ID_People").DataType(), FieldType::AutoInc);
    QVERIFY(!ds->FieldByName("ID_People").Required());
    QCOMPARE(ds->FieldByName("Born").DataType(), FieldType::DateTime);
    QCOMPARE(ds->FieldByName("Area").DataType(), FieldType::Float);
    QCOMPARE(ds->FieldByName("fDelete").DataType(), FieldType::Boolean);
    QCOMPARE(ds->FieldByName("Note").DataType(), FieldType::Memo);
    QVERIFY(ds->FindField("Nobody") == nullptr);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->FieldByName("Nobody"));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Fields(7));
    // The same field objects survive Close and Open.
    Field* kept = &ds->FieldByName("Area");
    ds->Close();
    ds->Open();
    QCOMPARE(&ds->FieldByName("Area"), kept);
}

void TestDataset::queryFieldsTakeCanonicalNames()
{
    DbFixture f;
    const int person = f.addPerson("Коваль");
    f.addPlot(person, "Сад", 600);
    auto ds = f.query("SELECT P.ID_People, P.Family, O.ID_People, O.Address, "
                      "COUNT(*) AS PlotCount FROM People P, AgrObject O "
                      "WHERE O.ID_People = P.ID_People GROUP BY P.ID_People, P.Family, "
                      "O.ID_People, O.Address");
    ds->Open();
    QCOMPARE(ds->FieldCount(), 5);
    QCOMPARE(ds->FieldNames(),
             QStringList({"ID_People", "Family", "ID_People", "Address", "PlotCount"}));
    QCOMPARE(ds->FieldByName("id_people").Index(), 0); // the first of duplicates wins
    QCOMPARE(ds->FieldByName("Address").Size(), 100);
    QCOMPARE(ds->FieldByName("PlotCount").AsInteger(), 1);
}

void TestDataset::valuesAndConversions()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->FieldByName("Family").setAsString("Гнатюк");
    ds->FieldByName("Name").setAsString(QString(50, u'я')); // longer than the column
    ds->FieldByName("Born").setValue(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    ds->FieldByName("Area").setAsString("1234,5");
    ds->FieldByName("fDelete").setAsBoolean(true);
    ds->FieldByName("Note").setValue("рядок 1\nрядок 2");
    QVERIFY_THROWS_EXCEPTION(ConversionError, ds->FieldByName("Area").setAsString("12x"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, ds->FieldByName("Born").setAsString("31.02.2024"));
    ds->Post();
    ds->Close();
    ds->Open();
    QCOMPARE(ds->FieldByName("Family").Value(), QVariant(QString("Гнатюк")));
    QCOMPARE(ds->FieldByName("Name").AsString(), QString(40, u'я'));
    // Given in local time, held and read back as its wall-clock value.
    QCOMPARE(ds->FieldByName("Born").AsDateTime(),
             WallClock::of(QDate(2024, 1, 31), QTime(10, 20, 30)));
    QCOMPARE(ds->FieldByName("Born").Value().typeId(), QMetaType::QDateTime);
    QCOMPARE(ds->FieldByName("Area").AsFloat(), 1234.5);
    QCOMPARE(ds->FieldByName("Area").AsInteger(), 1235);
    QCOMPARE(ds->FieldByName("fDelete").Value(), QVariant(1));
    QVERIFY(ds->FieldByName("fDelete").AsBoolean());
    QCOMPARE(ds->FieldByName("fDelete").AsString(), QString("True"));
    QCOMPARE(ds->FieldByName("Note").AsString(), QString("рядок 1\nрядок 2"));
    QVERIFY(ds->FieldByName("ID_People").AsInteger() > 0);
    // Bits are stored 0/1 so that "= 1" tests work in SQL on both engines.
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE fDelete = 1").toInt(), 1);
    ds->Edit();
    ds->FieldByName("Area").Clear();
    ds->FieldByName("Born").setAsString("01.02.2025");
    ds->Post();
    QVERIFY(ds->FieldByName("Area").IsNull());
    QCOMPARE(ds->FieldByName("Area").AsString(), QString());
    QCOMPARE(ds->FieldByName("Born").AsDateTime(), WallClock::of(QDate(2025, 2, 1)));
}

void TestDataset::displayText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 0));
    QTest::newRow("float as is") << "Area" << QVariant(1234.5) << ""
                                 << "1234,5";
    QTest::newRow("float grouped")
        << "Area" << QVariant(1234.5) << "#,##0.00" << QString("1\u00A0234,50");
    QTest::newRow("date as is") << "Born" << QVariant(moment) << ""
                                << "05.03.2024 9:07:00";
    QTest::newRow("date format") << "Born" << QVariant(moment) << "dd.mm.yyyy"
                                 << "05.03.2024";
    QTest::newRow("time minutes after hours") << "Born" << QVariant(moment) << "hh:mm"
                                              << "09:07";
    QTest::newRow("null") << "Area" << QVariant() << "0.00"
                          << "";
}

void TestDataset::displayText()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->FieldByName(field).setDisplayFormat(format);
    ds->FieldByName(field).setValue(value);
    QCOMPARE(ds->FieldByName(field).DisplayText(), text);
}

void TestDataset::eventOrder_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("open") << QStringList{"open"}
                          << QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"};
    QTest::newRow("append and post") << QStringList{"open", "append", "set", "post"}
                                     << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert",
                                                    "AfterScroll",  "BeforePost",  "AfterPost"};
    QTest::newRow("edit and cancel")
        << QStringList{"open", "edit", "set", "cancel"} << QStringList{"BeforeEdit", "AfterCancel"};
    QTest::newRow("delete") << QStringList{"open", "delete"}
                            << QStringList{"BeforeDelete", "AfterDelete", "AfterScroll"};
    QTest::newRow("edit then move posts first")
        << QStringList{"open", "edit", "set", "next"}
        << QStringList{"BeforeEdit", "BeforePost", "AfterPost", "AfterScroll"};
    QTest::newRow("refresh") << QStringList{"open", "refresh"} << QStringList{"AfterRefresh"};
    QTest::newRow("locate") << QStringList{"open", "locate"} << QStringList{"AfterScroll"};
}

void TestDataset::eventOrder()
{
    QFETCH(QStringList, ops);
    QFETCH(QStringList, events);
    DbFixture f;
    f.addPerson("Андрієнко");
    f.addPerson("Бондар");
    auto ds = f.table("People", "ID_People");
    EventLog log;
    log.attach(*ds);
    perform(*ds, ops.first());
    if (ops.size() > 1)
        log.calls.clear();
    for (const QString& op : ops.mid(1))
        perform(*ds, op);
    QCOMPARE(log.calls, events);
}

void TestDataset::beforeHandlerAborts_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rowsInDatabase");
    QTest::addColumn<QString>("family");
    QTest::newRow("BeforeInsert") << "BeforeInsert" << QStringList{"append"}
                                  << int(DatasetState::Browse) << 2 << "Андрієнко";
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
    ds->Open();
    EventLog log;
    log.attach(*ds);
    log.failIn = handler;
    for (const QString& op : ops.mid(0, ops.size() - 1))
        perform(*ds, op);
    QVERIFY_THROWS_EXCEPTION(AppError, perform(*ds, ops.last()));
    QCOMPARE(int(ds->State()), state);
    QCOMPARE(ds->RecordCount(), 2);
    QCOMPARE(f.count("People"), rowsInDatabase);
    QCOMPARE(ds->FieldByName("Family").AsString(), family);
    QCOMPARE(f.connection().transactionDepth(), 0);
    // The dataset goes on working once the handler lets it.
    log.failIn.clear();
    ds->Cancel();
    ds->First();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Андрієнко"));
}

void TestDataset::implicitPostOnMove_data()
{
    QTest::addColumn<QString>("move");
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
    QCOMPARE(f.connection()
                 .scalar("SELECT COUNT(*) FROM People WHERE Family = ?", {"Андрієнко-Змінений"})
                 .toInt(),
             1);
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
    QCOMPARE(f.count("People"), 1);
    ds->Append();
    ds->FieldByName("Family").setValue("Бондар");
    ds->Close(); // Close cancels
    QCOMPARE(f.count("People"), 1);
    QVERIFY(!ds->Active());
}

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
    ds->Next();
    ds->Insert(); // before the current row
    ds->FieldByName("Family").setValue("Бондар");
    ds->Post();
    const int inserted = ds->FieldByName("ID_People").AsInteger();
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(inserted,
             f.connection().scalar("SELECT ID_People FROM People WHERE Family = 'Бондар'").toInt());
    ds->Append();
    ds->FieldByName("Family").setValue("Гнатюк");
    ds->Post();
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
    QCOMPARE(ds->FieldByName("ID_People").AsInteger(), inserted + 2);
}

// Hundreds of names, many sharing the slots recent answers are kept in:
// each is found as its own field whatever was asked before it, by the same
// string or another, in its own case or another.
void TestDataset::fieldsOfAWideRowFoundInAnyOrder()
{
    DbFixture f;
    constexpr int columns = 400;
    QStringList select;
    for (int i = 0; i < columns; ++i)
        select.append(QStringLiteral("%1 AS Col_%1").arg(i));
    auto ds = f.query(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")));
    ds->Open();
    QCOMPARE(ds->FieldCount(), columns);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(QStringLiteral("Col_%1").arg(i));
    const auto found = [&](int i, const QString& name) {
        const Field* field = ds->FindField(name);
        return field && field->Index() == i && ds->FieldByName(name).AsInteger() == i;
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < columns; ++i) // forward, by the same strings
            QVERIFY2(found(i, names[i]), qPrintable(names[i]));
        for (int i = columns - 1; i >= 0; --i) // backward, by strings made anew
            QVERIFY2(found(i, QStringLiteral("col_%1").arg(i)), qPrintable(names[i]));
        for (int i = 0; i < columns; ++i) // in pairs and threes asked in turn
            for (int j = i + 1; j < columns && j <= i + 100; ++j)
                for (int k : {i, j, i, j, (i + j) / 2, i, j})
                    if (!found(k, names[k]))
                        QFAIL(qPrintable(names[k]));
        for (int i = 0; i < columns; ++i) // by a stride that jumps about
            QVERIFY2(found(i * 7 % columns, names[i * 7 % columns].toUpper()),
                     qPrintable(names[i * 7 % columns]));
    }
    QVERIFY(ds->FindField(QStringLiteral("Col_400")) == nullptr);
}

// A batch of rows, each naming its own set of fields (an insert names only
// the fields holding a value), written and found again as it goes: each row
// holds exactly its values, and a row found by Locate is the one asked for,
// whether appended, inserted before others or hidden by the filter.
void TestDataset::manyInsertsOfDifferingFields()
{
    DbFixture f;
    auto ds = f.table("People", "ID_People");
    ds->setFilter("Area <> 13");
    ds->setFiltered(true);
    ds->Open();
    struct Written
    {
        QString family;
        QVariant name, area;
    };
    QList<Written> written;
    for (int i = 0; i < 300; ++i) {
        const Written row{QStringLiteral("Особа %1").arg(i),
                          i % 2 ? QVariant(QStringLiteral("Ім'я %1").arg(i)) : QVariant(),
                          i % 3 ? QVariant(double(i % 20)) : QVariant()};
        if (i % 50 == 7) {
            ds->First();
            ds->Insert(); // before the others: the rows after it move
        } else {
            ds->Append();
        }
        ds->FieldByName("Family").setValue(row.family);
        if (!row.name.isNull())
            ds->FieldByName("Name").setValue(row.name);
        if (!row.area.isNull())
            ds->FieldByName("Area").setValue(row.area);
        ds->Post();
        written.append(row);
        // As in SQL, a row without an area passes no comparison.
        const bool shown = !row.area.isNull() && row.area.toDouble() != 13;
        QCOMPARE(ds->Locate("Family", row.family), shown);
        if (shown)
            QCOMPARE(ds->FieldByName("Family").AsString(), row.family);
        const Written& earlier = written[i / 2];
        const bool earlierShown = !earlier.area.isNull() && earlier.area.toDouble() != 13;
        QCOMPARE(ds->Locate("Family", earlier.family), earlierShown);
        if (earlierShown)
            QCOMPARE(ds->FieldByName("Family").AsString(), earlier.family);
    }
    QSqlQuery stored =
        f.connection().query("SELECT Family, Name, Area FROM People ORDER BY ID_People");
    for (const Written& row : std::as_const(written)) {
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), row.family);
        QCOMPARE(stored.value(1).isNull(), row.name.isNull());
        QCOMPARE(stored.value(1).toString(), row.name.toString());
        QCOMPARE(stored.value(2).isNull(), row.area.isNull());
        QCOMPARE(stored.value(2).toDouble(), row.area.toDouble());
    }
    QVERIFY(!stored.next());
}

// Fields found by names alike in length and letters, and the names and
// parameters a query has, follow its text when another one replaces it.
void TestDataset::fieldsAndParametersFollowTheText()
{
    DbFixture f;
    f.addPerson("Коваль", "Іван", 5);
    f.addPerson("Бондар", "Петро", 7);
    auto ds = f.query("SELECT Family AS Ab_cZ, Name AS Ax_cZ, Area AS Ay_cZ FROM People "
                      "WHERE Area >= :Least ORDER BY Area");
    QCOMPARE(ds->ParamNames(), QStringList({"Least"}));
    ds->setParamValue("Least", 6);
    ds->Open();
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(ds->FieldByName("ab_cz").AsString(), QStringLiteral("Бондар"));
        QCOMPARE(ds->FieldByName("Ab_cZ").AsString(), QStringLiteral("Бондар"));
        QCOMPARE(ds->FieldByName(QString::fromLatin1("Ax_cZ")).AsString(), QStringLiteral("Петро"));
        QCOMPARE(ds->FieldByName("Ay_cZ").AsInteger(), 7);
    }
    ds->Close();
    ds->setCommandText("SELECT Name AS Ab_cZ FROM People WHERE Family = :Family AND "
                       "Area < :Most");
    QCOMPARE(ds->ParamNames(), QStringList({"Family", "Most"}));
    ds->setParamValue("Family", QStringLiteral("Коваль"));
    ds->setParamValue("Most", 6);
    ds->Open();
    QVERIFY(ds->FindField("Ay_cZ") == nullptr); // the last found before
    QVERIFY(ds->FindField("Ax_cZ") == nullptr);
    QCOMPARE(ds->FieldByName("Ab_cZ").AsString(), QStringLiteral("Іван"));
}

void TestDataset::failedPostKeepsUserValuesAndWritesNothing()
{
    DbFixture f;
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
        QVERIFY(!error.text().isEmpty());
    }
    QCOMPARE(firms->State(), DatasetState::Insert);
    QCOMPARE(firms->FieldByName("Name_Who").AsString(), QString("Друга"));
    QCOMPARE(f.count("Firm"), 1);
    QCOMPARE(f.count("People"), 0);
    QCOMPARE(firms->RecordCount(), 1);
    firms->FieldByName("ID_Firm").setValue(2);
    firms->Post();
    QCOMPARE(f.count("Firm"), 2);
    QCOMPARE(f.count("People"), 1);
    // The same on an edit.
    firms->BeforePost = nullptr;
    firms->Edit();
    firms->FieldByName("ID_Firm").setValue(1);
    QVERIFY_THROWS_EXCEPTION(DbError, firms->Post());
    QCOMPARE(firms->State(), DatasetState::Edit);
    QCOMPARE(firms->FieldByName("ID_Firm").AsInteger(), 1);
    firms->Cancel();
    QCOMPARE(firms->FieldByName("ID_Firm").AsInteger(), 2);
}

void TestDataset::failedPostRestoresWhatBeforePostAssigned_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failIn");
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
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (1, 'Перша', 5)");
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (2, 'Друга', 6)");
    auto firms = f.table("Firm", "ID_Firm");
    firms->Open();
    DataSource source(firms.get());
    QSignalSpy shown(&source, &DataSource::recordChanged);
    bool failing = true;
    int assignments = 0;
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
    QVariant userNumber;
    if (operation == "insert") {
        firms->Append();
        firms->FieldByName("ID_Firm").setAsInteger(failIn == "write" ? 1 : 3); // 1 is taken
        firms->FieldByName("Name_Who").setAsString("Третя");
    } else {
        firms->Last();
        firms->Edit();
        userNumber = 6;
        if (failIn == "write")
            firms->FieldByName("ID_Firm").setAsInteger(1);
        firms->FieldByName("Name_Who").setAsString("Змінена");
    }
    shown.clear();
    QVERIFY_THROWS_EXCEPTION(AppError, firms->Post());
    QCOMPARE(firms->State(), operation == "insert" ? DatasetState::Insert : DatasetState::Edit);
    QCOMPARE(firms->FieldByName("Number").Value(), userNumber);
    QVERIFY(firms->Modified());
    QCOMPARE(firms->FieldByName("Name_Who").AsString(),
             operation == "insert" ? QString("Третя") : QString("Змінена"));
    QVERIFY(!shown.isEmpty()); // the widgets show the number gone again
    QCOMPARE(f.connection().scalar("SELECT MAX(Number) FROM Firm").toInt(), 6);

    failing = false;
    if (failIn == "write")
        firms->FieldByName("ID_Firm").setAsInteger(operation == "insert" ? 3 : 2);
    firms->Post();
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
    const int first = f.addPerson("Андрієнко", "Олег", 10.0);
    const int second = f.addPerson("Бондар", "Іван", 20.0);
    auto people = f.table("People", "ID_People");
    people->Open();
    DataSource source(people.get());
    QSignalSpy records(&source, &DataSource::recordChanged);
    QSignalSpy rows(&source, &DataSource::dataChanged);
    const int written = held == "other" || held == "insert" ? second : first;
    if (held.startsWith("edit")) {
        people->Edit();
        people->FieldByName("Family").setAsString("Андрієнко-Змінений");
    } else if (held == "insert") {
        people->Append();
        people->FieldByName("Family").setAsString("Новий");
    }
    const DatasetState state = people->State();
    // What the other cursor wrote.
    f.connection().exec("UPDATE People SET Name = 'Записаний', Area = 99 WHERE ID_People = ?",
                        {written});
    QVERIFY(people->takeWrittenValues({written}, {{"Name", "Записаний"}, {"Area", 99.0}}));
    QVERIFY(!people->takeWrittenValues({4242}, {{"Name", "Нікого"}}));
    QCOMPARE(people->State(), state);
    QCOMPARE(f.count("People"), 2);
    QCOMPARE(
        f.connection().scalar("SELECT Family FROM People WHERE ID_People = ?", {first}).toString(),
        QString("Андрієнко"));
    QCOMPARE(people->Lookup("ID_People", written, "Name").toString(), QString("Записаний"));
    QCOMPARE(people->Lookup("ID_People", written, "Area").toDouble(), 99.0);
    if (held == "current")
        QVERIFY(!records.isEmpty());
    if (held == "other")
        QVERIFY(!rows.isEmpty());
    if (held == "insert") {
        QCOMPARE(people->FieldByName("Family").AsString(), QString("Новий"));
        people->Cancel();
    }
    if (held.startsWith("edit")) {
        QCOMPARE(people->FieldByName("Family").AsString(), QString("Андрієнко-Змінений"));
        QCOMPARE(people->FieldByName("Name").AsString(), QString("Записаний"));
        if (held == "edit-cancel") {
            people->Cancel();
            QCOMPARE(people->FieldByName("Family").AsString(), QString("Андрієнко"));
        } else {
            // The other cursor writes again; the post writes only what the user changed.
            f.connection().exec("UPDATE People SET Name = 'Ще раз' WHERE ID_People = ?", {first});
            people->Post();
            QCOMPARE(f.connection()
                         .scalar("SELECT Family FROM People WHERE ID_People = ?", {first})
                         .toString(),
                     QString("Андрієнко-Змінений"));
            QCOMPARE(f.connection()
                         .scalar("SELECT Name FROM People WHERE ID_People = ?", {first})
                         .toString(),
                     QString("Ще раз"));
        }
        QCOMPARE(people->FieldByName("Area").AsFloat(), 99.0);
    }
    QCOMPARE(people->FieldByName("ID_People").AsInteger(), first);
}

void TestDataset::afterWriteSharesTheWriteTransaction_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("fails");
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
    ds->AfterWrite = [&](Dataset& d) {
        calls.append("AfterWrite");
        keySeen = d.FieldByName("ID_People").Value();
        f.addPlot(keySeen.toInt(), "Записано в AfterWrite", 1);
        if (fails)
            throw AppError(QStringLiteral("refused by AfterWrite"));
    };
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
        QCOMPARE(calls, QStringList{"AfterWrite"});
        QCOMPARE(ds->State(), pending);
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
    QCOMPARE(calls,
             QStringList({"AfterWrite", operation == "delete" ? "AfterDelete" : "AfterPost"}));
    QCOMPARE(ds->State(), DatasetState::Browse);
    QVERIFY(!keySeen.isNull());
    if (operation == "insert")
        QVERIFY(keySeen.toInt() != existing);
    else
        QCOMPARE(keySeen.toInt(), existing);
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
    const QStringList names{"Дем'ян", "O'Connor", "x'); DROP TABLE People; --", "\\'\"%_"};
    for (const QString& name : names) {
        ds->Append();
        ds->FieldByName("Family").setValue(name);
        ds->Post();
    }
    ds->Edit();
    ds->FieldByName("Name").setValue("a' OR '1'='1");
    ds->Post();
    QVERIFY(f.connection().tableExists("People"));
    QCOMPARE(f.count("People"), names.size());
    ds->Close();
    ds->Open();
    QCOMPARE(DbFixture::column(*ds, "Family"), names);
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE Name IS NOT NULL").toInt(),
             1);
}

void TestDataset::readOnlyDatasetAndFields()
{
    DbFixture f;
    const int person = f.addPerson("Коваль");
    f.addPlot(person, "Сад", 600);
    auto ds = f.table("People");
    ds->setReadOnly(true);
    ds->Open();
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Append());
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Delete());
    QCOMPARE(ds->State(), DatasetState::Browse);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->FieldByName("Family").setValue("X")); // not editing

    // A join writes to its update table only; the other table's column is read-only.
    auto plots = f.query("SELECT O.ID_AgrObject, O.Address, P.Family People "
                         "FROM AgrObject O, People P WHERE P.ID_People = O.ID_People");
    plots->setUpdateTable("AgrObject");
    plots->Open();
    QVERIFY(plots->FieldByName("People").ReadOnly());
    QVERIFY(!plots->FieldByName("Address").ReadOnly());
    plots->Edit();
    QVERIFY_THROWS_EXCEPTION(DbError, plots->FieldByName("People").setValue("Інший"));
    plots->FieldByName("Address").setValue("Город");
    plots->Post();
    QCOMPARE(f.connection().scalar("SELECT Address FROM AgrObject").toString(), QString("Город"));
    QCOMPARE(f.connection().scalar("SELECT Family FROM People").toString(), QString("Коваль"));
}

void TestDataset::deleteMovesToNextAndCascadeEmpties()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    ds->Next();
    ds->Delete();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("В"));
    QCOMPARE(ds->RecordCount(), 2);
    ds->Delete(); // the last row: the cursor goes back to the new last
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("А"));
    QVERIFY(ds->Eof());
    f.addPerson("Г");
    ds->Refresh();
    while (!ds->IsEmpty())
        ds->Delete();
    QCOMPARE(f.count("People"), 0);
    QVERIFY(ds->Bof() && ds->Eof());
}

void TestDataset::calculatedFields()
{
    DbFixture f;
    const int first = f.addPerson("Коваль", {}, 25000.0);
    f.addPerson("Бондар", {}, QVariant());
    f.addPlot(first, "Сад", 600);
    auto plots = f.table("AgrObject");
    plots->Open();
    auto ds = f.table("People", "ID_People");
    ds->addCalculatedField("S", FieldType::Float);
    ds->addCalculatedField("Plot", FieldType::String, 100);
    int calls = 0;
    ds->OnCalcFields = [&](Dataset& d) {
        ++calls;
        QCOMPARE(d.State(), DatasetState::CalcFields);
        if (!d.FieldByName("Area").IsNull())
            d.FieldByName("S").setValue(d.FieldByName("Area").AsFloat() / 10000);
        d.FieldByName("Plot").setValue(
            plots->Lookup("ID_People", d.FieldByName("ID_People").Value(), "Address"));
    };
    ds->Open();
    QCOMPARE(calls, 0); // a row is calculated when its calculated fields are first read
    QCOMPARE(ds->FieldCount(), 9);
    QVERIFY(ds->FieldByName("S").Calculated());
    QCOMPARE(ds->FieldByName("S").AsFloat(), 2.5);
    QCOMPARE(ds->FieldByName("Plot").AsString(), QString("Сад"));
    QCOMPARE(calls, 1);          // and once
    QCOMPARE(plots->RecNo(), 1); // Lookup does not move
    ds->Next();
    QVERIFY(ds->FieldByName("S").IsNull());
    QVERIFY(ds->FieldByName("Plot").IsNull());
    QCOMPARE(calls, 2);
    ds->Edit();
    ds->FieldByName("Area").setValue(5000.0);
    QCOMPARE(ds->FieldByName("S").AsFloat(), 0.5); // recomputed while editing
    ds->Post();
    QCOMPARE(ds->FieldByName("S").AsFloat(), 0.5);
    QCOMPARE(ds->State(), DatasetState::Browse);
    // A row read again after a post is calculated anew when read.
    ds->Refresh();
    QVERIFY(ds->Locate("Plot", QStringLiteral("Сад")));
    QCOMPARE(ds->FieldByName("ID_People").AsInteger(), first);
    QVERIFY(ds->Locate("S", 0.5));
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    // A record filled field by field is calculated when read, once, and a
    // record posted unread stores the calculation of what it holds.
    for (const bool insert : {false, true}) {
        insert ? ds->Append() : ds->Edit();
        calls = 0;
        ds->FieldByName("Area").setValue(7000.0);
        ds->FieldByName("Family").setValue(insert ? "Новий" : "Бондар-Коваль");
        ds->FieldByName("Area").setValue(8000.0);
        QCOMPARE(calls, 0);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.8);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.8);
        QCOMPARE(calls, 1);
        ds->FieldByName("Area").setValue(9000.0);
        ds->Post();
        QCOMPARE(calls, 2);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.9);
        QCOMPARE(calls, 2);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, ds->addCalculatedField("Late", FieldType::Integer));
}

// A lookup source that changes after open: RecalculateFields shows it
// without reading the rows again, re-applies a filter over calculated fields
// and stays on the row.
void TestDataset::recalculateFieldsWithoutReading()
{
    DbFixture f;
    for (const char* family : {"Андрієнко", "Бондар", "Вовк"})
        f.addPerson(family);
    QHash<QString, QString> towns = {{"Андрієнко", "Київ"}};
    auto ds = f.table("People", "ID_People");
    ds->addCalculatedField("Town", FieldType::String, 40);
    ds->OnCalcFields = [&towns](Dataset& d) {
        d.FieldByName("Town").setValue(towns.value(d.FieldByName("Family").AsString()));
    };
    QVERIFY_THROWS_EXCEPTION(DbError, ds->RecalculateFields());
    ds->setFilter("Town <> ''");
    ds->setFiltered(true);
    ds->Open();
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList{"Андрієнко"});
    towns = {{"Андрієнко", "Київ"}, {"Бондар", "Львів"}, {"Вовк", "Суми"}};
    f.addPerson("Гнатюк"); // not read: the rows are not read again
    ds->First();
    ds->RecalculateFields();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Андрієнко"));
    QCOMPARE(DbFixture::column(*ds, "Town"), QStringList({"Київ", "Львів", "Суми"}));
    ds->setFiltered(false);
    ds->Locate("Family", QStringLiteral("Бондар"));
    ds->Edit();
    ds->FieldByName("Name").setValue("Олена");
    ds->RecalculateFields(); // posts the pending edit first
    QCOMPARE(ds->State(), DatasetState::Browse);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(f.connection().scalar("SELECT Name FROM People WHERE Family = 'Бондар'").toString(),
             QString("Олена"));
    QCOMPARE(ds->RecordCount(), 3);
    // Without a filter over them, rows are calculated anew as they are read:
    // a long list is not calculated whole for the one row shown.
    int calculations = 0;
    towns[QStringLiteral("Бондар")] = QStringLiteral("Рівне");
    ds->OnCalcFields = [&towns, &calculations](Dataset& d) {
        ++calculations;
        d.FieldByName("Town").setValue(towns.value(d.FieldByName("Family").AsString()));
    };
    ds->RecalculateFields();
    QCOMPARE(ds->FieldByName("Town").AsString(), QString("Рівне"));
    QCOMPARE(calculations, 1);
    QCOMPARE(DbFixture::column(*ds, "Town"), QStringList({"Київ", "Рівне", "Суми"}));
    QCOMPARE(calculations, 3);
}

void TestDataset::bookmarks()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    ds->Next();
    const Bookmark mark = ds->GetBookmark();
    QVERIFY(ds->BookmarkValid(mark));
    ds->Last();
    ds->GotoBookmark(mark);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Б"));
    ds->Delete();
    QVERIFY(!ds->BookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->GotoBookmark(mark));
    QVERIFY(!ds->BookmarkValid(0));
}

void TestDataset::refreshKeepsRowAndSnapshotIsStatic()
{
    DbFixture f;
    f.addPerson("Бондар");
    f.addPerson("Вовк");
    auto ds = f.table("People", "Family");
    ds->Open();
    ds->Last();
    auto other = f.db.connect();
    other->exec("INSERT INTO People (Family) VALUES ('Андрієнко')");
    QCOMPARE(ds->RecordCount(), 2); // a snapshot: other workstations' rows come with Refresh
    auto second = f.table("People", "Family");
    second->Open();
    second->Edit();
    second->FieldByName("Family").setValue("Абрамчук");
    second->Post();
    QCOMPARE(DbFixture::column(*second, "Family"),
             QStringList({"Абрамчук", "Бондар", "Вовк"})); // its own post, in place
    ds->Last();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    ds->Refresh();
    QCOMPARE(ds->RecordCount(), 3);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Абрамчук", "Бондар", "Вовк"}));
}

void TestDataset::orderingByNamedIndex()
{
    DbFixture f;
    f.addPerson("Іванов", "Петро", 10.0);
    f.addPerson("Иванов", "Петро", 30.0);
    f.addPerson("Єрмак", "Ілля", 20.0);
    f.addPerson("Есаулов", "Юрій", 40.0);
    f.addPerson("Іванов", "Андрій", 50.0);
    auto ds = f.table("People");
    ds->setIndexName("SE_People_Name");
    ds->Open();
    QCOMPARE(DbFixture::column(*ds, "Family"),
             QStringList({"Есаулов", "Єрмак", "Иванов", "Іванов", "Іванов"}));
    QCOMPARE(DbFixture::column(*ds, "Name"),
             QStringList({"Юрій", "Ілля", "Петро", "Андрій", "Петро"}));
    ds->setIndexName("se_people_area");
    QCOMPARE(DbFixture::column(*ds, "Area"), QStringList({"50", "40", "30", "20", "10"}));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->setIndexName("SE_Missing"));
}

void TestDataset::changingOrderKeepsCurrentRow()
{
    DbFixture f;
    f.addPerson("Вовк", {}, 1.0);
    f.addPerson("Андрієнко", {}, 3.0);
    f.addPerson("Бондар", {}, 2.0);
    auto ds = f.table("People");
    ds->setIndexFieldNames("Family");
    ds->Open();
    ds->Next();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    ds->setIndexFieldNames("Area DESC");
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(ds->RecNo(), 2);
    ds->setIndexName("PR_People");
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->IndexName(), QString("PR_People"));
    QVERIFY(ds->IndexFieldNames().isEmpty());
}

void TestDataset::dataSourceSignals()
{
    DbFixture f;
    f.addPerson("А");
    f.addPerson("Б");
    auto ds = f.table("People", "ID_People");
    DataSource source(ds.get());
    QSignalSpy active(&source, &DataSource::activeChanged);
    QSignalSpy state(&source, &DataSource::stateChanged);
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy record(&source, &DataSource::recordChanged);
    QSignalSpy scrolled(&source, &DataSource::scrolled);
    ds->Open();
    QCOMPARE(active.count(), 1);
    QVERIFY(active.takeFirst().at(0).toBool());
    ds->Next();
    QCOMPARE(scrolled.count(), 1);
    source.edit(); // a bound widget starts an edit
    QCOMPARE(ds->State(), DatasetState::Edit);
    QCOMPARE(state.count(), 1);
    ds->FieldByName("Family").setValue("В");
    QCOMPARE(record.count(), 1);
    QCOMPARE(record.first().at(0).value<Field*>(), &ds->FieldByName("Family"));
    ds->Post();
    QCOMPARE(state.count(), 2);
    QCOMPARE(data.count(), 1);
    source.setAutoEdit(false);
    source.edit();
    QCOMPARE(ds->State(), DatasetState::Browse);
    ds->Close();
    QCOMPARE(active.count(), 1);
    QVERIFY(!active.takeFirst().at(0).toBool());
    QCOMPARE(source.state(), DatasetState::Inactive);
}

void TestDataset::disableControlsHoldsNotifications()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    DataSource source(ds.get());
    ds->Open();
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy scrolled(&source, &DataSource::scrolled);
    ds->DisableControls();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
    }
    ds->EnableControls();
    QVERIFY(ds->ControlsDisabled());
    QCOMPARE(scrolled.count(), 0);
    ds->EnableControls();
    QVERIFY(!ds->ControlsDisabled());
    QCOMPARE(data.count(), 1);
    QCOMPARE(scrolled.count(), 1);
}

void TestDataset::updatableQueryWithParameters()
{
    DbFixture f;
    f.addPerson("Мала", {}, 100.0);
    f.addPerson("Велика", {}, 5000.0);
    auto ds = f.query("Select *\r\nFrom People\r\nWhere Area >:MinArea\r\nOrder By Family");
    ds->setUpdateTable("People");
    QCOMPARE(ds->ParamNames(), QStringList({"MinArea"}));
    ds->setParamValue("minarea", 1000);
    ds->Open();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->KeyFields(), QStringList({"ID_People"}));
    ds->Edit();
    ds->FieldByName("Family").setValue("Найбільша");
    ds->Post();
    ds->Append();
    ds->FieldByName("Family").setValue("Нова");
    ds->FieldByName("Area").setValue(2000.0);
    ds->Post();
    QVERIFY(ds->FieldByName("ID_People").AsInteger() > 2);
    ds->setParamValue("MinArea", 0);
    ds->Edit();
    ds->FieldByName("Name").setValue("перед перечитуванням");
    ds->Requery(); // posts the pending edit, then reads with the new parameter
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Мала", "Найбільша", "Нова"}));
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE Name IS NOT NULL").toInt(),
             1);
    // Without an update table a query is not written.
    auto plain = f.query("SELECT Family FROM People");
    plain->Open();
    plain->Edit();
    plain->FieldByName("Family").setValue("X");
    QVERIFY_THROWS_EXCEPTION(DbError, plain->Post());
}

void TestDataset::execSqlBindsParameters()
{
    DbFixture f;
    f.addPerson("О'Коннор");
    auto command = f.query("UPDATE People SET Name = :Name WHERE Family = :Family");
    command->setKind(DatasetKind::Command);
    command->setParamValue("Name", "Шон");
    command->setParamValue("Family", "О'Коннор");
    QCOMPARE(command->ExecSQL(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, command->Open());
    QCOMPARE(f.connection().scalar("SELECT Name FROM People").toString(), QString("Шон"));
}

VORN_DB_TEST_MAIN(TestDataset)
#include "tst_dataset.moc"
