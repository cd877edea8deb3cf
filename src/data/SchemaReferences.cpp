#include "data/Schema.h"

namespace {

struct Referenced
{
    const char* table;
    Schema::Reference reference;
};

Schema::Reference by(const QString& table, const QString& column, const QString& key)
{
    return {table, {column}, {key}};
}

// Which columns hold which table's keys, as the schema describes each column.
const QList<Referenced>& references()
{
    static const QList<Referenced> all = [] {
        const QString agrState = QStringLiteral("ID_TypeAgrState");
        const QString agreement = QStringLiteral("ID_TypeAgreement");
        const QString work = QStringLiteral("ID_TypeWork");
        const QString person = QStringLiteral("ID_TypePerson");
        const QString blank = QStringLiteral("ID_TypeBlank");
        const QString doc = QStringLiteral("ID_TypeDoc");
        const QString country = QStringLiteral("ID_Country");
        const QString citizenship = QStringLiteral("Citizenship");
        const QString typePlace = QStringLiteral("ID_TypePlace");
        const QString area = QStringLiteral("ID_Area");
        const QString region = QStringLiteral("ID_Region");
        const QStringList areaRegion = {area, region};
        return QList<Referenced>{
            {"TypeAgrState", by("Agreement", agrState, agrState)},
            {"TypeAgreement", by("Agreement", agreement, agreement)},
            {"TypeAgreement", by("ListDoc", agreement, agreement)},
            {"TypeAgreement", by("ListWork", agreement, agreement)},
            {"TypeWork", by("Agreement", work, work)},
            {"TypeWork", by("AgrService", work, work)},
            {"TypeWork", by("ListWorkLnk", work, work)},
            {"TypePerson", by("AgrUser", person, person)},
            {"TypePerson", by("UserRec", person, person)},
            {"TypeTask", by("AgrTask", "ID_TypeTask", "ID_TypeTask")},
            {"TypeBlank", by("AgrDoc", blank, blank)},
            {"TypeBlank", by("ListDocLnk", blank, blank)},
            {"TypeDoc", by("AgrDoc", doc, doc)},
            {"TypeDoc", by("People", doc, doc)},
            {"TypeDoc", by("Firm", doc, doc)},
            {"TypeFirm", by("Firm", "ID_TypeFirm", "ID_TypeFirm")},
            {"TypeWorking", by("Working", "ID_TypeWorking", "ID_TypeWorking")},
            {"TypeActivity", by("Working", "ID_TypeActivity", "ID_TypeActivity")},
            {"TypeDec", by("Decision", "ID_Typeorgan", "ID_TypeDec")},
            {"TypeUses", by("UsesLnk", "ID_TypeUses", "ID_TypeUses")},
            {"TypeStreet", by("Street", "ID_TypeStreet", "ID_TypeStreet")},
            {"TypeOrg", by("TypeDec", "ID_TypeOrg", "ID_TypeOrg")},
            {"TypeUnit", by("TypeParameter", "ID_TypeUnit", "ID_TypeUnit")},
            {"TypePlace", by("Advice", typePlace, "NameSmall")},
            {"TypePlace", by("Place", typePlace, "NameSmall")},
            {"Country", by("People", country, country)},
            {"Country", by("People", citizenship, country)},
            {"Country", by("Firm", citizenship, country)},
            {"Area", by("Region", area, area)},
            {"Area", by("Advice", area, area)},
            {"Area", by("Place", area, area)},
            {"Region", {"Advice", areaRegion, areaRegion}},
            {"Region", {"Place", areaRegion, areaRegion}},
            {"Advice", by("Place", "ID_Advice", "ID_Code")},
        };
    }();
    return all;
}

} // namespace

QList<Schema::Reference> Schema::referencesTo(const QString& table)
{
    QList<Reference> found;
    for (const Referenced& entry : references())
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            found.append(entry.reference);
    return found;
}
