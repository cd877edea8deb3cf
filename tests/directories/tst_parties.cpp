/*
 * Checks the editors and lists for persons, firms, staff, departments, banks and bank accounts.
 * Each test queues drive callbacks for the modal forms it expects, sets the form's Hint to New,
 * Edit or Select, and calls ShowModal. It then checks what the drivers saw, the messages the
 * script recorded and what the database holds. script->answer and acknowledge queue replies to
 * message boxes before the action that raises them. seedFirms builds a common data set and
 * refreshes the data modules' datasets so the forms see it.
 */
#include "PartiesFixture.h"

#include "common/NameDeclension.h"
#include "directories/FirmDetails.h"
#include "directories/Firms.h"
#include "directories/People.h"
#include "directories/SeekWindows.h"
#include "platform/ui/DbRadioGroup.h"
#include "support/TcpProxy.h"
#include "support/UserInput.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The name contains an apostrophe, so the same value also checks quoting in the searches and
// look-ups of apostropheFoundByEverySearch.
const QString kFamily = QStringLiteral("Дем'янчук Олег Петрович");

// The person editor registered under TNewPeople, shared by several tests.
TNewPeople& peopleEditor()
{
    return formNamed<TNewPeople>(QStringLiteral("TNewPeople"));
}

// Reads a field of the dataset's current row as a string; an unknown name depends on FieldByName's
// own handling.
QString field(Dataset& d, const char* name)
{
    return d.FieldByName(QString::fromLatin1(name)).AsString();
}

// A firm with two staff members and an account in a bank, and a second
// firm without any, written by another workstation and read again.
struct TwoFirms
{
    // Keys of the seeded rows: firm owns first, second and account; empty owns nothing.
    int firm, empty, first, second, account;
};

// Writes through f.db, then refreshes every dataset the forms read, and leaves firm current. first
// joined in 2001 and second in 2010; both share position 1 ("інженер").
TwoFirms seedFirms(JournalFixture& f)
{
    TwoFirms t;
    t.firm = f.addFirm(QStringLiteral("ТОВ \"Земля'Сервіс\""), QStringLiteral("21560045"));
    t.empty = f.addFirm(QStringLiteral("ПП Кадастр"), QStringLiteral("33445566"));
    t.first = f.addPerson(QStringLiteral("Андрієнко Ігор"));
    t.second = f.addPerson(QStringLiteral("Борисенко Ганна"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, ID_TypeWorking, DateIn) "
                              "VALUES (?, ?, 1, ?)"),
               {t.firm, t.first, QDateTime(QDate(2001, 1, 1), QTime())});
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, ID_TypeWorking, DateIn) "
                              "VALUES (?, ?, 1, ?)"),
               {t.firm, t.second, QDateTime(QDate(2010, 1, 1), QTime())});
    f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (300001, 'Перший банк')"));
    f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (320649, 'Другий банк')"));
    // insert returns the new key read from ID_BankScore; bankCodeBoxes later uses it to find this
    // account's bank.
    t.account = f.insert(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                                        "VALUES (?, 300001, '26001')"),
                         {t.firm}, QStringLiteral("ID_BankScore"));
    f.db->exec(
        QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name) VALUES (1, 'інженер')"));
    f.db->exec(QStringLiteral("INSERT INTO TypeFirm (ID_TypeFirm, Name) VALUES (1, 'ТОВ'), "
                              "(2, 'ПП')"));
    TDM1& dm1 = *f.dm1;
    // Without these refreshes the datasets would still show the rows they held before the inserts.
    for (Dataset* d : {dm1.QbPeople, dm1.QbFirm, dm1.QbBank, dm1.QsBank})
        d->Refresh();
    for (Dataset* d : {f.dm2->TbTypeWorking, f.dm2->TbTypeFirm})
        d->Refresh();
    // Firm lists and detail grids open with this firm current, so its two staff and one account
    // are shown.
    dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), t.firm);
    return t;
}

} // namespace

class TestParties : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void personEditorMainPath();
    void personEditorRefusals_data();
    void personEditorRefusals();
    void personDateTypedOverTheShownOne_data();
    void personDateTypedOverTheShownOne();
    void loginOnlyWithItsRight_data();
    void loginOnlyWithItsRight();
    void peopleListFollowsMode();
    void apostropheFoundByEverySearch_data();
    void apostropheFoundByEverySearch();
    void firmListNavigatorFollowsFocusedGrid();
    void firmListDoubleClickAndPick();
    void firmEditorMainPath();
    void staffEditor();
    void departmentHeadByKey();
    void bankAndAccountEditors();
    void bankCodeBoxes_data();
    void bankCodeBoxes();
    void bankEditedKeepsItsCodeOrTakesAFreeOne();
    void firmDeletion_data();
    void firmDeletion();
    void detailListsFollowTheFirmPicked();
    void firmSavedWithUnknownOutcome();
};

// A new person: the declined names, the birth date read from the tax code,
// the document kind picked, the code typed with its names shown, a street of
// that settlement picked and the address assembled from all of it.
void TestParties::personEditorMainPath()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // routines is kept for the whole test, as in firmEditorMainPath.
    AddressRoutines routines;
    seedTerritory(f);
    // A second person carries an issuing authority, so the editor's combo has one stored value to
    // offer at index 0.
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Pas_Take) VALUES ('Інший', "
                              "'Бориспільським РВ')"));
    f.dm1->QbPeople->Refresh();
    TNewPeople& editor = peopleEditor();
    Dataset& people = editor.dataset();
    // The driver runs inside ShowModal below. Pickers it needs are queued on the same script just
    // before the button that opens them, so each nested dialog takes the next driver.
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення нової фізичної особи"));
        // A New editor opens with its dataset in Insert and ID_Country already filled in.
        QCOMPARE(people.State(), DatasetState::Insert);
        QCOMPARE(people.FieldByName(QStringLiteral("ID_Country")).AsInteger(), 804);
        // The stored issuing authorities are offered.
        QCOMPARE(editor.cbPas_Take->findText(QStringLiteral("Бориспільським РВ")), 0);
        fill(editor, QStringLiteral("Family"), kFamily);
        // Both buttons fill in blank declension fields from Family, so the expected texts are
        // whatever NamesToDative and NameToGenitive return for kFamily.
        editor.DativeButton->click();
        editor.GenitiveButton->click();
        QCOMPARE(field(people, "Family2"), NamesToDative(kFamily));
        QCOMPARE(field(people, "Family3"), NameToGenitive(kFamily));
        // A filled name is never overwritten.
        fill(editor, QStringLiteral("Family2"), QStringLiteral("Дем'янчуку"));
        editor.DativeButton->click();
        QCOMPARE(field(people, "Family2"), QStringLiteral("Дем'янчуку"));

        fill(editor, QStringLiteral("Taxcode"), QStringLiteral("3000012345"));
        editor.BirthButton->click();
        QCOMPARE(people.FieldByName(QStringLiteral("DateBirthes")).AsDateTime().date(),
                 QDate(1982, 2, 19));
        // A date already there is replaced only when the user agrees.
        fill(editor, QStringLiteral("Taxcode"), QStringLiteral("3100012345"));
        // The reply is queued before the click. With Cancel the confirmation keeps 1982-02-19;
        // with Ok the second tax code's date, 1984-11-15, replaces it.
        script->answer(mrCancel);
        editor.BirthButton->click();
        QCOMPARE(script->shown().last().type, MsgType::Confirmation);
        QCOMPARE(people.FieldByName(QStringLiteral("DateBirthes")).AsDateTime().date(),
                 QDate(1982, 2, 19));
        script->answer(mrOk);
        editor.BirthButton->click();
        QCOMPARE(people.FieldByName(QStringLiteral("DateBirthes")).AsDateTime().date(),
                 QDate(1984, 11, 15));

        // The document kind's list is opened without a mode.
        script->modal(pickRow(QStringLiteral("ListTypeDoc"), QStringLiteral("ID_TypeDoc"), 2, {}));
        editor.buttonOf(QStringLiteral("ID_TypeDoc"))->click();
        QCOMPARE(people.FieldByName(QStringLiteral("ID_TypeDoc")).AsInteger(), 2);

        // Typing the settlement code fills the Address panel's four names without a further click.
        fill(editor, QStringLiteral("ID_Kuatu"), QStringLiteral("3222481002"));
        QCOMPARE(names(*editor.Address), (QStringList{"Київська область", "Бориспільський район",
                                                      "Велика Олександрівка", "село Кучаків"}));
        // The street list shows the settlement's streets only.
        script->modal(drive([&](QDialog& dialog) {
            auto& streets = static_cast<DirectoryListForm&>(dialog);
            QCOMPARE(streets.Hint, QStringLiteral("Select"));
            QCOMPARE(streets.dataset().RecordCount(), 1);
            streets.ToolButton2Click();
        }));
        editor.Address->StreetButton->click();
        // The street key is assigned by the database, so the expected value is read back by name.
        QCOMPARE(people.FieldByName(QStringLiteral("ID_Street")).AsInteger(),
                 f.value(QStringLiteral("SELECT ID_Street FROM Street WHERE NameStreet = "
                                        "'Лісова'"))
                     .toInt());
        QCOMPARE(editor.Address->EditStreet->text(), QStringLiteral("вул. Лісова"));
        fill(editor, QStringLiteral("Num_House"), QStringLiteral("5"));
        fill(editor, QStringLiteral("Num_Flat"), QStringLiteral("7"));
        // The address is assembled from region, district, settlement, street, house and flat; the
        // flat appears as "кв. 7".
        editor.Address->AddressButton->click();
        // The settlement as the main window's look-up names it in addresses.
        const QString address = QStringLiteral("Київська область, Бориспільський район, с. "
                                               "Кучаків, вул. Лісова, буд. 5, кв. 7");
        QCOMPARE(field(people, "Address"), address);
        // A typed address is replaced only when the user agrees.
        fill(editor, QStringLiteral("Address"), QStringLiteral("Київ"));
        // Cancel keeps the typed "Київ". Ok then brings back the assembled address, so both
        // replies of the confirmation are covered.
        script->answer(mrCancel);
        editor.Address->AddressButton->click();
        QCOMPARE(field(people, "Address"), QStringLiteral("Київ"));
        script->answer(mrOk);
        editor.Address->AddressButton->click();
        QCOMPARE(field(people, "Address"), address);

        // A new issuing authority typed over the offered ones is stored as typed.
        editor.cbPas_Take->setEditText(QStringLiteral("Бориспільським РВ ГУ МВС"));
        save(editor);
    }));
    // The Hint is set before ShowModal and selects the New mode; after a successful save it reads
    // "Ok".
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QCOMPARE(editor.Hint, QStringLiteral("Ok"));
    QVERIFY(script->finished());
    // Reads the saved row back. The tax code is the second one typed, and Family2 is the
    // hand-typed dative, not the generated one.
    QSqlQuery row = f.db->query(
        QStringLiteral("SELECT Family2, Taxcode, ID_TypeDoc, Pas_Take, ID_Kuatu, Address FROM "
                       "People WHERE Family = ?"),
        {kFamily});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("Дем'янчуку"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("3100012345"));
    QCOMPARE(row.value(2).toInt(), 2);
    QCOMPARE(row.value(3).toString(), QStringLiteral("Бориспільським РВ ГУ МВС"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("3222481002"));
    QCOMPARE(row.value(5).toString(),
             QStringLiteral("Київська область, Бориспільський район, с. Кучаків, вул. Лісова, "
                            "буд. 5, кв. 7"));
    // The list stands on the saved person.
    QCOMPARE(field(*f.dm1->QbPeople, "Family"), kFamily);
}

void TestParties::personDateTypedOverTheShownOne_data()
{
    // 31 February has no valid date, so the second row expects a message and the date to stay as
    // stored.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("stored"); // invalid: a message, the date as it was
    QTest::newRow("a date") << "15.5.2008" << QDate(2008, 5, 15);
    QTest::newRow("no date") << "31.02.2008" << QDate();
}

// The passport date of a person shown in the editor: Tab into it, type, the
// editor minimised and restored, "Зберегти".
void TestParties::personDateTypedOverTheShownOne()
{
    QFETCH(QString, text);
    QFETCH(QDate, stored);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // The date stored first; a refused entry must leave exactly this value.
    const QDate issued(2001, 1, 1);
    const int person = f.addPerson(kFamily);
    f.db->exec(QStringLiteral("UPDATE People SET Pas_Date = ? WHERE ID_People = ?"),
               {issued.startOfDay(), person});
    f.dm1->QbPeople->Refresh();
    // The Edit mode works on the current row, so the person is located before the editor opens.
    QVERIFY(f.dm1->QbPeople->Locate(QStringLiteral("ID_People"), person));
    TNewPeople& editor = peopleEditor();
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // qobject_cast gives null if the field's widget is not a QDateEdit, and QVERIFY then ends
        // the driver.
        auto* box = qobject_cast<QDateEdit*>(editor.editorOf(QStringLiteral("Pas_Date")));
        QVERIFY(box);
        QCOMPARE(box->date(), issued);
        // A reply is queued only when the message for a bad date is expected.
        if (!stored.isValid())
            script->answer(mrOk);
        // Tab in, type and minimise and restore, as a user would; the typed text must still reach
        // the field when "Зберегти" is pressed.
        TestSupport::tabInto(box);
        TestSupport::typeKeys(box, text);
        TestSupport::minimiseAndRestore(editor);
        save(editor);
        // A refused save leaves the editor open; closing it lets ShowModal return.
        if (editor.isVisible())
            editor.close();
    }));
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
    QVERIFY(script->finished());
    QStringList errors;
    // Only Message entries are kept; confirmations and other kinds recorded by the script are
    // ignored.
    for (const ScriptedDialogs::Shown& shown : script->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message)
            errors.append(shown.text);
    // The expected text includes the typed string, e.g. "'31.02.2008' не верный формат даты"; a
    // valid date expects no message at all.
    QCOMPARE(errors, stored.isValid()
                         ? QStringList()
                         : QStringList{QStringLiteral("'%1' не верный формат даты").arg(text)});
    // For the valid row the stored date is 2008-05-15; for the invalid one it is still 2001-01-01.
    QCOMPARE(f.value(QStringLiteral("SELECT Pas_Date FROM People WHERE ID_People = ?"), {person})
                 .toDateTime()
                 .date(),
             stored.isValid() ? stored : issued);
}

// What the person editor refuses: a missing name, a birth date from a short,
// malformed or impossible tax code, a street without a settlement's code.
void TestParties::personEditorRefusals_data()
{
    QTest::addColumn<QString>("taxCode");
    QTest::addColumn<QString>("kuatu");
    QTest::addColumn<QString>("button"); // "save", "birth" or "street"
    QTest::addColumn<int>("shownType");
    QTest::addColumn<QString>("shown"); // the beginning of the message
    QTest::newRow("no name") << ""
                             << ""
                             << "save" << int(MsgType::Error)
                             << "Перед тем, как сохранить необходимо заполнить поле \"Фамилия Имя "
                                "Отчество\" !";
    // Four characters are too short to read a date from, so the reply is an Information message
    // and not an Error.
    QTest::newRow("tax code of four") << "3000"
                                      << ""
                                      << "birth" << int(MsgType::Information)
                                      << "Для выполнения операции формирования даты рождения";
    QTest::newRow("a letter in the days")
        << "30a0012345"
        << ""
        << "birth" << int(MsgType::Error) << "'30a00' не верный формат";
    QTest::newRow("day zero") << "0000012345"
                              << ""
                              << "birth" << int(MsgType::Error)
                              << "Ідентифікаційний код 0000012345 не містить можливої дати";
    QTest::newRow("a future day") << "9999912345"
                                  << ""
                                  << "birth" << int(MsgType::Error)
                                  << "Ідентифікаційний код 9999912345 не містить можливої дати";
    // With ID_Kuatu holding 322248100 the street button still asks for the code, and no list
    // opens.
    QTest::newRow("street without a code") << ""
                                           << "322248100"
                                           << "street" << int(MsgType::Information)
                                           << "Перед тим як обрати вулицю потрібно заполнити поле "
                                              "\"Код КУАТУ\" !";
}

// Each row fills Taxcode and ID_Kuatu and presses one button. The street message is answered with
// acknowledge(); the others get answer(mrOk). Only the message's start is compared, and its type
// is checked for save and birth only. The editor must stay in Insert with no birth date.
// SpeedButton2Click then leaves it, and a People count of 0 shows nothing was written.
void TestParties::personEditorRefusals()
{
    QFETCH(QString, taxCode);
    QFETCH(QString, kuatu);
    QFETCH(QString, button);
    QFETCH(int, shownType);
    QFETCH(QString, shown);
    DirectoryFixture fx;
    TNewPeople& editor = peopleEditor();
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        fill(editor, QStringLiteral("Taxcode"), taxCode);
        fill(editor, QStringLiteral("ID_Kuatu"), kuatu);
        if (button == QLatin1String("street"))
            script->acknowledge();
        else
            script->answer(mrOk);
        if (button == QLatin1String("save"))
            save(editor);
        else if (button == QLatin1String("birth"))
            editor.BirthButton->click();
        else
            editor.Address->StreetButton->click();
        QVERIFY2(script->shown().last().text.startsWith(shown),
                 qPrintable(script->shown().last().text));
        if (button != QLatin1String("street"))
            QCOMPARE(int(script->shown().last().type), shownType);
        // The form stays open on its pending row, the date unchanged, no list shown.
        QCOMPARE(editor.dataset().State(), DatasetState::Insert);
        QVERIFY(editor.dataset().FieldByName(QStringLiteral("DateBirthes")).IsNull());
        editor.SpeedButton2Click();
    }));
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(fx.f.count(QStringLiteral("People")), 0);
}

// The login is shown only to a user with the login right; hidden, its stored
// value stays as it was.
void TestParties::loginOnlyWithItsRight_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("with the right") << true;
    QTest::newRow("without it") << false;
}

// Uses f.start() and a local Kept instead of DirectoryFixture, so the RoleLnk rows can be removed
// before start.
void TestParties::loginOnlyWithItsRight()
{
    QFETCH(bool, right);
    JournalFixture f;
    DirectoryFixture::registerOnce();
    // The right is taken away by deleting the RoleLnk rows with ID_TypeRole 60 before f.start() is
    // called.
    if (!right)
        f.db->exec(QStringLiteral("DELETE FROM RoleLnk WHERE ID_TypeRole = 60"));
    f.addPerson(QStringLiteral("Коваль"));
    f.db->exec(QStringLiteral("UPDATE People SET Login = 'koval'"));
    f.start();
    // Declared after f, so the forms are destroyed before the fixture.
    struct Kept
    {
        ~Kept() { FormRegistry::destroyAll(); }
    } kept;
    TNewPeople& editor = peopleEditor();
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // The login box and its label are both shown with the right and both hidden without it.
        QCOMPARE(editor.edLogin->isVisible(), right);
        QCOMPARE(editor.lbLogin->isVisible(), right);
        // A Phone change gives a real save in both rows; the stored Login must come back as
        // "koval" whether the box was shown or hidden.
        fill(editor, QStringLiteral("Phone"), QStringLiteral("0441234567"));
        save(editor);
    }));
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
    QCOMPARE(f.value(QStringLiteral("SELECT Login FROM People")).toString(),
             QStringLiteral("koval"));
    QCOMPARE(f.value(QStringLiteral("SELECT Phone FROM People")).toString(),
             QStringLiteral("0441234567"));
}

// "Обрати" (Enter) and a double-click change the person in a list opened for
// upkeep and pick it in a list opened to pick; an empty list creates first.
void TestParties::peopleListFollowsMode()
{
    // The list starts empty and opens a New editor at once (the second driver queued, used first),
    // which saves Ткаченко. The list's driver then finds one row in Edit mode and opens it twice,
    // once by Enter and once by double-click.
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListPeople"));
    auto& editor = peopleEditor();
    DialogScript script;
    // The list's driver runs once the editor it opens at once was driven.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(list.Hint, QStringLiteral("Edit"));
        QCOMPARE(list.dataset().RecordCount(), 1);
        // Enter in upkeep changes the person, and so does a double-click.
        for (int i = 0; i < 2; ++i) {
            script->modal(drive([&](QDialog&) {
                QCOMPARE(editor.Hint, QStringLiteral("Edit"));
                QCOMPARE(editor.windowTitle(), QStringLiteral("Зміна параметрів фізичної особи"));
                editor.SpeedButton2Click();
            }));
            // ToolButton2 plays Enter; the doubleClicked signal is emitted directly on the first
            // cell, without a mouse event.
            if (i == 0)
                list.ToolButton2->trigger();
            else
                emit list.DBGrid1->doubleClicked(list.DBGrid1->model()->index(0, 0));
        }
        list.close();
    }));
    // Queued second but run first, since the list opens this editor before its own driver runs.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.Hint, QStringLiteral("New"));
        fill(editor, QStringLiteral("Family"), QStringLiteral("Ткаченко"));
        save(editor);
    }));
    list.Hint = FormHint::Edit;
    list.ShowModal();
    QVERIFY(script->finished());
    // Opened to pick: Enter picks the person and the list answers "Ok".
    const int other = f.addPerson(QStringLiteral("Антоненко"));
    f.dm1->QbPeople->Refresh();
    script->modal(drive([&](QDialog&) {
        QVERIFY(list.dataset().Locate(QStringLiteral("ID_People"), other));
        list.ToolButton2->trigger();
    }));
    // show() returns the Hint left when the form closes: "Ok" after Enter in Select mode, with the
    // picked person current.
    QCOMPARE(DirectoryForms::show(QStringLiteral("TListPeople"), FormHint::Select),
             QStringLiteral("Ok"));
    QCOMPARE(list.dataset().FieldByName(QStringLiteral("ID_People")).AsInteger(), other);
    // The refresh reads another workstation's change and stays on the person.
    f.db->exec(QStringLiteral("UPDATE People SET Family = 'Антоненко-Рудь' WHERE ID_People = ?"),
               {other});
    script->modal(drive([&](QDialog&) {
        // The tbSave action is triggered directly; the new surname must then appear on the same
        // current row.
        list.action(QStringLiteral("tbSave"))->trigger();
        QCOMPARE(field(list.dataset(), "Family"), QStringLiteral("Антоненко-Рудь"));
        list.close();
    }));
    list.ShowModal();
}

// A name or an address with an apostrophe is found by the list's typed
// search, by each criterion of the search window and by the module's look-ups.
void TestParties::apostropheFoundByEverySearch_data()
{
    // criterion is an index of the search window; -1 selects the data module's look-ups and
    // FindOrAdd instead.
    QTest::addColumn<bool>("firm");
    QTest::addColumn<int>("criterion"); // of the search window; -1: the look-ups
    QTest::addColumn<QString>("text");
    QTest::newRow("person by name") << false << 0 << "м'янч";
    QTest::newRow("person by address") << false << 1 << "Лук'янівська";
    QTest::newRow("person by look-up") << false << -1 << kFamily;
    QTest::newRow("firm by name") << true << 0 << "Земля'Сер";
    QTest::newRow("firm by address") << true << 1 << "Лук'янівська";
    QTest::newRow("firm by look-up") << true << -1 << "ТОВ \"Земля'Сервіс\"";
}

void TestParties::apostropheFoundByEverySearch()
{
    QFETCH(bool, firm);
    QFETCH(int, criterion);
    QFETCH(QString, text);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const QString address = QStringLiteral("Київ, вул. Лук'янівська, 5");
    // Іваненко and ПП Кадастр are inserted first, so the wanted rows are not first, and each
    // search must move off row one.
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Address) VALUES ('Іваненко', 'Львів')"));
    const int person =
        f.insert(QStringLiteral("INSERT INTO People (Family, Address) VALUES (?, ?)"),
                 {kFamily, address}, QStringLiteral("ID_People"));
    f.addFirm(QStringLiteral("ПП Кадастр"));
    const int company = f.insert(
        QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small, Address) VALUES (?, ?, ?)"),
        {QStringLiteral("ТОВ \"Земля'Сервіс\""), QStringLiteral("Земля'Сервіс"), address},
        QStringLiteral("ID_Firm"));
    TDM1& dm1 = *f.dm1;
    dm1.QbPeople->Refresh();
    dm1.QbFirm->Refresh();
    // The list dataset whose current row the search window and typed search must move.
    Dataset& rows = firm ? *dm1.QbFirm : *dm1.QbPeople;
    const QString key = firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    const int wanted = firm ? company : person;
    // Starting on the first row means a passing check can only come from the search moving the
    // cursor.
    rows.First();
    if (criterion < 0) {
        // The look-ups position QsFirm or QsPeople, not the list datasets, so the key is read from
        // those.
        const bool found = firm ? dm1.SeekFirmLike(QStringLiteral("Name_Who"), text)
                                : dm1.SeekPeopleLike(QStringLiteral("Family"), text);
        QVERIFY(found);
        QCOMPARE((firm ? dm1.QsFirm : dm1.QsPeople)->FieldByName(key).AsInteger(), wanted);
        // Finding or adding finds the one there and adds nothing.
        const int id = firm ? dm1.FindOrAddFirm({}, {}, text, {}, {})
                            : dm1.FindOrAddPeople({}, {}, text, {}, {}, {}, {}, {}, 0);
        QCOMPARE(id, wanted);
        QCOMPARE(f.count(firm ? QStringLiteral("Firm") : QStringLiteral("People")), 2);
        return;
    }
    // The search window is taken from the registry and searched without being shown; the list
    // dataset must then stand on the wanted row.
    SeekWindow& seek = firm ? static_cast<SeekWindow&>(FormRegistry::get<TSeekFirm>())
                            : static_cast<SeekWindow&>(FormRegistry::get<TSeekPeople>());
    QVERIFY(seek.findWithoutShowing(criterion, text));
    QCOMPARE(rows.FieldByName(key).AsInteger(), wanted);
    // The list's typed search by name finds it too.
    if (criterion == 0) {
        rows.First();
        auto& list = formNamed<DirectoryListForm>(firm ? QStringLiteral("TListFirm")
                                                       : QStringLiteral("TListPeople"));
        DialogScript script;
        script->modal(drive([&](QDialog& prompt) {
            auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("Edit"));
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        }));
        list.keySearch(text.left(1));
        QVERIFY(script->finished());
        QCOMPARE(script->beeps(), 0);
        QCOMPARE(rows.FieldByName(key).AsInteger(), wanted);
    }
}

// One navigator and one tool bar serve the grid last entered: its moves,
// create, change and delete act on that grid's rows, and create needs a firm
// only outside the firm grid.
void TestParties::firmListNavigatorFollowsFocusedGrid()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    TDM1& dm1 = *f.dm1;
    auto& list = formNamed<TListFirm>(QStringLiteral("TListFirm"));
    DialogScript script;
    // At first the navigator serves the firm grid; the current firm's two staff members and its
    // account, with the bank's name looked up, are shown.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(list.navigatorGrid(), list.DBGridFirm);
        QCOMPARE(dm1.TbWorking->RecordCount(), 2);
        QCOMPARE(dm1.TbBankScore->RecordCount(), 1);
        QCOMPARE(dm1.TbBankScore->FieldByName(QStringLiteral("BankName")).AsString(),
                 QStringLiteral("Перший банк"));

        // enter() moves focus into the staff grid, and the navigator follows it.
        enter(list.DBGridWorking);
        QCOMPARE(list.navigatorGrid(), list.DBGridWorking);
        QVERIFY(list.ToolButton3->isEnabled() && list.ToolButton26->isEnabled());
        // The navigator moves the staff, not the firms.
        list.action(QStringLiteral("DBNavigatorLast"))->trigger();
        QCOMPARE(dm1.TbWorking->FieldByName(QStringLiteral("ID_People")).AsInteger(), t.second);
        QCOMPARE(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger(), t.firm);
        // Change opens the staff member's editor on that row.
        script->modal(drive([&](QDialog& editor) {
            QCOMPARE(editor.objectName(), QStringLiteral("NewWorking"));
            QCOMPARE(static_cast<TForm&>(editor).Hint, QStringLiteral("Edit"));
            QCOMPARE(dm1.TbWorking->State(), DatasetState::Edit);
            static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
        }));
        list.ToolButton26->trigger();
        // Delete asks about the staff member and removes only that row.
        script->answer(mrOk);
        list.ToolButton1->trigger();
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Ви впевнені, що бажаєте видалити працівника Борисенко Ганна ?"));
        QCOMPARE(f.count(QStringLiteral("Working")), 1);
        QCOMPARE(f.count(QStringLiteral("Firm")), 2);

        enter(list.DBGridBankScore);
        QCOMPARE(list.navigatorGrid(), list.DBGridBankScore);
        QVERIFY(list.ToolButton26->isEnabled());
        // On the firm without rows: create still enabled, change and delete not.
        QVERIFY(dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), t.empty));
        QVERIFY(list.ToolButton3->isEnabled());
        QVERIFY(!list.ToolButton26->isEnabled() && !list.ToolButton1->isEnabled());
        emit list.pmBankScore->aboutToShow();
        QVERIFY(list.nBankScoreAppend->isEnabled());
        QVERIFY(!list.nBankScoreEdit->isEnabled() && !list.nBankScoreDelete->isEnabled());
        // The firm's first account: the bank picked from the bank list, in dollars.
        script->modal(drive([&](QDialog& dialog) {
            auto& editor = static_cast<DirectoryEditForm&>(dialog);
            QCOMPARE(editor.objectName(), QStringLiteral("NewBankscores"));
            QCOMPARE(editor.windowTitle(), QStringLiteral("Створення розрахункового рахунку"));
            script->modal(pickRow(QStringLiteral("ListBank"), QStringLiteral("ID_Bank"), 320649));
            editor.buttonOf(QStringLiteral("ID_Bank"))->click();
            QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Ed_BankName"))->text(),
                     QStringLiteral("Другий банк"));
            fill(editor, QStringLiteral("CountNumber"), QStringLiteral("26002"));
            static_cast<DbRadioGroup*>(editor.editorOf(QStringLiteral("ID_Val")))
                ->button(1)
                ->click();
            save(editor);
        }));
        // After the save the empty firm has one account, so change is enabled again.
        list.ToolButton3->trigger();
        QCOMPARE(dm1.TbBankScore->RecordCount(), 1);
        QVERIFY(list.ToolButton26->isEnabled());

        // Back in the firm grid, create makes a firm.
        enter(list.DBGridFirm);
        // In the firm grid, create opens NewFirm in New and needs no current firm.
        script->modal(drive([&](QDialog& editor) {
            QCOMPARE(editor.objectName(), QStringLiteral("NewFirm"));
            QCOMPARE(static_cast<TForm&>(editor).Hint, QStringLiteral("New"));
            static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
        }));
        list.ToolButton3->trigger();
        list.close();
    }));
    list.Hint = FormHint::Edit;
    list.ShowModal();
    QVERIFY(script->finished());
    // Closing the list without a pick leaves Hint "Cancel".
    QCOMPARE(list.Hint, QStringLiteral("Cancel"));
    // The account saved for the empty firm keeps bank 320649 and ID_Val 1, and has Created filled
    // in.
    QSqlQuery account = f.db->query(
        QStringLiteral("SELECT ID_Bank, ID_Val, Created FROM BankScore WHERE ID_Firm = ?"),
        {t.empty});
    QVERIFY(account.next());
    QCOMPARE(account.value(0).toInt(), 320649);
    QCOMPARE(account.value(1).toInt(), 1);
    QVERIFY(!account.value(2).isNull());
}

// A double-click in any grid changes the firm in upkeep and picks it in a
// list opened to pick; with no firm at all the list starts with a new one.
void TestParties::firmListDoubleClickAndPick()
{
    // With no firm at all, the list (first driver) opens NewFirm at once (second driver), which is
    // left. The list's driver then closes the list.
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    auto& list = formNamed<TListFirm>(QStringLiteral("TListFirm"));
    DialogScript script;
    script->modal(drive([&](QDialog&) { list.close(); }));
    script->modal(drive([&](QDialog& editor) {
        QCOMPARE(editor.objectName(), QStringLiteral("NewFirm"));
        static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
    }));
    list.Hint = FormHint::Edit;
    list.ShowModal();
    QVERIFY(script->finished());

    // seedFirms leaves firm current, so a double-click in the staff grid opens that firm's editor
    // in Edit and not a staff member's.
    const TwoFirms t = seedFirms(f);
    script->modal(drive([&](QDialog&) {
        script->modal(drive([&](QDialog& editor) {
            QCOMPARE(editor.objectName(), QStringLiteral("NewFirm"));
            QCOMPARE(static_cast<TForm&>(editor).Hint, QStringLiteral("Edit"));
            static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
        }));
        emit list.DBGridWorking->doubleClicked(list.DBGridWorking->model()->index(0, 0));
        list.close();
    }));
    list.Hint = FormHint::Edit;
    list.ShowModal();
    QVERIFY(script->finished());
    // In Select mode a double-click in the account grid picks the firm; show() returns "Ok" and
    // firm stays current.
    script->modal(drive([&](QDialog&) {
        emit list.DBGridBankScore->doubleClicked(list.DBGridBankScore->model()->index(0, 0));
    }));
    QCOMPARE(DirectoryForms::show(QStringLiteral("TListFirm"), FormHint::Select),
             QStringLiteral("Ok"));
    QCOMPARE(f.dm1->QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger(), t.firm);
}

// A new firm: its names, the ownership form picked, the VAT boxes shown only
// for a payer, a place of registration typed, the address from its code.
void TestParties::firmEditorMainPath()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    AddressRoutines routines;
    seedTerritory(f);
    seedFirms(f);
    auto& editor = formNamed<TNewFirm>(QStringLiteral("TNewFirm"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення юридичної особи"));
        // A new firm opens with ID_TypeDoc already set to 19.
        QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_TypeDoc")).AsInteger(), 19);
        fill(editor, QStringLiteral("Name_Who"), QStringLiteral("ТОВ \"Об'єкт\""));
        // A save with only the full name filled in is refused. The dataset stays in Insert, so the
        // short name can still be added.
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                "\"Найменування\" та \"скорочено\" !"));
        QCOMPARE(editor.dataset().State(), DatasetState::Insert);
        fill(editor, QStringLiteral("Name_Small"), QStringLiteral("Об'єкт"));
        // Button 1 hides every VAT box and button 0 shows them again; the saved PDV is then 1.
        auto* vat = static_cast<DbRadioGroup*>(editor.VatPayer);
        vat->button(1)->click(); // "ні"
        for (QWidget* box : std::as_const(editor.VatBoxes))
            QVERIFY(box->isHidden());
        vat->button(0)->click(); // "так"
        for (QWidget* box : std::as_const(editor.VatBoxes))
            QVERIFY(!box->isHidden());
        fill(editor, QStringLiteral("ID_Taxpdv"), QStringLiteral("123456789012"));
        script->modal(pickRow(QStringLiteral("ListTypeFirm"), QStringLiteral("ID_TypeFirm"), 2));
        editor.buttonOf(QStringLiteral("ID_TypeFirm"))->click();
        QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_TypeFirm")).AsInteger(), 2);
        // The typed registration place is stored as typed in the Agreement column.
        editor.cbAgreement->setEditText(QStringLiteral("Бориспільська РДА"));
        // The settlement code alone fills EditPlace with the settlement's full name.
        fill(editor, QStringLiteral("ID_Kuatu"), QStringLiteral("3222481002"));
        QCOMPARE(editor.Address->EditPlace->text(), QStringLiteral("село Кучаків"));
        fill(editor, QStringLiteral("Num_House"), QStringLiteral("1"));
        editor.Address->AddressButton->click();
        save(editor);
    }));
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QVERIFY(script->finished());
    // With no street or flat filled in, the assembled address ends at "буд. 1".
    QSqlQuery row = f.db->query(QStringLiteral("SELECT PDV, ID_Taxpdv, ID_TypeFirm, Agreement, "
                                               "Address FROM Firm WHERE Name_Small = ?"),
                                {QStringLiteral("Об'єкт")});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toInt(), 1);
    QCOMPARE(row.value(1).toString(), QStringLiteral("123456789012"));
    QCOMPARE(row.value(2).toInt(), 2);
    QCOMPARE(row.value(3).toString(), QStringLiteral("Бориспільська РДА"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("Київська область, Бориспільський район, "
                                                     "с. Кучаків, буд. 1"));
    // Opened again, a firm that pays no VAT hides the boxes at once.
    f.db->exec(QStringLiteral("UPDATE Firm SET PDV = 0"));
    // PDV is cleared in the table and QbFirm refreshed, so the editor reopened in Edit reads 0 and
    // hides the boxes as it opens; the combo shows the stored Agreement.
    f.dm1->QbFirm->Refresh();
    script->modal(drive([&](QDialog&) {
        for (QWidget* box : std::as_const(editor.VatBoxes))
            QVERIFY(box->isHidden());
        QCOMPARE(editor.cbAgreement->currentText(), field(*f.dm1->QbFirm, "Agreement"));
        editor.SpeedButton2Click();
    }));
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
}

// A staff member needs a person and a position (a new one has none); the
// pickers fill them, and after the save the staff are read again with the
// person's name and the saved one current.
void TestParties::staffEditor()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    // The third person is not on the staff yet, so the new row is the only Working row for that
    // person.
    const int third = f.addPerson(QStringLiteral("Вакуленко Ірина"));
    f.dm1->QbPeople->Refresh();
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListWorking"));
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewWorking"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // The list's panel shows the short name of the firm current in QbFirm.
        QCOMPARE(list.findChild<QLineEdit*>(QStringLiteral("Parent_Name_Small"))->text(),
                 field(*f.dm1->QbFirm, "Name_Small"));
        // The editor driver is queued inside the list's driver, before ToolButton3 opens the
        // editor. Saves are refused with neither person nor position, and again with only the
        // person; the dataset stays in Insert until the position is picked.
        script->modal(drive([&](QDialog&) {
            QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_TypeWorking")).AsInteger(), 0);
            script->answer(mrOk);
            save(editor);
            QCOMPARE(script->shown().last().text,
                     QStringLiteral("Перед збереженням необхідно заповнити поля \"Працівник\" "
                                    "та \"Посада\" !"));
            script->modal(
                pickRow(QStringLiteral("ListPeople"), QStringLiteral("ID_People"), third));
            editor.buttonOf(QStringLiteral("ID_People"))->click();
            script->answer(mrOk);
            save(editor);
            QCOMPARE(editor.dataset().State(), DatasetState::Insert);
            script->modal(pickRow(QStringLiteral("ListTypeWorking"),
                                  QStringLiteral("ID_TypeWorking"), 1, {}));
            editor.buttonOf(QStringLiteral("ID_TypeWorking"))->click();
            save(editor);
        }));
        // After the save the list is read again: three rows (the two seeded and the new one), with
        // Вакуленко Ірина current.
        list.ToolButton3->trigger();
        QCOMPARE(field(list.dataset(), "People"), QStringLiteral("Вакуленко Ірина"));
        QCOMPARE(list.dataset().RecordCount(), 3);
        list.close();
    }));
    // An empty Hint opens the staff list without a mode.
    DirectoryForms::show(QStringLiteral("TListWorking"), QString());
    QVERIFY(script->finished());
    QCOMPARE(
        f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"), {t.firm, third}), 1);
}

// The head of a department is kept by key: two staff members of one name are
// told apart, and none chosen clears it.
void TestParties::departmentHeadByKey()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    // The namesake shares the first person's name, so only the key can tell them apart; the other
    // person's name has an apostrophe.
    const int namesake = f.addPerson(QStringLiteral("Андрієнко Ігор"));
    const int apostrophe = f.addPerson(QStringLiteral("Дем'янчук Олег"));
    for (int person : {namesake, apostrophe})
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
                   {t.firm, person});
    f.dm1->TbWorking->Refresh();
    auto& editor = formNamed<TNewDepartment>(QStringLiteral("TNewDepartment"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // The four staff members are first, second, namesake and apostrophe.
        QCOMPARE(editor.cbDepartment->count(), 5); // none, then the four staff members
        QCOMPARE(editor.cbDepartment->currentIndex(), 0);
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Назва відділу\" !"));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Відділ землеустрою"));
        // findData selects by key, so the namesake and not the first Андрієнко is stored.
        editor.cbDepartment->setCurrentIndex(editor.cbDepartment->findData(namesake));
        save(editor);
    }));
    // The editor's New mode works on a row already appended by the caller.
    f.dm1->TbDepartment->Append();
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QCOMPARE(f.value(QStringLiteral("SELECT ID_People FROM Department")).toInt(), namesake);
    // Opened again it shows that head; the one with the apostrophe is chosen, then none.
    for (const QVariant& head : {QVariant(apostrophe), QVariant()}) {
        script->modal(drive([&](QDialog&) {
            QCOMPARE(editor.cbDepartment->currentData().toInt(),
                     f.dm1->TbDepartment->FieldByName(QStringLiteral("ID_People")).AsInteger());
            editor.cbDepartment->setCurrentIndex(
                head.isNull() ? 0 : editor.cbDepartment->findData(head));
            save(editor);
        }));
        f.dm1->TbDepartment->Edit();
        editor.Hint = FormHint::Edit;
        editor.ShowModal();
        const QVariant stored = f.value(QStringLiteral("SELECT ID_People FROM Department"));
        if (head.isNull())
            QVERIFY(stored.isNull());
        else
            QCOMPARE(stored.toInt(), head.toInt());
    }
}

// A bank needs its MFO code and name; saved, both bank lists have it and it
// stays current. An account shows its bank's name, none for an unknown code.
void TestParties::bankAndAccountEditors()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedFirms(f);
    TDM1& dm1 = *f.dm1;
    auto& bank = formNamed<DirectoryEditForm>(QStringLiteral("TNewBank"));
    DialogScript script;
    // A save without the code is refused; once 351005 is typed the save goes through.
    script->modal(drive([&](QDialog&) {
        fill(bank, QStringLiteral("Name"), QStringLiteral("Банк \"Обрій\""));
        script->answer(mrOk);
        save(bank);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"МФО банку\" та "
                                "\"Назва банку\" !"));
        fill(bank, QStringLiteral("ID_Bank"), QStringLiteral("351005"));
        save(bank);
    }));
    dm1.QbBank->Append();
    bank.Hint = FormHint::New;
    bank.ShowModal();
    QCOMPARE(bank.Hint, QStringLiteral("Ok"));
    // The saved bank stays current, gets Created filled in, and can be looked up in QsBank by its
    // code.
    QCOMPARE(dm1.QbBank->FieldByName(QStringLiteral("ID_Bank")).AsInteger(), 351005);
    QVERIFY(!dm1.QbBank->FieldByName(QStringLiteral("Created")).IsNull());
    QCOMPARE(
        dm1.QsBank->Lookup(QStringLiteral("ID_Bank"), 351005, QStringLiteral("Name")).toString(),
        QStringLiteral("Банк \"Обрій\""));

    // The seeded account opened in Edit shows Перший банк. An unknown code 999999 clears the name,
    // and a blank account number is refused together with it.
    auto& account = formNamed<DirectoryEditForm>(QStringLiteral("TNewBankscores"));
    auto* name = account.findChild<QLineEdit*>(QStringLiteral("Ed_BankName"));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(account.windowTitle(), QStringLiteral("Зміна розрахункового рахунку"));
        QCOMPARE(name->text(), QStringLiteral("Перший банк"));
        fill(account, QStringLiteral("ID_Bank"), QStringLiteral("999999"));
        QVERIFY(name->text().isEmpty());
        fill(account, QStringLiteral("CountNumber"), QStringLiteral(" "));
        script->answer(mrOk);
        save(account);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням заповніть поля \"МФО банку\" та \"Рахунок "
                                "номер\" !"));
        account.close(); // the close box: the change is dropped
    }));
    dm1.TbBankScore->Edit();
    account.Hint = FormHint::Edit;
    account.ShowModal();
    // Closing by the window's close box drops the edit: Hint is "Cancel", the stored bank is still
    // 300001 and the dataset is back in Browse.
    QCOMPARE(account.Hint, QStringLiteral("Cancel"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Bank FROM BankScore")).toInt(), 300001);
    QCOMPARE(dm1.TbBankScore->State(), DatasetState::Browse);
}

void TestParties::bankCodeBoxes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("typed");
    // stored also picks the case: 0 means the refusal message is expected and no row changes.
    QTest::addColumn<int>("stored"); // the code saved; 0: refused, nothing written
    QTest::addColumn<QString>("message");
    // Builds the refusal for a malformed code, with the typed text quoted as it was typed.
    const auto badCode = [](const char* code) {
        return QStringLiteral("МФО банку \"%1\" невірне: код банку складається з шести цифр.")
            .arg(QString::fromUtf8(code));
    };
    const QString bank = QStringLiteral("TNewBank");
    // Blanks between digits are dropped: "300 465" is stored as 300465.
    QTest::newRow("bank, grouped digits") << bank << "300 465" << 300465 << QString();
    QTest::newRow("bank, five digits") << bank << "12345" << 0 << badCode("12345");
    QTest::newRow("bank, ten digits") << bank << "9999999999" << 0 << badCode("9999999999");
    QTest::newRow("bank, zeros") << bank << "000000" << 0 << badCode("000000");
    // "300 001" is refused because seedFirms already created bank 300001.
    QTest::newRow("bank, a code the directory has")
        << bank << "300 001" << 0
        << QStringLiteral("Банк з МФО 300001 вже є у довіднику банків: вкажіть інший код або "
                          "оберіть цей банк зі списку.");
    const QString account = QStringLiteral("TNewBankscores");
    // 320649 is the second seeded bank, so the account may name it; 999999 is in no directory row.
    QTest::newRow("account, a known bank") << account << "320 649" << 320649 << QString();
    QTest::newRow("account, five digits") << account << "12345" << 0 << badCode("12345");
    QTest::newRow("account, no such bank")
        << account << "999999" << 0
        << QStringLiteral("Банку з МФО 999999 немає у довіднику банків: оберіть банк зі списку "
                          "або спершу додайте його до довідника.");
}

// A bank code typed into the bank editor or the firm's account editor goes
// through the one rule of bank codes: six digits, blanks between them
// allowed; an account names a bank of the directory. A refused code is said
// once and nothing is written.
void TestParties::bankCodeBoxes()
{
    QFETCH(QString, form);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, message);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    TDM1& dm1 = *f.dm1;
    const bool bankForm = form == QLatin1String("TNewBank");
    // The bank count before the edit; a refused code must leave it unchanged.
    const int banks = f.count(QStringLiteral("Bank"));
    auto& editor = formNamed<DirectoryEditForm>(form);
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        editor.activateWindow(); // the box is left as the user leaves it
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        if (bankForm)
            fill(editor, QStringLiteral("Name"), QStringLiteral("Банк \"Обрій\""));
        fill(editor, QStringLiteral("ID_Bank"), typed);
        // A reply is queued only when a refusal message is expected.
        if (stored == 0)
            script->answer(mrOk);
        save(editor);
        // A refused save leaves the editor open; clicking SpeedButton2 closes it so ShowModal
        // returns.
        if (editor.isVisible())
            QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    // The bank editor creates on an appended row. The account editor edits the current account,
    // which is account because seedFirms left firm current.
    if (bankForm) {
        dm1.QbBank->Append();
        editor.Hint = FormHint::New;
    } else {
        dm1.TbBankScore->Edit();
        editor.Hint = FormHint::Edit;
    }
    editor.ShowModal();
    QVERIFY(script->finished());
    // Only messages naming МФО are compared, so a refusal must appear exactly once and an accepted
    // code must produce none.
    QCOMPARE(script->shownTexts().filter(QStringLiteral("МФО")),
             message.isEmpty() ? QStringList() : QStringList{message});
    const QVariant accountBank = f.value(
        QStringLiteral("SELECT ID_Bank FROM BankScore WHERE ID_BankScore = ?"), {t.account});
    // After a refusal the editor returns "Cancel", no bank is added and the account still points
    // at 300001.
    if (stored == 0) {
        QCOMPARE(editor.Hint, QStringLiteral("Cancel"));
        QCOMPARE(f.count(QStringLiteral("Bank")), banks);
        QCOMPARE(accountBank.toInt(), 300001);
        return;
    }
    QCOMPARE(editor.Hint, QStringLiteral("Ok"));
    if (bankForm)
        QCOMPARE(
            f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = ?"), {stored}).toString(),
            QStringLiteral("Банк \"Обрій\""));
    else
        QCOMPARE(accountBank.toInt(), stored);
}

// A bank edited keeps its own code (renamed only), or takes a free one; the
// code of another bank of the directory is refused in words and the bank
// stays as it was.
void TestParties::bankEditedKeepsItsCodeOrTakesAFreeOne()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedFirms(f);
    TDM1& dm1 = *f.dm1;
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewBank"));
    // Locates bank 320649, edits it and returns the МФО messages shown, or a short text when the
    // bank is missing or a driver was left unused. An empty code leaves ID_Bank as it was.
    const auto edit = [&](const QString& code, const QString& name, bool refused) -> QStringList {
        DialogScript script;
        script->modal(drive([&](QDialog&) {
            if (!code.isEmpty())
                fill(editor, QStringLiteral("ID_Bank"), code);
            fill(editor, QStringLiteral("Name"), name);
            if (refused)
                script->answer(mrOk);
            save(editor);
            if (editor.isVisible())
                QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        }));
        if (!dm1.QbBank->Locate(QStringLiteral("ID_Bank"), 320649))
            return {QStringLiteral("no bank 320649")};
        dm1.QbBank->Edit();
        editor.Hint = FormHint::Edit;
        editor.ShowModal();
        if (!script->finished())
            return {QStringLiteral("the script not finished")};
        return script->shownTexts().filter(QStringLiteral("МФО"));
    };
    // A rename alone keeps code 320649, shows no message and stores the new name.
    QCOMPARE(edit({}, QStringLiteral("Другий банк, філія"), false), QStringList());
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = 320649")).toString(),
             QStringLiteral("Другий банк, філія"));
    // 300001 belongs to the other bank, so it is refused. Neither bank changes, and 320649 keeps
    // the name from the rename.
    QCOMPARE(edit(QStringLiteral("300001"), QStringLiteral("Другий банк"), true),
             QStringList{QStringLiteral("Банк з МФО 300001 вже є у довіднику банків: вкажіть "
                                        "інший код або оберіть цей банк зі списку.")});
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = 300001")).toString(),
             QStringLiteral("Перший банк"));
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = 320649")).toString(),
             QStringLiteral("Другий банк, філія"));
}

// Deleting a firm takes its staff and accounts with it in one step; a firm
// or an account other rows still use is refused and nothing changes.
void TestParties::firmDeletion_data()
{
    QTest::addColumn<QString>("user"); // what uses the firm or its account
    // The text the error must contain: the using table with its row count in parentheses.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("unused") << ""
                            << "";
    QTest::newRow("its account on another firm's agreement") << "account"
                                                             << "Agreement (1)";
    QTest::newRow("the customer of an agreement") << "customer"
                                                  << "Agreement (1)";
    QTest::newRow("the issuer of a decision") << "decision"
                                              << "Decision (1)";
}

void TestParties::firmDeletion()
{
    QFETCH(QString, user);
    QFETCH(QString, refusal);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    // In the "account" row the agreement belongs to the empty firm but uses firm's account, so
    // only the account ties firm down.
    if (user == QLatin1String("account"))
        f.db->exec(
            QStringLiteral("INSERT INTO Agreement (Cust_Firm, Cust_BankScore) VALUES (?, ?)"),
            {t.empty, t.account});
    else if (user == QLatin1String("customer"))
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Cust_Firm) VALUES (?)"), {t.firm});
    else if (user == QLatin1String("decision"))
        f.db->exec(QStringLiteral("INSERT INTO Decision (Name, ID_Firm) VALUES ('Рішення', ?)"),
                   {t.firm});
    TDM1& dm1 = *f.dm1;
    auto& list = formNamed<TListFirm>(QStringLiteral("TListFirm"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QVERIFY(dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), t.firm));
        // One reply is for the confirmation; when a refusal is expected, a second answers the
        // error that follows.
        script->answer(mrOk);
        if (!refusal.isEmpty())
            script->answer(mrOk);
        list.nFirmDelete->trigger();
        // The confirmation is the second message the script recorded and names the firm in full.
        QCOMPARE(script->shown().at(1).text,
                 QStringLiteral("Ви впевнені, що бажаєте видалити юридичну особу - ТОВ "
                                "\"Земля'Сервіс\" ?"));
        if (!refusal.isEmpty()) {
            QCOMPARE(script->shown().last().type, MsgType::Error);
            QVERIFY2(script->shown().last().text.contains(refusal),
                     qPrintable(script->shown().last().text));
            // The firm's lists still show what the database still holds.
            QCOMPARE(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger(), t.firm);
            QCOMPARE(dm1.TbWorking->RecordCount(), 2);
            QCOMPARE(dm1.TbBankScore->RecordCount(), 1);
        } else {
            // After a deletion a different firm is current.
            QVERIFY(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger() != t.firm);
        }
        list.close();
    }));
    list.ShowModal();
    QVERIFY(script->finished());
    // kept is 1 after a refusal and 0 after a deletion. Staff and accounts go with the firm,
    // giving 2 × kept and kept rows, while both persons always remain.
    const int kept = refusal.isEmpty() ? 0 : 1;
    QCOMPARE(f.count(QStringLiteral("Firm WHERE ID_Firm = ?"), {t.firm}), kept);
    QCOMPARE(f.count(QStringLiteral("Working")), 2 * kept);
    QCOMPARE(f.count(QStringLiteral("BankScore")), kept);
    QCOMPARE(f.count(QStringLiteral("People")), 2);
}

// The department, staff and account lists show the rows of the firm current
// in the firm list; their panel's button picks another firm.
void TestParties::detailListsFollowTheFirmPicked()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    const TwoFirms t = seedFirms(f);
    // The one department belongs to the empty firm, so it appears only once that firm is picked.
    f.db->exec(QStringLiteral("INSERT INTO Department (ID_Firm, Name) VALUES (?, 'Перший')"),
               {t.empty});
    auto& accounts = formNamed<DirectoryListForm>(QStringLiteral("TListBankscores"));
    DialogScript script;
    // The accounts list opens on firm and shows its account. ParentPick opens the firm list
    // without a mode, and the driver moves it to the empty firm. The panel then names that firm
    // and the list shows no rows.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(accounts.dataset().RecordCount(), 1);
        // The firm list opens without a mode; the firm it stands on when closed counts.
        script->modal(drive([&](QDialog& firms) {
            QCOMPARE(static_cast<TForm&>(firms).Hint, QString());
            QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), t.empty));
            firms.close();
        }));
        accounts.findChild<QToolButton*>(QStringLiteral("ParentPick"))->click();
        QCOMPARE(accounts.findChild<QLineEdit*>(QStringLiteral("Parent_Name_Small"))->text(),
                 field(*f.dm1->QbFirm, "Name_Small"));
        QCOMPARE(accounts.dataset().RecordCount(), 0);
        accounts.close();
    }));
    // Opened on the first firm, which has an account.
    f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), t.firm);
    // A cleared Hint opens the list without a mode.
    accounts.Hint.clear();
    accounts.ShowModal();
    QVERIFY(script->finished());
    // The department list opens on the firm ParentPick left current, the empty one, and shows its
    // department "Перший".
    auto& departments = formNamed<DirectoryListForm>(QStringLiteral("TListDepartment"));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(departments.dataset().RecordCount(), 1);
        QCOMPARE(field(departments.dataset(), "Name"), QStringLiteral("Перший"));
        departments.close();
    }));
    departments.ShowModal();
    // No firm at all: nothing is created.
    f.db->exec(QStringLiteral("DELETE FROM BankScore"));
    f.db->exec(QStringLiteral("DELETE FROM Working"));
    f.db->exec(QStringLiteral("DELETE FROM Department"));
    f.db->exec(QStringLiteral("DELETE FROM Firm"));
    f.dm1->QbFirm->Refresh();
    script->modal(drive([&](QDialog&) {
        accounts.ToolButton3->trigger();
        QCOMPARE(accounts.dataset().State(), DatasetState::Browse);
        accounts.close();
    }));
    accounts.ShowModal();
    QVERIFY(script->finished());
}

// A new firm saved as the server commits it, its answer lost with the
// connection and no new session to be had while the workstation asks after
// it: the user reads that whether it was saved cannot be learned, not the
// connection lost that the firm's staff and account lists, reading again on
// it as the record goes, meet. The record is given up and the editor closes,
// and the firm is stored once.
void TestParties::firmSavedWithUnknownOutcome()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the modules' connection
    // The fixture's callback routes the modules' connection through the proxy before the forms
    // open.
    DirectoryFixture fx([&network](JournalFixture& f) {
        network = std::make_unique<TestSupport::TcpProxy>(f.params);
        f.connectThrough(network->params(), 1500);
    });
    JournalFixture& f = fx.f;
    seedFirms(f);
    auto& editor = formNamed<TNewFirm>(QStringLiteral("TNewFirm"));
    DialogScript script;
    QString said;
    DatasetState state = DatasetState::Insert;
    bool openAfterUnknown = true;
    script->modal(drive([&](QDialog&) {
        fill(editor, QStringLiteral("Name_Who"), QStringLiteral("ТОВ \"Об'єкт\""));
        fill(editor, QStringLiteral("Name_Small"), QStringLiteral("Об'єкт"));
        // The answer to COMMIT is dropped and new connections are refused while the save runs, so
        // the workstation cannot learn the outcome. Connections are allowed again right after.
        network->loseAnswerTo("COMMIT");
        network->refuse(true);
        script->answer(mrOk);
        save(editor);
        network->refuse(false);
        // The message, the state and the visibility are captured inside the driver, before
        // ShowModal returns.
        said = script->shown().last().text;
        state = editor.dataset().State();
        openAfterUnknown = editor.isVisible();
    }));
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QVERIFY(script->finished());
    // faultDone confirms the proxy actually dropped the answer, so the checks below cover the
    // unknown outcome.
    QVERIFY(network->faultDone());
    QVERIFY2(said.contains(QStringLiteral("дізнатися, чи їх записано, не вдалося")),
             qPrintable(said));
    QCOMPARE(state, DatasetState::Browse);
    QVERIFY(!openAfterUnknown);
    QCOMPARE(editor.Hint, FormHint::Cancel);
    // The commit reached the server, so exactly one firm with this short name is stored.
    QCOMPARE(f.count(QStringLiteral("Firm WHERE Name_Small = ?"), {QStringLiteral("Об'єкт")}), 1);
}

VORN_DB_TEST_MAIN(TestParties)
#include "tst_parties.moc"
