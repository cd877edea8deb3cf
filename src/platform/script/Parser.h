#pragma once

#include "platform/script/Ast.h"
#include "platform/script/Expression.h"
#include "platform/script/Lexer.h"

namespace script {

// Recursive-descent parser of expressions. Pascal precedence by default
// (not > * / div mod and > + - or > comparisons); with the filter syntax the
// dataset filters' precedence instead (comparisons > not > and > or), so that
// `A = Null Or A = 0` reads as two tests. A statement parser builds on it.
class Parser
{
public:
    Parser(const QString& source, ParseOptions options);

    NodePtr parseExpression();
    bool atEnd() const { return m_token.kind == TokenKind::End; }
    // Fails unless the whole source has been read.
    void expectEnd();

protected:
    const Token& current() const { return m_token; }
    void advance();
    bool isKeyword(const char* lowerText) const;
    bool isSymbol(const char* text) const;
    bool acceptKeyword(const char* lowerText);
    bool acceptSymbol(const char* text);
    void expectSymbol(const char* text);
    void expectKeyword(const char* lowerText);
    [[noreturn]] void fail(const QString& problem, int position) const;
    [[noreturn]] void failAtCurrent(const QString& problem) const;
    QString currentText() const;
    QString qualifiedName();
    std::vector<NodePtr> argumentList();

    Lexer m_lexer;
    Token m_token;
    ParseOptions m_options;

private:
    NodePtr filterOr();
    NodePtr filterAnd();
    NodePtr filterNot();
    NodePtr comparison();
    NodePtr additive();
    NodePtr multiplicative();
    NodePtr factor();
    NodePtr primary();
    NodePtr nameOrCall();
    NodePtr angleName(int position);
    NodePtr filterTest(Operator op, int position, NodePtr left, NodePtr right);
    NodePtr leftChain(Operator (Parser::*operatorHere)() const, NodePtr (Parser::*operand)());
    Operator orOperator() const;
    Operator andOperator() const;
    Operator additiveOperator() const;
    Operator multiplicativeOperator() const;
    Operator comparisonOperator() const;
};

NodePtr makeNode(NodeKind kind, int position);
NodePtr makeOperation(Operator op, int position, NodePtr left, NodePtr right = {});

} // namespace script
