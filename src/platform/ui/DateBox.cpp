#include "platform/ui/DateBox.h"

#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WorkstationLocale.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// The lowest date of a box that may be empty stands for no date and shows as a blank.
const QDate emptyDate(100, 1, 1);

// A character typed as text: printable, without Ctrl, Alt or Meta.
bool typedCharacter(const QKeyEvent* event)
{
    const QString typed = event->text();
    return typed.size() == 1 && typed.front().isPrint() &&
           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

// A text that holds all eight digits of a date is complete as typed.
bool completeDate(const QString& text)
{
    const auto digits =
        std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    return digits == 8 && DelphiFormat::typedDate(text).isValid();
}

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent)
{
    // The box edits a wall-clock date: in UTC every day has its midnight, also
    // one a local clock change skipped.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(WorkstationLocale::current().shortDateFormat);
    setCalendarPopup(true);
    connect(this, &QDateEdit::dateChanged, this, [this](QDate date) {
        // A date set while a text is typed (the calendar) replaces the text.
        setTyping(false);
        if (!m_showing)
            emit dateEntered(m_emptyAllowed && date == emptyDate ? QDate() : date);
    });
    // The paste of the context menu replaces the date as Ctrl+V does.
    lineEdit()->installEventFilter(this);
}

void DateBox::allowEmpty()
{
    m_emptyAllowed = true;
    QScopedValueRollback guard(m_showing, true);
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
}

QDate DateBox::shownDate() const
{
    return m_emptyAllowed && date() == emptyDate ? QDate() : date();
}

void DateBox::showDate(QDate date)
{
    QScopedValueRollback guard(m_showing, true);
    if (date.isValid() || m_emptyAllowed)
        setDate(date.isValid() ? date : emptyDate);
    showCurrentDate();
}

// While a text is typed, the edit's signals are held back: QDateEdit would
// read the text into its date sections at each move of the cursor.
void DateBox::setTyping(bool typing)
{
    const bool starts = typing && !m_typing;
    m_typing = typing;
    lineEdit()->blockSignals(typing);
    if (starts)
        emit typingStarted();
}

void DateBox::showCurrentDate()
{
    setTyping(false);
    QScopedValueRollback guard(m_showing, true);
    setDateTime(dateTime()); // puts the date's text back into the edit
}

bool DateBox::fits(QDate date) const
{
    return date.isValid() && date <= maximumDate() &&
           (m_emptyAllowed ? date > minimumDate() : date >= minimumDate());
}

void DateBox::readTypedText()
{
    if (!m_typing)
        return;
    const QString text = lineEdit()->text().trimmed();
    setTyping(false);
    if (text.isEmpty()) {
        if (m_emptyAllowed)
            setDate(emptyDate);
        showCurrentDate();
        return;
    }
    const QDate typed = DelphiFormat::typedDate(text);
    if (!fits(typed)) {
        showCurrentDate();
        emit typedTextRefused();
        throw ConversionError(DelphiFormat::dateErrorText(text));
    }
    setDate(typed);
    showCurrentDate();
}

void DateBox::readTypedTexts(const QWidget* form)
{
    for (DateBox* box : form->findChildren<DateBox*>())
        box->readTypedText();
}

bool DateBox::finishTyping()
{
    return Application::guarded([this] { readTypedText(); });
}

void DateBox::startTypingText(const QString& text)
{
    setTyping(true);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
}

void DateBox::pasteDate()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    startTypingText(text);
    finishTyping();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly())
        return QDateEdit::keyPressEvent(event);
    if (m_typing)
        return typingKey(event);
    if (event->matches(QKeySequence::Paste)) {
        pasteDate();
        event->accept();
        return;
    }
    if (typedCharacter(event)) {
        startTypingText(event->text());
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
        if (m_emptyAllowed && (wholeText || !shownDate().isValid())) {
            setDate(emptyDate); // the user emptied the box
            event->accept();
            return;
        }
        // The shown text becomes a text to edit, the key its first change.
        setTyping(true);
        return typingKey(event);
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::typingKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        showCurrentDate();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!finishTyping()) {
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
    default:
        // The text as typed, past the date sections of QDateEdit.
        QAbstractSpinBox::keyPressEvent(event);
        if (completeDate(lineEdit()->text()))
            finishTyping();
        return;
    }
}

// Tab leaves the box (rather than stepping through its sections) once a
// typed text is read; a text that is no date keeps the user in the box.
bool DateBox::focusNextPrevChild(bool next)
{
    if (m_typing && !finishTyping())
        return true;
    return QWidget::focusNextPrevChild(next);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // Another window (a minimise, a message, the calendar) takes the focus
    // for a while: the text waits until the user leaves the box.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return keepingTypedText([&] { QDateEdit::focusOutEvent(event); });
    if (m_typing)
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

// The focus back from another window finds the text as it was left.
void DateBox::focusInEvent(QFocusEvent* event)
{
    keepingTypedText([&] { QDateEdit::focusInEvent(event); });
}

void DateBox::showEvent(QShowEvent* event)
{
    keepingTypedText([&] { QDateEdit::showEvent(event); });
}

void DateBox::changeEvent(QEvent* event)
{
    keepingTypedText([&] { QDateEdit::changeEvent(event); });
}

template <class Handler> void DateBox::keepingTypedText(Handler&& handler)
{
    if (!m_typing)
        return handler();
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    handler();
    if (!m_typing)
        return; // a date was set meanwhile
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    // The edit's context menu, complete once it is polished: its paste (known
    // by the edit's own caption for it) would put the clipboard into a section
    // of the date.
    if (watched == lineEdit() && event->type() == QEvent::ChildPolished && !m_typing) {
        if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child()))
            for (QAction* action : menu->actions())
                if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
                    disconnect(action, &QAction::triggered, nullptr, nullptr);
                    connect(action, &QAction::triggered, this, &DateBox::pasteDate);
                }
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::stepBy(int steps)
{
    if (!m_typing)
        QDateEdit::stepBy(steps);
}

// While a text is typed as it stands, the box takes any text and reads none.
QValidator::State DateBox::validate(QString& input, int& pos) const
{
    if (m_typing)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString& input) const
{
    if (!m_typing)
        QDateEdit::fixup(input);
}
