/*
 * Provides the new-agreement wizard's registry look-ups, plot conversions and the agreement save,
 * all on TDM1's datasets and the Connection. Look-ups join Object and UserRec through one fixed
 * column list and one row reader, filtered by owner kind and one bound value. saveAgreement fills
 * QbAgreement's insert row field by field: category, customer records, classifier keys, sums,
 * names, list name and totals. It then posts the row, appends one TbAgrObject row per plot and one
 * TbAgrUser row, and commits. The write helpers all work on QbAgreement's current row, so they
 * rely on the save's state check coming first.
 */
#include "data/WizardRules.h"

#include "common/TextParsing.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/VatRate.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace WizardRules {

namespace {

// readRows reads these columns by position 0 to 10, so adding or moving a column means changing
// those indexes too. The text ends in "And ", so a where fragment must always follow.
const QString kRegistryColumns = QStringLiteral(
    "Select O.ID_Object, O.IKN, O.Address, O.Area, O.Area_Type, U.NameUser, U.ID_Uses, "
    "U.ID_Decision, U.ID_TypeOwner, U.ID_People, U.ID_Firm From Object O, UserRec U Where "
    "U.ID_Object = O.ID_Object And ");

// Persons hold rights of the kinds below 4, firms of the kinds above 3.
QString ownerKind(bool firm)
{
    return firm ? QStringLiteral("U.ID_TypeOwner > 3") : QStringLiteral("U.ID_TypeOwner < 4");
}

QList<RegistryRow> readRows(Connection& connection, const QString& where, const QVariantList& binds)
{
    QList<RegistryRow> rows;
    QSqlQuery q =
        connection.query(kRegistryColumns + where + QStringLiteral(" Order by O.ID_Object"), binds);
    while (q.next()) {
        RegistryRow row;
        row.object = q.value(0).toInt();
        row.ikn = q.value(1).toString();
        row.address = q.value(2).toString();
        row.area = q.value(3).toDouble();
        row.areaType = q.value(4).toInt();
        row.holderName = q.value(5).toString();
        row.uses = q.value(6).toInt();
        row.decision = q.value(7).toInt();
        row.typeOwner = q.value(8).toInt();
        row.people = q.value(9).toInt();
        row.firm = q.value(10).toInt();
        rows.append(row);
    }
    return rows;
}

Field& field(TDM1& dm1, const char* name)
{
    return dm1.QbAgreement->FieldByName(QString::fromLatin1(name));
}

// Clearing leaves the field null instead of storing 0, so an amount that was not given is not
// saved as zero.
void setOrClear(Field& target, double value, bool given)
{
    if (given)
        target.setAsFloat(value);
    else
        target.Clear();
}

// The category and, under it, the sub-category; a failure to find or make
// them leaves the agreement's category as it was.
void writeCategory(TDM1& dm1, const WizardEntry& entry)
{
    if (entry.category.trimmed().isEmpty())
        return;
    // categoryKey may post a new AgrTree row. Any std::exception from it is caught here, this step
    // is rolled back, and the save goes on with ID_AgrTree unchanged.
    Transaction step(dm1.connection());
    try {
        const int category = categoryKey(dm1, entry.category, entry.categoryPicked, 0);
        int chosen = category;
        // A sub-category is looked up only under a category key above 0. When the sub-category is
        // blank, the category key itself is written.
        if (category > 0 && !entry.subCategory.trimmed().isEmpty())
            chosen = categoryKey(dm1, entry.subCategory, entry.subCategoryPicked, category);
        step.commit();
        field(dm1, "ID_AgrTree").setAsInteger(chosen);
    } catch (const std::exception&) {
        step.rollback();
    }
}

void writeSums(TDM1& dm1, const WizardEntry& entry, const VatSettings& vat)
{
    // Grouping is stripped before parsing. Unparsable text gives 0, and 0 or a negative sum clears
    // Sum_Real.
    const double sum = TxtToFloat(Money::ungrouped(entry.sum), 0);
    setOrClear(field(dm1, "Sum_Real"), sum, sum > 0);
    const int term = TxtToInt(entry.term);
    Field& termin = field(dm1, "Termin");
    // A term below 1 clears Termin.
    if (term >= 1)
        termin.setAsInteger(term);
    else
        termin.Clear();
    // For a non-payer, Sum_PDV is left as it was. For a payer whose sum excludes VAT, it is
    // cleared.
    if (!vat.payer)
        return;
    Field& vatSum = field(dm1, "Sum_PDV");
    if (!entry.sumWithVat) {
        vatSum.Clear();
        return;
    }
    const double real = field(dm1, "Sum_Real").AsFloat();
    const double full = field(dm1, "Sum_Full").AsFloat();
    // The VAT is taken from the Sum_Real just written, or from Sum_Full when Sum_Real is not above
    // 0. Example: 1200 at 20 % gives a Sum_PDV of 200.
    const double base = real > 0 ? real : full;
    setOrClear(vatSum, VatRate::containedIn(base, vat.percent), base > 0);
}

// The executor's and the customer's names as their records hold them.
void writeNames(TDM1& dm1, bool firm)
{
    // A firm or person that cannot be found leaves the existing name in place.
    if (dm1.SeekFirmId(field(dm1, "Reg_Firm").AsInteger()))
        field(dm1, "Reg_Name")
            .setValue(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    if (firm) {
        if (dm1.SeekFirmId(field(dm1, "Cust_Firm").AsInteger()))
            field(dm1, "Cust_Name")
                .setValue(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    } else if (dm1.SeekPeopleId(field(dm1, "Cust_People").AsInteger())) {
        field(dm1, "Cust_Name")
            .setValue(dm1.QsPeople->FieldByName(QStringLiteral("Family")).Value());
    }
}

// The agreement's area, points and plots are those of the plot rows written;
// with no plot row, those typed into the plot fields (one plot).
void writeTotals(TDM1& dm1, const QList<PlotEntry>& plots, const PlotEntry& typed)
{
    // The typed fields count only when there are no plot rows. Example: rows of 0.5 in hectares
    // and 300 in square metres add up to 5000 + 300 = 5300, with CountObjects 2.
    const QList<PlotEntry> counted = plots.isEmpty() ? QList<PlotEntry>{typed} : plots;
    double area = 0;
    int points = 0;
    for (const PlotEntry& plot : counted) {
        area += areaInSquareMetres(plot.area, plot.areaType).toDouble();
        points += TxtToInt(plot.pointsCount);
    }
    const bool typedOnly = plots.isEmpty();
    // With typed fields only, the presence of text decides, so a typed "0" stores 0. With plot
    // rows, only a positive total is stored.
    setOrClear(field(dm1, "Area"), area, typedOnly ? !typed.area.trimmed().isEmpty() : area > 0);
    setOrClear(field(dm1, "CountPoints"), points,
               typedOnly ? !typed.pointsCount.trimmed().isEmpty() : points > 0);
    // CountObjects is 1 when there are no rows, even when the fields are empty.
    setOrClear(field(dm1, "CountObjects"), counted.size(), true);
    // The display unit comes from the typed fields even when the rows' areas are summed.
    field(dm1, "Area_Show").setAsInteger(typed.areaType);
}

void writePlot(TDM1& dm1, const PlotEntry& plot)
{
    Dataset& rows = *dm1.TbAgrObject;
    rows.Append();
    // A null value, such as the area of an empty text, clears the field instead of writing it.
    const auto set = [&rows](const char* name, const QVariant& value) {
        Field& target = rows.FieldByName(QString::fromLatin1(name));
        if (value.isNull())
            target.Clear();
        else
            target.setValue(value);
    };
    // ID_Object is set only for plots that came from the registry; a hand-typed plot leaves it
    // unset.
    if (plot.object > 0)
        set("ID_Object", plot.object);
    set("IKN", plot.ikn);
    set("Address", plot.address);
    set("Area", areaInSquareMetres(plot.area, plot.areaType));
    set("PointsCount", TxtToInt(plot.pointsCount));
    set("ObjectCount", TxtToInt(plot.objectsCount));
    set("ID_Uses", dm1.ClassifierKey(*dm1.dm2().TbUses, QStringLiteral("ID_Uses"),
                                     QStringLiteral("Name"), plot.usesName));
    rows.Post();
}

void writeRightHolder(TDM1& dm1)
{
    Dataset& holders = *dm1.TbAgrUser;
    holders.Append();
    holders.FieldByName(QStringLiteral("DateFirst")).setAsDateTime(WallClock::today());
    holders.Post();
}

void showRefused()
{
    Dialogs::current().messageDlg(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                                 "\"Виконавець\" та \"Замовник\" !"),
                                  MsgType::Error, mbOK);
}

} // namespace

QList<RegistryRow> holderPlots(Connection& connection, bool firm, int holder)
{
    return readRows(connection,
                    ownerKind(firm) + (firm ? QStringLiteral(" And U.ID_Firm = ?")
                                            : QStringLiteral(" And U.ID_People = ?")),
                    {holder});
}

QList<RegistryRow> numberPlots(Connection& connection, bool firm, const QString& ikn)
{
    return readRows(
        connection,
        ownerKind(firm) + QStringLiteral(" And ") +
            connection.dialect().caseInsensitiveLike(QStringLiteral("O.IKN"), QStringLiteral("?")),
        {SqlDialect::likePattern(ikn.trimmed(), SqlDialect::LikeMatch::Exact)});
}

QString areaText(double area, int areaType)
{
    // A non-zero unit shows hectares, so 15000 square metres show as 1.5.
    return areaType != 0 ? DelphiFormat::floatToStr(area / 10000) : DelphiFormat::floatToStr(area);
}

QVariant areaInSquareMetres(const QString& text, int areaType)
{
    // Only a truly empty text gives null. Whitespace or unparsable text is parsed to 0 square
    // metres. Example: "1.5" in hectares becomes 15000.
    if (text.isEmpty())
        return QVariant();
    const double area = TxtToFloat(text, 0);
    return areaType != 0 ? area * 10000 : area;
}

QString usesName(Connection& connection, int uses)
{
    return connection.scalar(QStringLiteral("Select Name From Uses Where ID_Uses = ?"), {uses})
        .toString();
}

PlotEntry registryEntry(Connection& connection, const RegistryRow& row, const QString& objectsCount)
{
    PlotEntry entry;
    entry.ikn = row.ikn;
    entry.address = row.address;
    // Any non-zero registry unit is reduced to 1, because a PlotEntry knows only 0 and 1.
    entry.areaType = row.areaType != 0 ? 1 : 0;
    entry.area = areaText(row.area, row.areaType);
    entry.pointsCount =
        QString::number(AgreementDetails::registryPointsCount(connection, row.object));
    entry.objectsCount = objectsCount;
    entry.usesName = usesName(connection, row.uses);
    entry.object = row.object;
    return entry;
}

std::optional<int> vatModeByDecision(Connection& connection, int decision, bool vatPayer)
{
    const QString name =
        connection
            .scalar(QStringLiteral("Select Name From Decision Where ID_Decision = ?"), {decision})
            .toString()
            .toLower();
    // An unknown decision key yields an empty name and so nothing. Lower-casing lets the stems
    // below match whatever the letter case.
    if (name.isEmpty())
        return std::nullopt;
    if (name.contains(QStringLiteral("рішен")) || name.contains(QStringLiteral("розпоряд")))
        return 0;
    return vatPayer ? 1 : 0;
}

double proposedSum(double price, const QString& objectsCount, bool withVat, double vatPercent)
{
    // Under the default rounding mode, nearbyint rounds half to even, so "2.5" counts as 2.
    // Example: price 100, count "3", with VAT at 20 gives 100 × 3 × 1.2 = 360.
    const double count = std::nearbyint(TxtToFloat(objectsCount, 1));
    double sum = price * count;
    if (withVat)
        sum *= 1 + vatPercent / 100;
    return Money::round(sum);
}

double vatPart(double sum, double rate)
{
    return VatRate::containedIn(sum, rate);
}

int categoryKey(TDM1& dm1, const QString& name, bool picked, int parent)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return 0;
    Connection& db = dm1.connection();
    if (picked) {
        // At the top level, a null or 0 ID_Primary both match. Under a parent, the match must be
        // exact. Min picks the lowest key when a name repeats.
        const QString level = parent > 0 ? QStringLiteral("ID_Primary = ?")
                                         : QStringLiteral("(ID_Primary Is Null Or ID_Primary = ?)");
        const QVariant found =
            db.scalar(QStringLiteral("Select Min(ID_AgrTree) From AgrTree Where %1 And %2")
                          .arg(level, db.dialect().caseInsensitiveLike(QStringLiteral("Name"),
                                                                       QStringLiteral("?"))),
                      {parent, SqlDialect::likePattern(text, SqlDialect::LikeMatch::Exact)});
        // A picked name that is no longer there falls through and is made anew.
        if (found.toInt() > 0)
            return found.toInt();
    }
    Dataset& categories = *dm1.QbAgrTree;
    // QbAgrTree is reopened with the parent as its idAgrTree parameter before the append. The new
    // key is read after Post, and TbAgrTree is refreshed so that it shows the new row.
    categories.setParamValue(QStringLiteral("idAgrTree"), parent);
    categories.Close();
    categories.Open();
    categories.Append();
    categories.FieldByName(QStringLiteral("Name")).setAsString(text);
    categories.Post();
    const int key = categories.FieldByName(QStringLiteral("ID_AgrTree")).AsInteger();
    dm1.TbAgrTree->Refresh();
    return key;
}

QList<PlotEntry> plotsToWrite(const WizardEntry& entry)
{
    // Ticked entries win. Otherwise the fields' plot counts when its number or address is
    // non-empty, untrimmed, so spaces alone count as text.
    if (!entry.ticked.isEmpty())
        return entry.ticked;
    if (!entry.fields.ikn.isEmpty() || !entry.fields.address.isEmpty())
        return {entry.fields};
    return {};
}

bool saveAgreement(TDM1& dm1, const WizardEntry& entry, const VatSettings& vat)
{
    Dataset& agreement = *dm1.QbAgreement;
    dm1.QbFirm->setFiltered(false);
    dm1.QbPeople->setFiltered(false);
    // The wizard writes the new row it was opened over, never another.
    if (agreement.State() != DatasetState::Insert)
        throw AppError(QStringLiteral("Запис, відкритий у формі, більше не редагується; його не "
                                      "збережено."));
    // Without an executor or a customer's name nothing is written at all.
    if (field(dm1, "Reg_Firm").AsInteger() == 0 ||
        entry.customer.customer.name.trimmed().isEmpty()) {
        // Both checks come before the transaction, so a refusal here has nothing to undo.
        showRefused();
        return false;
    }
    const bool firm = TDM1::IsFirmCustomer(entry.customer.kind);
    // A failure rolls back whatever the lists took in and leaves the
    // agreement an unsaved row with the values it had before the save.
    Transaction transaction(dm1.connection());
    writeCategory(dm1, entry);
    const CustomerKeys keys = dm1.WriteCustomer(entry.customer);
    // Only the key of the customer's own kind is checked.
    if ((firm && keys.firm == 0) || (!firm && keys.people == 0)) {
        transaction.rollback();
        showRefused();
        return false;
    }
    field(dm1, "Cust_People").setAsInteger(keys.people);
    field(dm1, "Cust_Firm").setAsInteger(keys.firm);
    TDM2& dm2 = dm1.dm2();
    field(dm1, "ID_TypeAgreement")
        .setValue(dm1.ClassifierKey(*dm2.TbTypeAgreement, QStringLiteral("ID_TypeAgreement"),
                                    QStringLiteral("Name"), entry.subject));
    field(dm1, "ID_TypeWork")
        .setValue(dm1.ClassifierKey(*dm2.TbTypeWork, QStringLiteral("ID_TypeWork"),
                                    QStringLiteral("Name"), entry.work));
    writeSums(dm1, entry, vat);
    writeNames(dm1, firm);
    // A text for the lists; the numbering of the post lays the numbers in.
    field(dm1, "ListName").setAsString(TDM1::AgreementListName(agreement));
    const QList<PlotEntry> plots = plotsToWrite(entry);
    writeTotals(dm1, plots, entry.fields);
    // The agreement is posted before its plot and holder rows are appended. Commit comes only
    // after the last of them, so an exception in between skips it.
    agreement.Post();
    for (const PlotEntry& plot : plots)
        writePlot(dm1, plot);
    writeRightHolder(dm1);
    transaction.commit();
    // The journal's list is refreshed only after the commit.
    dm1.RefreshWhenRead(dm1.TsAgreement);
    return true;
}

} // namespace WizardRules
