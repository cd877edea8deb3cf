#include "support/TestSupport.h"

#include "platform/db/PackedRow.h"
#include "platform/text/WallClock.h"

#include <QDateTime>

class TestPackedRow : public QObject
{
    Q_OBJECT

private slots:
    void valuesComeBackAsStored_data();
    void valuesComeBackAsStored();
    void textsFromTheReaderAndOddPositions();
    void arenaKeepsRowsOfAnySize();
    void rowsPackedInPlaceAcrossBlocks();
    void blocksMappedAheadServeRowsOfEverySize_data();
    void blocksMappedAheadServeRowsOfEverySize();
    void arenasEndingWhileTheirNextBlockIsMapped();
    void clearedArenaTakesRowsAgain_data();
    void clearedArenaTakesRowsAgain();
    void valuesReplacedWhilePacked();
};

void TestPackedRow::valuesComeBackAsStored_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 7));
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("int") << QVariant(-42) << QVariant(qint64(-42));
    QTest::newRow("large int") << QVariant(Q_INT64_C(4800000000123))
                               << QVariant(Q_INT64_C(4800000000123));
    QTest::newRow("float") << QVariant(1234.5) << QVariant(1234.5);
    QTest::newRow("text") << QVariant(QString("Дем'ян ґ")) << QVariant(QString("Дем'ян ґ"));
    QTest::newRow("empty text") << QVariant(QString("")) << QVariant(QString(""));
    // A date-time comes back as its wall-clock value, whatever its zone was.
    QTest::newRow("date-time") << QVariant(moment) << QVariant(WallClock::of(moment));
    QTest::newRow("date-time in UTC")
        << QVariant(WallClock::of(moment)) << QVariant(WallClock::of(moment));
    QTest::newRow("date") << QVariant(QDate(2001, 1, 2))
                          << QVariant(WallClock::of(QDate(2001, 1, 2)));
    QTest::newRow("boolean") << QVariant(true) << QVariant(true);
    QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3))
                           << QVariant(QByteArray("\0\1\2", 3));
}

void TestPackedRow::valuesComeBackAsStored()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Between two other values, so that the cell starts at an odd and an even place.
    for (const QVariant& before : {QVariant(true), QVariant(7)}) {
        const QByteArray row = PackedRow::pack({before, value, QString("кінець")}, 3);
        QCOMPARE(PackedRow::columnCount(row), 3);
        const QVariant actual = PackedRow::value(row, 1);
        QCOMPARE(actual.isNull(), expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(actual.typeId(), expected.typeId());
            QCOMPARE(actual, expected);
        }
        QCOMPARE(PackedRow::value(row, 2), QVariant(QString("кінець")));
        QVERIFY(PackedRow::value(row, 3).isNull());
    }
}

void TestPackedRow::textsFromTheReaderAndOddPositions()
{
    RowPacker packer;
    packer.begin(4);
    packer.addUtf8("Єрмак", qsizetype(qstrlen("Єрмак")));
    packer.addDateTime(QDate(2024, 1, 31).toJulianDay(), 3600 * 1000);
    const QString wide = QStringLiteral("Іванов");
    packer.addText(reinterpret_cast<const char16_t*>(wide.utf16()), wide.size());
    const QByteArray row = packer.finish(); // the fourth is left null
    QCOMPARE(PackedRow::value(row, 0), QVariant(QString("Єрмак")));
    QCOMPARE(PackedRow::value(row, 1), QVariant(WallClock::of(QDate(2024, 1, 31), QTime(1, 0))));
    QCOMPARE(PackedRow::value(row, 2), QVariant(wide));
    QVERIFY(PackedRow::value(row, 3).isNull());
}

void TestPackedRow::arenaKeepsRowsOfAnySize()
{
    RowArena arena;
    const QString memo(5'000'000, u'ї'); // larger than one block
    const QByteArray big = PackedRow::pack({1, memo}, 2);
    const QByteArray small = PackedRow::pack({2, QString("мала")}, 2);
    const QByteArrayView first = arena.store(small.constData(), small.size());
    const QByteArrayView second = arena.store(big.constData(), big.size());
    const QByteArrayView third = arena.store(small.constData(), small.size());
    QCOMPARE(PackedRow::value(first, 1), QVariant(QString("мала")));
    QCOMPARE(PackedRow::value(second, 1).toString().size(), memo.size());
    QCOMPARE(PackedRow::value(third, 0), QVariant(qint64(2)));
    QCOMPARE(quintptr(first.data()) % 8, quintptr(0));
    QCOMPARE(quintptr(third.data()) % 8, quintptr(0));
}

// Rows written straight into an arena, many small ones and a few larger
// than a block among them, move to a new block whole and read back as packed.
void TestPackedRow::rowsPackedInPlaceAcrossBlocks()
{
    RowArena arena;
    RowPacker packer(&arena);
    const auto text = [](int i) {
        return QString(i % 997 == 0 ? 300'000 + i : i % 50, QChar(u'а' + i % 32));
    };
    std::vector<QByteArrayView> rows;
    for (int i = 0; i < 20000; ++i) {
        packer.begin(5);
        packer.addInteger(i);
        const QByteArray utf8 = text(i).toUtf8();
        packer.addUtf8(utf8.constData(), utf8.size());
        if (i % 3 == 0)
            packer.addNull();
        else
            packer.addFloat(i / 4.0);
        packer.addDateTime(QDate(2024, 1, 1).toJulianDay() + i % 400, i % 86'400'000);
        rows.push_back(packer.finishInto(arena)); // the fifth is left null
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const QByteArrayView row = rows[size_t(i)];
        QCOMPARE(quintptr(row.data()) % 8, quintptr(0));
        QCOMPARE(PackedRow::columnCount(row), 5);
        QCOMPARE(PackedRow::value(row, 0), QVariant(qint64(i)));
        QCOMPARE(PackedRow::value(row, 1).toString(), text(i));
        QCOMPARE(PackedRow::value(row, 2), i % 3 == 0 ? QVariant() : QVariant(i / 4.0));
        const PackedRow::Cell moment = PackedRow::cell(row, 3);
        QCOMPARE(moment.kind, PackedRow::Cell::DateTime);
        QCOMPARE(moment.julianDay(), QDate(2024, 1, 1).toJulianDay() + i % 400);
        QCOMPARE(moment.msecsOfDay(), i % 86'400'000);
        QCOMPARE(PackedRow::cell(row, 4).kind, PackedRow::Cell::Null);
    }
}

void TestPackedRow::blocksMappedAheadServeRowsOfEverySize_data()
{
    QTest::addColumn<QList<int>>("bigRows"); // row number -> megabytes of its text
    QTest::addColumn<int>("rows");
    QTest::newRow("small rows only") << QList<int>{} << 120000;
    // Larger than the block being mapped ahead, and larger than a full block.
    QTest::newRow("a 5 MB row while blocks are small") << QList<int>{5000, 5} << 60000;
    QTest::newRow("a 9 MB row among full blocks") << QList<int>{50000, 9} << 120000;
    QTest::newRow("two large rows in a row") << QList<int>{40000, 6, 40001, 12} << 90000;
    QTest::newRow("the snapshot ends on a large row") << QList<int>{29999, 7} << 30000;
}

// Blocks mapped ahead on another thread: each row, small or larger than the
// block waiting, lands whole; the snapshot ends with a block waiting, is
// read again in a second arena from the pooled blocks, and frees cleanly.
void TestPackedRow::blocksMappedAheadServeRowsOfEverySize()
{
    QFETCH(QList<int>, bigRows);
    QFETCH(int, rows);
    const auto text = [&bigRows](int i) {
        for (qsizetype at = 0; at + 1 < bigRows.size(); at += 2)
            if (bigRows[at] == i)
                return QByteArray(bigRows[at + 1] << 20, char('a' + i % 26));
        return QByteArray(40 + i % 200, char('a' + i % 26));
    };
    for (int pass = 0; pass < 2; ++pass) {
        RowArena arena;
        std::vector<QByteArrayView> written;
        {
            RowPacker packer(&arena);
            for (int i = 0; i < rows; ++i) {
                packer.begin(3);
                packer.addInteger(i);
                const QByteArray utf8 = text(i);
                packer.addUtf8(utf8.constData(), utf8.size());
                packer.addFloat(i * 0.5);
                written.push_back(packer.finishInto(arena));
            }
        }
        for (int i = 0; i < rows; ++i) {
            const QByteArrayView row = written[size_t(i)];
            QCOMPARE(PackedRow::value(row, 0), QVariant(qint64(i)));
            const PackedRow::Cell stored = PackedRow::cell(row, 1);
            QCOMPARE(QByteArrayView(stored.data, stored.size), QByteArrayView(text(i)));
            QCOMPARE(PackedRow::value(row, 2), QVariant(i * 0.5));
        }
        // A row stored after the bulk read, as a post stores it.
        const QByteArray posted = PackedRow::pack({rows, QString("після")}, 2);
        QCOMPARE(PackedRow::value(arena.store(posted.constData(), posted.size()), 1),
                 QVariant(QString("після")));
    }
}

// Snapshots that end just after their next block began to be mapped on
// another thread, one after another: each ends without that block, which
// joins the pool once mapped; later snapshots read whole from pooled and
// fresh blocks alike, and everything frees cleanly.
void TestPackedRow::arenasEndingWhileTheirNextBlockIsMapped()
{
    const QByteArray text(200, 'x');
    const auto fill = [&text](RowArena& arena, int rows, std::vector<QByteArrayView>* written) {
        RowPacker packer(&arena);
        for (int i = 0; i < rows; ++i) {
            packer.begin(2);
            packer.addInteger(i);
            packer.addUtf8(text.constData(), text.size());
            const QByteArrayView row = packer.finishInto(arena);
            if (written)
                written->push_back(row);
        }
    };
    // About 14 MB of rows: past the first full-size block, so the next is being mapped.
    constexpr int pastFirstFullBlock = 60000;
    for (int snapshot = 0; snapshot < 12; ++snapshot) {
        RowArena arena;
        fill(arena, pastFirstFullBlock, nullptr);
    }
    for (int snapshot = 0; snapshot < 3; ++snapshot) {
        RowArena arena;
        std::vector<QByteArrayView> written;
        fill(arena, 4 * pastFirstFullBlock, &written);
        for (int i = 0; i < int(written.size()); i += 997) {
            QCOMPARE(PackedRow::value(written[size_t(i)], 0), QVariant(qint64(i)));
            QCOMPARE(PackedRow::value(written[size_t(i)], 1).toString(), QString(text));
        }
    }
}

void TestPackedRow::clearedArenaTakesRowsAgain_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("textSize");
    QTest::newRow("never used") << 0 << 10;
    QTest::newRow("one row") << 1 << 10;
    QTest::newRow("several small blocks") << 2000 << 100;
    QTest::newRow("a row larger than a block") << 1 << 5'000'000;
    // About 14 MB: past the first full-size block, with the next one being mapped.
    QTest::newRow("a block mapped ahead") << 60000 << 200;
}

// An arena emptied keeps at most a small first block and takes rows again,
// stored whole and written in place, in every state its blocks were left.
void TestPackedRow::clearedArenaTakesRowsAgain()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, textSize);
    RowArena arena;
    const QByteArray before(textSize, 'x');
    {
        RowPacker packer(&arena);
        for (int i = 0; i < rowsBefore; ++i) {
            packer.begin(2);
            packer.addInteger(i);
            packer.addUtf8(before.constData(), before.size());
            packer.finishInto(arena);
        }
    }
    for (int round = 0; round < 3; ++round) {
        arena.clear();
        std::vector<QByteArrayView> rows;
        RowPacker packer(&arena);
        for (int i = 0; i < 3000; ++i) {
            const QString text = QString(i % 40, QChar(u'а' + (i + round) % 32));
            if (i % 2 == 0) {
                const QByteArray packed = PackedRow::pack({i, text}, 2);
                rows.push_back(arena.store(packed.constData(), packed.size()));
            } else {
                packer.begin(2);
                packer.addInteger(i);
                const QByteArray utf8 = text.toUtf8();
                packer.addUtf8(utf8.constData(), utf8.size());
                rows.push_back(packer.finishInto(arena));
            }
        }
        for (int i = 0; i < int(rows.size()); ++i) {
            QCOMPARE(quintptr(rows[size_t(i)].data()) % 8, quintptr(0));
            QCOMPARE(PackedRow::value(rows[size_t(i)], 0), QVariant(qint64(i)));
            QCOMPARE(PackedRow::value(rows[size_t(i)], 1).toString(),
                     QString(i % 40, QChar(u'а' + (i + round) % 32)));
        }
    }
}

// Values given beside the row stand for its own in their columns, the first
// and the last included; the rest, and the columns past the values, as given.
void TestPackedRow::valuesReplacedWhilePacked()
{
    const QVariantList values{1, QString("а"), 2.5, QVariant(), QString("б")};
    const std::pair<int, QVariant> replaced[] = {
        {0, 7},
        {2, QVariant()},
        {3, QString("в")},
        {4, QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::UTC)}};
    RowArena arena;
    const QByteArrayView row = PackedRow::packInto(values, 6, arena, replaced);
    QCOMPARE(PackedRow::columnCount(row), 6);
    const QVariantList expected{7,
                                QString("а"),
                                QVariant(),
                                QString("в"),
                                QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::UTC),
                                QVariant()};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(PackedRow::value(row, column), expected[column]);
    const QByteArrayView plain = PackedRow::packInto(values, 5, arena);
    for (int column = 0; column < 5; ++column)
        QCOMPARE(PackedRow::value(plain, column), values[column]);
}

VORN_TEST_MAIN(TestPackedRow)
#include "tst_packedrow.moc"
