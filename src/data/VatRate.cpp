#include "data/VatRate.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/SettingsKeys.h"
#include "platform/text/Money.h"

namespace VatRate {

namespace {

QString stored(const QString& name, const QString& def)
{
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(), name, def);
}

} // namespace

bool payer()
{
    return stored(QStringLiteral("UseNDS"), QStringLiteral("1")) == QLatin1String("1");
}

double percent()
{
    // The box takes any text; one without a number leaves the usual rate.
    return TxtToFloat(stored(QStringLiteral("PercentNDS"), QStringLiteral("20")), 20);
}

double containedIn(double gross, double percent)
{
    if (percent == 0 || 100 + percent <= 0)
        return 0;
    return Money::round(gross * percent / (100 + percent));
}

} // namespace VatRate
