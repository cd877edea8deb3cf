#include "estimate/EstimateSettings.h"

#include "common/TarnFunctions.h"
#include "data/SettingsKeys.h"
#include "estimate/EstimateStore.h"

namespace estimate {

namespace {

QString stored(const QString& name, const QString& def)
{
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(), name, def);
}

bool flag(const QString& name, bool def)
{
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
    const EstimateSettings d;
    EstimateSettings s;
    s.cbNDS = flag(QStringLiteral("UseNDS"), d.cbNDS);
    s.edNDS = number(QStringLiteral("PercentNDS"), d.edNDS);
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
    if (chosen(agreement.fExpert, settings.cbExpertise)) {
        rates.expertise = settings.edExpertisePercent / 100;
        rates.expertiseMinimum = settings.edExpertiseMinSum;
    }
    return rates;
}

rules::Totals estimateParts(EstimateStore& store, Key agreement, const EstimateSettings& settings)
{
    return rules::agreementTotals(store.collectionsTotal(agreement),
                                  ratesFor(store.agreement(agreement), settings));
}

bool indexationApplies(const AgreementEstimate& agreement, const EstimateSettings& settings)
{
    return chosen(agreement.fIndex, settings.cbIndex);
}

} // namespace estimate
