#pragma once

// Statements sent straight through libpq on the Qt driver's own connection
// (so inside its transaction): values bound as parameters in the extended
// protocol, never written into the statement's text.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;
class SqlDialect;

namespace PostgresCall {

// The '?' marks of a statement numbered as PostgreSQL's $1, $2 ...; quoted
// texts and names and comments stay as they are.
QByteArray numberedParams(const QString& sql);

// A value as a parameter in PostgreSQL's text form: a number as its shortest
// text that reads back the same, bytes as they are (sent in binary form).
QByteArray textOf(const QVariant& value);

// The values of one statement as libpq takes them; Null is a null pointer.
class Params
{
public:
    Params(const QVariantList& binds, const SqlDialect& dialect);
    int count() const { return int(m_values.size()); }
    const char* const* values() const { return m_values.data(); }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths, m_formats;
};

// Ends the results of a statement nobody read to its end (as the driver's own
// next statement would), so that the connection takes the next one.
void drainResults(pg_conn* connection);

// Why a call failed, in the driver's form (the server's message and its
// SQLSTATE in parentheses), and the SQLSTATE alone; `result` may be null.
QString reasonOf(pg_conn* connection, const pg_result* result);
QString codeOf(const pg_result* result);

struct ResultDeleter
{
    void operator()(pg_result* result) const;
};
using Result = std::unique_ptr<pg_result, ResultDeleter>;

// Whether the statement ran: it succeeded, with or without rows.
bool succeeded(const pg_result* result);

// The first column of the first row of a statement's result as the driver
// gives it: an integer column as a number, any other as text; Null without.
QVariant firstValue(const pg_result* result);

// Statements run again and again (every row an import writes, every
// look-up it reads) are prepared once per text on the session under a name
// of their own and then only executed: one round trip each, and the server
// parses and plans them once.
class Statements
{
public:
    // Runs the statement (with '?' marks) with its values; the result says
    // how it went.
    Result run(pg_conn* connection, const QString& sql, const Params& params);
    // Sends the statement for its rows to be taken as they come (libpq's
    // single-row mode); false when it could not be sent, with the server's
    // answer in `failed` when it refused to prepare it.
    bool send(pg_conn* connection, const QString& sql, const Params& params, Result& failed);
    // A run of the statement failed with `code`: one the server lost, or
    // can no longer run as prepared (its table changed its columns), is
    // prepared anew on its next run. True when it will be.
    bool failed(const QString& sql, const QString& code);
    // The session changed tables: every kept statement is prepared anew
    // (the old ones are freed outside a transaction).
    void retire();
    // The session ended: its statements went with it.
    void forget();

private:
    // The name the statement is kept under, prepared now when new; empty
    // when it runs unnamed (too many kept inside a transaction) or its
    // preparation failed (`failed` holds the server's answer).
    QByteArray nameOf(pg_conn* connection, const QString& sql, Result& failed);
    // Frees the server of retired statements, outside a transaction.
    void freeRetired(pg_conn* connection);

    std::unordered_map<QString, QByteArray> m_names;
    std::vector<QByteArray> m_retired;
    quint64 m_made = 0;
};

} // namespace PostgresCall
