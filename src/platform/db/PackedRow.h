#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <memory>
#include <vector>

// Keeps packed rows in large blocks that the kernel may back with huge
// pages, so that reading a big snapshot does not fault page by page. Rows
// stay where they are until the arena goes.
class RowArena
{
public:
    RowArena() = default;
    ~RowArena();
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    QByteArrayView store(const char* data, qsizetype size);

private:
    struct Block
    {
        char* data;
        size_t size;
        size_t used;
    };
    std::vector<Block> m_blocks;
};

// A dataset row kept in one allocation: an offset table, then each value
// tagged with its kind (null, integer, float, text, date-time, Boolean, other).
// A snapshot of many rows takes a fraction of the memory a list of QVariant
// takes, and reading it is one copy per row.
class RowPacker
{
public:
    void begin(int columns);
    void addNull();
    void addInteger(qint64 value);
    void addFloat(double value);
    void addText(const char16_t* text, qsizetype length);
    void addUtf8(const char* text, qsizetype bytes);
    void addDateTime(qint64 julianDay, int msecsOfDay);
    void addValue(const QVariant& value);
    QByteArray finish();
    QByteArrayView finishInto(RowArena& arena);

private:
    void startCell(char tag);
    void append(const void* data, qsizetype bytes);

    QByteArray m_scratch;
    int m_columns = 0;
    int m_cell = 0;
};

namespace PackedRow {
int columnCount(QByteArrayView row);
QVariant value(QByteArrayView row, int column);
QByteArray pack(const QVariantList& values, int columns);
} // namespace PackedRow
