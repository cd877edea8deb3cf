/*
 * Tests how the data module TDM2 starts up: opening the connection, checking or creating the
 * catalogue, writing the run's row, and the services the module offers once it is connected. Most
 * tests build a StartupFixture, queue the dialogs and messages they expect on a DialogScript,
 * create a module with newModule and call DataModuleCreate. They then check the connection, the
 * progress lines, the stored settings and credentials, and rows in the catalogue. The helpers in
 * the anonymous namespace turn DialogAnswer values into callbacks that record what the connection
 * dialog offered before filling it in and pressing a button. Tests that need a PostgreSQL server
 * skip unless VORN_TEST_PG is set, and some of them put a TcpProxy or a CommitGate between the
 * module and the server.
 */
#include "StartupFixture.h"
#include "support/CommitGate.h"
#include "support/HolderProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"
#include "support/TestSupport.h"

#include "data/Data2.h"
#include "data/FSetup.h"
#include "data/NewCatalogue.h"
#include "data/StoredLogin.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// The password the dialog offers on a first start; the first test expects it at index 3 of what
// the dialog showed, and later tests type it or store it as the catalogue's password.
const QString kDefaultPassword = QStringLiteral("pumbo");

// Drives the connection dialog: checks nothing, types what is given, presses a button.
struct DialogAnswer
{
    // A null string leaves the offered text alone, while an empty non-null string would clear the
    // field; answerDialog checks isNull, not isEmpty.
    QString password; // Null: as offered
    // Always written to the save box, so false unticks a box that was offered ticked.
    bool save = false;
    // Chooses which button answerDialog clicks: OKBtn when true, CancelBtn when false.
    bool ok = true;
    QString database; // Null: as offered
    QString server;   // Null: as offered
    QString user;     // Null: as offered
};

// The default password is a null QString, so login() keeps every offered value and only sets the
// save box; login(kDefaultPassword) types that password over whatever was offered.
DialogAnswer login(const QString& password = QString(), bool save = false)
{
    DialogAnswer answer;
    answer.password = password;
    answer.save = save;
    return answer;
}

// Leaves every field as offered and presses Cancel.
DialogAnswer cancel()
{
    DialogAnswer answer;
    answer.ok = false;
    return answer;
}

// Types only the database name and presses OK.
DialogAnswer loginTo(const QString& database)
{
    DialogAnswer answer;
    answer.database = database;
    return answer;
}

DialogAnswer loginAt(const QString& server)
{
    DialogAnswer answer;
    answer.server = server;
    return answer;
}

// What the dialog offered: server, database, login, password, the version box,
// and its note when one is shown.
std::function<int(QDialog&)> answerDialog(DialogAnswer answer, QStringList* seen = nullptr)
{
    // Captures the answer by value and the seen pointer by copy, so the list it points to must
    // outlive every use of the returned callback.
    return [answer, seen](QDialog& form) {
        // A cast to a reference throws std::bad_cast when the shown dialog is not a TPasswordDlg,
        // so a script that expects the wrong window fails loudly instead of filling in something
        // else.
        auto& dlg = dynamic_cast<TPasswordDlg&>(form);
        // The recorded order is fixed, and tests index into it: 0 is the server, 1 the database, 2
        // the user, 3 the password, 4 the version box ("enabled" when it can be changed, otherwise
        // its text), and 5 the note.
        if (seen) {
            *seen << dlg.cbServerName->currentText() << dlg.cbDatabase->currentText()
                  << dlg.edUserName->text() << dlg.edPassword->text()
                  << (dlg.cbServerVersia->isEnabled() ? QStringLiteral("enabled")
                                                      : dlg.cbServerVersia->currentText());
            // The note is appended only when it is visible, so index 5 exists only then;
            // seen.value(5) returns an empty string otherwise.
            if (!dlg.lbNote->isHidden())
                *seen << dlg.lbNote->text();
        }
        // The fields are set after they are recorded, so seen holds what the dialog offered, not
        // what the test typed.
        if (!answer.password.isNull())
            dlg.edPassword->setText(answer.password);
        if (!answer.database.isNull())
            dlg.cbDatabase->setEditText(answer.database);
        if (!answer.server.isNull())
            dlg.cbServerName->setEditText(answer.server);
        if (!answer.user.isNull())
            dlg.edUserName->setText(answer.user);
        dlg.cbSave->setChecked(answer.save);
        (answer.ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        // The callback returns 0 whichever button was clicked; the click is what decides between
        // login and cancel.
        return 0;
    };
}

// Points the module's list files at the fixture's temporary folder; the tests later read
// serversFile and databasesFile from that same path.
std::unique_ptr<TDM2> newModule(const StartupFixture& fixture)
{
    auto dm2 = std::make_unique<TDM2>();
    dm2->PasswordListFolder = fixture.work.path();
    return dm2;
}

// Starts once with the defaults and the given save choice, then ends the run.
void firstStart(const StartupFixture& fixture, bool save)
{
    // The script is local to the helper, and the module is destroyed on return, which ends the
    // run; runRowStampedAtExit shows that this stamps DateOut on the run's row.
    DialogScript script;
    script->modal(answerDialog(login(QString(), save)));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    // A failing QVERIFY in a helper returns only from the helper, so the calling test goes on past
    // a failed first start.
    QVERIFY(dm2->Connected());
}

// The next start logs in to the catalogue named without asking.
void startOn(StartupFixture& fixture, const QString& server, const QString& database,
             const QString& login, const QString& password)
{
    // Writes everything an automatic login reads: the server, database and user in the user
    // settings, LoginPrompt "1" in the machine settings, and the password in the credential store.
    StartupFixture::setUserValue(QStringLiteral("Server"), server);
    StartupFixture::setUserValue(QStringLiteral("Database"), database);
    StartupFixture::setUserValue(QStringLiteral("LastUser"), login);
    StartupFixture::setMachineValue(QStringLiteral("LoginPrompt"), QStringLiteral("1"));
    fixture.credentials->write(QStringLiteral("Password"), password);
}

QString serverName(const Connection::Params& params)
{
    return params.host + QLatin1Char(':') + QString::number(params.port);
}

// The next start logs in to a new catalogue of the server's without asking.
void startOnServer(StartupFixture& fixture, TestSupport::TestDatabase& database)
{
    const Connection::Params& params = database.params();
    // Creates the journal's tables in the server's test database with the owner's login and
    // password, then points the next start at that database.
    NewCatalogue::create(database.connection(), fixture.work.path(),
                         {params.login, QString(), params.password});
    startOn(fixture, serverName(params), params.database, params.login, params.password);
}

// A start refused in words: the message acknowledged, the dialog asked again
// and cancelled; nothing connected.
void refusedStart(StartupFixture& fixture, DialogScript& script)
{
    // Expects a message first, then the dialog, which is cancelled; callers may queue entries
    // before these, as the typed login case does.
    script->acknowledge().modal(answerDialog(cancel()));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(!dm2->Connected());
    QVERIFY(!fixture.progress.DM2Created);
}

// Opens the embedded "Tarn" catalogue directly with an empty login and password, apart from any
// module; each completed start adds one row to EventUser.
int eventUserRows()
{
    auto connection = Connection::open(CatalogFiles::catalogParams(
        QStringLiteral("(local)"), QStringLiteral("Tarn"), QString(), QString()));
    return connection->scalar(QStringLiteral("Select Count(*) From EventUser")).toInt();
}

} // namespace

// QTest calls each slot ending in _data to fill the rows for the slot of the same name without the
// suffix.
class TestStartupDm2 : public QObject
{
    Q_OBJECT
private slots:
    void firstStartAsksWithDefaultsAndCreatesCatalogue();
    void cancelWritesNothing();
    void savedLoginStartsWithoutDialog();
    void writeWaitFollowsTheSetting();
    void wrongStoredPasswordShowsMessageThenDialog();
    void wrongTypedPasswordAsksAgain();
    void passwordNotKeptAsksWithoutError_data();
    void passwordNotKeptAsksWithoutError();
    void serverReasonShownAndFailedNamesNotListed();
    void runRowStampedAtExit();
    void progressReportsTablesInOrder();
    void unsafeCatalogueNameRefused();
    void services();
    void fillListFromSql();
    void scriptFileRunsInBatches();
    void updateFieldsAddsMissingColumn();
    void cascadesAndKeys();
    void failedQueryShowsText();
    void locateKuatu_data();
    void locateKuatu();
    void postgresStart();
    void unpreparedDatabaseSaidInWords_data();
    void unpreparedDatabaseSaidInWords();
    void startWhileAnotherWorkstationWrites_data();
    void startWhileAnotherWorkstationWrites();
    void startWhenTheRunRowMayBeWritten();
    void serverLoginNotAmongTheUsers_data();
    void serverLoginNotAmongTheUsers();
};

// A first start with nothing stored shows the defaults and a note saying the password becomes the
// catalogue's; pressing OK creates the catalogue file and the run's row.
void TestStartupDm2::firstStartAsksWithDefaultsAndCreatesCatalogue()
{
    StartupFixture fixture;
    DialogScript script;
    QStringList seen;
    script->modal(answerDialog(login(), &seen));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();

    // The first login says that the password chosen there becomes the catalogue's.
    QCOMPARE(seen, (QStringList{QStringLiteral("(local)"), QStringLiteral("Tarn"),
                                QStringLiteral("sa"), kDefaultPassword, QStringLiteral("2000"),
                                TPasswordDlg::newCatalogueText(QStringLiteral("Tarn"),
                                                               QStringLiteral("sa"))}));
    QVERIFY(dm2->Connected());
    QVERIFY(fixture.progress.DM2Created);
    QVERIFY(QFileInfo::exists(CatalogFiles::catalogFile(QStringLiteral("Tarn"))));
    // RunId is the key of this run's EventUser row; the row is found in QbEventUser by that key,
    // and DateOut stays null while the run lasts.
    QVERIFY(dm2->RunId > 0);
    QVERIFY(dm2->QbEventUser->Locate(QStringLiteral("ID_EventUser"), dm2->RunId));
    QCOMPARE(dm2->QbEventUser->FieldByName(QStringLiteral("Login")).AsString(),
             QStringLiteral("sa"));
    QVERIFY(!dm2->QbEventUser->FieldByName(QStringLiteral("ID_Access")).IsNull());
    QVERIFY(dm2->QbEventUser->FieldByName(QStringLiteral("DateOut")).IsNull());
    QVERIFY(
        dm2->QbEventUser->FieldByName(QStringLiteral("Screen")).AsString().contains(QChar(0x0445)));

    // The connection values are remembered; without the save box nothing else is.
    QCOMPARE(StartupFixture::userValue(QStringLiteral("LastUser")), QStringLiteral("sa"));
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Server")), QStringLiteral("(local)"));
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Database")), QStringLiteral("Tarn"));
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("<none>"));
    QVERIFY(!fixture.credentials->read(QStringLiteral("Password")).has_value());
    // finished() confirms that every queued answer was used.
    QVERIFY(script->finished());
}

// A cancelled first dialog leaves only the first progress line, no catalogue file, no settings and
// no stored password.
void TestStartupDm2::cancelWritesNothing()
{
    StartupFixture fixture;
    DialogScript script;
    script->modal(answerDialog(cancel()));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();

    QVERIFY(!dm2->Connected());
    QVERIFY(!fixture.progress.DM2Created);
    QCOMPARE(fixture.progress.lines, QStringList{QStringLiteral("Связь MS SQL 2000 базой Tarn")});
    QVERIFY(!QFileInfo::exists(CatalogFiles::catalogFile(QStringLiteral("Tarn"))));
    // trimmed() lets settings files that hold only whitespace count as empty.
    QCOMPARE(StartupFixture::settingsFiles().trimmed(), QByteArray());
    QVERIFY(!fixture.credentials->read(QStringLiteral("Password")).has_value());
}

// With the save box ticked, the password goes to the credential store and LoginPrompt becomes "1",
// but the password's text appears in no settings file.
void TestStartupDm2::savedLoginStartsWithoutDialog()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("1"));
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")).value_or(QString()),
             kDefaultPassword);
    QVERIFY(!StartupFixture::settingsFiles().contains(kDefaultPassword.toUtf8()));

    // Nothing is queued, so shown() staying empty proves that neither the dialog nor a message
    // appeared.
    DialogScript script; // nothing may be shown
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(dm2->Connected());
    QVERIFY(fixture.progress.DM2Created);
    QVERIFY(script->shown().isEmpty());
}

// The stored wait for another workstation's write reaches the connection at
// the start, and a new value saved in the settings form reaches it at once.
// The form takes 1 to 600 seconds and refuses any other number in words,
// saving nothing; a value outside them stored by an older settings file is
// read as the nearest limit.
void TestStartupDm2::writeWaitFollowsTheSetting()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    // The stored wait is in seconds and the connection's in milliseconds: the default gives 5000,
    // and a stored "7" gives 7000 after the module is created again.
    QCOMPARE(dm2->connection().writeLockWait(), 5000);
    StartupFixture::setMachineValue(QStringLiteral("LockWait"), QStringLiteral("7"));
    dm2.reset();
    dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QCOMPARE(dm2->connection().writeLockWait(), 7000);
    TSetup setup;
    QCOMPARE(setup.edLockWait->text(), QStringLiteral("7"));
    const QString label = QStringLiteral("Очікування запису іншої робочої станції, с");
    // A wait of 0 marks a typed value the form must refuse; since 0 itself is among the refused
    // values, it cannot collide with an accepted wait.
    const std::pair<const char*, int> typedWaits[] = {
        {"12", 12000},  {"0", 0},    {"600", 600000}, {"601", 0},
        {"3000000", 0}, {"1", 1000}, {"99999", 0}};
    // Tracks the last accepted wait. Traced through the rows: 7000, then "12" gives 12000, "0"
    // keeps 12000, "600" gives 600000, "601" and "3000000" keep 600000, "1" gives 1000, and
    // "99999" keeps 1000.
    int kept = 7000;
    for (const auto& [typed, wait] : typedWaits) {
        DialogScript script;
        // The binding is copied into the capture by name because structured bindings cannot be
        // captured directly before C++20.
        script->modal([&setup, typed = typed](QDialog&) {
            setup.edLockWait->setText(QString::fromLatin1(typed));
            setup.BitBtn1->click();
            return 0;
        });
        // The acknowledgement is queued after the form's entry, so the refusal message shown while
        // the form is open is answered.
        if (wait == 0)
            script->acknowledge();
        setup.ShowModal();
        QVERIFY(script->finished());
        if (wait == 0) {
            QCOMPARE(script->shownTexts().last(),
                     TSetup::outOfRangeText(label, QString::fromLatin1(typed), 1, 600));
            QCOMPARE(dm2->connection().writeLockWait(), kept);
            continue;
        }
        // An accepted value shows the form alone, with no message, and reaches the open connection
        // without a restart.
        QCOMPARE(script->shown().size(), 1); // the form alone
        QCOMPARE(dm2->connection().writeLockWait(), wait);
        kept = wait;
    }
    // Values already stored are read as the nearest limit: "3000000" becomes 600 s (600000 ms),
    // while "0", "-5" and the unreadable "abc" all become 1 s (1000 ms).
    for (const auto& [stored, wait] : {std::pair{"3000000", 600000}, std::pair{"0", 1000},
                                       std::pair{"-5", 1000}, std::pair{"abc", 1000}}) {
        StartupFixture::setMachineValue(QStringLiteral("LockWait"), QString::fromLatin1(stored));
        dm2->applyWriteLockWait();
        QCOMPARE(dm2->connection().writeLockWait(), wait);
    }
}

// A wrong stored password gives the failure message, then the dialog with the stored password
// offered (seen index 3 is "wrong"), which the test answers with the right password and without
// the save box.
void TestStartupDm2::wrongStoredPasswordShowsMessageThenDialog()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    fixture.credentials->write(QStringLiteral("Password"), QStringLiteral("wrong"));

    DialogScript script;
    QStringList seen;
    script->acknowledge().modal(answerDialog(login(kDefaultPassword), &seen));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();

    QVERIFY(dm2->Connected());
    QCOMPARE(script->shown().first().text, TDM2::connectionFailedText(QStringLiteral("sa")));
    QCOMPARE(seen.value(3), QStringLiteral("wrong"));
    // A later success without the save box keeps the automatic login and the old password.
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("1"));
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")).value_or(QString()),
             QStringLiteral("wrong"));
}

// The two failed logins each show the failure message and the dialog again, and the third dialog
// is cancelled; only firstStart's row exists afterwards, so failed attempts write no run row.
void TestStartupDm2::wrongTypedPasswordAsksAgain()
{
    StartupFixture fixture;
    firstStart(fixture, false);

    DialogScript script;
    script->modal(answerDialog(login(QStringLiteral("guess"))))
        .acknowledge()
        .modal(answerDialog(login(QStringLiteral("guess"))))
        .acknowledge()
        .modal(answerDialog(cancel()));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();

    QVERIFY(!dm2->Connected());
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().count(TDM2::connectionFailedText(QStringLiteral("sa"))), 2);
    QCOMPARE(eventUserRows(), 1);
}

// A desktop without a credential store: the first start says that the
// password was not kept and leaves automatic login off; after the settings
// form turns it on again, the next start asks for the password without an
// error, with the password selected for typing over.
void TestStartupDm2::passwordNotKeptAsksWithoutError_data()
{
    // For the "store refuses" row the credential store is made unavailable.
    QTest::addColumn<bool>("storeWorks");
    QTest::newRow("store refuses") << false;
    QTest::newRow("store works, no password kept") << true;
}

void TestStartupDm2::passwordNotKeptAsksWithoutError()
{
    QFETCH(bool, storeWorks);
    StartupFixture fixture;
    fixture.credentials->setUnavailable(!storeWorks);
    const QString chosen = QStringLiteral("Мій пароль 1");
    {
        DialogScript script;
        // The save box is ticked only when the store refuses, so the "store works" row keeps no
        // password, and only the refusing row expects the notKeptText message.
        script->modal(answerDialog(login(chosen, !storeWorks)));
        if (!storeWorks)
            script->acknowledge();
        auto dm2 = newModule(fixture);
        dm2->DataModuleCreate();
        QVERIFY(dm2->Connected());
        QVERIFY(script->finished());
        if (!storeWorks)
            QCOMPARE(script->shownTexts().count(StoredLogin::notKeptText()), 1);
        // Passing "0" as the default accepts LoginPrompt either unwritten or written as "0".
        QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt"), QStringLiteral("0")),
                 QStringLiteral("0"));
    }
    {
        // The settings form saved with automatic login ticked.
        TSetup setup;
        DialogScript script;
        script->modal([&](QDialog&) {
            setup.cbAutoLogin->setChecked(true);
            setup.BitBtn1->click();
            return 0;
        });
        setup.ShowModal();
        QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("1"));
    }
    DialogScript script;
    QStringList seen;
    QWidget* focused = nullptr;
    bool allSelected = false;
    // Focus and selection are read before answerDialog types over the password, so they describe
    // the dialog as it was opened.
    script->modal([&](QDialog& form) {
        auto& dlg = dynamic_cast<TPasswordDlg&>(form);
        focused = dlg.focusWidget();
        allSelected = dlg.edPassword->selectedText() == dlg.edPassword->text();
        return answerDialog(login(chosen), &seen)(form);
    });
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(dm2->Connected());
    QVERIFY(script->finished());
    QCOMPARE(script->shown().size(), 1); // the dialog, and no message before it
    // Index 5 is the note, which exists only because the note is visible.
    QCOMPARE(seen.value(5), TDM2::passwordNotStoredText());
    // The expected widget is the password field of the dialog the module keeps in PasswordDlg.
    QCOMPARE(focused, static_cast<QWidget*>(dm2->PasswordDlg->edPassword));
    QVERIFY(allSelected);
}

// A server that does not answer shows the server's own reason under the
// message, and a name that failed does not join the dialog's lists; a name
// that connected does.
void TestStartupDm2::serverReasonShownAndFailedNamesNotListed()
{
    StartupFixture fixture;
    // Port 1 is expected to give no answer, so the login fails.
    const QString deadServer = QStringLiteral("127.0.0.1:1");
    DialogScript script;
    script->modal(answerDialog(loginAt(deadServer))).acknowledge().modal(answerDialog(cancel()));
    {
        auto dm2 = newModule(fixture);
        dm2->DataModuleCreate();
        QVERIFY(!dm2->Connected());
    }
    // Index 1 is the message, because the dialog itself takes index 0 in shownTexts.
    const QString shown = script->shownTexts().value(1);
    const QString message = TDM2::connectionFailedText(QStringLiteral("sa"));
    // The expected text is the failure message, a blank line, then a reason that is not empty and
    // contains no tab.
    QVERIFY2(shown.startsWith(message + QStringLiteral("\n\n")), qPrintable(shown));
    QVERIFY2(shown.size() > message.size() + 2, qPrintable(shown));
    QVERIFY2(!shown.contains(u'\t'), qPrintable(shown));
    QStringList servers;
    NameList::load(TPasswordDlg::serversFile(fixture.work.path()), servers);
    QVERIFY(!servers.contains(deadServer));

    // The same script is reused; the new entry is queued after those already used.
    DialogAnswer local = loginTo(QStringLiteral("Archive"));
    local.server = QStringLiteral("(local)");
    script->modal(answerDialog(local));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(dm2->Connected());
    QStringList databases;
    NameList::load(TPasswordDlg::databasesFile(fixture.work.path()), databases);
    // A name that connected is appended at the end of the saved list of databases.
    QCOMPARE(databases, (QStringList{"Tarn", "VORN", "Archive"}));
}

// Two complete runs leave two rows, and each of them is stamped with DateOut when its module is
// destroyed.
void TestStartupDm2::runRowStampedAtExit()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    firstStart(fixture, true);
    auto connection = Connection::open(CatalogFiles::catalogParams(
        QStringLiteral("(local)"), QStringLiteral("Tarn"), QString(), QString()));
    QCOMPARE(connection->scalar(QStringLiteral("Select Count(*) From EventUser")).toInt(), 2);
    QCOMPARE(
        connection->scalar(QStringLiteral("Select Count(*) From EventUser Where DateOut Is Null"))
            .toInt(),
        0);
}

// The progress lines start with the connection line and a header, then name tables in opening
// order; a name may carry the "dbo." prefix, TypeUses appears once and TsTypeUses never, and
// EventUser and EventEdit come last.
void TestStartupDm2::progressReportsTablesInOrder()
{
    StartupFixture fixture;
    firstStart(fixture, false);
    const QStringList& lines = fixture.progress.lines;
    QCOMPARE(lines.value(0), QStringLiteral("Связь MS SQL 2000 базой Tarn"));
    QCOMPARE(lines.value(1), QStringLiteral("Открытие таблиц общего назначения:"));
    QCOMPARE(lines.value(2), QStringLiteral("TypeWorking"));
    QVERIFY(lines.contains(QStringLiteral("dbo.Region")));
    QVERIFY(lines.indexOf(QStringLiteral("TypeDoc")) < lines.indexOf(QStringLiteral("TypeLand")));
    QVERIFY(lines.indexOf(QStringLiteral("TypeRoom")) <
            lines.indexOf(QStringLiteral("TypeStatus")));
    QVERIFY(!lines.contains(QStringLiteral("TsTypeUses")));
    QCOMPARE(lines.count(QStringLiteral("TypeUses")), 1);
    QCOMPARE(lines.count(QStringLiteral("dbo.Ksp")), 1);
    QCOMPARE(lines.last(), QStringLiteral("EventEdit"));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("EventUser"));
}

// A database name that would leave the catalogue folder is refused with a message, and no file
// appears next to that folder.
void TestStartupDm2::unsafeCatalogueNameRefused()
{
    StartupFixture fixture;
    DialogScript script;
    script->modal(answerDialog(loginTo(QStringLiteral("../escape"))))
        .acknowledge()
        .modal(answerDialog(cancel()));
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(!dm2->Connected());
    QVERIFY(
        !QFileInfo::exists(CatalogFiles::catalogFolder() + QStringLiteral("/../escape.sqlite")));
}

void TestStartupDm2::services()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    Connection& db = dm2->connection();

    // NextId gives MAX plus one, or 1 when the query yields null or no row: 1 on an empty table,
    // and 42 after code 41 is inserted.
    QCOMPARE(dm2->NextId(QStringLiteral("Select MAX( ID_Country) From Country")), 1);
    db.exec(QStringLiteral("Insert Into Country (ID_Country, Name) Values (41, 'A')"));
    QCOMPARE(dm2->NextId(QStringLiteral("Select MAX( ID_Country) From Country")), 42);
    QCOMPARE(dm2->NextId(QStringLiteral("Select ID_Country From Country Where 1=0")), 1);
    QCOMPARE(dm2->NextId64(QStringLiteral("Select MAX( ID_Country) From Country")), qint64(42));
    // With no row, SqlValue gives an empty string, and toInt() on that gives 0.
    QCOMPARE(dm2->SqlValue(QStringLiteral("Select Name From Country Where 1=0")),
             QVariant(QString()));
    QCOMPARE(dm2->SqlValue(QStringLiteral("Select ID_Country From Country Where 1=0")).toInt(), 0);
    QCOMPARE(dm2->SqlValue(QStringLiteral("Select Name From Country")).toString(),
             QStringLiteral("A"));
    QVERIFY(dm2->TableExists(QStringLiteral("Country")));
    QVERIFY(dm2->TableExists(QStringLiteral("dbo.Country")));
    // The underscore is matched as a plain character, not as a LIKE wildcard, so "Countr_" does
    // not find Country.
    QVERIFY(!dm2->TableExists(QStringLiteral("Countr_")));
    QVERIFY(dm2->FieldExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type")));
    QVERIFY(!dm2->FieldExists(QStringLiteral("Country"), QStringLiteral("ID_Countr_")));
}

void TestStartupDm2::fillListFromSql()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    Connection& db = dm2->connection();
    db.exec(
        QStringLiteral("Create Table Names (Surname varchar(20), Name varchar(20), Id integer)"));
    db.exec(QStringLiteral("Insert Into Names Values ('Ivanenko', 'Ivan', 7), (Null, Null, 8), "
                           "('Petrenko', Null, 9)"));
    // The old entry is gone after the first call: the list is replaced, not appended to.
    QStringList list{QStringLiteral("old")};
    dm2->FillListFromSql(QStringLiteral("Select Surname, Name, Id From Names Order By Id"), list,
                         true, true);
    // Only the row with both text columns set yields text, yet ListIds holds the Id of all three
    // rows, 7, 8 and 9.
    QCOMPARE(list, QStringList{QStringLiteral("Ivanenko Ivan")});
    QCOMPARE(dm2->ListIds, (QList<int>{7, 8, 9}));

    db.exec(QStringLiteral("Create Table Amounts (Amount double precision)"));
    db.exec(QStringLiteral("Insert Into Amounts Values (3.14159)"));
    dm2->FillListFromSql(QStringLiteral("Select Amount From Amounts"), list, true, false);
    // This second call appends to the list, and the double is shown with two decimals and a comma,
    // so 3.14159 becomes "3,14".
    QCOMPARE(list, (QStringList{QStringLiteral("Ivanenko Ivan"), QStringLiteral("3,14")}));
}

void TestStartupDm2::scriptFileRunsInBatches()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    const QString file = fixture.work.filePath(QStringLiteral("three.Sql"));
    // Batches are split at GO lines matched in any case and with spaces around them; CRLF line
    // ends are used throughout.
    QVERIFY(TestSupport::writeFile(file, "Create Table Tri (A integer)\r\n GO \r\n"
                                         "Insert Into Tri Values (1)\r\ngo\r\n"
                                         "Insert Into Tri Values (2)\r\n"));
    dm2->ExecScriptFile(file);
    QCOMPARE(dm2->SqlValue(QStringLiteral("Select Count(*) From Tri")).toInt(), 2);
    // A missing script file throws nothing.
    dm2->ExecScriptFile(fixture.work.filePath(QStringLiteral("missing.Sql")));

    // A failing script leaves nothing of itself behind and names its file.
    QVERIFY(TestSupport::writeFile(file, "Insert Into Tri Values (3)\r\ngo\r\nBroken statement"));
    QVERIFY_THROWS_EXCEPTION(DbError, dm2->ExecScriptFile(file));
    // The failing script's first batch, which inserts 3, is undone, so the count stays at 2.
    QCOMPARE(dm2->SqlValue(QStringLiteral("Select Count(*) From Tri")).toInt(), 2);
}

void TestStartupDm2::updateFieldsAddsMissingColumn()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    Connection& db = dm2->connection();
    db.exec(QStringLiteral("Create Table Plain (ID_Plain integer)"));
    // UpdateDb lists the columns by name and type; UpdateFields adds those missing from the named
    // table and writes one progress line for each column it creates.
    dm2->UpdateDb = {{QStringLiteral("ID_Type"), QStringLiteral("Int")}};
    fixture.progress.lines.clear();
    dm2->UpdateFields(QStringLiteral("Plain"));
    QVERIFY(dm2->FieldExists(QStringLiteral("Plain"), QStringLiteral("ID_Type")));
    QCOMPARE(fixture.progress.lines,
             QStringList{QStringLiteral("Создание поля ID_Type для базы Plain")});
    // The second call finds the column and adds no progress line.
    dm2->UpdateFields(QStringLiteral("Plain"));
    QCOMPARE(fixture.progress.lines.size(), 1);
}

void TestStartupDm2::cascadesAndKeys()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();

    // A role with three rights leaves no links behind when deleted.
    dm2->TbRole->Append();
    // The role is posted before its links are appended, so TbRoleLnk links them to the new role's
    // key.
    dm2->TbRole->FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Каса"));
    dm2->TbRole->Post();
    for (int right : {70, 71, 72}) {
        dm2->TbRoleLnk->Append();
        dm2->TbRoleLnk->FieldByName(QStringLiteral("ID_TypeRole")).setAsInteger(right);
        dm2->TbRoleLnk->Post();
    }
    const int role = dm2->TbRole->FieldByName(QStringLiteral("ID_Role")).AsInteger();
    QCOMPARE(dm2->TbRoleLnk->RecordCount(), 3);
    // The link's NameTypeRole is filled from the right's code without the test setting it.
    QVERIFY(!dm2->TbRoleLnk->FieldByName(QStringLiteral("NameTypeRole")).AsString().isEmpty());
    dm2->TbRole->Delete();
    QCOMPARE(
        dm2->SqlValue(QStringLiteral("Select Count(*) From RoleLnk Where ID_Role = %1").arg(role))
            .toInt(),
        0);

    // A country's typed code is kept; a new country without one gets the next free code.
    dm2->connection().exec(
        QStringLiteral("Insert Into Country (ID_Country, Name) Values (5, 'A')"));
    // The refresh lets TbCountry see row 5, which was inserted outside the table.
    dm2->TbCountry->Refresh();
    dm2->TbCountry->Append();
    dm2->TbCountry->FieldByName(QStringLiteral("ID_Country")).setAsInteger(1);
    dm2->TbCountry->FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Б"));
    dm2->TbCountry->Post();
    QCOMPARE(dm2->TbCountry->FieldByName(QStringLiteral("ID_Country")).AsInteger(), 1);
    dm2->TbCountry->Append();
    dm2->TbCountry->FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("В"));
    dm2->TbCountry->Post();
    // The next code is one past the largest: the codes 5 and 1 give 6.
    QCOMPARE(dm2->TbCountry->FieldByName(QStringLiteral("ID_Country")).AsInteger(), 6);

    // A new login row is stamped.
    dm2->TbAccess->Append();
    QCOMPARE(dm2->TbAccess->FieldByName(QStringLiteral("ID_Status")).AsInteger(), 1);
    QVERIFY(!dm2->TbAccess->FieldByName(QStringLiteral("DateCreate")).IsNull());
    // Cancel discards the appended Access row, so nothing is written.
    dm2->TbAccess->Cancel();
}

void TestStartupDm2::failedQueryShowsText()
{
    StartupFixture fixture;
    firstStart(fixture, true);
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    script->acknowledge();
    const QString sql = QStringLiteral("Select MAX( Nothing) From Nowhere");
    // What happened goes on in words, the server's message a line of detail below.
    const QString said = QStringLiteral("Сервер бази даних не виконав запит.\nВідповідь сервера: ");
    // Returns an empty string when nothing throws, which then fails the startsWith checks.
    const auto failure = [&] {
        try {
            dm2->NextId(sql);
        } catch (const DbError& error) {
            return error.text();
        }
        return QString();
    };
    const QString outside = failure();
    QVERIFY2(outside.startsWith(said), qPrintable(outside));
    // Outside a transaction the SQL is shown apart from the error, as the first acknowledged
    // message.
    QCOMPARE(script->shownTexts().value(0),
             QStringLiteral("Не можливо виконати SQL запрос:\n") + sql);
    // Inside a write transaction the text is shown with the error, not apart.
    Transaction transaction(dm2->connection());
    const QString inside = failure();
    QVERIFY2(inside.startsWith(QStringLiteral("Не можливо виконати SQL запрос:\n") + sql +
                               QStringLiteral("\n\n") + said),
             qPrintable(inside));
}

void TestStartupDm2::locateKuatu_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names");
    // The codes are read against the rows inserted below: "3222410101" is area 32, region 224 and
    // place 10101; "3222410100" is the council's own code 10100, so no place is named;
    // "3299910101" has no region 999, so only the area is named.
    QTest::newRow("settlement") << "3222410101"
                                << QStringList{"Київська", "Бориспільський", "Рада", "с. Гора"};
    QTest::newRow("cadastral number")
        << "3222410101:01:001:0001" << QStringList{"Київська", "Бориспільський", "Рада", "с. Гора"};
    QTest::newRow("council itself")
        << "3222410100" << QStringList{"Київська", "Бориспільський", "Рада", ""};
    QTest::newRow("region only") << "32" << QStringList{"Київська", "", "", ""};
    QTest::newRow("unknown district") << "3299910101" << QStringList{"Київська", "", "", ""};
    QTest::newRow("empty") << "" << QStringList{"", "", "", ""};
}

void TestStartupDm2::locateKuatu()
{
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    StartupFixture fixture;
    firstStart(fixture, true);
    {
        // The rows go in through a separate connection that is closed before the module starts.
        auto connection = Connection::open(CatalogFiles::catalogParams(
            QStringLiteral("(local)"), QStringLiteral("Tarn"), QString(), QString()));
        for (const char* sql :
             {"Insert Into Area (ID_Area, Name) Values (32, 'Київська')",
              "Insert Into Area (ID_Area, Name) Values (12, 'Дніпропетровська')",
              "Insert Into Region (ID_Area, ID_Region, Name) Values (32, 224, 'Бориспільський')",
              "Insert Into Region (ID_Area, ID_Region, Name) Values (12, 224, 'Інший')",
              "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
              "Values (7, 32, 224, 10100, 'Рада')",
              "Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, "
              "ID_TypePlace) Values (1, 32, 224, 7, 10101, 'Гора', 'с')",
              "Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'с.')"})
            connection->exec(QString::fromUtf8(sql));
    }
    DialogScript script;
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    dm2->LocateKuatu(code);
    QCOMPARE((QStringList{dm2->AreaName, dm2->RegionName, dm2->AdviceName, dm2->PlaceName}), names);

    // The saved position comes back after the lists moved.
    dm2->LocateKuatu(QStringLiteral("3222410101"));
    dm2->SaveKuatuPosition();
    dm2->TbArea->Locate(QStringLiteral("ID_Area"), 12);
    dm2->RestoreKuatuPosition();
    QCOMPARE(dm2->TbArea->FieldByName(QStringLiteral("ID_Area")).AsInteger(), 32);
    QCOMPARE(dm2->TbPlace->FieldByName(QStringLiteral("ID_Place")).AsInteger(), 10101);
}

void TestStartupDm2::postgresStart()
{
    if (qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    StartupFixture fixture;
    TestSupport::TestDatabase database(Engine::PostgreSQL);
    // The start runs on the server without asking, so nothing may be shown.
    startOnServer(fixture, database);

    DialogScript script;
    {
        auto dm2 = newModule(fixture);
        dm2->DataModuleCreate();
        QVERIFY(dm2->Connected());
        QCOMPARE(dm2->connection().engine(), Engine::PostgreSQL);
        QVERIFY(fixture.progress.DM2Created);
        QVERIFY(dm2->RunId > 0);
    }
    // After the module is destroyed, the single run row carries DateOut.
    QCOMPARE(database.connection()
                 .scalar(QStringLiteral("Select Count(*) From EventUser Where DateOut Is Not Null"))
                 .toInt(),
             1);
    QVERIFY(script->shown().isEmpty());
}

void TestStartupDm2::unpreparedDatabaseSaidInWords_data()
{
    QTest::addColumn<bool>("server");
    // An empty value leaves the database empty, "the journal" creates the program's tables, and
    // any other value creates an unrelated table.
    QTest::addColumn<QString>("held");     // "", "the journal" or "another program's table"
    QTest::addColumn<QStringList>("drop"); // tables of the journal dropped
    QTest::newRow("an empty server database") << true << "" << QStringList();
    QTest::newRow("a server database of another program")
        << true << "another program's table" << QStringList();
    QTest::newRow("a server database lacking two shared tables")
        << true << "the journal" << QStringList{"TypeRoom", "UsesLnk"};
    QTest::newRow("an empty embedded catalogue file") << false << "" << QStringList();
    QTest::newRow("an embedded catalogue of another program")
        << false << "another program's table" << QStringList();
    QTest::newRow("an embedded catalogue lacking a shared table")
        << false << "the journal" << QStringList{"TypeWorking"};
}

// The start reaches a database that was never prepared for the program (or
// lost shared tables of the journal): it says so in words, naming the
// database and the utility that prepares it (and the tables missing when
// others stand), asks for the connection again, and writes nothing into it.
void TestStartupDm2::unpreparedDatabaseSaidInWords()
{
    QFETCH(bool, server);
    QFETCH(QString, held);
    QFETCH(QStringList, drop);
    if (server && qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    StartupFixture fixture;
    std::unique_ptr<TestSupport::TestDatabase> database;
    std::unique_ptr<Connection> reader;
    QString serverShown, catalog;
    if (server) {
        database = std::make_unique<TestSupport::TestDatabase>(Engine::PostgreSQL);
        const Connection::Params& params = database->params();
        serverShown = serverName(params);
        catalog = params.database;
        startOn(fixture, serverShown, catalog, params.login, params.password);
    } else {
        serverShown = QStringLiteral("(local)");
        catalog = QStringLiteral("Tarn");
        startOn(fixture, serverShown, catalog, QStringLiteral("sa"), kDefaultPassword);
        QDir().mkpath(CatalogFiles::catalogFolder());
        // A zero-byte file stands as an empty embedded catalogue.
        QVERIFY(TestSupport::writeFile(CatalogFiles::catalogFile(catalog), QByteArray()));
    }
    // Opens a new connection on each call, so the tables are read before and after the start
    // through connections apart from the module's.
    const auto open = [&] {
        return server ? Connection::open(database->params())
                      : Connection::open(CatalogFiles::catalogParams(serverShown, catalog,
                                                                     QString(), QString()));
    };
    {
        auto db = open();
        if (held == QLatin1String("the journal"))
            NewCatalogue::create(*db, fixture.work.path(),
                                 {server ? database->params().login : QStringLiteral("sa"),
                                  QString(),
                                  server ? database->params().password : kDefaultPassword});
        else if (!held.isEmpty())
            db->exec(QStringLiteral("CREATE TABLE Notes (ID integer, Note varchar(20))"));
        // Dropping tables after the journal is created leaves a database missing only those
        // tables; the expected message names them.
        for (const QString& table : drop)
            db->exec(QStringLiteral("DROP TABLE ") + table);
    }
    const QSet<QString> before = open()->existingTables();

    DialogScript script;
    refusedStart(fixture, script);
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().value(0),
             TDM2::catalogueNotPreparedText(catalog, serverShown, drop));
    // The refused start must leave the set of tables exactly as it was.
    QCOMPARE(open()->existingTables(), before);
    if (held.isEmpty())
        QVERIFY(before.isEmpty());
}

void TestStartupDm2::startWhileAnotherWorkstationWrites_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded catalogue") << false;
    QTest::newRow("server") << true;
}

// Another workstation holds the write lock, far longer than the wait for it,
// while this one starts: the start neither waits for it nor fails. On the
// server the run's row is written beside the other's write; an embedded
// catalogue, which the other workstation alone may write now, starts
// without it. The wait for the lock is two minutes: a start that waited for
// it ends after them, one that did not ends before, however busy the
// machine.
void TestStartupDm2::startWhileAnotherWorkstationWrites()
{
    QFETCH(bool, server);
    if (server && qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    StartupFixture fixture;
    std::unique_ptr<TestSupport::TestDatabase> database;
    Connection::Params params;
    if (server) {
        database = std::make_unique<TestSupport::TestDatabase>(Engine::PostgreSQL);
        startOnServer(fixture, *database);
        params = database->params();
    } else {
        firstStart(fixture, true);
        params = CatalogFiles::catalogParams(QStringLiteral("(local)"), QStringLiteral("Tarn"),
                                             QString(), QString());
    }
    // The holder keeps the lock for twice the wait, 240000 ms against 120000, so a start that
    // waited would need the full 120 s.
    constexpr int lockWaitSeconds = 120;
    StartupFixture::setMachineValue(QStringLiteral("LockWait"), QString::number(lockWaitSeconds));
    // The rows of the embedded catalogue are counted before the other process takes its lock.
    const int rowsBefore = server ? 0 : eventUserRows();
    TestSupport::HolderProcess other(params, 2 * lockWaitSeconds * 1000);
    QVERIFY(other.locked());
    DialogScript script;
    QElapsedTimer starting;
    starting.start();
    auto dm2 = newModule(fixture);
    dm2->DataModuleCreate();
    QVERIFY(dm2->Connected());
    QVERIFY2(starting.elapsed() < lockWaitSeconds * 1000,
             qPrintable(QString::number(starting.elapsed())));
    QVERIFY(script->shown().isEmpty());
    if (server) {
        QVERIFY(dm2->RunId > 0);
        QVERIFY(dm2->QbEventUser->Locate(QStringLiteral("ID_EventUser"), dm2->RunId));
        // Only this run's row exists, because startOnServer created the journal without a run.
        QCOMPARE(
            database->connection().scalar(QStringLiteral("Select Count(*) From EventUser")).toInt(),
            1);
    } else {
        // Without its row, the embedded run has no key, and its end changes the row count in
        // neither direction.
        QCOMPARE(dm2->RunId, 0);
    }
    // The holder is killed before the module is destroyed, and the embedded row count is checked
    // after both.
    other.kill();
    dm2.reset();
    if (!server)
        QCOMPARE(eventUserRows(), rowsBefore);
}

// The server takes long over the COMMIT of the run's row and the
// connection is cut right after it was sent: whether the row was written
// cannot be learned within the bound. The start notes it and goes on
// without the row's key, as after a refusal; the row is the server's once
// it has finished.
void TestStartupDm2::startWhenTheRunRowMayBeWritten()
{
    if (qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    StartupFixture fixture;
    TestSupport::TestDatabase database(Engine::PostgreSQL);
    startOnServer(fixture, database);
    TestSupport::TcpProxy proxy(database.params());
    QVERIFY(proxy.listening());
    // The next start is pointed at the proxy's port instead of the server, so the proxy can cut
    // the connection.
    StartupFixture::setUserValue(QStringLiteral("Server"),
                                 QStringLiteral("127.0.0.1:%1").arg(proxy.params().port));
    // The gate holds the commit of the EventUser row until open() is called.
    TestSupport::CommitGate gate(database.params(), QStringLiteral("EventUser"));
    QVERIFY(gate.closed());
    proxy.cutAfter("COMMIT");
    DialogScript script;
    auto dm2 = newModule(fixture);
    // Bounds how long the module waits, 1.5 s, before it treats the connection as lost.
    dm2->lostAfterMs = 1500;
    dm2->DataModuleCreate();
    QVERIFY(proxy.faultDone());
    QVERIFY(dm2->Connected());
    QVERIFY(fixture.progress.DM2Created);
    QCOMPARE(dm2->RunId, 0);
    QVERIFY(script->shown().isEmpty());
    gate.open();
    // Once the gate opens, the server finishes the commit and the row appears.
    QVERIFY(gate.waitFor(QStringLiteral("Select Count(*) From EventUser"), 1));
    dm2.reset();
    // Without the row's key the end of the run stamps nothing.
    QCOMPARE(database.connection()
                 .scalar(QStringLiteral("Select Count(*) From EventUser Where DateOut Is Null"))
                 .toInt(),
             1);
}

void TestStartupDm2::serverLoginNotAmongTheUsers_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("stored, automatic login") << false;
}

// A server login that may reach the database but is not among the journal's
// users (no Access row) holds no right, not even
// to run the program: the start says who is missing and who may add them,
// asks for the connection again, and keeps nothing of it (the lists, the
// stored login and password, the automatic login are as before the start).
void TestStartupDm2::serverLoginNotAmongTheUsers()
{
    QFETCH(bool, typed);
    if (qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    StartupFixture fixture;
    TestSupport::TestDatabase database(Engine::PostgreSQL);
    startOnServer(fixture, database);
    const Connection::Params& owner = database.params();
    TestSupport::PlainLogin plain(owner);
    // For the typed case, LoginPrompt "0" makes the dialog appear; for the stored case, the plain
    // login and its password are stored for an automatic login.
    if (typed)
        StartupFixture::setMachineValue(QStringLiteral("LoginPrompt"), QStringLiteral("0"));
    else
        startOn(fixture, serverName(owner), owner.database, plain.name(), plain.params().password);
    // Snapshots of the settings and of the stored password, compared after the refused start.
    const QByteArray settingsBefore = StartupFixture::settingsFiles();
    const std::optional<QString> passwordBefore =
        fixture.credentials->read(QStringLiteral("Password"));

    DialogScript script;
    if (typed) {
        DialogAnswer answer = login(plain.params().password, true);
        answer.user = plain.name();
        script->modal(answerDialog(answer));
    }
    refusedStart(fixture, script);
    QVERIFY(script->finished());
    // With a typed login, the first dialog takes index 0, so the message is at index 1.
    const QString shown = script->shownTexts().value(typed ? 1 : 0);
    QVERIFY2(
        shown.contains(QStringLiteral("\"%1\"").arg(plain.name())) &&
            shown.contains(
                QStringLiteral("\"%1\" на сервері %2").arg(owner.database, serverName(owner))) &&
            shown.endsWith(QStringLiteral("\nДодати його до користувачів журналу з роллю, що "
                                          "має право запуску програми, може власник бази "
                                          "даних (вхід сервера \"%1\").")
                               .arg(owner.login)),
        qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("відсутній серед користувачів журналу")),
             qPrintable(shown));
    QCOMPARE(StartupFixture::settingsFiles(), settingsBefore);
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")), passwordBefore);
    QStringList servers;
    NameList::load(TPasswordDlg::serversFile(fixture.work.path()), servers);
    // The refused server is not added to the saved list of servers.
    QVERIFY(!servers.contains(serverName(owner)));
}

VORN_TEST_MAIN(TestStartupDm2)
#include "tst_startup_dm2.moc"
