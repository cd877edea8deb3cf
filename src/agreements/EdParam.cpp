/*
 * Lets the user edit the parameter values of the current agreement's estimate. The form shows a
 * tree of collections (CostSrv rows) and their sections (CostLnk rows), a two-column grid of the
 * chosen section's parameters, a description pane, header boxes bound to agreement fields, and tax
 * toggles. Choosing a tree node runs SelectSection: it stores the grid of the section still shown,
 * positions DM4's TbCostSrv and TbCostLnk on the node's keys, then LoadSectionValues fills m_rows
 * and the grid from the row DM4 is on. Grid values are written only by StoreSectionValues, while
 * header boxes and toggles write straight to the agreement dataset. m_loading mutes the tree and
 * grid signal handlers while the form changes those widgets itself, and most commands call the
 * estimate page and then rebuild the tree, grid and header.
 */
#include "agreements/EdParam.h"

#include "agreements/EdAgreement.h"
#include "agreements/EdAgreementEstimate.h"
#include "agreements/EditorParts.h"
#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data4.h"
#include "data/FSetup.h"
#include "estimate/EstimateEngine.h"
#include "estimate/EstimateSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/Money.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MemoBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace estimate::parameters;
using EditorParts::guarded;

namespace {

// Custom data roles: the value cell keeps its offered strings under kOffersRole. Each tree item
// keeps its ID_Service and ID_CostLnk, and collection roots carry 0 as ID_CostLnk.
constexpr int kOffersRole = Qt::UserRole + 1;
constexpr int kServiceRole = Qt::UserRole + 2;
constexpr int kCostLnkRole = Qt::UserRole + 3;

// The value cell's editor: a box that takes any text and drops down the
// values the row offers.
class OffersDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The combo is editable and setModelData takes currentText, so a value the list does not offer
    // can still be typed and kept.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(index.data(kOffersRole).toStringList());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The edit text is set rather than an index chosen, so a current value missing from the
        // offers still shows unchanged.
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// The agreement's header fields and tax flags are all read and written through this DM1 dataset.
Dataset& agreement()
{
    return *DM1()->QbAgreement;
}

Field& agreementField(const QString& name)
{
    return agreement().FieldByName(name);
}

Connection& connection()
{
    return DM1()->connection();
}

// The estimate page of the agreement editor; most commands here call it and then rebuild this form
// from its state.
EstimatePage& page()
{
    return estimatePageOf(NewAgreement());
}

// NoInsert keeps typed text out of the drop-down list, so the items stay fixed suggestions and the
// text is only read when a value is applied.
QComboBox* headerBox(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    box->setMinimumWidth(100);
    return box;
}

// The toggles, the agreement's flags and the settings they stand for.
struct Toggle
{
    // Member pointers let one loop over kToggles handle every toggle: the action on this form, the
    // agreement field name, the stored setting and the settings form's checkbox.
    QAction* TEditParam::*action;
    const char* flag;
    bool estimate::EstimateSettings::*setting;
    QCheckBox* TSetup::*box;
};

// The flag names also give the action object names: "fEDP" drops its first letter and becomes
// "tbEDP".
const Toggle kToggles[] = {
    {&TEditParam::tbPDV, "fPDV", &estimate::EstimateSettings::cbNDS, &TSetup::cbNDS},
    {&TEditParam::tbEDP, "fEDP", &estimate::EstimateSettings::cbEDP, &TSetup::cbEDP},
    {&TEditParam::tbExpert, "fExpert", &estimate::EstimateSettings::cbExpertise,
     &TSetup::cbExpertise},
    {&TEditParam::tbIndex, "fIndex", &estimate::EstimateSettings::cbIndex, &TSetup::cbIndex},
};

// Enters edit only from Browse, so a record already in Edit or Insert keeps its pending changes;
// each write pairs this with postAgreement.
void editAgreement()
{
    if (agreement().State() == DatasetState::Browse)
        agreement().Edit();
}

void postAgreement()
{
    // Posting only in Edit or Insert makes the call a no-op on a record left in Browse.
    if (agreement().State() == DatasetState::Edit || agreement().State() == DatasetState::Insert)
        agreement().Post();
}

} // namespace

Dataset* TEditParam::editedDataset() const
{
    // No agreement dataset is reported while DM1 does not exist.
    return DM1() ? &agreement() : nullptr;
}

TEditParam& EditParam()
{
    return FormRegistry::get<TEditParam>();
}

TEditParam::TEditParam(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("EditParam"));
    setWindowTitle(QStringLiteral("Параметри кошторису"));
    resize(1180, 680);

    // command() gives each action its object name and shortcut and runs its handler through
    // guarded.
    ToolButton3 = command("ToolButton3", QStringLiteral("Додати розділи з заготовки"),
                          &TEditParam::ToolButton3Click);
    tbNew = command("tbNew", QStringLiteral("Додати розділ"), &TEditParam::tbNewClick);
    tbDelete = command("tbDelete", QStringLiteral("Видалити розділ"), &TEditParam::tbDeleteClick);
    tbCrateList = command("tbCrateList", QStringLiteral("Створити нову заготовку"),
                          &TEditParam::tbCrateListClick);
    tbCalc = command("tbCalc", QStringLiteral("Обчислити"), &TEditParam::tbCalcClick,
                     QKeySequence(Qt::Key_F5));
    // These actions get no handler of their own; the forward lambda below links them to the
    // agreement editor's commands.
    tbPrint = new QAction(QStringLiteral("Друк кошторису"), this);
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    tbPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    tbPrint2 = new QAction(QStringLiteral("Друк кошторису (Форма 2)"), this);
    tbPrint2->setObjectName(QStringLiteral("tbPrint2"));
    tbFROpen = new QAction(QStringLiteral("Відкрити шаблон"), this);
    tbFREdit = new QAction(QStringLiteral("Змінити шаблон"), this);
    tbListService = new QAction(QStringLiteral("Збірники цін"), this);
    tbListTemplate = new QAction(QStringLiteral("Заготовки кошторисів"), this);
    // The agreement editor's commands of the same names, each in a window of
    // its own that the user leaves this form for.
    const auto forward = [this](QAction* own, auto pick) {
        // pick runs at trigger time, so the editor's action is looked up only then. leaveFor
        // stores the grid before the command and reloads header, tree and grid afterwards.
        connect(own, &QAction::triggered, this,
                guarded([this, pick] { leaveFor([pick] { pick()->trigger(); }); }));
    };
    forward(tbPrint, [] { return NewAgreement().tbPrint; });
    forward(tbPrint2, [] { return NewAgreement().tbPrint2; });
    forward(tbFROpen, [] { return NewAgreement().tbFROpen; });
    forward(tbFREdit, [] { return NewAgreement().tbFREdit; });
    forward(tbListService, [] { return page().tbListService; });
    forward(tbListTemplate, [] { return page().tbListTemplate; });
    tbSetup = command("tbSetup", QStringLiteral("Установки програми"), &TEditParam::tbSetupClick);
    tbPDV = new QAction(QStringLiteral("ПДВ"), this);
    tbPDV->setToolTip(QStringLiteral("Платник ПДВ"));
    tbEDP = new QAction(QStringLiteral("ЄП"), this);
    tbEDP->setToolTip(QStringLiteral("Платник Єдиного податку"));
    tbExpert = new QAction(QStringLiteral("Експ."), this);
    tbExpert->setToolTip(QStringLiteral("Державна експертиза"));
    tbIndex = new QAction(QStringLiteral("x K"), this);
    tbIndex->setToolTip(QStringLiteral("Коефіцієнт індексації"));
    // Every toggle becomes checkable and sends its trigger to toggleChanged, which recalculates.
    for (const Toggle& t : kToggles) {
        QAction* toggle = this->*t.action;
        toggle->setObjectName(QStringLiteral("tb") + QString::fromLatin1(t.flag).mid(1));
        toggle->setCheckable(true);
        connect(toggle, &QAction::triggered, this,
                guarded([this, toggle] { toggleChanged(toggle); }));
    }
    // Escape rejects the dialog, and QDialog::reject goes through the overridden done(), so typed
    // grid values are stored on this path too.
    aExit = new QAction(this);
    aExit->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(aExit, &QAction::triggered, this, &QDialog::reject);
    addAction(aExit);

    ToolBar1 = new QToolBar(this);
    ToolBar1->addActions({ToolButton3, tbNew, tbDelete, tbCrateList});
    ToolBar1->addSeparator();
    ToolBar1->addActions({tbCalc, tbPrint, tbPrint2, tbFROpen, tbFREdit});
    ToolBar1->addSeparator();
    ToolBar1->addActions({tbListService, tbListTemplate, tbSetup});
    ToolBar1->addSeparator();
    ToolBar1->addActions({tbPDV, tbEDP, tbExpert, tbIndex});
    addActions({tbCalc, tbPrint});

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // The context menu lists the actions added to the tree, and each one triggers the toolbar
    // command of the same meaning.
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* nCostAppend = new QAction(QStringLiteral("Додати розділ"), TreeView1);
    auto* nCostDelete = new QAction(QStringLiteral("Видалити розділ"), TreeView1);
    auto* nCalc = new QAction(QStringLiteral("Обчислити"), TreeView1);
    auto* nPrint = new QAction(QStringLiteral("Перегляд"), TreeView1);
    connect(nCostAppend, &QAction::triggered, tbNew, &QAction::trigger);
    connect(nCostDelete, &QAction::triggered, tbDelete, &QAction::trigger);
    connect(nCalc, &QAction::triggered, tbCalc, &QAction::trigger);
    connect(nPrint, &QAction::triggered, tbPrint, &QAction::trigger);
    TreeView1->addActions({nCostAppend, nCostDelete, nCalc, nPrint});
    // While BuildSectionTree or LoadSectionValues set the selection, m_loading is true and no
    // section store or reload runs.
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            Application::guarded([this] { SelectSection(); });
    });

    ListEdit = new QTableWidget(0, 2, this);
    ListEdit->setObjectName(QStringLiteral("ListEdit"));
    ListEdit->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значення")});
    ListEdit->horizontalHeader()->setStretchLastSection(true);
    ListEdit->setColumnWidth(0, 300);
    ListEdit->verticalHeader()->hide();
    ListEdit->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListEdit->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the value column gets the offers editor; LoadSectionValues makes the name column
    // read-only.
    ListEdit->setItemDelegateForColumn(1, new OffersDelegate(ListEdit));
    ListEdit->setEditTriggers(QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Setting offers in BuildPickList also emits itemChanged, which is why that method raises
    // m_loading around it.
    connect(ListEdit, &QTableWidget::itemChanged, this, [this] {
        if (!m_loading)
            ValuesChanged = true;
    });
    // Moving to another row refreshes the description and offers for that row.
    connect(ListEdit, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_loading)
            Application::guarded([this] { BuildPickList(); });
    });
    connect(ListEdit, &QTableWidget::cellDoubleClicked, this,
            [this] { Application::guarded([this] { ListEditDblClick(); }); });

    ListMemo = new MemoBox(this);
    ListMemo->setObjectName(QStringLiteral("ListMemo"));
    ListMemo->setReadOnly(true);
    // Hidden at first; BuildPickList shows it instead of the memo when a description is HTML.
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setOpenLinks(false);
    WebBrowser->hide();

    auto* header = new QWidget(this);
    buildHeader(header);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(ListEdit);
    auto* description = new QWidget(right);
    auto* descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    descriptionLayout->addWidget(ListMemo);
    descriptionLayout->addWidget(WebBrowser);
    right->addWidget(description);
    // The grid gets three parts of the right-hand height for each one of the description.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(TreeView1);
    body->addWidget(right);
    body->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(header);
    layout->addWidget(body, 1);
}

void TEditParam::buildHeader(QWidget* parent)
{
    // The price box starts without items; priceOffers fills it from Sum_Full each time the header
    // is shown.
    cbSum_Real = headerBox(parent, "cbSum_Real", {});
    cbArea = headerBox(parent, "cbArea",
                       {"100", "300", "500", "1000", "3000", "5000", "10000", "30000", "50000",
                        "100000", "300000", "500000", "1000000", "3000000", "5000000", "10000000",
                        "30000000", "50000000"});
    cbPerimetr =
        headerBox(parent, "cbPerimetr",
                  {"100", "300", "500", "1000", "3000", "5000", "10000", "30000", "50000"});
    cbCountObject =
        headerBox(parent, "cbCountObject", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    cbCountPoint = headerBox(parent, "cbCountPoint",
                             {"4", "5", "6", "7", "8", "9", "10", "20", "30", "40", "50"});
    lbSumFull = new QLabel(parent);
    lbSumFull->setObjectName(QStringLiteral("lbSumFull"));
    QFont bold = lbSumFull->font();
    bold.setBold(true);
    lbSumFull->setFont(bold);
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(4, 0, 4, 0);
    // The counter numbers the boxes in list order, and ApplyHeaderValue uses the same numbers:
    // price 1, area 2, perimeter 3, plots 4, points 5.
    int kind = 1;
    for (const auto& [caption, box] :
         {std::pair{"Ціна", cbSum_Real}, std::pair{"Площа", cbArea},
          std::pair{"Періметр", cbPerimetr}, std::pair{"Ділянок", cbCountObject},
          std::pair{"Точок", cbCountPoint}}) {
        auto* label = new QLabel(QString::fromUtf8(caption), parent);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        // Each box's lambda captures its own copy of the number, not the counter.
        const int k = kind++;
        // Enter both activates the box and presses Enter in its line: a
        // write that failed on the first, its outcome unknown, closed the
        // form, and the second finds nothing left to write.
        const auto apply = [this, k] {
            if (isVisible())
                Application::guarded([this, k] { ApplyHeaderValue(k); });
        };
        // activated fires when an item is picked from the list, and also with Enter in the
        // editable line.
        connect(box, &QComboBox::activated, this, apply);
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, apply);
    }
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Сума за кошторисом"), parent));
    row->addWidget(lbSumFull);
    row->addStretch(1);
}

QAction* TEditParam::command(const char* name, const QString& text, void (TEditParam::*handler)(),
                             const QKeySequence& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // The handler runs through guarded, the same wrapper the forwarded and toggle commands use.
    connect(action, &QAction::triggered, this, guarded(this, handler));
    return action;
}

// --- showing and closing ---------------------------------------------------------------------

void TEditParam::FormShow()
{
    // Runs in order: toggles from the agreement's flags, header boxes, then the tree at the page's
    // current section, then the grid. The tree's selection is set silently, so LoadSectionValues
    // has to be called here explicitly.
    Application::guarded([this] {
        showToggles();
        ApplyHeaderValue(0);
        BuildSectionTree(page().currentService(), page().currentCostLnk());
        LoadSectionValues();
    });
}

void TEditParam::leaveFor(const std::function<void()>& command)
{
    // Moving off the value cell commits an open editor, so StoreSectionValues sees the text still
    // being typed.
    takeOpenEdit();
    StoreSectionValues();
    command();
    // The command may have changed the agreement or its sections, so everything shown is read
    // again, as FormShow does.
    ApplyHeaderValue(0);
    BuildSectionTree(page().currentService(), page().currentCostLnk());
    LoadSectionValues();
}

void TEditParam::done(int result)
{
    Application::guarded([this] {
        // Values are stored before TForm::done closes the dialog, on accept and reject alike.
        takeOpenEdit();
        StoreSectionValues();
    });
    TForm::done(result);
}

// A flag of the agreement decides; an empty one follows the stored setting with its default.
void TEditParam::showToggles()
{
    const estimate::EstimateSettings settings = estimate::EstimateSettings::fromRegistry();
    for (const Toggle& t : kToggles) {
        // For example, an empty fPDV shows the stored cbNDS setting, while a filled fPDV overrides
        // it either way.
        const Field& flag = agreementField(QString::fromLatin1(t.flag));
        (this->*t.action)->setChecked(flag.IsNull() ? settings.*t.setting : flag.AsBoolean());
    }
}

// A toggle ticks the settings form's box (nothing is stored), sets the
// agreement's flag and recalculates.
void TEditParam::toggleChanged(QAction* toggle)
{
    // Finds the toggle's entry by pointer and ticks the matching box on the settings form.
    for (const Toggle& t : kToggles)
        if (this->*t.action == toggle)
            (Setup().*t.box)->setChecked(toggle->isChecked());
    // tbCalcClick starts with writeFlags, so the agreement's flag changes only from here on.
    tbCalcClick();
}

void TEditParam::writeFlags()
{
    // All four flags are written together from the actions' checked states, not only the one that
    // changed.
    editAgreement();
    for (const Toggle& t : kToggles)
        agreementField(QString::fromLatin1(t.flag)).setAsBoolean((this->*t.action)->isChecked());
    postAgreement();
}

// --- the tree and the grid -------------------------------------------------------------------

void TEditParam::BuildSectionTree(int ServiceId, int CostLnkId)
{
    // clear() and setCurrentItem would otherwise emit itemSelectionChanged and run SelectSection.
    // CurrentCostLnk, m_rows and the grid are left as they are.
    m_loading = true;
    TreeView1->clear();
    // Both queries are filtered by this agreement key.
    const QVariant key = agreementField(QStringLiteral("ID_Agreement")).Value();
    QTreeWidgetItem* chosen = nullptr;
    QTreeWidgetItem* first = nullptr;
    // All collections are read into this list before any section query runs.
    QList<QPair<QVariant, QString>> collections;
    QSqlQuery q = connection().query(
        QStringLiteral("Select ID_Service, Name From CostSrv Where ID_Agreement = ? "
                       "Order By Number, ID_CostSrv"),
        {key});
    while (q.next())
        collections.append({q.value(0), q.value(1).toString()});
    for (const auto& [service, name] : collections) {
        auto* root = new QTreeWidgetItem(TreeView1, {name});
        root->setData(0, kServiceRole, service);
        // A root stands for its collection only, which SelectSection and tbDeleteClick tell apart
        // by this 0.
        root->setData(0, kCostLnkRole, 0);
        QSqlQuery sections = connection().query(
            QStringLiteral("Select ID_CostLnk, Name From CostLnk Where ID_Agreement = ? And "
                           "ID_Service = ? Order By Number, ID_CostLnk"),
            {key, service});
        while (sections.next()) {
            auto* node = new QTreeWidgetItem(root, {sections.value(1).toString()});
            node->setData(0, kServiceRole, service);
            node->setData(0, kCostLnkRole, sections.value(0));
            if (!first)
                first = node;
            // Both keys must match: with ServiceId 7 and CostLnkId 12, only section 12 under
            // collection 7 is chosen.
            if (service.toInt() == ServiceId && sections.value(0).toInt() == CostLnkId)
                chosen = node;
        }
    }
    TreeView1->expandAll();
    // A root is never chosen, so if every collection is empty, nothing is selected.
    if (!chosen)
        chosen = first;
    if (chosen)
        TreeView1->setCurrentItem(chosen);
    m_loading = false;
}

void TEditParam::LoadSectionValues()
{
    TDM4* module = DM4();
    // A missing DM4, an inactive table or an empty table all count as no sections or no
    // collections.
    const bool sections = module && module->TbCostLnk->Active() && !module->TbCostLnk->IsEmpty();
    const bool collections = module && module->TbCostSrv->Active() && !module->TbCostSrv->IsEmpty();
    tbDelete->setEnabled(collections); // an emptied collection is deleted through it
    for (QAction* a : {tbCalc, tbPrint, tbFROpen, tbFREdit})
        a->setEnabled(collections);
    TreeView1->setFocus();
    // Rows are filled with m_loading set, so itemChanged does not raise ValuesChanged and
    // currentCellChanged does not run BuildPickList.
    m_loading = true;
    ListEdit->setRowCount(0);
    m_rows.clear();
    // The keys come from DM4's current TbCostLnk row, not from the tree; both are 0 when there is
    // no section.
    CurrentService =
        sections ? module->TbCostLnk->FieldByName(QStringLiteral("ID_Service")).AsInteger() : 0;
    CurrentCostLnk =
        sections ? module->TbCostLnk->FieldByName(QStringLiteral("ID_CostLnk")).AsInteger() : 0;
    if (sections) {
        const QVariant serviceList =
            module->TbCostLnk->FieldByName(QStringLiteral("ID_ServiceList")).Value();
        // A null ID_ServiceList becomes an empty OptKey, which rowText and parameterHelp then
        // receive.
        m_sectionServiceList =
            serviceList.isNull() ? estimate::OptKey() : estimate::OptKey(serviceList.toLongLong());
        m_rows = sectionParameters(connection(), CurrentCostLnk);
        ListEdit->setRowCount(int(m_rows.size()));
        for (int i = 0; i < m_rows.size(); ++i) {
            const ParameterRow& row = m_rows.at(i);
            // Coefficient rows (typeKof 1) show their own name and other rows their kind name; a
            // missing typeKof counts as 0.
            auto* name =
                new QTableWidgetItem(row.typeKof.value_or(0) == 1 ? row.name : row.kindName);
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            ListEdit->setItem(i, 0, name);
            ListEdit->setItem(
                i, 1, new QTableWidgetItem(rowText(connection(), m_sectionServiceList, row)));
        }
        // The value cell of the first row becomes current, ready for typing.
        if (!m_rows.isEmpty())
            ListEdit->setCurrentCell(0, 1);
    }
    m_loading = false;
    ValuesChanged = false;
    // Called explicitly because m_loading silenced currentCellChanged while the first row was set.
    BuildPickList();
}

void TEditParam::StoreSectionValues()
{
    // With no section shown or no rows, nothing is written and ValuesChanged stays as it was.
    if (CurrentCostLnk == 0 || m_rows.isEmpty())
        return;
    TDM4* module = DM4();
    {
        // Every update of the grid runs inside this one transaction, and commit comes after the
        // last of them.
        Transaction transaction(connection());
        // Both bounds are checked, so a grid shorter than m_rows stops the loop early.
        for (int i = 0; i < m_rows.size() && i < ListEdit->rowCount(); ++i) {
            const ParameterRow& row = m_rows.at(i);
            const QString text = ListEdit->item(i, 1) ? ListEdit->item(i, 1)->text() : QString();
            // Coefficient rows are parsed by storedCoefficient; other rows by storedValue, using
            // the row's format and its current value.
            const estimate::OptReal value = row.typeKof.value_or(0) == 1
                                                ? storedCoefficient(text)
                                                : storedValue(row.format, text, row.value);
            // Unchanged values issue no UPDATE.
            if (value == row.value)
                continue;
            connection().exec(
                QStringLiteral("Update CostParam Set PValue = ? Where ID_CostParam = ?"),
                {value ? QVariant(*value) : QVariant(), row.id});
            // The cached value follows the database, so the next store skips this row.
            m_rows[i].value = value;
        }
        transaction.commit();
    }
    // DM4's parameter table is refreshed so it shows the values just written.
    if (module && module->TbCostParam->Active())
        module->TbCostParam->Refresh();
    ValuesChanged = false;
}

// Leaving the value cell takes a value still being typed into the grid.
void TEditParam::takeOpenEdit()
{
    // Column 0 is read-only, so the move commits the editor without opening a new one.
    if (ListEdit->currentColumn() == 1)
        ListEdit->setCurrentCell(ListEdit->currentRow(), 0);
}

QTreeWidgetItem* TEditParam::selectedNode() const
{
    return TreeView1->currentItem();
}

void TEditParam::SelectSection()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    takeOpenEdit();
    const int service = node->data(0, kServiceRole).toInt();
    const int costLnk = node->data(0, kCostLnkRole).toInt();
    // The grid still holds section CurrentCostLnk, so the store writes there. Choosing the same
    // node again writes only if a value changed, as tbCalcClick does.
    if (costLnk != CurrentCostLnk || ValuesChanged)
        StoreSectionValues();
    TDM4* module = DM4();
    if (!module)
        return;
    // A collection root positions only TbCostSrv; a section node also positions TbCostLnk.
    if (module->TbCostSrv->Locate(QStringLiteral("ID_Service"), service) && costLnk != 0)
        module->TbCostLnk->Locate(QStringLiteral("ID_CostLnk"), costLnk);
    // Loads whichever section DM4 is now positioned on.
    LoadSectionValues();
}

void TEditParam::BuildPickList()
{
    const int at = ListEdit->currentRow();
    ListMemo->clear();
    // No current row or one past m_rows leaves the memo empty.
    if (at < 0 || at >= m_rows.size())
        return;
    const ParameterHelp help = parameterHelp(connection(), m_sectionServiceList, m_rows.at(at));
    if (QTableWidgetItem* cell = ListEdit->item(at, 1)) {
        // Setting offers emits itemChanged. The previous m_loading is restored rather than
        // cleared, so a caller that has it raised keeps it.
        const bool loading = m_loading;
        m_loading = true;
        cell->setData(kOffersRole, help.offers);
        m_loading = loading;
    }
    ListMemo->setPlainText(help.description);
    // Only the first line is checked, case-insensitively: a description whose first line holds
    // "<HTML><body>" is shown in the browser.
    const bool html =
        help.description.section(u'\n', 0, 0).toLower().contains(QStringLiteral("<html>"));
    WebBrowser->setVisible(html);
    ListMemo->setVisible(!html);
    if (html)
        WebBrowser->setHtml(help.description);
}

// A double click steps the value to the next one offered (the one before at
// the end of the list; the first when the value is not offered).
void TEditParam::ListEditDblClick()
{
    // With no current row, currentRow is -1, item() returns null and nothing happens.
    const int at = ListEdit->currentRow();
    QTableWidgetItem* cell = ListEdit->item(at, 1);
    if (!cell)
        return;
    const QStringList offers = cell->data(kOffersRole).toStringList();
    if (offers.isEmpty())
        return;
    // For offers {"a","b","c"}: "b" becomes "c", "c" becomes "b", and "x" becomes "a". With the
    // single offer {"a"}, "a" stays "a" through value's fallback.
    const qsizetype current = offers.indexOf(cell->text());
    QString next;
    if (current < 0)
        next = offers.first();
    else if (current + 1 < offers.size())
        next = offers.at(current + 1);
    else
        next = offers.value(current - 1, offers.first());
    ListEdit->closePersistentEditor(cell);
    // m_loading is false here, so itemChanged raises ValuesChanged and the new value is stored
    // later.
    cell->setText(next);
}

// --- header ----------------------------------------------------------------------------------

void TEditParam::ApplyHeaderValue(int Kind)
{
    const auto display = [](const QString& name) { return agreementField(name).DisplayText(); };
    // Kind 0 only reads fields into the boxes and label. It writes nothing and recalculates
    // nothing.
    if (Kind == 0) {
        // The price box is typed into: it offers the amount as it reads back.
        const Field& price = agreementField(QStringLiteral("Sum_Real"));
        cbSum_Real->setEditText(price.IsNull() ? QString() : Money::editText(price.AsFloat()));
        cbArea->setEditText(display(QStringLiteral("Area")));
        cbPerimetr->setEditText(display(QStringLiteral("Perimeter")));
        cbCountObject->setEditText(display(QStringLiteral("CountObjects")));
        cbCountPoint->setEditText(display(QStringLiteral("CountPoints")));
        lbSumFull->setText(display(QStringLiteral("Sum_Full")));
        // The price suggestions depend on Sum_Full, which has just been shown.
        priceOffers();
        return;
    }
    editAgreement();
    switch (Kind) {
    case 1: {
        // Text that parses to 0 (0 is the fallback given to TxtToFloat) clears Sum_Real to NULL
        // instead of storing 0.
        const double price = TxtToFloat(cbSum_Real->currentText(), 0);
        Field& sumReal = agreementField(QStringLiteral("Sum_Real"));
        if (price == 0)
            sumReal.setValue(QVariant());
        else
            sumReal.setAsFloat(price);
        break;
    }
    case 2:
        agreementField(QStringLiteral("Area")).setAsFloat(TxtToFloat(cbArea->currentText(), 0));
        break;
    case 3:
        agreementField(QStringLiteral("Perimeter"))
            .setAsFloat(TxtToFloat(cbPerimetr->currentText(), 0));
        break;
    case 4:
        agreementField(QStringLiteral("CountObjects"))
            .setAsInteger(TxtToInt(cbCountObject->currentText()));
        break;
    case 5:
        agreementField(QStringLiteral("CountPoints"))
            .setAsInteger(TxtToInt(cbCountPoint->currentText()));
        break;
    default:
        break;
    }
    postAgreement();
    // A price change is posted and stops there: no section reload, no refill from plots and no
    // recalculation.
    if (Kind == 1)
        return;
    // SelectSection stores the grid first, so the engine's refill from plots does not overwrite
    // typed values later.
    SelectSection();
    page().runEngine([](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.FillParametersFromPlots(agreement);
    });
    tbCalcClick();
}

void TEditParam::priceOffers()
{
    // clear() also empties the edit text, so the typed text is kept and put back after the new
    // items.
    const QString typed = cbSum_Real->currentText();
    cbSum_Real->clear();
    cbSum_Real->addItems(
        estimate::parameters::priceOffers(agreementField(QStringLiteral("Sum_Full")).AsFloat()));
    cbSum_Real->setEditText(typed);
}

// --- commands --------------------------------------------------------------------------------

void TEditParam::tbCalcClick()
{
    // Flags first, so the calculation uses the toggles. SelectSection then stores typed values and
    // reloads before the page calculates.
    writeFlags();
    SelectSection();
    page().tbCalcClick();
    // The calculation may change sections, so the tree is rebuilt at the same keys. Its selection
    // is silent, so SelectSection runs again to load the new values, and the header shows the new
    // Sum_Full.
    BuildSectionTree(CurrentService, CurrentCostLnk);
    SelectSection();
    ApplyHeaderValue(0);
}

void TEditParam::ToolButton3Click()
{
    // Stores typed values before the page adds sections from a template, then rebuilds at the
    // page's current section.
    SelectSection();
    page().nTemplateClick();
    BuildSectionTree(page().currentService(), page().currentCostLnk());
    LoadSectionValues();
}

void TEditParam::tbNewClick()
{
    // Stores typed values before the page appends a section, then shows the page's current
    // section.
    SelectSection();
    page().nCostAppendClick();
    BuildSectionTree(page().currentService(), page().currentCostLnk());
    LoadSectionValues();
}

void TEditParam::tbDeleteClick()
{
    QTreeWidgetItem* node = selectedNode();
    TDM4* module = DM4();
    if (!node || !module)
        return;
    const int service = node->data(0, kServiceRole).toInt();
    const int costLnk = node->data(0, kCostLnkRole).toInt();
    // Stops when the node's collection cannot be located in TbCostSrv.
    if (!module->TbCostSrv->Locate(QStringLiteral("ID_Service"), service))
        return;
    m_rows.clear(); // the grid's section goes; nothing of it is stored
    CurrentCostLnk = 0;
    // A section node deletes that section. A collection root deletes the collection only when
    // TbCostLnk holds no row.
    if (costLnk != 0 && module->TbCostLnk->Locate(QStringLiteral("ID_CostLnk"), costLnk))
        module->TbCostLnk->Delete();
    else if (module->TbCostLnk->IsEmpty())
        module->TbCostSrv->Delete();
    // CurrentCostLnk is 0 and m_rows is empty, so SelectSection stores nothing and only loads the
    // newly selected section before the recalculation.
    BuildSectionTree(page().currentService(), page().currentCostLnk());
    SelectSection();
    page().tbCalcClick();
}

void TEditParam::tbCrateListClick()
{
    // Anything but OK in the confirmation leaves everything as it was.
    if (Dialogs::current().messageDlg(
            QStringLiteral("Створити нову заготовку з переліком розділів даного кошторису ?"),
            MsgType::Confirmation, mbOK | mbCancel) != mrOk)
        return;
    SelectSection();
    // The template list opens only when SaveAsTemplate reports success, and the form reloads when
    // the user returns.
    if (page().SaveAsTemplate(true))
        leaveFor([] { page().tbListTemplate->trigger(); });
}

// The stored settings replace the agreement's flags, which the calculation then writes.
void TEditParam::tbSetupClick()
{
    // A cancelled settings dialog changes no toggle and starts no calculation.
    if (Setup().ShowModal() != mrOk)
        return;
    const estimate::EstimateSettings settings = estimate::EstimateSettings::fromRegistry();
    // Each toggle takes its stored setting, even where the agreement's flag held another value.
    for (const Toggle& t : kToggles)
        (this->*t.action)->setChecked(settings.*t.setting);
    tbCalcClick();
}
