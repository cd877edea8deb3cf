#pragma once

#include "platform/script/ScriptError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace script {

// Supplies the values of names and the results of functions to an expression.
// Names come as written (dotted names joined by '.', quotes of <Dataset."Field">
// and Dataset."Field" dropped); Pascal names ignore case, so should lookups.
class Resolver
{
public:
    virtual ~Resolver() = default;
    // Returns false when the name is unknown.
    virtual bool identifier(const QString& name, QVariant& value) const = 0;
    // Returns false when the function is unknown.
    virtual bool call(const QString& name, const QVariantList& args, QVariant& result) const
    {
        Q_UNUSED(name);
        Q_UNUSED(args);
        Q_UNUSED(result);
        return false;
    }
};

struct ParseOptions
{
    // Dataset filter syntax: `X = Null` / `X <> Null` test for null, and a
    // string literal ending in '*' compared with = or <> is a prefix match, and
    // comparisons bind tighter than not, and, or (`A = Null Or A = 0`).
    bool filterSyntax = false;
    // String comparisons ignore case (Cyrillic included).
    bool caseInsensitive = false;
};

struct Node;

// A parsed expression; cheap to copy (the tree is shared and immutable).
// A blank text gives an empty expression, whose value is Null.
class Expression
{
public:
    Expression();
    static Expression parse(const QString& text, ParseOptions options = {});

    // Null, or the value; comparisons give booleans, Null propagates through
    // arithmetic and makes a comparison false.
    QVariant evaluate(const Resolver& resolver) const;

    const QString& text() const { return m_text; }
    const ParseOptions& options() const { return m_options; }
    // Every identifier the expression reads, each once, in order of appearance.
    QStringList identifiers() const;
    bool isEmpty() const { return !m_root; }

private:
    QString m_text;
    ParseOptions m_options;
    std::shared_ptr<const Node> m_root;
};

} // namespace script
