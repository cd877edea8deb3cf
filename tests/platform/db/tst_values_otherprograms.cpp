#include "tst_values.h"

void TestValues::otherProgramsTextsReadAsStored_data()
{
    QTest::addColumn<QString>("born");     // the text in the date-time column
    QTest::addColumn<QString>("expected"); // its wall-clock value, or the text itself
    QTest::newRow("dd.MM.yyyy") << "01.04.1982"
                                << "1982-04-01 00:00:00.000";
    QTest::newRow("dd.MM.yyyy H:mm") << "14.07.2023 9:05"
                                     << "2023-07-14 09:05:00.000";
    QTest::newRow("T and fractions") << "1982-04-01T00:00:00.250"
                                     << "1982-04-01 00:00:00.250";
    QTest::newRow("T and six places") << "2020-05-01T10:00:00.123456"
                                      << "2020-05-01 10:00:00.123";
    QTest::newRow("T and zone") << "2024-03-31T03:30:00Z"
                                << "2024-03-31 03:30:00.000";
    QTest::newRow("minutes only") << "2024-03-31 03:30"
                                  << "2024-03-31 03:30:00.000";
    QTest::newRow("the midnight that ends a day") << "2024-01-04 24:00:00"
                                                  << "2024-01-05 00:00:00.000";
    QTest::newRow("the midnight that ends a day, dotted") << "31.12.2023 24:00"
                                                          << "2024-01-01 00:00:00.000";
    QTest::newRow("no date") << "завтра"
                             << "завтра";
    QTest::newRow("29 February of a leap year") << "2000-02-29 00:00:00"
                                                << "2000-02-29 00:00:00.000";
    QTest::newRow("29 February of a common year") << "1900-02-29 00:00:00"
                                                  << "1900-02-29 00:00:00";
    QTest::newRow("31 April") << "2023-04-31"
                              << "2023-04-31";
    QTest::newRow("year 0") << "0000-01-01 00:00:00"
                            << "0000-01-01 00:00:00";
}

// Texts another program wrote into a SQLite catalogue: a date-time column's
// text reads as the date it writes (or as itself, when it is none), and a
// leading U+FEFF is a character of the text.
void TestValues::otherProgramsTextsReadAsStored()
{
    QFETCH(QString, born);
    QFETCH(QString, expected);
    DbFixture f;
    createValues(f.connection());
    const QString mark = QString(QChar(0xFEFF)) + QStringLiteral("Кава");
    if (currentEngine() == Engine::SQLite) // as another program's bytes
        f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Code, Note) VALUES (1, "
                                           "CAST(X'EFBBBFD09AD0B0D0B2D0B0' AS TEXT), "
                                           "CAST(X'EFBBBFD09AD0B0D0B2D0B0' AS TEXT))"));
    else
        f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Code, Note) VALUES (1, ?, ?)"),
                            {mark, mark});
    if (currentEngine() == Engine::SQLite)
        f.connection().exec(QStringLiteral("UPDATE Vals SET Born = ?"), {born});
    auto ds = valuesTable(f);
    ds->Open();
    for (const char* name : {"Code", "Note"}) {
        Field& text = ds->FieldByName(QLatin1String(name));
        QCOMPARE(text.AsString(), mark);
        QCOMPARE(text.AsString().front(), QChar(0xFEFF));
        QVERIFY(ds->Locate(QLatin1String(name), mark));
        QVERIFY(!ds->Locate(QLatin1String(name), QStringLiteral("Кава")));
    }
    if (currentEngine() != Engine::SQLite)
        return; // PostgreSQL refuses such timestamps
    Field& date = ds->FieldByName(QStringLiteral("Born"));
    QVERIFY(!date.IsNull());
    const QVariant value = date.Value();
    QCOMPARE(value.typeId() == QMetaType::QDateTime ? wall(value.toDateTime()) : value.toString(),
             expected);
    if (value.typeId() != QMetaType::QDateTime) {
        QCOMPARE(date.AsString(), born);
        return;
    }
    QVERIFY(ds->Locate(QStringLiteral("Born"), value));
    // Untouched by an edit of another field, the text stays as it was.
    ds->Edit();
    ds->FieldByName(QStringLiteral("Num")).setValue(3);
    ds->Post();
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT Born FROM Vals")).toString(), born);
}

void TestValues::otherProgramsNumberTextsReadAsNumbers_data()
{
    QTest::addColumn<QString>("column");    // "Amount" (a float) or "Num" (an integer)
    QTest::addColumn<QString>("text");      // what the other program wrote
    QTest::addColumn<QVariant>("expected"); // the value read; a text when it is no number
    QTest::newRow("decimal comma") << "Amount"
                                   << "1,5" << QVariant(1.5);
    QTest::newRow("decimal comma, blanks") << "Amount"
                                           << " 2,25 " << QVariant(2.25);
    QTest::newRow("grouped by blanks") << "Amount"
                                       << "1 234,5" << QVariant(1234.5);
    QTest::newRow("negative") << "Amount"
                              << "-0,1" << QVariant(-0.1);
    QTest::newRow("empty") << "Amount"
                           << "" << QVariant();
    QTest::newRow("blank") << "Amount"
                           << "  " << QVariant();
    QTest::newRow("no number") << "Amount"
                               << "abc" << QVariant(QStringLiteral("abc"));
    QTest::newRow("two separators") << "Amount"
                                    << "1,234.5" << QVariant(QStringLiteral("1,234.5"));
    QTest::newRow("whole with comma") << "Num"
                                      << "12,0" << QVariant(12);
    QTest::newRow("integer empty") << "Num"
                                   << "" << QVariant();
    QTest::newRow("integer fraction") << "Num"
                                      << "1,5" << QVariant(QStringLiteral("1,5"));
}

// A text another program left in a SQLite number column reads as the number
// it writes, sorts among the numbers and is found by it; a blank one is Null;
// one that writes no number shows as it is and is refused in words as a number.
void TestValues::otherProgramsNumberTextsReadAsNumbers()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL refuses texts in number columns");
    DbFixture f;
    Connection& c = f.connection();
    c.exec(QStringLiteral("CREATE TABLE Other (ID integer PRIMARY KEY, Amount double precision, "
                          "Num integer)"));
    c.exec(
        QStringLiteral("INSERT INTO Other (ID, %1) VALUES (1, 1.2), (2, ?), (3, 10)").arg(column),
        {text});
    QCOMPARE(c.scalar(QStringLiteral("SELECT typeof(%1) FROM Other WHERE ID = 2").arg(column))
                 .toString(),
             QStringLiteral("text"));
    auto ds = f.query(QStringLiteral("SELECT * FROM Other ORDER BY ID"));
    ds->Open();
    ds->Locate(QStringLiteral("ID"), 2);
    Field& field = ds->FieldByName(column);
    const QVariant value = field.Value();
    QCOMPARE(value.isNull(), expected.isNull());
    if (expected.isNull())
        return;
    if (expected.typeId() == QMetaType::QString) {
        QCOMPARE(value.toString(), expected.toString());
        QCOMPARE(field.DisplayText(), text);
        if (column == QLatin1String("Num"))
            QVERIFY_THROWS_EXCEPTION(ConversionError, field.AsInteger());
        else
            QVERIFY_THROWS_EXCEPTION(ConversionError, field.AsFloat());
        return;
    }
    QCOMPARE(value.toDouble(), expected.toDouble());
    QCOMPARE(field.AsFloat(), expected.toDouble());
    // Ordered among the numbers and found by its number.
    ds->sortRows([column](const Dataset::FieldReader& read) { return read(column); });
    QStringList ids = DbFixture::column(*ds, QStringLiteral("ID"));
    const QStringList byValue = expected.toDouble() < 1.2  ? QStringList{"2", "1", "3"}
                                : expected.toDouble() < 10 ? QStringList{"1", "2", "3"}
                                                           : QStringList{"1", "3", "2"};
    if (column == QLatin1String("Amount"))
        QCOMPARE(ids, byValue);
    ds->First();
    QVERIFY(ds->Locate(column, expected));
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
}

// Date texts other programs write (fractions of a second, "T", "dd.MM.yyyy",
// a date alone) sort and are found as the dates they write, as the engine's
// own texts are.
void TestValues::otherProgramsDateTextsSortAndLocateAsDates()
{
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL refuses such timestamps");
    DbFixture f;
    createValues(f.connection());
    const QList<QPair<int, QString>> rows{{1, QStringLiteral("2024-01-01 10:00:00.5")},
                                          {2, QStringLiteral("2024-06-01")},
                                          {3, QStringLiteral("15.03.2024")},
                                          {4, QStringLiteral("2024-02-01T08:00:00")},
                                          {5, QStringLiteral("2023-12-31 23:59:59")},
                                          {6, QStringLiteral("14.03.2024 9:30")}};
    for (const auto& [id, text] : rows)
        f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Born) VALUES (?, ?)"),
                            {id, text});
    auto ds = valuesTable(f);
    ds->Open();
    ds->sortRows([](const Dataset::FieldReader& field) { return field(QStringLiteral("Born")); });
    QCOMPARE(DbFixture::column(*ds, QStringLiteral("ID")),
             QStringList({"5", "1", "4", "6", "3", "2"}));
    ds->First();
    QVERIFY(ds->Locate(QStringLiteral("Born"), WallClock::of(QDate(2024, 3, 15))));
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    ds->First();
    QVERIFY(
        ds->Locate(QStringLiteral("Born"), WallClock::of(QDate(2024, 1, 1), QTime(10, 0, 0, 500))));
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 1);
}

// Numbers another program left in SQLite's whole-number columns as reals
// read as the numbers they are: a whole one as an integer, a fraction or one
// past 64 bits as itself, sorted, filtered and found by its value; reading
// such a value as a whole number is refused in words.
void TestValues::otherProgramsNumbersInWholeColumnsReadAsTheyAre()
{
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL keeps whole numbers only in whole-number columns");
    DbFixture f;
    Connection& c = f.connection();
    c.exec(QStringLiteral("CREATE TABLE Other (ID integer PRIMARY KEY, Num integer, Big bigint)"));
    const QList<double> reals{1.5, 1e19, -2.5, 7.0, -1e19};
    {
        Transaction transaction(c);
        for (int id = 1; id <= 300; ++id) {
            const qsizetype odd = id % 60 == 0 ? id / 60 - 1 : -1;
            const QVariant value = odd >= 0 ? QVariant(reals[odd]) : QVariant(id % 50);
            c.exec(QStringLiteral("INSERT INTO Other (ID, Num, Big) VALUES (?, ?, ?)"),
                   {id, value, value});
        }
        transaction.commit();
    }
    QCOMPARE(c.scalar(QStringLiteral("SELECT typeof(Num) FROM Other WHERE ID = 60")).toString(),
             QStringLiteral("real"));
    auto ds = f.query(QStringLiteral("SELECT * FROM Other ORDER BY ID"));
    ds->Open();
    const auto at = [&](int id) -> Dataset& {
        ds->First();
        [&] { QVERIFY(ds->Locate(QStringLiteral("ID"), id)); }();
        return *ds;
    };
    for (const char* column : {"Num", "Big"}) {
        const QString name = QLatin1String(column);
        Field& field = at(60).FieldByName(name);
        QCOMPARE(field.Value(), QVariant(1.5));
        QCOMPARE(field.DisplayText(), QStringLiteral("1,5"));
        QVERIFY(TestSupport::conversionErrorOf([&] { field.AsInteger(); }).contains("1,5"));
        QVERIFY(TestSupport::conversionErrorOf([&] { field.AsLargeInt(); }).contains("1,5"));
        QCOMPARE(at(120).FieldByName(name).Value(), QVariant(1e19));
        QVERIFY(
            !TestSupport::conversionErrorOf([&] { ds->FieldByName(name).AsLargeInt(); }).isEmpty());
        QCOMPARE(at(240).FieldByName(name).AsInteger(), 7);
        QCOMPARE(at(240).FieldByName(name).AsLargeInt(), 7);
        QCOMPARE(at(1).FieldByName(name).AsInteger(), 1);
        ds->First();
        QVERIFY(ds->Locate(name, 1.5));
        QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 60);
        // Past 48 only the reals 1e19 and the whole numbers 49 (six of them) remain.
        ds->setFilter(name + QStringLiteral(" > 48.5"));
        ds->setFiltered(true);
        QCOMPARE(ds->RecordCount(), 7);
        ds->setFilter(name + QStringLiteral(" < 0"));
        QCOMPARE(DbFixture::column(*ds, QStringLiteral("ID")), QStringList({"180", "300"}));
        ds->setFiltered(false);
        ds->sortRows([name](const Dataset::FieldReader& read) { return read(name); });
        ds->First();
        QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 300);
        ds->Last();
        QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 120);
        ds->Close();
        ds->Open();
    }
}

void TestValues::otherProgramsBitsReadAsTheyMean_data()
{
    QTest::addColumn<QVariant>("stored"); // what another program left in the bit
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bit"); // 1, 0, or -1 where reading it as a bit is refused
    QTest::newRow("True") << QVariant("True") << "True" << 1;
    QTest::newRow("yes") << QVariant("yes") << "True" << 1;
    QTest::newRow("Так") << QVariant(" Так ") << "True" << 1;
    QTest::newRow("False") << QVariant("False") << "False" << 0;
    QTest::newRow("No") << QVariant("No") << "False" << 0;
    QTest::newRow("a real") << QVariant(0.25) << "True" << 1;
    QTest::newRow("65535") << QVariant(65535) << "True" << 1;
    QTest::newRow("no bit") << QVariant("можливо") << "можливо" << -1;
}

// A bit another program left in SQLite as a text or a number reads as the
// bit it names, shows as that, and an in-memory test of "= 1" finds it; a
// text that names none shows as it is and is refused in words as a bit.
void TestValues::otherProgramsBitsReadAsTheyMean()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(int, bit);
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL keeps numbers only in bit columns");
    DbFixture f;
    Connection& c = f.connection();
    {
        Transaction transaction(c);
        for (int i = 0; i < 200; ++i)
            c.exec(QStringLiteral("INSERT INTO People (Family, fDelete) VALUES (?, ?)"),
                   {QStringLiteral("P%1").arg(i), i == 100 ? stored : QVariant(i % 2)});
        transaction.commit();
    }
    auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    people->Open();
    QVERIFY(people->Locate(QStringLiteral("Family"), QStringLiteral("P100")));
    Field& deleted = people->FieldByName(QStringLiteral("fDelete"));
    QCOMPARE(deleted.DisplayText(), shown);
    if (bit < 0)
        QVERIFY(TestSupport::conversionErrorOf([&] { deleted.AsBoolean(); }).contains(shown));
    else
        QCOMPARE(deleted.AsBoolean(), bit == 1);
    people->setFilter(QStringLiteral("fDelete = 1"));
    people->setFiltered(true);
    QCOMPARE(people->RecordCount(), 100 + (bit == 1 ? 1 : 0));
    QCOMPARE(people->Locate(QStringLiteral("Family"), QStringLiteral("P100")), bit == 1);
}

// One text that writes no number among a numeric column's values (another
// program's, in SQLite) does not stop an in-memory filter on that column:
// its row does not pass, and every other row is tested as before. A filter
// that compares a text column with a number is still refused in words.
void TestValues::filterPassesOverATextThatIsNoNumber()
{
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL keeps numbers only in number columns");
    DbFixture f;
    Connection& c = f.connection();
    {
        Transaction transaction(c);
        for (int i = 0; i < 300; ++i)
            c.exec(QStringLiteral("INSERT INTO People (Family, Area) VALUES (?, ?)"),
                   {QStringLiteral("P%1").arg(i),
                    i == 150 ? QVariant(QStringLiteral("немає")) : QVariant(i * 10.0)});
        transaction.commit();
    }
    auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    people->Open();
    people->setFilter(QStringLiteral("Area > 1000"));
    people->setFiltered(true);
    QCOMPARE(people->RecordCount(), 198); // 101 to 299, without 150
    QVERIFY(!people->Locate(QStringLiteral("Family"), QStringLiteral("P150")));
    people->setFilter(QStringLiteral("(Area < 100) Or (Family = 'P150')"));
    QCOMPARE(DbFixture::column(*people, QStringLiteral("Family")).size(), 10);
    people->setFiltered(false);
    people->setFilter(QStringLiteral("Family > 5"));
    QVERIFY_THROWS_EXCEPTION(AppError, people->setFiltered(true));
}
