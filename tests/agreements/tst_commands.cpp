// The journal's record commands, payment orders made from agreements, tax
// invoices made from payment orders, and the two document editors, driven
// through the main window as the user drives them, on every engine.
#include "AgreementFixture.h"
#include "shell/MainWindowFixture.h"

#include "agreements/EdAgreement.h"
#include "agreements/EdPayment.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "agreements/FSeekScore.h"
#include "common/NumberTemplates.h"
#include "common/StringSettings.h"
#include "data/JournalSearch.h"
#include "data/SettingsKeys.h"
#include "directories/EdForAll.h"
#include "platform/text/Money.h"
#include "platform/ui/DbMemo.h"
#include "shell/AgrTreeView.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace AgreementTest;

namespace {

// The forms of other parts of the program these commands open.
void registerForms()
{
    registerAgreementForms();
    // The one-line find prompt is there, as in the program: the payment's
    // amount is still asked in a prompt with OK and Cancel.
    FormRegistry::registerName<TNewForAll>(QStringLiteral("TNewForAll"));
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TListPeople"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TListBank"));
    FormRegistry::registerName<StandIn<20>>(QStringLiteral("TListTypeAgrState"));
    FormRegistry::registerName<StandIn<21>>(QStringLiteral("TListEvent"));
}

int key(const Dataset& d, const QString& name)
{
    return d.FieldByName(name).AsInteger();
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

// A column of the row keyed ID_<table> = id, as the table holds it.
QVariant storedValue(JournalFixture& f, const char* table, const char* column, int id)
{
    return f.value(QStringLiteral("SELECT %2 FROM %1 WHERE ID_%1 = ?")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                   {id});
}

void showPage(Window& w, int page)
{
    w->PageControl1->setCurrentIndex(page);
    if (page == 1)
        w->RefreshPayments();
    else if (page == 2)
        w->RefreshTaxInvoices();
}

void clickRow(DbGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(index).center());
}

// What a page's commands work on.
struct Page
{
    Dataset* list;
    QString table, key, tag, del, restore;
};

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

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerForms(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void paymentFromAgreement();
    void paymentFromAgreementAsksWhenPaid();
    void paymentFromAgreementPaidToTheKopeck();
    void paymentNotLinkedStaysInTheEditor();
    void paymentFromUnsavedAgreement();
    void paymentDeletedInTheEditorLeavesItsEdits_data();
    void paymentDeletedInTheEditorLeavesItsEdits();
    void taxInvoiceLinksLeaveItsEdits_data();
    void taxInvoiceLinksLeaveItsEdits();
    void cashNumbers_data();
    void cashNumbers();
    void paymentPageOrderIsNotLinked();
    void paymentEditorChecks();
    void paymentBankCode_data();
    void paymentBankCode();
    void cashOrderNamesThePayerInTheGenitive_data();
    void cashOrderNamesThePayerInTheGenitive();
    void paymentLinkEditor();
    void taxInvoiceFromPayment();
    void taxInvoiceTotalFollowsLinks();
    void taxInvoiceShowsRenumberedPayment();
    void taxInvoiceEditorChecks();
    void deleteAndRestore_data();
    void deleteAndRestore();
    void paymentDeletedForGoodLeavesNoTaxInvoiceLink_data();
    void paymentDeletedForGoodLeavesNoTaxInvoiceLink();
    void deleteSelected();
    void copyAgreement();
    void markAndState();
    void refusedWithoutRight();
    void popupShortcutsFromTheirGrid();
    void searchByCriterion_data();
    void searchByCriterion();
    void searchStepsWithF3();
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
    Window w(f);
    w.allFirms();
    QDir().mkpath(w->ReportPath);
    const QString name = QStringLiteral("Приходной кассовый ордер (платёжка).fr3");
    QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                        QDir(w->ReportPath).filePath(name)));
    showPage(w, 1);
    DialogScript script;
    PdfExport pdf;
    script->modal(drive<TNewPayment>([&](TNewPayment& editor) {
        pdf = expectPdfExport(script, f.startup.work.path(), QStringLiteral("order"));
        QTest::mouseClick(editor.sbPrintCost, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    w->command(QStringLiteral("mPaymentEdit"))->trigger();
    QVERIFY(script->finished());
    // The order and its receipt stand side by side: read column by column.
    const QString content = pdf.readingText().simplified();
    QCOMPARE(content.count(QStringLiteral("Прийнято від: ") + payer), 2);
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

// A tax invoice for a payment order of 600: its total and exactly one link,
// kept when its editor is cancelled.
void TestCommands::taxInvoiceFromPayment()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    j.addPayment(f, 600, 0, QStringLiteral("44"), j.agreement);
    WriteRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                   QStringLiteral("PercentNDS"), QStringLiteral("7"));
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
    const auto readLinks = drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        linked << DM1()->TbTaxBlankLnk->FieldByName(QStringLiteral("Number")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    showPage(w, 2);
    script->modal(readLinks);
    w->command(QStringLiteral("nTaxBlankEdit"))->trigger();
    showPage(w, 1);
    QVERIFY(DM1()->QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    script->modal(drive<TNewPayment>([](TNewPayment& editor) {
        retype(editor.DBEdit3, QStringLiteral("6"));
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
    }));
    w->command(QStringLiteral("nPaymentEdit"))->trigger();
    w->PageControl1->setCurrentIndex(2); // the tab alone, as the user goes back to it
    script->modal(readLinks);
    w->command(QStringLiteral("nTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE Number = '6'")), 1);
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
    f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypeOrder = 1 WHERE ID_AgrPay = ?"),
               {outgoing});
    const int invoice = f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm) VALUES (?, ?, ?)"),
        {QStringLiteral("17"), QDateTime(QDate(2024, 3, 6), QTime()), j.office.firm},
        QStringLiteral("ID_AgrTax"));
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    // The total, and the VAT it holds at the settings' rate (20 % when unset).
    const auto total = [&f, invoice] {
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        q.next();
        return QStringLiteral("%1 / %2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    };
    DialogScript script;
    QStringList totals;
    QString shownTotal, shownVat;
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
        shownVat = editor.dbEditPDV->text();
        f.dm1->TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), first);
        script->answer(mrOk);
        editor.MenuItem6->trigger();
        totals.append(total());
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(offered, 2); // no outgoing order
    QCOMPARE(totals, (QStringList{"100 / 16.67", "350 / 58.33", "250 / 41.67"}));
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
    for (int payment : {first, second})
        f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay, DateExecution) "
                                  "VALUES (?, ?, ?)"),
                   {invoice, payment, QDateTime(QDate(2024, 3, 6), QTime())});
    Window w(f);
    w.allFirms();
    showPage(w, 2);
    const auto stored = [&f, invoice](const char* column) {
        return storedValue(f, "AgrTax", column, invoice);
    };
    DialogScript script;
    QVariant numberWhileOpen;
    QString shownTotal;
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        retype(editor.DBEdit3, QString());
        QVERIFY(f.dm1->TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), first));
        if (command == "delete") {
            script->answer(mrOk);
            editor.MenuItem6->trigger();
        } else {
            // Another workstation changed the order's sum; the link gets a new date.
            script->modal(drive<TNewTaxBlankLnk>([](TNewTaxBlankLnk& link) {
                retype(link.DBEdit3, QStringLiteral("07.03.2024"));
                QTest::mouseClick(link.SpeedButton1, Qt::LeftButton);
            }));
            f.db->exec(QStringLiteral("UPDATE AgrPay SET Summ = 150 WHERE ID_AgrPay = ?"), {first});
            editor.MenuItem5->trigger();
        }
        numberWhileOpen = stored("Number");
        shownTotal = editor.DBEdit10->text();
        QCOMPARE(f.dm1->QbTaxBlank->State(), DatasetState::Edit);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
    const double total = command == "delete" ? 250 : 400;
    QCOMPARE(numberWhileOpen.toString(), QStringLiteral("17"));
    QCOMPARE(shownTotal, Money::text(total));
    QCOMPARE(stored("Number").toString(), QStringLiteral("17"));
    QCOMPARE(stored("Summ").toDouble(), total);
    Dataset& list = *f.dm1->QbTaxBlank;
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
    j.addAgreement(f, QStringLiteral("6/2"), 500);
    j.addPayment(f, 10, 0, QStringLiteral("1"));
    j.addPayment(f, 20, 0, QStringLiteral("2"));
    for (const char* number : {"1", "2"})
        f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, DatePrint) VALUES (?, ?)"),
                   {QString::fromLatin1(number), QDateTime(QDate(2024, 3, 6), QTime())});
    const int deletedOne = j.addAgreement(f, QStringLiteral("9/9"), 1);
    f.db->exec(QStringLiteral("UPDATE Agreement SET fDelete = 1 WHERE ID_Agreement = ?"),
               {deletedOne});
    f.db->exec(QStringLiteral("UPDATE AgrPay SET fDelete = 1 WHERE Number = '2'"));
    f.db->exec(QStringLiteral("UPDATE AgrTax SET fDelete = 1 WHERE Number = '2'"));
    if (!deleteRight)
        f.keepRights({60, 70, 71, 72, 73, 173});
    Window w(f);
    w.allFirms();
    showPage(w, page);
    const Page p = pageOf(w, page);
    const QString number = page == 0 ? QStringLiteral("Score_Num") : QStringLiteral("Number");
    QVERIFY(p.list->Locate(number, page == 0 ? QStringLiteral("5/2") : QStringLiteral("1")));
    const int id = key(*p.list, p.key);
    const auto row = [&](const QString& condition, int of) {
        return f.count(p.table + QStringLiteral(" WHERE ") + p.key + QStringLiteral(" = ? AND ") +
                           condition,
                       {of});
    };
    DialogScript script;
    script->answer(mrCancel);
    w->command(p.del)->trigger();
    QCOMPARE(row(QStringLiteral("fDelete IS NULL"), id), 1);
    script->answer(mrOk);
    w->command(p.del)->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(), (QStringList{question, question}));
    const QString logged = QStringLiteral("%1 3 %2 ").arg(p.tag).arg(id);
    QVERIFY(!p.list->Locate(p.key, id));
    if (deleteRight) {
        QCOMPARE(row(QStringLiteral("1 = 1"), id), 0);
        QCOMPARE(f.events().filter(logged).size(), 1); // from the data module's rule
        // The counts of the categories hold what is left, marked deleted ones too.
        QCOMPARE(w->tvAgrTree->topLevelItem(0)->text(0),
                 QStringLiteral("Весь список (%1)").arg(page == 0 ? 2 : 3));
    } else {
        QCOMPARE(row(QStringLiteral("fDelete = 1"), id), 1);
        QCOMPARE(f.events().filter(logged).size(), 1);
    }

    // The row marked deleted before: shown and restored only with the right.
    const int marked =
        page == 0
            ? deletedOne
            : f.value(QStringLiteral("SELECT %1 FROM %2 WHERE Number = '2'").arg(p.key, p.table))
                  .toInt();
    QCOMPARE(p.list->Locate(p.key, marked), deleteRight);
    QCOMPARE(w->command(p.restore)->isEnabled(), deleteRight);
    w->command(p.restore)->trigger();
    QCOMPARE(row(QStringLiteral("fDelete IS NULL"), marked), deleteRight ? 1 : 0);
    QCOMPARE(f.events().filter(QStringLiteral("%1 5 %2 ").arg(p.tag).arg(marked)).size(),
             deleteRight ? 1 : 0);
}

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
    const int deleted = j.addPayment(f, 100, 0, QStringLiteral("1"), j.agreement);
    const int kept = j.addPayment(f, 250, 0, QStringLiteral("2"));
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
    const auto totals = [&](int id) {
        const QVariantList row = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {id});
        return QStringLiteral("%1 / %2").arg(row.value(0).toDouble()).arg(row.value(1).toDouble());
    };
    Window w(f);
    w.allFirms();
    showPage(w, 1);
    QVERIFY(f.dm1->QbPayment->Locate(QStringLiteral("ID_AgrPay"), deleted));
    DialogScript script;
    script->answer(mrOk);
    w->command(QStringLiteral("nPaymentDel"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE ID_AgrPay = ?"), {deleted}), deleteRight ? 0 : 1);
    QCOMPARE(f.count(QStringLiteral("AgrTaxLnk WHERE ID_AgrPay = ?"), {deleted}),
             deleteRight ? 0 : 2);
    QCOMPARE(totals(both),
             deleteRight ? QStringLiteral("250 / 41.67") : QStringLiteral("350 / 58.33"));
    QCOMPARE(totals(alone), deleteRight ? QStringLiteral("0 / 0") : QStringLiteral("100 / 16.67"));

    // The tax-invoice editor lists the orders it is on.
    showPage(w, 2);
    QVERIFY(f.dm1->QbTaxBlank->Locate(QStringLiteral("ID_AgrTax"), both));
    QStringList listed;
    double shownTotal = 0;
    script->modal(drive<TNewTaxBlank>([&](TNewTaxBlank& editor) {
        Dataset& links = *f.dm1->TbTaxBlankLnk;
        for (links.First(); !links.Eof(); links.Next())
            listed.append(links.FieldByName(QStringLiteral("Number")).AsString());
        shownTotal = f.dm1->QbTaxBlank->FieldByName(QStringLiteral("Summ")).AsFloat();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    }));
    w->command(QStringLiteral("mTaxBlankEdit"))->trigger();
    QVERIFY(script->finished());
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
    f.keepRights({60, 70, 73, 173});
    Window w(f);
    w.allFirms();
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    DialogScript script;
    clickRow(grid, 0);
    script->acknowledge();
    w->command(QStringLiteral("N61"))->trigger();
    QCOMPARE(script->shownTexts(), QStringList{QStringLiteral("Нет выбранных записей !")});
    for (int row : {0, 2, 3})
        clickRow(grid, row, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    QCOMPARE(chosen.size(), 3);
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
    FormRegistry::registerName<StandIn<22>>(QStringLiteral("TNewAgreement"));
    const auto restore = qScopeGuard(
        [] { FormRegistry::registerName<TNewAgreement>(QStringLiteral("TNewAgreement")); });
    JournalFixture f;
    Journal j;
    j.seed(f);
    const int source = j.agreement;
    f.db->exec(QStringLiteral("UPDATE Agreement SET Agreement_Num = '5', Akt_Num = '5', Sum_Real "
                              "= 900, Payment_Sum = 900, Payment_Date = ?, fPay = 1, Flag = ?, "
                              "Note = 'межі', Barcode = '2000000000017' WHERE ID_Agreement = ?"),
               {QDateTime(QDate(2024, 3, 5), QTime()), TDM1::PrintMark(), source});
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
    const auto allCount = [&w] { return w->tvAgrTree->topLevelItem(0)->text(0); };
    QCOMPARE(allCount(), QStringLiteral("Весь список (1)"));
    DialogScript script;
    QString mode, countInEditor;
    int opened = 0;
    script->modal([&](QDialog& form) {
        mode = static_cast<TForm&>(form).Hint;
        opened = w.currentKey();
        countInEditor = allCount();
        w.list().Cancel();
        return int(mrCancel);
    });
    w->command(QStringLiteral("nScoreCopy"))->trigger();
    QVERIFY(script->finished());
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
    for (const char* empty :
         {"Sum_Real", "Sum_Full", "Payment_Sum", "Payment_Date", "Flag", "fDelete", "fPay"})
        QVERIFY2(of(empty).isNull() || of(empty).toString().isEmpty() || of(empty).toDouble() == 0,
                 empty);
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
    const int state = 7;
    f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
               {state, QStringLiteral("Підписано")});
    Window w(f);
    w.allFirms();
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    for (int row : {0, 1, 3})
        clickRow(grid, row, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    DialogScript script;
    script->modal([](QDialog& form) {
        static_cast<QColorDialog&>(form).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    w->command(QStringLiteral("N36"))->trigger();
    const int mark = 10 | (20 << 8) | (30 << 16);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color = ?"), {mark}), 3);
    for (const QVariant& id : chosen)
        QCOMPARE(
            f.count(QStringLiteral("Agreement WHERE Color = ? AND ID_Agreement = ?"), {mark, id}),
            1);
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
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
    DialogScript script;
    script->modal([](QDialog& form) {
        static_cast<QColorDialog&>(form).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    w->DBGridAgreement->setFocus();
    QTest::keyClick(w->DBGridAgreement, Qt::Key_M, Qt::ControlModifier);
    const int mark = 10 | (20 << 8) | (30 << 16);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color = ?"), {mark}), 1);
    QTest::keyClick(w->DBGridAgreement, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Color IS NULL")), 1);

    showPage(w, 1);
    w->DBGridPayment->setFocus();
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
    f.keepRights({60, 73, 173});
    Window w(f);
    w.allFirms();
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
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 0);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE fDelete IS NULL AND Color IS NULL")), 1);
}

void TestCommands::searchByCriterion_data()
{
    QTest::addColumn<int>("criterion"); // the radio button, top to bottom
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleteRight");
    QTest::addColumn<QStringList>("hits"); // invoice numbers in the order listed
    QTest::addColumn<QString>("fifth");    // the fifth column's field
    const QStringList all = {QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("3/4"),
                             QStringLiteral("O'12")};
    QTest::newRow("invoice number")
        << 0 << QStringLiteral("12") << false
        << QStringList{QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("invoice number, deleted too")
        << 0 << QStringLiteral("12") << true
        << QStringList{QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("D12"),
                       QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("apostrophe in a number")
        << 0 << QStringLiteral("o'1") << false << QStringList{QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("contract number")
        << 1 << QStringLiteral("д-7") << false << QStringList{QStringLiteral("3/4")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("act number") << 2 << QStringLiteral("А-") << false
                                << QStringList{QStringLiteral("12/1"), QStringLiteral("112")}
                                << QStringLiteral("Cust_Name");
    QTest::newRow("customer with an apostrophe")
        << 3 << QStringLiteral("дем'ян") << false
        << QStringList{QStringLiteral("12/1"), QStringLiteral("3/4")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("customer, deleted hidden")
        << 3 << QStringLiteral("Ольга") << false << QStringList{} << QStringLiteral("Cust_Name");
    QTest::newRow("address once per agreement")
        << 4 << QStringLiteral("садова") << false
        << QStringList{QStringLiteral("12/1"), QStringLiteral("O'12")} << QStringLiteral("Address");
    QTest::newRow("address, deleted too")
        << 4 << QStringLiteral("садова") << true
        << QStringList{QStringLiteral("12/1"), QStringLiteral("O'12"), QStringLiteral("D12")}
        << QStringLiteral("Address");
    QTest::newRow("empty text finds all")
        << 0 << QString() << false << all << QStringLiteral("Cust_Name");
}

// Each criterion of "Пошук" lists the agreements whose field contains the
// text, apostrophes and letter case aside, deleted ones only with right 170,
// and moves the journal to the first hit.
void TestCommands::searchByCriterion()
{
    QFETCH(int, criterion);
    QFETCH(QString, text);
    QFETCH(bool, deleteRight);
    QFETCH(QStringList, hits);
    QFETCH(QString, fifth);
    JournalFixture f;
    Journal j;
    j.seed(f);
    struct Row
    {
        const char *score, *agreement, *akt, *customer;
        QStringList addresses;
        bool deleted;
    };
    const QList<Row> rows = {
        {"12/1", "1", "А-1", "Дем'яненко Іван", {"вул. Садова, 1", "вул. садова, 2"}, false},
        {"112", "2", "А-2", "Коваль", {}, false},
        {"O'12", "3", "Б-1", "Петренко", {"Садова 7"}, false},
        {"3/4", "Д-7", "В-1", "ДЕМ'ЯНЕНКО ОЛЕНА", {"Лісова 2"}, false},
        {"D12", "5", "Г-1", "Ольга", {"Садова 9"}, true}};
    for (const Row& row : rows) {
        const int id = f.insert(
            QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Agreement_Num, Akt_Num, "
                           "Cust_Name, Sum_Full, fDelete) VALUES (?, ?, ?, ?, ?, 10, ?)"),
            {j.office.firm, QString::fromUtf8(row.score), QString::fromUtf8(row.agreement),
             QString::fromUtf8(row.akt), QString::fromUtf8(row.customer),
             row.deleted ? QVariant(1) : nullInt()},
            QStringLiteral("ID_Agreement"));
        for (const QString& address : row.addresses)
            f.db->exec(
                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
                {id, address});
    }
    f.db->exec(QStringLiteral("DELETE FROM Agreement WHERE ID_Agreement = ?"), {j.agreement});
    if (!deleteRight)
        f.keepRights({60, 70, 71, 72, 73, 173});
    Window w(f);
    w.allFirms();
    QVERIFY(w->mFind->isEnabled());
    DialogScript script;
    QStringList found;
    QString fifthField, fifthTitle, current;
    bool nextEnabled = false, ticked = false;
    script->modal([&](QDialog& form) {
        auto& seek = static_cast<TSeekScore&>(form);
        QLineEdit* boxes[] = {seek.Edit2, seek.Edit3, seek.Edit4, seek.Edit5, seek.edAddress};
        QRadioButton* radios[] = {seek.RadioButton2, seek.RadioButton3, seek.RadioButton4,
                                  seek.RadioButton5, seek.rbAddress};
        // The form keeps its texts between searches.
        retype(boxes[criterion], text);
        ticked = text.isEmpty() || radios[criterion]->isChecked();
        radios[criterion]->click();
        QTest::keyClick(boxes[criterion], Qt::Key_Return);
        const Dataset& result = *f.dm1->Seek->Result;
        for (int row = 0; row < seek.DBGrid1->model()->rowCount(); ++row)
            found.append(
                seek.DBGrid1->datasetModel()->value(row, QStringLiteral("Score_Num")).toString());
        fifthField = seek.DBGrid1->columns().at(4).fieldName;
        fifthTitle = seek.DBGrid1->columns().at(4).title;
        nextEnabled = seek.sbFindNext->isEnabled();
        current = result.IsEmpty() ? QString()
                                   : w.list().FieldByName(QStringLiteral("Score_Num")).AsString();
        QTest::mouseClick(seek.sbClose, Qt::LeftButton);
        return seek.result();
    });
    w->mFind->trigger();
    QVERIFY(script->finished());
    QCOMPARE(found, hits);
    QCOMPARE(fifthField, fifth);
    QCOMPARE(fifthTitle, fifth == QLatin1String("Address") ? QStringLiteral("Адреса")
                                                           : QStringLiteral("Замовник"));
    QVERIFY(nextEnabled);
    QVERIFY(ticked);
    if (!hits.isEmpty())
        QCOMPARE(current, hits.first());
}

// F3 in the main window goes on through the hits of "Пошук" and round again.
void TestCommands::searchStepsWithF3()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    for (const char* number : {"12/1", "7", "112"})
        j.addAgreement(f, QString::fromLatin1(number), 10);
    Window w(f);
    w.allFirms();
    DialogScript script;
    script->modal([&](QDialog& form) {
        auto& seek = static_cast<TSeekScore&>(form);
        retype(seek.Edit2, QStringLiteral("12"));
        QTest::mouseClick(seek.sbFind, Qt::LeftButton);
        QTest::mouseClick(seek.sbClose, Qt::LeftButton);
        return seek.result();
    });
    w->mFind->trigger();
    QStringList visited{w.list().FieldByName(QStringLiteral("Score_Num")).AsString()};
    for (int i = 0; i < 3; ++i) {
        w->mFindNext->trigger();
        visited.append(w.list().FieldByName(QStringLiteral("Score_Num")).AsString());
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("112"), QStringLiteral("12/1"),
                                   QStringLiteral("112"), QStringLiteral("12/1")}));
}

VORN_DB_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
