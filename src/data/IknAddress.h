#pragma once

#include <QString>

class TDM2;

// The names of the administrative units that the code part of a cadastral
// number denotes: area (oblast), region, council and settlement, and the most
// specific of them as one text for an address.
struct IknAddress
{
    QString area, region, advice, place;
    QString result;
};

// Looks the code of `ikn` up level by level in the reference tables of `dm2`
// (TbArea, then TbRegion, TbAdvice and TbPlace, each following the one above)
// and names the kinds of settlement from TbTypePlace. A level is looked up only
// when the one above was found and its table is open.
// The lookup moves the area, region, council and settlement cursors onto the
// rows it finds and leaves them there; a caller whose grids show those tables
// saves and restores their position around it (TDM2::SaveKuatuPosition).
IknAddress SeekIknAddress(TDM2& dm2, const QString& ikn);

// The values of the report variables "Name_Area", "Name_Region", "Name_Advice"
// and "Name_Place" from a lookup: a council that is itself the settlement gives
// no place, and the council is reduced to its short form.
IknAddress ReportAddressNames(IknAddress found);
