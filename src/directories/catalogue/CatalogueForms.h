#pragma once

#include "directories/DirectoryForms.h"

#include "data/Data2.h"
#include "data/Data4.h"

// What the price catalogue's lists and editors share: every list closes on
// Esc, opens its editor at once when empty without clearing the caller's
// mode, changes the row on a double-click unless opened to pick one, and
// answers "Cancel" unless a row was picked; every editor cancels a row
// closed unsaved and answers "Cancel".
namespace CatalogueForms {

// The getter of a dataset of the catalogue data module.
template <Dataset* TDM4::*Member> DatasetGetter dm4()
{
    return [] { return DM4() ? DM4()->*Member : nullptr; };
}
template <Dataset* TDM2::*Member> DatasetGetter dm2()
{
    return [] { return DM2() ? DM2()->*Member : nullptr; };
}

ListDescription list(const QString& className, const QString& caption, DatasetGetter dataset,
                     QList<ListColumn> columns, const QString& deletePrefix, const QString& editor);

EditDescription edit(const QString& className, const QString& newCaption,
                     const QString& editCaption, DatasetGetter dataset, QList<EditField> fields,
                     QStringList required, const QString& message);

// A position column shown with three digits, centred.
ListColumn numberColumn(const QString& displayFormat = QStringLiteral("000"));

// A tool button and menu item that opens a list by name without a mode,
// doing nothing while the list it stands in is empty.
ListCommand openDetail(const QString& name, const QString& caption, const QString& list);

} // namespace CatalogueForms
