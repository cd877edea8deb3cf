#pragma once

#include <QString>

#include <memory>

// One worksheet of an Excel workbook (.xls, BIFF), read through freexl. Every
// cell is given as the text of its value, not of its display format: a whole
// number in plain digits, a fraction at 15 significant digits with the
// workstation's decimal separator, a date-formatted cell as the workstation's
// short date (a date with a time also gets the time), text as it is.
class XlsSheet
{
public:
    // Opens the workbook's first worksheet (the one a workbook opens on
    // unless its file says otherwise); throws AppError with the reason.
    static std::unique_ptr<XlsSheet> open(const QString& path);
    ~XlsSheet();
    XlsSheet(const XlsSheet&) = delete;
    XlsSheet& operator=(const XlsSheet&) = delete;

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The cell's text; empty outside the sheet or for an empty cell. Rows
    // and columns count from 1, as in the workbook.
    QString text(int row, int column) const;

private:
    explicit XlsSheet(const void* handle);

    const void* m_handle = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};
