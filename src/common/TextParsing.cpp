#include "common/TextParsing.h"

#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace LooseText {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

namespace {

bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimRightBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmed(text.at(end - 1)))
        --end;
    return text.left(end);
}

} // namespace LooseText

namespace {

using LooseText::isDigit;
using LooseText::kApostrophes;
using LooseText::trimBlanks;

// Digits of the text and a minus sign in first place; everything else goes.
QString keepSignedDigits(const QString& text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c) || (i == 0 && c == QLatin1Char('-')))
            kept.append(c);
    }
    return kept;
}

QString dateText(int day, int month, int year)
{
    return QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year);
}

// The date of a day, month and year, or the conversion error with the text
// the date was read from.
QDate dateFromParts(int day, int month, int year)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw ConversionError(DelphiFormat::dateErrorText(dateText(day, month, year)));
    return date;
}

} // namespace

int TxtToInt(const QString& text)
{
    const QString kept = keepSignedDigits(trimBlanks(text));
    // Integer texts keep their low 32 bits, however long they are.
    quint32 value = 0;
    for (QChar c : kept)
        if (isDigit(c))
            value = value * 10u + static_cast<quint32>(c.digitValue());
    if (kept.startsWith(QLatin1Char('-')))
        value = 0u - value;
    return static_cast<qint32>(value);
}

double TxtToFloat(const QString& text, double def, const WorkstationLocale& locale)
{
    const QString trimmed = trimBlanks(text);
    QString kept;
    kept.reserve(trimmed.size());
    bool separatorKept = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (isDigit(c) || (i == 0 && c == QLatin1Char('-'))) {
            kept.append(c);
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separatorKept) {
            kept.append(QLatin1Char(','));
            separatorKept = true;
        }
    }
    if (locale.decimalSeparator == QLatin1Char('.'))
        kept.replace(QLatin1Char(','), QLatin1Char('.'));
    if (kept == QLatin1String("-"))
        kept = QStringLiteral("-0");
    if (kept.isEmpty())
        return def;
    return DelphiFormat::strToFloat(kept, locale);
}

int IntAfterColon(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return TxtToInt(colon < 0 ? text : text.mid(colon + 1));
}

namespace {

// The date a text holds in the workstation's own short date format, with or
// without a time after it ("3/8/2008" on a workstation that writes
// month/day/year, "2008. 03. 08. 14:30:00" on one that writes the year
// first): the form the program itself gives dates in, a workbook's date
// cells among them. Invalid otherwise.
QDate workstationDate(const QString& text)
{
    QDateTime moment;
    if (!DelphiFormat::tryShownDateTime(trimBlanks(text), moment))
        return QDate();
    const QDate date = moment.date();
    return date.year() > 1990 && date.year() < 2100 ? date : QDate();
}

// The short date format when it writes two-digit days and months and
// four-digit years parted by single marks ("dd.MM.yyyy", "dd/MM/yyyy",
// "yyyy-MM-dd"): the form of a date cell's text; empty for any other.
QStringView fixedDigitsFormat(const QString& format)
{
    thread_local QString known, fixed;
    if (known != format) {
        known = format;
        const auto isMark = [](QChar c) { return c == u'.' || c == u'/' || c == u'-'; };
        const auto isField = [](QStringView part) {
            return part == u"dd" || part == u"MM" || part == u"yyyy";
        };
        const qsizetype first = std::find_if(format.begin(), format.end(), isMark) - format.begin();
        const qsizetype second = std::find_if(format.begin() + std::min(first + 1, format.size()),
                                              format.end(), isMark) -
                                 format.begin();
        const QStringView view(format);
        const bool plain =
            format.size() == 10 && second < format.size() && isField(view.first(first)) &&
            isField(view.mid(first + 1, second - first - 1)) && isField(view.mid(second + 1)) &&
            format.count(u'd') == 2 && format.count(u'M') == 2;
        fixed = plain ? format : QString();
    }
    return fixed;
}

// A date of 1991..2099 written in that fixed form, digit for digit: read
// straight from its digits. Any other text (a time after it, single digits,
// no such day) is left to the full reading.
QDate fixedDigitsDate(const QString& text)
{
    const QStringView format = fixedDigitsFormat(WorkstationLocale::current().shortDateFormat);
    if (format.isEmpty())
        return QDate();
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    if (end - begin != format.size())
        return QDate();
    int day = 0, month = 0, year = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = text.at(begin + i);
        const QChar f = format.at(i);
        if (f != u'd' && f != u'M' && f != u'y') {
            if (c != f)
                return QDate();
            continue;
        }
        if (!isDigit(c))
            return QDate();
        int& number = f == u'd' ? day : f == u'M' ? month : year;
        number = number * 10 + (c.unicode() - u'0');
    }
    const QDate date(year, month, day);
    return date.isValid() && year > 1990 && year < 2100 ? date : QDate();
}

} // namespace

QDate DateOfText(const QString& text)
{
    if (const QDate date = fixedDigitsDate(text); date.isValid())
        return date;
    return LooseText::dateOfTextInFull(text);
}

QDate LooseText::dateOfTextInFull(const QString& text)
{
    if (const QDate date = workstationDate(text); date.isValid())
        return date;
    static const std::array<QString, 12> stems = {
        QStringLiteral("січ"), QStringLiteral("лют"), QStringLiteral("бер"), QStringLiteral("кві"),
        QStringLiteral("тра"), QStringLiteral("чер"), QStringLiteral("лип"), QStringLiteral("сер"),
        QStringLiteral("вер"), QStringLiteral("жов"), QStringLiteral("лис"), QStringLiteral("гру")};
    const QChar separator = text.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char(' ');
    const QStringList pieces = SplitText(text, separator).Items;
    if (pieces.size() <= 2)
        return QDate();
    const int day = TxtToInt(pieces.at(0));
    const QString monthText = trimBlanks(pieces.at(1).toLower());
    int month = TxtToInt(monthText);
    if (month == 0) {
        for (int i = 0; i < int(stems.size()); ++i)
            if (monthText.startsWith(stems.at(i)))
                month = i + 1;
    }
    // A time of day may follow the year ("08.03.2008 14:30:00"): it is no part of it.
    const QString yearText = pieces.at(2);
    const int year = TxtToInt(yearText.left(yearText.indexOf(QLatin1Char(' '))));
    const bool plausible =
        day >= 1 && day <= 31 && month >= 1 && month <= 12 && year > 1990 && year < 2100;
    return plausible ? dateFromParts(day, month, year) : QDate();
}

QDate TextToDate(const QString& text)
{
    const QDate date = DateOfText(text);
    return date.isValid() ? date : QDate::currentDate();
}

QDate FixDateCentury(const QDate& date)
{
    if (!date.isValid())
        return date;
    QDate result = date;
    if (date.year() < 1800) {
        // A two-digit year typed into a four-digit field.
        const int shortYear = std::abs(date.year()) % 100;
        const int year = shortYear < 50 ? 2000 + shortYear : 1900 + shortYear;
        result = dateFromParts(date.day(), date.month(), year);
    }
    if (result.year() < 1800 || result.year() > 2100)
        return QDate();
    return result;
}

QString DigitsOnly(const QString& text)
{
    const QString kept = keepSignedDigits(trimBlanks(text));
    return kept.isEmpty() ? QStringLiteral("0") : kept;
}

QString QuoteSql(const QString& text)
{
    QString quoted = text;
    return quoted.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString EscapeQuotes(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return trimBlanks(escaped).isEmpty() ? QStringLiteral("-") : escaped;
}

TTextArray SplitText(const QString& text, QChar separator)
{
    // Each piece, and the rest after it, trimmed of blanks; read in place.
    const auto isBlank = [](QChar c) { return c.unicode() <= 0x20; };
    TTextArray result;
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    if (begin == end)
        return result;
    const QStringView all(text);
    for (qsizetype at = all.first(end).indexOf(separator, begin); at >= 0;
         at = all.first(end).indexOf(separator, begin)) {
        qsizetype pieceEnd = at;
        while (pieceEnd > begin && isBlank(text.at(pieceEnd - 1)))
            --pieceEnd;
        result.Items.append(all.mid(begin, pieceEnd - begin).toString());
        begin = at + 1;
        while (begin < end && isBlank(text.at(begin)))
            ++begin;
    }
    result.Items.append(all.mid(begin, end - begin).toString());
    return result;
}

void SplitTagValue(const QString& text, TTxtValues& values)
{
    const QString line = trimBlanks(text);
    const qsizetype tagEnd = line.indexOf(QLatin1Char('>'));
    if (tagEnd < 0)
        return;
    values.Name = trimBlanks(line.mid(1, std::max<qsizetype>(tagEnd - 1, 0)));
    const QString rest = line.mid(tagEnd + 1);
    const qsizetype valueEnd = rest.indexOf(QLatin1Char('<'));
    if (valueEnd >= 0)
        values.Value = trimBlanks(rest.left(valueEnd));
}

TTxtValues SplitAtSeparator(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return TTxtValues{text, QString()};
    return TTxtValues{trimBlanks(text.left(at)), trimBlanks(text.mid(at + 1))};
}

double RoundToPower(int power, double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Half away from zero on the decimal value, negative amounts as positive
    // ones; a dropped part a millionth of the last kept place short of a half
    // counts as a half.
    const double place = std::pow(10.0, power);
    const double nudged = std::fabs(value) + place * 1e-6;
    const double magnitude = power <= 0 ? DelphiFormat::roundHalfAway(nudged, -power)
                                        : DelphiFormat::roundHalfAway(nudged / place, 0) * place;
    return magnitude == 0.0 ? 0.0 : std::copysign(magnitude, value);
}

QVariant RoundVariant(const QVariant& value, int decimals, bool asText,
                      const WorkstationLocale& locale)
{
    static const QString zeros(43, QLatin1Char('0'));
    const int n = std::max(decimals, 0);
    const double v = value.toDouble();
    const double scale = std::pow(10.0, n);
    const double whole = std::trunc(v);
    // nearbyint rounds halves to even in the default rounding mode. With no
    // decimals the parity is the whole number's, so the value itself is rounded.
    const double rounded =
        n == 0 ? std::nearbyint(v) : whole + std::nearbyint((v - whole) * scale) / scale;
    if (!asText)
        return rounded;
    QString text = trimBlanks(DelphiFormat::floatToStr(rounded, locale));
    const qsizetype point = text.indexOf(locale.decimalSeparator);
    if (n > 0 && point < 0)
        text += locale.decimalSeparator + zeros.left(n);
    else if (point >= 0)
        text += zeros.left(std::max<qsizetype>(n - (text.size() - point - 1), 0));
    return text;
}

namespace {

// The shortest text of the value's fractional part, read from the value's
// own shortest text so that binary residue does not lengthen it.
QString shortestFraction(double value, const WorkstationLocale& locale)
{
    const QString text = DelphiFormat::floatToStr(value, locale);
    if (text.contains(QLatin1Char('E')))
        return std::fabs(value) < 1.0 ? text : QStringLiteral("0");
    const qsizetype point = text.indexOf(locale.decimalSeparator);
    if (point < 0)
        return QStringLiteral("0");
    return (value < 0 ? QStringLiteral("-0") : QStringLiteral("0")) + text.mid(point);
}

const QStringList& romanNumerals()
{
    static const QStringList numerals = {
        QStringLiteral("I"),    QStringLiteral("II"),   QStringLiteral("III"),
        QStringLiteral("IV"),   QStringLiteral("V"),    QStringLiteral("VI"),
        QStringLiteral("VII"),  QStringLiteral("VIII"), QStringLiteral("IX"),
        QStringLiteral("X"),    QStringLiteral("XI"),   QStringLiteral("XII"),
        QStringLiteral("XIII"), QStringLiteral("XIV"),  QStringLiteral("XV"),
        QStringLiteral("XVI"),  QStringLiteral("XVII"), QStringLiteral("XVIII"),
        QStringLiteral("XIX"),  QStringLiteral("XX")};
    return numerals;
}

} // namespace

QString FormatFloatIfLong(const QString& format, double value, const WorkstationLocale& locale)
{
    if (shortestFraction(value, locale).size() < format.size())
        return DelphiFormat::floatToStr(value, locale);
    return DelphiFormat::formatFloat(format, value, locale);
}

int RomanToInt(const QString& text)
{
    QString numeral = trimBlanks(text);
    const qsizetype blank = numeral.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        numeral.truncate(blank);
    // Cyrillic І and Х typed for the Latin letters.
    numeral.replace(QChar(0x0406), QLatin1Char('I'));
    numeral.replace(QChar(0x0425), QLatin1Char('X'));
    return int(romanNumerals().indexOf(numeral)) + 1;
}

QString IntToRoman(int value)
{
    return value >= 1 && value <= 20 ? romanNumerals().at(value - 1) : QString();
}

bool IsOrganisationName(const QString& text)
{
    QString name = trimBlanks(text);
    while (name.contains(QLatin1String("  ")))
        name.replace(QLatin1String("  "), QLatin1String(" "));
    // A double quote always marks a firm's name; a single quote, a backquote
    // or a typographic apostrophe does only as a quotation mark: between two
    // letters it is an apostrophe, part of a word ("Мар'яна").
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'"')
            return true;
        if (!kApostrophes.contains(c))
            continue;
        const bool inWord =
            i > 0 && i + 1 < name.size() && name.at(i - 1).isLetter() && name.at(i + 1).isLetter();
        if (!inWord)
            return true;
    }
    return name.count(QLatin1Char(' ')) > 2;
}
