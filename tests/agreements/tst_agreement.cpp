// The agreement editor driven offscreen: opening, the save with its checks
// and the rows it writes, the discount, VAT and advance, and the numbering
// buttons, on every engine.
#include "AgreementFixture.h"

#include "support/HolderProcess.h"
#include "support/TestDatabase.h"

#include "common/NameDeclension.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbText.h"

#include <QLabel>

#include <QScopeGuard>
#include <QSqlQuery>

using namespace AgreementTest;

namespace {

// Turns a value read back from the database into the fixture's text form. The comparisons on
// "Flag" and "Taxcode" use it, so that a null and an empty string can be compared as plain
// strings.
QString text(const QVariant& value)
{
    return JournalFixture::text(value);
}

// Counts of the rows a save may write, table by table.
QStringList rowCounts(JournalFixture& f)
{
    // Collects one "Table count" entry for each table a save of the editor can add rows to.
    // Comparing the list from before a save with the list from after it shows that a refused or
    // failed save added no customer, representative, bank, account, classifier or event row.
    QStringList counts;
    for (const char* table :
         {"Agreement", "People", "Firm", "Working", "Bank", "BankScore", "TypeAgreement",
          "TypeAgrState", "TypeWork", "TypeWorking", "TypeActivity", "EventEdit"})
        counts.append(QStringLiteral("%1 %2")
                          .arg(QString::fromLatin1(table))
                          .arg(f.count(QString::fromLatin1(table))));
    return counts;
}

QVariant agreementValue(JournalFixture& f, const QString& column, int id = 0)
{
    // With a positive id this reads that agreement's column. With 0 it reads the column from the
    // query ordered by descending key, so it reads the newest agreement, which is the one a "New"
    // save has just written.
    return id > 0
               ? f.value(
                     QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?").arg(column),
                     {id})
               : f.value(QStringLiteral("SELECT %1 FROM Agreement ORDER BY ID_Agreement DESC")
                             .arg(column));
}

// An agreement of the office's firm as an earlier run left it.
int addAgreement(JournalFixture& f, const Office& office, const QVariantMap& columns = {})
{
    // The executor firm always comes first. Any other columns follow in the map's key order, and
    // each column is bound as a parameter, so the test data is never spliced into the SQL text.
    QStringList names{QStringLiteral("Reg_Firm")};
    QVariantList values{office.firm};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key());
        values.append(it.value());
    }
    // One "?" placeholder for each column name, so for three columns the statement is "INSERT INTO
    // Agreement (Reg_Firm,A,B) VALUES (?,?,?)".
    QStringList marks(names.size(), QStringLiteral("?"));
    return f.insert(QStringLiteral("INSERT INTO Agreement (%1) VALUES (%2)")
                        .arg(names.join(u','), marks.join(u',')),
                    values, QStringLiteral("ID_Agreement"));
}

// The office's agreement with these columns, the journal started on it.
int startOnAgreement(JournalFixture& f, Office& office, const QVariantMap& columns)
{
    // The office is seeded and the agreement is inserted before f.start(), so the journal dataset
    // already holds the row when it opens. Locate then puts the journal on that row, as the main
    // window would.
    office.seed(f);
    const int id = addAgreement(f, office, columns);
    f.start();
    // The helper returns an int, and QVERIFY can only be used in a function returning void, so a
    // missing row stops the run through qFatal instead.
    if (!f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id))
        qFatal("the agreement just added is not in the journal");
    return id;
}

// A null QVariant that keeps the string type. The driver then binds a typed NULL for text columns
// such as Taxcode or Agreement_Num.
QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

// A typed null for date-time columns, used by paidAndComplete for an act with no date.
QVariant nullDate()
{
    return QVariant(QMetaType(QMetaType::QDateTime));
}

// Sets a sum as the user types it into its box.
void typeSum(DbEdit* box, const QString& sum)
{
    // A sum is typed into the bound edit like any other text, with the same focus, select-all and
    // delete steps, so the editor's handlers for that box run as they would for a user.
    retype(box, sum);
}

} // namespace

class TestAgreement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    // Drops the shared journal template after the last test.
    void cleanupTestCase() { JournalTemplate::drop(); }

    void newAgreementForAPerson();
    void newAgreementForAFirm();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void failedSaveLeavesNothingBehind();
    void editShowsAndSavesTheRecord();
    void cancelKeepsTheRecord();
    void personRules_data();
    void personRules();
    void firmRules_data();
    void firmRules();
    void typedBankAccount_data();
    void typedBankAccount();
    void accountsOfAnOlderCatalogueHoldAnIban();
    void classifiersTakeNewNames();
    void paidAndComplete_data();
    void paidAndComplete();
    void handoverDateFromThePayment();
    void discountAndVat_data();
    void discountAndVat();
    void footerShowsAmounts();
    void amountsSavedToTheKopeck_data();
    void amountsSavedToTheKopeck();
    void advanceShare();
    void numbersByKey();
    void numbersByKind_data();
    void numbersByKind();
    void filledNumbersStay();
    void registrationNumber_data();
    void registrationNumber();
    void twoWorkstationsPressAtOnce();
    void saveWaitsForAnotherWorkstation();
    void saveAfterTheServerDroppedTheConnection();
    void valuesWrittenWhileOpenStay_data();
    void valuesWrittenWhileOpenStay();
    void customerAddedAfterStartIsNotDuplicated_data();
    void customerAddedAfterStartIsNotDuplicated();
};

// A whole new agreement for a private-person customer. It checks that the editor's defaults fill
// the dates, the numbers and the list name, that the person is written with the address and the
// dative name typed, and that one event is logged.
void TestAgreement::newAgreementForAPerson()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QString caption;
    // Everything inside the lambda runs while the editor is shown modally. The caption is captured
    // there because it is read from the live form.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        caption = editor.windowTitle();
        chooseExecutor(editor);
        choose(editor.cbReg_People, QStringLiteral("Коваль"));
        choose(editor.cbReg_Writeing, QStringLiteral("Дем'яненко"));
        namePerson(editor, QStringLiteral("2233445566"), QStringLiteral("Дем'янчук Олена"),
                   QStringLiteral("м. Бровари, вул. Київська, 5"));
        retype(editor.edFamily2, QStringLiteral("Дем'янчук Олені"));
        // The subject is typed as a new name that does not exist yet. The assertions below expect
        // the save to create its TypeAgreement row and point ID_TypeAgreement at it.
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Винесення меж в натуру"));
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Full, QStringLiteral("1500"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
    // The editor is taken from the form registry after it has closed. Even after a successful save
    // its Hint reads "Cancel".
    QCOMPARE(NewAgreement().Hint, QStringLiteral("Cancel")); // closing always leaves "Cancel"
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    const int person = f.value(QStringLiteral("SELECT ID_People FROM People WHERE Taxcode = ?"),
                               {QStringLiteral("2233445566")})
                           .toInt();
    QVERIFY(person > 0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_People")).toInt(), person);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Firm")).toInt(), 0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_TypeUser")).toInt(), 1);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name")).toString(),
             QStringLiteral("Дем'янчук Олена"));
    QCOMPARE(agreementValue(f, QStringLiteral("Reg_Firm")).toInt(), office.firm);
    QCOMPARE(agreementValue(f, QStringLiteral("Reg_Name")).toString(),
             QStringLiteral("ТОВ \"Геодезист\""));
    QCOMPARE(agreementValue(f, QStringLiteral("Reg_People")).toInt(), office.director);
    QCOMPARE(agreementValue(f, QStringLiteral("Reg_Writeing")).toInt(), office.accountant);
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Full")).toDouble(), 1500.0);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // With no earlier agreements, both the account and the contract number are 1, and both carry
    // today's date in dd.MM.yyyy form.
    QCOMPARE(agreementValue(f, QStringLiteral("ListName")).toString(),
             QStringLiteral("Рахунок № 1 від %1 - угода № 1 від %1").arg(today));
    QCOMPARE(agreementValue(f, QStringLiteral("Score_Date")).toDate(), QDate::currentDate());
    QVERIFY(agreementValue(f, QStringLiteral("Akt_Date")).isNull());
    const QVariant subject = agreementValue(f, QStringLiteral("ID_TypeAgreement"));
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM TypeAgreement WHERE ID_TypeAgreement = ?"),
                     {subject})
                 .toString(),
             QStringLiteral("Винесення меж в натуру"));
    QSqlQuery row = f.db->query(
        QStringLiteral("SELECT Family, Family2, Address FROM People WHERE ID_People = ?"),
        {person});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("Дем'янчук Олена"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("Дем'янчук Олені"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("м. Бровари, вул. Київська, 5"));
    // Exactly one event is logged for a new agreement. Its text starts with "agreement 1 ", where
    // editShowsAndSavesTheRecord expects "agreement 2 " for an edit.
    QCOMPARE(f.events().size(), 1);
    QVERIFY2(f.events().first().startsWith(QStringLiteral("agreement 1 ")),
             qPrintable(f.events().first()));
    // After the save the journal dataset is back in Browse, with no pending insert left open.
    QCOMPARE(f.dm1->QbAgreement->State(), DatasetState::Browse);
}

// A legal-entity customer. The save is expected to write the firm, its representative with the
// declined forms of the name, the representative's position and basis of authority, and a new bank
// with its account.
void TestAgreement::newAgreementForAFirm()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        editor.PageControl1->setCurrentIndex(1);
        QVERIFY(editor.panelFirm->isVisibleTo(&editor));
        retype(editor.edUserCode, QStringLiteral("40001234"));
        retype(editor.cbUserName, QStringLiteral("ТОВ \"Лан'є\""));
        // The representative's tax code and name are typed into the firm panel's own boxes,
        // separate from the customer's code and name.
        retype(editor.edPeopleCode, QStringLiteral("3001002003"));
        retype(editor.edPeopleFamily, QStringLiteral("О'Коннор Марія"));
        QTest::mouseClick(editor.SpeedButton5, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton9, Qt::LeftButton);
        // The position and the basis are typed into the combo boxes' edit texts as names that do
        // not exist yet. The Working row below must link them through TypeWorking and
        // TypeActivity.
        editor.cbWorkingName->setEditText(QStringLiteral("директор"));
        retype(editor.edWorkingName3, QStringLiteral("директора"));
        editor.cbTypeActivity->setEditText(QStringLiteral("Статуту"));
        retype(editor.edBankScore, QStringLiteral("26009000777"));
        retype(editor.edBankMfo, QStringLiteral("380805"));
        retype(editor.edBankName, QStringLiteral("Райффайзен Банк"));
        save(editor);
    });
    QVERIFY(script->finished());
    const int firm = f.value(QStringLiteral("SELECT ID_Firm FROM Firm WHERE ID_Code = ?"),
                             {QStringLiteral("40001234")})
                         .toInt();
    QVERIFY(firm > 0);
    const int representative =
        f.value(QStringLiteral("SELECT ID_People FROM People WHERE Taxcode = ?"),
                {QStringLiteral("3001002003")})
            .toInt();
    QVERIFY(representative > 0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Firm")).toInt(), firm);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_People")).toInt(), representative);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name")).toString(),
             QStringLiteral("ТОВ \"Лан'є\""));
    QSqlQuery people =
        f.db->query(QStringLiteral("SELECT Family2, Family3 FROM People WHERE ID_People = ?"),
                    {representative});
    QVERIFY(people.next());
    // The stored dative and genitive forms must match what the declension functions give for the
    // typed name, here a name with an apostrophe.
    QCOMPARE(people.value(0).toString(), NamesToDative(QStringLiteral("О'Коннор Марія")));
    QCOMPARE(people.value(1).toString(), NameToGenitive(QStringLiteral("О'Коннор Марія")));
    QSqlQuery link = f.db->query(
        QStringLiteral("SELECT T.Name, T.Name3, A.Name_Who FROM Working W, TypeWorking T, "
                       "TypeActivity A WHERE W.ID_Firm = ? AND W.ID_People = ? AND "
                       "T.ID_TypeWorking = W.ID_TypeWorking AND A.ID_TypeActivity = "
                       "W.ID_TypeActivity"),
        {firm, representative});
    QVERIFY(link.next());
    QCOMPARE(link.value(0).toString(), QStringLiteral("директор"));
    QCOMPARE(link.value(1).toString(), QStringLiteral("директора"));
    QCOMPARE(link.value(2).toString(), QStringLiteral("Статуту"));
    QVERIFY(!link.next());
    const int account = agreementValue(f, QStringLiteral("Cust_BankScore")).toInt();
    QSqlQuery bank = f.db->query(
        QStringLiteral("SELECT S.ID_Firm, S.CountNumber, B.Name FROM BankScore S, Bank B WHERE "
                       "S.ID_BankScore = ? AND B.ID_Bank = S.ID_Bank"),
        {account});
    QVERIFY(bank.next());
    QCOMPARE(bank.value(0).toInt(), firm);
    QCOMPARE(bank.value(1).toString(), QStringLiteral("26009000777"));
    QCOMPARE(bank.value(2).toString(), QStringLiteral("Райффайзен Банк"));
    // For a new bank, the MFO code typed into the box becomes the bank's key, ID_Bank.
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_Bank FROM BankScore WHERE ID_BankScore = ?"), {account})
            .toInt(),
        380805);
}

// Each row types a complete customer page but breaks one required field. The three rows are: no
// executor, an empty customer name, and a name made only of blanks, which counts as empty.
void TestAgreement::refusedSaveWritesNothing_data()
{
    QTest::addColumn<bool>("executor");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("no executor") << false << QStringLiteral("Фізична особа")
                                 << QStringLiteral("Петренко");
    QTest::newRow("no customer") << true << QStringLiteral("Фізична особа") << QString();
    QTest::newRow("a name of blanks")
        << true << QStringLiteral("Юридична особа") << QStringLiteral("   ");
}

// Everything the customer page names stays unwritten until the save can go through.
void TestAgreement::refusedSaveWritesNothing()
{
    QFETCH(bool, executor);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    const QStringList before = rowCounts(f);
    DialogScript script;
    int result = -1;
    DatasetState state = DatasetState::Browse;
    // The typed values are all new (customer, representative, bank, subject, state). If any of
    // them were written before the checks ran, rowCounts would differ afterwards.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        if (executor)
            chooseExecutor(editor);
        choose(editor.dbCust_TypeUser, kind);
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, QStringLiteral("1234567890"));
        retype(editor.cbUserName, name);
        retype(editor.edPeopleFamily, QStringLiteral("Коваль"));
        editor.cbWorkingName->setEditText(QStringLiteral("бухгалтер"));
        retype(editor.edBankScore, QStringLiteral("2600"));
        retype(editor.edBankMfo, QStringLiteral("300002"));
        retype(editor.edBankName, QStringLiteral("Банк"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Новий предмет"));
        editor.cbTypeAgrState->setEditText(QStringLiteral("Новий стан"));
        // Queues an Ok answer for the error message the refused save shows, so the modal message
        // does not block the test.
        script->answer(mrOk);
        save(editor);
        result = editor.result();
        state = DM1()->QbAgreement->State();
        // SpeedButton2 closes the editor without saving. Its effect is checked in
        // cancelKeepsTheRecord.
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The first item shown is the editor form itself, so the save's error message is the second.
    QCOMPARE(script->shown().at(1).text,
             QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Виконавець\" та "
                            "\"Замовник\" !"));
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QCOMPARE(result, 0); // the form stayed open
    // The journal dataset stays in Insert, so the user can correct the field and save again
    // without losing what was typed.
    QCOMPARE(state, DatasetState::Insert);
    QCOMPARE(rowCounts(f), before);
}

// A save the database refuses part way rolls back the customer it wrote.
void TestAgreement::failedSaveLeavesNothingBehind()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // Numbering by the trailing number with no earlier number: the post fails.
    addAgreement(f, office);
    // With both settings off, the next number is worked out from the trailing number of earlier
    // records. The agreement added above has none, so numbering fails during the post.
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    const QStringList before = rowCounts(f);
    DialogScript script;
    QStringList afterFailure;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QStringLiteral("9988776655"), QStringLiteral("Бондар"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Поділ"));
        // Clearing the account number makes the save work out a number from that empty history.
        retype(editor.dbScore_Num, QString());
        script->answer(mrOk); // the conversion error
        save(editor);
        afterFailure = rowCounts(f);
        QCOMPARE(editor.result(), 0);
        // With a number typed the same save goes through, writing the person once.
        editor.PageControl1->setCurrentIndex(0);
        // A typed account number means no number has to be made, so the same editor saves. Only
        // one "Бондар" row exists afterwards, which shows the failed attempt left no person
        // behind.
        retype(editor.dbScore_Num, QStringLiteral("B-7"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QCOMPARE(afterFailure, before);
    // Exactly one person and one subject row, even though the save was attempted twice.
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {QStringLiteral("Бондар")}), 1);
    QCOMPARE(f.count(QStringLiteral("TypeAgreement")), 1);
    QCOMPARE(agreementValue(f, QStringLiteral("Score_Num")).toString(), QStringLiteral("B-7"));
}

void TestAgreement::editShowsAndSavesTheRecord()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int person = f.insert(
        QStringLiteral("INSERT INTO People (Family, Taxcode, Family2, Phone) VALUES (?, ?, ?, ?)"),
        {QStringLiteral("Сидоренко"), QStringLiteral("1112223334"), QStringLiteral("Сидоренку"),
         QStringLiteral("044 123")},
        QStringLiteral("ID_People"));
    const int subject =
        f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
                 {QStringLiteral("Інвентаризація")}, QStringLiteral("ID_TypeAgreement"));
    f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (4, ?)"),
               {QStringLiteral("У роботі")});
    // A contract date with a time of day. It must come back unchanged after the save, because only
    // the unticked Score_Date and the newly ticked act date are changed.
    const QDateTime contracted(QDate(2024, 3, 5), QTime(10, 30));
    const int id = addAgreement(f, office,
                                {{"Score_Num", QStringLiteral("17/03/00")},
                                 {"Score_Date", QDate(2024, 3, 1).startOfDay()},
                                 {"Agreement_Num", QStringLiteral("17")},
                                 {"Agreement_Date", contracted},
                                 {"Cust_TypeUser", 1},
                                 {"Cust_People", person},
                                 {"Cust_Name", QStringLiteral("Сидоренко")},
                                 {"ID_TypeAgreement", subject},
                                 {"ID_TypeAgrState", 4},
                                 {"Flag", TDM1::PrintMark()},
                                 {"Sum_Full", 1000.0},
                                 {"Sum_Real", 850.0},
                                 {"Sum_Before", 425.0},
                                 {"Reg_People", office.accountant}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        QCOMPARE(editor.windowTitle(),
                 QStringLiteral("Зміна існуючого рахунку та угоди на виконання послуг"));
        QCOMPARE(editor.cbUserName->text(), QStringLiteral("Сидоренко"));
        QCOMPARE(editor.edUserCode->text(), QStringLiteral("1112223334"));
        QCOMPARE(editor.edFamily2->text(), QStringLiteral("Сидоренку"));
        QCOMPARE(editor.edUserPhone->text(), QStringLiteral("044 123"));
        QVERIFY(!editor.panelFirm->isVisibleTo(&editor));
        QCOMPARE(editor.cbTypeAgreement->toPlainText(), QStringLiteral("Інвентаризація"));
        QCOMPARE(editor.cbTypeAgrState->currentText(), QStringLiteral("У роботі"));
        QVERIFY(editor.tbPrinted->isChecked());
        // The discount box shows the share the agreed price takes off the full sum: 850 of 1000 is
        // 15 percent off.
        QCOMPARE(editor.cbPercent->currentText(), QStringLiteral("15"));
        // The label shows the advance as a share of the agreed price: 425 of 850 is 50%.
        QCOMPARE(editor.lbSum_Before->text(), QStringLiteral("(50%)"));
        QCOMPARE(editor.cbReg_People->currentText(), QStringLiteral("Дем'яненко"));
        // The signer list offers only the executor firm's two staff members. Reg_People holds the
        // accountant, so she is the current entry.
        QCOMPARE(editor.cbReg_People->count(), 2);
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        QVERIFY(contract.check->isChecked());
        QCOMPARE(contract.picker->date(), QDate(2024, 3, 5));
        const DatePair& act = *editor.datePair(QStringLiteral("Akt_Date"));
        QVERIFY(!act.check->isChecked());
        QVERIFY(!act.picker->isEnabled());
        // An unticked date shows a disabled picker set to today, while the column itself stays
        // null.
        QCOMPARE(act.picker->date(), QDate::currentDate());
        // Unticking a date clears it, a ticked one keeps its time of day.
        editor.datePair(QStringLiteral("Score_Date"))->check->setChecked(false);
        act.check->setChecked(true);
        QVERIFY(act.picker->isEnabled());
        act.picker->setDate(QDate(2024, 4, 2));
        QTest::mouseClick(editor.tbPrinted, Qt::LeftButton);
        save(editor);
    });
    QVERIFY(script->finished());
    // Unticking the account date writes NULL to Score_Date.
    QVERIFY(agreementValue(f, QStringLiteral("Score_Date"), id).isNull());
    // The contract date was left alone, so it keeps its time of day of 10:30.
    QCOMPARE(agreementValue(f, QStringLiteral("Agreement_Date"), id).toDateTime(), contracted);
    QCOMPARE(agreementValue(f, QStringLiteral("Akt_Date"), id).toDate(), QDate(2024, 4, 2));
    // The agreement was opened with the print mark. One click on "Віддруковано" clears it, and the
    // column is read back as empty text.
    QCOMPARE(text(agreementValue(f, QStringLiteral("Flag"), id)), QString());
    QCOMPARE(agreementValue(f, QStringLiteral("Score_Num"), id).toString(),
             QStringLiteral("17/03/00"));
    // The edit event holds kind 2, the key, the account number and the customer's name, separated
    // by " | ". The empty middle part is the contract number, which is not printed here.
    QCOMPARE(f.events(),
             QStringList{QStringLiteral("agreement 2 %1 17/03/00 |  | Сидоренко").arg(id)});
}

void TestAgreement::cancelKeepsTheRecord()
{
    JournalFixture f;
    Office office;
    const int id = startOnAgreement(f, office, {{"Sum_Real", 500.0}, {"Cust_TypeUser", 1}});
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // The agreed price is changed to 700 and then dropped by SpeedButton2. Both the database
        // and the dataset's field still read 500.
        typeSum(editor.dbSum_Real, QStringLiteral("700"));
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Real"), id).toDouble(), 500.0);
    QCOMPARE(f.dm1->QbAgreement->FieldByName(QStringLiteral("Sum_Real")).AsFloat(), 500.0);
    QCOMPARE(f.dm1->QbAgreement->State(), DatasetState::Browse);
    QVERIFY(f.events().isEmpty());
    // Closing the window any other way cancels too.
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        typeSum(editor.dbSum_Real, QStringLiteral("800"));
        // reject() is what closing the window or pressing Escape calls.
        editor.reject();
    });
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Real"), id).toDouble(), 500.0);
    QCOMPARE(NewAgreement().Hint, QStringLiteral("Cancel"));
}

// How the save finds a person customer: the key the agreement holds with the
// same surname, the tax code with the same surname, then the surname alone,
// never another person's different tax code.
void TestAgreement::personRules_data()
{
    QTest::addColumn<QStringList>("stored"); // "surname|tax code" per person
    QTest::addColumn<int>("held");           // the person the agreement holds; -1 none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("found"); // index of the person found; -1 a new one
    QTest::newRow("surname in another letter case")
        << QStringList{"Іваненко|"} << -1 << QString() << QStringLiteral("іваненко") << 0;
    QTest::newRow("apostrophe") << QStringList{"Дем'янюк|"} << -1 << QString()
                                << QStringLiteral("ДЕМ'ЯНЮК") << 0;
    // Two people share the surname, and only the first has the typed tax code. The tax code picks
    // the first one, index 0.
    QTest::newRow("same tax code, same surname")
        << QStringList{"Іваненко|1111111111", "Іваненко|"} << -1 << QStringLiteral("1111111111")
        << QStringLiteral("Іваненко") << 0;
    // A different stored tax code means a different person, so a new row is written even though
    // the surname matches.
    QTest::newRow("another tax code is someone else")
        << QStringList{"Іваненко|1111111111"} << -1 << QStringLiteral("2222222222")
        << QStringLiteral("Іваненко") << -1;
    QTest::newRow("tax code of a person of another surname")
        << QStringList{"Петренко|1111111111"} << -1 << QStringLiteral("1111111111")
        << QStringLiteral("Іваненко") << -1;
    // The held key points at person 1, who comes second among the same surname. That person is
    // chosen, not the first one with the surname.
    QTest::newRow("the key held wins over the first of the surname")
        << QStringList{"Іваненко|1111111111", "Іваненко|2222222222"} << 1 << QString()
        << QStringLiteral("Іваненко") << 1;
    // The held key's surname no longer matches what was typed, so the held person is not reused
    // and a new person is added.
    QTest::newRow("the key held with a changed surname")
        << QStringList{"Іваненко|"} << 0 << QString() << QStringLiteral("Іваненко-Бойко") << -1;
    // The person found by surname had no tax code. The typed code is stored on that same row, and
    // no second person is created.
    QTest::newRow("no tax code stored takes the typed one")
        << QStringList{"Іваненко|"} << -1 << QStringLiteral("3333333333")
        << QStringLiteral("Іваненко") << 0;
    // The quote characters stay part of the surname. No existing person matches, and the text is
    // stored as typed.
    QTest::newRow("an injected text is a surname")
        << QStringList{"Іваненко|"} << -1 << QString() << QStringLiteral("x' OR '1'='1") << -1;
}

void TestAgreement::personRules()
{
    QFETCH(QStringList, stored);
    QFETCH(int, held);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, found);
    JournalFixture f;
    Office office;
    office.seed(f);
    QList<int> people;
    // Each "surname|code" entry becomes one People row. An empty code is stored as a typed NULL,
    // so rows with no code truly have NULL and not an empty string.
    for (const QString& entry : std::as_const(stored)) {
        const QStringList parts = entry.split(u'|');
        people.append(f.insert(QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES (?, ?)"),
                               {parts[0], parts[1].isEmpty() ? nullText() : parts[1]},
                               QStringLiteral("ID_People")));
    }
    f.start();
    const int before = f.count(QStringLiteral("People"));
    DialogScript script;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        // Puts the held key into the record before the page is filled, as if the agreement already
        // pointed at that person.
        if (held >= 0)
            DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).setValue(people[held]);
        namePerson(editor, code, name);
        save(editor);
    });
    QVERIFY(script->finished());
    const int customer = agreementValue(f, QStringLiteral("Cust_People")).toInt();
    if (found < 0) {
        QCOMPARE(f.count(QStringLiteral("People")), before + 1);
        QVERIFY(!people.contains(customer));
    } else {
        QCOMPARE(f.count(QStringLiteral("People")), before);
        QCOMPARE(customer, people[found]);
    }
    // The surname is stored as typed; no other person changed.
    QCOMPARE(f.value(QStringLiteral("SELECT Family FROM People WHERE ID_People = ?"), {customer})
                 .toString(),
             name);
    // Every person not chosen keeps their surname and tax code. The chosen one may have taken the
    // typed code, as in the "no tax code stored" row.
    for (int i = 0; i < people.size(); ++i) {
        if (i == found)
            continue;
        const QStringList parts = stored[i].split(u'|');
        QSqlQuery row = f.db->query(
            QStringLiteral("SELECT Family, Taxcode FROM People WHERE ID_People = ?"), {people[i]});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), parts[0]);
        QCOMPARE(text(row.value(1)), parts[1]);
    }
}

// A firm customer: by the key held with the same name, by its code whatever
// the name, by the name; the representative and bank are written only when
// named whole.
void TestAgreement::firmRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("representative");
    QTest::addColumn<QStringList>("bank"); // account, MFO, bank name
    QTest::addColumn<bool>("sameFirm");
    QTest::addColumn<bool>("withRepresentative");
    QTest::addColumn<bool>("withAccount");
    const QStringList bank{"26007", "351005", "Укрсиббанк"};
    // The code 40004000 finds the seeded "ТОВ \"Нива\"" even though the name is different. The
    // firm's Name_Who is overwritten with "Нива-2", and the account is added to that firm.
    QTest::newRow("found by code, the name overwritten")
        << QStringLiteral("40004000") << QStringLiteral("ТОВ \"Нива-2\"") << QString() << bank
        << true << false << true;
    // No code is typed. The lower-case name finds the same firm, and a representative with a
    // position is linked to it.
    QTest::newRow("found by name, letter case ignored")
        << QString() << QStringLiteral("тов \"нива\"") << QStringLiteral("Шевчук") << bank << true
        << true << true;
    // A new code and name add a firm. The bank fields are empty apart from one blank, so no
    // account is written.
    QTest::newRow("a new firm") << QStringLiteral("40005000") << QStringLiteral("ПП Обрій")
                                << QStringLiteral("Шевчук")
                                << QStringList{QString(), QString(), " "} << false << true << false;
    // A bank name of only blanks, with MFO 300001, which is a known bank: the account is still
    // written with that bank.
    QTest::newRow("a known bank without its name")
        << QStringLiteral("40004000") << QStringLiteral("ТОВ \"Нива\"") << QString()
        << QStringList{"26007", "300001", " "} << true << false << true;
}

void TestAgreement::firmRules()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, representative);
    QFETCH(QStringList, bank);
    QFETCH(bool, sameFirm);
    QFETCH(bool, withRepresentative);
    QFETCH(bool, withAccount);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int customer = f.addFirm(QStringLiteral("ТОВ \"Нива\""), QStringLiteral("40004000"));
    f.start();
    const int firms = f.count(QStringLiteral("Firm"));
    const int accounts = f.count(QStringLiteral("BankScore"));
    DialogScript script;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, code);
        retype(editor.cbUserName, name);
        retype(editor.edPeopleFamily, representative);
        if (!representative.isEmpty())
            editor.cbWorkingName->setEditText(QStringLiteral("директор"));
        retype(editor.edBankScore, bank[0]);
        retype(editor.edBankMfo, bank[1]);
        retype(editor.edBankName, bank[2]);
        save(editor);
    });
    QVERIFY(script->finished());
    const int firm = agreementValue(f, QStringLiteral("Cust_Firm")).toInt();
    QCOMPARE(firm == customer, sameFirm);
    QCOMPARE(f.count(QStringLiteral("Firm")), firms + (sameFirm ? 0 : 1));
    QCOMPARE(
        f.value(QStringLiteral("SELECT Name_Who FROM Firm WHERE ID_Firm = ?"), {firm}).toString(),
        name);
    const int person = agreementValue(f, QStringLiteral("Cust_People")).toInt();
    QCOMPARE(person > 0, withRepresentative);
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {firm}),
             withRepresentative ? 1 : 0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_BankScore")).toInt() > 0, withAccount);
    QCOMPARE(f.count(QStringLiteral("BankScore")), accounts + (withAccount ? 1 : 0));
}

void TestAgreement::typedBankAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("mfo");
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<int>("bank");           // the account's bank; 0: refused, nothing written
    QTest::addColumn<QString>("refusal");    // the message of a refused save
    QTest::addColumn<QString>("storedName"); // the bank's name after the save
    // A 29-character IBAN. Every accepted row must store it in full.
    const QString iban = QStringLiteral("UA213223130000026007233566001"); // 29 characters
    const QString raiffeisen = QStringLiteral("Райффайзен Банк");
    const auto badCode = [](const char* code) {
        return QStringLiteral("МФО банку \"%1\" невірне: код банку складається з шести цифр.")
            .arg(QString::fromUtf8(code));
    };
    QTest::newRow("letters") << iban << "МФО-А" << raiffeisen << 0 << badCode("МФО-А") << QString();
    // Ten digits fit no 32-bit int, since 9999999999 is greater than 2147483647. The refusal is
    // the same six-digit message as for letters.
    QTest::newRow("beyond 32 bits")
        << iban << "9999999999" << raiffeisen << 0 << badCode("9999999999") << QString();
    QTest::newRow("too short") << iban << "30001" << raiffeisen << 0 << badCode("30001")
                               << QString();
    // Spaces between the digits are ignored: "300 001" is the seeded bank 300001, and the typed
    // name renames it.
    QTest::newRow("known bank, grouped digits, renamed")
        << iban << "300 001" << raiffeisen << 300001 << QString() << raiffeisen;
    QTest::newRow("known bank, no name: the bank as it is")
        << iban << "300001"
        << "" << 300001 << QString() << "ПриватБанк";
    QTest::newRow("new bank") << iban << "380805" << raiffeisen << 380805 << QString()
                              << raiffeisen;
    QTest::newRow("new bank, no name")
        << iban << "380805"
        << "" << 0 << "Банку з МФО 380805 немає у довіднику банків: заповніть поле \"Банк\"."
        << QString();
    QTest::newRow("no bank code")
        << iban << "" << raiffeisen << 0
        << "Банківський рахунок замовника не збережено: заповніть поле \"МФО\"." << QString();
    QTest::newRow("no account")
        << ""
        << "300001"
        << "" << 0
        << "Банківський рахунок замовника не збережено: заповніть поле \"р/рахунок\" або "
           "очистіть поля \"МФО\" та \"Банк\"."
        << QString();
    // A 34-character IBAN, the longest the IBAN format allows, must also be stored whole.
    QTest::newRow("34 characters") << QStringLiteral("MT84MALT011000012345MTLCAST001SABC")
                                   << "380805" << raiffeisen << 380805 << QString() << raiffeisen;
}

// A bank account typed on the customer page is saved with a known or named
// bank, or the save is refused with a message saying what is missing; nothing
// typed is dropped without a word, and the account number is kept whole.
void TestAgreement::typedBankAccount()
{
    QFETCH(QString, account);
    QFETCH(QString, mfo);
    QFETCH(QString, bankName);
    QFETCH(int, bank);
    QFETCH(QString, refusal);
    QFETCH(QString, storedName);
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    const QStringList before = rowCounts(f);
    const int banks = f.count(QStringLiteral("Bank"));
    DialogScript script;
    bool keptOpen = false;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, QStringLiteral("40001234"));
        retype(editor.cbUserName, QStringLiteral("ТОВ \"Лан'є\""));
        retype(editor.edBankScore, account);
        retype(editor.edBankMfo, mfo);
        retype(editor.edBankName, bankName);
        // Only a refused save shows a message, so an Ok answer is queued only for those rows.
        if (bank == 0)
            script->answer(mrOk);
        save(editor);
        // A refused save leaves the editor open. The test then closes it itself, and the
        // assertions below expect visibility exactly when the bank column is 0.
        keptOpen = editor.isVisible();
        if (keptOpen)
            QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QStringList messages;
    for (const ScriptedDialogs::Shown& shown : script->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message)
            messages.append(shown.text);
    if (bank == 0) {
        QVERIFY(keptOpen);
        QCOMPARE(messages, QStringList{refusal});
        QCOMPARE(rowCounts(f), before);
        return;
    }
    QCOMPARE(messages, QStringList());
    // A new Bank row is added only when the MFO is not the seeded bank's code.
    QCOMPARE(f.count(QStringLiteral("Bank")), banks + (bank == office.bank ? 0 : 1));
    QSqlQuery saved = f.db->query(
        QStringLiteral("SELECT S.CountNumber, S.ID_Bank, B.Name FROM BankScore S, Bank B WHERE "
                       "S.ID_BankScore = ? AND B.ID_Bank = S.ID_Bank"),
        {agreementValue(f, QStringLiteral("Cust_BankScore"))});
    QVERIFY(saved.next());
    QCOMPARE(saved.value(0).toString(), account);
    QCOMPARE(saved.value(1).toInt(), bank);
    QCOMPARE(saved.value(2).toString(), storedName);
}

// A catalogue whose account numbers held 20 characters takes a full IBAN
// after the start, in the firm's accounts and in a payment's payer account.
void TestAgreement::accountsOfAnOlderCatalogueHoldAnIban()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // On PostgreSQL both account columns are narrowed to 20 characters before the journal starts.
    // The inserts below expect the start to leave room for the 29-character IBAN. No columns are
    // narrowed on other engines.
    if (f.db->engine() == Engine::PostgreSQL)
        for (const char* column : {"BankScore ALTER COLUMN CountNumber", "AgrPay ALTER COLUMN "
                                                                         "ID_BankScore"})
            f.db->exec(
                QStringLiteral("ALTER TABLE %1 TYPE varchar(20)").arg(QString::fromLatin1(column)));
    // The account is added through the firm's detail dataset and the payment through TsPayment, so
    // the values pass through the data modules' fields and not through raw SQL.
    f.start();
    const QString iban = QStringLiteral("UA213223130000026007233566001");
    TDM1& dm1 = *f.dm1;
    QVERIFY(dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), office.firm));
    Dataset& accounts = *dm1.TbBankScore;
    accounts.Append();
    accounts.FieldByName(QStringLiteral("ID_Bank")).setAsInteger(office.bank);
    accounts.FieldByName(QStringLiteral("CountNumber")).setAsString(iban);
    accounts.Post();
    Dataset& payments = *dm1.TsPayment;
    if (!payments.Active())
        payments.Open();
    payments.Append();
    payments.FieldByName(QStringLiteral("ID_BankScore")).setAsString(iban);
    payments.Post();
    QCOMPARE(f.count(QStringLiteral("BankScore WHERE CountNumber = ?"), {iban}), 1);
    QCOMPARE(f.count(QStringLiteral("AgrPay WHERE ID_BankScore = ?"), {iban}), 1);
}

// A subject, state or kind of work typed anew enters its classifier; a known
// one is found whatever its letter case; an empty one clears the column.
void TestAgreement::classifiersTakeNewNames()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (7, ?)"),
               {QStringLiteral("Виконано")});
    const int id = addAgreement(
        f, office, {{"Cust_TypeUser", 1}, {"Cust_People", office.director}, {"ID_TypeWork", 3}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList offered;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        for (int i = 0; i < editor.cbTypeAgrState->count(); ++i)
            offered.append(editor.cbTypeAgrState->itemText(i));
        // Leading and trailing blanks: the new subject is stored as "Поділ ділянки".
        editor.cbTypeAgreement->setPlainText(QStringLiteral("  Поділ ділянки "));
        // Upper case matches the existing state 7. The key is reused and no second TypeAgrState
        // row appears.
        editor.cbTypeAgrState->setEditText(QStringLiteral("ВИКОНАНО"));
        editor.cbTypeWork->setPlainText(QString());
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(offered, QStringList{QStringLiteral("Виконано")});
    // Only one state is offered in the list, the one seeded with key 7, and the upper-case name
    // typed resolves to it.
    QCOMPARE(agreementValue(f, QStringLiteral("ID_TypeAgrState"), id).toInt(), 7);
    QCOMPARE(f.count(QStringLiteral("TypeAgrState")), 1);
    QVERIFY(agreementValue(f, QStringLiteral("ID_TypeWork"), id).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM TypeAgreement WHERE ID_TypeAgreement = ?"),
                     {agreementValue(f, QStringLiteral("ID_TypeAgreement"), id)})
                 .toString(),
             QStringLiteral("Поділ ділянки"));
    // A new state takes the next free key of its classifier.
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.cbTypeAgrState->setEditText(QStringLiteral("Зупинено"));
        save(editor);
    });
    // The only state key is 7, so the new state "Зупинено" gets key 8.
    QCOMPARE(agreementValue(f, QStringLiteral("ID_TypeAgrState"), id).toInt(), 8);
}

void TestAgreement::paidAndComplete_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("actNumber");
    QTest::addColumn<bool>("actDated");
    QTest::addColumn<bool>("paidFlag");
    QTest::addColumn<bool>("completeFlag");
    // Half of 1000 paid: neither flag is set.
    QTest::newRow("half paid") << 500.0 << 1000.0 << QString() << true << false << false;
    // A payment that covers the sum sets fPay. An act number made only of blanks still leaves
    // fComplite unset.
    QTest::newRow("paid in full") << 500.0 << 500.0 << QStringLiteral("  ") << true << true
                                  << false;
    QTest::newRow("overpaid, act numbered and dated")
        << 600.0 << 500.0 << QStringLiteral("A-1") << true << true << true;
    // Not paid, and the act has a number but no date: neither flag.
    QTest::newRow("act numbered, not dated")
        << 0.0 << 500.0 << QStringLiteral("A-1") << false << false << false;
}

void TestAgreement::paidAndComplete()
{
    QFETCH(double, paid);
    QFETCH(double, sum);
    QFETCH(QString, actNumber);
    QFETCH(bool, actDated);
    QFETCH(bool, paidFlag);
    QFETCH(bool, completeFlag);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(
        f, office,
        {{"Cust_TypeUser", 1},
         {"Cust_People", office.director},
         {"Sum_Full", sum},
         {"Payment_Sum", paid},
         {"Akt_Num", actNumber},
         {"Akt_Date", actDated ? QVariant(QDate(2024, 5, 2).startOfDay()) : nullDate()}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) { save(editor); });
    QCOMPARE(agreementValue(f, QStringLiteral("fPay"), id).toInt() == 1, paidFlag);
    QCOMPARE(agreementValue(f, QStringLiteral("fComplite"), id).toInt() == 1, completeFlag);
    // Neither flag is ever cleared by the save.
    if (!paidFlag) {
        // Both flags are set directly in the table, and the journal is refreshed so the editor
        // opens on them. The second save must leave them at 1 even though the sums do not call for
        // them.
        f.db->exec(QStringLiteral("UPDATE Agreement SET fPay = 1, fComplite = 1"));
        f.dm1->QbAgreement->Refresh();
        QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
        openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) { save(editor); });
        QCOMPARE(agreementValue(f, QStringLiteral("fPay"), id).toInt(), 1);
        QCOMPARE(agreementValue(f, QStringLiteral("fComplite"), id).toInt(), 1);
    }
}

void TestAgreement::handoverDateFromThePayment()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // The payment is 10 days old and the term is 15 days, so with the setting on, the handover
    // date is the payment date plus 15, which is today plus 5.
    const QDate paid = QDate::currentDate().addDays(-10);
    const int id = addAgreement(f, office,
                                {{"Cust_TypeUser", 1},
                                 {"Cust_People", office.director},
                                 {"Termin", 15},
                                 {"Payment_Date", paid.startOfDay()},
                                 {"Termin_Date", QDate(2020, 1, 1).startOfDay()}});
    f.start();
    QCheckBox* automatic = Setup().cbTermin_Date;
    const bool was = automatic->isChecked();
    automatic->setChecked(true);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.datePair(QStringLiteral("Termin_Date"))->check->setChecked(false);
        save(editor);
    });
    // The old 2020 date is replaced, because the user unticked the date and the setting fills it
    // in from the payment.
    QCOMPARE(agreementValue(f, QStringLiteral("Termin_Date"), id).toDate(),
             QDate::currentDate().addDays(5));
    // Without the setting an unticked date stays empty.
    automatic->setChecked(false);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.datePair(QStringLiteral("Termin_Date"))->check->setChecked(false);
        save(editor);
    });
    QVERIFY(agreementValue(f, QStringLiteral("Termin_Date"), id).isNull());
    automatic->setChecked(was);
}

// The discount gives the agreed price, the agreed price the discount, and a
// VAT-paying executor the VAT a gross price holds.
void TestAgreement::discountAndVat_data()
{
    QTest::addColumn<bool>("executor");
    QTest::addColumn<bool>("paysVat");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("full");
    QTest::addColumn<QString>("discount"); // typed into the discount box, or empty
    QTest::addColumn<QString>("real");     // typed into the agreed price, or empty
    QTest::addColumn<bool>("button");      // "Розрахувати ПДВ" pressed at the end
    QTest::addColumn<QVariant>("wantReal");
    QTest::addColumn<QVariant>("wantVat");
    QTest::addColumn<QString>("wantDiscount");
    const QVariant none;
    // A 10% discount of 1000 gives 900. With VAT included in the gross price at 20%, the VAT is a
    // sixth: 900 / 6 = 150.
    QTest::newRow("discount 10 of 1000")
        << true << true << "20" << 1000.0 << "10"
        << "" << false << QVariant(900.0) << QVariant(150.0) << "10";
    // An agreed price of 850 of 1000 shows a discount of 15. The VAT is 850 × 20 / 120 = 141.666…,
    // rounded to 141.67.
    QTest::newRow("agreed price 850 of 1000")
        << true << true << "20" << 1000.0 << ""
        << "850" << false << QVariant(850.0) << QVariant(141.67) << "15";
    // The executor pays no VAT and the button is pressed. 2575 / 6 = 429.1666…, which gives
    // 429.17.
    QTest::newRow("VAT of 2575: a sixth, to the kopeck")
        << true << false << "20" << 2575.0 << ""
        << "" << true << none << QVariant(429.17) << "";
    // 1234.56 × 0.93 = 1148.1408, kept to the kopeck as 1148.14. The firm pays no VAT and the
    // button is not pressed, so no VAT is written.
    QTest::newRow("discount 7 of 1234.56") << true << false << "20" << 1234.56 << "7"
                                           << "" << false << QVariant(1148.14) << none << "7";
    // 0.33 / 6 = 0.055, exactly half a kopeck, which rounds up to 0.06.
    QTest::newRow("half a kopeck of VAT") << true << false << "20" << 0.33 << ""
                                          << "" << true << none << QVariant(0.06) << "";
    QTest::newRow("no agreed price: VAT of the estimate")
        << true << false << "20" << 1200.0 << ""
        << "" << true << none << QVariant(200.0) << "";
    QTest::newRow("no sums: no VAT") << true << false << "20" << 0.0 << ""
                                     << "" << true << none << none << "";
    // At a rate of 13 the gross share is 13 / 113: 1000 × 13 / 113 = 115.044…, which gives 115.04.
    // The agreed price equals the full sum, so the discount shows "0".
    QTest::newRow("rate 13") << true << true << "13" << 1000.0 << ""
                             << "1000" << false << QVariant(1000.0) << QVariant(115.04) << "0";
    QTest::newRow("executor pays no VAT") << true << false << "20" << 1000.0 << "10"
                                          << "" << false << QVariant(900.0) << none << "10";
    QTest::newRow("no executor") << false << true << "20" << 1000.0 << "5"
                                 << "" << false << QVariant(950.0) << none << "5";
    // A discount that is not a number leaves the agreed price null and keeps the text "x" in the
    // box.
    QTest::newRow("a discount that is no number") << true << true << "20" << 1000.0 << "x"
                                                  << "" << false << none << none << "x";
}

void TestAgreement::discountAndVat()
{
    QFETCH(bool, executor);
    QFETCH(bool, paysVat);
    QFETCH(QString, rate);
    QFETCH(double, full);
    QFETCH(QString, discount);
    QFETCH(QString, real);
    QFETCH(bool, button);
    QFETCH(QVariant, wantReal);
    QFETCH(QVariant, wantVat);
    QFETCH(QString, wantDiscount);
    JournalFixture f;
    Office office;
    office.seed(f, paysVat);
    f.start();
    StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), rate);
    // The scope guard puts the machine's rate back to 20 when the test function returns, including
    // when an assertion returns early.
    const auto usualRate = qScopeGuard([] {
        StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    DialogScript script;
    QVariant gotReal, gotVat;
    QString gotDiscount;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        if (executor)
            chooseExecutor(editor);
        else
            DM1()->QbAgreement->FieldByName(QStringLiteral("Reg_Firm")).Clear();
        // The sum is typed with a decimal comma, the way a user types it: 1234.56 becomes
        // "1234,56".
        if (full > 0)
            typeSum(editor.dbSum_Full, QString::number(full).replace(u'.', u','));
        if (!discount.isEmpty())
            type(editor.cbPercent, discount);
        if (!real.isEmpty())
            typeSum(editor.dbSum_Real, real);
        if (button)
            QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        gotReal = record.FieldByName(QStringLiteral("Sum_Real")).Value();
        gotVat = record.FieldByName(QStringLiteral("Sum_PDV")).Value();
        gotDiscount = editor.cbPercent->currentText();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished()); // no SQL error without an executor
    // The amounts to the kopeck, exactly.
    const auto exactly = [](const QVariant& got, const QVariant& want) {
        // Amounts are compared with ==, not with a tolerance. They count as equal only if the
        // editor rounded each one to the very double of its kopeck value. A null must match a
        // null.
        return got.isNull() == want.isNull() &&
               (want.isNull() || got.toDouble() == want.toDouble());
    };
    QVERIFY2(exactly(gotReal, wantReal), qPrintable(QString::number(gotReal.toDouble(), 'g', 17)));
    QVERIFY2(exactly(gotVat, wantVat), qPrintable(QString::number(gotVat.toDouble(), 'g', 17)));
    QCOMPARE(gotDiscount, wantDiscount);
}

void TestAgreement::amountsSavedToTheKopeck_data()
{
    QTest::addColumn<QString>("full");     // typed into "Сума за кошторисом"
    QTest::addColumn<QString>("discount"); // typed into "Знижка, %", or empty
    QTest::addColumn<QVariant>("wantFull");
    QTest::addColumn<QVariant>("wantReal");
    QTest::addColumn<QVariant>("wantVat");
    const QVariant none;
    // 2575 / 6 = 429.1666…, which is saved as 429.17. With no discount typed, Sum_Real stays null.
    QTest::newRow("VAT a sixth of 2575") << "2575"
                                         << "" << QVariant(2575.0) << none << QVariant(429.17);
    QTest::newRow("discount 7 of 1234,56")
        << "1234,56"
        << "7" << QVariant(1234.56) << QVariant(1148.14) << QVariant(191.36);
    // 1000.005 is kept to the kopeck as 1000.01, and its VAT is 1000.01 / 6 = 166.668…, which
    // gives 166.67.
    QTest::newRow("typed beyond the kopeck") << "1000,005"
                                             << "" << QVariant(1000.01) << none << QVariant(166.67);
    // -100.005 is rounded away from zero to -100.01, the mirror image of the positive case. A
    // negative sum gets no VAT.
    QTest::newRow("negative, beyond the kopeck") << "-100,005"
                                                 << "" << QVariant(-100.01) << none << none;
    // 832.4 has no exact binary value. It must still read back as the double 832.40, and its VAT
    // is 832.4 / 6 = 138.733…, which gives 138.73.
    QTest::newRow("a binary sum typed") << "832,4"
                                        << "" << QVariant(832.40) << none << QVariant(138.73);
}

// The user edits an agreement: types the estimate total, a discount, asks
// for the VAT and saves. What the database holds is the amounts to the
// kopeck, exactly, a negative one rounded as a positive one.
void TestAgreement::amountsSavedToTheKopeck()
{
    QFETCH(QString, full);
    QFETCH(QString, discount);
    QFETCH(QVariant, wantFull);
    QFETCH(QVariant, wantReal);
    QFETCH(QVariant, wantVat);
    JournalFixture f;
    Office office;
    office.seed(f, true);
    const int person = f.insert(
        QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES (?, ?)"),
        {QStringLiteral("Сидоренко"), QStringLiteral("1112223334")}, QStringLiteral("ID_People"));
    const int id = addAgreement(f, office,
                                {{"Score_Num", QStringLiteral("5/26")},
                                 {"Cust_TypeUser", 1},
                                 {"Cust_People", person},
                                 {"Cust_Name", QStringLiteral("Сидоренко")}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        typeSum(editor.dbSum_Full, full);
        if (!discount.isEmpty())
            type(editor.cbPercent, discount);
        QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        save(editor);
    });
    QVERIFY(script->finished());
    for (const auto& [column, want] :
         {std::pair{"Sum_Full", wantFull}, std::pair{"Sum_Real", wantReal},
          std::pair{"Sum_PDV", wantVat}}) {
        const QVariant saved = agreementValue(f, QString::fromLatin1(column), id);
        QVERIFY2(saved.isNull() == want.isNull() &&
                     (want.isNull() || saved.toDouble() == want.toDouble()),
                 qPrintable(QStringLiteral("%1 = %2").arg(
                     QString::fromLatin1(column), QString::number(saved.toDouble(), 'g', 17))));
    }
}

// The user types the estimate total and asks for the VAT: the footer shows
// both as amounts, two decimals and thousands grouped.
void TestAgreement::footerShowsAmounts()
{
    JournalFixture f;
    Office office;
    office.seed(f, true);
    f.start();
    DialogScript script;
    QString vat, total;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        typeSum(editor.dbSum_Full, QStringLiteral("2575"));
        QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        vat = editor.dbFootPDV->text();
        total = editor.dbFootSumm->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // Comma as the decimal sign, two decimals.
    QCOMPARE(vat, QStringLiteral("429,17"));
    // The thousands are grouped with a no-break space (U+00A0), and the decimals are padded: 2575
    // is shown as "2 575,00".
    QCOMPARE(total, QStringLiteral("2\u00A0575,00"));
}

void TestAgreement::advanceShare()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QStringList shown;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        typeSum(editor.dbSum_Full, QStringLiteral("800"));
        typeSum(editor.dbSum_Before, QStringLiteral("200"));
        // With no agreed price, the advance is a share of the full sum: 200 of 800 is 25%.
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Real, QStringLiteral("600"));
        typeSum(editor.dbSum_Before, QStringLiteral("200"));
        // Once an agreed price is typed it becomes the base: 200 of 600 is 33.33…%, shown as
        // "33,33%".
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Before, QStringLiteral("0"));
        // A zero advance shows no share at all.
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Full, QStringLiteral("0"));
        typeSum(editor.dbSum_Real, QStringLiteral("0"));
        typeSum(editor.dbSum_Before, QStringLiteral("100"));
        // With both sums zero there is nothing to divide by, so no share is shown even for an
        // advance of 100.
        shown << editor.lbSum_Before->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(shown, (QStringList{QStringLiteral("(25%)"), QStringLiteral("(33,33%)"), QString(),
                                 QString()}));
}

// Numbering by the internal key, in the three-part layout: the newest key 41,
// the act of 05.03.2008 and department 07 give 42/03/07.
void TestAgreement::numbersByKey()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    numberByKey(f, office);
    f.start();
    DialogScript script;
    QStringList numbers;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        const DatePair& act = *editor.datePair(QStringLiteral("Akt_Date"));
        act.check->setChecked(true);
        act.picker->setDate(QDate(2008, 3, 5));
        // SpeedButton6 numbers the act. It takes the month from the act's date (03) even though it
        // then sets the date to today.
        QTest::mouseClick(editor.SpeedButton6, Qt::LeftButton);
        numbers << DM1()->QbAgreement->FieldByName(QStringLiteral("Akt_Num")).AsString();
        // The act button ends with today as the act's date.
        numbers << act.picker->date().toString(Qt::ISODate);
        // With the layout turned off, the contract button gives the bare running number from the
        // same key: 41 + 1 = 42.
        f.settings->cbFormatScore = false;
        retype(editor.dbAgreement_Num, QString());
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        numbers << DM1()->QbAgreement->FieldByName(QStringLiteral("Agreement_Num")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(numbers,
             (QStringList{QStringLiteral("42/03/07"), QDate::currentDate().toString(Qt::ISODate),
                          QStringLiteral("42")}));
}

// Numbering by the kind of number: from the newest agreement (by key) that
// has one; the first number of a kind is 1; blanks are no number.
void TestAgreement::numbersByKind_data()
{
    QTest::addColumn<QStringList>(
        "earlier"); // contract numbers of earlier agreements, oldest first
    QTest::addColumn<bool>("layout");
    QTest::addColumn<QString>("want");
    // Only the newest agreement counts, not the largest number. Its "Д-0099" becomes "Д-0100",
    // keeping the prefix and the four-digit width.
    QTest::newRow("next of the newest")
        << QStringList{"Д-0120", "Д-0099"} << false << QStringLiteral("Д-0100");
    // The newest agreements hold NULL and blanks, so the search goes back to "7" and gives 8.
    QTest::newRow("the newest with a number")
        << QStringList{"7", "", "  "} << false << QStringLiteral("8");
    QTest::newRow("the first is 1") << QStringList{"", ""} << false << QStringLiteral("1");
    QTest::newRow("none at all") << QStringList{} << false << QStringLiteral("1");
    // Running number 12 + 1 = 13. The month is 03 from the contract date of 2024-03-11 and the
    // department is 07. The earlier number's month and department are not used.
    QTest::newRow("layout: running number, month, department")
        << QStringList{"12/01/05"} << true << QStringLiteral("13/03/07");
    QTest::newRow("layout: the first") << QStringList{} << true << QStringLiteral("1/03/07");
}

void TestAgreement::numbersByKind()
{
    QFETCH(QStringList, earlier);
    QFETCH(bool, layout);
    QFETCH(QString, want);
    JournalFixture f;
    Office office;
    office.seed(f);
    for (const QString& number : std::as_const(earlier))
        addAgreement(f, office,
                     {{"Agreement_Num", number.isEmpty() ? nullText() : QVariant(number)}});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = layout;
    f.settings->edUniqueCode = QStringLiteral("07");
    f.start();
    DialogScript script;
    QString made;
    QString actDate;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // A contract number made only of blanks counts as empty, so the button makes a number
        // instead of refusing.
        retype(editor.dbAgreement_Num, QStringLiteral("   "));
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        contract.check->setChecked(true);
        contract.picker->setDate(QDate(2024, 3, 11));
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        made = DM1()->QbAgreement->FieldByName(QStringLiteral("Agreement_Num")).AsString();
        actDate = editor.datePair(QStringLiteral("Akt_Date"))->check->isChecked() ? "ticked" : "";
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(made, want);
    QCOMPARE(actDate, QString()); // the contract button leaves the act's date alone
}

void TestAgreement::filledNumbersStay()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    addAgreement(f, office, {{"Agreement_Num", QStringLiteral("5")}});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    DialogScript script;
    QStringList values;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        retype(editor.dbScore_Num, QStringLiteral("R-1"));
        retype(editor.dbAgreement_Num, QStringLiteral("D-1"));
        retype(editor.dbAkt_Num, QStringLiteral("A-1"));
        retype(editor.dbNumber, QStringLiteral("12"));
        // Four acknowledgements are queued, one for each "already has a number" message the four
        // buttons are expected to show.
        script->acknowledge().acknowledge().acknowledge().acknowledge();
        for (QToolButton* button :
             {editor.SpeedButton8, editor.SpeedButton3, editor.SpeedButton6, editor.SpeedButton7})
            QTest::mouseClick(button, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        for (const char* name : {"Score_Num", "Agreement_Num", "Akt_Num", "Number"})
            values << record.FieldByName(QString::fromLatin1(name)).AsString();
        values << (editor.datePair(QStringLiteral("Akt_Date"))->check->isChecked() ? "act dated"
                                                                                   : "no act date");
        // An empty contract date becomes today before the number is made.
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        contract.check->setChecked(false);
        retype(editor.dbAgreement_Num, QString());
        // With the number cleared, the button gives 6, one after the "5" stored earlier. It first
        // fills the unticked contract date with today and ticks it.
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        values << record.FieldByName(QStringLiteral("Agreement_Num")).AsString()
               << contract.picker->date().toString(Qt::ISODate)
               << (contract.check->isChecked() ? "ticked" : "unticked");
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().mid(1),
             (QStringList{QStringLiteral("Рахунок вже має номер !"),
                          QStringLiteral("Договір вже має номер !"),
                          QStringLiteral("Акт вже має номер !"),
                          QStringLiteral("Договор уже имеет номер !")}));
    // All four typed numbers survive their buttons. The act's date ends up ticked after the act
    // button was pressed, even though that button refused to number.
    QCOMPARE(values, (QStringList{"R-1", "D-1", "A-1", "12", "act dated", "6",
                                  QDate::currentDate().toString(Qt::ISODate), "ticked"}));
}

void TestAgreement::registrationNumber_data()
{
    QTest::addColumn<QVariantList>("numbers"); // of earlier agreements, any firm
    QTest::addColumn<int>("want");
    QTest::newRow("no agreements") << QVariantList{} << 1;
    QTest::newRow("only empty or 0") << QVariantList{QVariant(), 0} << 1;
    // Index 0 goes to the office's firm (3) and index 1 to the other firm (11). The number made is
    // the largest over all firms plus one: 11 + 1 = 12.
    QTest::newRow("the largest of every firm") << QVariantList{3, 11, QVariant()} << 12;
}

void TestAgreement::registrationNumber()
{
    QFETCH(QVariantList, numbers);
    QFETCH(int, want);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int other = f.addFirm(QStringLiteral("ПП Інший"));
    // i % 2 alternates between the two firms. A null entry is bound as a typed integer NULL, so it
    // counts as no number.
    for (int i = 0; i < numbers.size(); ++i)
        f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number) VALUES (?, ?)"),
                 {i % 2 ? other : office.firm, numbers[i].isNull() ? nullInt() : numbers[i]},
                 QStringLiteral("ID_Agreement"));
    f.start();
    DialogScript script;
    int made = 0;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        retype(editor.dbNumber, QString());
        QTest::mouseClick(editor.SpeedButton7, Qt::LeftButton);
        made = DM1()->QbAgreement->FieldByName(QStringLiteral("Number")).AsInteger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(made, want);
}

// Two workstations press a numbering button at once and get the same number;
// the one that saves second takes the next free number.
void TestAgreement::valuesWrittenWhileOpenStay_data()
{
    QTest::addColumn<bool>("markedBefore"); // the record shows the print mark when opened
    QTest::addColumn<QString>("writer");    // "here", "another workstation" or "" (none)
    QTest::addColumn<int>("clicks");        // clicks on "Віддруковано" before the save
    QTest::addColumn<bool>("markedAfter");
    // Rows without clicks keep whatever mark the database holds at save time. A click applies the
    // user's change to the mark the editor showed when it opened: from unmarked to marked, or from
    // marked to cleared.
    QTest::newRow("marked here while open") << false << "here" << 0 << true;
    QTest::newRow("marked by another workstation while open")
        << false << "another workstation" << 0 << true;
    QTest::newRow("marked here, then the user marks it too") << false << "here" << 1 << true;
    QTest::newRow("the user marks it") << false << "" << 1 << true;
    QTest::newRow("the user unmarks it") << true << "" << 1 << false;
    // The user's click to unmark wins over the mark another workstation wrote, because the user
    // changed the value in the editor.
    QTest::newRow("the user unmarks it while another marks it")
        << true << "another workstation" << 1 << false;
    QTest::newRow("nobody touches it") << true << "" << 0 << true;
}

// What this or another workstation writes into an agreement while its editor
// is open (the print mark of a printed document, a payment's date) stays when
// the editor saves: the save writes back only what the user changed there.
void TestAgreement::valuesWrittenWhileOpenStay()
{
    QFETCH(bool, markedBefore);
    QFETCH(QString, writer);
    QFETCH(int, clicks);
    QFETCH(bool, markedAfter);
    JournalFixture f;
    Office office;
    office.seed(f);
    const QDateTime paid(QDate(2024, 4, 2), QTime());
    const int id = addAgreement(f, office,
                                {{"Score_Num", QStringLiteral("5")},
                                 {"Cust_TypeUser", 1},
                                 {"Cust_People", office.director},
                                 {"Cust_Name", QStringLiteral("Коваль")},
                                 {"Flag", markedBefore ? QVariant(TDM1::PrintMark()) : nullText()},
                                 {"Sum_Full", 1000.0}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        const QVariant mark = writer.isEmpty() ? QVariant() : QVariant(TDM1::PrintMark());
        if (writer == QLatin1String("here")) {
            // As printing a document does: the journal's row takes the mark.
            f.dm1->MarkAgreementPrinted(QStringLiteral("Счёт.fr3"));
            f.dm1->WriteAgreementRow(id, [&](Dataset& row) {
                row.FieldByName(QStringLiteral("Payment_Date")).setAsDateTime(paid);
            });
        } else if (!writer.isEmpty()) {
            // A direct UPDATE through the fixture's own connection acts as the other workstation.
            // It writes the mark and the payment date together.
            f.db->exec(QStringLiteral("UPDATE Agreement SET Flag = ?, Payment_Date = ? WHERE "
                                      "ID_Agreement = ?"),
                       {mark, paid, id});
        }
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(editor.tbPrinted, Qt::LeftButton);
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Full, QStringLiteral("1200"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Full"), id).toDouble(), 1200.0);
    // Flag is compared with the print mark as text, so a null and an empty string both count as
    // unmarked.
    QCOMPARE(text(agreementValue(f, QStringLiteral("Flag"), id)) == TDM1::PrintMark(), markedAfter);
    if (!writer.isEmpty())
        QCOMPARE(agreementValue(f, QStringLiteral("Payment_Date"), id).toDateTime(), paid);
}

void TestAgreement::twoWorkstationsPressAtOnce()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // The newest contract number is 4 and the newest registration number is 4, so both buttons are
    // expected to give 5.
    addAgreement(f, office, {{"Agreement_Num", QStringLiteral("4")}, {"Number", 4}});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    DialogScript script;
    QStringList pressed;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QString(), QStringLiteral("Мельник"));
        editor.PageControl1->setCurrentIndex(0);
        retype(editor.dbScore_Num, QStringLiteral("M-1"));
        retype(editor.dbAgreement_Num, QString());
        retype(editor.dbNumber, QString());
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton7, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        pressed << record.FieldByName(QStringLiteral("Agreement_Num")).AsString()
                << record.FieldByName(QStringLiteral("Number")).AsString();
        {
            // The other workstation pressed too, got the same numbers and saved first.
            auto other = Connection::open(f.params);
            // A second connection works out the next contract number the same way and gets 5 too.
            // It inserts its agreement with 5 and Number 5 and closes when the block ends, all
            // before this workstation saves.
            const QString theirs = JournalNumbers::nextDocumentNumber(
                *other, DocumentNumber::Agreement, QStringLiteral("01.03.2024"), *f.settings);
            pressed << theirs;
            other->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Agreement_Num, Number) "
                                       "VALUES (?, ?, ?)"),
                        {office.firm, theirs, 5});
        }
        save(editor);
    });
    QVERIFY(script->finished());
    // The three 5s are the contract number and the registration number pressed here, and the
    // contract number the other connection got.
    QCOMPARE(pressed, (QStringList{"5", "5", "5"}));
    QCOMPARE(agreementValue(f, QStringLiteral("Agreement_Num"),
                            f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE "
                                                   "Cust_Name = ?"),
                                    {QStringLiteral("Мельник")})
                                .toInt())
                 .toString(),
             QStringLiteral("6"));
    // One row per registration number, so the save here moved from the taken 5 to 6, as it did for
    // the contract number.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Number = 5")), 1);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Number = 6")), 1);
}

// Another workstation holds the write lock (in a process of its own) while
// the user saves a new agreement: the save is refused with the message in
// words within the wait the settings give, the form stays open with what
// was typed and nothing is written; once the other has committed, the same
// button saves what was typed.
void TestAgreement::saveWaitsForAnotherWorkstation()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // The lock wait is set to 1 second before the start. The refusal text says "1 с".
    StartupFixture::setMachineValue(QStringLiteral("LockWait"), QStringLiteral("1"));
    f.start();
    const QStringList before = rowCounts(f);
    // A separate process opens its own connection and holds the write lock until the test sends
    // "commit".
    TestSupport::HolderProcess other(f.params);
    QVERIFY(other.locked());
    DialogScript script;
    QStringList afterRefusal, typed;
    int result = -1;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QStringLiteral("9988776655"), QStringLiteral("Бондар"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Поділ"));
        script->answer(mrOk); // the refusal
        save(editor);
        afterRefusal = rowCounts(f);
        result = editor.result();
        typed << editor.edUserCode->text() << editor.cbUserName->text()
              << editor.cbTypeAgreement->toPlainText();
        // Once the other process has committed, the same save with the same typed values goes
        // through.
        QCOMPARE(other.command(QStringLiteral("commit")), QStringLiteral("committed"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    // Only the start of the message is compared, so any text after it is free.
    QVERIFY2(script->shown().at(1).text.startsWith(
                 QStringLiteral("Інша робоча станція саме записує дані в базу й не закінчила за "
                                "1 с. Нічого не записано; спробуйте ще раз.")),
             qPrintable(script->shown().at(1).text));
    QCOMPARE(afterRefusal, before);
    QCOMPARE(result, 0); // the form stayed open
    QCOMPARE(typed, (QStringList{QStringLiteral("9988776655"), QStringLiteral("Бондар"),
                                 QStringLiteral("Поділ")}));
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {QStringLiteral("Бондар")}), 1);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name")).toString(), QStringLiteral("Бондар"));
}

// The server drops the workstation's connection (an administrator ends the
// session, as a restart does) while the user edits an agreement: the save
// reconnects and writes what was typed, with no message.
void TestAgreement::saveAfterTheServerDroppedTheConnection()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue cannot lose its server");
    JournalFixture f;
    Office office;
    const int id = startOnAgreement(f, office, {{"Sum_Real", 500.0}, {"Cust_TypeUser", 1}});
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        namePerson(editor, QStringLiteral("1112223334"), QStringLiteral("Сидоренко"));
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Real, QStringLiteral("700"));
        // Ends every other session of the test database, the editor's connection included. The
        // fixture's own connection is kept through pg_backend_pid(), so it can still read the
        // results.
        f.db->query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                   "datname = current_database() AND pid <> pg_backend_pid()"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Real"), id).toDouble(), 700.0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name"), id).toString(),
             QStringLiteral("Сидоренко"));
    QCOMPARE(f.count(QStringLiteral("People WHERE Taxcode = ?"), {QStringLiteral("1112223334")}),
             1);
    // A generation of 1 means the save reconnected exactly once.
    QCOMPARE(f.dm2->connection().generation(), quint64(1));
}

void TestAgreement::customerAddedAfterStartIsNotDuplicated_data()
{
    QTest::addColumn<bool>("firm");
    QTest::newRow("person by tax code") << false;
    QTest::newRow("firm by its code") << true;
}

// This workstation has started when another saves a customer with code X;
// the user types X (the editor shows the other's person), saves, and the
// agreement points to that row: the directory holds one row with code X.
void TestAgreement::customerAddedAfterStartIsNotDuplicated()
{
    QFETCH(bool, firm);
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    const QString table = firm ? QStringLiteral("Firm") : QStringLiteral("People");
    const QString codeColumn = firm ? QStringLiteral("ID_Code") : QStringLiteral("Taxcode");
    const QString code = firm ? QStringLiteral("40007000") : QStringLiteral("3344556677");
    const QString name = firm ? QStringLiteral("ТОВ \"Обрій\"") : QStringLiteral("Гнатюк Мар'яна");
    // The row is inserted after f.start(), so the journal loaded its lists without it. Only the
    // save's own lookup can find it.
    const int theirs = f.insert(
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
            .arg(table, codeColumn, firm ? QStringLiteral("Name_Who") : QStringLiteral("Family")),
        {code, name}, firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People"));
    DialogScript script;
    QString shown;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        choose(editor.dbCust_TypeUser,
               firm ? QStringLiteral("Юридична особа") : QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, code);
        shown = editor.cbUserName->text();
        // Typing the person's tax code fills in the other workstation's name. For a firm the name
        // may stay empty, and then it is typed. Either way the save must reuse the existing row.
        if (shown.isEmpty())
            retype(editor.cbUserName, name);
        save(editor);
    });
    QVERIFY(script->finished());
    if (!firm)
        QCOMPARE(shown, name);
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, codeColumn), {code}), 1);
    QCOMPARE(agreementValue(f, firm ? QStringLiteral("Cust_Firm") : QStringLiteral("Cust_People"))
                 .toInt(),
             theirs);
}

VORN_DB_TEST_MAIN(TestAgreement)
#include "tst_agreement.moc"
