// Record commands of the journal pages that the data module carries out:
// soft deletion and restoration with their log rows, and the copy of an
// agreement with its plots and right holders.
#include "data/Data1.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool skipped(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The columns of the row the query stands on, into the same-named writable
// fields of the row being appended, except the skipped ones.
void copyColumns(const QSqlRecord& record, Dataset& target, const QStringList& skippedNames)
{
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        Field* field = target.FindField(name);
        if (!field || field->Calculated() || field->ReadOnly() || skipped(skippedNames, name))
            continue;
        field->setValue(record.value(i));
    }
}

} // namespace

void TDM1::writeSoftDeleteFlag(Dataset& list, const QString& tag, bool deleted)
{
    Transaction transaction(connection());
    list.Edit();
    Field& flag = list.FieldByName(QStringLiteral("fDelete"));
    if (deleted)
        flag.setAsBoolean(true);
    else
        flag.Clear();
    try {
        list.Post();
    } catch (...) {
        whileFailing("cancelling a mark not saved", [&list] { list.Cancel(); });
        throw;
    }
    WriteEventEdit(tag, deleted ? 3 : 5);
    transaction.commit();
}

void TDM1::SoftDelete(Dataset& list, const QString& tag)
{
    writeSoftDeleteFlag(list, tag, true);
}

void TDM1::Restore(Dataset& list, const QString& tag)
{
    writeSoftDeleteFlag(list, tag, false);
}

// Copies the agreement's rows of a detail table into the detail of the new
// current agreement; returns each copied row's key with the key of its copy.
QHash<int, int> TDM1::copyDetailRows(Dataset& target, const QString& table, const QString& key,
                                     int source, const QHash<int, int>& plots)
{
    QHash<int, int> copies;
    // Read whole before writing: a driver may not keep a result open across statements.
    QList<QSqlRecord> rows;
    QSqlQuery query = connection().query(
        QStringLiteral("Select * From %1 Where ID_Agreement = ?").arg(table), {source});
    while (query.next())
        rows.append(query.record());
    for (const QSqlRecord& row : std::as_const(rows)) {
        target.Append();
        copyColumns(row, target, {key, QStringLiteral("ID_Agreement")});
        // A right holder of a copied plot holds the copy of that plot.
        if (Field* plot = target.FindField(QStringLiteral("ID_AgrObject"));
            plot && !plots.isEmpty())
            if (const int copy = plots.value(plot->AsInteger()); copy > 0)
                plot->setAsInteger(copy);
        target.Post();
        copies.insert(row.value(key).toInt(), target.FieldByName(key).AsInteger());
    }
    return copies;
}

bool TDM1::CopyAgreement(int agreement)
{
    QSqlQuery source = connection().query(
        QStringLiteral("Select * From Agreement Where ID_Agreement = ?"), {agreement});
    if (!source.next())
        return false;
    const QSqlRecord original = source.record();
    source.finish();
    // Numbers, barcode and sums are made anew; the copy is neither paid,
    // deleted nor printed, and the new-record rule stamps its creation.
    static const QStringList notCopied = {
        QStringLiteral("ID_Agreement"),  QStringLiteral("Barcode"),
        QStringLiteral("Agreement_Num"), QStringLiteral("Score_Num"),
        QStringLiteral("Akt_Num"),       QStringLiteral("Number"),
        QStringLiteral("Sum_Full"),      QStringLiteral("Sum_Real"),
        QStringLiteral("Sum_PDV"),       QStringLiteral("Payment_Sum"),
        QStringLiteral("Payment_Date"),  QStringLiteral("fPay"),
        QStringLiteral("fDelete"),       QStringLiteral("Flag"),
        QStringLiteral("Created"),       QStringLiteral("Edited")};
    Dataset& list = *QbAgreement;
    Transaction transaction(connection());
    list.Append();
    copyColumns(original, list, notCopied);
    list.Post();
    const QHash<int, int> plots = copyDetailRows(*TbAgrObject, QStringLiteral("AgrObject"),
                                                 QStringLiteral("ID_AgrObject"), agreement);
    copyDetailRows(*TbAgrUser, QStringLiteral("AgrUser"), QStringLiteral("ID_AgrUser"), agreement,
                   plots);
    transaction.commit();
    return true;
}
