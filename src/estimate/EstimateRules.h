#pragma once

#include "estimate/EstimateRows.h"

#include "platform/text/WorkstationLocale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The rules of the estimate that need no database: matching a value table,
// testing and joining note conditions, writing parameter values into
// formulas, the sum of a section, the percentage sections, the agreement's
// totals and the plot totals. The engine feeds them rows and writes back
// what they return.
namespace estimate::rules {

// The value of a formula as a number; raises an AppError when it has none.
using FormulaValue = std::function<double(const QString& formula)>;

// F2, F3, F6: a number as the estimate's texts write it, short values without
// trailing zeros, in the workstation's decimal separator.
QString moneyText(double value, const WorkstationLocale& locale);
QString coefficientText(double value, const WorkstationLocale& locale);
QString quantityText(double value, const WorkstationLocale& locale);
// A divisor of a parameter or condition; 0 or empty divide by 1.
double divisorOf(const OptInt& divisor);

// --- matching a value-table row ---------------------------------------------------

// Value-table column codes of a section parameter (ServiceParam.ID_TypeValue).
enum ColumnCode : int
{
    ColumnCategory = 0,
    ColumnRange1To = 1,
    ColumnRange2From = 2,
    ColumnRange2To = 3,
    ColumnCostA = 4,
    ColumnCostB = 5,
    ColumnCostAB = 6,
    ColumnRange3From = 7,
    ColumnRange3To = 8,
    ColumnRange1From = 9,
};

struct RangeInput
{
    double from = 0;
    double to = 0;
    bool supplied = false; // only the first range records it
    // A range takes part in the matching when a bound is not 0 or it was supplied.
    bool hasInput() const { return from != 0 || to != 0 || supplied; }
};

// What a section's parameters give the matching.
struct MatchInputs
{
    double category = 0;
    std::array<RangeInput, 3> ranges;
    double multiplierA = 1;
    double multiplierB = 1;
    OptKey rememberedKind; // the kind of the last multiplier
};

// The value of a parameter kind in the section; empty when the section has
// no row of that kind or the row has no value.
using ParameterValue = std::function<OptReal(const OptKey& kind)>;

// The inputs of a section: its parameters in order, each whose kind has a
// value, divided by its divisor, routed by its column code (a later one of
// the same code replaces an earlier one).
MatchInputs collectInputs(const QList<SectionParameter>& parameters, const ParameterValue& valueOf);

struct TableMatch
{
    std::optional<int> row; // index into the value table
    bool onlyRow = false;   // the table's single row, taken without tests
};

// The row of the value table (in its order) the inputs select: the single
// row of a one-row table; else the first row whose category and supplied
// ranges hold; else, below the first step, the first row (of the category).
TableMatch matchTableRow(const QList<ValueTableRow>& rows, const MatchInputs& inputs);
// Whether a row's range holds the inputs: both bounds around them, or the
// one bound present equal to the input beside it. An empty bound is never a number.
bool rangeHolds(const OptReal& low, const OptReal& high, const RangeInput& input);
// Whether the inputs lie below the row's range.
bool rangeBelow(const OptReal& low, const OptReal& high, const RangeInput& input);

// The multipliers taken from the parameters of the matched row's measurer.
void applyMeasurer(const QList<SectionParameter>& parameters, const ParameterValue& valueOf,
                   int unit, MatchInputs& inputs);

// --- notes ---------------------------------------------------------------------------

// Whether x satisfies comparison `op` against the bounds (empty bounds count
// as 0); an empty or unknown comparison never holds.
bool conditionHolds(const OptInt& op, const OptReal& from, const OptReal& to, double x);
// Joins the results of the conditions (a note key when one holds, else 0)
// from left to right by the note's joins (0 and, 1 or). `count` is the
// note's CountParameters; an empty or unknown join leaves the result as it is.
Key joinConditions(const OptInt& count, const std::array<OptInt, 3>& joins,
                   const std::array<Key, 4>& results);

// Writes a value for every occurrence of the letter (in either case) that is
// neither after an "i" nor before a "t", so that names such as int and sin
// stay whole.
QString replaceFormulaLetter(const QString& formula, QChar letter, double value,
                             const WorkstationLocale& locale);
// The formula of an applied note: n takes the value of the parameter row
// being processed, m, p and o those of conditions 2 to 4 when the note has
// them (each divided by its condition's divisor); commas become points.
// `values` are the condition values the note's test read.
QString substituteNoteFormula(const Note& note, double firstValue, int count,
                              const std::array<double, 4>& values, const WorkstationLocale& locale);

struct ReferencedCoefficient
{
    QString formula;
    OptReal kof;
};
// A reference note multiplies a note's coefficient: an empty formula becomes
// "1+<Kof-1>*<reference Kof>", another one gets "*<reference Kof>"; the
// coefficient is then 0. A note without formula or coefficient stays as it is.
ReferencedCoefficient applyReferenceNote(const ReferencedCoefficient& current, double referenceKof);

// --- the calculation -----------------------------------------------------------------

struct Percentages
{
    bool exists = false;                                     // the catalogue section exists
    double field = 0, cameral = 0, field2 = 0, cameral2 = 0; // shares, already / 100
};

struct SectionSum
{
    QStringList descriptions; // per value row
    double sumField = 0;
    double sumCameral = 0;
    double sum = 0;
    QString calculation;
    double kofDaysA = 0;
    double kofDaysB = 0;
    OptReal daysA, daysB;
};

// The sum of a section with a sum of its own, from its value rows in order.
SectionSum sectionSum(const QList<ValueRow>& rows, const Percentages& percentages,
                      const FormulaValue& evaluate, const WorkstationLocale& locale);

// The collection's sums reached so far.
struct RunningSums
{
    double sum = 0;
    double field = 0;
    double cameral = 0;
    double daysA = 0;
    double daysB = 0;
};

// What the percentage calculation needs to know of a parameter kind.
struct KindText
{
    QString name;
    std::optional<QString> unitName; // when the kind's unit exists
};
using KindLookup = std::function<std::optional<KindText>(const OptKey& kind)>;

struct PercentRow
{
    std::optional<QString> description; // the kind's name when it is known
    QString calculation;
    double sumValue = 0;
};

struct PercentSection
{
    QList<PercentRow> rows;
    double kof = 1, kofA = 1, kofB = 1;
    double sumField = 0, sumCameral = 0, sum = 0;
};

// A section of percentage kind, row after row on the collection's sums,
// which it raises as it goes.
PercentSection percentageSection(const QList<ValueRow>& rows, RunningSums& sums,
                                 const KindLookup& kinds, const FormulaValue& evaluate,
                                 const WorkstationLocale& locale);

struct Rates
{
    double vat = 0;
    double singleTax = 0;
    double expertise = 0;
    double expertiseMinimum = 0;
};

struct Totals
{
    double expertise = 0;
    double singleTax = 0;
    double vat = 0;
    double total = 0;
};

// Expertise (at least its minimum), then single tax on the total with it,
// then VAT on both, added to a total above zero.
Totals agreementTotals(double total, const Rates& rates);

// What a calculation stored for an agreement: the sum of its collections, the
// estimate total with the charges (Sum_Full) and, while the agreement has no
// agreed price, the VAT written with that total (Sum_PDV).
struct StoredEstimate
{
    double works = 0;
    double total = 0;
    OptReal vat;
};

// The parts of a stored estimate total, so that a document's lines add up to
// the total and the VAT it names. The calculation on the stored works with
// today's rates when it gives the stored total (and VAT); when a rate has
// changed since, expertise and single tax by their rules and VAT as stored
// with the total, or else what the total holds beyond the others while VAT
// applies. Empty when the stored total does not follow from the stored works
// that way (the estimate was changed and not calculated again, or the total
// was typed).
std::optional<Totals> storedParts(const StoredEstimate& stored, const Rates& rates);

// --- plot totals ------------------------------------------------------------------

struct PlotTotals
{
    OptReal area;      // square metres
    OptReal perimeter; // metres
    OptInt objects;
    OptInt points;
};

// The value a parameter of the format takes from the plot totals; empty when
// the format takes none or its total is not above zero.
OptReal plotParameterValue(const OptInt& format, const PlotTotals& totals);

} // namespace estimate::rules
