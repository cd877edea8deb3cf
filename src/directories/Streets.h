#pragma once

#include "directories/DirectoryForms.h"

class AddressPanel;

// The street list. Opened with "ShowAll" (the main menu) it shows every
// street and lets the user move through the region, district and settlement
// lists; opened otherwise the caller has filtered TbStreet to one
// settlement's code (ID_Kuatu = '<code>') and the list shows only its
// streets. A search by name ("Пошук ...", or typing in the grid) runs a query
// of its own whose matches "Продовжити пошук" walks through, wrapping around.
class TListStreet : public DirectoryListForm
{
    Q_OBJECT
public:
    TListStreet();

    Dataset* QbSelect; // the last search's matches

    // Searches the streets whose name holds the text (within the settlement of
    // a filtered list) and makes the first match current; false when none.
    bool search(const QString& text);
    // Makes the search's current match current in the list and moves to the next one.
    void findNext();

    QAction* nSelect; // the menu's "Обрати": picks in "Select" mode, else changes
};

ListDescription streetList();
EditDescription streetEdit();

// The street editor: under its kind and name the administrative code with
// its step-by-step picker and the names of its region, district, council and
// settlement.
class TNewStreet : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewStreet();

    AddressPanel* Address;
};
