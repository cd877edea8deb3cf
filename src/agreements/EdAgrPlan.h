#pragma once

#include "agreements/DetailEditor.h"

class DbMemo;
class DbGrid;
class QMenu;
class QToolButton;

// The editor of a stage of the agreement's calendar plan (AgrPlan); it
// appends ("New") or edits ("Edit") the stage itself.
class TNewAgrPlan : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewAgrPlan(QWidget* parent = nullptr);
    DbMemo* dbNamePlan;

protected:
    void FormShow() override;
    bool save() override;
};

// The editor of a calendar-plan template (ListPlan); the caller puts it
// into insert or edit state.
class TNewPlan : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewPlan(QWidget* parent = nullptr);
    DbMemo* dbName;

protected:
    void FormShow() override;
    bool save() override;
};

// The editor of a stage of a template (ListPlanLnk); the caller puts it
// into insert or edit state.
class TNewPlanLnk : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewPlanLnk(QWidget* parent = nullptr);
    DbMemo* dbNamePlan;

protected:
    void FormShow() override;
    bool save() override;
};

// The calendar-plan templates with their stages; the commands serve the grid
// that last had the focus.
class TListPlan : public TForm
{
    Q_OBJECT
public:
    explicit TListPlan(QWidget* parent = nullptr);

    void createClick();
    void editClick();
    void deleteClick();
    void selectClick();
    // The grid the commands serve: the templates' or the stages'.
    bool servesStages() const { return m_stages; }
    void serveStages(bool stages) { m_stages = stages; }

    DbGrid *DBGrid1, *DBGrid2;
    QToolButton *ToolButton3, *ToolButton26, *ToolButton1, *ToolButton2;
    // The pop-up menus of the templates' grid (with "Обрати") and of the stages' grid.
    QMenu *PopupMenu1, *PopupMenu2;
    QAction *N1, *N2, *N3, *N4; // "Створити", "Змінити", "Видалити", "Обрати"

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_stages = false;
};

// "Створити з заготовки" and "Створити заготовку" of the agreement editor's
// plan page, added to its pop-up menu.
class TNewAgreement;
void addPlanTemplateCommands(TNewAgreement& editor, QMenu* popup);
