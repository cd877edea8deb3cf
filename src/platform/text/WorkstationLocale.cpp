#include "platform/text/WorkstationLocale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

WorkstationLocale& currentLocale()
{
    static WorkstationLocale locale = WorkstationLocale::ukrainian();
    return locale;
}

// The system short format reduced to day, month and year with four-digit years.
QString normalisedDateFormat(const QLocale& locale, QChar& separator)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A locale whose short date spells the month (the C locale's "d MMM yyyy")
    // cannot be typed back as numbers: use the day.month.year form then.
    if (format.contains(QLatin1String("MMM")) || !format.contains(QLatin1Char('d')) ||
        !format.contains(QLatin1Char('y'))) {
        separator = QLatin1Char('.');
        return QStringLiteral("dd.MM.yyyy");
    }
    // The first character between the numbers that is neither a blank, a
    // quote nor a direction mark (ar_EG writes "d\u200f/M\u200f/yyyy").
    static const QRegularExpression sep(QStringLiteral("[^dMy\\s'\\x{200E}\\x{200F}\\x{061C}]"));
    const auto match = sep.match(format);
    separator = match.hasMatch() ? match.captured(0).at(0) : QLatin1Char('.');
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

WorkstationLocale WorkstationLocale::fromSystem()
{
    return fromLocale(QLocale::system());
}

WorkstationLocale WorkstationLocale::fromLocale(const QLocale& system)
{
    WorkstationLocale locale;
    locale.decimalSeparator = system.decimalPoint().at(0);
    locale.thousandSeparator =
        system.groupSeparator().isEmpty() ? QChar(0x00A0) : system.groupSeparator().at(0);
    locale.shortDateFormat = normalisedDateFormat(system, locale.dateSeparator);
    locale.language = system.name();
    return locale;
}

WorkstationLocale WorkstationLocale::ukrainian()
{
    return WorkstationLocale{};
}

void WorkstationLocale::applySetting(const QString& name)
{
    const QString chosen = name.trimmed();
    QLocale locale(QLocale::Ukrainian, QLocale::Ukraine);
    if (chosen.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        locale = QLocale::system();
    else if (!chosen.isEmpty() && QLocale(chosen) != QLocale::c())
        locale = QLocale(chosen);
    QLocale::setDefault(locale);
    setCurrent(locale.language() == QLocale::Ukrainian ? ukrainian() : fromLocale(locale));
}

const WorkstationLocale& WorkstationLocale::current()
{
    return currentLocale();
}

void WorkstationLocale::setCurrent(const WorkstationLocale& locale)
{
    currentLocale() = locale;
}

ScopedWorkstationLocale::ScopedWorkstationLocale(const WorkstationLocale& locale)
    : m_previous(WorkstationLocale::current())
{
    WorkstationLocale::setCurrent(locale);
}

ScopedWorkstationLocale::~ScopedWorkstationLocale()
{
    WorkstationLocale::setCurrent(m_previous);
}
