/*
 * Keeps rows in memory and serves them through the ReportDataset cursor interface, optionally
 * filtered by a master dataset. A Position holds the indexes of the rows that pass the filter and
 * a cursor into that list. selectRows rebuilds it from the master's current value, and first()
 * calls it, so a detail re-filters each time it is restarted under a new master row. savePosition
 * and restorePosition keep a stack of positions, so an inner walk over the same dataset can hand
 * the outer walk back its place.
 */
#include "platform/report/ListDataset.h"

namespace report {

ListDataset::ListDataset(QString name, QStringList fields)
    : ReportDataset(std::move(name)), m_fields(std::move(fields))
{}

void ListDataset::addRow(const QVariantList& values)
{
    m_rows.push_back(values);
    // A row added after linkTo is filtered against the master's current value at once, and the
    // cursor is left where it is.
    if (!m_master || values.value(m_linkField) == m_master->value(m_masterField))
        m_position.visible.push_back(int(m_rows.size()) - 1);
}

void ListDataset::linkTo(const ReportDataset* master, const QString& masterField,
                         const QString& detailField)
{
    m_master = master;
    m_masterField = masterField;
    // An unknown detail field gives -1, and QVariantList::value(-1) then yields a default QVariant
    // for every row.
    m_linkField = fieldIndex(detailField);
    selectRows();
}

void ListDataset::selectRows()
{
    // Clears the old selection and puts the cursor back on the first kept row.
    m_position = {};
    // Without a master the key is never compared and every row is kept.
    const QVariant key = m_master ? m_master->value(m_masterField) : QVariant();
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (!m_master || m_rows[std::size_t(row)].value(m_linkField) == key)
            m_position.visible.push_back(row);
}

int ListDataset::fieldIndex(const QString& field) const
{
    // Matching ignores case, and when names repeat the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ListDataset::first()
{
    selectRows();
}

void ListDataset::next()
{
    // The cursor stops at the end, so it never passes the size of the visible list.
    if (!eof())
        ++m_position.current;
}

bool ListDataset::eof() const
{
    return m_position.current >= int(m_position.visible.size());
}

QVariant ListDataset::value(const QString& field) const
{
    const int index = fieldIndex(field);
    // An unknown field, or a cursor past the last row, gives a null QVariant.
    if (index < 0 || eof())
        return {};
    return m_rows[std::size_t(m_position.visible[std::size_t(m_position.current)])].value(index);
}

int ListDataset::recordCount() const
{
    return int(m_position.visible.size());
}

void ListDataset::savePosition()
{
    m_saved.push_back(m_position);
}

void ListDataset::restorePosition()
{
    // Restoring with nothing saved leaves the position as it is; saves and restores pair last-in,
    // first-out.
    if (m_saved.empty())
        return;
    m_position = std::move(m_saved.back());
    m_saved.pop_back();
}

} // namespace report
