#pragma once

#include "platform/ui/FieldLink.h"

#include <QGroupBox>
#include <QList>
#include <QVariant>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons bound to a field: each button stands for
// a value, the button of the field's value is checked (none for another
// value), and choosing a button writes its value, starting an edit.
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DbRadioGroup(const QString& caption, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }

    // Adds a button for a value, below the others.
    QRadioButton* addItem(const QString& text, const QVariant& value);
    QRadioButton* button(int index) const { return m_buttons.value(index); }
    // The index of the checked button; -1 when none is.
    int itemIndex() const;

private:
    void showValue();
    void chosen(int index);

    FieldLink m_link;
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
    QVariantList m_values;
};
