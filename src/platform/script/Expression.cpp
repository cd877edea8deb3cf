/*
 * Ties parsing and evaluation together. parse runs a Parser over the whole text and keeps the
 * resulting tree behind a shared pointer. evaluate builds a fresh Evaluator over the caller's
 * resolver on each call.
 */
#include "platform/script/Expression.h"

#include "platform/script/Evaluator.h"
#include "platform/script/Parser.h"

namespace script {

Expression::Expression() = default;

Expression Expression::parse(const QString& text, ParseOptions options)
{
    Expression expression;
    expression.m_text = text;
    expression.m_options = options;
    Parser parser(text, options);
    // When the first token is already the end (blank or comment-only text), no tree is built, so
    // isEmpty is true and evaluate gives Null.
    if (parser.atEnd())
        return expression;
    NodePtr root = parser.parseExpression();
    parser.expectEnd();
    expression.m_root = std::move(root);
    return expression;
}

QVariant Expression::evaluate(const Resolver& resolver) const
{
    if (!m_root)
        return {};
    const Evaluator evaluator(resolver, m_text,
                              m_options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return evaluator.evaluate(*m_root);
}

QStringList Expression::identifiers() const
{
    QStringList names;
    if (m_root)
        collectIdentifiers(*m_root, names);
    return names;
}

} // namespace script
