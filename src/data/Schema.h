#pragma once

#include "platform/db/TableMeta.h"

// The database schema: every table the program works with, declared once.
// It is the single source of the DDL of both engines, of the field metadata
// the datasets use and of the ORDER BY of every named order.
namespace Schema {

// Every table, in the order a new catalogue creates them.
const QList<TableMeta>& tables();

// The table of that name regardless of case, or nullptr.
const TableMeta* find(const QString& name);

// The schema as the catalogue a connection holds.
const MetaCatalog& catalog();

// The data modules that create their own tables when missing.
enum class Creator
{
    Reference,
    Journal,
    Catalogue
};

// The tables a module creates, in the order it tests them.
QStringList createdBy(Creator creator);

// A column that older databases lack and the program adds when missing.
struct AddedColumn
{
    QString table;
    QString column;
};

// TypeLand.ID_Type, Firm.License, Working.ID_TypeActivity, AgrTax.PercentPDV
// (the VAT rate a tax invoice was issued at) and Agreement.Import_Key (what
// an import made the agreement from).
QList<AddedColumn> addedColumns();
// Text columns older databases hold narrower than the schema declares them:
// the account numbers, which hold a full IBAN (34 characters).
QList<AddedColumn> widenedColumns();

// An index that older databases lack and the program adds when missing.
struct AddedIndex
{
    QString table;
    QString index; // its name in the table's declaration
};

// Agreement's firm with its key: the newest agreement of a firm and the
// firm's numbers are found without reading its every row.
QList<AddedIndex> addedIndexes();

// Columns of one table that hold the key of another table's row (the schema
// has no foreign keys; the data modules keep these consistent).
struct Reference
{
    QString table;       // the table whose rows point
    QStringList columns; // its columns, in the order of `keys`
    QStringList keys;    // the columns of the referenced row they hold
};

// Every reference to the rows of a table that the schema declares.
QList<Reference> referencesTo(const QString& table);

} // namespace Schema
