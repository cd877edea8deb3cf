// The report engine's test class and the fixtures its files share; the tests
// live in tst_report*.cpp by subject.
#pragma once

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

// Collects the texts of every prepared page in page order, so multi-page output can be compared as
// one list.
inline QStringList allTexts(const PreparedReport& prepared)
{
    QStringList texts;
    for (int page = 0; page < int(prepared.pages.size()); ++page)
        texts << prepared.texts(page);
    return texts;
}

// A template with every kind of object and every property set away from
// its default.
inline ReportTemplate richTemplate()
{
    // The text mixes a newline, tag-like markup, an entity and trailing spaces to check that
    // escaping and whitespace survive a round trip. The rectangle uses fractional coordinates.
    TextObject memo = text(QStringLiteral("Сума: [Orders.\"Sum\"]\nрядок 2 <b>&amp;</b>  "),
                           QRectF(1.5, 2.25, 80, 12.125), QStringLiteral("Memo1"));
    memo.displayFormat = QStringLiteral("#,##0.00");
    memo.wordWrap = false;
    memo.stretch = StretchMode::Actual;
    // The size is fractional and all three flags are set, so each font field differs from its
    // default.
    memo.font = {QStringLiteral("DejaVu Serif"), 12.5, true, true, true};
    memo.alignment = Qt::AlignRight | Qt::AlignVCenter;
    memo.color = QColor(QStringLiteral("#112233"));
    memo.fill = QColor(QStringLiteral("#ffeedd"));
    // Only the left and bottom sides are set, together with a width and a colour, so each frame
    // field is tested separately.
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
    // The image is encoded to PNG in memory through a QBuffer, giving raw bytes that the
    // round-trip test compares directly.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PictureObject picture;
    picture.rect = QRectF(100, 0, 30, 20);
    picture.data = png;
    picture.keepAspect = false;
    picture.frame.setAll(true);

    // The objects go in the order text, line, rectangle, picture. The round-trip test reads them
    // back by index 0 to 3.
    Band title = band(BandKind::ReportTitle, 20, {memo, line, box, picture});
    title.name = QStringLiteral("Title1");
    title.stretch = true;
    title.startNewPage = true;
    title.onBeforePrint = QStringLiteral("TitleBefore");
    Band group = textBand(BandKind::GroupHeader, QStringLiteral("[Orders.City]"));
    group.condition = QStringLiteral("<Orders.\"City\">");
    Band header = textBand(BandKind::PageHeader, QStringLiteral("№"));
    header.printOnFirstPage = false;

    // The bands go in the order title, group header, page header, master data. The round-trip test
    // indexes them as 0 to 3.
    ReportTemplate result = onePage(
        {title, group, header, textBand(BandKind::MasterData, QStringLiteral("x"), "Orders")});
    result.pages[0].resetPageNumbers = true;
    PageSettings& settings = result.pages[0].settings;
    settings.landscape = true;
    settings.leftMargin = 15;
    settings.topMargin = 12.5;
    settings.rightMargin = 5;
    settings.bottomMargin = 7;
    // The second variable has a null expression, so an empty value must survive writing and
    // reading.
    result.variables = {{QStringLiteral("DateFrom"), QStringLiteral("'01.02.2008'")},
                        {QStringLiteral("Empty"), QString()}};
    // The script names the title and memo event procedures and contains a less-than sign, quotes
    // and an ampersand, which must survive XML escaping.
    result.script = QStringLiteral("var a, b: Integer;\n    x: String;\n"
                                   "procedure TitleBefore;\nbegin\nend;\n"
                                   "procedure Memo1OnBeforePrint;\nbegin\nend;\n"
                                   "begin\n  if a < b then x := 'q&\"';\nend.");
    return result;
}

// The slots are defined across the tst_report*.cpp files by subject. Data-driven slots pair with
// their _data functions through QtTest's naming rule.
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
    // A temporary folder shared by all slots. Tests reuse fixed names such as bad.fr3, so each
    // data row overwrites the previous file.
    TestSupport::TempFolder m_folder;
};
