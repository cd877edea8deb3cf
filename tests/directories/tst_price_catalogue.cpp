// The price catalogue's forms on both engines: collections and their
// coefficients, the note pane, the section search, the catalogue browser of
// the main window walking the real lists, parameters and their code maps,
// the note editor's rules, and the estimate templates with their browser.
#include "CatalogueFixture.h"
#include "shell/MainWindowFixture.h"

#include "common/HtmlView.h"
#include "directories/NotePane.h"
#include "directories/catalogue/EdSrvNote.h"
#include "directories/catalogue/EstimateTemplates.h"
#include "directories/catalogue/FSeekService.h"
#include "directories/catalogue/ParameterLists.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbLookupListBox.h"
#include "platform/ui/DbRadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Returns null when the field's editor is missing or is not a radio group; choose then fails on
// it.
DbRadioGroup* radio(DirectoryEditForm& form, const QString& field)
{
    return qobject_cast<DbRadioGroup*>(form.editorOf(field));
}

// Presses the radio button of a caption as the user does.
void choose(DbRadioGroup* group, const QString& caption)
{
    // QVERIFY and QFAIL return from this helper only: the failure is recorded and the calling test
    // goes on.
    QVERIFY(group);
    for (int i = 0; i < group->choices().size(); ++i)
        if (group->choices()[i].caption == caption) {
            // Clicking the button, rather than setting a value, lets the group's own signals
            // update the form as a user's press would.
            group->button(i)->click();
            return;
        }
    // Reached only when no choice has this caption; the failure message is the caption looked for.
    QFAIL(qPrintable(caption));
}

// Gives the caption of the first checked button, or an empty string when none is checked, so a
// comparison with a real caption then fails.
QString checkedCaption(DbRadioGroup* group)
{
    for (int i = 0; i < group->choices().size(); ++i)
        if (group->button(i)->isChecked())
            return group->choices()[i].caption;
    return QString();
}

void setDate(DirectoryEditForm& form, const QString& field, const QDate& date)
{
    // The field's editor must be a DbDateEdit; any other widget fails the check and no date is
    // set.
    auto* box = qobject_cast<DbDateEdit*>(form.editorOf(field));
    QVERIFY(box);
    box->setDate(date);
}

// The kept forms go before the data modules they work on.
struct KeptForms
{
    // Locals are destroyed in reverse order of declaration, so declaring this after the fixture
    // and the window makes every registered form go before them.
    ~KeptForms() { FormRegistry::destroyAll(); }
};

// What a list was shown with and stood on when shown.
struct Visit
{
    QString form;
    // The form's hint as text; a list shown without one gives an empty string.
    QString mode;
    // The row's key when shown, as currentKey reads it.
    int current = 0;
};

// Each visit becomes "form mode key" and visits are joined with ", "; an empty mode leaves two
// spaces, as in "ListSrvCat  1".
QString walkOf(const QList<Visit>& visits)
{
    QStringList walk;
    for (const Visit& visit : visits)
        walk.append(QStringLiteral("%1 %2 %3").arg(visit.form, visit.mode).arg(visit.current));
    return walk.join(QStringLiteral(", "));
}

// Reads the key only when the dataset is open and has rows, so a level with no rows is recorded as
// 0.
int currentKey(const Dataset& dataset, const QString& key)
{
    return dataset.Active() && !dataset.IsEmpty() ? dataset.FieldByName(key).AsInteger() : 0;
}

} // namespace

class TestPriceCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void collectionRequiresDateAndName_data();
    void collectionRequiresDateAndName();
    void passiveCoefficientIsGrey();
    void notePane_data();
    void notePane();
    void sectionSearch_data();
    void sectionSearch();
    void deletingASectionKeepsItsSubsections();
    void subsectionsReadAgainKeepOrderAndRow();
    void browserWalksTheRealLists();

    void columnCodesRoundTrip_data();
    void columnCodesRoundTrip();
    void formatCodesRoundTrip_data();
    void formatCodesRoundTrip();
    void parameterRequiresNumberAndKind();
    void kindPickedFromItsList();
    void kindsSortedKeepTheirRow();

    void noteEditorRules_data();
    void noteEditorRules();
    void noteEditorDriven();
    void duplicatedNote();

    void templateLineTakesTheSection();
    void templatesAndTheirLines();
    void templatesBrowserOverTheRealLists();
};

// --- collections and coefficients ------------------------------------------------------

void TestPriceCatalogue::collectionRequiresDateAndName_data()
{
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    // Each refused row breaks one rule; blanks alone count as no name, so only the row with a date
    // and a real name is stored.
    QTest::newRow("no date") << false << "Збірник цін" << false;
    QTest::newRow("blanks for a name") << true << "   " << false;
    QTest::newRow("both") << true << "Збірник цін" << true;
}

// An empty collections list opens its editor first; it saves only with a
// date and a name.
void TestPriceCatalogue::collectionRequiresDateAndName()
{
    QFETCH(bool, dated);
    QFETCH(QString, name);
    QFETCH(bool, saved);
    CatalogueFixture c;
    DialogScript script;
    QString caption;
    script->modal(drive([](QDialog& list) { list.close(); }));
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        caption = editor.windowTitle();
        if (dated)
            setDate(editor, QStringLiteral("Date"), QDate(2024, 3, 1));
        fill(editor, QStringLiteral("Name"), name);
        // A refused save shows a message: the Ok queued here dismisses it, and the editor, still
        // open after the refusal, is then closed by hand.
        if (!saved)
            script->answer(mrOk);
        save(editor);
        if (!saved)
            editor.close();
    }));
    // The collections list is closed without a pick, so show reports Cancel whether or not the
    // collection was saved.
    QCOMPARE(DirectoryForms::show(QStringLiteral("TListService"), FormHint::Select),
             FormHint::Cancel);
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення нового збірника цін"));
    QCOMPARE(c.f.count(QStringLiteral("Service")), saved ? 1 : 0);
    // The refusal is the third text the script recorded.
    if (!saved)
        QCOMPARE(script->shownTexts().at(2),
                 QStringLiteral("Перед збереженням необхідно заповнити поля \"Дата збірника\" та "
                                "\"Найменування\" !"));
    else
        QCOMPARE(c.rows(QStringLiteral("SELECT Name FROM Service")), QStringList{name});
}

// A coefficient saved as passive is drawn grey; switched back it is drawn as before.
void TestPriceCatalogue::passiveCoefficientIsGrey()
{
    CatalogueFixture c;
    c.service(1, QStringLiteral("Збірник"));
    // The coefficient starts active, with fPassive 0, so the first drawing must keep the black it
    // starts from.
    c.f.db->exec(QStringLiteral("INSERT INTO ServiceKof (ID_ServiceKof, ID_Service, DateKof, Name, "
                                "Kof, fPassive) VALUES (1, 1, ?, 'Індекс 2024', 1.12, 0)"),
                 {QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
    c.show(1, 0);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListSrvKof"));
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    // Runs the grid's style hook on the Name cell of row 0, column 1, starting from black, and
    // returns the foreground it leaves; nothing is painted.
    const auto drawn = [&] {
        DbCellStyle style;
        style.foreground = Qt::black;
        list.DBGrid1->styleHook()(
            DbGridCell{*list.DBGrid1->datasetModel(), 0, 1, QStringLiteral("Name"), false}, style);
        return style.foreground;
    };
    QCOMPARE(drawn(), QColor(Qt::black));
    DialogScript script;
    // First saved as passive, then back to active, each time through the change editor that
    // ToolButton26Click opens.
    for (const QString& state :
         {QStringLiteral("пасивно (не діє)"), QStringLiteral("активно (діє)")}) {
        script->modal(drive([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Зміна коефіцієнту індексації"));
            auto* box = qobject_cast<QComboBox*>(
                static_cast<DirectoryEditForm&>(dialog).editorOf(QStringLiteral("fPassive")));
            // The box opens on the stored value. On the first pass fPassive is still 0, so the
            // index is 0; on the second it was saved as 1, so the index is 1.
            QCOMPARE(box->currentIndex(), state.startsWith(u'п') ? 0 : 1);
            box->setCurrentText(state);
            save(static_cast<DirectoryEditForm&>(dialog));
        }));
        list.ToolButton26Click();
        const bool passive = state.startsWith(u'п');
        QCOMPARE(c.f.value(QStringLiteral("SELECT fPassive FROM ServiceKof")).toInt(),
                 passive ? 1 : 0);
        // Grey is the palette's disabled text colour, so a passive row reads like a disabled one.
        QCOMPARE(drawn(), passive ? grey : QColor(Qt::black));
    }
    QVERIFY(script->finished());
}

void TestPriceCatalogue::notePane_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("html");
    QTest::newRow("plain text") << "Примітка до розділу" << false;
    // The tag is matched in any case and anywhere on the first line; a tag only on a later line
    // leaves the note as plain text.
    QTest::newRow("the tag on the first line in capitals")
        << "<HTML>\r\n<b>Примітка</b> до розділу</HTML>" << true;
    QTest::newRow("the tag inside the first line")
        << "<!-- примітка --><html><body>Примітка</body></html>" << true;
    QTest::newRow("the tag only on the second line")
        << "Перший рядок\n<html><b>Примітка</b></html>" << false;
}

// The sections list shows a note beside its grid: an HTML one laid out, any
// other as it is.
void TestPriceCatalogue::notePane()
{
    QFETCH(QString, note);
    QFETCH(bool, html);
    CatalogueFixture c;
    c.service(1, QStringLiteral("Збірник"));
    // Section 10 carries the row's note and is shown current; section 11 has a plain note to move
    // to.
    c.section(10, 1, 0, 1, QStringLiteral("Розділ"), note);
    c.section(11, 1, 0, 2, QStringLiteral("Другий розділ"), QStringLiteral("Звичайна"));
    c.show(1, 10);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListServiceLst"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        NotePane* pane = list.NoteMemo;
        QVERIFY(pane);
        QCOMPARE(pane->showsHtml(), html);
        // An HTML note is checked only by its rendered text. A plain one must match the stored
        // note, with each CRLF read as a single line feed.
        if (html)
            QVERIFY(pane->WebBrowser1->toPlainText().contains(QStringLiteral("Примітка")));
        else
            QCOMPARE(pane->Memo->toPlainText(),
                     QString(note).replace(QStringLiteral("\r\n"), "\n"));
        // The next section's plain note replaces it.
        list.dataset().Next();
        QVERIFY(!pane->showsHtml());
        QCOMPARE(pane->Memo->toPlainText(), QStringLiteral("Звичайна"));
        dialog.close();
    }));
    // The checks run inside this modal show, while the sections list is open and bound to its
    // rows.
    DirectoryForms::show(QStringLiteral("TListServiceLst"), FormHint::Select);
    QVERIFY(script->finished());
}

void TestPriceCatalogue::sectionSearch_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // sections' names, in the result's order
    // Empty text finds all four sections of both collections, top-level sections and subsections
    // alike.
    QTest::newRow("nothing typed: every section and subsection")
        << "cbName"
        << "" << QStringList{"Зйомка об'єкта", "Кадастр 100% площі", "Межа", "Геодезія_1"};
    QTest::newRow("an apostrophe, in any case") << "cbName"
                                                << "ОБ'ЄКТ" << QStringList{"Зйомка об'єкта"};
    // The percent sign and the underscore are matched literally, not as SQL wildcards, so each
    // finds only the name that contains it.
    QTest::newRow("a percent sign only itself") << "cbName"
                                                << "%" << QStringList{"Кадастр 100% площі"};
    QTest::newRow("an underscore only itself") << "cbName"
                                               << "_" << QStringList{"Геодезія_1"};
    // "земле" matches the title of collection 2 regardless of case, which yields both of its
    // sections.
    QTest::newRow("by the collection's title") << "cbService"
                                               << "земле" << QStringList{"Межа", "Геодезія_1"};
    // The item code and table rows match the values written into Small and Table below.
    QTest::newRow("by the item code") << "cbSmall"
                                      << "2.1" << QStringList{"Кадастр 100% площі"};
    QTest::newRow("by the table") << "cbTable"
                                  << "Табл. 7" << QStringList{"Межа"};
    QTest::newRow("nothing found") << "cbName"
                                   << "немає" << QStringList{};
}

void TestPriceCatalogue::sectionSearch()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    CatalogueFixture c;
    c.service(1, QStringLiteral("Топографічні роботи"));
    c.service(2, QStringLiteral("Землевпорядні роботи"));
    c.section(10, 1, 0, 1, QStringLiteral("Зйомка об'єкта"));
    c.section(11, 1, 10, 2, QStringLiteral("Кадастр 100% площі"));
    c.section(20, 2, 0, 1, QStringLiteral("Межа"));
    c.section(21, 2, 20, 2, QStringLiteral("Геодезія_1"));
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET Small = '2.1' WHERE ID_ServiceList = 11"));
    // Table is quoted through the database dialect because it is an SQL keyword.
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET %1 = 'Табл. 7' WHERE ID_ServiceList = 20")
                     .arg(c.f.db->dialect().quoteName(QStringLiteral("Table"))));
    c.show(1, 10);
    auto& search = formNamed<TSeekService>(QStringLiteral("TSeekService"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        // Before a search the window keeps its short height with the result grid hidden; it grows
        // to full height only when something is found.
        QCOMPARE(dialog.height(), TSeekService::shortHeight);
        QCOMPARE(search.cbService->count(), 2); // the collections' titles offered
        auto* criterion = search.findChild<QComboBox*>(box);
        criterion->setEditText(text);
        // Return pressed in the box's line edit runs the search as "Знайти" does.
        QTest::keyClick(criterion->lineEdit(), Qt::Key_Return); // released: "Знайти"
        QStringList names;
        // Result names are read row by row from the Name_1 field of the result query, in the
        // result's order.
        for (int row = 0; row < search.QbSelect->RecordCount(); ++row)
            names.append(
                search.QbSelect->valueAt(row, search.QbSelect->FieldByName("Name_1").Index())
                    .toString());
        QCOMPARE(names, found);
        QCOMPARE(dialog.height(),
                 found.isEmpty() ? TSeekService::shortHeight : TSeekService::fullHeight);
        QCOMPARE(search.DBGridSelect->isVisibleTo(&dialog), !found.isEmpty());
        if (found.size() > 1) {
            // "Знайти" stands on the second match; "Знайти далі" goes round.
            QCOMPARE(search.QbSelect->RecNo(), 2);
            // Each press moves one match on and the last wraps to the first. With four matches,
            // three presses go 2 to 3, 3 to 4, then 4 to 1; with two, one press goes 2 to 1.
            for (int i = 0; i < found.size() - 1; ++i)
                search.FindNext->click();
            QCOMPARE(search.QbSelect->RecNo(), 1);
        }
        if (!found.isEmpty()) {
            // A double-click makes the match's collection current and closes the window.
            search.QbSelect->Last();
            // Taking the last match makes its collection current in the data module, which need
            // not be the collection shown when the search opened.
            const int collection = search.QbSelect->FieldByName("ID_Service").AsInteger();
            search.DBGridSelectDblClick();
            QCOMPARE(c.dm4->TbService->FieldByName("ID_Service").AsInteger(), collection);
        } else {
            search.sbCancel->click();
        }
    }));
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListService"));
    // ToolButton7 on the collections list opens the search window modally, which runs the handler
    // above.
    list.action(QStringLiteral("ToolButton7"))->trigger();
    QVERIFY(script->finished());
}

// Deletes are physical and do not cascade: the section's subsections and
// their rows stay.
void TestPriceCatalogue::deletingASectionKeepsItsSubsections()
{
    CatalogueFixture c;
    // As the keys below show, subsection() leaves collection 1 with section 10 and its subsection
    // 11.
    c.subsection();
    c.f.db->exec(QStringLiteral("INSERT INTO ServiceCat (ID_ServiceCat, ID_ServiceList, Number, "
                                "Name) VALUES (1, 11, 1, 'Перша')"));
    c.show(1, 10);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListServiceLst"));
    DialogScript script;
    // The first prompt is answered Cancel and leaves both rows; the second is answered Ok and
    // deletes section 10 only.
    script->answer(mrCancel).answer(mrOk);
    list.ToolButton1Click();
    QCOMPARE(c.f.count(QStringLiteral("ServiceList")), 2);
    list.ToolButton1Click();
    QCOMPARE(script->shownTexts(),
             (QStringList{"Бажаєте видалити підрозділ збірника цін - Розділ ?",
                          "Бажаєте видалити підрозділ збірника цін - Розділ ?"}));
    QCOMPARE(c.rows(QStringLiteral("SELECT ID_ServiceList FROM ServiceList")), QStringList{"11"});
    // The category row of subsection 11 stays as well, since no delete cascades.
    QCOMPARE(c.f.count(QStringLiteral("ServiceCat")), 1);
}

// Subsections are listed by number, also after another workstation changed
// one; "Зберегти" reads everything again and every list keeps its row.
void TestPriceCatalogue::subsectionsReadAgainKeepOrderAndRow()
{
    CatalogueFixture c;
    c.service(1, QStringLiteral("Перший"));
    c.service(2, QStringLiteral("Другий"));
    c.section(10, 2, 0, 1, QStringLiteral("Розділ"));
    for (int n = 1; n <= 5; ++n)
        c.section(10 + n, 2, 10, n, QStringLiteral("Підрозділ %1").arg(n));
    // Opens the subsection level of collection 2 under section 10, standing on subsection 14.
    c.show(2, 10, 14);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListServiceLnk"));
    // Another workstation renames the first and swaps the numbers of the first and third.
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET Name = 'Змінений', Number = 3 WHERE "
                                "ID_ServiceList = 11"));
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET Number = 1 WHERE ID_ServiceList = 13"));
    // ToolButton10 reads every level again from the database, so the other workstation's changes
    // become visible.
    list.action(QStringLiteral("ToolButton10"))->trigger();
    Dataset& rows = list.dataset();
    QStringList names;
    for (int row = 0; row < rows.RecordCount(); ++row)
        names.append(rows.valueAt(row, rows.FieldByName("Name").Index()).toString());
    // After the re-read the numbers are 13:1, 12:2, 11:3, 14:4, 15:5, so the list runs Підрозділ
    // 3, Підрозділ 2, Змінений, Підрозділ 4, Підрозділ 5.
    QCOMPARE(names,
             (QStringList{"Підрозділ 3", "Підрозділ 2", "Змінений", "Підрозділ 4", "Підрозділ 5"}));
    // The row is kept by key: 14 stays current, and the collection and section above it stay on 2
    // and 10.
    QCOMPARE(rows.FieldByName("ID_ServiceList").AsInteger(), 14);
    QCOMPARE(c.dm4->TbService->FieldByName("ID_Service").AsInteger(), 2);
    QCOMPARE(c.dm4->TbServiceLst->FieldByName("ID_ServiceList").AsInteger(), 10);
}

// The main window's catalogue command over the real lists: "Обрати" goes a
// level down, closing a list goes back up to the row chosen there before;
// at the fourth level "Обрати" shows the same level again; a level without
// rows opens its editor first. The detail buttons act on the row current in
// the level shown.
void TestPriceCatalogue::browserWalksTheRealLists()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Service (ID_Service, Name) VALUES (1, 'Збірник')"));
    // A top section 10, its chain 11 > 12 > 13 > 14, and 15 beside 11.
    const QList<QVariantList> sections = {{10, QVariant(QMetaType(QMetaType::Int)), 1},
                                          {11, 10, 1},
                                          {15, 10, 2},
                                          {12, 11, 1},
                                          {13, 12, 1},
                                          {14, 13, 1}};
    // Each row gives ID_ServiceList, ID_ServiceLnk and Number; section 10's link is a null
    // integer, which puts it at the top.
    for (const QVariantList& row : sections)
        f.db->exec(QStringLiteral("INSERT INTO ServiceList (ID_ServiceList, ID_Service, "
                                  "ID_ServiceLnk, Number, Name) VALUES (?, 1, ?, ?, 'Розділ')"),
                   row);
    // Subsection 13 has one category, which the walk opens from level 3 and reads in the note
    // pane.
    f.db->exec(QStringLiteral("INSERT INTO ServiceCat (ID_ServiceCat, ID_ServiceList, Number, "
                              "Name) VALUES (1, 13, 1, 'Категорія розділу 13')"));
    Window w(f, true);
    // Declared after the window, so the forms it destroys go first.
    KeptForms forms;
    // Emitting aboutToShow lets the menu update its commands, so the catalogue command is enabled
    // before it is triggered.
    emit w->mLists->aboutToShow();
    QAction* command = w->mLists->findChild<QAction*>(QStringLiteral("mListService"));
    QVERIFY(command->isEnabled());

    QList<Visit> visits;
    DialogScript script;
    // Each list shown is noted, then picked ("Ok") or closed by Esc.
    const auto step = [&](const QString& key, bool pick) {
        script->modal(drive([&visits, key, pick](QDialog& dialog) {
            auto& list = static_cast<DirectoryListForm&>(dialog);
            visits.append({dialog.objectName(), list.Hint, currentKey(list.dataset(), key)});
            if (pick)
                list.ToolButton2Click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        }));
    };
    const QString service = QStringLiteral("ID_Service"),
                  section = QStringLiteral("ID_ServiceList");
    step(service, true);
    step(section, true);
    step(section, true); // level 1 on 11
    step(section, true); // level 2 on 12
    // Level 3 on 13: its categories, then down.
    script->modal(drive([&](QDialog& dialog) {
        auto& list = static_cast<DirectoryListForm&>(dialog);
        visits.append({dialog.objectName(), list.Hint, currentKey(list.dataset(), section)});
        // ToolButton8 opens the categories of the current subsection, 13, and "Обрати" then goes
        // on down; the categories handler is queued next.
        list.action(QStringLiteral("ToolButton8"))->trigger();
        list.ToolButton2Click();
    }));
    script->modal(drive([&](QDialog& categories) {
        auto& shown = static_cast<DirectoryListForm&>(categories);
        visits.append({categories.objectName(), shown.Hint,
                       currentKey(shown.dataset(), QStringLiteral("ID_ServiceCat"))});
        // The categories list shows the category's name in its note pane.
        QCOMPARE(shown.NoteMemo->Memo->toPlainText(), QStringLiteral("Категорія розділу 13"));
        categories.close();
    }));
    step(section, true);  // level 4 on 14: the same level again
    step(section, false); // level 4 again, then up
    step(section, false); // level 3 on 13
    step(section, false); // level 2 on 12
    // Level 1 on 11: the user moves to 15 and goes down to its empty level.
    script->modal(drive([&](QDialog& dialog) {
        auto& list = static_cast<DirectoryListForm&>(dialog);
        visits.append({dialog.objectName(), list.Hint, currentKey(list.dataset(), section)});
        // Locating 15 changes the current row, so the next level is the children of 15, of which
        // there are none.
        QVERIFY(list.dataset().Locate(section, 15));
        list.ToolButton2Click();
    }));
    // Below 15 nothing: the editor of a new subsection comes first, cancelled.
    script->modal(drive([&](QDialog& list) {
        // The expected walk has the new-subsection editor, New with key 0, before the empty
        // level's list, Select with key 0. The editor is cancelled, so no row is added.
        visits.append({list.objectName(), static_cast<TForm&>(list).Hint, 0});
        QTest::keyClick(&list, Qt::Key_Escape);
    }));
    script->modal(drive([&](QDialog& editor) {
        visits.append({editor.objectName(), static_cast<TForm&>(editor).Hint, 0});
        static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
    }));
    step(section, false); // level 1 on 15
    step(section, false); // the sections
    step(service, false); // the collections
    // Triggering the command runs the whole queued walk; finished() then checks that every queued
    // handler was used.
    command->trigger();
    QVERIFY(script->finished());
    // Picks go down through 10, 11, 12 and 13, then the categories, then 14 twice. Escapes climb
    // back through the same rows. After the cancelled empty level, level 1 returns on 15, and the
    // last two lists stand on 10 and 1.
    QCOMPARE(walkOf(visits), QStringLiteral("ListService Select 1, ListServiceLst Select 10, "
                                            "ListServiceLnk Select 11, ListServiceLnk Select 12, "
                                            "ListServiceLnk Select 13, ListSrvCat  1, "
                                            "ListServiceLnk Select 14, ListServiceLnk Select 14, "
                                            "ListServiceLnk Select 13, ListServiceLnk Select 12, "
                                            "ListServiceLnk Select 11, NewServiceLnk New 0, "
                                            "ListServiceLnk Select 0, ListServiceLnk Select 15, "
                                            "ListServiceLst Select 10, ListService Select 1"));
    // Six ServiceList rows remain, since the cancelled editor added none.
    QCOMPARE(f.count(QStringLiteral("ServiceList")), 6);
}

// --- parameters --------------------------------------------------------------------------

void TestPriceCatalogue::columnCodesRoundTrip_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("code");
    // One row per choice of the column group, named by its caption, so every choice the group
    // offers is tested.
    for (const RadioChoice& choice : tableColumnChoices())
        QTest::newRow(qPrintable(choice.caption)) << choice.caption << choice.code;
}

// A section parameter stores the code of the column chosen, and the editor
// opened again shows the same caption; the kind's name is copied.
void TestPriceCatalogue::columnCodesRoundTrip()
{
    QFETCH(QString, caption);
    QFETCH(int, code);
    CatalogueFixture c;
    c.subsection();
    c.kind(1, QStringLiteral("Площа ділянки"), 9);
    c.show(1, 10, 11);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListSrvParam"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення нового параметра для розділу"));
        fill(editor, QStringLiteral("Number"), QStringLiteral("1"));
        fill(editor, QStringLiteral("ID_TypeParameter"), QStringLiteral("Площа ділянки"));
        choose(radio(editor, QStringLiteral("ID_TypeValue")), caption);
        save(editor);
    }));
    // ToolButton3Click creates a parameter through the editor handled above; ToolButton26Click
    // below opens the same row for change.
    list.ToolButton3Click();
    // The stored row is code|name: the radio choice is saved as its numeric code, and the kind's
    // name is copied into the parameter.
    QCOMPARE(c.rows(QStringLiteral("SELECT ID_TypeValue, Name FROM ServiceParam")),
             QStringList{QStringLiteral("%1|Площа ділянки").arg(code)});
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        QCOMPARE(checkedCaption(radio(editor, QStringLiteral("ID_TypeValue"))), caption);
        editor.close();
    }));
    list.ToolButton26Click();
    QVERIFY(script->finished());
}

void TestPriceCatalogue::formatCodesRoundTrip_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("code");
    for (const RadioChoice& choice : valueFormatChoices())
        QTest::newRow(qPrintable(choice.caption)) << choice.caption << choice.code;
}

void TestPriceCatalogue::formatCodesRoundTrip()
{
    QFETCH(QString, caption);
    QFETCH(int, code);
    CatalogueFixture c;
    c.f.db->exec(QStringLiteral("INSERT INTO TypeUnit (ID_TypeUnit, Name) VALUES (1, 'га')"));
    // The unit inserted directly must be read in before the editor can offer it in its lookup.
    rereadCatalogue();
    DialogScript script;
    script->modal(drive([&](QDialog& list) { list.close(); }));
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        fill(editor, QStringLiteral("Name"), QStringLiteral("Вид"));
        choose(radio(editor, QStringLiteral("ID_TypeValue")), caption);
        fill(editor, QStringLiteral("ID_TypeUnit"), QStringLiteral("га"));
        save(editor);
    }));
    // The kinds list is shown in Edit mode. The kind saved gets key 1 and unit key 1, with the
    // format's code stored between them.
    DirectoryForms::show(QStringLiteral("TListTypeParameter"), FormHint::Edit);
    QCOMPARE(c.rows(QStringLiteral("SELECT ID_TypeParameter, ID_TypeValue, ID_TypeUnit FROM "
                                   "TypeParameter")),
             QStringList{QStringLiteral("1|%1|1").arg(code)});
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        QCOMPARE(checkedCaption(radio(editor, QStringLiteral("ID_TypeValue"))), caption);
        editor.close();
    }));
    formNamed<DirectoryListForm>(QStringLiteral("TListTypeParameter")).ToolButton26Click();
    QVERIFY(script->finished());
}

// Without a kind, or with the number 0, the parameter is refused; a renamed
// kind reaches a parameter only when it is saved again.
void TestPriceCatalogue::parameterRequiresNumberAndKind()
{
    CatalogueFixture c;
    c.subsection();
    c.kind(1, QStringLiteral("Масштаб"), 5);
    c.show(1, 10, 11);
    const QString message = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Номер\" та \"Вид параметру\" !");
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListSrvParam"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        fill(editor, QStringLiteral("Number"), QStringLiteral("1"));
        script->answer(mrOk);
        save(editor); // no kind
        fill(editor, QStringLiteral("ID_TypeParameter"), QStringLiteral("Масштаб"));
        fill(editor, QStringLiteral("Number"), QStringLiteral("0"));
        script->answer(mrOk);
        save(editor); // the number 0
        QVERIFY(editor.isVisible());
        fill(editor, QStringLiteral("Number"), QStringLiteral("2"));
        save(editor);
    }));
    list.ToolButton3Click();
    // Texts 1 and 2 are the two refusals; the same message covers a missing kind and a number of
    // 0.
    QCOMPARE(script->shownTexts().mid(1, 2), (QStringList{message, message}));
    // The kind is renamed directly in the database; the parameter keeps its copied name until its
    // editor saves it again.
    c.f.db->exec(QStringLiteral("UPDATE TypeParameter SET Name = 'Масштаб зйомки'"));
    rereadCatalogue();
    QCOMPARE(c.f.value(QStringLiteral("SELECT Name FROM ServiceParam")).toString(),
             QStringLiteral("Масштаб"));
    // Saving unchanged through the change editor is enough to copy the kind's new name.
    script->modal(drive([](QDialog& dialog) { save(static_cast<DirectoryEditForm&>(dialog)); }));
    list.ToolButton26Click();
    QVERIFY(script->finished());
    QCOMPARE(c.f.value(QStringLiteral("SELECT Name FROM ServiceParam")).toString(),
             QStringLiteral("Масштаб зйомки"));
}

// The pick button opens the kinds list on the row's kind; the kind picked there is the row's.
void TestPriceCatalogue::kindPickedFromItsList()
{
    CatalogueFixture c;
    c.subsection();
    c.kind(1, QStringLiteral("Категорія"), 4);
    c.kind(2, QStringLiteral("Площа"), 9);
    c.kind(3, QStringLiteral("Масштаб"), 5);
    c.f.db->exec(
        QStringLiteral("INSERT INTO ServiceParam (ID_ServiceParam, ID_ServiceList, Number, "
                       "ID_TypeParameter, Name) VALUES (1, 11, 1, 2, 'Площа')"));
    c.show(1, 10, 11);
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        // Queued from inside the editor's handler because the kinds list opens modally from the
        // pick button while the editor is still open.
        script->modal(drive([&](QDialog& kinds) {
            auto& list = static_cast<DirectoryListForm&>(kinds);
            QCOMPARE(list.Hint, FormHint::Select);
            // The kinds list opens on the row's own kind, 2.
            QCOMPARE(list.dataset().FieldByName("ID_TypeParameter").AsInteger(), 2);
            QVERIFY(list.dataset().Locate(QStringLiteral("ID_TypeParameter"), 3));
            list.DBGrid1DblClick(); // picks in "Select" mode
        }));
        editor.buttonOf(QStringLiteral("ID_TypeParameter"))->click();
        QCOMPARE(qobject_cast<QComboBox*>(editor.editorOf("ID_TypeParameter"))->currentText(),
                 QStringLiteral("Масштаб"));
        save(editor);
    }));
    formNamed<DirectoryListForm>(QStringLiteral("TListSrvParam")).ToolButton26Click();
    QVERIFY(script->finished());
    // Both the key and the copied name follow the pick.
    QCOMPARE(c.rows(QStringLiteral("SELECT ID_TypeParameter, Name FROM ServiceParam")),
             QStringList{"3|Масштаб"});
}

void TestPriceCatalogue::kindsSortedKeepTheirRow()
{
    CatalogueFixture c;
    c.kind(1, QStringLiteral("Периметр"), 11);
    c.kind(2, QStringLiteral("Категорія"), 4);
    c.kind(3, QStringLiteral("Площа"), 9);
    rereadCatalogue();
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListTypeParameter"));
    Dataset& kinds = list.dataset();
    // Reads the names in dataset order, which is the order shown in the grid.
    const auto order = [&] {
        QStringList names;
        for (int row = 0; row < kinds.RecordCount(); ++row)
            names.append(kinds.valueAt(row, kinds.FieldByName("Name").Index()).toString());
        return names;
    };
    // The list starts in name order. SortButtons[0] orders by key (1 Периметр, 2 Категорія, 3
    // Площа) and SortButtons[1] by name again; kind 1 stays current through both.
    QCOMPARE(order(), (QStringList{"Категорія", "Периметр", "Площа"}));
    QVERIFY(kinds.Locate(QStringLiteral("ID_TypeParameter"), 1));
    list.SortButtons[0]->click();
    QCOMPARE(order(), (QStringList{"Периметр", "Категорія", "Площа"}));
    QCOMPARE(kinds.FieldByName("ID_TypeParameter").AsInteger(), 1);
    list.SortButtons[1]->click();
    QCOMPARE(order(), (QStringList{"Категорія", "Периметр", "Площа"}));
    QCOMPARE(kinds.FieldByName("ID_TypeParameter").AsInteger(), 1);
}

// --- notes ---------------------------------------------------------------------------------

void TestPriceCatalogue::noteEditorRules_data()
{
    QTest::addColumn<QVariant>("typeCalc");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QVariantList>("operators");
    // Per condition: "+" upper bound shown, "-" hidden, "?" left as it is; then the first
    // condition's caption, the conditions shown, "reference" and "formula" when shown.
    QTest::addColumn<QString>("view");
    const QVariant none;
    // Each row gives the kind of calculation and a count one less than the conditions shown (0
    // shows condition 1, 3 shows all four), then one operator code per condition.
    QTest::newRow("equals, one condition, kind 0")
        << QVariant(0) << QVariant(0) << QVariantList{0, none, none, none}
        << "-??? Значення (дорівнює) 1 formula";
    // Operators 0 to 3 and 8 hide the upper bound and 4 to 7 show it; an empty operator leaves it
    // as it is, printed "?".
    QTest::newRow("not equal") << QVariant(1) << QVariant(0) << QVariantList{1, 4, none, none}
                               << "-+?? Значення (не дорівнює) 1 formula";
    // Only the first operator sets the caption, 2 giving "більше"; count 1 shows two conditions.
    QTest::newRow("greater, two conditions")
        << QVariant(2) << QVariant(1) << QVariantList{2, 5, 6, 7}
        << "-+++ Значення (більше) 12 formula";
    QTest::newRow("less, three conditions, kind 3")
        << QVariant(3) << QVariant(2) << QVariantList{3, 8, none, none}
        << "--?? Значення (меньше) 123 formula";
    // Kind 4 shows the referred note instead of the formula, and each range operator, 4 to 7,
    // gives the caption "від".
    for (int op : {4, 5, 6, 7})
        QTest::newRow(qPrintable(QStringLiteral("range operator %1").arg(op)))
            << QVariant(4) << QVariant(3) << QVariantList{op, op, op, op}
            << "++++ Значення (від) 1234 reference";
    // Kinds 4, 5 and 6 hide the formula; kinds 0 to 3, 7 and 8 show it.
    QTest::newRow("greater or equal, kind 5: no formula")
        << QVariant(5) << QVariant(0) << QVariantList{8, none, none, none}
        << "-??? Значення (більше або дорівнює) 1";
    QTest::newRow("kind 6: no formula")
        << QVariant(6) << QVariant(0) << QVariantList{0, none, none, none}
        << "-??? Значення (дорівнює) 1";
    QTest::newRow("kind 7 shows the formula")
        << QVariant(7) << QVariant(0) << QVariantList{0, none, none, none}
        << "-??? Значення (дорівнює) 1 formula";
    QTest::newRow("kind 8 shows the formula")
        << QVariant(8) << QVariant(1) << QVariantList{0, 0, none, none}
        << "--?? Значення (дорівнює) 12 formula";
    // With nothing chosen, no bound or caption is set, only condition 1 is shown, and neither the
    // reference nor the formula is.
    QTest::newRow("nothing chosen")
        << none << none << QVariantList{none, none, none, none} << "???? ? 1";
    // Operator 9 lies outside 0 to 8 and is read like an empty operator, while kind 0 still shows
    // the formula.
    QTest::newRow("an unknown operator counts as none")
        << QVariant(0) << QVariant(0) << QVariantList{9, none, none, none} << "???? ? 1 formula";
}

void TestPriceCatalogue::noteEditorRules()
{
    QFETCH(QVariant, typeCalc);
    QFETCH(QVariant, count);
    QFETCH(QVariantList, operators);
    QFETCH(QString, view);
    // Only the first four operators are passed, one per condition page.
    const NoteEditorView v =
        noteEditorView(typeCalc, count, {operators[0], operators[1], operators[2], operators[3]});
    QString shown;
    // Optional bounds print "?" when unset, "+" when shown and "-" when hidden.
    for (int k = 0; k < 4; ++k)
        shown += !v.upperBound[k] ? u'?' : *v.upperBound[k] ? u'+' : u'-';
    // Only the first condition's caption is checked; a missing one prints "?".
    shown += u' ' + v.lowerCaption[0].value_or(QStringLiteral("?")) + u' ';
    for (int k = 0; k < 4; ++k)
        if (v.condition[k])
            shown += QString::number(k + 1);
    if (v.reference)
        shown += QStringLiteral(" reference");
    if (v.formula)
        shown += QStringLiteral(" formula");
    QCOMPARE(shown, view);
}

// The editor applies its rules as the user chooses; the joins and the kind
// of coefficient go into the row at the save and come back when it is shown.
void TestPriceCatalogue::noteEditorDriven()
{
    CatalogueFixture c;
    c.subsection();
    c.kind(1, QStringLiteral("Площа"), 9);
    c.kind(2, QStringLiteral("Масштаб"), 5);
    c.kind(3, QStringLiteral("Категорія"), 4);
    c.show(1, 10, 11);
    auto& note = formNamed<TNewSrvNote>(QStringLiteral("TNewSrvNote"));
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListSrvNote"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Створення нової примітки для розділу"));
        QCOMPARE(note.PageControl1->currentIndex(), 0);
        // A new note: kind 0, operator "=".
        QCOMPARE(checkedCaption(note.TypeCalc), QStringLiteral("показник А и В"));
        QCOMPARE(note.LowerLabels[0]->text(), QStringLiteral("Значення (дорівнює)"));
        QVERIFY(note.UpperBoxes[0]->isHidden());
        QVERIFY(!note.FormulaBox->isHidden());
        fill(note, QStringLiteral("Number"), QStringLiteral("3"));
        fill(note, QStringLiteral("ID_TypeParameter"), QStringLiteral("Площа"));
        // A range operator shows the upper bound and renames the lower caption; switching to >=
        // then hides both the upper box and its label again.
        choose(note.Operators[0], QStringLiteral("від - до (>= и <)"));
        QVERIFY(!note.UpperBoxes[0]->isHidden());
        QCOMPARE(note.LowerLabels[0]->text(), QStringLiteral("Значення (від)"));
        choose(note.Operators[0], QStringLiteral("більше або дорів. (>=)"));
        QVERIFY(note.UpperBoxes[0]->isHidden());
        QVERIFY(note.UpperLabels[0]->isHidden());
        QCOMPARE(note.LowerLabels[0]->text(), QStringLiteral("Значення (більше або дорівнює)"));
        fill(note, QStringLiteral("ValueFrom"), QStringLiteral("3"));
        // Four conditions show every page's content; one hides them but keeps their values.
        QVERIFY(note.ConditionPanels[1]->isHidden());
        // Four conditions show pages 2 to 4, and one hides them again. The third kind typed in
        // between is still saved, as the row below shows.
        choose(note.Count, QStringLiteral("4 параметри"));
        for (int k = 1; k < 4; ++k)
            QVERIFY(!note.ConditionPanels[k]->isHidden());
        fill(note, QStringLiteral("ID_TypeParameter3"), QStringLiteral("Категорія"));
        choose(note.Count, QStringLiteral("1 параметр"));
        for (int k = 1; k < 4; ++k)
            QVERIFY(note.ConditionPanels[k]->isHidden());
        // The swap works only with exactly two conditions.
        note.sbMoveClick();
        // The swap with one condition leaves the first kind at 1, Площа.
        QCOMPARE(note.dataset().FieldByName("ID_TypeParameter").AsInteger(), 1);
        choose(note.Count, QStringLiteral("2 параметри"));
        fill(note, QStringLiteral("ID_TypeParameter2"), QStringLiteral("Масштаб"));
        choose(note.Operators[1], QStringLiteral("від - до (> и <=)"));
        fill(note, QStringLiteral("ValueFrom2"), QStringLiteral("500"));
        fill(note, QStringLiteral("ValueTo2"), QStringLiteral("2000"));
        // With two conditions the swap exchanges kinds, operators and values, and each page's
        // caption and upper box follow its new operator.
        note.sbMove->click();
        QCOMPARE(note.dataset().FieldByName("ID_TypeParameter").AsInteger(), 2);
        QCOMPARE(note.dataset().FieldByName("ID_TypeParameter2").AsInteger(), 1);
        QCOMPARE(note.LowerLabels[0]->text(), QStringLiteral("Значення (від)"));
        QVERIFY(!note.UpperBoxes[0]->isHidden());
        QCOMPARE(note.LowerLabels[1]->text(), QStringLiteral("Значення (більше або дорівнює)"));
        QVERIFY(note.UpperBoxes[1]->isHidden());
        // JoinOr[0] makes the join between conditions 1 and 2 an OR, stored as Operator2 = 1.
        note.JoinOr[0]->click();
        // Kind 4 shows the referred note and hides the formula; kind 7 the formula.
        choose(note.TypeCalc, QStringLiteral("примітка"));
        QVERIFY(!note.ReferenceBox->isHidden());
        QVERIFY(note.FormulaBox->isHidden());
        choose(note.TypeCalc, QStringLiteral("люд.-дні пол-ві"));
        QVERIFY(note.ReferenceBox->isHidden());
        QVERIFY(!note.FormulaBox->isHidden());
        choose(note.TypeCalc, QStringLiteral("показник А"));
        // The coefficient is typed with a decimal comma and stored as 1.2.
        fill(note, QStringLiteral("Kof"), QStringLiteral("1,2"));
        note.KofVariable->click();
        save(note);
    }));
    list.ToolButton3Click();
    // Read in order: number 3, kind 1 ("показник А"), and count 1 for two conditions. After the
    // swap, condition 1 is Масштаб (2) with operator 6 and 500 to 2000, and condition 2 is Площа
    // (1) with operator 8 and 3. The hidden third kind stays 3. Then come joins 1, 0, 0,
    // coefficient kind 1 for variable, 1.2, and the first condition's kind name.
    QCOMPARE(
        c.rows(QStringLiteral("SELECT Number, ID_TypeCalc, CountParameters, "
                              "ID_TypeParameter, ID_TypeValue, ValueFrom, ValueTo, "
                              "ID_TypeParameter2, ID_TypeValue2, ValueFrom2, ID_TypeParameter3, "
                              "Operator2, Operator3, Operator4, ID_TypeKof, Kof, "
                              "NameParameter FROM ServiceNote")),
        QStringList{"3|1|1|2|6|500|2000|1|8|3|3|1|0|0|1|1.2|Масштаб"});
    // Shown again: the same buttons down.
    script->modal(drive([&](QDialog& dialog) {
        // The join buttons follow Operator2 to Operator4 of the row, the coefficient buttons
        // ID_TypeKof, and the shown pages CountParameters.
        QVERIFY(note.JoinOr[0]->isChecked());
        QVERIFY(note.JoinAnd[1]->isChecked());
        QVERIFY(note.KofVariable->isChecked());
        QVERIFY(!note.ConditionPanels[1]->isHidden());
        QVERIFY(note.ConditionPanels[2]->isHidden());
        note.JoinAnd[0]->click();
        note.KofConstant->click();
        save(note);
        Q_UNUSED(dialog);
    }));
    list.ToolButton26Click();
    QVERIFY(script->finished());
    // Switching back to AND and to a constant coefficient stores 0 for both.
    QCOMPARE(c.rows(QStringLiteral("SELECT Operator2, ID_TypeKof FROM ServiceNote")),
             QStringList{"0|0"});
}

void TestPriceCatalogue::duplicatedNote()
{
    CatalogueFixture c;
    c.subsection();
    c.f.db->exec(QStringLiteral("INSERT INTO ServiceNote (ID_ServiceNote, ID_ServiceList, Number, "
                                "Name, ID_TypeParameter, ID_TypeCalc, ID_TypeValue, ValueFrom, "
                                "ValueTo, Kof, CountParameters, NameParameter) VALUES (7, 11, 2, "
                                "'<html><b>п. 2</b>', 1, 1, 4, 0, 5, 1.3, 0, 'Площа')"));
    c.show(1, 10, 11);
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListSrvNote"));
    QStringList menu;
    // Separators are listed as "-", so their place in the menu is checked too.
    for (QAction* action : list.PopupMenu1->actions())
        menu.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(menu, (QStringList{"Створити", "Змінити", "Видалити", "Дублировать", "-", "Обрати"}));
    // The copy repeats every listed field, the number included, under a new key.
    list.action(QStringLiteral("nDuplicate"))->trigger();
    QCOMPARE(c.rows(QStringLiteral("SELECT ID_ServiceList, Number, Name, ID_TypeParameter, "
                                   "ID_TypeCalc, ID_TypeValue, ValueFrom, ValueTo, Kof, "
                                   "NameParameter FROM ServiceNote ORDER BY ID_ServiceNote")),
             (QStringList{"11|2|<html><b>п. 2</b>|1|1|4|0|5|1.3|Площа",
                          "11|2|<html><b>п. 2</b>|1|1|4|0|5|1.3|Площа"}));
    // Both notes start with <html>, so the pane lays the note out whichever of them is current.
    QVERIFY(list.NoteMemo->showsHtml());
}

// --- estimate templates --------------------------------------------------------------------

// A line takes the chosen section's kind, and its name when it has none;
// without a section it is refused with the message as it stands.
void TestPriceCatalogue::templateLineTakesTheSection()
{
    CatalogueFixture c;
    c.service(1, QStringLiteral("Перший збірник"));
    c.service(2, QStringLiteral("Другий збірник"));
    c.section(10, 1, 0, 1, QStringLiteral("Розділ першого"));
    c.section(20, 2, 0, 1, QStringLiteral("Розділ другого"));
    c.section(21, 2, 20, 1, QStringLiteral("Підрозділ другого"));
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET ID_ServiceType = 1, Small = '2' WHERE "
                                "ID_ServiceList = 21"));
    c.f.db->exec(QStringLiteral("UPDATE ServiceList SET Small = '1' WHERE ID_ServiceList = 20"));
    // A template with no lines, so double-clicking its lines grid opens a new line.
    c.f.db->exec(QStringLiteral("INSERT INTO ListService (Name) VALUES ('Заготовка')"));
    rereadCatalogue();
    // Refresh lets TbListService see the template inserted by SQL.
    c.dm4->TbListService->Refresh();
    auto& templates = formNamed<TListSrv>(QStringLiteral("TListSrv"));
    auto& editor = formNamed<TNewSrvLnk>(QStringLiteral("TNewSrvLnk"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення нового параметру"));
        QCOMPARE(editor.SpeedButton1->text(), QStringLiteral("Сохранить"));
        // An empty template: the collection with key 1 and its sections.
        QCOMPARE(editor.dataset().FieldByName("ID_Service").AsInteger(), 1);
        QCOMPARE(editor.dataset().FieldByName("Number").AsInteger(), 1);
        auto* sections = qobject_cast<DbLookupListBox*>(editor.editorOf("ID_ServiceList"));
        // The section list holds the one section of collection 1 until the collection changes.
        QCOMPARE(sections->model()->rowCount(), 1);
        fill(editor, QStringLiteral("ID_Service"), QStringLiteral("Другий збірник"));
        // shownCollection follows the collection typed into the field, and the section list
        // changes to collection 2's sections.
        QCOMPARE(editor.shownCollection().toInt(), 2);
        QCOMPARE(sections->model()->index(0, 0).data().toString(),
                 QStringLiteral("Розділ другого"));
        // The refusal is answered Ok, and the editor stays open so that a section can still be
        // chosen.
        script->answer(mrOk);
        save(editor); // no section yet
        QVERIFY(editor.isVisible());
        QVERIFY(sections->chooseText(QStringLiteral("Підрозділ другого")));
        save(editor);
    }));
    templates.DBGridListDblClick(); // no lines: a new one
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().at(1),
             QStringLiteral("Перед збереженням необхідно запонити поля \"Збірник\" та "
                            "\"Параметр\" !"));
    // Section 21 has kind 1, and the line was given no name, so both come from the section.
    QCOMPARE(c.rows(QStringLiteral("SELECT Number, ID_Service, ID_ServiceList, ID_ServiceType, "
                                   "Name FROM ListServiceLnk")),
             QStringList{"1|2|21|1|Підрозділ другого"});
    QVERIFY(!c.dm4->TbServiceList->Active());
    // The next line starts from the collection of the line it follows.
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editor.dataset().FieldByName("ID_Service").AsInteger(), 2);
        QCOMPARE(editor.dataset().FieldByName("Number").AsInteger(), 2);
        QVERIFY(qobject_cast<DbLookupListBox*>(editor.editorOf("ID_ServiceList"))
                    ->chooseText(QStringLiteral("Розділ другого")));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Власна назва"));
        save(editor);
    }));
    // Entering the lines grid makes tbAppendClick add a line rather than a template.
    templates.DBGridListEnter();
    templates.tbAppendClick();
    QVERIFY(script->finished());
    // The second line keeps its own name, takes section 20's kind, 0, and is numbered after the
    // first.
    QCOMPARE(c.rows(QStringLiteral("SELECT Number, ID_Service, ID_ServiceList, ID_ServiceType, "
                                   "Name FROM ListServiceLnk ORDER BY Number")),
             (QStringList{"1|2|21|1|Підрозділ другого", "2|2|20|0|Власна назва"}));
}

// Templates with "Створити", "Змінити", "Видалити" on the grid last entered;
// deleting a template deletes its lines.
void TestPriceCatalogue::templatesAndTheirLines()
{
    CatalogueFixture c;
    c.service(1, QStringLiteral("Збірник"));
    c.section(10, 1, 0, 1, QStringLiteral("Розділ"));
    rereadCatalogue();
    auto& templates = formNamed<TListSrv>(QStringLiteral("TListSrv"));
    DialogScript script;
    // Shown with no templates: a new one at once.
    script->modal(drive([&](QDialog& dialog) {
        // At first the commands act on the templates table, TbListService; entering a grid moves
        // them to that grid's rows.
        QCOMPARE(templates.commandRows().objectName(), QStringLiteral("TbListService"));
        // The lines grid: a line of the new template, then its change and delete.
        templates.DBGridListEnter();
        script->modal(drive([&](QDialog& line) {
            auto& editor = static_cast<DirectoryEditForm&>(line);
            QVERIFY(qobject_cast<DbLookupListBox*>(editor.editorOf("ID_ServiceList"))
                        ->chooseText(QStringLiteral("Розділ")));
            save(editor);
        }));
        templates.tbAppendClick();
        script->modal(drive([&](QDialog& line) {
            QCOMPARE(line.windowTitle(), QStringLiteral("Зміна параметру"));
            static_cast<DirectoryEditForm&>(line).SpeedButton2Click();
        }));
        // Double-clicking the lines grid opens the line for change, and the change is cancelled.
        templates.DBGridListDblClick();
        // The delete prompt is answered Cancel, so the line stays.
        script->answer(mrCancel);
        templates.tbDeleteClick();
        QCOMPARE(c.f.count(QStringLiteral("ListServiceLnk")), 1);
        // Back on the templates: change, then select.
        templates.DBGridServiceEnter();
        script->modal(drive([&](QDialog& editor) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("Зміна заготовки кошторису"));
            static_cast<DirectoryEditForm&>(editor).SpeedButton2Click();
        }));
        templates.tbEditClick();
        // In Select mode the double-click picks the template and closes the list, so show returns
        // Ok.
        templates.DBGridServiceDblClick(); // "Select": picks and closes
        Q_UNUSED(dialog);
    }));
    script->modal(drive([&](QDialog& dialog) {
        auto& editor = static_cast<DirectoryEditForm&>(dialog);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Створення нової заготовки кошторису"));
        fill(editor, QStringLiteral("Name"), QStringLiteral("Технічна документація"));
        save(editor);
    }));
    QCOMPARE(DirectoryForms::show(QStringLiteral("TListSrv"), FormHint::Select), FormHint::Ok);
    QVERIFY(script->finished());
    // The fifth recorded text is the line's delete prompt, which names the line's section.
    QCOMPARE(script->shownTexts().at(4), QStringLiteral("Бажаєте видалити розділ - Розділ ?"));
    // Deleting the template takes its lines with it.
    script->answer(mrOk);
    // With the templates grid entered, tbDeleteClick, answered Ok, deletes the template and its
    // one line with it.
    templates.DBGridServiceEnter();
    templates.tbDeleteClick();
    QCOMPARE(script->shownTexts().last(),
             QStringLiteral("Ви впевнені, що бажаєте видалити заготовку кошторису - Технічна "
                            "документація ?"));
    QCOMPARE(c.f.count(QStringLiteral("ListService")), 0);
    QCOMPARE(c.f.count(QStringLiteral("ListServiceLnk")), 0);
}

// The main window's command: the templates with "Select"; a picked one
// shows its lines with "Edit", then the templates again.
void TestPriceCatalogue::templatesBrowserOverTheRealLists()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO ListService (Name) VALUES ('Перша')"));
    f.db->exec(QStringLiteral("INSERT INTO ListService (Name) VALUES ('Друга')"));
    // The larger key belongs to the later insert, 'Друга', which alone gets a line.
    const int second =
        f.value(QStringLiteral("SELECT MAX(ID_ListService) FROM ListService")).toInt();
    f.db->exec(QStringLiteral("INSERT INTO ListServiceLnk (ID_ListService, Number, Name) VALUES "
                              "(?, 1, 'Розділ другої')"),
               {second});
    Window w(f, true);
    KeptForms forms;
    emit w->mLists->aboutToShow();
    QAction* command = w->mLists->findChild<QAction*>(QStringLiteral("mListSrv"));
    QVERIFY(command->isEnabled());
    QStringList walk;
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        auto& list = static_cast<TListSrv&>(dialog);
        walk.append(dialog.objectName() + u' ' + list.Hint);
        QVERIFY(DM4()->TbListService->Locate(QStringLiteral("ID_ListService"), second));
        // The click goes through the toolbar's own widget for the action, as a user's click does.
        QTest::mouseClick(list.ToolBar1->widgetForAction(list.tbSelect), Qt::LeftButton);
    }));
    script->modal(drive([&](QDialog& dialog) {
        auto& lines = static_cast<DirectoryListForm&>(dialog);
        walk.append(dialog.objectName() + u' ' + lines.Hint + u' ' +
                    lines.dataset().FieldByName("Name").AsString());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    script->modal(drive([&](QDialog& dialog) {
        walk.append(dialog.objectName() + u' ' + static_cast<TForm&>(dialog).Hint);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    command->trigger();
    QVERIFY(script->finished());
    // The walk is Select on the templates, then Edit on the picked template's lines standing on
    // its only line, then the templates in Select again after Escape.
    QCOMPARE(walk,
             (QStringList{"ListSrv Select", "ListSrvLnk Edit Розділ другої", "ListSrv Select"}));
}

VORN_DB_TEST_MAIN(TestPriceCatalogue)
#include "tst_price_catalogue.moc"
