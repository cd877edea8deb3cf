#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class Report;

// What an expression of the report can name, as a tree: the report's
// datasets with their fields, the template's variables, the script
// variables, the system variables and the extension functions by category.
// The line below the tree shows the chosen item's declaration and
// description; a double-click (or Enter) asks to insert the item.
class DesignerDataTree : public QWidget
{
    Q_OBJECT
public:
    explicit DesignerDataTree(const Report& report, QWidget* parent = nullptr);

    // Lists everything again (another template, new variables).
    void reload();

    QTreeWidget* tree() const { return m_tree; }
    QLabel* description() const { return m_description; }

    // The text an item puts into an expression; empty for a heading.
    static QString expressionOf(const QTreeWidgetItem* item);
    // How far the cursor goes back after inserting it (into a call's brackets).
    static int cursorBackOf(const QTreeWidgetItem* item);

signals:
    void insertRequested(const QString& expression, int cursorBack);

private:
    void addDatasets();
    void addVariables();
    void addFunctions();
    void showDescription(const QTreeWidgetItem* item);

    const Report& m_report;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_description = nullptr;
};

} // namespace report
