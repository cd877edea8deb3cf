#pragma once

#include "agreements/DocumentEditors.h"

#include <QPointer>

class DataSource;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbMemo;
class DbRadioGroup;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The editor of one payment order of the journal's payment list and of its
// links to the agreements it pays. The caller has put the list into insert
// ("New") or edit ("Edit") state; the form saves (answer "Ok") or cancels.
class TNewPayment : public RecordEditor
{
    Q_OBJECT
public:
    explicit TNewPayment(QWidget* parent = nullptr);

    DbEdit *DBEdit5, *DBEdit2, *DBEdit4; // key and stamps, read-only
    DbDateEdit* DBEdit1;                 // date
    DbEdit* DBEdit3;                     // number
    DbLookupComboBox* DBLookupComboBox7; // payer kind
    QLabel* Label4;                      // "Платник" or "Отримувач"
    DbEdit* DBEdit6;                     // the payer's name, read-only
    DbEdit *DBEdit9, *DBEdit8;           // bank code and account
    QLineEdit* EditBank;                 // the bank's name
    DbMemo* DBMemo1;                     // purpose of payment
    DbEdit* DBEdit7;                     // amount
    DbRadioGroup* DBRadioGroup1;         // form of payment
    QComboBox* cbTypeOrder;              // incoming or outgoing
    DbGrid* DBGrid1;                     // the agreements paid
    QMenu* PopupMenu1;
    QAction *MenuItem4, *MenuItem5, *MenuItem6;
    QToolButton *SpeedButton5, *SpeedButton3, *abListEvent, *sbPrintCost;

    // Checks the order, adds a bank typed by code and name to the banks,
    // and saves the order; with linkAgreement an order made for an agreement
    // (TDM1::PaymentAgreement) without links is linked to it in the same step.
    bool SavePayment(bool linkAgreement = true);

    void FormShow() override;
    void SpeedButton5Click();
    void SpeedButton3Click();
    void DBEdit9Change();
    void cbTypeOrderChange();
    void MenuItem4Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void abListEventClick();
    void sbPrintCostClick();

protected:
    Dataset& record() const override;
    bool save() override { return SavePayment(); }

private:
    void bindData();
    void showBankName(const QVariant& bank);
    QPointer<DataSource> m_typeUsers;
};

// The payment-order editor of the program, created on first use and kept.
TNewPayment& NewPayment();
