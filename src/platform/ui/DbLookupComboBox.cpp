/*
 * Fills a bound combo box with a LookupRows list of another data source and maps between the bound
 * field's key and a row of that list. showValue selects the row whose key equals the field's
 * value, with the box's signals blocked; picked writes the key of the row the user chose back
 * through the link, only when it differs from the field's value.
 */
#include "platform/ui/DbLookupComboBox.h"

#include "platform/db/Field.h"
#include "platform/ui/LookupRows.h"

DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : BoundComboBox(parent), m_list(new LookupRows(this))
{
    setModel(m_list);
    // After the box's own handling of a list read again, show the field's key.
    connect(m_list, &QAbstractItemModel::modelReset, this, &DbLookupComboBox::showValue);
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::picked);
}

void DbLookupComboBox::setListSource(DataSource* source)
{
    m_list->setDataSource(source);
}

DataSource* DbLookupComboBox::listSource() const
{
    return m_list->dataSource();
}

void DbLookupComboBox::setKeyField(const QString& name)
{
    m_list->setKeyField(name);
    // Which row shows depends on the key field, so the field's row is found again.
    showValue();
}

const QString& DbLookupComboBox::keyField() const
{
    return m_list->keyField();
}

void DbLookupComboBox::setListField(const QString& name)
{
    m_list->setListField(name);
    setModelColumn(0);
}

const QString& DbLookupComboBox::listField() const
{
    return m_list->listField();
}

QVariant DbLookupComboBox::keyValue() const
{
    // With no current row the key is Null instead of a lookup at -1.
    return currentIndex() < 0 ? QVariant() : m_list->keyAt(currentIndex());
}

void DbLookupComboBox::showValue()
{
    const Field* bound = field();
    // Signals are blocked so that showing the field's value emits no index change of its own;
    // without a bound field the box shows no row.
    const QSignalBlocker blocker(this);
    setCurrentIndex(bound ? m_list->rowOfKey(bound->Value()) : -1);
}

void DbLookupComboBox::picked(int row)
{
    const QVariant key = m_list->keyAt(row);
    const Field* bound = field();
    // Picking the row already shown writes nothing, so no edit starts.
    if (bound && bound->Value() != key)
        link().writeShowingErrors(key);
}
