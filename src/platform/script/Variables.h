#pragma once

#include "platform/script/Expression.h"

#include <QHash>

namespace script {

// Named values found whatever the case of the name, as Pascal names are; the
// first spelling given is the one kept.
class Variables : public Resolver
{
public:
    void set(const QString& name, const QVariant& value);
    bool contains(const QString& name) const;
    QVariant value(const QString& name) const;
    void remove(const QString& name);
    void clear();
    QStringList names() const;

    bool identifier(const QString& name, QVariant& value) const override;

private:
    struct Entry
    {
        QString name;
        QVariant value;
    };
    // The name with its case folded; the fold of each spelling is kept, as a
    // report reads the same names for every row it prints.
    QString key(const QString& name) const;

    QHash<QString, Entry> m_entries;
    mutable QHash<QString, QString> m_keys; // spelling -> folded
};

} // namespace script
