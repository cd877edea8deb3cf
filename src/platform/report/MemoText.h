#pragma once

#include "platform/script/Expression.h"

#include <QString>

#include <vector>

namespace report {

// The text of a text object split into literal parts and [expression]
// parts, parsed once and evaluated for every printed copy of the object.
// Page numbers are written [Page#] and [TotalPages#], the row number of a
// data band [Line#].
class MemoText
{
public:
    // Raises script::ScriptError for an expression that does not parse.
    static MemoText compile(const QString& text);

    // Numeric results take the display format when one is given.
    QString evaluate(const script::Resolver& resolver, const QString& displayFormat) const;
    bool hasExpressions() const;

    // The value as a text object shows it.
    static QString display(const QVariant& value, const QString& displayFormat);

private:
    struct Part
    {
        QString literal;
        script::Expression expression;
        bool isExpression = false;
    };
    std::vector<Part> m_parts;
};

// The names of the system variables as the resolver receives them.
namespace systemNames {
inline const QString page = QStringLiteral("Page#");
inline const QString totalPages = QStringLiteral("TotalPages#");
inline const QString line = QStringLiteral("Line#");
} // namespace systemNames

} // namespace report
