/*
 * Drives the cost-file import end to end through the journal's window. Each test builds an
 * estimate file on disk or as bytes, starts the import with a scripted dialog, then checks the
 * database and the first message of the run's account. The data functions pair damaged,
 * mis-encoded or unusual files with the numbers, names and notes the import must leave, and the
 * matching test fetches those columns and checks them. sectionedEstimates and damaged build the
 * numbered-line file that costFileDamage_data counts into, and names reads a table's Name column
 * in key order for those comparisons. Every test creates a JournalFixture, then a Window over it,
 * then a DialogScript, before starting the import.
 */
#include "tst_imports.h"

#include "platform/text/CodePage.h"
#include "platform/text/WallClock.h"

#include <QSqlRecord>

// --- the other program's file ------------------------------------------------

void TestImports::costFile()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    // This test imports from a file on disk, picked through the scripted open-file dialog, unlike
    // the byte-based tests below, so the file must be written first.
    const QString file = folder.file(QStringLiteral("brask.xml"));
    QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
    Window w(f, true);
    DialogScript dialogs;
    // The script answers the open-file dialog with the file, then answers the run's account with
    // mrOk; dialogs->finished() is expected to be true once the run is over.
    dialogs->openFile(file).answer(mrOk);
    run(w->VORN12);
    QVERIFY(dialogs->finished());
    // Both estimates of twoEstimates() become agreements, numbered К-15 and К-16 in that order.
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("К-15"), QStringLiteral("К-16")}));
    // Empty lines are no damage to name.
    QVERIFY2(!messages(dialogs).value(0).contains(QStringLiteral("Зауваження")),
             qPrintable(messages(dialogs).value(0)));

    // Every check up to the second estimate reads rows by this agreement key of К-15.
    const int first = agreementOf(f, QStringLiteral("К-15"));
    // The stored note is ImportNote followed by the file's note lines, each joined with CR LF.
    QCOMPARE(
        field(f, "Agreement", "Note", "ID_Agreement", first).toString(),
        CostFileImport::ImportNote +
            QStringLiteral("\r\nПримітка\r\nЦільове призначення - для будівництва\r\nрядок 1"));
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", first).toDate(), d(2008, 2, 1));
    QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", first).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", first).toDouble(), 1234.5);
    QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", first).toDouble(), 0.0);
    QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", first).toInt(), 30);
    // Created keeps its time of day, 10:15, as a QDateTime, while Date_Start in costFileForms
    // keeps only the date.
    QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", first).toDateTime(),
             QDateTime(d(2008, 2, 2), QTime(10, 15)));
    // The work type is stored by key; its name is read back through TypeWork to check that the
    // text reached that table.
    const int work = field(f, "Agreement", "ID_TypeWork", "ID_Agreement", first).toInt();
    QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", work).toString(),
             QStringLiteral("Топографічна зйомка"));
    // The object's address, perimeter and point count go to AgrObject, which is found by the
    // agreement key, not by a key of its own.
    QCOMPARE(
        f.value(QStringLiteral("SELECT Address FROM AgrObject WHERE ID_Agreement = ?"), {first})
            .toString(),
        QStringLiteral("вул. Польова, 1"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT Perimeter FROM AgrObject WHERE ID_Agreement = ?"), {first})
            .toDouble(),
        210.5);
    QCOMPARE(
        f.value(QStringLiteral("SELECT PointsCount FROM AgrObject WHERE ID_Agreement = ?"), {first})
            .toInt(),
        7);

    // A name with a quote is a firm, with its representative, position and activity.
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", first).toInt(), 3);
    // Cust_TypeUser 3 marks this customer as a firm, against 1 for the person of К-16 below;
    // Cust_Firm then points to the firm's row.
    const int firm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", first).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", firm).toString(),
             QStringLiteral("ТОВ \"Приклад\""));
    // The representative is a People row linked to the firm through Working, whose TypeWorking row
    // gives the position.
    const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", first).toInt();
    QCOMPARE(
        f.value(QStringLiteral("SELECT T.Name FROM Working W, TypeWorking T WHERE W.ID_Firm = ? "
                               "AND W.ID_People = ? AND T.ID_TypeWorking = W.ID_TypeWorking"),
                {firm, representative})
            .toString(),
        QStringLiteral("директор"));
    // The activity is read through TypeActivity on the firm's Working row, matched by firm alone.
    QCOMPARE(
        f.value(QStringLiteral("SELECT T.Name_Who FROM Working W, TypeActivity T WHERE W.ID_Firm = "
                               "? AND T.ID_TypeActivity = W.ID_TypeActivity"),
                {firm})
            .toString(),
        QStringLiteral("статуту"));
    // AgrUser ties К-15 to the firm, as it ties К-16 to the person below.
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Firm FROM AgrUser WHERE ID_Agreement = ?"), {first})
                 .toInt(),
             firm);

    // The estimate rows under their masters, each field by its type; keys from where they go.
    QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {first}), 1);
    // The table-wide count shows that the second estimate, which has no estimate rows, adds no
    // CostSrv row.
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM CostSrv WHERE ID_Agreement = ?"), {first})
                 .toDouble(),
             100.5);
    // This is the one CostLnk of К-15; its coefficient, unit, parameter and value rows are checked
    // next.
    const int section =
        f.value(QStringLiteral("SELECT ID_CostLnk FROM CostLnk WHERE ID_Agreement = ?"), {first})
            .toInt();
    // Each number reaches a column of its own type: Kof, PValue and SumValue as doubles, ID_Unit
    // as an integer.
    QCOMPARE(field(f, "CostLnk", "Kof", "ID_CostLnk", section).toDouble(), 1.2);
    QCOMPARE(field(f, "CostLnk", "ID_Unit", "ID_CostLnk", section).toInt(), 2);
    QCOMPARE(f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ?"), {section})
                 .toDouble(),
             2.5);
    QCOMPARE(
        f.value(QStringLiteral("SELECT SumValue FROM CostValue WHERE ID_CostLnk = ?"), {section})
            .toDouble(),
        12.5);
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM CostValue WHERE ID_CostLnk = ?"), {section})
                 .toString(),
             QStringLiteral("Значення"));

    // Three words are a person, declined; "t" is no flag; no estimate.
    const int second = agreementOf(f, QStringLiteral("К-16"));
    QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", second).toInt(), 1);
    const int person = field(f, "Agreement", "Cust_People", "ID_Agreement", second).toInt();
    // Family2 holds the dative form of the full name, so the test compares it with NamesToDative
    // on the same name rather than with a fixed string.
    QCOMPARE(field(f, "People", "Family2", "ID_People", person).toString(),
             NamesToDative(QStringLiteral("Сидоренко Марія Іванівна")));
    QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", second).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {second}), 0);
    // AgrUser links К-16 to the person, where К-15 was linked to a firm.
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_People FROM AgrUser WHERE ID_Agreement = ?"), {second})
            .toInt(),
        person);
}

// Each row pairs a good estimate Е-1 with a faulty Е-2; message is text the account must contain,
// and kept is the list of numbers the journal must hold afterwards, Е-1 in every row.
void TestImports::costFileErrors_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("kept");
    // good is Е-1 with nothing but its header and closing tag; every row puts it first, so the
    // faulty one is always estimate 2.
    const QStringList good = costHeader(QStringLiteral("Е-1"), {QStringLiteral("</COST>")});
    // A 31st of February is refused, and the message writes it without leading zeros, as
    // 31.2.2008.
    QTest::newRow("impossible date")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<DATEFINISH>31.02.2008</DATEFINISH>"),
                              QStringLiteral("</COST>")})
        << QStringLiteral("31.2.2008") << QStringList{QStringLiteral("Е-1")};
    // TERMIN must be a whole number; the message quotes the text as found.
    QTest::newRow("termin no integer")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<TERMIN>3x</TERMIN>"), QStringLiteral("</COST>")})
        << QStringLiteral("3x") << QStringList{QStringLiteral("Е-1")};
    // The CREATED text in slash form is not taken as a date, and the message quotes it unchanged.
    QTest::newRow("created no date")
        << good +
               costHeader(QStringLiteral("Е-2"), {QStringLiteral("<CREATED>02/30/2008</CREATED>"),
                                                  QStringLiteral("</COST>")})
        << QStringLiteral("02/30/2008") << QStringList{QStringLiteral("Е-1")};
    // The estimate breaks off inside an open COSTSRV with no closing tags at all; Е-2 is refused
    // with a message that it ends before </COST>.
    QTest::newRow("estimate truncated")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                              QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                              QStringLiteral("<NAME>Збірник</NAME>")})
        << QStringLiteral("обривається до закриваючого тега </COST>")
        << QStringList{QStringLiteral("Е-1")};
    // A DATEFIRST that is no date at all is named with both its element and its text.
    QTest::newRow("date no date") << good + costHeader(
                                                QStringLiteral("Е-2"),
                                                {QStringLiteral("<DATEFIRST>не дата</DATEFIRST>"),
                                                 QStringLiteral("</COST>")})
                                  << QStringLiteral("елемент <DATEFIRST> не є датою: \"не дата\"")
                                  << QStringList{QStringLiteral("Е-1")};
    // 300 characters against the 250 that AgrObject.Address holds: the message gives the length,
    // the limit and the column with its table.
    QTest::newRow("address longer than its column")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<ADDRESS>%1</ADDRESS>").arg(QString(300, u'Ж')),
                              QStringLiteral("</COST>")})
        << QStringLiteral("(300 знаків) довше за 250 знаків, що вміщує поле Address (AgrObject)")
        << QStringList{QStringLiteral("Е-1")};
    // The value name has 251 characters, one over the 250 that CostValue.Name holds, so a length
    // just past the limit is refused too, even deep inside the nested estimate.
    QTest::newRow("value row's name longer than its column")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                              QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                              QStringLiteral("<NAME>Збірник</NAME>"), QStringLiteral("<COSTLNKS>"),
                              QStringLiteral("<COSTLNK>"), QStringLiteral("<NAME>Розділ</NAME>"),
                              QStringLiteral("<COSTVALUES>"), QStringLiteral("<COSTVALUE>"),
                              QStringLiteral("<NAME>%1</NAME>").arg(QString(251, u'Ж')),
                              QStringLiteral("</COSTVALUE>"), QStringLiteral("</COSTVALUES>"),
                              QStringLiteral("</COSTLNK>"), QStringLiteral("</COSTLNKS>"),
                              QStringLiteral("</COSTSRV>"), QStringLiteral("</COSTSRVS>"),
                              QStringLiteral("</COST>")})
        << QStringLiteral("(251 знаків) довше за 250 знаків, що вміщує поле Name (CostValue)")
        << QStringList{QStringLiteral("Е-1")};
    // Unlike the full estimates in this file, this one goes from the customer straight to COSTSRVS
    // without the COSTFIELDS pair; the message must name <COSTSRVS>.
    QTest::newRow("header runs into the estimate")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                              QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                              QStringLiteral("<NAME>Збірник</NAME>"), QStringLiteral("</COSTSRV>"),
                              QStringLiteral("</COSTSRVS>"), QStringLiteral("</COST>")})
        << QStringLiteral("<COSTSRVS>") << QStringList{QStringLiteral("Е-1")};
}

void TestImports::costFileErrors()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    QFETCH(QStringList, kept);
    JournalFixture f;
    // The refused estimate is named in the run's account.
    Window w(f, true);
    DialogScript dialogs;
    // The lines are joined with CR LF and encoded as Windows-1251 in memory, so no file is written
    // for this test.
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    // A refusal still gives exactly one message, which must both quote the fault and name the
    // refused estimate by its place and account number.
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QVERIFY2(messages(dialogs).first().contains(QStringLiteral("кошторис 2 (рахунок \"Е-2\")")),
             qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), kept);
    // Nothing of the refused estimate is left: no person, one AgrObject for each kept agreement,
    // and no estimate rows, since Е-1 has none.
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("AgrObject")), kept.size());
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 0);
    // TbCostSrv is expected to be active after the refusal, as stoppedCostFileImport expects it
    // after a stop.
    QVERIFY(w.dm4->TbCostSrv->Active());
}

void TestImports::stoppedCostFileImport()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("brask.xml"));
    QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
    Window w(f, true);
    // With StopOnProgress(1) in scope, the run is expected to keep only the first estimate, К-15,
    // with its one CostSrv row.
    StopOnProgress stop(1);
    DialogScript dialogs;
    dialogs->openFile(file).answer(mrOk);
    run(w->VORN12);
    QCOMPARE(numbers(f), QStringList{QStringLiteral("К-15")});
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
    // The account must report that the user stopped the run after estimate 1, К-15.
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("кошторис 1 (рахунок \"К-15\")"), 1),
             qPrintable(messages(dialogs).value(0)));
    // The estimate tables are open again.
    QVERIFY(w.dm4->TbCostSrv->Active() && w.dm4->TbCostValue->Active());
}

// On an empty journal with every firm shown, the agreements of one file
// continue one another's numbers; a full name with an apostrophe is a person.
void TestImports::costFileNumbersContinueOnAnEmptyJournal()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("brask.xml"));
    // The file starts with an XML declaration naming windows-1251 and wraps six estimates, Е-1 to
    // Е-6, in COSTS, all with the same customer whose middle name has an apostrophe.
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"),
                      QStringLiteral("<COSTS>")};
    constexpr int count = 6;
    for (int i = 1; i <= count; ++i)
        lines += costHeader(QStringLiteral("Е-%1").arg(i),
                            {QStringLiteral("<CUST_NAME>Ґудзь Мар'яна Євгенівна</CUST_NAME>"),
                             QStringLiteral("</COST>")});
    lines += QStringLiteral("</COSTS>");
    QVERIFY(ImportFiles::writeText1251(file, lines));
    Window w(f, true);
    w.allFirms();
    DialogScript dialogs;
    dialogs->openFile(file).answer(mrOk); // the run's account
    run(w->VORN12);
    QVERIFY(dialogs->finished());
    QCOMPARE(f.count(QStringLiteral("Agreement")), count);
    // Six distinct values in each of the four number columns over six agreements means no two
    // agreements from the file share a number in any of them.
    for (const char* column : {"Agreement_Num", "Akt_Num", "Number", "Barcode"})
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM Agreement")
                             .arg(QLatin1String(column)))
                     .toInt(),
                 count);
    // All six customers are persons, and the single People row shows the same name is found again
    // rather than added six times.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Cust_TypeUser = 1")), count);
    QCOMPARE(f.count(QStringLiteral("People")), 1);
}

// The same estimate in every encoding and with every line end the file
// may have; a parameter's date-time as the exchange file writes it, also one
// the workstation's clocks skipped (the hour of the spring change, a
// midnight of 1981 in Kyiv).
void TestImports::costFileForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("zone"); // the process's time zone; empty: as started
    QTest::addColumn<QDateTime>("created");
    // linesOf builds one estimate whose agreement and its one parameter carry the same CREATED
    // text, so one date-time is checked in two tables.
    const auto linesOf = [](const QString& created) {
        return costHeader(QStringLiteral("Ж-1"),
                          {QStringLiteral("<CUST_NAME>Ґудзик Євген Іванович</CUST_NAME>"),
                           QStringLiteral("<CREATED>%1</CREATED>").arg(created),
                           QStringLiteral("<DATEFIRST>06.03.2008 09:15:00</DATEFIRST>"),
                           QStringLiteral("<COSTFIELDS>"),
                           QStringLiteral("</COSTFIELDS>"),
                           QStringLiteral("<COSTSRVS>"),
                           QStringLiteral("<COSTSRV>"),
                           QStringLiteral("<NAME>Збірник</NAME>"),
                           QStringLiteral("<COSTLNKS>"),
                           QStringLiteral("<COSTLNK>"),
                           QStringLiteral("<NAME>Розділ</NAME>"),
                           QStringLiteral("<COSTPARAMS>"),
                           QStringLiteral("<COSTPARAM>"),
                           QStringLiteral("<NAME>Площа</NAME>"),
                           QStringLiteral("<CREATED>%1</CREATED>").arg(created),
                           QStringLiteral("</COSTPARAM>"),
                           QStringLiteral("</COSTPARAMS>"),
                           QStringLiteral("</COSTLNK>"),
                           QStringLiteral("</COSTLNKS>"),
                           QStringLiteral("</COSTSRV>"),
                           QStringLiteral("</COSTSRVS>"),
                           QStringLiteral("</COST>")});
    };
    const QStringList lines = linesOf(QStringLiteral("05.03.2008 14:30:00"));
    const QString text = lines.join(QStringLiteral("\r\n"));
    // created is the value both CREATED elements must be stored as, built with WallClock::of from
    // the same date and time as the text.
    const QDateTime created = WallClock::of(d(2008, 3, 5), QTime(14, 30));
    QStringEncoder cp1251("windows-1251");
    QTest::newRow("Windows-1251, CR LF")
        << QByteArray(cp1251.encode(text)) << QByteArray() << created;
    // The three bytes before the text are the UTF-8 byte order mark; the number still has to come
    // out as Ж-1, so the mark may not spoil the first line.
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QByteArray() << created;
    QTest::newRow("UTF-8") << text.toUtf8() << QByteArray() << created;
    // CR alone ends the lines here and LF alone in the next row; the expected records are the same
    // as with CR LF.
    QTest::newRow("CR") << QByteArray(cp1251.encode(lines.join(u'\r'))) << QByteArray() << created;
    QTest::newRow("LF") << lines.join(u'\n').toUtf8() << QByteArray() << created;
    // Both Kyiv rows set the process's time zone so that the stored time is one the zone's clocks
    // jumped over; the expected value uses WallClock::of with the same date and time.
    QTest::newRow("Kyiv, the hour of the spring change")
        << linesOf(QStringLiteral("31.03.2024 03:30:00")).join(u'\n').toUtf8()
        << QByteArray("Europe/Kyiv") << WallClock::of(d(2024, 3, 31), QTime(3, 30));
    // Only a date is given here, so the expected value is WallClock::of on that date alone.
    QTest::newRow("Kyiv, a midnight the clocks skipped")
        << linesOf(QStringLiteral("01.04.1981")).join(u'\n').toUtf8() << QByteArray("Europe/Kyiv")
        << WallClock::of(d(1981, 4, 1));
}

void TestImports::costFileForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, created);
    // The optional keeps the time zone set until the test returns; an empty zone leaves the
    // process's own zone in place.
    std::optional<TestSupport::ScopedTimeZone> inZone;
    if (!zone.isEmpty())
        inZone.emplace(zone);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    // Відмовлено: 0. means no estimate was refused, and the absence of Зауваження means no notes,
    // so every form of the file must read without damage.
    QVERIFY2(messages(dialogs).value(0).contains(QStringLiteral("Відмовлено: 0.")),
             qPrintable(messages(dialogs).value(0)));
    QVERIFY2(!messages(dialogs).value(0).contains(QStringLiteral("Зауваження")),
             qPrintable(messages(dialogs).value(0)));
    QCOMPARE(numbers(f), QStringList{QStringLiteral("Ж-1")});
    const int agreement = agreementOf(f, QStringLiteral("Ж-1"));
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", agreement).toString(),
             QStringLiteral("Ґудзик Євген Іванович"));
    // Created is matched in SQL against the fetched QDateTime as a bound value, once for the
    // agreement and once for the one CostParam row.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ? AND Created = ?"),
                     {agreement, created}),
             1);
    QCOMPARE(f.count(QStringLiteral("CostParam WHERE Created = ?"), {created}), 1);
    // The section name shows that the nested estimate was read to its depth in every encoding and
    // line end.
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM CostLnk")).toString(),
             QStringLiteral("Розділ"));
    // A date with a time of day is its date.
    QCOMPARE(field(f, "Agreement", "Date_Start", "ID_Agreement", agreement).toDate(),
             d(2008, 3, 6));
}

// A file that holds no estimate, or one in an encoding the import does not
// read, says so and writes nothing.
void TestImports::costFileWithoutEstimates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString noEstimate = QStringLiteral("не містить жодного кошторису");
    QTest::newRow("empty") << QByteArray() << noEstimate;
    // The garbage holds a zero byte, so the length 14 is passed explicitly; without it the
    // QByteArray would stop at that zero.
    QTest::newRow("garbage") << QByteArray("\x01\x02\xFF\xFEgarbage\x00\x10", 14) << noEstimate;
    // A well-formed COSTS list with no COST inside is reported just like an empty file.
    QTest::newRow("no <COST>") << QByteArray("<?xml version=\"1.0\"?>\r\n<COSTS>\r\n</COSTS>\r\n")
                               << noEstimate;
    // Whole estimates, written by Qt's own converters.
    const QString estimate =
        costHeader(QStringLiteral("Ж-1"), {QStringLiteral("</COST>")}).join(QStringLiteral("\r\n"));
    // written encodes the one-estimate text with QStringEncoder, with a byte order mark only when
    // mark is true.
    const auto written = [&estimate](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                              : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(estimate));
    };
    // notRead builds the text the account must contain, naming the encoding the file was written
    // in.
    const auto notRead = [](const char* name) {
        return QStringLiteral("записано в кодуванні %1, якого імпорт не читає")
            .arg(QLatin1String(name));
    };
    QTest::newRow("UTF-16LE with its mark")
        << written(QStringConverter::Utf16LE, true) << notRead("UTF-16LE");
    QTest::newRow("UTF-16BE with its mark")
        << written(QStringConverter::Utf16BE, true) << notRead("UTF-16BE");
    QTest::newRow("UTF-16LE without a mark")
        << written(QStringConverter::Utf16LE, false) << notRead("UTF-16LE");
    // The four bytes are a UTF-16BE CR LF, so the encoding must be recognised with no mark and a
    // blank first line.
    QTest::newRow("UTF-16BE without a mark, a blank line first")
        << written(QStringConverter::Utf16BE, false).prepend(QByteArray("\0\r\0\n", 4))
        << notRead("UTF-16BE");
    // A UTF-32LE file with its mark is expected to be named only as UTF-32, without its byte
    // order.
    QTest::newRow("UTF-32 with its mark")
        << written(QStringConverter::Utf32LE, true) << notRead("UTF-32");
}

void TestImports::costFileWithoutEstimates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    // Exactly one message and no agreement: for every one of these files the import writes
    // nothing.
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), QStringList());
}

QStringList sectionedEstimates()
{
    QStringList lines{QStringLiteral("<COSTS>")};
    lines += costHeader(QStringLiteral("Ш-1"),
                        {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                         QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                         QStringLiteral("<NAME>Збірник</NAME>"), QStringLiteral("<COSTLNKS>")});
    // Both sections have the same shape; names carry the section number, and values add a letter
    // to it.
    for (const char* section : {"1", "2"}) {
        const QString n = QString::fromLatin1(section);
        lines += QStringList{QStringLiteral("<COSTLNK>"),
                             QStringLiteral("<NAME>Розділ %1</NAME>").arg(n),
                             QStringLiteral("<COSTPARAMS>"),
                             QStringLiteral("<COSTPARAM>"),
                             QStringLiteral("<NAME>Площа %1</NAME>").arg(n),
                             QStringLiteral("</COSTPARAM>"),
                             QStringLiteral("</COSTPARAMS>"),
                             QStringLiteral("<COSTVALUES>"),
                             QStringLiteral("<COSTVALUE>"),
                             QStringLiteral("<NAME>Значення %1а</NAME>").arg(n),
                             QStringLiteral("</COSTVALUE>"),
                             QStringLiteral("<COSTVALUE>"),
                             QStringLiteral("<NAME>Значення %1б</NAME>").arg(n),
                             QStringLiteral("</COSTVALUE>"),
                             QStringLiteral("</COSTVALUES>"),
                             QStringLiteral("</COSTLNK>")};
    }
    lines += QStringList{QStringLiteral("</COSTLNKS>"), QStringLiteral("</COSTSRV>"),
                         QStringLiteral("</COSTSRVS>"), QStringLiteral("</COST>")};
    lines += costHeader(QStringLiteral("Ш-2"), {QStringLiteral("</COST>")});
    lines += QStringLiteral("</COSTS>");
    return lines;
}

// line counts from 1, as the account's notes do, and must lie within the list. A null by deletes
// the line, so every later line moves up one; any other string, even an empty one, replaces it.
QStringList damaged(int line, const QString& by)
{
    QStringList lines = sectionedEstimates();
    if (by.isNull())
        lines.removeAt(line - 1);
    else
        lines[line - 1] = by;
    return lines;
}

QStringList names(JournalFixture& f, const char* table, const char* key)
{
    QStringList list;
    // table and key are pasted into the SQL text, so they must be column and table names written
    // in the test; the rows come back ordered by key.
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Name FROM %1 ORDER BY %2")
                                  .arg(QString::fromLatin1(table), QString::fromLatin1(key)));
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

// Damage inside an estimate never loses a row silently: what the reader
// leaves out (a line of no element, a row with no section to go to) and a
// row that runs into another element before its end (ended there, nothing
// of the next one taken into it) are counted and named with their lines;
// an estimate tag damaged leaves its lines outside every estimate, named.
void TestImports::costFileDamage_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("notes"); // none: the account holds no note
    const QStringList both{QStringLiteral("Ш-1"), QStringLiteral("Ш-2")};
    const QStringList sections{QStringLiteral("Розділ 1"), QStringLiteral("Розділ 2")};
    const QStringList parameters{QStringLiteral("Площа 1"), QStringLiteral("Площа 2")};
    const QStringList values{QStringLiteral("Значення 1а"), QStringLiteral("Значення 1б"),
                             QStringLiteral("Значення 2а"), QStringLiteral("Значення 2б")};
    // estimate is the start of the note on Ш-1, and %1 is the number of items it lists, e.g. 2
    // when a value's tag and name lines are both skipped.
    const QString estimate = QStringLiteral("кошторис 1 (рахунок \"Ш-1\"): пропущене чи "
                                            "пошкоджене у файлі (%1): ");
    QTest::newRow("intact") << sectionedEstimates() << both << sections << parameters << values
                            << QStringList();
    QTest::newRow("value tag renamed")
        << damaged(19, QStringLiteral("<COSTVALUX>")) << both << sections << parameters
        << values.mid(1)
        << QStringList{estimate.arg(2) + QStringLiteral("рядок 19 «<COSTVALUX>» пропущено; "
                                                        "рядок 20 «<NAME>Значення 1а</NAME>» "
                                                        "пропущено")};
    QTest::newRow("value's closing tag damaged")
        << damaged(21, QStringLiteral("</COSTVALU>")) << both << sections << parameters << values
        << QStringList{estimate.arg(1) + QStringLiteral("<COSTVALUE> з рядка 19 не закрито до "
                                                        "рядка 22 «<COSTVALUE>»; його закінчено "
                                                        "там")};
    QTest::newRow("parameter's closing tag damaged")
        << damaged(16, QStringLiteral("</COSTPARAM")) << both << sections << parameters << values
        << QStringList{estimate.arg(2) + QStringLiteral("рядок 16 «</COSTPARAM» пропущено; "
                                                        "<COSTPARAM> з рядка 14 не закрито до "
                                                        "рядка 17 «</COSTPARAMS>»")};
    QTest::newRow("section list missing")
        << damaged(10, QString()) << both << sections << parameters << values
        << QStringList{estimate.arg(1) + QStringLiteral("<COSTSRV> з рядка 8 не закрито до "
                                                        "рядка 10 «<COSTLNK>»")};
    QTest::newRow("section tag renamed")
        << damaged(27, QStringLiteral("<COSTLNX>")) << both << sections.mid(0, 1)
        << parameters.mid(0, 1) << values.mid(0, 2)
        << QStringList{estimate.arg(5) + QStringLiteral("рядок 27 «<COSTLNX>» пропущено; "
                                                        "рядок 28 «<NAME>Розділ 2</NAME>» "
                                                        "пропущено; рядки 30–31 (<COSTPARAM> "
                                                        "поза розділом) пропущено; рядки 35–36 "
                                                        "(<COSTVALUE> поза розділом) пропущено; "
                                                        "рядки 38–39 (<COSTVALUE> поза "
                                                        "розділом) пропущено")};
    QTest::newRow("estimate tag renamed")
        << damaged(47, QStringLiteral("<COSX>")) << QStringList{QStringLiteral("Ш-1")} << sections
        << parameters << values
        << QStringList{QStringLiteral("поза кошторисами: рядок 47 «<COSX>» пропущено; рядок 48 "
                                      "«<COST_NUMBER>Ш-2</COST_NUMBER>» пропущено; рядок 49 "
                                      "«<COST_DATE>01.02.2008</COST_DATE>» пропущено; рядок 50 "
                                      "«</COST>» пропущено")};
}

void TestImports::costFileDamage()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, values);
    QFETCH(QStringList, notes);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    // The bytes are built the same way as in costFileErrors: CR LF line ends, Windows-1251.
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    // this-> reaches the helper, since the QStringList numbers fetched above hides it.
    QCOMPARE(this->numbers(f), numbers);
    QCOMPARE(names(f, "CostSrv", "ID_CostSrv"), QStringList{QStringLiteral("Збірник")});
    QCOMPARE(names(f, "CostLnk", "ID_CostLnk"), sections);
    QCOMPARE(names(f, "CostParam", "ID_CostParam"), parameters);
    QCOMPARE(names(f, "CostValue", "ID_CostValue"), values);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: 0.")), qPrintable(account));
    // Without notes the account must not mention Зауваження at all; with notes its heading must
    // carry their count and each note must appear in full.
    if (notes.isEmpty())
        QVERIFY2(!account.contains(QStringLiteral("Зауваження")), qPrintable(account));
    else
        QVERIFY2(account.contains(QStringLiteral("Зауваження (%1):").arg(notes.size())),
                 qPrintable(account));
    for (const QString& note : notes)
        QVERIFY2(account.contains(note), qPrintable(note + QStringLiteral("\n") + account));
}

// A file is read line by line: a line of Windows-1251 in a UTF-8 file is
// read as Windows-1251 and named (a stray byte on a line of its own is a
// letter of it), a stray byte among a line's UTF-8 letters reads as U+FFFD
// and its line is named; Windows-1251 text whose letter pairs happen to be
// UTF-8 characters stays Windows-1251.
void TestImports::costFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("note"); // empty: none
    // text is one estimate К-15 whose only added element is the customer, joined with CR LF.
    const auto text = [](const QString& customer) {
        return costHeader(QStringLiteral("К-15"),
                          {QStringLiteral("<CUST_NAME>%1</CUST_NAME>").arg(customer),
                           QStringLiteral("</COST>")})
            .join(QStringLiteral("\r\n"));
    };
    // strayNumber writes the estimate in UTF-8, then puts the single byte 0xCA where the UTF-8
    // letter of К-15 stood, so the number's line holds one byte that is not UTF-8; the expected
    // number К-15 shows that line is read as Windows-1251.
    const auto strayNumber = [&text](const QString& customer) {
        QByteArray bytes = text(customer).toUtf8();
        return bytes.replace(QStringLiteral("К-15").toUtf8(), QByteArray("\xCA-15"));
    };
    const QString mixed =
        QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі (1): "
                       "рядок 2 «<COST_NUMBER>К-15</COST_NUMBER>» прочитано в кодуванні "
                       "Windows-1251 (у файлі змішано UTF-8 і Windows-1251)");
    const QString sydorenko = QStringLiteral("Сидоренко Марія Іванівна");
    QTest::newRow("UTF-8 with a stray Windows-1251 byte on a line of its own")
        << strayNumber(sydorenko) << QStringLiteral("К-15") << sydorenko << mixed;
    QTest::newRow("the same with a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + strayNumber(sydorenko) << QStringLiteral("К-15")
        << sydorenko << mixed;
    // Nine letters of UTF-8 and one stray byte: once read as Windows-1251 whole.
    const QString bilyi = QStringLiteral("Іван Білий");
    QTest::newRow("nine letters of UTF-8 and a stray byte")
        << strayNumber(bilyi) << QStringLiteral("К-15") << bilyi << mixed;
    // stray puts 0xCA between Марія and the following space on a line that is otherwise UTF-8;
    // replaced is the name that must be stored, with U+FFFD in its place.
    QByteArray stray = text(sydorenko).toUtf8();
    stray.replace(QStringLiteral("Марія ").toUtf8(), QStringLiteral("Марія").toUtf8() + "\xCA ");
    const QString replaced =
        QStringLiteral("Сидоренко Марія%1 Іванівна").arg(QChar(QChar::ReplacementCharacter));
    // The note on the customer's line with the stray byte.
    const auto strayNote = [&replaced](int line) {
        return QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі "
                              "(1): рядок %1 «<CUST_NAME>%2</CUST_NAME>»: байти, що не є знаками "
                              "UTF-8, замінено знаком «%3»")
            .arg(QString::number(line), replaced, QString(QChar::ReplacementCharacter));
    };
    QTest::newRow("a stray byte among a line's UTF-8 letters")
        << stray << QStringLiteral("К-15") << replaced << strayNote(4);
    const QString viktor = QStringLiteral("Віктор Білий Вікторович");
    // The whole file is Windows-1251; the customer must read back unchanged with no note.
    QTest::newRow("Windows-1251 with pairs that are UTF-8")
        << CodePage::encode1251(text(viktor)) << QStringLiteral("К-15") << viktor << QString();
    // A line of many elements is named by the one the note concerns, once.
    QByteArray oneLine = QString(text(sydorenko)).remove(QStringLiteral("\r\n")).toUtf8();
    oneLine.replace(QStringLiteral("Марія ").toUtf8(), QStringLiteral("Марія").toUtf8() + "\xCA ");
    QTest::newRow("the estimate on one line, a stray byte among the customer's letters")
        << oneLine << QStringLiteral("К-15") << replaced << strayNote(1);
    QTest::newRow("the estimate on one line, its customer in Windows-1251")
        << QStringLiteral("<COST><COST_NUMBER>К-15</COST_NUMBER>").toUtf8() +
               CodePage::encode1251(QStringLiteral("<CUST_NAME>%1</CUST_NAME>").arg(sydorenko)) +
               "</COST>"
        << QStringLiteral("К-15") << sydorenko
        << QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі (1): "
                          "рядок 1 «<CUST_NAME>%1</CUST_NAME>» прочитано в кодуванні "
                          "Windows-1251 (у файлі змішано UTF-8 і Windows-1251)")
               .arg(sydorenko);
    // UTF-8 characters another writer put into a Windows-1251 file: a sign
    // standing apart is read as UTF-8, a letter inside a word leaves the
    // line Windows-1251; either line is named.
    const auto withBytes = [&text](const QString& customer, const QByteArray& utf8) {
        // withBytes writes the estimate in Windows-1251, then swaps the # marker for raw UTF-8
        // bytes, so one line mixes both encodings.
        return CodePage::encode1251(text(customer)).replace("#", utf8);
    };
    const auto namedLine = [](const QString& customer, const QString& encoding) {
        return QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі (1): "
                              "рядок 4 «<CUST_NAME>%1</CUST_NAME>» прочитано в кодуванні %2 (у "
                              "файлі змішано UTF-8 і Windows-1251)")
            .arg(customer, encoding);
    };
    // The UTF-8 bytes stand between spaces, so the expected name holds № and the line is named as
    // read in UTF-8.
    QTest::newRow("a UTF-8 number sign in a Windows-1251 file")
        << withBytes(QStringLiteral("Кооператив # 3"), "\xE2\x84\x96") << QStringLiteral("К-15")
        << QStringLiteral("Кооператив № 3")
        << namedLine(QStringLiteral("Кооператив № 3"), QStringLiteral("UTF-8"));
    // The two bytes sit inside a word, so the whole line stays Windows-1251 and they come out as
    // two Windows-1251 characters, as the expected name shows.
    QTest::newRow("a UTF-8 letter inside a Windows-1251 word")
        << withBytes(QStringLiteral("Марі# Коваль"), "\xD1\x97") << QStringLiteral("К-15")
        << QStringLiteral("МаріС— Коваль")
        << namedLine(QStringLiteral("МаріС— Коваль"), QStringLiteral("Windows-1251"));
    const QString customerLine =
        QStringLiteral("<CUST_NAME>%1</CUST_NAME><NOTE>Примітка</NOTE></COST>").arg(sydorenko);
    QTest::newRow("the estimate on two lines, the second in Windows-1251")
        << QStringLiteral("<COST><COST_NUMBER>К-15</COST_NUMBER>\r\n").toUtf8() +
               CodePage::encode1251(customerLine)
        << QStringLiteral("К-15") << sydorenko
        << QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі (1): "
                          "рядок 2 «<CUST_NAME>%1</CUST_NAME>» прочитано в кодуванні "
                          "Windows-1251 (у файлі змішано UTF-8 і Windows-1251)")
               .arg(sydorenko);
}

void TestImports::costFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, number);
    QFETCH(QString, customer);
    QFETCH(QString, note);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    // Every row yields a single agreement, so the customer is read from Agreement without a key.
    QCOMPARE(numbers(f), QStringList{number});
    QCOMPARE(f.value(QStringLiteral("SELECT Cust_Name FROM Agreement")).toString(), customer);
    const QString account = messages(dialogs).value(0);
    // An empty note means the account must not mention Зауваження; otherwise the expected note
    // must appear in it in full.
    if (note.isEmpty())
        QVERIFY2(!account.contains(QStringLiteral("Зауваження")), qPrintable(account));
    else
        QVERIFY2(account.contains(note), qPrintable(note + QStringLiteral("\n") + account));
}
