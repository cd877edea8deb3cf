#pragma once

// A journal of agreements with one land plot each, dated over the last two
// and a half years, written straight into a catalogue of either engine.

#include "platform/db/Connection.h"

namespace bench {

inline void seedJournal(Connection& db, int rows)
{
    const bool pg = db.engine() == Engine::PostgreSQL;
    // Days before today as a timestamp of the engine.
    const auto daysAgo = [pg](const QString& days) {
        return pg ? QStringLiteral("(current_date - (%1))::timestamp").arg(days)
                  : QStringLiteral("date('now', '-' || (%1) || ' days') || ' 00:00:00'").arg(days);
    };
    const QString numbers =
        pg ? QStringLiteral("generate_series(1, ?) i")
           : QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < ?) SELECT i FROM n) n");
    db.exec(QStringLiteral("INSERT INTO Firm (Name_Who) VALUES ('Альфа'), ('Бета'), ('Гамма')"));
    // Twenty categories; every agreement but each tenth is in one.
    db.exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) SELECT 0, 'Категорія ' || i "
                           "FROM %1")
                .arg(numbers),
            {20});
    db.exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Agreement_Num, Reg_Firm, Cust_Name, "
                           "Cust_TypeUser, Sum_Real, Sum_Full, Score_Date, Agreement_Date, "
                           "Termin_Date, Date_Start, Termin, Date_Finish, Created, ID_AgrTree) "
                           "SELECT i || '/' || (i % 90), i || '/' || (i % 90), 1 + i % 3, "
                           "'Замовник ' || (i * 7 % 5000), 1 + i % 4, i % 700, 1000 + i % 300, "
                           "%1, %1, %2, %3, 10 + i % 60, CASE WHEN i % 3 = 0 THEN %4 END, %5, "
                           "CASE WHEN i % 10 <> 0 THEN 1 + i % 20 END FROM %6")
                .arg(daysAgo(QStringLiteral("i % 900")), daysAgo(QStringLiteral("i % 800")),
                     daysAgo(QStringLiteral("i % 850")), daysAgo(QStringLiteral("0")),
                     daysAgo(QStringLiteral("i % 400")), numbers),
            {rows});
    db.exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) SELECT "
                           "ID_Agreement, 'вул. Шевченка, ' || ID_Agreement, 1000 FROM Agreement"));
    if (pg)
        db.exec(QStringLiteral("VACUUM ANALYZE"));
}

} // namespace bench
