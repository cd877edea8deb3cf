/*
 * Binds one widget to a named field of a DataSource's dataset. setDataSource swaps sources through
 * switchSource and reconnects the new source's signals, which the link passes on as valueChanged
 * and editableChanged. write puts a widget value into the field, and m_writing keeps the change
 * from echoing back as valueChanged while it runs. followReadOnly makes a widget follow
 * !canModify(); an event filter takes read-only changes made from outside as the form's fixed
 * state. The link also answers captionWanted for its field with the caption its parent widget
 * shows on the form.
 */
#include "platform/ui/FieldLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/SourceSwitch.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace {

// The caption a form shows for a box: the label whose buddy is the box or
// holds it, the label of its row in a form layout, or a check box's or a
// group's own text; without its '&' marks and a closing colon.
QString captionOf(QWidget* box)
{
    // The first source tried is any label in the window whose buddy is the box or contains it.
    QString text;
    for (const QLabel* label : box->window()->findChildren<QLabel*>()) {
        const QWidget* buddy = label->buddy();
        if (buddy && (buddy == box || buddy->isAncestorOf(box))) {
            text = label->text();
            break;
        }
    }
    // Next the box and each of its ancestors below the window are looked up in their parent's
    // QFormLayout. A row counts when its field is that widget or a layout holding it directly.
    for (QWidget* at = box; text.isEmpty() && at && !at->isWindow(); at = at->parentWidget()) {
        auto* form = qobject_cast<QFormLayout*>(at->parentWidget()->layout());
        for (int row = 0; form && text.isEmpty() && row < form->rowCount(); ++row) {
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            if (field && label && qobject_cast<QLabel*>(label->widget()) &&
                (field->widget() == at || (field->layout() && field->layout()->indexOf(at) >= 0)))
                text = static_cast<QLabel*>(label->widget())->text();
        }
    }
    // The box's own text is the last resort, used only when no label was found.
    if (text.isEmpty()) {
        if (const auto* button = qobject_cast<QAbstractButton*>(box))
            text = button->text();
        else if (const auto* group = qobject_cast<QGroupBox*>(box))
            text = group->title();
    }
    // Mnemonic marks are removed and a doubled '&' becomes one. For example, "&Name:" becomes
    // "Name:" and then "Name", and "R&&D" becomes "R&D".
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    // The second trim also turns "Name :" into "Name".
    return text.trimmed();
}

} // namespace

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source)
{
    // Setting the same source again changes nothing and emits nothing. Any other source first has
    // the old source's connections dropped.
    if (!switchSource(m_source, source, this))
        return;
    connectSource();
    // Both signals fire so the widget refreshes its value and its editability for the new source.
    emit editableChanged();
    emit valueChanged();
}

void FieldLink::connectSource()
{
    if (!m_source)
        return;
    // Opening, closing or destroying the source can change both whether the field is editable and
    // what value it shows.
    const auto stateChanged = [this] {
        emit editableChanged();
        dataChanged();
    };
    connect(m_source, &DataSource::activeChanged, this, stateChanged);
    connect(m_source, &DataSource::stateChanged, this, &FieldLink::editableChanged);
    connect(m_source, &DataSource::dataChanged, this, &FieldLink::dataChanged);
    connect(m_source, &DataSource::scrolled, this, &FieldLink::dataChanged);
    connect(m_source, &DataSource::recordChanged, this, &FieldLink::recordChanged);
    connect(m_source, &DataSource::updateData, this, &FieldLink::updateData);
    // Names are matched case-insensitively. A caption that already has text from a shown box is
    // left alone. Otherwise this box's caption is written when there is no text yet or when this
    // box is visible, so a visible box wins over a hidden one.
    connect(m_source, &DataSource::captionWanted, this,
            [this](const QString& fieldName, FieldCaption* caption) {
                auto* box = qobject_cast<QWidget*>(parent());
                if (!box || (caption->shown && !caption->text.isEmpty()) ||
                    fieldName.compare(m_fieldName, Qt::CaseInsensitive) != 0)
                    return;
                const QString text = captionOf(box);
                if (!text.isEmpty() && (caption->text.isEmpty() || box->isVisible()))
                    *caption = {text, box->isVisible()};
            });
    connect(m_source, &QObject::destroyed, this, stateChanged);
}

void FieldLink::setFieldName(const QString& name)
{
    // Both signals are emitted even when the name is unchanged.
    m_fieldName = name;
    emit editableChanged();
    emit valueChanged();
}

void FieldLink::dataChanged()
{
    // While write runs, changes caused by the write itself are not sent back to the widget.
    if (!m_writing)
        emit valueChanged();
}

void FieldLink::recordChanged(Field* changed)
{
    // A null field stands for the whole record; otherwise only a change to this link's own field
    // counts.
    if (!changed || changed == field())
        dataChanged();
}

Field* FieldLink::field() const
{
    const Dataset* set = m_source ? m_source->dataSet() : nullptr;
    // The result is null when there is no source, the dataset is inactive, or no name is set.
    if (!set || !set->Active() || m_fieldName.isEmpty())
        return nullptr;
    Field* found = set->FindField(m_fieldName);
    return found && found->Index() >= 0 ? found : nullptr;
}

bool FieldLink::editing() const
{
    const DatasetState state = m_source ? m_source->state() : DatasetState::Inactive;
    // Without a source the state counts as Inactive, so the link is not editing.
    return state == DatasetState::Edit || state == DatasetState::Insert;
}

bool FieldLink::canModify() const
{
    // A fixed widget is refused before the binding is looked at.
    if (m_fixed)
        return false;
    const Field* bound = field();
    if (!bound || bound->ReadOnly() || bound->Calculated() || bound->dataset().ReadOnly())
        return false;
    // m_source is non-null here because field() found a field through it. autoEdit lets a browsing
    // dataset count as modifiable.
    return editing() || m_source->autoEdit();
}

void FieldLink::setFixed(bool fixed)
{
    // An unchanged value emits nothing.
    if (m_fixed == fixed)
        return;
    m_fixed = fixed;
    emit editableChanged();
}

void FieldLink::followReadOnly(QWidget* widget, std::function<void(bool)> apply)
{
    m_widget = widget;
    m_applyReadOnly = std::move(apply);
    widget->installEventFilter(this);
    connect(this, &FieldLink::editableChanged, this, &FieldLink::applyReadOnly);
    applyReadOnly();
}

void FieldLink::applyReadOnly()
{
    if (!m_widget || !m_applyReadOnly)
        return;
    // m_applying stays set while apply runs, so the ReadOnlyChange that apply itself causes is not
    // taken as the form's word. The rollback restores it even if apply throws.
    QScopedValueRollback guard(m_applying, true);
    m_applyReadOnly(!canModify());
}

// A read-only state set on the widget past the link (the form holding it as
// its Qt base class) is the form's word; the state the link keeps is put back
// over it.
bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    // An outside change becomes m_fixed and is then applied again. For example, if a form clears
    // read-only on a box whose field is ReadOnly, m_fixed becomes false but canModify stays false,
    // so the box is made read-only again.
    if (watched == m_widget && event->type() == QEvent::ReadOnlyChange && !m_applying) {
        setFixed(m_widget->property("readOnly").toBool());
        applyReadOnly();
    }
    // The event is always passed on and never consumed here.
    return QObject::eventFilter(watched, event);
}

void FieldLink::write(const QVariant& value)
{
    Field* bound = field();
    if (!bound)
        return;
    // m_writing covers both edit() and setValue, since either can raise the dataset's change
    // signals.
    QScopedValueRollback guard(m_writing, true);
    m_source->edit();
    if (!editing())
        return; // autoEdit off: the value stays in the widget only
    bound->setValue(value);
}

bool FieldLink::writeShowingErrors(const QVariant& value)
{
    // When guarded reports a failure, the widget is told to show the field's stored value again.
    if (Application::guarded([&] { write(value); }))
        return true;
    emit valueChanged();
    return false;
}
