#pragma once

#include "estimate/EstimateRows.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class DbText;
class DbGrid;
class Dataset;
class QAction;
class QMenu;
class QToolBar;
class TNewAgreement;

namespace estimate {
class EstimateEngine;
}

// "Кошторис", page 4 of the agreement editor: the current agreement's
// estimate (collections, their sections, a section's parameters and value
// rows) over the shown estimate chain of the catalogue module, and the
// commands that change its structure (sections from a template or from the
// catalogue, delete, mark, parameters, save as a template, the exchange
// file). Every command that ends in a recalculation reads the estimate again
// and puts the grids back on the collection and section the user had.
class EstimatePage : public QWidget
{
    Q_OBJECT
public:
    explicit EstimatePage(TNewAgreement& editor);

    DbGrid *DBGridCostSrv, *DBGridCostLnk, *DBGridCostParam, *DBGrid1;
    DbText* dbSumFull;
    QToolBar* ToolBar2;
    QMenu *pMenuCostLnk, *pmCostSrv;
    QAction *tbDelete, *tbNew, *tbEdit, *ToolButton1, *tbCalc, *tbListService, *tbListTemplate;
    QAction *nEditParam, *nTemplate, *nCostAppend, *nCostDelete, *nCostCalc, *N16, *N8, *nServices;
    QAction *N27, *N25, *N26, *nExport, *nImport, *N9;
    QAction *navFirst, *navPrior, *navNext, *navLast; // DBNavigator1 on the sections

    // --- commands ---
    void nTemplateClick();        // "Додати розділи з заготовки"
    void nCostAppendClick();      // "Додати розділ": the catalogue drill-down
    void nCostDeleteClick();      // "Видалити розділ", no question
    void N26Click();              // "Видалити розділи": the collection
    void nEditParamClick();       // "Змінити параметри", with the save guard
    void DBGridCostLnkDblClick(); // the parameter grid: the editor without the guard
    void tbCalcClick();           // "Обчислити": the rebuild
    void N8Click();               // mark the section
    void N9Click();               // mark the collection
    void N16Click();              // "Створити заготовку"
    void nExportClick();          // "Експорт кошторису"
    void nImportClick();          // "Імпорт кошторису"

    // Saves the estimate's sections as a new template through the template
    // editor; the lines' notes are the sections' notes, or their names.
    bool SaveAsTemplate(bool noteIsName);
    void AppendTemplateSections();
    void AddEstimateService(int ServiceId);
    void AppendCatalogueSection(int serviceId, int sectionKey);

    // The current collection's ID_Service and section's ID_CostLnk (0 when none).
    int currentService() const;
    int currentCostLnk() const;
    // Reads the estimate again and puts the grids on the collection and section.
    void reselect(const QVariant& service, const QVariant& costLnk);
    // Runs an engine command on the agreement (saved first) and reselects.
    bool runEngine(const std::function<void(estimate::EstimateEngine&, estimate::Key)>& command);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* command(const char* name, const QString& text, void (EstimatePage::*handler)(),
                     const QKeySequence& keys = {});
    bool plotWarnings(bool fromCatalogue);
    bool sectionsInCurrentCollection() const;
    void editParameters(bool guarded);
    void toggleMark(Dataset& rows);
    bool drillDown(int service, int parent, int level);
    void updateCommands();

    TNewAgreement& m_editor;
    // The child picked at each sub-section level of the drill-down.
    QVariant m_picked[5];
    QAction* m_printsAt = nullptr; // the menu's place of the editor's print commands
    bool m_printsAttached = false;
};

// The estimate page of the editor.
EstimatePage& estimatePageOf(const TNewAgreement& editor);
