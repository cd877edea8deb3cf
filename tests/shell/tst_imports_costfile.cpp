#include "tst_imports.h"

#include "platform/text/CodePage.h"
#include "platform/text/WallClock.h"

#include <QSqlRecord>

// --- the other program's file ------------------------------------------------

void TestImports::costFile()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("brask.xml"));
    QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
    Window w(f, true);
    DialogScript dialogs;
    dialogs->openFile(file).answer(mrOk);
    run(w->VORN12);
    QVERIFY(dialogs->finished());
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("К-15"), QStringLiteral("К-16")}));
    // Empty lines are no damage to name.
    QVERIFY2(!messages(dialogs).value(0).contains(QStringLiteral("Зауваження")),
             qPrintable(messages(dialogs).value(0)));

    const int first = agreementOf(f, QStringLiteral("К-15"));
    QCOMPARE(
        field(f, "Agreement", "Note", "ID_Agreement", first).toString(),
        CostFileImport::ImportNote +
            QStringLiteral("\r\nПримітка\r\nЦільове призначення - для будівництва\r\nрядок 1"));
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", first).toDate(), d(2008, 2, 1));
    QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", first).toInt(), 1);
    QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", first).toDouble(), 1234.5);
    QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", first).toDouble(), 0.0);
    QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", first).toInt(), 30);
    QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", first).toDateTime(),
             QDateTime(d(2008, 2, 2), QTime(10, 15)));
    const int work = field(f, "Agreement", "ID_TypeWork", "ID_Agreement", first).toInt();
    QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", work).toString(),
             QStringLiteral("Топографічна зйомка"));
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
    const int firm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", first).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", firm).toString(),
             QStringLiteral("ТОВ \"Приклад\""));
    const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", first).toInt();
    QCOMPARE(
        f.value(QStringLiteral("SELECT T.Name FROM Working W, TypeWorking T WHERE W.ID_Firm = ? "
                               "AND W.ID_People = ? AND T.ID_TypeWorking = W.ID_TypeWorking"),
                {firm, representative})
            .toString(),
        QStringLiteral("директор"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT T.Name_Who FROM Working W, TypeActivity T WHERE W.ID_Firm = "
                               "? AND T.ID_TypeActivity = W.ID_TypeActivity"),
                {firm})
            .toString(),
        QStringLiteral("статуту"));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Firm FROM AgrUser WHERE ID_Agreement = ?"), {first})
                 .toInt(),
             firm);

    // The estimate rows under their masters, each field by its type; keys from where they go.
    QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {first}), 1);
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM CostSrv WHERE ID_Agreement = ?"), {first})
                 .toDouble(),
             100.5);
    const int section =
        f.value(QStringLiteral("SELECT ID_CostLnk FROM CostLnk WHERE ID_Agreement = ?"), {first})
            .toInt();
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
    QCOMPARE(field(f, "People", "Family2", "ID_People", person).toString(),
             NamesToDative(QStringLiteral("Сидоренко Марія Іванівна")));
    QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", second).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {second}), 0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_People FROM AgrUser WHERE ID_Agreement = ?"), {second})
            .toInt(),
        person);
}

void TestImports::costFileErrors_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("kept");
    const QStringList good = costHeader(QStringLiteral("Е-1"), {QStringLiteral("</COST>")});
    QTest::newRow("impossible date")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<DATEFINISH>31.02.2008</DATEFINISH>"),
                              QStringLiteral("</COST>")})
        << QStringLiteral("31.2.2008") << QStringList{QStringLiteral("Е-1")};
    QTest::newRow("termin no integer")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<TERMIN>3x</TERMIN>"), QStringLiteral("</COST>")})
        << QStringLiteral("3x") << QStringList{QStringLiteral("Е-1")};
    QTest::newRow("created no date")
        << good +
               costHeader(QStringLiteral("Е-2"), {QStringLiteral("<CREATED>02/30/2008</CREATED>"),
                                                  QStringLiteral("</COST>")})
        << QStringLiteral("02/30/2008") << QStringList{QStringLiteral("Е-1")};
    QTest::newRow("estimate truncated")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                              QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                              QStringLiteral("<NAME>Збірник</NAME>")})
        << QStringLiteral("обривається до закриваючого тега </COST>")
        << QStringList{QStringLiteral("Е-1")};
    QTest::newRow("date no date") << good + costHeader(
                                                QStringLiteral("Е-2"),
                                                {QStringLiteral("<DATEFIRST>не дата</DATEFIRST>"),
                                                 QStringLiteral("</COST>")})
                                  << QStringLiteral("елемент <DATEFIRST> не є датою: \"не дата\"")
                                  << QStringList{QStringLiteral("Е-1")};
    QTest::newRow("address longer than its column")
        << good + costHeader(QStringLiteral("Е-2"),
                             {QStringLiteral("<ADDRESS>%1</ADDRESS>").arg(QString(300, u'Ж')),
                              QStringLiteral("</COST>")})
        << QStringLiteral("(300 знаків) довше за 250 знаків, що вміщує поле Address (AgrObject)")
        << QStringList{QStringLiteral("Е-1")};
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
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QVERIFY2(messages(dialogs).first().contains(QStringLiteral("кошторис 2 (рахунок \"Е-2\")")),
             qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), kept);
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("AgrObject")), kept.size());
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 0);
    QVERIFY(w.dm4->TbCostSrv->Active());
}

void TestImports::stoppedCostFileImport()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("brask.xml"));
    QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
    Window w(f, true);
    StopOnProgress stop(1);
    DialogScript dialogs;
    dialogs->openFile(file).answer(mrOk);
    run(w->VORN12);
    QCOMPARE(numbers(f), QStringList{QStringLiteral("К-15")});
    QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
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
    for (const char* column : {"Agreement_Num", "Akt_Num", "Number", "Barcode"})
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM Agreement")
                             .arg(QLatin1String(column)))
                     .toInt(),
                 count);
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
    const QDateTime created = WallClock::of(d(2008, 3, 5), QTime(14, 30));
    QStringEncoder cp1251("windows-1251");
    QTest::newRow("Windows-1251, CR LF")
        << QByteArray(cp1251.encode(text)) << QByteArray() << created;
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QByteArray() << created;
    QTest::newRow("UTF-8") << text.toUtf8() << QByteArray() << created;
    QTest::newRow("CR") << QByteArray(cp1251.encode(lines.join(u'\r'))) << QByteArray() << created;
    QTest::newRow("LF") << lines.join(u'\n').toUtf8() << QByteArray() << created;
    QTest::newRow("Kyiv, the hour of the spring change")
        << linesOf(QStringLiteral("31.03.2024 03:30:00")).join(u'\n').toUtf8()
        << QByteArray("Europe/Kyiv") << WallClock::of(d(2024, 3, 31), QTime(3, 30));
    QTest::newRow("Kyiv, a midnight the clocks skipped")
        << linesOf(QStringLiteral("01.04.1981")).join(u'\n').toUtf8() << QByteArray("Europe/Kyiv")
        << WallClock::of(d(1981, 4, 1));
}

void TestImports::costFileForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, created);
    std::optional<TestSupport::ScopedTimeZone> inZone;
    if (!zone.isEmpty())
        inZone.emplace(zone);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    QVERIFY2(messages(dialogs).value(0).contains(QStringLiteral("Відмовлено: 0.")),
             qPrintable(messages(dialogs).value(0)));
    QVERIFY2(!messages(dialogs).value(0).contains(QStringLiteral("Зауваження")),
             qPrintable(messages(dialogs).value(0)));
    QCOMPARE(numbers(f), QStringList{QStringLiteral("Ж-1")});
    const int agreement = agreementOf(f, QStringLiteral("Ж-1"));
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", agreement).toString(),
             QStringLiteral("Ґудзик Євген Іванович"));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ? AND Created = ?"),
                     {agreement, created}),
             1);
    QCOMPARE(f.count(QStringLiteral("CostParam WHERE Created = ?"), {created}), 1);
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
    QTest::newRow("garbage") << QByteArray("\x01\x02\xFF\xFEgarbage\x00\x10", 14) << noEstimate;
    QTest::newRow("no <COST>") << QByteArray("<?xml version=\"1.0\"?>\r\n<COSTS>\r\n</COSTS>\r\n")
                               << noEstimate;
    // Whole estimates, written by Qt's own converters.
    const QString estimate =
        costHeader(QStringLiteral("Ж-1"), {QStringLiteral("</COST>")}).join(QStringLiteral("\r\n"));
    const auto written = [&estimate](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                              : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(estimate));
    };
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
    QTest::newRow("UTF-16BE without a mark, a blank line first")
        << written(QStringConverter::Utf16BE, false).prepend(QByteArray("\0\r\0\n", 4))
        << notRead("UTF-16BE");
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
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), QStringList());
}

namespace {

// An estimate of one collection with two sections, each with a parameter
// and two value rows, and a second estimate after it.
QStringList sectionedEstimates()
{
    QStringList lines{QStringLiteral("<COSTS>")};
    lines += costHeader(QStringLiteral("Ш-1"),
                        {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                         QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                         QStringLiteral("<NAME>Збірник</NAME>"), QStringLiteral("<COSTLNKS>")});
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

// The lines with the one at `line` (its number, counted from 1) replaced,
// or taken out when `by` is null.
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
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Name FROM %1 ORDER BY %2")
                                  .arg(QString::fromLatin1(table), QString::fromLatin1(key)));
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

} // namespace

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
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    QCOMPARE(this->numbers(f), numbers);
    QCOMPARE(names(f, "CostSrv", "ID_CostSrv"), QStringList{QStringLiteral("Збірник")});
    QCOMPARE(names(f, "CostLnk", "ID_CostLnk"), sections);
    QCOMPARE(names(f, "CostParam", "ID_CostParam"), parameters);
    QCOMPARE(names(f, "CostValue", "ID_CostValue"), values);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: 0.")), qPrintable(account));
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
    const auto text = [](const QString& customer) {
        return costHeader(QStringLiteral("К-15"),
                          {QStringLiteral("<CUST_NAME>%1</CUST_NAME>").arg(customer),
                           QStringLiteral("</COST>")})
            .join(QStringLiteral("\r\n"));
    };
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
        return CodePage::encode1251(text(customer)).replace("#", utf8);
    };
    const auto namedLine = [](const QString& customer, const QString& encoding) {
        return QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи пошкоджене у файлі (1): "
                              "рядок 4 «<CUST_NAME>%1</CUST_NAME>» прочитано в кодуванні %2 (у "
                              "файлі змішано UTF-8 і Windows-1251)")
            .arg(customer, encoding);
    };
    QTest::newRow("a UTF-8 number sign in a Windows-1251 file")
        << withBytes(QStringLiteral("Кооператив # 3"), "\xE2\x84\x96") << QStringLiteral("К-15")
        << QStringLiteral("Кооператив № 3")
        << namedLine(QStringLiteral("Кооператив № 3"), QStringLiteral("UTF-8"));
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
    QCOMPARE(numbers(f), QStringList{number});
    QCOMPARE(f.value(QStringLiteral("SELECT Cust_Name FROM Agreement")).toString(), customer);
    const QString account = messages(dialogs).value(0);
    if (note.isEmpty())
        QVERIFY2(!account.contains(QStringLiteral("Зауваження")), qPrintable(account));
    else
        QVERIFY2(account.contains(note), qPrintable(note + QStringLiteral("\n") + account));
}

// --- every file ends, read whole ---------------------------------------------

namespace {

// The lines of the account after its heading `title` (up to a blank line).
QStringList accountLines(const QString& account, const QString& title)
{
    const QStringList lines = account.split(u'\n');
    QStringList found;
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(title)) {
            at = i + 1;
            break;
        }
    for (; at >= 0 && at < lines.size() && !lines.at(at).isEmpty(); ++at)
        found.append(lines.at(at));
    return found;
}

// What an import wrote, table by table, without its keys: two imports of
// the same estimates give the same.
QStringList written(JournalFixture& f)
{
    const char* queries[] = {
        "SELECT A.Score_Num, A.Score_Date, A.Cust_Name, A.Cust_TypeUser, A.Sum_Full, A.Sum_PDV, "
        "A.fPDV, A.Termin, A.Note, T.Name FROM Agreement A LEFT JOIN TypeWork T ON "
        "T.ID_TypeWork = A.ID_TypeWork ORDER BY A.ID_Agreement",
        "SELECT Address, Area, Perimeter, PointsCount FROM AgrObject ORDER BY ID_AgrObject",
        "SELECT Name, Summ, ID_Service FROM CostSrv ORDER BY ID_CostSrv",
        "SELECT Name, Kof, ID_Unit FROM CostLnk ORDER BY ID_CostLnk",
        "SELECT Name, PValue, ID_TypeParameter FROM CostParam ORDER BY ID_CostParam",
        "SELECT Name, SumValue, ID_TypeValue, Formula FROM CostValue ORDER BY ID_CostValue",
        "SELECT Family FROM People ORDER BY ID_People",
        "SELECT Name_Who FROM Firm ORDER BY ID_Firm",
        "SELECT P.Family, W.ID_TypeWorking IS NULL FROM Working W, People P WHERE "
        "P.ID_People = W.ID_People",
        "SELECT ID_Firm IS NULL, ID_People IS NULL FROM AgrUser ORDER BY ID_AgrUser"};
    QStringList rows;
    for (const char* query : queries) {
        QSqlQuery q = f.db->query(QString::fromLatin1(query));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            rows.append(values.join(u'|'));
        }
        rows.append(QStringLiteral("--"));
    }
    return rows;
}

// Imports the file through the menu on a journal of its own: what the
// import wrote and its account.
std::pair<QStringList, QString> importAlone(const QByteArray& bytes)
{
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("brask.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    StepBound bound(kStepBound);
    dialogs->openFile(path).answer(mrOk);
    run(w->VORN12);
    if (bound.overran())
        return {{}, QStringLiteral("(the import did not end)")};
    return {written(f), messages(dialogs).value(0)};
}

} // namespace

// A file that ends inside an estimate, however the estimate is laid out,
// ends the import in words: the estimate is refused and named, and the
// import goes on to the end of the file.
void TestImports::costFileEndsInWords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("account"); // parts of it
    QTest::addColumn<QStringList>("numbers");
    const QString refused = QStringLiteral("кошторис обривається до закриваючого тега </COST>");
    QTest::newRow("<COST> last, with no line break")
        << QByteArray("<COSTS>\r\n <COST>")
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 з рядка 2 (без номера рахунку): ") + refused}
        << QStringList();
    QByteArray onOneLine =
        QStringLiteral("<COSTS>\r\n").toUtf8() +
        costHeader(QStringLiteral("К-15"),
                   {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                    QStringLiteral("</COST>")})
            .join(QString())
            .toUtf8();
    onOneLine.truncate(onOneLine.indexOf(QStringLiteral("Марія").toUtf8()));
    QTest::newRow("cut inside the line of its <COST>")
        << onOneLine
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"К-15\"): ") + refused}
        << QStringList();
    QByteArray two = CodePage::encode1251(twoEstimates().join(QStringLiteral("\r\n")));
    two.truncate(two.indexOf(CodePage::encode1251(QStringLiteral("Іван Петрович"))));
    QTest::newRow("cut inside a later line")
        << two
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"К-15\"): ") + refused}
        << QStringList();
    constexpr qsizetype kEightMegabytes = 8 << 20;
    const QByteArray head = QStringLiteral("<COSTS><COST><COST_NUMBER>Д-1</COST_NUMBER>").toUtf8();
    const QByteArray letters(kEightMegabytes, 'x');
    QTest::newRow("8 MB on one line, the estimate cut")
        << head + letters
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"Д-1\"): ") + refused}
        << QStringList();
    QTest::newRow("8 MB on one line, the estimate whole")
        << head + letters + "</COST></COSTS>"
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Імпортовано: 1."),
                       QStringLiteral("Відмовлено: 0."),
                       QStringLiteral("рядок 1 «%1…» пропущено").arg(QString(60, u'x'))}
        << QStringList{QStringLiteral("Д-1")};
}

void TestImports::costFileEndsInWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, account);
    QFETCH(QStringList, numbers);
    HangGuard guard(kHangBusy, kHangWait);
    guard.start(
        QStringLiteral("costFileEndsInWords(%1)").arg(QLatin1String(QTest::currentDataTag())));
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    StepBound bound(kStepBound);
    importCostBytes(w, dialogs, bytes);
    QVERIFY(!bound.overran());
    QCOMPARE(messages(dialogs).size(), 1);
    for (const QString& part : account)
        QVERIFY2(messages(dialogs).first().contains(part),
                 qPrintable(part + QStringLiteral("\n") + messages(dialogs).first()));
    QCOMPARE(this->numbers(f), numbers);
    QCOMPARE(f.count(QStringLiteral("AgrObject")), numbers.size());
}

// The file cut at every byte, with each kind of line end and with none:
// each import ends in words within a bound of steps, imports every estimate
// whose "</COST>" it holds, whole, and refuses the one it cuts, by name. The
// estimates of each cut are numbered apart, so that none is passed over as
// imported before.
void TestImports::costFileCutAtEveryByte_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<bool>("windows1251");
    const QStringList lines = sectionedEstimates();
    QTest::newRow("CR LF, UTF-8") << lines.join(QStringLiteral("\r\n")).toUtf8() << false;
    QTest::newRow("LF, Windows-1251") << CodePage::encode1251(lines.join(u'\n')) << true;
    QTest::newRow("CR, UTF-8") << lines.join(u'\r').toUtf8() << false;
    QTest::newRow("no line breaks, UTF-8") << lines.join(QString()).toUtf8() << false;
}

void TestImports::costFileCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    QFETCH(QByteArray, whole);
    QFETCH(bool, windows1251);
    const auto encoded = [windows1251](const QString& text) {
        return windows1251 ? CodePage::encode1251(text) : text.toUtf8();
    };
    JournalFixture f;
    Window w(f, true);
    int imported = 0;
    importEachCut(
        whole, QStringLiteral("a cost file"),
        [&](const QByteArray& part, DialogScript& dialogs) {
            QByteArray numbered = part;
            for (const char* n : {"1", "2"})
                numbered.replace(encoded(QStringLiteral("Ш-%1").arg(QLatin1String(n))),
                                 encoded(QStringLiteral("Ш-%1-%2").arg(part.size()).arg(n)));
            importCostBytes(w, dialogs, numbered);
        },
        [&](qsizetype cut, const QString& shown) {
            const QByteArray part = whole.left(cut);
            const int closed = int(part.count("</COST>"));
            const int begun = int(part.count("<COST>"));
            if (begun == 0) {
                QVERIFY2(shown.contains(QStringLiteral("не містить жодного кошторису")),
                         qPrintable(shown));
                return;
            }
            QVERIFY2(shown.startsWith(
                         QStringLiteral("Імпорт завершено.\nІмпортовано: %1.\n").arg(closed)) &&
                         shown.contains(QStringLiteral("Відмовлено: %1.").arg(begun - closed)),
                     qPrintable(shown));
            if (begun > closed)
                QVERIFY2(shown.contains(QStringLiteral("обривається до закриваючого тега </COST>")),
                         qPrintable(shown));
            imported += closed;
            // Whole estimates: each agreement with its plot, each collection
            // with its two sections, their parameters and value rows.
            const int collections = f.count(QStringLiteral("CostSrv"));
            QCOMPARE(f.count(QStringLiteral("Agreement")), imported);
            QCOMPARE(f.count(QStringLiteral("AgrObject")), imported);
            QCOMPARE(f.count(QStringLiteral("CostLnk")), 2 * collections);
            QCOMPARE(f.count(QStringLiteral("CostParam")), 2 * collections);
            QCOMPARE(f.count(QStringLiteral("CostValue")), 4 * collections);
        });
    QVERIFY(f.count(QStringLiteral("CostSrv")) > 0);
}

// The reader follows the tags wherever the lines break: the estimates of a
// file without line breaks, with one estimate a line, or with elements over
// several lines are those of the file with an element a line.
void TestImports::costFileTagsWhereverTheLinesBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QStringList lines = twoEstimates();
    QTest::newRow("no line breaks") << lines.join(QString()).toUtf8();
    QTest::newRow("no line breaks, blanks between the tags")
        << CodePage::encode1251(lines.join(QStringLiteral("  ")));
    QStringList perEstimate{QString()};
    for (const QString& line : lines) {
        if (line == QLatin1String("<COST>"))
            perEstimate.append(QString());
        perEstimate.last() += line;
        if (line == QLatin1String("</COST>"))
            perEstimate.append(QString());
    }
    QTest::newRow("one estimate a line") << perEstimate.join(u'\n').toUtf8();
    QStringList broken;
    for (const QString& line : lines) {
        static const QRegularExpression element(QStringLiteral("^(<[A-Za-z_]+>)(.+)(</.+>)$"));
        const QRegularExpressionMatch match = element.match(line);
        broken.append(match.hasMatch()
                          ? match.captured(1) + QStringLiteral("\r\n  ") + match.captured(2) +
                                QStringLiteral("\r\n") + match.captured(3)
                          : line);
    }
    QTest::newRow("elements over several lines")
        << CodePage::encode1251(broken.join(QStringLiteral("\r\n")));
    QTest::newRow("every tag broken before its \">\"")
        << lines.join(u'\n').replace(u'>', QStringLiteral("\n  >")).toUtf8();
}

void TestImports::costFileTagsWhereverTheLinesBreak()
{
    QFETCH(QByteArray, bytes);
    const auto [expected, expectedAccount] =
        importAlone(CodePage::encode1251(twoEstimates().join(QStringLiteral("\r\n"))));
    QVERIFY2(!expectedAccount.contains(QStringLiteral("Зауваження")), qPrintable(expectedAccount));
    const auto [rows, account] = importAlone(bytes);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.\n")) &&
                 account.contains(QStringLiteral("Відмовлено: 0.")) &&
                 !account.contains(QStringLiteral("Зауваження")),
             qPrintable(account));
    QCOMPARE(rows, expected);
}

namespace {

// The lines with `line` replaced by `by` (several lines when it holds line
// breaks), in the estimate numbered `estimate` (from 1).
QStringList replaced(QStringList lines, const QString& line, const QString& by, int estimate = 1)
{
    qsizetype at = -1;
    for (int i = 0; i < estimate; ++i)
        at = lines.indexOf(line, at + 1);
    Q_ASSERT(at >= 0);
    lines.removeAt(at);
    const QStringList added = by.split(u'\n');
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(at + i, added.at(i));
    return lines;
}

// How the account names an element the reader does not know.
QString unknownElement(const QStringList& lines, const QString& line, const QString& tag,
                       int estimate = 1)
{
    qsizetype at = -1;
    for (int i = 0; i < estimate; ++i)
        at = lines.indexOf(line, at + 1);
    return QStringLiteral("рядок %1 «%2»: невідомий елемент <%3>, його не імпортовано")
        .arg(QString::number(at + 1), line, tag);
}

} // namespace

// Every element the reader does not know is named in the account, its
// value not imported; the format's elements that the journal keeps nowhere
// (the header's SUM and CUST_EMAIL, a value row's computed FULLNAME, a row's
// own key) are read and not named.
void TestImports::costFileUnknownTags_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("customer");   // of the first estimate
    QTest::addColumn<QStringList>("values"); // the value rows' names
    const QStringList lines = twoEstimates();
    const QString firm = QStringLiteral("ТОВ \"Приклад\"");
    const QString value = QStringLiteral("Значення");
    const QString first = QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи "
                                         "пошкоджене у файлі (%1): ");
    QTest::newRow("all known") << lines << QStringList() << firm << QStringList{value};
    const QString customer = QStringLiteral("<CUST_NAME>ТОВ \"Приклад\"</CUST_NAME>");
    const QString renamed = QStringLiteral("<CUST_NAMX>ТОВ \"Приклад\"</CUST_NAMX>");
    const QStringList noCustomer = replaced(lines, customer, renamed);
    QTest::newRow("the customer's tag renamed")
        << noCustomer
        << QStringList{first.arg(1) +
                       unknownElement(noCustomer, renamed, QStringLiteral("CUST_NAMX"))}
        << QString() << QStringList{value};
    const QString name = QStringLiteral("<NAME>Значення</NAME>");
    const QString nameX = QStringLiteral("<NAMX>Значення</NAMX>");
    const QStringList noName = replaced(lines, name, nameX);
    QTest::newRow("a value row's name renamed")
        << noName
        << QStringList{first.arg(1) + unknownElement(noName, nameX, QStringLiteral("NAMX"))} << firm
        << QStringList{QString()};
    const QString empty = QStringLiteral("<PDX></PDX>");
    const QStringList emptyTag = replaced(lines, QStringLiteral("<PDV>abc</PDV>"), empty);
    QTest::newRow("an unknown tag without a value")
        << emptyTag
        << QStringList{first.arg(1) + unknownElement(emptyTag, empty, QStringLiteral("PDX"))}
        << firm << QStringList{value};
    const QString flag = QStringLiteral("<FPDX>t</FPDX>");
    const QStringList second = replaced(lines, QStringLiteral("<FPDV>t</FPDV>"), flag);
    QTest::newRow("in the second estimate")
        << second
        << QStringList{QStringLiteral("кошторис 2 (рахунок \"К-16\"): пропущене чи пошкоджене у "
                                      "файлі (1): ") +
                       unknownElement(second, flag, QStringLiteral("FPDX"))}
        << firm << QStringList{value};
    QStringList unused =
        replaced(lines, QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>"),
                 QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>\n<SUM>1234,50</SUM>\n"
                                "<CUST_EMAIL>pryklad@example.com</CUST_EMAIL>"));
    unused = replaced(
        unused, name,
        name + QStringLiteral("\n<FULLNAME>Значення, опис</FULLNAME>\n"
                              "<ID_COSTVALUE>7</ID_COSTVALUE>\n<ID_COSTLNK>8</ID_COSTLNK>"));
    QTest::newRow("known elements not used")
        << unused << QStringList() << firm << QStringList{value};
    // A tag repeated (in any letter case) is named once, with its count:
    // the tag after it is named too, among the first notes shown.
    const QString termin = QStringLiteral("<TERMIN>30</TERMIN>");
    QStringList repeats{termin};
    for (int i = 0; i < 11; ++i)
        repeats.append(i == 5 ? QStringLiteral("<Extra>%1</Extra>").arg(i)
                              : QStringLiteral("<EXTRA>%1</EXTRA>").arg(i));
    repeats.append(QStringLiteral("<OTHER>b</OTHER>"));
    const QStringList repeated = replaced(lines, termin, repeats.join(u'\n'));
    QTest::newRow("an unknown tag repeated, then another")
        << repeated
        << QStringList{first.arg(2) +
                       unknownElement(repeated, QStringLiteral("<EXTRA>0</EXTRA>"),
                                      QStringLiteral("EXTRA")) +
                       QStringLiteral(" (усього в кошторисі: 11); ") +
                       unknownElement(repeated, QStringLiteral("<OTHER>b</OTHER>"),
                                      QStringLiteral("OTHER"))}
        << firm << QStringList{value};
    const QString nested = QStringLiteral("<EXTRA><INNER>v</INNER></EXTRA>");
    const QStringList nestedLines = replaced(lines, termin, termin + u'\n' + nested);
    const QString nestedLine = QStringLiteral("рядок %1 ").arg(nestedLines.indexOf(nested) + 1);
    QTest::newRow("unknown tags nested in the header")
        << nestedLines
        << QStringList{first.arg(2) + nestedLine +
                       QStringLiteral("«<EXTRA>»: невідомий елемент <EXTRA>, його не "
                                      "імпортовано; ") +
                       nestedLine +
                       QStringLiteral("«<INNER>v</INNER>»: невідомий елемент <INNER>, його не "
                                      "імпортовано")}
        << firm << QStringList{value};
}

void TestImports::costFileUnknownTags()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, notes);
    QFETCH(QString, customer);
    QFETCH(QStringList, values);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.\n")),
             qPrintable(account));
    QCOMPARE(accountLines(account, QStringLiteral("Зауваження")), notes);
    QCOMPARE(
        field(f, "Agreement", "Cust_Name", "ID_Agreement", agreementOf(f, QStringLiteral("К-15")))
            .toString(),
        customer);
    QStringList names;
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Name FROM CostValue ORDER BY ID_CostValue"));
    while (q.next())
        names.append(q.value(0).toString());
    QCOMPARE(names, values);
}

// A UTF-8 file with a line saved in Windows-1251 is read line by line: every
// text as the pure UTF-8 file gives it, the line named.
void TestImports::costFileMixedEncodings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("estimate");
    QTest::addColumn<QString>("by"); // what stands there instead
    QTest::addColumn<QString>("unit");
    const QString sixty =
        QStringLiteral("Межі ділянки погоджено з усіма суміжними власниками та з їх орендарями");
    QTest::newRow("the header's note, sixty letters")
        << QStringLiteral("<NOTE>Примітка</NOTE>") << 1
        << QStringLiteral("<NOTE>%1</NOTE>").arg(sixty)
        << QStringLiteral("кошторис 1 (рахунок \"К-15\")");
    QTest::newRow("a value row's name")
        << QStringLiteral("<NAME>Значення</NAME>") << 1 << QStringLiteral("<NAME>Значення</NAME>")
        << QStringLiteral("кошторис 1 (рахунок \"К-15\")");
    QTest::newRow("the second estimate's customer")
        << QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>") << 1
        << QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>")
        << QStringLiteral("кошторис 2 (рахунок \"К-16\")");
}

void TestImports::costFileMixedEncodings()
{
    QFETCH(QString, line);
    QFETCH(int, estimate);
    QFETCH(QString, by);
    QFETCH(QString, unit);
    const QStringList lines = replaced(twoEstimates(), line, by, estimate);
    const qsizetype at = lines.indexOf(by);
    QByteArray mixed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += (i == at ? CodePage::encode1251(lines.at(i)) : lines.at(i).toUtf8()) + "\r\n";
    const auto [expected, expectedAccount] =
        importAlone(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    QVERIFY2(!expectedAccount.contains(QStringLiteral("Зауваження")), qPrintable(expectedAccount));
    const auto [rows, account] = importAlone(mixed);
    QCOMPARE(rows, expected);
    QCOMPARE(accountLines(account, QStringLiteral("Зауваження")),
             QStringList{unit + QStringLiteral(": пропущене чи пошкоджене у файлі (1): рядок %1 "
                                               "«%2» прочитано в кодуванні Windows-1251 (у файлі "
                                               "змішано UTF-8 і Windows-1251)")
                                    .arg(QString::number(at + 1),
                                         by.size() > 60 ? by.left(60) + u'…' : by)});
}

// A text of the file that holds "%1"…"%9" is quoted as it stands in every
// refusal and note: the value too long for its column (of a workbook row
// and of a cost file), a line read with damage, an element not known, a
// line left out.
void TestImports::refusalsQuoteTextsAsTheyAre_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("quoted");
    const QString percent = QStringLiteral("знижка 5%2 %1 Марія %3, націнка 3%4 %9");
    const QString tooLong = percent + QString(300 - percent.size(), u'Ж');
    const QString tooLongShown =
        QStringLiteral("значення \"%1…\" (300 знаків) довше за ").arg(tooLong.left(60));
    QTest::newRow("a workbook row's person") << QStringLiteral("person") << tooLongShown;
    QTest::newRow("a cost file's address") << QStringLiteral("address") << tooLongShown;
    QString damaged = percent;
    damaged.replace(QStringLiteral("Марія "),
                    QStringLiteral("Марія%1 ").arg(QChar(QChar::ReplacementCharacter)));
    QTest::newRow("a line read with damage")
        << QStringLiteral("damaged")
        << QStringLiteral("«<NOTE>%1</NOTE>»: байти, що не є знаками UTF-8, замінено знаком «%2»")
               .arg(damaged, QString(QChar::ReplacementCharacter));
    QTest::newRow("an element not known")
        << QStringLiteral("unknown")
        << QStringLiteral("«<NOTX>%1</NOTX>»: невідомий елемент <NOTX>, його не імпортовано")
               .arg(percent);
    QTest::newRow("a line left out")
        << QStringLiteral("left out") << QStringLiteral("«%1» пропущено").arg(percent);
    QTest::newRow("an estimate's number and its term that is no number")
        << QStringLiteral("number")
        << QStringLiteral("кошторис 1 (рахунок \"5%2 %L1 %%\"): '") + percent +
               QStringLiteral("' не верный формат значения целого числа");
}

void TestImports::refusalsQuoteTextsAsTheyAre()
{
    QFETCH(QString, where);
    QFETCH(QString, quoted);
    const QString percent = QStringLiteral("знижка 5%2 %1 Марія %3, націнка 3%4 %9");
    const QString tooLong = percent + QString(300 - percent.size(), u'Ж');
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    if (where == QLatin1String("person")) {
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("percent.xls"));
        QCOMPARE(ImportFiles::writeWorkbook(
                     book, withHeader({sheetRow(QStringLiteral("П-1"), d(2008, 3, 5), {}, {}, {},
                                                {}, tooLong, {}, 100, 0, {}, 1, 1)})),
                 QString());
        importWorkbook(w, dialogs, book);
    } else {
        const bool number = where == QLatin1String("number");
        QStringList lines =
            costHeader(number ? QStringLiteral("5%2 %L1 %%") : QStringLiteral("П-1"));
        QByteArray bytes;
        if (number)
            lines.append(QStringLiteral("<TERMIN>%1</TERMIN>").arg(percent));
        else if (where == QLatin1String("address"))
            lines.append(QStringLiteral("<ADDRESS>%1</ADDRESS>").arg(tooLong));
        else if (where == QLatin1String("unknown"))
            lines.append(QStringLiteral("<NOTX>%1</NOTX>").arg(percent));
        else if (where == QLatin1String("left out"))
            lines.append(percent);
        else
            lines.append(QStringLiteral("<NOTE>%1</NOTE>").arg(percent));
        lines.append(QStringLiteral("</COST>"));
        bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
        if (where == QLatin1String("damaged"))
            bytes.replace(QStringLiteral("Марія ").toUtf8(),
                          QStringLiteral("Марія").toUtf8() + "\xCA ");
        importCostBytes(w, dialogs, bytes);
    }
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(quoted), qPrintable(quoted + QStringLiteral("\n") + account));
}

// "How far it came" names an estimate without an invoice number by its
// place in the file and the number the journal gave it; a refusal, by its
// place alone.
void TestImports::costFileHowFarWithoutANumber()
{
    JournalFixture f;
    Window w(f, true);
    QStringList lines{QStringLiteral("<COSTS>"),
                      QStringLiteral("<COST>"),
                      QStringLiteral("<CUST_NAME>Бойко Ірина Олегівна</CUST_NAME>"),
                      QStringLiteral("</COST>"),
                      QStringLiteral("<COST>"),
                      QStringLiteral("<TERMIN>3x</TERMIN>"),
                      QStringLiteral("</COST>")};
    lines +=
        costHeader(QStringLiteral("Н-3"), {QStringLiteral("</COST>"), QStringLiteral("</COSTS>")});
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    {
        DialogScript dialogs;
        importCostBytes(w, dialogs, bytes);
        const QString account = messages(dialogs).value(0);
        QVERIFY2(account.contains(QStringLiteral("Відмовлено:\nкошторис 2 з рядка 5 (без номера "
                                                 "рахунку): ")),
                 qPrintable(account));
    }
    QCOMPARE(f.count(QStringLiteral("Agreement")), 2);
    StopOnProgress stop(1);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    QCOMPARE(f.count(QStringLiteral("Agreement")), 3);
    const QVariant newest = f.value(QStringLiteral("SELECT Max(ID_Agreement) FROM Agreement"));
    const QString given =
        field(f, "Agreement", "Score_Num", "ID_Agreement", newest.toInt()).toString();
    QVERIFY(!given.isEmpty());
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("кошторис 1 з рядка 2 (без номера рахунку; записано "
                                               "як рахунок \"%1\")")
                                    .arg(given),
                                1),
             qPrintable(messages(dialogs).value(0)));
}
