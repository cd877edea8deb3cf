#pragma once

#include "agreements/DetailEditor.h"

class DbComboBox;
class DbEdit;
class DbLookupComboBox;
class QComboBox;
class QLineEdit;

// The editor of a task: from the agreement editor (TNewAgrTask, over the
// agreement's tasks, with the percent of the agreement's sum) or from the
// main window's task page (TNewAgrTask2, over the employee's tasks, showing
// the task's agreement). The caller puts the task into insert or edit state.
class TaskEditor : public DetailEditor
{
    Q_OBJECT
public:
    void FillPeopleList(int PeopleId);
    void SpeedButton6Click(); // "Список сотрудников"
    void abListEventClick();  // "Перелік змін запису"

    DbLookupComboBox *cbTypeTask, *DBLookupComboBox2;
    QComboBox* cbPeople;
    DbEdit* DBEdit1; // the sum
    QComboBox* cbPercent;
    CheckedDate *pDateFirst, *pDateLast, *pDateSigned;
    QPushButton *SpeedButton6, *abListEvent;
    // The task's agreement, on the main window's page only.
    QLineEdit *edNumScore, *edCustomer, *edTypeAgreement, *edTypeState, *edSumm, *edDate_Sart,
        *edDate_Termin, *edDate_Finish;

protected:
    explicit TaskEditor(bool employeePage, QWidget* parent = nullptr);
    void FormShow() override;
    bool save() override;
    void FormClose() override;

private:
    Field& task(const char* name) const;
    int executor() const;
    double agreementSum() const;
    void showAgreement();
    void sumTyped();
    void percentChosen();
    void showPercent(double taskSum);

    bool m_employeePage;
};

class TNewAgrTask : public TaskEditor
{
    Q_OBJECT
public:
    explicit TNewAgrTask(QWidget* parent = nullptr) : TaskEditor(false, parent) {}
};

class TNewAgrTask2 : public TaskEditor
{
    Q_OBJECT
public:
    explicit TNewAgrTask2(QWidget* parent = nullptr) : TaskEditor(true, parent) {}
};

// The editor of a service (work done under a task): from the agreement
// editor (TNewAgrService) or from the main window's task page
// (TNewAgrService2). Its sum follows its percent of its task's sum.
class ServiceEditor : public DetailEditor
{
    Q_OBJECT
public:
    void FillPeopleList(int PeopleId);
    void SpeedButton6Click(); // "Список сотрудників"

    QComboBox *cbTypeWork, *cbPeople;
    DbLookupComboBox *DBLookupComboBox2, *DBLookupComboBox1;
    DbComboBox *DBComboBox1, *DBComboBox2, *DBComboBox3;
    DbEdit *DBEdit1, *DBEdit7;
    CheckedDate *pDateFirst, *pDateLast;
    QPushButton* SpeedButton6;

protected:
    explicit ServiceEditor(bool employeePage, QWidget* parent = nullptr);
    void FormShow() override;
    bool save() override;
    void FormClose() override;

private:
    Field& service(const char* name) const;
    int executor() const;
    void takeSumForPercent();
    void showSumForPercent();

    bool m_employeePage;
};

class TNewAgrService : public ServiceEditor
{
    Q_OBJECT
public:
    explicit TNewAgrService(QWidget* parent = nullptr) : ServiceEditor(false, parent) {}
};

class TNewAgrService2 : public ServiceEditor
{
    Q_OBJECT
public:
    explicit TNewAgrService2(QWidget* parent = nullptr) : ServiceEditor(true, parent) {}
};
