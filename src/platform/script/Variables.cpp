#include "platform/script/Variables.h"

namespace script {

void Variables::set(const QString& name, const QVariant& value)
{
    auto found = m_entries.find(key(name));
    if (found == m_entries.end())
        m_entries.insert(key(name), Entry{name, value});
    else
        found->value = value;
}

bool Variables::contains(const QString& name) const
{
    return m_entries.contains(key(name));
}

QVariant Variables::value(const QString& name) const
{
    return m_entries.value(key(name)).value;
}

void Variables::remove(const QString& name)
{
    m_entries.remove(key(name));
}

void Variables::clear()
{
    m_entries.clear();
}

QStringList Variables::names() const
{
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    result.sort(Qt::CaseInsensitive);
    return result;
}

bool Variables::identifier(const QString& name, QVariant& value) const
{
    const auto found = m_entries.constFind(key(name));
    if (found == m_entries.constEnd())
        return false;
    value = found->value;
    return true;
}

} // namespace script
