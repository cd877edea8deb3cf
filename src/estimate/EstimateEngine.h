#pragma once

#include "estimate/EstimateRows.h"
#include "estimate/EstimateSettings.h"
#include "estimate/FormulaEvaluator.h"

#include <functional>

class Connection;

namespace estimate {

// The cost estimate of an agreement computed from the price catalogue, over
// the database alone: it reads and writes the estimate tables (CostSrv,
// CostLnk, CostParam, CostValue) and the agreement's estimate columns, and
// moves no dataset of a form. Each command runs in one transaction: a
// failure (a formula that gives no number, a database error) rolls back all
// it wrote and leaves the previous sums, then goes on to the caller as an
// AppError whose text the user is shown.
//
// The agreement's flags, Sum_Real and plot totals are read from the database,
// so a form posts pending edits of them first; after a command it reads the
// estimate tables again, and the agreement's Sum_Full, Sum_PDV, fSumParam and
// Edited, which the commands may change.
class EstimateEngine
{
public:
    using SettingsSource = std::function<EstimateSettings()>;

    // The settings are taken anew at the start of every command (by default
    // from the stored settings); catalogue formulas go to `formulas`.
    explicit EstimateEngine(Connection& connection,
                            FormulaEvaluator formulas = standardFormulaEvaluator(),
                            SettingsSource settings = &EstimateSettings::fromRegistry);

    // The rebuild ("Обчислити"): collections for the sections that lack one,
    // the general section of percentage kind of each collection that has none
    // (when the setting asks for it), the missing parameters, the matching and
    // the calculation, both twice when parameters take the estimate's sums.
    // The editor saves a new agreement before it calls this.
    void RebuildEstimate(Key agreement);
    // Creates the parameter rows the sections lack, from the catalogue; values
    // already there are never changed.
    void EnsureEstimateParameters(Key agreement);
    // Rewrites every value row of the estimate from the catalogue and the
    // parameter values, and keeps the agreement's fSumParam.
    void FillEstimateValues(Key agreement);
    // Turns the value rows into the sections', collections' and agreement's sums.
    void CalculateEstimate(Key agreement);
    // Copies the agreement's area, perimeter, plot and point counts into the
    // parameters whose kinds take them.
    void FillParametersFromPlots(Key agreement);

private:
    template <typename Work> void inTransaction(Work work);

    Connection& m_connection;
    FormulaEvaluator m_formulas;
    SettingsSource m_settings;
};

} // namespace estimate
