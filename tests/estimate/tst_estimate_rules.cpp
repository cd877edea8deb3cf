// The estimate's rules that need no database, as tables of cases; the
// workstation writes numbers with a comma.
#include "support/TestSupport.h"

#include "estimate/EstimateRules.h"
#include "estimate/EstimateSettings.h"
#include "estimate/FormulaEvaluator.h"

#include "common/StringSettings.h"
#include "data/SettingsKeys.h"
#include "platform/text/AppError.h"
#include "platform/text/Money.h"

using namespace estimate;
using namespace estimate::rules;
using TestSupport::conversionErrorOf;

namespace {

// The expected strings show that this locale writes numbers with a comma, as in 12,5.
const WorkstationLocale comma = WorkstationLocale::ukrainian();

// Fills only the category and the first two pairs of bounds. The other bounds stay empty, and A is
// a fixed 100 that matching does not look at.
ValueTableRow tableRow(OptInt category, OptReal low, OptReal high, OptReal low2 = {},
                       OptReal high2 = {})
{
    ValueTableRow row;
    row.category = category;
    row.bounds = {low, high, low2, high2, {}, {}};
    row.a = 100;
    return row;
}

// A formula value for rows whose formulas are numbers or simple sums.
double numberOf(const QString& formula)
{
    static const FormulaEvaluator evaluate = standardFormulaEvaluator();
    return formulaNumber(evaluate(formula));
}

// typeValue 0 marks a cost row with A, B and their multipliers. The coefficient rows below use
// typeValue 1.
ValueRow costRow(OptReal a, OptReal paramA, OptReal b = {}, OptReal paramB = {})
{
    ValueRow row;
    row.typeValue = 0;
    row.a = a;
    row.paramA = paramA;
    row.b = b;
    row.paramB = paramB;
    return row;
}

// A coefficient row: typeCalc picks what it applies to, and the optional formula and typeKof
// change how it applies, as sectionSums and percentageRows trace.
ValueRow coefficientRow(OptInt typeCalc, OptReal kof, const QString& formula = {},
                        OptInt typeKof = {})
{
    ValueRow row;
    row.typeValue = 1;
    row.typeCalc = typeCalc;
    row.kof = kof;
    row.formula = formula;
    row.typeKof = typeKof;
    return row;
}

// An absolute tolerance of 1e-9 is ample for sums in the thousands with two decimals.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

// Registered so these types can be table columns and be read back by QFETCH.
Q_DECLARE_METATYPE(QList<ValueTableRow>)
Q_DECLARE_METATYPE(MatchInputs)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<ValueRow>)

class TestEstimateRules : public QObject
{
    Q_OBJECT

private slots:
    void rangeMatcher_data();
    void rangeMatcher();
    void inputsFromParameters();
    void measurerMultipliers();
    void conditionOperators_data();
    void conditionOperators();
    void conditionJoins_data();
    void conditionJoins();
    void letterSubstitution_data();
    void letterSubstitution();
    void noteFormulaLetters();
    void referenceNote();
    void sectionSums_data();
    void sectionSums();
    void sectionPersonDays();
    void percentageRows_data();
    void percentageRows();
    void indexationCompounds();
    void totals_data();
    void totals();
    void storedParts_data();
    void storedParts();
    void ratesFollowFlagsOrSettings();
    void settingsFromRegistry();
    void plotConversions_data();
    void plotConversions();
    void formulaNumbers();
};

// --- matching a value table -------------------------------------------------------------

void TestEstimateRules::rangeMatcher_data()
{
    QTest::addColumn<QList<ValueTableRow>>("rows");
    QTest::addColumn<MatchInputs>("inputs");
    QTest::addColumn<int>("expected"); // -1: no row

    // Sets range number `range` to x for both from and to. Only the first range is marked as
    // supplied.
    const auto value = [](double x, int range = 0, double category = 0) {
        MatchInputs in;
        in.category = category;
        in.ranges[range] = {x, x, range == 0};
        return in;
    };
    // The two steps share the bound 10. The "10" case shows that the first row containing the
    // value wins.
    const QList<ValueTableRow> steps{tableRow({}, 0.0, 10.0), tableRow({}, 10.0, 20.0)};
    // A table of one row returns that row whatever the inputs and category, and marks onlyRow.
    QTest::newRow("single row whatever the inputs")
        << QList<ValueTableRow>{tableRow(5, 100.0, 200.0)} << value(999) << 0;
    QTest::newRow("10 in 0-10 and 10-20: the lower row") << steps << value(10) << 0;
    QTest::newRow("15 in 10-20") << steps << value(15) << 1;
    QTest::newRow("25 above the last step: none") << steps << value(25) << -1;
    // A value below the first step takes the first row, while one above the last step takes none.
    QTest::newRow("-1 below the first step: the first row") << steps << value(-1) << 0;
    QTest::newRow("0 is an input of a supplied range") << steps << value(0) << 0;

    // With only a lower bound, a value matches only when equal to it. 6 lies between 5 and 7, is
    // not below the first step, and so matches nothing.
    const QList<ValueTableRow> lowOnly{tableRow({}, 5.0, {}), tableRow({}, 7.0, {})};
    QTest::newRow("only the lower bound: equal") << lowOnly << value(7) << 1;
    QTest::newRow("only the lower bound: between is no match, below the first: none")
        << lowOnly << value(6) << -1;
    const QList<ValueTableRow> highOnly{tableRow({}, {}, 5.0), tableRow({}, {}, 9.0)};
    QTest::newRow("only the upper bound: equal") << highOnly << value(9) << 1;
    QTest::newRow("only the upper bound: below the first step") << highOnly << value(3) << 0;
    const QList<ValueTableRow> noBounds{tableRow({}, {}, {}), tableRow({}, {}, {})};
    // Empty bounds do not match an input of 0.
    QTest::newRow("empty bounds never equal 0") << noBounds << value(0) << -1;

    // Rows are matched within the input's category. An empty category counts as 0, so category 0
    // with 5 takes the fourth row.
    const QList<ValueTableRow> categories{tableRow(1, 0.0, 10.0), tableRow(2, 0.0, 10.0),
                                          tableRow(2, 10.0, 20.0), tableRow({}, 0.0, 10.0)};
    QTest::newRow("category 2") << categories << value(12, 0, 2) << 2;
    QTest::newRow("empty category is 0") << categories << value(5) << 3;
    QTest::newRow("below the first step of category 2") << categories << value(-3, 0, 2) << 1;
    QTest::newRow("unknown category: none") << categories << value(5, 0, 7) << -1;

    const QList<ValueTableRow> second{tableRow({}, {}, {}, 0.0, 10.0),
                                      tableRow({}, {}, {}, 10.0, 30.0)};
    QTest::newRow("second range with a value") << second << value(20, 1) << 1;
    // Default inputs: category 0 and every range 0 and not supplied. The first row is expected.
    MatchInputs zeroSecond;
    QTest::newRow("second range of 0 is not tested") << second << zeroSecond << 0;
}

void TestEstimateRules::rangeMatcher()
{
    QFETCH(QList<ValueTableRow>, rows);
    QFETCH(MatchInputs, inputs);
    QFETCH(int, expected);
    const TableMatch match = matchTableRow(rows, inputs);
    QCOMPARE(match.row.value_or(-1), expected);
    // onlyRow is true exactly when the table has one row.
    QCOMPARE(match.onlyRow, rows.size() == 1);
}

void TestEstimateRules::inputsFromParameters()
{
    // Each column code routes its value; the divisor applies; a kind without
    // a value gives nothing; a later parameter of a code replaces an earlier one.
    const auto p = [](Key kind, int column, OptInt divisor = {}) {
        SectionParameter parameter;
        parameter.kind = kind;
        parameter.column = column;
        parameter.divisor = divisor;
        return parameter;
    };
    const QList<SectionParameter> parameters{
        p(1, ColumnCategory),   p(2, ColumnRange1From, 1000), p(2, ColumnRange1To, 1000),
        p(3, ColumnRange2From), p(4, ColumnRange3To),         p(5, ColumnCostA, 0),
        p(6, ColumnCostB, 10),  p(7, ColumnCategory),         p(8, ColumnRange2To)};
    // Kind 2's 2500 with divisor 1000 gives 2.5. Kind 6's 25 with divisor 10 gives 2.5. Kind 5's
    // divisor of 0 leaves 1.5 as it is. Kind 8 carries the value 0.
    const QHash<Key, double> values{{1, 3}, {2, 2500}, {3, 4}, {4, 6}, {5, 1.5}, {6, 25}, {8, 0}};
    const MatchInputs in = collectInputs(parameters, [&](const OptKey& kind) {
        return kind && values.contains(*kind) ? OptReal(values[*kind]) : OptReal();
    });
    QCOMPARE(in.category, 3.0); // kind 7 has no value
    QCOMPARE(in.ranges[0].from, 2.5);
    QCOMPARE(in.ranges[0].to, 2.5);
    QVERIFY(in.ranges[0].supplied);
    QCOMPARE(in.ranges[1].from, 4.0);
    // Range 2 gets from 4 and to 0 (kind 8) but is not marked supplied. Only the first range was.
    QCOMPARE(in.ranges[1].to, 0.0);
    QVERIFY(!in.ranges[1].supplied);
    QCOMPARE(in.ranges[2].to, 6.0);
    QCOMPARE(in.multiplierA, 1.5);
    QCOMPARE(in.multiplierB, 2.5);
    // The kind of the B multiplier is remembered.
    QCOMPARE(in.rememberedKind, OptKey(6));
    const MatchInputs none = collectInputs(parameters, [](const OptKey&) { return OptReal(); });
    // With no values, the A multiplier stays at its default of 1, and the first range has no
    // input.
    QCOMPARE(none.multiplierA, 1.0);
    QVERIFY(!none.ranges[0].hasInput());
}

void TestEstimateRules::measurerMultipliers()
{
    const auto p = [](Key kind, int column, OptInt unit) {
        SectionParameter parameter;
        parameter.kind = kind;
        parameter.column = column;
        parameter.unit = unit;
        return parameter;
    };
    // Values are ten times the kind. Asked for unit 2, the expected multipliers are 20 and 40,
    // which are kind 2's and kind 4's values, not kind 1's 10. Kind 3 sits in a range column, not
    // a cost column.
    const QList<SectionParameter> parameters{p(1, ColumnCostA, 1), p(2, ColumnCostAB, 2),
                                             p(3, ColumnRange1From, 2), p(4, ColumnCostB, 2)};
    MatchInputs in;
    applyMeasurer(
        parameters, [](const OptKey& kind) { return OptReal(double(*kind) * 10); }, 2, in);
    QCOMPARE(in.multiplierA, 20.0);
    QCOMPARE(in.multiplierB, 40.0);
    QCOMPARE(in.rememberedKind, OptKey(4));
}

// --- notes -------------------------------------------------------------------------------

void TestEstimateRules::conditionOperators_data()
{
    QTest::addColumn<std::optional<int>>("op");
    QTest::addColumn<std::optional<double>>("from");
    QTest::addColumn<std::optional<double>>("to");
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("holds");

    struct Case
    {
        const char* name;
        OptInt op;
        OptReal from, to;
        double x;
        bool holds;
    };
    // Codes 0 to 3 are =, <>, > and <. 4 is from <= x < to, 5 is from <= x <= to, 6 is from < x <=
    // to, 7 is from < x < to, and 8 is >=. An empty bound reads as 0, so with op 4 and no upper
    // bound, 1 <= 2 < 0 fails. An unknown or empty code holds for nothing.
    const Case cases[] = {
        {"= at", 0, 5.0, {}, 5, true},
        {"= off", 0, 5.0, {}, 5.001, false},
        {"<> at", 1, 5.0, {}, 5, false},
        {"<> off", 1, 5.0, {}, 4, true},
        {"> at", 2, 5.0, {}, 5, false},
        {"> above", 2, 5.0, {}, 5.1, true},
        {"< at", 3, 5.0, {}, 5, false},
        {"< below", 3, 5.0, {}, 4.9, true},
        {">=< at from", 4, 1.0, 3.0, 1, true},
        {">=< at to", 4, 1.0, 3.0, 3, false},
        {">=< below", 4, 1.0, 3.0, 0.9, false},
        {">=<= at to", 5, 1.0, 3.0, 3, true},
        {">=<= above", 5, 1.0, 3.0, 3.1, false},
        {">=<= at from", 5, 1.0, 3.0, 1, true},
        {"><= at from", 6, 1.0, 3.0, 1, false},
        {"><= at to", 6, 1.0, 3.0, 3, true},
        {"><= inside", 6, 1.0, 3.0, 2, true},
        {">< at from", 7, 1.0, 3.0, 1, false},
        {">< at to", 7, 1.0, 3.0, 3, false},
        {">< inside", 7, 1.0, 3.0, 2, true},
        {">= at", 8, 5.0, {}, 5, true},
        {">= below", 8, 5.0, {}, 4.99, false},
        {"empty bound reads 0", 0, {}, {}, 0, true},
        {"empty upper bound reads 0", 4, 1.0, {}, 2, false},
        {"unknown comparison", 9, 5.0, {}, 5, false},
        {"no comparison chosen", {}, 5.0, {}, 5, false},
    };
    for (const Case& c : cases)
        QTest::newRow(c.name) << c.op << c.from << c.to << c.x << c.holds;
}

void TestEstimateRules::conditionOperators()
{
    QFETCH(std::optional<int>, op);
    QFETCH(std::optional<double>, from);
    QFETCH(std::optional<double>, to);
    QFETCH(double, x);
    QFETCH(bool, holds);
    QCOMPARE(conditionHolds(op, from, to, x), holds);
}

void TestEstimateRules::conditionJoins_data()
{
    // count is the number of joins between conditions, and empty means 0. A join of 0 is "and" and
    // 1 is "or". A result is a key, non-zero when its condition holds.
    QTest::addColumn<std::optional<int>>("count");
    QTest::addColumn<QList<int>>("joins"); // -1: empty
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("expected");

    QTest::newRow("one condition holds") << OptInt(0) << QList<int>{} << QList<int>{7} << 7;
    QTest::newRow("one condition fails") << OptInt(0) << QList<int>{} << QList<int>{0} << 0;
    QTest::newRow("empty count is one condition") << OptInt() << QList<int>{} << QList<int>{7} << 7;
    QTest::newRow("and: both") << OptInt(1) << QList<int>{0} << QList<int>{7, 7} << 7;
    QTest::newRow("and: one") << OptInt(1) << QList<int>{0} << QList<int>{7, 0} << 0;
    QTest::newRow("or: second only") << OptInt(1) << QList<int>{1} << QList<int>{0, 7} << 7;
    QTest::newRow("or: neither") << OptInt(1) << QList<int>{1} << QList<int>{0, 0} << 0;
    QTest::newRow("unchosen join keeps 0") << OptInt(1) << QList<int>{-1} << QList<int>{7, 7} << 0;
    // Joins apply left to right with no precedence. (0 or 7) gives 7, then 7 and 7 gives 7.
    QTest::newRow("(1 or 2) and 3") << OptInt(2) << QList<int>{1, 0} << QList<int>{0, 7, 7} << 7;
    QTest::newRow("(1 and 2) and 3 fails on 3")
        << OptInt(2) << QList<int>{0, 0} << QList<int>{7, 7, 0} << 0;
    QTest::newRow("(1 and 2) or 3") << OptInt(2) << QList<int>{0, 1} << QList<int>{7, 0, 7} << 7;
    // ((0 or 0) and 7) gives 0, and 0 or 7 gives 7.
    QTest::newRow("four: ((1 or 2) and 3) or 4")
        << OptInt(3) << QList<int>{1, 0, 1} << QList<int>{0, 0, 7, 7} << 7;
    QTest::newRow("four: all and, last fails")
        << OptInt(3) << QList<int>{0, 0, 0} << QList<int>{7, 7, 7, 0} << 0;
}

void TestEstimateRules::conditionJoins()
{
    QFETCH(std::optional<int>, count);
    QFETCH(QList<int>, joins);
    QFETCH(QList<int>, results);
    QFETCH(int, expected);
    // There are at most three joins and four results; unused slots stay empty or 0.
    std::array<OptInt, 3> j{};
    for (int i = 0; i < joins.size(); ++i)
        j[i] = joins[i] < 0 ? OptInt() : OptInt(joins[i]);
    std::array<Key, 4> r{};
    for (int i = 0; i < results.size(); ++i)
        r[i] = results[i];
    // The expected value is the combined key: 7 when the whole expression holds, otherwise 0.
    QCOMPARE(joinConditions(count, j, r), Key(expected));
}

void TestEstimateRules::letterSubstitution_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Every n, either case, becomes the value rounded to six places, written with the locale's
    // comma and without trailing zeros. 2.0 becomes "2".
    QTest::newRow("n*n") << "n*n"
                         << "n" << 12.5 << "12,5*12,5";
    QTest::newRow("int keeps its n") << "int(n)"
                                     << "n" << 12.5 << "int(12,5)";
    QTest::newRow("sin keeps its n") << "sin(n)+n"
                                     << "n" << 2.0 << "sin(2)+2";
    QTest::newRow("upper-case N") << "N/10"
                                  << "n" << 3.0 << "3/10";
    QTest::newRow("every occurrence") << "n+n+n"
                                      << "n" << 1.25 << "1,25+1,25+1,25";
    QTest::newRow("long values rounded to 6 places") << "n"
                                                     << "n" << 1.0 / 3 << "0,333333";
    // Only the names int and sin keep their n. "round" loses its n to the value.
    QTest::newRow("other names are not protected") << "round(n)"
                                                   << "n" << 2.0 << "rou2d(2)";
    QTest::newRow("m") << "1+m/100"
                       << "m" << 20.0 << "1+20/100";
}

void TestEstimateRules::letterSubstitution()
{
    QFETCH(QString, formula);
    QFETCH(QString, letter);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(replaceFormulaLetter(formula, letter.at(0), value, comma), expected);
}

void TestEstimateRules::noteFormulaLetters()
{
    Note note;
    note.formula = QStringLiteral("n*m+p-o");
    note.conditions[0].divisor = 10;
    note.conditions[1].divisor = 0;
    note.conditions[2].divisor = 100;
    // n is the parameter value 125 divided by the first divisor, 10, giving 12.5. m is values[1] =
    // 3, whose divisor of 0 leaves it whole. p is 250 / 100 = 2.5, and o is 7. The count argument,
    // 3, 1 or 0, limits which of m, p and o are replaced.
    const std::array<double, 4> values{125, 3, 250, 7};
    // n from the parameter row with the first divisor; m, p, o only as far as
    // the note has conditions; commas become points.
    QCOMPARE(substituteNoteFormula(note, 125, 3, values, comma), QStringLiteral("12.5*3+2.5-7"));
    QCOMPARE(substituteNoteFormula(note, 125, 1, values, comma), QStringLiteral("12.5*3+p-o"));
    QCOMPARE(substituteNoteFormula(note, 125, 0, values, comma), QStringLiteral("12.5*m+p-o"));
    // The worked examples: n*n of 12.5, int(n), N/10 of 3, with points.
    note.conditions[0].divisor = 1;
    note.formula = QStringLiteral("n*n");
    QCOMPARE(substituteNoteFormula(note, 12.5, 0, values, comma), QStringLiteral("12.5*12.5"));
    note.formula = QStringLiteral("int(n)");
    // int keeps its n here as in replaceFormulaLetter, and only the argument is replaced.
    QCOMPARE(substituteNoteFormula(note, 12.5, 0, values, comma), QStringLiteral("int(12.5)"));
    note.formula = QStringLiteral("N/10");
    QCOMPARE(substituteNoteFormula(note, 3, 0, values, comma), QStringLiteral("3/10"));
    // An upper-case M alone does not call for m, but with m present both go.
    note.formula = QStringLiteral("M+1");
    QCOMPARE(substituteNoteFormula(note, 1, 1, values, comma), QStringLiteral("M+1"));
    note.formula = QStringLiteral("M+m");
    QCOMPARE(substituteNoteFormula(note, 1, 1, values, comma), QStringLiteral("3+3"));
    // Every comma goes, those between arguments too.
    note.formula = QStringLiteral("IIF(n>1, 2, 3)");
    // The result is meant for the evaluator, which takes points, so no comma survives.
    QCOMPARE(substituteNoteFormula(note, 10, 0, values, comma), QStringLiteral("IIF(10>1. 2. 3)"));
}

void TestEstimateRules::referenceNote()
{
    // Kof 1.2 without formula modified by 0.5: 1+0.2*0.5 = 1.1, Kof 0.
    const ReferencedCoefficient first = applyReferenceNote({QString(), 1.2}, 0.5);
    QCOMPARE(first.formula, QStringLiteral("1+0.2*0.5"));
    QCOMPARE(first.kof, OptReal(0.0));
    QVERIFY(near(numberOf(first.formula), 1.1));
    // A second one multiplies the formula.
    const ReferencedCoefficient second = applyReferenceNote(first, 0.25);
    QCOMPARE(second.formula, QStringLiteral("1+0.2*0.5*0.25"));
    // An existing formula is only multiplied by the new factor.
    QCOMPARE(applyReferenceNote({QStringLiteral("n/2"), 0.0}, 1.5).formula,
             QStringLiteral("n/2*1.5"));
    // A coefficient of 0.85 reads back to three places.
    QCOMPARE(applyReferenceNote({QString(), 0.85}, 2).formula, QStringLiteral("1+-0.15*2"));
    // Nothing to multiply: left as it is.
    QCOMPARE(applyReferenceNote({QString(), {}}, 2).formula, QString());
}

// --- section sums -----------------------------------------------------------------------

void TestEstimateRules::sectionSums_data()
{
    QTest::addColumn<QList<ValueRow>>("rows");
    QTest::addColumn<QList<double>>("percent"); // empty: no catalogue section
    QTest::addColumn<double>("field");
    QTest::addColumn<double>("cameral");
    QTest::addColumn<QString>("calculation");
    QTest::addColumn<QStringList>("descriptions");

    // A = 1000 × 1.5 = 1500.
    const ValueRow a = costRow(1000.0, 1.5);
    // Typecalc 1 applies to A: 1500 × 1.2 = 1800. The catalogue section has all percentages 0, so
    // A stays wholly in field work.
    QTest::newRow("A with a coefficient on A")
        << QList<ValueRow>{a, coefficientRow(1, 1.2)} << QList<double>{0, 0, 0, 0} << 1800.0 << 0.0
        << "1000*1,5*1,2" << QStringList{"А = 1000*1,5", "Ка х (1,2)"};
    QTest::newRow("60/40 split of A")
        << QList<ValueRow>{costRow(1000.0, 1.0)} << QList<double>{60, 40, 0, 0} << 600.0 << 400.0
        << "1000*1" << QStringList{"А = 1000*1"};
    // A = 200 split 70/30 gives 140 and 60. B = 100 split 10/90 gives 10 and 90. Field is 150 and
    // office is 150.
    QTest::newRow("split of A and of B")
        << QList<ValueRow>{costRow(100.0, 2.0, 50.0, 2.0)} << QList<double>{70, 30, 10, 90} << 150.0
        << 150.0 << "(100*2 +50*2)" << QStringList{"А = 100*2; В = 50*2"};
    // Without a catalogue section, A goes wholly to field work and B wholly to office work.
    QTest::newRow("no catalogue section: A field, B office")
        << QList<ValueRow>{costRow(100.0, 2.0, 50.0, 3.0)} << QList<double>{} << 200.0 << 150.0
        << "(100*2 +50*3)" << QStringList{"А = 100*2; В = 50*3"};
    // Typecalc 0 multiplies A and B: 100 × 2 and 10 × 2.
    QTest::newRow("AB coefficient")
        << QList<ValueRow>{costRow(100.0, 1.0, 10.0, 1.0), coefficientRow(0, 2.0)}
        << QList<double>{} << 200.0 << 20.0 << "(100*1 +10*1)*2"
        << QStringList{"А = 100*1; В = 10*1", "Кав х (2)"};
    QTest::newRow("B coefficient")
        << QList<ValueRow>{costRow({}, {}, 10.0, 1.0), coefficientRow(2, 1.5)} << QList<double>{}
        << 0.0 << 15.0 << "10*1*1,5" << QStringList{"В = 10*1", "Кв х (1,5)"};
    // Typecalc 3 adds an amount: 100 + 12.345 = 112.345, rounded to kopecks as 112.35.
    QTest::newRow("sum addition goes to field when there is A")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(3, 12.345)} << QList<double>{}
        << 112.35 << 0.0 << "100*1+12,345" << QStringList{"А = 100*1", "Ц + (12,345)"};
    QTest::newRow("sum addition goes to office without A")
        << QList<ValueRow>{costRow({}, {}, 100.0, 1.0), coefficientRow(3, 5.0)} << QList<double>{}
        << 0.0 << 105.0 << "100*1+5" << QStringList{"В = 100*1", "Ц + (5)"};
    // A zero coefficient with a formula multiplies by the formula's value, 1.1, giving 110.
    QTest::newRow("formula as a factor")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(1, 0.0, "1+0.2*0.5")}
        << QList<double>{} << 110.0 << 0.0 << "100*1*(1+0.2*0.5)"
        << QStringList{"А = 100*1", "Ка х (1+0.2*0.5)"};
    QTest::newRow("formula as a sum")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(3, {}, "2*5")} << QList<double>{}
        << 110.0 << 0.0 << "100*1+2*5" << QStringList{"А = 100*1", "Ц + (2*5)"};
    // 100 × 2 + 3 = 203, with the 3 added once for A and once for B, giving 206. All of it goes to
    // field work.
    QTest::newRow("coefficient and formula on A and B: added twice")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(0, 2.0, "3")} << QList<double>{}
        << 206.0 << 0.0 << "100*1(*2+3)" << QStringList{"А = 100*1", "Кав х 2 + (3)"};
    QTest::newRow("coefficient and formula on A")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(1, 2.0, "3")} << QList<double>{}
        << 203.0 << 0.0 << "(100*1*2+3)" << QStringList{"А = 100*1", "Ка х 2 + (3)"};
    // Typecalc 3 with both a coefficient and a formula adds nothing, but still writes its
    // description.
    QTest::newRow("coefficient and formula on a sum change nothing")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(3, 2.0, "3")} << QList<double>{}
        << 100.0 << 0.0 << "100*1" << QStringList{"А = 100*1", " 2 + (3)"};
    QTest::newRow("a note's remark only writes its text")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(5, 3.0)} << QList<double>{} << 100.0
        << 0.0 << "100*1" << QStringList{"А = 100*1", " (3)"};
    QTest::newRow("no coefficient and no formula applies nothing")
        << QList<ValueRow>{costRow(100.0, 1.0), coefficientRow(1, {})} << QList<double>{} << 100.0
        << 0.0 << "100*1" << QStringList{"А = 100*1", ""};
    // A is rounded to 1234.57 before the coefficient: 1234.57 × 0.9 = 1111.113, giving 1111.11.
    QTest::newRow("a coefficient below 1")
        << QList<ValueRow>{costRow(1234.567, 1.0), coefficientRow(1, 0.9)} << QList<double>{}
        << 1111.11 << 0.0 << "1234,57*1*0,9" << QStringList{"А = 1234,57*1", "Ка х (0,9)"};
}

void TestEstimateRules::sectionSums()
{
    QFETCH(QList<ValueRow>, rows);
    QFETCH(QList<double>, percent);
    QFETCH(double, field);
    QFETCH(double, cameral);
    QFETCH(QString, calculation);
    QFETCH(QStringList, descriptions);
    Percentages p;
    // A non-empty list means a catalogue section: the flag is set and the four percentages become
    // fractions.
    if (!percent.isEmpty())
        p = {true, percent[0] / 100, percent[1] / 100, percent[2] / 100, percent[3] / 100};
    const SectionSum sum = sectionSum(rows, p, numberOf, comma);
    QVERIFY2(near(sum.sumField, field), qPrintable(QString::number(sum.sumField, 'g', 17)));
    QVERIFY2(near(sum.sumCameral, cameral), qPrintable(QString::number(sum.sumCameral, 'g', 17)));
    QVERIFY(near(sum.sum, field + cameral));
    QCOMPARE(sum.calculation, calculation);
    QCOMPARE(sum.descriptions, descriptions);
}

void TestEstimateRules::sectionPersonDays()
{
    // A = 2000 over 4 days, B = 600 over 3.
    ValueRow a = costRow(1000.0, 2.0, 600.0, 1.0);
    a.daysA = 4;
    a.daysB = 3;
    const SectionSum sum = sectionSum({a}, {}, numberOf, comma);
    // The daily rate divides the base amount by the days: 1000 / 4 = 250 and 600 / 3 = 200. The
    // days are scaled by the row's multiplier: 4 × 2 = 8 and 3 × 1 = 3.
    QCOMPARE(sum.kofDaysA, 250.0);
    QCOMPARE(sum.kofDaysB, 200.0);
    QCOMPARE(sum.daysA, OptReal(8.0));
    QCOMPARE(sum.daysB, OptReal(3.0));
    // A row without days gives a rate of 0 and no days.
    const SectionSum none = sectionSum({costRow(1000.0, 1.0)}, {}, numberOf, comma);
    QCOMPARE(none.kofDaysA, 0.0);
    QCOMPARE(none.daysA, OptReal());
}

// --- percentage sections --------------------------------------------------------------------

void TestEstimateRules::percentageRows_data()
{
    QTest::addColumn<QList<ValueRow>>("rows");
    QTest::addColumn<double>("sumValue"); // of the last row
    QTest::addColumn<QString>("calculation");
    QTest::addColumn<double>("field");   // the section's
    QTest::addColumn<double>("cameral"); // the section's
    QTest::addColumn<double>("kof");
    QTest::addColumn<double>("sum"); // the collection's after the section

    // On S = 1000 (field 700, office 300), person-days 10 and 4.
    QTest::newRow("0: percentage of the collection")
        << QList<ValueRow>{coefficientRow(0, 1.1)} << 100.0 << "1000*1,1" << 70.0 << 30.0 << 1.1
        << 1100.0;
    QTest::newRow("0 with a formula") << QList<ValueRow>{coefficientRow(0, 0.0, "1+0.1")} << 100.0
                                      << "1000*1+0.1" << 70.0 << 30.0 << 1.1 << 1100.0;
    // The coefficient gives 100, split 70/30. The formula's 5 is added on top, to field work only.
    QTest::newRow("0 with coefficient and formula: the formula's value is added")
        << QList<ValueRow>{coefficientRow(0, 1.1, "5")} << 105.0 << "1000*5+5" << 75.0 << 30.0
        << 1.1 << 1105.0;
    // A reduction is rounded on its decimal value as a rise is: (0.9 - 1) * 700,
    // -69.99999... in binary, gives -70.00.
    QTest::newRow("3 constant: as 0, a reduction")
        << QList<ValueRow>{coefficientRow(3, 0.9)} << -100.0 << "1000*0,9" << -70.0 << -30.0 << 0.9
        << 900.0;
    // With typeKof 1, the coefficient 250.5 is a fixed amount added to office work, and the
    // section's coefficient stays 1.
    QTest::newRow("3 variable: a fixed amount")
        << QList<ValueRow>{coefficientRow(3, 250.5, {}, 1)} << 250.5 << "1000+250,5" << 0.0 << 250.5
        << 1.0 << 1250.5;
    // Only field work is raised: 700 × 0.2 = 140.
    QTest::newRow("1: field only") << QList<ValueRow>{coefficientRow(1, 1.2)} << 140.0
                                   << "300+700*1,2" << 140.0 << 0.0 << 1.2 << 1140.0;
    QTest::newRow("2: office only") << QList<ValueRow>{coefficientRow(2, 1.5)} << 150.0
                                    << "700+300*1,5" << 0.0 << 150.0 << 1.5 << 1150.0;
    // Typecalcs 5 to 8 add a share of one part, or the person-days times a rate. 7 gives 10 × 50 =
    // 500 to field work, and 8 gives 4 × 25 = 100 to office work. The section's coefficient stays
    // 1.
    QTest::newRow("5: share of field work") << QList<ValueRow>{coefficientRow(5, 0.1)} << 70.0
                                            << "1000+700*0,1" << 70.0 << 0.0 << 1.0 << 1070.0;
    QTest::newRow("6: share of office work") << QList<ValueRow>{coefficientRow(6, 0.1)} << 30.0
                                             << "1000+300*0,1" << 0.0 << 30.0 << 1.0 << 1030.0;
    QTest::newRow("7: field person-days") << QList<ValueRow>{coefficientRow(7, 0.0, "50")} << 500.0
                                          << "1000+10*50" << 500.0 << 0.0 << 1.0 << 1500.0;
    QTest::newRow("8: office person-days") << QList<ValueRow>{coefficientRow(8, 25.0)} << 100.0
                                           << "1000+4*25" << 0.0 << 100.0 << 1.0 << 1100.0;
    QTest::newRow("4: a remark adds nothing")
        << QList<ValueRow>{coefficientRow(4, 2.0)} << 0.0 << "2" << 0.0 << 0.0 << 1.0 << 1000.0;
    QTest::newRow("no coefficient adds nothing")
        << QList<ValueRow>{coefficientRow(0, {})} << 0.0 << "" << 0.0 << 0.0 << 1.0 << 1000.0;
}

void TestEstimateRules::percentageRows()
{
    QFETCH(QList<ValueRow>, rows);
    QFETCH(double, sumValue);
    QFETCH(QString, calculation);
    QFETCH(double, field);
    QFETCH(double, cameral);
    QFETCH(double, kof);
    QFETCH(double, sum);
    // Sum, field, office, then field and office person-days. The call updates them in place, as
    // the last three checks show.
    RunningSums sums{1000, 700, 300, 10, 4};
    const PercentSection section = percentageSection(
        rows, sums, [](const OptKey&) { return std::optional<KindText>(); }, numberOf, comma);
    QVERIFY2(near(section.rows.last().sumValue, sumValue),
             qPrintable(QString::number(section.rows.last().sumValue, 'g', 17)));
    QCOMPARE(section.rows.last().calculation, calculation);
    QVERIFY(near(section.sumField, field));
    QVERIFY(near(section.sumCameral, cameral));
    QVERIFY(near(section.sum, field + cameral));
    QVERIFY(near(section.kof, kof));
    QVERIFY(near(sums.sum, sum));
    QVERIFY(near(sums.field, 700 + field));
    QVERIFY(near(sums.cameral, 300 + cameral));
}

void TestEstimateRules::indexationCompounds()
{
    // Two indexation rows 1.1 and 1.2 on 1000: 1100, then 1320.
    ValueRow first = coefficientRow(0, 1.1);
    // Typeparameter 0 matches no kind, so the first row has no description.
    first.typeParameter = 0;
    ValueRow second = coefficientRow(0, 1.2);
    RunningSums sums{1000, 700, 300, 0, 0};
    const KindLookup kinds = [](const OptKey& kind) {
        return kind == OptKey(3)
                   ? std::optional<KindText>({QStringLiteral("Сума, грн"), QStringLiteral("грн")})
                   : std::nullopt;
    };
    second.typeParameter = 3;
    // Each row works on the sum the previous one left: 1000 × 0.1 = 100, then 1100 × 0.2 = 220.
    // The coefficient compounds to 1.1 × 1.2 = 1.32.
    const PercentSection section = percentageSection({first, second}, sums, kinds, numberOf, comma);
    QVERIFY(near(section.rows[0].sumValue, 100));
    QVERIFY(near(section.rows[1].sumValue, 220));
    QVERIFY(near(sums.sum, 1320));
    QVERIFY(near(section.kof, 1.32));
    QCOMPARE(section.rows[0].description, std::optional<QString>());
    QCOMPARE(section.rows[1].description, std::optional<QString>(QStringLiteral("Сума, грн")));
    QCOMPARE(section.rows[1].calculation, QStringLiteral("1100*1,2"));
}

// --- totals ----------------------------------------------------------------------------

void TestEstimateRules::totals_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("rates");    // vat, single tax, expertise, minimum
    QTest::addColumn<QList<double>>("expected"); // expertise, single tax, vat, total

    // Expertise is 3 % of 500 = 15, below its minimum, so 20. Single tax is 10 % of 520 = 52. VAT
    // is 20 % of 572 = 114.4. The total is 686.4, so each part is charged on the sum before it.
    QTest::newRow("all on, minimum expertise")
        << 500.0 << QList<double>{0.2, 0.1, 0.03, 20} << QList<double>{20, 52, 114.4, 686.4};
    QTest::newRow("expertise above its minimum")
        << 1000.0 << QList<double>{0, 0, 0.03, 20} << QList<double>{30, 0, 0, 1030};
    QTest::newRow("VAT only") << 1000.0 << QList<double>{0.2, 0, 0, 0}
                              << QList<double>{0, 0, 200, 1200};
    QTest::newRow("single tax only")
        << 1000.0 << QList<double>{0, 0.06, 0, 0} << QList<double>{0, 60, 0, 1060};
    QTest::newRow("no rates") << 1234.5 << QList<double>{0, 0, 0, 0}
                              << QList<double>{0, 0, 0, 1234.5};
    QTest::newRow("nothing on an empty estimate")
        << 0.0 << QList<double>{0.2, 0.1, 0.03, 20} << QList<double>{0, 0, 0, 0};
    // Collections whose binary sum lies above or below the decimal one.
    QTest::newRow("binary sum above, VAT")
        << 343.80 + 488.60 << QList<double>{0.2, 0, 0, 0} << QList<double>{0, 0, 166.48, 998.88};
    // 1000.80 gives expertise 30.024, rounded to 30.02. Single tax is 10 % of 1030.82 = 103.08,
    // and VAT is 20 % of 1133.90 = 226.78.
    QTest::newRow("binary sum below, all on")
        << 0.70 + 0.10 + 1000.0 << QList<double>{0.2, 0.1, 0.03, 20}
        << QList<double>{30.02, 103.08, 226.78, 1360.68};
    // 6 % of 6.60 is 0.396, which rounds to 0.40.
    QTest::newRow("three parts, single tax")
        << 1.10 + 2.20 + 3.30 << QList<double>{0, 0.06, 0, 0} << QList<double>{0, 0.4, 0, 7.0};
}

void TestEstimateRules::totals()
{
    QFETCH(double, total);
    QFETCH(QList<double>, rates);
    QFETCH(QList<double>, expected);
    // The rates are given in the order VAT, single tax, expertise, minimum.
    const Totals t = agreementTotals(total, {rates[0], rates[1], rates[2], rates[3]});
    QVERIFY(near(t.expertise, expected[0]));
    QVERIFY(near(t.singleTax, expected[1]));
    QVERIFY(near(t.vat, expected[2]));
    QVERIFY(near(t.total, expected[3]));
    // Each part is a whole number of kopecks exactly, as it is stored.
    for (double part : {t.expertise, t.singleTax, t.vat, t.total})
        QVERIFY2(part == Money::fromKopecks(Money::kopecks(part)),
                 qPrintable(QString::number(part, 'g', 17)));
}

void TestEstimateRules::storedParts_data()
{
    QTest::addColumn<double>("works");
    QTest::addColumn<double>("total");
    QTest::addColumn<OptReal>("vat");            // stored with the total; none with an agreed price
    QTest::addColumn<QList<double>>("rates");    // vat, single tax, expertise, minimum
    QTest::addColumn<QList<double>>("expected"); // expertise, single tax, vat, total; none: empty

    // 2625.00 of works with expertise 3 % (78.75) and VAT 20 % (540.75) were
    // stored as 3244.50; VAT at 7 % would give 189.26 and 2893.01.
    const QList<double> asStored{78.75, 0, 540.75, 3244.50};
    // The stored split comes back even after the VAT rate changed or VAT stopped, and even with no
    // VAT stored. Where the list is empty, the stored figures no longer fit the works or the
    // single tax, and no parts are expected.
    QTest::newRow("as calculated")
        << 2625.0 << 3244.50 << OptReal(540.75) << QList<double>{0.2, 0, 0.03, 20} << asStored;
    QTest::newRow("VAT rate changed since")
        << 2625.0 << 3244.50 << OptReal(540.75) << QList<double>{0.07, 0, 0.03, 20} << asStored;
    QTest::newRow("VAT rate changed, agreed price")
        << 2625.0 << 3244.50 << OptReal() << QList<double>{0.07, 0, 0.03, 20} << asStored;
    QTest::newRow("VAT no longer paid, stored with the total")
        << 2625.0 << 3244.50 << OptReal(540.75) << QList<double>{0, 0, 0.03, 20} << asStored;
    QTest::newRow("binary sum of works")
        << 343.80 + 488.60 << 998.88 << OptReal(166.48) << QList<double>{0.2, 0, 0, 0}
        << QList<double>{0, 0, 166.48, 998.88};
    QTest::newRow("single tax rate changed since")
        << 1000.0 << 1359.60 << OptReal(226.6) << QList<double>{0.2, 0.05, 0.03, 20}
        << QList<double>{};
    QTest::newRow("works changed since") << 3000.0 << 3244.50 << OptReal(540.75)
                                         << QList<double>{0.2, 0, 0.03, 20} << QList<double>{};
    QTest::newRow("total typed, no estimate")
        << 0.0 << 1000.0 << OptReal() << QList<double>{0.2, 0, 0, 0} << QList<double>{};
}

// The lines of a document come from what the calculation stored, whatever
// the rates are today, or from nothing stored at all.
void TestEstimateRules::storedParts()
{
    QFETCH(double, works);
    QFETCH(double, total);
    QFETCH(OptReal, vat);
    QFETCH(QList<double>, rates);
    QFETCH(QList<double>, expected);
    const std::optional<Totals> parts =
        rules::storedParts({works, total, vat}, {rates[0], rates[1], rates[2], rates[3]});
    QCOMPARE(parts.has_value(), !expected.isEmpty());
    if (!parts)
        return;
    QCOMPARE(Money::kopecks(parts->expertise), Money::kopecks(expected[0]));
    QCOMPARE(Money::kopecks(parts->singleTax), Money::kopecks(expected[1]));
    QCOMPARE(Money::kopecks(parts->vat), Money::kopecks(expected[2]));
    QCOMPARE(Money::kopecks(parts->total), Money::kopecks(expected[3]));
    // The parts add up exactly to the stored total, counted in kopecks.
    QCOMPARE(Money::kopecks(works) + Money::kopecks(parts->expertise) +
                 Money::kopecks(parts->singleTax) + Money::kopecks(parts->vat),
             Money::kopecks(parts->total));
}

void TestEstimateRules::ratesFollowFlagsOrSettings()
{
    EstimateSettings settings;
    settings.cbNDS = true;
    settings.cbEDP = false;
    settings.cbExpertise = true;
    AgreementEstimate agreement;
    // With every flag empty, the rates come from the settings: VAT 0.2, expertise 0.03 with its
    // minimum of 20, and no single tax because cbEDP is off.
    Rates r = ratesFor(agreement, settings); // empty flags follow the settings
    QCOMPARE(r.vat, 0.2);
    QCOMPARE(r.singleTax, 0.0);
    QCOMPARE(r.expertise, 0.03);
    QCOMPARE(r.expertiseMinimum, 20.0);
    // Flags that are set override the settings in both directions.
    agreement.fPDV = false;
    agreement.fEDP = true;
    agreement.fExpert = false;
    r = ratesFor(agreement, settings);
    QCOMPARE(r.vat, 0.0);
    QCOMPARE(r.singleTax, 0.1);
    QCOMPARE(r.expertise, 0.0);
    QCOMPARE(r.expertiseMinimum, 0.0);
    // An empty flag follows the settings. A set flag wins over the settings either way.
    QVERIFY(indexationApplies({}, settings));
    agreement.fIndex = false;
    QVERIFY(!indexationApplies(agreement, settings));
    settings.cbIndex = false;
    agreement.fIndex = true;
    QVERIFY(indexationApplies(agreement, settings));
}

void TestEstimateRules::settingsFromRegistry()
{
    const auto write = [](const char* name, const char* value) {
        WriteRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                       QString::fromLatin1(name), QString::fromLatin1(value));
    };
    // With nothing written yet under the key, every setting takes its default.
    const EstimateSettings defaults = EstimateSettings::fromRegistry();
    QCOMPARE(defaults.cbNDS, true);
    QCOMPARE(defaults.edNDS, 20.0);
    QCOMPARE(defaults.cbEDP, false);
    QCOMPARE(defaults.edEDP, 10.0);
    QCOMPARE(defaults.edExpertiseMinSum, 20.0);
    QCOMPARE(defaults.cbAutoAppend, true);
    QCOMPARE(defaults.cbIndex, true);
    write("UseNDS", "0");
    write("PercentNDS", "13");
    write("UseEDP", "1");
    // The comma value reads as 6.5, and a value that is not a number reads as 0.
    write("PercentEDP", "6,5");
    write("MinSumExp", "abc");
    write("UseIndex", "да");
    const EstimateSettings stored = EstimateSettings::fromRegistry();
    QCOMPARE(stored.cbNDS, false);
    QCOMPARE(stored.edNDS, 13.0);
    QCOMPARE(stored.cbEDP, true);
    QCOMPARE(stored.edEDP, 6.5);
    QCOMPARE(stored.edExpertiseMinSum, 0.0);
    QCOMPARE(stored.cbIndex, false); // only "1" ticks a flag
}

// --- plots -------------------------------------------------------------------------------

void TestEstimateRules::plotConversions_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<std::optional<double>>("expected");

    // The four inputs are an area of 25000 m², a perimeter of 1234.5 m, 3 plots and 17 points. 9
    // gives 25000 / 10000 = 2.5 ha. 10 gives 0.0025. 13 gives 0.0000025, which rounds to 0 at four
    // places. 12 gives 1.2345 km.
    QTest::newRow("кв.м") << 8 << OptReal(25000);
    QTest::newRow("га") << 9 << OptReal(2.5);
    QTest::newRow("тис.га") << 10 << OptReal(0.0025);
    QTest::newRow("млн.га rounded to 4 places") << 13 << OptReal(0);
    QTest::newRow("периметр, м") << 11 << OptReal(1234.5);
    QTest::newRow("периметр, км") << 12 << OptReal(1.2345);
    QTest::newRow("ділянок") << 14 << OptReal(3);
    QTest::newRow("точок") << 15 << OptReal(17);
    // Formats that are not plot measures give no value, so the parameter keeps its own.
    QTest::newRow("percent untouched") << 16 << OptReal();
    QTest::newRow("sum untouched") << 19 << OptReal();
    QTest::newRow("fraction untouched") << 0 << OptReal();
}

void TestEstimateRules::plotConversions()
{
    QFETCH(int, format);
    QFETCH(std::optional<double>, expected);
    const OptReal value = plotParameterValue(format, {25000.0, 1234.5, 3, 17});
    QCOMPARE(value.has_value(), expected.has_value());
    if (expected)
        QVERIFY2(near(*value, *expected), qPrintable(QString::number(*value, 'g', 17)));
    // Totals of 0 or none leave every value alone.
    QCOMPARE(plotParameterValue(format, {0.0, -1.0, 0, {}}), OptReal());
    QCOMPARE(plotParameterValue(format, {}), OptReal());
}

void TestEstimateRules::formulaNumbers()
{
    const FormulaEvaluator evaluate = standardFormulaEvaluator();
    QCOMPARE(formulaNumber(evaluate("1+0.2*0.5")), 1.1);
    // Round(2.5) counts as 2 here, since 2 + Abs(-1) = 3.
    QCOMPARE(formulaNumber(evaluate("Round(2.5) + Abs(-1)")), 3.0);
    // A quoted string converts with the locale's comma.
    QCOMPARE(formulaNumber(evaluate("'12,5'")), 12.5);
    // 7 + 0.25 + 4 = 11.25.
    QCOMPARE(formulaNumber(evaluate("Int(7.9) + Frac(2.25) + Sqrt(16)")), 11.25);
    QCOMPARE(conversionErrorOf([&] { formulaNumber(evaluate("'abc'")); }),
             QStringLiteral("'abc' не верный формат числового значения"));
    // A syntax error, a QuerySQL call, and a letter left unreplaced each throw AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, evaluate("1 +"));
    QVERIFY_THROWS_EXCEPTION(AppError, evaluate("QuerySQL('delete from Agreement')"));
    QVERIFY_THROWS_EXCEPTION(AppError, evaluate("n*2"));
}

VORN_TEST_MAIN(TestEstimateRules)

#include "tst_estimate_rules.moc"
