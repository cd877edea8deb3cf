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

// The key and note fields of each tag, made once: every saved row asks for them.
TDM1::AuditSubject TDM1::auditSubject(const QString& tag) const
{
    using Note = QList<QPair<QString, bool>>;
    static const QString agreementKey = QStringLiteral("ID_Agreement");
    static const QString taskKey = QStringLiteral("ID_AgrTask");
    static const Note agreementNote = {{QStringLiteral("Score_Num"), false},
                                       {QStringLiteral("Score_Date"), true},
                                       {QStringLiteral("Cust_Name"), true}};
    static const Note scoreNote = {{QStringLiteral("Score_Num"), false},
                                   {QStringLiteral("Score_Date"), true}};
    static const Note paymentNote = {{QStringLiteral("Number"), false},
                                     {QStringLiteral("PaymentDate"), true}};
    static const Note taxNote = {{QStringLiteral("Number"), false},
                                 {QStringLiteral("Cust_Name"), false}};
    static const Note taskNote = {{QStringLiteral("NamePeople"), false},
                                  {QStringLiteral("NameTypeTask"), false}};
    if (tag == QLatin1String("agreement"))
        return {QbAgreement, agreementKey, agreementNote};
    if (tag == QLatin1String("score"))
        return {QbAgreement, agreementKey, scoreNote};
    if (tag == QLatin1String("agrpay"))
        return {QbPayment, QStringLiteral("ID_AgrPay"), paymentNote};
    if (tag == QLatin1String("agrtax"))
        return {QbTaxBlank, QStringLiteral("ID_AgrTax"), taxNote};
    if (tag == QLatin1String("agrtask"))
        return {TbAgrTask, taskKey, taskNote};
    if (tag == QLatin1String("agrtask_sql"))
        return {QsAgrTask, taskKey, taskNote};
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

QString TDM1::auditNote(const AuditSubject& subject, Dataset& d)
{
    QStringList parts;
    parts.reserve(subject.note.size());
    const bool readable = hasReadableRow(d);
    for (const auto& [name, shown] : subject.note) {
        const Field* field = readable ? d.FindField(name) : nullptr;
        parts.append(!field ? QString() : shown ? field->DisplayText() : field->AsString());
    }
    return parts.join(kSeparator);
}

void TDM1::WriteEventEdit(const QString& tag, int kind, const QString& noteTail)
{
    const AuditSubject subject = auditSubject(tag);
    writeEvent(tag, subject, subject.dataset, keptValues(tag), kind, noteTail);
}

void TDM1::writeEvent(const QString& tag, Dataset* d, const QStringList* kept, int kind,
                      const QString& noteTail)
{
    writeEvent(tag, auditSubject(tag), d, kept, kind, noteTail);
}

// The log row of a tag's subject as one dataset holds it, its kind-2 test
// against the values kept when that dataset entered edit state.
void TDM1::writeEvent(const QString& tag, const AuditSubject& subject, Dataset* d,
                      const QStringList* kept, int kind, const QString& noteTail)
{
    if (kind == 2 && (!d || !changedSinceEdit(tag, *d, kept)))
        return;
    QVariant key;
    QString note;
    if (d) {
        key = hasReadableRow(*d) ? d->FieldByName(subject.key).AsInteger() : 0;
        note = auditNote(subject, *d);
        if (!noteTail.isEmpty())
            note += kSeparator + noteTail;
    }
    writeEventRow(tag, kind, key, note);
}

// One change-log row; a long note is cut to its column: the log never fails
// the save it records. During an import the row goes in as the list's post
// would write it, in the save's own transaction, without the list holding
// it row by row; the run reads the list again as it ends (ImportRun).
void TDM1::writeEventRow(const QString& tag, int kind, const QVariant& key, const QString& note)
{
    Dataset* log = m_dm2.TbEventEdit;
    if (CurrentImport && log->Active() && log->State() == DatasetState::Browse)
        return log->InsertNotHeld(eventRowValues(*log, tag, kind, key, note));
    log->Append();
    try {
        for (const auto& [name, value] : eventRowValues(*log, tag, kind, key, note))
            log->FieldByName(name).setValue(value);
        log->Post();
    } catch (...) {
        whileFailing("cancelling a log row not saved", [log] {
            if (log->State() == DatasetState::Insert)
                log->Cancel();
        });
        throw;
    }
}

// The columns of a change-log row and their values; the agreement's key and
// the note only with a key.
QList<QPair<QString, QVariant>> TDM1::eventRowValues(const Dataset& log, const QString& tag,
                                                     int kind, const QVariant& key,
                                                     const QString& note) const
{
    static const QString runColumn = QStringLiteral("ID_EventUser");
    static const QString kindColumn = QStringLiteral("ID_TypeEvent");
    static const QString dateColumn = QStringLiteral("DateEdit");
    static const QString tagColumn = QStringLiteral("TableName");
    static const QString keyColumn = QStringLiteral("ID_Code");
    static const QString noteColumn = QStringLiteral("Note");
    const Field* run =
        m_dm2.QbEventUser->Active() ? m_dm2.QbEventUser->FindField(runColumn) : nullptr;
    QList<QPair<QString, QVariant>> values;
    values.reserve(6);
    values.append({runColumn, run && !run->IsNull() ? run->Value() : QVariant(m_dm2.RunId)});
    values.append({kindColumn, kind});
    values.append({dateColumn, WallClock::now()});
    values.append({tagColumn, tag});
    if (key.isValid()) {
        values.append({keyColumn, key.toInt()});
        const int size = log.FieldByName(noteColumn).Size();
        values.append({noteColumn, note.left(size > 0 ? size : 200)});
    }
    return values;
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
    const QDateTime shown = WallClock::fromDriver(date);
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
