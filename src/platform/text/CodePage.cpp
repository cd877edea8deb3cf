#include "platform/text/CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace CodePage {

namespace {
constexpr const char* kName = "windows-1251";
}

QString decode1251(const QByteArray& bytes)
{
    QStringDecoder decoder(kName);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

QByteArray encode1251(const QString& text)
{
    QStringEncoder encoder(kName);
    Q_ASSERT(encoder.isValid());
    QByteArray bytes = encoder.encode(text);
    // The converter substitutes 0x1A for a character the page lacks; files of
    // the firm have always carried '?' there.
    constexpr char kSubstitute = 0x1A;
    if (!bytes.contains(kSubstitute))
        return bytes;
    if (bytes.size() == text.size()) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (bytes.at(i) == kSubstitute && text.at(i).unicode() != 0x1A)
                bytes[i] = '?';
        return bytes;
    }
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = encoder.encode(text.mid(i, len));
        out += (one.size() == 1 && (one.at(0) != kSubstitute || text.at(i).unicode() == 0x1A))
                   ? one
                   : QByteArray("?");
        i += len - 1;
    }
    return out;
}

int charCode1251(QChar ch)
{
    const QByteArray bytes = encode1251(QString(ch));
    return bytes.size() == 1 ? static_cast<unsigned char>(bytes.at(0)) : '?';
}

QChar charFrom1251(unsigned char code)
{
    // The page decoded once: a grid asks for a mark for every row it paints.
    static const std::array<QChar, 256> page = [] {
        QByteArray codes(256, '\0');
        for (int i = 0; i < 256; ++i)
            codes[i] = static_cast<char>(i);
        const QString text = decode1251(codes);
        std::array<QChar, 256> chars{};
        for (int i = 0; i < 256 && i < text.size(); ++i)
            chars[size_t(i)] = text.at(i);
        return chars;
    }();
    return page[code];
}

namespace {

// The whole file decoded; false when it cannot be read.
bool readText(const QString& path, QString& text, QString (*decode)(const QByteArray&))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = decode(file.readAll());
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

bool readFile1251(const QString& path, QString& text)
{
    return readText(path, text, decode1251);
}

bool writeFile1251(const QString& path, const QString& text)
{
    return writeBytes(path, encode1251(text));
}

bool fits1251(const QString& text)
{
    return decode1251(encode1251(text)) == text;
}

QString decodeUtf8Or1251(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? decode1251(bytes) : text;
}

bool readFileUtf8Or1251(const QString& path, QString& text)
{
    return readText(path, text, decodeUtf8Or1251);
}

namespace {

// How one line of a file reads.
struct LineReading
{
    enum Kind
    {
        Ascii,
        Utf8,
        Windows1251,
        Either
    } kind = Ascii;
    QString utf8;     // the line read as UTF-8
    int damaged = 0;  // places whose bytes form no UTF-8 character
    int cyrillic = 0; // well-formed UTF-8 Cyrillic letters
};

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

LineReading readLine(QByteArrayView bytes, QStringDecoder& utf8)
{
    LineReading line;
    if (isAscii(bytes)) {
        line.utf8 = QString::fromLatin1(bytes);
        return line;
    }
    utf8.resetState();
    line.utf8 = utf8.decode(bytes);
    // Replacement characters the file itself holds are characters, not damage.
    const qsizetype written = QByteArrayView(bytes).count("\xEF\xBF\xBD");
    qsizetype replaced = 0;
    for (QChar c : std::as_const(line.utf8)) {
        if (c == QChar::ReplacementCharacter)
            ++replaced;
        else if (c.unicode() >= 0x400 && c.unicode() <= 0x4FF)
            ++line.cyrillic;
    }
    line.damaged = int(replaced - written);
    if (line.damaged == 0)
        line.kind = line.cyrillic > 0 ? LineReading::Utf8 : LineReading::Either;
    else
        line.kind = line.cyrillic > line.damaged ? LineReading::Utf8 : LineReading::Windows1251;
    return line;
}

// A line of a file and the line end after it (CR LF, LF, CR or none).
struct LineSpan
{
    QByteArrayView text, end;
};

QList<LineSpan> lineSpans(QByteArrayView bytes)
{
    QList<LineSpan> spans;
    for (qsizetype start = 0;;) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype after = end;
        if (after < bytes.size() && bytes[after++] == '\r' && after < bytes.size() &&
            bytes[after] == '\n')
            ++after;
        spans.append({bytes.sliced(start, end - start), bytes.sliced(end, after - end)});
        if (end == bytes.size())
            return spans;
        start = after;
    }
}

// A line's stretches between its tags: a new one before each "<" and after
// each ">".
QList<QByteArrayView> stretches(QByteArrayView line)
{
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype cut = line[i] == '<' ? i : line[i] == '>' ? i + 1 : -1;
        if (cut > start) {
            parts.append(line.sliced(start, cut - start));
            start = cut;
        }
    }
    if (start < line.size())
        parts.append(line.sliced(start));
    return parts;
}

// A part of a file decided on its own: a line, or a stretch of a line that
// holds well-formed UTF-8 Cyrillic beside bytes that are no UTF-8 (each of
// its elements may have been saved in either encoding: a file without line
// breaks has all of them on one line).
struct Part
{
    int line; // from 1
    QByteArrayView text;
    QByteArrayView end; // the line end after it, when it ends its line
    LineReading reading;
};

QList<Part> partsOf(QByteArrayView body, QStringDecoder& utf8)
{
    const QList<LineSpan> spans = lineSpans(body);
    QList<Part> parts;
    parts.reserve(spans.size());
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const int number = int(i + 1);
        LineReading whole = readLine(spans.at(i).text, utf8);
        const QList<QByteArrayView> pieces = whole.damaged > 0 && whole.cyrillic > 0
                                                 ? stretches(spans.at(i).text)
                                                 : QList<QByteArrayView>();
        if (pieces.size() < 2) {
            parts.append({number, spans.at(i).text, spans.at(i).end, std::move(whole)});
            continue;
        }
        for (qsizetype j = 0; j < pieces.size(); ++j)
            parts.append({number, pieces.at(j),
                          j + 1 == pieces.size() ? spans.at(i).end : QByteArrayView(),
                          readLine(pieces.at(j), utf8)});
    }
    return parts;
}

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at `at`; 0 when none starts there.
int utf8SequenceAt(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i)
        if ((uchar(bytes[at + i]) & 0xC0) != 0x80)
            return 0;
    const uchar second = uchar(bytes[at + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0; // a longer form than needed, a surrogate or past U+10FFFF
    return length;
}

// Characters a UTF-8 sequence in a Windows-1251 text may well stand for: a
// Ukrainian or Russian letter, or a sign of Ukrainian typing.
bool isLikelyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    static const char16_t signs[] = {u'«', u'»', u'–', u'—', u'‘', u'’', u'“',
                                     u'”', u'„', u'…', u'№', u'°', u'§'};
    return (u >= 0x400 && u <= 0x45F) || u == 0x490 || u == 0x491 ||
           std::find(std::begin(signs), std::end(signs), u) != std::end(signs);
}

bool isCyrillicOrNumberSign(QChar c)
{
    return (c.unicode() >= 0x400 && c.unicode() <= 0x4FF) || c == u'№';
}

// A part read as Windows-1251, with the UTF-8 characters another writer put
// in it: a run of them that stands apart from the part's Windows-1251
// characters (ASCII or the part's ends on both sides) and reads as no
// Windows-1251 text (a sign among its letters: "С—" is "ї", "в„–" is "№")
// is read as UTF-8; a run that meets Windows-1251 characters so is left as
// Windows-1251 but makes the part doubtful, unless its sign is a closing one
// ("Р»" ends «ДНІПР»).
struct PageReading
{
    QString text;
    QList<std::pair<qsizetype, qsizetype>> utf8Runs; // positions in `text`
    bool doubtful = false;
};

PageReading readAsPage(QByteArrayView bytes, QStringDecoder& page)
{
    PageReading read;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const auto pageText = [&page](QByteArrayView part) {
        page.resetState();
        return page.decode(part);
    };
    qsizetype copied = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = at;
        while (end < bytes.size()) {
            const int length = utf8SequenceAt(bytes, end);
            if (length == 0)
                break;
            end += length;
        }
        if (end == at) {
            ++at;
            continue;
        }
        const QByteArrayView run = bytes.sliced(at, end - at);
        const QString asUtf8 = utf8.decode(run), asPage = pageText(run);
        const bool likely = std::all_of(asUtf8.cbegin(), asUtf8.cend(), isLikelyCharacter);
        const auto sign =
            std::find_if(asPage.cbegin(), asPage.cend(), [](QChar c) { return !c.isLetter(); });
        const bool beforeIsPage = at > 0 && uchar(bytes[at - 1]) >= 0x80;
        const bool afterIsPage = end < bytes.size() && uchar(bytes[end]) >= 0x80;
        if (likely && sign != asPage.cend()) {
            if (!beforeIsPage && !afterIsPage) {
                read.text += pageText(bytes.sliced(copied, at - copied));
                read.utf8Runs.append({read.text.size(), read.text.size() + asUtf8.size()});
                read.text += asUtf8;
                copied = end;
            } else {
                static const QString closing = QStringLiteral("»”’…");
                const bool closes =
                    sign + 1 == asPage.cend() && closing.contains(*sign) && !afterIsPage;
                read.doubtful =
                    read.doubtful || (!closes && std::any_of(asUtf8.cbegin(), asUtf8.cend(),
                                                             isCyrillicOrNumberSign));
            }
        }
        at = end;
    }
    read.text += pageText(bytes.sliced(copied));
    return read;
}

} // namespace

FileText decodeFileText(const QByteArray& bytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const bool marked = bytes.startsWith(bom);
    const QByteArrayView body = QByteArrayView(bytes).sliced(marked ? bom.size() : 0);
    // Stateless: a sequence cut off at the end of a line is damage too, not a state kept.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    FileText read{utf8.decode(body), true, 0, {}, {}};
    if (!utf8.hasError())
        return read;

    const QList<Part> parts = partsOf(body, utf8);
    int utf8Parts = 0, pageParts = 0;
    for (const Part& part : parts) {
        utf8Parts += part.reading.kind == LineReading::Utf8;
        pageParts += part.reading.kind == LineReading::Windows1251;
    }
    read.utf8 = marked || utf8Parts >= pageParts;
    read.text.clear();
    QStringDecoder page(kName);
    for (const Part& part : parts) {
        const LineReading& reading = part.reading;
        const qsizetype from = read.text.size();
        const bool asUtf8 = reading.kind == LineReading::Utf8 ||
                            (reading.kind == LineReading::Either && read.utf8) ||
                            reading.kind == LineReading::Ascii;
        if (asUtf8) {
            read.text += reading.utf8;
            read.damaged += reading.damaged;
            if (reading.damaged > 0 &&
                (read.damagedLines.isEmpty() || read.damagedLines.last() != part.line))
                read.damagedLines.append(part.line);
        }
        PageReading pageReading;
        if (!asUtf8) {
            pageReading = readAsPage(part.text, page);
            read.text += pageReading.text;
        }
        const bool other = reading.kind != LineReading::Ascii &&
                           reading.kind != LineReading::Either && asUtf8 != read.utf8;
        // Windows-1251 letters side by side are no UTF-8; a few of them may
        // spell UTF-8 Cyrillic, never as many as half the places that do not.
        const bool doubtful =
            !asUtf8 && (pageReading.doubtful ||
                        (reading.cyrillic > 0 && reading.cyrillic * 2 >= reading.damaged));
        if (other || doubtful)
            read.mixed.append({part.line, asUtf8, from, read.text.size()});
        else
            for (const auto& [runFrom, runTo] : std::as_const(pageReading.utf8Runs))
                read.mixed.append({part.line, true, from + runFrom, from + runTo});
        read.text += QString::fromLatin1(part.end);
    }
    return read;
}

QString wideEncoding(const QByteArray& bytes)
{
    using Encoding = QStringConverter::Encoding;
    switch (QStringConverter::encodingForData(bytes).value_or(Encoding::Utf8)) {
    case Encoding::Utf16:
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Encoding::Utf32:
    case Encoding::Utf32LE:
    case Encoding::Utf32BE:
        return QStringLiteral("UTF-32");
    default:
        break;
    }
    // No mark: ASCII in two-byte units has a zero on one side of each unit
    // (Cyrillic has none), never on the other; single-byte encodings and
    // UTF-8 hold no zero bytes in text.
    constexpr qsizetype kUnitsLookedAt = 32;
    const qsizetype units = std::min(bytes.size() / 2, kUnitsLookedAt);
    if (units < 2)
        return QString();
    int zeroFirst = 0, zeroSecond = 0;
    for (qsizetype unit = 0; unit < units; ++unit) {
        zeroFirst += bytes[2 * unit] == '\0' && bytes[2 * unit + 1] != '\0';
        zeroSecond += bytes[2 * unit + 1] == '\0' && bytes[2 * unit] != '\0';
    }
    if (zeroSecond * 2 >= units && zeroFirst == 0)
        return QStringLiteral("UTF-16LE");
    if (zeroFirst * 2 >= units && zeroSecond == 0)
        return QStringLiteral("UTF-16BE");
    return QString();
}

bool writeFile1251OrUtf8(const QString& path, const QString& text)
{
    const QByteArray page = encode1251(text);
    return writeBytes(path, decode1251(page) == text ? page : text.toUtf8());
}

} // namespace CodePage
