// Values read back as they were stored: wall-clock dates (also those a local
// clock change skipped), integers at and past their field's range, texts at
// their field's size, Nulls, rows under a filter, and texts other programs
// wrote. The suite runs on both engines, and CTest runs it under Europe/Kyiv
// and under UTC.
#include "DbFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbDateEdit.h"

#include <QLineEdit>

#include <cmath>
#include <limits>

using TestSupport::currentEngine;

namespace {

// A table of the suite's own: keys of 64 bits, an integer, a short text and a date.
void createValues(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE Vals (ID bigint PRIMARY KEY, Num integer, "
                          "Code varchar(10), Note text, Born timestamp)"));
}

std::unique_ptr<Dataset> valuesTable(DbFixture& f)
{
    auto ds = std::make_unique<Dataset>(ComponentKind::EngineTable);
    ds->setObjectName(QStringLiteral("TbVals"));
    ds->setConnection(&f.connection());
    ds->setTableName(QStringLiteral("Vals"));
    ds->setUpdateTable(QStringLiteral("Vals"), QStringLiteral("ID"));
    ds->setIndexFieldNames(QStringLiteral("ID"));
    return ds;
}

// The values table, created and open, with a new row of key 1 pending.
std::unique_ptr<Dataset> newValuesRow(DbFixture& f)
{
    createValues(f.connection());
    auto ds = valuesTable(f);
    ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).setValue(1);
    return ds;
}

// The stored text of a timestamp as the engine gives it back.
QString storedText(DbFixture& f, qint64 id)
{
    const QString sql = currentEngine() == Engine::SQLite
                            ? QStringLiteral("SELECT Born FROM Vals WHERE ID = ?")
                            : QStringLiteral("SELECT to_char(Born, 'YYYY-MM-DD HH24:MI:SS') "
                                             "FROM Vals WHERE ID = ?");
    const QVariant value = f.connection().scalar(sql, {id});
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

QString wall(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                           : QStringLiteral("<invalid>");
}

} // namespace

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void wallClockDatesReadShowLocateAndPost_data();
    void wallClockDatesReadShowLocateAndPost();
    void dateBoxPicksADayOfAClockChange_data();
    void dateBoxPicksADayOfAClockChange();
    void integersOutOfRangeAreRefused_data();
    void integersOutOfRangeAreRefused();
    void integersReadAndCompareExactly_data();
    void integersReadAndCompareExactly();
    void lookUpTextIsComparedWhole_data();
    void lookUpTextIsComparedWhole();
    void writtenTextIsCutAtWholeCharacters_data();
    void writtenTextIsCutAtWholeCharacters();
    void exactTextsRefuseWhatWouldBeCut_data();
    void exactTextsRefuseWhatWouldBeCut();
    void nulCharacterLeavesTextOnEveryWritePath_data();
    void nulCharacterLeavesTextOnEveryWritePath();
    void nullTextIsHeldAsNull_data();
    void nullTextIsHeldAsNull();
    void postedRowShownOnlyWhenTheFilterHolds_data();
    void postedRowShownOnlyWhenTheFilterHolds();
    void otherProgramsTextsReadAsStored_data();
    void otherProgramsTextsReadAsStored();
    void otherProgramsNumberTextsReadAsNumbers_data();
    void otherProgramsNumberTextsReadAsNumbers();
    void otherProgramsDateTextsSortAndLocateAsDates();
    void otherProgramsNumbersInWholeColumnsReadAsTheyAre();
    void otherProgramsBitsReadAsTheyMean_data();
    void otherProgramsBitsReadAsTheyMean();
    void filterPassesOverATextThatIsNoNumber();
    void postedFieldHoldsWhatIsStored_data();
    void shownDateTimeReadsBackInTheWorkstationsFormat_data();
    void shownDateTimeReadsBackInTheWorkstationsFormat();
    void postedFieldHoldsWhatIsStored();
    void amountsWrittenToTheKopeck_data();
    void amountsWrittenToTheKopeck();
    void wallClockNowReadsTheLocalClock();
    void wallClockDaysAgreeWithTheCalendar();
};

// Midnights and hours that Kyiv's clocks skipped, and ordinary moments around them.
void TestValues::wallClockDatesReadShowLocateAndPost_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("shown");
    const auto at = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
    };
    QTest::newRow("1982-04-01 midnight") << at(1982, 4, 1) << "01.04.1982";
    QTest::newRow("1981-04-01 midnight") << at(1981, 4, 1) << "01.04.1981";
    QTest::newRow("1984-04-01 midnight") << at(1984, 4, 1) << "01.04.1984";
    QTest::newRow("1930-06-21 midnight") << at(1930, 6, 21) << "21.06.1930";
    QTest::newRow("2024-03-31 03:30") << at(2024, 3, 31, 3, 30) << "31.03.2024 3:30:00";
    QTest::newRow("2021-03-28 03:00") << at(2021, 3, 28, 3) << "28.03.2021 3:00:00";
    QTest::newRow("before 1970") << at(1969, 12, 31, 23, 59) << "31.12.1969 23:59:00";
    QTest::newRow("ordinary") << at(2023, 7, 14) << "14.07.2023";
    QTest::newRow("ordinary with a time") << at(2023, 7, 14, 10, 15) << "14.07.2023 10:15:00";
}

// A stored wall-clock value reads back, shows, is found and copies as it is,
// whatever the workstation's time zone.
void TestValues::wallClockDatesReadShowLocateAndPost()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, shown);
    DbFixture f;
    createValues(f.connection());
    const QString stored = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Born) VALUES (1, ?)"), {stored});
    f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Born) VALUES (2, ?)"),
                        {QStringLiteral("2000-06-15 12:00:00")});
    auto ds = valuesTable(f);
    ds->Open();
    Field& born = ds->FieldByName(QStringLiteral("Born"));
    QVERIFY(!born.IsNull());
    QCOMPARE(wall(born.AsDateTime()), wall(moment));
    QCOMPARE(born.DisplayText(), shown);
    QCOMPARE(wall(ds->valueAt(0, born.Index()).toDateTime()), wall(moment));

    // Found by the date-time, by a local one the caller built, and by the day.
    ds->Last();
    QVERIFY(ds->Locate(QStringLiteral("Born"), moment));
    QCOMPARE(ds->RecNo(), 1);
    ds->Last();
    QVERIFY(ds->Locate(QStringLiteral("Born"), QDateTime(moment.date(), moment.time())));
    QCOMPARE(ds->RecNo(), 1);
    ds->Last();
    QCOMPARE(ds->Locate(QStringLiteral("Born"), moment.date()), moment.time() == QTime(0, 0));

    // Copied into a new row and posted, it is written as it was.
    ds->First();
    const QVariant copied = born.Value();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).setValue(3);
    born.setValue(copied);
    ds->Post();
    QCOMPARE(storedText(f, 3), stored);
    QCOMPARE(wall(born.AsDateTime()), wall(moment));
    // So is a local date-time a caller builds from the day and time.
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).setValue(4);
    born.setAsDateTime(QDateTime(moment.date(), moment.time()));
    ds->Post();
    QCOMPARE(storedText(f, 4), stored);

    // Sorted in memory as the engine orders them.
    ds->sortRows([](const Dataset::FieldReader& field) { return field(QStringLiteral("Born")); });
    QStringList held = DbFixture::column(*ds, QStringLiteral("ID"));
    auto ordered = f.query(QStringLiteral("SELECT ID FROM Vals ORDER BY Born, ID"));
    QCOMPARE(held, DbFixture::column(*ordered, QStringLiteral("ID")));

    // What the field shows, plainly or by a display format, it finds and takes back.
    for (const QString& format : {QString(), QStringLiteral("dd.mm.yyyy hh:nn")}) {
        born.setDisplayFormat(format);
        ds->Locate(QStringLiteral("ID"), 1);
        const QString text = born.DisplayText();
        ds->Locate(QStringLiteral("ID"), 2);
        QVERIFY2(ds->Locate(QStringLiteral("Born"), text), qPrintable(text));
        QVERIFY(ds->FieldByName(QStringLiteral("ID")).AsInteger() != 2);
        ds->Edit();
        born.setAsString(text);
        QCOMPARE(wall(born.AsDateTime()), wall(moment));
        ds->Cancel();
    }
}

void TestValues::dateBoxPicksADayOfAClockChange_data()
{
    QTest::addColumn<QDateTime>("before");
    QTest::addColumn<QDate>("picked");
    QTest::newRow("into 1982-04-01")
        << QDateTime(QDate(1982, 3, 1), QTime(0, 0), Qt::UTC) << QDate(1982, 4, 1);
    QTest::newRow("out of 1982-04-01, time kept")
        << QDateTime(QDate(1982, 4, 1), QTime(0, 0), Qt::UTC) << QDate(1982, 5, 1);
    QTest::newRow("into 1984-04-01")
        << QDateTime(QDate(1984, 3, 1), QTime(0, 0), Qt::UTC) << QDate(1984, 4, 1);
    QTest::newRow("ordinary, time kept")
        << QDateTime(QDate(2023, 6, 1), QTime(9, 15), Qt::UTC) << QDate(2023, 7, 1);
}

// A date box shows a stored day of a clock change, and a month stepped up
// into or out of one writes that day, keeping the time of day.
void TestValues::dateBoxPicksADayOfAClockChange()
{
    QFETCH(QDateTime, before);
    QFETCH(QDate, picked);
    DbFixture f;
    createValues(f.connection());
    f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Born) VALUES (1, ?)"), {before});
    auto ds = valuesTable(f);
    ds->Open();
    DataSource source(ds.get());
    DbDateEdit box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("Born"));
    box.show();
    QCOMPARE(box.shownDate(), before.date());
    QCOMPARE(box.findChild<QLineEdit*>()->text(),
             before.date().toString(QStringLiteral("dd.MM.yyyy")));
    box.setFocus();
    box.setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.shownDate(), picked);
    QCOMPARE(ds->State(), DatasetState::Edit);
    ds->Post();
    const QDateTime written(picked, before.time(), Qt::UTC);
    QCOMPARE(storedText(f, 1), written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(box.shownDate(), picked);
}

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

void TestValues::shownDateTimeReadsBackInTheWorkstationsFormat_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"uk_UA", "hu_HU", "ko_KR", "bg_BG", "ar_EG", "hr_HR", "en_US"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// In the date format of the workstation's locale, a date-time field's own
// shown text is taken back by setAsString as the value it shows and finds
// its row by Locate, among 240 rows an hour and a quarter apart.
void TestValues::shownDateTimeReadsBackInTheWorkstationsFormat()
{
    QFETCH(QString, locale);
    const ScopedWorkstationLocale workstation(WorkstationLocale::fromLocale(QLocale(locale)));
    DbFixture f;
    createValues(f.connection());
    const QDateTime first(QDate(2023, 7, 14), QTime(0, 0), Qt::UTC);
    {
        Transaction transaction(f.connection());
        for (int id = 1; id <= 240; ++id)
            f.connection().exec(QStringLiteral("INSERT INTO Vals (ID, Born) VALUES (?, ?)"),
                                {id, first.addSecs(qint64(id) * 4500)});
        transaction.commit();
    }
    auto ds = valuesTable(f);
    ds->Open();
    Field& born = ds->FieldByName(QStringLiteral("Born"));
    for (int id : {1, 19, 120, 240}) {
        const QDateTime moment = first.addSecs(qint64(id) * 4500);
        ds->First();
        QVERIFY(ds->Locate(QStringLiteral("ID"), id));
        const QString shown = born.DisplayText();
        ds->First();
        QVERIFY2(ds->Locate(QStringLiteral("Born"), shown), qPrintable(shown));
        QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), id);
        // Taken back into another row, it writes the value it shows.
        ds->Locate(QStringLiteral("ID"), id % 240 + 1);
        ds->Edit();
        born.setAsString(shown);
        QCOMPARE(born.AsDateTime(), moment);
        ds->Post();
        QCOMPARE(f.connection()
                     .scalar(QStringLiteral("SELECT Count(*) FROM Vals WHERE Born = ?"), {moment})
                     .toInt(),
                 2);
        ds->Edit();
        born.setValue(first.addSecs(qint64(id % 240 + 1) * 4500));
        ds->Post();
    }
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

void TestValues::wallClockNowReadsTheLocalClock()
{
    for (int i = 0; i < 3000; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = WallClock::now();
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(now.timeSpec(), Qt::UTC);
        const QDateTime low = WallClock::of(before);
        const QDateTime high = WallClock::of(after);
        QVERIFY2(low <= now && now <= high, qPrintable(QStringLiteral("%1 not within %2 … %3")
                                                           .arg(now.toString(Qt::ISODateWithMs),
                                                                low.toString(Qt::ISODateWithMs),
                                                                high.toString(Qt::ISODateWithMs))));
    }
}

// Every day of years 1 to 9999, and the days around each month that do not
// exist, are numbered and refused as QDate numbers and refuses them; a value
// built from a day number reads the day and time QDate and QTime give.
void TestValues::wallClockDaysAgreeWithTheCalendar()
{
    for (int year = -1; year <= 10000; ++year)
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                const QDate date(year, month, day);
                const bool inRange = year >= 1 && year <= 9999;
                qint64 julianDay = 0;
                const bool known = WallClock::julianDayOf(year, month, day, julianDay);
                if (known != (inRange && date.isValid()) ||
                    (known && julianDay != date.toJulianDay()))
                    QFAIL(qPrintable(QStringLiteral("%1-%2-%3: %4 %5, QDate %6")
                                         .arg(year)
                                         .arg(month)
                                         .arg(day)
                                         .arg(known)
                                         .arg(julianDay)
                                         .arg(date.toJulianDay())));
            }

    const qint64 days[] = {QDate(1, 1, 1).toJulianDay(),
                           QDate(1582, 10, 15).toJulianDay(),
                           QDate(1969, 12, 31).toJulianDay(),
                           QDate(1970, 1, 1).toJulianDay(),
                           QDate(1982, 4, 1).toJulianDay(),
                           QDate(2038, 1, 19).toJulianDay(),
                           QDate(9999, 12, 31).toJulianDay(),
                           -200000000,
                           400000000};
    for (const qint64 day : days)
        for (const int msecs : {0, 1, 3 * 3600000 + 30 * 60000, 86399999}) {
            const QDateTime expected(QDate::fromJulianDay(day),
                                     QTime::fromMSecsSinceStartOfDay(msecs), Qt::UTC);
            const QDateTime built = WallClock::fromJulianDay(day, msecs);
            QCOMPARE(built.timeSpec(), Qt::UTC);
            QCOMPARE(built.date(), expected.date());
            QCOMPARE(built.time(), expected.time());
        }
}

VORN_DB_TEST_MAIN(TestValues)

#include "tst_values.moc"
