#include "platform/ui/DbEdit.h"

#include "platform/db/Field.h"
#include "platform/text/AppError.h"
#include "platform/ui/Application.h"

#include <QScopedValueRollback>

#include <algorithm>

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(this)
{
    connect(&m_link, &FieldLink::valueChanged, this, &DbEdit::showValue);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::textTyped);
    connect(this, &QLineEdit::returnPressed, this, &DbEdit::finishTyping);
    connect(&m_link, &FieldLink::updateData, this, &DbEdit::updateRecord);
    m_link.followReadOnly(this, [this](bool readOnly) { QLineEdit::setReadOnly(readOnly); });
    showValue();
}

void DbEdit::showValue()
{
    m_pending = false;
    const Field* bound = m_link.field();
    if (!bound) {
        clear();
        return;
    }
    setMaxLength(bound->DataType() == FieldType::String && bound->Size() > 0 ? bound->Size()
                                                                             : 32767);
    const bool typing = hasFocus() && m_link.canModify();
    const QString shown = m_shower ? m_shower(*bound)
                          : typing ? bound->AsString()
                                   : bound->DisplayText();
    if (text() != shown)
        setText(shown);
}

void DbEdit::textTyped(const QString& text)
{
    m_refused = false; // a new text: not refused yet
    try {
        writeText(text);
        m_pending = false;
    } catch (const ConversionError&) {
        m_pending = true; // not a value yet: written when the user is done
    } catch (...) {
        m_pending = false;
        Application::showException(std::current_exception());
        showValue();
    }
}

void DbEdit::updateRecord()
{
    if (!m_pending)
        return;
    writeText(text());
    m_pending = false;
}

void DbEdit::writeText(const QString& text)
{
    m_link.write(m_reader ? m_reader(text) : QVariant(text));
}

// Leaving the box or pressing Enter writes a waiting text; when the field
// cannot hold it the error is shown and the user stays in the box. The error
// of a text is said once: until the user changes it, leaving again only
// brings the focus back.
void DbEdit::finishTyping()
{
    if (!m_pending || m_reporting)
        return;
    if (m_refused) {
        setFocus();
        return;
    }
    QScopedValueRollback guard(m_reporting, true); // the message box takes the focus
    m_refused = !Application::guarded([this] { updateRecord(); });
    if (m_refused)
        setFocus();
}

bool DbEdit::refusedIn(const QWidget& form)
{
    const QList<DbEdit*> boxes = form.findChildren<DbEdit*>();
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const DbEdit* box) { return box->hasRefusedText(); });
}

// The plain text to edit replaces the display text before the line edit
// takes the focus, so that its own handling stands: entered by Tab, Backtab or
// a shortcut the whole text is selected and typing replaces it; a click
// places the cursor.
void DbEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_pending && m_link.canModify())
        showValue();
    QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    finishTyping();
    if (!m_pending)
        showValue();
}
