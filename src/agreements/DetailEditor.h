#pragma once

#include "platform/ui/TForm.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class DataSource;
class DateBox;
class Dataset;
class DbEdit;
class Field;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;

// A date picker with a check box: a clear box means no date. It shows the
// field's date (today for none) and is enabled only while the box is ticked.
class CheckedDate : public QWidget
{
    Q_OBJECT
public:
    CheckedDate(const QString& name, const QString& caption, QWidget* parent = nullptr);
    void showField(const Field& field);
    // The picked date when ticked, Null otherwise.
    void writeField(Field& field) const;
    QCheckBox* check;
    DateBox* picker;
};

// The edit form of one row that belongs to an agreement: the caller or the
// form itself puts the shared dataset into insert or edit state, the form's
// caption follows the mode in Hint, "Зберегти" writes what is being typed,
// runs the form's save and answers "Ok"; "Відмінити" answers "Cancel", and
// closing any other way cancels the pending row and answers "Cancel".
class DetailEditor : public TForm
{
    Q_OBJECT
public:
    struct Setup
    {
        QString newCaption;
        QString editCaption;
        std::function<Dataset*()> rows;
        bool opensRow = false; // appends ("New") or edits ("Edit") the row itself
    };
    explicit DetailEditor(Setup setup, QWidget* parent = nullptr);

    Dataset& rows() const;
    bool editing() const;

    void SpeedButton1Click(); // "Зберегти"
    void SpeedButton2Click(); // "Відмінити"

    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;

protected:
    // FormShow runs after the caption and the row state are set; FormClose
    // after the pending row was cancelled on a close without an answer.
    // Checks and writes the row; false keeps the form open.
    virtual bool save() = 0;

    void beforeFormShow() override;
    void beforeFormClose() override;
    Dataset* editedDataset() const override;
    // Text still being typed reaches its field.
    void commitPendingEdits();
    // Puts the row into edit state when it is in neither insert nor edit state.
    void ensureEditing();
    // The firm's staff shown to pick the person of `field`; true when one was
    // picked, the row then being edited and holding the person's key.
    bool pickStaffFor(int firm, const char* field);

    // The grid of the fields and helpers that fill it.
    QGridLayout* body() const { return m_body; }
    int nextRow() const;
    void addRow(const QString& caption, QWidget* widget, QWidget* after = nullptr);
    DbEdit* addEdit(const QString& caption, const char* name, const QString& field,
                    DataSource* source);
    CheckedDate* addDate(const QString& caption, const char* name);
    void addStamps(DataSource* source);
    // Adds a button to the bar at the bottom, before "Зберегти".
    QPushButton* addBarButton(const char* name, const QString& text);

private:
    Setup m_setup;
    QGridLayout* m_body;
    class QHBoxLayout* m_bar;
};

namespace DetailParts {

// A small button beside a field that opens a list to pick from; it takes no
// focus, so the typing stays in the field.
QPushButton* pickButton(QWidget* parent, const char* name, const QString& hint,
                        const QString& text = QStringLiteral("…"));

// Fills a drop-down list of staff surnames of the firm (an empty first
// item) and selects the surname of the person, or else the surname the list
// showed before; nothing when it is not among them.
void fillStaffList(QComboBox* list, int firm, int person);
// The staff member of the firm the list names; Null when none is chosen, 0
// when no staff member has that surname.
QVariant staffKey(const QComboBox* list, int firm);
// The staff list of the firm shown to pick from, on the person at first; the
// picked person's key, nothing when the list was left without a pick.
std::optional<QVariant> pickStaff(int firm, const QVariant& person);
// The persons list shown to pick from, on the person at first; the picked
// person's key (QbPeople stays on the row), nothing without a pick.
std::optional<QVariant> pickPerson(const QVariant& person);
// The first column of each row of a bound query.
QStringList listFromSql(const QString& sql, const QVariantList& binds = {});
// Sets the items of an editable combo box and shows `text` in it, no item chosen.
void setItemsShowing(QComboBox* box, const QStringList& items, const QString& text);
// Sets the items of an editable combo box keeping its text.
void setItemsKeepingText(QComboBox* box, const QStringList& items);

} // namespace DetailParts
