/*
 * Lays out one radio button per choice and decides by hand which button is down, from the bound
 * integer field. A click reaches pressed with the button's position, which writes that choice's
 * code through the link and then redraws every button with showValue. showValue, also run on each
 * change of the field's value, sets each button from the value and emits codeShown. Whether the
 * field may be modified is applied by letting mouse clicks pass through the buttons.
 */
#include "platform/ui/DbRadioGroup.h"

#include "platform/db/Field.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

DbRadioGroup::DbRadioGroup(const QString& title, QList<RadioChoice> choices, int columns,
                           QWidget* parent)
    : QGroupBox(title, parent), m_link(this), m_choices(std::move(choices)),
      m_group(new QButtonGroup(this))
{
    // Exclusive by hand: a group that allows no button down can show "none".
    m_group->setExclusive(false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    // Ceiling division: 7 choices in 3 columns gives 3 per column, filled top to bottom, so the
    // columns hold 3, 3 and 1; qMax keeps a zero or negative column count from dividing by zero.
    const int perColumn = (int(m_choices.size()) + qMax(1, columns) - 1) / qMax(1, columns);
    for (int i = 0; i < m_choices.size(); ++i) {
        auto* radio = new QRadioButton(m_choices[i].caption);
        radio->setObjectName(QStringLiteral("Radio%1").arg(i));
        // Each button's own auto-exclusivity is off too, so only showValue decides which button is
        // down.
        radio->setAutoExclusive(false);
        // The button's id is its position in m_choices, which pressed uses to find the code.
        m_group->addButton(radio, i);
        grid->addWidget(radio, i % qMax(1, perColumn), i / qMax(1, perColumn));
    }
    connect(m_group, &QButtonGroup::idClicked, this, &DbRadioGroup::pressed);
    connect(&m_link, &FieldLink::valueChanged, this, &DbRadioGroup::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, &DbRadioGroup::updateEditable);
    updateEditable();
}

QRadioButton* DbRadioGroup::button(int position) const
{
    return qobject_cast<QRadioButton*>(m_group->button(position));
}

QVariant DbRadioGroup::checkedCode() const
{
    // The first button down gives the code; none down gives Null.
    for (int i = 0; i < m_choices.size(); ++i)
        if (button(i)->isChecked())
            return m_choices[i].code;
    return QVariant();
}

void DbRadioGroup::clickCode(int code)
{
    // Every choice carrying the code is clicked, so duplicate codes click each of them.
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].code == code)
            button(i)->click();
}

void DbRadioGroup::showValue()
{
    const Field* bound = field();
    const QVariant value = bound ? bound->Value() : QVariant();
    for (int i = 0; i < m_choices.size(); ++i) {
        const QSignalBlocker blocker(button(i));
        // A Null value leaves every button up even when a code is 0, which Null's toInt would
        // otherwise match.
        button(i)->setChecked(!value.isNull() && value.toInt() == m_choices[i].code);
    }
    emit codeShown(checkedCode());
}

void DbRadioGroup::updateEditable()
{
    const bool modifiable = m_link.canModify();
    // Only the mouse is blocked; a key press still toggles a button, which pressed then undoes.
    for (QAbstractButton* radio : m_group->buttons())
        radio->setAttribute(Qt::WA_TransparentForMouseEvents, !modifiable);
}

void DbRadioGroup::pressed(int position)
{
    // Redraw from the field to undo the toggle the click made.
    if (!m_link.canModify()) {
        showValue();
        return;
    }
    if (!m_link.writeShowingErrors(m_choices[position].code))
        return;
    showValue(); // the other buttons go up
}
