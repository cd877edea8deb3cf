#pragma once

#include "platform/ui/TForm.h"

class DbLookupComboBox;
class QLineEdit;
class QPushButton;

// The editor of one link of the current payment order to an agreement,
// chosen from the agreements or by its invoice number.
class TNewPaymentLnk : public TForm
{
    Q_OBJECT
public:
    explicit TNewPaymentLnk(QWidget* parent = nullptr);

    DbLookupComboBox* DBLookupComboBox3; // "Угода"
    QLineEdit* EditScore;                // "Номер рахунку"
    QPushButton *SpeedButton1, *SpeedButton2;

    void FormShow();
    void DBLookupComboBox3Click();
    void EditScoreChange();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

TNewPaymentLnk& NewPaymentLnk();
