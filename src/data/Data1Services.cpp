// Lookups, the category tree, find-or-add of people and firms, and the rules
// of the detail, template and category datasets.
#include "data/Data1.h"

#include "common/NameDeclension.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "data/ReferenceGuard.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/text/AppError.h"
#include "platform/text/WallClock.h"

#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals; // u"..."_s: a name asked for every row, never allocated

namespace {

constexpr int kUkraine = 804;

const LocateOptions kIgnoreCase{true, false};

// A text as a column of the list stores it (trimmed, cut to the column's
// size): a look-up by it finds the row that a save of the same text wrote.
QString storedText(const Dataset& list, const QString& column, const QString& text)
{
    return list.FieldByName(column).toWrite(text.trimmed()).toString();
}

// Refuses a bank code (MFO) that no bank of the directory has; an empty one
// is left to the form that requires it.
bool bankExists(Connection& connection, const QVariant& code)
{
    return connection.scalar(QStringLiteral("Select Count(*) From Bank Where ID_Bank = ?"), {code})
               .toInt() > 0;
}

QString shownBankCode(const QVariant& code)
{
    const qint64 value = code.toLongLong();
    return value > 0 && value <= 999999 ? PartyRules::bankCodeText(int(value)) : code.toString();
}

void requireKnownBank(Connection& connection, const QVariant& code)
{
    if (code.isNull() || code.toLongLong() == 0 || bankExists(connection, code))
        return;
    throw AppError(QStringLiteral("Банку з МФО %1 немає у довіднику банків: оберіть банк зі "
                                  "списку або спершу додайте його до довідника.")
                       .arg(shownBankCode(code)));
}

// A code names one bank: a new bank, or one given another code, may not take
// the code of a bank the directory holds. Said here in words; the key still
// refuses a bank another workstation adds meanwhile.
void requireFreeBankCode(Connection& connection, const Dataset& bank)
{
    const Field& code = bank.FieldByName(QStringLiteral("ID_Bank"));
    if (code.IsNull() || (bank.State() == DatasetState::Edit && code.OldValue() == code.Value()) ||
        !bankExists(connection, code.Value()))
        return;
    throw AppError(QStringLiteral("Банк з МФО %1 вже є у довіднику банків: вкажіть інший код або "
                                  "оберіть цей банк зі списку.")
                       .arg(shownBankCode(code.Value())));
}

} // namespace

// --- lookups ----------------------------------------------------------------------------

int TDM1::maxOf(const QString& tableName, const QString& column)
{
    Dataset& result = openAdo(QStringLiteral("Select Max( %1) From %2").arg(column, tableName));
    const int value = result.IsEmpty() ? 0 : result.Fields(0).AsInteger();
    QbAdo->Close();
    return value;
}

int TDM1::MaxPeopleId()
{
    return maxOf(QStringLiteral("People"), QStringLiteral("ID_People"));
}

int TDM1::MaxFirmId()
{
    return maxOf(QStringLiteral("Firm"), QStringLiteral("ID_Firm"));
}

// The value is bound, never put into the text, and matched whole and
// literally ("%", "_" and "\" are characters of the value); the column must
// be one the table declares, so no text of the caller reaches the statement.
bool TDM1::seekLike(Dataset* target, const QString& tableName, const QString& column,
                    const QString& value)
{
    const TableMeta* meta =
        connection().catalog() ? connection().catalog()->table(tableName) : nullptr;
    const ColumnMeta* declared = meta ? meta->column(column.trimmed()) : nullptr;
    if (!declared)
        throw DbError(QStringLiteral("Поле '%1' не знайдено.").arg(column));
    target->Close();
    target->setCommandText(QStringLiteral("Select * From %1 Where %2")
                               .arg(tableName, connection().dialect().caseInsensitiveLike(
                                                   connection().dialect().quoteName(declared->name),
                                                   QStringLiteral(":Value"))));
    target->setParamValue(QStringLiteral("Value"),
                          SqlDialect::likePattern(value.trimmed(), SqlDialect::LikeMatch::Exact));
    target->Open();
    return target->RecordCount() > 0;
}

bool TDM1::seekId(Dataset* target, const QString& tableName, const QString& key, int id)
{
    target->Close();
    target->setCommandText(QStringLiteral("Select * From %1 Where %2 = :Id").arg(tableName, key));
    target->setParamValue(QStringLiteral("Id"), id);
    target->Open();
    return target->RecordCount() > 0;
}

bool TDM1::SeekPeopleLike(const QString& column, const QString& value)
{
    return seekLike(QsPeople, QStringLiteral("People"), column, value);
}

bool TDM1::SeekPeopleId(int idPeople)
{
    return seekId(QsPeople, QStringLiteral("People"), QStringLiteral("Id_People"), idPeople);
}

bool TDM1::SeekFirmLike(const QString& column, const QString& value)
{
    return seekLike(QsFirm, QStringLiteral("Firm"), column, value);
}

bool TDM1::SeekFirmId(int idFirm)
{
    return seekId(QsFirm, QStringLiteral("Firm"), QStringLiteral("Id_Firm"), idFirm);
}

// --- category tree ------------------------------------------------------------------------

// Level by level, each level in key order. A category reached a second time
// (a tree with a cycle) is not walked again, so the walk always ends.
QString TDM1::TreeBranchIds(int idAgrTree)
{
    Query->Close();
    Query->setCommandText(QStringLiteral("Select * From AgrTree Order by ID_AgrTree, ID_Primary"));
    Query->Open();
    const auto close = qScopeGuard([this] { Query->Close(); });
    QList<int> branch{idAgrTree};
    QSet<int> seen{idAgrTree};
    Field& key = Query->FieldByName(QStringLiteral("ID_AgrTree"));
    Field& parent = Query->FieldByName(QStringLiteral("ID_Primary"));
    for (qsizetype i = 0; i < branch.size(); ++i) {
        for (Query->First(); !Query->Eof(); Query->Next()) {
            // A category without a parent stands at the top, as one of parent 0 does.
            const int parentKey = parent.IsNull() ? 0 : parent.AsInteger();
            if (parentKey != branch[i])
                continue;
            const int child = key.AsInteger();
            if (!seen.contains(child)) {
                seen.insert(child);
                branch.append(child);
            }
        }
    }
    QStringList ids;
    for (int id : std::as_const(branch))
        ids.append(QString::number(id));
    return ids.join(QStringLiteral(", "));
}

int TDM1::TreeAgreementCount(int idAgrTree)
{
    // The list holds only numbers the walk produced.
    const QString ids = TreeBranchIds(idAgrTree);
    return connection()
        .scalar(QStringLiteral("Select Count(*) From Agreement Where ID_AgrTree in ( %1)").arg(ids))
        .toInt();
}

// --- find or add ------------------------------------------------------------------------

int TDM1::FindOrAddPeople(QString tax, QString code, QString family, const QString& address,
                          const QString& serial, const QString& number, const QString& issued,
                          const QString& phone, int mode,
                          const QList<std::pair<QString, QVariant>>& alsoNew)
{
    tax = storedText(*QbPeople, u"Taxcode"_s, tax);
    code = storedText(*QbPeople, u"ID_Kuatu"_s, code);
    family = storedText(*QbPeople, u"Family"_s, family);
    const QString key = QStringLiteral("ID_People");
    const auto found = [&](const QString& fields, const QVariant& values) {
        return QbPeople->Locate(fields, values, kIgnoreCase);
    };
    // A tax number names one person: given and not found, it is someone new,
    // whoever bears the name. Only without one does the name find him.
    const bool taxGiven = tax.size() == 10;
    if (taxGiven && found(QStringLiteral("Taxcode"), tax))
        return QbPeople->FieldByName(key).AsInteger();
    if (!serial.isEmpty() && !number.isEmpty() &&
        found(QStringLiteral("Pas_Serial;Pas_Number"),
              QVariantList{storedText(*QbPeople, u"Pas_Serial"_s, serial),
                           storedText(*QbPeople, u"Pas_Number"_s, number)}))
        return QbPeople->FieldByName(key).AsInteger();
    if (!taxGiven && !family.isEmpty() && !code.isEmpty() &&
        found(QStringLiteral("ID_Kuatu;Family"), QVariantList{code, family}))
        return QbPeople->FieldByName(key).AsInteger();
    if (!taxGiven && !family.isEmpty() && found(QStringLiteral("Family"), family))
        return QbPeople->FieldByName(key).AsInteger();
    if (family.isEmpty())
        return 0;
    QbPeople->Append();
    const auto set = [this](const QString& name, const QString& value) {
        QbPeople->FieldByName(name).setAsString(value);
    };
    set(u"Taxcode"_s, tax);
    set(u"ID_Kuatu"_s, code);
    set(u"Family"_s, family);
    if (mode == 1) {
        set(u"Family2"_s, NamesToDative(family));
        set(u"Family3"_s, NameToGenitive(family));
    } else if (mode == 2) {
        set(u"Family2"_s, family);
        set(u"Family3"_s, family);
    }
    set(u"Address"_s, address.trimmed());
    set(u"Pas_Serial"_s, serial.trimmed());
    set(u"Pas_Number"_s, number.trimmed());
    set(u"Pas_Take"_s, issued.trimmed());
    set(u"Phone"_s, phone.trimmed());
    // What else the caller writes of a new person goes in with it, not after.
    for (const auto& [name, value] : alsoNew)
        QbPeople->FieldByName(name).setValue(value);
    QbPeople->Post();
    // The key the insert returned; the largest key could be another workstation's.
    return QbPeople->FieldByName(key).AsInteger();
}

int TDM1::FindOrAddFirm(QString firmCode, QString code, QString name, const QString& address,
                        const QString& phone, const QList<std::pair<QString, QVariant>>& alsoNew)
{
    firmCode = storedText(*QbFirm, u"ID_Code"_s, firmCode);
    code = storedText(*QbFirm, u"ID_Kuatu"_s, code);
    name = storedText(*QbFirm, u"Name_Who"_s, name);
    // The short name is the name's beginning by design, cut here, never refused.
    const QString shortName =
        name.left(QbFirm->FieldByName(QStringLiteral("Name_Small")).Size()).trimmed();
    const QString key = QStringLiteral("ID_Firm");
    const auto found = [&](const QString& fields, const QVariant& values) {
        return QbFirm->Locate(fields, values, kIgnoreCase);
    };
    // A firm's code names one firm: given and not found, it is a new firm.
    const bool codeGiven = firmCode.size() >= 8 && firmCode.size() <= 10;
    if (codeGiven && found(QStringLiteral("ID_Code"), firmCode))
        return QbFirm->FieldByName(key).AsInteger();
    if (!codeGiven && !name.isEmpty() && !code.isEmpty() &&
        (found(QStringLiteral("ID_Kuatu;Name_Who"), QVariantList{code, name}) ||
         found(QStringLiteral("ID_Kuatu;Name_Small"), QVariantList{code, shortName})))
        return QbFirm->FieldByName(key).AsInteger();
    if (!codeGiven && !name.isEmpty() &&
        (found(QStringLiteral("Name_Who"), name) || found(QStringLiteral("Name_Small"), shortName)))
        return QbFirm->FieldByName(key).AsInteger();
    if (name.isEmpty())
        return 0;
    QbFirm->Append();
    QbFirm->FieldByName(QStringLiteral("ID_Code")).setAsString(firmCode);
    QbFirm->FieldByName(QStringLiteral("ID_Kuatu")).setAsString(code);
    QbFirm->FieldByName(QStringLiteral("Name_Who")).setAsString(name);
    QbFirm->FieldByName(QStringLiteral("Name_Small")).setAsString(shortName);
    QbFirm->FieldByName(QStringLiteral("Address")).setAsString(address.trimmed());
    QbFirm->FieldByName(QStringLiteral("Phone")).setAsString(phone.trimmed());
    for (const auto& [field, value] : alsoNew)
        QbFirm->FieldByName(field).setValue(value);
    QbFirm->Post();
    return QbFirm->FieldByName(key).AsInteger();
}

// --- detail-table rules -----------------------------------------------------------------

void TDM1::stampNew(Dataset& d)
{
    d.FieldByName(QStringLiteral("Created")).setAsDateTime(WallClock::now());
}

void TDM1::stampEdited(Dataset& d)
{
    d.FieldByName(QStringLiteral("Edited")).setAsDateTime(WallClock::now());
}

// The largest number within the master row plus one, 1 for the first.
int TDM1::nextNumberWithin(const QString& tableName, const QString& masterKey,
                           const QVariant& value)
{
    const QVariant largest = connection().scalar(
        QStringLiteral("Select Max( Number) From %1 Where %2 = ?").arg(tableName, masterKey),
        {value});
    return largest.toInt() + 1;
}

void TDM1::rememberServiceEmployee(Dataset& d)
{
    m_serviceEmployee = d.IsEmpty() ? QbAgreement->FieldByName(QStringLiteral("Reg_People")).Value()
                                    : d.FieldByName(QStringLiteral("ID_People")).Value();
}

// The right holder of the current agreement: its customer.
void TDM1::agrUserNewRecord(Dataset& d)
{
    stampNew(d);
    d.FieldByName(QStringLiteral("DateFirst")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("NameUser"))
        .setValue(QbAgreement->FieldByName(QStringLiteral("Cust_Name")).Value());
    if (!TbAgrObject->IsEmpty())
        d.FieldByName(QStringLiteral("ID_AgrObject"))
            .setValue(TbAgrObject->FieldByName(QStringLiteral("ID_AgrObject")).Value());
    const int kind = QbAgreement->FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger();
    d.FieldByName(QStringLiteral("ID_TypeOwner")).setAsInteger(IsFirmCustomer(kind) ? 4 : 1);
    const bool firm = IsFirmCustomer(kind);
    const QString key = firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    const QVariant customer =
        QbAgreement->FieldByName(firm ? QStringLiteral("Cust_Firm") : QStringLiteral("Cust_People"))
            .Value();
    if (const std::optional<QVariant> name = partyName(firm, customer.toInt())) {
        d.FieldByName(QStringLiteral("NameUser")).setValue(*name);
        d.FieldByName(key).setValue(customer);
    }
}

std::optional<QVariant> TDM1::partyName(bool firm, int id)
{
    Dataset* list = firm ? QbFirm : QbPeople;
    const QString key = firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    const QString name = firm ? QStringLiteral("Name_Who") : QStringLiteral("Family");
    // An import stands on the party it has just found or written for the
    // agreement, which took its name from that row: the right holder takes
    // the same name.
    if (CurrentImport && list->Active() && !list->IsEmpty() &&
        list->State() == DatasetState::Browse && list->FieldByName(key).AsInteger() == id)
        return list->FieldByName(name).Value();
    if (!(firm ? SeekFirmId(id) : SeekPeopleId(id)))
        return std::nullopt;
    return (firm ? QsFirm : QsPeople)->FieldByName(name).Value();
}

void TDM1::agrVisitNewRecord(Dataset& d)
{
    stampNew(d);
    d.FieldByName(QStringLiteral("DateInput")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("Reg_People"))
        .setValue(QbAgreement->FieldByName(QStringLiteral("Reg_People")).Value());
    if (IsFirmCustomer(QbAgreement->FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger())) {
        const QVariant firm = QbAgreement->FieldByName(QStringLiteral("Cust_Firm")).Value();
        if (QbFirm->Locate(QStringLiteral("ID_Firm"), firm) && !TbWorking->IsEmpty()) {
            TbWorking->First();
            d.FieldByName(QStringLiteral("Cust_People"))
                .setValue(TbWorking->FieldByName(QStringLiteral("ID_People")).Value());
        }
        return;
    }
    d.FieldByName(QStringLiteral("Cust_People"))
        .setValue(QbAgreement->FieldByName(QStringLiteral("Cust_People")).Value());
}

void TDM1::keepTaskValues(Dataset& d)
{
    keepFieldTexts(d, m_keptTask);
}

void TDM1::declareDetailEvents()
{
    // An import re-reads the people and firm lists once at its end
    // (ImportRun); the details it writes are read with their next master.
    const auto refreshUnlessImporting = [this](Dataset& d) {
        if (!CurrentImport)
            d.Refresh();
    };
    const auto stampNewRow = [this](Dataset& d) { stampNew(d); };
    const auto stampPost = [this](Dataset& d) { stampEdited(d); };

    QbPeople->BeforeInsert = [](Dataset& d) {
        if (d.IndexName().compare(QLatin1String("PR_People"), Qt::CaseInsensitive) == 0)
            d.setIndexName(QStringLiteral("SE_People_Name"));
    };
    QbPeople->OnNewRecord = [](Dataset& d) {
        d.FieldByName(QStringLiteral("ID_Country")).setAsInteger(kUkraine);
        d.FieldByName(QStringLiteral("Citizenship")).setAsInteger(kUkraine);
        d.FieldByName(QStringLiteral("ID_TypeDoc")).setAsInteger(1);
    };
    QbPeople->AfterPost = refreshUnlessImporting;
    QbFirm->BeforeInsert = [](Dataset& d) {
        if (d.IndexName().compare(QLatin1String("PR_Firm"), Qt::CaseInsensitive) == 0)
            d.setIndexName(QStringLiteral("SE_Firm_Name"));
    };
    QbFirm->OnNewRecord = [](Dataset& d) {
        d.FieldByName(QStringLiteral("Citizenship")).setAsInteger(kUkraine);
        d.FieldByName(QStringLiteral("ID_TypeFirm")).setAsInteger(1);
        d.FieldByName(QStringLiteral("ID_TypeDoc")).setAsInteger(19);
    };
    QbFirm->AfterPost = refreshUnlessImporting;
    // A firm goes with its staff and its bank accounts, in the delete's
    // transaction; an account still used elsewhere keeps all of them. The
    // lists of the firm shown follow the firm that becomes current.
    QbFirm->BeforeDelete = [this](Dataset& d) {
        const QVariant firm = d.FieldByName(QStringLiteral("ID_Firm")).Value();
        ReferenceGuard::deleteRowsOf(connection(), QStringLiteral("Working"),
                                     QStringLiteral("ID_Firm"), firm);
        ReferenceGuard::deleteRowsOf(connection(), QStringLiteral("BankScore"),
                                     QStringLiteral("ID_Firm"), firm);
    };
    // A new staff member belongs to the current firm (the staff follow it
    // through a parameter, not a field link) and has no position yet: one
    // must be picked before saving.
    TbWorking->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("ID_Firm"))
            .setValue(QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value());
        d.FieldByName(QStringLiteral("ID_TypeWorking")).setAsInteger(0);
    };
    // Banks and accounts keep when they were created and last changed; an
    // account names a bank of the directory, never a code without a bank.
    // A bank's code is its key: one already taken is refused in words.
    for (Dataset* stamped : {QbBank, TbBankScore})
        stamped->OnNewRecord = stampNewRow;
    QbBank->BeforePost = [this](Dataset& d) {
        requireFreeBankCode(connection(), d);
        stampEdited(d);
    };
    TbBankScore->BeforePost = [this](Dataset& d) {
        requireKnownBank(connection(), d.FieldByName(QStringLiteral("ID_Bank")).Value());
        stampEdited(d);
    };
    for (Dataset* refreshed : {TbBankScore, TbDepartment, TbWorking})
        refreshed->AfterPost = refreshUnlessImporting;
    // A template goes with its lines, in the delete's transaction.
    QbListWork->BeforeDelete = [this](Dataset& d) {
        ReferenceGuard::deleteRowsOf(connection(), QStringLiteral("ListWorkLnk"),
                                     QStringLiteral("ID_ListWork"),
                                     d.FieldByName(QStringLiteral("ID_ListWork")).Value());
    };
    QbListDoc->BeforeDelete = [this](Dataset& d) {
        ReferenceGuard::deleteRowsOf(connection(), QStringLiteral("ListDocLnk"),
                                     QStringLiteral("ID_ListDoc"),
                                     d.FieldByName(QStringLiteral("ID_ListDoc")).Value());
    };

    TbAgrObject->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        d.FieldByName(QStringLiteral("ObjectCount")).setAsInteger(1);
        d.FieldByName(QStringLiteral("PointsCount")).setAsInteger(4);
    };
    TbAgrUser->OnNewRecord = [this](Dataset& d) { agrUserNewRecord(d); };
    TbAgrService->BeforeInsert = [this](Dataset& d) { rememberServiceEmployee(d); };
    TbAgrService->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        d.FieldByName(QStringLiteral("ID_People")).setValue(m_serviceEmployee);
        if (!TbAgrObject->IsEmpty())
            d.FieldByName(QStringLiteral("ID_AgrObject"))
                .setValue(TbAgrObject->FieldByName(QStringLiteral("ID_AgrObject")).Value());
    };
    TsAgrService->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        if (!QsAgrTask->Active())
            return;
        for (const char* name : {"ID_Agreement", "ID_People", "ID_AgrObject"})
            d.FieldByName(QString::fromLatin1(name))
                .setValue(QsAgrTask->FieldByName(QString::fromLatin1(name)).Value());
    };
    TbAgrVisit->OnNewRecord = [this](Dataset& d) { agrVisitNewRecord(d); };
    TbAgrDoc->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("DateTake")).setAsDateTime(WallClock::today());
        stampNew(d);
    };
    TbAgrTask->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        if (!TbAgrObject->IsEmpty())
            d.FieldByName(QStringLiteral("ID_AgrObject"))
                .setValue(TbAgrObject->FieldByName(QStringLiteral("ID_AgrObject")).Value());
    };
    QsAgrTask->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        if (!QbTaskUser->IsEmpty())
            d.FieldByName(QStringLiteral("ID_People"))
                .setValue(QbTaskUser->FieldByName(QStringLiteral("ID_People")).Value());
    };
    for (Dataset* task : {TbAgrTask, QsAgrTask}) {
        task->BeforeEdit = [this](Dataset& d) { keepTaskValues(d); };
        task->BeforePost = [this](Dataset& d) { stampEdited(d); };
    }
    TbAgrTask->AfterWrite = [this](Dataset& d) { writeSaveEvent(QStringLiteral("agrtask"), d); };
    TbAgrTask->AfterPost = [](Dataset& d) { d.Refresh(); };
    TbAgrTask->BeforeDelete = [this](Dataset&) { WriteEventEdit(QStringLiteral("agrtask"), 3); };
    QsAgrTask->AfterWrite = [this](Dataset& d) {
        writeSaveEvent(QStringLiteral("agrtask_sql"), d);
    };
    QsAgrTask->BeforeDelete = [this](Dataset&) {
        WriteEventEdit(QStringLiteral("agrtask_sql"), 3);
    };
    QbAgrTree->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        const QVariant parent = d.ParamValue(QStringLiteral("idAgrTree"));
        d.FieldByName(QStringLiteral("ID_Primary")).setValue(parent.isNull() ? 0 : parent);
    };
    TbAgrPlan->OnNewRecord = [this](Dataset& d) {
        stampNew(d);
        d.FieldByName(QStringLiteral("Number"))
            .setAsInteger(
                nextNumberWithin(QStringLiteral("AgrPlan"), QStringLiteral("ID_Agreement"),
                                 QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).Value()));
    };
    for (Dataset* list : {QbListDoc, QbListWork, QbListPlan})
        list->OnNewRecord = stampNewRow;
    for (Dataset* lines : {TbListDocLnk, TbListWorkLnk})
        lines->OnNewRecord = stampNewRow;
    TbListPlanLnk->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("Number"))
            .setAsInteger(
                nextNumberWithin(QStringLiteral("ListPlanLnk"), QStringLiteral("ID_ListPlan"),
                                 QbListPlan->FieldByName(QStringLiteral("ID_ListPlan")).Value()));
    };
    // Template lines are numbered over the whole table, under the numbering lock.
    for (Dataset* lines : {TbListDocLnk, TbListWorkLnk})
        lines->BeforePost = [this](Dataset& d) {
            stampEdited(d);
            if (d.State() == DatasetState::Insert)
                d.FieldByName(QStringLiteral("Number"))
                    .setAsInteger(int(
                        KeyAllocator(connection()).next(d.TableName(), QStringLiteral("Number"))));
        };
    for (Dataset* stamped : {TbAgrObject, TbAgrUser, TbAgrService, TsAgrService, TbAgrVisit,
                             TbAgrDoc, TbAgrPlan, QbAgrTree, QbListDoc, QbListWork, QbListPlan})
        stamped->BeforePost = stampPost;
    for (Dataset* refreshed :
         {TbAgrObject, TbAgrUser, TbAgrService, TsAgrService, TbAgrVisit, TbAgrDoc, TbAgrPlan})
        refreshed->AfterPost = refreshUnlessImporting;
}

void TDM1::declareCalculatedFields()
{
    // The agreement's sum and the sums the links show are amounts, as the columns they come from.
    QbAgreement->addCalculatedField(QStringLiteral("Summ"), FieldType::Float).setMoney(true);
    QbAgreement->addCalculatedField(QStringLiteral("S"), FieldType::Float);
    QbAgreement->addCalculatedField(QStringLiteral("AgrTree"), FieldType::String, 250);
    QbPayment->addCalculatedField(QStringLiteral("ListName"), FieldType::String, 250);
    QbPayment->addCalculatedField(QStringLiteral("TypeOrder"), FieldType::String, 20);
    TtPayment->addCalculatedField(QStringLiteral("ListName"), FieldType::String, 250);
    TaPayment->addCalculatedField(QStringLiteral("TypeOrder"), FieldType::String, 20);
    for (Dataset* links : {TbPaymentLnk, TtPaymentLnk}) {
        const bool lower = links == TbPaymentLnk;
        links->addCalculatedField(lower ? QStringLiteral("Score_num") : QStringLiteral("Score_Num"),
                                  FieldType::String, 30);
        links->addCalculatedField(lower ? QStringLiteral("Score_date")
                                        : QStringLiteral("Score_Date"),
                                  FieldType::DateTime);
        links->addCalculatedField(lower ? QStringLiteral("Agreement_num")
                                        : QStringLiteral("Agreement_Num"),
                                  FieldType::String, 30);
        links->addCalculatedField(lower ? QStringLiteral("Agreement_date")
                                        : QStringLiteral("Agreement_Date"),
                                  FieldType::DateTime);
        links->addCalculatedField(QStringLiteral("Cust_Name"), FieldType::String, 250);
        links->addCalculatedField(QStringLiteral("Summ"), FieldType::Float).setMoney(true);
    }
    TbTaxBlankLnk->addCalculatedField(QStringLiteral("PaymentDate"), FieldType::DateTime);
    TbTaxBlankLnk->addCalculatedField(QStringLiteral("Number"), FieldType::String, 10);
    TbTaxBlankLnk->addCalculatedField(QStringLiteral("Summ"), FieldType::Float).setMoney(true);
    TbTaxBlankLnk->addCalculatedField(QStringLiteral("ID_TypePayment"), FieldType::Integer);
    TbTaxBlankLnk->addCalculatedField(QStringLiteral("Firm_Name"), FieldType::String, 250);
    TbBankScore->addCalculatedField(QStringLiteral("BankName"), FieldType::String, 200);
    TbBankScore->OnCalcFields = [this](Dataset& d) {
        const QVariant bank = d.FieldByName(QStringLiteral("ID_Bank")).Value();
        if (d.State() == DatasetState::Insert || bank.toInt() <= 0 || !QsBank->Active())
            return;
        const QVariant name =
            QsBank->Lookup(QStringLiteral("ID_Bank"), bank, QStringLiteral("Name"));
        if (!name.isNull())
            d.FieldByName(QStringLiteral("BankName")).setValue(name);
    };
    TbAgrObject->addCalculatedField(QStringLiteral("S"), FieldType::Float);
    TbAgrObject->OnCalcFields = [](Dataset& d) {
        d.FieldByName(QStringLiteral("S"))
            .setAsFloat(d.FieldByName(QStringLiteral("Area")).AsFloat() / 10000);
    };
    TbAgrDoc->addCalculatedField(QStringLiteral("Flag"), FieldType::String, 1);
    TbAgrDoc->addCalculatedField(QStringLiteral("TypeDoc"), FieldType::String, 20);
    TbAgrDoc->OnCalcFields = [](Dataset& d) {
        const bool attached =
            d.FieldByName(QStringLiteral("AttachDoc")).AsString().contains(QLatin1Char('.'));
        d.FieldByName(QStringLiteral("Flag"))
            .setAsString(attached ? QStringLiteral("*") : QString());
        const bool outgoing = d.FieldByName(QStringLiteral("ID_TypeDoc")).AsInteger() != 0;
        d.FieldByName(QStringLiteral("TypeDoc"))
            .setAsString(outgoing ? QStringLiteral("вихідний") : QStringLiteral("вхідний"));
    };
}
