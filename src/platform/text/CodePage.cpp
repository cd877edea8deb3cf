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
        } else {
            page.resetState();
            read.text += page.decode(part.text);
        }
        const bool other = reading.kind != LineReading::Ascii &&
                           reading.kind != LineReading::Either && asUtf8 != read.utf8;
        // Windows-1251 letters side by side are no UTF-8; a few of them may
        // spell UTF-8 Cyrillic, never as many as half the places that do not.
        const bool doubtful =
            !asUtf8 && reading.cyrillic > 0 && reading.cyrillic * 2 >= reading.damaged;
        if (other || doubtful)
            read.mixed.append({part.line, asUtf8, from, read.text.size()});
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
