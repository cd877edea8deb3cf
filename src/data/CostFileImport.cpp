#include "data/CostFileImport.h"

#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "platform/db/Connection.h"
#include "platform/text/AppError.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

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
            QDateTime parsed = WallClock::fromText(value, date + QLatin1String(time));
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

bool isFrame(const QString& tag)
{
    return kFrames.contains(tag.startsWith(u'/') ? tag.mid(1) : tag);
}

// A piece as a note names it, its line breaks blanks.
QString flat(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

// A piece as a note quotes it: a long one shortened, its line breaks blanks.
QString quoted(const QString& text)
{
    constexpr int kShown = 60;
    const QString shown = flat(text.left(kShown + 1));
    return QStringLiteral("«%1»").arg(shown.size() > kShown ? shown.left(kShown) + u'…' : shown);
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Where the line that holds `at` ends (its line break, or the end).
qsizetype lineEndFrom(const QString& text, qsizetype at)
{
    while (at < text.size() && !isLineEnd(text.at(at)))
        ++at;
    return at;
}

// The line breaks in a part of the text (CR LF one, as CR and LF alone).
qsizetype lineBreaks(QStringView text)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            ++breaks;
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (text[i] == u'\n') {
            ++breaks;
        }
    }
    return breaks;
}

// The position of the ">" of a tag that begins at `at` ("<" and a letter,
// "/", "?" or "!", up to ">" with no "<" before it; a line break only among
// the blanks before the ">", as in "<COST" and ">" on the next line); -1
// when no tag begins there.
qsizetype tagEnd(const QString& text, qsizetype at)
{
    if (text.at(at) != u'<' || at + 1 >= text.size())
        return -1;
    const QChar first = text.at(at + 1);
    if (!first.isLetter() && first != u'/' && first != u'?' && first != u'!' && first != u'_')
        return -1;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'>')
            return i;
        if (c == u'<')
            return -1;
        if (isLineEnd(c)) {
            while (i < text.size() && text.at(i).isSpace())
                ++i;
            return i < text.size() && text.at(i) == u'>' ? i : -1;
        }
    }
    return -1;
}

// The next tag from `at` on: where it begins, -1 when none does.
qsizetype nextTag(const QString& text, qsizetype at)
{
    for (qsizetype i = text.indexOf(u'<', at); i >= 0; i = text.indexOf(u'<', i + 1))
        if (tagEnd(text, i) >= 0)
            return i;
    return -1;
}

// A value trimmed, its line breaks CR LF as the agreement's note writes them.
QString valueOf(QStringView text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString value = text.trimmed().toString();
    if (value.contains(u'\r') || value.contains(u'\n'))
        value.replace(lineBreak, kLineBreak);
    return value;
}

} // namespace

const QString CostFileImport::ImportNote = QStringLiteral("Імпортований з програми Brask 2");

QList<CostFileImport::Piece> CostFileImport::piecesOf(const QString& text)
{
    QList<Piece> pieces;
    const qsizetype size = text.size();
    qsizetype line = 1;
    qsizetype at = 0;
    // A piece may hold line breaks (in a value, or before a tag's ">"): the
    // next one begins on its last line.
    const auto add = [&pieces, &text, &line](Piece::Kind kind, const QString& tag,
                                             const QString& value, qsizetype from, qsizetype to) {
        const qsizetype first = line;
        line += lineBreaks(QStringView(text).sliced(from, to - from));
        pieces.append(
            {kind, tag, value, text.mid(from, to - from).trimmed(), first, line, from, to});
    };
    while (at < size) {
        const QChar c = text.at(at);
        if (isLineEnd(c)) {
            ++line;
            at += c == u'\r' && at + 1 < size && text.at(at + 1) == u'\n' ? 2 : 1;
            continue;
        }
        if (c.isSpace()) {
            ++at;
            continue;
        }
        const qsizetype end = tagEnd(text, at);
        if (end < 0) {
            // Text, up to the next tag or the end of its line.
            qsizetype stop = at + 1;
            while (stop < size && !isLineEnd(text.at(stop)) &&
                   !(text.at(stop) == u'<' && tagEnd(text, stop) >= 0))
                ++stop;
            add(Piece::Text, {}, {}, at, stop);
            at = stop;
            continue;
        }
        const QString tag = text.mid(at + 1, end - at - 1).trimmed();
        const qsizetype start = at;
        at = end + 1;
        if (tag.startsWith(u'/') || tag.startsWith(u'?') || tag.startsWith(u'!') || isFrame(tag)) {
            add(Piece::Tag, tag, {}, start, at);
            continue;
        }
        // An element's value runs to the next tag, which ends it when it is
        // a closing tag of no frame; else the element has lost its end.
        const qsizetype next = nextTag(text, at);
        const qsizetype nextEnd = next >= 0 ? tagEnd(text, next) : -1;
        if (next >= 0 && text.at(next + 1) == u'/' &&
            !isFrame(text.mid(next + 1, nextEnd - next - 1).trimmed())) {
            add(Piece::Element, tag, valueOf(QStringView(text).sliced(at, next - at)), start,
                nextEnd + 1);
            at = nextEnd + 1;
            continue;
        }
        const qsizetype stop = std::min(lineEndFrom(text, at), next >= 0 ? next : size);
        if (QStringView(text).sliced(at, stop - at).trimmed().isEmpty()) {
            add(Piece::Element, tag, {}, start, at);
        } else {
            add(Piece::Text, {}, {}, start, stop);
            at = stop;
        }
    }
    return pieces;
}

bool SetFieldFromElement(Dataset& dataset, const QString& tag, const QString& value,
                         const QStringList& kept)
{
    Field* field = tag.isEmpty() ? nullptr : dataset.FindField(tag);
    if (!field)
        return false;
    if (value.isEmpty() || kept.contains(tag, Qt::CaseInsensitive) || field->Index() < 0 ||
        field->ReadOnly())
        return true;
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
    return true;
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
    const QByteArray bytes = file.readAll();
    if (const QString wide = CodePage::wideEncoding(bytes); !wide.isEmpty())
        throw AppError(QStringLiteral("Файл \"%1\" записано в кодуванні %2, якого імпорт не читає; "
                                      "збережіть його в UTF-8 або Windows-1251. Нічого не "
                                      "імпортовано.")
                           .arg(shown, wide));
    const CodePage::FileText text = CodePage::decodeFileText(bytes);
    m_pieces = piecesOf(text.text);
    m_damagedLines = QSet<qsizetype>(text.damagedLines.cbegin(), text.damagedLines.cend());
    m_mixed = text.mixed;
    m_next = 0;
    if (std::none_of(m_pieces.cbegin(), m_pieces.cend(), beginsEstimate))
        throw AppError(QStringLiteral("Файл \"%1\" не містить жодного кошторису (елемента <COST>); "
                                      "нічого не імпортовано.")
                           .arg(shown));
}

bool CostFileImport::readLine()
{
    if (m_next >= m_pieces.size())
        return false;
    m_piece = m_pieces.at(m_next++);
    noteLines();
    return true;
}

// The lines of the piece in hand that were read with damage or in the other
// encoding, named by the piece that holds what they concern (a line may hold
// many pieces, a file without line breaks all of them): damage by each piece
// with a replaced byte, a line (or stretch) read in the other encoding once
// in an estimate, by its first piece with a letter read so.
void CostFileImport::noteLines()
{
    if (m_damagedLines.isEmpty() && m_mixed.isEmpty())
        return;
    if (m_piece.text.contains(QChar::ReplacementCharacter))
        for (qsizetype line = m_piece.line; line <= m_piece.lastLine; ++line)
            if (m_damagedLines.contains(line))
                note(QStringLiteral("рядок %1 %2: байти, що не є знаками UTF-8, замінено знаком "
                                    "«%3»")
                         .arg(QString::number(line), quoted(m_piece.text),
                              QString(QChar::ReplacementCharacter)));
    const bool beyondAscii = std::any_of(m_piece.text.cbegin(), m_piece.text.cend(),
                                         [](QChar c) { return c.unicode() >= 0x80; });
    if (!beyondAscii)
        return;
    auto mixed = std::upper_bound(
        m_mixed.cbegin(), m_mixed.cend(), m_piece.from,
        [](qsizetype at, const CodePage::FileText::Line& read) { return at < read.to; });
    for (; mixed != m_mixed.cend() && mixed->from < m_piece.to; ++mixed) {
        if (m_mixedNamed.contains(mixed->from))
            continue;
        m_mixedNamed.insert(mixed->from);
        note(QStringLiteral("рядок %1 %2 прочитано в кодуванні %3 (у файлі змішано UTF-8 і "
                            "Windows-1251)")
                 .arg(QString::number(mixed->number), quoted(m_piece.text),
                      mixed->utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251")));
    }
}

// The frame the piece in hand opens ("COSTSRV") or closes ("/COSTSRV");
// empty when it is no frame tag.
QString CostFileImport::frame() const
{
    return m_piece.kind == Piece::Tag && isFrame(m_piece.tag) ? m_piece.tag : QString();
}

void CostFileImport::goBack(const Place& place)
{
    m_next = place.next;
    m_piece = m_next > 0 ? m_pieces.at(m_next - 1) : Piece();
    m_agreements = place.agreements;
    m_estimate = place.estimate;
    m_inEstimate = place.inEstimate;
    m_nextBegins = place.nextBegins;
}

void CostFileImport::note(const QString& text)
{
    m_notes.append(text);
}

// The notes gathered so far are reported or dropped: the next estimate's start afresh.
void CostFileImport::clearNotes()
{
    m_notes.clear();
    m_unknown.clear();
    m_mixedNamed.clear();
}

void CostFileImport::noteLeftOut()
{
    note(QStringLiteral("рядок %1 %2 пропущено")
             .arg(QString::number(m_piece.line), quoted(m_piece.text)));
}

// An element the reader does not know is named once in an estimate, where it
// first stands, with the count of its elements when there are more (a row's
// element repeats in every row): each unknown tag stays among the first notes.
void CostFileImport::noteUnknown()
{
    const QString named =
        QStringLiteral("рядок %1 %2: невідомий елемент <%3>, його не імпортовано")
            .arg(QString::number(m_piece.line), quoted(m_piece.text), m_piece.tag);
    const QString tag = m_piece.tag.toUpper();
    const auto seen = m_unknown.find(tag);
    if (seen == m_unknown.end()) {
        m_unknown.insert(tag, {m_notes.size(), 1, named});
        note(named);
        return;
    }
    ++seen->count;
    m_notes[seen->note] = seen->text + QStringLiteral(" (усього в кошторисі: %1)").arg(seen->count);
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
    return ImportRun::unitName(
        m_number.isEmpty() ? QStringLiteral("кошторис %1 з рядка %2")
                                 .arg(QString::number(m_estimate), QString::number(m_begunAt))
                           : QStringLiteral("кошторис %1").arg(m_estimate),
        m_number, m_given);
}

bool CostFileImport::step()
{
    // A <COST> that ended the previous element begins this one. The pieces
    // before it belong to no estimate: those after a refused one were
    // refused with it, others are left out and named.
    const bool afterRefused = m_inEstimate;
    m_inEstimate = false;
    clearNotes();
    bool found = std::exchange(m_nextBegins, false);
    while (!found && readLine()) {
        found = beginsEstimate(m_piece);
        if (!found && !afterRefused && leftOutOutside(m_piece))
            noteLeftOut();
    }
    if (afterRefused)
        clearNotes();
    if (!m_notes.isEmpty() && m_dm1.CurrentImport)
        m_dm1.CurrentImport->noted(QStringLiteral("поза кошторисами"),
                                   m_notes.join(QStringLiteral("; ")));
    clearNotes();
    if (!found)
        return false;
    m_number.clear();
    m_given.clear();
    m_begunAt = m_piece.line;
    m_skipped = false;
    ++m_estimate;
    m_inEstimate = true;
    importCost();
    m_inEstimate = false;
    if (!m_skipped)
        ++m_agreements;
    return true;
}

bool CostFileImport::beginsEstimate(const Piece& piece)
{
    return piece.kind == Piece::Tag && piece.tag == QLatin1String("COST");
}

// A piece outside the estimates that is more than the file's frame or declaration.
bool CostFileImport::leftOutOutside(const Piece& piece)
{
    if (piece.tag.startsWith(u'?'))
        return false;
    return piece.kind != Piece::Tag ||
           (piece.tag != QLatin1String("COSTS") && piece.tag != QLatin1String("/COSTS"));
}

bool CostFileImport::atEnd() const
{
    if (m_nextBegins)
        return false;
    // After a refused estimate the pieces up to the next go with it.
    const auto ahead = [this](const Piece& piece) {
        return beginsEstimate(piece) || (!m_inEstimate && leftOutOutside(piece));
    };
    return std::none_of(m_pieces.cbegin() + m_next, m_pieces.cend(), ahead);
}

// The invoice number the header of the estimate begun gives (its last
// "cost_number", as the header is read), read ahead without moving.
QString CostFileImport::numberAhead() const
{
    QString number;
    for (qsizetype at = m_next; at < m_pieces.size(); ++at) {
        const Piece& piece = m_pieces.at(at);
        if (piece.kind == Piece::Tag && isFrame(piece.tag)) // the header's end, or the estimate's
            break;
        if (piece.kind == Piece::Element &&
            piece.tag.compare(QLatin1String("cost_number"), Qt::CaseInsensitive) == 0 &&
            !piece.value.isEmpty())
            number = piece.value;
    }
    return number;
}

// Passes over the estimate in hand: to its "</COST>", or to the <COST> that
// begins the next one, which begins the next step.
void CostFileImport::skipEstimate()
{
    while (readLine()) {
        const QString frame = this->frame();
        if (frame == QLatin1String("/COST"))
            break;
        if (frame == QLatin1String("COST")) {
            m_nextBegins = true;
            break;
        }
    }
    clearNotes();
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
    const QString given = ImportRun::givenNumbers(*agreement);

    // A header that ran to "</COST>" ends the estimate; the <COST> of the
    // next one, begun without this one's end, begins the next step.
    if (frame() != QLatin1String("/COST") && !readBody())
        throw AppError(QStringLiteral("кошторис обривається до закриваючого тега </COST>; його не "
                                      "імпортовано"));
    const int writtenFor = agreement->FieldByName(QStringLiteral("Reg_Firm")).AsInteger();
    unit.commit();
    m_given = given;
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
        const QString frame = this->frame();
        if (frame == QLatin1String("/COST"))
            return true;
        if (frame == QLatin1String("COST")) {
            m_nextBegins = true; // the next element, begun without this one's end
            return false;
        }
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
            else if (frame.isEmpty())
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
        const QString frame = this->frame();
        if (frame == QLatin1String("COSTFIELDS") || frame == QLatin1String("/COST"))
            return;
        if (!frame.isEmpty() && !frame.startsWith(u'/')) {
            m_nextBegins = frame == QLatin1String("COST");
            throw AppError(QStringLiteral("Файл кошторису пошкоджено: заголовок кошторису не "
                                          "закінчено перед \"<%1>\".")
                               .arg(frame));
        }
        if (m_piece.kind == Piece::Text) {
            noteLeftOut();
            continue;
        }
        if (m_piece.kind == Piece::Element && !applyHeader(m_piece.tag.toLower(), m_piece.value))
            noteUnknown();
    }
}

void CostFileImport::appendNote(const QString& text)
{
    Field& note = m_dm1.QbAgreement->FieldByName(QStringLiteral("Note"));
    note.setAsString(note.AsString() + kLineBreak + text);
}

bool CostFileImport::applyHeader(const QString& tag, const QString& value)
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
    // The other elements of the header; "sum" (the agreement computes its
    // own) and "cust_email" are read and not used.
    static const QSet<QString> others = {
        QStringLiteral("note"),       QStringLiteral("cost_number"), QStringLiteral("agreement"),
        QStringLiteral("created"),    QStringLiteral("edited"),      QStringLiteral("termin"),
        QStringLiteral("color"),      QStringLiteral("cust_name"),   QStringLiteral("cust_fio"),
        QStringLiteral("cust_post"),  QStringLiteral("cust_doc"),    QStringLiteral("cust_address"),
        QStringLiteral("cust_phone"), QStringLiteral("address"),     QStringLiteral("area"),
        QStringLiteral("perimetr"),   QStringLiteral("countobject"), QStringLiteral("countpoint"),
        QStringLiteral("sum"),        QStringLiteral("cust_email")};
    if (!sums.contains(tag) && !dates.contains(tag) && !flags.contains(tag) &&
        !notes.contains(tag) && !others.contains(tag))
        return false;
    if (value.isEmpty())
        return true;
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
    return true;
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

// Note elements up to "</COSTFIELD>" (or "<COSTSRVS>"), each value a line
// of the agreement's note; true when a piece ended them, which stays the
// current piece.
bool CostFileImport::readNotes()
{
    const Piece opened = m_piece;
    m_dm1.QbAgreement->Edit();
    bool read = false;
    while ((read = readLine())) {
        const QString frame = this->frame();
        if (frame == QLatin1String("/COSTFIELD") || frame == QLatin1String("COSTSRVS"))
            break;
        if (!frame.isEmpty()) {
            noteUnclosed(opened);
            break;
        }
        if (m_piece.kind == Piece::Text)
            noteLeftOut();
        else if (m_piece.kind == Piece::Element && !m_piece.value.isEmpty())
            appendNote(m_piece.value);
    }
    m_dm1.QbAgreement->Post();
    return read;
}

// A row of an estimate table up to one of its end frames; one that meets
// another frame first ends there. True when a piece ended it, which stays
// the current piece.
bool CostFileImport::readRow(Dataset* rows, const QStringList& ends, const QStringList& kept)
{
    const Piece opened = m_piece;
    rows->Append();
    bool read = false;
    while ((read = readLine())) {
        const QString frame = this->frame();
        if (ends.contains(frame))
            break;
        if (!frame.isEmpty()) {
            noteUnclosed(opened);
            break;
        }
        if (m_piece.kind == Piece::Text)
            noteLeftOut();
        else if (m_piece.kind == Piece::Element &&
                 !SetFieldFromElement(*rows, m_piece.tag, m_piece.value, kept))
            noteUnknown();
    }
    rows->Post();
    return read;
}

// A row with no place to go: its pieces up to the next frame are left out.
bool CostFileImport::skipRow(const QString& where)
{
    const Piece opened = m_piece;
    qsizetype last = opened.lastLine;
    bool read = false;
    while ((read = readLine()) && frame().isEmpty())
        last = m_piece.lastLine;
    note(QStringLiteral("рядки %1–%2 (%3 %4) пропущено")
             .arg(QString::number(opened.line), QString::number(last), flat(opened.text), where));
    return read;
}

void CostFileImport::noteUnclosed(const Piece& opened)
{
    note(QStringLiteral("%1 з рядка %2 не закрито до рядка %3 %4; його закінчено там")
             .arg(flat(opened.text), QString::number(opened.line), QString::number(m_piece.line),
                  quoted(m_piece.text)));
}
