/*
 * Tests how SeekIknAddress splits a land code into area, region, council and settlement codes,
 * looks each one up in seeded tables, and builds the names and a result text from them. It also
 * tests how ReportAddressNames rewrites the council and settlement names. One JournalFixture is
 * seeded and started once in initTestCase and shared by every test slot, so dataset state one test
 * changes is seen by the next. The data-driven seek test compares the four names and the result
 * for each code. closedLevelEndsTheLookup closes one table at a time, and cursorsStayOnFoundRows
 * checks where each dataset's cursor is left.
 */
#include "JournalFixture.h"
#include "support/TestSupport.h"

#include "data/IknAddress.h"

#include <memory>

namespace {

// A null QVariant typed as a string, so the settlement row that uses it binds SQL NULL to its kind
// column instead of an empty text.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

// Two areas share a region code, two regions a council code and two councils
// a settlement code, so a lookup outside the current master shows.
void seedAddressTables(Connection& db)
{
    // Kind rows hold an upper-case "Т", while councils use "т". The Advice and Place rows carry
    // kind letters with no row here ("р", "ж"), so the tests can show a case-insensitive match and
    // what happens when a kind is missing.
    const QList<QVariantList> kinds = {{1, "с", "село"},
                                       {2, "м", "місто"},
                                       {3, "Т", "селище міського типу"},
                                       {4, "щ", "селище"},
                                       {5, "х", "хутір"}};
    for (const QVariantList& row : kinds)
        db.exec(QStringLiteral("INSERT INTO TypePlace (ID_TypePlace, NameSmall, Name) "
                               "VALUES (?, ?, ?)"),
                row);
    const QList<QVariantList> areas = {{32, "Київська Область"},
                                       {12, "Дніпропетровська область"},
                                       {80, "м. Київ"},
                                       {85, "м. Севастополь"},
                                       {5, "Вінницька \"Поділля\"/обл."}};
    for (const QVariantList& row : areas)
        db.exec(QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (?, ?)"), row);
    const QList<QVariantList> regions = {{32, 224, "Бориспільський Район"},
                                         {32, 101, "Біла Церква/обласного значення"},
                                         {32, 500, ""},
                                         {12, 224, "Криворізький район"},
                                         {12, 300, "Жовті-Води"},
                                         {12, 400, "--"},
                                         {80, 361, "Печерський"},
                                         {85, 363, "Гагарінський"}};
    for (const QVariantList& row : regions)
        db.exec(QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (?, ?, ?)"),
                row);
    // Council 11 reuses code 80100 under area 12, region 224, and settlement 6 reuses 81001 under
    // council 1, so only the current master's rows may match.
    const QList<QVariantList> councils = {{1, 32, 224, 80100, "Бориспіль/м.", "м"},
                                          {2, 32, 224, 81000, "Велика Олександрівка/с.", "с"},
                                          {3, 32, 224, 55500, "Гора/с-Ще", "щ"},
                                          {4, 32, 224, 60100, "Іванків", "т"},
                                          {5, 32, 224, 60200, "Рудня", "щ"},
                                          {6, 32, 224, 60300, "Вишеньки", "с"},
                                          {7, 32, 224, 60400, "Обухів", "м"},
                                          {8, 32, 224, 60500, "Бориспільська", "р"},
                                          {9, 32, 224, 60600, "Х", "с"},
                                          {10, 32, 224, 60700, "Ставки", "х"},
                                          {11, 12, 224, 80100, "Інгулець/м.", "м"},
                                          {12, 32, 224, 60800, "Петрово-Соломіївка/с.", "с"},
                                          {13, 32, 224, 60900, "Мирне/смт", "т"}};
    for (const QVariantList& row : councils)
        db.exec(QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, "
                               "Name, ID_TypePlace) VALUES (?, ?, ?, ?, ?, ?)"),
                row);
    const QList<QVariantList> settlements = {{1, 32, 224, 2, 81001, "Велика Олександрівка", "с"},
                                             {2, 32, 224, 2, 81002, "Кучаків", "х"},
                                             {3, 32, 224, 2, 81003, "Нова/Стара", "ж"},
                                             {4, 32, 224, 1, 80101, "Петрівське", "т"},
                                             {5, 32, 224, 3, 55501, "Гора", "щ"},
                                             {6, 32, 224, 1, 81001, "Чужа", "с"},
                                             {7, 32, 224, 8, 60501, "Заборона", "с"},
                                             {8, 32, 224, 2, 81004, "Нова-Гребля", "с"},
                                             {9, 32, 224, 2, 81005, "", kNull}};
    for (const QVariantList& row : settlements)
        db.exec(QStringLiteral("INSERT INTO Place (ID_Code, ID_Area, ID_Region, ID_Advice, "
                               "ID_Place, Name, ID_TypePlace) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                row);
}

// Same order as the "names" column of seek_data and closedLevelEndsTheLookup_data, so a whole
// lookup compares in one QCOMPARE.
QStringList namesOf(const IknAddress& found)
{
    return {found.area, found.region, found.advice, found.place};
}

// These differ in letter case from the seeded "Київська Область" and "Бориспільський Район", so
// each expectation also checks that the lookup rewrites the case.
const QString kKyivArea = QStringLiteral("Київська область");
const QString kBoryspil = QStringLiteral("Бориспільський район");
const QString kVillageCouncil = QStringLiteral("Велика Олександрівка сільська рада");

} // namespace

class TestIknAddress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void seek_data();
    void seek();
    void closedLevelEndsTheLookup_data();
    void closedLevelEndsTheLookup();
    void cursorsStayOnFoundRows();

private:
    // Lives from initTestCase to cleanupTestCase, so every slot sees the same seeded rows and the
    // same dataset cursors.
    std::unique_ptr<JournalFixture> m_fixture;
};

void TestIknAddress::initTestCase()
{
    m_fixture = std::make_unique<JournalFixture>();
    // Rows are written before start(), so they already exist when the data modules are created.
    seedAddressTables(*m_fixture->db);
    m_fixture->start();
}

void TestIknAddress::cleanupTestCase()
{
    // The fixture is released before the template is dropped.
    m_fixture.reset();
    JournalTemplate::drop();
}

void TestIknAddress::seek_data()
{
    QTest::addColumn<QString>("ikn");
    // area, region, council, settlement
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("result");
    // "Name_Advice", "Name_Place"
    QTest::addColumn<QStringList>("report");

    const QStringList none{"", "", "", ""};
    const QStringList noCouncil{"", ""};
    const QStringList kyivOnly{kKyivArea, "", "", ""};
    const QStringList boryspilOnly{kKyivArea, kBoryspil, "", ""};
    auto council = [](const QString& text) {
        return QStringList{kKyivArea, kBoryspil, text, text};
    };
    auto councilOnly = [](const QString& text) { return QStringList{text, ""}; };

    // Codes that name no area.
    QTest::newRow("empty") << "" << none << "" << noCouncil;
    QTest::newRow("blank") << "   " << none << "" << noCouncil;
    QTest::newRow("no digits") << "абв" << none << "" << noCouncil;
    // Area 99 has no row, so nothing is filled in, not even from the valid-looking digits after
    // it.
    QTest::newRow("unknown area") << "9912345678" << none << "" << noCouncil;

    // Area and region.
    QTest::newRow("oblast only") << "32" << kyivOnly << kKyivArea << noCouncil;
    // Only "22" follows the area, and a region needs three digits, so the lookup stops at the
    // area.
    QTest::newRow("too short for a region") << "3222" << kyivOnly << kKyivArea << noCouncil;
    QTest::newRow("unknown region") << "3299910101" << kyivOnly << kKyivArea << noCouncil;
    // The seeded name is cut at "/" and each quote gets a backslash before it. The code starts
    // with "05", so the leading zero must be kept as part of the area code.
    QTest::newRow("area name cut and escaped")
        << "0500000000" << QStringList{"Вінницька \\\"Поділля\\\"", "", "", ""}
        << "Вінницька \\\"Поділля\\\"" << noCouncil;
    // Digits after the region count as a council code only when three of them are present. Here
    // just "81" follows, so the lookup stops at the region.
    QTest::newRow("district") << "3222481" << boryspilOnly << kBoryspil << noCouncil;
    QTest::newRow("region code within its area")
        << "1222400000" << QStringList{"Дніпропетровська область", "Криворізький район", "", ""}
        << "Криворізький район" << noCouncil;
    // Region 101 "Біла Церква/обласного значення" is cut at "/" and given the prefix "м. ".
    QTest::newRow("city of regional rank")
        << "3210100000" << QStringList{kKyivArea, "м. Біла Церква", "", ""} << "м. Біла Церква"
        << noCouncil;
    QTest::newRow("dashes deleted from the region")
        << "1230000000" << QStringList{"Дніпропетровська область", "м. ЖовтіВоди", "", ""}
        << "м. ЖовтіВоди" << noCouncil;
    QTest::newRow("region without a name") << "3250000000" << kyivOnly << kKyivArea << noCouncil;
    // Deleting the dashes of "--" leaves no name, so the bare "м. " prefix is dropped as well and
    // the result falls back to the area.
    QTest::newRow("region left as a bare м.")
        << "1240000000" << QStringList{"Дніпропетровська область", "", "", ""}
        << "Дніпропетровська область" << noCouncil;
    // For areas 80 and 85 the result joins the area and region names with ", " instead of giving
    // the region alone.
    QTest::newRow("district of the capital")
        << "8036100000" << QStringList{"м. Київ", "Печерський район", "", ""}
        << "м. Київ, Печерський район" << noCouncil;
    QTest::newRow("district of area 85")
        << "8536300000" << QStringList{"м. Севастополь", "Гагарінський район", "", ""}
        << "м. Севастополь, Гагарінський район" << noCouncil;

    // Councils.
    const QString cityCouncil = QStringLiteral("Бориспіль міська рада");
    // With no settlement, the council name fills both the council and settlement slots. For
    // example, "3222480100" gives area 32, region 224 and council 80100, "Бориспіль/м." of kind м,
    // which becomes "Бориспіль міська рада".
    QTest::newRow("city council itself")
        << "3222480100" << council(cityCouncil) << cityCouncil << councilOnly(cityCouncil);
    QTest::newRow("village council itself") << "3222481000" << council(kVillageCouncil)
                                            << kVillageCouncil << councilOnly(kVillageCouncil);
    QTest::newRow("settlement council itself")
        << "3222455500" << council("Гора селищна рада") << "Гора селищна рада"
        << councilOnly("Гора селищна рада");
    QTest::newRow("council code within its region")
        << "1222480100"
        << QStringList{"Дніпропетровська область", "Криворізький район", "Інгулець міська рада",
                       "Інгулець міська рада"}
        << "Інгулець міська рада" << councilOnly("Інгулець міська рада");
    QTest::newRow("council of kind т, kind letter in another case")
        << "3222460100" << council("смт Іванків") << "смт Іванків" << councilOnly("смт Іванків");
    QTest::newRow("council of kind щ")
        << "3222460200" << council("сел. Рудня") << "сел. Рудня" << councilOnly("сел. Рудня");
    QTest::newRow("council of kind с")
        << "3222460300" << council("с. Вишеньки") << "с. Вишеньки" << councilOnly("с. Вишеньки");
    QTest::newRow("council of kind м")
        << "3222460400" << council("м. Обухів") << "м. Обухів" << councilOnly("м. Обухів");
    // A council of kind "р" is treated as absent: the lookup ends at the region, even when the
    // code names a settlement below it, as the next row shows.
    QTest::newRow("council of kind р") << "3222460500" << boryspilOnly << kBoryspil << noCouncil;
    QTest::newRow("settlement of a council of kind р")
        << "3222460501" << boryspilOnly << kBoryspil << noCouncil;
    QTest::newRow("one-letter council name")
        << "3222460600" << council("Х") << "Х" << councilOnly("Х");
    QTest::newRow("council kind without a prefix")
        << "3222460700" << council("Ставки") << "Ставки" << councilOnly("Ставки");
    // The found council name keeps its "/смт" tail, while the result and the report are cut at
    // "/".
    QTest::newRow("council named in full after its kind")
        << "3222460900" << council("смт Мирне/смт") << "смт Мирне" << councilOnly("смт Мирне");
    // The found names keep the hyphen. Only the result and ReportAddressNames delete it.
    QTest::newRow("hyphenated council itself")
        << "3222460800"
        << QStringList{kKyivArea, kBoryspil, "Петрово-Соломіївка сільська рада",
                       "ПетровоСоломіївка сільська рада"}
        << "ПетровоСоломіївка сільська рада" << councilOnly("ПетровоСоломіївка сільська рада");
    // Nine characters: "810" after the region is enough for council 81000, but no settlement
    // digits remain.
    QTest::newRow("too short for a settlement") << "322248100" << council(kVillageCouncil)
                                                << kVillageCouncil << councilOnly(kVillageCouncil);

    // Settlements.
    auto settlement = [](const QString& councilText, const QString& text) {
        return QStringList{kKyivArea, kBoryspil, councilText, text};
    };
    // Only the leading digits count, and the ":"-separated parts are ignored. "3222481001" splits
    // into area 32, region 224 and 81001, which names council 81000 and settlement 81001 of that
    // council, not "Чужа" of council 1.
    QTest::newRow("village of a cadastral number")
        << "3222481001:01:001:0001" << settlement(kVillageCouncil, "с. Велика Олександрівка")
        << "с. Велика Олександрівка" << QStringList{kVillageCouncil, "с. Велика Олександрівка"};
    QTest::newRow("settlement of kind т of a city council")
        << "3222480101" << settlement(cityCouncil, "смт Петрівське") << "смт Петрівське"
        << QStringList{cityCouncil, "смт Петрівське"};
    QTest::newRow("settlement of kind щ")
        << "3222455501" << settlement("Гора селищна рада", "сел. Гора") << "сел. Гора"
        << QStringList{"Гора селищна рада", "сел. Гора"};
    // Settlement 81002 has kind "х", and the lookup expects the council name in the settlement
    // slot instead of the settlement's own name.
    QTest::newRow("settlement kind without a prefix keeps the council")
        << "3222481002" << council(kVillageCouncil) << kVillageCouncil
        << councilOnly(kVillageCouncil);
    // Kind "ж" has no TypePlace row, so the name is used without a prefix, still cut at "/".
    QTest::newRow("unknown settlement kind: name alone, cut")
        << "3222481003" << settlement(kVillageCouncil, "Нова") << "Нова"
        << QStringList{kVillageCouncil, "Нова"};
    QTest::newRow("dashes deleted from the settlement")
        << "3222481004" << settlement(kVillageCouncil, "с. НоваГребля") << "с. НоваГребля"
        << QStringList{kVillageCouncil, "с. НоваГребля"};
    // With an empty name and a NULL kind, the settlement slot stays empty. The result skips the
    // council and falls back to the region, while the report keeps the council.
    QTest::newRow("settlement without a name or kind")
        << "3222481005" << settlement(kVillageCouncil, "") << kBoryspil
        << QStringList{kVillageCouncil, ""};
    // 81099 has no Place row, so the council stands in for the settlement.
    QTest::newRow("unknown settlement") << "3222481099" << council(kVillageCouncil)
                                        << kVillageCouncil << councilOnly(kVillageCouncil);
}

void TestIknAddress::seek()
{
    QFETCH(QString, ikn);
    QFETCH(QStringList, names);
    QFETCH(QString, result);
    QFETCH(QStringList, report);

    const IknAddress found = SeekIknAddress(*m_fixture->dm2, ikn);
    QCOMPARE(namesOf(found), names);
    QCOMPARE(found.result, result);
    const IknAddress reported = ReportAddressNames(found);
    // Area and region come back unchanged from ReportAddressNames; only the last two names are
    // replaced by the "report" column.
    QCOMPARE(namesOf(reported), (QStringList{names[0], names[1]} + report));
    // ReportAddressNames must not alter the result text.
    QCOMPARE(reported.result, result);
}

void TestIknAddress::closedLevelEndsTheLookup_data()
{
    // Names the table whose dataset is closed during the lookup. Each row expects the names found
    // above that level only.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("ikn");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("areas") << "Area"
                           << "3222481001" << QStringList{"", "", "", ""};
    QTest::newRow("regions") << "Region"
                             << "3222481001" << QStringList{kKyivArea, "", "", ""};
    QTest::newRow("councils") << "Advice"
                              << "3222481001" << QStringList{kKyivArea, kBoryspil, "", ""};
    // With Place closed, the council is found and, as with a missing settlement, fills both of the
    // last two slots.
    QTest::newRow("settlements") << "Place"
                                 << "3222481001"
                                 << QStringList{kKyivArea, kBoryspil, kVillageCouncil,
                                                kVillageCouncil};
    // Without the kinds a council keeps its bare name.
    QTest::newRow("kinds") << "TypePlace"
                           << "3222460100"
                           << QStringList{kKyivArea, kBoryspil, "Іванків", "Іванків"};
}

void TestIknAddress::closedLevelEndsTheLookup()
{
    QFETCH(QString, table);
    QFETCH(QString, ikn);
    QFETCH(QStringList, names);

    TDM2& dm2 = *m_fixture->dm2;
    // Maps each table name to the data module's dataset. Every row of the _data function uses one
    // of these keys, so tables.value never returns null here.
    const QHash<QString, Dataset*> tables = {{"Area", dm2.TbArea},
                                             {"Region", dm2.TbRegion},
                                             {"Advice", dm2.TbAdvice},
                                             {"Place", dm2.TbPlace},
                                             {"TypePlace", dm2.TbTypePlace}};
    Dataset* closed = tables.value(table);
    closed->Close();
    const IknAddress found = SeekIknAddress(dm2, ikn);
    // Reopened before any QCOMPARE, because a failing compare returns at once and would leave the
    // shared fixture's table closed for the later slots.
    closed->Open();
    QCOMPARE(namesOf(found), names);
    // Reopened, the level is found again.
    QCOMPARE(SeekIknAddress(dm2, QStringLiteral("3222481001")).place,
             QStringLiteral("с. Велика Олександрівка"));
}

void TestIknAddress::cursorsStayOnFoundRows()
{
    TDM2& dm2 = *m_fixture->dm2;
    // "3222481004" should leave area 32, region 224, council 81000 and settlement 81004 as the
    // current rows. ID_Region alone cannot tell region 224 of area 32 from the one in area 12.
    SeekIknAddress(dm2, QStringLiteral("3222481004"));
    QCOMPARE(dm2.TbArea->FieldByName(QStringLiteral("ID_Area")).AsInteger(), 32);
    QCOMPARE(dm2.TbRegion->FieldByName(QStringLiteral("ID_Region")).AsInteger(), 224);
    QCOMPARE(dm2.TbAdvice->FieldByName(QStringLiteral("ID_Advice")).AsInteger(), 81000);
    QCOMPARE(dm2.TbPlace->FieldByName(QStringLiteral("ID_Place")).AsInteger(), 81004);
}

VORN_DB_TEST_MAIN(TestIknAddress)
#include "tst_ikn_address.moc"
