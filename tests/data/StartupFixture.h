/*
 * Gives each start-up test a clean machine and restores the global state afterwards. The
 * constructor removes both settings store files and the catalogue folder, installs an in-memory
 * credential store, makes the work folder current and installs the progress recorder. The
 * destructor undoes these installs in reverse order. The static helpers read and write named
 * values under one fixed key of each settings root.
 */
#pragma once

#include "data/StartLinks.h"
#include "platform/db/CatalogFiles.h"
#include "platform/settings/CredentialStore.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A clean machine for one start-up test: empty settings in both roots, no
// embedded catalogue, an in-memory credential store, a work folder of its
// own as the current folder, and a recorder of the splash's progress lines.
class StartupFixture
{
public:
    // Records, in order, the name passed to each LogTableOpen call and counts the CloseLog calls.
    struct Progress : StartProgress
    {
        QStringList lines;
        int closes = 0;
        void LogTableOpen(const QString& name) override { lines.append(name); }
        void CloseLog() override { ++closes; }
    };

    StartupFixture()
    {
        QFile::remove(Registry(Registry::Root::LocalMachine).storeFile());
        QFile::remove(Registry(Registry::Root::CurrentUser).storeFile());
        QDir(CatalogFiles::catalogFolder()).removeRecursively();
        // The raw pointer is taken before ownership moves into CredentialStore, and it stays valid
        // until the destructor reinstalls the previous store.
        auto memory = std::make_unique<MemoryCredentialStore>();
        credentials = memory.get();
        m_previousStore = CredentialStore::install(std::move(memory));
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(work.path());
        // progress is installed by its address, so the destructor uninstalls it first, before this
        // member is destroyed.
        StartProgress::install(&progress);
    }
    ~StartupFixture()
    {
        StartProgress::install(nullptr);
        QDir::setCurrent(m_previousFolder);
        CredentialStore::install(std::move(m_previousStore));
    }
    StartupFixture(const StartupFixture&) = delete;
    StartupFixture& operator=(const StartupFixture&) = delete;

    static QString machineValue(const QString& name, const QString& def = QStringLiteral("<none>"))
    {
        return Registry(Registry::Root::LocalMachine)
            .readString(QStringLiteral("\\SOFTWARE\\Vorn2"), name, def);
    }
    static QString userValue(const QString& name, const QString& def = QStringLiteral("<none>"))
    {
        return Registry(Registry::Root::CurrentUser)
            .readString(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2"), name, def);
    }
    static void setMachineValue(const QString& name, const QString& value)
    {
        Registry(Registry::Root::LocalMachine)
            .writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), name, value);
    }
    static void setUserValue(const QString& name, const QString& value)
    {
        Registry(Registry::Root::CurrentUser)
            .writeString(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2"), name, value);
    }
    // The text of both settings stores, to prove a password never lands there.
    static QByteArray settingsFiles()
    {
        // A store whose file does not open adds nothing to the result.
        QByteArray all;
        for (auto root : {Registry::Root::LocalMachine, Registry::Root::CurrentUser}) {
            QFile file(Registry(root).storeFile());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    QTemporaryDir work;
    Progress progress;
    MemoryCredentialStore* credentials = nullptr;

private:
    std::unique_ptr<CredentialStore> m_previousStore;
    QString m_previousFolder;
};
