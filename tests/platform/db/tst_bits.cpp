// Bits another program writes after the lists are open (-1, its True; 2;
// 65535 where SQLite keeps it) read as True on every path once the rows are
// read again: the value, the text, the check box, the grid, Locate, the
// filter and the order held in memory. Both engines.
#include "DbFixture.h"

#include "platform/db/Transaction.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbCheckBox.h"

using TestSupport::currentEngine;

class TestBits : public QObject
{
    Q_OBJECT
private slots:
    void bitsWrittenLaterReadAsTheyMean_data();
    void bitsWrittenLaterReadAsTheyMean();
};

void TestBits::bitsWrittenLaterReadAsTheyMean_data()
{
    QTest::addColumn<QVariant>("written"); // what the other program writes
    QTest::addColumn<QVariant>("read");    // what the field reads: 1, 0 or Null
    QTest::newRow("-1") << QVariant(-1) << QVariant(1);
    QTest::newRow("2") << QVariant(2) << QVariant(1);
    QTest::newRow("65535 (32767 on PostgreSQL)") << QVariant(65535) << QVariant(1);
    QTest::newRow("1") << QVariant(1) << QVariant(1);
    QTest::newRow("0") << QVariant(0) << QVariant(0);
    QTest::newRow("Null") << QVariant() << QVariant();
}

void TestBits::bitsWrittenLaterReadAsTheyMean()
{
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    if (currentEngine() == Engine::PostgreSQL && written.toInt() == 65535)
        written = 32767; // the largest a smallint holds there
    DbFixture f;
    Connection& c = f.connection();
    constexpr int kRows = 300;
    {
        Transaction transaction(c);
        for (int i = 0; i < kRows; ++i)
            c.exec(QStringLiteral("INSERT INTO People (Family, fDelete) VALUES (?, ?)"),
                   {QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                    i >= 200 && i % 3 == 0 ? 1 : 0});
        transaction.commit();
    }
    auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    people->Open();
    DataSource source(people.get());
    DbCheckBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("fDelete"));
    DatasetModel model;
    model.setDataSource(&source);

    // Another workstation's program writes the bit of P151 (a False row) as
    // it writes True; the list is read again.
    const std::unique_ptr<Connection> other = f.db.connect();
    other->exec(QStringLiteral("UPDATE People SET fDelete = %1 WHERE Family = 'P151'")
                    .arg(written.isNull() ? QStringLiteral("NULL") : written.toString()));
    people->Refresh();

    const bool isTrue = !read.isNull() && read.toInt() == 1;
    QVERIFY(people->Locate(QStringLiteral("Family"), QStringLiteral("P151")));
    Field& bit = people->FieldByName(QStringLiteral("fDelete"));
    QCOMPARE(bit.Value(), read);
    QCOMPARE(bit.AsBoolean(), isTrue);
    QCOMPARE(bit.DisplayText(), read.isNull() ? QString()
                                : isTrue      ? QStringLiteral("True")
                                              : QStringLiteral("False"));
    QCOMPARE(box.isChecked(), isTrue);
    const int row = model.currentRow();
    QCOMPARE(model.value(row, QStringLiteral("fDelete")), read);

    // Locate by the bit's True finds it before the Trues of later rows.
    const int trues = 33 + (isTrue ? 1 : 0); // P201, P204 ... P299
    const QString firstTrue = isTrue ? QStringLiteral("P151") : QStringLiteral("P201");
    QVERIFY(people->Locate(QStringLiteral("fDelete"), 1));
    QCOMPARE(people->FieldByName(QStringLiteral("Family")).AsString(), firstTrue);
    QCOMPARE(bit.Value(), QVariant(1));
    QCOMPARE(
        people->Locate(QStringLiteral("Family;fDelete"), QVariantList{QStringLiteral("P151"), 1}),
        isTrue);

    // A filter and an order held in memory: the row stands with the Trues.
    people->setFilter(QStringLiteral("fDelete = 1"));
    people->setFiltered(true);
    QCOMPARE(people->RecordCount(), trues);
    people->setFiltered(false);
    people->sortRows(
        {{[](const Dataset::FieldReader& field) { return field("fDelete"); }, true, std::nullopt},
         {[](const Dataset::FieldReader& field) { return field("Family"); }, false, std::nullopt}});
    QStringList firsts;
    people->First();
    for (int i = 0; i < trues; ++i, people->Next())
        firsts.append(people->FieldByName(QStringLiteral("Family")).AsString());
    QCOMPARE(firsts.contains(QStringLiteral("P151")), isTrue);
    QCOMPARE(firsts.first(), firstTrue);
}

VORN_DB_TEST_MAIN(TestBits)

#include "tst_bits.moc"
