/*
 * Edits one row of the data module's tax-invoice link table. A lookup box picks the payment order
 * by ID_AgrPay, a date box takes the execution date, and five read-only boxes show the chosen
 * order's fields from DtPaymentLnk. The constructor builds the widgets unbound, and FormShow binds
 * them to the data module's sources, so it has to run before any editing. save commits the typing
 * and refuses a row without both required fields. It then rereads the link table and returns to
 * the row just saved.
 */
#include "agreements/EdTaxBlankLnk.h"

#include "agreements/DocumentEditors.h"
#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorParts;
using namespace DocumentEditors;

namespace {

// The one dataset that both record() and save() work on; DM1 must be non-null whenever this is
// called.
Dataset& link()
{
    return *DM1()->TbTaxBlankLnk;
}

} // namespace

TNewTaxBlankLnk::TNewTaxBlankLnk(QWidget* parent) : RecordEditor("NewTaxBlankLnk", parent)
{
    resize(560, 260);
    // Writes ID_AgrPay of the link with the ID_AgrPay of the picked payment row and shows its
    // ListName; the list and data sources are set only in FormShow.
    DBLookupComboBox1 = lookupBox(this, "DBLookupComboBox1", "ID_AgrPay", "ID_AgrPay", "ListName");
    DBEdit3 = dbDateEdit(this, "DBEdit3", QStringLiteral("DateExecution"));
    DBEdit1 = dbEdit(this, "DBEdit1", QStringLiteral("ID_AgrPay"));
    DBEdit2 = dbEdit(this, "DBEdit2", QStringLiteral("Score_Date"));
    DBEdit4 = dbEdit(this, "DBEdit4", QStringLiteral("Score_Num"));
    DBEdit5 = dbEdit(this, "DBEdit5", QStringLiteral("Summ"));
    DBEdit6 = dbEdit(this, "DBEdit6", QStringLiteral("Cust_Name"));
    auto* grid = new QGridLayout;
    row(grid, 0, QStringLiteral("Платіжне доручення"), {DBLookupComboBox1});
    row(grid, 1, QStringLiteral("Дата виконання"), {DBEdit3});
    row(grid, 2, QStringLiteral("Код доручення"), {DBEdit1});
    row(grid, 3, QStringLiteral("Рахунок №"), {DBEdit4});
    row(grid, 4, QStringLiteral("Дата рахунку"), {DBEdit2});
    row(grid, 5, QStringLiteral("Сума"), {DBEdit5});
    row(grid, 6, QStringLiteral("Замовник"), {DBEdit6});
    // Only the lookup box and the date stay editable; these five boxes just mirror the payment
    // order.
    for (DbEdit* shown : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6})
        shown->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttonRow());
}

Dataset& TNewTaxBlankLnk::record() const
{
    return link();
}

void TNewTaxBlankLnk::FormShow()
{
    TDM1& dm1 = *DM1();
    DBLookupComboBox1->setDataSource(dm1.DbTaxBlankLnk);
    DBLookupComboBox1->setListSource(dm1.DtPayment);
    DBEdit3->setDataSource(dm1.DbTaxBlankLnk);
    // These boxes read DtPaymentLnk, not the link table, so they show whatever row that dataset is
    // on.
    for (DbEdit* shown : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6})
        shown->setDataSource(dm1.DtPaymentLnk);
    DBLookupComboBox1->setFocus();
    setLinkCaption(QStringLiteral("платіжним дорученням"));
}

// Saving the link brings the invoice's total up to date (the data module's rule).
bool TNewTaxBlankLnk::save()
{
    if (!commitTyping())
        return false;
    // Read before the check so that the same value can relocate the row after Refresh.
    const QVariant payment = link().FieldByName(QStringLiteral("ID_AgrPay")).Value();
    // A payment id of 0 counts as not chosen, and toInt also gives 0 for Null or non-numeric
    // values; a date whose shown text is blank counts as missing.
    if (link().FieldByName(QStringLiteral("DateExecution")).DisplayText().trimmed().isEmpty() ||
        payment.toInt() == 0) {
        refuse(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Платіжне "
                              "доручення\" та \"Дата виконання\" !"));
        return false;
    }
    // Locate after Refresh puts the cursor back on the row of the payment just saved.
    link().Refresh();
    link().Locate(QStringLiteral("ID_AgrPay"), payment);
    return true;
}

// The form as FormRegistry keeps it.
TNewTaxBlankLnk& NewTaxBlankLnk()
{
    return FormRegistry::get<TNewTaxBlankLnk>();
}
