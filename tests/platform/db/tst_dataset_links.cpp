#include "DbFixture.h"

#include "platform/db/Transaction.h"
#include "platform/script/ScriptError.h"

#include <QSet>
#include <QSqlQuery>

using TestSupport::currentEngine;

namespace {

// People 1..3 and plots: two of the first person, one of the third.
struct LinkFixture : DbFixture
{
    int ivanenko, koval, demian;
    LinkFixture()
    {
        ivanenko = addPerson("Іваненко", "Петро", 1500.0);
        koval = addPerson("Коваль", "Олена", 800.0);
        demian = addPerson("Дем'ян", "Ілля", QVariant());
        addPlot(ivanenko, "Сад", 600);
        addPlot(ivanenko, "Город", 1200);
        addPlot(demian, "Поле", 20000);
    }
};

} // namespace

class TestDatasetLinks : public QObject
{
    Q_OBJECT

private slots:
    void detailFollowsMaster();
    void detailLinkByDifferentNames();
    void newDetailRowTakesLinkFields();
    void detailPostsBeforeMasterMoves();
    void parameterQueryReopensOnMasterScroll();
    void explicitParameterReadableInNewRecord();
    void rowRestrictionOnEveryRead();
    void rowRestrictionText_data();
    void rowRestrictionText();
    void rowRestrictionKeepsTheOrder_data();
    void rowRestrictionKeepsTheOrder();
    void locate_data();
    void locate();
    void locateMovesDetailsAndSeesEdits();
    void filter_data();
    void filter();
    void filterTextReadBackAndSwitchedOff();
    void filterParseErrorRaises();
};

void TestDatasetLinks::detailFollowsMaster()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    auto plots = f.table("AgrObject", "ID_People;Address");
    plots->setMasterSource(&dsPeople, "ID_People");
    int scrolls = 0;
    plots->AfterScroll = [&scrolls](Dataset&) { ++scrolls; };
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    people->Next();
    QVERIFY(plots->IsEmpty());
    people->Next();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Поле"}));
    // A plot added elsewhere shows after the master's refresh.
    f.addPlot(f.demian, "Ліс", 5);
    people->Refresh();
    QCOMPARE(plots->RecordCount(), 2);
    // The master inserting: no detail rows; after its post the detail re-reads.
    people->Append();
    QVERIFY(plots->IsEmpty());
    people->FieldByName("Family").setValue("Новий");
    people->Post();
    QVERIFY(plots->Active());
    QVERIFY(plots->IsEmpty());
    QVERIFY(scrolls > 3);
    people->Close();
    QVERIFY(plots->IsEmpty());
}

void TestDatasetLinks::detailLinkByDifferentNames()
{
    LinkFixture f;
    // A firm whose key happens to equal a person's key: Cust_Firm -> ID_Firm style link.
    f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (?, ?, ?)",
                        {100, "Фірма", f.ivanenko});
    auto firms = f.table("Firm");
    DataSource dsFirm(firms.get());
    auto plots = f.table("AgrObject", "Address");
    plots->setMasterSource(&dsFirm, "Number", "ID_People");
    firms->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             plots->setMasterSource(&dsFirm, "Number;Name_Who", "ID_People"));
    auto query = f.query("SELECT * FROM AgrObject");
    query->setMasterSource(&dsFirm, "Number", "ID_People");
    QVERIFY_THROWS_EXCEPTION(DbError, query->Open());
}

void TestDatasetLinks::newDetailRowTakesLinkFields()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    auto plots = f.table("AgrObject");
    plots->setMasterSource(&dsPeople, "ID_People");
    QVariant seenInNewRecord;
    plots->OnNewRecord = [&](Dataset& d) {
        seenInNewRecord = d.FieldByName("ID_People").Value();
        d.FieldByName("Area").setValue(1.0);
    };
    people->Open();
    plots->Open();
    people->Next();
    plots->Append();
    QCOMPARE(seenInNewRecord, QVariant(f.koval));
    plots->FieldByName("Address").setValue("Нова ділянка");
    plots->Post();
    QCOMPARE(f.connection()
                 .scalar("SELECT ID_People FROM AgrObject WHERE Address = ?", {"Нова ділянка"})
                 .toInt(),
             f.koval);
    QCOMPARE(plots->RecordCount(), 1);
}

void TestDatasetLinks::detailPostsBeforeMasterMoves()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    auto plots = f.table("AgrObject", "Address");
    plots->setMasterSource(&dsPeople, "ID_People");
    people->Open();
    plots->Open();
    plots->Edit();
    plots->FieldByName("Area").setValue(999.0);
    people->Next();
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM AgrObject WHERE Area = 999").toInt(), 1);
    QCOMPARE(plots->State(), DatasetState::Browse);
}

void TestDatasetLinks::parameterQueryReopensOnMasterScroll()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    auto plots = f.query("Select *\r\nFrom AgrObject\r\nWhere ID_People =:ID_People\r\n"
                         "Order By Address");
    plots->setDataSource(&dsPeople);
    int opens = 0;
    plots->AfterOpen = [&opens](Dataset&) { ++opens; };
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    people->Last();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Поле"}));
    QCOMPARE(plots->ParamValue("ID_People"), QVariant(f.demian));
    people->Prior();
    QVERIFY(plots->IsEmpty());
    QCOMPARE(opens, 3);
}

// The restriction holds on open, on parameter re-reads and on a refresh after
// the text changed, while the text reads back as set.
void TestDatasetLinks::rowRestrictionOnEveryRead()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    const QString text = "Select * From AgrObject Where ID_People = :ID_People Order By Address";
    auto plots = f.query(text);
    plots->setDataSource(&dsPeople);
    plots->setRowRestriction("r.Area > 1000");
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList{"Город"});
    QCOMPARE(plots->CommandText(), text);
    people->Last();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList{"Поле"});
    plots->setDataSource(nullptr);
    plots->setCommandText("Select * From AgrObject Order By Address -- every plot");
    plots->Refresh();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле"}));
    QCOMPARE(plots->CommandText(),
             QString("Select * From AgrObject Order By Address -- every plot"));
    plots->setRowRestriction({});
    plots->Refresh();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле", "Сад"}));
}

void TestDatasetLinks::rowRestrictionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    const auto safe = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(text) << false;
    };
    const auto unsafe = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(text) << true;
    };
    safe("plain", "Select * From AgrObject Order By Address");
    safe("Or lifts nothing", "Select * From AgrObject Where (1=1) Or (1=1) Order By Address");
    safe("condition in a comment", "Select * From AgrObject /* (Area > 0) */ Order By Address");
    safe("date-order prefix and semicolon",
         "SET DATEFORMAT dmy;\r\nSelect * From AgrObject Order By Address;");
    safe("parenthesis in a text", "Select * From AgrObject Where Address <> ')' Order By Address");
    unsafe("closes the sub-select",
           "Select * From AgrObject) x Union Select * From (Select * From AgrObject");
    unsafe("open comment", "Select * From AgrObject /* open comment");
    unsafe("second statement", "Select * From AgrObject; Select * From AgrObject");
    unsafe("open text", "Select * From AgrObject Where Address = 'open");
    unsafe("empty", "SET DATEFORMAT dmy;");
}

// A text that could reach out of the restriction's sub-select is refused on
// every read rather than read unrestricted.
void TestDatasetLinks::rowRestrictionText()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    LinkFixture f;
    auto plots = f.query(text);
    plots->setRowRestriction("r.Area > 1000");
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(DbError, plots->Open());
        plots->setCommandText("Select * From AgrObject");
        plots->Open();
        plots->setCommandText(text);
        QVERIFY_THROWS_EXCEPTION(DbError, plots->Refresh());
        return;
    }
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле"}));
}

void TestDatasetLinks::rowRestrictionKeepsTheOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("condition and order") << "Select * From People Where Area < 300 Order By Family";
    QTest::newRow("qualified names, descending")
        << "Select P.* From People P Where P.Area < 300 Order By P.Family Desc, P.ID_People";
    QTest::newRow("several terms") << "Select * From People Where Area < 300 Order By Area Desc, "
                                      "Family";
    QTest::newRow("column position")
        << "Select ID_People, Family From People Where Area < 300 Order By 2";
    QTest::newRow("limit after the order") << "Select * From People Order By Family Limit 500";
    QTest::newRow("comment after the order")
        << "Select * From People Where Area < 300\r\nOrder by Family -- by name";
}

// A restricted list shows its rows in its own order: several thousand rows,
// where the PostgreSQL planner reorders a sub-select's rows.
void TestDatasetLinks::rowRestrictionKeepsTheOrder()
{
    QFETCH(QString, text);
    DbFixture f;
    Connection& c = f.connection();
    QSet<int> deleted;
    {
        Transaction transaction(c);
        for (int i = 1; i <= 3000; ++i) {
            // Names in another order than the keys; every tenth row deleted.
            const int id = c.insertReturningKey(
                                "INSERT INTO People (Family, Area, fDelete) VALUES (?, ?, ?)",
                                {QString("Особа %1").arg(i * 7919 % 3001), i % 1000,
                                 i % 10 == 0 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))},
                                "ID_People")
                               .toInt();
            if (i % 10 == 0)
                deleted.insert(id);
        }
        transaction.commit();
    }
    c.exec("ANALYZE");
    QStringList expected;
    for (QSqlQuery plain = c.query(text); plain.next();)
        if (!deleted.contains(plain.value(0).toInt()))
            expected.append(plain.value(0).toString());
    QVERIFY(expected.size() > 100);

    auto list = f.query(text);
    list->setRowRestriction("r.ID_People IN (SELECT ID_People FROM People WHERE fDelete IS NULL)");
    QCOMPARE(DbFixture::column(*list, "ID_People"), expected);
    list->Refresh();
    QCOMPARE(DbFixture::column(*list, "ID_People"), expected);
}

void TestDatasetLinks::explicitParameterReadableInNewRecord()
{
    LinkFixture f;
    auto plots = f.query("Select * From AgrObject Where ID_People=:idPeople");
    plots->setUpdateTable("AgrObject");
    plots->OnNewRecord = [](Dataset& d) {
        d.FieldByName("ID_People").setValue(d.ParamValue("idPeople"));
    };
    plots->setParamValue("idPeople", f.koval);
    plots->Open();
    QVERIFY(plots->IsEmpty());
    plots->Append();
    plots->FieldByName("Address").setValue("Хутір");
    plots->Post();
    plots->Refresh();
    QCOMPARE(plots->RecordCount(), 1);
    QCOMPARE(plots->FieldByName("ID_People").AsInteger(), f.koval);
}

void TestDatasetLinks::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("found"); // Family of the row found; empty: none
    QTest::newRow("exact") << "Family" << QVariant("Коваль") << false << false << "Коваль";
    QTest::newRow("case differs, sensitive")
        << "Family" << QVariant("коваль") << false << false << "";
    QTest::newRow("Cyrillic case folded")
        << "family" << QVariant("ІВАНЕНКО") << true << false << "Іваненко";
    QTest::newRow("apostrophe") << "Family" << QVariant("дем'ян") << true << false << "Дем'ян";
    QTest::newRow("latin apostrophe")
        << "Family" << QVariant("о'коннор") << true << false << "О'Коннор";
    QTest::newRow("several fields")
        << "Family;Name" << QVariant(QVariantList{"коваль", "олена"}) << true << false << "Коваль";
    QTest::newRow("several fields, one differs")
        << "Family;Name" << QVariant(QVariantList{"Коваль", "Петро"}) << true << false << "";
    // A value that holds a separator cannot stand in for its neighbour's.
    const QString sep = QStringLiteral("\x1FS");
    QTest::newRow("several fields, separator in a value")
        << "Family;Name" << QVariant(QVariantList{"Бойко" + sep + "Ігор", "Кравець"}) << false
        << false << QString("Бойко" + sep + "Ігор");
    QTest::newRow("several fields, separator in the other value")
        << "Family;Name" << QVariant(QVariantList{"Бойко", "Ігор" + sep + "Кравець"}) << true
        << false << "Бойко";
    QTest::newRow("partial key") << "Family" << QVariant("іван") << true << true << "Іваненко";
    QTest::newRow("partial key, sensitive") << "Family" << QVariant("іван") << false << true << "";
    QTest::newRow("number from text") << "Area" << QVariant("800") << false << false << "Коваль";
    QTest::newRow("number as float") << "Area" << QVariant(1500.0) << false << false << "Іваненко";
    QTest::newRow("null value") << "Area" << QVariant() << false << false << "Дем'ян";
    QTest::newRow("text in a number field") << "Area" << QVariant("abc") << false << false << "";
}

void TestDatasetLinks::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, found);
    LinkFixture f;
    const QString sep = QStringLiteral("\x1FS");
    f.addPerson("Бойко", "Ігор" + sep + "Кравець");
    f.addPerson("Бойко" + sep + "Ігор", "Кравець");
    f.addPerson("О'Коннор", "Шон");
    auto people = f.table("People", "ID_People");
    people->Open();
    people->Last();
    LocateOptions options;
    options.caseInsensitive = caseInsensitive;
    options.partialKey = partial;
    QCOMPARE(people->Locate(fields, values, options), !found.isEmpty());
    // A second locate goes through the index built by the first.
    QCOMPARE(people->Locate(fields, values, options), !found.isEmpty());
    QCOMPARE(people->FieldByName("Family").AsString(), found.isEmpty() ? "О'Коннор" : found);
}

void TestDatasetLinks::locateMovesDetailsAndSeesEdits()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    auto plots = f.table("AgrObject");
    plots->setMasterSource(&dsPeople, "ID_People");
    people->Open();
    plots->Open();
    QVERIFY(people->Locate("Family", "Дем'ян"));
    QCOMPARE(plots->FieldByName("Address").AsString(), QString("Поле"));
    people->Edit();
    people->FieldByName("Family").setValue("Дем'яненко");
    people->Post();
    QVERIFY(!people->Locate("Family", "Дем'ян"));
    QVERIFY(people->Locate("Family", "Дем'яненко"));
    people->First();
    people->Delete();
    QVERIFY(!people->Locate("Family", "Іваненко"));
    QCOMPARE(people->Lookup("Family", "Коваль", "Name"), QVariant("Олена"));
    QVERIFY(people->Lookup("Family", "Нікого", "Name").isNull());
}

void TestDatasetLinks::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("number") << "Area > 1000" << false << QStringList{"Іваненко"};
    QTest::newRow("is null") << "Area = Null" << false << QStringList{"Дем'ян"};
    QTest::newRow("null or value")
        << "Area = Null Or Area = 800" << false << QStringList{"Коваль", "Дем'ян"};
    QTest::newRow("not null") << "area <> null and ID_People > 0" << false
                              << QStringList{"Іваненко", "Коваль"};
    QTest::newRow("apostrophe") << "Family = 'Дем''ян'" << false << QStringList{"Дем'ян"};
    QTest::newRow("prefix") << "Family = 'Ко*'" << false << QStringList{"Коваль"};
    QTest::newRow("case sensitive") << "Family = 'коваль'" << false << QStringList{};
    QTest::newRow("case folded") << "Family = 'КОВАЛЬ' or Name = 'ілля'" << true
                                 << QStringList{"Коваль", "Дем'ян"};
}

void TestDatasetLinks::filter()
{
    QFETCH(QString, filter);
    QFETCH(bool, caseInsensitive);
    QFETCH(QStringList, families);
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    people->Open();
    people->Last();
    people->setFilterCaseInsensitive(caseInsensitive);
    people->setFilter(filter);
    people->setFiltered(true);
    QCOMPARE(people->RecordCount(), families.size());
    QCOMPARE(people->RecNo(), families.isEmpty() ? 0 : 1);
    QCOMPARE(DbFixture::column(*people, "Family"), families);
    // Locate sees the visible rows only; reopening keeps the filter.
    QCOMPARE(people->Locate("Family", "Іваненко"), families.contains("Іваненко"));
    people->Close();
    people->Open();
    QCOMPARE(people->RecordCount(), families.size());
}

void TestDatasetLinks::filterTextReadBackAndSwitchedOff()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    people->setFilter("Area > 1000");
    people->setFiltered(true);
    people->Open();
    QCOMPARE(people->RecordCount(), 1);
    QCOMPARE(people->Filter(), QString("Area > 1000"));
    QVERIFY(people->Filtered());
    people->setFilter("  ");
    QCOMPARE(people->RecordCount(), 3);
    people->setFilter("Area > 1000");
    people->setFiltered(false);
    QCOMPARE(people->RecordCount(), 3);
    QCOMPARE(people->Filter(), QString("Area > 1000"));
}

void TestDatasetLinks::filterParseErrorRaises()
{
    LinkFixture f;
    auto people = f.table("People");
    people->Open();
    people->setFilter("Area >");
    QVERIFY_THROWS_EXCEPTION(script::ScriptError, people->setFiltered(true));
    people->setFiltered(false);
    QCOMPARE(people->RecordCount(), 3);
    people->setFilter("Nobody = 1");
    QVERIFY_THROWS_EXCEPTION(AppError, people->setFiltered(true));
}

VORN_DB_TEST_MAIN(TestDatasetLinks)
#include "tst_dataset_links.moc"
