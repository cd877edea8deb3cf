// The main window's test class and the helpers its files share; the tests
// live in tst_mainwindow*.cpp by subject.
#pragma once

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

// Name of the settings file in the work directory; it is also the first name in allFiles().
inline const QString kIni = QStringLiteral("vorn2.ini");
inline const QString kInterface = QStringLiteral("Интерфейс");

// The seeded journal: four agreements of two executor firms, named by their
// invoice numbers, whose order by invoice number is also their order here.
struct Journal
{
    // Keys that seed() fills from the inserted rows; they stay zero until seed() has run on a
    // fixture.
    int firmA = 0, firmB = 0;
    int a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    int categoryA = 0, categoryB = 0; // B lies below A
    // These two state keys are inserted with these exact values rather than generated, so a test
    // can bind stateSigned or stateClosed before or after seeding.
    int stateSigned = 7, stateClosed = 8;

    // Firms, categories, states and agreement types are inserted first because the agreements
    // below refer to their keys. Agreement dates are offsets from today, so date filters keep
    // matching whatever day the tests run.
    void seed(JournalFixture& f)
    {
        const QDate today = QDate::currentDate();
        firmA = f.addFirm(QStringLiteral("Альфа"));
        firmB = f.addFirm(QStringLiteral("Бета"));
        // ID_Primary 0 makes categoryA a top-level entry; categoryB is inserted with categoryA as
        // its ID_Primary, which puts it beneath A.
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
        // A null QVariant binds SQL NULL, so a4 has no Sum_Real, Date_Start, Termin, state or
        // category.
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
        // Only a1 gets an object row, so only 1/5 can match an address filter.
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) VALUES "
                                  "(?, ?, ?)"),
                   {a1, QStringLiteral("вул. Шевченка, 5"), 1200.0});
        // add() never sets Akt_Date, so a2 is the only agreement with an act date, and that date
        // is today.
        f.db->exec(QStringLiteral("UPDATE Agreement SET Akt_Date = ? WHERE ID_Agreement = ?"),
                   {today, a2});
    }

    // Score_Num, Reg_Firm, Cust_Name, Cust_TypeUser, Sum_Real, Sum_Full,
    // Score_Date (also the agreement and term dates), Date_Start, Termin,
    // Date_Finish, ID_TypeAgrState, ID_AgrTree, Created, ID_TypeAgreement, fDelete
    static int add(JournalFixture& f, const QVariantList& v)
    {
        // v[6] is bound three times, to Score_Date, Agreement_Date and Termin_Date, so the 15
        // values listed above become 17 binds. v must therefore hold at least 15 entries.
        const QVariantList binds = {v[0], v[1], v[2], v[3],  v[4],  v[5],  v[6],  v[6], v[6],
                                    v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14]};
        // Returns the generated ID_Agreement that f.insert reads back under the key name given
        // last.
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
        // The new key is discarded. With a null fDelete the row is not soft-deleted, and Sum_Full
        // 1.0 is its only sum.
        add(f, {QStringLiteral("0/1"), firmA, QStringLiteral("Новий"), 1, QVariant(), 1.0,
                QDate::currentDate(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QDate::currentDate(), QVariant(), QVariant()});
    }
};

// Names of the settings, data and SQL files a run may leave in the work directory; existing()
// checks for them in this order.
inline QStringList allFiles()
{
    return {QStringLiteral("vorn2.ini"),     QStringLiteral("vorn2agr.fbg"),
            QStringLiteral("vorn2pay.fbg"),  QStringLiteral("vorn2tax.fbg"),
            QStringLiteral("vorn2task.fbg"), QStringLiteral("vorn2.sql"),
            QStringLiteral("vorn2pay.sql"),  QStringLiteral("vorn2tax.sql")};
}

// Keeps allFiles() order and keeps only the names found under f.startup.work, so an empty list
// means none of them exists.
inline QStringList existing(const JournalFixture& f)
{
    QStringList found;
    for (const QString& name : allFiles())
        if (QFileInfo::exists(f.startup.work.filePath(name)))
            found.append(name);
    return found;
}

// Focus is set first so the combo box is the focused widget when typeText sends its keys.
inline void typeInto(QComboBox* combo, const QString& text)
{
    combo->setFocus();
    TestSupport::typeText(combo, text);
}

// Types a filter text and applies it with Enter.
inline void typeFilter(QComboBox* combo, const char* text)
{
    typeInto(combo, QString::fromUtf8(text));
    // Enter is what applies the filter. Typing only ticks its box, as typingTicksItsFilter checks.
    QTest::keyClick(combo, Qt::Key_Return);
}

// QtTest runs these private slots in the order declared: init before every test, a _data slot
// before its test with one run per row, and cleanupTestCase once after the last test.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // JournalTemplate is dropped only after every test has finished.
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
