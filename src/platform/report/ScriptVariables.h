#pragma once

#include "platform/script/Variables.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace report {

// The variables of a report's script as the program sees them: they live
// in the report's script context, not in its template, so loading a
// template keeps them, and the script reads and assigns them like its own.
// Each has a type name ("String" unless given). Names ignore case.
class ScriptVariables
{
public:
    explicit ScriptVariables(script::Variables& variables) : m_variables(variables) {}

    bool contains(const QString& name) const { return m_variables.contains(name); }
    QVariant value(const QString& name) const { return m_variables.value(name); }
    // Empty for a variable the program did not add.
    QString type(const QString& name) const { return m_types.value(name.toCaseFolded()); }
    QStringList names() const { return m_variables.names(); }

    // Adds a variable, or retypes and sets the one of that name.
    void add(const QString& name, const QString& type, const QVariant& value = {});
    // Sets a variable, adding it with the type "String" when missing.
    void set(const QString& name, const QVariant& value);
    void remove(const QString& name);

private:
    script::Variables& m_variables;
    QHash<QString, QString> m_types;
};

} // namespace report
