// Times the main window over a journal of agreements with a land plot each
// (offscreen): from the start of the journal modules, the list read and the
// window's show to the filled agreements grid, as a median of starts in one
// process and as the first start in a fresh process (what the user meets),
// the median of several such processes with the lowest and highest beside it;
// then every quick filter, the text filters, every sort of the agreements
// page and a read of the whole list again. The list's rows are sorted or
// thinned in memory only while the database shows no change since they were
// read; with "changed" in the figure another connection commits a change
// before each press, so the list is read again. The peak memory comes from
// the processes that only start, at 100,000 and 300,000 agreements, and gives
// the growth per agreement. Beside the first starts stands their plain
// floor, a raw read of the agreements in a fresh process (every row and
// column of Agreement straight through libsqlite3 or libpq, from opening the
// catalogue to the last row), taken in turn with them. SQLite always;
// PostgreSQL too, on the server VORN_TEST_PG names or else on a throw-away
// one when PostgreSQL is installed.
// Each process is one engine and size, so that each peak is its own; the
// journal of each size is seeded once, and each process starts on it (a
// PostgreSQL database of its own, a copy of the SQLite catalogue). The load
// average and TZ are printed with the figures. The start and peak targets
// hold at the first size; a start at the larger size has a target of its own
// up to a large firm's 300,000 agreements (tighter on SQLite).
// Usage: journal_open [agreements] [repeats] [fresh processes per size]
//        journal_open --one <SQLite|PostgreSQL> <agreements> <repeats> <timings 0|1>
//                     [start target ms, 0 for none] [seeded journal]
//        journal_open --floor <SQLite|PostgreSQL> <seeded journal>
//        journal_open --starts <SQLite|PostgreSQL> <agreements> <fresh processes>
//                     (only the first starts and their floor, at one size)
// A seeded journal is a PostgreSQL database or a SQLite catalogue file
// holding the agreements; without one the process seeds its own.

#include "BenchServer.h"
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

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {

constexpr double listTargetMs = 300;
// The first start: at the first size, and at a large firm's size.
constexpr double startTargetMs = 1000;
constexpr int largeFirm = 300000;
constexpr double largeFirmStartTargetMs = 1500;
constexpr double largeFirmSqliteStartTargetMs = 1100;
constexpr int freshProcesses = 5; // per size, unless the command line says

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

// Times `apply` after `undo`; with `change` set, another workstation commits
// a change between the two, so that the rows held are out of date.
void timeList(const QString& figure, int repeats, Run& run, const std::function<void()>& apply,
              const std::function<void()>& undo = {}, const std::function<void()>& change = {})
{
    int rows = 0;
    const double ms = bench::medianMs(
        repeats,
        [&] {
            apply();
            rows = run.listed();
        },
        [&] {
            if (undo)
                undo();
            if (change)
                change();
        });
    if (undo)
        undo();
    bench::timeLine(qPrintable(figure), ms, listTargetMs, QStringLiteral("(%1 rows)").arg(rows));
}

// Seeds the fixture's journal for other processes to start on, and closes
// its connection (a SQLite catalogue is then whole in its one file); returns
// where the journal is: a PostgreSQL database or a SQLite catalogue file.
QString seedForOthers(JournalFixture& f, int rows)
{
    bench::seedJournal(*f.db, rows);
    f.db.reset();
    return f.params.engine == Engine::PostgreSQL ? f.params.database
                                                 : CatalogFiles::catalogFile(f.catalogue);
}

// Points the fixture's start at a journal another process seeded: the
// PostgreSQL database itself, or a copy of the SQLite catalogue in place of
// the fixture's own. The fixture still drops its own database at the end.
bool takeSeeded(JournalFixture& f, const QString& seeded)
{
    f.db.reset();
    if (f.params.engine == Engine::PostgreSQL) {
        f.params.database = seeded;
        StartupFixture::setUserValue(QStringLiteral("Database"), seeded);
    } else {
        const QString own = CatalogFiles::catalogFile(f.catalogue);
        if (!QFile::remove(own) || !QFile::copy(seeded, own))
            return false;
    }
    f.db = Connection::open(f.params);
    return true;
}

// One engine and size: the start, and with `timings` every filter and sort.
int runOne(Engine engine, int rows, int repeats, bool timings, double startTarget,
           const QString& seeded)
{
    JournalFixture f(engine);
    if (seeded.isEmpty())
        bench::seedJournal(*f.db, rows);
    else if (!takeSeeded(f, seeded)) {
        std::fprintf(stderr, "the seeded journal %s could not be taken\n", qPrintable(seeded));
        return 1;
    }
    Run run{f, nullptr};
    std::vector<double> starts;
    const double cpuBefore = bench::threadCpuMs();
    for (int i = 0; i < (timings ? repeats : 1); ++i)
        starts.push_back(run.start());
    const double cpu = bench::threadCpuMs() - cpuBefore;
    std::sort(starts.begin(), starts.end());
    TMain& main = *run.main;
    std::printf("agreements: %d, listed: %d, grid rows: %d\n", rows, run.listed(),
                main.DBGridAgreement->datasetModel()->rowCount());
    bench::timeLine(timings ? "start to the filled grid (median of starts)"
                            : "first start in a fresh process",
                    starts[starts.size() / 2], startTarget);
    std::printf("start-ms %.3f\n", starts[starts.size() / 2]);
    if (!timings)
        std::printf("start-cpu-ms %.3f\n", cpu);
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
        // Another workstation's change: an agreement's customer renamed.
        Connection& other = *f.db;
        int changes = 0;
        const auto change = [&other, &changes] {
            other.exec(QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = 7"),
                       {QStringLiteral("Замовник змінений %1").arg(++changes)});
        };
        for (const auto& [button, figure] : quick) {
            const auto press = [button] { button->click(); };
            const auto raise = [button] {
                if (button->isChecked())
                    button->click(); // raised again: the whole list
            };
            timeList(figure, repeats, run, press, raise);
            if (button != main.sbFilterAll)
                timeList(figure + QStringLiteral(", changed"), repeats, run, press, raise, change);
        }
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
            QAbstractButton* before = sorts[(i + 1) % sorts.size()];
            const QString figure = QStringLiteral("whole list by %1").arg(sorts[i]->objectName());
            const auto press = [button = sorts[i]] { button->click(); };
            const auto back = [before] { before->click(); };
            timeList(figure, repeats, run, press, back);
            timeList(figure + QStringLiteral(", changed"), repeats, run, press, back, change);
        }
        timeList(QStringLiteral("whole list read again"), repeats, run,
                 [&main] { main.RefreshAgreements(0); });
    }
    run.stop();
    std::printf("peak-kb %ld\n", bench::peakMemoryKb());
    return 0;
}

struct ChildFigures
{
    double startMs = -1;
    double cpuMs = -1; // the thread's CPU time of the start alone
    long peakKb = -1;
};

// Runs this program again with the arguments; forwards its lines and
// returns its start and peak memory.
ChildFigures child(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    ChildFigures figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("peak-kb "))
            figures.peakKb = line.mid(8).toLong();
        else if (line.startsWith("start-ms "))
            figures.startMs = line.mid(9).toDouble();
        else if (line.startsWith("start-cpu-ms "))
            figures.cpuMs = line.mid(13).toDouble();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    std::fflush(stdout);
    return figures;
}

// Runs one engine and size in a child process on the journal seeded at
// `seeded`; forwards its lines and returns its start and peak memory.
ChildFigures child(const QString& engine, int rows, int repeats, bool timings, double startTarget,
                   const QString& seeded)
{
    return child({QStringLiteral("--one"), engine, QString::number(rows), QString::number(repeats),
                  QString::number(timings ? 1 : 0), QString::number(startTarget), seeded});
}

// The plain floor of a first start: every row and column of Agreement read
// straight through the engine's library, from opening the seeded journal to
// the last row. Prints "start-ms" and "start-cpu-ms".
int rawRead(Engine engine, const QString& seeded)
{
    qint64 cells = 0;
    const double cpuBefore = bench::threadCpuMs();
    const double ms = bench::elapsedMs([&] {
        if (engine == Engine::SQLite) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(seeded.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(db, "SELECT * FROM Agreement", -1, &read, nullptr);
            const int columns = sqlite3_column_count(read);
            while (sqlite3_step(read) == SQLITE_ROW)
                for (int i = 0; i < columns; ++i) {
                    // Each value as it is kept: a number as a number.
                    switch (sqlite3_column_type(read, i)) {
                    case SQLITE_INTEGER:
                        sqlite3_column_int64(read, i);
                        break;
                    case SQLITE_FLOAT:
                        sqlite3_column_double(read, i);
                        break;
                    case SQLITE_NULL:
                        continue;
                    default:
                        sqlite3_column_text(read, i);
                        sqlite3_column_bytes(read, i);
                    }
                    ++cells;
                }
            sqlite3_finalize(read);
            sqlite3_close_v2(db);
            return;
        }
        const Connection::Params server = TestSupport::TestDatabase::serverParams();
        const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                    .arg(server.host)
                                    .arg(server.port)
                                    .arg(server.login, seeded)
                                    .toUtf8();
        PGconn* db = PQconnectdb(info.constData());
        PQsendQuery(db, "SELECT * FROM Agreement");
        PQsetSingleRowMode(db);
        while (PGresult* rows = PQgetResult(db)) {
            for (int row = 0; row < PQntuples(rows); ++row)
                for (int i = 0; i < PQnfields(rows); ++i)
                    cells += PQgetlength(rows, row, i) > 0;
            PQclear(rows);
        }
        PQfinish(db);
    });
    std::printf("start-ms %.3f\n", cells > 0 ? ms : -1.0);
    std::printf("start-cpu-ms %.3f\n", bench::threadCpuMs() - cpuBefore);
    return 0;
}

// The start target of a size: the first size's, or a large firm's when the
// size is at most its.
double startTargetOf(Engine engine, int rows, bool firstSize)
{
    if (firstSize)
        return startTargetMs;
    if (rows > largeFirm)
        return 0;
    return engine == Engine::SQLite ? largeFirmSqliteStartTargetMs : largeFirmStartTargetMs;
}

// The first start in each of `processes` fresh processes, each after a raw
// read of the agreements in a fresh process of its own: the median start
// beside the size's target, with the lowest and highest, and beside the
// median floor; the peak memory is the highest of theirs, held to the first
// size's target. Returns that peak in kB.
long firstStarts(Engine engine, int rows, int processes, bool firstSize, const QString& seeded)
{
    const QString name = TestSupport::engineName(engine);
    std::vector<double> starts, floors, startsCpu, floorsCpu;
    long peak = -1;
    for (int i = 0; i < processes; ++i) {
        const ChildFigures floor = child({QStringLiteral("--floor"), name, seeded});
        const ChildFigures figures = child(name, rows, 1, false, 0, seeded);
        if (figures.startMs >= 0 && floor.startMs >= 0) {
            starts.push_back(figures.startMs);
            floors.push_back(floor.startMs);
            startsCpu.push_back(figures.cpuMs);
            floorsCpu.push_back(floor.cpuMs);
        }
        peak = std::max(peak, figures.peakKb);
    }
    if (starts.empty()) {
        std::printf("no start finished\n");
        return peak;
    }
    const bench::Beside beside(starts, floors);
    std::sort(starts.begin(), starts.end());
    const QString figure =
        QStringLiteral("first start in a fresh process, median of %1").arg(starts.size());
    bench::timeLine(qPrintable(figure), beside.value, startTargetOf(engine, rows, firstSize),
                    QStringLiteral("lowest %1 ms, highest %2 ms")
                        .arg(starts.front(), 0, 'f', 2)
                        .arg(starts.back(), 0, 'f', 2));
    bench::ratioLine("the same against a raw read of Agreement", beside.value, beside.floor,
                     beside.ratio, 0);
    // The program's own thread's CPU time, which the other work of a busy
    // machine moves less than the wall time (a PostgreSQL server's work is
    // not in it).
    const bench::Beside cpu(startsCpu, floorsCpu);
    bench::ratioLine("the same in CPU time of the client's thread", cpu.value, cpu.floor, cpu.ratio,
                     0);
    const QString memory = QStringLiteral("peak memory of a start, highest of %1").arg(processes);
    if (firstSize)
        std::printf("%-52s %9ld MB  (target < 200 MB)%s\n", qPrintable(memory), peak / 1024,
                    bench::verdict(peak < 200 * 1024));
    else
        std::printf("%-52s %9ld MB\n", qPrintable(memory), peak / 1024);
    std::fflush(stdout);
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--floor")
        return rawRead(args.value(2) == u"PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite,
                       args.value(3));
    if (args.value(1) == u"--one") {
        const int code =
            runOne(args.value(2) == u"PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite,
                   args.value(3).toInt(), args.value(4).toInt(), args.value(5) == u"1",
                   args.value(6).toDouble(), args.value(7));
        JournalTemplate::drop();
        return code;
    }
    bench::printConditions();
    const auto server = bench::postgresServer();
    if (args.value(1) == u"--starts") {
        const Engine engine = args.value(2) == u"PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite;
        const int rows = args.value(3).toInt();
        std::optional<JournalFixture> journal(std::in_place, engine);
        const QString seeded = seedForOthers(*journal, rows);
        std::printf("== %s, %d agreements, start only, %d fresh processes\n",
                    qPrintable(TestSupport::engineName(engine)), rows,
                    std::max(1, args.value(4).toInt()));
        firstStarts(engine, rows, std::max(1, args.value(4).toInt()), rows < largeFirm, seeded);
        journal.reset();
        JournalTemplate::drop();
        bench::printConditions();
        return 0;
    }
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int repeats = args.size() > 2 ? args[2].toInt() : 5;
    const int processes = args.size() > 3 ? std::max(1, args[3].toInt()) : freshProcesses;
    for (Engine engine : TestSupport::testEngines()) {
        const QString name = TestSupport::engineName(engine);
        // One journal of each size at a time: a fixture clears the catalogue folder.
        std::optional<JournalFixture> journal(std::in_place, engine);
        QString seeded = seedForOthers(*journal, rows);
        std::printf("== %s, %d agreements, median of %d runs\n", qPrintable(name), rows, repeats);
        std::fflush(stdout);
        const ChildFigures timed = child(name, rows, repeats, true, startTargetMs, seeded);
        std::printf("%-52s %9ld MB\n", "peak memory after the timings", timed.peakKb / 1024);
        std::printf("== %s, %d agreements, start only, %d fresh processes\n", qPrintable(name),
                    rows, processes);
        std::fflush(stdout);
        const long small = firstStarts(engine, rows, processes, true, seeded);
        journal.reset();
        journal.emplace(engine);
        seeded = seedForOthers(*journal, rows * 3);
        std::printf("== %s, %d agreements, start only, %d fresh processes\n", qPrintable(name),
                    rows * 3, processes);
        std::fflush(stdout);
        const long large = firstStarts(engine, rows * 3, processes, false, seeded);
        journal.reset();
        const double perAgreement = double(large - small) * 1024 / (rows * 2);
        std::printf("%-52s %9.0f bytes  (target <= 1024 bytes)%s\n",
                    "memory per agreement (start-only peaks)", perAgreement,
                    bench::verdict(perAgreement <= 1024));
        bench::printConditions();
    }
    JournalTemplate::drop();
    return 0;
}
