#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace report {

class DesignerDataTree;
class Report;

// Edits a text object's text (literal text with [expression] parts) or a
// lone expression, with the report's datasets, fields, variables and
// functions listed beside it; a double-click on one inserts it at the
// cursor. OK refuses a text that does not parse and says why.
class ExpressionEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Text,       // a text object's text: names go in as [name]
        Expression, // one expression, e.g. a group condition
    };

    ExpressionEditor(const Report& report, Mode mode, const QString& text,
                     QWidget* parent = nullptr);

    QString text() const;
    QPlainTextEdit* editor() const { return m_editor; }
    DesignerDataTree* dataTree() const { return m_tree; }

    // Inserts a name or call at the cursor, in brackets for a text.
    void insert(const QString& expression, int cursorBack = 0);
    void accept() override;

private:
    Mode m_mode;
    QPlainTextEdit* m_editor = nullptr;
    DesignerDataTree* m_tree = nullptr;
};

} // namespace report
