/*
 * Maps each root to its own INI file in the user's config folder, with normalised key paths as
 * section names and value names as keys. Every call opens the file afresh through a new IniFile,
 * so no state is kept between calls. Subkeys exist only as sections whose names extend a parent's
 * path after a backslash, and a key counts as present when it or any of its subkeys has a section.
 */
#include "platform/settings/Registry.h"

#include "platform/settings/IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Values may hold any text; line breaks and backslashes are escaped so a
// value stays on its line of the store.
QString escapeValue(const QString& value)
{
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone trailing backslash is kept as it is; an escaped n or r becomes a line break, and
        // any other escaped character stands for itself, so backslash-q gives "q".
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        out += n == QLatin1Char('n')   ? QLatin1Char('\n')
               : n == QLatin1Char('r') ? QLatin1Char('\r')
                                       : n;
    }
    return out;
}

bool isSubKeyOf(const QString& candidate, const QString& key)
{
    // The length check requires a name after the separator: for key "A\B", "a\b\C" is a subkey,
    // but "A\BC" and "A\B" are not.
    return candidate.size() > key.size() + 1 &&
           candidate.startsWith(key + QLatin1Char('\\'), Qt::CaseInsensitive);
}

} // namespace

Registry::Registry(Root root) : m_root(root) {}

QString Registry::storeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Vorn2");
}

QString Registry::storeFile() const
{
    return storeFolder() + (m_root == Root::LocalMachine ? QLatin1String("/machine.ini")
                                                         : QLatin1String("/user.ini"));
}

QString Registry::normaliseKey(const QString& key)
{
    // " /SOFTWARE/App/ " becomes "SOFTWARE\App": the text is trimmed, slashes become backslashes,
    // and outer backslashes are removed.
    QString k = key.trimmed();
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k;
}

bool Registry::keyExists(const QString& key) const
{
    const QString k = normaliseKey(key);
    const IniFile ini(storeFile());
    for (const QString& section : ini.readSections())
        if (section.compare(k, Qt::CaseInsensitive) == 0 || isSubKeyOf(section, k))
            return true;
    return false;
}

bool Registry::valueExists(const QString& key, const QString& name) const
{
    return IniFile(storeFile()).valueExists(normaliseKey(key), name);
}

QString Registry::readString(const QString& key, const QString& name, const QString& def) const
{
    const IniFile ini(storeFile());
    const QString k = normaliseKey(key);
    // Testing for presence first tells a stored empty text apart from a missing value, which gives
    // def.
    if (!ini.valueExists(k, name))
        return def;
    return unescapeValue(ini.readString(k, name, QString()));
}

bool Registry::writeString(const QString& key, const QString& name, const QString& value)
{
    if (!QDir().mkpath(storeFolder()))
        return false;
    IniFile ini(storeFile());
    // Escaping is needed because the INI layer refuses values that hold line breaks.
    return ini.writeString(normaliseKey(key), name, escapeValue(value));
}

bool Registry::createKey(const QString& key)
{
    if (!QDir().mkpath(storeFolder()))
        return false;
    IniFile ini(storeFile());
    return ini.ensureSection(normaliseKey(key));
}

bool Registry::deleteValue(const QString& key, const QString& name)
{
    IniFile ini(storeFile());
    return ini.deleteKey(normaliseKey(key), name);
}

bool Registry::deleteKey(const QString& key)
{
    const QString k = normaliseKey(key);
    IniFile ini(storeFile());
    bool ok = true;
    for (const QString& section : ini.readSections())
        if (section.compare(k, Qt::CaseInsensitive) == 0 || isSubKeyOf(section, k))
            ok = ini.eraseSection(section) && ok;
    return ok;
}

QStringList Registry::valueNames(const QString& key) const
{
    return IniFile(storeFile()).readSection(normaliseKey(key));
}

QStringList Registry::subKeys(const QString& key) const
{
    const QString k = normaliseKey(key);
    QStringList names;
    for (const QString& section : IniFile(storeFile()).readSections()) {
        if (!isSubKeyOf(section, k))
            continue;
        // The child is the first segment after the key and its separator. For key "A", the
        // sections "A\B\C" and "a\b" give one entry, spelled "B" as first met.
        const QString child = section.mid(k.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (!names.contains(child, Qt::CaseInsensitive))
            names.append(child);
    }
    return names;
}
