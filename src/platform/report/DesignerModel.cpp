/*
 * Holds the report designer's edits to a ReportTemplate that need no widgets: band titles and
 * captions, new names that are unique across the template, fresh pages, bands and objects, and
 * changes to a page's bands and objects addressed by ItemRef. An ItemRef locates an object by band
 * index and object index within the page. place, remove and moveBand shift these indexes, so refs
 * held from before a call go stale; place returns the new refs for the objects it placed. New
 * names are checked against pages, band and object names with case folded.
 */
#include "platform/report/DesignerModel.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace report::designer {

namespace {

// This table gives both the titles and the order in which bandKinds lists the kinds.
constexpr std::array<std::pair<BandKind, const char*>, 9> bandTitles{{
    {BandKind::ReportTitle, "Заголовок звіту"},
    {BandKind::PageHeader, "Верхній колонтитул"},
    {BandKind::GroupHeader, "Заголовок групи"},
    {BandKind::MasterData, "Дані 1-го рівня"},
    {BandKind::DetailData, "Дані 2-го рівня"},
    {BandKind::GroupFooter, "Підсумок групи"},
    {BandKind::Footer, "Підсумок даних"},
    {BandKind::Summary, "Підсумок звіту"},
    {BandKind::PageFooter, "Нижній колонтитул"},
}};

// Names are case-folded so uniqueness ignores case; pages, bands and objects share one set of
// names.
void collectNames(const ReportTemplate& report, QSet<QString>& names)
{
    for (const ReportPage& page : report.pages) {
        names.insert(page.name.toCaseFolded());
        for (const Band& band : page.bands) {
            names.insert(band.name.toCaseFolded());
            for (const ReportObject& object : band.objects)
                names.insert(base(object).name.toCaseFolded());
        }
    }
}

QString objectPrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Text");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rectangle:
        return QStringLiteral("Rectangle");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    }
    return {};
}

// A kind outside the enumeration falls back to a text object.
ReportObject blankObject(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return TextObject{};
    case ObjectKind::Line:
        return LineObject{};
    case ObjectKind::Rectangle:
        return RectangleObject{};
    case ObjectKind::Picture:
        return PictureObject{};
    }
    return TextObject{};
}

} // namespace

const std::vector<BandKind>& bandKinds()
{
    // The list is built from the table once, on the first call.
    static const std::vector<BandKind> kinds = [] {
        std::vector<BandKind> result;
        for (const auto& [kind, title] : bandTitles)
            result.push_back(kind);
        return result;
    }();
    return kinds;
}

QString bandTitle(BandKind kind)
{
    for (const auto& [value, title] : bandTitles)
        if (value == kind)
            return QString::fromUtf8(title);
    // A kind missing from the table is captioned with its bandKindName.
    return bandKindName(kind);
}

// A band named MasterData1 with dataset Orders and condition x > 0 is shown as its kind's title
// followed by ": MasterData1 (Orders) [x > 0]"; each part is left out when it is empty.
QString bandCaption(const Band& band)
{
    QString caption = bandTitle(band.kind);
    if (!band.name.isEmpty())
        caption += QStringLiteral(": ") + band.name;
    if (!band.dataset.isEmpty())
        caption += QStringLiteral(" (") + band.dataset + QLatin1Char(')');
    if (!band.condition.isEmpty())
        caption += QStringLiteral(" [") + band.condition + QLatin1Char(']');
    return caption;
}

// Returns the first free number counted from 1: with Text1 and text2 present it gives Text3. The
// set is rebuilt from the template on each call, so two calls made before either result is added
// to the template return the same name.
QString uniqueName(const ReportTemplate& report, const QString& prefix)
{
    QSet<QString> names;
    collectNames(report, names);
    for (int number = 1;; ++number) {
        const QString name = prefix + QString::number(number);
        if (!names.contains(name.toCaseFolded()))
            return name;
    }
}

ReportPage newPage(const ReportTemplate& report)
{
    ReportPage page;
    page.name = uniqueName(report, QStringLiteral("Page"));
    return page;
}

Band newBand(const ReportTemplate& report, BandKind kind)
{
    Band band;
    band.kind = kind;
    band.name = uniqueName(report, bandKindName(kind));
    return band;
}

ReportObject newObject(const ReportTemplate& report, ObjectKind kind, const QRectF& rect)
{
    ReportObject object = blankObject(kind);
    base(object).name = uniqueName(report, objectPrefix(kind));
    base(object).rect = rect;
    return object;
}

// Only the upper bound of the object index is checked, so a ref with a negative object index
// passes whenever its band exists.
bool exists(const ReportPage& page, const ItemRef& ref)
{
    if (ref.band < 0 || ref.band >= int(page.bands.size()))
        return false;
    return ref.object < int(page.bands[std::size_t(ref.band)].objects.size());
}

// Neither overload checks bounds; callers must know the ref is valid, for example through exists.
ReportObject& objectAt(ReportPage& page, const ItemRef& ref)
{
    return page.bands[std::size_t(ref.band)].objects[std::size_t(ref.object)];
}

const ReportObject& objectAt(const ReportPage& page, const ItemRef& ref)
{
    return page.bands[std::size_t(ref.band)].objects[std::size_t(ref.object)];
}

// Works in three passes. First it sets each rect and records, per source band, which objects leave
// for another band. Then each object that stays gets its index minus the number of leaving objects
// below it: in band 0, if objects 1 and 3 leave, object 4 becomes 2. Finally it cuts out the
// leaving objects and appends them to their target bands.
QList<ItemRef> place(ReportPage& page, const std::vector<Placement>& placements)
{
    // Objects that leave a band, per band, with the placement that takes each.
    std::map<int, std::map<int, std::size_t>> leaving;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        // Rects are set before anything moves, while every from ref still points at its object.
        base(objectAt(page, placement.from)).rect = placement.rect;
        if (placement.band != placement.from.band)
            leaving[placement.from.band][placement.from.object] = i;
    }

    QList<ItemRef> result(qsizetype(placements.size()));
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const ItemRef from = placements[i].from;
        if (placements[i].band != from.band)
            continue;
        const auto& gone = leaving[from.band];
        const auto before = std::distance(gone.begin(), gone.lower_bound(from.object));
        result[qsizetype(i)] = {from.band, from.object - int(before)};
    }

    std::map<std::size_t, ReportObject> moving;
    for (auto& [band, objects] : leaving) {
        auto& list = page.bands[std::size_t(band)].objects;
        // Erasing from the highest index down keeps the lower indexes still to be erased valid.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            moving.emplace(it->second, std::move(list[std::size_t(it->first)]));
            list.erase(list.begin() + it->first);
        }
    }
    // The map is ordered by placement index, so moved objects are appended in the order of the
    // placements.
    for (auto& [index, object] : moving) {
        const int band = placements[index].band;
        auto& list = page.bands[std::size_t(band)].objects;
        list.push_back(std::move(object));
        result[qsizetype(index)] = {band, int(list.size()) - 1};
    }
    return result;
}

// The band at from ends up at the clamped position to, and the bands in between shift by one: with
// A B C D, moving 0 to 2 gives B C A D. from is not checked and must be a valid index.
int moveBand(ReportPage& page, int from, int to)
{
    const int last = int(page.bands.size()) - 1;
    to = std::clamp(to, 0, last);
    const auto first = page.bands.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
    return to;
}

// Refs that fail exists are skipped, and the sets collapse duplicates. Objects are erased before
// bands, each band's objects from the highest index down, so every collected index still points at
// its target when it is erased.
void remove(ReportPage& page, const QList<ItemRef>& refs)
{
    std::set<int> bands;
    std::map<int, std::set<int>> objects;
    for (const ItemRef& ref : refs) {
        if (!exists(page, ref))
            continue;
        if (ref.isBand())
            bands.insert(ref.band);
        else
            objects[ref.band].insert(ref.object);
    }
    for (const auto& [band, indexes] : objects) {
        auto& list = page.bands[std::size_t(band)].objects;
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
            list.erase(list.begin() + *it);
    }
    // Bands are erased from the highest index down for the same reason.
    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
        page.bands.erase(page.bands.begin() + *it);
}

} // namespace report::designer
