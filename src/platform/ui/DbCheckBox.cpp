#include "platform/ui/DbCheckBox.h"

#include "platform/db/Field.h"
#include "platform/text/AppError.h"

DbCheckBox::DbCheckBox(QWidget* parent) : DbCheckBox(QString(), parent) {}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), m_link(this)
{
    connect(&m_link, &FieldLink::valueChanged, this, &DbCheckBox::showValue);
}

void DbCheckBox::setValueChecked(const QVariant& value)
{
    m_checked = value;
    showValue();
}

void DbCheckBox::setValueUnchecked(const QVariant& value)
{
    m_unchecked = value;
    showValue();
}

void DbCheckBox::showValue()
{
    const Field* bound = m_link.field();
    bool ticked = false;
    if (bound && !bound->IsNull()) {
        try {
            ticked = bound->converted(m_checked) == bound->Value();
        } catch (const ConversionError&) {
            ticked = false; // a checked value the field cannot hold is never shown
        }
    }
    setChecked(ticked);
}

// A click or Space: nothing when the field cannot change; otherwise the
// dataset goes into edit state and the other value is written.
void DbCheckBox::nextCheckState()
{
    if (!m_link.canModify())
        return;
    const bool ticked = !isChecked();
    if (m_link.writeShowingErrors(ticked ? m_checked : m_unchecked))
        setChecked(ticked);
}
