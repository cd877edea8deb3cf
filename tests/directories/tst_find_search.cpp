/*
 * Tests how the directory lists and search windows find people, firms and decisions. Each test
 * builds its own DirectoryFixture, seeds the same parties with seedParties, takes a kept form from
 * FormRegistry by class name, and plays any modal dialogs through a DialogScript. It then checks
 * which row became current in the form's dataset, or what message and beeps came out. The three
 * list forms are registered once in initTestCase, before any fixture exists, and cleanupTestCase
 * drops the journal template.
 */
#include "DirectoryFixture.h"

#include "directories/EdForAll.h"
#include "directories/FormParts.h"
#include "directories/SeekWindows.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A persons' list as the persons' directory will declare it: the key search
// and the search commands over the persons' search window.
ListDescription peopleList()
{
    // The description is filled field by field. firmList and decisionList start from a copy of it,
    // so caption and createWhenEmpty carry over to them unchanged.
    ListDescription d;
    d.className = QStringLiteral("TListPeopleSearch");
    d.caption = QStringLiteral("Список фізичних осіб");
    // The dataset is a lambda, so DM1() is only called when the form asks for it. Registration in
    // initTestCase runs before any fixture has started the modules.
    d.dataset = [] { return DM1()->QbPeople; };
    d.columns = {{QStringLiteral("Taxcode"), QStringLiteral("Код"), {}, 0},
                 {QStringLiteral("Family"), QStringLiteral("ПІБ"), {}, 0}};
    d.keySearch = peopleKeySearch();
    // Find and find-next are the seek templates instantiated for the persons' search window.
    // nextWrapsAndContinuesFromTheList shows the list's FindAction opening TSeekPeople through
    // them.
    d.find = &seekFind<TSeekPeople>;
    d.findNext = &seekFindNext<TSeekPeople>;
    d.createWhenEmpty = false;
    return d;
}
using PeopleSearchList = ListForm<&peopleList>;

ListDescription firmList()
{
    // Only the class name, dataset, columns and the three searches differ from the persons' list,
    // so even the caption stays the persons' one.
    ListDescription d = peopleList();
    d.className = QStringLiteral("TListFirmSearch");
    d.dataset = [] { return DM1()->QbFirm; };
    d.columns = {{QStringLiteral("Name_Who"), QStringLiteral("Найменування"), {}, 0}};
    d.keySearch = firmKeySearch();
    d.find = &seekFind<TSeekFirm>;
    d.findNext = &seekFindNext<TSeekFirm>;
    return d;
}
using FirmSearchList = ListForm<&firmList>;

ListDescription decisionList()
{
    // Built the same way as the firms' list, on the decisions' dataset and with the number as its
    // only column.
    ListDescription d = peopleList();
    d.className = QStringLiteral("TListDecisionSearch");
    d.dataset = [] { return DM1()->QbDecision; };
    d.columns = {{QStringLiteral("Dec_Num"), QStringLiteral("Номер"), {}, 0}};
    d.keySearch = decisionKeySearch();
    d.find = &seekFind<TSeekDecision>;
    d.findNext = &seekFindNext<TSeekDecision>;
    return d;
}
using DecisionSearchList = ListForm<&decisionList>;

// The rows are picked for edge cases: an apostrophe, an underscore, a hyphen, a percent sign, and
// tax codes sharing the prefix 3012. No keys are given, so the database assigns them.
void seedParties(JournalFixture& f)
{
    // Each row is Family, Taxcode, Address, in the order of the INSERT's placeholders.
    const QList<QVariantList> people = {{"Дем'янчук Олег", "3012345678", "Київ, вул. Лісова"},
                                        {"Демченко Ірина", "2234567890", "Бориспіль"},
                                        {"Петренко Іван", "3198765432", "Київ, 100% центр"},
                                        {"Ющенко_Андрій", "1111111111", "Ірпінь"},
                                        {"Шевченко-Андрієнко", "2999999999", "Обухів"},
                                        {"Іваненко Марія", "3012000000", "Бровари"}};
    for (const QVariantList& row : people)
        f.db->exec(QStringLiteral("INSERT INTO People (Family, Taxcode, Address) VALUES (?, ?, ?)"),
                   row);
    // Firm codes used below: "215" is the start of 21560045 only, and "315" is the start of
    // 31500000 only.
    const QList<QVariantList> firms = {{"ТОВ \"Земля'Сервіс\"", "21560045", "Київ"},
                                       {"ПП Кадастр", "33445566", "Ірпінь"},
                                       {"ТОВ Земгео", "31500000", "Біла Церква"}};
    for (const QVariantList& row : firms)
        f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code, Address) VALUES (?, ?, ?)"),
                   row);
    // The numbers 12 and 125/4 both begin with "12". The blanks ЯЯ 000125 and ЯЯ 000012 both
    // contain "0001", while КВ 777001 does not.
    const QList<QVariantList> decisions = {{"Рішення сесії", "125/4", "ЯЯ 000125"},
                                           {"Розпорядження голови", "12", "ЯЯ 000012"},
                                           {"Державний акт", "500", "КВ 777001"}};
    for (const QVariantList& row : decisions)
        f.db->exec(
            QStringLiteral("INSERT INTO Decision (Name, Dec_Num, Blank_Num) VALUES (?, ?, ?)"),
            row);
    // The rows went in straight through the connection, so the module datasets are refreshed to
    // see them.
    for (Dataset* d : {f.dm1->QbPeople, f.dm1->QbFirm, f.dm1->QbDecision})
        d->Refresh();
}

// Answers the find prompt: the typed character is there, the user types on
// and presses Enter.
std::function<int(QDialog&)> answerPrompt(const QString& caption, const QString& first,
                                          const QString& rest)
{
    // The grid's first character must already be in the box with the cursor after it: position 1,
    // or 0 when nothing was typed.
    return drive([=](QDialog& prompt) {
        QCOMPARE(prompt.windowTitle(), caption);
        auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("Edit"));
        QCOMPARE(edit->text(), first);
        QCOMPARE(edit->cursorPosition(), first.isEmpty() ? 0 : 1);
        // Moves the cursor to the end without selecting, so the rest is appended and does not
        // replace the first character.
        edit->end(false);
        TestSupport::typeText(edit, rest);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

class TestFindSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { JournalTemplate::drop(); }

    void promptAnswers_data();
    void promptAnswers();
    void barcodeAcceptedWithoutEnter_data();
    void barcodeAcceptedWithoutEnter();
    void keySearch_data();
    void keySearch();
    void latinLetterOpensNoPrompt();
    void seekWindows_data();
    void seekWindows();
    void nextWrapsAndContinuesFromTheList();
    void decisionsEmptyTextRunsNoQuery();
};

// registerOnce comes first so the directory forms are present. The three lists are then added
// under the class names the data rows use.
void TestFindSearch::initTestCase()
{
    DirectoryFixture::registerOnce();
    FormRegistry::registerName<PeopleSearchList>(QStringLiteral("TListPeopleSearch"));
    FormRegistry::registerName<FirmSearchList>(QStringLiteral("TListFirmSearch"));
    FormRegistry::registerName<DecisionSearchList>(QStringLiteral("TListDecisionSearch"));
}

// --- the find prompt ----------------------------------------------------------------------

void TestFindSearch::promptAnswers_data()
{
    // Key 0 means closing the prompt with its window's close box instead of a key.
    QTest::addColumn<int>("key"); // 0: the close box
    QTest::addColumn<QString>("answer");
    QTest::newRow("Enter") << int(Qt::Key_Return) << "Ok";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "Ok";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "Cancel";
    // The close box records no answer, so Hint ends up empty.
    QTest::newRow("close box") << 0 << "";
}

void TestFindSearch::promptAnswers()
{
    QFETCH(int, key);
    QFETCH(QString, answer);
    // NewForAll must hand back the same instance the registry holds under TNewForAll.
    TNewForAll& prompt = NewForAll();
    QCOMPARE(FormRegistry::byName(QStringLiteral("TNewForAll")), &prompt);
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        QVERIFY(prompt.Hint.isEmpty()); // cleared when shown
        // The cursor sits after the "Д" that ask puts in the box.
        QCOMPARE(prompt.Edit->cursorPosition(), 1);
        // An apostrophe, a Ukrainian letter and a digit must all go in as typed, giving "Д'ї9"
        // together with the first character.
        TestSupport::typeText(prompt.Edit, QStringLiteral("'ї9"));
        if (key)
            QTest::keyClick(prompt.Edit, Qt::Key(key));
        else
            dialog.close();
    }));
    // Hint is set to "Ok" beforehand, so a result of "Cancel" or an empty one proves ask cleared
    // it when shown.
    prompt.Hint = QStringLiteral("Ok"); // an earlier answer
    QString text;
    const bool accepted = TNewForAll::ask(QStringLiteral("Знайти"), QStringLiteral("Д"), text);
    QCOMPARE(prompt.Hint, answer);
    // ask reports acceptance exactly when the answer recorded in Hint is "Ok".
    QCOMPARE(accepted, answer == QLatin1String("Ok"));
    if (accepted)
        QCOMPARE(text, QStringLiteral("Д'ї9"));
}

// Only the account/barcode prompt closes by itself, and only on the 16th character. Fifteen
// characters, or sixteen in another prompt, leave it open.
void TestFindSearch::barcodeAcceptedWithoutEnter_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closesAlone");
    QTest::newRow("barcode of 16") << "Знайти рахунок/штрих-код"
                                   << "1234567890123456" << true;
    QTest::newRow("barcode of 15") << "Знайти рахунок/штрих-код"
                                   << "123456789012345" << false;
    QTest::newRow("16 in another prompt") << "Знайти фізичну особу"
                                          << "1234567890123456" << false;
}

void TestFindSearch::barcodeAcceptedWithoutEnter()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(bool, closesAlone);
    TNewForAll& prompt = NewForAll();
    DialogScript script;
    bool closed = false;
    script->modal(drive([&](QDialog& dialog) {
        prompt.Edit->end(false);
        // The first character already came in through ask, so only the rest is typed here.
        TestSupport::typeText(prompt.Edit, typed.mid(1));
        // If the dialog is no longer visible after typing, it closed by itself. Otherwise the
        // script closes it, so ask returns.
        closed = !dialog.isVisible();
        if (!closed)
            dialog.close();
    }));
    QString text;
    TNewForAll::ask(caption, typed.left(1), text);
    QCOMPARE(closed, closesAlone);
    // Closing by itself records "Ok". The manual close leaves Hint empty.
    QCOMPARE(prompt.Hint, closesAlone ? QStringLiteral("Ok") : QString());
}

// --- typing in a list's grid -------------------------------------------------------------

void TestFindSearch::keySearch_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed"); // the first character goes to the grid
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("found"); // empty: not found
    QTest::addColumn<QString>("message");
    const QString people = QStringLiteral("TListPeopleSearch");
    const QString firms = QStringLiteral("TListFirmSearch");
    const QString decisions = QStringLiteral("TListDecisionSearch");
    const QString personPrompt = QStringLiteral("Знайти фізичну особу");
    const QString firmPrompt = QStringLiteral("Знайти юридичну особу");
    const QString documentPrompt = QStringLiteral("Знайти документ");
    QTest::newRow("person by tax code") << people << personPrompt << "301"
                                        << "Family"
                                        << "Дем'янчук Олег"
                                        << "";
    // The hyphen is ignored: "3-19" searches as 319 and matches 3198765432.
    QTest::newRow("person by tax code with separators") << people << personPrompt << "3-19"
                                                        << "Family"
                                                        << "Петренко Іван"
                                                        << "";
    // Lower case "дем'" matches "Дем'янчук", so the name search ignores case.
    QTest::newRow("person by name, any case") << people << personPrompt << "дем'"
                                              << "Family"
                                              << "Дем'янчук Олег"
                                              << "";
    // "ченко" lies inside "Демченко", so a name matches anywhere, not only at its start.
    QTest::newRow("person by a name's middle") << people << personPrompt << "ченко"
                                               << "Family"
                                               << "Демченко Ірина"
                                               << "";
    // The underscore is matched as a plain character in "Ющенко_Андрій".
    QTest::newRow("underscore is a character") << people << personPrompt << "о_а"
                                               << "Family"
                                               << "Ющенко_Андрій"
                                               << "";
    // A leading digit searches tax codes, and none begins with 9, hence the message about the
    // individual code.
    QTest::newRow("person's code unknown") << people << personPrompt << "9"
                                           << "Family"
                                           << ""
                                           << "Індивідуальний код 9 не знайдено у базі !";
    QTest::newRow("person unknown") << people << personPrompt << "Щука"
                                    << "Family"
                                    << ""
                                    << "Фізичну особу Щука не знайдено у базі !";
    QTest::newRow("firm by code") << firms << firmPrompt << "315"
                                  << "Name_Who"
                                  << "ТОВ Земгео"
                                  << "";
    // The apostrophe in the typed text must not break the search for a name that contains one.
    QTest::newRow("firm by name with an apostrophe") << firms << firmPrompt << "Земля'С"
                                                     << "Name_Who"
                                                     << "ТОВ \"Земля'Сервіс\""
                                                     << "";
    QTest::newRow("firm unknown") << firms << firmPrompt << "Ґрунт"
                                  << "Name_Who"
                                  << ""
                                  << "Юридичної особи Ґрунт не знайдено у базі !";
    QTest::newRow("decision by number") << decisions << documentPrompt << "12"
                                        << "Dec_Num"
                                        << "125/4"
                                        << "";
    // A letter searches decision names. "Роз" matches Розпорядження голови, whose number is 12.
    QTest::newRow("decision by name's beginning") << decisions << documentPrompt << "Роз"
                                                  << "Dec_Num"
                                                  << "12"
                                                  << "";
    QTest::newRow("decision number unknown") << decisions << documentPrompt << "7"
                                             << "Dec_Num"
                                             << ""
                                             << "Номер документу 7 не знайдено у базі !";
    // "Державний акт" contains "Акт" yet is not found, so decision names match only from their
    // beginning.
    QTest::newRow("decision name unknown") << decisions << documentPrompt << "Акт"
                                           << "Dec_Num"
                                           << ""
                                           << "Найменування документу Акт не знайдено у базі !";
}

// A digit or a Cyrillic letter typed in the grid opens the prompt with it;
// Enter searches; a match becomes the list's current row, none is told.
void TestFindSearch::keySearch()
{
    QFETCH(QString, list);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, found);
    QFETCH(QString, message);
    // A fresh fixture per data row keeps each row's current position and dialogs apart.
    DirectoryFixture fx;
    seedParties(fx.f);
    auto& form = formNamed<DirectoryListForm>(list);
    Dataset& rows = form.dataset();
    // The cursor goes to the last row first, so a failed search can be shown to leave it there.
    rows.Last();
    const QString before = rows.FieldByName(field).AsString();
    DialogScript script;
    script->modal(answerPrompt(caption, typed.left(1), typed.mid(1)));
    // On no match, the message box comes after the prompt and is acknowledged in that order.
    if (found.isEmpty())
        script->acknowledge();
    // Only the first character goes to the grid. It opens the prompt, and the rest is typed inside
    // by answerPrompt.
    TestSupport::typeText(form.DBGrid1, typed.left(1));
    QVERIFY(script->finished());
    if (found.isEmpty()) {
        QCOMPARE(script->shown().last().kind, ScriptedDialogs::Kind::ShowMessage);
        QCOMPARE(script->shown().last().text, message);
        // A failed search beeps exactly once. A found one, below, does not beep.
        QCOMPARE(script->beeps(), 1);
        QCOMPARE(rows.FieldByName(field).AsString(), before);
    } else {
        QCOMPARE(rows.FieldByName(field).AsString(), found);
        QCOMPARE(script->beeps(), 0);
    }
}

// Latin letters, an apostrophe and a hyphen typed in the grid must not open the prompt.
void TestFindSearch::latinLetterOpensNoPrompt()
{
    DirectoryFixture fx;
    seedParties(fx.f);
    auto& form = formNamed<DirectoryListForm>(QStringLiteral("TListPeopleSearch"));
    DialogScript script; // any dialog would fail the test
    for (const QString& key :
         {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("'"), QStringLiteral("-")})
        TestSupport::typeText(form.DBGrid1, key);
    QVERIFY(script->shown().isEmpty());
}

// --- the search windows ------------------------------------------------------------------

void TestFindSearch::seekWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");     // of the directory's row
    QTest::addColumn<QStringList>("found"); // in the query's order
    const QString people = QStringLiteral("TSeekPeople");
    const QString firms = QStringLiteral("TSeekFirm");
    const QString decisions = QStringLiteral("TSeekDecision");
    const QString persons = QStringLiteral("Пошук фізичної особи");
    const QString firmCaption = QStringLiteral("Пошук юридичної особи");
    const QString decisionCaption = QStringLiteral("Пошук");
    // Upper case "ДЕМ" still matches both "Дем…" names.
    QTest::newRow("person's name") << people << persons << 0 << "ДЕМ"
                                   << "Family" << QStringList{"Дем'янчук Олег", "Демченко Ірина"};
    QTest::newRow("person's address") << people << persons << 1 << "київ"
                                      << "Family" << QStringList{"Дем'янчук Олег", "Петренко Іван"};
    // The percent sign is taken literally, so only the address containing "100%" matches.
    QTest::newRow("percent in an address") << people << persons << 1 << "100%"
                                           << "Family" << QStringList{"Петренко Іван"};
    QTest::newRow("tax code's beginning")
        << people << persons << 2 << "3012"
        << "Family" << QStringList{"Дем'янчук Олег", "Іваненко Марія"};
    // "345" occurs inside 3012345678 but not at its start, so tax codes match only from their
    // beginning.
    QTest::newRow("tax code elsewhere is not a match") << people << persons << 2 << "345"
                                                       << "Family" << QStringList{};
    // For persons, empty text lists every row with a tax code, all six here.
    QTest::newRow("empty text: everyone with a value")
        << people << persons << 2 << ""
        << "Family" << QStringList{"Дем'янчук Олег", "Демченко Ірина",     "Іваненко Марія",
                                   "Петренко Іван",  "Шевченко-Андрієнко", "Ющенко_Андрій"};
    QTest::newRow("firm's name") << firms << firmCaption << 0 << "зем"
                                 << "Name_Who" << QStringList{"ТОВ \"Земля'Сервіс\"", "ТОВ Земгео"};
    QTest::newRow("firm's address") << firms << firmCaption << 1 << "ірпінь"
                                    << "Name_Who" << QStringList{"ПП Кадастр"};
    QTest::newRow("firm's code") << firms << firmCaption << 2 << "215"
                                 << "Name_Who" << QStringList{"ТОВ \"Земля'Сервіс\""};
    QTest::newRow("decision's number") << decisions << decisionCaption << 0 << "12"
                                       << "Dec_Num" << QStringList{"12", "125/4"};
    QTest::newRow("decision's name") << decisions << decisionCaption << 1 << "АКТ"
                                     << "Dec_Num" << QStringList{"500"};
    // "0001" is found inside both ЯЯ blanks, so blank numbers match anywhere in the text.
    QTest::newRow("blank's series and number") << decisions << decisionCaption << 2 << "0001"
                                               << "Dec_Num" << QStringList{"12", "125/4"};
}

// "Знайти" makes the first match current; "Продовжити пошук" walks on through
// the matches and starts again after the last.
void TestFindSearch::seekWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(int, criterion);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QStringList, found);
    DirectoryFixture fx;
    seedParties(fx.f);
    auto& seek = formNamed<SeekWindow>(window);
    // The rows come from the directory dataset named in the window's description. The window moves
    // that dataset's cursor.
    Dataset& rows = *FormParts::requireDataset(seek.description().directory, window);
    DialogScript script;
    QStringList walked;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(seek.windowTitle(), caption);
        // A fresh window starts on the first criterion, with "Продовжити пошук" disabled until a
        // search has run.
        QVERIFY(seek.Radios.first()->isChecked());
        QVERIFY(!seek.NextButton->isEnabled());
        // The window is made active so setFocus really moves the focus, and the box can switch its
        // radio button.
        QApplication::setActiveWindow(&seek);
        seek.Edits[criterion]->setFocus(); // the box selects its criterion
        QVERIFY(seek.Radios[criterion]->isChecked());
        seek.Edits[criterion]->setText(text);
        QTest::keyClick(seek.Edits[criterion], Qt::Key_Return);
        QVERIFY(seek.NextButton->isEnabled());
        // The loop runs found.size() + 1 times, so the last press wraps to the first match. With
        // two matches it walks A, B, A. With no matches it is skipped.
        for (int i = 0; i <= found.size() && !found.isEmpty(); ++i) {
            walked.append(rows.FieldByName(field).AsString());
            seek.NextButton->click();
        }
        seek.CancelButton->click();
    }));
    // Moving to the last row gives a known position to compare against when nothing is found.
    rows.Last();
    const QString before = rows.FieldByName(field).AsString();
    seek.ShowModal();
    if (found.isEmpty()) {
        QCOMPARE(rows.FieldByName(field).AsString(), before);
        return;
    }
    // The expected walk is every match in the query's order, then the first one again after
    // wrapping.
    QCOMPARE(walked, found + QStringList{found.first()});
    QVERIFY(seek.Hint.isEmpty()); // the window never answers
}

// F3 in the list continues the last search after its window was closed,
// also after a search typed in the grid.
void TestFindSearch::nextWrapsAndContinuesFromTheList()
{
    DirectoryFixture fx;
    seedParties(fx.f);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListPeopleSearch"));
    Dataset& rows = list.dataset();
    DialogScript script;
    // "Д" goes to the grid and "ем" is typed in the prompt, so the search is for "Дем".
    script->modal(answerPrompt(QStringLiteral("Знайти фізичну особу"), QStringLiteral("Д"),
                               QStringLiteral("ем")));
    TestSupport::typeText(list.DBGrid1, QStringLiteral("Д"));
    const QString family = QStringLiteral("Family");
    QStringList walked{rows.FieldByName(family).AsString()};
    // Two F3 presses: from the first match to the second, then wrapping back to the first.
    for (int i = 0; i < 2; ++i) {
        list.FindNextAction->trigger();
        walked.append(rows.FieldByName(family).AsString());
    }
    QCOMPARE(walked, (QStringList{"Дем'янчук Олег", "Демченко Ірина", "Дем'янчук Олег"}));
    // "Пошук ..." shows the same window with the text typed.
    auto& seek = formNamed<SeekWindow>(QStringLiteral("TSeekPeople"));
    // Opening the search window from the list must show the text typed in the grid in the first
    // box, with next already enabled.
    script->modal(drive([&](QDialog& dialog) {
        QCOMPARE(seek.Edits.first()->text(), QStringLiteral("Дем"));
        QVERIFY(seek.NextButton->isEnabled());
        dialog.close();
    }));
    list.FindAction->trigger();
    QVERIFY(script->finished());
}

void TestFindSearch::decisionsEmptyTextRunsNoQuery()
{
    DirectoryFixture fx;
    seedParties(fx.f);
    auto& seek = formNamed<SeekWindow>(QStringLiteral("TSeekDecision"));
    Dataset& rows = *fx.f.dm1->QbDecision;
    // Criterion 1 searches names. "рішення" matches "Рішення сесії", whose number is 125/4.
    seek.setCriterion(1, QStringLiteral("рішення"));
    seek.FindClick();
    QVERIFY(seek.QbSelect->Active());
    QCOMPARE(rows.FieldByName(QStringLiteral("Dec_Num")).AsString(), QStringLiteral("125/4"));
    rows.First();
    const QString current = rows.FieldByName(QStringLiteral("Dec_Num")).AsString();
    // Text of spaces alone counts as empty here. No query runs, next stays disabled and the
    // current row does not move, unlike the persons' empty search that lists everyone.
    seek.setCriterion(1, QStringLiteral("  "));
    seek.FindClick();
    QVERIFY(!seek.QbSelect->Active());
    QVERIFY(!seek.NextButton->isEnabled());
    QCOMPARE(rows.FieldByName(QStringLiteral("Dec_Num")).AsString(), current);
    // "Продовжити пошук" without a result searches first.
    seek.setCriterion(0, QStringLiteral("500"));
    // With no open result, find-next first runs the search, and the number 500 becomes current.
    seek.FindNextClick();
    QCOMPARE(rows.FieldByName(QStringLiteral("Dec_Num")).AsString(), QStringLiteral("500"));
}

VORN_DB_TEST_MAIN(TestFindSearch)
#include "tst_find_search.moc"
