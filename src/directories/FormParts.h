#pragma once

#include "directories/DirectoryDescription.h"

#include <functional>

class DbEdit;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;

// What the list and edit forms share of their descriptions: the dataset a
// getter gives, and the panel of parents' codes and names.
namespace FormParts {

// The dataset of a getter; throws when it has none (the data module is not there).
Dataset* requireDataset(const DatasetGetter& getter, const QString& form);

// A push button that Enter in a box does not press.
QPushButton* plainButton(const QString& name, const QString& caption);

// The navigator of a tool bar: first, prior, next and last row of the rows
// `rows` gives when a button is pressed; the actions belong to `owner`.
QList<QAction*> navigator(QWidget* owner, QToolBar* bar, std::function<Dataset&()> rows);

// One row per box: its label, then a read-only box per field.
QWidget* parentPanel(const QList<ParentBox>& boxes, const QString& form);

// --- pieces of the editors with a layout of their own ---

// The bound widget of a field of the form (see DirectoryEditForm::createEditor);
// `chars` > 0 makes it as wide as that many digits.
QWidget* editor(DirectoryEditForm& form, const QString& field,
                FieldWidget widget = FieldWidget::Line, int chars = 0);
DbEdit* lineEdit(DirectoryEditForm& form, const QString& field, int chars = 0);
// Fixes a widget's width to that many digits.
void narrow(QWidget* widget, int chars);
// A button "..." with its tip, never the form's default button.
QPushButton* pickButton(const QString& name, const QString& hint);
// Makes a button as narrow as a "..." button.
void narrowButton(QPushButton* button);
// A read-only box for a text no field holds (a name looked up).
QLineEdit* nameBox(const QString& name);

// A reference field as a code box ("Code_" + field) beside a drop-down list
// of the referenced rows ("Lk_" + field), both bound to the field.
QWidget* codeAndList(DirectoryEditForm& form, const QString& field, const FieldLookup& lookup);
// A field of an editor's description shown as such a box and list, with the
// button that picks the code from the list form `listClass` (see below).
EditField codeField(const QString& field, const QString& label, const FieldLookup& lookup,
                    const QString& listClass, const QString& hint,
                    const QString& mode = FormHint::Select);
// The same with the button that picks the code from the list form
// `listClass` opened with `mode`, copying its `sourceField`; for the own
// layouts of editors (the box and the button, side by side).
QList<QWidget*> pickedCode(DirectoryEditForm& form, const QString& field, const FieldLookup& lookup,
                           const QString& listClass, const QString& hint,
                           const QString& mode = FormHint::Select);

// A radio group bound to a field, one button per stored code, side by side.
QWidget* radioGroup(DirectoryEditForm& form, const QString& field, QList<RadioChoice> choices);

// --- list commands ---

// "Зберегти" of the persons and firms lists: reads the rows again and makes
// the row of the remembered key current again.
ListCommand refreshCommand(const QString& keyField);

} // namespace FormParts
