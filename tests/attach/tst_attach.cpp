/*
 * Exercises the attach utility's main form and the helpers behind it, against the embedded server
 * and, when one is configured, PostgreSQL. Each test starts from an empty registry store and
 * catalogue folder. Engine rows go through FETCH_SERVER, which skips a row whose server is absent.
 * The tests drive the form through its buttons while DialogScript answers file dialogs and
 * messages in the order they were queued. Catalogues are placed with the form's own attach routine
 * and read back through openAsProgram to check that data, keys and users survive. Names carry the
 * run tag, and cleanupTestCase drops the run's PostgreSQL databases.
 */
#include "AttachFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/StarvedClient.h"
#include "support/TestSupport.h"

#include "attach/CatalogCopy.h"
#include "attach/CatalogName.h"
#include "attach/DataSourceForm.h"
#include "attach/FMain.h"
#include "attach/ProductWords.h"
#include "attach/RegistryCleanup.h"
#include "attach/SqlText.h"
#include "data/SchemaInstaller.h"
#include "platform/db/CatalogFiles.h"
#include "platform/settings/Registry.h"
#include "platform/text/WallClock.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace AttachFixture;

namespace {

// Registry paths are written with backslashes as the utility uses them. A successful attach must
// clear the file value under the user key, and a refused attach must keep it.
const QString userKeyVorn = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2");
const QString machineKeyVorn = QStringLiteral("\\SOFTWARE\\Vorn2");
const QString fileValue = QStringLiteral("AttachDBFileName");
// Only the start of a refusal is compared, because the rest of the message names the file.
const QString refusalStart = QStringLiteral("Файл не является базой данных программы");

// Takes away the superuser's right to ignore file permissions while it
// lives, so that a read-only folder is read-only in a test run as root.
class NoPermissionOverride
{
public:
    // A non-root process is already bound by file permissions, so the guard counts as effective
    // without touching capabilities. For root, the current sets are saved and the effective bits
    // for overriding access checks and for read/search checks are cleared. effective() is true
    // only when capset succeeds, and only then does the destructor restore the saved sets.
    NoPermissionOverride()
    {
        if (geteuid() != 0) {
            m_effective = true;
            return;
        }
        // If reading the sets fails nothing changes and effective() stays false, so the caller
        // skips.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the capability interface uses two data words; both cleared capabilities are
        // below bit 32, so only the first word changes.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_restore = m_effective = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~NoPermissionOverride()
    {
        if (m_restore)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool effective() const { return m_effective; }

private:
    // A pid of 0 in the header addresses the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_effective = false;
    bool m_restore = false;
};

QByteArray digestOf(const QString& path)
{
    // The SHA-256 of the file's bytes is taken before and after an attach to show that the source
    // file is not changed.
    return QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Sha256);
}

// The messages shown, without the file dialogs answered before them.
QStringList messages(DialogScript& dialogs)
{
    QStringList texts;
    // Both message kinds are kept, so a result from either dialog style is counted; file dialogs
    // are dropped.
    for (const ScriptedDialogs::Shown& shown : dialogs->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message ||
            shown.kind == ScriptedDialogs::Kind::ShowMessage)
            texts.append(shown.text);
    return texts;
}

// The server of the row's engine; the row is skipped when it is not there.
#define FETCH_SERVER(server)                                                                       \
    QFETCH(QString, engine);                                                                       \
    const Server server = byEngine(engine);                                                        \
    if (!server.available)                                                                         \
    QSKIP("VORN_TEST_PG is not set")

// The form pointed at a server and, when given, a database.
void pointAt(TMain& form, const Server& server, const QString& database = {})
{
    form.cbSQLServers->setEditText(server.name);
    form.Edit2->setText(server.login);
    form.Edit3->setText(server.password);
    // The combo's text is replaced only for a non-empty database, so without one the form keeps
    // its default or earlier choice.
    if (!database.isEmpty())
        form.cbDatabase->setEditText(database);
}

// Chooses the file with the attach button and answers what follows; the
// messages shown.
QStringList attachWithButton(TMain& form, const QString& file, bool succeeds)
{
    DialogScript dialogs;
    // Answers are queued before the click: first the file for the file dialog, then an
    // acknowledgement for the success message, or an OK for the error message.
    dialogs->openFile(file);
    if (succeeds)
        dialogs->acknowledge();
    else
        dialogs->answer(mrOk);
    form.SpeedButton1->click();
    return messages(dialogs);
}

// Puts a catalogue with the marker on the server under the name, as the utility does.
void placeCatalogue(const Server& server, const QString& name, const QString& marker)
{
    TestSupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("source.sqlite"));
    makeCatalogue(file, marker);
    TMain form;
    pointAt(form, server);
    // The attach goes through AttachDatabase directly, not the button, so only the success message
    // needs an answer. A failed QVERIFY here records the failure and returns from this helper
    // only.
    DialogScript dialogs;
    dialogs->acknowledge();
    QVERIFY(form.AttachDatabase(name, file));
}

void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
}

// The tables of a small catalogue as a plain SQL dump creates them.
QString dumpedTables()
{
    const SqlDialect& pg = SqlDialect::forEngine(Engine::PostgreSQL);
    QString tables;
    // Each table gets an identity key named ID_<table> and a 50-character Name, written by the
    // PostgreSQL dialect; the collation clause is cut so the text reads like a plain dump.
    for (const QString table : {"Agreement", "People", "Access"}) {
        TableMeta meta;
        meta.name = table;
        meta.columns = {ColumnMeta{"ID_" + table, ColumnType::Integer, 0, true, KeyKind::Identity},
                        ColumnMeta{"Name", ColumnType::Varchar, 50, false, KeyKind::None}};
        tables += pg.createTableSql(meta).replace(" COLLATE " + pg.collationName(), "") +
                  QStringLiteral(";\n");
    }
    return tables;
}

} // namespace

// m_start is created once for the whole case and holds the folders used by the start-folder rows.
class TestAttach : public QObject
{
    Q_OBJECT

private:
    // A start folder whose path holds no product word.
    QTemporaryDir m_start{QDir::tempPath() + QStringLiteral("/start-XXXXXX")};

private slots:
    // Starting in the temporary folder keeps product words out of the current path, and the form
    // reads that path to choose its default database.
    void initTestCase() { QVERIFY(QDir::setCurrent(QDir::tempPath())); }

    // startFolderPreselects changes the current directory, so each test returns to the temporary
    // folder after the store and catalogues are wiped.
    void init()
    {
        QDir(Registry::storeFolder()).removeRecursively();
        QDir(CatalogFiles::catalogFolder()).removeRecursively();
        QDir::setCurrent(QDir::tempPath());
    }

    // Drops only the PostgreSQL databases named with this run's tag, and does nothing when that
    // server is absent.
    void cleanupTestCase() { dropRunDatabases(postgres()); }

    void formDefaults()
    {
        // Built from an empty store in a path with no product word, the form has one server entry
        // and five database choices with the second selected. It shows the built-in login and
        // password, and the query and status are empty.
        TMain form;
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Attach for Tarn6, VORN2, Selk2, Ombra  [Подключить базу данных]"));
        QCOMPARE(form.cbSQLServers->count(), 1);
        QCOMPARE(form.cbSQLServers->currentText(), QStringLiteral("(local)"));
        QVERIFY(form.cbSQLServers->isEditable());
        QStringList items;
        for (int i = 0; i < form.cbDatabase->count(); ++i)
            items.append(form.cbDatabase->itemText(i));
        QCOMPARE(items, QStringList({"master", "Tarn", "VORN", "Selk", "Tovret"}));
        QCOMPARE(form.cbDatabase->currentText(), QStringLiteral("Tarn"));
        QVERIFY(form.cbDatabase->isEditable());
        QVERIFY(form.Edit1->text().isEmpty());
        QCOMPARE(form.Edit2->text(), QStringLiteral("sa"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("pumbo"));
        QCOMPARE(form.Edit3->echoMode(), QLineEdit::Password);
        QCOMPARE(form.SpeedButton1->toolTip(), QStringLiteral("Выбор базы данных"));
        QCOMPARE(form.SpeedButton2->toolTip(), QStringLiteral("Выполнить SQL запрос"));
        QCOMPARE(form.SpeedButton3->toolTip(), QStringLiteral("Открыть базу данных"));
        QCOMPARE(form.SpeedButton4->toolTip(), QStringLiteral("Источники данных ODBC"));
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        QVERIFY(form.StatusBar1->currentMessage().isEmpty());
    }

    void passwordComesFromTheSetting()
    {
        // A machine-wide default password in the store replaces the built-in one when the form is
        // built.
        Registry(Registry::Root::LocalMachine)
            .writeString(QStringLiteral("\\SOFTWARE\\Attach"), QStringLiteral("DefaultPassword"),
                         QStringLiteral("s3cret"));
        TMain form;
        QCOMPARE(form.Edit3->text(), QStringLiteral("s3cret"));
    }

    void startFolderPreselects_data()
    {
        // Each row gives a folder under m_start and the database the form should preselect there.
        // Matching ignores case. With two words, tarn/selk and selk/tarn both give Selk and
        // tovret_vorn gives Tovret, so the place in the path does not decide.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("selected");
        QTest::newRow("no word") << "journal"
                                 << "Tarn";
        QTest::newRow("tarn") << "Programs/tarn6"
                              << "Tarn";
        QTest::newRow("vorn") << "Vorn2lt"
                              << "VORN";
        QTest::newRow("selk") << "SELK2/bin"
                              << "Selk";
        QTest::newRow("tovret") << "TovRet"
                                << "Tovret";
        QTest::newRow("tarn and selk, later wins") << "tarn/selk"
                                                   << "Selk";
        QTest::newRow("selk before tarn in the path") << "selk/tarn"
                                                      << "Selk";
        QTest::newRow("vorn and tovret") << "tovret_vorn"
                                         << "Tovret";
    }

    void startFolderPreselects()
    {
        QFETCH(QString, folder);
        QFETCH(QString, selected);
        const QString path = m_start.filePath(folder);
        // The choice is made when the form is built, so the folder is made and entered first;
        // mkpath also creates nested rows such as Programs/tarn6.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(QDir::setCurrent(path));
        TMain form;
        QCOMPARE(form.cbDatabase->currentText(), selected);
    }

    void registryCleanup_data()
    {
        // Each row gives a catalogue name and the product words whose entries the cleanup should
        // reset. The rows show that case and surrounding blanks do not matter, one name can hold
        // two words, and a name with no word touches nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("cleaned");
        QTest::newRow("vorn") << "VORN" << QStringList{"VORN"};
        QTest::newRow("lower case, blanks") << "  vorn2 " << QStringList{"VORN"};
        QTest::newRow("tarn and vorn") << "TarnVorn" << QStringList{"TARN", "VORN"};
        QTest::newRow("selk") << "Selk" << QStringList{"SELK"};
        QTest::newRow("tovret") << "Tovret_2" << QStringList{"TOVRET"};
        QTest::newRow("no word") << "Journal" << QStringList{};
    }

    // The stores as the programs left them: a leftover file value in every
    // data source, a version in every program key but Selk2's.
    void registryCleanup()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, cleaned);
        Registry user(Registry::Root::CurrentUser);
        Registry machine(Registry::Root::LocalMachine);
        for (const ProductWord& product : ProductWords::all()) {
            // Spelled as the programs write them, which is not always the table's case.
            const QString userKey = product.userKey.toLower();
            QVERIFY(user.writeString(userKey, fileValue, QStringLiteral("C:\\Data\\Base.mdf")));
            QVERIFY(user.writeString(userKey, QStringLiteral("Server"), QStringLiteral("(local)")));
            if (product.word != QLatin1String("SELK"))
                QVERIFY(machine.writeString(product.machineKey, QStringLiteral("Version"),
                                            QStringLiteral("9.9.9.9")));
            QVERIFY(machine.writeString(product.machineKey, QStringLiteral("Password"),
                                        QStringLiteral("x")));
        }
        // No answers are queued, and the last check confirms the cleanup showed no dialog.
        DialogScript dialogs;
        RegistryCleanup::clean(name);

        // For a product that was hit, only the file value goes from the data source and the
        // version becomes the table's; Server and Password stay. The one program key written
        // without a version must still have none afterwards.
        for (const ProductWord& product : ProductWords::all()) {
            const bool hit = cleaned.contains(product.word);
            QCOMPARE(user.valueExists(product.userKey, fileValue), !hit);
            QCOMPARE(user.readString(product.userKey, QStringLiteral("Server")),
                     QStringLiteral("(local)"));
            const QString version =
                machine.readString(product.machineKey, QStringLiteral("Version"), "absent");
            if (product.word == QLatin1String("SELK"))
                QCOMPARE(version, QStringLiteral("absent"));
            else
                QCOMPARE(version, hit ? product.version : QStringLiteral("9.9.9.9"));
            QCOMPARE(machine.readString(product.machineKey, QStringLiteral("Password")),
                     QStringLiteral("x"));
        }
        QVERIFY(dialogs->shown().isEmpty());
    }

    void registryCleanupCreatesNoKeys()
    {
        // Against an empty store, a name holding every word must leave no key behind, so the
        // cleanup edits only keys that already exist.
        DialogScript dialogs;
        RegistryCleanup::clean(QStringLiteral("TarnVornSelkTovret"));
        for (const ProductWord& product : ProductWords::all()) {
            QVERIFY(!Registry(Registry::Root::CurrentUser).keyExists(product.userKey));
            QVERIFY(!Registry(Registry::Root::LocalMachine).keyExists(product.machineKey));
        }
    }

    // A store that cannot be written: the rights message for every program
    // whose version should change, and the others are still processed.
    void registryRightsMessage()
    {
        Registry machine(Registry::Root::LocalMachine);
        QVERIFY(machine.writeString(machineKeyVorn, QStringLiteral("Version"), "2.1.0.0"));
        QVERIFY(machine.writeString(QStringLiteral("\\SOFTWARE\\Tarnex 6"),
                                    QStringLiteral("Version"), "6.5.0.0"));
        QVERIFY(Registry(Registry::Root::CurrentUser).writeString(userKeyVorn, fileValue, "f"));
        const QString folder = Registry::storeFolder();
        // With the store folder read-only for its owner, writes fail. The guard gives write access
        // back even if the test stops early, so init can remove the folder for the next test.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Root would ignore the permission bits, so the override capabilities are dropped until
        // the end of the test, or the test is skipped.
        NoPermissionOverride asUser;
        if (!asUser.effective())
            QSKIP("cannot give up the right to ignore file permissions");
        DialogScript dialogs;
        // Two acknowledgements are queued for the two named programs whose version should change.
        // The version read afterwards is unchanged because the write failed.
        dialogs->acknowledge().acknowledge();
        RegistryCleanup::clean(QStringLiteral("TarnVorn"));
        QCOMPARE(dialogs->shownTexts(),
                 QStringList(2, QStringLiteral("Отсутствуют права для изменения информации в "
                                               "системном реестре !")));
        QCOMPARE(machine.readString(machineKeyVorn, QStringLiteral("Version")), "2.1.0.0");
    }

    void batches_data()
    {
        // A line holding only go, in any case and with blanks around it, separates batches and is
        // dropped. Each kept line keeps its own line break, and a last line without one gets \n.
        // Blank lines vanish but indentation stays. go inside a word or followed by other text is
        // ordinary text, and repeated go lines or an empty script give no empty batch.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("create, go, insert")
            << "create table T (Category varchar(10))\ngo\ninsert into T values ('a')"
            << QStringList{"create table T (Category varchar(10))\n",
                           "insert into T values ('a')\n"};
        QTest::newRow("go in any case with blanks, CR LF")
            << "select 1\r\n  Go  \r\nselect 2\r\n"
            << QStringList{"select 1\r\n", "select 2\r\n"};
        QTest::newRow("go inside a word stays")
            << "select Category,\ngoal from T\nwhere ago = 1"
            << QStringList{"select Category,\ngoal from T\nwhere ago = 1\n"};
        QTest::newRow("blank lines dropped, indent kept") << "\n   \nselect\n\n    1\ngo\ngo\n\n"
                                                          << QStringList{"select\n    1\n"};
        QTest::newRow("go followed by text is no separator")
            << "go;\nselect 1" << QStringList{"go;\nselect 1\n"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void batches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SqlText::batches(text), expected);
    }

    void runBatches_data()
    {
        // These engine rows are shared by the server tests; the postgres row is skipped when no
        // server is configured.
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }

    // Batches run in order; an error in the second leaves the first done,
    // names its statement and sets no status.
    void runBatches()
    {
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Batches"));
        placeCatalogue(server, name, QStringLiteral("x"));
        TMain form;
        pointAt(form, server, name);
        // This is two batches: the table, then both inserts together. The 'go' inside a value must
        // not split them, the indented GO line ends the second batch, and the Cyrillic value
        // checks that text survives the round trip.
        form.Memo1->setPlainText(QStringLiteral(
            "create table T (Category varchar(10), N integer)\ngo\n"
            "insert into T values ('go', 1);\ninsert into T values ('Категорія', 2)\n  GO\n"));
        DialogScript dialogs;
        form.SpeedButton2->click();
        QCOMPARE(form.StatusBar1->currentMessage(),
                 QStringLiteral("SQL запрос успешно выполнен !"));
        QCOMPARE(openAsProgram(server, name)->scalar("SELECT COUNT(*) FROM T").toInt(), 2);
        QCOMPARE(openAsProgram(server, name)->scalar("SELECT Category FROM T WHERE N = 2"),
                 QVariant(QStringLiteral("Категорія")));

        // The first batch adds a third row before the second fails on a missing table, so the
        // count of 3 below shows that earlier batches stay done.
        form.Memo1->setPlainText(
            QStringLiteral("insert into T values ('a', 3)\ngo\ninsert into Missing values (1)"));
        dialogs->answer(mrOk);
        form.SpeedButton2->click();
        QCOMPARE(dialogs->shown().size(), 1);
        QCOMPARE(dialogs->shown().first().type, MsgType::Error);
        // The error shows the generic failure line, then details that end with the failing
        // statement itself.
        QVERIFY(dialogs->shownTexts().first().startsWith(TMain::sqlFailedText() + u'\n'));
        QVERIFY(dialogs->shownTexts().first().endsWith(
            QStringLiteral("\ninsert into Missing values (1)")));
        QCOMPARE(form.StatusBar1->currentMessage(), TMain::failedText());
        QCOMPARE(openAsProgram(server, name)->scalar("SELECT COUNT(*) FROM T").toInt(), 3);
    }

    void queryShowsRows_data() { runBatches_data(); }

    void queryShowsRows()
    {
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Query"));
        placeCatalogue(server, name, QStringLiteral("Петренко"));
        TMain form;
        pointAt(form, server, name);
        form.Memo1->setPlainText(
            QStringLiteral("select ID_Agreement, Score_Num\nfrom Agreement\norder by 1 desc"));
        DialogScript dialogs;
        // SpeedButton3 runs the memo as a query into the grid. Ordering by key descending puts key
        // 5 in the first row and key 1's number, "№ 1/Є", in the last.
        form.SpeedButton3->click();
        QCOMPARE(form.StatusBar1->currentMessage(),
                 QStringLiteral("SQL запрос успешно выполнен !"));
        const QAbstractItemModel* rows = form.DBGrid1->model();
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->columnCount(), 2);
        QCOMPARE(rows->index(0, 0).data().toInt(), 5);
        QCOMPARE(rows->index(2, 1).data().toString(), QStringLiteral("№ 1/Є"));
        QVERIFY(dialogs->shown().isEmpty());

        // A memo of only blanks gives an error naming the empty query and the failure status, and
        // it clears the earlier rows from the grid.
        form.Memo1->setPlainText(QStringLiteral(" \n "));
        dialogs->answer(mrOk);
        form.SpeedButton3->click();
        QCOMPARE(dialogs->shown().size(), 1);
        QCOMPARE(dialogs->shown().first().type, MsgType::Error);
        QCOMPARE(dialogs->shownTexts().first(),
                 TMain::sqlFailedText() + u'\n' + TMain::emptyQueryText());
        QCOMPARE(form.StatusBar1->currentMessage(), TMain::failedText());
        QCOMPARE(form.DBGrid1->model()->rowCount(), 0);
    }

    void sqlOnMissingEmbeddedCatalogue()
    {
        TMain form;
        form.cbDatabase->setEditText(QStringLiteral("Nowhere"));
        form.Memo1->setPlainText(QStringLiteral("create table T (N integer)"));
        DialogScript dialogs;
        dialogs->answer(mrOk);
        // With no catalogue file of that name, running SQL reports the connection failure plus a
        // not-found line, and it must not create the file while trying to open it.
        form.SpeedButton2->click();
        QCOMPARE(dialogs->shownTexts(),
                 QStringList{TMain::connectFailedText(QStringLiteral("(local)"),
                                                      QStringLiteral("Nowhere")) +
                             QStringLiteral("\nБаза данных \"Nowhere\" не найдена.")});
        QCOMPARE(form.StatusBar1->currentMessage(), TMain::failedText());
        QVERIFY(!QFile::exists(CatalogFiles::catalogFile(QStringLiteral("Nowhere"))));
    }

    void failureAfterSuccess_data() { runBatches_data(); }

    // A run that cannot connect after one that succeeded: both buttons report
    // the failure in the status and the message, never the earlier success.
    void failureAfterSuccess()
    {
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Status"));
        placeCatalogue(server, name, QStringLiteral("x"));
        TMain form;
        form.Memo1->setPlainText(QStringLiteral("select 1"));
        // Both buttons are tried on one form. pointAt resets the database each round, because the
        // previous round left the missing name in the combo.
        for (QToolButton* button : {form.SpeedButton2, form.SpeedButton3}) {
            pointAt(form, server, name);
            DialogScript dialogs;
            button->click();
            QCOMPARE(form.StatusBar1->currentMessage(), TMain::doneText());
            const QString missing = uniqueName(QStringLiteral("Missing"));
            form.cbDatabase->setEditText(missing);
            dialogs->answer(mrOk);
            button->click();
            QCOMPARE(form.StatusBar1->currentMessage(), TMain::failedText());
            QCOMPARE(dialogs->shown().size(), 1);
            QCOMPARE(dialogs->shown().first().type, MsgType::Error);
            const QString shown = dialogs->shownTexts().first();
            QVERIFY2(shown.startsWith(TMain::connectFailedText(server.name, missing) + u'\n'),
                     qPrintable(shown));
            // Some detail must follow the connection line, so the message carries the server's
            // reason and not the header alone.
            QVERIFY2(shown.size() > TMain::connectFailedText(server.name, missing).size() + 1,
                     qPrintable(shown));
        }
    }

    void attachThenOpenAsProgram_data() { runBatches_data(); }

    // Chosen with the button, attached, and then opened the way the journal
    // program opens its catalogue: every row, key, date and text is there,
    // and new keys go on after the largest one.
    void attachThenOpenAsProgram()
    {
        FETCH_SERVER(server);
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("Tarn.sqlite"));
        makeCatalogue(file, QStringLiteral("Шевченко"));
        const QByteArray before = digestOf(file);
        const QString name = uniqueName(QStringLiteral("Vorn"));
        // A leftover file value in the user data source, which a successful attach under this name
        // must remove.
        Registry(Registry::Root::CurrentUser).writeString(userKeyVorn, fileValue, "C:\\x.mdf");

        TMain form;
        pointAt(form, server, name);
        const QStringList shown = attachWithButton(form, file, true);
        QCOMPARE(form.Edit1->text(), file);
        QCOMPARE(shown,
                 QStringList{"База данных " + name + " успешно присоеденена из файла " + file});
        // The digest is unchanged, so the attach only read the source file.
        QCOMPARE(digestOf(file), before);
        QVERIFY(!Registry(Registry::Root::CurrentUser).valueExists(userKeyVorn, fileValue));

        const std::unique_ptr<Connection> db = openAsProgram(server, name);
        QCOMPARE(db->scalar("SELECT Family FROM People WHERE ID_People = 7").toString(),
                 QStringLiteral("Шевченко"));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM Agreement").toInt(), 3);
        QCOMPARE(db->scalar("SELECT Score_Num FROM Agreement WHERE ID_Agreement = 5").toString(),
                 QStringLiteral("№ 5/Є"));
        QCOMPARE(db->scalar("SELECT Sum_Full FROM Agreement WHERE ID_Agreement = 2").toDouble(),
                 2469.0);
        QCOMPARE(db->scalar("SELECT SUM(fPay) FROM Agreement").toInt(), 2);
        const QVariant date = db->scalar("SELECT Score_Date FROM Agreement WHERE ID_Agreement = 1");
        // The date comes back either as a date-time or as stored text, depending on the engine;
        // both are turned into wall-clock time before comparing.
        const QDateTime stamp = date.typeId() == QMetaType::QDateTime
                                    ? WallClock::of(date.toDateTime())
                                    : WallClock::fromStoredText(date.toString());
        QCOMPARE(stamp, WallClock::of(QDate(2024, 3, 5), QTime(10, 20, 30)));
        QCOMPARE(db->dialect().varcharSize(db->database(), "People", "Family"), 200);
        // Keys 1, 2 and 5 exist, so the next identity key is 6: the key sequence continues after
        // the largest key, not after the row count.
        const QVariant key =
            db->insertReturningKey(QStringLiteral("INSERT INTO Agreement (Score_Num) VALUES (?)"),
                                   {"new"}, QStringLiteral("ID_Agreement"));
        QCOMPARE(key.toInt(), 6);
        // The first user's password still verifies after the copy and a wrong one does not. The
        // role matches through lower() on both sides, so letter case, Cyrillic included, does not
        // matter.
        QVERIFY(NewCatalogue::passwordMatches(*db, firstUser().login, firstUser().password));
        QVERIFY(!NewCatalogue::passwordMatches(*db, firstUser().login, QStringLiteral("x")));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM Access WHERE lower(Name) = lower(?)",
                            {QStringLiteral("АДМІНІСТРАТОР")})
                     .toInt(),
                 1);
        // The program's lists of the rows other programs may have written
        // odd values into are partial indexes of its own, never a whole
        // index of the table under a list's name.
        SchemaInstaller(*db, folder.path()).normaliseStoredValues();
        const bool sqlite = db->engine() == Engine::SQLite;
        // Index listings differ by engine: sqlite_master on SQLite, pg_indexes of the current
        // schema on PostgreSQL. Only names containing _odd_ are counted, each must have a WHERE
        // clause, and at least one must exist.
        QSqlQuery indexes =
            db->query(sqlite ? "SELECT name, sql FROM sqlite_master WHERE type = 'index'"
                             : "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                               "current_schema()");
        int lists = 0;
        while (indexes.next()) {
            if (!indexes.value(0).toString().contains(QStringLiteral("_odd_")))
                continue;
            ++lists;
            QVERIFY2(indexes.value(1).toString().contains(QStringLiteral(" Where "),
                                                          Qt::CaseInsensitive),
                     qPrintable(indexes.value(1).toString()));
        }
        QVERIFY(lists > 0);
    }

    void attachKeepsOldAside_data() { runBatches_data(); }

    void attachKeepsOldAside()
    {
        // Attaching a second catalogue under a name that is in use keeps the first catalogue under
        // a new name. The new catalogue holds the "new" marker, and exactly one added database,
        // named <name>_detached_..., still holds "old".
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Tarn"));
        placeCatalogue(server, name, QStringLiteral("old"));
        const QStringList before = databases(server);
        placeCatalogue(server, name, QStringLiteral("new"));
        QCOMPARE(markerOf(server, name), QStringLiteral("new"));

        QStringList added = databases(server);
        // removeOne drops each earlier name once, so only the database added by the second attach
        // is left.
        for (const QString& existing : before)
            added.removeOne(existing);
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().startsWith(name + QStringLiteral("_detached_")),
                 qPrintable(added.first()));
        QCOMPARE(markerOf(server, added.first()), QStringLiteral("old"));
    }

    void attachRefusesWhileInUse_data() { runBatches_data(); }

    // The journal program still has the old catalogue open: nothing moves.
    void attachRefusesWhileInUse()
    {
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Busy"));
        placeCatalogue(server, name, QStringLiteral("old"));
        // An open connection that has already run a query keeps the catalogue in use. The attach
        // must say so and leave both the database list and the data this connection reads
        // unchanged.
        const std::unique_ptr<Connection> program = openAsProgram(server, name);
        program->scalar("SELECT COUNT(*) FROM People");
        const QStringList before = databases(server);

        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("new.sqlite"));
        makeCatalogue(file, QStringLiteral("new"));
        TMain form;
        pointAt(form, server, name);
        const QStringList shown = attachWithButton(form, file, false);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("сейчас используется")),
                 qPrintable(shown.first()));
        QCOMPARE(databases(server), before);
        QCOMPARE(program->scalar("SELECT Family FROM People WHERE ID_People = 7").toString(),
                 QStringLiteral("old"));
    }

    void attachRefusesNonCatalogue_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        // Per engine the rows are a 4096-byte repeating pattern, an empty file, the SQLite header
        // followed by filler, a real SQLite file without the program's tables (built in the test,
        // so its content here is empty), and plain text. PostgreSQL also gets SQL without the
        // program's tables and a dump that loads its data by COPY.
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 37) & 0xff);
        QByteArray corrupt = QByteArray("SQLite format 3", 16) + QByteArray(8000, '\x7f');
        for (const char* engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s: binary", engine) << engine << binary << "";
            QTest::addRow("%s: empty file", engine) << engine << QByteArray() << "";
            QTest::addRow("%s: damaged SQLite file", engine) << engine << corrupt << "";
            QTest::addRow("%s: SQLite without the program's tables", engine)
                << engine << QByteArray() << "foreign";
            QTest::addRow("%s: text", engine)
                << engine << QByteArray("Шановні колеги,\nбаза у вкладенні.\n") << "";
        }
        QTest::addRow("postgres: SQL without the program's tables")
            << "postgres" << QByteArray("create table Notes (N integer);\n") << "";
        QTest::addRow("postgres: dump with COPY")
            << "postgres"
            << QByteArray("create table People (ID_People integer);\n"
                          "COPY public.people (id_people) FROM stdin;\n7\n\\.\n")
            << "";
    }

    void attachRefusesNonCatalogue()
    {
        FETCH_SERVER(server);
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        const QString name = uniqueName(QStringLiteral("Vorn_kept"));
        // An earlier catalogue is placed under the name, so that a refusal can be shown to leave
        // it, the database list and the user file value as they were.
        placeCatalogue(server, name, QStringLiteral("old"));
        Registry(Registry::Root::CurrentUser).writeString(userKeyVorn, fileValue, "C:\\x.mdf");
        const QStringList before = databases(server);

        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("candidate.sqlite"));
        if (kind == QLatin1String("foreign")) {
            // The foreign row is a real SQLite file, written through a connection on it, that
            // holds only a Notes table.
            Connection::Params params;
            params.file = file;
            Connection::open(params)->exec(QStringLiteral("CREATE TABLE Notes (N integer)"));
        } else {
            QVERIFY(TestSupport::writeFile(file, content));
        }
        TMain form;
        pointAt(form, server, name);
        const QStringList shown = attachWithButton(form, file, false);
        QCOMPARE(shown.size(), 1);
        // Each refusal starts with the attach-failed line followed by the refusal text, and it
        // names the candidate file.
        QVERIFY2(shown.first().startsWith(TMain::attachFailedText(name) + u'\n' + refusalStart),
                 qPrintable(shown.first()));
        QVERIFY(shown.first().contains(file));
        QCOMPARE(databases(server), before);
        QCOMPARE(markerOf(server, name), QStringLiteral("old"));
        QVERIFY(Registry(Registry::Root::CurrentUser).valueExists(userKeyVorn, fileValue));
    }

    void attachRefusesBadNames_data()
    {
        // Rows to refuse on both engines: statement text, quotes, a LIKE pattern, a path, an empty
        // name, the server's own database name, and 64 characters, one more than the 63 that
        // keptAsideNames accepts.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        for (const char* engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s: statement", engine) << engine << "Tarn; DROP DATABASE x";
            QTest::addRow("%s: quote", engine) << engine << "Ta'rn";
            QTest::addRow("%s: double quote", engine) << engine << "Ta\"rn";
            QTest::addRow("%s: pattern", engine) << engine << "T%rn";
            QTest::addRow("%s: path", engine) << engine << "../Tarn";
            QTest::addRow("%s: empty", engine) << engine << "";
            QTest::addRow("%s: server database", engine) << engine << "postgres";
            QTest::addRow("%s: too long", engine) << engine << QString(64, QLatin1Char('a'));
        }
    }

    void attachRefusesBadNames()
    {
        FETCH_SERVER(server);
        QFETCH(QString, name);
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("good.sqlite"));
        makeCatalogue(file, QStringLiteral("new"));
        const QStringList before = databases(server);
        TMain form;
        pointAt(form, server);
        form.cbDatabase->setEditText(name); // empty included
        const QStringList shown = attachWithButton(form, file, false);
        QCOMPARE(shown.size(), 1);
        // The message uses the trimmed name, so the expected header trims too; for the empty row
        // that is an empty name.
        QVERIFY2(shown.first().startsWith(TMain::attachFailedText(name.trimmed()) +
                                          QStringLiteral("\nНедопустимое имя базы данных")),
                 qPrintable(shown.first()));
        QCOMPARE(databases(server), before);
    }

    void existenceIsExact_data() { runBatches_data(); }

    void existenceIsExact()
    {
        FETCH_SERVER(server);
        const QString name = uniqueName(QStringLiteral("Exact"));
        placeCatalogue(server, name, QStringLiteral("x"));
        TMain form;
        pointAt(form, server);
        // A lower-cased copy, a copy whose second character is the one-character wildcard _, and a
        // prefix ending in % must all miss, so the lookup neither ignores case nor treats the name
        // as a pattern.
        QVERIFY(form.DatabaseExists(name));
        QVERIFY(!form.DatabaseExists(name.toLower()));
        QVERIFY(!form.DatabaseExists(QString(name).replace(1, 1, QLatin1Char('_'))));
        QVERIFY(!form.DatabaseExists(name.left(3) + QLatin1Char('%')));
    }

    void declaredTypes_data()
    {
        // Integer kinds map to Integer, and smallint and bit to Bit. Varchar forms map to Varchar
        // with their length even when spaced out. Floating and numeric types map to Float with no
        // size, timestamps to DateTime, and text or no type to Memo.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("integer") << "integer" << int(ColumnType::Integer) << 0;
        QTest::newRow("int key") << "int" << int(ColumnType::Integer) << 0;
        QTest::newRow("bigint") << "BIGINT" << int(ColumnType::Integer) << 0;
        QTest::newRow("smallint") << "smallint" << int(ColumnType::Bit) << 0;
        QTest::newRow("bit") << "bit" << int(ColumnType::Bit) << 0;
        QTest::newRow("varchar") << "varchar(50)" << int(ColumnType::Varchar) << 50;
        QTest::newRow("spaced varchar") << "VARCHAR ( 12 )" << int(ColumnType::Varchar) << 12;
        QTest::newRow("character varying")
            << "character varying(7)" << int(ColumnType::Varchar) << 7;
        QTest::newRow("double") << "double precision" << int(ColumnType::Float) << 0;
        QTest::newRow("real") << "REAL" << int(ColumnType::Float) << 0;
        QTest::newRow("numeric") << "numeric(10,2)" << int(ColumnType::Float) << 0;
        QTest::newRow("timestamp") << "timestamp" << int(ColumnType::DateTime) << 0;
        QTest::newRow("datetime") << "datetime" << int(ColumnType::DateTime) << 0;
        QTest::newRow("text") << "text" << int(ColumnType::Memo) << 0;
        QTest::newRow("no type") << "" << int(ColumnType::Memo) << 0;
    }

    // The column kinds a catalogue's declarations become on PostgreSQL.
    void declaredTypes()
    {
        QFETCH(QString, declared);
        QFETCH(int, type);
        QFETCH(int, size);
        // found starts at -1, so a row expecting 0 shows that typeOf set it.
        int found = -1;
        QCOMPARE(int(CatalogCopy::typeOf(declared, found)), type);
        QCOMPARE(found, size);
    }

    void keptAsideNames()
    {
        const QDateTime when(QDate(2026, 12, 12), QTime(14, 5, 9));
        // A kept-aside name adds _detached_, the date as yyyyMMdd, an underscore and the time as
        // HHmmss, which is 25 characters. A 63-character name is cut to 38 characters so the
        // result stays at 63, keeps the whole suffix and is still valid.
        QCOMPARE(CatalogName::keptAside(QStringLiteral("Tarn"), when),
                 QStringLiteral("Tarn_detached_20261212_140509"));
        const QString longName(63, QLatin1Char('a'));
        QVERIFY(CatalogName::isValid(longName));
        const QString aside = CatalogName::keptAside(longName, when);
        QCOMPARE(aside.size(), 63);
        QVERIFY(aside.endsWith(QStringLiteral("_detached_20261212_140509")));
        QVERIFY(CatalogName::isValid(aside));
    }

    // A plain SQL dump of a catalogue, statements only, loaded on the server.
    void postgresLoadsSqlDump()
    {
        const Server server = postgres();
        if (!server.available)
            QSKIP("VORN_TEST_PG is not set");
        // The dump opens with a comment and a SET line, and the inserted value holds a semicolon
        // inside quotes, which must not end the statement.
        QString dump =
            QStringLiteral("-- catalogue dump\nSET client_encoding = 'UTF8';\n") + dumpedTables();
        dump += QStringLiteral("INSERT INTO People (ID_People, Name) VALUES (7, 'Франко; І.');\n");
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("tarn.sql"));
        QVERIFY(TestSupport::writeFile(file, dump.toUtf8()));
        const QString name = uniqueName(QStringLiteral("Dump"));
        TMain form;
        pointAt(form, server);
        DialogScript dialogs;
        dialogs->acknowledge();
        QVERIFY(form.AttachDatabase(name, file));
        QCOMPARE(openAsProgram(server, name)->scalar("SELECT Name FROM People").toString(),
                 QStringLiteral("Франко; І."));
    }

    // A workstation starved by other work (it runs a tenth of the time) loads
    // a long dump onto a server that ends a transaction left idle for three
    // seconds, as the bound for a hung workstation does. The text is split
    // into its statements before the transaction begins, so the server sees
    // only the short pauses between statements: every row is loaded.
    void starvedWorkstationLoadsALongDump()
    {
        const Server server = postgres();
        if (!server.available)
            QSKIP("VORN_TEST_PG is not set");
        QString dump = dumpedTables();
        // 60 statements of 3000 rows give 180000 rows with keys 1 to 180000, so key 7 is in the
        // first statement. Each value holds a semicolon, double quotes and doubled single quotes,
        // so splitting must respect quoting.
        constexpr int statements = 60, rowsEach = 3000;
        for (int statement = 0; statement < statements; ++statement) {
            dump += QStringLiteral("INSERT INTO People (ID_People, Name) VALUES\n");
            for (int row = 0; row < rowsEach; ++row)
                dump += QStringLiteral("(%1, 'Особа %1; \"лапки\" і ''апостроф''')%2\n")
                            .arg(statement * rowsEach + row + 1)
                            .arg(row + 1 < rowsEach ? QStringLiteral(",") : QStringLiteral(";"));
        }
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("long.sql"));
        QVERIFY(TestSupport::writeFile(file, dump.toUtf8()));
        const QString name = uniqueName(QStringLiteral("LongDump"));
        // The database exists before the load, and the connection carries a 3000 ms
        // idle-transaction bound that the server enforces.
        openAsProgram(server, QStringLiteral("postgres"))->createDatabase(name);
        Connection::Params params =
            CatalogFiles::catalogParams(server.name, name, server.login, server.password);
        params.idleTransactionMs = 3000;
        QCOMPARE(TestSupport::StarvedClient().loadDump(params, file), QString("done"));
        const std::unique_ptr<Connection> target = Connection::open(params);
        QCOMPARE(target->scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(),
                 statements * rowsEach);
        QCOMPARE(target->scalar(QStringLiteral("SELECT Name FROM People WHERE ID_People = 7"))
                     .toString(),
                 QStringLiteral("Особа 7; \"лапки\" і 'апостроф'"));
    }

    void dataSourceForm()
    {
        // Built on its own, the data source dialog shows built-in defaults; opened from the form,
        // it must show the server saved in the user data source.
        Registry user(Registry::Root::CurrentUser);
        TDataSourceForm defaults;
        QCOMPARE(defaults.edServer->text(), QStringLiteral("(local)"));
        QCOMPARE(defaults.edDatabase->text(), QStringLiteral("Tarn"));
        QCOMPARE(defaults.edLogin->text(), QStringLiteral("sa"));

        QVERIFY(user.writeString(userKeyVorn, QStringLiteral("Server"), "db.office:5433"));
        TMain form;
        DialogScript dialogs;
        // If the dialog was not filled from the store it aborts. Otherwise a new database is typed
        // and the dialog cancelled, which must write no Database value.
        dialogs->modal([](QDialog& shown) {
            auto& source = dynamic_cast<TDataSourceForm&>(shown);
            if (source.edServer->text() != QLatin1String("db.office:5433"))
                return int(mrAbort);
            source.edDatabase->clear();
            TestSupport::typeText(source.edDatabase, QStringLiteral("Тарн"));
            return int(mrCancel);
        });
        form.SpeedButton4->click();
        QCOMPARE(dialogs->shown().size(), 1);
        QVERIFY(!user.valueExists(userKeyVorn, QStringLiteral("Database")));

        // Pressing OK with a new database saves it along with the kept server and the login, and
        // stores no password.
        dialogs->modal([](QDialog& shown) {
            auto& source = dynamic_cast<TDataSourceForm&>(shown);
            source.edDatabase->setText(QStringLiteral("Vorn"));
            source.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return source.result();
        });
        form.SpeedButton4->click();
        QCOMPARE(user.readString(userKeyVorn, QStringLiteral("Database")), QStringLiteral("Vorn"));
        QCOMPARE(user.readString(userKeyVorn, QStringLiteral("Server")),
                 QStringLiteral("db.office:5433"));
        QCOMPARE(user.readString(userKeyVorn, QStringLiteral("LastUser")), QStringLiteral("sa"));
        QVERIFY(!user.valueExists(userKeyVorn, QStringLiteral("Password")));
    }
};

VORN_TEST_MAIN(TestAttach)
#include "tst_attach.moc"
