#include "tst_values.h"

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

void TestValues::boundDatesAreStoredAsTheyRead_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("stored");
    QTest::newRow("local, to the second")
        << QDateTime(QDate(2023, 7, 14), QTime(10, 15, 30, 250)) << "2023-07-14 10:15:30";
    QTest::newRow("UTC") << QDateTime(QDate(2008, 3, 8), QTime(14, 30), Qt::UTC)
                         << "2008-03-08 14:30:00";
    QTest::newRow("first year") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << "0001-01-01 00:00:00";
    QTest::newRow("last second") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))
                                 << "9999-12-31 23:59:59";
    QTest::newRow("no date") << QDateTime() << "<null>";
}

// A date and time written as a value is stored as its wall clock reads, to
// the second, alone in its row and after a long text alike; one that is no
// date is stored as Null.
void TestValues::boundDatesAreStoredAsTheyRead()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, stored);
    DbFixture f;
    createValues(f.connection());
    const QString insert = QStringLiteral("INSERT INTO Vals (ID, Note, Born) VALUES (?, ?, ?)");
    const QString notes[] = {QString(), QString(1360, QChar(u'€')), QString(20000, QChar(u'я'))};
    for (int id = 1; id <= 3; ++id)
        f.connection().exec(insert, {id, notes[id - 1], moment});
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(storedText(f, id), stored);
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
