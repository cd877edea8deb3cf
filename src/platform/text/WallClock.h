#pragma once

#include <QDateTime>

#include <limits>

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

// The workstation's clock as it reads now. Its offset from UTC is asked of
// the time zone once a second (glibc looks at the zone file on every ask
// when TZ is unset, and rows are stamped by the thousand): clock changes
// fall on whole seconds.
inline QDateTime now()
{
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    const qint64 thisSecond = utc >= 0 ? utc / 1000 : (utc - 999) / 1000;
    if (thisSecond != second) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        second = thisSecond;
    }
    return QDateTime::fromMSecsSinceEpoch(utc + offsetMs, Qt::UTC);
}

} // namespace WallClock
