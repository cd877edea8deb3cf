/*
 * Runs an agreement's estimate commands, each inside one database transaction, by handing a fresh
 * EstimateRun to a lambda that calls the run's steps in order. The run reads collections,
 * sections, parameters and values through its store, groups them by service and by section, and
 * looks up parameter kinds in the catalogue. RebuildEstimate chains all the steps, and repeats
 * matching and calculation when the first matching reports parameters that take sums; each other
 * command runs a single step.
 */
#include "estimate/EstimateEngine.h"

#include "estimate/EstimateRun.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace estimate {

EstimateEngine::EstimateEngine(Connection& connection, FormulaEvaluator formulas,
                               SettingsSource settings)
    : m_connection(connection), m_formulas(std::move(formulas)), m_settings(std::move(settings))
{}

// The work of one command, whole or not at all.
template <typename Work> void EstimateEngine::inTransaction(Work work)
{
    // Commit is reached only when work returns; an exception from any step skips it and leaves the
    // transaction uncommitted.
    Transaction transaction(m_connection);
    EstimateRun run(m_connection, m_formulas, m_settings());
    work(run);
    transaction.commit();
}

void EstimateEngine::RebuildEstimate(Key agreement)
{
    inTransaction([agreement](EstimateRun& run) {
        run.completeCollections(agreement);
        run.appendPercentSections(agreement);
        run.ensureParameters(agreement);
        const bool sumParameters = run.fillValues(agreement);
        run.calculate(agreement);
        // The first calculation wrote the collections' sums into the parameters
        // that take them; the second pass matches and calculates with them.
        if (sumParameters) {
            run.fillValues(agreement);
            run.calculate(agreement);
        }
    });
}

void EstimateEngine::EnsureEstimateParameters(Key agreement)
{
    // Each single-step command opens its own run and transaction, so calling several of them in a
    // row commits between steps, unlike RebuildEstimate.
    inTransaction([agreement](EstimateRun& run) { run.ensureParameters(agreement); });
}

void EstimateEngine::FillEstimateValues(Key agreement)
{
    inTransaction([agreement](EstimateRun& run) { run.fillValues(agreement); });
}

void EstimateEngine::CalculateEstimate(Key agreement)
{
    inTransaction([agreement](EstimateRun& run) { run.calculate(agreement); });
}

void EstimateEngine::FillParametersFromPlots(Key agreement)
{
    inTransaction([agreement](EstimateRun& run) { run.fillFromPlots(agreement); });
}

// --- the run ----------------------------------------------------------------------

QList<SectionRow>& EstimateRows::sectionsOf(const CollectionRow& collection)
{
    // The empty list is cleared on every call because callers get a mutable reference and may have
    // appended to it. A collection without a service gets that list. A service with no sections
    // gets an empty entry inserted into the map by operator[].
    noSections.clear();
    return collection.service ? sectionsByService[*collection.service] : noSections;
}

EstimateRun::EstimateRun(Connection& connection, const FormulaEvaluator& formulas,
                         EstimateSettings settings)
    : m_store(connection), m_catalogue(connection), m_formulas(formulas),
      m_settings(std::move(settings)), m_locale(WorkstationLocale::current())
{}

EstimateRows EstimateRun::readRows(Key agreement, bool withParameters, bool withValues)
{
    EstimateRows rows;
    rows.collections = m_store.collections(agreement);
    // Sections without a service are dropped here, since a section is reached only through its
    // collection's service. Parameters and values are read only when asked for, and are grouped by
    // their section's id.
    for (const SectionRow& section : m_store.sections(agreement))
        if (section.service)
            rows.sectionsByService[*section.service].append(section);
    if (withParameters)
        for (const ParameterRow& parameter : m_store.parameters(agreement))
            rows.parameters[parameter.section].append(parameter);
    if (withValues)
        for (const ValueRow& value : m_store.values(agreement))
            rows.values[value.section].append(value);
    return rows;
}

bool EstimateRun::isSumKind(const OptKey& kind)
{
    const ParameterKind* k = m_catalogue.kind(kind);
    // A kind missing from the catalogue, or one without a format, is never a sum kind.
    return k && k->format && *k->format >= 17 && *k->format <= 19;
}

void EstimateRun::fillFromPlots(Key agreementKey)
{
    const AgreementEstimate agreement = m_store.agreement(agreementKey);
    const rules::PlotTotals totals{agreement.area, agreement.perimeter, agreement.countObjects,
                                   agreement.countPoints};
    EstimateRows rows = readRows(agreementKey, true, false);
    // Parameters are reached through collections, so sections whose service has no collection row
    // are not filled.
    for (const CollectionRow& collection : rows.collections)
        for (const SectionRow& section : rows.sectionsOf(collection))
            for (const ParameterRow& parameter : rows.parameters.value(section.id)) {
                const ParameterKind* kind = m_catalogue.kind(parameter.kind);
                if (!kind)
                    continue;
                // A value is written only when the kind's format yields one and it differs from
                // the stored value. Unchanged parameters, and kinds the rule gives no value for,
                // are left alone.
                const OptReal value = rules::plotParameterValue(kind->format, totals);
                if (value && value != parameter.value)
                    m_store.writeParameterValue(parameter.id, value);
            }
}

} // namespace estimate
