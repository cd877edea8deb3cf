// The journal's rules of the imports: the duplicate check, type rows and
// staff links found or added, one workbook row turned into an agreement,
// and the unit of work every imported agreement is written in.
#include "data/Data1.h"

#include "common/TextParsing.h"
#include "data/AgreementDetails.h"
#include "data/Data2.h"
#include "data/ImportUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/KeyAllocator.h"
#include "platform/text/AppError.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals; // u"..."_s: a name asked for every row, never allocated

namespace {

const LocateOptions kIgnoreCase{true, false};

// Right-holder kinds by customer kind: persons 1, firms 4, others 9.
int ownerKindOf(int custTypeUser)
{
    if (custTypeUser == 1 || custTypeUser == 2)
        return 1;
    return custTypeUser == 3 ? 4 : 9;
}

} // namespace

// --- the run and its units ----------------------------------------------------------------

ImportRun::ImportRun(TDM1& dm1, const QList<Dataset*>& writes) : m_dm1(dm1)
{
    if (m_dm1.CurrentImport)
        throw AppError(QStringLiteral("Імпорт уже виконується."));
    // What an earlier run could not open again (the server away as it ended)
    // is open before this one writes.
    m_dm1.ReopenListsLeftClosed();
    for (Dataset* detail : m_dm1.DbAgreement->details())
        if (detail->Active() && !writes.contains(detail)) {
            detail->Close();
            m_dm1.KeepClosedUntilReopened(detail);
        }
    try {
        // The lists as the database holds them now; from here on they are
        // read again only when another workstation adds to them.
        readLists();
        readNewNumbers();
    } catch (...) {
        // No run: what it closed is open again.
        whileFailing("opening the lists again after an import refused",
                     [this] { m_dm1.ReopenListsLeftClosed(); });
        throw;
    }
    m_dm1.CurrentImport = this;
}

ImportRun::~ImportRun()
{
    m_dm1.CurrentImport = nullptr;
    try {
        // The units before a failed one are whole: they are kept.
        if (m_batch)
            m_batch->commit();
    } catch (const std::exception& e) {
        qWarning() << "committing an import:" << e.what();
    }
    try {
        // The change log took the run's rows by its own inserts (TDM1::writeEventRow).
        for (Dataset* list : {m_dm1.QbPeople, m_dm1.QbFirm, m_dm1.dm2().TbEventEdit})
            if (list->Active())
                list->Refresh();
    } catch (const std::exception& e) {
        qWarning() << "re-reading after an import:" << e.what();
    }
    try {
        m_dm1.ReopenListsLeftClosed();
    } catch (const std::exception& e) {
        qWarning() << "opening the lists again after an import:" << e.what();
    }
}

namespace {

// The list a dataset follows, if any.
const Dataset* masterOf(const Dataset& list)
{
    for (const DataSource* source : {list.MasterSource(), list.ParamSource()})
        if (source && source->dataSet())
            return source->dataSet();
    return nullptr;
}

} // namespace

void TDM1::KeepClosedUntilReopened(Dataset* list)
{
    if (!m_leftClosed.contains(list))
        m_leftClosed.append(list);
}

void TDM1::ReopenListsLeftClosed()
{
    // Opening the journal list calls back here (reopenListsWhenJournalMoves).
    if (m_reopeningLists)
        return;
    m_reopeningLists = true;
    const auto done = qScopeGuard([this] { m_reopeningLists = false; });
    const auto waiting = [this](const Dataset* list) {
        return std::any_of(m_leftClosed.cbegin(), m_leftClosed.cend(),
                           [list](const QPointer<Dataset>& kept) { return kept == list; });
    };
    // With the server away each list is open all the same, holding no row
    // until its next use reads; the first failure goes to the caller.
    std::exception_ptr failed;
    for (bool opened = true; opened;) {
        opened = false;
        for (qsizetype i = 0; i < m_leftClosed.size(); ++i) {
            Dataset* list = m_leftClosed.at(i);
            if (list && !list->Active()) {
                // A detail waits for the list it follows.
                if (const Dataset* master = masterOf(*list); master && waiting(master))
                    continue;
                try {
                    list->OpenOrOweRead();
                } catch (...) {
                    if (!failed)
                        failed = std::current_exception();
                    if (!list->Active())
                        continue;
                }
            }
            m_leftClosed.removeAt(i--);
            opened = true;
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

void TDM1::reopenListsWhenJournalMoves() noexcept
{
    if (m_leftClosed.isEmpty() || CurrentImport)
        return;
    try {
        ReopenListsLeftClosed();
    } catch (const std::exception& e) {
        qWarning() << "opening the lists an import left closed:" << e.what();
    }
}

void TDM1::ReadListsAgain(const QList<Dataset*>& lists) noexcept
{
    try {
        for (auto list = lists.crbegin(); list != lists.crend(); ++list)
            (*list)->Close();
    } catch (const std::exception& e) {
        qWarning() << "closing the lists after an import:" << e.what();
    }
    for (Dataset* list : lists)
        KeepClosedUntilReopened(list);
    try {
        ReopenListsLeftClosed();
    } catch (const std::exception& e) {
        qWarning() << "opening the lists again after an import:" << e.what();
    }
}

// The lock every workstation's import takes for each batch; SQLite's batch
// already holds the database's write lock.
void ImportRun::lock(Connection& connection)
{
    KeyAllocator(connection).requireWriteLock();
}

bool ImportRun::step(const Source& source)
{
    if (stopped())
        return false;
    if (!m_batchStart)
        beginBatch(source);
    try {
        return source.next();
    } catch (const DbError& error) {
        if (!error.interrupted()) {
            if (m_dm1.connection().mustRollBack())
                writeAgainUnitByUnit();
            else
                refused(source.current(), error);
            return true;
        }
        brokenOff(error);
    } catch (const AppError& error) {
        if (m_dm1.connection().mustRollBack())
            writeAgainUnitByUnit();
        else
            refused(source.current(), error);
        return true;
    }
    return !stopped();
}

void ImportRun::writeAgainUnitByUnit()
{
    m_batch.reset();
    backToBatchStart();
    m_batchStart();
    m_unitsInBatch = 0;
    m_unitByUnit = true;
}

bool ImportRun::commit(const Source& source)
{
    // A batch that has begun no unit yet (one going back to be written
    // again, say) stays the batch in hand.
    if (stopped() || (!m_batch && m_unitsInBatch == 0))
        return true;
    if (m_batch) {
        try {
            noteOwnRows();
            m_batch->commit();
        } catch (const DbError& error) {
            m_batch.reset();
            if (error.cause() == DbError::Cause::OutcomeUnknown) {
                batchInDoubt(error, source.current());
                return true;
            }
            brokenOff(error);
            return stopped();
        }
        m_batch.reset();
    }
    if (m_unitsInBatch > 0)
        m_lastCommitted = source.current();
    beginBatch(source);
    return true;
}

void ImportRun::finish()
{
    if (!m_batch)
        return;
    try {
        noteOwnRows();
        m_batch->commit();
        m_batch.reset();
    } catch (const DbError& error) {
        m_batch.reset();
        if (error.cause() == DbError::Cause::OutcomeUnknown)
            return batchInDoubt(error, {});
        abandonBatch();
        stop(error);
    }
}

void ImportRun::openBatch()
{
    if (!m_batch) {
        m_batch.emplace(m_dm1.connection());
        lock(m_dm1.connection());
        m_dm1.connection().limitSavepoints(m_unitByUnit ? 1 : 0);
        catchUp();
    }
    ++m_unitsInBatch;
}

// A batch begins where the file stands, with the account as it is.
void ImportRun::beginBatch(const Source& source)
{
    m_batchStart = source.place();
    m_atBatchStart = {m_account.imported,       m_account.unrecognisable, m_account.skipped.size(),
                      m_account.refused.size(), m_account.noted.size(),   m_seenAgreement};
    m_takenInBatch.clear();
    m_unitsInBatch = 0;
    m_runAgain = false;
    m_unitByUnit = false;
}

// The batch goes back whole; the first time it is written again from its
// first unit, the second time the run stops.
void ImportRun::brokenOff(const DbError& error)
{
    abandonBatch();
    if (stopped())
        return;
    if (m_runAgain) {
        stop(error);
        return;
    }
    m_batchStart();
    m_unitsInBatch = 0;
    m_runAgain = true;
}

// Rolls the batch back (the datasets its units wrote read again as the
// level ends) and reads the lists again; a connection the server dropped is
// opened again first.
void ImportRun::abandonBatch()
{
    m_batch.reset();
    backToBatchStart();
    readListsAgain();
}

void ImportRun::backToBatchStart()
{
    m_account.imported = m_atBatchStart.imported;
    m_account.unrecognisable = m_atBatchStart.unrecognisable;
    m_account.skipped.resize(m_atBatchStart.skipped);
    m_account.refused.resize(m_atBatchStart.refused);
    m_account.noted.resize(m_atBatchStart.noted);
    for (auto taken = m_takenInBatch.crbegin(); taken != m_takenInBatch.crend(); ++taken)
        if (taken->importKey)
            m_keys.remove(taken->text);
        else
            m_numbers[taken->firm].remove(taken->text);
    m_takenInBatch.clear();
    m_seenAgreement = m_atBatchStart.seenAgreement;
}

void ImportRun::readListsAgain()
{
    try {
        m_dm1.connection().reopenWhenLost();
        readLists();
    } catch (const AppError& error) {
        stop(error);
    }
}

// The batch's commit reached the server and whether it was written cannot
// be learned: it is not written blindly again. The account counts as
// imported what earlier batches wrote, and the units of this one apart;
// what it skipped or refused is so either way. `lastUnit` names the
// batch's last unit (empty when not known).
void ImportRun::batchInDoubt(const DbError& error, const QString& lastUnit)
{
    m_batch.reset();
    m_inDoubt = m_account.imported - m_atBatchStart.imported;
    m_account.imported = m_atBatchStart.imported;
    m_inDoubtUpTo = lastUnit;
    readListsAgain();
    stop(error);
}

void ImportRun::stopByUser(const Source& source)
{
    commit(source);
    if (stopped())
        return;
    m_stopped = QStringLiteral("Імпорт зупинено на вимогу користувача.\n") + howFar();
}

// Why and how far, in words; the server's own message, if any, only as a
// line of detail below.
void ImportRun::stop(const AppError& error)
{
    const auto* failure = dynamic_cast<const DbError*>(&error);
    const DbError::Cause cause = failure ? failure->cause() : DbError::Cause::Statement;
    QString reason;
    switch (cause) {
    case DbError::Cause::LockWait:
        reason = QStringLiteral("інша робоча станція надто довго записувала дані");
        break;
    case DbError::Cause::Interrupted:
        reason = QStringLiteral("сервер бази даних перервав запит (його скасовано або вичерпано "
                                "час виконання)");
        break;
    case DbError::Cause::ConnectionLost:
        reason = QStringLiteral("з'єднання з базою даних втрачено");
        break;
    case DbError::Cause::OutcomeUnknown:
        reason = QStringLiteral("з'єднання з базою даних втрачено саме тоді, коли сервер "
                                "записував останні рядки, і дізнатися, чи їх записано, не вдалося");
        break;
    case DbError::Cause::Statement:
        reason = failure && !failure->serverText().isEmpty()
                     ? QStringLiteral("сервер бази даних не прийняв запис")
                     : error.text();
        break;
    }
    m_stopped = QStringLiteral("Імпорт зупинено: %1.").arg(reason);
    if (m_runAgain)
        m_stopped += QStringLiteral(" Перерваний запис повторено, але його знову перервано.");
    m_stopped +=
        QLatin1Char('\n') + (cause == DbError::Cause::OutcomeUnknown ? howFarInDoubt() : howFar());
    if (failure)
        m_stopped += failure->detailLine();
}

QString ImportRun::howFar() const
{
    return m_lastCommitted.isEmpty()
               ? QStringLiteral("З файлу нічого не записано.")
               : QStringLiteral("Записано все до: %1 включно; решту файлу не імпортовано.")
                     .arg(m_lastCommitted);
}

// What was written for certain, and the units after it that may have been.
QString ImportRun::howFarInDoubt() const
{
    const QString upTo =
        m_inDoubtUpTo.isEmpty() ? QString() : QStringLiteral(" до: %1 включно").arg(m_inDoubtUpTo);
    const QString check =
        QStringLiteral(", невідомо: перегляньте журнал, перш ніж імпортувати решту файлу.");
    if (m_lastCommitted.isEmpty())
        return QStringLiteral("Чи записано все") +
               (upTo.isEmpty() ? QStringLiteral(" з файлу") : upTo) + check;
    return QStringLiteral("Записано все до: %1 включно; чи записано наступні")
               .arg(m_lastCommitted) +
           upTo + check;
}

void ImportRun::readLists()
{
    for (Dataset* list : {m_dm1.QbPeople, m_dm1.QbFirm})
        if (list->Active())
            list->Refresh();
    m_seenPeople = largestKey(QStringLiteral("People"), QStringLiteral("ID_People"));
    m_seenFirm = largestKey(QStringLiteral("Firm"), QStringLiteral("ID_Firm"));
}

qint64 ImportRun::largestKey(const QString& table, const QString& key)
{
    return m_dm1.connection()
        .scalar(QStringLiteral("Select Max(%1) From %2").arg(key, table))
        .toLongLong();
}

// The numbers and import keys of the agreements added since the last look,
// in one read (never one question per unit).
void ImportRun::readNewNumbers()
{
    const bool keys = m_dm1.ImportKeyStored();
    m_dm1.connection().forEachRow(
        keys ? QStringLiteral("Select ID_Agreement, Score_Num, Reg_Firm, fDelete, Import_Key, "
                              "Number From Agreement Where ID_Agreement > ?")
             : QStringLiteral("Select ID_Agreement, Score_Num, Reg_Firm, fDelete From Agreement "
                              "Where ID_Agreement > ?"),
        {m_seenAgreement}, [this, keys](const QSqlQuery& row) {
            m_seenAgreement = std::max(m_seenAgreement, row.value(0).toLongLong());
            if (row.value(3).toInt() == 1)
                return; // a deleted agreement holds no number
            const int firm = row.value(2).toInt();
            const QString number = row.value(1).toString().trimmed().toLower();
            if (!number.isEmpty())
                take(firm, number, false);
            if (keys && !row.isNull(4))
                if (const QString key = row.value(4).toString(); !key.isEmpty())
                    take(firm, key, true,
                         givenNumbers(row.value(1).toString(), row.value(5).toInt()), number);
        });
}

namespace {

bool holds(const QHash<int, QSet<QString>>& known, int firm, const QString& text)
{
    const auto found = known.constFind(firm);
    return found != known.cend() && found->contains(text);
}

} // namespace

bool ImportRun::alreadyImported(int firm, const QString& scoreNum, const QString& importKey)
{
    if (!importKey.isEmpty() && m_keys.contains(importKey))
        return true;
    const QString number = comparableNumber(scoreNum);
    return !number.isEmpty() && holds(m_numbers, firm, number);
}

const ImportRun::KnownKey* ImportRun::knownKey(const QString& importKey) const
{
    const auto found = m_keys.constFind(importKey);
    return found == m_keys.cend() ? nullptr : &*found;
}

void ImportRun::noteImported(int firm, const QString& scoreNum, const QString& importKey,
                             const QString& given)
{
    const QString number = comparableNumber(scoreNum);
    if (!number.isEmpty())
        take(firm, number, false);
    if (!importKey.isEmpty())
        take(firm, importKey, true, given, number);
}

QString ImportRun::comparableNumber(const QString& scoreNum)
{
    if (scoreNum != m_lastNumber) {
        m_lastComparable = scoreNum.trimmed().toLower();
        m_lastNumber = scoreNum;
    }
    return m_lastComparable;
}

void ImportRun::take(int firm, const QString& text, bool importKey, const QString& given,
                     const QString& number)
{
    bool added = false;
    if (importKey) {
        added = !m_keys.contains(text);
        if (added)
            m_keys.insert(text, {given, firm, number});
    } else {
        QSet<QString>& known = m_numbers[firm];
        const qsizetype before = known.size();
        known.insert(text);
        added = known.size() != before;
    }
    if (added)
        m_takenInBatch.append({firm, text, importKey});
}

void ImportRun::catchUp()
{
    m_remembered.clear();
    m_rememberLog.clear();
    const struct
    {
        Dataset* list;
        QString table, key;
        qint64* seen;
    } lists[] = {
        {m_dm1.QbPeople, QStringLiteral("People"), QStringLiteral("ID_People"), &m_seenPeople},
        {m_dm1.QbFirm, QStringLiteral("Firm"), QStringLiteral("ID_Firm"), &m_seenFirm}};
    for (const auto& entry : lists) {
        const qint64 largest = largestKey(entry.table, entry.key);
        if (largest != *entry.seen) {
            if (entry.list->Active())
                entry.list->Refresh();
            *entry.seen = largest;
        }
    }
    readNewNumbers();
}

void ImportRun::noteOwnRows()
{
    m_seenPeople = largestKey(QStringLiteral("People"), QStringLiteral("ID_People"));
    m_seenFirm = largestKey(QStringLiteral("Firm"), QStringLiteral("ID_Firm"));
}

std::optional<QVariant> ImportRun::remembered(const QString& key) const
{
    const auto found = m_remembered.constFind(key);
    if (found == m_remembered.cend())
        return std::nullopt;
    return *found;
}

void ImportRun::remember(const QString& key, const QVariant& value)
{
    const auto found = m_remembered.find(key);
    if (found == m_remembered.end()) {
        m_rememberLog.append({key, std::nullopt});
        m_remembered.insert(key, value);
    } else if (*found != value) {
        m_rememberLog.append({key, std::move(*found)});
        *found = value;
    }
}

void ImportRun::rememberIfKnown(const QString& key, const QVariant& value)
{
    const auto found = m_remembered.find(key);
    if (found != m_remembered.end() && *found != value) {
        m_rememberLog.append({key, std::move(*found)});
        *found = value;
    }
}

void ImportRun::forgetSince(qsizetype mark)
{
    while (m_rememberLog.size() > mark) {
        const RememberChange change = m_rememberLog.takeLast();
        if (change.before)
            m_remembered.insert(change.key, *change.before);
        else
            m_remembered.remove(change.key);
    }
}

void ImportRun::refused(const QString& unit, const QString& reason)
{
    m_account.refused.append(unit + QStringLiteral(": ") + reason);
}

void ImportRun::noted(const QString& unit, const QString& note)
{
    m_account.noted.append(unit + QStringLiteral(": ") + note);
}

// The unit's own fault in the program's words; a statement the server
// refused is said so, its message a line of detail below.
void ImportRun::refused(const QString& unit, const AppError& error)
{
    const auto* failure = dynamic_cast<const DbError*>(&error);
    refused(unit, failure ? failure->saying(QStringLiteral("сервер бази даних не прийняв запис"))
                          : error.text());
}

QString ImportRun::unitName(const QString& place, const QString& number, const QString& given)
{
    if (!number.trimmed().isEmpty())
        return QStringLiteral("%1 (рахунок \"%2\")").arg(place, number);
    if (given.isEmpty())
        return QStringLiteral("%1 (без номера рахунку)").arg(place);
    return QStringLiteral("%1 (без номера рахунку; %2)").arg(place, given);
}

QString ImportRun::givenNumbers(Dataset& agreement)
{
    return givenNumbers(agreement.FieldByName(u"Score_Num"_s).AsString(),
                        agreement.FieldByName(u"Number"_s).AsInteger());
}

QString ImportRun::givenNumbers(const QString& scoreNum, int registration)
{
    if (const QString score = scoreNum.trimmed(); !score.isEmpty())
        return QStringLiteral("записано як рахунок \"%1\"").arg(score);
    return registration > 0 ? QStringLiteral("записано під реєстраційним № %1").arg(registration)
                            : QString();
}

QString ImportRun::summary() const
{
    constexpr int kListed = 30;
    const auto list = [](const QString& title, const QStringList& units) {
        QString text = QStringLiteral("\n\n") + title;
        for (int i = 0; i < units.size() && i < kListed; ++i)
            text += QStringLiteral("\n") + units.at(i);
        if (units.size() > kListed)
            text += QStringLiteral("\n… і ще %1.").arg(units.size() - kListed);
        return text;
    };
    QString text = (stopped() ? m_stopped : QStringLiteral("Імпорт завершено.")) +
                   QStringLiteral("\nІмпортовано: %1.").arg(m_account.imported);
    if (m_inDoubt > 0)
        text += QStringLiteral("\nЧи імпортовано, невідомо: %1.").arg(m_inDoubt);
    text += QStringLiteral("\nПропущено (вже є в журналі): %1.\nВідмовлено: %2.")
                .arg(m_account.skipped.size())
                .arg(m_account.refused.size());
    if (m_account.unrecognisable > 0)
        text +=
            QStringLiteral("\nУгод без номера рахунку серед імпортованих: %1; чи вони вже "
                           "були в журналі, не перевірено і повторний імпорт їх не впізнає: %2.")
                .arg(m_account.unrecognisable)
                .arg(m_unrecognisableWhy);
    if (!m_account.skipped.isEmpty())
        text += list(m_skipRule.isEmpty() ? QStringLiteral("Пропущено:")
                                          : QStringLiteral("Пропущено:\n") + m_skipRule,
                     m_account.skipped);
    if (!m_account.refused.isEmpty())
        text += list(QStringLiteral("Відмовлено:"), m_account.refused);
    if (!m_account.noted.isEmpty())
        text +=
            list(QStringLiteral("Зауваження (%1):").arg(m_account.noted.size()), m_account.noted);
    return text;
}

ImportUnit::ImportUnit(TDM1& dm1) : m_dm1(dm1)
{
    Dataset* list = m_dm1.QbAgreement;
    if (list->Active() && !list->IsEmpty())
        m_agreement = list->FieldByName(QStringLiteral("ID_Agreement")).Value();
    if (m_dm1.CurrentImport) {
        m_dm1.CurrentImport->openBatch();
        m_rememberMark = m_dm1.CurrentImport->rememberMark();
    }
    m_transaction.emplace(m_dm1.connection());
}

ImportUnit::~ImportUnit()
{
    if (m_transaction && m_transaction->isOpen())
        undo();
}

void ImportUnit::commit()
{
    m_transaction->commit();
}

void ImportUnit::discard()
{
    m_transaction->rollback();
    if (m_dm1.CurrentImport)
        m_dm1.CurrentImport->forgetSince(m_rememberMark);
}

// Nothing may escape here: the unit ends while its error goes to the caller.
// The rollback takes the unit's rows out of the lists and drops the rows it
// left pending; the journal list goes back to the agreement it stood on.
void ImportUnit::undo()
{
    try {
        m_transaction->rollback();
    } catch (const std::exception& e) {
        qWarning() << "rolling an import unit back:" << e.what();
    }
    if (m_dm1.CurrentImport)
        m_dm1.CurrentImport->forgetSince(m_rememberMark);
    try {
        Dataset* list = m_dm1.QbAgreement;
        if (list->Active() && !m_agreement.isNull())
            list->Locate(QStringLiteral("ID_Agreement"), m_agreement);
    } catch (const std::exception& e) {
        qWarning() << "returning to the agreement:" << e.what();
    }
}

// --- rules ---------------------------------------------------------------------------------

int TDM1::FindOrAddType(Dataset* types, const QString& nameField, const QString& name)
{
    return ClassifierKey(*types, types->Fields(0).FieldName(), nameField, name, false).toInt();
}

// The key under which an import batch remembers a staff link it has seen or made.
static QString staffLinkKey(qint64 firm, int person)
{
    return u"staff link "_s + QString::number(firm) + u' ' + QString::number(person);
}

void TDM1::EnsureStaffLink(int person, const QVariant& typeWorking, const QVariant& typeActivity)
{
    if (person <= 0 || QbFirm->IsEmpty())
        return;
    const QVariant firm = QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value();
    if (!TbWorking->Locate(QStringLiteral("ID_People"), person))
        appendStaffLink(firm, person, typeWorking, typeActivity);
    if (CurrentImport)
        CurrentImport->remember(staffLinkKey(firm.toLongLong(), person), true);
}

void TDM1::appendStaffLink(const QVariant& firm, int person, const QVariant& typeWorking,
                           const QVariant& typeActivity)
{
    TbWorking->Append();
    // The staff list follows the firm through a parameter, so its row takes the firm here.
    TbWorking->FieldByName(QStringLiteral("ID_Firm")).setValue(firm);
    TbWorking->FieldByName(QStringLiteral("ID_People")).setAsInteger(person);
    if (!typeWorking.isNull())
        TbWorking->FieldByName(QStringLiteral("ID_TypeWorking")).setValue(typeWorking);
    if (!typeActivity.isNull())
        TbWorking->FieldByName(QStringLiteral("ID_TypeActivity")).setValue(typeActivity);
    TbWorking->Post();
}

void TDM1::EnsureStaffLinkOf(int firm, int person)
{
    if (person <= 0 || firm <= 0)
        return;
    if (CurrentImport && CurrentImport->remembered(staffLinkKey(firm, person)))
        return;
    if (QbFirm->Locate(QStringLiteral("ID_Firm"), firm))
        EnsureStaffLink(person);
}

// The agreement the unit is writing takes its plot's totals with its own
// insert, as a saved plot gives them: its one plot is the one it is about
// to post, so they are that plot's own values.
void TDM1::takeImportedTotals(const QVariant& area, const QVariant& perimeter,
                              const QVariant& points)
{
    for (const auto& [column, total] : AgreementDetails::plotTotals({area, perimeter, points, 1}))
        QbAgreement->FieldByName(column).setValue(total);
}

bool TDM1::ImportSheetRow(const QStringList& cells)
{
    const auto cell = [&cells](int column) { return cells.value(column - 1).trimmed(); };
    const QString number = cell(1);
    const auto field = [](Dataset* d, const QString& name) -> Field& {
        return d->FieldByName(name);
    };
    ImportUnit unit(*this);
    const ExactTexts exact(connection());
    Dataset* agreement = QbAgreement;
    // The new agreement's executor decides where its number must be free.
    agreement->Append();
    if (CurrentImport &&
        CurrentImport->alreadyImported(field(agreement, u"Reg_Firm"_s).AsInteger(), number)) {
        agreement->Cancel();
        unit.discard();
        return false;
    }
    for (const QString& name : {u"Score_Num"_s, u"Agreement_Num"_s, u"Akt_Num"_s})
        field(agreement, name).setAsString(number);
    const QDate date = DateOfText(cell(2));
    // A row whose date cannot be read is refused: it never takes today's.
    if (!date.isValid())
        throw ConversionError(cell(2).isEmpty()
                                  ? QStringLiteral("у стовпці 2 немає дати")
                                  : QStringLiteral("у стовпці 2 не дата: \"%1\"").arg(cell(2)));
    field(agreement, u"Score_Date"_s).setAsDateTime(date.startOfDay(Qt::UTC));
    field(agreement, u"Agreement_Date"_s).setAsDateTime(date.startOfDay(Qt::UTC));
    const auto person = [&] {
        return FindOrAddPeople(cell(8), QString(), cell(7), cell(9), QString(), QString(),
                               QString(), cell(10), 1);
    };
    if (cell(3).isEmpty()) {
        field(agreement, u"Cust_TypeUser"_s).setAsInteger(1);
        field(agreement, u"Cust_People"_s).setAsInteger(person());
        field(agreement, u"Cust_Name"_s).setAsString(cell(7));
    } else {
        field(agreement, u"Cust_TypeUser"_s).setAsInteger(3);
        // A new firm takes its VAT number with its insert; one found, by an edit.
        const int firm = FindOrAddFirm(cell(4), QString(), cell(3), cell(9), cell(10),
                                       {{QStringLiteral("ID_Taxpdv"), cell(5)}});
        field(agreement, u"Cust_Firm"_s).setAsInteger(firm);
        const bool onFirm = firm > 0 && field(QbFirm, u"ID_Firm"_s).AsInteger() == firm;
        // A firm that holds the row's VAT number already (each new one) is not edited.
        if (onFirm && !field(QbFirm, u"ID_Taxpdv"_s).holdsAlready(cell(5))) {
            QbFirm->Edit();
            field(QbFirm, u"ID_Taxpdv"_s).setAsString(cell(5));
            QbFirm->Post();
        }
        const int representative = person();
        field(agreement, u"Cust_People"_s).setAsInteger(representative);
        field(agreement, u"Cust_Name"_s).setAsString(cell(3));
        if (onFirm && representative > 0) {
            const QVariant position =
                cell(6).isEmpty()
                    ? QVariant()
                    : QVariant(FindOrAddType(m_dm2.TbTypeWorking, QStringLiteral("Name"), cell(6)));
            EnsureStaffLink(representative, position);
        }
    }
    field(agreement, u"Sum_Full"_s).setAsFloat(TxtToFloat(cell(11), 0));
    field(agreement, u"Sum_PDV"_s).setAsFloat(TxtToFloat(cell(12), 0));
    const double area = TxtToFloat(cell(15), 0);
    const double perimeter = TxtToFloat(cell(16), 0);
    const int points = int(std::lround(TxtToFloat(cell(17), 0)));
    takeImportedTotals(area, perimeter, points);
    agreement->Post();

    TbAgrObject->Append();
    field(TbAgrObject, u"IKN"_s).setAsString(cell(13));
    field(TbAgrObject, u"Address"_s).setAsString(cell(14));
    field(TbAgrObject, u"Area"_s).setAsFloat(area);
    field(TbAgrObject, u"Perimeter"_s).setAsFloat(perimeter);
    field(TbAgrObject, u"PointsCount"_s).setAsInteger(points);
    field(TbAgrObject, u"Summ"_s).setAsFloat(field(agreement, u"Summ"_s).AsFloat());
    TbAgrObject->Post();

    TbAgrUser->Append();
    field(TbAgrUser, u"ID_TypeOwner"_s)
        .setAsInteger(ownerKindOf(field(agreement, u"Cust_TypeUser"_s).AsInteger()));
    field(TbAgrUser, u"NameUser"_s).setAsString(field(agreement, u"Cust_Name"_s).AsString());
    TbAgrUser->Post();
    if (agreement->State() == DatasetState::Insert || agreement->State() == DatasetState::Edit)
        agreement->Post();
    const int executor = field(agreement, u"Reg_Firm"_s).AsInteger();
    unit.commit();
    if (CurrentImport)
        CurrentImport->noteImported(executor, number);
    return true;
}
