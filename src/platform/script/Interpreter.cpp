/*
 * Executes a parsed Program statement by statement against a Context. Each run of the main block
 * or of a procedure gets its own Scope. The Scope layers that call's parameters and locals over
 * the context's variables and forwards function calls to the context. Expressions inside
 * statements go to an Evaluator over that scope. Assignments succeed only on existing variables,
 * so globals must be declared through declareGlobals before statements assign them. m_depth counts
 * the procedure bodies running at once to cap recursion.
 */
#include "platform/script/Interpreter.h"

#include "platform/script/Evaluator.h"
#include "platform/script/Values.h"

namespace script {

namespace {

// Deep enough for any template; stops runaway recursion before the stack does.
constexpr int maximumCallDepth = 200;

} // namespace

QVariant defaultValue(const QString& type)
{
    static const QStringList integers = {"byte",   "word",     "integer",  "longint", "cardinal",
                                         "tcolor", "smallint", "shortint", "int64"};
    static const QStringList floats = {"real",     "single", "double", "extended",
                                       "currency", "tdate",  "ttime",  "tdatetime"};
    static const QStringList texts = {"string", "char", "widestring", "ansistring"};
    // Type names match in any case, and an unlisted type (Variant, objects) gives Null. Strings
    // start as an empty but non-null QString, which differs from Null.
    const QString lower = type.toLower();
    if (integers.contains(lower))
        return qlonglong(0);
    if (floats.contains(lower))
        return 0.0;
    if (texts.contains(lower))
        return QString(QLatin1String(""));
    if (lower == QLatin1String("boolean"))
        return false;
    return {};
}

// A procedure's locals (none in the main block) in front of the context.
class Interpreter::Scope : public Resolver
{
public:
    explicit Scope(Context& context) : m_context(context) {}

    Variables& locals() { return m_locals; }

    bool identifier(const QString& name, QVariant& value) const override
    {
        // Locals shadow context variables of the same name.
        return m_locals.identifier(name, value) || m_context.identifier(name, value);
    }

    bool call(const QString& name, const QVariantList& args, QVariant& result) const override
    {
        // Only the context's functions are reached here; script procedures are resolved by
        // Interpreter::call before this.
        return m_context.call(name, args, result);
    }

    // False when no variable of that name exists.
    bool assign(const QString& name, const QVariant& value)
    {
        // Assignment never creates a variable: a name found in neither place returns false, and
        // the caller reports it.
        Variables& target = m_locals.contains(name) ? m_locals : m_context.variables();
        if (!target.contains(name))
            return false;
        target.set(name, value);
        return true;
    }

private:
    Context& m_context;
    Variables m_locals;
};

Interpreter::Interpreter(const Program& program, Context& context, const QString& source)
    : m_program(program), m_context(context), m_source(source)
{}

void Interpreter::fail(const QString& problem, int position) const
{
    throw ScriptError(problem, m_source, position);
}

void Interpreter::declareGlobals()
{
    for (const Declaration& global : m_program.globals)
        m_context.variables().set(global.name, defaultValue(global.type));
}

void Interpreter::runMain()
{
    if (!m_program.main)
        return;
    Scope scope(m_context);
    execute(*m_program.main, scope);
}

void Interpreter::callProcedure(const QString& name, const QVariantList& arguments, int position)
{
    const Procedure* procedure = m_program.procedure(name);
    if (!procedure)
        fail(QStringLiteral("Невідома процедура '%1'").arg(name), position);
    if (arguments.size() != procedure->parameters.size())
        fail(QStringLiteral("Неправильна кількість параметрів процедури '%1'").arg(procedure->name),
             position);
    // Checked before the increment, so at most 200 procedure bodies are active at once.
    if (m_depth >= maximumCallDepth)
        fail(QStringLiteral("Надто глибока вкладеність викликів процедури '%1'")
                 .arg(procedure->name),
             position);
    Scope scope(m_context);
    // Arguments bind to parameters by position, then the declared locals get their type's starting
    // value.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        scope.locals().set(procedure->parameters.at(i), arguments.at(i));
    for (const Declaration& local : procedure->locals)
        scope.locals().set(local.name, defaultValue(local.type));
    ++m_depth;
    try {
        execute(*procedure->body, scope);
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
}

void Interpreter::execute(const Statement& statement, Scope& scope)
{
    switch (statement.kind) {
    case StatementKind::Empty:
        break;
    case StatementKind::Block:
        for (const StatementPtr& inner : statement.body)
            execute(*inner, scope);
        break;
    case StatementKind::Assign:
        assign(statement, scope);
        break;
    case StatementKind::Call:
        call(statement, scope);
        break;
    case StatementKind::If:
        // body[1], when present, is the else branch.
        if (condition(*statement.expressions.at(0), scope))
            execute(*statement.body.at(0), scope);
        else if (statement.body.size() > 1)
            execute(*statement.body.at(1), scope);
        break;
    case StatementKind::While:
        while (condition(*statement.expressions.at(0), scope))
            execute(*statement.body.at(0), scope);
        break;
    case StatementKind::For:
        loop(statement, scope);
        break;
    }
}

void Interpreter::assign(const Statement& statement, Scope& scope)
{
    const QVariant value = evaluate(*statement.expressions.at(0), scope);
    if (!scope.assign(statement.name, value))
        fail(QStringLiteral("Невідома змінна '%1'").arg(statement.name), statement.position);
}

// The script's own procedure, else one of the program's.
void Interpreter::call(const Statement& statement, Scope& scope)
{
    QVariantList arguments;
    for (const NodePtr& argument : statement.expressions)
        arguments.append(evaluate(*argument, scope));
    // A script procedure of that name takes precedence over a context function. The arguments are
    // already evaluated either way, and any function result is dropped.
    if (m_program.procedure(statement.name)) {
        callProcedure(statement.name, arguments, statement.position);
        return;
    }
    QVariant ignored;
    if (!scope.call(statement.name, arguments, ignored))
        fail(QStringLiteral("Невідома процедура '%1'").arg(statement.name), statement.position);
}

// Bounds are taken once; the variable runs through them inclusive.
void Interpreter::loop(const Statement& statement, Scope& scope)
{
    const qint64 first = bound(*statement.expressions.at(0), scope);
    const qint64 last = bound(*statement.expressions.at(1), scope);
    // An empty range runs nothing and leaves the variable unchanged, e.g. for i := 1 to 0.
    if (statement.downTo ? first < last : first > last)
        return;
    const qint64 step = statement.downTo ? -1 : 1;
    for (qint64 value = first;; value += step) {
        if (!scope.assign(statement.name, qlonglong(value)))
            fail(QStringLiteral("Невідома змінна '%1'").arg(statement.name), statement.position);
        execute(*statement.body.at(0), scope);
        // The loop stops on value == last after the body instead of testing past last, so a bound
        // at the qint64 limit cannot overflow. The variable is reassigned on each pass, so a body
        // that changes it does not change the count. For example, for i := 3 downto 1 runs 3, 2, 1
        // and leaves i at 1.
        if (value == last)
            break;
    }
}

QVariant Interpreter::evaluate(const Node& node, const Scope& scope) const
{
    // String comparisons in script statements are always case-sensitive.
    return Evaluator(scope, m_source, Qt::CaseSensitive).evaluate(node);
}

// Null counts as False.
bool Interpreter::condition(const Node& node, const Scope& scope) const
{
    const QVariant value = evaluate(node, scope);
    const values::Kind kind = values::kindOf(value);
    if (kind == values::Kind::Null)
        return false;
    // Any other non-boolean is an error naming the value's type, e.g. if 1 then.
    if (kind != values::Kind::Boolean)
        fail(QStringLiteral("Очікується логічне значення, а отримано %1")
                 .arg(values::typeName(value)),
             node.position);
    return value.toBool();
}

qint64 Interpreter::bound(const Node& node, const Scope& scope) const
{
    const QVariant value = evaluate(node, scope);
    // Floats are rejected too, so for i := 1.0 to 3 fails here.
    if (values::kindOf(value) != values::Kind::Integer)
        fail(QStringLiteral("Очікується ціле число, а отримано %1").arg(values::typeName(value)),
             node.position);
    return value.toLongLong();
}

} // namespace script
