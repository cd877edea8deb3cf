/*
 * Formats a date and time by a Delphi-style pattern through a formatter that walks the pattern
 * once, left to right. Each step copies quoted text, writes an am/pm marker, puts the locale's
 * date separator for "/", expands a run of one specifier letter, or copies any other character as
 * it stands. Three pieces of state carry across steps: the position, the last specifier letter
 * (which decides whether "m" means minutes or months) and a 12-hour flag fixed up front for the
 * whole pattern.
 */
#include "platform/text/DelphiFormat.h"

#include <QLocale>

namespace DelphiFormat {

namespace {

// Walks a date-time pattern once, appending each specifier's text.
class DateTimeFormatter
{
public:
    // The formatter keeps references to the pattern and locale, so they must outlive it;
    // formatDateTime builds and runs it in one expression. An "am/pm" or "a/p" anywhere in the
    // pattern turns every "h" run to 12-hour, even one written before the marker.
    DateTimeFormatter(const QString& pattern, const QDateTime& value,
                      const WorkstationLocale& locale)
        : m_pattern(pattern), m_date(value.date()), m_time(value.time()), m_locale(locale),
          m_names(locale.language),
          m_twelveHours(pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive))
    {}

    QString run()
    {
        while (m_at < m_pattern.size())
            step();
        return m_out;
    }

private:
    QChar current() const { return m_pattern.at(m_at); }

    // How many times the letter at the current place repeats (any case).
    qsizetype runLength() const
    {
        // Case is ignored, so "dD" is one run of two.
        const QChar letter = current().toLower();
        qsizetype end = m_at;
        while (end < m_pattern.size() && m_pattern.at(end).toLower() == letter)
            ++end;
        return end - m_at;
    }

    static QString twoDigits(int value)
    {
        return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
    }

    void step()
    {
        // Quotes are tested first, so specifier letters inside quotes stay literal. A lone "a"
        // that starts no marker falls through and is copied, because it is no specifier.
        const QChar letter = current().toLower();
        if (letter == QLatin1Char('"') || letter == QLatin1Char('\'')) {
            quoted(current());
            return;
        }
        if (letter == QLatin1Char('a') && amPm())
            return;
        if (letter == QLatin1Char('/')) {
            m_out += m_locale.dateSeparator;
            ++m_at;
            return;
        }
        const qsizetype count = runLength();
        if (!specifier(letter, count)) {
            // An unknown character is copied one at a time, not as a whole run.
            m_out += current();
            ++m_at;
            return;
        }
        // "c" consumes one letter, so "cc" writes the date twice. Literal characters leave
        // m_lastLetter as it was: in "h:m" the ":" is copied and the "m" still follows "h", so it
        // gives minutes.
        m_at += letter == QLatin1Char('c') ? 1 : count;
        m_lastLetter = letter;
    }

    void quoted(QChar quote)
    {
        const qsizetype end = m_pattern.indexOf(quote, m_at + 1);
        const qsizetype stop = end < 0 ? m_pattern.size() : end;
        m_out += m_pattern.mid(m_at + 1, stop - m_at - 1);
        // With no closing quote, the rest of the pattern is copied and m_at passes the end, which
        // stops run().
        m_at = stop + 1;
    }

    // "am/pm" or "a/p" in the case it is written: "AM/PM" gives "PM".
    bool amPm()
    {
        const bool afternoon = m_time.hour() >= 12;
        const QString rest = m_pattern.mid(m_at);
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            // The marker keeps the case it is written in: at 15:00, "AM/PM" gives "PM" and "am/pm"
            // gives "pm".
            m_out += afternoon ? rest.mid(3, 2) : rest.left(2);
            m_at += 5;
            return true;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            m_out += afternoon ? rest.mid(2, 1) : rest.left(1);
            m_at += 3;
            return true;
        }
        return false;
    }

    int hour() const
    {
        if (!m_twelveHours)
            return m_time.hour();
        // Hour 0 becomes 12 and hour 13 becomes 1.
        const int hour = m_time.hour() % 12;
        return hour == 0 ? 12 : hour;
    }

    bool specifier(QChar letter, qsizetype count)
    {
        switch (letter.unicode()) {
        case 'c':
            m_out += dateToStr(m_date, m_locale);
            if (m_time != QTime(0, 0))
                m_out += QLatin1Char(' ') + longTime();
            return true;
        case 'd':
            day(count);
            return true;
        case 'm':
            month(count);
            return true;
        case 'y':
            // One or two letters give the year modulo 100 (2023 gives "23"); three or more give at
            // least four digits, so "yyy" also gives "2023".
            m_out += count <= 2 ? twoDigits(m_date.year() % 100)
                                : QString::number(m_date.year()).rightJustified(4, QChar('0'));
            return true;
        case 'h':
            m_out += count == 1 ? QString::number(hour()) : twoDigits(hour());
            return true;
        case 'n':
            m_out += count == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
            return true;
        case 's':
            m_out += count == 1 ? QString::number(m_time.second()) : twoDigits(m_time.second());
            return true;
        case 'z':
            // With three or more letters, 7 ms becomes "007"; with fewer it becomes "7".
            m_out += count < 3 ? QString::number(m_time.msec())
                               : QStringLiteral("%1").arg(m_time.msec(), 3, 10, QChar('0'));
            return true;
        case 't':
            // "t" and "tt" use shortTime and longTime, which read the 24-hour hour and ignore the
            // 12-hour flag.
            m_out += count == 1 ? shortTime() : longTime();
            return true;
        default:
            return false;
        }
    }

    void day(qsizetype count)
    {
        switch (count) {
        case 1:
            m_out += QString::number(m_date.day());
            break;
        case 2:
            m_out += twoDigits(m_date.day());
            break;
        case 3:
            m_out += m_names.dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
            break;
        case 4:
            m_out += m_names.dayName(m_date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 5:
            m_out += dateToStr(m_date, m_locale);
            break;
        // Six or more letters give the long date in the language's own format.
        default:
            m_out += m_names.toString(m_date, QLocale::LongFormat);
            break;
        }
    }

    void month(qsizetype count)
    {
        // One or two "m" letters right after an "h" run mean minutes, so "hh:mm" gives the
        // minutes.
        if (count <= 2 && m_lastLetter == QLatin1Char('h')) {
            m_out += count == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
            return;
        }
        // Month names use the form that follows a day when the last specifier was "d" (as in "d
        // mmmm"), and the standalone form otherwise; some languages spell these two forms
        // differently.
        const bool afterDay = m_lastLetter == QLatin1Char('d');
        const QLocale::FormatType width = count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
        if (count == 1)
            m_out += QString::number(m_date.month());
        else if (count == 2)
            m_out += twoDigits(m_date.month());
        else if (afterDay)
            m_out += m_names.monthName(m_date.month(), width);
        else
            m_out += m_names.standaloneMonthName(m_date.month(), width);
    }

    QString shortTime() const
    {
        return QStringLiteral("%1:%2").arg(m_time.hour()).arg(twoDigits(m_time.minute()));
    }
    QString longTime() const { return shortTime() + QLatin1Char(':') + twoDigits(m_time.second()); }

    const QString& m_pattern;
    QDate m_date;
    QTime m_time;
    const WorkstationLocale& m_locale;
    QLocale m_names;
    bool m_twelveHours;
    qsizetype m_at = 0;
    QChar m_lastLetter;
    QString m_out;
};

} // namespace

QString formatDateTime(const QString& pattern, const QDateTime& value,
                       const WorkstationLocale& locale)
{
    // An invalid value gives an empty string, and the pattern is not read.
    if (!value.isValid())
        return QString();
    return DateTimeFormatter(pattern, value, locale).run();
}

} // namespace DelphiFormat
