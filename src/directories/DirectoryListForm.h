#pragma once

#include "directories/DirectoryDescription.h"
#include "platform/ui/TForm.h"

#include <QList>

class DataSource;
class DbGrid;
class NotePane;
class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

// The list form of a directory: a tool bar (delete, the navigator, create,
// change, select, then search and the description's own commands), the grid
// of the shared dataset, a status line and a pop-up menu with the same
// commands. The caller writes its mode into Hint and reads the answer after
// ShowModal: "Ok" (or "Selected") when a row was picked, which is then the
// current row of the shared dataset; anything else means nothing was picked.
class DirectoryListForm : public TForm
{
    Q_OBJECT
public:
    explicit DirectoryListForm(ListDescription description, QWidget* parent = nullptr);

    const ListDescription& description() const { return m_description; }
    Dataset& dataset() const { return *m_dataset; }
    DataSource* source() const { return m_source; }

    // --- commands, as the buttons and the menu run them ---
    virtual void ToolButton1Click();  // "Видалити"
    virtual void ToolButton3Click();  // "Створити"
    virtual void ToolButton26Click(); // "Змінити"
    virtual void ToolButton2Click();  // "Обрати"
    virtual void DBGrid1DblClick();
    void FindClick();     // "Пошук ..."
    void FindNextClick(); // "Продовжити пошук"
    // Picks the current row with this answer and closes (the geography's "Вибір").
    void answerAndClose(const QString& answer);
    // The key search of the description: the find prompt over the typed
    // character (empty: an empty prompt, searched by text).
    void keySearch(const QString& typed);

    // --- the window ---
    QToolBar* ToolBar6;
    QAction* ToolButton1;              // "Видалити"
    QAction* ToolButton3;              // "Створити"
    QAction* ToolButton26;             // "Змінити"
    QAction* ToolButton2;              // "Обрати"
    QAction* FindAction = nullptr;     // "Пошук ..."
    QAction* FindNextAction = nullptr; // "Продовжити пошук"
    QList<QAction*> Navigator;         // first, prior, next, last
    QList<QAction*> Commands;          // the description's commands
    QList<QToolButton*> SortButtons;
    QButtonGroup* SortGroup = nullptr;
    DbGrid* DBGrid1;
    NotePane* NoteMemo = nullptr; // the description's pane of a long field
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;

    // The action of a command by its object name; nullptr when none.
    QAction* action(const QString& name) const;
    // Enables the commands that the description makes conditional.
    void updateCommands();

    // Deletes the current row of `dataset` after the prompt's question (none
    // when the prompt does not ask); nothing on an empty dataset.
    static void deleteAsked(Dataset& dataset, const DeletePrompt& prompt);
    // Shows an editor by class name with "New" or "Edit"; unless the editor
    // opens its row itself, `dataset` is put into insert (then afterAppend
    // runs) or edit state first.
    static void openEditor(const QString& editorClass, Dataset& dataset, const QString& mode,
                           bool editorOpensRow, const std::function<void()>& afterAppend = {});

protected:
    // Shown: the description's onShow, the empty-list rule, the Hint rule.
    void beforeFormShow() override;
    void FormShow() override;
    // Every way of closing ends here: the close rule on the Hint.
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The dataset the navigator moves: the list's own.
    virtual Dataset& navigated() const { return *m_dataset; }

private:
    void build();
    QToolBar* buildToolBar();
    QWidget* buildSortPanel();
    void buildGrid();
    QWidget* gridWithMemo();
    void buildMenu();
    QAction* addCommand(const QString& name, const QString& caption, const QString& hint,
                        const QKeySequence& shortcut, void (DirectoryListForm::*handler)());
    void arrangeToolBar();
    void sortBy(const ListSort& sort);
    void fitCards();
    bool empty() const;
    bool canCreate() const;
    QString pickAnswer();

    ListDescription m_description;
    Dataset* m_dataset;
    DataSource* m_source;
    QList<QPair<QAction*, std::function<bool(DirectoryListForm&)>>> m_conditional;
};
