/*
 * Builds a folder of legacy Paradox tables, imports it through the VORN11 menu command into a
 * journal database, and checks what the import writes. legacyFolderTables gives each table's file
 * name, its fields (name, one-letter type, optional size) and its rows. writeLegacyFolder writes
 * those tables to disk. Each test first changes a copy of the tables, then writes the folder. It
 * scripts the open-file question with a DialogScript, runs the command on a Window over a
 * JournalFixture, and queries the fixture's tables. The rows point at one another by their legacy
 * IDs, so a test that edits one row changes what the linked agreements expect.
 */
#include "tst_imports.h"

// --- the previous version ---------------------------------------------------

QList<LegacyTable> legacyFolderTables()
{
    // Family name of People row 1. Agreement 1 reaches that person through Reg_Working 1, which is
    // Working row 1 (firm 1, person 1). The tests expect this person as the executor's first staff
    // member.
    const QString registrar = QStringLiteral("Іваненко");
    // The order of this list is part of its contract: tests index tables[0] as Agreements.DB,
    // tables[2] as Objects.Db and tables[3] as Firms.DB. Row values follow the field order of
    // their table, so tests address columns by index, e.g. 11 for Cust_Working.
    return {
        {"Agreements.DB",
         {{"ID_agreements", '+'},
          {"Score_num", 'I'},
          {"Score_date", 'D'},
          {"Registrator", 'I'},
          {"Customer", 'I'},
          {"Agreement_num", 'I'},
          {"Agreement_date", 'D'},
          {"Reg_Bankscores", 'I'},
          {"Reg_Working", 'I'},
          {"Reg_Writeing", 'I'},
          {"Cust_Bankscores", 'I'},
          {"Cust_Working", 'I'},
          {"Sum_Full", 'N'},
          {"FTake", 'L'},
          {"FComplit", 'L'},
          {"Termin", 'I'},
          {"Akt_Date", 'D'},
          {"Note", 'A', 250},
          {"Created", '@'},
          {"Edited", '@'},
          {"Application_Date", 'D'},
          {"Termin_Date", 'D'},
          {"Date_Expert", 'D'},
          {"Date_Registr", 'D'},
          {"Date_Finish", 'D'},
          {"Akt_Number", 'I'},
          {"Cust_Type", 'I'},
          {"Payment_Sum", 'N'},
          {"Payment_Date", 'D'},
          {"Application_Num", 'I'},
          {"Sum", 'N'}},
         {
             // A person customer, paid in full.
             {1,
              101,
              d(2008, 1, 10),
              1,
              null(),
              101,
              d(2008, 1, 11),
              1,
              1,
              2,
              null(),
              4,
              1500.0,
              true,
              false,
              30,
              d(2008, 2, 10),
              QStringLiteral("Перша угода"),
              QDateTime(d(2008, 1, 10), QTime(9, 30)),
              QDateTime(d(2008, 1, 12), QTime(10, 0)),
              d(2008, 1, 9),
              d(2008, 2, 9),
              null(),
              null(),
              null(),
              11,
              0,
              1500.0,
              d(2008, 1, 20),
              7,
              1500.0},
             // A firm customer with neither sum nor payment.
             {2,
              102,
              d(2008, 1, 15),
              1,
              2,
              102,
              d(2008, 1, 15),
              1,
              1,
              2,
              2,
              3,
              0.0,
              false,
              false,
              20,
              null(),
              QString(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              1,
              0.0,
              null(),
              null(),
              0.0},
             // A person customer the look-up refuses.
             {3,      103,    d(2008, 1, 20), 1,         null(), 103,    d(2008, 1, 20),
              null(), null(), null(),         null(),    5,      200.0,  false,
              false,  10,     null(),         QString(), null(), null(), null(),
              null(), null(), null(),         null(),    null(), 0,      0.0,
              null(), null(), 200.0},
         }},
        {"Services.DB",
         {{"ID_Services", '+'},
          {"ID_Agreements", 'I'},
          {"ID_Working", 'I'},
          {"ID_Objects", 'I'},
          {"ID_Works", 'I'},
          {"DateGo", 'D'},
          {"DateEnd", 'D'},
          {"Note", 'A', 250}},
         {{1, 1, 1, 1, 1, d(2008, 1, 12), d(2008, 1, 25), QStringLiteral("Польові роботи")},
          {2, 1, null(), 1, 99, d(2008, 1, 13), null(), QString()},
          {3, 2, 2, 2, null(), d(2008, 1, 16), null(), QString()}}},
        {"Objects.Db",
         {{"ID_Objects", '+'},
          {"ID_Agreements", 'I'},
          {"ID_Region", 'I'},
          {"LandAddress", 'A', 250},
          {"LandArea", 'N'},
          {"PointsCount", 'I'},
          {"Summ", 'N'},
          {"Akt_Date", 'D'},
          {"Akt_Number", 'A', 50},
          {"Akt_BlankNum", 'A', 50},
          {"Tax_Sum", 'N'},
          {"Tax_Date", 'D'},
          {"Lease_DateFirst", 'D'},
          {"Lease_DateLast", 'D'},
          {"Lease_Term", 'I'},
          {"ID_Decision", 'I'}},
         {{1, 1, 7, QStringLiteral("с. Гай, вул. Лісова, 3"), 2500.0, 6, 1500.0, d(2008, 2, 1),
           QStringLiteral("15"), QStringLiteral("ЯЯ 000123"), 12000.0, d(2007, 12, 1), null(),
           null(), null(), 3},
          {2, 2, 99, QStringLiteral("поле"), 10000.0, 4, 0.0, d(2008, 3, 1), QStringLiteral("7"),
           QString(), null(), null(), d(2008, 1, 1), d(2013, 1, 1), 5, 77},
          {3, 2, 99, QStringLiteral("друга ділянка"), 500.0, 4, 0.0, null(), QString(), QString(),
           null(), null(), null(), null(), null(), null()}}},
        {"Firms.DB",
         {{"ID_Firm", '+'},
          {"Name_who", 'A', 200},
          {"ID_Number", 'N'},
          {"Address", 'A', 200},
          {"Phone", 'A', 100},
          {"ID_Certificate", 'I'},
          {"ID_TaxPDV", 'I'},
          {"PDV", 'L'},
          {"Agreement", 'A', 100},
          {"ID_Region", 'I'}},
         {{1, QStringLiteral("ТОВ Землевпорядник"), 26001234.0, QStringLiteral("м. Рівне"),
           QStringLiteral("222"), 555, 123456789, true, QStringLiteral("Ліцензія АА 1"), 7},
          {2, QStringLiteral("ПП Агро"), 87654321.0, QStringLiteral("с. Гай"), QString(), null(),
           null(), false, QString(), null()}}},
        {"Working.DB",
         {{"ID_Working", '+'}, {"ID_Firm", 'I'}, {"ID_People", 'I'}},
         {{1, 1, 1}, {2, 1, 2}, {3, 2, 3}}},
        {"Bankscores.DB",
         {{"ID_BankScores", '+'}, {"ID_Firm", 'I'}, {"ID_Bank", 'I'}, {"CountNumber", 'N'}},
         {{1, 1, 300001, 26001234567890.0}, {2, 2, 300002, 26009876543210.0}}},
        {"Bank.DB",
         {{"ID_Bank", 'I'}, {"Name", 'A', 200}},
         {{300001, QStringLiteral("ПриватБанк")}, {300002, QStringLiteral("Ощадбанк")}}},
        {"People.DB",
         {{"ID_People", '+'},
          {"Family", 'A', 100},
          {"Name", 'A', 50},
          {"Parent", 'A', 50},
          {"Address", 'A', 200},
          {"Phone", 'A', 50},
          {"Pas_Serial", 'A', 5},
          {"Pas_Number", 'A', 20},
          {"Pas_Date", 'D'},
          {"Pas_Take", 'A', 200},
          {"DateBirthes", 'D'},
          {"Citizenship", 'I'},
          {"ID_Kuatu", 'I'},
          {"TaxCode", 'A', 50}},
         {{1, registrar, QStringLiteral("Іван"), QStringLiteral("Іванович"), QString(), QString(),
           QString(), QString(), null(), QString(), d(1970, 5, 1), 804, 510100000,
           QStringLiteral("3333333333")},
          {2, QStringLiteral("Мельник"), QStringLiteral("Ольга"), QStringLiteral("Петрівна"),
           QString(), QString(), QString(), QString(), null(), QString(), null(), 804, null(),
           QString()},
          {3, QStringLiteral("Шевченко"), QStringLiteral("Тарас"), QStringLiteral("Григорович"),
           QString(), QString(), QString(), QString(), null(), QString(), null(), 804, null(),
           QStringLiteral("4444444444")},
          {4, QStringLiteral("Коваленко"), QStringLiteral("Марія"), QStringLiteral("Степанівна"),
           QStringLiteral("с. Гай"), QStringLiteral("333"), QStringLiteral("ВВ"),
           QStringLiteral("654321"), d(2000, 1, 1), QStringLiteral("РВ УМВС"), d(1980, 2, 2), 804,
           null(), QStringLiteral("2222222222")},
          {5, QStringLiteral("Бондар"), QStringLiteral("Петро"), QStringLiteral("Іванович"),
           QString(), QString(), QStringLiteral("АА"), QStringLiteral("123456"), null(), QString(),
           null(), 804, null(), QStringLiteral("1111111111")}}},
        {"Works.DB",
         {{"ID_Works", '+'}, {"Name", 'A', 200}},
         {{1, QStringLiteral("Топографічна зйомка")}}},
        {"Ministry.DB",
         {{"Code", '+'}, {"Name", 'A', 255}},
         {{3, QStringLiteral("Рішення сільської ради")}}},
        {"Place.Db",
         {{"Code", 'I'},
          {"Code_Obl", 'I'},
          {"Code_Ray", 'I'},
          {"Code_Place", 'I'},
          {"Name_Place", 'A', 100},
          {"Type_Place", 'A', 1},
          {"Area", 'N'}},
         {{7, 5, 101, 1, QStringLiteral("Гай"), QStringLiteral("с"), 10.0}}},
        {"TypeUses.Db", {{"Code_TypeUses", 'I'}, {"Name", 'A', 255}}, {}},
        {"Decision.DB", {{"Code_Decision", 'I'}, {"Name", 'A', 50}}, {}},
        {"TypeDoc.DB", {{"Code_TDoc", 'I'}, {"Name", 'A', 50}}, {}},
        {"Post.DB", {{"ID_Post", '+'}, {"Name", 'A', 100}}, {}},
        {"Activity.DB", {{"ID_Activity", '+'}, {"Name_who", 'A', 100}}, {}},
        {"Country.DB", {{"Code_Country", 'I'}, {"Name", 'A', 100}}, {}},
        {"Area.DB", {{"Code_Obl", 'I'}, {"Name_Obl", 'A', 50}}, {}},
        {"Region.DB", {{"Code_Ray", 'I'}, {"Code_Obl", 'I'}, {"Name_Ray", 'A', 50}}, {}},
    };
}

// Writes every table as a Paradox file in the given code page and returns the path of
// Agreements.DB, which the scripted open-file question is answered with. It stops at the first
// table that cannot be written and returns an empty string; tables written before that stay on
// disk.
QString writeLegacyFolder(const QString& folder, const QList<LegacyTable>& tables, int codePage)
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as the first
    // writeParadox call failing.
    QDir().mkpath(folder);
    for (const LegacyTable& table : tables) {
        const QString name = QString::fromLatin1(table.file);
        // Only Agreements.DB keeps its listed case; every other table is written upper-cased, e.g.
        // "Objects.Db" becomes "OBJECTS.DB", so the import has to find them by a name whose case
        // differs from the listed one.
        const QString onDisk = name == QLatin1String("Agreements.DB") ? name : name.toUpper();
        if (!ImportFiles::writeParadox(QDir(folder).filePath(onDisk), table.fields, table.rows,
                                       codePage))
            return QString();
    }
    return QDir(folder).filePath(QStringLiteral("Agreements.DB"));
}

// Returns the standard tables with Agreements.DB replaced by the given number of rows, cycling
// through its three rows. For 5 agreements, the IDs are 1 to 5, the patterns used are rows 0, 1,
// 2, 0, 1, and the numbers are 1001, 1002, 1003, none, 1005. For zero the table is empty. Other
// tables are untouched, so Services.DB and Objects.Db still name agreements 1 and 2.
QList<LegacyTable> legacyFolderOf(int agreements)
{
    QList<LegacyTable> tables = legacyFolderTables();
    // A reference, so clearing and appending edits the Agreements table inside the returned list.
    QList<QVariantList>& rows = tables[0].rows;
    // Copied before the clear, because rows is a reference and would otherwise lose the patterns
    // it is about to be rebuilt from.
    const QList<QVariantList> patterns = rows;
    rows.clear();
    for (int i = 0; i < agreements; ++i) {
        QVariantList row = patterns[i % patterns.size()];
        row[0] = i + 1;
        // Columns 1 and 5 are Score_num and Agreement_num. Every fourth agreement (i % 4 == 3)
        // gets a null number in both.
        row[1] = row[5] = i % 4 == 3 ? QVariant() : QVariant(1001 + i);
        rows.append(row);
    }
    return tables;
}

namespace {

// The tables imported through the menu command as a user runs it, each
// question answered; false when the folder could not be written or the run
// asked something more.
bool importLegacy(Window& w, const QList<LegacyTable>& tables)
{
    TestSupport::TempFolder folder;
    // The folder sits in a subfolder of the temporary folder; its returned path is the
    // Agreements.DB file, or empty when a table could not be written.
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    if (agreements.isEmpty())
        return false;
    DialogScript dialogs;
    // The only scripted answer is the open-file question, given the Agreements.DB path and
    // confirmed with mrOk.
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    return dialogs->finished();
}

} // namespace

void TestImports::legacyTables()
{
    // A fresh journal. The two inserts below give the import one person and one firm to match
    // against before it runs.
    JournalFixture f;
    // A journal person that a legacy person's passport finds.
    f.insert(QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES (?, ?, ?)"),
             {QStringLiteral("Стороння Особа"), QStringLiteral("АА"), QStringLiteral("123456")},
             QStringLiteral("ID_People"));
    // The executor as the journal knows it already, by its code, without
    // what the previous version knew of it: it takes that by an edit.
    f.insert(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code, PDV) VALUES (?, ?, 0)"),
             {QStringLiteral("ТОВ Землевпорядник"), QStringLiteral("26001234")},
             QStringLiteral("ID_Firm"));
    // The window works on the fixture's journal, so every row the command writes can be read back
    // through f.
    Window w(f);
    QVERIFY(importLegacy(w, legacyFolderTables()));
    // numbers returns the agreements' Score numbers in order, so all three legacy agreements were
    // imported, including the one whose customer is refused.
    QCOMPARE(numbers(f),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));

    // The executor firm, its code, place (a region code with a leading zero) and account.
    const int a1 = agreementOf(f, QStringLiteral("101"));
    // Reg_Firm must point at the journal firm inserted above, which is found by its code, rather
    // than at a new firm.
    const int executor = field(f, "Agreement", "Reg_Firm", "ID_Agreement", a1).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", executor).toString(),
             QStringLiteral("ТОВ Землевпорядник"));
    QCOMPARE(field(f, "Agreement", "Reg_Name", "ID_Agreement", a1).toString(),
             QStringLiteral("ТОВ Землевпорядник"));
    // The legacy numeric ID_Number 26001234.0 lands in Firm.ID_Code as text without a fraction.
    // The journal row already held that code, and it was the key that matched.
    QCOMPARE(field(f, "Firm", "ID_Code", "ID_Firm", executor).toString(),
             QStringLiteral("26001234"));
    // The legacy ID_Certificate 555 goes to the journal's ID_Number, not the legacy ID_Number.
    QCOMPARE(field(f, "Firm", "ID_Number", "ID_Firm", executor).toInt(), 555);
    // The journal row was inserted with PDV 0. The legacy value true arrives as 1, which shows the
    // matched firm is updated rather than kept as it was.
    QCOMPARE(field(f, "Firm", "PDV", "ID_Firm", executor).toInt(), 1);
    QCOMPARE(field(f, "Firm", "ID_Taxpdv", "ID_Firm", executor).toString(),
             QStringLiteral("123456789"));
    // The firm's ID_Region 7 names the Place.Db row, whose codes make up a ten-digit area code
    // with a leading zero.
    QCOMPARE(field(f, "Firm", "ID_Kuatu", "ID_Firm", executor).toString(),
             QStringLiteral("0510100001"));
    QCOMPARE(field(f, "Firm", "License", "ID_Firm", executor).toString(),
             QStringLiteral("Ліцензія АА 1"));
    // Agreement 1's Reg_Bankscores 1 is Bankscores row 1. Its numeric CountNumber 26001234567890.0
    // must come out as digits only.
    const int account = field(f, "Agreement", "Reg_BankScore", "ID_Agreement", a1).toInt();
    QCOMPARE(field(f, "BankScore", "CountNumber", "ID_BankScore", account).toString(),
             QStringLiteral("26001234567890"));
    // The Bank row keeps its legacy key 300001, so it can be read back by that number.
    QCOMPARE(field(f, "Bank", "Name", "ID_Bank", 300001).toString(), QStringLiteral("ПриватБанк"));

    // Its two staff members, linked to it.
    const int registrar = field(f, "Agreement", "Reg_People", "ID_Agreement", a1).toInt();
    const int writer = field(f, "Agreement", "Reg_Writeing", "ID_Agreement", a1).toInt();
    // The journal's Family holds family name, first name and patronymic, joined by single spaces.
    QCOMPARE(field(f, "People", "Family", "ID_People", registrar).toString(),
             QStringLiteral("Іваненко Іван Іванович"));
    // The legacy ID_Kuatu 510100000 has nine digits; the journal holds it padded with a leading
    // zero to ten.
    QCOMPARE(field(f, "People", "ID_Kuatu", "ID_People", registrar).toString(),
             QStringLiteral("0510100000"));
    QCOMPARE(field(f, "People", "DateBirthes", "ID_People", registrar).toDate(), d(1970, 5, 1));
    // Family2 is the dative form, computed with the same NamesToDative the journal uses.
    QCOMPARE(field(f, "People", "Family2", "ID_People", registrar).toString(),
             NamesToDative(QStringLiteral("Іваненко Іван Іванович")));
    QCOMPARE(field(f, "People", "Family", "ID_People", writer).toString(),
             QStringLiteral("Мельник Ольга Петрівна"));
    // Working rows 1 and 2 both belong to legacy firm 1, so the executor gets exactly two staff
    // links.
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {executor}), 2);

    // The header, paid in full, and the person customer with the title decision of the act.
    QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a1).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Note", "ID_Agreement", a1).toString(),
             QStringLiteral("Перша угода"));
    // Integer legacy columns such as Akt_Number 11 and Application_Num 7 are stored in the journal
    // as text.
    QCOMPARE(field(f, "Agreement", "Akt_Num", "ID_Agreement", a1).toString(), QStringLiteral("11"));
    QCOMPARE(field(f, "Agreement", "Application_Num", "ID_Agreement", a1).toString(),
             QStringLiteral("7"));
    QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", a1).toInt(), 30);
    QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", a1).toDateTime(),
             QDateTime(d(2008, 1, 10), QTime(9, 30)));
    // Legacy Cust_Type 0 (a person) maps to Cust_TypeUser 1; the firm case below maps 1 to 3.
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a1).toInt(), 1);
    // Cust_Working 4 of agreement 1 names People row 4 directly, not a Working row.
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", a1).toString(),
             QStringLiteral("Коваленко Марія Степанівна"));
    // The right holder's decision comes from Objects row 1, whose ID_Decision 3 names the
    // Ministry.DB row. The act's number and blank number become Dec_Num and Blank_Num below.
    const int decision =
        f.value(QStringLiteral("SELECT ID_Decision FROM AgrUser WHERE ID_Agreement = ?"), {a1})
            .toInt();
    QCOMPARE(field(f, "Decision", "Name", "ID_Decision", decision).toString(),
             QStringLiteral("Рішення сільської ради"));
    QCOMPARE(field(f, "Decision", "ID_Kuatu", "ID_Decision", decision).toString(),
             QStringLiteral("0510100001"));
    QCOMPARE(field(f, "Decision", "Dec_Num", "ID_Decision", decision).toString(),
             QStringLiteral("15"));
    QCOMPARE(field(f, "Decision", "Blank_Num", "ID_Decision", decision).toString(),
             QStringLiteral("ЯЯ 000123"));
    // The plot's IKN takes the same area code as the firm, because both point at place 7.
    QCOMPARE(f.value(QStringLiteral("SELECT IKN FROM AgrObject WHERE ID_Agreement = ?"), {a1})
                 .toString(),
             QStringLiteral("0510100001"));
    // The legacy Tax_Sum 12000 becomes the plot's Rating_Sum.
    QCOMPARE(
        f.value(QStringLiteral("SELECT Rating_Sum FROM AgrObject WHERE ID_Agreement = ?"), {a1})
            .toDouble(),
        12000.0);

    // Services: with staff and a work kind created, and one with neither.
    QList<QVariantList> services;
    // Ordering by DateFirst (the legacy DateGo) puts service 1 (12 Jan) before service 2 (13 Jan).
    // Service 3 belongs to agreement 2 and is not read.
    QSqlQuery read = f.db->query(
        QStringLiteral(
            "SELECT ID_People, NamePeople, NameTypeWork, ID_TypeWork, DateLast, NOTE FROM "
            "AgrService WHERE ID_Agreement = ? ORDER BY DateFirst"),
        {a1});
    while (read.next())
        services.append({read.value(0), read.value(1), read.value(2), read.value(3), read.value(4),
                         read.value(5)});
    // Exactly the two services of agreement 1.
    QCOMPARE(services.size(), 2);
    // Service 1's ID_Working 1 is Working row 1, so its person is the same journal row as the
    // agreement's Reg_People.
    QCOMPARE(services[0][0].toInt(), registrar);
    QCOMPARE(services[0][1].toString(), QStringLiteral("Іваненко Іван Іванович"));
    QCOMPARE(services[0][2].toString(), QStringLiteral("Топографічна зйомка"));
    // The work kind is created in TypeWork from Works.DB row 1, and the service names it by key.
    QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", services[0][3].toInt()).toString(),
             QStringLiteral("Топографічна зйомка"));
    QCOMPARE(services[0][4].toDate(), d(2008, 1, 25));
    QCOMPARE(services[0][5].toString(), QStringLiteral("Польові роботи"));
    // Service 2 names ID_Works 99, which has no Works.DB row, so it has no work name. Its null
    // DateEnd stays null.
    QVERIFY(services[1][2].toString().isEmpty());
    QVERIFY(services[1][4].isNull());

    // The firm customer with its representative and account; neither sum nor payment is paid.
    const int a2 = agreementOf(f, QStringLiteral("102"));
    // Both sums are 0.0 here, and the journal still flags the agreement as paid.
    QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a2).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a2).toInt(), 3);
    // Cust_Type 1 makes the customer Firms row 2. Cust_Working 3 is Working row 3 (firm 2, person
    // 3), the representative.
    const int customerFirm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a2).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", customerFirm).toString(),
             QStringLiteral("ПП Агро"));
    const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", a2).toInt();
    QCOMPARE(field(f, "People", "Family", "ID_People", representative).toString(),
             QStringLiteral("Шевченко Тарас Григорович"));
    // Firm 2 owns only Working row 3, so one staff link.
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {customerFirm}), 1);
    const int customerAccount = field(f, "Agreement", "Cust_BankScore", "ID_Agreement", a2).toInt();
    // Cust_Bankscores 2 is Bankscores row 2, which belongs to firm 2, so the account must be
    // linked to the customer firm.
    QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", customerAccount).toInt(),
             customerFirm);
    // The act of a plot whose place is missing: the fallback area and a made-up name.
    const int decision2 =
        f.value(QStringLiteral("SELECT ID_Decision FROM AgrUser WHERE ID_Agreement = ?"), {a2})
            .toInt();
    // Objects rows 2 and 3 name ID_Region 99, which has no Place.Db row, so the decision takes
    // TDM3::FallbackAreaCode.
    QCOMPARE(field(f, "Decision", "ID_Kuatu", "ID_Decision", decision2).toString(),
             TDM3::FallbackAreaCode);
    // ID_Decision 77 has no Ministry.DB row, so the name is built from Akt_Number "7" and Akt_Date
    // 2008-03-01, written as dd.MM.yyyy.
    QCOMPARE(field(f, "Decision", "Name", "ID_Decision", decision2).toString(),
             QStringLiteral("документ № 7 від 01.03.2008"));
    // Neither plot of agreement 2 has a place, so both have an empty or null IKN.
    QCOMPARE(
        f.count(QStringLiteral("AgrObject WHERE ID_Agreement = ? AND (IKN IS NULL OR IKN = '')"),
                {a2}),
        2);
    // The executor's staff member on this agreement's service joins the executor, not the
    // customer.
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"),
                     {customerFirm, writer}),
             0);

    // A refused person: no customer and no right holder.
    const int a3 = agreementOf(f, QStringLiteral("103"));
    // A null Cust_People reads as 0 through toInt.
    QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", a3).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("AgrUser WHERE ID_Agreement = ?"), {a3}), 0);
    // People row 5 shares its passport series and number with the journal person inserted first.
    // That person is refused rather than added, and no People row is made from the legacy one.
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                     {QStringLiteral("Бондар Петро Іванович")}),
             0);

    // The journal is read again; the same folder a second time adds nothing.
    QVERIFY(w.list().Active());
    // The same tables again, in a new temporary folder.
    QVERIFY(importLegacy(w, legacyFolderTables()));
    QCOMPARE(numbers(f).size(), 3);
    // Five people: the journal's inserted person plus legacy people 1 to 4. The refused person 5
    // is not among them.
    QCOMPARE(f.count(QStringLiteral("People")), 5);
    // One decision each for agreements 1 and 2; the repeated import makes no new ones.
    QCOMPARE(f.count(QStringLiteral("Decision")), 2);
}

// An import batch imports each legacy firm, its accounts and staff links,
// and each kind of work once; an agreement that goes back takes what it
// brought with it, so that the next agreement of the same firms writes
// them again.
void TestImports::legacyFirmsOfAnAgreementThatGoesBack_data()
{
    // The Score number of the agreement whose write is refused.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("atItsService"); // else at its right holder, before its services
    // Refusing 101 at its right holder undoes the executor firm, its account and its staff, which
    // 101 was the first to write. Agreements 102 to 105 must write them again.
    QTest::newRow("the first, bringing the executor") << QStringLiteral("101") << false;
    // 102 is the first to bring firm 2 as customer, and 104 brings it again.
    QTest::newRow("a later one, bringing a customer firm") << QStringLiteral("102") << false;
    // Refusing 101 at its first service comes after that service wrote the work kind. Agreement
    // 105 needs that kind again.
    QTest::newRow("the first, after its service brought a kind of work")
        << QStringLiteral("101") << true;
}

void TestImports::legacyFirmsOfAnAgreementThatGoesBack()
{
    QFETCH(QString, refused);
    QFETCH(bool, atItsService);
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    for (LegacyTable& t : tables) {
        const QLatin1String file(t.file);
        if (file == QLatin1String("Agreements.DB")) {
            // 104: the firm customer of 102 again; 105: the person customer of 101 again.
            QVariantList again = t.rows[1];
            again[0] = 4;
            again[1] = again[5] = 104;
            t.rows.append(again);
            again = t.rows[0];
            again[0] = 5;
            again[1] = again[5] = 105;
            t.rows.append(again);
        } else if (file == QLatin1String("Services.DB")) {
            // Service 4 gives agreement 4 Working row 2 and no work kind. Service 5 gives
            // agreement 5 Working row 1 and work kind 1, so 105 needs the kind that a refused 101
            // would have taken back.
            t.rows.append({4, 4, 2, null(), null(), d(2008, 1, 16), null(), QString()});
            t.rows.append({5, 5, 1, null(), 1, d(2008, 1, 17), null(), QString()});
        }
    }
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!agreements.isEmpty());
    Window w(f);
    // The right holder's row (or the first service's) is refused after the
    // customer, the firms and the agreement (and the kind of work) were written.
    Dataset* refusing = atItsService ? f.dm1->TbAgrService : f.dm1->TbAgrUser;
    // The hook reads the agreement in hand from QbAgreement. The thrown DbError is the refusal
    // text the account must show.
    refusing->BeforePost = [&f, refused](Dataset&) {
        if (f.dm1->QbAgreement->FieldByName(QStringLiteral("Score_Num")).AsString() == refused)
            throw DbError(QStringLiteral("запис відхилено"));
    };
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QVERIFY(dialogs->finished());
    QStringList expected{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                         QStringLiteral("104"), QStringLiteral("105")};
    // Every agreement except the refused one must be imported.
    expected.removeOne(refused);
    QCOMPARE(numbers(f), expected);

    // Each firm once, each with its account and staff, and every agreement
    // names rows that are there.
    QCOMPARE(f.count(QStringLiteral("Firm")), 2);
    QCOMPARE(f.count(QStringLiteral("BankScore")), 2);
    // Three Working rows, one for each legacy Working row, with no duplicate from the agreements
    // that wrote them again.
    QCOMPARE(f.count(QStringLiteral("Working")), 3);
    // No staff link and no account may point at a firm or person that the refusal took back.
    QCOMPARE(f.count(QStringLiteral("Working w WHERE NOT EXISTS (SELECT 1 FROM Firm x WHERE "
                                    "x.ID_Firm = w.ID_Firm) OR NOT EXISTS (SELECT 1 FROM People p "
                                    "WHERE p.ID_People = w.ID_People)")),
             0);
    QCOMPARE(f.count(QStringLiteral("BankScore b WHERE NOT EXISTS (SELECT 1 FROM Firm x WHERE "
                                    "x.ID_Firm = b.ID_Firm)")),
             0);
    for (const QString& number : expected) {
        const int agreement = agreementOf(f, number);
        const int executor = field(f, "Agreement", "Reg_Firm", "ID_Agreement", agreement).toInt();
        QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", executor).toString(),
                 QStringLiteral("ТОВ Землевпорядник"));
        QCOMPARE(field(f, "Agreement", "Reg_Name", "ID_Agreement", agreement).toString(),
                 QStringLiteral("ТОВ Землевпорядник"));
        // Agreement 103 has null Reg_Bankscores, Reg_Working and Reg_Writeing, so only its firm is
        // checked.
        if (number == QLatin1String("103"))
            continue; // the one without the executor's account and staff
        const int account =
            field(f, "Agreement", "Reg_BankScore", "ID_Agreement", agreement).toInt();
        QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", account).toInt(), executor);
        // Each of the two staff references is linked to the executor exactly once.
        for (const char* staff : {"Reg_People", "Reg_Writeing"})
            QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"),
                             {executor, field(f, "Agreement", QString::fromLatin1(staff),
                                              "ID_Agreement", agreement)}),
                     1);
    }
    // A person customer names the person that is there, and the right holder too.
    for (const QString& number : {QStringLiteral("101"), QStringLiteral("105")}) {
        if (number == refused)
            continue;
        const int agreement = agreementOf(f, number);
        const int person = field(f, "Agreement", "Cust_People", "ID_Agreement", agreement).toInt();
        QCOMPARE(field(f, "People", "Family", "ID_People", person).toString(),
                 QStringLiteral("Коваленко Марія Степанівна"));
        QCOMPARE(f.value(QStringLiteral("SELECT ID_People FROM AgrUser WHERE ID_Agreement = ?"),
                         {agreement})
                     .toInt(),
                 person);
    }
    // That person exists once, even when 101 was refused and 105 wrote the person again.
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                     {QStringLiteral("Коваленко Марія Степанівна")}),
             1);
    // Agreement 104 repeats 102's firm customer and must name it, its account and its
    // representative even when 102 was refused.
    const int a4 = agreementOf(f, QStringLiteral("104"));
    const int customer = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a4).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", customer).toString(),
             QStringLiteral("ПП Агро"));
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", a4).toString(),
             QStringLiteral("ПП Агро"));
    QCOMPARE(f.value(QStringLiteral("SELECT NameUser FROM AgrUser WHERE ID_Agreement = ?"), {a4})
                 .toString(),
             QStringLiteral("ПП Агро"));
    const int customerAccount = field(f, "Agreement", "Cust_BankScore", "ID_Agreement", a4).toInt();
    QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", customerAccount).toInt(), customer);
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"),
                     {customer, field(f, "Agreement", "Cust_People", "ID_Agreement", a4)}),
             1);
    // The account, the first message, names the refused agreement by its Score number together
    // with the DbError text.
    QVERIFY2(messages(dialogs).value(0).contains(
                 QStringLiteral("(рахунок \"%1\"): запис відхилено").arg(refused)),
             qPrintable(messages(dialogs).value(0)));

    // Every service names a kind of work that is there, the one kind once.
    QCOMPARE(f.count(QStringLiteral("AgrService s WHERE s.ID_TypeWork IS NOT NULL AND NOT EXISTS "
                                    "(SELECT 1 FROM TypeWork t WHERE t.ID_TypeWork = "
                                    "s.ID_TypeWork)")),
             0);
    // The work kind exists once, and agreement 105's service names it.
    const QString survey = QStringLiteral("Топографічна зйомка");
    QCOMPARE(f.count(QStringLiteral("TypeWork WHERE Name = ?"), {survey}), 1);
    QCOMPARE(f.count(QStringLiteral("AgrService s JOIN TypeWork t ON t.ID_TypeWork = "
                                    "s.ID_TypeWork WHERE s.ID_Agreement = ? AND t.Name = ?"),
                     {agreementOf(f, QStringLiteral("105")), survey}),
             1);
}

// A person comes again within a batch: the executor's staff member as a
// later agreement's customer, a customer as another's. Each is one person,
// and the agreement and its right holder name him, whatever person the
// look-ups stood on last.
void TestImports::legacyPeopleMetAgain()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    QList<QVariantList>& rows = tables[0].rows;
    // Two more copies of agreement row 0 (a person customer with the executor's two staff
    // members): 104 with People row 1 as customer, which is the executor's staff member, and 105
    // with People row 4, the customer of 101.
    for (const auto& [number, customer] : {std::pair{104, 1}, std::pair{105, 4}}) {
        QVariantList again = rows[0]; // a person customer, by the executor's two staff members
        // Legacy IDs 4 and 5, one past the three existing rows.
        again[0] = number - 100;
        again[1] = again[5] = number;
        // Column 11 is Cust_Working.
        again[11] = customer; // Cust_Working: the customer's row in People.DB
        rows.append(again);
    }
    Window w(f);
    QVERIFY(importLegacy(w, tables));
    QCOMPARE(numbers(f),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                          QStringLiteral("104"), QStringLiteral("105")}));
    const int a1 = agreementOf(f, QStringLiteral("101"));
    // Each expected customer is taken from agreement 101: the person already written as its
    // Reg_People or its Cust_People.
    const struct
    {
        const char* number;
        int person;
        const char* name;
    } customers[] = {
        {"104", field(f, "Agreement", "Reg_People", "ID_Agreement", a1).toInt(),
         "Іваненко Іван Іванович"},
        {"105", field(f, "Agreement", "Cust_People", "ID_Agreement", a1).toInt(),
         "Коваленко Марія Степанівна"},
    };
    for (const auto& customer : customers) {
        const int agreement = agreementOf(f, QString::fromLatin1(customer.number));
        const QString name = QString::fromUtf8(customer.name);
        // The customer and the right holder of each later agreement must be that same journal row
        // and name. Only one People row carries the name, and the executor's staff member on the
        // agreement stays the one 101 has.
        QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", agreement).toInt(),
                 customer.person);
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", agreement).toString(), name);
        QCOMPARE(f.value(QStringLiteral("SELECT ID_People FROM AgrUser WHERE ID_Agreement = ?"),
                         {agreement})
                     .toInt(),
                 customer.person);
        QCOMPARE(f.value(QStringLiteral("SELECT NameUser FROM AgrUser WHERE ID_Agreement = ?"),
                         {agreement})
                     .toString(),
                 name);
        QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {name}), 1);
        QCOMPARE(field(f, "Agreement", "Reg_People", "ID_Agreement", agreement).toInt(),
                 field(f, "Agreement", "Reg_People", "ID_Agreement", a1).toInt());
    }
}

void TestImports::legacyImportStopsAfterTheAgreementInHand()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
    Window w(f);
    // StopOnProgress(1) asks the run to stop. The agreement in hand is finished, and none after it
    // is started.
    StopOnProgress stop(1);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    // Only agreement 101 is written.
    QCOMPARE(numbers(f), QStringList{QStringLiteral("101")});
    // The account must report the stop as made by the user after agreement 1, named with its Score
    // number.
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("угода 1 (рахунок \"101\")"), 1),
             qPrintable(messages(dialogs).value(0)));
    // The list is open again, on the agreement the run ended on.
    QVERIFY(w.list().Active());
    // The list's current row is the last agreement written.
    QCOMPARE(w.list().FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("101"));
}

void TestImports::legacyFolderWithoutATable()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    QList<LegacyTable> tables = legacyFolderTables();
    // Only Bank.DB is left out of the folder.
    tables.removeIf(
        [](const LegacyTable& t) { return QLatin1String(t.file) == QLatin1String("Bank.DB"); });
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    // The run gives a single message, which names the missing table.
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY(messages(dialogs).first().contains(QStringLiteral("Bank.DB")));
    // No agreement is written, so the tables are checked before any import starts.
    QCOMPARE(numbers(f), QStringList());
}

// Tables in the DOS code page 866 (which has no Ukrainian letters, so
// the customer is Russian here) read by the code page their header names.
void TestImports::legacyCodePage866()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    // People row index 3 is legacy person 4, agreement 1's customer. Columns 1 to 3 are Family,
    // Name and Parent.
    for (LegacyTable& t : tables)
        if (QLatin1String(t.file) == QLatin1String("People.DB")) {
            t.rows[3][1] = QStringLiteral("Ёлкина");
            t.rows[3][2] = QStringLiteral("Мария");
            t.rows[3][3] = QStringLiteral("Степановна");
        }
    TestSupport::TempFolder folder;
    // The code page is passed to writeParadox, which encodes the texts in it. The import must read
    // them back by the code page in the header.
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables, 866);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    // The journal name joins the three Russian parts with spaces, unchanged by the encoding.
    QCOMPARE(
        field(f, "Agreement", "Cust_Name", "ID_Agreement", agreementOf(f, QStringLiteral("101")))
            .toString(),
        QStringLiteral("Ёлкина Мария Степановна"));
}

// Empty integers and numbers of the legacy tables are Null, not the
// library's -2^31; two agreements without an invoice number are two.
void TestImports::legacyEmptyNumbers()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    // Agreements rows 0 and 1 lose their Score_num, Agreement_num, Termin, Akt_Number and
    // Application_Num.
    for (int row : {0, 1})
        for (int column :
             {1, 5, 15, 25, 29}) // Score_num, Agreement_num, Termin, Akt_Number, Application_Num
            tables[0].rows[row][column] = null();
    // Column 12 is Sum_Full, emptied in the first row only.
    tables[0].rows[0][12] = null(); // Sum_Full
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    // All three agreements are imported, including the two that have no Score number.
    QCOMPARE(numbers(f).size(), 3);
    // Termin is null in the two emptied rows, and Sum_Full is null in the one.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Termin IS NULL")), 2);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Sum_Full IS NULL")), 1);
    // No text column may hold the digits 2147483648, the size of the library's -2^31 empty marker.
    for (const char* column : {"Score_Num", "Agreement_Num", "Akt_Num", "Application_Num"})
        QCOMPARE(
            f.count(QStringLiteral("Agreement WHERE %1 LIKE ?").arg(QString::fromLatin1(column)),
                    {QStringLiteral("%2147483648%")}),
            0);
}

// A legacy text longer than the journal's column refuses its agreement,
// named with the column; one exactly as long is written whole.
void TestImports::legacyTextsLongerThanTheirColumn_data()
{
    // Index into legacyFolderTables: 3 is Firms.DB, 2 is Objects.Db.
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Each part of an expected refusal must appear in the account's line. An empty list means no
    // agreement is refused.
    QTest::addColumn<QStringList>("refusal"); // the parts of the account's line; none: no refusal
    // The Score numbers expected in the journal afterwards.
    QTest::addColumn<QStringList>("kept");
    // Starts from the given text and appends a word until the text reaches the size, then cuts it
    // there. "ПП" grown to 250 has exactly 250 characters.
    const auto longText = [](const QString& start, int size) {
        QString text = start;
        while (text.size() < size)
            text += QStringLiteral(" Агро");
        return text.left(size);
    };
    // Firms row 1 (legacy firm 2), column 1 Name_who: 250 characters against the journal's 200.
    // Only 102, whose customer it is, is refused.
    QTest::newRow("customer firm's name")
        << 3 << 1 << 1 << longText(QStringLiteral("ПП"), 250)
        << QStringList{QStringLiteral("угода 2 (рахунок \"102\"): значення \"ПП Агро Агро"),
                       QStringLiteral("…\" (250 знаків) довше за 200 знаків, що вміщує поле "
                                      "Name_Who (Firm)")}
        << QStringList{QStringLiteral("101"), QStringLiteral("103")};
    // Objects row 0 (agreement 1's plot), column 3 LandAddress: 255 characters against AgrObject's
    // 250. Only 101 is refused.
    QTest::newRow("plot address")
        << 2 << 0 << 3 << longText(QStringLiteral("с. Гай"), 255)
        << QStringList{QStringLiteral("угода 1 (рахунок \"101\"): значення \"с. Гай Агро"),
                       QStringLiteral("…\" (255 знаків) довше за 250 знаків, що вміщує поле "
                                      "Address (AgrObject)")}
        << QStringList{QStringLiteral("102"), QStringLiteral("103")};
    // Exactly 250 characters fit, so all three agreements remain.
    QTest::newRow("plot address as long as its column")
        << 2 << 0 << 3 << longText(QStringLiteral("с. Гай"), 250) << QStringList()
        << QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
}

void TestImports::legacyTextsLongerThanTheirColumn()
{
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, kept);
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    // Widens the legacy field to 255 so the Paradox file can hold a text longer than its listed
    // size.
    tables[table].fields[column].size = 255;
    tables[table].rows[row][column] = text;
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    // The kept agreements match the row's list.
    QCOMPARE(numbers(f), kept);
    const QString account = messages(dialogs).value(0);
    // With no refusal, the account reports zero refused and the address is stored whole.
    if (refusal.isEmpty()) {
        QVERIFY2(account.contains(QStringLiteral("Відмовлено: 0.")), qPrintable(account));
        QCOMPARE(f.count(QStringLiteral("AgrObject WHERE Address = ?"), {text}), 1);
        return;
    }
    // One refusal is counted, and each expected part of its line must appear.
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: 1.")), qPrintable(account));
    for (const QString& part : refusal)
        QVERIFY2(account.contains(part), qPrintable(part + QStringLiteral("\n") + account));
}

// Runs the import for an Agreements.DB path on a new Window over the fixture and returns the first
// message, the account. Without any message it returns an empty string.
QString importFolder(JournalFixture& f, const QString& agreements)
{
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    return messages(dialogs).value(0);
}
