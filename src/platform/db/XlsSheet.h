#pragma once

#include <QString>

#include <memory>
#include <vector>

// The active worksheet of an Excel 5 to 2003 workbook (.xls, BIFF5 and
// BIFF8), read whole when opened: libgsf opens the compound file, the
// workbook stream's records are read here. Every cell is given as the text of
// its value, not of its display format: a formula by the value it last
// computed, a number as plain decimal digits (never an exponent) with the
// workstation's decimal separator, a number whose format is a date format
// (and only then) as the workstation's short date (a date with a time also
// gets the time), text as it is, a logical value as "True" or "False".
class XlsSheet
{
public:
    // Opens the worksheet the workbook was saved with active (the first
    // worksheet when the active tab is no worksheet); throws AppError saying
    // in words what is wrong when the file is no readable .xls workbook.
    static std::unique_ptr<XlsSheet> open(const QString& path);
    ~XlsSheet();
    XlsSheet(const XlsSheet&) = delete;
    XlsSheet& operator=(const XlsSheet&) = delete;

    const QString& name() const { return m_name; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The cell's text; empty outside the sheet or for an empty cell. Rows
    // and columns count from 1, as in the workbook.
    QString text(int row, int column) const;

    struct Cell
    {
        QString text;
        bool error = false; // an error value (#DIV/0!, #N/A …) rather than a value
    };
    // Both of a cell at once: null outside the sheet or for an empty cell.
    const Cell* cell(int row, int column) const;

private:
    XlsSheet() = default;
    // The cell at a place counted from 0, made empty when the sheet had none
    // there; a cell given again is the one already read.
    Cell* place(int row, int column);

    struct Placed
    {
        int column; // from 0
        Cell cell;
    };
    QString m_name;
    // Each row's cells in the order of their columns, by row from 0: a row
    // read from its first column on holds each cell at its column's index.
    std::vector<std::vector<Placed>> m_grid;
    int m_rows = 0;
    int m_columns = 0;
    size_t m_lastRowCells = 0; // the cells of the row read before, to size the next
};

namespace XlsText {
// A number as plain decimal text: the shortest digits that read back as the
// same double, without an exponent, with the decimal separator given.
QString plainNumber(double value, QChar decimalSeparator);
// Whether an Excel number format shows a date or a time: one of the built-in
// date formats, or a format text with a day, month, year, hour or second code
// outside quotes, escapes and brackets.
bool isDateFormat(int index, const QString& format);
} // namespace XlsText
