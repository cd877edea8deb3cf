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
