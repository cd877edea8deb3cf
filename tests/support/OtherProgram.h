#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QVariantList>

struct sqlite3;
struct pg_conn;

namespace TestSupport {

// Another program that writes to a catalogue straight through the engine's
// client library (libsqlite3 or libpq), on a connection of its own: what it
// writes passes through none of this program's code.
class OtherProgram
{
public:
    explicit OtherProgram(const Connection::Params& params);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs one statement with its values bound to its "?" places (a null QVariant is NULL;
    // numbers are bound as numbers on SQLite, every value as text on
    // PostgreSQL, which reads it by its column); throws std::runtime_error.
    void exec(const QByteArray& sql, const QVariantList& values = {});

private:
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_pg = nullptr;
};

} // namespace TestSupport
