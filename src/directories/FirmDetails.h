#pragma once

#include "directories/DirectoryForms.h"

class QComboBox;

// What belongs to a firm, each with a list and an editor: its departments,
// its staff and its bank accounts (the rows of the firm current in the firm
// list, with a panel naming that firm and a button to pick another), and
// the banks.
ListDescription departmentList();
ListDescription workingList();
ListDescription bankScoresList();
ListDescription bankList();
EditDescription departmentEdit();
EditDescription workingEdit();
EditDescription bankScoresEdit();
EditDescription bankEdit();

// The questions of deleting a staff member and an account, which the firm
// list asks too.
DeletePrompt workingDeletePrompt();
DeletePrompt bankScoreDeletePrompt();
// The firm list's and the staff list's columns of a firm's staff and accounts.
QList<ListColumn> workingColumns();
QList<ListColumn> bankScoreColumns();

using TListDepartment = ListForm<&departmentList>;
using TListWorking = ListForm<&workingList>;
using TListBankscores = ListForm<&bankScoresList>;
using TListBank = ListForm<&bankList>;
using TNewWorking = EditForm<&workingEdit>;
using TNewBankscores = EditForm<&bankScoresEdit>;
using TNewBank = EditForm<&bankEdit>;

// The department editor: its head is one of the firm's staff, chosen from a
// list of their names (empty: no head).
class TNewDepartment : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewDepartment();

    QComboBox* cbDepartment;

    // Lists the firm's staff by name and chooses the department's head.
    void fillHeads();
};

void registerFirmDetails();
