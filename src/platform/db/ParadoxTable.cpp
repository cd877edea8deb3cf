#include "platform/db/ParadoxTable.h"

#include "platform/text/AppError.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <QDir>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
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

// One value of a record, decoded by pxlib; empty fields are Null.
QVariant valueOf(pxdoc_t* doc, char* data, int type, int size, QStringDecoder& decoder)
{
    switch (type) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        // A memo keeps its leading characters in the record itself.
        const int stored = type == pxfAlpha ? size : size - 10;
        QByteArray bytes(data, stored);
        if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
            bytes.truncate(end);
        if (bytes.isEmpty())
            return QVariant();
        return QString(decoder.decode(bytes));
    }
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

ParadoxTable ParadoxTable::read(const QString& path, const QStringList& required)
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
        table.m_byName.insert(name.toLower(), i);
        types.append(uchar(bytes[fieldInfo + 2 * i]));
        sizes.append(uchar(bytes[fieldInfo + 2 * i + 1]));
    }
    for (const QString& name : required)
        if (table.fieldIndex(name) < 0)
            throw AppError(QStringLiteral("У таблиці \"%1\" немає поля \"%2\": це не та таблиця, "
                                          "яку очікує імпорт; імпорт не виконано.")
                               .arg(shown, name));
    QStringDecoder decoder(codecName(doc->px_head ? doc->px_head->px_doscodepage : 0).toLatin1());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");

    table.m_rows.reserve(size_t(recordAt.size()));
    QByteArray record;
    for (const qsizetype at : std::as_const(recordAt)) {
        record = bytes.mid(at, recordSize);
        char* data = record.data();
        QVariantList values;
        values.reserve(fields);
        for (int i = 0; i < fields; ++i) {
            values.append(valueOf(doc.get(), data, types[i], sizes[i], decoder));
            data += sizes[i];
        }
        table.m_rows.push_back(std::move(values));
    }
    return table;
}

int ParadoxTable::fieldIndex(const QString& name) const
{
    if (const int* seen = m_recentNames.find(name))
        return *seen;
    // Every spelling asked for is kept: the recent ones may share a slot.
    auto spelt = m_bySpelling.constFind(name);
    if (spelt == m_bySpelling.cend())
        spelt = m_bySpelling.insert(name, m_byName.value(name.toLower(), -1));
    m_recentNames.remember(name, *spelt);
    return *spelt;
}

QVariant ParadoxTable::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[size_t(row)].at(field);
}

QVariant ParadoxTable::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

int ParadoxTable::find(const QString& field, const QVariant& wanted) const
{
    const QList<int> rows = rowsWhere(field, wanted);
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> ParadoxTable::rowsWhere(const QString& field, const QVariant& wanted) const
{
    QList<int> found;
    const int column = fieldIndex(field);
    if (column < 0)
        return found;
    const auto matching = [&](int row) {
        if (sameValue(m_rows[size_t(row)].at(column), wanted))
            found.append(row);
    };
    if (!isNumber(wanted)) {
        for (int row = 0; row < rowCount(); ++row)
            matching(row);
        return found;
    }
    // An import looks rows up by key once per row of another table: by the
    // column's index, built at the first look-up, the rows whose numbers
    // are equal, and those holding no number compared one by one.
    const NumberIndex& index = numberIndex(column);
    const QList<int> equal = index.rows.value(numberKey(wanted.toDouble()));
    found.reserve(equal.size());
    auto next = equal.cbegin();
    for (int row : index.others) {
        for (; next != equal.cend() && *next < row; ++next)
            found.append(*next);
        matching(row);
    }
    for (; next != equal.cend(); ++next)
        found.append(*next);
    return found;
}

const ParadoxTable::NumberIndex& ParadoxTable::numberIndex(int column) const
{
    auto& slot = m_numberIndexes[column];
    if (!slot) {
        slot = std::make_shared<NumberIndex>();
        for (int row = 0; row < rowCount(); ++row) {
            const QVariant& stored = m_rows[size_t(row)].at(column);
            if (isNumber(stored)) {
                if (const double number = stored.toDouble(); number == number)
                    slot->rows[numberKey(number)].append(row);
            } else if (!stored.isNull()) {
                slot->others.append(row);
            }
        }
    }
    return *slot;
}
