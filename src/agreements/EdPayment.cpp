/*
 * Builds and drives the editor of one payment order held in DM1's QbPayment, with a grid of the
 * agreements it pays. The constructor lays out the bound fields, the payment-form radio group and
 * that grid, and wires every button and menu action through guarded(). FormShow rebinds all
 * widgets to the current data modules and fills the caption, the bank name and the order-kind
 * combo. The combo and EditBank are not bound, so SavePayment copies the combo into ID_TypeOrder
 * and passes EditBank's text on. The link actions and the print button save the order first when
 * it still needs its key, then reopen it for editing.
 */
#include "agreements/EdPayment.h"

#include "agreements/DocumentEditors.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "data/PartyRules.h"
#include "platform/db/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorParts;
using namespace DocumentEditors;

namespace {

// The helpers below go through DM1() on each call, so they work on whichever data module is
// current at that moment.
Dataset& payment()
{
    return *DM1()->QbPayment;
}

Field& field(const char* name)
{
    return payment().FieldByName(QString::fromLatin1(name));
}

// Edit is called only when pending() is false, so every setter below can write a field in whatever
// state the caller left the order.
void ensureEditing()
{
    if (!pending(payment()))
        payment().Edit();
}

// The first caption is for a new order and the second for an existing one; sbPrintCostClick
// switches the title to the second after its first save.
const QString kCaptionNew = QStringLiteral("Створення нового платіжного доручення");
const QString kCaptionEdit = QStringLiteral("Зміна існуючої платіжного доручення");

} // namespace

TNewPayment::TNewPayment(QWidget* parent) : RecordEditor("NewPayment", parent)
{
    resize(640, 620);
    auto* grid = new QGridLayout;
    DBEdit5 = dbEdit(this, "DBEdit5", QStringLiteral("ID_AgrPay"));
    DBEdit2 = dbEdit(this, "DBEdit2", QStringLiteral("Created"));
    DBEdit4 = dbEdit(this, "DBEdit4", QStringLiteral("Edited"));
    // The key and both stamps are shown but never typed into.
    for (DbEdit* stamp : {DBEdit5, DBEdit2, DBEdit4})
        stamp->setReadOnly(true);
    DBEdit1 = dbDateEdit(this, "DBEdit1", QStringLiteral("PaymentDate"));
    DBEdit3 = dbEdit(this, "DBEdit3", QStringLiteral("Number"));
    row(grid, 0, QStringLiteral("Код платежу"), {DBEdit5});
    row(grid, 1, QStringLiteral("Дата створення"), {DBEdit2});
    row(grid, 2, QStringLiteral("Дата зміни"), {DBEdit4});
    cbTypeOrder = new QComboBox(this);
    cbTypeOrder->setObjectName(QStringLiteral("cbTypeOrder"));
    cbTypeOrder->addItems({QStringLiteral("прибутковий"), QStringLiteral("видатковий")});
    row(grid, 3, QStringLiteral("Вид доручення"), {cbTypeOrder});
    row(grid, 4, QStringLiteral("Дата"), {DBEdit1});
    row(grid, 5, QStringLiteral("Номер"), {DBEdit3});
    DBLookupComboBox7 = lookupBox(this, "DBLookupComboBox7", "ID_TypeUser", "ID_TypeUser", "Name");
    row(grid, 6, QStringLiteral("Особа"), {DBLookupComboBox7});
    DBEdit6 = dbEdit(this, "DBEdit6", QStringLiteral("Firm_Name"));
    DBEdit6->setReadOnly(true);
    SpeedButton5 =
        button(this, "SpeedButton5", QStringLiteral("..."), QStringLiteral("Список платників"));
    row(grid, 7, QStringLiteral("Платник"), {DBEdit6, SpeedButton5});
    // Keeps the caption widget that row() put in column 0 of row 7, so cbTypeOrderChange can
    // switch it between payer and receiver.
    Label4 = qobject_cast<QLabel*>(grid->itemAtPosition(7, 0)->widget());
    Label4->setObjectName(QStringLiteral("Label4"));
    DBEdit9 = dbEdit(this, "DBEdit9", QStringLiteral("ID_Bank"));
    DBEdit9->setTextReader(&PartyRules::bankCodeValue);
    row(grid, 8, QStringLiteral("МФО банку"), {DBEdit9});
    EditBank = lineEdit(this, "EditBank");
    SpeedButton3 =
        button(this, "SpeedButton3", QStringLiteral("..."), QStringLiteral("Список банків"));
    row(grid, 9, QStringLiteral("Банк"), {EditBank, SpeedButton3});
    DBEdit8 = dbEdit(this, "DBEdit8", QStringLiteral("ID_BankScore"));
    // The account is displayed as PaymentAccountNumber builds it from the same record's ID_Firm
    // and the stored account string, so what is shown depends on the payer firm as well as the
    // account.
    DBEdit8->setTextShower([](const Field& account) {
        return DM1()->PaymentAccountNumber(
            account.dataset().FieldByName(QStringLiteral("ID_Firm")).Value(), account.AsString());
    });
    row(grid, 10, QStringLiteral("Рахунок"), {DBEdit8});
    DBEdit7 = dbEdit(this, "DBEdit7", QStringLiteral("Summ"));
    row(grid, 11, QStringLiteral("Сума"), {DBEdit7});
    DBMemo1 = new DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataField(QStringLiteral("Note"));
    DBMemo1->setMaximumHeight(70);
    row(grid, 12, QStringLiteral("Призначення платежу"), {DBMemo1});
    // Each form of payment is stored as its code; the captions keep their order.
    DBRadioGroup1 = new DbRadioGroup(QStringLiteral("Форма проведених розрахунків"),
                                     {{QStringLiteral("оплата з р/р"), 0},
                                      {QStringLiteral("готівка"), 1},
                                      {QStringLiteral("чек"), 2},
                                      {QStringLiteral("бартер"), 3},
                                      {QStringLiteral("інше"), 4}},
                                     1, this);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setDataField(QStringLiteral("ID_TypePayment"));

    // The grid lists the links of this order to agreements; bindData attaches it to DbPaymentLnk,
    // and the popup menu's three actions add, edit and delete those links.
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("ID_Agreement"), QStringLiteral("Код"), 50},
                         {QStringLiteral("Score_num"), QStringLiteral("Рахунок №"), 80},
                         {QStringLiteral("Score_date"), QStringLiteral("Дата"), 80},
                         {QStringLiteral("Agreement_num"), QStringLiteral("Угода №"), 80},
                         {QStringLiteral("Agreement_date"), QStringLiteral("Дата"), 80},
                         {QStringLiteral("Cust_Name"), QStringLiteral("Замовник"), 160},
                         {QStringLiteral("Summ"), QStringLiteral("Сума"), 80}});
    PopupMenu1 = linksMenu(DBGrid1, MenuItem4, MenuItem5, MenuItem6);

    abListEvent = button(this, "abListEvent", QStringLiteral("Перелік змін запису"));
    sbPrintCost = button(this, "sbPrintCost", QStringLiteral("Друк платіжного доручення"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(DBRadioGroup1);
    layout->addWidget(new QLabel(QStringLiteral("Рахунки та угоди")));
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttonRow({abListEvent, sbPrintCost}));

    connect(SpeedButton5, &QToolButton::clicked, this,
            guarded(this, &TNewPayment::SpeedButton5Click));
    connect(SpeedButton3, &QToolButton::clicked, this,
            guarded(this, &TNewPayment::SpeedButton3Click));
    connect(DBEdit9, &QLineEdit::textEdited, this, guarded(this, &TNewPayment::DBEdit9Change));
    connect(cbTypeOrder, &QComboBox::currentIndexChanged, this,
            guarded(this, &TNewPayment::cbTypeOrderChange));
    connect(MenuItem4, &QAction::triggered, this, guarded(this, &TNewPayment::MenuItem4Click));
    connect(MenuItem5, &QAction::triggered, this, guarded(this, &TNewPayment::MenuItem5Click));
    connect(MenuItem6, &QAction::triggered, this, guarded(this, &TNewPayment::MenuItem6Click));
    connect(abListEvent, &QToolButton::clicked, this,
            guarded(this, &TNewPayment::abListEventClick));
    connect(sbPrintCost, &QToolButton::clicked, this,
            guarded(this, &TNewPayment::sbPrintCostClick));
}

// Bound anew at every showing: the data modules may have been created again.
void TNewPayment::bindData()
{
    TDM1& dm1 = *DM1();
    // One pass gives every DbEdit child the payment source; the date edit, memo, radio group and
    // lookup box are then bound one by one.
    for (DbEdit* edit : findChildren<DbEdit*>())
        edit->setDataSource(dm1.DbPayment);
    DBEdit1->setDataSource(dm1.DbPayment);
    DBMemo1->setDataSource(dm1.DbPayment);
    DBRadioGroup1->setDataSource(dm1.DbPayment);
    DBLookupComboBox7->setDataSource(dm1.DbPayment);
    DBLookupComboBox7->setListSource(typeUsers(m_typeUsers, this));
    // The grid reads the links through DbPaymentLnk, not through the order's own source.
    DBGrid1->setDataSource(dm1.DbPaymentLnk);
}

Dataset& TNewPayment::record() const
{
    return payment();
}

void TNewPayment::FormShow()
{
    // Binding comes first, because the calls after it read fields of the current payment dataset
    // through DM1().
    bindData();
    DBEdit1->setFocus();
    setCaption(kCaptionNew, kCaptionEdit);
    showBankName(field("ID_Bank").Value());
    const int order = field("ID_TypeOrder").AsInteger();
    // Only a stored 1 picks the second entry; 0, null or any other value shows the first. For
    // example, ID_TypeOrder 2 is displayed as index 0, and SavePayment then writes 0 back.
    cbTypeOrder->setCurrentIndex(order == 1 ? 1 : 0);
    // This is called by hand because QComboBox emits currentIndexChanged only when the index
    // actually changes, so showing an order of the same kind as before would otherwise leave
    // Label4 as it was.
    cbTypeOrderChange();
}

void TNewPayment::showBankName(const QVariant& bank)
{
    const Dataset& banks = *DM1()->QbBank;
    EditBank->setText(
        bank.toInt() < 1
            ? QString()
            : banks.Lookup(QStringLiteral("ID_Bank"), bank.toInt(), QStringLiteral("Name"))
                  .toString());
}

bool TNewPayment::SavePayment(bool linkAgreement)
{
    // A bank code or sum its box refused stops the save: nothing is written.
    if (!commitTyping())
        return false;
    TDM1& dm1 = *DM1();
    // ID_TypeUser decides which key must be set: kinds below 3 need ID_People and kinds above 2
    // need ID_Firm. For example, kind 1 with ID_People 0 is refused, and so is kind 4 with ID_Firm
    // 0.
    const int kind = field("ID_TypeUser").AsInteger();
    // An empty date text or a sum of exactly 0 is refused in the same way.
    if (field("PaymentDate").DisplayText().trimmed().isEmpty() ||
        (kind < 3 && field("ID_People").AsInteger() == 0) ||
        (kind > 2 && field("ID_Firm").AsInteger() == 0) || field("Summ").AsFloat() == 0) {
        refuse(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Дата\", "
                              "\"Платник\", \"Сума\" !"));
        return false;
    }
    // This runs before the post, so the bank given by code and by EditBank's name is handled
    // before the order is written.
    dm1.AddBankWhenMissing(field("ID_Bank").AsInteger(), EditBank->text());
    ensureEditing();
    // The combo is unbound, so its index (0 or 1) is copied into ID_TypeOrder here.
    field("ID_TypeOrder").setAsInteger(cbTypeOrder->currentIndex());
    // When no link is wanted, PaymentAgreement is zeroed only for the post. It is restored on both
    // the normal and the throwing path, so the caller's agreement survives an unlinked or failed
    // save.
    const int agreement = dm1.PaymentAgreement;
    if (!linkAgreement)
        dm1.PaymentAgreement = 0;
    try {
        dm1.PostPayment();
    } catch (...) {
        dm1.PaymentAgreement = agreement;
        throw;
    }
    dm1.PaymentAgreement = agreement;
    // After the post, the two other payment datasets are refreshed to pick up the saved row.
    dm1.TsPayment->Refresh();
    dm1.TtPayment->Refresh();
    return true;
}

void TNewPayment::SpeedButton5Click()
{
    TDM1& dm1 = *DM1();
    // Firm customers are picked from the firm list and all others from the people list; the chosen
    // name goes into Firm_Name either way.
    if (TDM1::IsFirmCustomer(field("ID_TypeUser").AsInteger())) {
        if (!pickFrom(QStringLiteral("TListFirm")))
            return;
        const Dataset& firms = *dm1.QbFirm;
        ensureEditing();
        field("ID_Firm").setValue(firms.FieldByName(QStringLiteral("ID_Firm")).Value());
        field("Firm_Name").setValue(firms.FieldByName(QStringLiteral("Name_Who")).Value());
        // The firm's current account pays.
        const Dataset& accounts = *dm1.TbBankScore;
        // Bank and account are copied only when the firm's accounts are open and hold a row;
        // otherwise the order keeps its earlier bank and account.
        if (accounts.Active() && !accounts.IsEmpty()) {
            const QVariant bank = accounts.FieldByName(QStringLiteral("ID_Bank")).Value();
            field("ID_Bank").setValue(bank);
            field("ID_BankScore")
                .setAsString(accounts.FieldByName(QStringLiteral("CountNumber")).DisplayText());
            // EditBank changes only when QbBank finds the code; an unknown code leaves the old
            // name in place.
            if (dm1.QbBank->Locate(QStringLiteral("ID_Bank"), bank))
                EditBank->setText(dm1.QbBank->FieldByName(QStringLiteral("Name")).AsString());
        }
        return;
    }
    if (!pickFrom(QStringLiteral("TListPeople")))
        return;
    const Dataset& people = *dm1.QbPeople;
    ensureEditing();
    field("ID_People").setValue(people.FieldByName(QStringLiteral("ID_People")).Value());
    field("Firm_Name").setValue(people.FieldByName(QStringLiteral("Family")).Value());
}

void TNewPayment::SpeedButton3Click()
{
    if (!pickFrom(QStringLiteral("TListBank")))
        return;
    const Dataset& banks = *DM1()->QbBank;
    ensureEditing();
    // Picking a bank sets both the code field and the unbound name box, whose text SavePayment
    // later hands to AddBankWhenMissing.
    field("ID_Bank").setValue(banks.FieldByName(QStringLiteral("ID_Bank")).Value());
    EditBank->setText(banks.FieldByName(QStringLiteral("Name")).AsString());
}

// The bank's name follows the code being typed (only typing reaches here).
void TNewPayment::DBEdit9Change()
{
    // Outside the pending state the name is left alone.
    if (pending(payment()))
        showBankName(PartyRules::bankCode(DBEdit9->text()));
}

void TNewPayment::cbTypeOrderChange()
{
    // Index 1 (outgoing) labels the party as receiver; index 0 labels it as payer.
    Label4->setText(cbTypeOrder->currentIndex() == 1 ? QStringLiteral("Отримувач")
                                                     : QStringLiteral("Платник"));
}

// A new link: the order is saved first (so it has its key) and stays open.
void TNewPayment::MenuItem4Click()
{
    // The order is saved with linkAgreement false, so it gets no automatic link to
    // PaymentAgreement before the user adds one by hand. Edit then keeps it open for the form's
    // own final save.
    if (!SavePayment(false))
        return;
    payment().Edit();
    showLinkEditor(NewPaymentLnk(), *DM1()->TbPaymentLnk, true);
}

void TNewPayment::MenuItem5Click()
{
    // This opens the same link editor with false as its last argument, on the current row of
    // TbPaymentLnk.
    showLinkEditor(NewPaymentLnk(), *DM1()->TbPaymentLnk, false);
}

void TNewPayment::MenuItem6Click()
{
    // The link to delete is named to the user by its agreement number and date.
    deleteLink(*DM1()->TbPaymentLnk, QStringLiteral("угодами"), QStringLiteral("Agreement_num"),
               QStringLiteral("Agreement_date"));
}

void TNewPayment::abListEventClick()
{
    // The change list is opened with the key "agrpay".
    FormRegistry::showByName(QStringLiteral("TListEvent"), QStringLiteral("agrpay"));
}

// The cash order printed; a new order is saved first, with its link when it
// was made for an agreement.
void TNewPayment::sbPrintCostClick()
{
    // Only a new order that has no links yet is saved here. SavePayment() uses its default of
    // true, so an order made for PaymentAgreement is linked to it. The form then switches to edit
    // state so that a second print does not save again.
    if (Hint == QLatin1String("New") && DM1()->TbPaymentLnk->IsEmpty()) {
        if (!SavePayment())
            return;
        payment().Edit();
        Hint = QStringLiteral("Edit");
        setWindowTitle(kCaptionEdit);
    }
    MainRoutines& main = MainRoutines::current();
    report::Report* report = main.MainReport();
    // Without a report object nothing is printed.
    if (!report)
        return;
    // The report variables are set before the template is loaded and shown.
    main.SetReportVariables();
    report->loadFromFile(
        QDir(main.ReportPath).filePath(QStringLiteral("Приходной кассовый ордер (платёжка).fr3")));
    report->setCopies(1);
    report->showReport(this);
}

TNewPayment& NewPayment()
{
    // FormRegistry returns the single TNewPayment, created on the first call.
    return FormRegistry::get<TNewPayment>();
}
