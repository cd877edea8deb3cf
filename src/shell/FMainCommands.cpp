// The record commands of the agreement, payment and tax-invoice pages:
// create, change, delete, restore, copy, mark and state; a payment order
// made from an agreement and a tax invoice made from a payment order.

#include "shell/FMain.h"

#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/Money.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "shell/FGreed.h"
#include "shell/FSelExport.h"
#include "shell/JournalStyle.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>

namespace {

// True only for an open list with at least one row. The commands below check it first, so a closed
// or empty list makes them do nothing instead of reading a field of no row.
bool hasRows(const Dataset* list)
{
    return list->Active() && !list->IsEmpty();
}

// True only when the user answers OK; any other answer gives false, and the caller then stops
// before changing anything.
bool confirmed(const QString& question)
{
    return Dialogs::current().messageDlg(question, MsgType::Confirmation, mbOKCancel) == mrOk;
}

// Returns the field's display text, not its raw value, for building questions and notes. The field
// name is converted with fromLatin1, so it must be plain Latin-1.
QString text(const Dataset* list, const char* field)
{
    return list->FieldByName(QString::fromLatin1(field)).DisplayText();
}

// The shortcuts of a grid's pop-up menu work while the grid has the focus,
// not only while the menu is open.
void bindShortcuts(QWidget* grid, const QMenu* menu)
{
    // Only actions that have a shortcut are added to the grid, with WidgetWithChildrenShortcut.
    // That way Ctrl+M, Alt+M and Ctrl+T fire while the focus is anywhere inside the grid.
    for (QAction* action : menu->actions()) {
        if (action->shortcut().isEmpty())
            continue;
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(action);
    }
}

} // namespace

// --- one record of a page ------------------------------------------------------------------

// Creates or changes the current record of a list in its editor.
void TMain::openRecord(Dataset* list, const QString& editor, bool create, bool right)
{
    // Nothing happens without the right, or when no editor form of that name is registered. A
    // change on a list with no row also does nothing; a create on an empty list is allowed.
    if (!right || !FormRegistry::hasName(editor) || (!create && !hasRows(list)))
        return;
    // The list goes into insert or edit state before the editor opens. The editor therefore works
    // on the row already being appended or edited, and its second argument tells it which.
    if (create)
        list->Append();
    else
        list->Edit();
    showEditor(editor, create ? QStringLiteral("New") : QStringLiteral("Edit"));
}

// For good with the page's delete right; otherwise marked deleted and
// logged, and the list moves on past it.
bool TMain::deleteRecord(Dataset* list, const QString& question, const QString& tag, bool right,
                         bool deleteRight, void (TMain::*refresh)())
{
    // Returns false, with nothing changed, when the right is missing, the list has no row, or the
    // question is cancelled. Callers use the result to decide their own follow-up.
    if (!right || !hasRows(list) || !confirmed(question))
        return false;
    // With the delete right the row is removed for good, and the list is not read again here.
    if (deleteRight) {
        list->Delete();
        return true;
    }
    // The row is marked under its tag (agreement, agrpay or agrtax), and the cursor steps on
    // before the refresh. RefreshAgreements reads the current key before reading again and locates
    // it afterwards, so the cursor ends on the following row.
    DM1()->SoftDelete(*list, tag);
    list->Next();
    (this->*refresh)();
    return true;
}

// Only a holder of the delete right can restore, and only with a current row. No question is
// asked, and the list is not read again here.
void TMain::restoreRecord(Dataset* list, const QString& tag, bool deleteRight)
{
    if (deleteRight && hasRows(list))
        DM1()->Restore(*list, tag);
}

// A wrapper with no arguments, so that deleteRecord can take it as a void (TMain::*)() next to
// RefreshPayments and RefreshTaxInvoices.
void TMain::refreshAgreementList()
{
    RefreshAgreements(0);
}

// --- agreements ------------------------------------------------------------------------------

void TMain::mScoreDelClick()
{
    // The current row is read before deleteRecord so the question can name its Score_Num. An empty
    // list returns before any field is read.
    const Dataset* list = DM1()->QbAgreement;
    if (!hasRows(list))
        return;
    // The category counts hold soft-deleted agreements; one deleted for good leaves them.
    if (deleteRecord(DM1()->QbAgreement,
                     QStringLiteral("Ви впевнені, що бажаєте видалити рахунок номер - ") +
                         list->FieldByName(QStringLiteral("Score_Num")).AsString() +
                         QStringLiteral(" ?"),
                     QStringLiteral("agreement"), DM1()->RightAgreement, DM1()->RightDelAgreement,
                     &TMain::refreshAgreementList) &&
        DM1()->RightDelAgreement)
        BuildCategoryTree();
}

// The selected agreements, deleted or marked deleted in one step.
void TMain::N61Click()
{
    // Bulk delete acts only on the grid's selection. The marking and state commands instead fall
    // back to the current row when nothing is selected.
    TDM1& dm1 = *DM1();
    if (!dm1.RightAgreement)
        return;
    const QVariantList keys = DBGridAgreement->selectedKeys();
    if (keys.isEmpty()) {
        Dialogs::current().showMessage(QStringLiteral("Нет выбранных записей !"));
        return;
    }
    if (!confirmed(QStringLiteral("Вы уверены, что хотите удалить выбранные записи ?")))
        return;
    Dataset& list = *dm1.QbAgreement;
    const QString key = QStringLiteral("ID_Agreement");
    // Every delete or mark of the selection runs in one transaction, committed after the loop. A
    // key that Locate no longer finds in the list is skipped.
    Transaction transaction(dm1.connection());
    for (const QVariant& id : keys) {
        if (!list.Locate(key, id))
            continue;
        if (dm1.RightDelAgreement)
            list.Delete();
        else
            dm1.SoftDelete(list, QStringLiteral("agreement"));
    }
    transaction.commit();
    // After marking, the cursor steps on and the list is read again through its filters. After
    // deleting for good, only the category tree is rebuilt.
    if (!dm1.RightDelAgreement) {
        list.Next();
        RefreshAgreements(0);
    } else {
        BuildCategoryTree();
    }
}

void TMain::N74Click()
{
    // Restores the current agreement only, not the grid's selection.
    restoreRecord(DM1()->QbAgreement, QStringLiteral("agreement"), DM1()->RightDelAgreement);
}

// A copy of the current agreement with its plots and right holders, then
// opened in the editor.
void TMain::mScoreCopyClick()
{
    TDM1& dm1 = *DM1();
    if (!dm1.RightAgreement || !hasRows(dm1.QbAgreement))
        return;
    // CopyAgreement gets the current agreement's key. On false nothing more happens; otherwise the
    // tree is rebuilt and mScoreEditClick opens the editor.
    if (!dm1.CopyAgreement(
            dm1.QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger()))
        return;
    BuildCategoryTree(); // the counts take in the copy
    mScoreEditClick();
}

// Every agreement of the list gets the estimate collections its estimate
// sections use and it lacks.
void TMain::N58Click()
{
    TDM1& dm1 = *DM1();
    TDM4* dm4 = DM4();
    // Needs the add right, the fourth data module and a confirmation; any one of them missing
    // stops the command.
    if (!dm1.RightAgreement || !dm4 ||
        !confirmed(QStringLiteral("Відновити зв'язок з кошторисами ?")))
        return;
    Dataset& used = *dm4->QbCostSrv;
    Dataset& collections = *dm4->TbCostSrv;
    Dataset& list = *dm1.QbAgreement;
    used.Open();
    // The scope guard closes QbCostSrv on every way out of the method, exceptions included, so it
    // stays open only while this command runs.
    const auto closeUsed = qScopeGuard([&used] { used.Close(); });
    // For each agreement the outer loop stands on, the inner loop rereads QbCostSrv from its first
    // row.
    for (list.First(); !list.Eof(); list.Next()) {
        for (used.First(); !used.Eof(); used.Next()) {
            const QVariant service = used.FieldByName(QStringLiteral("ID_Service")).Value();
            // A service already in TbCostSrv is skipped, and only a missing one is appended with
            // its ID_Service and Name. A second run therefore adds no duplicates.
            if (collections.Locate(QStringLiteral("ID_Service"), service))
                continue;
            collections.Append();
            collections.FieldByName(QStringLiteral("ID_Service")).setValue(service);
            collections.FieldByName(QStringLiteral("Name"))
                .setValue(used.FieldByName(QStringLiteral("Name")).Value());
            collections.Post();
        }
    }
}

// The new-agreement wizard: the customer's kind first, then the quick form.
void TMain::sbAppendFirstClick()
{
    TDM1& dm1 = *DM1();
    if (!dm1.RightAgreement)
        return;
    // On an empty journal the plain new-agreement command runs instead of the wizard.
    if (dm1.QbAgreement->IsEmpty()) {
        mScoreNewClick();
    } else if (FormRegistry::hasName(QStringLiteral("TFirstAgreement"))) {
        // Hint carries the chooser's task in and its answer out. Cancel stops; 2 means a firm
        // customer; any other answer means a person.
        TSelExport& chooser = SelExport();
        chooser.Hint = QStringLiteral("SelectTypeUser");
        chooser.ShowModal();
        if (chooser.Hint != QLatin1String("Cancel")) {
            const bool firm = chooser.Hint == QLatin1String("2");
            // Cust_TypeUser is set to 3 for a firm and 1 for a person before the quick form opens.
            // fillFilterLists splits customers at the same boundary: above 2 are firms, below 3
            // are persons.
            dm1.QbAgreement->Append();
            dm1.QbAgreement->FieldByName(QStringLiteral("Cust_TypeUser"))
                .setAsInteger(firm ? 3 : 1);
            showEditor(QStringLiteral("TFirstAgreement"), QString());
        }
    }
    // This runs after the wizard whatever its outcome. When the executor firm box has no current
    // item (index -1), it is refilled and set to the saved firm, else to the current agreement's
    // firm.
    if (cbRegFirm->currentIndex() < 0) {
        fillRegFirm();
        if (dm1.FilterRegFirm == 0)
            dm1.FilterRegFirm = agreementRegFirm();
        cbRegFirm->setCurrentIndex(cbRegFirm->findText(firmName(dm1.FilterRegFirm)));
    }
}

// The rows a marking or state command acts on: the selected ones, else the current one.
void TMain::forTargetAgreements(const std::function<void(Dataset&)>& change)
{
    TDM1& dm1 = *DM1();
    Dataset& list = *dm1.QbAgreement;
    // With no selection, the current row's key is used, so the change reaches that one agreement.
    QVariantList keys = DBGridAgreement->selectedKeys();
    if (keys.isEmpty())
        keys.append(list.FieldByName(QStringLiteral("ID_Agreement")).Value());
    // Each target is located by key, edited, changed by the callback and posted, all in one
    // transaction committed at the end. Keys no longer in the list are skipped.
    Transaction transaction(dm1.connection());
    for (const QVariant& id : keys) {
        if (!list.Locate(QStringLiteral("ID_Agreement"), id))
            continue;
        list.Edit();
        change(list);
        list.Post();
    }
    transaction.commit();
}

void TMain::N36Click()
{
    if (!DM1()->RightAgreement || !hasRows(DM1()->QbAgreement))
        return;
    // The colour dialog is made on first use and kept as a member, so later calls reuse the same
    // dialog.
    if (!ColorDialog1) {
        ColorDialog1 = new QColorDialog(this);
        ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    }
    if (Dialogs::current().execModal(*ColorDialog1) != QDialog::Accepted)
        return;
    // JournalStyle::storedMark turns the chosen colour into the integer kept in the Color field.
    // Every target row gets the same value.
    const int mark = JournalStyle::storedMark(ColorDialog1->currentColor());
    forTargetAgreements(
        [mark](Dataset& row) { row.FieldByName(QStringLiteral("Color")).setAsInteger(mark); });
}

void TMain::N37Click()
{
    // Clearing Color leaves the field null on every target row, which removes the mark.
    if (DM1()->RightAgreement && hasRows(DM1()->QbAgreement))
        forTargetAgreements([](Dataset& row) { row.FieldByName(QStringLiteral("Color")).Clear(); });
}

void TMain::N62Click()
{
    TDM1& dm1 = *DM1();
    if (!dm1.RightAgreement)
        return;
    // The state list opens for selection before the rows are checked. An empty journal therefore
    // still shows the list but writes nothing.
    const TForm* states =
        FormRegistry::showByName(QStringLiteral("TListTypeAgrState"), QStringLiteral("Select"));
    // Only a form that reports Ok through Hint counts. The state written is the current row of
    // TbTypeAgrState when the form closes.
    if (!states || !hasRows(dm1.QbAgreement) || states->Hint != QLatin1String("Ok"))
        return;
    const QVariant state =
        DM2()->TbTypeAgrState->FieldByName(QStringLiteral("ID_TypeAgrState")).Value();
    forTargetAgreements([state](Dataset& row) {
        row.FieldByName(QStringLiteral("ID_TypeAgrState")).setValue(state);
    });
}

void TMain::N64Click()
{
    // Clears ID_TypeAgrState on the selected agreements, or on the current one when none is
    // selected.
    if (DM1()->RightAgreement && hasRows(DM1()->QbAgreement))
        forTargetAgreements(
            [](Dataset& row) { row.FieldByName(QStringLiteral("ID_TypeAgrState")).Clear(); });
}

// The wizard is offered to whoever may add agreements; on an empty journal
// it opens the agreement editor instead.
void TMain::mScoreClick()
{
    // Runs each time mScore or PopupAgreement is about to show. Both wizard items therefore follow
    // the current right and whether TFirstAgreement is registered.
    const bool offered =
        DM1()->RightAgreement && FormRegistry::hasName(QStringLiteral("TFirstAgreement"));
    command(QStringLiteral("mAppendFirst"))->setEnabled(offered);
    command(QStringLiteral("nAppendFirst"))->setEnabled(offered);
}

// --- payment orders ----------------------------------------------------------------------------

void TMain::nPaymentNewClick()
{
    // PaymentAgreement 0 means the order is not made from an agreement. Only
    // CreatePaymentFromAgreement sets it, and only while its editor is open.
    DM1()->PaymentAgreement = 0;
    openRecord(DM1()->QbPayment, QStringLiteral("TNewPayment"), true, DM1()->RightPayment);
}

void TMain::nPaymentEditClick()
{
    DM1()->PaymentAgreement = 0;
    openRecord(DM1()->QbPayment, QStringLiteral("TNewPayment"), false, DM1()->RightPayment);
}

void TMain::nPaymentDelClick()
{
    // The question names the order by its date and number, read from the current row before
    // anything changes.
    const Dataset* list = DM1()->QbPayment;
    if (!hasRows(list))
        return;
    deleteRecord(DM1()->QbPayment,
                 QStringLiteral("Ви впевнені, що бажаєте видалити платіжне доручення - ") +
                     text(list, "PaymentDate") + QStringLiteral(" № ") + text(list, "Number") +
                     QStringLiteral(" ?"),
                 QStringLiteral("agrpay"), DM1()->RightPayment, DM1()->RightDelPayment,
                 &TMain::RefreshPayments);
}

void TMain::N75Click()
{
    restoreRecord(DM1()->QbPayment, QStringLiteral("agrpay"), DM1()->RightDelPayment);
}

void TMain::DBGridPaymentDblClick()
{
    // A double click creates on an empty list and edits on one with rows. eventFilter also sends
    // clicks below the last row here.
    if (!DM1()->RightPayment)
        return;
    if (DM1()->QbPayment->IsEmpty())
        nPaymentNewClick();
    else
        nPaymentEditClick();
}

// A payment order for the current agreement: 0 from a bank account, 1 cash.
void TMain::CreatePaymentFromAgreement(int TypePayment)
{
    TDM1& dm1 = *DM1();
    Dataset& agreement = *dm1.QbAgreement;
    if (!dm1.RightPayment || !hasRows(&agreement) ||
        !FormRegistry::hasName(QStringLiteral("TNewPayment")))
        return;
    // An agreement not saved yet has no key to link to.
    if (agreement.State() == DatasetState::Insert) {
        Dialogs::current().messageDlg(
            QStringLiteral("Платіжне доручення створюється для збереженого договору. "
                           "Спочатку збережіть договір."),
            MsgType::Warning, mbOK);
        return;
    }
    const int id = agreement.FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
    // PaidSum totals what the agreement's orders already paid. When PaidInFull finds that this
    // covers Summ, the user must confirm one more order.
    const double paid = dm1.PaidSum(id);
    if (TDM1::PaidInFull(paid, agreement.FieldByName(QStringLiteral("Summ")).AsFloat()) &&
        !confirmed(QStringLiteral("Оплата даного рахунку вже виконано на суму ") +
                   Money::text(paid) + QStringLiteral(" грн. !\r\n") +
                   QStringLiteral("Створити платіжне доручення ?")))
        return;
    // The amount offered for editing reads back as itself on any workstation.
    const double real = agreement.FieldByName(QStringLiteral("Sum_Real")).AsFloat();
    // Sum_Real is offered when it is positive, else Sum_Full. For example, Sum_Real 0 and Sum_Full
    // 1200 offer 1200 as Money::editText writes it; a null field leaves the prompt empty.
    const Field& sum =
        agreement.FieldByName(real > 0 ? QStringLiteral("Sum_Real") : QStringLiteral("Sum_Full"));
    QString amount = sum.IsNull() ? QString() : Money::editText(sum.AsFloat());
    // A prompt with OK and Cancel: the one-line find prompt has no buttons.
    const QString caption = QStringLiteral("Сумма оплаты");
    // Cancel stops here, before any payment row is appended.
    if (!Dialogs::current().inputQuery(caption, caption, amount))
        return;

    Dataset& payment = *dm1.QbPayment;
    const auto set = [&payment](const char* name, const QVariant& value) {
        payment.FieldByName(QString::fromLatin1(name)).setValue(value);
    };
    const auto source = [&agreement](const char* name) {
        return agreement.FieldByName(QString::fromLatin1(name)).Value();
    };
    // The new order copies the agreement's customer kind, firm, person and name.
    payment.Append();
    set("ID_TypeUser", source("Cust_TypeUser"));
    set("ID_Firm", source("Cust_Firm"));
    set("ID_People", source("Cust_People"));
    set("Firm_Name", source("Cust_Name"));
    // A firm pays from the agreement's account, or else its current one.
    if (TDM1::IsFirmCustomer(source("Cust_TypeUser").toInt()) &&
        dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), source("Cust_Firm")) &&
        hasRows(dm1.TbBankScore)) {
        Dataset& accounts = *dm1.TbBankScore;
        // When Cust_BankScore is not found, TbBankScore stays on its current row, and that row's
        // bank and account are used.
        accounts.Locate(QStringLiteral("ID_BankScore"), source("Cust_BankScore"));
        set("ID_Bank", accounts.FieldByName(QStringLiteral("ID_Bank")).Value());
        set("ID_BankScore", text(&accounts, "ID_BankScore"));
    }
    set("Summ", TxtToFloat(amount, 0));
    set("Note", QStringLiteral("оплата згідно рахунку № ") +
                    agreement.FieldByName(QStringLiteral("Score_Num")).AsString() +
                    QStringLiteral(" від ") + text(&agreement, "Score_Date"));
    set("ID_TypePayment", TypePayment);
    // Only cash orders (type 1) are numbered here, from NextCashNumber; bank orders get no number
    // at this point.
    if (TypePayment == 1)
        set("Number", dm1.NextCashNumber());

    dm1.PaymentAgreement = id;
    // The guard puts PaymentAgreement back to 0 whenever the method returns, exceptions included,
    // so the key lives only while the editor runs.
    const auto forget = qScopeGuard([&dm1] { dm1.PaymentAgreement = 0; });
    const TForm* editor =
        FormRegistry::showByName(QStringLiteral("TNewPayment"), QStringLiteral("New"));
    // The editor's save links an order made here; one it linked elsewhere stays so.
    if (editor && editor->Hint == QLatin1String("Ok") && dm1.TbPaymentLnk->IsEmpty()) {
        // A link row to this agreement is added only when the editor reported Ok and left
        // TbPaymentLnk empty.
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(id);
        dm1.TbPaymentLnk->Post();
    }
}

void TMain::N72Click()
{
    // Type 0: an income order paid from a bank account.
    CreatePaymentFromAgreement(0);
}

void TMain::N73Click()
{
    // Type 1: an income order paid in cash, which gets its number from NextCashNumber.
    CreatePaymentFromAgreement(1);
}

// --- tax invoices ------------------------------------------------------------------------------

void TMain::nTaxBlankNewClick()
{
    openRecord(DM1()->QbTaxBlank, QStringLiteral("TNewTaxBlank"), true, DM1()->RightTaxBlank);
}

void TMain::nTaxBlankEditClick()
{
    openRecord(DM1()->QbTaxBlank, QStringLiteral("TNewTaxBlank"), false, DM1()->RightTaxBlank);
}

void TMain::nTaxBlankDelClick()
{
    // The question names the invoice by its print date and number, read before the delete.
    const Dataset* list = DM1()->QbTaxBlank;
    if (!hasRows(list))
        return;
    deleteRecord(DM1()->QbTaxBlank,
                 QStringLiteral("Ви впевнені, що бажаєте видалити податкову накладну - ") +
                     text(list, "DatePrint") + QStringLiteral(" № ") + text(list, "Number") +
                     QStringLiteral(" ?"),
                 QStringLiteral("agrtax"), DM1()->RightTaxBlank, DM1()->RightDelTaxBlank,
                 &TMain::RefreshTaxInvoices);
}

void TMain::N76Click()
{
    restoreRecord(DM1()->QbTaxBlank, QStringLiteral("agrtax"), DM1()->RightDelTaxBlank);
}

void TMain::DBGridTaxBlankDblClick()
{
    if (!DM1()->RightTaxBlank)
        return;
    // Mirrors the payment grid: create on an empty list, edit otherwise.
    if (DM1()->QbTaxBlank->IsEmpty())
        nTaxBlankNewClick();
    else
        nTaxBlankEditClick();
}

// A tax invoice for the current payment order, with its link, then edited.
void TMain::nCreateTaxblankClick()
{
    TDM1& dm1 = *DM1();
    Dataset& payment = *dm1.QbPayment;
    // Needs the right, a current payment order and a registered editor, then a confirmation that
    // names the order's number.
    if (!dm1.RightTaxBlank || !hasRows(&payment) ||
        !FormRegistry::hasName(QStringLiteral("TNewTaxBlank")) ||
        !confirmed(QStringLiteral("Ви впевнені, що бажаєте створити податкову накладну для "
                                  "платіжного доручення номер ") +
                   payment.FieldByName(QStringLiteral("Number")).AsString() + QStringLiteral(" ?")))
        return;
    const auto source = [&payment](const char* name) {
        return payment.FieldByName(QString::fromLatin1(name)).Value();
    };
    // The order's customer kind, firm, person, name and sum are passed under the Cust_ and Summ
    // field names, with ID_AgrPay as the link.
    dm1.CreateTaxInvoice({{QStringLiteral("Cust_TypeUser"), source("ID_TypeUser")},
                          {QStringLiteral("Cust_Firm"), source("ID_Firm")},
                          {QStringLiteral("Cust_People"), source("ID_People")},
                          {QStringLiteral("Cust_Name"), source("Firm_Name")},
                          {QStringLiteral("Summ"), source("Summ")}},
                         source("ID_AgrPay"));
    // The current tax-invoice row is put in edit state before the editor opens in Edit mode.
    dm1.QbTaxBlank->Edit();
    showEditor(QStringLiteral("TNewTaxBlank"), QStringLiteral("Edit"));
}

// --- menus -----------------------------------------------------------------------------------

// The commands of the three pages in their menus and the grids' pop-up menus.
void TMain::buildRecordMenus()
{
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption,
                             void (TMain::*handler)(), const QKeySequence& keys = {}) {
        // An action command() already knows is reused. Otherwise a new one is made and registered
        // in RightCommands under its name. Either way its text and shortcut are set and triggered
        // is connected.
        QAction* action = command(name);
        if (!action) {
            action = new QAction(this);
            action->setObjectName(name);
            RightCommands.insert(name, action);
        }
        action->setText(caption);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        menu->addAction(action);
        return action;
    };
    // Menu-bar items take the prefix m and pop-up items n. For example, mScoreDel and nScoreDel
    // both run mScoreDelClick.
    for (const auto& [menu, p] :
         {std::pair{mScore, QStringLiteral("m")}, std::pair{PopupAgreement, QStringLiteral("n")}}) {
        item(menu, p + QStringLiteral("ScoreDel"), QStringLiteral("Видалити"),
             &TMain::mScoreDelClick);
        menu->addSeparator();
        item(menu, p + QStringLiteral("ScoreCopy"), QStringLiteral("Дублювати"),
             &TMain::mScoreCopyClick);
        item(menu, p + QStringLiteral("AppendFirst"), QStringLiteral("Майстер створення"),
             &TMain::sbAppendFirstClick);
        // Before either menu shows, mScoreClick enables or disables the wizard items by right.
        connect(menu, &QMenu::aboutToShow, this, &TMain::mScoreClick);
    }
    PopupAgreement->addSeparator();
    item(PopupAgreement, QStringLiteral("N61"), QStringLiteral("Видалити обрані"),
         &TMain::N61Click);
    item(PopupAgreement, QStringLiteral("N74"), QStringLiteral("Скасувати видаллення"),
         &TMain::N74Click);
    item(PopupAgreement, QStringLiteral("N58"), QStringLiteral("Відновити кошториси"),
         &TMain::N58Click);
    PopupAgreement->addSeparator();
    // Ctrl+M and Alt+M also work while the grid has the focus, through bindShortcuts at the end.
    item(PopupAgreement, QStringLiteral("N36"), QStringLiteral("Маркування"), &TMain::N36Click,
         QKeySequence(Qt::CTRL | Qt::Key_M));
    item(PopupAgreement, QStringLiteral("N37"), QStringLiteral("Зняти маркування"),
         &TMain::N37Click, QKeySequence(Qt::ALT | Qt::Key_M));
    item(PopupAgreement, QStringLiteral("N62"), QStringLiteral("Присвоїти стан"), &TMain::N62Click);
    item(PopupAgreement, QStringLiteral("N64"), QStringLiteral("Очистити стан"), &TMain::N64Click);
    PopupAgreement->addSeparator();
    auto* payments = new QMenu(QStringLiteral("Платіжне доручення"), this);
    payments->setObjectName(QStringLiteral("nCreatePayment"));
    // Any action already registered as nCreatePayment is taken out and deleted. RightCommands then
    // holds the submenu's own action under that name.
    delete RightCommands.take(QStringLiteral("nCreatePayment"));
    RightCommands.insert(QStringLiteral("nCreatePayment"), payments->menuAction());
    item(payments, QStringLiteral("N72"), QStringLiteral("прибутковий (р/р)"), &TMain::N72Click);
    item(payments, QStringLiteral("N73"), QStringLiteral("прибутковий (готівка)"),
         &TMain::N73Click);
    PopupAgreement->addMenu(payments);

    const QList<QAction*> bar = menuBar()->actions();
    // Example: mScore at index 2 gives after 3, so mTaxBlank goes before bar[3] and mPayment
    // before mTaxBlank. When mScore is last, the null target appends them; when it is missing,
    // after is 0 and they go first.
    const int after = int(bar.indexOf(mScore->menuAction())) + 1;
    mPayment = new QMenu(QStringLiteral("Платіжні доручення"), this);
    mPayment->setObjectName(QStringLiteral("mPayment"));
    mTaxBlank = new QMenu(QStringLiteral("Податкові накладні"), this);
    mTaxBlank->setObjectName(QStringLiteral("mTaxBlank"));
    menuBar()->insertMenu(after < bar.size() ? bar.at(after) : nullptr, mTaxBlank);
    menuBar()->insertMenu(mTaxBlank->menuAction(), mPayment);
    PopupPayment = new QMenu(this);
    PopupPayment->setObjectName(QStringLiteral("PopupPayment"));
    PopupTaxBlank = new QMenu(this);
    PopupTaxBlank->setObjectName(QStringLiteral("PopupTaxBlank"));
    for (const auto& [menu, p] :
         {std::pair{mPayment, QStringLiteral("m")}, std::pair{PopupPayment, QStringLiteral("n")}}) {
        item(menu, p + QStringLiteral("PaymentNew"), QStringLiteral("Створити"),
             &TMain::nPaymentNewClick);
        item(menu, p + QStringLiteral("PaymentEdit"), QStringLiteral("Змінити"),
             &TMain::nPaymentEditClick);
        item(menu, p + QStringLiteral("PaymentDel"), QStringLiteral("Видалити"),
             &TMain::nPaymentDelClick);
    }
    item(PopupPayment, QStringLiteral("N75"), QStringLiteral("Скасувати видаллення"),
         &TMain::N75Click);
    PopupPayment->addSeparator();
    item(PopupPayment, QStringLiteral("nCreateTaxblank"), QStringLiteral("Податкова накладна"),
         &TMain::nCreateTaxblankClick, QKeySequence(Qt::CTRL | Qt::Key_T));
    for (const auto& [menu, p] : {std::pair{mTaxBlank, QStringLiteral("m")},
                                  std::pair{PopupTaxBlank, QStringLiteral("n")}}) {
        item(menu, p + QStringLiteral("TaxBlankNew"), QStringLiteral("Створити"),
             &TMain::nTaxBlankNewClick);
        item(menu, p + QStringLiteral("TaxBlankEdit"), QStringLiteral("Змінити"),
             &TMain::nTaxBlankEditClick);
        item(menu, p + QStringLiteral("TaxBlankDel"), QStringLiteral("Видалити"),
             &TMain::nTaxBlankDelClick);
    }
    item(PopupTaxBlank, QStringLiteral("N76"), QStringLiteral("Скасувати видаллення"),
         &TMain::N76Click);
    for (const auto& [grid, menu] :
         {std::pair{DBGridPayment, PopupPayment}, std::pair{DBGridTaxBlank, PopupTaxBlank}}) {
        // The click point comes in viewport coordinates and is mapped to the screen for popup. The
        // viewport's event filter sends double clicks to the create or edit handlers.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        grid->viewport()->installEventFilter(this);
    }
    // All three grids get their pop-up's shortcuts, including the agreement grid, whose menu is
    // built above.
    for (const auto& [grid, menu] :
         {std::pair{DBGridAgreement, PopupAgreement}, std::pair{DBGridPayment, PopupPayment},
          std::pair{DBGridTaxBlank, PopupTaxBlank}})
        bindShortcuts(grid, menu);
}

// --- the progress window of runs started from other forms ----------------------------------

bool TMain::ShowProgress(int position, int maximum)
{
    TGreed& greed = Greed();
    // Position 0 with the window hidden opens it, so a run must report 0 first. A later call that
    // finds the window hidden returns false, which tells the caller to stop.
    if (position == 0 && !greed.isVisible())
        greed.show();
    else if (!greed.isVisible())
        return false; // closed by the user
    // A run learns its measure after it opened the window (the rows of a file read).
    greed.PBar->setMaximum(std::max(maximum, 1));
    // max keeps the range at least 1; for example, a maximum of 0 becomes 1.
    greed.setPosition(position);
    greed.showPosition();
    // processEvents lets the window repaint and lets a close by the user take effect before
    // isVisible is read for the result.
    QApplication::processEvents();
    return greed.isVisible();
}

void TMain::CloseProgress()
{
    // Closing hides the window, so the next ShowProgress call with a nonzero position returns
    // false until one with position 0 opens it again.
    Greed().close();
}
