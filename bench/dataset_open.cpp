// Reads a 100,000-row table of 80 mixed columns through Dataset::Open and
// beside it through the engine's own client library (the floor): on SQLite a
// C loop reading each value by its declared column type; on PostgreSQL a
// libpq read of the text result written out as `psql -At` writes it and a
// libpq read in single-row mode, both on the connection Dataset::Open reads
// through (warm against warm), and `psql -At` itself to /dev/null. A full
// read (the open and every field of every row, as a report reads them by
// row and as a grid reads them by cell) is set beside the same floor. The
// first Open in a fresh process is timed in child processes, in turn with
// the floor's first read in a fresh process. Then times Locate by key and by
// text: the first after an open and a refresh (a scan of the rows), after a
// post (the index updated in place) and a filter change (the index kept, the
// view's map rebuilt), and later ones. SQLite always; PostgreSQL too when
// VORN_TEST_PG names a server. Each figure is the median of several runs,
// each run set against the floor read in turn with it (the speed of a
// shared machine drifts); the load average and TZ are printed with them.
// Usage: dataset_open [rows] [repeats]
//        dataset_open --first <open|floor>   (a child: the database in VORN_BENCH_DB)

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <libpq-fe.h>
#include <sqlite3.h>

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
        static constexpr ColumnType types[] = {ColumnType::Integer, ColumnType::Float,
                                               ColumnType::Varchar, ColumnType::DateTime,
                                               ColumnType::Bit};
        const ColumnType type = types[i % 5];
        table.columns.append(
            {name, type, type == ColumnType::Varchar ? 40 : 0, false, KeyKind::None});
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

// A value of each column made in SQL from the row number i and the column number.
QString sampleExpression(const ColumnMeta& column, int c, Engine engine)
{
    const bool pg = engine == Engine::PostgreSQL;
    switch (column.type) {
    case ColumnType::Integer:
        return QStringLiteral("(i * 7919 + %1 * 104729) % 1000000").arg(c);
    case ColumnType::Float:
        return QStringLiteral("((i * 7919 + %1 * 31) % 10000000) / 100.0").arg(c);
    case ColumnType::Varchar:
        return QStringLiteral("'Прізвище ' || i || ' ' || ((i * 31 + %1) % 1000)").arg(c);
    case ColumnType::DateTime:
        return pg ? QStringLiteral("timestamp '2000-01-01 10:00:00' + ((i * 37 + %1) % 9000) * "
                                   "interval '1 day'")
                        .arg(c)
                  : QStringLiteral("date('2000-01-01', '+' || ((i * 37 + %1) % 9000) || ' "
                                   "days') || ' 10:00:00'")
                        .arg(c);
    case ColumnType::Bit:
        return QStringLiteral("(i + %1) % 2").arg(c);
    case ColumnType::Memo:
        break;
    }
    return QStringLiteral("NULL");
}

void fill(Connection& c, const TableMeta& table, int rows)
{
    c.exec(QStringLiteral("DROP TABLE IF EXISTS Bench"));
    c.exec(c.dialect().createTableSql(table));
    QStringList names, values;
    for (int i = 1; i < table.columns.size(); ++i) {
        names.append(table.columns[i].name);
        values.append(sampleExpression(table.columns[i], i, c.engine()));
    }
    const QString rowsSql = c.engine() == Engine::PostgreSQL
                                ? QStringLiteral("SELECT %1 FROM generate_series(1, %2) i")
                                : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                 "SELECT i + 1 FROM n WHERE i < %2) "
                                                 "SELECT %1 FROM n");
    c.exec(QStringLiteral("INSERT INTO Bench (%1) ").arg(names.join(u',')) +
           rowsSql.arg(values.join(u',')).arg(rows));
    if (c.engine() == Engine::PostgreSQL)
        c.exec(QStringLiteral("VACUUM ANALYZE Bench"));
}

// SQLite's floor: every value read by its declared column type through the C library.
void sqliteFloor(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Bench", -1, &statement, nullptr);
    const int count = sqlite3_column_count(statement);
    std::vector<char> kinds(size_t(count), 't');
    for (int i = 0; i < count; ++i) {
        const QByteArray declared = QByteArray(sqlite3_column_decltype(statement, i)).toLower();
        kinds[size_t(i)] = declared.startsWith("int") || declared.startsWith("smallint") ? 'i'
                           : declared.startsWith("double")                               ? 'f'
                                                                                         : 't';
    }
    qint64 sum = 0;
    double total = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            switch (kinds[size_t(i)]) {
            case 'i':
                sum += sqlite3_column_int64(statement, i);
                break;
            case 'f':
                total += sqlite3_column_double(statement, i);
                break;
            default:
                sum += sqlite3_column_text(statement, i) ? sqlite3_column_bytes(statement, i) : 0;
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    if (sum == 0 && total == 0)
        std::puts("(no values read)");
}

QByteArray conninfo(const Connection::Params& p)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(p.host)
        .arg(p.port)
        .arg(p.database, p.login)
        .toUtf8();
}

// PostgreSQL's floor in the process: the text result read with libpq on the
// connection given and written out as `psql -At` writes it.
void libpqFloor(PGconn* pg, FILE* out)
{
    PGresult* result = PQexec(pg, "SELECT * FROM Bench");
    const int rows = PQntuples(result), columns = PQnfields(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                std::fputc('|', out);
            std::fwrite(PQgetvalue(result, r, c), 1, size_t(PQgetlength(result, r, c)), out);
        }
        std::fputc('\n', out);
    }
    std::fflush(out);
    PQclear(result);
}

// The strictest floor on PostgreSQL: the same text rows read with libpq in
// single-row mode (as Dataset::Open reads them), each value's length taken,
// nothing kept. psql and PQexec keep the whole result in one block and are
// slower than this.
void libpqSingleRowFloor(PGconn* pg)
{
    qint64 bytes = 0;
    if (PQsendQuery(pg, "SELECT * FROM Bench") && PQsetSingleRowMode(pg)) {
        while (PGresult* result = PQgetResult(pg)) {
            if (PQresultStatus(result) == PGRES_SINGLE_TUPLE)
                for (int c = 0; c < PQnfields(result); ++c)
                    bytes += PQgetlength(result, 0, c);
            PQclear(result);
        }
    }
    if (bytes == 0)
        std::puts("(no values read)");
}

// The floor read of either engine on the connection given.
std::function<void()> floorOf(Connection& c)
{
    if (sqlite3* db = c.sqliteHandle())
        return [db] { sqliteFloor(db); };
    return [pg = c.postgresHandle()] {
        FILE* null = std::fopen("/dev/null", "w");
        libpqFloor(pg, null);
        std::fclose(null);
    };
}

// Every field of every row, as a report reads them: the cursor moved row by
// row, each field's value taken.
void readByRow(Dataset& d)
{
    qint64 values = 0;
    for (d.First(); !d.Eof(); d.Next())
        for (int i = 0; i < d.FieldCount(); ++i)
            values += d.Fields(i).Value().isNull() ? 0 : 1;
    if (values == 0)
        std::puts("(no values read)");
}

// Every cell, as a grid reads them: the value by row and column, and with
// `display` the text the grid shows.
void readByCell(Dataset& d, bool display)
{
    qint64 values = 0;
    const int rows = d.RecordCount(), columns = d.FieldCount();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QVariant value = d.valueAt(row, column);
            values += display ? d.Fields(column).displayTextOf(value).size() : !value.isNull();
        }
    if (values == 0)
        std::puts("(no values read)");
}

// The database of a run, handed to its child processes.
const char* const databaseVariable = "VORN_BENCH_DB";

QByteArray describe(const Connection::Params& p)
{
    return QStringList{TestSupport::engineName(p.engine),
                       p.file,
                       p.host,
                       QString::number(p.port),
                       p.database,
                       p.login,
                       p.password}
        .join(u'\n')
        .toUtf8();
}

Connection::Params described(const QByteArray& text)
{
    const QStringList parts = QString::fromUtf8(text).split(u'\n');
    Connection::Params p;
    p.engine = parts.value(0) == u"PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite;
    p.file = parts.value(1);
    p.host = parts.value(2);
    p.port = parts.value(3).toInt();
    p.database = parts.value(4);
    p.login = parts.value(5);
    p.password = parts.value(6);
    return p;
}

// A child: connects, then times its first Dataset::Open or the floor's first read.
int firstInChild(const QString& what)
{
    auto c = Connection::open(described(qgetenv(databaseVariable)));
    BenchCatalog catalog;
    c->setCatalog(&catalog);
    Dataset dataset(ComponentKind::EngineTable);
    dataset.setConnection(c.get());
    dataset.setTableName(QStringLiteral("Bench"));
    const double ms =
        what == u"open" ? bench::elapsedMs([&] { dataset.Open(); }) : bench::elapsedMs(floorOf(*c));
    std::printf("ms %f\n", ms);
    return 0;
}

// One first read in a fresh child process.
double firstInFreshProcess(const QString& what, const Connection::Params& params)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(databaseVariable), QString::fromUtf8(describe(params)));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first"), what});
    process.waitForFinished(-1);
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith("ms "))
            return line.mid(3).toDouble();
    return -1;
}

// `psql -At` itself, connection and process start included.
double psqlMs(const Connection::Params& params)
{
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (psql.isEmpty())
        return -1;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), params.password);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QStringLiteral("/dev/null"));
    return bench::elapsedMs([&] {
        process.start(psql,
                      {QStringLiteral("-At"), QStringLiteral("-c"),
                       QStringLiteral("SELECT * FROM Bench"), QString::fromUtf8(conninfo(params))});
        process.waitForFinished(-1);
    });
}

struct LocateCase
{
    const char* figure;
    std::function<void(Dataset&)> before; // untimed: what the user did first
};

void run(const QString& title, TestSupport::TestDatabase& database, int rows, int repeats)
{
    Connection& c = database.connection();
    BenchCatalog catalog;
    c.setCatalog(&catalog);
    std::printf("== %s, %d rows x %d columns, median of %d runs\n", qPrintable(title), rows,
                columnCount, repeats);
    std::printf("%-52s %9.0f ms\n", "fill",
                bench::elapsedMs([&] { fill(c, catalog.m_table, rows); }));

    // Each open runs beside a run of the floor on the same connection, so
    // that both meet the same load of a shared machine and both run warm;
    // each figure is set against the floors read in turn with it.
    const std::function<void()> floorRead = floorOf(c);
    const auto beside = [&](Dataset& d, const std::function<void()>& after = {}) {
        std::vector<double> values, floors;
        for (int i = 0; i < repeats; ++i) {
            values.push_back(bench::elapsedMs([&] {
                d.Open();
                if (after)
                    after();
            }));
            d.Close();
            floors.push_back(bench::elapsedMs(floorRead));
        }
        return bench::Beside(values, floors);
    };
    Dataset dataset(ComponentKind::EngineTable);
    dataset.setConnection(&c);
    dataset.setTableName(QStringLiteral("Bench"));
    const bench::Beside open = beside(dataset);
    dataset.Open();
    std::printf("%-52s %9d\n", "rows read", dataset.RecordCount());
    Dataset second(ComponentKind::EngineTable);
    second.setConnection(&c);
    second.setTableName(QStringLiteral("Bench"));
    const bench::Beside secondOpen = beside(second);
    const bench::Beside byRow = beside(second, [&] { readByRow(second); });
    const bench::Beside byCell = beside(second, [&] { readByCell(second, false); });
    const bench::Beside shown = beside(second, [&] { readByCell(second, true); });
    std::vector<double> firstOpens, firstFloors;
    for (int i = 0; i < repeats; ++i) {
        firstOpens.push_back(firstInFreshProcess(QStringLiteral("open"), database.params()));
        firstFloors.push_back(firstInFreshProcess(QStringLiteral("floor"), database.params()));
    }
    const bench::Beside firstOpen(firstOpens, firstFloors);

    const char* floorName = c.sqliteHandle() ? "typed C read" : "libpq text read";
    const auto line = [&](const char* figure, const bench::Beside& figures, double target) {
        bench::ratioLine(qPrintable(QStringLiteral("%1 / %2").arg(QLatin1String(figure),
                                                                  QLatin1String(floorName))),
                         figures.value, figures.floor, figures.ratio, target);
    };
    const double openTarget = c.sqliteHandle() ? 1.3 : 1.5;
    line("Dataset::Open", open, openTarget);
    line("second Dataset::Open", secondOpen, openTarget);
    line("full read by row (report)", byRow, 2);
    line("full read by cell (grid values)", byCell, 2);
    line("full read by cell, display texts", shown, 0);
    line("first Open in a fresh process", firstOpen, openTarget);
    if (!c.sqliteHandle()) {
        std::vector<double> psqlRuns;
        for (int i = 0; i < repeats; ++i)
            psqlRuns.push_back(psqlMs(database.params()));
        std::sort(psqlRuns.begin(), psqlRuns.end());
        const double psql = psqlRuns[psqlRuns.size() / 2];
        bench::ratioLine("Dataset::Open / psql -At (own process)", open.value, psql, 1.5);
        const double singleRow =
            bench::medianMs(repeats, [pg = c.postgresHandle()] { libpqSingleRowFloor(pg); });
        bench::ratioLine("Dataset::Open / libpq single-row read", open.value, singleRow, 1.5);
    }
    second.Close();

    const int middleKey = dataset.valueAt(rows / 2, 0).toInt();
    const QList<LocateCase> cases = {
        {"first Locate by key after an open (scan)", [](Dataset& d) { d.Close(), d.Open(); }},
        {"first Locate by key after a refresh (scan)", [](Dataset& d) { d.Refresh(); }},
        {"Locate by key after a post (index updated)",
         [](Dataset& d) {
             d.Edit();
             d.FieldByName(QStringLiteral("C02")).setValue(QStringLiteral("Бойко"));
             d.Post();
         }},
        {"Locate by key after a filter change (index kept, view map rebuilt)",
         [](Dataset& d) {
             d.setFiltered(false);
             d.setFilter(d.Filter() == u"C05 > 10" ? u"C05 > 20"_qs : u"C05 > 10"_qs);
             d.setFiltered(true);
         }},
    };
    for (const LocateCase& locate : cases) {
        bool found = true;
        const double ms = bench::medianMs(
            repeats,
            [&] { found = dataset.Locate(QStringLiteral("ID_Bench"), middleKey) && found; },
            [&] {
                dataset.First();
                locate.before(dataset);
            });
        bench::timeLine(locate.figure, ms, 5, found ? QString() : QStringLiteral("(not found)"));
        dataset.setFiltered(false);
    }

    constexpr int lookups = 1000;
    int found = 0;
    const double keyLater =
        bench::elapsedMs([&] {
            for (int i = 0; i < lookups; ++i)
                found += dataset.Locate(QStringLiteral("ID_Bench"), 1 + i * 97 % rows);
        }) /
        lookups;
    bench::timeLine("later Locate by key", keyLater, 1,
                    QStringLiteral("(%1 of %2 found)").arg(found).arg(lookups));

    // A text column that is not the key, case ignored.
    const QString wanted = dataset.valueAt(rows * 3 / 4, 2).toString().toUpper();
    const QString other = dataset.valueAt(rows / 3, 2).toString();
    LocateOptions options;
    options.caseInsensitive = true;
    const double textFirst = bench::medianMs(
        repeats, [&] { dataset.Locate(QStringLiteral("C02"), wanted, options); },
        [&] { dataset.Refresh(); });
    found = 0;
    const double textLater =
        bench::elapsedMs([&] {
            for (int i = 0; i < lookups; ++i)
                found += dataset.Locate(QStringLiteral("C02"), i % 2 ? wanted : other, options);
        }) /
        lookups;
    bench::timeLine("first Locate by text, case ignored", textFirst, 0);
    bench::timeLine("later Locate by text, case ignored", textLater, 1,
                    QStringLiteral("(%1 of %2 found)").arg(found).arg(lookups));
    std::printf("%-52s %9ld MB\n", "peak memory", bench::peakMemoryKb() / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    if (QByteArray(argc > 1 ? argv[1] : "") == "--first")
        return firstInChild(QString::fromLatin1(argc > 2 ? argv[2] : ""));
    bench::printConditions();
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int repeats = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    try {
        for (Engine engine : TestSupport::testEngines()) {
            TestSupport::TestDatabase database(engine);
            run(TestSupport::engineName(engine), database, rows, repeats);
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
