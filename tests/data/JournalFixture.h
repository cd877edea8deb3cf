#pragma once

#include "StartupFixture.h"
#include "support/TestDatabase.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/NewCatalogue.h"
#include "data/PasswordHash.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/text/CodePage.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// The catalogue every journal test starts from: the whole schema with its
// first user, built once per engine and copied for each test. The user's
// password hash uses one iteration so that logging in costs nothing here.
class JournalTemplate
{
public:
    static QString login(Engine engine)
    {
        return engine == Engine::PostgreSQL ? TestSupport::TestDatabase::serverParams().login
                                            : QStringLiteral("tester");
    }
    static QString password(Engine engine)
    {
        return engine == Engine::PostgreSQL ? TestSupport::TestDatabase::serverParams().password
                                            : QStringLiteral("secret");
    }

    // The template of the engine: a file (SQLite) or a database name (PostgreSQL).
    static QString name(Engine engine)
    {
        QString& built = slot(engine);
        if (built.isEmpty())
            built = build(engine);
        return built;
    }

    // Drops the PostgreSQL template; the SQLite one goes with the scratch folder.
    static void drop()
    {
        QString& built = slot(Engine::PostgreSQL);
        if (built.isEmpty())
            return;
        Connection::open(TestSupport::TestDatabase::serverParams())
            ->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(built));
        built.clear();
    }

    static QString uniqueName(const QString& stem)
    {
        static QAtomicInteger<int> counter;
        return QStringLiteral("%1_%2_%3")
            .arg(stem)
            .arg(QCoreApplication::applicationPid())
            .arg(++counter);
    }

private:
    static QString& slot(Engine engine)
    {
        static QString names[2];
        return names[engine == Engine::PostgreSQL ? 1 : 0];
    }

    static QString build(Engine engine)
    {
        QTemporaryDir work;
        Connection::Params params;
        QString result;
        if (engine == Engine::PostgreSQL) {
            params = TestSupport::TestDatabase::serverParams();
            result = uniqueName(QStringLiteral("vorn_t_journal"));
            Connection::open(params)->exec(QStringLiteral("CREATE DATABASE ") + result);
            params.database = result;
        } else {
            params.engine = Engine::SQLite;
            result = params.file = TestSupport::scratchRoot() + QStringLiteral("/journal.sqlite");
            QFile::remove(result);
        }
        auto db = Connection::open(params);
        NewCatalogue::create(*db, work.path(), {login(engine), QString(), password(engine)});
        const QByteArray salt("journal-tests");
        const QString quickHash =
            QStringLiteral("pbkdf2-sha256$1$%1$%2")
                .arg(
                    QString::fromLatin1(salt.toBase64()),
                    QString::fromLatin1(
                        PasswordHash::pbkdf2Sha256(password(engine).toUtf8(), salt, 1).toBase64()));
        db->exec(QStringLiteral("UPDATE Access SET %1 = ?")
                     .arg(db->dialect().quoteName(QStringLiteral("Password"))),
                 {quickHash});
        return result;
    }
};

// A fresh catalogue of the running engine with its first user, and the two
// data modules started on it as the program starts them. `db` is a
// connection of its own for preparing rows and checking what was written,
// as another workstation would see it.
class JournalFixture
{
public:
    explicit JournalFixture(Engine engine = TestSupport::currentEngine())
    {
        m_folders.StartPath = m_folders.WorkPath = startup.work.path();
        MainFolders::install(&m_folders);
        login = JournalTemplate::login(engine);
        password = JournalTemplate::password(engine);
        const QString source = JournalTemplate::name(engine);
        if (engine == Engine::PostgreSQL) {
            params = TestSupport::TestDatabase::serverParams();
            catalogue = JournalTemplate::uniqueName(QStringLiteral("vorn_t_journal_case"));
            Connection::open(params)->exec(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(catalogue, source));
            params.database = catalogue;
            server = params.host + QLatin1Char(':') + QString::number(params.port);
        } else {
            server = CatalogFiles::localServerName();
            catalogue = JournalTemplate::uniqueName(QStringLiteral("Journal"));
            QDir().mkpath(CatalogFiles::catalogFolder());
            QFile::remove(CatalogFiles::catalogFile(catalogue));
            QFile::copy(source, CatalogFiles::catalogFile(catalogue));
            params = CatalogFiles::catalogParams(server, catalogue, login, password);
        }
        db = Connection::open(params);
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
        if (params.engine == Engine::PostgreSQL)
            Connection::open(TestSupport::TestDatabase::serverParams())
                ->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(catalogue));
        else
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
        if (lostAfterMs > 0)
            dm2->lostAfterMs = lostAfterMs;
        dm2->DataModuleCreate();
        QVERIFY(dm2->Connected());
        if (beforeJournal)
            beforeJournal(*dm2);
        dm1 = std::make_unique<TDM1>(*dm2);
        dm1->SetupValues = [this] { return settings; };
        dm1->DataModuleCreate();
    }

    // The next start logs in as another login of the server, a user of the
    // catalogue with the first user's role.
    void logInAs(const QString& otherLogin, const QString& otherPassword)
    {
        db->exec(QStringLiteral("INSERT INTO Access (Login, Name, ID_Role, ID_Status) SELECT ?, "
                                "Name, ID_Role, ID_Status FROM Access WHERE Login = ?"),
                 {otherLogin, login});
        login = otherLogin;
        password = otherPassword;
        StartupFixture::setUserValue(QStringLiteral("LastUser"), login);
        startup.credentials->write(QStringLiteral("Password"), password);
    }

    // Keeps only these right codes in the first user's role.
    // The first user's role holds exactly these rights.
    void keepRights(const QList<int>& codes)
    {
        const QVariant role = db->scalar(QStringLiteral("SELECT Min(ID_Role) FROM Role"));
        db->exec(QStringLiteral("DELETE FROM RoleLnk"));
        for (int code : codes)
            db->exec(QStringLiteral("INSERT INTO RoleLnk (ID_Role, ID_TypeRole) VALUES (?, ?)"),
                     {role, code});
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
    // A value as text; Null reads empty on every engine.
    static QString text(const QVariant& value)
    {
        return value.isNull() ? QString() : value.toString();
    }
    // The change-log rows as "tag kind key note", oldest first.
    QStringList events()
    {
        QStringList rows;
        QSqlQuery q = db->query(QStringLiteral(
            "SELECT TableName, ID_TypeEvent, ID_Code, Note FROM EventEdit ORDER BY ID_EventEdit"));
        while (q.next())
            rows.append(
                QStringLiteral("%1 %2 %3 %4")
                    .arg(text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)))
                    .trimmed());
        return rows;
    }
    // The rows these lists hold that the server does not have, as "list
    // key": read as they are held, without moving or reading a list.
    QStringList rowsNotStored(const QList<Dataset*>& lists)
    {
        QStringList missing;
        QHash<QString, QSet<QString>> storedKeys; // by "table key;key"
        for (const Dataset* list : lists) {
            const QStringList keys = list->KeyFields();
            const QString table =
                list->UpdateTable().isEmpty() ? list->TableName() : list->UpdateTable();
            if (!list->Active() || keys.isEmpty() || table.isEmpty())
                continue;
            QList<int> columns;
            const QStringList fields = list->FieldNames();
            for (const QString& key : keys)
                for (int i = 0; i < fields.size(); ++i)
                    if (fields[i].compare(key, Qt::CaseInsensitive) == 0)
                        columns.append(i);
            if (columns.size() != keys.size())
                continue;
            QSet<QString>& held = storedKeys[table + u' ' + keys.join(u';')];
            if (held.isEmpty()) {
                QSqlQuery q = db->query(QStringLiteral("SELECT %1 FROM %2")
                                            .arg(keys.join(QStringLiteral(", ")), table));
                while (q.next()) {
                    QStringList values;
                    for (int i = 0; i < keys.size(); ++i)
                        values.append(q.value(i).toString());
                    held.insert(values.join(u';'));
                }
            }
            for (int row = 0; row < list->RecordCount(); ++row) {
                QStringList values;
                for (int column : std::as_const(columns))
                    values.append(list->valueAt(row, column).toString());
                if (!held.contains(values.join(u';')))
                    missing.append(list->objectName() + u' ' + values.join(u';'));
            }
        }
        return missing;
    }
    // The modules started next reach the server at another address (a
    // TcpProxy standing for the network), their connection counting as lost
    // after `lostAfter` ms (0: the program's own bound).
    void connectThrough(const Connection::Params& address, int lostAfter = 0)
    {
        StartupFixture::setUserValue(QStringLiteral("Server"), address.host + QLatin1Char(':') +
                                                                   QString::number(address.port));
        lostAfterMs = lostAfter;
    }
    // Writes a file of the work folder: in the Windows-1251 code page, or UTF-8.
    void writeWorkFile(const QString& name, const QString& text, bool utf8 = false)
    {
        QFile file(QDir(startup.work.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(utf8 ? text.toUtf8() : CodePage::encode1251(text));
    }

    StartupFixture startup;
    Connection::Params params;
    QString login, password, server, catalogue;
    std::unique_ptr<Connection> db;
    std::optional<AgreementSettings> settings = AgreementSettings();
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    int lostAfterMs = 0; // of the modules' connection (TDM2::lostAfterMs); 0: the program's own

private:
    struct Folders : MainFolders
    {
    };
    Folders m_folders;
};

// The fixture's next start logs in as a plain login of the server, one that
// owns none of the catalogue's tables. The program's modules end before the
// login is dropped.
class AsPlainLogin
{
public:
    explicit AsPlainLogin(JournalFixture& fixture) : m_fixture(fixture), m_login(fixture.params)
    {
        fixture.logInAs(m_login.name(), m_login.params().password);
    }
    ~AsPlainLogin()
    {
        m_fixture.dm1.reset();
        m_fixture.dm2.reset();
    }
    AsPlainLogin(const AsPlainLogin&) = delete;
    AsPlainLogin& operator=(const AsPlainLogin&) = delete;

    const QString& name() const { return m_login.name(); }

private:
    JournalFixture& m_fixture;
    TestSupport::PlainLogin m_login;
};
