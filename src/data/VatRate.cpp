/*
 * Reads the VAT payer flag and rate from the machine's program key and works out VAT held in gross
 * amounts to the kopeck. heldIn runs containedIn on trial rates and compares the results in whole
 * kopecks.
 */
#include "data/VatRate.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/SettingsKeys.h"
#include "platform/text/Money.h"

#include <cmath>

namespace VatRate {

namespace {

QString stored(const QString& name, const QString& def)
{
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(), name, def);
}

} // namespace

bool payer()
{
    // Only the exact text "1" makes the firm a payer; a missing value defaults to "1".
    return stored(QStringLiteral("UseNDS"), QStringLiteral("1")) == QLatin1String("1");
}

double percent()
{
    // The box takes any text; one without a number leaves the usual rate.
    return TxtToFloat(stored(QStringLiteral("PercentNDS"), QStringLiteral("20")), 20);
}

double containedIn(double gross, double percent)
{
    // A rate of -100 or below would divide by zero or flip the sign. Example: gross 1200 at 20
    // gives 1200 × 20 / 120 = 200.
    if (percent == 0 || 100 + percent <= 0)
        return 0;
    return Money::round(gross * percent / (100 + percent));
}

double heldIn(double gross, double vat, double usual)
{
    const qint64 held = Money::kopecks(vat);
    const auto gives = [&](double percent) {
        return Money::kopecks(containedIn(gross, percent)) == held;
    };
    const double net = gross - vat;
    if (Money::kopecks(net) == 0 || gives(usual))
        return usual;
    // Example: gross 1100, VAT 100, usual 20. containedIn gives 183.33, not 100, so the ratio is
    // 100 × 100 / 1000 = 10. Rate 10 gives 100 back, so 10 is returned.
    const double ratio = vat * 100 / net;
    if (ratio < 0)
        return usual;
    const double whole = std::round(ratio);
    return gives(whole) ? whole : ratio;
}

} // namespace VatRate
