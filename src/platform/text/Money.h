#pragma once

#include <QtGlobal>

// Amounts of money: held as doubles, but written rounded to the kopeck and
// compared in whole kopecks, so that a sum of rounded parts (343.80 + 488.60
// is 832.40000000000009 in binary) equals the same amount paid in one go.
// One rounding serves the whole program: half away from zero on the decimal
// value (taken to 15 significant digits), as amounts are printed and spelt.
namespace Money {

// The amount rounded to the kopeck: 2.675 -> 2.68, -5343.735 -> -5343.74.
double round(double amount);
// The amount in whole kopecks after that rounding: 832.40000000000009 -> 83240.
qint64 kopecks(double amount);
// The amount a number of kopecks make.
double fromKopecks(qint64 kopecks);
// Two amounts equal to the kopeck.
bool same(double a, double b);

} // namespace Money
