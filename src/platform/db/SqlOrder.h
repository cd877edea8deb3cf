#pragma once

#include "platform/db/SqlDialect.h"

#include <QCollator>
#include <QVariant>

#include <optional>

// The Ukrainian collation of text columns, as the SQLite connection registers
// it and the PostgreSQL server's ICU collation orders: by the alphabet, case
// counted; texts the alphabet ranks alike are ordered by their code units.
QCollator ukrainianCollator();
int compareUkrainian(const QCollator& collator, QStringView left, QStringView right);

// Orders values as an engine's ascending ORDER BY orders them: texts by the
// Ukrainian collation, numbers by value, date-times by their wall-clock time,
// and Nulls first on SQLite, last on PostgreSQL.
class SqlOrder
{
public:
    // One value made ready for comparing many times (a text's collation key
    // is computed once).
    struct Key
    {
        int rank = 0; // Nulls, numbers, date-times and texts apart
        bool integral = false;
        qint64 integer = 0;
        double number = 0;
        QString text;
        std::optional<QCollatorSortKey> collation;
    };

    explicit SqlOrder(Engine engine);
    Key key(const QVariant& value) const;
    // Below 0, 0 or above 0 as `left` sorts before, with or after `right`.
    static int compare(const Key& left, const Key& right);

private:
    bool m_nullsFirst;
    QCollator m_collator = ukrainianCollator();
};
