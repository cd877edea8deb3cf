#pragma once

#include "platform/ui/TForm.h"

class DbMemo;
class QPushButton;

// The editor of one agreement category: its name. The caller has put the
// journal module's category query into insert ("New") or edit ("Edit") state.
class TNewAgrTree : public TForm
{
    Q_OBJECT
public:
    explicit TNewAgrTree(QWidget* parent = nullptr);

    DbMemo* DBMemo1;
    QPushButton* SpeedButton1; // "Зберегти"
    QPushButton* SpeedButton2; // "Відмінити"

    void FormShow() override;
    // Closed by its title bar, the category is not saved.
    void FormClose() override;
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    Dataset* editedDataset() const override;
};

// The category editor of the program, created on first use and kept.
TNewAgrTree& NewAgrTree();
