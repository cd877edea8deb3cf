#pragma once

// The firm's VAT as the settings form keeps it: whether the firm pays VAT
// ("Платник ПДВ") and its rate in percent. Every calculation that needs them
// reads them here.
namespace VatRate {

// Whether the firm pays VAT; yes until the settings say otherwise.
bool payer();
// The rate in percent: 20 until the settings hold another number.
double percent();
// The VAT a gross amount holds at a rate in percent (a sixth of it at 20 %),
// rounded to the kopeck; 0 when the rate leaves nothing to divide.
double containedIn(double gross, double percent);
// The rate in percent that a gross amount and the VAT it holds (both as
// stored, rounded to the kopeck) were worked out at: `usual` when it gives
// that VAT, else the nearest whole percent that gives it, else their ratio.
// `usual` when the amount holds nothing to tell a rate by.
double heldIn(double gross, double vat, double usual);

} // namespace VatRate
