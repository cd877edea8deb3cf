/*
 * Edits one link of the current payment order to an agreement, held in DM1's TbPaymentLnk.
 * FormShow refreshes and opens the agreements, binds the lookup box to the link and clears the
 * unbound invoice box. Choosing an agreement fills in its invoice number, and typing a number that
 * matches an agreement's Score_Num chooses that agreement. save() refuses a link without an
 * agreement and otherwise refreshes the link dataset.
 */
#include "agreements/EdPaymentLnk.h"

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

Dataset& link()
{
    return *DM1()->TbPaymentLnk;
}

} // namespace

TNewPaymentLnk::TNewPaymentLnk(QWidget* parent) : RecordEditor("NewPaymentLnk", parent)
{
    resize(520, 140);
    DBLookupComboBox3 =
        lookupBox(this, "DBLookupComboBox3", "ID_Agreement", "ID_Agreement", "ListName");
    EditScore = lineEdit(this, "EditScore");
    auto* grid = new QGridLayout;
    row(grid, 0, QStringLiteral("Угода"), {DBLookupComboBox3});
    row(grid, 1, QStringLiteral("Номер рахунку"), {EditScore});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttonRow());
    connect(DBLookupComboBox3, &QComboBox::activated, this,
            guarded(this, &TNewPaymentLnk::DBLookupComboBox3Click));
    connect(EditScore, &QLineEdit::textEdited, this,
            guarded(this, &TNewPaymentLnk::EditScoreChange));
}

Dataset& TNewPaymentLnk::record() const
{
    return link();
}

void TNewPaymentLnk::FormShow()
{
    TDM1& dm1 = *DM1();
    // The agreements are refreshed and opened before the lookup box is given DsAgreement as its
    // list.
    dm1.RefreshWhenRead(dm1.TsAgreement);
    dm1.OpenOnUse(dm1.TsAgreement);
    DBLookupComboBox3->setDataSource(dm1.DbPaymentLnk);
    DBLookupComboBox3->setListSource(dm1.DsAgreement);
    // EditScore is unbound, so it is cleared at each showing.
    EditScore->clear();
    DBLookupComboBox3->setFocus();
    setLinkCaption(QStringLiteral("угодами"));
}

void TNewPaymentLnk::DBLookupComboBox3Click()
{
    // After a choice, the box takes the link's Score_num, but only while the link is pending.
    if (pending(link()))
        EditScore->setText(link().FieldByName(QStringLiteral("Score_num")).AsString());
}

// A typed invoice number that names an agreement chooses it (only typing reaches here).
void TNewPaymentLnk::EditScoreChange()
{
    const QString typed = EditScore->text().trimmed();
    // Empty text, or a link that is not pending, changes nothing.
    if (!pending(link()) || typed.isEmpty())
        return;
    const QVariant agreement = DM1()
                                   ->OpenOnUse(DM1()->TsAgreement)
                                   .Lookup(QStringLiteral("Score_Num"), typed,
                                           QStringLiteral("ID_Agreement"), {true, false});
    // A number that matches no agreement leaves ID_Agreement as it was.
    if (!agreement.isNull())
        link().FieldByName(QStringLiteral("ID_Agreement")).setValue(agreement);
}

bool TNewPaymentLnk::save()
{
    commitTyping();
    // An ID_Agreement of 0, null included, refuses the save.
    if (link().FieldByName(QStringLiteral("ID_Agreement")).AsInteger() == 0) {
        refuse(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Угода\" !"));
        return false;
    }
    link().Refresh();
    return true;
}

TNewPaymentLnk& NewPaymentLnk()
{
    return FormRegistry::get<TNewPaymentLnk>();
}
