#pragma once

#include "platform/ui/BoundComboBox.h"

// A combo box bound to a text field: the field holds the text picked from
// the list, or typed when the box is editable (the default).
class DbComboBox : public BoundComboBox
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    // Replaces the list and shows the field's value again.
    void setItems(const QStringList& items);

protected:
    void showValue() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void connectLineEdit();
    void writeText(const QString& text);
    void writeShownText();
};
