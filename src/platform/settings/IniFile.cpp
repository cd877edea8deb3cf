/*
 * Keeps an INI file's sections and entries in memory in file order, reloading them before each
 * read or write whenever the file's modification time or size differs from what was last loaded or
 * saved. Lookups of sections and keys ignore case and return pointers into the lists, so a write
 * changes the loaded entry in place and then rewrites the whole file through a save file. save
 * records the new time and size, so the program's own writes do not cause a reload.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reloadIfChanged();
}

void IniFile::reloadIfChanged() const
{
    // Another instance or process may have written the file since it was read.
    const QFileInfo info(m_path);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // An unchanged time and size skip the reload. With no file (size -1) it still reloads when
    // sections are held, so sections added in memory while the file is absent, as after a failed
    // save, are dropped.
    if (stamp == m_loadedStamp && size == m_loadedSize && (size >= 0 || m_sections.isEmpty()))
        return;
    m_loadedStamp = stamp;
    m_loadedSize = size;
    m_sections.clear();
    QFile file(m_path);
    // An unreadable file leaves no sections but keeps its recorded time and size, so it is not
    // read again until the file changes.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        // A repeated section header reopens the first section of that name, so the two are merged.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before the first header and lines without '=' are skipped; the key ends at the
        // first '=', so "a=b=c" gives key "a" and value "b=c".
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Of duplicate keys in a section, the first one read wins.
        if (!findEntry(*current, key))
            current->entries.append(Entry{key, line.mid(eq + 1).trimmed()});
    }
}

IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Entry* IniFile::findEntry(Section& section, const QString& key)
{
    for (Entry& e : section.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool IniFile::save()
{
    QString text;
    for (const Section& s : std::as_const(m_sections)) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes a temporary file in the target's folder and renames it on commit, so the
    // folder must exist, and a failed write leaves the old file whole.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    const QFileInfo info(m_path);
    m_loadedStamp = info.lastModified();
    m_loadedSize = info.size();
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    reloadIfChanged();
    Section* s = findSection(section);
    Entry* e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString text = readString(section, key, QString());
    bool ok = false;
    // A "0x" prefix in either case reads hex: "0x1F" gives 31. Empty, missing or non-numeric text
    // gives def.
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok);
    return ok ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero integer is true; text that is not an integer, such as "yes", gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Reloading first keeps the entries another process wrote since the last read, which the full
    // rewrite would otherwise erase.
    reloadIfChanged();
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false; // one line per value; a line break would corrupt the file
    Section* s = findSection(section);
    if (!s) {
        // A new section goes at the end of the file, and a new key at the end of its section.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    if (Entry* e = findEntry(*s, key))
        e->value = value;
    else
        s->entries.append(Entry{key, value});
    return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::readSections() const
{
    reloadIfChanged();
    QStringList names;
    for (const Section& s : std::as_const(m_sections))
        names.append(s.name);
    return names;
}

QStringList IniFile::readSection(const QString& section) const
{
    reloadIfChanged();
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            keys.append(e.key);
    return keys;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    reloadIfChanged();
    QStringList lines;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            lines.append(e.key + QLatin1Char('=') + e.value);
    return lines;
}

bool IniFile::sectionExists(const QString& section) const
{
    reloadIfChanged();
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    reloadIfChanged();
    Section* s = findSection(section);
    return s && findEntry(*s, key);
}

bool IniFile::ensureSection(const QString& section)
{
    reloadIfChanged();
    if (findSection(section))
        return true;
    m_sections.append(Section{section, {}});
    return save();
}

bool IniFile::eraseSection(const QString& section)
{
    reloadIfChanged();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            return save();
        }
    // A missing section counts as already erased, so the result is true and nothing is written.
    return true;
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    reloadIfChanged();
    Section* s = findSection(section);
    if (!s)
        return true;
    for (qsizetype i = 0; i < s->entries.size(); ++i)
        if (s->entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0) {
            s->entries.removeAt(i);
            return save();
        }
    return true;
}
