/*
 * Checks the tax invoice commands of the journal window. They cover creating an invoice from a
 * payment order, the link list after a payment order is renumbered, a total that follows added,
 * changed and deleted links, and the editor's input checks. Each test seeds a Journal into a
 * JournalFixture, opens a Window and selects a page. It queues answers and modal callbacks on a
 * DialogScript before triggering a command. Results are read back through the fixture's count and
 * value queries and the texts the script saw.
 */
#include "tst_commands.h"

// A tax invoice for a payment order of 600: its total and exactly one link,
// kept when its editor is cancelled.
void TestCommands::taxInvoiceFromPayment()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    j.addPayment(f, 600, 0, QStringLiteral("44"), j.agreement);
    // Sets the VAT rate in the program settings. With 600 at 7 %, the VAT held in the total is 600
    // × 7 / 107 = 39.25, which the check below expects.
    WriteRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                   QStringLiteral("PercentNDS"), QStringLiteral("7"));
    Window w(f);
    w.allFirms();
    // Page 1 holds the payment orders, and the creation command works from the current one.
    showPage(w, 1);
    DialogScript script;
    QString caption, customer, total;
    int agreementsShown = 0;
    // mrOk answers the confirmation question shown first. The editor callback then runs once the
    // invoice already exists.
    script->answer(mrOk).modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        caption = editor.windowTitle();
        customer = editor.DBEdit6->text();
        total = editor.DBEdit10->text();
        agreementsShown = editor.DBGrid1->model()->rowCount();
        // Cancels the editor. The invoice and its single link are still counted afterwards, so
        // they are written before the editor opens.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("nCreateTaxblank"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().first(),
             QStringLiteral("Ви впевнені, що бажаєте створити податкову накладну для "
                            "платіжного доручення номер 44 ?"));
    // The caption for editing an existing invoice shows that the editor opens on the stored row.
    QCOMPARE(caption, QStringLiteral("Зміна існуючої податкової накладної"));
    QCOMPARE(customer, QStringLiteral("ТОВ \"Замовник\""));
    QCOMPARE(agreementsShown, 1);
    // Exactly one invoice numbered "1" for 600, issued to the journal's customer with
    // Cust_TypeUser 3.
    QCOMPARE(f.count(QStringLiteral("AgrTax WHERE Summ = 600 AND Cust_Firm = ? AND "
                                    "Cust_TypeUser = 3 AND Number = '1'"),
                     {j.customer}),
             1);
    // Made with the VAT its total holds at the settings' rate (7 %).
    QCOMPARE(f.value(QStringLiteral("SELECT PDV FROM AgrTax")).toDouble(), 39.25);
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 1);
    QVERIFY(!total.isEmpty());

    // Cancelled at the question: nothing.
    script->answer(mrCancel);
    w->command(QStringLiteral("nCreateTaxblank"))->trigger();
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 1);
}

// A payment order renumbered in its editor shows its new number in the link
// list of the tax invoice that covers it.
void TestCommands::taxInvoiceShowsRenumberedPayment()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // The invoice and its link are inserted directly, so the first editor shows the order's
    // original number "5".
    const int payment = j.addPayment(f, 600, 0, QStringLiteral("5"), j.agreement);
    const int invoice =
        f.insert(QStringLiteral(
                     "INSERT INTO AgrTax (Number, DatePrint, Reg_Firm, Summ) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("1"), QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm, 600},
                 QStringLiteral("ID_AgrTax"));
    f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
               {invoice, payment});
    Window w(f);
    w.allFirms();
    DialogScript script;
    QStringList linked;
    // Reused for both openings of the invoice editor. It records the linked order's number from
    // the link dataset and cancels, leaving the invoice unchanged.
    const auto readLinks = drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        linked << DM1()->TbTaxBlankLnk->FieldByName(QStringLiteral("Number")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    showPage(w, 2);
    script->modal(readLinks);
    w->command(QStringLiteral("nTaxBlankEdit"))->trigger();
    showPage(w, 1);
    // The payment edit command works on the current payment row, so the order must be located
    // first.
    QVERIFY(DM1()->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    script->modal(drive<TNewPayment>([](TNewPayment& editor) {
        // Replaces the order's number with "6" and saves with SpeedButton1.
        retype(editor.DBEdit3, QStringLiteral("6"));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("nPaymentEdit"))->trigger();
    w->PageControl1->setCurrentIndex(2); // the tab alone, as the user goes back to it
    script->modal(readLinks);
    w->command(QStringLiteral("nTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE Number = '6'")), 1);
    // The first opening shows "5"; the second, after the renumbering, shows "6".
    QCOMPARE(linked, (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
}

// The total is the sum of the linked orders after every saved and deleted link.
void TestCommands::taxInvoiceTotalFollowsLinks()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int first = j.addPayment(f, 100, 0, QStringLiteral("1"));
    j.addPayment(f, 250, 0, QStringLiteral("2"));
    const int outgoing = j.addPayment(f, 70, 0, QStringLiteral("3"));
    // Turns the 70 order into an outgoing one, which the link editor must not offer, leaving two
    // choices.
    f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypeOrder = 1 WHERE ID_AgrPay = ?"),
               {outgoing});
    // The invoice starts without a total, so each value read below comes from the link changes
    // alone.
    const int invoice = f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm) VALUES (?, ?, ?)"),
        {QStringLiteral("17"), QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm},
        QStringLiteral("ID_AgrTax"));
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    // The total, and the VAT it holds at the settings' rate (20 % when unset).
    const auto total = [&f, invoice] {
        // Reads the stored total and VAT. At 20 %, 100 gives 100 × 20 / 120 = 16.67, 350 gives
        // 58.33 and 250 gives 41.67.
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        q.next();
        return QStringLiteral("%1 / %2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    };
    DialogScript script;
    QStringList totals;
    QString shownTotal, shownVat;
    int offered = 0;
    // Builds a link-editor callback that picks one order and saves. setCurrentIndex does not emit
    // activated, so the signal is emitted by hand as a user's choice would.
    const auto addLink = [&](int row) {
        return drive<TNewTaxBlankLnk>([&, row](TNewTaxBlankLnk& link) {
            offered = link.DBLookupComboBox1->count();
            link.DBLookupComboBox1->setFocus();
            link.DBLookupComboBox1->setCurrentIndex(row);
            emit link.DBLookupComboBox1->activated(row);
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
        });
    };
    // Each addLink callback is queued just before MenuItem4 opens the link editor, so the scripted
    // dialogs pair up in order.
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        script->modal(addLink(0));
        editor.MenuItem4->trigger();
        totals.append(total());
        script->modal(addLink(1));
        editor.MenuItem4->trigger();
        totals.append(total());
        shownTotal = editor.DBEdit10->text();
        shownVat = editor.dbEditPDV->text();
        // Makes the 100 order's link current, so the delete below, confirmed with mrOk, removes
        // that one.
        f.dm1->TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), first);
        script->answer(mrOk);
        editor.MenuItem6->trigger();
        totals.append(total());
        // The editor is cancelled, yet the stored total stays at 250 and one link remains. Link
        // changes are written as they happen.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(offered, 2); // no outgoing order
    QCOMPARE(totals, (QStringList{"100 / 16.67", "350 / 58.33", "250 / 41.67"}));
    // The editor's fields were read after the second link and before the delete, so they show 350
    // and its VAT in the form's money format.
    QCOMPARE(shownTotal, QStringLiteral("350,00"));
    QCOMPARE(shownVat, QStringLiteral("58,33"));
    QCOMPARE(total(), QStringLiteral("250 / 41.67"));
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 1);
}

void TestCommands::taxInvoiceLinksLeaveItsEdits_data()
{
    QTest::addColumn<QString>("command"); // what the user does with a link
    QTest::newRow("link deleted") << "delete";
    QTest::newRow("link changed and saved") << "change";
}

// The total follows the links by its own write: the invoice's number, which
// the user emptied in the open editor, is not saved past the editor's check,
// and the editor's cancel leaves the total in place.
void TestCommands::taxInvoiceLinksLeaveItsEdits()
{
    QFETCH(QString, command);
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int first = j.addPayment(f, 100, 0, QStringLiteral("1"));
    const int second = j.addPayment(f, 250, 0, QStringLiteral("2"));
    const int invoice = f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm, Summ) VALUES (?, ?, ?, "
                       "350)"),
        {QStringLiteral("17"), QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm},
        QStringLiteral("ID_AgrTax"));
    // Both links are stored with an execution date, so the change case saves a link that already
    // has every required field.
    for (int payment : {first, second})
        f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay, DateExecution) "
                                  "VALUES (?, ?, ?)"),
                   {invoice, payment, QDateTime(QDate(2024, 3, 6), QTime())});
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    // Reads one column of this invoice straight from the database, bypassing the editor's
    // datasets.
    const auto stored = [&f, invoice](const char* column) {
        return storedValue(f, "AgrTax", column, invoice);
    };
    DialogScript script;
    QVariant numberWhileOpen;
    QString shownTotal;
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        // Empties the number in the open editor, an unsaved edit that the link changes must not
        // write out.
        retype(editor.DBEdit3, QString());
        QVERIFY(f.dm1->TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), first));
        if (command == "delete") {
            script->answer(mrOk);
            editor.MenuItem6->trigger();
        } else {
            // Another workstation changed the order's sum; the link gets a new date.
            script->modal(drive<TNewTaxBlankLnk>([](TNewTaxBlankLnk& link) {
                TestSupport::tabInto(link.DBEdit3);
                TestSupport::typeKeys(link.DBEdit3, QStringLiteral("07.03.2024"));
                QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
            }));
            // The order's sum changes after the link editor is queued but before MenuItem5 opens
            // it. The recomputed total becomes 150 + 250 = 400.
            f.db->exec(QStringLiteral("UPDATE AgrPay SET Summ = 150 WHERE ID_AgrPay = ?"), {first});
            editor.MenuItem5->trigger();
        }
        // Read while the editor is still open: the stored number is still "17" although the box
        // was emptied.
        numberWhileOpen = stored("Number");
        shownTotal = editor.DBEdit10->text();
        // The invoice dataset stays in edit state after the link change, so the editor's own
        // pending edits are kept.
        QCOMPARE(f.dm1->QbTaxBlank->State(), DatasetState::Edit);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    // Deleting the 100 link leaves 250. Changing it with its order now at 150 gives 400.
    const double total = command == "delete" ? 250 : 400;
    QCOMPARE(numberWhileOpen.toString(), QStringLiteral("17"));
    QCOMPARE(shownTotal, Money::text(total));
    QCOMPARE(stored("Number").toString(), QStringLiteral("17"));
    QCOMPARE(stored("Summ").toDouble(), total);
    Dataset& list = *f.dm1->QbTaxBlank;
    // After the cancel the list is back in browse state and shows the stored number and total, not
    // the emptied box.
    QCOMPARE(list.State(), DatasetState::Browse);
    QCOMPARE(list.FieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("17"));
    QCOMPARE(list.FieldByName(QStringLiteral("Summ")).AsFloat(), total);
}

// The invoice's checks, its staff list by executor, and the link's checks.
void TestCommands::taxInvoiceEditorChecks()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // A second firm whose only worker is someone outside the office staff, to test the executor
    // change.
    const int other = f.addFirm(QStringLiteral("ПП \"Інший\""));
    const int stranger = f.addPerson(QStringLiteral("Іваненко"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_People, ID_Firm) VALUES (?, ?)"),
               {stranger, other});
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm, Reg_People) "
                              "VALUES ('5', ?, ?, ?)"),
               {QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm, j.office.accountant});
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    DialogScript script;
    QString chosen;
    QStringList staff, otherStaff;
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        // The staff combo opens on the stored Reg_People and lists the executor's workers.
        chosen = editor.cbReg_People->currentText();
        for (int i = 0; i < editor.cbReg_People->count(); ++i)
            staff.append(editor.cbReg_People->itemText(i));
        // Saving with an empty number must give the "Дата" and "Номер" message, answered by mrOk,
        // and save nothing.
        retype(editor.DBEdit3, QString());
        script->answer(mrOk);
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        // Restores a number so the final save can pass this check.
        retype(editor.DBEdit3, QStringLiteral("5а"));
        // A link without an order.
        script->modal(drive<TNewTaxBlankLnk>([&](TNewTaxBlankLnk& link) {
            script->answer(mrOk);
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
            // The save refused the link without an order with its message, so SpeedButton2 closes
            // the link editor and no link is stored.
            QTest::mouseClick(link.SpeedButton2, Qt::LeftButton);
        }));
        editor.MenuItem4->trigger();
        // Another executor: its staff, and no name kept that it lacks.
        script->modal(pickRow([&] { f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), other); }));
        // Opens the executor choice, and the queued pickRow callback selects the other firm.
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        for (int i = 0; i < editor.cbReg_People->count(); ++i)
            otherStaff.append(editor.cbReg_People->itemText(i));
        // The stored worker is not on the other firm's staff, so no entry is left selected.
        QCOMPARE(editor.cbReg_People->currentIndex(), -1);
        // Back to the office's firm, where the stored worker can be chosen again before the final
        // save.
        script->modal(
            pickRow([&] { f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), j.office.firm); }));
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        editor.cbReg_People->setCurrentIndex(
            editor.cbReg_People->findText(QStringLiteral("Дем'яненко")));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(chosen, QStringLiteral("Дем'яненко"));
    QCOMPARE(staff, (QStringList{QStringLiteral("Дем'яненко"), QStringLiteral("Коваль")}));
    QCOMPARE(otherStaff, QStringList{QStringLiteral("Іваненко")});
    const QStringList texts = script->shownTexts();
    QVERIFY(texts.contains(
        QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Дата\" та \"Номер\" !")));
    QVERIFY(texts.contains(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                          "\"Платіжне доручення\" та \"Дата виконання\" !")));
    // The final save keeps the chosen worker and the new number "5а" and stores no link.
    QCOMPARE(f.value(QStringLiteral("SELECT Reg_People FROM AgrTax")).toInt(), j.office.accountant);
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM AgrTax")).toString(), QStringLiteral("5а"));
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 0);
}
