/*
 * Spells amounts of hryvnias and kopecks, and dates, in Ukrainian words. SumWrite rounds the
 * amount and splits whole hryvnias into millions, thousands and a rest group. spellGroup spells
 * each group from the hundreds, tens and units tables, adding a noun chosen by the group's last
 * units; sums of a milliard or more fall back to digits. Kopecks, when asked for, are written as
 * two digits followed by their noun. DateWrite gives the day, the month in the genitive and a
 * four-digit year.
 */
#include "common/AmountWords.h"

#include "platform/text/DelphiFormat.h"

#include <array>
#include <cmath>

QString UnitsWord(int number, int group)
{
    // Index 0 is empty so that a units value indexes the table directly; the entries for 1 and 2
    // are the feminine forms used for thousands and hryvnias.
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
    // Values outside 1..19, including the 0 of a round group, give an empty word.
    return number >= 1 && number <= 19 ? words.at(number) : QString();
}

QString TensWord(int digit)
{
    static const std::array<QString, 8> words = {
        QStringLiteral("двадцять "),   QStringLiteral("тридцять "),  QStringLiteral("сорок "),
        QStringLiteral("п`ятдесят "),  QStringLiteral("шістдесят "), QStringLiteral("сімдесят "),
        QStringLiteral("вісімдесят "), QStringLiteral("дев`яносто ")};
    // Indexed by digit minus two, since tens below twenty are single words in the units table.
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
    // 1 takes the singular, 2..4 the few form, and 0 and 5..19 the plural; with lastUnits, 21
    // gives 1 and the singular, 12 gives 12 and the plural.
    if (units == 1)
        return QString::fromUtf16(one);
    if (units >= 2 && units <= 4)
        return QString::fromUtf16(few);
    return QString::fromUtf16(many);
}

// The units value that chooses a group's noun: 0..19.
int lastUnits(int value)
{
    // Teens keep their own value and other numbers keep their last digit: 312 gives 12, 345 gives
    // 5, 20 gives 0.
    const int below100 = value % 100;
    return below100 >= 20 ? below100 % 10 : below100;
}

// Hundreds, tens and units of a group below one thousand, and its noun.
QString spellGroup(int value, int group, QString (*noun)(int))
{
    // Tens are spelled only from 20 up, because 10..19 come whole from the units table. For 345,
    // hundreds 3, tens 4 and units 5 give триста сорок п`ять, then the noun for 5.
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
    // Splits by division: 1234567 gives millions 1, thousands 234 and rest 567.
    const auto value = static_cast<qint64>(whole);
    const int millions = int(value / 1000000);
    const int thousands = int(value / 1000 % 1000);
    const int rest = int(value % 1000);
    QString text;
    // A zero millions or thousands group is left out entirely, its noun included.
    if (millions != 0)
        text += spellGroup(millions, 5, MillionWord);
    if (thousands != 0)
        text += spellGroup(thousands, 4, ThousandWord);
    // Only a zero amount gets нуль; the rest group after it then adds the noun for 0, the plural.
    if (value == 0)
        text = QStringLiteral("нуль ");
    // Without hryvnias below a thousand this is the bare "гривень ".
    return text + spellGroup(rest, 3, HryvniaWord);
}

// Beyond the sums the words are made for: the hryvnias in digits.
QString hryvniasInDigits(double whole)
{
    // Written without decimals; the noun follows the last two digits, so an amount ending in 21
    // takes units 1 and the singular.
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
    // From 20 up, the second digit decides: 23 gives 3 and the few form, while 15 stays 15 and
    // takes the plural.
    if (units >= 20)
        units = QString::number(units).at(1).digitValue();
    return groupNoun(units, u"копійка ", u"копійки ", u"копійок ");
}

QString KopeckDigits(const QString& digits)
{
    // Pads to two digits: 5 becomes 05, and empty becomes 00.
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
    // lround takes up the binary error of the rounded fraction: 12.5 gives whole 12 and 50
    // kopecks.
    const int kopecks = withKopecks ? int(std::lround((magnitude - whole) * 100.0)) : 0;
    // Amounts of 1e9 and above are written in digits because spellHryvnias stops at millions.
    QString text = whole < 1e9 ? spellHryvnias(whole) : hryvniasInDigits(whole);
    if (withKopecks)
        text += KopeckDigits(QString::number(kopecks)) + KopeckWord(kopecks);
    // The minus is left off when the rounded amount is zero, so -0.004 with kopecks reads as zero
    // rather than minus zero.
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
    // The date 1899-12-30 yields an empty string, as an invalid date does.
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return QString();
    // The day is unpadded, the month comes from the genitive table by month minus one, and the
    // year is zero-padded to four digits.
    return QStringLiteral("%1 %2 %3 року")
        .arg(date.day())
        .arg(months.at(date.month() - 1))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString DateWrite(const QDateTime& value)
{
    return DateWrite(value.date());
}
