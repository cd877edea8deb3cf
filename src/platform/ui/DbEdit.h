#pragma once

#include "platform/ui/FieldLink.h"

#include <QLineEdit>

#include <functional>

// A line edit bound to a field: shows the current record's value (the
// display text, or the plain text while focused and editable), and writes
// each change into the field, starting an edit. A text the field cannot hold
// yet ("1x" in a number) waits and is written, or its error shown, when the
// user leaves the box or presses Enter; a post or move of the dataset writes
// it first and fails with the error.
class DbEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }
    // The form fixes the box (a key, a stamp, a name shown) or leaves it to
    // the binding: the box takes typing only when both allow it. It hides
    // QLineEdit's setter; that one, called past this class, counts the same.
    void setReadOnly(bool readOnly) { m_link.setFixed(readOnly); }

    // How a typed text becomes the field's value, for a field whose texts
    // follow a rule of their own (a bank code): it throws ConversionError,
    // with the words the user sees, for a text that is no value (yet). By
    // default the field converts the text itself.
    using TextReader = std::function<QVariant(const QString&)>;
    void setTextReader(TextReader reader) { m_reader = std::move(reader); }
    // How the field's value is shown, for a field whose stored text stands
    // for another (an account's key for its number): the text shown both
    // to read and to edit. By default the field's own texts.
    using TextShower = std::function<QString(const Field&)>;
    void setTextShower(TextShower shower) { m_shower = std::move(shower); }
    // A typed text is waiting that the field refused when the box was left
    // (the box has said why and kept the focus).
    bool hasRefusedText() const { return m_pending && m_refused; }
    // Whether a box among the widget's children holds a refused text: a save
    // stops there without saying it again.
    static bool refusedIn(const QWidget& form);

    // Writes a text still waiting for the field; throws ConversionError when
    // the field cannot hold it. The dataset calls it before a post or move.
    void updateRecord();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void textTyped(const QString& text);
    void finishTyping();
    void writeText(const QString& text);

    FieldLink m_link;
    TextReader m_reader;
    TextShower m_shower;
    bool m_pending = false; // typed text not yet in the field
    bool m_refused = false; // the waiting text was refused when the box was left
    bool m_reporting = false;
};
