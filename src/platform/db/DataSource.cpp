#include "platform/db/DataSource.h"

#include "platform/db/Dataset.h"

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent)
{
    setDataSet(dataset);
}

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->m_sources.removeAll(this);
    for (const QPointer<Dataset>& detail : std::as_const(m_details))
        if (detail)
            detail->masterSourceGone(this);
}

void DataSource::setDataSet(Dataset* dataset)
{
    if (m_dataset == dataset)
        return;
    if (m_dataset)
        m_dataset->m_sources.removeAll(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->m_sources.append(this);
    notify(Event::Active);
}

DatasetState DataSource::state() const
{
    return m_dataset ? m_dataset->State() : DatasetState::Inactive;
}

void DataSource::edit()
{
    if (m_autoEdit && m_dataset && m_dataset->State() == DatasetState::Browse)
        m_dataset->Edit();
}

void DataSource::notify(Event event, Field* field)
{
    // Details first, directly, so that a failing re-read reaches the caller.
    const QList<QPointer<Dataset>> details = m_details;
    for (const QPointer<Dataset>& detail : details)
        if (detail)
            detail->masterChanged(int(event), field);
    switch (event) {
    case Event::Active:
        emit activeChanged(state() != DatasetState::Inactive);
        break;
    case Event::State:
        emit stateChanged(state());
        break;
    case Event::Data:
        emit dataChanged();
        break;
    case Event::Record:
        emit recordChanged(field);
        break;
    case Event::Scroll:
        emit scrolled();
        break;
    }
}

QList<Dataset*> DataSource::details() const
{
    QList<Dataset*> linked;
    for (const QPointer<Dataset>& detail : m_details)
        if (detail)
            linked.append(detail);
    return linked;
}

Dataset* DataSource::dataSet() const
{
    return m_dataset;
}

void DataSource::checkBrowseMode()
{
    emit updateData();
    const QList<QPointer<Dataset>> details = m_details;
    for (const QPointer<Dataset>& detail : details)
        if (detail && detail->Active())
            detail->CheckBrowseMode();
}

void DataSource::addDetail(Dataset* detail)
{
    if (!m_details.contains(detail))
        m_details.append(detail);
}

void DataSource::removeDetail(Dataset* detail)
{
    m_details.removeAll(detail);
}
