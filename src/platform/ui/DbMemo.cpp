/*
 * Binds a MemoBox to a text field through a FieldLink. showValue loads the field's text with CR LF
 * shown as LF, and every text change writes back, restoring CR LF when the field held it.
 * m_showing keeps the box's own setPlainText from being written back, and the link drives the
 * read-only state.
 */
#include "platform/ui/DbMemo.h"

#include "platform/db/Field.h"

#include <QScopedValueRollback>

DbMemo::DbMemo(QWidget* parent) : MemoBox(parent), m_link(this)
{
    connect(&m_link, &FieldLink::valueChanged, this, &DbMemo::showValue);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::textEdited);
    m_link.followReadOnly(this, [this](bool readOnly) { MemoBox::setReadOnly(readOnly); });
}

void DbMemo::showValue()
{
    const Field* bound = m_link.field();
    const QString text = bound ? bound->AsString() : QString();
    // A single CR LF in the field makes every line break written back a CR LF.
    m_crlf = text.contains(QLatin1String("\r\n"));
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Equal text is not set again, which would move the cursor and clear the undo history.
    if (shown == toPlainText())
        return;
    QScopedValueRollback guard(m_showing, true);
    setPlainText(shown);
}

void DbMemo::textEdited()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    if (m_crlf)
        text.replace(u'\n', QLatin1String("\r\n"));
    m_link.writeShowingErrors(text);
}
