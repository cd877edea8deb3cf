/*
 * Checks two PartyRules functions row by row through QTest data tables. birthDateFromTaxCode reads
 * a birth date from a tax code against a given today. assembleAddress joins address parts into one
 * comma-separated line. Each test slot fetches its row and compares the result; the birth-date
 * slot also sorts refusals into conversion errors and other application errors.
 */
#include "support/TestSupport.h"

#include "data/PartyRules.h"
#include "platform/text/AppError.h"

#include <QTest>

using PartyRules::AddressParts;

// Registers AddressParts as a Qt meta-type, so address_data can declare it as a QTest column and
// address can QFETCH it.
Q_DECLARE_METATYPE(AddressParts)

class TestPartyRules : public QObject
{
    Q_OBJECT
private slots:
    void birthDate_data();
    void birthDate();
    void address_data();
    void address();
};

// The first five digits count days from 1 January 1900 (day 1).
void TestPartyRules::birthDate_data()
{
    QTest::addColumn<QString>("taxCode");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("born"); // invalid: refused
    // Marks rows whose code does not start with five digits; those must end in ConversionError
    // rather than a refused date.
    QTest::addColumn<bool>("notANumber");
    const QDate today(2024, 5, 20);
    // Day 30000 is 29999 days after 1 January 1900, which gives 19 February 1982; the digits after
    // the fifth are not read.
    QTest::newRow("30000") << "3000012345" << today << QDate(1982, 2, 19) << false;
    QTest::newRow("day one") << "0000100000" << today << QDate(1900, 1, 1) << false;
    // 1900 is not a leap year, so day 59 is 28 February and day 60 is 1 March.
    QTest::newRow("over a leap day") << "0006000000" << today << QDate(1900, 3, 1) << false;
    QTest::newRow("leap day 2000") << "3658400000" << today << QDate(2000, 2, 29) << false;
    QTest::newRow("five digits only") << "31234" << today << QDate(1985, 7, 7) << false;
    QTest::newRow("blanks around") << "  3000012345 " << today << QDate(1982, 2, 19) << false;
    // With today at day 45431, that day is accepted and day 45432 is refused as later than today;
    // day 0 and 99999 are refused too.
    QTest::newRow("born today") << "4543100000" << today << today << false;
    QTest::newRow("tomorrow") << "4543200000" << today << QDate() << false;
    QTest::newRow("day zero") << "0000012345" << today << QDate() << false;
    QTest::newRow("99999: the 22nd century") << "9999912345" << today << QDate() << false;
    QTest::newRow("a letter") << "30a0012345" << today << QDate() << true;
    QTest::newRow("a sign") << "+300012345" << today << QDate() << true;
    QTest::newRow("a blank inside") << "300 012345" << today << QDate() << true;
    QTest::newRow("four digits") << "3000" << today << QDate() << true;
}

void TestPartyRules::birthDate()
{
    QFETCH(QString, taxCode);
    QFETCH(QDate, today);
    QFETCH(QDate, born);
    QFETCH(bool, notANumber);
    // A returned date must match and be valid; a refused code must throw rather than return an
    // invalid date.
    try {
        QCOMPARE(PartyRules::birthDateFromTaxCode(taxCode, today), born);
        QVERIFY(born.isValid());
    } catch (const ConversionError&) {
        QVERIFY(notANumber);
    } catch (const AppError& e) {
        // Other errors are allowed only for rows with digits and no expected date, and their text
        // must quote the code without its surrounding blanks.
        QVERIFY2(!notANumber && !born.isValid(), qPrintable(e.text()));
        QVERIFY(e.text().contains(taxCode.trimmed()));
    }
}

void TestPartyRules::address_data()
{
    QTest::addColumn<AddressParts>("parts");
    QTest::addColumn<QString>("address");
    const AddressParts settlement{QStringLiteral("село Кучаків"),
                                  QStringLiteral("Київська область"),
                                  QStringLiteral("Бориспільський район"),
                                  QStringLiteral("село Кучаків"),
                                  QStringLiteral("вул. Лісова"),
                                  QStringLiteral("5"),
                                  QStringLiteral("2"),
                                  QStringLiteral("7")};
    QTest::newRow("settlement, street, house, block, flat")
        << settlement
        << "Київська область, Бориспільський район, село Кучаків, вул. Лісова, буд. 5, корп. 2, "
           "кв. 7";
    // A block of blanks counts as absent, and an empty flat is left out together with its "кв."
    // label.
    AddressParts noBlock = settlement;
    noBlock.block = QStringLiteral("  ");
    noBlock.flat.clear();
    QTest::newRow("blank block, no flat")
        << noBlock << "Київська область, Бориспільський район, село Кучаків, вул. Лісова, буд. 5";
    AddressParts district = settlement;
    district.codeName = QStringLiteral("Бориспільський район");
    district.place.clear();
    district.street.clear();
    // With no place, the region and district are left out too, and the code's own name leads the
    // line.
    QTest::newRow("no settlement: the code's own name")
        << district << "Бориспільський район, буд. 5, корп. 2, кв. 7";
    AddressParts nothingKnown;
    nothingKnown.street = QStringLiteral(" вул. Садова ");
    nothingKnown.flat = QStringLiteral("12");
    // Without a code the line starts at the street, trimmed of its blanks.
    QTest::newRow("no code: the street first") << nothingKnown << "вул. Садова, кв. 12";
    AddressParts houseOnly;
    houseOnly.house = QStringLiteral("1а");
    QTest::newRow("the house alone") << houseOnly << "буд. 1а";
    // No parts at all give an empty string, not a lone separator.
    QTest::newRow("nothing") << AddressParts{} << "";
}

void TestPartyRules::address()
{
    QFETCH(AddressParts, parts);
    QFETCH(QString, address);
    QCOMPARE(PartyRules::assembleAddress(parts), address);
}

VORN_TEST_MAIN(TestPartyRules)
#include "tst_party_rules.moc"
