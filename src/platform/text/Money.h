#pragma once

#include "platform/text/WorkstationLocale.h"

#include <QString>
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

// How an amount is shown on screen and in documents: two decimals, thousands
// grouped ("#,##0.00": 3050 -> "3 050,00" on a Ukrainian workstation).
QString displayFormat();
// The amount as displayFormat() shows it.
QString text(double amount, const WorkstationLocale& locale = WorkstationLocale::current());
// The amount with two decimals and no grouping ("3050,00"): the text a box
// offers for editing, which reads back as the same amount on any workstation.
QString editText(double amount, const WorkstationLocale& locale = WorkstationLocale::current());
// A text as text() shows it without its grouping, for a reader of typed
// numbers that takes either decimal separator: "2,000.00" where "," groups
// and "." parts the decimals is "2000.00". A text without the workstation's
// decimal separator is left as it is ("12,5" typed there is 12.5).
QString ungrouped(const QString& text,
                  const WorkstationLocale& locale = WorkstationLocale::current());

} // namespace Money
