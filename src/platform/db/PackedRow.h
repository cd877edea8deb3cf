#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// Keeps packed rows in blocks that grow from small to large; the large ones
// are mapped a step ahead, so that reading a big snapshot does not fault
// page by page, and while rows are written in place the next large block
// is mapped on another thread, so the reader does not wait for the kernel
// to clear it. Rows stay where they are until the arena goes; its blocks then
// wait in a process-wide pool (up to a limit) for the next snapshot, which
// so finds its memory already mapped instead of having the kernel clear it
// anew.
class RowArena
{
public:
    RowArena() = default;
    ~RowArena();
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    QByteArrayView store(const char* data, qsizetype size);
    // Free room at the end of the current block for a row being written in
    // place: at least `bytes`, in a new block when the current one has less.
    char* room(size_t bytes, size_t& available);
    // Keeps the row of `bytes` just written at the start of the room.
    QByteArrayView commit(size_t bytes);
    // The rows written in place are all there: a block mapped ahead and not
    // needed goes back to the pool.
    void settle() noexcept;
    // Forgets every row, keeping a small first block for the rows to come:
    // a list emptied and filled a row at a time (a detail following a new
    // master row) takes no new memory each time.
    void clear() noexcept;

private:
    struct Block
    {
        char* data;
        size_t size;
        size_t used;
        size_t populated; // bytes mapped ahead of use
    };
    size_t nextBlockSize(size_t needed) const;
    void newBlock(size_t needed);
    static void prefault(Block& block, size_t upTo);

    std::vector<Block> m_blocks;
    std::future<char*> m_ahead; // the next block, being mapped
    size_t m_aheadSize = 0;
};

// A dataset row kept in one allocation: the width of its offsets (2 bytes,
// or 4 in a row of 64 kB or more), the offset table, then each value tagged
// with its kind (integer, float, text, date-time, Boolean, other); a Null
// takes no byte beyond its offset, and integers that fit take 4 bytes.
// A snapshot of many rows takes a fraction of the memory a list of QVariant
// takes. A packer given an arena writes each row in place at the arena's
// end; one without reuses its own buffer from row to row.
class RowPacker
{
public:
    explicit RowPacker(RowArena* arena = nullptr) : m_arena(arena) {}
    ~RowPacker()
    {
        if (m_arena)
            m_arena->settle();
    }
    RowPacker(const RowPacker&) = delete;
    RowPacker& operator=(const RowPacker&) = delete;

    void begin(int columns)
    {
        m_columns = columns;
        m_cell = 0;
        m_offsets.resize(size_t(columns + 1));
        m_size = headerSize(2);
        if (m_arena)
            m_data = m_arena->room(m_size + 64 * size_t(columns), m_capacity);
        else
            reserve(m_size);
    }
    void addNull() { m_offsets[size_t(m_cell++)] = quint32(m_size); } // no byte at all
    void addInteger(qint64 value)
    {
        if (value >= INT32_MIN && value <= INT32_MAX)
            addNumber(1, qint32(value));
        else
            addNumber(1, value);
    }
    void addFloat(double value) { addNumber(2, value); }
    void addText(const char16_t* text, qsizetype length);
    void addUtf8(const char* text, qsizetype bytes)
    {
        std::memcpy(startCell(7, size_t(bytes)), text, size_t(bytes));
    }
    void addDateTime(qint64 julianDay, int msecsOfDay)
    {
        const qint32 msecs = msecsOfDay;
        char* at = startCell(4, sizeof julianDay + sizeof msecs);
        std::memcpy(at, &julianDay, sizeof julianDay);
        std::memcpy(at + sizeof julianDay, &msecs, sizeof msecs);
    }
    void addBoolean(bool value) { *startCell(5, 1) = value ? 1 : 0; }
    void addValue(const QVariant& value);
    QByteArray finish();
    QByteArrayView finishInto(RowArena& arena);

private:
    template <typename T> void addNumber(char tag, T value)
    {
        std::memcpy(startCell(tag, sizeof value), &value, sizeof value);
    }
    // Starts a cell of `bytes` after its tag and gives the place of its
    // value. Inline, with the size taken once, so that a value of a fixed
    // size is stored in a single move: a snapshot packs millions of them.
    Q_ALWAYS_INLINE char* startCell(char tag, size_t bytes = 0)
    {
        const size_t at = m_size;
        m_offsets[size_t(m_cell++)] = quint32(at);
        reserve(at + 1 + bytes);
        char* cell = m_data + at;
        m_size = at + 1 + bytes;
        cell[0] = tag;
        return cell + 1;
    }
    Q_ALWAYS_INLINE void append(const void* data, size_t bytes)
    {
        reserve(m_size + bytes);
        std::memcpy(m_data + m_size, data, bytes);
        m_size += bytes;
    }
    Q_ALWAYS_INLINE void reserve(size_t bytes)
    {
        if (bytes > m_capacity) [[unlikely]]
            grow(bytes);
    }
    void grow(size_t bytes);
    size_t headerSize(size_t width) const { return 1 + width * size_t(m_columns + 1); }
    void close();

    RowArena* m_arena = nullptr;
    std::vector<char> m_buffer; // without an arena
    char* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    int m_columns = 0;
    int m_cell = 0;
    std::vector<quint32> m_offsets; // of the row being packed, from its start
};

namespace PackedRow {
int columnCount(QByteArrayView row);
QVariant value(QByteArrayView row, int column);
QByteArray pack(const QVariantList& values, int columns);
// The same row kept in the arena; the values `replaced` gives (by column,
// in ascending order) stand for those of `values`.
using Replaced = std::span<const std::pair<int, QVariant>>;
QByteArrayView packInto(const QVariantList& values, int columns, RowArena& arena,
                        Replaced replaced = {});
// A stored UTF-8 text as it is, a leading U+FEFF included.
QString utf8Text(const char* text, qsizetype bytes);

// One stored value as it lies in the row, for comparing without a QVariant.
struct Cell
{
    enum Kind : char
    {
        Null,
        Integer,
        Float,
        Text,     // UTF-16
        DateTime, // julian day and milliseconds of the day, a wall-clock value (read as UTC)
        Boolean,
        Other,
        Utf8Text,
    };
    Kind kind = Null;
    const char* data = nullptr;
    qsizetype size = 0;

    qint64 integer() const
    {
        return size == sizeof(qint32) ? qint64(read<qint32>(data)) : read<qint64>(data);
    }
    double real() const { return read<double>(data); }
    qint64 julianDay() const { return read<qint64>(data); }
    int msecsOfDay() const { return read<qint32>(data + sizeof(qint64)); }

private:
    template <typename T> static T read(const char* at)
    {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
};

// The offset of a value from the row's start; the first byte gives their width.
inline quint32 offsetAt(QByteArrayView row, int index)
{
    const size_t width = size_t(row.at(0));
    const char* at = row.data() + 1 + width * size_t(index);
    if (width == 2) {
        quint16 offset;
        std::memcpy(&offset, at, sizeof offset);
        return offset;
    }
    quint32 offset;
    std::memcpy(&offset, at, sizeof offset);
    return offset;
}

// Inline: a grid or a report reads every value of many rows through it.
Q_ALWAYS_INLINE Cell cell(QByteArrayView row, int column)
{
    // The offset table ends where the first value begins, so a column is
    // there when its end offset is inside the table.
    if (column < 0 || row.isEmpty() ||
        1 + size_t(row.at(0)) * (size_t(column) + 2) > offsetAt(row, 0))
        return {};
    quint32 begin, end;
    if (row.at(0) == 2) { // nearly every row: both offsets in one read
        quint16 offsets[2];
        std::memcpy(offsets, row.data() + 1 + 2 * size_t(column), sizeof offsets);
        begin = offsets[0];
        end = offsets[1];
    } else {
        begin = offsetAt(row, column);
        end = offsetAt(row, column + 1);
    }
    if (begin == end)
        return {}; // Null takes no byte
    Cell cell{Cell::Kind(row.at(begin)), row.data() + begin + 1, qsizetype(end - begin - 1)};
    if (cell.kind == Cell::Text && (begin + 1) % 2 != 0) {
        ++cell.data;
        --cell.size;
    }
    return cell;
}
} // namespace PackedRow
