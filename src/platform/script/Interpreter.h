#pragma once

#include "platform/script/Context.h"
#include "platform/script/Statements.h"

namespace script {

// Runs the statements of a parsed script against a context. Names are looked
// up in the running procedure's locals, then in the context.
class Interpreter
{
public:
    Interpreter(const Program& program, Context& context, const QString& source);

    // Gives every global the script declares the starting value of its type.
    void declareGlobals();
    void runMain();
    // position: where the call is written, or -1 for a call from the program.
    void callProcedure(const QString& name, const QVariantList& arguments, int position);

private:
    class Scope;

    void execute(const Statement& statement, Scope& scope);
    void assign(const Statement& statement, Scope& scope);
    void call(const Statement& statement, Scope& scope);
    void loop(const Statement& statement, Scope& scope);
    QVariant evaluate(const Node& node, const Scope& scope) const;
    bool condition(const Node& node, const Scope& scope) const;
    qint64 bound(const Node& node, const Scope& scope) const;
    [[noreturn]] void fail(const QString& problem, int position) const;

    const Program& m_program;
    Context& m_context;
    const QString& m_source;
    int m_depth = 0;
};

// The starting value of a variable of a declared type: 0, 0.0, False, ''
// or Null (Variant and object types).
QVariant defaultValue(const QString& type);

} // namespace script
