#pragma once

#include "platform/report/DesignerScene.h"
#include "platform/report/ReportTemplate.h"

#include <QDialog>

#include <map>

class QAction;
class QActionGroup;
class QComboBox;
class QGraphicsView;
class QTabBar;

namespace report {

class DesignerDataTree;
class DesignerPanel;
class Report;

// The report designer: edits the report's template in place. The page is
// drawn in the middle (bands and objects placed, moved and sized with the
// mouse), the selected item's properties on the left, the datasets,
// variables and functions on the right. Files are chosen through the
// Dialogs service; closing with unsaved changes asks whether to save them,
// and "no" gives the report back the template as it was last saved.
class DesignerWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DesignerWindow(Report& report, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    DesignerScene* scene() const { return m_scene; }
    QGraphicsView* view() const { return m_view; }
    DesignerPanel* panel() const { return m_panel; }
    DesignerDataTree* dataTree() const { return m_dataTree; }
    bool isModified() const { return m_modified; }

    // The commands of the menus and the toolbar.
    void newReport();
    bool openReport();
    bool save();
    bool saveAs();
    void pageSetup();
    void preview();
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    QAction* toolAction(DesignerTool tool) const { return m_tools.at(tool); }
    QAction* bandAction(BandKind kind) const { return m_bandActions.at(kind); }
    QAction* deleteAction() const { return m_delete; }

    // Asks to save unsaved changes before closing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void showPageTop();
    QWidget* buildCentre();
    void documentLoaded();
    void markModified();
    void showTitle();
    void showPages();
    void showSelected();
    bool confirmDiscard();
    bool writeTo(const QString& path);
    QString reportFolder() const;

    Report& m_report;
    ReportTemplate m_saved; // the template as last opened or saved
    QString m_savedFileName;
    bool m_modified = false;
    double m_zoom = 1;

    DesignerScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QTabBar* m_pages = nullptr;
    DesignerPanel* m_panel = nullptr;
    DesignerDataTree* m_dataTree = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_delete = nullptr;
    QActionGroup* m_toolGroup = nullptr;
    std::map<DesignerTool, QAction*> m_tools;
    std::map<BandKind, QAction*> m_bandActions;
};

// Shows the designer modally on the report's template; an empty report
// starts as a new one with a blank page.
void designReport(Report& report, QWidget* parent = nullptr);

} // namespace report
