// Every kind of editor that saves a record, its save's COMMIT sent and the
// connection cut while the server is still finishing it, so that whether it
// was saved cannot be learned: the user reads so, the editor gives the
// record up and closes, and nothing is left on the screen that saves it
// again blind or writes into another row. An embedded catalogue has no
// connection to lose: the rows skip there.
#include "DetailsFixture.h"

#include "agreements/EdAgrObject.h"
#include "agreements/EdAgrTree.h"
#include "agreements/EdAgrVisit.h"
#include "agreements/EdAgreementEstimate.h"
#include "agreements/EdParam.h"
#include "agreements/EdPayment.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/FstAgreement.h"
#include "directories/DirectoryEditForm.h"
#include "directories/DirectoryForms.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbMemo.h"
#include "shell/MainWindowFixture.h"

#include "support/CommitGate.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"

using namespace AgreementTest;

namespace {

// A workstation whose connection runs through a network the test can cut,
// started with its main window on an agreement of a firm customer. Each
// table an editor below writes holds a row of its own already.
struct Workstation
{
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the modules' connection
    JournalFixture f;
    Office office;
    int agreement = 0;
    int changedOrder = 0; // the payment order the edit row changes
    std::unique_ptr<Window> window;

    Workstation()
    {
        network = std::make_unique<TestSupport::TcpProxy>(f.params);
        f.connectThrough(network->params(), 1500);
        seed();
        window = std::make_unique<Window>(f, true);
        window->allFirms();
        DetailsFixture::journalOn(agreement);
    }
    ~Workstation() { FormRegistry::destroyAll(); }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    void seed()
    {
        office.seed(f);
        const QString customerName = QStringLiteral("ТОВ \"Замовник\"");
        const int customer = f.addFirm(customerName, QStringLiteral("40400400"));
        const int account = f.insert(
            QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                           "VALUES (?, ?, ?)"),
            {customer, office.bank, QStringLiteral("26009000222")}, QStringLiteral("ID_BankScore"));
        const QDateTime march(QDate(2024, 3, 1), QTime());
        agreement = f.insert(
            QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Score_Date, Sum_Full, "
                           "Cust_TypeUser, Cust_Firm, Cust_Name, Cust_BankScore, Termin) VALUES "
                           "(?, ?, ?, 1000, 3, ?, ?, ?, 10)"),
            {office.firm, QStringLiteral("5/2"), march, customer, customerName, account},
            QStringLiteral("ID_Agreement"));
        const auto order = [&](const QString& number, double sum) {
            return f.insert(
                QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, ID_TypePayment, "
                               "ID_TypeUser, ID_Firm, Firm_Name, ID_TypeOrder) VALUES (?, ?, ?, "
                               "0, 3, ?, ?, 0)"),
                {march, number, sum, customer, customerName}, QStringLiteral("ID_AgrPay"));
        };
        order(QStringLiteral("V1"), 300);
        changedOrder = order(QStringLiteral("E1"), 400);
        f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm, Summ) "
                                  "VALUES (?, ?, ?, 0)"),
                   {QStringLiteral("T1"), march, office.firm});
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area) "
                                  "VALUES (?, ?, ?, 2500)"),
                   {agreement, QStringLiteral("3222486200:03:001:0015"),
                    QStringLiteral("с. Гатне, вул. Польова, 3")});
        f.db->exec(QStringLiteral("INSERT INTO TypeVisit (ID_TypeVisit, Name) VALUES (1, ?)"),
                   {QStringLiteral("Огляд")});
        f.db->exec(QStringLiteral("INSERT INTO AgrVisit (ID_Agreement, DateInput, ID_TypeVisit, "
                                  "Note) VALUES (?, ?, 1, ?)"),
                   {agreement, march, QStringLiteral("Перший візит")});
        f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, ?)"),
                   {QStringLiteral("Відведення")});
    }

    QStringList rows(const QString& sql) { return DetailsFixture::rowsOf(f, sql); }
};

using Drive = std::function<void(TForm&)>;

// Clicks the form's "Зберегти" button.
void pressSave(TForm& form)
{
    QPushButton* save = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Зберегти"))
            save = button;
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton);
}

// One editor: how the program opens it, what the user types into it, the
// table whose commit the server holds, and what the database then holds:
// each `saved` count is one, and the rows of `others` are as they were.
struct EditorCase
{
    std::function<void(Workstation&, DialogScript&, const Drive&)> open;
    Drive type;
    QString gatedTable;
    bool gatesUpdates = false;
    QString committed; // counts 1 once the held commit has gone through
    QStringList saved;
    QStringList others;
    int commitsBefore = 0; // transactions the save commits before its record's
    Drive save = &pressSave;
};

std::function<int(QDialog&)> driving(const Drive& drive)
{
    return [drive](QDialog& dialog) {
        auto& form = static_cast<TForm&>(dialog);
        drive(form);
        return form.result();
    };
}

// Shows a kept form with a mode, as the list or the editor that opens it does.
template <class Form> void showEditor(DialogScript& script, const QString& mode, const Drive& drive)
{
    script->modal(driving(drive));
    Form& form = FormRegistry::get<Form>();
    form.Hint = mode;
    form.ShowModal();
}

void typeInto(QWidget* box, const QString& text)
{
    QVERIFY(box);
    TestSupport::tabInto(box);
    TestSupport::typeKeys(box, text);
}

// The payment order of the journal's agreement, made from the main window:
// an outgoing order numbered 77. The order the list stood on before has no
// link and is incoming.
EditorCase paymentForAgreement()
{
    return {[](Workstation& w, DialogScript& script, const Drive& drive) {
                script->input(QStringLiteral("1000")).modal(driving(drive));
                w.window->main->N72Click();
            },
            [](TForm& form) {
                auto& editor = static_cast<TNewPayment&>(form);
                typeInto(editor.DBEdit3, QStringLiteral("77"));
                editor.cbTypeOrder->setFocus();
                QTest::keyClick(editor.cbTypeOrder, Qt::Key_Down);
                QCOMPARE(editor.cbTypeOrder->currentIndex(), 1);
            },
            QStringLiteral("AgrPay"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM AgrPay WHERE Number = '77'"),
            {QStringLiteral("AgrPay WHERE Number = '77' AND ID_TypeOrder = 1"),
             QStringLiteral("AgrPayLnk")},
            {QStringLiteral("SELECT * FROM AgrPay WHERE Number <> '77' ORDER BY ID_AgrPay"),
             QStringLiteral("SELECT ID_AgrPay, ID_Agreement FROM AgrPayLnk WHERE ID_AgrPay IN "
                            "(SELECT ID_AgrPay FROM AgrPay WHERE Number <> '77')")}};
}

// An existing order renumbered 78 in the payment editor, as the payment
// list opens it.
EditorCase paymentChanged()
{
    return {[](Workstation& w, DialogScript& script, const Drive& drive) {
                Dataset& orders = *DM1()->QbPayment;
                orders.Refresh();
                QVERIFY(orders.Locate(QStringLiteral("ID_AgrPay"), w.changedOrder));
                orders.Edit();
                showEditor<TNewPayment>(script, QStringLiteral("Edit"), drive);
            },
            [](TForm& form) {
                typeInto(static_cast<TNewPayment&>(form).DBEdit3, QStringLiteral("78"));
            },
            QStringLiteral("AgrPay"),
            true,
            QStringLiteral("SELECT COUNT(*) FROM AgrPay WHERE Number = '78'"),
            {QStringLiteral("AgrPay WHERE Number = '78'"),
             QStringLiteral("EventEdit WHERE TableName = 'agrpay' AND ID_TypeEvent = 2")},
            {QStringLiteral("SELECT * FROM AgrPay WHERE Number NOT IN ('E1', '78') "
                            "ORDER BY ID_AgrPay")}};
}

// A new tax invoice numbered 55, made from the main window.
EditorCase taxInvoice()
{
    return {[](Workstation& w, DialogScript& script, const Drive& drive) {
                script->modal(driving(drive));
                w.window->main->command(QStringLiteral("nTaxBlankNew"))->trigger();
            },
            [](TForm& form) {
                typeInto(static_cast<TNewTaxBlank&>(form).DBEdit3, QStringLiteral("55"));
            },
            QStringLiteral("AgrTax"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM AgrTax WHERE Number = '55'"),
            {QStringLiteral("AgrTax WHERE Number = '55'")},
            {QStringLiteral("SELECT * FROM AgrTax WHERE Number <> '55' ORDER BY ID_AgrTax")}};
}

const QString kPlotNumber = QStringLiteral("3222486200:03:001:0077");

// A new plot of the agreement, as its plots page opens the plot editor.
EditorCase plot()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                DM1()->TbAgrObject->Append();
                showEditor<TNewAgrObject>(script, QStringLiteral("New"), drive);
            },
            [](TForm& form) {
                auto& editor = static_cast<TNewAgrObject&>(form);
                typeInto(editor.dbIKN, kPlotNumber);
                typeInto(editor.cbAddress, QStringLiteral("с. Гатне, вул. Лісова, 7"));
            },
            QStringLiteral("AgrObject"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM AgrObject WHERE IKN = '%1'").arg(kPlotNumber),
            {QStringLiteral("AgrObject WHERE IKN = '%1'").arg(kPlotNumber)},
            {QStringLiteral("SELECT * FROM AgrObject WHERE IKN <> '%1' ORDER BY ID_AgrObject")
                 .arg(kPlotNumber)}};
}

// A new visit of the agreement, its purpose one of the list's.
EditorCase visit()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                showEditor<TNewAgrVisit>(script, QStringLiteral("New"), drive);
            },
            [](TForm& form) {
                auto& editor = static_cast<TNewAgrVisit&>(form);
                typeInto(editor.cbTypeVisit, QStringLiteral("Огляд"));
                typeInto(editor.findChild<DbEdit*>(QStringLiteral("dbNote")),
                         QStringLiteral("Другий візит"));
            },
            QStringLiteral("AgrVisit"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM AgrVisit WHERE Note = 'Другий візит'"),
            {QStringLiteral("AgrVisit WHERE Note = 'Другий візит'")},
            {QStringLiteral(
                "SELECT * FROM AgrVisit WHERE Note <> 'Другий візит' ORDER BY ID_AgrVisit")},
            1}; // the purpose looked up in its own transaction
}

// A new category of the journal's tree, as the category list opens its editor.
EditorCase category()
{
    return {
        [](Workstation&, DialogScript& script, const Drive& drive) {
            Dataset& level = *DM1()->QbAgrTree;
            level.Close();
            level.setParamValue(QStringLiteral("idAgrTree"), 0);
            level.Open();
            level.Append();
            showEditor<TNewAgrTree>(script, QStringLiteral("New"), drive);
        },
        [](TForm& form) {
            typeInto(static_cast<TNewAgrTree&>(form).DBMemo1, QStringLiteral("Межування"));
        },
        QStringLiteral("AgrTree"),
        false,
        QStringLiteral("SELECT COUNT(*) FROM AgrTree WHERE Name = 'Межування'"),
        {QStringLiteral("AgrTree WHERE Name = 'Межування'")},
        {QStringLiteral("SELECT * FROM AgrTree WHERE Name <> 'Межування' ORDER BY ID_AgrTree")}};
}

// A new bank in the directories' generic edit form, as the bank list opens it.
EditorCase bank()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                DM1()->QbBank->Append();
                script->modal(driving(drive));
                TForm* editor = FormRegistry::byName(QStringLiteral("TNewBank"));
                editor->Hint = QStringLiteral("New");
                editor->ShowModal();
            },
            [](TForm& form) {
                auto& editor = static_cast<DirectoryEditForm&>(form);
                typeInto(editor.editorOf(QStringLiteral("ID_Bank")), QStringLiteral("380805"));
                typeInto(editor.editorOf(QStringLiteral("Name")), QStringLiteral("Райффайзен"));
            },
            QStringLiteral("Bank"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM Bank WHERE ID_Bank = 380805"),
            {QStringLiteral("Bank WHERE ID_Bank = 380805")},
            {QStringLiteral("SELECT * FROM Bank WHERE ID_Bank <> 380805 ORDER BY ID_Bank")}};
}

// A new firm in its editor (a directory edit form with lists of its own).
EditorCase firm()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                script->modal(driving(drive));
                TForm* editor = FormRegistry::byName(QStringLiteral("TNewFirm"));
                editor->Hint = QStringLiteral("New");
                editor->ShowModal();
            },
            [](TForm& form) {
                auto& editor = static_cast<DirectoryEditForm&>(form);
                typeInto(editor.editorOf(QStringLiteral("Name_Who")), QStringLiteral("ТОВ Обрій"));
                typeInto(editor.editorOf(QStringLiteral("Name_Small")), QStringLiteral("Обрій"));
            },
            QStringLiteral("Firm"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM Firm WHERE Name_Small = 'Обрій'"),
            {QStringLiteral("Firm WHERE Name_Small = 'Обрій'")},
            {QStringLiteral("SELECT * FROM Firm WHERE Name_Small IS NULL OR Name_Small <> 'Обрій' "
                            "ORDER BY ID_Firm")}};
}

// A new agreement for a new person, made in the new-agreement wizard over a
// new row of the journal.
EditorCase wizard()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                script->modal(driving(drive));
                Dataset& list = *DM1()->QbAgreement;
                list.Append();
                list.FieldByName(QStringLiteral("Cust_TypeUser")).setAsInteger(1);
                TFirstAgreement& wizard = FirstAgreement();
                wizard.Hint = QString();
                wizard.ShowModal();
            },
            [](TForm& form) {
                auto& wizard = static_cast<TFirstAgreement&>(form);
                typeInto(wizard.cbUserName, QStringLiteral("Мельник Ганна"));
                typeInto(wizard.edObjectIKN, kPlotNumber);
            },
            QStringLiteral("Agreement"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM Agreement WHERE Cust_Name = 'Мельник Ганна'"),
            {QStringLiteral("Agreement WHERE Cust_Name = 'Мельник Ганна'"),
             QStringLiteral("People WHERE Family = 'Мельник Ганна'"),
             QStringLiteral("AgrObject WHERE IKN = '%1'").arg(kPlotNumber)},
            {QStringLiteral("SELECT * FROM Agreement WHERE Cust_Name <> 'Мельник Ганна' "
                            "ORDER BY ID_Agreement"),
             QStringLiteral("SELECT * FROM AgrObject WHERE IKN <> '%1' ORDER BY ID_AgrObject")
                 .arg(kPlotNumber)}};
}

// The agreement's price typed into the header of the estimate's parameter
// editor, as the agreement editor's estimate page opens it: the price is
// written as Enter takes it.
EditorCase parameters()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
                    editor.PageControl1->setCurrentWidget(editor.tsCost);
                    script->modal(driving(drive));
                    estimatePageOf(editor).nEditParam->trigger();
                });
            },
            [](TForm&) {},
            QStringLiteral("Agreement"),
            true,
            QStringLiteral("SELECT COUNT(*) FROM Agreement WHERE Sum_Real = 3050.5"),
            {QStringLiteral("Agreement WHERE Sum_Real = 3050.5")},
            {QStringLiteral("SELECT ID_Agreement, Score_Num, Cust_Name FROM Agreement")},
            0,
            [](TForm& form) {
                QLineEdit* price = static_cast<TEditParam&>(form).cbSum_Real->lineEdit();
                price->setFocus();
                price->selectAll();
                QTest::keyClicks(price, QStringLiteral("3050,5"));
                QTest::keyClick(price, Qt::Key_Return);
            }};
}

// The editors, by the name of their row.
const std::pair<const char*, EditorCase (*)()> kEditors[] = {
    {"payment order for an agreement", &paymentForAgreement},
    {"payment order changed", &paymentChanged},
    {"tax invoice", &taxInvoice},
    {"plot", &plot},
    {"visit", &visit},
    {"category", &category},
    {"bank", &bank},
    {"firm", &firm},
    {"new-agreement wizard", &wizard},
    {"estimate parameters", &parameters}};

} // namespace

class TestUnknownOutcome : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAgreementForms();
        registerDirectoryForms();
    }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void editorGivesTheRecordUp_data();
    void editorGivesTheRecordUp();
    void serverAwayAtTheSave_data();
    void serverAwayAtTheSave();
};

void TestUnknownOutcome::editorGivesTheRecordUp_data()
{
    QTest::addColumn<EditorCase (*)()>("editor");
    for (const auto& [name, make] : kEditors)
        QTest::newRow(name) << make;
}

// The user types into the editor and saves ("Зберегти"; in the parameter
// editor, Enter in the price box); the COMMIT reaches the server, which
// takes long over it, and the connection is cut right after it was sent, so
// that asking after it learns nothing within the bound. The user reads that
// whether it was saved is not known, and the editor closes with the answer
// "Cancel". Once the server has finished, the database holds the record
// once, and no other row changed: nothing was left to save again.
void TestUnknownOutcome::editorGivesTheRecordUp()
{
    using Make = EditorCase (*)();
    QFETCH(Make, editor);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    const EditorCase c = editor();
    Workstation w;
    QStringList othersBefore;
    for (const QString& sql : c.others)
        othersBefore += w.rows(sql);
    DialogScript script;
    bool openAfterUnknown = true, committed = false;
    QString answer;
    c.open(w, script, [&](TForm& form) {
        c.type(form);
        TestSupport::CommitGate gate(w.f.params, c.gatedTable, c.gatesUpdates);
        QVERIFY(gate.closed());
        w.network->cutAfter("COMMIT", c.commitsBefore);
        script->answer(mrOk); // whether it was saved is not known
        c.save(form);
        openAfterUnknown = form.isVisible();
        gate.open();
        committed = gate.waitFor(c.committed, 1);
        // What the user can still press once the server has finished.
        if (form.isVisible()) {
            script->answer(mrOk); // whatever that press says
            c.save(form);
        }
        answer = form.Hint;
    });
    QVERIFY(w.network->faultDone());
    QVERIFY(committed);
    for (const QString& table : c.saved)
        QVERIFY2(w.f.count(table) == 1, qPrintable(table));
    QStringList othersAfter;
    for (const QString& sql : c.others)
        othersAfter += w.rows(sql);
    QCOMPARE(othersAfter, othersBefore);
    const QStringList said = messages(script);
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.first().contains(QStringLiteral("дізнатися, чи їх записано, не вдалося. Не "
                                                  "вводьте їх знову наосліп")),
             qPrintable(said.first()));
    QCOMPARE(said, said.mid(0, 1));
    QVERIFY(!openAfterUnknown);
    QCOMPARE(answer, QStringLiteral("Cancel"));
    QVERIFY(script->finished());
}

void TestUnknownOutcome::serverAwayAtTheSave_data()
{
    editorGivesTheRecordUp_data();
}

// The user saves and the server goes away as the save's COMMIT is sent: it
// never arrives, and no new session can be had to ask after it, so the
// server holds nothing of the save and the workstation cannot read again.
// No list of the program holds a row of the save the server does not have
// (the editor's record, or another row the save wrote before it), and
// every list that was open is open still.
void TestUnknownOutcome::serverAwayAtTheSave()
{
    using Make = EditorCase (*)();
    QFETCH(Make, editor);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to go away");
    const EditorCase c = editor();
    Workstation w;
    QList<Dataset*> lists = w.f.dm1->Components() + w.f.dm2->Components();
    if (w.window->dm4)
        lists += w.window->dm4->Components();
    QList<Dataset*> open = lists;
    open.removeIf([](const Dataset* list) { return !list->Active(); });
    DialogScript script;
    QStringList whileAway;
    c.open(w, script, [&](TForm& form) {
        c.type(form);
        w.network->refuse(true);
        w.network->cutAt("COMMIT", c.commitsBefore);
        script->answer(mrOk); // whatever the failed save says
        c.save(form);
        whileAway = w.f.rowsNotStored(lists);
        w.network->refuse(false);
    });
    QVERIFY(w.network->faultDone());
    QVERIFY2(whileAway.isEmpty(), qPrintable(whileAway.join(QStringLiteral(", "))));
    for (const Dataset* list : std::as_const(open))
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
    const QStringList notStored = w.f.rowsNotStored(lists);
    QVERIFY2(notStored.isEmpty(), qPrintable(notStored.join(QStringLiteral(", "))));
}

VORN_DB_TEST_MAIN(TestUnknownOutcome)
#include "tst_unknown_outcome.moc"
