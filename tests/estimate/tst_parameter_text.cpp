// How the parameter editor shows, reads back and offers parameter values by
// the format of their kind, and the price offers of its header.
#include "support/TestSupport.h"

#include "estimate/ParameterText.h"

#include "platform/text/WorkstationLocale.h"

#include <QTest>

using namespace estimate;
using namespace estimate::parameters;

// Qt test class. Each `_data` slot fills the rows that its slot of the same name reads with
// QFETCH.
class TestParameterText : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function. It fixes the locale so that the decimal comma and the words
    // "так"/"ні" in the expected texts hold on any machine.
    void init() { WorkstationLocale::setCurrent(WorkstationLocale::ukrainian()); }

    void shown_data();
    void shown();
    void stored_data();
    void stored();
    void offers();
    void prices();
};

// Each row gives a format, a stored value, an option-list text and the text the editor must show.
// An invalid QVariant (`none`) stands for an empty value.
void TestParameterText::shown_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    const QVariant none;
    QTest::newRow("logical yes") << 2 << QVariant(1.0) << ""
                                 << "так";
    QTest::newRow("logical no") << 2 << QVariant(0.0) << ""
                                << "ні";
    QTest::newRow("category") << 4 << QVariant(3.0) << ""
                              << "III";
    QTest::newRow("class") << 6 << QVariant(2.0) << ""
                           << "II";
    QTest::newRow("class out of range") << 6 << QVariant(7.0) << ""
                                        << "7";
    // Traverse accuracy is shown with its "1:" prefix. A scale of the same number (next row) is
    // shown bare, although its offers and stored text accept "1:".
    QTest::newRow("traverse accuracy") << 7 << QVariant(2000.0) << ""
                                       << "1:2000";
    QTest::newRow("scale shown plain") << 5 << QVariant(2000.0) << ""
                                       << "2000";
    // Rounds to four decimals: 2.123456 becomes 2.1235, printed with a comma.
    QTest::newRow("area to four decimals") << 9 << QVariant(2.123456) << ""
                                           << "2,1235";
    QTest::newRow("percent") << 16 << QVariant(30.0) << ""
                             << "30%";
    QTest::newRow("number") << 0 << QVariant(12.5) << ""
                            << "12,5";
    // 0.1 + 0.2 is not exactly 0.3 as a double. The expected "0,3" requires that residue not to be
    // printed.
    QTest::newRow("binary residue") << 0 << QVariant(0.1 + 0.2) << ""
                                    << "0,3";
    QTest::newRow("empty value") << 0 << none << ""
                                 << "";
    // When the list has a line beginning with the value, the whole line is shown, without its CR
    // LF ending.
    QTest::newRow("list line wins") << 1 << QVariant(3.0) << "1 один\r\n3 три дерева\r\n"
                                    << "3 три дерева";
    // Value 1 picks "10 десять", the first line that begins with the digits. The later "1 один" is
    // never reached, so the match is by prefix and the first match wins.
    QTest::newRow("first line beginning with the number")
        << 1 << QVariant(1.0) << "10 десять\n1 один"
        << "10 десять";
    // No list line begins with 2, so the format's own text is shown: category 2 becomes "II".
    QTest::newRow("list without the value") << 4 << QVariant(2.0) << "1 перша"
                                            << "II";
}

void TestParameterText::shown()
{
    QFETCH(int, format);
    QFETCH(QVariant, value);
    QFETCH(QString, list);
    QFETCH(QString, text);
    const OptReal v = value.isValid() ? OptReal(value.toDouble()) : std::nullopt;
    QCOMPARE(valueText(format, v, list), text);
}

// Rows give the text typed in the editor and the value `storedValue` must return. An invalid
// QVariant means no value at all.
void TestParameterText::stored_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    const QVariant none;
    // Only the leading number is kept; the words after it are ignored.
    QTest::newRow("number with a description") << 1 << "3 описание" << QVariant(3.0);
    QTest::newRow("scale 1:2000") << 5 << "1:2000" << QVariant(2000.0);
    // The bare "2000" that `shown` prints for a scale reads back to the same value, so a shown
    // scale can be stored again unchanged.
    QTest::newRow("scale as shown") << 5 << "2000" << QVariant(2000.0);
    QTest::newRow("traverse accuracy") << 7 << "1:3000" << QVariant(3000.0);
    QTest::newRow("category II") << 4 << "II" << QVariant(2.0);
    // The leading Roman numeral is read and the name after it is ignored.
    QTest::newRow("category with its name") << 4 << "II категорія складності" << QVariant(2.0);
    QTest::newRow("class IV") << 6 << "IV" << QVariant(4.0);
    QTest::newRow("percent") << 16 << "30%" << QVariant(30.0);
    // Logical words are matched regardless of case.
    QTest::newRow("logical in capitals") << 2 << "ТАК" << QVariant(1.0);
    QTest::newRow("logical no") << 2 << "ні" << QVariant(0.0);
    QTest::newRow("decimal comma") << 9 << "2,5" << QVariant(2.5);
    // Both the comma and the point are accepted as decimal separator under the Ukrainian locale.
    QTest::newRow("decimal point") << 9 << "2.5" << QVariant(2.5);
    QTest::newRow("integer format") << 14 << "4" << QVariant(4.0);
    // Non-empty text that is not a number stores 0, not an empty value.
    QTest::newRow("not a number") << 0 << "абв" << QVariant(0.0);
    // Text of only spaces stores no value.
    QTest::newRow("empty stays empty") << 0 << "  " << none;
    // Here the typed "5" is ignored and the third argument of `storedValue` (77.0 in `stored`)
    // comes back.
    QTest::newRow("estimate sum kept") << 17 << "5" << QVariant(77.0);
}

void TestParameterText::stored()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    // Every row gets 77.0 as the third argument; only the format 17 row expects it back.
    const OptReal got = storedValue(format, text, 77.0);
    // Presence is compared first, so the dereference below happens only when a value came back.
    QCOMPARE(got.has_value(), value.isValid());
    if (got)
        QCOMPARE(*got, value.toDouble());
}

void TestParameterText::offers()
{
    QCOMPARE(formatOffers(2), (QStringList{"так", "ні"}));
    // Scale offers are ten texts, the third being "1:2000".
    QCOMPARE(formatOffers(5).value(2), QStringLiteral("1:2000"));
    QCOMPARE(formatOffers(5).size(), 10);
    QCOMPARE(formatOffers(6), (QStringList{"I", "II", "III", "IV"}));
    // Eleven percent offers.
    QCOMPARE(formatOffers(16).size(), 11);
    // A plain number has no offers.
    QCOMPARE(formatOffers(0), QStringList());
    QCOMPARE(storedCoefficient("1,25"), OptReal(1.25));
    // An empty coefficient gives no value.
    QCOMPARE(storedCoefficient(""), OptReal());
    // Each line is trimmed and blank lines are dropped, whether they end in CR LF or LF.
    QCOMPARE(listLines(" a \r\n\r\n b\n"), (QStringList{"a", "b"}));
}

void TestParameterText::prices()
{
    // Six offers for 1234.565. The first drops the fraction (1234). The next two take that to tens
    // (1230) and hundreds (1200). The last three give the value to whole units (1235), tenths
    // (1234.6) and hundredths (1234.56). Each is printed with two decimals and a decimal comma.
    QCOMPARE(priceOffers(1234.565),
             (QStringList{"1234,00", "1230,00", "1200,00", "1235,00", "1234,60", "1234,56"}));
    // A half goes to the even neighbour.
    QCOMPARE(priceOffers(2.5).value(3), QStringLiteral("2,00"));
    // Rounding to whole units sends a half to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    QCOMPARE(priceOffers(3.5).value(3), QStringLiteral("4,00"));
}

VORN_TEST_MAIN(TestParameterText)
#include "tst_parameter_text.moc"
