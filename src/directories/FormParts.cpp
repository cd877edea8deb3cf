/*
 * Small builders shared by the directory forms: plain and pick buttons, a dataset navigator, a
 * panel showing parent records, data-bound editors sized in characters, code-with-lookup fields,
 * radio groups and a refresh command. Widgets bind either to the form's source() or to a new
 * DataSource over a dataset taken from a getter. requireDataset turns a missing getter or dataset
 * into a DbError that names the form.
 */
#include "directories/FormParts.h"

#include "directories/DirectoryForms.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/DbText.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace FormParts {

// Throws when the getter is empty or returns null. The message names the form so the failure can
// be traced to it.
Dataset* requireDataset(const DatasetGetter& getter, const QString& form)
{
    Dataset* dataset = getter ? getter() : nullptr;
    if (!dataset)
        throw DbError(QStringLiteral("Набір даних форми %1 недоступний.").arg(form));
    return dataset;
}

QPushButton* plainButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // Neither default nor auto-default, so pressing Enter in the form does not press this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Adds four move actions to the bar. rows() is called on every trigger, so the dataset is looked
// up at that moment rather than when the bar is built.
QList<QAction*> navigator(QWidget* owner, QToolBar* bar, std::function<Dataset&()> rows)
{
    struct Move
    {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (Dataset::*step)();
    };
    static const Move moves[] = {
        {"DBNavigatorFirst", "Перший запис", QStyle::SP_MediaSkipBackward, &Dataset::First},
        {"DBNavigatorPrior", "Попередній запис", QStyle::SP_MediaSeekBackward, &Dataset::Prior},
        {"DBNavigatorNext", "Наступний запис", QStyle::SP_MediaSeekForward, &Dataset::Next},
        {"DBNavigatorLast", "Остання запис", QStyle::SP_MediaSkipForward, &Dataset::Last},
    };
    QList<QAction*> actions;
    for (const Move& move : moves) {
        auto* action = new QAction(owner->style()->standardIcon(move.icon),
                                   QString::fromUtf8(move.hint), owner);
        action->setObjectName(QString::fromLatin1(move.name));
        const auto step = move.step;
        QObject::connect(action, &QAction::triggered, owner,
                         [rows, step] { Application::guarded([&] { (rows().*step)(); }); });
        bar->addAction(action);
        actions.append(action);
    }
    return actions;
}

QWidget* parentPanel(const QList<ParentBox>& boxes, const QString& form)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ParentPanel"));
    auto* rows = new QFormLayout(panel);
    rows->setContentsMargins(6, 4, 6, 4);
    for (const ParentBox& box : boxes) {
        // Each box gets its own DataSource over its parent dataset, owned by the panel.
        auto* source = new DataSource(requireDataset(box.dataset, form), panel);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < box.fields.size(); ++i) {
            auto* view = new DbText;
            view->setObjectName(QStringLiteral("Parent_") + box.fields[i]);
            view->setDataSource(source);
            view->setDataField(box.fields[i]);
            const bool last = i == box.fields.size() - 1;
            // Every field but the last is fixed at seven digits plus 12 pixels; the last one takes
            // the remaining width. With an 8-pixel digit that is 68 pixels.
            if (!last)
                view->setFixedWidth(view->fontMetrics().horizontalAdvance(u'0') * 7 + 12);
            row->addWidget(view, last ? 1 : 0);
        }
        // The pick button is added only when the box has a pick function; its call is wrapped in
        // Application::guarded.
        if (box.pick) {
            auto* button = new QToolButton;
            button->setObjectName(QStringLiteral("ParentPick"));
            button->setText(QStringLiteral("..."));
            button->setToolTip(box.pickHint);
            const auto pick = box.pick;
            QObject::connect(button, &QToolButton::clicked, panel,
                             [pick] { Application::guarded([&] { pick(); }); });
            row->addWidget(button);
        }
        rows->addRow(box.label, row);
    }
    return panel;
}

QWidget* editor(DirectoryEditForm& form, const QString& field, FieldWidget widget, int chars)
{
    QWidget* created = form.createEditor(Fields::make(field, {}, widget));
    // A chars value of 0 or less keeps the width the form gave the editor.
    if (chars > 0)
        narrow(created, chars);
    return created;
}

DbEdit* lineEdit(DirectoryEditForm& form, const QString& field, int chars)
{
    return static_cast<DbEdit*>(editor(form, field, FieldWidget::Line, chars));
}

void narrow(QWidget* widget, int chars)
{
    widget->setMinimumWidth(0);
    // The width is the advance of '0' times chars, plus 14. For example, 12 chars with an 8-pixel
    // digit gives 110 pixels.
    widget->setFixedWidth(widget->fontMetrics().horizontalAdvance(u'0') * chars + 14);
}

QPushButton* pickButton(const QString& name, const QString& hint)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    narrowButton(button);
    return button;
}

void narrowButton(QPushButton* button)
{
    // Four dots' width plus 16 pixels, enough for the "..." caption with its margins.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
}

QLineEdit* nameBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// A six-digit code box and a lookup list, both bound to the same field of the form's source. The
// list's rows come from lookup.dataset, and the list stretches to fill the row.
QWidget* codeAndList(DirectoryEditForm& form, const QString& field, const FieldLookup& lookup)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* code = new DbEdit;
    code->setObjectName(QStringLiteral("Code_") + field);
    code->setDataSource(form.source());
    code->setDataField(field);
    narrow(code, 6);
    auto* list = new DbLookupComboBox;
    list->setObjectName(QStringLiteral("Lk_") + field);
    list->setListSource(
        new DataSource(requireDataset(lookup.dataset, form.description().className), list));
    list->setKeyField(lookup.keyField);
    list->setListField(lookup.listField);
    list->setDataSource(form.source());
    list->setDataField(field);
    list->setMaxVisibleItems(20);
    row->addWidget(code);
    row->addWidget(list, 1);
    return box;
}

EditField codeField(const QString& field, const QString& label, const FieldLookup& lookup,
                    const QString& listClass, const QString& hint, const QString& mode)
{
    EditField picked;
    picked.field = field;
    picked.label = label;
    picked.widget = FieldWidget::Custom;
    // The widget is built later by the form through this lambda. It captures lookup by value so it
    // outlives the call.
    picked.build = [lookup](DirectoryEditForm& form, const EditField& self) {
        return codeAndList(form, self.field, lookup);
    };
    picked.button = DirectoryForms::picker(listClass, lookup.dataset, lookup.keyField,
                                           QStringLiteral("..."), hint, mode);
    return picked;
}

QList<QWidget*> pickedCode(DirectoryEditForm& form, const QString& field, const FieldLookup& lookup,
                           const QString& listClass, const QString& hint, const QString& mode)
{
    // The label is left empty because the caller's addRow supplies it. The result is the editor
    // followed by its narrowed pick button.
    const EditField picked = codeField(field, QString(), lookup, listClass, hint, mode);
    QPushButton* button = form.createButton(picked);
    narrowButton(button);
    return {form.createEditor(picked), button};
}

QWidget* radioGroup(DirectoryEditForm& form, const QString& field, QList<RadioChoice> choices)
{
    // One column per button: side by side rather than one under another.
    const int columns = int(choices.size());
    auto* group = new DbRadioGroup(QString(), std::move(choices), columns);
    group->setDataSource(form.source());
    group->setDataField(field);
    return group;
}

ListCommand refreshCommand(const QString& keyField)
{
    ListCommand command;
    command.name = QStringLiteral("tbSave");
    command.caption = command.hint = QStringLiteral("Зберегти");
    command.place = CommandPlace::ToolBar;
    // Remembers the key of the current row, closes and reopens the dataset, then locates that key
    // again. For example, a current ID_Firm of 42 is sought again after reopening. When the
    // dataset is closed or empty, the key is null and no locate is made.
    command.run = [keyField](DirectoryListForm& list) {
        Dataset& rows = list.dataset();
        const QVariant key =
            rows.Active() && !rows.IsEmpty() ? rows.FieldByName(keyField).Value() : QVariant();
        rows.Close();
        rows.Open();
        if (!key.isNull())
            rows.Locate(keyField, key);
    };
    return command;
}

} // namespace FormParts
