// The calculation: the sums of the sections with a sum of their own, the
// percentage sections on top of them, the collections' totals and the
// agreement's total with expertise, single tax and VAT.
#include "estimate/EstimateRun.h"

#include "platform/text/Money.h"

namespace estimate {

namespace {

// ID_ServiceType 1 marks a percentage section; its sum is worked out from the other sections'
// sums.
constexpr int percentKind = 1;

bool ownSum(const SectionRow& section)
{
    // A section with no type reads as type 0 and so sums on its own.
    return section.serviceType.value_or(0) == 0;
}

OptReal nullWhenZero(double value)
{
    // A zero is written as empty rather than as 0.
    return value != 0 ? OptReal(value) : OptReal();
}

// Without a catalogue section, exists stays false and every share stays 0.
rules::Percentages percentagesOf(const CatalogueSection* section)
{
    rules::Percentages p;
    if (!section)
        return p;
    p.exists = true;
    // A share left empty is no share.
    p.field = section->perField.value_or(0) / 100;
    p.cameral = section->perCameral.value_or(0) / 100;
    p.field2 = section->perField2.value_or(0) / 100;
    p.cameral2 = section->perCameral2.value_or(0) / 100;
    return p;
}

} // namespace

rules::FormulaValue EstimateRun::formulaValue(const SectionRow& section) const
{
    // The lambda captures this and a copy of the name, so it must not outlive the run; it names
    // the section and formula in any error the formula raises.
    return [this, name = section.name](const QString& formula) {
        try {
            return formulaNumber(m_formulas(formula));
        } catch (const AppError& error) {
            throw AppError(QStringLiteral("Розділ кошторису \"%1\": формула \"%2\" не дає "
                                          "числа.\n%3")
                               .arg(name, formula, error.text()));
        }
    };
}

void EstimateRun::calculate(Key agreementKey)
{
    const AgreementEstimate agreement = m_store.agreement(agreementKey);
    const rules::Rates rates = ratesFor(agreement, m_settings);
    EstimateRows rows = readRows(agreementKey, true, true);
    double total = 0;
    for (const CollectionRow& collection : rows.collections) {
        // A marked collection has its sum cleared and adds nothing to the agreement's total.
        if (isSet(collection.marked)) {
            m_store.writeCollectionSum(collection.id, {});
            continue;
        }
        rules::RunningSums sums;
        const QList<SectionRow>& sections = rows.sectionsOf(collection);
        // Own-sum sections come first, so the percentage sections below see the collection's
        // complete sums.
        for (const SectionRow& section : sections)
            if (ownSum(section))
                sumSection(section, rows.values.value(section.id), sums);
        // Every percentage section takes the sums reached so far into its sum
        // parameters before any of them is calculated.
        for (const SectionRow& section : sections) {
            if (section.serviceType != percentKind)
                continue;
            if (isSet(section.marked))
                m_store.clearSection(section.id);
            else
                writeSumParameters(rows.parameters.value(section.id), sums);
        }
        // A third pass runs only after every sum parameter has been written, so no percentage
        // section reads a stale one.
        for (const SectionRow& section : sections)
            if (section.serviceType == percentKind && !isSet(section.marked))
                percentSection(section, rows.values.value(section.id), sums);
        m_store.writeCollectionSum(collection.id, nullWhenZero(sums.sum));
        // Rounding after each collection keeps the total equal to the sum of the rounded
        // collection sums.
        total = Money::round(total + sums.sum);
    }

    const rules::Totals totals = rules::agreementTotals(total, rates);
    // VAT is written only while the agreement has no real sum.
    std::optional<OptReal> vat;
    // An empty sumReal counts as 0 and lets VAT be written. Any other value passes no VAT to
    // writeTotals.
    if (agreement.sumReal.value_or(0) == 0)
        vat.emplace(nullWhenZero(totals.vat));
    m_store.writeTotals(agreementKey, nullWhenZero(totals.total), vat);
}

void EstimateRun::sumSection(const SectionRow& section, const QList<ValueRow>& values,
                             rules::RunningSums& sums)
{
    // A marked section has its values cleared and adds nothing to the running sums.
    if (isSet(section.marked)) {
        m_store.clearSection(section.id);
        return;
    }
    const rules::SectionSum result =
        rules::sectionSum(values, percentagesOf(m_catalogue.section(section.serviceList)),
                          formulaValue(section), m_locale);
    for (int i = 0; i < values.size(); ++i)
        if (values[i].description != result.descriptions.at(i) || values[i].sumValue)
            m_store.writeValueDescription(values[i].id, result.descriptions.at(i));
    m_store.writeSectionSum(section.id, result);
    // Each sum is rounded as it grows, so a collection's sum is built from rounded section sums.
    sums.field = Money::round(sums.field + result.sumField);
    sums.cameral = Money::round(sums.cameral + result.sumCameral);
    sums.sum = Money::round(sums.sum + result.sum);
    sums.daysA += result.daysA.value_or(0); // a section without person-days adds none
    sums.daysB += result.daysB.value_or(0);
}

void EstimateRun::writeSumParameters(const QList<ParameterRow>& parameters,
                                     const rules::RunningSums& sums)
{
    for (const ParameterRow& parameter : parameters) {
        if (!isSumKind(parameter.kind))
            continue;
        // The kind's format chooses the sum: 17 takes the field sum, 18 the cameral sum, and any
        // other the whole sum.
        const int format = *m_catalogue.kind(parameter.kind)->format;
        const double value = format == 17 ? sums.field : format == 18 ? sums.cameral : sums.sum;
        // The value is written only when it differs, so an unchanged parameter causes no write.
        if (parameter.value != value)
            m_store.writeParameterValue(parameter.id, value);
    }
}

void EstimateRun::percentSection(const SectionRow& section, const QList<ValueRow>& values,
                                 rules::RunningSums& sums)
{
    // An unknown kind gives no text. A kind whose unit is not found keeps an empty unitName.
    const auto kinds = [this](const OptKey& id) -> std::optional<rules::KindText> {
        const ParameterKind* kind = m_catalogue.kind(id);
        if (!kind)
            return std::nullopt;
        rules::KindText text{kind->name, std::nullopt};
        if (const QString* unit = m_catalogue.unitName(kind->unit))
            text.unitName = *unit;
        return text;
    };
    const rules::PercentSection result =
        rules::percentageSection(values, sums, kinds, formulaValue(section), m_locale);
    // result.rows lines up with values by index, one result row per value row.
    for (int i = 0; i < values.size(); ++i)
        m_store.writePercentRow(values[i].id, result.rows.at(i));
    m_store.writePercentSection(section.id, result);
}

} // namespace estimate
