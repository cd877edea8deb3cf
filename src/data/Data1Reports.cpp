// Report data access: the report datasets of the module and the dataset
// operations report scripts reach by a "dm1." / "dm2." / "dm4." path.
#include "data/Data1.h"

#include "data/Data2.h"

namespace {

// The datasets of the reference data module, in its declaration order.
QList<Dataset*> referenceDatasets(const TDM2& dm2)
{
    // DatasetByPath searches this list by object name and returns the first match, so a dataset
    // left out of it cannot be reached by a "dm2." path, and where two share a name the earlier
    // one wins.
    return {dm2.TbTypeWorking,   dm2.TbTypePlace,     dm2.TbTypeStreet, dm2.TbTypeReg,
            dm2.TbTypeFirm,      dm2.TbTypeCost,      dm2.TbTypeLegal,  dm2.TbTypeOrg,
            dm2.TbTypeDec,       dm2.TbTypeDoc,       dm2.TbTypeLand,   dm2.TbTypeLimit,
            dm2.TbTypeOwner,     dm2.TbTypePerson,    dm2.TbTypeTake,   dm2.TbTypeServ,
            dm2.TbTypeTech,      dm2.TbTypeUses,      dm2.TsTypeUses,   dm2.TbTypeLitera,
            dm2.TbTypePoint,     dm2.TbTypeMat,       dm2.TbTypeEng,    dm2.TbTypeRoom,
            dm2.TbTypeStatus,    dm2.TsTypeStatus,    dm2.TbTypeUser,   dm2.TbTypeRight,
            dm2.TbTypeAkt,       dm2.TbCountry,       dm2.TbArea,       dm2.TbRegion,
            dm2.TbAdvice,        dm2.TbPlace,         dm2.TbStreet,     dm2.TbKsp,
            dm2.TsKSP,           dm2.TbUses,          dm2.TbUsesLnk,    dm2.TbTypeAgrState,
            dm2.TbTypeWork,      dm2.TbTypeBlank,     dm2.TbTypeVisit,  dm2.TbTypeActivity,
            dm2.TbTypeAgreement, dm2.TbTypeParameter, dm2.TbTypeUnit,   dm2.TbTypeTask,
            dm2.TbTypeRole,      dm2.TbAccess,        dm2.TbRole,       dm2.TbRoleLnk,
            dm2.QbEventUser,     dm2.TbEventEdit,     dm2.QbEvent};
}

// FilterData works only on datasets of these two kinds; any other dataset found by path keeps its
// filter as it was.
bool isEngineKind(const Dataset& d)
{
    return d.componentKind() == ComponentKind::EngineTable ||
           d.componentKind() == ComponentKind::EngineQuery;
}

} // namespace

// GetValue hands a null field to scripts as this typed empty value: an empty string for text,
// false for a boolean, and 0 for numbers and dates alike; an unknown type stays a null QVariant.
QVariant EmptyFieldValue(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QString();
    case FieldType::Boolean:
        return false;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::AutoInc:
        return 0;
    case FieldType::Unknown:
        break;
    }
    return QVariant();
}

// Both bounds are whole days: a date stored with a time still belongs to its day.
void TDM1::OpenPeriodAgreements(const QDate& from, const QDate& to)
{
    // With openSelection's DayAfter the range is half-open: from day D to day E reads Score_Date
    // >= D and < E + 1, so a row stored on day E at an evening hour still counts.
    openSelection(QStringList{QStringLiteral("Select *"), QStringLiteral("From Agreement"),
                              QStringLiteral("Where Score_Date >= :DateFrom And Score_Date < "
                                             ":DayAfter"),
                              QStringLiteral("Order By Score_Date, Score_Num")}
                      .join(u'\n'),
                  from, to);
}

// A payment order linked to several agreements counts once: the links only
// say that it is an agreement's payment.
void TDM1::OpenTaxInvoiceRegister(const QDate& from, const QDate& to)
{
    // Sum(P.Summ) adds the amounts of an invoice's linked orders, and grouping also by
    // P.ID_TypePayment gives one row per payment type, so an invoice with orders of two types
    // shows twice, each row with its share. The Exists keeps only orders linked to some agreement
    // without multiplying an order's amount by its number of links, as a join with AgrPayLnk
    // would.
    openSelection(
        QStringList{QStringLiteral("Select T.DatePrint, T.Number, T.Cust_Name, T.Cust_TypeUser, "
                                   "T.Cust_Firm, T.Cust_People, Sum(P.Summ) As Summ, T.PDV, "
                                   "T.Summ As TaxSumm"),
                    QStringLiteral("From AgrTax T, AgrTaxLnk B, AgrPay P"),
                    QStringLiteral("Where B.ID_AgrTax = T.ID_AgrTax And P.ID_AgrPay = B.ID_AgrPay"),
                    QStringLiteral("And Exists (Select 1 From AgrPayLnk L Where L.ID_AgrPay = "
                                   "B.ID_AgrPay)"),
                    QStringLiteral("And T.DatePrint >= :DateFrom And T.DatePrint < :DayAfter"),
                    QStringLiteral("Group By T.DatePrint, T.Number, T.Cust_Name, T.Cust_TypeUser, "
                                   "T.Cust_Firm, T.Cust_People, T.PDV, T.Summ, P.ID_TypePayment"),
                    QStringLiteral("Order By T.DatePrint, T.Number")}
            .join(u'\n'),
        from, to);
}

// Closing first lets the new command text and parameters take effect on the following Open;
// DayAfter is the day after the upper bound.
void TDM1::openSelection(const QString& sql, const QDate& from, const QDate& to)
{
    QbSelect->Close();
    QbSelect->setCommandText(sql);
    QbSelect->setParamValue(QStringLiteral("DateFrom"), from);
    QbSelect->setParamValue(QStringLiteral("DayAfter"), to.addDays(1));
    QbSelect->Open();
}

// Pairs each name a report script uses with the dataset it reads; the tree and decision entries
// give the dataset their views hold.
QList<QPair<QString, Dataset*>> TDM1::ReportDatasets() const
{
    return {{QStringLiteral("fbAgreement"), QbAgreement},
            {QStringLiteral("fbAgrObject"), TbAgrObject},
            {QStringLiteral("fbAgrUser"), TbAgrUser},
            {QStringLiteral("fbAgrService"), TbAgrService},
            {QStringLiteral("fbAgrVisit"), TbAgrVisit},
            {QStringLiteral("fbAgrDoc"), TbAgrDoc},
            {QStringLiteral("fbAgrTask"), TbAgrTask},
            {QStringLiteral("fbAgrPlan"), TbAgrPlan},
            {QStringLiteral("fbAgrTree"), DbAgrTree->dataSet()},
            {QStringLiteral("fbPayment"), QbPayment},
            {QStringLiteral("fbPaymentLnk"), TbPaymentLnk},
            {QStringLiteral("fbTaxBlank"), QbTaxBlank},
            {QStringLiteral("fbTaxBlankLnk"), TbTaxBlankLnk},
            {QStringLiteral("fbPeople"), QbPeople},
            {QStringLiteral("fbFirm"), QbFirm},
            {QStringLiteral("fbWorking"), TbWorking},
            {QStringLiteral("fbBankScore"), TbBankScore},
            {QStringLiteral("fbBank"), QbBank},
            {QStringLiteral("fbDecision"), DbDecision->dataSet()},
            {QStringLiteral("fbDepartment"), TbDepartment},
            {QStringLiteral("frAgrTask"), QsAgrTask},
            {QStringLiteral("frAgrService"), TsAgrService},
            {QStringLiteral("frTaskUser"), QbTaskUser},
            {QStringLiteral("fbSelect"), QbSelect},
            {QStringLiteral("fQuerySQL"), QuerySQL},
            {QStringLiteral("fpQuery"), QpQuery}};
}

// "dm1." + component name (any letter case) names a dataset of this module,
// "dm2." one of the reference module, "dm4." one of the catalogue module.
Dataset* TDM1::DatasetByPath(const QString& path) const
{
    // Lower-casing the whole path lets both the module prefix and the component name match in any
    // letter case; objectName is lowered too before it is compared.
    const QString lower = path.toLower();
    const qsizetype dot = lower.indexOf(u'.');
    if (dot < 0)
        return nullptr;
    // The module part keeps its dot: "dm2.TbArea" splits into "dm2." and "tbarea"; any further
    // dots stay in the name.
    const QString module = lower.left(dot + 1);
    const QString name = lower.mid(dot + 1);
    QList<Dataset*> components;
    if (module.startsWith(QLatin1String("dm1.")))
        components = m_components;
    else if (module.startsWith(QLatin1String("dm2.")))
        components = referenceDatasets(m_dm2);
    else if (module.startsWith(QLatin1String("dm4.")) && DM4Components)
        components = DM4Components();
    for (Dataset* dataset : std::as_const(components))
        if (dataset && dataset->objectName().toLower() == name)
            return &OpenOnUse(dataset);
    return nullptr;
}

// A blank or empty filter is still set as text but turns filtering off.
bool TDM1::FilterData(const QString& path, const QString& filter)
{
    Dataset* d = DatasetByPath(path);
    if (!d || !isEngineKind(*d))
        return false;
    d->setFilter(filter);
    d->setFiltered(!filter.trimmed().isEmpty());
    // The result is false in every case, whether a filter was set or not.
    return false;
}

// An unknown path counts as 0 records.
int TDM1::RecordCount(const QString& path)
{
    const Dataset* d = DatasetByPath(path);
    return d ? d->RecordCount() : 0;
}

// Modes: 1 next, 2 prior, 3 asks Eof, 4 asks Bof, 5 first, 6 last. A move, an unknown mode and an
// unknown path all give false, so only modes 3 and 4 carry an answer.
QVariant TDM1::DataMove(const QString& path, int mode)
{
    Dataset* d = DatasetByPath(path);
    if (!d)
        return false;
    switch (mode) {
    case 1:
        d->Next();
        break;
    case 2:
        d->Prior();
        break;
    case 3:
        return d->Eof();
    case 4:
        return d->Bof();
    case 5:
        d->First();
        break;
    case 6:
        d->Last();
        break;
    default:
        break;
    }
    return false;
}

QVariant TDM1::GetValue(const QString& path, const QString& fieldName)
{
    const Dataset* d = DatasetByPath(path);
    const Field* field = d ? d->FindField(fieldName) : nullptr;
    // An unknown path or field, or a field with a negative index, gives false; a null value comes
    // back as EmptyFieldValue of its type, so a null integer reads as 0.
    if (!field || field->Index() < 0)
        return false;
    const QVariant value = field->Value();
    return value.isNull() ? EmptyFieldValue(field->DataType()) : value;
}

void TDM1::SetValue(const QString& path, const QString& fieldName, const QVariant& value)
{
    Dataset* d = DatasetByPath(path);
    Field* field = d ? d->FindField(fieldName) : nullptr;
    if (!field || field->Index() < 0)
        return;
    // Each call edits, sets this one field and posts at once, so every value is written by its own
    // post and the dataset's post handlers, such as those of payment orders, run each time.
    d->Edit();
    field->setValue(value);
    d->Post();
}

bool TDM1::LocateData(const QString& path, const QString& keys, const QVariant& values)
{
    Dataset* d = DatasetByPath(path);
    // False for an unknown path; otherwise whatever Locate answers for these keys and values.
    return d && d->Locate(keys, values, LocateOptions{true, false});
}
