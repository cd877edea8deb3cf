#pragma once

#include "directories/DirectoryEditForm.h"
#include "directories/DirectoryListForm.h"

// Every directory form keeps its class name from the firm's program as its
// id. A description becomes a form class of its own, so that the form
// registry keeps one instance per directory:
//
//     ListDescription typeDocList();               // the description
//     using TListTypeDoc = ListForm<&typeDocList>; // the form class
//     FormRegistry::registerName<TListTypeDoc>(QStringLiteral("TListTypeDoc"));
//
// Code of this folder reaches a form by its class (FormRegistry::get<TListTypeDoc>()),
// code above it (the main window) by its name (FormRegistry::byName("TListTypeDoc")).
template <ListDescription (*Describe)()> class ListForm : public DirectoryListForm
{
public:
    ListForm() : DirectoryListForm(Describe()) {}
};

template <EditDescription (*Describe)()> class EditForm : public DirectoryEditForm
{
public:
    EditForm() : DirectoryEditForm(Describe()) {}
};

class Dataset;

namespace DirectoryForms {

// Opens a form by class name as every caller does: creates it on first use,
// writes the mode into its Hint (an empty mode writes nothing), shows it
// modally and returns the answer it left in its Hint. A form already on
// screen is not shown again: its Hint is returned as it stands.
QString show(const QString& className, const QString& mode);

// The picking rule of an edit form: shows the list `listClass` with `mode`;
// on "Ok" puts `target` into edit state when it is in neither insert nor
// edit state and copies `sourceField` of the current row of `source` into
// `targetField`. True when a row was picked. Only the shared dataset's
// current row carries the key between the forms.
bool pick(const QString& listClass, const QString& mode, Dataset& source,
          const QString& sourceField, Dataset& target, const QString& targetField);

// Posts the pending row; when the post fails the row is cancelled (nothing
// stays pending) and the error goes on.
void postOrCancel(Dataset& dataset);

// A button beside an edit form's field that picks its value from a list
// (see pick); `source` is the list's dataset.
FieldButton picker(const QString& listClass, DatasetGetter source, const QString& sourceField,
                   const QString& caption, const QString& hint = {},
                   const QString& mode = FormHint::Select);

} // namespace DirectoryForms

// Registers every form of this folder under its class name and links the
// geography lists to the reference data module's address-code picker;
// called once at start-up.
void registerDirectoryForms();
