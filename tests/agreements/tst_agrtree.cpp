/*
 * Tests the category list and category editor that sit behind the agreement tree, and the main
 * window's commands that walk it. The Drive helpers each handle one modal dialog: typeName fills
 * in the editor and saves or cancels, press clicks a named tool button of the list or sends Esc,
 * and chooseRow picks a row and presses ToolButton2. The script queues these handlers and takes
 * them in the order the dialogs are shown, together with any message answers. Level seeds AgrTree
 * rows directly, reopens the list's query on one parent's level, and reads back the children, so
 * each test can check what the dialogs stored.
 */
#include "data/JournalFixture.h"
#include "shell/MainWindowFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "agreements/AgreementForms.h"
#include "agreements/EdAgrTree.h"
#include "agreements/LstAgrTree.h"
#include "platform/ui/DbMemo.h"
#include "shell/AgrTreeView.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using Drive = std::function<int(QDialog&)>;

// The editor: a name typed and "Зберегти" (or "Відмінити" for an empty text).
Drive typeName(const QString& name, QString* caption = nullptr)
{
    // Each returns the dialog's result, which the script takes as the answer of that modal.
    return [=](QDialog& form) {
        auto& editor = static_cast<TNewAgrTree&>(form);
        // The caption is read before typing, so the test can tell creating from changing.
        if (caption)
            *caption = editor.windowTitle();
        editor.DBMemo1->setPlainText(name);
        // An empty name presses the cancel button, so the same helper can back out of an editor.
        QTest::mouseClick(name.isEmpty() ? editor.SpeedButton2 : editor.SpeedButton1,
                          Qt::LeftButton);
        return editor.result();
    };
}

// The list: one of its buttons, or Esc.
Drive press(const char* button)
{
    return [=](QDialog& form) {
        auto& list = static_cast<TListAgrTree&>(form);
        // Esc is the one word that is not a button's object name; any other text is looked up as a
        // QToolButton child of the list.
        if (QByteArray(button) == "Esc")
            QTest::keyClick(&list, Qt::Key_Escape);
        else
            QTest::mouseClick(list.findChild<QToolButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        return list.result();
    };
}

Drive chooseRow(int row)
{
    return [=](QDialog& form) {
        auto& list = static_cast<TListAgrTree&>(form);
        // RecNo counts from 1, so row 0 is the first record.
        DM1()->QbAgrTree->setRecNo(row + 1);
        QTest::mouseClick(list.ToolButton2, Qt::LeftButton);
        return list.result();
    };
}

// Works on the AgrTree table through the fixture: seeding, opening a level, and reading a level
// back.
struct Level
{
    JournalFixture& f;
    int add(const QVariant& parent, const QString& name) const
    {
        // Rows inserted here bypass the program's cursors, so a test refreshes or reopens them
        // before relying on them.
        return f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (?, ?)"),
                        {parent, name}, QStringLiteral("ID_AgrTree"));
    }
    void show(const QVariant& parent) const
    {
        Dataset* level = f.dm1->QbAgrTree;
        level->Close();
        // The level is chosen by the idAgrTree parameter, the parent key; 0 is the top level.
        level->setParamValue(QStringLiteral("idAgrTree"), parent);
        level->Open();
    }
    QStringList names(const QVariant& parent) const
    {
        QStringList found;
        // Ordering by key gives the children in the order they were added.
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT Name FROM AgrTree WHERE ID_Primary = ? ORDER BY ID_AgrTree"),
            {parent});
        while (q.next())
            found.append(q.value(0).toString());
        return found;
    }
    int keyOf(const QString& name) const
    {
        return f.value(QStringLiteral("SELECT ID_AgrTree FROM AgrTree WHERE Name = ?"), {name})
            .toInt();
    }
};

} // namespace

class TestAgrTree : public QObject
{
    Q_OBJECT
private slots:
    // Registers the agreement forms before any test shows them.
    void initTestCase() { registerAgreementForms(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void emptyLevelAsksForACategory();
    void newCategoryTakesTheLevelsParent();
    void blankNameRefused();
    void editAndDelete();
    void answersOfTheList();
    void editorClosedByItsTitleBar();
    void mainWindowWalksTheLevels_data();
    void mainWindowWalksTheLevels();
};

void TestAgrTree::emptyLevelAsksForACategory()
{
    JournalFixture f;
    f.start();
    // No categories are seeded, so the top level is empty.
    Level level{f};
    level.show(0);
    DialogScript script;
    QString caption;
    // The list gets Esc first; on this empty level the editor follows and creates the category,
    // and its caption is kept.
    script->modal(press("Esc")).modal(typeName(QStringLiteral("Землевпорядкування"), &caption));
    // The list changes Hint to "Cancel" after the Esc, as checked below.
    ListAgrTree().Hint = QStringLiteral("Edit");
    ListAgrTree().ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення категорії"));
    QCOMPARE(level.names(0), QStringList{"Землевпорядкування"});
    QCOMPARE(ListAgrTree().windowTitle(), QStringLiteral("Список категорій"));
    QCOMPARE(ListAgrTree().Hint, QStringLiteral("Cancel"));
    // The other cursor on the table knows it at once.
    QVERIFY(f.dm1->TbAgrTree->Locate(QStringLiteral("Name"), QStringLiteral("Землевпорядкування")));
    // The stored row carries a Created stamp.
    QVERIFY(!f.value(QStringLiteral("SELECT Created FROM AgrTree")).isNull());
}

void TestAgrTree::newCategoryTakesTheLevelsParent()
{
    JournalFixture f;
    f.start();
    Level level{f};
    const int a = level.add(0, QStringLiteral("A"));
    level.add(a, QStringLiteral("B"));
    // Refreshes the other cursor on the table, so it sees the two rows inserted directly.
    f.dm1->TbAgrTree->Refresh();
    level.show(a);
    DialogScript script;
    // ToolButton3 opens the editor for a new category on the shown level.
    script->modal(press("ToolButton3")).modal(typeName(QStringLiteral("Поділ")));
    ListAgrTree().ShowModal();
    // The new category went under A, after B, and the top level still has only A.
    QCOMPARE(level.names(a), (QStringList{"B", "Поділ"}));
    QCOMPARE(level.names(0), QStringList{"A"});
    QVERIFY(script->finished());
}

void TestAgrTree::blankNameRefused()
{
    JournalFixture f;
    f.start();
    Level level{f};
    level.show(0);
    DialogScript script;
    script->modal(press("Esc"));
    script->modal([&script](QDialog& form) {
        auto& editor = static_cast<TNewAgrTree&>(form);
        // A name of spaces only must be refused, as for an empty one.
        editor.DBMemo1->setPlainText(QStringLiteral("   "));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        // Still open, still inserting.
        const bool open = editor.isVisible() && DM1()->QbAgrTree->State() == DatasetState::Insert;
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        // Returns -1 if the editor had closed, which would not match the cancel the list expects.
        return open ? int(mrCancel) : -1;
    });
    // Answers the error message that the blank save raises.
    script->answer(mrOk);
    ListAgrTree().ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().last(),
             QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !"));
    QCOMPARE(script->shown().last().type, MsgType::Error);
    QCOMPARE(f.count(QStringLiteral("AgrTree")), 0);
    QCOMPARE(NewAgrTree().Hint, QStringLiteral("Cancel"));
}

void TestAgrTree::editAndDelete()
{
    JournalFixture f;
    f.start();
    Level level{f};
    level.add(0, QStringLiteral("A"));
    level.show(0);
    DialogScript script;
    QString caption;
    // ToolButton26 opens the editor on the current category and renames A.
    script->modal(press("ToolButton26")).modal(typeName(QStringLiteral("Аа"), &caption));
    ListAgrTree().ShowModal();
    QCOMPARE(caption, QStringLiteral("Зміна категорії"));
    QCOMPARE(level.names(0), QStringList{"Аа"});
    // Deleting asks first; Cancel keeps the category.
    script->modal(press("ToolButton1")).answer(mrCancel);
    ListAgrTree().ShowModal();
    QCOMPARE(level.names(0), QStringList{"Аа"});
    QCOMPARE(script->shownTexts().last(),
             QStringLiteral("Ви впевнені, що бажаєте видалити категорію Аа ?"));
    script->modal(press("ToolButton1")).answer(mrOk);
    ListAgrTree().ShowModal();
    QVERIFY(level.names(0).isEmpty());
    QVERIFY(script->finished());
}

void TestAgrTree::answersOfTheList()
{
    JournalFixture f;
    f.start();
    Level level{f};
    const int a = level.add(0, QStringLiteral("A"));
    level.show(0);
    DialogScript script;
    script->modal(chooseRow(0));
    ListAgrTree().Hint = QStringLiteral("Edit");
    ListAgrTree().ShowModal();
    // Choosing a row answers "Ok" and leaves the cursor on the chosen category.
    QCOMPARE(ListAgrTree().Hint, QStringLiteral("Ok"));
    QCOMPARE(f.dm1->QbAgrTree->FieldByName(QStringLiteral("ID_AgrTree")).AsInteger(), a);
    // "Обрати" on an empty level does nothing; the new category is not
    // saved, so the level stays empty.
    level.show(a);
    // Pressing "Обрати" on the empty level must leave the list open; Esc then brings up the
    // editor.
    script->modal([](QDialog& form) {
        auto& list = static_cast<TListAgrTree&>(form);
        QTest::mouseClick(list.ToolButton2, Qt::LeftButton);
        const bool open = list.isVisible();
        QTest::keyClick(&list, Qt::Key_Escape);
        return open ? list.result() : -1;
    });
    // An empty name cancels, so nothing is saved under A.
    script->modal(typeName(QString()));
    ListAgrTree().ShowModal();
    QCOMPARE(ListAgrTree().Hint, QStringLiteral("Cancel"));
    QVERIFY(level.names(a).isEmpty());
    QVERIFY(script->finished());
}

void TestAgrTree::editorClosedByItsTitleBar()
{
    JournalFixture f;
    f.start();
    Level level{f};
    level.show(0);
    DialogScript script;
    script->modal(press("Esc"));
    script->modal([](QDialog& form) {
        auto& editor = static_cast<TNewAgrTree&>(form);
        editor.DBMemo1->setPlainText(QStringLiteral("Незбережена"));
        // Closing through the window rather than a button must still cancel the insert.
        editor.close();
        return int(mrCancel);
    });
    ListAgrTree().ShowModal();
    // The dataset is back in Browse and no row was written.
    QCOMPARE(f.dm1->QbAgrTree->State(), DatasetState::Browse);
    QCOMPARE(f.count(QStringLiteral("AgrTree")), 0);
}

void TestAgrTree::mainWindowWalksTheLevels_data()
{
    QTest::addColumn<bool>("fromListsMenu");
    QTest::newRow("tree's pop-up menu") << false;
    QTest::newRow("Списки → Категорій") << true;
}

// "Категорій", from the tree's pop-up menu or the "Списки" menu: Ok goes down
// a level, Cancel goes up, and out at the top; the tree then shows what changed.
void TestAgrTree::mainWindowWalksTheLevels()
{
    QFETCH(bool, fromListsMenu);
    JournalFixture f;
    Level level{f};
    const int a = level.add(0, QStringLiteral("A"));
    // The main window is built over the fixture with A seeded under the top level.
    Window w(f);
    QVERIFY(w->N65->isEnabled());
    QVERIFY(w->N68->isEnabled());
    DialogScript script;
    QStringList levels;
    // Wraps a handler to note the level parameter each time the list shows, so the walk can be
    // checked.
    const auto note = [&levels](const Drive& drive) {
        return [&levels, drive](QDialog& form) {
            levels.append(DM1()->QbAgrTree->ParamValue(QStringLiteral("idAgrTree")).toString());
            return drive(form);
        };
    };
    // The handlers follow the walk: into A, Esc on its empty level, a first category typed, then
    // Esc at the top level to leave.
    script->modal(note(chooseRow(0)));                // top level: into A
    script->modal(note(press("Esc")));                // A's level, empty: ...
    script->modal(typeName(QStringLiteral("Поділ"))); // ... asks for its first category
    script->modal(note(press("Esc")));                // back at the top level
    QAction* command = w->N68;
    // From the lists menu the command is found by its object name among that menu's actions.
    if (fromListsMenu)
        for (QAction* item : w->mLists->actions())
            if (item->objectName() == QLatin1String("N65"))
                command = item;
    // Fails if the lists-menu case found no N65 action.
    QVERIFY(command != w->N68 || !fromListsMenu);
    command->trigger();
    QVERIFY(script->finished());
    // The list was shown at the top level, at A's level, and at the top level again.
    QCOMPARE(levels, (QStringList{"0", QString::number(a), "0"}));
    QCOMPARE(level.names(a), QStringList{"Поділ"});
    // The tree is rebuilt after the walk, so the new category appears once, under A.
    const QList<QTreeWidgetItem*> found = w->tvAgrTree->findItems(
        QStringLiteral("Поділ (0 з 0)"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->toolTip(0), QStringLiteral("Поділ (0 з 0)"));
    QCOMPARE(AgrTreeView::keyOf(found.first()->parent()), a);
}

VORN_DB_TEST_MAIN(TestAgrTree)
#include "tst_agrtree.moc"
