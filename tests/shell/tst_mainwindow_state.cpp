/*
 * Tests that the main window writes its filters, sort order, panel sizes, grid column width, firm
 * and current record when the user confirms exit, and that a fresh window built on the same
 * fixture restores them. The first test changes these controls, closes, checks the written files
 * and settings, then reopens and compares every control. The other tests cover a filter text
 * outside Windows-1251, out-of-range settings values, a cancelled exit, and closing after a
 * stopped or unfinished start.
 */
#include "tst_mainwindow.h"

void TestMainWindow::stateSavedAndRestored()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // Both dates lie in the past, so a restored date range cannot coincide with a default of
    // today.
    const QDate from = QDate::currentDate().addDays(-12), to = QDate::currentDate().addDays(-1);
    int columnWidth = 0;
    {
        Window w(f);
        // The version string is written to the machine settings on exit and checked after the
        // window is destroyed.
        w->VersionText = QStringLiteral("2.0.4.3");
        // The apostrophe makes the saved query quote it as a doubled quote inside a literal.
        typeInto(w->sbCustomer, QStringLiteral("O'Brien"));
        w->pDate_Start1->setDate(from);
        w->pDate_Start2->setDate(to);
        w->cbDate_Start->setChecked(true);
        pick(w->sbTypeTree, QStringLiteral("Поділ"));
        w->sbSortCustomer->click();
        // With customer, date range and type filters applied, only the one agreement shown as
        // "12/5" remains.
        QCOMPARE(w.shown(), QStringList{"12/5"});
        w->tbShowFilter->click();
        // Clicking the toggle hides the filter panel, and the hidden state must survive the
        // restart.
        QVERIFY(!w->pFilterAgreement->isVisibleTo(&*w));
        // The two pane sizes are summed so the right pane can be set to exactly 150 while the
        // total stays the same.
        const int total = w->Splitter1->sizes().value(0) + w->Splitter1->sizes().value(1);
        w->Splitter1->setSizes({total - 150, 150});
        // setSizes does not emit splitterMoved, so the signal is raised by hand for the window to
        // record the new right-panel width.
        emit w->Splitter1->splitterMoved(600, 1);
        w->DBGridAgreement->setColumnWidth(2, 123);
        // The width is read back from the grid rather than assumed to be 123, so the check after
        // restart compares like with like.
        columnWidth = w->DBGridAgreement->columns().at(2).width;
        pick(w->cbRegFirm, QStringLiteral("Альфа"));
        // The script answers the exit question with OK, so close() proceeds and the state is
        // saved.
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
        QCOMPARE(script->shownTexts(), QStringList{"Бажаєте вийти з програми ?"});
        QCOMPARE(script->shown().first().type, MsgType::Confirmation);
    }
    // Confirmed exit writes every state file the fixture knows about.
    QCOMPARE(existing(f), allFiles());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("2.0.4.3"));
    // The stored list text keeps the typed text as a quoted literal.
    QString stored;
    QVERIFY(CodePage::readFile1251(f.startup.work.filePath(QStringLiteral("vorn2.sql")), stored));
    // The typed text is stored as a LIKE pattern: 'O''Brien' wrapped in % signs, with the quote
    // doubled.
    QVERIFY2(stored.contains(QStringLiteral("'%O''Brien%'")), qPrintable(stored));
    QVERIFY(stored.endsWith(QStringLiteral("\r\n")));
    const IniFile ini(f.startup.work.filePath(kIni));
    QCOMPARE(ini.readString(QStringLiteral("Договор"), QStringLiteral("Заказчик - строка"), {}),
             QStringLiteral("O'Brien"));
    // The current record and firm are saved under the interface section as numeric keys.
    QCOMPARE(ini.readInteger(kInterface, QStringLiteral("Код записи"), 0), j.a2);
    QCOMPARE(ini.readInteger(kInterface, QStringLiteral("Код предприятия"), 0), j.firmA);

    // A second window on the same fixture reads what the first one saved.
    Window w(f);
    // The list shows what it showed at exit; the controls are as they were.
    QCOMPARE(w.shown(), QStringList{"12/5"});
    QCOMPARE(w.currentKey(), j.a2);
    // Typing into the customer box ticked its checkbox, and that tick is restored too.
    QVERIFY(w->cbCustomer->isChecked());
    QCOMPARE(w->sbCustomer->currentText(), QStringLiteral("O'Brien"));
    QVERIFY(w->cbDate_Start->isChecked());
    QCOMPARE(w->pDate_Start1->date(), from);
    QCOMPARE(w->pDate_Start2->date(), to);
    QVERIFY(w->cbTypeTree->isChecked());
    QCOMPARE(w->sbTypeTree->currentText(), QStringLiteral("Поділ"));
    QVERIFY(!w->cbAddress->isChecked());
    QVERIFY(w->sbSortCustomer->isChecked());
    QVERIFY(!w->tbShowFilter->isChecked());
    QVERIFY(!w->pFilterAgreement->isVisibleTo(&*w));
    // The 150-pixel right pane set before exit comes back unchanged.
    QCOMPARE(w->rightPanelWidth(), 150);
    QCOMPARE(w->DBGridAgreement->columns().at(2).width, columnWidth);
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Альфа"));
    // A refresh rebuilds the same list from the restored controls.
    w->sbSelect->click();
    QCOMPARE(w.shown(), QStringList{"12/5"});
}

// A typed filter text with letters Windows-1251 lacks finds the same rows
// after a restart: the page-query file keeps them.
void TestMainWindow::filterOutsideCodePageSurvivesRestart()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // The kept row gets letters outside Windows-1251.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
               {QStringLiteral("Łódź Ltd"), j.a2});
    // The decoy name has question marks where those letters would be, so a filter that lost them
    // would match this row as well and show two rows.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_Name = ? WHERE ID_Agreement = ?"),
               {QStringLiteral("??d? Ltd"), j.a1});
    {
        Window w(f);
        w.allFirms();
        // Lower-case filter text must still find the mixed-case name.
        typeFilter(w->sbCustomer, "łódź");
        QCOMPARE(w.shown(), QStringList{"12/5"});
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    Window w(f);
    // After the restart the same single row shows, so the letters survived in the saved query.
    QCOMPARE(w.shown(), QStringList{"12/5"});
    QCOMPARE(w->sbCustomer->currentText(), QStringLiteral("łódź"));
}

void TestMainWindow::iniValuesOutOfRange()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    IniFile ini(f.startup.work.filePath(kIni));
    // A width of 3 is read back as 10.
    ini.writeInteger(kInterface, QStringLiteral("Ширина правой панели"), 3);
    // Sort code 11 leads to the score sort button being checked.
    ini.writeInteger(kInterface, QStringLiteral("Сортировка записей"), 11);
    // Firm 0 makes the window choose the firm from the saved record instead.
    ini.writeInteger(kInterface, QStringLiteral("Код предприятия"), 0);
    ini.writeInteger(kInterface, QStringLiteral("Код записи"), j.a3);
    // An unparsable date falls back to today.
    ini.writeString(QStringLiteral("Договор"), QStringLiteral("Счёт - дата с"),
                    QStringLiteral("not a date"));
    Window w(f);
    QCOMPARE(w->rightPanelWidth(), 10);
    QVERIFY(w->sbSortScore->isChecked());
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    // The firm of the last viewed agreement, not "Весь список".
    QCOMPARE(w.currentKey(), j.a3);
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Бета"));
}

void TestMainWindow::exitCancelledSavesNothing()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    DialogScript script;
    // Cancelling the exit question keeps the window open and must write nothing.
    script->answer(mrCancel);
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(existing(f), QStringList());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("<none>"));
}

void TestMainWindow::stoppedStartClosesSilently()
{
    JournalFixture f;
    Window w(f);
    // After the window is built the start is marked as stopped, so close skips the exit question
    // and the save.
    f.startup.progress.StopStart = true;
    DialogScript script; // no question
    QVERIFY(w->close());
    QCOMPARE(existing(f), QStringList());
}

void TestMainWindow::unfinishedStartForgetsLogin()
{
    JournalFixture f;
    Window w(f);
    // A start that never created the data module makes close clear the login prompt flag and the
    // stored password.
    f.startup.progress.DM1Created = false;
    DialogScript script;
    script->answer(mrOk);
    QVERIFY(w->close());
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("LoginPrompt")), QStringLiteral("0"));
    QCOMPARE(StartupFixture::machineValue(QStringLiteral("Version")), QStringLiteral("2.0.0.0"));
    // The password entry is removed from the credential store, not just emptied.
    QVERIFY(!f.startup.credentials->read(QStringLiteral("Password")).has_value());
}
