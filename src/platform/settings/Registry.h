#pragma once

#include <QString>
#include <QStringList>

// String values under key paths written as the Windows registry writes them
// ("\SOFTWARE\Vorn2"), in one of two roots: the machine root and the user
// root. Each root is a user-writable INI store in the XDG config folder
// (<config>/Vorn2/machine.ini and user.ini). Key paths and value names are
// found regardless of case.
class Registry
{
public:
    enum class Root
    {
        LocalMachine,
        CurrentUser
    };

    explicit Registry(Root root = Root::LocalMachine);

    static QString storeFolder();
    QString storeFile() const;

    bool keyExists(const QString& key) const;
    bool valueExists(const QString& key, const QString& name) const;
    // The value, or `def` when the key or the value is missing.
    QString readString(const QString& key, const QString& name, const QString& def = {}) const;
    // Creates the key when missing; false when the store cannot be written.
    bool writeString(const QString& key, const QString& name, const QString& value);
    bool createKey(const QString& key);
    bool deleteValue(const QString& key, const QString& name);
    // Removes the key with its subkeys.
    bool deleteKey(const QString& key);
    QStringList valueNames(const QString& key) const;
    QStringList subKeys(const QString& key) const;

    static QString normaliseKey(const QString& key);

private:
    Root m_root;
};
