/*
 * Tests the agreement editor's detail pages against a seeded journal. It checks that each grid
 * lists only the current agreement's rows, and that an add command on a new agreement saves that
 * agreement first. It also checks that each page's change, delete and double-click commands run a
 * row editor and a confirmation, and that document and work templates add rows once and can be
 * built from existing rows. Each test inserts rows directly through SQL, calls f.start(), locates
 * the agreement in QbAgreement and opens the editor through a DialogScript. The script's queued
 * modal handlers and answers are used up in the order the triggered commands raise dialogs, and
 * script->finished() afterwards confirms that every queued step was used before the database is
 * read back.
 */
#include "tst_agreement_pages.h"

namespace {

// An editor of another part: it appends or edits the row as the real one
// would, writes `value` into `field` and saves.
std::function<int(QDialog&)> editRow(Dataset* TDM1::*rows, bool opensRow, const QString& field,
                                     const QVariant& value, QString* mode = nullptr)
{
    // The handler captures the form's Hint into *mode before overwriting it with "Ok", so the
    // caller learns whether the code under test opened the row editor as "New" or "Edit".
    return [=](QDialog& form) {
        auto& editor = static_cast<TForm&>(form);
        if (mode)
            *mode = editor.Hint;
        Dataset& data = *(DM1()->*rows);
        // Only when opensRow is set does the handler itself call Append (for "New") or Edit;
        // otherwise no state change is made here and the value is written and posted in whatever
        // state the dataset is in when the form is shown.
        if (opensRow)
            editor.Hint == QLatin1String("New") ? data.Append() : data.Edit();
        data.FieldByName(field).setValue(value);
        data.Post();
        editor.Hint = QStringLiteral("Ok");
        return int(mrOk);
    };
}

} // namespace

// Every page lists the rows of the agreement in the editor, and only those.
void TestAgreementPages::detailPagesFollowTheAgreement()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int first = addAgreement(f, office, QStringLiteral("1"));
    const int second = addAgreement(f, office, QStringLiteral("2"));
    // The first agreement gets two rows in every detail table and the second gets one; labels are
    // "<agreement>-<i>", so with first = 5 the rows read "5-0" and "5-1", which ties every shown
    // value to its owner.
    for (const auto& [agreement, count] : {std::pair{first, 2}, std::pair{second, 1}})
        for (int i = 0; i < count; ++i) {
            const QString label = QStringLiteral("%1-%2").arg(agreement).arg(i);
            f.db->exec(
                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
                {agreement, label});
            // Right-holder and visit rows are given a date, the same columns detailCommands fills
            // for these two tables.
            f.db->exec(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, NameUser, DateFirst) "
                                      "VALUES (?, ?, ?)"),
                       {agreement, label, QDate(2024, 1, 1).startOfDay()});
            f.db->exec(QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, NamePlan) VALUES (?, ?)"),
                       {agreement, label});
            f.db->exec(
                QStringLiteral("INSERT INTO AgrTask (ID_Agreement, NameTypeTask) VALUES (?, ?)"),
                {agreement, label});
            f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, NameTypeWork) VALUES "
                                      "(?, ?)"),
                       {agreement, label});
            addDocument(f, agreement, label, 0);
            f.db->exec(QStringLiteral("INSERT INTO AgrVisit (ID_Agreement, Note, DateInput, "
                                      "ID_TypeVisit) VALUES (?, ?, ?, 1)"),
                       {agreement, label, QDate(2024, 1, 1).startOfDay()});
        }
    // The payment row is created on its own and linked only to the first agreement through
    // AgrPayLnk, so the payment grid must show it for the first agreement and nothing for the
    // second.
    const int payment = f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate) "
                                                "VALUES (?, ?, ?)"),
                                 {QStringLiteral("П-1"), 300.0, QDate(2024, 1, 5).startOfDay()},
                                 QStringLiteral("ID_AgrPay"));
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {payment, first});
    f.start();
    DialogScript script;
    QList<QStringList> shown;
    // Both agreements are opened in turn within one script; each editor is closed with
    // SpeedButton2 after its grids are read, so shown[0] belongs to first and shown[1] to second.
    for (int agreement : {first, second}) {
        QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), agreement));
        openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
            QStringList pages;
            // Each entry is one grid's visible values of the named column joined by commas, in the
            // same page order as the expected lists below.
            pages << columnShown(editor.DBGridObject, QStringLiteral("Address")).join(u',')
                  << columnShown(editor.DBGridUser, QStringLiteral("NameUser")).join(u',')
                  << columnShown(editor.DBGridPlan, QStringLiteral("NamePlan")).join(u',')
                  << columnShown(editor.DBGrid2, QStringLiteral("NameTypeTask")).join(u',')
                  << columnShown(editor.DBGridService, QStringLiteral("NameTypeWork")).join(u',')
                  << columnShown(editor.DBGridDoc, QStringLiteral("NOTE")).join(u',')
                  << columnShown(editor.DBGridVisit, QStringLiteral("Note")).join(u',')
                  << columnShown(editor.DBGridPayment, QStringLiteral("Number")).join(u',');
            shown << pages;
            QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        });
    }
    QVERIFY(script->finished());
    // For first = 5 and second = 6 these are "5-0,5-1" and "6-0"; seven pages must match, and the
    // eighth is the payment page.
    const QString a = QStringLiteral("%1-0,%1-1").arg(first);
    const QString b = QStringLiteral("%1-0").arg(second);
    QCOMPARE(shown[0], (QStringList{a, a, a, a, a, a, a, "П-1"}));
    // An empty string stands for a payment grid with no rows, since joining an empty list gives
    // "".
    QCOMPARE(shown[1], (QStringList{b, b, b, b, b, b, b, ""}));
    QVERIFY(!f.dm1->TaPayment->Active()); // open only while the editor shows
}

// An add command saves a new agreement first and stops when that fails; an
// agreement opened for a change is not saved by it.
void TestAgreementPages::addingSavesANewAgreementFirst()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QString mode;
    // A new agreement is opened; the first add attempt happens before any person is named.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        // One OK answer is queued for the save's message; no row-editor handler is queued yet, so
        // the first trigger must not reach the plot editor.
        script->answer(mrOk); // the save's check; no plot editor opens
        command(editor.PopupObject, 0)->trigger();
        QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
        // Once a person is named, the same add command saves the agreement and then opens the
        // queued plot editor, which records its mode.
        namePerson(editor, QString(), QStringLiteral("Гончар"));
        // opensRow is false: the plot editor is expected to be opened by the code under test with
        // the row already appended.
        script->modal(editRow(&TDM1::TbAgrObject, false, QStringLiteral("Address"),
                              QStringLiteral("с. Гора, вул. Польова, 3"), &mode));
        command(editor.PopupObject, 0)->trigger();
        QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
        // After the save the agreement dataset is back in Browse state, not left in insert.
        QCOMPARE(DM1()->QbAgreement->State(), DatasetState::Browse);
        // Cancelling the editor now keeps the saved agreement and its plot.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The plot editor was opened in "New" mode.
    QCOMPARE(mode, QStringLiteral("New"));
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 1);
    const int id = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement")).toInt();
    // The plot row carries the ID of the agreement the add command saved.
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Agreement FROM AgrObject")).toInt(), id);
    // Exactly one journal event is recorded across the save and the plot add.
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    // The agreement is reopened for a change: Sum_Full is retyped, a task is added, and the editor
    // is cancelled.
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        retype(editor.dbSum_Full, QStringLiteral("999"));
        script->modal(editRow(&TDM1::TbAgrTask, false, QStringLiteral("NameTypeTask"),
                              QStringLiteral("Зйомка")));
        command(editor.PopupTask, 0)->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrTask WHERE ID_Agreement = ?"), {id}), 1);
    // The task was stored, but the retyped sum was not, which shows the add command did not save
    // an agreement opened for a change.
    QVERIFY(agreementValue(f, QStringLiteral("Sum_Full"), id).isNull());
}

// Each page's change and delete commands, the delete question with the row's
// value, and the double click: a change with rows, else an add.
void TestAgreementPages::detailCommands_data()
{
    // Each row gives the detail table, the column the row editor writes, the page index into the
    // dataset, popup and grid arrays of detailCommands, and the expected delete question prefix.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("question");
    // Only the visit row uses this value; it is the DateInput bound below, formatted as the
    // question shows it.
    QTest::addColumn<QString>("answer"); // the value a visit's question names
    QTest::newRow("plots") << "AgrObject"
                           << "Address" << 0
                           << "Ви впевнені, що бажаєте видалити об`єкт, який знаходиться за "
                              "адресою - "
                           << "вул. Лісова, 1";
    QTest::newRow("right holders")
        << "AgrUser"
        << "NameUser" << 1 << "Ви впевнені, що бажаєте видалити суб`єкт права - "
        << "вул. Лісова, 1";
    QTest::newRow("tasks") << "AgrTask"
                           << "NameTypeTask" << 3 << "Ви впевнені, що бажаєте видалити завдання - "
                           << "вул. Лісова, 1";
    QTest::newRow("work progress")
        << "AgrService"
        << "NameTypeWork" << 4 << "Ви впевнені, що бажаєте видалити виконання робіт - "
        << "вул. Лісова, 1";
    QTest::newRow("visits") << "AgrVisit"
                            << "Note" << 6
                            << "Ви впевнені, що бажаєте видалити "
                               "візит від "
                            << "01.02.2024";
}

// One row is inserted, changed through the change command (popup item 1), then changed again by a
// double click. The delete command (popup item 2) is then cancelled and confirmed, and both
// commands run once more with the table empty.
void TestAgreementPages::detailCommands()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, page);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // The dates the two tables require.
    const bool visit = table == QLatin1String("AgrVisit");
    const bool holder = table == QLatin1String("AgrUser");
    const QString extra = visit    ? QStringLiteral(", ID_TypeVisit, DateInput")
                          : holder ? QStringLiteral(", DateFirst")
                                   : QString();
    const QString values = visit    ? QStringLiteral(", 1, ?")
                           : holder ? QStringLiteral(", ?")
                                    : QString();
    QVariantList binds{id, QStringLiteral("вул. Лісова, 1")};
    // The visit type is a literal in the SQL, so each of the two dated tables needs exactly one
    // extra bound value, the date 2024-02-01.
    if (!extra.isEmpty())
        binds << QDate(2024, 2, 1).startOfDay();
    f.db->exec(QStringLiteral("INSERT INTO %1 (ID_Agreement, %2%3) VALUES (?, ?%4)")
                   .arg(table, column, extra, values),
               binds);
    f.start();
    // Indexed by page, in the same order as the popups and grids below, so page 6 selects
    // TbAgrVisit, PopupVisit and DBGridVisit together.
    Dataset* TDM1::*const datasets[] = {&TDM1::TbAgrObject, &TDM1::TbAgrUser,    &TDM1::TbAgrPlan,
                                        &TDM1::TbAgrTask,   &TDM1::TbAgrService, &TDM1::TbAgrDoc,
                                        &TDM1::TbAgrVisit};
    // Only the right-holder and visit editors are given opensRow, so only there does the handler
    // call Append or Edit itself.
    const bool opensRow = page == 1 || page == 6;
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QString mode, doubleClickMode;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        QMenu* popups[] = {editor.PopupObject, editor.PopupUser,    editor.PopupPlan,
                           editor.PopupTask,   editor.PopupService, editor.PopupDoc,
                           editor.PopupVisit};
        DbGrid* grids[] = {editor.DBGridObject, editor.DBGridUser,    editor.DBGridPlan,
                           editor.DBGrid2,      editor.DBGridService, editor.DBGridDoc,
                           editor.DBGridVisit};
        // The change command opens the row editor, which writes "змінено" and saves; mode must
        // come back as "Edit".
        script->modal(editRow(datasets[page], opensRow, column, QStringLiteral("змінено"), &mode));
        command(popups[page], 1)->trigger();
        // A double click on a grid that has a row is a change, so doubleClickMode must also be
        // "Edit", and the value becomes "двічі".
        script->modal(
            editRow(datasets[page], opensRow, column, QStringLiteral("двічі"), &doubleClickMode));
        doubleClickGrid(grids[page]);
        // The delete question is answered Cancel first, which must keep the row, then OK, which
        // must remove it.
        script->answer(mrCancel);
        command(popups[page], 2)->trigger();
        QCOMPARE(f.count(table), 1);
        script->answer(mrOk);
        command(popups[page], 2)->trigger();
        QCOMPARE(f.count(table), 0);
        // Nothing to change or delete: no question, no editor.
        command(popups[page], 1)->trigger();
        command(popups[page], 2)->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(mode, QStringLiteral("Edit"));
    QCOMPARE(doubleClickMode, QStringLiteral("Edit"));
    // The value after both changes; a visit is named by its date.
    const QString named = table == QLatin1String("AgrVisit") ? answer : QStringLiteral("двічі");
    // The fourth shown text is the confirmed delete question, built as prefix + named value + "
    // ?".
    QCOMPARE(script->shownTexts().at(3), question + named + QStringLiteral(" ?"));
    QCOMPARE(script->shown().at(3).type, MsgType::Confirmation);
}

// A template applied twice adds its rows once; a template made from the
// agreement's rows lists them.
void TestAgreementPages::templates()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // Two blank types and one work type are seeded for the template lines to refer to.
    f.db->exec(QStringLiteral("INSERT INTO TypeBlank (ID_TypeBlank, Name) VALUES (1, ?), (2, ?)"),
               {QStringLiteral("Паспорт"), QStringLiteral("Акт")});
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (4, ?)"),
               {QStringLiteral("Зйомка")});
    const int docs = f.insert(QStringLiteral("INSERT INTO ListDoc (Name) VALUES (?)"),
                              {QStringLiteral("Відведення")}, QStringLiteral("ID_ListDoc"));
    // The document template has two lines, of blank types 1 and 2, numbered 1 and 2.
    f.db->exec(QStringLiteral("INSERT INTO ListDocLnk (ID_ListDoc, ID_TypeBlank, Number, "
                              "NameBlank) VALUES (?, 1, 1, ?), (?, 2, 2, ?)"),
               {docs, QStringLiteral("Копія паспорта"), docs, QStringLiteral("Акт меж")});
    const int works = f.insert(QStringLiteral("INSERT INTO ListWork (Name) VALUES (?)"),
                               {QStringLiteral("Зйомка")}, QStringLiteral("ID_ListWork"));
    // The work template has one line with work type 4, NameWork "Зйомка ділянки" and a Termin of
    // 10.
    f.db->exec(QStringLiteral("INSERT INTO ListWorkLnk (ID_ListWork, ID_TypeWork, Number, "
                              "NameWork, Termin) VALUES (?, 4, 1, ?, 10)"),
               {works, QStringLiteral("Зйомка ділянки")});
    // An existing type-2 document is added so the template has one line the agreement already
    // holds.
    addDocument(f, id, QStringLiteral("вже є"), 0, 2);
    // Reg_People is set to the office accountant; the work row added from the template is expected
    // to carry that person's name.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Reg_People = ? WHERE ID_Agreement = ?"),
               {office.accountant, id});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    const auto pickDocs = [&] { DM1()->QbListDoc->Locate(QStringLiteral("ID_ListDoc"), docs); };
    const auto pickWorks = [&] { DM1()->QbListWork->Locate(QStringLiteral("ID_ListWork"), works); };
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Each template command uses one pickRow handler that locates the seeded template; two are
        // queued because the command runs twice.
        script->modal(pickRow(pickDocs)).modal(pickRow(pickDocs));
        editor.nDocFromTemplate->trigger();
        editor.nDocFromTemplate->trigger();
        script->modal(pickRow(pickWorks)).modal(pickRow(pickWorks));
        editor.nWorkFromTemplate->trigger();
        editor.nWorkFromTemplate->trigger();
        // The template editor opened by nDocTemplate names the new template and posts it.
        script->modal([](QDialog& form) {
            auto& editorOfTemplate = static_cast<TForm&>(form);
            DM1()
                ->QbListDoc->FieldByName(QStringLiteral("Name"))
                .setAsString(QStringLiteral("Нова"));
            DM1()->QbListDoc->Post();
            editorOfTemplate.Hint = QStringLiteral("Ok");
            return int(mrOk);
        });
        editor.nDocTemplate->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QSqlQuery added = f.db->query(
        QStringLiteral(
            "SELECT ID_TypeBlank, NOTE FROM AgrDoc WHERE ID_Agreement = ? ORDER BY ID_TypeBlank"),
        {id});
    QStringList rows;
    while (added.next())
        rows << added.value(0).toString() + u' ' + added.value(1).toString();
    // Only the type-1 line was added, once, despite two applications; the type-2 line was skipped
    // because the agreement already had a type-2 document, which keeps its own note.
    QCOMPARE(rows, (QStringList{"1 Копія паспорта", "2 вже є"}));
    QSqlQuery service = f.db->query(
        QStringLiteral("SELECT ID_TypeWork, NOTE, NameTypeWork, Termin, NamePeople, ID_People FROM "
                       "AgrService WHERE ID_Agreement = ?"),
        {id});
    QVERIFY(service.next());
    // NOTE and NameTypeWork both take the template line's NameWork, Termin comes from the line,
    // and NamePeople is the Reg_People person's name.
    QCOMPARE(service.value(1).toString(), QStringLiteral("Зйомка ділянки"));
    QCOMPARE(service.value(2).toString(), QStringLiteral("Зйомка ділянки"));
    QCOMPARE(service.value(3).toInt(), 10);
    QCOMPARE(service.value(4).toString(), QStringLiteral("Дем'яненко"));
    // A single work row shows that the second application added nothing.
    QVERIFY(!service.next());
    const int made = f.value(QStringLiteral("SELECT ID_ListDoc FROM ListDoc WHERE Name = ?"),
                             {QStringLiteral("Нова")})
                         .toInt();
    QVERIFY(made > 0);
    QSqlQuery lines = f.db->query(QStringLiteral("SELECT ID_TypeBlank, NameBlank FROM ListDocLnk "
                                                 "WHERE ID_ListDoc = ? ORDER BY Number"),
                                  {made});
    rows.clear();
    // Each line holds the blank type and that type's name from TypeBlank, not the document's note,
    // so the type-2 document gives "2 Акт" although its note is "вже є".
    while (lines.next())
        rows << lines.value(0).toString() + u' ' + lines.value(1).toString();
    // One line for each document, in the documents' order.
    QCOMPARE(rows, (QStringList{"2 Акт", "1 Паспорт"}));
}
