#pragma once

#include "agreements/DocumentEditors.h"

class DbLookupComboBox;
class QLineEdit;

// The editor of one link of the current payment order to an agreement,
// chosen from the agreements or by its invoice number.
class TNewPaymentLnk : public RecordEditor
{
    Q_OBJECT
public:
    explicit TNewPaymentLnk(QWidget* parent = nullptr);

    DbLookupComboBox* DBLookupComboBox3; // "Угода"
    QLineEdit* EditScore;                // "Номер рахунку"

    void FormShow() override;
    void DBLookupComboBox3Click();
    void EditScoreChange();

protected:
    Dataset& record() const override;
    bool save() override;
};

TNewPaymentLnk& NewPaymentLnk();
