// Calendar plans of agreements and their templates, and the change log of a record.
#include "data/AgreementDetails.h"

#include "data/Data1.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QSet>

namespace AgreementDetails {

int addStagesFromTemplate(TDM1& dm1)
{
    // Existing stage names are lowercased before the transaction opens, so name matches ignore
    // case.
    Dataset& plan = *dm1.TbAgrPlan;
    Dataset& stages = *dm1.TbListPlanLnk;
    QSet<QString> present;
    for (plan.First(); !plan.Eof(); plan.Next())
        present.insert(plan.FieldByName(QStringLiteral("NamePlan")).AsString().toLower());
    int added = 0;
    Transaction transaction(dm1.connection());
    for (stages.First(); !stages.Eof(); stages.Next()) {
        const QString name = stages.FieldByName(QStringLiteral("NamePlan")).AsString();
        if (present.contains(name.toLower()))
            continue;
        plan.Append();
        plan.FieldByName(QStringLiteral("NamePlan")).setAsString(name);
        plan.FieldByName(QStringLiteral("Termin"))
            .setValue(stages.FieldByName(QStringLiteral("Termin")).Value());
        plan.Post();
        // Recording each added name also skips repeats within the template. Example: plan
        // {"Survey"} with template {"survey", "Report", "Report"} adds only "Report" and returns
        // 1.
        present.insert(name.toLower());
        ++added;
    }
    transaction.commit();
    return added;
}

void addTemplateStagesFromPlan(TDM1& dm1)
{
    Dataset& plan = *dm1.TbAgrPlan;
    Dataset& stages = *dm1.TbListPlanLnk;
    Transaction transaction(dm1.connection());
    // Numbering restarts at 1 on each call, whatever stages the template already holds.
    int number = 0;
    for (plan.First(); !plan.Eof(); plan.Next()) {
        stages.Append();
        stages.FieldByName(QStringLiteral("Number")).setAsInteger(++number);
        stages.FieldByName(QStringLiteral("NamePlan"))
            .setValue(plan.FieldByName(QStringLiteral("NamePlan")).Value());
        stages.FieldByName(QStringLiteral("Termin"))
            .setValue(plan.FieldByName(QStringLiteral("Termin")).Value());
        stages.Post();
    }
    transaction.commit();
}

// The stages go with their template, so that none is left to a later one.
void deletePlanTemplate(TDM1& dm1)
{
    Dataset& templates = *dm1.QbListPlan;
    // The key is read before Delete moves the cursor off the template.
    const QVariant key = templates.FieldByName(QStringLiteral("ID_ListPlan")).Value();
    Transaction transaction(dm1.connection());
    // Child stages are deleted in the same transaction, before the template row.
    dm1.connection().exec(QStringLiteral("Delete From ListPlanLnk Where ID_ListPlan = ?"), {key});
    templates.Delete();
    transaction.commit();
    // The refresh runs after commit, so the stage list no longer shows deleted rows.
    dm1.TbListPlanLnk->Refresh();
}

HistoryQuery historyQuery(const TDM1& dm1, const QString& tag)
{
    const QString select = QStringLiteral(
        "Select E.ID_EventEdit, E.ID_EventUser, E.ID_TypeEvent, E.ID_Code, E.DateEdit, "
        "E.TableName, E.Note, U.ID_Access, U.OS, U.Computer, U.Screen, U.Login, U.Name, U.DateIn, "
        "U.DateOut From EventEdit E, EventUser U Where ");
    const QString rest =
        QStringLiteral(" And E.ID_Code = :Code And U.ID_EventUser = E.ID_EventUser Order By "
                       "E.ID_EventEdit");
    struct Kind
    {
        const char* tag;
        Dataset* dataset;
        const char* key;
        const char* caption;
    };
    const Kind kinds[] = {
        {"agreement", dm1.QbAgreement, "ID_Agreement", "рахунки/угоди/акты"},
        {"agrpay", dm1.QbPayment, "ID_AgrPay", "платіжні доручення"},
        {"agrtax", dm1.QbTaxBlank, "ID_AgrTax", "податкові накладні"},
        {"agrtask", dm1.TbAgrTask, "ID_AgrTask", "завдання"},
        {"agrtask_sql", dm1.QsAgrTask, "ID_AgrTask", "завдання"},
    };
    for (const Kind& kind : kinds) {
        if (tag != QLatin1String(kind.tag))
            continue;
        const Dataset& records = *kind.dataset;
        // Gives 0 when the dataset is closed, empty or its key is Null.
        const QVariant code = records.Active() && !records.IsEmpty()
                                  ? records.FieldByName(QString::fromLatin1(kind.key)).Value()
                                  : QVariant(0);
        // Either task editor logs a task: both tags show all its events.
        const QString table = tag.startsWith(QLatin1String("agrtask"))
                                  ? QStringLiteral("E.TableName Like 'agrtask%'")
                                  : QStringLiteral("E.TableName = :Tag");
        return {select + table + rest, code.isNull() ? QVariant(0) : code,
                QString::fromUtf8(kind.caption)};
    }
    // An unknown tag still carries :Tag and :Code, so the caller binds the same parameters, and "1
    // = 0" returns no rows.
    return {select + QStringLiteral("1 = 0 And E.TableName = :Tag") + rest, 0, QString()};
}

} // namespace AgreementDetails
