/*
 * Turns catalogue and estimate rows into the estimate's numbers and texts. It picks the
 * value-table row a section's parameters fall into, tests note conditions and substitutes
 * parameter values into note formulas. It sums a section's value rows into field and office
 * amounts with a readable calculation, then applies percentage sections to the collection's
 * running sums. Last it derives agreement totals with expertise, single tax and VAT. No database
 * is read here: formula values and kind texts come through callbacks the caller passes, and each
 * amount goes through Money::round as it is formed.
 */
#include "estimate/EstimateRules.h"

#include "common/TextParsing.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"

#include <cmath>

namespace estimate {

// CountParameters 0 gives one condition, 1 gives two, 2 gives three, and 3 or more gives four;
// empty or negative gives one. Example: n = 2 gives 1+1+1+0 = 3.
int Note::conditionCount() const
{
    const int n = countParameters.value_or(0);
    return 1 + (n > 0) + (n > 1) + (n > 2);
}

namespace rules {

namespace {

// What a note or coefficient row applies to (ID_TypeCalc).
enum CalcCode : int
{
    // Code 4 is not listed here: notes with it are reference notes, handled by applyReferenceNote.
    CalcAB = 0,
    CalcA = 1,
    CalcB = 2,
    CalcSum = 3,
    CalcField = 5,
    CalcCameral = 6,
    CalcFieldDays = 7,
    CalcCameralDays = 8,
};

// An empty code equals no value, so a row with a Null typeCalc applies to neither A nor B.
bool isCode(const OptInt& code, int value)
{
    return code && *code == value;
}

bool appliesToA(const OptInt& code)
{
    return isCode(code, CalcAB) || isCode(code, CalcA);
}

bool appliesToB(const OptInt& code)
{
    return isCode(code, CalcAB) || isCode(code, CalcB);
}

// The label a coefficient row's description starts with.
QString coefficientLabel(const OptInt& code)
{
    if (isCode(code, CalcAB))
        return QStringLiteral("Кав х");
    if (isCode(code, CalcA))
        return QStringLiteral("Ка х");
    if (isCode(code, CalcB))
        return QStringLiteral("Кв х");
    return {};
}

// The value of a general number text, "." as its decimal point.
QString generalNumber(double value)
{
    // A locale with '.' as separator, so the number can go into a formula that is evaluated later
    // whatever the workstation's decimal sign is.
    WorkstationLocale point;
    point.decimalSeparator = QLatin1Char('.');
    return DelphiFormat::floatToStr(value, point);
}

} // namespace

// Amounts use two decimals, coefficients three and quantities six, all in the workstation's
// locale.
QString moneyText(double value, const WorkstationLocale& locale)
{
    return FormatFloatIfLong(QStringLiteral("0.00"), value, locale);
}

QString coefficientText(double value, const WorkstationLocale& locale)
{
    return FormatFloatIfLong(QStringLiteral("0.000"), value, locale);
}

QString quantityText(double value, const WorkstationLocale& locale)
{
    return FormatFloatIfLong(QStringLiteral("0.000000"), value, locale);
}

double divisorOf(const OptInt& divisor)
{
    // An empty or zero divisor means 1, so a value is never divided by zero. Example: 2500 with
    // divisor 1000 gives 2.5.
    return divisor && *divisor != 0 ? double(*divisor) : 1.0;
}

// --- matching ----------------------------------------------------------------------

MatchInputs collectInputs(const QList<SectionParameter>& parameters, const ParameterValue& valueOf)
{
    // Each catalogue parameter that has both a value and a column fills one slot, its value
    // divided by its divisor. A later parameter on the same column overwrites an earlier one. Only
    // range 1 sets `supplied`. The kind of the last cost parameter is remembered for the unit
    // shown in the calculation.
    MatchInputs inputs;
    for (const SectionParameter& parameter : parameters) {
        const OptReal value = valueOf(parameter.kind);
        if (!value || !parameter.column)
            continue;
        const double x = *value / divisorOf(parameter.divisor);
        switch (*parameter.column) {
        case ColumnCategory:
            inputs.category = x;
            break;
        case ColumnRange1From:
            inputs.ranges[0].from = x;
            inputs.ranges[0].supplied = true;
            break;
        case ColumnRange1To:
            inputs.ranges[0].to = x;
            inputs.ranges[0].supplied = true;
            break;
        case ColumnRange2From:
            inputs.ranges[1].from = x;
            break;
        case ColumnRange2To:
            inputs.ranges[1].to = x;
            break;
        case ColumnRange3From:
            inputs.ranges[2].from = x;
            break;
        case ColumnRange3To:
            inputs.ranges[2].to = x;
            break;
        case ColumnCostA:
            inputs.multiplierA = x;
            inputs.rememberedKind = parameter.kind;
            break;
        case ColumnCostB:
            inputs.multiplierB = x;
            inputs.rememberedKind = parameter.kind;
            break;
        case ColumnCostAB:
            inputs.multiplierA = x;
            inputs.multiplierB = x;
            inputs.rememberedKind = parameter.kind;
            break;
        default:
            break;
        }
    }
    return inputs;
}

bool rangeHolds(const OptReal& low, const OptReal& high, const RangeInput& input)
{
    // With both bounds the row's range must contain the input's whole span. With one bound the
    // input must equal it exactly. With none the range never holds. Example: bounds 10 and 50 hold
    // for input from 20 to 30, not for 40 to 60.
    if (low && high)
        return *low <= input.from && *high >= input.to;
    if (!high && low)
        return *low == input.from;
    if (!low && high)
        return *high == input.to;
    return false;
}

bool rangeBelow(const OptReal& low, const OptReal& high, const RangeInput& input)
{
    // The input lies before the row's start: below its low bound, or, without one, below its high
    // bound. Example: low bound 10 and input from 5 gives true.
    if (low)
        return *low > input.from;
    return high && *high > input.to;
}

namespace {

double categoryOf(const ValueTableRow& row)
{
    // Compared as a double against inputs.category, so an empty category only meets a category
    // input of 0.
    return row.category.value_or(0); // an empty category is category 0
}

template <typename Test> bool everyRangeWithInput(const MatchInputs& inputs, Test test)
{
    // Ranges without input are not tested. With no range input at all, every row of the category
    // passes.
    for (int k = 0; k < 3; ++k)
        if (inputs.ranges[k].hasInput() && !test(k))
            return false;
    return true;
}

} // namespace

TableMatch matchTableRow(const QList<ValueTableRow>& rows, const MatchInputs& inputs)
{
    // A single-row table matches whatever the inputs, marked onlyRow so the measurer is not
    // applied.
    if (rows.size() == 1)
        return {0, true};
    // The first row of the input's category whose ranges with input all hold wins. Example: rows
    // bounded [0,100] and [100,500] with input 100 to 100 give row 0, since the first row holds
    // first.
    for (int i = 0; i < rows.size(); ++i) {
        const ValueTableRow& row = rows[i];
        if (categoryOf(row) != inputs.category)
            continue;
        const bool holds = everyRangeWithInput(inputs, [&](int k) {
            return rangeHolds(row.bounds[2 * k], row.bounds[2 * k + 1], inputs.ranges[k]);
        });
        if (holds)
            return {i, false};
    }
    // An empty table gives no match.
    if (rows.size() < 2)
        return {};
    // Below the first step: the first row, of the category when one is given.
    int candidate = 0;
    // With a category given, the candidate is that category's first row; a table without one gives
    // no match.
    if (inputs.category != 0) {
        candidate = -1;
        for (int i = 0; i < rows.size() && candidate < 0; ++i)
            if (categoryOf(rows[i]) == inputs.category)
                candidate = i;
        if (candidate < 0)
            return {};
    }
    const ValueTableRow& row = rows[candidate];
    const bool below = everyRangeWithInput(inputs, [&](int k) {
        return rangeBelow(row.bounds[2 * k], row.bounds[2 * k + 1], inputs.ranges[k]);
    });
    // Only input below the candidate's first step falls back to it. Example: bounds [10,100] and
    // [100,500] with input 5 give row 0, while input 600 gives no match.
    return below ? TableMatch{candidate, false} : TableMatch{};
}

void applyMeasurer(const QList<SectionParameter>& parameters, const ParameterValue& valueOf,
                   int unit, MatchInputs& inputs)
{
    // Only parameters of the matched row's unit on a cost column count. A CostAB column sets both
    // multipliers, and each one found also becomes the remembered kind.
    for (const SectionParameter& parameter : parameters) {
        if (parameter.unit != unit || !parameter.column)
            continue;
        const OptReal value = valueOf(parameter.kind);
        if (!value)
            continue;
        const double x = *value / divisorOf(parameter.divisor);
        const int column = *parameter.column;
        if (column != ColumnCostA && column != ColumnCostB && column != ColumnCostAB)
            continue;
        if (column != ColumnCostB)
            inputs.multiplierA = x;
        if (column != ColumnCostA)
            inputs.multiplierB = x;
        inputs.rememberedKind = parameter.kind;
    }
}

// --- notes ---------------------------------------------------------------------------

bool conditionHolds(const OptInt& op, const OptReal& fromBound, const OptReal& toBound, double x)
{
    if (!op)
        return false;
    // Example: op 4 with from 10 and to 20 fails at x = 20, op 5 holds there. An empty op never
    // holds.
    const double from = fromBound.value_or(0); // the Parts read an empty bound as 0
    const double to = toBound.value_or(0);
    switch (*op) {
    case 0:
        return x == from;
    case 1:
        return x != from;
    case 2:
        return x > from;
    case 3:
        return x < from;
    case 4:
        return from <= x && x < to;
    case 5:
        return from <= x && x <= to;
    case 6:
        return from < x && x <= to;
    case 7:
        return from < x && x < to;
    case 8:
        return x >= from;
    default:
        return false;
    }
}

Key joinConditions(const OptInt& count, const std::array<OptInt, 3>& joins,
                   const std::array<Key, 4>& results)
{
    // With one condition its own result is returned. For the first pair, join code 0 needs both to
    // hold and code 1 needs either. Any other code leaves the result 0.
    const int n = count.value_or(0);
    Key r = n > 0 ? 0 : results[0];
    if (n > 0) {
        if (isCode(joins[0], 0)) {
            if (results[0] > 0 && results[1] > 0)
                r = results[0];
        } else if (isCode(joins[0], 1)) {
            if (results[0] > 0)
                r = results[0];
            if (results[1] > 0)
                r = results[1];
        }
    }
    // The third and fourth conditions fold in left to right, each only when the note has that
    // many. Example: joins 0 then 1 with results [7, 0, 7] give 0 after the pair and 7 after the
    // third.
    for (int k = 2; k <= 3 && n > k - 1; ++k) {
        const Key c = results[k];
        if (isCode(joins[k - 1], 0)) {
            if (!(r > 0 && c > 0))
                r = 0;
        } else if (isCode(joins[k - 1], 1)) {
            if (r <= 0)
                r = c > 0 ? c : 0;
        }
    }
    return r;
}

QString replaceFormulaLetter(const QString& formula, QChar letter, double value,
                             const WorkstationLocale& locale)
{
    const QString number = quantityText(value, locale);
    const QChar wanted = letter.toLower();
    QString text = formula;
    qsizetype i = 0;
    while (i < text.size()) {
        // Letters are matched without regard to case.
        if (text.at(i).toLower() != wanted) {
            ++i;
            continue;
        }
        const bool afterI = i > 0 && text.at(i - 1).toLower() == QLatin1Char('i');
        const bool beforeT = i + 1 < text.size() && text.at(i + 1).toLower() == QLatin1Char('t');
        // An occurrence right after an 'i' or right before a 't' is left as it is.
        if (afterI || beforeT) {
            ++i;
            continue;
        }
        text.replace(i, 1, number);
        // Skipping past the inserted number keeps its own characters from being replaced.
        i += number.size();
    }
    return text;
}

QString substituteNoteFormula(const Note& note, double firstValue, int count,
                              const std::array<double, 4>& values, const WorkstationLocale& locale)
{
    QString formula = note.formula;
    // `n` takes the first condition's value (the parameter's value) divided by that condition's
    // divisor.
    if (formula.contains(QLatin1Char('n'), Qt::CaseInsensitive))
        formula = replaceFormulaLetter(formula, QLatin1Char('n'),
                                       firstValue / divisorOf(note.first().divisor), locale);
    const char letters[] = {'m', 'p', 'o'};
    for (int k = 1; k <= 3; ++k) {
        const QChar letter = QLatin1Char(letters[k - 1]);
        // m, p and o take the values of conditions 2 to 4, only when the note has that many. Their
        // presence is tested in lower case only.
        if (count > k - 1 && formula.contains(letter))
            formula = replaceFormulaLetter(
                formula, letter, values[k] / divisorOf(note.conditions[k].divisor), locale);
    }
    // Decimal commas, both from the locale's number text and from the note's formula, become
    // points.
    formula.replace(QLatin1Char(','), QLatin1Char('.'));
    return formula;
}

ReferencedCoefficient applyReferenceNote(const ReferencedCoefficient& current, double referenceKof)
{
    ReferencedCoefficient result = current;
    // A bare coefficient becomes the formula 1+(kof−1)*reference, with kof−1 rounded to three
    // decimals. Example: kof 1.2 and reference 0.5 give a value of 1.1.
    if (result.formula.isEmpty()) {
        if (!current.kof)
            return current; // nothing to multiply
        result.formula = QStringLiteral("1+") + generalNumber(RoundToPower(-3, *current.kof - 1)) +
                         QLatin1Char('*') + generalNumber(referenceKof);
    } else {
        result.formula += QLatin1Char('*') + generalNumber(referenceKof);
    }
    // The coefficient is cleared so that coefficientRowPart treats the row as a formula alone and
    // not as a coefficient plus an added formula.
    result.kof = 0.0;
    result.formula.replace(QLatin1Char(','), QLatin1Char('.'));
    return result;
}

// --- the section sum -----------------------------------------------------------------

namespace {

// The running state of a section sum over its value rows.
struct SumState
{
    // baseA and baseB come from the last cost row, not a total of them. kofA and kofB multiply up
    // the coefficients. add sums added amounts. ta, tb, tk and ts collect the calculation's A, B,
    // both and sum parts.
    double baseA = 0, baseB = 0, add = 0;
    double kofA = 1, kofB = 1;
    double perDayA = 0, perDayB = 0;
    QString ta, tb, tk, ts;
};

// A cost row: A and B times their quantities; returns its description.
QString tableRowPart(const ValueRow& row, SumState& s, const WorkstationLocale& locale)
{
    QString d;
    // A needs a positive price and a present quantity. A quantity of 0 still counts and gives a
    // base of 0.
    const bool hasA = positive(row.a) && row.paramA;
    const bool hasB = positive(row.b) && row.paramB;
    if (hasA) {
        s.baseA = *row.a * *row.paramA;
        const QString part =
            moneyText(*row.a, locale) + QLatin1Char('*') + quantityText(*row.paramA, locale);
        d += QStringLiteral("А = ") + part;
        s.ta += part;
    }
    if (hasA && hasB)
        d += QStringLiteral("; ");
    if (hasB) {
        s.baseB = *row.b * *row.paramB;
        const QString part =
            moneyText(*row.b, locale) + QLatin1Char('*') + quantityText(*row.paramB, locale);
        d += QStringLiteral("В = ") + part;
        s.tb += part;
    }
    return d;
}

// A coefficient given beside a formula: the coefficient multiplies, the
// formula's value is added (twice for "A and B": once with each coefficient).
QString factorWithAddition(const ValueRow& row, double kof, double added, SumState& s,
                           const WorkstationLocale& locale)
{
    // An "A and B" code adds the formula's value twice. Example: kof 1.1 with a formula worth 50
    // on code 0 multiplies both coefficients by 1.1 and adds 100.
    const QString k = coefficientText(kof, locale);
    const OptInt& code = row.typeCalc;
    if (appliesToA(code)) {
        s.kofA *= kof;
        s.add += added;
    }
    if (appliesToB(code)) {
        s.kofB *= kof;
        s.add += added;
    }
    // The text so far is wrapped, as "(" plus the text plus "*k+formula)".
    const QString wrapped =
        QLatin1Char('*') + k + QLatin1Char('+') + row.formula + QLatin1Char(')');
    if (isCode(code, CalcAB))
        s.tk = QLatin1Char('(') + s.tk + wrapped;
    else if (isCode(code, CalcA))
        s.ta = QLatin1Char('(') + s.ta + wrapped;
    else if (isCode(code, CalcB))
        s.tb = QLatin1Char('(') + s.tb + wrapped;
    return coefficientLabel(code) + QLatin1Char(' ') + k + QStringLiteral(" + (") + row.formula +
           QLatin1Char(')');
}

// A factor (or, for a sum, an addition) given as a formula's value or a
// coefficient; `shown` is how the texts write it.
QString plainFactor(const OptInt& code, double value, const QString& shown, bool shownIsFormula,
                    SumState& s)
{
    // A sum code adds the value instead of multiplying. Field, office and day codes change nothing
    // here and only give the description.
    const QString factor =
        shownIsFormula ? QStringLiteral("*(") + shown + QLatin1Char(')') : QLatin1Char('*') + shown;
    QString label = coefficientLabel(code);
    if (appliesToA(code))
        s.kofA *= value;
    if (appliesToB(code))
        s.kofB *= value;
    if (isCode(code, CalcAB))
        s.tk += factor;
    else if (isCode(code, CalcA))
        s.ta += factor;
    else if (isCode(code, CalcB))
        s.tb += factor;
    else if (isCode(code, CalcSum)) {
        s.add += value;
        s.ts += QLatin1Char('+') + shown;
        label = QStringLiteral("Ц +");
    }
    return label + QStringLiteral(" (") + shown + QLatin1Char(')');
}

QString coefficientRowPart(const ValueRow& row, SumState& s, const FormulaValue& evaluate,
                           const WorkstationLocale& locale)
{
    // A formula with a positive coefficient adds the formula's value. A formula alone is a factor.
    // A coefficient alone is a factor. A row with neither gives an empty description and no
    // effect.
    if (!row.formula.isEmpty() && positive(row.kof))
        return factorWithAddition(row, *row.kof, evaluate(row.formula), s, locale);
    if (!row.formula.isEmpty())
        return plainFactor(row.typeCalc, evaluate(row.formula), row.formula, true, s);
    if (!row.kof)
        return {}; // neither formula nor coefficient: nothing to apply
    return plainFactor(row.typeCalc, *row.kof, coefficientText(*row.kof, locale), false, s);
}

// The cost of one person-day of a row that gives its person-days.
void takePersonDayRates(const ValueRow& row, SumState& s)
{
    // Per person-day cost is price divided by person-days, rounded. Example: a = 1200 with daysA =
    // 8 gives 150. A later row with days overrides an earlier one.
    if (positive(row.daysA) && row.a)
        s.perDayA = Money::round(*row.a / *row.daysA);
    if (positive(row.daysB) && row.b)
        s.perDayB = Money::round(*row.b / *row.daysB);
}

} // namespace

SectionSum sectionSum(const QList<ValueRow>& rows, const Percentages& percentages,
                      const FormulaValue& evaluate, const WorkstationLocale& locale)
{
    SumState s;
    SectionSum result;
    for (const ValueRow& row : rows) {
        // A row with a positive A or B price is a cost row. Every other row is read as a
        // coefficient or addition row.
        const bool costRow = positive(row.a) || positive(row.b);
        result.descriptions.append(costRow ? tableRowPart(row, s, locale)
                                           : coefficientRowPart(row, s, evaluate, locale));
        takePersonDayRates(row, s);
    }

    const Percentages& p = percentages;
    const double a = s.baseA * s.kofA;
    const double b = s.baseB * s.kofB;
    // When any percentage is positive, A and B are split between field and office by them.
    // Example: a = 1000, b = 0, field 0.6 and cameral 0.4 give 600 and 400. Without positive
    // percentages A is field work and B office work.
    if (p.exists && (p.field > 0 || p.field2 > 0 || p.cameral > 0 || p.cameral2 > 0)) {
        result.sumField = Money::round(a * p.field + b * p.field2);
        result.sumCameral = Money::round(a * p.cameral + b * p.cameral2);
    } else {
        result.sumField = Money::round(a);
        result.sumCameral = Money::round(b);
    }
    // Added amounts go to field work when there is an A base, otherwise to office work.
    if (s.baseA > 0)
        result.sumField = Money::round(result.sumField + Money::round(s.add));
    else
        result.sumCameral = Money::round(result.sumCameral + Money::round(s.add));
    result.sum = Money::round(result.sumField + result.sumCameral);

    // With both bases the calculation reads "(A +B)". The combined coefficients and additions
    // follow.
    if (s.baseA > 0 && s.baseB > 0)
        result.calculation =
            QLatin1Char('(') + s.ta + QStringLiteral(" +") + s.tb + QLatin1Char(')');
    else
        result.calculation = s.baseA > 0 ? s.ta : s.tb;
    result.calculation += s.tk + s.ts;

    result.kofDaysA = s.perDayA;
    result.kofDaysB = s.perDayB;
    // Person-days are the part's sum over the per-day cost. Example: field sum 900 at 150 per day
    // gives 6.
    if (result.sumField > 0 && s.perDayA > 0)
        result.daysA = result.sumField / s.perDayA;
    if (result.sumCameral > 0 && s.perDayB > 0)
        result.daysB = result.sumCameral / s.perDayB;
    return result;
}

// --- percentage sections ---------------------------------------------------------------

namespace {

// The products of the collection-wide, A and B coefficients a percentage section applies.
struct PercentState
{
    double kof = 1, kofA = 1, kofB = 1;
};

// One row of a percentage section on the collection's sums; returns the row
// and the field and office parts it adds.
struct RowParts
{
    PercentRow row;
    double field = 0;
    double office = 0;
};

RowParts percentRow(const ValueRow& row, const RunningSums& sums, const KindLookup& kinds,
                    const FormulaValue& evaluate, PercentState& k, const WorkstationLocale& locale)
{
    RowParts out;
    const std::optional<KindText> kind = kinds(row.typeParameter);
    if (kind)
        out.row.description = kind->name;

    const bool hasFormula = !row.formula.isEmpty();
    // A coefficient of 0 counts as absent, so a formula alone gives the value.
    const bool noCoefficient = !row.kof || *row.kof == 0;
    double v = 0;
    QString d;
    if (hasFormula && noCoefficient) {
        v = evaluate(row.formula);
        d = row.formula + QLatin1Char('=') + coefficientText(v, locale);
    } else if (row.kof) {
        v = *row.kof;
        d = coefficientText(v, locale);
    } else {
        return out; // neither formula nor coefficient: the row adds nothing
    }
    const QString x = hasFormula ? row.formula : coefficientText(*row.kof, locale);
    const QString s = moneyText(sums.sum, locale);
    double rowSum = 0;
    const OptInt& code = row.typeCalc;
    // A coefficient on the whole collection: code 0, or the sum code with typeKof Null or 0.
    const bool ofCollection =
        isCode(code, CalcAB) || (isCode(code, CalcSum) && row.typeKof.value_or(0) == 0);

    if (isCode(code, CalcField) || isCode(code, CalcFieldDays)) {
        const double base = isCode(code, CalcField) ? sums.field : sums.daysA;
        d = s + QLatin1Char('+') + moneyText(base, locale) + QLatin1Char('*') + x;
        out.field = Money::round(base * v);
        rowSum = out.field;
    } else if (isCode(code, CalcCameral) || isCode(code, CalcCameralDays)) {
        const double base = isCode(code, CalcCameral) ? sums.cameral : sums.daysB;
        d = s + QLatin1Char('+') + moneyText(base, locale) + QLatin1Char('*') + x;
        out.office = Money::round(base * v);
        rowSum = out.office;
    } else if (ofCollection) {
        // Example: v = 1.15 with field 1000 and office 400 adds 150 and 60. The row's sum is 210
        // when the collection sum equals field plus office within 0.001; otherwise it is (v−1)
        // times the sum.
        out.field = Money::round((v - 1) * sums.field);
        out.office = Money::round((v - 1) * sums.cameral);
        rowSum = std::fabs(sums.sum - (sums.field + sums.cameral)) < 0.001
                     ? Money::round(out.field + out.office)
                     : Money::round((v - 1) * sums.sum);
        if (v > 0)
            d = s + QLatin1Char('*') +
                (row.formula.trimmed().isEmpty() ? coefficientText(v, locale) : row.formula);
        // A formula beside a positive coefficient gives an amount added to field work.
        if (hasFormula && positive(row.kof)) {
            // An amount the formula adds, to the kopeck as every amount is.
            const double e = Money::round(evaluate(row.formula));
            out.field = Money::round(out.field + e);
            rowSum = Money::round(rowSum + e);
            d += QLatin1Char('+') + moneyText(e, locale);
        }
        if (v > 0) {
            k.kof *= v;
            k.kofA *= v;
            k.kofB *= v;
        }
    } else if (isCode(code, CalcSum) && row.typeKof == 1) {
        d = s + QLatin1Char('+') + d;
        rowSum = Money::round(v);
        out.office = Money::round(out.office + rowSum);
        if (kind && kind->unitName)
            d += QLatin1Char(' ') + *kind->unitName;
    } else if (isCode(code, CalcA)) {
        // The A and B codes raise only field or only office work by (v−1). Example: v = 1.2 with
        // field 500 adds 100.
        rowSum = Money::round((v - 1) * sums.field);
        d = (sums.cameral != 0 ? moneyText(sums.cameral, locale) + QLatin1Char('+') : QString()) +
            moneyText(sums.field, locale) + QLatin1Char('*') + coefficientText(v, locale);
        out.field = Money::round(out.field + rowSum);
        if (v > 0) {
            k.kof *= v;
            k.kofA *= v;
        }
    } else if (isCode(code, CalcB)) {
        rowSum = Money::round((v - 1) * sums.cameral);
        d = (sums.field != 0 ? moneyText(sums.field, locale) + QLatin1Char('+') : QString()) +
            moneyText(sums.cameral, locale) + QLatin1Char('*') + coefficientText(v, locale);
        out.office = Money::round(out.office + rowSum);
        if (v > 0) {
            k.kof *= v;
            k.kofB *= v;
        }
    }
    out.row.calculation = d;
    out.row.sumValue = rowSum;
    return out;
}

} // namespace

PercentSection percentageSection(const QList<ValueRow>& rows, RunningSums& sums,
                                 const KindLookup& kinds, const FormulaValue& evaluate,
                                 const WorkstationLocale& locale)
{
    PercentSection section;
    PercentState k;
    double field = 0, office = 0;
    // The running sums change after each row, so later rows apply to amounts that include earlier
    // rows. Example: two collection rows of 1.1 on field 1000 add 100 and then 110.
    for (const ValueRow& row : rows) {
        const RowParts parts = percentRow(row, sums, kinds, evaluate, k, locale);
        sums.sum = Money::round(sums.sum + parts.row.sumValue);
        sums.field = Money::round(sums.field + parts.field);
        sums.cameral = Money::round(sums.cameral + parts.office);
        field = Money::round(field + parts.field);
        office = Money::round(office + parts.office);
        section.rows.append(parts.row);
    }
    section.kof = k.kof;
    section.kofA = k.kofA;
    section.kofB = k.kofB;
    section.sumField = field;
    section.sumCameral = office;
    section.sum = Money::round(field + office);
    return section;
}

Totals agreementTotals(double total, const Rates& rates)
{
    Totals t;
    t.total = Money::round(total);
    // A total of zero or less carries no expertise, tax or VAT.
    if (total <= 0)
        return t;
    // Each charge is on everything before it. Example: 1000 with expertise 0.02 and minimum 50
    // gives 50, single tax 0.05 gives 52.50, VAT 0.2 gives 220.50, and the total is 1323.
    if (rates.expertise > 0)
        t.expertise =
            Money::round(std::max(Money::round(t.total * rates.expertise), rates.expertiseMinimum));
    if (rates.singleTax > 0)
        t.singleTax = Money::round((t.total + t.expertise) * rates.singleTax);
    if (rates.vat > 0)
        t.vat = Money::round((t.total + t.expertise + t.singleTax) * rates.vat);
    t.total = Money::round(t.total + t.expertise + t.singleTax + t.vat);
    return t;
}

std::optional<Totals> storedParts(const StoredEstimate& stored, const Rates& rates)
{
    // Parts are recomputed at today's rates. When they reproduce the stored total, and the stored
    // VAT if any, they are returned as they are.
    const Totals today = agreementTotals(stored.works, rates);
    const bool vatAsStored = !stored.vat || Money::same(*stored.vat, today.vat);
    if (vatAsStored && Money::same(today.total, stored.total))
        return today;
    if (today.total <= 0)
        return std::nullopt; // no works, no charges: a total there was typed
    // Otherwise the stored total is kept, with VAT as stored or as its difference from today's
    // amount before VAT. Example: stored 1330 against today's 1102.50 before VAT gives VAT 227.50.
    Totals parts = today;
    parts.total = Money::round(stored.total);
    const double beforeVat = Money::round(today.total - today.vat);
    if (stored.vat)
        parts.vat = Money::round(*stored.vat);
    else
        parts.vat = rates.vat > 0 ? Money::round(parts.total - beforeVat) : 0.0;
    // The parts are rejected when VAT is negative or does not add up to the stored total.
    if (parts.vat < 0 || !Money::same(beforeVat + parts.vat, parts.total))
        return std::nullopt;
    return parts;
}

// Each format code picks the plot's area (scaled by 10000 and more for codes 9, 10 and 13), its
// perimeter (divided by 1000 for 12), or its object or point count. A missing or non-positive
// figure or an unknown code gives none. Example: area 25000 with code 9 gives 2.5.
OptReal plotParameterValue(const OptInt& format, const PlotTotals& totals)
{
    if (!format)
        return {};
    const auto above = [](const auto& value) { return value && *value > 0; };
    switch (*format) {
    case 8:
        return above(totals.area) ? totals.area : OptReal();
    case 9:
        return above(totals.area) ? OptReal(*totals.area / 10000) : OptReal();
    case 10:
        return above(totals.area) ? OptReal(RoundToPower(-4, *totals.area / 10000 / 1000))
                                  : OptReal();
    case 13:
        return above(totals.area) ? OptReal(RoundToPower(-4, *totals.area / 10000 / 1000 / 1000))
                                  : OptReal();
    case 11:
        return above(totals.perimeter) ? totals.perimeter : OptReal();
    case 12:
        return above(totals.perimeter) ? OptReal(*totals.perimeter / 1000) : OptReal();
    case 14:
        return above(totals.objects) ? OptReal(*totals.objects) : OptReal();
    case 15:
        return above(totals.points) ? OptReal(*totals.points) : OptReal();
    default:
        return {};
    }
}

} // namespace rules
} // namespace estimate
