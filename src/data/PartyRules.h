#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Rules of the person and firm editors that need no form: the birth date an
// individual tax number holds, the address assembled from a person's or
// firm's administrative code, street and house, and the bank code (MFO)
// wherever one is typed.
namespace PartyRules {

// The bank code (MFO) a typed text names: six digits, blanks between them
// allowed ("300 465", "012345"); 0 when the text is no such code ("12345",
// "9999999999", "000000", letters).
int bankCode(const QString& text);
// The message that refuses a text that is no bank code.
QString bankCodeRefusal(const QString& text);
// The value a bank code box writes into its field: Null for a blank text,
// the code for a bank code; any other text throws ConversionError with the
// refusal, so that nothing is written until the user corrects it.
QVariant bankCodeValue(const QString& text);
// The code as the lists show it, with six digits ("012345").
QString bankCodeText(int code);

// The birth date of an individual tax number: 1 January 1900 plus N - 1
// days, N the number its first five characters form (N = 1: 1 January 1900).
// Throws ConversionError when those five are not all digits (or there are
// fewer than five), and AppError when they give no date a living person was
// born on (N = 0 or a day after `today`).
QDate birthDateFromTaxCode(const QString& taxCode, const QDate& today = QDate::currentDate());

// The parts an address is assembled from.
struct AddressParts
{
    QString codeName;            // the most specific name of the administrative code
    QString area, region, place; // its region, district and settlement names
    QString street;              // the street as shown (kind and name)
    QString house, block, flat;
};

// The settlement's region, district and name (or, without a settlement, the
// code's most specific name), then ", " and each of the street, " буд. "
// house, " корп. " block and " кв. " flat that is given.
QString assembleAddress(const AddressParts& parts);

// The parts of an administrative code as the main window's look-up names them.
AddressParts addressPartsOf(const QString& kuatu);

} // namespace PartyRules
