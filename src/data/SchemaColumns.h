#pragma once

#include "platform/db/TableMeta.h"

// Short builders for the declarative tables: one line per column, the way the
// tables read on paper. Key columns are always NOT NULL, whatever kind of key.
namespace SchemaColumns {

inline ColumnMeta column(const QString& name, ColumnType type, int size = 0)
{
    return ColumnMeta{name, type, size, false, KeyKind::None};
}

inline ColumnMeta integer(const QString& name)
{
    return column(name, ColumnType::Integer);
}
inline ColumnMeta varchar(const QString& name, int size)
{
    return column(name, ColumnType::Varchar, size);
}
inline ColumnMeta dateTime(const QString& name)
{
    return column(name, ColumnType::DateTime);
}
inline ColumnMeta real(const QString& name)
{
    return column(name, ColumnType::Float);
}
// An amount of money: double precision, written rounded to the kopeck and
// shown with two decimals, thousands grouped.
inline ColumnMeta money(const QString& name)
{
    ColumnMeta c = real(name);
    c.money = true;
    return c;
}
inline ColumnMeta bit(const QString& name)
{
    return column(name, ColumnType::Bit);
}
inline ColumnMeta memo(const QString& name)
{
    return column(name, ColumnType::Memo);
}

inline ColumnMeta notNull(ColumnMeta c)
{
    c.required = true;
    return c;
}

inline ColumnMeta key(ColumnMeta c, KeyKind kind)
{
    c.key = kind;
    c.required = true;
    return c;
}

inline ColumnMeta identity(const QString& name)
{
    return key(integer(name), KeyKind::Identity);
}
inline ColumnMeta maxPlusOne(const QString& name)
{
    return key(integer(name), KeyKind::MaxPlusOne);
}
inline ColumnMeta typedCode(const QString& name)
{
    return key(integer(name), KeyKind::TypedCode);
}
inline ColumnMeta keyPart(const QString& name)
{
    return key(integer(name), KeyKind::Composite);
}

inline IndexMeta order(const QString& name, const QStringList& fields)
{
    return IndexMeta{name, fields, false};
}

// An index that serves the look-ups of rows by those columns (a detail
// table's rows of one master); it names no order of the program.
inline IndexMeta lookup(const QStringList& fields)
{
    return IndexMeta{QStringLiteral("IX_") + fields.join(u'_'), fields, false};
}

// A table whose primary key, when it has one, is also its named order
// "PR_<table>" over the key columns.
inline TableMeta table(const QString& name, const QList<ColumnMeta>& columns,
                       const QList<IndexMeta>& orders = {})
{
    TableMeta t{name, columns, {}};
    const QStringList keys = t.keyColumns();
    if (!keys.isEmpty())
        t.indexes.append(IndexMeta{QStringLiteral("PR_") + name, keys, true});
    t.indexes.append(orders);
    return t;
}

} // namespace SchemaColumns
