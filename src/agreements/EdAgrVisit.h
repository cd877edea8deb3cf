#pragma once

#include "agreements/DetailEditor.h"

class QComboBox;
class QLineEdit;

// The editor of a customer's visit concerning the agreement (AgrVisit): its
// date, purpose (added to the visit kinds when new), description, the
// employee who received it and the visitor. It appends ("New") or edits
// ("Edit") the row itself.
class TNewAgrVisit : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewAgrVisit(QWidget* parent = nullptr);

    void FillStaffList(int PeopleId);
    void SpeedButton6Click(); // "Список представників"
    void SpeedButton4Click(); // "Список суб'єктів права"

    CheckedDate* pDateInput;
    QComboBox *cbTypeVisit, *cbReg_People;
    QLineEdit* edCust_People;
    QPushButton *SpeedButton6, *SpeedButton4;

protected:
    void FormShow() override;
    bool save() override;

private:
    Field& visit(const char* name) const;
};
