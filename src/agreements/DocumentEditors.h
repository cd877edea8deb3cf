#pragma once

// What the payment-order and tax-invoice editors and their link editors share.

#include "platform/db/Dataset.h"
#include "platform/ui/TForm.h"

#include <QPointer>
#include <QString>

class DataSource;
class DbGrid;
class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;

namespace DocumentEditors {

inline bool pending(const Dataset& d)
{
    return d.State() == DatasetState::Insert || d.State() == DatasetState::Edit;
}

// "зв`язок" as the link editors spell it, with a grave accent: the stem and "яз".
QString linkWord(const QString& stem);
void refuse(const QString& text);
// The list registered under the class name, asked for a row; true when it
// answered "Ok" (the row is the current row of its dataset).
bool pickFrom(const QString& className);
// The kinds of person a payer or customer may be, as a list source the
// form owns; made anew when the reference module was created again.
DataSource* typeUsers(QPointer<DataSource>& kept, QObject* owner);
// Shows a link editor over the links: a new link, or the current one (none
// when there is no link).
void showLinkEditor(TForm& editor, Dataset& links, bool create);
// Deletes the current link once the user agrees; the question names the
// linked document (`partner`, "з угодами") by its number and date fields.
void deleteLink(Dataset& links, const QString& partner, const QString& numberField,
                const QString& dateField);
// The pop-up of a grid of links: "Створити", "Змінити" and "Видалити".
QMenu* linksMenu(DbGrid* grid, QAction*& create, QAction*& change, QAction*& remove);

} // namespace DocumentEditors

// A modal editor of the current record of a shared dataset that the caller
// has put into insert or edit state: "Зберегти" (also Ctrl+Enter) saves it and
// answers "Ok", "Відмінити" cancels it; closed any other way, a record still
// being edited is cancelled and the answer is "Cancel".
class RecordEditor : public TForm
{
    Q_OBJECT
public:
    QPushButton *SpeedButton1, *SpeedButton2;
    QAction* aSave;

    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    RecordEditor(const char* name, QWidget* parent);
    // The record edited; its dataset.
    virtual Dataset& record() const = 0;
    // Checks and posts the record; false (and a message shown) when it may not be saved.
    virtual bool save() = 0;
    void FormShow() override = 0;
    // The two buttons at the right of a row that starts with `left`.
    QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left = {});
    // The text being typed reaches its field: the focus leaves the box and
    // comes back. False when a box keeps a text its field refused (the box
    // has said why); throws for a waiting text no box has refused yet.
    bool commitTyping();
    // The caption for "New" or "Edit".
    void setCaption(const QString& whenNew, const QString& whenEdit);
    // The caption of a link editor: a new or a changed link with `partner`.
    void setLinkCaption(const QString& partner);

    void beforeFormClose() override;
    Dataset* editedDataset() const override;
};
