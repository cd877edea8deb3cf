/*
 * Qt Test data-driven checks of the journal data module's services: finding or adding people and
 * firms, literal text searches, agreement-tree branches, default values on new detail rows, firm
 * deletion and staff order, and the report access calls that reach datasets by "module.name"
 * paths. Each test builds a JournalFixture, seeds rows through f.db->exec, calls f.start(), and
 * then drives f.dm1. Results are checked against table counts and values read back with f.value.
 * Each *_data method supplies the rows that the test of the same name reads with QFETCH.
 */
#include "tst_journal.h"

// --- services -----------------------------------------------------------------------------------

void TestJournal::findOrAddPeople_data()
{
    QTest::addColumn<QStringList>("arguments"); // tax, code, family, serial, number
    QTest::addColumn<QString>("found");         // family of the person found; "" appends; "0" none
    // The tax code matches the "Податковий" row although the family given is different, so a known
    // tax code wins over the name.
    QTest::newRow("tax code") << QStringList{"1234567890", "", "Інший", "", ""} << "Податковий";
    // With a nine-character tax code and no family, the call returns 0 and adds nothing, so the
    // short code is not used as a key.
    QTest::newRow("9-character tax code skipped")
        << QStringList{"123456789", "", "", "", ""} << "0";
    // The lower-case Latin "ab" finds the row stored as Latin "AB", not the Cyrillic "АБ" row with
    // the same number.
    QTest::newRow("passport, any letter case")
        << QStringList{"", "", "Інший", "ab", "123456"} << "Паспортний Латиниця";
    QTest::newRow("code and family")
        << QStringList{"", "3200000000", "однофамілець", "", ""} << "Однофамілець";
    // The padded input is trimmed and matches the family that holds an apostrophe.
    QTest::newRow("family only") << QStringList{"", "", "  Дем'ян  ", "", ""} << "Дем'ян";
    QTest::newRow("empty family") << QStringList{"", "", "", "", ""} << "0";
    QTest::newRow("new person") << QStringList{"", "", "Новенький", "", ""} << "";
    // A tax number not found is a new person, whoever bears the name; a passport still finds.
    QTest::newRow("tax code not found, namesake")
        << QStringList{"2222222222", "", "Дем'ян", "", ""} << "";
    // A matching code and family do not override an unknown tax code: a row is still appended.
    QTest::newRow("tax code not found, code and family")
        << QStringList{"2222222222", "3200000000", "Однофамілець", "", ""} << "";
    // The Cyrillic passport "АБ 123456" is still found although the tax code is unknown.
    QTest::newRow("tax code not found, passport")
        << QStringList{"2222222222", "", "Інший", "АБ", "123456"} << "Паспортний";
}

void TestJournal::findOrAddPeople()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES ('Податковий', "
                              "'1234567890')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES "
                              "('Паспортний', 'АБ', '123456')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES "
                              "('Паспортний Латиниця', 'AB', '123456')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, ID_Kuatu) VALUES ('Однофамілець', "
                              "'9999999999'), ('Однофамілець', '3200000000'), ('Дем''ян', NULL)"));
    f.start();
    const int before = f.count(QStringLiteral("People"));
    // The address and the last three arguments are the same for every row, so only the five
    // columns decide the outcome.
    const int id = f.dm1->FindOrAddPeople(arguments[0], arguments[1], arguments[2], "вул. Шевченка",
                                          arguments[3], arguments[4], "", "", 1);
    // Case "0": the result is 0 and no row is written.
    if (found == QLatin1String("0")) {
        QCOMPARE(id, 0);
        QCOMPARE(f.count(QStringLiteral("People")), before);
        return;
    }
    QVERIFY(id > 0);
    // Case "" (append): exactly one row is added, its Family2 holds NamesToDative of the given
    // family, and it is the row with the highest ID_People.
    if (found.isEmpty()) {
        QCOMPARE(f.count(QStringLiteral("People")), before + 1);
        QCOMPARE(f.value(QStringLiteral("SELECT Family2 FROM People WHERE ID_People = ?"), {id})
                     .toString(),
                 NamesToDative(arguments[2]));
        QCOMPARE(id, f.value(QStringLiteral("SELECT MAX(ID_People) FROM People")).toInt());
        return;
    }
    QCOMPARE(f.count(QStringLiteral("People")), before);
    QCOMPARE(
        f.value(QStringLiteral("SELECT Family FROM People WHERE ID_People = ?"), {id}).toString(),
        found);
    // Only the code-and-family row checks ID_Kuatu, to tell apart the two namesakes.
    if (arguments[1] == QLatin1String("3200000000"))
        QCOMPARE(f.value(QStringLiteral("SELECT ID_Kuatu FROM People WHERE ID_People = ?"), {id})
                     .toString(),
                 arguments[1]);
}

void TestJournal::findOrAddFirm_data()
{
    QTest::addColumn<QStringList>("arguments"); // firm code, code, name
    QTest::addColumn<QString>("found");
    // The firm code 12345678 finds "Кодова" whatever name is passed.
    QTest::newRow("firm code") << QStringList{"12345678", "", "Інша"} << "Кодова";
    // A seven-character code is not used for lookup, and the name is unknown, so a firm is
    // appended.
    QTest::newRow("7-character code skipped") << QStringList{"1234567", "", "Нова фірма"} << "";
    // The code picks the second of the two "Тезка" rows, and the lower-case name still matches.
    QTest::newRow("code and name") << QStringList{"", "3200000000", "тезка"} << "Тезка";
    // The name matches the Name_Small of "Довга назва", so short names are searched too.
    QTest::newRow("short name") << QStringList{"", "", "Коротка"} << "Довга назва";
    QTest::newRow("empty name") << QStringList{"", "", ""} << "0";
    QTest::newRow("long name") << QStringList{"", "", QString(150, QChar(u'Ф'))} << "";
    // A firm code not found is a new firm, whatever its name.
    QTest::newRow("firm code not found, namesake") << QStringList{"87654321", "", "Кодова"} << "";
    QTest::newRow("firm code not found, code and name")
        << QStringList{"87654321", "3200000000", "Тезка"} << "";
}

void TestJournal::findOrAddFirm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code) VALUES ('Кодова', "
                              "'12345678')"));
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Kuatu) VALUES ('Тезка', "
                              "'1111111111'), ('Тезка', '3200000000')"));
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small) VALUES ('Довга назва', "
                              "'Коротка')"));
    f.start();
    const int before = f.count(QStringLiteral("Firm"));
    const int id = f.dm1->FindOrAddFirm(arguments[0], arguments[1], arguments[2], "", "");
    if (found == QLatin1String("0")) {
        QCOMPARE(id, 0);
        QCOMPARE(f.count(QStringLiteral("Firm")), before);
        return;
    }
    QVERIFY(id > 0);
    if (found.isEmpty()) {
        QCOMPARE(f.count(QStringLiteral("Firm")), before + 1);
        QCOMPARE(
            f.value(QStringLiteral("SELECT Name_Who FROM Firm WHERE ID_Firm = ?"), {id}).toString(),
            arguments[2]);
        // left(100) returns the whole string for names of 100 characters or fewer, so this holds
        // for every appended row.
        QCOMPARE(f.value(QStringLiteral("SELECT Name_Small FROM Firm WHERE ID_Firm = ?"), {id})
                     .toString(),
                 arguments[2].left(100));
        return;
    }
    QCOMPARE(
        f.value(QStringLiteral("SELECT Name_Who FROM Firm WHERE ID_Firm = ?"), {id}).toString(),
        found);
}

void TestJournal::longTextsFoundAsStored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    // Each kind picks a branch of the save lambda, and table names the table whose row count must
    // rise by exactly one.
    QTest::newRow("person named past the column") << "person"
                                                  << "People";
    QTest::newRow("passport series past the column") << "passport"
                                                     << "People";
    QTest::newRow("firm named past the column") << "firm"
                                                << "Firm";
    QTest::newRow("right holder named past the column") << "holder"
                                                        << "People";
}

// A name longer than its column (200 characters) is stored cut; saved again,
// it finds the row it wrote instead of adding another, on both engines.
void TestJournal::longTextsFoundAsStored()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    JournalFixture f;
    f.start();
    // "Коваленко-Заболотний " is 21 characters; twelve copies make 252, and trimming the final
    // space leaves 251, which is over 200.
    const QString longName = QStringLiteral("Коваленко-Заболотний ").repeated(12).trimmed();
    QVERIFY(longName.size() > 200);
    // saves counts the calls, so the passport case can give a different name on the second call.
    int saves = 0;
    const auto save = [&] {
        ++saves;
        if (kind == QLatin1String("firm"))
            return f.dm1->FindOrAddFirm({}, {}, longName, {}, {});
        if (kind == QLatin1String("holder"))
            return AgreementDetails::writeHolderPerson(*f.dm1, 0, {{}, longName, {}, {}, {}, {}});
        if (kind == QLatin1String("passport")) // the same passport, another spelling of the name
            return f.dm1->FindOrAddPeople(
                {}, {}, saves == 1 ? QStringLiteral("Коваль") : QStringLiteral("Коваль Ігор"), {},
                QStringLiteral("АБВГДЕЖ"), QStringLiteral("123456"), {}, {}, 0);
        return f.dm1->FindOrAddPeople({}, {}, longName, {}, {}, {}, {}, {}, 0);
    };
    // The first save must add one row. The second must return the same id and leave the count
    // unchanged, which proves the cut, stored text was matched.
    const int before = f.count(table);
    const int first = save();
    QVERIFY(first > 0);
    QCOMPARE(f.count(table), before + 1);
    QCOMPARE(save(), first);
    QCOMPARE(f.count(table), before + 1);
}

void TestJournal::seekLike_data()
{
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("apostrophe") << "Family"
                                << "Дем'ян" << QStringList{"Дем'ян"};
    // A lower-case column name is accepted, and the padded upper-case value matches after trimming
    // and case folding.
    QTest::newRow("other letter case") << "family"
                                       << " ДЕМ'ЯН " << QStringList{"Дем'ян"};
    // "Пет%" finds nothing although "Петренко" and "Петрук" exist, so % is matched as a literal
    // character, not a wildcard.
    QTest::newRow("percent is a character") << "Family"
                                            << "Пет%" << QStringList{};
    // Only "100%" is found, not "1000".
    QTest::newRow("percent") << "Family"
                             << "100%" << QStringList{"100%"};
    // The underscore is literal too: "a_b" is found, "axb" is not.
    QTest::newRow("underscore") << "Family"
                                << "a_b" << QStringList{"a_b"};
    // In C++ source this is C:\Data. Only the exact row is found, neither "C:Data" nor the row
    // with the trailing backslash.
    QTest::newRow("path") << "Family"
                          << "C:\\Data" << QStringList{"C:\\Data"};
    QTest::newRow("trailing backslash") << "Family"
                                        << "C:\\Data\\" << QStringList{"C:\\Data\\"};
    // A lone backslash is literal and equals no seeded name.
    QTest::newRow("backslash alone") << "Family"
                                     << "\\" << QStringList{};
    // Quote and comment characters are searched as text and match nothing.
    QTest::newRow("quote stays a value") << "Family"
                                         << "' Or 1=1 --" << QStringList{};
}

// Typed text finds the rows equal to it, whatever characters it holds, on
// both engines.
void TestJournal::seekLike()
{
    QFETCH(QString, columnName);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    JournalFixture f;
    // Every name is seeded both as a person and as a firm, so the same expectation serves both
    // searches.
    for (const char* family : {"Дем'ян", "Петренко", "Петрук", "100%", "1000", "a_b", "axb",
                               "C:\\Data", "C:\\Data\\", "C:Data"}) {
        f.addPerson(QString::fromUtf8(family));
        f.addFirm(QString::fromUtf8(family));
    }
    f.start();
    // The return value is true exactly when rows were found, and the dataset then holds only the
    // equal rows.
    QCOMPARE(f.dm1->SeekPeopleLike(columnName, value), !found.isEmpty());
    QCOMPARE(column(*f.dm1->QsPeople, QStringLiteral("Family")), found);
    QCOMPARE(f.dm1->SeekFirmLike(QStringLiteral("Name_Who"), value), !found.isEmpty());
    QCOMPARE(column(*f.dm1->QsFirm, QStringLiteral("Name_Who")), found);
    // A column argument that is not a plain column name raises DbError instead of becoming part of
    // the query.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             f.dm1->SeekPeopleLike(QStringLiteral("1=1 Or Family"), value));
}

void TestJournal::treeBranchIds_data()
{
    QTest::addColumn<QString>("tree"); // "key:parent" pairs
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<int>("agreements");
    // Root 0 holds 5 and 12, 5 holds 7 and 9, and 7 holds 11.
    const QString tree = QStringLiteral("5:0 7:5 9:5 11:7 12:0");
    // The branch under 5 is 5, 7, 9 and 11. Agreements sit in categories 5, 11, 12 and 9; three of
    // them fall in this branch, and 12 is outside it.
    QTest::newRow("branch") << tree << 5 << "5, 7, 9, 11" << 3;
    QTest::newRow("leaf") << tree << 11 << "11" << 1;
    // From 0 the ids come level by level: 0; then 5, 12; then 7, 9; then 11. All four agreements
    // are counted.
    QTest::newRow("whole tree") << tree << 0 << "0, 5, 12, 7, 9, 11" << 4;
    // Here 5's parent is 9, 7's is 5 and 9's is 7. The walk from 5 still ends, listing each id
    // once, and counts the agreements in 5 and 9.
    QTest::newRow("cycle") << QStringLiteral("5:9 7:5 9:7") << 5 << "5, 7, 9" << 2;
}

void TestJournal::treeBranchIds()
{
    QFETCH(QString, tree);
    QFETCH(int, top);
    QFETCH(QString, branch);
    QFETCH(int, agreements);
    JournalFixture f;
    for (const QString& pair : tree.split(u' '))
        f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_AgrTree, ID_Primary, Name) VALUES (?, "
                                  "?, 'к')"),
                   {pair.section(u':', 0, 0).toInt(), pair.section(u':', 1).toInt()});
    // The agreements carry fDelete = 1 and are still counted, as the expected counts show.
    for (int category : {5, 11, 12, 9})
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree, fDelete) VALUES "
                                  "('a', ?, 1)"),
                   {category});
    f.start();
    QCOMPARE(f.dm1->TreeBranchIds(top), branch);
    QCOMPARE(f.dm1->TreeAgreementCount(top), agreements);
}

void TestJournal::detailRules()
{
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Виконроб"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // An agreement is posted with Reg_People set, so its detail tables have a parent for the
    // defaults below.
    postAgreement(dm1, {{"Reg_People", person}});
    // Plan stages 1, 2 and 5: the next is 6.
    for (int number : {1, 2, 5}) {
        dm1.TbAgrPlan->Append();
        dm1.TbAgrPlan->FieldByName(QStringLiteral("Number")).setAsInteger(number);
        dm1.TbAgrPlan->Post();
    }
    // The proposed number is the highest posted number plus one (5 + 1), not the count plus one
    // (4).
    dm1.TbAgrPlan->Append();
    QCOMPARE(dm1.TbAgrPlan->FieldByName(QStringLiteral("Number")).AsInteger(), 6);
    dm1.TbAgrPlan->Cancel();
    // Work progress: the agreement's staff member first, then the current row's.
    dm1.TbAgrService->Append();
    // The first work-progress row takes the agreement's Reg_People.
    QCOMPARE(dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).AsInteger(), person);
    dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).setAsInteger(person + 100);
    dm1.TbAgrService->Post();
    dm1.TbAgrService->Append();
    // The next row copies person + 100 from the row just posted, not the agreement's value.
    QCOMPARE(dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).AsInteger(), person + 100);
    dm1.TbAgrService->Cancel();
    // Template lines are numbered over the whole table.
    for (const char* name : {"Перший", "Другий"}) {
        dm1.QbListDoc->Append();
        dm1.QbListDoc->FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
        dm1.QbListDoc->Post();
        dm1.TbListDocLnk->Append();
        dm1.TbListDocLnk->FieldByName(QStringLiteral("ID_TypeBlank")).setAsInteger(1);
        dm1.TbListDocLnk->FieldByName(QStringLiteral("NameBlank")).setAsString(QStringLiteral("б"));
        dm1.TbListDocLnk->Post();
    }
    // The two link rows belong to different documents, yet the highest number is 2, so numbering
    // continues across documents.
    QCOMPARE(f.value(QStringLiteral("SELECT MAX(Number) FROM ListDocLnk")).toInt(), 2);
    QVERIFY(dm1.TbAgrPlan->FieldByName(QStringLiteral("Created")).AsDateTime().isValid());
}

void TestJournal::customerDefaults_data()
{
    // Customer kinds 1 and 3 are expected to give right-holder owner kinds 1 and 4.
    QTest::addColumn<int>("customerKind");
    QTest::addColumn<int>("ownerKind");
    QTest::addColumn<QString>("holder");
    QTest::newRow("person") << 1 << 1 << "Петренко";
    QTest::newRow("firm") << 3 << 4 << "ТОВ Замовник";
}

// A right holder and a visit take the agreement's customer: the person, or
// the firm and its first member of staff.
void TestJournal::customerDefaults()
{
    QFETCH(int, customerKind);
    QFETCH(int, ownerKind);
    QFETCH(QString, holder);
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Петренко"));
    const int firm = f.addFirm(QStringLiteral("ТОВ Замовник"));
    const int staff = f.addPerson(QStringLiteral("Директор"));
    // This is the firm's only Working row, so its person is the first member of staff.
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {firm, staff, QDateTime(QDate(2020, 1, 1), {})});
    const int executor = f.addPerson(QStringLiteral("Виконавець"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // Both a person and a firm are set on the agreement, so only the customer kind decides which
    // one the defaults use.
    postAgreement(dm1, {{"Cust_TypeUser", customerKind},
                        {"Cust_People", person},
                        {"Cust_Firm", firm},
                        {"Reg_People", executor},
                        {"Cust_Name", "замовник"}});
    dm1.TbAgrUser->Append();
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_TypeOwner")).AsInteger(), ownerKind);
    QCOMPARE(field(*dm1.TbAgrUser, QStringLiteral("NameUser")), holder);
    // For kind 1 the holder gets the person and firm 0; for kind 3 it gets person 0 and the firm.
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_People")).AsInteger(),
             customerKind < 3 ? person : 0);
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_Firm")).AsInteger(),
             customerKind > 2 ? firm : 0);
    dm1.TbAgrUser->Cancel();
    dm1.TbAgrVisit->Append();
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("Reg_People")).AsInteger(), executor);
    // For a firm customer, the visit's Cust_People is the firm's staff member, not the agreement's
    // person.
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("Cust_People")).AsInteger(),
             customerKind > 2 ? staff : person);
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("DateInput")).AsDateTime().date(),
             QDate::currentDate());
    dm1.TbAgrVisit->Cancel();
}

void TestJournal::firmDeleteCascades()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Закрита"));
    const int person = f.addPerson(QStringLiteral("Працівник"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
               {firm, person});
    f.db->exec(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) VALUES (?, "
                              "1, '26000')"),
               {firm});
    f.start();
    // Locating the firm moves the master row, so TbWorking shows that firm's single staff row.
    QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), firm));
    QCOMPARE(f.dm1->TbWorking->RecordCount(), 1);
    // Deleting through the dataset empties Firm, Working and BankScore, which are checked below.
    f.dm1->QbFirm->Delete();
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
    QCOMPARE(f.count(QStringLiteral("Working")), 0);
    QCOMPARE(f.count(QStringLiteral("BankScore")), 0);
}

// A firm's staff by hiring date, one hired on no known date: that one comes
// first on both engines, so the default official the office picker and the
// decision editor take from the first row is the same everywhere.
void TestJournal::staffListedByHiringDateEmptyFirst()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Бюро"));
    // Hiring dates are inserted out of order, with the undated row in the middle, so the order
    // read back can only come from sorting.
    const QList<std::pair<QString, QVariant>> staff = {
        {QStringLiteral("Пізній"), QDateTime(QDate(2020, 3, 1), QTime())},
        {QStringLiteral("Без дати"), QVariant()},
        {QStringLiteral("Ранній"), QDateTime(QDate(2019, 1, 1), QTime())}};
    for (const auto& [family, hired] : staff)
        f.db->exec(
            QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
            {firm, f.addPerson(family), hired});
    f.start();
    QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), firm));
    QStringList order;
    // TbWorking is walked from First until Eof, collecting the People column.
    for (f.dm1->TbWorking->First(); !f.dm1->TbWorking->Eof(); f.dm1->TbWorking->Next())
        order.append(f.dm1->TbWorking->FieldByName(QStringLiteral("People")).AsString());
    // The undated row comes first, then dates ascend.
    QCOMPARE(order, QStringList({"Без дати", "Ранній", "Пізній"}));
}

// --- report access ----------------------------------------------------------------------------

void TestJournal::reportPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    // Paths are "module.name"; this one resolves to the agreement list and counts the two seeded
    // agreements.
    QTest::newRow("module and name") << "DM1.QbAgreement" << 2;
    QTest::newRow("lower case") << "dm1.qbagreement" << 2;
    // A path with no dot, or with an unknown module, resolves to nothing and gives 0.
    QTest::newRow("no dot") << "dm1qbagreement" << 0;
    QTest::newRow("unknown module") << "dm3.QbAgreement" << 0;
    // A dataset in another module resolves; it holds one record.
    QTest::newRow("reference module") << "dm2.TbAccess" << 1;
    // This module is known, but no dataset of this name is found in it, so the count is 0.
    QTest::newRow("catalogue module without it") << "dm4.TbCostSrv" << 0;
}

void TestJournal::reportPaths()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    JournalFixture f;
    f.addAgreement(QStringLiteral("1"), 0);
    f.addAgreement(QStringLiteral("2"), 0);
    f.start();
    QCOMPARE(f.dm1->RecordCount(path), count);
    // DataMove with 3 gives false for every path in this table, unresolved paths included.
    QCOMPARE(f.dm1->DataMove(path, 3).toBool(), false);
}

void TestJournal::emptyFieldValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("string") << int(FieldType::String) << QVariant(QString());
    QTest::newRow("memo") << int(FieldType::Memo) << QVariant(QString());
    QTest::newRow("boolean") << int(FieldType::Boolean) << QVariant(false);
    QTest::newRow("integer") << int(FieldType::Integer) << QVariant(0);
    QTest::newRow("float") << int(FieldType::Float) << QVariant(0);
    QTest::newRow("date") << int(FieldType::DateTime) << QVariant(0);
    QTest::newRow("identity") << int(FieldType::AutoInc) << QVariant(0);
    // Any other type gives an invalid QVariant.
    QTest::newRow("other") << int(FieldType::Unknown) << QVariant();
}

void TestJournal::emptyFieldValue()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    const QVariant empty = EmptyFieldValue(FieldType(type));
    // Comparing nullness and type as well as value stops a different type that converts to an
    // equal value from passing.
    QCOMPARE(empty.isNull(), value.isNull());
    QCOMPARE(empty.typeId(), value.typeId());
    QCOMPARE(empty, value);
}

void TestJournal::reportOperations()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num) VALUES ('R-1')"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // Three plots with areas 500, 1500 and 2500 are posted under the one agreement.
    for (int area : {500, 1500, 2500}) {
        dm1.TbAgrObject->Append();
        dm1.TbAgrObject->FieldByName(QStringLiteral("Area")).setAsInteger(area);
        dm1.TbAgrObject->Post();
    }
    const QString plots = QStringLiteral("dm1.TbAgrObject");
    // FilterData returns false even when the filter applies, and two records remain (1500 and
    // 2500).
    QCOMPARE(dm1.FilterData(plots, QStringLiteral("Area > 1000")), false);
    QCOMPARE(dm1.RecordCount(plots), 2);
    // A blank filter text clears the filter, bringing back all three records.
    QCOMPARE(dm1.FilterData(plots, QStringLiteral("  ")), false);
    QCOMPARE(dm1.RecordCount(plots), 3);
    // An ADO dataset is not filtered.
    QCOMPARE(dm1.FilterData(QStringLiteral("dm1.QbAgreement"), QStringLiteral("Number > 5")),
             false);
    QCOMPARE(dm1.RecordCount(QStringLiteral("dm1.QbAgreement")), 1);
    // Empty values by type, and a missing field.
    const QString list = QStringLiteral("dm1.QbAgreement");
    // A string field gives an empty string, Termin gives 0 and fPay gives false. A missing field
    // also gives false, and field names match in any case.
    QCOMPARE(dm1.GetValue(list, QStringLiteral("Cust_Name")), QVariant(QString()));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("Termin")), QVariant(0));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("fPay")), QVariant(false));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("NoSuchField")), QVariant(false));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("score_num")), QVariant(QStringLiteral("R-1")));
    // Moving and searching.
    QCOMPARE(dm1.DataMove(plots, 6), QVariant(false));
    QCOMPARE(dm1.DataMove(plots, 3), QVariant(true));
    // LocateData moves to the matching record, so GetValue reads 1500; no plot has area 7.
    QVERIFY(dm1.LocateData(plots, QStringLiteral("Area"), 1500));
    QCOMPARE(dm1.GetValue(plots, QStringLiteral("Area")).toDouble(), 1500.0);
    QVERIFY(!dm1.LocateData(plots, QStringLiteral("Area"), 7));
    // QuerySQL is closed first, then reopened with new SQL through OpenQuerySQL.
    dm1.QuerySQL->Close();
    QVERIFY(dm1.OpenQuerySQL(QStringLiteral("Select * From AgrObject")));
    QCOMPARE(dm1.DataMove(QStringLiteral("dm1.QuerySQL"), 3), QVariant(false));
    QVERIFY(dm1.OpenQuerySQL(QStringLiteral("Select * From AgrObject Where Area < 0")));
    // With an empty result set, DataMove with 3 gives true, where the filled query gave false.
    QCOMPARE(dm1.DataMove(QStringLiteral("dm1.QuerySQL"), 3), QVariant(true));
    // Writing runs the agreement's rules: a change-log row.
    const qsizetype logged = f.events().size();
    // SetValue writes through to the Agreement table and adds one event whose text starts with
    // "agreement 2".
    dm1.SetValue(list, QStringLiteral("Note"), QStringLiteral("з шаблону"));
    QCOMPARE(f.events().size(), logged + 1);
    QVERIFY(f.events().last().startsWith(QStringLiteral("agreement 2")));
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")).toString(),
             QStringLiteral("з шаблону"));
}
