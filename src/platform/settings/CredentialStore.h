#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Where the program keeps a password it was asked to remember: the desktop's
// credential store, never a settings file. Entries are named by a key within
// the program's own service name.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The stored text, or nothing when there is no entry or the store cannot be reached.
    virtual std::optional<QString> read(const QString& key) = 0;
    // False when the store refused the entry.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Removes the entry; true also when there was none.
    virtual bool remove(const QString& key) = 0;

    // The store the program uses; the desktop's credential store unless one was installed.
    static CredentialStore& current();
    // Installs a store and returns the one it replaces (tests install an in-memory store).
    static std::unique_ptr<CredentialStore> install(std::unique_ptr<CredentialStore> store);
};

// The desktop's credential store through QtKeychain (Secret Service, KWallet,
// the macOS keychain or the Windows credential manager). Its jobs are
// asynchronous; each call waits for its job in a local event loop.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    QString m_service;
};

// A store that lives only as long as the object: for tests.
class MemoryCredentialStore : public CredentialStore
{
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

    // Refuses every request, as a desktop without a credential store does.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

private:
    QHash<QString, QString> m_entries;
    bool m_unavailable = false;
};
