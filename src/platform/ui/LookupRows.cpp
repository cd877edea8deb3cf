/*
 * Lookup rows keyed by one field and shown by another, found by scanning the rows.
 */
#include "platform/ui/LookupRows.h"

void LookupRows::setListField(const QString& name)
{
    m_listField = name;
    setColumns({DbColumn{name, name}});
}

int LookupRows::rowOfKey(const QVariant& key) const
{
    // A Null key or an unset key field returns -1 without scanning.
    if (key.isNull() || m_keyField.isEmpty())
        return -1;
    for (int row = 0; row < rowCount(); ++row)
        if (keyAt(row) == key)
            return row;
    return -1;
}
