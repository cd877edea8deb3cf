#pragma once

#include "directories/DirectoryForms.h"

// The geography directories: countries, and the four levels of the territory
// (region, district, council, settlement) whose lists follow each other
// through the reference data module's master links, so moving a level
// changes the rows of every level below it. The region, district and council
// lists answer "Ok" for a row with rows below it and "Selected" for one
// without (or for "Вибір"), which is how the address-code picker knows when
// to go down.
ListDescription countryList();
EditDescription countryEdit();
ListDescription areaList();
EditDescription areaEdit();
ListDescription regionList();
EditDescription regionEdit();
ListDescription adviceList();
EditDescription adviceEdit();
ListDescription placeList();
EditDescription placeEdit();

using TListCountry = ListForm<&countryList>;
using TNewCountry = EditForm<&countryEdit>;
using TListArea = ListForm<&areaList>;
using TNewArea = EditForm<&areaEdit>;
using TListRegion = ListForm<&regionList>;
using TNewRegion = EditForm<&regionEdit>;
using TListAdvice = ListForm<&adviceList>;
using TNewAdvice = EditForm<&adviceEdit>;
using TListPlace = ListForm<&placeList>;
using TNewPlace = EditForm<&placeEdit>;

// Registers the geography's forms (streets included) and links the four
// levels' lists to the reference data module's address-code picker.
void registerGeography();
