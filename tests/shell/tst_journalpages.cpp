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

namespace {

const QString kIni = QStringLiteral("vorn2.ini");

// Forms that later parts of the program build, stood in for by empty ones
// registered under their class names.
template <int N> class StandIn : public TForm
{
};

// The find prompt: an edit box "Edit" and the answer in Hint.
class FindPrompt : public TForm
{
public:
    FindPrompt()
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit"));
    }
};

// Answers the find prompt with a text, checking its caption and the
// character it was opened with.
void answerPrompt(DialogScript& script, const QString& caption, const QString& typed,
                  const QString& text)
{
    script->modal([=](QDialog& form) {
        auto& prompt = static_cast<TForm&>(form);
        auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("Edit"));
        if (prompt.windowTitle() != caption || edit->text() != typed)
            QTest::qFail(
                qPrintable(
                    QStringLiteral("prompt %1 with %2").arg(prompt.windowTitle(), edit->text())),
                __FILE__, __LINE__);
        edit->setText(text);
        prompt.Hint = QStringLiteral("Ok");
        return int(mrOk);
    });
}

// The payment orders, tax invoices and tasks of the seeded journal.
struct Pages
{
    int firmO = 0, firmV = 0, person = 0;
    int a1 = 0, a2 = 0, a3 = 0;
    int p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    int t1 = 0, t2 = 0, t3 = 0;
    int koval = 0, bondar = 0;
    int task1 = 0, task2 = 0, task3 = 0;
    int subject = 0, state = 0;

    void seed(JournalFixture& f)
    {
        const QDate today = QDate::currentDate();
        firmO = f.addFirm(QStringLiteral("O'BRIEN LTD"));
        firmV = f.addFirm(QStringLiteral("ТОВ Вектор"));
        person = f.addPerson(QStringLiteral("Іваненко Петро"));
        subject = f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
                           {QStringLiteral("Топозйомка")}, QStringLiteral("ID_TypeAgreement"));
        state = 7;
        f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
                   {state, QStringLiteral("Підписано")});
        a1 = agreement(f, "1/5", QStringLiteral("Іваненко Петро"), "4820000000017", {});
        a2 = agreement(f, "12/5", QStringLiteral("ТОВ Вектор"), "4820000000024", {});
        a3 = agreement(f, "3/12/5", QStringLiteral("Стара угода"), "4820000000031", 1);
        f.db->exec(QStringLiteral("UPDATE Agreement SET ID_TypeAgreement = ?, ID_TypeAgrState = "
                                  "?, Sum_Full = ?, Date_Start = ? WHERE ID_Agreement = ?"),
                   {subject, state, 1500.0, QDate(2024, 3, 1), a1});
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
        p2 = payment(f, {"7",
                         "Іваненко Петро",
                         1,
                         person,
                         QDateTime(today.addDays(-5), QTime(14, 30)),
                         QStringLiteral("аванс за зйомку"),
                         120.0,
                         0,
                         {}});
        p3 = payment(f, {"22",
                         "ТОВ Вектор",
                         3,
                         firmV,
                         QDateTime(today, {}),
                         QStringLiteral("повернення 50% коштів"),
                         50.0,
                         1,
                         {}});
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
        t2 = tax(f, {"2", "Іваненко Петро", 1, QDateTime(today, QTime(9, 15)), 50.0, {}});
        t3 = tax(f, {"3", "O'Brien Ltd", 3, QDateTime(today.addDays(-1), {}), 20.0, 1});

        koval = f.addPerson(QStringLiteral("Коваль"));
        bondar = f.addPerson(QStringLiteral("Бондар"));
        // Agreement, employee, kind, start, finish, sum, signed
        task1 = task(f, {a1, koval, "Зйомка", QDate(2024, 3, 2), {}, 100.0, {}});
        task2 = task(f, {a2, koval, "Поділ", QDate(2024, 3, 4), QDate(2024, 3, 9), 50.0,
                         QDate(2024, 3, 10)});
        task3 = task(f, {a1, bondar, "Винесення", QDate(2024, 3, 3), {}, 70.0, {}});
        for (int t : {task1, task1, task2})
            f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrTask, "
                                      "NameTypeWork, DateFirst) VALUES (?, ?, ?, ?)"),
                       {t == task2 ? a2 : a1, t, QStringLiteral("робота"), QDate(2024, 3, 5)});
    }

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

    static QVariant orNull(const QVariant& v)
    {
        return v.isValid() ? v : QVariant(QMetaType(QMetaType::Int));
    }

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

    static int tax(JournalFixture& f, const QVariantList& v)
    {
        return f.insert(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Cust_TypeUser, "
                                       "DatePrint, Summ, fDelete) VALUES (?, ?, ?, ?, ?, ?)"),
                        {v[0].toString(), v[1].toString(), v[2], v[3], v[4], orNull(v[5])},
                        QStringLiteral("ID_AgrTax"));
    }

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
QStringList column(const DbGrid* grid, const char* field)
{
    QStringList values;
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.value(row, QString::fromLatin1(field)).toString());
    return values;
}

int key(const Dataset& d, const char* field)
{
    return d.FieldByName(QString::fromLatin1(field)).AsInteger();
}

void typeInto(QWidget* editor, const QString& text)
{
    editor->setFocus();
    TestSupport::typeText(editor, text);
}

void chooseDays(QDateEdit* from, QDateEdit* to, QDate first, QDate last)
{
    from->setDate(first);
    to->setDate(last);
    QTest::keyClick(from, Qt::Key_Right); // typing ticks the filter
    QTest::keyClick(to, Qt::Key_Return);
}

// How the user enters the two days of a filter over the days they show.
enum class DayEntry
{
    Typed,  // Tab in, a short date; Tab, a full one; Enter
    Select, // Tab in, a short date; Tab, a short one; "Відбір даних" (it takes no focus)
    Pasted  // Tab in, Ctrl+V; Tab, Ctrl+V; Enter
};

void enterDays(QDateEdit* from, QDateEdit* to, QDate first, QDate last, DayEntry how,
               QToolButton* select)
{
    TestSupport::tabInto(from);
    if (how == DayEntry::Pasted)
        TestSupport::pasteInto(from, first.toString(QStringLiteral("dd.MM.yyyy")));
    else
        TestSupport::typeKeys(from, first.toString(QStringLiteral("d.M.yy")));
    QTest::keyClick(from, Qt::Key_Tab);
    QTRY_VERIFY(to->hasFocus());
    switch (how) {
    case DayEntry::Typed:
        TestSupport::typeKeys(to, last.toString(QStringLiteral("dd.MM.yyyy")));
        break;
    case DayEntry::Select:
        TestSupport::typeKeys(to, last.toString(QStringLiteral("d.M.yy")));
        QTest::mouseClick(select, Qt::LeftButton);
        QVERIFY(to->hasFocus());
        return;
    case DayEntry::Pasted:
        TestSupport::pasteInto(to, last.toString(QStringLiteral("d.M.yy")));
        break;
    }
    QTest::keyClick(to, Qt::Key_Return);
}

using Apply = std::function<void(Window&)>;

// Text typed into a filter's editor, then Enter.
template <class Editor> Apply typeAndEnter(Editor* TMain::*editor, const QString& text)
{
    return [=](Window& w) {
        typeInto(w.main.get()->*editor, text);
        QTest::keyClick(w.main.get()->*editor, Qt::Key_Return);
    };
}

// An entry chosen from a filter's list, then "Відбір даних".
Apply pickAndSelect(QComboBox* TMain::*list, const QString& text)
{
    return [=](Window& w) {
        pick(w.main.get()->*list, text);
        w->sbSelect->click();
    };
}

struct PageCase
{
    const char* name;
    int page; // 1 payments, 2 tax invoices
    bool deleteRight;
    Apply apply;
    QStringList shown; // numbers, top to bottom
};

QList<PageCase> pageCases()
{
    const QDate today = QDate::currentDate();
    const auto days = [today](QDateEdit* TMain::*from, QDateEdit* TMain::*to, int first, int last) {
        return [=](Window& w) {
            chooseDays(w.main.get()->*from, w.main.get()->*to, today.addDays(first),
                       today.addDays(last));
        };
    };
    const auto typedDays = [today](QDateEdit* TMain::*from, QDateEdit* TMain::*to, int first,
                                   int last, DayEntry how) {
        return [=](Window& w) {
            enterDays(w.main.get()->*from, w.main.get()->*to, today.addDays(first),
                      today.addDays(last), how, w->sbSelect);
        };
    };
    const QString obrien = QStringLiteral("O'Brien Ltd");
    // clang-format off
    return {
        {"payments, no filter", 1, true, [](Window&) {}, {"15", "7", "16", "22"}},
        {"payments without right 171", 1, false, [](Window&) {}, {"15", "7", "22"}},
        {"payer, letter case aside", 1, true,
         pickAndSelect(&TMain::sbPayName, QStringLiteral("O'BRIEN LTD")), {"15", "16"}},
        {"payer without right 171", 1, false,
         pickAndSelect(&TMain::sbPayName, QStringLiteral("O'BRIEN LTD")), {"15"}},
        {"incoming orders", 1, true,
         pickAndSelect(&TMain::sbTypeOrder, QStringLiteral("пибутковий")), {"15", "7", "16"}},
        {"outgoing orders", 1, true,
         [](Window& w) {
             pick(w->sbTypeOrder, QStringLiteral("видатковий"));
             QTest::keyClick(w->sbTypeOrder, Qt::Key_Return);
         },
         {"22"}},
        {"note, Cyrillic letter case", 1, true,
         typeAndEnter(&TMain::edPayNote, QStringLiteral("ЗЙОМКУ")), {"7"}},
        {"note with an apostrophe", 1, true,
         typeAndEnter(&TMain::edPayNote, QStringLiteral("дем'ян")), {"15"}},
        {"note, a percent sign is just a character", 1, true,
         typeAndEnter(&TMain::edPayNote, QStringLiteral("50%")), {"22"}},
        {"note, so is an underscore", 1, true,
         typeAndEnter(&TMain::edPayNote, QStringLiteral("_")), {}},
        {"payment day, its time of day counts", 1, true,
         days(&TMain::pPayDate1, &TMain::pPayDate2, -5, -5), {"7"}},
        {"payment days, both limits", 1, true,
         days(&TMain::pPayDate1, &TMain::pPayDate2, -10, -1), {"15", "7", "16"}},
        {"payment day typed over the days shown", 1, true,
         typedDays(&TMain::pPayDate1, &TMain::pPayDate2, -5, -5, DayEntry::Typed), {"7"}},
        {"payment day typed, then the select button", 1, true,
         typedDays(&TMain::pPayDate1, &TMain::pPayDate2, -5, -5, DayEntry::Select), {"7"}},
        {"payment day pasted over the days shown", 1, true,
         typedDays(&TMain::pPayDate1, &TMain::pPayDate2, -5, -5, DayEntry::Pasted), {"7"}},
        {"filters together", 1, true,
         [days](Window& w) {
             pick(w->sbTypeOrder, QStringLiteral("пибутковий"));
             days(&TMain::pPayDate1, &TMain::pPayDate2, -7, 0)(w);
         },
         {"7", "16"}},
        {"tax invoices, no filter", 2, true, [](Window&) {}, {"1", "3", "2"}},
        {"tax invoices without right 172", 2, false, [](Window&) {}, {"1", "2"}},
        {"customer typed, letter case aside", 2, true,
         typeAndEnter(&TMain::sbTaxCustomer, QStringLiteral("іваненко петро")), {"2"}},
        {"customer chosen", 2, true,
         pickAndSelect(&TMain::sbTaxCustomer, QStringLiteral("ТОВ Вектор")), {"1"}},
        {"customer with an apostrophe, deleted", 2, true,
         typeAndEnter(&TMain::sbTaxCustomer, obrien), {"3"}},
        {"customer deleted, without right 172", 2, false,
         typeAndEnter(&TMain::sbTaxCustomer, obrien), {}},
        {"document day, its time of day counts", 2, true,
         days(&TMain::pTaxDate1, &TMain::pTaxDate2, 0, 0), {"2"}},
        {"document day typed over the days shown", 2, true,
         typedDays(&TMain::pTaxDate1, &TMain::pTaxDate2, 0, 0, DayEntry::Typed), {"2"}},
    };
    // clang-format on
}

QList<int> everyRightBut(int code)
{
    QList<int> rights;
    for (int right : {60, 70, 71, 72, 73, 74, 75, 76, 170, 171, 172, 173})
        if (right != code)
            rights.append(right);
    return rights;
}

// The tree as lines, each node indented by a dash per level.
QStringList treeLines(const QTreeWidget* tree)
{
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines.append(QString(depth, u'-') + (*it)->text(0));
    }
    return lines;
}

QPoint pointOf(AgrTreeView* tree, int category)
{
    return tree->visualItemRect(tree->itemOfKey(category)).center();
}

// A press on a category's node, as the user starts every tree command.
void pressNode(AgrTreeView* tree, int category)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, category));
    QCOMPARE(tree->pressedKey(), category);
}

void clickRow(DbGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(index).center());
}

QMimeData* dragged(const QString& format, int key)
{
    auto* data = new QMimeData;
    data->setData(format, QByteArray::number(key));
    return data;
}

// Categories for the tree tests: A at the top holding B holding C, and D at the top.
struct Categories
{
    int a = 0, b = 0, c = 0, d = 0;
    QList<int> agreements; // 3 in A, 2 in B, 1 in D, 1 without a category

    void seed(JournalFixture& f)
    {
        a = add(f, 0, "A");
        b = add(f, a, "B");
        c = add(f, b, "C");
        d = add(f, 0, "D");
        int n = 0;
        for (int category : {a, a, a, b, b, d, 0})
            agreements.append(f.insert(
                QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree) VALUES (?, ?)"),
                {QStringLiteral("%1/1").arg(++n), category}, QStringLiteral("ID_Agreement")));
    }

    static int add(JournalFixture& f, const QVariant& parent, const char* name)
    {
        return f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (?, ?)"),
                        {parent, QString::fromLatin1(name)}, QStringLiteral("ID_AgrTree"));
    }
    int parentOf(JournalFixture& f, int category) const
    {
        return f
            .value(QStringLiteral("SELECT ID_Primary FROM AgrTree WHERE ID_AgrTree = ?"),
                   {category})
            .toInt();
    }
};

} // namespace

class TestJournalPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { JournalTemplate::drop(); }

    void pageFilters_data();
    void pageFilters();
    void typingTicksTheFilter();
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

void TestJournalPages::initTestCase()
{
    FormRegistry::registerName<FindPrompt>(QStringLiteral("TNewForAll"));
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TNewAgreement"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TNewAgrTask2"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TNewAgrService2"));
}

// --- payment and tax-invoice pages ----------------------------------------------------------

void TestJournalPages::pageFilters_data()
{
    QTest::addColumn<int>("index");
    const QList<PageCase> cases = pageCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

void TestJournalPages::pageFilters()
{
    QFETCH(int, index);
    const PageCase c = pageCases().at(index);
    JournalFixture f;
    Pages p;
    p.seed(f);
    if (!c.deleteRight)
        f.keepRights(everyRightBut(c.page == 1 ? 171 : 172));
    Window w(f);
    w->PageControl1->setCurrentIndex(c.page);
    w->sbSelect->click();
    c.apply(w);
    QCOMPARE(column(c.page == 1 ? w->DBGridPayment : w->DBGridTaxBlank, "Number"), c.shown);
}

void TestJournalPages::typingTicksTheFilter()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    const int before = f.dm1->QbPayment->RecordCount();
    QTest::keyClick(w->pPayDate2, Qt::Key_Left);
    QVERIFY(w->cbPayDate->isChecked());
    typeInto(w->edPayNote, QStringLiteral("x"));
    QVERIFY(w->cbPayNote->isChecked());
    pick(w->sbTypeOrder, QStringLiteral("видатковий"));
    QVERIFY(w->cbTypeOrder->isChecked());
    pick(w->sbPayName, QStringLiteral("ТОВ Вектор"));
    QVERIFY(w->cbPayName->isChecked());
    QCOMPARE(f.dm1->QbPayment->RecordCount(), before); // only Enter or the button applies them
    w->PageControl1->setCurrentIndex(2);
    typeInto(w->sbTaxCustomer, QStringLiteral("Т"));
    QVERIFY(w->cbTaxCustomer->isChecked());
    QTest::keyClick(w->pTaxDate1, Qt::Key_Up);
    QVERIFY(w->cbTaxDate->isChecked());
    // Unticking stays in the user's hands.
    w->cbTaxCustomer->setChecked(false);
    QTest::keyClick(w->pTaxDate1, Qt::Key_Up);
    QVERIFY(!w->cbTaxCustomer->isChecked());
}

void TestJournalPages::payerListFirmsThenPersons()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    QStringList payers;
    for (int i = 0; i < w->sbPayName->count(); ++i)
        payers.append(w->sbPayName->itemText(i));
    // One line per payment order; the firms first, the person last.
    QCOMPARE(payers.size(), 4);
    QCOMPARE(payers.count(QStringLiteral("O'BRIEN LTD")), 2);
    QCOMPARE(payers.last(), QStringLiteral("Іваненко Петро"));
    w->PageControl1->setCurrentIndex(2);
    QStringList customers;
    for (int i = 0; i < w->sbTaxCustomer->count(); ++i)
        customers.append(w->sbTaxCustomer->itemText(i));
    QCOMPARE(customers.last(), QStringLiteral("Іваненко Петро"));
    QCOMPARE(customers.size(), 3);
}

void TestJournalPages::sortButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("payments by creation")
        << 1 << "sbSortCode2" << QStringList{"15", "7", "22", "16"};
    QTest::newRow("payments by number")
        << 1 << "sbSortNumber2" << QStringList{"15", "16", "22", "7"};
    QTest::newRow("payments by sum") << 1 << "sbSortSumm2" << QStringList{"16", "22", "7", "15"};
    QTest::newRow("payments by order form")
        << 1 << "sbSortPayOrder" << QStringList{"15", "16", "7", "22"};
    QTest::newRow("payments by date") << 1 << "sbSortDate2" << QStringList{"15", "7", "16", "22"};
    QTest::newRow("tax invoices by creation") << 2 << "sbSortCode3" << QStringList{"1", "2", "3"};
    QTest::newRow("tax invoices by sum") << 2 << "sbSortSumm3" << QStringList{"3", "2", "1"};
    QTest::newRow("tax invoices by date") << 2 << "sbSortDate3" << QStringList{"1", "3", "2"};
}

void TestJournalPages::sortButtons()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Pages p;
    p.seed(f);
    // No Null order forms: the engines place Null apart.
    f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypeOrder = 0 WHERE ID_TypeOrder IS NULL"));
    Window w(f);
    w->PageControl1->setCurrentIndex(page);
    DbGrid* grid = page == 1 ? w->DBGridPayment : w->DBGridTaxBlank;
    Dataset* list = page == 1 ? f.dm1->QbPayment : f.dm1->QbTaxBlank;
    const char* keyField = page == 1 ? "ID_AgrPay" : "ID_AgrTax";
    const int current = page == 1 ? p.p2 : p.t1;
    QVERIFY(list->Locate(QString::fromLatin1(keyField), current));
    w->findChild<QToolButton*>(button)->click();
    if (button == QLatin1String("sbSortPayOrder")) {
        // Equal forms of order keep no fixed order between them.
        QStringList sorted = column(grid, "Number");
        QCOMPARE(sorted.last(), QStringLiteral("22"));
        sorted.removeLast();
        sorted.sort();
        shown.removeLast();
        shown.sort();
        QCOMPARE(sorted, shown);
    } else {
        QCOMPARE(column(grid, "Number"), shown);
    }
    QVERIFY(w->findChild<QToolButton*>(button)->isChecked());
    // The list stays on its row.
    QCOMPARE(key(*list, keyField), current);
}

void TestJournalPages::selectAndRefreshActOnThePageInView()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    w->sbSelect->click();
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.p3));
    // Another workstation adds a payment order; the refresh shows it and keeps the row.
    Pages::payment(f, {"99",
                       "Новий",
                       1,
                       p.person,
                       QDateTime(QDate(2000, 1, 1), {}),
                       QStringLiteral("x"),
                       1.0,
                       {},
                       {}});
    w->SpeedButton3->click();
    QCOMPARE(column(w->DBGridPayment, "Number").first(), QStringLiteral("99"));
    QCOMPARE(key(*f.dm1->QbPayment, "ID_AgrPay"), p.p3);
    // The panel under the grid shows the current payment order.
    QCOMPARE(w->findChild<QWidget*>(QStringLiteral("PanelPayment"))
                 ->findChild<QLineEdit*>(QStringLiteral("edFirm_Name"))
                 ->text(),
             QStringLiteral("ТОВ Вектор"));
    w->PageControl1->setCurrentIndex(2);
    f.db->exec(QStringLiteral("UPDATE AgrTax SET Cust_Name = ? WHERE ID_AgrTax = ?"),
               {QStringLiteral("Змінено"), p.t1});
    w->SpeedButton3->click();
    QVERIFY(column(w->DBGridTaxBlank, "Cust_Name").contains(QStringLiteral("Змінено")));
}

// --- task page ----------------------------------------------------------------------------------

void TestJournalPages::taskPageLevels()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(3);
    TDM1& dm1 = *f.dm1;
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 2);
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 2);
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task2));
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 1);
    // Another workstation gives the employee a task and the other one a service.
    const int task4 = Pages::task(f, {p.a2, p.koval, "Нове", QDate(2024, 3, 20), {}, 5.0, {}});
    f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrTask, NameTypeWork) "
                              "VALUES (?, ?, ?)"),
               {p.a2, p.task2, QStringLiteral("ще")});
    MainRoutines::current().RefreshPersonTasks();
    QCOMPARE(key(*dm1.QbTaskUser, "ID_People"), p.koval);
    QCOMPARE(key(*dm1.QsAgrTask, "ID_AgrTask"), p.task2);
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 3);
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 2);
    QVERIFY(task4 > 0);
    // The refresh button does the same on this page.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.bondar));
    w->SpeedButton3->click();
    QCOMPARE(key(*dm1.QbTaskUser, "ID_People"), p.bondar);
    QCOMPARE(key(*dm1.QsAgrTask, "ID_AgrTask"), p.task3);
}

void TestJournalPages::taskSortButtons()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(f.dm1->QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    w->sbTaskSumm->click();
    QCOMPARE(column(w->DBGridTask, "Summ"), (QStringList{"50", "100"}));
    QCOMPARE(key(*f.dm1->QsAgrTask, "ID_AgrTask"), p.task1);
    w->sbTaskType->click();
    QCOMPARE(column(w->DBGridTask, "NameTypeTask"), (QStringList{"Зйомка", "Поділ"}));
    w->sbSelect->click(); // the page's own refresh keeps the order
    QCOMPARE(column(w->DBGridTask, "NameTypeTask"), (QStringList{"Зйомка", "Поділ"}));
    // The server's own order has no order clause at all.
    QVERIFY(!JournalPageQuery::tasks(5).contains(QStringLiteral("Order"), Qt::CaseInsensitive));
    w->sbTaskCode->click();
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 2);
    QVERIFY(!f.dm1->QsAgrTask->CommandText().contains(QStringLiteral("Order")));
}

void TestJournalPages::taskAgreementPanel()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(f.dm1->QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QCOMPARE(w->edNumScore->text(), QStringLiteral("№ 1/5 від 01.03.2024 року"));
    QCOMPARE(w->edCustomer->text(), QStringLiteral("Іваненко Петро"));
    QCOMPARE(w->edTypeAgreement->text(), QStringLiteral("Топозйомка"));
    QCOMPARE(w->edTypeState->text(), QStringLiteral("Підписано"));
    QCOMPARE(w->edSumm->text(),
             QStringLiteral("1\u00A0500,00 грн")); // an amount as shown everywhere
    QCOMPARE(w->edDate_Sart->text(), QStringLiteral("01.03.2024"));
    QCOMPARE(w->edAddress->text(), QStringLiteral("вул. Шевченка, 5"));
    QCOMPARE(w->edArea->text(), QStringLiteral("1,2500 га"));
    // A task of an agreement without subject, state or plots.
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task2));
    QCOMPARE(w->edNumScore->text(), QStringLiteral("№ 12/5 від 01.03.2024 року"));
    QVERIFY(w->edTypeAgreement->text().isEmpty());
    QVERIFY(w->edAddress->text().isEmpty());
}

void TestJournalPages::taskCommandsOpenTheirEditors()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    f.keepRights(everyRightBut(170));
    Window w(f);
    w.allFirms();
    w->sbFilterDel->click(); // nothing is listed without right 170
    QVERIFY(w.shown().isEmpty());
    w->PageControl1->setCurrentIndex(3);
    TDM1& dm1 = *f.dm1;
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QVERIFY(w->nAgrTaskEdit->isEnabled());
    DialogScript script;
    DatasetState state = DatasetState::Inactive;
    QString hint;
    const auto record = [&](Dataset* dataset) {
        return [&, dataset](QDialog& form) {
            state = dataset->State();
            hint = static_cast<TForm&>(form).Hint;
            dataset->Cancel();
            return int(mrOk);
        };
    };
    // "параметри завдання" and a double click: the current task in edit state.
    script->modal(record(dm1.QsAgrTask));
    w->nAgrTaskEdit->trigger();
    QCOMPARE(state, DatasetState::Edit);
    script->modal(record(dm1.TsAgrService));
    w->nArgSrvEdit->trigger();
    QCOMPARE(state, DatasetState::Edit);
    QCOMPARE(key(*dm1.TsAgrService, "ID_AgrTask"), p.task1);
    // "параметри рахунку": the list narrows to an agreement its filters hide.
    script->modal(record(dm1.QbAgreement));
    w->nSelectAgr->trigger();
    QCOMPARE(hint, QStringLiteral("Edit"));
    QCOMPARE(state, DatasetState::Edit);
    QCOMPARE(w.shown(), QStringList{"1/5"});
    // A deleted agreement stays out of reach without right 170.
    f.db->exec(QStringLiteral("UPDATE AgrTask SET ID_Agreement = ? WHERE ID_AgrTask = ?"),
               {p.a3, p.task1});
    w->RefreshPersonTasks();
    script->acknowledge();
    w->nSelectAgr->trigger();
    QCOMPARE(
        script->shownTexts().last(),
        QStringLiteral("Рахунок на знайдено !\r\nЗапис видалено або Ви не маєте прав доступу"));
    QVERIFY(script->finished());
    // Nothing to edit in an empty list.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.bondar));
    w->nArgSrvEdit->trigger();
    QVERIFY(script->finished());
}

void TestJournalPages::editorsWaitForTheirForms()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    // Registered here: the task, service and agreement editors; not the
    // payment and tax-invoice editors, the search window or the category list.
    QVERIFY(w->nAgrTaskEdit->isEnabled());
    QVERIFY(w->nArgSrvEdit->isEnabled());
    QVERIFY(w->nSelectAgr->isEnabled());
    QVERIFY(!w->mFind->isEnabled());
    QVERIFY(!w->N65->isEnabled());
    QVERIFY(!w->N68->isEnabled());
    DialogScript script; // nothing may be shown
    QVERIFY(!w->ShowNewPayment(QStringLiteral("New")));
    QVERIFY(!w->ShowNewTaxBlank(QStringLiteral("Edit")));
    w->mFindClick();
    w->N65Click();
    script->modal([](QDialog& form) {
        const QString hint = static_cast<TForm&>(form).Hint;
        return hint == QLatin1String("New") ? int(mrOk) : int(mrCancel);
    });
    QVERIFY(w->ShowNewAgreement(QStringLiteral("New")));
    QVERIFY(script->finished());
}

void TestJournalPages::pagesStateSavedAndRestored()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    const QDate from = QDate::currentDate().addDays(-7), to = QDate::currentDate().addDays(-2);
    {
        Window w(f);
        w->PageControl1->setCurrentIndex(1);
        w->pPayDate1->setDate(from);
        w->pPayDate2->setDate(to);
        w->cbPayDate->setChecked(true);
        pick(w->sbTypeOrder, QStringLiteral("видатковий"));
        pick(w->sbPayName, QStringLiteral("ТОВ Вектор"));
        w->cbPayName->setChecked(false);
        typeInto(w->edPayNote, QStringLiteral("аванс 'x'"));
        w->PageControl1->setCurrentIndex(2);
        typeInto(w->sbTaxCustomer, QStringLiteral("O'Brien Ltd"));
        w->pTaxDate2->setDate(to);
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    const IniFile ini(f.startup.work.filePath(kIni));
    const QString pay = QStringLiteral("Платёжка"), tax = QStringLiteral("Накладная");
    QVERIFY(ini.readBool(pay, QStringLiteral("Дата оплаты - фильтр"), false));
    QCOMPARE(ini.readString(pay, QStringLiteral("Дата оплаты - дата с"), {}),
             from.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(ini.readString(pay, QStringLiteral("Форма ордера - строка"), {}),
             QStringLiteral("видатковий"));
    QVERIFY(!ini.readBool(pay, QStringLiteral("Плательщик - фильтр"), true));
    QCOMPARE(ini.readString(pay, QStringLiteral("Плательщик - строка"), {}),
             QStringLiteral("ТОВ Вектор"));
    QCOMPARE(ini.readString(pay, QStringLiteral("Назначение - строка"), {}),
             QStringLiteral("аванс 'x'"));
    QVERIFY(ini.readBool(tax, QStringLiteral("Заказчик - фильтр"), false));
    QCOMPARE(ini.readString(tax, QStringLiteral("Заказчик - строка"), {}),
             QStringLiteral("O'Brien Ltd"));
    QCOMPARE(ini.readString(tax, QStringLiteral("Дата документа - дата по"), {}),
             to.toString(QStringLiteral("dd.MM.yyyy")));

    Window w(f);
    QVERIFY(w->cbPayDate->isChecked());
    QCOMPARE(w->pPayDate1->date(), from);
    QCOMPARE(w->pPayDate2->date(), to);
    QVERIFY(w->cbTypeOrder->isChecked());
    QCOMPARE(w->sbTypeOrder->currentText(), QStringLiteral("видатковий"));
    QVERIFY(!w->cbPayName->isChecked());
    QVERIFY(w->cbPayNote->isChecked());
    QCOMPARE(w->edPayNote->text(), QStringLiteral("аванс 'x'"));
    QVERIFY(w->cbTaxCustomer->isChecked());
    QCOMPARE(w->sbTaxCustomer->currentText(), QStringLiteral("O'Brien Ltd"));
    QVERIFY(!w->cbTaxDate->isChecked());
    QCOMPARE(w->pTaxDate2->date(), to);
    // The payer list, filled when its page is entered, shows the saved choice.
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(w->sbPayName->currentText(), QStringLiteral("ТОВ Вектор"));
    // The restored filters apply at the next refresh.
    w->sbSelect->click();
    QVERIFY(column(w->DBGridPayment, "Number").isEmpty());
    w->cbPayNote->setChecked(false);
    w->sbSelect->click();
    QCOMPARE(column(w->DBGridPayment, "Number"), QStringList{});
    w->cbPayDate->setChecked(false);
    w->sbSelect->click();
    QCOMPARE(column(w->DBGridPayment, "Number"), QStringList{"22"});
}

// --- category tree
// --------------------------------------------------------------------------------

void TestJournalPages::categoryNodes_data()
{
    QTest::addColumn<QList<CategoryRow>>("rows");
    QTest::addColumn<QStringList>("lines");
    const QHash<int, int> none;
    QTest::newRow("flat") << QList<CategoryRow>{{1, 0, "A"}, {2, 0, "B"}}
                          << QStringList{"A (3 з 3)", "B (0 з 0)"};
    QTest::newRow("nested") << QList<CategoryRow>{{1, 0, "A"}, {2, 1, "B"}, {3, 2, "C"}}
                            << QStringList{"A (3 з 6)", "-B (0 з 3)", "--C (3 з 3)"};
    QTest::newRow("parent row after its child")
        << QList<CategoryRow>{{3, 0, "Q"}, {2, 1, "W"}, {1, 3, "P"}}
        << QStringList{"Q (3 з 6)", "-P (3 з 3)", "--W (0 з 0)"};
    QTest::newRow("missing parent, and a cycle")
        << QList<CategoryRow>{{1, 0, "A"}, {4, 99, "O"}, {5, 6, "X"}, {6, 5, "Y"}}
        << QStringList{"A (3 з 3)"};
    QTest::newRow("siblings keep the rows' order")
        << QList<CategoryRow>{{1, 0, "A"}, {7, 1, "Я"}, {8, 1, "Б"}}
        << QStringList{"A (3 з 3)", "-Я (0 з 0)", "-Б (0 з 0)"};
}

void TestJournalPages::categoryNodes()
{
    QFETCH(QList<CategoryRow>, rows);
    QFETCH(QStringList, lines);
    // Three agreements in categories 1 and 3 each.
    const QHash<int, int> direct = {{1, 3}, {3, 3}};
    QStringList found;
    std::function<void(const QList<CategoryNode>&, int)> walk = [&](const auto& nodes, int depth) {
        for (const CategoryNode& node : nodes) {
            found.append(QString(depth, u'-') + node.text());
            walk(node.children, depth + 1);
        }
    };
    walk(buildCategoryNodes(rows, direct), 0);
    QCOMPARE(found, lines);
}

void TestJournalPages::categoryTreeShapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("flat") << 0 << QStringList{"Весь список (4)", "A (2 з 2)", "B (1 з 1)"};
    QTest::newRow("nested") << 1
                            << QStringList{"Весь список (6)", "A (3 з 5)", "-B (2 з 2)",
                                           "--C (0 з 0)"};
    QTest::newRow("parent row sorted later")
        << 2 << QStringList{"Весь список (2)", "Q (0 з 1)", "-P (0 з 1)", "--W (1 з 1)"};
    QTest::newRow("a Null parent and a missing one")
        << 3 << QStringList{"Весь список (3)", "A (1 з 1)", "N (1 з 1)"};
}

void TestJournalPages::categoryTreeShapes()
{
    QFETCH(int, shape);
    QFETCH(QStringList, lines);
    JournalFixture f;
    const auto agreements = [&f](int category, int count) {
        for (int i = 0; i < count; ++i)
            f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree) VALUES (?, ?)"),
                     {QStringLiteral("x"), category}, QStringLiteral("ID_Agreement"));
    };
    switch (shape) {
    case 0: {
        const int b = Categories::add(f, 0, "B");
        const int a = Categories::add(f, 0, "A");
        agreements(a, 2);
        agreements(b, 1);
        agreements(0, 1);
        break;
    }
    case 1: {
        const int a = Categories::add(f, 0, "A");
        const int b = Categories::add(f, a, "B");
        Categories::add(f, b, "C");
        agreements(a, 3);
        agreements(b, 2);
        agreements(0, 1); // a deleted one counts too
        f.db->exec(QStringLiteral("UPDATE Agreement SET fDelete = 1 WHERE ID_AgrTree = ?"), {b});
        break;
    }
    case 2: {
        // P was moved under Q after W had been put under P.
        const int pKey = Categories::add(f, 0, "P");
        const int w = Categories::add(f, pKey, "W");
        const int q = Categories::add(f, 0, "Q");
        f.db->exec(QStringLiteral("UPDATE AgrTree SET ID_Primary = ? WHERE ID_AgrTree = ?"),
                   {q, pKey});
        agreements(w, 1);
        agreements(0, 1);
        break;
    }
    case 3: {
        agreements(Categories::add(f, 0, "A"), 1);
        agreements(Categories::add(f, QVariant(QMetaType::fromType<int>()), "N"), 1);
        agreements(Categories::add(f, 999, "O"), 1);
        break;
    }
    default:
        break;
    }
    Window w(f);
    QCOMPARE(treeLines(w->tvAgrTree), lines);
}

void TestJournalPages::categoryFilters()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    AgrTreeView* tree = w->tvAgrTree;
    // A double click filters by exactly that category.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, c.a));
    QCOMPARE(w.shown().size(), 3);
    QCOMPARE(f.dm1->FilterTreeIds, QString::number(c.a));
    QVERIFY(tree->itemOfKey(c.a)->font(0).bold());
    // "фільтрувати рахунки" takes the categories below it too.
    pressNode(tree, c.a);
    w->N14->trigger();
    QCOMPARE(w.shown().size(), 5);
    QCOMPARE(AgreementQuery::parseIds(f.dm1->FilterTreeIds), (QList<int>{c.a, c.b, c.c}));
    // Enter does the same for the node in view.
    tree->setCurrentItem(tree->itemOfKey(c.b));
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(w.shown().size(), 2);
    // The root lists the whole journal again.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, 0));
    QCOMPARE(w.shown().size(), 7);
    QCOMPARE(f.dm1->FilterTree, 0);
    QVERIFY(!tree->itemOfKey(c.a)->font(0).bold());
}

void TestJournalPages::categoryFilterFromIniShown()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    IniFile ini(f.startup.work.filePath(kIni));
    ini.writeInteger(QStringLiteral("Интерфейс"), QStringLiteral("Код фильтра по категории"), c.b);
    ini.writeString(QStringLiteral("Интерфейс"), QStringLiteral("Кода для фильтра по категориям"),
                    QStringLiteral("%1, %2").arg(c.b).arg(c.c));
    Window w(f);
    w.allFirms();
    QCOMPARE(w.shown().size(), 2);
    // The user sees which category filters the journal ...
    QVERIFY(w->tvAgrTree->itemOfKey(c.b)->font(0).bold());
    QVERIFY(!w->tvAgrTree->itemOfKey(c.a)->font(0).bold());
    QVERIFY(!w->tvAgrTree->itemOfKey(c.b)->toolTip(0).isEmpty());
    // ... and clears it on the root.
    QTest::mouseDClick(w->tvAgrTree->viewport(), Qt::LeftButton, {}, pointOf(w->tvAgrTree, 0));
    QCOMPARE(w.shown().size(), 7);
    QVERIFY(!w->tvAgrTree->itemOfKey(c.b)->font(0).bold());
}

void TestJournalPages::assignToSelectedAgreements()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    clickRow(grid, 0, Qt::ControlModifier);
    clickRow(grid, 3, Qt::ControlModifier);
    clickRow(grid, 6, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    QCOMPARE(chosen.size(), 3);
    pressNode(w->tvAgrTree, c.d);
    w->N66->trigger();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_AgrTree = ?"), {c.d}), 4);
    for (const QVariant& k : chosen)
        QCOMPARE(
            f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"), {k})
                .toInt(),
            c.d);
    // The tree counts them at once.
    QVERIFY(treeLines(w->tvAgrTree).contains(QStringLiteral("D (4 з 4)")));
    // Without a selection the current agreement alone; the root clears it.
    clickRow(grid, 1);
    QVERIFY(grid->selectedKeys().isEmpty());
    pressNode(w->tvAgrTree, 0);
    w->N66->trigger();
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"),
                     {c.agreements[1]})
                 .toInt(),
             0);
    // The grid takes a category's node dragged onto it (and then assigns it
    // as above), nothing else.
    QScopedPointer<QMimeData> category(dragged(AgrTreeView::CategoryFormat, c.c));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, category.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QScopedPointer<QMimeData> agreement(dragged(AgrTreeView::AgreementFormat, c.agreements[0]));
    QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, agreement.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &other);
    QVERIFY(!other.isAccepted());
}

void TestJournalPages::dropsOnTheTree()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    AgrTreeView* tree = w->tvAgrTree;
    DialogScript script;
    // A category never goes below itself or its own sub-categories.
    QScopedPointer<QMimeData> a(dragged(AgrTreeView::CategoryFormat, c.a));
    tree->dropData(a.get(), pointOf(tree, c.c));
    tree->dropData(a.get(), pointOf(tree, c.a));
    QCOMPARE(c.parentOf(f, c.a), 0);
    QCOMPARE(script->beeps(), 1);
    // Onto another category: its last child; onto empty space: the top level.
    QScopedPointer<QMimeData> b(dragged(AgrTreeView::CategoryFormat, c.b));
    tree->dropData(b.get(), pointOf(tree, c.d));
    QCOMPARE(c.parentOf(f, c.b), c.d);
    QVERIFY(treeLines(tree).contains(QStringLiteral("-B (2 з 2)")));
    QVERIFY(treeLines(tree).contains(QStringLiteral("D (1 з 3)")));
    tree->dropData(b.get(), QPoint(5, tree->viewport()->height() - 2));
    QCOMPARE(c.parentOf(f, c.b), 0);
    QCOMPARE(treeLines(tree).count(QStringLiteral("B (2 з 2)")), 1);
    // The root is no category: dropping it changes nothing.
    QScopedPointer<QMimeData> root(dragged(AgrTreeView::CategoryFormat, 0));
    tree->dropData(root.get(), pointOf(tree, c.d));
    QCOMPARE(c.parentOf(f, c.d), 0);
    // An agreement dragged onto a category: only while no rows are selected.
    w->sbSortID->click();
    clickRow(w->DBGridAgreement, 6);
    QScopedPointer<QMimeData> agreement(dragged(AgrTreeView::AgreementFormat, c.agreements[6]));
    tree->dropData(agreement.get(), pointOf(tree, c.c));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"),
                     {c.agreements[6]})
                 .toInt(),
             c.c);
    clickRow(w->DBGridAgreement, 5);
    clickRow(w->DBGridAgreement, 4, Qt::ControlModifier);
    tree->dropData(agreement.get(), pointOf(tree, c.a));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_AgrTree = ?"), {c.a}), 3);
}

void TestJournalPages::treeFollowsTheJournal()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    for (int i : {0, 3, 5}) {
        QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), c.agreements[i]));
        const int category = w.list().FieldByName(QStringLiteral("ID_AgrTree")).AsInteger();
        QCOMPARE(AgrTreeView::keyOf(w->tvAgrTree->currentItem()), category);
    }
    // Agreements of one date: the tree follows every move all the same.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), c.agreements[0]));
    QCOMPARE(AgrTreeView::keyOf(w->tvAgrTree->currentItem()), c.a);
}

// --- colours -----------------------------------------------------------------------------------

void TestJournalPages::styles_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QVariantHash>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    const QColor black(0, 0, 0), white(255, 255, 255), none;
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    const QVariantHash plain = {{"Score_Num", "1/5"}};
    const auto with = [&](QVariantHash row, const QVariantHash& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    const QVariantHash term = with(plain, {{"Termin_Date", QDate(2024, 3, 11)},
                                           {"Date_Start", QDateTime(QDate(2024, 3, 1), {})},
                                           {"Termin", 10}});
    QTest::newRow("plain") << "agreement" << plain << 1 << false << noon << black << none << false
                           << false;
    QTest::newRow("no invoice number: grey") << "agreement" << QVariantHash{} << 1 << false << noon
                                             << QColor(128, 128, 128) << none << false << false;
    QTest::newRow("paid in full: bold")
        << "agreement" << with(plain, {{"Summ", 1000.0}, {"Payment_Sum", 1000.0}}) << 1 << false
        << noon << black << none << true << false;
    QTest::newRow("paid in full, a binary sum above: bold")
        << "agreement" << with(plain, {{"Summ", 343.80 + 488.60}, {"Payment_Sum", 832.40}}) << 1
        << false << noon << black << none << true << false;
    QTest::newRow("paid in full, a binary payment below: bold")
        << "agreement" << with(plain, {{"Summ", 0.30}, {"Payment_Sum", 0.10 + 0.20}}) << 1 << false
        << noon << black << none << true << false;
    QTest::newRow("a kopeck short: italic")
        << "agreement" << with(plain, {{"Summ", 343.80 + 488.60}, {"Payment_Sum", 832.39}}) << 1
        << false << noon << black << none << false << true;
    QTest::newRow("partly paid: italic")
        << "agreement" << with(plain, {{"Summ", 1000.0}, {"Payment_Sum", 400.0}}) << 1 << false
        << noon << black << none << false << true;
    QTest::newRow("no sum, no payment")
        << "agreement" << with(plain, {{"Summ", 0.0}, {"Payment_Sum", 0.0}}) << 1 << false << noon
        << black << none << false << false;
    QTest::newRow("term ahead") << "agreement" << term << 1 << false << noon << black << none
                                << false << false;
    QTest::newRow("last five days: orange")
        << "agreement" << term << 1 << false << QDateTime(QDate(2024, 3, 7), QTime(12, 0))
        << QColor(255, 128, 0) << none << false << false;
    QTest::newRow("term passed: red")
        << "agreement" << term << 1 << false << QDateTime(QDate(2024, 3, 11), QTime(12, 0))
        << QColor(255, 0, 0) << none << false << false;
    QTest::newRow("due date without a start: red")
        << "agreement" << with(term, {{"Date_Start", QVariant()}}) << 1 << false
        << QDateTime(QDate(2024, 3, 2), QTime(12, 0)) << QColor(255, 0, 0) << none << false
        << false;
    QTest::newRow("completed") << "agreement" << with(plain, {{"fComplite", 1}}) << 1 << false
                               << noon << JournalStyle::kDesktop << none << false << false;
    QTest::newRow("completed and taken over: purple")
        << "agreement" << with(plain, {{"fComplite", 1}, {"fTake", 1}}) << 1 << false << noon
        << QColor(190, 4, 200) << none << false << false;
    QTest::newRow("printed: the whole row green")
        << "agreement" << with(plain, {{"Flag", TDM1::PrintMark()}}) << 4 << false << noon << black
        << JournalStyle::kPrinted << false << false;
    QTest::newRow("printed and marked: the first cell the mark")
        << "agreement" << with(plain, {{"Flag", TDM1::PrintMark()}, {"Color", 0x0000FF}}) << 0
        << false << noon << black << QColor(255, 0, 0) << false << false;
    QTest::newRow("marked, highlighted")
        << "agreement" << with(plain, {{"Color", 0x0000FF}}) << 0 << true << noon << white
        << JournalStyle::kSelection << false << false;
    QTest::newRow("mark only in the first cell")
        << "agreement" << with(plain, {{"Color", 0x0000FF}}) << 1 << false << noon << black << none
        << false << false;
    QTest::newRow("deleted: the tenth cell")
        << "agreement" << with(plain, {{"fDelete", 1}}) << 9 << false << noon << black
        << JournalStyle::kDeleted << false << false;
    QTest::newRow("deleted: not the others") << "agreement" << with(plain, {{"fDelete", 1}}) << 8
                                             << false << noon << black << none << false << false;
    QTest::newRow("outgoing order: blue")
        << "payment" << QVariantHash{{"ID_TypeOrder", 1}} << 2 << false << noon
        << QColor(0, 92, 185) << none << false << false;
    QTest::newRow("outgoing order, highlighted")
        << "payment" << QVariantHash{{"ID_TypeOrder", 1}} << 2 << true << noon
        << QColor(234, 234, 255) << none << false << false;
    QTest::newRow("incoming order") << "payment" << QVariantHash{{"ID_TypeOrder", 0}} << 2 << false
                                    << noon << black << none << false << false;
    QTest::newRow("deleted payment: the first cell")
        << "payment" << QVariantHash{{"fDelete", 1}} << 0 << false << noon << black
        << JournalStyle::kDeleted << false << false;
    QTest::newRow("deleted tax invoice, highlighted")
        << "tax" << QVariantHash{{"fDelete", 1}} << 0 << true << noon << white
        << JournalStyle::kSelection << false << false;
    QTest::newRow("deleted tax invoice, other cell")
        << "tax" << QVariantHash{{"fDelete", 1}} << 1 << false << noon << black << none << false
        << false;
    QTest::newRow("signed task: bold blue")
        << "task"
        << QVariantHash{{"DateSigned", QDate(2024, 3, 1)}, {"DateFinish", QDate(2024, 3, 1)}} << 0
        << false << noon << QColor(0, 87, 166) << none << true << false;
    QTest::newRow("finished task: red")
        << "task" << QVariantHash{{"DateFinish", QDate(2024, 3, 1)}} << 0 << false << noon
        << QColor(255, 0, 0) << none << false << false;
    QTest::newRow("task in work") << "task" << QVariantHash{} << 0 << false << noon << black << none
                                  << false << false;
}

void TestJournalPages::styles()
{
    QFETCH(QString, grid);
    QFETCH(QVariantHash, row);
    QFETCH(int, column);
    QFETCH(bool, highlighted);
    QFETCH(QDateTime, now);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // What the grid would draw by itself: black on white, white on the highlight.
    DbCellStyle style;
    style.foreground = highlighted ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const JournalStyle::RowValue value = [&row](const QString& field) { return row.value(field); };
    if (grid == QLatin1String("agreement"))
        JournalStyle::agreement(value, column, highlighted, now, style);
    else if (grid == QLatin1String("payment"))
        JournalStyle::payment(value, column, highlighted, style);
    else if (grid == QLatin1String("tax"))
        JournalStyle::taxInvoice(value, column, highlighted, style);
    else
        JournalStyle::task(value, style);
    QCOMPARE(style.foreground, foreground);
    QCOMPARE(style.background, background);
    QCOMPARE(style.bold, bold);
    QCOMPARE(style.italic, italic);
}

void TestJournalPages::styleDrawnByTheGrid()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    w->sbSortCode2->click();
    DbGrid* grid = w->DBGridPayment;
    grid->resize(600, 300);
    // The outgoing order (third row) is written in blue.
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.p1));
    const QImage image = grid->viewport()->grab().toImage();
    // Its darkest pixel is blue, where the incoming order's (second row) is black.
    const auto darkest = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        QColor found(255, 255, 255);
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y).lightness() < found.lightness())
                    found = image.pixelColor(x, y);
        return found;
    };
    const QColor outgoing = darkest(2), incoming = darkest(1);
    QVERIFY2(outgoing.blue() - outgoing.red() > 100, qPrintable(outgoing.name()));
    QVERIFY2(std::abs(incoming.blue() - incoming.red()) < 40, qPrintable(incoming.name()));
}

// --- quick search ------------------------------------------------------------------------------

void TestJournalPages::quickSearchAgreements_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("invoice number") << "1"
                                    << "Знайти рахунок/штрих-код"
                                    << "12/5"
                                    << "12/5" << QString();
    QTest::newRow("barcode") << "4"
                             << "Знайти рахунок/штрих-код"
                             << "4820000000017"
                             << "1/5" << QString();
    QTest::newRow("invoice number, its beginning") << "1"
                                                   << "Знайти рахунок/штрих-код"
                                                   << "1/"
                                                   << "1/5" << QString();
    QTest::newRow("customer, Cyrillic") << "в"
                                        << "Знайти замовника"
                                        << "вектор"
                                        << "12/5" << QString();
    QTest::newRow("no such invoice") << "9"
                                     << "Знайти рахунок/штрих-код"
                                     << "99"
                                     << "1/5"
                                     << "Рахунок номер 99 - не знайдено !";
    QTest::newRow("no such barcode") << "4"
                                     << "Знайти рахунок/штрих-код"
                                     << "4820000000099"
                                     << "1/5"
                                     << "Штрих-код 4820000000099 - не знайдено !";
    QTest::newRow("no such customer") << "Ж"
                                      << "Знайти замовника"
                                      << "Жук"
                                      << "1/5"
                                      << "ЗамовникЖук - не знайдено !";
    // Deleted agreements are not searched without right 170.
    QTest::newRow("deleted customer") << "С"
                                      << "Знайти замовника"
                                      << "стара"
                                      << "1/5"
                                      << "Замовникстара - не знайдено !";
}

void TestJournalPages::quickSearchAgreements()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(QString, message);
    JournalFixture f;
    Pages p;
    p.seed(f);
    f.keepRights(everyRightBut(170));
    Window w(f);
    w.allFirms();
    // The search starts away from the row it is to find.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"),
                            found == QLatin1String("1/5") && message.isEmpty() ? p.a2 : p.a1));
    DialogScript script;
    answerPrompt(script, caption, typed, text);
    if (!message.isEmpty())
        script->acknowledge();
    w->DBGridAgreement->setFocus();
    TestSupport::typeText(w->DBGridAgreement, typed);
    QVERIFY(script->finished());
    QCOMPARE(w.list().FieldByName(QStringLiteral("Score_Num")).AsString(), found);
    QCOMPARE(script->beeps(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(script->shownTexts().last(), message);
}

void TestJournalPages::quickSearchPaymentsAndF3()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    w->sbSortDate2->click();
    Dataset& list = *f.dm1->QbPayment;
    DialogScript script;
    // A Latin letter starts no search.
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("a"));
    // Numbers holding "1": 15 and 16, in the order they were made.
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("1"));
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("1"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    w->mFindNext->trigger();
    QCOMPARE(key(list, "ID_AgrPay"), p.p4);
    w->mFindNext->trigger();
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    // A payer by a part of the name, letter case aside; an apostrophe is just a letter.
    QVERIFY(list.Locate(QStringLiteral("ID_AgrPay"), p.p3));
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("о"),
                 QStringLiteral("o'brien"));
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("о"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("в"),
                 QStringLiteral("ВЕКТОР"));
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("в"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p3);
    // Nothing found: a beep and a word, and the list stays.
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("Ж"),
                 QStringLiteral("Жук"));
    script->acknowledge();
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("Ж"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p3);
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник Жук - не знайдено !"));
    QCOMPARE(script->beeps(), 1);
    // A deleted payment order is a hit, but outside the list it is not shown.
    f.keepRights(everyRightBut(171));
    w.stop();
    Window again(f);
    again->PageControl1->setCurrentIndex(1);
    Dataset& shown = *f.dm1->QbPayment;
    QVERIFY(shown.Locate(QStringLiteral("ID_AgrPay"), p.p2));
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("16"));
    TestSupport::typeText(again->DBGridPayment, QStringLiteral("1"));
    QCOMPARE(key(shown, "ID_AgrPay"), p.p2);
    QVERIFY(script->finished());
    QCOMPARE(script->beeps(), 1);
}

void TestJournalPages::quickSearchTaxInvoices()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(2);
    Dataset& list = *f.dm1->QbTaxBlank;
    DialogScript script;
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("2"), QStringLiteral("2"));
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("2"));
    QCOMPARE(key(list, "ID_AgrTax"), p.t2);
    answerPrompt(script, QStringLiteral("Знайти замовника"), QStringLiteral("т"),
                 QStringLiteral("тов"));
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("т"));
    QCOMPARE(key(list, "ID_AgrTax"), p.t1);
    // The prompt closed without "Ok" does nothing.
    script->modal([](QDialog&) { return int(mrCancel); });
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("3"));
    QCOMPARE(key(list, "ID_AgrTax"), p.t1);
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("7"), QStringLiteral("77"));
    script->acknowledge();
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("7"));
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник 77 - не знайдено !"));
    // A percent sign looks for itself, not for every number.
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("%"));
    script->acknowledge();
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("1"));
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник % - не знайдено !"));
    QVERIFY(script->finished());
}

// --- the window -----------------------------------------------------------------------------

void TestJournalPages::routinesThroughTheInterface()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    MainRoutines& routines = MainRoutines::current();
    QCOMPARE(&routines, static_cast<MainRoutines*>(&*w));
    QCOMPARE(routines.ReportPath, w->ReportPath);
    w->PageControl1->setCurrentIndex(1);
    Pages::payment(f, {"55",
                       "Новий",
                       1,
                       p.person,
                       QDateTime(QDate::currentDate(), {}),
                       QStringLiteral("x"),
                       1.0,
                       {},
                       {}});
    routines.RefreshPayments();
    QVERIFY(column(w->DBGridPayment, "Number").contains(QStringLiteral("55")));
    f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, ?)"),
               {QStringLiteral("Нова")});
    routines.BuildCategoryTree();
    QVERIFY(treeLines(w->tvAgrTree).contains(QStringLiteral("Нова (0 з 0)")));
    w.stop();
    // Without the window the routines do nothing.
    MainRoutines::current().RefreshPayments();
    QVERIFY(MainRoutines::current().MainReport() == nullptr);
}

void TestJournalPages::aboutAndStatusBar()
{
    JournalFixture f;
    Window w(f);
    w->VersionText = QStringLiteral("2.0.4.3");
    DialogScript script;
    QString shown;
    script->modal([&shown](QDialog& form) {
        shown = form.windowTitle();
        return int(mrOk);
    });
    w->N20->trigger();
    QCOMPARE(shown, QStringLiteral("О программе"));
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    for (QLabel* panel : std::as_const(w->StatusPanels))
        QTest::mouseClick(panel, Qt::RightButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(recorder.urls.size(), 2);
    QCOMPARE(recorder.urls[0], QUrl(TInfo::homePage()));
    QCOMPARE(w->StatusPanels[1]->text(), TInfo::homePage());
    QCOMPARE(recorder.urls[1].path(), TInfo::adminMail());
    QCOMPARE(
        QUrlQuery(recorder.urls[1]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Re: VORN2 2.0.4.3"));
    QVERIFY(script->finished());
}

void TestJournalPages::recordCommandsNeedTheirRight_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("command");
    for (const char* command : {"mScoreNew", "mScoreEdit", "mScoreDel", "nSelectAgr"})
        QTest::newRow(command) << 70 << QString::fromLatin1(command);
    // The payment and tax-invoice editors are not built here: their deletes stand for them.
    QTest::newRow("nPaymentDel") << 71 << QStringLiteral("nPaymentDel");
    QTest::newRow("nTaxBlankDel") << 72 << QStringLiteral("nTaxBlankDel");
}

// Without the right that enables a record command in the main window, no
// other path to it (a routine another form calls, the tasks page's
// "параметри рахунку") opens an editor, asks a question or changes a row.
void TestJournalPages::recordCommandsNeedTheirRight()
{
    QFETCH(int, right);
    QFETCH(QString, command);
    JournalFixture f;
    Pages p;
    p.seed(f);
    f.keepRights(everyRightBut(right));
    Window w(f);
    w.allFirms();
    TDM1& dm1 = *f.dm1;
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QCOMPARE(w->nSelectAgr->isEnabled(), right != 70);
    const QHash<QString, std::function<void()>> paths = {
        {QStringLiteral("mScoreNew"), [&] { w->mScoreNewClick(); }},
        {QStringLiteral("mScoreEdit"), [&] { w->mScoreEditClick(); }},
        {QStringLiteral("mScoreDel"), [&] { w->mScoreDelClick(); }},
        {QStringLiteral("nSelectAgr"), [&] { w->nSelectAgrClick(); }},
        {QStringLiteral("nPaymentDel"), [&] { w->nPaymentDelClick(); }},
        {QStringLiteral("nTaxBlankDel"), [&] { w->nTaxBlankDelClick(); }}};
    const QString rows = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Agreement WHERE fDelete IS NULL) + (SELECT COUNT(*) FROM "
        "AgrPay WHERE fDelete IS NULL) + (SELECT COUNT(*) FROM AgrTax WHERE fDelete IS NULL)");
    const int before = f.value(rows).toInt();
    DialogScript script; // nothing may be shown
    QStringList unexpected;
    script->onUnexpected = [&](const QString& text) { unexpected << text; };
    try {
        paths.value(command)();
    } catch (const std::exception&) {
        // What the script refused is listed.
    }
    QCOMPARE(unexpected, QStringList());
    for (Dataset* list : {dm1.QbAgreement, dm1.QbPayment, dm1.QbTaxBlank})
        QCOMPARE(list->State(), DatasetState::Browse);
    QCOMPARE(f.value(rows).toInt(), before);
}

VORN_DB_TEST_MAIN(TestJournalPages)
#include "tst_journalpages.moc"
