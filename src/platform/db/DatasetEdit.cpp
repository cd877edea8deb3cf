// The edit buffer: inserting, editing, posting, cancelling and deleting a
// row, and the statements that write it.

#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/PackedRow.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Transaction.h"

#include <QScopeGuard>

using namespace DatasetDetail;

// Returns every edit-buffer member to its browse value: an empty buffer and original snapshot, no
// original id, no insert position (-1) and not modified.
void Dataset::discardBuffer()
{
    m_buffer.clear();
    m_bufferCalcStale = false;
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

// Any pending edit is first posted or cancelled by CheckBrowseMode, so only one record is ever
// buffered. The new buffer holds one null value per field in m_fieldOrder.
void Dataset::startInsert(bool append)
{
    checkWritable();
    CheckBrowseMode();
    readOwed();
    fire(BeforeInsert);
    m_buffer = QVariantList(qsizetype(m_fieldOrder.size()));
    // Append, or no current row (cursor -1), places the record after the last view row; otherwise
    // it takes the current row's place. For example, with 5 rows in view and the cursor on 2,
    // Insert gives 2 and Append gives 5.
    m_insertAt = append || m_cursor < 0 ? int(m_view.size()) : m_cursor;
    beginPending();
    setState(DatasetState::Insert);
    // If link filling, an OnNewRecord handler or the calculation throws, the buffer is dropped and
    // the dataset goes back to Browse before the exception is passed on.
    try {
        fillLinkFields();
        fire(OnNewRecord);
        calculateBuffer();
    } catch (...) {
        discardBuffer();
        whileFailing("a new record refused", [this] { setState(DatasetState::Browse); });
        throw;
    }
    // Values an OnNewRecord handler assigns through setFieldValue set m_modified. Clearing it here
    // means CheckBrowseMode cancels, rather than posts, a new record nobody touched afterwards.
    m_modified = false;
    notify(RecordEvent);
    fire(AfterInsert);
    fire(AfterScroll);
}

// Pairs the i-th detail field name with the i-th master link value. values.value(i) yields a null
// QVariant when the master gives fewer values. Names that FindField does not find, or fields
// without a column, are skipped.
void Dataset::fillLinkFields()
{
    if (!m_masterSource)
        return;
    const QVariantList values = masterLinkValues();
    for (int i = 0; i < m_detailFieldList.size(); ++i)
        if (const Field* field = FindField(m_detailFieldList[i]); field && field->m_column >= 0)
            m_buffer[field->m_column] = field->toWrite(values.value(i));
}

// Already editing or inserting is a no-op, and an empty view turns Edit into Insert. The current
// row's cells are copied into m_original and into the buffer. m_originalId keeps the row id so
// Post repacks the edit under the same id.
void Dataset::Edit()
{
    checkWritable();
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return;
    readOwed();
    if (m_view.empty())
        return Insert();
    fire(BeforeEdit);
    const Row& current = *currentRowData();
    m_original.clear();
    for (int column = 0; column < int(m_fieldOrder.size()); ++column)
        m_original.append(cell(current, column));
    m_originalId = current.id;
    m_buffer = m_original;
    m_bufferCalcStale = false;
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
    // The data sources are asked first; only then is the modified flag read to choose between Post
    // and Cancel.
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
    // Saved alongside the buffer so a failed post restores the flag as well as the values.
    const bool wasModified = m_modified;
    // Runs on every exit, normal or thrown, so the identity key that writeInsert records lives
    // only for the length of this call.
    const auto forgetNewKey = qScopeGuard([this] {
        m_impl->newKeyWrite = 0;
        m_impl->newKey.clear();
    });
    try {
        Transaction transaction(*m_connection);
        fire(BeforePost);
        // Runs after BeforePost, so values a handler fills in count as present.
        checkRequired();
        if (m_state == DatasetState::Insert)
            writeInsert();
        else
            writeUpdate();
        fire(AfterWrite);
        transaction.commit();
    } catch (const DbError& error) {
        // Maybe saved, maybe not: the record is not left to be saved again
        // unchecked; the error tells the user to look in the list. The lists
        // that follow this one read again on a connection maybe still lost:
        // what they meet is not the user's news.
        whileFailing("a post that failed", [&] {
            // Only a lost outcome counts the record as given up and cancels it. Any other DbError,
            // and any other exception, restores the buffer the user left.
            if (error.cause() == DbError::Cause::OutcomeUnknown) {
                ++m_impl->recordsGivenUp;
                Cancel();
            } else
                keepUnposted(unposted, wasModified);
        });
        throw;
    } catch (...) {
        whileFailing("a post that failed", [&] { keepUnposted(unposted, wasModified); });
        throw;
    }

    // Recomputes calculated fields from the written buffer before packBuffer stores it.
    calculateBuffer();
    // A row the filter no longer holds leaves the view; the cursor stays at
    // its place, on the row that follows.
    bool shown = true;
    if (m_state == DatasetState::Insert) {
        // The new row takes the next id and goes at the end of m_rows; only its view entry goes at
        // the insert position.
        m_rows.push_back(packBuffer(m_nextId++));
        shown = !filtering() || passesFilter(m_rows.back());
        // Clamped into the current view size. For example, an insert position of 5 after the view
        // shrank to 3 rows becomes 3.
        m_insertAt = qBound(0, m_insertAt, int(m_view.size()));
        if (shown)
            m_view.insert(m_view.begin() + m_insertAt, int(m_rows.size()) - 1);
        m_cursor = m_insertAt;
        noteRowAdded(shown ? m_insertAt : -1);
        updateIndexes(int(m_rows.size()) - 1, nullptr, &m_rows.back());
    } else {
        // The rewritten row keeps its id, and the indexes see the old and new rows before the old
        // one is replaced.
        const int rowIndex = m_view[size_t(m_cursor)];
        Row posted = packBuffer(m_originalId);
        shown = !filtering() || passesFilter(posted);
        updateIndexes(rowIndex, &m_rows[size_t(rowIndex)], &posted);
        m_rows[size_t(rowIndex)] = std::move(posted);
        if (!shown) {
            // A hidden edited row leaves the view, which shifts later positions, so the
            // row-to-view map is marked stale.
            m_view.erase(m_view.begin() + m_cursor);
            m_impl->rowToViewValid = false;
        }
    }
    m_eof = m_bof = false;
    if (!shown) {
        // With 4 rows left and the cursor at 4, eof becomes true, the cursor moves to 3 and bof
        // stays false. An emptied view gives cursor -1 with both flags true.
        m_eof = m_cursor >= int(m_view.size());
        m_cursor = std::min(m_cursor, int(m_view.size()) - 1);
        m_bof = m_cursor <= 0;
    }
    discardBuffer();
    tookRowsInLevel();
    setState(DatasetState::Browse);
    {
        m_notifyingPost = true;
        // Resets the flag even when a DataEvent listener throws.
        const auto done = qScopeGuard([this] { m_notifyingPost = false; });
        notify(DataEvent);
    }
    // Scroll is announced only when the posted row left the view, because the cursor then stands
    // on a different row.
    if (!shown)
        notify(ScrollEvent);
    fire(AfterPost);
}

// The view positions of the rows (firstVisible) after a row was added at
// position (-1: filtered out): kept when no row moved, as when appending.
void Dataset::noteRowAdded(int position)
{
    std::vector<int>& rowToView = m_impl->rowToView;
    const bool nothingMoved = position < 0 || position == int(m_view.size()) - 1;
    // The map grows by one entry only when it was valid, matched every row before the add and no
    // view position moved. For example, with a 9-entry map and a row added at position 9 of a
    // 10-row view, 9 is pushed.
    if (m_impl->rowToViewValid && nothingMoved && rowToView.size() + 1 == m_rows.size())
        rowToView.push_back(position);
    else
        m_impl->rowToViewValid = false;
}

void Dataset::keepUnposted(const QVariantList& unposted, bool wasModified)
{
    // An unchanged buffer needs no restore and no notification.
    if (m_buffer == unposted)
        return;
    m_buffer = unposted;
    // Marked stale so calculated fields are recomputed from the restored values.
    m_bufferCalcStale = true;
    m_modified = wasModified;
    notify(RecordEvent);
}

// Returns false when no row in the view has the key. Otherwise it rebuilds the row's stored
// columns with the given values, skipping unknown, calculated and column-less fields. It repacks
// the row under its old id and refreshes the indexes.
bool Dataset::takeWrittenValues(const QVariantList& key, const QVariantMap& values)
{
    checkActive();
    const int position = findByKey(key);
    if (position < 0)
        return false;
    const int rowIndex = m_view[size_t(position)];
    const Row& held = m_rows[size_t(rowIndex)];
    // Only an Edit on this same row touches the buffer; an Insert, or an edit on another row,
    // leaves it alone.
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
        // Updating the snapshot too means a later writeUpdate sends only the fields the user
        // changed from what the table now holds.
        m_original[field->m_column] = value;
    }
    const QByteArray packed = PackedRow::pack(stored, m_storedColumns);
    Row updated{m_impl->arena->store(packed.constData(), packed.size()), {}, held.id};
    // The indexes see both versions while held still refers to the old row, before the assignment
    // replaces it.
    updateIndexes(rowIndex, &held, &updated);
    m_rows[size_t(rowIndex)] = std::move(updated);
    if (edited)
        calculateBuffer();
    // The current row's widgets show the new values; another row's only in the grids.
    notify(position == m_cursor ? RecordEvent : DataEvent);
    return true;
}

// Outside Edit and Insert this is a no-op. A cancelled insert had added nothing to m_rows or the
// view, so dropping the buffer removes it completely.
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
    // Deleting a record that is only being inserted just cancels it.
    if (m_state == DatasetState::Insert)
        return Cancel();
    readOwed();
    if (m_view.empty())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 порожній.").arg(objectName()));
    checkWritable();
    // A pending edit is dropped unposted before its row is deleted.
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

    // The row is taken from the cursor after BeforeDelete, so it is the row a handler may have
    // moved to.
    const int rowIndex = m_view[size_t(m_cursor)];
    m_rows.erase(m_rows.begin() + rowIndex);
    m_view.erase(m_view.begin() + m_cursor);
    // Erasing from m_rows shifts later rows down by one. For example, deleting row 2 from view
    // [4,2,0] with the cursor at 1 leaves [3,0].
    for (int& index : m_view)
        if (index > rowIndex)
            --index;
    // Row indices shifted, so the indexes are rebuilt rather than patched.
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

// Throws on the first required stored field whose buffer value is null; an empty but non-null
// value passes. The message uses the first non-empty caption a data source gives, else the field
// name.
void Dataset::checkRequired() const
{
    for (const Field* field : m_fieldOrder) {
        if (!field->Required() || field->m_calculated || !m_buffer.value(field->m_column).isNull())
            continue;
        // Named as the form that edits the row names its box.
        QString caption;
        for (const QPointer<DataSource>& source : m_sources)
            if (source && caption.isEmpty())
                caption = source->captionOf(field->FieldName());
        throw DbError(QStringLiteral("Поле '%1' має бути заповнене.")
                          .arg(caption.isEmpty() ? field->FieldName() : caption));
    }
}

QString Dataset::writeTable() const
{
    const QString table = effectiveUpdateTable();
    if (table.isEmpty())
        throw DbError(
            QStringLiteral("Набір даних %1 не має таблиці для запису.").arg(objectName()));
    return m_connection->dialect().quoteName(table);
}

// Appends one bind per key field in KeyFields order, reading key by position. For example, keys A
// and B give "A = ? AND B = ?" with both names quoted by the dialect.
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

// When the database returned a generated key, it is written into the buffer's identity field and
// recorded with the connection's write count at that moment.
void Dataset::writeInsert()
{
    const std::optional<QVariant> key = insertRecord(m_buffer);
    if (!key)
        return;
    Field* identity = FindField(m_impl->identityColumn);
    m_buffer[identity->m_column] = identity->fromStored(*key);
    m_impl->newKeyWrite = m_connection->writesSent();
    m_impl->newKey = m_buffer[identity->m_column];
}

// Null fields are left out of the insert. A key is asked for only when an identity column exists
// and the buffer holds no value for it; otherwise the statement runs plainly and no key is
// returned.
std::optional<QVariant> Dataset::insertRecord(const QVariantList& buffer)
{
    QVariantList binds;
    binds.reserve(qsizetype(m_fieldOrder.size()));
    // Which fields the insert names: those holding a value, one byte each.
    QByteArray named(qsizetype(m_fieldOrder.size()), '\0');
    for (size_t i = 0; i < m_fieldOrder.size(); ++i) {
        const Field* field = m_fieldOrder[i];
        if (!isUpdatable(*field) || field->m_column >= buffer.size() ||
            buffer.at(field->m_column).isNull())
            continue;
        named[qsizetype(i)] = 1;
        binds.append(field->fromStored(buffer.at(field->m_column)));
    }
    const QString sql = insertText(named);
    const Field* identity =
        m_impl->identityColumn.isEmpty() ? nullptr : FindField(m_impl->identityColumn);
    if (identity && identity->m_column >= 0 && buffer.value(identity->m_column).isNull())
        return m_connection->insertReturningKey(sql, binds, identity->FieldName());
    m_connection->exec(sql, binds);
    return std::nullopt;
}

// Writes a row straight to the table without adding it to m_rows or the view. It fires no events
// and makes no required-field check.
void Dataset::InsertNotHeld(const QList<QPair<QString, QVariant>>& values)
{
    checkWritable();
    QVariantList buffer(qsizetype(m_fieldOrder.size()));
    for (const auto& [name, value] : values) {
        const Field& field = FieldByName(name);
        if (field.m_column >= 0 && field.m_column < buffer.size())
            buffer[field.m_column] = field.toWrite(value);
    }
    insertRecord(buffer);
}

// The text of an insert naming the fields marked in named, built once per
// set of fields: a batch inserts rows alike by the thousand.
QString Dataset::insertText(const QByteArray& named)
{
    // Kept by the table as named: it is quoted only when a text is built.
    const QString updateTable = effectiveUpdateTable();
    // The cache holds texts for one update table; a change of table empties it.
    if (updateTable != m_impl->insertTextsTable) {
        m_impl->insertTexts.clear();
        m_impl->insertTextsTable = updateTable;
    }
    if (const auto kept = m_impl->insertTexts.constFind(named); kept != m_impl->insertTexts.cend())
        return *kept;
    const QString table = writeTable();
    const SqlDialect& dialect = m_connection->dialect();
    QStringList columns, marks;
    for (size_t i = 0; i < m_fieldOrder.size(); ++i)
        if (named[qsizetype(i)]) {
            columns.append(dialect.quoteName(m_fieldOrder[i]->FieldName()));
            marks.append(QStringLiteral("?"));
        }
    // With no field named, the insert relies entirely on column defaults. For example, three
    // fields with marks 1,0,1 name the first and third columns with two placeholders.
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return *m_impl->insertTexts.insert(named, sql);
}

// Sends only updatable fields whose buffer value differs from the snapshot, and sends nothing when
// none differ. The WHERE clause uses the original key values, so an edited key still finds its
// row.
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
    // No row matched, so in Post this takes the non-lost-outcome path and restores the buffer.
    if (changed == 0)
        throw DbError(QStringLiteral("Запис не знайдено: можливо, його вилучив інший "
                                     "користувач."));
}

// Deletes by the row's key values; the number of affected rows is not checked.
void Dataset::writeDelete(const Row& row)
{
    const QString table = writeTable();
    QVariantList binds;
    const QString where = keyCondition(binds, keyValues(row));
    m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), binds);
}

// In Edit the old value comes from the snapshot, in Insert it is null, and otherwise it is the
// current value.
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
    // While fields are being calculated, only calculated fields may be set. They go into the
    // calculated part of a held row, offset by the stored column count, or into the calculation
    // buffer. For example, with 5 stored columns, column 6 is calc slot 1.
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
    // Read-only blocks stored fields only; calculated fields may still be assigned.
    if (field.ReadOnly() && !field.m_calculated)
        throw DbError(QStringLiteral("Поле '%1' не можна змінити.").arg(field.FieldName()));
    keepRecordForLevel();
    m_buffer[field.m_column] = field.toWrite(value);
    m_modified = true;
    // A stored change makes calculated values stale only when calculated fields exist, that is,
    // when there are more fields than stored columns.
    if (!field.m_calculated && m_storedColumns < int(m_fieldOrder.size()))
        m_bufferCalcStale = true;
    notify(RecordEvent, &field);
}
