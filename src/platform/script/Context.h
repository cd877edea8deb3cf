#pragma once

#include "platform/script/Variables.h"

namespace script {

// What a script runs against, kept between runs: its variables (set by the
// program or declared by the script) and the outside resolver that gives the
// program's names and functions (datasets, report functions).
class Context : public Resolver
{
public:
    explicit Context(const Resolver* outside = nullptr) : m_outside(outside) {}

    Variables& variables() { return m_variables; }
    const Variables& variables() const { return m_variables; }
    void setOutside(const Resolver* outside) { m_outside = outside; }

    // The context's variables first, then the outside names.
    bool identifier(const QString& name, QVariant& value) const override;
    bool call(const QString& name, const QVariantList& args, QVariant& result) const override;

private:
    Variables m_variables;
    const Resolver* m_outside = nullptr;
};

} // namespace script
