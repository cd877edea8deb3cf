/*
 * Checks how journal rows are coloured. styles() feeds one table row at a time into the matching
 * JournalStyle function, passing the row's field values, the column, whether the cell is
 * highlighted and, for agreements, the current time. It starts from the grid's own black or white
 * text and compares the resulting foreground, background, bold and italic. styleDrawnByTheGrid
 * then paints the real payment grid and reads its pixels, to show that the colour reaches the
 * screen.
 */
#include "tst_journalpages.h"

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
    // none is an invalid colour: an expected background of none means the style left the
    // background unset.
    const QColor black(0, 0, 0), white(255, 255, 255), none;
    // Fixed clock for the rows that are not about the term.
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    const QVariantHash plain = {{"Score_Num", "1/5"}};
    // Copies row and adds or overrides the fields given in more.
    const auto with = [&](QVariantHash row, const QVariantHash& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    // A term row: it starts 1 March with a ten-day term ending 11 March, so at noon on 5 March the
    // term is still ahead.
    const QVariantHash term = with(plain, {{"Termin_Date", QDate(2024, 3, 11)},
                                           {"Date_Start", QDateTime(QDate(2024, 3, 1), {})},
                                           {"Termin", 10}});
    QTest::newRow("plain") << "agreement" << plain << 1 << false << noon << black << none << false
                           << false;
    // An empty row has no Score_Num at all.
    QTest::newRow("no invoice number: grey") << "agreement" << QVariantHash{} << 1 << false << noon
                                             << QColor(128, 128, 128) << none << false << false;
    QTest::newRow("paid in full: bold")
        << "agreement" << with(plain, {{"Summ", 1000.0}, {"Payment_Sum", 1000.0}}) << 1 << false
        << noon << black << none << true << false;
    // 343.80 + 488.60 in doubles is not exactly 832.40, yet the row still counts as paid in full.
    QTest::newRow("paid in full, a binary sum above: bold")
        << "agreement" << with(plain, {{"Summ", 343.80 + 488.60}, {"Payment_Sum", 832.40}}) << 1
        << false << noon << black << none << true << false;
    // Likewise, 0.10 + 0.20 is not exactly 0.30 in doubles.
    QTest::newRow("paid in full, a binary payment below: bold")
        << "agreement" << with(plain, {{"Summ", 0.30}, {"Payment_Sum", 0.10 + 0.20}}) << 1 << false
        << noon << black << none << true << false;
    // 832.39 against the same sum is a kopeck short and comes out italic, so the allowance is less
    // than one kopeck.
    QTest::newRow("a kopeck short: italic")
        << "agreement" << with(plain, {{"Summ", 343.80 + 488.60}, {"Payment_Sum", 832.39}}) << 1
        << false << noon << black << none << false << true;
    QTest::newRow("partly paid: italic")
        << "agreement" << with(plain, {{"Summ", 1000.0}, {"Payment_Sum", 400.0}}) << 1 << false
        << noon << black << none << false << true;
    // Zero owed and zero paid is neither bold nor italic.
    QTest::newRow("no sum, no payment")
        << "agreement" << with(plain, {{"Summ", 0.0}, {"Payment_Sum", 0.0}}) << 1 << false << noon
        << black << none << false << false;
    QTest::newRow("term ahead") << "agreement" << term << 1 << false << noon << black << none
                                << false << false;
    // On 7 March the term ends in four days, within the last five.
    QTest::newRow("last five days: orange")
        << "agreement" << term << 1 << false << QDateTime(QDate(2024, 3, 7), QTime(12, 0))
        << QColor(255, 128, 0) << none << false << false;
    // On the due day itself the row is already red.
    QTest::newRow("term passed: red")
        << "agreement" << term << 1 << false << QDateTime(QDate(2024, 3, 11), QTime(12, 0))
        << QColor(255, 0, 0) << none << false << false;
    // Without Date_Start, the 11 March due date still applies, and the row is red as early as 2
    // March.
    QTest::newRow("due date without a start: red")
        << "agreement" << with(term, {{"Date_Start", QVariant()}}) << 1 << false
        << QDateTime(QDate(2024, 3, 2), QTime(12, 0)) << QColor(255, 0, 0) << none << false
        << false;
    // Completed alone takes the desktop colour; completed and taken over is purple.
    QTest::newRow("completed") << "agreement" << with(plain, {{"fComplite", 1}}) << 1 << false
                               << noon << JournalStyle::kDesktop << none << false << false;
    QTest::newRow("completed and taken over: purple")
        << "agreement" << with(plain, {{"fComplite", 1}, {"fTake", 1}}) << 1 << false << noon
        << QColor(190, 4, 200) << none << false << false;
    // The printed mark colours the background of any cell, column 4 here.
    QTest::newRow("printed: the whole row green")
        << "agreement" << with(plain, {{"Flag", TDM1::PrintMark()}}) << 4 << false << noon << black
        << JournalStyle::kPrinted << false << false;
    // In the first cell, a Color mark outranks the printed green.
    QTest::newRow("printed and marked: the first cell the mark")
        << "agreement" << with(plain, {{"Flag", TDM1::PrintMark()}, {"Color", 0x0000FF}}) << 0
        << false << noon << black << QColor(255, 0, 0) << false << false;
    // When highlighted, the first cell shows the selection colours and white text, not the mark.
    QTest::newRow("marked, highlighted")
        << "agreement" << with(plain, {{"Color", 0x0000FF}}) << 0 << true << noon << white
        << JournalStyle::kSelection << false << false;
    // Outside column 0 the mark is not drawn.
    QTest::newRow("mark only in the first cell")
        << "agreement" << with(plain, {{"Color", 0x0000FF}}) << 1 << false << noon << black << none
        << false << false;
    // For agreements the deleted colour goes to column 9 only; for payments and tax invoices it
    // goes to column 0.
    QTest::newRow("deleted: the tenth cell")
        << "agreement" << with(plain, {{"fDelete", 1}}) << 9 << false << noon << black
        << JournalStyle::kDeleted << false << false;
    QTest::newRow("deleted: not the others") << "agreement" << with(plain, {{"fDelete", 1}}) << 8
                                             << false << noon << black << none << false << false;
    QTest::newRow("outgoing order: blue")
        << "payment" << QVariantHash{{"ID_TypeOrder", 1}} << 2 << false << noon
        << QColor(0, 92, 185) << none << false << false;
    // When highlighted, the outgoing order turns pale instead of blue.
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
    // A signed date outranks the finish date: bold blue, not red.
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
    // Fields missing from the table row come back as invalid variants, so the functions see them
    // as absent.
    const JournalStyle::RowValue value = [&row](const QString& field) { return row.value(field); };
    // Only agreement styling takes the clock, and the task style takes no column or highlight, so
    // it cannot differ from cell to cell.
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
    // After this sort, the comments below place the incoming p2 in row 1 and the outgoing p3 in
    // row 2.
    w->sbSortCode2->click();
    DbGrid* grid = w->DBGridPayment;
    // Gives the viewport a fixed size before it is grabbed.
    grid->resize(600, 300);
    // The outgoing order (third row) is written in blue.
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.p1));
    // The cursor is on p1, neither of the examined rows, so both are painted without highlight
    // colours; the viewport is grabbed once and then scanned.
    const QImage image = grid->viewport()->grab().toImage();
    // Its darkest pixel is blue, where the incoming order's (second row) is black.
    const auto darkest = [&](int row) {
        // Scans every pixel of the row's cell in column 2 and keeps the one with the lowest
        // lightness; a cell with no darker pixel returns white.
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        QColor found(255, 255, 255);
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y).lightness() < found.lightness())
                    found = image.pixelColor(x, y);
        return found;
    };
    const QColor outgoing = darkest(2), incoming = darkest(1);
    // Antialiased text blends into the white, so only margins are checked: the outgoing text keeps
    // blue well above red, while black text keeps blue and red close.
    QVERIFY2(outgoing.blue() - outgoing.red() > 100, qPrintable(outgoing.name()));
    QVERIFY2(std::abs(incoming.blue() - incoming.red()) < 40, qPrintable(incoming.name()));
}
