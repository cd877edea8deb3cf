#include "platform/ui/DbRadioGroup.h"

#include "platform/db/Field.h"
#include "platform/text/AppError.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

DbRadioGroup::DbRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_link(this), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(&m_link, &FieldLink::valueChanged, this, &DbRadioGroup::showValue);
    connect(m_group, &QButtonGroup::idClicked, this, &DbRadioGroup::chosen);
}

QRadioButton* DbRadioGroup::addItem(const QString& text, const QVariant& value)
{
    auto* button = new QRadioButton(text, this);
    layout()->addWidget(button);
    m_group->addButton(button, int(m_buttons.size()));
    m_buttons.append(button);
    m_values.append(value);
    showValue();
    return button;
}

int DbRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void DbRadioGroup::showValue()
{
    const Field* bound = m_link.field();
    int checked = -1;
    for (int i = 0; bound && !bound->IsNull() && i < m_values.size() && checked < 0; ++i) {
        try {
            if (bound->converted(m_values[i]) == bound->Value())
                checked = i;
        } catch (const ConversionError&) {
            // a value the field cannot hold is never the field's
        }
    }
    // Unchecking needs a group that allows no checked button for a moment.
    m_group->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == checked);
    m_group->setExclusive(true);
}

// A field that cannot change keeps its value: the buttons show it again.
void DbRadioGroup::chosen(int index)
{
    if (!m_link.canModify() || !m_link.writeShowingErrors(m_values.value(index)))
        showValue();
}
