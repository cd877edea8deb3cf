#pragma once

#include <QDateTime>

// Dates and times of day as the database holds them: wall-clock values that
// belong to no time zone. They are kept as date-times in UTC, where every day
// has every hour, so no local clock change (a midnight that a summer-time
// switch skipped) can make one invalid, and reading one asks for no time-zone
// rule at all.
namespace WallClock {

inline QDateTime of(QDate date, QTime time = QTime(0, 0))
{
    return date.isValid() ? QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC)
                          : QDateTime();
}

// The date and time of day a date-time reads, whatever its time zone (a
// local one that fell into a gap keeps them too).
inline QDateTime of(const QDateTime& value)
{
    return of(value.date(), value.time());
}

// The workstation's clock as it reads now.
inline QDateTime now()
{
    return of(QDateTime::currentDateTime());
}

} // namespace WallClock
