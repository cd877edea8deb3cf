/*
 * Tests the output side of a report: saving and reloading prepared pages, repeating pages for
 * copies, exporting a PDF and reading its text back, drawing pages into an image and checking
 * pixels, and the print and preview paths. Pages are prepared through Report and then handed to
 * the prepared-pages writer, the PDF exporter, render::drawPage or a preview dialog driven by
 * DialogScript. The helper drawn rasterizes a page at 10 pixels a millimetre, so a pixel position
 * divided by 10 gives millimetres. pdfPages counts form feeds in the extracted PDF text to get a
 * page count.
 */
#include "tst_report.h"

namespace {

// The page drawn at 10 pixels a millimetre on white.
QImage drawn(const PreparedPage& page)
{
    // Paper size is in millimetres, so times 10 it gives pixels: a 50 x 40 mm page becomes a 500 x
    // 400 image.
    QImage image((page.paperSize * 10).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter is scaled so that drawPage can work in millimetres while each millimetre covers
    // 10 pixels.
    painter.scale(10, 10);
    render::drawPage(painter, page);
    // The painter is ended before returning so that all drawing is finished in the image.
    painter.end();
    return image;
}

int pdfPages(const QString& path)
{
    // Each form feed in the extracted text is taken as the end of one page.
    return int(pdfText(path).count(QLatin1Char('\f')));
}

} // namespace

// ---- prepared pages and output ----

void TestReport::preparedPagesRoundTrip()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 30));
    ReportTemplate rich = richTemplate();
    rich.pages[0].bands.erase(rich.pages[0].bands.begin() + 1); // no group over Orders
    // The last band becomes a data band over Rows that uses the total page count, so the saved
    // pages must carry an already resolved [TotalPages#].
    rich.pages[0].bands.back() =
        textBand(BandKind::MasterData, "[Rows.Name] з [TotalPages#]", QStringLiteral("Rows"));
    // The object checks below expect a line at index 0 and a picture at index 2 on the first
    // prepared page, which depends on the objects left after this erase.
    rich.pages[0].bands[0].objects.erase(rich.pages[0].bands[0].objects.begin());
    report.setTemplate(rich);
    report.prepare();
    QVERIFY(report.preparedPages().pages.size() > 1);

    // The Cyrillic file name makes the save and load go through a non-ASCII path.
    const QString path = m_folder.file(QStringLiteral("готовий.fp3"));
    report.savePreparedPages(path);
    const QByteArray saved = TestSupport::readFile(path);

    // Loading the pages shows them without the template or the datasets.
    Report shown;
    shown.loadPreparedPages(path);
    // Writing the loaded pages back must give exactly the saved bytes, so a load followed by a
    // write loses nothing.
    QCOMPARE(xml::writePrepared(shown.preparedPages()), saved);
    const PreparedReport& pages = shown.preparedPages();
    QCOMPARE(pages.pages.size(), report.preparedPages().pages.size());
    QCOMPARE(pages.pages[0].paperSize, QSizeF(297, 210));
    QCOMPARE(pages.texts(1), report.preparedPages().texts(1));
    // Thirty rows on a 297 x 210 page put 17 rows on the first page and make 2 pages in all, and
    // the page total is already filled into the stored text.
    QCOMPARE(pages.texts(0).last(), QStringLiteral("Рядок 17 з 2"));
    QVERIFY(std::holds_alternative<PictureObject>(pages.pages[0].objects[2]));
    QCOMPARE(std::get<LineObject>(pages.pages[0].objects[0]).style, LineStyle::Dash);

    // Loading a file that does not exist must raise ReportError.
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             shown.loadPreparedPages(m_folder.file(QStringLiteral("no.fp3"))));
}

void TestReport::copiesRepeatThePagesInOrder()
{
    Report report;
    report.addDataset(numbered(QStringLiteral("Rows"), 2));
    Band row = textBand(BandKind::MasterData, QStringLiteral("[Rows.Name] [Page#]"), "Rows");
    // Each row starts a new page, so the two rows make two pages.
    row.startNewPage = true;
    report.setTemplate(onePage({row}));
    report.prepare();
    report.setCopies(3);
    // Copies repeat the whole set in order, 0, 1, 0, 1, 0, 1, and do not print each page three
    // times in a row.
    QCOMPARE(report.preparedPages().outputOrder(report.copies()),
             (std::vector<int>{0, 1, 0, 1, 0, 1}));

    const QString pdf = m_folder.file(QStringLiteral("copies.pdf"));
    report.exportPdf(pdf);
    // The exported PDF holds six pages, one for each entry of the output order.
    QCOMPARE(pdfPages(pdf), 6);
    // A copy count of 0 is read back as 1.
    report.setCopies(0);
    QCOMPARE(report.copies(), 1);
}

void TestReport::pdfExportReadsBack()
{
    // The PDF is read back with the pdftotext tool, so the test is skipped where that tool is
    // missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    OrdersAndItems data;
    TextObject sum = text(QStringLiteral("Сума: [Items.Sum]"), QRectF(0, 0, 100, 8));
    // With this format the item sums are expected in the PDF as 100,50 and 7,25, with a comma as
    // the decimal separator.
    sum.displayFormat = QStringLiteral("#,##0.00");
    sum.font.bold = true;
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.frame.setAll(true);
    Report report;
    report.addDataset(data.items);
    // With no master set, the Items band lists items from more than one order, so both 100,50 and
    // 7,25 are expected.
    data.items->linkTo(nullptr, {}, {});
    report.setTemplate(onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("Рахунок № 15/2024")),
        band(BandKind::MasterData, 8, {sum}, QStringLiteral("Items")),
    }));
    report.prepare();
    const QString pdf = m_folder.file(QStringLiteral("рахунок.pdf"));
    report.exportPdf(pdf);
    const QString content = pdfText(pdf);
    // On failure the message prints the whole extracted text, which shows what pdftotext actually
    // produced.
    QVERIFY2(content.contains(QStringLiteral("Рахунок № 15/2024")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Сума: 100,50")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Сума: 7,25")), qPrintable(content));
    // Both rows and the title fit on a single page.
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
    // With the right side off, the frame is drawn on the left edge at x = 2 mm, while x = 12 mm
    // stays white.
    box.frame.right = false;
    LineObject line;
    // A rect of zero height is a horizontal line from 2 to 42 mm at y = 20 mm.
    line.rect = QRectF(2, 20, 40, 0);
    line.width = 0.5;
    line.color = Qt::red;
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    // A 4 x 4 image in a 20 x 10 mm box keeps its aspect ratio as a 10 x 10 square centred from x
    // = 25 to 35 mm, so x = 30 is blue and x = 22 is white.
    PictureObject picture;
    picture.rect = QRectF(20, 2, 20, 10); // kept square: 10 x 10 in the middle
    picture.data = png;
    TextObject label = text(QStringLiteral("ЖЖЖЖ"), QRectF(2, 25, 30, 10));
    label.font.size = 20;
    label.fill = Qt::green;
    label.color = Qt::black;
    page.objects = {box, line, picture, label};

    const QImage image = drawn(page);

    // Millimetres are turned into pixels the same way drawn scales them, truncating to the pixel
    // at the top left.
    auto at = [&](double x, double y) { return image.pixelColor(int(x * 10), int(y * 10)); };
    QCOMPARE(at(7, 7), QColor(Qt::yellow));
    // The 0.5 mm frame covers pixel 20, which sits on the box's left edge at 2 mm.
    QCOMPARE(at(2, 7), QColor(Qt::black));  // left side framed
    QCOMPARE(at(12, 7), QColor(Qt::white)); // right side not
    QCOMPARE(at(20, 20), QColor(Qt::red));
    QCOMPARE(at(30, 7), QColor(Qt::blue));
    QCOMPARE(at(22, 7), QColor(Qt::white)); // beside the square picture
    // The label spans 2 to 32 mm across and 25 to 35 mm down, so the point (31, 33) lies inside
    // its green fill.
    QCOMPARE(at(31, 33), QColor(Qt::green));
    // Dark pixels are counted over most of the label, 2.5 to 30 mm across and 26 to 34 mm down;
    // more than 500 of them show that the 20-point glyphs were drawn.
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
    // Each copy of the line sits 5 mm lower than the one before: the solid line at y = 5, the
    // dashed one at 10 and the thick dashed one at 15.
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
            // Only pixels of exact red count, so blended edge pixels fall into the gaps; for this
            // reason each dash length is allowed one pixel of slack.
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
        // Every run but the last must be 30 pixels long, which is 3 mm, give or take one pixel.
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
    // No dialog was shown, so the printer never received a preset copy count.
    QCOMPARE(printer.presetCopies, 0);
    report.prepare();
    report.setCopies(2);

    // Preview and export alone do not count as printing.
    report.exportPdf(m_folder.file(QStringLiteral("a.pdf")));
    QCOMPARE(printed.count(), 0);

    // When the dialog is declined, print returns false even though the dialog was preset with the
    // report's two copies.
    printer.accept = false;
    QVERIFY(!report.print());
    QCOMPARE(printer.presetCopies, 2);
    QCOMPARE(printed.count(), 0);

    printer.accept = true;
    // A failing printer surfaces as ReportError and fires no afterPrintReport.
    printer.fail = true;
    QVERIFY_THROWS_EXCEPTION(ReportError, report.print());
    QCOMPARE(printed.count(), 0);

    printer.fail = false;
    printer.chosenCopies = 3; // the user's choice in the dialog wins
    QVERIFY(report.print());
    QCOMPARE(printed.count(), 1);
    // Three copies of the one-page report were printed, following the dialog's count rather than
    // the report's 2.
    QCOMPARE(printer.printed, (QList<QStringList>{{"Акт"}, {"Акт"}, {"Акт"}}));

    // From the preview's print command.
    DialogScript dialogs;
    // When the preview is shown, it triggers its own print action and closes as accepted; that
    // print fires the event a second time.
    dialogs->modal([](QDialog& shown) {
        auto& preview = dynamic_cast<PreviewWindow&>(shown);
        preview.printAction()->trigger();
        return int(QDialog::Accepted);
    });
    report.showPreparedReport();
    QCOMPARE(printed.count(), 2);
    // finished confirms that every scripted dialog was used.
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

    // The path is given without an extension; the check further down reads pdf plus ".pdf", so the
    // exporter adds it.
    const QString pdf = m_folder.file(QStringLiteral("preview"));
    const QString fp3 = m_folder.file(QStringLiteral("preview.fp3"));
    DialogScript dialogs;
    dialogs->modal([](QDialog& shown) {
        auto& preview = dynamic_cast<PreviewWindow&>(shown);
        // The checks run inside a lambda that is called at once, because QCOMPARE and QVERIFY
        // return from the enclosing function on failure, while the dialog handler itself must
        // return an int.
        [&] {
            QCOMPARE(preview.pageCount(), 3);
            QCOMPARE(preview.currentPage(), 0);
            // Prior page is disabled on the first page, and next page is disabled on the last
            // page.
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
    // The two save dialogs are answered in the order the preview asks for them: the PDF path
    // first, then the prepared-pages file.
    dialogs->saveFile(pdf).saveFile(fp3);
    report.showReport();
    QVERIFY(dialogs->finished());
    QCOMPARE(pdfPages(pdf + QStringLiteral(".pdf")), 3);
    Report loaded;
    loaded.loadPreparedPages(fp3);
    // The third page holds only the third row, because each row starts a new page.
    QCOMPARE(loaded.preparedPages().texts(2), QStringList{"Рядок 3"});
}
