#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "ReportFixtures.h"

#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportXml.h"
#include "platform/report/StandardFunctions.h"
#include "platform/report/TextLayout.h"
#include "platform/script/Values.h"
#include "platform/text/WorkstationLocale.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace report;
using namespace fixtures;

namespace {

QStringList allTexts(const PreparedReport& prepared)
{
    QStringList texts;
    for (int page = 0; page < int(prepared.pages.size()); ++page)
        texts << prepared.texts(page);
    return texts;
}

TextObject textNamed(const PreparedReport& prepared, const QString& content)
{
    for (const PreparedPage& page : prepared.pages)
        for (const ReportObject& object : page.objects)
            if (const auto* text = std::get_if<TextObject>(&object); text && text->text == content)
                return *text;
    qFatal("no text %s", qPrintable(content));
}

// The page drawn at 10 pixels a millimetre on white.
QImage drawn(const PreparedPage& page)
{
    QImage image((page.paperSize * 10).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(10, 10);
    render::drawPage(painter, page);
    painter.end();
    return image;
}

int pdfPages(const QString& path)
{
    return int(pdfText(path).count(QLatin1Char('\f')));
}

// A template with every kind of object and every property set away from
// its default.
ReportTemplate richTemplate()
{
    TextObject memo = text(QStringLiteral("Сума: [Orders.\"Sum\"]\nрядок 2 <b>&amp;</b>  "),
                           QRectF(1.5, 2.25, 80, 12.125), QStringLiteral("Memo1"));
    memo.displayFormat = QStringLiteral("#,##0.00");
    memo.wordWrap = false;
    memo.stretch = StretchMode::Actual;
    memo.font = {QStringLiteral("DejaVu Serif"), 12.5, true, true, true};
    memo.alignment = Qt::AlignRight | Qt::AlignVCenter;
    memo.color = QColor(QStringLiteral("#112233"));
    memo.fill = QColor(QStringLiteral("#ffeedd"));
    memo.frame.left = memo.frame.bottom = true;
    memo.frame.width = 0.5;
    memo.frame.color = Qt::red;
    memo.onBeforePrint = QStringLiteral("Memo1OnBeforePrint");

    LineObject line;
    line.name = QStringLiteral("Line1");
    line.rect = QRectF(0, 5, 190, 0);
    line.width = 0.3;
    line.stretch = StretchMode::MaxHeight;
    line.style = LineStyle::Dash;

    RectangleObject box;
    box.rect = QRectF(10, 0, 20, 8);
    box.fill = Qt::yellow;
    box.frame.top = false;

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PictureObject picture;
    picture.rect = QRectF(100, 0, 30, 20);
    picture.data = png;
    picture.keepAspect = false;
    picture.frame.setAll(true);

    Band title = band(BandKind::ReportTitle, 20, {memo, line, box, picture});
    title.name = QStringLiteral("Title1");
    title.stretch = true;
    title.startNewPage = true;
    title.onBeforePrint = QStringLiteral("TitleBefore");
    Band group = textBand(BandKind::GroupHeader, QStringLiteral("[Orders.City]"));
    group.condition = QStringLiteral("<Orders.\"City\">");
    Band header = textBand(BandKind::PageHeader, QStringLiteral("№"));
    header.printOnFirstPage = false;

    ReportTemplate result = onePage(
        {title, group, header, textBand(BandKind::MasterData, QStringLiteral("x"), "Orders")});
    result.pages[0].resetPageNumbers = true;
    PageSettings& settings = result.pages[0].settings;
    settings.landscape = true;
    settings.leftMargin = 15;
    settings.topMargin = 12.5;
    settings.rightMargin = 5;
    settings.bottomMargin = 7;
    result.variables = {{QStringLiteral("DateFrom"), QStringLiteral("'01.02.2008'")},
                        {QStringLiteral("Empty"), QString()}};
    result.script = QStringLiteral("var a, b: Integer;\n    x: String;\n"
                                   "procedure TitleBefore;\nbegin\nend;\n"
                                   "procedure Memo1OnBeforePrint;\nbegin\nend;\n"
                                   "begin\n  if a < b then x := 'q&\"';\nend.");
    return result;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    // ---- template files ----
    void templateRoundTripKeepsEveryProperty();
    void loadingClearsTheReportButKeepsScriptVariables();
    void malformedTemplatesAreRefused_data();
    void malformedTemplatesAreRefused();
    void pictureFileNextToTemplate();

    // ---- preparation ----
    void masterDetailWithFooters();
    void groupsShowTheirOwnRowsInFooters();
    void pageBreaksHeadersFootersAndPageNumbers();
    void pageHeaderOffTheFirstPage();
    void startNewPageAndMultiplePages();
    void stretchedTextBandsGrow();
    void grownTextsPushWhatStandsBelow();
    void tallBandsContinueOnTheNextPages();
    void displayFormats_data();
    void displayFormats();
    void variablesDatasetsAndScriptVariables();
    void scriptEventsAndVariables();
    void datasetPositionIsRestored();
    void errorsNameTheObject_data();
    void errorsNameTheObject();
    void pageNumbersPerDocument_data();
    void pageNumbersPerDocument();

    // ---- prepared pages and output ----
    void preparedPagesRoundTrip();
    void copiesRepeatThePagesInOrder();
    void pdfExportReadsBack();
    void rendererDrawsEveryObject();
    void dashedLinesLeaveGaps();
    void afterPrintOnlyAfterARealPrint();
    void previewPagesThroughAndExports();

    // ---- extension functions ----
    void functionDeclarations_data();
    void functionDeclarations();
    void functionCallsConvertArguments();
    void badDeclarationsAreRefused_data();
    void badDeclarationsAreRefused();

    // ---- standard functions ----
    void standardFunctions_data();
    void standardFunctions();
    void standardFunctionErrors_data();
    void standardFunctionErrors();
    void standardFunctionsInScriptsAndTexts();

private:
    TestSupport::TempFolder m_folder;
};

// ---- template files ----

void TestReport::templateRoundTripKeepsEveryProperty()
{
    const ReportTemplate original = richTemplate();
    const QByteArray first = xml::writeTemplate(original);
    const ReportTemplate read = xml::readTemplate(first);
    QCOMPARE(xml::writeTemplate(read), first);

    const ReportPage& page = read.pages.at(0);
    QCOMPARE(page.name, QStringLiteral("Page1"));
    QVERIFY(page.settings == original.pages[0].settings);
    QVERIFY(page.resetPageNumbers);
    QVERIFY(first.contains("resetPageNumbers=\"true\""));
    QCOMPARE(page.bands.size(), std::size_t(4));
    QVERIFY(!page.bands[2].printOnFirstPage);
    QVERIFY(first.contains("printOnFirstPage=\"false\""));
    QVERIFY(page.bands[0].printOnFirstPage);
    const Band& title = page.bands[0];
    QCOMPARE(title.kind, BandKind::ReportTitle);
    QVERIFY(title.stretch && title.startNewPage);
    QCOMPARE(title.onBeforePrint, QStringLiteral("TitleBefore"));
    QCOMPARE(page.bands[1].condition, QStringLiteral("<Orders.\"City\">"));
    QCOMPARE(page.bands[3].dataset, QStringLiteral("Orders"));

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
    QVERIFY(!box.frame.top && box.frame.left && box.frame.bottom);
    QCOMPARE(box.fill, QColor(Qt::yellow));
    const auto& picture = std::get<PictureObject>(title.objects.at(3));
    QCOMPARE(picture.data, std::get<PictureObject>(original.pages[0].bands[0].objects[3]).data);
    QVERIFY(!picture.keepAspect);

    QCOMPARE(read.variables.size(), std::size_t(2));
    QCOMPARE(read.variables[0].expression, QStringLiteral("'01.02.2008'"));
    QCOMPARE(read.variables[1].name, QStringLiteral("Empty"));
    QCOMPARE(read.script, original.script);

    // Through the report's own files.
    Report report;
    report.setTemplate(original);
    const QString path = m_folder.file(QStringLiteral("Звіт.fr3"));
    report.saveToFile(path);
    QCOMPARE(report.fileName(), path);
    Report again;
    QVERIFY(again.loadFromFile(path));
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

    QVERIFY(!report.loadFromFile(m_folder.file(QStringLiteral("missing.fr3"))));
    QVERIFY(report.reportTemplate().isEmpty());
    QVERIFY(report.preparedPages().isEmpty());
    QCOMPARE(report.copies(), 1);
    QCOMPARE(report.variable(QStringLiteral("DateFrom")), QString());
    QCOMPARE(report.fileName(), m_folder.file(QStringLiteral("missing.fr3")));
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
    report.setCopies(3);
    try {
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
    QVERIFY(!prepared.contains("logo.png"));
    const PreparedReport reread = xml::readPrepared(prepared);
    const PictureObject shown = std::get<PictureObject>(reread.pages[0].objects[0]);
    QCOMPARE(shown.data, picture.data);
}

// ---- preparation ----

void TestReport::masterDetailWithFooters()
{
    OrdersAndItems data;
    Band item = band(BandKind::DetailData, 6,
                     {text(QStringLiteral("[Line#]. [Items.Name]"), QRectF(0, 0, 100, 6)),
                      text(QStringLiteral("[<Items.\"Sum\">]"), QRectF(100, 0, 40, 6))},
                     QStringLiteral("Items"));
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
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"Замовлення", "1 Д-1 Київ", "1. Зйомка", "100,50", "2. План", "20,00",
                          "кінець позицій План", "2 Д-2 Київ", "3 Д-3 Львів", "1. Межі", "7,25",
                          "кінець позицій Межі", "Усього Д-3", "Підсумок"}));
    // Bands follow one another down the page from the top margin.
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("Замовлення")).rect,
             QRectF(10, 10, 190, 10));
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
    QCOMPARE(first.at(first.size() - 2), QStringLiteral("Рядок 23"));
    QCOMPARE(first.last(), QStringLiteral("Сторінка 1 з 3"));
    QStringList second = prepared.texts(1);
    QCOMPARE(second.mid(0, 2), (QStringList{"№ Назва", "Рядок 24"}));
    QCOMPARE(second.at(second.size() - 2), QStringLiteral("Рядок 48"));
    QCOMPARE(second.last(), QStringLiteral("Сторінка 2 з 3"));
    QCOMPARE(prepared.texts(2),
             (QStringList{"№ Назва", "Рядок 49", "Рядок 50", "Рядок 51", "Рядок 52", "Рядок 53",
                          "Рядок 54", "Рядок 55", "Рядок 56", "Рядок 57", "Рядок 58", "Рядок 59",
                          "Рядок 60", "Всього 60", "Сторінка 3 з 3"}));
    // The page footer sits at the bottom margin; rows never reach into it.
    QCOMPARE(textNamed(prepared, QStringLiteral("Сторінка 2 з 3")).rect.top(), 277.0);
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
    twoDocuments.pages.push_back(twoDocuments.pages.front());
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 30));
    report.setTemplate(twoDocuments);
    report.prepare();
    const PreparedReport& prepared = report.preparedPages();
    QCOMPARE(prepared.pages.size(), std::size_t(4));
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
    QCOMPARE(pages.size(), std::size_t(4));
    QCOMPARE(report.preparedPages().texts(2), QStringList{"Рядок 3"});
    QCOMPARE(report.preparedPages().texts(3), QStringList{"4"});
    QCOMPARE(pages[0].paperSize, QSizeF(210, 297));
    QCOMPARE(pages[3].paperSize, QSizeF(297, 210));

    // A row that does not fit shows the number of the page it moved to.
    report.setTemplate(onePage({textBand(BandKind::MasterData, QStringLiteral("[Rows.N]/[Page#]"),
                                         QStringLiteral("Rows"), 100)}));
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0), (QStringList{"1/1", "2/1"}));
    QCOMPARE(report.preparedPages().texts(1), QStringList{"3/2"});
}

void TestReport::stretchedTextBandsGrow()
{
    const QString longText = QStringLiteral("слово ").repeated(80).trimmed();
    TextObject grows = text(longText, QRectF(0, 0, 60, 5), QStringLiteral("Long"));
    grows.stretch = StretchMode::Actual;
    TextObject cell = text(QStringLiteral("[Rows.N]"), QRectF(60, 0, 20, 5));
    cell.stretch = StretchMode::MaxHeight;
    TextObject fixed = text(longText, QRectF(80, 0, 60, 5));
    Band row = band(BandKind::MasterData, 5, {grows, cell, fixed}, QStringLiteral("Rows"));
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
    QCOMPARE(base(objects[3]).rect.top(), first.bottom());    // the next row starts below
    QCOMPARE(textNamed(report.preparedPages(), QStringLiteral("після")).rect.top(),
             first.bottom() + first.height());

    // A row taller than what is left of the page goes to the next page.
    report.reportTemplate().pages[0].bands[0].height = 150;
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
    const double grown = base(objects[0]).rect.height() - 5;
    QVERIFY(grown > 10);
    QCOMPARE(base(objects[1]).rect.top(), base(objects[0]).rect.top() + 6 + grown);
    QCOMPARE(base(objects[2]).rect.top(), base(objects[1]).rect.top());
    QCOMPARE(base(objects[3]).rect.top(), base(objects[0]).rect.top() + 2); // beside: stays
    const TextObject tableCell = std::get<TextObject>(objects[4]);          // pages give copies
    QCOMPARE(tableCell.rect.height(), layout::textHeight(tableCell));
}

void TestReport::tallBandsContinueOnTheNextPages()
{
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words << QStringLiteral("слово%1").arg(i);
    TextObject body = text(words.join(QLatin1Char(' ')), QRectF(0, 0, 190, 10));
    body.stretch = StretchMode::Actual;
    RectangleObject border;
    border.rect = QRectF(0, 0, 190, 10);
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
            if (std::get_if<TextObject>(&object) &&
                std::get<TextObject>(object).text.startsWith(QStringLiteral("с. ")))
                continue;
            QVERIFY2(rect.bottom() <= 277 + 0.001, qPrintable(QString::number(rect.bottom())));
            if (std::holds_alternative<RectangleObject>(object)) {
                ++borders;
                QCOMPARE(rect.height(), base(prepared.pages[std::size_t(page)].objects[1])
                                            .rect.height()); // as tall as the text piece
            }
        }
        QCOMPARE(borders, 1);
        pieces << texts.at(1);
    }
    QCOMPARE(pieces.join(QLatin1Char(' ')), words.join(QLatin1Char(' ')));
    QVERIFY(prepared.texts(int(prepared.pages.size()) - 1).contains(QStringLiteral("Підписи")));
}

void TestReport::displayFormats_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QString nb = QString(QChar(0x00A0));
    QTest::newRow("money") << "1234.5"
                           << "#,##0.00"
                           << "1" + nb + "234,50";
    QTest::newRow("integer with decimals") << "7"
                                           << "0.00"
                                           << "7,00";
    QTest::newRow("rounding half away") << "2.675"
                                        << "0.00"
                                        << "2,68";
    QTest::newRow("zero section") << "0"
                                  << "0.00;-0.00;\"\""
                                  << "";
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
    report.scriptVariables().set(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    report.scriptVariables().add(QStringLiteral("Zero"), QStringLiteral("Integer"), 0);
    report.functions().addConstant(QStringLiteral("Pi2"), 6.28);
    report.setTemplate(onePage({textBand(
        BandKind::ReportTitle,
        QStringLiteral("[DateFrom] — [Period] | [PercentNDS * 2] | [zero] | [ORDERS.\"NUM\"] | "
                       "[Pi2] | ['[' + 'x]'] | [ unclosed"))}));
    report.setVariable(QStringLiteral("DateFrom"), QStringLiteral("'01.02.2008'"));
    report.setVariable(QStringLiteral("Period"), QStringLiteral("DateFrom + ' р.'"));
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0),
             QStringList{"01.02.2008 — 01.02.2008 р. | 40 | 0 | Д-1 | 6,28 | [x] | [ unclosed"});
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
    report.functions().addFunction(
        QStringLiteral("Function Ev( Text: String): Variant"), QStringLiteral("test"),
        [&](const QVariantList& args) { return report.evaluate(args.at(0).toString()); });
    Band row =
        band(BandKind::MasterData, 5,
             {text(QStringLiteral("[Rows.N] [Total] [Ev('Rows.N * 10')]"), QRectF(0, 0, 50, 5))},
             QStringLiteral("Rows"));
    row.onBeforePrint = QStringLiteral("RowBefore");
    TextObject summary = text(QStringLiteral("[Total] [Note]"), QRectF(0, 0, 50, 5));
    summary.onBeforePrint = QStringLiteral("SummaryBefore");
    ReportTemplate withScript = onePage({row, band(BandKind::Summary, 5, {summary})});
    withScript.script = QStringLiteral("var Total: Integer;\n"
                                       "procedure RowBefore;\n"
                                       "begin\n  Total := Total + <Rows.\"N\">;\nend;\n"
                                       "procedure SummaryBefore;\n"
                                       "begin\n  Note := 'set by the script';\nend;\n"
                                       "begin\n  Total := 0;\nend.");
    const QString path = m_folder.file(QStringLiteral("script.fr3"));
    report.setTemplate(withScript);
    report.saveToFile(path);
    QVERIFY(report.loadFromFile(path));
    report.prepare();
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"1 1 10", "2 3 20", "3 6 30", "6 set by the script"}));
    // The program's variable was assigned by the script and outlives the template.
    QVERIFY(!report.loadFromFile(m_folder.file(QStringLiteral("none.fr3"))));
    QCOMPARE(report.scriptVariables().value(QStringLiteral("note")).toString(),
             QStringLiteral("set by the script"));

    // A script error stops preparation and names the place.
    report.setTemplate(onePage({row}));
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
    QCOMPARE(report.preparedPages().texts(0).size(), 6);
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
    QTest::newRow("the first document alone changes nothing")
        << QStringList{"Договір"} << QStringList{"1 з 5", "2 з 5", "3 з 5", "4 з 5", "5 з 5"};
    QTest::newRow("each document") << QStringList{"Договір", "Рахунок", "Акт"}
                                   << QStringList{"1 з 2", "2 з 2", "1 з 1", "1 з 2", "2 з 2"};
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
        ReportPage page = onePage({body, footer}).pages[0];
        page.name = QString::fromUtf8(name);
        page.resetPageNumbers = resetting.contains(page.name);
        set.pages.push_back(page);
    }
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 3)); // two rows a sheet
    report.setTemplate(set);
    report.prepare();

    const auto footersOf = [](const PreparedReport& prepared) {
        QStringList result;
        for (int page = 0; page < int(prepared.pages.size()); ++page)
            result << prepared.texts(page).last();
        return result;
    };
    QCOMPARE(footersOf(report.preparedPages()), footers);
    // A row moved to the next sheet reads that sheet's number.
    QCOMPARE(report.preparedPages().texts(4).first(),
             QStringLiteral("3/%1").arg(footers[4].left(1)));

    // Prepared pages keep the numbers as printed.
    const QString path = m_folder.file(QStringLiteral("комплект.fp3"));
    report.savePreparedPages(path);
    Report shown;
    shown.loadPreparedPages(path);
    QCOMPARE(footersOf(shown.preparedPages()), footers);
}

// ---- prepared pages and output ----

void TestReport::preparedPagesRoundTrip()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 30));
    ReportTemplate rich = richTemplate();
    rich.pages[0].bands.erase(rich.pages[0].bands.begin() + 1); // no group over Orders
    rich.pages[0].bands.back() =
        textBand(BandKind::MasterData, "[Rows.Name] з [TotalPages#]", QStringLiteral("Rows"));
    rich.pages[0].bands[0].objects.erase(rich.pages[0].bands[0].objects.begin());
    report.setTemplate(rich);
    report.prepare();
    QVERIFY(report.preparedPages().pages.size() > 1);

    const QString path = m_folder.file(QStringLiteral("готовий.fp3"));
    report.savePreparedPages(path);
    const QByteArray saved = TestSupport::readFile(path);

    // Loading the pages shows them without the template or the datasets.
    Report shown;
    shown.loadPreparedPages(path);
    QCOMPARE(xml::writePrepared(shown.preparedPages()), saved);
    const PreparedReport& pages = shown.preparedPages();
    QCOMPARE(pages.pages.size(), report.preparedPages().pages.size());
    QCOMPARE(pages.pages[0].paperSize, QSizeF(297, 210));
    QCOMPARE(pages.texts(1), report.preparedPages().texts(1));
    QCOMPARE(pages.texts(0).last(), QStringLiteral("Рядок 17 з 2"));
    QVERIFY(std::holds_alternative<PictureObject>(pages.pages[0].objects[2]));
    QCOMPARE(std::get<LineObject>(pages.pages[0].objects[0]).style, LineStyle::Dash);

    QVERIFY_THROWS_EXCEPTION(ReportError,
                             shown.loadPreparedPages(m_folder.file(QStringLiteral("no.fp3"))));
}

void TestReport::copiesRepeatThePagesInOrder()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 2));
    Band row = textBand(BandKind::MasterData, QStringLiteral("[Rows.Name] [Page#]"), "Rows");
    row.startNewPage = true;
    report.setTemplate(onePage({row}));
    report.prepare();
    report.setCopies(3);
    QCOMPARE(report.preparedPages().outputOrder(report.copies()),
             (std::vector<int>{0, 1, 0, 1, 0, 1}));

    const QString pdf = m_folder.file(QStringLiteral("copies.pdf"));
    report.exportPdf(pdf);
    QCOMPARE(pdfPages(pdf), 6);
    report.setCopies(0);
    QCOMPARE(report.copies(), 1);
}

void TestReport::pdfExportReadsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    OrdersAndItems data;
    TextObject sum = text(QStringLiteral("Сума: [Items.Sum]"), QRectF(0, 0, 100, 8));
    sum.displayFormat = QStringLiteral("#,##0.00");
    sum.font.bold = true;
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.frame.setAll(true);
    Report report;
    report.addDataset(data.items);
    data.items->linkTo(nullptr, {}, {});
    report.setTemplate(onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("Рахунок № 15/2024")),
        band(BandKind::MasterData, 8, {sum}, QStringLiteral("Items")),
    }));
    report.prepare();
    const QString pdf = m_folder.file(QStringLiteral("рахунок.pdf"));
    report.exportPdf(pdf);
    const QString content = pdfText(pdf);
    QVERIFY2(content.contains(QStringLiteral("Рахунок № 15/2024")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Сума: 100,50")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Сума: 7,25")), qPrintable(content));
    QCOMPARE(pdfPages(pdf), 1);
}

void TestReport::rendererDrawsEveryObject()
{
    // 10 pixels a millimetre on a 50 x 40 mm page.
    PreparedPage page;
    page.paperSize = QSizeF(50, 40);
    RectangleObject box;
    box.rect = QRectF(2, 2, 10, 10);
    box.fill = Qt::yellow;
    box.frame.width = 0.5;
    box.frame.right = false;
    LineObject line;
    line.rect = QRectF(2, 20, 40, 0);
    line.width = 0.5;
    line.color = Qt::red;
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    PictureObject picture;
    picture.rect = QRectF(20, 2, 20, 10); // kept square: 10 x 10 in the middle
    picture.data = png;
    TextObject label = text(QStringLiteral("ЖЖЖЖ"), QRectF(2, 25, 30, 10));
    label.font.size = 20;
    label.fill = Qt::green;
    label.color = Qt::black;
    page.objects = {box, line, picture, label};

    const QImage image = drawn(page);

    auto at = [&](double x, double y) { return image.pixelColor(int(x * 10), int(y * 10)); };
    QCOMPARE(at(7, 7), QColor(Qt::yellow));
    QCOMPARE(at(2, 7), QColor(Qt::black));  // left side framed
    QCOMPARE(at(12, 7), QColor(Qt::white)); // right side not
    QCOMPARE(at(20, 20), QColor(Qt::red));
    QCOMPARE(at(30, 7), QColor(Qt::blue));
    QCOMPARE(at(22, 7), QColor(Qt::white)); // beside the square picture
    QCOMPARE(at(31, 33), QColor(Qt::green));
    int dark = 0;
    for (int x = 25; x < 300; ++x)
        for (int y = 260; y < 340; ++y)
            dark += image.pixelColor(x, y).lightness() < 60;
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
}

// A dashed line keeps 3 mm dashes and 2 mm gaps, however thick.
void TestReport::dashedLinesLeaveGaps()
{
    PreparedPage page;
    page.paperSize = QSizeF(50, 20);
    LineObject solid;
    solid.rect = QRectF(5, 5, 40, 0);
    solid.color = Qt::red;
    LineObject dashed = solid;
    dashed.rect.translate(0, 5);
    dashed.style = LineStyle::Dash;
    LineObject thick = dashed;
    thick.rect.translate(0, 5);
    thick.width = 1;
    page.objects = {solid, dashed, thick};

    const QImage image = drawn(page);

    // The red runs along a line: their count and the length of each.
    const auto runs = [&](double y) {
        QList<int> lengths;
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool red = image.pixelColor(x, int(y * 10)) == QColor(Qt::red);
            if (red && !inside)
                lengths << 0;
            if (red)
                ++lengths.last();
            inside = red;
        }
        return lengths;
    };
    QCOMPARE(runs(5).size(), 1);
    for (const double y : {10.0, 15.0}) {
        const QList<int> dashes = runs(y);
        QCOMPARE(dashes.size(), 8); // 40 mm of 5 mm steps
        for (int i = 0; i + 1 < dashes.size(); ++i)
            QVERIFY2(qAbs(dashes[i] - 30) <= 1, qPrintable(QString::number(dashes[i])));
    }
}

void TestReport::afterPrintOnlyAfterARealPrint()
{
    Report report;
    auto owned = std::make_unique<FakePrinter>();
    FakePrinter& printer = *owned;
    report.setPrintTarget(std::move(owned));
    report.setTemplate(onePage({textBand(BandKind::ReportTitle, QStringLiteral("Акт"))}));
    QSignalSpy printed(&report, &Report::afterPrintReport);
    QVERIFY(!report.print()); // nothing prepared: no dialog, no event
    QCOMPARE(printer.presetCopies, 0);
    report.prepare();
    report.setCopies(2);

    // Preview and export alone do not count as printing.
    report.exportPdf(m_folder.file(QStringLiteral("a.pdf")));
    QCOMPARE(printed.count(), 0);

    printer.accept = false;
    QVERIFY(!report.print());
    QCOMPARE(printer.presetCopies, 2);
    QCOMPARE(printed.count(), 0);

    printer.accept = true;
    printer.fail = true;
    QVERIFY_THROWS_EXCEPTION(ReportError, report.print());
    QCOMPARE(printed.count(), 0);

    printer.fail = false;
    printer.chosenCopies = 3; // the user's choice in the dialog wins
    QVERIFY(report.print());
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printer.printed, (QList<QStringList>{{"Акт"}, {"Акт"}, {"Акт"}}));

    // From the preview's print command.
    DialogScript dialogs;
    dialogs->modal([](QDialog& shown) {
        auto& preview = dynamic_cast<PreviewWindow&>(shown);
        preview.printAction()->trigger();
        return int(QDialog::Accepted);
    });
    report.showPreparedReport();
    QCOMPARE(printed.count(), 2);
    QVERIFY(dialogs->finished());
}

void TestReport::previewPagesThroughAndExports()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 3));
    Band row = textBand(BandKind::MasterData, QStringLiteral("[Rows.Name]"), "Rows");
    row.startNewPage = true;
    report.setTemplate(onePage({row}));
    report.setFileName(m_folder.file(QStringLiteral("list.fr3")));

    const QString pdf = m_folder.file(QStringLiteral("preview"));
    const QString fp3 = m_folder.file(QStringLiteral("preview.fp3"));
    DialogScript dialogs;
    dialogs->modal([](QDialog& shown) {
        auto& preview = dynamic_cast<PreviewWindow&>(shown);
        [&] {
            QCOMPARE(preview.pageCount(), 3);
            QCOMPARE(preview.currentPage(), 0);
            QVERIFY(!preview.priorPageAction()->isEnabled());
            preview.nextPageAction()->trigger();
            preview.nextPageAction()->trigger();
            QCOMPARE(preview.currentPage(), 2);
            QVERIFY(!preview.nextPageAction()->isEnabled());
            preview.setZoom(2.0);
            QCOMPARE(preview.zoom(), 2.0);
            QVERIFY(preview.grab().width() > 0);
        }();
        preview.exportPdfAction()->trigger();
        preview.saveAction()->trigger();
        return int(QDialog::Accepted);
    });
    dialogs->saveFile(pdf).saveFile(fp3);
    report.showReport();
    QVERIFY(dialogs->finished());
    QCOMPARE(pdfPages(pdf + QStringLiteral(".pdf")), 3);
    Report loaded;
    loaded.loadPreparedPages(fp3);
    QCOMPARE(loaded.preparedPages().texts(2), QStringList{"Рядок 3"});
}

// ---- extension functions ----

void TestReport::functionDeclarations_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("description");
    QTest::newRow("function")
        << "Function SumWrite( Summ: Extended; ShowCent: Boolean): String //Возвращает сумму "
           "прописью"
        << "SumWrite" << QStringList{"Summ:Extended", "ShowCent:Boolean"} << "String"
        << "Возвращает сумму прописью";
    QTest::newRow("grouped parameters")
        << "Function LocateData( DataBaseName, FieldName, SeekedText: String): Boolean //Поиск"
        << "LocateData"
        << QStringList{"DataBaseName:String", "FieldName:String", "SeekedText:String"} << "Boolean"
        << "Поиск";
    QTest::newRow("procedure")
        << "Procedure SetValue( DataBaseName, FieldName: String; Value: Variant) //Присваивает"
        << "SetValue" << QStringList{"DataBaseName:String", "FieldName:String", "Value:Variant"}
        << ""
        << "Присваивает";
    QTest::newRow("no parameters") << "function Today: TDateTime"
                                   << "Today" << QStringList{} << "TDateTime"
                                   << "";
}

void TestReport::functionDeclarations()
{
    QFETCH(QString, declaration);
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    QFETCH(QString, result);
    QFETCH(QString, description);
    FunctionRegistry registry;
    const ReportFunction& function =
        registry.addFunction(declaration, QStringLiteral("Tarn функции"), {});
    QCOMPARE(function.name, name);
    QStringList actual;
    for (const auto& parameter : function.parameters)
        actual << parameter.name + QLatin1Char(':') + parameter.type;
    QCOMPARE(actual, parameters);
    QCOMPARE(function.resultType, result);
    QCOMPARE(function.description, description);
    QCOMPARE(function.declaration, declaration);
    QCOMPARE(registry.categories(), QStringList{"Tarn функции"});
    QCOMPARE(registry.function(name.toUpper()), &function);
}

void TestReport::functionCallsConvertArguments()
{
    Report report;
    QVariantList seen;
    report.functions().addFunction(
        QStringLiteral("Function Show( A: Extended; B: Boolean; C: Integer; D: String; E: Variant):"
                       " String //Показывает"),
        QStringLiteral("Tarn функции"), [&](const QVariantList& args) {
            seen = args;
            return QVariant(QStringLiteral("ok"));
        });
    report.functions().addFunction(QStringLiteral("Procedure Mark( Text: String)"),
                                   QStringLiteral("Tarn функции"),
                                   [](const QVariantList&) { return QVariant(5); });

    QCOMPARE(report.evaluate(QStringLiteral("show('1,5', 1, 2.5, 3.25, Null)")).toString(),
             QStringLiteral("ok"));
    QCOMPARE(seen.at(0).typeId(), QMetaType::Double);
    QCOMPARE(seen.at(0).toDouble(), 1.5);
    QCOMPARE(seen.at(1), QVariant(true));
    QCOMPARE(seen.at(2).typeId(), QMetaType::Int);
    QCOMPARE(seen.at(2).toInt(), 2); // rounds half to even, as Pascal does
    QCOMPARE(seen.at(3), QVariant(QStringLiteral("3,25")));
    QVERIFY(seen.at(4).isNull());

    QVERIFY(report.evaluate(QStringLiteral("Mark('x')")).isNull()); // procedures give nothing
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show(1)")));
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show('x', 1, 1, 1, 1)")));
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show(1, 1, 1e12, 1, 1)")));
}

void TestReport::badDeclarationsAreRefused_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::newRow("no kind") << "SumWrite(a: Extended): String";
    QTest::newRow("function without result") << "Function F(a: String)";
    QTest::newRow("procedure with result") << "Procedure P(a: String): String";
    QTest::newRow("unknown type") << "Function F(a: Money): String";
    QTest::newRow("missing type") << "Function F(a): String";
}

void TestReport::badDeclarationsAreRefused()
{
    QFETCH(QString, declaration);
    FunctionRegistry registry;
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             registry.addFunction(declaration, QStringLiteral("c"), {}));
    QVERIFY(registry.functions().empty());
}

// ---- standard functions ----

void TestReport::standardFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected"); // as a text shows the value
    const auto row = [](const char* expression, const QString& expected) {
        QTest::newRow(expression) << QString::fromUtf8(expression) << expected;
    };
    // Empty is a Null script variable; Stamp is 05.03.2026 14:07:09.
    row("IIF(2 > 1, 'так', 'ні')", "так");
    row("IIF(Empty, 'так', 'ні')", "ні");
    row("IIF(1 < 2, 1, 2) + 1", "2"); // the branches keep their type
    row("FormatFloat('#,##0.00', 1234.5)", QStringLiteral("1\u00A0234,50"));
    row("FormatFloat('0.00', Empty)", "0,00");
    row("FormatDateTime('dd.mm.yyyy hh:nn:ss', Stamp)", "05.03.2026 14:07:09");
    row("FormatDateTime('d.m.yy h:mm', Stamp)", "5.3.26 14:07"); // minutes after the hour
    row("FormatDateTime('d mmmm yyyy \"року\"', Stamp)", "5 березня 2026 року");
    row("FormatDateTime('mmmm yyyy', Stamp)", "березень 2026");
    row("FormatDateTime('dd/mm/yyyy h:nn AM/PM', Stamp)", "05.03.2026 2:07 PM");
    row("FormatDateTime('dddd, c', Stamp)", "четвер, 05.03.2026 14:07:09");
    row("FormatDateTime('ddd ddddd t', Stamp)", "чт 05.03.2026 14:07");
    row("FormatDateTime('dd.mm.yyyy', '17.08.2025')", "17.08.2025");
    row("FormatDateTime('dd.mm.yyyy', 46086)", "05.03.2026"); // a day count
    row("FormatDateTime('dd.mm.yyyy', Empty)", "");
    row("DateToStr(Stamp)", "05.03.2026");
    row("DateToStr(Empty)", "");
    row("IntToStr(42) + '!'", "42!");
    row("IntToStr(Empty)", "0");
    row("FloatToStr(2.50)", "2,5");
    row("StrToInt('17') + 1", "18");
    row("StrToFloat('1,5') * 2", "3");
    row("Copy('Кадастр', 2, 3)", "ада");
    row("Copy('abc', 0, 2)", "ab");
    row("Copy('abc', 3, 10)", "c");
    row("Copy('abc', 4, 1) + Copy('abc', 1, -1)", "");
    row("Copy(Empty, 1, 2)", "");
    row("Pos('стр', 'Кадастр')", "5");
    row("Pos('x', 'abc') + Pos('', 'abc')", "0");
    row("Length('Ділянка')", "7");
    row("Length(Empty)", "0");
    row("'[' + Trim('  a b\t') + ']'", "[a b]");
    row("UpperCase('ділянка №1')", "ДІЛЯНКА №1");
    row("LowerCase('ДІЛЯНКА')", "ділянка");
    row("Round(2.5)", "2"); // half-way to the even neighbour
    row("Round(3.5)", "4");
    row("Round(-2.6)", "-3");
    row("Round(Empty)", "0");
    row("Abs(-3.25)", "3,25");
    row("Abs(Empty)", "0");
    row("Int(-7.9) + Frac(2.25)", "-6,75");
    row("Trunc(7.9) + Trunc(-7.9)", "0");
    row("Sqrt(16) + Exp(0) + Ln(1)", "5");
    row("Round(Sin(0) + Cos(0) + ArcTan(1) * 4)", "4");
    row("DateToStr(Date) = DateToStr(Now)", "True");
}

void TestReport::standardFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    const ScopedWorkstationLocale ukrainian(WorkstationLocale::ukrainian());
    Report report;
    report.scriptVariables().set(QStringLiteral("Empty"), QVariant());
    report.scriptVariables().set(QStringLiteral("Stamp"),
                                 QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    QCOMPARE(script::values::toText(report.evaluate(expression)), expected);
}

void TestReport::standardFunctionErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not an integer") << "StrToInt('12a')"
                                    << "12a";
    QTest::newRow("not a number") << "StrToFloat('')"
                                  << "''";
    QTest::newRow("not a date") << "DateToStr('32.01.2026')"
                                << "32.01.2026";
    QTest::newRow("too big to round") << "Round(1e300)"
                                      << "діапазон";
    QTest::newRow("no square root") << "Sqrt(-1)"
                                    << "діапазон";
    QTest::newRow("no logarithm") << "Ln(0)"
                                  << "діапазон";
    QTest::newRow("too few arguments") << "Copy('abc', 1)"
                                       << "Copy";
}

void TestReport::standardFunctionErrors()
{
    QFETCH(QString, expression);
    QFETCH(QString, problem);
    Report report;
    try {
        report.evaluate(expression);
        QFAIL("no error");
    } catch (const AppError& error) {
        QVERIFY2(error.text().contains(problem), qPrintable(error.text()));
    }
}

// The script and the texts of a report see the same functions, listed in
// the designer under their own category.
void TestReport::standardFunctionsInScriptsAndTexts()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 3));
    report.scriptVariables().add(QStringLiteral("Title"), QStringLiteral("String"));
    ReportTemplate reportTemplate = onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("[Title]")),
        textBand(BandKind::MasterData,
                 QStringLiteral("[Rows.N]: [IIF(<Rows.\"N\"> mod 2 = 0, 'парний', 'непарний')] "
                                "[UpperCase(Copy(<Rows.\"Name\">, 1, 1))]"),
                 QStringLiteral("Rows")),
    });
    reportTemplate.script =
        QStringLiteral("begin\n  Title := Trim('  ' + IntToStr(Round(2.5) + Length('ab')) + "
                       "' рядки  ');\nend.");
    report.setTemplate(reportTemplate);
    report.prepare();
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"4 рядки", "1: непарний Р", "2: парний Р", "3: непарний Р"}));

    for (const char* name : {"IIF",        "FormatFloat", "FormatDateTime",
                             "IntToStr",   "FloatToStr",  "StrToInt",
                             "StrToFloat", "DateToStr",   "Copy",
                             "Pos",        "Length",      "Trim",
                             "UpperCase",  "LowerCase",   "Round",
                             "Abs",        "Int",         "Frac",
                             "Trunc",      "Sqrt",        "Exp",
                             "Ln",         "Sin",         "Cos",
                             "ArcTan",     "Date",        "Now"}) {
        const ReportFunction* function = report.functions().function(QString::fromLatin1(name));
        QVERIFY2(function, name);
        QCOMPARE(function->category, standardCategory());
        QVERIFY(!function->description.isEmpty());
    }
    QVERIFY(report.functions().categories().contains(standardCategory()));
}

VORN_TEST_MAIN(TestReport)
#include "tst_report.moc"
