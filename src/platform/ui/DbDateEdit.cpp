#include "platform/ui/DbDateEdit.h"

#include "platform/db/Field.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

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
    const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
    if (wholeText && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        setDate(emptyDate); // writes an empty field through dateChanged
        event->accept();
        return;
    }
    if (!shownDate().isValid() && event->text().size() == 1 && event->text().front().isDigit())
        startTypingIntoEmptyBox();
    QDateEdit::keyPressEvent(event);
}

// An empty box has no sections to type into: a first digit starts from today's
// date with the first section selected, and is written once it makes a date.
void DbDateEdit::startTypingIntoEmptyBox()
{
    QScopedValueRollback guard(m_showing, true);
    setDate(QDate::currentDate());
    setCurrentSectionIndex(0);
    setSelectedSection(sectionAt(0));
}
