/*
 * Shows one text field of a DataSource's current record in a stack of a read-only plain box and an
 * HTML view. It picks the HTML view only when HTML is allowed and the first line holds "<html>".
 * `setDataSource` wires the source's scroll, data, record and active signals to `showValue`, and
 * it and `setDataField` redraw at once.
 */
#include "directories/NotePane.h"

#include "common/HtmlView.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/MemoBox.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

bool isHtmlNote(const QString& text)
{
    // The first line ends at the first CR or LF. Example: "<HTML>\nBody" is HTML, but
    // "Note\n<html>" is not, because the tag is on the second line.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return text.left(end < 0 ? text.size() : end)
        .contains(QLatin1String("<html>"), Qt::CaseInsensitive);
}

NotePane::NotePane(bool htmlAllowed, QWidget* parent)
    : QStackedWidget(parent), Memo(new MemoBox), WebBrowser1(new HtmlView),
      m_htmlAllowed(htmlAllowed)
{
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    addWidget(Memo);
    addWidget(WebBrowser1);
}

void NotePane::setDataSource(DataSource* source)
{
    // Drops only this pane's connections to the old source before wiring the new one. Being a
    // QPointer, m_source is null if the old source was deleted.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        for (auto signal : {&DataSource::scrolled, &DataSource::dataChanged})
            connect(source, signal, this, &NotePane::showValue);
        connect(source, &DataSource::recordChanged, this, &NotePane::showValue);
        connect(source, &DataSource::activeChanged, this, &NotePane::showValue);
    }
    showValue();
}

void NotePane::setDataField(const QString& name)
{
    m_field = name;
    showValue();
}

bool NotePane::showsHtml() const
{
    return currentWidget() == WebBrowser1;
}

void NotePane::showValue()
{
    const Dataset* dataset = m_source ? m_source->dataSet() : nullptr;
    const Field* field =
        dataset && dataset->Active() && !m_field.isEmpty() ? dataset->FindField(m_field) : nullptr;
    // No source, a closed dataset, no field name or an unknown field all show as empty text.
    QString text = field ? field->AsString() : QString();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_htmlAllowed && isHtmlNote(text)) {
        ShowHtmlText(text, *WebBrowser1);
        setCurrentWidget(WebBrowser1);
        // Memo also gets the HTML source, so it holds the same text as the HTML view.
        Memo->setPlainText(text);
        return;
    }
    // Setting the same text again is skipped, since setPlainText would reset the box's cursor and
    // scroll position.
    if (Memo->toPlainText() != text)
        Memo->setPlainText(text);
    WebBrowser1->clear();
    setCurrentWidget(Memo);
}
