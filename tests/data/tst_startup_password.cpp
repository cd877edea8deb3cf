/*
 * Checks the startup access dialog TPasswordDlg against a temporary folder: its built-in server
 * and database lists, how name list files on disk replace or grow those lists, the new-catalogue
 * note, and how a language file replaces its texts. Each test makes its own folder and dialog, so
 * list files never carry over between cases. Modal runs are driven by a DialogScript callback that
 * edits the controls and then closes the dialog. After that, the ShowModal result and the files
 * read back through NameList::load are compared.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "data/FPassword.h"
#include "platform/settings/Registry.h"
#include "platform/text/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Collects the combo box's item texts in index order, so a whole list can be checked in one
// QCOMPARE; an empty box gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// The load result is not checked, so a missing file shows up as a list mismatch in the caller's
// comparison rather than as a load error.
QStringList listFile(const QString& path)
{
    QStringList names;
    NameList::load(path, names);
    return names;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestStartupPassword : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutListFiles();
    void closeWritesListsWithoutTypedNames_data();
    void closeWritesListsWithoutTypedNames();
    void connectedNamesJoinLists_data();
    void connectedNamesJoinLists();
    void listFilesReplaceItems();
    void listFileIsWindows1251();
    void newCatalogueNote();
    void okReturnsTypedValues();
    void versionChoiceSetsServer();
    void languageFileReplacesTexts();
};

// A fresh folder has no list files, so the dialog must fall back to its built-in lists: first
// items current, empty user name, masked password, save unchecked and OK as the default button.
void TestStartupPassword::defaultsWithoutListFiles()
{
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Параметри доступу"));
    QCOMPARE(items(dlg.cbServerVersia), (QStringList{"2000", "2005"}));
    QCOMPARE(items(dlg.cbServerName), (QStringList{"(local)", "Tarn6"}));
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("(local)"));
    QCOMPARE(items(dlg.cbDatabase), (QStringList{"Tarn", "VORN"}));
    QCOMPARE(dlg.cbDatabase->currentText(), QStringLiteral("Tarn"));
    QVERIFY(dlg.edUserName->text().isEmpty());
    QCOMPARE(dlg.edPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!dlg.cbSave->isChecked());
    QCOMPARE(dlg.cbSave->text(), QStringLiteral("Зберегти параметри доступу до бази даних"));
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("Вхід"));
    QVERIFY(dlg.OKBtn->isDefault());
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Відміна"));
}

// Every close (also Cancel) writes both lists; a typed name joins them only
// once a connection with it succeeds.
void TestStartupPassword::closeWritesListsWithoutTypedNames_data()
{
    // In every row the expected files hold only the built-in names, so neither button may add
    // typed names, and an empty server must not break the write.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("ok");
    QTest::newRow("new names, cancel") << "srv-1"
                                       << "Архів" << false;
    QTest::newRow("new names, ok") << "srv-1"
                                   << "Архів" << true;
    QTest::newRow("empty server") << ""
                                  << "Tarn" << false;
}

void TestStartupPassword::closeWritesListsWithoutTypedNames()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(bool, ok);
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    DialogScript script;
    // The callback runs while the dialog is modal; it types into the editable combos, then closes
    // the dialog with the chosen button.
    script->modal([&](QDialog&) {
        dlg.cbServerName->setEditText(server);
        dlg.cbDatabase->setEditText(database);
        (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        return 0;
    });
    QCOMPARE(dlg.ShowModal(), ok ? int(mrOk) : int(mrCancel));
    // The files exist after Cancel as well and hold only the built-in names.
    QCOMPARE(listFile(TPasswordDlg::serversFile(folder.path())), (QStringList{"(local)", "Tarn6"}));
    QCOMPARE(listFile(TPasswordDlg::databasesFile(folder.path())), (QStringList{"Tarn", "VORN"}));
}

void TestStartupPassword::connectedNamesJoinLists_data()
{
    QTest::addColumn<QStringList>("listedServers"); // empty: no list file yet
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QStringList>("databases");
    // Row one appends both new names after the built-ins. Row two adds nothing because matching
    // ignores case. Row three grows the existing servers file rather than the built-in list, while
    // the absent databases file still starts from the built-ins.
    QTest::newRow("no files, new names")
        << QStringList{} << "db.local:5433"
        << "Архів" << QStringList{"(local)", "Tarn6", "db.local:5433"}
        << QStringList{"Tarn", "VORN", "Архів"};
    QTest::newRow("listed names in other capitals")
        << QStringList{} << "(LOCAL)"
        << "tarn" << QStringList{"(local)", "Tarn6"} << QStringList{"Tarn", "VORN"};
    QTest::newRow("the file's own list grows")
        << QStringList{"alpha"} << "beta"
        << "Tarn" << QStringList{"alpha", "beta"} << QStringList{"Tarn", "VORN"};
}

void TestStartupPassword::connectedNamesJoinLists()
{
    QFETCH(QStringList, listedServers);
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QStringList, servers);
    QFETCH(QStringList, databases);
    TestSupport::TempFolder folder;
    // An empty row value writes no servers file, so rememberConnected starts from the built-in
    // list.
    if (!listedServers.isEmpty())
        QVERIFY(NameList::save(TPasswordDlg::serversFile(folder.path()), listedServers));
    // rememberConnected is static and needs only the folder, not a dialog instance.
    TPasswordDlg::rememberConnected(folder.path(), server, database);
    QCOMPARE(listFile(TPasswordDlg::serversFile(folder.path())), servers);
    QCOMPARE(listFile(TPasswordDlg::databasesFile(folder.path())), databases);
    // A new dialog must load the grown servers file into its combo box.
    TPasswordDlg dlg(folder.path());
    QCOMPARE(items(dlg.cbServerName), servers);
}

// The file replaces the server items, yet the current text stays (local), so the default server is
// not taken from the list; without a databases file that combo keeps its built-ins.
void TestStartupPassword::listFilesReplaceItems()
{
    TestSupport::TempFolder folder;
    QVERIFY(NameList::save(TPasswordDlg::serversFile(folder.path()), {"alpha", "beta"}));
    TPasswordDlg dlg(folder.path());
    QCOMPARE(items(dlg.cbServerName), (QStringList{"alpha", "beta"}));
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("(local)"));
    QCOMPARE(items(dlg.cbDatabase), (QStringList{"Tarn", "VORN"}));
}

void TestStartupPassword::listFileIsWindows1251()
{
    TestSupport::TempFolder folder;
    TPasswordDlg::rememberConnected(folder.path(), QStringLiteral("(local)"),
                                    QStringLiteral("Журнал"));
    // Expected bytes are the built-in names, then the remembered one, each ended by CR LF and
    // encoded as Windows-1251 through CodePage::encode1251.
    const QByteArray bytes = TestSupport::readFile(TPasswordDlg::databasesFile(folder.path()));
    QCOMPARE(bytes, QByteArray("Tarn\r\nVORN\r\n") +
                        CodePage::encode1251(QStringLiteral("Журнал")) + "\r\n");
}

// A catalogue the login will create is announced with whose password it gets;
// the note follows the names as they are typed.
void TestStartupPassword::newCatalogueNote()
{
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    QVERIFY(dlg.lbNote->isHidden());
    dlg.edUserName->setText(QStringLiteral("sa"));
    // Only (local) with Tarn counts as new here, and the defaults already match, so installing the
    // check shows the note at once.
    dlg.setNewCatalogueCheck([](const QString& server, const QString& database) {
        return server == QLatin1String("(local)") && database == QLatin1String("Tarn");
    });
    QVERIFY(!dlg.lbNote->isHidden());
    QCOMPARE(dlg.lbNote->text(),
             TPasswordDlg::newCatalogueText(QStringLiteral("Tarn"), QStringLiteral("sa")));
    QVERIFY(dlg.lbNote->text().contains(QStringLiteral("стане паролем")));
    // Clearing and typing key by key shows that the note is rebuilt on edits to the user name, not
    // only when the check is installed.
    dlg.edUserName->clear();
    TestSupport::typeText(dlg.edUserName, QStringLiteral("Оператор"));
    QCOMPARE(dlg.lbNote->text(),
             TPasswordDlg::newCatalogueText(QStringLiteral("Tarn"), QStringLiteral("Оператор")));
    // VORN makes the check false, which hides the note.
    dlg.cbDatabase->setEditText(QStringLiteral("VORN"));
    QVERIFY(dlg.lbNote->isHidden());
    // askForPassword reuses the note label for its own message and shows it even with no new
    // catalogue pending.
    dlg.askForPassword(QStringLiteral("Введіть пароль."));
    QCOMPARE(dlg.lbNote->text(), QStringLiteral("Введіть пароль."));
    QVERIFY(!dlg.lbNote->isHidden());
}

void TestStartupPassword::okReturnsTypedValues()
{
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    DialogScript script;
    script->modal([&](QDialog&) {
        TestSupport::typeText(dlg.edUserName, QStringLiteral("Оператор"));
        TestSupport::typeText(dlg.edPassword, QStringLiteral("таємно"));
        dlg.cbSave->setChecked(true);
        // Return in the password field must accept the dialog like the default OK button; the
        // typed values stay readable after the dialog closes.
        QTest::keyClick(dlg.edPassword, Qt::Key_Return);
        return 0;
    });
    QCOMPARE(dlg.ShowModal(), int(mrOk));
    QCOMPARE(dlg.edUserName->text(), QStringLiteral("Оператор"));
    QCOMPARE(dlg.edPassword->text(), QStringLiteral("таємно"));
    QVERIFY(dlg.cbSave->isChecked());
}

void TestStartupPassword::versionChoiceSetsServer()
{
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    // setEditText alone must not move the server; only an activation does.
    dlg.cbServerVersia->setEditText(QStringLiteral("2005")); // the program's own change
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("(local)"));
    // Emitting textActivated directly acts as a user choosing the item: 2005 selects Tarn6, and
    // 2000 brings back (local).
    dlg.cbServerVersia->textActivated(QStringLiteral("2005"));
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("Tarn6"));
    dlg.cbServerVersia->textActivated(QStringLiteral("2000"));
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("(local)"));
}

void TestStartupPassword::languageFileReplacesTexts()
{
    TestSupport::TempFolder folder;
    Registry machine(Registry::Root::LocalMachine);
    const QString key = QStringLiteral("\\SOFTWARE\\Pelora 2");
    // The dialog reads the language code and program directory from these registry entries while
    // it is being built.
    machine.writeString(key, QStringLiteral("Language"), QStringLiteral("ukr"));
    machine.writeString(key, QStringLiteral("ProgramDirectory"), folder.path());
    // Only the keys listed in the PasswordDlg section replace texts; the Cancel caption is not
    // listed, so it keeps its default.
    QVERIFY(CodePage::writeFile1251(folder.file(QStringLiteral("Pelora2_ukr.lng")),
                                    QStringLiteral("[PasswordDlg]\r\nCaption=Доступ\r\n"
                                                   "OKBtn.Caption=Увійти\r\n")));
    TPasswordDlg dlg(folder.path());
    // Deleted before the checks because a failing QCOMPARE returns at once and would leave the
    // entry in the registry.
    machine.deleteKey(key);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Доступ"));
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("Увійти"));
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Відміна"));
}

// The moc include supplies the meta-object code for the class declared in this source file.
VORN_TEST_MAIN(TestStartupPassword)
#include "tst_startup_password.moc"
