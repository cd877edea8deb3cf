/*
 * Describes the estimate template editor, the template-lines list and line editor, and the
 * two-grid templates window, and registers all four under their form names. TListSrv keeps one
 * flag, m_onLines, set by focus, context menus and double-clicks, and commandRows turns it into
 * the dataset that every command and the navigator act on. Append and edit put the dataset into
 * insert or edit state first, then open the editor found by name in FormRegistry modally, so
 * registerEstimateTemplates must run before any of these names is looked up. The line editor
 * reopens TbServiceList with the chosen collection as its parameter, and before saving copies the
 * name and kind from TsServiceLst.
 */
#include "directories/catalogue/EstimateTemplates.h"

#include "directories/FormParts.h"
#include "directories/catalogue/CatalogueForms.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbLookupListBox.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace CatalogueForms;

namespace {

const QString kName = QStringLiteral("Name");
const QString kService = QStringLiteral("ID_Service");
const QString kSection = QStringLiteral("ID_ServiceList");

DbLookupListBox* sectionBox(const DirectoryEditForm& form)
{
    // Looked up by field name, so the result is the list built by sectionField; the cast yields
    // null if that field were given another widget.
    return qobject_cast<DbLookupListBox*>(form.editorOf(kSection));
}

// The sections of the collection the line editor shows, by item code.
EditField sectionField()
{
    EditField f = Fields::make(kSection, QStringLiteral("Параметр"), FieldWidget::Custom);
    // A custom builder: the list shows Name from DbServiceList, keyed by ID_ServiceList, and
    // writes the chosen key into the edited row's ID_ServiceList.
    f.build = [](DirectoryEditForm& form, const EditField&) -> QWidget* {
        auto* list = new DbLookupListBox;
        list->setListSource(DM4()->DbServiceList);
        list->setKeyField(kSection);
        list->setListField(kName);
        list->setDataSource(form.source());
        list->setDataField(kSection);
        list->setMinimumHeight(160);
        return list;
    };
    return f;
}

} // namespace

// --- the template and line editors ------------------------------------------------

EditDescription srvEdit()
{
    return edit(
        QStringLiteral("TNewSrv"), QStringLiteral("Створення нової заготовки кошторису"),
        QStringLiteral("Зміна заготовки кошторису"), dm4<&TDM4::TbListService>(),
        QList<EditField>{Fields::line(kName, QStringLiteral("Найменування")),
                         Fields::memo(QStringLiteral("Note"), QStringLiteral("Коментарі"))} +
            Fields::stamps(),
        {kName}, QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !"));
}

ListDescription srvLnkList()
{
    ListDescription d = list(
        QStringLiteral("TListSrvLnk"), QStringLiteral("Список параметрів для заготовки кошторису"),
        dm4<&TDM4::TbListServiceLnk>(),
        {{QStringLiteral("Number"), QStringLiteral("Номер"), {}, 0, {}},
         {kName, QStringLiteral("Найменування"), {}, 0, {}}},
        QStringLiteral("Ви впевнені, що бажаєте видалити запис - "), QStringLiteral("TNewSrvLnk"));
    // ListCloseRule::None, so the lines list is given no close rule of its own.
    d.closeRule = ListCloseRule::None;
    return d;
}

EditDescription srvLnkEdit()
{
    EditDescription d = edit(
        QStringLiteral("TNewSrvLnk"), QStringLiteral("Створення нового параметру"),
        QStringLiteral("Зміна параметру"), dm4<&TDM4::TbListServiceLnk>(),
        QList<EditField>{Fields::line(QStringLiteral("Number"), QStringLiteral("Номер")),
                         Fields::memo(kName, QStringLiteral("Найменування")),
                         Fields::memo(QStringLiteral("Note"), QStringLiteral("Коментарі")),
                         Fields::lookup(kService, QStringLiteral("Збірник"),
                                        {dm4<&TDM4::TbService>(), kService, kName}),
                         sectionField()} +
            Fields::stamps(),
        {kService, kSection},
        QStringLiteral("Перед збереженням необхідно запонити поля \"Збірник\" та \"Параметр\" !"));
    // A line without a name takes the section's; every line takes the section's kind.
    d.beforePost = [](DirectoryEditForm& form) {
        // The order matters: the row is put into editing before any field is written, and the name
        // is filled before the kind lookup.
        Dataset& line = form.dataset();
        form.ensureEditing();
        // A name of only spaces counts as empty, so "  " is replaced by the section text selected
        // in the list.
        if (line.FieldByName(kName).AsString().trimmed().isEmpty())
            line.FieldByName(kName).setAsString(sectionBox(form)->selectedText());
        Dataset& sections = *DM4()->TsServiceLst;
        sections.Refresh(); // sections added since it was read
        // When the section key is not found the kind is left as it was and saving goes on.
        if (sections.Locate(kSection, line.FieldByName(kSection).Value()))
            line.FieldByName(QStringLiteral("ID_ServiceType"))
                .setValue(sections.FieldByName(QStringLiteral("ID_ServiceType")).Value());
    };
    return d;
}

// m_collection starts at key 1, so a new line with no collection first lists the sections of
// collection 1.
TNewSrvLnk::TNewSrvLnk() : DirectoryEditForm(srvLnkEdit()), m_collection(1)
{
    SpeedButton1->setText(QStringLiteral("Сохранить"));
    SpeedButton2->setText(QStringLiteral("Отменить"));
    // activated fires only on a choice by the user, so setting the value from code does not reload
    // the sections.
    auto* collections = qobject_cast<DbLookupComboBox*>(editorOf(kService));
    connect(collections, &QComboBox::activated, this,
            [this] { Application::guarded([this] { DBLookupComboBox1Click(); }); });
}

// The sections shown are those of the line's own collection, or else of the
// collection chosen last here (at first, the collection with key 1).
void TNewSrvLnk::FormShow()
{
    DirectoryEditForm::FormShow();
    const QVariant own = dataset().FieldByName(kService).Value();
    // Null and 0 both count as no collection of its own: a new row shows the collection chosen
    // last, or 1 the first time.
    showSections(!own.isNull() && own.toInt() != 0 ? own : m_collection);
}

void TNewSrvLnk::DBLookupComboBox1Click()
{
    const auto* collections = qobject_cast<DbLookupComboBox*>(editorOf(kService));
    const QVariant chosen = collections->keyValue();
    // A null key (nothing chosen) leaves the list showing the collection it had.
    if (!chosen.isNull())
        showSections(chosen);
}

void TNewSrvLnk::showSections(const QVariant& collection)
{
    // Kept before reloading, so the next new line opens on this collection.
    m_collection = collection;
    Dataset& sections = *DM4()->TbServiceList;
    // The parameter is set between Close and Open so that the reopened query reads the new
    // collection's sections.
    sections.Close();
    sections.setParamValue(kService, collection);
    sections.Open();
}

void TNewSrvLnk::FormClose()
{
    DirectoryEditForm::FormClose();
    // The sections list is closed with the editor; the next FormShow reopens it with its own
    // parameter.
    DM4()->TbServiceList->Close();
}

// --- the templates list -----------------------------------------------------------

TListSrv::TListSrv()
{
    setObjectName(QStringLiteral("ListSrv"));
    setWindowTitle(QStringLiteral("Заготовки кошторисів"));
    TDM4* dm4 = DM4();
    // Without the data module none of the grids or commands could be bound, so construction stops
    // with an error.
    if (!dm4)
        throw AppError(QStringLiteral("Набір даних форми TListSrv недоступний."));

    QStyle* s = style();
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbDelete = command(QStringLiteral("tbDelete"), QStringLiteral("Видалити"),
                       QKeySequence(Qt::CTRL | Qt::Key_D), &TListSrv::tbDeleteClick);
    tbDelete->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ToolBar1->addAction(tbDelete);
    // The navigator gets a callable rather than a dataset, so the rows it moves over can follow
    // commandRows as the active grid changes.
    Navigator =
        FormParts::navigator(this, ToolBar1, [this]() -> Dataset& { return commandRows(); });
    tbAppend = command(QStringLiteral("tbAppend"), QStringLiteral("Створити"),
                       QKeySequence(Qt::CTRL | Qt::Key_N), &TListSrv::tbAppendClick);
    tbAppend->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    tbEdit = command(QStringLiteral("tbEdit"), QStringLiteral("Змінити"),
                     QKeySequence(Qt::CTRL | Qt::Key_E), &TListSrv::tbEditClick);
    tbEdit->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    tbList = command(QStringLiteral("tbList"), QStringLiteral("Розділи кошторису"),
                     QKeySequence(Qt::CTRL | Qt::Key_L), &TListSrv::tbListClick);
    tbSelect = command(QStringLiteral("tbSelect"), QStringLiteral("Обрати запис"), {},
                       &TListSrv::tbSelectClick);
    // Both Return and Enter select; the constructor gives no other action these keys.
    tbSelect->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    tbSelect->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    ToolBar1->addActions({tbAppend, tbEdit});
    ToolBar1->addSeparator();
    ToolBar1->addActions({tbList, tbSelect});

    DBGridService = new DbGrid;
    DBGridService->setObjectName(QStringLiteral("DBGridService"));
    DBGridService->setDataSource(dm4->DbListService);
    DBGridService->setColumns({{kName, QStringLiteral("Найменування"), 480}});
    DBGridList = new DbGrid;
    DBGridList->setObjectName(QStringLiteral("DBGridList"));
    DBGridList->setDataSource(dm4->DbListServiceLnk);
    DBGridList->setColumns(
        {{QStringLiteral("Number"), QStringLiteral("Номер"), 60, Qt::AlignCenter},
         {kName, QStringLiteral("Найменування"), 420}});
    for (DbGrid* grid : {DBGridService, DBGridList}) {
        // The filter reports focus changes, so keyboard entry into a grid rebinds the commands
        // just as a click does.
        grid->installEventFilter(this);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(DBGridService, &QAbstractItemView::doubleClicked, this,
            [this] { Application::guarded([this] { DBGridServiceDblClick(); }); });
    connect(DBGridList, &QAbstractItemView::doubleClicked, this,
            [this] { Application::guarded([this] { DBGridListDblClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({tbAppend, tbEdit, tbDelete});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({tbList, tbSelect});
    // The lines' menu: the same commands, without shortcuts.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // These captions get new actions that call the handlers directly, so they show no shortcut
    // keys.
    const QList<QPair<QString, void (TListSrv::*)()>> lineCommands = {
        {QStringLiteral("Створити"), &TListSrv::tbAppendClick},
        {QStringLiteral("Змінити"), &TListSrv::tbEditClick},
        {QStringLiteral("Видалити"), &TListSrv::tbDeleteClick}};
    for (const auto& [caption, handler] : lineCommands)
        connect(PopupMenu2->addAction(caption), &QAction::triggered, this, [this, handler] {
            Application::guarded([&] {
                // The lines are bound before the handler runs, so the menu acts on the lines even
                // when focus was elsewhere.
                DBGridListEnter();
                (this->*handler)();
            });
        });
    connect(DBGridService, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Binds the commands to the templates before the shared menu appears, since PopupMenu1
        // uses the same actions as the tool bar.
        DBGridServiceEnter();
        PopupMenu1->popup(DBGridService->viewport()->mapToGlobal(at));
    });
    connect(DBGridList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        DBGridListEnter();
        PopupMenu2->popup(DBGridList->viewport()->mapToGlobal(at));
    });

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Розділи заготовки"));
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setFrameShape(QFrame::Panel);
    lowerLayout->addWidget(heading);
    lowerLayout->addWidget(DBGridList);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(DBGridService);
    splitter->addWidget(lower);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // Esc closes the window.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Goes through done, which reports Cancel unless a record was selected.
    connect(escape, &QAction::triggered, this, [this] { done(mrCancel); });
    addAction(escape);
    resize(560, 480);
}

QAction* TListSrv::command(const QString& name, const QString& caption,
                           const QKeySequence& shortcut, void (TListSrv::*handler)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(caption);
    // An empty sequence (tbSelect's) sets no shortcut, leaving the caller to set its own.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, handler] { Application::guarded([&] { (this->*handler)(); }); });
    // Added to the form as well as to menus and tool bar, so its shortcut works wherever focus is
    // in the window.
    addAction(action);
    return action;
}

Dataset& TListSrv::commandRows() const
{
    // Templates while m_onLines is false (the start and after FormShow), otherwise the current
    // template's lines.
    return m_onLines ? *DM4()->TbListServiceLnk : *DM4()->TbListService;
}

void TListSrv::DBGridServiceEnter()
{
    m_onLines = false;
}

void TListSrv::DBGridListEnter()
{
    m_onLines = true;
}

bool TListSrv::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridService)
            DBGridServiceEnter();
        else if (watched == DBGridList)
            DBGridListEnter();
    }
    // The focus event is only observed; it still reaches the grid.
    return TForm::eventFilter(watched, event);
}

void TListSrv::FormShow()
{
    Application::guarded([this] {
        DBGridService->setFocus();
        DBGridServiceEnter();
        // An empty template list opens the new-template editor at once.
        if (DM4()->TbListService->IsEmpty())
            tbAppendClick();
    });
}

void TListSrv::done(int result)
{
    // Any close other than tbSelectClick, such as Esc or closing the window, reports Cancel to the
    // caller.
    if (Hint != FormHint::Ok)
        Hint = FormHint::Cancel;
    TForm::done(result);
}

void TListSrv::tbDeleteClick()
{
    Dataset& rows = commandRows();
    // A closed or empty dataset has nothing to delete, and no question is asked.
    if (!rows.Active() || rows.IsEmpty())
        return;
    const QString prefix =
        m_onLines ? QStringLiteral("Бажаєте видалити розділ - ")
                  : QStringLiteral("Ви впевнені, що бажаєте видалити заготовку кошторису - ");
    // The question names the row by its Name field and the kind by m_onLines; anything but OK
    // leaves the row.
    if (Dialogs::current().messageDlg(prefix + rows.FieldByName(kName).AsString() +
                                          QStringLiteral(" ?"),
                                      MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    rows.Delete();
}

void TListSrv::tbAppendClick()
{
    // A line belongs to a template: none to add to, none added.
    if (m_onLines && DM4()->TbListService->IsEmpty())
        return;
    const QString editor = m_onLines ? QStringLiteral("TNewSrvLnk") : QStringLiteral("TNewSrv");
    // The editor is fetched by name before Append, so both TNewSrv and TNewSrvLnk must be
    // registered.
    TForm* form = FormRegistry::byName(editor);
    commandRows().Append();
    form->Hint = FormHint::New;
    form->ShowModal();
}

void TListSrv::tbEditClick()
{
    Dataset& rows = commandRows();
    // Same guard as delete: editing needs a current row.
    if (!rows.Active() || rows.IsEmpty())
        return;
    TForm* form =
        FormRegistry::byName(m_onLines ? QStringLiteral("TNewSrvLnk") : QStringLiteral("TNewSrv"));
    rows.Edit();
    form->Hint = FormHint::Edit;
    form->ShowModal();
}

void TListSrv::tbListClick()
{
    DirectoryForms::show(QStringLiteral("TListSrvLnk"), FormHint::Edit);
}

void TListSrv::tbSelectClick()
{
    // With no templates there is nothing to select, and the window stays open.
    if (DM4()->TbListService->IsEmpty())
        return;
    Hint = FormHint::Ok;
    done(mrOk);
}

void TListSrv::DBGridServiceDblClick()
{
    DBGridServiceEnter();
    // Double-click on the templates: append when empty, select when the window was opened to
    // choose, otherwise edit.
    if (DM4()->TbListService->IsEmpty())
        tbAppendClick();
    else if (Hint == FormHint::Select)
        tbSelectClick();
    else
        tbEditClick();
}

void TListSrv::DBGridListDblClick()
{
    DBGridListEnter();
    // The lines have no select mode: empty appends, otherwise edits.
    if (DM4()->TbListServiceLnk->IsEmpty())
        tbAppendClick();
    else
        tbEditClick();
}

void registerEstimateTemplates()
{
    FormRegistry::registerName<TListSrv>(QStringLiteral("TListSrv"));
    FormRegistry::registerName<TNewSrv>(QStringLiteral("TNewSrv"));
    FormRegistry::registerName<TListSrvLnk>(QStringLiteral("TListSrvLnk"));
    FormRegistry::registerName<TNewSrvLnk>(QStringLiteral("TNewSrvLnk"));
}
