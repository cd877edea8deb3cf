// Agreement record rules: defaults, stamps, numbering, barcode, change log and
// the deletion cascade of QbAgreement.
#include "data/Data1.h"

#include "common/NumberTemplates.h"
#include "common/TextParsing.h"
#include "data/Data2.h"
#include "data/ImportUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"

namespace {

// The block of an executor firm without a usable firm code.
constexpr qint64 kDefaultBarcodeBlock = 4821031000000;
constexpr qint64 kBarcodeBlockSize = 1000000;

const QString kAgreement = QStringLiteral("Agreement");

// The invoice and contract number of a firm's first agreement.
const QString kFirstNumber = QStringLiteral("1");

// The keys an import remembers the numbering's reads under (TDM1::numberingValue):
// a name and a number. Each is made once: an import asks for the same few at
// every agreement it writes.
enum class NumberingRead
{
    Registration,
    Barcode,
    BarcodeBlock,
    NewestKey,
    NewestAgreement
};

QString numberingKey(NumberingRead read, qint64 number)
{
    static const QString names[] = {QStringLiteral("registration "), QStringLiteral("barcode "),
                                    QStringLiteral("barcode block "), QStringLiteral("newest key "),
                                    QStringLiteral("newest agreement ")};
    constexpr qsizetype kRemembered = 4096;
    thread_local QHash<QPair<int, qint64>, QString> made;
    const QPair<int, qint64> asked(int(read), number);
    if (const auto found = made.constFind(asked); found != made.cend())
        return *found;
    if (made.size() >= kRemembered)
        made.clear();
    return *made.insert(asked, names[int(read)] + QString::number(number));
}

QString registrationKey(int firm)
{
    return numberingKey(NumberingRead::Registration, firm);
}

QString barcodeKey(qint64 block)
{
    return numberingKey(NumberingRead::Barcode, block);
}

QString barcodeBlockKey(int firm)
{
    return numberingKey(NumberingRead::BarcodeBlock, firm);
}

QString newestKeyOfFirm(int firm)
{
    return numberingKey(NumberingRead::NewestKey, firm);
}

QString newestOfFirmKey(int firm)
{
    return numberingKey(NumberingRead::NewestAgreement, firm);
}

// The fields a new agreement copies from the newest agreement of its firm.
const QStringList kInheritedFields = {"Reg_Firm",     "Reg_BankScore", "Reg_People",
                                      "Reg_Writeing", "Cust_TypeUser", "Termin"};

// The agreements whose numbers a firm's new agreement continues; those
// without an executor firm (an import's, say) count as firm 0's. Each
// condition is asked apart: an index on the firm finds the largest value of
// one at once, while their OR has the engine read every row of both.
QStringList ofFirm(int firm)
{
    if (firm != 0)
        return {QStringLiteral("Reg_Firm = ?")};
    return {QStringLiteral("Reg_Firm = ?"), QStringLiteral("Reg_Firm Is Null")};
}

// The largest value a query gives over the firm's agreements, 0 for none;
// %1 in the query stands for the condition on the firm.
qint64 largestOfFirm(Connection& connection, const QString& query, int firm)
{
    qint64 largest = 0;
    for (const QString& condition : ofFirm(firm)) {
        const QVariantList binds = condition.contains(u'?') ? QVariantList{firm} : QVariantList{};
        largest = std::max(largest, connection.scalar(query.arg(condition), binds).toLongLong());
    }
    return largest;
}

} // namespace

// --- numbers no two workstations may get alike ------------------------------------

int JournalNumbers::nextRegistrationNumber(Connection& connection, int firm)
{
    KeyAllocator(connection).requireWriteLock();
    return int(largestOfFirm(connection,
                             QStringLiteral("Select Max(Number) From Agreement Where %1"), firm) +
               1);
}

qint64 JournalNumbers::nextBarcode(Connection& connection, qint64 block)
{
    // Barcodes are kept as text; the allocator compares them as numbers.
    return KeyAllocator(connection)
        .nextInRange(kAgreement, QStringLiteral("Barcode"), block, block + kBarcodeBlockSize);
}

bool JournalNumbers::isFirstOfFirm(Connection& connection, int firm)
{
    return newestAgreementKey(connection, firm) == 0;
}

int JournalNumbers::newestAgreementKey(Connection& connection, int firm)
{
    return int(largestOfFirm(
        connection, QStringLiteral("Select Max(ID_Agreement) From Agreement Where %1"), firm));
}

QString JournalNumbers::newestScoreNumber(Connection& connection, int firm)
{
    // Newest first along the firm's index, so the search stops at the first
    // agreement that has a number.
    const QString length = connection.dialect().length(QStringLiteral("Score_num"));
    const qint64 newest = largestOfFirm(
        connection,
        QStringLiteral("Select ID_Agreement From Agreement Where Score_num Is Not Null And "
                       "(%1 > 0) And %2 Order By ID_Agreement Desc Limit 1")
            .arg(length, QStringLiteral("%1")),
        firm);
    if (newest == 0)
        return {};
    return connection
        .scalar(QStringLiteral("Select Score_Num From Agreement Where ID_Agreement = ?"), {newest})
        .toString();
}

// --- settings ------------------------------------------------------------------------

std::optional<AgreementSettings> TDM1::currentSettings() const
{
    return SetupValues ? SetupValues() : std::nullopt;
}

Dataset& TDM1::openAdo(const QString& sql, const QString& param, const QVariant& value)
{
    QbAdo->Close();
    QbAdo->setCommandText(sql);
    if (!param.isEmpty())
        QbAdo->setParamValue(param, value);
    QbAdo->Open();
    return *QbAdo;
}

// --- handlers ------------------------------------------------------------------------

void TDM1::QbAgreementBeforeInsert(Dataset& d)
{
    if (FilterRegFirm == 0)
        FilterRegFirm = d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
}

void TDM1::QbAgreementNewRecord(Dataset& d)
{
    stampNew(d);
    d.FieldByName(QStringLiteral("Score_Date")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("Agreement_Date")).setAsDateTime(WallClock::today());
    d.FieldByName(QStringLiteral("Area_Show")).setAsInteger(0);
    d.FieldByName(QStringLiteral("fAutoCalc")).setAsBoolean(true);
    d.FieldByName(QStringLiteral("ID_AgrTree")).setAsInteger(FilterTree);
    if (const std::optional<AgreementSettings> settings = currentSettings()) {
        if (const int before = TxtToInt(settings->edTeminBefore); before > 0)
            d.FieldByName(QStringLiteral("Days_Before")).setAsInteger(before);
        if (const int after = TxtToInt(settings->edTeminAfter); after > 0)
            d.FieldByName(QStringLiteral("Days_After")).setAsInteger(after);
    }
    if (d.IsEmpty()) {
        d.FieldByName(QStringLiteral("Cust_TypeUser")).setAsInteger(3);
    } else {
        const QVariantList newest =
            numberingValue(newestOfFirmKey(FilterRegFirm), [this] {
                return QVariant(connection().firstRow(
                    QStringLiteral("Select %1 From Agreement Where ID_Agreement = (Select "
                                   "Max(ID_Agreement) From Agreement Where Reg_Firm = ?)")
                        .arg(kInheritedFields.join(QStringLiteral(", "))),
                    {FilterRegFirm}));
            }).toList();
        for (int i = 0; i < newest.size(); ++i)
            if (!newest[i].isNull())
                d.FieldByName(kInheritedFields[i]).setValue(newest[i]);
    }
    // The first agreement of its firm shows the number "1", decided from the
    // database rather than the list (a filter may hide every row); the post
    // confirms it under the numbering lock.
    const int firm = numberingFirm(d);
    bool first = false;
    numberingQuery([&] { return newestAgreementText(firm); }, [&] { first = isFirstOfFirm(firm); });
    m_firstNumbersGiven = first;
    if (first)
        for (const QString& name : firstNumberFields())
            d.FieldByName(name).setAsString(kFirstNumber);
}

// The firm whose numbers a new agreement continues: the main window's firm
// filter, or the agreement's own executor firm while no filter is set.
int TDM1::numberingFirm(const Dataset& d) const
{
    return FilterRegFirm != 0 ? FilterRegFirm
                              : d.FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
}

QStringList TDM1::firstNumberFields()
{
    return {QStringLiteral("Score_Num"), QStringLiteral("Agreement_Num")};
}

// Runs the queries of one number; a query that fails shows its text (made
// only then), as the reference module's routines do, and the error goes on
// and stops the post.
void TDM1::numberingQuery(const std::function<QString()>& shown, const std::function<void()>& run)
{
    try {
        run();
    } catch (const AppError&) {
        m_dm2.QueryFailed(shown(), std::current_exception());
    }
}

QString TDM1::newestAgreementText(int firm)
{
    return QStringLiteral("Select * From Agreement Where ID_Agreement = (Select Max(ID_Agreement) "
                          "From Agreement Where Reg_Firm = %1)")
        .arg(firm);
}

void TDM1::QbAgreementBeforeEdit(Dataset& d)
{
    keepFieldTexts(d, m_keptAgreement);
}

void TDM1::QbAgreementBeforePost(Dataset& d)
{
    stampEdited(d);
    if (d.State() != DatasetState::Insert)
        return;
    numberNewAgreement(d);
    Field& listName = d.FieldByName(QStringLiteral("ListName"));
    if (!listName.AsString().isEmpty())
        listName.setAsString(AgreementListName(d));
}

QString TDM1::AgreementListName(const Dataset& d)
{
    const auto text = [&d](const char* name) {
        return d.FieldByName(QString::fromLatin1(name)).DisplayText();
    };
    return QStringLiteral("Рахунок № ") + text("Score_Num") + QStringLiteral(" від ") +
           text("Score_Date") + QStringLiteral(" - угода № ") + text("Agreement_Num") +
           QStringLiteral(" від ") + text("Agreement_Date");
}

// The post runs in a write transaction; the first allocation below takes the
// numbering lock, so every number read here stays this agreement's alone.
void TDM1::numberNewAgreement(Dataset& d)
{
    Connection& db = connection();
    const int firm = numberingFirm(d);
    int registration = 0;
    numberingQuery(
        [&] {
            return QStringLiteral("Select MAX( Number) From Agreement Where Reg_Firm = %1")
                .arg(firm);
        },
        [&] {
            registration = numberingValue(registrationKey(firm), [&] {
                               return JournalNumbers::nextRegistrationNumber(db, firm);
                           }).toInt();
        });
    const AgreementSettings settings = currentSettings().value_or(AgreementSettings());
    Field& score = d.FieldByName(QStringLiteral("Score_Num"));
    if (settings.cbAutoNumber) {
        confirmFirstNumbers(d, firm);
        if (score.AsString().trimmed().isEmpty()) {
            const QString previous = previousScoreNumber(settings, firm);
            score.setAsString(
                settings.cbFormatScore
                    ? NumberFromTemplate(previous, settings.edUniqueCode, settings.cbFormat1,
                                         settings.cbFormat2, settings.cbFormat3,
                                         d.FieldByName(QStringLiteral("Score_Date")).AsDateTime())
                    : IncrementTrailingNumber(previous));
        }
        for (const char* name : {"Agreement_Num", "Akt_Num"}) {
            Field& number = d.FieldByName(QString::fromLatin1(name));
            if (number.AsString().trimmed().isEmpty() && settings.cbNumScore)
                number.setAsString(score.AsString());
        }
    }
    Field& number = d.FieldByName(QStringLiteral("Number"));
    if (number.AsInteger() == 0)
        number.setAsInteger(registration);
    const qint64 block = barcodeBlock(d, settings);
    qint64 barcode = 0;
    numberingQuery(
        [&] {
            return QStringLiteral("Select BARCODE From Agreement WHERE (BARCODE > %1) And (BARCODE "
                                  "< %2) ORDER BY BARCODE")
                .arg(block)
                .arg(block + kBarcodeBlockSize);
        },
        [&] {
            barcode = numberingValue(barcodeKey(block), [&] {
                          return JournalNumbers::nextBarcode(db, block);
                      }).toLongLong();
        });
    d.FieldByName(QStringLiteral("Barcode")).setAsString(QString::number(barcode));
    if (CurrentImport)
        CurrentImport->remember(barcodeKey(block), barcode + 1);
}

QVariant TDM1::numberingValue(const QString& key, const std::function<QVariant()>& read)
{
    if (!CurrentImport)
        return read();
    if (const std::optional<QVariant> known = CurrentImport->remembered(key))
        return *known;
    const QVariant value = read();
    CurrentImport->remember(key, value);
    return value;
}

bool TDM1::isFirstOfFirm(int firm)
{
    return newestAgreementKey(firm) == 0;
}

qint64 TDM1::newestAgreementKey(int firm)
{
    return numberingValue(newestKeyOfFirm(firm),
                          [&] { return JournalNumbers::newestAgreementKey(connection(), firm); })
        .toLongLong();
}

// An agreement an import has just written is the newest of its executor
// firm, and its number is the largest: what the batch remembered of them
// follows it (an agreement without a firm counts as firm 0's in numbering).
void TDM1::rememberWrittenAgreement(const Dataset& d)
{
    const Field& regFirm = d.FieldByName(QStringLiteral("Reg_Firm"));
    const int firm = regFirm.AsInteger();
    const QString registration = registrationKey(firm);
    if (const std::optional<QVariant> next = CurrentImport->remembered(registration))
        CurrentImport->rememberIfKnown(
            registration,
            std::max(next->toLongLong(), d.FieldByName(QStringLiteral("Number")).AsLargeInt() + 1));
    CurrentImport->rememberIfKnown(newestKeyOfFirm(firm),
                                   d.FieldByName(QStringLiteral("ID_Agreement")).Value());
    if (regFirm.IsNull())
        return;
    const QString newest = newestOfFirmKey(firm);
    if (!CurrentImport->remembered(newest))
        return;
    QVariantList inherited;
    inherited.reserve(kInheritedFields.size());
    for (const QString& name : kInheritedFields)
        inherited.append(d.FieldByName(name).Value());
    CurrentImport->rememberIfKnown(newest, inherited);
}

// The "1" the new record showed stands only when the firm still has no
// agreement now that the lock is held: another workstation may have posted
// one meanwhile. Otherwise the numbers are made as for any other agreement.
void TDM1::confirmFirstNumbers(Dataset& d, int firm)
{
    if (!m_firstNumbersGiven)
        return;
    bool first = false;
    numberingQuery([&] { return newestAgreementText(firm); }, [&] { first = isFirstOfFirm(firm); });
    if (first)
        return;
    for (const QString& name : firstNumberFields()) {
        Field& field = d.FieldByName(name);
        if (field.AsString() == kFirstNumber)
            field.Clear();
    }
}

QString TDM1::previousScoreNumber(const AgreementSettings& settings, int firm)
{
    QString previous;
    if (!settings.cbCalcNum) {
        numberingQuery(
            [&] {
                return QStringLiteral(
                           "Select * From Agreement Where ID_Agreement = (Select Max(ID_Agreement) "
                           "From Agreement Where Score_num Is Not Null And (Len( Score_num) > 0) "
                           "And Reg_Firm = %1)")
                    .arg(firm);
            },
            [&] { previous = JournalNumbers::newestScoreNumber(connection(), firm); });
        return previous;
    }
    numberingQuery([&] { return newestAgreementText(firm); },
                   [&] { previous = QString::number(newestAgreementKey(firm)); });
    return settings.cbFormatScore ? previous + QStringLiteral("/00/00") : previous;
}

// The department code plus ten, then the last five characters of the executor
// firm's code, times a million; the default block without such a code. The
// firm is looked up in the database, whatever the list shows.
qint64 TDM1::barcodeBlock(Dataset& d, const AgreementSettings& settings)
{
    const int firm = d.FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
    // An import reads the firm's code once a batch, not for every agreement.
    return numberingValue(barcodeBlockKey(firm),
                          [&] { return QVariant(readBarcodeBlock(firm, settings)); })
        .toLongLong();
}

qint64 TDM1::readBarcodeBlock(int firm, const AgreementSettings& settings)
{
    if (!SeekFirmId(firm))
        return kDefaultBarcodeBlock;
    const QString firmCode = QsFirm->FieldByName(QStringLiteral("ID_Code")).AsString();
    if (firmCode.size() < 5)
        return kDefaultBarcodeBlock;
    const QString head = QString::number(TxtToInt(settings.edUniqueCode) + 10);
    return DelphiFormat::strToInt64(head + firmCode.right(5)) * kBarcodeBlockSize;
}

// Inside the post's transaction: the log row goes in with the agreement or not at all.
void TDM1::QbAgreementAfterWrite(Dataset& d)
{
    writeSaveEvent(QStringLiteral("agreement"), d);
    if (CurrentImport && d.State() == DatasetState::Insert)
        rememberWrittenAgreement(d);
}

// Deletion for good: runs inside the deletion's transaction, so the log row,
// the detail rows and the agreement go together or not at all.
void TDM1::QbAgreementBeforeDelete(Dataset&)
{
    WriteEventEdit(QStringLiteral("agreement"), 3);
    for (Dataset* detail : {TbAgrObject, TbAgrUser, TbAgrService, TbAgrVisit, TbAgrDoc})
        deleteAll(detail);
    if (DeleteAgreementEstimates)
        DeleteAgreementEstimates();
}

void TDM1::deleteAll(Dataset* detail)
{
    while (!detail->IsEmpty())
        detail->Delete();
}

void TDM1::QbAgreementCalcFields(Dataset& d)
{
    const double real = d.FieldByName(QStringLiteral("Sum_Real")).AsFloat();
    d.FieldByName(QStringLiteral("Summ"))
        .setAsFloat(real > 0 ? real : d.FieldByName(QStringLiteral("Sum_Full")).AsFloat());
    d.FieldByName(QStringLiteral("S"))
        .setAsFloat(d.FieldByName(QStringLiteral("Area")).AsFloat() / 10000);
    const int category = d.FieldByName(QStringLiteral("ID_AgrTree")).AsInteger();
    QString name;
    if (category > 0 && TbAgrTree->Active())
        name = TbAgrTree->Lookup(QStringLiteral("ID_AgrTree"), category, QStringLiteral("Name"))
                   .toString();
    d.FieldByName(QStringLiteral("AgrTree")).setAsString(name);
}

void TDM1::declareAgreementEvents()
{
    QbAgreement->BeforeInsert = [this](Dataset& d) { QbAgreementBeforeInsert(d); };
    QbAgreement->OnNewRecord = [this](Dataset& d) { QbAgreementNewRecord(d); };
    QbAgreement->BeforeEdit = [this](Dataset& d) { QbAgreementBeforeEdit(d); };
    QbAgreement->BeforePost = [this](Dataset& d) { QbAgreementBeforePost(d); };
    QbAgreement->AfterWrite = [this](Dataset& d) { QbAgreementAfterWrite(d); };
    QbAgreement->BeforeDelete = [this](Dataset& d) { QbAgreementBeforeDelete(d); };
    QbAgreement->OnCalcFields = [this](Dataset& d) { QbAgreementCalcFields(d); };
    // The lists an import could not open again as it ended (the server away,
    // restarting say) open as soon as the journal is used again.
    QbAgreement->AfterScroll = [this](Dataset&) { reopenListsWhenJournalMoves(); };
}

// A field of the current agreement; nullptr with no agreement.
const Field* TDM1::currentAgreementField(const QString& name) const
{
    return QbAgreement->Active() && !QbAgreement->IsEmpty() ? QbAgreement->FindField(name)
                                                            : nullptr;
}

bool TDM1::CurrentCustomerIsFirm() const
{
    const Field* kind = currentAgreementField(QStringLiteral("Cust_TypeUser"));
    return kind && IsFirmCustomer(kind->AsInteger());
}

QVariant TDM1::AppliedPercent(const QString& flagField, bool settingTicked,
                              const QString& percent) const
{
    const Field* flag = currentAgreementField(flagField);
    const bool applies = flag && !flag->IsNull() ? flag->AsBoolean() : settingTicked;
    return applies ? QVariant(percent) : QVariant(0);
}
