#pragma once

#include "directories/DirectoryForms.h"

class AddressPanel;
class DbGrid;
class QComboBox;
class QMenu;
class QSplitter;

// The firms' directory: the firm list with the staff and bank accounts of the
// current firm, and the firm editor.
ListDescription firmList();
EditDescription firmEdit();

// The firm list: the firms above, their staff and bank accounts below side
// by side. One tool bar and one navigator serve the grid last entered: its
// create, change and delete act on that grid's rows. Each grid has a pop-up
// menu of its own; the firm grid also searches by code or name.
class TListFirm : public DirectoryListForm
{
    Q_OBJECT
public:
    TListFirm();

    DbGrid* DBGridFirm; // the generic grid: the firms
    DbGrid* DBGridWorking;
    DbGrid* DBGridBankScore;
    QMenu* pmFirm; // the generic pop-up menu with the firm's own items
    QMenu* pmWorking;
    QMenu* pmBankScore;
    QAction* nFirmAppend;
    QAction* nFirmEdit;
    QAction* nFirmDelete;
    QAction* nWorkingAppend;
    QAction* nWorkingEdit;
    QAction* nWorkingDelete;
    QAction* nBankScoreAppend;
    QAction* nBankScoreEdit;
    QAction* nBankScoreDelete;

    // The grid the navigator and the tool bar serve.
    DbGrid* navigatorGrid() const { return m_navigator; }
    void setNavigatorGrid(DbGrid* grid);
    // Create when the firm grid is served or a firm exists; change and delete
    // when the served grid has rows.
    void UpdateToolButtons();

    // tbDelete, tbAppend, tbEdit: the served grid's delete, create and change.
    void ToolButton1Click() override;
    void ToolButton3Click() override;
    void ToolButton26Click() override;

    void nFirmAppendClick();
    void nFirmEditClick();
    void nFirmDeleteClick();
    void nWorkingAppendClick();
    void nWorkingEditClick();
    void nWorkingDeleteClick();
    void nBankScoreAppendClick();
    void nBankScoreEditClick();
    void nBankScoreDeleteClick();
    // A double-click in any grid: picks the firm in "Select" mode, else changes it.
    void gridDoubleClick();

protected:
    Dataset& navigated() const override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbGrid* detailGrid(const QString& name, Dataset* rows, const QList<ListColumn>& columns);
    QAction* menuItem(QMenu* menu, const QString& name, const QString& caption,
                      void (TListFirm::*handler)(), const QKeySequence& shortcut = {});
    bool hasFirm() const;
    void appendDetail(Dataset& rows, const QString& editorClass);
    void editDetail(Dataset& rows, const QString& editorClass);
    void deleteDetail(Dataset& rows, const DeletePrompt& prompt);
    // A tool button's command runs on the rows of the grid the navigator serves.
    void forNavigated(void (TListFirm::*working)(), void (TListFirm::*bankScore)(),
                      void (TListFirm::*firm)());

    DbGrid* m_navigator;
};

// The firm editor; it appends ("New") or edits ("Edit") the row itself when
// shown. The VAT payer's code and certificate are shown only for a VAT
// payer; the places of registration already stored are offered; the address
// panel as for persons.
class TNewFirm : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewFirm();

    QComboBox* cbAgreement; // "Місце реєстрації": free text with the stored ones to pick
    QWidget* VatPayer;      // the "так"/"ні" radio group
    QList<QWidget*> VatBoxes; // the VAT code and certificate with their captions
    AddressPanel* Address;

    // Shows the VAT boxes exactly while "так" is chosen.
    void showVatBoxes();
};

void registerFirms();
