#pragma once

#include <QDateTime>
#include <QVariant>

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

// The julian day of a day of the Gregorian calendar in years 1 to 9999, as
// QDate numbers it; false for a day that does not exist. Stored dates are
// read by the hundred thousand: this asks no calendar object.
inline bool julianDayOf(int year, int month, int day, qint64& julianDay)
{
    static constexpr int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > monthLengths[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // Counted in years that start on 1 March, so a leap day ends its year.
    const int marchYear = year - (month <= 2 ? 1 : 0);
    const int era = marchYear / 400;
    const int yearOfEra = marchYear - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 march1OfYear0 = 1721120;
    julianDay = qint64(era) * 146097 + dayOfEra + march1OfYear0;
    return true;
}

// A wall-clock value from its julian day and milliseconds of the day.
inline QDateTime fromJulianDay(qint64 julianDay, int msecsOfDay)
{
    constexpr qint64 unixEpochDay = 2440588, msecsPerDay = 86400000, nearDays = 100000000;
    if (julianDay > unixEpochDay - nearDays && julianDay < unixEpochDay + nearDays &&
        msecsOfDay >= 0 && msecsOfDay < msecsPerDay)
        return QDateTime::fromMSecsSinceEpoch((julianDay - unixEpochDay) * msecsPerDay + msecsOfDay,
                                              Qt::UTC);
    return of(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecsOfDay));
}

// The forms of date and time text a reader of stored values accepts.
enum class StoredForms
{
    Iso, // "YYYY-MM-DD[ HH:MM:SS]", and other programs' ISO forms
    // Also what other programs write in text: "dd.MM.yyyy[ H:mm[:ss[.zzz]]]",
    // and every date with its year that the workstation's own format reads
    // ("1.6.2024", "1.6.24 9:30"; DelphiFormat::tryStoredDateTime).
    OtherPrograms
};

// Stored date or date-time text, read as its wall-clock value: the text
// belongs to no time zone. "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (the form
// this program stores) are read without asking a calendar object. Other
// programs' ISO forms are read too: blanks around it, "T" before the time,
// a time to the minute, fractions of a second, a zone designator (dropped:
// the text's own wall-clock time is what it holds). An invalid value for
// text that is none of these.
QDateTime fromStoredText(const QString& text, StoredForms forms = StoredForms::Iso);

// The same for an engine's UTF-8 text of "YYYY-MM-DD" or "YYYY-MM-DD
// HH:MM:SS" (with `fractions`, also "YYYY-MM-DD HH:MM:SS.f" to six digits,
// rounded to the millisecond) as a julian day and milliseconds of the day;
// false for any other text. Rows are read by the hundred thousand: no
// QString, no QDateTime.
bool fromStoredText(const char* utf8, qsizetype bytes, qint64& julianDay, int& msecsOfDay,
                    bool fractions = false);

// Text read by a QDateTime format (without a time zone) as the wall-clock
// value it writes: a time the local clocks skipped is read too, and a date
// alone is its midnight. Invalid for text the format does not read.
QDateTime fromText(const QString& text, const QString& format);

// A database driver's value of a date-time column (a date-time in whatever
// zone, a local one a clock change skipped included; a date; or stored
// text) as its wall-clock value. Invalid for Null and for text that is no
// date.
QDateTime fromDriver(const QVariant& value);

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

// Today's date on the workstation's clock, as a date column holds it: the
// time of day is 0.
inline QDateTime today()
{
    return of(now().date());
}

} // namespace WallClock
