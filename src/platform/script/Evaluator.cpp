/*
 * Walks an expression tree recursively. It dispatches on each node's kind and evaluates operands
 * before combining them through the values helpers. Names and functions come from the Resolver.
 * String comparisons and prefix matches use the case sensitivity fixed at construction. Every
 * failure ends as a ScriptError at the failing node's source position, including a ValueError from
 * a value operation.
 */
#include "platform/script/Evaluator.h"

#include "platform/script/Values.h"

namespace script {

Evaluator::Evaluator(const Resolver& resolver, const QString& source,
                     Qt::CaseSensitivity caseSensitivity)
    : m_resolver(resolver), m_source(source), m_caseSensitivity(caseSensitivity)
{}

void Evaluator::fail(const Node& node, const QString& problem) const
{
    throw ScriptError(problem, m_source, node.position);
}

// Runs a value operation and gives its error the node's place.
template <typename Operation> auto Evaluator::guarded(const Node& node, Operation operation) const
{
    try {
        return operation();
    } catch (const values::ValueError& error) {
        fail(node, error.problem);
    }
}

QVariant Evaluator::evaluate(const Node& node) const
{
    switch (node.kind) {
    case NodeKind::Constant:
        return node.value;
    case NodeKind::Identifier:
        return identifier(node);
    case NodeKind::Call:
        return call(node);
    case NodeKind::Unary:
        return unary(node);
    case NodeKind::Binary:
        return binary(node);
    case NodeKind::NullTest:
        return nullTest(node);
    case NodeKind::PrefixMatch:
        return prefixMatch(node);
    }
    // Reached only for a kind the switch does not handle; fail never returns, so no value is
    // needed here.
    fail(node, QStringLiteral("Невідомий елемент виразу"));
}

// A name the resolver does not know may be a function called without
// arguments, as Pascal allows (Date, Now).
QVariant Evaluator::identifier(const Node& node) const
{
    QVariant value;
    // Variables win over functions, so a name known to both reads the variable.
    if (m_resolver.identifier(node.name, value))
        return value;
    if (m_resolver.call(node.name, {}, value))
        return value;
    fail(node, QStringLiteral("Невідомий ідентифікатор '%1'").arg(node.name));
}

QVariant Evaluator::call(const Node& node) const
{
    QVariantList arguments;
    arguments.reserve(qsizetype(node.children.size()));
    // Arguments are evaluated left to right before the resolver sees the name, so an error inside
    // an argument is reported even when the function itself is unknown.
    for (const NodePtr& argument : node.children)
        arguments.append(evaluate(*argument));
    QVariant result;
    if (!m_resolver.call(node.name, arguments, result))
        fail(node, QStringLiteral("Невідома функція '%1'").arg(node.name));
    return result;
}

QVariant Evaluator::unary(const Node& node) const
{
    const QVariant operand = evaluate(*node.children.at(0));
    return guarded(node, [&] {
        return node.op == Operator::Not ? values::logicalNot(operand) : values::negate(operand);
    });
}

QVariant Evaluator::binary(const Node& node) const
{
    if (node.op == Operator::And || node.op == Operator::Or)
        return logical(node);
    const QVariant left = evaluate(*node.children.at(0));
    const QVariant right = evaluate(*node.children.at(1));
    return guarded(node, [&] {
        if (isComparison(node.op))
            return QVariant(values::compare(node.op, left, right, m_caseSensitivity));
        return values::arithmetic(node.op, left, right);
    });
}

// Booleans: short-circuit, with Null as "unknown" (False and Null = False,
// True or Null = True, otherwise Null). Integers: bitwise.
QVariant Evaluator::logical(const Node& node) const
{
    const bool isAnd = node.op == Operator::And;
    const QVariant left = evaluate(*node.children.at(0));
    // An integer left side selects bitwise And/Or, and then the right side is always evaluated;
    // e.g. 6 And 3 goes to values::bitwise.
    if (values::kindOf(left) == values::Kind::Integer) {
        const QVariant right = evaluate(*node.children.at(1));
        return guarded(node, [&] { return values::bitwise(node.op, left, right); });
    }
    const QVariant first = guarded(node, [&] { return values::toLogical(left); });
    // A definite value that differs from the operator's neutral value decides the result: False
    // for And, True for Or. E.g. False And X returns False without evaluating X.
    if (!values::isNull(first) && first.toBool() != isAnd)
        return first;
    const QVariant right = evaluate(*node.children.at(1));
    const QVariant second = guarded(node, [&] { return values::toLogical(right); });
    if (!values::isNull(second) && second.toBool() != isAnd)
        return second;
    // Reached when neither side decided: True And Null gives Null, True And True gives True, False
    // Or False gives False.
    return values::isNull(first) || values::isNull(second) ? QVariant() : QVariant(isAnd);
}

QVariant Evaluator::nullTest(const Node& node) const
{
    const bool isNull = values::isNull(evaluate(*node.children.at(0)));
    return node.op == Operator::Equal ? isNull : !isNull;
}

QVariant Evaluator::prefixMatch(const Node& node) const
{
    const QVariant value = evaluate(*node.children.at(0));
    // A Null value matches neither = nor <>, so both forms give False.
    if (values::isNull(value))
        return false;
    const QString text = values::toText(value);
    // node.value holds the literal without its '*': with Name 'Abc', Name = 'Ab*' gives True and
    // Name <> 'Ab*' gives False.
    const bool starts = text.startsWith(node.value.toString(), m_caseSensitivity);
    return node.op == Operator::Equal ? starts : !starts;
}

void collectIdentifiers(const Node& node, QStringList& names)
{
    // Duplicates are dropped ignoring case, so the first spelling is kept; Call nodes add no name,
    // but their arguments are still searched.
    if (node.kind == NodeKind::Identifier && !names.contains(node.name, Qt::CaseInsensitive))
        names.append(node.name);
    for (const NodePtr& child : node.children)
        collectIdentifiers(*child, names);
}

} // namespace script
