/*
 * Gives the program one process-wide credential store, which is created on first use as a keychain
 * store unless a test has installed another. Each keychain request runs synchronously, waiting on
 * its job in a nested event loop. Every read, write or removal makes one job, named by the service
 * and the entry key.
 */
#include "platform/settings/CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

std::unique_ptr<CredentialStore>& slot()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

// Starts the job and waits for it; true when it ended without an error.
bool runJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself after finishing.
    job.setAutoDelete(false);
    // A clear-text fallback file would defeat the store.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // When the job finishes inside start(), no later signal would quit the loop, so the loop is
    // not entered; while the loop runs, the program's other events are handled.
    if (!done)
        loop.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

CredentialStore& CredentialStore::current()
{
    if (!slot()) {
        QString service = QCoreApplication::organizationName();
        if (service.isEmpty())
            service = QCoreApplication::applicationName();
        slot() = std::make_unique<KeychainCredentialStore>(service);
    }
    return *slot();
}

// Installing an empty pointer empties the slot, so the next current() builds the keychain store
// again.
std::unique_ptr<CredentialStore> CredentialStore::install(std::unique_ptr<CredentialStore> store)
{
    std::unique_ptr<CredentialStore> previous = std::move(slot());
    slot() = std::move(store);
    return previous;
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

std::optional<QString> KeychainCredentialStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (!runJob(job))
        return std::nullopt;
    return job.textData();
}

bool KeychainCredentialStore::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

bool KeychainCredentialStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    // A missing entry counts as removed, as it does in the in-memory store.
    return runJob(job) || job.error() == QKeychain::EntryNotFound;
}

std::optional<QString> MemoryCredentialStore::read(const QString& key)
{
    if (m_unavailable || !m_entries.contains(key))
        return std::nullopt;
    return m_entries.value(key);
}

bool MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    if (m_unavailable)
        return false;
    m_entries.insert(key, secret);
    return true;
}

bool MemoryCredentialStore::remove(const QString& key)
{
    if (m_unavailable)
        return false;
    m_entries.remove(key);
    return true;
}
