#pragma once

#include "estimate/ParameterText.h"
#include "platform/ui/TForm.h"

#include <QList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// "Параметри кошторису": where the user enters the parameter values of the
// current agreement's estimate. A tree of collections and sections, the
// chosen section's parameters as a name and value grid with the values each
// row offers, the catalogue's description of the row, the agreement's price,
// area, perimeter and counts, and the tax toggles. Typed values live in the
// grid until the next store: another section chosen, a command, closing.
class TEditParam : public TForm
{
    Q_OBJECT
public:
    explicit TEditParam(QWidget* parent = nullptr);

    // Rebuilds the tree and selects the section node with these keys (the
    // first section when none has them).
    void BuildSectionTree(int ServiceId, int CostLnkId);
    // Fills the grid from the current section of the shown estimate.
    void LoadSectionValues();
    // Writes the grid back to the section CurrentCostLnk.
    void StoreSectionValues();
    // Stores the shown section when needed and loads the one the tree selects.
    void SelectSection();
    // The description and offered values of the grid's current row.
    void BuildPickList();
    // 0 shows the agreement's header values; 1 price, 2 area, 3 perimeter,
    // 4 plots, 5 points write the box's text back.
    void ApplyHeaderValue(int Kind);
    // "Обчислити": the toggles into the agreement, the values stored, the rebuild.
    void tbCalcClick();

    int CurrentService = 0;
    int CurrentCostLnk = 0;
    bool ValuesChanged = false;

    QTreeWidget* TreeView1;
    QTableWidget* ListEdit;
    QPlainTextEdit* ListMemo;
    QTextBrowser* WebBrowser;
    QComboBox *cbSum_Real, *cbArea, *cbPerimetr, *cbCountObject, *cbCountPoint;
    QLabel* lbSumFull;
    QToolBar* ToolBar1;
    QAction *ToolButton3, *tbNew, *tbDelete, *tbCrateList, *tbCalc, *tbPrint, *tbPrint2, *tbFROpen,
        *tbFREdit, *tbListService, *tbListTemplate, *tbSetup, *tbPDV, *tbEDP, *tbExpert, *tbIndex,
        *aExit;

    // The parameter row of each grid row.
    const QList<estimate::parameters::ParameterRow>& rows() const { return m_rows; }

protected:
    void FormShow() override;
    void done(int result) override;
    // The agreement whose header values the form writes as they are typed.
    Dataset* editedDataset() const override;

private:
    void buildHeader(QWidget* parent);
    QAction* command(const char* name, const QString& text, void (TEditParam::*handler)(),
                     const QKeySequence& keys = {});
    void showToggles();
    void toggleChanged(QAction* toggle);
    void afterEditorCommand(void (*run)());
    // Runs a command that opens another window: the values typed into the
    // grid are stored before the form is left, and the header, the tree and
    // the grid are read again when the user comes back (a print shows what
    // was typed; the catalogue lists may have changed the estimate).
    void leaveFor(const std::function<void()>& command);
    void ToolButton3Click();
    void tbNewClick();
    void tbDeleteClick();
    void tbCrateListClick();
    void tbSetupClick();
    void ListEditDblClick();
    void priceOffers();
    void writeFlags();
    void takeOpenEdit();
    QTreeWidgetItem* selectedNode() const;

    QList<estimate::parameters::ParameterRow> m_rows;
    estimate::OptKey m_sectionServiceList;
    bool m_loading = false;
};

// The parameter editor of the program, created on first use and kept.
TEditParam& EditParam();
