#pragma once

#include "platform/db/Transaction.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>

class Dataset;
class TDM1;

// Marks an import run on the journal module: the people and firm lists are
// re-read once when it ends rather than after every post.
class ImportRun
{
public:
    explicit ImportRun(TDM1& dm1);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

private:
    TDM1& m_dm1;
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
