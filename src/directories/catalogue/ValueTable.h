#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of a section's value table that work on text and values alone:
// reading a pasted block into rows, writing rows as a copied block, and the
// bulk corrections. An empty (Null) value differs from 0 here: the estimate
// matches an empty bound otherwise than a 0, so the rules make zeros empty
// where a zero carries no meaning.
namespace ValueTable {

// The thirteen columns a copied line holds, in order.
const QStringList& copyColumns();

// What one pasted line sets, column by column in the order they are set;
// a column not named keeps the new row's default.
using RowValues = QList<QPair<QString, QVariant>>;

enum class PasteMode
{
    None,  // the text pastes nothing
    Pairs, // "x/y" cells split by "|": person-days and cost B
    Table, // cells split by tabs, placed by their number
};

// Lines of a text split at CR LF, LF or CR; the text after the last break
// is a line too.
QStringList splitLines(const QString& text);
// The cells of a table line: the text before each tab (an empty one too),
// then the text after the last tab when it is not empty; each cut to 255
// characters. An empty line has none.
QStringList tableCells(const QString& line);
PasteMode pasteMode(const QString& text);
// The rows a pasted text adds, read whole before anything is written. A
// pair cell that is not two numbers raises ConversionError, so a bad text
// adds nothing.
QList<RowValues> parsePaste(const QString& text);

// One copied line: every display text followed by a tab.
QString copyLine(const QStringList& displayTexts);
// Copied lines joined with CR LF, with no line end after the last.
QString copyBlock(const QStringList& lines);

// A row's values by column name, as the bulk corrections read and write them.
using Row = QHash<QString, QVariant>;
// Exchanges A with B and DaysA with DaysB (empty reads 0); zeros become empty.
Row swapCosts(Row row);
// Parameter1 takes Parameter2's value, ..., Parameter6 Parameter1's; zeros become empty.
Row rotateLeft(Row row);
// Parameter1 takes Parameter6's value, Parameter2 Parameter1's, ...; zeros become empty.
Row rotateRight(Row row);
// The columns the section's parameters use, by their column codes (0 the
// category, 9 and 1 the first range, 2 and 3 the second, 7 and 8 the third;
// the cost codes use none).
QSet<QString> columnsInUse(const QList<int>& parameterCodes);
// Empties what no parameter uses: a 0 category, and a parameter column whatever it holds.
Row clearUnused(Row row, const QSet<QString>& inUse);

} // namespace ValueTable
