/*
 * Runs '?'-marked statements through libpq. numberedParams rewrites the marks, Params turns bound
 * values into libpq's parallel arrays, and Statements maps each statement text to a name prepared
 * on the server. Statements::run and send first end any unread results, then ask nameOf for a
 * name, which prepares the statement on first use. An empty name runs the statement unnamed
 * instead. At 256 kept names all are retired and deallocated once the connection is idle, and
 * failed drops a name the server lost so that the next run prepares it again.
 */
#include "platform/db/PostgresCall.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"

#include <libpq-fe.h>

#include <QLocale>

#include <cmath>

namespace PostgresCall {

namespace {

// PostgreSQL type oids of whole numbers.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23;

// The kept statements a session holds at most.
constexpr size_t kKept = 256;

// What the server says of a statement it lost (prepared statement missing)
// or can no longer run as prepared (cached plan changed its result type).
bool mustPrepareAgain(const QString& code)
{
    // SQLSTATE 26000 is the code for a missing prepared statement, and 0A000 is the code for a
    // cached plan whose result type changed.
    return code == QLatin1String("26000") || code == QLatin1String("0A000");
}

} // namespace

QByteArray numberedParams(const QString& sql)
{
    // code is indexed alongside sql, so it must be just as long; only a '?' that is still '?' in
    // it is a mark, so "a = ? AND b = '?'" becomes "a = $1 AND b = '?'".
    const QString code = SqlScan::codeOnly(sql);
    QString numbered;
    numbered.reserve(sql.size() + 16);
    int number = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (code[i] == u'?')
            numbered += u'$' + QString::number(++number);
        else
            numbered += sql[i];
    }
    return numbered.toUtf8();
}

QByteArray textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // These are the spellings PostgreSQL's float input reads for values that have no digits.
        if (std::isnan(number))
            return QByteArrayLiteral("NaN");
        if (std::isinf(number))
            return number > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // The shortest text that reads back the same double, e.g. 0.1 gives "0.1" rather than
        // "0.10000000000000001".
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

Params::Params(const QVariantList& binds, const SqlDialect& dialect)
{
    // The reserves keep m_texts from reallocating inside the loop while the pointers into it are
    // taken.
    const size_t count = size_t(binds.size());
    m_texts.reserve(count);
    m_values.reserve(count);
    m_lengths.reserve(count);
    m_formats.reserve(count);
    for (const QVariant& bind : binds) {
        const QVariant value = dialect.bindValue(bind);
        // A Null gets an empty text, a null pointer in m_values and length 0, which libpq takes as
        // SQL NULL.
        m_texts.push_back(value.isNull() ? QByteArray() : textOf(value));
        m_values.push_back(value.isNull() ? nullptr : m_texts.back().constData());
        m_lengths.push_back(int(m_texts.back().size()));
        // Bytes go as they are: their text form would need escaping.
        m_formats.push_back(value.typeId() == QMetaType::QByteArray ? 1 : 0);
    }
}

void drainResults(pg_conn* connection)
{
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
}

QString reasonOf(pg_conn* connection, const pg_result* result)
{
    // Without a result, the connection's last error stands in for the result's message.
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    QString reason = QString::fromUtf8(text);
    // The SQLSTATE is appended in parentheses, and trimming then strips outer whitespace such as a
    // trailing newline.
    if (const QString code = codeOf(result); !code.isEmpty())
        reason += QStringLiteral("(%1)").arg(code);
    return reason.trimmed();
}

QString codeOf(const pg_result* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

void ResultDeleter::operator()(pg_result* result) const
{
    PQclear(result);
}

bool succeeded(const pg_result* result)
{
    // A null result, e.g. when the call could not be sent, counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

QVariant firstValue(const pg_result* result)
{
    // Null is returned for no result, no rows, no columns or an SQL NULL in the first cell.
    if (!result || PQntuples(result) < 1 || PQnfields(result) < 1 || PQgetisnull(result, 0, 0))
        return {};
    const char* text = PQgetvalue(result, 0, 0);
    // Values come in text format, so integer oids are parsed from their digits.
    switch (PQftype(result, 0)) {
    case kInt2:
    case kInt4:
        return QByteArray(text).toInt();
    case kInt8:
        return QByteArray(text).toLongLong();
    default:
        return QString::fromUtf8(text, PQgetlength(result, 0, 0));
    }
}

Result Statements::run(pg_conn* connection, const QString& sql, const Params& params)
{
    // libpq refuses a new command while results of the last one are still pending.
    drainResults(connection);
    Result result;
    const QByteArray name = nameOf(connection, sql, result);
    // Here the result is set only by a failed preparation, and the server's answer is returned as
    // it is.
    if (result)
        return result;
    if (name.isEmpty())
        result.reset(PQexecParams(connection, numberedParams(sql).constData(), params.count(),
                                  nullptr, params.values(), params.lengths(), params.formats(), 0));
    else
        result.reset(PQexecPrepared(connection, name.constData(), params.count(), params.values(),
                                    params.lengths(), params.formats(), 0));
    // On SQLSTATE 26000 or 0A000 the name is dropped for the next run, while the caller still gets
    // this failed result.
    if (!succeeded(result.get()))
        failed(sql, codeOf(result.get()));
    return result;
}

bool Statements::send(pg_conn* connection, const QString& sql, const Params& params,
                      Result& failedPreparing)
{
    drainResults(connection);
    // As in run, a refused preparation is handed back through failedPreparing rather than being
    // sent.
    const QByteArray name = nameOf(connection, sql, failedPreparing);
    if (failedPreparing)
        return false;
    if (name.isEmpty())
        return PQsendQueryParams(connection, numberedParams(sql).constData(), params.count(),
                                 nullptr, params.values(), params.lengths(), params.formats(),
                                 0) == 1;
    return PQsendQueryPrepared(connection, name.constData(), params.count(), params.values(),
                               params.lengths(), params.formats(), 0) == 1;
}

bool Statements::failed(const QString& sql, const QString& code)
{
    if (!mustPrepareAgain(code))
        return false;
    // Left on the server: a failed transaction runs nothing more.
    m_names.erase(sql);
    return true;
}

void Statements::retire()
{
    // Names move to the retired list, to be deallocated by freeRetired.
    for (const auto& [sql, name] : m_names)
        m_retired.push_back(name);
    m_names.clear();
}

void Statements::forget()
{
    m_names.clear();
    m_retired.clear();
}

QByteArray Statements::nameOf(pg_conn* connection, const QString& sql, Result& failed)
{
    if (const auto kept = m_names.find(sql); kept != m_names.end())
        return kept->second;
    // At 256 kept names, all of them are retired at once rather than one by one.
    if (m_names.size() >= kKept)
        retire();
    freeRetired(connection);
    // While a transaction blocks deallocation, once 256 names are retired new statements run
    // unnamed.
    if (m_retired.size() >= kKept)
        return {}; // a long transaction: the server holds enough until it ends
    // m_made only grows, and forget does not reset it, so a name is never reused on a session.
    const QByteArray name = "vorn_" + QByteArray::number(++m_made);
    Result prepared(
        PQprepare(connection, name.constData(), numberedParams(sql).constData(), 0, nullptr));
    if (!succeeded(prepared.get())) {
        failed = std::move(prepared);
        return {};
    }
    m_names.emplace(sql, name);
    return name;
}

void Statements::freeRetired(pg_conn* connection)
{
    // Inside a transaction a failure would end it.
    if (m_retired.empty() || PQtransactionStatus(connection) != PQTRANS_IDLE)
        return;
    QByteArray deallocate;
    // Every DEALLOCATE goes in one batch, e.g. "DEALLOCATE vorn_1;DEALLOCATE vorn_2;", in a single
    // round trip.
    for (const QByteArray& name : m_retired)
        deallocate += "DEALLOCATE " + name + ';';
    // The list is cleared before the batch runs, and the batch's result is freed without being
    // examined.
    m_retired.clear();
    const Result freed(PQexec(connection, deallocate.constData()));
}

} // namespace PostgresCall
