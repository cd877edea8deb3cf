#include "tst_imports.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals; // names asked as literals, as the import asks them

// --- the previous version ---------------------------------------------------

QList<LegacyTable> legacyFolderTables()
{
    const QString registrar = QStringLiteral("Іваненко");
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

QString writeLegacyFolder(const QString& folder, const QList<LegacyTable>& tables, int codePage)
{
    QDir().mkpath(folder);
    for (const LegacyTable& table : tables) {
        const QString name = QString::fromLatin1(table.file);
        const QString onDisk = name == QLatin1String("Agreements.DB") ? name : name.toUpper();
        if (!ImportFiles::writeParadox(QDir(folder).filePath(onDisk), table.fields, table.rows,
                                       codePage))
            return QString();
    }
    return QDir(folder).filePath(QStringLiteral("Agreements.DB"));
}

QList<LegacyTable> legacyFolderOf(int agreements)
{
    QList<LegacyTable> tables = legacyFolderTables();
    QList<QVariantList>& rows = tables[0].rows;
    const QList<QVariantList> patterns = rows;
    rows.clear();
    for (int i = 0; i < agreements; ++i) {
        QVariantList row = patterns[i % patterns.size()];
        row[0] = i + 1;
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
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    if (agreements.isEmpty())
        return false;
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    return dialogs->finished();
}

} // namespace

void TestImports::legacyTables()
{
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
    Window w(f);
    QVERIFY(importLegacy(w, legacyFolderTables()));
    QCOMPARE(numbers(f),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));

    // The executor firm, its code, place (a region code with a leading zero) and account.
    const int a1 = agreementOf(f, QStringLiteral("101"));
    const int executor = field(f, "Agreement", "Reg_Firm", "ID_Agreement", a1).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", executor).toString(),
             QStringLiteral("ТОВ Землевпорядник"));
    QCOMPARE(field(f, "Agreement", "Reg_Name", "ID_Agreement", a1).toString(),
             QStringLiteral("ТОВ Землевпорядник"));
    QCOMPARE(field(f, "Firm", "ID_Code", "ID_Firm", executor).toString(),
             QStringLiteral("26001234"));
    QCOMPARE(field(f, "Firm", "ID_Number", "ID_Firm", executor).toInt(), 555);
    QCOMPARE(field(f, "Firm", "PDV", "ID_Firm", executor).toInt(), 1);
    QCOMPARE(field(f, "Firm", "ID_Taxpdv", "ID_Firm", executor).toString(),
             QStringLiteral("123456789"));
    QCOMPARE(field(f, "Firm", "ID_Kuatu", "ID_Firm", executor).toString(),
             QStringLiteral("0510100001"));
    QCOMPARE(field(f, "Firm", "License", "ID_Firm", executor).toString(),
             QStringLiteral("Ліцензія АА 1"));
    const int account = field(f, "Agreement", "Reg_BankScore", "ID_Agreement", a1).toInt();
    QCOMPARE(field(f, "BankScore", "CountNumber", "ID_BankScore", account).toString(),
             QStringLiteral("26001234567890"));
    QCOMPARE(field(f, "Bank", "Name", "ID_Bank", 300001).toString(), QStringLiteral("ПриватБанк"));

    // Its two staff members, linked to it.
    const int registrar = field(f, "Agreement", "Reg_People", "ID_Agreement", a1).toInt();
    const int writer = field(f, "Agreement", "Reg_Writeing", "ID_Agreement", a1).toInt();
    QCOMPARE(field(f, "People", "Family", "ID_People", registrar).toString(),
             QStringLiteral("Іваненко Іван Іванович"));
    QCOMPARE(field(f, "People", "ID_Kuatu", "ID_People", registrar).toString(),
             QStringLiteral("0510100000"));
    QCOMPARE(field(f, "People", "DateBirthes", "ID_People", registrar).toDate(), d(1970, 5, 1));
    QCOMPARE(field(f, "People", "Family2", "ID_People", registrar).toString(),
             NamesToDative(QStringLiteral("Іваненко Іван Іванович")));
    QCOMPARE(field(f, "People", "Family", "ID_People", writer).toString(),
             QStringLiteral("Мельник Ольга Петрівна"));
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {executor}), 2);

    // The header, paid in full, and the person customer with the title decision of the act.
    QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a1).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Note", "ID_Agreement", a1).toString(),
             QStringLiteral("Перша угода"));
    QCOMPARE(field(f, "Agreement", "Akt_Num", "ID_Agreement", a1).toString(), QStringLiteral("11"));
    QCOMPARE(field(f, "Agreement", "Application_Num", "ID_Agreement", a1).toString(),
             QStringLiteral("7"));
    QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", a1).toInt(), 30);
    QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", a1).toDateTime(),
             QDateTime(d(2008, 1, 10), QTime(9, 30)));
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a1).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", a1).toString(),
             QStringLiteral("Коваленко Марія Степанівна"));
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
    QCOMPARE(f.value(QStringLiteral("SELECT IKN FROM AgrObject WHERE ID_Agreement = ?"), {a1})
                 .toString(),
             QStringLiteral("0510100001"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT Rating_Sum FROM AgrObject WHERE ID_Agreement = ?"), {a1})
            .toDouble(),
        12000.0);

    // Services: with staff and a work kind created, and one with neither.
    QList<QVariantList> services;
    QSqlQuery read = f.db->query(
        QStringLiteral(
            "SELECT ID_People, NamePeople, NameTypeWork, ID_TypeWork, DateLast, NOTE FROM "
            "AgrService WHERE ID_Agreement = ? ORDER BY DateFirst"),
        {a1});
    while (read.next())
        services.append({read.value(0), read.value(1), read.value(2), read.value(3), read.value(4),
                         read.value(5)});
    QCOMPARE(services.size(), 2);
    QCOMPARE(services[0][0].toInt(), registrar);
    QCOMPARE(services[0][1].toString(), QStringLiteral("Іваненко Іван Іванович"));
    QCOMPARE(services[0][2].toString(), QStringLiteral("Топографічна зйомка"));
    QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", services[0][3].toInt()).toString(),
             QStringLiteral("Топографічна зйомка"));
    QCOMPARE(services[0][4].toDate(), d(2008, 1, 25));
    QCOMPARE(services[0][5].toString(), QStringLiteral("Польові роботи"));
    QVERIFY(services[1][2].toString().isEmpty());
    QVERIFY(services[1][4].isNull());

    // The firm customer with its representative and account; neither sum nor payment is paid.
    const int a2 = agreementOf(f, QStringLiteral("102"));
    QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a2).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a2).toInt(), 3);
    const int customerFirm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a2).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", customerFirm).toString(),
             QStringLiteral("ПП Агро"));
    const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", a2).toInt();
    QCOMPARE(field(f, "People", "Family", "ID_People", representative).toString(),
             QStringLiteral("Шевченко Тарас Григорович"));
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {customerFirm}), 1);
    const int customerAccount = field(f, "Agreement", "Cust_BankScore", "ID_Agreement", a2).toInt();
    QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", customerAccount).toInt(),
             customerFirm);
    // The act of a plot whose place is missing: the fallback area and a made-up name.
    const int decision2 =
        f.value(QStringLiteral("SELECT ID_Decision FROM AgrUser WHERE ID_Agreement = ?"), {a2})
            .toInt();
    QCOMPARE(field(f, "Decision", "ID_Kuatu", "ID_Decision", decision2).toString(),
             TDM3::FallbackAreaCode);
    QCOMPARE(field(f, "Decision", "Name", "ID_Decision", decision2).toString(),
             QStringLiteral("документ № 7 від 01.03.2008"));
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
    QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", a3).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("AgrUser WHERE ID_Agreement = ?"), {a3}), 0);
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                     {QStringLiteral("Бондар Петро Іванович")}),
             0);

    // The journal is read again; the same folder a second time adds nothing.
    QVERIFY(w.list().Active());
    QVERIFY(importLegacy(w, legacyFolderTables()));
    QCOMPARE(numbers(f).size(), 3);
    QCOMPARE(f.count(QStringLiteral("People")), 5);
    QCOMPARE(f.count(QStringLiteral("Decision")), 2);
}

// An import batch imports each legacy firm, its accounts and staff links,
// and each kind of work once; an agreement that goes back takes what it
// brought with it, so that the next agreement of the same firms writes
// them again.
void TestImports::legacyFirmsOfAnAgreementThatGoesBack_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("atItsService"); // else at its right holder, before its services
    QTest::newRow("the first, bringing the executor") << QStringLiteral("101") << false;
    QTest::newRow("a later one, bringing a customer firm") << QStringLiteral("102") << false;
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
    expected.removeOne(refused);
    QCOMPARE(numbers(f), expected);

    // Each firm once, each with its account and staff, and every agreement
    // names rows that are there.
    QCOMPARE(f.count(QStringLiteral("Firm")), 2);
    QCOMPARE(f.count(QStringLiteral("BankScore")), 2);
    QCOMPARE(f.count(QStringLiteral("Working")), 3);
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
        if (number == QLatin1String("103"))
            continue; // the one without the executor's account and staff
        const int account =
            field(f, "Agreement", "Reg_BankScore", "ID_Agreement", agreement).toInt();
        QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", account).toInt(), executor);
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
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                     {QStringLiteral("Коваленко Марія Степанівна")}),
             1);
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
    QVERIFY2(messages(dialogs).value(0).contains(
                 QStringLiteral("(рахунок \"%1\"): запис відхилено").arg(refused)),
             qPrintable(messages(dialogs).value(0)));

    // Every service names a kind of work that is there, the one kind once.
    QCOMPARE(f.count(QStringLiteral("AgrService s WHERE s.ID_TypeWork IS NOT NULL AND NOT EXISTS "
                                    "(SELECT 1 FROM TypeWork t WHERE t.ID_TypeWork = "
                                    "s.ID_TypeWork)")),
             0);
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
    for (const auto& [number, customer] : {std::pair{104, 1}, std::pair{105, 4}}) {
        QVariantList again = rows[0]; // a person customer, by the executor's two staff members
        again[0] = number - 100;
        again[1] = again[5] = number;
        again[11] = customer; // Cust_Working: the customer's row in People.DB
        rows.append(again);
    }
    Window w(f);
    QVERIFY(importLegacy(w, tables));
    QCOMPARE(numbers(f),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                          QStringLiteral("104"), QStringLiteral("105")}));
    const int a1 = agreementOf(f, QStringLiteral("101"));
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
    StopOnProgress stop(1);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(numbers(f), QStringList{QStringLiteral("101")});
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("угода 1 (рахунок \"101\")"), 1),
             qPrintable(messages(dialogs).value(0)));
    // The list is open again, on the agreement the run ended on.
    QVERIFY(w.list().Active());
    QCOMPARE(w.list().FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("101"));
}

void TestImports::legacyFolderWithoutATable()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    QList<LegacyTable> tables = legacyFolderTables();
    tables.removeIf(
        [](const LegacyTable& t) { return QLatin1String(t.file) == QLatin1String("Bank.DB"); });
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY(messages(dialogs).first().contains(QStringLiteral("Bank.DB")));
    QCOMPARE(numbers(f), QStringList());
}

// Tables in the DOS code page 866 (which has no Ukrainian letters, so
// the customer is Russian here) read by the code page their header names.
void TestImports::legacyCodePage866()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    for (LegacyTable& t : tables)
        if (QLatin1String(t.file) == QLatin1String("People.DB")) {
            t.rows[3][1] = QStringLiteral("Ёлкина");
            t.rows[3][2] = QStringLiteral("Мария");
            t.rows[3][3] = QStringLiteral("Степановна");
        }
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables, 866);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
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
    for (int row : {0, 1})
        for (int column :
             {1, 5, 15, 25, 29}) // Score_num, Agreement_num, Termin, Akt_Number, Application_Num
            tables[0].rows[row][column] = null();
    tables[0].rows[0][12] = null(); // Sum_Full
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(numbers(f).size(), 3);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Termin IS NULL")), 2);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Sum_Full IS NULL")), 1);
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
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("refusal"); // the parts of the account's line; none: no refusal
    QTest::addColumn<QStringList>("kept");
    const auto longText = [](const QString& start, int size) {
        QString text = start;
        while (text.size() < size)
            text += QStringLiteral(" Агро");
        return text.left(size);
    };
    QTest::newRow("customer firm's name")
        << 3 << 1 << 1 << longText(QStringLiteral("ПП"), 250)
        << QStringList{QStringLiteral("угода 2 (рахунок \"102\"): значення \"ПП Агро Агро"),
                       QStringLiteral("…\" (250 знаків) довше за 200 знаків, що вміщує поле "
                                      "Name_Who (Firm)")}
        << QStringList{QStringLiteral("101"), QStringLiteral("103")};
    QTest::newRow("plot address")
        << 2 << 0 << 3 << longText(QStringLiteral("с. Гай"), 255)
        << QStringList{QStringLiteral("угода 1 (рахунок \"101\"): значення \"с. Гай Агро"),
                       QStringLiteral("…\" (255 знаків) довше за 250 знаків, що вміщує поле "
                                      "Address (AgrObject)")}
        << QStringList{QStringLiteral("102"), QStringLiteral("103")};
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
    tables[table].fields[column].size = 255;
    tables[table].rows[row][column] = text;
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(numbers(f), kept);
    const QString account = messages(dialogs).value(0);
    if (refusal.isEmpty()) {
        QVERIFY2(account.contains(QStringLiteral("Відмовлено: 0.")), qPrintable(account));
        QCOMPARE(f.count(QStringLiteral("AgrObject WHERE Address = ?"), {text}), 1);
        return;
    }
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: 1.")), qPrintable(account));
    for (const QString& part : refusal)
        QVERIFY2(account.contains(part), qPrintable(part + QStringLiteral("\n") + account));
}

// Look-ups in a legacy table (by key once per agreement) find what a
// comparison of every row finds: numbers as numbers whatever their type,
// texts without regard to case, every equal row in file order.
void TestImports::legacyTableLookUps_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("wanted");
    QTest::addColumn<QList<int>>("rows");
    const auto row = [](const char* name, const char* field, const QVariant& wanted,
                        const QList<int>& rows) {
        QTest::newRow(name) << QString::fromLatin1(field) << wanted << rows;
    };
    row("integer key", "Key", 5, {0, 2, 4});
    row("key as a double", "Key", 5.0, {0, 2, 4});
    row("key as a 64-bit integer", "Key", qlonglong(7), {1});
    row("key as text", "Key", QStringLiteral("5"), {0, 2, 4});
    row("absent key", "Key", 6, {});
    row("empty key matches nothing", "Key", QVariant(), {});
    row("text, any case", "Code", QStringLiteral("abc"), {0, 1});
    row("number against a text field", "Code", 5, {2});
    row("fraction", "Amount", 1.5, {0, 4});
    row("zero", "Amount", 0, {1});
    row("date", "Day", QDate(2008, 1, 2), {0, 2});
    row("no such field", "Nothing", 5, {});
    row("field named in another case", "KEY", 5, {0, 2, 4});
    row("zero with its sign", "Amount", -0.0, {1});
    row("between whole keys", "Key", 5.5, {});
    row("below the least key", "Key", -5, {});
    row("far past the largest key", "Key", 1e300, {});
    row("key that is not a number", "Key", std::nan(""), {});
    // Whole numbers far apart, and fractions: looked up by number, not by place.
    row("whole numbers far apart", "Wide", 1, {0, 2});
    row("the least of them", "Wide", -1000000, {4});
    row("one between them", "Wide", 2, {});
    row("a large number", "Big", 1e12, {0, 2});
    row("a negative one", "Big", -3, {1});
    row("a small fraction", "Big", 0.25, {4});
    row("no fraction of a whole one", "Big", 1e12 + 0.5, {});
}

void TestImports::legacyTableLookUps()
{
    QFETCH(QString, field);
    QFETCH(QVariant, wanted);
    QFETCH(QList<int>, rows);
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Lookups.DB"));
    const QDate day(2008, 1, 2);
    QVERIFY(ImportFiles::writeParadox(
        path,
        {{"Key", 'I'},
         {"Code", 'A', 10},
         {"Amount", 'N'},
         {"Day", 'D'},
         {"Wide", 'I'},
         {"Big", 'N'}},
        {{5, QStringLiteral("abc"), 1.5, day, 1, 1e12},
         {7, QStringLiteral("ABC"), 0.0, null(), 1000000, -3.0},
         {5, QStringLiteral("5"), 2.5, day, 1, 1e12},
         {null(), null(), null(), null(), null(), null()},
         {5, QStringLiteral("x"), 1.5, QDate(2009, 3, 4), -1000000, 0.25}}));
    const ParadoxTable table = ParadoxTable::read(path);
    // Twice: the second look-up goes by what the first one built.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(table.rowsWhere(field, wanted), rows);
        QCOMPARE(table.find(field, wanted), rows.isEmpty() ? -1 : rows.first());
    }
}

// A column is found by its name in any letter case, whether the name is a
// literal, made at run time, or raw text whose letters change in place.
void TestImports::legacyTableFieldNames()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Names.DB"));
    QVERIFY(ImportFiles::writeParadox(path, {{"Key", 'I'}, {"Day", 'D'}, {"Name", 'A', 10}},
                                      {{5, QDate(2008, 1, 2), QStringLiteral("x")}}));
    const ParadoxTable table = ParadoxTable::read(path);
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(table.fieldIndex(u"Key"_s), 0);
        QCOMPARE(table.fieldIndex(u"NAME"_s), 2);
        QCOMPARE(table.fieldIndex(u"Nothing"_s), -1);
        QCOMPARE(table.fieldIndex(QStringLiteral("na") + QStringLiteral("me")), 2);
        QCOMPARE(table.value(0, u"name"_s), QVariant(QStringLiteral("x")));
    }
    QChar letters[] = {u'K', u'e', u'y'};
    const QString name = QString::fromRawData(letters, 3);
    QCOMPARE(table.fieldIndex(name), 0);
    QCOMPARE(table.fieldIndex(name), 0);
    std::copy_n(u"Day", 3, letters);
    QCOMPARE(table.fieldIndex(name), 1);
    std::copy_n(u"Dax", 3, letters);
    QCOMPARE(table.fieldIndex(name), -1);
    QCOMPARE(table.value(0, name), QVariant());
    // Many names asked by the same letters in turn: each is itself, however
    // many were asked before it.
    for (char16_t first = u'a'; first <= u'z'; ++first)
        for (char16_t second = u'a'; second <= u'z'; ++second) {
            letters[0] = QChar(first);
            letters[1] = QChar(second);
            letters[2] = QChar(u'q');
            QVERIFY2(table.fieldIndex(name) == -1, qPrintable(name));
            std::copy_n(u"DAY", 3, letters);
            QVERIFY2(table.fieldIndex(name) == 1, qPrintable(name));
        }
}

// A damaged or foreign table is refused by name before anything is written.
void TestImports::legacyDamagedTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated agreements")
        << QStringLiteral("Agreements.DB") << QStringLiteral("truncate")
        << QStringLiteral("файл обрізано");
    QTest::newRow("truncated plots") << QStringLiteral("OBJECTS.DB") << QStringLiteral("truncate")
                                     << QStringLiteral("файл обрізано");
    QTest::newRow("block chain in a loop") << QStringLiteral("OBJECTS.DB") << QStringLiteral("loop")
                                           << QStringLiteral("ланцюжок блоків пошкоджено");
    QTest::newRow("record count past the blocks")
        << QStringLiteral("OBJECTS.DB") << QStringLiteral("records") << QStringLiteral("записів");
    QTest::newRow("200 fields") << QStringLiteral("Agreements.DB") << QStringLiteral("fields")
                                << QStringLiteral("пошкоджено");
    // One bit of the encryption fields: pxlib would decrypt the blocks into a
    // chain it follows without end.
    QTest::newRow("people marked encrypted")
        << QStringLiteral("People.DB") << QStringLiteral("bit 7 of 0x5E")
        << QStringLiteral("зашифровано");
    QTest::newRow("firms marked encrypted")
        << QStringLiteral("Firms.DB") << QStringLiteral("bit 5 of 0x25")
        << QStringLiteral("зашифровано");
    QTest::newRow("another table under the name")
        << QStringLiteral("OBJECTS.DB") << QStringLiteral("people")
        << QStringLiteral("немає поля \"ID_Agreements\"");
}

void TestImports::legacyDamagedTables()
{
    QFETCH(QString, table);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    JournalFixture f;
    TestSupport::TempFolder folder;
    // Enough plots for several blocks.
    QList<LegacyTable> tables = legacyFolderTables();
    for (LegacyTable& t : tables)
        if (QLatin1String(t.file) == QLatin1String("Objects.Db"))
            for (int i = 0; i < 40; ++i) {
                QVariantList plot = t.rows.value(0);
                plot[0] = 100 + i;
                t.rows.append(plot);
            }
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    const QString path =
        QFileInfo(agreements)
            .dir()
            .filePath(table == QLatin1String("Agreements.DB") ? table : table.toUpper());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int headerSize = uchar(bytes[2]) | (uchar(bytes[3]) << 8);
    const int blockSize = uchar(bytes[5]) * 0x400;
    if (damage == QLatin1String("truncate")) {
        bytes.chop(blockSize / 2);
    } else if (damage == QLatin1String("loop")) {
        // The first block's "next" names the first block again.
        bytes[headerSize] = bytes[0x0E];
        bytes[headerSize + 1] = bytes[0x0F];
    } else if (damage == QLatin1String("records")) {
        bytes[0x06] = char(uchar(bytes[0x06]) + 1);
    } else if (damage == QLatin1String("fields")) {
        bytes[0x21] = char(200);
        bytes[0x22] = 0;
    } else if (damage.startsWith(QLatin1String("bit "))) {
        const QStringList words = damage.split(u' ');
        bytes[words[3].toInt(nullptr, 16)] ^= char(1 << words[1].toInt());
    } else if (damage == QLatin1String("people")) {
        QFile people(QFileInfo(agreements).dir().filePath(QStringLiteral("PEOPLE.DB")));
        QVERIFY(people.open(QIODevice::ReadOnly));
        bytes = people.readAll();
    }
    file.resize(0);
    file.seek(0);
    file.write(bytes);
    file.close();
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QVERIFY2(messages(dialogs).first().contains(QFileInfo(path).fileName()),
             qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), QStringList());
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
}

// A table of the previous version cut at every byte: each import ends in
// words within a bound of steps, naming the table, and writes nothing.
void TestImports::legacyTableCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    JournalFixture f;
    Window w(f);
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
    QVERIFY(!agreements.isEmpty());
    QFile file(agreements);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray whole = file.readAll();
    file.close();
    whole.chop(1); // the whole table is imported elsewhere
    importEachCut(
        whole, QStringLiteral("Agreements.DB"),
        [&](const QByteArray& part, DialogScript& dialogs) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(part), part.size());
            file.close();
            dialogs->openFile(agreements).answer(mrOk);
            run(w->VORN11);
        },
        [&](qsizetype, const QString& shown) {
            QVERIFY2(shown.contains(QStringLiteral("Agreements.DB")), qPrintable(shown));
            QCOMPARE(numbers(f), QStringList());
        });
}

// "How far it came" names a previous-version agreement without an invoice
// number by its row and the number the journal gave it.
void TestImports::legacyHowFarWithoutANumber()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    for (int row : {0, 1})
        tables[0].rows[row][1] = null(); // Score_num
    Window w(f);
    StopOnProgress stop(1);
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(numbers(f).size(), 1);
    const QString given = numbers(f).first();
    QVERIFY(!given.isEmpty());
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("угода 1 (без номера рахунку; записано як рахунок "
                                               "\"%1\")")
                                    .arg(given),
                                1),
             qPrintable(messages(dialogs).value(0)));
}

// --- memos and field types --------------------------------------------------

namespace {

// A text of `size` letters, numbered every ten so that a misplaced piece shows.
QString memoText(const QString& start, int size)
{
    QString text = start;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral(" слово%1").arg(i);
    return text.left(size);
}

// Where a field of the first record stands in a table's file (its first block).
qsizetype fieldOfFirstRecord(const QByteArray& table, const QList<PxField>& fields, int field)
{
    const int headerSize = uchar(table[2]) | (uchar(table[3]) << 8);
    qsizetype at = headerSize + 6;
    for (int i = 0; i < field; ++i)
        at += ImportFiles::fieldSize(fields[i]);
    return at;
}

// The legacy folder with memos: the agreements' notes (30 characters kept in
// the record) and the people's addresses (20 kept), longer than that for
// the first two agreements and their first customer.
struct MemoFolder
{
    QList<LegacyTable> tables = legacyFolderTables();
    QString note101 = memoText(QStringLiteral("Примітка першої угоди"), 760);
    QString note102 = memoText(QStringLiteral("Примітка другої угоди"), 3000); // a block of its own
    QString note103 = QStringLiteral("коротка");
    QString address = memoText(QStringLiteral("с. Гай, вул. Лісова"), 155);

    MemoFolder()
    {
        for (LegacyTable& t : tables) {
            const QLatin1String file(t.file);
            if (file == QLatin1String("Agreements.DB")) {
                t.fields[17] = {"Note", 'M', 40};
                t.rows[0][17] = note101;
                t.rows[1][17] = note102;
                t.rows[2][17] = note103;
            } else if (file == QLatin1String("People.DB")) {
                t.fields[4] = {"Address", 'M', 30};
                t.rows[3][4] = address;
            }
        }
    }
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// A memo longer than the part its record keeps is read whole from the
// table's blob file; one that cannot be read (no blob file, a damaged one,
// a record pointing wrong) refuses its agreement, naming the field and its
// table, and the others are imported.
void TestImports::legacyMemos_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QStringList>("refusals"); // a line of the account per refused agreement
    const QString n101 = QStringLiteral("101"), n102 = QStringLiteral("102"),
                  n103 = QStringLiteral("103");
    const auto refusal = [](int row, const char* field, const char* table, const QString& why) {
        return QStringLiteral("угода %1 (рахунок \"%2\"): примітку поля \"%3\" таблиці \"%4\" не "
                              "прочитано: %5")
            .arg(row)
            .arg(100 + row)
            .arg(QString::fromLatin1(field), QString::fromLatin1(table), why);
    };
    const QString noAgreementBlobs =
        QStringLiteral("файлу приміток \"Agreements.MB\" поруч із таблицею немає");
    const QString damagedAgreementBlobs =
        QStringLiteral("файл приміток \"Agreements.MB\" пошкоджено");
    QTest::newRow("whole") << QString() << QStringList{n101, n102, n103} << QStringList();
    QTest::newRow("no blob file of the agreements")
        << QStringLiteral("remove Agreements.MB") << QStringList{n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", noAgreementBlobs),
                       refusal(2, "Note", "Agreements.DB", noAgreementBlobs)};
    QTest::newRow("no blob file of the people")
        << QStringLiteral("remove PEOPLE.MB") << QStringList{n102, n103}
        << QStringList{refusal(1, "Address", "PEOPLE.DB",
                               QStringLiteral("файлу приміток \"PEOPLE.MB\" поруч із таблицею "
                                              "немає"))};
    QTest::newRow("blob file cut inside the long note's block")
        << QStringLiteral("cut") << QStringList{n101, n103}
        << QStringList{refusal(2, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("blob file's header damaged")
        << QStringLiteral("header") << QStringList{n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs),
                       refusal(2, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("a record pointing past the blob file")
        << QStringLiteral("pointer") << QStringList{n102, n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("a record's memo length damaged")
        << QStringLiteral("length") << QStringList{n102, n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs)};
}

void TestImports::legacyMemos()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, imported);
    QFETCH(QStringList, refusals);
    JournalFixture f;
    const MemoFolder memos;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), memos.tables);
    QVERIFY(!agreements.isEmpty());
    const QDir dir = QFileInfo(agreements).dir();
    const QString blobs = dir.filePath(QStringLiteral("Agreements.MB"));
    QVERIFY(QFileInfo::exists(blobs));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("PEOPLE.MB"))));
    if (damage.startsWith(QLatin1String("remove "))) {
        QVERIFY(QFile::remove(dir.filePath(damage.mid(7))));
    } else if (damage == QLatin1String("cut")) {
        QByteArray bytes = fileBytes(blobs);
        QVERIFY(bytes.size() > 0x2000 + 100);
        QVERIFY(writeBytes(blobs, bytes.left(0x2000 + 100)));
    } else if (damage == QLatin1String("header")) {
        QByteArray bytes = fileBytes(blobs);
        bytes[0] = 2;
        QVERIFY(writeBytes(blobs, bytes));
    } else if (damage == QLatin1String("pointer") || damage == QLatin1String("length")) {
        QByteArray bytes = fileBytes(agreements);
        // The ten bytes after the part kept: the offset in the blob file, the length.
        const qsizetype at = fieldOfFirstRecord(bytes, memos.tables[0].fields, 17) + 30;
        if (damage == QLatin1String("pointer"))
            bytes[at + 2] = char(0x40); // block 64 of a file of three
        else
            bytes[at + 4] = char(uchar(bytes[at + 4]) + 1);
        QVERIFY(writeBytes(agreements, bytes));
    }
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QVERIFY(dialogs->finished());
    QCOMPARE(numbers(f), imported);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: %1.").arg(refusals.size())),
             qPrintable(account));
    for (const QString& line : refusals)
        QVERIFY2(account.contains(QLatin1Char('\n') + line + QLatin1Char('\n')) ||
                     account.endsWith(QLatin1Char('\n') + line),
                 qPrintable(line + QStringLiteral("\n---\n") + account));
    // What was imported holds its memos whole.
    const QHash<QString, QString> notes{{QStringLiteral("101"), memos.note101},
                                        {QStringLiteral("102"), memos.note102},
                                        {QStringLiteral("103"), memos.note103}};
    for (const QString& number : imported)
        QCOMPARE(field(f, "Agreement", "Note", "ID_Agreement", agreementOf(f, number)).toString(),
                 notes.value(number));
    if (imported.contains(QStringLiteral("101")))
        QCOMPARE(f.value(QStringLiteral("SELECT Address FROM People WHERE Family = ?"),
                         {QStringLiteral("Коваленко Марія Степанівна")})
                     .toString(),
                 memos.address);
}

// A blob file cut at every byte: each memo reads whole or throws in words,
// and nothing runs past the file.
void TestImports::legacyBlobFileCutAtEveryByte()
{
    if (TestSupport::currentEngine() != Engine::SQLite)
        QSKIP("reading a table writes nothing: one engine is enough");
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Notes.DB"));
    const QStringList texts{memoText(QStringLiteral("перша"), 760), QStringLiteral("коротка"),
                            memoText(QStringLiteral("друга"), 3000),
                            memoText(QStringLiteral("третя"), 100)};
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append({i + 1, texts[i]});
    QVERIFY(ImportFiles::writeParadox(path, {{"Key", 'I'}, {"Note", 'M', 40}}, rows));
    const QString blobs = folder.file(QStringLiteral("Notes.MB"));
    const QByteArray whole = fileBytes(blobs);
    QVERIFY(whole.size() > 0x2000);
    // From the whole file down, each cut a byte shorter than the last.
    for (qsizetype cut = whole.size(); cut >= 0; --cut) {
        QVERIFY(QFile::resize(blobs, cut));
        const ParadoxTable table = ParadoxTable::read(path);
        for (int row = 0; row < texts.size(); ++row) {
            try {
                QCOMPARE(table.value(row, QStringLiteral("Note")).toString(), texts[row]);
            } catch (const AppError& error) {
                QVERIFY2(cut < whole.size() && texts[row].size() > 30 &&
                             error.text().contains(QStringLiteral("\"Notes.MB\"")),
                         qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(error.text())));
            }
        }
    }
}

namespace {

// Where the type of a field stands in a table's header.
qsizetype fieldTypeAt(const QByteArray& table, int field)
{
    const int version = uchar(table[0x39]);
    return (version >= 5 ? 0x78 : 0x58) + 2 * field;
}

// What the journal holds after an import, row by row, as one text (but the
// time stamps of the run).
QString journalContent(JournalFixture& f)
{
    static const char* const reads[] = {
        "SELECT Score_Num, Score_Date, Agreement_Num, Agreement_Date, Akt_Num, Akt_Date, "
        "Application_Num, Application_Date, Reg_Name, Cust_Name, Cust_TypeUser, Note, Sum_Full, "
        "Payment_Sum, Payment_Date, Termin, Termin_Date, Created, fTake, fComplite, fPay "
        "FROM Agreement ORDER BY Score_Num",
        "SELECT Family, Family2, Address, Taxcode, ID_Kuatu, Citizenship, DateBirthes, Pas_Date, "
        "Pas_Serial, Pas_Number FROM People ORDER BY Family",
        "SELECT Name_Who, ID_Code, ID_Number, PDV, ID_Taxpdv, ID_Kuatu, License FROM Firm ORDER BY "
        "Name_Who",
        "SELECT IKN, Address, Area, PointsCount, Summ, Rating_Sum, Rating_Date, Lease_Term FROM "
        "AgrObject ORDER BY Address",
        "SELECT NamePeople, NameTypeWork, DateFirst, DateLast, NOTE FROM AgrService ORDER BY "
        "DateFirst",
        "SELECT NameUser, ID_TypeOwner FROM AgrUser ORDER BY NameUser",
        "SELECT Dec_Num, Name, ID_Kuatu, Blank_Num FROM Decision ORDER BY Dec_Num",
        "SELECT CountNumber FROM BankScore ORDER BY CountNumber",
        "SELECT Count(*) FROM Working"};
    QStringList lines;
    for (const char* read : reads) {
        QSqlQuery q = f.db->query(QString::fromLatin1(read));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString importFolder(JournalFixture& f, const QString& agreements)
{
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    return messages(dialogs).value(0);
}

// A field whose type a damaged header makes another of the same size (an
// autoincrement a time, a time stamp a sum, a logical a letter) would
// read as other values: the import refuses the table, naming it, the field
// and the two types, before anything is written.
void TestImports::legacyDamagedFieldTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("message");
    QTest::newRow("people's key a time")
        << QStringLiteral("PEOPLE.DB") << 0 << 1
        << QStringLiteral("поле \"ID_People\" має тип \"час\", а імпорт читає з нього число");
    QTest::newRow("firms' key a time")
        << QStringLiteral("FIRMS.DB") << 0 << 1
        << QStringLiteral("поле \"ID_Firm\" має тип \"час\", а імпорт читає з нього число");
    QTest::newRow("an agreement's customer a time")
        << QStringLiteral("Agreements.DB") << 11 << 4
        << QStringLiteral("поле \"Cust_Working\" має тип \"час\"");
    QTest::newRow("an agreement's creation a sum")
        << QStringLiteral("Agreements.DB") << 18 << 4
        << QStringLiteral("поле \"Created\" має тип \"грошова сума\", а імпорт читає з нього дату");
    QTest::newRow("a firm's VAT mark a letter")
        << QStringLiteral("FIRMS.DB") << 7 << 3
        << QStringLiteral("поле \"PDV\" має тип \"текст\", а імпорт читає з нього логічне "
                          "значення");
}

void TestImports::legacyDamagedFieldTypes()
{
    QFETCH(QString, table);
    QFETCH(int, field);
    QFETCH(int, bit);
    QFETCH(QString, message);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
    const QString path = QFileInfo(agreements).dir().filePath(table);
    QByteArray bytes = fileBytes(path);
    bytes[fieldTypeAt(bytes, field)] ^= char(1 << bit);
    QVERIFY(writeBytes(path, bytes));
    const QString account = importFolder(f, agreements);
    QVERIFY2(account.contains(QStringLiteral("Таблицю \"%1\" пошкоджено").arg(path)) &&
                 account.contains(message),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
}

// Every bit of every field type of every table flipped, one at a time: the
// folder is refused in words naming the damaged table, or the damage touched
// nothing the import reads and the journal ends as the sound folder leaves it.
void TestImports::legacyFieldTypeBitFlips()
{
    if (TestSupport::currentEngine() != Engine::SQLite)
        QSKIP("what a damaged type does to the rows is the same on both engines");
    TestSupport::TempFolder folder;
    const QList<LegacyTable> tables = legacyFolderTables();
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QString expected;
    {
        JournalFixture f;
        importFolder(f, agreements);
        expected = journalContent(f);
        QCOMPARE(numbers(f).size(), 3);
    }
    JournalFixture opener;
    opener.start();
    TDM3 dm3(*opener.dm1);
    int imported = 0;
    for (const LegacyTable& table : tables) {
        const QString name = QString::fromLatin1(table.file);
        const QString path =
            QFileInfo(agreements)
                .dir()
                .filePath(name == QLatin1String("Agreements.DB") ? name : name.toUpper());
        const QByteArray sound = fileBytes(path);
        for (int field = 0; field < table.fields.size(); ++field) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray damaged = sound;
                damaged[fieldTypeAt(damaged, field)] ^= char(1 << bit);
                QVERIFY(writeBytes(path, damaged));
                const QString flip =
                    QStringLiteral("%1 field %2 bit %3").arg(name).arg(field + 1).arg(bit);
                QString refusal;
                try {
                    dm3.OpenTables(QFileInfo(agreements).absolutePath());
                } catch (const AppError& error) {
                    refusal = error.text();
                }
                dm3.CloseTables();
                if (!refusal.isEmpty()) {
                    QVERIFY2(refusal.contains(QStringLiteral("\"%1\"").arg(path)),
                             qPrintable(flip + QStringLiteral(": ") + refusal));
                    continue;
                }
                ++imported;
                JournalFixture f;
                const QString account = importFolder(f, agreements);
                QVERIFY2(journalContent(f) == expected,
                         qPrintable(flip + QStringLiteral("\n") + account));
            }
        }
        QVERIFY(writeBytes(path, sound));
    }
    QVERIFY(imported > 0); // damage to what the import does not read leaves it be
}

namespace {

// The table of that file in a folder's tables.
LegacyTable& tableNamed(QList<LegacyTable>& tables, const char* file)
{
    for (LegacyTable& t : tables)
        if (qstrcmp(t.file, file) == 0)
            return t;
    return tables[0];
}

} // namespace

// Memos of every length around the part their record keeps (none, all of it
// there, one more, a block's worth, several blocks), several in one row, a
// formatted one among them, in the agreements, the people and the firms:
// each imported whole.
void TestImports::legacyMemosOfEveryLength()
{
    const QList<int> lengths{0,  1,  29, 30,  31,  32,   33,   46,   47,   48,    49,
                             63, 64, 65, 100, 250, 3000, 4087, 4088, 4096, 20000, 70000};
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderOf(int(lengths.size()));
    LegacyTable& agreements = tables[0];
    agreements.fields[17] = {"Note", 'M', 40};
    agreements.fields.append({"Payment_Note", 'M', 20});
    agreements.fields.append({"Akt_Text", 'F', 15});
    QStringList notes;
    for (int i = 0; i < lengths.size(); ++i) {
        notes.append(memoText(QStringLiteral("N%1").arg(i), lengths[i]));
        agreements.rows[i][17] = notes.last();
        agreements.rows[i].append(
            memoText(QStringLiteral("P%1").arg(i), lengths[(i + 5) % lengths.size()]));
        agreements.rows[i].append(
            memoText(QStringLiteral("A%1").arg(i), lengths[(i + 9) % lengths.size()]));
    }
    LegacyTable& people = tableNamed(tables, "People.DB");
    people.fields[4] = {"Address", 'M', 30};
    people.fields[9] = {"Pas_Take", 'M', 11};
    const QList<int> personLengths{0, 20, 21, 22, 200};
    for (int i = 0; i < people.rows.size(); ++i) {
        people.rows[i][4] = memoText(QStringLiteral("А%1").arg(i), personLengths[i]);
        people.rows[i][9] = memoText(QStringLiteral("В%1").arg(i), personLengths[4 - i]);
    }
    LegacyTable& firms = tableNamed(tables, "Firms.DB");
    firms.fields[3] = {"Address", 'M', 30};
    firms.rows[0][3] = memoText(QStringLiteral("Ф0"), 21);
    firms.rows[1][3] = memoText(QStringLiteral("Ф1"), 199);
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!path.isEmpty());
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(
                 QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(lengths.size())),
             qPrintable(account));
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Note FROM Agreement ORDER BY ID_Agreement"));
    for (int i = 0; i < lengths.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), notes[i]);
    }
    int peopleFound = 0;
    for (int i = 0; i < people.rows.size(); ++i) {
        const QString family = people.rows[i][1].toString();
        const QVariant address = f.value(
            QStringLiteral("SELECT Address FROM People WHERE Family LIKE ?"), {family + u'%'});
        if (!address.isValid())
            continue;
        ++peopleFound;
        QCOMPARE(address.toString(), people.rows[i][4].toString());
    }
    QCOMPARE(peopleFound, int(people.rows.size()));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(f.value(QStringLiteral("SELECT Address FROM Firm WHERE Name_Who = ?"),
                         {firms.rows[i][1]})
                     .toString(),
                 firms.rows[i][3].toString());
}

// A folder imported again after its agreements were edited in the previous
// version (another executor, a number given or changed, a note), or after
// the journal gave the imported ones another executor: each is recognised by
// the key it keeps, whatever its executor, and the journal holds it once.
// Two agreements of one invoice number are one agreement to the journal
// (the first imported, the second passed over) on every run.
void TestImports::legacyImportAgainAfterAnEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("executor changed") << QStringLiteral("executor");
    QTest::newRow("executor changed in the journal") << QStringLiteral("journal executor");
    QTest::newRow("number given") << QStringLiteral("number");
    QTest::newRow("number changed") << QStringLiteral("renumber");
    QTest::newRow("note edited") << QStringLiteral("note");
    QTest::newRow("same numbers") << QStringLiteral("same");
}

void TestImports::legacyImportAgainAfterAnEdit()
{
    QFETCH(QString, edit);
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderOf(8);
    if (edit == QLatin1String("same"))
        for (int i : {4, 5})
            tables[0].rows[i][1] = 1001;
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!path.isEmpty());
    const QString first = importFolder(f, path);
    const int count = f.count(QStringLiteral("Agreement"));
    QVERIFY2(count == (edit == QLatin1String("same") ? 6 : 8), qPrintable(first));
    for (QVariantList& row : tables[0].rows) {
        row[19] = QDateTime(d(2009, 1, 1), QTime(12, 0)); // Edited
        if (edit == QLatin1String("executor"))
            row[3] = 2;
        else if (edit == QLatin1String("number") && row[1].isNull())
            row[1] = 5000 + row[0].toInt();
        else if (edit == QLatin1String("renumber") && !row[1].isNull())
            row[1] = row[1].toInt() + 7000;
        else if (edit == QLatin1String("note"))
            row[17] = QStringLiteral("змінено");
    }
    if (edit == QLatin1String("journal executor"))
        f.db->exec(QStringLiteral("UPDATE Agreement SET Reg_Firm = ?"),
                   {f.value(QStringLiteral("SELECT ID_Firm FROM Firm WHERE Name_Who = ?"),
                            {QStringLiteral("ПП Агро")})});
    const QString again = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!again.isEmpty());
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 0.")),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), count);
    QCOMPARE(f.value(QStringLiteral("SELECT Count(DISTINCT Import_Key) FROM Agreement")).toInt(),
             count);
}

// A folder imported again and stopped on an agreement without an invoice
// number that the first run wrote: the account names it, where the run
// stopped and among those passed over, by the number the journal holds it
// under.
void TestImports::legacyHowFarOnARerun()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderOf(8));
    QVERIFY(importFolder(f, agreements).startsWith(QStringLiteral("Імпорт завершено.")));
    const QString given =
        f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE Import_Key LIKE ?"),
                {QStringLiteral("VORN1 4 %")})
            .toString();
    QVERIFY(!given.isEmpty());
    Window w(f);
    StopOnProgress stop(4);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    const QString unit =
        QStringLiteral("угода 4 (без номера рахунку; записано як рахунок \"%1\")").arg(given);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(stoppedByUserAfter(account, unit, 0) && account.endsWith(QLatin1Char('\n') + unit),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 8);
}

// An invoice number kept in a memo that cannot be read (the blob file gone):
// its agreement is refused, named by its row and the field, and the run goes
// on to the next.
void TestImports::legacyNumberInAnUnreadableMemo()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    tables[0].fields[1] = {"Score_num", 'M', 15};
    tables[0].rows[0][1] = QStringLiteral("101");
    tables[0].rows[1][1] = QStringLiteral("Рахунок сто два, довгий");
    tables[0].rows[2][1] = QStringLiteral("103");
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("Agreements.MB"))));
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.")) &&
                 account.endsWith(QStringLiteral(
                     "\nугода 2: примітку поля \"Score_num\" таблиці \"Agreements.DB\" не "
                     "прочитано: файлу приміток \"Agreements.MB\" поруч із таблицею немає")),
             qPrintable(account));
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
}

// One agreement of a batch, with or without an invoice number (and one
// without a creation time too), is refused part way (its agreement cannot be posted: the server
// refuses the row, or the program does); imported again, the folder gives the journal that one and
// no other, each agreement once.
void TestImports::legacyImportAgainAfterARefusal_data()
{
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<int>("row");
    for (const bool byServer : {true, false})
        for (const int row : {22, 16, 24})
            QTest::addRow("row %d, refused by the %s", row, byServer ? "server" : "program")
                << byServer << row;
}

void TestImports::legacyImportAgainAfterARefusal()
{
    QFETCH(bool, byServer);
    QFETCH(int, row);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString path =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderOf(40));
    const QString refusedKey = QStringLiteral("VORN1 %1").arg(row);
    const QString keyIsRefused =
        QStringLiteral("Agreement WHERE Import_Key = ? OR Import_Key LIKE ?");
    const QVariantList refusedKeys{refusedKey, refusedKey + QStringLiteral(" %")};
    {
        Window w(f);
        f.dm1->QbAgreement->BeforePost = [&](Dataset& d) {
            const QString key = d.FieldByName(QStringLiteral("Import_Key")).AsString();
            if (key == refusedKey || key.startsWith(refusedKey + u' ')) {
                if (byServer)
                    throw DbError(QStringLiteral("запис відхилено"));
                throw AppError(QStringLiteral("запис відхилено"));
            }
        };
        DialogScript dialogs;
        dialogs->openFile(path).answer(mrOk);
        run(w->VORN11);
        f.dm1->QbAgreement->BeforePost = nullptr;
        const QString account = messages(dialogs).value(0);
        QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 39.\nПропущено "
                                                   "(вже є в журналі): 0.\nВідмовлено: 1.")),
                 qPrintable(account));
    }
    QCOMPARE(f.count(keyIsRefused, refusedKeys), 0);
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral(
                 "Імпорт завершено.\nІмпортовано: 1.\nПропущено (вже є в журналі): 39.")),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
    QCOMPARE(f.value(QStringLiteral("SELECT Count(DISTINCT Import_Key) FROM Agreement")).toInt(),
             40);
    QCOMPARE(f.count(keyIsRefused, refusedKeys), 1);
}
