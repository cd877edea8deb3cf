/*
 * Checks the document-number helpers with Qt's data-driven tests: each _data slot declares columns
 * and rows, and the slot of the same name fetches one row at a time and compares the helper's
 * result with the expected text. IncrementTrailingNumber bumps the digit run at the end of a
 * number. NumberFromTemplate rebuilds the last number part by part from three role codes, a code
 * and a date. IncrementNumberPart bumps one part of a slash-separated number while filling in its
 * second and third parts. Refusals are compared by their message text, which
 * TestSupport::conversionErrorOf captures from the throwing call.
 */
#include "support/TestSupport.h"

#include "common/NumberTemplates.h"
#include "platform/text/AppError.h"

// Document numbers: trailing increment, templates by part roles, editor parts.
class TestNumbering : public QObject
{
    Q_OBJECT

private slots:
    // The rows show how the trailing digit run is bumped: its width is kept while it fits ("0099"
    // to "0100") and grows on a carry ("A-99" to "A-100"). A text that ends in anything but a
    // digit loses its last two characters and gets "01" ("ABC" to "A01", "12A" to "101"), and a
    // single letter "X" becomes just "01".
    void incrementTrailingNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros kept") << "A-0099"
                                            << "A-0100";
        QTest::newRow("digits only, zeros kept") << "0099"
                                                 << "0100";
        QTest::newRow("grows by one character") << "A-99"
                                                << "A-100";
        QTest::newRow("plain") << "125"
                               << "126";
        QTest::newRow("one digit") << "7"
                                   << "8";
        QTest::newRow("carry") << "999"
                               << "1000";
        QTest::newRow("letter end drops two") << "ABC"
                                              << "A01";
        QTest::newRow("two letters") << "AB"
                                     << "01";
        QTest::newRow("one letter") << "X"
                                    << "01";
        QTest::newRow("digits before a letter do not count") << "12A"
                                                             << "101";
        QTest::newRow("Cyrillic prefix") << "№ 041"
                                         << "№ 042";
        // 45 zeros and a 1 come back as 40 zeros and a 2, so the kept zero padding is capped at
        // 40.
        QTest::newRow("at most 40 zeros") << QString(45, '0') + "1" << QString(40, '0') + "2";
        // 9223372036854775807 is the largest signed 64-bit value, the last result the increment
        // can give.
        QTest::newRow("largest that increments") << "9223372036854775806"
                                                 << "9223372036854775807";
    }
    void incrementTrailingNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(IncrementTrailingNumber(number), expected);
    }

    // Each refusal quotes the digit run it tried to convert. It is empty for an empty number, only
    // the trailing digits when they exceed 64 bits, and the whole number when its successor would
    // overflow.
    void incrementTrailingNumberErrors_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "'' не верный формат значения целого числа";
        QTest::newRow("beyond 64 bits")
            << "A-99999999999999999999"
            << "'99999999999999999999' не верный формат значения целого числа";
        QTest::newRow("no next number")
            << "9223372036854775807"
            << "'9223372036854775807' не верный формат значения целого числа";
    }
    void incrementTrailingNumberErrors()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // The result is discarded; only the refusal message is compared.
        QCOMPARE(TestSupport::conversionErrorOf([&] { IncrementTrailingNumber(number); }), message);
    }

    // Role codes as the rows use them: 0 increments the running number, 1 writes the year, 2 the
    // month and 3 the day of the date, 4 puts in the code, and -1 or 5 leave the part as it was.
    // Each role applies to the part in the same position among the parts split at separators.
    void numberFromTemplate_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("role1");
        QTest::addColumn<int>("role2");
        QTest::addColumn<int>("role3");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        const QDate march2008(2008, 3, 5);
        const QDate march2009(2009, 3, 7);
        QTest::newRow("number, month, department")
            << "125/02/05"
            << "07" << 0 << 2 << 4 << march2008 << "126/03/07";
        QTest::newRow("number, year, month") << "125-2008-02"
                                             << "" << 0 << 1 << 2 << march2009 << "126-2009-03";
        // The year's width follows the old part: a two-character part gets two digits, while the
        // rows with one- and three-character parts get all four.
        QTest::newRow("two-digit year") << "125-08-02"
                                        << "" << 0 << 1 << 2 << march2009 << "126-09-03";
        QTest::newRow("year on a three-character part")
            << "1/xxx"
            << "" << 0 << 1 << -1 << march2009 << "2/2009";
        QTest::newRow("year on a one-character part")
            << "1/x"
            << "" << 0 << 1 << -1 << march2009 << "2/2009";
        QTest::newRow("day") << "1-2-3"
                             << "" << 0 << 2 << 3 << march2009 << "2-03-07";
        // The empty part after the trailing slash is dropped rather than kept as an empty piece.
        QTest::newRow("trailing separator dropped") << "125/"
                                                    << "" << 0 << -1 << -1 << march2009 << "126";
        QTest::newRow("empty number") << ""
                                      << "07" << 0 << 1 << 2 << march2009 << "";
        // The running part keeps its zero padding ("0099" to "0100"), and the role-4 part is
        // replaced by the code whatever it held.
        QTest::newRow("department code") << "A-0099"
                                         << "07" << 4 << 0 << 0 << march2009 << "07-0100";
        QTest::newRow("roles -1 and 5 keep parts") << "A/B/C"
                                                   << "D" << -1 << 5 << 4 << march2009 << "A/B/D";
        // There are only three roles, so in "1/2/3/4" the first three parts are each incremented
        // and the fourth is copied as it stands.
        QTest::newRow("fourth part never rewritten") << "1/2/3/4"
                                                     << "" << 0 << 0 << 0 << march2009 << "2/3/4/4";
        // The slash is tried before the hyphen, so "12-05" stays one part whose trailing number
        // goes from 05 to 06, and "2008" becomes the year.
        QTest::newRow("mixed separators, slash cut first")
            << "12-05/2008"
            << "" << 0 << 1 << -1 << march2009 << "12-06/2009";
        // A backslash separates parts too, and the two-character "08" becomes the two-digit year
        // "09".
        QTest::newRow("backslash") << "7\\08"
                                   << "" << 0 << 1 << -1 << march2009 << "8\\09";
    }
    void numberFromTemplate()
    {
        QFETCH(QString, last);
        QFETCH(QString, code);
        QFETCH(int, role1);
        QFETCH(int, role2);
        QFETCH(int, role3);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // Each row's date reaches the helper as a date-time at 10:00 on that day.
        QCOMPARE(NumberFromTemplate(last, code, role1, role2, role3, QDateTime(date, QTime(10, 0))),
                 expected);
    }

    // Without a date argument the helper uses today, so the expected month is built from the
    // current date, padded to two digits.
    void numberFromTemplateUsesTodayForNoDate()
    {
        const QString month =
            QStringLiteral("%1").arg(QDate::currentDate().month(), 2, 10, QChar('0'));
        QCOMPARE(NumberFromTemplate("41/00", "", 0, 2, -1), "42/" + month);
    }

    // The running part before the first slash is empty, so the increment refuses with the
    // empty-text message instead of treating it as zero.
    void numberFromTemplateEmptyRunningPart()
    {
        QCOMPARE(TestSupport::conversionErrorOf([] { NumberFromTemplate("/125", "", 0, 0, -1); }),
                 QStringLiteral("'' не верный формат значения целого числа"));
    }

    // Index counts parts from 1 and names the part to increment. With the editor's values, the
    // second part takes the month of the dotted date and the third takes the given text, so
    // "41/00/00" becomes "42/03/07".
    void incrementNumberPart_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("editor's use") << "41/00/00"
                                      << "05.03.2008"
                                      << "07" << 1 << "42/03/07";
        // Unlike IncrementTrailingNumber, this increment drops leading zeros, and a part without
        // digits counts as 0.
        QTest::newRow("leading zeros dropped") << "0099/00/00"
                                               << ""
                                               << "" << 1 << "100/00/00";
        QTest::newRow("no digits count as 0") << "abc/1"
                                              << ""
                                              << "" << 1 << "1/1";
        // A second value without a point is put in as it stands.
        QTest::newRow("second part without a point") << "41/00/00"
                                                     << "березень"
                                                     << "" << 1 << "42/березень/00";
        // A number with a single part gets neither the second nor the third value.
        QTest::newRow("one part ignores the others") << "41"
                                                     << "05.03.2008"
                                                     << "07" << 1 << "42";
        // The trailing empty part is dropped, and with it the place for the third value, so "07"
        // is not written.
        QTest::newRow("trailing separator") << "41/00/"
                                            << ""
                                            << "07" << 1 << "42/00";
        QTest::newRow("empty part between separators") << "41//00"
                                                       << ""
                                                       << "" << 2 << "41/1/00";
        QTest::newRow("second index") << "41/05/00"
                                      << ""
                                      << "" << 2 << "41/6/00";
        // An index of 0 or one past the last part leaves the number unchanged.
        QTest::newRow("index beyond the parts") << "41/00/00"
                                                << ""
                                                << "" << 5 << "41/00/00";
        QTest::newRow("index 0 changes nothing") << "41/00/00"
                                                 << ""
                                                 << "" << 0 << "41/00/00";
        // The part is counted beyond 32 bits, so 2147483647 goes to 2147483648 instead of wrapping
        // to a negative value.
        QTest::newRow("32-bit maximum does not wrap") << "2147483647/1"
                                                      << ""
                                                      << "" << 1 << "2147483648/1";
    }
    void incrementNumberPart()
    {
        QFETCH(QString, number);
        QFETCH(QString, second);
        QFETCH(QString, third);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(IncrementNumberPart(number, "/", second, third, index), expected);
    }
};

VORN_TEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
