/*
 * Keeps the one registered GeographyLists pointer in a function-local static, null until install
 * sets it.
 */
#include "data/GeographyLists.h"

namespace {

GeographyLists*& slot()
{
    static GeographyLists* lists = nullptr;
    return lists;
}

} // namespace

GeographyLists* GeographyLists::current()
{
    return slot();
}

void GeographyLists::install(GeographyLists* lists)
{
    slot() = lists;
}
