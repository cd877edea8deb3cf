#include "platform/db/ParadoxTable.h"

#include "platform/text/AppError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <QDir>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Days of a Paradox date count from 1 January of the year 1.
constexpr qint64 kJulianDayOfDayZero = 1721425;
constexpr double kMsPerDay = 86400000.0;

struct DocDeleter
{
    void operator()(pxdoc_t* doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};

QString codecName(int dosCodePage)
{
    switch (dosCodePage) {
    case 866:
        return QStringLiteral("IBM866");
    case 1252:
        return QStringLiteral("windows-1252");
    default:
        return QStringLiteral("windows-1251");
    }
}

// The field types of a data file and the sizes they may have.
bool soundField(int type, int size)
{
    switch (type) {
    case pxfAlpha:
    case pxfBytes:
        return size >= 1 && size <= 255;
    case pxfDate:
    case pxfLong:
    case pxfTime:
    case pxfAutoInc:
        return size == 4;
    case pxfShort:
        return size == 2;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp:
        return size == 8;
    case pxfLogical:
        return size == 1;
    case pxfBCD:
        return size == 17;
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
        return size >= 10 && size <= 250;
    default:
        return false;
    }
}

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return quint16(uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8));
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return quint32(u16(bytes, at)) | (quint32(u16(bytes, at + 2)) << 16);
}

void put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// Whether the blocks are encrypted. Tables of version 4 and later write the
// marker 0xFF00FF00 in the first field and the key in the data header.
bool encrypted(const QByteArray& bytes, int version)
{
    constexpr quint32 kKeyInDataHeader = 0xFF00FF00;
    const quint32 first = u32(bytes, 0x25);
    if (first != kKeyInDataHeader)
        return first != 0;
    return version < 5 || u32(bytes, 0x5C) != 0;
}

// The header alone, followed by one empty data block, for pxlib to read the
// names and the code page from: opening a table it walks the whole chain of
// blocks, and a damaged chain would lead it past the file without end.
QByteArray headerForLibrary(const QByteArray& bytes, qsizetype headerSize, qsizetype blockSize)
{
    QByteArray copy = bytes.left(headerSize);
    copy.append(QByteArray(blockSize, '\0'));
    copy[0x06] = 1; // one record, the block's
    copy[0x07] = copy[0x08] = copy[0x09] = 0;
    put16(copy, 0x0C, 1); // blocks in the file
    put16(copy, 0x0E, 1); // the first block
    put16(copy, 0x10, 1); // the last block
    return copy;
}

struct StreamCloser
{
    void operator()(FILE* stream) const { std::fclose(stream); }
};

// The table's code page. The ones a table names are single-byte: each byte
// is one character, decoded once for the table rather than text by text; a
// decoder that gives no such table decodes each text whole.
class TextDecoder
{
public:
    explicit TextDecoder(QStringDecoder decoder) : m_decoder(std::move(decoder))
    {
        QByteArray bytes(255, Qt::Uninitialized);
        for (int byte = 1; byte <= 255; ++byte)
            bytes[byte - 1] = char(byte);
        m_byByte = m_decoder.decode(bytes);
        if (m_byByte.size() != bytes.size())
            m_byByte.clear();
    }
    QString decode(QByteArrayView bytes)
    {
        if (m_byByte.isEmpty())
            return m_decoder.decode(bytes);
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char byte : bytes)
            *out++ = m_byByte.at(uchar(byte) - 1); // no zero byte: the text ends before it
        return text;
    }

private:
    QStringDecoder m_decoder;
    QString m_byByte; // the character of byte b at b - 1
};

// A text field: up to its first zero byte; Null when empty.
QVariant textOf(QByteArrayView bytes, TextDecoder& textDecoder)
{
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    if (bytes.isEmpty())
        return QVariant();
    return textDecoder.decode(bytes);
}

bool isMemo(int type)
{
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb;
}

// One value of a record other than a memo, decoded by pxlib; empty fields are Null.
QVariant valueOf(pxdoc_t* doc, char* data, int type, int size, TextDecoder& textDecoder)
{
    switch (type) {
    case pxfAlpha:
        return textOf(QByteArrayView(data, size), textDecoder);
    case pxfShort: {
        short value = 0;
        if (PX_get_data_short(doc, data, size, &value) <= 0)
            return QVariant();
        return qint64(value);
    }
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime: {
        long value = 0;
        // An empty long reads as the library's marker -2^31.
        if (PX_get_data_long(doc, data, size, &value) <= 0 || value == long(INT32_MIN))
            return QVariant();
        if (type == pxfDate)
            return value <= 0 ? QVariant()
                              : QVariant(QDate::fromJulianDay(kJulianDayOfDayZero + value));
        if (type == pxfTime)
            return QTime::fromMSecsSinceStartOfDay(int(value));
        return qint64(value);
    }
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: {
        double value = 0;
        if (PX_get_data_double(doc, data, size, &value) <= 0 || !std::isfinite(value))
            return QVariant();
        if (type != pxfTimestamp)
            return value;
        if (value <= 0)
            return QVariant();
        const qint64 days = qint64(value / kMsPerDay);
        const qint64 rest = qint64(value - double(days) * kMsPerDay);
        return QDateTime(QDate::fromJulianDay(kJulianDayOfDayZero + days),
                         QTime::fromMSecsSinceStartOfDay(int(rest)));
    }
    case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(doc, data, size, &value) <= 0)
            return QVariant();
        return value != 0;
    }
    default:
        return QVariant();
    }
}

// The type of a field in words, for a refusal.
QString typeName(int type)
{
    switch (type) {
    case pxfAlpha:
        return QStringLiteral("текст");
    case pxfDate:
        return QStringLiteral("дата");
    case pxfShort:
    case pxfLong:
        return QStringLiteral("ціле число");
    case pxfCurrency:
        return QStringLiteral("грошова сума");
    case pxfNumber:
        return QStringLiteral("число");
    case pxfLogical:
        return QStringLiteral("логічне значення");
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return QStringLiteral("примітка");
    case pxfTime:
        return QStringLiteral("час");
    case pxfTimestamp:
        return QStringLiteral("дата й час");
    case pxfAutoInc:
        return QStringLiteral("лічильник");
    case pxfBCD:
        return QStringLiteral("двійково-десяткове число");
    default:
        return QStringLiteral("двійкові дані");
    }
}

bool isNumberType(int type)
{
    return type == pxfShort || type == pxfLong || type == pxfAutoInc || type == pxfNumber ||
           type == pxfCurrency;
}

bool isTextType(int type)
{
    return type == pxfAlpha || isMemo(type);
}

// Whether a field of the type holds what a reader of that kind takes.
bool fits(ParadoxTable::Kind kind, int type)
{
    switch (kind) {
    case ParadoxTable::Kind::Number:
        return isNumberType(type);
    case ParadoxTable::Kind::Text:
        return isTextType(type);
    case ParadoxTable::Kind::TextOrNumber:
        return isTextType(type) || isNumberType(type);
    case ParadoxTable::Kind::Date:
        return type == pxfDate || type == pxfTimestamp;
    case ParadoxTable::Kind::Flag:
        return type == pxfLogical || type == pxfShort || type == pxfLong;
    }
    return false;
}

QString kindName(ParadoxTable::Kind kind)
{
    switch (kind) {
    case ParadoxTable::Kind::Number:
        return QStringLiteral("число");
    case ParadoxTable::Kind::Text:
        return QStringLiteral("текст");
    case ParadoxTable::Kind::TextOrNumber:
        return QStringLiteral("текст або число");
    case ParadoxTable::Kind::Date:
        return QStringLiteral("дату");
    case ParadoxTable::Kind::Flag:
        return QStringLiteral("логічне значення");
    }
    return QString();
}

// The blob file (.MB) of a table, read whole when the first memo longer
// than its record's part asks for it. The file is read here, each pointer a
// record keeps into it checked against the file: pxlib's own reader of blob
// files (0.6.8) overruns its stack on opening any file of whole 4 KB blocks,
// which every blob file Paradox writes is, and follows a pointer wherever it
// says.
class BlobFile
{
public:
    explicit BlobFile(const QString& tablePath) : m_tablePath(tablePath) {}

    // The memo of a record's field (`size` bytes, the last ten the pointer
    // into the file) whose length is above what the record keeps; false,
    // with why in words, when it cannot be read.
    bool read(const char* field, int size, quint32 length, QByteArray& memo, QString& why);

private:
    void load();
    // Where the memo's bytes begin in the file; -1 when the pointer is unsound.
    qsizetype memoAt(quint32 pointer, quint32 length) const;

    QString m_tablePath;
    bool m_loaded = false;
    QString m_fileName; // as shown
    QString m_missing;  // why the file cannot serve at all
    QByteArray m_bytes;
};

void BlobFile::load()
{
    m_loaded = true;
    const QFileInfo table(m_tablePath);
    const QString wanted = table.completeBaseName() + QStringLiteral(".mb");
    m_fileName = table.completeBaseName() + QStringLiteral(".MB");
    const QDir dir = table.dir();
    QString found;
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = name;
    if (found.isEmpty()) {
        m_missing = QStringLiteral("файлу приміток \"%1\" поруч із таблицею немає").arg(m_fileName);
        return;
    }
    m_fileName = found;
    QFile file(dir.filePath(found));
    if (!file.open(QIODevice::ReadOnly)) {
        m_missing = QStringLiteral("файл приміток \"%1\" не відкрито: %2")
                        .arg(m_fileName, file.errorString());
        return;
    }
    m_bytes = file.readAll();
    // Its first block is the header, of type 0.
    if (m_bytes.isEmpty() || m_bytes[0] != 0)
        m_missing = QStringLiteral("файл приміток \"%1\" пошкоджено").arg(m_fileName);
}

// A pointer names a block (its offset, in whole 4 KB blocks) and, in its
// low byte, the memo's entry there: 0xFF for a block of one memo (type 2:
// the type, the count of blocks, the length and a modification number, then
// the memo), else the entry of a block shared by small memos (type 3: a
// table of 64 five-byte entries after twelve bytes, each the memo's place
// and length in 16-byte steps).
qsizetype BlobFile::memoAt(quint32 pointer, quint32 length) const
{
    constexpr qint64 kBlock = 0x1000;
    const qint64 offset = pointer & 0xFFFFFF00u;
    const quint32 index = pointer & 0xFFu;
    const qint64 fileSize = m_bytes.size();
    const auto byte = [this](qint64 at) { return uchar(m_bytes[qsizetype(at)]); };
    if (offset == 0 || offset % kBlock != 0 || offset + 12 > fileSize)
        return -1;
    if (byte(offset) == 2) {
        constexpr qint64 kHead = 9;
        if (index != 0xFF || u32(m_bytes, qsizetype(offset + 3)) != length ||
            offset + kHead + length > fileSize)
            return -1;
        return qsizetype(offset + kHead);
    }
    if (byte(offset) == 3) {
        constexpr qint64 kTable = 12, kEntry = 5, kEntries = 64;
        if (index >= kEntries || offset + kTable + kEntries * kEntry > fileSize)
            return -1;
        const qint64 entry = offset + kTable + index * kEntry;
        const qint64 start = qint64(byte(entry)) * 16;
        const qint64 steps = byte(entry + 1);
        if (steps == 0 || (steps - 1) * 16 + byte(entry + 4) != length ||
            start < kTable + kEntries * kEntry || start + length > kBlock ||
            offset + start + length > fileSize)
            return -1;
        return qsizetype(offset + start);
    }
    return -1;
}

bool BlobFile::read(const char* field, int size, quint32 length, QByteArray& memo, QString& why)
{
    if (!m_loaded)
        load();
    if (!m_missing.isEmpty()) {
        why = m_missing;
        return false;
    }
    const QByteArray pointer = QByteArray::fromRawData(field + size - 10, 10);
    const qsizetype at = memoAt(u32(pointer, 0), length);
    if (at < 0) {
        why = QStringLiteral("файл приміток \"%1\" пошкоджено").arg(m_fileName);
        return false;
    }
    memo = m_bytes.mid(at, qsizetype(length));
    return true;
}

// A memo: the part the record keeps when the whole is no longer, else the
// whole from the blob file. False, with why, when it cannot be read.
bool memoOf(const char* data, int size, BlobFile& blobs, TextDecoder& textDecoder, QVariant& value,
            QString& why)
{
    const int kept = size - 10;
    const quint32 length = u32(QByteArray::fromRawData(data + kept, 10), 4);
    if (length <= quint32(kept)) {
        value = textOf(QByteArrayView(data, length == 0 ? kept : int(length)), textDecoder);
        return true;
    }
    QByteArray memo;
    if (!blobs.read(data, size, length, memo, why)) {
        value = textOf(QByteArrayView(data, kept), textDecoder);
        return false;
    }
    value = textOf(memo, textDecoder);
    return true;
}

bool sameValue(const QVariant& stored, const QVariant& wanted)
{
    if (stored.isNull() || wanted.isNull())
        return false;
    if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        return stored.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return stored == wanted;
    return stored.toDouble() == wanted.toDouble();
}

// Values compared as numbers by sameValue whichever the other side is.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Bool:
        return !value.isNull();
    default:
        return false;
    }
}

// Zero's two signs are one number.
double numberKey(double number)
{
    return number == 0 ? 0.0 : number;
}

} // namespace

ParadoxTable ParadoxTable::read(const QString& path, const QList<Column>& columns)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&shown](const QString& why) {
        return AppError(QStringLiteral("Таблицю \"%1\" пошкоджено або це не таблиця Paradox (%2); "
                                       "імпорт не виконано.")
                            .arg(shown, why));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не вдалося відкрити таблицю \"%1\": %2.")
                           .arg(shown, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();

    // The header, checked against itself and the file before anything is read.
    constexpr qsizetype kFixedHeader = 0x78;
    if (bytes.size() < kFixedHeader)
        throw refuse(QStringLiteral("файл коротший за заголовок"));
    const int recordSize = u16(bytes, 0x00);
    const qsizetype headerSize = u16(bytes, 0x02);
    const int fileType = uchar(bytes[0x04]);
    const int blockKb = uchar(bytes[0x05]);
    const qint64 records = qint64(quint32(u16(bytes, 0x06)) | (quint32(u16(bytes, 0x08)) << 16));
    const int fileBlocks = u16(bytes, 0x0C);
    const int firstBlock = u16(bytes, 0x0E);
    const int fields = u16(bytes, 0x21);
    const int version = uchar(bytes[0x39]);
    if (fileType != 0 && fileType != 2)
        throw refuse(QStringLiteral("файл не є таблицею даних"));
    if (version < 3 || version > 12 || blockKb < 1 || blockKb > 32 || headerSize < kFixedHeader ||
        headerSize > bytes.size())
        throw refuse(QStringLiteral("невідомий заголовок"));
    const qsizetype fieldInfo = version >= 5 ? 0x78 : 0x58;
    if (fields < 1 || fields > 255 || fieldInfo + 2 * fields > headerSize)
        throw refuse(QStringLiteral("кількість полів %1").arg(fields));
    int sum = 0;
    for (int i = 0; i < fields; ++i) {
        const int type = uchar(bytes[fieldInfo + 2 * i]);
        const int size = uchar(bytes[fieldInfo + 2 * i + 1]);
        if (!soundField(type, size))
            throw refuse(QStringLiteral("поле %1 невідомого типу").arg(i + 1));
        sum += size;
    }
    if (sum != recordSize || recordSize == 0)
        throw refuse(QStringLiteral("розмір запису не відповідає полям"));
    if (encrypted(bytes, version))
        throw refuse(QStringLiteral("таблицю зашифровано"));
    const qsizetype blockSize = qsizetype(blockKb) * 0x400;
    if (bytes.size() < headerSize + qsizetype(fileBlocks) * blockSize)
        throw refuse(QStringLiteral("файл обрізано"));

    // The chain of data blocks: each at most once, none outside the file.
    QList<qsizetype> recordAt;
    recordAt.reserve(qsizetype(std::min<qint64>(records, 1 << 20)));
    std::vector<bool> visited(size_t(fileBlocks) + 1, false);
    for (int block = firstBlock; block != 0;) {
        if (block > fileBlocks || visited[size_t(block)])
            throw refuse(QStringLiteral("ланцюжок блоків пошкоджено"));
        visited[size_t(block)] = true;
        const qsizetype at = headerSize + qsizetype(block - 1) * blockSize;
        const int next = u16(bytes, at);
        const qint16 lastOffset = qint16(u16(bytes, at + 4));
        if (lastOffset >= 0) {
            if (lastOffset % recordSize != 0 || 6 + lastOffset + recordSize > blockSize)
                throw refuse(QStringLiteral("блок %1 пошкоджено").arg(block));
            for (qsizetype offset = 0; offset <= lastOffset; offset += recordSize)
                recordAt.append(at + 6 + offset);
        }
        if (recordAt.size() > records)
            break;
        block = next;
    }
    if (recordAt.size() != records)
        throw refuse(QStringLiteral("записів %1 замість %2").arg(recordAt.size()).arg(records));

    // Names, types and code page as pxlib reads them from the sound header;
    // it is given nothing more to read.
    QByteArray header = headerForLibrary(bytes, headerSize, blockSize);
    const std::unique_ptr<FILE, StreamCloser> stream(
        fmemopen(header.data(), size_t(header.size()), "rb"));
    std::unique_ptr<pxdoc_t, DocDeleter> doc(PX_new());
    if (!stream || !doc || PX_open_fp(doc.get(), stream.get()) < 0 ||
        PX_get_num_fields(doc.get()) != fields)
        throw refuse(QStringLiteral("заголовок не прочитано"));
    ParadoxTable table;
    table.m_path = path;
    QList<int> types, sizes;
    for (int i = 0; i < fields; ++i) {
        const pxfield_t* field = PX_get_field(doc.get(), i);
        const QString name = QString::fromLatin1(field->px_fname);
        table.m_fields.append(name);
        types.append(uchar(bytes[fieldInfo + 2 * i]));
        sizes.append(uchar(bytes[fieldInfo + 2 * i + 1]));
    }
    for (const Column& column : columns) {
        const QString name = QString::fromLatin1(column.name);
        const int at = table.fieldIndex(name);
        if (at < 0 && column.required)
            throw AppError(QStringLiteral("У таблиці \"%1\" немає поля \"%2\": це не та таблиця, "
                                          "яку очікує імпорт; імпорт не виконано.")
                               .arg(shown, name));
        if (at >= 0 && !fits(column.kind, types[at]))
            throw AppError(
                QStringLiteral("Таблицю \"%1\" пошкоджено або це не та таблиця, яку очікує "
                               "імпорт: поле \"%2\" має тип \"%3\", а імпорт читає з нього %4; "
                               "імпорт не виконано.")
                    .arg(shown, table.m_fields[at], typeName(types[at]), kindName(column.kind)));
    }
    QStringDecoder decoder(codecName(doc->px_head ? doc->px_head->px_doscodepage : 0).toLatin1());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");
    TextDecoder textDecoder(std::move(decoder));

    // The cells in one list: no allocation a row.
    table.m_cells.reserve(size_t(recordAt.size()) * size_t(fields));
    BlobFile blobs(path);
    QByteArray record(recordSize, Qt::Uninitialized); // the library's copy of each record
    QString why;
    for (const qsizetype at : std::as_const(recordAt)) {
        std::memcpy(record.data(), bytes.constData() + at, size_t(recordSize));
        char* data = record.data();
        for (int i = 0; i < fields; ++i) {
            if (!isMemo(types[i])) {
                table.m_cells.push_back(valueOf(doc.get(), data, types[i], sizes[i], textDecoder));
            } else {
                QVariant memo;
                if (!memoOf(data, sizes[i], blobs, textDecoder, memo, why))
                    table.m_unreadable.insert(
                        qint64(table.m_rowCount) * 256 + i,
                        QStringLiteral("примітку поля \"%1\" таблиці \"%2\" не прочитано: %3")
                            .arg(table.m_fields[i], QFileInfo(path).fileName(), why));
                table.m_cells.push_back(std::move(memo));
            }
            data += sizes[i];
        }
        ++table.m_rowCount;
    }
    return table;
}

void ParadoxTable::throwUnreadable(int row, int field) const
{
    throw AppError(m_unreadable.value(qint64(row) * 256 + field));
}

int ParadoxTable::fieldIndex(const QString& name) const
{
    // An import asks by the same few names for every row: each spelling is
    // found once among the fields (the last of a name wins) and kept, in
    // letters of its own: a caller's raw letters changed later would change
    // the key in the hash too.
    if (const auto spelt = m_bySpelling.constFind(name); spelt != m_bySpelling.cend())
        return *spelt;
    qsizetype at = m_fields.size();
    while (at-- > 0 && m_fields[at].compare(name, Qt::CaseInsensitive) != 0) {
    }
    return *m_bySpelling.insert(QString(name.constData(), name.size()), int(at));
}

const QVariant& ParadoxTable::value(int row, int field) const
{
    static const QVariant none;
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return none;
    if (!m_unreadable.isEmpty() && m_unreadable.contains(qint64(row) * 256 + field)) [[unlikely]]
        throwUnreadable(row, field);
    return cell(row, field);
}

bool ParadoxTable::readable(int row, const QString& field) const
{
    const int at = fieldIndex(field);
    return at < 0 || m_unreadable.isEmpty() || !m_unreadable.contains(qint64(row) * 256 + at);
}

const QVariant& ParadoxTable::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

// An import looks rows up by key once per row of another table: a number
// by the column's index, built at the first look-up (the rows whose numbers
// are equal, in file order), and the rows holding no number compared one
// by one; anything else compared with every row.
int ParadoxTable::find(const QString& field, const QVariant& wanted) const
{
    const int column = fieldIndex(field);
    if (column < 0 || wanted.isNull()) // an empty value equals nothing
        return -1;
    const auto same = [&](int row) { return sameValue(cell(row, column), wanted); };
    const NumberIndex* index = numberIndex(column, wanted);
    if (!index) {
        for (int row = 0; row < rowCount(); ++row)
            if (same(row))
                return row;
        return -1;
    }
    const int equal = index->firstOf(wanted.toDouble());
    for (int row : index->others) {
        if (equal >= 0 && equal < row)
            return equal;
        if (same(row))
            return row;
    }
    return equal;
}

QList<int> ParadoxTable::rowsWhere(const QString& field, const QVariant& wanted) const
{
    QList<int> found;
    const int column = fieldIndex(field);
    if (column < 0 || wanted.isNull())
        return found;
    const auto matching = [&](int row) {
        if (sameValue(cell(row, column), wanted))
            found.append(row);
    };
    const NumberIndex* index = numberIndex(column, wanted);
    if (!index) {
        for (int row = 0; row < rowCount(); ++row)
            matching(row);
        return found;
    }
    int equal = index->firstOf(wanted.toDouble());
    for (int row : index->others) {
        for (; equal >= 0 && equal < row; equal = index->next[size_t(equal)])
            found.append(equal);
        matching(row);
    }
    for (; equal >= 0; equal = index->next[size_t(equal)])
        found.append(equal);
    return found;
}

int ParadoxTable::NumberIndex::firstOf(double number) const
{
    if (firstByDistance.empty())
        return first.value(numberKey(number), -1);
    const double distance = number - least;
    if (!(distance >= 0 && distance < double(firstByDistance.size())) ||
        distance != std::trunc(distance))
        return -1;
    return firstByDistance[size_t(distance)];
}

// Whole numbers no further apart than a few times their count go into a
// table by their distance from the least: found with one step. Only those
// a double holds exactly, each distance exact too.
void ParadoxTable::NumberIndex::spreadWholeNumbers()
{
    constexpr double kExact = 4503599627370496.0; // 2^52
    if (first.isEmpty())
        return;
    double least = first.cbegin().key(), most = least;
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        const double number = it.key();
        if (number != std::trunc(number) || std::fabs(number) >= kExact)
            return;
        least = std::min(least, number);
        most = std::max(most, number);
    }
    if (most - least >= 4.0 * double(first.size()) + 1024)
        return;
    this->least = least;
    firstByDistance.assign(size_t(most - least) + 1, -1);
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        firstByDistance[size_t(it.key() - least)] = it.value();
    first.clear();
}

// The index of the column for a look-up of the value; none for a value
// that is no number.
const ParadoxTable::NumberIndex* ParadoxTable::numberIndex(int column, const QVariant& wanted) const
{
    if (!isNumber(wanted))
        return nullptr;
    if (m_numberIndexes.empty())
        m_numberIndexes.resize(size_t(m_fields.size()));
    auto& slot = m_numberIndexes[size_t(column)];
    if (!slot) {
        auto index = std::make_shared<NumberIndex>();
        index->next.assign(size_t(rowCount()), -1);
        // From the last row up, each row goes before those of its number found so far.
        for (int row = rowCount() - 1; row >= 0; --row) {
            const QVariant& stored = cell(row, column);
            if (isNumber(stored)) {
                const double number = stored.toDouble();
                if (number != number)
                    continue;
                auto first = index->first.find(numberKey(number));
                if (first == index->first.end()) {
                    index->first.insert(numberKey(number), row);
                } else {
                    index->next[size_t(row)] = *first;
                    *first = row;
                }
            } else if (!stored.isNull()) {
                index->others.prepend(row);
            }
        }
        index->spreadWholeNumbers();
        slot = std::move(index);
    }
    return slot.get();
}
