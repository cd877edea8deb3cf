/*
 * Maps a journal row's fields to a grid cell's font and colours. Each public function writes only
 * the parts of the DbCellStyle its rules touch and leaves the rest as the grid passed it. The
 * helpers read Null as zero, false or unset, so a missing field never colours a cell. markColour
 * and storedMark convert between a QColor and the integer that the Color field holds.
 */
#include "shell/JournalStyle.h"

#include "data/Data1.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

namespace JournalStyle {

namespace {

double number(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

bool flag(const QVariant& value)
{
    return !value.isNull() && value.toInt() != 0;
}

bool isSet(const QVariant& value)
{
    // A field that holds only spaces counts as unset, so a blank date string does not trigger a
    // rule.
    return !value.isNull() && !value.toString().trimmed().isEmpty();
}

// A rule's own background, or the selection colour on a highlighted cell.
QColor cellBackground(bool highlighted, const QColor& own)
{
    return highlighted ? kSelection : own;
}

// Red once the work term has passed, orange in its last five days. A due
// date without a start date counts from no start at all: red.
void termColour(const RowValue& row, const QDateTime& now, DbCellStyle& style)
{
    if (!isSet(row(QStringLiteral("Termin_Date"))))
        return;
    const QVariant start = row(QStringLiteral("Date_Start"));
    if (start.isNull()) {
        style.foreground = QColor(255, 0, 0);
        return;
    }
    // Wall-clock times on both sides; the term in milliseconds as a double,
    // so that no far-off term overflows (it is exact for any real one).
    const QDateTime begun = WallClock::of(start.toDateTime());
    if (!begun.isValid())
        return;
    // This is positive once now is past the start. For example, a Termin of 10 gives a term of
    // 864000000 ms: 4 days elapsed stays uncoloured, 6 days turns orange and 11 days turns red. A
    // Null Termin gives a term of 0, so any positive elapsed time is red.
    const double elapsed = double(begun.msecsTo(WallClock::of(now)));
    const double term = number(row(QStringLiteral("Termin"))) * 86400000.0;
    if (elapsed > term)
        style.foreground = QColor(255, 0, 0);
    else if (elapsed > term - 5 * 86400000.0)
        style.foreground = QColor(255, 128, 0);
}

} // namespace

void agreement(const RowValue& row, int column, bool highlighted, const QDateTime& now,
               DbCellStyle& style)
{
    // The foreground rules run in order and each later one overwrites the earlier. Grey marks a
    // missing score number, then comes the term colour, then the completed colour, and the fTake
    // colour wins over all of them.
    if (row(QStringLiteral("Score_Num")).toString().isEmpty())
        style.foreground = QColor(128, 128, 128);
    const double sum = number(row(QStringLiteral("Summ")));
    const double paid = number(row(QStringLiteral("Payment_Sum")));
    if (sum != 0 || paid != 0) {
        // Both sums are compared as Money::kopecks, not as raw doubles. A payment at or above the
        // sum makes the font bold, a part payment makes it italic, and two zeros leave the font as
        // it is.
        if (Money::kopecks(paid) >= Money::kopecks(sum))
            style.bold = true;
        else if (paid != 0)
            style.italic = true;
    }
    termColour(row, now, style);
    if (flag(row(QStringLiteral("fComplite"))))
        style.foreground = kDesktop;
    if (flag(row(QStringLiteral("fTake"))))
        style.foreground = QColor(190, 4, 200);
    if (row(QStringLiteral("Flag")).toString() == TDM1::PrintMark())
        style.background = cellBackground(highlighted, kPrinted);
    if (column == 0) {
        const QColor mark = markColour(row(QStringLiteral("Color")));
        if (mark.isValid())
            style.background = cellBackground(highlighted, mark);
    }
    if (column == 9 && flag(row(QStringLiteral("fDelete"))))
        style.background = cellBackground(highlighted, kDeleted);
}

void payment(const RowValue& row, int column, bool highlighted, DbCellStyle& style)
{
    if (number(row(QStringLiteral("ID_TypeOrder"))) > 0)
        style.foreground = highlighted ? QColor(234, 234, 255) : QColor(0, 92, 185);
    taxInvoice(row, column, highlighted, style);
}

void taxInvoice(const RowValue& row, int column, bool highlighted, DbCellStyle& style)
{
    if (column == 0 && flag(row(QStringLiteral("fDelete"))))
        style.background = cellBackground(highlighted, kDeleted);
}

void task(const RowValue& row, DbCellStyle& style)
{
    if (isSet(row(QStringLiteral("DateSigned")))) {
        style.bold = true;
        style.foreground = QColor(0, 87, 166);
    } else if (isSet(row(QStringLiteral("DateFinish")))) {
        style.foreground = QColor(255, 0, 0);
    }
}

QColor markColour(const QVariant& stored)
{
    const qint64 value = stored.isNull() ? 0 : stored.toLongLong();
    if (value <= 0)
        return {};
    // The low byte is red: a stored 255 gives QColor(255, 0, 0), and storedMark of that colour
    // gives 255 back.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int storedMark(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace JournalStyle
