#include "platform/report/DatasetAdapter.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace report {

DatasetAdapter::DatasetAdapter(QString name, Dataset* dataset)
    : ReportDataset(std::move(name)), m_dataset(dataset)
{}

bool DatasetAdapter::active() const
{
    return m_dataset && m_dataset->Active();
}

QStringList DatasetAdapter::fieldNames() const
{
    return m_dataset ? m_dataset->FieldNames() : QStringList();
}

// A dataset in insert or edit state belongs to the form editing it: a move
// would post (or drop) that record behind the form's back, so the report
// reads it as the one record the form holds, as the form shows it.
bool DatasetAdapter::held() const
{
    return active() &&
           (m_dataset->State() == DatasetState::Edit || m_dataset->State() == DatasetState::Insert);
}

void DatasetAdapter::first()
{
    m_heldRead = false;
    if (held())
        return;
    if (active())
        m_dataset->First();
}

void DatasetAdapter::next()
{
    if (held())
        m_heldRead = true;
    else if (active())
        m_dataset->Next();
}

bool DatasetAdapter::eof() const
{
    if (held())
        return m_heldRead;
    return !active() || m_dataset->Eof();
}

QVariant DatasetAdapter::value(const QString& field) const
{
    const Field* found = m_dataset ? m_dataset->FindField(field) : nullptr;
    return found && active() ? found->Value() : QVariant();
}

bool DatasetAdapter::hasField(const QString& field) const
{
    return m_dataset && m_dataset->FindField(field);
}

int DatasetAdapter::recordCount() const
{
    if (held())
        return 1;
    return active() ? m_dataset->RecordCount() : 0;
}

void DatasetAdapter::savePosition()
{
    m_saved.push_back(active() && !held() && !m_dataset->IsEmpty() ? m_dataset->GetBookmark() : 0);
}

void DatasetAdapter::restorePosition()
{
    if (m_saved.empty())
        return;
    const quint64 bookmark = m_saved.back();
    m_saved.pop_back();
    if (bookmark != 0 && active() && !held() && m_dataset->BookmarkValid(bookmark))
        m_dataset->GotoBookmark(bookmark);
}

} // namespace report
