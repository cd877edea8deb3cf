/*
 * Declares the classifier tables: small code tables, mostly a key plus a name, split into those
 * shared with other programs, the program's own, and those only opened at start. classifierTables
 * joins the three groups in that order. Two helpers give the common shapes, and a few tables are
 * built first and then adjusted. Because table() builds the PR_ index from column names when it is
 * called, later edits to a column list leave the indexes as they were.
 */
#include "data/SchemaParts.h"

#include "data/SchemaColumns.h"

using namespace SchemaColumns;

namespace {

// Key, group, number within the classification and name: the shape of the
// land classifications.
TableMeta classification(const QString& name, const QList<IndexMeta>& orders = {})
{
    // Groupe and Number are text of at most 10 characters, so a number within the classification
    // is kept as text. The key is a TypedCode integer, and the orders follow the PR_ index.
    return table(name,
                 {typedCode("ID_" + name), varchar("Groupe", 10), varchar("Number", 10),
                  varchar("Name", 255)},
                 orders);
}

// A TypedCode key ID_<name> and one varchar Name of the given size; codeAndName("TypeFirm", 200)
// gives ID_TypeFirm and Name(200).
TableMeta codeAndName(const QString& name, int nameSize)
{
    return table(name, {typedCode("ID_" + name), varchar("Name", nameSize)});
}

// Classifiers the program reads and edits, shared with other programs.
QList<TableMeta> sharedClassifiers()
{
    // The shape of a classification but with an Identity key. Swapping the key after table() is
    // safe for the indexes, because identity("ID_TypeUses") has the same name and PR_TypeUses
    // refers to it by name.
    TableMeta uses = classification("TypeUses", {order("SE_TypeUses", {"Number"})});
    uses.columns[0] = identity("ID_TypeUses");
    // Most shared tables key on TypedCode; TypeUser is the exception with an Identity key.
    return {
        table("TypeUser", {identity("ID_TypeUser"), varchar("Name", 100)}),
        table("TypeWorking", {typedCode("ID_TypeWorking"), varchar("Name", 200),
                              varchar("Name2", 200), varchar("Name3", 200)}),
        table("TypePlace",
              {typedCode("ID_TypePlace"), varchar("NameSmall", 1), varchar("Name", 50)}),
        table("TypeStreet",
              {typedCode("ID_TypeStreet"), varchar("Name", 50), varchar("NameSmall", 20)}),
        codeAndName("TypeFirm", 200),
        classification("TypeLegal"),
        table("TypeOrg", {typedCode("ID_TypeOrg"), varchar("Name", 100), bit("Type")}),
        table("TypeDec", {typedCode("ID_TypeDec"), varchar("Name", 200), varchar("NameSmall1", 5),
                          varchar("NameSmall2", 5), integer("ID_TypeOrg"), bit("Type")}),
        table("TypeDoc", {typedCode("ID_TypeDoc"), varchar("Name", 200), varchar("NameSmall1", 5),
                          varchar("NameSmall2", 5), bit("Serial"), bit("Number"), bit("Given")}),
        table("TypeOwner",
              {typedCode("ID_TypeOwner"), varchar("Number", 5), varchar("Name", 200),
               bit("ID_TypeUser"), integer("ID_TypeRight")},
              {order("SE_TypeOwner", {"Number"})}),
        classification("TypePerson"),
        uses,
    };
}

// The program's own classifiers.
QList<TableMeta> ownClassifiers()
{
    // The own classifiers mix key kinds: MaxPlusOne for most, Identity for TypeActivity,
    // TypeAgreement and TypeTask, TypedCode through codeAndName.
    return {
        table("TypeStatus", {maxPlusOne("ID_TypeStatus"), varchar("Name", 100), money("RegCardSum"),
                             money("TechDocSum"), money("GosAktSum")}),
        table("TypeAgrState", {maxPlusOne("ID_TypeAgrState"), varchar("Name", 100)}),
        table("TypeWork", {maxPlusOne("ID_TypeWork"), varchar("Name", 200), varchar("Name2", 200)}),
        codeAndName("TypeBlank", 200),
        codeAndName("TypeVisit", 200),
        table("TypeActivity",
              {identity("ID_TypeActivity"), varchar("Name_Who", 250), varchar("Name_Whom", 250)}),
        table("TypeAgreement",
              {identity("ID_TypeAgreement"), varchar("Name", 250), money("pSumm"), money("fSumm")}),
        table("TypeParameter", {maxPlusOne("ID_TypeParameter"), varchar("Name", 250),
                                integer("ID_TypeValue"), integer("ID_TypeUnit")}),
        table("TypeUnit", {maxPlusOne("ID_TypeUnit"), varchar("Name", 50)}),
        table("TypeTask", {identity("ID_TypeTask"), varchar("Name", 100)},
              {order("SE_TypeTask", {"Name"})}),
    };
}

// Classifiers opened at start and used nowhere else.
QList<TableMeta> openedOnlyClassifiers()
{
    // The TypePoint column list is built in steps so that the columns stay in their declared
    // order.
    QList<ColumnMeta> point{typedCode("ID_TypePoint"), varchar("Name", 50), varchar("Note", 200)};
    // Five pen and brush integers follow Note.
    for (const char* name : {"PenColor", "PenWidth", "PenStyle", "BrushColor", "BrushStyle"})
        point.append(integer(name));
    point.append(varchar("TextSymbol", 1));
    point.append({integer("TextColor"), integer("TextStyle")});
    point.append(varchar("TextFont", 50));
    for (const char* name : {"TextSize", "Rotate", "Scale"})
        point.append(integer(name));
    // Each append of a braced list adds all four columns in order.
    point.append({bit("Visable"), real("Buffer"), real("MoveX"), real("MoveY")});

    TableMeta land = classification("TypeLand");
    // ID_Type is appended after Name, once PR_TypeLand has already been built over ID_TypeLand.
    land.columns.append(integer("ID_Type"));

    // TypeLitera is the only table in this file keyed on text, a varchar(5) given the TypedCode
    // key kind directly through key().
    return {
        codeAndName("TypeRight", 100),
        table("TypeAkt", {identity("ID_TypeAkt"), integer("ID_TypeLegal"), integer("ID_TypeRight"),
                          bit("IS_MULTIPLE"), bit("IS_DEVIDE"), integer("ID_TypeUser"),
                          bit("IS_FIRM"), bit("IS_FOREIGN")}),
        codeAndName("TypeReg", 200),
        table("TypeCost", {typedCode("ID_TypeCost"), varchar("NameSmall", 1), varchar("Name", 50)}),
        table("TypeLitera", {key(varchar("Litera", 5), KeyKind::TypedCode)}),
        table("TypePoint", point),
        codeAndName("TypeMat", 100),
        codeAndName("TypeEng", 100),
        codeAndName("TypeRoom", 100),
        land,
        classification("TypeLimit", {order("SE_TypeLimit", {"Number"})}),
        table("TypeTake", {typedCode("ID_TypeTake"), varchar("NameSmall", 5), varchar("Name", 255)},
              {order("SE_TypeTake", {"Name"})}),
        codeAndName("TypeServ", 200),
        table("TypeTech", {typedCode("ID_TypeTech"), varchar("Name", 200), varchar("NameSmall", 5)},
              {order("SE_TypeTech", {"Name"})}),
    };
}

} // namespace

// The classifiers: small code tables named Type plus what they classify.
QList<TableMeta> SchemaParts::classifierTables()
{
    // QList operator+ keeps the group order: shared, then own, then opened-only classifiers.
    return sharedClassifiers() + ownClassifiers() + openedOnlyClassifiers();
}
