#pragma once

#include "directories/DirectoryForms.h"
#include "directories/catalogue/ValueTable.h"

#include <functional>

// The value table of the current subsection, typed in place: rows are added
// and changed in the grid, pasted from and copied to the clipboard, and
// corrected in bulk (the two costs swapped, the parameter columns turned
// round, the columns no parameter uses emptied). A paste and each bulk
// correction are one step: they change every row or none.
class TListSrvTable : public DirectoryListForm
{
    Q_OBJECT
public:
    TListSrvTable();

    void ToolButton7Click();  // "Сохранить": posts the row being typed
    void ToolButton5Click();  // "<>": swaps costs A and B with their person-days
    void ToolButton8Click();  // rotates the parameter columns left
    void ToolButton9Click();  // rotates them right
    void ToolButton10Click(); // empties the columns no parameter uses
    void N6Click();           // "Копиювати": the selected rows to the clipboard
    void N2Click();           // "Вставити": rows from the clipboard

    // The copied text of the rows selected in the grid, in the table's order.
    QString selectedRowsText() const;
    // Adds the rows a pasted text gives; nothing when the text is not a
    // value table. A text that does not read adds no row.
    void pasteText(const QString& text);

protected:
    // A row still being typed is kept only when it has a cost.
    void FormClose() override;

private:
    // Runs work that writes rows in one transaction.
    void inOneStep(const std::function<void()>& work);
    // Rewrites every row through `change`, in one transaction.
    void rewriteEveryRow(const std::function<ValueTable::Row(ValueTable::Row)>& change);
    bool confirmed(const QString& question, bool okCancel) const;
};

ListDescription srvTableList();
