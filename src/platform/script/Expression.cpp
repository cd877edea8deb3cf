#include "platform/script/Expression.h"

namespace script {

struct Node
{
};

Expression::Expression() = default;

Expression Expression::parse(const QString& text, ParseOptions options)
{
    Expression expression;
    expression.m_text = text;
    expression.m_options = options;
    return expression;
}

QVariant Expression::evaluate(const Resolver& resolver) const
{
    Q_UNUSED(resolver);
    return {};
}

QStringList Expression::identifiers() const
{
    return {};
}

} // namespace script
