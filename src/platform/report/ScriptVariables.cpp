/*
 * Keeps each value in the script's own variable store and its type name in a side table keyed by
 * case-folded name, so add and remove change both together.
 */
#include "platform/report/ScriptVariables.h"

namespace report {

void ScriptVariables::add(const QString& name, const QString& type, const QVariant& value)
{
    m_variables.set(name, value);
    m_types.insert(name.toCaseFolded(), type);
}

void ScriptVariables::set(const QString& name, const QVariant& value)
{
    // An existing variable keeps its recorded type, which stays empty if the script declared it;
    // only a missing name gets "String".
    if (contains(name))
        m_variables.set(name, value);
    else
        add(name, QStringLiteral("String"), value);
}

void ScriptVariables::remove(const QString& name)
{
    m_variables.remove(name);
    m_types.remove(name.toCaseFolded());
}

} // namespace report
