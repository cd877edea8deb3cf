/*
 * Derives and checks the details that the person and firm editors need. It reads a birth date from
 * the first five digits of an individual tax number. It turns typed text into a six-digit bank
 * code, or into Null or a refusal when the text is no such code. It joins address parts into one
 * line. The address parts come from the main window's look-up: SeekArea, SeekRegion and SeekPlace
 * are read right after SeekIKN has run for the same code.
 */
#include "data/PartyRules.h"

#include "data/MainRoutines.h"
#include "platform/text/AppError.h"

namespace PartyRules {

QDate birthDateFromTaxCode(const QString& taxCode, const QDate& today)
{
    const QString days = taxCode.trimmed().left(5);
    bool digits = days.size() == 5;
    // toInt alone would accept a sign ("-1234") or blanks, so each of the five characters must be
    // an ASCII digit.
    for (QChar c : days)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        throw ConversionError(
            QStringLiteral("'%1' не верный формат значения целого числа").arg(days));
    const int n = days.toInt();
    // N = 1 gives 1 January 1900, and N = 366 gives 1 January 1901, because 1900 has 365 days.
    const QDate born = QDate(1900, 1, 1).addDays(n - 1);
    // "00000" gives N = 0 and a date of 31 December 1899, which the message then shows.
    if (n < 1 || born > today)
        throw AppError(QStringLiteral("Ідентифікаційний код %1 не містить можливої дати "
                                      "народження (%2).")
                           .arg(taxCode.trimmed(), born.toString(QStringLiteral("dd.MM.yyyy"))));
    return born;
}

int bankCode(const QString& text)
{
    QString digits;
    // Blanks are skipped wherever they stand, but any other non-digit ends the scan with 0.
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return 0;
        digits.append(c);
    }
    // "300 465" gives 300465. "000000" passes the length test but parses to 0, which doubles as
    // the refusal.
    return digits.size() == 6 ? digits.toInt() : 0;
}

QString bankCodeRefusal(const QString& text)
{
    return QStringLiteral("МФО банку \"%1\" невірне: код банку складається з шести цифр.")
        .arg(text.trimmed());
}

QVariant bankCodeValue(const QString& text)
{
    // A blank box clears the field instead of being refused.
    if (text.trimmed().isEmpty())
        return QVariant();
    const int code = bankCode(text);
    if (code == 0)
        throw ConversionError(bankCodeRefusal(text));
    return code;
}

QString bankCodeText(int code)
{
    return QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
}

QString assembleAddress(const AddressParts& parts)
{
    // codeName is used only when there is no settlement name.
    QString address = parts.codeName;
    if (!parts.place.trimmed().isEmpty())
        address =
            parts.area + QStringLiteral(", ") + parts.region + QStringLiteral(", ") + parts.place;
    const std::pair<const QString*, QString> tail[] = {{&parts.street, QStringLiteral(" ")},
                                                       {&parts.house, QStringLiteral(" буд. ")},
                                                       {&parts.block, QStringLiteral(" корп. ")},
                                                       {&parts.flat, QStringLiteral(" кв. ")}};
    for (const auto& [value, separator] : tail) {
        if (value->trimmed().isEmpty())
            continue;
        // The comma goes in only when something comes before it. With no code name or place, a
        // street "S" and a house "5" give "S", then "S, буд. 5".
        if (!address.trimmed().isEmpty())
            address += u',';
        address = (address + separator + value->trimmed()).trimmed();
    }
    return address;
}

AddressParts addressPartsOf(const QString& kuatu)
{
    MainRoutines& main = MainRoutines::current();
    AddressParts parts;
    parts.codeName = main.SeekIKN(kuatu, false);
    parts.area = main.SeekArea;
    parts.region = main.SeekRegion;
    parts.place = main.SeekPlace;
    return parts;
}

} // namespace PartyRules
