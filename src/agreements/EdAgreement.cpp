// The agreement editor as a whole: its pages, strips and footer, binding to
// the journal module, showing and closing, and the entry points the pages of
// other parts of the program use.
#include "agreements/EdAgreement.h"

#include "agreements/EdAgreementEstimate.h"
#include "agreements/EditorParts.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/MainRoutines.h"
#include "estimate/EstimateEngine.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/DbText.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace EditorParts;

namespace {

// The dates in the order the form fills and saves them.
const char* const kDateFields[] = {"Score_Date",   "Agreement_Date", "Akt_Date",
                                   "Termin_Date",  "Payment_Date",   "Date_Expert",
                                   "Date_Registr", "Date_Finish",    "Date_Start"};

} // namespace

// Builds each page before adding it, because the tab order here fixes the indexes; FormShow
// selects index 0, the "Рахунок" page. tsObjects, tsUsers, tsPlan, tsTask, tsService, tsDoc and
// tsVisit come from buildDetailPages.
TNewAgreement::TNewAgreement(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("NewAgreement"));
    setWindowTitle(QStringLiteral("Рахунок та угода на виконання послуг"));
    resize(1180, 740);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsScore = buildHeaderPage();
    tsCustomer = buildCustomerPage();
    // The estimate page is handed the form itself rather than a page builder.
    tsCost = new ::EstimatePage(*this);
    tsPayment = buildPaymentsPage();
    buildDetailPages();
    PageControl1->addTab(tsScore, QStringLiteral("Рахунок"));
    PageControl1->addTab(tsCustomer, QStringLiteral("Замовник"));
    PageControl1->addTab(tsObjects, QStringLiteral("Земельні ділянки"));
    PageControl1->addTab(tsUsers, QStringLiteral("Суб'єкти права"));
    PageControl1->addTab(tsCost, QStringLiteral("Кошторис"));
    PageControl1->addTab(tsPlan, QStringLiteral("Календарний план"));
    PageControl1->addTab(tsPayment, QStringLiteral("Оплата"));
    PageControl1->addTab(tsTask, QStringLiteral("Завдання"));
    PageControl1->addTab(tsService, QStringLiteral("Хід виконання"));
    PageControl1->addTab(tsDoc, QStringLiteral("Документи"));
    PageControl1->addTab(tsVisit, QStringLiteral("Візити"));
    // Any tab switch hides the name suggestion list, so it is not left over a page it does not
    // belong to.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { hideSuggestions(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildTopStrip());
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buildFooter());
    layout->addWidget(buildBottomStrip());
    buildActions();
}

TNewAgreement::~TNewAgreement() = default;

// A read-only box of a field with its caption before it, wide enough for
// the sample text of its widest value.
DbText* TNewAgreement::shownField(QWidget* parent, QHBoxLayout* row, const char* name,
                                  const QString& fieldName, const QString& caption,
                                  const QString& widest)
{
    // The width comes from the pixel advance of the widest sample text, plus the text and contents
    // margins, plus 12. For example, an advance of 49 with margins of 2 on each side gives 49 + 2
    // + 2 + 12 = 65 pixels.
    auto* box = new DbText(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDataField(fieldName);
    const QMargins margins = box->textMargins() + box->contentsMargins();
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(widest) + margins.left() +
                       margins.right() + 12);
    row->addWidget(new QLabel(caption, parent));
    row->addWidget(box);
    return box;
}

QWidget* TNewAgreement::buildTopStrip()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    const auto readOnly = [strip, row](const char* name, const QString& fieldName,
                                       const QString& caption, const QString& widest) {
        return shownField(strip, row, name, fieldName, caption, widest);
    };
    // The sample string sizes both date-time boxes for a full date and time.
    const QString stamp = QStringLiteral("00.00.0000 00:00:00");
    dbID_Agreement = readOnly("dbID_Agreement", QStringLiteral("ID_Agreement"),
                              QStringLiteral("Код запису"), QStringLiteral("0000000"));
    dbBarcode = readOnly("dbBarcode", QStringLiteral("Barcode"), QStringLiteral("Штрих-код"),
                         QStringLiteral("0000000000000"));
    dbCreated =
        readOnly("dbCreated", QStringLiteral("Created"), QStringLiteral("Дата створення"), stamp);
    dbEdited = readOnly("dbEdited", QStringLiteral("Edited"), QStringLiteral("Дата зміни"), stamp);
    row->addStretch(1);
    sbPrintCost = button(strip, "sbPrintCost", QStringLiteral("Акт приймання"),
                         QStringLiteral("Друк акту приймання документів"));
    SpeedButton12 = button(strip, "SpeedButton12", QStringLiteral("Акт передачі"),
                           QStringLiteral("Друк акту передачі документів"));
    SpeedButton13 = button(strip, "SpeedButton13", QStringLiteral("Відкрити шаблон"));
    SpeedButton14 = button(strip, "SpeedButton14", QStringLiteral("Змінити шаблон"));
    for (QToolButton* b : {sbPrintCost, SpeedButton12, SpeedButton13, SpeedButton14})
        row->addWidget(b);
    // Each button's handler is wrapped by guarded before it is connected, as are the footer
    // buttons and actions below.
    connect(sbPrintCost, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::sbPrintCostClick));
    connect(SpeedButton12, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton12Click));
    connect(SpeedButton13, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::nFROpenClick));
    connect(SpeedButton14, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::nFREditClick));
    return strip;
}

QWidget* TNewAgreement::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    const auto shown = [footer, row](const char* name, const QString& fieldName,
                                     const QString& caption) {
        return shownField(footer, row, name, fieldName, caption, QStringLiteral("0 000 000,00"));
    };
    dbFootPDV = shown("dbFootPDV", QStringLiteral("Sum_PDV"), QStringLiteral("Сума ПДВ"));
    dbFootSumm = shown("dbFootSumm", QStringLiteral("Summ"), QStringLiteral("Всього до сплати"));
    dbFootArea = shown("dbFootArea", QStringLiteral("Area"), QStringLiteral("Площа"));
    dbFootS = shown("dbFootS", QStringLiteral("S"), QStringLiteral("га"));
    dbFootObjects =
        shown("dbFootObjects", QStringLiteral("CountObjects"), QStringLiteral("Ділянок, шт."));
    dbFootPerimeter =
        shown("dbFootPerimeter", QStringLiteral("Perimeter"), QStringLiteral("Периметр, м"));
    dbFootPoints =
        shown("dbFootPoints", QStringLiteral("CountPoints"), QStringLiteral("Точок, шт."));
    row->addStretch(1);
    return footer;
}

QWidget* TNewAgreement::buildBottomStrip()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    abListEvent = new QPushButton(QStringLiteral("Перелік змін запису"), strip);
    abListEvent->setObjectName(QStringLiteral("abListEvent"));
    SpeedButton1 = new QPushButton(QStringLiteral("Зберегти"), strip);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"), strip);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Without auto-default, pressing Return in a field does not press Save, Cancel or the change
    // list as the dialog's default button.
    for (QPushButton* b : {abListEvent, SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    row->addWidget(abListEvent);
    row->addStretch(1);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    connect(SpeedButton1, &QPushButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton2Click));
    connect(abListEvent, &QPushButton::clicked, this,
            guarded(this, &TNewAgreement::abListEventClick));
    return strip;
}

void TNewAgreement::buildActions()
{
    // Each action is added to the form itself with a window shortcut context, so its keys work
    // anywhere in this window without a menu or toolbar.
    const auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    // Ctrl+Return runs the same handler as the Save button.
    aSave = action("aSave", QStringLiteral("Зберегти"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(aSave, &QAction::triggered, this, guarded(this, &TNewAgreement::SpeedButton1Click));
    nPreView = action("nPreView", QStringLiteral("Перегляд кошторису"),
                      QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(nPreView, &QAction::triggered, this, guarded(this, &TNewAgreement::nPreViewClick));
    // tbPrint shares nPreViewClick with the preview action; only tbPrint2 has its own handler.
    tbPrint = action("tbPrint", QStringLiteral("Друк кошторису"), {});
    connect(tbPrint, &QAction::triggered, this, guarded(this, &TNewAgreement::nPreViewClick));
    tbPrint2 = action("tbPrint2", QStringLiteral("Друк кошторису (Форма 2)"), {});
    connect(tbPrint2, &QAction::triggered, this, guarded(this, &TNewAgreement::tbPrint2Click));
    tbFROpen = action("tbFROpen", QStringLiteral("Відкрити шаблон"), {});
    connect(tbFROpen, &QAction::triggered, this, guarded(this, &TNewAgreement::nFROpenClick));
    tbFREdit = action("tbFREdit", QStringLiteral("Змінити шаблон"), {});
    connect(tbFREdit, &QAction::triggered, this, guarded(this, &TNewAgreement::nFREditClick));
}

// Bound anew at every showing: the data modules may have been created again.
void TNewAgreement::bindData()
{
    TDM1& dm1 = *DM1();
    DataSource* record = dm1.DbAgreement;
    // UniqueConnection keeps the repeated calls at each showing from connecting
    // showStoredPrintMark more than once.
    connect(record, &DataSource::recordChanged, this, &TNewAgreement::showStoredPrintMark,
            Qt::UniqueConnection);
    // Every DbEdit, DbText and DbCheckBox among the children is bound to the agreement source, so
    // a new control of one of those kinds needs no entry here.
    for (DbEdit* edit : findChildren<DbEdit*>())
        edit->setDataSource(record);
    for (DbText* shown : findChildren<DbText*>())
        shown->setDataSource(record);
    for (DbCheckBox* box : findChildren<DbCheckBox*>())
        box->setDataSource(record);
    dbNote->setDataSource(record);
    dbArea_Show->setDataSource(record);
    dbReg_Firm->setDataSource(record);
    dbReg_Firm->setListSource(dm1.DbFirm);
    dbReg_BankScore->setDataSource(record);
    dbReg_BankScore->setListSource(dm1.DrBankScore);
    Dataset* kinds = DM2()->TbTypeUser;
    // The list source for the user kinds is made once and replaced only when TbTypeUser is a
    // different dataset; the old source is deleted first.
    if (!m_typeUsers || m_typeUsers->dataSet() != kinds) {
        delete m_typeUsers.data();
        m_typeUsers = new DataSource(kinds, this);
    }
    dbCust_TypeUser->setDataSource(record);
    dbCust_TypeUser->setListSource(m_typeUsers);
    // Each detail grid is bound to its own source in DM1, and the payment grid to DaPayment.
    DBGridObject->setDataSource(dm1.DbAgrObject);
    DBGridUser->setDataSource(dm1.DbAgrUser);
    DBGridPlan->setDataSource(dm1.DbAgrPlan);
    DBGrid2->setDataSource(dm1.DbAgrTask);
    DBGridService->setDataSource(dm1.DbAgrService);
    DBGridDoc->setDataSource(dm1.DbAgrDoc);
    DBGridVisit->setDataSource(dm1.DbAgrVisit);
    DBGridPayment->setDataSource(dm1.DaPayment);
}

void TNewAgreement::showStoredPrintMark(Field* changed)
{
    // A change to any column other than Flag is ignored; a null field means the whole record
    // changed and is checked.
    if (!isVisible() || !agreement().Active() ||
        (changed && changed->FieldName() != QLatin1String("Flag")))
        return;
    const bool stored = field(QStringLiteral("Flag")).AsString() == TDM1::PrintMark();
    if (stored == m_shownPrinted)
        return;
    // The toggle follows the stored mark only while it still shows the previous stored value. For
    // example, with the shown value false and the toggle false, a stored true sets the toggle; if
    // the user had already checked it, the toggle stays as the user set it.
    if (tbPrinted->isChecked() == m_shownPrinted)
        tbPrinted->setChecked(stored);
    m_shownPrinted = stored;
}

void TNewAgreement::takeStoredPrintMark()
{
    // Only the record this form opened is reread: a new record has m_ownKey 0, and a different
    // current row is skipped.
    if (m_ownKey == 0 || !agreement().Active() ||
        field(QStringLiteral("ID_Agreement")).AsInteger() != m_ownKey)
        return;
    // A database that cannot be read now leaves the toggle as it shows: a
    // message here would come back at every activation, the one after its
    // own closing included. The save says in words what it has to.
    try {
        DM1()->TakeStoredPrintMark(m_ownKey);
    } catch (const DbError& error) {
        qWarning() << "The stored print mark was not read:" << error.what();
    }
}

// --- showing and closing ----------------------------------------------------------

void TNewAgreement::FormShow()
{
    bindData();
    // An inserted record has no key yet, so m_ownKey 0 keeps takeStoredPrintMark from acting on
    // it.
    m_ownKey = agreement().State() == DatasetState::Insert
                   ? 0
                   : field(QStringLiteral("ID_Agreement")).AsInteger();
    m_claims.clear();
    PageControl1->setCurrentIndex(0);
    dbSum_Full->setFocus();
    if (Hint == QLatin1String("New"))
        setWindowTitle(QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
    else if (Hint == QLatin1String("Edit"))
        setWindowTitle(QStringLiteral("Зміна існуючого рахунку та угоди на виконання послуг"));
    lbUserName->clear();
    hideSuggestions();
    // This value is the baseline that showStoredPrintMark compares later stored marks against.
    m_shownPrinted = field(QStringLiteral("Flag")).AsString() == TDM1::PrintMark();
    tbPrinted->setChecked(m_shownPrinted);
    showDates();
    showClassifiers();
    showDiscount();
    showAdvanceShare();
    ShowCustomer(true);
    ShowRepresentative();
    ShowCustomerBank();
    // TaPayment is opened at each showing and closed in FormClose.
    DM1()->TaPayment->Open();
    FillFirmStaffLists(field(QStringLiteral("Reg_People")).AsInteger(),
                       field(QStringLiteral("Reg_Writeing")).AsInteger());
    enableFormCommands();
    enablePaymentCommands();
    // The filter is installed application-wide, so mouse moves and double clicks in any widget
    // reach eventFilter; FormClose removes it.
    qApp->installEventFilter(this);
}

// Commands that open forms other parts of the program build wait for them.
void TNewAgreement::enableFormCommands()
{
    const QList<QPair<QWidget*, const char*>> buttons = {
        {SpeedButton4, "TListFirm"},      {sbListWorking, "TListPeople"},
        {sbListBank, "TListBank"},        {SpeedButton10, "TListTypeAgreement"},
        {SpeedButton11, "TListTypeWork"}, {abListEvent, "TListEvent"}};
    // Each button is enabled only when the registry knows the form it opens by that class name.
    for (const auto& [button, form] : buttons)
        button->setEnabled(FormRegistry::hasName(QString::fromLatin1(form)));
    const QList<QPair<QAction*, const char*>> commands = {{nDocFromTemplate, "TListDoc"},
                                                          {nDocTemplate, "TNewDoc"},
                                                          {nWorkFromTemplate, "TListWork"},
                                                          {nWorkTemplate, "TNewWork"}};
    for (const auto& [action, form] : commands)
        action->setEnabled(FormRegistry::hasName(QString::fromLatin1(form)));
}

// Whichever way the form closes, an unsaved record is cancelled.
void TNewAgreement::FormClose()
{
    // The application filter is removed first, so no event reaches the form while it closes.
    qApp->removeEventFilter(this);
    hideSuggestions();
    TDM1* dm1 = DM1();
    // Without a data module there is no record to cancel, and TaPayment is left as it is.
    if (!dm1)
        return;
    // Unless Hint is already "Cancel", a record still in Insert or Edit is cancelled, and Hint
    // then becomes "Cancel".
    if (Hint != QLatin1String("Cancel")) {
        if (editing())
            agreement().Cancel();
        Hint = QStringLiteral("Cancel");
    }
    dm1->TaPayment->Close();
}

void TNewAgreement::SpeedButton1Click()
{
    // When SaveAgreement fails, the form stays open with Hint unchanged.
    if (!SaveAgreement())
        return;
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void TNewAgreement::SpeedButton2Click()
{
    // Hint is set before the cancel, so the FormClose that follows skips its own cancel.
    Hint = QStringLiteral("Cancel");
    if (editing())
        agreement().Cancel();
    setModalResult(mrCancel);
}

void TNewAgreement::abListEventClick()
{
    ShowDetailEditor(QStringLiteral("TListEvent"), QStringLiteral("agreement"));
}

// Double clicks in the grids (also below their last row) and the mouse
// that the name suggestions follow.
bool TNewAgreement::eventFilter(QObject* watched, QEvent* event)
{
    // Activating this window rereads the stored print mark. A mouse move anywhere while the form
    // is visible drives followMouse. A double click is matched by grid viewport, because a click
    // below a grid's last row lands on the viewport.
    if (watched == this && event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Application::guarded([this] { takeStoredPrintMark(); });
    } else if (event->type() == QEvent::MouseMove && isVisible()) {
        followMouse(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == DBGridPayment->viewport()) {
            Application::guarded([this] { paymentDoubleClick(); });
            // The double click is consumed, so the grid does not also handle it.
            return true;
        }
        for (const DetailPage& page : m_pages)
            if (watched == page.grid->viewport()) {
                DbGrid* grid = page.grid;
                Application::guarded([this, grid] { detailDoubleClick(*pageOf(grid)); });
                return true;
            }
    }
    return TForm::eventFilter(watched, event);
}

// --- the record -------------------------------------------------------------------

Dataset* TNewAgreement::editedDataset() const
{
    // Returns null when DM1 does not exist, so a caller can test for it before touching the
    // record.
    return DM1() ? &agreement() : nullptr;
}

Dataset& TNewAgreement::agreement() const
{
    return *DM1()->QbAgreement;
}

Field& TNewAgreement::field(const QString& name) const
{
    return agreement().FieldByName(name);
}

bool TNewAgreement::editing() const
{
    const DatasetState state = agreement().State();
    return state == DatasetState::Insert || state == DatasetState::Edit;
}

// After a save from another page the record is posted; the next change edits it again.
void TNewAgreement::ensureEditing()
{
    if (!editing())
        agreement().Edit();
}

bool TNewAgreement::isFirmCustomer() const
{
    return TDM1::IsFirmCustomer(field(QStringLiteral("Cust_TypeUser")).AsInteger());
}

// A change the user makes: the control has the focus of the visible form.
bool TNewAgreement::active(QWidget* control) const
{
    const QWidget* focused = focusWidget();
    // Either the control or one of its descendants must hold the focus, and the form must be
    // visible. A focused line edit inside a combo box counts for that combo.
    return isVisible() && focused && (focused == control || control->isAncestorOf(focused));
}

// A text still being typed into a bound box reaches its field, one typed
// into a date picker its picker.
void TNewAgreement::commitPendingEdits()
{
    DateBox::readTypedTexts(this);
    QWidget* focused = focusWidget();
    // Moving the focus to the Save button and back makes the focused bound box leave and commit
    // its text; the original focus is then restored.
    SpeedButton1->setFocus();
    if (focused)
        focused->setFocus();
}

DatePair* TNewAgreement::datePair(const QString& fieldName)
{
    // Field names match without regard to case. The result is null when no pair was added, and
    // showDate dereferences it unchecked, so each name in kDateFields needs an addDatePair.
    for (DatePair& pair : Dates)
        if (pair.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &pair;
    return nullptr;
}

DateBox* TNewAgreement::addDatePair(const QString& fieldName, const QString& caption)
{
    DatePair pair;
    pair.field = fieldName;
    pair.check = new QCheckBox(caption, this);
    pair.check->setObjectName(QStringLiteral("c") + fieldName);
    pair.picker = new DateBox(this);
    pair.picker->setObjectName(QStringLiteral("p") + fieldName);
    pair.picker->setEnabled(false);
    DateBox* picker = pair.picker;
    // The picker starts disabled and is then enabled and disabled by its check box.
    connect(pair.check, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    Dates.append(pair);
    return picker;
}

// The picker shows the column's date, or today for an empty one, enabled
// exactly when the column holds a date.
void TNewAgreement::showDates()
{
    for (const char* name : kDateFields)
        showDate(QString::fromLatin1(name));
}

void TNewAgreement::showDate(const QString& fieldName)
{
    DatePair& pair = *datePair(fieldName);
    pair.shown = field(pair.field).AsDateTime();
    // A date counts only when the value is valid and not null. For example, a null Termin_Date
    // shows today's date with the box unchecked and the picker disabled.
    const bool dated = pair.shown.isValid() && !field(pair.field).IsNull();
    pair.picker->setDate(dated ? pair.shown.date() : QDate::currentDate());
    pair.check->setChecked(dated);
    pair.picker->setEnabled(dated);
}

// --- entry points -------------------------------------------------------------------

bool TNewAgreement::SaveFirst()
{
    // An agreement opened with Hint "Edit" passes without saving; any other record must be saved
    // by SaveAgreement first.
    return Hint == QLatin1String("Edit") || SaveAgreement();
}

bool TNewAgreement::ShowDetailEditor(const QString& className, const QString& mode)
{
    // True when the registry returns a form for the class name.
    return FormRegistry::showByName(className, mode) != nullptr;
}

bool TNewAgreement::RunEstimateCommand(const EstimateCommand& command)
{
    if (!SaveFirst())
        return false;
    TDM1& dm1 = *DM1();
    Dataset& record = agreement();
    // The engine reads the agreement's flags and totals from the database.
    if (editing())
        record.Post();
    const int key = field(QStringLiteral("ID_Agreement")).AsInteger();
    // The formula evaluator comes from MainRoutines when it provides one, and is otherwise the
    // engine's standard one.
    estimate::EstimateEngine engine(dm1.connection(), [] {
        auto formulas = MainRoutines::current().EstimateFormulas();
        return formulas ? formulas : estimate::standardFormulaEvaluator();
    }());
    command(engine, key);
    // What the command wrote into the agreement comes back through the
    // record, whose post logs the change the engine does not log.
    QSqlQuery sums = dm1.connection().query(
        QStringLiteral("Select Sum_Full, Sum_PDV, fSumParam From Agreement Where ID_Agreement = ?"),
        {key});
    // When the agreement row is not found, the record is left as the command left it.
    if (sums.next()) {
        // The three sums are written in one edit and a single post.
        record.Edit();
        field(QStringLiteral("Sum_Full")).setValue(sums.value(0));
        field(QStringLiteral("Sum_PDV")).setValue(sums.value(1));
        field(QStringLiteral("fSumParam")).setValue(sums.value(2));
        record.Post();
    }
    // The shown estimate follows its collections.
    if (TDM4* dm4 = DM4(); dm4 && dm4->TbCostSrv->Active())
        dm4->TbCostSrv->Refresh();
    showDiscount();
    return true;
}

TNewAgreement& NewAgreement()
{
    // Returns the registry's single instance of this form.
    return FormRegistry::get<TNewAgreement>();
}
