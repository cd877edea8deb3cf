/*
 * Builds catalogue list and editor descriptions by copying the caller's parts and fixing the
 * shared behaviour flags, so callers add only what differs afterwards; it also makes the number
 * column and the commands that open detail lists.
 */
#include "directories/catalogue/CatalogueForms.h"

#include "platform/db/Dataset.h"

namespace CatalogueForms {

ListDescription list(const QString& className, const QString& caption, DatasetGetter dataset,
                     QList<ListColumn> columns, const QString& deletePrefix, const QString& editor)
{
    ListDescription d;
    d.className = className;
    d.caption = caption;
    d.dataset = std::move(dataset);
    d.columns = std::move(columns);
    d.deletion.prefix = deletePrefix;
    d.doubleClick = DoubleClick::SelectOrChange;
    d.clearHintOnShow = false;
    d.closeRule = ListCloseRule::CancelUnlessOk;
    d.escCloses = true;
    d.editor = editor;
    return d;
}

EditDescription edit(const QString& className, const QString& newCaption,
                     const QString& editCaption, DatasetGetter dataset, QList<EditField> fields,
                     QStringList required, const QString& message)
{
    EditDescription d;
    d.className = className;
    d.newCaption = newCaption;
    d.editCaption = editCaption;
    d.dataset = std::move(dataset);
    d.fields = std::move(fields);
    d.required = std::move(required);
    d.requiredMessage = message;
    d.closeRule = EditCloseRule::CancelUnanswered;
    return d;
}

ListColumn numberColumn(const QString& displayFormat)
{
    // With the default format "000", a number 7 is shown as 007.
    return {QStringLiteral("Number"), QStringLiteral("Номер"), displayFormat, 0, Qt::AlignCenter};
}

ListCommand openDetail(const QString& name, const QString& caption, const QString& list)
{
    ListCommand command;
    command.name = name;
    command.caption = caption;
    // The list name is captured by value because the command outlives this call; the check keeps
    // it from opening a detail list while the dataset is closed or has no row.
    command.run = [list](DirectoryListForm& form) {
        if (form.dataset().Active() && !form.dataset().IsEmpty())
            DirectoryForms::show(list, {});
    };
    return command;
}

} // namespace CatalogueForms
