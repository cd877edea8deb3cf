// The journal's record commands, payment orders made from agreements, tax
// invoices made from payment orders, and the two document editors, driven
// through the main window as the user drives them, on every engine. The test
// class and the helpers its files share; the tests live in tst_commands*.cpp
// by subject.
#pragma once

#include "AgreementFixture.h"
#include "shell/MainWindowFixture.h"

#include "agreements/EdAgreement.h"
#include "agreements/EdPayment.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "agreements/FSeekScore.h"
#include "common/NumberTemplates.h"
#include "common/StringSettings.h"
#include "data/JournalSearch.h"
#include "data/SettingsKeys.h"
#include "directories/EdForAll.h"
#include "platform/text/Money.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbMemo.h"
#include "shell/AgrTreeView.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace AgreementTest;

// The forms of other parts of the program these commands open.
inline void registerForms()
{
    // Registers the agreement forms first, then the names the journal's commands open from other
    // parts of the program, so that opening any of them by name finds a form.
    registerAgreementForms();
    // The one-line find prompt is there, as in the program: the payment's
    // amount is still asked in a prompt with OK and Cancel.
    FormRegistry::registerName<TNewForAll>(QStringLiteral("TNewForAll"));
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TListPeople"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TListBank"));
    FormRegistry::registerName<StandIn<20>>(QStringLiteral("TListTypeAgrState"));
    FormRegistry::registerName<StandIn<21>>(QStringLiteral("TListEvent"));
}

// Turns steps written against a concrete editor type into the QDialog callback that DialogScript's
// modal takes. The dialog is cast to Form without a check, so it must really be that form. The
// callback returns the editor's result() after the steps have run, so the steps decide how the
// editor ended.
template <class Form> std::function<int(QDialog&)> drive(std::function<void(Form&)> steps)
{
    return [steps](QDialog& form) {
        auto& editor = static_cast<Form&>(form);
        steps(editor);
        return editor.result();
    };
}

// A journal of agreements of one executor with a firm customer that has an account.
struct Journal
{
    // The executor's office: its firm is the Reg_Firm of every agreement added here, and its bank
    // holds the customer's account.
    Office office;
    // Keys of the customer firm, its bank account and the first agreement. All are 0 until seed
    // runs, and addAgreement and addPayment read customer and account, so seed must come first.
    int customer = 0;
    int account = 0;
    int agreement = 0;

    // Seeds the office, the customer firm with its code, an account at the office's bank, and
    // agreement 5/2 for sum. The tests locate rows by that number.
    void seed(JournalFixture& f, double sum = 1000)
    {
        office.seed(f);
        customer = f.addFirm(QStringLiteral("ТОВ \"Замовник\""), QStringLiteral("40400400"));
        account = f.insert(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                                          "VALUES (?, ?, ?)"),
                           {customer, office.bank, QStringLiteral("26009000222")},
                           QStringLiteral("ID_BankScore"));
        agreement = addAgreement(f, QStringLiteral("5/2"), sum);
    }

    // Adds an agreement of the office to the firm customer, dated 1 March 2024 with Termin 10, and
    // returns its key. The customer type is the literal 3, the same value addPayment writes as
    // ID_TypeUser.
    int addAgreement(JournalFixture& f, const QString& number, double sum)
    {
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Score_Date, Sum_Full, "
                           "Cust_TypeUser, Cust_Firm, Cust_Name, Cust_BankScore, Termin) VALUES "
                           "(?, ?, ?, ?, 3, ?, ?, ?, 10)"),
            {office.firm, number, QDateTime(QDate(2024, 3, 1), QTime()), sum, customer,
             QStringLiteral("ТОВ \"Замовник\""), account},
            QStringLiteral("ID_Agreement"));
    }

    // Adds a payment order from the customer dated 5 March 2024 and returns its key. A null number
    // is stored as a typed null string. An order that is not deleted gets a null fDelete rather
    // than 0, which is what the tests' fDelete IS NULL checks expect.
    int addPayment(JournalFixture& f, double sum, int typePayment, const QVariant& number,
                   int linkedTo = 0, bool deleted = false)
    {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, ID_TypePayment, "
                           "ID_TypeUser, ID_Firm, Firm_Name, fDelete) VALUES (?, ?, ?, ?, 3, ?, "
                           "?, ?)"),
            {QDateTime(QDate(2024, 3, 5), QTime()),
             number.isNull() ? QVariant(QMetaType(QMetaType::QString)) : number, sum, typePayment,
             customer, QStringLiteral("ТОВ \"Замовник\""), deleted ? QVariant(1) : nullInt()},
            QStringLiteral("ID_AgrPay"));
        // Only a positive agreement key links the order; with the default 0 the order belongs to
        // no agreement.
        if (linkedTo > 0)
            f.db->exec(
                QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                {id, linkedTo});
        return id;
    }
};

// A column of the row keyed ID_<table> = id, as the table holds it.
inline QVariant storedValue(JournalFixture& f, const char* table, const char* column, int id)
{
    // The table name fills both the FROM and the ID_ key, so storedValue(f, "AgrPay", "Summ", id)
    // reads Summ from AgrPay where ID_AgrPay = id. Both names go into the SQL text as given; only
    // id is bound.
    return f.value(QStringLiteral("SELECT %2 FROM %1 WHERE ID_%1 = ?")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                   {id});
}

// Page 1 is the payment orders and page 2 the tax invoices, each reloaded after the switch. Any
// other page, the agreements, is switched to without a reload.
inline void showPage(Window& w, int page)
{
    w->PageControl1->setCurrentIndex(page);
    if (page == 1)
        w->RefreshPayments();
    else if (page == 2)
        w->RefreshTaxInvoices();
}

// One test class for all the command tests. Each *_data slot feeds the test of the same name.
class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    // The form names are registered once, before any test opens a form. The JournalTemplate is
    // dropped after the last test.
    void initTestCase() { registerForms(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void paymentFromAgreement();
    void paymentFromAgreementAsksWhenPaid();
    void paymentFromAgreementPaidToTheKopeck();
    void paymentNotLinkedStaysInTheEditor();
    void paymentFromUnsavedAgreement();
    void paymentDeletedInTheEditorLeavesItsEdits_data();
    void paymentDeletedInTheEditorLeavesItsEdits();
    void taxInvoiceLinksLeaveItsEdits_data();
    void taxInvoiceLinksLeaveItsEdits();
    void cashNumbers_data();
    void cashNumbers();
    void paymentPageOrderIsNotLinked();
    void paymentEditorChecks();
    void paymentBankCode_data();
    void paymentBankCode();
    void cashOrderNamesThePayerInTheGenitive_data();
    void cashOrderNamesThePayerInTheGenitive();
    void cashOrderStatesWhatItPays_data();
    void cashOrderStatesWhatItPays();
    void paymentLinkEditor();
    void dueDateFromAPaymentNeedsATerm_data();
    void dueDateFromAPaymentNeedsATerm();
    void taxInvoiceFromPayment();
    void taxInvoiceTotalFollowsLinks();
    void taxInvoiceShowsRenumberedPayment();
    void taxInvoiceEditorChecks();
    void deleteAndRestore_data();
    void deleteAndRestore();
    void paymentDeletedForGoodLeavesNoTaxInvoiceLink_data();
    void paymentDeletedForGoodLeavesNoTaxInvoiceLink();
    void deleteSelected();
    void copyAgreement();
    void markAndState();
    void refusedWithoutRight();
    void popupShortcutsFromTheirGrid();
    void searchByCriterion_data();
    void searchByCriterion();
    void searchStepsWithF3();
};
