/*
 * Exercises the agreement editor's payments page and its estimate commands against a seeded
 * journal database. Each test seeds rows through the fixture, trims the user's rights with
 * keepRights, starts the program and locates the agreement, and then drives the editor inside
 * openEditor. The DialogScript answers every message in the order it is shown, and records each
 * text for checks after the editor closes. NotedRoutines stands in for the main window's routines
 * so the tests can compare which commands the page handed on, and in what order.
 */
#include "tst_agreement_pages.h"

namespace {

// The main window's routines the payments page calls, noted.
class NotedRoutines : public MainRoutines
{
public:
    // Each call the page makes, in order, as one short text; the tests compare the whole list.
    QStringList calls;
    // Optional hook run after a create call is noted, so a test can act at the moment the page
    // asks for a new payment.
    std::function<void()> onCreate;
    void CreatePaymentFromAgreement(int TypePayment) override
    {
        // The payment type is kept in the text, so the cash command is recorded as "create 1".
        calls << QStringLiteral("create %1").arg(TypePayment);
        if (onCreate)
            onCreate();
    }
    void nPaymentEditClick() override { calls << QStringLiteral("edit"); }
    void nCreateTaxblankClick() override { calls << QStringLiteral("tax invoice"); }
    void RefreshPayments() override { calls << QStringLiteral("refresh payments"); }
    void BuildCategoryTree() override { calls << QStringLiteral("category tree"); }
};

} // namespace

// The payments that pay the agreement; a delete without the right marks the
// payment deleted and logs it, and it stays listed here.
void TestAgreementPages::paymentsPage()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // Payments are seeded first and linked to this agreement through AgrPayLnk, which is how the
    // page finds them.
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QList<int> payments;
    for (int day : {1, 2}) {
        // Numbers come out as "11" and "12", dated the 1st and 2nd of March, both summing to 100.
        payments << f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate) "
                                            "VALUES (?, ?, ?)"),
                             {QString::number(10 + day), 100.0, QDate(2024, 3, day).startOfDay()},
                             QStringLiteral("ID_AgrPay"));
        f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                   {payments.last(), id});
    }
    // The rights are trimmed before start(), so the editor reads them as it opens.
    f.keepRights({60, 70, 71, 72, 73, 173});
    f.start();
    NotedRoutines routines;
    // While this guard lives, the page's calls to the main window reach the noted routines.
    LinkRegistration<MainRoutines> installed(&routines);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList listed;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Index 6 is the payments page.
        editor.PageControl1->setCurrentIndex(6);
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[0]);
        // Confirms the delete question that the next trigger raises.
        script->answer(mrOk);
        editor.nPayDelete->trigger();
        // Read after the delete: the deleted payment "11" is still listed next to "12".
        listed = columnShown(editor.DBGridPayment, QStringLiteral("Number"));
        // A payment the main window's list does not hold is not found.
        DM1()->QbPayment->Close();
        // The main window's payment list now leaves out the second payment, so the page cannot
        // find it there.
        DM1()->QbPayment->setRowRestriction(QStringLiteral("r.ID_AgrPay <> %1").arg(payments[1]));
        DM1()->QbPayment->Open();
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[1]);
        // One acknowledgement for each of the three "not found" messages that edit, delete and tax
        // invoice raise next.
        script->acknowledge().acknowledge().acknowledge();
        editor.nPayEdit->trigger();
        editor.nPayDelete->trigger();
        editor.nPayTaxBlank->trigger();
        // Found ones go to the main window's commands.
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[0]);
        editor.nPayTaxBlank->trigger();
        editor.nPayEdit->trigger();
        editor.nPayCreateCash->trigger();
        // Closes the editor, so openEditor returns.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY2(script->finished(), qPrintable(script->shownTexts().join(QStringLiteral(" | "))));
    // Text 0 is the editor itself; text 1 is the delete question for payment 11 of 01.03.2024.
    QCOMPARE(script->shownTexts().at(1),
             QStringLiteral("Ви впевнені, що бажаєте видалити платіжне доручення - 01.03.2024 № "
                            "11 ?"));
    QCOMPARE(script->shownTexts().mid(2),
             QStringList(3, QStringLiteral("Платёжное поручение не найдено !")));
    QCOMPARE(listed, (QStringList{"11", "12"}));
    // The delete only sets fDelete to 1; the row remains in AgrPay.
    QCOMPARE(
        f.value(QStringLiteral("SELECT fDelete FROM AgrPay WHERE ID_AgrPay = ?"), {payments[0]})
            .toInt(),
        1);
    QVERIFY(f.events().contains(QStringLiteral("agrpay 3 %1 11 | 01.03.2024").arg(payments[0])));
    // The refresh comes from the delete; the unfound payment added nothing; the found one went to
    // tax invoice, edit and cash creation in that order.
    QCOMPARE(routines.calls, (QStringList{"refresh payments", "tax invoice", "edit", "create 1"}));
}

// Without the rights to change (71) and to delete (171) payments, the page's
// commands are disabled and its delete changes nothing, whichever way it is reached.
void TestAgreementPages::paymentsPageWithoutTheRight()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    const int payment = f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate) "
                                                "VALUES ('11', 100, ?)"),
                                 {QDate(2024, 3, 1).startOfDay()}, QStringLiteral("ID_AgrPay"));
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {payment, id});
    // Leaves 71 and 72 out of the rights the paymentsPage test keeps.
    f.keepRights({60, 70, 73, 173});
    f.start();
    NotedRoutines routines;
    LinkRegistration<MainRoutines> installed(&routines);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QList<bool> enabled;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(6);
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payment);
        // The same five commands are read twice, so five checks before and five after the menu
        // make the ten compared below.
        const QList<QAction*> commands = {editor.nPayCreateBank, editor.nPayCreateCash,
                                          editor.nPayEdit, editor.nPayDelete, editor.nPayTaxBlank};
        for (QAction* action : commands) // as the editor opened
            enabled << action->isEnabled();
        // A double click on the grid would edit the payment; with no right, no routine may be
        // called.
        QTest::mouseDClick(editor.DBGridPayment->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Raising the pop-up menu lets the page set its commands again; it is hidden at once so no
        // menu event loop is left running.
        emit editor.DBGridPayment->customContextMenuRequested(QPoint(5, 5));
        editor.PopupPayment->hide();
        for (QAction* action : commands) // as the menu shows them
            enabled << action->isEnabled();
        // Triggering a disabled action does nothing, so no confirmation is shown and fDelete stays
        // null.
        editor.nPayDelete->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().size(), 1); // the editor only
    QCOMPARE(enabled, QList<bool>(10, false));
    QVERIFY(f.value(QStringLiteral("SELECT fDelete FROM AgrPay WHERE ID_AgrPay = ?"), {payment})
                .isNull());
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    QCOMPARE(routines.calls, QStringList());
}

// An estimate command saves a new agreement first, runs on the agreement's
// key, and its sums come back into the record with a change-log row.
void TestAgreementPages::estimateCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // Sum_Full and Sum_PDV are set beforehand, so the test can see the estimate's sums replace
    // them.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Full = 500, Sum_PDV = 100 WHERE "
                              "ID_Agreement = ?"),
               {id});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QList<int> ran;
    bool result = true;
    QVariant shownSum;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // The command gets the engine and the agreement key; the test notes the key and runs the
        // calculation.
        result = editor.RunEstimateCommand([&](estimate::EstimateEngine& engine, int agreement) {
            ran << agreement;
            engine.CalculateEstimate(agreement);
        });
        shownSum = DM1()->QbAgreement->FieldByName(QStringLiteral("Sum_Full")).Value();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QVERIFY(result);
    QCOMPARE(ran, QList<int>{id});
    // Both the record on screen and the database hold a null Sum_Full afterwards, so the sums were
    // written back to both.
    QVERIFY(shownSum.isNull());
    QVERIFY(agreementValue(f, QStringLiteral("Sum_Full"), id).isNull());
    QCOMPARE(f.events().size(), 1);
    // Exactly one change-log row, for this agreement.
    QVERIFY(f.events().first().startsWith(QStringLiteral("agreement 2 %1 ").arg(id)));
    // A new agreement that cannot be saved runs nothing.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // Acknowledges the message the failed save of the empty new agreement raises.
        script->answer(mrOk);
        result = editor.RunEstimateCommand(
            [&](estimate::EstimateEngine&, int agreement) { ran << agreement; });
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(!result);
    // The count is still one, from the first run: the command body never ran.
    QCOMPARE(ran.size(), 1);
}
