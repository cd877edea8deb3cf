#pragma once

#include "platform/ui/TForm.h"

class DbGrid;
class QAction;
class QToolButton;

// "Список категорій": one level of the agreement categories, the rows of the
// journal module's category query for the parent its caller set. It answers
// "Ok" to go down into the chosen category and "Cancel" to leave the level.
class TListAgrTree : public TForm
{
    Q_OBJECT
public:
    explicit TListAgrTree(QWidget* parent = nullptr);

    DbGrid* DBGrid1;
    QToolButton *ToolButton1, *ToolButton3, *ToolButton26, *ToolButton2;
    QToolButton *NavFirst, *NavPrior, *NavNext, *NavLast; // the data navigator
    QAction *N1, *N2, *N3, *N5; // "Створити", "Змінити", "Видалити", "Обрати"
    QAction* aExit;

    void FormShow() override;
    void ToolButton3Click();  // "Створити"
    void ToolButton26Click(); // "Змінити"
    void ToolButton1Click();  // "Видалити"
    void ToolButton2Click();  // "Обрати", double click
    void aExitExecute();
    void FormClose() override;

private:
    bool levelHasRows() const;
    void openEditor(const QString& mode);
};

// The category list of the program, created on first use and kept.
TListAgrTree& ListAgrTree();
