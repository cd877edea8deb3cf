#pragma once

#include "platform/ui/DatasetModel.h"

// The rows a bound lookup widget offers: another DataSource's rows shown by
// one field (listField), each standing for the value of another (keyField).
class LookupRows : public DatasetModel
{
    Q_OBJECT
public:
    explicit LookupRows(QObject* parent = nullptr) : DatasetModel(parent) {}

    void setKeyField(const QString& name) { m_keyField = name; }
    const QString& keyField() const { return m_keyField; }
    void setListField(const QString& name);
    const QString& listField() const { return m_listField; }

    // The row whose key is `key`; -1 when none (or the key is Null).
    int rowOfKey(const QVariant& key) const;
    QVariant keyAt(int row) const { return value(row, m_keyField); }

private:
    QString m_keyField, m_listField;
};
