// The task and service editors driven offscreen: the sums by percent as a
// table, a task saved with its employee found by an apostrophe surname and
// its change logged, a task refused without an employee, the twin of the
// main window's task page showing the task's agreement, and a service under
// a task of another agreement than the journal's, on every engine.
#include "DetailsFixture.h"

#include "agreements/EdAgrTask.h"
#include "platform/text/Money.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"

#include "support/TestDatabase.h"

#include <QCheckBox>

using namespace AgreementTest;
using namespace AgreementDetails;

namespace {

// Adds a task kind under the fixed key 1 and refreshes DM2's TbTypeTask, so the editors' task-kind
// box can offer "Зйомка". The raw inserts below use ID_TypeTask = 1 to match this return value.
// Call it once per fixture.
int addTaskKind(JournalFixture& f)
{
    f.db->exec(QStringLiteral("INSERT INTO TypeTask (ID_TypeTask, Name) VALUES (1, 'Зйомка')"));
    DM2()->TbTypeTask->Refresh();
    return 1;
}

} // namespace

// Drives the task editors and the two percent helpers against a fresh journal. Each slot builds
// its own DetailsFixture, so rows written in one slot are not seen by the next.
class TestTasks : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void sumsByPercent_data();
    void sumsByPercent();
    void taskSavedAndLogged();
    void percentOfATinyAgreementShownWhole();
    void taskWithoutEmployeeIsRefused();
    void employeePageTwins();
    void serviceSumShownForPercent();
};

// Worked rows for the percent helpers. 150 of 1000 is 15 %, and 20 % of 1000 is 200. 125 of 1000
// is 12.5 %, shown as 12, while 135 of 1000 is 13.5 %, shown as 14: halves round to the even
// neighbour. 7 % of 1234.57 is 86.4199, kept as 86.42.
void TestTasks::sumsByPercent_data()
{
    QTest::addColumn<double>("agreementSum");
    QTest::addColumn<double>("taskSum");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("typedPercent");
    QTest::addColumn<double>("sumForTyped"); // -1: none
    QTest::newRow("20 of 1000") << 1000.0 << 150.0 << 15.0 << 20.0 << 200.0;
    QTest::newRow("half to even down") << 1000.0 << 125.0 << 12.0 << 2.5 << 25.0;
    QTest::newRow("half to even up") << 1000.0 << 135.0 << 14.0 << 3.0 << 30.0;
    QTest::newRow("kopecks") << 1234.57 << 0.0 << 0.0 << 7.0 << 86.42;
    // A zero agreement sum has a percent of 0 and gives no sum for any typed percent. Likewise, a
    // typed percent of 0 gives no sum.
    QTest::newRow("no agreement sum") << 0.0 << 150.0 << 0.0 << 20.0 << -1.0;
    QTest::newRow("no percent") << 1000.0 << 0.0 << 0.0 << 0.0 << -1.0;
    // 100000000 of 0.01 is 10^10 times the agreement, or 10^12 per cent. This is far past the
    // 32-bit integer range.
    QTest::newRow("beyond 32 bits") << 0.01 << 100000000.0 << 1e12 << 0.0 << -1.0;
}

// A task's percent of the agreement and its sum for a typed percent.
void TestTasks::sumsByPercent()
{
    QFETCH(double, agreementSum);
    QFETCH(double, taskSum);
    QFETCH(double, percent);
    QFETCH(double, typedPercent);
    QFETCH(double, sumForTyped);
    QCOMPARE(taskPercent(taskSum, agreementSum), percent);
    // An empty optional becomes -1 through value_or, the same marker the table uses for no sum. No
    // real expected sum in the rows is negative.
    const std::optional<double> sum = taskSumForPercent(typedPercent, agreementSum);
    QCOMPARE(sum.value_or(-1.0), sumForTyped);
}

// A new task of a 1000 agreement: 20 % gives 200; the employee with an
// apostrophe is found; the dates ticked are written; the change is logged.
void TestTasks::taskSavedAndLogged()
{
    // The agreement's Sum_Full is set to 1000, which is the base for both the 20 % typed below and
    // the 15 % shown later.
    DetailsFixture d({{QStringLiteral("Sum_Full"), 1000.0}});
    JournalFixture& f = d.f;
    addTaskKind(f);
    DialogScript script;
    QString percentShown;
    // The editor works on the current TbAgrTask row, so the row must already be appended before
    // the form opens in "New" mode.
    DM1()->TbAgrTask->Append();
    showForm<TNewAgrTask>(script, QStringLiteral("New"), [&](TNewAgrTask& form) {
        // The percent is read before any sum is typed, so a new task shows 0.
        percentShown = form.cbPercent->currentText();
        choose(form.cbTypeTask, QStringLiteral("Зйомка"));
        choose(form.cbPeople, QStringLiteral("Дем'яненко"));
        retype(form.cbPercent->lineEdit(), QStringLiteral("20"));
        // The date box is ticked before its date is set, and only then is the date written.
        // DateFinish is left unticked and stays NULL.
        form.pDateFirst->check->setChecked(true);
        form.pDateFirst->picker->setDate(QDate(2024, 6, 3));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(percentShown, QStringLiteral("0"));
    QCOMPARE(
        d.rows(QStringLiteral("SELECT Summ, ID_People, NamePeople, NameTypeTask FROM AgrTask")),
        QStringList{QStringLiteral("200|%1|Дем'яненко|Зйомка").arg(d.office.accountant)});
    QCOMPARE(f.value(QStringLiteral("SELECT DateStart FROM AgrTask")).toDateTime().date(),
             QDate(2024, 6, 3));
    QVERIFY(f.value(QStringLiteral("SELECT DateFinish FROM AgrTask")).isNull());
    // The insert is logged exactly once, under table name 'agrtask' with event type 1.
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE TableName = 'agrtask' AND ID_TypeEvent = 1")),
             1);

    // Typing the sum shows its percent.
    DM1()->TbAgrTask->Edit();
    // Typing 150 against the 1000 agreement shows 15 %. SpeedButton2 then leaves without saving,
    // so the stored Summ stays 200.
    showForm<TNewAgrTask>(script, QStringLiteral("Edit"), [&](TNewAgrTask& form) {
        retype(form.DBEdit1, QStringLiteral("150"));
        percentShown = form.cbPercent->currentText();
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(percentShown, QStringLiteral("15"));
    QCOMPARE(d.text(QStringLiteral("SELECT Summ FROM AgrTask")), QStringLiteral("200"));
}

// A task of 100000000 on an agreement of 0.01 is 10^12 per cent of it, shown
// whole, not wrapped round a 32-bit integer.
void TestTasks::percentOfATinyAgreementShownWhole()
{
    // The 0.01 agreement sum makes any ordinary task sum an enormous percent.
    DetailsFixture d({{QStringLiteral("Sum_Full"), 0.01}});
    addTaskKind(d.f);
    d.f.db->exec(QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_TypeTask, Summ) VALUES (?, "
                                "1, 100000000)"),
                 {d.agreement});
    // The task was inserted by raw SQL, so TbAgrTask is refreshed before being put into edit on
    // that row.
    DM1()->TbAgrTask->Refresh();
    DialogScript script;
    QString shown, typed;
    DM1()->TbAgrTask->Edit();
    showForm<TNewAgrTask>(script, QStringLiteral("Edit"), [&](TNewAgrTask& form) {
        shown = form.cbPercent->currentText();
        retype(form.DBEdit1, QStringLiteral("250000000"));
        typed = form.cbPercent->currentText();
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    });
    // 100000000 / 0.01 × 100 gives 1e12, and typing 250000000 gives 2.5e12. Both are shown as
    // whole digits.
    QCOMPARE(shown, QStringLiteral("1000000000000"));
    QCOMPARE(typed, QStringLiteral("2500000000000"));
}

// A task with a kind but no employee is refused. The editor stays open and, once closed, leaves no
// row and the dataset back in Browse.
void TestTasks::taskWithoutEmployeeIsRefused()
{
    DetailsFixture d;
    addTaskKind(d.f);
    DialogScript script;
    DM1()->TbAgrTask->Append();
    showForm<TNewAgrTask>(script, QStringLiteral("New"), [&](TNewAgrTask& form) {
        // The Ok answer is queued before the save click, because the refusal message appears
        // during that click.
        script->answer(mrOk);
        choose(form.cbTypeTask, QStringLiteral("Зйомка"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList{QStringLiteral("Перед збереженням необхідно заповнити "
                                                          "поле \"Відповідальний\" та \"Вид "
                                                          "завдання\" !")});
    QCOMPARE(d.f.count(QStringLiteral("AgrTask")), 0);
    QCOMPARE(DM1()->TbAgrTask->State(), DatasetState::Browse);
}

// The task page's twins work on the employee's task of another agreement
// than the journal's: the task shows its agreement; a service of 30 % of a
// task of 1234.56 gets 370.368, the task found by its key.
void TestTasks::employeePageTwins()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    addTaskKind(f);
    // The agreement insert below takes Max(ID_TypeAgreement), so it picks up this newly added
    // type.
    f.db->exec(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES ('Технічна документація')"));
    // This second agreement is not the journal's, and it is the one the task belongs to.
    const int other = f.insert(
        QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Score_Date, Cust_Name, "
                       "Sum_Full, ID_TypeAgreement) VALUES (?, ?, ?, ?, ?, (SELECT "
                       "Max(ID_TypeAgreement) FROM TypeAgreement))"),
        {d.office.firm, QStringLiteral("9/24"), QDateTime(QDate(2024, 2, 1), QTime()),
         QStringLiteral("Д'яченко О."), 2500.5},
        QStringLiteral("ID_Agreement"));
    const int task = f.insert(
        QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_People, NamePeople, ID_TypeTask, "
                       "NameTypeTask, Summ) VALUES (?, ?, ?, 1, 'Зйомка', 1234.56)"),
        {other, d.office.accountant, QStringLiteral("Дем'яненко")}, QStringLiteral("ID_AgrTask"));
    TDM1& dm1 = *DM1();
    dm1.QbTaskUser->Refresh();
    // Both locates must succeed so the twin form edits the employee's task on the other agreement,
    // not a row of the journal's agreement.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), d.office.accountant));
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), task));
    DialogScript script;
    QStringList shown;
    dm1.QsAgrTask->Edit();
    // The twin editor is opened with an empty mode. It shows the task's agreement: its number and
    // date, customer, type and sum.
    showForm<TNewAgrTask2>(script, QString(), [&](TNewAgrTask2& form) {
        shown << form.edNumScore->text() << form.edCustomer->text() << form.edTypeAgreement->text()
              << form.edSumm->text() << form.cbPeople->currentText();
        form.pDateSigned->check->setChecked(true);
        form.pDateSigned->picker->setDate(QDate(2024, 7, 1));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(
        shown,
        (QStringList{QStringLiteral("№ 9/24 від 01.02.2024 року"), QStringLiteral("Д'яченко О."),
                     QStringLiteral("Технічна документація"),
                     Money::text(2500.5) + QStringLiteral(" грн"), QStringLiteral("Дем'яненко")}));
    QCOMPARE(f.value(QStringLiteral("SELECT DateSigned FROM AgrTask")).toDateTime().date(),
             QDate(2024, 7, 1));
    // The twin's save is logged under 'agrtask_sql', separately from the 'agrtask' rows of the
    // journal's editor.
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE TableName = 'agrtask_sql'")), 1);

    // The new service row goes into TsAgrService, under the task that QsAgrTask is on.
    dm1.TsAgrService->Append();
    showForm<TNewAgrService2>(script, QString(), [&](TNewAgrService2& form) {
        form.cbTypeWork->setEditText(QStringLiteral("Камеральні роботи"));
        // 30 % of the task's 1234.56 is 370.368, which is saved as 370.37.
        retype(form.DBComboBox2->lineEdit(), QStringLiteral("30"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The service takes its agreement, task and employee from the located task, not from the
    // journal's agreement.
    QCOMPARE(d.rows(QStringLiteral("SELECT ID_Agreement, ID_AgrTask, NameTypeWork, NamePeople, "
                                   "ID_People FROM AgrService")),
             QStringList{QStringLiteral("%1|%2|Камеральні роботи|Дем'яненко|%3")
                             .arg(other)
                             .arg(task)
                             .arg(d.office.accountant)});
    // 30 % of 1234.56 is written to the kopeck, as every amount is.
    QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM AgrService")).toDouble(), 370.37);
    // The service save leaves QiAgrTask inactive.
    QVERIFY(!dm1.QiAgrTask->Active());
}

// The service's sum follows its percent and its task on screen as they are
// chosen, and the sum shown is the one saved.
void TestTasks::serviceSumShownForPercent()
{
    // Two tasks of the journal's agreement, at 3000 and 1000, are the choices for the service's
    // task.
    DetailsFixture d;
    JournalFixture& f = d.f;
    addTaskKind(f);
    for (const auto& [name, sum] : {std::pair{QStringLiteral("Зйомка"), 3000.0},
                                    std::pair{QStringLiteral("Погодження"), 1000.0}})
        f.db->exec(QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_TypeTask, NameTypeTask, "
                                  "Summ) VALUES (?, 1, ?, ?)"),
                   {d.agreement, name, sum});
    DetailsFixture::journalOn(d.agreement);
    DialogScript script;
    QStringList shown;
    DM1()->TbAgrService->Append();
    showForm<TNewAgrService>(script, QStringLiteral("New"), [&](TNewAgrService& form) {
        // Right after the task is chosen, with no percent yet, the sum box is empty.
        choose(form.DBLookupComboBox1, QStringLiteral("Зйомка"));
        shown << form.DBEdit1->text();
        // 50 % of the 3000 task shows 1500.
        retype(form.DBComboBox2->lineEdit(), QStringLiteral("50"));
        shown << form.DBEdit1->text();
        // Switching to the 1000 task recomputes the sum at the same 50 %, showing 500,00. That 500
        // is what gets saved.
        choose(form.DBLookupComboBox1, QStringLiteral("Погодження"));
        shown << form.DBEdit1->text();
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(shown, (QStringList{QString(), Money::text(1500), QStringLiteral("500,00")}));
    QCOMPARE(d.rows(QStringLiteral("SELECT T.NameTypeTask, S.Summ FROM AgrService S, AgrTask T "
                                   "WHERE T.ID_AgrTask = S.ID_AgrTask")),
             QStringList{QStringLiteral("Погодження|500")});
}

VORN_DB_TEST_MAIN(TestTasks)
#include "tst_tasks.moc"
