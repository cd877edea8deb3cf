/*
 * Tests for template files: writing, reading, loading and refusing report templates. The
 * round-trip test writes the rich template to XML, reads it back and writes it again, then
 * compares properties one by one. The other tests check what loading does to a report's state,
 * that malformed XML is refused with a ReportError naming the problem, and that a picture named by
 * a file is embedded once the report is prepared. Templates go through both
 * xml::writeTemplate/readTemplate and Report::saveToFile/loadFromFile, using files in the shared
 * m_folder.
 */
#include "tst_report.h"

// ---- template files ----

void TestReport::templateRoundTripKeepsEveryProperty()
{
    const ReportTemplate original = richTemplate();
    const QByteArray first = xml::writeTemplate(original);
    const ReportTemplate read = xml::readTemplate(first);
    // Byte equality of the second write shows the reader keeps everything the writer emits. The
    // property checks that follow catch a field that neither side handles, which byte equality
    // alone would miss.
    QCOMPARE(xml::writeTemplate(read), first);

    const ReportPage& page = read.pages.at(0);
    QCOMPARE(page.name, QStringLiteral("Page1"));
    QVERIFY(page.settings == original.pages[0].settings);
    QVERIFY(page.resetPageNumbers);
    // This pins the attribute name and literal in the file itself, not only the round-tripped
    // value, so the file format cannot drift unnoticed.
    QVERIFY(first.contains("resetPageNumbers=\"true\""));
    QCOMPARE(page.bands.size(), std::size_t(4));
    // Index 2 is the page header that richTemplate turns off for the first page. The title at
    // index 0 keeps the default true, so both values of the flag are checked.
    QVERIFY(!page.bands[2].printOnFirstPage);
    QVERIFY(first.contains("printOnFirstPage=\"false\""));
    QVERIFY(page.bands[0].printOnFirstPage);
    const Band& title = page.bands[0];
    QCOMPARE(title.kind, BandKind::ReportTitle);
    QVERIFY(title.stretch && title.startNewPage);
    QCOMPARE(title.onBeforePrint, QStringLiteral("TitleBefore"));
    // The quotes and angle brackets in the condition must come back unchanged after being escaped
    // in the XML.
    QCOMPARE(page.bands[1].condition, QStringLiteral("<Orders.\"City\">"));
    QCOMPARE(page.bands[3].dataset, QStringLiteral("Orders"));

    // std::get throws if the object at that index is of another kind, so these lookups also check
    // the order of objects inside the band.
    const auto& memo = std::get<TextObject>(title.objects.at(0));
    const auto& expected = std::get<TextObject>(original.pages[0].bands[0].objects[0]);
    QCOMPARE(memo.text, expected.text);
    QCOMPARE(memo.rect, expected.rect);
    QCOMPARE(memo.displayFormat, expected.displayFormat);
    QCOMPARE(memo.wordWrap, false);
    QCOMPARE(memo.stretch, StretchMode::Actual);
    QVERIFY(memo.font == expected.font);
    QCOMPARE(memo.alignment, expected.alignment);
    QCOMPARE(memo.color, expected.color);
    QCOMPARE(memo.fill, expected.fill);
    QVERIFY(memo.frame == expected.frame);
    QCOMPARE(memo.onBeforePrint, expected.onBeforePrint);
    QCOMPARE(std::get<LineObject>(title.objects.at(1)).stretch, StretchMode::MaxHeight);
    QCOMPARE(std::get<LineObject>(title.objects.at(1)).style, LineStyle::Dash);
    QVERIFY(first.contains("style=\"dash\""));
    const auto& box = std::get<RectangleObject>(title.objects.at(2));
    // richTemplate only clears the top side of the box, so left and bottom coming back true shows
    // a rectangle's other sides stay on.
    QVERIFY(!box.frame.top && box.frame.left && box.frame.bottom);
    QCOMPARE(box.fill, QColor(Qt::yellow));
    const auto& picture = std::get<PictureObject>(title.objects.at(3));
    // The PNG bytes are compared raw, so the reader must keep the embedded data exactly, not
    // re-encode it.
    QCOMPARE(picture.data, std::get<PictureObject>(original.pages[0].bands[0].objects[3]).data);
    QVERIFY(!picture.keepAspect);

    QCOMPARE(read.variables.size(), std::size_t(2));
    // The quotes are part of the expression text. The second variable has a null expression and
    // must still be read back by name.
    QCOMPARE(read.variables[0].expression, QStringLiteral("'01.02.2008'"));
    QCOMPARE(read.variables[1].name, QStringLiteral("Empty"));
    QCOMPARE(read.script, original.script);

    // Through the report's own files.
    Report report;
    report.setTemplate(original);
    // A Cyrillic file name checks that saving and loading handle non-ASCII paths.
    const QString path = m_folder.file(QStringLiteral("Звіт.fr3"));
    report.saveToFile(path);
    // saveToFile records the path it wrote as the report's fileName.
    QCOMPARE(report.fileName(), path);
    Report again;
    QVERIFY(again.loadFromFile(path));
    // Loading from the file must give the same template bytes as the in-memory round trip above.
    QCOMPARE(xml::writeTemplate(again.reportTemplate()), first);
}

void TestReport::loadingClearsTheReportButKeepsScriptVariables()
{
    Report report;
    report.setTemplate(onePage({textBand(BandKind::ReportTitle, QStringLiteral("a"))}));
    report.prepare();
    report.setCopies(2);
    report.scriptVariables().set(QStringLiteral("StartPath"), QStringLiteral("/work"));
    report.setVariable(QStringLiteral("DateFrom"), QStringLiteral("'01.01.2020'"));

    // A missing file makes loadFromFile return false rather than throw, yet the report is still
    // reset, as the checks below show.
    QVERIFY(!report.loadFromFile(m_folder.file(QStringLiteral("missing.fr3"))));
    QVERIFY(report.reportTemplate().isEmpty());
    QVERIFY(report.preparedPages().isEmpty());
    QCOMPARE(report.copies(), 1);
    QCOMPARE(report.variable(QStringLiteral("DateFrom")), QString());
    // The failed load still records the requested path as the file name.
    QCOMPARE(report.fileName(), m_folder.file(QStringLiteral("missing.fr3")));
    // A lower-case name finds StartPath, so script-variable lookup ignores case. The variable
    // survives the reset that cleared DateFrom.
    QCOMPARE(report.evaluate(QStringLiteral("startpath")).toString(), QStringLiteral("/work"));
    QCOMPARE(report.scriptVariables().type(QStringLiteral("StartPath")), QStringLiteral("String"));

    // An empty report prepares to no pages, which the preview shows empty.
    report.prepare();
    QVERIFY(report.preparedPages().isEmpty());
}

void TestReport::malformedTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not xml") << QByteArray("hello") << "рядок 1";
    QTest::newRow("other root") << QByteArray("<Other/>") << "Очікується елемент Report";
    QTest::newRow("newer version") << QByteArray("<Report version=\"7\"/>") << "версія";
    QTest::newRow("unknown band")
        << QByteArray("<Report version=\"1\">\n<Page>\n<Band kind=\"Body\"/></Page></Report>")
        << "рядок 3: Невідомий вид бенда: Body";
    QTest::newRow("bad number") << QByteArray(
                                       "<Report version=\"1\"><Page width=\"wide\"/></Report>")
                                << "wide";
    QTest::newRow("unknown object")
        << QByteArray("<Report version=\"1\"><Page><Band kind=\"MasterData\"><Circle/></Band>"
                      "</Page></Report>")
        << "Circle";
    QTest::newRow("bad stretch") << QByteArray("<Report version=\"1\"><Page><Band kind=\"Summary\">"
                                               "<Text stretch=\"more\"/></Band></Page></Report>")
                                 << "more";
    QTest::newRow("unknown line style")
        << QByteArray("<Report version=\"1\"><Page><Band kind=\"Summary\">"
                      "<Line style=\"dotted\"/></Band></Page></Report>")
        << "dotted";
    QTest::newRow("page numbering not a flag")
        << QByteArray("<Report version=\"1\"><Page resetPageNumbers=\"yes\"/></Report>")
        << "resetPageNumbers";
    // Margins of 60 and 40 on paper 100 wide leave no printable width, so the page is refused.
    QTest::newRow("margins fill the paper")
        << QByteArray("<Report version=\"1\"><Page width=\"100\" leftMargin=\"60\" "
                      "rightMargin=\"40\"/></Report>")
        << "Поля";
    QTest::newRow("negative margin")
        << QByteArray("<Report version=\"1\"><Page topMargin=\"-1\"/></Report>") << "Поля";
    QTest::newRow("unclosed") << QByteArray("<Report version=\"1\"><Page><Band kind=\"Summary\">")
                              << "рядок 1";
}

void TestReport::malformedTemplatesAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString path = m_folder.file(QStringLiteral("bad.fr3"));
    QVERIFY(TestSupport::writeFile(path, content));
    Report report;
    // Copies are set to 3 first so the reset to 1 can be observed even though loading throws.
    report.setCopies(3);
    try {
        // Malformed content raises ReportError, unlike a missing file, which only returns false.
        report.loadFromFile(path);
        QFAIL("a malformed template was accepted");
    } catch (const ReportError& error) {
        QVERIFY2(error.text().contains(problem), qPrintable(error.text()));
    }
    QVERIFY(report.reportTemplate().isEmpty());
    QCOMPARE(report.copies(), 1);
}

void TestReport::pictureFileNextToTemplate()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(m_folder.file(QStringLiteral("logo.png"))));
    const QString path = m_folder.file(QStringLiteral("logo.fr3"));
    QVERIFY(TestSupport::writeFile(
        path, "<Report version=\"1\"><Page><Band kind=\"ReportTitle\" height=\"20\">"
              "<Picture file=\"logo.png\" width=\"10\" height=\"10\"/></Band></Page></Report>"));
    Report report;
    QVERIFY(report.loadFromFile(path));
    const auto& picture =
        std::get<PictureObject>(report.reportTemplate().pages[0].bands[0].objects[0]);
    QVERIFY(!QImage::fromData(picture.data).isNull());
    // The template keeps naming the file; prepared pages carry the image.
    QVERIFY(xml::writeTemplate(report.reportTemplate()).contains("file=\"logo.png\""));
    report.prepare();
    const QByteArray prepared = xml::writePrepared(report.preparedPages());
    // Prepared pages embed the image bytes instead of the file name, so a prepared report reads
    // back without the file.
    QVERIFY(!prepared.contains("logo.png"));
    const PreparedReport reread = xml::readPrepared(prepared);
    const PictureObject shown = std::get<PictureObject>(reread.pages[0].objects[0]);
    QCOMPARE(shown.data, picture.data);
}

VORN_TEST_MAIN(TestReport)
