#pragma once

#include "platform/script/Context.h"

#include <memory>

namespace script {

struct Program;

// A parsed Pascal-style script: `var` sections, procedures (the event
// handlers), and a main block `begin … end`. Statements: `:=`, `if … then
// … else`, `while … do`, `for … to|downto … do`, `begin … end` and procedure
// calls; expressions as in Expression. Its variables live in the Context it
// runs in, which outlives the run, so handlers called later see them.
class Script
{
public:
    Script();
    static Script parse(const QString& text); // throws ScriptError

    const QString& text() const { return m_text; }
    bool isEmpty() const;
    QStringList procedures() const;
    bool hasProcedure(const QString& name) const;

    // Gives the declared globals their starting values, then runs the main block.
    void run(Context& context) const;
    // Runs one procedure (an event handler) with its arguments.
    void call(Context& context, const QString& procedure, const QVariantList& arguments = {}) const;

private:
    QString m_text;
    std::shared_ptr<const Program> m_program;
};

} // namespace script
