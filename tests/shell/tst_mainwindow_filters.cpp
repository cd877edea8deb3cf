/*
 * Tests of the agreement list's filters, run against a main window over a freshly seeded journal.
 * filterCases() builds named actions, each paired with the invoice numbers it should leave shown.
 * filters_data() passes only a case's index and expected list, and filters() rebuilds the cases to
 * run the one at that index. The remaining tests cover dates stored as text on SQLite, a user
 * without the delete right, the auto-ticking of filter boxes, a refused filter date, sorting and
 * quick buttons that re-read the database, the order of a widened list, and quick buttons applied
 * over the whole list.
 */
#include "tst_mainwindow.h"

namespace {

using Apply = std::function<void(Window&, const Journal&)>;

// One filter scenario: the row name, the action done on the window, and the Score_Num values
// expected in display order; an empty list means no row is shown.
struct FilterCase
{
    const char* name;
    Apply apply;
    QStringList shown;
};

// An entry chosen from a filter's list, then "Відбір даних".
Apply pickAndSelect(QComboBox* TMain::*list, const QString& text)
{
    return [=](Window& w, const Journal&) {
        pick(w.main.get()->*list, text);
        w->sbSelect->click();
    };
}

// This is called by both filters_data() and filters(), which link rows to cases by index. The list
// must therefore be built in the same order on every call.
QList<FilterCase> filterCases()
{
    const QDate today = QDate::currentDate();
    // setDate alone does not tick a date filter. The Right key only moves the cursor within the
    // date, so it ticks the box without changing either limit.
    auto range = [](QDateEdit* from, QDateEdit* to, QDate a, QDate b) {
        from->setDate(a);
        to->setDate(b);
        QTest::keyClick(from, Qt::Key_Right); // typing ticks the filter
    };
    // Seeded rows: in work means not finished and not deleted, so 7/5 is left out. Last week holds
    // 12/5, made today, and 7/5, made yesterday; 1/5 and 3/12/5 were made 30 and 100 days ago.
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
             // The second click raises the button again, and the list returns to all four rows.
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
             // Here the subject text is applied by calling RefreshAgreements(0) directly rather
             // than by pressing Enter.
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
             // Same format choice as in "department code second", so % is compared against a part
             // of the number and matches nothing.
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
             // No sbSelect click here: picking the firm is what refreshes the list. a1 has state
             // 0, which counts as no state, the same as a4's NULL.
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
             // The range runs from today-10 to today. It holds a1 at -10, a2 today and a4 at -3;
             // a3 at -50 is outside.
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
             // Only a2 has an Akt_Date, and it is today.
             range(w->pAkt_Date1, w->pAkt_Date2, today, today);
             w->sbSelect->click();
         },
         {"12/5"}},
        {"start date",
         [today, range](Window& w, const Journal&) {
             // The range -45 to -15 holds a1's start at -20 and a3's at -40. a2 starts at -2 and
             // a4 has no start.
             range(w->pDate_Start1, w->pDate_Start2, today.addDays(-45), today.addDays(-15));
             w->sbSelect->click();
         },
         {"1/5", "3/12/5"}},
        {"hand-over date tests the term",
         [today, range](Window& w, const Journal&) {
             // a3's Termin_Date, which is its Score_Date of -50, lies in -60 to -40, while its
             // Date_Finish of -5 does not. The row is found through the term.
             range(w->pDate_Finish1, w->pDate_Finish2, today.addDays(-60), today.addDays(-40));
             w->sbSelect->click();
         },
         {"3/12/5"}},
        {"department code first",
         [](Window& w, const Journal&) {
             // With index 4 in cbFormat1, "12" is compared with the number's first part, so 12/5
             // matches and 3/12/5 does not. Moving the 4 to cbFormat2 in the next case compares
             // the second part instead, so only 3/12/5 matches.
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
             // A comma-separated key list selects every category in it, here A and its child B.
             w.f.dm1->FilterTreeIds = QStringLiteral("%1, %2").arg(j.categoryA).arg(j.categoryB);
             w->RefreshAgreements(0);
         },
         {"1/5", "12/5"}},
        {"category without branch",
         [](Window& w, const Journal& j) {
             // With FilterTreeIds set to "0", only the single category in FilterTree applies.
             w.f.dm1->FilterTreeIds = QStringLiteral("0");
             w.f.dm1->FilterTree = j.categoryB;
             w->RefreshAgreements(0);
         },
         {"12/5"}},
        {"a branch text that is no list of keys",
         [](Window& w, const Journal& j) {
             // This text is not taken as a key list. The filter falls back to FilterTree and shows
             // only 12/5, not every row.
             w.f.dm1->FilterTreeIds = QStringLiteral("%1) Or (1=1").arg(j.categoryA);
             w.f.dm1->FilterTree = j.categoryB;
             w->RefreshAgreements(0);
         },
         {"12/5"}},
    };
}

} // namespace

void TestMainWindow::filters_data()
{
    // Only the index and the expected list go into the table; the action is looked up again in
    // filters().
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");
    const QList<FilterCase> cases = filterCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i << cases[i].shown;
}

// Each row gets its own fixture and seeded journal. allFirms() widens the executor-firm choice
// before the case's action runs.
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
    // Only SQLite stores the dates as text in the three forms; other engines bind a QDate.
    const bool sqlite = f.params.engine == Engine::SQLite;
    QStringList june;
    // 92 days from 1 May 2024 cover May (31), June (30) and July (31). Score_Num is the ISO date,
    // unique for each row, so june lists its 30 rows in date order.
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
    // The Right key in the first box must have ticked the invoice-date filter before Enter applied
    // it.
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
    // The kept rights do not include the delete right, so soft-deleted 7/5 never shows. With no
    // filter three rows are shown, "deleted" shows none, and "last week" shows only 12/5.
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
    // Even asked for by its key, the deleted agreement shows no row.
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
    // A key in the second date box ticks its filter, but the record count must stay as it was
    // until Enter.
    QTest::keyClick(w->pAgreement_date2, Qt::Key_Left);
    QVERIFY(w->cbAgreement_date->isChecked());
    QCOMPARE(w.list().RecordCount(), before); // only Enter applies it
    typeInto(w->sbCustomer, QStringLiteral("x"));
    QVERIFY(w->cbCustomer->isChecked());
    // Picking a category entry ticks the category box.
    pick(w->sbTypeTree, QStringLiteral("Поділ"));
    QVERIFY(w->cbTypeTree->isChecked());
    // Unticking stays in the user's hands.
    w->cbCustomer->setChecked(false);
    // Picking again ticks only the category box; the customer box that was unticked by hand stays
    // unticked.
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
    // The script answers the date-format message with OK.
    DialogScript script;
    script->answer(mrOk);
    TestSupport::tabInto(w->pScore_date1);
    TestSupport::typeKeys(w->pScore_date1, QStringLiteral("31.02.2008"));
    QTest::keyClick(w->pScore_date1, Qt::Key_Return);
    QTest::keyRelease(w->pScore_date1, Qt::Key_Return);
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(),
             QStringList{QStringLiteral("'31.02.2008' не верный формат даты")});
    // The refused text leaves the box at today's date, which is the date it held before.
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    QCOMPARE(w.shown(), before);
    TestSupport::typeKeys(w->pScore_date1,
                          QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy")));
    QTest::keyClick(w->pScore_date1, Qt::Key_Return);
    // The rows match the -10-to-today range seen in "invoice date, both limits".
    QCOMPARE(w.shown(), (QStringList{"1/5", "12/5", "7/5"}));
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
    // These changes happen after the window has read its list; the window must re-read the
    // database to show them.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Date_Finish = ? WHERE ID_Agreement = ?"),
               {today, j.a1});
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Real = 10 WHERE ID_Agreement = ?"), {j.a3});
    Journal::add(f, {QStringLiteral("0/1"), j.firmA, QStringLiteral("Новий"), 1, QVariant(), 1.0,
                     today, today, 30, QVariant(), QVariant(), QVariant(), today, QVariant(),
                     QVariant()});
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), committed);

    // The other button is pressed first, so the next press of the button is a fresh choice that
    // reads the list again.
    w->findChild<QToolButton*>(other)->click();
    // An open transaction on f.db; until commitLevel its changes to a2 are not committed, and the
    // next press must not show them.
    f.db->beginLevel();
    f.db->exec(
        QStringLiteral("UPDATE Agreement SET Date_Finish = ?, Sum_Real = 2 WHERE ID_Agreement = ?"),
        {today, j.a2});
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), committed); // not yet committed
    // Again the other button is pressed before the commit, so the third press reads the database
    // after the commit.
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
    // 150 rows with NULL numbers, customers, real sums and starts at fixed intervals. Letter case
    // and Ukrainian letters vary, so many keys tie and Nulls fall into runs.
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
    // The sort is chosen, the list is narrowed with "in work", then widened again with "all",
    // giving the widened list under test.
    w->findChild<QToolButton*>(button)->click();
    w->sbFilterInWork->click();
    w->sbFilterAll->click();
    Dataset& list = w.list();
    // The widened list's command must end with this sort's ORDER BY text.
    QVERIFY(list.CommandText().endsWith(AgreementQuery::orderClause(sort)));
    // Each run of equal keys as its key and its agreements.
    const Dataset::SortKey key = AgreementQuery::sortKey(sort);
    const auto runs = [&list, &key] {
        QStringList found;
        QString last;
        QList<int> ids;
        // Within a run, the ids are sorted, so the order of tied rows is not compared; only run
        // keys, run order and run members are.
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
    // 154 is the 150 rows added here plus the four seeded agreements.
    QCOMPARE(list.RecordCount(), 154);
    const QStringList widened = runs();
    // More than three runs are required, so the comparison tests an order and not a few large
    // ties.
    QVERIFY(widened.size() > 3);
    list.Close();
    // Reopening runs the same command text, so this second pass gives the engine's own ORDER BY
    // result to compare with the widened list.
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
    // 90/1 was made at midnight seven days ago and is out of the last week; 91/1, one second
    // later, is in it. 92/1 was made the day before and has no term, so it is in work but never
    // overdue.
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
    // Four seeded rows plus the three added here.
    QCOMPARE(w.shown().size(), 7);
    // Row a1 is made current before the button, so the check below can test whether it stays
    // current.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a1));
    w->findChild<QToolButton*>(button)->click();
    QCOMPARE(w.shown(), shown);
    // The same button's query read again lists the same rows.
    w->RefreshAgreements(0);
    QCOMPARE(w.shown(), shown);
    // When 1/5 survives the thinning, the current row is still a1.
    if (shown.contains(QStringLiteral("1/5")))
        QCOMPARE(w.currentKey(), j.a1);
}
