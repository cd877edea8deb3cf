#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace script {

enum class NodeKind
{
    Constant,    // value
    Identifier,  // name
    Call,        // name, children = arguments
    Unary,       // op, children[0]
    Binary,      // op, children[0], children[1]
    NullTest,    // filter `X = Null` (op Equal) / `X <> Null` (op NotEqual), children[0]
    PrefixMatch, // filter `X = 'abc*'` (op Equal / NotEqual), value = prefix, children[0]
};

enum class Operator
{
    None,
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Modulo,
    And,
    Or,
    Not,
    Negate,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

// One node of a parsed expression; position is the offset in the source of
// the token that the node stands for (the operator of an operation).
struct Node
{
    NodeKind kind = NodeKind::Constant;
    int position = 0;
    Operator op = Operator::None;
    QVariant value;
    QString name;
    std::vector<NodePtr> children;
};

bool isComparison(Operator op);

} // namespace script
