// The task and service editors and their twins of the main window's task page.
#include "agreements/EdAgrTask.h"

#include "common/TextParsing.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/text/Money.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace AgreementDetails;

namespace {

// The key field is the same column as the bound field. For example, ID_TypeTask stored in the row
// is matched against ID_TypeTask in the list, and the box shows the list's `shown` column.
DbLookupComboBox* lookup(QWidget* parent, const char* name, DataSource* source, const char* field,
                         DataSource* list, const char* shown)
{
    auto* combo = new DbLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setDataSource(source);
    combo->setDataField(QString::fromLatin1(field));
    combo->setListSource(list);
    combo->setKeyField(QString::fromLatin1(field));
    combo->setListField(QString::fromLatin1(shown));
    return combo;
}

// Without items the box offers no choices and only holds what is typed.
DbComboBox* dbCombo(QWidget* parent, const char* name, DataSource* source, const char* field,
                    const QStringList& items = {})
{
    auto* combo = new DbComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setDataSource(source);
    combo->setDataField(QString::fromLatin1(field));
    combo->setItems(items);
    return combo;
}

QStringList numbers(std::initializer_list<int> values)
{
    QStringList items;
    for (int value : values)
        items.append(QString::number(value));
    return items;
}

// Wraps a handler for a signal so that it runs through Application::guarded. The handler is copied
// into the returned lambda.
template <class Work> auto guard(Work work)
{
    return [work] { Application::guarded(work); };
}

// The executor firm of the row's agreement: the journal's current one from
// the agreement editor, the row's own from the main window's page.
int executorOfRow(bool employeePage, const Dataset& rows)
{
    TDM1& dm1 = *DM1();
    // The main window's page asks the database for the executor by the row's ID_Agreement; the
    // agreement editor takes currentExecutor.
    return employeePage ? executorOf(dm1.connection(),
                                     rows.FieldByName(QStringLiteral("ID_Agreement")).AsInteger())
                        : currentExecutor(dm1);
}

} // namespace

// --- tasks ------------------------------------------------------------------------------------

TaskEditor::TaskEditor(bool employeePage, QWidget* parent)
    : DetailEditor({QStringLiteral("Створення нового завдання"), QStringLiteral("Зміна завдання"),
                    [employeePage] { return employeePage ? DM1()->QsAgrTask : DM1()->TbAgrTask; },
                    false},
                   parent),
      m_employeePage(employeePage)
{
    setObjectName(employeePage ? QStringLiteral("NewAgrTask2") : QStringLiteral("NewAgrTask"));
    TDM1& dm1 = *DM1();
    DataSource* source = employeePage ? dm1.DsAgrTask : dm1.DbAgrTask;
    // `shown` and `names` are parallel, eight entries each. `at` indexes names in the same order,
    // so both arrays must be edited together.
    const std::pair<QLineEdit**, const char*> shown[] = {
        {&edNumScore, "Рахунок"},
        {&edCustomer, "Замовник"},
        {&edTypeAgreement, "Предмет договору"},
        {&edTypeState, "Стан договору"},
        {&edSumm, "Сума договору"},
        {&edDate_Sart, "Дата початку робіт"},
        {&edDate_Termin, "Дата здачі робіт"},
        {&edDate_Finish, "Дата видачі матеріалів"}};
    const char* const names[] = {"edNumScore", "edCustomer",  "edTypeAgreement", "edTypeState",
                                 "edSumm",     "edDate_Sart", "edDate_Termin",   "edDate_Finish"};
    int at = 0;
    for (const auto& [edit, caption] : shown) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QString::fromLatin1(names[at++]));
        (*edit)->setReadOnly(true);
        // The agreement's details are shown only on the main window's page. Elsewhere the boxes
        // exist but stay hidden, so the pointers are never null.
        if (employeePage)
            addRow(QString::fromUtf8(caption), *edit);
        else
            (*edit)->hide();
    }
    cbTypeTask = lookup(this, "cbTypeTask", source, "ID_TypeTask", DM2()->DbTypeTask, "Name");
    addRow(QStringLiteral("Вид завдання"), cbTypeTask);
    cbPeople = new QComboBox(this);
    cbPeople->setObjectName(QStringLiteral("cbPeople"));
    SpeedButton6 =
        DetailParts::pickButton(this, "SpeedButton6", QStringLiteral("Список сотрудников"));
    addRow(QStringLiteral("Відповідальний"), cbPeople, SpeedButton6);
    DBLookupComboBox2 = lookup(this, "DBLookupComboBox2", source, "ID_AgrObject",
                               employeePage ? dm1.DiAgrObject : dm1.DbAgrObject, "Address");
    addRow(QStringLiteral("Земельна ділянка"), DBLookupComboBox2);
    DBEdit1 = addEdit(QStringLiteral("Сума робіт"), "DBEdit1", QStringLiteral("Summ"), source);
    cbPercent = new QComboBox(this);
    cbPercent->setObjectName(QStringLiteral("cbPercent"));
    cbPercent->setEditable(true);
    // The box is editable, so a percent not in the list can be typed.
    cbPercent->addItems(numbers({1, 2, 3, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50}));
    // There is no percent on the main window's page, and sumTyped returns early there too.
    if (employeePage)
        cbPercent->hide();
    else
        addRow(QStringLiteral("Відсоток від угоди"), cbPercent);
    pDateFirst = addDate(QStringLiteral("Передано в роботу"), "DateFirst");
    pDateLast = addDate(QStringLiteral("Роботу виконано"), "DateLast");
    pDateSigned = addDate(QStringLiteral("Роботу перевірено"), "DateSigned");
    auto* note = new DbMemo(this);
    note->setObjectName(QStringLiteral("DBMemo1"));
    note->setDataSource(source);
    note->setDataField(QStringLiteral("Note"));
    note->setMaximumHeight(80);
    addRow(QStringLiteral("Коментарі"), note);
    addStamps(source);
    abListEvent = addBarButton("abListEvent", QStringLiteral("Перелік змін запису"));

    connect(SpeedButton6, &QPushButton::clicked, this, guard([this] { SpeedButton6Click(); }));
    connect(abListEvent, &QPushButton::clicked, this, guard([this] { abListEventClick(); }));
    // textEdited fires only when the user types. Writing the percent with setEditText in
    // showPercent does not trigger percentChosen, so the two do not feed each other in a loop.
    connect(DBEdit1, &QLineEdit::textEdited, this, guard([this] { sumTyped(); }));
    // Only the user's typing or choice in the box sets the sum.
    connect(cbPercent->lineEdit(), &QLineEdit::textEdited, this,
            guard([this] { percentChosen(); }));
    connect(cbPercent, &QComboBox::activated, this, guard([this] { percentChosen(); }));
}

Field& TaskEditor::task(const char* name) const
{
    return rows().FieldByName(QString::fromLatin1(name));
}

int TaskEditor::executor() const
{
    return executorOfRow(m_employeePage, rows());
}

// Percents are taken of the open agreement's sum in QbAgreement, not of any value in the task row.
double TaskEditor::agreementSum() const
{
    return DM1()->QbAgreement->FieldByName(QStringLiteral("Summ")).AsFloat();
}

void TaskEditor::FillPeopleList(int PeopleId)
{
    DetailParts::fillStaffList(cbPeople, executor(), PeopleId);
}

void TaskEditor::FormShow()
{
    DBEdit1->setFocus();
    // The task's DateStart, DateFinish and DateSigned are shown through date boxes whose own names
    // are DateFirst, DateLast and DateSigned.
    pDateFirst->showField(task("DateStart"));
    pDateLast->showField(task("DateFinish"));
    pDateSigned->showField(task("DateSigned"));
    if (!m_employeePage)
        showPercent(task("Summ").AsFloat());
    else
        showAgreement();
    // Clearing the selection first keeps the previous task's person from staying selected if the
    // fill does not select one.
    cbPeople->setCurrentIndex(-1);
    FillPeopleList(task("ID_People").AsInteger());
}

void TaskEditor::showAgreement()
{
    // The boxes are emptied first, so an agreement that is not found shows blanks and not the
    // previous task's data.
    for (QLineEdit* edit : {edNumScore, edCustomer, edTypeAgreement, edTypeState, edSumm,
                            edDate_Sart, edDate_Termin, edDate_Finish})
        edit->clear();
    TDM1& dm1 = *DM1();
    if (!dm1.QsAgrTask->Active())
        return;
    QSqlQuery row = dm1.connection().query(
        QStringLiteral("Select A.Score_Num, A.Score_Date, A.Cust_Name, T.Name, S.Name, A.Sum_Real, "
                       "A.Sum_Full, A.Date_Start, A.Termin_Date, A.Date_Finish From Agreement A "
                       "Left Join TypeAgreement T On T.ID_TypeAgreement = A.ID_TypeAgreement Left "
                       "Join TypeAgrState S On S.ID_TypeAgrState = A.ID_TypeAgrState Where "
                       "A.ID_Agreement = ?"),
        {task("ID_Agreement").AsInteger()});
    // The plot list is reopened before the row is checked, so the plot lookup reflects the current
    // data even when no agreement row comes back.
    dm1.QiAgrObject->Close();
    dm1.QiAgrObject->Open();
    if (!row.next())
        return;
    const auto date = [&](int column) {
        // A null or invalid date shows as an empty string rather than a default date.
        const QDate value = row.value(column).toDateTime().date();
        return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    edNumScore->setText(QStringLiteral("№ ") + row.value(0).toString() + QStringLiteral(" від ") +
                        date(1) + QStringLiteral(" року"));
    edCustomer->setText(row.value(2).toString());
    edTypeAgreement->setText(row.value(3).toString());
    edTypeState->setText(row.value(4).toString());
    // A positive Sum_Real wins. Otherwise Sum_Full is shown; e.g. Sum_Real 0 and Sum_Full 1500
    // give Money::text(1500) plus " грн".
    const double real = row.value(5).toDouble();
    edSumm->setText(Money::text(real > 0 ? real : row.value(6).toDouble()) +
                    QStringLiteral(" грн"));
    edDate_Sart->setText(date(7));
    edDate_Termin->setText(date(8));
    edDate_Finish->setText(date(9));
}

void TaskEditor::sumTyped()
{
    // Skipped while the form is hidden and on the main window's page, where the percent box is not
    // shown.
    if (!isVisible() || m_employeePage)
        return;
    showPercent(TxtToFloat(DBEdit1->text(), 0));
}

// The percent as a whole number, however many digits it has.
void TaskEditor::showPercent(double taskSum)
{
    // The 'f' format with 0 decimals rounds, so a percent of 12.6 is shown as "13".
    cbPercent->setEditText(QString::number(taskPercent(taskSum, agreementSum()), 'f', 0));
}

void TaskEditor::percentChosen()
{
    // When no sum comes back, the row is left untouched and is not even put into edit state.
    const std::optional<double> sum =
        taskSumForPercent(TxtToFloat(cbPercent->currentText(), 0), agreementSum());
    if (!sum)
        return;
    // The row enters edit state only once a sum is ready to write.
    ensureEditing();
    task("Summ").setAsFloat(*sum);
}

void TaskEditor::SpeedButton6Click()
{
    // The list is refilled only when the pick changed ID_People, so the new person shows as
    // selected.
    if (pickStaffFor(executor(), "ID_People"))
        FillPeopleList(task("ID_People").AsInteger());
}

void TaskEditor::abListEventClick()
{
    // The change log is opened for "agrtask_sql" on the main window's page and for "agrtask" in
    // the agreement editor.
    FormRegistry::showByName(QStringLiteral("TListEvent"), m_employeePage
                                                               ? QStringLiteral("agrtask_sql")
                                                               : QStringLiteral("agrtask"));
}

bool TaskEditor::save()
{
    // A person index of 0 is refused as well as -1, so neither the first entry nor an empty choice
    // counts as picked.
    if (cbPeople->currentIndex() <= 0 || task("ID_TypeTask").AsInteger() == 0) {
        Dialogs::current().error(QStringLiteral("Перед збереженням необхідно заповнити поле "
                                                "\"Відповідальний\" та \"Вид завдання\" !"));
        return false;
    }
    ensureEditing();
    pDateFirst->writeField(task("DateStart"));
    pDateLast->writeField(task("DateFinish"));
    pDateSigned->writeField(task("DateSigned"));
    // The shown names of the task type and the person are copied into the row next to their keys.
    task("NameTypeTask").setAsString(cbTypeTask->currentText());
    task("NamePeople").setAsString(cbPeople->currentText());
    task("ID_People").setValue(DetailParts::staffKey(cbPeople, executor()));
    rows().Post();
    // After posting from the main window's page, the agreement editor's task table is reopened.
    // Otherwise the main window's person tasks are refreshed.
    if (m_employeePage) {
        Dataset& tasks = *DM1()->TbAgrTask;
        tasks.Close();
        tasks.Open();
    } else {
        MainRoutines::current().RefreshPersonTasks();
    }
    return true;
}

void TaskEditor::FormClose()
{
    // Closes the plot list that showAgreement opened on this page.
    if (m_employeePage)
        DM1()->QiAgrObject->Close();
}

// --- services ---------------------------------------------------------------------------------

ServiceEditor::ServiceEditor(bool employeePage, QWidget* parent)
    : DetailEditor(
          {QStringLiteral("Створення нової послуги"), QStringLiteral("Зміна даної послуги"),
           [employeePage] { return employeePage ? DM1()->TsAgrService : DM1()->TbAgrService; },
           false},
          parent),
      m_employeePage(employeePage)
{
    setObjectName(employeePage ? QStringLiteral("NewAgrService2")
                               : QStringLiteral("NewAgrService"));
    TDM1& dm1 = *DM1();
    DataSource* source = employeePage ? dm1.DsAgrService : dm1.DbAgrService;
    cbTypeWork = new QComboBox(this);
    cbTypeWork->setObjectName(QStringLiteral("cbTypeWork"));
    cbTypeWork->setEditable(true);
    cbTypeWork->setMinimumWidth(320);
    addRow(QStringLiteral("Вид робіт"), cbTypeWork);
    cbPeople = new QComboBox(this);
    cbPeople->setObjectName(QStringLiteral("cbPeople"));
    SpeedButton6 =
        DetailParts::pickButton(this, "SpeedButton6", QStringLiteral("Список сотрудников"));
    addRow(QStringLiteral("Виконавець"), cbPeople, SpeedButton6);
    DBLookupComboBox2 = lookup(this, "DBLookupComboBox2", source, "ID_AgrObject",
                               employeePage ? dm1.DiAgrObject : dm1.DbAgrObject, "Address");
    addRow(QStringLiteral("Земельна ділянка"), DBLookupComboBox2);
    DBLookupComboBox1 = lookup(this, "DBLookupComboBox1", source, "ID_AgrTask",
                               employeePage ? dm1.DiAgrTask : dm1.DbAgrTask, "NameTypeTask");
    addRow(QStringLiteral("Завдання"), DBLookupComboBox1);
    DBComboBox1 = dbCombo(this, "DBComboBox1", source, "Termin");
    addRow(QStringLiteral("Строк виконання, діб"), DBComboBox1);
    DBEdit1 =
        addEdit(QStringLiteral("Сума робіт, грн."), "DBEdit1", QStringLiteral("Summ"), source);
    // The loop adds 55 through 100 in steps of 5, ten more values after the eight listed.
    QStringList percents = numbers({5, 10, 15, 20, 25, 30, 45, 50});
    for (int percent = 55; percent <= 100; percent += 5)
        percents.append(QString::number(percent));
    DBComboBox2 = dbCombo(this, "DBComboBox2", source, "Percent", percents);
    addRow(QStringLiteral("Відсоток завдання, %"), DBComboBox2);
    DBComboBox3 = dbCombo(this, "DBComboBox3", source, "SummExpense");
    addRow(QStringLiteral("Сума витрат"), DBComboBox3);
    DBEdit7 = addEdit(QStringLiteral("Коментарі"), "DBEdit7", QStringLiteral("NOTE"), source);
    pDateFirst = addDate(QStringLiteral("Передано в роботу"), "DateFirst");
    pDateLast = addDate(QStringLiteral("Роботу виконано"), "DateLast");
    addStamps(source);
    connect(SpeedButton6, &QPushButton::clicked, this, guard([this] { SpeedButton6Click(); }));
    // After the bound boxes wrote the percent and the task into the row.
    connect(DBComboBox2->lineEdit(), &QLineEdit::textEdited, this,
            guard([this] { showSumForPercent(); }));
    connect(DBComboBox2, &QComboBox::textActivated, this, guard([this] { showSumForPercent(); }));
    // Picking a different task changes which task's sum the percent is taken of, so the sum is
    // recomputed too.
    connect(DBLookupComboBox1, &QComboBox::activated, this, guard([this] { showSumForPercent(); }));
}

Field& ServiceEditor::service(const char* name) const
{
    return rows().FieldByName(QString::fromLatin1(name));
}

int ServiceEditor::executor() const
{
    return executorOfRow(m_employeePage, rows());
}

void ServiceEditor::FillPeopleList(int PeopleId)
{
    DetailParts::fillStaffList(cbPeople, executor(), PeopleId);
}

void ServiceEditor::FormShow()
{
    // Fills the type-of-work choices from every distinct name already used in AgrService and shows
    // the row's own value.
    DBComboBox1->setFocus();
    pDateFirst->showField(service("DateFirst"));
    pDateLast->showField(service("DateLast"));
    DetailParts::setItemsShowing(
        cbTypeWork,
        DetailParts::listFromSql(
            QStringLiteral("Select Distinct NameTypeWork From AgrService Order By NameTypeWork")),
        service("NameTypeWork").AsString());
    // On the main window's page, the plot and task lists behind the two lookups are reopened on
    // each show and closed again in FormClose.
    if (m_employeePage) {
        TDM1& dm1 = *DM1();
        for (Dataset* list : {dm1.QiAgrObject, dm1.QiAgrTask}) {
            list->Close();
            list->Open();
        }
    }
    cbPeople->setCurrentIndex(-1);
    FillPeopleList(service("ID_People").AsInteger());
}

void ServiceEditor::SpeedButton6Click()
{
    if (pickStaffFor(executor(), "ID_People"))
        FillPeopleList(service("ID_People").AsInteger());
}

// The sum of the percent of the task, found by its key wherever the service
// was opened from; unchanged without a task or a percent.
void ServiceEditor::takeSumForPercent()
{
    if (const std::optional<double> sum = serviceSumForPercent(
            DM1()->connection(), service("ID_AgrTask").AsInteger(), service("Percent").AsFloat()))
        service("Summ").setAsFloat(*sum);
}

// The sum the save will write is shown as soon as the percent or the task is chosen.
void ServiceEditor::showSumForPercent()
{
    // Runs only while the form is shown and the row is already being edited, so merely choosing a
    // value never starts an edit.
    if (!isVisible() || !editing())
        return;
    takeSumForPercent();
}

// No field is required. The sum is recomputed from the task and percent just before Post, so it
// replaces a typed sum whenever takeSumForPercent finds one.
bool ServiceEditor::save()
{
    ensureEditing();
    pDateFirst->writeField(service("DateFirst"));
    pDateLast->writeField(service("DateLast"));
    service("NameTypeWork").setAsString(cbTypeWork->currentText());
    service("NamePeople").setAsString(cbPeople->currentText());
    takeSumForPercent();
    service("ID_People").setValue(DetailParts::staffKey(cbPeople, executor()));
    rows().Post();
    return true;
}

void ServiceEditor::FormClose()
{
    if (m_employeePage) {
        // Closes the two lists that FormShow opened on this page.
        DM1()->QiAgrObject->Close();
        DM1()->QiAgrTask->Close();
    }
}
