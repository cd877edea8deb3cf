#pragma once

#include "platform/db/Connection.h"

#include <QString>

#include <memory>

namespace TestSupport {

// A PostgreSQL server that takes its time over a COMMIT: a commit of a
// transaction that added rows to the table (or, with `updates`, changed
// them) is finished only once the gate opens (a deferred trigger waits at
// COMMIT for an advisory lock the gate holds on a connection of its own).
// Meanwhile the transaction is "in progress" to whoever asks; opened, or
// destroyed, the commit goes through.
class CommitGate
{
public:
    CommitGate(const Connection::Params& database, const QString& table, bool updates = false);
    ~CommitGate();
    CommitGate(const CommitGate&) = delete;
    CommitGate& operator=(const CommitGate&) = delete;

    // Whether the trigger is in place and the gate closed.
    bool closed() const { return m_closed; }
    void open();
    // Waits (boundedly) until `sql`'s first column reads `value`, as a
    // workstation that waits for a commit to show; false when it never did.
    bool waitFor(const QString& sql, const QVariant& value);

private:
    std::unique_ptr<Connection> m_holder;
    bool m_closed = false;
};

} // namespace TestSupport
