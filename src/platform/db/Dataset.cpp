/*
 * Keeps a client-side snapshot of a table or query and serves it as a navigable dataset. readRows
 * fills m_rows with packed rows held in the arena, and m_view lists the visible ones by index.
 * m_cursor points into m_view, and field values come from the packed cells or from calculated
 * lists filled lazily by OnCalcFields. Every change goes out through notify to the DataSource
 * objects. Those sources hand master events to their details' masterChanged, which reads again,
 * re-opens or keeps the rows. m_impl holds caches that must be reset when what they were built
 * from changes: parameter names, table metadata, link names and the binding signature.
 */
#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/PackedRow.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TableMeta.h"
#include "platform/text/WallClock.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

using namespace DatasetDetail;

namespace DatasetDetail {

// Splits on ';', trims each part and drops blank ones; for example, "A; ;B;" gives A and B.
QStringList splitNames(const QString& names)
{
    QStringList list;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            list.append(name.trimmed());
    return list;
}

// Compares two stored values as the field converts them: two nulls are equal, a null never equals
// a non-null, and anything else uses QVariant equality.
bool sameValue(const Field& field, const QVariant& a, const QVariant& b)
{
    const QVariant left = field.fromStored(a), right = field.fromStored(b);
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left == right;
}

// Folds the five units into the hash with a multiplier of 31. An ASCII unit is lowered by setting
// its 0x20 bit and any other unit is case-folded, so names differing only in case hash alike.
size_t NameKey::hashFolding(const std::array<char16_t, 5>& read, size_t hash) noexcept
{
    for (const char16_t unit : read)
        hash = hash * 31 + (unit < 0x80 ? unit | 0x20u : QChar::toCaseFolded(char32_t(unit)));
    return hash;
}

} // namespace DatasetDetail

// Only the two table components start as Table datasets; every other component starts as a Query.
Dataset::Dataset(ComponentKind component, QObject* parent)
    : QObject(parent), m_component(component),
      m_kind(component == ComponentKind::EngineTable || component == ComponentKind::AdoTable
                 ? DatasetKind::Table
                 : DatasetKind::Query),
      m_impl(std::make_unique<Impl>())
{}

// Leaves the detail lists of both sources, so neither keeps this dataset among the datasets it
// tells.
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
    m_impl->insertTexts.clear(); // quoted in the words of another dialect
}

void Dataset::setTableName(const QString& table)
{
    // Setting a table name makes the dataset a Table, even if it was a query before.
    m_tableName = SqlDialect::plainTableName(table);
    m_kind = DatasetKind::Table;
}

void Dataset::setCommandText(const QString& text)
{
    // Only a Table turns into a Query here; a Command keeps its kind.
    m_commandText = text;
    if (m_kind == DatasetKind::Table)
        m_kind = DatasetKind::Query;
}

void Dataset::setRowRestriction(const QString& condition)
{
    // Whitespace alone trims to empty, which lifts the restriction.
    m_rowRestriction = condition.trimmed();
}

void Dataset::setUpdateTable(const QString& table, const QString& keyFields)
{
    m_updateTable = SqlDialect::plainTableName(table);
    m_keyFields = splitNames(keyFields);
}

// A declared update table wins over the table name. A query without one has no update table, so
// tableMeta gives nullptr for it.
QString Dataset::effectiveUpdateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return m_kind == DatasetKind::Table ? m_tableName : QString();
}

// Declared keys come first, then the metadata's key columns. With neither, the list is empty and
// reloadKeepingRow cannot find the row again by key.
QStringList Dataset::KeyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    const TableMeta* meta = tableMeta(effectiveUpdateTable());
    return meta ? meta->keyColumns() : QStringList();
}

void Dataset::setIndexName(const QString& name)
{
    // An index name and an index field list exclude each other, so setting one clears the other.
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
    // Worked out once per text: a detail asks at every move of its master.
    // The kept copy shares the text's data, so the same data is the same text.
    if (m_impl->paramNamesOf.constData() == m_commandText.constData() &&
        m_impl->paramNamesOf.size() == m_commandText.size() && !m_commandText.isNull())
        return m_impl->paramNames;
    // Duplicates are removed with their first place kept; for example, ":A, :B, :A" gives A, B.
    QStringList names;
    SqlDialect::positionalParams(m_commandText, names);
    names.removeDuplicates();
    m_impl->paramNamesOf = m_commandText;
    m_impl->paramNames = names;
    return names;
}

QVariant Dataset::ParamValue(const QString& name) const
{
    // Keyed by lower-case name, so "ID" and "id" are the same parameter, and an unset one reads as
    // null.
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
    // The counts are checked before any link is touched, so a refused call leaves the old link in
    // place.
    const QStringList masterList = splitNames(masterFields);
    const QStringList detailList = detailFields.isEmpty() ? masterList : splitNames(detailFields);
    if (detailList.size() != masterList.size())
        throw DbError(QStringLiteral("Кількість полів зв'язку головного й підлеглого наборів "
                                     "даних різна."));
    // The dataset leaves the old source before joining the new one, so it never follows two
    // masters.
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
    // This is the parameter link, kept apart from the field link of setMasterSource; a dataset can
    // hold both.
    if (m_paramSource)
        m_paramSource->removeDetail(this);
    m_paramSource = master;
    if (m_paramSource)
        m_paramSource->addDetail(this);
}

void Dataset::setRowsNameMasterKeyIn(const QString& param)
{
    m_impl->rowsNameMasterKeyIn = param;
}

void Dataset::linksChanged()
{
    // Only a flag is cleared; detailsFollow gathers the link names again at its next call.
    m_impl->linkNamesKnown = false;
}

void Dataset::masterSourceGone(DataSource* source)
{
    // The gone source is dropped from whichever role it held, and from both if it held both.
    if (m_masterSource == source)
        m_masterSource = nullptr;
    if (m_paramSource == source)
        m_paramSource = nullptr;
}

QVariant Dataset::masterLinkValue(const Dataset* master, const QString& name)
{
    // Gives null when the master is missing or closed, when it lacks the field, or when the field
    // has a negative Index.
    const Field* field = master && master->Active() ? master->FindField(name) : nullptr;
    return field && field->Index() >= 0 ? field->Value() : QVariant();
}

QVariantList Dataset::masterLinkValues() const
{
    // One value per master link field, in the order of m_masterFieldList.
    QVariantList values;
    const Dataset* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (const QString& name : m_masterFieldList)
        values.append(masterLinkValue(master, name));
    return values;
}

// Whether the master's link still holds the values the rows were read for,
// asked at every move and state of the master without building a list.
bool Dataset::masterLinkAsRead() const
{
    const QVariantList& read = m_impl->lastLinkValues;
    // A differing size, as before any read, counts as a changed link, so the rows are read.
    if (read.size() != m_masterFieldList.size())
        return false;
    const Dataset* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (qsizetype i = 0; i < read.size(); ++i)
        if (!(masterLinkValue(master, m_masterFieldList.at(i)) == read.at(i)))
            return false;
    return true;
}

void Dataset::fillParamsFromMaster()
{
    // Without an open master the parameters keep what they held.
    Dataset* master = m_paramSource ? m_paramSource->dataSet() : nullptr;
    if (!master || !master->Active())
        return;
    // A parameter the master has no field for keeps its value.
    for (const QString& name : ParamNames())
        if (const Field* field = master->FindField(name); field && field->Index() >= 0)
            setParamValue(name, field->Value());
}

bool Dataset::paramsFollowMaster(const Dataset& master) const
{
    // Parameters the master has no field for do not count against the match.
    for (const QString& name : ParamNames())
        if (const Field* field = master.FindField(name);
            field && field->Index() >= 0 && !(field->Value() == ParamValue(name)))
            return false;
    return true;
}

void Dataset::masterChanged(int event, Field* field)
{
    // A closed detail ignores its master.
    if (!Active())
        return;
    // A record event naming a field matters only for a link field. A record event with a null
    // field means all fields changed and falls through.
    if (event == RecordEvent && field) {
        // Every field a master's record sets comes here: names of another
        // length are passed over without folding their case.
        const QString& name = field->FieldName();
        const bool isLink = std::any_of(
            m_masterFieldList.cbegin(), m_masterFieldList.cend(), [&name](const QString& link) {
                return link.size() == name.size() && link.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (!isLink)
            return;
    }
    // A parameter-following query ignores record and state events. It also ignores every event
    // while its master is closed.
    if (m_paramSource) {
        Dataset* master = m_paramSource->dataSet();
        if (!master || !master->Active() || event == RecordEvent || event == StateEvent)
            return;
        // A scroll that leaves the parameters as they are (a Locate landing on
        // the row it stood on, the scroll after a post) reads nothing again.
        const bool keeps =
            m_state == DatasetState::Browse && !m_impl->owesRead && paramsFollowMaster(*master);
        if (event == ScrollEvent && keeps)
            return;
        // Nor does the master's post that leaves them as they are.
        if (event == DataEvent && master->m_notifyingPost && keeps)
            return;
        // The dataset is re-opened with the master's values. If the read fails, OpenOrOweRead
        // leaves it open with no row.
        Close();
        fillParamsFromMaster();
        OpenOrOweRead();
        return;
    }
    if (!m_masterSource)
        return;
    // A state or record change that leaves the link as it was; the master's
    // own row written with the link as it was (a new key came with the
    // state's change); a scroll that leaves the link as it is.
    const bool mayKeepRows = event == StateEvent || event == RecordEvent ||
                             (event == DataEvent && m_masterSource->dataSet()->m_notifyingPost) ||
                             (event == ScrollEvent && m_state == DatasetState::Browse);
    if (mayKeepRows && masterLinkAsRead() && !m_impl->owesRead)
        return;
    // The pending record is posted first, then the rows are read or owed. The move to the first
    // row announces data and scroll, and fires AfterScroll.
    CheckBrowseMode();
    readRowsOrOwe();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty(), true);
}

// --- fields -------------------------------------------------------------------

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    // The field order is fixed at open, so calculated fields can only be added while closed.
    if (Active())
        throw DbError(QStringLiteral("Обчислюване поле додається лише до закритого набору даних."));
    auto field = std::unique_ptr<Field>(new Field(this, name, type));
    field->m_calculated = true;
    field->m_size = size;
    // The Field lives on the heap under its unique_ptr, so the returned reference stays valid as
    // m_fields grows.
    Field& added = *field;
    m_fields.push_back(std::move(field));
    return added;
}

void Dataset::setFieldSize(const QString& name, int size)
{
    // The kept binding signature is cleared, so it no longer matches that of a later read.
    m_impl->boundSignature = {};
    // Kept by lower-case name for later opens, and also applied at once to a field already bound.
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
    // This is the out-of-range throw of the inline Fields accessor.
    throw DbError(QStringLiteral("Номер поля %1 поза межами.").arg(index));
}

Field* Dataset::FindField(const QString& name) const
{
    // A hash keyed by NameKey, whose hash folds case; it gives nullptr when the name is missing.
    return m_impl->fieldByName.value(NameKey{name}, nullptr);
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
    // Gives nullptr when there is no connection, no catalog or no table name.
    const MetaCatalog* catalog = m_connection ? m_connection->catalog() : nullptr;
    if (!catalog || table.isEmpty())
        return nullptr;
    // A detail asks for the same table at every move of its master.
    Impl::MetaLookup& last = m_impl->lastMeta;
    // A one-entry cache keyed by catalog and name. A miss is cached too, as a null meta, so
    // repeated misses do not ask the catalog.
    if (last.catalog != catalog || last.table != table)
        last = {catalog, table, catalog->table(table)};
    return last.meta;
}

QVariant Dataset::cell(const Row& row, int column) const
{
    // Stored columns come from the packed row. Calculated ones are offset past them: with 5 stored
    // columns, column 6 is calc entry 1.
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
    // Calculated columns take the general path through cell.
    if (field.m_column >= m_storedColumns)
        return field.fromStored(cell(row, field.m_column));
    const Cell stored = PackedRow::cell(row.packed, field.m_column);
    // Each case returns directly only when the field's type matches the cell. Any other pair
    // breaks out to the general conversion at the end.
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
            // A date-time the clock cannot represent reads as null.
            return moment.isValid() ? QVariant(moment) : QVariant();
        }
        break;
    case Cell::Integer:
        if (field.m_type == FieldType::Boolean)
            return stored.integer() != 0 ? 1 : 0;
        if (field.m_type == FieldType::Integer || field.m_type == FieldType::AutoInc) {
            const qint64 number = stored.integer();
            // A value outside the int range stays a qint64; for example, 3000000000 is returned as
            // qint64.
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

// The posted record as the row the database now holds: a date-time the post
// wrote, stored to the whole second (SqlDialect::isoDateTimeText), is held so.
Dataset::Row Dataset::packBuffer(Bookmark id) const
{
    // The calculated part of the buffer is brought up to date first, because it is copied into the
    // row.
    calculateBufferWhenStale();
    QVarLengthArray<std::pair<int, QVariant>, 4> stored; // date-times without their milliseconds
    for (const Field* field : m_fieldOrder) {
        const int column = field->m_column;
        // Only stored, updatable columns were written, so only those are trimmed.
        if (column < 0 || column >= m_storedColumns || !isUpdatable(*field))
            continue;
        const QVariant& value = m_buffer.at(column);
        const int msecs =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().time().msec() : 0;
        // Whole-second values are skipped. In Edit state an unchanged value keeps what the row
        // held; for example, 12:00:00.250 that was edited is held as 12:00:00.
        if (msecs == 0 ||
            (m_state == DatasetState::Edit && sameValue(*field, value, m_original.value(column))))
            continue;
        stored.append({column, value.toDateTime().addMSecs(-msecs)});
    }
    // The replacements are put in column order, because m_fieldOrder may list them in another.
    std::sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A calc list is added only when there are calculated fields. It is the buffer's tail past the
    // stored columns.
    return Row{PackedRow::packInto(m_buffer, m_storedColumns, *m_impl->arena,
                                   PackedRow::Replaced(stored.data(), size_t(stored.size()))),
               m_storedColumns == int(m_fieldOrder.size())
                   ? nullptr
                   : std::make_unique<QVariantList>(m_buffer.mid(m_storedColumns)),
               id};
}

void Dataset::calculate(Row& row)
{
    runCalc(&row, nullptr);
}

void Dataset::calculateBuffer()
{
    m_bufferCalcStale = false;
    runCalc(nullptr, &m_buffer);
}

void Dataset::calculateBufferWhenStale() const
{
    if (m_bufferCalcStale)
        const_cast<Dataset*>(this)->calculateBuffer();
}

// Runs OnCalcFields on a stored row or on the edit buffer.
void Dataset::runCalc(Row* row, QVariantList* buffer)
{
    // With no calculated fields there is nothing to fill. row->calc stays null, and cell never
    // asks for it.
    if (m_storedColumns == int(m_fieldOrder.size()))
        return;
    // Values are reset to null before the handler, so a field it does not set reads null. A row
    // also gets its list when there is no handler, so it is not calculated again.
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
    // In CalcFields state, field reads and writes go to m_calcRow or m_calcBuffer. The previous
    // state and targets come back even if the handler throws, which also lets a calculation nest
    // inside another.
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
    // Opening an open dataset does nothing and fires no events.
    if (Active())
        return;
    if (m_kind == DatasetKind::Command)
        throw DbError(QStringLiteral("Команда %1 не повертає рядків.").arg(objectName()));
    // An exception from BeforeOpen stops the open before anything is read.
    fire(BeforeOpen);
    // Parameters are taken from the master before the read uses them.
    if (m_paramSource)
        fillParamsFromMaster();
    readRows();
    m_state = DatasetState::Browse;
    // The cursor goes to the first row, or to -1 when empty. Bof is always set, and Eof only when
    // there is no row.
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
    // A pending record is dropped, not posted; callers that must keep it call CheckBrowseMode
    // first.
    discardBuffer();
    m_impl->owesRead = false;
    m_impl->owedKey.clear();
    // The rows go before the arena, because their packed views point into it.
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
    // The pending record is posted before the read, so the read sees the row.
    reloadKeepingRow();
    fire(AfterRefresh);
}

void Dataset::reloadKeepingRow()
{
    // The current row's key is taken before the read replaces the rows. With no key fields or no
    // current row, the cursor falls back to its old place.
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
    // Bookmark 0 means no current row. The rows are not read again, so their ids still hold.
    const Bookmark kept = current ? current->id : 0;
    const int oldPosition = m_cursor;
    // Worked out anew at their next read, as after a read: a long list is
    // not calculated whole when only a screenful of it is shown.
    for (Row& row : m_rows)
        row.calc.reset();
    invalidateIndexes(); // an index may hold calculated fields
    rebuildView();       // and a filter may read them
    placeCursor(kept ? positionOf(kept) : -1, oldPosition);
}

// After the rows changed: on the row found, or near where the cursor was.
void Dataset::placeCursor(int position, int oldPosition)
{
    // With no row found, the old position is clamped; for example, a cursor at 7 over 5 rows goes
    // to 4, and -1 goes to 0.
    if (position < 0 && !m_view.empty())
        position = qBound(0, oldPosition, int(m_view.size()) - 1);
    m_cursor = m_view.empty() ? -1 : position;
    m_bof = m_cursor <= 0;
    m_eof = m_view.empty();
    // Views hear of the data and the scroll, but AfterScroll is not fired here, unlike moveTo.
    notify(DataEvent);
    notify(ScrollEvent);
}

void Dataset::Requery()
{
    checkActive();
    CheckBrowseMode();
    // Unlike Refresh, this does not look for the old row again.
    Close();
    OpenOrOweRead();
}

int Dataset::ExecSQL()
{
    // Runs whatever the kind, open or closed; only a connection is needed.
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    if (m_paramSource)
        fillParamsFromMaster();
    QStringList names;
    // names lists every placeholder in order, duplicates included, so a parameter used twice is
    // bound at both places.
    const QString sql = SqlDialect::positionalParams(m_commandText, names);
    QVariantList binds;
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return m_connection->exec(sql, binds);
}

// --- navigation ---------------------------------------------------------------

void Dataset::moveTo(int viewIndex, bool bof, bool eof, bool dataChanged)
{
    // Only a changed position or changed data announces a scroll. AfterScroll fires at every call,
    // including Next at the end.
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
    // Every move checks first, posts a pending record, then does an owed read, so it moves over
    // the rows the read gives.
    checkActive();
    CheckBrowseMode();
    readOwed();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void Dataset::Last()
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    // On an empty dataset the cursor goes to -1 with both Bof and Eof set.
    moveTo(int(m_view.size()) - 1, m_view.empty(), true);
}

void Dataset::Next()
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    // At the last row the cursor stays and Eof is set. Bof is also set only when there are no
    // rows.
    if (m_cursor + 1 < int(m_view.size()))
        moveTo(m_cursor + 1, false, false);
    else
        moveTo(m_cursor, m_view.empty(), true);
}

void Dataset::Prior()
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    // At the first row the cursor stays and Bof is set.
    if (m_cursor > 0)
        moveTo(m_cursor - 1, false, false);
    else
        moveTo(m_cursor, true, m_view.empty());
}

int Dataset::RecNo() const
{
    // During an insert the pending row's place is reported. An empty dataset gives 0, since the
    // cursor is -1.
    if (m_state == DatasetState::Insert)
        return m_insertAt + 1;
    return m_cursor + 1;
}

void Dataset::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    if (m_view.empty())
        return;
    // Out-of-range numbers are clamped; for example, 0 goes to the first row and 100 of 10 rows
    // goes to the tenth. Eof stays false even at the last row.
    const int position = qBound(0, recNo - 1, int(m_view.size()) - 1);
    moveTo(position, position == 0, false);
}

int Dataset::RecordCount() const
{
    // A closed dataset counts no rows.
    return Active() ? int(m_view.size()) : 0;
}

Bookmark Dataset::GetBookmark() const
{
    const Row* row = currentRowData();
    return row ? row->id : 0;
}

int Dataset::positionOf(Bookmark bookmark) const
{
    // A linear scan of the visible rows. A filtered-out row gives -1, like one that is gone.
    for (int position = 0; position < int(m_view.size()); ++position)
        if (m_rows[size_t(m_view[size_t(position)])].id == bookmark)
            return position;
    return -1;
}

bool Dataset::BookmarkValid(Bookmark bookmark) const
{
    // Ids start at 1, so 0 never names a row.
    return bookmark != 0 && positionOf(bookmark) >= 0;
}

void Dataset::GotoBookmark(Bookmark bookmark)
{
    checkActive();
    CheckBrowseMode();
    // Unlike the other moves, this does no owed read before searching.
    const int position = positionOf(bookmark);
    if (position < 0)
        throw DbError(QStringLiteral("Запис не знайдено."));
    moveTo(position, false, false);
}

// --- state ------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!Active())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 закритий.").arg(objectName()));
}

void Dataset::checkWritable() const
{
    checkActive();
    // A read-only dataset must also be open: checkActive runs first.
    if (m_readOnly)
        throw DbError(
            QStringLiteral("Набір даних %1 лише для читання: зміни неможливі.").arg(objectName()));
}

void Dataset::setState(DatasetState state)
{
    // Setting the same state announces nothing.
    if (m_state == state)
        return;
    m_state = state;
    notify(StateEvent);
}

// --- field values ---------------------------------------------------------------

QVariant Dataset::fieldValueOutsideBrowse(const Field& field) const
{
    // A field without a column in the open result cannot be read.
    if (field.m_column < 0)
        throw DbError(QStringLiteral("Поле '%1' відсутнє у наборі даних %2.")
                          .arg(field.FieldName(), objectName()));
    // Read in place: a record's values are read as often as they are set.
    const auto inList = [&field](const QVariantList& values) {
        return field.m_column < values.size() ? field.fromStored(values.at(field.m_column))
                                              : QVariant();
    };
    switch (m_state) {
    case DatasetState::CalcFields:
        return m_calcRow ? field.fromStored(cell(*m_calcRow, field.m_column))
                         : inList(*m_calcBuffer);
    case DatasetState::Edit:
    case DatasetState::Insert:
        // Only calculated fields need the buffer's calculation; stored ones read as they are.
        if (field.m_calculated)
            calculateBufferWhenStale();
        return inList(m_buffer);
    case DatasetState::Browse: // read by fieldValue
    case DatasetState::Inactive:
        break;
    }
    return QVariant();
}

// --- views --------------------------------------------------------------------

void Dataset::DisableControls()
{
    // Calls nest: only the matching last EnableControls announces.
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored.
    if (m_disableCount == 0)
        return;
    // Nothing is announced unless something was held back. For example, two disables, a Next and
    // one enable announce nothing; the second enable sends data and scroll.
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
    // Any position outside the visible rows or the fields reads as null.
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
    // While controls are disabled, details are not told either; only a flag records that something
    // happened.
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    // A value set field by field reaches only the views, unless a detail
    // follows that field: a record of forty fields would otherwise ask
    // every detail forty times. The sources are read by place, not copied
    // for every value: one a view drops meanwhile is passed over.
    if (event == RecordEvent && field && !detailsFollow(*field)) {
        for (qsizetype at = 0; at < m_sources.size(); ++at)
            if (DataSource* source = m_sources.at(at).data())
                source->notifyViews(DataSource::Event(event), field);
        return;
    }
    // The list is copied because telling a source can add or remove sources.
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource>& source : sources)
        if (source)
            source->notify(DataSource::Event(event), field);
}

bool Dataset::detailsFollow(const Field& field) const
{
    // Told to the fields once: every value a record is given asks.
    if (!m_impl->linkNamesKnown) {
        QStringList names;
        for (const QPointer<DataSource>& source : m_sources)
            if (source)
                for (const QPointer<Dataset>& detail : source->m_details)
                    if (detail)
                        names += detail->m_masterFieldList;
        for (const std::unique_ptr<Field>& each : m_fields) {
            const QString& name = each->FieldName();
            // A field is marked when any detail of any source links on its name. The lengths are
            // compared before the case-folding comparison.
            each->m_detailsFollow =
                std::any_of(names.cbegin(), names.cend(), [&name](const QString& link) {
                    return link.size() == name.size() &&
                           link.compare(name, Qt::CaseInsensitive) == 0;
                });
        }
        m_impl->linkNamesKnown = true;
    }
    return field.m_detailsFollow;
}

void Dataset::fire(const Handler& handler)
{
    // An unset handler is skipped.
    if (handler)
        handler(*this);
}
