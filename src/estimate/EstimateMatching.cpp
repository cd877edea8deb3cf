// Matching catalogue values: the value rows of every section from its value
// table, its notes and those of enclosing sections, and the indexation
// coefficients of each collection.
#include "estimate/EstimateRun.h"

#include "data/Schema.h"

namespace estimate {

namespace {

// The typeValue codes written into value rows: 0 for a value-table row, 1 for a note of the
// section itself (indexation rows reuse it), 2 for a note of an enclosing section. They are also
// part of the key used to find a row to overwrite, so a note's row of one list is never taken for
// the other's.
constexpr int tableRow = 0;
constexpr int ownNote = 1;
constexpr int enclosingNote = 2;
constexpr int referenceNote = 4; // ID_TypeCalc of a note that modifies another
// percentKind is the serviceType of a section that is a percentage of its collection.
// variableCoefficient is the typeKof of a parameter whose value replaces a note's coefficient.
constexpr int percentKind = 1;
constexpr int variableCoefficient = 1;

// The parameter row a kind's value comes from: the plain row before a
// coefficient row of the same kind, then by Number.
const ParameterRow* rowOfKind(const QList<ParameterRow>& rows, const OptKey& kind)
{
    // An empty kind matches nothing, so kind-less parameter rows (whose kind also compares equal
    // to an empty one) are never returned.
    if (!kind)
        return nullptr;
    const ParameterRow* coefficient = nullptr;
    for (const ParameterRow& row : rows) {
        if (row.kind != kind)
            continue;
        // A typeKof of Null or 0 marks a plain row, which wins at once. Otherwise the first
        // coefficient row in list order is kept. Example: for rows [kind 5 typeKof 1, kind 5
        // typeKof 0] the second row is returned.
        if (row.typeKof.value_or(0) == 0)
            return &row;
        if (!coefficient)
            coefficient = &row;
    }
    return coefficient;
}

// The value of a kind in the section; a row without a value gives none, as a
// row the section lacks.
OptReal valueOfKind(const QList<ParameterRow>& rows, const OptKey& kind)
{
    const ParameterRow* row = rowOfKind(rows, kind);
    return row ? row->value : OptReal();
}

// Returns a pointer into the list, which stays usable only until the list is appended to.
ValueRow* findValue(QList<ValueRow>& rows, const std::function<bool(const ValueRow&)>& test)
{
    for (ValueRow& row : rows)
        if (test(row))
            return &row;
    return nullptr;
}

// The value row to write: the one found, or a new one of the section.
ValueRow& rowToWrite(QList<ValueRow>& rows, Key section, ValueRow* found)
{
    // The reference points into `rows`. A later append to the same list may move the elements, so
    // callers fill and save the row before appending another.
    if (found)
        return *found;
    ValueRow row;
    row.section = section;
    rows.append(row);
    return rows.last();
}

// Read from the schema once, on the first call. The schema must hold CostValue.Formula, because
// neither lookup result is checked before use.
int formulaColumnSize()
{
    static const int size =
        Schema::find(QStringLiteral("CostValue"))->column(QStringLiteral("Formula"))->size;
    return size;
}

} // namespace

// Bundles the lists one section's matching reads and appends to. It holds references, so it must
// not outlive the EstimateRows they come from.
struct EstimateRun::SectionWork
{
    const SectionRow& section;
    const CatalogueSection& catalogue;
    const QList<ParameterRow>& parameters;
    QList<ValueRow>& values;
};

// The agreement's stored value rows are deleted before the rows are read, so every value row is
// rebuilt from the catalogue. Within each collection, all sections are matched before indexation
// runs, because indexation appends to the values of the collection's percentage section. The
// return value is true when any section parameter is of a sum kind.
bool EstimateRun::fillValues(Key agreementKey)
{
    const AgreementEstimate agreement = m_store.agreement(agreementKey);
    m_store.deleteValues(agreementKey);
    EstimateRows rows = readRows(agreementKey, true, false);
    bool sumSeen = false;
    for (const CollectionRow& collection : rows.collections) {
        for (SectionRow& section : rows.sectionsOf(collection))
            matchSection(section, rows.parameters.value(section.id), rows.values[section.id],
                         sumSeen);
        applyIndexation(agreement, collection, rows);
    }
    // The flag is written only when it differs. An empty stored flag counts as false.
    if (isSet(agreement.fSumParam) != sumSeen)
        m_store.writeSumParam(agreementKey, sumSeen);
    return sumSeen;
}

void EstimateRun::matchSection(SectionRow& section, const QList<ParameterRow>& parameters,
                               QList<ValueRow>& values, bool& sumSeen)
{
    // The section's kind follows the catalogue's; a section gone from it is of kind 0.
    const CatalogueSection* catalogue = m_catalogue.section(section.serviceList);
    // Example: a section whose serviceList is no longer in the catalogue gets kind 0 stored. It
    // then gets no value rows, because of the return below.
    const OptInt kind = catalogue ? catalogue->type : OptInt(0);
    if (section.serviceType != kind) {
        m_store.writeSectionType(section.id, kind);
        section.serviceType = kind;
    }
    if (!catalogue || !m_catalogue.serviceExists(section.service))
        return;

    SectionWork work{section, *catalogue, parameters, values};
    const QList<SectionParameter>& catalogueParameters = m_catalogue.parameters(catalogue->id);
    const auto valueOf = [&](const OptKey& k) { return valueOfKind(parameters, k); };
    // Each catalogue parameter takes its value from the section's own parameter row of the same
    // kind, through rowOfKind's preference for plain rows.
    rules::MatchInputs inputs = rules::collectInputs(catalogueParameters, valueOf);
    const QList<ValueTableRow>& table = m_catalogue.valueTable(catalogue->id);
    const rules::TableMatch match = rules::matchTableRow(table, inputs);
    if (match.row) {
        const ValueTableRow& row = table.at(*match.row);
        // When the table has several rows and the matched row names a measurer unit, the
        // multipliers are taken again from the parameters of that unit, overriding those from
        // collectInputs.
        if (!match.onlyRow && row.unit.value_or(0) > 0)
            rules::applyMeasurer(catalogueParameters, valueOf, *row.unit, inputs);
        writeTableRow(work, row, inputs);
    }

    // Every parameter row of the section is visited, not only those the catalogue lists. A row
    // with no enclosing section uses the section's own notes. Otherwise it uses the notes of the
    // enclosing section, and is skipped when that section is not in the catalogue.
    for (const ParameterRow& parameter : parameters) {
        if (isSumKind(parameter.kind))
            sumSeen = true;
        if (parameter.enclosing.value_or(0) == 0) {
            applyNotes(work, parameter, m_catalogue.notes(catalogue->id), ownNote);
        } else if (const CatalogueSection* enclosing = m_catalogue.section(parameter.enclosing)) {
            applyNotes(work, parameter, m_catalogue.notes(enclosing->id), enclosingNote);
        }
    }
}

void EstimateRun::writeTableRow(SectionWork& work, const ValueTableRow& row,
                                const rules::MatchInputs& inputs)
{
    // The row for the same catalogue table row is overwritten; otherwise a new row of the section
    // is appended.
    ValueRow& value = rowToWrite(
        work.values, work.section.id,
        findValue(work.values, [&](const ValueRow& v) { return v.serviceTbl == row.id; }));
    value.typeValue = tableRow;
    value.typeCalc = 0;
    value.serviceTbl = row.id;
    value.typeParameter = 0;
    value.name = work.catalogue.table;
    value.a = row.a;
    value.b = row.b;
    value.daysA = row.daysA;
    value.daysB = row.daysB;
    value.paramA = inputs.multiplierA;
    value.paramB = inputs.multiplierB;
    // An earlier formula and coefficient are reset, so a reused row computes from A and B alone.
    value.formula.clear();
    value.kof = 1.0;
    // The quantity with its unit, when the multiplier's kind has one.
    const ParameterKind* kind = m_catalogue.kind(inputs.rememberedKind);
    // calculation is set only when the remembered kind has a unit name. Otherwise a reused row
    // keeps its old text.
    if (const QString* unit = kind ? m_catalogue.unitName(kind->unit) : nullptr) {
        // Example: a row with b empty or 0 shows multiplierA, one with b 35 shows multiplierB.
        const double quantity = positive(row.b) ? inputs.multiplierB : inputs.multiplierA;
        value.calculation = rules::quantityText(quantity, m_locale) + QLatin1Char(' ') + *unit;
    }
    m_store.saveValue(value);
}

// The notes of one list (the section's own or an enclosing section's) whose
// first condition is on the parameter's kind.
void EstimateRun::applyNotes(SectionWork& work, const ParameterRow& parameter,
                             const QList<Note>& notes, int typeValue)
{
    // A note belongs to this parameter when its first condition is on the parameter's kind.
    QList<const Note*> ofKind;
    for (const Note& note : notes)
        if (note.first().kind == parameter.kind)
            ofKind.append(&note);

    // No row is created here. Only a row already in `values` with this kind, the first matching
    // note's typeCalc and this list's typeValue gets the user's value as its coefficient; without
    // one nothing is written.
    if (parameter.typeKof == variableCoefficient) {
        // The user's value replaces the coefficient of the note's row.
        if (work.values.isEmpty() || ofKind.isEmpty())
            return;
        const OptInt typeCalc = ofKind.first()->typeCalc;
        ValueRow* row = findValue(work.values, [&](const ValueRow& v) {
            return v.typeParameter == parameter.kind && v.typeCalc == typeCalc &&
                   v.typeValue == typeValue;
        });
        if (row) {
            row->typeKof = variableCoefficient;
            row->kof = parameter.value;
            m_store.saveValue(*row);
        }
        return;
    }
    // A lone note whose first condition has no from bound applies unconditionally, with count 0
    // and no condition values.
    if (ofKind.size() == 1 && !ofKind.first()->first().from) {
        writeNoteValue(work, *ofKind.first(), notes, parameter, 0, {}, typeValue);
        return;
    }
    // Reference notes only modify other notes' coefficients (see writeNoteValue), so they are
    // never written as rows of their own.
    for (const Note* note : ofKind) {
        if (note->typeCalc == referenceNote)
            continue;
        const ConditionResult result = evaluateConditions(work, *note);
        if (result.note > 0)
            writeNoteValue(work, *note, notes, parameter, note->countParameters.value_or(0),
                           result.values, typeValue);
    }
}

EstimateRun::ConditionResult EstimateRun::evaluateConditions(const SectionWork& work,
                                                             const Note& note) const
{
    // holds[k] gets the note's id when condition k holds and stays 0 otherwise. values[k] keeps
    // the parameter value for substitution into the formula.
    ConditionResult result;
    std::array<Key, 4> holds{};
    for (int k = 0; k < note.conditionCount(); ++k) {
        const NoteCondition& condition = note.conditions[k];
        const OptReal value = valueOfKind(work.parameters, condition.kind);
        if (!value)
            continue; // a parameter the section lacks leaves its condition false
        result.values[k] = *value;
        if (rules::conditionHolds(condition.op, condition.from, condition.to, *value))
            holds[k] = note.id;
    }
    // A positive result means the joined conditions select the note.
    result.note = rules::joinConditions(note.countParameters, note.joins, holds);
    return result;
}

void EstimateRun::writeNoteValue(SectionWork& work, const Note& note, const QList<Note>& notes,
                                 const ParameterRow& parameter, int count,
                                 const std::array<double, 4>& values, int typeValue)
{
    const OptKey& kind = note.first().kind;
    // Keyed like applyNotes' lookup (kind, typeCalc, typeValue), so a rerun overwrites rather than
    // duplicates.
    ValueRow& row =
        rowToWrite(work.values, work.section.id, findValue(work.values, [&](const ValueRow& v) {
                       return v.typeParameter == kind && v.typeCalc == note.typeCalc &&
                              v.typeValue == typeValue;
                   }));
    row.typeValue = typeValue;
    row.typeCalc = note.typeCalc;
    row.serviceTbl = 0;
    row.typeParameter = kind;
    // Without a table name the row is named "п. № " and the note's number, or "п. № " alone when
    // the number is empty.
    row.name =
        !note.nameTable.isEmpty()
            ? note.nameTable
            : QStringLiteral("п. № ") + (note.number ? QString::number(*note.number) : QString());
    row.a = row.b = row.daysA = row.daysB = 0.0;
    row.paramA = row.paramB = 0.0;

    // The parameter's value (0 when empty) and the condition values are substituted into the
    // note's formula. The note's own coefficient goes alongside.
    rules::ReferencedCoefficient coefficient{
        rules::substituteNoteFormula(note, parameter.value.value_or(0.0), count, values, m_locale),
        note.kof};
    // Each reference note naming this note's number, with a positive coefficient and conditions
    // that hold, multiplies that coefficient in, in list order.
    for (const Note& reference : notes) {
        if (reference.typeCalc != referenceNote || !reference.referredNumber ||
            reference.referredNumber != note.number || !positive(reference.kof))
            continue;
        if (evaluateConditions(work, reference).note > 0)
            coefficient = rules::applyReferenceNote(coefficient, *reference.kof);
    }
    // A formula cut to its column would compute a different coefficient.
    if (coefficient.formula.size() > formulaColumnSize())
        throw AppError(QStringLiteral("Розділ кошторису \"%1\": формула примітки п. № %2 після "
                                      "підстановки значень довша за %3 символів:\n%4")
                           .arg(work.section.name,
                                note.number ? QString::number(*note.number) : QString(),
                                QString::number(formulaColumnSize()), coefficient.formula));
    // After a reference note the coefficient is 0 and the value rests on the formula alone.
    row.formula = coefficient.formula;
    row.kof = coefficient.kof;
    m_store.saveValue(row);
}

// Runs only when indexation applies to the agreement and the collection's service is in the
// catalogue. The rows go to the first section of the percentage kind; a collection without one
// gets none.
void EstimateRun::applyIndexation(const AgreementEstimate& agreement,
                                  const CollectionRow& collection, EstimateRows& rows)
{
    if (!indexationApplies(agreement, m_settings) || !m_catalogue.serviceExists(collection.service))
        return;
    const QList<SectionRow>& sections = rows.sectionsOf(collection);
    const auto general = std::find_if(sections.cbegin(), sections.cend(), [](const SectionRow& s) {
        return s.serviceType == percentKind;
    });
    if (general == sections.cend())
        return;
    QList<ValueRow>& values = rows.values[general->id];
    for (const IndexCoefficient& coefficient : m_catalogue.coefficients(*collection.service)) {
        // A Null passive flag counts as active.
        if (isSet(coefficient.passive))
            continue;
        // Keyed by the coefficient's id, so each coefficient keeps one row across reruns.
        ValueRow& row = rowToWrite(values, general->id, findValue(values, [&](const ValueRow& v) {
                                       return v.serviceKof == coefficient.id;
                                   }));
        row.typeValue = ownNote;
        row.typeCalc = 0;
        row.serviceTbl = 0;
        row.typeParameter = 0;
        // The catalogue's description becomes the row's name, and its name becomes the row's
        // description.
        row.name = coefficient.description;
        row.description = coefficient.name;
        row.a = row.b = row.daysA = row.daysB = 0.0;
        row.paramA = row.paramB = 0.0;
        row.formula = coefficient.formula;
        row.kof = coefficient.kof;
        row.serviceKof = coefficient.id;
        m_store.saveValue(row);
    }
}

} // namespace estimate
