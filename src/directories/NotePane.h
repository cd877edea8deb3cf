#pragma once

#include <QPointer>
#include <QStackedWidget>

class DataSource;
class HtmlView;
class QPlainTextEdit;

// True when a note is HTML: its first line holds "<html>", in any case.
bool isHtmlNote(const QString& text);

// A read-only pane showing a long text field of a DataSource's current
// record. With HTML allowed, a note whose first line holds "<html>" is shown
// laid out in an HTML view (no script, nothing loaded from outside) that
// takes the place of the plain text; any other note shows as plain text.
class NotePane : public QStackedWidget
{
    Q_OBJECT
public:
    explicit NotePane(bool htmlAllowed, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& name);

    QPlainTextEdit* Memo;   // the plain note
    HtmlView* WebBrowser1;  // the HTML note
    bool showsHtml() const; // the HTML view is the one shown

    // Shows the field's value of the current record again.
    void showValue();

private:
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_htmlAllowed;
};
