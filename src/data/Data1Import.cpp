// The journal's rules of the imports: the duplicate check, type rows and
// staff links found or added, one workbook row turned into an agreement,
// and the unit of work every imported agreement is written in.
#include "data/Data1.h"

#include "common/TarnFunctions.h"
#include "data/Data2.h"
#include "data/ImportUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/text/AppError.h"

#include <QSqlQuery>

#include <QDebug>

#include <cmath>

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
    for (Dataset* detail : m_dm1.DbAgreement->details())
        if (detail->Active() && !writes.contains(detail)) {
            detail->Close();
            m_closed.append(detail);
        }
    QSqlQuery numbers = m_dm1.connection().query(
        QStringLiteral("Select Score_Num From Agreement Where Score_Num Is Not Null"));
    while (numbers.next())
        m_numbers.insert(numbers.value(0).toString().trimmed().toLower());
    m_dm1.CurrentImport = this;
    m_batch.emplace(m_dm1.connection());
}

ImportRun::~ImportRun()
{
    m_dm1.CurrentImport = nullptr;
    try {
        // The units before a failed one are whole: they are kept.
        m_batch->commit();
    } catch (const std::exception& e) {
        qWarning() << "committing an import:" << e.what();
    }
    try {
        for (Dataset* list : {m_dm1.QbPeople, m_dm1.QbFirm})
            if (list->Active())
                list->Refresh();
        for (Dataset* detail : std::as_const(m_closed))
            if (detail)
                detail->Open();
    } catch (const std::exception& e) {
        qWarning() << "re-reading after an import:" << e.what();
    }
}

void ImportRun::checkpoint()
{
    m_batch->commit();
    m_batch.reset();
    m_batch.emplace(m_dm1.connection());
}

bool ImportRun::numberTaken(const QString& scoreNum) const
{
    return m_numbers.contains(scoreNum.trimmed().toLower());
}

void ImportRun::takeNumber(const QString& scoreNum)
{
    m_numbers.insert(scoreNum.trimmed().toLower());
}

ImportUnit::ImportUnit(TDM1& dm1, QList<Dataset*> touched) : m_dm1(dm1)
{
    for (Dataset* dataset : touched)
        if (dataset)
            m_touched.append(dataset);
    Dataset* list = m_dm1.QbAgreement;
    if (list->Active() && !list->IsEmpty())
        m_agreement = list->FieldByName(QStringLiteral("ID_Agreement")).Value();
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

// Nothing may escape here: the unit ends while its error goes to the caller.
void ImportUnit::undo()
{
    for (auto it = m_touched.crbegin(); it != m_touched.crend(); ++it) {
        Dataset* dataset = *it;
        if (dataset &&
            (dataset->State() == DatasetState::Insert || dataset->State() == DatasetState::Edit)) {
            try {
                dataset->Cancel();
            } catch (const std::exception& e) {
                qWarning() << "cancelling an import row:" << e.what();
            }
        }
    }
    try {
        m_transaction->rollback();
    } catch (const std::exception& e) {
        qWarning() << "rolling an import unit back:" << e.what();
    }
    for (Dataset* dataset : std::as_const(m_touched)) {
        try {
            if (dataset && dataset->Active())
                dataset->Refresh();
        } catch (const std::exception& e) {
            qWarning() << "re-reading after a failed import row:" << e.what();
        }
    }
    try {
        Dataset* list = m_dm1.QbAgreement;
        if (list->Active() && !m_agreement.isNull())
            list->Locate(QStringLiteral("ID_Agreement"), m_agreement);
    } catch (const std::exception& e) {
        qWarning() << "returning to the agreement:" << e.what();
    }
}

// --- rules ---------------------------------------------------------------------------------

bool TDM1::ScoreNumExists(const QString& scoreNum)
{
    if (CurrentImport)
        return CurrentImport->numberTaken(scoreNum);
    const QString condition = connection().dialect().caseInsensitiveEquals(
        QStringLiteral("Score_Num"), QStringLiteral("?"));
    return connection()
               .scalar(QStringLiteral("Select Count(*) From Agreement Where ") + condition,
                       {scoreNum.trimmed()})
               .toInt() > 0;
}

int TDM1::FindOrAddType(Dataset* types, const QString& nameField, const QString& name)
{
    const QString wanted = name.trimmed();
    Field& key = types->Fields(0);
    if (types->Locate(nameField, wanted, kIgnoreCase))
        return key.AsInteger();
    types->Append();
    types->FieldByName(nameField).setAsString(wanted);
    const TableMeta* meta =
        connection().catalog() ? connection().catalog()->table(types->TableName()) : nullptr;
    const ColumnMeta* keyMeta = meta ? meta->column(key.FieldName()) : nullptr;
    // A code the user would type: the next free one, under the numbering lock.
    if (keyMeta && keyMeta->key == KeyKind::TypedCode && key.IsNull())
        key.setAsInteger(int(KeyAllocator(connection()).next(types->TableName(), key.FieldName())));
    types->Post();
    return key.AsInteger();
}

void TDM1::EnsureStaffLink(int person, const QVariant& typeWorking, const QVariant& typeActivity)
{
    if (person <= 0 || QbFirm->IsEmpty() || TbWorking->Locate(QStringLiteral("ID_People"), person))
        return;
    TbWorking->Append();
    // The staff list follows the firm through a parameter, so its row takes the firm here.
    TbWorking->FieldByName(QStringLiteral("ID_Firm"))
        .setValue(QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value());
    TbWorking->FieldByName(QStringLiteral("ID_People")).setAsInteger(person);
    if (!typeWorking.isNull())
        TbWorking->FieldByName(QStringLiteral("ID_TypeWorking")).setValue(typeWorking);
    if (!typeActivity.isNull())
        TbWorking->FieldByName(QStringLiteral("ID_TypeActivity")).setValue(typeActivity);
    TbWorking->Post();
}

bool TDM1::ImportSheetRow(const QStringList& cells)
{
    const auto cell = [&cells](int column) { return cells.value(column - 1).trimmed(); };
    const QString number = cell(1);
    if (ScoreNumExists(number))
        return false;
    ImportUnit unit(*this, {QbAgreement, QbPeople, QbFirm, TbWorking, m_dm2.TbTypeWorking,
                            TbAgrObject, TbAgrUser});
    const auto field = [](Dataset* d, const char* name) -> Field& {
        return d->FieldByName(QString::fromLatin1(name));
    };
    Dataset* agreement = QbAgreement;
    agreement->Append();
    for (const char* name : {"Score_Num", "Agreement_Num", "Akt_Num"})
        field(agreement, name).setAsString(number);
    const QDate date = TextToDate(cell(2));
    field(agreement, "Score_Date").setAsDateTime(date.startOfDay(Qt::UTC));
    field(agreement, "Agreement_Date").setAsDateTime(date.startOfDay(Qt::UTC));
    const auto person = [&] {
        return FindOrAddPeople(cell(8), QString(), cell(7), cell(9), QString(), QString(),
                               QString(), cell(10), 1);
    };
    if (cell(3).isEmpty()) {
        field(agreement, "Cust_TypeUser").setAsInteger(1);
        field(agreement, "Cust_People").setAsInteger(person());
        field(agreement, "Cust_Name").setAsString(cell(7));
    } else {
        field(agreement, "Cust_TypeUser").setAsInteger(3);
        const int firm = FindOrAddFirm(cell(4), QString(), cell(3), cell(9), cell(10));
        field(agreement, "Cust_Firm").setAsInteger(firm);
        const bool onFirm = firm > 0 && field(QbFirm, "ID_Firm").AsInteger() == firm;
        if (onFirm) {
            QbFirm->Edit();
            field(QbFirm, "ID_Taxpdv").setAsString(cell(5));
            QbFirm->Post();
        }
        const int representative = person();
        field(agreement, "Cust_People").setAsInteger(representative);
        field(agreement, "Cust_Name").setAsString(cell(3));
        if (onFirm && representative > 0) {
            const QVariant position =
                cell(6).isEmpty()
                    ? QVariant()
                    : QVariant(FindOrAddType(m_dm2.TbTypeWorking, QStringLiteral("Name"), cell(6)));
            EnsureStaffLink(representative, position);
        }
    }
    field(agreement, "Sum_Full").setAsFloat(TxtToFloat(cell(11), 0));
    field(agreement, "Sum_PDV").setAsFloat(TxtToFloat(cell(12), 0));
    agreement->Post();

    TbAgrObject->Append();
    field(TbAgrObject, "IKN").setAsString(cell(13));
    field(TbAgrObject, "Address").setAsString(cell(14));
    field(TbAgrObject, "Area").setAsFloat(TxtToFloat(cell(15), 0));
    field(TbAgrObject, "Perimeter").setAsFloat(TxtToFloat(cell(16), 0));
    field(TbAgrObject, "PointsCount").setAsInteger(int(std::lround(TxtToFloat(cell(17), 0))));
    field(TbAgrObject, "Summ").setAsFloat(field(agreement, "Summ").AsFloat());
    TbAgrObject->Post();

    TbAgrUser->Append();
    field(TbAgrUser, "ID_TypeOwner")
        .setAsInteger(ownerKindOf(field(agreement, "Cust_TypeUser").AsInteger()));
    field(TbAgrUser, "NameUser").setAsString(field(agreement, "Cust_Name").AsString());
    TbAgrUser->Post();
    if (agreement->State() == DatasetState::Insert || agreement->State() == DatasetState::Edit)
        agreement->Post();
    unit.commit();
    if (CurrentImport)
        CurrentImport->takeNumber(number);
    return true;
}
