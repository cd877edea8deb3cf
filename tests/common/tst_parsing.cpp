/*
 * Checks the loose conversion helpers used on typed and imported text: numbers, integers, dates,
 * quoting, splitting, tags, rounding, formatting and Roman numerals. Most checks are Qt
 * data-driven pairs of a _data slot and a slot that fetches each row. Helpers that depend on the
 * decimal separator get a WorkstationLocale built by withSeparator. Date slots hold a
 * ScopedWorkstationLocale for their duration, and refusals are compared by message text captured
 * through TestSupport::conversionErrorOf. One slot runs DateOfText and LooseText::dateOfTextInFull
 * over thousands of generated texts, so the direct reading of the workstation's own digits must
 * agree with the full reading.
 */
#include "support/TestSupport.h"

#include "common/TextParsing.h"
#include "platform/text/AppError.h"

// Loose conversion of typed text, quoting, splitting, rounding, Roman numerals.
class TestParsing : public QObject
{
    Q_OBJECT

    static WorkstationLocale withSeparator(const QString& separator)
    {
        // Starts from the Ukrainian conventions and changes only the decimal separator, taking the
        // first character of the given text, so rows can cover both comma and point workstations.
        WorkstationLocale locale = WorkstationLocale::ukrainian();
        locale.decimalSeparator = separator.at(0);
        return locale;
    }

private slots:
    void txtToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("def");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<double>("expected");
        // Empty, blank or digit-free text returns the default, but a lone minus counts as a number
        // and gives 0.
        QTest::newRow("empty gives the default") << "" << 7.0 << "," << 7.0;
        QTest::newRow("blanks give the default") << "   " << 7.0 << "," << 7.0;
        QTest::newRow("no digits give the default") << "грн" << 3.0 << "," << 3.0;
        QTest::newRow("lone minus") << "-" << 7.0 << "," << 0.0;
        // Comma and point are both read as the decimal mark, whatever the workstation's separator
        // is.
        QTest::newRow("comma on comma workstation") << "12,5" << 0.0 << "," << 12.5;
        QTest::newRow("point on comma workstation") << "12.5" << 0.0 << "," << 12.5;
        QTest::newRow("comma on point workstation") << "12,5" << 0.0 << "." << 12.5;
        QTest::newRow("point on point workstation") << "12.5" << 0.0 << "." << 12.5;
        // Only the first mark is the decimal separator and later ones are dropped, so "1,2,3"
        // reads as 1.23 and "1.234,5" as 1.2345.
        QTest::newRow("later separators dropped") << "1,2,3" << 0.0 << "," << 1.23;
        // Blanks, the no-break space and letters such as a currency unit are removed before the
        // digits are read.
        QTest::newRow("grouped thousands with unit") << "1 234,56 грн" << 0.0 << "," << 1234.56;
        QTest::newRow("point grouping read as separator") << "1.234,5" << 0.0 << "," << 1.2345;
        QTest::newRow("negative") << " -12,5 " << 0.0 << "," << -12.5;
        // A minus counts only as the first character after trimming; anywhere else it is dropped,
        // giving 53.
        QTest::newRow("minus not first is dropped") << "5-3" << 0.0 << "," << 53.0;
        QTest::newRow("no-break space grouping") << QString("1\u00A0234") << 0.0 << "," << 1234.0;
    }
    void txtToFloat()
    {
        QFETCH(QString, text);
        QFETCH(double, def);
        QFETCH(QString, separator);
        QFETCH(double, expected);
        QCOMPARE(TxtToFloat(text, def, withSeparator(separator)), expected);
    }

    // A decimal mark with no digits makes the conversion refuse. The message quotes the cleaned
    // text with the mark replaced by the workstation's own, so "-." becomes "-," and "грн."
    // becomes ",".
    void txtToFloatErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("message");
        QTest::newRow("lone comma") << ","
                                    << ","
                                    << "',' не верный формат числового значения";
        QTest::newRow("lone comma, point workstation") << ","
                                                       << "."
                                                       << "'.' не верный формат числового значения";
        QTest::newRow("minus and point") << "-."
                                         << ","
                                         << "'-,' не верный формат числового значения";
        QTest::newRow("unit and point") << "грн."
                                        << ","
                                        << "',' не верный формат числового значения";
    }
    void txtToFloatErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, message);
        QCOMPARE(
            TestSupport::conversionErrorOf([&] { TxtToFloat(text, 0, withSeparator(separator)); }),
            message);
    }

    // The integer reading removes every non-digit except a leading minus, separators included, so
    // "12.5" gives 125 rather than 12 or 13.
    void txtToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("point deleted") << "12.5" << 125;
        QTest::newRow("comma deleted") << "12,5" << 125;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("lone minus") << "-" << 0;
        QTest::newRow("trimmed negative") << " -7 " << -7;
        QTest::newRow("blank inside") << "1 234" << 1234;
        QTest::newRow("minus inside") << "5-3" << 53;
        QTest::newRow("with unit") << "№ 17 шт" << 17;
        // Past the 32-bit range the value wraps to its low 32 bits: 2147483648 becomes
        // -2147483648, and 4294967297 (2^32 + 1) becomes 1.
        QTest::newRow("32-bit maximum") << "2147483647" << 2147483647;
        QTest::newRow("just beyond wraps") << "2147483648" << int(-2147483648LL);
        QTest::newRow("low 32 bits") << "4294967297" << 1;
        // The wrap holds even beyond 64 bits: 10^20 modulo 2^32 is 1661992960.
        QTest::newRow("beyond 64 bits keeps low 32 bits") << "100000000000000000000" << 1661992960;
    }
    void txtToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(TxtToInt(text), expected);
    }

    // Only the text after the first colon is read, with the same digit filter, so "a:1:5" leaves
    // "1:5", whose colon is dropped, giving 15. Text without a colon is read whole.
    void intAfterColon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("after colon") << "Клас: 3" << 3;
        QTest::newRow("no colon") << "12" << 12;
        QTest::newRow("only the first colon") << "a:1:5" << 15;
        QTest::newRow("nothing after") << "Клас:" << 0;
    }
    void intAfterColon()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(IntAfterColon(text), expected);
    }

    // Dates are day.month.year, in digits or with a Ukrainian month name in any case, and only
    // four-digit years from 1991 to 2099 are accepted. A time after the date is ignored, but a
    // time before it spoils the reading.
    void textToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: today
        QTest::newRow("digits") << "5.3.2008" << QDate(2008, 3, 5);
        QTest::newRow("month in words") << "05 березня 2008" << QDate(2008, 3, 5);
        QTest::newRow("month in capitals") << "5 БЕРЕЗНЯ 2008" << QDate(2008, 3, 5);
        QTest::newRow("year with letter") << "5 березня 2008р" << QDate(2008, 3, 5);
        QTest::newRow("first year accepted") << "1.1.1991" << QDate(1991, 1, 1);
        QTest::newRow("last year accepted") << "31.12.2099" << QDate(2099, 12, 31);
        QTest::newRow("Cyrillic January") << "1 січня 2009" << QDate(2009, 1, 1);
        QTest::newRow("December") << "1 грудня 2009" << QDate(2009, 12, 1);
        QTest::newRow("year 1990 refused") << "31.12.1990" << QDate();
        QTest::newRow("year 2100 refused") << "1.1.2100" << QDate();
        QTest::newRow("two-digit year refused") << "5.3.08" << QDate();
        QTest::newRow("English month") << "5 March 2008" << QDate();
        // The point after the abbreviation splits the text into more pieces, so no date is found.
        QTest::newRow("abbreviation split at point") << "5 бер. 2008" << QDate();
        // A Latin letter c in place of the Cyrillic one makes the month name unknown.
        QTest::newRow("Latin c of the written January") << "1 cічня 2009" << QDate();
        QTest::newRow("two pieces") << "5.3" << QDate();
        QTest::newRow("day 32") << "32.1.2008" << QDate();
        QTest::newRow("month 13") << "5.13.2008" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("with a time of day") << "08.03.2008 14:30:00" << QDate(2008, 3, 8);
        QTest::newRow("with hours and minutes") << "8.3.2008 9:05" << QDate(2008, 3, 8);
        QTest::newRow("time with points") << "8.3.2008 9.05" << QDate(2008, 3, 8);
        QTest::newRow("words with a time") << "05 березня 2008 14:30" << QDate(2008, 3, 5);
        QTest::newRow("a time alone") << "14:30:00" << QDate();
        QTest::newRow("a time before the date") << "14:30 08.03.2008" << QDate();
    }
    void textToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // TextToDate falls back to the current date when no date is found, so an invalid expected
        // date stands for today.
        QCOMPARE(TextToDate(text), expected.isValid() ? expected : QDate::currentDate());
    }

    // A workstation whose short date is month/day/year reads its own dates
    // (the form a workbook's date cells are given in) and still the
    // day.month.year texts.
    void dateOfTextInTheWorkstationsFormat()
    {
        // The United States locale gives a month-first short date. So "3/8/2008" is March 8,
        // "13/8/2008" fails for lack of a month 13, and the year 1990 is still refused.
        const ScopedWorkstationLocale american(
            WorkstationLocale::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)));
        QCOMPARE(DateOfText(QStringLiteral("3/8/2008")), QDate(2008, 3, 8));
        QCOMPARE(DateOfText(QStringLiteral("3/8/2008 14:30:00")), QDate(2008, 3, 8));
        QCOMPARE(DateOfText(QStringLiteral("08.03.2008")), QDate(2008, 3, 8));
        QCOMPARE(DateOfText(QStringLiteral("3/8/1990")), QDate());
        QCOMPARE(DateOfText(QStringLiteral("13/8/2008")), QDate());
    }

    // The same texts read strictly: no date is an invalid date, never today.
    void dateOfText_data() { textToDate_data(); }
    void dateOfText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(DateOfText(text), expected);
    }

    // A date in the workstation's own fixed digits is read straight from
    // them; every text, of that form or not, reads as the full reading gives
    // it, the refusal of a day that does not exist included.
    void dateOfTextDigitsAsTheFullReading_data()
    {
        // Short date formats installed in turn as the workstation's, covering day-first,
        // month-first and year-first orders, one-digit fields, a two-digit year and a format with
        // blanks after the marks.
        QTest::addColumn<QString>("format");
        QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy";
        QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy";
        QTest::newRow("MM/dd/yyyy") << "MM/dd/yyyy";
        QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd";
        QTest::newRow("yyyy.MM.dd") << "yyyy.MM.dd";
        QTest::newRow("d.M.yyyy") << "d.M.yyyy";
        QTest::newRow("M/d/yyyy") << "M/d/yyyy";
        QTest::newRow("dd.MM.yy") << "dd.MM.yy";
        QTest::newRow("yyyy. MM. dd.") << "yyyy. MM. dd.";
    }
    void dateOfTextDigitsAsTheFullReading()
    {
        QFETCH(QString, format);
        // Starts from the Ukrainian conventions so that only the short date format differs between
        // rows.
        WorkstationLocale locale = WorkstationLocale::ukrainian();
        locale.shortDateFormat = format;
        const ScopedWorkstationLocale pinned(locale);
        QStringList texts;
        // Each day of the years around the plausible ones, as the format
        // writes it, and the same with blanks round it and a time after it.
        for (QDate day(1990, 12, 25); day <= QDate(1991, 1, 5); day = day.addDays(1))
            texts << day.toString(format);
        // These two runs cross the year edges 1990 to 1991 and 2099 to 2100, where acceptance
        // changes.
        for (QDate day(2099, 12, 25); day <= QDate(2100, 1, 5); day = day.addDays(1))
            texts << day.toString(format);
        // Every third day over 2008 and 2009, written plain, wrapped in blank, tab, carriage
        // return and line feed, and followed by a time of day.
        for (QDate day(2008, 1, 1); day <= QDate(2009, 12, 31); day = day.addDays(3))
            texts << day.toString(format) << QStringLiteral(" \t%1\r\n").arg(day.toString(format))
                  << day.toString(format) + QStringLiteral(" 14:30:00");
        // Days that do not exist and digits that are no day, in every order.
        const QStringList numbers{"00", "01", "08", "12", "13", "28", "29", "30", "31", "32", "99"};
        // The year list holds zero, both sides of each accepted edge, ordinary years and a
        // two-digit year.
        const QStringList years{"0000", "1990", "1991", "2008", "2009", "2099", "2100", "08"};
        // 11 numbers by 11 numbers by 8 years by 3 marks give 2904 combinations. Each is written
        // with the year last and with the year first, 5808 texts in all.
        for (const QString& a : numbers)
            for (const QString& b : numbers)
                for (const QString& y : years)
                    for (const QChar mark : {u'.', u'/', u'-'})
                        texts << a + mark + b + mark + y << y + mark + a + mark + b;
        // Hand-picked near misses of the format: unpadded fields, a two-digit year, a trailing
        // letter, a letter among the year's digits, a missing or doubled mark, signed fields,
        // no-break spaces, full-width digits, times, a month in words, and texts of only blanks or
        // points.
        texts << "8.3.2008"
              << "08.3.2008"
              << "08.03.08"
              << "08.03.2008г"
              << "08.03.20O8"
              << "08.03 2008"
              << "08..3.2008"
              << "08.03.-2008"
              << "+8.03.2008" << QStringLiteral("\u00A008.03.2008")
              << QStringLiteral("08.03.2008\u00A0") << QStringLiteral("\uFF10\uFF18.03.2008")
              << "08.03.2008 14:30"
              << "08.03.2008 9.05"
              << "05 березня 2008"
              << "14:30:00"
              << ""
              << "          "
              << "..........";
        // std::as_const keeps the range-for from detaching the shared list.
        for (const QString& text : std::as_const(texts)) {
            // The text with the date read, or with the refusal's text.
            const auto read = [&text](const std::function<QDate()>& reading) {
                // The date stays invalid when the reading throws, and the error text is shown in
                // its place.
                QDate date;
                const QString error = TestSupport::conversionErrorOf([&] { date = reading(); });
                // The input text is prefixed so that a failing comparison shows which text the two
                // readings disagreed on.
                return text + QStringLiteral(": ") +
                       (date.isValid() ? date.toString(Qt::ISODate) : error);
            };
            // Both the date and any refusal message must match. So the direct reading can neither
            // accept a text the full reading refuses nor refuse it in other words.
            QCOMPARE(read([&] { return DateOfText(text); }),
                     read([&] { return LooseText::dateOfTextInFull(text); }));
        }
    }

    void textToDateErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A day that does not exist raises an error instead of falling back to today. The message
        // gives the date as day.month.year without leading zeros, with a month name turned into
        // its number.
        QTest::newRow("February 31") << "31.02.2008"
                                     << "'31.2.2008' не верный формат даты";
        QTest::newRow("February 29, no leap year") << "29 лютого 2009"
                                                   << "'29.2.2009' не верный формат даты";
    }
    void textToDateErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(TestSupport::conversionErrorOf([&] { TextToDate(text); }), message);
    }

    void fixDateCentury_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("expected");
        // Years are moved into a century as the rows show: 8 and 49 into the 2000s, 75 into the
        // 1900s, and 1799 gains two centuries. Years 1800 to 2100 are kept, and later years become
        // an invalid date.
        QTest::newRow("08 is 2008") << QDate(8, 3, 5) << QDate(2008, 3, 5);
        QTest::newRow("49 is 2049") << QDate(49, 3, 5) << QDate(2049, 3, 5);
        QTest::newRow("75 is 1975") << QDate(75, 3, 5) << QDate(1975, 3, 5);
        QTest::newRow("1799 is 1999") << QDate(1799, 1, 2) << QDate(1999, 1, 2);
        QTest::newRow("leap day kept") << QDate(4, 2, 29) << QDate(2004, 2, 29);
        QTest::newRow("four-digit year kept") << QDate(2008, 3, 5) << QDate(2008, 3, 5);
        QTest::newRow("1800 kept") << QDate(1800, 1, 1) << QDate(1800, 1, 1);
        QTest::newRow("2100 kept") << QDate(2100, 12, 31) << QDate(2100, 12, 31);
        QTest::newRow("2101 is none") << QDate(2101, 1, 1) << QDate();
        QTest::newRow("none stays none") << QDate() << QDate();
    }
    void fixDateCentury()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, expected);
        QCOMPARE(FixDateCentury(date), expected);
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Trimming comes first, so the minus of " -12a3 " is leading and kept; a minus elsewhere
        // is dropped.
        QTest::newRow("mixed") << " -12a3 "
                               << "-123";
        QTest::newRow("minus inside") << "1-2"
                                      << "12";
        // Text without digits gives "0", except a lone minus, which stays "-".
        QTest::newRow("letters") << "abc"
                                 << "0";
        QTest::newRow("blanks") << "   "
                                << "0";
        QTest::newRow("lone minus") << "-"
                                    << "-";
    }
    void digitsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DigitsOnly(text), expected);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("escaped");
        // QuoteSql doubles each apostrophe and leaves double quotes alone. EscapeQuotes puts a
        // backslash before each double quote, leaves apostrophes and backslashes alone, and turns
        // empty or blank text into "-".
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "O''Brien"
                                    << "O'Brien";
        QTest::newRow("two apostrophes") << "''"
                                         << "''''"
                                         << "''";
        QTest::newRow("double quotes") << "ТОВ \"Земля\""
                                       << "ТОВ \"Земля\""
                                       << "ТОВ \\\"Земля\\\"";
        QTest::newRow("empty") << ""
                               << ""
                               << "-";
        QTest::newRow("blank") << "  "
                               << "  "
                               << "-";
        QTest::newRow("backslash untouched") << "a\\b"
                                             << "a\\b"
                                             << "a\\b";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QString, escaped);
        QCOMPARE(QuoteSql(text), sql);
        QCOMPARE(EscapeQuotes(text), escaped);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("expected");
        // A blank separator merges runs of blanks and drops the ends. Any other separator keeps
        // empty pieces, a trailing one included, and trims each piece.
        QTest::newRow("runs of blanks") << "  a  b  "
                                        << " " << QStringList{"a", "b"};
        // Empty or blank text gives no pieces at all, not one empty piece.
        QTest::newRow("empty") << ""
                               << "," << QStringList{};
        QTest::newRow("blank only") << "   "
                                    << "," << QStringList{};
        QTest::newRow("trailing separator") << "a,b,"
                                            << "," << QStringList{"a", "b", ""};
        QTest::newRow("adjacent separators") << "1..2"
                                             << "." << QStringList{"1", "", "2"};
        QTest::newRow("pieces trimmed") << " x ; y "
                                        << ";" << QStringList{"x", "y"};
        QTest::newRow("no separator") << " x "
                                      << ";" << QStringList{"x"};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitText(text, separator.at(0)).Items, expected);
    }

    // SplitTagValue changes only what the line holds. An element sets both name and value, a lone
    // opening or closing tag sets only the name, and a line without a tag leaves the record as it
    // was.
    void splitTagValue_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The record starts as {"old", "kept"}.
        QTest::newRow("element") << "  <AREA>12,5</AREA>"
                                 << "AREA"
                                 << "12,5";
        QTest::newRow("opening tag only") << "<COSTSRV>"
                                          << "COSTSRV"
                                          << "kept";
        QTest::newRow("no tag") << "plain text"
                                << "old"
                                << "kept";
        QTest::newRow("empty") << ""
                               << "old"
                               << "kept";
        // Blanks inside the brackets and around the value are trimmed.
        QTest::newRow("blanks inside") << "< NAME > Іван </NAME>"
                                       << "NAME"
                                       << "Іван";
        // A closing tag's name keeps its slash.
        QTest::newRow("closing tag") << "</COSTSRV>"
                                     << "/COSTSRV"
                                     << "kept";
        // With a ">" before any "<", the name comes out empty and the text up to the "<" becomes
        // the value.
        QTest::newRow("bare bracket") << ">x<"
                                      << ""
                                      << "x";
    }
    void splitTagValue()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TTxtValues values{"old", "kept"};
        SplitTagValue(line, values);
        QCOMPARE(values.Name, name);
        QCOMPARE(values.Value, value);
    }

    void splitAtSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Only the first separator splits, and both halves are trimmed. Text without a separator
        // is returned whole and untrimmed as the name, with an empty value.
        QTest::newRow("pair") << "caption=Рахунок"
                              << "caption"
                              << "Рахунок";
        QTest::newRow("trimmed") << " caption = Рахунок "
                                 << "caption"
                                 << "Рахунок";
        QTest::newRow("first separator") << "a=b=c"
                                         << "a"
                                         << "b=c";
        QTest::newRow("no separator, untrimmed") << " Рахунок "
                                                 << " Рахунок "
                                                 << "";
    }
    void splitAtSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const TTxtValues values = SplitAtSeparator(text, QLatin1Char('='));
        QCOMPARE(values.Name, name);
        QCOMPARE(values.Value, value);
    }

    // Power is the decimal exponent of the step: -2 rounds to hundredths, 0 to units and 1 to
    // tens, and halves go away from zero.
    void roundToPower_data()
    {
        QTest::addColumn<int>("power");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // 1.004999995 falls short of the half by 5e-9 and still rounds up, while 1.004998, short
        // by 2e-6, rounds down.
        QTest::newRow("tolerance counts as a half") << -2 << 1.004999995 << 1.01;
        QTest::newRow("beyond tolerance") << -2 << 1.004998 << 1.0;
        QTest::newRow("negative, up in size") << -2 << -1.006 << -1.01;
        QTest::newRow("negative, down in size") << -2 << -1.004 << -1.0;
        QTest::newRow("negative amount") << -2 << -5343.739 << -5343.74;
        QTest::newRow("negative half") << -2 << -5343.735 << -5343.74;
        QTest::newRow("negative tolerance") << -2 << -1.004999995 << -1.01;
        QTest::newRow("negative to nothing") << -2 << -0.004 << 0.0;
        // 2.675 and 1.005 are stored slightly below their halves in binary, yet both round up, so
        // the decimal value is what counts.
        QTest::newRow("binary below a half") << -2 << 2.675 << 2.68;
        QTest::newRow("negative binary below a half") << -2 << -2.675 << -2.68;
        QTest::newRow("negative tens") << 1 << -15.0 << -20.0;
        QTest::newRow("half up") << -2 << 1.005 << 1.01;
        QTest::newRow("binary 1.235") << -2 << 1.235 << 1.24;
        QTest::newRow("down") << -2 << 1.234 << 1.23;
        QTest::newRow("units half") << 0 << 2.5 << 3.0;
        QTest::newRow("units down") << 0 << 2.49 << 2.0;
        QTest::newRow("tens up") << 1 << 15.0 << 20.0;
        QTest::newRow("tens down") << 1 << 14.0 << 10.0;
        QTest::newRow("already round") << -2 << 12.34 << 12.34;
    }
    void roundToPower()
    {
        QFETCH(int, power);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Exactly the double the decimal text names, and no negative zero.
        QCOMPARE(QString::number(RoundToPower(power, value), 'g', 17),
                 QString::number(expected, 'g', 17));
    }

    // RoundVariant rounds a half to the even neighbour on the decimal value: 2.5 to 2, 3.5 to 4,
    // 0.75 to 0.8 and 2.125 to 2.12.
    void roundVariant_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("half to even down") << 2.5 << 0 << false << "," << QVariant(2.0);
        QTest::newRow("half to even up") << 3.5 << 0 << false << "," << QVariant(4.0);
        QTest::newRow("half to even, negative") << -2.5 << 0 << false << "," << QVariant(-2.0);
        QTest::newRow("tenths half to even down") << 0.25 << 1 << false << "," << QVariant(0.2);
        QTest::newRow("tenths half to even") << 0.75 << 1 << false << "," << QVariant(0.8);
        QTest::newRow("hundredths half to even") << 2.125 << 2 << false << "," << QVariant(2.12);
        QTest::newRow("negative half to even") << -2.125 << 2 << false << "," << QVariant(-2.12);
        // As text, the result uses the workstation's decimal separator and is padded with zeros to
        // the requested places. With no places it has no separator.
        QTest::newRow("text, comma") << 2.125 << 2 << true << "," << QVariant("2,12");
        QTest::newRow("text, point") << 2.125 << 2 << true << "." << QVariant("2.12");
        QTest::newRow("text padded") << 3.0 << 2 << true << "," << QVariant("3,00");
        QTest::newRow("text one zero added") << 2.1 << 3 << true << "," << QVariant("2,100");
        QTest::newRow("text no decimals") << 2.5 << 0 << true << "," << QVariant("2");
        // 0.1 + 0.2 is 0.30000000000000004 in binary, and the residue does not show in the text.
        QTest::newRow("text residue dropped") << 0.1 + 0.2 << 2 << true << "," << QVariant("0,30");
        // Asking for 50 places yields only 43 zeros after the separator.
        QTest::newRow("zeros end at 43")
            << 1.0 << 50 << true << "," << QVariant("1," + QString(43, '0'));
    }
    void roundVariant()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, asText);
        QFETCH(QString, separator);
        QFETCH(QVariant, expected);
        const QVariant result = RoundVariant(value, decimals, asText, withSeparator(separator));
        // Text results are compared as strings and numeric ones as doubles, since the type of the
        // expected variant differs from row to row.
        if (asText)
            QCOMPARE(result.toString(), expected.toString());
        else
            QCOMPARE(result.toDouble(), expected.toDouble());
    }

    // A fraction no longer than the format's places is left as it is, without padding, and a
    // longer one is rounded half up to those places. Binary residues such as those of 12.1 or 0.1
    // + 0.2 do not make a fraction long.
    void formatFloatIfLong_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short fraction as is") << "0.00" << 12.5 << "12,5";
        QTest::newRow("whole") << "0.00" << 12.0 << "12";
        QTest::newRow("long fraction rounded") << "0.00" << 12.345 << "12,35";
        QTest::newRow("binary residue ignored") << "0.00" << 12.1 << "12,1";
        QTest::newRow("sum residue ignored") << "0.000000" << 0.1 + 0.2 << "0,3";
        QTest::newRow("fraction as long as format") << "0.00" << 1.005 << "1,01";
        QTest::newRow("six places") << "0.000000" << 1.23456789 << "1,234568";
        // -12.5 comes back padded to "-12,50", unlike 12.5, because the sign is counted with the
        // fraction when its length is judged.
        QTest::newRow("negative fraction counts its sign") << "0.00" << -12.5 << "-12,50";
    }
    void formatFloatIfLong()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloatIfLong(format, value, withSeparator(",")), expected);
    }

    void roman_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("Cyrillic letters and a word") << "ІІІ клас" << 3;
        QTest::newRow("Latin") << "XIV" << 14;
        QTest::newRow("Cyrillic X") << "Х" << 10;
        QTest::newRow("mixed alphabets") << "ХІХ" << 19;
        QTest::newRow("trimmed") << " IV " << 4;
        QTest::newRow("twenty") << "XX" << 20;
        QTest::newRow("lower case") << "iii" << 0;
        QTest::newRow("beyond twenty") << "XXI" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void roman()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(RomanToInt(text), expected);
        // Each accepted numeral is also checked on a round trip through IntToRoman.
        if (expected > 0)
            QCOMPARE(RomanToInt(IntToRoman(expected)), expected);
    }

    // IntToRoman covers 1 to 20 only and gives an empty text outside that range.
    void intToRoman_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << "I";
        QTest::newRow("4") << 4 << "IV";
        QTest::newRow("9") << 9 << "IX";
        QTest::newRow("18") << 18 << "XVIII";
        QTest::newRow("20") << 20 << "XX";
        QTest::newRow("21") << 21 << "";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void intToRoman()
    {
        QFETCH(int, value);
        QFETCH(QString, expected);
        QCOMPARE(IntToRoman(value), expected);
    }

    // Only the workstation conventions count, never the process locale.
    void processLocaleIgnored()
    {
        // The process default locale is saved and then set to the United States form, whose
        // decimal separator is a point, to show that the helpers keep to the workstation's comma.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const double parsed = TxtToFloat("12,5", 0);
        const QString rounded = RoundVariant(2.125, 2, true).toString();
        const QString formatted = FormatFloatIfLong("0.00", 12.345);
        // The default is restored before the comparisons, because a failing QCOMPARE returns from
        // the slot and would leave the changed locale in place for later tests.
        QLocale::setDefault(saved);
        QCOMPARE(parsed, 12.5);
        QCOMPARE(rounded, "2,12");
        QCOMPARE(formatted, "12,35");
    }

    // The rows show two signs of an organisation: a quote that opens or closes a word, or a text
    // of four words. An apostrophe inside a word, in any of its forms, or a name of up to three
    // words is not enough.
    void isOrganisationName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("double quote") << "ТОВ \"Земля\"" << true;
        QTest::newRow("single quotes around a word") << "ТОВ 'Земля'" << true;
        QTest::newRow("backquotes around a word") << "ТОВ `Земля`" << true;
        QTest::newRow("typographic quotes around a word") << "ТОВ ’Земля’" << true;
        QTest::newRow("quote opening a name") << "'Земля" << true;
        QTest::newRow("apostrophe in a word") << "Об'єднання" << false;
        QTest::newRow("apostrophe in a full name") << "Ґудзь Мар'яна Євгенівна" << false;
        QTest::newRow("backquote as apostrophe") << "Ґудзь Мар`яна Євгенівна" << false;
        QTest::newRow("right single quote as apostrophe") << "Ґудзь Мар’яна Євгенівна" << false;
        QTest::newRow("modifier apostrophe") << "Ґудзь Марʼяна Євгенівна" << false;
        QTest::newRow("apostrophe and quotes") << "ТОВ \"Мар'яна\"" << true;
        QTest::newRow("four words") << "Управління земельних ресурсів міста" << true;
        QTest::newRow("full name") << "Петренко Іван Петрович" << false;
        QTest::newRow("full name, runs of blanks") << "  Петренко  Іван   Петрович " << false;
        QTest::newRow("surname") << "Петренко" << false;
    }
    void isOrganisationName()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsOrganisationName(text), expected);
    }
};

VORN_TEST_MAIN(TestParsing)
#include "tst_parsing.moc"
