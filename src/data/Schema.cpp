/*
 * Builds the full table list once, from the SchemaParts groups, in creation order. It then indexes
 * that list by lowercase name for case-insensitive lookups through MetaCatalog. It also lists
 * which tables each data module creates, and which columns and indexes older databases may lack or
 * hold too narrow.
 */
#include "data/Schema.h"

#include "data/SchemaParts.h"

#include <QHash>

namespace {

QList<TableMeta> allTables()
{
    // The order of concatenation is the order in which a new catalogue creates the tables.
    return SchemaParts::classifierTables() + SchemaParts::adminTables() +
           SchemaParts::partyTables() + SchemaParts::journalTables() +
           SchemaParts::catalogueTables();
}

class SchemaCatalog : public MetaCatalog
{
public:
    SchemaCatalog()
    {
        // The stored pointers stay valid because tables() returns a function-local static that is
        // never changed.
        const QList<TableMeta>& all = Schema::tables();
        for (qsizetype i = 0; i < all.size(); ++i)
            m_byName.insert(all[i].name.toLower(), &all[i]);
    }

    const TableMeta* table(const QString& name) const override
    {
        return m_byName.value(name.toLower(), nullptr);
    }

private:
    QHash<QString, const TableMeta*> m_byName;
};

} // namespace

const QList<TableMeta>& Schema::tables()
{
    // The list is built on first use, and C++ makes that initialisation thread-safe.
    static const QList<TableMeta> all = allTables();
    return all;
}

const MetaCatalog& Schema::catalog()
{
    static const SchemaCatalog instance;
    return instance;
}

const TableMeta* Schema::find(const QString& name)
{
    return catalog().table(name);
}

QStringList Schema::createdBy(Creator creator)
{
    switch (creator) {
    case Creator::Reference:
        return {"TypeStatus", "TypeAgrState", "TypeWork",      "TypeBlank",
                "TypeVisit",  "TypeActivity", "TypeAgreement", "TypeParameter",
                "TypeUnit",   "TypeTask",     "TypeRole",      "Access",
                "Role",       "RoleLnk",      "EventUser",     "EventEdit"};
    case Creator::Journal:
        return {"Agreement", "AgrObject", "AgrUser",    "AgrTask",    "AgrService",
                "AgrVisit",  "AgrDoc",    "AgrPay",     "AgrPayLnk",  "AgrTax",
                "AgrTaxLnk", "ListDoc",   "ListDocLnk", "ListWork",   "ListWorkLnk",
                "AgrTree",   "AgrPlan",   "ListPlan",   "ListPlanLnk"};
    case Creator::Catalogue:
        return {"Service",    "ServiceList", "ServiceKof",  "ServiceCat",     "ServiceParam",
                "ServiceTbl", "ServiceNote", "ListService", "ListServiceLnk", "CostSrv",
                "CostLnk",    "CostParam",   "CostValue"};
    }
    // This is reached only for a value outside the enum, which gets an empty list.
    return {};
}

QList<Schema::AddedColumn> Schema::addedColumns()
{
    return {{"TypeLand", "ID_Type"},
            {"Firm", "License"},
            {"Working", "ID_TypeActivity"},
            {"AgrTax", "PercentPDV"},
            {"Agreement", "Import_Key"}};
}

QList<Schema::AddedIndex> Schema::addedIndexes()
{
    return {{"Agreement", "IX_Reg_Firm_ID_Agreement"},
            {"Agreement", "IX_Cust_Name_Cust_TypeUser"},
            {"Agreement", "IX_ID_AgrTree"}};
}

QList<Schema::AddedColumn> Schema::widenedColumns()
{
    return {{"BankScore", "CountNumber"}, {"AgrPay", "ID_BankScore"}};
}
