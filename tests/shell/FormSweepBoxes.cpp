/*
 * Widget-level helpers for the form sweep. They find the box that a focused widget belongs to,
 * sort it into a kind, read what it shows, pick a value to type and what the box should then show,
 * and trace a bound box to the database cell behind it. boundWidget and boundField lead from a box
 * to its Field. storedAt turns that Field into a table, a column and key values read from the
 * dataset's current row, so it must run while that row is current. StoredAt::sql makes that into a
 * one-row query, and storedText and expectedStored bring what was read back and what was typed to
 * one text form for comparing. meantFixed judges whether a box should refuse input from the rule,
 * the widget and the schema.
 */
#include "FormSweepBoxes.h"

#include "data/Schema.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/BoundComboBox.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/DbText.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

namespace FormSweep {

// Walks up from a focused inner widget, such as the line edit inside a spin box or an editable
// combo, to the spin box or combo that holds it; a widget with neither above it is its own box.
QWidget* boxOf(QWidget* widget)
{
    for (QWidget* up = widget; up; up = up->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up))
            return up;
    return widget;
}

// The first matching test wins, so DateBox is checked before the general spin box, and a read-only
// QTextEdit matches no Memo test and falls through to Other.
BoxKind kindOf(QWidget* box)
{
    if (qobject_cast<DateBox*>(box))
        return BoxKind::Date;
    if (qobject_cast<QAbstractSpinBox*>(box))
        return BoxKind::Spin;
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->isEditable() ? BoxKind::EditableCombo : BoxKind::List;
    if (qobject_cast<QLineEdit*>(box))
        return BoxKind::Line;
    if (qobject_cast<QPlainTextEdit*>(box) ||
        (qobject_cast<QTextEdit*>(box) && !qobject_cast<QTextEdit*>(box)->isReadOnly()))
        return BoxKind::Memo;
    if (qobject_cast<QRadioButton*>(box))
        return BoxKind::Radio;
    if (qobject_cast<QCheckBox*>(box))
        return BoxKind::Check;
    return BoxKind::Other;
}

// Plain lists, check boxes, radio buttons and unknown widgets get keys or clicks but are never
// typed over; every other kind takes text.
bool takesText(QWidget* box)
{
    switch (kindOf(box)) {
    case BoxKind::List:
    case BoxKind::Check:
    case BoxKind::Radio:
    case BoxKind::Other:
        return false;
    default:
        return true;
    }
}

// Check and radio buttons report "ticked" or "clear", so a toggle shows up as a change of text
// like any other box.
QString shownText(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->text();
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        return button->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    return {};
}

// Tells whether typing will replace the text rather than add to it; an empty box, or a combo
// without a line edit, counts as whole.
bool wholeTextSelected(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text().isEmpty() || line->selectedText() == line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return !combo->lineEdit() || wholeTextSelected(combo->lineEdit());
    QTextCursor cursor;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        cursor = memo->textCursor();
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        cursor = rich->textCursor();
    else
        return true; // a date box replaces its date as a whole when typed into
    // characterCount includes the document's closing paragraph mark, so end is the text's length:
    // "abc" gives 4 - 1 = 3, and only a selection from 0 to 3 is whole; an empty memo gives 0.
    const int end = cursor.document()->characterCount() - 1;
    return end == 0 || (cursor.selectionStart() == 0 && cursor.selectionEnd() == end);
}

// A box without an object name is reported by its class instead, as in "<QLineEdit without a
// name>", so every problem still names a widget.
QString nameOf(const QWidget* box)
{
    const QString name = box->objectName();
    return name.isEmpty() ? QStringLiteral("<%1 without a name>")
                                .arg(QString::fromLatin1(box->metaObject()->className()))
                          : name;
}

namespace {

// The middle of the part of `area` (in `widget`'s coordinates) that shows,
// in `box`'s coordinates: where a user clicks on what he sees of it.
QPoint middleOfShown(QWidget* box, QWidget* widget, const QRect& area)
{
    // If none of the area shows, the centre of the whole area is used instead.
    const QRect shown = area.intersected(widget->visibleRegion().boundingRect());
    return widget->mapTo(box, (shown.isEmpty() ? area : shown).center());
}

} // namespace

// A check or radio button is clicked on the indicator square its style draws, or on the whole
// button when the style gives no valid square; other boxes are clicked in the inner widget that
// takes the text, so the click lands where typing goes.
QPoint clickPoint(QWidget* box)
{
    if (auto* button = qobject_cast<QAbstractButton*>(box)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement square = qobject_cast<QRadioButton*>(box)
                                              ? QStyle::SE_RadioButtonIndicator
                                              : QStyle::SE_CheckBoxIndicator;
        const QRect at = button->style()->subElementRect(square, &option, button);
        return middleOfShown(box, box, at.isValid() ? at : box->rect());
    }
    QWidget* inner = box;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        inner = memo->viewport();
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        inner = rich->viewport();
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        inner = combo->lineEdit();
    else if (qobject_cast<QAbstractSpinBox*>(box) && box->findChild<QLineEdit*>())
        inner = box->findChild<QLineEdit*>();
    return middleOfShown(box, inner, inner->rect());
}

// A radio button counts as bound only through a DbRadioGroup parent; with any other parent it
// yields null.
QWidget* boundWidget(QWidget* box)
{
    if (qobject_cast<QRadioButton*>(box))
        return qobject_cast<DbRadioGroup*>(box->parentWidget());
    if (qobject_cast<DbEdit*>(box) || qobject_cast<DbMemo*>(box) ||
        qobject_cast<DbDateEdit*>(box) || qobject_cast<BoundComboBox*>(box) ||
        qobject_cast<DbCheckBox*>(box) || qobject_cast<DbText*>(box))
        return box;
    return nullptr;
}

Field* boundField(QWidget* box)
{
    QWidget* bound = boundWidget(box);
    if (auto* edit = qobject_cast<DbEdit*>(bound))
        return edit->field();
    if (auto* memo = qobject_cast<DbMemo*>(bound))
        return memo->field();
    if (auto* date = qobject_cast<DbDateEdit*>(bound))
        return date->field();
    if (auto* combo = qobject_cast<BoundComboBox*>(bound))
        return combo->field();
    if (auto* check = qobject_cast<DbCheckBox*>(bound))
        return check->field();
    if (auto* group = qobject_cast<DbRadioGroup*>(bound))
        return group->field();
    // A DbText has no field of its own; the field is looked up by name in its data source's
    // dataset, and only while that dataset is active.
    if (auto* text = qobject_cast<DbText*>(bound)) {
        Dataset* set = text->dataSource() ? text->dataSource()->dataSet() : nullptr;
        return set && set->Active() ? set->FindField(text->dataField()) : nullptr;
    }
    return nullptr;
}

// With keyColumns {"Id"}, column "Name" and table "Person" this gives SELECT Name FROM Person
// WHERE Id = ?, each name quoted by the dialect and the key values bound in keyColumns order.
QString StoredAt::sql(const SqlDialect& dialect) const
{
    QStringList where;
    for (const QString& k : keyColumns)
        where.append(dialect.quoteName(k) + QStringLiteral(" = ?"));
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(dialect.quoteName(column), dialect.quoteName(table),
             where.join(QStringLiteral(" AND ")));
}

// Gives 0 when the schema knows neither the table nor the column; expectedStored then keeps the
// typed text whole.
int StoredAt::size() const
{
    const TableMeta* meta = Schema::find(table);
    const ColumnMeta* found = meta ? meta->column(column) : nullptr;
    return found ? found->size : 0;
}

// Left empty for a null or calculated field, a table or column missing from the schema, a dataset
// without key fields, or any key field absent or null, as on a new row before the database gives
// its key.
StoredAt storedAt(const Field* field)
{
    StoredAt at;
    if (!field || field->Calculated())
        return at;
    const Dataset& set = field->dataset();
    // The dataset's update table, when it names one, is where its writes go, so it is preferred to
    // the table it reads.
    const QString table = set.UpdateTable().isEmpty() ? set.TableName() : set.UpdateTable();
    const TableMeta* meta = Schema::find(table);
    const ColumnMeta* column = meta ? meta->column(field->FieldName()) : nullptr;
    if (!column || set.KeyFields().isEmpty())
        return at;
    for (const QString& key : set.KeyFields()) {
        const Field* keyField = set.FindField(key);
        if (!keyField || keyField->IsNull())
            return at;
        at.keyColumns.append(key);
        at.key.append(keyField->Value());
    }
    at.table = meta->name;
    at.column = column->name;
    at.type = column->type;
    return at;
}

// Floats get two decimals, so 10.25 and 10.250 compare equal; date-times compare by date alone,
// with an ISO string parsed when the value is not already a date-time.
QString storedText(const StoredAt& at, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (at.type) {
    case ColumnType::Float:
        return QString::number(value.toDouble(), 'f', 2);
    case ColumnType::Integer:
    case ColumnType::Bit:
        return QString::number(value.toLongLong());
    case ColumnType::DateTime: {
        QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            moment = QDateTime::fromString(value.toString(), Qt::ISODate);
        return moment.date().toString(Qt::ISODate);
    }
    default:
        return value.toString();
    }
}

// "13,25" becomes 13.25 and then "13.25"; a date column always expects the one date valueFor
// types; text is cut to the column size, so "abcdefg" into a column of size 5 expects "abcde".
QString expectedStored(const StoredAt& at, const QString& typed)
{
    switch (at.type) {
    case ColumnType::Float:
        return QString::number(QString(typed).replace(u',', u'.').toDouble(), 'f', 2);
    case ColumnType::Integer:
    case ColumnType::Bit:
        return QString::number(typed.toLongLong());
    case ColumnType::DateTime:
        return QDate(2008, 5, 15).toString(Qt::ISODate);
    default:
        return at.size() > 0 ? typed.left(at.size()) : typed;
    }
}

namespace {

// A box of the form's own, as the form set it up: Qt's own read-only state.
bool plainReadOnly(QWidget* box)
{
    // A combo without a line edit is never read-only by Qt's state.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit() && combo->lineEdit()->isReadOnly();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->isReadOnly();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->isReadOnly();
    return false; // a check box or radio button takes a click while enabled
}

} // namespace

// The checks run in order: the rule or a disabled widget; then Qt's own flag for unbound boxes;
// then DbText; then read-only or calculated field or dataset flags; last the schema, where an
// identity key, Created or Edited marks the box fixed.
bool meantFixed(QWidget* box, const StoredAt& stored, const QSet<QString>& fixedByRule)
{
    if (fixedByRule.contains(box->objectName()) || !box->isEnabled())
        return true;
    QWidget* bound = boundWidget(box);
    if (!bound)
        return plainReadOnly(box);
    if (qobject_cast<DbText*>(bound))
        return true; // a box that only shows, by its kind
    const Field* field = boundField(box);
    if (!field || field->ReadOnly() || field->Calculated() || field->dataset().ReadOnly())
        return true;
    // A bound box whose cell cannot be located counts as editable.
    if (!stored.valid())
        return false;
    const ColumnMeta* column = Schema::find(stored.table)->column(stored.column);
    return column->key == KeyKind::Identity || column->name == QLatin1String("Created") ||
           column->name == QLatin1String("Edited");
}

// Integer fields get 700 + n, so n = 3 types "703"; floats get "13,25" for n = 3; spin boxes cycle
// through 2 to 8, so n = 9 types 4.
QString valueFor(QWidget* box, int n)
{
    switch (kindOf(box)) {
    case BoxKind::Date:
        return QStringLiteral("150508");
    case BoxKind::Spin:
        return QString::number(2 + n % 7);
    default:
        break;
    }
    if (const Field* field = boundField(box)) {
        switch (field->DataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
            return QString::number(700 + n);
        case FieldType::Float:
            return QStringLiteral("%1,25").arg(10 + n);
        case FieldType::DateTime:
            return QStringLiteral("15.05.2008");
        default:
            break;
        }
    }
    // A line edit with a validator but no field gets digits, so the validator does not refuse the
    // value.
    const auto* line = qobject_cast<QLineEdit*>(box);
    if (line && line->validator())
        return QString::number(700 + n);
    // Text boxes get a fixed prefix followed by n, so each n gives its own text.
    return QStringLiteral("Нов%1").arg(n);
}

// A date box is expected to show 15 May 2008 in its own display format, the date paired with what
// valueFor types; a line edit's text is cut at its maxLength, so "abcdef" with a maximum of 4
// shows "abcd".
QString shownAfterTyping(QWidget* box, const QString& typed)
{
    if (kindOf(box) == BoxKind::Date)
        return QDate(2008, 5, 15).toString(static_cast<DateBox*>(box)->displayFormat());
    const auto* line = qobject_cast<QLineEdit*>(box);
    if (!line)
        if (auto* combo = qobject_cast<QComboBox*>(box))
            line = combo->lineEdit();
    return line ? typed.left(line->maxLength()) : typed;
}

} // namespace FormSweep
