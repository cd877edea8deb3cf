#include "platform/text/DelphiFormat.h"

#include "platform/text/AppError.h"
#include "platform/text/WallClock.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace DelphiFormat {

namespace {

// A non-negative value as decimal digits: value = 0.digits * 10^exponent.
struct Decimal
{
    QString digits; // no leading zeros, may be empty for zero
    int exponent = 0;
};

Decimal toDecimal15(double value)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    // 15 significant digits drop the binary residue of the stored value.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    QString mantissa = sci.left(e);
    mantissa.remove(QLatin1Char('.'));
    d.exponent = sci.mid(e + 1).toInt() + 1;
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    d.digits = mantissa;
    return d;
}

// Rounds half away from zero to `decimals` places and splits into the integer
// digits (no leading zeros) and exactly `decimals` fraction digits.
void roundDecimal(const Decimal& d, int decimals, QString& intPart, QString& fracPart)
{
    QString digits = d.digits;
    int exponent = d.exponent;
    const int keep = exponent + decimals; // digits that stay
    if (keep < 0 || digits.isEmpty()) {
        intPart.clear();
        fracPart = QString(decimals, QLatin1Char('0'));
        return;
    }
    if (digits.size() > keep) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++exponent;
            }
        }
    }
    // Lay the digits out around the decimal point.
    QString all = digits;
    int point = exponent;
    if (point < 0) {
        all.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    const int needed = point + decimals;
    if (all.size() < needed)
        all.append(QString(needed - all.size(), QLatin1Char('0')));
    intPart = all.left(point);
    fracPart = all.mid(point, decimals);
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
}

// The rounding through the texts of toDecimal15, for the values whose
// 15 digits the quick path below does not settle.
double roundHalfAwayByText(double value, int decimals)
{
    QString intPart, fracPart;
    roundDecimal(toDecimal15(value), decimals, intPart, fracPart);
    const QString digits = (intPart.isEmpty() ? QStringLiteral("0") : intPart) +
                           (fracPart.isEmpty() ? QString() : QLatin1Char('.') + fracPart);
    bool ok = false;
    const double magnitude = digits.toDouble(&ok);
    return ok ? magnitude : std::numeric_limits<double>::infinity(); // past the largest double
}

// The 15 significant digits of a positive finite value, trailing zeros
// dropped (value = 0.digits * 10^exponent), without a QString: money is
// rounded for every amount a list calculates. Both conversions round to
// nearest; a value lying exactly halfway at the 16th digit is left to
// toDecimal15 (false), whose conversion breaks such ties its own way.
bool decimal15(double magnitude, char (&digits)[16], int& count, int& exponent)
{
    char text[40];
    const auto seventeen =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
    if (seventeen.ec != std::errc() || (text[16] == '5' && text[17] == '0'))
        return false;
    const auto fifteen =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    if (fifteen.ec != std::errc() || text[16] != 'e')
        return false;
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 14);
    count = 15;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    const char* power = text + 17;
    const bool negative = *power == '-';
    if (*power == '-' || *power == '+')
        ++power;
    int tens = 0;
    if (std::from_chars(power, fifteen.ptr, tens).ec != std::errc())
        return false;
    exponent = (negative ? -tens : tens) + 1;
    return true;
}

// Rounds 0.digits * 10^exponent half away from zero to `decimals` places.
double roundDigits(char (&digits)[16], int count, int exponent, int decimals)
{
    const int keep = exponent + decimals; // digits that stay
    if (keep < 0 || count == 0)
        return 0;
    if (count > keep) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                std::memmove(digits + 1, digits, size_t(count));
                digits[0] = '1';
                ++count;
                ++exponent;
            }
        }
    }
    if (count == 0)
        return 0;
    // digits * 10^(exponent - count), read as a decimal text.
    char text[40];
    std::memcpy(text, digits, size_t(count));
    text[count] = 'e';
    const auto end = std::to_chars(text + count + 1, text + sizeof text, exponent - count).ptr;
    double magnitude = 0;
    if (std::from_chars(text, end, magnitude).ec != std::errc())
        return std::numeric_limits<double>::infinity(); // past the largest double
    return magnitude;
}

} // namespace

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    char digits[16];
    int count = 0, exponent = 0;
    const double magnitude = decimal15(std::fabs(value), digits, count, exponent)
                                 ? roundDigits(digits, count, exponent, decimals)
                                 : roundHalfAwayByText(value, decimals);
    // A value whose 15 digits round past the largest double (as near it as
    // ±1.7976931348623157e308) has no fraction to round: it stays as it is.
    if (!std::isfinite(magnitude))
        return value;
    return value < 0 && magnitude != 0 ? -magnitude : magnitude; // never a negative zero
}

namespace {

QString groupThousands(const QString& digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

// Splits a pattern into its sections, keeping quoted text intact.
QStringList splitSections(const QString& pattern)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

struct Section
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool hasPoint = false;
    bool grouped = false;
    bool hasDigits = false;
};

Section parseSection(const QString& text)
{
    Section s;
    bool inNumber = false;
    bool afterNumber = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterNumber || inNumber ? s.suffix : s.prefix).append(c);
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (inNumber)
                afterNumber = true;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool numberChar = placeholder || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (numberChar && !afterNumber) {
            inNumber = true;
            s.hasDigits = s.hasDigits || placeholder;
            if (c == QLatin1Char('.')) {
                s.hasPoint = true;
            } else if (c == QLatin1Char(',')) {
                s.grouped = true;
            } else if (s.hasPoint) {
                ++s.maxFrac;
                if (c == QLatin1Char('0'))
                    s.minFrac = s.maxFrac;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
            continue;
        }
        if (inNumber)
            afterNumber = true;
        (afterNumber ? s.suffix : s.prefix).append(c);
    }
    return s;
}

// A digit other than 0 (a number that does not round to zero).
bool hasNonZeroDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

QString applySection(const Section& s, double magnitude, bool negative,
                     const WorkstationLocale& locale)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString intPart, fracPart;
    roundDecimal(toDecimal15(magnitude), s.maxFrac, intPart, fracPart);
    while (fracPart.size() > s.minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (intPart.size() < s.minInt)
        intPart.prepend(QString(s.minInt - intPart.size(), QLatin1Char('0')));
    if (s.grouped)
        intPart = groupThousands(intPart, locale.thousandSeparator);
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += locale.decimalSeparator + fracPart;
    const bool allZero = !hasNonZeroDigit(number);
    const QString sign = negative && !allZero ? QStringLiteral("-") : QString();
    return s.prefix + sign + number + s.suffix;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString formatFloat(const QString& pattern, double value, const WorkstationLocale& locale)
{
    if (pattern.isEmpty())
        return floatToStr(value, locale);
    const QStringList sections = splitSections(pattern);
    const Section positive = parseSection(sections.at(0));
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
        QString intPart, fracPart;
        roundDecimal(toDecimal15(magnitude), positive.maxFrac, intPart, fracPart);
        if (intPart.isEmpty() && !hasNonZeroDigit(fracPart))
            return applySection(parseSection(sections.at(2)), 0.0, false, locale);
    }
    if (negative && sections.size() >= 2 && !sections.at(1).isEmpty())
        return applySection(parseSection(sections.at(1)), magnitude, false, locale);
    return applySection(positive, magnitude, negative, locale);
}

QString floatToStr(double value, const WorkstationLocale& locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // Delphi writes the exponent as "E15" or "E-7".
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + QLatin1Char('E') + QString::number(exponent);
    }
    text.replace(QLatin1Char('.'), locale.decimalSeparator);
    return text;
}

QString floatToStrF(double value, int decimals, bool grouped, const WorkstationLocale& locale)
{
    QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatFloat(pattern, value, locale);
}

QString floatErrorText(const QString& text)
{
    return QStringLiteral("'%1' не верный формат числового значения").arg(text);
}

QString intErrorText(const QString& text)
{
    return QStringLiteral("'%1' не верный формат значения целого числа").arg(text);
}

QString dateErrorText(const QString& text)
{
    return QStringLiteral("'%1' не верный формат даты").arg(text);
}

bool tryStrToFloat(const QString& text, double& value, const WorkstationLocale& locale)
{
    const QString t = text.trimmed();
    // The number rewritten in ASCII with a point, for a correctly rounded
    // conversion that needs no text of its own.
    QVarLengthArray<char, 64> normal;
    qsizetype i = 0;
    const auto takeDigits = [&] {
        const qsizetype from = i;
        for (; i < t.size() && isDigit(t.at(i)); ++i)
            normal.append(char(t.at(i).unicode()));
        return i > from;
    };
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        if (t.at(i++) == QLatin1Char('-'))
            normal.append('-');
    bool digits = takeDigits();
    if (i < t.size() && t.at(i) == locale.decimalSeparator) {
        normal.append('.');
        ++i;
        digits = takeDigits() || digits;
    }
    if (!digits)
        return false;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        normal.append('e');
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
            if (t.at(i++) == QLatin1Char('-'))
                normal.append('-');
        if (!takeDigits())
            return false;
    }
    if (i != t.size())
        return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(normal.cbegin(), normal.cend(), parsed);
    if (error != std::errc() || end != normal.cend() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double strToFloat(const QString& text, const WorkstationLocale& locale)
{
    double value = 0;
    if (!tryStrToFloat(text, value, locale))
        throw ConversionError(floatErrorText(text));
    return value;
}

bool tryStrToInt64(const QString& text, qint64& value)
{
    QString t = text;
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    qsizetype i = (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) ? 1 : 0;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (!isDigit(t.at(k)))
            return false;
    bool ok = false;
    const qint64 parsed = t.toLongLong(&ok);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

qint64 strToInt64(const QString& text)
{
    qint64 value = 0;
    if (!tryStrToInt64(text, value))
        throw ConversionError(intErrorText(text));
    return value;
}

int strToInt(const QString& text)
{
    qint64 value = 0;
    if (!tryStrToInt64(text, value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw ConversionError(intErrorText(text));
    return static_cast<int>(value);
}

namespace {

// Marks some locales write between a date's numbers (ar_EG: "14\u200f/7\u200f/2023").
bool isDirectionMark(QChar c)
{
    return c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
}

// A date text without its direction marks and without the literal the short
// date format ends with ("." of "yyyy. MM. dd.", " г." of "d.MM.yyyy 'г'."):
// its numbers and the separators between them.
QString dateNumbersPart(const QString& text, const WorkstationLocale& locale)
{
    QString plain = text;
    plain.removeIf(isDirectionMark);
    plain = plain.trimmed();
    // Worked out once per format: a filter reads a date text for every row.
    thread_local QString format, closing;
    if (format != locale.shortDateFormat) {
        format = locale.shortDateFormat;
        const QString shown = QDate(2023, 7, 14).toString(format);
        qsizetype lastDigit = shown.size() - 1;
        while (lastDigit >= 0 && !shown.at(lastDigit).isDigit())
            --lastDigit;
        closing = shown.mid(lastDigit + 1);
        closing.removeIf(isDirectionMark);
        closing = closing.trimmed();
    }
    if (!closing.isEmpty() && plain.endsWith(closing))
        plain.chop(closing.size());
    return plain.trimmed();
}

// A date and time of day: the date read by `readDate`, alone or followed by a
// blank and a time ("H:mm:ss", "H:mm" or "H:mm:ss.zzz"). A date may hold
// blanks of its own ("2023. 07. 14.", "14.07.2023 г."): the time is what
// follows the first blank after which a time stands and before which a date.
template <typename ReadDate>
bool readDateTime(const QString& text, QDateTime& value, ReadDate readDate)
{
    const QString trimmed = text.trimmed();
    QDate date;
    if (readDate(trimmed, date)) {
        value = WallClock::of(date);
        return true;
    }
    for (qsizetype blank = trimmed.indexOf(u' '); blank > 0;
         blank = trimmed.indexOf(u' ', blank + 1)) {
        const QString clock = trimmed.mid(blank + 1).trimmed();
        for (const char* format : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
            const QTime time = QTime::fromString(clock, QLatin1String(format));
            if (time.isValid() && readDate(trimmed.left(blank), date)) {
                value = WallClock::of(date, time);
                return true;
            }
        }
    }
    return false;
}

} // namespace

namespace {

// Up to three numbers in the order of the short date format, parted by its
// separator; a missing year is the current one, a year under 100 is in the
// current century. The format's own text around them may be written or left out.
// With `withYear`, a day and month alone are no date.
QDate typedNumbers(const QString& text, const WorkstationLocale& locale, bool withYear = false)
{
    const QStringList parts = dateNumbersPart(text, locale).split(locale.dateSeparator);
    if (parts.size() < (withYear ? 3 : 2) || parts.size() > 3)
        return QDate();
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString p = parts.at(i).trimmed();
        if (p.isEmpty() || p.size() > 4)
            return QDate();
        for (QChar c : p)
            if (!isDigit(c))
                return QDate();
        numbers[i] = p.toInt();
    }
    const QString f = locale.shortDateFormat;
    const qsizetype dPos = f.indexOf(QLatin1Char('d'));
    const qsizetype mPos = f.indexOf(QLatin1Char('M'));
    const qsizetype yPos = f.indexOf(QLatin1Char('y'));
    const QDate today = QDate::currentDate();
    int day = 0, month = 0, year = today.year();
    if (parts.size() == 2) {
        const bool dayFirst = dPos < mPos;
        day = numbers[dayFirst ? 0 : 1];
        month = numbers[dayFirst ? 1 : 0];
    } else {
        int order[3] = {0, 1, 2}; // ranks of d, m, y
        order[0] = (dPos > mPos) + (dPos > yPos);
        order[1] = (mPos > dPos) + (mPos > yPos);
        order[2] = (yPos > dPos) + (yPos > mPos);
        day = numbers[order[0]];
        month = numbers[order[1]];
        year = numbers[order[2]];
        if (parts.at(order[2]).trimmed().size() <= 2)
            year += today.year() / 100 * 100;
    }
    return QDate(year, month, day);
}

} // namespace

bool tryStrToDate(const QString& text, QDate& value, const WorkstationLocale& locale)
{
    const QDate date = typedNumbers(text, locale);
    if (!date.isValid())
        return tryShownDate(text, value, locale);
    value = date;
    return true;
}

bool tryShownDate(const QString& text, QDate& value, const WorkstationLocale& locale)
{
    const QDate date = QDate::fromString(text.trimmed(), locale.shortDateFormat);
    if (!date.isValid())
        return false;
    value = date;
    return true;
}

QDate strToDate(const QString& text, const WorkstationLocale& locale)
{
    QDate date;
    if (!tryStrToDate(text, date, locale))
        throw ConversionError(dateErrorText(text));
    return date;
}

bool tryStrToDateTime(const QString& text, QDateTime& value, const WorkstationLocale& locale)
{
    return readDateTime(text, value, [&locale](const QString& date, QDate& read) {
        return tryStrToDate(date, read, locale);
    });
}

bool tryShownDateTime(const QString& text, QDateTime& value, const WorkstationLocale& locale)
{
    return readDateTime(text, value, [&locale](const QString& date, QDate& read) {
        return tryShownDate(date, read, locale);
    });
}

bool tryStoredDateTime(const QString& text, QDateTime& value, const WorkstationLocale& locale)
{
    return readDateTime(text, value, [&locale](const QString& date, QDate& read) {
        const QDate numbers = typedNumbers(date, locale, true);
        if (!numbers.isValid())
            return tryShownDate(date, read, locale);
        read = numbers;
        return true;
    });
}

int fullYear(int shortYear, const WorkstationLocale& locale)
{
    const int year = locale.twoDigitYearMax / 100 * 100 + shortYear;
    return year > locale.twoDigitYearMax ? year - 100 : year;
}

QDate typedDate(const QString& text, const WorkstationLocale& locale)
{
    // Day, month and year as the short date format orders them.
    const QString f = locale.shortDateFormat;
    const qsizetype positions[3] = {f.indexOf(QLatin1Char('d')), f.indexOf(QLatin1Char('M')),
                                    f.indexOf(QLatin1Char('y'))};
    int rank[3]; // the place of day, month and year among the three
    for (int i = 0; i < 3; ++i)
        rank[i] = (positions[i] > positions[(i + 1) % 3]) + (positions[i] > positions[(i + 2) % 3]);

    const QString trimmed = text.trimmed();
    QStringList parts;
    QString digits;
    for (QChar c : trimmed) {
        if (isDigit(c)) {
            digits.append(c);
        } else if (!digits.isEmpty()) {
            parts.append(digits);
            digits.clear();
        }
    }
    if (!digits.isEmpty())
        parts.append(digits);
    if (parts.size() == 1) {
        // Digits only: two for the day, two for the month, the rest the year.
        const QString all = parts.takeFirst();
        if (all.size() != 6 && all.size() != 8)
            return QDate();
        const qsizetype yearWidth = all.size() - 4;
        qsizetype at = 0;
        QString byRank[3];
        for (int place = 0; place < 3; ++place) {
            const int part = place == rank[0] ? 0 : place == rank[1] ? 1 : 2;
            const qsizetype width = part == 2 ? yearWidth : 2;
            byRank[place] = all.mid(at, width);
            at += width;
        }
        parts = {byRank[0], byRank[1], byRank[2]};
    }
    if (parts.size() < 2 || parts.size() > 3)
        return QDate();
    QString day, month, year;
    if (parts.size() == 2) {
        const bool dayFirst = positions[0] < positions[1];
        day = parts.at(dayFirst ? 0 : 1);
        month = parts.at(dayFirst ? 1 : 0);
    } else {
        day = parts.at(rank[0]);
        month = parts.at(rank[1]);
        year = parts.at(rank[2]);
    }
    if (day.size() > 2 || month.size() > 2 || year.size() == 3 || year.size() > 4)
        return QDate();
    int fullYearValue = QDate::currentDate().year();
    if (!year.isEmpty())
        fullYearValue = year.size() <= 2 ? fullYear(year.toInt(), locale) : year.toInt();
    return QDate(fullYearValue, month.toInt(), day.toInt());
}

namespace {

// A date in a format of digits alone (dd.MM.yyyy and the like), written as
// Qt writes it without reading the pattern anew for every date; nothing
// for any other format or a year outside 1 to 9999.
std::optional<QString> digitsDate(const QDate& date, QStringView format)
{
    const int year = date.year();
    if (year < 1 || year > 9999)
        return std::nullopt;
    QString text;
    text.reserve(format.size() + 2);
    const auto digits = [&text](int value, int width) {
        char buffer[4];
        for (int i = width - 1; i >= 0; --i, value /= 10)
            buffer[i] = char('0' + value % 10);
        text.append(QLatin1StringView(buffer, width));
    };
    for (qsizetype at = 0; at < format.size();) {
        const QChar letter = format[at];
        qsizetype run = 1;
        while (at + run < format.size() && format[at + run] == letter)
            ++run;
        if (letter == u'd' || letter == u'M') {
            const int value = letter == u'd' ? date.day() : date.month();
            if (run > 2)
                return std::nullopt; // a day's or month's name
            digits(value, run == 2 || value >= 10 ? 2 : 1);
        } else if (letter == u'y') {
            if (run != 2 && run != 4)
                return std::nullopt;
            digits(run == 4 ? year : year % 100, int(run));
        } else if (letter.isLetter() || letter == u'\'') {
            return std::nullopt;
        } else {
            text.append(format.sliced(at, run));
        }
        at += run;
    }
    return text;
}

} // namespace

QString dateToStr(const QDate& date, const WorkstationLocale& locale)
{
    if (!date.isValid())
        return QString();
    if (std::optional<QString> text = digitsDate(date, locale.shortDateFormat))
        return *std::move(text);
    return date.toString(locale.shortDateFormat);
}

QString dateTimeToStr(const QDateTime& value, const WorkstationLocale& locale)
{
    if (!value.isValid())
        return QString();
    const QTime t = value.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateToStr(value.date(), locale);
    return dateToStr(value.date(), locale) + QLatin1Char(' ') +
           t.toString(QStringLiteral("H:mm:ss"));
}

} // namespace DelphiFormat
