/*
 * Links a dataset to its views and detail datasets and passes its change events on. notify tells
 * detail datasets first, directly, and then views through notifyViews. While any ViewsHeld object
 * lives, view events are only recorded as bits in m_heldEvents, with the source queued once in a
 * shared list. When the last hold ends, the queued events are announced in a fixed order. Changing
 * the dataset or a detail, or destroying the source, tells the dataset its links changed.
 */
#include "platform/db/DataSource.h"

#include "platform/db/Dataset.h"

#include <QDebug>

#include <utility>

namespace {

// Counts live ViewsHeld objects across all sources; views are held while it is above zero.
int holdsOfViews = 0;
// The sources that kept something back since the views were last told.
QList<QPointer<DataSource>>& behindSources()
{
    static QList<QPointer<DataSource>> sources;
    return sources;
}

} // namespace

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent)
{
    setDataSet(dataset);
}

DataSource::~DataSource()
{
    linksChanged();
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
    // Called before and after the switch, so both the old and the new dataset learn of it.
    linksChanged();
    if (m_dataset)
        m_dataset->m_sources.removeAll(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->m_sources.append(this);
    linksChanged();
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
    notifyViews(event, field);
}

void DataSource::notifyViews(Event event, Field* field)
{
    if (holdsOfViews > 0) {
        // A source is queued once however many events it holds. For example, Data then Record sets
        // both bits; on release, Data is announced before Record, both with a null field.
        if (m_heldEvents == 0)
            behindSources().append(this);
        m_heldEvents |= 1 << int(event);
        return;
    }
    announce(event, field);
}

void DataSource::announce(Event event, Field* field)
{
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

void DataSource::announceHeld()
{
    const int held = std::exchange(m_heldEvents, 0);
    for (Event event : {Event::Active, Event::State, Event::Data, Event::Record, Event::Scroll})
        if (held & (1 << int(event)))
            announce(event, nullptr);
}

ViewsHeld::ViewsHeld()
{
    ++holdsOfViews;
}

ViewsHeld::~ViewsHeld()
{
    // Only the outermost hold catches up; nested ones just decrement.
    if (--holdsOfViews > 0)
        return;
    // It may end while an exception unwinds: a view's failure is only noted.
    try {
        catchUp();
    } catch (const std::exception& e) {
        qWarning() << "showing the rows written:" << e.what();
    }
}

void ViewsHeld::catchUp()
{
    // A view told here may change a dataset again: while the hold lasts,
    // its source joins the list and is told in this same loop.
    while (!behindSources().isEmpty()) {
        const QPointer<DataSource> source = behindSources().takeFirst();
        if (source)
            source->announceHeld();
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

QString DataSource::captionOf(const QString& fieldName)
{
    FieldCaption caption;
    // The text is whatever receivers wrote into the struct during the emit; with none connected it
    // stays as FieldCaption starts.
    emit captionWanted(fieldName, &caption);
    return caption.text;
}

Dataset* DataSource::dataSet() const
{
    return m_dataset;
}

void DataSource::checkBrowseMode()
{
    // updateData is emitted first, then each detail still active is told, from a copy of the list.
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
    linksChanged();
}

void DataSource::removeDetail(Dataset* detail)
{
    m_details.removeAll(detail);
    linksChanged();
}

void DataSource::linksChanged()
{
    if (m_dataset)
        m_dataset->linksChanged();
}
