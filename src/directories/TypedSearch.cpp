/*
 * Builds the LIKE condition for a column and the pattern to bind to it; both use the one backslash
 * escape, so pattern output needs condition's ESCAPE clause.
 */
#include "directories/TypedSearch.h"

#include "platform/db/SqlDialect.h"

namespace {

constexpr QChar kEscape = u'\\';

} // namespace

namespace TypedSearch {

QString condition(const SqlDialect& dialect, const QString& column, const QString& placeholder)
{
    return dialect.caseInsensitiveLike(column, placeholder) + QStringLiteral(" ESCAPE '") +
           kEscape + u'\'';
}

QString pattern(const QString& text, Match match)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == kEscape || c == u'%' || c == u'_')
            escaped += kEscape;
        escaped += c;
    }
    escaped += u'%';
    // Example: "a_b" gives "a\_b%" for Prefix and "%a\_b%" for Contains.
    return match == Match::Contains ? u'%' + escaped : escaped;
}

} // namespace TypedSearch
