#pragma once

#include "platform/ui/FieldLink.h"

#include <QGroupBox>
#include <QList>
#include <QVariant>

class QButtonGroup;
class QRadioButton;

// One button of a radio group: its caption and the code it stores.
struct RadioChoice
{
    QString caption;
    int code = 0;
};

// A titled group of radio buttons bound to an integer field, laid out in
// columns. Each button stores its own code, which need not be its position,
// so that stored codes stay fixed whatever order the captions are offered
// in. A value matching no code leaves every button up.
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DbRadioGroup(const QString& title, QList<RadioChoice> choices, int columns = 1,
                          QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }

    const QList<RadioChoice>& choices() const { return m_choices; }
    // The button of a position; the code of the button down (Null when none).
    QRadioButton* button(int position) const;
    QVariant checkedCode() const;
    // Presses the button of a code as the user does (writing the field).
    void clickCode(int code);

signals:
    // The button down changed: the user pressed one or the record moved.
    void codeShown(const QVariant& code);

private:
    void showValue();
    void updateEditable();
    void pressed(int position);

    FieldLink m_link;
    QList<RadioChoice> m_choices;
    QButtonGroup* m_group;
};
