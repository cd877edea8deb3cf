#pragma once

#include "platform/ui/FieldLink.h"

#include <QCheckBox>

// A check box bound to a field: ticked when the field holds valueChecked;
// ticking writes valueChecked or valueUnchecked (1 and 0 unless set, the
// smallint bits of the database), starting an edit.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }

    void setValueChecked(const QVariant& value);
    const QVariant& valueChecked() const { return m_checked; }
    void setValueUnchecked(const QVariant& value);
    const QVariant& valueUnchecked() const { return m_unchecked; }

protected:
    void nextCheckState() override;

private:
    void showValue();

    FieldLink m_link;
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
};
