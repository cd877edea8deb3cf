#pragma once

#include "StartupFixture.h"
#include "support/TestDatabase.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/NewCatalogue.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"
#include "platform/text/CodePage.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// A fresh catalogue of the running engine with its first user, and the two
// data modules started on it as the program starts them. `before` runs on
// the catalogue before the modules start (rights, tables, files); `db` is a
// connection of its own for checks, as another workstation would see it.
class JournalFixture
{
public:
    using Preparation = std::function<void(JournalFixture&)>;

    explicit JournalFixture(Engine engine = TestSupport::currentEngine())
    {
        m_folders.StartPath = m_folders.WorkPath = startup.work.path();
        MainFolders::install(&m_folders);
        if (engine == Engine::PostgreSQL) {
            m_server = std::make_unique<TestSupport::TestDatabase>(Engine::PostgreSQL);
            params = m_server->params();
            login = params.login;
            password = params.password;
            server = params.host + QLatin1Char(':') + QString::number(params.port);
            catalogue = params.database;
            db = m_server->connect();
        } else {
            static QAtomicInteger<int> counter;
            login = QStringLiteral("tester");
            password = QStringLiteral("secret");
            server = CatalogFiles::localServerName();
            catalogue = QStringLiteral("Journal%1").arg(++counter);
            QDir().mkpath(CatalogFiles::catalogFolder());
            QFile::remove(CatalogFiles::catalogFile(catalogue));
            params = CatalogFiles::catalogParams(server, catalogue, login, password);
            db = Connection::open(params);
        }
        NewCatalogue::create(*db, startup.work.path(), {login, QString(), password});
        StartupFixture::setUserValue(QStringLiteral("Server"), server);
        StartupFixture::setUserValue(QStringLiteral("Database"), catalogue);
        StartupFixture::setUserValue(QStringLiteral("LastUser"), login);
        StartupFixture::setMachineValue(QStringLiteral("LoginPrompt"), QStringLiteral("1"));
        startup.credentials->write(QStringLiteral("Password"), password);
    }

    ~JournalFixture()
    {
        dm1.reset();
        dm2.reset();
        MainFolders::install(nullptr);
        db.reset();
        if (!m_server)
            QFile::remove(CatalogFiles::catalogFile(catalogue));
    }

    JournalFixture(const JournalFixture&) = delete;
    JournalFixture& operator=(const JournalFixture&) = delete;

    // Starts both modules; `beforeJournal` runs between the two (the
    // reference module is connected, the journal module not yet created).
    void start(const std::function<void(TDM2&)>& beforeJournal = {})
    {
        dm2 = std::make_unique<TDM2>();
        dm2->PasswordListFolder = startup.work.path();
        dm2->DataModuleCreate();
        QVERIFY(dm2->Connected());
        if (beforeJournal)
            beforeJournal(*dm2);
        dm1 = std::make_unique<TDM1>(*dm2);
        dm1->SetupValues = [this] { return settings; };
        dm1->DataModuleCreate();
    }

    // Keeps only these right codes in the first user's role.
    void keepRights(const QList<int>& codes)
    {
        QStringList list;
        for (int code : codes)
            list.append(QString::number(code));
        db->exec(QStringLiteral("DELETE FROM RoleLnk") +
                 (list.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ID_TypeRole NOT IN (%1)")
                                       .arg(list.join(QLatin1Char(',')))));
    }

    QVariant value(const QString& sql, const QVariantList& binds = {})
    {
        return db->scalar(sql, binds);
    }
    int count(const QString& sql, const QVariantList& binds = {})
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql, binds).toInt();
    }
    int insert(const QString& sql, const QVariantList& binds, const QString& key)
    {
        return db->insertReturningKey(sql, binds, key).toInt();
    }
    int addFirm(const QString& name, const QString& code = {})
    {
        return insert(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code) VALUES (?, ?)"),
                      {name, code.isNull() ? QVariant(QMetaType(QMetaType::QString)) : code},
                      QStringLiteral("ID_Firm"));
    }
    int addPerson(const QString& family)
    {
        return insert(QStringLiteral("INSERT INTO People (Family) VALUES (?)"), {family},
                      QStringLiteral("ID_People"));
    }
    // An agreement written straight into the table (as an older run left it).
    int addAgreement(const QString& scoreNum, int regFirm, const QVariant& deleted = {})
    {
        return insert(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, fDelete) VALUES "
                           "(?, ?, ?)"),
            {scoreNum, regFirm, deleted.isNull() ? QVariant(QMetaType(QMetaType::Int)) : deleted},
            QStringLiteral("ID_Agreement"));
    }
    // The change-log rows as "tag kind key note", oldest first.
    QStringList events()
    {
        QStringList rows;
        QSqlQuery q = db->query(QStringLiteral(
            "SELECT TableName, ID_TypeEvent, ID_Code, Note FROM EventEdit ORDER BY ID_EventEdit"));
        while (q.next())
            rows.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString())
                            .trimmed());
        return rows;
    }
    // Writes a file of the work folder in the Windows-1251 code page.
    void writeWorkFile(const QString& name, const QString& text)
    {
        QFile file(QDir(startup.work.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CodePage::encode1251(text));
    }

    StartupFixture startup;
    Connection::Params params;
    QString login, password, server, catalogue;
    std::unique_ptr<Connection> db;
    std::optional<AgreementSettings> settings = AgreementSettings();
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;

private:
    struct Folders : MainFolders
    {
    };
    Folders m_folders;
    std::unique_ptr<TestSupport::TestDatabase> m_server;
};
