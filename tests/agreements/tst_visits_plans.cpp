// Visits, the change history and calendar plans driven offscreen, on every
// engine: a visit with a new purpose and an apostrophe receiver, an empty
// purpose refused; the history of an agreement created and edited, of a
// task from either editor, and an unknown kind showing nothing; a template
// applied twice adding nothing the second time, a plan made a template
// numbered anew, a template deleted with its stages, a blank name refused.
#include "DetailsFixture.h"

#include "agreements/EdAgrPlan.h"
#include "agreements/EdAgrVisit.h"
#include "agreements/LstEvent.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbMemo.h"

#include "support/TestDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace AgreementTest;

namespace {

// The log the viewer shows for a kind, as "action|note" lines.
QStringList history(DialogScript& script, const QString& tag, QString* caption = nullptr)
{
    // The lines come from the event dataset walked while the viewer for the tag is still open, so
    // they are the rows that form loaded for that kind; the caption is read only when a pointer is
    // passed.
    QStringList lines;
    showForm<TListEvent>(script, tag, [&](TListEvent& form) {
        if (caption)
            *caption = form.lbBase->text();
        Dataset& log = *DM2()->QbEvent;
        for (log.First(); !log.Eof(); log.Next())
            lines.append(log.FieldByName(QStringLiteral("EventName")).AsString());
        // Closing the viewer inside the callback lets showForm return; the collected lines are
        // handed back after that.
        form.close();
    });
    return lines;
}

// Inserts one template row and takes its key, then writes its stages numbered from one. A braced
// list is evaluated left to right, so number * 10 sees the number already raised: three stages get
// (1, 10), (2, 20) and (3, 30) as Number and Termin.
void addPlanTemplate(JournalFixture& f, const QString& name, const QStringList& stages)
{
    const int key = f.insert(QStringLiteral("INSERT INTO ListPlan (Name) VALUES (?)"), {name},
                             QStringLiteral("ID_ListPlan"));
    int number = 0;
    for (const QString& stage : stages)
        f.db->exec(QStringLiteral("INSERT INTO ListPlanLnk (ID_ListPlan, Number, NamePlan, "
                                  "Termin) VALUES (?, ?, ?, ?)"),
                   {key, ++number, stage, number * 10});
    // The rows were written straight to the database, past the template dataset, so it is
    // refreshed to show them.
    DM1()->QbListPlan->Refresh();
}

} // namespace

class TestVisitsPlans : public QObject
{
    Q_OBJECT
private slots:
    // Runs once after every test of the class has finished.
    void cleanupTestCase() { JournalTemplate::drop(); }

    void visitWithNewPurpose();
    void visitWithoutDate();
    void emptyPurposeIsRefused();
    void staffPickedFromTheList_data();
    void staffPickedFromTheList();
    void historyOfEachKind();
    void templateAppliedTwiceAddsNothingAgain();
    void planMadeTemplateAndTemplateDeleted();
    void templateListMenus();
};

// A purpose typed in the box that is not yet in the list must be saved both as the visit's note
// and as a new visit type, with the receiver picked by a name holding an apostrophe.
void TestVisitsPlans::visitWithNewPurpose()
{
    DetailsFixture d;
    DialogScript script;
    showForm<TNewAgrVisit>(script, QStringLiteral("New"), [&](TNewAgrVisit& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Створення інформації що до візиту"));
        // The date box is switched on before the picker is set, so the picked day is the one
        // stored.
        form.pDateInput->check->setChecked(true);
        form.pDateInput->picker->setDate(QDate(2024, 4, 2));
        form.cbTypeVisit->setEditText(QStringLiteral("Консультація щодо меж"));
        choose(form.cbReg_People, QStringLiteral("Дем'яненко"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The join matches the visit to its type row, so one row here shows that the typed text became
    // a type and was also kept as the note, and that the receiver is the accountant.
    QCOMPARE(d.rows(QStringLiteral("SELECT V.Note, V.Reg_People, T.Name FROM AgrVisit V, "
                                   "TypeVisit T WHERE T.ID_TypeVisit = V.ID_TypeVisit")),
             QStringList{QStringLiteral("Консультація щодо меж|%1|Консультація щодо меж")
                             .arg(d.office.accountant)});
    QCOMPARE(d.f.value(QStringLiteral("SELECT DateInput FROM AgrVisit")).toDateTime().date(),
             QDate(2024, 4, 2));
    // A second new visit form must offer the purpose added a moment ago, and only that one.
    QStringList offered;
    showForm<TNewAgrVisit>(script, QStringLiteral("New"), [&](TNewAgrVisit& form) {
        for (int i = 0; i < form.cbTypeVisit->count(); ++i)
            offered.append(form.cbTypeVisit->itemText(i));
        form.close();
    });
    QCOMPARE(offered, QStringList{QStringLiteral("Консультація щодо меж")});
    // Opening and closing the second form without saving leaves the visit table with one record.
    QCOMPARE(DM1()->TbAgrVisit->RecordCount(), 1);
}

// "Список представників" shows the executor's staff; a person picked there is
// the visit's receiver, shown in the box and saved; a list left without a pick
// changes nothing.
void TestVisitsPlans::staffPickedFromTheList_data()
{
    // One run accepts the staff list after the accountant is located, the other cancels it with
    // the same record located.
    QTest::addColumn<bool>("picked");
    QTest::newRow("picked") << true;
    QTest::newRow("left without a pick") << false;
}

void TestVisitsPlans::staffPickedFromTheList()
{
    QFETCH(bool, picked);
    DetailsFixture d;
    // The form looked up by the name TListWorking comes up as StandIn<30>, so the modal run below
    // is answered by this script rather than by a user.
    FormRegistry::registerName<StandIn<30>>(QStringLiteral("TListWorking"));
    DialogScript script;
    showForm<TNewAgrVisit>(script, QStringLiteral("New"), [&](TNewAgrVisit& form) {
        form.cbTypeVisit->setEditText(QStringLiteral("Дзвінок"));
        // The handler plays the list's part: it opens the staff dataset if needed, leaves it on
        // the accountant, and reports the choice both through Hint and through the dialog result.
        script->modal([&](QDialog& dialog) {
            auto& list = static_cast<TForm&>(dialog);
            Dataset& staff = *DM1()->TbWorking;
            if (!staff.Active())
                staff.Open();
            staff.Locate(QStringLiteral("ID_People"), d.office.accountant);
            list.Hint = picked ? QStringLiteral("Ok") : QStringLiteral("Cancel");
            return int(picked ? QDialog::Accepted : QDialog::Rejected);
        });
        // The button opens the staff list; its answer is checked right after, before the visit is
        // saved.
        QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
        const Field& receiver = DM1()->TbAgrVisit->FieldByName(QStringLiteral("Reg_People"));
        // With no pick the receiver field reads 0, the box shows no name, and the saved column
        // later comes back as empty text.
        QCOMPARE(receiver.AsInteger(), picked ? d.office.accountant : 0);
        QCOMPARE(form.cbReg_People->currentText(),
                 picked ? QStringLiteral("Дем'яненко") : QString());
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(d.text(QStringLiteral("SELECT Reg_People FROM AgrVisit")),
             picked ? QString::number(d.office.accountant) : QString());
}

// A visit whose date box is cleared is stored without a date.
void TestVisitsPlans::visitWithoutDate()
{
    DetailsFixture d;
    DialogScript script;
    showForm<TNewAgrVisit>(script, QStringLiteral("New"), [&](TNewAgrVisit& form) {
        QVERIFY(form.pDateInput->check->isChecked()); // a new visit is dated today
        form.pDateInput->check->setChecked(false);
        form.cbTypeVisit->setEditText(QStringLiteral("Дзвінок"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        // Saving may already have closed the form; it is closed here only if it is still shown, so
        // the callback always ends with the form gone.
        if (form.isVisible())
            form.close();
    });
    QVERIFY(script->finished());
    // No message appears, so a visit with no date is not refused.
    QVERIFY(messages(script).isEmpty());
    QCOMPARE(d.rows(QStringLiteral("SELECT Note FROM AgrVisit WHERE DateInput IS NULL")),
             QStringList{QStringLiteral("Дзвінок")});
}

void TestVisitsPlans::emptyPurposeIsRefused()
{
    DetailsFixture d;
    DialogScript script;
    showForm<TNewAgrVisit>(script, QStringLiteral("New"), [&](TNewAgrVisit& form) {
        // The answer is queued before the click so the warning box raised by the refused save is
        // dismissed without a user.
        script->answer(mrOk);
        // Two spaces count as an empty purpose.
        form.cbTypeVisit->setEditText(QStringLiteral("  "));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList{QStringLiteral("Перед тем, як зберегти необхідно "
                                                          "заповнити поле \"Ціль візиту\" !")});
    // A refused save writes neither the visit nor a visit type for the blank text.
    QCOMPARE(d.f.count(QStringLiteral("AgrVisit")), 0);
    QCOMPARE(d.f.count(QStringLiteral("TypeVisit")), 0);
}

// An agreement created and then edited shows both events; the two task
// kinds show each other's events; an unknown kind shows no row of anyone.
void TestVisitsPlans::historyOfEachKind()
{
    DetailsFixture d;
    TDM1& dm1 = *DM1();
    Dataset& journal = *dm1.QbAgreement;
    // The agreement is posted once as new and once more after an edit, so the log should hold one
    // creation and one change.
    journal.Append();
    journal.FieldByName(QStringLiteral("Reg_Firm")).setAsInteger(d.office.firm);
    journal.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("Д'яченко"));
    journal.Post();
    journal.Edit();
    journal.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("Д'яченко О."));
    journal.Post();
    DialogScript script;
    QString caption;
    QCOMPARE(history(script, QStringLiteral("agreement"), &caption),
             (QStringList{QStringLiteral("створення"), QStringLiteral("зміна")}));
    // The viewer's caption names the kind it was opened for.
    QCOMPARE(caption, QStringLiteral("рахунки/угоди/акты"));
    // This tag gets an empty log even though the agreement's events exist.
    QVERIFY(history(script, QStringLiteral("mgruser")).isEmpty());

    Dataset& tasks = *dm1.TbAgrTask;
    tasks.Append();
    tasks.FieldByName(QStringLiteral("NameTypeTask")).setAsString(QStringLiteral("Зйомка"));
    tasks.Post();
    // The key is read after Post, once the new task row has one.
    const QVariant task = tasks.FieldByName(QStringLiteral("ID_AgrTask")).Value();
    // The task is tied to the accountant straight in the database, and the user's task list is
    // refreshed so that it can find the task for him.
    d.f.db->exec(QStringLiteral("UPDATE AgrTask SET ID_People = ? WHERE ID_AgrTask = ?"),
                 {d.office.accountant, task});
    dm1.QbTaskUser->Refresh();
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), d.office.accountant));
    // The edit goes through the user's task dataset instead of the one that created the task, so
    // each tag below must show events written from the other editor.
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), task));
    dm1.QsAgrTask->Edit();
    dm1.QsAgrTask->FieldByName(QStringLiteral("Summ")).setAsFloat(50);
    dm1.QsAgrTask->Post();
    const QStringList both{QStringLiteral("створення"), QStringLiteral("зміна")};
    QCOMPARE(history(script, QStringLiteral("agrtask")), both);
    QCOMPARE(history(script, QStringLiteral("agrtask_sql")), both);
    QVERIFY(script->finished());
}

// The same template applied twice: the second time adds nothing; a stage
// named as one present in other letter case is not added.
void TestVisitsPlans::templateAppliedTwiceAddsNothingAgain()
{
    DetailsFixture d;
    // The template has three stages with Termin 10, 20 and 30, while the agreement already has
    // stage 1 holding the first stage's name in capitals and no Termin.
    addPlanTemplate(d.f, QStringLiteral("Межування"),
                    {QStringLiteral("Польові роботи"), QStringLiteral("Камеральні роботи"),
                     QStringLiteral("Погодження д'Ержгеокадастру")});
    d.f.db->exec(QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, Number, NamePlan) VALUES (?, "
                                "1, 'ПОЛЬОВІ РОБОТИ')"),
                 {d.agreement});
    DM1()->TbAgrPlan->Refresh();
    DialogScript script;
    // Each pass queues its own handler for its ShowModal; the list is opened to select, and after
    // the click it must report Ok in Hint.
    for (int time = 0; time < 2; ++time) {
        script->modal([](QDialog& dialog) {
            auto& list = static_cast<TListPlan&>(dialog);
            QTest::mouseClick(list.ToolButton2, Qt::LeftButton);
            return list.result();
        });
        TListPlan& list = FormRegistry::get<TListPlan>();
        list.Hint = QStringLiteral("Select");
        list.ShowModal();
        QCOMPARE(list.Hint, QStringLiteral("Ok"));
        const int added = AgreementDetails::addStagesFromTemplate(*DM1());
        // The first pass adds only the two stages whose names are not yet in the plan, whatever
        // their letter case; the second pass finds all three present and adds none.
        QCOMPARE(added, time == 0 ? 2 : 0);
    }
    QVERIFY(script->finished());
    // The stage already present keeps its number, its capitals and its empty Termin; the two added
    // ones follow as 2 and 3 and carry the template's Termin of 20 and 30.
    QCOMPARE(
        d.rows(QStringLiteral("SELECT Number, NamePlan, Termin FROM AgrPlan ORDER BY Number")),
        (QStringList{QStringLiteral("1|ПОЛЬОВІ РОБОТИ|"), QStringLiteral("2|Камеральні роботи|20"),
                     QStringLiteral("3|Погодження д'Ержгеокадастру|30")}));
}

// A plan of stages 3, 5, 9 becomes template stages 1, 2, 3; a template name
// of blanks is refused; deleting a template deletes its stages.
void TestVisitsPlans::planMadeTemplateAndTemplateDeleted()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    // Stages 3, 5 and 9 are written with a Termin equal to their number, so the copy can be
    // checked both for new numbers and for kept Termin values.
    for (int number : {3, 5, 9})
        f.db->exec(QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, Number, NamePlan, Termin) "
                                  "VALUES (?, ?, ?, ?)"),
                   {d.agreement, number, QStringLiteral("Етап %1").arg(number), number});
    TDM1& dm1 = *DM1();
    dm1.TbAgrPlan->Refresh();
    DialogScript script;
    // A new template record is appended before the form opens, so the form fills that record.
    dm1.QbListPlan->Append();
    showForm<TNewPlan>(script, QStringLiteral("New"), [&](TNewPlan& form) {
        script->answer(mrOk);
        form.dbName->setFocus();
        // Three blanks are typed and the save is refused: the warning is answered by the queued
        // mrOk and the form must still be shown.
        TestSupport::typeText(form.dbName, QStringLiteral("   "));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        // Selecting the field first makes the real name replace the blanks instead of being added
        // to them.
        form.dbName->selectAll();
        TestSupport::typeText(form.dbName, QStringLiteral("З плану"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList{QStringLiteral("Перед збереженням необхідно заповнити "
                                                          "поле \"Назва календарного плану\" !")});
    // After the template is saved, the plan's stages are copied into it; the expected rows show
    // them numbered 1, 2, 3 in their old order with Termin kept.
    AgreementDetails::addTemplateStagesFromPlan(dm1);
    QCOMPARE(d.rows(QStringLiteral("SELECT L.Number, L.NamePlan, L.Termin FROM ListPlanLnk L, "
                                   "ListPlan P WHERE P.ID_ListPlan = L.ID_ListPlan AND P.Name = "
                                   "'З плану' ORDER BY L.Number")),
             (QStringList{QStringLiteral("1|Етап 3|3"), QStringLiteral("2|Етап 5|5"),
                          QStringLiteral("3|Етап 9|9")}));

    // The queued answer confirms the deletion.
    script->answer(mrOk);
    TListPlan& list = FormRegistry::get<TListPlan>();
    // With the list serving the templates grid, the delete command removes the template, and the
    // counts show its stages went with it.
    list.serveStages(false);
    list.deleteClick();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("ListPlan")), 0);
    QCOMPARE(f.count(QStringLiteral("ListPlanLnk")), 0);
}

// Each grid of the template list has its pop-up menu; the templates' one picks
// with Enter, and the menu's commands serve the grid it was opened on.
void TestVisitsPlans::templateListMenus()
{
    DetailsFixture d;
    addPlanTemplate(d.f, QStringLiteral("Межування"), {QStringLiteral("Польові роботи")});
    DialogScript script;
    QStringList templatesMenu, stagesMenu;
    // Both flags start at the opposite of what is expected, so the checks pass only if the handler
    // ran and read the list's state.
    bool servesStages = false, servesTemplates = true;
    script->modal([&](QDialog& dialog) {
        auto& list = static_cast<TListPlan&>(dialog);
        // Separators are left out of the templates menu, and each command is recorded with its
        // shortcut; the stages menu keeps only its commands' text.
        for (QAction* a : list.PopupMenu1->actions())
            if (!a->isSeparator())
                templatesMenu.append(a->text() + u'|' + a->shortcut().toString());
        for (QAction* a : list.PopupMenu2->actions())
            stagesMenu.append(a->text());
        // Asking for the pop-up on a grid switches which grid the list serves; each menu is hidden
        // again, and only that switch is read.
        emit list.DBGrid2->customContextMenuRequested(QPoint(5, 5));
        list.PopupMenu2->hide();
        servesStages = list.servesStages();
        emit list.DBGrid1->customContextMenuRequested(QPoint(5, 5));
        list.PopupMenu1->hide();
        servesTemplates = !list.servesStages();
        // Picking from the menu ends the modal run, and the list's result is returned to
        // ShowModal.
        list.N4->trigger(); // "Обрати"
        return list.result();
    });
    TListPlan& list = FormRegistry::get<TListPlan>();
    list.Hint = QStringLiteral("Select");
    list.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(templatesMenu,
             (QStringList{QStringLiteral("Створити|Ctrl+N"), QStringLiteral("Змінити|Ctrl+E"),
                          QStringLiteral("Видалити|Ctrl+D"), QStringLiteral("Обрати|Return")}));
    QCOMPARE(stagesMenu, (QStringList{QStringLiteral("Створити"), QStringLiteral("Змінити"),
                                      QStringLiteral("Видалити")}));
    QVERIFY(servesStages);
    QVERIFY(servesTemplates);
    // Picking through the menu leaves Ok in Hint, just as a pick by the toolbar button does.
    QCOMPARE(list.Hint, QStringLiteral("Ok"));
}

VORN_DB_TEST_MAIN(TestVisitsPlans)
#include "tst_visits_plans.moc"
