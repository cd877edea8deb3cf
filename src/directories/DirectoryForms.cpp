/*
 * Opens directory forms by class name and copies a picked key from a list into an edit form's row.
 * pick and picker build on show, and postOrCancel keeps no row pending after a failed post.
 */
#include "directories/DirectoryForms.h"

#include "platform/db/Dataset.h"
#include "platform/text/AppError.h"

namespace DirectoryForms {

QString show(const QString& className, const QString& mode)
{
    TForm* form = FormRegistry::byName(className);
    // An unregistered class name is reported as an error instead of returning an answer.
    if (!form)
        throw AppError(QStringLiteral("Форму %1 не знайдено.").arg(className));
    // A form already on screen is not shown modally a second time; the caller reads its current
    // answer.
    if (form->isVisible())
        return form->Hint;
    if (!mode.isEmpty())
        form->Hint = mode;
    form->ShowModal();
    return form->Hint;
}

bool pick(const QString& listClass, const QString& mode, Dataset& source,
          const QString& sourceField, Dataset& target, const QString& targetField)
{
    if (show(listClass, mode) != FormHint::Ok)
        return false;
    // The key is read from the source's current row after the list has closed, so it is the row
    // the user left selected.
    const QVariant key = source.FieldByName(sourceField).Value();
    if (target.State() != DatasetState::Insert && target.State() != DatasetState::Edit)
        target.Edit();
    target.FieldByName(targetField).setValue(key);
    return true;
}

void postOrCancel(Dataset& dataset)
{
    try {
        dataset.Post();
    } catch (...) {
        // The cancel runs inside whileFailing, and then the original error is thrown again, so the
        // caller still sees why the post failed.
        whileFailing("cancelling a record not saved", [&dataset] { dataset.Cancel(); });
        throw;
    }
}

FieldButton picker(const QString& listClass, DatasetGetter source, const QString& sourceField,
                   const QString& caption, const QString& hint, const QString& mode)
{
    FieldButton button;
    button.caption = caption;
    button.hint = hint;
    // The field the button sits beside is the one it fills.
    button.run = [listClass, source, sourceField, mode](DirectoryEditForm& form,
                                                        const EditField& field) {
        // The list's dataset is fetched through the getter each time the button is pressed, not
        // when the button is built, and its value goes into the field the button belongs to.
        pick(listClass, mode, *source(), sourceField, form.dataset(), field.field);
    };
    return button;
}

} // namespace DirectoryForms
