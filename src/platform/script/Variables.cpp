/*
 * Holds script variables in a hash keyed by the case-folded name, each entry keeping the spelling
 * it was first set with. Every lookup passes through key(), which caches the fold of each spelling
 * so that a repeated name is folded only once.
 */
#include "platform/script/Variables.h"

namespace script {

QString Variables::key(const QString& name) const
{
    constexpr qsizetype kept = 4096; // spellings; a script names far fewer
    auto found = m_keys.constFind(name);
    if (found != m_keys.cend())
        return *found;
    // Past 4096 cached spellings the whole cache is dropped and refilled on demand; the entries
    // keep their own folded keys, so no variable is lost.
    if (m_keys.size() >= kept)
        m_keys.clear();
    return *m_keys.insert(name, name.toCaseFolded());
}

void Variables::set(const QString& name, const QVariant& value)
{
    const QString folded = key(name);
    auto found = m_entries.find(folded);
    // An existing entry takes only the new value, so "Total" set after "TOTAL" is still listed as
    // "TOTAL".
    if (found == m_entries.end())
        m_entries.insert(folded, Entry{name, value});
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
