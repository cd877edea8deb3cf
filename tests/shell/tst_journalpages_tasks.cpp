/*
 * Runs the journal window's task page, its editors and the saving of page filters against a
 * JournalFixture database seeded by Pages, then checks what the grids, panels and ini file show.
 * Each test builds its own fixture, seeds it and opens a Window on it, so later writes through
 * f.db behave like another workstation's and show up only after a refresh. On the task page,
 * positioning QbTaskUser on a person narrows the task grid, and the current task narrows the
 * service grid. DialogScript answers each modal form or message the window shows, and finished()
 * is checked once all scripted answers should be used.
 */
#include "tst_journalpages.h"

// --- task page ----------------------------------------------------------------------------------

void TestJournalPages::taskPageLevels()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    // Index 3 is the task page, whose three linked grids the rest of the test reads.
    w->PageControl1->setCurrentIndex(3);
    TDM1& dm1 = *f.dm1;
    // Locating Koval in the person dataset limits DBGridTask to his two tasks; each Locate on
    // QsAgrTask then narrows DBGridService to that task's services, two for task1 and one for
    // task2.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 2);
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 2);
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task2));
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 1);
    // Another workstation gives the employee a task and the other one a service.
    const int task4 = Pages::task(f, {p.a2, p.koval, "Нове", QDate(2024, 3, 20), {}, 5.0, {}});
    // The new service goes to task2, the task in view, so the refreshed service grid should grow
    // from 1 to 2 rows.
    f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrTask, NameTypeWork) "
                              "VALUES (?, ?, ?)"),
               {p.a2, p.task2, QStringLiteral("ще")});
    // RefreshPersonTasks re-reads the person, task and service levels while keeping Koval and
    // task2 current, so the task grid gains task4 as a third row and the service grid gains the
    // new service.
    MainRoutines::current().RefreshPersonTasks();
    QCOMPARE(key(*dm1.QbTaskUser, "ID_People"), p.koval);
    QCOMPARE(key(*dm1.QsAgrTask, "ID_AgrTask"), p.task2);
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 3);
    QCOMPARE(w->DBGridService->datasetModel()->rowCount(), 2);
    // A positive key shows that the insert of task4 really created a row, so the count of 3 above
    // comes from it.
    QVERIFY(task4 > 0);
    // The refresh button does the same on this page.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.bondar));
    // SpeedButton3 runs the same refresh with Bondar current: the person stays and the task level
    // lands on task3.
    w->SpeedButton3->click();
    QCOMPARE(key(*dm1.QbTaskUser, "ID_People"), p.bondar);
    QCOMPARE(key(*dm1.QsAgrTask, "ID_AgrTask"), p.task3);
}

void TestJournalPages::taskSortButtons()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(f.dm1->QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    // Sorting by sum lists the cheaper task first and keeps task1 as the current row instead of
    // jumping to the first one.
    w->sbTaskSumm->click();
    QCOMPARE(column(w->DBGridTask, "Summ"), (QStringList{"50", "100"}));
    QCOMPARE(key(*f.dm1->QsAgrTask, "ID_AgrTask"), p.task1);
    w->sbTaskType->click();
    QCOMPARE(column(w->DBGridTask, "NameTypeTask"), (QStringList{"Зйомка", "Поділ"}));
    w->sbSelect->click(); // the page's own refresh keeps the order
    QCOMPARE(column(w->DBGridTask, "NameTypeTask"), (QStringList{"Зйомка", "Поділ"}));
    // The server's own order has no order clause at all.
    QVERIFY(!JournalPageQuery::tasks(5).contains(QStringLiteral("Order"), Qt::CaseInsensitive));
    w->sbTaskCode->click();
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 2);
    QVERIFY(!f.dm1->QsAgrTask->CommandText().contains(QStringLiteral("Order")));
}

void TestJournalPages::taskAgreementPanel()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(3);
    QVERIFY(f.dm1->QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    // The fields under the grid follow the agreement of the current task: number and date are
    // joined into one line, then come the customer, type and state, an amount grouped with a
    // no-break space and a decimal comma, the start date as dd.MM.yyyy, and the area with four
    // decimals and "га".
    QCOMPARE(w->edNumScore->text(), QStringLiteral("№ 1/5 від 01.03.2024 року"));
    QCOMPARE(w->edCustomer->text(), QStringLiteral("Іваненко Петро"));
    QCOMPARE(w->edTypeAgreement->text(), QStringLiteral("Топозйомка"));
    QCOMPARE(w->edTypeState->text(), QStringLiteral("Підписано"));
    QCOMPARE(w->edSumm->text(),
             QStringLiteral("1\u00A0500,00 грн")); // an amount as shown everywhere
    QCOMPARE(w->edDate_Sart->text(), QStringLiteral("01.03.2024"));
    QCOMPARE(w->edAddress->text(), QStringLiteral("вул. Шевченка, 5"));
    QCOMPARE(w->edArea->text(), QStringLiteral("1,2500 га"));
    // A task of an agreement without subject, state or plots.
    QVERIFY(f.dm1->QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task2));
    QCOMPARE(w->edNumScore->text(), QStringLiteral("№ 12/5 від 01.03.2024 року"));
    QVERIFY(w->edTypeAgreement->text().isEmpty());
    QVERIFY(w->edAddress->text().isEmpty());
}

void TestJournalPages::taskCommandsOpenTheirEditors()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    // Every right except 170 is kept, so deleted agreements stay unlisted and out of reach of the
    // agreement editor below.
    f.keepRights(everyRightBut(170));
    Window w(f);
    w.allFirms();
    w->sbFilterDel->click(); // nothing is listed without right 170
    QVERIFY(w.shown().isEmpty());
    w->PageControl1->setCurrentIndex(3);
    TDM1& dm1 = *f.dm1;
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.koval));
    QVERIFY(dm1.QsAgrTask->Locate(QStringLiteral("ID_AgrTask"), p.task1));
    QVERIFY(w->nAgrTaskEdit->isEnabled());
    DialogScript script;
    // The scripted forms write state and hint, and the test reads them after each trigger;
    // Inactive only marks that no form has run yet.
    DatasetState state = DatasetState::Inactive;
    QString hint;
    // record returns a modal handler for one dataset. When the editor opens, it notes the
    // dataset's state and the form's Hint, cancels the pending edit so the next command starts
    // from browse state, and closes the form with mrOk. dataset is captured by value because the
    // outer call's parameter is gone by the time the handler runs; state and hint are captured by
    // reference.
    const auto record = [&](Dataset* dataset) {
        return [&, dataset](QDialog& form) {
            state = dataset->State();
            hint = static_cast<TForm&>(form).Hint;
            dataset->Cancel();
            return int(mrOk);
        };
    };
    // "параметри завдання" and a double click: the current task in edit state.
    script->modal(record(dm1.QsAgrTask));
    w->nAgrTaskEdit->trigger();
    QCOMPARE(state, DatasetState::Edit);
    // The service editor edits TsAgrService, positioned on a service of task1, the task in view.
    script->modal(record(dm1.TsAgrService));
    w->nArgSrvEdit->trigger();
    QCOMPARE(state, DatasetState::Edit);
    QCOMPARE(key(*dm1.TsAgrService, "ID_AgrTask"), p.task1);
    // "параметри рахунку": the list narrows to an agreement its filters hide.
    script->modal(record(dm1.QbAgreement));
    // nSelectAgr opens the agreement editor with Hint "Edit"; to reach 1/5, which sbFilterDel had
    // emptied from the list, the journal narrows to that agreement alone.
    w->nSelectAgr->trigger();
    QCOMPARE(hint, QStringLiteral("Edit"));
    QCOMPARE(state, DatasetState::Edit);
    QCOMPARE(w.shown(), QStringList{"1/5"});
    // A deleted agreement stays out of reach without right 170.
    f.db->exec(QStringLiteral("UPDATE AgrTask SET ID_Agreement = ? WHERE ID_AgrTask = ?"),
               {p.a3, p.task1});
    // The task list is re-read so that the current task row carries the new agreement key before
    // the command looks it up.
    w->RefreshPersonTasks();
    // acknowledge scripts the answer to a message box, here the not-found message checked below;
    // no editor opens.
    script->acknowledge();
    w->nSelectAgr->trigger();
    QCOMPARE(
        script->shownTexts().last(),
        QStringLiteral("Рахунок на знайдено !\r\nЗапис видалено або Ви не маєте прав доступу"));
    // finished confirms that every scripted answer was used and nothing else was shown.
    QVERIFY(script->finished());
    // Nothing to edit in an empty list.
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), p.bondar));
    // No modal is scripted, so any editor opening here would leave the script unfinished.
    w->nArgSrvEdit->trigger();
    QVERIFY(script->finished());
}

void TestJournalPages::editorsWaitForTheirForms()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    // Registered here: the task, service and agreement editors; not the
    // payment and tax-invoice editors, the search window or the category list.
    QVERIFY(w->nAgrTaskEdit->isEnabled());
    QVERIFY(w->nArgSrvEdit->isEnabled());
    QVERIFY(w->nSelectAgr->isEnabled());
    QVERIFY(!w->mFind->isEnabled());
    QVERIFY(!w->N65->isEnabled());
    QVERIFY(!w->N68->isEnabled());
    DialogScript script; // nothing may be shown
    // Unregistered editors report false from their Show functions instead of opening anything;
    // mFindClick and N65Click are called directly, past their disabled menu items, and must show
    // nothing either.
    QVERIFY(!w->ShowNewPayment(QStringLiteral("New")));
    QVERIFY(!w->ShowNewTaxBlank(QStringLiteral("Edit")));
    w->mFindClick();
    w->N65Click();
    // Only a form whose Hint is "New" is accepted, so a true result from ShowNewAgreement proves
    // the hint reached the form.
    script->modal([](QDialog& form) {
        const QString hint = static_cast<TForm&>(form).Hint;
        return hint == QLatin1String("New") ? int(mrOk) : int(mrCancel);
    });
    QVERIFY(w->ShowNewAgreement(QStringLiteral("New")));
    QVERIFY(script->finished());
}

void TestJournalPages::pagesStateSavedAndRestored()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    // Both dates lie in the past and differ from the default of today, so a restore can be told
    // apart from a fresh start.
    const QDate from = QDate::currentDate().addDays(-7), to = QDate::currentDate().addDays(-2);
    {
        Window w(f);
        w->PageControl1->setCurrentIndex(1);
        w->pPayDate1->setDate(from);
        w->pPayDate2->setDate(to);
        w->cbPayDate->setChecked(true);
        pick(w->sbTypeOrder, QStringLiteral("видатковий"));
        pick(w->sbPayName, QStringLiteral("ТОВ Вектор"));
        // The payer name is picked but its filter is unchecked, so the ini must keep the text and
        // a false flag separately.
        w->cbPayName->setChecked(false);
        // The apostrophes in the note and in the customer check that quotes survive being saved
        // and restored.
        typeInto(w->edPayNote, QStringLiteral("аванс 'x'"));
        w->PageControl1->setCurrentIndex(2);
        typeInto(w->sbTaxCustomer, QStringLiteral("O'Brien Ltd"));
        w->pTaxDate2->setDate(to);
        // Closing asks a question; answering mrOk lets close() return true.
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    const IniFile ini(f.startup.work.filePath(kIni));
    const QString pay = QStringLiteral("Платёжка"), tax = QStringLiteral("Накладная");
    // Dates are saved as dd.MM.yyyy text, under separate sections for the payment and tax pages.
    QVERIFY(ini.readBool(pay, QStringLiteral("Дата оплаты - фильтр"), false));
    QCOMPARE(ini.readString(pay, QStringLiteral("Дата оплаты - дата с"), {}),
             from.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(ini.readString(pay, QStringLiteral("Форма ордера - строка"), {}),
             QStringLiteral("видатковий"));
    QVERIFY(!ini.readBool(pay, QStringLiteral("Плательщик - фильтр"), true));
    QCOMPARE(ini.readString(pay, QStringLiteral("Плательщик - строка"), {}),
             QStringLiteral("ТОВ Вектор"));
    QCOMPARE(ini.readString(pay, QStringLiteral("Назначение - строка"), {}),
             QStringLiteral("аванс 'x'"));
    QVERIFY(ini.readBool(tax, QStringLiteral("Заказчик - фильтр"), false));
    QCOMPARE(ini.readString(tax, QStringLiteral("Заказчик - строка"), {}),
             QStringLiteral("O'Brien Ltd"));
    QCOMPARE(ini.readString(tax, QStringLiteral("Дата документа - дата по"), {}),
             to.toString(QStringLiteral("dd.MM.yyyy")));

    // A second window on the same fixture reads the saved state back.
    Window w(f);
    QVERIFY(w->cbPayDate->isChecked());
    QCOMPARE(w->pPayDate1->date(), from);
    QCOMPARE(w->pPayDate2->date(), to);
    // cbTypeOrder, cbPayNote and cbTaxCustomer were never set directly above, yet each comes back
    // checked.
    QVERIFY(w->cbTypeOrder->isChecked());
    QCOMPARE(w->sbTypeOrder->currentText(), QStringLiteral("видатковий"));
    QVERIFY(!w->cbPayName->isChecked());
    QVERIFY(w->cbPayNote->isChecked());
    QCOMPARE(w->edPayNote->text(), QStringLiteral("аванс 'x'"));
    QVERIFY(w->cbTaxCustomer->isChecked());
    QCOMPARE(w->sbTaxCustomer->currentText(), QStringLiteral("O'Brien Ltd"));
    // Only the tax filter's end date was set, and its box stays off after the restore.
    QVERIFY(!w->cbTaxDate->isChecked());
    QCOMPARE(w->pTaxDate2->date(), to);
    // The payer list, filled when its page is entered, shows the saved choice.
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(w->sbPayName->currentText(), QStringLiteral("ТОВ Вектор"));
    // The restored filters apply at the next refresh.
    w->sbSelect->click();
    QVERIFY(column(w->DBGridPayment, "Number").isEmpty());
    w->cbPayNote->setChecked(false);
    w->sbSelect->click();
    QCOMPARE(column(w->DBGridPayment, "Number"), QStringList{});
    w->cbPayDate->setChecked(false);
    w->sbSelect->click();
    QCOMPARE(column(w->DBGridPayment, "Number"), QStringList{"22"});
}
