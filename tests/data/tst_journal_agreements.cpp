/*
 * Tests how the journal module numbers, saves and deletes agreements. Each test builds a
 * JournalFixture, seeds rows directly through f.db, sets f.settings before f.start(), drives the
 * module's datasets through f.dm1 or f.dm2, and then checks the database with f.value and f.count
 * and the event log with f.events. The numbering tests cover invoice, contract and act numbers,
 * the per-firm registration number and the barcode block. The concurrency tests put a second
 * connection in the way: NumberingWorkstation threads, or TestSupport::HeldTransaction keeping an
 * insert uncommitted while this workstation posts. The last tests check that deleting an agreement
 * cascades to its details, or leaves everything if the cascade fails.
 */
#include "tst_journal.h"

// --- agreements ----------------------------------------------------------------------

void TestJournal::firstAgreement_data()
{
    QTest::addColumn<bool>("autoNumber");
    QTest::addColumn<bool>("calcNum");
    QTest::addColumn<bool>("formatScore");
    // All three rows expect the same result below: the first agreement of an empty journal shows
    // "1" whatever the numbering switches say.
    QTest::newRow("defaults") << true << true << true;
    QTest::newRow("numbering off") << false << false << false;
    QTest::newRow("trailing rule") << true << false << false;
}

void TestJournal::firstAgreement()
{
    QFETCH(bool, autoNumber);
    QFETCH(bool, calcNum);
    QFETCH(bool, formatScore);
    JournalFixture f;
    f.settings->cbAutoNumber = autoNumber;
    f.settings->cbCalcNum = calcNum;
    f.settings->cbFormatScore = formatScore;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    // The defaults are checked right after Append(), before any post: the first numbers and the
    // customer and day fields are already filled in.
    list.Append();
    QCOMPARE(field(list, QStringLiteral("Score_Num")), QStringLiteral("1"));
    QCOMPARE(field(list, QStringLiteral("Agreement_Num")), QStringLiteral("1"));
    QCOMPARE(list.FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger(), 3);
    QCOMPARE(list.FieldByName(QStringLiteral("Days_Before")).AsInteger(), 7);
    QCOMPARE(list.FieldByName(QStringLiteral("Days_After")).AsInteger(), 5);
    QVERIFY(list.FieldByName(QStringLiteral("fAutoCalc")).AsBoolean());
    list.Post();
    const QVariant key = list.FieldByName(QStringLiteral("ID_Agreement")).Value();
    QVERIFY(key.toInt() > 0);
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM Agreement WHERE ID_Agreement = ?"), {key})
                 .toInt(),
             1);
    // This is the same barcode that the "short firm code" row of barcodeBlock expects, because
    // this agreement has no executor firm and so takes the default block.
    QCOMPARE(f.value(QStringLiteral("SELECT Barcode FROM Agreement WHERE ID_Agreement = ?"), {key})
                 .toString(),
             QStringLiteral("4821031000001"));
    // Exactly one log entry follows the post: the key, the invoice number "1" and today's date.
    // Its last part is empty, where deleteForGood's entry carries the customer name.
    QCOMPARE(f.events(),
             QStringList{QStringLiteral("agreement 1 %1 1 | %2 |")
                             .arg(key.toString(), QDate::currentDate().toString("dd.MM.yyyy"))});
}

void TestJournal::invoiceNumbering_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("calcNum");
    QTest::addColumn<bool>("formatScore");
    QTest::addColumn<bool>("numScore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("numbers"); // invoice, contract, act
    // Trailing-number rows: "A-0099" gives "A-0100", keeping the width. With numScore on, the
    // invoice number is also copied to the contract and act numbers; with it off, they stay empty.
    QTest::newRow("trailing number, copied") << "A-0099" << false << false << true << QString()
                                             << QStringList{"A-0100", "A-0100", "A-0100"};
    QTest::newRow("trailing number, not copied")
        << "A-0099" << false << false << false << QString() << QStringList{"A-0100", "", ""};
    QTest::newRow("typed number stays")
        << "A-0099" << false << false << true << "X-5" << QStringList{"X-5", "X-5", "X-5"};
    // calcNum and formatScore build the number from cbFormat1..3 instead of from "whatever".
    // Running number: newest key 41 plus 1 gives 42. Month: Score_Date in March gives 03.
    // Department: edUniqueCode gives 07. Result: "42/03/07".
    QTest::newRow("template from the newest key")
        << "whatever" << true << true << false << QString() << QStringList{"42/03/07", "", ""};
}

void TestJournal::invoiceNumbering()
{
    QFETCH(QString, previous);
    QFETCH(bool, calcNum);
    QFETCH(bool, formatScore);
    QFETCH(bool, numScore);
    QFETCH(QString, typed);
    QFETCH(QStringList, numbers);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    // The newest agreement of the firm has the key 41.
    f.db->exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Score_Num, Reg_Firm) VALUES "
                              "(41, ?, ?)"),
               {previous, firm});
    f.settings->cbCalcNum = calcNum;
    f.settings->cbFormatScore = formatScore;
    f.settings->cbNumScore = numScore;
    f.settings->cbFormat1 = RoleRunningNumber;
    f.settings->cbFormat2 = RoleMonth;
    f.settings->cbFormat3 = RoleDepartment;
    f.settings->edUniqueCode = QStringLiteral("07");
    f.start();
    // FilterRegFirm is set after start() but before Append(), and Append() copies it into the new
    // record's Reg_Firm, as the next check shows.
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QCOMPARE(list.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    // An empty typed value leaves the invoice number to the post; "X-5" must survive it unchanged.
    list.FieldByName(QStringLiteral("Score_Num")).setAsString(typed);
    // Clearing the contract number lets the check show whether the post copied the invoice number
    // into it.
    list.FieldByName(QStringLiteral("Agreement_Num")).Clear();
    // The date feeds the month part of the template row.
    list.FieldByName(QStringLiteral("Score_Date")).setAsDateTime(QDateTime(QDate(2025, 3, 10), {}));
    list.Post();
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Akt_Num")}),
             numbers);
}

void TestJournal::failedNumberingAbortsPost()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    // The firm's only agreement has an empty invoice number, so with the template switched off the
    // post has no trailing number to continue, and the conversion fails.
    f.addAgreement(QString(), firm); // no invoice number to continue
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QVERIFY_THROWS_EXCEPTION(ConversionError, list.Post());
    // The failed post leaves the record in Insert, so Cancel() is needed. The count of 1 is the
    // seeded row alone, and the empty log shows that nothing was recorded for the failed post.
    QCOMPARE(list.State(), DatasetState::Insert);
    list.Cancel();
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    QVERIFY(f.events().isEmpty());
}

void TestJournal::registrationNumberPerFirm()
{
    JournalFixture f;
    const int first = f.addFirm(QStringLiteral("Перша"));
    const int second = f.addFirm(QStringLiteral("Друга"));
    f.start();
    TDM1& dm1 = *f.dm1;
    QList<int> numbers;
    // Registration numbers count per firm: first, first, second, first gives 1, 2, 1, 3, each one
    // the firm's largest plus one.
    for (int firm : {first, first, second, first}) {
        dm1.FilterRegFirm = firm;
        // Both the filter and Reg_Firm name the firm, so the record is numbered for the firm it is
        // saved under.
        postAgreement(dm1, {{"Reg_Firm", firm}, {"Score_Num", "N"}});
        numbers.append(dm1.QbAgreement->FieldByName(QStringLiteral("Number")).AsInteger());
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 1, 3}));
}

void TestJournal::barcodeBlock_data()
{
    QTest::addColumn<QString>("firmCode");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("barcodes");
    // Each row expects three consecutive barcodes from one block. The first two rows share the
    // firm code's last digits but differ in department, and their barcodes differ in the leading
    // digits. A firm code too short to use falls back to the default block.
    QTest::newRow("firm code") << "12345678"
                               << "00"
                               << QStringList{"1045678000001", "1045678000002", "1045678000003"};
    QTest::newRow("department 7") << "00045678"
                                  << "7"
                                  << QStringList{"1745678000001", "1745678000002", "1745678000003"};
    QTest::newRow("short firm code")
        << "1234"
        << "00" << QStringList{"4821031000001", "4821031000002", "4821031000003"};
}

// Every agreement, the first of an empty list too, takes the block of its
// executor firm's code; a firm without a usable code the default block.
void TestJournal::barcodeBlock()
{
    QFETCH(QString, firmCode);
    QFETCH(QString, department);
    QFETCH(QStringList, barcodes);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), firmCode);
    f.settings->edUniqueCode = department;
    f.start();
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        postAgreement(*f.dm1, {{"Reg_Firm", firm}, {"Score_Num", QString::number(i)}});
        made.append(field(*f.dm1->QbAgreement, QStringLiteral("Barcode")));
    }
    QCOMPARE(made, barcodes);
}

void TestJournal::editKeepsNumbers()
{
    JournalFixture f;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    postAgreement(*f.dm1);
    const QStringList before = {field(list, "Score_Num"), field(list, "Number"),
                                field(list, "Barcode")};
    const QVariant key = list.FieldByName(QStringLiteral("ID_Agreement")).Value();
    // Back-dating Edited makes the check below prove that the edit's post stamps it anew.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Edited = ? WHERE ID_Agreement = ?"),
               {QDateTime(QDate(2000, 1, 1), {}), key});
    list.Edit();
    list.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("змінено"));
    list.Post();
    // An edit's post keeps the invoice number, registration number and barcode.
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Number"), field(list, "Barcode")}),
             before);
    QVERIFY(f.value(QStringLiteral("SELECT Edited FROM Agreement WHERE ID_Agreement = ?"), {key})
                .toString()
                .startsWith(QString::number(QDate::currentDate().year())));
}

void TestJournal::calculatedFields()
{
    JournalFixture f;
    const int category = f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES "
                                                 "(0, 'Землевпорядкування')"),
                                  {}, QStringLiteral("ID_AgrTree"));
    // The three rows test the Summ rule: Sum_Real 0 or -5 falls back to Sum_Full 1000, and 800 is
    // taken as it is. Only the first row has an area, 25000, and a category.
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Sum_Real, Area, "
                              "ID_AgrTree) VALUES ('1', 1000, 0, 25000, ?), ('2', 1000, -5, 0, 0), "
                              "('3', 1000, 800, 0, 0)"),
               {category});
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    QCOMPARE(column(list, QStringLiteral("Summ")), (QStringList{"1000", "1000", "800"}));
    // column() left the cursor past the last row; First() returns it to the row with the area.
    list.First();
    // 25000 in Area shows as 2.5 in S, that is, divided by 10000.
    QCOMPARE(list.FieldByName(QStringLiteral("S")).AsFloat(), 2.5);
    QCOMPARE(field(list, QStringLiteral("AgrTree")), QStringLiteral("Землевпорядкування"));
}

namespace {

// One workstation numbering agreements of a firm in its own transactions.
class NumberingWorkstation : public QThread
{
public:
    NumberingWorkstation(Connection::Params params, int firm, int rounds)
        : m_params(std::move(params)), m_firm(firm), m_rounds(rounds)
    {}
    QString failure;

protected:
    // Each round opens one transaction and decides the registration number, the invoice number and
    // the barcode inside it before inserting and committing. Duplicate numbers between two
    // workstations therefore mean the numbering did not wait for the other's open transaction.
    void run() override
    {
        try {
            auto db = Connection::open(m_params);
            for (int i = 0; i < m_rounds; ++i) {
                Transaction transaction(*db);
                const int number = JournalNumbers::nextRegistrationNumber(*db, m_firm);
                // The firm's first agreement gets "1"; any later one continues the newest invoice
                // number, so "R-000" is followed by "R-001".
                const QString score =
                    JournalNumbers::isFirstOfFirm(*db, m_firm)
                        ? QStringLiteral("1")
                        : IncrementTrailingNumber(JournalNumbers::newestScoreNumber(*db, m_firm));
                const qint64 barcode = JournalNumbers::nextBarcode(*db, 4821031000000);
                // The pause between reading the numbers and inserting widens the window in which
                // the other thread could read the same numbers.
                QThread::msleep(2); // let the other workstation try meanwhile
                db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num, "
                                        "Barcode) VALUES (?, ?, ?, ?)"),
                         {m_firm, number, score, QString::number(barcode)});
                transaction.commit();
            }
        } catch (const std::exception& e) {
            // Exceptions are kept rather than thrown out of run(), so that the test thread can
            // check failure after wait() returns.
            failure = QString::fromUtf8(e.what());
        }
    }

private:
    Connection::Params m_params;
    int m_firm;
    int m_rounds;
};

} // namespace

void TestJournal::concurrentNumbering_data()
{
    QTest::addColumn<QString>("previous"); // the firm's newest number; none: an empty journal
    QTest::newRow("numbers to continue") << "R-000";
    QTest::newRow("empty journal: the first number once") << QString();
}

void TestJournal::concurrentNumbering()
{
    QFETCH(QString, previous);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    if (!previous.isNull())
        f.addAgreement(previous, firm);
    constexpr int rounds = 15;
    NumberingWorkstation first(f.params, firm, rounds), second(f.params, firm, rounds);
    first.start();
    second.start();
    // Both threads must end within 60 seconds each; a deadlock between the two numbering
    // transactions would fail here.
    QVERIFY(first.wait(60000) && second.wait(60000));
    QCOMPARE(first.failure, QString());
    QCOMPARE(second.failure, QString());
    // 15 rounds on each of two workstations must give 30 distinct values in each of the three
    // numbered columns: any duplicate lowers the count.
    for (const char* columnName : {"Number", "Score_Num", "Barcode"}) {
        const QString sql = QStringLiteral("SELECT COUNT(DISTINCT %1) FROM Agreement WHERE "
                                           "Reg_Firm = ? AND Number IS NOT NULL")
                                .arg(QLatin1String(columnName));
        QCOMPARE(f.value(sql, {firm}).toInt(), 2 * rounds);
    }
    // From an empty journal exactly one agreement may take "1". With "R-000" to continue, none
    // does.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = '1'")), previous.isNull() ? 1 : 0);
}

// Workstation B pressed the invoice button and shows "6"; workstation A saves
// an agreement with an empty number, which its save numbers "6" from the
// newest, and holds its transaction open while B saves: B's save waits for A
// and then takes "7".
void TestJournal::buttonNumberConfirmedAfterAnOpenSave()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    f.addAgreement(QStringLiteral("5"), firm);
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    TDM1& dm1 = *f.dm1;
    const QString date = QStringLiteral("01.02.2026");
    // The button continues the newest invoice number, "5", to show "6" before anything is saved.
    QCOMPARE(dm1.ButtonDocumentNumber(DocumentNumber::Score, date), QStringLiteral("6"));
    TestSupport::HeldTransaction a(f.params, [firm](Connection& c) {
        // As an agreement's save numbers it.
        const int registration = JournalNumbers::nextRegistrationNumber(c, firm);
        const QString score = IncrementTrailingNumber(JournalNumbers::newestScoreNumber(c, firm));
        c.exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num, Agreement_Num) "
                              "VALUES (?, ?, ?, ?)"),
               {firm, registration, score, score});
    });
    QVERIFY(a.waitInside());
    // The confirmation runs inside a transaction, as in a save, so it has to wait for A's open
    // transaction.
    Transaction save(dm1.connection());
    const QString score = dm1.ConfirmDocumentNumber(DocumentNumber::Score, "6", date, 0);
    const QString contract = dm1.ConfirmDocumentNumber(DocumentNumber::Agreement, "6", date, 0);
    const auto decided = TestSupport::HeldTransaction::Clock::now();
    save.commit();
    QCOMPARE(a.finish(), QString());
    // A reached its commit no later than the moment B's numbers were decided, so B's confirmation
    // waited for A instead of deciding "6" beside it.
    QVERIFY(a.committingAt() <= decided);
    // A's agreement, the firm's first registered one, keeps "6"; B's "6" gives way to "7" for both
    // the invoice and the contract number.
    QCOMPARE(f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE Number = 1")).toString(),
             QStringLiteral("6"));
    QCOMPARE(score, QStringLiteral("7"));
    QCOMPARE(contract, QStringLiteral("7"));
}

void TestJournal::numbersOfAFirmComeFromItsOwnAgreements_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("newest"); // the newest agreement's row below; -1 for none
    QTest::addColumn<QString>("newestNumbered");
    // Traces against the rows below. A: numbers 4 and 2 give next 5; the newest is row 4, but its
    // empty number is skipped, giving "A-4". Firm 0: Null and 0 rows 1, 3 and 5 have numbers 9, 3
    // and 1, giving next 10; the newest is row 5, whose Null number is skipped for row 3's "Z-3".
    // B: the bulk numbers 1..19 and 20 give next 21. C has no rows, so next is 1 and no newest.
    QTest::newRow("executor firm") << "A" << 5 << 4 << "A-4";
    QTest::newRow("no executor: Null and 0 alike") << "0" << 10 << 5 << "Z-3";
    QTest::newRow("another firm") << "B" << 21 << 2 << "B-20";
    QTest::newRow("firm without agreements") << "C" << 1 << -1 << "";
}

// The registration number, the newest agreement and the newest invoice
// number of a firm come from its own agreements alone; agreements without an
// executor firm (Null or 0) are firm 0's. The newest invoice number skips
// agreements without one.
void TestJournal::numbersOfAFirmComeFromItsOwnAgreements()
{
    QFETCH(QString, firm);
    QFETCH(int, next);
    QFETCH(int, newest);
    QFETCH(QString, newestNumbered);
    JournalFixture f;
    const QHash<QString, int> firms{{"A", f.addFirm(QStringLiteral("А"))},
                                    {"B", f.addFirm(QStringLiteral("Б"))},
                                    {"C", f.addFirm(QStringLiteral("В"))},
                                    {"0", 0}};
    // Many of another firm first, so that a look-up that reads them all shows.
    for (int i = 0; i < 2000; ++i)
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num) "
                                  "VALUES (?, ?, ?)"),
                   {firms["B"], 1 + i % 19, QStringLiteral("B-%1").arg(i)});
    // Typed null values bind as a Null firm and a Null invoice number, unlike the 0 and the empty
    // string in the other rows.
    const QVariant noFirm(QMetaType(QMetaType::Int));
    const QVariant noNumber(QMetaType(QMetaType::QString));
    const QList<QVariantList> rows{
        {firms["A"], 4, QStringLiteral("A-4")},   {noFirm, 9, QStringLiteral("N-9")},
        {firms["B"], 20, QStringLiteral("B-20")}, {0, 3, QStringLiteral("Z-3")},
        {firms["A"], 2, QStringLiteral("")},      {noFirm, 1, noNumber}};
    QList<int> keys;
    for (const QVariantList& row : rows)
        keys.append(f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num) "
                                            "VALUES (?, ?, ?)"),
                             row, QStringLiteral("ID_Agreement")));
    Connection& c = *f.db;
    const int id = firms[firm];
    // The look-ups run inside a transaction, as they do during a post.
    Transaction numbering(c);
    QCOMPARE(JournalNumbers::nextRegistrationNumber(c, id), next);
    QCOMPARE(JournalNumbers::newestAgreementKey(c, id), newest < 0 ? 0 : keys[newest]);
    QCOMPARE(JournalNumbers::isFirstOfFirm(c, id), newest < 0);
    QCOMPARE(JournalNumbers::newestScoreNumber(c, id), newestNumbered);
}

// A workstation that started without tax invoices shows "1" in a new one;
// another saves its "1" and holds its transaction open while the first
// posts: the post waits, and the "1" gives way to the next number.
void TestJournal::taxInvoiceFirstNumberConfirmedAtPost()
{
    JournalFixture f;
    f.start();
    Dataset& invoices = *f.dm1->QbTaxBlank;
    invoices.Append();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("1"));
    TestSupport::HeldTransaction other(f.params, [](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('1')"));
    });
    QVERIFY(other.waitInside());
    invoices.Post();
    QCOMPARE(other.finish(), QString());
    // The post waited for the other workstation's "1" and took "2", so the two invoices carry
    // distinct numbers.
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("2"));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT Number) FROM AgrTax")).toInt(), 2);
}

// A new row of a classifier whose key is the largest plus one, posted while
// another workstation holds a transaction that added one: the post waits and
// takes the next key instead of failing on the primary key.
void TestJournal::classifierKeyAfterAnOpenSave()
{
    JournalFixture f;
    f.start();
    TestSupport::HeldTransaction other(f.params, [](Connection& c) {
        // The other workstation takes the next key the same way and keeps its insert uncommitted.
        const qint64 key =
            KeyAllocator(c).next(QStringLiteral("TypeAgrState"), QStringLiteral("ID_TypeAgrState"));
        c.exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
               {key, QStringLiteral("Призупинено")});
    });
    QVERIFY(other.waitInside());
    Dataset& states = *f.dm2->TbTypeAgrState;
    states.Append();
    states.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Виконано"));
    states.Post();
    QCOMPARE(other.finish(), QString());
    // Equal total and distinct key counts mean that no two rows share a key. Both names present
    // means that the module's post succeeded rather than failing on the key.
    QCOMPARE(f.count(QStringLiteral("TypeAgrState")),
             f.value(QStringLiteral("SELECT COUNT(DISTINCT ID_TypeAgrState) FROM TypeAgrState"))
                 .toInt());
    QCOMPARE(f.count(QStringLiteral("TypeAgrState WHERE Name IN ('Призупинено', 'Виконано')")), 2);
}

// Two workstations start on an empty journal; the second posts after the
// first: the "1" its new agreement showed gives way to the next numbers, and
// the barcode comes from the firm's block.
void TestJournal::firstNumbersDecidedAtPost()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), QStringLiteral("12345678"));
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QCOMPARE(field(list, QStringLiteral("Score_Num")), QStringLiteral("1"));
    QCOMPARE(field(list, QStringLiteral("Agreement_Num")), QStringLiteral("1"));
    // The second connection saves the firm's first agreement after this workstation's new record
    // already shows "1".
    auto other = Connection::open(f.params);
    other->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Agreement_Num, "
                               "Akt_Num, Number, Barcode) VALUES (?, '1', '1', '1', 1, "
                               "'1045678000001')"),
                {firm});
    // Reg_Firm is set only now because no firm filter was set before Append().
    list.FieldByName(QStringLiteral("Reg_Firm")).setAsInteger(firm);
    list.Post();
    // The post replaced every "1" with "2", and the barcode is the next one in the firm's block
    // after the other's.
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Akt_Num"), field(list, "Number"), field(list, "Barcode")}),
             (QStringList{"2", "2", "2", "2", "1045678000002"}));
}

void TestJournal::emptyListContinuesNumbers_data()
{
    QTest::addColumn<bool>("firmFilter");
    QTest::newRow("list filtered to nothing") << true;
    QTest::newRow("no firm filter, the agreement's firm") << false;
}

// A list that shows no rows says nothing of the journal: the numbers of a new
// agreement continue those of its firm in the database.
void TestJournal::emptyListContinuesNumbers()
{
    QFETCH(bool, firmFilter);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), QStringLiteral("12345678"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Number, Barcode) "
                              "VALUES (?, 'A-0041', 41, '1045678000041')"),
               {firm});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Close();
    // Reopening the list on a query that matches nothing shows that the numbers come from the
    // database, not from the rows on screen.
    list.setCommandText(
        QStringLiteral("Select * From Agreement Where Cust_Name = 'nobody' Order By "
                       "Score_Num"));
    list.Open();
    QVERIFY(list.IsEmpty());
    f.dm1->FilterRegFirm = firmFilter ? firm : 0;
    list.Append();
    // Without a firm the new record cannot know whose numbers it continues:
    // it shows "1" until the post decides.
    QCOMPARE(field(list, QStringLiteral("Score_Num")),
             firmFilter ? QString() : QStringLiteral("1"));
    QCOMPARE(list.FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger(), 3);
    list.FieldByName(QStringLiteral("Reg_Firm")).setAsInteger(firm);
    list.Post();
    // Once Reg_Firm is set, the post continues the firm's row: "A-0041" becomes "A-0042", 41
    // becomes 42, and the barcode moves on by one within the block.
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Number"), field(list, "Barcode")}),
             (QStringList{"A-0042", "A-0042", "42", "1045678000042"}));
}

// A numbering query that fails stops the post, its text leading the error:
// it runs under the write lock, so nothing waits for the user before the
// post has gone back.
void TestJournal::failedNumberingQueryShowsIt()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    f.start();
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    // Renaming the column makes the MAX(Number) query of the post fail.
    f.db->exec(QStringLiteral("ALTER TABLE Agreement RENAME COLUMN Number TO Number_Old"));
    DialogScript dialogs;
    try {
        list.Post();
        QFAIL("the post should fail");
    } catch (const AppError& error) {
        const QString notice = QStringLiteral("Не можливо виконати SQL запрос:\nSelect MAX( "
                                              "Number) From Agreement Where Reg_Firm = %1\n\n")
                                   .arg(firm);
        QVERIFY2(error.text().startsWith(notice), qPrintable(error.text()));
    }
    // No dialog was shown while the post ran; the failure reaches the caller only as the thrown
    // error.
    QVERIFY(dialogs->shownTexts().isEmpty());
    // As with a failed conversion, the record stays in Insert until it is cancelled.
    QCOMPARE(list.State(), DatasetState::Insert);
    list.Cancel();
}

void TestJournal::barcodeIsUnique()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES ('4821031000001')"));
    // Any number of rows may leave Barcode Null; only a repeated value is rejected.
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES (NULL), (NULL)"));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES "
                                                       "('4821031000001')")));
}

namespace {

// An agreement with one row in every detail table, posted through the module.
int agreementWithDetails(JournalFixture& f)
{
    TDM1& dm1 = *f.dm1;
    postAgreement(dm1, {{"Score_Num", "D-1"}, {"Cust_Name", "Петренко"}});
    const int key = dm1.QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
    // Each detail is posted after the agreement, while that agreement is the list's current
    // record.
    dm1.TbAgrObject->Append();
    dm1.TbAgrObject->FieldByName(QStringLiteral("Address")).setAsString(QStringLiteral("с. Липи"));
    dm1.TbAgrObject->Post();
    for (Dataset* d : {dm1.TbAgrUser, dm1.TbAgrService, dm1.TbAgrDoc, dm1.TbAgrPlan}) {
        d->Append();
        d->Post();
    }
    dm1.TbAgrVisit->Append();
    dm1.TbAgrVisit->FieldByName(QStringLiteral("ID_TypeVisit")).setAsInteger(1);
    dm1.TbAgrVisit->Post();
    dm1.TbAgrTask->Append();
    dm1.TbAgrTask->FieldByName(QStringLiteral("NamePeople")).setAsString(QStringLiteral("Коваль"));
    dm1.TbAgrTask->Post();
    // The payment link is inserted directly with payment key 1.
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (1, ?)"),
               {key});
    return key;
}

QList<int> detailCounts(JournalFixture& f, int key)
{
    QList<int> counts;
    // The counts follow this table order, which the expected lists in the delete tests rely on.
    for (const char* table : {"AgrObject", "AgrUser", "AgrService", "AgrVisit", "AgrDoc", "AgrTask",
                              "AgrPlan", "AgrPayLnk"})
        counts.append(
            f.count(QLatin1String(table) + QStringLiteral(" WHERE ID_Agreement = ?"), {key}));
    return counts;
}

} // namespace

void TestJournal::deleteForGood()
{
    JournalFixture f;
    f.start();
    const int key = agreementWithDetails(f);
    QCOMPARE(detailCounts(f, key), (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    int estimates = 0;
    // The hook stands in for the estimates' deletion and counts how often the delete calls it.
    f.dm1->DeleteAgreementEstimates = [&] { ++estimates; };
    f.dm1->QbAgreement->Delete();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ?"), {key}), 0);
    // Tasks, plan stages and payment links stay, as the rule lists them.
    QCOMPARE(detailCounts(f, key), (QList<int>{0, 0, 0, 0, 0, 1, 1, 1}));
    QCOMPARE(estimates, 1);
    // The delete writes its own log entry, carrying the key, the invoice number "D-1", today's
    // date and the customer name.
    QCOMPARE(f.events().last(), QStringLiteral("agreement 3 %1 D-1 | %2 | Петренко")
                                    .arg(key)
                                    .arg(QDate::currentDate().toString("dd.MM.yyyy")));
}

void TestJournal::failedCascadeLeavesEverything()
{
    JournalFixture f;
    f.start();
    const int key = agreementWithDetails(f);
    const int logged = int(f.events().size());
    // The hook throws partway through the cascade.
    f.dm1->DeleteAgreementEstimates = [] { throw DbError(QStringLiteral("кошторис зайнятий")); };
    QVERIFY_THROWS_EXCEPTION(DbError, f.dm1->QbAgreement->Delete());
    // The agreement and all eight detail rows remain, and no log entry was added, so the failed
    // delete took nothing with it.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ?"), {key}), 1);
    QCOMPARE(detailCounts(f, key), (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(int(f.events().size()), logged);
}
