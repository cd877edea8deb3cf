#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/PackedRow.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlOrder.h"
#include "platform/db/SqlScan.h"
#include "platform/db/Transaction.h"
#include "platform/script/Expression.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <utility>

namespace {

enum Event
{
    ActiveEvent,
    StateEvent,
    DataEvent,
    RecordEvent,
    ScrollEvent
};

QStringList splitNames(const QString& names)
{
    QStringList list;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            list.append(name.trimmed());
    return list;
}

FieldType typeOfColumn(const ColumnMeta& column)
{
    switch (column.type) {
    case ColumnType::Integer:
        return column.key == KeyKind::Identity ? FieldType::AutoInc : FieldType::Integer;
    case ColumnType::Bit:
        return FieldType::Boolean;
    case ColumnType::Varchar:
        return FieldType::String;
    case ColumnType::Float:
        return FieldType::Float;
    case ColumnType::DateTime:
        return FieldType::DateTime;
    case ColumnType::Memo:
        return FieldType::Memo;
    }
    return FieldType::Unknown;
}

// SQLite's declared column type ("varchar(50)", "timestamp", ...).
FieldType typeOfDeclared(const QString& declared, int& size)
{
    const QString type = declared.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch match = sized.match(type);
    if (match.hasMatch())
        size = match.captured(1).toInt();
    if (type.startsWith(u"varchar") || type.startsWith(u"char") || type.startsWith(u"nvarchar"))
        return FieldType::String;
    if (type == u"text")
        return FieldType::Memo;
    if (type == u"smallint" || type == u"bit" || type == u"boolean")
        return FieldType::Boolean;
    if (type == u"bigint")
        return FieldType::LargeInt;
    if (type.startsWith(u"int"))
        return FieldType::Integer;
    if (type.startsWith(u"double") || type == u"float" || type == u"real" ||
        type.startsWith(u"numeric") || type.startsWith(u"decimal"))
        return FieldType::Float;
    if (type.startsWith(u"timestamp") || type.startsWith(u"date"))
        return FieldType::DateTime;
    return FieldType::Unknown;
}

// PostgreSQL type oids.
enum PgType
{
    PgBool = 16,
    PgBytea = 17,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgText = 25,
    PgOid = 26,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgChar = 1042,
    PgVarchar = 1043,
    PgDate = 1082,
    PgTimestamp = 1114,
    PgTimestampTz = 1184,
    PgNumeric = 1700,
};

// The types of PostgreSQL columns the schema uses; `length` is a text column's
// declared length (0 when none).
FieldType typeOfPostgres(int oid, int length, int& size)
{
    switch (oid) {
    case PgBool:
    case PgInt2: // bit columns
        return FieldType::Boolean;
    case PgInt4:
        return FieldType::Integer;
    case PgInt8:
        return FieldType::LargeInt;
    case PgFloat4:
    case PgFloat8:
    case PgNumeric:
        return FieldType::Float;
    case PgChar:
    case PgVarchar:
        size = qMax(0, length);
        return FieldType::String;
    case PgText:
        return FieldType::Memo;
    case PgDate:
    case PgTimestamp:
    case PgTimestampTz:
        return FieldType::DateTime;
    default:
        return FieldType::Unknown;
    }
}

// PostgreSQL type oids the schema uses, then the driver's value type.
FieldType typeOfDriverField(const QSqlField& field, Engine engine, int& size)
{
    if (engine == Engine::PostgreSQL) {
        const FieldType type = typeOfPostgres(field.typeID(), field.length(), size);
        if (type != FieldType::Unknown)
            return type;
    }
    switch (field.metaType().id()) {
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::LongLong:
        return engine == Engine::SQLite ? FieldType::Integer : FieldType::LargeInt;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

bool sameValue(const Field& field, const QVariant& a, const QVariant& b)
{
    const QVariant left = field.fromStored(a), right = field.fromStored(b);
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left == right;
}

// The bounds of the slices a long run of items is split into, one slice per
// core; a short run stays whole.
std::vector<size_t> sliceBounds(size_t count)
{
    constexpr size_t itemsPerSlice = 8192; // below this a thread costs more than it saves
    const size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const size_t slices = std::clamp<size_t>(count / itemsPerSlice, 1, cores);
    std::vector<size_t> bounds;
    for (size_t slice = 0; slice <= slices; ++slice)
        bounds.push_back(count * slice / slices);
    return bounds;
}

// Runs `work(begin, end)` for each slice, each on a thread of its own; the
// first exception a slice threw is thrown here.
void inSlices(const std::vector<size_t>& bounds,
              const std::function<void(size_t begin, size_t end)>& work)
{
    const size_t slices = bounds.size() - 1;
    std::vector<std::exception_ptr> errors(slices);
    const auto slice = [&](size_t index) {
        try {
            work(bounds[index], bounds[index + 1]);
        } catch (...) {
            errors[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (size_t index = 1; index < slices; ++index)
            workers.emplace_back(slice, index);
        slice(0);
    } // the workers join here
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// Sorts stably: each slice on its own thread, then neighbours merged.
template <typename Less>
void sortInSlices(std::vector<int>& items, const std::vector<size_t>& bounds, const Less& less)
{
    inSlices(bounds, [&](size_t begin, size_t end) {
        std::stable_sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end), less);
    });
    // The merges of one width touch separate runs: they run side by side.
    const size_t slices = bounds.size() - 1;
    for (size_t width = 1; width < slices; width *= 2) {
        std::vector<size_t> merges;
        for (size_t first = 0; first + width < slices; first += 2 * width)
            merges.push_back(first);
        std::vector<size_t> each(merges.size() + 1);
        std::iota(each.begin(), each.end(), size_t(0));
        inSlices(each, [&](size_t merge, size_t) {
            const size_t first = merges[merge];
            std::inplace_merge(
                items.begin() + qsizetype(bounds[first]),
                items.begin() + qsizetype(bounds[first + width]),
                items.begin() + qsizetype(bounds[std::min(first + 2 * width, slices)]), less);
        });
    }
}

} // namespace

// One field's value in the form Locate compares: texts (folded when case is
// ignored), date-times to the second, whole numbers exactly (64 bits) and
// other numbers each in a form of their own; several fields make one value
// of kind 'M' that keeps them apart.
struct Dataset::LocateValue
{
    char kind = 'N';    // N Null, S text, D date-time, I whole number, F number, M several fields
    double number = 0;  // F: the number
    qint64 integer = 0; // I: the number; D: seconds since the start of the julian calendar
    QString text;

    bool operator==(const LocateValue& other) const
    {
        return kind == other.kind && number == other.number && integer == other.integer &&
               text == other.text;
    }
    // Appended to the value of several fields, with lengths so no field's
    // value can stand in for a neighbour's.
    void appendTo(QString& joined) const
    {
        joined += QLatin1Char(kind) + QString::number(number, 'g', 17) + u'/' +
                  QString::number(integer) + u':' + QString::number(text.size()) + u':' + text;
    }
    friend size_t qHash(const LocateValue& value, size_t seed = 0)
    {
        return qHashMulti(seed, value.kind, value.number, value.integer, value.text);
    }

    static LocateValue ofText(const QString& text, bool caseInsensitive)
    {
        return {'S', 0, 0, caseInsensitive ? text.toLower() : text};
    }
    static LocateValue ofMoment(qint64 julianDay, int msecs)
    {
        return {'D', 0, julianDay * 86400 + msecs / 1000, {}};
    }
    static LocateValue ofInteger(qint64 value) { return {'I', 0, value, {}}; }
    // A number a whole-number field holds: exact when whole, else as it is
    // (it then equals no whole number, as in the engine).
    static LocateValue ofWhole(double value)
    {
        if (std::isfinite(value) && value == std::trunc(value) && value >= -0x1p63 &&
            value < 0x1p63)
            return ofInteger(qint64(value));
        return {'F', value, 0, {}};
    }
    // The key of a value of the field's type (or stored as the database gives it).
    static LocateValue of(const Field& field, const QVariant& stored, bool caseInsensitive)
    {
        const QVariant value = field.fromStored(stored);
        if (value.isNull())
            return {};
        if (field.IsText() || field.DataType() == FieldType::Unknown ||
            (field.DataType() == FieldType::DateTime && value.typeId() == QMetaType::QString))
            return ofText(value.toString(), caseInsensitive);
        if (field.DataType() == FieldType::DateTime) {
            const QDateTime moment = value.toDateTime();
            return ofMoment(moment.date().toJulianDay(), moment.time().msecsSinceStartOfDay());
        }
        if (field.DataType() == FieldType::Float)
            return {'F', value.toDouble(), 0, {}};
        if (value.typeId() == QMetaType::Double)
            return ofWhole(value.toDouble());
        return ofInteger(value.toLongLong());
    }
};

// Every row's key for one list of fields, by row (not view position), so
// that it holds while only the filter changes and is updated by a post.
struct Dataset::LocateIndex
{
    QList<Field*> fields;
    bool caseInsensitive = false;
    QMultiHash<LocateValue, int> rows;
};

// A record being inserted or edited, as it stood at some moment.
struct Dataset::PendingRecord
{
    DatasetState state = DatasetState::Browse;
    QVariantList buffer, original;
    bool modified = false;
    int insertAt = -1;
    int beganAt = 0; // the transaction depth its insert or edit began at
};

struct Dataset::Impl
{
    script::Expression filter;
    QList<QPair<QString, int>> filterColumns; // identifier -> stored column
    // Locate indexes by "fields|case", built when the same look-up repeats;
    // look-ups before that scan the rows.
    QHash<QString, std::shared_ptr<LocateIndex>> locateIndexes;
    // The table whose columns the fields were last bound to by a read.
    QString fieldsReadFrom;
    // What the fields were last bound from (bindingSignature), and whether
    // a first row's value gave a field its type then.
    BindingSignature boundSignature;
    bool typedByValues = true;
    QHash<QString, int> locateScans;
    QHash<QString, LookupPlan> lookupPlans; // by the field names as spelt
    std::vector<int> rowToView;             // view position of each row, -1 when filtered out
    bool rowToViewValid = false;
    QHash<QString, Field*> fieldBySpelling; // the first field of each name, as spelt
    QSet<QString> updateColumns;            // lower-case columns of the update table
    QString identityColumn;
    const TableMeta* updateColumnsOf = nullptr; // the description they were read from
    QString updateColumnsTable;
    QVariantList lastLinkValues;
    std::unique_ptr<RowArena> arena; // where the snapshot's packed rows live
    QByteArray readStamp;            // the connection's change stamp before the last read
    // The open transaction levels (by depth, the deepest last) that rows
    // held here were read, written or taken in at.
    std::vector<int> rowLevels;
    // The pending record as each open level first changed it, for that
    // level's rollback (by depth, the deepest last).
    std::vector<std::pair<int, PendingRecord>> keptRecords;
    int pendingDepth = 0;       // the transaction depth the pending record began at
    bool droppedRecord = false; // dropped by a rollback, not yet told
    quint64 readGeneration = 0; // the connection's generation at the last read
};

namespace {

using SqlScan::codeOnly;
using SqlScan::depths;

// Drops the date-order statements a text may begin with (the engines read ISO
// dates) and the semicolons that may end it.
QString singleStatement(QString text)
{
    static const QRegularExpression dateOrder(
        QStringLiteral("^\\s*SET\\s+DATEFORMAT\\s+\\w+\\s*;?"),
        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch m = dateOrder.match(text); m.hasMatch(); m = dateOrder.match(text))
        text.remove(0, m.capturedLength());
    text = text.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return text;
}

// Whether every quote, comment and parenthesis the text opens also closes in
// it, no parenthesis closes one it did not open and no ";" starts another
// statement: only such a text stays inside the sub-select it is put in.
bool isSelfContained(const QString& text)
{
    bool closed = false;
    const QString code = codeOnly(text, &closed);
    if (!closed)
        return false;
    int depth = 0;
    for (const QChar c : code) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        } else if (c == u';') {
            return false;
        }
    }
    return depth == 0;
}

// A statement split at its own ORDER BY (the last one outside parentheses):
// the terms, and the statement without the clause when nothing follows the
// terms (a LIMIT after them needs the clause where it stands).
struct OrderSplit
{
    QString body;
    QString terms;
};

OrderSplit splitOrder(const QString& statement)
{
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype clause = -1, termsAt = -1;
    for (auto it = orderBy.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (depth[m.capturedStart()] == 0) {
            clause = m.capturedStart();
            termsAt = m.capturedEnd();
        }
    }
    if (clause < 0)
        return {statement, {}};
    static const QRegularExpression tail(QStringLiteral("\\b(LIMIT|OFFSET|FETCH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = tail.globalMatch(code, termsAt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (depth[m.capturedStart()] == 0)
            return {statement, statement.mid(termsAt, m.capturedStart() - termsAt)};
    }
    return {statement.left(clause), statement.mid(termsAt)};
}

// Order terms as the query around a sub-select reads them: the sub-select's
// columns keep their names, not the table names or aliases that qualified them.
QString unqualified(const QString& terms)
{
    static const QRegularExpression qualifier(
        QStringLiteral("(?<![\\w.])(?:[A-Za-z_]\\w*\\s*\\.\\s*)+(?=[A-Za-z_\"])"));
    const QString code = codeOnly(terms);
    QString out = terms;
    QList<QRegularExpressionMatch> found;
    for (auto it = qualifier.globalMatch(code); it.hasNext();)
        found.prepend(it.next());
    for (const QRegularExpressionMatch& m : std::as_const(found))
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

// Field values of one row for a filter expression.
class RowResolver : public script::Resolver
{
public:
    using Getter = std::function<QVariant(int column)>;
    RowResolver(const Dataset& dataset, Getter getter)
        : m_dataset(dataset), m_getter(std::move(getter))
    {}
    bool identifier(const QString& name, QVariant& value) const override
    {
        const Field* field = m_dataset.FindField(name);
        if (!field || field->Index() < 0)
            return false;
        value = field->fromStored(m_getter(m_dataset.storedColumn(*field)));
        return true;
    }

private:
    const Dataset& m_dataset;
    Getter m_getter;
};

// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (with `fractions`, also
// "YYYY-MM-DD HH:MM:SS.ffffff") as a day and a time of day, without a time
// zone: the text is the wall-clock time the database holds.
bool parseIsoText(const char* text, int bytes, qint64& julianDay, int& msecs,
                  bool fractions = false)
{
    int fraction = 0;
    if (fractions && bytes > 20 && bytes <= 26 && text[19] == '.') {
        int scale = 1000000;
        for (int i = 20; i < bytes; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            scale /= 10;
            fraction += (text[i] - '0') * scale;
        }
        bytes = 19;
    }
    if ((bytes != 10 && bytes != 19) || text[4] != '-' || text[7] != '-' ||
        (bytes == 19 && (text[10] != ' ' || text[13] != ':' || text[16] != ':')))
        return false;
    // The number two digits at `at` make, or -1 when either is none.
    const auto twoDigits = [text](int at) {
        const unsigned tens = unsigned(uchar(text[at])) - '0';
        const unsigned ones = unsigned(uchar(text[at + 1])) - '0';
        return tens > 9 || ones > 9 ? -1 : int(tens * 10 + ones);
    };
    const int century = twoDigits(0), yearOfCentury = twoDigits(2);
    const int hour = bytes == 19 ? twoDigits(11) : 0;
    const int minute = bytes == 19 ? twoDigits(14) : 0;
    const int second = bytes == 19 ? twoDigits(17) : 0;
    if (century < 0 || yearOfCentury < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 ||
        !WallClock::julianDayOf(century * 100 + yearOfCentury, twoDigits(5), twoDigits(8),
                                julianDay))
        return false;
    msecs = ((hour * 60 + minute) * 60 + second) * 1000 + std::min((fraction + 500) / 1000, 999);
    return true;
}

// Adds a row read to the rows of a snapshot. Once a read proves long, room
// for many more rows is taken at once: the kernel maps only the pages the
// rows reach, and the rows are not copied and faulted in anew each time the
// list doubles.
template <typename Row> void appendRead(std::vector<Row>& rows, Row&& row)
{
    constexpr size_t longRead = 4096, roomAhead = size_t(1) << 20;
    if (rows.size() == rows.capacity() && rows.size() >= longRead)
        rows.reserve(std::max(rows.size() * 2, roomAhead));
    rows.push_back(std::move(row));
}

// The '?' marks of a statement numbered as PostgreSQL's $1, $2 ...; quoted
// texts and names and comments stay as they are.
QByteArray numberedParams(const QString& sql)
{
    const QString code = codeOnly(sql);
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

// A bound value as PostgreSQL's text form; a null pointer stands for Null.
QByteArray postgresText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// A PostgreSQL query read in single-row mode; whatever it leaves unread is
// drained, so the connection is ready for the next statement however the read ends.
struct PostgresRead
{
    PGconn* connection;
    PGresult* result = nullptr;
    ~PostgresRead()
    {
        PQclear(result);
        while (PGresult* rest = PQgetResult(connection))
            PQclear(rest);
    }
    void next()
    {
        PQclear(result);
        result = PQgetResult(connection);
    }
    ExecStatusType status() const { return result ? PQresultStatus(result) : PGRES_FATAL_ERROR; }
    // The error of the read, told as the connection tells its statements'.
    DbError error(Connection& owner) const
    {
        const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
        QString reason = QString::fromUtf8(text);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (state)
            reason += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
        return owner.failure(reason.trimmed(), QString::fromLatin1(state));
    }
};

// One PostgreSQL text value into a packed row, converted by the column's type
// without a time-zone look-up: timestamps are wall-clock texts.
void packPostgresValue(RowPacker& packer, int oid, const char* text, int bytes)
{
    switch (oid) {
    case PgInt2:
    case PgInt4:
    case PgInt8:
    case PgOid: {
        qint64 value = 0;
        if (std::from_chars(text, text + bytes, value).ec == std::errc())
            return packer.addInteger(value);
        break;
    }
    case PgFloat4:
    case PgFloat8:
    case PgNumeric: {
        double value = 0;
        if (std::from_chars(text, text + bytes, value).ec == std::errc())
            return packer.addFloat(value);
        return packer.addFloat(QByteArray(text, bytes).toDouble()); // NaN, Infinity
    }
    case PgBool:
        return packer.addBoolean(bytes > 0 && text[0] == 't');
    case PgDate:
    case PgTimestamp: {
        qint64 day;
        int msecs;
        if (parseIsoText(text, bytes, day, msecs, true))
            return packer.addDateTime(day, msecs);
        break;
    }
    case PgTimestampTz: {
        QString iso = QString::fromLatin1(text, bytes);
        if (iso.size() > 3 && (iso[iso.size() - 3] == u'+' || iso[iso.size() - 3] == u'-'))
            iso += QStringLiteral(":00");
        // A moment: the workstation's wall-clock time of it.
        const QDateTime local = QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime();
        return packer.addValue(QDateTime(local.date(), local.time(), Qt::UTC));
    }
    case PgBytea: {
        size_t length = 0;
        unsigned char* bytesOut =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        packer.addValue(QByteArray(reinterpret_cast<const char*>(bytesOut), qsizetype(length)));
        PQfreemem(bytesOut);
        return;
    }
    default:
        break;
    }
    packer.addUtf8(text, bytes); // texts stay in the server's UTF-8
}

// A SQLite statement finalised however the read ends.
// A statement the connection keeps is reset for its next read; one of the
// read's own is finalized.
struct StatementGuard
{
    sqlite3_stmt* statement = nullptr;
    bool kept = false;
    ~StatementGuard()
    {
        if (kept) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        } else {
            sqlite3_finalize(statement);
        }
    }
};

} // namespace

Dataset::Dataset(ComponentKind component, QObject* parent)
    : QObject(parent), m_component(component),
      m_kind(component == ComponentKind::EngineTable || component == ComponentKind::AdoTable
                 ? DatasetKind::Table
                 : DatasetKind::Query),
      m_impl(std::make_unique<Impl>())
{}

Dataset::~Dataset()
{
    if (m_masterSource)
        m_masterSource->removeDetail(this);
    if (m_paramSource)
        m_paramSource->removeDetail(this);
}

// --- source -----------------------------------------------------------------

void Dataset::setConnection(Connection* connection)
{
    m_connection = connection;
}

void Dataset::setTableName(const QString& table)
{
    m_tableName = SqlDialect::plainTableName(table);
    m_kind = DatasetKind::Table;
}

void Dataset::setCommandText(const QString& text)
{
    m_commandText = text;
    if (m_kind == DatasetKind::Table)
        m_kind = DatasetKind::Query;
}

void Dataset::setRowRestriction(const QString& condition)
{
    m_rowRestriction = condition.trimmed();
}

void Dataset::setUpdateTable(const QString& table, const QString& keyFields)
{
    m_updateTable = SqlDialect::plainTableName(table);
    m_keyFields = splitNames(keyFields);
}

QString Dataset::effectiveUpdateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return m_kind == DatasetKind::Table ? m_tableName : QString();
}

QStringList Dataset::KeyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    const TableMeta* meta = tableMeta(effectiveUpdateTable());
    return meta ? meta->keyColumns() : QStringList();
}

void Dataset::setIndexName(const QString& name)
{
    m_indexName = name;
    m_indexFieldNames.clear();
    if (Active() && m_kind == DatasetKind::Table)
        reloadKeepingRow();
}

void Dataset::setIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (Active() && m_kind == DatasetKind::Table)
        reloadKeepingRow();
}

// --- parameters ---------------------------------------------------------------

QStringList Dataset::ParamNames() const
{
    QStringList names;
    SqlDialect::positionalParams(m_commandText, names);
    names.removeDuplicates();
    return names;
}

QVariant Dataset::ParamValue(const QString& name) const
{
    return m_params.value(name.toLower());
}

void Dataset::setParamValue(const QString& name, const QVariant& value)
{
    m_params.insert(name.toLower(), value);
}

// --- master-detail ------------------------------------------------------------

void Dataset::setMasterSource(DataSource* master, const QString& masterFields,
                              const QString& detailFields)
{
    const QStringList masterList = splitNames(masterFields);
    const QStringList detailList = detailFields.isEmpty() ? masterList : splitNames(detailFields);
    if (detailList.size() != masterList.size())
        throw DbError(QStringLiteral("Кількість полів зв'язку головного й підлеглого наборів "
                                     "даних різна."));
    if (m_masterSource)
        m_masterSource->removeDetail(this);
    m_masterSource = master;
    m_masterFields = masterFields;
    m_masterFieldList = masterList;
    m_detailFieldList = detailList;
    if (m_masterSource)
        m_masterSource->addDetail(this);
}

void Dataset::setDataSource(DataSource* master)
{
    if (m_paramSource)
        m_paramSource->removeDetail(this);
    m_paramSource = master;
    if (m_paramSource)
        m_paramSource->addDetail(this);
}

void Dataset::masterSourceGone(DataSource* source)
{
    if (m_masterSource == source)
        m_masterSource = nullptr;
    if (m_paramSource == source)
        m_paramSource = nullptr;
}

QVariantList Dataset::masterLinkValues() const
{
    QVariantList values;
    Dataset* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (const QString& name : m_masterFieldList) {
        const Field* field = master && master->Active() ? master->FindField(name) : nullptr;
        values.append(field && field->Index() >= 0 ? field->Value() : QVariant());
    }
    return values;
}

void Dataset::fillParamsFromMaster()
{
    Dataset* master = m_paramSource ? m_paramSource->dataSet() : nullptr;
    if (!master || !master->Active())
        return;
    for (const QString& name : ParamNames())
        if (const Field* field = master->FindField(name); field && field->Index() >= 0)
            setParamValue(name, field->Value());
}

bool Dataset::paramsFollowMaster(const Dataset& master) const
{
    for (const QString& name : ParamNames())
        if (const Field* field = master.FindField(name);
            field && field->Index() >= 0 && !(field->Value() == ParamValue(name)))
            return false;
    return true;
}

void Dataset::masterChanged(int event, Field* field)
{
    if (!Active())
        return;
    if (event == RecordEvent && field) {
        const bool isLink = m_masterFieldList.contains(field->FieldName(), Qt::CaseInsensitive);
        if (!isLink)
            return;
    }
    if (m_paramSource) {
        Dataset* master = m_paramSource->dataSet();
        if (!master || !master->Active() || event == RecordEvent || event == StateEvent)
            return;
        // A scroll that leaves the parameters as they are (a Locate landing on
        // the row it stood on, the scroll after a post) reads nothing again.
        if (event == ScrollEvent && m_state == DatasetState::Browse && paramsFollowMaster(*master))
            return;
        // Nor does the master's post that leaves them as they are.
        if (event == DataEvent && master->m_notifyingPost && m_state == DatasetState::Browse &&
            paramsFollowMaster(*master))
            return;
        Close();
        fillParamsFromMaster();
        Open();
        return;
    }
    if (!m_masterSource)
        return;
    const QVariantList link = masterLinkValues();
    if ((event == StateEvent || event == RecordEvent) && link == m_impl->lastLinkValues)
        return;
    // The master's own row written: a link it left as it was leaves this
    // list's rows as they were (a new key came with the state's change).
    if (event == DataEvent && m_masterSource->dataSet()->m_notifyingPost &&
        link == m_impl->lastLinkValues)
        return;
    // The same for a scroll that leaves the link as it is.
    if (event == ScrollEvent && m_state == DatasetState::Browse && link == m_impl->lastLinkValues)
        return;
    CheckBrowseMode();
    readRows();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty(), true);
}

// --- filter -------------------------------------------------------------------

void Dataset::setFilter(const QString& text)
{
    m_filterText = text;
    applyFilterChange();
}

void Dataset::setFiltered(bool filtered)
{
    m_filtered = filtered;
    applyFilterChange();
}

void Dataset::setFilterCaseInsensitive(bool caseInsensitive)
{
    m_filterCaseInsensitive = caseInsensitive;
    applyFilterChange();
}

bool Dataset::filtering() const
{
    return m_filtered && !m_impl->filter.isEmpty();
}

void Dataset::parseFilter()
{
    m_impl->filter = script::Expression();
    if (!m_filtered || m_filterText.trimmed().isEmpty())
        return;
    script::ParseOptions options;
    options.filterSyntax = true;
    options.caseInsensitive = m_filterCaseInsensitive;
    m_impl->filter = script::Expression::parse(m_filterText, options);
}

void Dataset::applyFilterChange()
{
    if (!Active()) {
        m_impl->filter = script::Expression();
        return;
    }
    CheckBrowseMode();
    parseFilter();
    rebuildView();
    notify(DataEvent);
    First();
}

bool Dataset::passesFilter(const Row& row) const
{
    const RowResolver resolver(*this, [this, &row](int column) { return cell(row, column); });
    const QVariant result = m_impl->filter.evaluate(resolver);
    return !result.isNull() && result.toBool();
}

// --- fields -------------------------------------------------------------------

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    if (Active())
        throw DbError(QStringLiteral("Обчислюване поле додається лише до закритого набору даних."));
    auto field = std::unique_ptr<Field>(new Field(this, name, type));
    field->m_calculated = true;
    field->m_size = size;
    Field& added = *field;
    m_fields.push_back(std::move(field));
    return added;
}

void Dataset::setFieldSize(const QString& name, int size)
{
    m_impl->boundSignature = {};
    m_fixedSizes.insert(name.toLower(), size);
    if (Field* field = FindField(name)) {
        field->m_size = size;
        field->m_displayWidth = size;
    }
}

void Dataset::setFieldDisplayFormat(const QString& name, const QString& format)
{
    m_impl->boundSignature = {};
    m_displayFormats.insert(name.toLower(), format);
    if (Field* field = FindField(name))
        field->setDisplayFormat(format);
}

void Dataset::throwFieldIndex(int index) const
{
    throw DbError(QStringLiteral("Номер поля %1 поза межами.").arg(index));
}

Field* Dataset::FindField(const QString& name) const
{
    // Most callers spell the name as the schema does: found without folding it.
    if (Field* field = m_impl->fieldBySpelling.value(name, nullptr))
        return field;
    return m_fieldByName.value(name.toLower(), nullptr);
}

Field& Dataset::FieldByName(const QString& name) const
{
    Field* field = FindField(name);
    if (!field)
        throw DbError(QStringLiteral("Поле '%1' не знайдено.").arg(name));
    return *field;
}

QStringList Dataset::FieldNames() const
{
    QStringList names;
    for (const Field* field : m_fieldOrder)
        names.append(field->FieldName());
    return names;
}

int Dataset::storedColumn(const Field& field) const
{
    return field.m_column;
}

const TableMeta* Dataset::tableMeta(const QString& table) const
{
    const MetaCatalog* catalog = m_connection ? m_connection->catalog() : nullptr;
    return catalog && !table.isEmpty() ? catalog->table(table) : nullptr;
}

QList<const TableMeta*> Dataset::metaSources() const
{
    QList<const TableMeta*> metas;
    const auto add = [&metas](const TableMeta* meta) {
        if (meta && !metas.contains(meta))
            metas.append(meta);
    };
    add(tableMeta(effectiveUpdateTable()));
    add(tableMeta(m_tableName));
    if (m_kind != DatasetKind::Table && m_connection && m_connection->catalog()) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        for (const QRegularExpressionMatch& match : word.globalMatch(m_commandText))
            add(m_connection->catalog()->table(match.captured()));
    }
    return metas;
}

struct Dataset::ResultColumn
{
    QString name;
    QString declaredType; // SQLite's declared type, or empty
    QSqlField driverField;
    FieldType valueType = FieldType::Unknown; // from the first row, for expressions
    int postgresType = 0;                     // the column's type oid when read through libpq
    int postgresLength = 0;                   // a text column's declared length
};

// What decides the fields of a read: the same result columns of the same
// statement bind the same fields, so a list read again (a detail on each
// move of its master) keeps those it has. The first row's value types count
// only where they gave a field its type last time.
Dataset::BindingSignature Dataset::bindingSignature(const QList<ResultColumn>& columns) const
{
    BindingSignature signature{int(m_kind),
                               m_tableName,
                               m_commandText,
                               m_updateTable,
                               m_impl->updateColumns.size(),
                               m_connection ? m_connection->catalog() : nullptr,
                               m_fields.size(),
                               {}};
    signature.columns.reserve(size_t(columns.size()));
    for (const ResultColumn& column : columns)
        signature.columns.push_back(
            {column.name, column.declaredType, m_impl->typedByValues ? int(column.valueType) : 0,
             column.postgresType, column.postgresLength, column.driverField.metaType().id()});
    return signature;
}

void Dataset::bindFields(const QList<ResultColumn>& columns)
{
    if (!m_fieldOrder.empty() && bindingSignature(columns) == m_impl->boundSignature)
        return;
    bool typedByValues = false;
    const QList<const TableMeta*> metas = metaSources();
    const TableMeta* updateMeta = tableMeta(effectiveUpdateTable());

    // Reuse the field objects of an earlier open by name, in order, so that
    // pointers callers keep stay valid.
    QHash<QString, QList<Field*>> unused;
    std::vector<Field*> calculated;
    for (const auto& field : m_fields) {
        field->m_index = field->m_column = -1;
        if (field->m_calculated)
            calculated.push_back(field.get());
        else
            unused[field->m_name.toLower()].append(field.get());
    }
    m_fieldOrder.clear();
    m_fieldByName.clear();
    m_impl->fieldBySpelling.clear();
    m_impl->lookupPlans.clear();
    m_storedColumns = int(columns.size());
    for (int i = 0; i < m_storedColumns; ++i) {
        const ResultColumn& result = columns[i];
        QString name = result.name;
        const ColumnMeta* column = nullptr;
        bool fromUpdateTable = false;
        for (const TableMeta* meta : metas)
            if ((column = meta->column(name))) {
                fromUpdateTable = meta == updateMeta || meta == tableMeta(m_tableName);
                break;
            }
        int size = 0;
        FieldType type;
        if (column) {
            name = column->name;
            type = typeOfColumn(*column);
            size = column->size;
        } else {
            name = spellingInText(name);
            type = typeOfDeclared(result.declaredType, size);
            if (type == FieldType::Unknown && result.postgresType != 0)
                type = typeOfPostgres(result.postgresType, result.postgresLength, size);
            if (type == FieldType::Unknown)
                type = typeOfDriverField(result.driverField, m_connection->engine(), size);
            if (type == FieldType::Unknown) {
                type = result.valueType;
                typedByValues = true;
            }
        }
        Field* field = nullptr;
        QList<Field*>& candidates = unused[name.toLower()];
        if (!candidates.isEmpty()) {
            field = candidates.takeFirst();
        } else {
            m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, type)));
            field = m_fields.back().get();
        }
        field->m_name = name;
        field->m_type = type;
        if (!field->m_sizeFixed)
            field->m_size = size;
        if (const auto fixed = m_fixedSizes.constFind(name.toLower()); fixed != m_fixedSizes.cend())
            field->m_size = field->m_displayWidth = *fixed;
        if (const auto format = m_displayFormats.constFind(name.toLower());
            format != m_displayFormats.cend())
            field->setDisplayFormat(*format);
        if (column)
            field->m_money = column->money;
        field->m_required =
            column && fromUpdateTable && column->required && column->key != KeyKind::Identity;
        field->m_outsideUpdateTable =
            !m_impl->updateColumns.isEmpty() && !m_impl->updateColumns.contains(name.toLower());
        field->m_index = i;
        field->m_column = i;
        m_fieldOrder.push_back(field);
    }
    for (Field* field : calculated) {
        field->m_index = int(m_fieldOrder.size());
        field->m_column = int(m_fieldOrder.size());
        m_fieldOrder.push_back(field);
    }
    for (Field* field : m_fieldOrder)
        if (!m_fieldByName.contains(field->m_name.toLower())) {
            m_fieldByName.insert(field->m_name.toLower(), field);
            m_impl->fieldBySpelling.insert(field->m_name, field);
        }
    // Taken after the binding, which tells whether values gave fields their types.
    m_impl->typedByValues = typedByValues;
    m_impl->boundSignature = bindingSignature(columns);
    // Fields of an earlier open that this result lacks stay reachable by name for
    // callers holding them, but read as unbound.
}

QString Dataset::spellingInText(const QString& name) const
{
    if (m_commandText.isEmpty())
        return name;
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = word.match(m_commandText);
    return match.hasMatch() ? match.captured() : name;
}

void Dataset::loadUpdateColumns(const TableMeta* updateMeta)
{
    const QString table = effectiveUpdateTable();
    // The catalogue's description of a table does not change: read once.
    if (updateMeta && updateMeta == m_impl->updateColumnsOf && table == m_impl->updateColumnsTable)
        return;
    m_impl->updateColumnsOf = updateMeta;
    m_impl->updateColumnsTable = table;
    m_impl->updateColumns.clear();
    m_impl->identityColumn.clear();
    if (table.isEmpty())
        return;
    if (updateMeta) {
        for (const ColumnMeta& column : updateMeta->columns) {
            m_impl->updateColumns.insert(column.name.toLower());
            if (column.key == KeyKind::Identity)
                m_impl->identityColumn = column.name;
        }
        return;
    }
    const QSqlRecord record = m_connection->database().record(table);
    for (int i = 0; i < record.count(); ++i)
        m_impl->updateColumns.insert(record.fieldName(i).toLower());
}

// --- reading ------------------------------------------------------------------

QString Dataset::orderByClause() const
{
    QStringList terms;
    if (!m_indexName.isEmpty()) {
        const TableMeta* meta = tableMeta(m_tableName);
        const IndexMeta* index = meta ? meta->index(m_indexName) : nullptr;
        if (!index)
            throw DbError(QStringLiteral("Індекс '%1' таблиці %2 не знайдено.")
                              .arg(m_indexName, m_tableName));
        terms = index->fields;
    } else {
        terms = splitNames(m_indexFieldNames);
    }
    if (terms.isEmpty())
        return QString();
    const SqlDialect& dialect = m_connection->dialect();
    const TableMeta* meta = tableMeta(m_tableName);
    QStringList order;
    for (const QString& term : terms) {
        QStringList words = term.split(u' ', Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        const ColumnMeta* column = meta ? meta->column(name) : nullptr;
        QString expr = dialect.quoteName(name);
        if (column && (column->type == ColumnType::Varchar || column->type == ColumnType::Memo))
            expr = dialect.collated(expr);
        if (!words.isEmpty())
            expr += u' ' + words.join(u' ');
        order.append(expr);
    }
    return QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString Dataset::selectSql(QVariantList& binds) const
{
    const SqlDialect& dialect = m_connection->dialect();
    if (m_kind == DatasetKind::Table) {
        if (m_tableName.isEmpty())
            throw DbError(QStringLiteral("Не задано таблицю набору даних %1.").arg(objectName()));
        QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteName(m_tableName);
        if (m_masterSource) {
            QStringList conditions;
            for (const QString& field : m_detailFieldList)
                conditions.append(dialect.quoteName(field) + QStringLiteral(" = ?"));
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
            binds = m_impl->lastLinkValues;
        }
        return sql + orderByClause();
    }
    if (m_masterSource)
        throw DbError(QStringLiteral("Запит %1 бере значення головного набору даних через "
                                     "параметри, а не через поля зв'язку.")
                          .arg(objectName()));
    if (m_commandText.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задано текст запиту набору даних %1.").arg(objectName()));
    QStringList names;
    if (m_rowRestriction.isEmpty()) {
        const QString sql = SqlDialect::positionalParams(m_commandText, names);
        for (const QString& name : names)
            binds.append(ParamValue(name));
        return sql;
    }
    // The rows of a sub-select come in no order: the list's own order is
    // applied around it. Line breaks end a comment a part may finish with.
    const OrderSplit order = splitOrder(restrictableText());
    QString sql = QStringLiteral("SELECT * FROM (\n%1\n) r WHERE %2")
                      .arg(SqlDialect::positionalParams(order.body, names), m_rowRestriction);
    if (!order.terms.trimmed().isEmpty())
        sql += QStringLiteral("\nORDER BY ") +
               SqlDialect::positionalParams(unqualified(order.terms), names) + u'\n';
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return sql;
}

// The command text as one statement that cannot reach out of the sub-select
// of the row restriction; anything else is refused rather than read unrestricted.
QString Dataset::restrictableText() const
{
    const QString statement = singleStatement(m_commandText);
    if (statement.isEmpty() || !isSelfContained(statement))
        throw DbError(QStringLiteral("Текст запиту набору даних %1 не є одним завершеним запитом.")
                          .arg(objectName()));
    return statement;
}

void Dataset::readRows()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    m_connection->reopenWhenLost();
    if (m_masterSource)
        m_impl->lastLinkValues = masterLinkValues();
    QVariantList binds;
    const QString sql = m_connection->orderedAlike(selectSql(binds));
    invalidateIndexes();
    // Taken before the read: a commit in between makes the next stamp differ.
    m_impl->readStamp = m_tracksChanges ? m_connection->changeStamp() : QByteArray();
    // Before the read: a table the catalogue lacks is asked of the driver,
    // which must not run a statement while the read holds the connection.
    loadUpdateColumns(tableMeta(effectiveUpdateTable()));
    if (linksNoRow()) {
        m_rows.clear();
        m_impl->arena = std::make_unique<RowArena>(); // rows posted later go there
    } else {
        m_impl->fieldsReadFrom.clear();
        const auto read = [&] {
            if (m_connection->sqliteHandle())
                readSqliteRows(sql, binds);
            else if (pg_conn* postgres = m_connection->postgresHandle())
                readPostgresRows(postgres, sql, binds);
            else
                readDriverRows(sql, binds);
        };
        try {
            read();
        } catch (const DbError& error) {
            // The server dropped the connection since its last statement: a
            // read outside a transaction runs again on a new one.
            if (error.cause() != DbError::Cause::ConnectionLost || !m_connection->reopenWhenLost())
                throw;
            read();
        }
        m_impl->readGeneration = m_connection->generation();
        if (m_kind == DatasetKind::Table)
            m_impl->fieldsReadFrom = m_tableName;
    }
    parseFilter();
    rebuildView();
    tookRowsInLevel();
}

// SQLite: read straight from the statement into packed rows, without a
// QVariant per value.
// A detail table whose master row has an empty link value (a master being
// entered): "= Null" holds for no row, so once its fields are known the
// detail is empty without asking the engine.
bool Dataset::linksNoRow() const
{
    if (!m_masterSource || m_kind != DatasetKind::Table || m_impl->fieldsReadFrom != m_tableName)
        return false;
    return std::any_of(m_impl->lastLinkValues.cbegin(), m_impl->lastLinkValues.cend(),
                       [](const QVariant& value) { return value.isNull(); });
}

void Dataset::readSqliteRows(const QString& sql, const QVariantList& binds)
{
    sqlite3* db = m_connection->sqliteHandle();
    StatementGuard guard;
    const QByteArray text = sql.toUtf8();
    guard.statement = m_connection->keptSqliteStatement(text);
    guard.kept = guard.statement != nullptr;
    if (!guard.kept && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &guard.statement,
                                          nullptr) != SQLITE_OK)
        throw m_connection->failure(QString::fromUtf8(sqlite3_errmsg(db)),
                                    QString::number(sqlite3_errcode(db)));
    sqlite3_stmt* statement = guard.statement;
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant value = m_connection->dialect().bindValue(binds[i]);
        const int type = value.typeId();
        if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (type == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else if (type == QMetaType::Int || type == QMetaType::LongLong ||
                   type == QMetaType::UInt || type == QMetaType::Bool) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else {
            const QString textValue = value.toString();
            sqlite3_bind_text16(statement, i + 1, textValue.utf16(), int(textValue.size() * 2),
                                SQLITE_TRANSIENT);
        }
    }
    // Counted after the first step: a kept statement is prepared again there
    // when the schema changed (a column added to the table since).
    int step = sqlite3_step(statement);
    const int count = sqlite3_column_count(statement);
    QList<ResultColumn> columns;
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        column.declaredType = QString::fromUtf8(sqlite3_column_decltype(statement, i));
        if (step == SQLITE_ROW) {
            const int kind = sqlite3_column_type(statement, i);
            column.valueType = kind == SQLITE_INTEGER ? FieldType::Integer
                               : kind == SQLITE_FLOAT ? FieldType::Float
                               : kind == SQLITE_TEXT  ? FieldType::String
                                                      : FieldType::Unknown;
        }
        columns.append(column);
    }
    bindFields(columns);

    // Timestamps are ISO text in SQLite; kept as dates they take less room.
    std::vector<bool> isDate(size_t(count), false);
    for (int i = 0; i < count; ++i)
        isDate[size_t(i)] = m_fieldOrder[size_t(i)]->DataType() == FieldType::DateTime;
    std::vector<Row> rows;
    rows.reserve(m_rows.capacity()); // as many as last time, most likely
    auto arena = std::make_unique<RowArena>();
    RowPacker packer(arena.get());
    // Each value is taken once from the statement and read without the
    // connection's lock: the connection is this thread's while it reads.
    for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
        packer.begin(count);
        for (int i = 0; i < count; ++i) {
            sqlite3_value* value = sqlite3_column_value(statement, i);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                packer.addInteger(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                packer.addFloat(sqlite3_value_double(value));
                break;
            case SQLITE_NULL:
                packer.addNull();
                break;
            case SQLITE_BLOB:
                packer.addValue(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                           sqlite3_value_bytes(value)));
                break;
            default: {
                // Texts stay in SQLite's own UTF-8: no conversion while reading.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const int bytes = sqlite3_value_bytes(value);
                qint64 day;
                int msecs;
                if (isDate[size_t(i)] && parseIsoText(text, bytes, day, msecs))
                    packer.addDateTime(day, msecs);
                else
                    packer.addUtf8(text, bytes);
                break;
            }
            }
        }
        appendRead(rows, Row{packer.finishInto(*arena), {}, m_nextId++});
    }
    if (step != SQLITE_DONE)
        throw m_connection->failure(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(step));
    m_rows = std::move(rows);
    m_impl->arena = std::move(arena);
}

// PostgreSQL: read through libpq in single-row mode, on the driver's own
// connection (so inside its transaction), straight into packed rows.
void Dataset::readPostgresRows(pg_conn* connection, const QString& sql, const QVariantList& binds)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    texts.reserve(size_t(binds.size()));
    for (const QVariant& bind : binds) {
        const QVariant value = m_connection->dialect().bindValue(bind);
        texts.push_back(value.isNull() ? QByteArray() : postgresText(value));
        values.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    // A result the driver left unread ends here, as its own next statement would end it.
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
    PostgresRead read{connection};
    if (!PQsendQueryParams(connection, numberedParams(sql).constData(), int(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0))
        throw read.error(*m_connection);
    PQsetSingleRowMode(connection);
    read.next();
    if (read.status() != PGRES_SINGLE_TUPLE && read.status() != PGRES_TUPLES_OK)
        throw read.error(*m_connection);

    const int count = PQnfields(read.result);
    QList<ResultColumn> columns;
    std::vector<int> types(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.name = QString::fromUtf8(PQfname(read.result, i));
        column.postgresType = types[size_t(i)] = int(PQftype(read.result, i));
        const int modifier = PQfmod(read.result, i);
        column.postgresLength = PQfsize(read.result, i) == -1 && modifier >= 4 ? modifier - 4 : 0;
        columns.append(column);
    }
    bindFields(columns);

    std::vector<Row> rows;
    rows.reserve(m_rows.capacity()); // as many as last time, most likely
    auto arena = std::make_unique<RowArena>();
    RowPacker packer(arena.get());
    for (; read.status() == PGRES_SINGLE_TUPLE; read.next()) {
        packer.begin(count);
        for (int i = 0; i < count; ++i) {
            if (PQgetisnull(read.result, 0, i))
                packer.addNull();
            else
                packPostgresValue(packer, types[size_t(i)], PQgetvalue(read.result, 0, i),
                                  PQgetlength(read.result, 0, i));
        }
        appendRead(rows, Row{packer.finishInto(*arena), {}, m_nextId++});
    }
    if (read.status() != PGRES_TUPLES_OK)
        throw read.error(*m_connection);
    m_rows = std::move(rows);
    m_impl->arena = std::move(arena);
}

void Dataset::readDriverRows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query = m_connection->query(sql, binds);
    const QSqlRecord record = query.record();
    QList<ResultColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), QString(), record.field(i), FieldType::Unknown});
    bindFields(columns);
    std::vector<Row> rows;
    rows.reserve(m_rows.capacity()); // as many as last time, most likely
    auto arena = std::make_unique<RowArena>();
    RowPacker packer(arena.get());
    const int count = record.count();
    while (query.next()) {
        packer.begin(count);
        for (int i = 0; i < count; ++i)
            packer.addValue(query.value(i));
        appendRead(rows, Row{packer.finishInto(*arena), {}, m_nextId++});
    }
    m_rows = std::move(rows);
    m_impl->arena = std::move(arena);
}

QVariant Dataset::cell(const Row& row, int column) const
{
    if (column < m_storedColumns)
        return PackedRow::value(row.packed, column);
    ensureCalculated(row);
    return row.calc ? row.calc->value(column - m_storedColumns) : QVariant();
}

// A field's value in a held row, as Field::fromStored gives it. The usual
// pairs of a column's type and what the row holds are read straight from the
// packed row, without a QVariant in between: a grid or a report reads every
// value of many rows this way.
QVariant Dataset::fieldValueIn(const Row& row, const Field& field) const
{
    using Cell = PackedRow::Cell;
    if (field.m_column >= m_storedColumns)
        return field.fromStored(cell(row, field.m_column));
    const Cell stored = PackedRow::cell(row.packed, field.m_column);
    switch (stored.kind) {
    case Cell::Null:
        return QVariant();
    case Cell::Utf8Text:
        if (field.m_type == FieldType::String || field.m_type == FieldType::Memo)
            return PackedRow::utf8Text(stored.data, stored.size);
        break;
    case Cell::Float:
        if (field.m_type == FieldType::Float)
            return stored.real();
        break;
    case Cell::DateTime:
        if (field.m_type == FieldType::DateTime) {
            const QDateTime moment =
                WallClock::fromJulianDay(stored.julianDay(), stored.msecsOfDay());
            return moment.isValid() ? QVariant(moment) : QVariant();
        }
        break;
    case Cell::Integer:
        if (field.m_type == FieldType::Integer || field.m_type == FieldType::AutoInc ||
            field.m_type == FieldType::Boolean) {
            const qint64 number = stored.integer();
            if (number < std::numeric_limits<int>::min() ||
                number > std::numeric_limits<int>::max())
                return number;
            return int(number);
        }
        break;
    default:
        break;
    }
    return field.fromStored(PackedRow::value(row.packed, field.m_column));
}

// A row's calculated fields are worked out at their first read and kept: the
// row and the calculation state change under a const read, as a cache does.
void Dataset::ensureCalculated(const Row& row) const
{
    if (!row.calc)
        const_cast<Dataset*>(this)->calculate(const_cast<Row&>(row));
}

Dataset::Row Dataset::packBuffer(Bookmark id) const
{
    const QByteArray packed = PackedRow::pack(m_buffer, m_storedColumns);
    return Row{m_impl->arena->store(packed.constData(), packed.size()),
               m_storedColumns == int(m_fieldOrder.size())
                   ? nullptr
                   : std::make_unique<QVariantList>(m_buffer.mid(m_storedColumns)),
               id};
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filter = filtering();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!filter || passesFilter(m_rows[i]))
            m_view.push_back(int(i));
    m_impl->rowToViewValid = false;
}

void Dataset::invalidateIndexes()
{
    m_impl->locateIndexes.clear();
    m_impl->locateScans.clear();
    m_impl->rowToViewValid = false;
}

// A row posted: its old key leaves every Locate index and its new one joins.
void Dataset::updateIndexes(int rowIndex, const Row* before, const Row* after)
{
    for (const std::shared_ptr<LocateIndex>& index : std::as_const(m_impl->locateIndexes)) {
        if (before)
            index->rows.remove(rowKey(index->fields, *before, index->caseInsensitive), rowIndex);
        if (after)
            index->rows.insert(rowKey(index->fields, *after, index->caseInsensitive), rowIndex);
    }
}

void Dataset::calculate(Row& row)
{
    runCalc(&row, nullptr);
}

void Dataset::calculateBuffer()
{
    runCalc(nullptr, &m_buffer);
}

// Runs OnCalcFields on a stored row or on the edit buffer.
void Dataset::runCalc(Row* row, QVariantList* buffer)
{
    if (m_storedColumns == int(m_fieldOrder.size()))
        return;
    if (row)
        row->calc = std::make_unique<QVariantList>(qsizetype(m_fieldOrder.size()) - m_storedColumns,
                                                   QVariant());
    else
        for (int i = m_storedColumns; i < buffer->size(); ++i)
            (*buffer)[i] = QVariant();
    if (!OnCalcFields)
        return;
    const DatasetState previous = m_state;
    Row* previousRow = m_calcRow;
    QVariantList* previousBuffer = m_calcBuffer;
    m_state = DatasetState::CalcFields;
    m_calcRow = row;
    m_calcBuffer = buffer;
    const auto restore = qScopeGuard([&] {
        m_state = previous;
        m_calcRow = previousRow;
        m_calcBuffer = previousBuffer;
    });
    OnCalcFields(*this);
}

// --- life cycle ---------------------------------------------------------------

bool Dataset::RowsCurrent() const
{
    // The stamp is asked first: a connection found lost is opened again
    // there, and rows read on the old one are read again.
    return Active() && !m_impl->readStamp.isEmpty() &&
           m_connection->changeStamp() == m_impl->readStamp &&
           m_impl->readGeneration == m_connection->generation();
}

void Dataset::Open()
{
    if (Active())
        return;
    if (m_kind == DatasetKind::Command)
        throw DbError(QStringLiteral("Команда %1 не повертає рядків.").arg(objectName()));
    fire(BeforeOpen);
    if (m_paramSource)
        fillParamsFromMaster();
    readRows();
    m_state = DatasetState::Browse;
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notify(ActiveEvent);
    fire(AfterOpen);
    fire(AfterScroll);
}

void Dataset::Close()
{
    if (!Active())
        return;
    discardBuffer();
    m_rows.clear();
    m_impl->arena.reset();
    m_view.clear();
    invalidateIndexes();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = DatasetState::Inactive;
    notify(ActiveEvent);
}

void Dataset::Refresh()
{
    checkActive();
    CheckBrowseMode();
    reloadKeepingRow();
    fire(AfterRefresh);
}

void Dataset::reloadKeepingRow()
{
    const QStringList keys = KeyFields();
    const Row* current = currentRowData();
    const QVariantList key = current && !keys.isEmpty() ? keyValues(*current) : QVariantList();
    const int oldPosition = m_cursor;
    readRows();
    placeCursor(key.isEmpty() ? -1 : findByKey(key), oldPosition);
}

void Dataset::RecalculateFields()
{
    checkActive();
    CheckBrowseMode();
    const Row* current = currentRowData();
    const Bookmark kept = current ? current->id : 0;
    const int oldPosition = m_cursor;
    for (Row& row : m_rows)
        calculate(row);
    invalidateIndexes(); // an index may hold calculated fields
    rebuildView();       // and a filter may read them
    placeCursor(kept ? positionOf(kept) : -1, oldPosition);
}

// After the rows changed: on the row found, or near where the cursor was.
void Dataset::placeCursor(int position, int oldPosition)
{
    if (position < 0 && !m_view.empty())
        position = qBound(0, oldPosition, int(m_view.size()) - 1);
    m_cursor = m_view.empty() ? -1 : position;
    m_bof = m_cursor <= 0;
    m_eof = m_view.empty();
    notify(DataEvent);
    notify(ScrollEvent);
}

void Dataset::Requery()
{
    checkActive();
    CheckBrowseMode();
    Close();
    Open();
}

int Dataset::ExecSQL()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    if (m_paramSource)
        fillParamsFromMaster();
    QStringList names;
    const QString sql = SqlDialect::positionalParams(m_commandText, names);
    QVariantList binds;
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return m_connection->exec(sql, binds);
}

// --- navigation ---------------------------------------------------------------

void Dataset::moveTo(int viewIndex, bool bof, bool eof, bool dataChanged)
{
    const bool moved = dataChanged || viewIndex != m_cursor;
    m_cursor = viewIndex;
    m_bof = bof;
    m_eof = eof;
    if (dataChanged)
        notify(DataEvent);
    if (moved)
        notify(ScrollEvent);
    fire(AfterScroll);
}

void Dataset::First()
{
    checkActive();
    CheckBrowseMode();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void Dataset::Last()
{
    checkActive();
    CheckBrowseMode();
    moveTo(int(m_view.size()) - 1, m_view.empty(), true);
}

void Dataset::Next()
{
    checkActive();
    CheckBrowseMode();
    if (m_cursor + 1 < int(m_view.size()))
        moveTo(m_cursor + 1, false, false);
    else
        moveTo(m_cursor, m_view.empty(), true);
}

void Dataset::Prior()
{
    checkActive();
    CheckBrowseMode();
    if (m_cursor > 0)
        moveTo(m_cursor - 1, false, false);
    else
        moveTo(m_cursor, true, m_view.empty());
}

int Dataset::RecNo() const
{
    if (m_state == DatasetState::Insert)
        return m_insertAt + 1;
    return m_cursor + 1;
}

void Dataset::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (m_view.empty())
        return;
    const int position = qBound(0, recNo - 1, int(m_view.size()) - 1);
    moveTo(position, position == 0, false);
}

int Dataset::RecordCount() const
{
    return Active() ? int(m_view.size()) : 0;
}

// The key of a row's value, read from the packed row where its kind allows
// (no QVariant, no time-zone look-up), else through the field's conversion.
Dataset::LocateValue Dataset::locateValue(const Field& field, const Row& row,
                                          bool caseInsensitive) const
{
    if (field.m_column >= m_storedColumns)
        return LocateValue::of(field, cell(row, field.m_column), caseInsensitive);
    using Cell = PackedRow::Cell;
    const Cell stored = PackedRow::cell(row.packed, field.m_column);
    const FieldType type = field.DataType();
    const bool whole =
        type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Boolean;
    switch (stored.kind) {
    case Cell::Null:
        return {};
    case Cell::Integer:
        if (whole || type == FieldType::LargeInt)
            return LocateValue::ofInteger(stored.integer());
        if (type == FieldType::Float)
            return {'F', double(stored.integer()), 0, {}};
        break;
    case Cell::Float:
        if (type == FieldType::Float)
            return {'F', stored.real(), 0, {}};
        break;
    case Cell::Boolean:
        if (whole || type == FieldType::LargeInt)
            return LocateValue::ofInteger(*stored.data != 0 ? 1 : 0);
        break;
    case Cell::DateTime:
        if (type == FieldType::DateTime)
            return LocateValue::ofMoment(stored.julianDay(), stored.msecsOfDay());
        break;
    case Cell::Utf8Text:
        if (field.IsText())
            return LocateValue::ofText(PackedRow::utf8Text(stored.data, stored.size),
                                       caseInsensitive);
        break;
    case Cell::Text:
        if (field.IsText())
            return LocateValue::ofText(
                QString(reinterpret_cast<const QChar*>(stored.data), stored.size / 2),
                caseInsensitive);
        break;
    default:
        break;
    }
    return LocateValue::of(field, PackedRow::value(row.packed, field.m_column), caseInsensitive);
}

Dataset::LocateValue Dataset::rowKey(const QList<Field*>& fields, const Row& row,
                                     bool caseInsensitive) const
{
    if (fields.size() == 1)
        return locateValue(*fields.first(), row, caseInsensitive);
    LocateValue joined{'M', 0, 0, {}};
    for (const Field* field : fields)
        locateValue(*field, row, caseInsensitive).appendTo(joined.text);
    return joined;
}

int Dataset::findRow(const QString& fieldNames, const QVariant& values, LocateOptions options) const
{
    if (!Active())
        return -1;
    const LookupPlan& plan = lookupPlan(fieldNames);
    const QList<Field*>& fields = plan.fields;
    QVariantList wanted = fields.size() == 1 && values.typeId() != QMetaType::QVariantList
                              ? QVariantList{values}
                              : values.toList();
    if (wanted.size() != fields.size())
        throw DbError(QStringLiteral("Кількість значень пошуку не відповідає кількості полів."));
    try {
        for (int i = 0; i < fields.size(); ++i)
            wanted[i] = fields[i]->converted(wanted[i]);
    } catch (const ConversionError&) {
        return -1; // a value the field cannot hold matches no row
    }
    if (options.partialKey)
        return scanPartial(fields, wanted, options.caseInsensitive);
    return findRow(fields, wanted, options.caseInsensitive,
                   options.caseInsensitive ? plan.foldedIndex : plan.exactIndex);
}

// The fields a look-up names and its indexes' names, worked out once per
// spelling: a calculated field may look up for every row read.
const Dataset::LookupPlan& Dataset::lookupPlan(const QString& fieldNames) const
{
    auto found = m_impl->lookupPlans.constFind(fieldNames);
    if (found != m_impl->lookupPlans.cend())
        return *found;
    LookupPlan plan;
    for (const QString& name : splitNames(fieldNames))
        plan.fields.append(&FieldByName(name));
    plan.exactIndex = fieldNames.toLower() + QStringLiteral("|s");
    plan.foldedIndex = fieldNames.toLower() + QStringLiteral("|i");
    return *m_impl->lookupPlans.insert(fieldNames, plan);
}

// The first visible row whose fields hold the wanted values (of the fields'
// types). A look-up scans the rows; one that repeats builds an index, kept
// until the rows are read again or one is deleted.
int Dataset::findRow(const QList<Field*>& fields, const QVariantList& wanted, bool caseInsensitive,
                     const QString& indexName) const
{
    auto found = m_impl->locateIndexes.constFind(indexName);
    if (found != m_impl->locateIndexes.cend() && fields.size() == 1) // the usual repeat
        return firstVisible(**found,
                            LocateValue::of(*fields.first(), wanted.first(), caseInsensitive));
    QList<LocateValue> keys;
    for (int i = 0; i < fields.size(); ++i)
        keys.append(LocateValue::of(*fields[i], wanted[i], caseInsensitive));
    if (found == m_impl->locateIndexes.cend()) {
        if (++m_impl->locateScans[indexName] < 2)
            return scanRows(fields, keys, caseInsensitive);
        auto index = std::make_shared<LocateIndex>();
        index->fields = fields;
        index->caseInsensitive = caseInsensitive;
        index->rows.reserve(qsizetype(m_rows.size()));
        for (size_t row = 0; row < m_rows.size(); ++row)
            index->rows.insert(rowKey(fields, m_rows[row], caseInsensitive), int(row));
        found = m_impl->locateIndexes.insert(indexName, index);
    }
    LocateValue key = keys.first();
    if (keys.size() > 1) {
        key = {'M', 0, 0, {}};
        for (const LocateValue& part : std::as_const(keys))
            part.appendTo(key.text);
    }
    return firstVisible(**found, key);
}

int Dataset::scanRows(const QList<Field*>& fields, const QList<LocateValue>& wanted,
                      bool caseInsensitive) const
{
    constexpr int ahead = 8; // rows lie apart in memory: ask for the next ones early
    const int count = int(m_view.size());
    for (int position = 0; position < count; ++position) {
        if (position + ahead < count)
            __builtin_prefetch(m_rows[size_t(m_view[size_t(position + ahead)])].packed.data());
        const Row& row = m_rows[size_t(m_view[size_t(position)])];
        bool matches = true;
        for (int i = 0; i < fields.size() && matches; ++i)
            matches = locateValue(*fields[i], row, caseInsensitive) == wanted[i];
        if (matches)
            return position;
    }
    return -1;
}

// The smallest view position among the rows an index gives for a key.
int Dataset::firstVisible(const LocateIndex& index, const LocateValue& key) const
{
    std::vector<int>& rowToView = m_impl->rowToView;
    if (!m_impl->rowToViewValid) {
        rowToView.assign(m_rows.size(), -1);
        for (size_t position = 0; position < m_view.size(); ++position)
            rowToView[size_t(m_view[position])] = int(position);
        m_impl->rowToViewValid = true;
    }
    int best = -1;
    for (auto it = index.rows.constFind(key); it != index.rows.cend() && it.key() == key; ++it) {
        const int position = rowToView[size_t(it.value())];
        if (position >= 0 && (best < 0 || position < best))
            best = position;
    }
    return best;
}

int Dataset::scanPartial(const QList<Field*>& fields, const QVariantList& wanted,
                         bool caseInsensitive) const
{
    const Qt::CaseSensitivity sensitivity =
        caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int position = 0; position < int(m_view.size()); ++position) {
        const Row& row = m_rows[size_t(m_view[size_t(position)])];
        bool matches = true;
        for (int i = 0; i < fields.size() && matches; ++i) {
            const Field& field = *fields[i];
            if (field.IsText() && !wanted[i].isNull()) {
                const QVariant value = fieldValueIn(row, field);
                matches = !value.isNull() &&
                          value.toString().startsWith(wanted[i].toString(), sensitivity);
            } else {
                matches = locateValue(field, row, caseInsensitive) ==
                          LocateValue::of(field, wanted[i], caseInsensitive);
            }
        }
        if (matches)
            return position;
    }
    return -1;
}

bool Dataset::Locate(const QString& fields, const QVariant& values, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int position = findRow(fields, values, options);
    if (position < 0)
        return false;
    moveTo(position, false, false);
    return true;
}

QVariant Dataset::Lookup(const QString& fields, const QVariant& values, const QString& resultField,
                         LocateOptions options) const
{
    const int position = findRow(fields, values, options);
    if (position < 0)
        return QVariant();
    const Field& field = FieldByName(resultField);
    return fieldValueIn(m_rows[size_t(m_view[size_t(position)])], field);
}

// A row's fields by name, for sort keys and row tests.
Dataset::FieldReader Dataset::fieldReader(const Row& row, bool mayCalculate) const
{
    return [this, &row, mayCalculate](const QString& name) -> QVariant {
        const Field* field = FindField(name);
        if (!field)
            throw DbError(QStringLiteral("Поле '%1' не знайдено.").arg(name));
        const int column = storedColumn(*field);
        if (column >= m_storedColumns && !mayCalculate && !row.calc)
            throw NotCalculated{};
        if (column >= m_storedColumns)
            return cell(row, column);
        // A date-time without a local-time conversion: its wall-clock time is what counts.
        const PackedRow::Cell stored = PackedRow::cell(row.packed, column);
        if (stored.kind == PackedRow::Cell::DateTime)
            return QDateTime(QDate::fromJulianDay(stored.julianDay()),
                             QTime::fromMSecsSinceStartOfDay(stored.msecsOfDay()), Qt::UTC);
        return PackedRow::value(row.packed, column);
    };
}

// After the rows held were sorted or thinned: the view anew, on the kept row.
void Dataset::rowsRearranged(Bookmark kept, int oldPosition)
{
    invalidateIndexes(); // they hold row positions
    rebuildView();
    placeCursor(kept ? positionOf(kept) : -1, oldPosition);
}

// The row indexes in the terms' order. The keys are gone on return, before
// the rows move, so the two never take memory at once.
std::vector<int> Dataset::sortedOrder(const QList<SortTerm>& terms) const
{
    // Texts' collation keys are the costly part: computed on all cores, each
    // slice with its own collator.
    const size_t width = size_t(terms.size());
    const std::vector<size_t> bounds = sliceBounds(m_rows.size());
    std::vector<SqlOrder::Key> keys(m_rows.size() * width);
    const auto keyRows = [&] {
        inSlices(bounds, [&](size_t begin, size_t end) {
            const SqlOrder slice;
            for (size_t row = begin; row < end; ++row) {
                const FieldReader field = fieldReader(m_rows[row], false);
                for (size_t term = 0; term < width; ++term)
                    keys[row * width + term] = slice.key(terms[qsizetype(term)].key(field));
            }
        });
    };
    try {
        keyRows();
    } catch (const NotCalculated&) {
        // A key reads calculated fields: OnCalcFields runs here, on this
        // thread, for the rows not yet calculated, never on the slices' threads.
        for (const Row& row : m_rows)
            ensureCalculated(row);
        keyRows();
    }
    std::vector<int> sorted(m_rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    sortInSlices(sorted, bounds, [&](int left, int right) {
        for (size_t term = 0; term < width; ++term) {
            const SortTerm& t = terms[qsizetype(term)];
            if (const int order = SqlOrder::compare(
                    keys[size_t(left) * width + term], keys[size_t(right) * width + term],
                    t.descending, t.nullsFirst.value_or(!t.descending)))
                return order < 0;
        }
        return false;
    });
    // Freeing a hundred thousand collation keys is itself a cost worth sharing.
    inSlices(bounds, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            for (size_t term = 0; term < width; ++term)
                keys[row * width + term] = {};
    });
    return sorted;
}

void Dataset::sortRows(const SortKey& key)
{
    sortRows(QList<SortTerm>{{key, false, std::nullopt}});
}

void Dataset::sortRows(const QList<SortTerm>& terms)
{
    checkActive();
    CheckBrowseMode();
    const Bookmark kept = GetBookmark();
    const int oldPosition = m_cursor;
    const std::vector<int> sorted = sortedOrder(terms);
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (int index : sorted)
        rows.push_back(std::move(m_rows[size_t(index)]));
    m_rows = std::move(rows);
    rowsRearranged(kept, oldPosition);
}

void Dataset::OpenSortedInMemory(const QString& orderClause, const SortKey& key)
{
    OpenSortedInMemory(orderClause, QList<SortKey>{key});
}

void Dataset::OpenSortedInMemory(const QString& orderClause, const QList<SortKey>& keys)
{
    const QString text = m_commandText;
    const qsizetype head = text.size() - orderClause.size();
    if (Active() || !m_connection ||
        !orderClause.startsWith(QStringLiteral("order by"), Qt::CaseInsensitive) || head < 1 ||
        !text.endsWith(orderClause, Qt::CaseInsensitive) || !text[head - 1].isSpace()) {
        Open();
        return;
    }
    const QList<SqlScan::OrderTerm> clauseTerms = SqlScan::orderTerms(orderClause);
    const auto refuse = [&](const QString& why) {
        throw DbError(QStringLiteral("Порядок \"%1\" набору даних %2 не впорядковується в "
                                     "пам'яті: %3.")
                          .arg(orderClause, objectName(), why));
    };
    if (clauseTerms.size() != keys.size())
        refuse(QStringLiteral("у ньому %1 ключів, а задано %2")
                   .arg(clauseTerms.size())
                   .arg(keys.size()));
    QList<SortTerm> terms;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const SqlScan::OrderTerm& term = clauseTerms[i];
        const QString collation = term.collation(orderClause);
        if (!collation.isEmpty() &&
            collation.compare(m_connection->dialect().collationName(), Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("порівняння %1 не українське").arg(collation));
        terms.append({keys[i], term.descending,
                      term.nullsGiven ? std::optional<bool>(term.nullsFirst) : std::nullopt});
    }
    m_commandText = text.left(head);
    {
        const auto restore = qScopeGuard([&] { m_commandText = text; });
        Open();
    }
    sortRows(terms);
    First();
}

void Dataset::keepRows(const RowTest& test)
{
    checkActive();
    CheckBrowseMode();
    const Bookmark kept = GetBookmark();
    const int oldPosition = m_cursor;
    std::erase_if(m_rows, [&](const Row& row) { return !test(fieldReader(row)); });
    rowsRearranged(kept, oldPosition);
}

Bookmark Dataset::GetBookmark() const
{
    const Row* row = currentRowData();
    return row ? row->id : 0;
}

int Dataset::positionOf(Bookmark bookmark) const
{
    for (int position = 0; position < int(m_view.size()); ++position)
        if (m_rows[size_t(m_view[size_t(position)])].id == bookmark)
            return position;
    return -1;
}

bool Dataset::BookmarkValid(Bookmark bookmark) const
{
    return bookmark != 0 && positionOf(bookmark) >= 0;
}

void Dataset::GotoBookmark(Bookmark bookmark)
{
    checkActive();
    CheckBrowseMode();
    const int position = positionOf(bookmark);
    if (position < 0)
        throw DbError(QStringLiteral("Запис не знайдено."));
    moveTo(position, false, false);
}

// --- editing ------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!Active())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 закритий.").arg(objectName()));
}

void Dataset::checkWritable() const
{
    checkActive();
    if (m_readOnly)
        throw DbError(
            QStringLiteral("Набір даних %1 лише для читання: зміни неможливі.").arg(objectName()));
}

void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(StateEvent);
}

void Dataset::discardBuffer()
{
    m_buffer.clear();
    m_original.clear();
    m_originalId = 0;
    m_insertAt = -1;
    m_modified = false;
}

void Dataset::Append()
{
    startInsert(true);
}

void Dataset::Insert()
{
    startInsert(false);
}

void Dataset::startInsert(bool append)
{
    checkWritable();
    CheckBrowseMode();
    fire(BeforeInsert);
    m_buffer = QVariantList(qsizetype(m_fieldOrder.size()));
    m_insertAt = append || m_cursor < 0 ? int(m_view.size()) : m_cursor;
    beginPending();
    setState(DatasetState::Insert);
    try {
        fillLinkFields();
        fire(OnNewRecord);
        calculateBuffer();
    } catch (...) {
        discardBuffer();
        setState(DatasetState::Browse);
        throw;
    }
    m_modified = false;
    notify(RecordEvent);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::fillLinkFields()
{
    if (!m_masterSource)
        return;
    const QVariantList values = masterLinkValues();
    for (int i = 0; i < m_detailFieldList.size(); ++i)
        if (const Field* field = FindField(m_detailFieldList[i]); field && field->m_column >= 0)
            m_buffer[field->m_column] = field->toWrite(values.value(i));
}

void Dataset::Edit()
{
    checkWritable();
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return;
    if (m_view.empty())
        return Insert();
    fire(BeforeEdit);
    const Row& current = *currentRowData();
    m_original.clear();
    for (int column = 0; column < int(m_fieldOrder.size()); ++column)
        m_original.append(cell(current, column));
    m_originalId = current.id;
    m_buffer = m_original;
    m_modified = false;
    beginPending();
    setState(DatasetState::Edit);
}

void Dataset::CheckBrowseMode()
{
    checkActive();
    for (const QPointer<DataSource>& source : std::as_const(m_sources))
        if (source)
            source->checkBrowseMode();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void Dataset::Post()
{
    checkActive();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    for (const QPointer<DataSource>& source : std::as_const(m_sources))
        if (source)
            source->checkBrowseMode();
    keepRecordForLevel();
    // A failed post leaves the record as the user left it: no number the
    // before-post step assigned and no identity key of a rolled-back row, so
    // a retry assigns them anew under its own transaction.
    const QVariantList unposted = m_buffer;
    const bool wasModified = m_modified;
    try {
        Transaction transaction(*m_connection);
        fire(BeforePost);
        checkRequired();
        if (m_state == DatasetState::Insert)
            writeInsert();
        else
            writeUpdate();
        fire(AfterWrite);
        transaction.commit();
    } catch (...) {
        if (m_buffer != unposted) {
            m_buffer = unposted;
            m_modified = wasModified;
            notify(RecordEvent);
        }
        throw;
    }

    calculateBuffer();
    // A row the filter no longer holds leaves the view; the cursor stays at
    // its place, on the row that follows.
    bool shown = true;
    if (m_state == DatasetState::Insert) {
        m_rows.push_back(packBuffer(m_nextId++));
        shown = !filtering() || passesFilter(m_rows.back());
        m_insertAt = qBound(0, m_insertAt, int(m_view.size()));
        if (shown)
            m_view.insert(m_view.begin() + m_insertAt, int(m_rows.size()) - 1);
        m_cursor = m_insertAt;
        m_impl->rowToViewValid = false;
        updateIndexes(int(m_rows.size()) - 1, nullptr, &m_rows.back());
    } else {
        const int rowIndex = m_view[size_t(m_cursor)];
        Row posted = packBuffer(m_originalId);
        shown = !filtering() || passesFilter(posted);
        updateIndexes(rowIndex, &m_rows[size_t(rowIndex)], &posted);
        m_rows[size_t(rowIndex)] = std::move(posted);
        if (!shown) {
            m_view.erase(m_view.begin() + m_cursor);
            m_impl->rowToViewValid = false;
        }
    }
    m_eof = m_bof = false;
    if (!shown) {
        m_eof = m_cursor >= int(m_view.size());
        m_cursor = std::min(m_cursor, int(m_view.size()) - 1);
        m_bof = m_cursor <= 0;
    }
    discardBuffer();
    tookRowsInLevel();
    setState(DatasetState::Browse);
    {
        m_notifyingPost = true;
        const auto done = qScopeGuard([this] { m_notifyingPost = false; });
        notify(DataEvent);
    }
    if (!shown)
        notify(ScrollEvent);
    fire(AfterPost);
}

bool Dataset::takeWrittenValues(const QVariantList& key, const QVariantMap& values)
{
    checkActive();
    const int position = findByKey(key);
    if (position < 0)
        return false;
    const int rowIndex = m_view[size_t(position)];
    const Row& held = m_rows[size_t(rowIndex)];
    const bool edited = m_state == DatasetState::Edit && m_originalId == held.id;
    if (edited)
        keepRecordForLevel();
    tookRowsInLevel();
    QVariantList stored;
    stored.reserve(m_storedColumns);
    for (int column = 0; column < m_storedColumns; ++column)
        stored.append(cell(held, column));
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Field* field = FindField(it.key());
        if (!field || field->m_calculated || field->m_column < 0)
            continue;
        const QVariant value = field->converted(it.value());
        stored[field->m_column] = value;
        if (!edited)
            continue;
        // A field the edit changed keeps the user's value; the others follow.
        if (sameValue(*field, m_buffer.value(field->m_column), m_original.value(field->m_column)))
            m_buffer[field->m_column] = value;
        m_original[field->m_column] = value;
    }
    const QByteArray packed = PackedRow::pack(stored, m_storedColumns);
    Row updated{m_impl->arena->store(packed.constData(), packed.size()), {}, held.id};
    updateIndexes(rowIndex, &held, &updated);
    m_rows[size_t(rowIndex)] = std::move(updated);
    if (edited)
        calculateBuffer();
    // The current row's widgets show the new values; another row's only in the grids.
    notify(position == m_cursor ? RecordEvent : DataEvent);
    return true;
}

void Dataset::Cancel()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    keepRecordForLevel();
    discardBuffer();
    setState(DatasetState::Browse);
    notify(RecordEvent);
    fire(AfterCancel);
}

void Dataset::Delete()
{
    checkActive();
    if (m_state == DatasetState::Insert)
        return Cancel();
    if (m_view.empty())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 порожній.").arg(objectName()));
    checkWritable();
    if (m_state == DatasetState::Edit) {
        keepRecordForLevel();
        discardBuffer();
        setState(DatasetState::Browse);
    }
    Transaction transaction(*m_connection);
    fire(BeforeDelete);
    // A Before handler may have moved this dataset (a cascade); delete the row it is on.
    if (m_view.empty())
        return transaction.commit();
    writeDelete(*currentRowData());
    fire(AfterWrite);
    transaction.commit();

    const int rowIndex = m_view[size_t(m_cursor)];
    m_rows.erase(m_rows.begin() + rowIndex);
    m_view.erase(m_view.begin() + m_cursor);
    for (int& index : m_view)
        if (index > rowIndex)
            --index;
    invalidateIndexes();
    // Deleting the last row leaves the cursor on the new last one, at the end.
    const bool wasLast = m_cursor >= int(m_view.size());
    if (wasLast)
        m_cursor = int(m_view.size()) - 1;
    m_bof = m_cursor <= 0;
    m_eof = wasLast;
    tookRowsInLevel();
    notify(DataEvent);
    fire(AfterDelete);
    notify(ScrollEvent);
    fire(AfterScroll);
}

void Dataset::checkRequired() const
{
    for (const Field* field : m_fieldOrder)
        if (field->Required() && !field->m_calculated && m_buffer.value(field->m_column).isNull())
            throw DbError(QStringLiteral("Поле '%1' має бути заповнене.").arg(field->FieldName()));
}

QVariantList Dataset::keyValues(const Row& row) const
{
    QVariantList key;
    for (const QString& name : KeyFields()) {
        const Field& field = FieldByName(name);
        key.append(fieldValueIn(row, field));
    }
    return key;
}

QVariantList Dataset::bufferKeyValues(const QVariantList& values) const
{
    QVariantList key;
    for (const QString& name : KeyFields()) {
        const Field& field = FieldByName(name);
        key.append(field.fromStored(values.value(field.m_column)));
    }
    return key;
}

int Dataset::findByKey(const QVariantList& key) const
{
    QList<Field*> fields;
    QList<LocateValue> wanted;
    for (const QString& name : KeyFields()) {
        fields.append(&FieldByName(name));
        wanted.append(LocateValue::of(*fields.last(), key.value(wanted.size()), false));
    }
    // The current row first: a row just written, or its values taken in, is
    // mostly the one the cursor stands on, and a long list is not scanned.
    if (const Row* current = currentRowData()) {
        bool matches = true;
        for (int i = 0; i < fields.size() && matches; ++i)
            matches = locateValue(*fields[i], *current, false) == wanted[i];
        if (matches)
            return m_cursor;
    }
    return scanRows(fields, wanted, false);
}

QString Dataset::writeTable() const
{
    const QString table = effectiveUpdateTable();
    if (table.isEmpty())
        throw DbError(
            QStringLiteral("Набір даних %1 не має таблиці для запису.").arg(objectName()));
    return m_connection->dialect().quoteName(table);
}

QString Dataset::keyCondition(QVariantList& binds, const QVariantList& key) const
{
    const QStringList keys = KeyFields();
    if (keys.isEmpty())
        throw DbError(QStringLiteral("Набір даних %1 не має ключа для запису.").arg(objectName()));
    const SqlDialect& dialect = m_connection->dialect();
    QStringList conditions;
    for (int i = 0; i < keys.size(); ++i) {
        conditions.append(dialect.quoteName(keys[i]) + QStringLiteral(" = ?"));
        binds.append(key[i]);
    }
    return conditions.join(QStringLiteral(" AND "));
}

bool Dataset::isUpdatable(const Field& field) const
{
    return !field.m_calculated && field.m_column >= 0 && !field.m_outsideUpdateTable;
}

void Dataset::writeInsert()
{
    const QString table = writeTable();
    const SqlDialect& dialect = m_connection->dialect();
    QStringList columns, marks;
    QVariantList binds;
    Field* identity =
        m_impl->identityColumn.isEmpty() ? nullptr : FindField(m_impl->identityColumn);
    for (const Field* field : m_fieldOrder) {
        const QVariant value = m_buffer.value(field->m_column);
        if (!isUpdatable(*field) || value.isNull())
            continue;
        columns.append(dialect.quoteName(field->FieldName()));
        marks.append(QStringLiteral("?"));
        binds.append(field->fromStored(value));
    }
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (identity && identity->m_column >= 0 && m_buffer[identity->m_column].isNull()) {
        const QVariant key = m_connection->insertReturningKey(sql, binds, identity->FieldName());
        m_buffer[identity->m_column] = identity->fromStored(key);
    } else {
        m_connection->exec(sql, binds);
    }
}

void Dataset::writeUpdate()
{
    const QString table = writeTable();
    const SqlDialect& dialect = m_connection->dialect();
    QStringList assignments;
    QVariantList binds;
    for (const Field* field : m_fieldOrder) {
        if (!isUpdatable(*field))
            continue;
        const QVariant value = m_buffer.value(field->m_column);
        if (sameValue(*field, value, m_original.value(field->m_column)))
            continue;
        assignments.append(dialect.quoteName(field->FieldName()) + QStringLiteral(" = ?"));
        binds.append(field->fromStored(value));
    }
    if (assignments.isEmpty())
        return;
    const QString where = keyCondition(binds, bufferKeyValues(m_original));
    const int changed =
        m_connection->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(table, assignments.join(QStringLiteral(", ")), where),
                           binds);
    if (changed == 0)
        throw DbError(QStringLiteral("Запис не знайдено: можливо, його вилучив інший "
                                     "користувач."));
}

void Dataset::writeDelete(const Row& row)
{
    const QString table = writeTable();
    QVariantList binds;
    const QString where = keyCondition(binds, keyValues(row));
    m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), binds);
}

// --- transaction levels ---------------------------------------------------------
//
// Work that rolls back leaves the database as it was; these keep the rows and
// the pending record in step with it, so that no caller has to read its lists
// again after a rollback.

void Dataset::tookRowsInLevel()
{
    const int depth = m_connection ? m_connection->transactionDepth() : 0;
    if (depth == 0)
        return;
    std::vector<int>& levels = m_impl->rowLevels;
    if (levels.empty() || levels.back() < depth)
        levels.push_back(depth);
    m_connection->joinLevel(*this);
}

// A form's record, begun before the level, is the form's own: what the
// level's work does to it (fields set, a post, a cancel) goes back with the
// level. A record begun inside the level is that work's own.
void Dataset::keepRecordForLevel()
{
    if (!m_connection || (m_state != DatasetState::Edit && m_state != DatasetState::Insert))
        return;
    const int depth = m_connection->transactionDepth();
    auto& kept = m_impl->keptRecords;
    if (depth <= m_impl->pendingDepth || (!kept.empty() && kept.back().first >= depth))
        return;
    kept.emplace_back(depth, pendingRecord());
    m_connection->joinLevel(*this);
}

// A record begun inside a level is that level's work: its rollback drops it.
void Dataset::beginPending()
{
    m_impl->pendingDepth = m_connection ? m_connection->transactionDepth() : 0;
    if (m_impl->pendingDepth > 0)
        m_connection->joinLevel(*this);
}

// Before any dataset of a rolled-back level is told: a record the level
// began is dropped without a word, so that no detail following a master
// told first posts it.
void Dataset::dropRecordBegunIn(int depth) noexcept
{
    if ((m_state == DatasetState::Edit || m_state == DatasetState::Insert) &&
        m_impl->pendingDepth >= depth) {
        discardBuffer();
        m_state = DatasetState::Browse;
        m_impl->droppedRecord = true;
    }
}

Dataset::PendingRecord Dataset::pendingRecord() const
{
    return {m_state, m_buffer, m_original, m_modified, m_insertAt, m_impl->pendingDepth};
}

void Dataset::levelEnded(int depth, bool committed) noexcept
{
    if (!committed) {
        try {
            rollBackLevel(depth);
        } catch (const std::exception& e) {
            qWarning("%s: reading again after a rollback failed: %s", qPrintable(objectName()),
                     e.what());
        }
        return;
    }
    // What came in at the level, and a record it began, now belong to the
    // enclosing one (nothing more to undo after the outermost).
    m_impl->pendingDepth = std::min(m_impl->pendingDepth, depth - 1);
    for (auto& [keptAt, record] : m_impl->keptRecords)
        record.beganAt = std::min(record.beganAt, depth - 1);
    std::vector<int>& levels = m_impl->rowLevels;
    if (!levels.empty() && levels.back() >= depth) {
        levels.pop_back();
        if (depth > 1 && (levels.empty() || levels.back() < depth - 1))
            levels.push_back(depth - 1);
    }
    auto& kept = m_impl->keptRecords;
    if (kept.empty() || kept.back().first < depth)
        return;
    const bool enclosingKeepsOne = kept.size() > 1 && kept[kept.size() - 2].first >= depth - 1;
    if (depth > 1 && !enclosingKeepsOne && kept.back().second.beganAt < depth - 1)
        kept.back().first = depth - 1;
    else
        kept.pop_back();
}

void Dataset::rollBackLevel(int depth)
{
    std::vector<int>& levels = m_impl->rowLevels;
    bool readAgain = false;
    while (!levels.empty() && levels.back() >= depth) {
        levels.pop_back();
        readAgain = true;
    }
    std::optional<PendingRecord> restored;
    auto& kept = m_impl->keptRecords;
    while (!kept.empty() && kept.back().first >= depth) {
        restored = std::move(kept.back().second);
        kept.pop_back();
    }
    if (!Active())
        return;
    if (std::exchange(m_impl->droppedRecord, false)) {
        notify(StateEvent);
        notify(RecordEvent);
        fire(AfterCancel);
    }
    const bool pending = m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    if (pending && readAgain && !restored)
        restored = pendingRecord();
    if (!readAgain && !restored)
        return;
    if (readAgain) {
        if (m_state != DatasetState::Browse) {
            discardBuffer(); // laid back below
            m_state = DatasetState::Browse;
        }
        reloadKeepingRow();
        fire(AfterRefresh);
    }
    if (restored)
        reinstate(*restored);
}

void Dataset::reinstate(const PendingRecord& record)
{
    discardBuffer();
    if (record.state == DatasetState::Edit) {
        const int position =
            KeyFields().isEmpty() ? -1 : findByKey(bufferKeyValues(record.original));
        if (position < 0) { // its row is gone: nothing left to edit
            setState(DatasetState::Browse);
            notify(RecordEvent);
            return;
        }
        if (position != m_cursor) {
            m_cursor = position;
            m_bof = m_eof = false;
            notify(ScrollEvent);
        }
        m_originalId = m_rows[size_t(m_view[size_t(position)])].id;
    } else {
        m_insertAt = qBound(0, record.insertAt, int(m_view.size()));
    }
    m_buffer = record.buffer;
    m_original = record.original;
    m_modified = record.modified;
    m_impl->pendingDepth = record.beganAt;
    setState(record.state);
    notify(RecordEvent);
}

// --- field values ---------------------------------------------------------------

QVariant Dataset::fieldValueOutsideBrowse(const Field& field) const
{
    if (field.m_column < 0)
        throw DbError(QStringLiteral("Поле '%1' відсутнє у наборі даних %2.")
                          .arg(field.FieldName(), objectName()));
    QVariant stored;
    switch (m_state) {
    case DatasetState::CalcFields:
        stored = m_calcRow ? cell(*m_calcRow, field.m_column) : m_calcBuffer->value(field.m_column);
        break;
    case DatasetState::Edit:
    case DatasetState::Insert:
        stored = m_buffer.value(field.m_column);
        break;
    case DatasetState::Browse: // read by fieldValue
    case DatasetState::Inactive:
        break;
    }
    return field.fromStored(stored);
}

QVariant Dataset::oldFieldValue(const Field& field) const
{
    if (m_state == DatasetState::Edit)
        return field.fromStored(m_original.value(field.m_column));
    if (m_state == DatasetState::Insert)
        return QVariant();
    return fieldValue(field);
}

void Dataset::setFieldValue(Field& field, const QVariant& value)
{
    if (field.m_column < 0)
        throw DbError(QStringLiteral("Поле '%1' відсутнє у наборі даних %2.")
                          .arg(field.FieldName(), objectName()));
    if (m_state == DatasetState::CalcFields) {
        if (!field.m_calculated)
            throw DbError(QStringLiteral("Поле '%1' не можна змінити.").arg(field.FieldName()));
        if (m_calcRow)
            (*m_calcRow->calc)[field.m_column - m_storedColumns] = field.toWrite(value);
        else
            (*m_calcBuffer)[field.m_column] = field.toWrite(value);
        return;
    }
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DbError(QStringLiteral("Набір даних %1 не в режимі вставки або редагування.")
                          .arg(objectName()));
    if (field.ReadOnly() && !field.m_calculated)
        throw DbError(QStringLiteral("Поле '%1' не можна змінити.").arg(field.FieldName()));
    keepRecordForLevel();
    m_buffer[field.m_column] = field.toWrite(value);
    m_modified = true;
    if (!field.m_calculated)
        calculateBuffer();
    notify(RecordEvent, &field);
}

// --- views --------------------------------------------------------------------

void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0 || !m_pendingNotify)
        return;
    m_pendingNotify = false;
    if (Active()) {
        notify(DataEvent);
        notify(ScrollEvent);
    } else {
        notify(ActiveEvent);
    }
}

QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    return fieldValueIn(m_rows[size_t(m_view[size_t(row)])], *m_fieldOrder[size_t(fieldIndex)]);
}

int Dataset::pendingInsertRow() const
{
    return m_state == DatasetState::Insert ? m_insertAt : -1;
}

void Dataset::notify(int event, Field* field)
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource>& source : sources)
        if (source)
            source->notify(DataSource::Event(event), field);
}

void Dataset::fire(const Handler& handler)
{
    if (handler)
        handler(*this);
}
