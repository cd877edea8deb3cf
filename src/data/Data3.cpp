/*
 * Copies agreements from the tables of a previous version of the journal into the journal module
 * it is attached to. OpenTables must come first: it reads every table from one folder, checks
 * their columns, finds where the copied columns sit and derives the source tag from the firm
 * table. ImportAgreement then handles one legacy row at a time inside an ImportUnit. It appends
 * the agreement, skips it when an earlier run already imported it, and otherwise copies its
 * columns and imports the executor, customer, staff, bank accounts, plots and services before
 * committing. Parties, accounts and work kinds are remembered in the journal's current import
 * batch, and per-row name and place-code caches live until CloseTables resets them.
 */
#include "data/Data3.h"

#include "common/NameDeclension.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/ImportUnit.h"
#include "platform/db/Connection.h"
#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <span>

using namespace Qt::StringLiterals; // u"..."_s: a name asked for every row, never allocated

namespace {

// The options passed to every Locate that matches legacy text against the journal: a firm's code,
// a firm's name, and a decision's number with its date.
const LocateOptions kIgnoreCase{true, false};

// A null value gives an empty string, because DisplayText returns nothing for it.
QString trimmed(const QVariant& value)
{
    return TDM3::DisplayText(value).trimmed();
}

// A whole number zero-padded to the width; empty for none.
QString padded(const QVariant& value, int width)
{
    // The width is a minimum, not a limit, and fractions are rounded first. For example, 7 at
    // width 3 gives "007", 3.6 at width 2 gives "04", and 123456 at width 5 stays "123456".
    if (value.isNull())
        return QString();
    return QStringLiteral("%1").arg(qint64(std::llround(value.toDouble())), width, 10,
                                    QLatin1Char('0'));
}

// A legacy date as the journal's date-time columns hold it.
QVariant stored(QVariant value)
{
    // Only a QDate is turned into a date-time, at midnight UTC. Every other type, including a
    // date-time, is returned unchanged.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay(Qt::UTC);
    return value;
}

// The field takes the legacy value as the journal's columns hold it; a
// value that needs no change goes as it is, not copied.
void setStored(Field& field, const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        field.setValue(stored(value));
    else
        field.setValue(value);
}

// The list's current row takes the values, edited only when one of them is
// new to it: a party met again (the executor's staff on every agreement, a
// firm just added with them) is not posted again.
void writeWhatIsNew(Dataset& list, const QList<std::pair<QString, QVariant>>& values)
{
    // With an empty list, all_of is true, so nothing is edited. Once any value differs, every
    // value in the list is written, not only the ones that changed, and the row is posted.
    const bool current = std::all_of(values.cbegin(), values.cend(), [&list](const auto& value) {
        return list.FieldByName(value.first).holdsAlready(value.second);
    });
    if (current)
        return;
    list.Edit();
    for (const auto& [field, value] : values)
        list.FieldByName(field).setValue(value);
    list.Post();
}

// A journal field and the legacy column it takes as it is.
struct Copy
{
    QString field;
    QString column;
};
// Each pair is the journal field, then the legacy column. Some names differ only in case or
// spelling, such as Score_Date from Score_date and fComplite from FComplit. The position of a pair
// is its index in the list that columnsOf builds, so pairs may be reordered only together with
// that list.
const Copy kAgreementCopies[] = {
    {u"Created"_s, u"Created"_s},
    {u"Edited"_s, u"Edited"_s},
    {u"Application_Date"_s, u"Application_Date"_s},
    {u"Score_Date"_s, u"Score_date"_s},
    {u"Agreement_Date"_s, u"Agreement_date"_s},
    {u"Akt_Date"_s, u"Akt_Date"_s},
    {u"Termin"_s, u"Termin"_s},
    {u"Termin_Date"_s, u"Termin_Date"_s},
    {u"Sum_Full"_s, u"Sum_Full"_s},
    {u"Payment_Sum"_s, u"Payment_Sum"_s},
    {u"Payment_Date"_s, u"Payment_Date"_s},
    {u"fTake"_s, u"FTake"_s},
    {u"fComplite"_s, u"FComplit"_s},
    {u"Date_Expert"_s, u"Date_Expert"_s},
    {u"Date_Registr"_s, u"Date_Registr"_s},
    {u"Date_Finish"_s, u"Date_Finish"_s},
};
// The plot's area comes from LandArea, and the Rating fields come from the legacy Tax columns.
const Copy kPlotCopies[] = {
    {u"Area"_s, u"LandArea"_s},
    {u"PointsCount"_s, u"PointsCount"_s},
    {u"Summ"_s, u"Summ"_s},
    {u"Lease_Term"_s, u"Lease_Term"_s},
    {u"Lease_DateFirst"_s, u"Lease_DateFirst"_s},
    {u"Lease_DateLast"_s, u"Lease_DateLast"_s},
    {u"Rating_Date"_s, u"Tax_Date"_s},
    {u"Rating_Sum"_s, u"Tax_Sum"_s},
};

// Where the table holds the copies' columns (-1 for one it lacks): found
// once for the tables, not again by every row.
QList<int> columnsOf(const ParadoxTable& table, std::span<const Copy> copies)
{
    // Entry i of the result belongs to copies[i]. copyColumns reads both lists by that same index.
    QList<int> columns;
    columns.reserve(qsizetype(copies.size()));
    for (const Copy& copy : copies)
        columns.append(table.fieldIndex(copy.column));
    return columns;
}

// The legacy row's columns into the fields of the list's current row.
void copyColumns(Dataset& list, const ParadoxTable& table, int row, std::span<const Copy> copies,
                 const QList<int>& columns)
{
    // The columns list must have been built by columnsOf from this same copies array. Otherwise an
    // index names another column, or at() runs past the end.
    for (size_t i = 0; i < copies.size(); ++i)
        setStored(list.FieldByName(copies[i].field), table.value(row, columns.at(qsizetype(i))));
}

// A date-time also converts to a date here. A null value, or one that converts to an invalid date,
// counts as no date.
bool after0(const QVariant& date)
{
    return !date.isNull() && date.toDate().isValid();
}

} // namespace

// The area code that titleDecision gives a new decision when the plot's place cannot be found in
// the place table.
const QString TDM3::FallbackAreaCode = QStringLiteral("35");

// Kept with the journal module it copies into, and gone with it.
TDM3& DM3()
{
    // Only direct children of the journal module are searched. The first call creates the module
    // with the journal module as its Qt parent, so later calls return that same object.
    TDM1* dm1 = DM1();
    if (auto* dm3 = dm1->findChild<TDM3*>(QString(), Qt::FindDirectChildrenOnly))
        return *dm3;
    return *new TDM3(*dm1, dm1);
}

TDM3::TDM3(TDM1& dm1, QObject* parent) : QObject(parent), m_dm1(dm1)
{
    // The object name is set, though the lookup above finds the module by its type.
    setObjectName(QStringLiteral("DM3"));
}

// A null value gives an empty string. Integers are printed in decimal, and booleans as "True" or
// "False". A date-time at exactly midnight is printed as a date alone. Every other type falls back
// to QVariant's own string conversion.
QString TDM3::DisplayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double number = value.toDouble();
        // A whole double prints without a fraction, so 12.0 gives "12". The 1e15 bound keeps the
        // cast to qint64 in range. Larger or fractional numbers go through DelphiFormat.
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return DelphiFormat::floatToStr(number);
    }
    case QMetaType::QDate:
        return DelphiFormat::dateToStr(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return when.time() == QTime(0, 0) ? DelphiFormat::dateToStr(when.date())
                                          : DelphiFormat::dateTimeToStr(when);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// --- tables --------------------------------------------------------------------------------

namespace {

using Kind = ParadoxTable::Kind;
using Column = ParadoxTable::Column;

// What the import reads of each table, and as what: a column of another
// type (a damaged header, another program's table under the name) is
// refused with the table, before anything is written. The required ones
// link the tables to each other: a table without them is not the one meant.
const QList<Column> kAgreementColumns{{"ID_agreements", Kind::Number, true},
                                      {"Score_num", Kind::TextOrNumber, true},
                                      {"Registrator", Kind::Number, true},
                                      {"Customer", Kind::Number, true},
                                      {"Cust_Type", Kind::Number, true},
                                      {"Cust_Working", Kind::Number, true},
                                      {"Reg_Working", Kind::Number},
                                      {"Reg_Writeing", Kind::Number},
                                      {"Reg_Bankscores", Kind::Number},
                                      {"Cust_Bankscores", Kind::Number},
                                      {"Created", Kind::Date},
                                      {"Edited", Kind::Date},
                                      {"Application_Date", Kind::Date},
                                      {"Score_date", Kind::Date},
                                      {"Agreement_date", Kind::Date},
                                      {"Akt_Date", Kind::Date},
                                      {"Termin", Kind::Number},
                                      {"Termin_Date", Kind::Date},
                                      {"Sum_Full", Kind::Number},
                                      {"Payment_Sum", Kind::Number},
                                      {"Payment_Date", Kind::Date},
                                      {"FTake", Kind::Flag},
                                      {"FComplit", Kind::Flag},
                                      {"Date_Expert", Kind::Date},
                                      {"Date_Registr", Kind::Date},
                                      {"Date_Finish", Kind::Date},
                                      {"Application_Num", Kind::TextOrNumber},
                                      {"Agreement_num", Kind::TextOrNumber},
                                      {"Akt_Number", Kind::TextOrNumber},
                                      {"Note", Kind::Text},
                                      {"Sum", Kind::Number}};
// Services are linked to their agreement, to the staff row that did them, and to the kind of work.
const QList<Column> kServiceColumns{{"ID_Agreements", Kind::Number, true},
                                    {"ID_Working", Kind::Number, true},
                                    {"ID_Works", Kind::Number, true},
                                    {"DateGo", Kind::Date},
                                    {"DateEnd", Kind::Date},
                                    {"Note", Kind::Text}};
// ID_Region is looked up as Place.Code by PlaceCode. The act number and date of the first plot
// find or add the title decision.
const QList<Column> kPlotColumns{{"ID_Agreements", Kind::Number, true},
                                 {"ID_Region", Kind::Number, true},
                                 {"LandAddress", Kind::Text, true},
                                 {"LandArea", Kind::Number, true},
                                 {"PointsCount", Kind::Number},
                                 {"Summ", Kind::Number},
                                 {"Lease_Term", Kind::Number},
                                 {"Lease_DateFirst", Kind::Date},
                                 {"Lease_DateLast", Kind::Date},
                                 {"Tax_Date", Kind::Date},
                                 {"Tax_Sum", Kind::Number},
                                 {"Akt_Number", Kind::TextOrNumber},
                                 {"Akt_Date", Kind::Date},
                                 {"Akt_BlankNum", Kind::TextOrNumber},
                                 {"ID_Decision", Kind::Number}};
// ID_Number is the firm's code. It is used in the source tag and as the journal firm's ID_Code.
const QList<Column> kFirmColumns{{"ID_Firm", Kind::Number, true},
                                 {"Name_who", Kind::Text, true},
                                 {"ID_Number", Kind::TextOrNumber},
                                 {"ID_Certificate", Kind::Number},
                                 {"PDV", Kind::Flag},
                                 {"ID_TaxPDV", Kind::TextOrNumber},
                                 {"ID_Region", Kind::Number},
                                 {"Agreement", Kind::Text},
                                 {"Address", Kind::Text},
                                 {"Phone", Kind::TextOrNumber}};
// The staff table joins a firm to a person. The same person can be staff of several firms, so the
// rows are filtered by firm when read.
const QList<Column> kStaffColumns{{"ID_Working", Kind::Number, true},
                                  {"ID_Firm", Kind::Number, true},
                                  {"ID_People", Kind::Number, true}};
// Accounts are looked up by ID_BankScores and then narrowed to the firm that owns them.
const QList<Column> kAccountColumns{{"ID_BankScores", Kind::Number, true},
                                    {"ID_Firm", Kind::Number, true},
                                    {"ID_Bank", Kind::Number, true},
                                    {"CountNumber", Kind::TextOrNumber, true}};
const QList<Column> kPeopleColumns{{"ID_People", Kind::Number, true},
                                   {"Family", Kind::Text, true},
                                   {"Name", Kind::Text},
                                   {"Parent", Kind::Text},
                                   {"TaxCode", Kind::TextOrNumber},
                                   {"ID_Kuatu", Kind::Number},
                                   {"Citizenship", Kind::Number},
                                   {"DateBirthes", Kind::Date},
                                   {"Pas_Date", Kind::Date},
                                   {"Address", Kind::Text},
                                   {"Pas_Serial", Kind::TextOrNumber},
                                   {"Pas_Number", Kind::TextOrNumber},
                                   {"Pas_Take", Kind::Text},
                                   {"Phone", Kind::TextOrNumber}};
const QList<Column> kBankColumns{{"ID_Bank", Kind::Number, true}, {"Name", Kind::Text, true}};
const QList<Column> kWorkColumns{{"ID_Works", Kind::Number, true}, {"Name", Kind::Text, true}};
const QList<Column> kMinistryColumns{{"Code", Kind::Number, true}, {"Name", Kind::Text, true}};
// The three code parts of a row are joined into the ten-digit place code by PlaceCode.
const QList<Column> kPlaceColumns{{"Code", Kind::Number, true},
                                  {"Code_Obl", Kind::Number, true},
                                  {"Code_Ray", Kind::Number, true},
                                  {"Code_Place", Kind::Number, true}};

} // namespace

// Closing first means a failed open leaves no mix of old and new tables. File names are matched
// without regard to case, through a map from each lower-case name to the name on disk. A missing
// required table throws AppError, which names the table and the folder. A missing optional table
// reads as an empty one. A table read without a column list gets no column checks.
void TDM3::OpenTables(const QString& folder)
{
    CloseTables();
    QDir dir(folder);
    // If two files differ only in case, the one listed later replaces the earlier one.
    QHash<QString, QString> files; // lower-case name -> the name on disk
    for (const QString& name : dir.entryList(QDir::Files))
        files.insert(name.toLower(), name);
    const auto read = [&](const char* name, bool optional = false,
                          const QList<Column>& columns = {}) {
        const QString file = files.value(QString::fromLatin1(name).toLower());
        if (file.isEmpty()) {
            if (optional)
                return ParadoxTable();
            throw AppError(QStringLiteral("Не знайдено таблицю \"%1\" у теці \"%2\".")
                               .arg(QString::fromLatin1(name), QDir::toNativeSeparators(folder)));
        }
        return ParadoxTable::read(dir.filePath(file), columns);
    };
    try {
        TbAgreements = read("Agreements.DB", false, kAgreementColumns);
        TbServices = read("Services.DB", false, kServiceColumns);
        TbObjects = read("Objects.Db", false, kPlotColumns);
        // LandUses is the only table that may be missing.
        TbLandUses = read("LandUses.db", true);
        TbFirms = read("Firms.DB", false, kFirmColumns);
        TbWorking = read("Working.DB", false, kStaffColumns);
        TbBankscores = read("Bankscores.DB", false, kAccountColumns);
        TbTypeUses = read("TypeUses.Db");
        TbDecision = read("Decision.DB");
        TbTypeDoc = read("TypeDoc.DB");
        TbPeople = read("People.DB", false, kPeopleColumns);
        TbBank = read("Bank.DB", false, kBankColumns);
        TbWorks = read("Works.DB", false, kWorkColumns);
        TbActivity = read("Activity.DB");
        TbPost = read("Post.DB");
        TbMinistry = read("Ministry.DB", false, kMinistryColumns);
        TbCountry = read("Country.DB");
        TbArea = read("Area.DB");
        TbRegion = read("Region.DB");
        TbPlace = read("Place.Db", false, kPlaceColumns);
    } catch (...) {
        // Any failure while reading closes the tables that were already read, then passes the same
        // exception on.
        CloseTables();
        throw;
    }
    // The copy indexes are found only after every table has been read. They stay valid until
    // CloseTables clears them.
    m_agreementCopyColumns = columnsOf(TbAgreements, kAgreementCopies);
    m_plotCopyColumns = columnsOf(TbObjects, kPlotCopies);
    // The tables are marked open before the source is read, since readSource reads the firm table.
    m_open = true;
    readSource();
}

void TDM3::readSource()
{
    // The tag starts as "@". It stays so when no firm row has an ID, or when both the code and the
    // name are empty.
    m_source = QStringLiteral("@");
    m_sourceFirm.clear();
    const QString key = QStringLiteral("ID_Firm");
    int first = -1;
    // The firm with the smallest numeric ID is chosen, not the first row. Because the comparison
    // is strict, a tie keeps the earlier row.
    for (int row = 0; row < TbFirms.rowCount(); ++row) {
        const QVariant& id = TbFirms.value(row, key);
        if (!id.isNull() && (first < 0 || id.toDouble() < TbFirms.value(first, key).toDouble()))
            first = row;
    }
    if (first < 0)
        return;
    const auto text = [this, first](const QString& field) {
        // A column the table could not read counts as empty.
        return TbFirms.readable(first, field) ? trimmed(TbFirms.value(first, field)) : QString();
    };
    const QString code = text(QStringLiteral("ID_Number"));
    const QString name = text(QStringLiteral("Name_who"));
    // At most 15 digits keeps toLongLong in range. A code of all zeros falls through to the hash
    // below. For example, code "12345678" gives "@12345678".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    // A code that is not digits, or a name alone, replaces "@" entirely with "#" followed by the
    // first 8 hex characters of a SHA-1. The hash is taken over the lower-case code, a newline and
    // the lower-case name, so the tag ignores case.
    if (digits.match(code).hasMatch() && code.toLongLong() != 0)
        m_source += code;
    else if (!code.isEmpty() || !name.isEmpty())
        m_source =
            u'#' + QString::fromLatin1(
                       QCryptographicHash::hash((code.toLower() + u'\n' + name.toLower()).toUtf8(),
                                                QCryptographicHash::Sha1)
                           .toHex()
                           .left(8));
    // This is the description of the firm that SkipRule quotes. The code is left out when it is
    // empty.
    m_sourceFirm = code.isEmpty() ? QStringLiteral("\"%1\"").arg(name)
                                  : QStringLiteral("\"%1\", код %2").arg(name, code);
}

QString TDM3::SkipRule() const
{
    // The text tells the user when an agreement is skipped. That happens when it was already
    // imported from the same previous-version journal under the same agreement code, or when the
    // same executor already has an agreement with the same invoice number. It also says that
    // agreements from another firm's journal with the same codes are imported separately.
    const QString firm =
        m_sourceFirm.isEmpty()
            ? QStringLiteral("таблиця фірм порожня")
            : QStringLiteral("перша фірма його таблиці фірм: %1").arg(m_sourceFirm);
    return QStringLiteral("Угоду пропущено, коли в журналі вже є угода, імпортована з цього "
                          "самого журналу попередньої версії під тим самим кодом угоди, або угода "
                          "того самого виконавця з тим самим номером рахунку. Журнал попередньої "
                          "версії впізнається за фірмою, для якої його вели (%1); угоди журналу "
                          "іншої фірми з тими самими кодами імпортуються окремо.")
        .arg(firm);
}

void TDM3::CloseTables()
{
    // Both caches are keyed by row numbers of the current tables, so they must go along with the
    // tables.
    m_personNames.clear();
    m_placeCodes.clear();
    m_agreementCopyColumns.clear();
    m_plotCopyColumns.clear();
    // This covers every table that OpenTables reads, so none keeps rows from a previous folder.
    for (ParadoxTable* table :
         {&TbAgreements, &TbServices, &TbObjects, &TbLandUses, &TbFirms,  &TbWorking, &TbBankscores,
          &TbTypeUses,   &TbDecision, &TbTypeDoc, &TbPeople,   &TbBank,   &TbWorks,   &TbActivity,
          &TbPost,       &TbMinistry, &TbCountry, &TbArea,     &TbRegion, &TbPlace})
        *table = ParadoxTable();
    m_open = false;
}

QString TDM3::PlaceCode(const QVariant& code) const
{
    // A null code, or a code with no Place row, gives an empty string.
    const int row = code.isNull() ? -1 : TbPlace.find(QStringLiteral("Code"), code);
    if (row < 0)
        return QString();
    // Each place row is built once and then served from m_placeCodes. For example, Code_Obl 5,
    // Code_Ray 12 and Code_Place 301 give "0501200301". A null part gives nothing, so the code
    // comes out shorter.
    auto known = m_placeCodes.constFind(row);
    if (known == m_placeCodes.cend())
        known = m_placeCodes.insert(
            row, padded(TbPlace.value(row, QStringLiteral("Code_Obl")), 2) +
                     padded(TbPlace.value(row, QStringLiteral("Code_Ray")), 3) +
                     padded(TbPlace.value(row, QStringLiteral("Code_Place")), 5));
    return *known;
}

// --- parties ---------------------------------------------------------------------------------

const QString& TDM3::fullName(int peopleRow)
{
    // The cache is sized to the people table on first use after CloseTables cleared it. peopleRow
    // must lie within that table's rows.
    if (m_personNames.empty())
        m_personNames.resize(size_t(TbPeople.rowCount()));
    std::optional<QString>& full = m_personNames[size_t(peopleRow)].full;
    if (!full) {
        // Empty parts are skipped, and the rest are joined with single spaces. For example, family
        // "X", an empty name and parent "Z" give "X Z".
        const QString parts[] = {trimmed(TbPeople.value(peopleRow, u"Family"_s)),
                                 trimmed(TbPeople.value(peopleRow, u"Name"_s)),
                                 trimmed(TbPeople.value(peopleRow, u"Parent"_s))};
        full.emplace(); // null when there is no part, as the parts joined are
        for (const QString& part : parts) {
            if (part.isEmpty())
                continue;
            if (!full->isEmpty())
                full->append(u' ');
            full->append(part);
        }
    }
    return *full;
}

const std::pair<QString, QString>& TDM3::declined(int peopleRow)
{
    const QString& name = fullName(peopleRow);
    // This uses the cache entry that fullName has just made sure exists. Both case forms are
    // computed once per row from the joined full name.
    std::optional<std::pair<QString, QString>>& names = m_personNames[size_t(peopleRow)].declined;
    if (!names)
        names.emplace(NamesToDative(name), NameToGenitive(name));
    return *names;
}

TDM3::ImportedParty TDM3::importLegacyPerson(int peopleRow)
{
    // A find that missed gives -1 here, and that yields an empty party with no memo written.
    if (peopleRow < 0)
        return {};
    return importOnce(u"legacy person row "_s + QString::number(peopleRow),
                      [&] { return importPersonRow(peopleRow); });
}

TDM3::ImportedParty TDM3::importPersonRow(int peopleRow)
{
    const auto legacy = [&](const QString& name) {
        return stored(TbPeople.value(peopleRow, name));
    };
    const QString name = fullName(peopleRow);
    const QString tax = trimmed(legacy(u"TaxCode"_s));
    const QVariant kuatu = legacy(u"ID_Kuatu"_s);
    // A null or zero place code means none. Otherwise the code is padded to ten digits.
    const QString code = kuatu.isNull() || kuatu.toLongLong() == 0 ? QString() : padded(kuatu, 10);
    const auto& [dative, genitive] = declined(peopleRow);
    const QList<std::pair<QString, QVariant>> values{
        {QStringLiteral("Family2"), dative},
        {QStringLiteral("Family3"), genitive},
        {QStringLiteral("Citizenship"), legacy(u"Citizenship"_s)},
        {QStringLiteral("DateBirthes"), legacy(u"DateBirthes"_s)},
        {QStringLiteral("Pas_Date"), legacy(u"Pas_Date"_s)}};
    // Find-or-add leaves the journal's people list on the row it chose. The checks below read that
    // row.
    const int id = m_dm1.FindOrAddPeople(
        tax, code, name, trimmed(legacy(u"Address"_s)), trimmed(legacy(u"Pas_Serial"_s)),
        trimmed(legacy(u"Pas_Number"_s)), trimmed(legacy(u"Pas_Take"_s)),
        trimmed(legacy(u"Phone"_s)), 0, values);
    // A row that matches neither the tax code nor the full name, ignoring case, is not taken as
    // this person. In that case it is left unedited and an empty party is returned.
    if (id <= 0)
        return {};
    Dataset* people = m_dm1.QbPeople;
    const auto same = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
    };
    if (!same(people->FieldByName(QStringLiteral("Taxcode")).AsString(), tax) &&
        !same(people->FieldByName(QStringLiteral("Family")).AsString(), name))
        return {};
    // Only the declined names, citizenship and dates are updated, and only when one of them
    // differs from what the row holds.
    writeWhatIsNew(*people, values);
    return {people->FieldByName(u"ID_People"_s).AsInteger(),
            people->FieldByName(u"Family"_s).Value()};
}

int TDM3::importStaffMember(const QVariant& legacyFirm, const QString& keyField,
                            const QVariant& key)
{
    if (key.isNull())
        return 0;
    // Executors pass ID_Working and customers pass ID_People as the key field. The first staff row
    // that belongs to the same legacy firm decides the result. Later rows are not looked at.
    for (int staff : TbWorking.rowsWhere(keyField, key)) {
        if (TbWorking.value(staff, QStringLiteral("ID_Firm")).toLongLong() !=
            legacyFirm.toLongLong())
            continue;
        const QVariant person = TbWorking.value(staff, QStringLiteral("ID_People"));
        // A staff row whose person is missing gives -1, and so a person ID from an empty party.
        return importLegacyPerson(TbPeople.find(QStringLiteral("ID_People"), person)).id;
    }
    return 0;
}

int TDM3::ImportLegacyBankAccount(const QVariant& legacyFirm, int journalFirm,
                                  const QVariant& idBankScores)
{
    if (idBankScores.isNull())
        return 0;
    // The memo pairs the legacy firm with its account ID, because account IDs are only looked up
    // within a firm.
    const QString memo =
        u"legacy account "_s + legacyFirm.toString() + u' ' + idBankScores.toString();
    if (m_dm1.CurrentImport)
        if (const auto known = m_dm1.CurrentImport->remembered(memo))
            return known->toInt();
    // The journal firm is made current before the account is looked up or added. If it cannot be
    // located, 0 is returned and nothing is remembered.
    if (!m_dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), journalFirm))
        return 0;
    const int id = importAccountOfCurrentFirm(legacyFirm, idBankScores);
    // A result of 0 is remembered too, so later rows of the batch get 0 without another attempt.
    if (m_dm1.CurrentImport)
        m_dm1.CurrentImport->remember(memo, id);
    return id;
}

int TDM3::importAccountOfCurrentFirm(const QVariant& legacyFirm, const QVariant& idBankScores)
{
    int account = -1;
    // When several rows match both the ID and the firm, the last one wins.
    for (int row : TbBankscores.rowsWhere(QStringLiteral("ID_BankScores"), idBankScores))
        if (TbBankscores.value(row, QStringLiteral("ID_Firm")).toLongLong() ==
            legacyFirm.toLongLong())
            account = row;
    if (account < 0)
        return 0;
    const QVariant bankKey = TbBankscores.value(account, QStringLiteral("ID_Bank"));
    const int bank = TbBank.find(QStringLiteral("ID_Bank"), bankKey);
    if (bank < 0)
        return 0;
    const QString bankName = trimmed(TbBank.value(bank, QStringLiteral("Name")));
    Dataset* banks = m_dm1.QbBank;
    // A bank missing from the journal is added under its legacy ID_Bank, with the legacy name.
    if (!banks->Locate(QStringLiteral("ID_Bank"), bankKey)) {
        banks->Append();
        banks->FieldByName(QStringLiteral("ID_Bank")).setValue(bankKey);
        banks->FieldByName(QStringLiteral("Name")).setAsString(bankName);
        banks->Post();
    }
    const QString number = DisplayText(TbBankscores.value(account, QStringLiteral("CountNumber")));
    Dataset* accounts = m_dm1.TbBankScore;
    // The account is matched by its number as text alone. An existing one is reused without any
    // check of its bank.
    if (!accounts->Locate(QStringLiteral("CountNumber"), number)) {
        accounts->Append();
        accounts->FieldByName(QStringLiteral("ID_Bank")).setValue(bankKey);
        accounts->FieldByName(QStringLiteral("BankName")).setAsString(bankName);
        accounts->FieldByName(QStringLiteral("CountNumber")).setAsString(number);
        accounts->Post();
    }
    // The result is the ID of whichever row is current: the located one, or the one just posted.
    return accounts->FieldByName(QStringLiteral("ID_BankScore")).AsInteger();
}

std::optional<TDM3::ImportedParty> TDM3::importedInBatch(const QString& memo) const
{
    if (!m_dm1.CurrentImport)
        return std::nullopt;
    const auto known = m_dm1.CurrentImport->remembered(memo);
    if (!known)
        return std::nullopt;
    // The remembered value is a list of the ID and the name. A missing entry reads as 0 or as a
    // null name.
    const QVariantList values = known->toList();
    return ImportedParty{values.value(0).toInt(), values.value(1)};
}

TDM3::ImportedParty TDM3::importOnce(const QString& memo,
                                     const std::function<ImportedParty()>& import)
{
    // A party already imported in this batch is returned without running the import again.
    if (const auto known = importedInBatch(memo))
        return *known;
    const ImportedParty party = import();
    // Only successes are remembered, so a party that failed is tried again the next time a row of
    // the batch names it.
    if (m_dm1.CurrentImport && party.id > 0)
        m_dm1.CurrentImport->remember(memo, QVariantList{party.id, party.name});
    return party;
}

QString TDM3::firmMemo(const QVariant& idFirm)
{
    // importLegacyFirm and journalFirmOf share this memo, so the read-only lookup also sees firms
    // imported earlier in the batch.
    return u"legacy firm "_s + idFirm.toString();
}

TDM3::ImportedParty TDM3::importLegacyFirm(const QVariant& idFirm)
{
    return importOnce(firmMemo(idFirm), [&] { return importFirmRow(idFirm); });
}

TDM3::ImportedParty TDM3::importFirmRow(const QVariant& idFirm)
{
    // A null ID, or an ID with no firm row, gives an empty party.
    const int row = idFirm.isNull() ? -1 : TbFirms.find(QStringLiteral("ID_Firm"), idFirm);
    if (row < 0)
        return {};
    const auto legacy = [&](const QString& name) { return TbFirms.value(row, name); };
    const QString code = DisplayText(legacy(u"ID_Number"_s));
    const QString name = trimmed(legacy(u"Name_who"_s));
    // What the previous version knew of the firm: a new firm takes it with
    // its insert, one found by an edit.
    QList<std::pair<QString, QVariant>> known{
        {QStringLiteral("ID_Code"), code},
        {QStringLiteral("ID_Number"), legacy(u"ID_Certificate"_s)},
        {QStringLiteral("PDV"), legacy(u"PDV"_s).toBool() ? 1 : 0},
        {QStringLiteral("ID_Taxpdv"), DisplayText(legacy(u"ID_TaxPDV"_s))}};
    // The place code is sent only when the firm's region is found in the place table.
    if (const QString kuatu = PlaceCode(legacy(u"ID_Region"_s)); !kuatu.isEmpty())
        known.append({QStringLiteral("ID_Kuatu"), kuatu});
    known.append({QStringLiteral("License"), trimmed(legacy(u"Agreement"_s))});
    const int id = m_dm1.FindOrAddFirm(code, QString(), name, trimmed(legacy(u"Address"_s)),
                                       trimmed(legacy(u"Phone"_s)), known);
    if (id <= 0)
        return {};
    Dataset* firms = m_dm1.QbFirm;
    const auto field = [firms](const QString& name) -> Field& { return firms->FieldByName(name); };
    // If the row the firm search left current matches neither the code nor the name (ignoring
    // case), it is not this firm. It is then neither edited nor returned.
    if (field(u"ID_Code"_s).AsString().trimmed() != code &&
        field(u"Name_Who"_s).AsString().trimmed().compare(name, Qt::CaseInsensitive) != 0)
        return {};
    writeWhatIsNew(*firms, known);
    return {field(u"ID_Firm"_s).AsInteger(), field(u"Name_Who"_s).Value()};
}

// --- the agreement ---------------------------------------------------------------------------

bool TDM3::ImportAgreement(int row)
{
    const auto legacy = [&](const QString& name) { return stored(TbAgreements.value(row, name)); };
    const QString number = DisplayText(legacy(u"Score_num"_s));
    // The numbers given by the previous call are cleared first, so AgreementName never shows them
    // for a row that fails before they are set again.
    m_given = {-1, QString()};
    // Every change made for this row belongs to this unit. It is committed only at the end, or
    // discarded when the row is skipped.
    ImportUnit unit(m_dm1);
    const ExactTexts exact(m_dm1.connection());
    Dataset* agreement = m_dm1.QbAgreement;
    const auto field = [agreement](const QString& name) -> Field& {
        return agreement->FieldByName(name);
    };
    // The row is appended before the skip check so that the executor firm a new agreement would
    // take can be read from Reg_Firm.
    agreement->Append();
    // Invoice numbers are the executor firm's: the journal firm the legacy
    // executor already is, else the one a new agreement takes.
    const QVariant executor = legacy(u"Registrator"_s);
    const int knownExecutor = journalFirmOf(executor);
    const int target = knownExecutor >= 0 ? knownExecutor : field(u"Reg_Firm"_s).AsInteger();
    const QString importKey = ImportKey(row);
    // A row that was already imported is cancelled and returns false. Only the numbers it was
    // given before are kept for its name.
    if (const std::optional<QString> given =
            importedBefore(row, target, knownExecutor, number, importKey)) {
        agreement->Cancel();
        unit.discard();
        // One without a number is named by the numbers an earlier run gave it.
        m_given = {row, *given};
        return false;
    }
    copyColumns(*agreement, TbAgreements, row, kAgreementCopies, m_agreementCopyColumns);
    // The copied Payment_Sum is replaced by the rounded amount. A null payment keeps the copied
    // value, and it counts as 0 for fPay below.
    const QVariant paid = legacy(u"Payment_Sum"_s);
    if (!paid.isNull())
        field(u"Payment_Sum"_s).setAsFloat(Money::round(paid.toDouble()));
    field(u"Application_Num"_s).setAsString(DisplayText(legacy(u"Application_Num"_s)));
    field(u"Score_Num"_s).setAsString(number);
    field(u"Agreement_Num"_s).setAsString(DisplayText(legacy(u"Agreement_num"_s)));
    field(u"Akt_Num"_s).setAsString(DisplayText(legacy(u"Akt_Number"_s)));
    field(u"Note"_s).setAsString(DisplayText(legacy(u"Note"_s)));
    // The import key is written only when the journal stores it. Without it, a rerun has to
    // recognise the row by its number.
    if (m_dm1.ImportKeyStored())
        field(u"Import_Key"_s).setAsString(importKey);
    field(u"fPay"_s).setAsBoolean(TDM1::PaidInFull(paid.toDouble(), legacy(u"Sum"_s).toDouble()));

    // The executor with its two staff members and its account.
    const ImportedParty executorFirm = importLegacyFirm(executor);
    // When the executor cannot be imported, its staff, account and Reg_Firm keep whatever the new
    // agreement already holds.
    if (executorFirm.id > 0) {
        field(u"Reg_Firm"_s).setAsInteger(executorFirm.id);
        field(u"Reg_Name"_s).setValue(executorFirm.name);
        const int registrar =
            importStaffMember(executor, QStringLiteral("ID_Working"), legacy(u"Reg_Working"_s));
        field(u"Reg_People"_s).setAsInteger(registrar);
        m_dm1.EnsureStaffLinkOf(executorFirm.id, registrar);
        const int writer =
            importStaffMember(executor, QStringLiteral("ID_Working"), legacy(u"Reg_Writeing"_s));
        field(u"Reg_Writeing"_s).setAsInteger(writer);
        m_dm1.EnsureStaffLinkOf(executorFirm.id, writer);
        field(u"Reg_BankScore"_s)
            .setAsInteger(
                ImportLegacyBankAccount(executor, executorFirm.id, legacy(u"Reg_Bankscores"_s)));
    }

    // The customer: a person (kind 0) or a firm with its representative (kind 1).
    const int kind = legacy(u"Cust_Type"_s).toInt();
    // Any kind other than 0 sets this value to 3, but only kind 1 imports a customer.
    field(u"Cust_TypeUser"_s).setAsInteger(kind != 0 ? 3 : 1);
    bool customerImported = false;
    if (kind == 0) {
        const ImportedParty person =
            importLegacyPerson(TbPeople.find(u"ID_People"_s, legacy(u"Cust_Working"_s)));
        if (person.id >= 1) {
            field(u"Cust_People"_s).setAsInteger(person.id);
            field(u"Cust_Name"_s).setValue(person.name);
            customerImported = true;
        }
    } else if (kind == 1) {
        const QVariant customer = legacy(u"Customer"_s);
        if (const ImportedParty firm = importLegacyFirm(customer); firm.id > 0) {
            field(u"Cust_Firm"_s).setAsInteger(firm.id);
            field(u"Cust_Name"_s).setValue(firm.name);
            const int representative =
                importStaffMember(customer, QStringLiteral("ID_People"), legacy(u"Cust_Working"_s));
            field(u"Cust_People"_s).setAsInteger(representative);
            m_dm1.EnsureStaffLinkOf(firm.id, representative);
            field(u"Cust_BankScore"_s)
                .setAsInteger(
                    ImportLegacyBankAccount(customer, firm.id, legacy(u"Cust_Bankscores"_s)));
            customerImported = true;
        }
    }
    // The agreement is posted before the dependent rows are added, so those rows follow a saved
    // agreement.
    agreement->Post();

    const QVariant key = legacy(u"ID_agreements"_s);
    const QList<int> plots = TbObjects.rowsWhere(QStringLiteral("ID_Agreements"), key);
    // The agreement-user row is added only when a customer was imported. It takes the title
    // decision of the first plot when one is found or added.
    if (customerImported) {
        m_dm1.TbAgrUser->Append();
        if (!plots.isEmpty())
            if (const int decision = titleDecision(plots.first()); decision > 0)
                m_dm1.TbAgrUser->FieldByName(QStringLiteral("ID_Decision")).setAsInteger(decision);
        m_dm1.TbAgrUser->Post();
    }
    for (int plot : plots)
        importPlot(plot);
    for (int service : TbServices.rowsWhere(QStringLiteral("ID_Agreements"), key))
        importService(service, executor, executorFirm.id);
    // A later step may leave the agreement in edit state, so it is posted again before Reg_Firm
    // and its given numbers are read.
    if (agreement->State() == DatasetState::Edit)
        agreement->Post();
    const int written = field(u"Reg_Firm"_s).AsInteger();
    const QString given = ImportRun::givenNumbers(*agreement);
    unit.commit();
    m_given = {row, given};
    if (m_dm1.CurrentImport) {
        m_dm1.CurrentImport->noteImported(written, number, importKey, given);
        // Without its key, a rerun cannot tell it from a new one.
        if (!m_dm1.ImportKeyStored() && number.trimmed().isEmpty())
            m_dm1.CurrentImport->importedUnrecognisable(m_dm1.ImportKeyLack());
    }
    return true;
}

std::optional<QString> TDM3::importedBefore(int row, int firm, int executor, const QString& number,
                                            const QString& importKey) const
{
    ImportRun* run = m_dm1.CurrentImport;
    // Without a current import batch, nothing counts as imported before.
    if (!run)
        return std::nullopt;
    // A match by firm, number or key returns the numbers the earlier import gave the agreement.
    if (run->alreadyImported(firm, number, importKey))
        return run->importedAs(importKey);
    // A key of an earlier version names no journal: it is this row's when it
    // carries the row's creation stamp, or when its agreement has the row's
    // executor (as the journal already holds it) or invoice number.
    const ImportRun::KnownKey* former = run->knownKey(FormerImportKey(row));
    if (!former)
        return std::nullopt;
    // A dated creation stamp is taken to mean the former key is unique to this row, so the key
    // alone is enough. executor is -1 when the legacy executor is not in the journal, so that test
    // then never holds.
    const QMetaType::Type stamp = QMetaType::Type(TbAgreements.value(row, u"Created"_s).typeId());
    const QString ownNumber = number.trimmed().toLower();
    if (stamp == QMetaType::QDateTime || stamp == QMetaType::QDate ||
        (executor > 0 && former->firm == executor) ||
        (!ownNumber.isEmpty() && former->number == ownNumber))
        return former->given;
    return std::nullopt;
}

QString TDM3::ImportKey(int row) const
{
    // The source tag keeps equal legacy IDs from different previous-version journals apart. For
    // example, ID 17 with no creation stamp and source "@123" gives "VORN1 17 @123".
    return FormerImportKey(row) + u' ' + m_source;
}

QString TDM3::FormerImportKey(int row) const
{
    // When there is a creation stamp, it is appended: a date-time down to milliseconds, or a date
    // in ISO form.
    QString key =
        QStringLiteral("VORN1 ") + DisplayText(TbAgreements.value(row, u"ID_agreements"_s));
    const QVariant created = TbAgreements.value(row, u"Created"_s);
    if (created.typeId() == QMetaType::QDateTime)
        key += u' ' + created.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    else if (created.typeId() == QMetaType::QDate)
        key += u' ' + created.toDate().toString(Qt::ISODate);
    return key;
}

QString TDM3::AgreementName(int row) const
{
    // Rows are named by their 1-based position in the table.
    const QString place = QStringLiteral("угода %1").arg(row + 1);
    const QString number = QStringLiteral("Score_num");
    // A number the table could not read is left out: the refusal says why.
    if (!TbAgreements.readable(row, number))
        return place;
    // The numbers given are added only when the last ImportAgreement call was for this same row.
    return ImportRun::unitName(place, DisplayText(TbAgreements.value(row, number)),
                               m_given.first == row ? m_given.second : QString());
}

// The journal firm that importing the legacy firm would land on, read only:
// the one of its code, else of its name; -1 when none is (or no legacy firm).
int TDM3::journalFirmOf(const QVariant& idFirm) const
{
    // A firm already imported in this batch answers first. After that comes a case-insensitive
    // match on the code, and then on the name.
    if (const auto known = importedInBatch(firmMemo(idFirm)))
        return known->id;
    const int row = idFirm.isNull() ? -1 : TbFirms.find(QStringLiteral("ID_Firm"), idFirm);
    if (row < 0)
        return -1;
    const QString code = DisplayText(TbFirms.value(row, QStringLiteral("ID_Number"))).trimmed();
    const QString name = trimmed(TbFirms.value(row, QStringLiteral("Name_who")));
    Dataset* firms = m_dm1.QbFirm;
    if ((!code.isEmpty() && firms->Locate(QStringLiteral("ID_Code"), code, kIgnoreCase)) ||
        (!name.isEmpty() && firms->Locate(QStringLiteral("Name_Who"), name, kIgnoreCase)))
        return firms->FieldByName(QStringLiteral("ID_Firm")).AsInteger();
    return -1;
}

// The title decision of the first plot's act, found by number and date or added.
int TDM3::titleDecision(int firstPlot)
{
    const QString number = trimmed(TbObjects.value(firstPlot, QStringLiteral("Akt_Number")));
    const QVariant date = TbObjects.value(firstPlot, QStringLiteral("Akt_Date"));
    // Without an act number, or without a valid act date, there is no decision, and the result is
    // 0.
    if (number.isEmpty() || !after0(date))
        return 0;
    Dataset* decisions = m_dm1.QbDecision;
    const QDateTime when = date.toDate().startOfDay(Qt::UTC);
    // A decision is reused only when both its number and its date match.
    if (!decisions->Locate(QStringLiteral("Dec_Num;Dec_Date"), QVariantList{number, when},
                           kIgnoreCase)) {
        const QVariant region = TbObjects.value(firstPlot, QStringLiteral("ID_Region"));
        QString kuatu = PlaceCode(region);
        if (kuatu.isEmpty())
            kuatu = FallbackAreaCode;
        const int ministry = TbMinistry.find(
            QStringLiteral("Code"), TbObjects.value(firstPlot, QStringLiteral("ID_Decision")));
        // The name comes from the ministry row the plot's ID_Decision points to. Without one, the
        // name is built from the act's number and date.
        const QString name = ministry >= 0
                                 ? trimmed(TbMinistry.value(ministry, QStringLiteral("Name")))
                                 : QStringLiteral("документ № ") + number +
                                       QStringLiteral(" від ") + DisplayText(date);
        decisions->Append();
        decisions->FieldByName(QStringLiteral("ID_Kuatu")).setAsString(kuatu);
        decisions->FieldByName(QStringLiteral("Name")).setAsString(name);
        decisions->FieldByName(QStringLiteral("Dec_Date")).setAsDateTime(when);
        decisions->FieldByName(QStringLiteral("Dec_Num")).setAsString(number);
        decisions->FieldByName(QStringLiteral("Blank_Num"))
            .setAsString(trimmed(TbObjects.value(firstPlot, QStringLiteral("Akt_BlankNum"))));
        decisions->Post();
    }
    // The result is the ID of the located decision or of the one just added.
    return decisions->FieldByName(QStringLiteral("ID_Decision")).AsInteger();
}

void TDM3::importPlot(int plot)
{
    Dataset* plots = m_dm1.TbAgrObject;
    const auto legacy = [&](const QString& name) -> const QVariant& {
        return TbObjects.value(plot, name);
    };
    const auto field = [plots](const QString& name) -> Field& { return plots->FieldByName(name); };
    plots->Append();
    // The IKN is set only when the plot's region is found in the place table.
    if (const QString ikn = PlaceCode(legacy(u"ID_Region"_s)); !ikn.isEmpty())
        field(u"IKN"_s).setAsString(ikn);
    field(u"Address"_s).setAsString(trimmed(legacy(u"LandAddress"_s)));
    // The copied columns go in after the address, and the row is posted.
    copyColumns(*plots, TbObjects, plot, kPlotCopies, m_plotCopyColumns);
    plots->Post();
}

void TDM3::importService(int service, const QVariant& executor, int executorFirm)
{
    Dataset* services = m_dm1.TbAgrService;
    const auto legacy = [&](const QString& name) {
        return stored(TbServices.value(service, name));
    };
    const auto field = [services](const QString& name) -> Field& {
        return services->FieldByName(name);
    };
    // Staff links go to the executor, whatever firm the customer step left current.
    int staff = 0;
    QString staffName;
    // Staff are looked up only when the legacy executor exists. The link is made to the journal
    // executor's ID, which is 0 when that firm was not imported.
    if (!executor.isNull() && TbFirms.find(QStringLiteral("ID_Firm"), executor) >= 0) {
        const int working = TbWorking.find(QStringLiteral("ID_Working"), legacy(u"ID_Working"_s));
        const int person =
            working < 0 ? -1
                        : TbPeople.find(QStringLiteral("ID_People"),
                                        TbWorking.value(working, QStringLiteral("ID_People")));
        if (person >= 0) {
            // The ID comes from the batch memo or from a new import. The name is the legacy full
            // name, even when the import gives an empty party.
            staff = importLegacyPerson(person).id;
            staffName = fullName(person);
            m_dm1.EnsureStaffLinkOf(executorFirm, staff);
        }
    }
    const int work = TbWorks.find(QStringLiteral("ID_Works"), legacy(u"ID_Works"_s));
    int workKind = 0;
    QString workName;
    if (work >= 0) {
        workName = trimmed(TbWorks.value(work, QStringLiteral("Name")));
        // The kind is looked up only for a work row that exists. An unknown work leaves both work
        // fields unset.
        workKind = workKindOf(workName);
    }
    services->Append();
    field(u"DateFirst"_s).setValue(legacy(u"DateGo"_s));
    // An end date is set only when it is a valid date. The start date is copied as it is.
    if (after0(legacy(u"DateEnd"_s)))
        field(u"DateLast"_s).setValue(legacy(u"DateEnd"_s));
    // The person is set only when a staff member's name was found, and then it is set even if that
    // person's import gave 0.
    if (!staffName.isEmpty()) {
        field(u"ID_People"_s).setAsInteger(staff);
        field(u"NamePeople"_s).setAsString(staffName);
    }
    if (work >= 0) {
        field(u"ID_TypeWork"_s).setAsInteger(workKind);
        field(u"NameTypeWork"_s).setAsString(workName);
    }
    field(u"NOTE"_s).setAsString(trimmed(legacy(u"Note"_s)));
    services->Post();
}

// The journal's kind of work of the name, found or added once a batch:
// every service of the batch names one of a few.
int TDM3::workKindOf(const QString& name)
{
    // The memo is keyed by the trimmed work name, so equal names in one batch share one kind.
    const QString memo = u"legacy work kind "_s + name;
    if (m_dm1.CurrentImport)
        if (const auto known = m_dm1.CurrentImport->remembered(memo))
            return known->toInt();
    const int kind = m_dm1.FindOrAddType(m_dm1.dm2().TbTypeWork, QStringLiteral("Name"), name);
    // Only kinds above 0 are remembered, so a name that failed is tried again.
    if (m_dm1.CurrentImport && kind > 0)
        m_dm1.CurrentImport->remember(memo, kind);
    return kind;
}
