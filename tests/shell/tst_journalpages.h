// The journal pages' test class and the helpers its files share; the tests
// live in tst_journalpages*.cpp by subject.
#pragma once

#include "MainWindowFixture.h"
#include "data/JournalFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "support/UrlRecorder.h"
#include "support/UserInput.h"

#include "data/JournalSearch.h"
#include "data/MainRoutines.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/TForm.h"
#include "shell/AgrTreeView.h"
#include "shell/CategoryTree.h"
#include "shell/FInfo.h"
#include "shell/FMain.h"
#include "shell/JournalPageQuery.h"
#include "shell/JournalStyle.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QUrlQuery>

// Settings file name shared by the test files that include this header.
inline const QString kIni = QStringLiteral("vorn2.ini");

// The payment orders, tax invoices and tasks of the seeded journal.
struct Pages
{
    // Keys of two firms and one person; a payment of a firm kind points at a firm key, and the
    // others point at the person.
    int firmO = 0, firmV = 0, person = 0;
    // Agreement keys; only a3 is marked deleted, and only a1 gets a subject, a state, a full sum,
    // a start date and an object.
    int a1 = 0, a2 = 0, a3 = 0;
    // Payment order keys, numbered 15, 7, 22 and 16, so only p1 and p4 hold a "1"; p4 is the
    // deleted one.
    int p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    // Tax invoice keys numbered 1 to 3; t3 is deleted and t2 alone carries a time of day.
    int t1 = 0, t2 = 0, t3 = 0;
    // People who do the tasks; task() reads their family names back by key.
    int koval = 0, bondar = 0;
    int task1 = 0, task2 = 0, task3 = 0;
    // Agreement type and state given to a1; the state key is written explicitly rather than
    // generated.
    int subject = 0, state = 0;

    // Fills the journal in dependency order: firms and people before the payments that reference
    // them, agreements before the tasks and services bound to them, and each employee before
    // task() looks up the name. Payment and tax dates are counted back from today, so they stay
    // recent whenever the tests run, while agreement and task dates are fixed in March 2024.
    void seed(JournalFixture& f)
    {
        // Read once so every relative date in the seed comes from the same day.
        const QDate today = QDate::currentDate();
        firmO = f.addFirm(QStringLiteral("O'BRIEN LTD"));
        firmV = f.addFirm(QStringLiteral("ТОВ Вектор"));
        person = f.addPerson(QStringLiteral("Іваненко Петро"));
        subject = f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
                           {QStringLiteral("Топозйомка")}, QStringLiteral("ID_TypeAgreement"));
        // Fixed here because the insert below supplies the key itself, unlike subject, whose key
        // insert() returns.
        state = 7;
        f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
                   {state, QStringLiteral("Підписано")});
        // Passing {} leaves fDelete null; a3 alone gets 1.
        a1 = agreement(f, "1/5", QStringLiteral("Іваненко Петро"), "4820000000017", {});
        a2 = agreement(f, "12/5", QStringLiteral("ТОВ Вектор"), "4820000000024", {});
        a3 = agreement(f, "3/12/5", QStringLiteral("Стара угода"), "4820000000031", 1);
        // Only a1 receives a Sum_Full of 1500 and a Date_Start of 1 March 2024; the other
        // agreements keep these columns as inserted.
        f.db->exec(QStringLiteral("UPDATE Agreement SET ID_TypeAgreement = ?, ID_TypeAgrState = "
                                  "?, Sum_Full = ?, Date_Start = ? WHERE ID_Agreement = ?"),
                   {subject, state, 1500.0, QDate(2024, 3, 1), a1});
        // One object for a1, with an address and an area of 12500.
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) VALUES "
                                  "(?, ?, ?)"),
                   {a1, QStringLiteral("вул. Шевченка, 5"), 12500.0});

        // Number, payer, kind, firm or person, date, note, sum, order form, deleted
        p1 = payment(f, {"15",
                         "O'Brien Ltd",
                         3,
                         firmO,
                         QDateTime(today.addDays(-10), {}),
                         QStringLiteral("рахунок Дем'яненко 12/5"),
                         300.0,
                         {},
                         {}});
        // Kind 1 stores the person in ID_People, where p1's kind 3 stored the firm in ID_Firm; the
        // order form 0 stays 0, while p1's {} becomes null.
        p2 = payment(f, {"7",
                         "Іваненко Петро",
                         1,
                         person,
                         QDateTime(today.addDays(-5), QTime(14, 30)),
                         QStringLiteral("аванс за зйомку"),
                         120.0,
                         0,
                         {}});
        // Order form 1, the only one of the four; dated today with no time.
        p3 = payment(f, {"22",
                         "ТОВ Вектор",
                         3,
                         firmV,
                         QDateTime(today, {}),
                         QStringLiteral("повернення 50% коштів"),
                         50.0,
                         1,
                         {}});
        // Deleted; besides p1's 15, it is the only number that contains a 1.
        p4 = payment(f, {"16",
                         "O'Brien Ltd",
                         3,
                         firmO,
                         QDateTime(today.addDays(-1), {}),
                         QStringLiteral("помилкова 502"),
                         10.0,
                         {},
                         1});

        // Number, customer, kind, date, sum, deleted
        t1 = tax(f, {"1", "ТОВ Вектор", 3, QDateTime(today.addDays(-3), {}), 100.0, {}});
        // The only tax invoice with a time of day, 9:15 today.
        t2 = tax(f, {"2", "Іваненко Петро", 1, QDateTime(today, QTime(9, 15)), 50.0, {}});
        // Deleted, dated yesterday.
        t3 = tax(f, {"3", "O'Brien Ltd", 3, QDateTime(today.addDays(-1), {}), 20.0, 1});

        // Added before the tasks because task() reads their family names.
        koval = f.addPerson(QStringLiteral("Коваль"));
        bondar = f.addPerson(QStringLiteral("Бондар"));
        // Agreement, employee, kind, start, finish, sum, signed
        task1 = task(f, {a1, koval, "Зйомка", QDate(2024, 3, 2), {}, 100.0, {}});
        // Finished 9 March and signed 10 March, the only signed task; it belongs to a2.
        task2 = task(f, {a2, koval, "Поділ", QDate(2024, 3, 4), QDate(2024, 3, 9), 50.0,
                         QDate(2024, 3, 10)});
        // A second task on a1 by another employee, still open.
        task3 = task(f, {a1, bondar, "Винесення", QDate(2024, 3, 3), {}, 70.0, {}});
        // Three service rows: task1 is listed twice and so gets two, task2 gets one under a2, and
        // task3 gets none.
        for (int t : {task1, task1, task2})
            f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrTask, "
                                      "NameTypeWork, DateFirst) VALUES (?, ?, ?, ?)"),
                       {t == task2 ? a2 : a1, t, QStringLiteral("робота"), QDate(2024, 3, 5)});
    }

    // Inserts an agreement dated 1 March 2024 and returns its generated key; a null deleted flag
    // is bound as an Int-typed null rather than an untyped variant.
    static int agreement(JournalFixture& f, const char* number, const QString& customer,
                         const char* barcode, const QVariant& deleted)
    {
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Cust_Name, BarCode, Score_Date, "
                           "fDelete) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(number), customer, QString::fromLatin1(barcode), QDate(2024, 3, 1),
             deleted.isNull() ? QVariant(QMetaType(QMetaType::Int)) : deleted},
            QStringLiteral("ID_Agreement"));
    }

    // Turns an omitted value (the invalid variant {} gives) into an Int-typed null; any given
    // value, 0 included, passes unchanged.
    static QVariant orNull(const QVariant& v)
    {
        return v.isValid() ? v : QVariant(QMetaType(QMetaType::Int));
    }

    // Expects nine values in the order the seed comment lists. A kind above 2 marks a firm: v[3]
    // goes to ID_Firm and ID_People is null; kinds 1 and 2 swap this, so p2 (kind 1) stores the
    // person key. The order form and the deleted flag go through orNull.
    static int payment(JournalFixture& f, const QVariantList& v)
    {
        const bool firm = v[2].toInt() > 2;
        return f.insert(
            QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, ID_TypeUser, ID_Firm, "
                           "ID_People, PaymentDate, Note, Summ, ID_TypeOrder, fDelete) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {v[0].toString(), v[1].toString(), v[2],
             firm ? v[3] : QVariant(QMetaType::fromType<int>()),
             firm ? QVariant(QMetaType::fromType<int>()) : v[3], v[4], v[5], v[6], orNull(v[7]),
             orNull(v[8])},
            QStringLiteral("ID_AgrPay"));
    }

    // Expects six values; the customer kind goes to Cust_TypeUser, and only the deleted flag
    // becomes null when omitted.
    static int tax(JournalFixture& f, const QVariantList& v)
    {
        return f.insert(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Cust_TypeUser, "
                                       "DatePrint, Summ, fDelete) VALUES (?, ?, ?, ?, ?, ?)"),
                        {v[0].toString(), v[1].toString(), v[2], v[3], v[4], orNull(v[5])},
                        QStringLiteral("ID_AgrTax"));
    }

    // Expects seven values. NamePeople is filled from the employee's family name, looked up by
    // v[1], so the person must be inserted first; omitted dates become QDate-typed nulls.
    static int task(JournalFixture& f, const QVariantList& v)
    {
        const QString name =
            f.value(QStringLiteral("SELECT Family FROM People WHERE ID_People = ?"), {v[1]})
                .toString();
        const auto date = [](const QVariant& d) {
            return d.isValid() ? d : QVariant(QMetaType::fromType<QDate>());
        };
        return f.insert(
            QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_People, NamePeople, "
                           "NameTypeTask, DateStart, DateFinish, Summ, DateSigned) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {v[0], v[1], name, v[2].toString(), date(v[3]), date(v[4]), v[5], date(v[6])},
            QStringLiteral("ID_AgrTask"));
    }
};

// The values of a field the grid shows, top to bottom.
inline QStringList column(const DbGrid* grid, const char* field)
{
    // Reads the model behind the grid rather than its painted cells, so rows come in the model's
    // order and every value is turned into text.
    QStringList values;
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.value(row, QString::fromLatin1(field)).toString());
    return values;
}

// Integer value of a field at the dataset's current record, used to tell which row a search left
// it on.
inline int key(const Dataset& d, const char* field)
{
    return d.FieldByName(QString::fromLatin1(field)).AsInteger();
}

inline void typeInto(QWidget* editor, const QString& text)
{
    // Focus first, so the typed keys reach this editor.
    editor->setFocus();
    TestSupport::typeText(editor, text);
}

// The twelve right codes listed, less the given one; a code outside the list leaves all twelve.
inline QList<int> everyRightBut(int code)
{
    QList<int> rights;
    for (int right : {60, 70, 71, 72, 73, 74, 75, 76, 170, 171, 172, 173})
        if (right != code)
            rights.append(right);
    return rights;
}

// The tree as lines, each node indented by a dash per level.
inline QStringList treeLines(const QTreeWidget* tree)
{
    QStringList lines;
    // The iterator visits items in tree order, each parent before its children; it needs a
    // non-const tree, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        int depth = 0;
        // Depth is the number of ancestors, so top-level items get no dash and a grandchild gets
        // two.
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines.append(QString(depth, u'-') + (*it)->text(0));
    }
    return lines;
}

// QTest runs a slot ending in _data first to build rows for the slot of the same name, which then
// runs once per row.
class TestJournalPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QTest calls this once, after the last test slot.
    void cleanupTestCase() { JournalTemplate::drop(); }

    void pageFilters_data();
    void pageFilters();
    void typingTicksTheFilter();
    void refusedDateLeavesItsFilter_data();
    void refusedDateLeavesItsFilter();
    void dayFilterTakesTheWholeLastDay_data();
    void dayFilterTakesTheWholeLastDay();
    void payerListFirmsThenPersons();
    void sortButtons_data();
    void sortButtons();
    void selectAndRefreshActOnThePageInView();
    void taskPageLevels();
    void taskSortButtons();
    void taskAgreementPanel();
    void taskCommandsOpenTheirEditors();
    void editorsWaitForTheirForms();
    void pagesStateSavedAndRestored();

    void categoryNodes_data();
    void categoryNodes();
    void categoryTreeShapes_data();
    void categoryTreeShapes();
    void categoryFilters();
    void categoryFilterFromIniShown();
    void assignToSelectedAgreements();
    void dropsOnTheTree();
    void treeFollowsTheJournal();

    void styles_data();
    void styles();
    void styleDrawnByTheGrid();
    void quickSearchAgreements_data();
    void quickSearchAgreements();
    void quickSearchPaymentsAndF3();
    void quickSearchTaxInvoices();

    void routinesThroughTheInterface();
    void aboutAndStatusBar();
    void recordCommandsNeedTheirRight_data();
    void recordCommandsNeedTheirRight();
};
