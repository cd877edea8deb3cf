#pragma once

#include <QString>

// What the address-code picker of the reference data module needs of the
// geography list forms: showing one level's list with a mode and reading its
// answer. The forms implement it and register it at start-up; the data layer
// includes no form.
class GeographyLists
{
public:
    enum class Level
    {
        Area,   // regions (oblasts)
        Region, // districts
        Advice, // councils
        Place,  // settlements
    };

    virtual ~GeographyLists() = default;

    // Shows the level's list modally with `mode` in its Hint and returns the
    // answer it left there: "Ok" (a row with rows below it was picked),
    // "Selected" (a row was chosen without going down) or "Cancel".
    virtual QString showList(Level level, const QString& mode) = 0;

    // The registered lists; nullptr when none is registered.
    static GeographyLists* current();
    static void install(GeographyLists* lists);
};
