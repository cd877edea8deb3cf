/*
 * Builds and runs the edit form of one directory row from an EditDescription: the constructor
 * resolves the shared dataset, wraps it in a DataSource and lays out the parent panel, the field
 * rows (or the description's own layout), the two buttons and a status bar. Each field widget is
 * bound to the form's DataSource and recorded by lower-case field name, so editorOf and buttonOf
 * can find it later. FormShow opens the row according to Hint and focuses the chosen editor.
 * SpeedButton1Click checks and saves, SpeedButton2Click cancels, and FormClose settles any row
 * still pending by the description's close rule.
 */
#include "directories/DirectoryEditForm.h"

#include "directories/FormParts.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbText.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// A bound widget shows and edits the field of the form's record.
template <class Widget> Widget* bound(Widget* widget, DataSource* source, const QString& field)
{
    // The source is set before the field, so the widget knows which dataset the field name belongs
    // to.
    widget->setDataSource(source);
    widget->setDataField(field);
    return widget;
}

bool pending(const Dataset& dataset)
{
    // Insert and Edit are the only states with an unsaved row, so cancelPending and ensureEditing
    // both use this test.
    return dataset.State() == DatasetState::Insert || dataset.State() == DatasetState::Edit;
}

// Text counts as filled when its trimmed value is not empty; any other value when it is not 0.
bool filled(const Field& field)
{
    if (field.IsText())
        return !field.AsString().trimmed().isEmpty();
    // Dates count as filled whenever they are not null, even when the value is the zero date.
    if (field.DataType() == FieldType::DateTime)
        return !field.IsNull();
    if (field.DataType() == FieldType::Float)
        return field.AsFloat() != 0.0;
    // Every remaining type is read as an integer, so a boolean false or a count of 0 counts as
    // unfilled in the same way as a missing value.
    return field.AsLargeInt() != 0;
}

using FormParts::plainButton;

} // namespace

DirectoryEditForm::DirectoryEditForm(EditDescription description, QWidget* parent)
    : TForm(parent), m_description(std::move(description)),
      m_dataset(FormParts::requireDataset(m_description.dataset, m_description.className)),
      m_source(new DataSource(m_dataset, this))
{
    const QString& className = m_description.className;
    // The leading T is dropped from the class name, so "TEdCity" gives the object name "EdCity"; a
    // name without a T is used as it stands.
    setObjectName(className.startsWith(u'T') ? className.mid(1) : className);
    setWindowTitle(m_description.editCaption);
    // build runs last because it reads m_description and binds widgets to m_source, and both are
    // set in the initializer list.
    build();
}

// --- building ------------------------------------------------------------------------

void DirectoryEditForm::build()
{
    auto* layout = new QVBoxLayout(this);
    // The parent panel goes above the fields only when the description names parent datasets.
    if (!m_description.parents.isEmpty())
        layout->addWidget(FormParts::parentPanel(m_description.parents, m_description.className));
    if (m_description.layout) {
        // FieldGrid stays null in this case, so addRow and addWideRow rely on the grid that
        // fieldRows builds and apply only to forms without a layout of their own.
        FieldGrid = nullptr;
        // The description's own layout takes stretch factor 1, so it gets the spare height; the
        // default field grid does not take it.
        layout->addWidget(m_description.layout(*this), 1);
    } else {
        layout->addLayout(fieldRows());
    }
    // The stretch pushes the button panel and the status bar to the bottom when the form is taller
    // than its fields.
    layout->addStretch();

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    SpeedButton1 = plainButton(QStringLiteral("SpeedButton1"), QStringLiteral("Зберегти"));
    SpeedButton2 = plainButton(QStringLiteral("SpeedButton2"), QStringLiteral("Відмінити"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addWidget(panel);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // Both buttons call their handler through Application::guarded, so a handler that throws does
    // not unwind through the Qt signal.
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton2Click(); }); });
    setMinimumWidth(560);
}

// One row per field: its label, its box, then its pick button and note.
QGridLayout* DirectoryEditForm::fieldRows()
{
    FieldGrid = new QGridLayout;
    for (const EditField& field : m_description.fields) {
        QWidget* editor = createEditor(field);
        // The next free row is read from the grid each time, because a memo note below its box
        // takes an extra row. For example, a memo at row 2 with a note puts the note at row 3, and
        // the next field then starts at row 4.
        const int row = FieldGrid->rowCount();
        // A radio group gets no label here; it shows field.label as its own title, as the
        // DbRadioGroup constructor below receives it.
        if (field.widget != FieldWidget::Radio) { // a radio group carries its own title
            auto* label = new QLabel(field.label);
            label->setBuddy(editor);
            FieldGrid->addWidget(label, row, 0);
        }
        FieldGrid->addWidget(editor, row, 1);
        auto* extras = new QHBoxLayout;
        // A pick button is added only when the field has a run action; its caption alone does not
        // create one.
        if (field.button.run)
            extras->addWidget(createButton(field));
        // A memo's note goes under it; another box's after it.
        const bool noteBelow = field.widget == FieldWidget::Memo && !field.note.isEmpty();
        if (!field.note.isEmpty() && !noteBelow)
            extras->addWidget(new QLabel(field.note));
        extras->addStretch();
        // Column 2 holds the button and the inline note, with a stretch after them so they stay
        // packed to the left.
        FieldGrid->addLayout(extras, row, 2);
        if (noteBelow)
            FieldGrid->addWidget(new QLabel(field.note), row + 1, 1);
    }
    // Only the editor column stretches, so labels and extras keep their natural widths.
    FieldGrid->setColumnStretch(1, 1);
    return FieldGrid;
}

QWidget* DirectoryEditForm::createEditor(const EditField& field)
{
    QWidget* widget = nullptr;
    switch (field.widget) {
    case FieldWidget::Line:
        widget = bound(new DbEdit, m_source, field.field);
        break;
    case FieldWidget::Memo: {
        auto* memo = bound(new DbMemo, m_source, field.field);
        // The memo's height is four text lines plus 10 pixels of frame; with a font height of 13
        // that is 13*4+10 = 62 pixels.
        memo->setFixedHeight(memo->fontMetrics().height() * 4 + 10);
        widget = memo;
        break;
    }
    case FieldWidget::Date:
        widget = bound(new DbDateEdit, m_source, field.field);
        break;
    case FieldWidget::ReadOnly:
        widget = bound(new DbText, m_source, field.field);
        break;
    case FieldWidget::Lookup: {
        auto* combo = new DbLookupComboBox;
        // The list's DataSource is parented to the combo, so it is destroyed together with the
        // combo. requireDataset is given the form's class name for its error report.
        combo->setListSource(new DataSource(
            FormParts::requireDataset(field.lookup.dataset, m_description.className), combo));
        combo->setKeyField(field.lookup.keyField);
        combo->setListField(field.lookup.listField);
        widget = bound(combo, m_source, field.field);
        break;
    }
    case FieldWidget::Radio:
        widget = bound(new DbRadioGroup(field.label, field.choices, field.columns), m_source,
                       field.field);
        break;
    case FieldWidget::Combo: {
        auto* combo = new DbComboBox;
        combo->setItems(field.items);
        widget = bound(combo, m_source, field.field);
        break;
    }
    case FieldWidget::Custom:
        // A custom field builds its widget through its own build hook and gets the same object
        // name, minimum width and registration as the built-in kinds.
        widget = field.build(*this, field);
        break;
    }
    widget->setObjectName(QStringLiteral("Ed_") + field.field);
    // Date boxes get a narrow minimum of 110 pixels, radio groups keep their own size, and every
    // other editor gets 260 pixels.
    if (field.widget == FieldWidget::Date)
        widget->setMinimumWidth(110);
    else if (field.widget != FieldWidget::Radio)
        widget->setMinimumWidth(260);
    addEditor(field.field, widget);
    return widget;
}

QPushButton* DirectoryEditForm::createButton(const EditField& field)
{
    // A second call for the same field returns the first button, so a custom layout and fieldRows
    // never create two buttons for one field.
    if (QPushButton* built = buttonOf(field.field))
        return built;
    auto* button = plainButton(QStringLiteral("Pick_") + field.field, field.button.caption);
    // The tooltip falls back to the caption when no hint is given.
    button->setToolTip(field.button.hint.isEmpty() ? field.button.caption : field.button.hint);
    // The field is captured by copy, so the handler receives its own EditField when it runs.
    connect(button, &QPushButton::clicked, this,
            [this, field] { Application::guarded([&] { field.button.run(*this, field); }); });
    m_buttons.insert(field.field.toLower(), button);
    return button;
}

void DirectoryEditForm::addEditor(const QString& field, QWidget* editor)
{
    // A second editor for the same field replaces the first in the lookup.
    m_editors.insert(field.toLower(), editor);
}

QLabel* DirectoryEditForm::addRow(const QString& label, const QList<QWidget*>& widgets)
{
    const int row = FieldGrid->rowCount();
    auto* line = new QHBoxLayout;
    for (QWidget* widget : widgets)
        line->addWidget(widget, widget->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed ||
                                        qobject_cast<QLabel*>(widget) ||
                                        qobject_cast<QAbstractButton*>(widget)
                                    ? 0
                                    : 1);
    auto* caption = new QLabel(label);
    if (!widgets.isEmpty())
        caption->setBuddy(widgets.first());
    FieldGrid->addWidget(caption, row, 0);
    // The widgets span columns 1 and 2, which covers both the editor column and the extras column.
    FieldGrid->addLayout(line, row, 1, 1, 2);
    return caption;
}

void DirectoryEditForm::addWideRow(QWidget* widget)
{
    // The widget spans all three columns of a new row at the bottom of the grid.
    FieldGrid->addWidget(widget, FieldGrid->rowCount(), 0, 1, 3);
}

// --- showing and closing -------------------------------------------------------------

void DirectoryEditForm::FormShow()
{
    if (m_description.opensRow) {
        // The form opens the row itself only when opensRow is set: New appends and then runs
        // onNewRow on the fresh row, and Edit starts editing only when there is a row to edit.
        if (Hint == FormHint::New) {
            m_dataset->Append();
            if (m_description.onNewRow)
                m_description.onNewRow(*m_dataset);
        } else if (Hint == FormHint::Edit && !m_dataset->IsEmpty()) {
            m_dataset->Edit();
        }
    }
    // Any Hint other than New or Edit keeps the current title.
    if (Hint == FormHint::New)
        setWindowTitle(m_description.newCaption);
    else if (Hint == FormHint::Edit)
        setWindowTitle(m_description.editCaption);
    // An empty focusField falls back to the first described field. A name with no editor finds
    // nothing, so no widget takes focus.
    const QString focus = m_description.focusField.isEmpty() && !m_description.fields.isEmpty()
                              ? m_description.fields.first().field
                              : m_description.focusField;
    if (QWidget* first = editorOf(focus))
        first->setFocus();
    if (m_description.onShow)
        m_description.onShow(*this);
}

void DirectoryEditForm::cancelPending()
{
    // Cancel is called only when a row is pending, so closing after a successful post does nothing
    // to the dataset.
    if (pending(*m_dataset))
        m_dataset->Cancel();
}

void DirectoryEditForm::FormClose()
{
    switch (m_description.closeRule) {
    case EditCloseRule::None:
        // None cancels any pending row but leaves Hint as the form set it.
        cancelPending();
        break;
    case EditCloseRule::CancelUnanswered:
        // Only an unanswered close, such as closing the window while Hint still reads New or Edit,
        // is cancelled and answered Cancel; an Ok or Cancel already given stands.
        if (Hint != FormHint::Ok && Hint != FormHint::Cancel) {
            cancelPending();
            Hint = FormHint::Cancel;
        }
        break;
    case EditCloseRule::AlwaysCancel:
        cancelPending();
        // AlwaysCancel reports Cancel even after a save. Once a row has been posted it is no
        // longer pending, so only the answer changes.
        Hint = FormHint::Cancel;
        break;
    }
}

// --- commands ------------------------------------------------------------------------

void DirectoryEditForm::ensureEditing()
{
    // A row already in Insert stays in Insert instead of being switched to Edit.
    if (!pending(*m_dataset))
        m_dataset->Edit();
}

QString DirectoryEditForm::firstUnfilled() const
{
    for (const QString& name : m_description.required) {
        const Field* field = m_dataset->FindField(name);
        // A required name that the dataset does not have counts as unfilled and is returned as
        // well.
        if (!field || !filled(*field))
            return name;
    }
    return QString();
}

// A value still being typed goes into its field first.
void DirectoryEditForm::writePendingTyping()
{
    // Typed date texts are read first, and then every DbEdit on the form writes its text into its
    // field, so the checks that follow see what is on screen.
    DateBox::readTypedTexts(this);
    for (DbEdit* edit : findChildren<DbEdit*>())
        edit->updateRecord();
}

void DirectoryEditForm::SpeedButton1Click()
{
    // A box that refused its text keeps the form open with nothing written.
    if (DbEdit::refusedIn(*this))
        return; // the box that refused its text has said why
    writePendingTyping();
    // A missing required field or a failed valid hook shows requiredMessage and returns, which
    // leaves the row pending and the form open.
    if (!firstUnfilled().isEmpty() || (m_description.valid && !m_description.valid(*this))) {
        Dialogs::current().error(m_description.requiredMessage);
        return;
    }
    if (m_description.beforePost)
        m_description.beforePost(*this);
    // In Refresh mode the dataset is refreshed instead of posted; otherwise Post runs only when a
    // row is pending.
    if (m_description.save == SaveMode::Refresh)
        m_dataset->Refresh();
    else if (pending(*m_dataset))
        m_dataset->Post();
    if (m_description.afterSave)
        m_description.afterSave(*this);
    // Hint becomes Ok only after every step has returned, so a Post that throws leaves the form
    // open and unanswered.
    Hint = FormHint::Ok;
    done(mrOk);
}

void DirectoryEditForm::SpeedButton2Click()
{
    // Hint is set before the form closes, so a CancelUnanswered close rule sees the form as
    // already answered.
    Hint = FormHint::Cancel;
    cancelPending();
    done(mrCancel);
}
