/*
 * Qt Test cases that drive the land-use, decision and work or document template forms against a
 * test database. Each test builds a DirectoryFixture, seeds rows with SQL, refreshes the datasets
 * the forms read, and queues form scripts with DialogScript before calling ShowModal. Message
 * boxes are settled by answer() calls made just before the action that shows them, and shown()
 * keeps their texts for comparison. The assertions show that a later-queued modal script runs
 * before an earlier one whose form opens afterwards. Each test ends by counting rows in the
 * tables, so what it checks is what the forms stored.
 */
#include "PartiesFixture.h"

#include "directories/Decisions.h"
#include "directories/LandUses.h"
#include "directories/Templates.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

// Two land purposes, read again by the reference module.
void seedPurposes(JournalFixture& f)
{
    // The IDs are left to the database, so purpose() looks them up by Number instead of assuming
    // values.
    f.db->exec(QStringLiteral("INSERT INTO TypeUses (Number, Name) VALUES ('01.01', 'Для "
                              "ведення товарного сільськогосподарського виробництва')"));
    f.db->exec(QStringLiteral("INSERT INTO TypeUses (Number, Name) VALUES ('02.01', 'Для "
                              "будівництва житлового будинку')"));
    // Both datasets over TypeUses are refreshed so that each form listing purposes sees the two
    // new rows.
    for (Dataset* d : {f.dm2->TbTypeUses, f.dm2->TsTypeUses})
        d->Refresh();
}

// Returns the purpose's ID for a Number such as "02.01", matching one of the seeded rows.
int purpose(JournalFixture& f, const char* number)
{
    return f
        .value(QStringLiteral("SELECT ID_TypeUses FROM TypeUses WHERE Number = ?"),
               {QString::fromLatin1(number)})
        .toInt();
}

} // namespace

// Each slot builds its own fixture, so tests share no rows; the _data slots give rows that QTest
// runs the matching test once for.
class TestLandTemplates : public QObject
{
    Q_OBJECT
private slots:
    // Registration runs once before the first test, and the template is dropped after the last
    // one.
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void useStoredByItsFirstLink();
    void useDeletionTakesItsLinks_data();
    void useDeletionTakesItsLinks();
    void decisionEditor();
    void decisionRefusals_data();
    void decisionRefusals();
    void templateSubjects_data();
    void templateSubjects();
    void templateLines();
};

// A new use with an empty name takes no purpose; with a name, the first
// purpose added stores the use, and the form goes on as on a stored use.
void TestLandTemplates::useStoredByItsFirstLink()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedPurposes(f);
    // formNamed hands back the form by reference, and the scripts below capture it by reference as
    // well.
    auto& editor = formNamed<TNewUses>(QStringLiteral("TNewUses"));
    TDM2& dm2 = *f.dm2;
    DialogScript script;
    // This script runs once ShowModal below opens the editor; every step inside happens while the
    // form is modal.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення виду використання земель"));
        // Deletion stays disabled until the use has been stored.
        QVERIFY(!editor.sbDelete->isEnabled());
        // Settles the warning that the Insert key raises while Name is still empty.
        script->answer(mrOk);
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(editor.DBGrid1, &insert);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Прежде чем добавить вид использования необходимо заполнить поле "
                                "\"Наименование\" !"));
        // The refused insert stored no use.
        QCOMPARE(f.count(QStringLiteral("Uses")), 0);
        fill(editor, QStringLiteral("Name"), QStringLiteral("Садиба з прибудинковою ділянкою"));
        // Queued before the append button opens the purpose list; it places the list on purpose
        // 02.01 and confirms the choice.
        script->modal(drive([&](QDialog& dialog) {
            auto& purposes = static_cast<DirectoryListForm&>(dialog);
            QVERIFY(purposes.dataset().Locate(QStringLiteral("ID_TypeUses"), purpose(f, "02.01")));
            purposes.ToolButton2Click();
        }));
        // Appending the first purpose stores the use: Hint turns to "Edit" and deletion is
        // enabled, while the title keeps the creation wording.
        editor.sbAppend->click();
        QCOMPARE(editor.Hint, QStringLiteral("Edit"));
        QVERIFY(editor.sbDelete->isEnabled());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення виду використання земель"));
        QCOMPARE(f.count(QStringLiteral("Uses")), 1);
        QCOMPARE(dm2.TbUsesLnk->RecordCount(), 1);
        // The link's NameUses joins the purpose's Number and Name with a space.
        QCOMPARE(dm2.TbUsesLnk->FieldByName(QStringLiteral("NameUses")).AsString(),
                 QStringLiteral("02.01 Для будівництва житлового будинку"));
        // A second purpose, then the first deleted after the question.
        script->modal(drive([&](QDialog& dialog) {
            auto& purposes = static_cast<DirectoryListForm&>(dialog);
            QVERIFY(purposes.dataset().Locate(QStringLiteral("ID_TypeUses"), purpose(f, "01.01")));
            purposes.ToolButton2Click();
        }));
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        // With Name filled, the Insert key now opens the purpose list instead of warning.
        QApplication::sendEvent(editor.DBGrid1, &again);
        QCOMPARE(dm2.TbUsesLnk->RecordCount(), 2);
        // Moves to the 02.01 link so that the delete below removes it rather than the newer 01.01
        // link.
        QVERIFY(dm2.TbUsesLnk->Locate(QStringLiteral("ID_TypeUses"), purpose(f, "02.01")));
        // Settles the confirmation question, which names the link's number and name.
        script->answer(mrOk);
        editor.sbDelete->click();
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Вы уверены, что хотите удалить вид использования 02.01 Для "
                                "будівництва житлового будинку ?"));
        QCOMPARE(dm2.TbUsesLnk->RecordCount(), 1);
        // Cancelling drops only the later change of the name.
        fill(editor, QStringLiteral("Name"), QStringLiteral("Інша назва"));
        // Cancels after the rename; the checks after ShowModal show the stored name and the 01.01
        // link kept.
        editor.SpeedButton2Click();
    }));
    // A fresh appended record together with the New hint puts the editor in creation mode.
    dm2.TbUses->Append();
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Uses")).toString(),
             QStringLiteral("Садиба з прибудинковою ділянкою"));
    // Only 01.01 is left, so the deletion of 02.01 made before the cancel was kept.
    QCOMPARE(f.count(QStringLiteral("UsesLnk WHERE ID_TypeUses = ?"), {purpose(f, "01.01")}), 1);
}

// A use goes with its purposes in one step; one that a plot uses stays whole.
void TestLandTemplates::useDeletionTakesItsLinks_data()
{
    QTest::addColumn<bool>("used");
    QTest::newRow("unused") << false;
    QTest::newRow("on a plot") << true;
}

void TestLandTemplates::useDeletionTakesItsLinks()
{
    QFETCH(bool, used);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    seedPurposes(f);
    // insert returns the new row's ID_Uses, which the link rows then reference.
    const int use = f.insert(QStringLiteral("INSERT INTO Uses (Name) VALUES ('Город')"), {},
                             QStringLiteral("ID_Uses"));
    for (const char* number : {"01.01", "02.01"})
        f.db->exec(QStringLiteral("INSERT INTO UsesLnk (ID_Uses, ID_TypeUses) VALUES (?, ?)"),
                   {use, purpose(f, number)});
    // An agreement object that refers to the use is what the "on a plot" row means by used.
    if (used)
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, ID_Uses) VALUES (1, ?)"),
                   {use});
    f.dm2->TbUses->Refresh();
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListUses"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(f.dm2->TbUsesLnk->RecordCount(), 2);
        script->answer(mrOk);
        // A used use shows one more message after the question, so a second answer is queued for
        // it.
        if (used)
            script->answer(mrOk);
        list.ToolButton1->trigger();
        QCOMPARE(
            script->shown().at(1).text,
            QStringLiteral("Ви впевнені, що бажаєте видалити вид використання земель Город ?"));
        // Links go with the use only when no plot refers to it; a used use keeps both.
        QCOMPARE(f.dm2->TbUsesLnk->RecordCount(), used ? 2 : 0);
        list.close();
    }));
    list.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("Uses")), used ? 1 : 0);
    QCOMPARE(f.count(QStringLiteral("UsesLnk")), used ? 2 : 0);
}

// The decision editor names the code's levels, the issuing firm and its
// official; the firm picked brings its first staff member as the official.
void TestLandTemplates::decisionEditor()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // seedTerritory supplies the places that the code 3222481002 resolves to in the address below.
    seedTerritory(f);
    const int council = f.addFirm(QStringLiteral("Великоолександрівська рада"));
    const int head = f.addPerson(QStringLiteral("Головенко Петро"));
    const int clerk = f.addPerson(QStringLiteral("Секретаренко Ольга"));
    // The head is both inserted first and dated earlier (2001 against 2005), so this test does not
    // tell those two orders apart when the firm brings its official.
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {council, head, QDateTime(QDate(2001, 1, 1), QTime())});
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {council, clerk, QDateTime(QDate(2005, 1, 1), QTime())});
    // The explicit ID 3 is what the decision-kind pick and the stored ID_Typeorgan check use.
    f.db->exec(QStringLiteral("INSERT INTO TypeDec (ID_TypeDec, Name) VALUES (3, 'Рішення ради')"));
    f.dm2->TbTypeDec->Refresh();
    f.dm1->QbFirm->Refresh();
    f.dm1->QbPeople->Refresh();
    auto& editor = formNamed<TNewDecision>(QStringLiteral("TNewDecision"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення нового рішення виникнення права"));
        // Without an issuing firm there is no official to pick.
        editor.WorkingButton->click();
        fill(editor, QStringLiteral("Name"), QStringLiteral("Рішення сесії про передачу"));
        fill(editor, QStringLiteral("ID_Kuatu"), QStringLiteral("3222481002"));
        QCOMPARE(names(*editor.Address), (QStringList{"Київська область", "Бориспільський район",
                                                      "Велика Олександрівка", "село Кучаків"}));
        // Queued before FirmButton opens the firm list; it picks the council row.
        script->modal(pickRow(QStringLiteral("ListFirm"), QStringLiteral("ID_Firm"), council));
        editor.FirmButton->click();
        QCOMPARE(editor.EditFirm->text(), QStringLiteral("Великоолександрівська рада"));
        QCOMPARE(editor.EditWorking->text(), QStringLiteral("Головенко Петро"));
        // The official from the firm's staff, the list opened without a mode.
        script->modal(
            pickRow(QStringLiteral("ListWorking"), QStringLiteral("ID_People"), clerk, QString()));
        editor.WorkingButton->click();
        QCOMPARE(editor.EditWorking->text(), QStringLiteral("Секретаренко Ольга"));
        // The decision-kind list is opened by the button bound to the ID_Typeorgan field.
        script->modal(pickRow(QStringLiteral("ListTypeDec"), QStringLiteral("ID_TypeDec"), 3, {}));
        editor.buttonOf(QStringLiteral("ID_Typeorgan"))->click();
        fill(editor, QStringLiteral("Dec_Num"), QStringLiteral("12/3"));
        save(editor);
    }));
    editor.Hint = FormHint::New;
    editor.ShowModal();
    QVERIFY(script->finished());
    // A successful save leaves the hint "Ok".
    QCOMPARE(editor.Hint, QStringLiteral("Ok"));
    QSqlQuery row = f.db->query(
        QStringLiteral("SELECT ID_Firm, ID_People, ID_Typeorgan, ID_Kuatu FROM Decision"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toInt(), council);
    QCOMPARE(row.value(1).toInt(), clerk);
    QCOMPARE(row.value(2).toInt(), 3);
    QCOMPARE(row.value(3).toString(), QStringLiteral("3222481002"));
    // Once the firm is gone its name and its official's are no longer shown.
    f.db->exec(QStringLiteral("UPDATE Decision SET ID_Firm = ?"), {council + 100});
    // The decision dataset is refreshed so the reopened editor reads the changed row.
    f.dm1->QbDecision->Refresh();
    script->modal(drive([&](QDialog&) {
        QVERIFY(editor.EditFirm->text().isEmpty());
        QVERIFY(editor.EditWorking->text().isEmpty());
        // The address still resolves from the stored code, independent of the firm.
        QCOMPARE(editor.Address->EditPlace->text(), QStringLiteral("село Кучаків"));
        editor.SpeedButton2Click();
    }));
    // Edit mode reopens the stored decision, and the script then cancels without saving.
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
}

// A decision needs its name and a code of exactly ten characters.
void TestLandTemplates::decisionRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kuatu");
    QTest::newRow("nine characters") << "Рішення"
                                     << "322248100";
    QTest::newRow("no code") << "Рішення"
                             << "";
    // The code is 11 characters as typed but 9 once trimmed, so padding does not bring it to ten.
    QTest::newRow("blanks around nine") << "Рішення"
                                        << " 322248100 ";
    // A name of blanks only counts as missing.
    QTest::newRow("no name") << "  "
                             << "3222481002";
}

void TestLandTemplates::decisionRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, kuatu);
    DirectoryFixture fx;
    auto& editor = formNamed<TNewDecision>(QStringLiteral("TNewDecision"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        fill(editor, QStringLiteral("Name"), name);
        fill(editor, QStringLiteral("ID_Kuatu"), kuatu);
        script->answer(mrOk);
        save(editor);
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Найменування\" та "
                                "\"Код КУАТУ\" !"));
        // After the refusal the record stays in Insert, so the user can correct it without losing
        // the input.
        QCOMPARE(editor.dataset().State(), DatasetState::Insert);
        editor.close();
    }));
    editor.Hint = FormHint::New;
    editor.ShowModal();
    // Closing without a save leaves the hint "Cancel", and no decision row is written.
    QCOMPARE(editor.Hint, QStringLiteral("Cancel"));
    QCOMPARE(fx.f.count(QStringLiteral("Decision")), 0);
}

// A template's subject: the subject of that name whatever the letter case,
// else a new subject; all three of subject, customer kind and name needed.
void TestLandTemplates::templateSubjects_data()
{
    QTest::addColumn<bool>("work");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("subjects"); // afterwards
    // Padding and capitals still match the seeded subject, so the subject count stays at 1.
    QTest::newRow("work, same subject in capitals") << true
                                                    << "  ВИГОТОВЛЕННЯ ТЕХНІЧНОЇ "
                                                       "ДОКУМЕНТАЦІЇ  "
                                                    << 1;
    // An unknown subject adds a subject row, giving 2.
    QTest::newRow("documents, a new subject") << false << "Поділ земельної ділянки" << 2;
}

void TestLandTemplates::templateSubjects()
{
    QFETCH(bool, work);
    QFETCH(QString, subject);
    QFETCH(int, subjects);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    f.db->exec(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES ('Виготовлення технічної "
                              "документації')"));
    f.db->exec(QStringLiteral("INSERT INTO TypeUser (Name) VALUES ('Фізична особа')"));
    for (Dataset* d : {f.dm2->TbTypeAgreement, f.dm2->TbTypeUser})
        d->Refresh();
    // The list class and the editor class follow the work flag together, and so does the table
    // checked at the end.
    const QString listClass = work ? QStringLiteral("TListWork") : QStringLiteral("TListDoc");
    auto& list = formNamed<DirectoryListForm>(listClass);
    auto& editor = formNamed<TemplateHeaderForm>(work ? QStringLiteral("TNewWork")
                                                      : QStringLiteral("TNewDoc"));
    DialogScript script;
    // Queued before the editor's script, yet it runs after it: the record count of 1 can only hold
    // once the editor has saved a template into the empty list.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(list.dataset().RecordCount(), 1);
        list.close();
    }));
    // An empty list starts with a new template.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.Hint, QStringLiteral("New"));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Типова"));
        script->answer(mrOk);
        save(editor);
        // The first save, with only the name filled, is refused with this message.
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Предмет договору\", "
                                "\"Особа\" та \"Назва\" !"));
        // The subject is typed into a plain-text box, so the typed case and blanks reach the
        // matching as they are.
        editor.cbTypeAgreement->setPlainText(subject);
        fill(editor, QStringLiteral("ID_TypeUser"), QStringLiteral("Фізична особа"));
        save(editor);
    }));
    // Opening the list in Edit mode starts the whole sequence: editor first, then the list.
    DirectoryForms::show(listClass, FormHint::Edit);
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("TypeAgreement")), subjects);
    const QString table = work ? QStringLiteral("ListWork") : QStringLiteral("ListDoc");
    // Compared in lower case, because a matched subject keeps the stored spelling, not the
    // capitals typed.
    QCOMPARE(f.value(QStringLiteral("SELECT T.Name FROM %1 L, TypeAgreement T WHERE "
                                    "T.ID_TypeAgreement = L.ID_TypeAgreement")
                         .arg(table))
                 .toString()
                 .toLower(),
             subject.trimmed().toLower());
    // The new subject is listed at once; opened again the template shows it.
    QVERIFY(f.dm2->TbTypeAgreement->Locate(QStringLiteral("Name"), subject.trimmed(),
                                           LocateOptions{true, false}));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.cbTypeAgreement->toPlainText().toLower(), subject.trimmed().toLower());
        editor.SpeedButton2Click();
    }));
    // The list's record is put into Edit before the editor reopens it in Edit mode.
    list.dataset().Edit();
    editor.Hint = FormHint::Edit;
    editor.ShowModal();
}

// Lines are picked from the work kinds: a new line has no term, a line is
// deleted without a question; a template goes with its lines.
void TestLandTemplates::templateLines()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // Explicit IDs 1 and 2 let the kind checks and picks below name the kinds directly.
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (1, 'Геодезична "
                              "зйомка'), (2, 'Погодження меж')"));
    f.dm2->TbTypeWork->Refresh();
    // Another template with one line numbered 7, which must disappear when that template is
    // deleted.
    const int other = f.insert(QStringLiteral("INSERT INTO ListWork (Name) VALUES ('Інша')"), {},
                               QStringLiteral("ID_ListWork"));
    f.db->exec(QStringLiteral("INSERT INTO ListWorkLnk (ID_ListWork, ID_TypeWork, Number, "
                              "NameWork) VALUES (?, 1, 7, 'Геодезична зйомка')"),
               {other});
    const int mine = f.insert(QStringLiteral("INSERT INTO ListWork (Name) VALUES ('Моя')"), {},
                              QStringLiteral("ID_ListWork"));
    f.dm1->QbListWork->Refresh();
    // Makes the empty template current; the double-click below opens the lines of the current
    // template.
    QVERIFY(f.dm1->QbListWork->Locate(QStringLiteral("ID_ListWork"), mine));
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListWork"));
    auto& lines = formNamed<DirectoryListForm>(QStringLiteral("TListWorkLnk"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        // "Документи" (and a double-click in upkeep) shows the template's lines.
        script->modal(drive([&](QDialog&) {
            QCOMPARE(lines.findChild<QLineEdit*>(QStringLiteral("Parent_Name"))->text(),
                     QStringLiteral("Моя"));
            QCOMPARE(lines.dataset().RecordCount(), 1);
            // The new line's number 8 sits one above the 7 seeded on the other template's line.
            QCOMPARE(lines.dataset().FieldByName(QStringLiteral("Number")).AsInteger(), 8);
            QVERIFY(lines.dataset().FieldByName(QStringLiteral("Termin")).IsNull());
            // Changing a line starts from its kind.
            script->modal(drive([&](QDialog& dialog) {
                auto& kinds = static_cast<DirectoryListForm&>(dialog);
                // The kind list opens positioned on the line's present kind, 2.
                QCOMPARE(kinds.dataset().FieldByName(QStringLiteral("ID_TypeWork")).AsInteger(), 2);
                QVERIFY(kinds.dataset().Locate(QStringLiteral("ID_TypeWork"), 1));
                kinds.ToolButton2Click();
            }));
            // Changing the line through the kind list copies the kind's name into NameWork.
            lines.ToolButton26->trigger();
            QCOMPARE(lines.dataset().FieldByName(QStringLiteral("NameWork")).AsString(),
                     QStringLiteral("Геодезична зйомка"));
            lines.ToolButton1->trigger(); // no question
            QCOMPARE(lines.dataset().RecordCount(), 0);
            lines.close();
        }));
        // The empty line list first adds a line picked from the work kinds.
        script->modal(
            pickRow(QStringLiteral("ListTypeWork"), QStringLiteral("ID_TypeWork"), 2, {}));
        emit list.DBGrid1->doubleClicked(list.DBGrid1->model()->index(0, 0));
        // Closing the line list leaves its hint "Cancel".
        QCOMPARE(lines.Hint, QStringLiteral("Cancel"));
        // Deleting the template asks and takes its lines along.
        QVERIFY(list.dataset().Locate(QStringLiteral("ID_ListWork"), other));
        script->answer(mrOk);
        list.ToolButton1->trigger();
        QCOMPARE(
            script->shown().last().text,
            QStringLiteral("Вы впевнені, що бажаєте видалити заготовку графіку робіт - Інша ?"));
        list.close();
    }));
    list.Hint = FormHint::Edit;
    list.ShowModal();
    QVERIFY(script->finished());
    // Only the empty template stays, and no lines remain: the deleted template took its line
    // along, and the new line was removed without a question.
    QCOMPARE(f.count(QStringLiteral("ListWork")), 1);
    QCOMPARE(f.count(QStringLiteral("ListWorkLnk")), 0);
}

VORN_DB_TEST_MAIN(TestLandTemplates)
#include "tst_land_templates.moc"
