/*
 * Declares the price catalogue tables and the estimate tables that hold each agreement's
 * calculated cost, as lists of TableMeta built with the SchemaColumns builders. priceTables and
 * estimateTables each return their group and catalogueTables joins them, price tables first. Each
 * table() call adds a PR_<table> index over the columns keyColumns reports, then the named SE_
 * orders given with it. The catalogue tables take MaxPlusOne keys and the estimate tables take
 * Identity keys.
 */
#include "data/SchemaParts.h"

#include "data/SchemaColumns.h"

using namespace SchemaColumns;

namespace {

// Condition n of a conditional coefficient: parameter kind, comparison,
// range and default.
QList<ColumnMeta> condition(const QString& n)
{
    // The suffix is appended to every name, so condition("2") yields ID_TypeParameter2,
    // ID_TypeValue2, ValueFrom2, ValueTo2 and Default2, five columns in that order.
    return {integer("ID_TypeParameter" + n), integer("ID_TypeValue" + n), real("ValueFrom" + n),
            real("ValueTo" + n), real("Default" + n)};
}

// All seven catalogue tables key on a MaxPlusOne integer named ID_<table>, which key() also marks
// required.
QList<TableMeta> priceTables()
{
    // ServiceNote is built apart because its first condition carries no suffix and the suffixed
    // conditions 2 to 4 are spliced in between other columns. The column order of the list is the
    // order the table is declared with.
    QList<ColumnMeta> note{
        maxPlusOne("ID_ServiceNote"),
        integer("ID_ServiceList"),
        integer("Number"),
        memo("Name"),
        varchar("Formula", 100),
        integer("ID_TypeParameter"),
        integer("ID_TypeCalc"),
        integer("ID_TypeValue"),
        varchar("NameParameter", 100),
        real("Kof"),
        dateTime("Created"),
        dateTime("Edited"),
        real("ValueFrom"),
        real("ValueTo"),
        real("Default"),
    };
    // QList += appends in place, so the second condition follows Default directly.
    note += condition("2");
    // The initializer list is appended as a whole, keeping CountParameters through ID_CategoryTo
    // in this order after condition 2.
    note += {integer("CountParameters"), varchar("NameTable", 50), integer("ID_CategoryFrom"),
             integer("ID_CategoryTo")};
    // Condition 3 sits after the category range, not beside condition 2.
    note += condition("3");
    // Operators and divisors are numbered from 2 upward here, while the plain Divisor stands for
    // the first condition.
    note += {integer("Operator2"), integer("Operator3"), integer("ID_TypeKof"),
             integer("Divisor"),   integer("Divisor2"),  integer("Divisor3")};
    // With condition 4 added the list reaches 38 columns: 15 first, then 5, 4, 5, 6 and 5.
    note += condition("4");
    // The last three columns bring ServiceNote to 43 columns.
    note += {integer("Operator4"), integer("Divisor4"), integer("ID_Number")};

    // Service is the only table here with no SE_ order, so it gets PR_Service alone. Every other
    // table gets PR_<table> plus the orders listed after its columns.
    return {
        table("Service",
              {
                  maxPlusOne("ID_Service"),
                  varchar("Name", 250),
                  dateTime("Date"),
                  dateTime("Created"),
                  dateTime("Edited"),
              }),
        table("ServiceKof",
              {
                  maxPlusOne("ID_ServiceKof"),
                  integer("ID_Service"),
                  dateTime("DateKof"),
                  varchar("Name", 200),
                  varchar("Description", 200),
                  real("Kof"),
                  varchar("Formula", 100),
                  dateTime("Created"),
                  dateTime("Edited"),
                  bit("fPassive"),
              },
              {order("SE_ServiceKof_Srv", {"ID_Service", "DateKof"})}),
        table("ServiceList",
              {
                  maxPlusOne("ID_ServiceList"),
                  integer("ID_Service"),
                  integer("ID_ServiceLnk"),
                  integer("ID_ServiceType"),
                  integer("Number"),
                  varchar("Table", 50),
                  varchar("Small", 10),
                  varchar("Name", 250),
                  memo("Note"),
                  dateTime("Created"),
                  dateTime("Edited"),
                  real("Per_Field"),
                  real("Per_Cameral"),
                  real("Per_Field2"),
                  real("Per_Cameral2"),
              },
              {order("SE_ServiceList_Srv", {"ID_Service", "Number"}),
               order("SE_ServiceList_Lnk", {"ID_ServiceLnk"})}),
        table("ServiceCat",
              {
                  maxPlusOne("ID_ServiceCat"),
                  integer("ID_ServiceList"),
                  integer("Number"),
                  memo("Name"),
                  dateTime("Created"),
                  dateTime("Edited"),
              },
              {order("SE_ServiceCat_Lst", {"ID_ServiceList", "Number"})}),
        table("ServiceParam",
              {
                  maxPlusOne("ID_ServiceParam"),
                  integer("ID_ServiceList"),
                  integer("ID_TypeParameter"),
                  integer("ID_TypeValue"),
                  integer("Number"),
                  varchar("Name", 100),
                  dateTime("Created"),
                  dateTime("Edited"),
                  real("Default"),
                  integer("Divisor"),
                  memo("ListParam"),
                  integer("ID_Unit"),
              },
              {order("SE_ServiceParam_Lst", {"ID_ServiceList", "Number"})}),
        table("ServiceTbl",
              {
                  maxPlusOne("ID_ServiceTbl"),
                  integer("ID_ServiceList"),
                  integer("Number"),
                  integer("ID_Category"),
                  integer("ID_Unit"),
                  real("Parameter1"),
                  real("Parameter2"),
                  real("Parameter3"),
                  real("Parameter4"),
                  real("Parameter5"),
                  real("Parameter6"),
                  real("A"),
                  real("B"),
                  real("DaysA"),
                  real("DaysB"),
                  dateTime("Created"),
                  dateTime("Edited"),
              },
              {order("SE_ServiceTbl_Lst", {"ID_ServiceList", "Number"})}),
        table("ServiceNote", note, {order("SE_ServiceNote_Lst", {"ID_ServiceList", "Number"})}),
    };
}

// The estimate tables key on Identity integers, so their keys are left to the database rather than
// computed as MaxPlusOne.
QList<TableMeta> estimateTables()
{
    // ListService and ListServiceLnk are given no SE_ order, only their PR_ index. CostSrv is the
    // one table here that also requires a non-key column, ID_Agreement, through notNull.
    return {
        table("ListService",
              {
                  identity("ID_ListService"),
                  varchar("Name", 100),
                  varchar("Note", 250),
                  dateTime("Created"),
                  dateTime("Edited"),
              }),
        table("ListServiceLnk",
              {
                  identity("ID_ListServiceLnk"),
                  integer("ID_ListService"),
                  integer("Number"),
                  integer("ID_Service"),
                  integer("ID_ServiceList"),
                  integer("ID_ServiceType"),
                  varchar("Name", 250),
                  varchar("Note", 250),
                  dateTime("Created"),
                  dateTime("Edited"),
              }),
        table("CostSrv",
              {
                  identity("ID_CostSrv"),
                  notNull(integer("ID_Agreement")),
                  integer("ID_Service"),
                  integer("Number"),
                  varchar("Name", 250),
                  money("Summ"),
                  money("Sum_Field"),
                  money("Sum_Cameral"),
                  bit("fActive"),
              },
              {order("SE_CostSrv_Agr", {"ID_Agreement", "Number"})}),
        table("CostLnk",
              {
                  identity("ID_CostLnk"),
                  integer("ID_Agreement"),
                  integer("Number"),
                  integer("ID_Service"),
                  integer("ID_ServiceList"),
                  integer("ID_ServiceType"),
                  varchar("Name", 250),
                  varchar("Note", 250),
                  money("Sum"),
                  bit("fActive"),
                  integer("ID_Unit"),
                  money("Sum_Field"),
                  money("Sum_Cameral"),
                  real("Kof"),
                  real("KofA"),
                  real("KofB"),
                  varchar("Calculation", 250),
                  real("KofDaysA"),
                  real("KofDaysB"),
                  real("DaysA"),
                  real("DaysB"),
              },
              {order("SE_CostLnk_Agr", {"ID_Agreement", "ID_Service", "Number"})}),
        table("CostParam",
              {
                  identity("ID_CostParam"),
                  integer("ID_CostLnk"),
                  integer("ID_TypeParameter"),
                  integer("Number"),
                  varchar("Name", 250),
                  real("PValue"),
                  dateTime("Created"),
                  dateTime("Edited"),
                  integer("ID_TypeKof"),
                  integer("ID_ServiceList"),
              },
              {order("SE_CostParam_Lnk", {"ID_CostLnk", "Number"})}),
        table("CostValue",
              {
                  identity("ID_CostValue"),
                  integer("ID_CostLnk"),
                  integer("ID_TypeValue"),
                  integer("ID_TypeCalc"),
                  integer("ID_ServiceTbl"),
                  integer("ID_TypeParameter"),
                  varchar("Name", 250),
                  real("A"),
                  real("B"),
                  real("DaysA"),
                  real("DaysB"),
                  varchar("Formula", 100),
                  real("Kof"),
                  real("ParamA"),
                  real("ParamB"),
                  varchar("Description", 100),
                  varchar("Calculation", 100),
                  money("SumValue"),
                  integer("ID_ServiceKof"),
                  integer("ID_TypeKof"),
              },
              {order("SE_CostValue_Lnk", {"ID_CostLnk", "ID_TypeValue"})}),
    };
}

} // namespace

// The price catalogue and the estimate of each agreement. Each detail table
// has the order of its master's rows, so that reading one master's rows (a
// section's value table, a section's parameters) searches an index.
QList<TableMeta> SchemaParts::catalogueTables()
{
    // QList operator+ concatenates, so the seven price tables come before the six estimate tables.
    return priceTables() + estimateTables();
}
