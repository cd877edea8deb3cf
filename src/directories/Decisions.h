#pragma once

#include "directories/DirectoryForms.h"

class AddressPanel;
class QLineEdit;

// The title decisions: the documents that ground a right to land, with their
// number, date, form, administrative code, kind, issuing organ and official.
ListDescription decisionList();
EditDescription decisionEdit();

using TListDecision = ListForm<&decisionList>;

// The decision editor; it appends ("New") or edits ("Edit") the row itself
// when shown. Above its fields the issuing firm and its official (picked from
// the firm list and the firm's staff), the administrative code with the
// names of its levels.
class TNewDecision : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewDecision();

    QLineEdit* EditFirm;    // "Орган"
    QLineEdit* EditWorking; // "представник"
    QPushButton* FirmButton;
    QPushButton* WorkingButton;
    AddressPanel* Address;

    // The names of the code's levels, of the issuing firm and of its official.
    void ShowLinkedNames();
    void pickFirm();
    void pickWorking();

private:
    void showOffice();
};

void registerDecisions();
