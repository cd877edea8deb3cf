// Times a data grid over a 100,000-row journal (SQLite, offscreen): opening,
// attaching the grid and drawing the first screen, jumping to the last row,
// selecting every row and reading their keys, a post that keeps that
// selection, and stepping through rows with the grid following.
// Usage: dbgrid [rows]

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

class JournalCatalog : public MetaCatalog
{
public:
    JournalCatalog()
    {
        m_table.name = QStringLiteral("Journal");
        m_table.columns.append({"ID_Journal", ColumnType::Integer, 0, true, KeyKind::Identity});
        for (int i = 1; i < 20; ++i) {
            const QString name = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
            m_table.columns.append({name, i % 2 ? ColumnType::Varchar : ColumnType::Float,
                                    i % 2 ? 40 : 0, false, KeyKind::None});
        }
    }
    const TableMeta* table(const QString& name) const override
    {
        return name.compare(m_table.name, Qt::CaseInsensitive) == 0 ? &m_table : nullptr;
    }

private:
    TableMeta m_table;
};

// Creates the Journal table from the catalogue's columns, then fills it with one INSERT ... SELECT
// over a recursive count from 1 to `rows`, so the rows go in as one statement. The identity column
// takes i, so keys run from 1 to `rows`. Each varchar column takes a text ending in i * 7 % 1000,
// which gives at most 1000 distinct texts. Each float column takes i * 1.5, so for i = 3 the key
// is 3, the texts end in 21 and the floats are 4.5.
void fill(Connection& connection, const TableMeta& table, int rows)
{
    QStringList columns, values;
    for (const ColumnMeta& column : table.columns) {
        columns.append(column.name);
        if (column.key == KeyKind::Identity)
            values.append(QStringLiteral("i"));
        else if (column.type == ColumnType::Varchar)
            values.append(QStringLiteral("'Замовник ' || (i * 7 % 1000)"));
        else
            values.append(QStringLiteral("i * 1.5"));
    }
    // The DDL, the INSERT column list and the SELECT expression list all walk table.columns in the
    // same order, so they line up by position. Any column that is neither varchar nor float
    // becomes the integer primary key.
    QStringList ddl;
    for (const ColumnMeta& column : table.columns)
        ddl.append(column.name + (column.type == ColumnType::Varchar ? u" varchar(40)"_qs
                                  : column.type == ColumnType::Float ? u" double precision"_qs
                                                                     : u" integer PRIMARY KEY"_qs));
    connection.exec(QStringLiteral("CREATE TABLE Journal (%1)").arg(ddl.join(u", ")));
    // The seed SELECT 1 runs whatever the count is, so a count below 1 still inserts one row.
    connection.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < %1) INSERT INTO Journal (%2) SELECT %3 FROM n")
                        .arg(rows)
                        .arg(columns.join(u", "), values.join(u", ")));
}

// Measures the wall time of a single call and prints it in milliseconds, with the label padded to
// 48 characters so the figures line up.
void timed(const char* what, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("%-48s %8.1f ms\n", what, timer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    // A text that is not a number reads as 0.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    TestSupport::TempFolder folder;
    JournalCatalog catalog;
    Connection::Params params;
    params.file = folder.file(QStringLiteral("bench.sqlite"));
    auto connection = Connection::open(params);
    // The catalogue is declared before the connection, so it is destroyed after the connection.
    connection->setCatalog(&catalog);
    fill(*connection, *catalog.table(QStringLiteral("Journal")), rows);

    Dataset journal(ComponentKind::AdoQuery);
    journal.setConnection(connection.get());
    journal.setTableName(QStringLiteral("Journal"));
    // The source and the grid are wired up before Open, so the Open timing includes the grid's
    // reaction to the opened dataset.
    DataSource source(&journal);
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(1200, 800);
    // Multi-select is on so that selectAll and selectedKeys below work on rows rather than on a
    // single current row.
    grid.setMultiSelect(true);
    // The grid is shown so its viewport has a size; grab() then paints the visible rows into a
    // pixmap at once, which is how drawing is timed.
    grid.show();
    std::printf("rows: %d\n", rows);
    timed("Dataset::Open with the grid attached", [&] { journal.Open(); });
    timed("first screen drawn", [&] { grid.viewport()->grab(); });
    timed("Last and the screen drawn", [&] {
        journal.Last();
        grid.viewport()->grab();
    });
    timed("select every row", [&] { grid.selectAll(); });
    // The key count before the post is kept, so the line after the post can show whether the
    // selection survived.
    qsizetype keys = 0;
    timed("keys of every selected row", [&] { keys = grid.selectedKeys().size(); });
    // Edits the current row, which after Last is the final one, and posts it while every row is
    // still selected.
    timed("post one row, selection kept", [&] {
        journal.Edit();
        journal.FieldByName(QStringLiteral("C01")).setValue(QStringLiteral("Бойко"));
        journal.Post();
    });
    std::printf("selected after the post: %lld of %lld\n", qlonglong(grid.selectedKeys().size()),
                qlonglong(keys));
    // Moving to the first row is left out of the timing, so the loop measures only the 1,000 moves
    // and one repaint at the end.
    journal.First();
    timed("1,000 x Next with the grid following", [&] {
        for (int i = 0; i < 1000; ++i)
            journal.Next();
        grid.viewport()->grab();
    });
    return 0;
}
