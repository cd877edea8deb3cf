#pragma once

#include "platform/db/Transaction.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Connection;
class Dataset;
class Field;
class TDM1;

// Sets an imported text as it stands; a text longer than the field holds is
// refused (AppError naming the value and the field) rather than cut.
void SetImportedText(Field& field, const QString& text);

// An import run on the journal module. Its units are written inside a
// batch transaction that checkpoint() commits (a few times a second) and the
// end of the run commits; each unit is a savepoint of the batch, so a failed
// unit goes back whole while the units before it are kept, and a commit to
// disk is paid per batch rather than per unit. Every batch holds the import
// lock, which every workstation's import takes (SQLite: the write lock of the
// batch; PostgreSQL: an advisory lock until the batch commits), so two runs of
// the same file write one after the other and each unit sees what the other
// run committed: the invoice numbers of agreements added since it last looked,
// and the people and firm lists, read again when another workstation added to
// them. The lists that follow the journal's agreement and that the import does
// not write are closed for the run (they would read again at every row) and
// opened again at its end. The run keeps the account the user reads at its
// end: units imported, skipped as already present, refused with the reason.
class ImportRun
{
public:
    // `writes`: the datasets following the agreement that the import fills.
    ImportRun(TDM1& dm1, const QList<Dataset*>& writes);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // The import lock, inside a write transaction of the connection.
    static void lock(Connection& connection);
    // Commits the units written so far and lets other workstations write.
    void checkpoint();
    // Commits the units written; the run writes no more.
    void finish();
    // Whether an agreement of the executor firm (0: none) that is not deleted
    // has that invoice number, letter case and outer blanks ignored, in the
    // database or in this run. An empty number is never taken.
    bool numberTaken(int firm, const QString& scoreNum);
    void takeNumber(int firm, const QString& scoreNum);

    // A unit begins (under the import lock): the people and firm lists are
    // read again when another workstation has added to them since.
    void beginUnit();
    // A unit is about to commit: what the lists now hold is this run's own.
    void endUnit();

    // The account of the run. `unit` names the row or the agreement.
    void imported() { ++m_imported; }
    void skipped(const QString& unit) { m_skipped.append(unit); }
    void refused(const QString& unit, const QString& reason);
    int importedCount() const { return m_imported; }
    const QStringList& skippedUnits() const { return m_skipped; }
    const QStringList& refusedUnits() const { return m_refused; }
    // "Імпортовано: …", then the skipped and the refused units, each named.
    QString summary() const;

private:
    void readNewNumbers();
    qint64 largestKey(const QString& table, const QString& key);

    TDM1& m_dm1;
    QHash<int, QSet<QString>> m_numbers; // executor firm -> lower-case invoice numbers
    qint64 m_seenAgreement = 0;          // the largest agreement key read so far
    qint64 m_seenPeople = 0, m_seenFirm = 0;
    QList<QPointer<Dataset>> m_closed;
    std::optional<Transaction> m_batch;
    int m_imported = 0;
    QStringList m_skipped, m_refused;
};

// One unit of an import (an agreement with its customer, plot, right holder
// and what else it brings) as one transaction: it is written whole or not
// at all. Unless committed, the end of the unit rolls the transaction back,
// which leaves no row of the failed unit in the lists (Dataset), and the
// journal list goes back to the agreement it stood on.
class ImportUnit
{
public:
    explicit ImportUnit(TDM1& dm1);
    ~ImportUnit();
    ImportUnit(const ImportUnit&) = delete;
    ImportUnit& operator=(const ImportUnit&) = delete;

    void commit();
    // Ends a unit that wrote nothing: the transaction goes back, and the
    // journal list stays where the unit left it.
    void discard();

private:
    void undo();

    TDM1& m_dm1;
    QVariant m_agreement; // the journal's current agreement at the start
    std::optional<Transaction> m_transaction;
};
