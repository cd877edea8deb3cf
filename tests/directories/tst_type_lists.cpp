/*
 * Drives the directory list and edit forms through scripted modal dialogs and checks each step
 * against the database with Qt Test. The anonymous namespace holds helpers that insert rows
 * straight into a table, open an editor on a new row and read back what the edit boxes show.
 * everyClassifier_data describes the sixteen classifiers: form names, captions, key kind, required
 * fields in checking order, messages and delete questions. Several tests reuse those rows or their
 * own tables. Each test builds a fresh DirectoryFixture, queues handlers and message-box answers
 * on a DialogScript, shows a form modally, then compares the form's Hint and the table's rows.
 */
#include "DirectoryFixture.h"
#include "support/HolderProcess.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "directories/TypeLists.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QLabel>

namespace {

// The refusal shown when only the name field is empty; most classifiers use it, and
// blanksAreNotAName expects it for blanks too.
const QString kStandard =
    QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !");
// Shared by the classifiers whose editors require both a number and a name before saving.
const QString kNumberAndName =
    QStringLiteral("Перед збереженням необхідно заповнити поля \"Номер\" та \"Найменування\" !");

// Says whether everyClassifier types a code for the new row and how it checks the key that ends up
// saved.
enum class Key
{
    Typed,      // the user's code is kept
    Identity,   // the database numbers the row
    MaxPlusOne, // the data module gives the largest key plus one, whatever was typed
};

// A field of an editor paired with the text typed into it. Lists of Fill give both the order in
// which fields are filled and the values expected back.
struct Fill
{
    QString field;
    QString text;
};

// Gives the texts alone, in the same order, so they can be compared with what shownTexts reads
// from the boxes.
QStringList textsOf(const QList<Fill>& typed)
{
    QStringList texts;
    for (const Fill& fill : typed)
        texts.append(fill.text);
    return texts;
}

// What the editor's boxes of the typed fields show.
QStringList shownTexts(DirectoryEditForm& form, const QList<Fill>& typed)
{
    // Each typed field is read through a DbEdit cast, so callers pass only fields whose editor is
    // a DbEdit box.
    QStringList shown;
    for (const Fill& fill : typed)
        shown.append(qobject_cast<DbEdit*>(form.editorOf(fill.field))->text());
    return shown;
}

// Opens a directory editor on a new row, as its list does.
void openOnNewRow(DirectoryEditForm& form)
{
    // An editor whose description sets opensRow starts its own row. For the rest, the shared
    // dataset is put into insert state here before the form is shown.
    if (!form.description().opensRow)
        form.dataset().Append();
    // With Hint set to New the editor works on a new row. After ShowModal returns, the tests read
    // Hint as the form's answer (Ok, Cancel or unchanged).
    form.Hint = FormHint::New;
    form.ShowModal();
}

// A row of a classifier written straight into its table; the key is given
// unless the database numbers the rows.
void addRow(JournalFixture& f, const QString& table, int key, const QString& name)
{
    // The table must be known to Schema, because the result of find is dereferenced.
    const TableMeta& meta = *Schema::find(table);
    // Tables without a Name column, such as TypeActivity's, keep the name in Name_Who.
    const QString nameColumn =
        meta.column(QStringLiteral("Name")) ? QStringLiteral("Name") : QStringLiteral("Name_Who");
    // For an identity first column the key argument is ignored and the database numbers the row.
    // Otherwise the first column gets the key; for example, TypeOrg with 3 inserts code 3.
    if (meta.columns.first().key == KeyKind::Identity)
        f.db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, nameColumn), {name});
    else
        f.db->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                       .arg(table, meta.columns.first().name, nameColumn),
                   {key, name});
}

// A classifier's list over one row that another workstation wrote.
DirectoryListForm& listWithRow(DirectoryFixture& fx, const QString& list, int key,
                               const QString& name)
{
    // Strips the five-letter "TList" prefix: "TListTypeFirm" gives the table "TypeFirm".
    addRow(fx.f, list.mid(5), key, name);
    auto& form = formNamed<DirectoryListForm>(list);
    // The row was written behind the form's dataset, so the dataset is refreshed before the list
    // is shown.
    form.dataset().Refresh();
    return form;
}

} // namespace

// Registering these types lets the data functions add Key and QList<Fill> columns and lets QFETCH
// read them back.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(QList<Fill>)

class TestTypeLists : public QObject
{
    Q_OBJECT
private slots:
    // Registers the directory forms before any test runs; cleanupTestCase drops the journal
    // template afterwards.
    void initTestCase() { DirectoryFixture::registerOnce(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void everyClassifier_data();
    void everyClassifier();
    void listAnswersWhenClosed_data();
    void listAnswersWhenClosed();
    void editorCloseBoxAnswers_data();
    void editorCloseBoxAnswers();
    void minimisedEditorKeepsItsRow_data();
    void minimisedEditorKeepsItsRow();
    // Runs over the same four editors as the minimise test.
    void editorWaitsForAnotherWorkstation_data() { minimisedEditorKeepsItsRow_data(); }
    void editorWaitsForAnotherWorkstation();
    void doubleClickFollowsMode_data();
    void doubleClickFollowsMode();
    void escClosesOnlyListsWithTheAction_data();
    void escClosesOnlyListsWithTheAction();
    void blanksAreNotAName();
    void refusedPostKeepsTheForm();
    void decisionKindPicksItsOrgan();
    void landPurposeRefreshesItsSecondCursor();
    void usedKindIsNotDeleted();
    void usedCodeIsNotChanged_data();
    void usedCodeIsNotChanged();
    void cardsShowSubjectNames();
    // Reuses the sixteen classifier rows but fetches only the edit form, table, key, key kind and
    // required fields.
    void emptyCodeNamedByItsLabel_data() { everyClassifier_data(); }
    void emptyCodeNamedByItsLabel();
    void staffEditorAddsAPostByItsName();
};

// --- one test over the descriptions of all sixteen ------------------------------------

void TestTypeLists::everyClassifier_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("captions"); // list, new, edit
    QTest::addColumn<QString>("key");
    QTest::addColumn<Key>("keyKind");
    QTest::addColumn<QList<Fill>>("required"); // in the order the form checks them
    QTest::addColumn<QString>("message");
    // The delete question is this prefix, then the row's name, then " ?".
    QTest::addColumn<QString>("deletePrefix");
    // The field everyClassifier changes in edit mode and reads back from the table.
    QTest::addColumn<QString>("nameField");

    const QString name = QStringLiteral("Name");
    const Fill aName{name, QStringLiteral("Зем'ля 1")};
    // Derives both form names from the table name: "TypeDoc" gives the list "TListTypeDoc" and the
    // editor "TNewTypeDoc".
    auto row = [&](const char* tag, const QString& table, const QStringList& captions,
                   const QString& key, Key kind, const QList<Fill>& required,
                   const QString& message, const QString& prefix, const QString& nameField) {
        QTest::newRow(tag) << QStringLiteral("TList") + table << QStringLiteral("TNew") + table
                           << table << captions << key << kind << required << message << prefix
                           << nameField;
    };
    // The common start of the delete questions; only TypeUnit's question has different wording.
    const QString remove = QStringLiteral("Ви впевнені, що бажаєте видалити ");
    row("TypeDoc", "TypeDoc",
        {"Виды документів які підтверджують особу", "Створення документу який підтверджує особу",
         "Зміна документу який підтверджує особу"},
        "ID_TypeDoc", Key::Typed, {aName}, kStandard, remove + "вид документу ", name);
    // This message says "поля" although only the name is required, so it is spelled out rather
    // than taken from kStandard.
    row("TypeWorking", "TypeWorking",
        {"Види посад працівників", "Створення виду посади", "Зміна виду посади"}, "ID_TypeWorking",
        Key::Typed, {aName}, "Перед збереженням необхідно заповнити поля \"Найменування\" !",
        remove + "посаду працівників ", name);
    // Bases of activity keep their name in Name_Who, number their rows in the database, and have
    // their own refusal and a delete prefix ending in " - ".
    row("TypeActivity", "TypeActivity",
        {"База підстав діяльності фізичних осіб",
         "Створення нової підстави діяльності фізичних осіб",
         "Зміна існуючої підстави діяльності фізичних осіб"},
        "ID_TypeActivity", Key::Identity, {{"Name_Who", "Статут"}},
        "Перед тим, як зберегти необхідно заповнити поле \"Підстава\" !",
        remove + "підставу діяльності - ", "Name_Who");
    row("TypeFirm", "TypeFirm",
        {"Види форм власності підприємств", "Створення форми власності підприємств",
         "Зміна форми власності підприємств"},
        "ID_TypeFirm", Key::Typed, {aName}, kStandard, remove + "форму власності підприємств ",
        name);
    // Land purposes require a number before the name, so the form refuses twice with the same
    // two-field message.
    row("TypeUses", "TypeUses",
        {"Список цільового використання земель", "Створення цільового використання земель",
         "Зміна цільового використання земель"},
        "ID_TypeUses", Key::Identity, {{"Number", "01.01"}, aName}, kNumberAndName,
        remove + "цільове використання земель ", name);
    row("TypeOrg", "TypeOrg",
        {"Список видів реєструючих органів", "Створення виду реєструючого органу",
         "Зміна виду реєструючого органу"},
        "ID_TypeOrg", Key::Typed, {aName}, kStandard, remove + "вид реєструючих органів ", name);
    // A decision kind requires three fields, the last being the organ chosen by its name.
    // everyClassifier inserts that organ before the editor opens.
    row("TypeDec", "TypeDec",
        {"Список видів підстав надання земель", "Створення виду підстави надання ділянок",
         "Зміна виду підстави надання ділянок"},
        "ID_TypeDec", Key::Typed, {aName, {"NameSmall1", "К1"}, {"ID_TypeOrg", "Нотаріус"}},
        "Перед збереженням необхідно заповнити поля \"Найменування\", \"Код для реєстраційної "
        "картки\" та \"Код реєстраційного органу\" !",
        remove + "вид підстави надання земель ", name);
    row("TypePerson", "TypePerson",
        {"Список категорій землекористувачів", "Створення категорії землекористувача",
         "Зміна категорії землекористувача"},
        "ID_TypePerson", Key::Typed, {{"Number", "12"}, aName}, kNumberAndName,
        remove + "категорію землекористувачів ", name);
    // Work kinds take their key from the data module. On an empty table the typed 999 is replaced
    // by 1.
    row("TypeWork", "TypeWork", {"Список видів робіт", "Створення виду робіт", "Зміна виду робіт"},
        "ID_TypeWork", Key::MaxPlusOne, {aName}, kStandard, remove + "вид робіт ", name);
    // The subjects' question speaks of work kinds.
    row("TypeAgreement", "TypeAgreement",
        {"Список предметів договору", "Створення предмета договору", "Зміна предмета договору"},
        "ID_TypeAgreement", Key::Identity, {aName}, kStandard, remove + "вид робіт ", name);
    row("TypeBlank", "TypeBlank",
        {"Список видів документу", "Створення виду документу", "Зміна виду документу"},
        "ID_TypeBlank", Key::Typed, {aName}, kStandard, remove + "вид документу ", name);
    // Here the key is itself required and is typed as 7. The extra fill of the key in
    // everyClassifier is skipped, and the saved key is 7 rather than 5.
    row("TypeStreet", "TypeStreet",
        {"Список видів вулиць/проїздів", "Створення виду вулиці/проїзду",
         "Зміна виду вулиці/проїзду"},
        "ID_TypeStreet", Key::Typed, {{"ID_TypeStreet", "7"}, aName},
        "Перед збереженням необхідно заповнити поля \"Код запису\" та \"Найменування\" !",
        remove + "вид вулиць/проїздів ", name);
    // The place type also requires its key first, then a short name, then the name; the message
    // reads "поле" with two fields.
    row("TypePlace", "TypePlace",
        {"Список типів населених пунктів", "Створення виду населеного пункту",
         "Зміна виду населеного пункту"},
        "ID_TypePlace", Key::Typed, {{"ID_TypePlace", "7"}, {"NameSmall", "с"}, aName},
        "Перед збереженням необхідно заповнити поле \"Код запису\" та \"Найменування\" !",
        remove + "тип населеного пункту ", name);
    row("TypeAgrState", "TypeAgrState",
        {"Список видів стану замовлень", "Створення виду стану замовлень",
         "Зміна виду стану замовлень"},
        "ID_TypeAgrState", Key::MaxPlusOne, {aName}, kStandard, remove + "вид стану замовлень ",
        name);
    // Units are the one classifier whose delete question does not start with the common prefix.
    row("TypeUnit", "TypeUnit",
        {"Список одиниць виміру", "Створення одиниці виміру", "Зміна одиниці виміру"},
        "ID_TypeUnit", Key::MaxPlusOne, {aName}, kStandard, "Бажаєте видалити запис - ", name);
    row("TypeTask", "TypeTask",
        {"Список видів завдання", "Створення виду завдання", "Зміна виду завдання"}, "ID_TypeTask",
        Key::Identity, {aName}, kStandard, remove + "вид завдання ", name);
}

// Opened from the main window on an empty classifier: the editor comes first
// and refuses each required field in order with the classifier's message;
// then the row is saved, changed, asked about before deletion, picked and
// deleted, every step read back from the database.
void TestTypeLists::everyClassifier()
{
    // Each fetch reads this data row's column of the same name, in the order the columns were
    // added.
    QFETCH(QString, list);
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QStringList, captions);
    QFETCH(QString, key);
    QFETCH(Key, keyKind);
    QFETCH(QList<Fill>, required);
    QFETCH(QString, message);
    QFETCH(QString, deletePrefix);
    QFETCH(QString, nameField);

    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // The decision kind's third required field names the organ with code 3. The organ is inserted
    // and the data module's organ table refreshed, so the editor can offer it.
    if (table == QLatin1String("TypeDec")) { // the organ a decision kind needs
        addRow(f, QStringLiteral("TypeOrg"), 3, QStringLiteral("Нотаріус"));
        f.dm2->TbTypeOrg->Refresh();
    }
    auto& listForm = formNamed<DirectoryListForm>(list);
    auto& editForm = formNamed<DirectoryEditForm>(edit);
    // The form's object name drops the leading "T": "TListTypeDoc" must be "ListTypeDoc".
    QCOMPARE(listForm.objectName(), list.mid(1));
    Dataset& rows = listForm.dataset();
    // List and editor share one dataset, so the row saved in the editor becomes the list's current
    // row and is what the pick returns.
    QCOMPARE(&editForm.dataset(), &rows);

    // The first handler drives the list once the row exists; the second drives the new-row editor
    // the empty list brings up.
    DialogScript script;
    QString answered;
    int savedKey = 0;
    script->modal(drive([&](QDialog&) {
        QCOMPARE(listForm.windowTitle(), captions[0]);
        QCOMPARE(rows.RecordCount(), 1);
        QCOMPARE(f.count(table), 1);
        // The saved key is read from the table while it holds one row, and is checked against the
        // key kind once the list has returned.
        savedKey = f.value(QStringLiteral("SELECT %1 FROM %2").arg(key, table)).toInt();
        // "Змінити" opens the editor in edit mode on the row.
        script->modal(drive([&](QDialog&) {
            QCOMPARE(editForm.windowTitle(), captions[2]);
            fill(editForm, nameField, QStringLiteral("Змінено"));
            save(editForm);
        }));
        // "Змінити" opens the editor in edit mode; the nested handler renames the row and saves
        // it.
        listForm.ToolButton26->trigger();
        QCOMPARE(f.value(QStringLiteral("SELECT %1 FROM %2").arg(nameField, table)).toString(),
                 QStringLiteral("Змінено"));
        // "Видалити" asks; Cancel keeps the row.
        script->answer(mrCancel);
        listForm.ToolButton1->trigger();
        // For TypeDoc the question reads "Ви впевнені, що бажаєте видалити вид документу Змінено
        // ?".
        QCOMPARE(script->shown().last().text, deletePrefix + QStringLiteral("Змінено ?"));
        QCOMPARE(script->shown().last().type, MsgType::Confirmation);
        QCOMPARE(f.count(table), 1);
        // The pick closes the list with the answer Ok and leaves the row current.
        listForm.ToolButton2->trigger(); // "Обрати"
    }));
    script->modal(drive([&](QDialog&) {
        QCOMPARE(editForm.windowTitle(), captions[1]);
        QCOMPARE(rows.State(), DatasetState::Insert);
        // A code is typed only when the database does not number rows, the key has a DbEdit box,
        // and the key is not among the required fields. A typed key gets 5; a MaxPlusOne key gets
        // 999, which the data module overrides.
        if (keyKind != Key::Identity && editForm.editorOf(key) &&
            qobject_cast<DbEdit*>(editForm.editorOf(key)) &&
            std::none_of(required.begin(), required.end(),
                         [&](const Fill& r) { return r.field == key; }))
            fill(editForm, key,
                 keyKind == Key::Typed ? QStringLiteral("5") : QStringLiteral("999"));
        // Each pass expects the next unfilled field to be this one, saves to get the refusal,
        // checks that the form stayed open in insert state, and then fills the field. So
        // `required` must follow the form's own checking order.
        for (const Fill& field : required) {
            QCOMPARE(editForm.firstUnfilled(), field.field);
            // Queued answer that dismisses the error box the refused save shows.
            script->answer(mrOk);
            save(editForm);
            QCOMPARE(script->shown().last().text, message);
            QCOMPARE(script->shown().last().type, MsgType::Error);
            QVERIFY(editForm.isVisible());
            QCOMPARE(rows.State(), DatasetState::Insert);
            fill(editForm, field.field, field.text);
        }
        // After the last fill nothing is unfilled. The save then posts, closes the editor and
        // answers Ok.
        QVERIFY(editForm.firstUnfilled().isEmpty());
        save(editForm);
        QCOMPARE(editForm.Hint, FormHint::Ok);
        QVERIFY(!editForm.isVisible());
    }));
    // The list is opened in edit mode; on return its Hint carries the answer.
    listForm.Hint = FormHint::Edit;
    listForm.ShowModal();
    answered = listForm.Hint;
    QVERIFY(script->finished());
    QCOMPARE(answered, FormHint::Ok);
    switch (keyKind) {
    case Key::Typed:
        // 5 comes from the extra fill of the key; 7 from the classifiers whose key is a required
        // field.
        QVERIFY(savedKey == 5 || savedKey == 7);
        break;
    case Key::Identity:
        QVERIFY(savedKey > 0);
        break;
    case Key::MaxPlusOne:
        // The table was empty, so the largest key plus one is 1, whatever was typed.
        QCOMPARE(savedKey, 1);
        break;
    }
    // The picked row is the shared dataset's current row.
    QCOMPARE(rows.FieldByName(key).AsInteger(), savedKey);

    // This time the delete question is confirmed, so both the table and the shared dataset end up
    // empty.
    script->answer(mrOk);
    listForm.ToolButton1->trigger();
    QCOMPARE(f.count(table), 0);
    QVERIFY(rows.IsEmpty());
    // Commands on an empty list do nothing.
    listForm.ToolButton1->trigger();
    listForm.ToolButton26->trigger();
    // Confirms every queued handler and answer was used, so the two commands on the empty list
    // showed nothing.
    QVERIFY(script->finished());
}

// --- what a list answers when closed without a pick -----------------------------------

void TestTypeLists::listAnswersWhenClosed_data()
{
    // The mode goes into Hint before the list is shown; the answer is what Hint holds after the
    // close box.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("answer");
    // clears Hint when shown, no close handler
    QTest::newRow("document kinds, Select") << "TListTypeDoc"
                                            << "Select"
                                            << "";
    QTest::newRow("document kinds, no mode after a pick") << "TListTypeDoc"
                                                          << "Ok"
                                                          << "";
    // neither clears nor has a close handler: the caller's mode stays
    QTest::newRow("bases of activity, Select") << "TListTypeActivity"
                                               << "Select"
                                               << "Select";
    QTest::newRow("ownership forms, Edit") << "TListTypeFirm"
                                           << "Edit"
                                           << "Edit";
    // a close handler answers "Cancel"
    QTest::newRow("work kinds, Select") << "TListTypeWork"
                                        << "Select"
                                        << "Cancel";
    QTest::newRow("work kinds, after a pick") << "TListTypeWork"
                                              << "Ok"
                                              << "Cancel";
    QTest::newRow("units, Edit") << "TListTypeUnit"
                                 << "Edit"
                                 << "Cancel";
}

void TestTypeLists::listAnswersWhenClosed()
{
    QFETCH(QString, list);
    QFETCH(QString, mode);
    QFETCH(QString, answer);
    DirectoryFixture fx;
    // The list is given one row (key 1) so it is shown over an existing row rather than on an
    // empty table.
    auto& form = listWithRow(fx, list, 1, QStringLiteral("Один"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        // Closing with the close box leaves no pick, so the answer comes from the form's close
        // handling or from the mode left in place.
        dialog.close(); // the close box
    }));
    form.Hint = mode;
    form.ShowModal();
    QCOMPARE(form.Hint, answer);
}

// --- the edit form's close box ---------------------------------------------------------

void TestTypeLists::editorCloseBoxAnswers_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<QString>("answer");
    // The activity editor's close handler answers Cancel unless a save already set Ok. The task
    // editor has none, so an unsaved close leaves New.
    QTest::newRow("close handler, unsaved") << "TNewTypeActivity" << false << "Cancel";
    QTest::newRow("close handler, saved: Ok survives") << "TNewTypeActivity" << true << "Ok";
    QTest::newRow("no close handler, unsaved") << "TNewTypeTask" << false << "New";
    QTest::newRow("no close handler, saved") << "TNewTypeTask" << true << "Ok";
}

// Closing an unsaved editor never leaves its row pending; its answer follows its close handler.
void TestTypeLists::editorCloseBoxAnswers()
{
    QFETCH(QString, edit);
    QFETCH(bool, saveFirst);
    QFETCH(QString, answer);
    DirectoryFixture fx;
    auto& form = formNamed<DirectoryEditForm>(edit);
    Dataset& rows = form.dataset();
    // The activity editor's name box is Name_Who; the task editor's is Name.
    const QString nameField = edit == QLatin1String("TNewTypeActivity") ? QStringLiteral("Name_Who")
                                                                        : QStringLiteral("Name");
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        fill(form, nameField, QStringLiteral("Рядок"));
        // A successful save closes the editor itself; otherwise the close box is used.
        if (saveFirst)
            save(form);
        else
            dialog.close();
    }));
    // These editors work on the row the caller appends.
    rows.Append();
    form.Hint = FormHint::New;
    form.ShowModal();
    QCOMPARE(form.Hint, answer);
    // Either way the dataset is back in browse state: the unsaved insert is dropped and the saved
    // one posted, leaving zero or one row in both table and dataset.
    QCOMPARE(rows.State(), DatasetState::Browse);
    QCOMPARE(fx.f.count(rows.TableName()), saveFirst ? 1 : 0);
    QCOMPARE(rows.RecordCount(), saveFirst ? 1 : 0);
}

// The tags separate editors that work on the caller's row from those that open their own;
// openOnNewRow tells them apart by opensRow.
void TestTypeLists::minimisedEditorKeepsItsRow_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<Fill>>("typed"); // the first is looked for in the table
    const QString name = QStringLiteral("Name");
    QTest::newRow("caller's row") << "TNewTypeTask"
                                  << "TypeTask" << QList<Fill>{{name, QStringLiteral("Зйомка")}};
    QTest::newRow("caller's row, close handler")
        << "TNewTypeActivity"
        << "TypeActivity" << QList<Fill>{{QStringLiteral("Name_Who"), QStringLiteral("Статут")}};
    QTest::newRow("own row, person")
        << "TNewPeople"
        << "People" << QList<Fill>{{QStringLiteral("Family"), QStringLiteral("Д'яченко Олег")}};
    QTest::newRow("own row, firm")
        << "TNewFirm"
        << "Firm"
        << QList<Fill>{{QStringLiteral("Name_Who"), QStringLiteral("ТОВ \"Нива\"")},
                       {QStringLiteral("Name_Small"), QStringLiteral("Нива")}};
}

// Minimised and restored while the user types, a directory editor keeps its
// boxes and its row: the save writes one row with what was typed.
void TestTypeLists::minimisedEditorKeepsItsRow()
{
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QList<Fill>, typed);
    DirectoryFixture fx;
    auto& form = formNamed<DirectoryEditForm>(edit);
    Dataset& rows = form.dataset();
    // The table may already hold rows, so the save is checked as one more than this count.
    const int before = fx.f.count(table);
    QStringList shown;
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        for (const Fill& fill : typed)
            ::fill(form, fill.field, fill.text);
        // Two minimise-and-restore rounds, each followed by processEvents so the window state
        // changes are delivered before the boxes are read.
        for (int i = 0; i < 2; ++i) {
            form.showMinimized();
            QCoreApplication::processEvents();
            form.showNormal();
            QCoreApplication::processEvents();
        }
        // The boxes are read before saving, while the form still shows them.
        shown = shownTexts(form, typed);
        save(form);
    }));
    openOnNewRow(form);
    QVERIFY(script->finished());
    QCOMPARE(form.Hint, FormHint::Ok);
    QCOMPARE(shown, textsOf(typed));
    QCOMPARE(fx.f.count(table), before + 1);
    // Exactly one row carries the first typed value, so the typed row is neither lost nor written
    // twice.
    QCOMPARE(fx.f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, typed.first().field),
                        {typed.first().text}),
             1);
    QCOMPARE(rows.State(), DatasetState::Browse);
}

// Another workstation holds the write lock (in a process of its own) while
// the user saves a directory row: the save is refused with the message in
// words, the editor stays open with what was typed and nothing is written;
// once the other has committed, the same button saves it.
void TestTypeLists::editorWaitsForAnotherWorkstation()
{
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QList<Fill>, typed);
    DirectoryFixture fx;
    // The wait setting is stored for the machine and then applied to the data module's write lock,
    // before the form saves anything.
    StartupFixture::setMachineValue(QStringLiteral("LockWait"), QStringLiteral("1"));
    fx.f.dm2->applyWriteLockWait();
    auto& form = formNamed<DirectoryEditForm>(edit);
    Dataset& rows = form.dataset();
    const int before = fx.f.count(table);
    // A separate process opens the same database and holds the write lock; locked() confirms it
    // holds the lock before the user saves.
    TestSupport::HolderProcess other(fx.f.params);
    QVERIFY(other.locked());
    QStringList shown;
    QString hintAfterRefusal;
    bool openAfterRefusal = false;
    int afterRefusal = -1;
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        for (const Fill& fill : typed)
            ::fill(form, fill.field, fill.text);
        // Queued answer for the refusal box the first save shows while the lock is held.
        script->answer(mrOk); // the refusal
        save(form);
        // The state is captured right after the refusal: row count, whether the dialog is still
        // open without a result, its Hint and the boxes' texts.
        afterRefusal = fx.f.count(table);
        openAfterRefusal = dialog.isVisible() && dialog.result() == 0;
        hintAfterRefusal = form.Hint;
        shown = shownTexts(form, typed);
        // The holding process is told to commit and must reply "committed" before the same save is
        // tried again.
        QCOMPARE(other.command(QStringLiteral("commit")), QStringLiteral("committed"));
        save(form);
    }));
    openOnNewRow(form);
    QVERIFY(script->finished());
    // The refusal is checked as the second recorded message; on a mismatch its full text is
    // printed.
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QVERIFY2(script->shown().at(1).text.startsWith(
                 QStringLiteral("Інша робоча станція саме записує дані в базу")),
             qPrintable(script->shown().at(1).text));
    QCOMPARE(afterRefusal, before);
    QVERIFY(openAfterRefusal);
    QCOMPARE(hintAfterRefusal, FormHint::New);
    QCOMPARE(shown, textsOf(typed));
    QCOMPARE(form.Hint, FormHint::Ok);
    QCOMPARE(fx.f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, typed.first().field),
                        {typed.first().text}),
             1);
    QCOMPARE(rows.State(), DatasetState::Browse);
}

// --- double-click --------------------------------------------------------------------

void TestTypeLists::doubleClickFollowsMode_data()
{
    // The mode goes into the list's Hint. The last column is the editor's Hint when the
    // double-click opens it, or empty when the row is picked.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("opens"); // the editor's mode, or empty when the row is picked
    QTest::newRow("pick list in Edit mode picks") << "TListTypeDoc"
                                                  << "Edit" << false << "";
    QTest::newRow("ownership forms, Edit: change") << "TListTypeFirm"
                                                   << "Edit" << false << "Edit";
    QTest::newRow("ownership forms, Select: pick") << "TListTypeFirm"
                                                   << "Select" << false << "";
    QTest::newRow("units, Edit: change") << "TListTypeUnit"
                                         << "Edit" << false << "Edit";
    QTest::newRow("units, Select: pick") << "TListTypeUnit"
                                         << "Select" << false << "";
    QTest::newRow("units, empty: create") << "TListTypeUnit"
                                          << "Select" << true << "New";
}

void TestTypeLists::doubleClickFollowsMode()
{
    QFETCH(QString, list);
    QFETCH(QString, mode);
    QFETCH(bool, empty);
    QFETCH(QString, opens);
    DirectoryFixture fx;
    // Table and editor names follow from the list's name: "TListTypeUnit" gives "TypeUnit" and
    // "TNewTypeUnit".
    const QString table = list.mid(5);
    // Non-empty cases get one row with key 4; the empty case leaves the table empty.
    if (!empty)
        addRow(fx.f, table, 4, QStringLiteral("Штука"));
    auto& form = formNamed<DirectoryListForm>(list);
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNew") + table);
    form.dataset().Refresh();
    DialogScript script;
    QString editorMode;
    // Records the mode the editor was opened in, then cancels it with SpeedButton2Click.
    script->modal(drive([&](QDialog&) {
        editorMode = editor.Hint;
        editor.SpeedButton2Click();
    }));
    form.Hint = mode;
    // The handler is called directly on a list that is not shown, so only its choice between
    // picking and opening the editor is tested.
    form.DBGrid1DblClick();
    QCOMPARE(editorMode, opens);
    // A pick answers Ok; opening the editor leaves the list's mode as it was.
    QCOMPARE(form.Hint, opens.isEmpty() ? FormHint::Ok : mode);
    if (!opens.isEmpty())
        QCOMPARE(editor.Hint, FormHint::Cancel);
}

// --- Esc ---------------------------------------------------------------------------------

void TestTypeLists::escClosesOnlyListsWithTheAction_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("closes");
    QTest::newRow("document kinds") << "TListTypeDoc" << false;
    QTest::newRow("work kinds") << "TListTypeWork" << true;
    QTest::newRow("agreement subjects") << "TListTypeAgreement" << true;
    QTest::newRow("units") << "TListTypeUnit" << true;
}

void TestTypeLists::escClosesOnlyListsWithTheAction()
{
    QFETCH(QString, list);
    QFETCH(bool, closes);
    DirectoryFixture fx;
    // One row, with key 2, is inserted first so the list has a current row.
    auto& form = listWithRow(fx, list, 2, QStringLiteral("Два"));
    DialogScript script;
    bool stillShown = false;
    script->modal(drive([&](QDialog& dialog) {
        // Esc on the grid closes only lists that have the closing action. A list left open is then
        // closed with the close box, so ShowModal still returns.
        QTest::keyClick(form.DBGrid1, Qt::Key_Escape);
        stillShown = dialog.isVisible();
        if (stillShown)
            dialog.close();
    }));
    form.Hint = FormHint::Select;
    form.ShowModal();
    QCOMPARE(stillShown, !closes);
}

// --- single behaviours --------------------------------------------------------------------

void TestTypeLists::blanksAreNotAName()
{
    DirectoryFixture fx;
    auto& form = formNamed<DirectoryEditForm>(QStringLiteral("TNewTypeTask"));
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        // A name of three spaces is refused with the same message as an empty one.
        fill(form, QStringLiteral("Name"), QStringLiteral("   "));
        script->answer(mrOk);
        save(form);
        QCOMPARE(script->shown().last().text, kStandard);
        QVERIFY(dialog.isVisible());
        QCOMPARE(form.dataset().State(), DatasetState::Insert);
        // Cancelling drops the insert; the form answers Cancel and nothing is written.
        form.SpeedButton2Click();
    }));
    form.dataset().Append();
    form.Hint = FormHint::New;
    form.ShowModal();
    QCOMPARE(form.Hint, FormHint::Cancel);
    QCOMPARE(fx.f.count(QStringLiteral("TypeTask")), 0);
}

// A code that is already there is refused by the database: the error is
// shown, the form stays open and the row stays pending until cancelled.
void TestTypeLists::refusedPostKeepsTheForm()
{
    DirectoryFixture fx;
    // Code 9 is taken before the editor opens, so typing 9 again makes the database refuse the
    // post.
    fx.f.db->exec(QStringLiteral("INSERT INTO TypeBlank (ID_TypeBlank, Name) VALUES (9, 'Акт')"));
    auto& form = formNamed<DirectoryEditForm>(QStringLiteral("TNewTypeBlank"));
    Dataset& rows = form.dataset();
    // Refreshed so the form's dataset holds the row inserted directly.
    rows.Refresh();
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        fill(form, QStringLiteral("ID_TypeBlank"), QStringLiteral("9"));
        fill(form, QStringLiteral("Name"), QStringLiteral("Другий"));
        script->answer(mrOk);
        save(form);
        QCOMPARE(script->shown().last().type, MsgType::Error);
        QVERIFY(dialog.isVisible());
        QCOMPARE(form.Hint, FormHint::New);
        QCOMPARE(rows.State(), DatasetState::Insert);
        // The close box then cancels the pending row, leaving only the row inserted before the
        // editor opened.
        dialog.close();
    }));
    rows.Append();
    form.Hint = FormHint::New;
    form.ShowModal();
    QCOMPARE(form.Hint, FormHint::Cancel);
    QCOMPARE(rows.State(), DatasetState::Browse);
    QCOMPARE(fx.f.count(QStringLiteral("TypeBlank")), 1);
}

// "Перелік органів" shows the organs' list to pick from; the pick sets the code.
void TestTypeLists::decisionKindPicksItsOrgan()
{
    DirectoryFixture fx;
    // Two organs, codes 3 and 12, are inserted. The data module's organ table is refreshed so the
    // picker and the combo box list both.
    fx.f.db->exec(QStringLiteral("INSERT INTO TypeOrg (ID_TypeOrg, Name) VALUES (3, 'Нотаріус')"));
    fx.f.db->exec(QStringLiteral("INSERT INTO TypeOrg (ID_TypeOrg, Name) VALUES (12, 'Рада')"));
    fx.f.dm2->TbTypeOrg->Refresh();
    auto& form = formNamed<DirectoryEditForm>(QStringLiteral("TNewTypeDec"));
    auto& organs = formNamed<DirectoryListForm>(QStringLiteral("TListTypeOrg"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        QPushButton* button = form.buttonOf(QStringLiteral("ID_TypeOrg"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Перелік органів"));
        script->modal(drive([&](QDialog&) {
            // Codes show with three digits.
            QCOMPARE(organs.DBGrid1->model()->index(1, 0).data().toString(), QStringLiteral("012"));
            // The list is put on code 12 and the row picked, which closes the organs' list with
            // Ok.
            organs.dataset().Locate(QStringLiteral("ID_TypeOrg"), 12);
            organs.ToolButton2->trigger();
        }));
        // The click opens the organs' list, which the nested handler drives. When it returns, both
        // the field and the combo box must show the picked organ.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(form.dataset().FieldByName(QStringLiteral("ID_TypeOrg")).AsInteger(), 12);
        QCOMPARE(
            qobject_cast<QComboBox*>(form.editorOf(QStringLiteral("ID_TypeOrg")))->currentText(),
            QStringLiteral("Рада"));
        // Cancelled, since only the pick is under test.
        form.SpeedButton2Click();
    }));
    form.dataset().Append();
    form.Hint = FormHint::New;
    form.ShowModal();
    QCOMPARE(organs.Hint, FormHint::Ok);
}

void TestTypeLists::landPurposeRefreshesItsSecondCursor()
{
    DirectoryFixture fx;
    // A second dataset of the data module over the same table starts empty and must hold the new
    // row after the save, without being refreshed here.
    Dataset& second = *fx.f.dm2->TsTypeUses;
    QCOMPARE(second.RecordCount(), 0);
    auto& form = formNamed<DirectoryEditForm>(QStringLiteral("TNewTypeUses"));
    DialogScript script;
    script->modal(drive([&](QDialog&) {
        fill(form, QStringLiteral("Number"), QStringLiteral("02.01"));
        fill(form, QStringLiteral("Name"), QStringLiteral("Для будівництва"));
        save(form);
    }));
    form.dataset().Append();
    form.Hint = FormHint::New;
    form.ShowModal();
    QCOMPARE(second.RecordCount(), 1);
    QCOMPARE(second.FieldByName(QStringLiteral("Name")).AsString(),
             QStringLiteral("Для будівництва"));
}

// A kind that persons still use is not deleted: the user is told, the row stays.
void TestTypeLists::usedKindIsNotDeleted()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    f.db->exec(QStringLiteral("INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (1, 'Паспорт')"));
    f.db->exec(QStringLiteral("INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (2, 'Посвідка')"));
    // The person points at kind 1, so deleting kind 1 is refused while kind 2 is free.
    f.db->exec(QStringLiteral("INSERT INTO People (Family, ID_TypeDoc) VALUES ('Дем''янчук', 1)"));
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListTypeDoc"));
    Dataset& rows = list.dataset();
    rows.Refresh();
    DialogScript script;
    QVERIFY(rows.Locate(QStringLiteral("ID_TypeDoc"), 1));
    // Two Ok answers are queued: one for the delete question, one for the refusal.
    script->answer(mrOk).answer(mrOk);
    list.ToolButton1->trigger();
    QCOMPARE(script->shown().last().type, MsgType::Error);
    // The refusal names the table that still uses the kind.
    QVERIFY(script->shown().last().text.contains(QStringLiteral("People")));
    QCOMPARE(f.count(QStringLiteral("TypeDoc")), 2);
    QCOMPARE(rows.RecordCount(), 2);
    // After the refusal the dataset keeps both rows and stays on kind 1.
    QCOMPARE(rows.FieldByName(QStringLiteral("ID_TypeDoc")).AsInteger(), 1);
    // One nobody uses goes.
    QVERIFY(rows.Locate(QStringLiteral("ID_TypeDoc"), 2));
    // Only the delete question is answered this time, since the unused kind is deleted without a
    // refusal.
    script->answer(mrOk);
    list.ToolButton1->trigger();
    QCOMPARE(f.count(QStringLiteral("TypeDoc")), 1);
    QVERIFY(script->finished());
}

void TestTypeLists::usedCodeIsNotChanged_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    // Each table has one row other rows point at and one they do not. The test moves a code up by
    // 7: 1 to 8, 300001 to 300008, 21 to 28.
    QTest::addColumn<QString>("user"); // the table that refuses the change; empty: none
    QTest::newRow("document kind a person uses") << "TypeDoc"
                                                 << "ID_TypeDoc" << 1 << "People";
    QTest::newRow("document kind nobody uses") << "TypeDoc"
                                               << "ID_TypeDoc" << 2 << "";
    QTest::newRow("bank an account uses") << "Bank"
                                          << "ID_Bank" << 300001 << "BankScore";
    QTest::newRow("bank nobody uses") << "Bank"
                                      << "ID_Bank" << 300002 << "";
    QTest::newRow("region with districts") << "Area"
                                           << "ID_Area" << 32 << "Region";
    QTest::newRow("region without districts") << "Area"
                                              << "ID_Area" << 46 << "";
    // Councils point at a district by its region and its own code: the second changes.
    QTest::newRow("district with councils") << "Region"
                                            << "ID_Region" << 21 << "Advice";
    QTest::newRow("district without councils") << "Region"
                                               << "ID_Region" << 22 << "";
}

// The code of a row other rows point at is not changed, as the row is not
// deleted: the post is refused with a message and nothing is written.
void TestTypeLists::usedCodeIsNotChanged()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, code);
    QFETCH(QString, user);
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // Every table is seeded in each run, so each data row finds both its used and unused codes.
    f.db->exec(QStringLiteral("INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (1, 'Паспорт'), "
                              "(2, 'Посвідка')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, ID_TypeDoc) VALUES ('Дем''янчук', 1)"));
    f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (300001, 'Приват'), "
                              "(300002, 'Ощад')"));
    const int firm = f.addFirm(QStringLiteral("ТОВ \"Нива\""));
    f.db->exec(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) VALUES (?, "
                              "300001, '2600')"),
               {firm});
    f.db->exec(QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (32, 'Київська'), (46, "
                              "'Львівська')"));
    f.db->exec(QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (32, 21, "
                              "'Броварський'), (32, 22, 'Бориспільський')"));
    f.db->exec(QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
                              "VALUES (1, 32, 21, 1, 'Броварська')"));
    // Picks the data module's dataset for the table; any table not listed falls through to the
    // districts' dataset.
    Dataset& rows = table == QLatin1String("TypeDoc") ? *f.dm2->TbTypeDoc
                    : table == QLatin1String("Bank")  ? *f.dm1->QbBank
                    : table == QLatin1String("Area")  ? *f.dm2->TbArea
                                                      : *f.dm2->TbRegion;
    // The districts' dataset shows the districts of the area it stands on, so the area dataset is
    // put on area 32 before the districts are opened or refreshed.
    if (table == QLatin1String("Region")) { // the districts of the region the list stands on
        Dataset& regions = *f.dm2->TbArea;
        // A dataset already open is refreshed; a closed one is opened.
        regions.Active() ? regions.Refresh() : regions.Open();
        QVERIFY(regions.Locate(QStringLiteral("ID_Area"), 32));
    }
    if (rows.Active())
        rows.Refresh();
    else
        rows.Open();
    QVERIFY(rows.Locate(key, code));
    rows.Edit();
    // The new code is the old one plus 7, so it collides with no seeded row.
    rows.FieldByName(key).setAsInteger(code + 7);
    QString refused;
    // A refused post throws DbError; its text is kept for the checks below and stays empty when
    // the post goes through.
    try {
        rows.Post();
    } catch (const DbError& e) {
        refused = e.text();
    }
    // An unused code posts without an error, and exactly one row then carries the new code.
    if (user.isEmpty()) {
        QCOMPARE(refused, QString());
        QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, key), {code + 7}), 1);
        return;
    }
    // The refusal starts with the fixed text and names the table whose rows point at the code,
    // compared case-insensitively.
    QVERIFY2(refused.startsWith(QStringLiteral("Код запису не можна змінити")),
             qPrintable(refused));
    QVERIFY2(refused.contains(user, Qt::CaseInsensitive), qPrintable(refused));
    // Cancel takes the dataset out of edit mode; the table must still hold the old code and not
    // the new one.
    rows.Cancel();
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, key), {code}), 1);
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, key), {code + 7}), 0);
}

void TestTypeLists::cardsShowSubjectNames()
{
    DirectoryFixture fx;
    // Agreement subjects number their rows in the database, so only a long name is inserted.
    fx.f.db->exec(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES ('Виготовлення "
                                 "технічної документації із землеустрою')"));
    auto& list = formNamed<DirectoryListForm>(QStringLiteral("TListTypeAgreement"));
    list.dataset().Refresh();
    // The list shows one wrapped column under a "CardsTitle" label, so long subject names are
    // shown whole.
    auto* title = list.findChild<QLabel*>(QStringLiteral("CardsTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Найменування"));
    QCOMPARE(list.DBGrid1->model()->columnCount(), 1);
    QVERIFY(list.DBGrid1->wordWrap());
    QCOMPARE(list.DBGrid1->model()->index(0, 0).data().toString(),
             QStringLiteral("Виготовлення технічної документації із землеустрою"));
}

// A new row whose code box is left empty (the rest filled as the form
// asks, another row already there): where the user types the code, the
// refusal names the box by its label, never by its column, and the form
// stays open on the row; the post type's code is given as the next free one,
// as the program gives the codes it numbers itself.
void TestTypeLists::emptyCodeNamedByItsLabel()
{
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(Key, keyKind);
    QFETCH(QList<Fill>, required);
    // Only these tables' editors refuse an empty code, each naming the box by the label given
    // here. Any other classifier saves without asking for a code.
    const QHash<QString, QString> labels{
        {"TypeDoc", "Код запису"},    {"TypeFirm", "Код документу"}, {"TypeOrg", "Код документу"},
        {"TypeDec", "Код документу"}, {"TypePerson", "Код запису"},  {"TypeBlank", "Код документу"},
    };
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    if (table == QLatin1String("TypeDec")) {
        addRow(f, QStringLiteral("TypeOrg"), 3, QStringLiteral("Нотаріус"));
        f.dm2->TbTypeOrg->Refresh();
    }
    // A row with code 3 is already there; the database ignores the 3 where it numbers the rows
    // itself.
    addRow(f, table, 3, QStringLiteral("Перший"));
    auto& form = formNamed<DirectoryEditForm>(edit);
    Dataset& rows = form.dataset();
    rows.Refresh();
    // When the table is listed, one refusal is expected and its answer is queued.
    const bool refused = labels.contains(table);
    DialogScript script;
    script->modal(drive([&](QDialog& dialog) {
        for (const Fill& field : required)
            fill(form, field.field, field.field == key ? QStringLiteral("5") : field.text);
        if (refused)
            script->answer(mrOk);
        save(form);
        // Without a refusal the first save posts and closes the editor.
        if (!refused) {
            QVERIFY(!dialog.isVisible());
            return;
        }
        QCOMPARE(script->shown().last().text,
                 QStringLiteral("Поле '%1' має бути заповнене.").arg(labels.value(table)));
        QCOMPARE(script->shown().last().type, MsgType::Error);
        QVERIFY(dialog.isVisible());
        QCOMPARE(rows.State(), DatasetState::Insert);
        // After the refusal the code 5 is typed and the second save closes the editor.
        fill(form, key, QStringLiteral("5"));
        save(form);
        QVERIFY(!dialog.isVisible());
    }));
    openOnNewRow(form);
    QVERIFY(script->finished());
    QCOMPARE(form.Hint, FormHint::Ok);
    QCOMPARE(f.count(table), 2);
    const int saved = rows.FieldByName(key).AsInteger();
    // Typed and refused codes end as 5. The post types leave the box empty and get the next free
    // code: the existing row has 3, so 4.
    if (refused || keyKind == Key::Typed)
        QCOMPARE(saved, table == QLatin1String("TypeWorking") ? 4 : 5);
    // Whatever the key kind, exactly one row carries the saved key.
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, key), {saved}), 1);
}

// From the staff editor the user opens the posts' list, creates a post
// typing only its name, and picks it: the post gets the next free code, the
// staff member is saved with it.
void TestTypeLists::staffEditorAddsAPostByItsName()
{
    DirectoryFixture fx;
    JournalFixture& f = fx.f;
    // Sets up a firm, the person to be taken on, post 7, and another staff member already holding
    // post 7, so post 8 is the next free code.
    const int firm = f.addFirm(QStringLiteral("ТОВ \"Земля'Сервіс\""), QStringLiteral("21560045"));
    const int person = f.addPerson(QStringLiteral("Вакуленко Ірина"));
    addRow(f, QStringLiteral("TypeWorking"), 7, QStringLiteral("інженер"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, ID_TypeWorking) VALUES "
                              "(?, ?, 7)"),
               {firm, f.addPerson(QStringLiteral("Андрієнко Ігор"))});
    // The data module's datasets are refreshed to see the rows inserted directly.
    for (Dataset* d : {f.dm1->QbPeople, f.dm1->QbFirm, f.dm2->TbTypeWorking})
        d->Refresh();
    // The firm's dataset is put on the new firm before the staff list is opened.
    QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), firm));
    auto& staff = formNamed<DirectoryListForm>(QStringLiteral("TListWorking"));
    auto& editor = formNamed<DirectoryEditForm>(QStringLiteral("TNewWorking"));
    auto& posts = formNamed<DirectoryListForm>(QStringLiteral("TListTypeWorking"));
    auto& post = formNamed<DirectoryEditForm>(QStringLiteral("TNewTypeWorking"));
    DialogScript script;
    // The handlers nest as the dialogs do: the staff list opens the staff editor, which opens the
    // people list and then the posts' list, which opens the post editor.
    script->modal(drive([&](QDialog&) {
        script->modal(drive([&](QDialog&) {
            script->modal(drive([&](QDialog& list) {
                QCOMPARE(list.objectName(), QStringLiteral("ListPeople"));
                auto& people = static_cast<DirectoryListForm&>(list);
                QVERIFY(people.dataset().Locate(QStringLiteral("ID_People"), person));
                // Picks the person and closes the people list.
                people.ToolButton2Click();
            }));
            editor.buttonOf(QStringLiteral("ID_People"))->click();
            script->modal(drive([&](QDialog& list) {
                QCOMPARE(list.objectName(), QStringLiteral("ListTypeWorking"));
                script->modal(drive([&](QDialog&) {
                    fill(post, QStringLiteral("Name"), QStringLiteral("Геодезист"));
                    save(post);
                }));
                // ToolButton3 on the posts' list opens the post editor, where only the name is
                // typed before saving.
                posts.ToolButton3->trigger();
                QCOMPARE(posts.dataset().FieldByName(QStringLiteral("Name")).AsString(),
                         QStringLiteral("Геодезист"));
                // The new post is current after the save, so picking it returns it to the staff
                // editor.
                posts.ToolButton2Click();
            }));
            editor.buttonOf(QStringLiteral("ID_TypeWorking"))->click();
            // The new post got code 8, the one after the existing 7.
            QCOMPARE(editor.dataset().FieldByName(QStringLiteral("ID_TypeWorking")).AsInteger(), 8);
            save(editor);
        }));
        // The staff list's ToolButton3 opens the staff editor driven above; the list is then
        // closed so its modal run ends.
        staff.ToolButton3->trigger();
        staff.close();
    }));
    DirectoryForms::show(QStringLiteral("TListWorking"), QString());
    QVERIFY(script->finished());
    // The post is read back by its code and the staff member by person and post, so both saves
    // reached the database.
    QCOMPARE(
        f.value(QStringLiteral("SELECT Name FROM TypeWorking WHERE ID_TypeWorking = 8")).toString(),
        QStringLiteral("Геодезист"));
    QCOMPARE(
        f.count(QStringLiteral("Working WHERE ID_People = ? AND ID_TypeWorking = 8"), {person}), 1);
}

VORN_DB_TEST_MAIN(TestTypeLists)
#include "tst_type_lists.moc"
