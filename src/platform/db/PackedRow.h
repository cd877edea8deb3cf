#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Keeps packed rows in blocks that grow from small to large; the large ones
// are mapped a step ahead, so that reading a big snapshot does not fault
// page by page. Rows
// stay where they are until the arena goes; its blocks then wait in a
// process-wide pool (up to a limit) for the next snapshot, which so finds
// its memory already mapped instead of having the kernel clear it anew.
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

private:
    struct Block
    {
        char* data;
        size_t size;
        size_t used;
        size_t populated; // bytes mapped ahead of use
    };
    size_t nextBlockSize(size_t needed) const;
    static void prefault(Block& block, size_t upTo);

    std::vector<Block> m_blocks;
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
        startCell(7);
        append(text, size_t(bytes));
    }
    void addDateTime(qint64 julianDay, int msecsOfDay)
    {
        startCell(4);
        const qint32 msecs = msecsOfDay;
        append(&julianDay, sizeof julianDay);
        append(&msecs, sizeof msecs);
    }
    void addBoolean(bool value)
    {
        startCell(5);
        const char flag = value ? 1 : 0;
        append(&flag, 1);
    }
    void addValue(const QVariant& value);
    QByteArray finish();
    QByteArrayView finishInto(RowArena& arena);

private:
    template <typename T> void addNumber(char tag, T value)
    {
        startCell(tag);
        append(&value, sizeof value);
    }
    void startCell(char tag)
    {
        m_offsets[size_t(m_cell++)] = quint32(m_size);
        append(&tag, 1);
    }
    void append(const void* data, size_t bytes)
    {
        reserve(m_size + bytes);
        std::memcpy(m_data + m_size, data, bytes);
        m_size += bytes;
    }
    void reserve(size_t bytes)
    {
        if (bytes > m_capacity)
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

    qint64 integer() const;
    double real() const;
    qint64 julianDay() const;
    int msecsOfDay() const;
};
Cell cell(QByteArrayView row, int column);
} // namespace PackedRow
