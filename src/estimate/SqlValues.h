#pragma once

#include "estimate/EstimateRows.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

// Reading and binding the estimate's columns with Null kept apart from 0.
namespace estimate::sql {

inline OptReal real(const QVariant& v)
{
    return v.isNull() ? OptReal() : OptReal(v.toDouble());
}

inline OptInt integer(const QVariant& v)
{
    return v.isNull() ? OptInt() : OptInt(v.toInt());
}

inline OptKey key(const QVariant& v)
{
    return v.isNull() ? OptKey() : OptKey(v.toLongLong());
}

inline OptFlag flag(const QVariant& v)
{
    return v.isNull() ? OptFlag() : OptFlag(v.toInt() != 0);
}

inline QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A stored date-time (or date, or its text) as its wall-clock value; invalid for Null.
QDateTime moment(const QVariant& v);

template <typename T> QVariant bind(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

inline QVariant bind(const OptFlag& value)
{
    return value ? QVariant(*value ? 1 : 0) : QVariant();
}

// An amount of money, stored rounded to the kopeck; empty is Null.
QVariant amount(const OptReal& value);
inline QVariant amount(double value)
{
    return amount(OptReal(value));
}

// An empty text is stored as Null.
inline QVariant bind(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Rows of one reading walked with a cursor over their columns in order.
class RowReader
{
public:
    explicit RowReader(QSqlQuery& query) : m_query(query) {}
    bool next()
    {
        m_column = 0;
        return m_query.next();
    }
    QVariant value() { return m_query.value(m_column++); }
    OptReal real() { return sql::real(value()); }
    OptInt integer() { return sql::integer(value()); }
    OptKey key() { return sql::key(value()); }
    OptFlag flag() { return sql::flag(value()); }
    QString text() { return sql::text(value()); }
    Key id() { return value().toLongLong(); }

private:
    QSqlQuery& m_query;
    int m_column = 0;
};

// Every row a query gives, each made by `read` from the columns in order.
template <typename Read>
auto readAll(QSqlQuery query, Read read) -> QList<decltype(read(std::declval<RowReader&>()))>
{
    RowReader reader(query);
    QList<decltype(read(reader))> rows;
    while (reader.next())
        rows.append(read(reader));
    return rows;
}

// Order by a nullable position, an empty one first, then by key: the order
// the journal's named indexes give, pinned the same on both engines.
template <typename Row, typename Position> void sortByPosition(QList<Row>& rows, Position position)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const auto pa = position(a);
        const auto pb = position(b);
        if (pa != pb)
            return !pa || (pb && *pa < *pb);
        return a.id < b.id;
    });
}

template <typename Row> void sortByNumber(QList<Row>& rows)
{
    sortByPosition(rows, [](const Row& row) { return row.number; });
}

} // namespace estimate::sql
