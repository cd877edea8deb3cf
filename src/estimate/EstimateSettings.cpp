/*
 * Reads the estimate settings from the program's local-machine registry key and combines them with
 * an agreement's own flags into rates and stored-total parts. An agreement flag that is set
 * overrides the matching setting. Percentages become fractions by dividing by 100. estimateParts
 * prefers the breakdown that explains the stored total, and otherwise computes the totals anew
 * from the collections' sum.
 */
#include "estimate/EstimateSettings.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/SettingsKeys.h"
#include "data/VatRate.h"
#include "estimate/EstimateStore.h"

namespace estimate {

namespace {

QString stored(const QString& name, const QString& def)
{
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(), name, def);
}

bool flag(const QString& name, bool def)
{
    // A flag is on only when the stored text is exactly "1". Any other text counts as off,
    // whatever the default was.
    return stored(name, def ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1String("1");
}

// A number setting as the settings form's texts are read: loosely, 0 when
// nothing numeric is there.
double number(const QString& name, double def)
{
    return TxtToFloat(stored(name, QString::number(def)), 0);
}

// The flag of the agreement, or the setting when the agreement leaves it empty.
bool chosen(const OptFlag& agreementFlag, bool setting)
{
    return agreementFlag ? *agreementFlag : setting;
}

} // namespace

EstimateSettings EstimateSettings::fromRegistry()
{
    // The default-constructed settings supply the fallback for each registry read. The VAT fields
    // come from VatRate instead.
    const EstimateSettings d;
    EstimateSettings s;
    s.cbNDS = VatRate::payer();
    s.edNDS = VatRate::percent();
    s.cbEDP = flag(QStringLiteral("UseEDP"), d.cbEDP);
    s.edEDP = number(QStringLiteral("PercentEDP"), d.edEDP);
    s.cbExpertise = flag(QStringLiteral("UseExpLnd"), d.cbExpertise);
    s.edExpertisePercent = number(QStringLiteral("PercentExp"), d.edExpertisePercent);
    s.edExpertiseMinSum = number(QStringLiteral("MinSumExp"), d.edExpertiseMinSum);
    s.cbAutoAppend = flag(QStringLiteral("AutoCreate"), d.cbAutoAppend);
    s.cbIndex = flag(QStringLiteral("UseIndex"), d.cbIndex);
    return s;
}

rules::Rates ratesFor(const AgreementEstimate& agreement, const EstimateSettings& settings)
{
    rules::Rates rates;
    if (chosen(agreement.fPDV, settings.cbNDS))
        rates.vat = settings.edNDS / 100;
    if (chosen(agreement.fEDP, settings.cbEDP))
        rates.singleTax = settings.edEDP / 100;
    // The minimum sum is taken only while expertise applies. Otherwise both expertise rates stay
    // 0.
    if (chosen(agreement.fExpert, settings.cbExpertise)) {
        rates.expertise = settings.edExpertisePercent / 100;
        rates.expertiseMinimum = settings.edExpertiseMinSum;
    }
    return rates;
}

rules::Totals estimateParts(EstimateStore& store, Key agreement, const EstimateSettings& settings)
{
    const AgreementEstimate stored = store.agreement(agreement);
    const rules::Rates rates = ratesFor(stored, settings);
    rules::StoredEstimate calculated;
    calculated.works = store.collectionsTotal(agreement);
    // A missing Sum_Full reads as 0.
    calculated.total = stored.sumFull.value_or(0);
    // Without an agreed price the calculation wrote its VAT, Null for none.
    if (stored.sumReal.value_or(0) == 0)
        calculated.vat = stored.sumPdv.value_or(0);
    if (const auto parts = rules::storedParts(calculated, rates))
        return *parts;
    // The stored total does not follow from the works, so the parts are worked out on the works
    // with today's rates.
    return rules::agreementTotals(calculated.works, rates);
}

bool indexationApplies(const AgreementEstimate& agreement, const EstimateSettings& settings)
{
    return chosen(agreement.fIndex, settings.cbIndex);
}

} // namespace estimate
