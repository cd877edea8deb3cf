#pragma once

#include "estimate/EstimateCatalogue.h"
#include "estimate/EstimateRules.h"
#include "estimate/EstimateSettings.h"
#include "estimate/EstimateStore.h"
#include "estimate/FormulaEvaluator.h"

#include "platform/text/AppError.h"

#include <QHash>
#include <QList>

#include <array>

// One command of the estimate engine at work: the steps of the rebuild over
// one transaction, with the catalogue read once for all of them.
namespace estimate {

// The estimate rows of an agreement grouped as the steps walk them.
struct EstimateRows
{
    QList<CollectionRow> collections;
    QHash<Key, QList<SectionRow>> sectionsByService; // by Number
    QHash<Key, QList<ParameterRow>> parameters;      // by section, by Number
    QHash<Key, QList<ValueRow>> values;              // by section, by ID_TypeValue

    // The sections of a collection, in order; none for a collection without a key.
    QList<SectionRow>& sectionsOf(const CollectionRow& collection);

private:
    QList<SectionRow> noSections;
};

class EstimateRun
{
public:
    EstimateRun(Connection& connection, const FormulaEvaluator& formulas,
                EstimateSettings settings);

    void completeCollections(Key agreement);
    void appendPercentSections(Key agreement);
    void ensureParameters(Key agreement);
    // Returns whether the estimate has parameters that take its sums.
    bool fillValues(Key agreement);
    void calculate(Key agreement);
    void fillFromPlots(Key agreement);

private:
    EstimateRows readRows(Key agreement, bool withParameters, bool withValues);
    bool isSumKind(const OptKey& kind);

    // --- parameters ---
    void addNoteParameters(QList<ParameterRow>& rows, Key section, const QList<Note>& notes,
                           int offset, const OptKey& enclosing);
    void appendParameter(QList<ParameterRow>& rows, ParameterRow row);

    // --- matching ---
    struct SectionWork; // the section being matched
    struct ConditionResult
    {
        Key note = 0; // the note's key when its joined conditions hold
        std::array<double, 4> values{};
    };
    void matchSection(SectionRow& section, const QList<ParameterRow>& parameters,
                      QList<ValueRow>& values, bool& sumSeen);
    void writeTableRow(SectionWork& work, const ValueTableRow& row,
                       const rules::MatchInputs& inputs);
    void applyNotes(SectionWork& work, const ParameterRow& parameter, const QList<Note>& notes,
                    int typeValue);
    ConditionResult evaluateConditions(const SectionWork& work, const Note& note) const;
    void writeNoteValue(SectionWork& work, const Note& note, const QList<Note>& notes,
                        const ParameterRow& parameter, int count,
                        const std::array<double, 4>& values, int typeValue);
    void applyIndexation(const AgreementEstimate& agreement, const CollectionRow& collection,
                         EstimateRows& rows);

    // --- calculation ---
    void sumSection(const SectionRow& section, const QList<ValueRow>& values,
                    rules::RunningSums& sums);
    void writeSumParameters(const QList<ParameterRow>& parameters, const rules::RunningSums& sums);
    void percentSection(const SectionRow& section, const QList<ValueRow>& values,
                        rules::RunningSums& sums);
    rules::FormulaValue formulaValue(const SectionRow& section) const;

    EstimateStore m_store;
    EstimateCatalogue m_catalogue;
    const FormulaEvaluator& m_formulas;
    EstimateSettings m_settings;
    WorkstationLocale m_locale;
};

} // namespace estimate
