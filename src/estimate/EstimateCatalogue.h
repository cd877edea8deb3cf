#pragma once

#include "estimate/EstimateRows.h"

#include <QList>

#include <optional>
#include <unordered_map>

class Connection;

// The price catalogue as one command of the estimate reads it: sections with
// their parameters, value tables and notes, collections with their
// indexation coefficients, parameter kinds and units. Rows are read on first
// use and kept for the command (the estimate never changes the catalogue;
// what the reads return stays valid as long as the object),
// each list in the order the catalogue gives it, with the key breaking ties.
namespace estimate {

class EstimateCatalogue
{
public:
    explicit EstimateCatalogue(Connection& connection) : m_db(connection) {}

    bool serviceExists(const OptKey& service);
    // The section, or nullptr when the catalogue has none of that key.
    const CatalogueSection* section(const OptKey& id);
    // Its parameters, value table and notes, each by Number.
    const QList<SectionParameter>& parameters(Key section);
    const QList<ValueTableRow>& valueTable(Key section);
    const QList<Note>& notes(Key section);
    // The collection's indexation coefficients by DateKof.
    const QList<IndexCoefficient>& coefficients(Key service);
    // The collection's sections of percentage kind: top-level sections first,
    // then by Number.
    QList<CatalogueSection> percentSections(Key service);

    const ParameterKind* kind(const OptKey& id);
    // The unit's name, or nullptr when the unit does not exist.
    const QString* unitName(const OptKey& id);

private:
    void readKinds();

    Connection& m_db;
    std::unordered_map<Key, bool> m_services;
    std::unordered_map<Key, std::optional<CatalogueSection>> m_sections;
    std::unordered_map<Key, QList<SectionParameter>> m_parameters;
    std::unordered_map<Key, QList<ValueTableRow>> m_tables;
    std::unordered_map<Key, QList<Note>> m_notes;
    std::unordered_map<Key, QList<IndexCoefficient>> m_coefficients;
    std::optional<std::unordered_map<Key, ParameterKind>> m_kinds;
    std::unordered_map<Key, QString> m_units;
};

} // namespace estimate
