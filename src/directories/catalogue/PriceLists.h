#pragma once

#include "directories/DirectoryForms.h"

// The price collections with their indexation coefficients, the sections of
// a collection, the subsections below any section with their categories:
// the lists and editors of the catalogue's tree. The subsections list is
// the level the main window's catalogue browser walks down, and its buttons
// open the categories, parameters, value table and notes of its current row.

ListDescription serviceList();    // TListService, the collections
EditDescription serviceEdit();    // TNewService
ListDescription srvKofList();     // TListSrvKof, a collection's indexation coefficients
EditDescription srvKofEdit();     // TNewSrvKof
ListDescription serviceLstList(); // TListServiceLst, a collection's sections
EditDescription serviceLstEdit(); // TNewServiceLst
ListDescription serviceLnkList(); // TListServiceLnk, the subsections of a section
EditDescription serviceLnkEdit(); // TNewServiceLnk
ListDescription srvCatList();     // TListSrvCat, a subsection's categories
EditDescription srvCatEdit();     // TNewSrvCat

using TListService = ListForm<&serviceList>;
using TNewService = EditForm<&serviceEdit>;
using TListSrvKof = ListForm<&srvKofList>;
using TNewSrvKof = EditForm<&srvKofEdit>;
using TListServiceLst = ListForm<&serviceLstList>;
using TNewServiceLst = EditForm<&serviceLstEdit>;
using TListServiceLnk = ListForm<&serviceLnkList>;
using TNewServiceLnk = EditForm<&serviceLnkEdit>;
using TListSrvCat = ListForm<&srvCatList>;
using TNewSrvCat = EditForm<&srvCatEdit>;

// The subsections list's "Зберегти": every catalogue dataset, the parameter
// kinds and the units read again from the database, each staying on its row.
void rereadCatalogue();

void registerPriceLists();
