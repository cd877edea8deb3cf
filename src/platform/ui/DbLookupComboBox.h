#pragma once

#include "platform/ui/BoundComboBox.h"

class LookupRows;

// A drop-down list bound to a key field: the list shows listField of the
// rows of another DataSource (a directory), and picking a row writes that
// row's keyField into the bound field.
class DbLookupComboBox : public BoundComboBox
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget* parent = nullptr);

    void setListSource(DataSource* source);
    DataSource* listSource() const;
    void setKeyField(const QString& name);
    const QString& keyField() const;
    void setListField(const QString& name);
    const QString& listField() const;

    // The key of the row shown; Null when none.
    QVariant keyValue() const;

protected:
    void showValue() override;

private:
    void picked(int row);

    LookupRows* m_list;
};
