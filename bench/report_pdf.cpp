// Renders a 100-page journal list to PDF and prints how long it took; then
// the period report over a journal database of 100,000 agreements (SQLite,
// and PostgreSQL too when VORN_TEST_PG names a server), from the command to
// the prepared pages and on to the PDF, with the memory the prepared pages
// take and the process's peak when they are ready, beside their targets.
// The load average and TZ are printed with the figures.
// Usage: report_pdf [agreements]
#include "BenchSupport.h"
#include "JournalSeed.h"

#include "data/JournalFixture.h"
#include "platform/report/ListDataset.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "shell/FMain.h"
#include "shell/FSelectDate.h"
#include "support/ScriptedDialogs.h"

#include <QCalendarWidget>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

using namespace report;

namespace {

// The journal list must come out at exactly this many pages. main returns 1 otherwise, and the
// number of generated rows is derived from it.
constexpr int targetPages = 100;
// This is the height in millimetres of each table row and of the page header band. The
// rows-per-page figure in main divides by it, so changing it changes how many rows are generated.
constexpr double rowHeight = 5;

// Builds one framed 8-point cell, placed by its left offset and width at row height. Vertical
// centring is always added to whatever horizontal alignment the caller passes.
TextObject cell(const QString& text, double left, double width, Qt::Alignment align = Qt::AlignLeft)
{
    TextObject object;
    object.text = text;
    object.rect = QRectF(left, 0, width, rowHeight);
    object.font.size = 8;
    object.alignment = align | Qt::AlignVCenter;
    object.frame.setAll(true);
    return object;
}

// Packs a band of the given kind and height. The dataset name stays empty for bands that do not
// repeat per record; below, only the master data band binds one.
Band band(BandKind kind, double height, std::vector<ReportObject> objects,
          const QString& dataset = {})
{
    Band result;
    result.kind = kind;
    result.height = height;
    result.dataset = dataset;
    result.objects = std::move(objects);
    return result;
}

// Builds a one-page template with a title shown once, a column header on each page, one
// master-data row per fbAgreement record and a numbered footer. Bracketed texts name dataset
// fields or page counters that are filled in during preparation. The column offsets and widths run
// 0+15, 15+20, 35+60, 95+65 and 160+30, ending at 190.
ReportTemplate journalList()
{
    // The title reuses cell for its placement, then drops the frame and grows to 10 high, which
    // fits inside its 12-high band.
    TextObject title = cell(QStringLiteral("Журнал договорів"), 0, 190, Qt::AlignHCenter);
    title.font.size = 14;
    title.font.bold = true;
    title.frame.setAll(false);
    title.rect.setHeight(10);
    // The sum cell is built separately so it can take a number format. It goes last in the master
    // band's object list.
    TextObject sum = cell(QStringLiteral("[fbAgreement.Summ]"), 160, 30, Qt::AlignRight);
    sum.displayFormat = QStringLiteral("#,##0.00");
    TextObject pageNumber =
        cell(QStringLiteral("Сторінка [Page#] з [TotalPages#]"), 0, 190, Qt::AlignRight);
    pageNumber.frame.setAll(false);

    ReportPage page;
    page.bands = {
        band(BandKind::ReportTitle, 12, {title}),
        band(BandKind::PageHeader, rowHeight,
             {cell(QStringLiteral("№"), 0, 15), cell(QStringLiteral("Дата"), 15, 20),
              cell(QStringLiteral("Замовник"), 35, 60), cell(QStringLiteral("Адреса"), 95, 65),
              cell(QStringLiteral("Сума"), 160, 30)}),
        band(BandKind::MasterData, rowHeight,
             {cell(QStringLiteral("[fbAgreement.Score_Num]"), 0, 15),
              cell(QStringLiteral("[fbAgreement.Score_Date]"), 15, 20),
              cell(QStringLiteral("[fbAgreement.Cust_Name]"), 35, 60),
              cell(QStringLiteral("[fbAgreement.Address]"), 95, 65), sum},
             QStringLiteral("fbAgreement")),
        band(BandKind::PageFooter, 6, {pageNumber}),
    };
    ReportTemplate result;
    result.pages.push_back(page);
    return result;
}

// Generates rows in the header's field order. Dates cycle over 365 days from the fixed start, and
// house numbers cycle over 200. Each row adds 12.35 to the sum, so index 2 gives number 3 and sum
// 1024.70.
std::shared_ptr<ListDataset> journal(int rows)
{
    auto dataset = std::make_shared<ListDataset>(
        QStringLiteral("fbAgreement"),
        QStringList{"Score_Num", "Score_Date", "Cust_Name", "Address", "Summ"});
    const QDate start(2024, 1, 1);
    for (int i = 0; i < rows; ++i)
        dataset->addRow(
            {i + 1, start.addDays(i % 365), QStringLiteral("Замовник %1 Петренко Іван").arg(i + 1),
             QStringLiteral("вул. Шевченка, %1, м. Київ").arg(i % 200 + 1), 1000.0 + i * 12.35});
    return dataset;
}

// The period report ("Звіт за період") over every agreement of the journal.
void periodReport(Engine engine, int agreements)
{
    // The database is seeded before the fixture starts and the main window is shown.
    JournalFixture f(engine);
    bench::seedJournal(*f.db, agreements);
    auto main = std::make_unique<TMain>();
    f.start();
    main->show();
    const QString name = QStringLiteral("Отчёт за период.fr3");
    QDir().mkpath(main->ReportPath);
    // The remove comes first because QFile::copy does not overwrite an existing file, so each run
    // gets a fresh copy from the source tree.
    QFile::remove(QDir(main->ReportPath).filePath(name));
    QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                QDir(main->ReportPath).filePath(name));

    QTemporaryDir dir;
    DialogScript dialogs;
    QElapsedTimer timer;
    // These figures are shared with the scripted-dialog lambdas below. The lambdas fill them in
    // while SpeedButton1Click is still running.
    double prepared = 0, pdf = 0;
    int pages = 0, rows = 0;
    long before = 0, held = 0, peak = 0;
    double cpuStart = 0, cpu = 0;
    // The first scripted dialog is the period picker. It is set from three years back to today and
    // confirmed by its own button.
    dialogs->modal([](QDialog& shown) {
        auto& period = dynamic_cast<TSelectDate&>(shown);
        period.MonthCalendar1->setSelectedDate(QDate::currentDate().addYears(-3));
        period.MonthCalendar2->setSelectedDate(QDate::currentDate());
        period.SpeedButton1->click();
        return period.result();
    });
    // The second scripted dialog appears once the pages are prepared. The time, CPU and memory
    // figures are taken first, then the PDF export is timed on its own, and the dialog is
    // accepted.
    dialogs->modal([&](QDialog&) {
        prepared = timer.nsecsElapsed() / 1e6;
        cpu = bench::threadCpuMs() - cpuStart;
        held = bench::residentMemoryKb() - before;
        peak = bench::peakMemoryKb();
        rows = f.dm1->QbSelect->RecordCount();
        pages = int(main->frxReport->preparedPages().pages.size());
        pdf = bench::elapsedMs(
            [&] { main->frxReport->exportPdf(dir.filePath(QStringLiteral("period.pdf"))); });
        return int(QDialog::Accepted);
    });
    // Baselines are taken just before the command so that only the report's own work is measured.
    // By the time the command returns, both dialogs have run and filled in the figures.
    before = bench::residentMemoryKb();
    cpuStart = bench::threadCpuMs();
    timer.start();
    main->SpeedButton1Click();
    std::printf("== period report, %s, %d agreements: %d rows, %d pages\n",
                qPrintable(TestSupport::engineName(engine)), agreements, rows, pages);
    // The time target scales linearly with the agreement count: 4000 ms at 100,000, or 2000 ms at
    // 50,000.
    const double targetMs = 4000.0 * agreements / 100000;
    bench::timeLine("command to the prepared pages", prepared, targetMs);
    // The preparation also runs on other threads: the main thread's CPU time
    // is shown for information, the wall time and the peak memory are judged.
    bench::timeLine("the same, CPU time of the main thread", cpu, 0,
                    QStringLiteral("(information)"));
    bench::timeLine("PDF export", pdf, 0);
    // Memory is measured in KB, and dividing by 1024 prints whole MB, truncated.
    std::printf("%-52s %9ld MB\n", "memory grown from the command to the pages", held / 1024);
    const long targetMb = 300;
    // The verdict passes automatically above 100,000 agreements, since the 300 MB target is stated
    // only up to that size.
    std::printf("%-52s %9ld MB  (target < %ld MB at 100,000 agreements)%s\n",
                "peak memory when prepared", peak / 1024, targetMb,
                bench::verdict(agreements > 100000 || peak / 1024 < targetMb));
    std::fflush(stdout);
    // The window and both data modules are released while the fixture is still alive, in this
    // order.
    main.reset();
    f.dm1.reset();
    f.dm2.reset();
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    QTextStream out(stdout);
    // A non-numeric argument parses as 0.
    const int agreements = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    // Rows per page: 277 mm inside the margins, less the header and footer.
    const int rowsPerPage = int((277.0 - rowHeight - 6) / rowHeight);
    Report report;
    // With rowsPerPage = int((277 - 5 - 6) / 5) = 53, this gives 53 × 100 - 3 = 5297 rows. The
    // three missing rows make room for the 12 mm title band on the first page.
    report.addDataset(journal(rowsPerPage * targetPages - 3));
    report.setTemplate(journalList());

    QTemporaryDir dir;
    QElapsedTimer timer;
    // One timer covers both steps, and the PDF time is the total minus the preparation time.
    timer.start();
    report.prepare();
    const qint64 prepared = timer.elapsed();
    report.exportPdf(dir.filePath(QStringLiteral("journal.pdf")));
    const qint64 total = timer.elapsed();

    const int pages = int(report.preparedPages().pages.size());
    // qMax keeps the rate from dividing by zero when everything took under a millisecond.
    out << "report_pdf: " << pages << " pages; prepare " << prepared << " ms, PDF "
        << total - prepared << " ms, total " << total << " ms; "
        << QString::number(pages * 1000.0 / qMax<qint64>(total, 1), 'f', 1)
        << " pages per second\n";
    out.flush();
    for (Engine engine : TestSupport::testEngines())
        periodReport(engine, agreements);
    // The exit status depends only on the journal list's page count. The period report figures
    // never affect it.
    return pages == targetPages ? 0 : 1;
}
