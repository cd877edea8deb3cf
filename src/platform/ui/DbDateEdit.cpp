/*
 * Binds a DateBox to a date-time field. showValue shows the field's date, or an empty box for a
 * null or invalid value. A date the user enters goes through writeDate, and a text still being
 * typed is read when the dataset asks for data.
 */
#include "platform/ui/DbDateEdit.h"

#include "platform/db/Field.h"
#include "platform/text/WallClock.h"

DbDateEdit::DbDateEdit(QWidget* parent) : DateBox(parent), m_link(this)
{
    allowEmpty();
    connect(&m_link, &FieldLink::valueChanged, this, &DbDateEdit::showValue);
    connect(&m_link, &FieldLink::updateData, this, &DateBox::readTypedText);
    connect(this, &DateBox::dateEntered, this, &DbDateEdit::writeDate);
    m_link.followReadOnly(this, [this](bool readOnly) { DateBox::setReadOnly(readOnly); });
    showValue();
}

void DbDateEdit::showValue()
{
    const Field* bound = m_link.field();
    const QDateTime value = bound && !bound->IsNull() ? bound->AsDateTime() : QDateTime();
    showDate(value.isValid() ? value.date() : QDate());
}

void DbDateEdit::writeDate(QDate date)
{
    const Field* bound = m_link.field();
    if (!bound)
        return;
    // An emptied box writes null, and only when the field holds a value.
    if (!date.isValid()) {
        if (!bound->IsNull())
            m_link.writeShowingErrors(QVariant());
        return;
    }
    const QDateTime old = bound->IsNull() ? QDateTime() : bound->AsDateTime();
    // A field holding 10:30 on one day gets 10:30 on the entered day; an empty field gets
    // midnight.
    const QDateTime value = WallClock::of(date, old.isValid() ? old.time() : QTime(0, 0));
    if (value != old)
        m_link.writeShowingErrors(value);
}
