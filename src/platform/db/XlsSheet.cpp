#include "platform/db/XlsSheet.h"

#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

#include <cmath>

namespace {

QString dateText(const char* iso)
{
    const QString text = QString::fromLatin1(iso);
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return text;
    if (text.size() <= 10)
        return DelphiFormat::dateToStr(date);
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return DelphiFormat::dateTimeToStr(QDateTime(date, time));
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return DelphiFormat::floatToStr(value);
}

} // namespace

std::unique_ptr<XlsSheet> XlsSheet::open(const QString& path)
{
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw AppError(QStringLiteral("Не вдалося прочитати книгу Excel \"%1\" (код %2).")
                           .arg(path)
                           .arg(opened));
    }
    std::unique_ptr<XlsSheet> sheet(new XlsSheet(handle));
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (sheets == 0)
        return sheet;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw AppError(QStringLiteral("Не вдалося прочитати аркуш книги Excel \"%1\".").arg(path));
    sheet->m_rows = int(rows);
    sheet->m_columns = int(columns);
    return sheet;
}

XlsSheet::XlsSheet(const void* handle) : m_handle(handle) {}

XlsSheet::~XlsSheet()
{
    if (m_handle)
        freexl_close(m_handle);
}

QString XlsSheet::text(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows || column > m_columns)
        return QString();
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1),
                              &cell) != FREEXL_OK)
        return QString();
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return dateText(cell.value.text_value);
    case FREEXL_CELL_TIME:
        return QString::fromLatin1(cell.value.text_value);
    default:
        return QString();
    }
}
