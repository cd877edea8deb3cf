// The estimate's structure: collection rows for the sections that use a
// collection, the general sections of percentage kind, and the parameter
// rows the sections need.
#include "estimate/EstimateRun.h"

#include <QSet>

namespace estimate {

namespace {

// Because both sides are std::optional, an empty kind matches rows whose kind is also empty.
bool hasKind(const QList<ParameterRow>& rows, const OptKey& kind)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const ParameterRow& row) { return row.kind == kind; });
}

// A coefficient is matched on both kind and typeKof. A plain parameter of the same kind therefore
// does not count as the note's coefficient.
bool hasCoefficient(const QList<ParameterRow>& rows, const OptKey& kind, const OptInt& typeKof)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const ParameterRow& row) {
        return row.kind == kind && row.typeKof == typeKof;
    });
}

// Shifts a note's number so note parameters number apart from the catalogue's own. Example: offset
// 10 turns note 3 into 13, and offset 100 turns it into 103. An empty number stays empty.
OptInt shifted(const OptInt& number, int offset)
{
    return number ? OptInt(*number + offset) : OptInt();
}

// Parents above a section whose notes reach it.
constexpr int enclosingLevels = 3;
// Only parents of this catalogue type add their notes. Parents of any other type still count as a
// step.
constexpr int enclosingKind = 2;
constexpr int moneyFormat = 3; // kinds of this format never become parameters
// Every appended general section gets this Number.
constexpr int generalSectionNumber = 99;

} // namespace

void EstimateRun::completeCollections(Key agreement)
{
    for (const auto& [service, name] : m_store.missingCollections(agreement))
        m_store.appendCollection(agreement, service, name);
}

void EstimateRun::appendPercentSections(Key agreement)
{
    if (!m_settings.cbAutoAppend)
        return;
    EstimateRows rows = readRows(agreement, false, false);
    QSet<Key> done; // a collection listed twice gets one section
    for (const CollectionRow& collection : rows.collections) {
        // Skips collections without a service key, and services that already got a section earlier
        // in this loop.
        if (!collection.service || done.contains(*collection.service))
            continue;
        const QList<SectionRow>& sections = rows.sectionsOf(collection);
        const bool hasPercent = std::any_of(sections.cbegin(), sections.cend(),
                                            [](const SectionRow& s) { return s.serviceType == 1; });
        if (hasPercent)
            continue;
        const QList<CatalogueSection> candidates = m_catalogue.percentSections(*collection.service);
        if (candidates.isEmpty())
            continue;
        // Of the catalogue's candidates, only the first is appended.
        m_store.appendSection(agreement, *collection.service, candidates.first(),
                              generalSectionNumber);
        done.insert(*collection.service);
    }
}

void EstimateRun::appendParameter(QList<ParameterRow>& rows, ParameterRow row)
{
    // The store fills in the row's new key before the copy is appended, so the list holds the
    // stored row.
    m_store.appendParameter(row);
    rows.append(row);
}

void EstimateRun::ensureParameters(Key agreement)
{
    EstimateRows rows = readRows(agreement, true, false);
    for (const CollectionRow& collection : rows.collections)
        for (const SectionRow& section : rows.sectionsOf(collection)) {
            // Sections whose catalogue section or collection is not found in the catalogue get no
            // parameters.
            const CatalogueSection* catalogue = m_catalogue.section(section.serviceList);
            if (!catalogue || !m_catalogue.serviceExists(section.service))
                continue;
            // This is a reference into the map, so parameters appended here are seen by hasKind in
            // the note steps below. A kind is therefore added only once per section.
            QList<ParameterRow>& parameters = rows.parameters[section.id];

            for (const SectionParameter& p : m_catalogue.parameters(catalogue->id)) {
                const ParameterKind* kind = m_catalogue.kind(p.kind);
                if (!kind || hasKind(parameters, p.kind) || kind->format == moneyFormat)
                    continue;
                ParameterRow row;
                row.section = section.id;
                row.kind = p.kind;
                row.number = p.number;
                row.name = p.name;
                row.value = p.defaultValue;
                appendParameter(parameters, row);
            }
            // The section's own notes use offset 10 and no enclosing key. Notes of enclosing
            // sections use 100 and record that level's key, which appendParameter stores as the
            // row's ID_ServiceList.
            addNoteParameters(parameters, section.id, m_catalogue.notes(catalogue->id), 10, {});

            // The notes of enclosing sections, from the nearest outwards.
            const CatalogueSection* level = catalogue;
            // Climbs at most three parents. The climb stops at an empty or non-positive parent
            // key, or at a parent missing from the catalogue.
            for (int up = 0; up < enclosingLevels && level->parent && *level->parent > 0; ++up) {
                level = m_catalogue.section(level->parent);
                if (!level)
                    break;
                if (level->type == enclosingKind)
                    addNoteParameters(parameters, section.id, m_catalogue.notes(level->id), 100,
                                      level->id);
            }
        }
}

// The parameters the notes need: the first condition's kind, the note's own
// coefficient when the user may change it, and the kinds of its further conditions.
void EstimateRun::addNoteParameters(QList<ParameterRow>& rows, Key section,
                                    const QList<Note>& notes, int offset, const OptKey& enclosing)
{
    for (const Note& note : notes) {
        ParameterRow row;
        row.section = section;
        row.number = shifted(note.number, offset);
        row.enclosing = enclosing;
        const OptKey& first = note.first().kind;
        if (first && !hasKind(rows, first)) {
            ParameterRow plain = row;
            plain.kind = first;
            plain.name = note.nameParameter;
            plain.value = note.first().defaultValue;
            appendParameter(rows, plain);
        }
        // A coefficient row is added only when the note has both a first kind and a positive
        // typeKof. It shares the plain parameter's kind and number, carries typeKof, has its name
        // prefixed, and takes the note's kof as its value.
        if (first && note.typeKof.value_or(0) > 0 && !hasCoefficient(rows, first, note.typeKof)) {
            ParameterRow coefficient = row;
            coefficient.kind = first;
            coefficient.typeKof = note.typeKof;
            coefficient.name = QStringLiteral("Значення - ") + note.nameParameter;
            coefficient.value = note.kof;
            appendParameter(rows, coefficient);
        }
        // Each condition from the second on adds one plain parameter named after its kind, unless
        // that kind is unknown or already present.
        for (int k = 1; k < note.conditionCount(); ++k) {
            const NoteCondition& condition = note.conditions[k];
            const ParameterKind* kind = m_catalogue.kind(condition.kind);
            if (!kind || hasKind(rows, condition.kind))
                continue;
            ParameterRow further = row;
            further.kind = condition.kind;
            further.name = kind->name;
            further.value = condition.defaultValue;
            appendParameter(rows, further);
        }
    }
}

} // namespace estimate
