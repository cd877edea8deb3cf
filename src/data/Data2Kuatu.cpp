#include "data/Data2.h"

#include "data/GeographyLists.h"

namespace {

using Level = GeographyLists::Level;

const QString kOk = QStringLiteral("Ok");
const QString kSelected = QStringLiteral("Selected");
const QString kCancel = QStringLiteral("Cancel");
const QString kSelect = QStringLiteral("Select");

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

// The walk down the territory: each level's list is shown until it is
// cancelled; "Ok" goes one level down, "Selected" (or a settlement) ends the
// walk with the code of that level and zeros below it; cancelling a lower
// list shows the list above again.
QString TDM2::SelectKuatu(const QString& code)
{
    const QString input = code.trimmed();
    GeographyLists* lists = GeographyLists::current();
    if (!lists)
        return input;
    LocateKuatu(input);
    AreaName.clear();
    RegionName.clear();
    AdviceName.clear();
    PlaceName.clear();

    const QString name = QStringLiteral("Name");
    QString working = input;
    QString areaPart = QStringLiteral("00");
    QString regionPart = QStringLiteral("000");
    bool ended = false;
    auto areaLevel = [&](const QString& answer) {
        areaPart = digits(TbArea->FieldByName(QStringLiteral("ID_Area")).AsInteger(), 2);
        AreaName = TbArea->FieldByName(name).AsString();
        if (answer == kSelected) {
            working = areaPart + QStringLiteral("000") + QStringLiteral("00000");
            ended = true;
        }
    };
    auto regionLevel = [&](const QString& answer) {
        regionPart = digits(TbRegion->FieldByName(QStringLiteral("ID_Region")).AsInteger(), 3);
        RegionName = TbRegion->FieldByName(name).AsString();
        if (answer == kSelected) {
            working = areaPart + regionPart + QStringLiteral("00000");
            ended = true;
        }
    };
    auto placeLevel = [&] {
        const QString answer = lists->showList(Level::Place, kSelect);
        if (answer != kOk && answer != kSelected)
            return; // closed without a pick: the council list again
        PlaceName = placeNameWithType();
        working = areaPart + regionPart +
                  digits(TbPlace->FieldByName(QStringLiteral("ID_Place")).AsInteger(), 5);
        ended = true;
    };
    auto adviceLevel = [&](const QString& answer) {
        AdviceName = TbAdvice->FieldByName(name).AsString();
        if (answer == kOk) {
            placeLevel();
        } else {
            working = areaPart + regionPart +
                      digits(TbAdvice->FieldByName(QStringLiteral("ID_Advice")).AsInteger(), 5);
            ended = true;
        }
    };

    while (!ended) {
        const QString area = lists->showList(Level::Area, kSelect);
        if (area != kOk && area != kSelected)
            break;
        areaLevel(area);
        while (!ended && area == kOk) {
            const QString region = lists->showList(Level::Region, kSelect);
            if (region != kOk && region != kSelected)
                break;
            regionLevel(region);
            while (!ended && region == kOk) {
                const QString advice = lists->showList(Level::Advice, kSelect);
                if (advice != kOk && advice != kSelected)
                    break;
                adviceLevel(advice);
            }
        }
    }
    // The first 10 characters of a longer cadastral number are replaced, its tail kept.
    return working.length() < input.length() ? working + input.mid(working.length()) : working;
}
