/*
 * Keeps a combo box in step with its FieldLink: a new value is drawn by the subclass's showValue,
 * a change of editability reaches the line edit, and while read-only the popup, keys and wheel do
 * nothing.
 */
#include "platform/ui/BoundComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

BoundComboBox::BoundComboBox(QWidget* parent) : QComboBox(parent), m_link(this)
{
    connect(&m_link, &FieldLink::valueChanged, this, [this] { showValue(); });
    connect(&m_link, &FieldLink::editableChanged, this, &BoundComboBox::updateEditable);
}

void BoundComboBox::updateEditable()
{
    if (lineEdit())
        lineEdit()->setReadOnly(isReadOnly());
}

void BoundComboBox::showPopup()
{
    if (!isReadOnly())
        QComboBox::showPopup();
}

void BoundComboBox::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab still pass, so the focus can leave a read-only box.
    if (isReadOnly() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void BoundComboBox::wheelEvent(QWheelEvent* event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
