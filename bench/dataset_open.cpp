// Reads a 100,000-row table of 80 mixed columns bare (forward-only
// QSqlQuery) and through Dataset::Open, then times Locate on a text column.
// SQLite always; PostgreSQL too when VORN_TEST_PG names a server (each in a
// throw-away database of the test support).
// Usage: dataset_open [rows]

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sys/resource.h>

#include <ctime>

#include <cstdio>

namespace {

constexpr int columnCount = 80;

// 80 columns: a key, then integers, floats, texts, dates and bits in turn.
TableMeta benchTable()
{
    TableMeta table;
    table.name = QStringLiteral("Bench");
    table.columns.append({"ID_Bench", ColumnType::Integer, 0, true, KeyKind::Identity});
    for (int i = 1; i < columnCount; ++i) {
        const QString name = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        switch (i % 5) {
        case 0:
            table.columns.append({name, ColumnType::Integer, 0, false, KeyKind::None});
            break;
        case 1:
            table.columns.append({name, ColumnType::Float, 0, false, KeyKind::None});
            break;
        case 2:
            table.columns.append({name, ColumnType::Varchar, 40, false, KeyKind::None});
            break;
        case 3:
            table.columns.append({name, ColumnType::DateTime, 0, false, KeyKind::None});
            break;
        default:
            table.columns.append({name, ColumnType::Bit, 0, false, KeyKind::None});
            break;
        }
    }
    return table;
}

class BenchCatalog : public MetaCatalog
{
public:
    const TableMeta* table(const QString& name) const override
    {
        return name.compare(m_table.name, Qt::CaseInsensitive) == 0 ? &m_table : nullptr;
    }
    TableMeta m_table = benchTable();
};

QVariant sampleValue(const ColumnMeta& column, int row, QRandomGenerator& random)
{
    switch (column.type) {
    case ColumnType::Integer:
        return int(random.bounded(1000000));
    case ColumnType::Float:
        return random.bounded(100000.0);
    case ColumnType::Varchar:
        return QStringLiteral("Прізвище %1 %2").arg(row).arg(random.bounded(1000));
    case ColumnType::DateTime:
        return QDateTime(QDate(2000, 1, 1).addDays(random.bounded(9000)), QTime(10, 0));
    case ColumnType::Bit:
        return int(random.bounded(2));
    case ColumnType::Memo:
        break;
    }
    return QVariant();
}

void fill(Connection& c, const BenchCatalog& catalog, int rows)
{
    const TableMeta& table = catalog.m_table;
    c.exec(QStringLiteral("DROP TABLE IF EXISTS Bench"));
    c.exec(c.dialect().createTableSql(table));
    QStringList names, marks;
    for (const ColumnMeta& column : table.columns.mid(1)) {
        names.append(column.name);
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO Bench (%1) VALUES (%2)")
                            .arg(names.join(u','), marks.join(u','));
    QRandomGenerator random(42);
    Transaction transaction(c);
    QSqlQuery insert(c.database());
    insert.prepare(sql);
    for (int row = 0; row < rows; ++row) {
        for (int i = 1; i < table.columns.size(); ++i)
            insert.bindValue(i - 1,
                             c.dialect().bindValue(sampleValue(table.columns[i], row, random)));
        if (!insert.exec())
            throw DbError(QStringLiteral("fill failed"));
    }
    transaction.commit();
}

// Wall and processor time of one piece of work, in milliseconds. The
// processor time (page faults included) is steadier on a busy machine.
struct Timing
{
    double wall = 0, cpu = 0;
};

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Work> Timing timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    work();
    return {timer.nsecsElapsed() / 1e6, cpuMs() - cpuStart};
}

void bareRead(Connection& c)
{
    QSqlQuery query(c.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT * FROM Bench"));
    const int columns = query.record().count();
    qint64 touched = 0;
    while (query.next())
        for (int i = 0; i < columns; ++i)
            touched += query.value(i).isNull() ? 0 : 1;
    if (touched == 0)
        std::puts("(no values read)");
}

long peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(const QString& title, Connection& c, int rows)
{
    BenchCatalog catalog;
    c.setCatalog(&catalog);
    std::printf("== %s, %d rows x %d columns\n", qPrintable(title), rows, columnCount);
    QElapsedTimer timer;
    timer.start();
    fill(c, catalog, rows);
    std::printf("fill:                 %8.0f ms\n", timer.nsecsElapsed() / 1e6);

    bareRead(c); // warm the caches the same way for both reads
    const Timing bare = timed([&] { bareRead(c); });
    Dataset dataset(ComponentKind::EngineTable);
    dataset.setConnection(&c);
    dataset.setTableName(QStringLiteral("Bench"));
    const Timing open = timed([&] { dataset.Open(); });
    std::printf("bare forward read:    %8.1f ms wall %8.1f ms cpu\n", bare.wall, bare.cpu);
    std::printf("Dataset::Open:        %8.1f ms wall %8.1f ms cpu  (%d rows)\n", open.wall,
                open.cpu, dataset.RecordCount());
    std::printf("ratio open / bare:    %8.2f wall    %8.2f cpu  (target <= 1.5)\n",
                open.wall / bare.wall, open.cpu / bare.cpu);

    // Locate on a text column that is not the key: the first builds the index.
    const QString wanted = dataset.valueAt(rows * 3 / 4, 2).toString();
    const QString other = dataset.valueAt(rows / 3, 2).toString();
    LocateOptions options;
    options.caseInsensitive = true;
    timer.restart();
    const bool first = dataset.Locate(QStringLiteral("C02"), wanted, options);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    constexpr int repeats = 1000;
    int found = 0;
    for (int i = 0; i < repeats; ++i)
        found += dataset.Locate(QStringLiteral("C02"), i % 2 ? wanted : other, options) ? 1 : 0;
    const double laterMs = timer.nsecsElapsed() / 1e6 / repeats;
    timer.restart();
    found += dataset.Locate(QStringLiteral("ID_Bench"), rows / 2) ? 1 : 0;
    const double keyFirstMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    for (int i = 0; i < repeats; ++i)
        found += dataset.Locate(QStringLiteral("ID_Bench"), 1 + i * 97 % rows) ? 1 : 0;
    const double keyMs = timer.nsecsElapsed() / 1e6 / repeats;
    std::printf("Locate text, first:   %8.1f ms  (found %s)\n", firstMs, first ? "yes" : "no");
    std::printf("Locate text, later:   %8.4f ms  (target < 1)\n", laterMs);
    std::printf("Locate key, first:    %8.1f ms\n", keyFirstMs);
    std::printf("Locate key, later:    %8.4f ms  (target < 1; %d of %d found)\n", keyMs, found,
                2 * repeats + 1);
    std::printf("peak memory:          %8ld MB\n", peakMemoryMb());
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    try {
        for (Engine engine : TestSupport::testEngines()) {
            TestSupport::TestDatabase database(engine);
            run(TestSupport::engineName(engine), database.connection(), rows);
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
