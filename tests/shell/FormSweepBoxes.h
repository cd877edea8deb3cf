// What the sweep knows of one widget of a form: what kind of box it is, what
// it shows, which field it is bound to, where that field is kept, and
// whether the form means it to be fixed. That last is read from what the
// form says, never from the binding under test: the sweep's rule for the
// form (its setReadOnly calls, named), a box of a kind that only shows, the
// field or dataset the data layer keeps read-only, a key or stamp no user
// types, and a plain box's own Qt state.
#pragma once

#include "platform/db/TableMeta.h"

#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Field;
class QWidget;
class SqlDialect;

namespace FormSweep {

enum class BoxKind
{
    Line,
    Memo,
    Date,
    Spin,
    EditableCombo,
    List,  // a combo box without a text: a look-up, a choice
    Check, // a check box
    Radio, // one button of a radio group
    Other, // a button, a grid, a label: passed through
};

// The box a focused widget belongs to: a date, spin or combo box owns its
// line edit.
QWidget* boxOf(QWidget* widget);
BoxKind kindOf(QWidget* box);
inline bool takesInput(QWidget* box)
{
    return kindOf(box) != BoxKind::Other;
}
// A box the sweep types text into (the others take keys).
bool takesText(QWidget* box);
// What the box shows: its text, a combo's current text, "ticked" or "clear".
QString shownText(QWidget* box);
// The whole text is selected, so that typing replaces it.
bool wholeTextSelected(QWidget* box);
// The widget's object name, as the problems name it.
QString nameOf(const QWidget* box);
// Where a click into the box lands, in the box's coordinates: its text, a
// memo's page, a check box's square.
QPoint clickPoint(QWidget* box);

// The bound widget a box is part of (a radio group for its button), or
// nullptr for a box of the form's own.
QWidget* boundWidget(QWidget* box);
// The field a bound box shows; nullptr for a plain box or a closed dataset.
Field* boundField(QWidget* box);

// Where a bound box's value is kept: a column of its dataset's update table,
// at the key of the record the form edits.
struct StoredAt
{
    QString table, column;
    QStringList keyColumns;
    QVariantList key;
    ColumnType type = ColumnType::Varchar;

    bool valid() const { return !table.isEmpty(); }
    QString id() const { return table + QLatin1Char('.') + column; }
    QString sql(const SqlDialect& dialect) const;
    int size() const;
};
StoredAt storedAt(const Field* field);
// The stored value as text the way the typed one reads: numbers compared as
// numbers, dates as dates.
QString storedText(const StoredAt& at, const QVariant& value);
// What a column holds once `typed` was typed into its box.
QString expectedStored(const StoredAt& at, const QString& typed);

// Whether the form means the box to take no input (see the head of this file);
// `fixedByRule` holds the object names the form's rule fixes.
bool meantFixed(QWidget* box, const StoredAt& stored, const QSet<QString>& fixedByRule);

// The value the sweep types into a text box: text for text, digits for a
// number, a date for a date; unique per box by `n`, so that what is read
// back names its box.
QString valueFor(QWidget* box, int n);
// What a text box shows after `typed` was typed over its text.
QString shownAfterTyping(QWidget* box, const QString& typed);

} // namespace FormSweep
