/*
 * Helpers shared by the document editors and their link editors, and the RecordEditor base they
 * build on. The free functions wrap common dialogs: picking a row from a registered list,
 * confirming a link's deletion, opening a link editor once the links dataset is in append or edit
 * state, and building a grid's pop-up menu. RecordEditor routes its two buttons and Ctrl+Enter
 * through guarded handlers. SpeedButton1Click closes with "Ok" only when the subclass's save
 * succeeds, while SpeedButton2Click and beforeFormClose cancel a still pending record and leave
 * "Cancel" in Hint, which callers read after ShowModal returns.
 */
#include "agreements/DocumentEditors.h"

#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace DocumentEditors {

QString linkWord(const QString& stem)
{
    return stem + QChar(96) + QStringLiteral("яз");
}

void refuse(const QString& text)
{
    Dialogs::current().messageDlg(text, MsgType::Error, mbOK);
}

bool pickFrom(const QString& className)
{
    // A null form counts as no pick, just like any answer other than "Ok".
    const TForm* list = FormRegistry::showByName(className, QStringLiteral("Select"));
    return list && list->Hint == QLatin1String("Ok");
}

DataSource* typeUsers(QPointer<DataSource>& kept, QObject* owner)
{
    Dataset* kinds = DM2()->TbTypeUser;
    // The source is rebuilt when it is gone or no longer wraps the current TbTypeUser, so a list
    // never stays bound to a dataset that was replaced; deleting through an empty QPointer deletes
    // nothing.
    if (!kept || kept->dataSet() != kinds) {
        delete kept.data();
        kept = new DataSource(kinds, owner);
    }
    return kept;
}

void deleteLink(Dataset& links, const QString& partner, const QString& numberField,
                const QString& dateField)
{
    // With no links there is no current row to name or delete, so nothing is asked.
    if (links.IsEmpty())
        return;
    if (Dialogs::current().messageDlg(
            QStringLiteral("Ви впевнені, що бажаєте видалити ") + linkWord(QStringLiteral("зв")) +
                QStringLiteral("ок з ") + partner + QStringLiteral(" - № ") +
                links.FieldByName(numberField).DisplayText() + QLatin1Char(' ') +
                links.FieldByName(dateField).DisplayText() + QStringLiteral(" ?"),
            MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    links.Delete();
}

void showLinkEditor(TForm& editor, Dataset& links, bool create)
{
    // The dataset is put into append or edit state before Hint is set and the form is shown, so
    // the editor's FormShow finds both the row and the mode; with no link to edit, the editor is
    // not opened.
    if (create) {
        links.Append();
    } else {
        if (links.IsEmpty())
            return;
        links.Edit();
    }
    editor.Hint = create ? QStringLiteral("New") : QStringLiteral("Edit");
    editor.ShowModal();
}

QMenu* linksMenu(DbGrid* grid, QAction*& create, QAction*& change, QAction*& remove)
{
    auto* menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    create = menu->addAction(QStringLiteral("Створити"));
    change = menu->addAction(QStringLiteral("Змінити"));
    remove = menu->addAction(QStringLiteral("Видалити"));
    create->setObjectName(QStringLiteral("MenuItem4"));
    change->setObjectName(QStringLiteral("MenuItem5"));
    remove->setObjectName(QStringLiteral("MenuItem6"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped through the viewport to
    // place the menu under the cursor.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](QPoint at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

} // namespace DocumentEditors

RecordEditor::RecordEditor(const char* name, QWidget* parent) : TForm(parent)
{
    setObjectName(QString::fromLatin1(name));
    SpeedButton1 = new QPushButton(QStringLiteral("Зберегти"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Not auto-default, so Enter in a field does not press a button; saving from the keyboard goes
    // through aSave's Ctrl+Enter shortcuts.
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    aSave = new QAction(this);
    aSave->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(aSave);
    using EditorParts::guarded;
    connect(SpeedButton1, &QPushButton::clicked, this,
            guarded(this, &RecordEditor::SpeedButton1Click));
    connect(aSave, &QAction::triggered, this, guarded(this, &RecordEditor::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guarded(this, &RecordEditor::SpeedButton2Click));
}

QHBoxLayout* RecordEditor::buttonRow(std::initializer_list<QWidget*> left)
{
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : left)
        buttons->addWidget(widget);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    return buttons;
}

bool RecordEditor::commitTyping()
{
    // A date still being typed (the form not active, say) is read first; one
    // that is no date stops the save with its message.
    DateBox::readTypedTexts(this);
    // Moving the focus to the Save button and back makes the box being typed in lose focus, which
    // is when it hands its text to the field; the user's focus ends up where it was.
    QWidget* typing = focusWidget();
    SpeedButton1->setFocus();
    if (typing)
        typing->setFocus();
    if (DbEdit::refusedIn(*this))
        return false;
    // A text still waiting in a box that was not left is refused here, aloud.
    for (DbEdit* box : findChildren<DbEdit*>())
        box->updateRecord();
    return true;
}

void RecordEditor::setCaption(const QString& whenNew, const QString& whenEdit)
{
    if (Hint == QLatin1String("New"))
        setWindowTitle(whenNew);
    else if (Hint == QLatin1String("Edit"))
        setWindowTitle(whenEdit);
}

void RecordEditor::setLinkCaption(const QString& partner)
{
    const QString what =
        DocumentEditors::linkWord(QStringLiteral("зв")) + QStringLiteral("ку з ") + partner;
    setCaption(QStringLiteral("Створення нового ") + what,
               QStringLiteral("Зміна існуючого ") + what);
}

void RecordEditor::SpeedButton1Click()
{
    if (!save())
        return;
    // Hint is set before the modal result, so the caller reads "Ok" after ShowModal and
    // beforeFormClose leaves the posted record alone.
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void RecordEditor::SpeedButton2Click()
{
    Hint = QStringLiteral("Cancel");
    if (DocumentEditors::pending(record()))
        record().Cancel();
    setModalResult(mrCancel);
}

Dataset* RecordEditor::editedDataset() const
{
    // Without the DM1 module there is no record to report, so null is returned.
    return DM1() ? &record() : nullptr;
}

void RecordEditor::beforeFormClose()
{
    // The buttons have already set Hint to "Ok" or "Cancel"; any other way of closing reaches this
    // branch and cancels here.
    if (DM1() && Hint != QLatin1String("Ok") && Hint != QLatin1String("Cancel")) {
        if (DocumentEditors::pending(record()))
            record().Cancel();
        Hint = QStringLiteral("Cancel");
    }
}
