#include "data/CostFileImport.h"

#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WorkstationLocale.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The element of a line, read on its own: a line without a tag, or with a
// closing tag only, holds none (tag empty).
TTxtValues elementOf(const QString& line)
{
    TTxtValues element;
    SplitTagValue(line, element);
    if (element.Name.startsWith(u'/') || element.Name.startsWith(u'?'))
        return {};
    return element;
}

// A date-time as the exchange file writes it (the workstation's short date,
// then the long time unless it is midnight) or in the other usual forms.
QDateTime dateTimeOf(const QString& text)
{
    const QString value = text.simplified();
    QStringList dates{WorkstationLocale::current().shortDateFormat, QStringLiteral("dd.MM.yyyy"),
                      QStringLiteral("d.M.yyyy"), QStringLiteral("dd.MM.yy"),
                      QStringLiteral("yyyy-MM-dd")};
    dates.removeDuplicates();
    for (const QString& date : std::as_const(dates))
        for (const char* time : {"", " HH:mm:ss", " H:mm:ss", " HH:mm", " H:mm", "THH:mm:ss"}) {
            QDateTime parsed = QDateTime::fromString(value, date + QLatin1String(time));
            if (parsed.isValid()) {
                // Two-digit years are of this century or the last, as the workstation reads them.
                if (date.count(u'y') == 2 && parsed.date().year() < 1950)
                    parsed = parsed.addYears(100);
                return parsed;
            }
        }
    throw ConversionError(DelphiFormat::dateErrorText(value));
}

// The text of the file: UTF-8 when it says so by its byte order mark or is
// valid UTF-8, else Windows-1251.
QString decodedText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QStringDecoder("windows-1251").decode(bytes);
}

} // namespace

const QString CostFileImport::ImportNote = QStringLiteral("Імпортований з програми Brask 2");

void SetFieldFromElement(Dataset& dataset, const QString& tag, const QString& value,
                         const QStringList& kept)
{
    if (value.isEmpty() || tag.isEmpty() || kept.contains(tag, Qt::CaseInsensitive))
        return;
    Field* field = dataset.FindField(tag);
    if (!field || field->Index() < 0 || field->ReadOnly())
        return;
    switch (field->DataType()) {
    case FieldType::DateTime:
        field->setAsDateTime(dateTimeOf(value));
        break;
    case FieldType::Float:
        field->setAsFloat(TxtToFloat(value, 0));
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        field->setAsInteger(TxtToInt(value));
        break;
    case FieldType::AutoInc:
        break;
    default:
        SetImportedText(*field, value);
        break;
    }
}

CostFileImport::CostFileImport(TDM1& dm1, TDM4& dm4) : m_dm1(dm1), m_dm4(dm4) {}

CostFileImport::~CostFileImport()
{
    try {
        for (Dataset* rows :
             {m_dm4.TbCostValue, m_dm4.TbCostParam, m_dm4.TbCostLnk, m_dm4.TbCostSrv})
            rows->Close();
        for (Dataset* rows :
             {m_dm4.TbCostSrv, m_dm4.TbCostLnk, m_dm4.TbCostParam, m_dm4.TbCostValue})
            rows->Open();
    } catch (const std::exception& e) {
        qWarning() << "re-opening the estimate after an import:" << e.what();
    }
}

void CostFileImport::open(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Не вдалося відкрити файл \"%1\": %2.").arg(shown, file.errorString()));
    // Lines ended by CR LF, LF or CR alike.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    m_lines = decodedText(file.readAll()).split(lineEnd);
    m_next = 0;
    if (!std::any_of(m_lines.cbegin(), m_lines.cend(),
                     [](const QString& line) { return line.contains(QLatin1String("<COST>")); }))
        throw AppError(QStringLiteral("Файл \"%1\" не містить жодного кошторису (елемента <COST>); "
                                      "нічого не імпортовано.")
                           .arg(shown));
}

bool CostFileImport::readLine()
{
    if (m_next >= m_lines.size())
        return false;
    m_line = m_lines.at(m_next++).trimmed();
    return true;
}

void CostFileImport::goBack(const Place& place)
{
    m_next = place.next;
    m_line = place.line;
    m_agreements = place.agreements;
    m_estimate = place.estimate;
}

QString CostFileImport::currentEstimate() const
{
    return QStringLiteral("кошторис %1 (рахунок \"%2\")").arg(m_estimate).arg(m_number);
}

bool CostFileImport::holds(const char* marker) const
{
    return m_line.contains(QLatin1String(marker));
}

bool CostFileImport::step()
{
    // A line holding "<COST>" that ended the previous element starts this one.
    if (!holds("<COST>")) {
        do {
            if (!readLine())
                return false;
        } while (!holds("<COST>"));
    }
    m_number.clear();
    ++m_estimate;
    importCost();
    ++m_agreements;
    return true;
}

void CostFileImport::importCost()
{
    ImportUnit unit(m_dm1);
    Dataset* agreement = m_dm1.QbAgreement;
    Dataset* plot = m_dm1.TbAgrObject;
    agreement->Append();
    agreement->FieldByName(QStringLiteral("Note")).setAsString(ImportNote);
    agreement->Post();
    plot->Append();
    plot->FieldByName(QStringLiteral("Address")).setAsString(QString());
    plot->Post();
    agreement->Edit();
    plot->Edit();
    readHeader();
    addCustomer();
    plot->Post();
    agreement->Post();

    // A header that ran to "</COST>" ends the estimate.
    bool closed = holds("</COST>");
    m_line.clear();
    while (!closed && readLine()) {
        if (holds("</COST>")) {
            m_line.clear();
            closed = true;
            break;
        }
        if (holds("<COST>"))
            break; // the next element, begun without this one's end
        if (holds("<COSTFIELD>"))
            readNotes();
        if (holds("<COSTSRV>"))
            readRow(m_dm4.TbCostSrv, QStringLiteral("<COSTLNKS>"), QStringLiteral("</COSTSRV>"),
                    {QStringLiteral("ID_CostSrv"), QStringLiteral("ID_Agreement")});
        if (holds("<COSTLNK>"))
            readRow(m_dm4.TbCostLnk, QStringLiteral("<COSTPARAMS>"), QStringLiteral("</COSTLNK>"),
                    {QStringLiteral("ID_CostLnk"), QStringLiteral("ID_Agreement")});
        if (holds("<COSTPARAM>"))
            readRow(m_dm4.TbCostParam, QStringLiteral("</COSTPARAM>"), QString(),
                    {QStringLiteral("ID_CostParam"), QStringLiteral("ID_CostLnk")});
        if (holds("<COSTVALUE>"))
            readRow(m_dm4.TbCostValue, QStringLiteral("</COSTVALUE>"), QString(),
                    {QStringLiteral("ID_CostValue"), QStringLiteral("ID_CostLnk")});
        if (holds("</COST>")) {
            m_line.clear();
            closed = true;
            break;
        }
    }
    if (!closed)
        throw AppError(QStringLiteral("кошторис обривається до закриваючого тега </COST>; його не "
                                      "імпортовано"));
    unit.commit();
}

// The header runs to "<COSTFIELDS>" or "</COST>"; a header that reaches the
// estimate's sections first would write their elements over the agreement.
void CostFileImport::readHeader()
{
    m_custName.clear();
    m_custFio.clear();
    m_custPost.clear();
    m_custDoc.clear();
    m_custAddress.clear();
    m_custPhone.clear();
    while (readLine()) {
        if (holds("<COSTFIELDS>") || holds("</COST>"))
            return;
        for (const char* section : {"<COSTFIELD>", "<COSTSRVS>", "<COSTSRV>", "<COSTLNKS>",
                                    "<COSTLNK>", "<COSTPARAM>", "<COSTVALUE>", "<COST>"})
            if (holds(section))
                throw AppError(
                    QStringLiteral("Файл кошторису пошкоджено: заголовок кошторису не закінчено "
                                   "перед \"%1\".")
                        .arg(QString::fromLatin1(section)));
        const TTxtValues element = elementOf(m_line);
        if (!element.Name.isEmpty() && !element.Value.isEmpty())
            applyHeader(element.Name.toLower(), element.Value);
    }
}

void CostFileImport::appendNote(const QString& text)
{
    Field& note = m_dm1.QbAgreement->FieldByName(QStringLiteral("Note"));
    note.setAsString(note.AsString() + kLineBreak + text);
}

void CostFileImport::applyHeader(const QString& tag, const QString& value)
{
    Dataset* agreement = m_dm1.QbAgreement;
    Dataset* plot = m_dm1.TbAgrObject;
    const auto field = [agreement](const char* name) -> Field& {
        return agreement->FieldByName(QString::fromLatin1(name));
    };
    const auto plotField = [plot](const char* name) -> Field& {
        return plot->FieldByName(QString::fromLatin1(name));
    };
    static const QHash<QString, const char*> sums = {
        {QStringLiteral("pdv"), "Sum_PDV"},
        {QStringLiteral("sum_full"), "Sum_Full"},
        {QStringLiteral("sum_real"), "Sum_Real"},
        {QStringLiteral("sum_other"), "Sum_Other"},
        {QStringLiteral("sum_field"), "Sum_Field"},
        {QStringLiteral("sum_cameral"), "Sum_Cameral"},
        {QStringLiteral("sum_advpay"), "Sum_Before"},
        {QStringLiteral("payment_sum"), "Payment_Sum"}};
    static const QHash<QString, const char*> dates = {
        {QStringLiteral("cost_date"), "Score_Date"},
        {QStringLiteral("payment_date"), "Payment_Date"},
        {QStringLiteral("datefirst"), "Date_Start"},
        {QStringLiteral("datelast"), "Termin_Date"},
        {QStringLiteral("datefinish"), "Date_Finish"}};
    static const QHash<QString, const char*> flags = {{QStringLiteral("fpdv"), "fPDV"},
                                                      {QStringLiteral("fexpert"), "fExpert"},
                                                      {QStringLiteral("findex"), "fIndex"},
                                                      {QStringLiteral("fsumparam"), "fSumParam"},
                                                      {QStringLiteral("fedp"), "fEDP"}};
    static const QHash<QString, QString> notes = {
        {QStringLiteral("typeprivate"), QStringLiteral("Форма власності - ")},
        {QStringLiteral("typeuses"), QStringLiteral("Цільове призначення - ")},
        {QStringLiteral("typetake"), QStringLiteral("Умови надання - ")}};
    if (const char* name = sums.value(tag))
        field(name).setAsFloat(TxtToFloat(value, 0));
    else if (const char* date = dates.value(tag))
        field(date).setAsDateTime(TextToDate(value).startOfDay(Qt::UTC));
    else if (const char* flag = flags.value(tag))
        field(flag).setAsBoolean(value == QLatin1String("T"));
    else if (notes.contains(tag))
        appendNote(notes.value(tag) + value);
    else if (tag == QLatin1String("note"))
        appendNote(value);
    else if (tag == QLatin1String("cost_number")) {
        m_number = value;
        SetImportedText(field("Score_Num"), value);
    } else if (tag == QLatin1String("agreement"))
        field("ID_TypeWork")
            .setAsInteger(
                m_dm1.FindOrAddType(m_dm1.dm2().TbTypeWork, QStringLiteral("Name"), value));
    else if (tag == QLatin1String("created"))
        field("Created").setAsDateTime(dateTimeOf(value));
    else if (tag == QLatin1String("edited"))
        field("Edited").setAsDateTime(dateTimeOf(value));
    else if (tag == QLatin1String("termin"))
        field("Termin").setAsInteger(DelphiFormat::strToInt(value.trimmed()));
    else if (tag == QLatin1String("color"))
        field("Color").setAsInteger(TxtToInt(value));
    else if (tag == QLatin1String("cust_name")) {
        field("Cust_Name").setAsString(value);
        m_custName = value;
    } else if (tag == QLatin1String("cust_fio"))
        m_custFio = value;
    else if (tag == QLatin1String("cust_post"))
        m_custPost = value;
    else if (tag == QLatin1String("cust_doc"))
        m_custDoc = value;
    else if (tag == QLatin1String("cust_address"))
        m_custAddress = value;
    else if (tag == QLatin1String("cust_phone"))
        m_custPhone = value;
    else if (tag == QLatin1String("address"))
        plotField("Address").setAsString(value);
    else if (tag == QLatin1String("area"))
        plotField("Area").setAsFloat(TxtToFloat(value, 0));
    else if (tag == QLatin1String("perimetr"))
        plotField("Perimeter").setAsFloat(TxtToFloat(value, 0));
    else if (tag == QLatin1String("countobject"))
        plotField("ObjectCount").setAsInteger(TxtToInt(value));
    else if (tag == QLatin1String("countpoint"))
        plotField("PointsCount").setAsInteger(TxtToInt(value));
}

void CostFileImport::addCustomer()
{
    if (m_custName.trimmed().isEmpty())
        return;
    Dataset* agreement = m_dm1.QbAgreement;
    const auto field = [agreement](const char* name) -> Field& {
        return agreement->FieldByName(QString::fromLatin1(name));
    };
    const auto person = [this](const QString& name) {
        return m_dm1.FindOrAddPeople(QString(), QString(), name, m_custAddress, QString(),
                                     QString(), QString(), m_custPhone, 1);
    };
    if (IsOrganisationName(m_custName)) {
        field("Cust_TypeUser").setAsInteger(3);
        const int firm =
            m_dm1.FindOrAddFirm(QString(), QString(), m_custName, m_custAddress, m_custPhone);
        field("Cust_Firm").setAsInteger(firm);
        if (!m_custFio.trimmed().isEmpty()) {
            const int representative = person(m_custFio);
            field("Cust_People").setAsInteger(representative);
            const bool onFirm =
                firm > 0 &&
                m_dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger() == firm;
            if (representative > 0 && onFirm) {
                TDM2& dm2 = m_dm1.dm2();
                const QVariant position =
                    m_custPost.trimmed().isEmpty()
                        ? QVariant()
                        : QVariant(m_dm1.FindOrAddType(dm2.TbTypeWorking, QStringLiteral("Name"),
                                                       m_custPost));
                const QVariant activity =
                    m_custDoc.trimmed().isEmpty()
                        ? QVariant()
                        : QVariant(m_dm1.FindOrAddType(dm2.TbTypeActivity,
                                                       QStringLiteral("Name_Who"), m_custDoc));
                m_dm1.EnsureStaffLink(representative, position, activity);
            }
        }
    } else {
        field("Cust_TypeUser").setAsInteger(1);
        field("Cust_People").setAsInteger(person(m_custName));
    }
    Dataset* holder = m_dm1.TbAgrUser;
    holder->Append();
    holder->FieldByName(QStringLiteral("ID_Firm")).setValue(field("Cust_Firm").Value());
    holder->FieldByName(QStringLiteral("ID_People")).setValue(field("Cust_People").Value());
    holder->Post();
}

void CostFileImport::readNotes()
{
    m_dm1.QbAgreement->Edit();
    while (readLine()) {
        if (holds("<COSTSRVS>") || holds("</COSTFIELD>"))
            break;
        const TTxtValues element = elementOf(m_line);
        if (!element.Name.isEmpty() && !element.Value.isEmpty())
            appendNote(element.Value);
    }
    m_dm1.QbAgreement->Post();
}

void CostFileImport::readRow(Dataset* rows, const QString& end, const QString& alsoEnd,
                             const QStringList& kept)
{
    rows->Append();
    while (readLine()) {
        if (m_line.contains(end) || (!alsoEnd.isEmpty() && m_line.contains(alsoEnd)))
            break;
        const TTxtValues element = elementOf(m_line);
        SetFieldFromElement(*rows, element.Name, element.Value, kept);
    }
    rows->Post();
}
