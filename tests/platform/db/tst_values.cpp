#include "tst_values.h"

void TestValues::integersOutOfRangeAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("held"); // invalid: refused
    const QVariant refused;
    QTest::newRow("2^32 + 1 into integer") << "Num" << QVariant(qint64(4294967297)) << refused;
    QTest::newRow("2^31 into integer") << "Num" << QVariant(qint64(2147483648)) << refused;
    QTest::newRow("-2^31 - 1 into integer") << "Num" << QVariant(qint64(-2147483649)) << refused;
    QTest::newRow("3e9 float into integer") << "Num" << QVariant(3e9) << refused;
    QTest::newRow("NaN into integer") << "Num" << QVariant(std::nan("")) << refused;
    QTest::newRow("text 4294967297 into integer") << "Num" << QVariant("4294967297") << refused;
    QTest::newRow("unsigned 2^31 into integer") << "Num" << QVariant(2147483648U) << refused;
    QTest::newRow("2^31 - 1 into integer")
        << "Num" << QVariant(qint64(2147483647)) << QVariant(2147483647);
    QTest::newRow("-2^31 into integer")
        << "Num" << QVariant(qint64(-2147483648LL)) << QVariant(int(-2147483648LL));
    QTest::newRow("2^63 float into bigint") << "ID" << QVariant(0x1p63) << refused;
    QTest::newRow("2^64 - 1 unsigned into bigint")
        << "ID" << QVariant(std::numeric_limits<quint64>::max()) << refused;
    QTest::newRow("text past 64 bits into bigint")
        << "ID" << QVariant("9223372036854775808") << refused;
    QTest::newRow("2^63 - 1 into bigint") << "ID" << QVariant(std::numeric_limits<qint64>::max())
                                          << QVariant(std::numeric_limits<qint64>::max());
}

// A number its field cannot hold is a conversion error with a message; the
// row keeps what it had, and nothing is cut.
void TestValues::integersOutOfRangeAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, held);
    DbFixture f;
    createValues(f.connection());
    f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Num) VALUES (1, 7)"));
    auto ds = valuesTable(f);
    ds->Open();
    ds->Edit();
    const QVariant before = ds->FieldByName(field).Value();
    const QString error =
        TestSupport::conversionErrorOf([&] { ds->FieldByName(field).setValue(value); });
    if (!held.isValid()) {
        QVERIFY2(error != QStringLiteral("(no error)") && !error.isEmpty(), qPrintable(error));
        QCOMPARE(ds->FieldByName(field).Value(), before);
        ds->Cancel();
        return;
    }
    QCOMPARE(error, QStringLiteral("(no error)"));
    ds->Post();
    QCOMPARE(ds->FieldByName(field).Value(), held);
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT %1 FROM Vals").arg(field)).toLongLong(),
             held.toLongLong());
}

void TestValues::integersReadAndCompareExactly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("neighbour");
    QTest::newRow("keys past 2^53")
        << "ID" << qint64(9007199254740993LL) << qint64(9007199254740992LL);
    QTest::newRow("largest key") << "ID" << std::numeric_limits<qint64>::max()
                                 << std::numeric_limits<qint64>::max() - 1;
    QTest::newRow("smallest key") << "ID" << std::numeric_limits<qint64>::min()
                                  << std::numeric_limits<qint64>::min() + 1;
    QTest::newRow("integer at its top") << "Num" << qint64(2147483647) << qint64(2147483646);
    if (currentEngine() == Engine::SQLite) // PostgreSQL's integer holds no more
        QTest::newRow("2^31 in an integer column")
            << "Num" << qint64(2147483648LL) << qint64(-2147483648LL);
}

// Stored whole numbers read as they are and are found exactly: a neighbour
// that a double or a 32-bit cut would make equal finds nothing.
void TestValues::integersReadAndCompareExactly()
{
    QFETCH(QString, field);
    QFETCH(qint64, stored);
    QFETCH(qint64, neighbour);
    DbFixture f;
    createValues(f.connection());
    const QString insert = QStringLiteral("INSERT INTO Vals (ID, Num) VALUES (?, ?)");
    if (field == u"ID") {
        f.connection().exec(insert, {stored, 1});
    } else {
        f.connection().exec(insert, {1, stored});
    }
    auto ds = valuesTable(f);
    ds->Open();
    QCOMPARE(ds->FieldByName(field).Value().toLongLong(), stored);
    QCOMPARE(ds->FieldByName(field).AsString(), QString::number(stored));
    QVERIFY(ds->Locate(field, stored));
    QVERIFY(!ds->Locate(field, neighbour));
    QVERIFY(!ds->Locate(field, double(stored) + 1e6)); // far off
    // The index a repeated look-up builds agrees.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(ds->Locate(field, stored));
        QVERIFY(!ds->Locate(field, neighbour));
    }
    QVERIFY(ds->Locate(field + QStringLiteral(";Code"), QVariantList{stored, QVariant()}));
    QVERIFY(!ds->Locate(field + QStringLiteral(";Code"), QVariantList{neighbour, QVariant()}));
}

void TestValues::lookUpTextIsComparedWhole_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << "ABCDEFGHIJ" << false << true;
    QTest::newRow("longer than the field") << "ABCDEFGHIJKLMN" << false << false;
    QTest::newRow("longer, partial key") << "ABCDEFGHIJKLMN" << true << false;
    QTest::newRow("start, partial key") << "ABCDE" << true << true;
    QTest::newRow("one more character") << "ABCDEFGHIJ😀" << false << false;
}

// A look-up compares all of the text it is given, never the first field-size
// characters of it.
void TestValues::lookUpTextIsComparedWhole()
{
    QFETCH(QString, wanted);
    QFETCH(bool, partial);
    QFETCH(bool, found);
    DbFixture f;
    createValues(f.connection());
    f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Code) VALUES (1, 'ABCDEFGHIJ')"));
    auto ds = valuesTable(f);
    ds->Open();
    LocateOptions options;
    options.partialKey = partial;
    for (int i = 0; i < 3; ++i) // a scan, then an index
        QCOMPARE(ds->Locate(QStringLiteral("Code"), wanted, options), found);
    QCOMPARE(ds->Lookup(QStringLiteral("Code"), wanted, QStringLiteral("ID"), options).isNull(),
             !found);
}

void TestValues::writtenTextIsCutAtWholeCharacters_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("held");
    QTest::newRow("ten characters, eleven UTF-16 units") << "Кава 1234😀"
                                                         << "Кава 1234😀";
    QTest::newRow("eleven characters") << "Кава 12345😀"
                                       << "Кава 12345";
    QTest::newRow("pair at the cut") << "ABCDEFGHI😀😀"
                                     << "ABCDEFGHI😀";
    QTest::newRow("short") << "Кава"
                           << "Кава";
}

// A text longer than its field is cut to the field's size in characters: a
// character of two UTF-16 units is kept whole or left out whole.
void TestValues::writtenTextIsCutAtWholeCharacters()
{
    QFETCH(QString, written);
    QFETCH(QString, held);
    DbFixture f;
    auto ds = newValuesRow(f);
    ds->FieldByName(QStringLiteral("Code")).setValue(written);
    ds->Post();
    QCOMPARE(ds->FieldByName(QStringLiteral("Code")).AsString(), held);
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT Code FROM Vals")).toString(), held);
    ds->Close();
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("Code")).AsString(), held);
    QVERIFY(ds->Locate(QStringLiteral("Code"), held));
}

void TestValues::exactTextsRefuseWhatWouldBeCut_data()
{
    writtenTextIsCutAtWholeCharacters_data();
}

// While an ExactTexts lives (and only then) a text the field would cut is
// refused, naming the column and its size, and the row keeps what it held;
// a text that fits whole in characters is written.
void TestValues::exactTextsRefuseWhatWouldBeCut()
{
    QFETCH(QString, written);
    QFETCH(QString, held);
    DbFixture f;
    auto ds = newValuesRow(f);
    Field& code = ds->FieldByName(QStringLiteral("Code"));
    {
        const ExactTexts exact(f.connection());
        const ExactTexts nested(f.connection());
        if (held == written) {
            code.setValue(written);
        } else {
            // The column's name as the engine gives it: no catalogue names it here.
            const QString error = TestSupport::conversionErrorOf([&] { code.setValue(written); });
            QVERIFY2(error.endsWith(QStringLiteral("знаків) довше за 10 знаків, що вміщує поле "
                                                   "Code (Vals)"),
                                    Qt::CaseInsensitive),
                     qPrintable(error));
            QVERIFY(code.IsNull());
        }
    }
    QVERIFY(!f.connection().refusesCutTexts());
    if (held != written)
        code.setValue(written); // cut again once the scope has ended
    ds->Post();
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT Code FROM Vals")).toString(), held);
}

void TestValues::nulCharacterLeavesTextOnEveryWritePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    for (const char* path :
         {"dataset insert", "dataset edit", "statement", "insert returning its key"})
        for (const char* field : {"Code", "Note"})
            QTest::addRow("%s, %s", path, field)
                << QString::fromLatin1(path) << QString::fromLatin1(field);
}

// A text holding NUL characters (pasted from another program) is written
// without them by every path to the database, on both engines (PostgreSQL
// takes none); a look-up by the same text finds the row.
void TestValues::nulCharacterLeavesTextOnEveryWritePath()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    const QChar nul(u'\0');
    const QString typed =
        QStringLiteral("Ко") + nul + QStringLiteral("ва") + nul + QStringLiteral("ль");
    QCOMPARE(typed.size(), 8);
    DbFixture f;
    createValues(f.connection());
    Connection& db = f.connection();
    const QString insert = QStringLiteral("INSERT INTO Vals (ID, %1) VALUES (?, ?)").arg(field);
    auto ds = valuesTable(f);
    if (path == QLatin1String("dataset insert")) {
        ds->Open();
        ds->Append();
        ds->FieldByName(QStringLiteral("ID")).setValue(1);
        ds->FieldByName(field).setAsString(typed);
        ds->Post();
    } else if (path == QLatin1String("dataset edit")) {
        db.exec(insert, {1, QStringLiteral("x")});
        ds->Open();
        ds->Edit();
        ds->FieldByName(field).setAsString(typed);
        ds->Post();
    } else if (path == QLatin1String("statement")) {
        db.exec(insert, {1, typed});
    } else {
        db.insertReturningKey(insert, {1, typed}, QStringLiteral("ID"));
    }
    const QString stored = QStringLiteral("Коваль");
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM Vals").arg(field)).toString(), stored);
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT ID FROM Vals WHERE %1 = ?").arg(field), {typed}).toInt(),
        1);
    auto found = f.query(QStringLiteral("SELECT * FROM Vals WHERE %1 = :Wanted").arg(field));
    found->setParamValue(QStringLiteral("Wanted"), typed);
    found->Open();
    QCOMPARE(found->RecordCount(), 1);
}

void TestValues::nullTextIsHeldAsNull_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isNull");
    QTest::newRow("null text, varchar") << "Code" << QVariant(QString()) << true;
    QTest::newRow("null text, memo") << "Note" << QVariant(QString()) << true;
    QTest::newRow("no value, varchar") << "Code" << QVariant() << true;
    QTest::newRow("empty text, varchar") << "Code" << QVariant(QStringLiteral("")) << false;
    QTest::newRow("null text, integer") << "Num" << QVariant(QString()) << true;
    QTest::newRow("invalid date-time") << "Born" << QVariant(QDateTime()) << true;
}

// What setValue writes is what the row holds after the post: a null text is
// Null in the database and in the row.
void TestValues::nullTextIsHeldAsNull()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, isNull);
    DbFixture f;
    createValues(f.connection());
    f.connection().exec(
        QStringLiteral("INSERT INTO Vals (ID, Num, Code, Note, Born) VALUES (1, 5, 'x', 'y', ?)"),
        {QStringLiteral("2020-01-01 00:00:00")});
    auto ds = valuesTable(f);
    ds->Open();
    ds->Edit();
    ds->FieldByName(field).setValue(value);
    QCOMPARE(ds->FieldByName(field).IsNull(), isNull);
    ds->Post();
    QCOMPARE(ds->FieldByName(field).IsNull(), isNull);
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT %1 FROM Vals").arg(field)).isNull(),
             isNull);
    // A new row too.
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).setValue(2);
    ds->FieldByName(field).setValue(value);
    ds->Post();
    QCOMPARE(ds->FieldByName(field).IsNull(), isNull);
    QCOMPARE(f.connection()
                 .scalar(QStringLiteral("SELECT %1 FROM Vals WHERE ID = 2").arg(field))
                 .isNull(),
             isNull);
    // And as a new read of the table finds them: Null and an empty text stay apart.
    auto again = valuesTable(f);
    again->Open();
    QVERIFY(again->Locate(QStringLiteral("ID"), 2));
    QCOMPARE(again->FieldByName(field).IsNull(), isNull);
}

void TestValues::postedRowShownOnlyWhenTheFilterHolds_data()
{
    QTest::addColumn<bool>("query"); // a query dataset, else a table
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("current"); // the ID the cursor is on after the post
    QTest::newRow("table, edited out") << false << false << 1 << 3 << "3";
    QTest::newRow("table, edited, still in") << false << false << 9 << 4 << "2";
    QTest::newRow("table, inserted out") << false << true << 2 << 4 << "2";
    QTest::newRow("table, inserted in") << false << true << 10 << 5 << "100";
    QTest::newRow("query, edited out") << true << false << 1 << 3 << "3";
    QTest::newRow("query, inserted out") << true << true << 0 << 4 << "2";
}

// Under the filter Num > 5, a posted row stays in the list exactly when it
// passes: RecordCount, Locate and a grid's rows agree.
void TestValues::postedRowShownOnlyWhenTheFilterHolds()
{
    QFETCH(bool, query);
    QFETCH(bool, insert);
    QFETCH(int, number);
    QFETCH(int, count);
    QFETCH(QString, current);
    DbFixture f;
    createValues(f.connection());
    for (int id = 1; id <= 5; ++id)
        f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Num) VALUES (?, ?)"),
                            {id, id == 1 ? 1 : 5 + id});
    std::unique_ptr<Dataset> ds;
    if (query) {
        ds = f.query(QStringLiteral("SELECT * FROM Vals ORDER BY ID"));
        ds->setUpdateTable(QStringLiteral("Vals"), QStringLiteral("ID"));
    } else {
        ds = valuesTable(f);
    }
    ds->setFilter(QStringLiteral("Num > 5"));
    ds->setFiltered(true);
    ds->Open();
    DataSource source(ds.get());
    DatasetModel grid;
    grid.setDataSource(&source);
    QCOMPARE(ds->RecordCount(), 4);
    QVERIFY(ds->Locate(QStringLiteral("ID"), 2));
    if (insert) {
        ds->Insert();
        ds->FieldByName(QStringLiteral("ID")).setValue(100);
    } else {
        ds->Edit();
    }
    ds->FieldByName(QStringLiteral("Num")).setValue(number);
    ds->Post();
    QCOMPARE(ds->RecordCount(), count);
    QCOMPARE(grid.rowCount(), count);
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsString(), current);
    const int posted = insert ? 100 : 2;
    QCOMPARE(ds->Locate(QStringLiteral("ID"), posted), number > 5);
    QCOMPARE(ds->Locate(QStringLiteral("Num"), number), number > 5);
    QCOMPARE(DbFixture::column(*ds, QStringLiteral("Num")).contains(QString::number(number)),
             number > 5);
    // Read again, the list holds the same rows.
    QStringList held = DbFixture::column(*ds, QStringLiteral("ID"));
    ds->Refresh();
    QStringList read = DbFixture::column(*ds, QStringLiteral("ID"));
    held.sort();
    read.sort();
    QCOMPARE(read, held);
}

void TestValues::postedFieldHoldsWhatIsStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored");
    const QChar nul(u'\0');
    const auto at = [](int ms) {
        return QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, ms), Qt::UTC));
    };
    QTest::newRow("milliseconds") << "Born" << at(750) << at(0);
    QTest::newRow("a millisecond before the next second") << "Born" << at(999) << at(0);
    QTest::newRow("typed milliseconds") << "Born" << QVariant("05.03.2024 10:15:30.750") << at(0);
    QTest::newRow("NUL in a text")
        << "Code" << QVariant(QStringLiteral("ab") + nul + QStringLiteral("c")) << QVariant("abc");
    QTest::newRow("NUL before the size cut")
        << "Code" << QVariant(QStringLiteral("абвгдеєжз") + nul + QStringLiteral("и"))
        << QVariant("абвгдеєжзи");
    QTest::newRow("NULs past the size")
        << "Code" << QVariant(QStringLiteral("абвгдеєжзиї") + QString(3, nul))
        << QVariant("абвгдеєжзи");
    QTest::newRow("NUL in a memo")
        << "Note" << QVariant(nul + QStringLiteral("Кава") + nul) << QVariant("Кава");
}

// After a post the field holds what the database stored, on both engines: a
// date-time to the second, a text without NUL characters (which leave it
// before it is cut to its size); a look-up by the given value finds the row.
void TestValues::postedFieldHoldsWhatIsStored()
{
    QFETCH(QString, field);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    DbFixture f;
    auto ds = newValuesRow(f);
    if (given.typeId() == QMetaType::QString)
        ds->FieldByName(field).setAsString(given.toString());
    else
        ds->FieldByName(field).setValue(given);
    ds->Post();
    const QVariant held = ds->FieldByName(field).Value();
    ds->Close();
    ds->Open();
    const QVariant read = ds->FieldByName(field).Value();
    QCOMPARE(read, stored);
    QCOMPARE(held, read);
    // Another program's fraction of a second in a date the post leaves
    // alone stays, in the database and in the row.
    const QDateTime fraction(QDate(2024, 3, 5), QTime(10, 15, 30, 250), Qt::UTC);
    f.connection().exec(QStringLiteral("UPDATE Vals SET Born = %1 WHERE ID = 1")
                            .arg(currentEngine() == Engine::SQLite
                                     ? QStringLiteral("'2024-03-05 10:15:30.250'")
                                     : QStringLiteral("TIMESTAMP '2024-03-05 10:15:30.250'")));
    if (field != QLatin1String("Born")) {
        ds->Refresh();
        ds->Edit();
        ds->FieldByName(field).setAsString(QStringLiteral("x"));
        ds->Post();
        QCOMPARE(ds->FieldByName(QStringLiteral("Born")).Value(), QVariant(fraction));
        ds->Close();
        ds->Open();
        QCOMPARE(ds->FieldByName(QStringLiteral("Born")).Value(), QVariant(fraction));
        ds->Edit();
        ds->FieldByName(field).setValue(given);
        ds->Post();
    }
    // Found by what was given, unless that is longer than the field holds.
    QCOMPARE(ds->Locate(field, given),
             QTest::currentDataTag() != QLatin1String("NULs past the size"));
    QVERIFY(ds->Locate(field, stored));
}

// The stamp of "now" reads the digits of the local clock (in whatever zone
// the suite runs), held as a wall-clock value; asked again and again within
// a second it stays with the clock.
void TestValues::amountsWrittenToTheKopeck_data()
{
    QTest::addColumn<QVariant>("given"); // a number, or a text as a box writes it
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("binary sum above") << QVariant(343.80 + 488.60) << 832.40 << "832,40";
    QTest::newRow("binary sum below") << QVariant(0.70 + 0.10) << 0.80 << "0,80";
    QTest::newRow("a sixth") << QVariant(2575.0 / 6) << 429.17 << "429,17";
    QTest::newRow("typed beyond the kopeck")
        << QVariant(QStringLiteral("1000,005")) << 1000.01 << "1" + nbsp + "000,01";
    QTest::newRow("negative half a kopeck")
        << QVariant(-5343.735) << -5343.74 << "-5" + nbsp + "343,74";
    QTest::newRow("negative below a kopeck") << QVariant(-0.004) << 0.0 << "0,00";
    QTest::newRow("whole") << QVariant(3050) << 3050.0 << "3" + nbsp + "050,00";
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("the largest amount") << QVariant(largest) << largest << Money::text(largest);
    QTest::newRow("the largest amount below zero")
        << QVariant(-largest) << -largest << Money::text(-largest);
    QTest::newRow("past 15 digits") << QVariant(1.2345678901234567e20) << 1.23456789012346e20
                                    << Money::text(1.23456789012346e20);
}

// A money column is written as a whole number of kopecks, exactly, and shown
// as an amount; a plain float beside it keeps its value and its short text;
// a field's own display format still wins; a calculated field declared money
// shows as an amount too.
void TestValues::amountsWrittenToTheKopeck()
{
    QFETCH(QVariant, given);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    const ScopedWorkstationLocale ukrainian(WorkstationLocale::ukrainian());
    DbFixture f;
    auto plots = f.table(QStringLiteral("AgrObject"));
    plots->addCalculatedField(QStringLiteral("Half"), FieldType::Float).setMoney(true);
    plots->OnCalcFields = [](Dataset& d) {
        d.FieldByName(QStringLiteral("Half"))
            .setAsFloat(d.FieldByName(QStringLiteral("Summ")).AsFloat() / 2);
    };
    plots->Open();
    plots->Append();
    plots->FieldByName(QStringLiteral("Summ")).setValue(given);
    plots->FieldByName(QStringLiteral("Area")).setAsFloat(0.1 + 0.2);
    plots->Post();
    const QVariant saved = f.connection().scalar(QStringLiteral("SELECT Summ FROM AgrObject"));
    QVERIFY2(saved.toDouble() == stored && std::signbit(saved.toDouble()) == (stored < 0),
             qPrintable(QString::number(saved.toDouble(), 'g', 17)));
    QCOMPARE(f.connection().scalar(QStringLiteral("SELECT Area FROM AgrObject")).toDouble(),
             0.1 + 0.2);
    plots->Refresh();
    const Field& sum = plots->FieldByName(QStringLiteral("Summ"));
    QVERIFY(sum.IsMoney());
    QCOMPARE(sum.DisplayText(), shown);
    QCOMPARE(plots->FieldByName(QStringLiteral("Area")).DisplayText(), QStringLiteral("0,3"));
    QCOMPARE(plots->FieldByName(QStringLiteral("Half")).DisplayText(),
             DelphiFormat::formatFloat(QStringLiteral("#,##0.00"), Money::round(stored / 2)));
    DataSource source(plots.get());
    DatasetModel model;
    model.setDataSource(&source);
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.fieldAt(column) == &sum)
            QCOMPARE(model.index(0, column).data().toString(), shown);
    plots->setFieldDisplayFormat(QStringLiteral("Summ"), QStringLiteral("0.000"));
    plots->Close();
    plots->Open();
    QCOMPARE(plots->FieldByName(QStringLiteral("Summ")).DisplayText(),
             DelphiFormat::formatFloat(QStringLiteral("0.000"), stored));
}

VORN_DB_TEST_MAIN(TestValues)
