#pragma once

// What the parts of Connection share: the SQLite handle's extras, the kept
// statements of the Qt driver, the words of a lost connection and the
// channel commits are announced on.

#include "platform/db/Connection.h"
#include "platform/db/SqliteFunctions.h"

#include <sqlite3.h>

namespace ConnectionDetail {

// The channel every write transaction of the program notifies on commit.
extern const QString kChangesChannel;

QString lostText();

} // namespace ConnectionDetail

struct Connection::SqliteExtras
{
    sqlite3* handle = nullptr; // the driver's, asked once: it stays while the connection is open
    SqliteFunctions functions;
    std::unordered_map<QByteArray, sqlite3_stmt*> statements;

    void finalizeStatements()
    {
        for (auto it = statements.begin(); it != statements.end();)
            if (!sqlite3_stmt_busy(it->second)) {
                sqlite3_finalize(it->second);
                it = statements.erase(it);
            } else {
                ++it;
            }
    }
};

struct Connection::KeptStatement
{
    QSqlQuery query;
    bool lent = false;
};

// The server dropped the connection while it was idle (restarted, ended the
// session): nothing was begun, so the write begins anew on a new connection.
template <typename Begin> void Connection::beginOnLiveConnection(Begin begin)
{
    try {
        begin();
    } catch (const DbError& error) {
        if (error.cause() != DbError::Cause::ConnectionLost || !reopenWhenLost())
            throw;
        begin();
    }
}
