#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "data/FPassword.h"
#include "platform/settings/Registry.h"
#include "platform/text/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

QStringList listFile(const QString& path)
{
    QStringList names;
    NameList::load(path, names);
    return names;
}

} // namespace

class TestStartupPassword : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutListFiles();
    void closeExtendsLists_data();
    void closeExtendsLists();
    void listFilesReplaceItems();
    void listFileIsWindows1251();
    void okReturnsTypedValues();
    void versionChoiceSetsServer();
    void languageFileReplacesTexts();
};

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

// Every close (also Cancel) adds a newly typed name and rewrites both lists.
void TestStartupPassword::closeExtendsLists_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QStringList>("databases");
    QTest::newRow("new names, cancel")
        << "srv-1"
        << "Архів" << false << QStringList{"(local)", "Tarn6", "srv-1"}
        << QStringList{"Tarn", "VORN", "Архів"};
    QTest::newRow("listed name in capitals, ok")
        << "(LOCAL)"
        << "tarn" << true << QStringList{"(local)", "Tarn6"} << QStringList{"Tarn", "VORN"};
    QTest::newRow("empty server") << ""
                                  << "Tarn" << false << QStringList{"(local)", "Tarn6", ""}
                                  << QStringList{"Tarn", "VORN"};
}

void TestStartupPassword::closeExtendsLists()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(bool, ok);
    QFETCH(QStringList, servers);
    QFETCH(QStringList, databases);
    TestSupport::TempFolder folder;
    TPasswordDlg dlg(folder.path());
    DialogScript script;
    script->modal([&](QDialog&) {
        dlg.cbServerName->setEditText(server);
        dlg.cbDatabase->setEditText(database);
        (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        return 0;
    });
    QCOMPARE(dlg.ShowModal(), ok ? int(mrOk) : int(mrCancel));
    QCOMPARE(listFile(TPasswordDlg::serversFile(folder.path())), servers);
    QCOMPARE(listFile(TPasswordDlg::databasesFile(folder.path())), databases);
}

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
    {
        TPasswordDlg dlg(folder.path());
        dlg.cbDatabase->setEditText(QStringLiteral("Журнал"));
        dlg.reject();
    }
    const QByteArray bytes = TestSupport::readFile(TPasswordDlg::databasesFile(folder.path()));
    QCOMPARE(bytes, QByteArray("Tarn\r\nVORN\r\n") +
                        CodePage::encode1251(QStringLiteral("Журнал")) + "\r\n");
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
    dlg.cbServerVersia->setEditText(QStringLiteral("2005")); // the program's own change
    QCOMPARE(dlg.cbServerName->currentText(), QStringLiteral("(local)"));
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
    machine.writeString(key, QStringLiteral("Language"), QStringLiteral("ukr"));
    machine.writeString(key, QStringLiteral("ProgramDirectory"), folder.path());
    QVERIFY(CodePage::writeFile1251(folder.file(QStringLiteral("Pelora2_ukr.lng")),
                                    QStringLiteral("[PasswordDlg]\r\nCaption=Доступ\r\n"
                                                   "OKBtn.Caption=Увійти\r\n")));
    TPasswordDlg dlg(folder.path());
    machine.deleteKey(key);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Доступ"));
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("Увійти"));
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Відміна"));
}

VORN_TEST_MAIN(TestStartupPassword)
#include "tst_startup_password.moc"
