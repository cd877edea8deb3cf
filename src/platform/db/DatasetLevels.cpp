#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/text/AppError.h"

using namespace DatasetDetail;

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

quint64 Dataset::recordsGivenUp() const
{
    return m_impl->recordsGivenUp;
}

Dataset::PendingRecord Dataset::pendingRecord() const
{
    return {m_state, m_buffer, m_original, m_modified, m_insertAt, m_impl->pendingDepth};
}

void Dataset::levelEnded(int depth, LevelEnd end) noexcept
{
    if (end != LevelEnd::Committed) {
        try {
            rollBackLevel(depth, end);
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

void Dataset::rollBackLevel(int depth, LevelEnd end)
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
    // The record the level changed or posted may be in the database: it is
    // given up (pending or already posted in the level, it is not laid back),
    // so that no second save writes it again unchecked.
    if (end == LevelEnd::OutcomeUnknown && std::exchange(restored, std::nullopt)) {
        ++m_impl->recordsGivenUp;
        if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
            discardBuffer();
            m_state = DatasetState::Browse;
            m_impl->droppedRecord = true;
        }
    }
    // What is told on the way (a detail that cannot read again, say) does
    // not keep the rollback from taking its rows back.
    if (std::exchange(m_impl->droppedRecord, false))
        whileFailing("telling of a record a rollback dropped", [this] {
            notify(StateEvent);
            notify(RecordEvent);
            fire(AfterCancel);
        });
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
        // The server out of reach (the rollback's very cause, often): the
        // rows the level put here go all the same, and the record below is
        // laid back on what is left.
        bool read = false;
        whileFailing("reading again after a rollback", [this, &read] {
            const QStringList keys = KeyFields();
            const Row* current = currentRowData();
            const QVariantList key =
                current && !keys.isEmpty() ? keyValues(*current) : QVariantList();
            const int oldPosition = m_cursor;
            readRowsOrOwe();
            read = true;
            placeCursor(key.isEmpty() ? -1 : findByKey(key), oldPosition);
        });
        if (read)
            whileFailing("after reading again", [this] { fire(AfterRefresh); });
    }
    if (restored)
        whileFailing("laying a record back", [this, &restored] { reinstate(*restored); });
}

void Dataset::readRowsOrOwe()
{
    try {
        readRows();
    } catch (...) {
        whileFailing("letting go of rows not read again", [this] { holdNoRowsOwingRead(); });
        throw;
    }
}

void Dataset::OpenOrOweRead()
{
    try {
        Open();
    } catch (...) {
        if (!Active() && m_storedColumns > 0)
            whileFailing("keeping open a list not read again", [this] { holdNoRowsOwingRead(); });
        throw;
    }
}

void Dataset::holdNoRowsOwingRead()
{
    const Row* current = currentRowData();
    if (!m_impl->owesRead) {
        const bool keyed = current && !KeyFields().isEmpty();
        m_impl->owedKey = keyed ? keyValues(*current) : QVariantList();
    }
    m_impl->owesRead = true;
    m_impl->readStamp.clear(); // nothing held is current
    const bool wasActive = Active();
    discardBuffer();
    m_rows.clear();
    if (m_impl->arena)
        m_impl->arena->clear();
    m_view.clear();
    invalidateIndexes();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = DatasetState::Browse;
    notify(wasActive ? DataEvent : ActiveEvent);
    notify(ScrollEvent);
}

// Before a use that finds, moves or writes: the rows a failed read let go
// are read now, on the row the list stood on.
void Dataset::readOwed()
{
    if (!m_impl->owesRead || m_state != DatasetState::Browse)
        return;
    const QVariantList key = m_impl->owedKey;
    readRowsOrOwe();
    m_impl->owedKey.clear();
    placeCursor(key.isEmpty() ? -1 : findByKey(key), 0);
    fire(AfterRefresh);
}

void Dataset::reinstate(const PendingRecord& record)
{
    discardBuffer();
    if (record.state == DatasetState::Edit) {
        int position = KeyFields().isEmpty() ? -1 : findByKey(bufferKeyValues(record.original));
        if (position < 0 && m_impl->owesRead && m_impl->arena) {
            // The rows went with a read that failed, not the record's own
            // row: it stays to be saved again.
            m_buffer = record.original;
            m_rows.push_back(packBuffer(m_nextId++));
            m_buffer.clear();
            m_view.push_back(int(m_rows.size()) - 1);
            invalidateIndexes();
            // Told as the record's state below: the details that follow
            // cannot read now, and must not keep it from being laid back.
            position = m_cursor = int(m_view.size()) - 1;
            m_bof = m_eof = false;
        }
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
    m_bufferCalcStale = true;
    m_original = record.original;
    m_modified = record.modified;
    m_impl->pendingDepth = record.beganAt;
    setState(record.state);
    notify(RecordEvent);
}
