#pragma once

#include <QDate>
#include <QString>

// Rules of the person and firm editors that need no form: the birth date an
// individual tax number holds and the address assembled from a person's or
// firm's administrative code, street and house.
namespace PartyRules {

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
