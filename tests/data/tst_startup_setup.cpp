/*
 * Tests the settings form (TSetup) against the stored values kept by StartupFixture. The kSettings
 * table pairs each stored key with the control that shows it and the text it shows when nothing is
 * stored; controlValue and setControlValue read and write any of those controls as plain text, so
 * one loop can check or change them all. A test either builds a form and inspects what it loaded,
 * or queues a DialogScript step and then calls ShowModal. The queued step edits controls and
 * presses the save or cancel button. Any message the save shows must be answered by an acknowledge
 * queued after that step. The test then checks the machine values, user values, credential store,
 * settings files or a freshly built form.
 */
#include "StartupFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "data/FSetup.h"
#include "data/StoredLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The text a control shows: a check box as "1"/"0", a choice box as its index.
QString controlValue(QWidget* control)
{
    // Check boxes are tried first, then combo boxes; anything else is taken to be a line edit. An
    // editable combo answers with its text rather than its index, so typed numbers such as "14,5"
    // compare as text.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex());
    return qobject_cast<QLineEdit*>(control)->text();
}

// Inverse of controlValue: only "1" ticks a box and any other text clears it. A non-editable combo
// takes value.toInt() as its index, so text that is not a number selects index 0.
void setControlValue(QWidget* control, const QString& value)
{
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(value == QLatin1String("1"));
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->isEditable() ? combo->setEditText(value) : combo->setCurrentIndex(value.toInt());
    else
        qobject_cast<QLineEdit*>(control)->setText(value);
}

// Presses "Зберегти" on the shown form.
void saveThrough(TSetup& setup, const std::function<void()>& edit)
{
    // Steps must be queued before ShowModal runs. The modal step receives control while the form
    // is open, applies the edit, and then presses the save button that closes it.
    DialogScript script;
    script->modal([&](QDialog&) {
        edit();
        setup.BitBtn1->click();
        return 0;
    });
    setup.ShowModal();
}

// Every stored value: its name, control and default.
struct Setting
{
    // Key under which the value is stored as a machine value.
    const char* value;
    // Object name of the control, looked up with findChild.
    const char* control;
    // What controlValue returns for this control when nothing is stored, for example "7" for
    // edTeminBefore.
    const char* def;
};

// The order is relied on: saveWritesEveryValue pairs entry i here with entry i of its 26-item
// changed list, so an insertion or reordering has to be matched there.
const Setting kSettings[] = {
    {"FontName", "DBFontName", "MS Sans Serif"},
    {"FontSize", "DBFontSize", "8"},
    {"NamePlace", "edNamePlace", ""},
    {"TeminBefore", "edTeminBefore", "7"},
    {"TeminAfter", "edTeminAfter", "5"},
    {"LoginPrompt", "cbAutoLogin", "1"},
    {"AutoNumber", "cbAutoNumber", "1"},
    {"VariantNumber", "cbCalcNum", "1"},
    {"SplitNumber", "cbNumScore", "1"},
    {"FormatScore", "cbFormatScore", "1"},
    {"Format1", "cbFormat1", "0"},
    {"Format2", "cbFormat2", "2"},
    {"Format3", "cbFormat3", "4"},
    {"UniqueCode", "edUniqueCode", "00"},
    {"UseNDS", "cbNDS", "1"},
    {"PercentNDS", "edNDS", "20"},
    {"UseEDP", "cbEDP", "0"},
    {"PercentEDP", "edEDP", "10"},
    {"UseExpLnd", "cbExpertise", "1"},
    {"PercentExp", "edExpertisePercent", "3"},
    {"MinSumExp", "edExpertiseMinSum", "20"},
    {"AutoCreate", "cbAutoAppend", "1"},
    {"UseIndex", "cbIndex", "1"},
    {"AutoTerminDate", "cbTermin_Date", "1"},
    {"ShowScore", "cbShowScore", "1"},
    {"LockWait", "edLockWait", "5"},
};

// The stored value a control of the form shows; nullptr for none.
const Setting* settingOf(const QString& control)
{
    // Linear search returning the first entry whose control name matches; the pointer refers into
    // the static table, so it stays valid for the whole run.
    for (const Setting& s : kSettings)
        if (control == QLatin1String(s.control))
            return &s;
    return nullptr;
}

QWidget* control(TSetup& setup, const char* name)
{
    // Recursive lookup by object name; it yields nullptr when no child has that name, and callers
    // pass the result on without checking it.
    return setup.findChild<QWidget*>(QLatin1String(name));
}

} // namespace

// Each slot is an independent case; QtTest runs a slot's _data companion first and runs the slot
// once per row, handing values over through QFETCH.
class TestStartupSetup : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithNoSettings();
    void storedValuesLoad();
    void saveWritesEveryValue();
    void departmentCode_data();
    void departmentCode();
    void cancelDiscardsEdits();
    void clearedReportFolderFallsBack();
    void connectionBlock_data();
    void connectionBlock();
    void connectionValuesShownAgain();
    void passwordNotKeptTurnsAutomaticLoginOff();
    void numericSettings_data();
    void numericSettings();
    void numericBoxesTakeDigitsOnly();
    void typedNumbersKeepTheirSign_data();
    void typedNumbersKeepTheirSign();
    void taxControlsFollowTheirBoxes();
    void folderChoices();
};

void TestStartupSetup::defaultsWithNoSettings()
{
    // The fixture is built before the form in every case, because the form reads the stored values
    // while it is being constructed (storedValuesLoad depends on this).
    StartupFixture fixture;
    TSetup setup;
    QCOMPARE(setup.windowTitle(), QStringLiteral("Параметри"));
    for (const Setting& s : kSettings)
        QVERIFY2(controlValue(control(setup, s.control)) == QString::fromUtf8(s.def), s.control);
    // The two folder boxes are filled from MainFolders::current(), not from kSettings.
    QCOMPARE(setup.Edit2->text(), MainFolders::current().StartPath);
    QCOMPARE(setup.Edit1->text(), MainFolders::current().ReportPath);
    // The connection values the next start would use; never a password.
    QCOMPARE(setup.edServer->text(), QStringLiteral("(local)"));
    QCOMPARE(setup.cbDatabase->currentText(), QStringLiteral("Tarn"));
    QCOMPARE(setup.edLogin->text(), QStringLiteral("sa"));
    QVERIFY(setup.edPassword->text().isEmpty());
    // Only the presence of the note is checked, not its wording.
    QVERIFY(!setup.lbConnectionNote->text().isEmpty());
}

void TestStartupSetup::storedValuesLoad()
{
    StartupFixture fixture;
    StartupFixture::setMachineValue(QStringLiteral("LoginPrompt"), QStringLiteral("0"));
    // "yes" is not "1", so the box stays clear even though the text reads as true.
    StartupFixture::setMachineValue(QStringLiteral("UseEDP"), QStringLiteral("yes"));
    StartupFixture::setMachineValue(QStringLiteral("Format2"), QStringLiteral("3"));
    // 9 is beyond Format3's items, so the combo ends with no selection (-1) rather than its
    // default of 4.
    StartupFixture::setMachineValue(QStringLiteral("Format3"), QStringLiteral("9"));
    StartupFixture::setMachineValue(QStringLiteral("NamePlace"), QStringLiteral("м. Київ"));
    TSetup setup;
    QVERIFY(!setup.cbAutoLogin->isChecked());
    QVERIFY(!setup.cbEDP->isChecked()); // only "1" ticks a box
    QCOMPARE(setup.cbFormat2->currentIndex(), 3);
    QCOMPARE(setup.cbFormat3->currentIndex(), -1);
    QCOMPARE(setup.edNamePlace->text(), QStringLiteral("м. Київ"));
}

void TestStartupSetup::saveWritesEveryValue()
{
    StartupFixture fixture;
    TSetup setup;
    // Values in kSettings order, one per entry. For example, changed[13] = "42" goes to
    // edUniqueCode, which is below 90 and so accepted, and changed[25] = "12" goes to edLockWait,
    // inside 1..600.
    const QStringList changed = {"Arial", "10", "Львів", "3", "9",  "0", "0",  "0", "0",
                                 "0",     "1",  "0",     "3", "42", "0", "18", "1", "6",
                                 "0",     "5",  "30",    "0", "0",  "0", "0",  "12"};
    saveThrough(setup, [&] {
        for (int i = 0; i < changed.size(); ++i)
            setControlValue(control(setup, kSettings[i].control), changed[i]);
        setup.Edit2->setText(QStringLiteral("/work/folder"));
    });
    // Every key holds exactly the text that was set, which shows the save writes every value and
    // not only changed ones.
    for (int i = 0; i < changed.size(); ++i)
        QVERIFY2(StartupFixture::machineValue(QString::fromUtf8(kSettings[i].value)) == changed[i],
                 kSettings[i].value);
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("PathWorkFiles")),
             QStringLiteral("/work/folder"));

    // A fresh form shows what was stored.
    TSetup reloaded;
    // A second form built afterwards reads the same texts back, so the save and the load agree on
    // the format.
    for (int i = 0; i < changed.size(); ++i)
        QCOMPARE(controlValue(control(reloaded, kSettings[i].control)), changed[i]);
}

// The boundary lies between 89 and 90: 89 is saved, while 90 and 95 are refused.
void TestStartupSetup::departmentCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("saved");
    QTest::newRow("89") << "89" << true;
    QTest::newRow("90") << "90" << false;
    QTest::newRow("95") << "95" << false;
}

void TestStartupSetup::departmentCode()
{
    QFETCH(QString, code);
    QFETCH(bool, saved);
    StartupFixture fixture;
    TSetup setup;
    DialogScript script;
    script->modal([&](QDialog&) {
        setup.edUniqueCode->setText(code);
        setup.edNamePlace->setText(QStringLiteral("Суми"));
        setup.BitBtn1->click();
        return 0;
    });
    // A refused code shows a message box, which has to be answered by a step queued after the form
    // step.
    if (!saved)
        script->acknowledge();
    // The dialog still ends with mrOk even when the code is refused.
    QCOMPARE(setup.ShowModal(), int(mrOk));
    // A refused code leaves both UniqueCode and NamePlace unstored, so the refusal stops the whole
    // save, not only the bad field.
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("UniqueCode")),
             saved ? code : QStringLiteral("<none>"));
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("NamePlace")),
             saved ? QStringLiteral("Суми") : QStringLiteral("<none>"));
    // The close brings the stored values back.
    QCOMPARE(setup.edUniqueCode->text(), saved ? code : QStringLiteral("00"));
    // The refusal text is the last thing shown and is compared word for word.
    if (!saved)
        QCOMPARE(script->shownTexts().last(),
                 QStringLiteral("Код отдела для счёта и штрих-кода должен быть меньше 90 !"));
}

void TestStartupSetup::cancelDiscardsEdits()
{
    StartupFixture fixture;
    TSetup setup;
    DialogScript script;
    script->modal([&](QDialog&) {
        setup.edTeminBefore->setText(QStringLiteral("30"));
        setup.cbIndex->setChecked(false);
        // BitBtn2 is the cancel button; the edits made just before it must not survive.
        setup.BitBtn2->click();
        return 0;
    });
    // After the cancel the boxes show the stored defaults again, and trimmed, settingsFiles()
    // holds nothing, so no settings file was written.
    QCOMPARE(setup.ShowModal(), int(mrCancel));
    QCOMPARE(setup.edTeminBefore->text(), QStringLiteral("7"));
    QVERIFY(setup.cbIndex->isChecked());
    QCOMPARE(StartupFixture::settingsFiles().trimmed(), QByteArray());
}

void TestStartupSetup::clearedReportFolderFallsBack()
{
    StartupFixture fixture;
    MainFolders folders;
    folders.StartPath = QStringLiteral("/srv/work");
    folders.ReportPath = QStringLiteral("/srv/templates");
    // While the registration lives, the form's save is expected to update this local folders
    // object, which is what the checks below read.
    LinkRegistration<MainFolders> registration(&folders);
    TSetup setup;
    // An empty report folder is stored as an empty PathReports, while ReportPath falls back to
    // StartPath plus "/Reports": "/srv/work" becomes "/srv/work/Reports".
    saveThrough(setup, [&] { setup.Edit1->clear(); });
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("PathReports")), QString());
    QCOMPARE(folders.ReportPath, QStringLiteral("/srv/work/Reports"));
    // The typed path is trimmed and loses its trailing slash: " /srv/forms/ " becomes
    // "/srv/forms".
    saveThrough(setup, [&] { setup.Edit1->setText(QStringLiteral(" /srv/forms/ ")); });
    QCOMPARE(folders.ReportPath, QStringLiteral("/srv/forms"));
}

// Server and login are both required; if either is empty, none of Server, LastUser, Database or
// Password is written.
void TestStartupSetup::connectionBlock_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("written");
    QTest::newRow("both") << "db.local:5433"
                          << "operator" << true;
    QTest::newRow("no login") << "db.local"
                              << "" << false;
    QTest::newRow("no server") << ""
                               << "operator" << false;
}

void TestStartupSetup::connectionBlock()
{
    QFETCH(QString, server);
    QFETCH(QString, login);
    QFETCH(bool, written);
    StartupFixture fixture;
    TSetup setup;
    saveThrough(setup, [&] {
        setup.edServer->setText(server);
        setup.edLogin->setText(login);
        // The database choice is an editable combo, so it takes free text rather than an index.
        setup.cbDatabase->setEditText(QStringLiteral("VORN"));
        setup.edPassword->setText(QStringLiteral("s3cret-word"));
    });
    const QString none = QStringLiteral("<none>");
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Server")), written ? server : none);
    QCOMPARE(StartupFixture::userValue(QStringLiteral("LastUser")), written ? login : none);
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Database")),
             written ? QStringLiteral("VORN") : none);
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")).value_or(none),
             written ? QStringLiteral("s3cret-word") : none);
    QVERIFY(!StartupFixture::settingsFiles().contains("s3cret-word"));
}

// The stored connection values come back into the form; an empty password
// box leaves the kept password as it is, a typed one replaces it.
void TestStartupSetup::connectionValuesShownAgain()
{
    StartupFixture fixture;
    // Values are stored before the form is built, so the form is expected to load them.
    StartupFixture::setUserValue(QStringLiteral("Server"), QStringLiteral("db.local:5433"));
    StartupFixture::setUserValue(QStringLiteral("Database"), QStringLiteral("Журнал"));
    StartupFixture::setUserValue(QStringLiteral("LastUser"), QStringLiteral("operator"));
    fixture.credentials->write(QStringLiteral("Password"), QStringLiteral("kept"));
    TSetup setup;
    QCOMPARE(setup.edServer->text(), QStringLiteral("db.local:5433"));
    QCOMPARE(setup.cbDatabase->currentText(), QStringLiteral("Журнал"));
    QCOMPARE(setup.edLogin->text(), QStringLiteral("operator"));
    // A kept password is never shown back in the box.
    QVERIFY(setup.edPassword->text().isEmpty());

    // The password box is left empty here, and the checks below show the kept password survives
    // the save.
    saveThrough(setup, [&] { setup.edNamePlace->setText(QStringLiteral("Суми")); });
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Server")), QStringLiteral("db.local:5433"));
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Database")), QStringLiteral("Журнал"));
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")).value_or(QString()),
             QStringLiteral("kept"));

    // A typed password replaces the kept one; the server change shows the connection block is
    // rewritten too.
    saveThrough(setup, [&] {
        setup.edServer->setText(QStringLiteral("(local)"));
        setup.edPassword->setText(QStringLiteral("new-word"));
    });
    TSetup reloaded;
    QCOMPARE(reloaded.edServer->text(), QStringLiteral("(local)"));
    QCOMPARE(reloaded.edLogin->text(), QStringLiteral("operator"));
    QVERIFY(reloaded.edPassword->text().isEmpty());
    QCOMPARE(fixture.credentials->read(QStringLiteral("Password")).value_or(QString()),
             QStringLiteral("new-word"));
}

// A password the credential store refuses is reported, and automatic login
// is left off so that the next start asks instead of failing.
void TestStartupSetup::passwordNotKeptTurnsAutomaticLoginOff()
{
    StartupFixture fixture;
    // Makes the credential store refuse writes, so keeping the password fails.
    fixture.credentials->setUnavailable(true);
    TSetup setup;
    DialogScript script;
    script->modal([&](QDialog&) {
        setup.cbAutoLogin->setChecked(true);
        setup.edPassword->setText(QStringLiteral("s3cret-word"));
        setup.BitBtn1->click();
        return 0;
    });
    // Answers the message about the password not being kept.
    script->acknowledge();
    setup.ShowModal();
    // Every queued step was used, so exactly the form and one message were shown.
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().count(StoredLogin::notKeptText()), 1);
    // LoginPrompt is stored as "0" although the box was ticked during the edit, and the box itself
    // is cleared.
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("0"));
    QVERIFY(!setup.cbAutoLogin->isChecked());
    QVERIFY(!StartupFixture::settingsFiles().contains("s3cret-word"));
}

// Numeric settings take numbers only: anything else is refused with a message
// naming the setting, and nothing is saved.
void TestStartupSetup::numericSettings_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("setting"); // empty: the text is saved
    // Rows with a setting name expect a refusal that names that setting; rows with an empty name
    // expect the text to be stored exactly as typed.
    QTest::newRow("prepayment term abc-1") << "edTeminBefore"
                                           << "abc-1"
                                           << "Строк попередньої оплати, діб";
    QTest::newRow("settlement term -5") << "edTeminAfter"
                                        << "-5"
                                        << "Строк остаточного розрахунку, діб";
    // Empty text counts as not a number, so it is refused too.
    QTest::newRow("settlement term empty") << "edTeminAfter"
                                           << ""
                                           << "Строк остаточного розрахунку, діб";
    QTest::newRow("font size 8pt") << "DBFontSize"
                                   << "8pt"
                                   << "Розмір шрифту списків";
    QTest::newRow("department code 1a") << "edUniqueCode"
                                        << "1a"
                                        << "Код відділу для рахунку та штрих-коду";
    QTest::newRow("VAT 20%") << "edNDS"
                             << "20%"
                             << "Відсоток ПДВ";
    QTest::newRow("single tax 1,2,3") << "edEDP"
                                      << "1,2,3"
                                      << "Відсоток єдиного податку";
    QTest::newRow("expertise minimum sum twenty") << "edExpertiseMinSum"
                                                  << "двадцять"
                                                  << "Мінімальна сума державної експертизи";
    QTest::newRow("write wait 5s") << "edLockWait"
                                   << "5s"
                                   << "Очікування запису іншої робочої станції, с";
    QTest::newRow("write wait 15") << "edLockWait"
                                   << "15"
                                   << "";
    QTest::newRow("prepayment term 14") << "edTeminBefore"
                                        << "14"
                                        << "";
    // The comma form is accepted and kept as typed, with no conversion to a dot.
    QTest::newRow("VAT 14,5") << "edNDS"
                              << "14,5"
                              << "";
    QTest::newRow("expertise percent 2.5") << "edExpertisePercent"
                                           << "2.5"
                                           << "";
    // The leading zero stays: "07" is stored as "07", not "7".
    QTest::newRow("department code 07") << "edUniqueCode"
                                        << "07"
                                        << "";
}

void TestStartupSetup::numericSettings()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, setting);
    StartupFixture fixture;
    TSetup setup;
    // Maps the row's control name to its stored key and default; the QVERIFY stops a row that
    // names a control missing from kSettings.
    const Setting* stored = settingOf(box);
    QVERIFY(stored);
    DialogScript script;
    script->modal([&](QDialog&) {
        setControlValue(control(setup, stored->control), text);
        setup.edNamePlace->setText(QStringLiteral("Суми"));
        setup.BitBtn1->click();
        return 0;
    });
    if (!setting.isEmpty())
        script->acknowledge();
    setup.ShowModal();
    QVERIFY(script->finished());
    const QString value = StartupFixture::machineValue(QString::fromUtf8(stored->value));
    if (setting.isEmpty()) {
        QCOMPARE(value, text);
        // Only the form was shown, so no message appeared.
        QVERIFY(script->shown().size() == 1);
    } else {
        QCOMPARE(value, QStringLiteral("<none>"));
        QCOMPARE(StartupFixture::machineValue(QStringLiteral("NamePlace")),
                 QStringLiteral("<none>"));
        QCOMPARE(script->shownTexts().last(), TSetup::notANumberText(setting, text));
        // After a refusal the control goes back to its default, not to the refused text.
        QCOMPARE(controlValue(control(setup, stored->control)), QString::fromUtf8(stored->def));
    }
}

// Typed keys that cannot belong to a number do not reach a numeric box; a
// minus in front can, and stays for the save to judge.
void TestStartupSetup::numericBoxesTakeDigitsOnly()
{
    StartupFixture fixture;
    TSetup setup;
    setup.edTeminBefore->clear();
    // Letters are dropped, and so is a minus after a digit: "abc1-2" becomes "12".
    QTest::keyClicks(setup.edTeminBefore, QStringLiteral("abc1-2"));
    QCOMPARE(setup.edTeminBefore->text(), QStringLiteral("12"));
    setup.edTeminBefore->clear();
    // A minus in front is kept: "abc-1" becomes "-1".
    QTest::keyClicks(setup.edTeminBefore, QStringLiteral("abc-1"));
    QCOMPARE(setup.edTeminBefore->text(), QStringLiteral("-1"));
    setup.edNDS->setEditText(QString());
    // In the editable combo the comma is kept while the letter and the percent sign are dropped:
    // "1x4,5%" becomes "14,5".
    QTest::keyClicks(setup.edNDS->lineEdit(), QStringLiteral("1x4,5%"));
    QCOMPARE(setup.edNDS->currentText(), QStringLiteral("14,5"));
}

void TestStartupSetup::typedNumbersKeepTheirSign_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: the text is saved
    const QString wait = QStringLiteral("Очікування запису іншої робочої станції, с");
    // edLockWait accepts 1 to 600, so -1, -600, 0 and 601 are refused with the out-of-range text
    // and 1 is saved.
    QTest::newRow("write wait -1") << "edLockWait"
                                   << "-1" << TSetup::outOfRangeText(wait, "-1", 1, 600);
    QTest::newRow("write wait -600") << "edLockWait"
                                     << "-600" << TSetup::outOfRangeText(wait, "-600", 1, 600);
    QTest::newRow("write wait 0") << "edLockWait"
                                  << "0" << TSetup::outOfRangeText(wait, "0", 1, 600);
    QTest::newRow("write wait 601") << "edLockWait"
                                    << "601" << TSetup::outOfRangeText(wait, "601", 1, 600);
    QTest::newRow("write wait 1") << "edLockWait"
                                  << "1"
                                  << "";
    // The other numeric boxes refuse a negative number with the not-a-number text, not a range
    // message.
    QTest::newRow("settlement term -5")
        << "edTeminAfter"
        << "-5"
        << TSetup::notANumberText(QStringLiteral("Строк остаточного розрахунку, діб"), "-5");
    QTest::newRow("VAT -14,5") << "edNDS"
                               << "-14,5"
                               << TSetup::notANumberText(QStringLiteral("Відсоток ПДВ"), "-14,5");
    QTest::newRow("VAT 14,5") << "edNDS"
                              << "14,5"
                              << "";
}

// A number typed key by key reaches the save with its sign: a negative one is
// refused in words, as a number out of the setting's range or as no number
// the setting takes, and nothing is saved.
void TestStartupSetup::typedNumbersKeepTheirSign()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    StartupFixture fixture;
    TSetup setup;
    const Setting* stored = settingOf(box);
    QVERIFY(stored);
    DialogScript script;
    QString shown;
    script->modal([&](QDialog&) {
        QWidget* target = control(setup, stored->control);
        // The control is focused first, so the keys go to it as a user's typing would.
        TestSupport::tabInto(target);
        auto* combo = qobject_cast<QComboBox*>(target);
        // A combo is typed into through its line edit.
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(target);
        // Selecting everything and deleting it removes the default, so only the typed text
        // remains.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TestSupport::typeKeys(edit, typed);
        shown = edit->text();
        setup.BitBtn1->click();
        return 0;
    });
    if (!refusal.isEmpty())
        script->acknowledge();
    setup.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(shown, typed);
    const QString value = StartupFixture::machineValue(QString::fromUtf8(stored->value));
    if (refusal.isEmpty()) {
        QCOMPARE(value, typed);
        QCOMPARE(script->shown().size(), 1); // the form alone
    } else {
        QCOMPARE(script->shownTexts().last(), refusal);
        QCOMPARE(value, QStringLiteral("<none>"));
        QCOMPARE(controlValue(control(setup, stored->control)), QString::fromUtf8(stored->def));
    }
}

void TestStartupSetup::taxControlsFollowTheirBoxes()
{
    StartupFixture fixture;
    TSetup setup;
    // Starting state follows the defaults: UseNDS 1 shows edNDS, UseEDP 0 hides edEDP, and
    // UseExpLnd 1 shows the expertise controls.
    QVERIFY(!setup.edNDS->isHidden());
    QVERIFY(setup.edEDP->isHidden());
    QVERIFY(!setup.lbExpertiseMinSum2->isHidden());
    // The form is shown so that the mouse clicks reach the boxes; each click flips a box from its
    // default, and its controls follow.
    setup.show();
    QTest::mouseClick(setup.cbNDS, Qt::LeftButton);
    QVERIFY(setup.edNDS->isHidden() && setup.lbNDS->isHidden() && setup.lbPercent->isHidden());
    QTest::mouseClick(setup.cbEDP, Qt::LeftButton);
    QVERIFY(!setup.edEDP->isHidden() && !setup.epPercent->isHidden());
    QTest::mouseClick(setup.cbExpertise, Qt::LeftButton);
    for (QWidget* w : {static_cast<QWidget*>(setup.lbExpertisePercent1),
                       static_cast<QWidget*>(setup.edExpertisePercent),
                       static_cast<QWidget*>(setup.edExpertiseMinSum)})
        QVERIFY(w->isHidden());
    setup.hide();
}

void TestStartupSetup::folderChoices()
{
    StartupFixture fixture;
    TSetup setup;
    DialogScript script;
    // Two file choices are queued: a picked file for the first button and an empty answer, a
    // cancel, for the second.
    script->openFile(QStringLiteral("/srv/reports/Рахунок.fr3")).openFile(QString());
    setup.SpeedButton1->click();
    // Only the folder of the picked file is kept, not the file name.
    QCOMPARE(setup.Edit1->text(), QStringLiteral("/srv/reports"));
    const QString before = setup.Edit2->text();
    setup.SpeedButton2->click(); // cancelled
    QCOMPARE(setup.Edit2->text(), before);
    // Each button's chooser is titled with the folder it sets, in the order the buttons were
    // pressed.
    QCOMPARE(script->shownTexts(), (QStringList{QStringLiteral("Путь до шаблонів"),
                                                QStringLiteral("Путь до робочої папки")}));
}

VORN_TEST_MAIN(TestStartupSetup)
#include "tst_startup_setup.moc"
