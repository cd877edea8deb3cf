#include "tst_commands.h"

// A bank payment for the agreement: the amount asked, the editor prefilled
// from the agreement, and one link that pays the agreement.
void TestCommands::paymentFromAgreement()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    DialogScript script;
    QString caption, note, firm, bankScore, bank;
    script->input(QStringLiteral("1000")).modal(drive<TNewPayment>([&](TNewPayment& editor) {
        caption = editor.windowTitle();
        note = editor.DBMemo1->toPlainText();
        firm = editor.DBEdit6->text();
        bankScore = editor.DBEdit8->text();
        // Entered to be edited, the box still shows the number.
        editor.DBEdit8->setFocus();
        bankScore += u'/' + editor.DBEdit8->text();
        bank = editor.EditBank->text();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->N72Click();
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення нового платіжного доручення"));
    QCOMPARE(note, QStringLiteral("оплата згідно рахунку № 5/2 від 01.03.2024"));
    QCOMPARE(firm, QStringLiteral("ТОВ \"Замовник\""));
    // The account's number is shown; the order keeps the account's key.
    QCOMPARE(bankScore, QStringLiteral("26009000222/26009000222"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_BankScore FROM AgrPay")).toString(),
             QString::number(j.account));
    QCOMPARE(bank, QStringLiteral("ПриватБанк"));
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk WHERE ID_Agreement = ?"), {j.agreement}), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM AgrPay")).toDouble(), 1000.0);
    QCOMPARE(f.value(QStringLiteral("SELECT ID_TypePayment FROM AgrPay")).toInt(), 0);
    QVERIFY(f.value(QStringLiteral("SELECT Number FROM AgrPay")).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement")).toDouble(), 1000.0);
    QCOMPARE(f.value(QStringLiteral("SELECT fPay FROM Agreement")).toInt(), 1);
    QCOMPARE(f.events().filter(QStringLiteral("agrpay 1 ")).size(), 1);
    QCOMPARE(f.events().filter(QStringLiteral("agreement 2 ")).size(), 1);
}

// An agreement paid in full asks first; cancelling at each step writes nothing.
void TestCommands::paymentFromAgreementAsksWhenPaid()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // A deleted order does not count as paid.
    j.addPayment(f, 1000, 0, {}, j.agreement, true);
    Window w(f);
    w.allFirms();
    DialogScript script;
    script->cancelInput();
    w->N72Click();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().filter(QStringLiteral("Оплата")).size(), 0);

    j.addPayment(f, 1000, 0, {}, j.agreement);
    const QString question =
        QStringLiteral("Оплата даного рахунку вже виконано на суму "
                       "1\u00A0000,00 грн. !\r\nСтворити платіжне доручення ?");
    script->answer(mrCancel);
    w->N72Click();
    script->answer(mrOk).cancelInput();
    w->N72Click();
    script->answer(mrOk)
        .input(QStringLiteral("250"))
        .modal(drive<TNewPayment>(
            [](TNewPayment& editor) { QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton); }));
    w->N72Click();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().value(1), question);
    QCOMPARE(script->shownTexts().count(question), 3);
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 2);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 2);
    QVERIFY(w->DBGridAgreement->isEnabled());
}

// An agreement whose sum is stored as the binary total of its parts
// (343.80 + 488.60) is paid by an order of 832.40: a new order is asked for.
void TestCommands::paymentFromAgreementPaidToTheKopeck()
{
    JournalFixture f;
    Journal j;
    j.seed(f, 343.80 + 488.60);
    j.addPayment(f, 832.40, 0, {}, j.agreement);
    Window w(f);
    w.allFirms();
    DialogScript script;
    script->answer(mrCancel);
    w->N72Click();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(),
             QStringList{QStringLiteral("Оплата даного рахунку вже виконано на суму 832,40 грн. "
                                        "!\r\nСтворити платіжне доручення ?")});
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
}

// A payment order made from an agreement whose link cannot be written: the
// order is not saved either, the editor stays open on it as typed, the list
// holds no order the database does not, and "Відмінити" leaves nothing.
void TestCommands::paymentNotLinkedStaysInTheEditor()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    TestSupport::refuseWrites(*f.db, QStringLiteral("AgrPayLnk"), QStringLiteral("INSERT"));
    const int listed = f.dm1->QbPayment->RecordCount();
    DialogScript script;
    QString state;
    script->input(QStringLiteral("1000")).modal(drive<TNewPayment>([&](TNewPayment& editor) {
        script->answer(mrOk); // the error
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        const Dataset& payment = *f.dm1->QbPayment;
        state = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(editor.isVisible())
                    .arg(int(payment.State()))
                    .arg(payment.FieldByName(QStringLiteral("Summ")).AsFloat())
                    .arg(payment.FieldByName(QStringLiteral("ID_AgrPay")).IsNull())
                    .arg(payment.RecordCount());
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->N72Click();
    QVERIFY(script->finished());
    QVERIFY(script->shownTexts().last().contains(QStringLiteral("refused"))); // the server's reason
    QCOMPARE(state, QStringLiteral("1 %1 1000 1 %2").arg(int(DatasetState::Insert)).arg(listed));
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 0);
    QCOMPARE(f.dm1->QbPayment->RecordCount(), listed);
    QCOMPARE(f.dm1->QbPayment->State(), DatasetState::Browse);
}

// A payment order needs a saved agreement to link to: the editor asks to
// save a new one first, and the save's own checks stand; the main window's
// command refuses an agreement still being entered. No link to agreement 0,
// no half-entered agreement behind the editor's back.
void TestCommands::paymentFromUnsavedAgreement()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    DialogScript script;
    const QString question =
        QStringLiteral("Договір ще не збережено. Зберегти його перед створенням платіжного "
                       "доручення ?");
    int agreementsWhileRefused = -1;
    script->modal(drive<TNewAgreement>([&](TNewAgreement& editor) {
        chooseExecutor(editor);
        retype(editor.dbSum_Full, QStringLiteral("300"));
        editor.PageControl1->setCurrentWidget(editor.tsPayment);
        script->answer(mrCancel); // not now
        editor.nPayCreateBank->trigger();
        script->answer(mrOk).answer(mrOk); // save, but no customer yet: the save refuses
        editor.nPayCreateBank->trigger();
        agreementsWhileRefused = f.count(QStringLiteral("Agreement"));
        QCOMPARE(DM1()->QbAgreement->State(), DatasetState::Insert);
        // The main window's command on the record being entered.
        script->answer(mrOk);
        w->N72Click();
        QCOMPARE(DM1()->QbAgreement->State(), DatasetState::Insert);
        namePerson(editor, QString(), QStringLiteral("Гончар"));
        editor.PageControl1->setCurrentWidget(editor.tsPayment);
        script->answer(mrOk)
            .input(QStringLiteral("300"))
            .modal(drive<TNewPayment>([](TNewPayment& payment) {
                QTest::mouseClick(payment.SpeedButton1, Qt::LeftButton);
            }));
        editor.nPayCreateBank->trigger();
        QCOMPARE(editor.DBGridPayment->model()->rowCount(), 1);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mScoreNew"))->trigger();
    QVERIFY(script->finished());
    const QStringList texts = script->shownTexts();
    QCOMPARE(texts.count(question), 3);
    QVERIFY(texts.contains(QStringLiteral("Платіжне доручення створюється для збереженого "
                                          "договору. Спочатку збережіть договір.")));
    QCOMPARE(agreementsWhileRefused, 1);
    QCOMPARE(f.count(QStringLiteral("Agreement")), 2);
    const int saved =
        f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE ID_Agreement <> ?"),
                {j.agreement})
            .toInt();
    QCOMPARE(
        f.value(QStringLiteral("SELECT Cust_Name FROM Agreement WHERE ID_Agreement = ?"), {saved})
            .toString(),
        QStringLiteral("Гончар"));
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Agreement FROM AgrPayLnk")).toInt(), saved);
    QCOMPARE(
        f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"), {saved})
            .toDouble(),
        300.0);
}

void TestCommands::paymentDeletedInTheEditorLeavesItsEdits_data()
{
    QTest::addColumn<bool>("saved"); // how the editor ends: "Зберегти" or "Відмінити"
    QTest::newRow("cancelled") << false;
    QTest::newRow("saved") << true;
}

// Deleting a payment order for good clears the agreement's payment through
// the rule's own cursor: the sum the user changed in the open editor is
// neither posted with it nor lost, and the cleared payment is not written
// back by the editor's own save.
void TestCommands::paymentDeletedInTheEditorLeavesItsEdits()
{
    QFETCH(bool, saved);
    JournalFixture f;
    Journal j;
    j.seed(f, 500);
    const int payment = j.addPayment(f, 200, 0, QStringLiteral("7"), j.agreement);
    f.db->exec(QStringLiteral("UPDATE Agreement SET Payment_Sum = 200, Payment_Date = ?, "
                              "Termin_Date = ? WHERE ID_Agreement = ?"),
               {QDateTime(QDate(2024, 3, 5), QTime()), QDateTime(QDate(2024, 3, 15), QTime()),
                j.agreement});
    Window w(f);
    w.allFirms();
    showPage(w, 0);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), j.agreement));
    const auto stored = [&f, &j](const char* column) {
        return storedValue(f, "Agreement", column, j.agreement);
    };
    DialogScript script;
    QVariant sumWhileOpen;
    script->modal(drive<TNewAgreement>([&](TNewAgreement& editor) {
        retype(editor.dbSum_Full, QStringLiteral("777"));
        editor.PageControl1->setCurrentWidget(editor.tsPayment);
        QVERIFY(DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
        script->answer(mrOk);
        editor.nPayDelete->trigger();
        sumWhileOpen = stored("Sum_Full");
        QCOMPARE(DM1()->QbAgreement->State(), DatasetState::Edit);
        QCOMPARE(editor.dbSum_Full->text(), QStringLiteral("777,00"));
        QCOMPARE(editor.dbPayment_Sum->text(), QString());
        QTest::mouseClick(saved ? editor.SpeedButton1 : editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mScoreEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 0);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
    QCOMPARE(sumWhileOpen.toDouble(), 500.0);
    QCOMPARE(stored("Sum_Full").toDouble(), saved ? 777.0 : 500.0);
    for (const char* cleared : {"Payment_Sum", "Payment_Date", "Termin_Date"})
        QVERIFY2(stored(cleared).isNull(), cleared);
    // The journal shows what the table holds.
    Dataset& list = *f.dm1->QbAgreement;
    QCOMPARE(list.State(), DatasetState::Browse);
    QCOMPARE(list.FieldByName(QStringLiteral("ID_Agreement")).AsInteger(), j.agreement);
    QCOMPARE(list.FieldByName(QStringLiteral("Sum_Full")).AsFloat(), saved ? 777.0 : 500.0);
    QVERIFY(list.FieldByName(QStringLiteral("Payment_Sum")).IsNull());
}

void TestCommands::cashNumbers_data()
{
    QTest::addColumn<QVariantList>("earlier"); // numbers of earlier cash orders, oldest first
    QTest::addColumn<QString>("expected");
    QTest::newRow("first ever") << QVariantList{} << QStringLiteral("1");
    QTest::newRow("twelve") << QVariantList{QStringLiteral("12")} << QStringLiteral("13");
    QTest::newRow("letters kept") << QVariantList{QStringLiteral("7"), QStringLiteral("A-0099")}
                                  << QStringLiteral("A-0100");
    QTest::newRow("newest numbered")
        << QVariantList{QStringLiteral("4"), QVariant()} << QStringLiteral("5");
}

// A cash order takes the next cash number; one taken meanwhile on another
// workstation moves it on when it is saved.
void TestCommands::cashNumbers()
{
    QFETCH(QVariantList, earlier);
    QFETCH(QString, expected);
    JournalFixture f;
    Journal j;
    j.seed(f);
    for (const QVariant& number : earlier)
        j.addPayment(f, 10, 1, number);
    j.addPayment(f, 10, 0, QStringLiteral("999")); // a bank order does not count
    Window w(f);
    w.allFirms();
    DialogScript script;
    QString offered;
    script->input(QStringLiteral("300")).modal(drive<TNewPayment>([&](TNewPayment& editor) {
        offered = editor.DBEdit3->text();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->N73Click();
    QVERIFY(script->finished());
    QCOMPARE(offered, expected);
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM AgrPay WHERE Summ = 300")).toString(),
             expected);
    QCOMPARE(f.value(QStringLiteral("SELECT ID_TypePayment FROM AgrPay WHERE Summ = 300")).toInt(),
             1);

    // Another workstation saves the offered number first.
    script->input(QStringLiteral("400")).modal(drive<TNewPayment>([&](TNewPayment& editor) {
        offered = editor.DBEdit3->text();
        j.addPayment(f, 5, 1, offered);
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->N73Click();
    QVERIFY(script->finished());
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM AgrPay WHERE Summ = 400")).toString(),
             IncrementTrailingNumber(offered));
}

// An order made on the payment page is linked to no agreement, whatever the
// journal shows; printing it saves it without a link.
void TestCommands::paymentPageOrderIsNotLinked()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int person = f.addPerson(QStringLiteral("Дем'яненко Іван"));
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    DialogScript script;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        choose(editor.DBLookupComboBox7, QStringLiteral("Фізична особа"));
        script->modal(
            pickRow([&] { f.dm1->QbPeople->Locate(QStringLiteral("ID_People"), person); }));
        QTest::mouseClick(editor.SpeedButton5, Qt::LeftButton);
        retype(editor.DBEdit7, QStringLiteral("150"));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mPaymentNew"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE ID_People = ? AND Firm_Name = ?"),
                     {person, QStringLiteral("Дем'яненко Іван")}),
             1);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
    QVERIFY(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement")).isNull());
}

// The order's checks, the bank typed by code, the outgoing kind.
void TestCommands::paymentEditorChecks()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    DialogScript script;
    const QString refused = QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                           "\"Дата\", \"Платник\", \"Сума\" !");
    QString payerLabel, knownBank, unknownBank;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        // A firm payer without a firm.
        retype(editor.DBEdit7, QStringLiteral("100"));
        script->answer(mrOk);
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        // No link form for an order that cannot be saved.
        script->answer(mrOk);
        editor.MenuItem4->trigger();
        editor.cbTypeOrder->setCurrentIndex(1);
        payerLabel = editor.Label4->text();
        script->modal(
            pickRow([&] { f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), j.customer); }));
        QTest::mouseClick(editor.SpeedButton5, Qt::LeftButton);
        retype(editor.DBEdit9, QStringLiteral("300001"));
        knownBank = editor.EditBank->text();
        retype(editor.DBEdit9, QStringLiteral("300777"));
        unknownBank = editor.EditBank->text();
        retype(editor.EditBank, QStringLiteral("Новий банк"));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mPaymentNew"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().filter(refused).size(), 2);
    QCOMPARE(payerLabel, QStringLiteral("Отримувач"));
    QCOMPARE(knownBank, QStringLiteral("ПриватБанк"));
    QCOMPARE(unknownBank, QString());
    QCOMPARE(f.value(QStringLiteral("SELECT ID_TypeOrder FROM AgrPay")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Bank FROM AgrPay")).toInt(), 300777);
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = 300777")).toString(),
             QStringLiteral("Новий банк"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_BankScore FROM AgrPay")).toString(),
             QStringLiteral("26009000222"));
}

void TestCommands::paymentBankCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("bank"); // the order's bank; 0: refused, nothing written
    QTest::addColumn<QString>("shownName");
    QTest::newRow("ten digits") << "9999999999" << 0 << QString();
    QTest::newRow("beyond 32 bits") << "2147483648" << 0 << QString();
    QTest::newRow("five digits") << "12345" << 0 << QString();
    QTest::newRow("a letter O") << "3OO001" << 0 << QString();
    QTest::newRow("known, grouped digits") << "300 001" << 300001 << "ПриватБанк";
    QTest::newRow("new, leading zero") << "012345" << 12345 << QString();
}

// A bank code typed into the order's "МФО банку" box, over the code the
// payer's account put there: six digits or the box refuses it, and a refused
// code creates no bank and saves no order. A new code with a name adds the bank.
void TestCommands::paymentBankCode()
{
    QFETCH(QString, typed);
    QFETCH(int, bank);
    QFETCH(QString, shownName);
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    const int banks = f.count(QStringLiteral("Bank"));
    const QString refusal =
        QStringLiteral("МФО банку \"%1\" невірне: код банку складається з шести цифр.").arg(typed);
    DialogScript script;
    QString shown, codeBefore;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        script->modal(
            pickRow([&] { f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), j.customer); }));
        QTest::mouseClick(editor.SpeedButton5, Qt::LeftButton);
        editor.activateWindow(); // the boxes are left as the user leaves them
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        retype(editor.DBEdit7, QStringLiteral("100"));
        codeBefore = editor.DBEdit9->text();
        retype(editor.DBEdit9, typed);
        shown = editor.EditBank->text();
        if (bank == 0)
            script->answer(mrOk); // leaving the box; the save then says it no more
        retype(editor.EditBank, QStringLiteral("Банк \"Новий\""));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        if (editor.isVisible())
            QTest::keyClick(&editor, Qt::Key_Escape);
    }));
    w->command(QStringLiteral("mPaymentNew"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(codeBefore, QString::number(300001));
    QCOMPARE(shown, shownName);
    const QStringList messages = script->shownTexts().filter(QStringLiteral("МФО"));
    if (bank == 0) {
        QCOMPARE(messages, QStringList{refusal});
        QCOMPARE(f.count(QStringLiteral("Bank")), banks);
        QCOMPARE(f.count(QStringLiteral("AgrPay")), 0);
        return;
    }
    QCOMPARE(messages, QStringList());
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Bank FROM AgrPay")).toInt(), bank);
    QCOMPARE(f.count(QStringLiteral("Bank")), banks + (bank == 300001 ? 0 : 1));
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM Bank WHERE ID_Bank = ?"), {bank}).toString(),
             bank == 300001 ? QStringLiteral("ПриватБанк") : QStringLiteral("Банк \"Новий\""));
}

namespace {

// The cash receipt order of a payment order, printed from the order's editor
// on the payment page and exported to PDF; read column by column, as the
// order and its receipt stand side by side.
QString printedCashOrder(JournalFixture& f, int payment)
{
    Window w(f);
    w.allFirms();
    QDir().mkpath(w->ReportPath);
    const QString name = QStringLiteral("Приходной кассовый ордер (платёжка).fr3");
    if (!QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                     QDir(w->ReportPath).filePath(name)))
        return QStringLiteral("<no template>");
    showPage(w, 1);
    DialogScript script;
    PdfExport pdf;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        pdf = expectPdfExport(script, f.startup.work.path(), QStringLiteral("order"));
        QTest::mouseClick(editor.sbPrintCost, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    if (!f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment))
        return QStringLiteral("<no payment order>");
    w->command(QStringLiteral("mPaymentEdit"))->trigger();
    if (!script->finished())
        return QStringLiteral("<not printed>");
    return pdf.readingText().simplified();
}

} // namespace

void TestCommands::cashOrderNamesThePayerInTheGenitive_data()
{
    QTest::addColumn<int>("kind"); // the payer: below 3 a person, above 2 a firm
    QTest::addColumn<QString>("genitive");
    QTest::addColumn<QString>("payer");
    QTest::newRow("firm") << 3 << "ТОВ \"Замовника\""
                          << "ТОВ \"Замовника\"";
    QTest::newRow("person") << 1 << "Петренка Івана Петровича"
                            << "Петренка Івана Петровича";
    QTest::newRow("firm without its genitive") << 3 << ""
                                               << "ТОВ \"Замовник\"";
}

// The cash receipt order and its receipt read "Прийнято від:" with the payer
// in the genitive, as the journal keeps it; the name as written when it keeps
// none. Printed from the payment order's editor and read back from its PDF.
void TestCommands::cashOrderNamesThePayerInTheGenitive()
{
    QFETCH(int, kind);
    QFETCH(QString, genitive);
    QFETCH(QString, payer);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("UPDATE Firm SET Name_Whom = ? WHERE ID_Firm = ?"),
               {genitive, j.customer});
    const int person = f.insert(
        QStringLiteral("INSERT INTO People (Family, Family3) VALUES (?, ?)"),
        {QStringLiteral("Петренко Іван Петрович"), QStringLiteral("Петренка Івана Петровича")},
        QStringLiteral("ID_People"));
    const int payment = j.addPayment(f, 600, 1, QStringLiteral("ПД-9"), j.agreement);
    if (kind < 3)
        f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypeUser = ?, ID_Firm = NULL, ID_People "
                                  "= ?, Firm_Name = ? WHERE ID_AgrPay = ?"),
                   {kind, person, QStringLiteral("Петренко Іван Петрович"), payment});
    const QString content = printedCashOrder(f, payment);
    QCOMPARE(content.count(QStringLiteral("Прийнято від: ") + payer), 2);
}

void TestCommands::cashOrderStatesWhatItPays_data()
{
    QTest::addColumn<bool>("linked");      // the order pays the agreement
    QTest::addColumn<QString>("contract"); // the agreement's contract number
    QTest::addColumn<QString>("note");     // the order's own note
    QTest::addColumn<QString>("basis");    // of the order
    QTest::addColumn<QString>("receipt");  // of its receipt
    QTest::newRow("invoice and contract")
        << true << "Д-5"
        << ""
        << "Підстава: оплата за рахунком № 5/2 від 01.03.2024 (договір № Д-5)."
        << "Підстава: оплата за рахунком № 5/2 від 01.03.2024";
    QTest::newRow("invoice without a contract number")
        << true << ""
        << "за геодезичні роботи"
        << "Підстава: оплата за рахунком № 5/2 від 01.03.2024. за геодезичні роботи"
        << "Підстава: оплата за рахунком № 5/2 від 01.03.2024";
    QTest::newRow("no agreement, a note") << false << ""
                                          << "за геодезичні роботи"
                                          << "Підстава: за геодезичні роботи"
                                          << "Підстава: за геодезичні роботи";
}

// The basis of a cash receipt order names the invoice and the contract the
// order pays, each only when there is one with a number, then the order's
// note: no "оплата за рахунком № від (договір № )" for an order that pays no
// agreement. Printed from the order's editor and read back from its PDF.
void TestCommands::cashOrderStatesWhatItPays()
{
    QFETCH(bool, linked);
    QFETCH(QString, contract);
    QFETCH(QString, note);
    QFETCH(QString, basis);
    QFETCH(QString, receipt);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("UPDATE Agreement SET Agreement_Num = ? WHERE ID_Agreement = ?"),
               {contract.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(contract),
                j.agreement});
    const int payment = j.addPayment(f, 600, 1, QStringLiteral("ПД-9"), linked ? j.agreement : 0);
    f.db->exec(
        QStringLiteral("UPDATE AgrPay SET Note = ? WHERE ID_AgrPay = ?"),
        {note.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(note), payment});
    const QString content = printedCashOrder(f, payment);
    expectTexts(content, {basis, receipt}, {QStringLiteral("№ від"), QStringLiteral("№ )")});
    if (basis == receipt) // the order and its receipt alike
        QCOMPARE(content.count(receipt), 2);
}

// Links made in the editor: by invoice number, refused without an
// agreement, and deleted after the question, clearing the agreement's payment.
void TestCommands::paymentLinkEditor()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int other = j.addAgreement(f, QStringLiteral("O'7/3"), 800);
    const int payment = j.addPayment(f, 500, 0, QStringLiteral("11"));
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    QVERIFY(!f.dm1->TsAgreement->Active()); // the editor reads the agreements on first use
    DialogScript script;
    QString linkCaption;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        script->modal(drive<TNewPaymentLnk>([&](TNewPaymentLnk& link) {
            linkCaption = link.windowTitle();
            script->answer(mrOk);
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton); // no agreement yet
            type(link.EditScore, QStringLiteral("nothing"));
            type(link.EditScore, QString()); // unchanged
            retype(link.EditScore, QStringLiteral("o'7/3"));
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
        }));
        editor.MenuItem4->trigger();
        QCOMPARE(f.dm1->TbPaymentLnk->RecordCount(), 1);
        script->answer(mrCancel);
        editor.MenuItem6->trigger();
        QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 1);
        QCOMPARE(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"),
                         {other})
                     .toDouble(),
                 500.0);
        script->answer(mrOk);
        editor.MenuItem6->trigger();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment);
    w->command(QStringLiteral("mPaymentEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(linkCaption, QStringLiteral("Створення нового зв`язку з угодами"));
    const QStringList texts = script->shownTexts();
    QVERIFY(texts.contains(
        QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Угода\" !")));
    QCOMPARE(texts.filter(QStringLiteral("Ви впевнені, що бажаєте видалити зв`язок з угодами - № "))
                 .size(),
             2);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
    QVERIFY(
        f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"), {other})
            .isNull());
}

void TestCommands::dueDateFromAPaymentNeedsATerm_data()
{
    QTest::addColumn<QVariant>("term");   // "Строк здачі робіт, діб"
    QTest::addColumn<QVariant>("typed");  // the due date the agreement held before
    QTest::addColumn<QVariant>("due");    // the due date after the payment and the save
    QTest::addColumn<QString>("printed"); // the contract's clause, or "" for none
    const QVariant none;
    const QDateTime typed(QDate(2026, 12, 30), QTime());
    QTest::newRow("no term") << none << none << none << "";
    QTest::newRow("a term of 0 days") << QVariant(0) << none << none << "";
    QTest::newRow("no term, a due date typed")
        << none << QVariant(typed) << QVariant(typed) << "але не пізніше 30 грудня 2026 року";
    QTest::newRow("a term of 10 days")
        << QVariant(10) << none << QVariant(QDateTime(QDate(2026, 12, 22), QTime()))
        << "але не пізніше 22 грудня 2026 року";
}

// With automatic due dates on, a payment order of 12.12.2026 linked to a
// contract of 15.12.2026 and the agreement saved in its editor: the due date
// is the payment's day plus the term, and without a term none is worked out
// (neither by the link nor by the save), so the contract names no deadline on
// the payment's day; a due date the user typed stays. Read back from the
// table and from the contract's exported PDF.
void TestCommands::dueDateFromAPaymentNeedsATerm()
{
    QFETCH(QVariant, term);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, due);
    QFETCH(QString, printed);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Journal j;
    j.seed(f);
    const QDateTime contractDay(QDate(2026, 12, 15), QTime());
    f.db->exec(QStringLiteral("UPDATE Agreement SET Termin = ?, Termin_Date = ?, Agreement_Num = "
                              "?, Agreement_Date = ?, Score_Date = ? WHERE ID_Agreement = ?"),
               {term.isValid() ? term : nullInt(),
                typed.isValid() ? typed : QVariant(QMetaType(QMetaType::QDateTime)),
                QStringLiteral("Д-15"), contractDay, contractDay, j.agreement});
    const int payment = j.addPayment(f, 300, 0, QStringLiteral("12"));
    const QDateTime paid(QDate(2026, 12, 12), QTime());
    f.db->exec(QStringLiteral("UPDATE AgrPay SET PaymentDate = ? WHERE ID_AgrPay = ?"),
               {paid, payment});
    QCheckBox* automatic = Setup().cbTermin_Date;
    const auto restore =
        qScopeGuard([automatic, was = automatic->isChecked()] { automatic->setChecked(was); });
    automatic->setChecked(true);
    Window w(f);
    w.allFirms();
    QDir().mkpath(w->ReportPath);
    const QString contract = QStringLiteral("Договор для юридических лиц.fr3");
    QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + contract,
                        QDir(w->ReportPath).filePath(contract)));

    // The payment order is linked to the agreement by its invoice number.
    showPage(w, 1);
    DialogScript script;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        script->modal(drive<TNewPaymentLnk>([&](TNewPaymentLnk& link) {
            retype(link.EditScore, QStringLiteral("5/2"));
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
        }));
        editor.MenuItem4->trigger();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    w->command(QStringLiteral("mPaymentEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(storedValue(f, "Agreement", "Payment_Date", j.agreement).toDateTime(), paid);

    // The agreement saved in its editor.
    showPage(w, 0);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), j.agreement));
    script->modal(drive<TNewAgreement>([&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(0);
        retype(editor.dbSum_Full, QStringLiteral("1200"));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mScoreEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(storedValue(f, "Agreement", "Sum_Full", j.agreement).toDouble(), 1200.0);
    const QVariant stored = storedValue(f, "Agreement", "Termin_Date", j.agreement);
    QCOMPARE(stored.isNull(), !due.isValid());
    if (due.isValid())
        QCOMPARE(stored.toDateTime(), due.toDateTime());

    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), j.agreement));
    const PdfExport pdf =
        expectPdfExport(script, f.startup.work.path(), QStringLiteral("contract"));
    w->mPrintAgreementClick();
    QVERIFY(script->finished());
    const QString content = pdf.text().simplified();
    QVERIFY2(content.contains(QStringLiteral("Д-15")), qPrintable(content));
    if (printed.isEmpty())
        expectTexts(content, {}, {QStringLiteral("не пізніше"), QStringLiteral("12 грудня 2026")});
    else
        expectTexts(content, {printed});
}

VORN_DB_TEST_MAIN(TestCommands)
