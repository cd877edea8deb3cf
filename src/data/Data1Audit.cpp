// The change log: one EventEdit row per created, changed, deleted or restored
// agreement, payment order, tax invoice or task, and per printed document.
#include "data/Data1.h"

#include "data/Data2.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kSeparator = QStringLiteral(" | ");

// A row to read: the current one, or the one being written inside a post.
bool hasReadableRow(const Dataset& d)
{
    return d.Active() && (!d.IsEmpty() || d.State() == DatasetState::Insert);
}

} // namespace

TDM1::AuditSubject TDM1::auditSubject(const QString& tag) const
{
    const QString task = QStringLiteral("ID_AgrTask");
    const QList<QPair<QString, bool>> taskNote = {{QStringLiteral("NamePeople"), false},
                                                  {QStringLiteral("NameTypeTask"), false}};
    if (tag == QLatin1String("agreement"))
        return {QbAgreement,
                QStringLiteral("ID_Agreement"),
                {{QStringLiteral("Score_Num"), false},
                 {QStringLiteral("Score_Date"), true},
                 {QStringLiteral("Cust_Name"), true}}};
    if (tag == QLatin1String("score"))
        return {QbAgreement,
                QStringLiteral("ID_Agreement"),
                {{QStringLiteral("Score_Num"), false}, {QStringLiteral("Score_Date"), true}}};
    if (tag == QLatin1String("agrpay"))
        return {QbPayment,
                QStringLiteral("ID_AgrPay"),
                {{QStringLiteral("Number"), false}, {QStringLiteral("PaymentDate"), true}}};
    if (tag == QLatin1String("agrtax"))
        return {QbTaxBlank,
                QStringLiteral("ID_AgrTax"),
                {{QStringLiteral("Number"), false}, {QStringLiteral("Cust_Name"), false}}};
    if (tag == QLatin1String("agrtask"))
        return {TbAgrTask, task, taskNote};
    if (tag == QLatin1String("agrtask_sql"))
        return {QsAgrTask, task, taskNote};
    return {};
}

QStringList* TDM1::keptValues(const QString& tag)
{
    if (tag == QLatin1String("agreement"))
        return &m_keptAgreement;
    if (tag == QLatin1String("agrpay"))
        return &m_keptPayment;
    if (tag == QLatin1String("agrtax"))
        return &m_keptTax;
    if (tag == QLatin1String("agrtask") || tag == QLatin1String("agrtask_sql"))
        return &m_keptTask;
    return nullptr;
}

// The text of every field by position, as the dataset enters edit state.
void TDM1::keepFieldTexts(Dataset& d, QStringList& kept)
{
    if (kept.isEmpty())
        kept = QStringList(d.FieldCount());
    for (int i = 0; i < d.FieldCount() && i < kept.size(); ++i)
        kept[i] = d.Fields(i).AsString();
}

// A tag without kept values (a print mark's "score") has no change to log.
bool TDM1::changedSinceEdit(const QString& tag, Dataset& d, const QStringList* kept)
{
    if (!kept)
        return false;
    for (int i = 0; i < d.FieldCount(); ++i) {
        const QString name = d.Fields(i).FieldName();
        if (name.compare(QLatin1String("Edited"), Qt::CaseInsensitive) == 0)
            continue;
        if (tag == QLatin1String("agreement") &&
            name.compare(QLatin1String("Flag"), Qt::CaseInsensitive) == 0)
            continue;
        if (d.Fields(i).AsString() != kept->value(i))
            return true;
    }
    return false;
}

QString TDM1::auditNote(const QString& tag, Dataset& d) const
{
    QStringList parts;
    const bool readable = hasReadableRow(d);
    for (const auto& [name, shown] : auditSubject(tag).note) {
        const Field* field = readable ? d.FindField(name) : nullptr;
        parts.append(!field ? QString() : shown ? field->DisplayText() : field->AsString());
    }
    return parts.join(kSeparator);
}

void TDM1::WriteEventEdit(const QString& tag, int kind, const QString& noteTail)
{
    writeEvent(tag, auditSubject(tag).dataset, keptValues(tag), kind, noteTail);
}

// The log row of a tag's subject as one dataset holds it, its kind-2 test
// against the values kept when that dataset entered edit state.
void TDM1::writeEvent(const QString& tag, Dataset* d, const QStringList* kept, int kind,
                      const QString& noteTail)
{
    const AuditSubject subject = auditSubject(tag);
    if (kind == 2 && (!d || !changedSinceEdit(tag, *d, kept)))
        return;
    QVariant key;
    QString note;
    if (d) {
        key = hasReadableRow(*d) ? d->FieldByName(subject.key).AsInteger() : 0;
        note = auditNote(tag, *d);
        if (!noteTail.isEmpty())
            note += kSeparator + noteTail;
    }
    writeEventRow(tag, kind, key, note);
}

// One change-log row; a long note is cut to its column: the log never fails
// the save it records.
void TDM1::writeEventRow(const QString& tag, int kind, const QVariant& key, const QString& note)
{
    Dataset* log = m_dm2.TbEventEdit;
    log->Append();
    try {
        const Field* run = m_dm2.QbEventUser->Active()
                               ? m_dm2.QbEventUser->FindField(QStringLiteral("ID_EventUser"))
                               : nullptr;
        log->FieldByName(QStringLiteral("ID_EventUser"))
            .setValue(run && !run->IsNull() ? run->Value() : QVariant(m_dm2.RunId));
        log->FieldByName(QStringLiteral("ID_TypeEvent")).setAsInteger(kind);
        log->FieldByName(QStringLiteral("DateEdit")).setAsDateTime(WallClock::now());
        log->FieldByName(QStringLiteral("TableName")).setAsString(tag);
        if (key.isValid()) {
            log->FieldByName(QStringLiteral("ID_Code")).setAsInteger(key.toInt());
            Field& field = log->FieldByName(QStringLiteral("Note"));
            const int size = field.Size() > 0 ? field.Size() : 200;
            field.setAsString(note.left(size));
        }
        log->Post();
    } catch (...) {
        whileFailing("cancelling a log row not saved", [log] {
            if (log->State() == DatasetState::Insert)
                log->Cancel();
        });
        throw;
    }
}

// A change of an agreement made by a rule through its own command, logged
// as an edit with the note the journal's own edits get.
void TDM1::writeAgreementEvent(const QVariant& agreement)
{
    QSqlQuery row = connection().query(
        QStringLiteral("Select Score_Num, Score_Date, Cust_Name From Agreement Where "
                       "ID_Agreement = ?"),
        {agreement});
    if (!row.next())
        return;
    const QVariant date = row.value(1);
    const QDateTime shown = date.isNull() ? QDateTime()
                            : date.typeId() == QMetaType::QDateTime
                                ? date.toDateTime()
                                : WallClock::fromStoredText(date.toString());
    const QString note =
        QStringList{row.value(0).toString(),
                    shown.isValid() ? DelphiFormat::dateToStr(shown.date()) : QString(),
                    row.value(2).toString()}
            .join(kSeparator);
    writeEventRow(QStringLiteral("agreement"), 2, agreement, note);
}

void TDM1::writeSaveEvent(const QString& tag, const Dataset& d)
{
    if (d.State() != DatasetState::Insert && d.State() != DatasetState::Edit)
        return; // a deletion, logged by its BeforeDelete
    WriteEventEdit(tag, d.State() == DatasetState::Insert ? 1 : 2);
}

QString TDM1::PrintMark()
{
    // The Windows-1251 character 252, as the journal has always stored it.
    return QString(CodePage::charFrom1251(252));
}

void TDM1::MarkAgreementPrinted(const QString& templateFile)
{
    Dataset* list = QbAgreement;
    if (!list->Active() || list->IsEmpty())
        return;
    // Through the agreement's own cursor: an editor's pending changes stay its own.
    const Field& id = list->FieldByName(QStringLiteral("ID_Agreement"));
    if (list->FieldByName(QStringLiteral("Flag")).AsString() != PrintMark() && !id.IsNull())
        WriteAgreementRow(id.AsInteger(), [](Dataset& agreement) {
            agreement.FieldByName(QStringLiteral("Flag")).setAsString(PrintMark());
        });
    WriteEventEdit(QStringLiteral("score"), 4, QFileInfo(templateFile).fileName());
}

void TDM1::TakeStoredPrintMark(int agreement)
{
    Dataset* list = QbAgreement;
    if (!list->Active())
        return;
    QSqlQuery stored = connection().query(
        QStringLiteral("Select Flag From Agreement Where ID_Agreement = ?"), {agreement});
    if (!stored.next())
        return;
    const QVariant mark = stored.value(0);
    const QString shown =
        list->Lookup(QStringLiteral("ID_Agreement"), agreement, QStringLiteral("Flag")).toString();
    if (mark.toString() != shown)
        list->takeWrittenValues({agreement}, {{QStringLiteral("Flag"), mark}});
}

void TDM1::WriteAgreementRow(int agreement, const std::function<void(Dataset&)>& change)
{
    Dataset row(ComponentKind::AdoQuery);
    row.setObjectName(QStringLiteral("AgreementRow"));
    row.setConnection(&connection());
    row.setCommandText(
        QStringLiteral("Select * From Agreement Where ID_Agreement = :ID_Agreement"));
    row.setUpdateTable(QStringLiteral("Agreement"), QStringLiteral("ID_Agreement"));
    row.setParamValue(QStringLiteral("ID_Agreement"), agreement);
    row.Open();
    if (row.IsEmpty())
        return;
    QStringList kept;
    keepFieldTexts(row, kept);
    QStringList written;
    row.BeforePost = [this, &written, &kept](Dataset& d) {
        stampEdited(d);
        for (int i = 0; i < d.FieldCount(); ++i)
            if (d.Fields(i).AsString() != kept.value(i))
                written.append(d.Fields(i).FieldName());
    };
    row.AfterWrite = [this, &kept](Dataset& d) {
        writeEvent(QStringLiteral("agreement"), &d, &kept, 2);
    };
    row.Edit();
    change(row);
    row.Post();
    QVariantMap values;
    for (const QString& name : std::as_const(written))
        values.insert(name, row.FieldByName(name).Value());
    if (QbAgreement->Active())
        QbAgreement->takeWrittenValues({agreement}, values);
}
