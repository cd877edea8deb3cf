/*
 * Builds and drives the editor of one tax invoice held in DM1's QbTaxBlank. It shows a grid of the
 * payment orders the invoice covers and a second grid fed from DtPaymentLnk. FormShow rebinds
 * every widget to the current data modules and fills the unbound staff combo through fillStaff;
 * choosing an executor firm by button or by lookup refills that combo. SaveTaxInvoice checks date
 * and number, rewrites Cust_Name from the directories, turns the chosen staff name back into
 * Reg_People and posts. The popup menu on the payment-order grid adds, edits and deletes links,
 * and the invoice is saved before a new link is made.
 */
#include "agreements/EdTaxBlank.h"

#include "agreements/DocumentEditors.h"
#include "agreements/EdTaxBlankLnk.h"
#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorParts;
using namespace DocumentEditors;

namespace {

Dataset& invoice()
{
    return *DM1()->QbTaxBlank;
}

Field& field(const char* name)
{
    return invoice().FieldByName(QString::fromLatin1(name));
}

// Edit is called only when pending() is false, so the setters can write in whatever state the
// caller left the invoice.
void ensureEditing()
{
    if (!pending(invoice()))
        invoice().Edit();
}

} // namespace

TNewTaxBlank::TNewTaxBlank(QWidget* parent) : RecordEditor("NewTaxBlank", parent)
{
    resize(680, 640);
    auto* grid = new QGridLayout;
    DBEdit5 = dbEdit(this, "DBEdit5", QStringLiteral("ID_AgrTax"));
    DBEdit2 = dbEdit(this, "DBEdit2", QStringLiteral("Created"));
    DBEdit4 = dbEdit(this, "DBEdit4", QStringLiteral("Edited"));
    DBEdit1 = dbDateEdit(this, "DBEdit1", QStringLiteral("DatePrint"));
    DBEdit3 = dbEdit(this, "DBEdit3", QStringLiteral("Number"));
    DBEdit6 = dbEdit(this, "DBEdit6", QStringLiteral("Cust_Name"));
    DBEdit10 = dbEdit(this, "DBEdit10", QStringLiteral("Summ"));
    dbEditPDV = dbEdit(this, "dbEditPDV", QStringLiteral("PDV"));
    // Key, stamps, customer name, total and VAT are only shown; the customer name is written by
    // SpeedButton3Click and by SaveTaxInvoice.
    for (DbEdit* shown : {DBEdit5, DBEdit2, DBEdit4, DBEdit6, DBEdit10, dbEditPDV})
        shown->setReadOnly(true);
    row(grid, 0, QStringLiteral("Код податкової"), {DBEdit5});
    row(grid, 1, QStringLiteral("Дата створення"), {DBEdit2});
    row(grid, 2, QStringLiteral("Дата зміни"), {DBEdit4});
    row(grid, 3, QStringLiteral("Дата"), {DBEdit1});
    row(grid, 4, QStringLiteral("Номер"), {DBEdit3});
    // The executor is stored in Reg_Firm, chosen from the firms by ID_Firm and shown by Name_Who.
    DBLookupComboBox2 = lookupBox(this, "DBLookupComboBox2", "Reg_Firm", "ID_Firm", "Name_Who");
    SpeedButton4 =
        button(this, "SpeedButton4", QStringLiteral("..."), QStringLiteral("База юридичних осіб"));
    row(grid, 5, QStringLiteral("Виконавець"), {DBLookupComboBox2, SpeedButton4});
    // The combo is unbound: fillStaff fills it, and SaveTaxInvoice maps its text to Reg_People.
    cbReg_People = new QComboBox(this);
    cbReg_People->setObjectName(QStringLiteral("cbReg_People"));
    row(grid, 6, QStringLiteral("Склав"), {cbReg_People});
    DBLookupComboBox7 =
        lookupBox(this, "DBLookupComboBox7", "Cust_TypeUser", "ID_TypeUser", "Name");
    row(grid, 7, QStringLiteral("Особа"), {DBLookupComboBox7});
    SpeedButton3 =
        button(this, "SpeedButton3", QStringLiteral("..."), QStringLiteral("Список замовників"));
    row(grid, 8, QStringLiteral("Замовник"), {DBEdit6, SpeedButton3});
    row(grid, 9, QStringLiteral("Всього"), {DBEdit10});
    row(grid, 10, QStringLiteral("у т.ч. ПДВ"), {dbEditPDV});

    DBGrid2 = new DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setColumns({{QStringLiteral("ID_AgrPay"), QStringLiteral("Код"), 50},
                         {QStringLiteral("PaymentDate"), QStringLiteral("Дата"), 80},
                         {QStringLiteral("Number"), QStringLiteral("Номер"), 70},
                         {QStringLiteral("Firm_Name"), QStringLiteral("Платник"), 200},
                         {QStringLiteral("Summ"), QStringLiteral("Сума"), 80}});
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("ID_Agreement"), QStringLiteral("Код"), 50},
                         {QStringLiteral("Score_Num"), QStringLiteral("Рахунок №"), 80},
                         {QStringLiteral("Score_Date"), QStringLiteral("Дата"), 80},
                         {QStringLiteral("Agreement_Num"), QStringLiteral("Угода №"), 80},
                         {QStringLiteral("Agreement_Date"), QStringLiteral("Дата"), 80},
                         {QStringLiteral("Cust_Name"), QStringLiteral("Замовник"), 160},
                         {QStringLiteral("Summ"), QStringLiteral("Сума"), 80}});
    // The link menu belongs to the payment-order grid, not to the agreements grid.
    PopupMenu1 = linksMenu(DBGrid2, MenuItem4, MenuItem5, MenuItem6);

    abListEvent = button(this, "abListEvent", QStringLiteral("Перелік змін запису"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Платіжні доручення")));
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Рахунки та угоди")));
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttonRow({abListEvent}));

    connect(SpeedButton4, &QToolButton::clicked, this,
            guarded(this, &TNewTaxBlank::SpeedButton4Click));
    connect(SpeedButton3, &QToolButton::clicked, this,
            guarded(this, &TNewTaxBlank::SpeedButton3Click));
    connect(DBLookupComboBox2, &QComboBox::activated, this,
            guarded(this, &TNewTaxBlank::DBLookupComboBox2Click));
    connect(MenuItem4, &QAction::triggered, this, guarded(this, &TNewTaxBlank::MenuItem4Click));
    connect(MenuItem5, &QAction::triggered, this, guarded(this, &TNewTaxBlank::MenuItem5Click));
    connect(MenuItem6, &QAction::triggered, this, guarded(this, &TNewTaxBlank::MenuItem6Click));
    connect(abListEvent, &QToolButton::clicked, this,
            guarded(this, &TNewTaxBlank::abListEventClick));
}

void TNewTaxBlank::bindData()
{
    TDM1& dm1 = *DM1();
    for (DbEdit* edit : findChildren<DbEdit*>())
        edit->setDataSource(dm1.DbTaxBlank);
    DBEdit1->setDataSource(dm1.DbTaxBlank);
    DBLookupComboBox2->setDataSource(dm1.DbTaxBlank);
    // Executors are listed from DbFirm.
    DBLookupComboBox2->setListSource(dm1.DbFirm);
    DBLookupComboBox7->setDataSource(dm1.DbTaxBlank);
    DBLookupComboBox7->setListSource(typeUsers(m_typeUsers, this));
    DBGrid2->setDataSource(dm1.DbTaxBlankLnk);
    // The agreements grid reads DtPaymentLnk, not the invoice's own link source.
    DBGrid1->setDataSource(dm1.DtPaymentLnk);
}

Dataset& TNewTaxBlank::record() const
{
    return invoice();
}

void TNewTaxBlank::FormShow()
{
    bindData();
    DBEdit1->setFocus();
    setCaption(QStringLiteral("Створення нової податкової накладної"),
               QStringLiteral("Зміна існуючої податкової накладної"));
    // Clearing first leaves fillStaff no earlier name to fall back on, so an invoice with
    // Reg_People 0 or null shows no one selected.
    cbReg_People->clear();
    fillStaff(field("Reg_People").AsInteger());
}

void TNewTaxBlank::fillStaff(int person)
{
    TDM1& dm1 = *DM1();
    // The text shown before the refill is kept here, because clear() below drops it.
    const QString shown = cbReg_People->currentText();
    cbReg_People->clear();
    cbReg_People->addItems(dm1.StaffFamilies(field("Reg_Firm").AsInteger()));
    const QString chosen =
        person > 0 && dm1.SeekPeopleId(person)
            ? dm1.QsPeople->FieldByName(QStringLiteral("Family")).AsString().trimmed()
            : shown;
    // findText returns -1 for a name missing from the new list, which leaves no entry selected.
    // For example, switching to a firm whose staff lacks the shown person empties the choice.
    cbReg_People->setCurrentIndex(cbReg_People->findText(chosen));
}

bool TNewTaxBlank::SaveTaxInvoice()
{
    // A text its box refused stops the save: it has said why once.
    if (!commitTyping())
        return false;
    TDM1& dm1 = *DM1();
    // Only date and number are required; customer and executor may be empty.
    if (field("DatePrint").DisplayText().trimmed().isEmpty() ||
        field("Number").AsString().trimmed().isEmpty()) {
        refuse(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Дата\" та "
                              "\"Номер\" !"));
        return false;
    }
    ensureEditing();
    // The customer's name as the directories hold it now.
    if (TDM1::IsFirmCustomer(field("Cust_TypeUser").AsInteger())) {
        // If the seek fails, Cust_Name keeps its current value.
        if (dm1.SeekFirmId(field("Cust_Firm").AsInteger()))
            field("Cust_Name")
                .setValue(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    } else if (dm1.SeekPeopleId(field("Cust_People").AsInteger())) {
        field("Cust_Name").setValue(dm1.QsPeople->FieldByName(QStringLiteral("Family")).Value());
    }
    // No selection clears Reg_People. Otherwise the key comes from StaffMemberByFamily for the
    // current Reg_Firm and the shown name.
    if (cbReg_People->currentIndex() < 0)
        field("Reg_People").Clear();
    else
        field("Reg_People")
            .setAsInteger(dm1.StaffMemberByFamily(field("Reg_Firm").AsInteger(),
                                                  cbReg_People->currentText()));
    invoice().Post();
    return true;
}

void TNewTaxBlank::SpeedButton4Click()
{
    if (!pickFrom(QStringLiteral("TListFirm")))
        return;
    ensureEditing();
    field("Reg_Firm").setValue(DM1()->QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value());
    // Passing 0 keeps the earlier name selected when the new firm's staff contains it.
    fillStaff(0);
}

void TNewTaxBlank::DBLookupComboBox2Click()
{
    // Choosing a firm in the lookup refills the staff in the same way as the button does.
    fillStaff(0);
}

void TNewTaxBlank::SpeedButton3Click()
{
    TDM1& dm1 = *DM1();
    // The customer kind decides which list is offered and whether Cust_Firm or Cust_People is set;
    // Cust_Name is set in both cases.
    const bool firm = TDM1::IsFirmCustomer(field("Cust_TypeUser").AsInteger());
    if (!pickFrom(firm ? QStringLiteral("TListFirm") : QStringLiteral("TListPeople")))
        return;
    ensureEditing();
    if (firm) {
        field("Cust_Firm").setValue(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value());
        field("Cust_Name").setValue(dm1.QbFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    } else {
        field("Cust_People")
            .setValue(dm1.QbPeople->FieldByName(QStringLiteral("ID_People")).Value());
        field("Cust_Name").setValue(dm1.QbPeople->FieldByName(QStringLiteral("Family")).Value());
    }
}

// A new link: the invoice is saved first (so it has its key) and stays open.
void TNewTaxBlank::MenuItem4Click()
{
    // The invoice is saved before the link editor opens, then reopened with Edit so the form's own
    // save still applies.
    if (!SaveTaxInvoice())
        return;
    invoice().Edit();
    showLinkEditor(NewTaxBlankLnk(), *DM1()->TbTaxBlankLnk, true);
}

void TNewTaxBlank::MenuItem5Click()
{
    showLinkEditor(NewTaxBlankLnk(), *DM1()->TbTaxBlankLnk, false);
}

void TNewTaxBlank::MenuItem6Click()
{
    // The link to delete is named to the user by the payment order's Number and PaymentDate.
    deleteLink(*DM1()->TbTaxBlankLnk, QStringLiteral("платіжним дорученням"),
               QStringLiteral("Number"), QStringLiteral("PaymentDate"));
}

void TNewTaxBlank::abListEventClick()
{
    // The change list is opened with the key "agrtax".
    FormRegistry::showByName(QStringLiteral("TListEvent"), QStringLiteral("agrtax"));
}

TNewTaxBlank& NewTaxBlank()
{
    // FormRegistry returns the single TNewTaxBlank.
    return FormRegistry::get<TNewTaxBlank>();
}
