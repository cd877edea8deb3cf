// Times the main window over a journal of agreements with a land plot each
// (offscreen): from the start of the journal modules, the list read and the
// window's show to the filled agreements grid as one figure, then every quick
// filter, the text filters, every sort of the agreements page and a read of
// the whole list again, and the
// peak memory at 100,000 and 300,000 agreements with its growth per agreement.
// SQLite always; PostgreSQL too when VORN_TEST_PG names a server. Each size
// runs in a process of its own, so that each peak is its own.
// Usage: journal_open [agreements] [repeats]
//        journal_open --one <SQLite|PostgreSQL> <agreements> <repeats> <timings 0|1>

#include "BenchSupport.h"
#include "JournalSeed.h"

#include "data/JournalFixture.h"

#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "shell/FMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QToolButton>

#include <cstdio>

namespace {

constexpr double listTargetMs = 300;

struct Run
{
    JournalFixture& f;
    std::unique_ptr<TMain> main;

    // Journal modules started, the list read, the window shown with its grid filled.
    double start()
    {
        stop();
        main = std::make_unique<TMain>();
        return bench::elapsedMs([&] {
            f.start();
            main->show();
            QCoreApplication::processEvents();
            main->DBGridAgreement->viewport()->grab();
        });
    }
    void stop()
    {
        main.reset();
        f.dm1.reset();
        f.dm2.reset();
    }
    int listed() const { return f.dm1->QbAgreement->RecordCount(); }
};

void timeList(const QString& figure, int repeats, Run& run, const std::function<void()>& apply,
              const std::function<void()>& undo = {})
{
    int rows = 0;
    const double ms = bench::medianMs(
        repeats,
        [&] {
            apply();
            rows = run.listed();
        },
        undo);
    if (undo)
        undo();
    bench::timeLine(qPrintable(figure), ms, listTargetMs, QStringLiteral("(%1 rows)").arg(rows));
}

// One engine and size: the start, and with `timings` every filter and sort.
int runOne(Engine engine, int rows, int repeats, bool timings)
{
    JournalFixture f(engine);
    bench::seedJournal(*f.db, rows);
    Run run{f, nullptr};
    std::vector<double> starts;
    for (int i = 0; i < (timings ? repeats : 1); ++i)
        starts.push_back(run.start());
    std::sort(starts.begin(), starts.end());
    TMain& main = *run.main;
    std::printf("agreements: %d, listed: %d, grid rows: %d\n", rows, run.listed(),
                main.DBGridAgreement->datasetModel()->rowCount());
    bench::timeLine("start to the filled grid", starts[starts.size() / 2], 1000);
    if (timings) {
        // The whole list of every firm, as the user widens it first.
        main.cbRegFirm->setCurrentIndex(0);
        emit main.cbRegFirm->activated(0);
        const QList<QPair<QToolButton*, QString>> quick = {
            {main.sbFilterDebt, QStringLiteral("quick filter: overdue")},
            {main.sbFilterInWork, QStringLiteral("quick filter: in work")},
            {main.sbFilterFinish, QStringLiteral("quick filter: finished")},
            {main.sbFilterDel, QStringLiteral("quick filter: deleted")},
            {main.sbFilterLast, QStringLiteral("quick filter: last week")},
            {main.sbFilterAll, QStringLiteral("quick filter: all")}};
        for (const auto& [button, figure] : quick)
            timeList(
                figure, repeats, run, [button] { button->click(); },
                [button] {
                    if (button->isChecked())
                        button->click(); // raised again: the whole list
                });
        const auto text = [&](QCheckBox* box, QComboBox* combo, const QString& typed) {
            return std::make_pair(
                [&main, box, combo, typed] {
                    box->setChecked(true);
                    combo->setEditText(typed);
                    main.RefreshAgreements(0);
                },
                [box] { box->setChecked(false); });
        };
        const auto customer = text(main.cbCustomer, main.sbCustomer, QStringLiteral("замовник 12"));
        timeList(QStringLiteral("customer filter"), repeats, run, customer.first, customer.second);
        const auto address = text(main.cbAddress, main.sbAddress, QStringLiteral("шевченка, 99"));
        timeList(QStringLiteral("address filter"), repeats, run, address.first, address.second);
        // Each sort from another order; pressing the same order again reads the list again.
        const QList<QAbstractButton*> sorts = main.SortGroup->buttons();
        for (qsizetype i = 0; i < sorts.size(); ++i) {
            QAbstractButton* other = sorts[(i + 1) % sorts.size()];
            timeList(
                QStringLiteral("whole list by %1").arg(sorts[i]->objectName()), repeats, run,
                [button = sorts[i]] { button->click(); }, [other] { other->click(); });
        }
        timeList(QStringLiteral("whole list read again"), repeats, run,
                 [&main] { main.RefreshAgreements(0); });
    }
    run.stop();
    std::printf("peak-kb %ld\n", bench::peakMemoryKb());
    return 0;
}

// Runs one engine and size in a child process; returns its peak memory in kB.
long child(const QString& engine, int rows, int repeats, bool timings)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--one"), engine, QString::number(rows), QString::number(repeats),
                   QString::number(timings ? 1 : 0)});
    process.waitForFinished(-1);
    long peak = -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("peak-kb "))
            peak = line.mid(8).toLong();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    std::printf("%-40s %9ld MB  (target < 200 MB)%s\n", "peak memory", peak / 1024,
                peak < 200 * 1024 ? "" : "  NOT MET");
    std::fflush(stdout);
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--one")
        return runOne(args.value(2) == u"PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite,
                      args.value(3).toInt(), args.value(4).toInt(), args.value(5) == u"1");
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int repeats = args.size() > 2 ? args[2].toInt() : 5;
    for (Engine engine : TestSupport::testEngines()) {
        const QString name = TestSupport::engineName(engine);
        std::printf("== %s, %d agreements, median of %d runs\n", qPrintable(name), rows, repeats);
        std::fflush(stdout);
        const long small = child(name, rows, repeats, true);
        std::printf("== %s, %d agreements\n", qPrintable(name), rows * 3);
        std::fflush(stdout);
        const long large = child(name, rows * 3, 1, false);
        const double perAgreement = double(large - small) * 1024 / (rows * 2);
        std::printf("%-40s %9.0f bytes  (target <= 1024 bytes)%s\n", "memory per agreement",
                    perAgreement, perAgreement <= 1024 ? "" : "  NOT MET");
    }
    return 0;
}
