/*
 * Plain-text memo box: Tab moves the focus, and entering it by keyboard or shortcut selects all
 * its text.
 */
#include "platform/ui/MemoBox.h"

#include <QFocusEvent>

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void MemoBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        selectAll();
}
