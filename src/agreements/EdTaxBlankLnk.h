#pragma once

#include "platform/ui/TForm.h"

class DbEdit;
class DbLookupComboBox;
class QPushButton;

// The editor of one link of the current tax invoice to an incoming payment
// order; saving it brings the invoice's total up to date.
class TNewTaxBlankLnk : public TForm
{
    Q_OBJECT
public:
    explicit TNewTaxBlankLnk(QWidget* parent = nullptr);

    DbLookupComboBox* DBLookupComboBox1; // "Платіжне доручення"
    DbEdit* DBEdit3;                     // "Дата виконання"
    DbEdit *DBEdit1, *DBEdit2, *DBEdit4, *DBEdit5, *DBEdit6; // the order's agreement, read-only
    QPushButton *SpeedButton1, *SpeedButton2;

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

TNewTaxBlankLnk& NewTaxBlankLnk();
