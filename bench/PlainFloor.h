#pragma once

// The floor an import is measured against: what a plain program does to
// insert the same rows, straight through the engine's client library
// (libsqlite3 or libpq) on the fixture's connection, so that the session
// and its settings are the import's: one prepared INSERT per table, its
// values bound from numbers and UTF-8 bytes, one transaction, the new key
// read back where a later row names it (sqlite3_last_insert_rowid, or
// RETURNING on PostgreSQL).

#include "platform/db/Connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// One value bound to an insert: Null, a whole number, a real, or UTF-8
// text whose bytes the caller keeps until the insert has run.
struct Bind
{
    enum class Kind
    {
        Null,
        Whole,
        Real,
        Text
    };
    Kind kind = Kind::Null;
    qint64 whole = 0;
    double real = 0;
    const char* text = nullptr;
    int size = 0;

    Bind() = default;
    Bind(int value) : kind(Kind::Whole), whole(value) {}
    Bind(qint64 value) : kind(Kind::Whole), whole(value) {}
    Bind(double value) : kind(Kind::Real), real(value) {}
    Bind(const QByteArray& bytes)
        : kind(Kind::Text), text(bytes.constData()), size(int(bytes.size()))
    {}
};

class PlainFloor
{
public:
    explicit PlainFloor(Connection& db) : m_sqlite(db.sqliteHandle()), m_pg(db.postgresHandle()) {}
    ~PlainFloor()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        for (const std::string& name : m_names)
            PQclear(PQexec(m_pg, ("DEALLOCATE " + name).c_str()));
    }
    PlainFloor(const PlainFloor&) = delete;
    PlainFloor& operator=(const PlainFloor&) = delete;

    // The time of the run and today, as the program writes them.
    static QByteArray now()
    {
        return QDateTime::currentDateTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .toUtf8();
    }
    static QByteArray today()
    {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    }

    // SQLite takes the write lock at the start, as the program's writes do.
    void begin() { run(m_sqlite ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void commit() { run("COMMIT"); }

    // An INSERT with ? for its values; `key`: the identity column whose new
    // value insert() returns, or nullptr when none is needed.
    int prepare(const char* sql, const char* key = nullptr)
    {
        if (m_sqlite) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(m_sqlite, sql, -1, &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            m_statements.push_back(statement);
            return int(m_statements.size()) - 1;
        }
        std::string numbered;
        int count = 0;
        for (const char* c = sql; *c; ++c) {
            if (*c == '?')
                numbered += '$' + std::to_string(++count);
            else
                numbered += *c;
        }
        if (key)
            numbered += std::string(" RETURNING ") + key;
        const std::string name = "plain_floor_" + std::to_string(m_names.size());
        check(PQprepare(m_pg, name.c_str(), numbered.c_str(), count, nullptr), PGRES_COMMAND_OK);
        m_names.push_back(name);
        m_returns.push_back(key != nullptr);
        return int(m_names.size()) - 1;
    }

    // Runs the prepared insert with its values; the new key when it was asked for, else 0.
    qint64 insert(int statement, std::initializer_list<Bind> values)
    {
        return m_sqlite ? insertSqlite(m_statements[size_t(statement)], values)
                        : insertPg(size_t(statement), values);
    }

private:
    qint64 insertSqlite(sqlite3_stmt* statement, std::initializer_list<Bind> values)
    {
        int at = 0;
        for (const Bind& value : values) {
            ++at;
            switch (value.kind) {
            case Bind::Kind::Null:
                sqlite3_bind_null(statement, at);
                break;
            case Bind::Kind::Whole:
                sqlite3_bind_int64(statement, at, value.whole);
                break;
            case Bind::Kind::Real:
                sqlite3_bind_double(statement, at, value.real);
                break;
            case Bind::Kind::Text:
                sqlite3_bind_text(statement, at, value.text, value.size, SQLITE_STATIC);
                break;
            }
        }
        const int step = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (step != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_sqlite));
        return sqlite3_last_insert_rowid(m_sqlite);
    }

    // Values as text, numbers written into a buffer of their own.
    qint64 insertPg(size_t statement, std::initializer_list<Bind> values)
    {
        constexpr int kMost = 32;
        char numbers[kMost][32];
        const char* texts[kMost];
        int sizes[kMost];
        int at = 0;
        for (const Bind& value : values) {
            switch (value.kind) {
            case Bind::Kind::Null:
                texts[at] = nullptr;
                sizes[at] = 0;
                break;
            case Bind::Kind::Whole:
            case Bind::Kind::Real: {
                char* end = value.kind == Bind::Kind::Whole
                                ? std::to_chars(numbers[at], numbers[at] + 31, value.whole).ptr
                                : std::to_chars(numbers[at], numbers[at] + 31, value.real).ptr;
                *end = '\0';
                texts[at] = numbers[at];
                sizes[at] = int(end - numbers[at]);
                break;
            }
            case Bind::Kind::Text:
                texts[at] = value.text;
                sizes[at] = value.size;
                break;
            }
            ++at;
        }
        PGresult* result =
            PQexecPrepared(m_pg, m_names[statement].c_str(), at, texts, sizes, nullptr, 0);
        const bool returns = m_returns[statement];
        check(result, returns ? PGRES_TUPLES_OK : PGRES_COMMAND_OK, false);
        const qint64 key = returns ? std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10) : 0;
        PQclear(result);
        return key;
    }

    void run(const char* sql)
    {
        if (m_sqlite) {
            if (sqlite3_exec(m_sqlite, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            return;
        }
        check(PQexec(m_pg, sql), PGRES_COMMAND_OK);
    }

    void check(PGresult* result, ExecStatusType expected, bool clear = true)
    {
        if (PQresultStatus(result) != expected) {
            const std::string reason = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(reason);
        }
        if (clear)
            PQclear(result);
    }

    sqlite3* m_sqlite;
    PGconn* m_pg;
    std::vector<sqlite3_stmt*> m_statements; // SQLite
    std::vector<std::string> m_names;        // PostgreSQL: the prepared statements
    std::vector<bool> m_returns;             // and whether each returns its key
};

// The seconds a plain program takes to prepare its inserts and write its
// rows (`write`) in one transaction on the connection.
inline double plainFloorSeconds(Connection& connection,
                                const std::function<void(PlainFloor&)>& write)
{
    QElapsedTimer timer;
    timer.start();
    PlainFloor db(connection);
    db.begin();
    write(db);
    db.commit();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace bench
