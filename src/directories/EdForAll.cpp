#include "directories/EdForAll.h"

#include "directories/DirectoryDescription.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The prompt's box: when the prompt is shown the caret stands after the
// typed character, also once the window gains the focus (which would select
// the text), so typing goes on after it.
class PromptEdit : public QLineEdit
{
public:
    void placeCaret()
    {
        m_placing = true;
        deselect();
        setCursorPosition(text().isEmpty() ? 0 : 1);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (m_placing)
            placeCaret();
        m_placing = false;
    }

private:
    bool m_placing = false;
};

} // namespace

TNewForAll::TNewForAll(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("NewForAll"));
    setWindowTitle(QStringLiteral("Знайти штрих-код"));
    Edit = new PromptEdit;
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMinimumWidth(305);
    Edit->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Edit);
    setFixedHeight(sizeHint().height());
}

bool TNewForAll::ask(const QString& caption, const QString& typed, QString& text)
{
    TNewForAll& prompt = NewForAll();
    prompt.setWindowTitle(caption);
    prompt.Edit->setText(typed);
    prompt.ShowModal();
    if (prompt.Hint != FormHint::Ok)
        return false;
    text = prompt.Edit->text();
    return true;
}

// Centred on the window it opens over; the caret after the typed character.
void TNewForAll::FormShow()
{
    Hint.clear();
    if (QWidget* over = QApplication::activeWindow(); over && over != this)
        move(over->frameGeometry().center() - rect().center());
    static_cast<PromptEdit*>(Edit)->placeCaret();
    Edit->setFocus();
}

void TNewForAll::answer(const QString& hint)
{
    Hint = hint;
    done(hint == FormHint::Ok ? mrOk : mrCancel);
}

// Esc would close the dialog without an answer; it answers "Cancel".
void TNewForAll::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        answer(FormHint::Cancel);
        return;
    }
    TForm::keyPressEvent(event);
}

bool TNewForAll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Edit)
        return TForm::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            answer(FormHint::Ok);
            return true;
        }
        if (key == Qt::Key_Escape) {
            answer(FormHint::Cancel);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && isVisible()) {
        // A scanned barcode is accepted without Enter.
        if (windowTitle().contains(QStringLiteral("штрих-код")) &&
            Edit->text().trimmed().length() == 16)
            answer(FormHint::Ok);
    }
    return TForm::eventFilter(watched, event);
}

TNewForAll& NewForAll()
{
    return FormRegistry::get<TNewForAll>();
}
