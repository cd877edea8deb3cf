#pragma once

#include "platform/script/Ast.h"

#include <QStringList>

namespace script {

enum class StatementKind
{
    Empty,
    Block,  // body = the statements
    Assign, // name := expressions[0]
    Call,   // name(expressions...)
    If,     // expressions[0]; body[0] then, body[1] else (optional)
    While,  // expressions[0]; body[0]
    For,    // name := expressions[0] to/downto expressions[1]; body[0]
};

struct Statement;
using StatementPtr = std::unique_ptr<Statement>;

struct Statement
{
    StatementKind kind = StatementKind::Empty;
    int position = 0;
    QString name;
    bool downTo = false;
    std::vector<NodePtr> expressions;
    std::vector<StatementPtr> body;
};

// `Name: Type` of a var section; the type gives the starting value.
struct Declaration
{
    QString name;
    QString type;
    int position = 0;
};

struct Procedure
{
    QString name;
    int position = 0;
    QStringList parameters;
    std::vector<Declaration> locals;
    StatementPtr body;
};

// A whole script: global declarations, procedures, and the main block.
struct Program
{
    std::vector<Declaration> globals;
    std::vector<Procedure> procedures;
    StatementPtr main; // null when the script has no main block

    const Procedure* procedure(const QString& name) const;
};

} // namespace script
