/*
 * Checks database names against one identifier pattern and the servers' own names, and builds
 * dated names for kept-aside and staging databases, all held to 63 characters.
 */
#include "attach/CatalogName.h"

#include "platform/text/AppError.h"

#include <QRegularExpression>
#include <QStringList>

namespace CatalogName {

namespace {

// This is the same limit as the pattern in isValid: one first character plus up to 62 more.
constexpr int maxLength = 63;

QString dated(const QString& name, const QString& tag, const QDateTime& when)
{
    // The suffix is the tag plus 15 characters of time stamp; with "_detached_" that is 25, so the
    // name is cut to 38 characters, and with "_attaching_" it is 26, so the name is cut to 37.
    const QString suffix = tag + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return name.left(maxLength - suffix.size()) + suffix;
}

} // namespace

bool isValid(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    static const QStringList serverOwn = {QStringLiteral("postgres"), QStringLiteral("template0"),
                                          QStringLiteral("template1")};
    // The comparison ignores case, so "Postgres" is refused as well.
    return pattern.match(name).hasMatch() && !serverOwn.contains(name, Qt::CaseInsensitive);
}

void check(const QString& name)
{
    if (!isValid(name))
        throw AppError(QStringLiteral("Недопустимое имя базы данных \"%1\": допускаются "
                                      "латинские буквы, цифры и знак \"_\".")
                           .arg(name));
}

QString keptAside(const QString& name, const QDateTime& when)
{
    return dated(name, QStringLiteral("_detached_"), when);
}

QString staging(const QString& name, const QDateTime& when)
{
    return dated(name, QStringLiteral("_attaching_"), when);
}

} // namespace CatalogName
