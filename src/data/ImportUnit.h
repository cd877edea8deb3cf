#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Connection;
class Dataset;
class AppError;
class Field;
class TDM1;

// An import run on the journal module. Its units are written inside a
// batch transaction that commit() ends (a few times a second, and at the
// end of the run) and the next unit begins again, so a commit to disk is
// paid per batch rather than per unit. A batch is written first without a
// savepoint per unit: a unit refused before it wrote anything simply goes;
// one that fails after writing sends the batch back, and the batch is
// written again with each unit a savepoint of its own, so that the failed
// unit goes back whole while the others are kept.
// Between batches no transaction is open, so the windows may take the
// user's keys then. Every batch holds the import lock, which every
// workstation's import takes (SQLite: the write lock of the batch;
// PostgreSQL: an advisory lock until the batch commits), so two runs of the
// same file write one after the other and each unit sees what the other run
// committed: the invoice numbers of agreements added since it last looked,
// and the people and firm lists, read again when another workstation added
// to them. The lists that follow the journal's agreement and that the
// import does not write are closed for the run (they would read again at
// every row) and opened again at its end, or when the run cannot start;
// with the server away then, each is open holding no row and reads at its
// next use (TDM1::ReopenListsLeftClosed).
//
// A batch the server breaks off (a statement cancelled or timed out, the
// connection lost, the wait for another workstation's write refused) goes
// back whole and is written once more from its first unit; broken off
// again, the run stops and says in words how far it came. A batch whose
// commit reached the server with its outcome unknown is not written again:
// the run stops, counts what is known and says which units are in doubt.
// The run keeps the account the user reads at its end: units imported,
// skipped as already present, refused with the reason.
class ImportRun
{
public:
    // How a run reads its file: `next` writes the next unit and says whether
    // there was one; `current` names the unit in hand; `place` gives the way
    // back to where the file stands now; `atEnd` says whether the file holds
    // nothing more for `next` to read.
    struct Source
    {
        std::function<bool()> next;
        std::function<QString()> current;
        std::function<std::function<void()>()> place;
        std::function<bool()> atEnd;
    };

    // `writes`: the datasets following the agreement that the import fills.
    ImportRun(TDM1& dm1, const QList<Dataset*>& writes);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // The import lock, inside a write transaction of the connection.
    static void lock(Connection& connection);

    // Writes the next unit of the file; false at its end or when the run has
    // stopped. A unit refused for its own fault goes into the account and
    // the run goes on; a batch broken off is handled as said above.
    bool step(const Source& source);
    // Commits the units written so far and lets other workstations write.
    // False when the commit was broken off and the file went back to the
    // batch's first unit, to write it again.
    bool commit(const Source& source);
    // Commits what was written; the run writes no more.
    void finish();
    // The user stopped the run: what was written is committed, and the
    // account says where the run stopped.
    void stopByUser(const Source& source);
    // Whether the server broke the run off for good (the summary says where).
    bool stopped() const { return !m_stopped.isEmpty(); }

    // The batch transaction a unit begins in (opened under the import lock
    // when none is open).
    void openBatch();

    // Whether an agreement of the executor firm (0: none) that is not deleted
    // has that invoice number, letter case and outer blanks ignored, or any
    // agreement not deleted holds that import key (the unit's own key in its
    // source, kept with the agreement an import writes, whatever executor it
    // had then or was given since), in the database or in this run: a unit
    // found so was imported before, by this run or an earlier one. An empty
    // number or key finds nothing.
    bool alreadyImported(int firm, const QString& scoreNum, const QString& importKey = QString());
    // The unit just written holds them from now on; `given`, the numbers the
    // journal gave it (givenNumbers), names it when a rerun passes it over.
    void noteImported(int firm, const QString& scoreNum, const QString& importKey = QString(),
                      const QString& given = QString());
    // The numbers the journal holds the agreement of that import key under,
    // in words (as givenNumbers gives them); empty when none is known.
    QString importedAs(const QString& importKey) const { return m_keys.value(importKey).given; }
    // An import key the run knows of, with its agreement's executor firm,
    // invoice number (as the run compares them) and numbers in words.
    struct KnownKey
    {
        QString given;
        int firm = 0;
        QString number;
    };
    // nullptr when no agreement holds the key.
    const KnownKey* knownKey(const QString& importKey) const;
    // The rule by which the run passes a unit over, in words; the account
    // states it with the units passed over.
    void setSkipRule(const QString& rule) { m_skipRule = rule; }
    // A unit without an invoice number written without the key that would
    // recognise it on a rerun (`why`, in words): the account says how many.
    void importedUnrecognisable(const QString& why)
    {
        ++m_account.unrecognisable;
        m_unrecognisableWhy = why;
    }

    // What the journal's numbering read in the batch in hand, and the staff
    // links the batch has seen or made, by their key: read once per batch
    // under the import lock (no other workstation imports meanwhile) and
    // followed from there as the batch writes. A unit that goes back
    // restores what it found (ImportUnit).
    std::optional<QVariant> remembered(const QString& key) const;
    void remember(const QString& key, const QVariant& value);
    // Remembers `value` under `key` only when something is remembered there
    // already (the batch has read it): one look-up for both.
    void rememberIfKnown(const QString& key, const QVariant& value);
    // Where a unit starts, and back there: what was remembered since is
    // undone change by change (a copy of the whole would cost a batch's
    // size at every unit).
    qsizetype rememberMark() const { return m_rememberLog.size(); }
    void forgetSince(qsizetype mark);

    // The account of the run. `unit` names the row or the agreement.
    void imported() { ++m_account.imported; }
    void skipped(const QString& unit) { m_account.skipped.append(unit); }
    void refused(const QString& unit, const QString& reason);
    // A unit imported with something of its file left out or read with damage.
    void noted(const QString& unit, const QString& note);
    void refused(const QString& unit, const AppError& error);
    int importedCount() const { return m_account.imported; }
    const QStringList& skippedUnits() const { return m_account.skipped; }
    const QStringList& refusedUnits() const { return m_account.refused; }
    const QStringList& notedUnits() const { return m_account.noted; }
    // How the account names a unit of a file: by its place there ("угода 5")
    // and the invoice number the file gives it; one without a number, by
    // the numbers the journal gave it (`given`, empty until it is written).
    static QString unitName(const QString& place, const QString& number, const QString& given);
    // The numbers the journal gave an agreement just posted, as unitName takes them.
    static QString givenNumbers(Dataset& agreement);
    static QString givenNumbers(const QString& scoreNum, int registration);
    // "Імпорт завершено." (or, when stopped, where and why) and "Імпортовано:
    // …" (and the units of a batch whose outcome is unknown), then the
    // skipped, the refused and the noted units, each named.
    QString summary() const;

private:
    // What the run has counted. Its lists only grow, so where a batch began
    // is their lengths then (Mark); a batch that goes back cuts them there.
    struct Account
    {
        int imported = 0;
        QStringList skipped, refused, noted;
        int unrecognisable = 0;
    };
    struct Mark
    {
        int imported = 0, unrecognisable = 0;
        qsizetype skipped = 0, refused = 0, noted = 0;
        qint64 seenAgreement = 0;
    };
    // An invoice number or import key the batch in hand took in first: a
    // batch that goes back gives it up again.
    struct Taken
    {
        int firm = 0;
        QString text;
        bool importKey = false;
    };

    void beginBatch(const Source& source);
    // Back to where the batch in hand began: the account, and the numbers
    // and keys it took in.
    void backToBatchStart();
    void take(int firm, const QString& text, bool importKey, const QString& given = QString(),
              const QString& number = QString());
    // An invoice number as the run compares it: letter case and outer blanks
    // ignored. A unit asks for its number twice (alreadyImported, then
    // noteImported): the second time finds it made.
    QString comparableNumber(const QString& scoreNum);
    // A unit written without a savepoint failed after writing: the batch goes
    // back and is written again from its first unit, each unit then with a
    // savepoint of its own, so that only the failing one is refused.
    void writeAgainUnitByUnit();
    // Under the import lock, as a batch opens: the people and firm lists are
    // read again when another workstation has added to them since, and the
    // invoice numbers it wrote are taken in.
    void catchUp();
    // Before a batch commits: what the lists now hold is this run's own.
    void noteOwnRows();
    void brokenOff(const DbError& error);
    void abandonBatch();
    void readListsAgain();
    void batchInDoubt(const DbError& error, const QString& lastUnit);
    QString howFarInDoubt() const;
    void stop(const AppError& error);
    // Where the committed part of the file ends, in words.
    QString howFar() const;
    void readLists();
    void readNewNumbers();
    qint64 largestKey(const QString& table, const QString& key);

    TDM1& m_dm1;
    Account m_account;
    // The invoice numbers (lower case) of the agreements the run knows of, by
    // executor firm, and their import keys, each with the numbers its
    // agreement holds, in words; those the batch in hand took in first; the
    // largest agreement key read so far.
    QHash<int, QSet<QString>> m_numbers;
    QHash<QString, KnownKey> m_keys;
    QList<Taken> m_takenInBatch;
    qint64 m_seenAgreement = 0;
    QString m_lastNumber, m_lastComparable; // comparableNumber's last answer
    qint64 m_seenPeople = 0, m_seenFirm = 0;
    std::optional<Transaction> m_batch;
    // The batch in hand: where the file stood and what the account held at
    // its start, whether it runs again.
    std::function<void()> m_batchStart;
    Mark m_atBatchStart;
    int m_unitsInBatch = 0;
    bool m_runAgain = false;
    bool m_unitByUnit = false; // the batch in hand sets a savepoint per unit
    QHash<QString, QVariant> m_remembered;
    // Each change to it in the batch in hand: the key and what it held.
    struct RememberChange
    {
        QString key;
        std::optional<QVariant> before;
    };
    QList<RememberChange> m_rememberLog;
    QString m_lastCommitted; // the last unit of the last batch committed
    // A batch whose commit's outcome is unknown: the units it imported and
    // its last unit.
    int m_inDoubt = 0;
    QString m_inDoubtUpTo;
    QString m_stopped; // why and where the run stopped, in words
    QString m_skipRule;
    QString m_unrecognisableWhy;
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
    QVariant m_agreement;         // the journal's current agreement at the start
    qsizetype m_rememberMark = 0; // what the run remembered at the start
    std::optional<Transaction> m_transaction;
};
