#pragma once

#include "directories/DirectoryForms.h"

class DataSource;
class DbGrid;
class QAction;
class QMenu;
class QStatusBar;
class QToolBar;

// Estimate templates: named, ordered lists of catalogue sections that are
// priced together for one kind of order, which the agreement editor adds to
// an estimate at once.

EditDescription srvEdit();    // TNewSrv, a template
ListDescription srvLnkList(); // TListSrvLnk, a template's lines
EditDescription srvLnkEdit(); // TNewSrvLnk, a line

using TNewSrv = EditForm<&srvEdit>;
using TListSrvLnk = ListForm<&srvLnkList>;

// The line editor: the collection chosen from a list, then the section or
// subsection from the list of that collection's sections by item code.
// Saved without a name, a line takes the section's; it always takes the
// section's kind.
class TNewSrvLnk : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewSrvLnk();

    // A collection chosen: the sections list shows that collection's sections.
    void DBLookupComboBox1Click();
    // The collection whose sections the list shows.
    QVariant shownCollection() const { return m_collection; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void showSections(const QVariant& collection);

    QVariant m_collection; // the collection chosen last in this editor
};

// The templates above and the lines of the current one below: one tool bar
// and navigator act on the grid last entered (the templates at first).
class TListSrv : public TForm
{
    Q_OBJECT
public:
    TListSrv();

    void tbDeleteClick();
    void tbAppendClick();
    void tbEditClick();
    void tbListClick();   // "Розділи кошторису": the current template's lines
    void tbSelectClick(); // "Обрати запис"
    void DBGridServiceDblClick();
    void DBGridListDblClick();
    // Binds the commands and the navigator to a grid's rows.
    void DBGridServiceEnter();
    void DBGridListEnter();
    // The rows the commands act on now.
    Dataset& commandRows() const;

    QToolBar* ToolBar1;
    QAction* tbDelete;
    QAction* tbAppend;
    QAction* tbEdit;
    QAction* tbList;
    QAction* tbSelect;
    QList<QAction*> Navigator;
    DbGrid* DBGridService;
    DbGrid* DBGridList;
    QMenu* PopupMenu1; // the templates'
    QMenu* PopupMenu2; // the lines'
    QStatusBar* StatusBar1;

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* command(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     void (TListSrv::*handler)());
    bool onLines() const { return m_onLines; }

    bool m_onLines = false;
};

void registerEstimateTemplates();
