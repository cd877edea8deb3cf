#pragma once

#include "platform/script/Ast.h"
#include "platform/script/Expression.h"

namespace script {

// Computes the value of an expression tree. Names and functions come from
// the resolver; errors carry the place of the failing node in the source.
class Evaluator
{
public:
    Evaluator(const Resolver& resolver, const QString& source, Qt::CaseSensitivity caseSensitivity);

    QVariant evaluate(const Node& node) const;

    [[noreturn]] void fail(const Node& node, const QString& problem) const;

private:
    QVariant identifier(const Node& node) const;
    QVariant call(const Node& node) const;
    QVariant unary(const Node& node) const;
    QVariant binary(const Node& node) const;
    QVariant logical(const Node& node) const;
    QVariant nullTest(const Node& node) const;
    QVariant prefixMatch(const Node& node) const;
    template <typename Operation> auto guarded(const Node& node, Operation operation) const;

    const Resolver& m_resolver;
    const QString& m_source;
    Qt::CaseSensitivity m_caseSensitivity;
};

// Every name an expression tree reads (not the functions it calls), each
// once whatever its case, in order of appearance.
void collectIdentifiers(const Node& node, QStringList& names);

} // namespace script
