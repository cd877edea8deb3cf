/*
 * Tests the commands that delete, restore, copy, colour and set the state of journal records,
 * driving the main window as a user does and then checking the tables and the event log directly.
 * Each test seeds a fresh JournalFixture through Journal, may narrow the user's rights with
 * keepRights, and opens a Window on it. A DialogScript is loaded before each command with the
 * answers or modal callbacks that the command's questions and dialogs consume in order, and
 * finished() checks that all were used. pageOf maps a page index to its dataset, table, key, log
 * tag and delete and restore commands, so one test body covers agreements, payment orders and tax
 * invoices.
 */
#include "tst_commands.h"

namespace {

// Reads the integer key field of the dataset's current row.
int key(const Dataset& d, const QString& name)
{
    return d.FieldByName(name).AsInteger();
}

// Clicks the centre of column 1 in the given row. With Ctrl it adds the row to the grid's
// selection. A plain click only moves the current row and, as deleteSelected shows, leaves no
// selection for the multi-row commands.
void clickRow(DbGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(index).center());
}

// What a page's commands work on.
struct Page
{
    // list is the page's dataset. table and key build the SQL the tests count with, tag starts the
    // page's event-log entries, and del and restore name the page's delete and restore commands.
    Dataset* list;
    QString table, key, tag, del, restore;
};

// Page 1 gives the payment orders, page 2 the tax invoices, and any other index the agreements,
// matching showPage.
Page pageOf(Window& w, int page)
{
    TDM1& dm1 = *w.f.dm1;
    switch (page) {
    case 1:
        return {dm1.QbPayment,
                QStringLiteral("AgrPay"),
                QStringLiteral("ID_AgrPay"),
                QStringLiteral("agrpay"),
                QStringLiteral("nPaymentDel"),
                QStringLiteral("N75")};
    case 2:
        return {
            dm1.QbTaxBlank,           QStringLiteral("AgrTax"),       QStringLiteral("ID_AgrTax"),
            QStringLiteral("agrtax"), QStringLiteral("nTaxBlankDel"), QStringLiteral("N76")};
    default:
        return {dm1.QbAgreement,
                QStringLiteral("Agreement"),
                QStringLiteral("ID_Agreement"),
                QStringLiteral("agreement"),
                QStringLiteral("nScoreDel"),
                QStringLiteral("N74")};
    }
}

} // namespace

// Each of the three pages runs with and without the delete right. question is the confirmation the
// delete shows, naming the row the test locates: agreement 5/2, or order or invoice number 1 with
// its date.
void TestCommands::deleteAndRestore_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("deleteRight");
    QTest::addColumn<QString>("question");
    const QString agreement =
        QStringLiteral("Ви впевнені, що бажаєте видалити рахунок номер - 5/2 ?");
    const QString payment =
        QStringLiteral("Ви впевнені, що бажаєте видалити платіжне доручення - 05.03.2024 № 1 ?");
    const QString invoice =
        QStringLiteral("Ви впевнені, що бажаєте видалити податкову накладну - 06.03.2024 № 1 ?");
    QTest::newRow("agreement, for good") << 0 << true << agreement;
    QTest::newRow("agreement, marked") << 0 << false << agreement;
    QTest::newRow("payment, for good") << 1 << true << payment;
    QTest::newRow("payment, marked") << 1 << false << payment;
    QTest::newRow("tax invoice, for good") << 2 << true << invoice;
    QTest::newRow("tax invoice, marked") << 2 << false << invoice;
}

// "Видалити" deletes for good with the page's delete right, else marks the
// row deleted and logs it; "Скасувати видаллення" restores only with the right.
void TestCommands::deleteAndRestore()
{
    QFETCH(int, page);
    QFETCH(bool, deleteRight);
    QFETCH(QString, question);
    JournalFixture f;
    Journal j;
    j.seed(f);
    // Each page gets a live row besides the one deleted, plus a row already marked deleted, so the
    // restore half has something to restore.
    j.addAgreement(f, QStringLiteral("6/2"), 500);
    j.addPayment(f, 10, 0, QStringLiteral("1"));
    j.addPayment(f, 20, 0, QStringLiteral("2"));
    for (const char* number : {"1", "2"})
        f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, DatePrint) VALUES (?, ?)"),
                   {QString::fromLatin1(number), QDateTime(QDate(2024, 3, 6), QTime())});
    // 9/9 is the agreement already marked deleted; on the other pages the marked rows are the ones
    // numbered 2.
    const int deletedOne = j.addAgreement(f, QStringLiteral("9/9"), 1);
    f.db->exec(QStringLiteral("UPDATE Agreement SET fDelete = 1 WHERE ID_Agreement = ?"),
               {deletedOne});
    f.db->exec(QStringLiteral("UPDATE AgrPay SET fDelete = 1 WHERE Number = '2'"));
    f.db->exec(QStringLiteral("UPDATE AgrTax SET fDelete = 1 WHERE Number = '2'"));
    // With only these rights the delete marks the row instead of removing it, as the else branch
    // below checks.
    if (!deleteRight)
        f.keepRights({60, 70, 71, 72, 73, 173});
    Window w(f);
    w.allFirms();
    showPage(w, page);
    const Page p = pageOf(w, page);
    // Agreements are located by Score_Num, orders and invoices by Number.
    const QString number = page == 0 ? QStringLiteral("Score_Num") : QStringLiteral("Number");
    QVERIFY(p.list->Locate(number, page == 0 ? QStringLiteral("5/2") : QStringLiteral("1")));
    const int id = key(*p.list, p.key);
    // Counts the rows of the page's table with the given key that also meet condition; "1 = 1"
    // counts the row whatever its mark.
    const auto row = [&](const QString& condition, int of) {
        return f.count(p.table + QStringLiteral(" WHERE ") + p.key + QStringLiteral(" = ? AND ") +
                           condition,
                       {of});
    };
    // The first delete is answered Cancel and must leave the row unmarked. The second, answered
    // OK, carries the delete out, so the same question is shown twice.
    DialogScript script;
    script->answer(mrCancel);
    w->command(p.del)->trigger();
    QCOMPARE(row(QStringLiteral("fDelete IS NULL"), id), 1);
    script->answer(mrOk);
    w->command(p.del)->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(), (QStringList{question, question}));
    // The trailing space keeps the filter for key 1 from also matching an entry for key 12.
    const QString logged = QStringLiteral("%1 3 %2 ").arg(p.tag).arg(id);
    // Either way the row leaves the list: a deleted row is gone, and a marked one is hidden
    // without the right.
    QVERIFY(!p.list->Locate(p.key, id));
    // On the agreement page 5/2 goes, leaving 6/2 and the marked 9/9, so the tree shows 2.
    // Deleting an order or invoice leaves all three agreements, so it shows 3.
    if (deleteRight) {
        QCOMPARE(row(QStringLiteral("1 = 1"), id), 0);
        QCOMPARE(f.events().filter(logged).size(), 1); // from the data module's rule
        // The counts of the categories hold what is left, marked deleted ones too.
        QCOMPARE(w->tvAgrTree->topLevelItem(0)->text(0),
                 QStringLiteral("Весь список (%1)").arg(page == 0 ? 2 : 3));
    } else {
        // Without the right the row stays with fDelete = 1 and still writes exactly one log entry.
        QCOMPARE(row(QStringLiteral("fDelete = 1"), id), 1);
        QCOMPARE(f.events().filter(logged).size(), 1);
    }

    // The row marked deleted before: shown and restored only with the right.
    const int marked =
        page == 0
            ? deletedOne
            : f.value(QStringLiteral("SELECT %1 FROM %2 WHERE Number = '2'").arg(p.key, p.table))
                  .toInt();
    // The marked row is listed, and the restore command enabled, only with the right. The command
    // is triggered anyway, so without the right it must change nothing and log nothing.
    QCOMPARE(p.list->Locate(p.key, marked), deleteRight);
    QCOMPARE(w->command(p.restore)->isEnabled(), deleteRight);
    w->command(p.restore)->trigger();
    QCOMPARE(row(QStringLiteral("fDelete IS NULL"), marked), deleteRight ? 1 : 0);
    QCOMPARE(f.events().filter(QStringLiteral("%1 5 %2 ").arg(p.tag).arg(marked)).size(),
             deleteRight ? 1 : 0);
}

// The same deletion, run with the delete right and without it.
void TestCommands::paymentDeletedForGoodLeavesNoTaxInvoiceLink_data()
{
    QTest::addColumn<bool>("deleteRight");
    QTest::newRow("deleted for good") << true;
    QTest::newRow("marked deleted") << false;
}

// A payment order on two tax invoices, deleted from the payment page as a
// user does it: deleted for good, it leaves neither invoice, whose totals and
// VAT are those of the orders left, and the tax-invoice editor no longer
// lists it; marked deleted, it stays on them as it was.
void TestCommands::paymentDeletedForGoodLeavesNoTaxInvoiceLink()
{
    QFETCH(bool, deleteRight);
    JournalFixture f;
    Journal j;
    j.seed(f);
    // deleted is the order the test deletes and is linked to the agreement; kept is on invoice 17
    // only.
    const int deleted = j.addPayment(f, 100, 0, QStringLiteral("1"), j.agreement);
    const int kept = j.addPayment(f, 250, 0, QStringLiteral("2"));
    // Adds a tax invoice with the given stored totals and links it to each listed order. Here the
    // VAT is a sixth of the sum: 350 gives 58.33 and 100 gives 16.67.
    const auto invoice = [&](const char* number, QList<int> payments, double sum, double vat) {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Summ, PDV) VALUES (?, ?, ?, ?)"),
            {QString::fromLatin1(number), QDateTime(QDate(2024, 3, 6), QTime()), sum, vat},
            QStringLiteral("ID_AgrTax"));
        for (int payment : payments)
            f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
                       {id, payment});
        return id;
    };
    const int both = invoice("17", {deleted, kept}, 350, 58.33);
    const int alone = invoice("18", {deleted}, 100, 16.67);
    if (!deleteRight)
        f.keepRights({60, 70, 71, 72, 73, 173});
    // Formats Summ and PDV with QString::arg on doubles, so 250 and 41.67 read "250 / 41.67" and
    // zeros read "0 / 0".
    const auto totals = [&](int id) {
        const QVariantList row = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {id});
        return QStringLiteral("%1 / %2").arg(row.value(0).toDouble()).arg(row.value(1).toDouble());
    };
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    // The payment page's dataset is moved to the order to delete, as a user's selection would do.
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), deleted));
    DialogScript script;
    script->answer(mrOk);
    w->command(QStringLiteral("nPaymentDel"))->trigger();
    QVERIFY(script->finished());
    // Deleted for good, the order and both its invoice links go. Marked, the order stays with its
    // two links.
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE ID_AgrPay = ?"), {deleted}), deleteRight ? 0 : 1);
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk WHERE ID_AgrPay = ?"), {deleted}),
             deleteRight ? 0 : 2);
    // Invoice 17 keeps only order 2: 350 − 100 = 250, and 250 / 6 ≈ 41.67. Invoice 18 had only the
    // deleted order, so its totals fall to zero.
    QCOMPARE(totals(both),
             deleteRight ? QStringLiteral("250 / 41.67") : QStringLiteral("350 / 58.33"));
    QCOMPARE(totals(alone), deleteRight ? QStringLiteral("0 / 0") : QStringLiteral("100 / 16.67"));

    // The tax-invoice editor lists the orders it is on.
    showPage(w, 2);
    QVERIFY(f.dm1->QbTaxBlank->Locate(QStringLiteral("ID_AgrTax"), both));
    QStringList listed;
    double shownTotal = 0;
    // While the editor is open, this collects the order numbers in its link dataset and the
    // invoice total it shows, then clicks SpeedButton2. drive returns the editor's result after
    // that.
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        Dataset& links = *f.dm1->TbTaxBlankLnk;
        for (links.First(); !links.Eof(); links.Next())
            listed.append(links.FieldByName(QStringLiteral("Number")).AsString());
        shownTotal = f.dm1->QbTaxBlank->FieldByName(QStringLiteral("Summ")).AsFloat();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    // After a deletion for good, only order 2 is listed, and the shown total is the recomputed
    // 250.
    QCOMPARE(listed, deleteRight ? QStringList{"2"} : QStringList({"1", "2"}));
    QCOMPARE(shownTotal, deleteRight ? 250.0 : 350.0);
}

// "Видалити обрані": none selected, cancelled, then three rows in one step.
void TestCommands::deleteSelected()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    for (const char* number : {"6/2", "7/2", "8/2"})
        j.addAgreement(f, QString::fromLatin1(number), 100);
    // With only these rights the selected rows end up marked deleted rather than removed, as the
    // counts below check.
    f.keepRights({60, 70, 73, 173});
    Window w(f);
    w.allFirms();
    // Sorting by key puts 5/2, 6/2, 7/2 and 8/2 in rows 0 to 3.
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    DialogScript script;
    // A plain click only moves the current row, so the first run reports that nothing is selected.
    clickRow(grid, 0);
    script->acknowledge();
    w->command(QStringLiteral("N61"))->trigger();
    QCOMPARE(script->shownTexts(), QStringList{QStringLiteral("Нет выбранных записей !")});
    // The Ctrl-clicks select 5/2, 7/2 and 8/2, which is why only 6/2 is still shown at the end.
    for (int row : {0, 2, 3})
        clickRow(grid, row, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    QCOMPARE(chosen.size(), 3);
    // Cancel must mark nothing. OK then marks all three in one step, each with its own log entry.
    script->answer(mrCancel);
    w->command(QStringLiteral("N61"))->trigger();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE fDelete = 1")), 0);
    script->answer(mrOk);
    w->command(QStringLiteral("N61"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().last(),
             QStringLiteral("Вы уверены, что хотите удалить выбранные записи ?"));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE fDelete = 1")), 3);
    for (const QVariant& id : chosen) {
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE fDelete = 1 AND ID_Agreement = ?"), {id}),
                 1);
        QCOMPARE(f.events().filter(QStringLiteral("agreement 3 %1 ").arg(id.toInt())).size(), 1);
    }
    QCOMPARE(w.shown(), QStringList{QStringLiteral("6/2")});
}

// "Дублювати": a new agreement with new numbers and no sums, payment,
// deletion or print mark, with the source's plots and right holders, opened
// in the editor.
void TestCommands::copyAgreement()
{
    // Another form is registered under TNewAgreement so the copy's editor can be caught. The guard
    // registers TNewAgreement again on every exit, so later tests get the real editor back.
    FormRegistry::registerName<StandIn<22>>(QStringLiteral("TNewAgreement"));
    const auto restore = qScopeGuard(
        [] { FormRegistry::registerName<TNewAgreement>(QStringLiteral("TNewAgreement")); });
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int source = j.agreement;
    // The source gets the numbers, sums, payment, paid flag, print mark, note and barcode that the
    // copy must clear, renew or keep.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Agreement_Num = '5', Akt_Num = '5', Sum_Real "
                              "= 900, Payment_Sum = 900, Payment_Date = ?, fPay = 1, Flag = ?, "
                              "Note = 'межі', Barcode = '2000000000017' WHERE ID_Agreement = ?"),
               {QDateTime(QDate(2024, 3, 5), QTime()), TDM1::PrintMark(), source});
    // Two plots, the first with a right holder. The copy must reproduce both plots and point its
    // right holder at the copied first plot.
    const int plot = f.insert(
        QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) VALUES (?, ?, ?)"),
        {source, QStringLiteral("вул. Садова, 1"), 1200}, QStringLiteral("ID_AgrObject"));
    f.insert(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
             {source, QStringLiteral("вул. Садова, 3")}, QStringLiteral("ID_AgrObject"));
    f.insert(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, ID_AgrObject, NameUser, DateFirst) "
                            "VALUES (?, ?, ?, ?)"),
             {source, plot, QStringLiteral("Дем'яненко"), QDateTime(QDate(2024, 1, 1), QTime())},
             QStringLiteral("ID_AgrUser"));
    Window w(f);
    w.allFirms();
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), source));
    // Text of the tree's first item, which carries the count of all agreements.
    const auto allCount = [&w] { return w->tvAgrTree->topLevelItem(0)->text(0); };
    QCOMPARE(allCount(), QStringLiteral("Весь список (1)"));
    DialogScript script;
    QString mode, countInEditor;
    int opened = 0;
    // While the editor is open, this records its Hint, the journal's current key and the tree
    // count. It then cancels the list's pending edit and closes with mrCancel.
    script->modal([&](QDialog& form) {
        mode = static_cast<TForm&>(form).Hint;
        opened = w.currentKey();
        countInEditor = allCount();
        w.list().Cancel();
        return int(mrCancel);
    });
    w->command(QStringLiteral("nScoreCopy"))->trigger();
    QVERIFY(script->finished());
    // The copy opens in Edit mode and is counted while the editor is still open. It is the newest
    // agreement, so MAX(ID_Agreement) finds it.
    QCOMPARE(mode, QStringLiteral("Edit"));
    QCOMPARE(countInEditor, QStringLiteral("Весь список (2)"));
    QCOMPARE(allCount(), QStringLiteral("Весь список (2)"));
    const int copy = f.value(QStringLiteral("SELECT MAX(ID_Agreement) FROM Agreement")).toInt();
    QCOMPARE(opened, copy);
    QVERIFY(copy != source);
    const auto of = [&f, copy](const char* column) {
        return f.value(QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?")
                           .arg(QString::fromLatin1(column)),
                       {copy});
    };
    // Each of these columns must be cleared on the copy. A column counts as clear when it is null,
    // an empty string or zero.
    for (const char* empty :
         {"Sum_Real", "Sum_Full", "Payment_Sum", "Payment_Date", "Flag", "fDelete", "fPay"})
        QVERIFY2(of(empty).isNull() || of(empty).toString().isEmpty() || of(empty).toDouble() == 0,
                 empty);
    // The copy gets a score number and a barcode of its own, while the note and both firms carry
    // over.
    QVERIFY(!of("Score_Num").toString().isEmpty());
    QVERIFY(of("Score_Num").toString() != QLatin1String("5/2"));
    QVERIFY(of("Barcode").toString() != QLatin1String("2000000000017"));
    QCOMPARE(of("Note").toString(), QStringLiteral("межі"));
    QCOMPARE(of("Cust_Firm").toInt(), j.customer);
    QCOMPARE(of("Reg_Firm").toInt(), j.office.firm);
    QCOMPARE(f.count(QStringLiteral("AgrObject WHERE ID_Agreement = ?"), {copy}), 2);
    QCOMPARE(f.count(QStringLiteral("AgrUser WHERE ID_Agreement = ? AND NameUser = ?"),
                     {copy, QStringLiteral("Дем'яненко")}),
             1);
    // Its right holder holds the copy of the plot.
    QCOMPARE(f.count(QStringLiteral("AgrUser U, AgrObject O WHERE U.ID_Agreement = ? AND "
                                    "O.ID_AgrObject = U.ID_AgrObject AND O.ID_Agreement = ? AND "
                                    "O.Address = ?"),
                     {copy, copy, QStringLiteral("вул. Садова, 1")}),
             1);
    // Copying leaves the source's two plots in place and creates no payment link.
    QCOMPARE(f.count(QStringLiteral("AgrObject WHERE ID_Agreement = ?"), {source}), 2);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
}

// A colour for three selected rows, or the current row alone; a state the same.
void TestCommands::markAndState()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    for (const char* number : {"6/2", "7/2", "8/2"})
        j.addAgreement(f, QString::fromLatin1(number), 100);
    // State 7 is the one the scripted pick selects from the state list.
    const int state = 7;
    f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
               {state, QStringLiteral("Підписано")});
    Window w(f);
    w.allFirms();
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    // With rows sorted by key, Ctrl-clicks on rows 0, 1 and 3 select 5/2, 6/2 and 8/2.
    for (int row : {0, 1, 3})
        clickRow(grid, row, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    DialogScript script;
    script->modal([](QDialog& form) {
        static_cast<QColorDialog&>(form).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    w->command(QStringLiteral("N36"))->trigger();
    // Color packs red in the low byte, green in the next and blue in the third: 10 + 20·256 +
    // 30·65536 = 1971210.
    const int mark = 10 | (20 << 8) | (30 << 16);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color = ?"), {mark}), 3);
    for (const QVariant& id : chosen)
        QCOMPARE(
            f.count(QStringLiteral("Agreement WHERE Color = ? AND ID_Agreement = ?"), {mark, id}),
            1);
    // The state list is answered by locating state 7 in it before the pick.
    script->modal(
        pickRow([&] { DM2()->TbTypeAgrState->Locate(QStringLiteral("ID_TypeAgrState"), state); }));
    w->command(QStringLiteral("N62"))->trigger();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_TypeAgrState = ?"), {state}), 3);
    // Without a selection the current row alone.
    clickRow(grid, 1);
    const int current = w.currentKey();
    w->command(QStringLiteral("N37"))->trigger();
    w->command(QStringLiteral("N64"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color = ?"), {mark}), 2);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_TypeAgrState = ?"), {state}), 2);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color IS NULL AND ID_TypeAgrState IS NULL "
                                    "AND ID_Agreement = ?"),
                     {current}),
             1);
}

// The shortcuts of a grid's pop-up menu work while the grid has the focus:
// Ctrl+M and Alt+M on the agreements, Ctrl+T on the payment orders.
void TestCommands::popupShortcutsFromTheirGrid()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    j.addPayment(f, 600, 0, QStringLiteral("44"), j.agreement);
    Window w(f);
    w.allFirms();
    // The test waits until the window is active, because the shortcuts only reach the grid in an
    // active window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
    DialogScript script;
    script->modal([](QDialog& form) {
        static_cast<QColorDialog&>(form).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    w->DBGridAgreement->setFocus();
    // Ctrl+M colours the one current agreement with the scripted colour. Alt+M then clears it back
    // to a null Color.
    QTest::keyClick(w->DBGridAgreement, Qt::Key_M, Qt::ControlModifier);
    const int mark = 10 | (20 << 8) | (30 << 16);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color = ?"), {mark}), 1);
    QTest::keyClick(w->DBGridAgreement, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color IS NULL")), 1);

    showPage(w, 1);
    w->DBGridPayment->setFocus();
    // Ctrl+T on the payment grid asks to create a tax invoice for order 44. Answering Cancel
    // leaves AgrTax empty.
    script->answer(mrCancel);
    QTest::keyClick(w->DBGridPayment, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().last(),
             QStringLiteral("Ви впевнені, що бажаєте створити податкову накладну для "
                            "платіжного доручення номер 44 ?"));
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 0);
}

// Without the agreement, payment and tax-invoice rights every command that
// writes them is disabled and does nothing when run.
void TestCommands::refusedWithoutRight()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    j.addPayment(f, 100, 0, QStringLiteral("1"), j.agreement);
    // Only these rights are kept; the command checks below expect every writing command to be
    // refused under them.
    f.keepRights({60, 73, 173});
    Window w(f);
    w.allFirms();
    // Every listed command must exist and be disabled; only N72 and N73 may stay enabled.
    for (const char* name : {"mScoreNew",
                             "nScoreEdit",
                             "nScoreDel",
                             "nScoreCopy",
                             "mScoreCopy",
                             "N61",
                             "N74",
                             "N58",
                             "nAppendFirst",
                             "mAppendFirst",
                             "N36",
                             "N37",
                             "N62",
                             "N64",
                             "nCreatePayment",
                             "N72",
                             "N73",
                             "mPaymentNew",
                             "nPaymentEdit",
                             "nPaymentDel",
                             "N75",
                             "nCreateTaxblank",
                             "mTaxBlankNew",
                             "nTaxBlankDel",
                             "N76"}) {
        QAction* action = w->command(QString::fromLatin1(name));
        QVERIFY2(action, name);
        QVERIFY2(!action->isEnabled() || (QLatin1String(name) == QLatin1String("N72") ||
                                          QLatin1String(name) == QLatin1String("N73")),
                 name);
    }
    DialogScript script; // any question would fail the test
    // The handlers are called directly, past the disabled actions, so each must refuse by itself.
    // The Ctrl-click first gives the selection commands a row to work on.
    clickRow(w->DBGridAgreement, 0, Qt::ControlModifier);
    w->N61Click();
    w->mScoreCopyClick();
    w->N36Click();
    w->N37Click();
    w->N62Click();
    w->N64Click();
    w->N58Click();
    w->sbAppendFirstClick();
    w->CreatePaymentFromAgreement(0);
    showPage(w, 1);
    w->nCreateTaxblankClick();
    w->DBGridPaymentDblClick();
    QVERIFY(script->finished());
    // Nothing was added, marked, coloured or deleted: one agreement, one order and no invoice
    // remain.
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 0);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE fDelete IS NULL AND Color IS NULL")), 1);
}
