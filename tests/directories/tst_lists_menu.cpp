/*
 * Checks the "Списки" menu of the main window: the order, objectNames and separators of its
 * commands, which commands are enabled once the menu is about to show, that each enabled list
 * command opens its form in the expected Hint mode, the browsers for price collections and
 * estimate templates, and the grid fonts taken from machine settings. Each test builds a
 * JournalFixture, a Window over it and then a KeptForms, so the forms are destroyed first. Modal
 * forms are handled by drive callbacks queued on a DialogScript, which are used in the order the
 * dialogs open. queueStandIns logs every form it handles into g_shown for later comparison.
 */
#include "DirectoryFixture.h"
#include "shell/MainWindowFixture.h"

#include "data/Data4.h"
#include "platform/db/Dataset.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>

namespace {

// Stand-ins for the catalogue's lists that another part of the program builds:
// each records the mode it was shown with and answers as the test tells it.
struct Shown
{
    // The suffix passed to queueStandIns, such as "ServiceLnk", rather than the dialog's
    // objectName.
    QString form;
    // The dialog's Hint as its caller set it, read before the driver writes the scripted answer
    // over it.
    QString mode;
    int current = 0; // the key of TDM4.TbServiceLnk's current row, for the subsections
};

// Global so that drivers, which run later inside nested modal loops, can append to it. Tests that
// read it clear it first, because each catalogue test appends to the same list.
QList<Shown> g_shown;
QStringList g_answers;

// N gives each registered name its own type; the objectName is "StandIn" followed by N, so
// StandIn<3> is named StandIn3.
template <int N> class StandIn : public TForm
{
public:
    StandIn() { setObjectName(QStringLiteral("StandIn%1").arg(N)); }
};

// Queues one modal driver per answer, in the given order. Each driver casts the dialog to TForm,
// logs the form suffix, the Hint and the current ServiceLnk key into g_shown, and then replaces
// Hint with the answer. The caller of the dialog reads that answer back as the dialog's result.
void queueStandIns(ScriptedDialogs& script, const QStringList& answers, const QString& form)
{
    for (const QString& answer : answers)
        script.modal(drive([answer, form](QDialog& dialog) {
            auto& shown = static_cast<TForm&>(dialog);
            // Only the ServiceLnk level records a current key. For every other form subsections
            // stays null, and the logged current is 0.
            const Dataset* subsections =
                DM4() && form == QLatin1String("ServiceLnk") ? DM4()->TbServiceLnk : nullptr;
            // An inactive or empty dataset logs 0 rather than reading a field. The level below
            // section 15 has no rows, so its entry in catalogueBrowserWalksFourLevels is
            // "ServiceLnk Select 0".
            g_shown.append(
                {form, shown.Hint,
                 subsections && subsections->Active() && !subsections->IsEmpty()
                     ? subsections->FieldByName(QStringLiteral("ID_ServiceList")).AsInteger()
                     : 0});
            // The answer is written after logging, so the mode in g_shown keeps the Hint the
            // browser passed in, e.g. "Select", and not "Ok" or "Cancel".
            shown.Hint = answer;
        }));
}

// One row in every table a built list shows, so that no list opens its editor first.
void seedEveryList(JournalFixture& f)
{
    // %1 occurs twice in the statement, so one arg() call fills in both the table and its key
    // column. For example, "TypeDoc" gives INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (1, ...).
    for (const char* table : {"TypeDoc", "TypeWorking", "TypeFirm", "TypeOrg", "TypeBlank",
                              "TypeStreet", "TypeAgrState", "TypeWork", "TypeUnit"})
        f.db->exec(QStringLiteral("INSERT INTO %1 (ID_%1, Name) VALUES (1, 'Перший')")
                       .arg(QString::fromLatin1(table)));
    // TypePlace also needs a NameSmall besides its Name.
    f.db->exec(QStringLiteral("INSERT INTO TypePlace (ID_TypePlace, NameSmall, Name) VALUES "
                              "(1, 'с', 'село')"));
    // TypeActivity keeps its text in Name_Who, and its key is left to the database.
    f.db->exec(QStringLiteral("INSERT INTO TypeActivity (Name_Who) VALUES ('Статут')"));
    // These two tables get only a Name; their keys come from the database.
    for (const char* table : {"TypeTask", "TypeAgreement"})
        f.db->exec(QStringLiteral("INSERT INTO %1 (Name) VALUES ('Перший')")
                       .arg(QString::fromLatin1(table)));
    // The territory rows chain through shared keys: Region and Advice refer to area 32, Advice and
    // Region share region 224, and Place repeats both, so each row sits under the one inserted
    // before it.
    f.db->exec(QStringLiteral("INSERT INTO Country (ID_Country, Name) VALUES (804, 'Україна')"));
    f.db->exec(QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (32, 'Київська')"));
    f.db->exec(QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (32, 224, "
                              "'Бориспільський')"));
    f.db->exec(QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
                              "VALUES (1, 32, 224, 81000, 'Рада')"));
    f.db->exec(QStringLiteral("INSERT INTO Place (ID_Code, ID_Area, ID_Region, ID_Advice, "
                              "ID_Place, Name) VALUES (1, 32, 224, 1, 81001, 'Село')"));
    f.db->exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, NameStreet) VALUES ('3222481001', "
                              "'Лісова')"));
    // The firm and the person are the parents of the Department, Working and BankScore rows
    // inserted below.
    const int firm = f.addFirm(QStringLiteral("Кадастр"));
    const int person = f.addPerson(QStringLiteral("Петренко"));
    f.db->exec(QStringLiteral("INSERT INTO Department (ID_Firm, Name) VALUES (?, 'Відділ')"),
               {firm});
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
               {firm, person});
    // The BankScore row refers to bank 300001, so the bank row is inserted first.
    f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (300001, 'Банк')"));
    f.db->exec(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) VALUES "
                              "(?, 300001, '26001')"),
               {firm});
    f.db->exec(QStringLiteral("INSERT INTO ListDoc (Name) VALUES ('Документи')"));
    f.db->exec(QStringLiteral("INSERT INTO ListWork (Name) VALUES ('Роботи')"));
    f.db->exec(QStringLiteral("INSERT INTO TypeParameter (ID_TypeParameter, Name, ID_TypeValue) "
                              "VALUES (1, 'Площа', 9)"));
}

// The kept forms go before the data modules they work on.
struct KeptForms
{
    // Declared after the Window in each test, so destroyAll runs while the Window and the fixture
    // still exist.
    ~KeptForms() { FormRegistry::destroyAll(); }
};

// The objectNames that must be enabled after aboutToShow; every other command, such as N77 and
// N65, must be disabled. Every entry except mListService and mListSrv has a row in
// eachBuiltListOpens_data. Those two are exercised by the two browser tests.
const QStringList kBuilt = {"mListService", "N47", "mListSrv", "N52", "N1",  "N2",  "N5",
                            "N13",          "N21", "N22",      "N3",  "N7",  "N70", "N23",
                            "N24",          "N38", "N40",      "N10", "N32", "N26", "N69",
                            "N71",          "N27", "N8",       "N9",  "N39", "N25", "N29"};

} // namespace

// initTestCase and cleanupTestCase bracket all the slots: registration happens once before the
// first test, and the JournalTemplate is dropped after the last.
class TestListsMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void menuHoldsEveryCommand();
    void commandsOfUnbuiltFormsAreDisabled();
    void eachBuiltListOpens_data();
    void eachBuiltListOpens();
    void emptyUnitListShowsItsEditorFirst();
    void catalogueBrowserWalksFourLevels();
    void estimateTemplatesBrowser();
    void gridFonts_data();
    void gridFonts();
};

// Compares the menu bar titles and then flattens mLists into strings. Each string is "objectName
// text", or "-" for a separator, so one QCOMPARE checks names, captions, order and where the
// separators fall.
void TestListsMenu::menuHoldsEveryCommand()
{
    JournalFixture f;
    Window w(f);
    KeptForms forms;
    QStringList bar;
    for (QAction* menu : w->menuBar()->actions())
        bar.append(menu->text());
    // value() returns an empty string for a missing index, so an empty menu bar shows up as a
    // mismatch here instead of an assertion failure.
    QCOMPARE(bar.value(0), QStringLiteral("Рахунки та угоди"));
    // indexOf gives -1 when the title is missing. Requiring more than 0 also rules out "Списки"
    // being the first menu, which was checked above.
    const qsizetype lists = bar.indexOf(QStringLiteral("Списки"));
    QVERIFY(lists > 0);
    // "Друк" must follow "Списки" directly. A missing next menu gives an empty value() and the
    // comparison fails.
    QCOMPARE(bar.value(lists + 1), QStringLiteral("Друк"));
    QStringList items;
    for (QAction* action : w->mLists->actions())
        items.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->objectName() + u' ' + action->text());
    QCOMPARE(items, (QStringList{"mListService Збірників цін",
                                 "N47 Параметрів",
                                 "N52 Одиниць виміру",
                                 "-",
                                 "N1 Держав",
                                 "N2 Областей",
                                 "N5 Районів",
                                 "N13 Рад",
                                 "N21 Населених пунктів",
                                 "N22 Вулиць",
                                 "-",
                                 "N3 Юридичних осіб",
                                 "N7 Фізичних осіб",
                                 "N70 Відділів",
                                 "N23 Працівників",
                                 "N24 Банковських рахунків",
                                 "-",
                                 "mListSrv Заготовки кошторисів",
                                 "N38 Заготовки документів",
                                 "N40 Заготовки графіків робіт",
                                 "N77 Заготовки календарного плану",
                                 "-",
                                 "N10 Банків",
                                 "N65 Категорій",
                                 "N32 Видів робіт",
                                 "N26 Видів проїзду",
                                 "N69 Видів завдань",
                                 "N71 Предметів договору",
                                 "N27 Видів населених пунктів",
                                 "N8 Видів посад працівників",
                                 "N9 Видів підстав діяльності",
                                 "N39 Видів стану договорів",
                                 "N25 Видів форм власності підприємств",
                                 "N29 Видів документів які засвідчують особу"}));
}

// The enabled states are read only after aboutToShow is emitted by hand; no menu is actually
// shown.
void TestListsMenu::commandsOfUnbuiltFormsAreDisabled()
{
    JournalFixture f;
    Window w(f);
    KeptForms forms;
    emit w->mLists->aboutToShow();
    // Separators are skipped. The QVERIFY2 message names the action whose state differs from its
    // membership in kBuilt.
    for (QAction* action : w->mLists->actions())
        if (!action->isSeparator())
            QVERIFY2(action->isEnabled() == kBuilt.contains(action->objectName()),
                     qPrintable(action->objectName()));
}

// One row per list command in kBuilt, except the two browsers.
void TestListsMenu::eachBuiltListOpens_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("form");
    // The Hint the list holds once shown: the menu's mode, or empty for the
    // lists that clear it when shown.
    QTest::addColumn<QString>("mode");
    // Two examples of the mode column: N1 expects ListCountry with an empty Hint, and N22 expects
    // ListStreet with "ShowAll" instead of "Edit".
    QTest::newRow("N47") << "N47"
                         << "ListTypeParameter"
                         << "Edit";
    QTest::newRow("N52") << "N52"
                         << "ListTypeUnit"
                         << "Edit";
    QTest::newRow("N1") << "N1"
                        << "ListCountry"
                        << "";
    QTest::newRow("N2") << "N2"
                        << "ListArea"
                        << "Edit";
    QTest::newRow("N5") << "N5"
                        << "ListRegion"
                        << "Edit";
    QTest::newRow("N13") << "N13"
                         << "ListAdvice"
                         << "Edit";
    QTest::newRow("N21") << "N21"
                         << "ListPlace"
                         << "Edit";
    QTest::newRow("N22") << "N22"
                         << "ListStreet"
                         << "ShowAll";
    QTest::newRow("N3") << "N3"
                        << "ListFirm"
                        << "Edit";
    QTest::newRow("N7") << "N7"
                        << "ListPeople"
                        << "Edit";
    QTest::newRow("N70") << "N70"
                         << "ListDepartment"
                         << "";
    QTest::newRow("N23") << "N23"
                         << "ListWorking"
                         << "";
    QTest::newRow("N24") << "N24"
                         << "ListBankscores"
                         << "";
    QTest::newRow("N38") << "N38"
                         << "ListDoc"
                         << "Edit";
    QTest::newRow("N40") << "N40"
                         << "ListWork"
                         << "Edit";
    QTest::newRow("N10") << "N10"
                         << "ListBank"
                         << "Edit";
    QTest::newRow("N32") << "N32"
                         << "ListTypeWork"
                         << "";
    QTest::newRow("N26") << "N26"
                         << "ListTypeStreet"
                         << "Edit";
    QTest::newRow("N69") << "N69"
                         << "ListTypeTask"
                         << "";
    QTest::newRow("N71") << "N71"
                         << "ListTypeAgreement"
                         << "";
    QTest::newRow("N27") << "N27"
                         << "ListTypePlace"
                         << "Edit";
    QTest::newRow("N8") << "N8"
                        << "ListTypeWorking"
                        << "";
    QTest::newRow("N9") << "N9"
                        << "ListTypeActivity"
                        << "Edit";
    QTest::newRow("N39") << "N39"
                         << "ListTypeAgrState"
                         << "";
    QTest::newRow("N25") << "N25"
                         << "ListTypeFirm"
                         << "Edit";
    QTest::newRow("N29") << "N29"
                         << "ListTypeDoc"
                         << "";
}

// Exactly one driver is queued. It records the objectName, the Hint and the row count, and then
// closes the dialog. A list that opened its editor first would use up the driver itself, so opened
// would name the editor and not match the form.
void TestListsMenu::eachBuiltListOpens()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, mode);
    JournalFixture f;
    // Without the seeded rows the lists would be empty; emptyUnitListShowsItsEditorFirst shows
    // that an empty list can open its editor first.
    seedEveryList(f);
    Window w(f);
    KeptForms forms;
    DialogScript script;
    QString opened, held;
    // rows starts at -1, so a driver that never ran also fails the row check, on top of
    // finished().
    int rows = -1;
    script->modal(drive([&](QDialog& dialog) {
        opened = dialog.objectName();
        held = static_cast<TForm&>(dialog).Hint;
        // The cast assumes a DirectoryListForm; the comparison of opened with form is what
        // confirms which dialog was actually driven.
        rows = static_cast<DirectoryListForm&>(dialog).dataset().RecordCount();
        dialog.close();
    }));
    // The command is looked up by its objectName among the menu's children; QVERIFY stops if the
    // row names a command the menu lacks.
    QAction* command = w->mLists->findChild<QAction*>(item);
    QVERIFY(command);
    command->trigger();
    QVERIFY(script->finished());
    QCOMPARE(opened, form);
    QCOMPARE(held, mode);
    QCOMPARE(rows, 1);
}

// No rows are seeded, so ListTypeUnit has nothing to show. The first driver belongs to the list
// and the second to the editor that the list opens at once. The list's driver runs only after the
// editor's driver, so order names the editor first.
void TestListsMenu::emptyUnitListShowsItsEditorFirst()
{
    JournalFixture f;
    Window w(f);
    KeptForms forms;
    DialogScript script;
    QStringList order;
    script->modal(drive([&](QDialog& dialog) { order.append(dialog.objectName()); }));
    script->modal(drive([&](QDialog& dialog) {
        order.append(dialog.objectName() + u' ' + static_cast<TForm&>(dialog).Hint);
        // SpeedButton2Click leaves the editor without a new row, and control returns to the list's
        // pending driver.
        static_cast<DirectoryEditForm&>(dialog).SpeedButton2Click();
    }));
    w->mLists->findChild<QAction*>(QStringLiteral("N52"))->trigger();
    QCOMPARE(order, (QStringList{"NewTypeUnit New", "ListTypeUnit"}));
}

// Collections, sections and four levels of subsections: "Ok" goes down,
// "Cancel" shows the level above again on the row entered there last; at
// the fourth level "Ok" shows the same level again.
void TestListsMenu::catalogueBrowserWalksFourLevels()
{
    // Binds the three catalogue form names to StandIn types, so the browser opens StandIn dialogs
    // for the script to drive instead of the real lists.
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TListService"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TListServiceLst"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TListServiceLnk"));
    JournalFixture f;
    // A single collection, with id 1, that every section below belongs to.
    f.db->exec(QStringLiteral("INSERT INTO Service (ID_Service, Name) VALUES (1, 'Збірник')"));
    // A top section 10, its chain 11 > 12 > 13 > 14, and 15 beside 11.
    const QList<QVariantList> sections = {{10, 1, QVariant(QMetaType(QMetaType::Int)), 1},
                                          {11, 1, 10, 1},
                                          {15, 1, 10, 2},
                                          {12, 1, 11, 1},
                                          {13, 1, 12, 1},
                                          {14, 1, 13, 1}};
    // The columns are key, collection, parent link and Number. The Int-typed null QVariant binds
    // NULL as the parent of 10, making it a top section. 11 has Number 1 and 15 has Number 2, so
    // 11 comes first under 10.
    for (const QVariantList& row : sections)
        f.db->exec(QStringLiteral("INSERT INTO ServiceList (ID_ServiceList, ID_Service, "
                                  "ID_ServiceLnk, Number) VALUES (?, ?, ?, ?)"),
                   row);
    Window w(f, true);
    KeptForms forms;
    emit w->mLists->aboutToShow();
    QAction* command = w->mLists->findChild<QAction*>(QStringLiteral("mListService"));
    QVERIFY(command->isEnabled());
    DialogScript script;
    // Cleared because g_shown is shared with estimateTemplatesBrowser.
    g_shown.clear();
    const QString ok = QStringLiteral("Ok"), cancel = QStringLiteral("Cancel");
    const QString collections = QStringLiteral("Service"), top = QStringLiteral("ServiceLst"),
                  sub = QStringLiteral("ServiceLnk");
    // The walk traced: Service Ok, ServiceLst Ok, then subsections 11, 12, 13 and 14 with Ok. The
    // fourth level shows 14 again, Cancel climbs back through 14, 13 and 12, and the custom driver
    // below handles the return to 11.
    queueStandIns(*script, {ok}, collections);
    queueStandIns(*script, {ok}, top);
    // Level 1 opens on its first row (11); down to 14, then once more at level 4.
    queueStandIns(*script, {ok, ok, ok, ok, cancel, cancel, cancel}, sub);
    // Back at level 1: the user moves to 15 there and goes down (nothing below), then up.
    script->modal(drive([&](QDialog& dialog) {
        // The key is logged before the move, so this entry reads 11, the row entered last at that
        // level.
        Dataset& rows = *DM4()->TbServiceLnk;
        g_shown.append({sub, static_cast<TForm&>(dialog).Hint,
                        rows.FieldByName(QStringLiteral("ID_ServiceList")).AsInteger()});
        // QVERIFY inside the lambda only returns from the driver. The failure is still recorded,
        // and the walk comparison then fails too.
        QVERIFY(rows.Locate(QStringLiteral("ID_ServiceList"), 15));
        static_cast<TForm&>(dialog).Hint = ok;
    }));
    // The two Cancels answer the empty level below 15 (logged with current 0) and then level 1
    // shown again on 15.
    queueStandIns(*script, {cancel, cancel}, sub);
    queueStandIns(*script, {cancel}, top);
    queueStandIns(*script, {cancel}, collections);
    // The whole walk runs inside this one call through nested modal loops; finished() confirms
    // every queued driver was used.
    command->trigger();
    QVERIFY(script->finished());
    QStringList walk;
    for (const Shown& shown : g_shown)
        walk.append(QStringLiteral("%1 %2 %3").arg(shown.form, shown.mode).arg(shown.current));
    QCOMPARE(walk,
             (QStringList{"Service Select 0", "ServiceLst Select 0", "ServiceLnk Select 11",
                          "ServiceLnk Select 12", "ServiceLnk Select 13", "ServiceLnk Select 14",
                          "ServiceLnk Select 14", "ServiceLnk Select 13", "ServiceLnk Select 12",
                          "ServiceLnk Select 11", "ServiceLnk Select 0", "ServiceLnk Select 15",
                          "ServiceLst Select 0", "Service Select 0"}));
}

// A two-level browser: Srv is shown to select, Ok opens SrvLnk with Hint "Edit", and Cancel there
// returns to Srv in "Select", where Cancel ends the walk.
void TestListsMenu::estimateTemplatesBrowser()
{
    FormRegistry::registerName<StandIn<4>>(QStringLiteral("TListSrv"));
    FormRegistry::registerName<StandIn<5>>(QStringLiteral("TListSrvLnk"));
    JournalFixture f;
    Window w(f);
    KeptForms forms;
    emit w->mLists->aboutToShow();
    QAction* command = w->mLists->findChild<QAction*>(QStringLiteral("mListSrv"));
    QVERIFY(command->isEnabled());
    DialogScript script;
    g_shown.clear();
    // The three answers are queued in the order the forms open; the walk must use up exactly these
    // three.
    queueStandIns(*script, {QStringLiteral("Ok")}, QStringLiteral("Srv"));
    queueStandIns(*script, {QStringLiteral("Cancel")}, QStringLiteral("SrvLnk"));
    queueStandIns(*script, {QStringLiteral("Cancel")}, QStringLiteral("Srv"));
    command->trigger();
    QVERIFY(script->finished());
    QStringList walk;
    for (const Shown& shown : g_shown)
        walk.append(shown.form + u' ' + shown.mode);
    QCOMPARE(walk, (QStringList{"Srv Select", "SrvLnk Edit", "Srv Select"}));
}

void TestListsMenu::gridFonts_data()
{
    // An empty name or size means the machine value is not written at all, rather than being
    // written as an empty string.
    QTest::addColumn<QString>("name"); // empty: no value
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    // The expected family is computed where the test runs, so the fallback rows match that
    // platform's general font.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QTest::newRow("no values: the system's sans face, 8") << ""
                                                          << "" << system << 8;
    // A stored "MS Sans Serif" is not used as a family: the grids get the system family, but the
    // stored size 10 is kept.
    QTest::newRow("the classic default face") << "MS Sans Serif"
                                              << "10" << system << 10;
    QTest::newRow("a face and a size") << "DejaVu Serif"
                                       << "12"
                                       << "DejaVu Serif" << 12;
}

// Machine values are written before the Window is built. ApplyGridFonts is then called directly,
// and every one of the four grids must show the same family and point size.
void TestListsMenu::gridFonts()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, family);
    QFETCH(int, points);
    JournalFixture f;
    if (!name.isEmpty())
        StartupFixture::setMachineValue(QStringLiteral("FontName"), name);
    if (!size.isEmpty())
        StartupFixture::setMachineValue(QStringLiteral("FontSize"), size);
    Window w(f);
    KeptForms forms;
    w->ApplyGridFonts();
    for (DbGrid* grid : {w->DBGridAgreement, w->DBGridPayment, w->DBGridTaxBlank, w->DBGridTask}) {
        QCOMPARE(grid->font().family(), family);
        QCOMPARE(grid->font().pointSize(), points);
    }
}

VORN_DB_TEST_MAIN(TestListsMenu)
#include "tst_lists_menu.moc"
