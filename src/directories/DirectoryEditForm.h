#pragma once

#include "directories/DirectoryDescription.h"
#include "platform/ui/TForm.h"

#include <QHash>

class DataSource;
class QGridLayout;
class QLabel;
class QPushButton;
class QStatusBar;

// The edit form of a directory: the boxes of the row's fields with their
// labels (and pick buttons), "Зберегти" and "Відмінити" at the bottom. The
// caller puts the shared dataset into insert or edit state (unless the
// description's opensRow makes the form do it), writes "New" or "Edit" into
// Hint and shows it; the form answers "Ok" after a save and "Cancel" after
// "Відмінити". A save that fails (a required field, a refused post) keeps the
// form open with the row pending.
class DirectoryEditForm : public TForm
{
    Q_OBJECT
public:
    explicit DirectoryEditForm(EditDescription description, QWidget* parent = nullptr);

    const EditDescription& description() const { return m_description; }
    Dataset& dataset() const { return *m_dataset; }
    DataSource* source() const { return m_source; }

    void SpeedButton1Click(); // "Зберегти"
    void SpeedButton2Click(); // "Відмінити"

    // The widget of a field (an edit box, a list, a custom widget); nullptr when none.
    QWidget* editorOf(const QString& field) const { return m_editors.value(field.toLower()); }
    // The pick button of a field; nullptr when none.
    QPushButton* buttonOf(const QString& field) const { return m_buttons.value(field.toLower()); }
    // Puts the dataset into edit state when it is in neither insert nor edit state.
    void ensureEditing();
    // The first required field that is not filled; empty when all are.
    QString firstUnfilled() const;
    // A value still being typed into a box goes into its field.
    void writePendingTyping();

    // --- building, for the editors with code or a layout of their own ---
    // The bound widget of a field as the description's fields get it (object
    // name "Ed_" + field), known to editorOf. Its label and pick button are
    // the caller's to place.
    QWidget* createEditor(const EditField& field);
    // The field's button (object name "Pick_" + field), known to buttonOf;
    // built on the first call, the same button after.
    QPushButton* createButton(const EditField& field);
    // Makes a widget of the form's own the editor of a field.
    void addEditor(const QString& field, QWidget* editor);
    // A row under the fields: a caption (returned), then the widgets side by side.
    QLabel* addRow(const QString& label, const QList<QWidget*>& widgets);
    // A row as wide as the fields and their captions.
    void addWideRow(QWidget* widget);

    // Captions, boxes and buttons, row by row; null when the description lays
    // the fields out itself (EditDescription::layout).
    QGridLayout* FieldGrid = nullptr;
    QPushButton* SpeedButton1; // "Зберегти"
    QPushButton* SpeedButton2; // "Відмінити"
    QStatusBar* StatusBar1;

protected:
    void FormShow() override;
    void FormClose() override;
    Dataset* editedDataset() const override { return m_dataset; }

private:
    void build();
    QGridLayout* fieldRows();
    void cancelPending();

    EditDescription m_description;
    Dataset* m_dataset;
    DataSource* m_source;
    QHash<QString, QWidget*> m_editors; // by lower-case field name
    QHash<QString, QPushButton*> m_buttons;
};
