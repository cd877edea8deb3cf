/*
 * Tests for Pascal-style scripts parsed by Script::parse and run in a Context. Each statements row
 * prepends the same var block, runs against a resolver that answers Chr, and reads R back from the
 * context's variables. Outside supplies the program's side: a Nothing identifier, a three-row
 * dataset walked with a cursor, and a SetValue procedure that logs its arguments. Error rows
 * expect the full ScriptError text with a one-based position. The remaining slots cover declared
 * initial values, globals across repeated runs, calling handlers by name, locals, and blank
 * scripts.
 */
#include "support/TestSupport.h"

#include "ScriptChecks.h"

#include "platform/script/Script.h"

using script::Context;
using script::Script;

using ScriptChecks::compareValue;
using ScriptChecks::expectError;

namespace {

// The program's side: a tiny dataset walked with Data* functions, a Null
// field, and a procedure that records what it was given.
class Outside : public script::Resolver
{
public:
    // DataValue reads the row at the cursor, and DataEof turns true once the cursor reaches 3, so
    // the dataset loop sums 10 + 20 + 30 = 60.
    QList<int> rows = {10, 20, 30};
    // These are mutable because call() is const, yet the cursor must move and SetValue must be
    // logged.
    mutable int cursor = 0;
    mutable QStringList setValues;

    // Resolves only Nothing, in any case, to an invalid QVariant; every other name returns false.
    bool identifier(const QString& name, QVariant& value) const override
    {
        if (name.compare(QLatin1String("Nothing"), Qt::CaseInsensitive) != 0)
            return false;
        value = QVariant();
        return true;
    }

    bool call(const QString& name, const QVariantList& args, QVariant& result) const override
    {
        const QString upper = name.toUpper();
        // DataFirst, DataNext and SetValue leave result unset because they serve as procedures.
        // DataValue uses rows.value, so past the end it yields 0 rather than failing.
        if (upper == QLatin1String("DATAFIRST"))
            cursor = 0;
        else if (upper == QLatin1String("DATANEXT"))
            ++cursor;
        else if (upper == QLatin1String("DATAEOF"))
            result = cursor >= rows.size();
        else if (upper == QLatin1String("DATAVALUE"))
            result = rows.value(cursor);
        else if (upper == QLatin1String("SETVALUE") && args.size() == 2)
            setValues.append(args.at(0).toString() + QLatin1Char('=') + args.at(1).toString());
        else
            return false;
        return true;
    }
};

} // namespace

class TestScript : public QObject
{
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void errors_data();
    void errors();
    void declaredTypesStartWithTheirValues();
    void contextSurvivesRuns();
    void handlersAreFoundAnyCase();
    void proceduresCallTheProgram();
    void localsStayInTheProcedure();
    void unknownHandlerFromTheProgram();
    void blankScriptIsEmpty();
};

void TestScript::statements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const char* tag, const QString& body, const QVariant& expected) {
        // Every body gets the same declarations prepended. Because R is a Variant, rows can leave
        // an integer, text or null in it.
        QTest::newRow(tag) << QStringLiteral("var R: Variant; I, N: Integer;\n") + body << expected;
    };
    const auto integer = [](qlonglong value) { return QVariant(value); };

    row("assignment", "begin R := 1 + 2 * 3 end.", integer(7));
    row("no closing dot", "begin R := 'it''s' end", QStringLiteral("it's"));
    // Stray semicolons form empty statements and are allowed between statements.
    row("empty statements", "begin ; R := 1;; ; end.", integer(1));
    row("nested blocks", "begin begin R := 1; begin R := R + 1 end end; R := R * 10 end.",
        integer(20));
    row("if then", "begin R := 0; if 2 > 1 then R := 1 end.", integer(1));
    row("if else", "begin if 2 < 1 then R := 1 else R := 2 end.", integer(2));
    // else pairs with the nearest if, so the inner if False takes it and R becomes 2.
    row("dangling else", "begin R := 0; if True then if False then R := 1 else R := 2 end.",
        integer(2));
    row("empty then", "begin if False then else R := 3 end.", integer(3));
    // A null condition counts as false rather than raising the not-boolean error.
    row("null condition is false", "begin R := 1; if Nothing then R := 2 end.", integer(1));
    row("comparison with null is false", "begin R := 1; if Nothing = 1 then R := 2 end.",
        integer(1));
    row("while", "begin R := 0; I := 1; while I <= 10 do begin R := R + I; I := I + 1 end end.",
        integer(55));
    row("while never", "begin R := 5; while False do R := 0 end.", integer(5));
    row("for to", "begin R := 0; for I := 1 to 10 do R := R + I end.", integer(55));
    // downto counts down inclusively: Chr(3) + Chr(2) + Chr(1) gives '321'.
    row("for downto", "begin R := ''; for I := 3 downto 1 do R := R + Chr(I) end.",
        QStringLiteral("321"));
    row("for empty range", "begin R := 7; for I := 2 to 1 do R := 0 end.", integer(7));
    row("for single", "begin R := 0; for I := 4 to 4 do R := R + I end.", integer(4));
    // The upper bound is read once before the loop, so setting N to 10 inside does not extend it:
    // three passes.
    row("for bounds taken once",
        "begin R := 0; N := 3; for I := 1 to N do begin N := 10; R := R + 1 end end.", integer(3));
    row("nested for", "begin R := 0; for I := 1 to 3 do for N := 1 to 4 do R := R + 1 end.",
        integer(12));
    row("names any case", "BEGIN r := 5; IF r = 5 THEN R := r * 2 END.", integer(10));
    row("null propagates", "begin R := Nothing + 1 end.", QVariant());
    row("comments", "begin // one\n R := {two} 2 (* three *) end.", integer(2));
    row("procedure with arguments",
        "procedure Add(X: Integer; const Y: Integer);\nbegin R := R + X * Y end;\n"
        "begin R := 0; Add(2, 3); Add(1, 4) end.",
        integer(10));
    row("procedure without parentheses",
        "procedure Bump;\nbegin R := R + 1 end;\nbegin R := 0; Bump; Bump end.", integer(2));
    // Inside Put, R is the parameter, so the global keeps its 1.
    row("parameter shadows global",
        "procedure Put(R: Integer);\nbegin R := R + 100 end;\nbegin R := 1; Put(5) end.",
        integer(1));
    // Down(4) adds 4 + 3 + 2 + 1 = 10 before K reaches 0.
    row("recursion",
        "procedure Down(K: Integer);\nbegin if K > 0 then begin R := R + K; Down(K - 1) end end;\n"
        "begin R := 0; Down(4) end.",
        integer(10));
    row("procedure locals",
        "procedure Twice(X: Integer);\nvar T: Integer;\nbegin T := X * 2; R := T end;\n"
        "begin Twice(21) end.",
        integer(42));
    // Resolver functions can be called bare, both as statements and as values.
    row("loop over a dataset",
        "begin R := 0; DataFirst; while not DataEof do begin R := R + DataValue; DataNext end "
        "end.",
        integer(60));
}

void TestScript::statements()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    // Chr comes from the program's side in a report; here a small stand-in.
    struct WithChr : Outside
    {
        bool call(const QString& name, const QVariantList& args, QVariant& result) const override
        {
            if (name.compare(QLatin1String("Chr"), Qt::CaseInsensitive) == 0) {
                // Gives the argument's decimal digits as text, so Chr(3) is '3'.
                result = QString::number(args.value(0).toInt());
                return true;
            }
            // Every other name falls back to Outside.
            return Outside::call(name, args, result);
        }
    } outside;
    Context context(&outside);
    Script::parse(text).run(context);
    compareValue(context.variables().value(QStringLiteral("R")), expected);
}

void TestScript::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* tag, const QString& text, const QString& message) {
        QTest::newRow(tag) << text << message;
    };

    // Parsing.
    row("missing semicolon", "begin R := 1 R := 2 end",
        "Очікується 'end', а знайдено 'R' (позиція 14)");
    row("missing end", "begin R := 1", "Очікується 'end', а текст закінчився (позиція 13)");
    row("missing then", "begin if 1 = 1 R := 1 end",
        "Очікується 'then', а знайдено 'R' (позиція 16)");
    row("missing do", "begin while True R := 1 end",
        "Очікується 'do', а знайдено 'R' (позиція 18)");
    row("missing to", "begin for I := 1 do ; end", "Очікується 'to', а знайдено 'do' (позиція 18)");
    row("missing type", "var R;", "Очікується ':', а знайдено ';' (позиція 6)");
    row("not a statement", "begin 1 end", "Очікується оператор, а знайдено '1' (позиція 7)");
    row("text after the end", "begin end. x",
        "Очікується кінець скрипту, а знайдено 'x' (позиція 12)");
    row("duplicate procedure", "procedure P; begin end;\nprocedure p; begin end;",
        "Процедуру 'p' уже оголошено (рядок 2, позиція 1)");
    row("procedure without semicolon", "procedure P begin end;",
        "Очікується ';', а знайдено 'begin' (позиція 13)");

    // Running.
    row("unknown variable", "begin X := 1 end", "Невідома змінна 'X' (позиція 7)");
    row("unknown procedure", "begin Nope(1) end", "Невідома процедура 'Nope' (позиція 7)");
    // The argument count is checked at the call and points at P in P(1, 2), at 43.
    row("argument count", "procedure P(A: Integer); begin end; begin P(1, 2) end",
        "Неправильна кількість параметрів процедури 'P' (позиція 43)");
    row("condition not boolean", "begin if 1 then ; end",
        "Очікується логічне значення, а отримано Integer (позиція 10)");
    // A for bound must be an integer; the error points at the 1.5 bound at 32.
    row("bound not integer", "var I: Integer; begin for I := 1.5 to 2 do ; end",
        "Очікується ціле число, а отримано Double (позиція 32)");
    // The loop variable must be declared, and the error points at the for keyword at 7.
    row("loop variable unknown", "begin for J := 1 to 2 do ; end",
        "Невідома змінна 'J' (позиція 7)");
    // Self-recursion with no stop is cut off with an error at the inner call of P, at 20.
    row("runaway recursion", "procedure P; begin P end; begin P end.",
        "Надто глибока вкладеність викликів процедури 'P' (позиція 20)");
    row("error on a later line", "var R: Integer;\nbegin\n  R := 1 / 0\nend.",
        "Ділення на нуль (рядок 3, позиція 10)");
    row("error inside a procedure", "procedure P;\nbegin\n  Missing(1)\nend;\nbegin P end.",
        "Невідома процедура 'Missing' (рядок 3, позиція 3)");
}

void TestScript::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Outside outside;
    Context context(&outside);
    // Both parse and run happen inside the lambda, so errors from either stage are caught.
    expectError([&] { Script::parse(text).run(context); }, message);
}

void TestScript::declaredTypesStartWithTheirValues()
{
    Context context;
    context.variables().set(QStringLiteral("I"), 99);
    Script::parse(QStringLiteral("var I: Integer; F: Extended; D: TDateTime; B: Boolean;\n"
                                 "S: String; V: Variant; M: TfrxMemoView;"))
        .run(context);
    const script::Variables& v = context.variables();
    compareValue(v.value(QStringLiteral("I")), QVariant(qlonglong(0)));
    compareValue(v.value(QStringLiteral("F")), QVariant(0.0));
    compareValue(v.value(QStringLiteral("D")), QVariant(0.0));
    compareValue(v.value(QStringLiteral("B")), QVariant(false));
    compareValue(v.value(QStringLiteral("S")), QVariant(QStringLiteral("")));
    QVERIFY(v.contains(QStringLiteral("V")));
    compareValue(v.value(QStringLiteral("V")), QVariant());
    QVERIFY(v.contains(QStringLiteral("M")));
}

// The program's variables stay; the script's globals start afresh each run
// and keep their values for handlers called after the run.
void TestScript::contextSurvivesRuns()
{
    Context context;
    context.variables().set(QStringLiteral("NamePlace"), QStringLiteral("Київ"));
    const Script script = Script::parse(
        QStringLiteral("var Total: Integer; Place: String;\n"
                       "procedure Band(Amount: Integer);\nbegin Total := Total + Amount end;\n"
                       "begin Place := NamePlace + '!'; NamePlace := 'Львів' end."));
    // Handlers called after the run see the globals it left: Total goes 0 + 5 + 7 = 12.
    script.run(context);
    script.call(context, QStringLiteral("Band"), {5});
    script.call(context, QStringLiteral("Band"), {7});
    compareValue(context.variables().value(QStringLiteral("Total")), QVariant(qlonglong(12)));
    compareValue(context.variables().value(QStringLiteral("Place")), QStringLiteral("Київ!"));

    // The second run resets Total to 0, but NamePlace keeps the value the first run assigned, so
    // Place becomes Львів!.
    script.run(context);
    compareValue(context.variables().value(QStringLiteral("Total")), QVariant(qlonglong(0)));
    compareValue(context.variables().value(QStringLiteral("Place")), QStringLiteral("Львів!"));
}

void TestScript::handlersAreFoundAnyCase()
{
    const Script script = Script::parse(
        QStringLiteral("var Seen: String;\n"
                       "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                       "begin Seen := Sender end;\n"
                       "procedure ReportOnStartReport(Sender: TfrxComponent); begin end;"));
    // procedures() lists names as declared and in order, while hasProcedure and call match them in
    // any case.
    QCOMPARE(script.procedures(), QStringList({"MasterData1OnBeforePrint", "ReportOnStartReport"}));
    QVERIFY(script.hasProcedure(QStringLiteral("masterdata1onbeforeprint")));
    QVERIFY(!script.hasProcedure(QStringLiteral("MasterData2OnBeforePrint")));
    Context context;
    script.run(context);
    script.call(context, QStringLiteral("MASTERDATA1ONBEFOREPRINT"),
                {QStringLiteral("MasterData1")});
    // The global Seen is read back as seen, so variable lookup also ignores case.
    compareValue(context.variables().value(QStringLiteral("seen")), QStringLiteral("MasterData1"));
}

void TestScript::proceduresCallTheProgram()
{
    Outside outside;
    Context context(&outside);
    // Calls the script does not know go to the resolver with their arguments evaluated: 2 * 50
    // arrives as 100 and the doubled quote as a single one.
    Script::parse(QStringLiteral("begin SetValue('Summ', 2 * 50); setvalue('Note', 'a''b') end."))
        .run(context);
    QCOMPARE(outside.setValues, QStringList({"Summ=100", "Note=a'b"}));
}

void TestScript::localsStayInTheProcedure()
{
    Context context;
    Script::parse(QStringLiteral("procedure P(A: Integer); var L: Integer; begin L := A end;\n"
                                 "begin P(1) end."))
        .run(context);
    // After the run, neither parameters nor procedure locals appear among the context's variables.
    QVERIFY(!context.variables().contains(QStringLiteral("A")));
    QVERIFY(!context.variables().contains(QStringLiteral("L")));
}

void TestScript::unknownHandlerFromTheProgram()
{
    Context context;
    const Script script = Script::parse(QStringLiteral("procedure P; begin end;"));
    // Calling an undeclared handler from the program gives the message without a position.
    expectError([&] { script.call(context, QStringLiteral("Q")); },
                QStringLiteral("Невідома процедура 'Q'"));
}

void TestScript::blankScriptIsEmpty()
{
    Context context;
    // A script of only comments is empty, and running it declares nothing.
    const Script script = Script::parse(QStringLiteral(" // nothing\n"));
    QVERIFY(script.isEmpty());
    script.run(context);
    QVERIFY(context.variables().names().isEmpty());
    QVERIFY(!Script::parse(QStringLiteral("begin end.")).isEmpty());
}

VORN_TEST_MAIN(TestScript)
#include "tst_script.moc"
