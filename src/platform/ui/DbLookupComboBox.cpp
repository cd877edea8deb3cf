#include "platform/ui/DbLookupComboBox.h"

#include "platform/db/Field.h"
#include "platform/ui/DatasetModel.h"

DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : BoundComboBox(parent), m_list(new DatasetModel(this))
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
    m_keyField = name;
    showValue();
}

void DbLookupComboBox::setListField(const QString& name)
{
    m_listField = name;
    m_list->setColumns({DbColumn{name, name}});
    setModelColumn(0);
}

int DbLookupComboBox::rowOfKey(const QVariant& key) const
{
    if (key.isNull() || m_keyField.isEmpty())
        return -1;
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (m_list->value(row, m_keyField) == key)
            return row;
    return -1;
}

QVariant DbLookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : m_list->value(currentIndex(), m_keyField);
}

void DbLookupComboBox::showValue()
{
    const Field* bound = field();
    const QSignalBlocker blocker(this);
    setCurrentIndex(bound ? rowOfKey(bound->Value()) : -1);
}

void DbLookupComboBox::picked(int row)
{
    const QVariant key = m_list->value(row, m_keyField);
    const Field* bound = field();
    if (bound && bound->Value() != key)
        link().writeShowingErrors(key);
}
