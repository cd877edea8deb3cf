#pragma once

#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

// The edits the report designer makes to a page of a template, apart from
// any widget, so that every view of the designer changes the model alike.
namespace report::designer {

// A band of the page, or an object on one of its bands.
struct ItemRef
{
    int band = -1;
    int object = -1; // -1: the band itself

    bool isBand() const { return band >= 0 && object < 0; }
    bool isObject() const { return band >= 0 && object >= 0; }
    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

enum class ObjectKind
{
    Text,
    Line,
    Rectangle,
    Picture,
};

// The kinds in the order the designer offers them.
const std::vector<BandKind>& bandKinds();
// The name of a kind of band as the designer shows it.
QString bandTitle(BandKind kind);
// What the caption of a band shows: its kind, name and dataset.
QString bandCaption(const Band& band);

// "Text1", "Text2", ...: the first name with that prefix that no band or
// object of the template has yet.
QString uniqueName(const ReportTemplate& report, const QString& prefix);

ReportPage newPage(const ReportTemplate& report);
// A band of that kind with a name of its own.
Band newBand(const ReportTemplate& report, BandKind kind);
// An object of that kind with a name of its own, at `rect` in its band.
ReportObject newObject(const ReportTemplate& report, ObjectKind kind, const QRectF& rect);

bool exists(const ReportPage& page, const ItemRef& ref);
ReportObject& objectAt(ReportPage& page, const ItemRef& ref);
const ReportObject& objectAt(const ReportPage& page, const ItemRef& ref);

// Where an object goes: its band and its rectangle there.
struct Placement
{
    ItemRef from;
    int band = -1;
    QRectF rect;
};

// Places the objects; an object that changes band goes to the end of the
// new one. Returns where each object is now, in the order given.
QList<ItemRef> place(ReportPage& page, const std::vector<Placement>& placements);

// Moves a band to another position among the page's bands; returns where it is.
int moveBand(ReportPage& page, int from, int to);

// Removes the objects and bands named (a band with all its objects).
void remove(ReportPage& page, const QList<ItemRef>& refs);

} // namespace report::designer
