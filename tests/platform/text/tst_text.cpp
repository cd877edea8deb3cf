/*
 * Checks the text helpers the program uses to format and parse: DelphiFormat's number and date
 * conversions under a WorkstationLocale, Money's rounding to whole kopecks and its texts, and
 * CodePage's Windows-1251 conversions, including its line-by-line choice between UTF-8 and
 * Windows-1251 when reading a file. It also checks WallClock's reading of stored date text. Most
 * slots are table-driven: a _data slot adds named rows and its partner fetches one row at a time
 * and compares a single result. Slots that change the process-wide locale either restore it
 * themselves or hold a ScopedWorkstationLocale for their whole run. Rows that set no locale expect
 * a comma as the decimal separator and U+00A0 between groups of thousands.
 */
#include "support/TestSupport.h"

#include "platform/text/AppError.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace DelphiFormat;

// Each _data slot supplies rows for the slot of the same name without the suffix; the other slots
// loop over their cases themselves.
class TestText : public QObject
{
    Q_OBJECT
private slots:
    void formatFloatPatterns_data();
    void formatFloatPatterns();
    void localeFromSettings_data();
    void localeFromSettings();
    void roundHalfAwayOnDecimals_data();
    void roundHalfAwayOnDecimals();
    void moneyInWholeKopecks_data();
    void moneyInWholeKopecks();
    void moneyTexts_data();
    void moneyTexts();
    void floatToStrShortest_data();
    void floatToStrShortest();
    void strToFloatAcceptsAndRefuses_data();
    void strToFloatAcceptsAndRefuses();
    void strToIntErrors_data();
    void strToIntErrors();
    void strToDateOrdersAndErrors_data();
    void strToDateOrdersAndErrors();
    void datesInEveryOfferedFormatReadBack();
    void datesWrittenAsQtWritesThem();
    void datesTypedInYearFirstAndMarkedFormats_data();
    void datesTypedInYearFirstAndMarkedFormats();
    void codePageRoundTripsEveryCyrillicLetter();
    void codePageKnownCodes_data();
    void codePageKnownCodes();
    void codePageFiles();
    void filesInEitherEncoding_data();
    void filesInEitherEncoding();
    void fileTextDecidedLineByLine_data();
    void fileTextDecidedLineByLine();
    void utf8InWindows1251CutAtEveryByte();
    void storedDateText_data();
    void storedDateText();
    void workstationDateTextAsStored_data();
    void workstationDateTextAsStored();
    void engineDateText_data();
    void engineDateText();
};

void TestText::formatFloatPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // The no-break space is what the expected grouped texts use between thousands.
    const QString nb = QString(QChar(0x00A0));
    // The first rows hold decimal halves that binary cannot store exactly; for example, -2.675 is
    // stored just short of its decimal value yet must print -2,68, so rounding follows the decimal
    // digits and goes away from zero.
    QTest::newRow("decimal rounding, not binary") << "0.00" << 12.345 << "12,35";
    QTest::newRow("half away from zero") << "0.00" << 0.125 << "0,13";
    QTest::newRow("negative half away") << "0.00" << -2.675 << "-2,68";
    QTest::newRow("binary residue 1.005") << "0.00" << 1.005 << "1,01";
    QTest::newRow("three decimals") << "0.000" << 2.0005 << "2,001";
    QTest::newRow("six decimals") << "0.000000" << 1.0 / 3.0 << "0,333333";
    // Rounding 9.999 to two places carries through both decimals into the integer part, giving
    // 10,00.
    QTest::newRow("carry into integer") << "0.00" << 9.999 << "10,00";
    // "#,##0.00" groups the integer part in threes: 1234567.891 gives 1 234 567,89, with no-break
    // spaces.
    QTest::newRow("grouped") << "#,##0.00" << 1234567.891 << "1" + nb + "234" + nb + "567,89";
    QTest::newRow("grouped small") << "#,##0.00" << 12.5 << "12,50";
    QTest::newRow("grouped negative") << "#,##0.00" << -1234.5 << "-1" + nb + "234,50";
    // A pattern without decimals rounds half away, so 2.5 gives 3.
    QTest::newRow("integer pattern") << "0" << 2.5 << "3";
    QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
    QTest::newRow("optional decimals whole") << "0.##" << 2.0 << "2";
    // With only # before the point no integer digit is forced, so 0.5 prints as ",5" and "0.##"
    // drops a decimal part that rounds to nothing.
    QTest::newRow("hash only zero") << "#.##" << 0.5 << ",5";
    // -0.001 rounds to zero at two places, and a zero result carries no minus sign.
    QTest::newRow("negative zero drops sign") << "0.00" << -0.001 << "0,00";
    // Three sections are positive;negative;zero; the zero section here is an empty quoted literal,
    // so 0.0 prints nothing.
    QTest::newRow("zero section") << "0.00;-0.00;\"\"" << 0.0 << "";
    // A given negative section supplies its own marks, so -3.5 prints in parentheses with no minus
    // sign.
    QTest::newRow("negative section") << "0.00;(0.00)" << -3.5 << "(3,50)";
    QTest::newRow("literal suffix") << "0.00 'грн'" << 3.5 << "3,50 грн";
    // Large values print in full, without exponent, and 1e-20 rounds to 0,00.
    QTest::newRow("large value") << "0.00" << 123456789012.345 << "123456789012,35";
    QTest::newRow("tiny value") << "0.00" << 1e-20 << "0,00";
}

void TestText::formatFloatPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // formatFloat is called without a locale, so it uses the current workstation locale.
    QCOMPARE(formatFloat(pattern, value), expected);
}

void TestText::localeFromSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("number"); // 2575.5 as "#,##0.00" prints it
    QTest::addColumn<QString>("month");  // December, standing alone
    // An empty or unknown setting falls back to Ukrainian formatting and month names; a known name
    // is applied as given.
    QTest::newRow("nothing set: Ukrainian") << ""
                                            << "2\u00A0575,50"
                                            << "грудень";
    QTest::newRow("unknown name: Ukrainian") << "xx_nowhere"
                                             << "2\u00A0575,50"
                                             << "грудень";
    QTest::newRow("named") << "en_US"
                           << "2,575.50"
                           << "December";
}

// Whatever the system locale (the C locale here), the settings decide.
void TestText::localeFromSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, number);
    QFETCH(QString, month);
    // Both the Qt default locale and the workstation locale are saved, then set to C, so the
    // expected texts can only come from applySetting.
    const QLocale before;
    const WorkstationLocale kept = WorkstationLocale::current();
    QLocale::setDefault(QLocale::c());
    WorkstationLocale::setCurrent(WorkstationLocale::fromLocale(QLocale::c()));
    // The month name is read from a default-constructed QLocale, so applySetting must set Qt's
    // default locale as well as the workstation one.
    WorkstationLocale::applySetting(setting);
    const QString printed = DelphiFormat::formatFloat(QStringLiteral("#,##0.00"), 2575.5);
    const QString shown = QLocale().standaloneMonthName(12);
    // Both locales are restored before QCOMPARE, which returns from the slot on failure, so a
    // failing row cannot leave them changed for later slots.
    QLocale::setDefault(before);
    WorkstationLocale::setCurrent(kept);
    QCOMPARE(printed, number);
    QCOMPARE(shown, month);
}

void TestText::roundHalfAwayOnDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // Each of the halves is stored just below its decimal value.
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("0.125") << 0.125 << 2 << 0.13;
    QTest::newRow("negative") << -2.675 << 2 << -2.68;
    // 2.6749 is below the half at the third decimal, so it rounds down to 2.67.
    QTest::newRow("below half") << 2.6749 << 2 << 2.67;
    // 9.995 rounds up through both decimals into the integer part, giving 10.0.
    QTest::newRow("carried") << 9.995 << 2 << 10.0;
    QTest::newRow("whole") << 2.5 << 0 << 3.0;
    QTest::newRow("zero") << 0.0 << 2 << 0.0;
    QTest::newRow("large") << 1234567.125 << 2 << 1234567.13;
    // Taken to 15 digits first: halfway at the 16th digit goes up.
    QTest::newRow("16 digits, halfway") << 1234567890123445.0 << 0 << 1234567890123450.0;
    // 12345678901234.25 has 16 significant digits, so the 15-digit step already rounds .25 to .3
    // before the two-place rounding.
    QTest::newRow("16 digits, a quarter") << 12345678901234.25 << 2 << 12345678901234.3;
    // The 15-digit step turns 999999999999999.5 into 1e15.
    QTest::newRow("16 digits, carried") << 999999999999999.5 << 0 << 1e15;
    // Only the first 15 digits survive: 123456789012345|678 rounds to 123456789012346 and scales
    // back, losing the last three digits.
    QTest::newRow("17 digits") << 123456789012345678.0 << 2 << 123456789012346000.0;
    QTest::newRow("all carried") << 0.995 << 0 << 1.0;
    QTest::newRow("below the last place") << 0.004 << 2 << 0.0;
    // A small negative amount below the last place rounds to zero.
    QTest::newRow("negative, below the last place") << -0.004 << 2 << 0.0;
    QTest::newRow("tiny") << 1e-300 << 2 << 0.0;
    // Asking for more places than the value carries returns it unchanged.
    QTest::newRow("more places than digits") << 0.1 << 20 << 0.1;
    // 15 digits that round past the largest double: nothing to round there.
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("the largest double") << largest << 2 << largest;
    QTest::newRow("the largest double below zero") << -largest << 2 << -largest;
    // This value already has only 14 digits, so the 15-digit step changes nothing and no overflow
    // occurs.
    QTest::newRow("near the largest double") << 1.7976931348623e308 << 2 << 1.7976931348623e308;
}

void TestText::roundHalfAwayOnDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // roundHalfAway takes a value and a count of decimal places and returns the rounded double,
    // not a text.
    QCOMPARE(DelphiFormat::roundHalfAway(value, decimals), expected);
}

void TestText::moneyInWholeKopecks_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("kopecks");
    // Sums of rounded parts whose binary value lies above or below the
    // decimal one, and halves of a kopeck either way of zero.
    QTest::newRow("343.80 + 488.60 (above)") << 343.80 + 488.60 << qint64(83240);
    QTest::newRow("0.10 + 0.20 (above)") << 0.10 + 0.20 << qint64(30);
    QTest::newRow("0.70 + 0.10 (below)") << 0.70 + 0.10 << qint64(80);
    QTest::newRow("1.10 + 2.20 + 3.30 (below)") << 1.10 + 2.20 + 3.30 << qint64(660);
    QTest::newRow("negative sum") << -(343.80 + 488.60) << qint64(-83240);
    // 2.675 is stored below the half kopeck, yet it rounds up to 268 kopecks.
    QTest::newRow("half a kopeck") << 2.675 << qint64(268);
    // A negative half rounds away from zero: -5343.735 gives -534374.
    QTest::newRow("negative half") << -5343.735 << qint64(-534374);
    QTest::newRow("negative, not a half") << -5343.739 << qint64(-534374);
    // 1.0049 lies below half a kopeck, so it gives 100 kopecks.
    QTest::newRow("just below a half") << 1.0049 << qint64(100);
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("negative, less than half a kopeck") << -0.004 << qint64(0);
    // 98765432.105 needs more than 32 bits in kopecks, which is why the column is qint64.
    QTest::newRow("large") << 98765432.105 << qint64(9876543211);
}

void TestText::moneyInWholeKopecks()
{
    QFETCH(double, amount);
    QFETCH(qint64, kopecks);
    // One row checks kopecks, round and same together, so all three agree on which kopeck an
    // amount belongs to.
    QCOMPARE(Money::kopecks(amount), kopecks);
    QCOMPARE(Money::round(amount), Money::fromKopecks(kopecks));
    // Rounding a negative amount to zero, as with -0.004, must give +0.0, which signbit tells
    // apart from -0.0.
    QVERIFY(!std::signbit(Money::round(amount)) || kopecks < 0); // never a negative zero
    // same compares amounts to the kopeck: the amount matches its rounded kopecks but not one
    // kopeck more.
    QVERIFY(Money::same(amount, Money::fromKopecks(kopecks)));
    QVERIFY(!Money::same(amount, Money::fromKopecks(kopecks + 1)));
}

void TestText::moneyTexts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edited");
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("whole") << 3050.0 << "3" + nbsp + "050,00"
                           << "3050,00";
    QTest::newRow("one decimal") << 3244.5 << "3" + nbsp + "244,50"
                                 << "3244,50";
    // 2575 / 6 is 429.1666…, shown and edited as 429,17.
    QTest::newRow("a sixth") << 2575.0 / 6 << "429,17"
                             << "429,17";
    QTest::newRow("binary above") << 343.80 + 488.60 << "832,40"
                                  << "832,40";
    QTest::newRow("binary below") << 0.70 + 0.10 << "0,80"
                                  << "0,80";
    QTest::newRow("half a kopeck") << 2.675 << "2,68"
                                   << "2,68";
    // The shown text groups thousands with no-break spaces; the edit text has no grouping, only
    // the decimal comma.
    QTest::newRow("negative") << -5343.735 << "-5" + nbsp + "343,74"
                              << "-5343,74";
    // An amount that rounds to zero kopecks shows no minus sign in either text.
    QTest::newRow("negative, less than a kopeck") << -0.004 << "0,00"
                                                  << "0,00";
    QTest::newRow("millions") << 1234567.125 << "1" + nbsp + "234" + nbsp + "567,13"
                              << "1234567,13";
}

// What a screen shows of an amount, and what a box offers for editing.
void TestText::moneyTexts()
{
    QFETCH(double, amount);
    QFETCH(QString, shown);
    QFETCH(QString, edited);
    // The locale is passed explicitly, so the current workstation locale plays no part here.
    const WorkstationLocale ukrainian = WorkstationLocale::ukrainian();
    QCOMPARE(Money::text(amount, ukrainian), shown);
    QCOMPARE(Money::editText(amount, ukrainian), edited);
    // An edit text read back with strToFloat in the same locale gives the rounded amount, so
    // editing a box without changes keeps the value.
    QCOMPARE(DelphiFormat::strToFloat(Money::editText(amount, ukrainian), ukrainian),
             Money::round(amount));
    // A workstation whose decimal point is "." and whose thousands are ",".
    WorkstationLocale english = WorkstationLocale::ukrainian();
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    // With "." as the decimal point and "," for thousands, the edit text still reads back as the
    // rounded amount.
    QCOMPARE(DelphiFormat::strToFloat(Money::editText(amount, english), english),
             Money::round(amount));
}

void TestText::floatToStrShortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // floatToStr prints the shortest text that names the value, so binary residues such as
    // 15.000000000000002 and 0.1 + 0.2 drop away.
    QTest::newRow("residue above") << 15.000000000000002 << "15";
    QTest::newRow("residue below") << 0.1 + 0.2 << "0,3";
    QTest::newRow("plain") << 12.5 << "12,5";
    QTest::newRow("negative") << -0.75 << "-0,75";
    QTest::newRow("zero") << 0.0 << "0";
    // 1e15 switches to exponent form while the 15-digit 123456789012345 stays plain; 0.00001 also
    // prints with an exponent.
    QTest::newRow("large") << 1e15 << "1E15";
    QTest::newRow("small") << 0.00001 << "1E-5";
    QTest::newRow("below large") << 123456789012345.0 << "123456789012345";
}

void TestText::floatToStrShortest()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // floatToStr takes no locale, so the decimal comma comes from the current workstation locale.
    QCOMPARE(floatToStr(value), expected);
}

void TestText::strToFloatAcceptsAndRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("spaces") << "  -3,25 " << true << -3.25;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    // A leading separator with no integer digits is accepted, while a separator without any digit,
    // with or without a sign, is refused.
    QTest::newRow("leading separator") << ",5" << true << 0.5;
    // Under the current locale "." is not the decimal separator, so "12.5" is refused rather than
    // read as 12.5.
    QTest::newRow("point is not the separator") << "12.5" << false << 0.0;
    QTest::newRow("lone comma") << "," << false << 0.0;
    QTest::newRow("minus comma") << "-," << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("plus sign") << "+7,5" << true << 7.5;
    QTest::newRow("nearest to a tenth") << "0,1" << true << 0.1;
    // A 20-digit integer part is accepted and compared with the nearest double.
    QTest::newRow("many digits") << "12345678901234567890,5" << true << 12345678901234567890.5;
    QTest::newRow("negative exponent") << "-1,5E-2" << true << -0.015;
    QTest::newRow("exponent without digits") << "1,5E" << false << 0.0;
    // A value beyond the double range is refused rather than read as infinity.
    QTest::newRow("too large") << "1E400" << false << 0.0;
    QTest::newRow("two signs") << "--1" << false << 0.0;
    // Only ASCII digits count; these Arabic-Indic digits are refused.
    QTest::newRow("not ASCII digits") << "١٢" << false << 0.0;
}

void TestText::strToFloatAcceptsAndRefuses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    if (ok) {
        // Accepted rows compare the value and stop; the row's value column is unused for refused
        // rows.
        QCOMPARE(strToFloat(text), value);
        return;
    }
    // Refused rows expect the conversion error message, which quotes the input in single quotes.
    QCOMPARE(TestSupport::conversionErrorOf([&] { strToFloat(text); }),
             "'" + text + "' не верный формат числового значения");
}

void TestText::strToIntErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("leading spaces") << "  -7" << true << -7;
    QTest::newRow("max") << "2147483647" << true << std::numeric_limits<int>::max();
    // One past the largest int is refused rather than wrapped.
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    // Leading blanks are skipped, but a trailing blank makes the text invalid.
    QTest::newRow("trailing space") << "5 " << false << 0;
    QTest::newRow("decimal") << "1,5" << false << 0;
}

void TestText::strToIntErrors()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    if (ok) {
        QCOMPARE(strToInt(text), value);
        return;
    }
    QCOMPARE(TestSupport::conversionErrorOf([&] { strToInt(text); }),
             "'" + text + "' не верный формат значения целого числа");
}

void TestText::strToDateOrdersAndErrors_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid = conversion error
    // The century is the current year rounded down to a hundred, so in the 2020s "05.03.08" reads
    // as 2008.
    const int century = QDate::currentDate().year() / 100 * 100;
    const int year = QDate::currentDate().year();
    QTest::newRow("dmy") << "dd.MM.yyyy"
                         << "05.03.2008" << QDate(2008, 3, 5);
    QTest::newRow("single digits") << "dd.MM.yyyy"
                                   << "5.3.2008" << QDate(2008, 3, 5);
    QTest::newRow("two-digit year") << "dd.MM.yyyy"
                                    << "05.03.08" << QDate(century + 8, 3, 5);
    // A date without a year takes the current one.
    QTest::newRow("no year") << "dd.MM.yyyy"
                             << "05.03" << QDate(year, 3, 5);
    // Day 31 in February is refused rather than moved into March.
    QTest::newRow("day beyond month") << "dd.MM.yyyy"
                                      << "31.2.2008" << QDate();
    QTest::newRow("leap day") << "dd.MM.yyyy"
                              << "29.02.2008" << QDate(2008, 2, 29);
    QTest::newRow("garbage") << "dd.MM.yyyy"
                             << "abc" << QDate();
    QTest::newRow("mdy") << "MM/dd/yyyy"
                         << "03/05/2008" << QDate(2008, 3, 5);
    QTest::newRow("ymd") << "yyyy-MM-dd"
                         << "2008-03-05" << QDate(2008, 3, 5);
}

void TestText::strToDateOrdersAndErrors()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    WorkstationLocale locale = WorkstationLocale::ukrainian();
    locale.shortDateFormat = format;
    // The separator is the third character unless that is a letter, as in "yyyy-MM-dd", where it
    // is the fifth: '.', '/' and '-' for the three formats.
    locale.dateSeparator = format.at(2).isLetter() ? format.at(4) : format.at(2);
    // The scope makes this locale current, so strToDate, called without a locale, reads with it.
    ScopedWorkstationLocale scope(locale);
    if (expected.isValid()) {
        // Valid rows compare the parsed date; invalid rows expect the conversion error below.
        QCOMPARE(strToDate(text), expected);
        return;
    }
    QCOMPARE(TestSupport::conversionErrorOf([&] { strToDate(text); }),
             "'" + text + "' не верный формат даты");
}

// Whatever locale the settings name, every date and date-time the program
// shows in its short date format reads back as the value it shows.
void TestText::datesInEveryOfferedFormatReadBack()
{
    // The moments include a midnight, the last second of a year and a leap day, all in UTC.
    const QList<QDateTime> moments{QDateTime(QDate(2023, 7, 14), QTime(10, 15), Qt::UTC),
                                   QDateTime(QDate(2008, 3, 5), QTime(0, 0), Qt::UTC),
                                   QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC),
                                   QDateTime(QDate(2024, 2, 29), QTime(9, 5, 7), Qt::UTC)};
    // Every locale Qt knows supplies a short date format to test.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // The size check keeps an empty locale list from passing without testing anything.
    QVERIFY(locales.size() > 100);
    // Failures are gathered, not asserted one by one, so a single run lists them; the message
    // shows at most the first 20.
    QStringList refused;
    for (const QLocale& system : locales) {
        const WorkstationLocale locale = WorkstationLocale::fromLocale(system);
        for (const QDateTime& moment : moments) {
            const QString date = dateToStr(moment.date(), locale);
            const QString shown = dateTimeToStr(moment, locale);
            QDate readDate;
            QDateTime read;
            // The date alone goes through tryStrToDate, and the date-time text through
            // tryStrToDateTime and tryShownDateTime; each must give back the exact moment shown.
            if (!tryStrToDate(date, readDate, locale) || readDate != moment.date())
                refused.append(system.name() + QStringLiteral(": ") + date);
            if (!tryStrToDateTime(shown, read, locale) || read != moment)
                refused.append(system.name() + QStringLiteral(": ") + shown);
            if (!tryShownDateTime(shown, read, locale) || read != moment)
                refused.append(system.name() + QStringLiteral(" as shown: ") + shown);
        }
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused.mid(0, 20).join(u'\n')));
}

// A date in any locale's short format, and in formats of other shapes,
// reads as Qt writes it from the same pattern.
void TestText::datesWrittenAsQtWritesThem()
{
    // The dates include years of one to five digits and a year before year 1, where zero padding
    // and signs are easiest to get wrong.
    const QList<QDate> dates{QDate(2023, 7, 14), QDate(2008, 3, 5),  QDate(1999, 12, 31),
                             QDate(2024, 2, 29), QDate(1, 1, 1),     QDate(5, 10, 9),
                             QDate(999, 1, 10),  QDate(1000, 11, 1), QDate(9999, 12, 31),
                             QDate(10000, 1, 1), QDate(-44, 3, 15)};
    // The fixed formats cover single, triple and quintuple y, day and month names, quoted
    // literals, doubled separators and an empty format.
    QStringList formats{"dd.MM.yyyy",
                        "d.M.yy",
                        "yyyy-MM-dd",
                        "M/d/yyyy",
                        "dd/MM/yy",
                        "d MMM yyyy",
                        "dddd, d MMMM yyyy",
                        "yyyy'年'M'月'd'日'",
                        "dd.MM.yyyy 'г.'",
                        "y",
                        "yyy",
                        "ddd",
                        "dd..MM..yyyy",
                        "yyyyy",
                        ""};
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Every locale's short date format is added, and removeDuplicates then keeps each format once.
    for (const QLocale& system : locales)
        formats.append(WorkstationLocale::fromLocale(system).shortDateFormat);
    formats.removeDuplicates();
    QStringList differ;
    for (const QString& format : std::as_const(formats)) {
        // Only the format differs from a default-built WorkstationLocale, so any difference lies
        // in how the pattern is written.
        WorkstationLocale locale;
        locale.shortDateFormat = format;
        // dateToStr must match QDate::toString for the same pattern exactly; each mismatch is
        // recorded as the format followed by both texts.
        for (const QDate& date : dates)
            if (const QString own = dateToStr(date, locale), qt = date.toString(format); own != qt)
                differ.append(format + QStringLiteral(": ") + own + QStringLiteral(" / ") + qt);
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 20).join(u'\n')));
}

void TestText::datesTypedInYearFirstAndMarkedFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: refused
    const QDateTime day(QDate(2023, 7, 14), QTime(0, 0), Qt::UTC);
    const QDateTime quarterPast(QDate(2023, 7, 14), QTime(10, 15), Qt::UTC);
    // Year-first Hungarian dates are read with or without blanks and the closing point, and with a
    // shortened time; a day-first date is refused there.
    QTest::newRow("hu_HU, shown") << "hu_HU"
                                  << "2023. 07. 14. 10:15:00" << quarterPast;
    QTest::newRow("hu_HU, without blanks") << "hu_HU"
                                           << "2023.07.14" << day;
    QTest::newRow("hu_HU, without the closing point") << "hu_HU"
                                                      << "2023. 7. 14 10:15" << quarterPast;
    QTest::newRow("hu_HU, day first") << "hu_HU"
                                      << "14.07.2023" << QDateTime();
    QTest::newRow("ko_KR, shown") << "ko_KR"
                                  << "2023. 7. 14. 10:15:00" << quarterPast;
    // A Bulgarian date may carry or omit the word after its year, but the word with no date is
    // refused.
    QTest::newRow("bg_BG, shown") << "bg_BG"
                                  << "14.07.2023 г. 10:15:00" << quarterPast;
    QTest::newRow("bg_BG, without the year's word") << "bg_BG"
                                                    << "14.7.2023 10:15" << quarterPast;
    QTest::newRow("bg_BG, the word alone") << "bg_BG"
                                           << "г. 10:15:00" << QDateTime();
    // The Egyptian Arabic texts carry U+200F right-to-left marks after the day and month; they are
    // read with the marks and without them.
    QTest::newRow("ar_EG, shown") << "ar_EG"
                                  << "14\u200f/7\u200f/2023 10:15:00" << quarterPast;
    QTest::newRow("ar_EG, without marks") << "ar_EG"
                                          << "14/07/2023" << day;
    QTest::newRow("hr_HR, shown") << "hr_HR"
                                  << "14. 07. 2023. 10:15:00" << quarterPast;
    // Two blanks before the time are accepted, but a word where the time should be is refused.
    QTest::newRow("uk_UA, a time after two blanks") << "uk_UA"
                                                    << "14.07.2023  10:15" << quarterPast;
    QTest::newRow("uk_UA, no time after the date") << "uk_UA"
                                                   << "14.07.2023 година" << QDateTime();
}

// Dates typed or shown in a format whose date holds blanks, a closing point
// or word, or direction marks read as the day and time they name; what
// names none is refused.
void TestText::datesTypedInYearFirstAndMarkedFormats()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const WorkstationLocale workstation = WorkstationLocale::fromLocale(QLocale(locale));
    QDateTime read;
    // The return value must say whether a moment was expected; the moment itself is compared only
    // for accepted rows.
    QCOMPARE(tryStrToDateTime(text, read, workstation), expected.isValid());
    if (expected.isValid())
        QCOMPARE(read, expected);
}

void TestText::codePageRoundTripsEveryCyrillicLetter()
{
    // The text covers every Ukrainian letter, the Russian-only letters and the signs, to check
    // each one individually.
    const QString ukrainian =
        QStringLiteral("абвгґдеєжзиіїйклмнопрстуфхцчшщьюяАБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ");
    const QString russian = QStringLiteral("ёъыэЁЪЫЭ");
    const QString text = ukrainian + russian + QStringLiteral("№'’«»");
    const QByteArray bytes = CodePage::encode1251(text);
    // Windows-1251 uses one byte for each character, so the encoded size equals the character
    // count.
    QCOMPARE(bytes.size(), text.size()); // one byte a character
    QCOMPARE(CodePage::decode1251(bytes), text);
    // Each character must also map to a single code and back through charCode1251 and
    // charFrom1251.
    for (QChar c : text)
        QCOMPARE(CodePage::charFrom1251(static_cast<unsigned char>(CodePage::charCode1251(c))), c);
}

void TestText::codePageKnownCodes_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("code");
    // Each row pairs a character with the code that charCode1251 must return for it.
    QTest::newRow("і") << "і" << 0xB3;
    QTest::newRow("І") << "І" << 0xB2;
    QTest::newRow("ї") << "ї" << 0xBF;
    QTest::newRow("є") << "є" << 0xBA;
    QTest::newRow("ґ") << "ґ" << 0xB4;
    QTest::newRow("Ґ") << "Ґ" << 0xA5;
    QTest::newRow("а") << "а" << 0xE0;
    QTest::newRow("Я") << "Я" << 0xDF;
    QTest::newRow("digit") << "7" << 0x37;
    QTest::newRow("no code here") << "€" << 0x88;
    // A character absent from the page maps to '?', and such rows skip the reverse check.
    QTest::newRow("outside the page") << "中" << int('?');
}

void TestText::codePageKnownCodes()
{
    QFETCH(QString, letter);
    QFETCH(int, code);
    QCOMPARE(CodePage::charCode1251(letter.at(0)), code);
    // And back, where the page has the letter.
    if (code != '?')
        QCOMPARE(CodePage::charFrom1251(static_cast<unsigned char>(code)), letter.at(0));
}

void TestText::codePageFiles()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.xml"));
    const QString text = QStringLiteral("<Назва>Ґрунт їжак</Назва>\r\n");
    // writeFile1251 writes exactly the encoded bytes, keeping the CR LF and adding nothing to the
    // text.
    QVERIFY(CodePage::writeFile1251(path, text));
    QCOMPARE(TestSupport::readFile(path), CodePage::encode1251(text));
    QString back;
    QVERIFY(CodePage::readFile1251(path, back));
    QCOMPARE(back, text);
    // A missing file makes readFile1251 return false.
    QVERIFY(!CodePage::readFile1251(folder.file(QStringLiteral("missing")), back));
}

void TestText::filesInEitherEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inCodePage");
    QTest::newRow("Latin") << "Select * From Agreement\r\n" << true;
    QTest::newRow("Ukrainian") << "Where Cust_Name Like '%Ґудзь і Є%'\r\n" << true;
    QTest::newRow("Polish letter") << "Where Cust_Name Like '%Łódź%'\r\n" << false;
    QTest::newRow("Chinese and Cyrillic") << "'中文 та кирилиця'" << false;
    // A character beyond the Basic Multilingual Plane does not fit the page even beside a Cyrillic
    // letter.
    QTest::newRow("character beyond the plane") << "'\U0001F600 Ї'" << false;
}

// A text that fits the code page is written in it; one that does not goes
// out in UTF-8; both come back as written.
void TestText::filesInEitherEncoding()
{
    QFETCH(QString, text);
    QFETCH(bool, inCodePage);
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2.sql"));
    // fits1251 decides which encoding writeFile1251OrUtf8 picks; the bytes on disk must be the
    // page or UTF-8 accordingly.
    QCOMPARE(CodePage::fits1251(text), inCodePage);
    QVERIFY(CodePage::writeFile1251OrUtf8(path, text));
    QCOMPARE(TestSupport::readFile(path), inCodePage ? CodePage::encode1251(text) : text.toUtf8());
    QString back;
    // readFileUtf8Or1251 reads either encoding back to the same text, and fails on a missing file.
    QVERIFY(CodePage::readFileUtf8Or1251(path, back));
    QCOMPARE(back, text);
    QVERIFY(!CodePage::readFileUtf8Or1251(folder.file(QStringLiteral("missing")), back));
}

// A file is read line by line: a UTF-8 line with a stray byte is UTF-8 (the
// place read as U+FFFD and counted) while it holds more UTF-8 Cyrillic
// letters than such places; a line of Windows-1251 letters is Windows-1251,
// whatever the lines around it; the file's encoding is that of most of its
// lines (UTF-8 with a byte order mark), and the lines read otherwise, or
// read as Windows-1251 with UTF-8 letters in them, are named.
void TestText::fileTextDecidedLineByLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<QString>("mixed");                // "line:utf8" or "line:1251", by commas
    const QString ten = QStringLiteral("Ґудзь Марія"); // ten letters beyond ASCII
    const QString replaced(QChar::ReplacementCharacter);
    const QByteArray page = CodePage::encode1251(QStringLiteral("Примітка до кошторису"));
    QTest::newRow("UTF-8") << ten.toUtf8() << ten << true << 0 << QString();
    QTest::newRow("ASCII") << QByteArray("<COST>") << QStringLiteral("<COST>") << true << 0
                           << QString();
    // Ten UTF-8 letters outnumber one stray byte, so the line stays UTF-8, the byte becomes U+FFFD
    // and damaged is 1; nine letters still outnumber it.
    QTest::newRow("one stray byte in ten characters")
        << QByteArray("\xCA-15 ") + ten.toUtf8() << replaced + QStringLiteral("-15 ") + ten << true
        << 1 << QString();
    QTest::newRow("one stray byte in nine characters")
        << QByteArray("\xCA-15 ") + ten.mid(1).toUtf8()
        << replaced + QStringLiteral("-15 ") + ten.mid(1) << true << 1 << QString();
    // On its own line the stray byte meets no UTF-8 letters, so that line reads as Windows-1251
    // ("К" in the expected text), is named, and nothing counts as damaged.
    QTest::newRow("a stray byte on a line of its own")
        << QByteArray("\xCA-15\r\n") + ten.mid(1).toUtf8()
        << QStringLiteral("К-15\r\n") + ten.mid(1) << true << 0 << QStringLiteral("1:1251");
    // A sequence cut short at the very end is one damaged place.
    QTest::newRow("a sequence cut off at the end")
        << ten.toUtf8() + QByteArray("\xD0") << ten + replaced << true << 1 << QString();
    const QString own = replaced.repeated(8) + QStringLiteral("Яя");
    // Eight genuine U+FFFD characters in the input are not damage; only the stray byte counts, and
    // the two letters still outnumber it.
    QTest::newRow("replacement characters of its own are characters")
        << own.toUtf8() + QByteArray("\xCA") << own + replaced << true << 1 << QString();
    QTest::newRow("Windows-1251") << CodePage::encode1251(QStringLiteral("Віктор Білий Вікторович"))
                                  << QStringLiteral("Віктор Білий Вікторович") << false << 0
                                  << QString();
    // "Рівне" holds a pair that is UTF-8 Cyrillic; its other letters are not.
    QTest::newRow("Windows-1251 spelling a UTF-8 letter")
        << CodePage::encode1251(QStringLiteral("м. Рівне\nСІЛЬСЬКА РАДА\nВі"))
        << QStringLiteral("м. Рівне\nСІЛЬСЬКА РАДА\nВі") << false << 0 << QString();
    QTest::newRow("a Windows-1251 line among UTF-8 lines")
        << ten.toUtf8() + "\n" + page + "\r" + ten.toUtf8() + "\r\nВі"
        << ten + QStringLiteral("\nПримітка до кошторису\r") + ten + QStringLiteral("\r\nВі")
        << true << 0 << QStringLiteral("2:1251");
    QTest::newRow("a UTF-8 line among Windows-1251 lines")
        << page + "\r\n" + ten.toUtf8() + "\r\n" + page + "\r\n\r\n"
        << QStringLiteral("Примітка до кошторису\r\n") + ten +
               QStringLiteral("\r\nПримітка до кошторису\r\n\r\n")
        << false << 0 << QStringLiteral("2:utf8");
    QTest::newRow("as much UTF-8 as Windows-1251 in a line")
        << CodePage::encode1251(QStringLiteral("Ка ")) + QStringLiteral("Я").toUtf8()
        << QStringLiteral("Ка РЇ") << false << 0 << QStringLiteral("1:1251");
    QTest::newRow("elements of one line in either encoding")
        << QStringLiteral("<A>К-15</A><B>").toUtf8() + page + "</B>\n" + page
        << QStringLiteral("<A>К-15</A><B>Примітка до кошторису</B>\nПримітка до кошторису") << false
        << 0 << QStringLiteral("1:utf8");
    // UTF-8 characters another writer put into Windows-1251 lines: "ї" (D1 97)
    // and "№" (E2 84 96) standing apart are read as UTF-8 and named; one
    // inside a word of Windows-1251 letters leaves the line Windows-1251,
    // named; pairs of Windows-1251 letters and closing signs stay as they are.
    const QByteArray flat = CodePage::encode1251(QStringLiteral("вул. Шевченка, 5, кв. "));
    QTest::newRow("a UTF-8 letter standing apart in a Windows-1251 line")
        << flat + "\xD1\x97" << QStringLiteral("вул. Шевченка, 5, кв. ї") << false << 0
        << QStringLiteral("1:utf8");
    QTest::newRow("a UTF-8 number sign in a Windows-1251 line")
        << CodePage::encode1251(QStringLiteral("Договір ")) + "\xE2\x84\x96 3"
        << QStringLiteral("Договір № 3") << false << 0 << QStringLiteral("1:utf8");
    QTest::newRow("a UTF-8 number sign on a line without letters")
        << page + "\r\n\xE2\x84\x96 3, \xE2\x80\x94 7\r\n" + page
        << QStringLiteral("Примітка до кошторису\r\n№ 3, — 7\r\nПримітка до кошторису") << false
        << 0 << QStringLiteral("2:utf8,2:utf8");
    QTest::newRow("a UTF-8 letter inside a Windows-1251 word")
        << CodePage::encode1251(QStringLiteral("м. Ки")) + "\xD1\x97" +
               CodePage::encode1251(QStringLiteral("в, вул. Шевченка"))
        << QStringLiteral("м. КиС—в, вул. Шевченка") << false << 0 << QStringLiteral("1:1251");
    QTest::newRow("Windows-1251 pairs and closing signs")
        << CodePage::encode1251(QStringLiteral("ТОВ «ДНІПР», «ЛІС», СІ, РІ, м. Рівне"))
        << QStringLiteral("ТОВ «ДНІПР», «ЛІС», СІ, РІ, м. Рівне") << false << 0 << QString();
    // A byte order mark makes the file UTF-8 whatever its lines hold; the mark is not part of the
    // text, and both Windows-1251 lines are named.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF\xCA-15\n") + page
                                     << QStringLiteral("К-15\nПримітка до кошторису") << true << 0
                                     << QStringLiteral("1:1251,2:1251");
}

void TestText::fileTextDecidedLineByLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    QFETCH(int, damaged);
    QFETCH(QString, mixed);
    // decodeFileText returns the text, the encoding chosen for the file, the count of damaged
    // places, and the named places.
    const CodePage::FileText read = CodePage::decodeFileText(bytes);
    QCOMPARE(read.text, text);
    QCOMPARE(read.utf8, utf8);
    QCOMPARE(read.damaged, damaged);
    QStringList lines;
    // Each named place is written as "number:utf8" or "number:1251", and they are joined by commas
    // to match the row's text.
    for (const CodePage::FileText::Line& line : read.mixed)
        lines.append(QStringLiteral("%1:%2").arg(QString::number(line.number),
                                                 line.utf8 ? QStringLiteral("utf8")
                                                           : QStringLiteral("1251")));
    QCOMPARE(lines.join(u','), mixed);
}

// A Windows-1251 file with UTF-8 characters of another writer, cut after
// every byte: no byte reads as damage, each character read as UTF-8 is read
// whole once its bytes are all there, and what the reader names lies in the text.
void TestText::utf8InWindows1251CutAtEveryByte()
{
    const QByteArray letter("\xD1\x97"), sign("\xE2\x84\x96");
    const QByteArray bytes = CodePage::encode1251(QStringLiteral("Примітка до кошторису\r\n")) +
                             CodePage::encode1251(QStringLiteral("вул. Шевченка, 5, кв. ")) +
                             letter + "\r\n" + CodePage::encode1251(QStringLiteral("Договір ")) +
                             sign + " 3";
    // letterEnd and signEnd are the byte counts at which each UTF-8 character is complete.
    const qsizetype letterEnd = bytes.indexOf(letter) + letter.size();
    const qsizetype signEnd = bytes.indexOf(sign) + sign.size();
    // The cut runs from no bytes up to the whole file, so every partial sequence appears at the
    // end once.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        const CodePage::FileText read = CodePage::decodeFileText(bytes.left(cut));
        const QString at = QStringLiteral("cut after %1 bytes: %2").arg(cut).arg(read.text);
        // No prefix may show U+FFFD or damage, even one cut inside the letter's or the sign's
        // bytes.
        QVERIFY2(!read.text.contains(QChar::ReplacementCharacter) && read.damaged == 0,
                 qPrintable(at));
        // Each byte gives at most one character, so the text is never longer than the bytes read.
        QVERIFY2(read.text.size() <= cut, qPrintable(at));
        // The letter, and likewise the sign below, appears only once all of its bytes are there.
        QVERIFY2(read.text.contains(QStringLiteral("кв. ї")) == (cut >= letterEnd), qPrintable(at));
        QVERIFY2(read.text.contains(QStringLiteral("Договір №")) == (cut >= signEnd),
                 qPrintable(at));
        for (const CodePage::FileText::Line& line : read.mixed)
            QVERIFY2(line.from < line.to && line.to <= read.text.size() && line.utf8,
                     qPrintable(at));
    }
}

namespace {

// A wall-clock value as a comparable text; empty when invalid, and marked
// when it is not kept in UTC.
QString shownMoment(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // Milliseconds are included so fractions can be compared; the marker makes a result that is
    // not in UTC fail against the expected texts.
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           (moment.timeSpec() == Qt::UTC ? QString() : QStringLiteral(" (not UTC)"));
}

} // namespace

// The forms of stored date text the readers meet: this program's own, the
// engines', other programs' ISO forms and dotted dates; each read as the
// wall-clock time it spells, whatever zone it names.
void TestText::storedDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dotted");
    QTest::addColumn<QString>("expected");
    const QString at1020 = QStringLiteral("2024-01-15 10:20:30.000");
    QTest::newRow("date") << "2024-01-15" << false << "2024-01-15 00:00:00.000";
    QTest::newRow("date and time") << "2024-01-15 10:20:30" << false << at1020;
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << false << "2024-02-29 23:59:59.000";
    QTest::newRow("blanks around") << "  2024-01-15 10:20:30 " << false << at1020;
    QTest::newRow("T before the time") << "2024-01-15T10:20:30" << false << at1020;
    QTest::newRow("to the minute") << "2024-01-15 10:20" << false << "2024-01-15 10:20:00.000";
    QTest::newRow("milliseconds") << "2024-01-15T10:20:30.250" << false
                                  << "2024-01-15 10:20:30.250";
    QTest::newRow("a tenth") << "2024-01-15 10:20:30.5" << false << "2024-01-15 10:20:30.500";
    QTest::newRow("UTC designator") << "2024-01-15T10:20:30Z" << false << at1020;
    // Zone designators and offsets are dropped and the written wall-clock time is kept, not
    // converted.
    QTest::newRow("zone offset kept out") << "2024-01-15T10:20:30+02:00" << false << at1020;
    QTest::newRow("negative offset") << "2024-01-15T10:20:30-0500" << false << at1020;
    // Kept in UTC, a time that some local zones skip at their switch to summer time still reads
    // unchanged.
    QTest::newRow("midnight of a summer-time switch")
        << "2024-03-31 03:30:00" << false << "2024-03-31 03:30:00.000";
    QTest::newRow("no such day") << "2023-02-29" << false << "";
    QTest::newRow("no such hour") << "2024-01-15 25:00:00" << false << "";
    QTest::newRow("year 0") << "0000-01-01" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("a name") << "Шевченко" << false << "";
    // Dotted dates are read only when the other programs' forms are asked for; ISO text is read
    // either way.
    QTest::newRow("dotted, not asked for") << "15.01.2024" << false << "";
    QTest::newRow("dotted date") << "15.01.2024" << true << "2024-01-15 00:00:00.000";
    QTest::newRow("dotted with time") << "15.01.2024 9:05" << true << "2024-01-15 09:05:00.000";
    QTest::newRow("dotted with seconds") << " 15.01.2024  10:20:30 " << true << at1020;
    QTest::newRow("dotted with milliseconds")
        << "15.01.2024 10:20:30.125" << true << "2024-01-15 10:20:30.125";
    QTest::newRow("dotted, no such day") << "30.02.2024" << true << "";
    QTest::newRow("dotted, not a time") << "15.01.2024 ten" << true << "";
    QTest::newRow("ISO when dotted asked for") << "2024-01-15 10:20:30" << true << at1020;
}

void TestText::storedDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, dotted);
    QFETCH(QString, expected);
    // The dotted column chooses StoredForms::OtherPrograms; other rows use StoredForms::Iso.
    const QDateTime moment = WallClock::fromStoredText(
        text, dotted ? WallClock::StoredForms::OtherPrograms : WallClock::StoredForms::Iso);
    QCOMPARE(shownMoment(moment), expected);
}

// Date texts another program wrote as the workstation writes dates read as
// the day they spell, whatever the workstation's format: one digit for the
// day or month, a two-digit year, a time of day; a day and month without a
// year name no stored day. Read only where other programs' forms are asked for.
void TestText::workstationDateTextAsStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString june1 = QStringLiteral("2024-06-01 00:00:00.000");
    QTest::newRow("one-digit day and month") << "dd.MM.yyyy"
                                             << "1.6.2024" << june1;
    QTest::newRow("one-digit month") << "dd.MM.yyyy"
                                     << "01.6.2024" << june1;
    QTest::newRow("one-digit day, time") << "dd.MM.yyyy"
                                         << "1.06.2024 9:30"
                                         << "2024-06-01 09:30:00.000";
    QTest::newRow("seconds and milliseconds") << "dd.MM.yyyy"
                                              << " 1.6.2024 23:59:58.250 "
                                              << "2024-06-01 23:59:58.250";
    QTest::newRow("two-digit year") << "dd.MM.yyyy"
                                    << "1.6.24" << june1;
    QTest::newRow("two-digit year, time") << "dd.MM.yy"
                                          << "1.6.24 10:00:00"
                                          << "2024-06-01 10:00:00.000";
    QTest::newRow("no year") << "dd.MM.yyyy"
                             << "1.6"
                             << "";
    QTest::newRow("no year, time") << "dd.MM.yyyy"
                                   << "1.6 9:30"
                                   << "";
    QTest::newRow("no such day") << "dd.MM.yyyy"
                                 << "31.6.2024"
                                 << "";
    QTest::newRow("month first") << "M/d/yyyy"
                                 << "6/1/2024" << june1;
    QTest::newRow("month first, time") << "M/d/yyyy"
                                       << "6/1/2024 9:30"
                                       << "2024-06-01 09:30:00.000";
    QTest::newRow("month first, no year") << "M/d/yyyy"
                                          << "6/1"
                                          << "";
    // A dotted date is read even where the workstation writes the month first.
    QTest::newRow("dotted beside month first") << "M/d/yyyy"
                                               << "15.06.2024"
                                               << "2024-06-15 00:00:00.000";
    // A year-first format is read with or without its closing dot, and with a time after it.
    QTest::newRow("year first, closing dot") << "yyyy. MM. dd."
                                             << "2024. 6. 1." << june1;
    QTest::newRow("year first, no closing dot") << "yyyy. MM. dd."
                                                << "2024. 6. 1 9:30"
                                                << "2024-06-01 09:30:00.000";
}

void TestText::workstationDateTextAsStored()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    WorkstationLocale locale = WorkstationLocale::ukrainian();
    locale.shortDateFormat = format;
    // The separator is the first character that is not d, M or y: '.' for "dd.MM.yyyy", '/' for
    // "M/d/yyyy".
    locale.dateSeparator = format.at(format.indexOf(QRegularExpression(QStringLiteral("[^dMy]"))));
    ScopedWorkstationLocale scope(locale);
    // The scope makes the locale current while fromStoredText reads these texts.
    QCOMPARE(shownMoment(WallClock::fromStoredText(text, WallClock::StoredForms::OtherPrograms)),
             expected);
    // For accepted texts without '-', the one-argument call with its default forms must refuse
    // them.
    if (!expected.isEmpty() && !text.contains(u'-'))
        QCOMPARE(shownMoment(WallClock::fromStoredText(text)), QString());
}

// The engines' text as the readers take it from a row: only the stored
// forms, fractions of a second (PostgreSQL's, to six digits) where asked for.
void TestText::engineDateText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fractions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << QByteArray("2024-01-15") << false << "2024-01-15 00:00:00.000";
    QTest::newRow("date and time")
        << QByteArray("2024-01-15 10:20:30") << false << "2024-01-15 10:20:30.000";
    QTest::newRow("last second of the year")
        << QByteArray("9999-12-31 23:59:59") << false << "9999-12-31 23:59:59.000";
    // A fraction of a second is refused unless fractions are asked for.
    QTest::newRow("fractions not asked for") << QByteArray("2024-01-15 10:20:30.5") << false << "";
    QTest::newRow("a tenth") << QByteArray("2024-01-15 10:20:30.5") << true
                             << "2024-01-15 10:20:30.500";
    // Fractions are rounded to milliseconds: .123456 gives .123, and .1235 rounds up to .124.
    QTest::newRow("microseconds rounded")
        << QByteArray("2024-01-15 10:20:30.123456") << true << "2024-01-15 10:20:30.123";
    QTest::newRow("rounded up") << QByteArray("2024-01-15 10:20:30.1235") << true
                                << "2024-01-15 10:20:30.124";
    // .9996 would round to 1000 ms; it stays at .999 rather than moving into the next second.
    QTest::newRow("never into the next second")
        << QByteArray("2024-01-15 10:20:30.9996") << true << "2024-01-15 10:20:30.999";
    // More than six fraction digits, or a point with none after it, is refused.
    QTest::newRow("seven digits") << QByteArray("2024-01-15 10:20:30.1234567") << true << "";
    QTest::newRow("a point and nothing") << QByteArray("2024-01-15 10:20:30.") << true << "";
    // This form of the call takes a blank before the time and refuses 'T'.
    QTest::newRow("T before the time") << QByteArray("2024-01-15T10:20:30") << false << "";
    QTest::newRow("no such day") << QByteArray("2023-02-29") << false << "";
    QTest::newRow("no such minute") << QByteArray("2024-01-15 10:60:00") << false << "";
    QTest::newRow("year 0") << QByteArray("0000-01-01") << false << "";
    // A year past 9999 and a trailing BC are refused even with fractions allowed.
    QTest::newRow("a year after 9999 (PostgreSQL)") << QByteArray("10000-01-01") << true << "";
    QTest::newRow("before Christ (PostgreSQL)") << QByteArray("2024-01-15 BC") << true << "";
}

void TestText::engineDateText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, fractions);
    QFETCH(QString, expected);
    // The call reports through these out-parameters; they are read only when it returns true.
    qint64 julianDay = 0;
    int msecs = 0;
    // This overload reads raw bytes with their length and returns a Julian day and milliseconds,
    // not a QDateTime.
    const bool read =
        WallClock::fromStoredText(text.constData(), text.size(), julianDay, msecs, fractions);
    // Only a successful read is turned into a moment, through fromJulianDay, for comparison.
    QCOMPARE(read ? shownMoment(WallClock::fromJulianDay(julianDay, msecs)) : QString(), expected);
}

VORN_TEST_MAIN(TestText)
#include "tst_text.moc"
