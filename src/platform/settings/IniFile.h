#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file with the semantics of the classic Windows profile API: sections
// and keys are found regardless of case but kept exactly as first written
// (Cyrillic included), values run to the end of the line, and every write
// rewrites the whole file atomically. The file is UTF-8.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    QStringList readSections() const;
    QStringList readSection(const QString& section) const;       // key names
    QStringList readSectionValues(const QString& section) const; // "key=value" lines
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    bool ensureSection(const QString& section);
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    void reloadIfChanged() const;
    bool save();
    Section* findSection(const QString& name) const;
    static Entry* findEntry(Section& section, const QString& key);

    QString m_path;
    mutable QList<Section> m_sections;
    mutable QDateTime m_loadedStamp;
    mutable qint64 m_loadedSize = -1;
};
