/*
 * Describes the land-use list and editor and builds the editor's own grid of the use's purpose
 * links, which live in TbUsesLnk. Adding a purpose goes from `sbAppendClick` (button, popup or
 * Insert key) through the TListTypeUses list to a new link row. On a new use, that method first
 * stores the use and switches the form to editing, because the link needs the use's key.
 * `afterSave` reopens TbUsesLnk so the grid shows the links of the stored row.
 */
#include "directories/LandUses.h"

#include "data/Data2.h"
#include "directories/FormParts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The getter that both descriptions share; it gives null while DM2() has no module.
Dataset* uses()
{
    return DM2() ? DM2()->TbUses : nullptr;
}

} // namespace

ListDescription usesList()
{
    ListDescription d;
    d.className = QStringLiteral("TListUses");
    d.caption = QStringLiteral("Список видів використання земель");
    d.dataset = &uses;
    d.columns = {{QStringLiteral("ID_Uses"), QStringLiteral("Код"), QStringLiteral("000"), 0},
                 {QStringLiteral("Name"), QStringLiteral("Найменування"), {}, 0}};
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид використання земель ");
    d.editor = QStringLiteral("TNewUses");
    d.sorts = {{QStringLiteral("sbSortCode"),
                QStringLiteral("Сортировка по коду записи"),
                QStringLiteral("За кодом"),
                {},
                QStringLiteral("ID_Uses"),
                false},
               {QStringLiteral("sbSortName"),
                QStringLiteral("Сортировка по наименованию"),
                QStringLiteral("За найменуванням"),
                {},
                QStringLiteral("Name"),
                true}};
    return d;
}

EditDescription usesEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewUses");
    d.newCaption = QStringLiteral("Створення виду використання земель");
    d.editCaption = QStringLiteral("Зміна виду використання земель");
    d.dataset = &uses;
    d.fields = {Fields::shown(QStringLiteral("ID_Uses"), QStringLiteral("Код запису")),
                Fields::line(QStringLiteral("Name"), QStringLiteral("Найменування"))};
    // Only the name is required; the code field is only shown, never typed into.
    d.required = {QStringLiteral("Name")};
    d.requiredMessage =
        QStringLiteral("Перед збереженням необхідно заповнити поля \"Найменування\" !");
    d.save = SaveMode::Refresh;
    d.closeRule = EditCloseRule::CancelUnanswered;
    d.afterSave = [](DirectoryEditForm&) {
        // Closing and reopening re-reads the links, so the grid shows the links that now belong to
        // the saved use.
        DM2()->TbUsesLnk->Close();
        DM2()->TbUsesLnk->Open();
    };
    // Purposes are deleted only from a stored use.
    d.onShow = [](DirectoryEditForm& form) {
        // A new use has no stored key and so no links to delete; `sbAppendClick` enables the
        // button once it stores the use.
        static_cast<TNewUses&>(form).sbDelete->setEnabled(form.Hint == FormHint::Edit);
    };
    return d;
}

TNewUses::TNewUses() : DirectoryEditForm(usesEdit())
{
    DBGrid1 = new DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid works directly on TbUsesLnk; which links it lists depends on how that table is tied
    // to TbUses in the data module.
    DBGrid1->setDataSource(new DataSource(DM2()->TbUsesLnk, DBGrid1));
    DBGrid1->setColumns(
        {DbColumn{QStringLiteral("NameUses"), QStringLiteral("Використання"), 0, {}, true}});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->installEventFilter(this);
    sbAppend = new QPushButton(QStringLiteral("+"));
    sbAppend->setObjectName(QStringLiteral("sbAppend"));
    sbAppend->setToolTip(QStringLiteral("Створити"));
    sbDelete = new QPushButton(QStringLiteral("-"));
    sbDelete->setObjectName(QStringLiteral("sbDelete"));
    sbDelete->setToolTip(QStringLiteral("Видалити"));
    // With autoDefault off, Enter in a box of the form does not press + or -.
    for (QPushButton* button : {sbAppend, sbDelete}) {
        button->setAutoDefault(false);
        FormParts::narrowButton(button);
    }
    connect(sbAppend, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { sbAppendClick(); }); });
    connect(sbDelete, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { sbDeleteClick(); }); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu items click the buttons, so they take the same guarded path as the buttons do.
    connect(PopupMenu1->addAction(QStringLiteral("Створити")), &QAction::triggered, sbAppend,
            &QPushButton::click);
    connect(PopupMenu1->addAction(QStringLiteral("Видалити")), &QAction::triggered, sbDelete,
            &QPushButton::click);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    auto* links = new QWidget;
    auto* row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(DBGrid1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(sbAppend);
    buttons->addWidget(sbDelete);
    buttons->addStretch();
    row->addLayout(buttons);
    DBGrid1->setMinimumHeight(160);
    addRow(QStringLiteral("Вид використання"), {links});
}

bool TNewUses::eventFilter(QObject* watched, QEvent* event)
{
    // Insert in the grid adds a purpose; the event is consumed so the grid does not also act on
    // the key.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        Application::guarded([this] { sbAppendClick(); });
        return true;
    }
    return DirectoryEditForm::eventFilter(watched, event);
}

void TNewUses::sbAppendClick()
{
    TDM2& dm2 = *DM2();
    // Runs only the first time on a new use. After it the Hint is Edit, so later presses go
    // straight to the list.
    if (Hint == FormHint::New) {
        // Takes any text still being typed into the record before the name is checked.
        writePendingTyping();
        if (dataset().FieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty()) {
            Dialogs::current().error(
                QStringLiteral("Прежде чем добавить вид использования необходимо заполнить поле "
                               "\"Наименование\" !"));
            return;
        }
        // The link needs the use's key: the new use is stored first.
        dataset().Post();
        dataset().Edit();
        Hint = FormHint::Edit;
        sbDelete->setEnabled(true);
    }
    // The new link takes its type from the current row of TbTypeUses, which the list leaves on the
    // picked entry when it answers "Ok".
    if (DirectoryForms::show(QStringLiteral("TListTypeUses"), QString()) != FormHint::Ok)
        return;
    Dataset& links = *dm2.TbUsesLnk;
    links.Append();
    links.FieldByName(QStringLiteral("ID_TypeUses"))
        .setValue(dm2.TbTypeUses->FieldByName(QStringLiteral("ID_TypeUses")).Value());
    DirectoryForms::postOrCancel(links);
}

void TNewUses::sbDeleteClick()
{
    // Deletes the current link row of the grid after asking, with the link's NameUses placed
    // between the two texts of the question.
    DirectoryListForm::deleteAsked(
        *DM2()->TbUsesLnk,
        {true, QStringLiteral("Вы уверены, что хотите удалить вид использования "),
         QStringLiteral("NameUses"), QStringLiteral(" ?")});
}

void registerLandUses()
{
    FormRegistry::registerName<TListUses>(QStringLiteral("TListUses"));
    FormRegistry::registerName<TNewUses>(QStringLiteral("TNewUses"));
}
