#pragma once

#include "platform/ui/TForm.h"

class QLineEdit;

// The find prompt: a one-line box that a grid opens when the user starts
// typing in it. The caller sets the caption (windowTitle) and the text of
// `Edit` (as a rule the character just typed), shows it modally and acts only
// when Hint is "Ok", reading Edit's text. Enter answers "Ok" and Esc "Cancel";
// with a caption holding "штрих-код" a trimmed text of exactly 16 characters
// (a scanned barcode) answers "Ok" by itself. The close box leaves Hint empty.
// Callers that include no header of this folder open it by name through the
// form registry ("TNewForAll") and find the box as its child named "Edit".
class TNewForAll : public TForm
{
    Q_OBJECT
public:
    explicit TNewForAll(QWidget* parent = nullptr);

    QLineEdit* Edit;

    // Shows the prompt over the typed text; true on "Ok", with `text` the
    // prompt's text then.
    static bool ask(const QString& caption, const QString& typed, QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void answer(const QString& hint);
};

// The program's find prompt, created on first use and kept.
TNewForAll& NewForAll();
