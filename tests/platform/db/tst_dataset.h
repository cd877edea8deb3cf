// The dataset's test class; the tests live in tst_dataset.cpp and
// tst_dataset_posting.cpp by subject.
#pragma once

#include "DbFixture.h"

#include "platform/text/WallClock.h"

#include <QSignalSpy>

// Q_OBJECT makes moc register the private slots, and Qt Test runs each of them as a test function
// in the order they are declared.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void navigationAndBofEof();
    void emptyDataset();
    void fieldsByNameAndPosition();
    void queryFieldsTakeCanonicalNames();
    void fieldsOfAWideRowFoundInAnyOrder();
    void valuesAndConversions();
    // A slot whose name ends in _data fills the rows for the slot of the same name without that
    // suffix, and Qt Test runs that slot once for each row.
    void displayText_data();
    void displayText();
    void eventOrder_data();
    void eventOrder();
    void beforeHandlerAborts_data();
    void beforeHandlerAborts();
    void implicitPostOnMove_data();
    void implicitPostOnMove();
    void untouchedInsertIsDroppedOnMoveAndCloseCancels();
    void pendingInsertNotCounted();
    void insertPositionAndIdentityReadBack();
    void manyInsertsOfDifferingFields();
    void fieldsAndParametersFollowTheText();
    void failedPostKeepsUserValuesAndWritesNothing();
    void failedPostRestoresWhatBeforePostAssigned_data();
    void failedPostRestoresWhatBeforePostAssigned();
    void takeWrittenValuesLeavesTheRowsStateAlone_data();
    void takeWrittenValuesLeavesTheRowsStateAlone();
    void afterWriteSharesTheWriteTransaction_data();
    void afterWriteSharesTheWriteTransaction();
    void requiredFieldRefused();
    void valuesAreBoundNeverSpliced();
    void readOnlyDatasetAndFields();
    void deleteMovesToNextAndCascadeEmpties();
    void calculatedFields();
    void recalculateFieldsWithoutReading();
    void bookmarks();
    void refreshKeepsRowAndSnapshotIsStatic();
    void orderingByNamedIndex();
    void changingOrderKeepsCurrentRow();
    void dataSourceSignals();
    void disableControlsHoldsNotifications();
    void updatableQueryWithParameters();
    void execSqlBindsParameters();
};
