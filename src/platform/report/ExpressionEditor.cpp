/*
 * Implements a modal dialog for editing either a text object's text or a single expression, with a
 * plain text editor beside a DesignerDataTree for the same report. Names picked in the tree reach
 * insert through insertRequested, which puts them at the cursor, wrapped in brackets in Text mode.
 * accept checks the text by compiling or parsing it, and closes only when no ScriptError is
 * raised.
 */
#include "platform/report/ExpressionEditor.h"

#include "platform/report/DesignerDataTree.h"
#include "platform/report/MemoText.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace report {

ExpressionEditor::ExpressionEditor(const Report& report, Mode mode, const QString& text,
                                   QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("ExpressionEditor"));
    setWindowTitle(mode == Mode::Text ? QStringLiteral("Текст") : QStringLiteral("Вираз"));
    resize(760, 460);

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    m_editor = new QPlainTextEdit(splitter);
    m_editor->setObjectName(QStringLiteral("expression"));
    m_editor->setPlainText(text);
    m_tree = new DesignerDataTree(report, splitter);
    // When the dialog is resized, the editor gets three fifths of the extra width and the tree two
    // fifths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ExpressionEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExpressionEditor::reject);
    connect(m_tree, &DesignerDataTree::insertRequested, this, &ExpressionEditor::insert);
    m_editor->setFocus();
}

QString ExpressionEditor::text() const
{
    return m_editor->toPlainText();
}

void ExpressionEditor::insert(const QString& expression, int cursorBack)
{
    const bool bracketed = m_mode == Mode::Text;
    m_editor->insertPlainText(bracketed ? QLatin1Char('[') + expression + QLatin1Char(']')
                                        : expression);
    QTextCursor cursor = m_editor->textCursor();
    // cursorBack counts characters back from the end of the inserted expression; in Text mode a
    // nonzero value moves one more to pass the closing bracket. For example, "Sum()" with
    // cursorBack 1 becomes "[Sum()]" with the cursor between the parentheses.
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor,
                        cursorBack + (bracketed && cursorBack ? 1 : 0));
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

// The compiled or parsed result is thrown away; only a raised ScriptError matters, and it keeps
// the dialog open after its message is shown.
void ExpressionEditor::accept()
{
    try {
        if (m_mode == Mode::Text)
            MemoText::compile(text());
        else
            script::Expression::parse(text());
    } catch (const script::ScriptError& error) {
        Dialogs::current().error(error.text());
        return;
    }
    QDialog::accept();
}

} // namespace report
