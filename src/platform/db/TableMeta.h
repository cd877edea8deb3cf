#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Declared shape of a table: the single source of its DDL on every engine,
// of the field metadata datasets give their fields, and of the ORDER BY of
// its named orders. The data layer fills these; the platform only reads them.

enum class ColumnType
{
    Integer,  // 32-bit integer
    Bit,      // smallint 0/1/NULL on every engine
    Varchar,  // varchar(size)
    Float,    // double precision
    DateTime, // timestamp; ISO text on SQLite
    Memo,     // unbounded text
};

enum class KeyKind
{
    None,       // not part of the key
    Identity,   // assigned by the database, never reused
    MaxPlusOne, // largest value plus one, allocated by the program
    TypedCode,  // typed by the user
    Composite,  // one of several key columns
};

struct ColumnMeta
{
    QString name; // canonical spelling, e.g. "ID_Agreement"
    ColumnType type = ColumnType::Integer;
    int size = 0;          // varchar length; 0 otherwise
    bool required = false; // NOT NULL
    KeyKind key = KeyKind::None;
    bool money = false; // an amount: a Float written to the kopeck and shown as amounts are
};

struct IndexMeta
{
    QString name;       // e.g. "PR_Agreement", "SE_Name"
    QStringList fields; // ORDER BY list, each optionally followed by " DESC"
    bool unique = false;
};

struct TableMeta
{
    QString name; // canonical spelling, e.g. "Agreement"
    QList<ColumnMeta> columns;
    QList<IndexMeta> indexes;

    const ColumnMeta* column(const QString& columnName) const
    {
        for (const ColumnMeta& c : columns)
            if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    const IndexMeta* index(const QString& indexName) const
    {
        for (const IndexMeta& i : indexes)
            if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return &i;
        return nullptr;
    }
    QStringList keyColumns() const
    {
        QStringList keys;
        for (const ColumnMeta& c : columns)
            if (c.key != KeyKind::None)
                keys.append(c.name);
        return keys;
    }
};

// Looks tables up by name regardless of case; a connection holds one so that
// datasets find their fields' canonical names, sizes and named orders.
class MetaCatalog
{
public:
    virtual ~MetaCatalog() = default;
    virtual const TableMeta* table(const QString& name) const = 0;
};
