/*
 * Tests how a template becomes prepared pages: bands placed down the page from the margins, master
 * and detail data with footers, groups, page breaks with headers, footers and page numbers,
 * growing and splitting text, display formats, variables and script, the restored dataset
 * position, error messages, and page numbering across several template pages. Each test builds a
 * template from small bands with helpers such as onePage, textBand and band, calls
 * Report::prepare, and compares the resulting texts or rectangles. textNamed finds a prepared text
 * object by its content so that a test can check where it landed.
 */
#include "tst_report.h"

namespace {

// Searches the pages in order and returns a copy of the first text object whose content matches
// exactly; if no text matches, qFatal ends the test run.
TextObject textNamed(const PreparedReport& prepared, const QString& content)
{
    for (const PreparedPage& page : prepared.pages)
        for (const ReportObject& object : page.objects)
            if (const auto* text = std::get_if<TextObject>(&object); text && text->text == content)
                return *text;
    qFatal("no text %s", qPrintable(content));
}

} // namespace

// ---- preparation ----

void TestReport::masterDetailWithFooters()
{
    OrdersAndItems data;
    Band item = band(BandKind::DetailData, 6,
                     {text(QStringLiteral("[Line#]. [Items.Name]"), QRectF(0, 0, 100, 6)),
                      text(QStringLiteral("[<Items.\"Sum\">]"), QRectF(100, 0, 40, 6))},
                     QStringLiteral("Items"));
    // The item sums print with two decimals and a comma, as 100,50 and 20,00 in the expected list.
    std::get<TextObject>(item.objects[1]).displayFormat = QStringLiteral("0.00");
    Report report;
    report.addDataset(data.orders);
    report.addDataset(data.items);
    report.setTemplate(onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("Замовлення")),
        textBand(BandKind::MasterData, QStringLiteral("[Line#] [Orders.Num] [Orders.City]"),
                 QStringLiteral("Orders")),
        item,
        textBand(BandKind::Footer, QStringLiteral("кінець позицій [Items.Name]")),
        textBand(BandKind::Footer, QStringLiteral("Усього [Orders.Num]")),
        textBand(BandKind::Summary, QStringLiteral("Підсумок")),
    }));
    report.prepare();

    QCOMPARE(report.preparedPages().pages.size(), std::size_t(1));
    // The first Footer closes each order's items and shows the last item read, while the second
    // Footer comes once after all orders and shows the last order. Order Д-2 has no items, so it
    // gets neither detail rows nor an items footer, and Line# in the detail rows restarts at 1 for
    // each order.
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"Замовлення", "1 Д-1 Київ", "1. Зйомка", "100,50", "2. План", "20,00",
                          "кінець позицій План", "2 Д-2 Київ", "3 Д-3 Львів", "1. Межі", "7,25",
                          "кінець позицій Межі", "Усього Д-3", "Підсумок"}));
    // Bands follow one another down the page from the top margin.
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("Замовлення")).rect,
             QRectF(10, 10, 190, 10));
    // The 10 mm title runs from 10 to 20, so the first order row starts at 20 and its detail row
    // at 30; the sum's 100 mm offset plus the 10 mm margin puts it at x = 110.
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("1 Д-1 Київ")).rect.top(), 20.0);
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("100,50")).rect,
             QRectF(110, 30, 40, 6));
}

void TestReport::groupsShowTheirOwnRowsInFooters()
{
    OrdersAndItems data;
    data.orders->addRow({4, QStringLiteral("Д-4"), QStringLiteral("Одеса")});
    Band byCity = textBand(BandKind::GroupHeader, QStringLiteral("Місто [Orders.City]"));
    byCity.condition = QStringLiteral("Orders.City");
    Band byFirstLetter = textBand(BandKind::GroupHeader, QStringLiteral("Літера"));
    // The outer group breaks whenever the value of Orders.Id < 3 changes: orders 1 and 2 give true
    // and orders 3 and 4 give false, which makes two groups.
    byFirstLetter.condition = QStringLiteral("Orders.Id < 3");
    Report report;
    report.addDataset(data.orders);
    report.setTemplate(onePage({
        byFirstLetter,
        byCity,
        textBand(BandKind::MasterData, QStringLiteral("[Orders.Num]"), QStringLiteral("Orders")),
        textBand(BandKind::GroupFooter, QStringLiteral("кінець міста [Orders.City]")),
        textBand(BandKind::GroupFooter, QStringLiteral("кінець літери [Orders.Num]")),
        textBand(BandKind::Footer, QStringLiteral("разом")),
    }));
    report.prepare();
    // When both groups close, the inner footer prints before the outer one. A city change inside
    // the same outer group, from Львів to Одеса, opens only a new city header. Each footer reads
    // the last row of its group, and the plain Footer comes once at the end.
    QCOMPARE(
        allTexts(report.preparedPages()),
        (QStringList{"Літера", "Місто Київ", "Д-1", "Д-2", "кінець міста Київ", "кінець літери Д-2",
                     "Літера", "Місто Львів", "Д-3", "кінець міста Львів", "Місто Одеса", "Д-4",
                     "кінець міста Одеса", "кінець літери Д-4", "разом"}));
}

void TestReport::pageBreaksHeadersFootersAndPageNumbers()
{
    // 277 mm inside the margins: title 20, header 10, footer 10 leave 23
    // rows of 10 on the first page, 25 on the others.
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 60));
    report.setTemplate(onePage({
        textBand(BandKind::PageFooter, QStringLiteral("Сторінка [Page#] з [TotalPages#]")),
        textBand(BandKind::ReportTitle, QStringLiteral("Список"), {}, 20),
        textBand(BandKind::PageHeader, QStringLiteral("№ Назва")),
        textBand(BandKind::MasterData, QStringLiteral("[Rows.Name]"), QStringLiteral("Rows")),
        textBand(BandKind::Summary, QStringLiteral("Всього [Line#]")),
    }));
    report.prepare();
    const PreparedReport& prepared = report.preparedPages();
    QCOMPARE(prepared.pages.size(), std::size_t(3));

    QStringList first = prepared.texts(0);
    QCOMPARE(first.mid(0, 3), (QStringList{"Список", "№ Назва", "Рядок 1"}));
    // The second-to-last text on a page is its last row, because the page footer comes last.
    QCOMPARE(first.at(first.size() - 2), QStringLiteral("Рядок 23"));
    QCOMPARE(first.last(), QStringLiteral("Сторінка 1 з 3"));
    QStringList second = prepared.texts(1);
    QCOMPARE(second.mid(0, 2), (QStringList{"№ Назва", "Рядок 24"}));
    QCOMPARE(second.at(second.size() - 2), QStringLiteral("Рядок 48"));
    QCOMPARE(second.last(), QStringLiteral("Сторінка 2 з 3"));
    // The Summary follows the last row and reads Line# as 60, the number of rows printed.
    QCOMPARE(prepared.texts(2),
             (QStringList{"№ Назва", "Рядок 49", "Рядок 50", "Рядок 51", "Рядок 52", "Рядок 53",
                          "Рядок 54", "Рядок 55", "Рядок 56", "Рядок 57", "Рядок 58", "Рядок 59",
                          "Рядок 60", "Всього 60", "Сторінка 3 з 3"}));
    // The page footer sits at the bottom margin; rows never reach into it.
    QCOMPARE(textNamed(prepared, QStringLiteral("Сторінка 2 з 3")).rect.top(), 277.0);
    // On page two the header fills 10 to 20 mm and rows 24 to 48 fill 20 to 270 mm; a 26th row
    // would end at 280 mm, past the footer's top at 277 mm.
    QCOMPARE(textNamed(prepared, QStringLiteral("Рядок 48")).rect.bottom(), 270.0);
}

// A page header kept off the first page: a data band under the title lines
// stands in for it there, and it repeats on every page after.
void TestReport::pageHeaderOffTheFirstPage()
{
    Band header = textBand(BandKind::PageHeader, QStringLiteral("№ Назва"));
    header.printOnFirstPage = false;
    ReportTemplate twoDocuments = onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("Кошторис"), {}, 20),
        header,
        textBand(BandKind::MasterData, QStringLiteral("Замовник")),
        textBand(BandKind::MasterData, QStringLiteral("№ Назва (перша)")),
        textBand(BandKind::MasterData, QStringLiteral("[Rows.Name]"), QStringLiteral("Rows")),
    });
    // Copying the template page makes a second document, and the loop below checks that the header
    // is kept off the first sheet of each document, not only the first sheet of the report.
    twoDocuments.pages.push_back(twoDocuments.pages.front());
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 30));
    report.setTemplate(twoDocuments);
    report.prepare();
    const PreparedReport& prepared = report.preparedPages();
    QCOMPARE(prepared.pages.size(), std::size_t(4));
    // Pages 0 and 2 are the first sheets of the two documents, and the page after each of them
    // starts with the header.
    for (int first : {0, 2}) {
        QCOMPARE(prepared.texts(first).mid(0, 4),
                 (QStringList{"Кошторис", "Замовник", "№ Назва (перша)", "Рядок 1"}));
        QVERIFY(!prepared.texts(first).contains(QStringLiteral("№ Назва")));
        QCOMPARE(prepared.texts(first + 1).first(), QStringLiteral("№ Назва"));
    }
}

void TestReport::startNewPageAndMultiplePages()
{
    Band each = textBand(BandKind::MasterData, QStringLiteral("[Rows.Name]"), "Rows");
    each.startNewPage = true;
    ReportTemplate both = onePage({each});
    ReportPage second;
    second.settings.landscape = true;
    second.bands.push_back(textBand(BandKind::ReportTitle, QStringLiteral("[Page#]")));
    both.pages.push_back(second);

    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 3));
    report.setTemplate(both);
    report.prepare();
    const auto& pages = report.preparedPages().pages;
    // Three rows on pages of their own plus the landscape template page make four pages; [Page#]
    // on that last page reads 4, because numbering runs on across template pages.
    QCOMPARE(pages.size(), std::size_t(4));
    QCOMPARE(report.preparedPages().texts(2), QStringList{"Рядок 3"});
    QCOMPARE(report.preparedPages().texts(3), QStringList{"4"});
    QCOMPARE(pages[0].paperSize, QSizeF(210, 297));
    // Setting landscape swaps the page to 297 x 210.
    QCOMPARE(pages[3].paperSize, QSizeF(297, 210));

    // A row that does not fit shows the number of the page it moved to.
    report.setTemplate(onePage({textBand(BandKind::MasterData, QStringLiteral("[Rows.N]/[Page#]"),
                                         QStringLiteral("Rows"), 100)}));
    // With rows 100 mm high, two fit in the 277 mm area, and the third moves to page two and reads
    // that page's number.
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0), (QStringList{"1/1", "2/1"}));
    QCOMPARE(report.preparedPages().texts(1), QStringList{"3/2"});
}

void TestReport::stretchedTextBandsGrow()
{
    const QString longText = QStringLiteral("слово ").repeated(80).trimmed();
    TextObject grows = text(longText, QRectF(0, 0, 60, 5), QStringLiteral("Long"));
    // Actual makes the text as tall as its content needs, and MaxHeight makes the cell reach the
    // band's bottom; fixed keeps its 5 mm height, as checked below.
    grows.stretch = StretchMode::Actual;
    TextObject cell = text(QStringLiteral("[Rows.N]"), QRectF(60, 0, 20, 5));
    cell.stretch = StretchMode::MaxHeight;
    TextObject fixed = text(longText, QRectF(80, 0, 60, 5));
    Band row = band(BandKind::MasterData, 5, {grows, cell, fixed}, QStringLiteral("Rows"));
    // Band stretch lets the row grow to fit its objects.
    row.stretch = true;

    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 2));
    report.setTemplate(onePage({row, textBand(BandKind::Summary, QStringLiteral("після"))}));
    report.prepare();

    const auto& objects = report.preparedPages().pages.at(0).objects;
    const QRectF first = base(objects[0]).rect;
    const double needed = layout::textHeight(std::get<TextObject>(objects[0]));
    QVERIFY2(first.height() > 20, qPrintable(QString::number(first.height())));
    QCOMPARE(first.height(), needed);
    QCOMPARE(base(objects[1]).rect.bottom(), first.bottom()); // reaches the band's bottom
    QCOMPARE(base(objects[2]).rect.height(), 5.0);            // not stretched: clipped
    // objects[3] is the second row's first object, so each row ends exactly where the first row's
    // grown text ends.
    QCOMPARE(base(objects[3]).rect.top(), first.bottom());    // the next row starts below
    // Both rows grow to the same height, so the summary starts one grown-row height below the
    // first row's bottom.
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("після")).rect.top(),
             first.bottom() + first.height());

    // A row taller than what is left of the page goes to the next page.
    report.reportTemplate().pages[0].bands[0].height = 150;
    // The held template is edited in place and prepared again: two 150 mm rows do not both fit in
    // 277 mm, so the second row goes to page two, where its cell text "2" comes right after the
    // grown text.
    report.prepare();
    QCOMPARE(report.preparedPages().pages.size(), std::size_t(2));
    QCOMPARE(report.preparedPages().texts(1).at(1), QStringLiteral("2"));
}

// A text that grows pushes every object under it down as far (a caption
// beside the next value too), so lines never run over each other; a table
// cell's own lines make its stretched row as high as they need.
void TestReport::grownTextsPushWhatStandsBelow()
{
    const QString longText = QStringLiteral("слово ").repeated(60).trimmed();
    TextObject grows = text(longText, QRectF(30, 0, 60, 5), QStringLiteral("Address"));
    grows.stretch = StretchMode::Actual;
    const TextObject caption = text(QStringLiteral("Підстава:"), QRectF(0, 6, 30, 5));
    const TextObject value = text(QStringLiteral("Договір"), QRectF(30, 6, 60, 5));
    const TextObject beside = text(QStringLiteral("поруч"), QRectF(100, 2, 30, 5));
    Band title = band(BandKind::ReportTitle, 12, {grows, caption, value, beside});
    title.stretch = true;
    TextObject cell = text(longText, QRectF(0, 0, 40, 5));
    cell.stretch = StretchMode::MaxHeight;
    Band row = band(BandKind::Summary, 5, {cell});
    row.stretch = true;

    Report report;
    report.setTemplate(onePage({title, row}));
    report.prepare();
    const auto& objects = report.preparedPages().pages.at(0).objects;
    // The amount by which the text grew past its 5 mm design height.
    const double grown = base(objects[0]).rect.height() - 5;
    QVERIFY(grown > 10);
    // The caption starts at x 0, left of the grown text's 30 to 90 mm, yet it moves down by the
    // same amount because it stands on the same line as value, which is under the text.
    QCOMPARE(base(objects[1]).rect.top(), base(objects[0]).rect.top() + 6 + grown);
    QCOMPARE(base(objects[2]).rect.top(), base(objects[1]).rect.top());
    // beside lies right of the grown text, at x = 100, and keeps its 2 mm offset from the band's
    // top.
    QCOMPARE(base(objects[3]).rect.top(), base(objects[0]).rect.top() + 2); // beside: stays
    const TextObject tableCell = std::get<TextObject>(objects[4]);          // pages give copies
    // The Summary cell is the only object in its stretched band, so MaxHeight makes it exactly as
    // tall as its own text needs.
    QCOMPARE(tableCell.rect.height(), layout::textHeight(tableCell));
}

void TestReport::tallBandsContinueOnTheNextPages()
{
    QStringList words;
    // Three thousand numbered words make a text far taller than one page, so it has to split
    // across pages.
    for (int i = 1; i <= 3000; ++i)
        words << QStringLiteral("слово%1").arg(i);
    TextObject body = text(words.join(QLatin1Char(' ')), QRectF(0, 0, 190, 10));
    body.stretch = StretchMode::Actual;
    RectangleObject border;
    border.rect = QRectF(0, 0, 190, 10);
    // The border stretches with its band, so on each page its piece must match the height of that
    // page's piece of text.
    border.stretch = StretchMode::MaxHeight;
    Band contract = band(BandKind::MasterData, 10, {body, border});
    contract.stretch = true;

    Report report;
    report.setTemplate(onePage({textBand(BandKind::PageHeader, QStringLiteral("Договір")), contract,
                                textBand(BandKind::Summary, QStringLiteral("Підписи")),
                                textBand(BandKind::PageFooter, QStringLiteral("с. [Page#]"))}));
    report.prepare();
    const PreparedReport& prepared = report.preparedPages();
    QVERIFY(prepared.pages.size() >= 3);

    QStringList pieces;
    for (int page = 0; page < int(prepared.pages.size()); ++page) {
        const QStringList texts = prepared.texts(page);
        QCOMPARE(texts.first(), QStringLiteral("Договір"));
        QCOMPARE(texts.last(), QStringLiteral("с. %1").arg(page + 1));
        int borders = 0;
        for (const ReportObject& object : prepared.pages[std::size_t(page)].objects) {
            const QRectF rect = base(object).rect;
            // The page footer is skipped, because it starts at 277 mm and so lies below the limit
            // checked next.
            if (std::get_if<TextObject>(&object) &&
                std::get<TextObject>(object).text.startsWith(QStringLiteral("с. ")))
                continue;
            // No other object may run past the 277 mm content bottom; the 0.001 allows for
            // rounding.
            QVERIFY2(rect.bottom() <= 277 + 0.001, qPrintable(QString::number(rect.bottom())));
            if (std::holds_alternative<RectangleObject>(object)) {
                ++borders;
                // objects[1] is taken to be the text piece, which follows the page header text at
                // index 0.
                QCOMPARE(rect.height(), base(prepared.pages[std::size_t(page)].objects[1])
                                            .rect.height()); // as tall as the text piece
            }
        }
        QCOMPARE(borders, 1);
        pieces << texts.at(1);
    }
    // Joining the pieces in page order must give back the whole text, so no word is lost or
    // repeated at a page break.
    QCOMPARE(pieces.join(QLatin1Char(' ')), words.join(QLatin1Char(' ')));
    QVERIFY(prepared.texts(int(prepared.pages.size()) - 1).contains(QStringLiteral("Підписи")));
}

void TestReport::displayFormats_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // In the expected output the thousands separator is a no-break space and the decimal separator
    // is a comma.
    const QString nb = QString(QChar(0x00A0));
    QTest::newRow("money") << "1234.5"
                           << "#,##0.00"
                           << "1" + nb + "234,50";
    QTest::newRow("integer with decimals") << "7"
                                           << "0.00"
                                           << "7,00";
    // Stored as a double, 2.675 is slightly below 2.675, so plain rounding of the double would
    // give 2,67 instead of the expected 2,68.
    QTest::newRow("rounding half away") << "2.675"
                                        << "0.00"
                                        << "2,68";
    // In a three-section format the third section is used for zero, and here it is an empty
    // string.
    QTest::newRow("zero section") << "0"
                                  << "0.00;-0.00;\"\""
                                  << "";
    // Formats apply only to numbers: text passes through unchanged, Null becomes empty and a
    // comparison prints True.
    QTest::newRow("text untouched") << "'abc'"
                                    << "0.00"
                                    << "abc";
    QTest::newRow("no format float") << "1.5"
                                     << ""
                                     << "1,5";
    QTest::newRow("null is empty") << "Null"
                                   << "0.00"
                                   << "";
    QTest::newRow("boolean") << "1 < 2"
                             << "0.00"
                             << "True";
}

void TestReport::displayFormats()
{
    QFETCH(QString, expression);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The expression is wrapped in brackets so that the band evaluates it and the format is
    // applied to the result.
    TextObject value = text(QStringLiteral("[%1]").arg(expression), QRectF(0, 0, 50, 5));
    value.displayFormat = format;
    Report report;
    report.setTemplate(onePage({band(BandKind::ReportTitle, 5, {value})}));
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0), QStringList{expected});
}

void TestReport::variablesDatasetsAndScriptVariables()
{
    OrdersAndItems data;
    Report report;
    report.addDataset(data.orders);
    // Both set and add register script variables, and names match regardless of case, as [zero]
    // and ORDERS."NUM" show.
    report.scriptVariables().set(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    report.scriptVariables().add(QStringLiteral("Zero"), QStringLiteral("Integer"), 0);
    report.functions().addConstant(QStringLiteral("Pi2"), 6.28);
    report.setTemplate(onePage({textBand(
        BandKind::ReportTitle,
        QStringLiteral("[DateFrom] — [Period] | [PercentNDS * 2] | [zero] | [ORDERS.\"NUM\"] | "
                       "[Pi2] | ['[' + 'x]'] | [ unclosed"))}));
    // A variable's value is an expression, so text needs quotes; Period builds on DateFrom.
    report.setVariable(QStringLiteral("DateFrom"), QStringLiteral("'01.02.2008'"));
    report.setVariable(QStringLiteral("Period"), QStringLiteral("DateFrom + ' р.'"));
    report.prepare();
    // PercentNDS holds the string 20 yet times 2 gives 40; a '[' inside a quoted string does not
    // end the expression; and a bracket never closed stays as plain text.
    QCOMPARE(report.preparedPages().texts(0),
             QStringList{"01.02.2008 — 01.02.2008 р. | 40 | 0 | Д-1 | 6,28 | [x] | [ unclosed"});
    // evaluate also works after prepare, with Orders reading Д-1 joined directly to the date.
    QCOMPARE(report.evaluate(QStringLiteral("Orders.Num + DateFrom")).toString(),
             QStringLiteral("Д-101.02.2008"));

    // A variable that names itself is an error, not a hang.
    report.setVariable(QStringLiteral("Loop"), QStringLiteral("Loop + 1"));
    QVERIFY_THROWS_EXCEPTION(ReportError, report.evaluate(QStringLiteral("Loop")));
}

void TestReport::scriptEventsAndVariables()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 3));
    report.scriptVariables().set(QStringLiteral("Note"), QStringLiteral("from the program"));
    // Ev evaluates its text argument as an expression through the report, so Ev('Rows.N * 10')
    // prints 10, 20 and 30.
    report.functions().addFunction(
        QStringLiteral("Function Ev( Text: String): Variant"), QStringLiteral("test"),
        [&](const QVariantList& args) { return report.evaluate(args.at(0).toString()); });
    Band row =
        band(BandKind::MasterData, 5,
             {text(QStringLiteral("[Rows.N] [Total] [Ev('Rows.N * 10')]"), QRectF(0, 0, 50, 5))},
             QStringLiteral("Rows"));
    // RowBefore runs before each row prints, so Total already includes the current row: 1, 3, 6.
    row.onBeforePrint = QStringLiteral("RowBefore");
    TextObject summary = text(QStringLiteral("[Total] [Note]"), QRectF(0, 0, 50, 5));
    summary.onBeforePrint = QStringLiteral("SummaryBefore");
    ReportTemplate withScript = onePage({row, band(BandKind::Summary, 5, {summary})});
    // The main block sets Total to 0 before any band prints, and SummaryBefore sets Note before
    // the summary text is filled in.
    withScript.script = QStringLiteral("var Total: Integer;\n"
                                       "procedure RowBefore;\n"
                                       "begin\n  Total := Total + <Rows.\"N\">;\nend;\n"
                                       "procedure SummaryBefore;\n"
                                       "begin\n  Note := 'set by the script';\nend;\n"
                                       "begin\n  Total := 0;\nend.");
    const QString path = m_folder.file(QStringLiteral("script.fr3"));
    report.setTemplate(withScript);
    // Saving and then loading shows that the script and the event names survive the file.
    report.saveToFile(path);
    QVERIFY(report.loadFromFile(path));
    report.prepare();
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"1 1 10", "2 3 20", "3 6 30", "6 set by the script"}));
    // The program's variable was assigned by the script and outlives the template.
    QVERIFY(!report.loadFromFile(m_folder.file(QStringLiteral("none.fr3"))));
    // A failed load returns false, and the variable still holds the value the script gave it,
    // looked up here as note in lower case.
    QCOMPARE(report.scriptVariables().value(QStringLiteral("note")).toString(),
             QStringLiteral("set by the script"));

    // A script error stops preparation and names the place.
    report.setTemplate(onePage({row}));
    // Assigning an undeclared name makes prepare throw an AppError whose text names that variable.
    report.reportTemplate().script = QStringLiteral("begin\n  Missing := 1;\nend.");
    try {
        report.prepare();
        QFAIL("a failing script went through");
    } catch (const AppError& error) {
        QVERIFY2(error.text().contains(QStringLiteral("Missing")), qPrintable(error.text()));
    }
}

void TestReport::datasetPositionIsRestored()
{
    OrdersAndItems data;
    data.orders->first();
    // Orders is moved to its second row before preparing.
    data.orders->next();
    QCOMPARE(data.orders->value(QStringLiteral("Num")).toString(), QStringLiteral("Д-2"));
    Report report;
    report.addDataset(data.orders);
    report.addDataset(data.items);
    report.setTemplate(onePage({
        textBand(BandKind::MasterData, QStringLiteral("[Orders.Num]"), QStringLiteral("Orders")),
        textBand(BandKind::DetailData, QStringLiteral("[Items.Name]"), QStringLiteral("Items")),
    }));
    report.prepare();
    // Three orders and three items make six texts.
    QCOMPARE(report.preparedPages().texts(0).size(), 6);
    // After prepare the cursor is back where it was before.
    QCOMPARE(data.orders->value(QStringLiteral("Num")).toString(), QStringLiteral("Д-2"));
}

void TestReport::errorsNameTheObject_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown name") << "[Nobody]"
                                  << ""
                                  << "Memo7";
    QTest::newRow("bad syntax") << "[1 +]"
                                << ""
                                << "Memo7";
    QTest::newRow("unknown field") << "[Orders.Nothing]"
                                   << "Orders"
                                   << "Memo7";
    // A data band over an unknown dataset fails with a message that names the dataset rather than
    // the object.
    QTest::newRow("unknown dataset") << "x"
                                     << "Missing"
                                     << "немає набору даних Missing";
}

void TestReport::errorsNameTheObject()
{
    QFETCH(QString, memo);
    QFETCH(QString, dataset);
    QFETCH(QString, problem);
    OrdersAndItems data;
    Report report;
    report.addDataset(data.orders);
    report.setTemplate(
        onePage({band(BandKind::MasterData, 5,
                      {text(memo, QRectF(0, 0, 10, 5), QStringLiteral("Memo7"))}, dataset)}));
    try {
        report.prepare();
        QFAIL("preparation went through");
    } catch (const AppError& error) {
        QVERIFY2(error.text().contains(problem), qPrintable(error.text()));
    }
    // A failed preparation leaves no prepared pages.
    QVERIFY(report.preparedPages().isEmpty());
}

// A set of three documents (contract, invoice, act) of 2, 1 and 2 sheets,
// each Page element with its own page footer.
void TestReport::pageNumbersPerDocument_data()
{
    QTest::addColumn<QStringList>("resetting"); // the documents that count from 1
    QTest::addColumn<QStringList>("footers");
    QTest::newRow("across the set by default")
        << QStringList{} << QStringList{"1 з 5", "2 з 5", "3 з 5", "4 з 5", "5 з 5"};
    // Counting starts at 1 anyway, so resetting at the first document changes nothing.
    QTest::newRow("the first document alone changes nothing")
        << QStringList{"Договір"} << QStringList{"1 з 5", "2 з 5", "3 з 5", "4 з 5", "5 з 5"};
    QTest::newRow("each document") << QStringList{"Договір", "Рахунок", "Акт"}
                                   << QStringList{"1 з 2", "2 з 2", "1 з 1", "1 з 2", "2 з 2"};
    // Resetting at the invoice starts a new count there, and that count runs on through the act,
    // which does not reset.
    QTest::newRow("invoice and act counted together")
        << QStringList{"Рахунок"} << QStringList{"1 з 2", "2 з 2", "1 з 3", "2 з 3", "3 з 3"};
}

void TestReport::pageNumbersPerDocument()
{
    QFETCH(QStringList, resetting);
    QFETCH(QStringList, footers);
    const Band footer = textBand(BandKind::PageFooter, QStringLiteral("[Page#] з [TotalPages#]"));
    const Band rows = textBand(BandKind::MasterData, QStringLiteral("[Rows.N]/[Page#]"),
                               QStringLiteral("Rows"), 100);
    ReportTemplate set;
    for (const auto& [name, body] :
         {std::pair{"Договір", rows},
          std::pair{"Рахунок", textBand(BandKind::ReportTitle, QStringLiteral("Рахунок"))},
          std::pair{"Акт", rows}}) {
        // Each document gets its own copy of the footer and of its body: rows for the contract and
        // the act, and only a title for the invoice.
        ReportPage page = onePage({body, footer}).pages[0];
        page.name = QString::fromUtf8(name);
        page.resetPageNumbers = resetting.contains(page.name);
        set.pages.push_back(page);
    }
    Report report;
    // Three 100 mm rows make two sheets each for the contract and the act, and the invoice takes
    // one sheet.
    report.addDataset(numbered(QStringLiteral("Rows"), 3)); // two rows a sheet
    report.setTemplate(set);
    report.prepare();

    const auto footersOf = [](const PreparedReport& prepared) {
        QStringList result;
        for (int page = 0; page < int(prepared.pages.size()); ++page)
            result << prepared.texts(page).last();
        return result;
    };
    // The fifth sheet's first text is row 3 of the act, and its page number must equal the first
    // character of that sheet's footer.
    QCOMPARE(footersOf(report.preparedPages()), footers);
    // A row moved to the next sheet reads that sheet's number.
    QCOMPARE(report.preparedPages().texts(4).first(),
             QStringLiteral("3/%1").arg(footers[4].left(1)));

    // Prepared pages keep the numbers as printed.
    const QString path = m_folder.file(QStringLiteral("комплект.fp3"));
    report.savePreparedPages(path);
    Report shown;
    shown.loadPreparedPages(path);
    // The loaded pages show the same footers, so the numbers are stored as printed and not counted
    // again.
    QCOMPARE(footersOf(shown.preparedPages()), footers);
}
