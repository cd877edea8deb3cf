#include "data/IknAddress.h"

#include "common/TextParsing.h"
#include "data/Data2.h"

namespace {

// A name as the address texts use it: the part before its first "/", escaped.
QString shortName(const QString& name)
{
    return EscapeQuotes(name.section(QLatin1Char('/'), 0, 0));
}

QString textOf(Dataset& dataset, const QString& field)
{
    return dataset.FieldByName(field).AsString();
}

QString nameOf(Dataset& dataset)
{
    return textOf(dataset, QStringLiteral("Name"));
}

QString kindOf(Dataset& dataset)
{
    return textOf(dataset, QStringLiteral("ID_TypePlace"));
}

// Positions an open level on the row whose key is the integer of `code`.
bool locateCode(Dataset& level, const QString& key, const QString& code)
{
    return level.Active() && level.Locate(key, TxtToInt(code));
}

// Areas "80" and "85" are cities with the status of an area.
bool isCityArea(const QString& digits)
{
    const QString area = digits.left(2);
    return area == QLatin1String("80") || area == QLatin1String("85");
}

bool isKnownKind(TDM2& dm2, const QString& kind)
{
    LocateOptions anyCase;
    anyCase.caseInsensitive = true;
    return dm2.TbTypePlace->Active() &&
           !dm2.TbTypePlace
                ->Lookup(QStringLiteral("NameSmall"), kind, QStringLiteral("ID_TypePlace"), anyCase)
                .isNull();
}

// What a settlement kind puts before the name; empty for the kinds without one.
QString kindPrefix(const QString& kind)
{
    const QString letter = kind.toLower();
    if (letter == u"щ")
        return QStringLiteral("сел. ");
    if (letter == u"т")
        return QStringLiteral("смт ");
    if (letter == u"с")
        return QStringLiteral("с. ");
    if (letter == u"м")
        return QStringLiteral("м. ");
    return {};
}

// The current council: its short name with the kind of council its name
// carries after "/", or its whole name after the prefix of its settlement kind.
QString councilText(TDM2& dm2)
{
    const QString name = nameOf(*dm2.TbAdvice);
    const QString kind = kindOf(*dm2.TbAdvice);
    if (name.contains(u"/м."))
        return shortName(name) + QStringLiteral(" міська рада");
    if (name.contains(u"/с."))
        return shortName(name) + QStringLiteral(" сільська рада");
    if (name.contains(u"/с-Ще"))
        return shortName(name) + QStringLiteral(" селищна рада");
    if (name.length() > 1 && isKnownKind(dm2, kind) && !kindPrefix(kind).isEmpty())
        return kindPrefix(kind) + name;
    return shortName(name);
}

// The current settlement: its name after the prefix of its kind, its name alone
// when the kind is unknown; a known kind without a prefix keeps `councilText`.
QString settlementText(TDM2& dm2, const QString& councilText)
{
    const QString name = nameOf(*dm2.TbPlace);
    const QString kind = kindOf(*dm2.TbPlace);
    QString text = name;
    if (isKnownKind(dm2, kind))
        text = kindPrefix(kind).isEmpty() ? councilText : kindPrefix(kind) + name;
    return shortName(text);
}

// A region named without "район" or "м." is a district of a city area or a
// city of regional rank.
QString regionWithRank(const QString& region, bool cityArea)
{
    if (region.trimmed().length() < 2 || region.toLower().contains(u"район") ||
        region.contains(u"м."))
        return region;
    return cityArea ? region + QStringLiteral(" район") : QStringLiteral("м. ") + region;
}

// The council and settlement of a located region.
void seekCouncil(TDM2& dm2, const QString& digits, IknAddress& found)
{
    const QString council = digits.mid(5, 3) + QStringLiteral("00");
    if (digits.length() < 8 || !locateCode(*dm2.TbAdvice, QStringLiteral("ID_Advice"), council) ||
        kindOf(*dm2.TbAdvice) == u"р")
        return;
    found.place = councilText(dm2);
    found.advice = found.place;
    // A settlement code ending in "00" names the council itself.
    const QString settlement = digits.mid(5, 5);
    if (digits.length() >= 10 && settlement != council &&
        locateCode(*dm2.TbPlace, QStringLiteral("ID_Place"), settlement))
        found.place = settlementText(dm2, found.place);
}

void seekLevels(TDM2& dm2, const QString& digits, IknAddress& found)
{
    if (digits.length() < 2 || !locateCode(*dm2.TbArea, QStringLiteral("ID_Area"), digits.left(2)))
        return;
    found.area = shortName(nameOf(*dm2.TbArea));
    if (digits.length() < 5 ||
        !locateCode(*dm2.TbRegion, QStringLiteral("ID_Region"), digits.mid(2, 3)))
        return;
    found.region = shortName(nameOf(*dm2.TbRegion));
    seekCouncil(dm2, digits, found);
    found.place.remove(QLatin1Char('-'));
    found.region = regionWithRank(found.region, isCityArea(digits));
}

void replaceFirst(QString& text, QStringView from, QStringView to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to.toString());
}

void tidyAreaAndRegion(IknAddress& found)
{
    replaceFirst(found.area, u"Област", u"област");
    replaceFirst(found.region, u"Район", u"район");
    found.region.remove(QLatin1Char('-'));
    if (found.region.trimmed() == u"м.")
        found.region.clear();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The most specific name found; a district of a city area goes with the city.
QString mostSpecific(const IknAddress& found, bool cityArea)
{
    if (!isBlank(found.place))
        return shortName(found.place);
    if (!isBlank(found.region))
        return (cityArea ? found.area + QStringLiteral(", ") : QString()) + shortName(found.region);
    if (!isBlank(found.area))
        return found.area;
    return {};
}

} // namespace

IknAddress SeekIknAddress(TDM2& dm2, const QString& ikn)
{
    IknAddress found;
    if (isBlank(ikn))
        return found;
    const QString digits = DigitsOnly(ikn);
    seekLevels(dm2, digits, found);
    tidyAreaAndRegion(found);
    found.result = mostSpecific(found, isCityArea(digits));
    return found;
}

IknAddress ReportAddressNames(IknAddress found)
{
    // Dashes go before the comparison: the place lost its dashes already, and a
    // hyphenated council that is itself the settlement must still give no place.
    found.advice.remove(QLatin1Char('-'));
    if (found.advice == found.place)
        found.place.clear();
    found.advice = found.advice.section(QLatin1Char('/'), 0, 0);
    return found;
}
