#include "data/CostFileImport.h"

#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "platform/db/Connection.h"
#include "platform/text/AppError.h"
#include "platform/text/CodePage.h"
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

// The date of a header element; an estimate whose date cannot be read is
// refused rather than dated today.
QDate headerDate(const QString& tag, const QString& value)
{
    const QDate date = DateOfText(value);
    if (!date.isValid())
        throw ConversionError(
            QStringLiteral("елемент <%1> не є датою: \"%2\"").arg(tag.toUpper(), value));
    return date;
}

// The tags that frame an estimate and its parts.
const QStringList kFrames = {
    QStringLiteral("COSTS"),     QStringLiteral("COST"),       QStringLiteral("COSTFIELDS"),
    QStringLiteral("COSTFIELD"), QStringLiteral("COSTSRVS"),   QStringLiteral("COSTSRV"),
    QStringLiteral("COSTLNKS"),  QStringLiteral("COSTLNK"),    QStringLiteral("COSTPARAMS"),
    QStringLiteral("COSTPARAM"), QStringLiteral("COSTVALUES"), QStringLiteral("COSTVALUE")};

// The frame a line opens ("COSTSRV") or closes ("/COSTSRV"); empty when it
// begins with no frame tag.
QString frameOf(const QString& line)
{
    const qsizetype end = line.indexOf(u'>');
    if (!line.startsWith(u'<') || end < 0)
        return {};
    const QString tag = line.mid(1, end - 1);
    return kFrames.contains(tag.startsWith(u'/') ? tag.mid(1) : tag) ? tag : QString();
}

// Whether the reader takes the line as an element: "<NAME>value</NAME>",
// "<NAME>" or "<NAME></NAME>" with no value, or a closing tag. The rest of
// a value broken over lines, or text without a tag, is no element.
bool isElementLine(const QString& line)
{
    const qsizetype end = line.indexOf(u'>');
    return line.startsWith(u'<') && end > 0 &&
           (end + 1 == line.size() || line.indexOf(u'<', end + 1) >= 0);
}

// A line as a note quotes it: a long one shortened.
QString quoted(const QString& line)
{
    constexpr int kShown = 60;
    return QStringLiteral("«%1»").arg(line.size() > kShown ? line.left(kShown) + u'…' : line);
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
        field->setAsString(value);
        break;
    }
}

CostFileImport::CostFileImport(TDM1& dm1, TDM4& dm4) : m_dm1(dm1), m_dm4(dm4) {}

CostFileImport::~CostFileImport()
{
    m_dm1.ReadListsAgain({m_dm4.TbCostSrv, m_dm4.TbCostLnk, m_dm4.TbCostParam, m_dm4.TbCostValue});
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
    const QByteArray bytes = file.readAll();
    if (const QString wide = CodePage::wideEncoding(bytes); !wide.isEmpty())
        throw AppError(QStringLiteral("Файл \"%1\" записано в кодуванні %2, якого імпорт не читає; "
                                      "збережіть його в UTF-8 або Windows-1251. Нічого не "
                                      "імпортовано.")
                           .arg(shown, wide));
    const CodePage::FileText text = CodePage::decodeFileText(bytes);
    m_lines = text.text.split(lineEnd);
    m_damaged = text.damaged > 0;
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
    if (m_damaged && m_line.contains(QChar::ReplacementCharacter))
        note(QStringLiteral("рядок %1 %2: байти, що не є знаками UTF-8, замінено знаком «%3»")
                 .arg(m_next)
                 .arg(quoted(m_line))
                 .arg(QChar(QChar::ReplacementCharacter)));
    return true;
}

void CostFileImport::goBack(const Place& place)
{
    m_next = place.next;
    m_line = place.line;
    m_agreements = place.agreements;
    m_estimate = place.estimate;
    m_inEstimate = place.inEstimate;
}

void CostFileImport::note(const QString& text)
{
    m_notes.append(text);
}

void CostFileImport::noteLeftOut()
{
    note(QStringLiteral("рядок %1 %2 пропущено").arg(m_next).arg(quoted(m_line)));
}

// The notes of the estimate just written, as the run's account names it.
void CostFileImport::reportNotes()
{
    constexpr int kListed = 10;
    if (m_notes.isEmpty() || !m_dm1.CurrentImport)
        return;
    QString text = QStringLiteral("пропущене чи пошкоджене у файлі (%1): ").arg(m_notes.size()) +
                   m_notes.mid(0, kListed).join(QStringLiteral("; "));
    if (m_notes.size() > kListed)
        text += QStringLiteral("; … і ще %1").arg(m_notes.size() - kListed);
    m_dm1.CurrentImport->noted(currentEstimate(), text);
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
    // The lines before it belong to no estimate: those after a refused one
    // were refused with it, others are left out and named.
    const bool afterRefused = m_inEstimate;
    m_inEstimate = false;
    m_notes.clear();
    bool found = holds("<COST>");
    while (!found && readLine()) {
        found = holds("<COST>");
        const QString frame = frameOf(m_line);
        if (!found && !afterRefused && !m_line.isEmpty() &&
            !m_line.startsWith(QLatin1String("<?")) && frame != QLatin1String("COSTS") &&
            frame != QLatin1String("/COSTS"))
            noteLeftOut();
    }
    if (afterRefused)
        m_notes.clear();
    if (!m_notes.isEmpty() && m_dm1.CurrentImport)
        m_dm1.CurrentImport->noted(QStringLiteral("поза кошторисами"),
                                   m_notes.join(QStringLiteral("; ")));
    m_notes.clear();
    if (!found)
        return false;
    m_number.clear();
    m_skipped = false;
    ++m_estimate;
    m_inEstimate = true;
    importCost();
    m_inEstimate = false;
    if (!m_skipped)
        ++m_agreements;
    return true;
}

// The invoice number the header of the estimate begun gives (its last
// "cost_number", as the header is read), read ahead without moving.
QString CostFileImport::numberAhead() const
{
    QString number;
    for (qsizetype at = m_next; at < m_lines.size(); ++at) {
        const QString line = m_lines.at(at).trimmed();
        if (!frameOf(line).isEmpty()) // the header's end, or the estimate's
            break;
        if (!isElementLine(line))
            continue;
        const TTxtValues element = elementOf(line);
        if (element.Name.compare(QLatin1String("cost_number"), Qt::CaseInsensitive) == 0 &&
            !element.Value.isEmpty())
            number = element.Value;
    }
    return number;
}

// Passes over the estimate in hand: to its "</COST>", or to the line that
// begins the next one, which stays the current line.
void CostFileImport::skipEstimate()
{
    while (readLine()) {
        if (holds("</COST>")) {
            m_line.clear();
            break;
        }
        if (holds("<COST>"))
            break;
    }
    m_notes.clear();
}

void CostFileImport::importCost()
{
    ImportUnit unit(m_dm1);
    const ExactTexts exact(m_dm1.connection());
    Dataset* agreement = m_dm1.QbAgreement;
    Dataset* plot = m_dm1.TbAgrObject;
    agreement->Append();
    // The new agreement's executor decides where its number must be free.
    const QString number = numberAhead();
    const int executor = agreement->FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
    if (m_dm1.CurrentImport && m_dm1.CurrentImport->alreadyImported(executor, number)) {
        agreement->Cancel();
        unit.discard();
        m_number = number;
        m_skipped = true;
        skipEstimate();
        return;
    }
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
    // A line that begins the next one stays the current line.
    if (!holds("</COST>") && !readBody())
        throw AppError(QStringLiteral("кошторис обривається до закриваючого тега </COST>; його не "
                                      "імпортовано"));
    m_line.clear();
    const int writtenFor = agreement->FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
    unit.commit();
    if (m_dm1.CurrentImport)
        m_dm1.CurrentImport->noteImported(writtenFor, m_number);
    reportNotes();
}

// The estimate's parts up to its "</COST>"; false when the file ends, or the
// next estimate begins, first. A row is written only where it belongs: a
// section inside a collection, a parameter or value row inside a section.
// What belongs nowhere is left out and named; a row that runs into another
// frame before its end ends there, named.
bool CostFileImport::readBody()
{
    bool inCollection = false, inSection = false;
    const auto row = [this](Dataset* rows, const char* end, const char* alsoEnd, const char* key,
                            const char* master) {
        QStringList ends{QString::fromLatin1(end)};
        if (alsoEnd)
            ends.append(QString::fromLatin1(alsoEnd));
        return readRow(rows, ends, {QString::fromLatin1(key), QString::fromLatin1(master)});
    };
    bool read = readLine();
    while (read) {
        const QString frame = frameOf(m_line);
        if (frame == QLatin1String("/COST"))
            return true;
        if (frame == QLatin1String("COST"))
            return false; // the next element, begun without this one's end
        if (frame == QLatin1String("COSTFIELD")) {
            read = readNotes();
        } else if (frame == QLatin1String("COSTSRV")) {
            inCollection = true;
            inSection = false;
            read = row(m_dm4.TbCostSrv, "COSTLNKS", "/COSTSRV", "ID_CostSrv", "ID_Agreement");
        } else if (frame == QLatin1String("COSTLNK")) {
            inSection = inCollection;
            read = inCollection ? row(m_dm4.TbCostLnk, "COSTPARAMS", "/COSTLNK", "ID_CostLnk",
                                      "ID_Agreement")
                                : skipRow(QStringLiteral("поза збірником"));
        } else if (frame == QLatin1String("COSTPARAM")) {
            read = inSection
                       ? row(m_dm4.TbCostParam, "/COSTPARAM", nullptr, "ID_CostParam", "ID_CostLnk")
                       : skipRow(QStringLiteral("поза розділом"));
        } else if (frame == QLatin1String("COSTVALUE")) {
            read = inSection
                       ? row(m_dm4.TbCostValue, "/COSTVALUE", nullptr, "ID_CostValue", "ID_CostLnk")
                       : skipRow(QStringLiteral("поза розділом"));
        } else {
            if (frame == QLatin1String("/COSTLNK"))
                inSection = false;
            else if (frame == QLatin1String("/COSTSRV"))
                inCollection = inSection = false;
            else if (frame.isEmpty() && !m_line.isEmpty())
                noteLeftOut();
            read = readLine();
        }
    }
    return false;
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
        if (!m_line.isEmpty() && !isElementLine(m_line)) {
            noteLeftOut();
            continue;
        }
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
        field(date).setAsDateTime(headerDate(tag, value).startOfDay(Qt::UTC));
    else if (const char* flag = flags.value(tag))
        field(flag).setAsBoolean(value == QLatin1String("T"));
    else if (notes.contains(tag))
        appendNote(notes.value(tag) + value);
    else if (tag == QLatin1String("note"))
        appendNote(value);
    else if (tag == QLatin1String("cost_number")) {
        m_number = value;
        field("Score_Num").setAsString(value);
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

// Note lines up to "</COSTFIELD>" (or "<COSTSRVS>"); true when a line
// ended them, which stays the current line.
bool CostFileImport::readNotes()
{
    const QString opened = m_line;
    const qsizetype openedAt = m_next;
    m_dm1.QbAgreement->Edit();
    bool read = false;
    while ((read = readLine())) {
        const QString frame = frameOf(m_line);
        if (frame == QLatin1String("/COSTFIELD") || frame == QLatin1String("COSTSRVS"))
            break;
        if (!frame.isEmpty()) {
            noteUnclosed(opened, openedAt);
            break;
        }
        if (!m_line.isEmpty() && !isElementLine(m_line)) {
            noteLeftOut();
            continue;
        }
        const TTxtValues element = elementOf(m_line);
        if (!element.Name.isEmpty() && !element.Value.isEmpty())
            appendNote(element.Value);
    }
    m_dm1.QbAgreement->Post();
    return read;
}

// A row of an estimate table up to one of its end frames; one that meets
// another frame first ends there. True when a line ended it, which stays
// the current line.
bool CostFileImport::readRow(Dataset* rows, const QStringList& ends, const QStringList& kept)
{
    const QString opened = m_line;
    const qsizetype openedAt = m_next;
    rows->Append();
    bool read = false;
    while ((read = readLine())) {
        const QString frame = frameOf(m_line);
        if (ends.contains(frame))
            break;
        if (!frame.isEmpty()) {
            noteUnclosed(opened, openedAt);
            break;
        }
        if (!m_line.isEmpty() && !isElementLine(m_line)) {
            noteLeftOut();
            continue;
        }
        const TTxtValues element = elementOf(m_line);
        SetFieldFromElement(*rows, element.Name, element.Value, kept);
    }
    rows->Post();
    return read;
}

// A row with no place to go: its lines up to the next frame are left out.
bool CostFileImport::skipRow(const QString& where)
{
    const QString opened = m_line;
    const qsizetype openedAt = m_next;
    bool read = false;
    while ((read = readLine()) && frameOf(m_line).isEmpty()) {
    }
    const qsizetype last = read ? m_next - 1 : m_lines.size();
    note(
        QStringLiteral("рядки %1–%2 (%3 %4) пропущено").arg(openedAt).arg(last).arg(opened, where));
    return read;
}

void CostFileImport::noteUnclosed(const QString& opened, qsizetype openedAt)
{
    note(QStringLiteral("%1 з рядка %2 не закрито до рядка %3 %4; його закінчено там")
             .arg(opened)
             .arg(openedAt)
             .arg(m_next)
             .arg(quoted(m_line)));
}
