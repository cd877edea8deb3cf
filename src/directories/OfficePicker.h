#pragma once

#include "directories/DirectoryDescription.h"

// The office (a firm) and the people of a territory in the geography edit
// forms: beside the key a read-only box with the name, and a button picking
// from the firm list or from the office's staff. The names come from the
// journal module's look-ups; a person's name only when the office is found.
namespace OfficePicker {

// The office in `field`; picking it also sets `head` (when given) to the
// firm's first employee, or clears it when the firm has no staff. `levelKey`
// is the edited level's key: when it moved while the list was open, the
// hierarchy's position is restored.
EditField office(const QString& field, const QString& label, const QString& head,
                 const QString& levelKey);

// A person picked from the staff of the office in `officeField`.
EditField person(const QString& field, const QString& label, const QString& officeField,
                 const QString& levelKey);

} // namespace OfficePicker
