/*
 * Turns pasted clipboard text into value-table rows, builds the text a copy puts on the clipboard,
 * and applies the bulk corrections to one row's values. parsePaste asks pasteMode how to read the
 * text. Text with "|" goes to pairRows. Otherwise each line is cut into cells, the number of cells
 * picks through placement the columns they fill, and tableRow reads, drops or empties each value
 * by that count's rules. copyLine and copyBlock write the tab and CR LF form whose thirteen cells
 * copyColumns names, and placement maps thirteen cells back onto the same columns. The corrections
 * take a Row by value and return the changed copy.
 */
#include "directories/catalogue/ValueTable.h"

#include "common/TextParsing.h"
#include "platform/text/DelphiFormat.h"

#include <QRegularExpression>

namespace ValueTable {

namespace {

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");
const QString kDaysA = QStringLiteral("DaysA");
const QString kDaysB = QStringLiteral("DaysB");
const QString kCategory = QStringLiteral("ID_Category");

QString parameter(int n)
{
    return QStringLiteral("Parameter%1").arg(n);
}

// These three columns go through TxtToInt; every other placed column goes through TxtToFloat.
bool wholeNumber(const QString& column)
{
    return column == QLatin1String("Number") || column == QLatin1String("ID_Unit") ||
           column == kCategory;
}

// A cell read loosely: a whole number for the number, measurer and category
// columns, any number for the others; unreadable text gives 0.
QVariant loose(const QString& column, const QString& cell)
{
    if (wholeNumber(column))
        return TxtToInt(cell);
    return TxtToFloat(cell, 0);
}

// A null value reads as 0, so the zero tests below treat an empty cell and a 0 alike.
double number(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

QVariant emptyWhenZero(const QVariant& value)
{
    // For example, 0 becomes a null QVariant, while 5 and an already empty value come back
    // unchanged.
    return number(value) == 0.0 ? QVariant() : value;
}

// The columns a line of n cells sets, in cell order; empty when n places none.
QStringList placement(int cells)
{
    const QString p1 = parameter(1), p2 = parameter(2), p3 = parameter(3), p4 = parameter(4),
                  p5 = parameter(5), p6 = parameter(6);
    // Cells fill from the right, with A and B last once there are two or more. Six cells "3 10 20
    // 30 100 200" set ID_Category 3, Parameter2 10, Parameter3 20, Parameter4 30, A 100 and B 200.
    switch (cells) {
    case 1:
        return {kA};
    case 2:
        return {kA, kB};
    case 3:
        return {p2, kA, kB};
    case 4:
        return {p3, p4, kA, kB};
    case 5:
        return {kCategory, p3, p4, kA, kB};
    case 6:
        return {kCategory, p2, p3, p4, kA, kB};
    case 7:
        return {kCategory, p2, p3, p4, p5, kA, kB};
    case 8:
        return {kCategory, p2, p3, p4, p5, p6, kA, kB};
    case 9:
        return {kCategory, p1, p2, p3, p4, p5, p6, kA, kB};
    // Thirteen cells are the copy format, so a copied line pastes back into the columns it came
    // from.
    case 13:
        return copyColumns();
    // Counts of 10 to 12, or 14 and more, place nothing; parsePaste still adds such a row, with
    // every column at its default.
    default:
        return {};
    }
}

RowValues tableRow(const QStringList& cells)
{
    // placement returns either as many names as there are cells or none, so cells[i] below always
    // exists.
    const QStringList columns = placement(int(cells.size()));
    RowValues row;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant value = loose(columns[i], cells[i]);
        // Nine cells leave a column of an empty cell unset; thirteen set only
        // what is above 0; fewer set every column, an empty cell as 0.
        if (cells.size() == 9 && cells[i].isEmpty())
            continue;
        // Zero and negative values are both dropped here, so a thirteen-cell line never sets a
        // column to 0.
        if (cells.size() == 13 && number(value) <= 0)
            continue;
        row.append({columns[i], value});
    }
    // Whatever the count, a pasted 0 in A or B is stored as empty.
    for (auto& [column, value] : row)
        if (column == kA || column == kB)
            value = emptyWhenZero(value);
    return row;
}

// Cells "x/y" separated by "|": each adds a row with B = y and DaysB = x,
// both read strictly; a cell without "/" is skipped.
QList<RowValues> pairRows(const QString& text)
{
    QList<RowValues> rows;
    // The "|" split runs on every line, so pairs may sit on one line or on several.
    for (const QString& line : splitLines(text))
        for (const QString& cell : line.split(u'|')) {
            const qsizetype slash = cell.indexOf(u'/');
            if (slash < 0)
                continue;
            // "3/1500" gives B 1500 and DaysB 3; only the first "/" splits, so any later one stays
            // in the B text.
            const double b = DelphiFormat::strToFloat(cell.mid(slash + 1));
            const double daysB = DelphiFormat::strToFloat(cell.left(slash));
            rows.append({{kB, b}, {kDaysB, daysB}});
        }
    return rows;
}

} // namespace

const QStringList& copyColumns()
{
    static const QStringList columns = {QStringLiteral("Number"),
                                        QStringLiteral("ID_Unit"),
                                        kCategory,
                                        parameter(1),
                                        parameter(2),
                                        parameter(3),
                                        parameter(4),
                                        parameter(5),
                                        parameter(6),
                                        kA,
                                        kDaysA,
                                        kB,
                                        kDaysB};
    return columns;
}

QStringList splitLines(const QString& text)
{
    // CR LF comes first in the alternation, so it counts as one break rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

QStringList tableCells(const QString& line)
{
    QStringList cells = line.split(u'\t');
    // split always yields at least one element, so last() exists; an empty line ends up with no
    // cells.
    if (cells.last().isEmpty())
        cells.removeLast(); // the text after the last tab counts only when there is some
    for (QString& cell : cells)
        cell.truncate(255);
    return cells;
}

PasteMode pasteMode(const QString& text)
{
    // The "|" test comes first, so a text that holds both "|" and tabs is read as pairs.
    if (text.contains(u'|'))
        return PasteMode::Pairs;
    // Text with two spaces but no tab is also read as a table, yet cells are cut only at tabs:
    // each such line is one cell and sets only A.
    if (text.contains(u'\t') || text.contains(QLatin1String("  ")))
        return PasteMode::Table;
    return PasteMode::None;
}

QList<RowValues> parsePaste(const QString& text)
{
    switch (pasteMode(text)) {
    case PasteMode::None:
        return {};
    case PasteMode::Pairs:
        return pairRows(text);
    case PasteMode::Table:
        break;
    }
    QList<RowValues> rows;
    for (const QString& line : splitLines(text)) {
        const QStringList cells = tableCells(line);
        // Empty lines, such as the one after a final line break, add no row.
        if (!cells.isEmpty())
            rows.append(tableRow(cells));
    }
    return rows;
}

QString copyLine(const QStringList& displayTexts)
{
    QString line;
    // The last text also gets a tab; when the line is pasted back, tableCells drops the empty text
    // that follows it.
    for (const QString& text : displayTexts)
        line += text + u'\t';
    return line;
}

QString copyBlock(const QStringList& lines)
{
    return lines.join(QLatin1String("\r\n"));
}

Row swapCosts(Row row)
{
    // An empty value reads as 0. With A 100 and B empty, the result has A empty and B 100.
    const double a = number(row.value(kA)), b = number(row.value(kB));
    const double daysA = number(row.value(kDaysA)), daysB = number(row.value(kDaysB));
    row[kA] = emptyWhenZero(b);
    row[kB] = emptyWhenZero(a);
    row[kDaysA] = emptyWhenZero(daysB);
    row[kDaysB] = emptyWhenZero(daysA);
    return row;
}

namespace {

// Each parameter column takes the value of the column `shift` places to its
// right, going round; zeros become empty.
Row rotate(Row row, int shift)
{
    // All six values are copied out first, because the writes below overwrite columns that later
    // ones still read.
    QVariant old[6];
    for (int i = 0; i < 6; ++i)
        old[i] = row.value(parameter(i + 1));
    for (int i = 0; i < 6; ++i)
        row[parameter(i + 1)] = emptyWhenZero(old[(i + shift + 6) % 6]);
    return row;
}

} // namespace

Row rotateLeft(Row row)
{
    return rotate(std::move(row), 1);
}

Row rotateRight(Row row)
{
    return rotate(std::move(row), -1);
}

QSet<QString> columnsInUse(const QList<int>& parameterCodes)
{
    QSet<QString> used;
    for (int code : parameterCodes) {
        // Each code maps to one column; two codes naming the same column simply insert it once.
        switch (code) {
        case 0:
            used.insert(kCategory);
            break;
        case 9:
            used.insert(parameter(1));
            break;
        case 1:
            used.insert(parameter(2));
            break;
        case 2:
            used.insert(parameter(3));
            break;
        case 3:
            used.insert(parameter(4));
            break;
        case 7:
            used.insert(parameter(5));
            break;
        case 8:
            used.insert(parameter(6));
            break;
        default:
            break; // the cost codes use no column
        }
    }
    return used;
}

Row clearUnused(Row row, const QSet<QString>& inUse)
{
    // An unused category is emptied only when it reads 0, so a non-zero one survives. Unused
    // parameter columns are emptied whatever they hold.
    if (!inUse.contains(kCategory) && number(row.value(kCategory)) == 0.0)
        row[kCategory] = QVariant();
    for (int i = 1; i <= 6; ++i)
        if (!inUse.contains(parameter(i)))
            row[parameter(i)] = QVariant();
    return row;
}

} // namespace ValueTable
