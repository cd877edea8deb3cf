#pragma once

#include <QString>
#include <QVariantList>

class Connection;

// "Largest value plus one" keys and numbers. Must be called inside a
// Transaction that also writes the row: that transaction holds the database's
// one write lock from its start (SQLite BEGIN IMMEDIATE, on PostgreSQL an
// advisory lock every write transaction takes first) until it ends, so a
// number is never handed out twice and no two workstations wait for each
// other's locks.
class KeyAllocator
{
public:
    explicit KeyAllocator(Connection& connection) : m_connection(connection) {}

    // MAX(column) + 1 over the rows matching `where` (bound values in binds); 1 for none.
    qint64 next(const QString& table, const QString& column, const QString& where = {},
                const QVariantList& binds = {});
    // MAX(column) + 1 over the open range (low, high); low + 1 when the range is empty.
    // The column's values are compared as whole numbers, so a text column holding
    // numbers works too.
    qint64 nextInRange(const QString& table, const QString& column, qint64 low, qint64 high);
    // Checks that the caller holds the database's one write lock (that it is
    // inside a Transaction), before it decides a number another way (from the
    // newest row, say) that must not be handed out twice; throws a DbError
    // otherwise.
    void requireWriteLock() const;

private:
    Connection& m_connection;
};
