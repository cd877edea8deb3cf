#include "directories/DirectoryForms.h"
#include "directories/EdForAll.h"
#include "directories/Geography.h"
#include "directories/SeekWindows.h"
#include "directories/TypeLists.h"

void registerDirectoryForms()
{
    FormRegistry::registerName<TNewForAll>(QStringLiteral("TNewForAll"));
    registerTypeLists();
    registerGeography();
    registerSeekWindows();
}
