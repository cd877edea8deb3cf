// The filter expression and the row tests over the rows held.

#include "platform/db/Dataset.h"

#include "platform/db/DatasetImpl.h"
#include "platform/db/DbError.h"
#include "platform/db/PackedRow.h"
#include "platform/script/Expression.h"
#include "platform/script/ScriptError.h"

using namespace DatasetDetail;

namespace {

// Field values of one row for a filter expression.
class RowResolver : public script::Resolver
{
public:
    using Getter = std::function<QVariant(int column)>;
    RowResolver(const Dataset& dataset, Getter getter)
        : m_dataset(dataset), m_getter(std::move(getter))
    {}
    bool identifier(const QString& name, QVariant& value) const override
    {
        const Field* field = m_dataset.FindField(name);
        if (!field || field->Index() < 0)
            return false;
        value = field->fromStored(m_getter(m_dataset.storedColumn(*field)));
        // A text where the field holds numbers, dates or bits: another
        // program's value that means none of them.
        m_readForeignText =
            m_readForeignText || (value.typeId() == QMetaType::QString && !field->IsText());
        return true;
    }
    bool readForeignText() const { return m_readForeignText; }

private:
    const Dataset& m_dataset;
    Getter m_getter;
    mutable bool m_readForeignText = false;
};

} // namespace

// --- filter -------------------------------------------------------------------

void Dataset::setFilter(const QString& text)
{
    m_filterText = text;
    applyFilterChange();
}

void Dataset::setFiltered(bool filtered)
{
    m_filtered = filtered;
    applyFilterChange();
}

void Dataset::setFilterCaseInsensitive(bool caseInsensitive)
{
    m_filterCaseInsensitive = caseInsensitive;
    applyFilterChange();
}

bool Dataset::filtering() const
{
    return m_filtered && !m_impl->filter.isEmpty();
}

void Dataset::parseFilter()
{
    m_impl->filter = script::Expression();
    if (!m_filtered || m_filterText.trimmed().isEmpty())
        return;
    script::ParseOptions options;
    options.filterSyntax = true;
    options.caseInsensitive = m_filterCaseInsensitive;
    m_impl->filter = script::Expression::parse(m_filterText, options);
}

void Dataset::applyFilterChange()
{
    if (!Active()) {
        m_impl->filter = script::Expression();
        return;
    }
    CheckBrowseMode();
    parseFilter();
    rebuildView();
    notify(DataEvent);
    First();
}

// A row whose test cannot be worked out because a field holds a text that
// is none of its type's values (another program's, in SQLite) does not pass,
// as a comparison with Null does not; the rows around it are still tested.
bool Dataset::passesFilter(const Row& row) const
{
    const RowResolver resolver(*this, [this, &row](int column) { return cell(row, column); });
    try {
        const QVariant result = m_impl->filter.evaluate(resolver);
        return !result.isNull() && result.toBool();
    } catch (const script::ScriptError&) {
        if (resolver.readForeignText())
            return false;
        throw;
    }
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filter = filtering();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!filter || passesFilter(m_rows[i]))
            m_view.push_back(int(i));
    m_impl->rowToViewValid = false;
}

// A row's fields by name, for sort keys and row tests.
Dataset::FieldReader Dataset::fieldReader(const Row& row, bool mayCalculate) const
{
    return [this, &row, mayCalculate](const QString& name) -> QVariant {
        const Field* field = FindField(name);
        if (!field)
            throw DbError(QStringLiteral("Поле '%1' не знайдено.").arg(name));
        const int column = storedColumn(*field);
        if (column >= m_storedColumns && !mayCalculate && !row.calc)
            throw NotCalculated{};
        if (column >= m_storedColumns)
            return cell(row, column);
        // A date-time without a local-time conversion: its wall-clock time is what counts.
        const PackedRow::Cell stored = PackedRow::cell(row.packed, column);
        if (stored.kind == PackedRow::Cell::DateTime)
            return QDateTime(QDate::fromJulianDay(stored.julianDay()),
                             QTime::fromMSecsSinceStartOfDay(stored.msecsOfDay()), Qt::UTC);
        // A bit is 0 or 1 whatever number another program wrote for True.
        if (field->DataType() == FieldType::Boolean)
            return field->fromStored(PackedRow::value(row.packed, column));
        return PackedRow::value(row.packed, column);
    };
}

void Dataset::keepRows(const RowTest& test)
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    const Bookmark kept = GetBookmark();
    const int oldPosition = m_cursor;
    std::erase_if(m_rows, [&](const Row& row) { return !test(fieldReader(row)); });
    rowsRearranged(kept, oldPosition);
}
