// The controls of the main window and their connections.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSortStripHeight = 9;
constexpr int kStatusPanelWidth = 100;

DbGrid* grid(const char* name, const DbColumns& columns, bool multiSelect = false)
{
    auto* g = new DbGrid;
    g->setObjectName(QString::fromLatin1(name));
    g->setColumns(columns);
    g->setMultiSelect(multiSelect);
    return g;
}

DbColumn column(const char* field, const QString& title)
{
    DbColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    return c;
}

QDateEdit* datePicker(const char* name)
{
    auto* picker = new QDateEdit(QDate::currentDate());
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

QCheckBox* checkBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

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

// A journal page: its filter panel above its list.
QWidget* filteredListPage(const char* name, QFrame* filter, QWidget* list)
{
    QWidget* sheet = page(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(filter);
    layout->addWidget(list, 1);
    return sheet;
}

} // namespace

void TMain::buildWindow()
{
    buildMenus();
    auto* tools = addToolBar(QStringLiteral("ToolBar1"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tbShowFilter = new QToolButton;
    tbShowFilter->setObjectName(QStringLiteral("tbShowFilter"));
    tbShowFilter->setCheckable(true);
    tbShowFilter->setToolTip(QStringLiteral("Фільтр"));
    tools->addWidget(tbShowFilter);
    connect(tbShowFilter, &QToolButton::clicked, this, &TMain::tbShowFilterClick);
    tools->addSeparator();
    tools->addWidget(buildFirmFilter());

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
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            TabSheet1Enter();
        LayoutSortButtons();
    });
    setCentralWidget(PageControl1);
    buildStatusBar();
    buildRightCommands();
    buildPrintMenu();
    buildPrintButtons(tools);
    showFilterPanels(true);
}

void TMain::buildMenus()
{
    mService = menuBar()->addMenu(QStringLiteral("Сервіс"));
    N59 = mService->addAction(QStringLiteral("Параметри"), this, &TMain::N59Click);
    N59->setObjectName(QStringLiteral("N59"));
    mHelp = menuBar()->addMenu(QStringLiteral("Довідка"));
    N19 = mHelp->addAction(QStringLiteral("Помощь"), this, &TMain::N19Click);
    N19->setObjectName(QStringLiteral("N19"));
    N19->setShortcut(QKeySequence(Qt::Key_F1));
}

void TMain::buildRightCommands()
{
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
                                        "mTaxBlankDel",
                                        "mSelect",
                                        "mImport"};
    for (const char* name : names) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        RightCommands.insert(action->objectName(), action);
    }
}

void TMain::buildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const QStringList texts = {QStringLiteral("Vorn2"), QStringLiteral("vorn2.example.org"),
                               QStringLiteral("support@vorn2.example.org"),
                               QStringLiteral("Пользователь:")};
    for (const QString& text : texts) {
        auto* panel = new QLabel(text);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (StatusPanels.size() < 3)
            panel->setFixedWidth(kStatusPanelWidth);
        StatusBar1->addWidget(panel, StatusPanels.size() < 3 ? 0 : 1);
        StatusPanels.append(panel);
    }
}

// --- agreements page -----------------------------------------------------------------

QWidget* TMain::buildAgreementsPage()
{
    QWidget* sheet = page("TabSheet1");
    auto* list = new QWidget;
    auto* body = new QVBoxLayout(list);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(buildQuickButtons());
    pFilterAgreement = buildAgreementFilterPanel();
    body->addWidget(pFilterAgreement);
    body->addWidget(buildSortButtons());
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
    body->addWidget(DBGridAgreement, 1);
    body->addWidget(buildAgreementPanel());
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(DBGridAgreement->horizontalHeader(), signal, this, &TMain::LayoutSortButtons);

    PanelRight = new QWidget;
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    tvAgrTree = new QTreeWidget;
    tvAgrTree->setObjectName(QStringLiteral("tvAgrTree"));
    tvAgrTree->setHeaderHidden(true);
    right->addWidget(tvAgrTree);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(list);
    Splitter1->addWidget(PanelRight);
    Splitter1->setCollapsible(1, false);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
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
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(true);
    button->setAutoRaise(true);
    m_quickButtons.append(button);
    // One group in which at most one button is down: pressing one raises the
    // others, pressing the one that is down raises it.
    connect(button, &QToolButton::clicked, this, [this, button](bool down) {
        if (down)
            for (QToolButton* other : std::as_const(m_quickButtons))
                if (other != button)
                    other->setChecked(false);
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
    sbFilterAll = quickButton("sbFilterAll", QStringLiteral("всі записи"));
    sbFilterDebt = quickButton("sbFilterDebt", QStringLiteral("прострочені"));
    sbFilterInWork = quickButton("sbFilterInWork", QStringLiteral("в роботі"));
    sbFilterFinish = quickButton("sbFilterFinish", QStringLiteral("виконані"));
    sbFilterDel = quickButton("sbFilterDel", QStringLiteral("видалені"));
    sbFilterLast = quickButton("sbFilterLast", QStringLiteral("за тиждень"));
    for (QToolButton* button : std::as_const(m_quickButtons))
        row->addWidget(button);
    sbSelect = new QToolButton;
    sbSelect->setObjectName(QStringLiteral("sbSelect"));
    sbSelect->setToolTip(QStringLiteral("Відбір даних"));
    sbSelect->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(sbSelect, &QToolButton::clicked, this, &TMain::sbSelectClick);
    SpeedButton3 = new QToolButton;
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(QStringLiteral("Оновлення даних"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(SpeedButton3, &QToolButton::clicked, this, &TMain::SpeedButton3Click);
    row->addWidget(sbSelect);
    row->addWidget(SpeedButton3);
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
    cbRegFirm->setMinimumContentsLength(24);
    connect(cbRegFirm, &QComboBox::activated, this, &TMain::cbRegFirmSelect);
    firmRow->addWidget(cbRegFirm);
    return firm;
}

QFrame* TMain::buildAgreementFilterPanel()
{
    QFrame* panel = filterFrame("pFilterAgreement");
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    struct DateRow
    {
        QCheckBox*& box;
        QDateEdit*& from;
        QDateEdit*& to;
        const char *boxName, *fromName, *toName;
        QString caption;
    };
    const DateRow dates[] = {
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
    for (const DateRow& date : dates) {
        date.box = checkBox(date.boxName, date.caption);
        date.from = datePicker(date.fromName);
        date.to = datePicker(date.toName);
        layout->addWidget(date.box, row, 0);
        layout->addWidget(date.from, row, 1);
        layout->addWidget(date.to, row, 2);
        m_tickers.append({date.from, date.box});
        m_tickers.append({date.to, date.box});
        m_enterEditors.append({date.from, date.to});
        ++row;
    }
    struct TextRow
    {
        QCheckBox*& box;
        QComboBox*& combo;
        const char *boxName, *comboName;
        QString caption;
        bool editable;
        bool tickOnKey;
    };
    const TextRow texts[] = {
        {cbAddress, sbAddress, "cbAddress", "sbAddress", QStringLiteral("Адреса"), true, true},
        {cbTypeAgreement, sbTypeAgreement, "cbTypeAgreement", "sbTypeAgreement",
         QStringLiteral("Предмет договору"), true, true},
        {cbCustomer, sbCustomer, "cbCustomer", "sbCustomer", QStringLiteral("Замовник"), true,
         true},
        {cbTypeState, sbTypeState, "cbTypeState", "sbTypeState", QStringLiteral("Стан договору"),
         false, false},
        {cbTypeTree, sbTypeTree, "cbTypeTree", "sbTypeTree", QStringLiteral("Категорія договору"),
         false, false},
        {cbNum, sbNum, "cbNum", "sbNum", QStringLiteral("Номер відділу"), true, true},
    };
    row = 0;
    for (const TextRow& text : texts) {
        text.box = checkBox(text.boxName, text.caption);
        text.combo = comboBox(text.comboName, text.editable);
        layout->addWidget(text.box, row, 4);
        layout->addWidget(text.combo, row, 5);
        QCheckBox* box = text.box;
        connect(text.combo, &QComboBox::activated, box, [box] { box->setChecked(true); });
        if (text.tickOnKey)
            m_tickers.append({text.combo, text.box});
        m_enterEditors.append(text.combo);
        ++row;
    }
    layout->setColumnMinimumWidth(3, 16);
    layout->setColumnStretch(5, 1);
    for (const auto& [editor, box] : std::as_const(m_tickers))
        editor->installEventFilter(this);
    for (QWidget* editor : std::as_const(m_enterEditors))
        editor->installEventFilter(this);
    return panel;
}

QToolButton* TMain::sortButton(const char* name, const QString& hint, int sort)
{
    auto* button = new QToolButton(Panel14);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedHeight(kSortStripHeight);
    SortGroup->addButton(button, sort);
    return button;
}

QWidget* TMain::buildSortButtons()
{
    Panel14 = new QWidget;
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel14->setFixedHeight(kSortStripHeight);
    SortGroup = new QButtonGroup(this);
    SortGroup->setExclusive(true);
    using F = AgreementFilter;
    const QString byCreation = QStringLiteral("Сортування по порядку створення");
    sbSortID = sortButton("sbSortID", byCreation, F::SortID);
    sbSortCode = sortButton("sbSortCode", byCreation, F::SortCode);
    sbSortScore =
        sortButton("sbSortScore", QStringLiteral("Сортування по номеру рахунка"), F::SortScore);
    sbSortScoreDate = sortButton("sbSortScoreDate", QStringLiteral("Сортування по даті рахунка"),
                                 F::SortScoreDate);
    sbSortAgreement = sortButton("sbSortAgreement", QStringLiteral("Сортування по номеру угоди"),
                                 F::SortAgreement);
    sbSortAgreementDate = sortButton(
        "sbSortAgreementDate", QStringLiteral("Сортування по даті угоди"), F::SortAgreementDate);
    sbSortTermin = sortButton("sbSortTermin", QStringLiteral("Сортування по даті здачі роботи"),
                              F::SortTermin);
    sbSortCustomer =
        sortButton("sbSortCustomer", QStringLiteral("Сортування по замовнику"), F::SortCustomer);
    sbSortSumm =
        sortButton("sbSortSumm", QStringLiteral("Сортування по сумі договору"), F::SortSumm);
    sbSortPayment =
        sortButton("sbSortPayment", QStringLiteral("Сортування по сумі оплати"), F::SortPayment);
    sbSortTree = sortButton("sbSortTree", QStringLiteral("Сортування за категорією"), F::SortTree);
    sbSortScore->setChecked(true);
    sbSortID->setGeometry(1, 0, 10, kSortStripHeight);
    m_sortButtonOf = {{QStringLiteral("barcode"), sbSortCode},
                      {QStringLiteral("score_num"), sbSortScore},
                      {QStringLiteral("score_date"), sbSortScoreDate},
                      {QStringLiteral("agreement_num"), sbSortAgreement},
                      {QStringLiteral("agreement_date"), sbSortAgreementDate},
                      {QStringLiteral("termin_date"), sbSortTermin},
                      {QStringLiteral("cust_name"), sbSortCustomer},
                      {QStringLiteral("summ"), sbSortSumm},
                      {QStringLiteral("payment_sum"), sbSortPayment},
                      {QStringLiteral("agrtree"), sbSortTree}};
    connect(SortGroup, &QButtonGroup::idClicked, this, &TMain::sbSortCodeClick);
    return Panel14;
}

// The current agreement under the grid, with the address and area of its current plot.
QWidget* TMain::buildAgreementPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("PanelAgreement"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("Score_Num"), QStringLiteral("Рахунок №")},
        {QStringLiteral("Score_Date"), QStringLiteral("від")},
        {QStringLiteral("Agreement_Num"), QStringLiteral("Угода №")},
        {QStringLiteral("Agreement_Date"), QStringLiteral("від")},
        {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
        {QStringLiteral("Sum_Full"), QStringLiteral("Сума")},
        {QStringLiteral("Sum_PDV"), QStringLiteral("ПДВ")},
        {QStringLiteral("Note"), QStringLiteral("Примітка")},
        {QStringLiteral("Address"), QStringLiteral("Адреса")},
        {QStringLiteral("Area"), QStringLiteral("Площа")}};
    for (int i = 0; i < fields.size(); ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("ed") + fields[i].first);
        edit->setReadOnly(true);
        edit->setProperty("field", fields[i].first);
        AgreementPanel.append(edit);
        const int row = i / 4, col = (i % 4) * 2;
        layout->addWidget(new QLabel(fields[i].second), row, col);
        layout->addWidget(edit, row, col + 1);
    }
    return panel;
}

// --- the other pages --------------------------------------------------------------

QWidget* TMain::buildPaymentsPage()
{
    pFilterPayment = filterFrame("pFilterPayment");
    DBGridPayment = grid("DBGridPayment", {column("PaymentDate", QStringLiteral("Дата")),
                                           column("Number", QStringLiteral("Номер")),
                                           column("Firm_Name", QStringLiteral("Платник")),
                                           column("Summ", QStringLiteral("Сума")),
                                           column("Note", QStringLiteral("Коментарі")),
                                           column("TypeOrder", QStringLiteral("Форма ордеру"))});
    return filteredListPage("TabSheet2", pFilterPayment, DBGridPayment);
}

QWidget* TMain::buildTaxInvoicesPage()
{
    pFilterTaxBlank = filterFrame("pFilterTaxBlank");
    DBGridTaxBlank = grid(
        "DBGridTaxBlank",
        {column("DatePrint", QStringLiteral("Дата")), column("Number", QStringLiteral("Номер")),
         column("Cust_Name", QStringLiteral("Замовник")), column("Summ", QStringLiteral("Сума"))},
        true);
    return filteredListPage("TabSheet3", pFilterTaxBlank, DBGridTaxBlank);
}

QWidget* TMain::buildTasksPage()
{
    QWidget* sheet = page("TabSheet4");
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
    auto* tasks = new QSplitter(Qt::Vertical);
    tasks->addWidget(DBGridTask);
    tasks->addWidget(DBGridService);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(DBGrid1);
    split->addWidget(tasks);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);
    return sheet;
}
