/*
 * Wraps parsing and running of a script. parse runs StatementParser over the text and keeps the
 * resulting Program behind a shared pointer. run and call each build a fresh Interpreter over that
 * Program, the given Context and the text.
 */
#include "platform/script/Script.h"

#include "platform/script/Interpreter.h"
#include "platform/script/StatementParser.h"

namespace script {

// Starts from an empty Program, so a default Script reports isEmpty and never holds a null
// program.
Script::Script() : m_program(std::make_shared<Program>()) {}

Script Script::parse(const QString& text)
{
    Script script;
    script.m_text = text;
    script.m_program = std::make_shared<Program>(StatementParser(text).parseProgram());
    return script;
}

bool Script::isEmpty() const
{
    return m_program->globals.empty() && m_program->procedures.empty() && !m_program->main;
}

QStringList Script::procedures() const
{
    QStringList names;
    for (const Procedure& procedure : m_program->procedures)
        names.append(procedure.name);
    return names;
}

bool Script::hasProcedure(const QString& name) const
{
    return m_program->procedure(name) != nullptr;
}

void Script::run(Context& context) const
{
    Interpreter interpreter(*m_program, context, m_text);
    interpreter.declareGlobals();
    interpreter.runMain();
}

void Script::call(Context& context, const QString& procedure, const QVariantList& arguments) const
{
    Interpreter(*m_program, context, m_text).callProcedure(procedure, arguments, -1);
}

} // namespace script
