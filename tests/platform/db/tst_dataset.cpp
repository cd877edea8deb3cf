/*
 * Tests the Dataset class against a fresh database built by DbFixture for each test. Each test
 * adds rows through the fixture, opens a table or query dataset, and checks one area: navigation,
 * field metadata, value conversion, calculated fields, bookmarks, ordering, refresh, or DataSource
 * signals. Datasets follow a fixed order of use: configure them (filters, calculated fields,
 * indexes, command text), then Open, then navigate or edit, then Post or Close. Several tests also
 * read the database through the fixture's connection to confirm what a Post actually wrote.
 */
#include "tst_dataset.h"

// Three rows ordered by ID_People show that Bof and Eof are set by trying to move past an end, not
// by standing on the first or last row.
void TestDataset::navigationAndBofEof()
{
    DbFixture f;
    for (const char* family : {"Андрієнко", "Бондар", "Вовк"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    QVERIFY(ds->Active());
    QCOMPARE(ds->RecordCount(), 3);
    // Open lands on the first row, so Bof is already true before any Prior.
    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 1);
    ds->Next();
    ds->Next();
    QCOMPARE(ds->RecNo(), 3);
    QVERIFY(!ds->Eof());
    // Next from row 3 has nowhere to go, so it sets Eof while RecNo and the current values stay on
    // row 3.
    ds->Next();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    ds->Prior();
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    ds->First();
    QVERIFY(ds->Bof());
    // Prior on the first row does not move and keeps Bof set.
    ds->Prior();
    QVERIFY(ds->Bof());
    QCOMPARE(ds->RecNo(), 1);
    // Last sets Eof at once, unlike reaching row 3 by Next, which left Eof false until one more
    // Next.
    ds->Last();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    // setRecNo counts from 1, so 2 selects the middle row.
    ds->setRecNo(2);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Андрієнко", "Бондар", "Вовк"}));
}

// An empty table, checked both before and after Open.
void TestDataset::emptyDataset()
{
    DbFixture f;
    auto ds = f.table("People");
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Next()); // closed
    // RecordCount of a closed dataset gives 0 rather than throwing like Next.
    QCOMPARE(ds->RecordCount(), 0);
    ds->Open();
    QVERIFY(ds->IsEmpty());
    QVERIFY(ds->Bof());
    QVERIFY(ds->Eof());
    // An open empty dataset is both Bof and Eof with RecNo 0.
    QCOMPARE(ds->RecNo(), 0);
    QVERIFY(ds->FieldByName("Family").IsNull());
    // A null Float read through AsFloat falls back to 0.0 rather than throwing.
    QCOMPARE(ds->FieldByName("Area").AsFloat(), 0.0);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Delete());
    // Unlike Delete, Next on an empty open dataset does not throw and leaves Eof set.
    ds->Next();
    QVERIFY(ds->Eof());
}

// Field lookup by name ignores letter case, and an unknown name or position throws DbError, while
// FindField returns nullptr instead.
void TestDataset::fieldsByNameAndPosition()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    QCOMPARE(ds->FieldNames(),
             QStringList({"ID_People", "Family", "Name", "Born", "Area", "fDelete", "Note"}));
    QCOMPARE(ds->FieldCount(), 7);
    // This compares addresses: index 1 and the upper-case name must resolve to the very same Field
    // object.
    QCOMPARE(&ds->Fields(1), &ds->FieldByName("FAMILY"));
    const Field& family = ds->FieldByName("family");
    // FieldName keeps the column's declared case even when the field was found through a
    // lower-case name.
    QCOMPARE(family.FieldName(), QString("Family"));
    QCOMPARE(family.DataType(), FieldType::String);
    QCOMPARE(family.Size(), 60);
    QVERIFY(family.Required());
    QCOMPARE(ds->FieldByName("ID_People").DataType(), FieldType::AutoInc);
    QVERIFY(!ds->FieldByName("ID_People").Required());
    QCOMPARE(ds->FieldByName("Born").DataType(), FieldType::DateTime);
    QCOMPARE(ds->FieldByName("Area").DataType(), FieldType::Float);
    QCOMPARE(ds->FieldByName("fDelete").DataType(), FieldType::Boolean);
    QCOMPARE(ds->FieldByName("Note").DataType(), FieldType::Memo);
    QVERIFY(ds->FindField("Nobody") == nullptr);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->FieldByName("Nobody"));
    // Valid positions run from 0 to FieldCount()-1, so 7 is one past the end.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Fields(7));
    // The same field objects survive Close and Open.
    Field* kept = &ds->FieldByName("Area");
    ds->Close();
    ds->Open();
    QCOMPARE(&ds->FieldByName("Area"), kept);
}

// Query fields take the bare column name without the P. or O. alias, so ID_People appears twice.
void TestDataset::queryFieldsTakeCanonicalNames()
{
    DbFixture f;
    const int person = f.addPerson("Коваль");
    f.addPlot(person, "Сад", 600);
    auto ds = f.query("SELECT P.ID_People, P.Family, O.ID_People, O.Address, "
                      "COUNT(*) AS PlotCount FROM People P, AgrObject O "
                      "WHERE O.ID_People = P.ID_People GROUP BY P.ID_People, P.Family, "
                      "O.ID_People, O.Address");
    ds->Open();
    // Grouping the join of one person and one plot yields a single row, so PlotCount below is 1.
    QCOMPARE(ds->FieldCount(), 5);
    QCOMPARE(ds->FieldNames(),
             QStringList({"ID_People", "Family", "ID_People", "Address", "PlotCount"}));
    QCOMPARE(ds->FieldByName("id_people").Index(), 0); // the first of duplicates wins
    // Address holds a 3-letter value, so the Size of 100 reflects the column and not the data.
    QCOMPARE(ds->FieldByName("Address").Size(), 100);
    QCOMPARE(ds->FieldByName("PlotCount").AsInteger(), 1);
}

// Values are written in an appended record, then read back after Close and Open, so the checks see
// what was stored rather than the edit buffer.
void TestDataset::valuesAndConversions()
{
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    ds->FieldByName("Family").setAsString("Гнатюк");
    ds->FieldByName("Name").setAsString(QString(50, u'я')); // longer than the column
    ds->FieldByName("Born").setValue(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    // The text uses a comma as the decimal separator and is expected to parse to 1234.5.
    ds->FieldByName("Area").setAsString("1234,5");
    ds->FieldByName("fDelete").setAsBoolean(true);
    ds->FieldByName("Note").setValue("рядок 1\nрядок 2");
    // A failed conversion throws ConversionError and leaves the earlier value in place, since the
    // Post below still stores 1234.5.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ds->FieldByName("Area").setAsString("12x"));
    // 31 February is not a date, so the text is rejected instead of rolling over into March.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ds->FieldByName("Born").setAsString("31.02.2024"));
    ds->Post();
    ds->Close();
    ds->Open();
    QCOMPARE(ds->FieldByName("Family").Value(), QVariant(QString("Гнатюк")));
    // Name was set to 50 characters and reads back as 40, so an over-long value is cut to the
    // column size rather than refused.
    QCOMPARE(ds->FieldByName("Name").AsString(), QString(40, u'я'));
    // Given in local time, held and read back as its wall-clock value.
    QCOMPARE(ds->FieldByName("Born").AsDateTime(),
             WallClock::of(QDate(2024, 1, 31), QTime(10, 20, 30)));
    // Value keeps the QDateTime type rather than turning into a string or a number.
    QCOMPARE(ds->FieldByName("Born").Value().typeId(), QMetaType::QDateTime);
    QCOMPARE(ds->FieldByName("Area").AsFloat(), 1234.5);
    // AsInteger rounds 1234.5 up to 1235 rather than truncating to 1234.
    QCOMPARE(ds->FieldByName("Area").AsInteger(), 1235);
    // The Boolean is held as integer 1, which AsBoolean reads as true and AsString shows as
    // "True".
    QCOMPARE(ds->FieldByName("fDelete").Value(), QVariant(1));
    QVERIFY(ds->FieldByName("fDelete").AsBoolean());
    QCOMPARE(ds->FieldByName("fDelete").AsString(), QString("True"));
    QCOMPARE(ds->FieldByName("Note").AsString(), QString("рядок 1\nрядок 2"));
    QVERIFY(ds->FieldByName("ID_People").AsInteger() > 0);
    // Bits are stored 0/1 so that "= 1" tests work in SQL on both engines.
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM People WHERE fDelete = 1").toInt(), 1);
    ds->Edit();
    // Clear makes Area null, and AsString of a null then gives an empty string, not "0".
    ds->FieldByName("Area").Clear();
    ds->FieldByName("Born").setAsString("01.02.2025");
    ds->Post();
    QVERIFY(ds->FieldByName("Area").IsNull());
    QCOMPARE(ds->FieldByName("Area").AsString(), QString());
    // A date-only string is expected to equal WallClock::of built from the date alone.
    QCOMPARE(ds->FieldByName("Born").AsDateTime(), WallClock::of(QDate(2025, 2, 1)));
}

// Each row gives a field, a value, a display format and the expected text; an empty format shows
// the value as is.
void TestDataset::displayText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 0));
    QTest::newRow("float as is") << "Area" << QVariant(1234.5) << ""
                                 << "1234,5";
    // Here 1234.5 is expected as "1", a no-break space (U+00A0), "234", a comma and "50":
    // thousands grouped and two decimals kept.
    QTest::newRow("float grouped")
        << "Area" << QVariant(1234.5) << "#,##0.00" << QString("1\u00A0234,50");
    // Without a format the hour has no leading zero (9), while minutes and seconds keep two
    // digits.
    QTest::newRow("date as is") << "Born" << QVariant(moment) << ""
                                << "05.03.2024 9:07:00";
    // In a date pattern "mm" is read as the month.
    QTest::newRow("date format") << "Born" << QVariant(moment) << "dd.mm.yyyy"
                                 << "05.03.2024";
    // After "hh" the same "mm" is read as minutes, giving 09:07.
    QTest::newRow("time minutes after hours") << "Born" << QVariant(moment) << "hh:mm"
                                              << "09:07";
    // A null shows as empty text whatever the format, not as 0.00.
    QTest::newRow("null") << "Area" << QVariant() << "0.00"
                          << "";
}

void TestDataset::displayText()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    DbFixture f;
    auto ds = f.table("People");
    ds->Open();
    ds->Append();
    // The format is set before the value, on a freshly appended record.
    ds->FieldByName(field).setDisplayFormat(format);
    ds->FieldByName(field).setValue(value);
    QCOMPARE(ds->FieldByName(field).DisplayText(), text);
}

// Hundreds of names, many sharing the slots recent answers are kept in:
// each is found as its own field whatever was asked before it, by the same
// string or another, in its own case or another.
void TestDataset::fieldsOfAWideRowFoundInAnyOrder()
{
    DbFixture f;
    // Each column is the constant i aliased Col_i, so a field's value equals its position, and one
    // check covers name, position and value together.
    constexpr int columns = 400;
    QStringList select;
    for (int i = 0; i < columns; ++i)
        select.append(QStringLiteral("%1 AS Col_%1").arg(i));
    auto ds = f.query(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")));
    ds->Open();
    QCOMPARE(ds->FieldCount(), columns);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(QStringLiteral("Col_%1").arg(i));
    // found() passes only when FindField and FieldByName agree: the field exists, sits at position
    // i and holds i.
    const auto found = [&](int i, const QString& name) {
        const Field* field = ds->FindField(name);
        return field && field->Index() == i && ds->FieldByName(name).AsInteger() == i;
    };
    // Three passes repeat every pattern, so lookups remembered in one pass are checked against the
    // names asked in the next.
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < columns; ++i) // forward, by the same strings
            QVERIFY2(found(i, names[i]), qPrintable(names[i]));
        for (int i = columns - 1; i >= 0; --i) // backward, by strings made anew
            QVERIFY2(found(i, QStringLiteral("col_%1").arg(i)), qPrintable(names[i]));
        // Each i is asked interleaved with up to 100 later partners and their midpoint, so the
        // name changes on almost every call.
        for (int i = 0; i < columns; ++i) // in pairs and threes asked in turn
            for (int j = i + 1; j < columns && j <= i + 100; ++j)
                for (int k : {i, j, i, j, (i + j) / 2, i, j})
                    if (!found(k, names[k]))
                        QFAIL(qPrintable(names[k]));
        // 7 and 400 share no factor, so i*7 % 400 visits every index exactly once per pass; the
        // upper-cased names check case folding.
        for (int i = 0; i < columns; ++i) // by a stride that jumps about
            QVERIFY2(found(i * 7 % columns, names[i * 7 % columns].toUpper()),
                     qPrintable(names[i * 7 % columns]));
    }
    // Positions run from 0 to 399, so Col_400 is one past the last and must not be found.
    QVERIFY(ds->FindField(QStringLiteral("Col_400")) == nullptr);
}

// Fields found by names alike in length and letters, and the names and
// parameters a query has, follow its text when another one replaces it.
void TestDataset::fieldsAndParametersFollowTheText()
{
    DbFixture f;
    f.addPerson("Коваль", "Іван", 5);
    f.addPerson("Бондар", "Петро", 7);
    // The three aliases share their length, first letter and ending and differ in one inner
    // letter.
    auto ds = f.query("SELECT Family AS Ab_cZ, Name AS Ax_cZ, Area AS Ay_cZ FROM People "
                      "WHERE Area >= :Least ORDER BY Area");
    // Parameter names are parsed from the text before Open and listed without the colon.
    QCOMPARE(ds->ParamNames(), QStringList({"Least"}));
    // The first person has Area 5 and the second Area 7, so a minimum of 6 keeps only the second.
    ds->setParamValue("Least", 6);
    ds->Open();
    // The same names are asked again each round, after other names in between, to check remembered
    // lookups.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(ds->FieldByName("ab_cz").AsString(), QStringLiteral("Бондар"));
        QCOMPARE(ds->FieldByName("Ab_cZ").AsString(), QStringLiteral("Бондар"));
        QCOMPARE(ds->FieldByName(QString::fromLatin1("Ax_cZ")).AsString(), QStringLiteral("Петро"));
        QCOMPARE(ds->FieldByName("Ay_cZ").AsInteger(), 7);
    }
    ds->Close();
    ds->setCommandText("SELECT Name AS Ab_cZ FROM People WHERE Family = :Family AND "
                       "Area < :Most");
    // Replacing the text replaces the parameter list, in the order the parameters appear in the
    // new text.
    QCOMPARE(ds->ParamNames(), QStringList({"Family", "Most"}));
    ds->setParamValue("Family", QStringLiteral("Коваль"));
    // The first person's Family together with Area under 6 selects that person's row.
    ds->setParamValue("Most", 6);
    ds->Open();
    QVERIFY(ds->FindField("Ay_cZ") == nullptr); // the last found before
    QVERIFY(ds->FindField("Ax_cZ") == nullptr);
    QCOMPARE(ds->FieldByName("Ab_cZ").AsString(), QStringLiteral("Іван"));
    ds->Close();
    // Names in Cyrillic in any letter case, and names alike but for one inner letter.
    ds->setCommandText(QStringLiteral("SELECT Family AS \"Прізвище\", Name AS Sum_Full_A, "
                                      "Area AS Sum_Fxll_A FROM People WHERE Area > 6"));
    ds->Open();
    for (const QString& name :
         {QStringLiteral("Прізвище"), QStringLiteral("ПРІЗВИЩЕ"), QStringLiteral("прізвище")})
        QCOMPARE(ds->FieldByName(name).AsString(), QStringLiteral("Бондар"));
    // Sum_Full_A and Sum_Fxll_A differ by one inner letter; each, in any case, finds its own
    // field, and a third variant finds none.
    QCOMPARE(ds->FieldByName("SUM_FULL_A").AsString(), QStringLiteral("Петро"));
    QCOMPARE(ds->FieldByName("sum_fxll_a").AsInteger(), 7);
    QVERIFY(ds->FindField("Sum_Fyll_A") == nullptr);
}

// setReadOnly before Open makes Edit, Append and Delete throw DbError and leaves the state at
// Browse.
void TestDataset::readOnlyDatasetAndFields()
{
    DbFixture f;
    const int person = f.addPerson("Коваль");
    f.addPlot(person, "Сад", 600);
    auto ds = f.table("People");
    ds->setReadOnly(true);
    ds->Open();
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Append());
    QVERIFY_THROWS_EXCEPTION(DbError, ds->Delete());
    QCOMPARE(ds->State(), DatasetState::Browse);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->FieldByName("Family").setValue("X")); // not editing

    // A join writes to its update table only; the other table's column is read-only.
    auto plots = f.query("SELECT O.ID_AgrObject, O.Address, P.Family People "
                         "FROM AgrObject O, People P WHERE P.ID_People = O.ID_People");
    // setUpdateTable names the table that Post writes to; the People column of the join becomes
    // ReadOnly.
    plots->setUpdateTable("AgrObject");
    plots->Open();
    QVERIFY(plots->FieldByName("People").ReadOnly());
    QVERIFY(!plots->FieldByName("Address").ReadOnly());
    plots->Edit();
    // Writing the read-only column throws even in Edit state, and the edit stays open for the
    // Address change.
    QVERIFY_THROWS_EXCEPTION(DbError, plots->FieldByName("People").setValue("Інший"));
    plots->FieldByName("Address").setValue("Город");
    plots->Post();
    // Reading both tables directly shows the post changed the AgrObject row and left People
    // unchanged.
    QCOMPARE(f.connection().scalar("SELECT Address FROM AgrObject").toString(), QString("Город"));
    QCOMPARE(f.connection().scalar("SELECT Family FROM People").toString(), QString("Коваль"));
}

void TestDataset::calculatedFields()
{
    DbFixture f;
    // The third addPerson argument is Area: 25000 for the first person and null for the second.
    const int first = f.addPerson("Коваль", {}, 25000.0);
    f.addPerson("Бондар", {}, QVariant());
    f.addPlot(first, "Сад", 600);
    auto plots = f.table("AgrObject");
    plots->Open();
    auto ds = f.table("People", "ID_People");
    // Calculated fields are added before Open and follow the seven table columns, which gives the
    // count of 9 below.
    ds->addCalculatedField("S", FieldType::Float);
    ds->addCalculatedField("Plot", FieldType::String, 100);
    int calls = 0;
    ds->OnCalcFields = [&](Dataset& d) {
        ++calls;
        QCOMPARE(d.State(), DatasetState::CalcFields);
        if (!d.FieldByName("Area").IsNull())
            d.FieldByName("S").setValue(d.FieldByName("Area").AsFloat() / 10000);
        d.FieldByName("Plot").setValue(
            plots->Lookup("ID_People", d.FieldByName("ID_People").Value(), "Address"));
    };
    ds->Open();
    QCOMPARE(calls, 0); // a row is calculated when its calculated fields are first read
    QCOMPARE(ds->FieldCount(), 9);
    QVERIFY(ds->FieldByName("S").Calculated());
    QCOMPARE(ds->FieldByName("S").AsFloat(), 2.5);
    QCOMPARE(ds->FieldByName("Plot").AsString(), QString("Сад"));
    QCOMPARE(calls, 1);          // and once
    QCOMPARE(plots->RecNo(), 1); // Lookup does not move
    ds->Next();
    // The second row's Area is null, so the handler leaves S unset and it reads as null.
    QVERIFY(ds->FieldByName("S").IsNull());
    QVERIFY(ds->FieldByName("Plot").IsNull());
    QCOMPARE(calls, 2);
    ds->Edit();
    ds->FieldByName("Area").setValue(5000.0);
    QCOMPARE(ds->FieldByName("S").AsFloat(), 0.5); // recomputed while editing
    ds->Post();
    QCOMPARE(ds->FieldByName("S").AsFloat(), 0.5);
    QCOMPARE(ds->State(), DatasetState::Browse);
    // A row read again after a post is calculated anew when read.
    ds->Refresh();
    // Locate can search on calculated fields, here the Plot text and then the recomputed S.
    QVERIFY(ds->Locate("Plot", QStringLiteral("Сад")));
    QCOMPARE(ds->FieldByName("ID_People").AsInteger(), first);
    // After Refresh the second person's S is 0.5, from the Area of 5000 posted above.
    QVERIFY(ds->Locate("S", 0.5));
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    // A record filled field by field is calculated when read, once, and a
    // record posted unread stores the calculation of what it holds.
    for (const bool insert : {false, true}) {
        insert ? ds->Append() : ds->Edit();
        calls = 0;
        ds->FieldByName("Area").setValue(7000.0);
        ds->FieldByName("Family").setValue(insert ? "Новий" : "Бондар-Коваль");
        ds->FieldByName("Area").setValue(8000.0);
        // Setting fields does not run the handler; calculation waits until a calculated field is
        // read.
        QCOMPARE(calls, 0);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.8);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.8);
        // Two reads of S cost one call, because the result is kept until a field changes.
        QCOMPARE(calls, 1);
        ds->FieldByName("Area").setValue(9000.0);
        ds->Post();
        // Area changed to 9000 after the read, so Post calculates once more and stores 0.9; the
        // next read makes no further call.
        QCOMPARE(calls, 2);
        QCOMPARE(ds->FieldByName("S").AsFloat(), 0.9);
        QCOMPARE(calls, 2);
    }
    // Adding a calculated field while the dataset is open throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->addCalculatedField("Late", FieldType::Integer));
}

// A lookup source that changes after open: RecalculateFields shows it
// without reading the rows again, re-applies a filter over calculated fields
// and stays on the row.
void TestDataset::recalculateFieldsWithoutReading()
{
    DbFixture f;
    for (const char* family : {"Андрієнко", "Бондар", "Вовк"})
        f.addPerson(family);
    QHash<QString, QString> towns = {{"Андрієнко", "Київ"}};
    auto ds = f.table("People", "ID_People");
    ds->addCalculatedField("Town", FieldType::String, 40);
    ds->OnCalcFields = [&towns](Dataset& d) {
        d.FieldByName("Town").setValue(towns.value(d.FieldByName("Family").AsString()));
    };
    // RecalculateFields on a closed dataset throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->RecalculateFields());
    // The filter tests a calculated field, so at first only the first family, the one with a town,
    // passes.
    ds->setFilter("Town <> ''");
    ds->setFiltered(true);
    ds->Open();
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList{"Андрієнко"});
    towns = {{"Андрієнко", "Київ"}, {"Бондар", "Львів"}, {"Вовк", "Суми"}};
    f.addPerson("Гнатюк"); // not read: the rows are not read again
    ds->First();
    ds->RecalculateFields();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Андрієнко"));
    // All three rows now pass the filter, while the person added after Open is absent, which shows
    // that nothing was read again.
    QCOMPARE(DbFixture::column(*ds, "Town"), QStringList({"Київ", "Львів", "Суми"}));
    ds->setFiltered(false);
    ds->Locate("Family", QStringLiteral("Бондар"));
    ds->Edit();
    ds->FieldByName("Name").setValue("Олена");
    ds->RecalculateFields(); // posts the pending edit first
    QCOMPARE(ds->State(), DatasetState::Browse);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(f.connection().scalar("SELECT Name FROM People WHERE Family = 'Бондар'").toString(),
             QString("Олена"));
    // Still three rows: neither the post nor the recalculation read the table again.
    QCOMPARE(ds->RecordCount(), 3);
    // Without a filter over them, rows are calculated anew as they are read:
    // a long list is not calculated whole for the one row shown.
    int calculations = 0;
    towns[QStringLiteral("Бондар")] = QStringLiteral("Рівне");
    ds->OnCalcFields = [&towns, &calculations](Dataset& d) {
        ++calculations;
        d.FieldByName("Town").setValue(towns.value(d.FieldByName("Family").AsString()));
    };
    // Only the current row is calculated at once, so the count is 1.
    ds->RecalculateFields();
    QCOMPARE(ds->FieldByName("Town").AsString(), QString("Рівне"));
    QCOMPARE(calculations, 1);
    QCOMPARE(DbFixture::column(*ds, "Town"), QStringList({"Київ", "Рівне", "Суми"}));
    // Walking the rows calculates the other two as they are read, which brings the count to 3.
    QCOMPARE(calculations, 3);
}

// A bookmark stays valid across moves and becomes invalid once its row is deleted, after which
// GotoBookmark throws; a bookmark of 0 is reported invalid.
void TestDataset::bookmarks()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    ds->Open();
    ds->Next();
    const Bookmark mark = ds->GetBookmark();
    QVERIFY(ds->BookmarkValid(mark));
    ds->Last();
    ds->GotoBookmark(mark);
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Б"));
    ds->Delete();
    QVERIFY(!ds->BookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->GotoBookmark(mark));
    QVERIFY(!ds->BookmarkValid(0));
}

void TestDataset::refreshKeepsRowAndSnapshotIsStatic()
{
    DbFixture f;
    f.addPerson("Бондар");
    f.addPerson("Вовк");
    // The dataset is ordered by Family, so a row that sorts first shifts the RecNo of the current
    // row.
    auto ds = f.table("People", "Family");
    ds->Open();
    ds->Last();
    auto other = f.db.connect();
    // A separate connection inserts a row that ds has not read.
    other->exec("INSERT INTO People (Family) VALUES ('Андрієнко')");
    QCOMPARE(ds->RecordCount(), 2); // a snapshot: other workstations' rows come with Refresh
    auto second = f.table("People", "Family");
    second->Open();
    second->Edit();
    second->FieldByName("Family").setValue("Абрамчук");
    second->Post();
    QCOMPARE(DbFixture::column(*second, "Family"),
             QStringList({"Абрамчук", "Бондар", "Вовк"})); // its own post, in place
    // ds still shows only the two rows it read at Open.
    ds->Last();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    ds->Refresh();
    QCOMPARE(ds->RecordCount(), 3);
    // Refresh returns to the same row, whose RecNo moves from 2 to 3 because a row now sorts
    // before it.
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Вовк"));
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(DbFixture::column(*ds, "Family"), QStringList({"Абрамчук", "Бондар", "Вовк"}));
}

// setIndexName orders by a named index whose name matches in any letter case; the given name is
// the second key, and an unknown index throws DbError.
void TestDataset::orderingByNamedIndex()
{
    DbFixture f;
    f.addPerson("Іванов", "Петро", 10.0);
    f.addPerson("Иванов", "Петро", 30.0);
    f.addPerson("Єрмак", "Ілля", 20.0);
    f.addPerson("Есаулов", "Юрій", 40.0);
    f.addPerson("Іванов", "Андрій", 50.0);
    auto ds = f.table("People");
    ds->setIndexName("SE_People_Name");
    ds->Open();
    QCOMPARE(DbFixture::column(*ds, "Family"),
             QStringList({"Есаулов", "Єрмак", "Иванов", "Іванов", "Іванов"}));
    QCOMPARE(DbFixture::column(*ds, "Name"),
             QStringList({"Юрій", "Ілля", "Петро", "Андрій", "Петро"}));
    // Changing the index on an open dataset reorders it at once; this index sorts Area in
    // descending order.
    ds->setIndexName("se_people_area");
    QCOMPARE(DbFixture::column(*ds, "Area"), QStringList({"50", "40", "30", "20", "10"}));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->setIndexName("SE_Missing"));
}

void TestDataset::changingOrderKeepsCurrentRow()
{
    DbFixture f;
    f.addPerson("Вовк", {}, 1.0);
    f.addPerson("Андрієнко", {}, 3.0);
    f.addPerson("Бондар", {}, 2.0);
    auto ds = f.table("People");
    ds->setIndexFieldNames("Family");
    ds->Open();
    ds->Next();
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    // The areas were 1, 3 and 2 as added, so in descending order the current row, with area 2,
    // stays at RecNo 2.
    ds->setIndexFieldNames("Area DESC");
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    QCOMPARE(ds->RecNo(), 2);
    ds->setIndexName("PR_People");
    QCOMPARE(ds->FieldByName("Family").AsString(), QString("Бондар"));
    // Under PR_People the same row is kept, now at RecNo 3.
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->IndexName(), QString("PR_People"));
    // Setting an index name clears IndexFieldNames, so only one ordering is in force.
    QVERIFY(ds->IndexFieldNames().isEmpty());
}

// DataSource turns dataset events into Qt signals, and a spy counts each kind.
void TestDataset::dataSourceSignals()
{
    DbFixture f;
    f.addPerson("А");
    f.addPerson("Б");
    auto ds = f.table("People", "ID_People");
    DataSource source(ds.get());
    QSignalSpy active(&source, &DataSource::activeChanged);
    QSignalSpy state(&source, &DataSource::stateChanged);
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy record(&source, &DataSource::recordChanged);
    QSignalSpy scrolled(&source, &DataSource::scrolled);
    ds->Open();
    QCOMPARE(active.count(), 1);
    // Open emits activeChanged once, with true.
    QVERIFY(active.takeFirst().at(0).toBool());
    ds->Next();
    QCOMPARE(scrolled.count(), 1);
    source.edit(); // a bound widget starts an edit
    QCOMPARE(ds->State(), DatasetState::Edit);
    // edit() emits stateChanged once as the dataset enters Edit.
    QCOMPARE(state.count(), 1);
    ds->FieldByName("Family").setValue("В");
    QCOMPARE(record.count(), 1);
    // recordChanged carries a pointer to the Field that was written.
    QCOMPARE(record.first().at(0).value<Field*>(), &ds->FieldByName("Family"));
    ds->Post();
    QCOMPARE(state.count(), 2);
    // Post emits stateChanged for the return to Browse, plus one dataChanged.
    QCOMPARE(data.count(), 1);
    source.setAutoEdit(false);
    source.edit();
    // With autoEdit turned off, edit() leaves the dataset in Browse.
    QCOMPARE(ds->State(), DatasetState::Browse);
    ds->Close();
    QCOMPARE(active.count(), 1);
    // Close emits activeChanged once, with false.
    QVERIFY(!active.takeFirst().at(0).toBool());
    QCOMPARE(source.state(), DatasetState::Inactive);
}

void TestDataset::disableControlsHoldsNotifications()
{
    DbFixture f;
    for (const char* family : {"А", "Б", "В"})
        f.addPerson(family);
    auto ds = f.table("People", "ID_People");
    DataSource source(ds.get());
    ds->Open();
    // The spies are created after Open, so only the signals from the walk below are counted.
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy scrolled(&source, &DataSource::scrolled);
    // DisableControls nests like a counter, so two calls need two EnableControls.
    ds->DisableControls();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
    }
    // This first EnableControls undoes only one level, so notifications are still held.
    ds->EnableControls();
    QVERIFY(ds->ControlsDisabled());
    QCOMPARE(scrolled.count(), 0);
    ds->EnableControls();
    QVERIFY(!ds->ControlsDisabled());
    QCOMPARE(data.count(), 1);
    // Releasing the last level sends one dataChanged and one scrolled for the whole walk.
    QCOMPARE(scrolled.count(), 1);
}

VORN_DB_TEST_MAIN(TestDataset)
