#pragma once

#include "platform/ui/FieldLink.h"

#include <QDateEdit>

// A date box bound to a date-time field, in the workstation's short date
// format with a calendar to pick from. An empty field shows an empty box that
// takes a typed date; Delete on the whole text empties the field. A changed date keeps the time
// of day the field held.
class DbDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }

    // The date shown; invalid when the box is empty.
    QDate shownDate() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue();
    void dateEdited(QDate date);
    void writeDate(QDate date);
    void startTypingIntoEmptyBox();

    FieldLink m_link;
    bool m_showing = false;
};
