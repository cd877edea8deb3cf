#pragma once

#include "agreements/DocumentEditors.h"

class DbDateEdit;
class DbEdit;
class DbLookupComboBox;

// The editor of one link of the current tax invoice to an incoming payment
// order; saving it brings the invoice's total up to date.
class TNewTaxBlankLnk : public RecordEditor
{
    Q_OBJECT
public:
    explicit TNewTaxBlankLnk(QWidget* parent = nullptr);

    DbLookupComboBox* DBLookupComboBox1; // "Платіжне доручення"
    DbDateEdit* DBEdit3;                 // "Дата виконання"
    DbEdit *DBEdit1, *DBEdit2, *DBEdit4, *DBEdit5, *DBEdit6; // the order's agreement, read-only

    void FormShow() override;

protected:
    Dataset& record() const override;
    bool save() override;
};

TNewTaxBlankLnk& NewTaxBlankLnk();
