#pragma once

// What the parts of Dataset share: the notices it sends its sources, the
// kinds of values Locate compares, and the state behind its interface.

#include "platform/db/Dataset.h"
#include "platform/db/PackedRow.h"
#include "platform/db/TableMeta.h"
#include "platform/script/Expression.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace DatasetDetail {

// The notices a dataset sends its data sources (DataSource::Event).
enum Event
{
    ActiveEvent,
    StateEvent,
    DataEvent,
    RecordEvent,
    ScrollEvent
};

// A ";"-separated list of names, blanks and empty names dropped.
QStringList splitNames(const QString& names);

// Whether two stored values of a field read the same (Null only equals Null).
bool sameValue(const Field& field, const QVariant& a, const QVariant& b);

// A field's name as a key that ignores letter case, hashed and compared
// without a folded copy: a value is set by name for every field of every
// row an import writes. It views a name the dataset holds (a field's own).
struct NameKey
{
    QStringView name;

    bool operator==(const NameKey& other) const noexcept
    {
        return name.size() == other.name.size() &&
               (name == other.name || name.compare(other.name, Qt::CaseInsensitive) == 0);
    }
    // The names of one row's fields differ mostly in their length or at a
    // few places: the hash reads only five letters, their case folded, so a
    // look-up costs the same whatever the name's length. Names alike there
    // are told apart by the comparison. Inline: every look-up by name hashes.
    friend size_t qHash(const NameKey& key, size_t seed = 0) noexcept
    {
        const size_t size = size_t(key.name.size());
        if (size == 0)
            return seed;
        const char16_t* units = key.name.utf16();
        const std::array<char16_t, 5> read = {units[0], units[size / 4], units[size / 2],
                                              units[size * 3 / 4], units[size - 1]};
        const size_t hash = seed ^ size;
        if ((read[0] | read[1] | read[2] | read[3] | read[4]) >= 0x80) [[unlikely]]
            return hashFolding(read, hash);
        return hashAscii(read, hash);
    }
    // An ASCII letter with its case bit set reads the same in either case.
    static size_t hashAscii(const std::array<char16_t, 5>& read, size_t hash) noexcept
    {
        for (const char16_t unit : read)
            hash = hash * 31 + (unit | 0x20u);
        return hash;
    }
    // The same, letters beyond ASCII folded.
    static size_t hashFolding(const std::array<char16_t, 5>& read, size_t hash) noexcept;
};

} // namespace DatasetDetail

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
    // The catalogue's description of a table, as last looked up by name.
    struct MetaLookup
    {
        const MetaCatalog* catalog = nullptr;
        QString table;
        const TableMeta* meta = nullptr;
    };

    script::Expression filter;
    QList<QPair<QString, int>> filterColumns; // identifier -> stored column
    // Locate indexes by "fields|case", built when the same look-up repeats;
    // look-ups before that scan the rows.
    QHash<QString, std::shared_ptr<LocateIndex>> locateIndexes;
    // The table (a query's text) whose columns the fields were last bound to by a read.
    QString fieldsReadFrom;
    // What the fields were last bound from (bindingSignature), and whether
    // a first row's value gave a field its type then.
    BindingSignature boundSignature;
    bool typedByValues = true;
    QHash<QString, int> locateScans;
    QHash<QString, LookupPlan> lookupPlans; // by the field names as spelt
    std::vector<int> rowToView;             // view position of each row, -1 when filtered out
    bool rowToViewValid = false;
    // The first field of each name, whatever its letter case.
    QHash<DatasetDetail::NameKey, Field*> fieldByName;
    QSet<QString> updateColumns; // lower-case columns of the update table
    QString identityColumn;
    MetaLookup lastMeta;
    QString paramNamesOf; // the command text paramNames were worked out from
    QStringList paramNames;
    // Insert texts by the fields they name (Dataset::insertText), for the
    // update table (as named) and the fields last bound.
    QHash<QByteArray, QString> insertTexts;
    QString insertTextsTable;
    const TableMeta* updateColumnsOf = nullptr; // the description they were read from
    QString updateColumnsTable;
    QVariantList lastLinkValues;
    QString rowsNameMasterKeyIn; // the parameter of setRowsNameMasterKeyIn
    // While the post of a new row whose key the database gave runs: that
    // insert's number among the connection's writes (Connection::writesSent)
    // and the key; 0 and null otherwise.
    quint64 newKeyWrite = 0;
    QVariant newKey;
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
    quint64 recordsGivenUp = 0; // records given up after a commit of unknown outcome
    quint64 readGeneration = 0; // the connection's generation at the last read
    // A read that was to replace the rows failed (holdNoRowsOwingRead): the
    // dataset holds none until its next use reads them, on the row of this key.
    bool owesRead = false;
    QVariantList owedKey;
    // Whether each field knows if details follow it (Field::m_detailsFollow);
    // lost when the links or the fields change (Dataset::linksChanged).
    bool linkNamesKnown = false;
};
