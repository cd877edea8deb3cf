/*
 * Data-driven tests for parsing and evaluating single expressions. Each value row parses its text
 * with Expression::parse, evaluates it against a fresh TestResolver, and compareValue checks the
 * result by type and by value. Filter rows instead evaluate against a plain Variables row built
 * from a field map, with filterSyntax set and optional case folding; this switches on the
 * null-equality, prefix-match and comparison-precedence rules. Error rows expect a ScriptError
 * whose text holds the problem and a one-based position, plus a line number when the text spans
 * lines. The remaining slots check identifier listing, blank input, copying and the separate parts
 * of an error.
 */
#include "support/TestSupport.h"

#include "ScriptChecks.h"

#include "platform/script/Expression.h"
#include "platform/script/Variables.h"
#include "platform/text/WallClock.h"

#include <QDate>
#include <QDateTime>

using script::Expression;
using script::ParseOptions;
using script::ScriptError;

using ScriptChecks::compareValue;
using ScriptChecks::expectError;

namespace {

// Variables plus a few functions, as a report or a dataset would give them.
class TestResolver : public script::Variables
{
public:
    // Nothing holds an invalid QVariant, so arithmetic on it yields null. PercentNDS is text, so
    // the numeric rows exercise string-to-number conversion. Each dotted name is set as a single
    // key.
    TestResolver()
    {
        set(QStringLiteral("Area"), 1500.5);
        set(QStringLiteral("Count"), 3);
        set(QStringLiteral("Nothing"), QVariant());
        set(QStringLiteral("PercentNDS"), QStringLiteral("20"));
        set(QStringLiteral("Прізвище"), QStringLiteral("Дем'ян"));
        set(QStringLiteral("DM1.QbAgreement.Summ"), 250);
        set(QStringLiteral("fbAgreement.Score_Num"), QStringLiteral("12/08"));
        set(QStringLiteral("Day"), QDate(2008, 2, 1));
        set(QStringLiteral("NewYear"), QDate(2008, 1, 1));
        set(QStringLiteral("Noon"), QDateTime(QDate(2008, 2, 1), QTime(12, 0)));
        set(QStringLiteral("NoDate"), QDate());
        // Before and on a day whose midnight the clocks of Europe/Kyiv skipped,
        // as a date and as a stored date-time (a wall-clock value in UTC).
        set(QStringLiteral("Eve"), QDate(1981, 3, 31));
        set(QStringLiteral("EveNoon"), WallClock::of(QDate(1981, 3, 31), QTime(12, 0)));
        set(QStringLiteral("Skipped"), QDate(1981, 4, 1));
    }

    // Matches function names after upper-casing them. Returning false for anything unmatched is
    // what makes the unknown-function error row fail. This includes Max with other than two
    // arguments and Today with any arguments.
    bool call(const QString& name, const QVariantList& args, QVariant& result) const override
    {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("MAX") && args.size() == 2) {
            // Both arguments are taken as qlonglong, so the result is an integer that then adds as
            // an integer: Max(2, 3) + 1 = 4.
            result = qMax(args.at(0).toLongLong(), args.at(1).toLongLong());
        } else if (upper == QLatin1String("UPPER")) {
            // With no argument, args.value(0) gives an invalid QVariant, so Upper() yields an
            // empty string rather than failing.
            result = args.value(0).toString().toUpper();
        } else if (upper == QLatin1String("JOIN")) {
            QStringList parts;
            // Null arguments are marked <null> so the call-arguments row can tell a passed Null
            // from text: Join('a', 1 + 1, Null, Max(1, 5)) gives a|2|<null>|5.
            for (const QVariant& arg : args)
                parts.append(arg.isNull() ? QStringLiteral("<null>") : arg.toString());
            result = parts.join(QLatin1Char('|'));
        } else if (upper == QLatin1String("TODAY") && args.isEmpty()) {
            // A fixed date keeps the Today rows independent of the real clock; it equals Day,
            // 2008-02-01.
            result = QDate(2008, 2, 1);
        } else {
            return false;
        }
        return true;
    }
};

// Parses and evaluates in one step against a fresh TestResolver, so any ScriptError from either
// stage reaches the caller; errors() relies on this.
QVariant evaluate(const QString& text, ParseOptions options = {})
{
    return Expression::parse(text, options).evaluate(TestResolver());
}

} // namespace

// Each slot pair follows the QtTest data-driven pattern: the _data function adds named rows, and
// the plain slot runs once per row.
class TestExpression : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void filters_data();
    void filters();
    void errors_data();
    void errors();
    void identifiersAreListedOnceInOrder();
    void blankTextIsEmpty();
    void copiesShareTheParsedTree();
    void errorKeepsProblemAndOffset();
};

void TestExpression::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const char* name, const QString& text, const QVariant& expected) {
        QTest::newRow(name) << text << expected;
    };
    // Integer expectations must be qlonglong because compareValue also compares typeId; an int or
    // double expectation would fail even with an equal value.
    const auto integer = [](qlonglong value) { return QVariant(value); };

    // Pascal precedence: not > * / div mod and > + - or > comparisons.
    row("mul before add", "1 + 2 * 3", integer(7));
    row("parentheses", "(1 + 2) * 3", integer(9));
    // mod and * share a level and apply left to right: (2 * 3) mod 4 = 2.
    row("mod with mul", "2 * 3 mod 4", integer(2));
    // div and * group left: (7 div 2) * 2 = 3 * 2 = 6, not 7 div 4.
    row("div then mul", "7 div 2 * 2", integer(6));
    row("left assoc sub", "10 - 4 - 3", integer(3));
    row("unary minus", "-2 * 3", integer(-6));
    row("minus minus", "2 - -3", integer(5));
    row("comparison lowest", "2 + 3 = 5", true);
    // not applies before and: (not True) and False = False.
    row("not binds tightest", "not True and False", false);
    row("not of group", "not (True and False)", true);
    row("and before or", "True or False and False", true);
    row("grouped comparisons", "(Count = 3) and (Area > 1000)", true);
    // With integer operands, and/or/not act bitwise: 5 and 3 is 101 & 011 = 1, 5 or 2 is 101 | 010
    // = 7, and not 0 sets all bits, giving -1.
    row("bitwise and", "5 and 3", integer(1));
    row("bitwise or", "5 or 2", integer(7));
    row("bitwise not", "not 0", integer(-1));

    // Literals and escaping.
    row("integer", "42", integer(42));
    row("float", "3.5", 3.5);
    row("exponent", "1e3", 1000.0);
    row("hex", "$FF", integer(255));
    row("quote doubled", "'it''s'", QStringLiteral("it's"));
    // Four quotes are an opening quote, a doubled quote standing for one apostrophe, and a closing
    // quote.
    row("only a quote", "''''", QStringLiteral("'"));
    row("empty string", "''", QString());
    // #nn inserts the character with that decimal code and joins adjacent literals without +;
    // #13#10 is CR LF.
    row("char codes", "'a'#13#10'b'", QStringLiteral("a\r\nb"));
    // #$ takes the code in hex: #$41 is 'A', and #66 in decimal is 'B'.
    row("hex char code", "#$41#66", QStringLiteral("AB"));
    row("cyrillic apostrophe", "'Дем''ян'", QStringLiteral("Дем'ян"));
    // nil evaluates to integer 0, not to null.
    row("nil", "nil", integer(0));
    row("keywords any case", "TRUE and not fAlSe", true);
    row("div mod any case", "17 DIV 5 + 17 Mod 5", integer(5));
    // All three comment forms are skipped (// to line end, {…} and (* … *)), leaving 1 + 2 + 3.
    row("comments", "1 + // rest\n 2 {three} + (* four *) 3", integer(6));

    // Numbers: integer and float promotion, Pascal division.
    row("slash gives float", "6 / 3", 2.0);
    row("slash fraction", "7 / 2", 3.5);
    // div truncates toward zero: -7 div 2 is -3, not -4.
    row("negative div", "-7 div 2", integer(-3));
    // mod takes the sign of the dividend: -7 mod 3 is -1.
    row("negative mod", "-7 mod 3", integer(-1));
    row("int plus float", "1 + 2.5", 3.5);
    // Integer overflow switches to double instead of wrapping: INT64_MAX + 1 gives 2^63 as a
    // double.
    row("overflow widens", "9223372036854775807 + 1", 9223372036854775808.0);
    row("huge literal", "9223372036854775808", 9223372036854775808.0);
    // Text operands convert to numbers in arithmetic. A float operand makes the result a double
    // (20 * 1.5 = 30.0), while an integer operand keeps it integer (20 + 1 = 21).
    row("string times number", "PercentNDS * 1.5", 30.0);
    row("string plus number", "PercentNDS + 1", integer(21));
    row("string compared to number", "PercentNDS > 5", true);
    row("concatenation", "'ab' + 'cd'", QStringLiteral("abcd"));

    // Null.
    row("null literal", "Null", QVariant());
    // Null absorbs arithmetic, concatenation, negation and not, each giving an invalid QVariant.
    row("null plus", "Nothing + 1", QVariant());
    row("null concat", "'a' + Nothing", QVariant());
    row("null negated", "-Nothing", QVariant());
    row("null not", "not Nothing", QVariant());
    // Outside filter syntax, every comparison with a null operand is false, even Null = Null and
    // <>.
    row("null equals null", "Nothing = Null", false);
    row("null not equal", "Nothing <> 1", false);
    row("null less", "Nothing < 1", false);
    row("null and false", "(Nothing = 1) and False", false);
    // and/or use three-valued logic: a False in and or a True in or decides the result despite an
    // unknown operand; otherwise the result stays null.
    row("unknown and false", "Nothing and False", false);
    row("unknown and true", "Nothing and True", QVariant());
    row("true or unknown", "True or Nothing", true);
    row("false or unknown", "False or Nothing", QVariant());
    // A trailing * is a prefix pattern only with filterSyntax on; here it is compared literally.
    row("no prefix match outside filters", "'abc' = 'a*'", false);

    // Strings compare case-sensitively by default.
    row("string order", "'B' > 'A'", true);
    // Without caseInsensitive, equality of text respects case.
    row("string case", "'a' = 'A'", false);

    // Names: any case, Cyrillic, dotted, and the report templates' forms.
    row("name", "Count * 2", integer(6));
    // Lookup ignores case: AREA + count = 1500.5 + 3 = 1503.5, a double because Area is one.
    row("name any case", "AREA + count", 1503.5);
    row("cyrillic name", "прізвище", QStringLiteral("Дем'ян"));
    row("dotted name", "DM1.QbAgreement.Summ * 2", integer(500));
    row("dotted name any case", "dm1.qbagreement.summ", 250);
    // A double-quoted part after a dot names the field, and the quotes are not part of the key, so
    // this resolves to fbAgreement.Score_Num.
    row("quoted field", "fbAgreement.\"Score_Num\"", QStringLiteral("12/08"));
    // Angle brackets wrap a name into one operand, and spaces inside them are allowed, as the
    // angle name row shows.
    row("angle field", "<fbAgreement.\"Score_Num\"> + '!'", QStringLiteral("12/08!"));
    row("angle name", "< Count > + 1", integer(4));

    // Function calls, with and without arguments.
    row("call", "Max(2, Count) + 1", integer(4));
    row("call any case", "upper('абв')", QStringLiteral("АБВ"));
    row("call arguments", "Join('a', 1 + 1, Null, Max(1, 5))", QStringLiteral("a|2|<null>|5"));
    // A known function written without parentheses is called with no arguments.
    row("call no parentheses", "Today", QDate(2008, 2, 1));
    row("call empty parentheses", "Today()", QDate(2008, 2, 1));

    // Dates compare as dates and add days.
    row("date plus days", "Day + 1", QDate(2008, 2, 2));
    row("days plus date", "1 + Day", QDate(2008, 2, 2));
    row("date minus days", "Day - 1", QDate(2008, 1, 31));
    row("date minus date", "Day - NewYear", 31.0);
    // A date-time that arithmetic gives is a wall-clock value, as stored ones are.
    row("date plus half", "Day + 0.5", WallClock::of(QDate(2008, 2, 1), QTime(12, 0)));
    row("datetime plus half", "Noon + 0.5", WallClock::of(QDate(2008, 2, 2)));
    // A midnight a local clock change skipped is a date like any other.
    row("into a skipped midnight", "EveNoon + 0.5", WallClock::of(QDate(1981, 4, 1)));
    row("skipped midnight plus half", "Skipped + 0.5",
        WallClock::of(QDate(1981, 4, 1), QTime(12, 0)));
    // Skipped compares as its own midnight, later than noon on its eve, and Skipped - Eve is 1.0
    // day.
    row("skipped midnight after its eve", "Skipped > EveNoon", true);
    row("skipped midnight minus its eve", "Skipped - Eve", 1.0);
    // A midnight produced by arithmetic equals the plain date.
    row("date-time onto a skipped midnight", "EveNoon + 0.5 = Skipped", true);
    row("date vs datetime", "Day < Noon", true);
    // Text compared with a date is read as day.month.year.
    row("date vs text", "Day = '01.02.2008'", true);
    row("date after text", "Day > '31.01.2008'", true);
    // A number compared with a date is a day count: 39479 days from 1899-12-30 is 2008-02-01.
    row("date as day count", "Day = 39479", true);
    row("dates ordered", "NewYear < Day", true);
    // An invalid QDate behaves as null: arithmetic on it gives null, and comparisons with it give
    // false.
    row("invalid date is null", "NoDate + 1", QVariant());
    row("invalid date compares false", "NoDate < Day", false);
}

// Evaluates with default options, so none of the filter rules apply.
void TestExpression::values()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    compareValue(evaluate(text), expected);
}

// Each row gives a filter text, the fields of one record and whether text comparison folds case;
// the expected result is a bool.
void TestExpression::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("expected");
    const auto area = [](const QVariant& v) { return QVariantMap{{"Area", v}}; };
    const auto order = [](const QVariant& v) { return QVariantMap{{"ID_TypeOrder", v}}; };
    const auto name = [](const QVariant& v) { return QVariantMap{{"Name", v}}; };
    const auto row = [](const char* tag, const QString& filter, const QVariantMap& fields,
                        bool caseInsensitive, bool expected) {
        QTest::newRow(tag) << filter << fields << caseInsensitive << expected;
    };
    // In filter syntax, = Null tests for null, whereas in ordinary expressions any comparison with
    // null is false.
    const QString nullOrZero = QStringLiteral("ID_TypeOrder = Null Or ID_TypeOrder = 0");

    row("area above", "Area > 1000", area(1500.0), false, true);
    row("area below", "Area > 1000", area(800.0), false, false);
    row("area null", "Area > 1000", area(QVariant()), false, false);
    row("null or zero: null", nullOrZero, order(QVariant()), false, true);
    row("null or zero: zero", nullOrZero, order(0), false, true);
    row("null or zero: one", nullOrZero, order(1), false, false);
    // <> Null is true only for a non-null value.
    row("not null: null", "ID_TypeOrder <> Null", order(QVariant()), false, false);
    row("not null: value", "ID_TypeOrder <> null", order(1), false, true);
    row("null on the left", "Null = ID_TypeOrder", order(QVariant()), false, true);
    // A trailing * turns = into a prefix test. It matches xyz and x itself but not axyz, and case
    // counts unless folding is on.
    row("prefix", "Name = 'x*'", name("xyz"), false, true);
    row("prefix exact", "Name = 'x*'", name("x"), false, true);
    row("prefix elsewhere", "Name = 'x*'", name("axyz"), false, false);
    row("prefix case", "Name = 'x*'", name("Xyz"), false, false);
    row("prefix folded", "Name = 'x*'", name("Xyz"), true, true);
    row("prefix on the left", "'x*' = Name", name("xyz"), false, true);
    // <> with a pattern is the negated prefix test, yet a null field still gives false.
    row("not prefix", "Name <> 'x*'", name("abc"), false, true);
    row("not prefix match", "Name <> 'x*'", name("xa"), false, false);
    row("not prefix null", "Name <> 'x*'", name(QVariant()), false, false);
    row("prefix null", "Name = 'x*'", name(QVariant()), false, false);
    row("star alone", "Name = '*'", name("any"), false, true);
    row("no star is exact", "Name = 'x'", name("xyz"), false, false);
    row("apostrophe", "Name = 'Дем''ян'", name("Дем'ян"), false, true);
    // A doubled quote is still unescaped inside a prefix pattern.
    row("apostrophe prefix", "Name = 'О''Коннор*'", name("О'Коннор Ш."), false, true);
    row("cyrillic case kept", "Name = 'дем''ян'", name("ДЕМ'ЯН"), false, false);
    row("cyrillic folded", "Name = 'дем''ян'", name("ДЕМ'ЯН"), true, true);
    // Folding also covers the Ukrainian letters і, є and ґ.
    row("ukrainian i folded", "Name = 'іван'", name("ІВАН"), true, true);
    row("ukrainian ye folded", "Name = 'єрмак'", name("ЄРМАК"), true, true);
    row("ukrainian g prefix folded", "Name = 'ґ*'", name("Ґанок"), true, true);
    // Folding applies to ordering as well: Б sorts after а.
    row("folded order", "Name > 'а'", name("Б"), true, true);
    // In filter syntax, comparisons bind tighter than and/or, unlike in values(). With Area 10 the
    // and part fails, so ID_TypeOrder decides the or.
    row("comparisons before and/or", "Area > 1000 and Name = 'a*' or ID_TypeOrder = 1",
        QVariantMap{{"Area", 10}, {"Name", "abc"}, {"ID_TypeOrder", 1}}, false, true);
    row("and before or", "Area > 1000 and Name = 'a*' or ID_TypeOrder = 1",
        QVariantMap{{"Area", 10}, {"Name", "abc"}, {"ID_TypeOrder", 2}}, false, false);
    // Here not covers the whole comparison: not (800 > 1000) is true, and the and then sees two
    // booleans.
    row("not of a comparison", "not Area > 1000", area(800), false, true);
    row("not before and", "not Area > 1000 and Area > 500", area(800), false, true);
    row("keywords any case", "ID_TypeOrder = NULL OR ID_TypeOrder = 0", order(0), false, true);
    // Arithmetic still binds before comparison: 600 * 2 = 1200 > 1000.
    row("arithmetic in filter", "Area * 2 > 1000", area(600), false, true);
}

void TestExpression::filters()
{
    QFETCH(QString, filter);
    QFETCH(QVariantMap, fields);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, expected);
    // A plain Variables holding only the row's fields, so the filter sees no resolver functions or
    // other names.
    script::Variables row;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.set(it.key(), it.value());
    ParseOptions options;
    // filterSyntax switches on the null-equality, prefix and precedence rules these rows depend
    // on.
    options.filterSyntax = true;
    options.caseInsensitive = caseInsensitive;
    compareValue(Expression::parse(filter, options).evaluate(row), expected);
}

// Each row expects the full ScriptError text: the problem, then a one-based position, with the
// line number added once the text has a second line. The position points at the offending token,
// or one past the end: "1 +" has three characters, so the missing operand is at 4.
void TestExpression::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* tag, const QString& text, const QString& message) {
        QTest::newRow(tag) << text << message;
    };

    // Parsing.
    row("missing operand", "1 +", "Очікується значення, а текст закінчився (позиція 4)");
    row("missing parenthesis", "(1 + 2", "Очікується ')', а текст закінчився (позиція 7)");
    row("text after", "1 2", "Очікується кінець виразу, а знайдено '2' (позиція 3)");
    // Without filter syntax, a comparison can neither chain nor sit under and. In Count = 3 and
    // Area > 1, the and binds 3 and Area first, so parsing stops at the > at 20.
    row("chained comparison", "1 < 2 = True",
        "Очікується кінець виразу, а знайдено '=' (позиція 7)");
    row("pascal and of comparisons", "Count = 3 and Area > 1",
        "Очікується кінець виразу, а знайдено '>' (позиція 20)");
    row("unclosed string", "'abc", "Незакритий текстовий рядок (позиція 1)");
    row("unclosed string after quote", "'it''s", "Незакритий текстовий рядок (позиція 1)");
    row("bad character", "1 ? 2", "Неприпустимий символ '?' (позиція 3)");
    row("bad number", "12abc + 1", "Неправильне число '12abc' (позиція 1)");
    row("bad char code", "'a'#", "Неправильний код символу '#' (позиція 4)");
    row("unclosed comment", "1 { two", "Незакритий коментар (позиція 3)");
    row("unclosed angle name", "<fb.\"A\"", "Очікується '>' (позиція 2)");
    // <> is read as the not-equal operator, not as an empty angle name.
    row("empty angle name", "<> 1", "Очікується значення, а знайдено '<>' (позиція 1)");
    row("unclosed call", "Upper('a'", "Очікується ')', а текст закінчився (позиція 10)");
    row("keyword as value", "begin", "Очікується значення, а знайдено 'begin' (позиція 1)");
    row("dot without name", "DM1. + 1", "Очікується ім'я, а знайдено '+' (позиція 6)");

    // Evaluation.
    row("unknown name", "Unknown + 1", "Невідомий ідентифікатор 'Unknown' (позиція 1)");
    row("unknown function", "1 + Nope(1)", "Невідома функція 'Nope' (позиція 5)");
    row("division by zero", "1 / 0", "Ділення на нуль (позиція 3)");
    row("float division by zero", "1.5 / 0.0", "Ділення на нуль (позиція 5)");
    row("div by zero", "Count div 0", "Ділення на нуль (позиція 7)");
    row("mod by zero", "Count mod 0", "Ділення на нуль (позиція 7)");
    // Text that cannot convert reports its own message, pointed at the + at 5.
    row("text as number", "'a' + 1", "'a' не верный формат числового значения (позиція 5)");
    row("text as date", "Day > 'x'", "'x' не верный формат даты (позиція 5)");
    row("boolean plus", "True + 1", "Несумісні типи: Boolean і Integer (позиція 6)");
    // div accepts integers only, so a Double operand is reported as an incompatible type.
    row("float div", "7.5 div 2", "Несумісні типи: Double і Integer (позиція 5)");
    row("integer and boolean", "1 and True", "Несумісні типи: Integer і Boolean (позиція 3)");
    row("string and", "'a' and True", "Неприпустимий тип операнда: String (позиція 5)");
    row("not of text", "not 'a'", "Неприпустимий тип операнда: String (позиція 1)");
    row("date times", "Day * 2", "Несумісні типи: TDateTime і Integer (позиція 5)");
    // Date arithmetic fails outside the representable range, in both directions.
    row("date out of range", "Day + 1e300", "Дата поза допустимим діапазоном (позиція 5)");
    row("date before range", "Day - 3000000", "Дата поза допустимим діапазоном (позиція 5)");
    // Errors inside arguments keep their own positions: the inner slash of Max(1, 1 / 0) is at 10.
    row("error in argument", "Max(1, 1 / 0)", "Ділення на нуль (позиція 10)");
    row("second line", "1 +\n  Missing", "Невідомий ідентифікатор 'Missing' (рядок 2, позиція 3)");
}

void TestExpression::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The lambda goes through evaluate, so parse errors and evaluation errors are checked the same
    // way.
    expectError([&] { evaluate(text); }, message);
}

void TestExpression::identifiersAreListedOnceInOrder()
{
    // Identifiers come out once each, in first-seen order and matched without regard to case, so a
    // repeats A and is dropped. Bracket and quote forms become dotted names, and a function name
    // such as Max is not listed, though its arguments are.
    const Expression expression = Expression::parse(
        QStringLiteral("A + a + DM1.Qb.Summ + Max(B, 1) + <fb.\"X\"> + fb.\"Y\""));
    QCOMPARE(expression.identifiers(), QStringList({"A", "DM1.Qb.Summ", "B", "fb.X", "fb.Y"}));
}

void TestExpression::blankTextIsEmpty()
{
    // Text holding only whitespace and comments parses to an empty expression that lists no names
    // and evaluates to an invalid QVariant.
    const Expression expression = Expression::parse(QStringLiteral("  // nothing\n "));
    QVERIFY(expression.isEmpty());
    QVERIFY(expression.identifiers().isEmpty());
    QVERIFY(!expression.evaluate(TestResolver()).isValid());
    QVERIFY(!Expression::parse(QStringLiteral("0")).isEmpty());
}

void TestExpression::copiesShareTheParsedTree()
{
    Expression copy;
    {
        // The original is destroyed at the end of this block, so the copy must keep the text and
        // the parsed tree on its own.
        const Expression original = Expression::parse(QStringLiteral("Count * 2"));
        copy = original;
    }
    QCOMPARE(copy.text(), QStringLiteral("Count * 2"));
    compareValue(copy.evaluate(TestResolver()), QVariant(qlonglong(6)));
}

// The exception keeps the problem without its position, plus a zero-based offset. "Area > " is
// seven characters, so the offset is 7, while the formatted text would show position 8.
void TestExpression::errorKeepsProblemAndOffset()
{
    try {
        Expression::parse(QStringLiteral("Area > "));
        QFAIL("no error");
    } catch (const ScriptError& error) {
        QCOMPARE(error.problem(), QStringLiteral("Очікується значення, а текст закінчився"));
        QCOMPARE(error.offset(), 7);
    }
}

VORN_TEST_MAIN(TestExpression)
#include "tst_expression.moc"
