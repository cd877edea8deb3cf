/*
 * Tests the territory directories: the region, district, council and settlement lists, their
 * editors, the address-code picker, the office pickers of the district editor and the street list.
 * Most tests build a DirectoryFixture and seed a small territory with plain SQL. withTerritory
 * then refreshes the top datasets of dm2. Modal dialogs are scripted through DialogScript: each
 * callback queued with script->modal acts inside a dialog the code under test opens, and queued
 * answers settle its message boxes. queueWalk turns a list of Steps into such callbacks for a walk
 * down the lists. Results are checked against dm2's name fields, dataset positions and states, and
 * direct SQL reads through f.value.
 */
#include "DirectoryFixture.h"

#include "data/GeographyLists.h"
#include "directories/AddressPanel.h"
#include "directories/Firms.h"
#include "directories/Geography.h"
#include "directories/Streets.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Regions 32 and 12; district 224 of region 32 with four councils: 810 with
// three settlements, 801 with one, 601 without any, and one whose code is 0;
// district 101 without councils; region 12 without districts.
void seedTerritory(Connection& db)
{
    // Settlement kinds are linked by NameSmall, not by this numeric ID: the Place rows below store
    // "с" or "м" in ID_TypePlace, and the name lookups expect "с" to read as "село".
    for (const QVariantList& row : QList<QVariantList>{{1, "с", "село"}, {2, "м", "місто"}})
        db.exec(QStringLiteral("INSERT INTO TypePlace (ID_TypePlace, NameSmall, Name) "
                               "VALUES (?, ?, ?)"),
                row);
    for (const QVariantList& row :
         QList<QVariantList>{{32, "Київська область"}, {12, "Дніпропетровська область"}})
        db.exec(QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (?, ?)"), row);
    // Both districts belong to region 32, so region 12 has nothing below it.
    for (const QVariantList& row :
         QList<QVariantList>{{32, 224, "Бориспільський район"}, {32, 101, "Біла Церква"}})
        db.exec(QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (?, ?, ?)"),
                row);
    // ID_Code is the council row's own key, and Place.ID_Advice refers to it. ID_Advice is the
    // five-digit council code that appears in a full code, for example 81000 in 3222481000.
    for (const QVariantList& row :
         QList<QVariantList>{{1, 32, 224, 81000, "Велика Олександрівка", "с"},
                             {2, 32, 224, 80100, "Бориспіль", "м"},
                             {3, 32, 224, 60100, "Іванків", "с"},
                             {4, 32, 224, 0, "Без коду", "с"}})
        db.exec(QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, "
                               "Name, ID_TypePlace) VALUES (?, ?, ?, ?, ?, ?)"),
                row);
    // The settlement rows hang on council rows 1 and 2 through ID_Advice. Kind "х" has no
    // TypePlace row, which the "unknown kind" cases use.
    for (const QVariantList& row :
         QList<QVariantList>{{1, 32, 224, 1, 81001, "Велика Олександрівка", "с"},
                             {2, 32, 224, 1, 81002, "Кучаків", "с"},
                             {3, 32, 224, 1, 81003, "Ревне", "х"},
                             {4, 32, 224, 2, 80101, "Бориспіль", "м"}})
        db.exec(QStringLiteral("INSERT INTO Place (ID_Code, ID_Area, ID_Region, ID_Advice, "
                               "ID_Place, Name, ID_TypePlace) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                row);
}

// The territory written by another workstation and read again here.
TDM2& withTerritory(DirectoryFixture& fx)
{
    // The rows are written behind the datasets' backs, so nothing is shown until the datasets read
    // them again.
    seedTerritory(*fx.f.db);
    TDM2& dm2 = *fx.f.dm2;
    // Only the kinds and the regions are refreshed here. The lower levels are left to the code
    // under test.
    for (Dataset* level : {dm2.TbTypePlace, dm2.TbArea})
        level->Refresh();
    return dm2;
}

DirectoryListForm& list(const char* className)
{
    // Class names are plain ASCII, so Latin-1 conversion keeps them intact.
    return formNamed<DirectoryListForm>(QString::fromLatin1(className));
}

// How the user leaves one list of the walk.
struct Step
{
    enum Kind
    {
        Pick,   // "Обрати" on the row with this key
        Choose, // "Вибір" on the row with this key
        Close,  // the close box
    };
    // Class name of the list expected at this step; keyOf also uses it to choose the key column.
    const char* list;
    Kind kind;
    // Key of the row to locate. It is ignored for Close.
    int key = 0;
};

// Maps a list class to its key column. Any other name, TListPlace included, falls through to
// ID_Place.
const char* keyOf(const QString& list)
{
    if (list == QLatin1String("TListArea"))
        return "ID_Area";
    if (list == QLatin1String("TListRegion"))
        return "ID_Region";
    if (list == QLatin1String("TListAdvice"))
        return "ID_Advice";
    return "ID_Place";
}

// Queues the lists the walk will show, in order, each left as the step says.
void queueWalk(ScriptedDialogs& script, const QList<Step>& steps, QStringList& shownOn)
{
    // One callback is queued per step and the callbacks are used in order. A walk that opens fewer
    // lists leaves steps unused, which script->finished() reports in selectKuatu.
    for (const Step& step : steps)
        script.modal(drive([step, &shownOn](QDialog& dialog) {
            DirectoryListForm& form = list(step.list);
            // The dialog must be the registered form of this step, so a walk that opens the wrong
            // level fails here.
            QCOMPARE(static_cast<QDialog*>(&form), &dialog);
            QCOMPARE(form.Hint, FormHint::Select);
            const QString key = QString::fromLatin1(keyOf(QString::fromLatin1(step.list)));
            // The key of the row the list opened on is recorded before anything moves.
            // walkStartsOnTheGivenCode compares these keys.
            shownOn.append(form.dataset().FieldByName(key).AsString());
            if (step.kind == Step::Close) {
                dialog.close();
                return;
            }
            QVERIFY(form.dataset().Locate(key, step.key));
            // Pick and Choose differ only in the button. By the data rows, Pick descends when the
            // row has children, while Choose stops at that level: "region chosen" yields
            // 3200000000 although region 32 has districts.
            if (step.kind == Step::Pick)
                form.ToolButton2->trigger();
            else
                form.action(QStringLiteral("ToolButton5"))->trigger();
        }));
}

} // namespace

// Lets a QTest data column hold a list of steps. The declaration must sit at global scope, after
// Step is complete.
Q_DECLARE_METATYPE(QList<Step>)

// Stand-ins for the firm and staff lists that another part of the program builds.
template <int N> class StandInList : public TForm
{
public:
    // Each N gives a distinct class and object name, so two names can be registered to two
    // different classes.
    StandInList() { setObjectName(QStringLiteral("StandIn%1").arg(N)); }
};

// Every test builds its own fixture, so no data carries over between slots or data rows.
class TestGeography : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void locateNames_data();
    void locateNames();
    void selectKuatu_data();
    void selectKuatu();
    void walkStartsOnTheGivenCode();
    void listsAnswerByChildren_data();
    void listsAnswerByChildren();
    void levelEditorsOpenTheirRows();
    void settlementTakesItsCouncilsParents();
    void countryCodeIsKept();
    void usedLevelsAreNotDeleted_data();
    void usedLevelsAreNotDeleted();
    void officePickers();
    void officePickLeavesTheEditedDistrict_data();
    void officePickLeavesTheEditedDistrict();
    void streetListModes();
    void streetSearch_data();
    void streetSearch();
    void streetEditorShowsAddressAndPicksCode();
};

void TestGeography::locateNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names"); // region, district, council, settlement
    const QString kyiv = QStringLiteral("Київська область");
    const QString boryspil = QStringLiteral("Бориспільський район");
    const QString council = QStringLiteral("Велика Олександрівка");
    // Two digits name only the region.
    QTest::newRow("region only") << "32" << QStringList{kyiv, "", "", ""};
    QTest::newRow("district") << "32224" << QStringList{kyiv, boryspil, "", ""};
    // The last five digits equal a council's own code, 81000, so no settlement is named.
    QTest::newRow("the council's own code")
        << "3222481000" << QStringList{kyiv, boryspil, council, ""};
    // The kind prefix comes from TypePlace: "с" becomes "село", giving "село Кучаків".
    QTest::newRow("settlement with its kind")
        << "3222481002" << QStringList{kyiv, boryspil, council, "село Кучаків"};
    // Kind "х" has no TypePlace row, so the bare name is expected.
    QTest::newRow("settlement of an unknown kind")
        << "3222481003" << QStringList{kyiv, boryspil, council, "Ревне"};
    // Only the first ten digits are read; the text after the colon is ignored.
    QTest::newRow("cadastral number with separators")
        << "3222481001:01:002:0003"
        << QStringList{kyiv, boryspil, council, "село Велика Олександрівка"};
    // No council 99901 exists, yet the region and district above it are still named.
    QTest::newRow("unknown council") << "3222499901" << QStringList{kyiv, boryspil, "", ""};
    // Region 99 does not exist, so every level is blank, even though a district 224 exists under
    // region 32.
    QTest::newRow("unknown region") << "9922481001" << QStringList{"", "", "", ""};
    // One digit is too short to name a region, so every level is blank.
    QTest::newRow("one digit") << "3" << QStringList{"", "", "", ""};
}

void TestGeography::locateNames()
{
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    DirectoryFixture fx;
    TDM2& dm2 = withTerritory(fx);
    // LocateKuatu sets the four name fields on dm2, which the comparison reads back.
    dm2.LocateKuatu(code);
    QCOMPARE((QStringList{dm2.AreaName, dm2.RegionName, dm2.AdviceName, dm2.PlaceName}), names);
}

void TestGeography::selectKuatu_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("names");
    using S = Step;
    const QString kyiv = QStringLiteral("Київська область");
    const QString boryspil = QStringLiteral("Бориспільський район");
    const QString council = QStringLiteral("Велика Олександрівка");
    // An empty input gives the lists no starting position. Each Pick on a level with children
    // opens the next list.
    QTest::newRow("down to a settlement")
        << ""
        << QList<Step>{{"TListArea", S::Pick, 32},
                       {"TListRegion", S::Pick, 224},
                       {"TListAdvice", S::Pick, 81000},
                       {"TListPlace", S::Pick, 81002}}
        << "3222481002" << QStringList{kyiv, boryspil, council, "село Кучаків"};
    // Closing the settlement list and then the council list brings back the list above each.
    // Choose on district 224 then pads the code with zeros to 3222400000. The council name picked
    // earlier stays in AdviceName.
    QTest::newRow("down and back up, then a district")
        << "3222481001"
        << QList<Step>{{"TListArea", S::Pick, 32},      {"TListRegion", S::Pick, 224},
                       {"TListAdvice", S::Pick, 81000}, {"TListPlace", S::Close},
                       {"TListAdvice", S::Close},       {"TListRegion", S::Choose, 224}}
        << "3222400000" << QStringList{kyiv, boryspil, council, ""};
    // District 101 has no councils, so picking it ends the walk at once and the code is padded: 32
    // + 101 + 00000.
    QTest::newRow("district without councils")
        << "" << QList<Step>{{"TListArea", S::Pick, 32}, {"TListRegion", S::Pick, 101}}
        << "3210100000" << QStringList{kyiv, "Біла Церква", "", ""};
    // Region 12 has no districts, so one Pick ends the walk with 1200000000.
    QTest::newRow("region without districts")
        << "" << QList<Step>{{"TListArea", S::Pick, 12}} << "1200000000"
        << QStringList{"Дніпропетровська область", "", "", ""};
    QTest::newRow("region chosen") << "" << QList<Step>{{"TListArea", S::Choose, 32}}
                                   << "3200000000" << QStringList{kyiv, "", "", ""};
    // Council 60100 has no settlements, so its own five digits fill the tail: 32 + 224 + 60100.
    QTest::newRow("council without settlements: its five digits")
        << ""
        << QList<Step>{{"TListArea", S::Pick, 32},
                       {"TListRegion", S::Pick, 224},
                       {"TListAdvice", S::Pick, 60100}}
        << "3222460100" << QStringList{kyiv, boryspil, "Іванків", ""};
    // Choose on council 81000 ends the walk there without opening the settlement list.
    QTest::newRow("council chosen") << ""
                                    << QList<Step>{{"TListArea", S::Pick, 32},
                                                   {"TListRegion", S::Pick, 224},
                                                   {"TListAdvice", S::Choose, 81000}}
                                    << "3222481000" << QStringList{kyiv, boryspil, council, ""};
    // Closing the first list returns the input trimmed, "  32224  " becoming "32224", and names no
    // level.
    QTest::newRow("cancelled at the top") << "  32224  " << QList<Step>{{"TListArea", S::Close}}
                                          << "32224" << QStringList{"", "", "", ""};
    // Only the first ten digits are replaced. 3222481001 becomes 3222481003 and ":01:002:0003" is
    // appended unchanged.
    QTest::newRow("cadastral number keeps its tail")
        << "3222481001:01:002:0003"
        << QList<Step>{{"TListArea", S::Pick, 32},
                       {"TListRegion", S::Pick, 224},
                       {"TListAdvice", S::Pick, 81000},
                       {"TListPlace", S::Pick, 81003}}
        << "3222481003:01:002:0003" << QStringList{kyiv, boryspil, council, "Ревне"};
}

// The address-code picker walks the real lists as a user does.
void TestGeography::selectKuatu()
{
    QFETCH(QString, input);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, result);
    QFETCH(QStringList, names);
    DirectoryFixture fx;
    TDM2& dm2 = withTerritory(fx);
    DialogScript script;
    QStringList shownOn;
    queueWalk(*script, steps, shownOn);
    // SelectKuatu runs the whole walk through modal lists and returns the code built from the
    // picks.
    QCOMPARE(dm2.SelectKuatu(input), result);
    QVERIFY(script->finished());
    QCOMPARE((QStringList{dm2.AreaName, dm2.RegionName, dm2.AdviceName, dm2.PlaceName}), names);
}

// The lists open on the territory of the code given.
void TestGeography::walkStartsOnTheGivenCode()
{
    DirectoryFixture fx;
    TDM2& dm2 = withTerritory(fx);
    DialogScript script;
    QStringList shownOn;
    queueWalk(*script,
              {{"TListArea", Step::Pick, 32},
               {"TListRegion", Step::Pick, 224},
               {"TListAdvice", Step::Pick, 81000},
               {"TListPlace", Step::Pick, 81001}},
              shownOn);
    // The given code 3222481003 positions each list before it opens. The recorded keys therefore
    // end with 81003, although the last step then picks 81001.
    dm2.SelectKuatu(QStringLiteral("3222481003"));
    QCOMPARE(shownOn, (QStringList{"32", "224", "81000", "81003"}));
}

void TestGeography::listsAnswerByChildren_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("code"); // the row to pick, located by LocateKuatu
    QTest::addColumn<QString>("answer");
    // "Ok" means the picked row has a level below it to open; "Selected" means the walk ends at
    // this row.
    QTest::newRow("region with districts") << "TListArea"
                                           << "32"
                                           << "Ok";
    QTest::newRow("region without") << "TListArea"
                                    << "12"
                                    << "Selected";
    QTest::newRow("district with councils") << "TListRegion"
                                            << "32224"
                                            << "Ok";
    QTest::newRow("district without") << "TListRegion"
                                      << "32101"
                                      << "Selected";
    QTest::newRow("council with settlements") << "TListAdvice"
                                              << "3222481000"
                                              << "Ok";
    QTest::newRow("council without") << "TListAdvice"
                                     << "3222460100"
                                     << "Selected";
    // The council with code 0 has no settlements. Its zero tail, 00000, locates it.
    QTest::newRow("council coded 0") << "TListAdvice"
                                     << "3222400000"
                                     << "Selected";
    QTest::newRow("settlement") << "TListPlace"
                                << "3222481002"
                                << "Ok";
}

void TestGeography::listsAnswerByChildren()
{
    QFETCH(QString, list);
    QFETCH(QString, code);
    QFETCH(QString, answer);
    DirectoryFixture fx;
    TDM2& dm2 = withTerritory(fx);
    dm2.LocateKuatu(code);
    auto& form = formNamed<DirectoryListForm>(list);
    DialogScript script;
    // The callback picks at once, on the row LocateKuatu left current.
    script->modal(drive([&](QDialog&) { form.ToolButton2->trigger(); }));
    // Hint is both the mode the list opens in and the answer it leaves behind, so it has to be set
    // before each ShowModal.
    form.Hint = FormHint::Select;
    form.ShowModal();
    QCOMPARE(form.Hint, answer);
    // Closed without a pick, the list answers "Cancel".
    script->modal(drive([](QDialog& dialog) { dialog.close(); }));
    // The answer of the previous showing is still in Hint, so it is set back to Select.
    form.Hint = FormHint::Select;
    form.ShowModal();
    QCOMPARE(form.Hint, FormHint::Cancel);
}

// The region list opened from the menu on an empty table shows the region
// editor at once; the editor appends its row itself and answers "Cancel"
// whenever it closes, also after a save.
void TestGeography::levelEditorsOpenTheirRows()
{
    // No territory is seeded, so the region table starts empty.
    DirectoryFixture fx;
    auto& areas = list("TListArea");
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewArea"));
    const QString message = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код області\" и \"Назва області\" !");
    DialogScript script;
    // The list's callback expects one row: the one the editor appended and saved.
    script->modal(drive([&](QDialog&) { QCOMPARE(areas.dataset().RecordCount(), 1); }));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення області"));
        QCOMPARE(editor.dataset().State(), DatasetState::Insert);
        fill(editor, QStringLiteral("Name"), QStringLiteral("Сумська область"));
        // The first save has no region code, so a warning box is expected. This queued answer
        // closes it.
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text, message);
        // With the code filled, the second save goes through and the row is stored under 59.
        fill(editor, QStringLiteral("ID_Area"), QStringLiteral("59"));
        save(editor);
    }));
    areas.Hint = FormHint::Edit;
    areas.ShowModal();
    QCOMPARE(editor.Hint, FormHint::Cancel);
    QCOMPARE(fx.f.value(QStringLiteral("SELECT Name FROM Area WHERE ID_Area = 59")).toString(),
             QStringLiteral("Сумська область"));
    // Changing: the editor puts the row into edit state itself.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Зміна параметрів области"));
        QCOMPARE(editor.dataset().State(), DatasetState::Edit);
        fill(editor, QStringLiteral("Name"), QStringLiteral("Сумська"));
        save(editor);
    }));
    // ToolButton26 is the change button. It opens the editor on the current row, which is region
    // 59.
    areas.ToolButton26->trigger();
    QCOMPARE(fx.f.value(QStringLiteral("SELECT Name FROM Area WHERE ID_Area = 59")).toString(),
             QStringLiteral("Сумська"));
    QCOMPARE(areas.ToolButton26->toolTip(), QStringLiteral("Знінити"));
}

void TestGeography::settlementTakesItsCouncilsParents()
{
    DirectoryFixture fx;
    TDM2& dm2 = withTerritory(fx);
    // Council 81000 becomes current, so the settlement list and its editor work under that
    // council.
    dm2.LocateKuatu(QStringLiteral("3222481000"));
    auto& places = list("TListPlace");
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewPlace"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // The parents' codes and names show above the fields.
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Parent_ID_Advice"))->text(),
                 QStringLiteral("81000"));
        // The form leaves ID_Area, ID_Region, ID_Advice and ID_Code empty; the saved row must take
        // them from the council.
        fill(editor, QStringLiteral("ID_Place"), QStringLiteral("81004"));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Рогозів"));
        fill(editor, QStringLiteral("ID_TypePlace"), QStringLiteral("село"));
        save(editor);
    }));
    places.ToolButton3->trigger();
    // Expected: region 32, district 224, ID_Advice 1 (the council's row key, not 81000), ID_Code 5
    // after the four seeded rows, and "село" stored as its NameSmall "с".
    QCOMPARE(
        fx.f.value(QStringLiteral("SELECT %1 FROM Place WHERE ID_Place = 81004")
                       .arg(QStringLiteral("ID_Area || '/' || ID_Region || '/' || ID_Advice || "
                                           "'/' || ID_Code || '/' || ID_TypePlace")))
            .toString(),
        QStringLiteral("32/224/1/5/с"));
    // The list holds the three settlements of council 81000 plus the new one. Бориспіль, under
    // council 80100, is not counted.
    QCOMPARE(places.dataset().RecordCount(), 4);
}

// A country's typed code is kept; the code and name are both required.
void TestGeography::countryCodeIsKept()
{
    DirectoryFixture fx;
    // A country with code 900 already exists, so reading 804 back shows the typed code was stored
    // as given.
    fx.f.db->exec(QStringLiteral("INSERT INTO Country (ID_Country, Name) VALUES (900, 'Інша')"));
    auto& countries = list("TListCountry");
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewCountry"));
    // The country row was written by SQL, so the list must read it again.
    countries.dataset().Refresh();
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення держави"));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Україна"));
        // This answers the warning that the first save raises while ID_Country is empty.
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Код держави\" и "
                                "\"Найменування\" !"));
        fill(editor, QStringLiteral("ID_Country"), QStringLiteral("804"));
        save(editor);
    }));
    countries.ToolButton3->trigger();
    QCOMPARE(
        fx.f.value(QStringLiteral("SELECT Name FROM Country WHERE ID_Country = 804")).toString(),
        QStringLiteral("Україна"));
    QCOMPARE(editor.Hint, FormHint::Cancel); // its close handler answers "Cancel" after a save too
    // Declining the deletion question leaves the row in place. The question names the current row,
    // the country just saved.
    script->answer(mrCancel);
    countries.ToolButton1->trigger();
    QCOMPARE(script->shown().last().text,
             QStringLiteral("Ви впевнені, що бажаєте видалити державу Україна з списку ?"));
}

void TestGeography::usedLevelsAreNotDeleted_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("question");
    // A non-empty value names the child table that still holds rows below the level.
    QTest::addColumn<QString>("table"); // the table that still uses it; empty: it goes
    QTest::newRow("region with districts")
        << "TListArea"
        << "32"
        << "Ви впевнені, що бажаєте видалити область - Київська область ?"
        << "Region";
    QTest::newRow("district with councils")
        << "TListRegion"
        << "32224"
        << "Ви впевнені, що бажаєте видалити район - Бориспільський район ?"
        << "Advice";
    QTest::newRow("council with settlements")
        << "TListAdvice"
        << "3222481000"
        << "Ви впевнені, що бажаєте видалити раду - Велика Олександрівка ?"
        << "Place";
    QTest::newRow("council without") << "TListAdvice"
                                     << "3222460100"
                                     << "Ви впевнені, що бажаєте видалити раду - Іванків ?"
                                     << "";
    QTest::newRow("settlement") << "TListPlace"
                                << "3222481002"
                                << "Ви впевнені, що бажаєте видалити населений пункт - Кучаків ?"
                                << "";
}

void TestGeography::usedLevelsAreNotDeleted()
{
    QFETCH(QString, list);
    QFETCH(QString, code);
    QFETCH(QString, question);
    QFETCH(QString, table);
    DirectoryFixture fx;
    withTerritory(fx).LocateKuatu(code);
    auto& form = formNamed<DirectoryListForm>(list);
    const int before = form.dataset().RecordCount();
    DialogScript script;
    // The first answer confirms the deletion question.
    script->answer(mrOk);
    if (!table.isEmpty())
        script->answer(mrOk);
    form.ToolButton1->trigger();
    QCOMPARE(script->shown().first().text, question);
    // With every answer used, a used level has shown exactly two boxes and an unused one exactly
    // one.
    QVERIFY(script->finished());
    if (table.isEmpty()) {
        // Only an unused level loses its row, one fewer than before.
        QCOMPARE(form.dataset().RecordCount(), before - 1);
        return;
    }
    QCOMPARE(script->shown().last().type, MsgType::Error);
    // The failure output prints the whole message, so a wrong table name can be seen.
    QVERIFY2(script->shown().last().text.contains(table), qPrintable(script->shown().last().text));
    QCOMPARE(form.dataset().RecordCount(), before);
}

// The office and its people are picked from the firm and staff lists; the
// head comes with the office as the firm's first employee.
void TestGeography::officePickers()
{
    FormRegistry::registerName<StandInList<1>>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<StandInList<2>>(QStringLiteral("TListWorking"));
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedTerritory(*f.db);
    const int rda = f.addFirm(QStringLiteral("Бориспільська РДА"));
    const int head = f.addPerson(QStringLiteral("Головенко"));
    const int deputy = f.addPerson(QStringLiteral("Заступенко"));
    // The deputy's job row is inserted first but has the later DateIn. The head is expected
    // because of the earlier date (2001 before 2010), not because of insertion order.
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {rda, deputy, QDateTime(QDate(2010, 5, 1), QTime())});
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {rda, head, QDateTime(QDate(2001, 1, 1), QTime())});
    // Firms, people and regions were all written by SQL and must be read again.
    for (Dataset* d : {f.dm1->QbFirm, f.dm1->QbPeople, f.dm2->TbArea})
        d->Refresh();
    // Makes district 224 current, so the editor opens on that district.
    f.dm2->LocateKuatu(QStringLiteral("32224"));
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewRegion"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        auto* firmButton = editor.findChild<QToolButton*>(QStringLiteral("Pick_Rda_Firm"));
        QVERIFY(firmButton && firmButton->isEnabled());
        script->modal(drive([&](QDialog& firms) {
            QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), rda));
            static_cast<TForm&>(firms).Hint = FormHint::Ok;
        }));
        firmButton->click();
        Dataset& region = editor.dataset();
        QCOMPARE(region.FieldByName(QStringLiteral("Rda_Firm")).AsInteger(), rda);
        // The head arrives with the office, without the person picker being opened.
        QCOMPARE(region.FieldByName(QStringLiteral("Rda_People")).AsInteger(), head);
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Name_Rda_Firm"))->text(),
                 QStringLiteral("Бориспільська РДА"));
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Name_Rda_People"))->text(),
                 QStringLiteral("Головенко"));
        // The person button offers the office's staff.
        script->modal(drive([&](QDialog& staff) {
            // The staff picker opens with QbFirm still on the office, so its staff are the ones
            // offered.
            QCOMPARE(f.dm1->QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger(), rda);
            QVERIFY(f.dm1->TbWorking->Locate(QStringLiteral("ID_People"), deputy));
            static_cast<TForm&>(staff).Hint = FormHint::Ok;
        }));
        editor.findChild<QToolButton*>(QStringLiteral("Pick_Rda_People"))->click();
        QCOMPARE(region.FieldByName(QStringLiteral("Rda_People")).AsInteger(), deputy);
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Name_Rda_People"))->text(),
                 QStringLiteral("Заступенко"));
        save(editor);
    }));
    // Edit mode opens the editor on the current district row.
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
    QCOMPARE(f.value(QStringLiteral("SELECT Rda_People FROM Region WHERE ID_Region = 224")).toInt(),
             deputy);
    // The district list still stands on the district edited.
    QCOMPARE(f.dm2->TbRegion->FieldByName(QStringLiteral("ID_Region")).AsInteger(), 224);
}

void TestGeography::officePickLeavesTheEditedDistrict_data()
{
    QTest::addColumn<bool>("saved"); // how the district editor ends
    QTest::newRow("cancelled") << false;
    QTest::newRow("saved") << true;
}

// While picking the council's office the user looks at a firm of another
// district in the firm editor: its address names are read without moving
// the territory, so the district being edited is neither posted nor swapped
// for that one, and the office goes to the district edited or nowhere.
void TestGeography::officePickLeavesTheEditedDistrict()
{
    QFETCH(bool, saved);
    FormRegistry::registerName<TListFirm>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<TNewFirm>(QStringLiteral("TNewFirm"));
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedTerritory(*f.db);
    const int rda = f.addFirm(QStringLiteral("Бориспільська РДА"));
    const int elsewhere = f.addFirm(QStringLiteral("Білоцерківська рада"));
    // The office lies in district 224 and the other firm in district 101, so reading the other
    // firm's address names could move the territory if done through the datasets.
    f.db->exec(QStringLiteral("UPDATE Firm SET ID_Kuatu = ? WHERE ID_Firm = ?"),
               {QStringLiteral("3222480100"), rda});
    f.db->exec(QStringLiteral("UPDATE Firm SET ID_Kuatu = ? WHERE ID_Firm = ?"),
               {QStringLiteral("3210100000"), elsewhere});
    for (Dataset* d : {f.dm1->QbFirm, f.dm2->TbArea})
        d->Refresh();
    f.dm2->LocateKuatu(QStringLiteral("32224"));
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewRegion"));
    auto& firms = formNamed<TListFirm>(QStringLiteral("TListFirm"));
    // Reads a district column straight from the database, bypassing the datasets, so unposted
    // edits do not show.
    const auto region = [&f](const char* column, int district) {
        return f.value(QStringLiteral("SELECT %1 FROM Region WHERE ID_Region = ?")
                           .arg(QString::fromLatin1(column)),
                       {district});
    };
    DialogScript script;
    QStringList addressSeen;
    QVariant nameWhilePicking;
    script->modal(drive([&](QDialog&) {
        // This unsaved rename puts the district row in edit state and serves as the marker checked
        // afterwards.
        fill(editor, QStringLiteral("Name"), QStringLiteral("Бориспільський район (новий)"));
        script->modal(drive([&](QDialog&) {
            QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), elsewhere));
            script->modal(drive([&](QDialog& firmEditor) {
                auto* address = firmEditor.findChild<AddressPanel*>();
                QVERIFY(address);
                addressSeen = {address->EditArea->text(), address->EditRegion->text()};
                // SpeedButton2 leaves the firm editor without saving.
                QTest::mouseClick(static_cast<DirectoryEditForm&>(firmEditor).SpeedButton2,
                                  Qt::LeftButton);
            }));
            firms.ToolButton26->trigger();
            // Still the old name in the database: opening the other firm did not post the pending
            // rename.
            nameWhilePicking = region("Name", 224);
            QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), rda));
            // Picks the office itself while it is current in QbFirm.
            firms.ToolButton2->trigger();
        }));
        editor.findChild<QToolButton*>(QStringLiteral("Pick_Rda_Firm"))->click();
        Dataset& row = editor.dataset();
        // After the pick the row is still in edit state, still district 224, and still carries the
        // typed name.
        QCOMPARE(row.State(), DatasetState::Edit);
        QCOMPARE(row.FieldByName(QStringLiteral("ID_Region")).AsInteger(), 224);
        QCOMPARE(row.FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("Бориспільський район (новий)"));
        QCOMPARE(row.FieldByName(QStringLiteral("Rda_Firm")).AsInteger(), rda);
        // By the checks below, SpeedButton1 stores the edit and SpeedButton2 drops both the rename
        // and the office.
        QTest::mouseClick(saved ? editor.SpeedButton1 : editor.SpeedButton2, Qt::LeftButton);
    }));
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(addressSeen, (QStringList{"Київська область", "Біла Церква"}));
    QCOMPARE(nameWhilePicking.toString(), QStringLiteral("Бориспільський район"));
    QCOMPARE(region("Name", 224).toString(), saved ? QStringLiteral("Бориспільський район (новий)")
                                                   : QStringLiteral("Бориспільський район"));
    QCOMPARE(region("Rda_Firm", 224).toInt(), saved ? rda : 0);
    // District 101, whose firm was only looked at, gets no office and keeps its name.
    QVERIFY(region("Rda_Firm", 101).isNull());
    QCOMPARE(region("Name", 101).toString(), QStringLiteral("Біла Церква"));
    QCOMPARE(f.dm2->TbRegion->FieldByName(QStringLiteral("ID_Region")).AsInteger(), 224);
}

// "ShowAll" shows every street with the territory buttons; a caller's
// settlement filter shows its streets only, and with none the editor opens
// at once on a street of that settlement.
void TestGeography::streetListModes()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    TDM2& dm2 = withTerritory(fx);
    // NameSmall "вул." is what the grid shows before the street name, giving "вул. Шевченка".
    f.db->exec(QStringLiteral("INSERT INTO TypeStreet (ID_TypeStreet, Name, NameSmall) VALUES "
                              "(1, 'вулиця', 'вул.')"));
    f.db->exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, ID_TypeStreet, NameStreet) VALUES "
                              "('3222481001', 1, 'Шевченка')"));
    for (Dataset* d : {dm2.TbTypeStreet, dm2.TbStreet})
        d->Refresh();
    auto& streets = formNamed<TListStreet>(QStringLiteral("TListStreet"));
    auto& editor = formNamed<TNewStreet>(QStringLiteral("TNewStreet"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        QCOMPARE(streets.dataset().RecordCount(), 1);
        QCOMPARE(streets.DBGrid1->model()->index(0, 2).data().toString(),
                 QStringLiteral("вул. Шевченка"));
        QVERIFY(streets.action(QStringLiteral("sbPlace"))->isEnabled());
        dialog.close();
    }));
    // ShowAll opens the list over every street. The callback closes it, which leaves Cancel.
    streets.Hint = FormHint::ShowAll;
    streets.ShowModal();
    QCOMPARE(streets.Hint, FormHint::Cancel);

    // Settlement 3222481002 has no streets yet. Select on this filter should therefore open the
    // editor at once.
    dm2.TbStreet->setFilter(QStringLiteral("ID_Kuatu = '3222481002'"));
    script->modal(drive([&](QDialog&) {
        QVERIFY(!streets.action(QStringLiteral("sbPlace"))->isEnabled());
        // The one row counted is the street the editor saved under this filter.
        QCOMPARE(streets.dataset().RecordCount(), 1);
        streets.ToolButton2->trigger();
    }));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення виду вулиці"));
        // A new street takes its code from the caller's filter.
        QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_Kuatu")).AsString(),
                 QStringLiteral("3222481002"));
        QCOMPARE(editor.Address->EditPlace->text(), QStringLiteral("село Кучаків"));
        // The first save has no street kind or name, so a warning box is expected. This queued
        // answer closes it.
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Вид вулиці\", "
                                "\"Найменування\" та \"Код КУАТУ\" !"));
        fill(editor, QStringLiteral("ID_TypeStreet"), QStringLiteral("вулиця"));
        fill(editor, QStringLiteral("NameStreet"), QStringLiteral("Лісова"));
        save(editor);
    }));
    streets.Hint = FormHint::Select;
    streets.ShowModal();
    // The list answers Ok and leaves TbStreet on the street just saved.
    QCOMPARE(streets.Hint, FormHint::Ok);
    QCOMPARE(dm2.TbStreet->FieldByName(QStringLiteral("NameStreet")).AsString(),
             QStringLiteral("Лісова"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Kuatu FROM Street WHERE NameStreet = 'Лісова'"))
                 .toString(),
             QStringLiteral("3222481002"));
}

void TestGeography::streetSearch_data()
{
    QTest::addColumn<QString>("filter");    // empty: every street
    QTest::addColumn<QString>("typed");     // the prompt's text
    QTest::addColumn<QStringList>("found"); // the streets F3 walks through, wrapping
    QTest::newRow("Cyrillic, any case") << ""
                                        << "ЛІС" << QStringList{"Лісна", "Лісова"};
    QTest::newRow("apostrophe") << ""
                                << "п'я" << QStringList{"П'ятницька"};
    QTest::newRow("digits") << ""
                            << "8 Бер" << QStringList{"8 Березня"};
    // "%" matches only the street that contains it, so it is not taken as a wildcard.
    QTest::newRow("percent is a character") << ""
                                            << "%" << QStringList{"Сто%відсотків"};
    // Nothing matches, so a message box and a beep are expected.
    QTest::newRow("not found") << ""
                               << "Хрещатик" << QStringList{};
    // The filter keeps only streets of 3222481002, so Лісна, under 3222481001, is skipped.
    QTest::newRow("within the settlement") << "3222481002"
                                           << "Ліс" << QStringList{"Лісова"};
}

void TestGeography::streetSearch()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // The streets have no kind, so only the name is searched.
    const QList<QVariantList> streets = {{"3222481001", "Лісна"},
                                         {"3222481002", "Лісова"},
                                         {"3222481001", "П'ятницька"},
                                         {"3222481002", "8 Березня"},
                                         {"3222481001", "Сто%відсотків"}};
    for (const QVariantList& row : streets)
        f.db->exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, NameStreet) VALUES (?, ?)"), row);
    Dataset& rows = *f.dm2->TbStreet;
    rows.Refresh();
    // An empty filter leaves every street visible.
    if (!filter.isEmpty())
        rows.setFilter(QStringLiteral("ID_Kuatu = '%1'").arg(filter));
    auto& list = formNamed<TListStreet>(QStringLiteral("TListStreet"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // Typing a letter in the grid opens the prompt with it.
        script->modal(drive([&](QDialog& prompt) {
            QCOMPARE(prompt.windowTitle(), QStringLiteral("Знайти вулицю/проїзд"));
            auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("Edit"));
            QCOMPARE(edit->text(), QStringLiteral("Б"));
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        }));
        // The not-found box must have an answer queued before typing starts.
        if (found.isEmpty())
            script->acknowledge();
        TestSupport::typeText(list.DBGrid1, QStringLiteral("Б"));
        if (found.isEmpty()) {
            QCOMPARE(script->shown().last().text,
                     QStringLiteral("Вулицю/проїзд %1 не знайдено у базі !").arg(typed));
            QCOMPARE(script->beeps(), 1);
            return;
        }
        QStringList walked;
        // The loop runs one more time than there are matches. Example: for {Лісна, Лісова} it
        // records Лісна, Лісова, Лісна, and the last entry shows F3 wrapping to the first match.
        // The first read happens before any F3, because Return already moved to the first match.
        for (int i = 0; i <= found.size(); ++i) {
            walked.append(rows.FieldByName(QStringLiteral("NameStreet")).AsString());
            list.FindNextAction->trigger();
        }
        QCOMPARE(walked, found + QStringList{found.first()});
        list.close();
    }));
    // Without a filter the list shows every street. With one, Select keeps the filter.
    list.Hint = filter.isEmpty() ? FormHint::ShowAll : FormHint::Select;
    list.ShowModal();
    QVERIFY(script->finished());
}

// The street editor names the territory of its code, and its code button
// runs the address-code picker.
void TestGeography::streetEditorShowsAddressAndPicksCode()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    TDM2& dm2 = withTerritory(fx);
    f.db->exec(QStringLiteral("INSERT INTO TypeStreet (ID_TypeStreet, Name) VALUES (1, 'вулиця')"));
    f.db->exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, ID_TypeStreet, NameStreet) VALUES "
                              "('3222481001', 1, 'Садова')"));
    dm2.TbStreet->Refresh();
    auto& editor = formNamed<TNewStreet>(QStringLiteral("TNewStreet"));
    DialogScript script;
    QStringList shownOn;
    script->modal(drive([&](QDialog&) {
        // The names follow the street's code, 3222481001, down to the settlement with its kind.
        QCOMPARE(
            (QStringList{editor.Address->EditArea->text(), editor.Address->EditRegion->text(),
                         editor.Address->EditAdvice->text(), editor.Address->EditPlace->text()}),
            (QStringList{"Київська область", "Бориспільський район", "Велика Олександрівка",
                         "село Велика Олександрівка"}));
        QPushButton* code = editor.Address->KuatuButton;
        QCOMPARE(code->toolTip(), QStringLiteral("Список населённых пунктов"));
        // The walk is queued while the editor is open, so its lists are the next dialogs the
        // button opens.
        queueWalk(*script,
                  {{"TListArea", Step::Pick, 32},
                   {"TListRegion", Step::Pick, 224},
                   {"TListAdvice", Step::Pick, 80100},
                   {"TListPlace", Step::Pick, 80101}},
                  shownOn);
        // The picker returns 3222480101, and the panel's names follow the new code.
        code->click();
        QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_Kuatu")).AsString(),
                 QStringLiteral("3222480101"));
        QCOMPARE(editor.Address->EditAdvice->text(), QStringLiteral("Бориспіль"));
        QCOMPARE(editor.Address->EditPlace->text(), QStringLiteral("місто Бориспіль"));
        save(editor);
    }));
    // The street row is put in edit state before the editor opens in Edit mode.
    dm2.TbStreet->Edit();
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
    // The table holds a single street, so the unfiltered SELECT reads that street.
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Kuatu FROM Street")).toString(),
             QStringLiteral("3222480101"));
}

VORN_DB_TEST_MAIN(TestGeography)
#include "tst_geography.moc"
