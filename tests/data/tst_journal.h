// The journal data module's test class and the helpers its files share; the
// tests live in tst_journal*.cpp by subject.
#pragma once

#include "JournalFixture.h"
#include "support/HeldTransaction.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "common/NameDeclension.h"
#include "common/NumberTemplates.h"
#include "data/AgreementDetails.h"
#include "data/ImportUnit.h"
#include "data/VatRate.h"

#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

#include <libpq-fe.h>

#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <optional>
#include <set>

// Reads one field from every row, walking the dataset from First() to Eof(). This leaves the
// cursor past the last row, so a caller that then reads the current record must move it back, as
// calculatedFields does with First(). An empty dataset gives an empty list.
inline QStringList column(Dataset& d, const QString& field)
{
    QStringList values;
    for (d.First(); !d.Eof(); d.Next())
        values.append(d.FieldByName(field).AsString());
    return values;
}

// Posts a new agreement through the journal list with the given values.
inline void postAgreement(TDM1& dm1, const QList<QPair<QString, QVariant>>& values = {})
{
    // Append() must come first. It starts the new record and fills in its defaults, as
    // firstAgreement checks. The values below override those defaults before Post() saves the
    // record.
    dm1.QbAgreement->Append();
    // Values are set in list order, so a field named twice keeps its last value. With the default
    // empty list the record is posted with its defaults alone, as editKeepsNumbers does.
    for (const auto& [field, value] : values)
        dm1.QbAgreement->FieldByName(field).setValue(value);
    dm1.QbAgreement->Post();
}

// Reads only the current record, as text. Unlike column(), it leaves the cursor where it is, so it
// is used right after a Post() to read what the post decided.
inline QString field(Dataset& d, const QString& name)
{
    return d.FieldByName(name).AsString();
}

// QtTest runs each private slot below as a test. A slot whose name ends in _data fills the rows
// that the slot of the same name reads with QFETCH, and that slot runs once for each row.
class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once, after the last test of the class has finished, so
    // JournalTemplate::drop() runs after every test's fixture is gone.
    void cleanupTestCase() { JournalTemplate::drop(); }

    // start-up and rights
    void rights_data();
    void rights();
    void eachRightAlone_data();
    void eachRightAlone();
    void unreadableRightsStopTheStart();
    void missingRightCodesAreAdded();
    void rightCodesNamed();
    void startOpensTablesAndReadsState();
    void wholeTableCursorsReadOnFirstUse_data();
    void wholeTableCursorsReadOnFirstUse();
    void missingTablesAndColumnsAreAdded();
    void pageQueries_data();
    void pageQueries();
    void pageQueryCommentKeepsTheOrder_data();
    void pageQueryCommentKeepsTheOrder();
    void newestAgreementFoundAlongItsIndex();
    void widenedColumnsKeepTheirCollation();
    void loginNotOwningTheTablesStarts();
    void serverWithoutIcuSaysSoAndSearches();
    void softDeletedRowsHidden_data();
    void softDeletedRowsHidden();
    void olderDatabasesTrueBitsAreFound();
    void olderProgramsPageTextReadsItsDates_data();
    void olderProgramsPageTextReadsItsDates();
    void otherProgramsDatesFallInTheirPeriod();
    void otherProgramsWritesBetweenStartsAreStored();
    void unsafeListTextRefused();
    void referenceSourcesAndOrders();

    // agreements
    void firstAgreement_data();
    // firstAgreement_data's rows differ only in the numbering switches, so this test runs three
    // times with the same expected results.
    void firstAgreement();
    void invoiceNumbering_data();
    void invoiceNumbering();
    void failedNumberingAbortsPost();
    void registrationNumberPerFirm();
    void barcodeBlock_data();
    void barcodeBlock();
    void editKeepsNumbers();
    void calculatedFields();
    void concurrentNumbering_data();
    void concurrentNumbering();
    void firstNumbersDecidedAtPost();
    void emptyListContinuesNumbers_data();
    void emptyListContinuesNumbers();
    void failedNumberingQueryShowsIt();
    void barcodeIsUnique();
    void buttonNumberConfirmedAfterAnOpenSave();
    void numbersOfAFirmComeFromItsOwnAgreements_data();
    void numbersOfAFirmComeFromItsOwnAgreements();
    void taxInvoiceFirstNumberConfirmedAtPost();
    void classifierKeyAfterAnOpenSave();
    void deleteForGood();
    void failedCascadeLeavesEverything();

    // payments and tax invoices
    void paymentLink_data();
    void paymentLink();
    void paymentInAnHourClocksSkipped();
    void paidStateInWholeKopecks_data();
    void paidStateInWholeKopecks();
    void paidSumTotalsTheLinks();
    void paymentLinkedToTwoAgreements();
    void totalCommitsWithTheLinkChange_data();
    void totalCommitsWithTheLinkChange();
    void linksChangedOnTwoWorkstationsKeepTheirTotals_data();
    void linksChangedOnTwoWorkstationsKeepTheirTotals();
    void deletingPaymentClearsAgreements();
    void taxInvoiceKeepsItsRate_data();
    void taxInvoiceKeepsItsRate();
    void rateHeldInStoredAmounts_data();
    void rateHeldInStoredAmounts();
    void taxInvoiceNumbers();
    void taxInvoiceWithoutPredecessorFails();
    void linkDisplayFields_data();
    void linkDisplayFields();

    // audit
    void agreementAudit_data();
    void agreementAudit();
    void paymentStampOnlyWritesNothing();
    void auditCommitsWithTheRow_data();
    void auditCommitsWithTheRow();
    void softDeleteAndRestoreRows();
    void printTagChangeWritesNothing();
    void printMarkLeavesTheRecordBeingEdited();
    void longNoteIsCut();
    void importLogRowIsTheListsOwn_data();
    void importLogRowIsTheListsOwn();
    void taskAudit();

    // services
    void findOrAddPeople_data();
    void findOrAddPeople();
    void findOrAddFirm_data();
    void findOrAddFirm();
    void longTextsFoundAsStored_data();
    void longTextsFoundAsStored();
    void seekLike_data();
    void seekLike();
    void treeBranchIds_data();
    void treeBranchIds();
    void detailRules();
    void customerDefaults_data();
    void customerDefaults();
    void firmDeleteCascades();
    void staffListedByHiringDateEmptyFirst();

    // report access
    void reportPaths_data();
    void reportPaths();
    void emptyFieldValue_data();
    void emptyFieldValue();
    // A slot without a _data companion, like this one, runs exactly once.
    void reportOperations();
};
