// The right-holder editor driven offscreen: the person and decision written
// before the holder and found again by code, the refusals that still leave
// the directories written, the decision date rule, the suggestions with an
// apostrophe and a literal "%", and the share field, on every engine.
#include "DetailsFixture.h"

#include "agreements/EdAgrUser.h"
#include "platform/ui/DbLookupComboBox.h"

#include "support/TestDatabase.h"

#include <QListWidget>
#include <QTabWidget>

using namespace AgreementTest;

namespace {

// Owner categories: 1 a person with shares, 4 a firm.
void seedOwners(JournalFixture& f)
{
    f.db->exec(QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, "
                              "ID_TypeRight) VALUES (1, '1', 'Приватна', 0, 2), (4, '4', "
                              "'Державна', 1, 1)"));
    f.db->exec(
        QStringLiteral("INSERT INTO TypeDec (ID_TypeDec, Name) VALUES (1, 'Сільська рада')"));
    DM2()->TbTypeOwner->Refresh();
    DM2()->TbTypeDec->Refresh();
}

// Holds what one save types into the editor. The owner is the combo text, made of the category
// number and its name. When dated is true, DateFirst is set to 1 May 2024; when false, it is
// cleared.
struct Holder
{
    QString owner = QStringLiteral("1 Приватна");
    QString code, name, decisionName, decisionNumber, decisionDate, organ;
    bool dated = true;
};

// Opens the editor in "New" mode and fills the subject boxes, then the decision boxes on page
// index 1. It runs `more` just before the save click. If the save is refused, the form stays
// visible and SpeedButton2 closes it, so the script can still finish; the tests then read Hint as
// "Cancel" rather than "Ok".
void openHolder(DialogScript& script, const Holder& h,
                const std::function<void(TNewAgrUser&)>& more = {})
{
    showForm<TNewAgrUser>(script, QStringLiteral("New"), [&](TNewAgrUser& form) {
        choose(form.dbTypeOwner, h.owner);
        // DateFirst is set on the AgrUser dataset field itself, not through a box on the form.
        Field& first = DM1()->TbAgrUser->FieldByName(QStringLiteral("DateFirst"));
        if (h.dated)
            first.setAsDateTime(QDateTime(QDate(2024, 5, 1), QTime()));
        else
            first.setValue(QVariant()); // the user cleared the date
        retype(form.edUserCode, h.code);
        retype(form.cbUserName, h.name);
        form.PageControl1->setCurrentIndex(1);
        retype(form.edDecNumber, h.decisionNumber);
        retype(form.edDecData, h.decisionDate);
        // setEditText puts free text into the editable combos. The decision name here is not in
        // any seeded directory.
        form.edDecName->setEditText(h.decisionName);
        form.edDecType->setEditText(QStringLiteral("Сільська рада"));
        retype(form.edDecFirm, h.organ);
        if (more)
            more(form);
        // SpeedButton1 is the save. Any message box it raises must already have an answer queued,
        // as the refusal test does through `more`.
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        if (form.isVisible())
            QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    });
}

} // namespace

class TestHolders : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void personAndDecisionWrittenAndFoundAgain();
    void refusedSaveKeepsTheDirectories();
    void decisionDateNeedsEightCharacters_data();
    void decisionDateNeedsEightCharacters();
    void suggestionsAndShareField();
    void suggestionPicked_data();
    void suggestionPicked();
};

// A new person typed with a tax code and a decision with its organ are
// written with the holder; a second holder typed with the same code and the
// name in other letter case reuses the person.
void TestHolders::personAndDecisionWrittenAndFoundAgain()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    seedOwners(f);
    DialogScript script;
    Holder h;
    h.code = QStringLiteral("2233445566");
    h.name = QStringLiteral("Дем'яненко Ірина");
    h.decisionName = QStringLiteral("Рішення сесії");
    // The apostrophe in the decision number checks that it survives being written and read back in
    // SQL.
    h.decisionNumber = QStringLiteral("12'а");
    h.decisionDate = QStringLiteral("05.03.2004");
    h.organ = QStringLiteral("Гатненська сільська рада");
    openHolder(script, h);
    QVERIFY(script->finished());
    QCOMPARE(FormRegistry::get<TNewAgrUser>().Hint, QStringLiteral("Ok"));
    const QString person =
        d.text(QStringLiteral("SELECT ID_People FROM People WHERE TaxCode = ?"), {h.code});
    QVERIFY(!person.isEmpty());
    // NameDec is built as "name № number від date", e.g. "Рішення сесії № 12'а від 05.03.2004".
    // ID_People must be the person found by the typed tax code.
    QCOMPARE(
        d.rows(QStringLiteral("SELECT NameUser, ID_People, NameDec FROM AgrUser")),
        QStringList{
            QStringLiteral("Дем'яненко Ірина|%1|Рішення сесії № 12'а від 05.03.2004").arg(person)});
    // The typed organ is stored as a Firm row, linked from the decision through ID_Firm.
    QCOMPARE(d.rows(QStringLiteral("SELECT D.Dec_Num, F.Name_Who, D.ID_Typeorgan FROM Decision D, "
                                   "Firm F WHERE F.ID_Firm = D.ID_Firm")),
             QStringList{QStringLiteral("12'а|Гатненська сільська рада|1")});

    const int people = f.count(QStringLiteral("People"));
    // Same tax code, name in upper case. Expected: the person is reused, the decision is not
    // written again (still one row), and two holders point at one person.
    h.name = QStringLiteral("ДЕМ'ЯНЕНКО ІРИНА");
    openHolder(script, h);
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("People")), people);
    QCOMPARE(f.count(QStringLiteral("Decision")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrUser WHERE ID_People = ?"), {person.toInt()}), 2);
}

// A firm category with no name, or no date of the right, is refused with the
// message; the decision typed has been written all the same.
void TestHolders::refusedSaveKeepsTheDirectories()
{
    DetailsFixture d;
    seedOwners(d.f);
    DialogScript script;
    Holder firm;
    // A firm category with no name typed, which is the first of the two refused cases.
    firm.owner = QStringLiteral("4 Державна");
    firm.decisionName = QStringLiteral("Розпорядження");
    firm.decisionNumber = QStringLiteral("7");
    // Queues mrOk as the answer to the refusal message. It runs inside the form before the save
    // click, so the answer is waiting when the box appears.
    const auto refused = [&](TNewAgrUser&) { script->answer(mrOk); };
    openHolder(script, firm, refused);
    Holder undated;
    undated.name = QStringLiteral("Коваленко");
    // Has a name but an empty DateFirst, which is the second refused case. No decision is typed
    // for it.
    undated.dated = false;
    openHolder(script, undated, refused);
    QCOMPARE(messages(script).size(), 2);
    QVERIFY(script->finished());
    const QString message = QStringLiteral("Перед збереженням необхідно заповнити параметери "
                                           "\"Виникнення права\" та \"Суб'єкт права\" !");
    QCOMPARE(messages(script), (QStringList{message, message}));
    QCOMPARE(d.f.count(QStringLiteral("AgrUser")), 0);
    // Only the firm's attempt typed a decision, so exactly one "Розпорядження" row shows that the
    // decision was written before the refusal.
    QCOMPARE(d.f.count(QStringLiteral("Decision WHERE Name = 'Розпорядження'")), 1);
    QCOMPARE(FormRegistry::get<TNewAgrUser>().Hint, QStringLiteral("Cancel"));
}

void TestHolders::decisionDateNeedsEightCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // "1.1.2005" has eight characters and is stored as 2005-01-01. "1.1.05" has six and leaves
    // Dec_Date null.
    QTest::newRow("eight characters") << QStringLiteral("1.1.2005") << QStringLiteral("2005-01-01");
    QTest::newRow("six characters") << QStringLiteral("1.1.05") << QString();
}

void TestHolders::decisionDateNeedsEightCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    DetailsFixture d;
    seedOwners(d.f);
    DialogScript script;
    Holder h;
    h.name = QStringLiteral("Коваленко");
    h.decisionName = QStringLiteral("Державний акт");
    h.decisionNumber = QStringLiteral("ЯЯ 123");
    h.decisionDate = typed;
    openHolder(script, h);
    QVERIFY(script->finished());
    const QVariant date = d.f.value(QStringLiteral("SELECT Dec_Date FROM Decision"));
    // A null Dec_Date is compared as an empty string, which matches the QString() of the
    // six-character row.
    QCOMPARE(date.isNull() ? QString() : date.toDateTime().date().toString(Qt::ISODate), stored);
}

// Typing a name's start offers the persons it begins (an apostrophe in it; a
// "%" matches only itself); choosing one fills the subject page. The share
// shows only for a category of rights with shares.
void TestHolders::suggestionsAndShareField()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    seedOwners(f);
    // The doubled apostrophe is SQL quoting for "Дем'яненко Ірина". "Демченко" begins with "Дем"
    // but not "Дем'", so it must not be offered.
    f.db->exec(QStringLiteral("INSERT INTO People (Family, TaxCode, Address) VALUES ('Дем''яненко "
                              "Ірина', '1112223334', 'с. Гатне'), ('Демченко', NULL, NULL)"));
    DM1()->QbPeople->Refresh();
    DialogScript script;
    QStringList offered, afterPercent;
    QString code, address;
    bool shareShown = false, shareHiddenForFirm = false;
    showForm<TNewAgrUser>(script, QStringLiteral("New"), [&](TNewAgrUser& form) {
        choose(form.dbTypeOwner, QStringLiteral("1 Приватна"));
        shareShown = !form.dbPart->isHidden();
        type(form.cbUserName, QStringLiteral("дем'"));
        for (int i = 0; i < form.lbUserName->count(); ++i)
            offered.append(form.lbUserName->item(i)->text());
        if (form.lbUserName->count() > 1)
            form.suggestionChosen(1);
        code = form.edUserCode->text();
        address = form.edUserAddress->text();
        retype(form.cbUserName, QStringLiteral("%"));
        for (int i = 0; i < form.lbUserName->count(); ++i)
            afterPercent.append(form.lbUserName->item(i)->text());
        choose(form.dbTypeOwner, QStringLiteral("4 Державна"));
        shareHiddenForFirm = form.dbPart->isHidden();
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(offered,
             (QStringList{QStringLiteral("Дем'яненко"), QStringLiteral("Дем'яненко Ірина")}));
    QCOMPARE(code, QStringLiteral("1112223334"));
    QCOMPARE(address, QStringLiteral("с. Гатне"));
    QVERIFY(afterPercent.isEmpty());
    QVERIFY(shareShown);
    QVERIFY(shareHiddenForFirm);
    QCOMPARE(f.count(QStringLiteral("AgrUser")), 0);
}

void TestHolders::suggestionPicked_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("firm");
    const QString person = QStringLiteral("Дем'яненко Ірина");
    const QString firm = QStringLiteral("Дем'ян і партнери");
    // picked is the exact list text to choose, code is the code expected in edUserCode, and firm
    // says whether the save must fill ID_Firm rather than ID_People.
    QTest::newRow("person category, mouse")
        << QStringLiteral("1 Приватна") << false << QStringLiteral("дем'") << person
        << QStringLiteral("1112223334") << false;
    QTest::newRow("person category, keyboard")
        << QStringLiteral("1 Приватна") << true << QStringLiteral("дем'") << person
        << QStringLiteral("1112223334") << false;
    // The category's flag decides where its key would say otherwise.
    QTest::newRow("firm flag under key 2, mouse")
        << QStringLiteral("2 Орендар") << false << QStringLiteral("дем'") << firm
        << QStringLiteral("55667788") << true;
    QTest::newRow("firm flag under key 2, keyboard")
        << QStringLiteral("2 Орендар") << true << QStringLiteral("дем'") << firm
        << QStringLiteral("55667788") << true;
    QTest::newRow("person flag under key 5, mouse")
        << QStringLiteral("5 Іноземець") << false << QStringLiteral("дем'") << person
        << QStringLiteral("1112223334") << false;
}

// A name picked from the suggestions, by a click on it or by Down and
// Return, fills the subject page, and the holder is saved with it.
void TestHolders::suggestionPicked()
{
    QFETCH(QString, owner);
    QFETCH(bool, byKeyboard);
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    QFETCH(QString, code);
    QFETCH(bool, firm);
    DetailsFixture d;
    JournalFixture& f = d.f;
    seedOwners(f);
    f.db->exec(QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, "
                              "ID_TypeRight) VALUES (2, '2', 'Орендар', 1, 1), (5, '5', "
                              "'Іноземець', 0, 1)"));
    DM2()->TbTypeOwner->Refresh();
    // The person and the firm both begin with "Дем'ян", so the typed "дем'" fits each of them.
    f.db->exec(QStringLiteral("INSERT INTO People (Family, TaxCode) VALUES ('Дем''яненко Ірина', "
                              "'1112223334')"));
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small, ID_Code) VALUES ('Дем''ян "
                              "і партнери', 'Дем''ян', '55667788')"));
    DM1()->QbPeople->Refresh();
    DM1()->QbFirm->Refresh();
    DialogScript script;
    QString shownName, shownCode;
    bool listHidden = false;
    showForm<TNewAgrUser>(script, QStringLiteral("New"), [&](TNewAgrUser& form) {
        choose(form.dbTypeOwner, owner);
        retype(form.cbUserName, typed);
        QListWidget* list = form.lbUserName;
        // The picked name must appear exactly once. On failure, the name is printed as the
        // message.
        const QList<QListWidgetItem*> found = list->findItems(picked, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(picked));
        QVERIFY(list->isVisible());
        const int row = list->row(found.first());
        if (byKeyboard) {
            // The keyboard path needs an active window so that key clicks follow the focus.
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.cbUserName->setFocus();
            // Down in the name box must move the focus into the list. The loop then presses Down
            // `row` more times, which assumes the list starts on row 0; for a name on row 2, that
            // is two extra presses.
            QTest::keyClick(form.cbUserName, Qt::Key_Down);
            QVERIFY(list->hasFocus());
            for (int i = 0; i < row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // Clicks the centre of the item's rectangle in viewport coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(found.first()).center());
        }
        listHidden = list->isHidden();
        shownName = form.cbUserName->text();
        shownCode = form.edUserCode->text();
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        if (form.isVisible())
            QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QVERIFY(listHidden);
    QCOMPARE(shownName, picked);
    QCOMPARE(shownCode, code);
    QCOMPARE(FormRegistry::get<TNewAgrUser>().Hint, QStringLiteral("Ok"));
    // The ID of the picked party, looked up by its code. It decides which of ID_People and ID_Firm
    // must hold it.
    const QString party =
        firm ? d.text(QStringLiteral("SELECT ID_Firm FROM Firm WHERE ID_Code = ?"), {code})
             : d.text(QStringLiteral("SELECT ID_People FROM People WHERE TaxCode = ?"), {code});
    // The other column must be 0. For the firm rows, the expected row is "Дем'ян і
    // партнери|0|<ID_Firm>".
    QCOMPARE(d.rows(QStringLiteral("SELECT NameUser, ID_People, ID_Firm FROM AgrUser")),
             QStringList{QStringLiteral("%1|%2|%3")
                             .arg(picked, firm ? QStringLiteral("0") : party,
                                  firm ? party : QStringLiteral("0"))});
    // Counts of 1 show that the pick reused the existing person and firm and inserted no copy.
    QCOMPARE(f.count(QStringLiteral("People WHERE TaxCode = ?"), {QStringLiteral("1112223334")}),
             1);
    QCOMPARE(f.count(QStringLiteral("Firm WHERE ID_Code = ?"), {QStringLiteral("55667788")}), 1);
}

VORN_DB_TEST_MAIN(TestHolders)
#include "tst_holders.moc"
