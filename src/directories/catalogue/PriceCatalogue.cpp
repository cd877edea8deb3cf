/*
 * Registers the price catalogue's forms: the price-list and parameter groups through their own
 * functions, the section search and value table directly by name, then the notes and estimate
 * templates.
 */
#include "directories/catalogue/PriceCatalogue.h"

#include "directories/catalogue/EdSrvNote.h"
#include "directories/catalogue/EstimateTemplates.h"
#include "directories/catalogue/FSeekService.h"
#include "directories/catalogue/LstSrvTable.h"
#include "directories/catalogue/ParameterLists.h"
#include "directories/catalogue/PriceLists.h"

void registerPriceCatalogue()
{
    registerPriceLists();
    registerParameterLists();
    FormRegistry::registerName<TSeekService>(QStringLiteral("TSeekService"));
    FormRegistry::registerName<TListSrvTable>(QStringLiteral("TListSrvTable"));
    registerSrvNotes();
    registerEstimateTemplates();
}
