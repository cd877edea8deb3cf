// Document and work templates applied to the current agreement, and made from it.
#include "data/Data1.h"

#include "data/Data2.h"

#include <QSet>

namespace {

// The values of one field over every row of a dataset, first to last.
QVariantList columnOf(Dataset& rows, const QString& fieldName)
{
    // The loop walks the cursor from First to Eof, so the dataset is left off the row it had
    // before the call; callers read every column they need before appending anything.
    QVariantList values;
    for (rows.First(); !rows.Eof(); rows.Next())
        values.append(rows.FieldByName(fieldName).Value());
    return values;
}

// Null values are dropped and duplicates collapse, so a kind listed twice counts once; a value
// that is not a number becomes 0 through toInt.
QSet<int> keysOf(const QVariantList& values)
{
    QSet<int> keys;
    for (const QVariant& value : values)
        if (!value.isNull())
            keys.insert(value.toInt());
    return keys;
}

} // namespace

// Appends one agreement document for each template kind the agreement does not hold yet, and
// returns how many it appended. For example, with the agreement holding kind 3 and the template
// listing 3, 5, 5 and a null, only one row for kind 5 is added and 1 is returned.
int TDM1::AddDocumentsFromTemplate()
{
    const QString kind = QStringLiteral("ID_TypeBlank");
    QSet<int> present = keysOf(columnOf(*TbAgrDoc, kind));
    // Kinds and names are read in two full passes over the same dataset, and index i pairs them,
    // so both passes must see the rows in the same order.
    const QVariantList kinds = columnOf(*TbListDocLnk, kind);
    const QVariantList names = columnOf(*TbListDocLnk, QStringLiteral("NameBlank"));
    int added = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i].isNull() || present.contains(kinds[i].toInt()))
            continue;
        TbAgrDoc->Append();
        TbAgrDoc->FieldByName(kind).setValue(kinds[i]);
        TbAgrDoc->FieldByName(QStringLiteral("NOTE")).setValue(names[i]);
        TbAgrDoc->Post();
        // Recording the new kind at once keeps a kind that the template lists twice from being
        // appended twice.
        present.insert(kinds[i].toInt());
        ++added;
    }
    return added;
}

// Works like AddDocumentsFromTemplate, but also copies the term and writes the template's work
// name into both NameTypeWork and NOTE.
int TDM1::AddServicesFromTemplate()
{
    const QString kind = QStringLiteral("ID_TypeWork");
    QSet<int> present = keysOf(columnOf(*TbAgrService, kind));
    const QVariantList kinds = columnOf(*TbListWorkLnk, kind);
    const QVariantList names = columnOf(*TbListWorkLnk, QStringLiteral("NameWork"));
    const QVariantList terms = columnOf(*TbListWorkLnk, QStringLiteral("Termin"));
    int added = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i].isNull() || present.contains(kinds[i].toInt()))
            continue;
        Dataset& service = *TbAgrService;
        service.Append();
        service.FieldByName(kind).setValue(kinds[i]);
        service.FieldByName(QStringLiteral("NameTypeWork")).setValue(names[i]);
        service.FieldByName(QStringLiteral("NOTE")).setValue(names[i]);
        service.FieldByName(QStringLiteral("Termin")).setValue(terms[i]);
        // The employee the new-record rule gave the service.
        if (SeekPeopleId(service.FieldByName(QStringLiteral("ID_People")).AsInteger()))
            service.FieldByName(QStringLiteral("NamePeople"))
                .setValue(QsPeople->FieldByName(QStringLiteral("Family")).Value());
        service.Post();
        present.insert(kinds[i].toInt());
        ++added;
    }
    return added;
}

// Appends a template row for the current agreement's type and user type but does not post it, so
// posting or cancelling is left to the caller. When the type is null, or the lookup finds no name,
// Name keeps whatever the new record gave it.
void TDM1::AppendTemplateForAgreement(Dataset& templates)
{
    const QVariant subject = QbAgreement->FieldByName(QStringLiteral("ID_TypeAgreement")).Value();
    templates.Append();
    templates.FieldByName(QStringLiteral("ID_TypeAgreement")).setValue(subject);
    templates.FieldByName(QStringLiteral("ID_TypeUser"))
        .setValue(QbAgreement->FieldByName(QStringLiteral("Cust_TypeUser")).Value());
    const QVariant name = subject.isNull()
                              ? QVariant()
                              : m_dm2.TbTypeAgreement->Lookup(QStringLiteral("ID_TypeAgreement"),
                                                              subject, QStringLiteral("Name"));
    if (!name.isNull())
        templates.FieldByName(QStringLiteral("Name")).setValue(name);
}

// Template lines need a kind: rows of the agreement without one are left out.
void TDM1::AddTemplateLinesFromDocuments()
{
    const QVariantList kinds = columnOf(*TbAgrDoc, QStringLiteral("ID_TypeBlank"));
    int number = 0;
    for (const QVariant& kind : kinds) {
        if (kind.isNull())
            continue;
        TbListDocLnk->Append();
        TbListDocLnk->FieldByName(QStringLiteral("Number")).setAsInteger(++number);
        TbListDocLnk->FieldByName(QStringLiteral("ID_TypeBlank")).setValue(kind);
        // A kind missing from TbTypeBlank makes Lookup return a null, which toString turns into an
        // empty name; the services version leaves NameWork unset in that case instead.
        TbListDocLnk->FieldByName(QStringLiteral("NameBlank"))
            .setAsString(m_dm2.TbTypeBlank
                             ->Lookup(QStringLiteral("ID_TypeBlank"), kind, QStringLiteral("Name"))
                             .toString());
        TbListDocLnk->Post();
    }
}

void TDM1::AddTemplateLinesFromServices()
{
    const QVariantList kinds = columnOf(*TbAgrService, QStringLiteral("ID_TypeWork"));
    // Terms are read in a separate pass, indexed like the kinds, so each line keeps its own
    // service's term.
    const QVariantList terms = columnOf(*TbAgrService, QStringLiteral("Termin"));
    int number = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i].isNull())
            continue;
        TbListWorkLnk->Append();
        TbListWorkLnk->FieldByName(QStringLiteral("Number")).setAsInteger(++number);
        TbListWorkLnk->FieldByName(QStringLiteral("Termin")).setValue(terms[i]);
        TbListWorkLnk->FieldByName(QStringLiteral("ID_TypeWork")).setValue(kinds[i]);
        const QVariant name = m_dm2.TbTypeWork->Lookup(QStringLiteral("ID_TypeWork"), kinds[i],
                                                       QStringLiteral("Name"));
        if (!name.isNull())
            TbListWorkLnk->FieldByName(QStringLiteral("NameWork")).setValue(name);
        TbListWorkLnk->Post();
    }
}
