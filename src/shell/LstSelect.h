#pragma once

#include "data/Selection.h"
#include "platform/ui/TForm.h"

class DbGrid;
class QLabel;
class QToolBar;
class QAction;

// The list of selected records ("Відбір записів"): runs the selection of
// the criteria form when shown, puts its text on the clipboard, shows the
// count, moves the journal to the agreement picked and prints the list.
class TListSelect : public TForm
{
    Q_OBJECT
public:
    explicit TListSelect(QWidget* parent = nullptr);

    void FormShow() override;
    void tbOpenClick();
    void ToolButton2Click();
    void ToolButton8Click();
    void aHelpExecute();

    // The selection last run.
    const SelectionQuery& lastQuery() const { return m_query; }

    QToolBar* ToolBar1;
    QAction *tbOpen, *ToolButton2, *ToolButton8, *aHelp;
    QAction *navFirst, *navPrior, *navNext, *navLast;
    DbGrid* DBGrid;
    QLabel* StatusBar1;

private:
    void showColumns(SelectionLayout layout);

    SelectionQuery m_query;
};

// The list of the program, created on first use and kept.
TListSelect& ListSelect();
