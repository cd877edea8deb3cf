#include "tst_journalpages.h"

#include "platform/text/WallClock.h"

namespace {

// Forms that later parts of the program build, stood in for by empty ones
// registered under their class names.
template <int N> class StandIn : public TForm
{
};

// The find prompt: an edit box "Edit" and the answer in Hint.
class FindPrompt : public TForm
{
public:
    // Gives the form a child line edit named "Edit"; it is parented to the form, so Qt deletes it
    // with the form, and it can only be reached by that object name.
    FindPrompt()
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit"));
    }
};

// Sets both days directly, then sends real keys. The Right key on the first editor is the user
// input that ticks the filter, and Enter on the second applies it, since ticking alone changes no
// list (see typingTicksTheFilter).
void chooseDays(QDateEdit* from, QDateEdit* to, QDate first, QDate last)
{
    from->setDate(first);
    to->setDate(last);
    QTest::keyClick(from, Qt::Key_Right); // typing ticks the filter
    // Without this Enter the filter would be ticked but not applied, and the grid would still show
    // the unfiltered rows.
    QTest::keyClick(to, Qt::Key_Return);
}

// How the user enters the two days of a filter over the days they show.
enum class DayEntry
{
    Typed,  // Tab in, a short date; Tab, a full one; Enter
    Select, // Tab in, a short date; Tab, a short one; "Відбір даних" (it takes no focus)
    Pasted  // Tab in, Ctrl+V; Tab, Ctrl+V; Enter
};

// Enters both days through focus and keys only, so the editors parse text as they would for a
// user. The first day is always short text or a full pasted date, and the second varies with
// `how`, so the short form and the full form are both covered.
void enterDays(QDateEdit* from, QDateEdit* to, QDate first, QDate last, DayEntry how,
               QToolButton* select)
{
    // Focus must arrive as from a Tab before typing; typed keys reach only the focused editor.
    TestSupport::tabInto(from);
    if (how == DayEntry::Pasted)
        TestSupport::pasteInto(from, first.toString(QStringLiteral("dd.MM.yyyy")));
    else
        TestSupport::typeKeys(from, first.toString(QStringLiteral("d.M.yy")));
    // The Tab is sent to the first editor, and focus then moves through the event loop, so
    // QTRY_VERIFY polls until the second editor holds it.
    QTest::keyClick(from, Qt::Key_Tab);
    QTRY_VERIFY(to->hasFocus());
    switch (how) {
    case DayEntry::Typed:
        // A full date in the second editor, so one entry mixes "d.M.yy" and "dd.MM.yyyy".
        TestSupport::typeKeys(to, last.toString(QStringLiteral("dd.MM.yyyy")));
        break;
    case DayEntry::Select:
        TestSupport::typeKeys(to, last.toString(QStringLiteral("d.M.yy")));
        // Clicks the button instead of pressing Enter; the check that follows proves the click
        // left focus in the second editor.
        QTest::mouseClick(select, Qt::LeftButton);
        QVERIFY(to->hasFocus());
        // Returns before the Enter below, so in this mode the button alone applies the typed days.
        return;
    case DayEntry::Pasted:
        TestSupport::pasteInto(to, last.toString(QStringLiteral("d.M.yy")));
        break;
    }
    // Applies both days for the Typed and Pasted modes.
    QTest::keyClick(to, Qt::Key_Return);
}

using Apply = std::function<void(Window&)>;

// Text typed into a filter's editor, then Enter.
template <class Editor> Apply typeAndEnter(Editor* TMain::*editor, const QString& text)
{
    // The closure captures the member pointer and the text by value, so it can run later on
    // whichever Window pageFilters builds, reaching the editor through w.main.
    return [=](Window& w) {
        typeInto(w.main.get()->*editor, text);
        QTest::keyClick(w.main.get()->*editor, Qt::Key_Return);
    };
}

// An entry chosen from a filter's list, then "Відбір даних".
Apply pickAndSelect(QComboBox* TMain::*list, const QString& text)
{
    // Picks the entry without applying it; the click on sbSelect then runs the selection.
    return [=](Window& w) {
        pick(w.main.get()->*list, text);
        w->sbSelect->click();
    };
}

// One row of pageFilters: which page to show, whether the delete right stays, what to do, and
// which numbers the grid must then list.
struct PageCase
{
    const char* name;
    int page; // 1 payments, 2 tax invoices
    // When false, pageFilters drops right 171 (payments) or 172 (tax invoices). The expected lists
    // then lose the rows that show only with that right: payment 16 ("15,7,16,22" becomes
    // "15,7,22") and tax invoice 3.
    bool deleteRight;
    // Run after the page is shown and "Відбір даних" has been clicked once, so cases with no
    // filter compare the plain listing.
    Apply apply;
    QStringList shown; // numbers, top to bottom
};

// Called by both pageFilters_data and pageFilters, which match a case only by its index, so the
// list must come out in the same order on every call. Days are offsets from `today`, taken when
// the function is called.
QList<PageCase> pageCases()
{
    const QDate today = QDate::currentDate();
    // Turns day offsets into a closure that sets both editors of a filter through chooseDays. For
    // example, (-10, -1) covers the ten days before today.
    const auto days = [today](QDateEdit* TMain::*from, QDateEdit* TMain::*to, int first, int last) {
        return [=](Window& w) {
            chooseDays(w.main.get()->*from, w.main.get()->*to, today.addDays(first),
                       today.addDays(last));
        };
    };
    // The same offsets entered key by key through enterDays; sbSelect is passed for the Select
    // mode.
    const auto typedDays = [today](QDateEdit* TMain::*from, QDateEdit* TMain::*to, int first,
                                   int last, DayEntry how) {
        return [=](Window& w) {
            enterDays(w.main.get()->*from, w.main.get()->*to, today.addDays(first),
                      today.addDays(last), how, w->sbSelect);
        };
    };
    // The exact spelling, typed into the customer box, while the payer cases pick the upper-case
    // "O'BRIEN LTD".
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
             // Picks the order type and applies it with Enter on the combo box instead of the
             // button, a second way to apply.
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
             // Picks the order type without applying it; the Enter sent by the day closure then
             // applies both filters together. Incoming orders alone list 15, 7 and 16, and the
             // days -7..0 drop 15, which lies eight to ten days back (it is listed for -10..-1).
             // That leaves 7 and 16.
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

// What the grid of a page (agreements, payments, tax invoices) lists, top to bottom.
QStringList listedOn(const Window& w, int page)
{
    // Page 0 (agreements) is read through Window::shown(). The other pages are read from the
    // Number column of their grid.
    return page == 0   ? w.shown()
           : page == 1 ? column(w->DBGridPayment, "Number")
                       : column(w->DBGridTaxBlank, "Number");
}

// The two day editors of a date filter, named after its check box.
QList<DateBox*> filterDays(const Window& w, const QString& filter)
{
    // Derives the editors' names from the check box: "cbPayDate" gives "pPayDate1" and
    // "pPayDate2". replace() changes every "cb" in the name, and findChild yields null for a
    // missing editor, which callers reject with QVERIFY.
    QList<DateBox*> days;
    for (const char* end : {"1", "2"})
        days << w->findChild<DateBox*>(
            QString(filter).replace(QStringLiteral("cb"), QStringLiteral("p")) +
            QString::fromLatin1(end));
    return days;
}

} // namespace

void TestJournalPages::initTestCase()
{
    // Registered once, before any window is built, so each form the window creates by name is
    // found. The template argument makes StandIn<1>, <2> and <3> distinct classes, one for each
    // name.
    FormRegistry::registerName<FindPrompt>(QStringLiteral("TNewForAll"));
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TNewAgreement"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TNewAgrTask2"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TNewAgrService2"));
}

// --- payment and tax-invoice pages ----------------------------------------------------------

void TestJournalPages::pageFilters_data()
{
    // The data row carries only an index; the case, closure included, is rebuilt in the test from
    // pageCases.
    QTest::addColumn<int>("index");
    const QList<PageCase> cases = pageCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

void TestJournalPages::pageFilters()
{
    QFETCH(int, index);
    // Takes a copy from a freshly built list, in the same order the data function indexed.
    const PageCase c = pageCases().at(index);
    JournalFixture f;
    Pages p;
    p.seed(f);
    // The right is dropped before the Window is built, so the window starts without it.
    if (!c.deleteRight)
        f.keepRights(everyRightBut(c.page == 1 ? 171 : 172));
    Window w(f);
    // Shows the page and lists it once, so the case's closure starts from the full listing.
    w->PageControl1->setCurrentIndex(c.page);
    w->sbSelect->click();
    c.apply(w);
    // Reads the grid of the page in view, top to bottom, against the case's numbers.
    QCOMPARE(column(c.page == 1 ? w->DBGridPayment : w->DBGridTaxBlank, "Number"), c.shown);
}

// Every kind of input in a filter ticks that filter's check box, and none of them reruns the
// query.
void TestJournalPages::typingTicksTheFilter()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    // The count before any input, compared after all four payment filters have been ticked.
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
    // The tax-invoice page: a typed letter and an arrow key in a day editor tick their boxes the
    // same way.
    w->PageControl1->setCurrentIndex(2);
    typeInto(w->sbTaxCustomer, QStringLiteral("Т"));
    QVERIFY(w->cbTaxCustomer->isChecked());
    QTest::keyClick(w->pTaxDate1, Qt::Key_Up);
    QVERIFY(w->cbTaxDate->isChecked());
    // Unticking stays in the user's hands.
    w->cbTaxCustomer->setChecked(false);
    // A key in the day editor ticks only the date filter, leaving the customer box as the user
    // left it.
    QTest::keyClick(w->pTaxDate1, Qt::Key_Up);
    QVERIFY(!w->cbTaxCustomer->isChecked());
}

void TestJournalPages::refusedDateLeavesItsFilter_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("filter"); // the check box; its days are the editors after it
    // Page 0 is the agreements page, which has five date filters.
    QTest::newRow("invoice") << 0 << "cbScore_date";
    QTest::newRow("contract") << 0 << "cbAgreement_date";
    QTest::newRow("act") << 0 << "cbAkt_Date";
    QTest::newRow("start of works") << 0 << "cbDate_Start";
    QTest::newRow("handing over of works") << 0 << "cbDate_Finish";
    QTest::newRow("payment") << 1 << "cbPayDate";
    QTest::newRow("tax invoice") << 2 << "cbTaxDate";
}

// A date filter's day typed as no date: however the user leaves it (Enter,
// Tab, "Відбір даних"), the message, the day as it was, the tick as it was
// (unticked or ticked) and the list as it was; "Відбір даних" afterwards
// lists what it listed before.
void TestJournalPages::refusedDateLeavesItsFilter()
{
    QFETCH(int, page);
    QFETCH(QString, filter);
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w.allFirms();
    w->PageControl1->setCurrentIndex(page);
    w->sbSelect->click();
    // Rereads the grid on each call, so every comparison sees the current listing.
    const auto listed = [&] { return listedOn(w, page); };
    const QStringList before = listed();
    // Needs a non-empty listing, or "the list as it was" would also hold if a refusal emptied the
    // grid.
    QVERIFY(!before.isEmpty());
    auto* box = w->findChild<QCheckBox*>(filter);
    QVERIFY(box);
    const QList<DateBox*> days = filterDays(w, filter);
    QVERIFY(days[0] && days[1]);
    // Each of the two editors is later expected to hold this day, so both must start on the same
    // day.
    const QDate shown = days[0]->date();
    DialogScript script;
    int refusals = 0;
    // Covers 2 tick states × 2 editors × 3 ways out × 2 with or without Ctrl+A, which makes 24
    // refusals, each counted in `refusals` against the texts the script saw.
    for (const bool ticked : {false, true}) {
        box->setChecked(ticked);
        for (DateBox* day : days)
            for (const char* how : {"Enter", "Tab", "the select button"})
                for (const bool selectsFirst : {false, true}) {
                    const QString where =
                        QStringLiteral("%1 by %2, ticked before: %3, selected first: %4")
                            .arg(day->objectName(), QString::fromLatin1(how), ticked ? "yes" : "no",
                                 selectsFirst ? "yes" : "no");
                    // One mrOk answer for each round, for the message the refusal shows.
                    // finished() and the count of shown texts then prove the message came once.
                    script->answer(mrOk);
                    ++refusals;
                    // The first day entered by Tab, the second by a click (a
                    // Tab from the first is a key in its filter, which ticks it).
                    if (day == days[0])
                        TestSupport::tabInto(day);
                    else
                        TestSupport::clickDateSection(day, QDateTimeEdit::DaySection);
                    // A key that types nothing before the typing: it ticks the
                    // filter all the same, and is taken back with the typing.
                    if (selectsFirst)
                        QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
                    // There is no 31 February, so the text cannot be taken as a date.
                    TestSupport::typeKeys(day, QStringLiteral("31.02.2008"));
                    if (QByteArray(how) == "Enter") {
                        QTest::keyClick(day, Qt::Key_Return);
                        QTest::keyRelease(day, Qt::Key_Return);
                    } else if (QByteArray(how) == "Tab") {
                        QTest::keyClick(day, Qt::Key_Tab);
                    } else {
                        // The third way out: clicking "Відбір даних" while the day editor still
                        // holds the bad text.
                        QTest::mouseClick(w->sbSelect, Qt::LeftButton);
                    }
                    // The message must have been answered, and the tick, the day and the listing
                    // must all be as they were.
                    QVERIFY2(script->finished(), qPrintable(where));
                    QCOMPARE(script->shownTexts().size(), refusals);
                    QCOMPARE(script->shownTexts().last(),
                             QStringLiteral("'31.02.2008' не верный формат даты"));
                    QVERIFY2(box->isChecked() == ticked, qPrintable(where));
                    QVERIFY2(day->date() == shown, qPrintable(where));
                    QVERIFY2(listed() == before, qPrintable(where));
                }
    }
    // Unticked, the select lists exactly the rows it listed at the start, so no refused text left
    // a filter behind.
    box->setChecked(false);
    w->sbSelect->click();
    QCOMPARE(listed(), before);
}

void TestJournalPages::dayFilterTakesTheWholeLastDay_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("filter"); // the check box; its days are the editors after it
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("dateColumn");
    const auto row = [](const char* name, int page, const char* filter, const char* table,
                        const char* dateColumn) {
        QTest::newRow(name) << page << QString::fromLatin1(filter) << QString::fromLatin1(table)
                            << QString::fromLatin1(dateColumn);
    };
    // Each row names the check box of a date filter and the table and column that filter reads.
    row("invoice", 0, "cbScore_date", "Agreement", "Score_Date");
    row("contract", 0, "cbAgreement_date", "Agreement", "Agreement_Date");
    row("act", 0, "cbAkt_Date", "Agreement", "Akt_Date");
    row("start of works", 0, "cbDate_Start", "Agreement", "Date_Start");
    // The "handing over" filter, ticked by cbDate_Finish, reads the Termin_Date column.
    row("handing over of works", 0, "cbDate_Finish", "Agreement", "Termin_Date");
    row("payment", 1, "cbPayDate", "AgrPay", "PaymentDate");
    row("tax invoice", 2, "cbTaxDate", "AgrTax", "DatePrint");
}

// A day filter from 15.06.2024 to 15.06.2024, typed as the user types it,
// lists every row of that day, at midnight and with a time of day up to its
// last second, and none of the day before or after; on SQLite also the
// texts other programs leave, which the start converts.
void TestJournalPages::dayFilterTakesTheWholeLastDay()
{
    QFETCH(int, page);
    QFETCH(QString, filter);
    QFETCH(QString, table);
    QFETCH(QString, dateColumn);
    JournalFixture f;
    // One fixed day. The rows below are named by their time, with "-1" and "+1" marking the day
    // before and the day after.
    const QDate day(2024, 6, 15);
    // Each row's name is written as its number, so the grid's Number column shows which rows
    // passed. The last second of the day must pass; 23:59:59 of the day before must not.
    QList<std::pair<QString, QVariant>> written = {
        {QStringLiteral("23:59:59-1"), WallClock::of(day.addDays(-1), QTime(23, 59, 59))},
        {QStringLiteral("00:00"), WallClock::of(day)},
        {QStringLiteral("09:30"), WallClock::of(day, QTime(9, 30))},
        {QStringLiteral("23:59:59"), WallClock::of(day, QTime(23, 59, 59))},
        {QStringLiteral("00:00+1"), WallClock::of(day.addDays(1))},
    };
    // Only the three rows that fall on the day itself. Midnight of the next day must not pass.
    QStringList expected = {QStringLiteral("00:00"), QStringLiteral("09:30"),
                            QStringLiteral("23:59:59")};
    // On SQLite two more rows are stored as text in other programs' formats, and both must match
    // the day too.
    if (f.params.engine == Engine::SQLite) {
        written.append({QStringLiteral("T10:00"), QStringLiteral("2024-06-15T10:00")});
        written.append({QStringLiteral("15.06 9:30"), QStringLiteral("15.06.2024 9:30")});
        expected << QStringLiteral("T10:00") << QStringLiteral("15.06 9:30");
    }
    // Agreements keep their number in Score_Num; payments and tax invoices keep it in Number.
    const QString number = table == QLatin1String("Agreement") ? QStringLiteral("Score_Num")
                                                               : QStringLiteral("Number");
    for (const auto& [name, value] : std::as_const(written))
        f.db->exec(
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, number, dateColumn),
            {name, value});
    Window w(f);
    w.allFirms();
    w->PageControl1->setCurrentIndex(page);
    const QList<DateBox*> days = filterDays(w, filter);
    QVERIFY(days[0] && days[1]);
    // Both editors get the same day, each reached by Tab and typed in full.
    for (DateBox* box : days) {
        TestSupport::tabInto(box);
        TestSupport::typeKeys(box, QStringLiteral("15.06.2024"));
    }
    // Enter applies the filter, and the typing must already have ticked it.
    QTest::keyClick(days[1], Qt::Key_Return);
    QVERIFY(w->findChild<QCheckBox*>(filter)->isChecked());
    QStringList listed = listedOn(w, page);
    // Only which rows are listed matters, not their order, so both lists are sorted before the
    // comparison.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestJournalPages::payerListFirmsThenPersons()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    QStringList payers;
    // Reads every entry of the payer box in its order.
    for (int i = 0; i < w->sbPayName->count(); ++i)
        payers.append(w->sbPayName->itemText(i));
    // One line per payment order; the firms first, the person last.
    QCOMPARE(payers.size(), 4);
    // Two payment orders of the same firm give two entries, since there is one line for each
    // order.
    QCOMPARE(payers.count(QStringLiteral("O'BRIEN LTD")), 2);
    QCOMPARE(payers.last(), QStringLiteral("Іваненко Петро"));
    w->PageControl1->setCurrentIndex(2);
    QStringList customers;
    for (int i = 0; i < w->sbTaxCustomer->count(); ++i)
        customers.append(w->sbTaxCustomer->itemText(i));
    QCOMPARE(customers.last(), QStringLiteral("Іваненко Петро"));
    // The customer box lists three entries, with the person last.
    QCOMPARE(customers.size(), 3);
}

void TestJournalPages::sortButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("shown");
    // The expected orders come from the seeded rows. The same four payments are listed differently
    // for each key, for example "16,22,7,15" by sum.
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
    // The row made current before sorting, which must stay current afterwards.
    const int current = page == 1 ? p.p2 : p.t1;
    // Locate makes this row current, so the check at the end can show that sorting kept it.
    QVERIFY(list->Locate(QString::fromLatin1(keyField), current));
    w->findChild<QToolButton*>(button)->click();
    // Only order 22 is outgoing. The rest share a form, so they are compared as sets:
    // {"15","16","7"} sorted on both sides.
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
    // The sort button stays down, showing which sort is in force.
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
    // The current row before the refresh, which the refresh must keep.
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
    // The refresh button. It rereads the payments while their page is in view and, further below,
    // the tax invoices while theirs is.
    w->SpeedButton3->click();
    // The new order "99" is listed first, and the row made current earlier is still current.
    QCOMPARE(column(w->DBGridPayment, "Number").first(), QStringLiteral("99"));
    QCOMPARE(key(*f.dm1->QbPayment, "ID_AgrPay"), p.p3);
    // The panel under the grid shows the current payment order.
    QCOMPARE(w->findChild<QWidget*>(QStringLiteral("PanelPayment"))
                 ->findChild<QLineEdit*>(QStringLiteral("edFirm_Name"))
                 ->text(),
             QStringLiteral("ТОВ Вектор"));
    // With the tax-invoice page in view, the same button now rereads tax invoices and shows a row
    // changed outside the window.
    w->PageControl1->setCurrentIndex(2);
    f.db->exec(QStringLiteral("UPDATE AgrTax SET Cust_Name = ? WHERE ID_AgrTax = ?"),
               {QStringLiteral("Змінено"), p.t1});
    w->SpeedButton3->click();
    QVERIFY(column(w->DBGridTaxBlank, "Cust_Name").contains(QStringLiteral("Змінено")));
}

// --- the window -----------------------------------------------------------------------------

void TestJournalPages::routinesThroughTheInterface()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    // The routines other forms call must be the window itself: the addresses compare equal.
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
    // RefreshPayments lists the order "55" inserted after the window was built.
    routines.RefreshPayments();
    QVERIFY(column(w->DBGridPayment, "Number").contains(QStringLiteral("55")));
    // A new category with ID_Primary 0. BuildCategoryTree must show it as "Нова (0 з 0)".
    f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, ?)"),
               {QStringLiteral("Нова")});
    routines.BuildCategoryTree();
    QVERIFY(treeLines(w->tvAgrTree).contains(QStringLiteral("Нова (0 з 0)")));
    // After stop() the same calls must neither fail nor act: RefreshPayments runs and MainReport
    // is null.
    w.stop();
    // Without the window the routines do nothing.
    MainRoutines::current().RefreshPayments();
    QVERIFY(MainRoutines::current().MainReport() == nullptr);
}

void TestJournalPages::aboutAndStatusBar()
{
    JournalFixture f;
    Window w(f);
    // The version that the mail subject below must carry.
    w->VersionText = QStringLiteral("2.0.4.3");
    DialogScript script;
    QString shown;
    // Records the title of the modal form shown and closes it with mrOk.
    script->modal([&shown](QDialog& form) {
        shown = form.windowTitle();
        return int(mrOk);
    });
    w->N20->trigger();
    QCOMPARE(shown, QStringLiteral("О программе"));
    UrlRecorder recorder;
    // The recorder takes https and mailto links in place of a browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    for (QLabel* panel : std::as_const(w->StatusPanels))
        QTest::mouseClick(panel, Qt::RightButton);
    // The handlers are unset before any check, because a failing QCOMPARE returns at once and
    // would leave them pointing at the recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // Two panels open a link: the home page, and a mail to the administrator whose subject is "Re:
    // VORN2" followed by the version.
    QCOMPARE(recorder.urls.size(), 2);
    QCOMPARE(recorder.urls[0], QUrl(TInfo::homePage()));
    QCOMPARE(w->StatusPanels[1]->text(), TInfo::homePage());
    QCOMPARE(recorder.urls[1].path(), TInfo::adminMail());
    QCOMPARE(
        QUrlQuery(recorder.urls[1]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Re: VORN2 2.0.4.3"));
    // The about box was shown and answered.
    QVERIFY(script->finished());
}

void TestJournalPages::recordCommandsNeedTheirRight_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("command");
    // Right 70 guards the four agreement commands; rights 71 and 72 guard the payment and
    // tax-invoice deletes.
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
    // The right is dropped before the Window is built, so its commands start without it.
    f.keepRights(everyRightBut(right));
    Window w(f);
    w.allFirms();
    TDM1& dm1 = *f.dm1;
    // The tasks page, with a user and a task made current, so a command reached from there has
    // rows to act on.
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    // The menu command is disabled only when right 70 is missing.
    QCOMPARE(w->nSelectAgr->isEnabled(), right != 70);
    // The click handlers are called directly, bypassing the disabled menu, the way another form
    // could call them.
    const QHash<QString, std::function<void()>> paths = {
        {QStringLiteral("mScoreNew"), [&] { w->mScoreNewClick(); }},
        {QStringLiteral("mScoreEdit"), [&] { w->mScoreEditClick(); }},
        {QStringLiteral("mScoreDel"), [&] { w->mScoreDelClick(); }},
        {QStringLiteral("nSelectAgr"), [&] { w->nSelectAgrClick(); }},
        {QStringLiteral("nPaymentDel"), [&] { w->nPaymentDelClick(); }},
        {QStringLiteral("nTaxBlankDel"), [&] { w->nTaxBlankDelClick(); }}};
    // Counts the rows not marked deleted in all three tables, so any delete or insert changes the
    // sum.
    const QString rows = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Agreement WHERE fDelete IS NULL) + (SELECT COUNT(*) FROM "
        "AgrPay WHERE fDelete IS NULL) + (SELECT COUNT(*) FROM AgrTax WHERE fDelete IS NULL)");
    const int before = f.value(rows).toInt();
    DialogScript script; // nothing may be shown
    QStringList unexpected;
    // Collects every text the script was not told to expect. With no answers queued, any message
    // or form counts.
    script->onUnexpected = [&](const QString& text) { unexpected << text; };
    // A refused dialog may throw; it is swallowed here, because the collected texts are what the
    // test checks.
    try {
        paths.value(command)();
    } catch (const std::exception&) {
        // What the script refused is listed.
    }
    QCOMPARE(unexpected, QStringList());
    // Each list must be back in Browse, with no insert or edit left open.
    for (Dataset* list : {dm1.QbAgreement, dm1.QbPayment, dm1.QbTaxBlank})
        QCOMPARE(list->State(), DatasetState::Browse);
    QCOMPARE(f.value(rows).toInt(), before);
}

VORN_DB_TEST_MAIN(TestJournalPages)
