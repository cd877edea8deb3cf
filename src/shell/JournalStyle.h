#pragma once

#include "platform/ui/DbGrid.h"

#include <QColor>
#include <QDateTime>
#include <QVariant>

#include <functional>

// How the journal grids show the state of each record: pure rules from a
// row's fields to a cell's colours and font. Each takes the style the grid
// would use (its highlight colours for a highlighted cell) and changes what
// its rules say.
namespace JournalStyle {

// Any field of the row being drawn, shown in the grid or not.
using RowValue = std::function<QVariant(const QString& field)>;

// The background of the journal grids' current and selected rows: a dark
// blue on which the rules' font colours stay readable.
inline const QColor kHighlight{10, 36, 106};
// A highlighted cell's background where a rule colours the cell: the light
// blue of an active window's title bar.
inline const QColor kSelection{185, 209, 234};
// The font of a completed agreement: the colour of the desktop.
inline const QColor kDesktop{58, 110, 165};
// The background of a printed agreement and of a deleted record.
inline const QColor kPrinted{238, 249, 219};
inline const QColor kDeleted{255, 215, 215};

// `column` is the position on screen (0 = first); `now` the moment compared
// with the work term.
void agreement(const RowValue& row, int column, bool highlighted, const QDateTime& now,
               DbCellStyle& style);
void payment(const RowValue& row, int column, bool highlighted, DbCellStyle& style);
void taxInvoice(const RowValue& row, int column, bool highlighted, DbCellStyle& style);
void task(const RowValue& row, DbCellStyle& style);

// The mark colour an agreement's `Color` holds, stored as the journal has
// always stored colours (0x00BBGGRR); invalid for no mark (Null or 0 or less).
QColor markColour(const QVariant& stored);
int storedMark(const QColor& colour);

} // namespace JournalStyle
