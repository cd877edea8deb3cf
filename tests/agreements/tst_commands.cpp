// The journal's record commands, payment orders made from agreements, tax
// invoices made from payment orders, and the two document editors, driven
// through the main window as the user drives them, on every engine.
#include "AgreementFixture.h"
#include "shell/MainWindowFixture.h"

#include "agreements/EdPayment.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "common/TarnFunctions.h"
#include "platform/ui/DbMemo.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>

using namespace AgreementTest;

namespace {

// The forms of other parts of the program these commands open.
void registerForms()
{
    registerAgreementForms();
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TListPeople"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TListBank"));
    FormRegistry::registerName<StandIn<20>>(QStringLiteral("TListTypeAgrState"));
    FormRegistry::registerName<StandIn<21>>(QStringLiteral("TListEvent"));
}

template <class Form> std::function<int(QDialog&)> drive(std::function<void(Form&)> steps)
{
    return [steps](QDialog& form) {
        auto& editor = static_cast<Form&>(form);
        steps(editor);
        return editor.result();
    };
}

// A journal of agreements of one executor with a firm customer that has an account.
struct Journal
{
    Office office;
    int customer = 0;
    int account = 0;
    int agreement = 0;

    void seed(JournalFixture& f, double sum = 1000)
    {
        office.seed(f);
        customer = f.addFirm(QStringLiteral("ТОВ \"Замовник\""), QStringLiteral("40400400"));
        account = f.insert(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                                          "VALUES (?, ?, ?)"),
                           {customer, office.bank, QStringLiteral("26009000222")},
                           QStringLiteral("ID_BankScore"));
        agreement = addAgreement(f, QStringLiteral("5/2"), sum);
    }

    int addAgreement(JournalFixture& f, const QString& number, double sum)
    {
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Score_Date, Sum_Full, "
                           "Cust_TypeUser, Cust_Firm, Cust_Name, Cust_BankScore, Termin) VALUES "
                           "(?, ?, ?, ?, 3, ?, ?, ?, 10)"),
            {office.firm, number, QDateTime(QDate(2024, 3, 1), QTime()), sum, customer,
             QStringLiteral("ТОВ \"Замовник\""), account},
            QStringLiteral("ID_Agreement"));
    }

    int addPayment(JournalFixture& f, double sum, int typePayment, const QVariant& number,
                   int linkedTo = 0, bool deleted = false)
    {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, ID_TypePayment, "
                           "ID_TypeUser, ID_Firm, Firm_Name, fDelete) VALUES (?, ?, ?, ?, 3, ?, "
                           "?, ?)"),
            {QDateTime(QDate(2024, 3, 5), QTime()),
             number.isNull() ? QVariant(QMetaType(QMetaType::QString)) : number, sum, typePayment,
             customer, QStringLiteral("ТОВ \"Замовник\""), deleted ? QVariant(1) : nullInt()},
            QStringLiteral("ID_AgrPay"));
        if (linkedTo > 0)
            f.db->exec(
                QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                {id, linkedTo});
        return id;
    }
};

void showPage(Window& w, int page)
{
    w->PageControl1->setCurrentIndex(page);
    if (page == 1)
        w->RefreshPayments();
    else if (page == 2)
        w->RefreshTaxInvoices();
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerForms(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void paymentFromAgreement();
    void paymentFromAgreementAsksWhenPaid();
    void cashNumbers_data();
    void cashNumbers();
    void paymentPageOrderIsNotLinked();
    void paymentEditorChecks();
    void paymentLinkEditor();
    void taxInvoiceFromPayment();
    void taxInvoiceTotalFollowsLinks();
    void taxInvoiceEditorChecks();
};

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
        bank = editor.EditBank->text();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->N72Click();
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення нового платіжного доручення"));
    QCOMPARE(note, QStringLiteral("оплата згідно рахунку № 5/2 від 01.03.2024"));
    QCOMPARE(firm, QStringLiteral("ТОВ \"Замовник\""));
    QCOMPARE(bankScore, QString::number(j.account));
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
    const QString question = QStringLiteral("Оплата даного рахунку вже виконано на суму 1000,00 "
                                            "грн. !\r\nСтворити платіжне доручення ?");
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

// A tax invoice for a payment order of 600: its total and exactly one link,
// kept when its editor is cancelled.
void TestCommands::taxInvoiceFromPayment()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    j.addPayment(f, 600, 0, QStringLiteral("44"), j.agreement);
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    DialogScript script;
    QString caption, customer, total;
    int agreementsShown = 0;
    script->answer(mrOk).modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        caption = editor.windowTitle();
        customer = editor.DBEdit6->text();
        total = editor.DBEdit10->text();
        agreementsShown = editor.DBGrid1->model()->rowCount();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("nCreateTaxblank"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().first(),
             QStringLiteral("Ви впевнені, що бажаєте створити податкову накладну для "
                            "платіжного доручення номер 44 ?"));
    QCOMPARE(caption, QStringLiteral("Зміна існуючої податкової накладної"));
    QCOMPARE(customer, QStringLiteral("ТОВ \"Замовник\""));
    QCOMPARE(agreementsShown, 1);
    QCOMPARE(f.count(QStringLiteral("AgrTax WHERE Summ = 600 AND Cust_Firm = ? AND "
                                    "Cust_TypeUser = 3 AND Number = '1'"),
                     {j.customer}),
             1);
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 1);
    QVERIFY(!total.isEmpty());

    // Cancelled at the question: nothing.
    script->answer(mrCancel);
    w->command(QStringLiteral("nCreateTaxblank"))->trigger();
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 1);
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
    f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypeOrder = 1 WHERE ID_AgrPay = ?"),
               {outgoing});
    const int invoice = f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm) VALUES (?, ?, ?)"),
        {QStringLiteral("17"), QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm},
        QStringLiteral("ID_AgrTax"));
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    const auto total = [&f, invoice] {
        return f.value(QStringLiteral("SELECT Summ FROM AgrTax WHERE ID_AgrTax = ?"), {invoice})
            .toDouble();
    };
    DialogScript script;
    QList<double> totals;
    QString shownTotal;
    int offered = 0;
    const auto addLink = [&](int row) {
        return drive<TNewTaxBlankLnk>([&, row](TNewTaxBlankLnk& link) {
            offered = link.DBLookupComboBox1->count();
            link.DBLookupComboBox1->setFocus();
            link.DBLookupComboBox1->setCurrentIndex(row);
            emit link.DBLookupComboBox1->activated(row);
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
        });
    };
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        script->modal(addLink(0));
        editor.MenuItem4->trigger();
        totals.append(total());
        script->modal(addLink(1));
        editor.MenuItem4->trigger();
        totals.append(total());
        shownTotal = editor.DBEdit10->text();
        f.dm1->TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), first);
        script->answer(mrOk);
        editor.MenuItem6->trigger();
        totals.append(total());
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(offered, 2); // no outgoing order
    QCOMPARE(totals, (QList<double>{100, 350, 250}));
    QCOMPARE(shownTotal.toDouble(), 350.0);
    QCOMPARE(total(), 250.0);
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 1);
}

// The invoice's checks, its staff list by executor, and the link's checks.
void TestCommands::taxInvoiceEditorChecks()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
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
        chosen = editor.cbReg_People->currentText();
        for (int i = 0; i < editor.cbReg_People->count(); ++i)
            staff.append(editor.cbReg_People->itemText(i));
        retype(editor.DBEdit3, QString());
        script->answer(mrOk);
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        retype(editor.DBEdit3, QStringLiteral("5а"));
        // A link without an order.
        script->modal(drive<TNewTaxBlankLnk>([&](TNewTaxBlankLnk& link) {
            script->answer(mrOk);
            QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
            QTest::mouseClick(link.SpeedButton2, Qt::LeftButton);
        }));
        editor.MenuItem4->trigger();
        // Another executor: its staff, and no name kept that it lacks.
        script->modal(pickRow([&] { f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), other); }));
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        for (int i = 0; i < editor.cbReg_People->count(); ++i)
            otherStaff.append(editor.cbReg_People->itemText(i));
        QCOMPARE(editor.cbReg_People->currentIndex(), -1);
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
    QCOMPARE(f.value(QStringLiteral("SELECT Reg_People FROM AgrTax")).toInt(), j.office.accountant);
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM AgrTax")).toString(), QStringLiteral("5а"));
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk")), 0);
}

VORN_DB_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
