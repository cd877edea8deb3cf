/*
 * Declares the party, geography and land registry tables as TableMeta lists, one function per
 * group in the anonymous namespace, built from the SchemaColumns helpers; SchemaParts::partyTables
 * joins the three groups. Each table call takes a table name, its columns in the order listed,
 * and, for some tables, a third list of named orders or unnamed lookups. Several columns declared
 * here are the ones SchemaReferences.cpp names as holding another table's keys, among them the
 * office pairs of Area, Region, Advice and Place.
 */
#include "data/SchemaParts.h"

#include "data/SchemaColumns.h"

using namespace SchemaColumns;

namespace {

// A district or council office column pair: the office firm and its head.
QList<ColumnMeta> office(const QString& prefix)
{
    // The firm column comes before the head column: office("Cad") gives Cad_Firm and then
    // Cad_People, both plain integers.
    return {integer(prefix + "_Firm"), integer(prefix + "_People")};
}

// Persons, firms, their staff, departments, banks and accounts, decisions and land uses. An order
// entry names an index and lists its columns in sequence (SE_Decision_Date covers Dec_Date, then
// Dec_Num); a lookup entry gives columns only.
QList<TableMeta> partiesTables()
{
    // People and Firm are each declared with two named orders, one on the name column and one on
    // the identifying code (Taxcode for People, ID_Code for Firm).
    return {
        table("People",
              {
                  identity("ID_People"),    notNull(varchar("Family", 200)),
                  varchar("Family2", 200),  varchar("Family3", 200),
                  integer("ID_Country"),    integer("ID_Street"),
                  varchar("Num_House", 20), varchar("Num_GrpHouse", 20),
                  varchar("Num_Flat", 20),  varchar("Address", 200),
                  varchar("Phone", 50),     integer("Citizenship"),
                  varchar("Pas_Serial", 5), varchar("Pas_Number", 20),
                  dateTime("Pas_Date"),     varchar("Pas_Take", 200),
                  dateTime("DateBirthes"),  varchar("ID_Kuatu", 10),
                  integer("ID_TypeDoc"),    varchar("Taxcode", 12),
                  varchar("Numdriver", 20), varchar("Login", 20),
                  varchar("ID_Index", 10),  varchar("eMail", 50),
              },
              {order("SE_People_Name", {"Family"}), order("SE_People_ID", {"Taxcode"})}),
        table("Firm",
              {
                  identity("ID_Firm"),         notNull(varchar("Name_Who", 200)),
                  varchar("Name_Small", 100),  varchar("Name_Whom", 200),
                  varchar("Name_Towhom", 200), integer("ID_Number"),
                  varchar("ID_Code", 20),      integer("ID_Region"),
                  integer("ID_Certificate"),   integer("PDV"),
                  varchar("ID_Ukud", 10),      varchar("ID_Kuatu", 10),
                  varchar("Address", 200),     varchar("Phone", 100),
                  varchar("Agreement", 100),   integer("Citizenship"),
                  integer("ID_TypeFirm"),      integer("ID_TypeDoc"),
                  integer("ID_Street"),        varchar("Num_House", 20),
                  varchar("Num_GrpHouse", 20), varchar("Num_Flat", 20),
                  dateTime("Date_Reg"),        varchar("Num_Doc", 20),
                  varchar("License", 200),     varchar("ID_Taxpdv", 20),
                  varchar("License2", 200),    varchar("ID_Index", 10),
                  varchar("eMail", 50),
              },
              {order("SE_Firm_Name", {"Name_Who"}), order("SE_Firm_ID", {"ID_Code"})}),
        table("Working",
              {
                  identity("ID_Working"),
                  integer("ID_People"),
                  integer("ID_Firm"),
                  integer("ID_TypeWorking"),
                  integer("ID_TypeActivity"),
                  integer("ID_Department"),
                  dateTime("DateIn"),
                  dateTime("DateOut"),
              },
              {lookup({"ID_Firm"})}),
        table("Department",
              {
                  identity("ID_Department"),
                  notNull(integer("ID_Firm")),
                  varchar("Name", 200),
                  integer("ID_People"),
              }),
        table("Bank",
              {
                  typedCode("ID_Bank"),
                  varchar("Name", 200),
                  dateTime("Created"),
                  dateTime("Edited"),
              }),
        // The account key is left unmarked on paper, yet every path that adds
        // an account appends it without a key and reads the key back.
        table("BankScore",
              {
                  identity("ID_BankScore"),
                  notNull(integer("ID_Firm")),
                  notNull(integer("ID_Bank")),
                  integer("ID_Val"),
                  notNull(varchar("CountNumber", 34)), // a full IBAN
                  dateTime("Created"),
                  dateTime("Edited"),
              },
              {lookup({"ID_Firm"})}),
        table("Decision",
              {
                  identity("ID_Decision"),
                  varchar("Name", 255),
                  varchar("ID_Kuatu", 10),
                  dateTime("Dec_Date"),
                  varchar("Dec_Num", 100),
                  varchar("Blank_Num", 20),
                  integer("ID_Typeorgan"),
                  integer("ID_Firm"),
                  integer("ID_People"),
                  real("Area"),
                  real("Cost"),
              },
              {order("SE_Decision_Date", {"Dec_Date", "Dec_Num"}),
               order("SE_Decision_Name", {"Name"})}),
        table("Uses",
              {
                  identity("ID_Uses"),
                  varchar("Name", 250),
              }),
        table("UsesLnk",
              {
                  keyPart("ID_Uses"),
                  keyPart("ID_TypeUses"),
              }),
    };
}

// Region and Ksp are long enough that their column lists are assembled in code first; the columns
// still end up in exactly the order they are appended.
QList<TableMeta> geographyTables()
{
    // Region is keyed by the pair ID_Area and ID_Region; SchemaReferences.cpp points Advice and
    // Place at Region through that same two-column pair.
    QList<ColumnMeta> region{
        keyPart("ID_Area"), keyPart("ID_Region"), varchar("Name", 100),
        real("Length"),     dateTime("Time"),
    };
    // Appends seven office pairs after Time, in this prefix order, giving 14 integer columns from
    // Rda_Firm and Rda_People through Fin_Firm and Fin_People; Region thus has 19 columns in all.
    for (const char* prefix : {"Rda", "Lnd", "Cad", "Med", "Nat", "Cul", "Fin"})
        region.append(office(prefix));

    // The Ksp list opens with its code and three identifying columns, two of them required.
    QList<ColumnMeta> ksp{
        typedCode("ID_Ksp"),
        notNull(integer("ID_Advice")),
        notNull(integer("ID_Firm")),
        varchar("Name", 200),
    };
    // Four reals, then the two integer head counts, then 22 more reals, so Ksp ends with 32
    // columns. Reordering these loops reorders the table's columns.
    for (const char* name : {"Cost", "LandNum", "Area", "AreaOut"})
        ksp.append(real(name));
    ksp.append({integer("People"), integer("PeopleOut")});
    for (const char* name :
         {"RezFond", "AreaZapas", "AreaRezerv", "AreaRil", "CostRil", "AgroRil",
          "AreaPas", "CostPas",   "AgroPas",    "AreaSad", "CostSad", "AgroSad",
          "AreaSin", "CostSin",   "AgroSin",    "Pay",     "Agro",    "AbsInCome",
          "TimeCap", "CostGrain", "AreaPay",    "CostPay"})
        ksp.append(real(name));

    // Area spells out the Rda and Lnd office pairs by hand; Advice has Rda_Firm, Rda_People and
    // Lnd_People but no Lnd_Firm, and Place only the Rda pair. Advice and Place are keyed by
    // ID_Code, which Place's ID_Advice refers to.
    return {
        table("Country",
              {
                  maxPlusOne("ID_Country"),
                  varchar("Name", 100),
                  integer("Flag"),
              }),
        table("Area",
              {
                  typedCode("ID_Area"),
                  varchar("Name", 100),
                  varchar("NameSmall", 5),
                  real("Length"),
                  dateTime("Time"),
                  integer("Rda_Firm"),
                  integer("Rda_People"),
                  integer("Lnd_Firm"),
                  integer("Lnd_People"),
              }),
        table("Region", region),
        table("Advice",
              {
                  maxPlusOne("ID_Code"),
                  notNull(integer("ID_Area")),
                  notNull(integer("ID_Region")),
                  notNull(integer("ID_Advice")),
                  varchar("Name", 100),
                  varchar("ID_TypePlace", 1),
                  real("Length"),
                  dateTime("Time"),
                  integer("Rda_Firm"),
                  integer("Rda_People"),
                  integer("Lnd_People"),
              }),
        table("Place",
              {
                  maxPlusOne("ID_Code"),
                  notNull(integer("ID_Area")),
                  notNull(integer("ID_Region")),
                  integer("ID_Advice"),
                  notNull(integer("ID_Place")),
                  varchar("Name", 100),
                  varchar("ID_TypePlace", 1),
                  real("Length"),
                  dateTime("Time"),
                  integer("Rda_Firm"),
                  integer("Rda_People"),
              }),
        table("Ksp", ksp),
        table("Street",
              {
                  identity("ID_Street"),
                  varchar("ID_Kuatu", 10),
                  integer("ID_TypeStreet"),
                  varchar("NameStreet", 100),
                  varchar("NameWhom", 100),
                  varchar("ID_Index", 20),
                  varchar("Note", 100),
              }),
    };
}

// The land registry: read by SQL text, never written by the program.
QList<TableMeta> registryTables()
{
    // The four registry tables link through plain integer columns: UserRec to Object, Polygon to
    // Object, and Point to Polygon.
    return {
        table("Object",
              {
                  identity("ID_Object"),
                  varchar("IKN", 30),
                  varchar("Address", 200),
                  real("Area"),
                  integer("Area_Type"),
              }),
        table("UserRec",
              {
                  typedCode("ID_User"),
                  integer("ID_Object"),
                  integer("ID_Type"),
                  integer("ID_TypeOwner"),
                  integer("ID_TypePerson"),
                  integer("ID_Decision"),
                  integer("ID_Uses"),
                  dateTime("DateFirst"),
                  dateTime("DateLast"),
                  varchar("Part", 10),
                  varchar("NameUser", 200),
                  integer("ID_People"),
                  integer("ID_Firm"),
              }),
        table("Polygon", {typedCode("ID_Polygon"), integer("ID_Object")}),
        table("Point", {typedCode("ID_Point"), integer("ID_Polygon")}),
    };
}

} // namespace

// Parties, geography and the land registry: the tables a shared database
// brings along and an embedded catalogue has to create itself.
QList<TableMeta> SchemaParts::partyTables()
{
    // The groups are concatenated in this order, so every party table precedes every geography
    // table, and every geography table precedes every registry table.
    return partiesTables() + geographyTables() + registryTables();
}
