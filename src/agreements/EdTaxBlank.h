#pragma once

#include "agreements/DocumentEditors.h"

#include <QPointer>

class DataSource;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;

// The editor of one tax invoice of the journal's tax-invoice list and of its
// links to the payment orders it covers. The caller has put the list into
// insert ("New") or edit ("Edit") state; the form saves or cancels.
class TNewTaxBlank : public RecordEditor
{
    Q_OBJECT
public:
    explicit TNewTaxBlank(QWidget* parent = nullptr);

    DbEdit *DBEdit5, *DBEdit2, *DBEdit4; // key and stamps, read-only
    DbDateEdit* DBEdit1;                 // date
    DbEdit* DBEdit3;                     // number
    DbLookupComboBox* DBLookupComboBox2; // executor firm
    QToolButton* SpeedButton4;           // the firms
    QComboBox* cbReg_People;             // who made it out: the executor's staff
    DbLookupComboBox* DBLookupComboBox7; // customer kind
    DbEdit* DBEdit6;                     // the customer's name, read-only
    QToolButton* SpeedButton3;           // the customers
    DbEdit* DBEdit10;                    // the total, read-only
    DbEdit* dbEditPDV;                   // the VAT the total holds, read-only
    DbGrid* DBGrid2;                     // the payment orders covered
    DbGrid* DBGrid1;                     // the agreements the current one pays
    QMenu* PopupMenu1;
    QAction *MenuItem4, *MenuItem5, *MenuItem6;
    QToolButton* abListEvent;

    // Checks the invoice, refreshes the customer's name, resolves who made it
    // out and saves it.
    bool SaveTaxInvoice();

    void FormShow() override;
    void SpeedButton4Click();
    void DBLookupComboBox2Click();
    void SpeedButton3Click();
    void MenuItem4Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void abListEventClick();
    // Fills "Склав" with the executor's staff and selects the person (by key
    // when above 0, else the name shown before).
    void fillStaff(int person);

protected:
    Dataset& record() const override;
    bool save() override { return SaveTaxInvoice(); }

private:
    void bindData();
    QPointer<DataSource> m_typeUsers;
};

TNewTaxBlank& NewTaxBlank();
