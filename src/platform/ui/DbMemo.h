#pragma once

#include "platform/ui/FieldLink.h"
#include "platform/ui/MemoBox.h"

// A memo box bound to a text field; every change is written into the field,
// starting an edit. Text read with CR LF line ends is written back with them.
class DbMemo : public MemoBox
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }
    // The form fixes the box or leaves it to the binding (see DbEdit).
    void setReadOnly(bool readOnly) { m_link.setFixed(readOnly); }

private:
    void showValue();
    void textEdited();

    FieldLink m_link;
    bool m_showing = false;
    bool m_crlf = false;
};
