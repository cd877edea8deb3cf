#include "tst_imports.h"

#include "HandMadeWorkbook.h"

#include <cstring>

// A date-time cell whose time the workstation's clock skipped (the hour of
// the spring change, a midnight of 1981 in Kyiv) reads as the date and time
// it holds, not as an empty cell.
void TestImports::workbookTimesInAnHourClocksSkipped()
{
    const TestSupport::ScopedTimeZone kyiv("Europe/Kyiv");

    const auto u16 = [](int value) { return QByteArray(1, char(value)) + char(value >> 8); };
    // A number in the first column of the row, in cell style 0.
    const auto number = [&](int row, double value) {
        char bits[8];
        std::memcpy(bits, &value, sizeof bits);
        return HandMadeWorkbook::record(0x0203, u16(row) + u16(0) + u16(0) + QByteArray(bits, 8));
    };
    const auto serial = [](QDate date, QTime time) {
        return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
    };
    // Cell style 0 shows a date and a time of day (built-in format 22).
    const QByteArray style = HandMadeWorkbook::record(0x00E0, u16(0) + u16(22) + QByteArray(16, 0));
    const QByteArray cells = number(0, serial(QDate(2024, 3, 31), QTime(3, 30))) +
                             number(1, serial(QDate(1981, 4, 1), QTime(0, 30))) +
                             number(2, serial(QDate(2024, 3, 31), QTime(4, 30)));
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("skipped.xls"));
    QVERIFY(HandMadeWorkbook::write(path, HandMadeWorkbook::stream(cells, style)));
    const ScopedWorkstationLocale ukrainian(WorkstationLocale::ukrainian());
    const std::unique_ptr<XlsSheet> sheet = XlsSheet::open(path);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("31.03.2024 3:30:00"));
    QCOMPARE(sheet->text(2, 1), QStringLiteral("01.04.1981 0:30:00"));
    QCOMPARE(sheet->text(3, 1), QStringLiteral("31.03.2024 4:30:00"));
}

// A firm met again by its code takes the VAT number of its latest row; a
// row without one leaves it none, as a firm the journal held before the
// import without one. The firm list holds what the database holds.
void TestImports::firmsMetAgainTakeTheRowsVatNumber_data()
{
    QTest::addColumn<bool>("heldBefore");  // the journal held the firm, without a VAT number
    QTest::addColumn<QStringList>("vats"); // the firm's VAT cell, row by row
    const QString one = QStringLiteral("123456789012"), other = QStringLiteral("210987654321");
    QTest::newRow("the same again") << false << QStringList{one, one, one};
    QTest::newRow("another") << false << QStringList{one, other};
    QTest::newRow("back to the first") << false << QStringList{one, other, one};
    QTest::newRow("then none") << false << QStringList{one, QString()};
    QTest::newRow("none, then one") << false << QStringList{QString(), one};
    QTest::newRow("none twice") << false << QStringList{QString(), QString()};
    QTest::newRow("held, none") << true << QStringList{QString()};
    QTest::newRow("held, then one") << true << QStringList{one, one};
}

void TestImports::firmsMetAgainTakeTheRowsVatNumber()
{
    QFETCH(bool, heldBefore);
    QFETCH(QStringList, vats);
    JournalFixture f;
    const QString code = QStringLiteral("12345678");
    if (heldBefore)
        f.addFirm(QStringLiteral("ТОВ \"Геодезія\""), code);
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < vats.size(); ++i)
        rows.append(sheetRow(
            QStringLiteral("Ф-%1").arg(i + 1), d(2008, 3, 5 + int(i)),
            QStringLiteral("ТОВ \"Геодезія\""), code, vats.at(i), QStringLiteral("директор"),
            QStringLiteral("Коваль%1 Олег Іванович").arg(i), {}, 1000, 0, {}, 0, 4));
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("firms.xls"));
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
    Window w(f);
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    QVERIFY(dialogs->finished());
    QCOMPARE(numbers(f).size(), vats.size());
    QCOMPARE(f.value(QStringLiteral("SELECT Count(*) FROM Firm WHERE ID_Code = ?"), {code}).toInt(),
             1);
    const int firm =
        f.value(QStringLiteral("SELECT ID_Firm FROM Firm WHERE ID_Code = ?"), {code}).toInt();
    const QVariant stored = field(f, "Firm", "ID_Taxpdv", "ID_Firm", firm);
    QCOMPARE(JournalFixture::text(stored), vats.last());
    Dataset& list = *f.dm1->QbFirm;
    QVERIFY(list.Locate(QStringLiteral("ID_Firm"), firm));
    QCOMPARE(list.FieldByName(QStringLiteral("ID_Taxpdv")).Value().isNull(), stored.isNull());
    QCOMPARE(list.FieldByName(QStringLiteral("ID_Taxpdv")).AsString(), stored.toString());
}
