#pragma once

#include <QDateTimeEdit>
#include <QString>

class QWidget;

// What a user does with the keyboard and the mouse beyond typing text into a
// focused box: moving by Tab, clicking into a date, pasting, minimising.
namespace TestSupport {

// Types key by key: characters of the ASCII range with their key codes (as
// QTest::keyClick sends them), any other letter as typeText does.
void typeKeys(QWidget* widget, const QString& text);
// Moves the focus into a widget by Tab from the widget before it in its
// window's tab order.
void tabInto(QWidget* widget);
// Moves the focus into a widget by Backtab (Shift+Tab) from the widget after
// it in its window's tab order.
void backtabInto(QWidget* widget);
// A click into the day, month or year a date box shows (into a blank box
// anywhere); the box has the focus afterwards.
void clickDateSection(QDateTimeEdit* box, QDateTimeEdit::Section section);
// Ctrl+V into a widget with the text on the clipboard.
void pasteInto(QWidget* widget, const QString& text);
// What a window manager does on "minimise" and on a click on the task bar.
void minimiseAndRestore(QWidget& window);

} // namespace TestSupport
