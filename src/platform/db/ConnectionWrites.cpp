/*
 * Keeps, for each SQL text, a scan of what the statement writes, and turns each run into counter
 * stamps. writeScan caches scans up to 1024 texts. noteWrites has countWrite stamp a shared
 * per-table cell or the any-table mark with the next value of m_writesSent, and wroteSince
 * compares those stamps with a value taken earlier. Inside a transaction, noteWrites also counts
 * row writes for levels without savepoints.
 */
#include "platform/db/ConnectionImpl.h"

#include "platform/db/SqlScan.h"

Connection::WriteScan& Connection::writeScan(const QString& sql)
{
    constexpr qsizetype kScansKept = 1024;
    if (const auto known = m_writeScans.find(sql); known != m_writeScans.end())
        return *known;
    // Clearing all scans also drops their cached SQLite statement pointers. The per-table cells
    // survive in m_tableWrittenAt, so stamps are not lost.
    if (m_writeScans.size() >= kScansKept)
        m_writeScans.clear();
    WriteScan scan{SqlScan::rowsWritten(sql),
                   {},
                   {},
                   SqlScan::writesRows(sql),
                   SqlScan::changesCatalogue(sql)};
    scan.table = scan.rows.table.toLower();
    if (scan.rows.kind == SqlScan::RowsWritten::Kind::Table)
        scan.writtenAt = tableWrittenAt(scan.table);
    return *m_writeScans.insert(sql, scan);
}

void Connection::countWrite(const WriteScan& scan)
{
    switch (scan.rows.kind) {
    case SqlScan::RowsWritten::Kind::None:
        return;
    case SqlScan::RowsWritten::Kind::Table:
        *scan.writtenAt = ++m_writesSent;
        return;
    case SqlScan::RowsWritten::Kind::Any:
        m_anyTableWrittenAt = ++m_writesSent;
        return;
    }
}

bool Connection::wroteSince(const QString& table, quint64 write) const
{
    if (m_anyTableWrittenAt >= write)
        return true;
    return *tableWrittenAt(table.toLower()) >= write;
}

std::shared_ptr<quint64> Connection::tableWrittenAt(const QString& lowerName) const
{
    // One cell per lower-cased table name, shared by every scan of that table, so a stamp made
    // through one text is seen through all.
    std::shared_ptr<quint64>& cell = m_tableWrittenAt[lowerName];
    if (!cell)
        cell = std::make_shared<quint64>(0);
    return cell;
}

void Connection::noteWrites(const WriteScan& scan)
{
    countWrite(scan);
    if (scan.changesCatalogue)
        m_catalogueAnswers.reset();
    if (m_depth == 0)
        return;
    // Levels without a savepoint count what they write (limitSavepoints).
    const bool counting = m_savepointLevels != kEveryLevel;
    const bool postgres = engine() == Engine::PostgreSQL;
    // When every level has a savepoint, only PostgreSQL needs counting, and only until the first
    // row write sets m_wroteRows, which announceCommit reads.
    if (!counting && (m_wroteRows || !postgres))
        return;
    if (postgres)
        m_wroteRows = m_wroteRows || scan.writesRows;
    if (scan.writesRows)
        ++m_writes;
}

void Connection::forgetSqliteWrites()
{
    for (WriteScan& scan : m_writeScans)
        scan.sqliteStatement = nullptr;
}
