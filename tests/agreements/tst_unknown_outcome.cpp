// Every kind of editor that saves a record, its save's COMMIT sent and the
// connection cut while the server is still finishing it, so that whether it
// was saved cannot be learned: the user reads so, the editor gives the
// record up and closes, and nothing is left on the screen that saves it
// again blind or writes into another row; so too when the save committed a
// record of its own first (a person, then the right holder) and that
// commit's outcome is unknown. An embedded catalogue has no connection to
// lose: those rows skip there. A look-up that decides whether to write such
// a record asks the server, on both engines.
#include "DetailsFixture.h"

#include "agreements/EdAgrDoc.h"
#include "agreements/EdAgrObject.h"
#include "agreements/EdAgrTree.h"
#include "agreements/EdAgrUser.h"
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

    // `cuttable`: the connection runs through the network (PostgreSQL);
    // `more` writes rows of the test's own before the program starts.
    explicit Workstation(bool cuttable = true,
                         const std::function<void(JournalFixture&)>& more = {})
    {
        if (cuttable) {
            network = std::make_unique<TestSupport::TcpProxy>(f.params);
            f.connectThrough(network->params(), 1500);
        }
        seed();
        if (more)
            more(f);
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
        f.db->exec(QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, "
                                  "ID_TypeRight) VALUES (1, '1', 'Приватна', 0, 2), (4, '4', "
                                  "'Державна', 1, 1)"));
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
void openPaymentForAgreement(Workstation& w, DialogScript& script, const Drive& drive)
{
    script->input(QStringLiteral("1000")).modal(driving(drive));
    w.window->main->N72Click();
}

EditorCase paymentForAgreement()
{
    return {&openPaymentForAgreement,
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
                            "(SELECT ID_AgrPay FROM AgrPay WHERE Number <> '77')")},
            1}; // the customer's bank looked up in its own transaction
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
void openPlot(Workstation&, DialogScript& script, const Drive& drive)
{
    DM1()->TbAgrObject->Append();
    showEditor<TNewAgrObject>(script, QStringLiteral("New"), drive);
}

// The plot's number and address, and its land use when one is given.
Drive plotTyped(const QString& use = {})
{
    return [use](TForm& form) {
        auto& editor = static_cast<TNewAgrObject&>(form);
        typeInto(editor.dbIKN, kPlotNumber);
        typeInto(editor.cbAddress, QStringLiteral("с. Гатне, вул. Лісова, 7"));
        if (!use.isEmpty())
            typeInto(editor.cbUses, use);
    };
}

EditorCase plot()
{
    return {&openPlot,
            plotTyped(),
            QStringLiteral("AgrObject"),
            false,
            QStringLiteral("SELECT COUNT(*) FROM AgrObject WHERE IKN = '%1'").arg(kPlotNumber),
            {QStringLiteral("AgrObject WHERE IKN = '%1'").arg(kPlotNumber)},
            {QStringLiteral("SELECT * FROM AgrObject WHERE IKN <> '%1' ORDER BY ID_AgrObject")
                 .arg(kPlotNumber)}};
}

// A new visit of the agreement with its purpose and note.
Drive visitTyped(const QString& purpose)
{
    return [purpose](TForm& form) {
        auto& editor = static_cast<TNewAgrVisit&>(form);
        typeInto(editor.cbTypeVisit, purpose);
        typeInto(editor.findChild<DbEdit*>(QStringLiteral("dbNote")),
                 QStringLiteral("Другий візит"));
    };
}

// Its purpose one of the list's.
EditorCase visit()
{
    return {[](Workstation&, DialogScript& script, const Drive& drive) {
                showEditor<TNewAgrVisit>(script, QStringLiteral("New"), drive);
            },
            visitTyped(QStringLiteral("Огляд")),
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

// A save that commits a record of its own (a person, a firm, a decision, a
// kind, a purpose, a land use) before the editor's record: how the program
// opens the editor, what the user types into it (the same each time), the
// table of that first record, and the rows of both.
struct SideCase
{
    std::function<void(Workstation&, DialogScript&, const Drive&)> open;
    Drive type;
    QString gatedTable;
    int commitsBefore = 0; // transactions the save commits before the side record's
    QString side;          // the side record: one row in the end
    QString record;        // the editor's own: none after the doubt, one after the retry
    QString orphans;       // the editor's records that name a side row the server lacks
    // Lists as the program holds them, each with the key column and the
    // statement of the keys the server holds for it.
    struct List
    {
        std::function<Dataset*()> list;
        QString key;
        QString sql;
    };
    QList<List> lists;
};

const QString kHolderCode = QStringLiteral("2233445566");
const QString kHolderOrphans = QStringLiteral(
    "AgrUser U WHERE (U.ID_People > 0 AND NOT EXISTS (SELECT * FROM People P WHERE P.ID_People = "
    "U.ID_People)) OR (U.ID_Firm > 0 AND NOT EXISTS (SELECT * FROM Firm F WHERE F.ID_Firm = "
    "U.ID_Firm)) OR (U.ID_Decision > 0 AND NOT EXISTS (SELECT * FROM Decision D WHERE "
    "D.ID_Decision = U.ID_Decision))");

template <class Form> std::function<void(Workstation&, DialogScript&, const Drive&)> opening()
{
    return [](Workstation&, DialogScript& script, const Drive& drive) {
        showEditor<Form>(script, QStringLiteral("New"), drive);
    };
}

// The right holder of owner category `owner` named by its code and name,
// with the decision when `decision` is given.
Drive holderTyped(const QString& owner, const QString& code, const QString& name,
                  const QString& decision = {})
{
    return [=](TForm& form) {
        auto& editor = static_cast<TNewAgrUser&>(form);
        choose(editor.dbTypeOwner, owner);
        DM1()
            ->TbAgrUser->FieldByName(QStringLiteral("DateFirst"))
            .setAsDateTime(QDateTime(QDate(2024, 5, 1), QTime()));
        typeInto(editor.edUserCode, code);
        typeInto(editor.cbUserName, name);
        if (decision.isEmpty())
            return;
        editor.PageControl1->setCurrentIndex(1);
        typeInto(editor.edDecNumber, QStringLiteral("12"));
        typeInto(editor.edDecName, decision);
        typeInto(editor.edDecFirm, QStringLiteral("Гатненська сільська рада"));
    };
}

SideCase::List agreementRows(Dataset* (*list)(), const QString& table, const QString& key)
{
    return {list, key,
            QStringLiteral("SELECT %1 FROM %2 WHERE ID_Agreement = "
                           "(SELECT MIN(ID_Agreement) FROM Agreement)")
                .arg(key, table)};
}

SideCase::List wholeTable(Dataset* (*list)(), const QString& table, const QString& key)
{
    return {list, key, QStringLiteral("SELECT %1 FROM %2").arg(key, table)};
}

Dataset* holders()
{
    return DM1()->TbAgrUser;
}
Dataset* people()
{
    return DM1()->QbPeople;
}

SideCase holderPerson()
{
    return {
        opening<TNewAgrUser>(),
        holderTyped(QStringLiteral("1 Приватна"), kHolderCode, QStringLiteral("Ткаченко Олена")),
        QStringLiteral("People"),
        0,
        QStringLiteral("People WHERE TaxCode = '%1'").arg(kHolderCode),
        QStringLiteral("AgrUser"),
        kHolderOrphans,
        {wholeTable(&people, QStringLiteral("People"), QStringLiteral("ID_People")),
         agreementRows(&holders, QStringLiteral("AgrUser"), QStringLiteral("ID_AgrUser"))}};
}

SideCase holderFirm()
{
    return {opening<TNewAgrUser>(),
            holderTyped(QStringLiteral("4 Державна"), QStringLiteral("33445566"),
                        QStringLiteral("ТОВ Угіддя")),
            QStringLiteral("Firm"),
            0,
            QStringLiteral("Firm WHERE ID_Code = '33445566'"),
            QStringLiteral("AgrUser"),
            kHolderOrphans,
            {wholeTable([] { return DM1()->QbFirm; }, QStringLiteral("Firm"),
                        QStringLiteral("ID_Firm")),
             agreementRows(&holders, QStringLiteral("AgrUser"), QStringLiteral("ID_AgrUser"))}};
}

// The person is committed first, then the decision with its organ.
SideCase holderDecision()
{
    return {opening<TNewAgrUser>(),
            holderTyped(QStringLiteral("1 Приватна"), kHolderCode, QStringLiteral("Ткаченко Олена"),
                        QStringLiteral("Рішення сесії")),
            QStringLiteral("Decision"),
            1,
            QStringLiteral("Decision WHERE Dec_Num = '12'"),
            QStringLiteral("AgrUser"),
            kHolderOrphans,
            {wholeTable([] { return DM1()->QbDecision; }, QStringLiteral("Decision"),
                        QStringLiteral("ID_Decision")),
             wholeTable([] { return DM1()->QbFirm; }, QStringLiteral("Firm"),
                        QStringLiteral("ID_Firm")),
             wholeTable(&people, QStringLiteral("People"), QStringLiteral("ID_People")),
             agreementRows(&holders, QStringLiteral("AgrUser"), QStringLiteral("ID_AgrUser"))}};
}

Dataset* documents()
{
    return DM1()->TbAgrDoc;
}
Dataset* kinds()
{
    return DM2()->TbTypeBlank;
}

// A document received from a new person of the customer's side, its kind new
// too: the person is committed first, then the kind.
Drive documentTyped(const QString& person)
{
    return [=](TForm& form) {
        auto& editor = static_cast<TNewAgrDoc&>(form);
        typeInto(editor.cbTypeBlank, QStringLiteral("Акт погодження меж"));
        if (!person.isEmpty())
            typeInto(editor.cbCust_People, person);
    };
}

SideCase documentPerson()
{
    return {opening<TNewAgrDoc>(),
            documentTyped(QStringLiteral("Д'яченко Олег")),
            QStringLiteral("People"),
            0,
            QStringLiteral("People WHERE Family = 'Д''яченко Олег'"),
            QStringLiteral("AgrDoc"),
            QStringLiteral("AgrDoc D WHERE NOT EXISTS (SELECT * FROM TypeBlank T WHERE "
                           "T.ID_TypeBlank = D.ID_TypeBlank) OR (D.Cust_People IS NOT NULL AND "
                           "NOT EXISTS (SELECT * FROM People P WHERE P.ID_People = "
                           "D.Cust_People))"),
            {wholeTable(&people, QStringLiteral("People"), QStringLiteral("ID_People")),
             wholeTable(&kinds, QStringLiteral("TypeBlank"), QStringLiteral("ID_TypeBlank")),
             agreementRows(&documents, QStringLiteral("AgrDoc"), QStringLiteral("ID_AgrDoc"))}};
}

SideCase documentKind()
{
    SideCase c = documentPerson();
    c.gatedTable = QStringLiteral("TypeBlank");
    c.commitsBefore = 1;
    c.side = QStringLiteral("TypeBlank WHERE Name = 'Акт погодження меж'");
    return c;
}

SideCase documentKindAlone()
{
    SideCase c = documentKind();
    c.type = documentTyped({});
    c.commitsBefore = 0;
    return c;
}

SideCase visitPurpose()
{
    return {opening<TNewAgrVisit>(),
            visitTyped(QStringLiteral("Обмір")),
            QStringLiteral("TypeVisit"),
            0,
            QStringLiteral("TypeVisit WHERE Name = 'Обмір'"),
            QStringLiteral("AgrVisit WHERE Note = 'Другий візит'"),
            QStringLiteral("AgrVisit V WHERE NOT EXISTS (SELECT * FROM TypeVisit T WHERE "
                           "T.ID_TypeVisit = V.ID_TypeVisit)"),
            {wholeTable([] { return DM2()->TbTypeVisit; }, QStringLiteral("TypeVisit"),
                        QStringLiteral("ID_TypeVisit")),
             agreementRows([] { return DM1()->TbAgrVisit; }, QStringLiteral("AgrVisit"),
                           QStringLiteral("ID_AgrVisit"))}};
}

SideCase plotUse()
{
    return {&openPlot,
            plotTyped(QStringLiteral("Під забудову")),
            QStringLiteral("Uses"),
            0,
            QStringLiteral("Uses WHERE Name = 'Під забудову'"),
            QStringLiteral("AgrObject WHERE IKN = '%1'").arg(kPlotNumber),
            QStringLiteral("AgrObject O WHERE O.ID_Uses IS NOT NULL AND NOT EXISTS (SELECT * "
                           "FROM Uses U WHERE U.ID_Uses = O.ID_Uses)"),
            {wholeTable([] { return DM2()->TbUses; }, QStringLiteral("Uses"),
                        QStringLiteral("ID_Uses")),
             agreementRows([] { return DM1()->TbAgrObject; }, QStringLiteral("AgrObject"),
                           QStringLiteral("ID_AgrObject"))}};
}

// The payment order numbered 77 paid through a bank the banks lack, typed
// by its code and name.
SideCase paymentBank()
{
    return {&openPaymentForAgreement,
            [](TForm& form) {
                auto& editor = static_cast<TNewPayment&>(form);
                typeInto(editor.DBEdit3, QStringLiteral("77"));
                typeInto(editor.DBEdit9, QStringLiteral("380806"));
                typeInto(editor.EditBank, QStringLiteral("Ощадбанк"));
            },
            QStringLiteral("Bank"),
            0,
            QStringLiteral("Bank WHERE ID_Bank = 380806"),
            QStringLiteral("AgrPay WHERE Number = '77' AND ID_Bank = 380806"),
            QStringLiteral("AgrPay P WHERE P.ID_Bank > 0 AND NOT EXISTS (SELECT * FROM Bank B "
                           "WHERE B.ID_Bank = P.ID_Bank)"),
            {wholeTable([] { return DM1()->QbBank; }, QStringLiteral("Bank"),
                        QStringLiteral("ID_Bank"))}};
}

const std::pair<const char*, SideCase (*)()> kSideRecords[] = {
    {"payment's new bank", &paymentBank},
    {"right holder's new person", &holderPerson},
    {"right holder's new firm", &holderFirm},
    {"right holder's new decision", &holderDecision},
    {"document's new person", &documentPerson},
    {"document's new kind after its person", &documentKind},
    {"document's new kind", &documentKindAlone},
    {"visit's new purpose", &visitPurpose},
    {"plot's new land use", &plotUse}};

// What another workstation wrote after the program read its lists: the
// side record an editor names, added, or removed while nothing named it.
// `before` writes rows of the program's own before it starts.
struct OtherWriter
{
    SideCase (*editor)();
    std::function<void(JournalFixture&)> before;
    QString meanwhile;
};

std::function<void(JournalFixture&)> running(const QString& sql)
{
    return [sql](JournalFixture& f) { f.db->exec(sql); };
}

const QString kNewKind =
    QStringLiteral("INSERT INTO TypeBlank (ID_TypeBlank, Name) VALUES (7, 'Акт погодження меж')");
const QString kNewUse = QStringLiteral("INSERT INTO Uses (Name) VALUES ('Під забудову')");

const std::pair<const char*, OtherWriter> kOtherWriters[] = {
    {"right holder's person added",
     {&holderPerson,
      {},
      QStringLiteral("INSERT INTO People (TaxCode, Family) VALUES ('%1', 'Ткаченко Олена')")
          .arg(kHolderCode)}},
    {"right holder's firm added",
     {&holderFirm,
      {},
      QStringLiteral("INSERT INTO Firm (ID_Code, Name_Who) VALUES ('33445566', "
                     "'ТОВ Угіддя')")}},
    {"right holder's decision added",
     {&holderDecision,
      {},
      QStringLiteral("INSERT INTO Decision (Name, Dec_Num) VALUES ('Рішення сесії', '12')")}},
    {"document's person added",
     {&documentPerson,
      {},
      QStringLiteral("INSERT INTO People (Family) VALUES ('Д''яченко Олег')")}},
    {"document's kind added", {&documentKind, {}, kNewKind}},
    {"document's kind removed",
     {&documentKind, running(kNewKind), QStringLiteral("DELETE FROM TypeBlank")}},
    {"visit's purpose removed",
     {&visitPurpose,
      running(QStringLiteral("INSERT INTO TypeVisit (ID_TypeVisit, Name) VALUES (2, 'Обмір')")),
      QStringLiteral("DELETE FROM TypeVisit WHERE ID_TypeVisit = 2")}},
    {"plot's land use added", {&plotUse, {}, kNewUse}},
    {"payment's bank added",
     {&paymentBank,
      {},
      QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (380806, 'Ощадбанк')")}},
    {"plot's land use removed", {&plotUse, running(kNewUse), QStringLiteral("DELETE FROM Uses")}}};

// The keys a list holds, in order.
QStringList keysOf(Dataset& list, const QString& key)
{
    QStringList keys;
    if (!list.Active())
        return keys;
    for (list.First(); !list.Eof(); list.Next())
        keys.append(list.FieldByName(key).AsString());
    keys.sort();
    return keys;
}

// What the user met when the save's COMMIT reached a server that takes long
// over it and the connection was cut right after it was sent.
struct InDoubt
{
    bool openAfterUnknown = true;
    bool committed = false;
    QString answer;
};

// The commit held: the one that adds rows to the table (or changes them),
// after as many others.
struct HeldCommit
{
    QString table;
    bool updates = false;
    int commitsBefore = 0;
};

// Saves the form with the commit held and its answer lost, so that asking
// after it learns nothing within the bound; what is left open is saved
// again while the server still holds the commit (`whileHeld`) and once it
// has finished (`committed` reads 1).
InDoubt saveInDoubt(Workstation& w, DialogScript& script, TForm& form, const HeldCommit& held,
                    const QString& committed, const Drive& save, bool whileHeld = false)
{
    InDoubt met;
    TestSupport::CommitGate gate(w.f.params, held.table, held.updates);
    if (!gate.closed())
        return met;
    w.network->cutAfter("COMMIT", held.commitsBefore);
    script->answer(mrOk); // whether it was saved is not known
    save(form);
    met.openAfterUnknown = form.isVisible();
    if (whileHeld && form.isVisible()) {
        script->answer(mrOk); // whatever that press says
        save(form);
    }
    gate.open();
    met.committed = gate.waitFor(committed, 1);
    if (form.isVisible()) {
        script->answer(mrOk);
        save(form);
    }
    met.answer = form.Hint;
    return met;
}

// The user read once that whether it was saved is not known, and the editor
// closed answering "Cancel".
void checkClosedOnce(Workstation& w, DialogScript& script, const InDoubt& met)
{
    QVERIFY(w.network->faultDone());
    QVERIFY(met.committed);
    const QStringList said = messages(script);
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.first().contains(QStringLiteral("дізнатися, чи їх записано, не вдалося. Не "
                                                  "вводьте їх знову наосліп")),
             qPrintable(said.first()));
    QCOMPARE(said, said.mid(0, 1));
    QVERIFY(!met.openAfterUnknown);
    QCOMPARE(met.answer, QStringLiteral("Cancel"));
    QVERIFY(script->finished());
}

// The user opens the editor, types its texts and saves: nothing is said,
// the editor answers "Ok", the side record and the editor's are saved once,
// the editor's names no side row the server lacks, and each list holds the
// keys the server holds.
void saveAgain(Workstation& w, const SideCase& c)
{
    DialogScript script;
    QString answer;
    c.open(w, script, [&](TForm& form) {
        c.type(form);
        pressSave(form);
        answer = form.Hint;
    });
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(answer, QStringLiteral("Ok"));
    QVERIFY(script->finished());
    QCOMPARE(w.f.count(c.side), 1);
    QCOMPARE(w.f.count(c.record), 1);
    QCOMPARE(w.f.count(c.orphans), 0);
    for (const SideCase::List& list : c.lists) {
        QStringList held = w.rows(list.sql);
        held.sort();
        QVERIFY2(keysOf(*list.list(), list.key) == held, qPrintable(list.sql));
    }
}

// The column "editor": a row a named case.
template <class Case, std::size_t N> void addCases(const std::pair<const char*, Case> (&cases)[N])
{
    QTest::addColumn<Case>("editor");
    for (const auto& [name, value] : cases)
        QTest::newRow(name) << value;
}

} // namespace

// The row's case `c`, made by the row's maker; the row skips where the
// catalogue is embedded and has no connection to lose.
#define CASE_WITH_A_CONNECTION_TO_CUT(Case)                                                        \
    using Make = Case (*)();                                                                       \
    QFETCH(Make, editor);                                                                          \
    if (TestSupport::currentEngine() != Engine::PostgreSQL)                                        \
        QSKIP("an embedded catalogue has no connection to lose");                                  \
    const Case c = editor()

Q_DECLARE_METATYPE(OtherWriter)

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
    void sideRecordInDoubtClosesTheEditor_data();
    void sideRecordInDoubtClosesTheEditor();
    void lookUpAsksTheServer_data();
    void lookUpAsksTheServer();
    void serverAwayAtTheSave_data();
    void serverAwayAtTheSave();
};

void TestUnknownOutcome::editorGivesTheRecordUp_data()
{
    addCases(kEditors);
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
    CASE_WITH_A_CONNECTION_TO_CUT(EditorCase);
    Workstation w;
    QStringList othersBefore;
    for (const QString& sql : c.others)
        othersBefore += w.rows(sql);
    DialogScript script;
    InDoubt met;
    c.open(w, script, [&](TForm& form) {
        c.type(form);
        met = saveInDoubt(w, script, form, {c.gatedTable, c.gatesUpdates, c.commitsBefore},
                          c.committed, c.save);
    });
    for (const QString& table : c.saved)
        QVERIFY2(w.f.count(table) == 1, qPrintable(table));
    QStringList othersAfter;
    for (const QString& sql : c.others)
        othersAfter += w.rows(sql);
    QCOMPARE(othersAfter, othersBefore);
    checkClosedOnce(w, script, met);
}

void TestUnknownOutcome::sideRecordInDoubtClosesTheEditor_data()
{
    addCases(kSideRecords);
}

// The save commits a record of its own before the editor's, and that COMMIT's
// answer is lost while the server is still finishing it. The user reads that
// whether it was saved is not known, and the editor closes with "Cancel"
// (what is left open is pressed again, while the server still holds the
// commit and once it has finished). The user then opens the editor again and
// saves the same texts: the record written first is found, not written
// twice, the editor's record is written once, and the lists show what the
// server holds.
void TestUnknownOutcome::sideRecordInDoubtClosesTheEditor()
{
    CASE_WITH_A_CONNECTION_TO_CUT(SideCase);
    DialogScript script;
    Workstation w;
    // A press while the server still holds the commit waits no longer.
    DM1()->connection().setWriteLockWait(300);
    InDoubt met;
    c.open(w, script, [&](TForm& form) {
        c.type(form);
        met = saveInDoubt(w, script, form, {c.gatedTable, false, c.commitsBefore},
                          QStringLiteral("SELECT COUNT(*) FROM ") + c.side, &pressSave, true);
    });
    QCOMPARE(w.f.count(c.record), 0);
    checkClosedOnce(w, script, met);

    saveAgain(w, c); // the user tries again
}

void TestUnknownOutcome::lookUpAsksTheServer_data()
{
    addCases(kOtherWriters);
}

// Another workstation adds the record an editor's save writes first (or
// removes it while nothing names it) after this one read its lists; the
// user then saves the editor: the record is found as the server holds it,
// neither written a second time nor named when it is gone, and the lists
// show what the server holds.
void TestUnknownOutcome::lookUpAsksTheServer()
{
    QFETCH(OtherWriter, editor);
    const OtherWriter& writer = editor;
    const SideCase c = writer.editor();
    Workstation w(false, writer.before);
    w.f.db->exec(writer.meanwhile);
    saveAgain(w, c);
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
