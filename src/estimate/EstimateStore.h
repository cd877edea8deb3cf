#pragma once

#include "estimate/EstimateRows.h"
#include "estimate/EstimateRules.h"

#include <QList>

class Connection;

// The rows of one agreement's estimate in the database: read whole, in the
// order the estimate walks them, and written back one row at a time with
// bound values. Texts are cut to their columns, as a field of that size keeps them.
namespace estimate {

class EstimateStore
{
public:
    explicit EstimateStore(Connection& connection) : m_db(connection) {}

    Connection& connection() { return m_db; }

    // The agreement's estimate columns; an AppError when there is no such agreement.
    AgreementEstimate agreement(Key id);
    // The collections by Number; the sections, parameters and value rows of
    // the whole agreement, each kind in its walking order (sections by
    // Number, parameters by Number, value rows by ID_TypeValue; keys break ties).
    QList<CollectionRow> collections(Key agreement);
    // The sum of the agreement's collections as the calculation left them
    // (marked ones hold none): the total before expertise and taxes.
    double collectionsTotal(Key agreement);
    QList<SectionRow> sections(Key agreement);
    QList<ParameterRow> parameters(Key agreement);
    QList<ValueRow> values(Key agreement);

    // The collections the sections use that have no collection row yet,
    // by collection key: key and name.
    QList<QPair<Key, QString>> missingCollections(Key agreement);
    // A new collection row, numbered after the agreement's last one.
    void appendCollection(Key agreement, Key service, const QString& name);
    // A new section taken from the catalogue, with the number given.
    void appendSection(Key agreement, Key service, const CatalogueSection& from, int number);
    // Inserts the row and gives it its key.
    void appendParameter(ParameterRow& row);
    void writeParameterValue(Key parameter, const OptReal& value);

    void deleteValues(Key agreement);
    // Inserts a new row (key 0, which it then gets) or rewrites every column of it.
    void saveValue(ValueRow& row);
    void writeValueDescription(Key value, const QString& description);
    void writePercentRow(Key value, const rules::PercentRow& row);

    void writeSectionType(Key section, const OptInt& type);
    void writeSectionSum(Key section, const rules::SectionSum& sum);
    void writePercentSection(Key section, const rules::PercentSection& result);
    // Coefficients and sums of a marked section cleared.
    void clearSection(Key section);
    void writeCollectionSum(Key collection, const OptReal& sum);

    void writeSumParam(Key agreement, bool sumParam);
    // Sum_Full, and Sum_PDV unless `vat` is empty.
    void writeTotals(Key agreement, const OptReal& sumFull, const std::optional<OptReal>& vat);

private:
    QString fitted(const QString& table, const QString& column, const QString& text) const;
    void stampAgreement(Key agreement, const QString& assignments, QVariantList binds);

    Connection& m_db;
};

} // namespace estimate
