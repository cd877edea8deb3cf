/*
 * Lists, for each referenced table, the columns of other tables that hold its keys, and answers
 * Schema::referencesTo from that list. The full list is built once, on first use, from a fixed
 * table of type and geography references plus the party references assembled in partyReferences.
 * Lookups compare table names without regard to case, and each thread caches the answer per table,
 * so the list is scanned at most once per name in each thread.
 */
#include "data/Schema.h"

#include <QHash>

namespace {

// table is the referenced table, the one whose keys are pointed at; reference describes the
// pointing table, its columns and the matching key columns of the referenced table, paired by
// position.
struct Referenced
{
    const char* table;
    Schema::Reference reference;
};

// A one-column reference. by("Place", "ID_Advice", "ID_Code") reads as: Place.ID_Advice holds a
// value of the referenced table's ID_Code.
Schema::Reference by(const QString& table, const QString& column, const QString& key)
{
    return {table, {column}, {key}};
}

// Who points at persons, firms, banks and their accounts, departments,
// decisions, land uses and templates. A firm's staff and accounts are no
// users of it: they go with the firm.
QList<Referenced> partyReferences()
{
    const QString people = QStringLiteral("ID_People");
    const QString firm = QStringLiteral("ID_Firm");
    QList<Referenced> found;
    // referenced is the table pointed at and key its key column; table and column are the pointing
    // side.
    const auto add = [&](const char* referenced, const char* table, const char* column,
                         const QString& key) {
        found.append(
            {referenced, by(QString::fromLatin1(table), QString::fromLatin1(column), key)});
    };
    // Agreement and AgrTax each get four references: the registrant and customer sides, each
    // either a person or a firm.
    for (const char* table : {"Agreement", "AgrTax"}) {
        add("People", table, "Reg_People", people);
        add("People", table, "Cust_People", people);
        add("Firm", table, "Reg_Firm", firm);
        add("Firm", table, "Cust_Firm", firm);
    }
    // AgrVisit and AgrDoc carry only the person sides.
    for (const char* table : {"AgrVisit", "AgrDoc"}) {
        add("People", table, "Reg_People", people);
        add("People", table, "Cust_People", people);
    }
    for (const char* table : {"AgrUser", "AgrTask", "AgrService", "AgrPay", "Working", "Department",
                              "Decision", "UserRec"})
        add("People", table, "ID_People", people);
    for (const char* table : {"AgrUser", "AgrPay", "Department", "Decision", "UserRec", "Ksp"})
        add("Firm", table, "ID_Firm", firm);
    // The offices of the territories and their heads.
    const QList<QPair<const char*, QStringList>> offices = {
        {"Area", {"Rda", "Lnd"}},
        {"Region", {"Rda", "Lnd", "Cad", "Med", "Nat", "Cul", "Fin"}},
        {"Advice", {"Rda", "Lnd"}},
        {"Place", {"Rda"}}};
    for (const auto& [table, prefixes] : offices)
        for (const QString& prefix : prefixes) {
            // qPrintable's buffer lasts only until the end of this statement; add converts the
            // pointer to a QString within the call.
            add("People", table, qPrintable(prefix + QStringLiteral("_People")), people);
            // Advice declares Lnd_People but no Lnd_Firm, so for Advice only the Rda prefix yields
            // a firm reference.
            if (QLatin1String(table) != QLatin1String("Advice") || prefix == QLatin1String("Rda"))
                add("Firm", table, qPrintable(prefix + QStringLiteral("_Firm")), firm);
        }
    add("Bank", "BankScore", "ID_Bank", QStringLiteral("ID_Bank"));
    add("Bank", "AgrPay", "ID_Bank", QStringLiteral("ID_Bank"));
    // Both sides of an agreement name a bank account through their own column, keyed by
    // BankScore's ID_BankScore.
    add("BankScore", "Agreement", "Reg_BankScore", QStringLiteral("ID_BankScore"));
    add("BankScore", "Agreement", "Cust_BankScore", QStringLiteral("ID_BankScore"));
    add("Department", "Working", "ID_Department", QStringLiteral("ID_Department"));
    add("Decision", "AgrUser", "ID_Decision", QStringLiteral("ID_Decision"));
    add("Decision", "UserRec", "ID_Decision", QStringLiteral("ID_Decision"));
    add("Uses", "AgrObject", "ID_Uses", QStringLiteral("ID_Uses"));
    add("Uses", "UserRec", "ID_Uses", QStringLiteral("ID_Uses"));
    return found;
}

// Which columns hold which table's keys, as the schema describes each column.
const QList<Referenced>& references()
{
    // A function-local static, so the lambda runs once, on the first call from any thread.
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
        const QString kind = QStringLiteral("ID_TypeParameter");
        // The key need not share the column's name: Decision.ID_Typeorgan holds TypeDec's
        // ID_TypeDec, Citizenship holds a Country ID_Country, and ID_TypePlace holds TypePlace's
        // NameSmall text. ServiceNote has four parameter columns, ID_TypeParameter to
        // ID_TypeParameter4, all pointing at TypeParameter.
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
                   {"TypeParameter", by("ServiceParam", kind, kind)},
                   {"TypeParameter", by("ServiceNote", kind, kind)},
                   {"TypeParameter", by("ServiceNote", kind + u'2', kind)},
                   {"TypeParameter", by("ServiceNote", kind + u'3', kind)},
                   {"TypeParameter", by("ServiceNote", kind + u'4', kind)},
                   {"TypeParameter", by("CostParam", kind, kind)},
               } +
               partyReferences();
    }();
    return all;
}

} // namespace

// Returns a copy of the cached list. A table that nothing references gets an empty list, and that
// empty answer is cached too.
QList<Schema::Reference> Schema::referencesTo(const QString& table)
{
    // Asked before every edit's post: the declared list is gone through once per table.
    thread_local QHash<QString, QList<Reference>> known;
    // Lowering the name makes "people" and "People" share one cache entry, matching the
    // case-insensitive comparison below.
    const QString name = table.toLower();
    if (const auto found = known.constFind(name); found != known.cend())
        return *found;
    QList<Reference> found;
    // Gathers matching entries in declaration order, type references first and party references
    // last.
    for (const Referenced& entry : references())
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            found.append(entry.reference);
    known.insert(name, found);
    return found;
}
