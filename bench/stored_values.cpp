// Times the start's upkeep of values other programs left (bits as -1 or
// words, SQLite dates as texts of other forms) on a large firm's journal of
// 300,000 agreements: each table keeps an index of the rows that may hold
// such values, so a catalogue that needs nothing costs a look at those
// indexes, against one read of the same columns; on SQLite a catalogue whose
// every date another program wrote as "dd.MM.yyyy" (and a tenth of whose
// bits are words) is brought into the stored form once, by one statement
// per table, after which a start needs nothing again.
// SQLite always; PostgreSQL (bits only) on the server VORN_TEST_PG names or
// else on a throw-away one when PostgreSQL is installed.
// Usage: stored_values [agreements] [repeats]

#include "BenchServer.h"
#include "BenchSupport.h"
#include "JournalSeed.h"

#include "data/JournalFixture.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"

#include <cstdio>

namespace {

// Looking for such values when nothing needs a change, at every start.
constexpr double cleanTargetMs = 300;
// ... and against one read of the same columns, which a loaded machine slows alike.
constexpr double cleanRatio = 3;
// The one-time change of every agreement's dates and a tenth of its bits.
constexpr double changeTargetMs = 6000;

void run(Engine engine, int rows, int repeats)
{
    JournalFixture f(engine);
    bench::seedJournal(*f.db, rows);
    SchemaInstaller installer(*f.db, f.startup.work.path());
    installer.normaliseStoredValues(); // the indexes, and what the seed left
    // The floor: one read of the same tables that looks at each such column
    // of every row once.
    QStringList reads;
    const QSet<QString> existing = f.db->existingColumns();
    for (const TableMeta& table : Schema::tables()) {
        QStringList looks;
        for (const ColumnMeta& column : table.columns)
            if ((column.type == ColumnType::Bit || column.type == ColumnType::DateTime) &&
                existing.contains((table.name + u'.' + column.name).toLower()))
                looks.append(QStringLiteral("Count(%1)").arg(column.name));
        if (!looks.isEmpty())
            reads.append(QStringLiteral("Select %2 From %1")
                             .arg(table.name, looks.join(QStringLiteral(" + "))));
    }
    const double floor = bench::medianMs(repeats, [&] {
        for (const QString& read : std::as_const(reads))
            f.db->scalar(read);
    });
    const double clean = bench::medianMs(repeats, [&] { installer.normaliseStoredValues(); });
    bench::timeLine("start's value upkeep, nothing to change", clean, cleanTargetMs,
                    QStringLiteral("(%1 agreements)").arg(rows));
    bench::ratioLine("the same against one read of its columns", clean, floor, cleanRatio);
    if (engine != Engine::SQLite)
        return;
    const QString dotted =
        QStringLiteral("substr(%1, 9, 2) || '.' || substr(%1, 6, 2) || '.' || substr(%1, 1, 4)");
    std::vector<double> changes;
    for (int i = 0; i < repeats; ++i) {
        QStringList settings;
        for (const char* column : {"Score_Date", "Agreement_Date", "Termin_Date", "Date_Start",
                                   "Date_Finish", "Created"})
            settings.append(QStringLiteral("%1 = %2").arg(QLatin1String(column),
                                                          dotted.arg(QLatin1String(column))));
        f.db->exec(QStringLiteral("UPDATE Agreement SET %1").arg(settings.join(u',')));
        f.db->exec(
            QStringLiteral("UPDATE Agreement SET fPay = 'True' WHERE ID_Agreement % 10 = 0"));
        changes.push_back(bench::elapsedMs([&] { installer.normaliseStoredValues(); }));
        if (!installer.normaliseStoredValues().isEmpty())
            std::printf("a second start found more to change\n");
    }
    std::sort(changes.begin(), changes.end());
    bench::timeLine("start's value upkeep, every date in another form", changes[changes.size() / 2],
                    changeTargetMs, QStringLiteral("(%1 agreements)").arg(rows));
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    bench::printConditions();
    const auto server = bench::postgresServer();
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300000;
    const int repeats = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    try {
        for (Engine engine : TestSupport::testEngines()) {
            std::printf("== %s\n", qPrintable(TestSupport::engineName(engine)));
            run(engine, rows, repeats);
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    bench::printConditions();
    return 0;
}
