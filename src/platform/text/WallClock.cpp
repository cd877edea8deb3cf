#include "platform/text/WallClock.h"

#include "platform/text/DelphiFormat.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (with `fractions`, also
// "YYYY-MM-DD HH:MM:SS.ffffff") as a day and a time of day; `Char` is a
// UTF-8 byte or a UTF-16 unit, and only ASCII digits count.
template <typename Char>
bool readIsoText(const Char* text, qsizetype size, qint64& julianDay, int& msecs, bool fractions)
{
    const auto unit = [text](qsizetype at) {
        if constexpr (sizeof(Char) == 1)
            return unsigned(static_cast<unsigned char>(text[at]));
        else
            return unsigned(text[at]);
    };
    int fraction = 0;
    if (fractions && size > 20 && size <= 26 && unit(19) == '.') {
        int scale = 1000000;
        for (qsizetype i = 20; i < size; ++i) {
            if (unit(i) - '0' > 9)
                return false;
            scale /= 10;
            fraction += int(unit(i) - '0') * scale;
        }
        size = 19;
    }
    if ((size != 10 && size != 19) || unit(4) != '-' || unit(7) != '-' ||
        (size == 19 && (unit(10) != ' ' || unit(13) != ':' || unit(16) != ':')))
        return false;
    // The number two digits at `at` make, or -1 when either is none.
    const auto twoDigits = [&unit](qsizetype at) {
        const unsigned tens = unit(at) - '0', ones = unit(at + 1) - '0';
        return tens > 9 || ones > 9 ? -1 : int(tens * 10 + ones);
    };
    const int century = twoDigits(0), yearOfCentury = twoDigits(2);
    const int hour = size == 19 ? twoDigits(11) : 0;
    const int minute = size == 19 ? twoDigits(14) : 0;
    const int second = size == 19 ? twoDigits(17) : 0;
    if (century < 0 || yearOfCentury < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 ||
        !WallClock::julianDayOf(century * 100 + yearOfCentury, twoDigits(5), twoDigits(8),
                                julianDay))
        return false;
    msecs = ((hour * 60 + minute) * 60 + second) * 1000 + std::min((fraction + 500) / 1000, 999);
    return true;
}

// "24:00", "24:00:00" or "24:00:00.000": the midnight that ends a day, which
// ISO allows and some programs write; it is the next day's 0:00.
bool endsTheDay(const QString& clock)
{
    static const QRegularExpression midnight(QStringLiteral("^24:00(:00(\\.0+)?)?$"));
    return midnight.match(clock).hasMatch();
}

// Other programs' ISO forms: "T" before the time, fractions of a second, a
// zone designator.
QDateTime otherIso(const QString& text)
{
    const QString iso = text.trimmed();
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    if (iso.size() < 10 || !date.isValid())
        return QDateTime();
    if (iso.size() == 10)
        return WallClock::of(date);
    if (iso[10] != u' ' && iso[10] != u'T')
        return QDateTime();
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d(:?\\d\\d)?)$"));
    QString clock = iso.mid(11).trimmed();
    clock.remove(zone);
    if (endsTheDay(clock))
        return WallClock::of(date.addDays(1));
    const QTime time = QTime::fromString(clock, Qt::ISODateWithMs);
    return time.isValid() ? WallClock::of(date, time) : QDateTime();
}

// "dd.MM.yyyy" read digit by digit: a catalogue another program wrote holds
// such dates by the hundred thousand.
QDate dottedDate(QStringView text)
{
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return QDate();
    int numbers[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 3, 6}, widths[3] = {2, 2, 4};
    for (int part = 0; part < 3; ++part)
        for (qsizetype i = starts[part]; i < starts[part] + widths[part]; ++i) {
            const unsigned digit = text[i].unicode() - u'0';
            if (digit > 9)
                return QDate();
            numbers[part] = numbers[part] * 10 + int(digit);
        }
    qint64 julianDay = 0;
    return WallClock::julianDayOf(numbers[2], numbers[1], numbers[0], julianDay)
               ? QDate::fromJulianDay(julianDay)
               : QDate();
}

// "dd.MM.yyyy", optionally with "H:mm", "H:mm:ss" or "H:mm:ss.zzz".
QDateTime dotted(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QDate date = dottedDate(QStringView(trimmed).left(10));
    if (!date.isValid())
        return QDateTime();
    const QString rest = trimmed.mid(10).trimmed();
    if (rest.isEmpty())
        return WallClock::of(date);
    if (endsTheDay(rest))
        return WallClock::of(date.addDays(1));
    for (const char* format : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(rest, QLatin1String(format));
        if (time.isValid())
            return WallClock::of(date, time);
    }
    return QDateTime();
}

} // namespace

namespace WallClock {

bool fromStoredText(const char* utf8, qsizetype bytes, qint64& julianDay, int& msecsOfDay,
                    bool fractions)
{
    return readIsoText(utf8, bytes, julianDay, msecsOfDay, fractions);
}

QDateTime fromStoredText(const QString& text, StoredForms forms)
{
    qint64 julianDay = 0;
    int msecs = 0;
    if (readIsoText(text.utf16(), text.size(), julianDay, msecs, false))
        return fromJulianDay(julianDay, msecs);
    const QDateTime iso = otherIso(text);
    if (iso.isValid() || forms != StoredForms::OtherPrograms)
        return iso;
    // "dd.MM.yyyy" first, digit by digit: the form met by the hundred thousand.
    const QDateTime dottedMoment = dotted(text);
    if (dottedMoment.isValid())
        return dottedMoment;
    QDateTime typed;
    return DelphiFormat::tryStoredDateTime(text, typed) ? typed : QDateTime();
}

QDateTime fromDriver(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return of(value.toDateTime());
    case QMetaType::QDate:
        return of(value.toDate());
    default:
        return fromStoredText(value.toString());
    }
}

QDateTime fromText(const QString& text, const QString& format)
{
    // Read as a time of UTC: QDateTime reads in local time otherwise.
    return QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
}

} // namespace WallClock
