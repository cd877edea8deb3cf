/*
 * Derives a new document number from the last one. NumberFromTemplate cuts it at "/", "\" and "-",
 * rewrites the first three parts by the role given for each position, and rejoins them with the
 * separators found. IncrementTrailingNumber advances a text's final digit run and keeps its zero
 * padding. IncrementNumberPart advances one part of a number split at a caller's separator.
 */
#include "common/NumberTemplates.h"

#include "common/TextParsing.h"
#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using LooseText::isDigit;

} // namespace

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
    // Each pass cuts at most once per kind, in the fixed order: "12/5-24" gives "12" first, then
    // "5" after "/", then "24" after "-".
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
    // An empty remainder adds no part, so a separator at the very end is not written back when the
    // parts are rejoined.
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
        // A two-character part takes the year's characters from the third on (at most two),
        // zero-padded to two; any other part takes the whole year.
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
    // With no trailing digits, the last two characters give way to "01", so "ABC" becomes "A01".
    if (prefixLength == number.size())
        return number.left(std::max<qsizetype>(number.size() - 2, 0)) + QStringLiteral("01");
    const QString run = number.mid(prefixLength);
    const qint64 value = DelphiFormat::strToInt64(run);
    if (value == std::numeric_limits<qint64>::max())
        throw ConversionError(DelphiFormat::intErrorText(run)); // no next number
    // The new digits keep the run's width when they fit: "A-0099" has run "0099", 99 becomes
    // "100", and one zero pads it to "A-0100".
    const QString digits = QString::number(value + 1);
    const qsizetype padding = number.size() - prefixLength - digits.size();
    return number.left(prefixLength) + zeros.left(std::max<qsizetype>(padding, 0)) + digits;
}

QString NumberFromTemplate(const QString& lastNumber, const QString& departmentCode, int role1,
                           int role2, int role3, const QDateTime& date)
{
    // An invalid date stands for today.
    const QDate day = date.isValid() ? date.date() : QDate::currentDate();
    NumberParts cut = cutNumber(lastNumber);
    const std::array<int, 3> roles = {role1, role2, role3};
    // Parts past the third stay as they are.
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
    // A trailing separator leaves an empty last part, which is dropped and so not joined back.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    // index counts from 1; an index outside the parts advances none.
    if (index >= 1 && index <= parts.size())
        parts[index - 1] = QString::number(qint64(TxtToInt(parts.at(index - 1))) + 1);
    if (!secondPart.isEmpty() && parts.size() >= 2) {
        const qsizetype point = secondPart.indexOf(QLatin1Char('.'));
        // With a dot, up to two characters after the first dot are used: "1.23" gives "23".
        parts[1] = point < 0 ? secondPart : secondPart.mid(point + 1, 2);
    }
    if (!thirdPart.isEmpty() && parts.size() >= 3)
        parts[2] = thirdPart;
    return parts.join(separator);
}
