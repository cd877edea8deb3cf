#pragma once

#include "agreements/DetailEditor.h"

class DbMemo;
class QComboBox;
class QLabel;

// The editor of a document of the agreement (AgrDoc): received from or
// issued to the customer, its kind, description, number, date, the persons
// on both sides and an attached file. It appends ("New") or edits ("Edit")
// the row itself.
class TNewAgrDoc : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewAgrDoc(QWidget* parent = nullptr);

    // The labels of the two person boxes follow the direction chosen.
    void ShowRoleLabels();
    void FillStaffList(int PeopleId);

    void SpeedButton3Click(); // "Обрати документ"
    void SpeedButton4Click(); // "Перегляд документу"
    void SpeedButton6Click(); // "Список сотрудников"
    void sbListUsersClick();  // "Список суб'єктів права"

    QComboBox *cbTypeBlank, *cbTypeDoc, *cbCust_People, *cbReg_People;
    QLabel *lbCust_People, *lbReg_People;
    DbMemo* dbAttachDoc;
    QPushButton *SpeedButton3, *SpeedButton4, *SpeedButton6, *sbListUsers;

protected:
    void FormShow() override;
    bool save() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Field& document(const char* name) const;
    int executor() const;
};
