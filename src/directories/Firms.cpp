/*
 * Builds the firm directory: a list of firms with the staff and bank accounts of the current firm
 * in two grids below it, plus an editor for a single firm. firmList and firmEdit fill descriptions
 * that the generic list and edit forms are built from. TListFirm then adds splitters and pop-up
 * menus, and it tracks which of its three grids last took focus. The tool bar's create, change and
 * delete go through forNavigated to that grid's handlers. TNewFirm lays out the field rows and
 * hides the VAT boxes unless PDV is 1. registerFirms makes both classes available by their class
 * names.
 */
#include "directories/Firms.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/AddressPanel.h"
#include "directories/FirmDetails.h"
#include "directories/FormParts.h"
#include "directories/SeekWindows.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSplitter>

namespace {

// Key field of a firm; the refresh command uses it to find the current firm again after reopening
// the dataset.
const QString kFirm = QStringLiteral("ID_Firm");

// Dataset getter shared by the list and editor descriptions; it yields null while DM1 is
// unavailable.
Dataset* firms()
{
    return DM1() ? DM1()->QbFirm : nullptr;
}

// Builds a tool bar command that opens another list form by class name in the given mode. The
// UTF-8 caption also serves as the hint.
ListCommand listCommand(const char* name, const char* caption, const QString& list,
                        const QString& mode)
{
    ListCommand command;
    command.name = QString::fromLatin1(name);
    command.caption = command.hint = QString::fromUtf8(caption);
    command.place = CommandPlace::ToolBar;
    // The list name and mode are captured by value, so the command keeps working after the
    // arguments are gone.
    command.run = [list, mode](DirectoryListForm&) { DirectoryForms::show(list, mode); };
    return command;
}

} // namespace

ListDescription firmList()
{
    ListDescription d;
    d.className = QStringLiteral("TListFirm");
    d.caption = QStringLiteral("Список юридичних осіб");
    // A function pointer rather than the dataset itself, so the dataset is looked up only when it
    // is needed.
    d.dataset = &firms;
    d.columns = {{QStringLiteral("ID_Code"), QStringLiteral("Код"), {}, 0},
                 {QStringLiteral("Name_Who"), QStringLiteral("Найменування"), {}, 0},
                 {QStringLiteral("Address"), QStringLiteral("Адреса"), {}, 0}};
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити юридичну особу - ");
    d.deletion.field = QStringLiteral("Name_Who");
    // The cast relies on this description being given only to TListFirm, which its constructor
    // does.
    d.onDoubleClick = [](DirectoryListForm& list) {
        static_cast<TListFirm&>(list).gridDoubleClick();
    };
    d.clearHintOnShow = false;
    d.closeRule = ListCloseRule::CancelUnlessOk;
    d.editor = QStringLiteral("TNewFirm");
    d.editorOpensRow = true;
    d.sorts = {{QStringLiteral("sbSortCode"),
                QStringLiteral("Сортування за порядком"),
                QStringLiteral("За порядком"),
                QStringLiteral("PR_Firm"),
                {},
                false},
               {QStringLiteral("sbSortNumber"),
                QStringLiteral("Сортування по коду підприємства"),
                QStringLiteral("За кодом"),
                QStringLiteral("SE_Firm_ID"),
                {},
                false},
               {QStringLiteral("sbSortName"),
                QStringLiteral("Сортування по найменуванню"),
                QStringLiteral("За найменуванням"),
                QStringLiteral("SE_Firm_Name"),
                {},
                true}};
    // The refresh command is keyed on ID_Firm. Of the three other lists, only departments opens in
    // Edit mode; the other two pass an empty mode.
    d.commands = {
        FormParts::refreshCommand(kFirm),
        listCommand("tbDepartment", "Список відділів", QStringLiteral("TListDepartment"),
                    FormHint::Edit),
        listCommand("tbWorking", "Список працівників", QStringLiteral("TListWorking"), QString()),
        listCommand("tbtBankScore", "Список розрахункових рахунків",
                    QStringLiteral("TListBankscores"), QString())};
    d.find = &seekFind<TSeekFirm>;
    d.findNext = &seekFindNext<TSeekFirm>;
    d.keySearch = firmKeySearch();
    d.names = {QStringLiteral("tbDelete"), QStringLiteral("tbAppend"), QStringLiteral("tbEdit"),
               QStringLiteral("tbSelect")};
    // tbSave is the name refreshCommand gives its command; tbDepartment, tbWorking and
    // tbtBankScore come from the commands above.
    d.toolOrder = {
        QStringLiteral("tbDelete"),  QStringLiteral("DBNavigator"), QStringLiteral("tbAppend"),
        QStringLiteral("tbEdit"),    QStringLiteral("|"),           QStringLiteral("tbSave"),
        QStringLiteral("|"),         QStringLiteral("tbFind"),      QStringLiteral("tbFindNext"),
        QStringLiteral("tbSelect"),  QStringLiteral("|"),           QStringLiteral("tbDepartment"),
        QStringLiteral("tbWorking"), QStringLiteral("tbtBankScore")};
    return d;
}

// --- the firm list ----------------------------------------------------------------------------

TListFirm::TListFirm() : DirectoryListForm(firmList())
{
    // The base form's grid becomes the firm grid. The two detail grids get their own data sources
    // over TbWorking and TbBankScore.
    DBGridFirm = DBGrid1;
    DBGridFirm->setObjectName(QStringLiteral("DBGridFirm"));
    // DM1 is dereferenced without a check here, unlike in firms(), so the data module must exist
    // before this form is built.
    TDM1& dm1 = *DM1();
    DBGridWorking = detailGrid(QStringLiteral("DBGridWorking"), dm1.TbWorking, workingColumns());
    DBGridBankScore =
        detailGrid(QStringLiteral("DBGridBankScore"), dm1.TbBankScore, bankScoreColumns());

    // The firms above, their staff and accounts below, split by movable dividers.
    auto* details = new QSplitter(Qt::Horizontal);
    details->setObjectName(QStringLiteral("DetailSplitter"));
    details->addWidget(DBGridWorking);
    details->addWidget(DBGridBankScore);
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("Splitter"));
    // replaceWidget hands back the layout item that held the firm grid. Deleting it frees only
    // that item, not the grid, which is then added to the vertical splitter.
    delete layout()->replaceWidget(DBGridFirm, split);
    split->addWidget(DBGridFirm);
    split->addWidget(details);
    // With stretch factors 3 and 2, the firm grid gets three fifths of any extra height and the
    // details get two fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The base form's pop-up menu is reused. It is cleared and refilled with the firm items, the
    // select button (ToolButton2) and the two find actions.
    pmFirm = PopupMenu1;
    pmFirm->setObjectName(QStringLiteral("pmFirm"));
    pmFirm->clear();
    nFirmAppend = menuItem(pmFirm, QStringLiteral("nFirmAppend"), QStringLiteral("Створити"),
                           &TListFirm::nFirmAppendClick, QKeySequence(Qt::CTRL | Qt::Key_N));
    nFirmEdit = menuItem(pmFirm, QStringLiteral("nFirmEdit"), QStringLiteral("Змінити"),
                         &TListFirm::nFirmEditClick, QKeySequence(Qt::CTRL | Qt::Key_E));
    nFirmDelete = menuItem(pmFirm, QStringLiteral("nFirmDelete"), QStringLiteral("Видалити"),
                           &TListFirm::nFirmDeleteClick, QKeySequence(Qt::CTRL | Qt::Key_D));
    pmFirm->addSeparator();
    pmFirm->addAction(ToolButton2);
    pmFirm->addSeparator();
    pmFirm->addAction(FindAction);
    pmFirm->addAction(FindNextAction);
    // Enabled states are recomputed each time the menu opens. Create is always offered; change and
    // delete need a current firm.
    connect(pmFirm, &QMenu::aboutToShow, this, [this] {
        nFirmAppend->setEnabled(true);
        nFirmEdit->setEnabled(hasFirm());
        nFirmDelete->setEnabled(hasFirm());
    });

    pmWorking = new QMenu(this);
    pmWorking->setObjectName(QStringLiteral("pmWorking"));
    nWorkingAppend = menuItem(pmWorking, QStringLiteral("nWorkingAppend"),
                              QStringLiteral("Створити"), &TListFirm::nWorkingAppendClick);
    nWorkingEdit = menuItem(pmWorking, QStringLiteral("nWorkingEdit"), QStringLiteral("Змінити"),
                            &TListFirm::nWorkingEditClick);
    nWorkingDelete = menuItem(pmWorking, QStringLiteral("nWorkingDelete"),
                              QStringLiteral("Видалити"), &TListFirm::nWorkingDeleteClick);
    pmBankScore = new QMenu(this);
    pmBankScore->setObjectName(QStringLiteral("pmBankScore"));
    nBankScoreAppend = menuItem(pmBankScore, QStringLiteral("nBankScoreAppend"),
                                QStringLiteral("Створити"), &TListFirm::nBankScoreAppendClick);
    nBankScoreEdit = menuItem(pmBankScore, QStringLiteral("nBankScoreEdit"),
                              QStringLiteral("Змінити"), &TListFirm::nBankScoreEditClick);
    nBankScoreDelete = menuItem(pmBankScore, QStringLiteral("nBankScoreDelete"),
                                QStringLiteral("Видалити"), &TListFirm::nBankScoreDeleteClick);
    // Each row pairs a detail menu with its grid and actions, so both detail grids get identical
    // wiring in the loop below.
    const std::tuple<QMenu*, DbGrid*, QAction*, QAction*, QAction*> details_[] = {
        {pmWorking, DBGridWorking, nWorkingAppend, nWorkingEdit, nWorkingDelete},
        {pmBankScore, DBGridBankScore, nBankScoreAppend, nBankScoreEdit, nBankScoreDelete}};
    for (const auto& [menu, grid, append, edit, remove] : details_) {
        connect(menu, &QMenu::aboutToShow, this, [this, grid, append, edit, remove] {
            // Change and delete need a current firm and at least one row in that grid's dataset.
            // Create needs only the firm.
            const bool rows = hasFirm() && !grid->dataSource()->dataSet()->IsEmpty();
            append->setEnabled(hasFirm());
            edit->setEnabled(rows);
            remove->setEnabled(rows);
        });
        // CustomContextMenu makes the grid emit customContextMenuRequested. The point arrives in
        // viewport coordinates and is mapped to the screen for popup.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [menu, grid](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }

    // A move with the navigator is counted as entering its grid.
    for (QAction* step : std::as_const(Navigator))
        connect(step, &QAction::triggered, this, [this] { UpdateToolButtons(); });
    // The event filter catches focus entering a grid. Any data change in a grid's source refreshes
    // the tool buttons.
    for (DbGrid* grid : {DBGridFirm, DBGridWorking, DBGridBankScore}) {
        grid->installEventFilter(this);
        connect(grid->dataSource(), &DataSource::dataChanged, this,
                [this] { UpdateToolButtons(); });
    }
    // The firm grid is the one served until another grid takes focus.
    m_navigator = DBGridFirm;
    UpdateToolButtons();
    // Keeps the current width if it is larger, but never less than 760; the height is set to 600.
    resize(qMax(width(), 760), 600);
}

// Builds a read-only-layout detail grid over rows. A column's display format is applied to the
// dataset field only when a format is given and the field exists; columns without a format are
// shown as they are.
DbGrid* TListFirm::detailGrid(const QString& name, Dataset* rows, const QList<ListColumn>& columns)
{
    auto* grid = new DbGrid;
    grid->setObjectName(name);
    grid->setDataSource(new DataSource(rows, grid));
    DbColumns shown;
    for (const ListColumn& column : columns) {
        if (!column.displayFormat.isEmpty())
            if (Field* field = rows->FindField(column.field))
                field->setDisplayFormat(column.displayFormat);
        shown.append(DbColumn{column.field, column.title, column.width, {}, true});
    }
    grid->setColumns(shown);
    // A double-click in a detail grid runs gridDoubleClick, which acts on the current firm rather
    // than on the detail row.
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { Application::guarded([this] { gridDoubleClick(); }); });
    return grid;
}

// Adds a menu action that calls handler through Application::guarded. The handler's member pointer
// is captured by value in the connection.
QAction* TListFirm::menuItem(QMenu* menu, const QString& name, const QString& caption,
                             void (TListFirm::*handler)(), const QKeySequence& shortcut)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    // Shown in the menu; the tool bar's command holds the key for the whole list.
    item->setShortcut(shortcut);
    // A WidgetShortcut applies only while the menu itself has focus, so the key is shown here
    // without firing alongside the tool bar's key.
    item->setShortcutContext(Qt::WidgetShortcut);
    connect(item, &QAction::triggered, this,
            [this, handler] { Application::guarded([&] { (this->*handler)(); }); });
    menu->addAction(item);
    return item;
}

bool TListFirm::hasFirm() const
{
    // True only when the firm dataset is open and has at least one row.
    return dataset().Active() && !dataset().IsEmpty();
}

Dataset& TListFirm::navigated() const
{
    // The dataset behind whichever grid is currently served, so navigation follows the last grid
    // entered.
    return *m_navigator->dataSource()->dataSet();
}

void TListFirm::setNavigatorGrid(DbGrid* grid)
{
    m_navigator = grid;
    UpdateToolButtons();
}

// ToolButton3 is create, ToolButton26 change and ToolButton1 delete. For example, with the staff
// grid served and no firms, all three are disabled. With the firm grid served and no firms, only
// create is enabled.
void TListFirm::UpdateToolButtons()
{
    ToolButton3->setEnabled(m_navigator == DBGridFirm || hasFirm());
    const Dataset& rows = navigated();
    const bool any = rows.Active() && !rows.IsEmpty();
    ToolButton26->setEnabled(any);
    ToolButton1->setEnabled(any);
}

// Only a focus-in on one of the three grids switches the served grid. Every event is still passed
// to the base filter and its result returned.
bool TListFirm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (DbGrid* grid : {DBGridFirm, DBGridWorking, DBGridBankScore})
            if (watched == grid)
                setNavigatorGrid(grid);
    return DirectoryListForm::eventFilter(watched, event);
}

// The reset comes before the base FormShow, so that call already sees the firm grid as served.
void TListFirm::FormShow()
{
    // A list without firms starts with a new firm, whatever grid it served.
    if (!hasFirm())
        m_navigator = DBGridFirm;
    DirectoryListForm::FormShow();
    UpdateToolButtons();
}

// Any grid other than the two detail grids, including the firm grid, falls through to the firm
// handler.
void TListFirm::forNavigated(void (TListFirm::*working)(), void (TListFirm::*bankScore)(),
                             void (TListFirm::*firm)())
{
    if (m_navigator == DBGridWorking)
        (this->*working)();
    else if (m_navigator == DBGridBankScore)
        (this->*bankScore)();
    else
        (this->*firm)();
}

void TListFirm::ToolButton1Click()
{
    forNavigated(&TListFirm::nWorkingDeleteClick, &TListFirm::nBankScoreDeleteClick,
                 &TListFirm::nFirmDeleteClick);
}

void TListFirm::ToolButton3Click()
{
    forNavigated(&TListFirm::nWorkingAppendClick, &TListFirm::nBankScoreAppendClick,
                 &TListFirm::nFirmAppendClick);
}

void TListFirm::ToolButton26Click()
{
    forNavigated(&TListFirm::nWorkingEditClick, &TListFirm::nBankScoreEditClick,
                 &TListFirm::nFirmEditClick);
}

// Unlike change and delete, this has no firm check, so a firm can always be created, even in an
// empty list.
void TListFirm::nFirmAppendClick()
{
    openEditor(QStringLiteral("TNewFirm"), dataset(), FormHint::New, true);
    UpdateToolButtons();
}

void TListFirm::nFirmEditClick()
{
    if (hasFirm())
        openEditor(QStringLiteral("TNewFirm"), dataset(), FormHint::Edit, true);
}

void TListFirm::nFirmDeleteClick()
{
    // Uses the list's deletion prompt, which combines its prefix with the firm's Name_Who.
    deleteAsked(dataset(), description().deletion);
    UpdateToolButtons();
}

// Staff and accounts: created only for a firm, changed and deleted on a row.
void TListFirm::appendDetail(Dataset& rows, const QString& editorClass)
{
    if (!hasFirm())
        return;
    // Button states are refreshed after the editor returns, since a first row may now exist.
    openEditor(editorClass, rows, FormHint::New, false);
    UpdateToolButtons();
}

void TListFirm::editDetail(Dataset& rows, const QString& editorClass)
{
    if (hasFirm() && !rows.IsEmpty())
        openEditor(editorClass, rows, FormHint::Edit, false);
}

void TListFirm::deleteDetail(Dataset& rows, const DeletePrompt& prompt)
{
    // Without a firm nothing is deleted, but the buttons are refreshed either way.
    if (hasFirm())
        deleteAsked(rows, prompt);
    UpdateToolButtons();
}

void TListFirm::nWorkingAppendClick()
{
    appendDetail(*DM1()->TbWorking, QStringLiteral("TNewWorking"));
}

void TListFirm::nWorkingEditClick()
{
    editDetail(*DM1()->TbWorking, QStringLiteral("TNewWorking"));
}

void TListFirm::nWorkingDeleteClick()
{
    deleteDetail(*DM1()->TbWorking, workingDeletePrompt());
}

void TListFirm::nBankScoreAppendClick()
{
    appendDetail(*DM1()->TbBankScore, QStringLiteral("TNewBankscores"));
}

void TListFirm::nBankScoreEditClick()
{
    editDetail(*DM1()->TbBankScore, QStringLiteral("TNewBankscores"));
}

void TListFirm::nBankScoreDeleteClick()
{
    deleteDetail(*DM1()->TbBankScore, bankScoreDeletePrompt());
}

// In Select mode a double-click picks the firm, as the select button does. Otherwise it changes
// the current firm, or creates one when there is none.
void TListFirm::gridDoubleClick()
{
    if (Hint == FormHint::Select)
        ToolButton2Click();
    else if (hasFirm())
        nFirmEditClick();
    else
        nFirmAppendClick();
}

// --- the firm editor ----------------------------------------------------------------------------

EditDescription firmEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewFirm");
    d.newCaption = QStringLiteral("Створення юридичної особи");
    d.editCaption = QStringLiteral("Зміна юридичної особи");
    d.dataset = &firms;
    d.focusField = QStringLiteral("Name_Who");
    // Both the full and short names must be filled before the row is posted; requiredMessage is
    // shown otherwise.
    d.required = {QStringLiteral("Name_Who"), QStringLiteral("Name_Small")};
    d.requiredMessage = QStringLiteral(
        "Перед тим, як зберегти необхідно заповнити поле \"Найменування\" та \"скорочено\" !");
    d.closeRule = EditCloseRule::CancelUnanswered;
    d.opensRow = true;
    // The combo box is not bound to a field, so its text is copied into Agreement just before each
    // post. The cast assumes the form is a TNewFirm.
    d.beforePost = [](DirectoryEditForm& form) {
        form.dataset()
            .FieldByName(QStringLiteral("Agreement"))
            .setAsString(static_cast<TNewFirm&>(form).cbAgreement->currentText());
    };
    // Each time the editor is shown, the combo is refilled with the distinct Agreement values
    // already stored in Firm. It is cleared first so repeated showings do not duplicate entries.
    d.onShow = [](DirectoryEditForm& form) {
        auto& editor = static_cast<TNewFirm&>(form);
        QStringList places;
        DM2()->FillListFromSql(QStringLiteral("Select Agreement From Firm Group by Agreement"),
                               places, true, true);
        editor.cbAgreement->clear();
        editor.cbAgreement->addItems(places);
        // Set after filling. For an editable combo this shows the stored text even when it matches
        // no listed entry.
        editor.cbAgreement->setCurrentText(
            form.dataset().FieldByName(QStringLiteral("Agreement")).AsString());
        // Brings the VAT boxes in line with the PDV value of the row being shown.
        editor.showVatBoxes();
    };
    return d;
}

TNewFirm::TNewFirm() : DirectoryEditForm(firmEdit())
{
    using FormParts::editor;
    using FormParts::lineEdit;
    // Plain unbound captions for the second and later widgets within a row.
    const auto caption = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    addRow(QStringLiteral("Найменування"), {lineEdit(*this, QStringLiteral("Name_Who"))});
    addRow(QStringLiteral("скорочено"), {lineEdit(*this, QStringLiteral("Name_Small"))});
    addRow(QStringLiteral("кому ?"), {lineEdit(*this, QStringLiteral("Name_Towhom"))});
    addRow(QStringLiteral("кого ?"), {lineEdit(*this, QStringLiteral("Name_Whom"))});
    // Each picked code gives a code box with a lookup list, plus a pick button that opens the
    // named list form.
    addRow(QStringLiteral("Реєстрація"),
           FormParts::pickedCode(*this, QStringLiteral("Citizenship"),
                                 {[] { return DM2()->TbCountry; }, QStringLiteral("ID_Country"),
                                  QStringLiteral("Name")},
                                 QStringLiteral("TListCountry"), QStringLiteral("Список держав")));
    addRow(QStringLiteral("Форма власності"),
           FormParts::pickedCode(*this, QStringLiteral("ID_TypeFirm"),
                                 {[] { return DM2()->TbTypeFirm; }, QStringLiteral("ID_TypeFirm"),
                                  QStringLiteral("Name")},
                                 QStringLiteral("TListTypeFirm"),
                                 QStringLiteral("Список форм власності")));
    addRow(QStringLiteral("Вид документу"),
           FormParts::pickedCode(*this, QStringLiteral("ID_TypeDoc"),
                                 {[] { return DM2()->TbTypeDoc; }, QStringLiteral("ID_TypeDoc"),
                                  QStringLiteral("Name")},
                                 QStringLiteral("TListTypeDoc"),
                                 QStringLiteral("Список видів документів")));
    // The numbers are widths in digit characters, applied through FormParts::narrow.
    addRow(QStringLiteral("Серія/номер документу"),
           {lineEdit(*this, QStringLiteral("Num_Doc"), 14), caption("Дата реєстрації"),
            editor(*this, QStringLiteral("Date_Reg"), FieldWidget::Date, 11)});
    cbAgreement = new QComboBox;
    cbAgreement->setObjectName(QStringLiteral("cbAgreement"));
    cbAgreement->setEditable(true);
    // NoInsert keeps typed text out of the list. The text reaches the record only through
    // beforePost.
    cbAgreement->setInsertPolicy(QComboBox::NoInsert);
    addRow(QStringLiteral("Місце реєстрації"), {cbAgreement});
    addRow(QStringLiteral("Код ЕДРПОУ"), {lineEdit(*this, QStringLiteral("ID_Code"), 12)});

    // Choosing "так" writes 1 to PDV and "ні" writes 0.
    VatPayer = FormParts::radioGroup(*this, QStringLiteral("PDV"),
                                     {{QStringLiteral("так"), 1}, {QStringLiteral("ні"), 0}});
    VatPayer->setObjectName(QStringLiteral("rgPDV"));
    QLabel* vatCode = caption("Код платника ПДВ");
    QLabel* vatNumber = caption("Номер свідоцтва ПДВ");
    QWidget* vatCodeBox = lineEdit(*this, QStringLiteral("ID_Taxpdv"), 12);
    QWidget* vatNumberBox = lineEdit(*this, QStringLiteral("ID_Number"), 12);
    // The four widgets that showVatBoxes hides and shows together.
    VatBoxes = {vatCode, vatCodeBox, vatNumber, vatNumberBox};
    addRow(QStringLiteral("Платник ПДВ ?"),
           {VatPayer, vatCode, vatCodeBox, vatNumber, vatNumberBox});
    // A choice in the group writes the field, which shows or hides the boxes.
    connect(source(), &DataSource::recordChanged, this, [this](Field* field) {
        // A null field is handled like a change of PDV, so a change of the whole record also
        // refreshes the boxes. The field name is compared without regard to case.
        if (!field || field->FieldName().compare(QLatin1String("PDV"), Qt::CaseInsensitive) == 0)
            showVatBoxes();
    });
    addRow(QStringLiteral("Код області"),
           {lineEdit(*this, QStringLiteral("ID_Region"), 6), caption("Код УКУД"),
            lineEdit(*this, QStringLiteral("ID_Ukud"), 10)});

    AddressPanelTexts texts;
    texts.codeHint = QStringLiteral("Список населённых пунктов");
    texts.street = true;
    texts.streetHint = QStringLiteral("Список проездов");
    // Shown by the address panel when a street is picked before the code field is filled.
    texts.streetNeedsCode =
        QStringLiteral("Перед тим як обрати вулицю необхідно озаповнити поле \"Код КУАТУ\" !");
    texts.addressLabel = QStringLiteral("Юридична адреса");
    texts.addressHint =
        QStringLiteral("Сформировать адрес из внесённой улицы, дома, корпуса и квартиры");
    texts.addressQuestion =
        QStringLiteral("Виконати формування значення для поля \"Юридична адреса\" ?");
    Address = new AddressPanel(*this, texts);
    // The address panel spans the whole row instead of sitting beside a label.
    addWideRow(Address);
    addRow(QStringLiteral("Поштовий індекс"), {lineEdit(*this, QStringLiteral("ID_Index"), 10)});
    addRow(QStringLiteral("Телефон"), {lineEdit(*this, QStringLiteral("Phone")), caption("e-Mail"),
                                       lineEdit(*this, QStringLiteral("eMail"))});
    addRow(QStringLiteral("Ліцензія Держкомзему"), {lineEdit(*this, QStringLiteral("License"))});
    addRow(QStringLiteral("Ліцензія Мінекології"), {lineEdit(*this, QStringLiteral("License2"))});
}

void TNewFirm::showVatBoxes()
{
    // Read from the field: the group shows the new value only after the write.
    const Field& pdv = dataset().FieldByName(QStringLiteral("PDV"));
    // Only PDV equal to 1 counts as a payer. A null PDV, 0 or any other value hides the boxes.
    const bool payer = !pdv.IsNull() && pdv.AsInteger() == 1;
    for (QWidget* box : std::as_const(VatBoxes))
        box->setVisible(payer);
}

void registerFirms()
{
    // These names match the className strings of the descriptions and the "TNewFirm" editor name,
    // which is how the forms are found by name.
    FormRegistry::registerName<TListFirm>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<TNewFirm>(QStringLiteral("TNewFirm"));
}
