/*
 * Gives a test a second writer that bypasses the program's own data layer. The constructor opens
 * the catalogue with sqlite3 or libpq depending on the engine, and exec runs one parameterised
 * statement on whichever handle is set, choosing the branch by m_sqlite. On SQLite the connection
 * also registers the UKRAINIAN collation that the catalogue's columns declare.
 */
#include "support/OtherProgram.h"

#include "platform/db/SqlOrder.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The catalogue's text columns are declared in the Ukrainian order: a
// program that writes rows into their indexes orders by it as well.
int ukrainianOrder(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    // A function-local static, so the collator is built once and shared by every call on every
    // connection.
    static const QCollator collator = ukrainianCollator();
    // SQLite hands the strings over as UTF-16 with lengths in bytes, so the counts are halved: 6
    // bytes is 3 characters.
    return compareUkrainian(collator,
                            QStringView(static_cast<const char16_t*>(left), leftBytes / 2),
                            QStringView(static_cast<const char16_t*>(right), rightBytes / 2));
}

} // namespace

namespace TestSupport {

OtherProgram::OtherProgram(const Connection::Params& params)
{
    if (params.engine == Engine::SQLite) {
        // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE, so a missing catalogue file fails
        // instead of being created empty.
        if (sqlite3_open_v2(params.file.toUtf8().constData(), &m_sqlite, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("the other program cannot open the catalogue");
        // While another connection holds the write lock, a statement retries for up to 10 s before
        // it fails as busy.
        sqlite3_busy_timeout(m_sqlite, 10000);
        sqlite3_create_collation_v2(m_sqlite, "UKRAINIAN", SQLITE_UTF16, nullptr, ukrainianOrder,
                                    nullptr);
        return;
    }
    QByteArray info = "host=" + params.host.toUtf8() + " port=" + QByteArray::number(params.port) +
                      " dbname=" + params.database.toUtf8() + " user=" + params.login.toUtf8();
    // The password goes into the connection string only when it is non-empty, so libpq otherwise
    // keeps to its usual defaults.
    if (!params.password.isEmpty())
        info += " password=" + params.password.toUtf8();
    m_pg = PQconnectdb(info.constData());
    if (PQstatus(m_pg) != CONNECTION_OK)
        throw std::runtime_error(std::string("the other program cannot connect: ") +
                                 PQerrorMessage(m_pg));
}

OtherProgram::~OtherProgram()
{
    // sqlite3_close_v2 does nothing on a null handle, so this also runs when the connection is
    // PostgreSQL.
    sqlite3_close_v2(m_sqlite);
    if (m_pg)
        PQfinish(m_pg);
}

void OtherProgram::exec(const QByteArray& sql, const QVariantList& values)
{
    if (m_sqlite) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_sqlite, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_sqlite));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            // SQLite numbers its parameters from 1, hence i + 1.
            if (value.isNull())
                sqlite3_bind_null(statement, i + 1);
            else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            else if (value.typeId() == QMetaType::Double)
                sqlite3_bind_double(statement, i + 1, value.toDouble());
            else
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
        }
        const int done = sqlite3_step(statement);
        // The statement is finalized before the result is checked, so it is released on both the
        // success and the error path.
        sqlite3_finalize(statement);
        if (done != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_sqlite));
        return;
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    // Reserving up front stops push_back from reallocating, which would leave the earlier
    // constData pointers dangling.
    texts.reserve(size_t(values.size()));
    for (const QVariant& value : values) {
        texts.push_back(value.toString().toUtf8());
        // A null pointer is libpq's NULL. A text is still pushed for a null value, so `texts` and
        // `pointers` stay index for index.
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    // libpq numbers its places: "?" is "$1", "$2", ... in order (the
    // statements given quote no question mark).
    QByteArray numbered;
    int place = 0;
    // Each ? is numbered in turn: "insert into t values (?, ?)" becomes "insert into t values ($1,
    // $2)".
    for (const char c : sql)
        numbered += c == '?' ? '$' + QByteArray::number(++place) : QByteArray(1, c);
    // Without parameter types every value is sent as text, and the server gives each one the type
    // its place requires.
    PGresult* result = PQexecParams(m_pg, numbered.constData(), int(values.size()), nullptr,
                                    pointers.data(), nullptr, nullptr, 0);
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // The message is copied before PQclear frees the result that owns it.
    const std::string error = PQresultErrorMessage(result);
    PQclear(result);
    if (!ok)
        throw std::runtime_error(error);
}

} // namespace TestSupport
