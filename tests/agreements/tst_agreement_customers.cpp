/*
 * Tests for the agreement editor's customer handling: each test seeds a JournalFixture through
 * Office, adds its own rows, calls f.start(), drives a TNewAgreement through openEditor with a
 * DialogScript, then reads back what the save wrote. Row counts are taken after f.start() and
 * compared after the save, so only the editor's own inserts can change them. The person and firm
 * tests check which existing row the save reuses and that other rows stay untouched. The bank
 * account test checks that a save is either written whole or refused with exactly one message and
 * no new rows.
 */
#include "tst_agreement.h"

// How the save finds a person customer: the key the agreement holds with the
// same surname, the tax code with the same surname, then the surname alone,
// never another person's different tax code.
void TestAgreement::personRules_data()
{
    // Each entry splits on '|' into surname and tax code; an empty tax code is inserted as null,
    // not as an empty string.
    QTest::addColumn<QStringList>("stored"); // "surname|tax code" per person
    // Set straight into Cust_People before the person is named, as if the agreement already held
    // that person.
    QTest::addColumn<int>("held");           // the person the agreement holds; -1 none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Compared against people[found], so it indexes the same order as "stored"; -1 expects exactly
    // one new People row.
    QTest::addColumn<int>("found"); // index of the person found; -1 a new one
    // Stored "Іваненко" is matched by the typed lower-case form, so surname matching ignores
    // letter case.
    QTest::newRow("surname in another letter case")
        << QStringList{"Іваненко|"} << -1 << QString() << QStringLiteral("іваненко") << 0;
    QTest::newRow("apostrophe") << QStringList{"Дем'янюк|"} << -1 << QString()
                                << QStringLiteral("ДЕМ'ЯНЮК") << 0;
    // Two people share the surname, and the typed code picks the one holding it (index 0), not the
    // one with no code.
    QTest::newRow("same tax code, same surname")
        << QStringList{"Іваненко|1111111111", "Іваненко|"} << -1 << QStringLiteral("1111111111")
        << QStringLiteral("Іваненко") << 0;
    // Same surname but a different stored tax code, so a new person is made rather than reusing
    // index 0.
    QTest::newRow("another tax code is someone else")
        << QStringList{"Іваненко|1111111111"} << -1 << QStringLiteral("2222222222")
        << QStringLiteral("Іваненко") << -1;
    // The code matches but the surname does not, so the code alone does not pick the person.
    QTest::newRow("tax code of a person of another surname")
        << QStringList{"Петренко|1111111111"} << -1 << QStringLiteral("1111111111")
        << QStringLiteral("Іваненко") << -1;
    // Both rows have the surname, and the held key (index 1) is chosen over the first row with
    // that surname.
    QTest::newRow("the key held wins over the first of the surname")
        << QStringList{"Іваненко|1111111111", "Іваненко|2222222222"} << 1 << QString()
        << QStringLiteral("Іваненко") << 1;
    // The held person's surname differs from the typed one, so a new person is made and the held
    // row keeps "Іваненко".
    QTest::newRow("the key held with a changed surname")
        << QStringList{"Іваненко|"} << 0 << QString() << QStringLiteral("Іваненко-Бойко") << -1;
    // A stored person with a null tax code is still reused when a code is typed for the same
    // surname.
    QTest::newRow("no tax code stored takes the typed one")
        << QStringList{"Іваненко|"} << -1 << QStringLiteral("3333333333")
        << QStringLiteral("Іваненко") << 0;
    // Quote characters stay part of the surname: no stored row matches, a new person is made, and
    // the text is stored exactly as typed.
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
    for (const QString& entry : std::as_const(stored)) {
        const QStringList parts = entry.split(u'|');
        // The key returned by each insert is kept, so people[i] belongs to stored[i] throughout
        // the checks below.
        people.append(f.insert(QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES (?, ?)"),
                               {parts[0], parts[1].isEmpty() ? nullText() : parts[1]},
                               QStringLiteral("ID_People")));
    }
    f.start();
    const int before = f.count(QStringLiteral("People"));
    DialogScript script;
    // The lambda runs inside the open editor; save() ends the dialog, and script->finished() below
    // confirms the script was used up.
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        // Only data rows with a held person write this field; the others leave the agreement
        // without a customer key.
        if (held >= 0)
            DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_People")).setValue(people[held]);
        namePerson(editor, code, name);
        save(editor);
    });
    QVERIFY(script->finished());
    const int customer = agreementValue(f, QStringLiteral("Cust_People")).toInt();
    // For a new person, the customer must be none of the seeded keys and the table must grow by
    // exactly one.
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
    // Every stored person except the one found must keep its surname and tax code; text() is
    // compared with the stored part, which is empty where null was inserted.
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
    // The code, name and representative are typed on the customer page; the seeded firm is "ТОВ
    // \"Нива\"" with code 40004000.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("representative");
    // Three entries in the order they are typed: account into edBankScore, MFO into edBankMfo,
    // bank name into edBankName.
    QTest::addColumn<QStringList>("bank"); // account, MFO, bank name
    QTest::addColumn<bool>("sameFirm");
    QTest::addColumn<bool>("withRepresentative");
    QTest::addColumn<bool>("withAccount");
    // Shared by the first two rows, which expect an account to be written with it.
    const QStringList bank{"26007", "351005", "Укрсиббанк"};
    // The code finds the seeded firm although the name differs, and the firm's Name_Who becomes
    // the typed "Нива-2".
    QTest::newRow("found by code, the name overwritten")
        << QStringLiteral("40004000") << QStringLiteral("ТОВ \"Нива-2\"") << QString() << bank
        << true << false << true;
    // No code is typed, so the lower-case name alone finds the seeded firm; the representative
    // adds one Working row for it.
    QTest::newRow("found by name, letter case ignored")
        << QString() << QStringLiteral("тов \"нива\"") << QStringLiteral("Шевчук") << bank << true
        << true << true;
    // Empty account and MFO with a blank bank name write no account, while the new code and name
    // make a new Firm row.
    QTest::newRow("a new firm") << QStringLiteral("40005000") << QStringLiteral("ПП Обрій")
                                << QStringLiteral("Шевчук")
                                << QStringList{QString(), QString(), " "} << false << true << false;
    // A bank name of one space still writes the account, because MFO 300001 names a known bank.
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
    // Only this firm is seeded, so sameFirm means the saved Cust_Firm equals this key.
    const int customer = f.addFirm(QStringLiteral("ТОВ \"Нива\""), QStringLiteral("40004000"));
    f.start();
    const int firms = f.count(QStringLiteral("Firm"));
    const int accounts = f.count(QStringLiteral("BankScore"));
    DialogScript script;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        // Picks the legal-entity customer type, then page 1, where the firm, representative and
        // bank fields are.
        choose(editor.dbCust_TypeUser, QStringLiteral("Юридична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, code);
        retype(editor.cbUserName, name);
        retype(editor.edPeopleFamily, representative);
        // A position is given only together with a surname, so rows without a representative leave
        // it empty.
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
    // A representative sets Cust_People and links exactly one Working row to the saved firm;
    // without one, neither exists.
    QCOMPARE(person > 0, withRepresentative);
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {firm}),
             withRepresentative ? 1 : 0);
    // An account both sets Cust_BankScore and adds one BankScore row; without one, the count stays
    // the same.
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_BankScore")).toInt() > 0, withAccount);
    QCOMPARE(f.count(QStringLiteral("BankScore")), accounts + (withAccount ? 1 : 0));
}

void TestAgreement::typedBankAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("mfo");
    QTest::addColumn<QString>("bankName");
    // Non-zero is the expected ID_Bank of the saved account, which equals the MFO digits, for
    // example 300001.
    QTest::addColumn<int>("bank");           // the account's bank; 0: refused, nothing written
    QTest::addColumn<QString>("refusal");    // the message of a refused save
    QTest::addColumn<QString>("storedName"); // the bank's name after the save
    // Typed as the account in every row but the last two, and expected back unchanged.
    const QString iban = QStringLiteral("UA213223130000026007233566001"); // 29 characters
    const QString raiffeisen = QStringLiteral("Райффайзен Банк");
    // Builds the expected refusal text around the MFO exactly as typed, for example "МФО-А".
    const auto badCode = [](const char* code) {
        return QStringLiteral("МФО банку \"%1\" невірне: код банку складається з шести цифр.")
            .arg(QString::fromUtf8(code));
    };
    QTest::newRow("letters") << iban << "МФО-А" << raiffeisen << 0 << badCode("МФО-А") << QString();
    // Ten digits are more than 2147483647, the largest signed 32-bit value, and are refused with
    // the same message as letters.
    QTest::newRow("beyond 32 bits")
        << iban << "9999999999" << raiffeisen << 0 << badCode("9999999999") << QString();
    // Five digits are one short of the six the message asks for.
    QTest::newRow("too short") << iban << "30001" << raiffeisen << 0 << badCode("30001")
                               << QString();
    // The space inside "300 001" is dropped, giving the known bank 300001, and the typed name
    // replaces that bank's name.
    QTest::newRow("known bank, grouped digits, renamed")
        << iban << "300 001" << raiffeisen << 300001 << QString() << raiffeisen;
    // An empty name leaves the known bank's stored name "ПриватБанк" as it is.
    QTest::newRow("known bank, no name: the bank as it is")
        << iban << "300001"
        << "" << 300001 << QString() << "ПриватБанк";
    // An unknown six-digit MFO with a name adds a Bank row keyed 380805.
    QTest::newRow("new bank") << iban << "380805" << raiffeisen << 380805 << QString()
                              << raiffeisen;
    // An unknown MFO with no name cannot make a bank, so the save is refused.
    QTest::newRow("new bank, no name")
        << iban << "380805"
        << "" << 0 << "Банку з МФО 380805 немає у довіднику банків: заповніть поле \"Банк\"."
        << QString();
    QTest::newRow("no bank code")
        << iban << "" << raiffeisen << 0
        << "Банківський рахунок замовника не збережено: заповніть поле \"МФО\"." << QString();
    // An MFO without an account is refused rather than silently dropped.
    QTest::newRow("no account")
        << ""
        << "300001"
        << "" << 0
        << "Банківський рахунок замовника не збережено: заповніть поле \"р/рахунок\" або "
           "очистіть поля \"МФО\" та \"Банк\"."
        << QString();
    // A 34-character account with a new bank is stored whole, like the 29-character one.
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
    // Snapshot of every table's count, compared after a refused save to show that nothing was
    // written.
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
        // A refusal shows one message box; the answer is queued before save() so the dialog does
        // not block.
        if (bank == 0)
            script->answer(mrOk);
        save(editor);
        // A refused save leaves the editor visible; SpeedButton2 then leaves it, and the unchanged
        // row counts show that nothing was saved.
        keptOpen = editor.isVisible();
        if (keptOpen)
            QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QStringList messages;
    // Only message boxes are compared; other kinds of scripted dialogs are ignored.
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
    // A bank other than office.bank must have been added as one new Bank row.
    QCOMPARE(f.count(QStringLiteral("Bank")), banks + (bank == office.bank ? 0 : 1));
    // The join reads the saved account and its bank together, checking the number kept whole, the
    // bank key and the bank's final name.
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
    // On PostgreSQL both columns are first narrowed to 20 characters; f.start() must widen them,
    // or the 29-character posts below would fail.
    if (f.db->engine() == Engine::PostgreSQL)
        for (const char* column : {"BankScore ALTER COLUMN CountNumber", "AgrPay ALTER COLUMN "
                                                                         "ID_BankScore"})
            f.db->exec(
                QStringLiteral("ALTER TABLE %1 TYPE varchar(20)").arg(QString::fromLatin1(column)));
    f.start();
    const QString iban = QStringLiteral("UA213223130000026007233566001");
    TDM1& dm1 = *f.dm1;
    // Positions QbFirm on the office firm before the account row is appended to TbBankScore.
    QVERIFY(dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), office.firm));
    Dataset& accounts = *dm1.TbBankScore;
    accounts.Append();
    accounts.FieldByName(QStringLiteral("ID_Bank")).setAsInteger(office.bank);
    accounts.FieldByName(QStringLiteral("CountNumber")).setAsString(iban);
    accounts.Post();
    Dataset& payments = *dm1.TsPayment;
    // The payments dataset may be closed after the start, so it is opened before Append().
    if (!payments.Active())
        payments.Open();
    payments.Append();
    // The payer account goes into AgrPay.ID_BankScore as text, so this column must also hold the
    // whole IBAN.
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
    // Key 7 is the only state, so a new state must get 8.
    f.db->exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (7, ?)"),
               {QStringLiteral("Виконано")});
    // The agreement starts with kind of work 3, so clearing the field must make ID_TypeWork null.
    const int id = addAgreement(
        f, office, {{"Cust_TypeUser", 1}, {"Cust_People", office.director}, {"ID_TypeWork", 3}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList offered;
    // Collects the state list the editor offers, which must hold exactly the one seeded state.
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        for (int i = 0; i < editor.cbTypeAgrState->count(); ++i)
            offered.append(editor.cbTypeAgrState->itemText(i));
        // Surrounding spaces are trimmed before the subject is stored, giving "Поділ ділянки".
        editor.cbTypeAgreement->setPlainText(QStringLiteral("  Поділ ділянки "));
        // The upper-case text finds state 7 rather than adding a duplicate, which the TypeAgrState
        // count of 1 confirms.
        editor.cbTypeAgrState->setEditText(QStringLiteral("ВИКОНАНО"));
        editor.cbTypeWork->setPlainText(QString());
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(offered, QStringList{QStringLiteral("Виконано")});
    QCOMPARE(agreementValue(f, QStringLiteral("ID_TypeAgrState"), id).toInt(), 7);
    QCOMPARE(f.count(QStringLiteral("TypeAgrState")), 1);
    QVERIFY(agreementValue(f, QStringLiteral("ID_TypeWork"), id).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM TypeAgreement WHERE ID_TypeAgreement = ?"),
                     {agreementValue(f, QStringLiteral("ID_TypeAgreement"), id)})
                 .toString(),
             QStringLiteral("Поділ ділянки"));
    // A new state takes the next free key of its classifier.
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    // "Зупинено" is unknown, so it gets 8, one more than the largest key 7.
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.cbTypeAgrState->setEditText(QStringLiteral("Зупинено"));
        save(editor);
    });
    QCOMPARE(agreementValue(f, QStringLiteral("ID_TypeAgrState"), id).toInt(), 8);
}
