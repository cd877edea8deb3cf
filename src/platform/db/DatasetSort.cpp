// Sorting the rows held in memory, as the engines' ORDER BY orders them.

#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlOrder.h"
#include "platform/db/SqlScan.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>
#include <thread>

using namespace DatasetDetail;

namespace {

// The bounds of the slices a long run of items is split into, one slice per
// core; a short run stays whole.
std::vector<size_t> sliceBounds(size_t count)
{
    constexpr size_t itemsPerSlice = 8192; // below this a thread costs more than it saves
    const size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const size_t slices = std::clamp<size_t>(count / itemsPerSlice, 1, cores);
    std::vector<size_t> bounds;
    for (size_t slice = 0; slice <= slices; ++slice)
        bounds.push_back(count * slice / slices);
    return bounds;
}

// Runs `work(begin, end)` for each slice, each on a thread of its own; the
// first exception a slice threw is thrown here.
void inSlices(const std::vector<size_t>& bounds,
              const std::function<void(size_t begin, size_t end)>& work)
{
    const size_t slices = bounds.size() - 1;
    std::vector<std::exception_ptr> errors(slices);
    const auto slice = [&](size_t index) {
        try {
            work(bounds[index], bounds[index + 1]);
        } catch (...) {
            errors[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (size_t index = 1; index < slices; ++index)
            workers.emplace_back(slice, index);
        slice(0);
    } // the workers join here
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// Sorts stably: each slice on its own thread, then neighbours merged.
template <typename Less>
void sortInSlices(std::vector<int>& items, const std::vector<size_t>& bounds, const Less& less)
{
    inSlices(bounds, [&](size_t begin, size_t end) {
        std::stable_sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end), less);
    });
    // The merges of one width touch separate runs: they run side by side.
    const size_t slices = bounds.size() - 1;
    for (size_t width = 1; width < slices; width *= 2) {
        std::vector<size_t> merges;
        for (size_t first = 0; first + width < slices; first += 2 * width)
            merges.push_back(first);
        std::vector<size_t> each(merges.size() + 1);
        std::iota(each.begin(), each.end(), size_t(0));
        inSlices(each, [&](size_t merge, size_t) {
            const size_t first = merges[merge];
            std::inplace_merge(
                items.begin() + qsizetype(bounds[first]),
                items.begin() + qsizetype(bounds[first + width]),
                items.begin() + qsizetype(bounds[std::min(first + 2 * width, slices)]), less);
        });
    }
}

} // namespace

// After the rows held were sorted or thinned: the view anew, on the kept row.
void Dataset::rowsRearranged(Bookmark kept, int oldPosition)
{
    invalidateIndexes(); // they hold row positions
    rebuildView();
    placeCursor(kept ? positionOf(kept) : -1, oldPosition);
}

// The row indexes in the terms' order. The keys are gone on return, before
// the rows move, so the two never take memory at once.
std::vector<int> Dataset::sortedOrder(const QList<SortTerm>& terms) const
{
    // Texts' collation keys are the costly part: computed on all cores, each
    // slice with its own collator.
    const size_t width = size_t(terms.size());
    const std::vector<size_t> bounds = sliceBounds(m_rows.size());
    std::vector<SqlOrder::Key> keys(m_rows.size() * width);
    // Each slice's keys live in its own SqlOrder until the sort is done.
    std::vector<std::unique_ptr<SqlOrder>> orders(bounds.size() - 1);
    const auto keyRows = [&] {
        inSlices(bounds, [&](size_t begin, size_t end) {
            const auto index = std::lower_bound(bounds.begin(), bounds.end(), begin);
            auto& slice = orders[size_t(index - bounds.begin())];
            slice = std::make_unique<SqlOrder>();
            for (size_t row = begin; row < end; ++row) {
                const FieldReader field = fieldReader(m_rows[row], false);
                for (size_t term = 0; term < width; ++term)
                    keys[row * width + term] = slice->key(terms[qsizetype(term)].key(field));
            }
        });
    };
    try {
        keyRows();
    } catch (const NotCalculated&) {
        // A key reads calculated fields: OnCalcFields runs here, on this
        // thread, for the rows not yet calculated, never on the slices' threads.
        for (const Row& row : m_rows)
            ensureCalculated(row);
        keyRows();
    }
    std::vector<int> sorted(m_rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    sortInSlices(sorted, bounds, [&](int left, int right) {
        for (size_t term = 0; term < width; ++term) {
            const SortTerm& t = terms[qsizetype(term)];
            if (const int order = SqlOrder::compare(
                    keys[size_t(left) * width + term], keys[size_t(right) * width + term],
                    t.descending, t.nullsFirst.value_or(!t.descending)))
                return order < 0;
        }
        return false;
    });
    // Freeing a hundred thousand collation keys is itself a cost worth sharing.
    inSlices(bounds, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            for (size_t term = 0; term < width; ++term)
                keys[row * width + term] = {};
    });
    return sorted;
}

void Dataset::sortRows(const SortKey& key)
{
    sortRows(QList<SortTerm>{{key, false, std::nullopt}});
}

void Dataset::sortRows(const QList<SortTerm>& terms)
{
    checkActive();
    CheckBrowseMode();
    readOwed();
    const Bookmark kept = GetBookmark();
    const int oldPosition = m_cursor;
    const std::vector<int> sorted = sortedOrder(terms);
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (int index : sorted)
        rows.push_back(std::move(m_rows[size_t(index)]));
    m_rows = std::move(rows);
    rowsRearranged(kept, oldPosition);
}

void Dataset::OpenSortedInMemory(const QString& orderClause, const SortKey& key)
{
    OpenSortedInMemory(orderClause, QList<SortKey>{key});
}

void Dataset::OpenSortedInMemory(const QString& orderClause, const QList<SortKey>& keys)
{
    const QString text = m_commandText;
    const qsizetype head = text.size() - orderClause.size();
    if (Active() || !m_connection ||
        !orderClause.startsWith(QStringLiteral("order by"), Qt::CaseInsensitive) || head < 1 ||
        !text.endsWith(orderClause, Qt::CaseInsensitive) || !text[head - 1].isSpace()) {
        Open();
        return;
    }
    const QList<SqlScan::OrderTerm> clauseTerms = SqlScan::orderTerms(orderClause);
    const auto refuse = [&](const QString& why) {
        throw DbError(QStringLiteral("Порядок \"%1\" набору даних %2 не впорядковується в "
                                     "пам'яті: %3.")
                          .arg(orderClause, objectName(), why));
    };
    if (clauseTerms.size() != keys.size())
        refuse(QStringLiteral("у ньому %1 ключів, а задано %2")
                   .arg(clauseTerms.size())
                   .arg(keys.size()));
    QList<SortTerm> terms;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const SqlScan::OrderTerm& term = clauseTerms[i];
        const QString collation = term.collation(orderClause);
        if (!collation.isEmpty() &&
            collation.compare(m_connection->dialect().collationName(), Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("порівняння %1 не українське").arg(collation));
        terms.append({keys[i], term.descending,
                      term.nullsGiven ? std::optional<bool>(term.nullsFirst) : std::nullopt});
    }
    m_commandText = text.left(head);
    {
        const auto restore = qScopeGuard([&] { m_commandText = text; });
        Open();
    }
    sortRows(terms);
    First();
}
