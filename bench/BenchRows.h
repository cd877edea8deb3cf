#pragma once

// What a run wrote, table by table: the rows and, per column, how many hold
// a value. Two runs meant to write the same rows (an import and its floor)
// are compared by it, so that the floor stays the import's rows column for
// column whenever either changes.

#include "platform/db/Connection.h"
#include "platform/db/SqlDialect.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdio>

namespace bench {

using RowShape = QMap<QString, qint64>; // "Table" and "Table.Column" -> count

inline RowShape rowShape(Connection& db, const QStringList& tables)
{
    RowShape shape;
    for (const QString& table : tables) {
        const QString name = db.dialect().quoteName(table);
        const QSqlRecord columns =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(name)).record();
        QStringList counts{QStringLiteral("count(*)")};
        for (int i = 0; i < columns.count(); ++i)
            counts.append(
                QStringLiteral("count(%1)").arg(db.dialect().quoteName(columns.fieldName(i))));
        QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2").arg(counts.join(u", "), name));
        q.next();
        shape.insert(table, q.value(0).toLongLong());
        for (int i = 0; i < columns.count(); ++i)
            shape.insert(table + u'.' + columns.fieldName(i).toLower(),
                         q.value(i + 1).toLongLong());
    }
    return shape;
}

// Prints whether the floor wrote what the import wrote; false, with each
// difference, when it did not.
inline bool sameRows(const RowShape& import, const RowShape& floor)
{
    QStringList differ;
    for (auto it = import.cbegin(); it != import.cend(); ++it)
        if (floor.value(it.key(), -1) != it.value())
            differ.append(QStringLiteral("%1 %2/%3")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(floor.value(it.key(), -1)));
    if (differ.isEmpty()) {
        std::printf("the floor wrote the import's rows, column for column\n");
        return true;
    }
    std::printf("the floor wrote other rows than the import (import/floor): %s\n",
                qPrintable(differ.join(QStringLiteral(", "))));
    return false;
}

} // namespace bench
