// Finding rows by field values: Locate, Lookup and the indexes that a
// repeated look-up builds, and a row by its key.

#include "platform/db/Dataset.h"

#include "platform/db/DatasetImpl.h"
#include "platform/db/DbError.h"
#include "platform/db/PackedRow.h"

using namespace DatasetDetail;

// Drops every Locate index and every scan count and marks the row-to-view map stale. Indexes hold
// positions in m_rows, which a new read replaces. With the counts at zero, the next look-up scans
// again before any index is rebuilt.
void Dataset::invalidateIndexes()
{
    m_impl->locateIndexes.clear();
    m_impl->locateScans.clear();
    m_impl->rowToViewValid = false;
}

// A row posted: its old key leaves every Locate index and its new one joins.
void Dataset::updateIndexes(int rowIndex, const Row* before, const Row* after)
{
    // rowIndex is a position in m_rows, so no view mapping is needed here. A null before only adds
    // the row's key, and a null after only removes it. Each index keys the row with its own fields
    // and case setting, so the keys match those it was built with.
    for (const std::shared_ptr<LocateIndex>& index : std::as_const(m_impl->locateIndexes)) {
        if (before)
            index->rows.remove(rowKey(index->fields, *before, index->caseInsensitive), rowIndex);
        if (after)
            index->rows.insert(rowKey(index->fields, *after, index->caseInsensitive), rowIndex);
    }
}

// The key of a row's value, read from the packed row where its kind allows
// (no QVariant, no time-zone look-up), else through the field's conversion.
Dataset::LocateValue Dataset::locateValue(const Field& field, const Row& row,
                                          bool caseInsensitive) const
{
    // Positions from m_storedColumns on belong to calculated fields, which bindFields places after
    // the stored columns. The packed row has no cell for them.
    if (field.m_column >= m_storedColumns)
        return LocateValue::of(field, cell(row, field.m_column), caseInsensitive);
    using Cell = PackedRow::Cell;
    const Cell stored = PackedRow::cell(row.packed, field.m_column);
    const FieldType type = field.DataType();
    // Integer, AutoInc and Boolean values compare as whole numbers. So a Boolean stored as Integer
    // 5 gives key 1, and it equals a wanted true.
    const bool whole =
        type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Boolean;
    switch (stored.kind) {
    case Cell::Null:
        return {};
    case Cell::Integer:
        if (type == FieldType::Boolean)
            return LocateValue::ofInteger(stored.integer() != 0 ? 1 : 0);
        if (whole || type == FieldType::LargeInt)
            return LocateValue::ofInteger(stored.integer());
        // An integer cell in a Float field keys as a double: stored 3 equals a wanted 3.0.
        if (type == FieldType::Float)
            return {'F', double(stored.integer()), 0, {}};
        // Any pairing not handled here falls through to the conversion at the end of the method.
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
    // This is the path that wanted values take through LocateValue::of in findRow. Using it here
    // keeps both sides of a comparison built alike.
    return LocateValue::of(field, PackedRow::value(row.packed, field.m_column), caseInsensitive);
}

Dataset::LocateValue Dataset::rowKey(const QList<Field*>& fields, const Row& row,
                                     bool caseInsensitive) const
{
    // Several fields give one 'M' key whose text joins each part. findRow builds searched keys the
    // same way, so index keys and searched keys compare equal.
    if (fields.size() == 1)
        return locateValue(*fields.first(), row, caseInsensitive);
    LocateValue joined{'M', 0, 0, {}};
    for (const Field* field : fields)
        locateValue(*field, row, caseInsensitive).appendTo(joined.text);
    return joined;
}

int Dataset::findRow(const QString& fieldNames, const QVariant& values, LocateOptions options) const
{
    // An inactive dataset finds nothing, where Locate would first fail checkActive.
    if (!Active())
        return -1;
    const LookupPlan& plan = lookupPlan(fieldNames);
    const QList<Field*>& fields = plan.fields;
    // A single field may take a bare value: "Code" with 5 becomes [5]. Two fields need a list of
    // two.
    QVariantList wanted = fields.size() == 1 && values.typeId() != QMetaType::QVariantList
                              ? QVariantList{values}
                              : values.toList();
    // A wrong count is a caller's error and throws, unlike a value that merely fails to match.
    if (wanted.size() != fields.size())
        throw DbError(QStringLiteral("Кількість значень пошуку не відповідає кількості полів."));
    try {
        // Each value is converted to its field's type, so its key is built like a stored row's
        // key.
        for (int i = 0; i < fields.size(); ++i)
            wanted[i] = fields[i]->converted(wanted[i]);
    } catch (const ConversionError&) {
        return -1; // a value the field cannot hold matches no row
    }
    // Prefix matches are always scanned and never indexed.
    if (options.partialKey)
        return scanPartial(fields, wanted, options.caseInsensitive);
    // Case-sensitive and folded look-ups keep separate indexes under the plan's two names.
    return findRow(fields, wanted, options.caseInsensitive,
                   options.caseInsensitive ? plan.foldedIndex : plan.exactIndex);
}

// The fields a look-up names and its indexes' names, worked out once per
// spelling: a calculated field may look up for every row read.
const Dataset::LookupPlan& Dataset::lookupPlan(const QString& fieldNames) const
{
    // Plans are keyed by exact spelling: "Code" and "code" get two plans but share index names,
    // since those are lowercased. bindFields clears the cache because the field pointers change.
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
    // An index over one field takes the wanted value as its key directly. A multi-field look-up
    // joins its key first, below.
    if (found != m_impl->locateIndexes.cend() && fields.size() == 1) // the usual repeat
        return firstVisible(**found,
                            LocateValue::of(*fields.first(), wanted.first(), caseInsensitive));
    QList<LocateValue> keys;
    for (int i = 0; i < fields.size(); ++i)
        keys.append(LocateValue::of(*fields[i], wanted[i], caseInsensitive));
    if (found == m_impl->locateIndexes.cend()) {
        // The first look-up under a name scans (count 1). The second (count 2) builds the index
        // over every row in m_rows, hidden ones included, and firstVisible filters them.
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
        // The result is a view position, not a row number.
        if (matches)
            return position;
    }
    return -1;
}

// The smallest view position among the rows an index gives for a key.
int Dataset::firstVisible(const LocateIndex& index, const LocateValue& key) const
{
    std::vector<int>& rowToView = m_impl->rowToView;
    // The map from m_rows positions to view positions is built lazily. A row outside the view maps
    // to -1. It stays until invalidateIndexes marks it stale.
    if (!m_impl->rowToViewValid) {
        rowToView.assign(m_rows.size(), -1);
        for (size_t position = 0; position < m_view.size(); ++position)
            rowToView[size_t(m_view[position])] = int(position);
        m_impl->rowToViewValid = true;
    }
    int best = -1;
    // Entries sharing a key follow the one constFind returns. Their order says nothing about the
    // view, so the smallest position is kept. Example: rows 4 and 9 at view positions 7 and 2 give
    // 2; with row 9 filtered out, they give 7.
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
            // A non-null wanted text matches by prefix: "Ab" matches "Abc", and also "abd" when
            // case-insensitive. A Null stored value never matches. A Null wanted value, or a field
            // that is not text, compares whole.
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
    // Owed rows are read before the search, so it sees what the dataset would show.
    readOwed();
    const int position = findRow(fields, values, options);
    if (position < 0)
        return false;
    // The cursor moves only on a match. A miss leaves it where it was.
    moveTo(position, false, false);
    return true;
}

QVariant Dataset::Lookup(const QString& fields, const QVariant& values, const QString& resultField,
                         LocateOptions options) const
{
    // A look-up decides, as a Locate does, whether a row is there.
    if (m_impl->owesRead)
        const_cast<Dataset*>(this)->readOwed();
    const int position = findRow(fields, values, options);
    // A missing row gives a null QVariant. So does a found row whose result field is Null.
    if (position < 0)
        return QVariant();
    const Field& field = FieldByName(resultField);
    // The view position maps back to its stored row through m_view.
    return fieldValueIn(m_rows[size_t(m_view[size_t(position)])], field);
}

QVariantList Dataset::keyValues(const Row& row) const
{
    QVariantList key;
    // Values come in the order KeyFields lists the names.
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
        // values is indexed by column. A column past its end reads as an invalid QVariant before
        // fromStored converts it.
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
        // wanted.size() is read before the append, so it is the index of this key part. A key
        // shorter than the key fields gives invalid values for the rest.
        wanted.append(LocateValue::of(*fields.last(), key.value(wanted.size()), false));
    }
    // The current row first: a row just written, or its values taken in, is
    // mostly the one the cursor stands on, and a long list is not scanned.
    if (const Row* current = currentRowData()) {
        // Key comparisons here are always case-sensitive.
        bool matches = true;
        for (int i = 0; i < fields.size() && matches; ++i)
            matches = locateValue(*fields[i], *current, false) == wanted[i];
        if (matches)
            return m_cursor;
    }
    // Key look-ups scan every time. They never count toward or build a Locate index.
    return scanRows(fields, wanted, false);
}
