/*
 * Checks that hryvnia amounts and dates are turned into Ukrainian words, using Qt Test's
 * data-driven pattern. Each "_data" slot declares columns and adds named rows, and the slot of the
 * same name runs once per row, fetching the columns with QFETCH and comparing the result of one
 * call. The sum rows cover whole amounts in words, kopecks as two digits with their own noun,
 * rounding and carrying of kopecks, the sign, and the switch to digits at a milliard. The smaller
 * slots pin each helper that builds the sum text, and the date slots pin the day, month and year
 * text and the empty result for a null or zero date.
 */
#include "support/TestSupport.h"

#include "common/AmountWords.h"

// Amounts of money and dates written in Ukrainian words.
class TestWords : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds an amount, whether kopecks are written, and the exact text. Amounts of 1 and
    // 21 take "гривня", 2 and 1234 take "гривні", and 0, 5, 11 and round thousands or millions
    // take "гривень".
    void sumWrite_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("withKopecks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands, hundreds, kopecks")
            << 1234.5 << true << "Одна тисяча двісті тридцять чотири гривні 50 копійок";
        QTest::newRow("same without kopecks")
            << 1234.5 << false << "Одна тисяча двісті тридцять чотири гривні";
        QTest::newRow("millions") << 21000000.0 << false << "Двадцять один мільйон гривень";
        // Below one hryvnia the whole part still reads "Нуль", and 7 kopecks are padded to "07".
        QTest::newRow("zero hryvnias") << 0.07 << true << "Нуль гривень 07 копійок";
        QTest::newRow("zero without kopecks") << 0.0 << false << "Нуль гривень";
        QTest::newRow("zero with kopecks") << 0.0 << true << "Нуль гривень 00 копійок";
        // Without kopecks only the whole part counts, so 0.5 reads as zero.
        QTest::newRow("fraction only, no kopecks") << 0.5 << false << "Нуль гривень";
        QTest::newRow("112") << 112.0 << false << "Сто дванадцять гривень";
        QTest::newRow("1") << 1.0 << false << "Одна гривня";
        QTest::newRow("2") << 2.0 << false << "Дві гривні";
        QTest::newRow("5") << 5.0 << false << "П`ять гривень";
        // 11 ends in 1 but, as a teen, takes the plural "гривень", unlike 21 below.
        QTest::newRow("11") << 11.0 << false << "Одинадцять гривень";
        QTest::newRow("21") << 21.0 << false << "Двадцять одна гривня";
        QTest::newRow("1000") << 1000.0 << false << "Одна тисяча гривень";
        QTest::newRow("1002") << 1002.0 << false << "Одна тисяча дві гривні";
        QTest::newRow("2000") << 2000.0 << false << "Дві тисячі гривень";
        QTest::newRow("5000") << 5000.0 << false << "П`ять тисяч гривень";
        QTest::newRow("1 000 000") << 1000000.0 << false << "Один мільйон гривень";
        // Millions take the masculine "два" and hryvnias the feminine "одна". The empty thousands
        // group of 2 000 001 is left out entirely.
        QTest::newRow("2 000 001") << 2000001.0 << false << "Два мільйони одна гривня";
        QTest::newRow("5 000 000") << 5000000.0 << false << "П`ять мільйонів гривень";
        // The whole part is cut, not rounded, so 12.99 gives twelve.
        QTest::newRow("fraction dropped, not rounded") << 12.99 << false << "Дванадцять гривень";
        // Kopecks of the decimal amount, half away from zero, whatever the
        // binary value just below or above it.
        QTest::newRow("half a kopeck up") << 0.125 << true << "Нуль гривень 13 копійок";
        QTest::newRow("half a kopeck up, odd") << 0.375 << true << "Нуль гривень 38 копійок";
        // The double nearest 2.675 lies just below it, so rounding that binary value to hundredths
        // would give 67 kopecks; the expected 68 comes from the decimal 2.675.
        QTest::newRow("2.675, stored below") << 2.675 << true << "Дві гривні 68 копійок";
        // One kopeck takes the singular "копійка", just as one hryvnia takes "гривня".
        QTest::newRow("1.005, stored below") << 1.005 << true << "Одна гривня 01 копійка";
        QTest::newRow("1.015") << 1.015 << true << "Одна гривня 02 копійки";
        // A negative amount is written as its magnitude after "Мінус", with its kopecks rounded
        // the same way as for the positive amount.
        QTest::newRow("negative half") << -2.675 << true << "Мінус дві гривні 68 копійок";
        QTest::newRow("one kopeck") << 3.01 << true << "Три гривні 01 копійка";
        QTest::newRow("22 kopecks") << 3.22 << true << "Три гривні 22 копійки";
        QTest::newRow("largest")
            << 999999999.99 << true
            << "Дев`ятсот дев`яносто дев`ять мільйонів дев`ятсот дев`яносто дев`ять тисяч "
               "дев`ятсот дев`яносто дев`ять гривень 99 копійок";
        // Kopecks that round to a whole hryvnia are carried into it.
        QTest::newRow("kopecks carried") << 0.996 << true << "Одна гривня 00 копійок";
        // 12.996 rounds to 1300 kopecks, so the whole part becomes thirteen and the kopecks read
        // 00.
        QTest::newRow("kopecks carried into 13")
            << 12.996 << true << "Тринадцять гривень 00 копійок";
        // 999.996 rounds up to 1000.00, which turns the hundreds into "Одна тисяча".
        QTest::newRow("kopecks carried into thousands")
            << 999.996 << true << "Одна тисяча гривень 00 копійок";
        // Without kopecks there is no carry, and 12.996 is cut to twelve.
        QTest::newRow("no carry without kopecks") << 12.996 << false << "Дванадцять гривень";
        QTest::newRow("negative") << -5.5 << true << "Мінус п`ять гривень 50 копійок";
        // -0.001 rounds to zero kopecks and then gets no "Мінус".
        QTest::newRow("negative below a kopeck") << -0.001 << true << "Нуль гривень 00 копійок";
        // Words stop below a milliard: 1e9 is written as its digits, and its noun is still chosen
        // by the count.
        QTest::newRow("one milliard in digits") << 1e9 << false << "1000000000 гривень";
        // In the digit form the noun follows the last digit, so an amount ending in 2 takes
        // "гривні".
        QTest::newRow("beyond a milliard with kopecks")
            << 1234567892.5 << true << "1234567892 гривні 50 копійок";
    }
    // Runs once for each row of sumWrite_data.
    void sumWrite()
    {
        QFETCH(double, amount);
        QFETCH(bool, withKopecks);
        QFETCH(QString, expected);
        QCOMPARE(SumWrite(amount, withKopecks), expected);
    }

    // The words of the standard language around each word that once was
    // misspelt: 11, 500, 600, 900 and the millions after 2, 3 and 4.
    void standardWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Names each row by its amount without decimals, for example "11000", and turns the UTF-8
        // literal into a QString.
        const auto row = [](double amount, const char* words) {
            QTest::addRow("%.0f", amount) << amount << QString::fromUtf8(words);
        };
        row(10, "Десять гривень");
        row(11, "Одинадцять гривень");
        row(12, "Дванадцять гривень");
        row(111, "Сто одинадцять гривень");
        row(11000, "Одинадцять тисяч гривень");
        row(11000000, "Одинадцять мільйонів гривень");
        row(400, "Чотириста гривень");
        row(500, "П`ятсот гривень");
        row(511, "П`ятсот одинадцять гривень");
        row(600, "Шістсот гривень");
        row(700, "Сімсот гривень");
        row(800, "Вісімсот гривень");
        row(900, "Дев`ятсот гривень");
        row(905, "Дев`ятсот п`ять гривень");
        row(500600, "П`ятсот тисяч шістсот гривень");
        row(900000000, "Дев`ятсот мільйонів гривень");
        row(1000000, "Один мільйон гривень");
        row(2000000, "Два мільйони гривень");
        row(2000001, "Два мільйони одна гривня");
        row(3000000, "Три мільйони гривень");
        row(4500000, "Чотири мільйони п`ятсот тисяч гривень");
        row(5000000, "П`ять мільйонів гривень");
        row(12000000, "Дванадцять мільйонів гривень");
        row(14000000, "Чотирнадцять мільйонів гривень");
        row(21000000, "Двадцять один мільйон гривень");
        row(22000000, "Двадцять два мільйони гривень");
        row(33000000, "Тридцять три мільйони гривень");
        row(104000000, "Сто чотири мільйони гривень");
        row(600000000, "Шістсот мільйонів гривень");
        // 911611500 puts an 11, a 600 and a 500 into the millions, thousands and units groups at
        // once.
        row(911611500, "Дев`ятсот одинадцять мільйонів шістсот одинадцять тисяч п`ятсот гривень");
    }
    void standardWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // Every row here is a whole amount, so kopecks are left off.
        QCOMPARE(SumWrite(amount, false), expected);
    }

    // 1, 21, 31 and 91 take the singular, and 2 to 4 after 0, 2 or 9 tens take "копійки". 11, 12
    // and 14 take "копійок" although they end in 1, 2 and 4, as do 0, round tens and 100. Each
    // expected word ends in a space so that the next word can follow.
    void kopeckWord_data()
    {
        QTest::addColumn<int>("kopecks");
        QTest::addColumn<QString>("expected");
        for (int k : {1, 21, 31, 91})
            QTest::addRow("%d", k) << k << "копійка ";
        for (int k : {2, 3, 4, 22, 23, 24, 94})
            QTest::addRow("%d", k) << k << "копійки ";
        for (int k : {0, 5, 10, 11, 12, 14, 19, 20, 25, 30, 100})
            QTest::addRow("%d", k) << k << "копійок ";
    }
    void kopeckWord()
    {
        QFETCH(int, kopecks);
        QFETCH(QString, expected);
        QCOMPARE(KopeckWord(kopecks), expected);
    }

    // KopeckDigits pads on the left to two digits and adds a space: "5" gives "05 " and an empty
    // string gives "00 ".
    void kopeckDigits_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "00 ";
        QTest::newRow("one digit") << "5"
                                   << "05 ";
        QTest::newRow("two digits") << "50"
                                    << "50 ";
    }
    void kopeckDigits()
    {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        QCOMPARE(KopeckDigits(digits), expected);
    }

    // For one count, each row gives the expected noun of each group and the unit words. UnitsWord
    // is expected to give masculine forms ("один", "два") with 5, and the feminine ones ("одна",
    // "дві") with both 4 and 3, matching "мільйон" against "тисяча" and "гривня".
    void groupWords_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("million");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<QString>("hryvnia");
        QTest::addColumn<QString>("unitsOfMillions");
        QTest::addColumn<QString>("unitsOfThousands");
        // Zero gives no unit word at all but still the plural nouns, as in "П`ятсот тисяч
        // гривень".
        QTest::newRow("0") << 0 << "мільйонів "
                           << "тисяч "
                           << "гривень "
                           << ""
                           << "";
        QTest::newRow("1") << 1 << "мільйон "
                           << "тисяча "
                           << "гривня "
                           << "один "
                           << "одна ";
        QTest::newRow("2") << 2 << "мільйони "
                           << "тисячі "
                           << "гривні "
                           << "два "
                           << "дві ";
        QTest::newRow("4") << 4 << "мільйони "
                           << "тисячі "
                           << "гривні "
                           << "чотири "
                           << "чотири ";
        QTest::newRow("5") << 5 << "мільйонів "
                           << "тисяч "
                           << "гривень "
                           << "п`ять "
                           << "п`ять ";
        // Teens take the genitive plural nouns in every group.
        QTest::newRow("12") << 12 << "мільйонів "
                            << "тисяч "
                            << "гривень "
                            << "дванадцять "
                            << "дванадцять ";
        QTest::newRow("19") << 19 << "мільйонів "
                            << "тисяч "
                            << "гривень "
                            << "дев`ятнадцять "
                            << "дев`ятнадцять ";
    }
    void groupWords()
    {
        QFETCH(int, units);
        QFETCH(QString, million);
        QFETCH(QString, thousand);
        QFETCH(QString, hryvnia);
        QFETCH(QString, unitsOfMillions);
        QFETCH(QString, unitsOfThousands);
        QCOMPARE(MillionWord(units), million);
        QCOMPARE(ThousandWord(units), thousand);
        QCOMPARE(HryvniaWord(units), hryvnia);
        QCOMPARE(UnitsWord(units, 5), unitsOfMillions);
        QCOMPARE(UnitsWord(units, 4), unitsOfThousands);
        QCOMPARE(UnitsWord(units, 3), unitsOfThousands);
    }

    // Each row gives the words for one digit in the tens place and in the hundreds place. Both
    // words are empty for 0 and for 10, which lies outside 0 to 9.
    void tensAndHundreds_data()
    {
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("tens");
        QTest::addColumn<QString>("hundreds");
        QTest::newRow("0") << 0 << ""
                           << "";
        // A 1 in the tens place gives no tens word here, while in the hundreds place it gives
        // "сто".
        QTest::newRow("1") << 1 << ""
                           << "сто ";
        QTest::newRow("2") << 2 << "двадцять "
                           << "двісті ";
        QTest::newRow("4") << 4 << "сорок "
                           << "чотириста ";
        QTest::newRow("5") << 5 << "п`ятдесят "
                           << "п`ятсот ";
        QTest::newRow("6") << 6 << "шістдесят "
                           << "шістсот ";
        QTest::newRow("9") << 9 << "дев`яносто "
                           << "дев`ятсот ";
        QTest::newRow("10") << 10 << ""
                            << "";
    }
    void tensAndHundreds()
    {
        QFETCH(int, digit);
        QFETCH(QString, tens);
        QFETCH(QString, hundreds);
        QCOMPARE(TensWord(digit), tens);
        QCOMPARE(HundredsWord(digit), hundreds);
    }

    // The expected form is the day number, the month in the genitive, a four-digit year and
    // "року".
    void dateWrite_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("March") << QDate(2008, 3, 5) << "5 березня 2008 року";
        QTest::newRow("January, in Cyrillic") << QDate(2009, 1, 1) << "1 січня 2009 року";
        // months and numbers are parallel arrays: index i pairs numbers[i] with months[i].
        // Together they cover every month except January and March, which have rows of their own.
        const char* months[] = {"лютого", "квітня",  "травня", "червня",    "липня",
                                "серпня", "вересня", "жовтня", "листопада", "грудня"};
        const int numbers[] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("month %d", numbers[i])
                << QDate(2010, numbers[i], 15)
                << QStringLiteral("15 %1 2010 року").arg(QString::fromUtf8(months[i]));
        // Year 999 is padded with a zero to "0999".
        QTest::newRow("four-digit year") << QDate(999, 12, 31) << "31 грудня 0999 року";
        // 30 December 1899 gives empty text, the same as an invalid QDate.
        QTest::newRow("zero date") << QDate(1899, 12, 30) << "";
        QTest::newRow("no date") << QDate() << "";
    }
    void dateWrite()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(DateWrite(date), expected);
    }

    // Every month word is Cyrillic through and through (January once began
    // with a Latin "c").
    void monthsAllCyrillic()
    {
        for (int month = 1; month <= 12; ++month) {
            const QString text = DateWrite(QDate(2009, month, 1));
            // The check rejects codes 0x41 to 0x7A, which covers A to Z, six punctuation marks and
            // a to z. Digits and spaces lie below that range and pass.
            for (QChar c : text)
                QVERIFY2(c.unicode() < 0x41 || c.unicode() > 0x7A,
                         qPrintable(QStringLiteral("Latin letter in ") + text));
        }
    }

    void timeOfDayOnlyIsEmpty()
    {
        // The QDateTime overload ignores the time: the 1899-12-30 date stays empty even with a
        // time set, and a real date keeps only its date text.
        QCOMPARE(DateWrite(QDateTime(QDate(1899, 12, 30), QTime(13, 45))), QString());
        QCOMPARE(DateWrite(QDateTime(QDate(2008, 3, 5), QTime(13, 45))),
                 QStringLiteral("5 березня 2008 року"));
    }
};

VORN_TEST_MAIN(TestWords)
#include "tst_words.moc"
