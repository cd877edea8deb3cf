// Reading a dataset's rows from each engine into packed rows, and binding
// its fields to the result's columns.

#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/PackedRow.h"
#include "platform/db/PostgresCall.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"
#include "platform/db/TableMeta.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <optional>

using namespace DatasetDetail;

namespace {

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

// A PostgreSQL query read in single-row mode; whatever it leaves unread is
// drained, so the connection is ready for the next statement however the read ends.
struct PostgresRead
{
    PGconn* connection;
    PGresult* result = nullptr;
    ~PostgresRead()
    {
        PQclear(result);
        PostgresCall::drainResults(connection);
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
        return owner.failure(PostgresCall::reasonOf(connection, result),
                             PostgresCall::codeOf(result));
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
        if (WallClock::fromStoredText(text, bytes, day, msecs, true))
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

// A text another program left in a SQLite date or number column, held as
// the value the field reads from it (a date "dd.MM.yyyy", "1.6.2024" or
// with fractions of a second, a number "1,5", Null for a blank number), or
// as the text itself when it writes none.
void packOtherProgramsText(RowPacker& packer, const Field& field, const char* text, int bytes)
{
    const QString stored = QString::fromUtf8(text, bytes);
    const QVariant value =
        field.DataType() == FieldType::DateTime
            ? QVariant(WallClock::fromStoredText(stored, WallClock::StoredForms::OtherPrograms))
            : field.numberFromText(stored);
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            break;
        return packer.addDateTime(moment.date().toJulianDay(),
                                  moment.time().msecsSinceStartOfDay());
    }
    case QMetaType::Double:
        return packer.addFloat(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return packer.addInteger(value.toLongLong());
    case QMetaType::UnknownType:
        return packer.addNull();
    default:
        break;
    }
    packer.addUtf8(text, bytes);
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

struct Dataset::ResultColumn
{
    QString name;
    QString declaredType;                     // SQLite's declared type, or empty
    std::optional<QSqlField> driverField;     // read through the Qt driver; none otherwise
    FieldType valueType = FieldType::Unknown; // from the first row, for expressions
    int postgresType = 0;                     // the column's type oid when read through libpq
    int postgresLength = 0;                   // a text column's declared length
};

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
        signature.columns.push_back({column.name, column.declaredType,
                                     m_impl->typedByValues ? int(column.valueType) : 0,
                                     column.postgresType, column.postgresLength,
                                     column.driverField ? column.driverField->metaType().id() : 0});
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
    m_impl->fieldByName.clear();
    m_impl->linkNamesKnown = false; // fields are named anew, or new ones made
    m_impl->lookupPlans.clear();
    m_impl->insertTexts.clear();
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
            if (type == FieldType::Unknown && result.driverField)
                type = typeOfDriverField(*result.driverField, m_connection->engine(), size);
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
    // Keyed by the fields' own names, which stay as they are until the next binding.
    for (Field* field : m_fieldOrder)
        if (!m_impl->fieldByName.contains(NameKey{field->m_name}))
            m_impl->fieldByName.insert(NameKey{field->m_name}, field);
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

void Dataset::readRows()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    m_connection->reopenWhenLost();
    if (m_masterSource)
        m_impl->lastLinkValues = masterLinkValues();
    invalidateIndexes();
    // Taken before the read: a commit in between makes the next stamp differ.
    m_impl->readStamp = m_tracksChanges ? m_connection->changeStamp() : QByteArray();
    // Before the read: a table the catalogue lacks is asked of the driver,
    // which must not run a statement while the read holds the connection.
    loadUpdateColumns(tableMeta(effectiveUpdateTable()));
    if (linksNoRow() || linksNewMasterRow()) {
        m_rows.clear();
        // Rows posted later go there.
        if (m_impl->arena)
            m_impl->arena->clear();
        else
            m_impl->arena = std::make_unique<RowArena>();
    } else {
        m_impl->fieldsReadFrom.clear();
        QVariantList binds;
        const QString sql = m_connection->orderedAlike(selectSql(binds));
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
        m_impl->fieldsReadFrom = m_kind == DatasetKind::Table ? m_tableName : m_commandText;
    }
    parseFilter();
    rebuildView();
    m_impl->owesRead = false;
    tookRowsInLevel();
}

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

// The master's row that its post has just inserted under a key the
// database gave it then: no row names a key before it is given (details go
// with their master), so rows here are looked for only when this
// connection may have written some since (the post's after-write step).
bool Dataset::linksNewMasterRow() const
{
    // The master, the master's field the rows name, the value they name and
    // the table they are rows of.
    const Dataset* master = nullptr;
    QString link, table;
    QVariant value;
    // Most reads follow no master's new row: known without comparing texts.
    const auto givesNewKey = [](const DataSource* source) {
        const Dataset* dataset = source ? source->dataSet() : nullptr;
        return dataset && dataset->m_impl->newKeyWrite != 0;
    };
    if (!givesNewKey(m_masterSource.data()) && !givesNewKey(m_paramSource.data()))
        return false;
    if (m_masterSource && m_kind == DatasetKind::Table && m_impl->fieldsReadFrom == m_tableName &&
        m_masterFieldList.size() == 1) {
        master = m_masterSource->dataSet();
        link = m_masterFieldList.first();
        value = m_impl->lastLinkValues.value(0);
        table = m_tableName;
    } else if (m_paramSource && m_kind != DatasetKind::Table &&
               !m_impl->rowsNameMasterKeyIn.isEmpty() && m_impl->fieldsReadFrom == m_commandText &&
               m_rowRestriction.isEmpty()) {
        master = m_paramSource->dataSet();
        link = m_impl->rowsNameMasterKeyIn;
        value = ParamValue(link);
        table = effectiveUpdateTable();
    }
    if (!master || table.isEmpty() || master->m_connection != m_connection ||
        master->m_impl->newKeyWrite == 0)
        return false;
    return link.compare(master->m_impl->identityColumn, Qt::CaseInsensitive) == 0 &&
           value == master->m_impl->newKey &&
           !m_connection->wroteSince(table, master->m_impl->newKeyWrite);
}

// SQLite: read straight from the statement into packed rows, without a
// QVariant per value.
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
    m_connection->bindSqlite(statement, binds);
    // Counted after the first step: a kept statement is prepared again there
    // when the schema changed (a column added to the table since).
    int step = sqlite3_step(statement);
    const int count = sqlite3_column_count(statement);
    QList<ResultColumn> columns;
    columns.reserve(count);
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
    // Texts in date and number columns are held as the values they write, so
    // that sorts, filters and look-ups compare what the fields show.
    std::vector<bool> isDate(size_t(count), false), isNumber(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        isDate[size_t(i)] = m_fieldOrder[size_t(i)]->DataType() == FieldType::DateTime;
        isNumber[size_t(i)] = m_fieldOrder[size_t(i)]->IsNumeric();
    }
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
                if (isDate[size_t(i)] && WallClock::fromStoredText(text, bytes, day, msecs))
                    packer.addDateTime(day, msecs);
                else if (isDate[size_t(i)] || isNumber[size_t(i)])
                    packOtherProgramsText(packer, *m_fieldOrder[size_t(i)], text, bytes);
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
    PostgresRead read{connection};
    const auto send = [&] {
        m_connection->sendKeptRead(sql, binds);
        PQsetSingleRowMode(connection);
        read.next();
        return read.status() == PGRES_SINGLE_TUPLE || read.status() == PGRES_TUPLES_OK;
    };
    // A table whose columns changed since the statement was prepared is
    // read by a new one; in a transaction the failure has ended it.
    const auto sendAgain = [&] {
        if (!m_connection->keptReadFailed(sql, PostgresCall::codeOf(read.result)))
            return false;
        PostgresCall::drainResults(connection);
        return PQtransactionStatus(connection) == PQTRANS_IDLE && send();
    };
    if (!send() && !sendAgain())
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
            // Only an empty value can be Null: the rest are asked two things, not three.
            const int bytes = PQgetlength(read.result, 0, i);
            if (bytes == 0 && PQgetisnull(read.result, 0, i))
                packer.addNull();
            else
                packPostgresValue(packer, types[size_t(i)], PQgetvalue(read.result, 0, i), bytes);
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
