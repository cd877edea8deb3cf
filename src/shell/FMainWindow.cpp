// The controls of the main window and their connections.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbGrid.h"
#include "shell/AgrTreeView.h"
#include "shell/FInfo.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fixed height of every sort strip and of every button placed in one, so each button fills its
// strip from top to bottom.
constexpr int kSortStripHeight = 12;
// Minimum width given to the first three status-bar panels in buildStatusBar; the fourth panel has
// no minimum and stretches instead.
constexpr int kStatusPanelWidth = 100;

// Builds a grid whose object name is the given name, so code elsewhere can find it by name. It has
// the given columns. Only the agreement and tax-invoice grids pass true for multiSelect; the rest
// keep single selection. The grid has no parent until a layout or splitter takes it.
DbGrid* grid(const char* name, const DbColumns& columns, bool multiSelect = false)
{
    auto* g = new DbGrid;
    g->setObjectName(QString::fromLatin1(name));
    g->setColumns(columns);
    g->setMultiSelect(multiSelect);
    return g;
}

using Columns::column;

// The DateBox is returned as a QDateEdit, so DateBox must derive from it. Every picker starts at
// today's date, so an unticked date filter still shows a day.
QDateEdit* datePicker(const char* name)
{
    auto* picker = new DateBox;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDate(QDate::currentDate());
    return picker;
}

QCheckBox* checkBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// NoInsert keeps typed text out of the list when Enter is pressed. The width fits at least 8
// characters; buildFirmFilter raises this to 24 for the firm list.
QComboBox* comboBox(const char* name, bool editable)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(8);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QFrame* filterFrame(const char* name)
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QWidget* page(const char* name)
{
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The order of the calls matters. buildMenus runs first, so the agreements menu that
// buildAgreementMenus inserts before the first menu-bar entry lands leftmost. The pages are built
// before the menu builders, because buildAgreementMenus and buildTaskMenu use DBGridAgreement,
// DBGridTask and DBGridService. buildRightCommands runs before buildAgreementMenus, which asks
// command() for names created there.
void TMain::buildWindow()
{
    buildMenus();
    auto* tools = addToolBar(QStringLiteral("ToolBar1"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    // Checkable, so the clicked signal carries the new pressed state into tbShowFilterClick.
    tbShowFilter = new QToolButton;
    tbShowFilter->setObjectName(QStringLiteral("tbShowFilter"));
    tbShowFilter->setCheckable(true);
    tbShowFilter->setToolTip(QStringLiteral("Фільтр"));
    tools->addWidget(tbShowFilter);
    connect(tbShowFilter, &QToolButton::clicked, this, &TMain::tbShowFilterClick);
    // The selection and the refresh act on the page in view.
    sbSelect = new QToolButton;
    sbSelect->setObjectName(QStringLiteral("sbSelect"));
    sbSelect->setToolTip(QStringLiteral("Відбір даних"));
    sbSelect->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(sbSelect, &QToolButton::clicked, this, &TMain::sbSelectClick);
    // Refresh button; its click goes to SpeedButton3Click.
    SpeedButton3 = new QToolButton;
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(QStringLiteral("Оновлення даних"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(SpeedButton3, &QToolButton::clicked, this, &TMain::SpeedButton3Click);
    tools->addWidget(sbSelect);
    tools->addWidget(SpeedButton3);
    tools->addSeparator();
    // The executor-firm list sits in the toolbar after the separator, so it stays visible
    // whichever page is open.
    tools->addWidget(buildFirmFilter());

    // The order of addTab fixes the indices 0 to 3 that the currentChanged handler below relies
    // on.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildAgreementsPage();
    TabSheet2 = buildPaymentsPage();
    TabSheet3 = buildTaxInvoicesPage();
    TabSheet4 = buildTasksPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Рахунки та угоди"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Платіжні доручення"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Податкові накладні"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Завдання"));
    // Only the first three pages have an Enter handler; switching to the tasks page (index 3) or
    // to index -1 runs none of them. Every switch still re-lays the sort buttons.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            TabSheet1Enter();
        else if (index == 1)
            TabSheet2Enter();
        else if (index == 2)
            TabSheet3Enter();
        LayoutSortButtons();
    });
    setCentralWidget(PageControl1);
    buildTaskMenu();
    buildStatusBar();
    buildRightCommands();
    buildAgreementMenus();
    buildPrintMenu();
    buildPrintButtons(tools);
    buildImportMenu();
    // Runs after all pages exist, because the three filter panels (pFilterAgreement,
    // pFilterPayment, pFilterTaxBlank) are created inside the page builders.
    showFilterPanels(true);
    bindGridStyles();
    // Agreements are dragged from the grid onto the tree, categories the other way.
    DBGridAgreement->viewport()->installEventFilter(this);
    // Accepting drops on the viewport lets drops from the tree land on the grid; the event filter
    // installed just above receives the viewport's events.
    DBGridAgreement->viewport()->setAcceptDrops(true);
}

void TMain::buildMenus()
{
    // buildListsMenu runs first, so its menu comes before "Сервіс" and "Довідка" on the menu bar.
    buildListsMenu();
    mService = menuBar()->addMenu(QStringLiteral("Сервіс"));
    // Ctrl+F starts a search; F3 (mFindNext) continues it through mFindNextClick.
    mFind = mService->addAction(QStringLiteral("Знайти ..."), this, &TMain::mFindClick);
    mFind->setObjectName(QStringLiteral("mFind"));
    mFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mFindNext =
        mService->addAction(QStringLiteral("Продовжити пошук"), this, &TMain::mFindNextClick);
    mFindNext->setObjectName(QStringLiteral("mFindNext"));
    mFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    mService->addSeparator();
    N59 = mService->addAction(QStringLiteral("Параметри"), this, &TMain::N59Click);
    N59->setObjectName(QStringLiteral("N59"));
    mHelp = menuBar()->addMenu(QStringLiteral("Довідка"));
    // F1 opens help through N19Click; N20 opens the about box.
    N19 = mHelp->addAction(QStringLiteral("Помощь"), this, &TMain::N19Click);
    N19->setObjectName(QStringLiteral("N19"));
    N19->setShortcut(QKeySequence(Qt::Key_F1));
    N20 = mHelp->addAction(QStringLiteral("О программе"), this, &TMain::N20Click);
    N20->setObjectName(QStringLiteral("N20"));
}

void TMain::buildRightCommands()
{
    // Twenty-seven names, each becoming one action that has no text and no handler here. Only
    // mScoreNew, mScoreEdit, nScoreNew and nScoreEdit receive a caption and a handler in this
    // file, in buildAgreementMenus.
    static const char* const names[] = {"sbPrintScore",
                                        "sbPrintAgreement",
                                        "sbPrintListObjects",
                                        "sbPrintAkt",
                                        "N15",
                                        "mScoreStat",
                                        "N16",
                                        "nScoreNew",
                                        "nScoreEdit",
                                        "nScoreDel",
                                        "mScoreNew",
                                        "mScoreEdit",
                                        "mScoreDel",
                                        "nCreatePayment",
                                        "nPaymentNew",
                                        "nPaymentEdit",
                                        "nPaymentDel",
                                        "mPaymentNew",
                                        "mPaymentEdit",
                                        "mPaymentDel",
                                        "nCreateTaxblank",
                                        "nTaxBlankNew",
                                        "nTaxBlankEdit",
                                        "nTaxBlankDel",
                                        "mTaxBlankNew",
                                        "mTaxBlankEdit",
                                        "mTaxBlankDel"};
    for (const char* name : names) {
        // Each action is parented to the window, so it is deleted with the window rather than with
        // RightCommands.
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        // The key is taken from the object name just set, so a lookup by the same Latin-1 name
        // finds this action.
        RightCommands.insert(action->objectName(), action);
    }
}

// "Створити" and "Змінити" of the agreements: in the menu of the journal and
// the grid's pop-up menu; a double click in the grid runs one of them.
void TMain::buildAgreementMenus()
{
    // Gives one registered action its caption and connects it to the handler, then returns it so
    // it can go straight into a menu. The "m" and "n" actions are separate objects wired to the
    // same handler, so "Створити" in either menu runs mScoreNewClick.
    const auto connectCommand = [this](const QString& name, const QString& caption,
                                       void (TMain::*handler)()) {
        QAction* action = command(name);
        action->setText(caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mScore = new QMenu(QStringLiteral("Рахунки та угоди"), this);
    mScore->setObjectName(QStringLiteral("mScore"));
    const QList<QAction*> bar = menuBar()->actions();
    // Inserting before the first existing entry puts "Рахунки та угоди" leftmost on the menu bar.
    // If the bar is empty, nullptr makes insertMenu append instead.
    menuBar()->insertMenu(bar.isEmpty() ? nullptr : bar.first(), mScore);
    PopupAgreement = new QMenu(this);
    PopupAgreement->setObjectName(QStringLiteral("PopupAgreement"));
    // The prefix picks the action set: "m" gives mScoreNew and mScoreEdit for the menu-bar menu,
    // and "n" gives nScoreNew and nScoreEdit for the grid's pop-up.
    for (const auto& [menu, prefix] :
         {std::pair{mScore, QStringLiteral("m")}, std::pair{PopupAgreement, QStringLiteral("n")}}) {
        menu->addAction(connectCommand(prefix + QStringLiteral("ScoreNew"),
                                       QStringLiteral("Створити"), &TMain::mScoreNewClick));
        menu->addAction(connectCommand(prefix + QStringLiteral("ScoreEdit"),
                                       QStringLiteral("Змінити"), &TMain::mScoreEditClick));
    }
    DBGridAgreement->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, Qt reports the request position in viewport coordinates,
    // so it is mapped to the screen through the viewport and not through the grid.
    connect(DBGridAgreement, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupAgreement->popup(DBGridAgreement->viewport()->mapToGlobal(at));
    });
    buildRecordMenus();
}

void TMain::buildStatusBar()
{
    // statusBar() creates the window's bar on first use, so StatusBar1 and the window share the
    // same bar.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The four panels, in order: a fixed caption, the two strings from TInfo, and the user
    // caption.
    const QStringList texts = {QStringLiteral("Vorn"), TInfo::homePage(), TInfo::adminMail(),
                               QStringLiteral("Пользователь:")};
    for (const QString& text : texts) {
        auto* panel = new QLabel(text);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The first three panels are at least as wide as the original's.
        if (StatusPanels.size() < 3)
            panel->setMinimumWidth(kStatusPanelWidth);
        StatusBar1->addWidget(panel, StatusPanels.size() < 3 ? 0 : 1);
        // Each panel sends its events to this window's eventFilter.
        panel->installEventFilter(this);
        StatusPanels.append(panel);
    }
}

// --- agreements page -----------------------------------------------------------------

QWidget* TMain::buildAgreementsPage()
{
    // The list side stacks, top to bottom: quick filter buttons, the filter panel, the sort strip,
    // the grid and the record panel. Only the grid has stretch 1, so only the grid grows with the
    // window.
    QWidget* sheet = page("TabSheet1");
    auto* list = new QWidget;
    auto* body = new QVBoxLayout(list);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(buildQuickButtons());
    pFilterAgreement = buildAgreementFilterPanel();
    body->addWidget(pFilterAgreement);
    // The grid must exist before buildSortButtons, because addSortStrip connects to this grid's
    // horizontal header.
    DBGridAgreement = grid("DBGridAgreement",
                           {column("Barcode", QStringLiteral("Штрих-код")),
                            column("Score_Num", QStringLiteral("Рахунок №")),
                            column("Score_Date", QStringLiteral("Дата")),
                            column("Agreement_Num", QStringLiteral("Угода №")),
                            column("Agreement_Date", QStringLiteral("Дата")),
                            column("Termin_Date", QStringLiteral("Термін здачі робіт")),
                            column("Cust_Name", QStringLiteral("Замовник")),
                            column("Summ", QStringLiteral("Сума дог.")),
                            column("Payment_Sum", QStringLiteral("Сума опл.")),
                            column("AgrTree", QStringLiteral("Категория"))},
                           true);
    body->addWidget(buildSortButtons());
    body->addWidget(DBGridAgreement, 1);
    body->addWidget(buildAgreementPanel());

    PanelRight = new QWidget;
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    // buildCategoryTree creates tvAgrTree, so it must run before the tree is added on the next
    // line.
    buildCategoryTree();
    right->addWidget(tvAgrTree);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(list);
    Splitter1->addWidget(PanelRight);
    // The right pane cannot be collapsed, so the category tree always keeps some width.
    Splitter1->setCollapsible(1, false);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        // Keeps the tree pane's width in m_rightWidth; value(1) yields 0 if the splitter had no
        // second pane. The grid's width changed with the move, so the sort buttons are laid out
        // again.
        m_rightWidth = Splitter1->sizes().value(1);
        LayoutSortButtons();
    });
    Splitter1->installEventFilter(this);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Splitter1);
    return sheet;
}

QToolButton* TMain::quickButton(const char* name, const QString& caption)
{
    // Checkable and flat. Each button is appended to m_quickButtons, and the lambda below treats
    // that list as one group.
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(true);
    button->setAutoRaise(true);
    m_quickButtons.append(button);
    // One group in which at most one button is down: pressing one raises the
    // others, pressing the one that is down raises it.
    connect(button, &QToolButton::clicked, this, [this, button](bool down) {
        // down is the new pressed state of the clicked button. setChecked on the others emits
        // toggled, not clicked, so one click calls sbFilterAllClick exactly once. For example,
        // with "прострочені" down, clicking "в роботі" presses it, raises "прострочені", then
        // filters once.
        if (down)
            for (QToolButton* other : std::as_const(m_quickButtons))
                if (other != button)
                    other->setChecked(false);
        // Every click runs the same handler, whichever button it was and whether the button went
        // down or up.
        sbFilterAllClick();
    });
    return button;
}

QWidget* TMain::buildQuickButtons()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel8"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // The creation order here is also the order of the buttons in m_quickButtons and in the row.
    sbFilterAll = quickButton("sbFilterAll", QStringLiteral("всі записи"));
    sbFilterDebt = quickButton("sbFilterDebt", QStringLiteral("прострочені"));
    sbFilterInWork = quickButton("sbFilterInWork", QStringLiteral("в роботі"));
    sbFilterFinish = quickButton("sbFilterFinish", QStringLiteral("виконані"));
    sbFilterDel = quickButton("sbFilterDel", QStringLiteral("видалені"));
    sbFilterLast = quickButton("sbFilterLast", QStringLiteral("за тиждень"));
    for (QToolButton* button : std::as_const(m_quickButtons))
        row->addWidget(button);
    // The stretch keeps the buttons packed on the left.
    row->addStretch(1);
    return panel;
}

// The executor-firm filter of the agreement list.
QWidget* TMain::buildFirmFilter()
{
    auto* firm = new QWidget;
    firm->setObjectName(QStringLiteral("Panel21"));
    auto* firmRow = new QHBoxLayout(firm);
    firmRow->setContentsMargins(4, 0, 4, 0);
    firmRow->addWidget(new QLabel(QStringLiteral("Підприємство - виконавець")));
    cbRegFirm = comboBox("cbRegFirm", false);
    // Wider than the 8-character default of comboBox.
    cbRegFirm->setMinimumContentsLength(24);
    // activated fires only on a choice made by the user, not when the code sets the current index.
    connect(cbRegFirm, &QComboBox::activated, this, &TMain::cbRegFirmSelect);
    firmRow->addWidget(cbRegFirm);
    return firm;
}

// --- filter panels -----------------------------------------------------------------

void TMain::addFilterEditor(QWidget* editor, QCheckBox* box, int page, bool ticksOnKey)
{
    // Editors whose keystrokes tick their box go into m_tickers. Every editor is also mapped in
    // m_enterEditors to its page number: 0 for agreements, 1 for payments, 2 for tax invoices, as
    // the callers pass it.
    if (ticksOnKey)
        m_tickers.append({editor, box});
    m_enterEditors.insert(editor, page);
    editor->installEventFilter(this);
    // Choosing from a list ticks its filter too; nothing unticks it.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        connect(combo, &QComboBox::activated, box, [box] { box->setChecked(true); });
    // A date typed that is refused changes nothing: the tick its keys gave
    // is taken back. Each read of the day, taken or refused, ends an entry.
    if (auto* date = qobject_cast<DateBox*>(editor)) {
        // Shared because both lambdas copy the pointer and must read and write one flag that lives
        // as long as the connections.
        auto tickedBefore = std::make_shared<bool>(false);
        // Clears m_tickBeforeKey only when it belongs to this date box, so a record held for
        // another box survives.
        const auto entryEnds = [this, date] {
            if (m_tickBeforeKey.first == date)
                m_tickBeforeKey = {nullptr, false};
        };
        // Takes the stored state from m_tickBeforeKey when it belongs to this box, and the box's
        // current tick otherwise. For example, with the box unticked, keys tick it while typing; a
        // refusal then sets it back to unticked.
        connect(date, &DateBox::typingStarted, box, [this, date, box, tickedBefore] {
            *tickedBefore =
                m_tickBeforeKey.first == date ? m_tickBeforeKey.second : box->isChecked();
        });
        connect(date, &DateBox::typedTextRefused, box, [box, tickedBefore, entryEnds] {
            box->setChecked(*tickedBefore);
            entryEnds();
        });
        // An accepted date only ends the entry; the tick its keys gave stays.
        connect(date, &DateBox::dateEntered, box, entryEnds);
    }
}

namespace {

QGridLayout* filterLayout(QFrame* panel)
{
    // Columns 0 to 2 hold a date filter's box and two days. Column 3 is a gap at least 16 wide.
    // Columns 4 and 5 hold a text filter's box and editor. Only column 5 stretches, so the
    // right-hand editors take the spare width.
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    layout->setColumnMinimumWidth(3, 16);
    layout->setColumnStretch(5, 1);
    return layout;
}

} // namespace

// A date filter in the left half of a panel: its box and the two days.
void TMain::addDateFilter(QGridLayout* layout, int row, const DateFilterFields& filter, int page)
{
    // These assignments go through the entry's members to the pointers the caller named when
    // building it, such as cbScore_date.
    filter.box = checkBox(filter.boxName, filter.caption);
    filter.from = datePicker(filter.fromName);
    filter.to = datePicker(filter.toName);
    layout->addWidget(filter.box, row, 0);
    layout->addWidget(filter.from, row, 1);
    layout->addWidget(filter.to, row, 2);
    // Both days tick the same box as keys are typed into them, and both map to the same page.
    addFilterEditor(filter.from, filter.box, page, true);
    addFilterEditor(filter.to, filter.box, page, true);
}

// A text filter: its box and its editor, at a column of the panel (0 or 4).
QCheckBox* TMain::addTextFilter(QGridLayout* layout, int row, int column, const char* boxName,
                                const QString& caption, QWidget* editor, int page, bool ticksOnKey)
{
    QCheckBox* box = checkBox(boxName, caption);
    layout->addWidget(box, row, column);
    // With column 0 the editor spans columns 1 and 2, under the two days. With column 4 it takes
    // column 5 alone. For example, cbTypeOrder at row 1, column 0 puts sbTypeOrder at (1,1)
    // spanning two columns.
    layout->addWidget(editor, row, column + 1, 1, column == 0 ? 2 : 1);
    addFilterEditor(editor, box, page, ticksOnKey);
    return box;
}

QFrame* TMain::buildAgreementFilterPanel()
{
    QFrame* panel = filterFrame("pFilterAgreement");
    QGridLayout* layout = filterLayout(panel);
    // Five date filters, placed in rows 0 to 4 of the left half, all on page 0.
    const DateFilterFields dates[] = {
        {cbScore_date, pScore_date1, pScore_date2, "cbScore_date", "pScore_date1", "pScore_date2",
         QStringLiteral("Рахунок")},
        {cbAgreement_date, pAgreement_date1, pAgreement_date2, "cbAgreement_date",
         "pAgreement_date1", "pAgreement_date2", QStringLiteral("Договір")},
        {cbAkt_Date, pAkt_Date1, pAkt_Date2, "cbAkt_Date", "pAkt_Date1", "pAkt_Date2",
         QStringLiteral("Акт")},
        {cbDate_Start, pDate_Start1, pDate_Start2, "cbDate_Start", "pDate_Start1", "pDate_Start2",
         QStringLiteral("Дата початку робіт")},
        {cbDate_Finish, pDate_Finish1, pDate_Finish2, "cbDate_Finish", "pDate_Finish1",
         "pDate_Finish2", QStringLiteral("Дата здачі робіт")},
    };
    int row = 0;
    for (const DateFilterFields& date : dates)
        addDateFilter(layout, row++, date, 0);
    // box and combo are references to the window's members, so the assignments in the loop below
    // fill cbAddress, sbAddress and the rest, even through the const entries.
    const struct
    {
        QCheckBox*& box;
        QComboBox*& combo;
        const char *boxName, *comboName;
        QString caption;
        bool editable; // a text the user may type, which ticks the filter
    } texts[] = {
        {cbAddress, sbAddress, "cbAddress", "sbAddress", QStringLiteral("Адреса"), true},
        {cbTypeAgreement, sbTypeAgreement, "cbTypeAgreement", "sbTypeAgreement",
         QStringLiteral("Предмет договору"), true},
        {cbCustomer, sbCustomer, "cbCustomer", "sbCustomer", QStringLiteral("Замовник"), true},
        {cbTypeState, sbTypeState, "cbTypeState", "sbTypeState", QStringLiteral("Стан договору"),
         false},
        {cbTypeTree, sbTypeTree, "cbTypeTree", "sbTypeTree", QStringLiteral("Категорія договору"),
         false},
        {cbNum, sbNum, "cbNum", "sbNum", QStringLiteral("Номер відділу"), true},
    };
    // Rows restart at 0, so the text filters sit beside the date rows. Six entries against five
    // date rows leave cbNum alone in row 5.
    row = 0;
    for (const auto& text : texts) {
        text.combo = comboBox(text.comboName, text.editable);
        // Only the editable lists tick their filter on keys. The state and category lists are
        // fixed and tick only through a choice from the list.
        text.box = addTextFilter(layout, row++, 4, text.boxName, text.caption, text.combo, 0,
                                 text.editable);
    }
    return panel;
}

QFrame* TMain::buildPaymentFilterPanel()
{
    QFrame* panel = filterFrame("pFilterPayment");
    QGridLayout* layout = filterLayout(panel);
    // The payment panel's layout: date of payment in row 0 on the left, order form in row 1 on the
    // left, payer in row 0 on the right and note in row 1 on the right, all on page 1.
    addDateFilter(layout, 0,
                  {cbPayDate, pPayDate1, pPayDate2, "cbPayDate", "pPayDate1", "pPayDate2",
                   QStringLiteral("Дата оплати")},
                  1);
    sbTypeOrder = comboBox("sbTypeOrder", false);
    sbTypeOrder->addItems({QStringLiteral("пибутковий"), QStringLiteral("видатковий")});
    // No order form is chosen at first. Picking one ticks cbTypeOrder through the activated
    // connection in addFilterEditor.
    sbTypeOrder->setCurrentIndex(-1);
    cbTypeOrder = addTextFilter(layout, 1, 0, "cbTypeOrder", QStringLiteral("Форма ордеру"),
                                sbTypeOrder, 1, false);
    sbPayName = comboBox("sbPayName", false);
    // The payer list cannot be typed into, so only a choice from it ticks cbPayName.
    cbPayName =
        addTextFilter(layout, 0, 4, "cbPayName", QStringLiteral("Платник"), sbPayName, 1, false);
    // A plain line edit, registered with ticksOnKey set to true.
    edPayNote = new QLineEdit;
    edPayNote->setObjectName(QStringLiteral("edPayNote"));
    cbPayNote = addTextFilter(layout, 1, 4, "cbPayNote", QStringLiteral("Призначення платежу"),
                              edPayNote, 1, true);
    return panel;
}

QFrame* TMain::buildTaxFilterPanel()
{
    QFrame* panel = filterFrame("pFilterTaxBlank");
    QGridLayout* layout = filterLayout(panel);
    // The tax panel has one date filter and one editable customer list, both on page 2.
    addDateFilter(layout, 0,
                  {cbTaxDate, pTaxDate1, pTaxDate2, "cbTaxDate", "pTaxDate1", "pTaxDate2",
                   QStringLiteral("Дата документу")},
                  2);
    sbTaxCustomer = comboBox("sbTaxCustomer", true);
    cbTaxCustomer = addTextFilter(layout, 0, 4, "cbTaxCustomer", QStringLiteral("Замовник"),
                                  sbTaxCustomer, 2, true);
    return panel;
}

// --- sort buttons ------------------------------------------------------------------

TMain::SortStrip& TMain::addSortStrip(const char* panelName, DbGrid* grid)
{
    // Strips are owned by m_sortStrips through unique_ptr. Growing the vector moves only the
    // pointers, so the reference returned here stays valid later.
    auto strip = std::make_unique<SortStrip>();
    strip->grid = grid;
    strip->panel = new QWidget;
    strip->panel->setObjectName(QString::fromLatin1(panelName));
    strip->panel->setFixedHeight(kSortStripHeight);
    strip->group = new QButtonGroup(this);
    // Exclusive, so at most one sort button of the strip is down at a time.
    strip->group->setExclusive(true);
    // A column moved or resized takes its button along.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(grid->horizontalHeader(), signal, this, &TMain::LayoutSortButtons);
    m_sortStrips.push_back(std::move(strip));
    return *m_sortStrips.back();
}

QToolButton* TMain::sortButton(SortStrip& strip, const char* name, const QString& hint, int sort,
                               const char* field)
{
    // The button is placed on the strip panel without a layout; it starts at x 1 with width 10 and
    // is moved from there by code.
    auto* button = new QToolButton(strip.panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    // Drawn as a button at all times; the active sort carries its arrow.
    button->setAutoRaise(false);
    // In the exclusive group, checking one button unchecks the previous one, whose toggled(false)
    // removes its arrow. So only the active sort shows an arrow.
    connect(button, &QToolButton::toggled, button,
            [button](bool on) { button->setArrowType(on ? Qt::DownArrow : Qt::NoArrow); });
    button->setFixedHeight(kSortStripHeight);
    button->setGeometry(1, 0, 10, kSortStripHeight);
    // The group id is the sort value, and idClicked hands this value to the strip's handler.
    strip.group->addButton(button, sort);
    // Keys are stored lower-case, and each strip's fields are already given that way, for example
    // "barcode" for the column "Barcode". A button without a field becomes the strip's single
    // fixed button; every strip here has exactly one.
    if (field)
        strip.byField.insert(QString::fromLatin1(field).toLower(), button);
    else
        strip.fixed = button;
    return button;
}

namespace {

// Shared hints: the payment and tax strips use all five, and the agreement strip uses kByCreation
// for two of its buttons.
const QString kByCreation = QStringLiteral("Сортування по порядку створення");
const QString kByDate = QStringLiteral("Сортування по даті платіжного доручення");
const QString kByNumber = QStringLiteral("Сортування по номеру платіжного доручення");
const QString kByPayer = QStringLiteral("Сортування по платнику");
const QString kBySum = QStringLiteral("Сортування по сумі");

} // namespace

void TMain::addSortButtons(SortStrip& strip, std::initializer_list<SortButtonEntry> buttons)
{
    // Each created button is stored into b.button, which later lines read back as sbSortScore,
    // sbSortDate2 and so on.
    for (const SortButtonEntry& b : buttons)
        b.button = sortButton(strip, b.name, b.hint, b.sort, b.field);
}

QWidget* TMain::buildSortButtons()
{
    SortStrip& strip = addSortStrip("Panel14", DBGridAgreement);
    // Panel14 and SortGroup keep the agreement strip's panel and group after the strip is built.
    Panel14 = strip.panel;
    SortGroup = strip.group;
    using F = AgreementFilter;
    addSortButtons(
        strip,
        {{sbSortID, "sbSortID", kByCreation, F::SortID, nullptr},
         {sbSortCode, "sbSortCode", kByCreation, F::SortCode, "barcode"},
         {sbSortScore, "sbSortScore", QStringLiteral("Сортування по номеру рахунка"), F::SortScore,
          "score_num"},
         {sbSortScoreDate, "sbSortScoreDate", QStringLiteral("Сортування по даті рахунка"),
          F::SortScoreDate, "score_date"},
         {sbSortAgreement, "sbSortAgreement", QStringLiteral("Сортування по номеру угоди"),
          F::SortAgreement, "agreement_num"},
         {sbSortAgreementDate, "sbSortAgreementDate", QStringLiteral("Сортування по даті угоди"),
          F::SortAgreementDate, "agreement_date"},
         {sbSortTermin, "sbSortTermin", QStringLiteral("Сортування по даті здачі роботи"),
          F::SortTermin, "termin_date"},
         {sbSortCustomer, "sbSortCustomer", QStringLiteral("Сортування по замовнику"),
          F::SortCustomer, "cust_name"},
         {sbSortSumm, "sbSortSumm", QStringLiteral("Сортування по сумі договору"), F::SortSumm,
          "summ"},
         {sbSortPayment, "sbSortPayment", QStringLiteral("Сортування по сумі оплати"),
          F::SortPayment, "payment_sum"},
         {sbSortTree, "sbSortTree", QStringLiteral("Сортування за категорією"), F::SortTree,
          "agrtree"}});
    // The agreement list starts sorted by score number; the toggled signal gives this button its
    // arrow. setChecked does not emit idClicked, so no sort handler runs while the window is
    // built.
    sbSortScore->setChecked(true);
    // These five keys are among those given to byField above. The barcode, agreement and term
    // dates, agreement number and customer buttons are not in the list.
    strip.hiddenWithColumn = {QStringLiteral("score_num"), QStringLiteral("score_date"),
                              QStringLiteral("summ"), QStringLiteral("payment_sum"),
                              QStringLiteral("agrtree")};
    // A user's click sends the button's sort id, such as F::SortCustomer, to sbSortCodeClick.
    connect(SortGroup, &QButtonGroup::idClicked, this, &TMain::sbSortCodeClick);
    return Panel14;
}

QWidget* TMain::buildPaymentSortButtons()
{
    // DBGridPayment must already exist; buildPaymentsPage creates it before calling this.
    SortStrip& strip = addSortStrip("Panel15", DBGridPayment);
    PaymentSortGroup = strip.group;
    using F = PaymentFilter;
    addSortButtons(strip,
                   {{sbSortCode2, "sbSortCode2", kByCreation, F::SortCode, nullptr},
                    {sbSortDate2, "sbSortDate2", kByDate, F::SortDate, "paymentdate"},
                    {sbSortNumber2, "sbSortNumber2", kByNumber, F::SortNumber, "number"},
                    {sbSortUser2, "sbSortUser2", kByPayer, F::SortPayer, "firm_name"},
                    {sbSortSumm2, "sbSortSumm2", kBySum, F::SortSumm, "summ"},
                    {sbSortPayNote, "sbSortPayNote",
                     QStringLiteral("Сортування по призначенню платежу"), F::SortNote, "note"},
                    {sbSortPayOrder, "sbSortPayOrder", QStringLiteral("Сортування по формі ордеру"),
                     F::SortOrderForm, "typeorder"}});
    // Payments start sorted by date; clicks send the id to RefreshPayments.
    sbSortDate2->setChecked(true);
    connect(PaymentSortGroup, &QButtonGroup::idClicked, this, &TMain::RefreshPayments);
    return strip.panel;
}

QWidget* TMain::buildTaxSortButtons()
{
    SortStrip& strip = addSortStrip("Panel16", DBGridTaxBlank);
    TaxSortGroup = strip.group;
    using F = TaxInvoiceFilter;
    // The hints are those of the payment page.
    addSortButtons(strip, {{sbSortCode3, "sbSortCode3", kByCreation, F::SortCode, nullptr},
                           {sbSortDate3, "sbSortDate3", kByDate, F::SortDate, "dateprint"},
                           {sbSortNumber3, "sbSortNumber3", kByNumber, F::SortNumber, "number"},
                           {sbSortUser3, "sbSortUser3", kByPayer, F::SortCustomer, "cust_name"},
                           {sbSortSumm3, "sbSortSumm3", kBySum, F::SortSumm, "summ"}});
    sbSortDate3->setChecked(true);
    connect(TaxSortGroup, &QButtonGroup::idClicked, this, &TMain::RefreshTaxInvoices);
    return strip.panel;
}

QWidget* TMain::buildTaskSortButtons()
{
    SortStrip& strip = addSortStrip("Panel17", DBGridTask);
    TaskSortGroup = strip.group;
    // Task sort ids are plain numbers from 0 to 5 in button order, and the buttons have no hints.
    // Tasks start sorted by finish date, id 1.
    addSortButtons(strip, {{sbTaskStart, "sbTaskStart", QString(), 0, "datestart"},
                           {sbTaskFinish, "sbTaskFinish", QString(), 1, "datefinish"},
                           {sbTaskPeople, "sbTaskPeople", QString(), 2, "namepeople"},
                           {sbTaskType, "sbTaskType", QString(), 3, "nametypetask"},
                           {sbTaskSumm, "sbTaskSumm", QString(), 4, "summ"},
                           {sbTaskCode, "sbTaskCode", QString(), 5, nullptr}});
    sbTaskFinish->setChecked(true);
    connect(TaskSortGroup, &QButtonGroup::idClicked, this, &TMain::RefreshTasks);
    return strip.panel;
}

// --- record panels ---------------------------------------------------------------------

namespace {

// A read-only panel of a record's fields: each a label and an edit whose
// "field" property names the field it shows.
QFrame* recordPanel(const char* name, const QList<QPair<QString, QString>>& fields,
                    QList<QLineEdit*>& edits)
{
    // The edits are read-only; they show a record and do not edit it.
    auto* panel = new QFrame;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    // Four fields per row, each as a label and an edit. For example, ten fields fill rows 0 to 2,
    // and field i = 9 lands at row 2 with its label in column 2 and its edit in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("ed") + fields[i].first);
        edit->setReadOnly(true);
        // The edit's object name is "ed" plus the field, such as "edScore_Num". The same field
        // name is kept in the "field" property.
        edit->setProperty("field", fields[i].first);
        // Edits are appended to the caller's list in field order, so the list's index matches the
        // order of the fields given.
        edits.append(edit);
        const int row = i / 4, col = (i % 4) * 2;
        layout->addWidget(new QLabel(fields[i].second), row, col);
        layout->addWidget(edit, row, col + 1);
    }
    return panel;
}

// A journal page: its filter panel, sort buttons, list and record panel, top to bottom.
QWidget* listPage(const char* name, QFrame* filter, QWidget* sortStrip, QWidget* list,
                  QWidget* record)
{
    // Only the list has stretch 1, so the filter panel, sort strip and record panel keep their
    // heights.
    QWidget* sheet = page(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(filter);
    layout->addWidget(sortStrip);
    layout->addWidget(list, 1);
    layout->addWidget(record);
    return sheet;
}

} // namespace

// The current agreement under the grid, with the address and area of its current plot.
QWidget* TMain::buildAgreementPanel()
{
    return recordPanel("PanelAgreement",
                       {{QStringLiteral("Score_Num"), QStringLiteral("Рахунок №")},
                        {QStringLiteral("Score_Date"), QStringLiteral("від")},
                        {QStringLiteral("Agreement_Num"), QStringLiteral("Угода №")},
                        {QStringLiteral("Agreement_Date"), QStringLiteral("від")},
                        {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                        {QStringLiteral("Sum_Full"), QStringLiteral("Сума")},
                        {QStringLiteral("Sum_PDV"), QStringLiteral("ПДВ")},
                        {QStringLiteral("Note"), QStringLiteral("Примітка")},
                        {QStringLiteral("Address"), QStringLiteral("Адреса")},
                        {QStringLiteral("Area"), QStringLiteral("Площа")}},
                       AgreementPanel);
}

// --- the other pages --------------------------------------------------------------

QWidget* TMain::buildPaymentsPage()
{
    // The grid is created before buildPaymentSortButtons, whose strip connects to this grid's
    // header.
    pFilterPayment = buildPaymentFilterPanel();
    DBGridPayment = grid("DBGridPayment", {column("PaymentDate", QStringLiteral("Дата")),
                                           column("Number", QStringLiteral("Номер")),
                                           column("Firm_Name", QStringLiteral("Платник")),
                                           column("Summ", QStringLiteral("Сума")),
                                           column("Note", QStringLiteral("Коментарі")),
                                           column("TypeOrder", QStringLiteral("Форма ордеру"))});
    QWidget* sorts = buildPaymentSortButtons();
    // The edits of this panel go into PaymentPanel, in field order.
    QFrame* record = recordPanel("PanelPayment",
                                 {{QStringLiteral("PaymentDate"), QStringLiteral("Дата")},
                                  {QStringLiteral("Firm_Name"), QStringLiteral("Платник")},
                                  {QStringLiteral("Summ"), QStringLiteral("Сума")},
                                  {QStringLiteral("Number"), QStringLiteral("Номер")},
                                  {QStringLiteral("Note"), QStringLiteral("Призначення")}},
                                 PaymentPanel);
    return listPage("TabSheet2", pFilterPayment, sorts, DBGridPayment, record);
}

QWidget* TMain::buildTaxInvoicesPage()
{
    pFilterTaxBlank = buildTaxFilterPanel();
    // Multi-select, like the agreement grid. It is created before buildTaxSortButtons, which needs
    // its header.
    DBGridTaxBlank = grid(
        "DBGridTaxBlank",
        {column("DatePrint", QStringLiteral("Дата")), column("Number", QStringLiteral("Номер")),
         column("Cust_Name", QStringLiteral("Замовник")), column("Summ", QStringLiteral("Сума"))},
        true);
    QWidget* sorts = buildTaxSortButtons();
    QFrame* record = recordPanel("PanelTaxBlank",
                                 {{QStringLiteral("DatePrint"), QStringLiteral("Дата")},
                                  {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                                  {QStringLiteral("Summ"), QStringLiteral("Сума")},
                                  {QStringLiteral("Number"), QStringLiteral("Номер")}},
                                 TaxBlankPanel);
    return listPage("TabSheet3", pFilterTaxBlank, sorts, DBGridTaxBlank, record);
}

QWidget* TMain::buildTasksPage()
{
    QWidget* sheet = page("TabSheet4");
    // DBGrid1 has a single column and sits on the left. The task list with its sort strip and
    // DBGridService share a vertical splitter on the right.
    DBGrid1 = grid("DBGrid1", {column("Family", QStringLiteral("Відповідальний"))});
    DBGridTask = grid("DBGridTask", {column("DateStart", QStringLiteral("Заповнено")),
                                     column("DateFinish", QStringLiteral("Виконано")),
                                     column("NamePeople", QStringLiteral("Відповідальний")),
                                     column("NameTypeTask", QStringLiteral("Вид завдання")),
                                     column("Summ", QStringLiteral("Сума робіт"))});
    DBGridService = grid("DBGridService", {column("DateFirst", QStringLiteral("Передано")),
                                           column("DateLast", QStringLiteral("Виконано")),
                                           column("NamePeople", QStringLiteral("Виконавець")),
                                           column("NameTypeWork", QStringLiteral("Вид робіт")),
                                           column("Termin", QStringLiteral("Строк, діб")),
                                           column("Summ", QStringLiteral("Сума робіт"))});
    auto* taskList = new QWidget;
    auto* taskLayout = new QVBoxLayout(taskList);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->setSpacing(2);
    // The task sort strip is built after DBGridTask, because addSortStrip uses its header.
    taskLayout->addWidget(buildTaskSortButtons());
    taskLayout->addWidget(DBGridTask, 1);
    auto* tasks = new QSplitter(Qt::Vertical);
    tasks->addWidget(taskList);
    tasks->addWidget(DBGridService);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(DBGrid1);
    split->addWidget(tasks);
    // Stretch factor 1 gives extra width to the task side, not to DBGrid1.
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split, 1);
    layout->addWidget(buildTaskAgreementPanel());
    // A double click opens the same editors as the pop-up items "параметри завдання" and
    // "параметри виконання".
    connect(DBGridTask, &QAbstractItemView::doubleClicked, this, &TMain::nAgrTaskEditClick);
    connect(DBGridService, &QAbstractItemView::doubleClicked, this, &TMain::nArgSrvEditClick);
    return sheet;
}

QWidget* TMain::buildTaskAgreementPanel()
{
    auto* panel = new QFrame;
    // Panel20 keeps the frame; its read-only edits below are laid out with the same four-per-row
    // arithmetic as recordPanel.
    Panel20 = panel;
    panel->setObjectName(QStringLiteral("Panel20"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    // edit is a reference to a window member, so the assignment in the loop fills edNumScore and
    // the rest. Unlike recordPanel, these edits get no "field" property and are not collected into
    // a list.
    const struct
    {
        QLineEdit*& edit;
        const char* name;
        QString caption;
    } edits[] = {
        {edNumScore, "edNumScore", QStringLiteral("Рахунок")},
        {edCustomer, "edCustomer", QStringLiteral("Замовник")},
        {edTypeAgreement, "edTypeAgreement", QStringLiteral("Предмет договору")},
        {edTypeState, "edTypeState", QStringLiteral("Стан договору")},
        {edSumm, "edSumm", QStringLiteral("Сума")},
        {edDate_Sart, "edDate_Sart", QStringLiteral("Дата початку робіт")},
        {edDate_Termin, "edDate_Termin", QStringLiteral("Термін здачі робіт")},
        {edDate_Finish, "edDate_Finish", QStringLiteral("Дата здачі робіт")},
        {edAddress, "edAddress", QStringLiteral("Адреса")},
        {edArea, "edArea", QStringLiteral("Площа")},
    };
    int i = 0;
    for (const auto& e : edits) {
        e.edit = new QLineEdit;
        e.edit->setObjectName(QString::fromLatin1(e.name));
        e.edit->setReadOnly(true);
        const int row = i / 4, col = (i % 4) * 2;
        layout->addWidget(new QLabel(e.caption), row, col);
        layout->addWidget(e.edit, row, col + 1);
        ++i;
    }
    return panel;
}

void TMain::buildTaskMenu()
{
    // One pop-up menu is shared by the task grid and the service grid.
    PopupTask = new QMenu(this);
    PopupTask->setObjectName(QStringLiteral("PopupTask"));
    nAgrTaskEdit =
        PopupTask->addAction(QStringLiteral("параметри завдання"), this, &TMain::nAgrTaskEditClick);
    nAgrTaskEdit->setObjectName(QStringLiteral("nAgrTaskEdit"));
    nArgSrvEdit =
        PopupTask->addAction(QStringLiteral("параметри виконання"), this, &TMain::nArgSrvEditClick);
    nArgSrvEdit->setObjectName(QStringLiteral("nArgSrvEdit"));
    PopupTask->addSeparator();
    nSelectAgr =
        PopupTask->addAction(QStringLiteral("параметри рахунку"), this, &TMain::nSelectAgrClick);
    nSelectAgr->setObjectName(QStringLiteral("nSelectAgr"));
    // Both grids must already exist, which buildTasksPage ensures earlier in buildWindow. Each
    // request is mapped through the viewport of the grid that raised it.
    for (DbGrid* g : {DBGridTask, DBGridService}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& at) { PopupTask->popup(g->viewport()->mapToGlobal(at)); });
    }
}

// --- category tree -----------------------------------------------------------------------

void TMain::buildCategoryTree()
{
    tvAgrTree = new AgrTreeView;
    tvAgrTree->setObjectName(QStringLiteral("tvAgrTree"));
    pmAgrTree = new QMenu(this);
    pmAgrTree->setObjectName(QStringLiteral("pmAgrTree"));
    // N65 is not added to pmAgrTree here. It shares the N65Click handler with the "редагувати
    // список" item N68.
    N65 = new QAction(QStringLiteral("Категорій"), this);
    N65->setObjectName(QStringLiteral("N65"));
    connect(N65, &QAction::triggered, this, &TMain::N65Click);
    N68 = pmAgrTree->addAction(QStringLiteral("редагувати список"), this, &TMain::N65Click);
    N68->setObjectName(QStringLiteral("N68"));
    N14 = pmAgrTree->addAction(QStringLiteral("фільтрувати рахунки"), this, &TMain::N14Click);
    N14->setObjectName(QStringLiteral("N14"));
    pmAgrTree->addSeparator();
    N66 = pmAgrTree->addAction(QStringLiteral("присвоїти рахункам"), this, &TMain::N66Click);
    N66->setObjectName(QStringLiteral("N66"));
    // Like the grids' pop-ups, the request position is mapped through the tree's viewport.
    tvAgrTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvAgrTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmAgrTree->popup(tvAgrTree->viewport()->mapToGlobal(at)); });
    connect(tvAgrTree, &AgrTreeView::nodeDoubleClicked, this, &TMain::tvAgrTreeDblClick);
    // Releasing Enter on the tree runs the same handler as the "фільтрувати рахунки" item,
    // N14Click.
    connect(tvAgrTree, &AgrTreeView::enterReleased, this, &TMain::N14Click);
    // Agreements dropped on the tree go to agreementDropped; categories dropped within the tree go
    // to moveCategory.
    connect(tvAgrTree, &AgrTreeView::agreementDropped, this, &TMain::agreementDropped);
    connect(tvAgrTree, &AgrTreeView::categoryDropped, this, &TMain::moveCategory);
}
