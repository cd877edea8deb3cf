#pragma once

#include "estimate/EstimateRows.h"
#include "estimate/EstimateRules.h"

// The settings the estimate reads, as the settings form stores them under
// "\SOFTWARE\Vorn2" (named after the form's controls, with the form's
// defaults). Each command of the engine takes a fresh copy when it starts.
namespace estimate {

struct EstimateSettings
{
    bool cbNDS = true;             // VAT applies (VatRate::payer)
    double edNDS = 20;             // VAT rate in percent (VatRate::percent)
    bool cbEDP = false;            // "UseEDP": single tax applies
    double edEDP = 10;             // "PercentEDP"
    bool cbExpertise = true;       // "UseExpLnd": state land expertise applies
    double edExpertisePercent = 3; // "PercentExp"
    double edExpertiseMinSum = 20; // "MinSumExp"
    bool cbAutoAppend = true; // "AutoCreate": add a collection's general section of percentage kind
    bool cbIndex = true;      // "UseIndex": indexation coefficients apply

    // The stored settings, each missing value with its default.
    static EstimateSettings fromRegistry();
};

// The rates of the agreement's totals: a flag of the agreement decides, an
// empty one follows the settings.
rules::Rates ratesFor(const AgreementEstimate& agreement, const EstimateSettings& settings);

class EstimateStore;

// The parts of the agreement's estimate total, what an estimate or an invoice
// prints line by line: expertise, single tax, VAT and the whole, as the
// calculation stored them with the agreement (rules::storedParts), so that
// they add up to its stored total and VAT after the settings have changed.
// An estimate changed since its calculation gives the parts today's rates
// give its collections.
rules::Totals estimateParts(EstimateStore& store, Key agreement, const EstimateSettings& settings);

// Whether indexation applies to the agreement's estimate.
bool indexationApplies(const AgreementEstimate& agreement, const EstimateSettings& settings);

} // namespace estimate
