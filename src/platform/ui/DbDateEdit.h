#pragma once

#include "platform/ui/DateBox.h"
#include "platform/ui/FieldLink.h"

// A date box bound to a date-time field. It is typed into as every DateBox
// is; an empty field shows an empty box, and a box emptied by the user
// empties the field. A changed date keeps the time of day the field held.
// A text still being typed is read before the dataset posts or moves.
class DbDateEdit : public DateBox
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }
    // The form fixes the box or leaves it to the binding (see DbEdit).
    void setReadOnly(bool readOnly) { m_link.setFixed(readOnly); }

private:
    void showValue();
    void writeDate(QDate date);

    FieldLink m_link;
};
