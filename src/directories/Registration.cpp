/*
 * Registers the directory forms with FormRegistry under their class names. TNewForAll is
 * registered directly, and each other directory module is registered through its own register
 * function, which registers that module's forms.
 */
#include "directories/Decisions.h"
#include "directories/DirectoryForms.h"
#include "directories/EdForAll.h"
#include "directories/FirmDetails.h"
#include "directories/Firms.h"
#include "directories/Geography.h"
#include "directories/LandUses.h"
#include "directories/People.h"
#include "directories/SeekWindows.h"
#include "directories/Templates.h"
#include "directories/TypeLists.h"
#include "directories/catalogue/PriceCatalogue.h"

void registerDirectoryForms()
{
    FormRegistry::registerName<TNewForAll>(QStringLiteral("TNewForAll"));
    registerTypeLists();
    registerGeography();
    registerSeekWindows();
    registerPeople();
    registerFirms();
    registerFirmDetails();
    registerLandUses();
    registerDecisions();
    registerTemplates();
    registerPriceCatalogue();
}
