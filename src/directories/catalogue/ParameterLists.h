#pragma once

#include "directories/DirectoryForms.h"

// The parameter kinds shared by all collections and the parameters of a
// subsection: which kinds it asks for and which column of its value table
// (or which cost) each one feeds.

// Value formats of a kind, in the order the editor offers them, with the
// codes stored in TypeParameter.ID_TypeValue.
const QList<RadioChoice>& valueFormatChoices();
// Value-table columns of a section parameter, in the order the editor
// offers them, with the codes stored in ServiceParam.ID_TypeValue: the
// codes are not in caption order, and the estimate reads exactly these.
const QList<RadioChoice>& tableColumnChoices();

ListDescription typeParameterList(); // TListTypeParameter
EditDescription typeParameterEdit(); // TNewTypeParameter
ListDescription srvParamList();      // TListSrvParam
EditDescription srvParamEdit();      // TNewSrvParam

using TListTypeParameter = ListForm<&typeParameterList>;
using TNewTypeParameter = EditForm<&typeParameterEdit>;
using TListSrvParam = ListForm<&srvParamList>;
using TNewSrvParam = EditForm<&srvParamEdit>;

// The kind field of an editor (a parameter's, or a note condition's): a list
// of the kinds' names with the button that picks one from the kinds list,
// opened on the kind the row has.
EditField parameterKindField(const QString& field, const QString& label);

void registerParameterLists();
