// The customer of an agreement as its form names it: the person or firm, a
// firm's representative with his staff link, and its bank account, found or
// created when the agreement is saved; the classifier rows a typed name
// stands for; the executor firm's staff by surname.
#include "data/Data1.h"

#include "common/TextParsing.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"

#include <array>

namespace {

const LocateOptions kIgnoreCase{true, false};

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void setText(Dataset& d, const char* field, const QString& value)
{
    d.FieldByName(QString::fromLatin1(field)).setAsString(value);
}

// The code, the name with its dative and genitive, address and phone of a
// person or firm, into the columns named in that order (an empty name: none).
void setNameTexts(Dataset& d, const std::array<const char*, 6>& columns,
                  const std::array<QString, 6>& texts)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i])
            setText(d, columns[i], texts[i]);
}

void editOrAppend(Dataset& d, bool found)
{
    if (found)
        d.Edit();
    else
        d.Append();
}

// A passport is written when it has a series or a number; its date only
// when typed in full, a two-digit year taken into its century.
void writePassport(Dataset& person, const PassportTexts& passport)
{
    if ((passport.serial + passport.number).isEmpty())
        return;
    setText(person, "Pas_Serial", passport.serial);
    setText(person, "Pas_Number", passport.number);
    if (passport.date.size() == 10) {
        const QDate date = FixDateCentury(TextToDate(passport.date));
        Field& issued = person.FieldByName(QStringLiteral("Pas_Date"));
        if (date.isValid())
            issued.setAsDateTime(date.startOfDay(Qt::UTC));
        else
            issued.Clear();
    }
    setText(person, "Pas_Take", passport.issued);
}

} // namespace

// The three rules that find a person: by the key the agreement holds when the
// surname is still the same, by the tax code when the surname is the same,
// then by the surname alone. A person of that surname whose stored tax code
// differs from the one typed is someone else: no row is found for it.
bool TDM1::LocatePerson(int knownId, const QString& code, const QString& family, bool codeRenames)
{
    Dataset& people = *QbPeople;
    people.setFiltered(false);
    const auto sameFamily = [&people, &family] {
        return people.FieldByName(QStringLiteral("Family")).AsString() == family;
    };
    if (knownId > 0 && people.Locate(QStringLiteral("ID_People"), knownId) && sameFamily())
        return true;
    if (code.trimmed().size() > 5 && people.Locate(QStringLiteral("Taxcode"), code, kIgnoreCase) &&
        (codeRenames || sameFamily()))
        return true;
    if (family.trimmed().isEmpty() || !people.Locate(QStringLiteral("Family"), family, kIgnoreCase))
        return false;
    const QString stored = people.FieldByName(QStringLiteral("Taxcode")).AsString().trimmed();
    const QString typed = code.trimmed();
    return stored.isEmpty() || typed.isEmpty() || sameIgnoringCase(stored, typed);
}

// By the key the agreement holds when the name is still the same, by the
// code whatever the name, then by the name; a new firm otherwise.
bool TDM1::locateFirm(int knownId, const QString& code, const QString& name)
{
    Dataset& firms = *QbFirm;
    firms.setFiltered(false);
    if (knownId > 0 && firms.Locate(QStringLiteral("ID_Firm"), knownId) &&
        firms.FieldByName(QStringLiteral("Name_Who")).AsString() == name)
        return true;
    if (code.trimmed().size() > 5 &&
        firms.Locate(QStringLiteral("ID_Code"), code.trimmed(), kIgnoreCase))
        return true;
    return !name.trimmed().isEmpty() && firms.Locate(QStringLiteral("Name_Who"), name, kIgnoreCase);
}

CustomerKeys TDM1::WriteCustomer(const CustomerEntry& entry)
{
    CustomerKeys keys;
    if (entry.customer.name.trimmed().isEmpty())
        return keys;
    // The lists were read at start; another workstation may have added the
    // person, firm or account the editor found since. Read again inside the
    // save's transaction, which holds the write lock, they stay as read until
    // the save ends.
    ReloadParties();
    if (!IsFirmCustomer(entry.kind)) {
        writePersonCustomer(entry, keys);
        return keys;
    }
    writeFirmCustomer(entry, keys);
    writeRepresentative(entry, keys);
    writeBankAccount(entry.bank, keys);
    return keys;
}

// A found person is read again through the one-row cursor and changed there;
// a new one is appended through it.
void TDM1::writePersonCustomer(const CustomerEntry& entry, CustomerKeys& keys)
{
    const CustomerTexts& texts = entry.customer;
    const bool found = LocatePerson(entry.people, texts.code, texts.name, entry.codeRenames);
    const int id = found ? QbPeople->FieldByName(QStringLiteral("ID_People")).AsInteger() : 0;
    SeekPeopleId(id);
    Dataset& person = *QsPeople;
    editOrAppend(person, found);
    setNameTexts(
        person, {"Taxcode", "Family", "Family2", "Family3", "Address", "Phone"},
        {texts.code, texts.name, texts.dative, texts.genitive, texts.address, texts.phone});
    writePassport(person, entry.passport);
    person.Post();
    keys.people = person.FieldByName(QStringLiteral("ID_People")).AsInteger();
    keys.name = person.FieldByName(QStringLiteral("Family")).AsString();
    QbPeople->Refresh();
}

// The firm cursor stays on the firm, so the staff and accounts below are its own.
void TDM1::writeFirmCustomer(const CustomerEntry& entry, CustomerKeys& keys)
{
    const CustomerTexts& texts = entry.customer;
    Dataset& firm = *QbFirm;
    editOrAppend(firm, locateFirm(entry.firm, texts.code, texts.name));
    setNameTexts(
        firm, {"ID_Code", "Name_Who", "Name_Towhom", "Name_Whom", "Address", "Phone"},
        {texts.code, texts.name, texts.dative, texts.genitive, texts.address, texts.phone});
    firm.Post();
    keys.firm = firm.FieldByName(QStringLiteral("ID_Firm")).AsInteger();
    keys.name = firm.FieldByName(QStringLiteral("Name_Who")).AsString();
}

void TDM1::writeRepresentative(const CustomerEntry& entry, CustomerKeys& keys)
{
    const RepresentativeTexts& texts = entry.representative;
    if (texts.family.trimmed().isEmpty())
        return;
    Dataset& people = *QbPeople;
    editOrAppend(people, LocatePerson(entry.people, texts.code, texts.family, entry.codeRenames));
    setNameTexts(people, {"Taxcode", "Family", "Family2", "Family3", nullptr, nullptr},
                 {texts.code, texts.family, texts.dative, texts.genitive, {}, {}});
    people.Post();
    keys.people = people.FieldByName(QStringLiteral("ID_People")).AsInteger();
    if (!texts.position.trimmed().isEmpty()) {
        Dataset& positions = *m_dm2.TbTypeWorking;
        const QVariant position = ClassifierKey(positions, QStringLiteral("ID_TypeWorking"),
                                                QStringLiteral("Name"), texts.position, false);
        positions.Edit();
        setText(positions, "Name", texts.position.trimmed());
        setText(positions, "Name3", texts.positionGenitive);
        positions.Post();
        writeStaffLink(keys, QStringLiteral("ID_TypeWorking"), position);
    }
    if (!texts.basis.trimmed().isEmpty()) {
        const QVariant basis =
            ClassifierKey(*m_dm2.TbTypeActivity, QStringLiteral("ID_TypeActivity"),
                          QStringLiteral("Name_Who"), texts.basis, false);
        writeStaffLink(keys, QStringLiteral("ID_TypeActivity"), basis);
    }
}

// The firm's staff link of the representative, appended when he has none.
void TDM1::writeStaffLink(const CustomerKeys& keys, const QString& field, const QVariant& value)
{
    Dataset& staff = *TbWorking;
    const bool found = staff.Locate(QStringLiteral("ID_People"), keys.people);
    editOrAppend(staff, found);
    staff.FieldByName(QStringLiteral("ID_Firm")).setAsInteger(keys.firm);
    staff.FieldByName(QStringLiteral("ID_People")).setAsInteger(keys.people);
    staff.FieldByName(field).setValue(value);
    staff.Post();
}

// An account with nothing typed is none. Otherwise the account number and a
// bank code are needed, and the bank must be known or named: a known code
// takes its bank (renamed when a name is typed), a new code with a name adds
// the bank. What is missing stops the save with a message saying so; nothing
// typed is dropped without a word.
void TDM1::writeBankAccount(const BankAccountTexts& texts, CustomerKeys& keys)
{
    const QString account = texts.account.trimmed();
    const QString mfo = texts.mfo.trimmed();
    const QString bankName = texts.bankName.trimmed();
    if (account.isEmpty() && mfo.isEmpty() && bankName.isEmpty())
        return;
    if (account.isEmpty())
        throw AppError(QStringLiteral("Банківський рахунок замовника не збережено: заповніть "
                                      "поле \"р/рахунок\" або очистіть поля \"МФО\" та "
                                      "\"Банк\"."));
    if (mfo.isEmpty())
        throw AppError(QStringLiteral("Банківський рахунок замовника не збережено: заповніть "
                                      "поле \"МФО\"."));
    const int code = PartyRules::bankCode(mfo);
    if (code == 0)
        throw AppError(PartyRules::bankCodeRefusal(mfo));
    Dataset& bank = *QbBank;
    const bool known = bank.Locate(QStringLiteral("ID_Bank"), code);
    if (!known && bankName.isEmpty())
        throw AppError(QStringLiteral("Банку з МФО %1 немає у довіднику банків: заповніть поле "
                                      "\"Банк\".")
                           .arg(PartyRules::bankCodeText(code)));
    if (!bankName.isEmpty()) {
        editOrAppend(bank, known);
        bank.FieldByName(QStringLiteral("ID_Bank")).setAsInteger(code);
        bank.FieldByName(QStringLiteral("Name")).setAsString(bankName);
        bank.Post();
        QsBank->Refresh();
    }
    Dataset& accounts = *TbBankScore;
    editOrAppend(accounts, accounts.Locate(QStringLiteral("CountNumber"), account));
    accounts.FieldByName(QStringLiteral("CountNumber")).setAsString(account);
    accounts.FieldByName(QStringLiteral("ID_Bank")).setAsInteger(code);
    accounts.Post();
    keys.bankScore = accounts.FieldByName(QStringLiteral("ID_BankScore")).AsInteger();
}

QVariant TDM1::ClassifierKey(Dataset& classifier, const QString& keyField, const QString& nameField,
                             const QString& text, bool blankIsNull)
{
    const QString name = text.trimmed();
    if (name.isEmpty() && blankIsNull)
        return QVariant();
    classifier.setFiltered(false);
    if (classifier.Locate(nameField, name, kIgnoreCase))
        return classifier.FieldByName(keyField).Value();
    // Another workstation may have added the name since the list was read:
    // under the write lock the list is read again, and only a name still
    // missing is added.
    Transaction transaction(connection());
    classifier.Refresh();
    if (!classifier.Locate(nameField, name, kIgnoreCase)) {
        classifier.Append();
        classifier.FieldByName(nameField).setAsString(name);
        Field& key = classifier.FieldByName(keyField);
        const TableMeta* meta = connection().catalog()
                                    ? connection().catalog()->table(classifier.TableName())
                                    : nullptr;
        const ColumnMeta* column = meta ? meta->column(keyField) : nullptr;
        // A code the user would type: a new name gets the next free one.
        if (column && column->key == KeyKind::TypedCode && key.IsNull())
            key.setValue(KeyAllocator(connection()).next(classifier.TableName(), keyField));
        classifier.Post();
    }
    transaction.commit();
    return classifier.FieldByName(keyField).Value();
}

TDM1::StaffLink TDM1::StaffLinkOf(int firm, int person)
{
    QSqlQuery link = connection().query(
        QStringLiteral("Select W.ID_TypeWorking, W.ID_TypeActivity From Working W Where "
                       "W.ID_Firm = ? And W.ID_People = ? Order By W.DateIn, W.ID_Working"),
        {firm, person});
    if (!link.next())
        return {};
    return {link.value(0), link.value(1)};
}

QStringList TDM1::NamesStartingWith(const QString& table, const QString& column,
                                    const QString& text)
{
    const SqlDialect& dialect = connection().dialect();
    QSqlQuery rows = connection().query(
        QStringLiteral("Select %1 From %2 Where %3 Order By %1")
            .arg(column, table, dialect.caseInsensitiveLike(column, QStringLiteral("?"))),
        {SqlDialect::likePattern(text, SqlDialect::LikeMatch::StartsWith)});
    QStringList names;
    while (rows.next()) {
        const QString name = rows.value(0).toString().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// --- the executor firm's staff ------------------------------------------------------------

QStringList TDM1::StaffFamilies(int firm)
{
    QStringList families;
    QSqlQuery rows = connection().query(
        QStringLiteral("Select P.Family From Working W, People P Where W.ID_Firm = ? And "
                       "P.ID_People = W.ID_People Order By P.Family"),
        {firm});
    while (rows.next()) {
        const QString family = rows.value(0).toString().trimmed();
        if (!family.isEmpty())
            families.append(family);
    }
    return families;
}

// The last staff member of that surname, as the surname lists pick them.
int TDM1::StaffMemberByFamily(int firm, const QString& family)
{
    const SqlDialect& dialect = connection().dialect();
    QSqlQuery rows = connection().query(
        QStringLiteral("Select W.ID_People From Working W, People P Where W.ID_Firm = ? And "
                       "P.ID_People = W.ID_People And %1 Order By W.ID_Working")
            .arg(dialect.caseInsensitiveLike(QStringLiteral("P.Family"), QStringLiteral("?"))),
        {firm, SqlDialect::likePattern(family, SqlDialect::LikeMatch::Exact)});
    int id = 0;
    while (rows.next())
        id = rows.value(0).toInt();
    return id;
}

// Another workstation may have added to the lists since they were read.
void TDM1::ReloadParties()
{
    for (Dataset* list :
         {QbPeople, QbFirm, QbBank, QsBank, m_dm2.TbTypeAgreement, m_dm2.TbTypeAgrState,
          m_dm2.TbTypeWork, m_dm2.TbTypeWorking, m_dm2.TbTypeActivity})
        ReadAgain(*list);
}

void TDM1::LookUpAndWrite(std::initializer_list<Dataset*> lists, const std::function<void()>& write)
{
    Transaction transaction(connection());
    for (Dataset* list : lists)
        ReadAgain(*list);
    write();
    transaction.commit();
}

void TDM1::AddBankWhenMissing(int code, const QString& name)
{
    if (code <= 0 || name.trimmed().isEmpty())
        return;
    Dataset& banks = *QbBank;
    LookUpAndWrite({&banks}, [&] {
        if (banks.Locate(QStringLiteral("ID_Bank"), code))
            return;
        banks.Append();
        banks.FieldByName(QStringLiteral("ID_Bank")).setAsInteger(code);
        banks.FieldByName(QStringLiteral("Name")).setAsString(name);
        banks.Post();
    });
}

void TDM1::ReadAgain(Dataset& list)
{
    if (!list.Active())
        return;
    if (list.State() == DatasetState::Insert || list.State() == DatasetState::Edit)
        list.Cancel();
    list.Refresh();
}
