#pragma once

#include <QPlainTextEdit>

// The program's one multi-line text box: every memo (bound or not, editable
// or read-only) is one of these, so that a memo takes the keyboard as the
// line boxes do. Tab and Backtab leave it (a tab character is never typed);
// entered by Tab, Backtab or a shortcut it selects its whole text, so typing
// replaces it; a click places the cursor, and the focus coming back from
// another window finds the cursor where it was. (A QLineEdit does the same on
// its own; DbEdit keeps to it.)
class MemoBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
