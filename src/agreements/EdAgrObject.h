#pragma once

#include "agreements/DetailEditor.h"

class DbComboBox;
class DbEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The editor of a land plot of the agreement (AgrObject). The agreement
// editor appends the plot ("New") or puts it into edit state ("Edit"). A
// plot is typed in or taken from the land registry; its save updates the
// agreement's totals of area, perimeter, points and plots.
class TNewAgrObject : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewAgrObject(QWidget* parent = nullptr);

    // A new plot starts from the agreement's newest plot, or from its sum
    // and its customer's address.
    void DefaultObjectFields();

    void SpeedButton3Click();  // "Вибір земельної ділянки"
    void SpeedButton5Click();  // "Вибір кода КУАТУ"
    void SpeedButton13Click(); // "Автоматично заповнити адресу"
    void SpeedButton4Click();  // the land-use list

    QLineEdit* edObject; // the registry object's address
    DbEdit* dbIKN;
    DbComboBox* cbAddress;
    DbEdit* dbArea;
    QLabel* lbAreaWarning;
    QComboBox* cbUses;
    CheckedDate *pLease_DateFirst, *pLease_DateLast, *pRating_Date;
    QPushButton *SpeedButton3, *SpeedButton5, *SpeedButton13, *SpeedButton4;

protected:
    void FormShow() override;
    bool save() override;

private:
    void showAreaWarning();
    void takeRegistryObject();
    void createHolderFromRegistry();
};
