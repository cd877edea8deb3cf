#pragma once

#include "platform/ui/FieldLink.h"

#include <QComboBox>

// What the two bound combo boxes share: the field link, and a read-only
// state that keeps the list closed and ignores keys and the wheel (a combo
// box has no read-only mode of its own).
class BoundComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit BoundComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }
    // The form fixes the box or leaves it to the binding (see DbEdit); it is
    // read-only unless both allow a change.
    void setReadOnly(bool readOnly) { m_link.setFixed(readOnly); }
    bool isReadOnly() const { return !m_link.canModify(); }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Shows the field's value of the current record.
    virtual void showValue() = 0;

    FieldLink& link() { return m_link; }

private:
    void updateEditable();

    FieldLink m_link;
};
