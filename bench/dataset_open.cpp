// Reads a 100,000-row table of 80 mixed columns through Dataset::Open and
// beside it through the engine's own client library (the floor): on SQLite a
// C loop reading each value by its declared column type; on PostgreSQL a
// libpq read of the text result written out as `psql -At` writes it,
// `psql -At` itself to /dev/null, and a libpq read in single-row mode.
// Then times Locate by key and by text: the first after an open, a refresh,
// a post and a filter change, and later ones. SQLite always; PostgreSQL too
// when VORN_TEST_PG names a server. Each figure is the median of several runs.
// Usage: dataset_open [rows] [repeats]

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

// PostgreSQL's floor in the process: the text result read with libpq on a
// connection of its own and written out as `psql -At` writes it.
void libpqFloor(const Connection::Params& params, FILE* out)
{
    qputenv("PGPASSWORD", params.password.toUtf8());
    PGconn* pg = PQconnectdb(conninfo(params).constData());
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
    PQfinish(pg);
}

// The strictest floor on PostgreSQL: the same text rows read with libpq in
// single-row mode (as Dataset::Open reads them), each value's length taken,
// nothing kept. psql and PQexec keep the whole result in one block and are
// slower than this.
void libpqSingleRowFloor(const Connection::Params& params)
{
    qputenv("PGPASSWORD", params.password.toUtf8());
    PGconn* pg = PQconnectdb(conninfo(params).constData());
    qint64 bytes = 0;
    if (PQsendQuery(pg, "SELECT * FROM Bench") && PQsetSingleRowMode(pg)) {
        while (PGresult* result = PQgetResult(pg)) {
            if (PQresultStatus(result) == PGRES_SINGLE_TUPLE)
                for (int c = 0; c < PQnfields(result); ++c)
                    bytes += PQgetlength(result, 0, c);
            PQclear(result);
        }
    }
    PQfinish(pg);
    if (bytes == 0)
        std::puts("(no values read)");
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
    std::printf("%-40s %9.0f ms\n", "fill",
                bench::elapsedMs([&] { fill(c, catalog.m_table, rows); }));

    // Each open runs beside a run of the floor, so that both meet the same
    // load of a shared machine; the medians are compared.
    const std::function<void()> floorRead =
        c.sqliteHandle() ? std::function<void()>([db = c.sqliteHandle()] { sqliteFloor(db); })
                         : std::function<void()>([&database] {
                               FILE* null = std::fopen("/dev/null", "w");
                               libpqFloor(database.params(), null);
                               std::fclose(null);
                           });
    std::vector<double> floors;
    const auto beside = [&](Dataset& d) {
        return bench::medianMs(
            repeats, [&] { d.Open(); },
            [&] {
                d.Close();
                floors.push_back(bench::elapsedMs(floorRead));
            });
    };
    Dataset dataset(ComponentKind::EngineTable);
    dataset.setConnection(&c);
    dataset.setTableName(QStringLiteral("Bench"));
    const double open = beside(dataset);
    std::printf("%-40s %9d\n", "rows read", dataset.RecordCount());
    Dataset second(ComponentKind::EngineTable);
    second.setConnection(&c);
    second.setTableName(QStringLiteral("Bench"));
    const double secondOpen = beside(second);
    std::sort(floors.begin(), floors.end());
    const double floor = floors[floors.size() / 2];

    if (c.sqliteHandle()) {
        bench::ratioLine("Dataset::Open / typed C read", open, floor, 1.3);
        bench::ratioLine("second Dataset::Open / typed C read", secondOpen, floor, 1.3);
    } else {
        std::vector<double> psqlRuns;
        for (int i = 0; i < repeats; ++i)
            psqlRuns.push_back(psqlMs(database.params()));
        std::sort(psqlRuns.begin(), psqlRuns.end());
        const double psql = psqlRuns[psqlRuns.size() / 2];
        bench::ratioLine("Dataset::Open / psql -At", open, psql, 1.5);
        bench::ratioLine("second Dataset::Open / psql -At", secondOpen, psql, 1.5);
        bench::ratioLine("Dataset::Open / libpq text read", open, floor, 1.5);
        const double singleRow =
            bench::medianMs(repeats, [&database] { libpqSingleRowFloor(database.params()); });
        bench::ratioLine("Dataset::Open / libpq single-row read", open, singleRow, 1.5);
    }
    second.Close();

    const int middleKey = dataset.valueAt(rows / 2, 0).toInt();
    const QList<LocateCase> cases = {
        {"first Locate by key after an open", [](Dataset& d) { d.Close(), d.Open(); }},
        {"first Locate by key after a refresh", [](Dataset& d) { d.Refresh(); }},
        {"first Locate by key after a post",
         [](Dataset& d) {
             d.Edit();
             d.FieldByName(QStringLiteral("C02")).setValue(QStringLiteral("Бойко"));
             d.Post();
         }},
        {"first Locate by key after a filter change",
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
    std::printf("%-40s %9ld MB\n", "peak memory", bench::peakMemoryKb() / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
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
