#include "platform/ui/DbDateEdit.h"

#include "platform/db/Field.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"
#include "platform/ui/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// The lowest date of the box stands for an empty field and shows as a blank.
const QDate emptyDate(100, 1, 1);

} // namespace

DbDateEdit::DbDateEdit(QWidget* parent) : QDateEdit(parent), m_link(this)
{
    // The box edits a wall-clock date: in UTC every day has its midnight, also
    // one a local clock change skipped.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(WorkstationLocale::current().shortDateFormat);
    setCalendarPopup(true);
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(&m_link, &FieldLink::valueChanged, this, &DbDateEdit::showValue);
    connect(&m_link, &FieldLink::editableChanged, this,
            [this] { setReadOnly(!m_link.canModify()); });
    connect(this, &QDateEdit::dateChanged, this, &DbDateEdit::dateEdited);
    setReadOnly(true);
    showValue();
}

QDate DbDateEdit::shownDate() const
{
    return date() == emptyDate ? QDate() : date();
}

void DbDateEdit::showValue()
{
    const Field* bound = m_link.field();
    const QDateTime value = bound && !bound->IsNull() ? bound->AsDateTime() : QDateTime();
    QScopedValueRollback guard(m_showing, true);
    m_typingText = false;
    setDate(value.isValid() ? value.date() : emptyDate);
}

void DbDateEdit::dateEdited(QDate date)
{
    if (!m_showing)
        writeDate(date == emptyDate ? QDate() : date);
}

void DbDateEdit::writeDate(QDate date)
{
    const Field* bound = m_link.field();
    if (!bound)
        return;
    if (!date.isValid()) {
        if (!bound->IsNull())
            m_link.writeShowingErrors(QVariant());
        return;
    }
    const QDateTime old = bound->IsNull() ? QDateTime() : bound->AsDateTime();
    const QDateTime value = WallClock::of(date, old.isValid() ? old.time() : QTime(0, 0));
    if (value != old)
        m_link.writeShowingErrors(value);
}

void DbDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly())
        return QDateEdit::keyPressEvent(event);
    if (m_typingText) {
        switch (event->key()) {
        case Qt::Key_Escape:
            showValue();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!finishTypingText()) {
                event->accept();
                return;
            }
            return QDateEdit::keyPressEvent(event);
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->accept();
            return;
        default: {
            // The text as typed, without the sections of a shown date; read
            // at once when it holds all eight digits of a date.
            QAbstractSpinBox::keyPressEvent(event);
            const QString text = lineEdit()->text();
            const auto digits =
                std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
            if (digits == 8 && DelphiFormat::typedDate(text).isValid())
                finishTypingText();
            return;
        }
        }
    }
    if (event->matches(QKeySequence::Paste)) {
        startTypingText(QGuiApplication::clipboard()->text().trimmed());
        finishTypingText();
        event->accept();
        return;
    }
    const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
    if (wholeText && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        setDate(emptyDate); // writes an empty field through dateChanged
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && typed.front().isPrint() &&
                           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (printable && (!shownDate().isValid() || wholeText)) {
        startTypingText(typed);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent* event)
{
    if (m_typingText)
        finishTypingText();
    QDateEdit::focusOutEvent(event);
}

// While a text is typed as it stands, the box takes any text and reads none.
QValidator::State DbDateEdit::validate(QString& input, int& pos) const
{
    if (m_typingText)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DbDateEdit::fixup(QString& input) const
{
    if (!m_typingText)
        QDateEdit::fixup(input);
}

void DbDateEdit::startTypingText(const QString& text)
{
    m_typingText = true;
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
}

bool DbDateEdit::finishTypingText()
{
    const QString text = lineEdit()->text().trimmed();
    m_typingText = false;
    if (text.isEmpty()) {
        setDate(emptyDate);
        return true;
    }
    const QDate typed = DelphiFormat::typedDate(text);
    if (!typed.isValid() || typed <= minimumDate() || typed > maximumDate()) {
        showValue();
        Dialogs::current().error(DelphiFormat::dateErrorText(text));
        return false;
    }
    setDate(typed);
    return true;
}
