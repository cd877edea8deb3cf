#include "tst_agreement_pages.h"

namespace {

// What the editor showed when the main window opened it.
struct Opened
{
    QString mode;
    QString caption;
    int key = 0;
};

std::function<int(QDialog&)> noteAndCancel(Opened& opened)
{
    return [&opened](QDialog& form) {
        auto& editor = static_cast<TNewAgreement&>(form);
        opened.mode = editor.Hint;
        opened.caption = editor.windowTitle();
        opened.key = DM1()->QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        return editor.result();
    };
}

// The office's customer firm "ТОВ Нива" with a staff member and an account.
struct CustomerFirm
{
    int firm = 0;
    int head = 0;
    int account = 0;

    void seed(JournalFixture& f)
    {
        firm = f.addFirm(QStringLiteral("ТОВ Нива"), QStringLiteral("40004000"));
        head = f.insert(
            QStringLiteral("INSERT INTO People (Family, Taxcode, Family2) VALUES "
                           "(?, ?, ?)"),
            {QStringLiteral("Шевчук"), QStringLiteral("2020202020"), QStringLiteral("Шевчуку")},
            QStringLiteral("ID_People"));
        f.db->exec(QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name, Name3) VALUES "
                                  "(5, ?, ?)"),
                   {QStringLiteral("директор"), QStringLiteral("директора")});
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_People, ID_Firm, ID_TypeWorking, "
                                  "DateIn) VALUES (?, ?, 5, ?)"),
                   {head, firm, QDate(2015, 1, 1)});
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
    JournalFixture f;
    Office office;
    CustomerFirm customer;

    FirmJournal()
    {
        office.seed(f);
        customer.seed(f);
        f.start();
    }
};

} // namespace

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
    script->modal(noteAndCancel(created)).modal(noteAndCancel(clicked));
    w->command(QStringLiteral("mScoreNew"))->trigger();
    doubleClickGrid(w->DBGridAgreement); // an empty list: a new agreement
    QVERIFY(script->finished());
    QCOMPARE(created.mode, QStringLiteral("New"));
    QCOMPARE(created.caption,
             QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
    QCOMPARE(clicked.mode, QStringLiteral("New"));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
    QVERIFY(w.list().IsEmpty());

    const int id =
        f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num) VALUES (?, ?)"),
                 {office.firm, QStringLiteral("3/24")}, QStringLiteral("ID_Agreement"));
    w->RefreshAgreements(0);
    Opened changed, doubleClicked, fromPopup;
    script->modal(noteAndCancel(changed))
        .modal(noteAndCancel(doubleClicked))
        .modal(noteAndCancel(fromPopup));
    w->command(QStringLiteral("mScoreEdit"))->trigger();
    doubleClickGrid(w->DBGridAgreement);
    w->command(QStringLiteral("nScoreEdit"))->trigger();
    QVERIFY(script->finished());
    for (const Opened* opened : {&changed, &doubleClicked, &fromPopup}) {
        QCOMPARE(opened->mode, QStringLiteral("Edit"));
        QCOMPARE(opened->key, id);
    }
    QCOMPARE(changed.caption,
             QStringLiteral("Зміна існуючого рахунку та угоди на виконання послуг"));
    QCOMPARE(w->mScore->title(), QStringLiteral("Рахунки та угоди"));
    QStringList popup;
    for (QAction* action : w->PopupAgreement->actions())
        popup.append(action->objectName());
    QVERIFY(popup.contains(QStringLiteral("nScoreEdit")));
    w.stop();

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
        choose(editor.dbCust_TypeUser, QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.cbUserName, QStringLiteral("коваль"));
        script->modal(pickRow(
            [&] {
                shownFirst = DM1()->QbPeople->FieldByName(QStringLiteral("Family")).AsString();
                DM1()->QbPeople->Locate(QStringLiteral("ID_People"), office.accountant);
            },
            &listMode));
        QTest::mouseClick(editor.sbListUsers, Qt::LeftButton);
        seen << editor.cbUserName->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_Name")).AsString();
        // A list closed without a pick changes nothing.
        script->modal(closeList());
        QTest::mouseClick(editor.sbListUsers, Qt::LeftButton);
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
        chooseExecutor(editor);
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(listMode, QStringLiteral("Select"));
    QCOMPARE(shownFirst, QStringLiteral("Коваль"));
    QCOMPARE(seen,
             (QStringList{"Дем'яненко", "Дем'яненко", "Дем'яненко", "ТОВ Нива", "40004000",
                          "Шевчук", "директор", "директора", "260077", "351005", "Укрсиббанк"}));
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
    f.insert(QStringLiteral("INSERT INTO TypeAgreement (Name) VALUES (?)"),
             {QStringLiteral("Поділ земельної ділянки")}, QStringLiteral("ID_TypeAgreement"));
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (9, ?)"),
               {QStringLiteral("Топографічна зйомка")});
    f.start();
    DialogScript script;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(1);
        script->modal(pickRow(
            [&] { DM1()->QbPeople->Locate(QStringLiteral("ID_People"), office.accountant); }));
        QTest::mouseClick(editor.sbListWorking, Qt::LeftButton);
        seen << editor.edPeopleFamily->text()
             << DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).AsString();
        retype(editor.edBankScore, QStringLiteral("2600"));
        script->modal(pickRow([] { DM1()->QbBank->First(); }));
        QTest::mouseClick(editor.sbListBank, Qt::LeftButton);
        seen << editor.edBankMfo->text() << editor.edBankName->text() << editor.edBankScore->text();
        script->modal(pickRow([] { DM2()->TbTypeAgreement->First(); }));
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
    const int other = f.addFirm(QStringLiteral("ПП Межа"));
    f.start();
    DialogScript script;
    QStringList seen;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        script->modal(
            pickRow([&] { DM1()->QbFirm->Locate(QStringLiteral("ID_Firm"), office.firm); }));
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        for (const char* name : {"Reg_Firm", "Reg_Name", "Reg_People", "Reg_BankScore"})
            seen << record.FieldByName(QString::fromLatin1(name)).AsString();
        seen << editor.cbReg_People->currentText() << QString::number(editor.cbReg_People->count())
             << editor.cbReg_Writeing->currentText() << editor.dbReg_Firm->currentText();
        // A firm without staff or account clears them; closing the list keeps all.
        script->modal(pickRow([&] { DM1()->QbFirm->Locate(QStringLiteral("ID_Firm"), other); }));
        QTest::mouseClick(editor.SpeedButton4, Qt::LeftButton);
        seen << record.FieldByName(QStringLiteral("Reg_People")).AsString()
             << record.FieldByName(QStringLiteral("Reg_BankScore")).AsString()
             << QString::number(editor.cbReg_People->count());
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
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // the customer's name shown, or empty
    const QString person = QStringLiteral("Фізична особа");
    const QString firm = QStringLiteral("Юридична особа");
    const auto row = [](const char* title, const QString& kind, const char* name, const char* typed,
                        const char* found) {
        QTest::newRow(title) << kind << QString::fromUtf8(name) << QString::fromUtf8(typed)
                             << QString::fromUtf8(found);
    };
    row("person, 10 characters", person, "", "2020202020", "Шевчук");
    row("person, 9 characters", person, "", "202020202", "");
    row("person, name given", person, "Бойко", "2020202020", "Бойко");
    row("person, injected text", person, "", "' OR 1=1--", "");
    row("person, a wildcard", person, "", "202020202%", "");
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
    const FirmJournal journal;
    DialogScript script;
    QString shown, representative;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, kind);
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.cbUserName, name);
        type(editor.edUserCode, typed);
        shown = editor.cbUserName->text();
        representative = editor.edPeopleFamily->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished()); // no error shown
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
        DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_Firm")).setValue(customer.firm);
        editor.PageControl1->setCurrentIndex(1);
        type(editor.edPeopleCode, QStringLiteral("2020202020"));
        seen << editor.edPeopleFamily->text() << editor.edPeopleFamily2->text();
        type(editor.edBankMfo, QStringLiteral("30000"));
        seen << editor.edBankName->text();
        type(editor.edBankMfo, QStringLiteral("1"));
        seen << editor.edBankName->text();
        type(editor.edBankScore, QStringLiteral("260077"));
        seen << editor.edBankMfo->text() << editor.edBankName->text();
        retype(editor.edWorkingName3, QString());
        editor.cbWorkingName->setFocus();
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
    for (const char* name : {"Дем'янчук", "Демченко", "Дем_ян", "100% Агро"})
        f.addPerson(QString::fromUtf8(name));
    f.start();
    DialogScript script;
    QList<QStringList> offered;
    QStringList seen;
    const auto items = [](const TNewAgreement& editor) {
        QStringList names;
        for (int i = 0; i < editor.lbUserName->count(); ++i)
            names << editor.lbUserName->item(i)->text();
        return names;
    };
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        choose(editor.dbCust_TypeUser, QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        type(editor.cbUserName, QStringLiteral("дем'"));
        offered << items(editor);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        // The mouse away from the box and the list hides it; back over the box shows it.
        QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1),
                         editor.mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&editor, &away);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        const QPointF over = editor.cbUserName->mapToGlobal(QPointF(5, 5));
        QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), over, Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(editor.cbUserName, &back);
        seen << (editor.PanelListUsers->isVisible() ? "shown" : "hidden");
        retype(editor.cbUserName, QStringLiteral("Дем_"));
        offered << items(editor);
        retype(editor.cbUserName, QStringLiteral("100%"));
        offered << items(editor);
        retype(editor.cbUserName, QStringLiteral("дем'"));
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
    QTest::addColumn<QString>("dative"); // typed into the dative box first
    QTest::addColumn<QString>("wantDative");
    QTest::addColumn<QString>("wantGenitive");
    const QString person = QStringLiteral("Фізична особа");
    QTest::newRow("person") << person << "Петренко Іван Петрович"
                            << "" << NamesToDative(QStringLiteral("Петренко Іван Петрович"))
                            << NameToGenitive(QStringLiteral("Петренко Іван Петрович"));
    QTest::newRow("a filled box stays")
        << person << "Петренко Іван Петрович"
        << "Петренку І.П."
        << "Петренку І.П." << NameToGenitive(QStringLiteral("Петренко Іван Петрович"));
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
        QTest::mouseClick(editor.SpeedButton60, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton61, Qt::LeftButton);
        got << editor.edFamily2->text() << editor.edFamily3->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(got, (QStringList{wantDative, wantGenitive}));
}

VORN_DB_TEST_MAIN(TestAgreementPages)
