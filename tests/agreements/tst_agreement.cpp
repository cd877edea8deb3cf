#include "tst_agreement.h"

void TestAgreement::newAgreementForAPerson()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QString caption;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        caption = editor.windowTitle();
        chooseExecutor(editor);
        choose(editor.cbReg_People, QStringLiteral("Коваль"));
        choose(editor.cbReg_Writeing, QStringLiteral("Дем'яненко"));
        namePerson(editor, QStringLiteral("2233445566"), QStringLiteral("Дем'янчук Олена"),
                   QStringLiteral("м. Бровари, вул. Київська, 5"));
        retype(editor.edFamily2, QStringLiteral("Дем'янчук Олені"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Винесення меж в натуру"));
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Full, QStringLiteral("1500"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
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
    QCOMPARE(f.events().size(), 1);
    QVERIFY2(f.events().first().startsWith(QStringLiteral("agreement 1 ")),
             qPrintable(f.events().first()));
    QCOMPARE(f.dm1->QbAgreement->State(), DatasetState::Browse);
}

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
        retype(editor.edPeopleCode, QStringLiteral("3001002003"));
        retype(editor.edPeopleFamily, QStringLiteral("О'Коннор Марія"));
        QTest::mouseClick(editor.SpeedButton5, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton9, Qt::LeftButton);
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
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_Bank FROM BankScore WHERE ID_BankScore = ?"), {account})
            .toInt(),
        380805);
}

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
        script->answer(mrOk);
        save(editor);
        result = editor.result();
        state = DM1()->QbAgreement->State();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().at(1).text,
             QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Виконавець\" та "
                            "\"Замовник\" !"));
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QCOMPARE(result, 0); // the form stayed open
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
        retype(editor.dbScore_Num, QString());
        script->answer(mrOk); // the conversion error
        save(editor);
        afterFailure = rowCounts(f);
        QCOMPARE(editor.result(), 0);
        // With a number typed the same save goes through, writing the person once.
        editor.PageControl1->setCurrentIndex(0);
        retype(editor.dbScore_Num, QStringLiteral("B-7"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QCOMPARE(afterFailure, before);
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
        QCOMPARE(editor.cbPercent->currentText(), QStringLiteral("15"));
        QCOMPARE(editor.lbSum_Before->text(), QStringLiteral("(50%)"));
        QCOMPARE(editor.cbReg_People->currentText(), QStringLiteral("Дем'яненко"));
        QCOMPARE(editor.cbReg_People->count(), 2);
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        QVERIFY(contract.check->isChecked());
        QCOMPARE(contract.picker->date(), QDate(2024, 3, 5));
        const DatePair& act = *editor.datePair(QStringLiteral("Akt_Date"));
        QVERIFY(!act.check->isChecked());
        QVERIFY(!act.picker->isEnabled());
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
    QVERIFY(agreementValue(f, QStringLiteral("Score_Date"), id).isNull());
    QCOMPARE(agreementValue(f, QStringLiteral("Agreement_Date"), id).toDateTime(), contracted);
    QCOMPARE(agreementValue(f, QStringLiteral("Akt_Date"), id).toDate(), QDate(2024, 4, 2));
    QCOMPARE(text(agreementValue(f, QStringLiteral("Flag"), id)), QString());
    QCOMPARE(agreementValue(f, QStringLiteral("Score_Num"), id).toString(),
             QStringLiteral("17/03/00"));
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
        editor.reject();
    });
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Real"), id).toDouble(), 500.0);
    QCOMPARE(NewAgreement().Hint, QStringLiteral("Cancel"));
}

VORN_DB_TEST_MAIN(TestAgreement)
