// The agreement editor driven offscreen: opening, the save with its checks
// and the rows it writes, the discount, VAT and advance, and the numbering
// buttons, on every engine. The test class and the helpers its files share;
// the tests live in tst_agreement*.cpp by subject.
#pragma once

#include "AgreementFixture.h"

#include "support/CommitGate.h"
#include "support/HolderProcess.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"

#include "common/NameDeclension.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbText.h"

#include <QLabel>

#include <QScopeGuard>
#include <QSqlQuery>

using namespace AgreementTest;

inline QString text(const QVariant& value)
{
    return JournalFixture::text(value);
}

// Counts of the rows a save may write, table by table.
inline QStringList rowCounts(JournalFixture& f)
{
    QStringList counts;
    for (const char* table :
         {"Agreement", "People", "Firm", "Working", "Bank", "BankScore", "TypeAgreement",
          "TypeAgrState", "TypeWork", "TypeWorking", "TypeActivity", "EventEdit"})
        counts.append(QStringLiteral("%1 %2")
                          .arg(QString::fromLatin1(table))
                          .arg(f.count(QString::fromLatin1(table))));
    return counts;
}

inline QVariant agreementValue(JournalFixture& f, const QString& column, int id = 0)
{
    return id > 0
               ? f.value(
                     QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?").arg(column),
                     {id})
               : f.value(QStringLiteral("SELECT %1 FROM Agreement ORDER BY ID_Agreement DESC")
                             .arg(column));
}

// An agreement of the office's firm as an earlier run left it.
inline int addAgreement(JournalFixture& f, const Office& office, const QVariantMap& columns = {})
{
    QStringList names{QStringLiteral("Reg_Firm")};
    QVariantList values{office.firm};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key());
        values.append(it.value());
    }
    QStringList marks(names.size(), QStringLiteral("?"));
    return f.insert(QStringLiteral("INSERT INTO Agreement (%1) VALUES (%2)")
                        .arg(names.join(u','), marks.join(u',')),
                    values, QStringLiteral("ID_Agreement"));
}

// The office's agreement with these columns, the journal started on it.
inline int startOnAgreement(JournalFixture& f, Office& office, const QVariantMap& columns)
{
    office.seed(f);
    const int id = addAgreement(f, office, columns);
    f.start();
    if (!f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id))
        qFatal("the agreement just added is not in the journal");
    return id;
}

inline QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

// Sets a sum as the user types it into its box.
inline void typeSum(DbEdit* box, const QString& sum)
{
    retype(box, sum);
}

class TestAgreement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void newAgreementForAPerson();
    void newAgreementForAFirm();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void failedSaveLeavesNothingBehind();
    void editShowsAndSavesTheRecord();
    void cancelKeepsTheRecord();
    void personRules_data();
    void personRules();
    void firmRules_data();
    void firmRules();
    void typedBankAccount_data();
    void typedBankAccount();
    void accountsOfAnOlderCatalogueHoldAnIban();
    void classifiersTakeNewNames();
    void paidAndComplete_data();
    void paidAndComplete();
    void handoverDateFromThePayment();
    void discountAndVat_data();
    void discountAndVat();
    void footerShowsAmounts();
    void amountsSavedToTheKopeck_data();
    void amountsSavedToTheKopeck();
    void advanceShare();
    void numbersByKey();
    void numbersByKind_data();
    void numbersByKind();
    void filledNumbersStay();
    void registrationNumber_data();
    void registrationNumber();
    void twoWorkstationsPressAtOnce();
    void saveWaitsForAnotherWorkstation();
    void saveAfterTheServerDroppedTheConnection();
    void saveWithUnknownOutcomeIsNotRepeated();
    void valuesWrittenWhileOpenStay_data();
    void valuesWrittenWhileOpenStay();
    void printMarkUnreadableLeavesTheEditorAlone();
    void customerAddedAfterStartIsNotDuplicated_data();
    void customerAddedAfterStartIsNotDuplicated();
};
