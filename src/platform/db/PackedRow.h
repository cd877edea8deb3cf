#pragma once

#include <QByteArray>
#include <QVariant>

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
    void addValue(const QVariant& value);
    QByteArray finish();

private:
    void startCell(char tag);
    void append(const void* data, qsizetype bytes);

    QByteArray m_scratch;
    int m_columns = 0;
    int m_cell = 0;
};

namespace PackedRow {
int columnCount(const QByteArray& row);
QVariant value(const QByteArray& row, int column);
QByteArray pack(const QVariantList& values, int columns);
} // namespace PackedRow
