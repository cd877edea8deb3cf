/*
 * Builds expression trees by recursive descent with one token of lookahead. The constructor loads
 * the first token into m_token, and each accept or advance replaces it with the lexer's next
 * token. In Pascal mode comparison is the top rung, with or at the additive level, and at the
 * multiplicative level, and not on a single factor. With filterSyntax, or, and and not sit above
 * comparison. Filter equalities pass through filterTest, which turns Null and trailing-'*'
 * literals into NullTest and PrefixMatch nodes.
 */
#include "platform/script/Parser.h"

#include "platform/script/ScriptError.h"

namespace script {

bool isComparison(Operator op)
{
    // Needs the comparison operators declared together from Equal to GreaterEqual.
    return op >= Operator::Equal && op <= Operator::GreaterEqual;
}

NodePtr makeNode(NodeKind kind, int position)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->position = position;
    return node;
}

NodePtr makeOperation(Operator op, int position, NodePtr left, NodePtr right)
{
    // A null right operand makes a one-child Unary node.
    auto node = makeNode(right ? NodeKind::Binary : NodeKind::Unary, position);
    node->op = op;
    node->children.push_back(std::move(left));
    if (right)
        node->children.push_back(std::move(right));
    return node;
}

namespace {

NodePtr makeConstant(const QVariant& value, int position)
{
    auto node = makeNode(NodeKind::Constant, position);
    node->value = value;
    return node;
}

bool isNullLiteral(const Node& node)
{
    // Only the Null keyword gives an invalid value; nil is integer 0 and is not treated as a null
    // test.
    return node.kind == NodeKind::Constant && !node.value.isValid();
}

bool isPrefixLiteral(const Node& node)
{
    // Only string literals count: 'abc*' matches, but a name whose value is such a text does not.
    return node.kind == NodeKind::Constant && node.value.typeId() == QMetaType::QString &&
           node.value.toString().endsWith(QLatin1Char('*'));
}

} // namespace

Parser::Parser(const QString& source, ParseOptions options) : m_lexer(source), m_options(options)
{
    advance();
}

void Parser::advance()
{
    m_token = m_lexer.next();
}

bool Parser::isKeyword(const char* lowerText) const
{
    return m_token.kind == TokenKind::Keyword && m_token.text == QLatin1String(lowerText);
}

bool Parser::isSymbol(const char* text) const
{
    return m_token.kind == TokenKind::Symbol && m_token.text == QLatin1String(text);
}

bool Parser::acceptKeyword(const char* lowerText)
{
    if (!isKeyword(lowerText))
        return false;
    advance();
    return true;
}

bool Parser::acceptSymbol(const char* text)
{
    if (!isSymbol(text))
        return false;
    advance();
    return true;
}

void Parser::expectSymbol(const char* text)
{
    if (!acceptSymbol(text))
        failAtCurrent(QStringLiteral("Очікується '%1'").arg(QLatin1String(text)));
}

void Parser::expectKeyword(const char* lowerText)
{
    if (!acceptKeyword(lowerText))
        failAtCurrent(QStringLiteral("Очікується '%1'").arg(QLatin1String(lowerText)));
}

void Parser::fail(const QString& problem, int position) const
{
    throw ScriptError(problem, m_lexer.source(), position);
}

void Parser::failAtCurrent(const QString& problem) const
{
    // Appends either a note that the text ended or the current token's text, so the message shows
    // what was found instead.
    fail(atEnd() ? problem + QStringLiteral(", а текст закінчився")
                 : problem + QStringLiteral(", а знайдено '%1'").arg(currentText()),
         m_token.position);
}

QString Parser::currentText() const
{
    switch (m_token.kind) {
    case TokenKind::String:
    case TokenKind::Number:
        return m_token.text;
    case TokenKind::QuotedName:
        // Quoted names lost their quotes in the lexer, so the quotes are put back for the message.
        return QLatin1Char('"') + m_token.text + QLatin1Char('"');
    default:
        return m_token.text;
    }
}

void Parser::expectEnd()
{
    if (!atEnd())
        failAtCurrent(QStringLiteral("Очікується кінець виразу"));
}

NodePtr Parser::parseExpression()
{
    return m_options.filterSyntax ? filterOr() : comparison();
}

// operand {operator operand}, grouped to the left.
NodePtr Parser::leftChain(Operator (Parser::*operatorHere)() const, NodePtr (Parser::*operand)())
{
    NodePtr left = (this->*operand)();
    for (Operator op = (this->*operatorHere)(); op != Operator::None;
         op = (this->*operatorHere)()) {
        // The node takes the operator's position. The loop groups to the left, so a - b - c
        // becomes (a - b) - c.
        const int position = m_token.position;
        advance();
        left = makeOperation(op, position, std::move(left), (this->*operand)());
    }
    return left;
}

NodePtr Parser::filterOr()
{
    return leftChain(&Parser::orOperator, &Parser::filterAnd);
}

NodePtr Parser::filterAnd()
{
    return leftChain(&Parser::andOperator, &Parser::filterNot);
}

NodePtr Parser::filterNot()
{
    if (!isKeyword("not"))
        return comparison();
    const int position = m_token.position;
    advance();
    // Recursing allows not not X. Here not applies to a whole comparison, so not A = 1 negates A =
    // 1.
    return makeOperation(Operator::Not, position, filterNot());
}

// One comparison at most: Pascal does not chain `a < b < c`.
NodePtr Parser::comparison()
{
    NodePtr left = additive();
    const Operator op = comparisonOperator();
    // A second comparison operator stays unconsumed. In Pascal mode, A = 1 or B = 2 takes 1 or B
    // as the right operand and leaves the second = for the caller, where expectEnd or a closing
    // expectSymbol rejects it.
    if (op == Operator::None)
        return left;
    const int position = m_token.position;
    advance();
    NodePtr right = additive();
    if (m_options.filterSyntax && (op == Operator::Equal || op == Operator::NotEqual))
        return filterTest(op, position, std::move(left), std::move(right));
    return makeOperation(op, position, std::move(left), std::move(right));
}

// `X = Null` and `X = 'abc*'` of the filter syntax.
NodePtr Parser::filterTest(Operator op, int position, NodePtr left, NodePtr right)
{
    if (isNullLiteral(*left) || isNullLiteral(*right) || isPrefixLiteral(*left) ||
        isPrefixLiteral(*right)) {
        // The right side is checked first, so when both sides are such literals the right one is
        // taken as the literal.
        const bool literalOnRight = isNullLiteral(*right) || isPrefixLiteral(*right);
        NodePtr literal = literalOnRight ? std::move(right) : std::move(left);
        NodePtr operand = literalOnRight ? std::move(left) : std::move(right);
        const bool nullTest = isNullLiteral(*literal);
        auto node = makeNode(nullTest ? NodeKind::NullTest : NodeKind::PrefixMatch, position);
        node->op = op;
        // Drops the '*': Name <> 'Ab*' becomes a PrefixMatch with op NotEqual and value Ab.
        if (!nullTest)
            node->value = literal->value.toString().chopped(1);
        node->children.push_back(std::move(operand));
        return node;
    }
    return makeOperation(op, position, std::move(left), std::move(right));
}

NodePtr Parser::additive()
{
    return leftChain(&Parser::additiveOperator, &Parser::multiplicative);
}

NodePtr Parser::multiplicative()
{
    return leftChain(&Parser::multiplicativeOperator, &Parser::factor);
}

NodePtr Parser::factor()
{
    const int position = m_token.position;
    // Unary minus binds to one factor, so -a * b is (-a) * b; a plus sign adds no node.
    if (acceptSymbol("-"))
        return makeOperation(Operator::Negate, position, factor());
    if (acceptSymbol("+"))
        return factor();
    // In Pascal mode not takes only a factor, so not A = B compares (not A) with B.
    if (!m_options.filterSyntax && acceptKeyword("not"))
        return makeOperation(Operator::Not, position, factor());
    return primary();
}

NodePtr Parser::primary()
{
    const Token token = m_token;
    switch (token.kind) {
    case TokenKind::Number:
    case TokenKind::String:
        advance();
        return makeConstant(token.value, token.position);
    case TokenKind::Name:
        return nameOrCall();
    case TokenKind::Keyword:
        if (token.text == QLatin1String("null") || token.text == QLatin1String("true") ||
            token.text == QLatin1String("false") || token.text == QLatin1String("nil")) {
            advance();
            if (token.text == QLatin1String("null"))
                return makeConstant(QVariant(), token.position);
            if (token.text == QLatin1String("nil"))
                return makeConstant(QVariant(qlonglong(0)), token.position);
            return makeConstant(QVariant(token.text == QLatin1String("true")), token.position);
        }
        break;
    case TokenKind::Symbol:
        if (token.text == QLatin1String("(")) {
            advance();
            // Parentheses restart at the top rung of the current mode, so grouping keeps filter
            // precedence.
            NodePtr inner = parseExpression();
            expectSymbol(")");
            return inner;
        }
        if (token.text == QLatin1String("<"))
            return angleName(token.position);
        break;
    default:
        break;
    }
    // Also reached for keywords such as begin, or symbols such as ')', that cannot start a value.
    failAtCurrent(QStringLiteral("Очікується значення"));
}

// Name, Module.Dataset.Field or Dataset."Field".
QString Parser::qualifiedName()
{
    if (m_token.kind != TokenKind::Name)
        failAtCurrent(QStringLiteral("Очікується ім'я"));
    QString name = m_token.text;
    advance();
    while (acceptSymbol(".")) {
        // Only the first part must be a plain name; later parts may be quoted, and keywords are
        // never accepted. Dataset."Field" yields Dataset.Field.
        if (m_token.kind != TokenKind::Name && m_token.kind != TokenKind::QuotedName)
            failAtCurrent(QStringLiteral("Очікується ім'я"));
        name += QLatin1Char('.') + m_token.text;
        advance();
    }
    return name;
}

// ( expression {, expression} ), or nothing when no parenthesis follows.
std::vector<NodePtr> Parser::argumentList()
{
    std::vector<NodePtr> arguments;
    // Both no parenthesis and () give an empty list. nameOrCall has already chosen Call by the
    // '(', so Now() is a Call and Now is an Identifier.
    if (!acceptSymbol("(") || acceptSymbol(")"))
        return arguments;
    do {
        arguments.push_back(parseExpression());
    } while (acceptSymbol(","));
    expectSymbol(")");
    return arguments;
}

NodePtr Parser::nameOrCall()
{
    const int position = m_token.position;
    const QString name = qualifiedName();
    auto node = makeNode(isSymbol("(") ? NodeKind::Call : NodeKind::Identifier, position);
    node->name = name;
    node->children = argumentList();
    return node;
}

// <Dataset."Field">: the name as report templates write it, quotes dropped.
NodePtr Parser::angleName(int position)
{
    // m_token is the '<' and the lexer stands just past it, so readUntil reads the raw text up to
    // '>'. For example, < Dataset."Field" > gives Dataset.Field, and advance then loads the token
    // after '>'.
    const QString raw = m_lexer.readUntil(QLatin1Char('>'));
    QString name = raw.trimmed();
    name.remove(QLatin1Char('"'));
    if (name.isEmpty())
        fail(QStringLiteral("Очікується ім'я"), position + 1);
    advance();
    auto node = makeNode(NodeKind::Identifier, position);
    node->name = name;
    return node;
}

Operator Parser::orOperator() const
{
    return isKeyword("or") ? Operator::Or : Operator::None;
}

Operator Parser::andOperator() const
{
    return isKeyword("and") ? Operator::And : Operator::None;
}

Operator Parser::additiveOperator() const
{
    if (isSymbol("+"))
        return Operator::Add;
    if (isSymbol("-"))
        return Operator::Subtract;
    // In filter mode or is taken by filterOr above comparisons instead, and and is likewise taken
    // by filterAnd.
    if (!m_options.filterSyntax && isKeyword("or"))
        return Operator::Or;
    return Operator::None;
}

Operator Parser::multiplicativeOperator() const
{
    if (isSymbol("*"))
        return Operator::Multiply;
    if (isSymbol("/"))
        return Operator::Divide;
    if (isKeyword("div"))
        return Operator::IntDivide;
    if (isKeyword("mod"))
        return Operator::Modulo;
    if (!m_options.filterSyntax && isKeyword("and"))
        return Operator::And;
    return Operator::None;
}

Operator Parser::comparisonOperator() const
{
    // <> and <= arrive as single tokens from the lexer, so each table entry matches the whole
    // token text.
    if (m_token.kind != TokenKind::Symbol)
        return Operator::None;
    static const std::pair<const char*, Operator> table[] = {
        {"=", Operator::Equal},   {"<>", Operator::NotEqual},  {"<", Operator::Less},
        {">", Operator::Greater}, {"<=", Operator::LessEqual}, {">=", Operator::GreaterEqual},
    };
    for (const auto& [text, op] : table)
        if (m_token.text == QLatin1String(text))
            return op;
    return Operator::None;
}

} // namespace script
