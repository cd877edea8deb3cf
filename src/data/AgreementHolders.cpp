// The directories a right holder names, found or written as its editor saves it.
#include "data/AgreementDetails.h"

#include "common/NameDeclension.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/DelphiFormat.h"

namespace AgreementDetails {

namespace {

// Passed to Locate and Lookup wherever a match ignores letter case.
constexpr LocateOptions kIgnoreCase{true, false};

// The field names of a person's or a firm's subject texts, in SubjectTexts order.
struct SubjectColumns
{
    // The key column: used to locate by a known key and to reread the new key after Post.
    const char* key;
    const char* code;
    const char* name;
    const char* dative;
    const char* genitive;
};

// TDM1::LookUpAndWrite, with what the write returns.
template <class Write> auto lookedUp(TDM1& dm1, std::initializer_list<Dataset*> lists, Write write)
{
    // Value-initialised, so if LookUpAndWrite never runs the callback, the result is 0 or a null
    // QVariant.
    decltype(write()) written{};
    dm1.LookUpAndWrite(lists, [&] { written = write(); });
    return written;
}

int writeSubject(TDM1& dm1, Dataset& parties, const SubjectColumns& c, int known,
                 const SubjectTexts& texts)
{
    // A blank name returns 0 before the dataset is touched.
    if (texts.name.trimmed().isEmpty())
        return 0;
    return lookedUp(dm1, {&parties}, [&] {
        // Unfiltering lets Locate reach rows a filter would hide.
        parties.setFiltered(false);
        const QString key = QString::fromLatin1(c.key);
        const QString name = QString::fromLatin1(c.name);
        // Looked up as the columns store them (cut to their size), the texts of
        // a long name find the row their last save wrote.
        const auto stored = [&parties](const char* column, const QString& text) {
            return parties.FieldByName(QString::fromLatin1(column)).toWrite(text);
        };
        // Three tries, in order. First, the known key, kept only while its stored name equals the
        // typed name exactly. Second, a trimmed code longer than 5 characters. Third, the trimmed
        // name, case ignored. Example: known 7, renamed since, falls through to the code.
        const bool found = (known > 0 && parties.Locate(key, known) &&
                            parties.FieldByName(name).Value() == stored(c.name, texts.name)) ||
                           (texts.code.trimmed().size() > 5 &&
                            parties.Locate(QString::fromLatin1(c.code),
                                           stored(c.code, texts.code.trimmed()), kIgnoreCase)) ||
                           parties.Locate(name, stored(c.name, texts.name.trimmed()), kIgnoreCase);
        if (found)
            parties.Edit();
        else
            parties.Append();
        // Untrimmed texts are written to all six columns, so an emptied box clears its column.
        // Address and Phone share their names in both tables.
        const std::pair<const char*, const QString*> values[] = {
            {c.code, &texts.code},         {c.name, &texts.name},       {c.dative, &texts.dative},
            {c.genitive, &texts.genitive}, {"Address", &texts.address}, {"Phone", &texts.phone}};
        for (const auto& [column, text] : values)
            parties.FieldByName(QString::fromLatin1(column)).setAsString(*text);
        parties.Post();
        // The list re-reads itself after a post: find the row again by its key.
        const QVariant id = parties.FieldByName(key).Value();
        parties.Locate(key, id);
        return id.toInt();
    });
}

// The key of a row of `table` whose text columns equal the values (letter
// case ignored) and whose date column holds the date (or none); 0 for none.
int findDecision(Connection& db, const QStringList& columns, const QStringList& values,
                 const QDate& date)
{
    // Each column is wrapped in coalesce with '', so a Null column matches an empty trimmed value.
    // An invalid date requires a Null Dec_Date. Min returns the oldest key; no match gives Null,
    // which toInt makes 0.
    QStringList where;
    QVariantList binds;
    for (int i = 0; i < columns.size(); ++i) {
        where.append(db.dialect().caseInsensitiveEquals(
            db.dialect().coalesce(columns[i], QStringLiteral("''")), QStringLiteral("?")));
        binds.append(values[i].trimmed());
    }
    if (date.isValid()) {
        where.append(QStringLiteral("Dec_Date = ?"));
        binds.append(QDateTime(date, QTime()));
    } else {
        where.append(QStringLiteral("Dec_Date Is Null"));
    }
    return db
        .scalar(QStringLiteral("Select Min(ID_Decision) From Decision Where ") +
                    where.join(QStringLiteral(" And ")),
                binds)
        .toInt();
}

// The firm (person) of the decision's organ (representative): the known one
// of that name, else the one of that code and name, else a new one.
int writeNamed(TDM1& dm1, Dataset& parties, const char* key, const char* nameColumn, int known,
               const QString& kuatu, const QString& name)
{
    return lookedUp(dm1, {&parties}, [&] {
        parties.setFiltered(false);
        const QString keyField = QString::fromLatin1(key);
        const QString nameField = QString::fromLatin1(nameColumn);
        // The known key counts only with a case-sensitive, untrimmed name match. Otherwise
        // ID_Kuatu and the name are located together, case ignored.
        const bool found = (known > 0 && parties.Locate(keyField, known) &&
                            parties.FieldByName(nameField).AsString() == name) ||
                           parties.Locate(QStringLiteral("ID_Kuatu;") + nameField,
                                          QVariantList{kuatu, name}, kIgnoreCase);
        if (found)
            parties.Edit();
        else
            parties.Append();
        // Only the code and the name are written; the row's other columns stay as they were.
        parties.FieldByName(QStringLiteral("ID_Kuatu")).setAsString(kuatu);
        parties.FieldByName(nameField).setAsString(name);
        parties.Post();
        const QVariant id = parties.FieldByName(keyField).Value();
        parties.Locate(keyField, id);
        return id.toInt();
    });
}

} // namespace

QVariant classifierKey(TDM1& dm1, Dataset& classifier, const QString& keyField, const QString& text)
{
    return lookedUp(dm1, {&classifier}, [&] {
        // Name is the text column in which the classifier looks up the text.
        return dm1.ClassifierKey(classifier, keyField, QStringLiteral("Name"), text);
    });
}

QVariant customerSidePerson(TDM1& dm1, const QString& family)
{
    const QString name = family.trimmed();
    if (name.isEmpty())
        return QVariant();
    Dataset& people = *dm1.QbPeople;
    return lookedUp(dm1, {&people}, [&]() -> QVariant {
        // A match returns the key from QsPeople, where SeekPeopleLike positions it, not from
        // QbPeople.
        if (dm1.SeekPeopleLike(QStringLiteral("Family"), name))
            return dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value();
        people.Append();
        people.FieldByName(QStringLiteral("Family")).setAsString(name);
        people.FieldByName(QStringLiteral("Family2")).setAsString(NamesToDative(name));
        people.FieldByName(QStringLiteral("Family3")).setAsString(NameToGenitive(name));
        people.Post();
        const QVariant person = people.FieldByName(QStringLiteral("ID_People")).Value();
        const Dataset& agreement = *dm1.QbAgreement;
        const int firm = agreement.FieldByName(QStringLiteral("Cust_Firm")).AsInteger();
        // EnsureStaffLink runs only once QbFirm is positioned on the customer firm and the
        // customer is a firm. A person who is found is never linked.
        if (TDM1::IsFirmCustomer(
                agreement.FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger()) &&
            firm > 0 && dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), firm))
            dm1.EnsureStaffLink(person.toInt());
        return person;
    });
}

int writeHolderPerson(TDM1& dm1, int known, const SubjectTexts& texts)
{
    // The person's columns are the key, tax code, surname and its dative and genitive forms.
    return writeSubject(dm1, *dm1.QbPeople,
                        {"ID_People", "TaxCode", "Family", "Family2", "Family3"}, known, texts);
}

int writeHolderFirm(TDM1& dm1, int known, const SubjectTexts& texts)
{
    // The firm's key, code and three name forms fill the same roles as the person's.
    return writeSubject(dm1, *dm1.QbFirm,
                        {"ID_Firm", "ID_Code", "Name_Who", "Name_Towhom", "Name_Whom"}, known,
                        texts);
}

int writeDecision(TDM1& dm1, int known, const DecisionTexts& texts)
{
    if (texts.name.trimmed().isEmpty())
        return 0;
    Connection& db = dm1.connection();
    // The date is parsed before any dataset is touched, so a ConversionError leaves QbDecision
    // alone. Example: a 10-character "dd.mm.yyyy" is parsed; a 6-character text counts as no date.
    const QDate date = texts.date.size() > 7 ? DelphiFormat::strToDate(texts.date) : QDate();
    Dataset& decisions = *dm1.QbDecision;
    return lookedUp(dm1, {&decisions}, [&] {
        decisions.setFiltered(false);
        int id = 0;
        // The known decision is kept only while its Dec_Num equals the typed number exactly,
        // untrimmed.
        if (known > 0 && decisions.Locate(QStringLiteral("ID_Decision"), known) &&
            decisions.FieldByName(QStringLiteral("Dec_Num")).AsString() == texts.number)
            id = known;
        if (!id)
            id = findDecision(db, {QStringLiteral("ID_Kuatu"), QStringLiteral("Dec_Num")},
                              {texts.kuatu, texts.number}, date);
        if (!id)
            id = findDecision(db, {QStringLiteral("Dec_Num")}, {texts.number}, date);
        // If the found key can't be located, a new row is appended instead.
        if (id && decisions.Locate(QStringLiteral("ID_Decision"), id))
            decisions.Edit();
        else
            decisions.Append();
        const auto set = [&](const char* name, const QVariant& value) {
            decisions.FieldByName(QString::fromLatin1(name)).setValue(value);
        };
        set("Name", texts.name);
        set("ID_Kuatu", texts.kuatu);
        set("Dec_Date", date.isValid() ? QVariant(QDateTime(date, QTime())) : QVariant());
        set("Dec_Num", texts.number);
        set("Blank_Num", texts.blank);
        const QVariant type = DM2()->TbTypeDec->Lookup(QStringLiteral("Name"), texts.type.trimmed(),
                                                       QStringLiteral("ID_TypeDec"), kIgnoreCase);
        // An unknown type leaves ID_Typeorgan as it was.
        if (!type.isNull())
            set("ID_Typeorgan", type);
        // The decision's current ID_Firm is passed as the known firm. A row just appended passes
        // whatever its new record holds. writeNamed posts QbFirm before this decision is posted.
        if (!texts.organ.trimmed().isEmpty())
            set("ID_Firm", writeNamed(dm1, *dm1.QbFirm, "ID_Firm", "Name_Who",
                                      decisions.FieldByName(QStringLiteral("ID_Firm")).AsInteger(),
                                      texts.kuatu, texts.organ));
        if (!texts.representative.trimmed().isEmpty())
            set("ID_People",
                writeNamed(dm1, *dm1.QbPeople, "ID_People", "Family",
                           decisions.FieldByName(QStringLiteral("ID_People")).AsInteger(),
                           texts.kuatu, texts.representative));
        decisions.Post();
        const QVariant key = decisions.FieldByName(QStringLiteral("ID_Decision")).Value();
        // Post may re-read the list, so the decision is located again to stay current, as the
        // header promises.
        decisions.Locate(QStringLiteral("ID_Decision"), key);
        return key.toInt();
    });
}

} // namespace AgreementDetails
