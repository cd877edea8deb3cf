#pragma once

class Connection;

// A unit of work that succeeds whole or leaves nothing behind: rolled back
// on destruction unless commit() was called. The outermost transaction takes
// the write lock at once (SQLite BEGIN IMMEDIATE, on PostgreSQL the one
// advisory lock every write transaction takes first), so writers on several
// workstations queue instead of failing; nested ones are savepoints. When a
// level rolls back, the datasets that took rows in inside it read what the
// database holds again, and a form's pending record that the level changed
// or posted is pending again as the level found it (Dataset); after a commit
// whose outcome is unknown (DbError::Cause::OutcomeUnknown) that record is
// given up instead, so that nothing is saved twice.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isOpen() const { return m_open; }

    // How many outermost transactions (each holding the write lock) this
    // thread has open: none may be while the program waits for the user or
    // processes window events.
    static int openOnThisThread();

private:
    void ended();

    Connection& m_connection;
    bool m_open = true;
    bool m_outermost = false;
};
