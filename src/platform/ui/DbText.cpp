/*
 * Shows the display text of one field of a data source's current record in a read-only line edit.
 * setDataSource drops the connections made to the previous source, then connects five signals of
 * the new one, each of which re-runs showValue. showValue looks the field up by name each time, so
 * it shows empty text when the source, its dataset, an active dataset or the field is missing.
 */
#include "platform/ui/DbText.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

DbText::DbText(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Click focus keeps Tab from stopping at the box.
    setFocusPolicy(Qt::ClickFocus);
}

void DbText::setDataSource(DataSource* source)
{
    // Only the connections made here are dropped, leaving other receivers of the old source
    // connected.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    // m_source is a QPointer, so a destroyed source reads as null in showValue.
    m_source = source;
    if (source) {
        for (auto signal : {&DataSource::scrolled, &DataSource::dataChanged})
            m_connections.append(connect(source, signal, this, &DbText::showValue));
        m_connections.append(connect(source, &DataSource::recordChanged, this, &DbText::showValue));
        m_connections.append(connect(source, &DataSource::activeChanged, this, &DbText::showValue));
        m_connections.append(connect(source, &DataSource::stateChanged, this, &DbText::showValue));
    }
    showValue();
}

void DbText::setDataField(const QString& name)
{
    m_field = name;
    showValue();
}

void DbText::showValue()
{
    Dataset* dataset = m_source ? m_source->dataSet() : nullptr;
    const Field* field = dataset && dataset->Active() ? dataset->FindField(m_field) : nullptr;
    const QString shown = field ? field->DisplayText() : QString();
    if (text() != shown) {
        setText(shown);
        // The cursor goes to the start so that a long text shows its beginning.
        setCursorPosition(0);
    }
}
