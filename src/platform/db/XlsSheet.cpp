// GLib headers first: Qt's keyword macros would break them.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include "platform/db/XlsSheet.h"

#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Record identifiers of the workbook stream (BIFF5 and BIFF8).
enum Record : quint16
{
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kCodePage = 0x0042,
    kDateMode = 0x0022,
    kWindow1 = 0x003D,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kFormula = 0x0006,
    kString = 0x0207,
    kBoolErr = 0x0205,
};

// The kind a BOF record gives to the worksheet it begins (BIFF5 and BIFF8).
constexpr quint16 kWorksheet = 0x0010;

// The old BOF records of BIFF2, 3 and 4.
bool isOldBof(quint16 id)
{
    // Checked before the BOF test below, so an old workbook gets its own message instead of the
    // one for damaged files.
    return id == 0x0009 || id == 0x0209 || id == 0x0409;
}

// Little-endian 16-bit word at p; every caller has first made sure the two bytes exist, through
// need or Stream::next.
quint16 u16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// A little-endian IEEE double: the bytes are gathered from p[7] down to p[0] into one 64-bit
// pattern, then copied bit for bit, so the host's byte order does not matter.
double f64(const uchar* p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK packs a number into 32 bits. With bit 1 set, the upper 30 bits are a signed integer,
// shifted arithmetically. Otherwise they are the top 30 bits of a double whose low 34 bits are
// zero. Bit 0 divides the result by 100. Example: rk 0x0A has bit 1 set and bit 0 clear, so it
// gives 10 >> 2 = 2; rk 0x0B gives 2 / 100 = 0.02.
double fromRk(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// Any code without its own case, however far out of range, reads as #N/A.
QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Thrown by every bounds and layout check of the reader. XlsSheet::open turns it into the one
// "damaged" AppError, so no partly read sheet is returned.
struct Damaged
{
};

// Bytes of one or more records read as one run: a string whose characters
// run into the next CONTINUE record starts that record with a new flag byte.
class Bytes
{
public:
    // Keeps pointers into the stream's bytes, so those bytes must outlive this object. A record
    // with no data adds an empty part.
    void add(const uchar* data, qsizetype size) { m_parts.push_back({data, size}); }
    bool atEnd() const { return m_part >= m_parts.size(); }

    // skipEmpty first moves past used-up parts, so a value can start in one record and end in the
    // next. Reading past the last part throws Damaged.
    uchar byte()
    {
        skipEmpty();
        if (atEnd())
            throw Damaged{};
        const uchar b = m_parts[m_part].first[m_pos++];
        return b;
    }
    quint16 word()
    {
        // The low byte is read in its own statement, so the order of the two byte() calls is
        // fixed.
        const uchar lo = byte();
        return quint16(lo | (byte() << 8));
    }
    quint32 dword()
    {
        const quint16 lo = word();
        return quint32(lo) | (quint32(word()) << 16);
    }
    // Goes byte by byte, so a skip that runs past the last part throws Damaged just as a read
    // would.
    void skip(qint64 count)
    {
        while (count-- > 0)
            byte();
    }
    // An XLUnicodeRichExtendedString (BIFF8) of `chars` characters.
    QString unicode(int chars)
    {
        // In the flag byte, bit 0 means two-byte characters, 0x08 means a run count follows and
        // 0x04 means an extension size follows. Both counts are read before the characters; the
        // runs (4 bytes each) and the extension are skipped after them.
        uchar flags = byte();
        const bool rich = flags & 0x08;
        const bool ext = flags & 0x04;
        const int runs = rich ? word() : 0;
        const quint32 extSize = ext ? dword() : 0;
        QString text;
        text.reserve(chars);
        // A later part reached at its very start begins with a new flag byte. So one string can
        // switch between one-byte and two-byte characters at a CONTINUE boundary.
        const size_t firstPart = m_part;
        while (text.size() < chars) {
            skipEmpty();
            if (atEnd())
                throw Damaged{};
            // Characters carried on in a CONTINUE record: it begins with their flag.
            if (m_pos == 0 && m_part != firstPart)
                flags = byte();
            readRun(text, chars, flags & 0x01);
        }
        skip(qint64(runs) * 4);
        skip(extSize);
        return text;
    }

private:
    // The characters of the string that the current record holds, up to
    // `chars` in all: a character split between two records is read a byte
    // from each, as it stands.
    void readRun(QString& text, int chars, bool wide)
    {
        skipEmpty();
        if (atEnd())
            throw Damaged{};
        const uchar* from = m_parts[m_part].first + m_pos;
        const qsizetype bytes = m_parts[m_part].second - m_pos;
        const qsizetype wanted = chars - text.size();
        // The whole characters this part still holds, capped at what the string still needs.
        // Example: 5 bytes left, wide, 10 wanted gives 2 characters and leaves 1 byte.
        const qsizetype count = std::min(wanted, wide ? bytes / 2 : bytes);
        // Only happens when one byte of a wide string is left. word() then takes that byte and the
        // first byte of the next part.
        if (count == 0) {
            text.append(QChar(word()));
            return;
        }
        const qsizetype at = text.size();
        // Resizes once and fills the new characters in place, instead of appending them one by
        // one.
        text.resize(at + count);
        QChar* to = text.data() + at;
        for (qsizetype i = 0; i < count; ++i)
            to[i] = wide ? QChar(u16(from + 2 * i)) : QChar(from[i]);
        m_pos += wide ? 2 * count : count;
    }

    // After it runs, m_pos is 0 at the start of the next non-empty part. The m_pos == 0 test in
    // unicode relies on that.
    void skipEmpty()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
            ++m_part;
            m_pos = 0;
        }
    }

    // The record slices as (start, size) pairs, the index of the current slice, and the offset
    // inside it.
    std::vector<std::pair<const uchar*, qsizetype>> m_parts;
    size_t m_part = 0;
    qsizetype m_pos = 0;
};

// data points into the Stream's array. size is the record's own length field, so it is at most
// 65535.
struct Rec
{
    quint16 id;
    const uchar* data;
    quint16 size;
};

// Walks the workbook stream one record at a time: a 16-bit id, a 16-bit length, then the data. It
// holds a reference, so the array must outlive it.
class Stream
{
public:
    explicit Stream(const QByteArray& bytes) : m_bytes(bytes) {}
    void seek(qsizetype pos) { m_pos = pos; }
    bool next(Rec& rec)
    {
        // Fewer than four bytes left ends the walk with false. Callers that expect an EOF record
        // then throw Damaged themselves.
        if (m_pos + 4 > m_bytes.size())
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + m_pos;
        rec.id = u16(p);
        rec.size = u16(p + 2);
        // A header whose length runs past the end of the array is damage, not a quiet end.
        if (m_pos + 4 + rec.size > m_bytes.size())
            throw Damaged{};
        rec.data = p + 4;
        m_pos += 4 + rec.size;
        return true;
    }
    // The record after the current one, without moving.
    quint16 peekId() const
    {
        // Gives 0 at the end of the stream; no record id handled here is 0.
        if (m_pos + 4 > m_bytes.size())
            return 0;
        return u16(reinterpret_cast<const uchar*>(m_bytes.constData()) + m_pos);
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Precedes each fixed-offset read with the end offset of the furthest field it touches. Example:
// need(rec, 14) for a NUMBER, whose double fills bytes 6 to 13.
void need(const Rec& rec, int size)
{
    if (rec.size < size)
        throw Damaged{};
}

// readGlobals must run first. It fills the decoder, the date system, the formats, the XF list, the
// shared strings and the sheet list. readSheet reads its cells through all of these and writes
// them through put, which returns the cell for a row and column.
class Reader
{
public:
    Reader(const QByteArray& stream, const QString& path) : m_stream(stream), m_path(path) {}

    void readGlobals();
    void readSheet(XlsSheet::Cell* (*put)(void*, int, int), void* target);

    // After readSheet this is the sheet actually read; an index out of range gives an empty name.
    QString sheetName() const { return m_sheets.value(m_active).name; }

private:
    struct Sheet
    {
        quint32 offset;
        int type;
        QString name;
    };

    // BIFF5 strings are in the workbook's code page; with no valid decoder they are read as
    // Latin-1.
    QString bytesText(const uchar* data, int size) const
    {
        return m_decoder.isValid() ? m_decoder.decode(QByteArrayView(data, size))
                                   : QString::fromLatin1(reinterpret_cast<const char*>(data), size);
    }
    // A string with a length of `lengthBytes` bytes at the start of a record.
    QString recordString(const Rec& rec, int at, int lengthBytes) const
    {
        need(rec, at + lengthBytes);
        // The count of characters comes from 1 or 2 length bytes. BIFF8 text is read within this
        // record only. BIFF5 text is that many bytes, decoded in the code page.
        const int chars = lengthBytes == 1 ? rec.data[at] : u16(rec.data + at);
        if (m_biff8) {
            Bytes bytes;
            bytes.add(rec.data + at + lengthBytes, rec.size - at - lengthBytes);
            return bytes.unicode(chars);
        }
        need(rec, at + lengthBytes + chars);
        return bytesText(rec.data + at + lengthBytes, chars);
    }
    QString numberText(double value, int xf) const;
    // A date cell's text: a sheet holds the same few hundred days many times.
    QString dateText(const QDate& date) const
    {
        // Keyed by Julian day, so each distinct date is formatted only once.
        auto known = m_dateTexts.constFind(date.toJulianDay());
        if (known == m_dateTexts.cend())
            known = m_dateTexts.insert(date.toJulianDay(), DelphiFormat::dateToStr(date));
        return *known;
    }

    Stream m_stream;
    QString m_path;
    // Assumed until the BOF's version is read. m_xfFormats maps each XF's position, which is the
    // index cells use, to its format index.
    bool m_biff8 = true;
    bool m_1904 = false;
    // Used until a CODEPAGE record replaces it.
    mutable QStringDecoder m_decoder{"windows-1252"};
    QHash<int, QString> m_formats;
    QList<int> m_xfFormats;
    QStringList m_sst;
    QList<Sheet> m_sheets;
    int m_active = 0;
    mutable QHash<qint64, QString> m_dateTexts;
};

QString Reader::numberText(double value, int xf) const
{
    // An XF index outside the list reads as format 0. That is a date only if a FORMAT record gave
    // it a date string.
    const int format = m_xfFormats.value(xf, 0);
    // Only finite, non-negative values below this bound are tried as dates; every other value is
    // written as a plain number.
    if (std::isfinite(value) && value >= 0 && value < 2958466 &&
        XlsText::isDateFormat(format, m_formats.value(format))) {
        const double days = std::floor(value);
        qint64 ms = qint64(std::llround((value - days) * 86400000.0));
        QDate date;
        if (m_1904)
            date = QDate(1904, 1, 1).addDays(qint64(days));
        else if (days < 60) // the days the 1900 system counts before its missing 29 February
            date = QDate(1899, 12, 31).addDays(qint64(days));
        else
            date = QDate(1899, 12, 30).addDays(qint64(days));
        // Rounding can reach a whole day. Example: a fraction of 0.99999999999 rounds to 86400000
        // ms, which becomes midnight of the next day.
        if (ms >= 86400000) {
            date = date.addDays(1);
            ms -= 86400000;
        }
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
        // A 1900-system value under one day that has a time is shown as a time alone. A value of
        // exactly 0 still reads as a date.
        if (days == 0 && !m_1904 && ms > 0)
            return time.toString(QStringLiteral("HH:mm:ss"));
        if (ms == 0)
            return dateText(date);
        // As a wall-clock value: a local one is no date in an hour the clocks skipped.
        return DelphiFormat::dateTimeToStr(WallClock::of(date, time));
    }
    // Not a date: fixed notation with the workstation's decimal separator.
    return XlsText::plainNumber(value, WorkstationLocale::current().decimalSeparator);
}

void Reader::readGlobals()
{
    Rec rec;
    if (!m_stream.next(rec))
        throw Damaged{};
    if (isOldBof(rec.id))
        throw AppError(QStringLiteral("Книгу Excel \"%1\" збережено у форматі Excel 4 або "
                                      "старішому; збережіть її як книгу Excel 97–2003 (.xls).")
                           .arg(QDir::toNativeSeparators(m_path)));
    if (rec.id != kBof)
        throw Damaged{};
    need(rec, 4);
    // The version word at the start of the BOF decides whether strings are read as BIFF8
    // (Bytes::unicode) or as code-page bytes.
    m_biff8 = u16(rec.data) >= 0x0600;
    // Only the first SST is read; any later one is ignored.
    bool sstRead = false;
    while (m_stream.next(rec)) {
        switch (rec.id) {
        // The globals end here. Running out of records without an EOF reaches the Damaged at the
        // bottom.
        case kEof:
            return;
        case kFilePass:
            throw AppError(
                QStringLiteral("Книгу Excel \"%1\" захищено паролем; збережіть її без пароля.")
                    .arg(QDir::toNativeSeparators(m_path)));
        case kCodePage: {
            need(rec, 2);
            const int page = u16(rec.data);
            // These two pages keep the current decoder.
            if (page == 1200 || page == 367)
                break;
            // A name with no valid decoder leaves the current decoder in place.
            const QByteArray name = page == 0x8000 ? QByteArray("macintosh")
                                    : page == 866  ? QByteArray("IBM866")
                                                   : "windows-" + QByteArray::number(page);
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                m_decoder = std::move(decoder);
            break;
        }
        case kDateMode:
            need(rec, 2);
            m_1904 = u16(rec.data) == 1;
            break;
        case kWindow1:
            need(rec, 12);
            m_active = u16(rec.data + 10);
            break;
        case kFormat:
            need(rec, 3);
            m_formats.insert(u16(rec.data), recordString(rec, 2, m_biff8 ? 2 : 1));
            break;
        case kXf:
            need(rec, 4);
            // Appended in record order, so a position in the list is the XF index that cells give.
            m_xfFormats.append(u16(rec.data + 2));
            break;
        case kBoundSheet: {
            need(rec, 7);
            // The offset of the sheet's BOF in the stream, the type byte (readSheet takes only 0),
            // and the name with a one-byte length at offset 6.
            Sheet sheet{u32(rec.data), rec.data[5], recordString(rec, 6, 1)};
            m_sheets.append(sheet);
            break;
        }
        case kSst: {
            if (sstRead)
                break;
            sstRead = true;
            need(rec, 8);
            Bytes bytes;
            bytes.add(rec.data + 8, rec.size - 8);
            // The SST's CONTINUE records are joined into one Bytes, so that strings crossing them
            // read as one.
            while (m_stream.peekId() == kContinue) {
                Rec more;
                m_stream.next(more);
                bytes.add(more.data, more.size);
            }
            const quint32 count = u32(rec.data + 4);
            // Each string starts with a 16-bit character count. The loop stops at the header's
            // count, or earlier once the bytes run out.
            for (quint32 i = 0; i < count && !bytes.atEnd(); ++i)
                m_sst.append(bytes.unicode(bytes.word()));
            break;
        }
        default:
            break;
        }
    }
    throw Damaged{};
}

void Reader::readSheet(XlsSheet::Cell* (*put)(void*, int, int), void* target)
{
    // The active tab, or the first worksheet when that is a chart or a macro sheet.
    int chosen = -1;
    if (m_active >= 0 && m_active < m_sheets.size() && m_sheets[m_active].type == 0)
        chosen = m_active;
    for (int i = 0; chosen < 0 && i < m_sheets.size(); ++i)
        if (m_sheets[i].type == 0)
            chosen = i;
    if (chosen < 0)
        throw AppError(QStringLiteral("У книзі Excel \"%1\" немає жодного аркуша з даними.")
                           .arg(QDir::toNativeSeparators(m_path)));
    // Stored so that sheetName reports the sheet actually read.
    m_active = chosen;
    m_stream.seek(m_sheets[chosen].offset);
    Rec rec;
    // The sheet's place must hold a worksheet's BOF: one pointing anywhere
    // else (back at the globals, say) would read as a sheet without rows.
    if (!m_stream.next(rec) || rec.id != kBof)
        throw Damaged{};
    need(rec, 4);
    // The BOF's second word must name a worksheet.
    if (u16(rec.data + 2) != kWorksheet)
        throw Damaged{};
    // The formula cell whose text the STRING record after it holds, by its place:
    // the cells read in between may move it.
    int pendingRow = -1, pendingColumn = -1;
    // Every cell record handled through this lambda has its row at offset 0 and its column at
    // offset 2. Because put may insert cells and move earlier ones, pointers are not kept across
    // records.
    const auto text = [&](const Rec& r, const QString& value) {
        XlsSheet::Cell* cell = put(target, u16(r.data), u16(r.data + 2));
        cell->text = value;
        return cell;
    };
    while (m_stream.next(rec)) {
        switch (rec.id) {
        case kEof:
            return;
        case kLabelSst: {
            need(rec, 10);
            // An index outside the shared strings counts as damage rather than giving an empty
            // cell.
            const quint32 index = u32(rec.data + 6);
            if (index >= quint32(m_sst.size()))
                throw Damaged{};
            text(rec, m_sst.at(int(index)));
            break;
        }
        case kLabel:
        case kRString:
            need(rec, 8);
            // LABEL and RSTRING share a 2-byte length at offset 6; the formatting runs of an
            // RSTRING that follow the text are not read.
            text(rec, recordString(rec, 6, 2));
            break;
        case kNumber:
            need(rec, 14);
            // XF index at offset 4, double at offset 6.
            text(rec, numberText(f64(rec.data + 6), u16(rec.data + 4)));
            break;
        case kRk:
            need(rec, 10);
            text(rec, numberText(fromRk(u32(rec.data + 6)), u16(rec.data + 4)));
            break;
        case kMulRk: {
            need(rec, 6);
            const int row = u16(rec.data);
            const int first = u16(rec.data + 2);
            // A row, a first column, then 6-byte items (an XF and an RK), then a 2-byte last
            // column. That gives (size − 6) / 6 items; a size of 24 holds 3.
            const int count = (rec.size - 6) / 6;
            for (int i = 0; i < count; ++i) {
                const uchar* item = rec.data + 4 + i * 6;
                put(target, row, first + i)->text = numberText(fromRk(u32(item + 2)), u16(item));
            }
            break;
        }
        case kBoolErr: {
            need(rec, 8);
            XlsSheet::Cell* cell = put(target, u16(rec.data), u16(rec.data + 2));
            // Byte 6 holds the value and byte 7 says whether it is an error code or a boolean.
            cell->error = rec.data[7] != 0;
            cell->text = cell->error   ? errorText(rec.data[6])
                         : rec.data[6] ? QStringLiteral("True")
                                       : QStringLiteral("False");
            break;
        }
        case kFormula: {
            need(rec, 20);
            const uchar* result = rec.data + 6;
            XlsSheet::Cell* cell = put(target, u16(rec.data), u16(rec.data + 2));
            // Cleared at every formula, so a STRING after a formula with no string result is
            // ignored.
            pendingRow = -1;
            // An 8-byte result at offset 6. Unless its last two bytes are both 0xFF it is a
            // double. Otherwise byte 0 gives the kind: 0 text to follow, 1 boolean, 2 error. Any
            // other kind leaves the text empty.
            if (result[6] != 0xFF || result[7] != 0xFF) {
                cell->text = numberText(f64(result), u16(rec.data + 4));
            } else if (result[0] == 0) {
                // the value follows in a STRING record
                pendingRow = u16(rec.data);
                pendingColumn = u16(rec.data + 2);
            } else if (result[0] == 1) {
                cell->text = result[2] ? QStringLiteral("True") : QStringLiteral("False");
            } else if (result[0] == 2) {
                cell->error = true;
                cell->text = errorText(result[2]);
            }
            break;
        }
        case kString:
            if (pendingRow >= 0) {
                // A STRING record holds its text with a 2-byte length at offset 0.
                need(rec, m_biff8 ? 3 : 2);
                put(target, pendingRow, pendingColumn)->text = recordString(rec, 0, 2);
                pendingRow = -1;
            }
            break;
        default:
            break;
        }
    }
    throw Damaged{};
}

} // namespace

namespace XlsText {

QString plainNumber(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return QString();
    // Also catches −0.0, which compares equal to 0, so it gives "0" and not "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];
    // With no precision given, to_chars writes the shortest text that reads back to the same value
    // (0.1 stays "0.1"), in fixed notation. 400 characters hold any finite double; if they did
    // not, the result would be empty.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return QString();
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

bool isDateFormat(int index, const QString& format)
{
    // These built-in indexes count as dates whatever their string says.
    if ((index >= 14 && index <= 22) || (index >= 45 && index <= 47))
        return true;
    if (index < 164 && format.isEmpty())
        return false;
    // Skipped over: quoted literals, the character after \, _ or *, and bracketed parts, apart
    // from elapsed-time tokens. Any d, m, y, h or s left makes a date. Examples: "0.00" and
    // "[Red]0" are not dates; "dd.mm.yyyy" and "[h]:mm" are.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            // An unclosed quote or bracket means the format is not a date.
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = format.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            // Elapsed hours, minutes or seconds: [h], [mm], [ss].
            const QString inside = format.mid(i + 1, close - i - 1).toLower();
            if (!inside.isEmpty() &&
                (inside.count(u'h') == inside.size() || inside.count(u'm') == inside.size() ||
                 inside.count(u's') == inside.size()))
                return true;
            i = close;
        } else {
            switch (c.toLower().unicode()) {
            case u'd':
            case u'm':
            case u'y':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

} // namespace XlsText

std::unique_ptr<XlsSheet> XlsSheet::open(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Не вдалося відкрити файл \"%1\": %2.").arg(shown, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw AppError(QStringLiteral("Файл \"%1\" порожній.").arg(shown));
    // A file with this start gets its own message before the signature check below.
    if (bytes.startsWith("PK\x03\x04"))
        throw AppError(QStringLiteral("Файл \"%1\" — книга Excel 2007 або новішого (.xlsx); такі "
                                      "книги не читаються. Збережіть її як книгу Excel 97–2003 "
                                      "(.xls) і повторіть імпорт.")
                           .arg(shown));
    if (!bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        throw AppError(QStringLiteral("Файл \"%1\" не є книгою Excel 97–2003 (.xls).").arg(shown));
    // Built once; every failure after the signature checks reports it, so the user learns nothing
    // was imported.
    const QString damaged =
        QStringLiteral("Книгу Excel \"%1\" пошкоджено або обрізано: її не вдалося прочитати "
                       "повністю, нічого не імпортовано.")
            .arg(shown);

    gsf_init();
    QByteArray stream;
    {
        // The last argument tells libgsf not to free the buffer, which bytes still owns.
        GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()),
                                               bytes.size(), FALSE);
        GError* error = nullptr;
        GsfInfile* ole = gsf_infile_msole_new(input, &error);
        g_object_unref(input);
        if (!ole) {
            if (error)
                g_error_free(error);
            throw AppError(damaged);
        }
        // Tries the "Workbook" stream first, then "Book"; a file with neither is not taken as a
        // workbook.
        GsfInput* book = gsf_infile_child_by_name(ole, "Workbook");
        if (!book)
            book = gsf_infile_child_by_name(ole, "Book");
        if (!book) {
            g_object_unref(ole);
            throw AppError(
                QStringLiteral("Файл \"%1\" не є книгою Excel 97–2003 (.xls).").arg(shown));
        }
        const gsf_off_t size = gsf_input_size(book);
        stream.resize(qsizetype(size));
        // An empty stream counts as read. readGlobals then finds no BOF and reports the file as
        // damaged.
        const bool read =
            size <= 0 ||
            gsf_input_read(book, size_t(size), reinterpret_cast<guint8*>(stream.data())) != nullptr;
        g_object_unref(book);
        g_object_unref(ole);
        if (!read)
            throw AppError(damaged);
    }

    std::unique_ptr<XlsSheet> sheet(new XlsSheet);
    try {
        Reader reader(stream, path);
        reader.readGlobals();
        // A lambda with no capture converts to the plain function pointer Reader expects.
        reader.readSheet(
            [](void* target, int row, int column) {
                return static_cast<XlsSheet*>(target)->place(row, column);
            },
            sheet.get());
        sheet->m_name = reader.sheetName();
    } catch (const Damaged&) {
        throw AppError(damaged);
    }
    return sheet;
}

XlsSheet::~XlsSheet() = default;

XlsSheet::Cell* XlsSheet::place(int row, int column)
{
    // Row and column counts grow to one past the largest 0-based index placed. Grid rows are
    // created on demand.
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
    if (size_t(row) >= m_grid.size())
        m_grid.resize(size_t(row) + 1);
    std::vector<Placed>& cells = m_grid[size_t(row)];
    // Writers give a row's cells from left to right: each is added at the end.
    if (cells.empty() || cells.back().column < column) {
        if (cells.empty())
            cells.reserve(m_lastRowCells);
        cells.push_back({column, Cell()});
        m_lastRowCells = cells.size();
        return &cells.back().cell;
    }
    // Out of order: binary search. An existing cell is returned so a later record overwrites it;
    // otherwise the new cell is inserted in column order.
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Placed& p, int c) { return p.column < c; });
    if (at != cells.end() && at->column == column)
        return &at->cell;
    return &cells.insert(at, {column, Cell()})->cell;
}

const XlsSheet::Cell* XlsSheet::cell(int row, int column) const
{
    // Positions here are 1-based, unlike place; anything outside the grid gives nullptr.
    if (row < 1 || column < 1 || row > m_rows || column > m_columns)
        return nullptr;
    const std::vector<Placed>& cells = m_grid[size_t(row - 1)];
    const int wanted = column - 1;
    // A row without gaps holds the cell at its column's index.
    if (size_t(wanted) < cells.size() && cells[size_t(wanted)].column == wanted)
        return &cells[size_t(wanted)].cell;
    const auto at = std::lower_bound(cells.begin(), cells.end(), wanted,
                                     [](const Placed& p, int c) { return p.column < c; });
    return at != cells.end() && at->column == wanted ? &at->cell : nullptr;
}

QString XlsSheet::text(int row, int column) const
{
    const Cell* found = cell(row, column);
    // A cell that was never placed reads as empty text.
    return found ? found->text : QString();
}
