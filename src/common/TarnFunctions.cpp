#include "common/TarnFunctions.h"

#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The apostrophes people type inside a word: the keyboard's, the typographic
// one, the modifier letter and a backquote. A declined name keeps the one typed.
const QString kApostrophes = QStringLiteral("'\u2019\u02BC`");

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Trimming as the firm's texts have always been trimmed: control characters
// and the blank go, nothing else (a no-break space stays).
bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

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

// --- Loose parsing, quoting and rounding ---------------------------------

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

QDate TextToDate(const QString& text)
{
    static const std::array<QString, 12> stems = {
        QStringLiteral("січ"), QStringLiteral("лют"), QStringLiteral("бер"), QStringLiteral("кві"),
        QStringLiteral("тра"), QStringLiteral("чер"), QStringLiteral("лип"), QStringLiteral("сер"),
        QStringLiteral("вер"), QStringLiteral("жов"), QStringLiteral("лис"), QStringLiteral("гру")};
    const QChar separator = text.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char(' ');
    const QStringList pieces = SplitText(text, separator).Items;
    if (pieces.size() <= 2)
        return QDate::currentDate();
    const int day = TxtToInt(pieces.at(0));
    const QString monthText = trimBlanks(pieces.at(1).toLower());
    int month = TxtToInt(monthText);
    if (month == 0) {
        for (int i = 0; i < int(stems.size()); ++i)
            if (monthText.startsWith(stems.at(i)))
                month = i + 1;
    }
    const int year = TxtToInt(pieces.at(2));
    const bool plausible =
        day >= 1 && day <= 31 && month >= 1 && month <= 12 && year > 1990 && year < 2100;
    return plausible ? dateFromParts(day, month, year) : QDate::currentDate();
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
    TTextArray result;
    QString rest = trimBlanks(text);
    if (rest.isEmpty())
        return result;
    for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
        result.Items.append(trimBlanks(rest.left(at)));
        rest = trimBlanks(rest.mid(at + 1));
    }
    result.Items.append(rest);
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

// --- Amounts and dates in words ------------------------------------------

QString UnitsWord(int number, int group)
{
    static const std::array<QString, 20> words = {QString(),
                                                  QStringLiteral("одна "),
                                                  QStringLiteral("дві "),
                                                  QStringLiteral("три "),
                                                  QStringLiteral("чотири "),
                                                  QStringLiteral("п`ять "),
                                                  QStringLiteral("шість "),
                                                  QStringLiteral("сім "),
                                                  QStringLiteral("вісім "),
                                                  QStringLiteral("дев`ять "),
                                                  QStringLiteral("десять "),
                                                  QStringLiteral("одинадцять "),
                                                  QStringLiteral("дванадцять "),
                                                  QStringLiteral("тринадцять "),
                                                  QStringLiteral("чотирнадцять "),
                                                  QStringLiteral("п`ятнадцять "),
                                                  QStringLiteral("шістнадцять "),
                                                  QStringLiteral("сімнадцять "),
                                                  QStringLiteral("вісімнадцять "),
                                                  QStringLiteral("дев`ятнадцять ")};
    // Millions are masculine, thousands and hryvnias feminine.
    if (group == 5 && number == 1)
        return QStringLiteral("один ");
    if (group == 5 && number == 2)
        return QStringLiteral("два ");
    return number >= 1 && number <= 19 ? words.at(number) : QString();
}

QString TensWord(int digit)
{
    static const std::array<QString, 8> words = {
        QStringLiteral("двадцять "),   QStringLiteral("тридцять "),  QStringLiteral("сорок "),
        QStringLiteral("п`ятдесят "),  QStringLiteral("шістдесят "), QStringLiteral("сімдесят "),
        QStringLiteral("вісімдесят "), QStringLiteral("дев`яносто ")};
    return digit >= 2 && digit <= 9 ? words.at(digit - 2) : QString();
}

QString HundredsWord(int digit)
{
    static const std::array<QString, 9> words = {
        QStringLiteral("сто "),       QStringLiteral("двісті "),   QStringLiteral("триста "),
        QStringLiteral("чотириста "), QStringLiteral("п`ятсот "),  QStringLiteral("шістсот "),
        QStringLiteral("сімсот "),    QStringLiteral("вісімсот "), QStringLiteral("дев`ятсот ")};
    return digit >= 1 && digit <= 9 ? words.at(digit - 1) : QString();
}

namespace {

// The noun of a group by its last units value: one, two to four, the rest.
QString groupNoun(int units, const char16_t* one, const char16_t* few, const char16_t* many)
{
    if (units == 1)
        return QString::fromUtf16(one);
    if (units >= 2 && units <= 4)
        return QString::fromUtf16(few);
    return QString::fromUtf16(many);
}

// The units value that chooses a group's noun: 0..19.
int lastUnits(int value)
{
    const int below100 = value % 100;
    return below100 >= 20 ? below100 % 10 : below100;
}

// Hundreds, tens and units of a group below one thousand, and its noun.
QString spellGroup(int value, int group, QString (*noun)(int))
{
    QString text = HundredsWord(value / 100);
    if (value % 100 >= 20)
        text += TensWord(value % 100 / 10);
    const int units = lastUnits(value);
    return text + UnitsWord(units, group) + noun(units);
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// The hryvnias of a non-negative whole amount below one milliard, in words.
QString spellHryvnias(double whole)
{
    const auto value = static_cast<qint64>(whole);
    const int millions = int(value / 1000000);
    const int thousands = int(value / 1000 % 1000);
    const int rest = int(value % 1000);
    QString text;
    if (millions != 0)
        text += spellGroup(millions, 5, MillionWord);
    if (thousands != 0)
        text += spellGroup(thousands, 4, ThousandWord);
    if (value == 0)
        text = QStringLiteral("нуль ");
    // Without hryvnias below a thousand this is the bare "гривень ".
    return text + spellGroup(rest, 3, HryvniaWord);
}

// Beyond the sums the words are made for: the hryvnias in digits.
QString hryvniasInDigits(double whole)
{
    const QString digits = DelphiFormat::formatFloat(QStringLiteral("0"), whole);
    return digits + QLatin1Char(' ') + HryvniaWord(lastUnits(digits.right(2).toInt()));
}

} // namespace

QString MillionWord(int units)
{
    return groupNoun(units, u"мільйон ", u"мільйони ", u"мільйонів ");
}

QString ThousandWord(int units)
{
    return groupNoun(units, u"тисяча ", u"тисячі ", u"тисяч ");
}

QString HryvniaWord(int units)
{
    return groupNoun(units, u"гривня ", u"гривні ", u"гривень ");
}

QString KopeckWord(int kopecks)
{
    int units = kopecks;
    if (units >= 20)
        units = QString::number(units).at(1).digitValue();
    return groupNoun(units, u"копійка ", u"копійки ", u"копійок ");
}

QString KopeckDigits(const QString& digits)
{
    if (digits.isEmpty())
        return QStringLiteral("00 ");
    if (digits.size() == 1)
        return QLatin1Char('0') + digits + QLatin1Char(' ');
    return digits + QLatin1Char(' ');
}

QString SumWrite(double amount, bool withKopecks)
{
    if (!std::isfinite(amount))
        return QString();
    // The kopecks of the decimal amount, rounded half away from zero (2.675 has
    // 68 of them, though its binary value lies just below); a fraction that
    // rounds to a whole hryvnia is carried, never "100 копійок".
    const double magnitude =
        withKopecks ? DelphiFormat::roundHalfAway(std::fabs(amount), 2) : std::fabs(amount);
    const double whole = std::trunc(magnitude);
    const int kopecks = withKopecks ? int(std::lround((magnitude - whole) * 100.0)) : 0;
    QString text = whole < 1e9 ? spellHryvnias(whole) : hryvniasInDigits(whole);
    if (withKopecks)
        text += KopeckDigits(QString::number(kopecks)) + KopeckWord(kopecks);
    if (amount < 0 && (whole > 0 || kopecks > 0))
        text = QStringLiteral("мінус ") + text;
    // No blank after the last word: the words stand inside brackets or
    // before a stop in the documents.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return capitalised(text);
}

QString DateWrite(const QDate& date)
{
    static const std::array<QString, 12> months = {
        QStringLiteral("січня"),  QStringLiteral("лютого"),    QStringLiteral("березня"),
        QStringLiteral("квітня"), QStringLiteral("травня"),    QStringLiteral("червня"),
        QStringLiteral("липня"),  QStringLiteral("серпня"),    QStringLiteral("вересня"),
        QStringLiteral("жовтня"), QStringLiteral("листопада"), QStringLiteral("грудня")};
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return QString();
    return QStringLiteral("%1 %2 %3 року")
        .arg(date.day())
        .arg(months.at(date.month() - 1))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString DateWrite(const QDateTime& value)
{
    return DateWrite(value.date());
}

// --- Person-name declension and initials ---------------------------------

namespace {

enum class Sex
{
    Male,
    Female
};

enum class NameCase
{
    Genitive,
    Dative
};

// Drop `drop` characters from the end of a word, then append `append`.
struct EndingAction
{
    int drop;
    const char16_t* append;
};

// How a rule's endings are compared with a word: as its ending (an ending of
// two letters or more may also be the whole word, capitalised), or as the
// whole word.
enum class Match
{
    Ending,
    Word
};

// A test on the whole word that a rule needs besides its ending.
using WordTest = bool (*)(const QString& word);

// A class of words by their endings (alternatives), and what a word of the
// class becomes in the genitive and in the dative.
struct EndingRule
{
    QStringList endings;
    EndingAction genitive;
    EndingAction dative;
    Match match = Match::Ending;
    WordTest applies = nullptr;
};

using RuleTable = QList<EndingRule>;

const QString kVowels = QStringLiteral("аеєиіїоуюя");
// Consonants that end a hard or mixed stem, and the ones before a soft "-ній", "-ня".
const QString kHardConsonants = QStringLiteral("бвгґджзклмнпрстфхцчшщ");
const QString kConsonants = QStringLiteral("бвгґджзйклмнпрстфхцчшщ");

bool isVowel(QChar c)
{
    return kVowels.contains(c.toLower());
}

int vowelCount(const QString& word)
{
    return int(std::count_if(word.begin(), word.end(), isVowel));
}

// "-ок": the "о" drops when another vowel stays (Колосок, not Крок).
bool dropsO(const QString& word)
{
    return vowelCount(word) >= 2;
}

// "-ець": the "е" drops when another vowel stays and no three consonants
// would meet (Кравець → Кравця; Чернець → Чернеця, Стець → Стеця).
bool dropsE(const QString& word)
{
    const qsizetype n = word.size();
    return vowelCount(word) >= 2 && n >= 5 && (isVowel(word.at(n - 4)) || isVowel(word.at(n - 5)));
}

QStringList endings(std::initializer_list<const char16_t*> texts)
{
    QStringList list;
    for (const char16_t* text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

// Each of the letters followed by the ending.
QStringList after(const QString& letters, const char16_t* ending)
{
    QStringList list;
    for (QChar letter : letters)
        list.append(letter + QString::fromUtf16(ending));
    return list;
}

bool hasEnding(const QString& word, Match match, const QString& ending)
{
    if (match == Match::Ending && word.endsWith(ending))
        return true;
    return (match == Match::Word || ending.size() >= 2) && word.size() == ending.size() &&
           word.at(0).toLower() == ending.at(0) &&
           QStringView(word).mid(1) == QStringView(ending).mid(1);
}

bool matches(const QString& word, const EndingRule& rule)
{
    if (rule.applies && !rule.applies(word))
        return false;
    return std::any_of(rule.endings.begin(), rule.endings.end(),
                       [&](const QString& ending) { return hasEnding(word, rule.match, ending); });
}

QString applyAction(QString word, const EndingAction& action)
{
    word.chop(action.drop);
    return word + QString::fromUtf16(action.append);
}

// The first rule that the trimmed word matches; the word unchanged when none.
// Endings are lower case, so a word in capitals is never declined.
QString applyRules(const QString& word, const RuleTable& rules, NameCase nameCase)
{
    const QString trimmed = trimBlanks(word);
    for (const EndingRule& rule : rules)
        if (matches(trimmed, rule))
            return applyAction(trimmed,
                               nameCase == NameCase::Genitive ? rule.genitive : rule.dative);
    return trimmed;
}

// Women's first names that end in a consonant (declined as Любов, Нінель).
const QStringList& womenInV()
{
    static const QStringList names = endings({u"любов"});
    return names;
}

const QStringList& womenInSoftSign()
{
    static const QStringList names = endings({u"нінель", u"адель", u"ізабель", u"ассоль"});
    return names;
}

// clang-format off

// Masculine words whose stem changes in the other cases: "і" alternating
// with "о" or "е" in the last syllable, a dropped vowel, a soft "-р".
const RuleTable& masculineStems()
{
    static const RuleTable rules = {
        {endings({u"кіт", u"кріт"}), {2, u"ота"}, {2, u"оту"}},
        {endings({u"ріг"}), {2, u"ога"}, {2, u"огу"}},
        {endings({u"ніс"}), {2, u"оса"}, {2, u"осу"}},
        {endings({u"біб"}), {2, u"оба"}, {2, u"обу"}},
        {endings({u"віл", u"сокіл"}), {2, u"ола"}, {2, u"олу"}},
        {endings({u"двір", u"явір", u"осокір", u"тхір"}), {2, u"ора"}, {2, u"ору"}},
        {endings({u"дзвін", u"антін", u"харитін"}), {2, u"она"}, {2, u"ону"}},
        {endings({u"піп", u"прокіп"}), {2, u"опа"}, {2, u"опу"}},
        {endings({u"тиміш"}), {2, u"оша"}, {2, u"ошу"}},
        {endings({u"кінь"}), {3, u"оня"}, {3, u"оню"}},
        {endings({u"лебідь"}), {3, u"едя"}, {3, u"едю"}},
        {endings({u"камінь", u"ремінь", u"гребінь", u"корінь", u"ячмінь"}), {3, u"еня"}, {3, u"еню"}},
        {endings({u"кисіль"}), {3, u"еля"}, {3, u"елю"}},
        {endings({u"вітер", u"бобер", u"майстер", u"свекор"}), {2, u"ра"}, {2, u"ру"}},
        {endings({u"бусел", u"орел", u"козел", u"котел", u"дятел", u"павел"}), {2, u"ла"}, {2, u"лу"}},
        {endings({u"журавель"}), {3, u"ля"}, {3, u"лю"}},
        {endings({u"соловей"}), {2, u"'я"}, {2, u"'ю"}},
        {endings({u"бондар", u"грабар", u"крамар", u"пушкар", u"токар", u"лікар", u"пекар",
                  u"кобзар", u"вівчар", u"писар", u"кухар", u"шинкар", u"паламар", u"друкар",
                  u"чубар", u"коцар", u"січкар", u"слюсар", u"косар", u"аптекар", u"секретар",
                  u"володар", u"ігор", u"лазар", u"снігир", u"козир", u"богатир", u"поводир"}),
         {0, u"я"}, {0, u"ю"}},
    };
    return rules;
}

// Soft stems: "-ь", "-ьо", "-й" after a vowel (Коваль, Іваньо, Андрій, Гай).
const RuleTable& softStems()
{
    static const RuleTable rules = {
        {endings({u"ьо"}), {2, u"я"}, {2, u"ю"}},
        {endings({u"ь"}), {1, u"я"}, {1, u"ю"}},
        {after(kVowels, u"й"), {1, u"я"}, {1, u"ю"}},
    };
    return rules;
}

// Words in "-а", "-я" of either sex (Сковорода, Ольга, Муха, Кваша, Зозуля, Марія,
// Дар'я: after a vowel, "й" or an apostrophe "я" becomes "ї").
const RuleTable& firstDeclension()
{
    static const RuleTable rules = {
        {after(kVowels + QChar(0x0439) + kApostrophes, u"я"), {1, u"ї"}, {1, u"ї"}}, // й
        {endings({u"я"}), {1, u"і"}, {1, u"і"}},
        {endings({u"га"}), {1, u"и"}, {2, u"зі"}},
        {endings({u"ка"}), {1, u"и"}, {2, u"ці"}},
        {endings({u"ха"}), {1, u"и"}, {2, u"сі"}},
        {endings({u"жа", u"ча", u"ша", u"ща"}), {1, u"і"}, {1, u"і"}},
        {endings({u"а"}), {1, u"и"}, {1, u"і"}},
    };
    return rules;
}

// Men's words in "-о" and in a hard consonant (Петренко, Шевчук, Орест, Гліб).
const RuleTable& secondDeclension()
{
    static const RuleTable rules = {
        {endings({u"о"}), {1, u"а"}, {1, u"у"}},
        {after(kHardConsonants, u""), {0, u"а"}, {0, u"у"}},
    };
    return rules;
}

const RuleTable& maleSurnames()
{
    static const RuleTable rules = masculineStems() + RuleTable{
        // a noun that looks like a soft adjective
        {endings({u"корній"}), {1, u"я"}, {1, u"ю"}, Match::Word},
        // adjective type (Грушевський, Толстой, Задорожній)
        {endings({u"ий", u"ой"}), {2, u"ого"}, {2, u"ому"}},
        {after(kConsonants + QChar(0x0438), u"ній"), {2, u"ього"}, {2, u"ьому"}}, // и
        // a dropped vowel (Стрілець, Заєць, Кравець, Колосок)
        {endings({u"лець"}), {3, u"ьця"}, {3, u"ьцю"}, Match::Ending, dropsE},
        {endings({u"єць"}), {3, u"йця"}, {3, u"йцю"}},
        {endings({u"ець"}), {3, u"ця"}, {3, u"цю"}, Match::Ending, dropsE},
        {endings({u"обок"}), {0, u"а"}, {0, u"у"}}, // a root, not the suffix (Білобок)
        {endings({u"ок"}), {2, u"ка"}, {2, u"ку"}, Match::Ending, dropsO},
    } + softStems() + RuleTable{
        // possessive "-ів" (Петрів, Гриців, Андріїв)
        {endings({u"їв"}), {2, u"єва"}, {2, u"єву"}},
        {after(QStringLiteral("жчшщц"), u"ів"), {2, u"ева"}, {2, u"еву"}},
        {endings({u"ів"}), {2, u"ова"}, {2, u"ову"}},
    } + firstDeclension() + secondDeclension();
    return rules;
}

// A woman's surname in a consonant, "-о", "-й", "-ь" or "-ий" matches no rule
// and stays as it is.
const RuleTable& femaleSurnames()
{
    static const RuleTable rules = RuleTable{
        // nouns that look like adjectives, and the other way round
        {endings({u"сова", u"дуброва", u"діброва", u"підкова", u"основа", u"корова", u"лопата"}),
         {1, u"и"}, {1, u"і"}, Match::Word},
        {endings({u"музика", u"мотика"}), {1, u"и"}, {2, u"ці"}, Match::Word},
        {endings({u"висока", u"широка", u"глибока", u"довга"}), {1, u"ої"}, {1, u"ій"}, Match::Word},
        {endings({u"ожина", u"дружина"}), {1, u"и"}, {1, u"і"}, Match::Word},
        {endings({u"ила", u"ола", u"ула", u"юла"}), {1, u"и"}, {1, u"і"}},
        // adjective type (Грушевська, Іванова, Калініна, Волошина, Чорна, Рогата,
        // Біла, Осадча)
        {endings({u"ська", u"цька", u"зька", u"ова", u"ева", u"єва", u"іна", u"їна", u"шина",
                  u"чина", u"жина", u"щина", u"цина", u"ика", u"рна", u"жна", u"ата", u"ла",
                  u"ача", u"яча", u"юча", u"дча"}),
         {1, u"ої"}, {1, u"ій"}},
        {endings({u"ая"}), {2, u"ої"}, {2, u"ій"}},
        {after(kConsonants + QChar(0x0438), u"ня"), {1, u"ьої"}, {1, u"ій"}}, // и
    } + firstDeclension();
    return rules;
}

const RuleTable& firstNames()
{
    static const RuleTable rules = RuleTable{
        // women's names of the third declension
        {womenInV(), {0, u"і"}, {0, u"і"}, Match::Word},
        {womenInSoftSign(), {1, u"і"}, {1, u"і"}, Match::Word},
    } + masculineStems() + RuleTable{
        // "і" alternating with "о" (Федір, Яків)
        {endings({u"ір"}), {2, u"ора"}, {2, u"ору"}},
        {endings({u"ів"}), {2, u"ова"}, {2, u"ову"}},
    } + softStems() + firstDeclension() + secondDeclension();
    return rules;
}

const RuleTable& patronymics()
{
    static const RuleTable rules = {
        {endings({u"а"}), {1, u"и"}, {1, u"і"}},
        {endings({u"ч", u"к"}), {0, u"а"}, {0, u"у"}},
    };
    return rules;
}

// clang-format on

// Women's first names that end in a consonant, men's that end in "-а", "-я".
bool isFemaleFirstName(const QString& lowerName)
{
    static const QStringList men =
        endings({u"микола", u"ілля", u"кузьма", u"лука", u"сава", u"савва", u"хома", u"фома",
                 u"микита", u"никита", u"данила", u"гаврила", u"мина", u"фока"});
    if (womenInV().contains(lowerName) || womenInSoftSign().contains(lowerName))
        return true;
    const bool firstDeclension =
        lowerName.endsWith(QChar(0x0430)) || lowerName.endsWith(QChar(0x044F)); // а, я
    return firstDeclension && !men.contains(lowerName);
}

// A single letter, with or without its dot: an initial, which is never declined
// and tells nothing of the person's sex.
bool isInitial(const QString& word)
{
    QString letters = trimBlanks(word);
    if (letters.endsWith(QLatin1Char('.')))
        letters.chop(1);
    return letters.size() == 1 && letters.at(0).isLetter();
}

// A man's patronymic ends in "-ч", a woman's in "-а".
std::optional<Sex> sexOfPatronymic(const QString& patronymic)
{
    if (isInitial(patronymic))
        return std::nullopt;
    const QString lower = trimRightBlanks(patronymic).toLower();
    if (lower.endsWith(QChar(0x0447))) // ч
        return Sex::Male;
    if (lower.endsWith(QChar(0x0430))) // а
        return Sex::Female;
    return std::nullopt;
}

// An initial tells nothing.
std::optional<Sex> sexOfFirstName(const QString& firstName)
{
    const QString lower = trimBlanks(firstName).toLower();
    if (lower.size() < 2 || !lower.at(1).isLetter())
        return std::nullopt;
    return isFemaleFirstName(lower) ? Sex::Female : Sex::Male;
}

// Last of all, the surname's own form: a feminine adjective is a woman's.
Sex sexOfSurname(const QString& surname)
{
    static const QStringList feminine = endings({u"ська", u"цька", u"зька", u"ова", u"ева", u"єва",
                                                 u"іна", u"їна", u"шина", u"чина", u"цина", u"ая"});
    const QString last = trimBlanks(surname).section(QLatin1Char('-'), -1);
    const bool female = std::any_of(feminine.begin(), feminine.end(),
                                    [&](const QString& ending) { return last.endsWith(ending); });
    return female ? Sex::Female : Sex::Male;
}

// An initial tells nothing of the person's sex, so a name of initials only
// falls to the surname's form, as a surname alone does.
Sex personSex(const QString& surname, const QString& firstName, const QString& patronymic)
{
    if (const auto sex = sexOfPatronymic(patronymic))
        return *sex;
    if (const auto sex = sexOfFirstName(firstName))
        return *sex;
    return sexOfSurname(surname);
}

// Each part of a double surname is declined (Нечуй-Левицький → Нечуя-Левицького).
QString declineSurname(const QString& surname, Sex sex, NameCase nameCase)
{
    const RuleTable& rules = sex == Sex::Male ? maleSurnames() : femaleSurnames();
    QStringList parts = trimBlanks(surname).split(QLatin1Char('-'));
    for (QString& part : parts)
        part = applyRules(part, rules, nameCase);
    return parts.join(QLatin1Char('-'));
}

QString declineFirstName(const QString& firstName, NameCase nameCase)
{
    if (isInitial(firstName))
        return trimBlanks(firstName);
    return applyRules(firstName, firstNames(), nameCase);
}

QString declinePatronymic(const QString& patronymic, NameCase nameCase)
{
    if (isInitial(patronymic))
        return trimBlanks(patronymic);
    return applyRules(patronymic, patronymics(), nameCase);
}

// Replaces the first occurrences of a character, at most 100 of them.
QString replaceLimited(QString text, QChar from, QChar to)
{
    for (int i = 0; i < 100; ++i) {
        const qsizetype at = text.indexOf(from);
        if (at < 0)
            break;
        text[at] = to;
    }
    return text;
}

// Deletes "(...)" parts, at most 100; an "(" without a later ")" stays.
QString dropParentheses(QString text)
{
    for (int i = 0; i < 100; ++i) {
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    return text;
}

QString cleanNameList(const QString& text)
{
    QString clean = replaceLimited(text, QLatin1Char(','), QLatin1Char(' '));
    clean = replaceLimited(clean, QLatin1Char('.'), QLatin1Char(' '));
    clean = dropParentheses(clean);
    clean = replaceLimited(clean, QLatin1Char('/'), QLatin1Char(' '));
    return replaceLimited(clean, QLatin1Char('\\'), QLatin1Char(' '));
}

QString cleanNameWord(const QString& word)
{
    QString clean = trimBlanks(word);
    for (QChar c : {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('/'), QLatin1Char('\\')}) {
        const qsizetype at = clean.indexOf(c);
        if (at >= 0)
            clean.remove(at, 1);
    }
    const qsizetype open = clean.indexOf(QLatin1Char('('));
    return open < 0 ? clean : clean.left(open);
}

// Words 1, 4, 7 are surnames, 2, 5, 8 first names, 3, 6, 9 patronymics.
QString declineNameWord(const QStringList& words, qsizetype index)
{
    const auto word = [&](qsizetype i) { return i < words.size() ? words.at(i) : QString(); };
    switch (index % 3) {
    case 0:
        return declineSurname(word(index), personSex(word(index), word(index + 1), word(index + 2)),
                              NameCase::Dative);
    case 1:
        return declineFirstName(word(index), NameCase::Dative);
    default:
        return declinePatronymic(word(index), NameCase::Dative);
    }
}

} // namespace

QString SurnameDative(const QString& surname, const QString& patronymic)
{
    return declineSurname(surname, personSex(surname, QString(), patronymic), NameCase::Dative);
}

QString SurnameGenitive(const QString& surname, const QString& patronymic)
{
    return declineSurname(surname, personSex(surname, QString(), patronymic), NameCase::Genitive);
}

QString FirstNameDative(const QString& firstName)
{
    return declineFirstName(firstName, NameCase::Dative);
}

QString FirstNameGenitive(const QString& firstName)
{
    return declineFirstName(firstName, NameCase::Genitive);
}

QString PatronymicDative(const QString& patronymic)
{
    return declinePatronymic(patronymic, NameCase::Dative);
}

QString PatronymicGenitive(const QString& patronymic)
{
    return declinePatronymic(patronymic, NameCase::Genitive);
}

QString NamesToDative(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    if (!trimmed.contains(QLatin1Char(' ')))
        return QString();
    QStringList words = cleanNameList(trimmed).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words = words.mid(0, 9);
    for (QString& word : words)
        word = cleanNameWord(word);
    QString result;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).isEmpty())
            continue;
        if (i > 0)
            result += i % 3 == 0 ? QStringLiteral(" та ") : QStringLiteral(" ");
        result += declineNameWord(words, i);
    }
    return result;
}

QString NameToGenitive(const QString& text)
{
    const QStringList pieces = SplitText(text, QLatin1Char(' ')).Items;
    if (pieces.size() <= 1)
        return trimBlanks(text);
    if (pieces.size() == 2)
        return trimBlanks(text) + QLatin1Char(' ');
    const Sex sex = personSex(pieces.at(0), pieces.at(1), pieces.at(2));
    return declineSurname(pieces.at(0), sex, NameCase::Genitive) + QLatin1Char(' ') +
           FirstNameGenitive(pieces.at(1)) + QLatin1Char(' ') + PatronymicGenitive(pieces.at(2));
}

QString FamilyInitials(const QString& text, bool surnameFirst)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (text.indexOf(QLatin1Char('.')) == 1 || blank < 0)
        return text; // already initials first, or a single word
    const QString surname = text.left(blank);
    QString rest = trimBlanks(text.mid(blank + 1));
    QString initials;
    if (rest.contains(QLatin1Char(' '))) {
        initials = QLatin1Char(' ') + rest.at(0) + QLatin1Char('.');
        rest = trimBlanks(rest.mid(rest.indexOf(QLatin1Char(' ')) + 1));
    } else if (rest.contains(QLatin1Char('.'))) {
        initials = rest.at(0) + QLatin1Char('.');
        rest = trimBlanks(rest.mid(rest.indexOf(QLatin1Char('.')) + 1));
    }
    if (!rest.isEmpty())
        initials += QLatin1Char(' ') + rest.at(0) + QLatin1Char('.');
    QString result = surnameFirst ? surname + QLatin1Char(' ') + trimBlanks(initials)
                                  : trimBlanks(initials) + QLatin1Char(' ') + surname;
    if (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    const qsizetype doubled = result.indexOf(QLatin1String(".."));
    if (doubled >= 0)
        result.remove(doubled, 1);
    return result;
}

// --- Document-number templates -------------------------------------------

namespace {

// A number text cut at its separators: parts[i] follows separators[i - 1].
struct NumberParts
{
    QStringList parts;
    QList<QChar> separators;
};

// Cuts in passes, each trying "/", then "\", then "-" on what remains.
NumberParts cutNumber(const QString& number)
{
    static const std::array<QChar, 3> kinds = {QLatin1Char('/'), QLatin1Char('\\'),
                                               QLatin1Char('-')};
    const auto holdsSeparator = [](const QString& text) {
        return std::any_of(kinds.begin(), kinds.end(), [&](QChar c) { return text.contains(c); });
    };
    NumberParts cut;
    QString rest = number;
    while (holdsSeparator(rest)) {
        for (QChar kind : kinds) {
            const qsizetype at = rest.indexOf(kind);
            if (at < 0)
                continue;
            cut.parts.append(rest.left(at));
            cut.separators.append(kind);
            rest = rest.mid(at + 1);
        }
    }
    if (!rest.isEmpty())
        cut.parts.append(rest);
    return cut;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString rewritePart(const QString& part, int role, const QString& departmentCode, const QDate& date)
{
    switch (role) {
    case RoleRunningNumber:
        return IncrementTrailingNumber(part);
    case RoleYear: {
        const QString year = QString::number(date.year());
        if (part.size() != 2)
            return year;
        const QString shortYear = year.mid(2, 2);
        return shortYear.size() == 1 ? QLatin1Char('0') + shortYear : shortYear;
    }
    case RoleMonth:
        return twoDigits(date.month());
    case RoleDay:
        return twoDigits(date.day());
    case RoleDepartment:
        return departmentCode;
    default:
        return part;
    }
}

} // namespace

QString IncrementTrailingNumber(const QString& number)
{
    static const QString zeros(40, QLatin1Char('0'));
    qsizetype prefixLength = number.size();
    while (prefixLength > 0 && isDigit(number.at(prefixLength - 1)))
        --prefixLength;
    if (number.isEmpty())
        throw ConversionError(DelphiFormat::intErrorText(QString()));
    if (prefixLength == number.size())
        return number.left(std::max<qsizetype>(number.size() - 2, 0)) + QStringLiteral("01");
    const QString run = number.mid(prefixLength);
    const qint64 value = DelphiFormat::strToInt64(run);
    if (value == std::numeric_limits<qint64>::max())
        throw ConversionError(DelphiFormat::intErrorText(run)); // no next number
    const QString digits = QString::number(value + 1);
    const qsizetype padding = number.size() - prefixLength - digits.size();
    return number.left(prefixLength) + zeros.left(std::max<qsizetype>(padding, 0)) + digits;
}

QString NumberFromTemplate(const QString& lastNumber, const QString& departmentCode, int role1,
                           int role2, int role3, const QDateTime& date)
{
    const QDate day = date.isValid() ? date.date() : QDate::currentDate();
    NumberParts cut = cutNumber(lastNumber);
    const std::array<int, 3> roles = {role1, role2, role3};
    for (qsizetype i = 0; i < cut.parts.size() && i < qsizetype(roles.size()); ++i)
        cut.parts[i] = rewritePart(cut.parts.at(i), roles.at(i), departmentCode, day);
    QString result = cut.parts.value(0);
    for (qsizetype i = 1; i < cut.parts.size(); ++i)
        result += cut.separators.at(i - 1) + cut.parts.at(i);
    return result;
}

QString IncrementNumberPart(const QString& number, const QString& separator,
                            const QString& secondPart, const QString& thirdPart, int index)
{
    QStringList parts = separator.isEmpty() ? QStringList{number} : number.split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (index >= 1 && index <= parts.size())
        parts[index - 1] = QString::number(qint64(TxtToInt(parts.at(index - 1))) + 1);
    if (!secondPart.isEmpty() && parts.size() >= 2) {
        const qsizetype point = secondPart.indexOf(QLatin1Char('.'));
        parts[1] = point < 0 ? secondPart : secondPart.mid(point + 1, 2);
    }
    if (!thirdPart.isEmpty() && parts.size() >= 3)
        parts[2] = thirdPart;
    return parts.join(separator);
}

// --- String settings -------------------------------------------------------

QString ReadRegString(Registry::Root root, const QString& key, const QString& name,
                      const QString& def)
{
    return Registry(root).readString(key, name, def);
}

bool WriteRegString(Registry::Root root, const QString& key, const QString& name,
                    const QString& text)
{
    return Registry(root).writeString(key, name, text);
}
