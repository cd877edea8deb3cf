#pragma once

#include "directories/DirectoryForms.h"

class AddressPanel;
class DbEdit;
class QComboBox;
class QLabel;

// The persons' directory: the list of natural persons with its search by tax
// code or name, three sort orders and a refresh, and their editor.
ListDescription peopleList();
EditDescription peopleEdit();

using TListPeople = ListForm<&peopleList>;

// The person editor. It appends ("New") or edits ("Edit") the row itself
// when shown. Besides the person's fields: the name in the dative and
// genitive built from the full name, the birth date read from the tax code,
// the issuing authorities already stored offered for "видано", the address
// panel, and the login shown only to users with the login right.
class TNewPeople : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewPeople();

    QPushButton* DativeButton;   // "кому ?"
    QPushButton* GenitiveButton; // "кого ?"
    QPushButton* BirthButton;    // the birth date from the tax code
    QComboBox* cbPas_Take;       // "видано": free text with the stored ones to pick
    AddressPanel* Address;
    QLabel* lbLogin;
    QWidget* edLogin;

    // Fills an empty dative (or genitive) name from the full name.
    void declineClick(bool dative);
    // Sets the birth date from the first five digits of the tax code.
    void birthDateClick();
};

void registerPeople();
