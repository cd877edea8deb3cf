#pragma once

#include <QString>

class SqlDialect;

// The one place where typed search text meets LIKE in the directory forms:
// the condition for a column and a bound parameter, and the pattern to bind
// for it. The text is taken literally ("%", "_" and the escape character are
// escaped); the match folds case, Cyrillic included, on both engines.
namespace TypedSearch {

enum class Match
{
    Contains, // the text anywhere in the column
    Prefix,   // the column begins with the text
};

// "<column> LIKE <placeholder> ESCAPE ..." as the dialect writes it.
QString condition(const SqlDialect& dialect, const QString& column, const QString& placeholder);
// The pattern to bind for the typed text.
QString pattern(const QString& text, Match match);

} // namespace TypedSearch
