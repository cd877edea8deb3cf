#pragma once

#include "platform/db/Transaction.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class Dataset;
class TDM1;

// An import run on the journal module. Its units are written inside a
// batch transaction that checkpoint() commits (a few times a second) and the
// end of the run commits; each unit is a savepoint of the batch, so a failed
// unit goes back whole while the units before it are kept, and a commit to
// disk is paid per batch rather than per unit. While it runs, the people and
// firm lists are re-read once at its end rather than after every post, and
// the invoice numbers in the database are read once at its start. The lists
// that follow the journal's agreement and that the import does not write are
// closed for the run (they would read again at every row) and opened again
// at its end.
class ImportRun
{
public:
    // `writes`: the datasets following the agreement that the import fills.
    ImportRun(TDM1& dm1, const QList<Dataset*>& writes);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Commits the units written so far and lets other workstations write.
    void checkpoint();
    // Whether the database (or this run) has an agreement of that invoice
    // number, letter case ignored; the number is then taken by this run.
    bool numberTaken(const QString& scoreNum) const;
    void takeNumber(const QString& scoreNum);

private:
    TDM1& m_dm1;
    QSet<QString> m_numbers; // lower-case invoice numbers
    QList<QPointer<Dataset>> m_closed;
    std::optional<Transaction> m_batch;
};

// One unit of an import (an agreement with its customer, plot, right holder
// and what else it brings) as one transaction: it is written whole or not
// at all. Unless committed, the end of the unit cancels what the datasets it
// touched hold pending, rolls the transaction back and reads those datasets
// again, so no row of the failed unit stays in them; the journal list goes
// back to the agreement it stood on.
class ImportUnit
{
public:
    ImportUnit(TDM1& dm1, QList<Dataset*> touched);
    ~ImportUnit();
    ImportUnit(const ImportUnit&) = delete;
    ImportUnit& operator=(const ImportUnit&) = delete;

    void commit();

private:
    void undo();

    TDM1& m_dm1;
    QList<QPointer<Dataset>> m_touched;
    QVariant m_agreement; // the journal's current agreement at the start
    std::optional<Transaction> m_transaction;
};
