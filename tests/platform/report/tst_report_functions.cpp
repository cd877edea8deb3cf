/*
 * Tests report functions: Pascal-style declarations registered in a FunctionRegistry, argument
 * conversion when expressions call them, refusal of bad declarations, and the built-in standard
 * functions. The standard functions run under a Ukrainian workstation locale, so decimal commas,
 * group separators, month and day names are fixed. Further checks cover their error messages,
 * their use from both the report script and band texts, and that each is listed under the standard
 * category.
 */
#include "tst_report.h"

// ---- extension functions ----

void TestReport::functionDeclarations_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("description");
    QTest::newRow("function")
        << "Function SumWrite( Summ: Extended; ShowCent: Boolean): String //Возвращает сумму "
           "прописью"
        << "SumWrite" << QStringList{"Summ:Extended", "ShowCent:Boolean"} << "String"
        << "Возвращает сумму прописью";
    // Names listed before one colon share that type, so each of the three parameters is expected
    // with String.
    QTest::newRow("grouped parameters")
        << "Function LocateData( DataBaseName, FieldName, SeekedText: String): Boolean //Поиск"
        << "LocateData"
        << QStringList{"DataBaseName:String", "FieldName:String", "SeekedText:String"} << "Boolean"
        << "Поиск";
    // A procedure has no result, so the expected result type is empty. The text after // becomes
    // the description.
    QTest::newRow("procedure")
        << "Procedure SetValue( DataBaseName, FieldName: String; Value: Variant) //Присваивает"
        << "SetValue" << QStringList{"DataBaseName:String", "FieldName:String", "Value:Variant"}
        << ""
        << "Присваивает";
    // The lower-case keyword is accepted, and a function with no parentheses has no parameters.
    QTest::newRow("no parameters") << "function Today: TDateTime"
                                   << "Today" << QStringList{} << "TDateTime"
                                   << "";
}

void TestReport::functionDeclarations()
{
    QFETCH(QString, declaration);
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    QFETCH(QString, result);
    QFETCH(QString, description);
    FunctionRegistry registry;
    const ReportFunction& function =
        registry.addFunction(declaration, QStringLiteral("Tarn функции"), {});
    QCOMPARE(function.name, name);
    QStringList actual;
    for (const auto& parameter : function.parameters)
        actual << parameter.name + QLatin1Char(':') + parameter.type;
    QCOMPARE(actual, parameters);
    QCOMPARE(function.resultType, result);
    QCOMPARE(function.description, description);
    QCOMPARE(function.declaration, declaration);
    QCOMPARE(registry.categories(), QStringList{"Tarn функции"});
    // Looking the function up by its upper-case name returns the same stored entry, so the lookup
    // ignores case.
    QCOMPARE(registry.function(name.toUpper()), &function);
}

void TestReport::functionCallsConvertArguments()
{
    Report report;
    QVariantList seen;
    report.functions().addFunction(
        QStringLiteral("Function Show( A: Extended; B: Boolean; C: Integer; D: String; E: Variant):"
                       " String //Показывает"),
        QStringLiteral("Tarn функции"), [&](const QVariantList& args) {
            seen = args;
            return QVariant(QStringLiteral("ok"));
        });
    report.functions().addFunction(QStringLiteral("Procedure Mark( Text: String)"),
                                   QStringLiteral("Tarn функции"),
                                   [](const QVariantList&) { return QVariant(5); });

    // Each argument is converted to its declared type. The text 1,5 becomes the Double 1.5 and 1
    // becomes true. 2.5 becomes the Integer 2, 3.25 becomes the text 3,25, and Null reaches the
    // Variant parameter unchanged.
    QCOMPARE(report.evaluate(QStringLiteral("show('1,5', 1, 2.5, 3.25, Null)")).toString(),
             QStringLiteral("ok"));
    QCOMPARE(seen.at(0).typeId(), QMetaType::Double);
    QCOMPARE(seen.at(0).toDouble(), 1.5);
    QCOMPARE(seen.at(1), QVariant(true));
    QCOMPARE(seen.at(2).typeId(), QMetaType::Int);
    QCOMPARE(seen.at(2).toInt(), 2); // rounds half to even, as Pascal does
    QCOMPARE(seen.at(3), QVariant(QStringLiteral("3,25")));
    QVERIFY(seen.at(4).isNull());

    QVERIFY(report.evaluate(QStringLiteral("Mark('x')")).isNull()); // procedures give nothing
    // Show(1) has too few arguments. 'x' cannot become an Extended. 1e12 does not fit an Integer.
    // Each fails with AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show(1)")));
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show('x', 1, 1, 1, 1)")));
    QVERIFY_THROWS_EXCEPTION(AppError, report.evaluate(QStringLiteral("Show(1, 1, 1e12, 1, 1)")));
}

void TestReport::badDeclarationsAreRefused_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::newRow("no kind") << "SumWrite(a: Extended): String";
    QTest::newRow("function without result") << "Function F(a: String)";
    QTest::newRow("procedure with result") << "Procedure P(a: String): String";
    QTest::newRow("unknown type") << "Function F(a: Money): String";
    QTest::newRow("missing type") << "Function F(a): String";
}

void TestReport::badDeclarationsAreRefused()
{
    QFETCH(QString, declaration);
    FunctionRegistry registry;
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             registry.addFunction(declaration, QStringLiteral("c"), {}));
    // A refused declaration leaves no entry behind in the registry.
    QVERIFY(registry.functions().empty());
}

// ---- standard functions ----

void TestReport::standardFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected"); // as a text shows the value
    // The expression text itself names the row, so failures show which call went wrong.
    const auto row = [](const char* expression, const QString& expected) {
        QTest::newRow(expression) << QString::fromUtf8(expression) << expected;
    };
    // Empty is a Null script variable; Stamp is 05.03.2026 14:07:09.
    row("IIF(2 > 1, 'так', 'ні')", "так");
    row("IIF(Empty, 'так', 'ні')", "ні");
    // IIF returns the number 1, so adding 1 gives 2 rather than the text concatenation 11.
    row("IIF(1 < 2, 1, 2) + 1", "2"); // the branches keep their type
    // The locale supplies a non-breaking space as the group separator and a comma as the decimal
    // separator.
    row("FormatFloat('#,##0.00', 1234.5)", QStringLiteral("1\u00A0234,50"));
    row("FormatFloat('0.00', Empty)", "0,00");
    row("FormatDateTime('dd.mm.yyyy hh:nn:ss', Stamp)", "05.03.2026 14:07:09");
    row("FormatDateTime('d.m.yy h:mm', Stamp)", "5.3.26 14:07"); // minutes after the hour
    row("FormatDateTime('d mmmm yyyy \"року\"', Stamp)", "5 березня 2026 року");
    row("FormatDateTime('mmmm yyyy', Stamp)", "березень 2026");
    // The slashes print as dots because the date separator comes from the locale, and AM/PM
    // switches the hour to a 12-hour clock.
    row("FormatDateTime('dd/mm/yyyy h:nn AM/PM', Stamp)", "05.03.2026 2:07 PM");
    row("FormatDateTime('dddd, c', Stamp)", "четвер, 05.03.2026 14:07:09");
    row("FormatDateTime('ddd ddddd t', Stamp)", "чт 05.03.2026 14:07");
    row("FormatDateTime('dd.mm.yyyy', '17.08.2025')", "17.08.2025");
    // 46086 lands on the same date as Stamp.
    row("FormatDateTime('dd.mm.yyyy', 46086)", "05.03.2026"); // a day count
    row("FormatDateTime('dd.mm.yyyy', Empty)", "");
    row("DateToStr(Stamp)", "05.03.2026");
    row("DateToStr(Empty)", "");
    row("IntToStr(42) + '!'", "42!");
    row("IntToStr(Empty)", "0");
    // Trailing zeros are dropped, and the decimal separator is the locale's comma.
    row("FloatToStr(2.50)", "2,5");
    row("StrToInt('17') + 1", "18");
    row("StrToFloat('1,5') * 2", "3");
    row("Copy('Кадастр', 2, 3)", "ада");
    // A start of 0 is treated as 1, giving the first two characters.
    row("Copy('abc', 0, 2)", "ab");
    row("Copy('abc', 3, 10)", "c");
    // A start past the end and a negative count both give empty text.
    row("Copy('abc', 4, 1) + Copy('abc', 1, -1)", "");
    row("Copy(Empty, 1, 2)", "");
    row("Pos('стр', 'Кадастр')", "5");
    // A missing substring and an empty one both give 0.
    row("Pos('x', 'abc') + Pos('', 'abc')", "0");
    row("Length('Ділянка')", "7");
    row("Length(Empty)", "0");
    row("'[' + Trim('  a b\t') + ']'", "[a b]");
    row("UpperCase('ділянка №1')", "ДІЛЯНКА №1");
    row("LowerCase('ДІЛЯНКА')", "ділянка");
    row("Round(2.5)", "2"); // half-way to the even neighbour
    row("Round(3.5)", "4");
    row("Round(-2.6)", "-3");
    row("Round(Empty)", "0");
    row("Abs(-3.25)", "3,25");
    row("Abs(Empty)", "0");
    // Int(-7.9) truncates to -7 and Frac(2.25) is 0.25, so the sum is -6.75.
    row("Int(-7.9) + Frac(2.25)", "-6,75");
    row("Trunc(7.9) + Trunc(-7.9)", "0");
    row("Sqrt(16) + Exp(0) + Ln(1)", "5");
    // 0 + 1 + pi is about 4.14, which rounds to 4.
    row("Round(Sin(0) + Cos(0) + ArcTan(1) * 4)", "4");
    row("DateToStr(Date) = DateToStr(Now)", "True");
}

void TestReport::standardFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    // The scoped locale is restored when the test ends, so other tests keep the machine's
    // settings.
    const ScopedWorkstationLocale ukrainian(WorkstationLocale::ukrainian());
    Report report;
    report.scriptVariables().set(QStringLiteral("Empty"), QVariant());
    report.scriptVariables().set(QStringLiteral("Stamp"),
                                 QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    // Results are compared as a text would show them, so numbers, dates and Booleans are formatted
    // through the same conversion.
    QCOMPARE(script::values::toText(report.evaluate(expression)), expected);
}

void TestReport::standardFunctionErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not an integer") << "StrToInt('12a')"
                                    << "12a";
    QTest::newRow("not a number") << "StrToFloat('')"
                                  << "''";
    QTest::newRow("not a date") << "DateToStr('32.01.2026')"
                                << "32.01.2026";
    // Round, Sqrt and Ln report arguments they cannot handle with the same range message fragment.
    QTest::newRow("too big to round") << "Round(1e300)"
                                      << "діапазон";
    QTest::newRow("no square root") << "Sqrt(-1)"
                                    << "діапазон";
    QTest::newRow("no logarithm") << "Ln(0)"
                                  << "діапазон";
    // A missing argument is reported with the function's name.
    QTest::newRow("too few arguments") << "Copy('abc', 1)"
                                       << "Copy";
}

void TestReport::standardFunctionErrors()
{
    QFETCH(QString, expression);
    QFETCH(QString, problem);
    Report report;
    try {
        report.evaluate(expression);
        QFAIL("no error");
    } catch (const AppError& error) {
        QVERIFY2(error.text().contains(problem), qPrintable(error.text()));
    }
}

// The script and the texts of a report see the same functions, listed in
// the designer under their own category.
void TestReport::standardFunctionsInScriptsAndTexts()
{
    Report report;
    // The numbered fixture provides three rows, whose N runs 1 to 3. Every row's name begins with
    // the same letter.
    report.addDataset(numbered(QStringLiteral("Rows"), 3));
    // Title is declared with its type before the script assigns to it, so the report title can
    // print it.
    report.scriptVariables().add(QStringLiteral("Title"), QStringLiteral("String"));
    ReportTemplate reportTemplate = onePage({
        textBand(BandKind::ReportTitle, QStringLiteral("[Title]")),
        textBand(BandKind::MasterData,
                 QStringLiteral("[Rows.N]: [IIF(<Rows.\"N\"> mod 2 = 0, 'парний', 'непарний')] "
                                "[UpperCase(Copy(<Rows.\"Name\">, 1, 1))]"),
                 QStringLiteral("Rows")),
    });
    // Round(2.5) is 2 and Length('ab') is 2, giving 4. Trim then removes the outer spaces of '  4
    // рядки  '.
    reportTemplate.script =
        QStringLiteral("begin\n  Title := Trim('  ' + IntToStr(Round(2.5) + Length('ab')) + "
                       "' рядки  ');\nend.");
    report.setTemplate(reportTemplate);
    report.prepare();
    QCOMPARE(allTexts(report.preparedPages()),
             (QStringList{"4 рядки", "1: непарний Р", "2: парний Р", "3: непарний Р"}));

    // Each built-in function must be found by name with the standard category and a non-empty
    // description, which the designer lists.
    for (const char* name : {"IIF",        "FormatFloat", "FormatDateTime",
                             "IntToStr",   "FloatToStr",  "StrToInt",
                             "StrToFloat", "DateToStr",   "Copy",
                             "Pos",        "Length",      "Trim",
                             "UpperCase",  "LowerCase",   "Round",
                             "Abs",        "Int",         "Frac",
                             "Trunc",      "Sqrt",        "Exp",
                             "Ln",         "Sin",         "Cos",
                             "ArcTan",     "Date",        "Now"}) {
        const ReportFunction* function = report.functions().function(QString::fromLatin1(name));
        QVERIFY2(function, name);
        QCOMPARE(function->category, standardCategory());
        QVERIFY(!function->description.isEmpty());
    }
    QVERIFY(report.functions().categories().contains(standardCategory()));
}
