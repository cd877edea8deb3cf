#pragma once

#include "platform/ui/FieldLink.h"

#include <QDateEdit>

// A date box bound to a date-time field, in the workstation's short date
// format with a calendar to pick from. An empty field shows an empty box that
// takes a typed date; Delete on the whole text empties the field. A changed date keeps the time
// of day the field held.
//
// Typing into an empty box, or over its whole text, and pasting take the text
// as it is typed ("15.05.2008", "15.5.2008", "15052008", a two-digit year) and
// read it as a date when the typing ends (Enter, Tab, leaving the box); a text
// that is no date is shown as the conversion error and leaves the field as it was.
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

    // Whether a text typed as it stands waits to be read as a date.
    bool typingText() const { return m_typingText; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    void showValue();
    void dateEdited(QDate date);
    void writeDate(QDate date);
    void startTypingText(const QString& text);
    // Reads the typed text as a date; false (the error shown, the field's
    // value back in the box) when it names none.
    bool finishTypingText();

    FieldLink m_link;
    bool m_showing = false;
    bool m_typingText = false;
};
