/*
 * A wizard that gathers a new agreement's customer, representative, passport, plot and terms on
 * one scrolling form and saves them in one step. It edits the data module's QbAgreement row, which
 * must be in insert or edit state for the look-ups to write. Typed codes, plot numbers and names
 * are looked up in the people, firm and plot registries, and the results fill the boxes. Plots
 * found are kept in m_entries, index-aligned with the checkable list clbObjects, and m_shownPlot
 * tracks the plot the boxes show. FormShow resets everything and installs an application-wide
 * event filter that FormClose removes; saving passes a WizardEntry built from the boxes to
 * WizardRules::saveAgreement.
 */
#include "agreements/FstAgreement.h"

#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "data/VatRate.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/text/Money.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace EditorParts;
using WizardRules::PlotEntry;
using WizardRules::RegistryRow;

namespace {

// Locate options for codes and names the user types, compared without regard to case.
const LocateOptions kIgnoreCase{true, false};
// The most plots addEntries puts in the list.
constexpr int kMaxListedPlots = 20;

QComboBox* comboBox(QWidget* parent, const char* name, bool editable = true)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    return box;
}

QPlainTextEdit* textBox(QWidget* parent, const char* name)
{
    auto* box = new MemoBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedHeight(44);
    return box;
}

// The current row's value of a detail list, or Null when it has none.
QVariant firstOf(Dataset* rows, const QString& key)
{
    // The list is moved to its first row, so the value returned is the first row's.
    if (!rows->Active() || rows->IsEmpty())
        return QVariant();
    rows->First();
    return rows->FieldByName(key).Value();
}

// Whether the text a box shows is one of its items, chosen rather than typed.
bool picked(const QComboBox* box)
{
    // Text that matches no item counts as typed; for example, index 2 showing exactly item 2's
    // text counts as picked.
    return box->currentIndex() >= 0 && box->itemText(box->currentIndex()) == box->currentText();
}

QGroupBox* section(const QString& title, const char* name)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Rows set close, so that the sections of a person fit a low window.
QGridLayout* sectionGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    return grid;
}

} // namespace

TFirstAgreement::TFirstAgreement(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FirstAgreement"));
    setWindowTitle(QStringLiteral("Майстер створення нового запису"));
    // The sections stand in one column that scrolls on a low screen.
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(buildCustomer());
    column->addWidget(buildRepresentative());
    column->addWidget(buildPassport());
    column->addWidget(buildPlot());
    // Only the agreement section takes the extra height.
    column->addWidget(buildAgreement(), 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sectionsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sections);

    clbObjects = new QListWidget(this);
    clbObjects->setObjectName(QStringLiteral("clbObjects"));
    clbObjects->setFixedWidth(216);
    auto* body = new QHBoxLayout;
    body->addWidget(scroll, 1);
    body->addWidget(clbObjects);

    sbNext = new QPushButton(QStringLiteral("Зберегти"), this);
    sbNext->setObjectName(QStringLiteral("sbNext"));
    // Auto-default is off so that Enter in a box does not press Save; Ctrl+Enter saves through
    // aSave.
    sbNext->setAutoDefault(false);
    sbCancel = new QPushButton(QStringLiteral("Відмінити"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    sbCancel->setAutoDefault(false);
    aSave = new QAction(QStringLiteral("Зберегти"), this);
    aSave->setObjectName(QStringLiteral("aSave"));
    // Both Return and keypad Enter with Ctrl save.
    aSave->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The action is added to the form so its shortcut works while any widget of the form has
    // focus.
    addAction(aSave);
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(sbNext);
    strip->addWidget(sbCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(strip);

    // The suggestions float over the form.
    PanelListUsers = EditorParts::suggestionPanel(this, lbUserName);

    // The height is capped by the screen's available height, or 780 when no screen is known; for
    // example, 700 px available gives a 900x700 window.
    const QScreen* screen = this->screen();
    const int available = screen ? screen->availableGeometry().height() : 780;
    resize(900, std::min(780, available));
    // Wired last, since it connects every member widget built above.
    connectHandlers();
}

QWidget* TFirstAgreement::buildCustomer()
{
    QGroupBox* box = section(QStringLiteral("Замовник"), "panelUser");
    panelUser = box;
    QGridLayout* grid = sectionGrid(box);
    DBLookupComboBox7 = new DbLookupComboBox(box);
    DBLookupComboBox7->setObjectName(QStringLiteral("DBLookupComboBox7"));
    // Writes Cust_TypeUser; the customer kind decides which sections ShowWizardCustomer shows.
    DBLookupComboBox7->setDataField(QStringLiteral("Cust_TypeUser"));
    DBLookupComboBox7->setKeyField(QStringLiteral("ID_TypeUser"));
    DBLookupComboBox7->setListField(QStringLiteral("Name"));
    edUserCode = lineEdit(box, "edUserCode", 20);
    cbUserName = lineEdit(box, "cbUserName", 200);
    sbListUsers =
        button(box, "sbListUsers", QStringLiteral("…"), QStringLiteral("Список суб'єктів права"));
    std::tie(edFamily2, SpeedButton60) = declensionLine(box, "edFamily2", "SpeedButton60");
    std::tie(edFamily3, SpeedButton61) = declensionLine(box, "edFamily3", "SpeedButton61");
    edUserAddress = lineEdit(box, "edUserAddress", 200);
    edUserPhone = lineEdit(box, "edUserPhone", 50);
    int at = 0;
    row(grid, at++, QStringLiteral("Особа"), {DBLookupComboBox7});
    // Kept as a member because ShowWizardCustomer renames it for a firm.
    lbUserCode = new QLabel(QStringLiteral("Ідентифікаційний номер"), box);
    lbUserCode->setObjectName(QStringLiteral("lbUserCode"));
    grid->addWidget(lbUserCode, at, 0);
    grid->addWidget(edUserCode, at++, 1);
    row(grid, at++, QStringLiteral("Замовник"), {cbUserName, sbListUsers});
    row(grid, at++, QStringLiteral("Замовник (кому ?)"), {edFamily2, SpeedButton60});
    row(grid, at++, QStringLiteral("Замовник (кого ?)"), {edFamily3, SpeedButton61});
    lbUserAddress = new QLabel(QStringLiteral("Адреса проживання"), box);
    lbUserAddress->setObjectName(QStringLiteral("lbUserAddress"));
    grid->addWidget(lbUserAddress, at, 0);
    grid->addWidget(edUserAddress, at++, 1);
    row(grid, at++, QStringLiteral("Телефон"), {edUserPhone});
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TFirstAgreement::buildRepresentative()
{
    QGroupBox* box = section(QStringLiteral("Представник"), "panelFirm");
    panelFirm = box;
    QGridLayout* grid = sectionGrid(box);
    edPeopleCode = lineEdit(box, "edPeopleCode", 12);
    edPeopleFamily = lineEdit(box, "edPeopleFamily", 200);
    sbListWorking =
        button(box, "sbListWorking", QStringLiteral("…"), QStringLiteral("Список фізичних осіб"));
    std::tie(edPeopleFamily2, SpeedButton5) =
        declensionLine(box, "edPeopleFamily2", "SpeedButton5");
    std::tie(edPeopleFamily3, SpeedButton9) =
        declensionLine(box, "edPeopleFamily3", "SpeedButton9");
    cbWorkingName = comboBox(box, "cbWorkingName");
    edWorkingName3 = lineEdit(box, "edWorkingName3", 200);
    cbTypeActivity = comboBox(box, "cbTypeActivity");
    int at = 0;
    row(grid, at++, QStringLiteral("Ідентифікаційний номер"), {edPeopleCode});
    row(grid, at++, QStringLiteral("Представник"), {edPeopleFamily, sbListWorking});
    row(grid, at++, QStringLiteral("Представнику"), {edPeopleFamily2, SpeedButton5});
    row(grid, at++, QStringLiteral("Представника"), {edPeopleFamily3, SpeedButton9});
    row(grid, at++, QStringLiteral("Посада"), {cbWorkingName});
    row(grid, at++, QStringLiteral("Посади"), {edWorkingName3});
    row(grid, at++, QStringLiteral("Діє на підставі"), {cbTypeActivity});
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TFirstAgreement::buildPassport()
{
    QGroupBox* box = section(QStringLiteral("Паспорт"), "panelPeople");
    panelPeople = box;
    QGridLayout* grid = sectionGrid(box);
    edPas_Serial = lineEdit(box, "edPas_Serial", 5);
    edPas_Serial->setMaximumWidth(60);
    edPas_Number = lineEdit(box, "edPas_Number", 20);
    edPas_Date = lineEdit(box, "edPas_Date", 10);
    edPas_Date->setMaximumWidth(100);
    cbPas_Take = comboBox(box, "cbPas_Take");
    grid->addWidget(new QLabel(QStringLiteral("Паспорт серія/номер"), box), 0, 0);
    grid->addWidget(edPas_Serial, 0, 1);
    grid->addWidget(edPas_Number, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("дата видачі"), box), 0, 3);
    grid->addWidget(edPas_Date, 0, 4);
    // The issuer box spans the four columns after its caption.
    row(grid, 1, QStringLiteral("видано"), {cbPas_Take}, 4);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* TFirstAgreement::buildPlot()
{
    QGroupBox* box = section(QStringLiteral("Земельна ділянка"), "Panel2");
    Panel2 = box;
    QGridLayout* grid = sectionGrid(box);
    edObjectIKN = lineEdit(box, "edObjectIKN", 30);
    SpeedButton1 =
        button(box, "SpeedButton1", QStringLiteral("…"), QStringLiteral("Вибір кода КОАТУ"));
    edObjectAddress = lineEdit(box, "edObjectAddress", 250);
    edObjectArea = lineEdit(box, "edObjectArea", 20);
    // Not editable: PlotEntry keeps the index, 0 for square metres and 1 for hectares.
    edObjectTypeArea = comboBox(box, "edObjectTypeArea", false);
    edObjectTypeArea->addItems({QStringLiteral("кв.м"), QStringLiteral("га")});
    edObjectTypeArea->setCurrentIndex(0);
    edObjectPointsCount = lineEdit(box, "edObjectPointsCount", 10);
    edObjectsCount = lineEdit(box, "edObjectsCount", 10);
    cbUses = comboBox(box, "cbUses");
    tbAppend = new QPushButton(QStringLiteral("Добавить"), box);
    tbAppend->setObjectName(QStringLiteral("tbAppend"));
    tbAppend->setAutoDefault(false);
    tbEdit = new QPushButton(QStringLiteral("Изменить"), box);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setAutoDefault(false);
    int at = 0;
    row(grid, at++, QStringLiteral("Кадастровий номер"), {edObjectIKN, SpeedButton1});
    row(grid, at++, QStringLiteral("Адреса земельної ділянки"), {edObjectAddress}, 2);
    row(grid, at++, QStringLiteral("Площа ділянки"), {edObjectArea, edObjectTypeArea});
    row(grid, at++, QStringLiteral("Кількість точок"), {edObjectPointsCount});
    row(grid, at++, QStringLiteral("Кількість объектів"), {edObjectsCount});
    row(grid, at++, QStringLiteral("Цільове використання"), {cbUses}, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(tbAppend);
    buttons->addWidget(tbEdit);
    // The buttons span all three grid columns in the row after the fields.
    grid->addLayout(buttons, at, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TFirstAgreement::buildAgreement()
{
    QGroupBox* box = section(QStringLiteral("Угода"), "panelAgreement");
    panelAgreement = box;
    QGridLayout* grid = sectionGrid(box);
    cbAgrTree = comboBox(box, "cbAgrTree");
    cbSubAgrTree = comboBox(box, "cbSubAgrTree");
    cbTypeAgreement = textBox(box, "cbTypeAgreement");
    SpeedButton2 = button(box, "SpeedButton2", QStringLiteral("…"),
                          QStringLiteral("Список предметів договору"));
    cbTypeWork = textBox(box, "cbTypeWork");
    SpeedButton3 =
        button(box, "SpeedButton3", QStringLiteral("…"), QStringLiteral("Список видів робіт"));
    edSum_Before = lineEdit(box, "edSum_Before", 20);
    // Index 1 means the sum includes VAT, which is how wizardEntry and SpeedButton2Click read it.
    cbPDV = comboBox(box, "cbPDV", false);
    cbPDV->addItems({QStringLiteral("сума без ПДВ"), QStringLiteral("сума з ПДВ")});
    cbPDV->setCurrentIndex(0);
    edTermin = lineEdit(box, "edTermin", 6);
    DBMemo1 = new DbMemo(box);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataField(QStringLiteral("Note"));
    DBMemo1->setMinimumHeight(60);
    int at = 0;
    row(grid, at++, QStringLiteral("Категорія"), {cbAgrTree}, 2);
    row(grid, at++, QStringLiteral("Під категорія"), {cbSubAgrTree}, 2);
    row(grid, at++, QStringLiteral("Предмет договору"), {cbTypeAgreement, SpeedButton2});
    row(grid, at++, QStringLiteral("Вид робіт"), {cbTypeWork, SpeedButton3});
    row(grid, at++, QStringLiteral("Сума, грн"), {edSum_Before, cbPDV});
    row(grid, at++, QStringLiteral("Строк здачі робіт, діб"), {edTermin});
    row(grid, at++, QStringLiteral("Коментарі"), {DBMemo1}, 2);
    grid->setColumnStretch(1, 1);
    // The last row, the comments, takes the spare height.
    grid->setRowStretch(at - 1, 1);
    return box;
}

void TFirstAgreement::connectHandlers()
{
    const auto on = [this](QToolButton* b, void (TFirstAgreement::*handler)()) {
        connect(b, &QToolButton::clicked, this, guarded(this, handler));
    };
    on(sbListUsers, &TFirstAgreement::sbListUsersClick);
    on(sbListWorking, &TFirstAgreement::sbListWorkingClick);
    // The customer kind is read from Cust_TypeUser at each click, not when the buttons are wired.
    EditorParts::connectDeclension(
        this, EditorParts::customerDeclension(*this), [this] { return isFirmCustomer(); },
        [this] { commitPendingEdits(); });
    on(SpeedButton1, &TFirstAgreement::SpeedButton1Click);
    on(SpeedButton2, &TFirstAgreement::SpeedButton2Click);
    on(SpeedButton3, &TFirstAgreement::SpeedButton3Click);
    const auto edited = [this](QLineEdit* e, void (TFirstAgreement::*handler)()) {
        connect(e, &QLineEdit::textEdited, this, guarded(this, handler));
    };
    // textEdited fires only when the user types, not on setText, so the fills done by the look-ups
    // do not set them off again.
    edited(edUserCode, &TFirstAgreement::edUserCodeChange);
    edited(cbUserName, &TFirstAgreement::cbUserNameChange);
    edited(edPeopleFamily, &TFirstAgreement::edPeopleFamilyChange);
    edited(edPeopleCode, &TFirstAgreement::edPeopleCodeChange);
    edited(edObjectIKN, &TFirstAgreement::edObjectIKNChange);
    // editTextChanged also fires on changes made in code; cbWorkingNameChange drops those through
    // active().
    connect(cbWorkingName, &QComboBox::editTextChanged, this,
            guarded(this, &TFirstAgreement::cbWorkingNameChange));
    // activated fires only when the user picks an item.
    connect(DBLookupComboBox7, &QComboBox::activated, this,
            guarded(this, &TFirstAgreement::DBLookupComboBox7Click));
    // The row is taken outside the guarded call so that the handler works with an index.
    connect(lbUserName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = lbUserName->row(item);
        Application::guarded([this, row] { lbUserNameClick(row); });
    });
    connect(clbObjects, &QListWidget::itemClicked, this,
            guarded(this, &TFirstAgreement::clbObjectsClick));
    connect(tbAppend, &QPushButton::clicked, this, guarded(this, &TFirstAgreement::tbAppendClick));
    connect(tbEdit, &QPushButton::clicked, this, guarded(this, &TFirstAgreement::tbEditClick));
    connect(sbNext, &QPushButton::clicked, this, guarded(this, &TFirstAgreement::sbNextClick));
    connect(aSave, &QAction::triggered, this, guarded(this, &TFirstAgreement::sbNextClick));
    connect(sbCancel, &QPushButton::clicked, this, guarded(this, &TFirstAgreement::sbCancelClick));
}

// --- the record -------------------------------------------------------------------

Dataset* TFirstAgreement::editedDataset() const
{
    // Null when DM1 is null.
    return DM1() ? &agreement() : nullptr;
}

Dataset& TFirstAgreement::agreement() const
{
    return *DM1()->QbAgreement;
}

Field& TFirstAgreement::field(const QString& name) const
{
    return agreement().FieldByName(name);
}

bool TFirstAgreement::editing() const
{
    const DatasetState state = agreement().State();
    // Browse or any other state counts as not editing, and the look-ups then leave the record
    // alone.
    return state == DatasetState::Insert || state == DatasetState::Edit;
}

bool TFirstAgreement::isFirmCustomer() const
{
    return TDM1::IsFirmCustomer(field(QStringLiteral("Cust_TypeUser")).AsInteger());
}

// A change the user makes: the control has the focus of the visible form.
bool TFirstAgreement::active(QWidget* control) const
{
    const QWidget* focused = focusWidget();
    // A control counts as active when it or one of its children holds the focus; changes made in
    // code while the focus is elsewhere are ignored.
    return isVisible() && focused && (focused == control || control->isAncestorOf(focused));
}

// A text still being typed into a bound box reaches its field.
void TFirstAgreement::commitPendingEdits()
{
    QWidget* focused = focusWidget();
    // Moving the focus to the save button and back is what makes a focused bound box commit; with
    // nothing focused, the focus stays on the button.
    sbNext->setFocus();
    if (focused)
        focused->setFocus();
}

// --- showing and closing ----------------------------------------------------------

void TFirstAgreement::FormShow()
{
    TDM1& dm1 = *DM1();
    TDM2& dm2 = *DM2();
    Dataset* kinds = dm2.TbTypeUser;
    // The kinds source is rebuilt only when TbTypeUser is a different object or the old source was
    // deleted.
    if (!m_typeUsers || m_typeUsers->dataSet() != kinds) {
        delete m_typeUsers.data();
        m_typeUsers = new DataSource(kinds, this);
    }
    DBLookupComboBox7->setDataSource(dm1.DbAgreement);
    DBLookupComboBox7->setListSource(m_typeUsers);
    DBMemo1->setDataSource(dm1.DbAgreement);
    edUserCode->setFocus();
    lbUserName->clear();
    PanelListUsers->hide();
    clbObjects->clear();
    // The list and m_entries are cleared together because their rows must stay aligned by index.
    m_entries.clear();
    for (QLineEdit* edit : {edObjectIKN, edObjectAddress, edObjectArea, edSum_Before})
        edit->clear();
    SelectedObjectId = 0;
    SelectedUsesId = 0;
    m_shownPlot = {};
    const auto nameOf = [this](Dataset* list, const char* key) {
        // Looks up the Name in a directory by the id that the agreement holds in the field of the
        // same name.
        return list
            ->Lookup(QString::fromLatin1(key), field(QString::fromLatin1(key)).Value(),
                     QStringLiteral("Name"))
            .toString();
    };
    cbTypeAgreement->setPlainText(nameOf(dm2.TbTypeAgreement, "ID_TypeAgreement"));
    cbTypeWork->setPlainText(nameOf(dm2.TbTypeWork, "ID_TypeWork"));
    EditorParts::refillFromSql(cbUses, QStringLiteral("Select Name From Uses Order By Name"));
    // RefillCode true also fills the code box from the stored customer.
    ShowWizardCustomer(true);
    ShowWizardRepresentative();
    EditorParts::refillFromSql(
        cbAgrTree, QStringLiteral("Select Name From AgrTree Where ID_Primary is Null Or "
                                  "ID_Primary = 0 Order By ID_Primary, Name"));
    EditorParts::refillFromSql(
        cbSubAgrTree, QStringLiteral("Select Name From AgrTree Where ID_Primary > 0 Order By "
                                     "ID_Primary, Name"));
    // The application-wide filter sees mouse moves over every widget, so the suggestions can hide
    // when the mouse leaves.
    qApp->installEventFilter(this);
}

// Whichever way the form closes, an unsaved row is cancelled.
void TFirstAgreement::FormClose()
{
    // Removed first, so no more mouse moves reach the form while it closes.
    qApp->removeEventFilter(this);
    PanelListUsers->hide();
    clbObjects->clear();
    m_entries.clear();
    TDM1* dm1 = DM1();
    // After sbCancelClick the row is already cancelled, so the hint is checked first.
    if (!dm1 || Hint == QLatin1String("Cancel"))
        return;
    if (editing())
        agreement().Cancel();
    Hint = QStringLiteral("Cancel");
}

void TFirstAgreement::sbNextClick()
{
    // A refused save leaves the form open and the hint unchanged.
    if (!CreateAgreementFromWizard())
        return;
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void TFirstAgreement::sbCancelClick()
{
    Hint = QStringLiteral("Cancel");
    // Cancel is called only while the row is in insert or edit.
    if (editing())
        agreement().Cancel();
    setModalResult(mrCancel);
}

void TFirstAgreement::DBLookupComboBox7Click()
{
    // Only a user's pick while editing refreshes the customer boxes, and the code box is cleared
    // too.
    if (isVisible() && editing())
        ShowWizardCustomer(true);
}

// --- the customer and the representative as the boxes show them --------------------------

void TFirstAgreement::ShowWizardCustomer(bool RefillCode)
{
    const bool firm = isFirmCustomer();
    // A firm shows the representative section, a person the passport section.
    panelFirm->setVisible(firm);
    panelPeople->setVisible(!firm);
    if (RefillCode)
        edUserCode->clear();
    for (QLineEdit* edit : {cbUserName, edFamily2, edFamily3, edUserAddress, edUserPhone,
                            edPas_Serial, edPas_Number, edPas_Date})
        edit->clear();
    cbPas_Take->setEditText(QString());
    lbUserCode->setText(firm ? QStringLiteral("Код підприємства")
                             : QStringLiteral("Ідентифікаційний номер"));
    lbUserAddress->setText(firm ? QStringLiteral("Юридична адреса")
                                : QStringLiteral("Адреса проживання"));
    TDM1& dm1 = *DM1();
    Dataset* found = nullptr;
    QStringList columns;
    // The customer is found in the firm or people registry by the agreement's Cust_Firm or
    // Cust_People; when not found, the boxes stay as cleared above.
    if (firm && dm1.SeekFirmId(field(QStringLiteral("Cust_Firm")).AsInteger())) {
        found = dm1.QsFirm;
        // The column order matches `edits` below, index by index.
        columns = {"ID_Code", "Name_Who", "Name_Towhom", "Name_Whom", "Address", "Phone"};
    } else if (!firm && dm1.SeekPeopleId(field(QStringLiteral("Cust_People")).AsInteger())) {
        found = dm1.QsPeople;
        columns = {"Taxcode", "Family", "Family2", "Family3", "Address", "Phone"};
    }
    if (!found)
        return;
    const QList<QLineEdit*> edits = {edUserCode, cbUserName,    edFamily2,
                                     edFamily3,  edUserAddress, edUserPhone};
    // Starting at 1 keeps the code box as it is, so that a code the user is typing
    // (edUserCodeChange passes false) is not overwritten.
    for (int i = RefillCode ? 0 : 1; i < edits.size(); ++i)
        edits[i]->setText(found->FieldByName(columns[i]).AsString());
    // Only a person has passport fields.
    if (firm)
        return;
    edPas_Serial->setText(found->FieldByName(QStringLiteral("Pas_Serial")).AsString());
    edPas_Number->setText(found->FieldByName(QStringLiteral("Pas_Number")).AsString());
    // DisplayText gives the date as the field formats it for display.
    edPas_Date->setText(found->FieldByName(QStringLiteral("Pas_Date")).DisplayText());
    cbPas_Take->setEditText(found->FieldByName(QStringLiteral("Pas_Take")).AsString());
}

void TFirstAgreement::ShowWizardRepresentative()
{
    EditorParts::showRepresentative({edPeopleCode, edPeopleFamily, edPeopleFamily2, edPeopleFamily3,
                                     cbWorkingName, edWorkingName3, cbTypeActivity},
                                    isFirmCustomer(),
                                    field(QStringLiteral("Cust_Firm")).AsInteger(),
                                    field(QStringLiteral("Cust_People")).AsInteger());
}

// A firm becomes the customer with its first staff member and its first account.
void TFirstAgreement::takeFirm(int firm)
{
    TDM1& dm1 = *DM1();
    // The filter is turned off so that the locate searches every firm.
    dm1.QbFirm->setFiltered(false);
    if (!dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), firm))
        return;
    field(QStringLiteral("Cust_Firm")).setAsInteger(firm);
    // Cust_People holds the representative for a firm but the customer for a person;
    // ShowWizardRepresentative and ShowWizardCustomer both read this one field.
    field(QStringLiteral("Cust_People"))
        .setValue(firstOf(dm1.TbWorking, QStringLiteral("ID_People")));
    field(QStringLiteral("Cust_BankScore"))
        .setValue(firstOf(dm1.TbBankScore, QStringLiteral("ID_BankScore")));
}

// --- look-ups -----------------------------------------------------------------------

void TFirstAgreement::edUserCodeChange()
{
    const QString code = edUserCode->text();
    // Looks up only an 8- or 10-character code the user typed while the name box is empty and the
    // row is editable; a 9-character code does nothing yet.
    if (!active(edUserCode) || (code.size() != 8 && code.size() != 10) ||
        !cbUserName->text().isEmpty() || !editing())
        return;
    TDM1& dm1 = *DM1();
    Connection& db = dm1.connection();
    if (!isFirmCustomer()) {
        Dataset& people = *dm1.QbPeople;
        people.setFiltered(false);
        if (!people.Locate(QStringLiteral("Taxcode"), code, kIgnoreCase))
            return;
        const int person = people.FieldByName(QStringLiteral("ID_People")).AsInteger();
        field(QStringLiteral("Cust_People")).setAsInteger(person);
        // For a person, the last registry row fills the plot boxes with an objects count of 1, and
        // all rows are listed.
        const QList<RegistryRow> rows = WizardRules::holderPlots(db, false, person);
        if (!rows.isEmpty())
            fillPlotFields(rows.last(), QStringLiteral("1"), false);
        addEntries(rows);
        ShowWizardCustomer(false);
        return;
    }
    Dataset& firms = *dm1.QbFirm;
    firms.setFiltered(false);
    if (!firms.Locate(QStringLiteral("ID_Code"), code, kIgnoreCase))
        return;
    const int firm = firms.FieldByName(QStringLiteral("ID_Firm")).AsInteger();
    takeFirm(firm);
    const QList<RegistryRow> rows = WizardRules::holderPlots(db, true, firm);
    // For a firm, the last row fills the plot boxes with the number of rows as the objects count,
    // so 3 rows give 3; the rows are not listed.
    if (!rows.isEmpty())
        fillPlotFields(rows.last(), QString::number(rows.size()), false);
    ShowWizardCustomer(false);
    ShowWizardRepresentative();
}

void TFirstAgreement::edObjectIKNChange()
{
    const QString number = edObjectIKN->text().trimmed();
    // The number is looked up only once it is 22 characters long after trimming.
    if (!active(edObjectIKN) || number.size() != 22 || !editing())
        return;
    TDM1& dm1 = *DM1();
    const bool firm = isFirmCustomer();
    const QList<RegistryRow> rows = WizardRules::numberPlots(dm1.connection(), firm, number);
    if (rows.isEmpty())
        return;
    const RegistryRow& newest = rows.last();
    // keepNumber true keeps the typed number in the box instead of the registry's.
    fillPlotFields(newest, QStringLiteral("1"), true);
    // The plot's holder becomes the customer, his code with him: the save
    // writes the code box into his record.
    bool taken = false;
    // The holder becomes the customer only while no customer name is in the box.
    if (cbUserName->text().isEmpty()) {
        if (!firm && dm1.SeekPeopleId(newest.people)) {
            field(QStringLiteral("Cust_People")).setAsInteger(newest.people);
            taken = true;
        } else if (firm && newest.firm > 0) {
            takeFirm(newest.firm);
            // takeFirm returns without change when its locate fails, so taken is true only when
            // Cust_Firm now equals this firm.
            taken = field(QStringLiteral("Cust_Firm")).AsInteger() == newest.firm;
        }
    }
    // With taken true the code box is refilled as well; otherwise every customer box except the
    // code is reloaded from the stored customer.
    ShowWizardCustomer(taken);
    if (firm)
        ShowWizardRepresentative();
    addEntries(rows);
}

void TFirstAgreement::fillPlotFields(const RegistryRow& row, const QString& objectsCount,
                                     bool keepNumber)
{
    Connection& db = DM1()->connection();
    SelectedObjectId = row.object;
    SelectedUsesId = row.uses;
    PlotEntry entry = WizardRules::registryEntry(db, row, objectsCount);
    if (keepNumber)
        entry.ikn = edObjectIKN->text();
    showEntry(entry);
    m_shownPlot = entry;
    // A VAT mode found for the row's decision sets the with- or without-VAT choice; when none is
    // found, the choice stays as it was.
    if (const auto mode = WizardRules::vatModeByDecision(db, row.decision, VatRate::payer()))
        cbPDV->setCurrentIndex(*mode);
}

// Newest first, at most twenty; the first one added is ticked.
void TFirstAgreement::addEntries(const QList<RegistryRow>& rows)
{
    Connection& db = DM1()->connection();
    int added = 0;
    // Walks from the last row backwards, so the newest row is listed first and ticked; 25 rows
    // list the last 20.
    for (auto it = rows.crbegin(); it != rows.crend() && added < kMaxListedPlots; ++it, ++added)
        addEntry(WizardRules::registryEntry(db, *it, QStringLiteral("1")), added == 0);
}

void TFirstAgreement::addEntry(const PlotEntry& entry, bool ticked)
{
    auto* item = new QListWidgetItem(entry.ikn, clbObjects);
    // Each item and its entry are appended together, which keeps them aligned by index.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_entries.append(entry);
    // The new item becomes current, so tbEdit acts on it.
    clbObjects->setCurrentItem(item);
}

// The plot the fields show; the registry's object while its number is unchanged.
PlotEntry TFirstAgreement::fieldsEntry() const
{
    PlotEntry entry;
    entry.ikn = edObjectIKN->text();
    entry.address = edObjectAddress->text();
    entry.area = edObjectArea->text();
    entry.areaType = edObjectTypeArea->currentIndex();
    entry.pointsCount = edObjectPointsCount->text();
    entry.objectsCount = edObjectsCount->text();
    entry.usesName = cbUses->currentText();
    // A plot whose number was edited is saved without the registry object; surrounding spaces do
    // not count in the comparison.
    if (m_shownPlot.object > 0 && entry.ikn.trimmed() == m_shownPlot.ikn.trimmed())
        entry.object = m_shownPlot.object;
    return entry;
}

void TFirstAgreement::showEntry(const PlotEntry& entry)
{
    edObjectIKN->setText(entry.ikn);
    edObjectAddress->setText(entry.address);
    edObjectTypeArea->setCurrentIndex(entry.areaType);
    edObjectArea->setText(entry.area);
    edObjectPointsCount->setText(entry.pointsCount);
    edObjectsCount->setText(entry.objectsCount);
    cbUses->setEditText(entry.usesName);
}

void TFirstAgreement::clbObjectsClick()
{
    const int row = clbObjects->currentRow();
    // Ignores a click with no current row, or a row beyond m_entries.
    if (row < 0 || row >= m_entries.size())
        return;
    showEntry(m_entries.at(row));
    m_shownPlot = m_entries.at(row);
}

void TFirstAgreement::tbAppendClick()
{
    const PlotEntry entry = fieldsEntry();
    // Appended ticked, even when its number is already listed.
    addEntry(entry, true);
    m_shownPlot = entry;
}

void TFirstAgreement::tbEditClick()
{
    const int row = clbObjects->currentRow();
    if (row < 0 || row >= m_entries.size())
        return;
    const PlotEntry entry = fieldsEntry();
    m_entries[row] = entry;
    QListWidgetItem* item = clbObjects->item(row);
    item->setText(entry.ikn);
    // An edited entry is ticked again.
    item->setCheckState(Qt::Checked);
    m_shownPlot = entry;
}

void TFirstAgreement::SpeedButton1Click()
{
    // The text comes from SelectKuatu; the textEdited look-up does not fire for it.
    edObjectIKN->setText(DM2()->SelectKuatu(edObjectIKN->text()));
}

// --- name suggestions ---------------------------------------------------------------------

void TFirstAgreement::cbUserNameChange()
{
    // Only the user's own typing into the focused box fetches suggestions, and an empty box
    // fetches none.
    if (!active(cbUserName) || cbUserName->text().isEmpty())
        return;
    if (isFirmCustomer())
        fillSuggestions(cbUserName, QStringLiteral("Firm"), QStringLiteral("Name_Who"));
    else
        fillSuggestions(cbUserName, QStringLiteral("People"), QStringLiteral("Family"));
}

void TFirstAgreement::edPeopleFamilyChange()
{
    if (active(edPeopleFamily) && !edPeopleFamily->text().isEmpty())
        fillSuggestions(edPeopleFamily, QStringLiteral("People"), QStringLiteral("Family"));
}

void TFirstAgreement::fillSuggestions(QLineEdit* owner, const QString& table, const QString& column)
{
    // Remembered so that lbUserNameClick knows which box the picked name belongs to.
    SuggestionOwner = owner;
    lbUserName->clear();
    lbUserName->addItems(DM1()->NamesStartingWith(table, column, owner->text()));
    // followMouse may hide the list when the mouse is away; the next lines then show it under the
    // box being typed in.
    followMouse(QCursor::pos());
    // The user who types sees the list at once.
    if (lbUserName->count() > 0 && !PanelListUsers->isVisible())
        EditorParts::showUnder(PanelListUsers, owner, this);
}

// The list shows while the mouse rests on its box or on the list itself.
void TFirstAgreement::followMouse(const QPoint& at)
{
    // For example, with the mouse over the box the list shows, over the shown list it stays, and
    // anywhere else, or with no names listed, it hides.
    const bool show = lbUserName->count() > 0 &&
                      (EditorParts::coversPoint(SuggestionOwner.data(), at) ||
                       (PanelListUsers->isVisible() && EditorParts::coversPoint(lbUserName, at)));
    if (!show) {
        PanelListUsers->hide();
        return;
    }
    // A list already shown is not moved.
    if (PanelListUsers->isVisible())
        return;
    EditorParts::showUnder(PanelListUsers, SuggestionOwner.data(), this);
}

bool TFirstAgreement::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse moves are checked only while names are listed, and the event is never consumed.
    if (event->type() == QEvent::MouseMove && isVisible() && lbUserName->count() > 0)
        followMouse(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return TForm::eventFilter(watched, event);
}

void TFirstAgreement::lbUserNameClick(int row)
{
    // Nothing happens unless the row is editable, not even the copying of the name into its box.
    if (!isVisible() || row < 0 || !editing())
        return;
    const QString name = lbUserName->item(row)->text();
    PanelListUsers->hide();
    TDM1& dm1 = *DM1();
    if (SuggestionOwner == edPeopleFamily) {
        edPeopleFamily->setText(name);
        // A name of three characters or fewer goes into the box but is not looked up.
        if (name.size() > 3 && dm1.SeekPeopleLike(QStringLiteral("Family"), name)) {
            field(QStringLiteral("Cust_People"))
                .setValue(dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value());
            ShowWizardRepresentative();
        }
        return;
    }
    // A click whose owner is neither box is ignored.
    if (SuggestionOwner != cbUserName)
        return;
    cbUserName->setText(name);
    if (name.size() <= 3)
        return;
    if (!isFirmCustomer()) {
        if (!dm1.SeekPeopleLike(QStringLiteral("Family"), name))
            return;
        field(QStringLiteral("Cust_People"))
            .setValue(dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value());
        ShowWizardCustomer(true);
        return;
    }
    dm1.QbFirm->setFiltered(false);
    // Firms are matched by their whole name, ignoring case, in the unfiltered firm list.
    if (!dm1.QbFirm->Locate(QStringLiteral("Name_Who"), name, kIgnoreCase))
        return;
    takeFirm(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger());
    ShowWizardCustomer(true);
    ShowWizardRepresentative();
}

void TFirstAgreement::edPeopleCodeChange()
{
    const QString code = edPeopleCode->text();
    // Only a 10-character code typed while the representative's name box is empty is looked up.
    if (!active(edPeopleCode) || code.size() != 10 || !edPeopleFamily->text().isEmpty() ||
        !editing())
        return;
    TDM1& dm1 = *DM1();
    if (!dm1.SeekPeopleLike(QStringLiteral("TaxCode"), code))
        return;
    field(QStringLiteral("Cust_People"))
        .setValue(dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value());
    ShowWizardRepresentative();
}

void TFirstAgreement::cbWorkingNameChange()
{
    const QString text = cbWorkingName->currentText();
    // Looked up once the text is longer than three characters; a position that is not found leaves
    // the genitive box as it is.
    if (!active(cbWorkingName) || text.size() <= 3)
        return;
    const QVariant genitive = DM2()->TbTypeWorking->Lookup(QStringLiteral("Name"), text.trimmed(),
                                                           QStringLiteral("Name3"), kIgnoreCase);
    if (!genitive.isNull())
        edWorkingName3->setText(genitive.toString());
}

// --- directory lists ------------------------------------------------------------------------

namespace {

bool pickFrom(const QString& className)
{
    // Opens the named list form in Select mode; a missing form or a hint other than Ok counts as
    // no pick.
    const TForm* list = FormRegistry::showByName(className, QStringLiteral("Select"));
    return list && list->Hint == QLatin1String("Ok");
}

} // namespace

void TFirstAgreement::sbListUsersClick()
{
    TDM1& dm1 = *DM1();
    if (isFirmCustomer()) {
        // The pick is used only if the row is still editable after the list closes.
        if (!pickFrom(QStringLiteral("TListFirm")) || !editing())
            return;
        const Dataset& firms = *dm1.QbFirm;
        // The name and the id come from the row the list left current.
        field(QStringLiteral("Cust_Name"))
            .setValue(firms.FieldByName(QStringLiteral("Name_Who")).Value());
        takeFirm(firms.FieldByName(QStringLiteral("ID_Firm")).AsInteger());
        ShowWizardCustomer(true);
        ShowWizardRepresentative();
        return;
    }
    if (!pickFrom(QStringLiteral("TListPeople")) || !editing())
        return;
    const Dataset& people = *dm1.QbPeople;
    field(QStringLiteral("Cust_People"))
        .setValue(people.FieldByName(QStringLiteral("ID_People")).Value());
    field(QStringLiteral("Cust_Name"))
        .setValue(people.FieldByName(QStringLiteral("Family")).Value());
    ShowWizardCustomer(true);
}

void TFirstAgreement::sbListWorkingClick()
{
    // Cust_People here is the representative, as this button serves the firm's representative
    // section.
    if (!pickFrom(QStringLiteral("TListPeople")) || !editing())
        return;
    field(QStringLiteral("Cust_People"))
        .setValue(DM1()->QbPeople->FieldByName(QStringLiteral("ID_People")).Value());
    ShowWizardRepresentative();
}

// The subject picked, and its price for the customer's kind and the plots proposed.
void TFirstAgreement::SpeedButton2Click()
{
    if (!pickFrom(QStringLiteral("TListTypeAgreement")))
        return;
    const Dataset& subjects = *DM2()->TbTypeAgreement;
    cbTypeAgreement->setPlainText(subjects.FieldByName(QStringLiteral("Name")).AsString());
    const double price =
        subjects.FieldByName(isFirmCustomer() ? QStringLiteral("fSumm") : QStringLiteral("pSumm"))
            .AsFloat();
    // WizardRules works out the sum from the price, the objects count box, the VAT choice and the
    // current VAT percent.
    const double sum = WizardRules::proposedSum(price, edObjectsCount->text(),
                                                cbPDV->currentIndex() == 1, VatRate::percent());
    edSum_Before->setText(Money::text(sum));
}

void TFirstAgreement::SpeedButton3Click()
{
    if (pickFrom(QStringLiteral("TListTypeWork")))
        cbTypeWork->setPlainText(DM2()->TbTypeWork->FieldByName(QStringLiteral("Name")).AsString());
}

// --- the save -------------------------------------------------------------------------------

WizardRules::WizardEntry TFirstAgreement::wizardEntry() const
{
    WizardRules::WizardEntry entry;
    CustomerEntry& customer = entry.customer;
    customer.kind = field(QStringLiteral("Cust_TypeUser")).AsInteger();
    customer.people = field(QStringLiteral("Cust_People")).AsInteger();
    customer.firm = field(QStringLiteral("Cust_Firm")).AsInteger();
    customer.codeRenames = true;
    customer.customer = {edUserCode->text(), cbUserName->text(),    edFamily2->text(),
                         edFamily3->text(),  edUserAddress->text(), edUserPhone->text()};
    customer.representative = {edPeopleCode->text(),         edPeopleFamily->text(),
                               edPeopleFamily2->text(),      edPeopleFamily3->text(),
                               cbWorkingName->currentText(), edWorkingName3->text(),
                               cbTypeActivity->currentText()};
    customer.passport = {edPas_Serial->text(), edPas_Number->text(), edPas_Date->text(),
                         cbPas_Take->currentText()};
    entry.category = cbAgrTree->currentText();
    // Each category's text goes with whether it was picked from the list or typed.
    entry.categoryPicked = picked(cbAgrTree);
    entry.subCategory = cbSubAgrTree->currentText();
    entry.subCategoryPicked = picked(cbSubAgrTree);
    entry.subject = cbTypeAgreement->toPlainText();
    entry.work = cbTypeWork->toPlainText();
    entry.sum = edSum_Before->text();
    entry.sumWithVat = cbPDV->currentIndex() == 1;
    entry.term = edTermin->text();
    // The plot the boxes show goes in besides the ticked list entries.
    entry.fields = fieldsEntry();
    // Both bounds keep items and entries in step; unticked entries are left out.
    for (int i = 0; i < clbObjects->count() && i < m_entries.size(); ++i)
        if (clbObjects->item(i)->checkState() == Qt::Checked)
            entry.ticked.append(m_entries.at(i));
    return entry;
}

bool TFirstAgreement::CreateAgreementFromWizard()
{
    // Committed first so that bound boxes such as the note have written their fields before the
    // entry is built.
    commitPendingEdits();
    const WizardRules::VatSettings vat{VatRate::payer(), VatRate::percent()};
    if (!WizardRules::saveAgreement(*DM1(), wizardEntry(), vat))
        return false;
    // Only a successful save rebuilds the main window's category tree.
    MainRoutines::current().BuildCategoryTree();
    return true;
}

TFirstAgreement& FirstAgreement()
{
    return FormRegistry::get<TFirstAgreement>();
}
