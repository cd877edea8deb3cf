// The agreement editor among the other forms: opened from the main window,
// its pickers, the pages of the agreement's rows and payments, its prints and
// the estimate command frame, on every engine.
#include "AgreementFixture.h"
#include "shell/MainWindowFixture.h"

#include "platform/report/ReportFixtures.h"
#include "support/TestDatabase.h"
#include "support/UrlRecorder.h"

#include "common/NameDeclension.h"
#include "data/MainRoutines.h"
#include "estimate/EstimateEngine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSqlQuery>

using namespace AgreementTest;

namespace {

// What the editor showed when the main window opened it.
struct Opened
{
    // The editor's Hint as it opened; the tests expect "New" for a new agreement and "Edit" for a
    // change.
    QString mode;
    // The editor's window title, read while the editor is still open.
    QString caption;
    // ID_Agreement of the current QbAgreement row at the moment the editor opened; for a change
    // this is the row the journal had selected.
    int key = 0;
};

// Returns a modal handler for DialogScript that writes what the editor showed into `opened` and
// then cancels it with SpeedButton2. The lambda holds `opened` by reference, so the Opened must
// live until the script has run the handler.
std::function<int(QDialog&)> noteAndCancel(Opened& opened)
{
    return [&opened](QDialog& form) {
        auto& editor = static_cast<TNewAgreement&>(form);
        opened.mode = editor.Hint;
        opened.caption = editor.windowTitle();
        // The key is read from the data module's agreement dataset rather than from the form, so
        // it shows which row the editor is bound to.
        opened.key = DM1()->QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        // The editor's own result after the cancel click is handed back as the modal result, so
        // the caller sees what a real cancel returns.
        return editor.result();
    };
}

// Double-clicks at (40, 10) in the grid's viewport; with one row shown this lands on it, as
// mainWindowOpensTheEditor relies on, and on an empty grid it hits no row.
void doubleClickGrid(DbGrid* grid)
{
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
}

// The column name is spliced into the SQL text by arg() and only the key is bound, so `column`
// must be a plain column name written in the test.
QVariant agreementValue(JournalFixture& f, const QString& column, int id)
{
    return f.value(QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?").arg(column),
                   {id});
}

// The office's customer firm "ТОВ Нива" with a staff member and an account.
struct CustomerFirm
{
    // Keys of the seeded rows; they stay zero until seed() runs.
    int firm = 0;
    int head = 0;
    int account = 0;

    // Seeds a firm with code 40004000, a person with tax code 2020202020 and a Family2 form,
    // position 5, a Working row that ties the person to the firm, bank 351005 and the firm's
    // account 260077. typedCodes and bankAndPositionByTyping type exactly these codes and expect
    // these rows back.
    void seed(JournalFixture& f)
    {
        firm = f.addFirm(QStringLiteral("ТОВ Нива"), QStringLiteral("40004000"));
        head = f.insert(
            QStringLiteral("INSERT INTO People (Family, Taxcode, Family2) VALUES "
                           "(?, ?, ?)"),
            {QStringLiteral("Шевчук"), QStringLiteral("2020202020"), QStringLiteral("Шевчуку")},
            QStringLiteral("ID_People"));
        // The position's key is fixed at 5 so the Working row below can refer to it without
        // reading a key back; Name3 is the form the editor later shows in edWorkingName3.
        f.db->exec(QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name, Name3) VALUES "
                                  "(5, ?, ?)"),
                   {QStringLiteral("директор"), QStringLiteral("директора")});
        // Links the person to the firm in position 5. This is the staff member a firm pick is
        // expected to bring into the editor.
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_People, ID_Firm, ID_TypeWorking, "
                                  "DateIn) VALUES (?, ?, 5, ?)"),
                   {head, firm, QDate(2015, 1, 1)});
        // The bank's key is fixed at 351005; the tests expect the editor's MFO box to show this
        // same value once the account is found.
        f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (351005, ?)"),
                   {QStringLiteral("Укрсиббанк")});
        account = f.insert(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                                          "VALUES (?, 351005, ?)"),
                           {firm, QStringLiteral("260077")}, QStringLiteral("ID_BankScore"));
    }
};

// A started journal holding the office and a customer firm.
struct FirmJournal
{
    // The fixture comes first among the members, so it is built before office and customer are
    // seeded into it.
    JournalFixture f;
    Office office;
    CustomerFirm customer;

    // Both seeds run before start(), so the journal starts with the office and the customer firm
    // already in the tables.
    FirmJournal()
    {
        office.seed(f);
        customer.seed(f);
        f.start();
    }
};

// An agreement of the office for a person customer, as an earlier run left it.
int addAgreement(JournalFixture& f, const Office& office, const QString& number)
{
    // Cust_TypeUser 1 marks the customer as a person, and Cust_People is set to the office's
    // director. The new ID_Agreement is returned, and `number` becomes Score_Num.
    return f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Cust_TypeUser, "
                                   "Cust_People, Cust_Name) VALUES (?, ?, 1, ?, ?)"),
                    {office.firm, number, office.director, QStringLiteral("Коваль")},
                    QStringLiteral("ID_Agreement"));
}

// `kind` goes into ID_TypeDoc; documentActsPrintDays reads 0 as received and 1 as handed over.
// `blank` defaults to a null int, so ID_TypeBlank stays NULL. DateTake is fixed at midnight of
// 01.02.2024, and the delete questions later name documents by that date.
int addDocument(JournalFixture& f, int agreement, const QString& note, const QVariant& kind,
                const QVariant& blank = QVariant(QMetaType(QMetaType::Int)),
                const QString& attached = {})
{
    return f.insert(QStringLiteral("INSERT INTO AgrDoc (ID_Agreement, NOTE, ID_TypeDoc, "
                                   "ID_TypeBlank, AttachDoc, DateTake) VALUES (?, ?, ?, ?, ?, ?)"),
                    {agreement, note, kind, blank, attached, QDate(2024, 2, 1).startOfDay()},
                    QStringLiteral("ID_AgrDoc"));
}

int rowsShown(DbGrid* grid)
{
    // A grid without a dataset model counts as empty rather than failing, so the helpers below
    // also work before a page's data is open.
    return grid->datasetModel() ? grid->datasetModel()->rowCount() : 0;
}

QStringList columnShown(DbGrid* grid, const QString& field)
{
    // Collects `field` for every row in the model's order as text. detailPagesFollowTheAgreement
    // joins the result with commas, so an empty page gives "".
    QStringList values;
    for (int row = 0; row < rowsShown(grid); ++row)
        values << grid->datasetModel()->value(row, field).toString();
    return values;
}

// Ctrl+click on the rows whose key is one of `keys`.
void selectRows(DbGrid* grid, const QString& keyField, const QVariantList& keys)
{
    // Each hit is clicked with Ctrl held, so every click adds its row to the grid's selection
    // instead of replacing it. Rows whose key is not in `keys` are passed over.
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!keys.contains(model.value(row, keyField)))
            continue;
        // The click goes to the centre of the row's cell in column 1.
        const QRect cell = grid->visualRect(model.index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

// The command of a page's pop-up menu: 0 create, 1 change, 2 delete, then the page's own.
QAction* command(QMenu* popup, int index)
{
    // Separators are left out, so the index counts only commands. QList::value returns nullptr for
    // an index past the end, and the test then fails on that call.
    QList<QAction*> commands;
    for (QAction* action : popup->actions())
        if (!action->isSeparator())
            commands << action;
    return commands.value(index);
}

// An editor of another part: it appends or edits the row as the real one
// would, writes `value` into `field` and saves.
std::function<int(QDialog&)> editRow(Dataset* TDM1::*rows, bool opensRow, const QString& field,
                                     const QVariant& value, QString* mode = nullptr)
{
    // Captures by value, so `mode` is a copied pointer whose target must outlive the script. With
    // opensRow false, the row is expected to be already appended or in edit when the dialog opens,
    // because setValue and Post follow at once. Setting Hint to "Ok" and returning mrOk reports a
    // save to the calling page.
    return [=](QDialog& form) {
        auto& editor = static_cast<TForm&>(form);
        if (mode)
            *mode = editor.Hint;
        // Reaches the page's dataset through the member pointer on the live data module, so
        // detailCommands can pick it by page index.
        Dataset& data = *(DM1()->*rows);
        if (opensRow)
            editor.Hint == QLatin1String("New") ? data.Append() : data.Edit();
        data.FieldByName(field).setValue(value);
        data.Post();
        editor.Hint = QStringLiteral("Ok");
        return int(mrOk);
    };
}

// The main window's routines the payments page calls, noted.
class NotedRoutines : public MainRoutines
{
public:
    // Calls in the order they came, as text; paymentsPage compares the whole list, so both order
    // and repeats count.
    QStringList calls;
    // An optional hook run inside CreatePaymentFromAgreement after the call is noted.
    std::function<void()> onCreate;
    void CreatePaymentFromAgreement(int TypePayment) override
    {
        // The payment kind is kept in the text; the editor's cash command is expected to arrive as
        // "create 1".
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

// A Qt Test class: initTestCase calls registerStandIns once before any slot and cleanupTestCase
// calls JournalTemplate::drop once after all of them. Each slot builds its own JournalFixture, and
// each `_data` slot feeds rows to the slot of the same name.
class TestAgreementPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void mainWindowOpensTheEditor();
    void customerFromTheLists();
    void otherLists();
    void executorFromTheFirmList();
    void typedCodes_data();
    void typedCodes();
    void bankAndPositionByTyping();
    void nameSuggestions();
    void declension_data();
    void declension();
    void detailPagesFollowTheAgreement();
    void addingSavesANewAgreementFirst();
    void detailCommands_data();
    void detailCommands();
    void documentCommands();
    void documentFiles();
    void templates();
    void paymentsPage();
    void paymentsPageWithoutTheRight();
    void printCommands();
    void documentActsPrintDays_data();
    void documentActsPrintDays();
    void estimateCommands();
};

// "Створити", "Змінити" and a double click in the journal open the editor in
// its two modes; without the agreement right the double click does nothing.
void TestAgreementPages::mainWindowOpensTheEditor()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    Window w(f);
    w.allFirms();
    DialogScript script;
    Opened created, clicked;
    // Handlers are used in the order queued: the first meets the editor opened by mScoreNew, the
    // second the one opened by the double click on the empty grid.
    script->modal(noteAndCancel(created)).modal(noteAndCancel(clicked));
    w->command(QStringLiteral("mScoreNew"))->trigger();
    doubleClickGrid(w->DBGridAgreement); // an empty list: a new agreement
    QVERIFY(script->finished());
    QCOMPARE(created.mode, QStringLiteral("New"));
    QCOMPARE(created.caption,
             QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
    QCOMPARE(clicked.mode, QStringLiteral("New"));
    // Both editors were cancelled, so no agreement row may exist and the journal's list stays
    // empty.
    QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
    QVERIFY(w.list().IsEmpty());

    // The agreement goes straight into the table, and RefreshAgreements(0) makes the journal list
    // it, so the three change paths below have a row to open.
    const int id =
        f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num) VALUES (?, ?)"),
                 {office.firm, QStringLiteral("3/24")}, QStringLiteral("ID_Agreement"));
    w->RefreshAgreements(0);
    Opened changed, doubleClicked, fromPopup;
    // Three handlers for three openings, in the order mScoreEdit, double click and the popup's
    // nScoreEdit.
    script->modal(noteAndCancel(changed))
        .modal(noteAndCancel(doubleClicked))
        .modal(noteAndCancel(fromPopup));
    w->command(QStringLiteral("mScoreEdit"))->trigger();
    doubleClickGrid(w->DBGridAgreement);
    w->command(QStringLiteral("nScoreEdit"))->trigger();
    QVERIFY(script->finished());
    // Every path must open the same row in Edit; the key shows that the editor is bound to the
    // inserted agreement.
    for (const Opened* opened : {&changed, &doubleClicked, &fromPopup}) {
        QCOMPARE(opened->mode, QStringLiteral("Edit"));
        QCOMPARE(opened->key, id);
    }
    QCOMPARE(changed.caption,
             QStringLiteral("Зміна існуючого рахунку та угоди на виконання послуг"));
    QCOMPARE(w->mScore->title(), QStringLiteral("Рахунки та угоди"));
    QStringList popup;
    // Object names are collected so the test can check that nScoreEdit belongs to the agreement
    // popup menu.
    for (QAction* action : w->PopupAgreement->actions())
        popup.append(action->objectName());
    QVERIFY(popup.contains(QStringLiteral("nScoreEdit")));
    // The first window is stopped before a second Window is built on the same fixture.
    w.stop();

    // Only the listed rights are kept. The new command must be disabled, and a double click must
    // open nothing: no handler is queued, so any dialog would leave the script unfinished or fail
    // it.
    f.keepRights({60, 73, 173});
    Window limited(f);
    QVERIFY(!limited->command(QStringLiteral("mScoreNew"))->isEnabled());
    doubleClickGrid(limited->DBGridAgreement);
    QVERIFY(script->finished());
}

// The customer picked in the persons or firms list, which opens on the
// customer shown or on the name typed.
void TestAgreementPages::customerFromTheLists()
{
    FirmJournal journal;
    JournalFixture& f = journal.f;
    const Office& office = journal.office;
    const CustomerFirm& customer = journal.customer;
    DialogScript script;
    QString listMode, shownFirst;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // A person customer, so sbListUsers opens the persons list.
        choose(editor.dbCust_TypeUser, QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        // Lower-case text is typed; the list is expected to open on the matching person with a
        // capital letter, so the match ignores case.
        retype(editor.cbUserName, QStringLiteral("коваль"));
        // The handler first records the row the list opened on and then moves to the accountant,
        // who becomes the pick; listMode receives the list's Hint.
        script->modal(pickRow(
            [&] {
                shownFirst = DM1()->QbPeople->FieldByName(QStringLiteral("Family")).AsString();
                DM1()->QbPeople->Locate(QStringLiteral("ID_People"), office.accountant);
            },
            &listMode));
        QTest::mouseClick(editor.sbListUsers, Qt::LeftButton);
        // After the pick, both the name box and Cust_Name must hold the accountant's surname.
        seen << editor.cbUserName->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_Name")).AsString();
        // A list closed without a pick changes nothing.
        script->modal(closeList());
        QTest::mouseClick(editor.sbListUsers, Qt::LeftButton);
        // After the list is closed without a pick, the name box still shows the same surname.
        seen << editor.cbUserName->text();
        // A firm customer brings its first staff member and its account.
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        script->modal(
            pickRow([&] { DM1()->QbFirm->Locate(QStringLiteral("ID_Firm"), customer.firm); }));
        QTest::mouseClick(editor.sbListUsers, Qt::LeftButton);
        seen << editor.cbUserName->text() << editor.edUserCode->text()
             << editor.edPeopleFamily->text() << editor.cbWorkingName->currentText()
             << editor.edWorkingName3->text() << editor.edBankScore->text()
             << editor.edBankMfo->text() << editor.edBankName->text();
        // An executor is chosen before save(), as the other tests do before a save.
        chooseExecutor(editor);
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(listMode, QStringLiteral("Select"));
    QCOMPARE(shownFirst, QStringLiteral("Коваль"));
    QCOMPARE(seen,
             (QStringList{"Дем'яненко", "Дем'яненко", "Дем'яненко", "ТОВ Нива", "40004000",
                          "Шевчук", "директор", "директора", "260077", "351005", "Укрсиббанк"}));
    // MAX picks the newest agreement, which is the one this editor saved.
    const int id = f.value(QStringLiteral("SELECT MAX(ID_Agreement) FROM Agreement")).toInt();
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Firm"), id).toInt(), customer.firm);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_People"), id).toInt(), customer.head);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_BankScore"), id).toInt(), customer.account);
    // What the firm already had is found, not added again.
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {customer.firm}), 1);
    QCOMPARE(f.count(QStringLiteral("BankScore WHERE ID_Firm = ?"), {customer.firm}), 1);
    QCOMPARE(f.count(QStringLiteral("TypeWorking")), 1);
}

// The representative, the bank, the subject and the kind of work from their lists.
void TestAgreementPages::otherLists()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // The only subject row, so First() in the picker lands on it.
    f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
             {QStringLiteral("Поділ земельної ділянки")}, QStringLiteral("ID_TypeAgreement"));
    // The kind of work gets fixed key 9 so the picker can Locate it.
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (9, ?)"),
               {QStringLiteral("Топографічна зйомка")});
    f.start();
    DialogScript script;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(1);
        // Picking the accountant through sbListWorking is expected to set the representative's
        // surname and to write the accountant's key into Cust_People.
        script->modal(pickRow(
            [&] { DM1()->QbPeople->Locate(QStringLiteral("ID_People"), office.accountant); }));
        QTest::mouseClick(editor.sbListWorking, Qt::LeftButton);
        seen << editor.edPeopleFamily->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).AsString();
        // An account typed before the bank pick must survive it; the expected "2600" shows that
        // the pick fills only the MFO and the bank name.
        retype(editor.edBankScore, QStringLiteral("2600"));
        // The bank picker takes the first bank; the tests expect MFO "300001" for it.
        script->modal(pickRow([] { DM1()->QbBank->First(); }));
        QTest::mouseClick(editor.sbListBank, Qt::LeftButton);
        seen << editor.edBankMfo->text() << editor.edBankName->text() << editor.edBankScore->text();
        script->modal(pickRow([] { DM2()->TbTypeAgreement->First(); }));
        // SpeedButton10 opens the subject list and SpeedButton11 the kind-of-work list; their
        // picks show as text in the two boxes.
        QTest::mouseClick(editor.SpeedButton10, Qt::LeftButton);
        script->modal(pickRow([] { DM2()->TbTypeWork->Locate(QStringLiteral("ID_TypeWork"), 9); }));
        QTest::mouseClick(editor.SpeedButton11, Qt::LeftButton);
        seen << editor.cbTypeAgreement->toPlainText() << editor.cbTypeWork->toPlainText();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(seen,
             (QStringList{"Дем'яненко", QString::number(office.accountant), "300001", "ПриватБанк",
                          "2600", "Поділ земельної ділянки", "Топографічна зйомка"}));
}

// "База юридичних осіб": the executor with its first staff member and account.
void TestAgreementPages::executorFromTheFirmList()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // A second firm with no staff and no account, used to check that a pick clears the executor's
    // person and account.
    const int other = f.addFirm(QStringLiteral("ПП Межа"));
    f.start();
    DialogScript script;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        script->modal(
            pickRow([&] { DM1()->QbFirm->Locate(QStringLiteral("ID_Firm"), office.firm); }));
        // Picks the office's firm; the four Reg_ fields are read back as text so empty values
        // compare as "".
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        for (const char* name : {"Reg_Firm", "Reg_Name", "Reg_People", "Reg_BankScore"})
            seen << record.FieldByName(QString::fromLatin1(name)).AsString();
        // The expected values are the director in the people box, which holds 2 entries, an empty
        // signer box and the firm's short name in dbReg_Firm.
        seen << editor.cbReg_People->currentText() << QString::number(editor.cbReg_People->count())
             << editor.cbReg_Writeing->currentText() << editor.dbReg_Firm->currentText();
        // A firm without staff or account clears them; closing the list keeps all.
        script->modal(pickRow([&] { DM1()->QbFirm->Locate(QStringLiteral("ID_Firm"), other); }));
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        seen << record.FieldByName(QStringLiteral("Reg_People")).AsString()
             << record.FieldByName(QStringLiteral("Reg_BankScore")).AsString()
             << QString::number(editor.cbReg_People->count());
        // Closing the list without a pick keeps Reg_Firm on the other firm.
        script->modal(closeList());
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        seen << record.FieldByName(QStringLiteral("Reg_Firm")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(seen,
             (QStringList{QString::number(office.firm), "ТОВ \"Геодезист\"",
                          QString::number(office.director), QString::number(office.account),
                          "Коваль", "2", "", "Геодезист", "", "", "0", QString::number(other)}));
}

// A typed code finds the customer at exactly 8 or 10 characters, only while
// no name is given; the code is taken literally.
void TestAgreementPages::typedCodes_data()
{
    // Each row gives the customer kind, a name typed first, the code typed after it and the name
    // expected in the box.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // the customer's name shown, or empty
    const QString person = QStringLiteral("Фізична особа");
    const QString firm = QStringLiteral("Юридична особа");
    // Turns the UTF-8 literals into QStrings so each data row stays on one line.
    const auto row = [](const char* title, const QString& kind, const char* name, const char* typed,
                        const char* found) {
        QTest::newRow(title) << kind << QString::fromUtf8(name) << QString::fromUtf8(typed)
                             << QString::fromUtf8(found);
    };
    // For a person, only the full 10 characters find the head of the customer firm; 9 find
    // nothing.
    row("person, 10 characters", person, "", "2020202020", "Шевчук");
    row("person, 9 characters", person, "", "202020202", "");
    // With a name already typed, the code finds nothing and the typed name stays.
    row("person, name given", person, "Бойко", "2020202020", "Бойко");
    // Quote and wildcard text must find nothing. "202020202%" would match the 10-character code if
    // "%" worked as a pattern, so this row checks that the code is taken literally.
    row("person, injected text", person, "", "' OR 1=1--", "");
    row("person, a wildcard", person, "", "202020202%", "");
    // For a firm the length is 8 characters; 7 find nothing.
    row("firm, 8 characters", firm, "", "40004000", "ТОВ Нива");
    row("firm, 7 characters", firm, "", "4000400", "");
    row("firm, injected text", firm, "", "' OR 1=1", "");
}

void TestAgreementPages::typedCodes()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    // Each data row gets a fresh journal with the office and the customer firm.
    const FirmJournal journal;
    DialogScript script;
    QString shown, representative;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, kind);
        editor.PageControl1->setCurrentIndex(1);
        // The name is set first, because the code only searches while no name is given; in most
        // rows this clears the box.
        retype(editor.cbUserName, name);
        // type() adds keystrokes to the box, so the lookup runs as a user would trigger it.
        type(editor.edUserCode, typed);
        shown = editor.cbUserName->text();
        representative = editor.edPeopleFamily->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished()); // no error shown
    // When nothing is expected to be found, the box must still show the name that was typed, which
    // may be empty.
    QCOMPARE(shown, found.isEmpty() ? name : found);
    // Only the customer's own boxes are refilled; the representative stays as it was.
    QCOMPARE(representative, QString());
}

// The representative's code, the bank's MFO, an account of the customer and a
// known position fill what they name.
void TestAgreementPages::bankAndPositionByTyping()
{
    const FirmJournal journal;
    const CustomerFirm& customer = journal.customer;
    DialogScript script;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        // Cust_Firm is set directly, so typing the account below can match an account of this
        // customer.
        DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_Firm")).setValue(customer.firm);
        editor.PageControl1->setCurrentIndex(1);
        // The head's tax code is expected to fill both the surname and its Family2 form.
        type(editor.edPeopleCode, QStringLiteral("2020202020"));
        seen << editor.edPeopleFamily->text() << editor.edPeopleFamily2->text();
        // "30000" is not a full MFO and finds no bank, so the bank name is empty. type() adds to
        // the box, so typing "1" then makes "300001" and the bank with that MFO is found.
        type(editor.edBankMfo, QStringLiteral("30000"));
        seen << editor.edBankName->text();
        type(editor.edBankMfo, QStringLiteral("1"));
        seen << editor.edBankName->text();
        // The customer's account number is expected to fill both the MFO (351005) and the bank
        // name.
        type(editor.edBankScore, QStringLiteral("260077"));
        seen << editor.edBankMfo->text() << editor.edBankName->text();
        // The Name3 box is emptied first, so the position match has to fill it again.
        retype(editor.edWorkingName3, QString());
        editor.cbWorkingName->setFocus();
        // The position is typed in capitals and is still expected to find position 5 and fill its
        // Name3 form, so the match ignores case.
        editor.cbWorkingName->setEditText(QStringLiteral("ДИРЕКТОР"));
        seen << editor.edWorkingName3->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(seen, (QStringList{"Шевчук", "Шевчуку", "", "ПриватБанк", "351005", "Укрсиббанк",
                                "директора"}));
}

// Typing a name offers the names that begin with it under the box; a click
// takes one. "%", "_" and apostrophes are characters of a name.
void TestAgreementPages::nameSuggestions()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // These names put an apostrophe, "_" and "%" inside the stored surnames.
    for (const char* name : {"Дем'янчук", "Демченко", "Дем_ян", "100% Агро"})
        f.addPerson(QString::fromUtf8(name));
    f.start();
    DialogScript script;
    QList<QStringList> offered;
    QStringList seen;
    // Reads the suggestion list's items in the order they are shown.
    const auto items = [](const TNewAgreement& editor) {
        QStringList names;
        for (int i = 0; i < editor.lbUserName->count(); ++i)
            names << editor.lbUserName->item(i)->text();
        return names;
    };
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        // The typed text with an apostrophe is expected to offer the two names that start with it,
        // ignoring case, and the panel must be shown.
        type(editor.cbUserName, QStringLiteral("дем'"));
        offered << items(editor);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        // The mouse away from the box and the list hides it; back over the box shows it.
        QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1),
                         editor.mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&editor, &away);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        const QPointF over = editor.cbUserName->mapToGlobal(QPointF(5, 5));
        // A move over the name box must show the panel again.
        QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), over, Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(editor.cbUserName, &back);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        // "Дем_" must offer only the name with the underscore, not a name where "_" would match
        // any letter, so "_" is a plain character.
        retype(editor.cbUserName, QStringLiteral("Дем_"));
        offered << items(editor);
        // "100%" offers only the name that starts with those four characters.
        retype(editor.cbUserName, QStringLiteral("100%"));
        offered << items(editor);
        retype(editor.cbUserName, QStringLiteral("дем'"));
        // Index 1 of the list offered for the text with an apostrophe takes the second name.
        // Cust_People gets that person's key and the panel hides.
        editor.lbUserNameClick(1);
        seen << editor.cbUserName->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).AsString()
             << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        // The representative's surname offers persons too.
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        type(editor.edPeopleFamily, QStringLiteral("Ков"));
        offered << items(editor);
        editor.lbUserNameClick(0);
        seen << editor.edPeopleFamily->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(offered, (QList<QStringList>{
                          {"Дем'яненко", "Дем'янчук"}, {"Дем_ян"}, {"100% Агро"}, {"Коваль"}}));
    const int chosen = f.value(QStringLiteral("SELECT ID_People FROM People WHERE Family = ?"),
                               {QStringLiteral("Дем'янчук")})
                           .toInt();
    QCOMPARE(seen, (QStringList{"shown", "hidden", "shown", "Дем'янчук", QString::number(chosen),
                                "hidden", "Коваль", QString::number(office.director)}));
}

void TestAgreementPages::declension_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Text put into the dative box before the buttons are clicked; "" leaves it empty.
    QTest::addColumn<QString>("dative"); // typed into the dative box first
    QTest::addColumn<QString>("wantDative");
    QTest::addColumn<QString>("wantGenitive");
    const QString person = QStringLiteral("Фізична особа");
    // An empty dative box is filled from the full name by NamesToDative, and the genitive by
    // NameToGenitive; the expected values are computed with the same routines.
    QTest::newRow("person") << person << "Петренко Іван Петрович"
                            << "" << NamesToDative(QStringLiteral("Петренко Іван Петрович"))
                            << NameToGenitive(QStringLiteral("Петренко Іван Петрович"));
    // A dative box that already holds text keeps it, while the genitive is still computed from the
    // name.
    QTest::newRow("a filled box stays")
        << person << "Петренко Іван Петрович"
        << "Петренку І.П."
        << "Петренку І.П." << NameToGenitive(QStringLiteral("Петренко Іван Петрович"));
    // A firm name is not declined: both boxes get the name with its outer spaces trimmed.
    QTest::newRow("firm: the name as it stands")
        << QStringLiteral("Юридична особа") << "  ТОВ Нива "
        << ""
        << "ТОВ Нива"
        << "ТОВ Нива";
}

void TestAgreementPages::declension()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, dative);
    QFETCH(QString, wantDative);
    QFETCH(QString, wantGenitive);
    JournalFixture f;
    f.start();
    DialogScript script;
    QStringList got;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, kind);
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.cbUserName, name);
        retype(editor.edFamily2, dative);
        // SpeedButton60 is clicked before SpeedButton61, and then both boxes are read.
        QTest::mouseClick(editor.SpeedButton60, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton61, Qt::LeftButton);
        got << editor.edFamily2->text() << editor.edFamily3->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(got, (QStringList{wantDative, wantGenitive}));
}

// Every page lists the rows of the agreement in the editor, and only those.
void TestAgreementPages::detailPagesFollowTheAgreement()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int first = addAgreement(f, office, QStringLiteral("1"));
    const int second = addAgreement(f, office, QStringLiteral("2"));
    // The first agreement gets two rows in every page's table, labelled "<key>-0" and "<key>-1";
    // the second gets one. A page showing the other agreement's rows would break the comparison.
    for (const auto& [agreement, count] : {std::pair{first, 2}, std::pair{second, 1}})
        for (int i = 0; i < count; ++i) {
            const QString label = QStringLiteral("%1-%2").arg(agreement).arg(i);
            f.db->exec(
                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
                {agreement, label});
            f.db->exec(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, NameUser, DateFirst) "
                                      "VALUES (?, ?, ?)"),
                       {agreement, label, QDate(2024, 1, 1).startOfDay()});
            f.db->exec(QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, NamePlan) VALUES (?, ?)"),
                       {agreement, label});
            f.db->exec(
                QStringLiteral("INSERT INTO AgrTask (ID_Agreement, NameTypeTask) VALUES (?, ?)"),
                {agreement, label});
            f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, NameTypeWork) VALUES "
                                      "(?, ?)"),
                       {agreement, label});
            // The document page is filled through addDocument with kind 0.
            addDocument(f, agreement, label, 0);
            f.db->exec(QStringLiteral("INSERT INTO AgrVisit (ID_Agreement, Note, DateInput, "
                                      "ID_TypeVisit) VALUES (?, ?, ?, 1)"),
                       {agreement, label, QDate(2024, 1, 1).startOfDay()});
        }
    // The only payment is linked to the first agreement through AgrPayLnk, so the second
    // agreement's payments page must be empty.
    const int payment = f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate) "
                                                "VALUES (?, ?, ?)"),
                                 {QStringLiteral("П-1"), 300.0, QDate(2024, 1, 5).startOfDay()},
                                 QStringLiteral("ID_AgrPay"));
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {payment, first});
    f.start();
    DialogScript script;
    QList<QStringList> shown;
    for (int agreement : {first, second}) {
        // Moves the journal's agreement dataset to the row that the Edit editor should open.
        QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), agreement));
        openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
            QStringList pages;
            pages << columnShown(editor.DBGridObject, QStringLiteral("Address")).join(u',')
                  << columnShown(editor.DBGridUser, QStringLiteral("NameUser")).join(u',')
                  << columnShown(editor.DBGridPlan, QStringLiteral("NamePlan")).join(u',')
                  << columnShown(editor.DBGrid2, QStringLiteral("NameTypeTask")).join(u',')
                  << columnShown(editor.DBGridService, QStringLiteral("NameTypeWork")).join(u',')
                  << columnShown(editor.DBGridDoc, QStringLiteral("NOTE")).join(u',')
                  << columnShown(editor.DBGridVisit, QStringLiteral("Note")).join(u',')
                  << columnShown(editor.DBGridPayment, QStringLiteral("Number")).join(u',');
            shown << pages;
            QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        });
    }
    QVERIFY(script->finished());
    // Example: for key 7 the first agreement's pages each show "7-0,7-1".
    const QString a = QStringLiteral("%1-0,%1-1").arg(first);
    const QString b = QStringLiteral("%1-0").arg(second);
    QCOMPARE(shown[0], (QStringList{a, a, a, a, a, a, a, "П-1"}));
    QCOMPARE(shown[1], (QStringList{b, b, b, b, b, b, b, ""}));
    QVERIFY(!f.dm1->TaPayment->Active()); // open only while the editor shows
}

// An add command saves a new agreement first and stops when that fails; an
// agreement opened for a change is not saved by it.
void TestAgreementPages::addingSavesANewAgreementFirst()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QString mode;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // An executor but no customer, so the first save is expected to fail.
        chooseExecutor(editor);
        script->answer(mrOk); // the save's check; no plot editor opens
        // Command 0 on the plots page asks for a save, which fails, so no agreement is stored and
        // no plot editor runs.
        command(editor.PopupObject, 0)->trigger();
        QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
        // With a customer named, the save succeeds. The plot editor that follows is handed a row
        // that is already open, so editRow does not open one itself.
        namePerson(editor, QString(), QStringLiteral("Гончар"));
        script->modal(editRow(&TDM1::TbAgrObject, false, QStringLiteral("Address"),
                              QStringLiteral("с. Гора, вул. Польова, 3"), &mode));
        command(editor.PopupObject, 0)->trigger();
        // Exactly one agreement is saved, and the record is back in Browse, so later edits start
        // from a saved row.
        QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
        QCOMPARE(DM1()->QbAgreement->State(), DatasetState::Browse);
        // Cancelling the editor now keeps the saved agreement and its plot.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The plot editor opened in New.
    QCOMPARE(mode, QStringLiteral("New"));
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 1);
    const int id = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement")).toInt();
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Agreement FROM AgrObject")).toInt(), id);
    // One log event, for the agreement's save.
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Sum_Full is changed in the reopened agreement before a task is added. The add must not
        // save that change, so after the cancel the sum stays NULL while the task row is kept.
        retype(editor.dbSum_Full, QStringLiteral("999"));
        script->modal(editRow(&TDM1::TbAgrTask, false, QStringLiteral("NameTypeTask"),
                              QStringLiteral("Зйомка")));
        command(editor.PopupTask, 0)->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("AgrTask WHERE ID_Agreement = ?"), {id}), 1);
    QVERIFY(agreementValue(f, QStringLiteral("Sum_Full"), id).isNull());
}

// Each page's change and delete commands, the delete question with the row's
// value, and the double click: a change with rows, else an add.
void TestAgreementPages::detailCommands_data()
{
    // `page` indexes the datasets, popups and grids arrays in detailCommands; pages 2 and 5 have
    // no row here.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("question");
    // Only visits use this column: a visit's question names its DateInput date instead of the text
    // column.
    QTest::addColumn<QString>("answer"); // the value a visit's question names
    QTest::newRow("plots") << "AgrObject"
                           << "Address" << 0
                           << "Ви впевнені, що бажаєте видалити об`єкт, який знаходиться за "
                              "адресою - "
                           << "вул. Лісова, 1";
    QTest::newRow("right holders")
        << "AgrUser"
        << "NameUser" << 1 << "Ви впевнені, що бажаєте видалити суб`єкт права - "
        << "вул. Лісова, 1";
    QTest::newRow("tasks") << "AgrTask"
                           << "NameTypeTask" << 3 << "Ви впевнені, що бажаєте видалити завдання - "
                           << "вул. Лісова, 1";
    QTest::newRow("work progress")
        << "AgrService"
        << "NameTypeWork" << 4 << "Ви впевнені, що бажаєте видалити виконання робіт - "
        << "вул. Лісова, 1";
    QTest::newRow("visits") << "AgrVisit"
                            << "Note" << 6
                            << "Ви впевнені, що бажаєте видалити "
                               "візит від "
                            << "01.02.2024";
}

void TestAgreementPages::detailCommands()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, page);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // The dates the two tables require.
    const bool visit = table == QLatin1String("AgrVisit");
    const bool holder = table == QLatin1String("AgrUser");
    const QString extra = visit    ? QStringLiteral(", ID_TypeVisit, DateInput")
                          : holder ? QStringLiteral(", DateFirst")
                                   : QString();
    const QString values = visit    ? QStringLiteral(", 1, ?")
                           : holder ? QStringLiteral(", ?")
                                    : QString();
    QVariantList binds{id, QStringLiteral("вул. Лісова, 1")};
    if (!extra.isEmpty())
        binds << QDate(2024, 2, 1).startOfDay();
    // Example for visits: "INSERT INTO AgrVisit (ID_Agreement, Note, ID_TypeVisit, DateInput)
    // VALUES (?, ?, 1, ?)", bound to the key, the address text and 01.02.2024.
    f.db->exec(QStringLiteral("INSERT INTO %1 (ID_Agreement, %2%3) VALUES (?, ?%4)")
                   .arg(table, column, extra, values),
               binds);
    f.start();
    // Listed in page order, matching the popups and grids below.
    Dataset* TDM1::*const datasets[] = {&TDM1::TbAgrObject, &TDM1::TbAgrUser,    &TDM1::TbAgrPlan,
                                        &TDM1::TbAgrTask,   &TDM1::TbAgrService, &TDM1::TbAgrDoc,
                                        &TDM1::TbAgrVisit};
    // Holders (1) and visits (6) are the pages whose editors open the row themselves.
    const bool opensRow = page == 1 || page == 6;
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QString mode, doubleClickMode;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        QMenu* popups[] = {editor.PopupObject, editor.PopupUser,    editor.PopupPlan,
                           editor.PopupTask,   editor.PopupService, editor.PopupDoc,
                           editor.PopupVisit};
        DbGrid* grids[] = {editor.DBGridObject, editor.DBGridUser,    editor.DBGridPlan,
                           editor.DBGrid2,      editor.DBGridService, editor.DBGridDoc,
                           editor.DBGridVisit};
        // The change command and the double click each open the row's editor in Edit; the last
        // value written is "двічі".
        script->modal(editRow(datasets[page], opensRow, column, QStringLiteral("змінено"), &mode));
        command(popups[page], 1)->trigger();
        script->modal(
            editRow(datasets[page], opensRow, column, QStringLiteral("двічі"), &doubleClickMode));
        doubleClickGrid(grids[page]);
        // A cancelled question keeps the row, and the confirmed one deletes it.
        script->answer(mrCancel);
        command(popups[page], 2)->trigger();
        QCOMPARE(f.count(table), 1);
        script->answer(mrOk);
        command(popups[page], 2)->trigger();
        QCOMPARE(f.count(table), 0);
        // Nothing to change or delete: no question, no editor.
        command(popups[page], 1)->trigger();
        command(popups[page], 2)->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(mode, QStringLiteral("Edit"));
    QCOMPARE(doubleClickMode, QStringLiteral("Edit"));
    // The value after both changes; a visit is named by its date.
    const QString named = table == QLatin1String("AgrVisit") ? answer : QStringLiteral("двічі");
    // Index 0 is the agreement editor and 1 and 2 are the two row editors, so index 3 is the first
    // delete question.
    QCOMPARE(script->shownTexts().at(3), question + named + QStringLiteral(" ?"));
    QCOMPARE(script->shown().at(3).type, MsgType::Confirmation);
}

// Documents: several deleted after one question, the date stamped, an
// acceptance colour for issued ones.
void TestAgreementPages::documentCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QVariantList documents;
    // Kinds alternate 0, 1, 0, 1, and every document has DateTake 01.02.2024.
    for (int i = 0; i < 4; ++i)
        documents << addDocument(f, id, QStringLiteral("Документ %1").arg(i), i % 2);
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QDateTime stamped;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        // The first three documents are selected; one confirmed question deletes all three and
        // clears the selection.
        selectRows(editor.DBGridDoc, QStringLiteral("ID_AgrDoc"), documents.mid(0, 3));
        script->answer(mrOk);
        command(editor.PopupDoc, 2)->trigger();
        QCOMPARE(f.count(QStringLiteral("AgrDoc")), 1);
        QVERIFY(editor.DBGridDoc->selectedKeys().isEmpty());
        // With no selection, the cancelled question names the current document by its date.
        script->answer(mrCancel);
        command(editor.PopupDoc, 2)->trigger();
        // nDocDate stamps the current document's DateTake with now. The stored date must be today,
        // so the stamp is saved.
        editor.nDocDate->trigger();
        stamped = DM1()->TbAgrDoc->FieldByName(QStringLiteral("DateTake")).AsDateTime();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().at(1),
             QStringLiteral("Ви впевнені, що бажаєте видалити обрані документи ?"));
    QCOMPARE(script->shownTexts().at(2),
             QStringLiteral("Ви впевнені, що бажаєте видалити документ від 01.02.2024 ?"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrDoc FROM AgrDoc")), documents[3]);
    QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 600);
    QCOMPARE(f.value(QStringLiteral("SELECT DateTake FROM AgrDoc")).toDateTime().date(),
             QDate::currentDate());
}

// An attached file opens through the desktop's handler for its type; a
// missing file or a program is reported and nothing runs.
void TestAgreementPages::documentFiles()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    const QString folder = f.startup.work.path();
    // A PDF and three other cases: a script by extension, a .txt holding the same script text, and
    // a file that is never written. The .txt is expected to be refused as well, so the check does
    // not rest on the extension alone.
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("план.pdf")), "%PDF-1.4\n");
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("run.sh")),
                           "#!/bin/sh\ntouch ran\n");
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("notes.txt")),
                           "#!/bin/sh\ntouch ran\n");
    // Each document's NOTE and AttachDoc are the file's name, so the loop below can Locate each by
    // NOTE.
    for (const char* file : {"план.pdf", "run.sh", "нема.doc", "notes.txt", "без крапки"})
        addDocument(f, id, QString::fromUtf8(file), 0, QVariant(QMetaType(QMetaType::Int)),
                    QString::fromUtf8(file));
    f.start();
    UrlRecorder recorder;
    // Sends file: URLs to the recorder, so opening a file only records the URL.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        for (const char* file : {"план.pdf", "run.sh", "нема.doc", "notes.txt", "без крапки"}) {
            QVERIFY(DM1()->TbAgrDoc->Locate(QStringLiteral("NOTE"), QString::fromUtf8(file)));
            // Only the three refused files show a message to acknowledge; the PDF opens and the
            // file without an extension shows nothing.
            if (QByteArray(file) == "run.sh" || QByteArray(file) == "нема.doc" ||
                QByteArray(file) == "notes.txt")
                script->answer(mrOk);
            editor.nDocView->trigger();
        }
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    // The handler is removed before the checks, so a failed check does not leave it in place.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(script->finished());
    QCOMPARE(recorder.urls.size(), 1);
    // The one URL opened is the PDF's absolute local path.
    QCOMPARE(recorder.urls.first().toLocalFile(),
             QFileInfo(QDir(folder).filePath(QStringLiteral("план.pdf"))).absoluteFilePath());
    QCOMPARE(script->shownTexts().mid(1),
             (QStringList{QStringLiteral("Файл не відкрито: це програма або сценарій - run.sh"),
                          QStringLiteral("Файл документу не знайдено - нема.doc"),
                          QStringLiteral("Файл не відкрито: це програма або сценарій - "
                                         "notes.txt")}));
    // No "ran" file exists, so the scripts were never run.
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("ran"))));
}

// A template applied twice adds its rows once; a template made from the
// agreement's rows lists them.
void TestAgreementPages::templates()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // Two blank kinds; the template lists both, and a document of kind 2 exists already.
    f.db->exec(QStringLiteral("INSERT INTO TypeBlank (ID_TypeBlank, Name) VALUES (1, ?), (2, ?)"),
               {QStringLiteral("Паспорт"), QStringLiteral("Акт")});
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (4, ?)"),
               {QStringLiteral("Зйомка")});
    const int docs = f.insert(QStringLiteral("INSERT INTO ListDoc (Name) VALUES (?)"),
                              {QStringLiteral("Відведення")}, QStringLiteral("ID_ListDoc"));
    f.db->exec(QStringLiteral("INSERT INTO ListDocLnk (ID_ListDoc, ID_TypeBlank, Number, "
                              "NameBlank) VALUES (?, 1, 1, ?), (?, 2, 2, ?)"),
               {docs, QStringLiteral("Копія паспорта"), docs, QStringLiteral("Акт меж")});
    const int works = f.insert(QStringLiteral("INSERT INTO ListWork (Name) VALUES (?)"),
                               {QStringLiteral("Зйомка")}, QStringLiteral("ID_ListWork"));
    // A work template with one line of term 10.
    f.db->exec(QStringLiteral("INSERT INTO ListWorkLnk (ID_ListWork, ID_TypeWork, Number, "
                              "NameWork, Termin) VALUES (?, 4, 1, ?, 10)"),
               {works, QStringLiteral("Зйомка ділянки")});
    // This document of blank 2 keeps its own NOTE; applying the template adds only blank 1, and a
    // second application adds nothing more.
    addDocument(f, id, QStringLiteral("вже є"), 0, 2);
    // The executor's person is set, and a work row from the template is expected to copy this
    // person's surname into NamePeople.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Reg_People = ? WHERE ID_Agreement = ?"),
               {office.accountant, id});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    const auto pickDocs = [&] { DM1()->QbListDoc->Locate(QStringLiteral("ID_ListDoc"), docs); };
    const auto pickWorks = [&] { DM1()->QbListWork->Locate(QStringLiteral("ID_ListWork"), works); };
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Each trigger opens one picker, so two picks are queued for the two triggers of each
        // template command.
        script->modal(pickRow(pickDocs)).modal(pickRow(pickDocs));
        editor.nDocFromTemplate->trigger();
        editor.nDocFromTemplate->trigger();
        script->modal(pickRow(pickWorks)).modal(pickRow(pickWorks));
        editor.nWorkFromTemplate->trigger();
        editor.nWorkFromTemplate->trigger();
        // The template editor is met by setting the new template's name and posting it, which
        // reports a save.
        script->modal([](QDialog& form) {
            auto& editorOfTemplate = static_cast<TForm&>(form);
            DM1()
                ->QbListDoc->FieldByName(QStringLiteral("Name"))
                .setAsString(QStringLiteral("Нова"));
            DM1()->QbListDoc->Post();
            editorOfTemplate.Hint = QStringLiteral("Ok");
            return int(mrOk);
        });
        editor.nDocTemplate->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QSqlQuery added = f.db->query(
        QStringLiteral(
            "SELECT ID_TypeBlank, NOTE FROM AgrDoc WHERE ID_Agreement = ? ORDER BY ID_TypeBlank"),
        {id});
    QStringList rows;
    while (added.next())
        rows << added.value(0).toString() + u' ' + added.value(1).toString();
    // Ordered by blank: the template added "1 Копія паспорта" once and left the existing "2 вже є"
    // alone.
    QCOMPARE(rows, (QStringList{"1 Копія паспорта", "2 вже є"}));
    QSqlQuery service = f.db->query(
        QStringLiteral("SELECT ID_TypeWork, NOTE, NameTypeWork, Termin, NamePeople, ID_People FROM "
                       "AgrService WHERE ID_Agreement = ?"),
        {id});
    QVERIFY(service.next());
    // The work line's name is expected in both NOTE and NameTypeWork, and its term of 10 is
    // copied.
    QCOMPARE(service.value(1).toString(), QStringLiteral("Зйомка ділянки"));
    QCOMPARE(service.value(2).toString(), QStringLiteral("Зйомка ділянки"));
    QCOMPARE(service.value(3).toInt(), 10);
    QCOMPARE(service.value(4).toString(), QStringLiteral("Дем'яненко"));
    QVERIFY(!service.next());
    const int made = f.value(QStringLiteral("SELECT ID_ListDoc FROM ListDoc WHERE Name = ?"),
                             {QStringLiteral("Нова")})
                         .toInt();
    QVERIFY(made > 0);
    // A template made from the agreement is expected to name its lines by the blank kind's Name,
    // not by the document's NOTE.
    QSqlQuery lines = f.db->query(QStringLiteral("SELECT ID_TypeBlank, NameBlank FROM ListDocLnk "
                                                 "WHERE ID_ListDoc = ? ORDER BY Number"),
                                  {made});
    rows.clear();
    while (lines.next())
        rows << lines.value(0).toString() + u' ' + lines.value(1).toString();
    // One line for each document, in the documents' order.
    QCOMPARE(rows, (QStringList{"2 Акт", "1 Паспорт"}));
}

// The payments that pay the agreement; a delete without the right marks the
// payment deleted and logs it, and it stays listed here.
void TestAgreementPages::paymentsPage()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QList<int> payments;
    for (int day : {1, 2}) {
        // Payments "11" and "12" on 1 and 2 March 2024, each linked to the agreement.
        payments << f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate) "
                                            "VALUES (?, ?, ?)"),
                             {QString::number(10 + day), 100.0, QDate(2024, 3, day).startOfDay()},
                             QStringLiteral("ID_AgrPay"));
        f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                   {payments.last(), id});
    }
    // 71 is kept but 171 is not, so the delete below marks the payment instead of removing it.
    f.keepRights({60, 70, 71, 72, 73, 173});
    f.start();
    NotedRoutines routines;
    // The noted routines stand in for the main window's routines for the rest of this scope.
    LinkRegistration<MainRoutines> installed(&routines);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList listed;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Page 6 holds the payments grid.
        editor.PageControl1->setCurrentIndex(6);
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[0]);
        script->answer(mrOk);
        // The confirmed delete sets fDelete and logs an event, yet both payments stay listed and
        // the main window's payments are refreshed.
        editor.nPayDelete->trigger();
        listed = columnShown(editor.DBGridPayment, QStringLiteral("Number"));
        // A payment the main window's list does not hold is not found.
        DM1()->QbPayment->Close();
        DM1()->QbPayment->setRowRestriction(QStringLiteral("r.ID_AgrPay <> %1").arg(payments[1]));
        DM1()->QbPayment->Open();
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[1]);
        // Edit, delete and tax invoice on that payment each show the same not-found message, so
        // three acknowledgements are queued.
        script->acknowledge().acknowledge().acknowledge();
        editor.nPayEdit->trigger();
        editor.nPayDelete->trigger();
        editor.nPayTaxBlank->trigger();
        // Found ones go to the main window's commands.
        DM1()->TaPayment->Locate(QStringLiteral("ID_AgrPay"), payments[0]);
        editor.nPayTaxBlank->trigger();
        editor.nPayEdit->trigger();
        editor.nPayCreateCash->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY2(script->finished(), qPrintable(script->shownTexts().join(QStringLiteral(" | "))));
    QCOMPARE(script->shownTexts().at(1),
             QStringLiteral("Ви впевнені, що бажаєте видалити платіжне доручення - 01.03.2024 № "
                            "11 ?"));
    QCOMPARE(script->shownTexts().mid(2),
             QStringList(3, QStringLiteral("Платёжное поручение не найдено !")));
    QCOMPARE(listed, (QStringList{"11", "12"}));
    QCOMPARE(
        f.value(QStringLiteral("SELECT fDelete FROM AgrPay WHERE ID_AgrPay = ?"), {payments[0]})
            .toInt(),
        1);
    // Example: for key 5 the log line is "agrpay 3 5 11 | 01.03.2024".
    QVERIFY(f.events().contains(QStringLiteral("agrpay 3 %1 11 | 01.03.2024").arg(payments[0])));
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
    // Neither 71 nor 171 is kept.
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
        const QList<QAction*> commands = {editor.nPayCreateBank, editor.nPayCreateCash,
                                          editor.nPayEdit, editor.nPayDelete, editor.nPayTaxBlank};
        // The five commands are read once as the editor opened and once after the double click and
        // the menu request, so the menu's own update is checked too: ten values, all false.
        for (QAction* action : commands) // as the editor opened
            enabled << action->isEnabled();
        // Neither the double click nor the context-menu request may open anything; the script's
        // only text is the editor.
        QTest::mouseDClick(editor.DBGridPayment->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        emit editor.DBGridPayment->customContextMenuRequested(QPoint(5, 5));
        editor.PopupPayment->hide();
        for (QAction* action : commands) // as the menu shows them
            enabled << action->isEnabled();
        // Even a direct trigger of the delete shows no question and leaves fDelete NULL.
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

// The acts of documents print the selected documents of their kind, the
// estimate prints open their templates, and any template can be opened.
void TestAgreementPages::printCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QVariantList documents;
    // Kinds 1, 0, 1, 1; the first three are selected later, and the handed-over act should print
    // only the kind-1 documents among them.
    documents << addDocument(f, id, QStringLiteral("Кадастровий план"), 1)
              << addDocument(f, id, QStringLiteral("Копія паспорта"), 0)
              << addDocument(f, id, QStringLiteral("Технічна документація"), 1)
              << addDocument(f, id, QStringLiteral("Акт погодження"), 1);
    Window w(f, true);
    w.allFirms();
    QDir().mkpath(w->ReportPath);
    // Only the handed-over act and the estimate templates are copied; the received act's template
    // and "Смета2.fr3" are missing.
    for (const char* name : {"Акт передачи документов.fr3", "Смета.fr3"})
        QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + QString::fromUtf8(name),
                            QDir(w->ReportPath).filePath(QString::fromUtf8(name))));
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList handedOver, received, estimate;
    // A handler that collects the text of every prepared page into `texts`; a dialog that is not a
    // preview window is rejected.
    const auto preview = [](QStringList* texts) {
        return [texts](QDialog& shown) {
            auto* window = dynamic_cast<report::PreviewWindow*>(&shown);
            if (!window)
                return int(QDialog::Rejected);
            for (int page = 0; page < window->pageCount(); ++page)
                *texts << MainRoutines::current().MainReport()->preparedPages().texts(page);
            return int(QDialog::Accepted);
        };
    };
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        selectRows(editor.DBGridDoc, QStringLiteral("ID_AgrDoc"), documents.mid(0, 3));
        script->modal(preview(&handedOver));
        // The handed-over act uses the two selected kind-1 documents, so QuerySQL holds 2 rows.
        QTest::mouseClick(editor.SpeedButton12, Qt::LeftButton);
        QCOMPARE(DM1()->QuerySQL->RecordCount(), 2);
        // Without a selection the current document; a missing template previews nothing.
        editor.DBGridDoc->clearSelection();
        DM1()->TbAgrDoc->Locate(QStringLiteral("ID_AgrDoc"), documents[1]);
        script->modal(preview(&received));
        QTest::mouseClick(editor.sbPrintCost, Qt::LeftButton);
        QCOMPARE(DM1()->QuerySQL->RecordCount(), 1);
        script->modal(preview(&estimate));
        // nPreView previews the estimate; tbPrint2 reports the missing second template, which is
        // acknowledged.
        editor.nPreView->trigger();
        script->acknowledge();
        editor.tbPrint2->trigger();
        // SpeedButton13 opens the chosen template file and previews it. SpeedButton14 then gets an
        // empty path, as if the file choice were cancelled, and shows nothing.
        script->openFile(
            QDir(MainRoutines::current().ReportPath).filePath(QStringLiteral("Смета.fr3")));
        script->modal(preview(&estimate));
        QTest::mouseClick(editor.SpeedButton13, Qt::LeftButton);
        script->openFile(QString());
        QTest::mouseClick(editor.SpeedButton14, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    const QString all = handedOver.join(u' ');
    QVERIFY2(all.contains(QStringLiteral("Кадастровий план")) &&
                 all.contains(QStringLiteral("Технічна документація")),
             qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("Копія паспорта")));
    QVERIFY(!all.contains(QStringLiteral("Акт погодження")));
    QVERIFY(received.isEmpty());
    QVERIFY(!estimate.isEmpty());
    QVERIFY(
        script->shownTexts().contains(QStringLiteral("Не знайдено файл з шаблоном документу - ") +
                                      QDir(w->ReportPath).filePath(QStringLiteral("Смета2.fr3"))));
}

void TestAgreementPages::documentActsPrintDays_data()
{
    // The same value is the document's ID_TypeDoc.
    QTest::addColumn<int>("kind"); // 0 received, 1 handed over
    QTest::addColumn<QTime>("time");
    QTest::newRow("received in the afternoon") << 0 << QTime(14, 35);
    QTest::newRow("handed over in the afternoon") << 1 << QTime(14, 35);
    QTest::newRow("handed over at midnight") << 1 << QTime(0, 0);
}

// The acts of documents received and handed over print the day each
// document was taken or given in the date column, never the time of day;
// read back from the PDF the user exports.
void TestAgreementPages::documentActsPrintDays()
{
    QFETCH(int, kind);
    QFETCH(QTime, time);
    // The PDF is read back with pdftotext, so without it the test is skipped.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    const int document = addDocument(f, id, QStringLiteral("Кадастровий план"), kind);
    // DateTake gets a time of day, so a date column that printed the time would show "14:35" or
    // "0:00".
    f.db->exec(QStringLiteral("UPDATE AgrDoc SET DateTake = ? WHERE ID_AgrDoc = ?"),
               {QDateTime(QDate(2024, 2, 1), time), document});
    Window w(f, true);
    w.allFirms();
    QDir().mkpath(w->ReportPath);
    const QString name = kind == 0 ? QStringLiteral("Акт приёма документов.fr3")
                                   : QStringLiteral("Акт передачи документов.fr3");
    QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                        QDir(w->ReportPath).filePath(name)));
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    PdfExport pdf;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        // Queues the PDF export into the work folder under the name "act".
        pdf = expectPdfExport(script, f.startup.work.path(), QStringLiteral("act"));
        QTest::mouseClick(kind == 0 ? editor.sbPrintCost : editor.SpeedButton12, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The text must hold the document and its date and must hold neither time.
    expectTexts(pdf.text().simplified(),
                {QStringLiteral("Кадастровий план"), QStringLiteral("01.02.2024")},
                {QStringLiteral("14:35"), QStringLiteral("0:00")});
}

// An estimate command saves a new agreement first, runs on the agreement's
// key, and its sums come back into the record with a change-log row.
void TestAgreementPages::estimateCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    // Both sums are non-null before the command runs.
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
        // The callback gets the engine and the agreement's key; it records the key and runs
        // CalculateEstimate on it.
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
    // With no estimate rows seeded, the sum that comes back is NULL, both in the shown record and
    // in the table, replacing 500.
    QVERIFY(shownSum.isNull());
    QVERIFY(agreementValue(f, QStringLiteral("Sum_Full"), id).isNull());
    QCOMPARE(f.events().size(), 1);
    // One log event, for the agreement with key `id`, is written.
    QVERIFY(f.events().first().startsWith(QStringLiteral("agreement 2 %1 ").arg(id)));
    // A new agreement that cannot be saved runs nothing.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // The answer meets the save's check; the save fails, RunEstimateCommand returns false and
        // the callback never runs, so `ran` keeps one key.
        script->answer(mrOk);
        result = editor.RunEstimateCommand(
            [&](estimate::EstimateEngine&, int agreement) { ran << agreement; });
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(!result);
    QCOMPARE(ran.size(), 1);
}

VORN_DB_TEST_MAIN(TestAgreementPages)
#include "tst_agreement_pages.moc"
