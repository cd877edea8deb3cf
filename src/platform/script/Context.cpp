/*
 * Looks a name up in the context's own variables first and only then in the outside resolver;
 * calls go only to the outside resolver, and fail without one.
 */
#include "platform/script/Context.h"

namespace script {

bool Context::identifier(const QString& name, QVariant& value) const
{
    if (m_variables.identifier(name, value))
        return true;
    return m_outside && m_outside->identifier(name, value);
}

bool Context::call(const QString& name, const QVariantList& args, QVariant& result) const
{
    return m_outside && m_outside->call(name, args, result);
}

} // namespace script
