/*
 * Binds an editable combo box to a text field. showValue picks the list entry that matches the
 * field's text exactly, or else puts that text in the edit line. Picking an entry, typing, leaving
 * the box and the dataset's request for data all reach writeText, which writes only a text that
 * differs from the field's.
 */
#include "platform/ui/DbComboBox.h"

#include "platform/db/Field.h"

#include <QLineEdit>

DbComboBox::DbComboBox(QWidget* parent) : BoundComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(NoInsert);
    connectLineEdit();
    connect(this, &QComboBox::textActivated, this, &DbComboBox::writeText);
    connect(&link(), &FieldLink::updateData, this, &DbComboBox::writeShownText);
}

void DbComboBox::connectLineEdit()
{
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DbComboBox::writeText);
}

void DbComboBox::setItems(const QStringList& items)
{
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    showValue();
}

void DbComboBox::showValue()
{
    const Field* bound = field();
    const QString text = bound ? bound->AsString() : QString();
    const QSignalBlocker blocker(this);
    // findText gives -1 when no entry matches, which clears the current entry; the field's text
    // then goes into the edit line.
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (isEditable() && currentText() != text)
        setEditText(text);
}

void DbComboBox::writeText(const QString& text)
{
    const Field* bound = field();
    if (bound && bound->AsString() != text)
        link().writeShowingErrors(text);
}

// Completion may have filled in more than was typed: the field gets what
// shows when the user leaves the box or the dataset posts.
void DbComboBox::writeShownText()
{
    if (isEditable() && !isReadOnly())
        writeText(currentText());
}

void DbComboBox::focusOutEvent(QFocusEvent* event)
{
    BoundComboBox::focusOutEvent(event);
    writeShownText();
}
