#include "MainWindowFixture.h"
#include "data/JournalFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"

#include "data/FSetup.h"
#include "platform/settings/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbGridLayout.h"
#include "shell/AgreementQuery.h"
#include "shell/FMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kIni = QStringLiteral("vorn2.ini");
const QString kInterface = QStringLiteral("Интерфейс");

// The seeded journal: four agreements of two executor firms, named by their
// invoice numbers, whose order by invoice number is also their order here.
struct Journal
{
    int firmA = 0, firmB = 0;
    int a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    int categoryA = 0, categoryB = 0; // B lies below A
    int stateSigned = 7, stateClosed = 8;

    void seed(JournalFixture& f)
    {
        const QDate today = QDate::currentDate();
        firmA = f.addFirm(QStringLiteral("Альфа"));
        firmB = f.addFirm(QStringLiteral("Бета"));
        categoryA = f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, ?)"),
                             {QStringLiteral("Землевпорядкування")}, QStringLiteral("ID_AgrTree"));
        categoryB = f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (?, ?)"),
                             {categoryA, QStringLiteral("Поділ")}, QStringLiteral("ID_AgrTree"));
        f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
                   {stateSigned, QStringLiteral("Підписано")});
        f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
                   {stateClosed, QStringLiteral("Закрито")});
        const int survey =
            f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
                     {QStringLiteral("Топозйомка")}, QStringLiteral("ID_TypeAgreement"));
        const int inventory =
            f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
                     {QStringLiteral("Інвентаризація")}, QStringLiteral("ID_TypeAgreement"));
        const QVariant none;
        // Overdue, in work, a person's, no state.
        a1 = add(f, {QStringLiteral("1/5"), firmA, QStringLiteral("Іваненко Петро"), 1, 0.0, 500.0,
                     today.addDays(-10), today.addDays(-20), 10, none, 0, categoryA,
                     today.addDays(-30), survey, none});
        // In work with a long term, a firm's, made today.
        a2 = add(f, {QStringLiteral("12/5"), firmA, QStringLiteral("O'Brien Ltd"), 3, 300.0, 900.0,
                     today, today.addDays(-2), 30, none, stateSigned, categoryB, today, inventory,
                     none});
        // Finished.
        a3 = add(f, {QStringLiteral("3/12/5"), firmB, QStringLiteral("ТОВ Вектор"), 3, 1000.0,
                     100.0, today.addDays(-50), today.addDays(-40), 20, today.addDays(-5),
                     stateClosed, none, today.addDays(-100), none, none});
        // Soft-deleted.
        a4 = add(f, {QStringLiteral("7/5"), firmB, QStringLiteral("Стара угода"), 3, none, 50.0,
                     today.addDays(-3), none, none, none, none, none, today.addDays(-1), none, 1});
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) VALUES "
                                  "(?, ?, ?)"),
                   {a1, QStringLiteral("вул. Шевченка, 5"), 1200.0});
        f.db->exec(QStringLiteral("UPDATE Agreement SET Akt_Date = ? WHERE ID_Agreement = ?"),
                   {today, a2});
    }

    // Score_Num, Reg_Firm, Cust_Name, Cust_TypeUser, Sum_Real, Sum_Full,
    // Score_Date (also the agreement and term dates), Date_Start, Termin,
    // Date_Finish, ID_TypeAgrState, ID_AgrTree, Created, ID_TypeAgreement, fDelete
    static int add(JournalFixture& f, const QVariantList& v)
    {
        const QVariantList binds = {v[0], v[1], v[2], v[3],  v[4],  v[5],  v[6],  v[6], v[6],
                                    v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14]};
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, Cust_Name, Cust_TypeUser, "
                           "Sum_Real, Sum_Full, Score_Date, Agreement_Date, Termin_Date, "
                           "Date_Start, Termin, Date_Finish, ID_TypeAgrState, ID_AgrTree, Created, "
                           "ID_TypeAgreement, fDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?)"),
            binds, QStringLiteral("ID_Agreement"));
    }
    // An agreement "0/1" of today, as another workstation adds it after the list was read.
    void addFromAnotherWorkstation(JournalFixture& f) const
    {
        add(f, {QStringLiteral("0/1"), firmA, QStringLiteral("Новий"), 1, QVariant(), 1.0,
                QDate::currentDate(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QDate::currentDate(), QVariant(), QVariant()});
    }
};

QStringList allFiles()
{
    return {QStringLiteral("vorn2.ini"),     QStringLiteral("vorn2agr.fbg"),
            QStringLiteral("vorn2pay.fbg"),  QStringLiteral("vorn2tax.fbg"),
            QStringLiteral("vorn2task.fbg"), QStringLiteral("vorn2.sql"),
            QStringLiteral("vorn2pay.sql"),  QStringLiteral("vorn2tax.sql")};
}

QStringList existing(const JournalFixture& f)
{
    QStringList found;
    for (const QString& name : allFiles())
        if (QFileInfo::exists(f.startup.work.filePath(name)))
            found.append(name);
    return found;
}

using Apply = std::function<void(Window&, const Journal&)>;

struct FilterCase
{
    const char* name;
    Apply apply;
    QStringList shown;
};

void typeInto(QComboBox* combo, const QString& text)
{
    combo->setFocus();
    TestSupport::typeText(combo, text);
}

// Types a filter text and applies it with Enter.
void typeFilter(QComboBox* combo, const char* text)
{
    typeInto(combo, QString::fromUtf8(text));
    QTest::keyClick(combo, Qt::Key_Return);
}

// An entry chosen from a filter's list, then "Відбір даних".
Apply pickAndSelect(QComboBox* TMain::*list, const QString& text)
{
    return [=](Window& w, const Journal&) {
        pick(w.main.get()->*list, text);
        w->sbSelect->click();
    };
}

QList<FilterCase> filterCases()
{
    const QDate today = QDate::currentDate();
    auto range = [](QDateEdit* from, QDateEdit* to, QDate a, QDate b) {
        from->setDate(a);
        to->setDate(b);
        QTest::keyClick(from, Qt::Key_Right); // typing ticks the filter
    };
    return {
        {"no filter", [](Window&, const Journal&) {}, {"1/5", "12/5", "3/12/5", "7/5"}},
        {"executor firm",
         [](Window& w, const Journal&) { pick(w->cbRegFirm, QStringLiteral("Альфа")); },
         {"1/5", "12/5"}},
        {"all firms",
         [](Window& w, const Journal&) { pick(w->cbRegFirm, QStringLiteral("Весь список")); },
         {"1/5", "12/5", "3/12/5", "7/5"}},
        {"overdue", [](Window& w, const Journal&) { w->sbFilterDebt->click(); }, {"1/5"}},
        {"in work", [](Window& w, const Journal&) { w->sbFilterInWork->click(); }, {"1/5", "12/5"}},
        {"finished", [](Window& w, const Journal&) { w->sbFilterFinish->click(); }, {"3/12/5"}},
        {"deleted", [](Window& w, const Journal&) { w->sbFilterDel->click(); }, {"7/5"}},
        {"last week", [](Window& w, const Journal&) { w->sbFilterLast->click(); }, {"12/5", "7/5"}},
        {"quick button raised again",
         [](Window& w, const Journal&) {
             w->sbFilterFinish->click();
             w->sbFilterFinish->click();
         },
         {"1/5", "12/5", "3/12/5", "7/5"}},
        {"address, other letter case",
         [](Window& w, const Journal&) {
             typeInto(w->sbAddress, QStringLiteral("шевЧЕНКА"));
             QTest::keyClick(w->sbAddress, Qt::Key_Return);
         },
         {"1/5"}},
        {"subject",
         [](Window& w, const Journal&) {
             typeInto(w->sbTypeAgreement, QStringLiteral("топо"));
             w->RefreshAgreements(0);
         },
         {"1/5"}},
        {"customer with a quote",
         [](Window& w, const Journal&) {
             typeInto(w->sbCustomer, QStringLiteral("o'brien"));
             QTest::keyClick(w->sbCustomer, Qt::Key_Return);
         },
         {"12/5"}},
        // Typed text is taken literally by every text filter, on both engines.
        {"customer, percent",
         [](Window& w, const Journal&) { typeFilter(w->sbCustomer, "%"); },
         {}},
        {"customer, underscore",
         [](Window& w, const Journal&) { typeFilter(w->sbCustomer, "_"); },
         {}},
        {"customer, backslashes",
         [](Window& w, const Journal& j) {
             w.f.db->exec(
                 QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
                 {QStringLiteral("C:\\Data\\"), j.a3});
             w.f.db->exec(
                 QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
                 {QStringLiteral("C:Data"), j.a1});
             typeFilter(w->sbCustomer, "c:\\data\\");
         },
         {"3/12/5"}},
        {"address, percent", [](Window& w, const Journal&) { typeFilter(w->sbAddress, "%"); }, {}},
        {"subject, underscore",
         [](Window& w, const Journal&) { typeFilter(w->sbTypeAgreement, "_"); },
         {}},
        {"department code, percent",
         [](Window& w, const Journal&) {
             Setup().cbFormat1->setCurrentIndex(0);
             Setup().cbFormat2->setCurrentIndex(4);
             Setup().cbFormat3->setCurrentIndex(2);
             typeFilter(w->sbNum, "%");
         },
         {}},
        {"with a state",
         pickAndSelect(&TMain::sbTypeState, QStringLiteral("з станом запису")),
         {"12/5", "3/12/5"}},
        {"without a state",
         pickAndSelect(&TMain::sbTypeState, QStringLiteral("без станоу запису")),
         {"1/5", "7/5"}},
        {"without a state of one firm",
         [](Window& w, const Journal&) {
             pick(w->sbTypeState, QStringLiteral("без станоу запису"));
             pick(w->cbRegFirm, QStringLiteral("Альфа"));
         },
         {"1/5"}},
        {"state by name",
         pickAndSelect(&TMain::sbTypeState, QStringLiteral("Підписано")),
         {"12/5"}},
        {"with a category",
         pickAndSelect(&TMain::sbTypeTree, QStringLiteral("з категорією запису")),
         {"1/5", "12/5"}},
        {"without a category",
         pickAndSelect(&TMain::sbTypeTree, QStringLiteral("без категорії запису")),
         {"3/12/5", "7/5"}},
        {"category by name", pickAndSelect(&TMain::sbTypeTree, QStringLiteral("Поділ")), {"12/5"}},
        {"invoice date, both limits",
         [today, range](Window& w, const Journal&) {
             range(w->pScore_date1, w->pScore_date2, today.addDays(-10), today);
             QTest::keyClick(w->pScore_date2, Qt::Key_Return);
         },
         {"1/5", "12/5", "7/5"}},
        {"invoice date, one day",
         [today, range](Window& w, const Journal&) {
             range(w->pScore_date1, w->pScore_date2, today.addDays(-10), today.addDays(-10));
             QTest::keyClick(w->pScore_date1, Qt::Key_Return);
         },
         {"1/5"}},
        {"act date",
         [today, range](Window& w, const Journal&) {
             range(w->pAkt_Date1, w->pAkt_Date2, today, today);
             w->sbSelect->click();
         },
         {"12/5"}},
        {"start date",
         [today, range](Window& w, const Journal&) {
             range(w->pDate_Start1, w->pDate_Start2, today.addDays(-45), today.addDays(-15));
             w->sbSelect->click();
         },
         {"1/5", "3/12/5"}},
        {"hand-over date tests the term",
         [today, range](Window& w, const Journal&) {
             range(w->pDate_Finish1, w->pDate_Finish2, today.addDays(-60), today.addDays(-40));
             w->sbSelect->click();
         },
         {"3/12/5"}},
        {"department code first",
         [](Window& w, const Journal&) {
             Setup().cbFormat1->setCurrentIndex(4);
             Setup().cbFormat2->setCurrentIndex(0);
             Setup().cbFormat3->setCurrentIndex(2);
             typeInto(w->sbNum, QStringLiteral("12"));
             QTest::keyClick(w->sbNum, Qt::Key_Return);
         },
         {"12/5"}},
        {"department code second",
         [](Window& w, const Journal&) {
             Setup().cbFormat1->setCurrentIndex(0);
             Setup().cbFormat2->setCurrentIndex(4);
             Setup().cbFormat3->setCurrentIndex(2);
             typeInto(w->sbNum, QStringLiteral("12"));
             QTest::keyClick(w->sbNum, Qt::Key_Return);
         },
         {"3/12/5"}},
        {"category branch",
         [](Window& w, const Journal& j) {
             w.f.dm1->FilterTreeIds = QStringLiteral("%1, %2").arg(j.categoryA).arg(j.categoryB);
             w->RefreshAgreements(0);
         },
         {"1/5", "12/5"}},
        {"category without branch",
         [](Window& w, const Journal& j) {
             w.f.dm1->FilterTreeIds = QStringLiteral("0");
             w.f.dm1->FilterTree = j.categoryB;
             w->RefreshAgreements(0);
         },
         {"12/5"}},
        {"a branch text that is no list of keys",
         [](Window& w, const Journal& j) {
             w.f.dm1->FilterTreeIds = QStringLiteral("%1) Or (1=1").arg(j.categoryA);
             w.f.dm1->FilterTree = j.categoryB;
             w->RefreshAgreements(0);
         },
         {"12/5"}},
    };
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase() { JournalTemplate::drop(); }

    void firstStartShowsJournal();
    void customerListFirmsThenPersonsInTheAlphabet();
    void filters_data();
    void otherProgramsDatesInTheDayFilter();
    void filters();
    void filtersWithoutDeleteRight_data();
    void filtersWithoutDeleteRight();
    void typingTicksItsFilter();
    void refusedFilterDateChangesNothing();
    void sortButtons_data();
    void sortButtons();
    void oneAgreementFromAnyPage();
    void refreshKeepsRow();
    void sortOrdersTheRowsHeld();
    void buttonsShowTheDatabaseNow_data();
    void buttonsShowTheDatabaseNow();
    void widenedListIsInTheQueryOrder_data();
    void widenedListIsInTheQueryOrder();
    void quickButtonThinsTheWholeList_data();
    void quickButtonThinsTheWholeList();
    void rightsOnCommands_data();
    void rightsOnCommands();
    void hiddenSums();
    void stateSavedAndRestored();
    void filterOutsideCodePageSurvivesRestart();
    void iniValuesOutOfRange();
    void exitCancelledSavesNothing();
    void stoppedStartClosesSilently();
    void unfinishedStartForgetsLogin();
    void sortButtonPlaces();
    void otherPagesShowTheirRows();
    void amountsShownAsAmounts();
};

void TestMainWindow::init()
{
    Setup().cbShowScore->setChecked(true);
}

void TestMainWindow::firstStartShowsJournal()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    QCOMPARE(existing(f), QStringList());
    // Defaults of a first run.
    QVERIFY(w->sbSortScore->isChecked());
    // The sort buttons are drawn as buttons; the active one carries the arrow.
    for (QToolButton* sort : {w->sbSortScore, w->sbSortCustomer, w->sbSortDate2})
        QVERIFY(!sort->autoRaise());
    QCOMPARE(w->sbSortScore->arrowType(), Qt::DownArrow);
    QCOMPARE(w->sbSortCustomer->arrowType(), Qt::NoArrow);
    w->sbSortCustomer->setChecked(true);
    QCOMPARE(w->sbSortCustomer->arrowType(), Qt::DownArrow);
    QCOMPARE(w->sbSortScore->arrowType(), Qt::NoArrow);
    w->sbSortScore->setChecked(true);
    QVERIFY(w->tbShowFilter->isChecked());
    QVERIFY(w->pFilterAgreement->isVisibleTo(&*w));
    for (QCheckBox* box : {w->cbScore_date, w->cbAddress, w->cbNum})
        QVERIFY(!box->isChecked());
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    QCOMPARE(w->rightPanelWidth(), 200);
    QCOMPARE(w.shown(), QStringList({"1/5", "12/5", "3/12/5", "7/5"}));
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(w->StatusPanels.last()->text().left(14), QStringLiteral("Пользователь: "));
    // Some executor firm is chosen: the first agreement's.
    QCOMPARE(w->cbRegFirm->itemText(0), QStringLiteral("Весь список"));
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Альфа"));
    QCOMPARE(f.dm1->FilterRegFirm, j.firmA);
    // The panel's lists are filled: firm customers first.
    QCOMPARE(w->sbTypeState->itemText(1), QStringLiteral("без станоу запису"));
    QVERIFY(w->sbTypeTree->findText(QStringLiteral("Поділ")) >= 2);
    QCOMPARE(w->sbCustomer->itemText(w->sbCustomer->count() - 1), QStringLiteral("Іваненко Петро"));
    // The panel under the grid shows the current agreement and its plot.
    const QLineEdit* address = w->findChild<QWidget*>(QStringLiteral("PanelAgreement"))
                                   ->findChild<QLineEdit*>(QStringLiteral("edAddress"));
    QCOMPARE(address->text(), QStringLiteral("вул. Шевченка, 5"));
}

// The customer list of the filter panel: every firm customer's name once, in
// the Ukrainian alphabet with its case, then every person customer's; a name
// of both kinds in both parts; no empty name and no customer of no kind.
void TestMainWindow::customerListFirmsThenPersonsInTheAlphabet()
{
    JournalFixture f;
    const QList<QPair<QVariant, QVariant>> customers = {{"Явір", 3},
                                                        {"Ґрунт", 4},
                                                        {"Гамма", 3},
                                                        {"Євро", 3},
                                                        {"Еко", 4},
                                                        {"альфа", 3},
                                                        {"Альфа", 3},
                                                        {"Іскра", 4},
                                                        {"Їжак", 3},
                                                        {"Интер", 3},
                                                        {"Шевченко Тарас", 1},
                                                        {"Іваненко Петро", 2},
                                                        {"Бондар Олена", 1},
                                                        {"Альфа", 1},
                                                        {QVariant(), 1},
                                                        {"", 3},
                                                        {"Без виду", QVariant()}};
    // Each customer has several agreements.
    for (int copy = 0; copy < 3; ++copy)
        for (const auto& [name, kind] : customers)
            f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Cust_Name, Cust_TypeUser) "
                                      "VALUES (?, ?, ?)"),
                       {QString::number(copy), name, kind});
    Window w(f);
    QStringList items;
    for (int i = 0; i < w->sbCustomer->count(); ++i)
        items.append(w->sbCustomer->itemText(i));
    QCOMPARE(items, QStringList({"альфа", "Альфа", "Гамма", "Ґрунт", "Еко", "Євро", "Интер",
                                 "Іскра", "Їжак", "Явір", "Альфа", "Бондар Олена", "Іваненко Петро",
                                 "Шевченко Тарас"}));
}

void TestMainWindow::filters_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");
    const QList<FilterCase> cases = filterCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i << cases[i].shown;
}

void TestMainWindow::filters()
{
    QFETCH(int, index);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    filterCases().at(index).apply(w, j);
    QCOMPARE(w.shown(), shown);
}

// The invoice-date filter lists the agreements of its days also where
// another program left their dates as texts of other forms in a SQLite
// catalogue ("15.06.2024", "2024-06-01", "2024-06-01T00:00:00"): among 92
// days of three months, those of June, as on PostgreSQL.
void TestMainWindow::otherProgramsDatesInTheDayFilter()
{
    JournalFixture f;
    const bool sqlite = f.params.engine == Engine::SQLite;
    QStringList june;
    for (int day = 0; day < 92; ++day) {
        const QDate date = QDate(2024, 5, 1).addDays(day);
        static const char* const forms[] = {"dd.MM.yyyy", "yyyy-MM-dd", "yyyy-MM-ddT00:00:00"};
        const QString number = date.toString(QStringLiteral("yyyy-MM-dd"));
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm) "
                                  "VALUES (?, ?, 1)"),
                   {number, sqlite ? QVariant(date.toString(QLatin1String(forms[day % 3])))
                                   : QVariant(date)});
        if (date.month() == 6)
            june.append(number);
    }
    Window w(f);
    w.allFirms();
    w->pScore_date1->setDate(QDate(2024, 6, 1));
    w->pScore_date2->setDate(QDate(2024, 6, 30));
    QTest::keyClick(w->pScore_date1, Qt::Key_Right); // typing ticks the filter
    QTest::keyClick(w->pScore_date2, Qt::Key_Return);
    QVERIFY(w->cbScore_date->isChecked());
    QCOMPARE(w.shown(), june);
}

void TestMainWindow::filtersWithoutDeleteRight_data()
{
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no filter") << "" << QStringList{"1/5", "12/5", "3/12/5"};
    QTest::newRow("deleted") << "sbFilterDel" << QStringList();
    QTest::newRow("last week") << "sbFilterLast" << QStringList{"12/5"};
}

void TestMainWindow::filtersWithoutDeleteRight()
{
    QFETCH(QString, quick);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Journal j;
    j.seed(f);
    QList<int> rights;
    for (int code : {60, 70, 71, 72, 73, 74, 75, 76, 171, 172, 173})
        rights.append(code);
    f.keepRights(rights);
    Window w(f);
    w.allFirms();
    if (quick.isEmpty())
        w->RefreshAgreements(0);
    else
        w->findChild<QToolButton*>(quick)->click();
    QCOMPARE(w.shown(), shown);
    w->RefreshAgreements(j.a4);
    QVERIFY(w.shown().isEmpty());
}

void TestMainWindow::typingTicksItsFilter()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    const int before = w.list().RecordCount();
    QTest::keyClick(w->pAgreement_date2, Qt::Key_Left);
    QVERIFY(w->cbAgreement_date->isChecked());
    QCOMPARE(w.list().RecordCount(), before); // only Enter applies it
    typeInto(w->sbCustomer, QStringLiteral("x"));
    QVERIFY(w->cbCustomer->isChecked());
    pick(w->sbTypeTree, QStringLiteral("Поділ"));
    QVERIFY(w->cbTypeTree->isChecked());
    // Unticking stays in the user's hands.
    w->cbCustomer->setChecked(false);
    pick(w->sbTypeTree, QStringLiteral("з категорією запису"));
    QVERIFY(!w->cbCustomer->isChecked());
}

// A filter date typed as no date and Enter: the message, and the list as it
// was, also when the Enter that closes the message is let go in the box.
// A date typed afterwards and Enter applies the filter.
void TestMainWindow::refusedFilterDateChangesNothing()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    const QStringList before = w.shown();
    QVERIFY(!before.isEmpty());
    DialogScript script;
    script->answer(mrOk);
    TestSupport::tabInto(w->pScore_date1);
    TestSupport::typeKeys(w->pScore_date1, QStringLiteral("31.02.2008"));
    QTest::keyClick(w->pScore_date1, Qt::Key_Return);
    QTest::keyRelease(w->pScore_date1, Qt::Key_Return);
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(),
             QStringList{QStringLiteral("'31.02.2008' не верный формат даты")});
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    QCOMPARE(w.shown(), before);
    TestSupport::typeKeys(w->pScore_date1,
                          QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy")));
    QTest::keyClick(w->pScore_date1, Qt::Key_Return);
    QCOMPARE(w.shown(), (QStringList{"1/5", "12/5", "7/5"}));
}

void TestMainWindow::sortButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("creation") << "sbSortID" << 0 << QStringList{"1/5", "12/5", "3/12/5", "7/5"};
    QTest::newRow("invoice") << "sbSortScore" << 2 << QStringList{"1/5", "12/5", "3/12/5", "7/5"};
    QTest::newRow("sum: real, else full")
        << "sbSortSumm" << 6 << QStringList{"7/5", "12/5", "1/5", "3/12/5"};
    // Ukrainian order: Cyrillic names before Latin ones.
    QTest::newRow("customer") << "sbSortCustomer" << 5
                              << QStringList{"1/5", "7/5", "3/12/5", "12/5"};
    QTest::newRow("invoice date") << "sbSortScoreDate" << 8
                                  << QStringList{"3/12/5", "1/5", "7/5", "12/5"};
}

void TestMainWindow::sortButtons()
{
    QFETCH(QString, button);
    QFETCH(int, stored);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Journal j;
    j.seed(f);
    {
        Window w(f);
        w.allFirms();
        w->sbSortTree->click(); // another order first
        w->findChild<QToolButton*>(button)->click();
        QCOMPARE(w.shown(), shown);
        QCOMPARE(w->SortGroup->checkedButton()->objectName(), button);
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    QCOMPARE(IniFile(f.startup.work.filePath(kIni))
                 .readInteger(kInterface, QStringLiteral("Сортировка записей"), -1),
             stored);
    // The next start lists the journal in the saved order.
    Window again(f);
    QCOMPARE(again.shown(), shown);
    QCOMPARE(again->SortGroup->checkedButton()->objectName(), button);
}

void TestMainWindow::oneAgreementFromAnyPage()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    w->sbFilterFinish->click();
    w->PageControl1->setCurrentIndex(1);
    w->RefreshAgreements(0); // another page in view: nothing happens
    QCOMPARE(w.shown(), QStringList{"3/12/5"});
    w->RefreshAgreements(j.a2);
    QCOMPARE(w.shown(), QStringList{"12/5"});
}

void TestMainWindow::refreshKeepsRow()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a3));
    // Another workstation adds an agreement; the refresh shows it and stays on the row.
    j.addFromAnotherWorkstation(f);
    w->SpeedButton3->click();
    QCOMPARE(w.shown().first(), QStringLiteral("0/1"));
    QCOMPARE(w.currentKey(), j.a3);
    QCOMPARE(w->cbRegFirm->itemText(0), QStringLiteral("Весь список"));
    // The firm filter chose no firm: the refresh shows the current agreement's.
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Бета"));
    w.allFirms();
    // A new filter keeps the row while it is listed, else the first row.
    w->sbFilterFinish->click();
    QCOMPARE(w.currentKey(), j.a3);
    w->sbFilterInWork->click();
    QCOMPARE(w.currentKey(), j.a1);
}

// A new order sorts the rows the list holds and keeps its row while the
// database shows no change since they were read; the same order again, a
// refresh or a filter reads the list again.
void TestMainWindow::sortOrdersTheRowsHeld()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    // The same rows, not read again.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a3));
    const Bookmark held = w.list().GetBookmark();
    w->sbSortSumm->click();
    QCOMPARE(w.shown(), QStringList({"7/5", "12/5", "1/5", "3/12/5"}));
    QCOMPARE(w.currentKey(), j.a3);
    QVERIFY(w.list().BookmarkValid(held));
    QVERIFY(
        w.list().CommandText().endsWith(AgreementQuery::orderClause(AgreementFilter::SortSumm)));
    w->sbSortSumm->click();
    QVERIFY(!w.list().BookmarkValid(held));
    QCOMPARE(w.shown().size(), 4);
    QCOMPARE(w.currentKey(), j.a3);
    w->sbSortCustomer->click();
    QCOMPARE(w.shown().size(), 4);
    QCOMPARE(w.currentKey(), j.a3);
    w->sbFilterFinish->click();
    QCOMPARE(w.shown(), QStringList{"3/12/5"});
}

void TestMainWindow::buttonsShowTheDatabaseNow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QStringList>("committed");
    QTest::addColumn<QStringList>("later");
    // The sum sorts by the real sum, else the full one.
    QTest::newRow("sort by sum") << "sbSortSumm"
                                 << "sbSortScore"
                                 << QStringList{"0/1", "3/12/5", "7/5", "12/5", "1/5"}
                                 << QStringList{"0/1", "12/5", "3/12/5", "7/5", "1/5"};
    QTest::newRow("in work") << "sbFilterInWork"
                             << "sbFilterAll" << QStringList{"0/1", "12/5"} << QStringList{"0/1"};
    QTest::newRow("finished") << "sbFilterFinish"
                              << "sbFilterAll" << QStringList{"1/5", "3/12/5"}
                              << QStringList{"1/5", "12/5", "3/12/5"};
}

// Another workstation finishes agreement 1/5, lowers the sum of 3/12/5 and
// adds 0/1 in work after the list was read: a sort or quick button shows them.
// Then it finishes 12/5 and lowers its sum in a transaction held open while
// the user presses another button, and commits: the button pressed again
// shows the committed rows, not the ones the list held.
void TestMainWindow::buttonsShowTheDatabaseNow()
{
    QFETCH(QString, button);
    QFETCH(QString, other);
    QFETCH(QStringList, committed);
    QFETCH(QStringList, later);
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    QCOMPARE(w.shown().size(), 4);
    const QDate today = QDate::currentDate();
    f.db->exec(QStringLiteral("UPDATE Agreement SET Date_Finish = ? WHERE ID_Agreement = ?"),
               {today, j.a1});
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Real = 10 WHERE ID_Agreement = ?"), {j.a3});
    Journal::add(f, {QStringLiteral("0/1"), j.firmA, QStringLiteral("Новий"), 1, QVariant(), 1.0,
                     today, today, 30, QVariant(), QVariant(), QVariant(), today, QVariant(),
                     QVariant()});
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), committed);

    w->findChild<QToolButton*>(other)->click();
    f.db->beginLevel();
    f.db->exec(
        QStringLiteral("UPDATE Agreement SET Date_Finish = ?, Sum_Real = 2 WHERE ID_Agreement = ?"),
        {today, j.a2});
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), committed); // not yet committed
    w->findChild<QToolButton*>(other)->click();
    f.db->commitLevel();
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), later);
}

void TestMainWindow::widenedListIsInTheQueryOrder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("sort");
    QTest::newRow("invoice") << "sbSortScore" << int(AgreementFilter::SortScore);
    QTest::newRow("customer") << "sbSortCustomer" << int(AgreementFilter::SortCustomer);
    QTest::newRow("sum: real, else full") << "sbSortSumm" << int(AgreementFilter::SortSumm);
    QTest::newRow("invoice date") << "sbSortScoreDate" << int(AgreementFilter::SortScoreDate);
}

// The whole list, read again after a quick button narrowed it, holds the rows
// its query's ORDER BY reads, in that order: runs of equal keys (Nulls among
// them) hold the same agreements.
void TestMainWindow::widenedListIsInTheQueryOrder()
{
    QFETCH(QString, button);
    QFETCH(int, sort);
    JournalFixture f;
    Journal j;
    j.seed(f);
    const QDate today = QDate::currentDate();
    const QVariant none;
    const QStringList numbers = {"1/5", "12/5", "3/12/5", "10", "9", "а-1", "А-1", "Ґ/2", "є/3"};
    const QStringList customers = {"Іваненко", "іваненко", "Ґудзь", "Гудзь", "Мар'ян", "Smith"};
    for (int i = 0; i < 150; ++i) {
        const QVariant number = i % 11 == 4 ? none : QVariant(numbers[i % numbers.size()]);
        const QVariant customer =
            i % 9 == 2 ? none : QVariant(customers[(i * 5) % customers.size()]);
        const QVariant real = i % 4 == 0 ? none : QVariant(double((i * 7) % 5) * 100.0);
        const QVariant start = i % 3 == 0 ? none : QVariant(today.addDays(-(i % 40)));
        Journal::add(f, {number, i % 2 ? j.firmA : j.firmB, customer, 1, real,
                         double((i * 3) % 7) * 100.0, today.addDays(-(i % 6)), start, 30, none,
                         none, none, today.addDays(-(i % 10)), none, none});
    }
    Window w(f);
    w.allFirms();
    w->findChild<QToolButton*>(button)->click();
    w->sbFilterInWork->click();
    w->sbFilterAll->click();
    Dataset& list = w.list();
    QVERIFY(list.CommandText().endsWith(AgreementQuery::orderClause(sort)));
    // Each run of equal keys as its key and its agreements.
    const Dataset::SortKey key = AgreementQuery::sortKey(sort);
    const auto runs = [&list, &key] {
        QStringList found;
        QString last;
        QList<int> ids;
        const auto close = [&] {
            std::sort(ids.begin(), ids.end());
            QStringList texts;
            for (int id : ids)
                texts.append(QString::number(id));
            found.append(last + QStringLiteral(": ") + texts.join(u' '));
            ids.clear();
        };
        const Dataset::FieldReader read = [&list](const QString& name) {
            return list.FieldByName(name).Value();
        };
        for (list.First(); !list.Eof(); list.Next()) {
            const QVariant value = key(read);
            const QString text = value.isNull() ? QStringLiteral("<null>") : value.toString();
            if (!ids.isEmpty() && text != last)
                close();
            last = text;
            ids.append(list.FieldByName(QStringLiteral("ID_Agreement")).AsInteger());
        }
        if (!ids.isEmpty())
            close();
        return found;
    };
    QCOMPARE(list.RecordCount(), 154);
    const QStringList widened = runs();
    QVERIFY(widened.size() > 3);
    list.Close();
    list.Open(); // the list's own text, its ORDER BY on the engine
    QCOMPARE(widened, runs());
}

void TestMainWindow::quickButtonThinsTheWholeList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("overdue") << "sbFilterDebt" << QStringList{"1/5", "90/1"};
    QTest::newRow("in work") << "sbFilterInWork"
                             << QStringList{"1/5", "12/5", "90/1", "91/1", "92/1"};
    QTest::newRow("finished") << "sbFilterFinish" << QStringList{"3/12/5"};
    QTest::newRow("deleted") << "sbFilterDel" << QStringList{"7/5"};
    QTest::newRow("last week") << "sbFilterLast" << QStringList{"12/5", "7/5", "91/1"};
}

// A quick button pressed over the whole list thins the rows held to the rows
// its query reads, at the edges of its dates too: a term that ends today is
// not yet overdue, one with no term never is; a row made seven days ago at
// midnight is no longer of the last week, one a second later still is.
void TestMainWindow::quickButtonThinsTheWholeList()
{
    QFETCH(QString, button);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Journal j;
    j.seed(f);
    const QDate today = QDate::currentDate();
    const QVariant none;
    const QDateTime morning(today.addDays(-25), QTime(10, 30));
    // Score_Num, Reg_Firm, Cust_Name, Cust_TypeUser, Sum_Real, Sum_Full, Score_Date,
    // Date_Start, Termin, Date_Finish, ID_TypeAgrState, ID_AgrTree, Created, ...
    Journal::add(f, {QStringLiteral("90/1"), j.firmA, QStringLiteral("А"), 1, none, 1.0, today,
                     morning.addDays(-1), 30, none, none, none,
                     QDateTime(today.addDays(-7), QTime(0, 0)), none, none});
    Journal::add(f, {QStringLiteral("91/1"), j.firmA, QStringLiteral("Б"), 1, none, 1.0, today,
                     morning, 30, none, none, none, QDateTime(today.addDays(-7), QTime(0, 0, 1)),
                     none, none});
    Journal::add(f, {QStringLiteral("92/1"), j.firmA, QStringLiteral("В"), 1, none, 1.0, today,
                     morning.addDays(-400), none, none, none, none,
                     QDateTime(today.addDays(-8), QTime(23, 59, 59)), none, none});
    Window w(f);
    w.allFirms();
    QCOMPARE(w.shown().size(), 7);
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a1));
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), shown);
    // The same button's query read again lists the same rows.
    w->RefreshAgreements(0);
    QCOMPARE(w.shown(), shown);
    if (shown.contains(QStringLiteral("1/5")))
        QCOMPARE(w.currentKey(), j.a1);
}

void TestMainWindow::rightsOnCommands_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("enabled");
    const QStringList agreement = {"nScoreNew", "nScoreEdit", "nScoreDel",
                                   "mScoreNew", "mScoreEdit", "mScoreDel"};
    const QStringList print = {"mPrint", "sbPrintScore", "sbPrintAgreement", "sbPrintListObjects",
                               "sbPrintAkt"};
    const QStringList payment = {"nCreatePayment", "nPaymentNew",  "nPaymentEdit", "nPaymentDel",
                                 "mPaymentNew",    "mPaymentEdit", "mPaymentDel"};
    const QStringList tax = {"nCreateTaxblank", "nTaxBlankNew",  "nTaxBlankEdit", "nTaxBlankDel",
                             "mTaxBlankNew",    "mTaxBlankEdit", "mTaxBlankDel"};
    QTest::newRow("run only") << QList<int>{173} << QStringList();
    QTest::newRow("agreements") << QList<int>{173, 70}
                                << agreement +
                                       QStringList{"mScoreCopy",   "nScoreCopy",  "N61", "N58",
                                                   "N36",          "N37",         "N62", "N64",
                                                   "mAppendFirst", "nAppendFirst"};
    QTest::newRow("print and statistics")
        << QList<int>{173, 73, 74} << print + QStringList{"N15", "mScoreStat", "N16"};
    QTest::newRow("payments and tax invoices")
        << QList<int>{173, 71, 72} << payment + tax + QStringList{"N72", "N73"};
    QTest::newRow("selection and import")
        << QList<int>{173, 75, 76} << QStringList{"mSelect", "mImport"};
}

void TestMainWindow::rightsOnCommands()
{
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, enabled);
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.keepRights(rights);
    Window w(f);
    QStringList found;
    for (auto it = w->RightCommands.cbegin(); it != w->RightCommands.cend(); ++it)
        if (it.value()->isEnabled())
            found.append(it.key());
    found.sort();
    enabled.sort();
    QCOMPARE(found, enabled);
    QCOMPARE(f.dm1->TsAgreement->ReadOnly(), !rights.contains(70));
    // The list still shows the journal, without the deleted rows.
    QCOMPARE(w.shown(), QStringList({"1/5", "12/5", "3/12/5"}));
}

void TestMainWindow::hiddenSums()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    {
        Window w(f); // every right: a layout with the sums shown is saved
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    f.keepRights({173, 70, 78});
    Window w(f);
    QStringList hidden;
    for (const DbColumn& c : w->DBGridAgreement->columns())
        if (!c.visible)
            hidden.append(c.fieldName);
    QCOMPARE(hidden, QStringList({"Summ", "Payment_Sum"}));
    QVERIFY(w->sbSortSumm->isHidden());
    QVERIFY(w->sbSortPayment->isHidden());
    // The category button moved left next to the customer's column.
    int customerWidth = 0;
    for (const DbColumn& c : w->DBGridAgreement->columns())
        if (c.fieldName == QLatin1String("Cust_Name"))
            customerWidth = c.width;
    QVERIFY(customerWidth > 0);
    QCOMPARE(w->sbSortTree->x(), w->sbSortCustomer->x() + customerWidth + 1);
}

void TestMainWindow::stateSavedAndRestored()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    const QDate from = QDate::currentDate().addDays(-12), to = QDate::currentDate().addDays(-1);
    int columnWidth = 0;
    {
        Window w(f);
        w->VersionText = QStringLiteral("2.0.4.3");
        typeInto(w->sbCustomer, QStringLiteral("O'Brien"));
        w->pDate_Start1->setDate(from);
        w->pDate_Start2->setDate(to);
        w->cbDate_Start->setChecked(true);
        pick(w->sbTypeTree, QStringLiteral("Поділ"));
        w->sbSortCustomer->click();
        QCOMPARE(w.shown(), QStringList{"12/5"});
        w->tbShowFilter->click();
        QVERIFY(!w->pFilterAgreement->isVisibleTo(&*w));
        const int total = w->Splitter1->sizes().value(0) + w->Splitter1->sizes().value(1);
        w->Splitter1->setSizes({total - 150, 150});
        emit w->Splitter1->splitterMoved(600, 1);
        w->DBGridAgreement->setColumnWidth(2, 123);
        columnWidth = w->DBGridAgreement->columns().at(2).width;
        pick(w->cbRegFirm, QStringLiteral("Альфа"));
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
        QCOMPARE(script->shownTexts(), QStringList{"Бажаєте вийти з програми ?"});
        QCOMPARE(script->shown().first().type, MsgType::Confirmation);
    }
    QCOMPARE(existing(f), allFiles());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("2.0.4.3"));
    // The stored list text keeps the typed text as a quoted literal.
    QString stored;
    QVERIFY(CodePage::readFile1251(f.startup.work.filePath(QStringLiteral("vorn2.sql")), stored));
    QVERIFY2(stored.contains(QStringLiteral("'%O''Brien%'")), qPrintable(stored));
    QVERIFY(stored.endsWith(QStringLiteral("\r\n")));
    const IniFile ini(f.startup.work.filePath(kIni));
    QCOMPARE(ini.readString(QStringLiteral("Договор"), QStringLiteral("Заказчик - строка"), {}),
             QStringLiteral("O'Brien"));
    QCOMPARE(ini.readInteger(kInterface, QStringLiteral("Код записи"), 0), j.a2);
    QCOMPARE(ini.readInteger(kInterface, QStringLiteral("Код предприятия"), 0), j.firmA);

    Window w(f);
    // The list shows what it showed at exit; the controls are as they were.
    QCOMPARE(w.shown(), QStringList{"12/5"});
    QCOMPARE(w.currentKey(), j.a2);
    QVERIFY(w->cbCustomer->isChecked());
    QCOMPARE(w->sbCustomer->currentText(), QStringLiteral("O'Brien"));
    QVERIFY(w->cbDate_Start->isChecked());
    QCOMPARE(w->pDate_Start1->date(), from);
    QCOMPARE(w->pDate_Start2->date(), to);
    QVERIFY(w->cbTypeTree->isChecked());
    QCOMPARE(w->sbTypeTree->currentText(), QStringLiteral("Поділ"));
    QVERIFY(!w->cbAddress->isChecked());
    QVERIFY(w->sbSortCustomer->isChecked());
    QVERIFY(!w->tbShowFilter->isChecked());
    QVERIFY(!w->pFilterAgreement->isVisibleTo(&*w));
    QCOMPARE(w->rightPanelWidth(), 150);
    QCOMPARE(w->DBGridAgreement->columns().at(2).width, columnWidth);
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Альфа"));
    // A refresh rebuilds the same list from the restored controls.
    w->sbSelect->click();
    QCOMPARE(w.shown(), QStringList{"12/5"});
}

// A typed filter text with letters Windows-1251 lacks finds the same rows
// after a restart: the page-query file keeps them.
void TestMainWindow::filterOutsideCodePageSurvivesRestart()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
               {QStringLiteral("Łódź Ltd"), j.a2});
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
               {QStringLiteral("??d? Ltd"), j.a1});
    {
        Window w(f);
        w.allFirms();
        typeFilter(w->sbCustomer, "łódź");
        QCOMPARE(w.shown(), QStringList{"12/5"});
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    Window w(f);
    QCOMPARE(w.shown(), QStringList{"12/5"});
    QCOMPARE(w->sbCustomer->currentText(), QStringLiteral("łódź"));
}

void TestMainWindow::iniValuesOutOfRange()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    IniFile ini(f.startup.work.filePath(kIni));
    ini.writeInteger(kInterface, QStringLiteral("Ширина правой панели"), 3);
    ini.writeInteger(kInterface, QStringLiteral("Сортировка записей"), 11);
    ini.writeInteger(kInterface, QStringLiteral("Код предприятия"), 0);
    ini.writeInteger(kInterface, QStringLiteral("Код записи"), j.a3);
    ini.writeString(QStringLiteral("Договор"), QStringLiteral("Счёт - дата с"),
                    QStringLiteral("not a date"));
    Window w(f);
    QCOMPARE(w->rightPanelWidth(), 10);
    QVERIFY(w->sbSortScore->isChecked());
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    // The firm of the last viewed agreement, not "Весь список".
    QCOMPARE(w.currentKey(), j.a3);
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Бета"));
}

void TestMainWindow::exitCancelledSavesNothing()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    DialogScript script;
    script->answer(mrCancel);
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(existing(f), QStringList());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("<none>"));
}

void TestMainWindow::stoppedStartClosesSilently()
{
    JournalFixture f;
    Window w(f);
    f.startup.progress.StopStart = true;
    DialogScript script; // no question
    QVERIFY(w->close());
    QCOMPARE(existing(f), QStringList());
}

void TestMainWindow::unfinishedStartForgetsLogin()
{
    JournalFixture f;
    Window w(f);
    f.startup.progress.DM1Created = false;
    DialogScript script;
    script->answer(mrOk);
    QVERIFY(w->close());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("0"));
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("2.0.0.0"));
    QVERIFY(!f.startup.credentials->read(QStringLiteral("Password")).has_value());
}

void TestMainWindow::sortButtonPlaces()
{
    auto col = [](const char* field, int width, bool visible = true) {
        DbColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.visible = visible;
        return c;
    };
    const DbColumns columns = {col("Barcode", 80), col("Summ", 60, false), col("Cust_Name", 100)};
    const QHash<QString, SortButtonPlace> places = TMain::sortButtonPlaces(columns, 13);
    QCOMPARE(places.value("barcode").left, 15);
    QCOMPARE(places.value("barcode").width, 76);
    QVERIFY(!places.value("summ").visible);
    // The hidden column takes no room: 13 + 81 + 0.
    QCOMPARE(places.value("cust_name").left, 96);
    QCOMPARE(places.value("cust_name").width, 96);
    QVERIFY(!places.value("payment_sum").placed);
}

void TestMainWindow::otherPagesShowTheirRows()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
               {QStringLiteral("15"), QStringLiteral("Альфа"), 120.0});
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Summ) VALUES (?, ?, ?)"),
               {QStringLiteral("3"), QStringLiteral("Бета"), 20.0});
    f.db->exec(QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_People, NamePeople) VALUES "
                              "(?, ?, ?)"),
               {j.a1, f.addPerson(QStringLiteral("Коваль")), QStringLiteral("Коваль")});
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    w->SpeedButton3Click();
    QCOMPARE(w->DBGridPayment->datasetModel()->rowCount(), 1);
    w->PageControl1->setCurrentIndex(2);
    w->SpeedButton3Click();
    QCOMPARE(w->DBGridTaxBlank->datasetModel()->rowCount(), 1);
    f.dm1->QbTaskUser->Refresh();
    QCOMPARE(w->DBGrid1->datasetModel()->value(0, QStringLiteral("Family")).toString(),
             QStringLiteral("Коваль"));
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 1);
}

VORN_DB_TEST_MAIN(TestMainWindow)
// The text a grid shows in the column of a field, in the row of a key.
QString cellText(const DbGrid* grid, const QString& keyField, const QVariant& key,
                 const QString& field)
{
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.value(row, keyField) != key)
            continue;
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.fieldAt(column) &&
                model.fieldAt(column)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return model.index(row, column).data().toString();
    }
    return QStringLiteral("(no cell)");
}

// Amounts as the journal's pages show them: two decimals, thousands grouped,
// whatever double an older workstation stored (a binary sum of parts, a VAT
// never rounded), in the grids and in the panel under the list.
void TestMainWindow::amountsShownAsAmounts()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Real = NULL, Sum_Full = ?, Sum_PDV = ?, "
                              "Payment_Sum = ? WHERE ID_Agreement = ?"),
               {3244.5, 2575.0 / 6, 343.80 + 488.60, j.a1});
    f.db->exec(QStringLiteral("UPDATE Agreement SET Payment_Sum = ? WHERE ID_Agreement = ?"),
               {0.70 + 0.10, j.a2});
    const int payment = f.insert(
        QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
        {QStringLiteral("15"), QStringLiteral("Альфа"), 1234567.125}, QStringLiteral("ID_AgrPay"));
    const int refund = f.insert(
        QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
        {QStringLiteral("16"), QStringLiteral("Альфа"), -5343.735}, QStringLiteral("ID_AgrPay"));
    const int tax =
        f.insert(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Summ) VALUES (?, ?, ?)"),
                 {QStringLiteral("3"), QStringLiteral("Бета"), 1.10 + 2.20 + 3.30},
                 QStringLiteral("ID_AgrTax"));
    Window w(f);
    w.allFirms();
    const QString nbsp(QChar(0x00A0));
    const auto id = QStringLiteral("ID_Agreement");
    const DbGrid* journal = w->DBGridAgreement;
    QCOMPARE(cellText(journal, id, j.a1, QStringLiteral("Summ")), "3" + nbsp + "244,50");
    QCOMPARE(cellText(journal, id, j.a1, QStringLiteral("Payment_Sum")), QStringLiteral("832,40"));
    QCOMPARE(cellText(journal, id, j.a2, QStringLiteral("Summ")), QStringLiteral("300,00"));
    QCOMPARE(cellText(journal, id, j.a2, QStringLiteral("Payment_Sum")), QStringLiteral("0,80"));

    // The user picks the agreement; the panel under the list shows its sums.
    for (int row = 0; row < journal->datasetModel()->rowCount(); ++row)
        if (journal->datasetModel()->value(row, id).toInt() == j.a1)
            QTest::mouseClick(journal->viewport(), Qt::LeftButton, {},
                              journal->visualRect(journal->datasetModel()->index(row, 1)).center());
    QCOMPARE(w.currentKey(), j.a1);
    const QWidget* panel = w->findChild<QWidget*>(QStringLiteral("PanelAgreement"));
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("edSum_Full"))->text(),
             "3" + nbsp + "244,50");
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("edSum_PDV"))->text(),
             QStringLiteral("429,17"));

    w->PageControl1->setCurrentIndex(1);
    w->SpeedButton3Click();
    QCOMPARE(
        cellText(w->DBGridPayment, QStringLiteral("ID_AgrPay"), payment, QStringLiteral("Summ")),
        "1" + nbsp + "234" + nbsp + "567,13");
    QCOMPARE(
        cellText(w->DBGridPayment, QStringLiteral("ID_AgrPay"), refund, QStringLiteral("Summ")),
        "-5" + nbsp + "343,74");
    w->PageControl1->setCurrentIndex(2);
    w->SpeedButton3Click();
    QCOMPARE(cellText(w->DBGridTaxBlank, QStringLiteral("ID_AgrTax"), tax, QStringLiteral("Summ")),
             QStringLiteral("6,60"));
}

#include "tst_mainwindow.moc"
