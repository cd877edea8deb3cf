/*
 * Turns script text into a Program. parseProgram reads var sections and procedures in any mix,
 * then an optional main block, and the statement methods build Statement trees while expressions
 * go to the inherited parseExpression. Each method starts at the current token of its construct
 * and consumes what it recognises. fail and failAtCurrent do not return, so a failed expectation
 * ends the parse.
 */
#include "platform/script/StatementParser.h"

namespace script {

namespace {

StatementPtr makeStatement(StatementKind kind, int position)
{
    auto statement = std::make_unique<Statement>();
    statement->kind = kind;
    statement->position = position;
    return statement;
}

} // namespace

const Procedure* Program::procedure(const QString& name) const
{
    // Matches without regard to case and returns the first match, so Foo and FOO name the same
    // procedure.
    for (const Procedure& candidate : procedures)
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

// Uses default ParseOptions, so expressions in statements take the Pascal precedence rather than
// the filter one.
StatementParser::StatementParser(const QString& source) : Parser(source, ParseOptions{}) {}

Program StatementParser::parseProgram()
{
    Program program;
    for (;;) {
        if (acceptKeyword("var")) {
            varSection(program.globals);
        } else if (isKeyword("procedure")) {
            // Keeps the position of the keyword, so a duplicate is reported where its declaration
            // starts. A repeated name fails even when it differs only in case.
            const int position = current().position;
            Procedure parsed = procedure();
            if (program.procedure(parsed.name))
                fail(QStringLiteral("Процедуру '%1' уже оголошено").arg(parsed.name), position);
            program.procedures.push_back(std::move(parsed));
        } else {
            break;
        }
    }
    if (isKeyword("begin")) {
        program.main = block();
        acceptSymbol(".");
    }
    // Anything after the main block fails here, as does a token that starts no var section, no
    // procedure and no main block.
    if (!atEnd())
        failAtCurrent(QStringLiteral("Очікується кінець скрипту"));
    return program;
}

// Name {, Name} : Type ; repeated while names follow.
void StatementParser::varSection(std::vector<Declaration>& declarations)
{
    do {
        std::vector<Declaration> group;
        // Each name keeps its own position. The type is filled in once the group's ': Type ;' is
        // read, so 'A, B: Integer;' yields two Integer declarations.
        do {
            const int position = current().position;
            group.push_back(Declaration{plainName(), {}, position});
        } while (acceptSymbol(","));
        expectSymbol(":");
        const QString type = plainName();
        expectSymbol(";");
        for (Declaration& declaration : group) {
            declaration.type = type;
            declarations.push_back(std::move(declaration));
        }
    } while (current().kind == TokenKind::Name);
}

// procedure Name[(parameters)]; [var …] begin … end;
Procedure StatementParser::procedure()
{
    expectKeyword("procedure");
    Procedure result;
    result.position = current().position;
    result.name = plainName();
    result.parameters = parameterList();
    expectSymbol(";");
    // A procedure may have several var sections before its body, and all of them are gathered into
    // locals.
    while (acceptKeyword("var"))
        varSection(result.locals);
    result.body = block();
    expectSymbol(";");
    return result;
}

// (Sender: TfrxComponent; const A, B: Integer): the names; the types are
// not checked, values pass as they are.
QStringList StatementParser::parameterList()
{
    QStringList names;
    if (!acceptSymbol("("))
        return names;
    // An empty '()' fails, since a name must follow the parenthesis. 'const' is skipped only at
    // the start of a group, and the type name is read and dropped.
    do {
        if (current().kind == TokenKind::Name &&
            current().text.compare(QLatin1String("const"), Qt::CaseInsensitive) == 0)
            advance();
        do {
            names.append(plainName());
        } while (acceptSymbol(","));
        expectSymbol(":");
        plainName();
    } while (acceptSymbol(";"));
    expectSymbol(")");
    return names;
}

StatementPtr StatementParser::statement()
{
    if (isKeyword("begin"))
        return block();
    if (isKeyword("if"))
        return ifStatement();
    if (isKeyword("while"))
        return whileStatement();
    if (isKeyword("for"))
        return forStatement();
    if (current().kind == TokenKind::Name)
        return nameStatement();
    // Yields an Empty statement without consuming the token. This lets a block end with ';' before
    // 'end', and lets an if have an empty branch before 'else'.
    if (isSymbol(";") || isKeyword("end") || isKeyword("else"))
        return makeStatement(StatementKind::Empty, current().position);
    failAtCurrent(QStringLiteral("Очікується оператор"));
}

StatementPtr StatementParser::block()
{
    auto result = makeStatement(StatementKind::Block, current().position);
    expectKeyword("begin");
    do {
        result->body.push_back(statement());
    } while (acceptSymbol(";"));
    expectKeyword("end");
    return result;
}

// Name := expression, or a procedure call Name[(arguments)].
StatementPtr StatementParser::nameStatement()
{
    const int position = current().position;
    const QString name = qualifiedName();
    // The ':=' after the name decides the kind. Without it the name is a procedure call, and
    // argumentList reads its arguments.
    const bool assignment = acceptSymbol(":=");
    auto result = makeStatement(assignment ? StatementKind::Assign : StatementKind::Call, position);
    result->name = name;
    if (assignment)
        result->expressions.push_back(parseExpression());
    else
        result->expressions = argumentList();
    return result;
}

StatementPtr StatementParser::ifStatement()
{
    auto result = makeStatement(StatementKind::If, current().position);
    expectKeyword("if");
    result->expressions.push_back(parseExpression());
    expectKeyword("then");
    result->body.push_back(statement());
    // The inner statement() consumes an else first, so in nested ifs an else belongs to the
    // nearest if.
    if (acceptKeyword("else"))
        result->body.push_back(statement());
    return result;
}

StatementPtr StatementParser::whileStatement()
{
    auto result = makeStatement(StatementKind::While, current().position);
    expectKeyword("while");
    result->expressions.push_back(parseExpression());
    expectKeyword("do");
    result->body.push_back(statement());
    return result;
}

StatementPtr StatementParser::forStatement()
{
    auto result = makeStatement(StatementKind::For, current().position);
    expectKeyword("for");
    result->name = plainName();
    expectSymbol(":=");
    result->expressions.push_back(parseExpression());
    // downTo is true for 'downto'; otherwise 'to' is required. expressions holds the start value
    // and then the limit.
    result->downTo = acceptKeyword("downto");
    if (!result->downTo)
        expectKeyword("to");
    result->expressions.push_back(parseExpression());
    expectKeyword("do");
    result->body.push_back(statement());
    return result;
}

QString StatementParser::plainName()
{
    if (current().kind != TokenKind::Name)
        failAtCurrent(QStringLiteral("Очікується ім'я"));
    const QString name = current().text;
    advance();
    return name;
}

} // namespace script
