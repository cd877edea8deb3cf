/*
 * Helpers of the template model: reaching the common base of any object, band kind names for
 * files, page geometry, and looking up template variables by name.
 */
#include "platform/report/ReportTemplate.h"

#include <array>
#include <utility>

namespace report {

ObjectBase& base(ReportObject& object)
{
    // Works for every alternative because each object type derives from ObjectBase.
    return std::visit([](auto& item) -> ObjectBase& { return item; }, object);
}

const ObjectBase& base(const ReportObject& object)
{
    return std::visit([](const auto& item) -> const ObjectBase& { return item; }, object);
}

namespace {

// One table serves both directions, so a kind's spelling is defined once.
constexpr std::array<std::pair<BandKind, const char*>, 9> bandNames{{
    {BandKind::ReportTitle, "ReportTitle"},
    {BandKind::PageHeader, "PageHeader"},
    {BandKind::MasterData, "MasterData"},
    {BandKind::DetailData, "DetailData"},
    {BandKind::GroupHeader, "GroupHeader"},
    {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::Footer, "Footer"},
    {BandKind::Summary, "Summary"},
    {BandKind::PageFooter, "PageFooter"},
}};

} // namespace

QString bandKindName(BandKind kind)
{
    for (const auto& [value, name] : bandNames)
        if (value == kind)
            return QString::fromLatin1(name);
    return {};
}

bool bandKindFromName(const QString& name, BandKind& kind)
{
    for (const auto& [value, text] : bandNames) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            kind = value;
            return true;
        }
    }
    return false;
}

QSizeF PageSettings::paperSize() const
{
    // A4 at 210 by 297 in landscape gives 297 by 210.
    return landscape ? QSizeF(height, width) : QSizeF(width, height);
}

QRectF PageSettings::printableArea() const
{
    const QSizeF paper = paperSize();
    // With 10 mm margins, upright A4 gives 190 by 277; large margins can give a zero or negative
    // size.
    return QRectF(leftMargin, topMargin, paper.width() - leftMargin - rightMargin,
                  paper.height() - topMargin - bottomMargin);
}

int ReportTemplate::variableIndex(const QString& name) const
{
    // Linear search; when names repeat, the first one wins.
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (variables[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace report
