#include "platform/text/Money.h"

#include "platform/text/DelphiFormat.h"

#include <cmath>

namespace Money {

double round(double amount)
{
    // An amount already in whole kopecks (the nearest double to one, as
    // every amount rounded or typed is) rounds to itself: known without the
    // decimal digits, for the amounts a list or an import writes by the thousand.
    const double kopecks = std::nearbyint(amount * 100.0);
    if (std::fabs(kopecks) < 1e15 && kopecks / 100.0 == amount)
        return amount;
    return DelphiFormat::roundHalfAway(amount, 2);
}

qint64 kopecks(double amount)
{
    // The rounded amount lies within a binary residue of a whole number of
    // kopecks, so the nearest integer is exact.
    return std::llround(round(amount) * 100.0);
}

double fromKopecks(qint64 kopecks)
{
    return double(kopecks) / 100.0;
}

bool same(double a, double b)
{
    return kopecks(a) == kopecks(b);
}

QString displayFormat()
{
    return QStringLiteral("#,##0.00");
}

QString text(double amount, const WorkstationLocale& locale)
{
    return DelphiFormat::formatFloat(displayFormat(), amount, locale);
}

QString editText(double amount, const WorkstationLocale& locale)
{
    return DelphiFormat::formatFloat(QStringLiteral("0.00"), amount, locale);
}

QString ungrouped(const QString& text, const WorkstationLocale& locale)
{
    if (locale.thousandSeparator == locale.decimalSeparator ||
        !text.contains(locale.decimalSeparator))
        return text;
    QString plain = text;
    plain.remove(locale.thousandSeparator);
    return plain;
}

} // namespace Money
