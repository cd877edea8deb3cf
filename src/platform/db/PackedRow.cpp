#include "platform/db/PackedRow.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum Tag : char
{
    Null,
    Integer,
    Float,
    Text,
    DateTime,
    Boolean,
    Other,
    Utf8Text,
};

quint32 offsetAt(QByteArrayView row, int index)
{
    quint32 offset;
    std::memcpy(&offset, row.data() + sizeof(quint32) * index, sizeof offset);
    return offset;
}

constexpr size_t hugePage = size_t(2) << 20;
constexpr size_t blockSize = 4 * hugePage;
// A snapshot's first block: small, so that the many reads of a row or two
// (details following their master) cost no huge page to clear.
constexpr size_t firstBlockSize = size_t(16) << 10;

template <typename T> T read(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

void RowPacker::begin(int columns)
{
    m_columns = columns;
    m_cell = 0;
    m_scratch.resize(qsizetype(sizeof(quint32)) * (columns + 1));
}

void RowPacker::startCell(char tag)
{
    const quint32 offset = quint32(m_scratch.size());
    std::memcpy(m_scratch.data() + sizeof(quint32) * m_cell, &offset, sizeof offset);
    ++m_cell;
    m_scratch.append(tag);
}

void RowPacker::append(const void* data, qsizetype bytes)
{
    m_scratch.append(static_cast<const char*>(data), bytes);
}

void RowPacker::addNull()
{
    startCell(Null);
}

void RowPacker::addInteger(qint64 value)
{
    startCell(Integer);
    append(&value, sizeof value);
}

void RowPacker::addFloat(double value)
{
    startCell(Float);
    append(&value, sizeof value);
}

void RowPacker::addText(const char16_t* text, qsizetype length)
{
    startCell(Text);
    if (m_scratch.size() % 2 != 0)
        m_scratch.append('\0'); // keep the characters 2-byte aligned
    append(text, length * qsizetype(sizeof(char16_t)));
}

void RowPacker::addUtf8(const char* text, qsizetype bytes)
{
    startCell(Utf8Text);
    append(text, bytes);
}

void RowPacker::addDateTime(qint64 julianDay, int msecsOfDay)
{
    startCell(DateTime);
    const qint32 msecs = msecsOfDay;
    append(&julianDay, sizeof julianDay);
    append(&msecs, sizeof msecs);
}

void RowPacker::addValue(const QVariant& value)
{
    if (value.isNull())
        return addNull();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return addInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return addFloat(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        return addText(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime moment =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return addDateTime(moment.date().toJulianDay(), moment.time().msecsSinceStartOfDay());
    }
    case QMetaType::Bool: {
        startCell(Boolean);
        const char flag = value.toBool() ? 1 : 0;
        return append(&flag, 1);
    }
    default: {
        startCell(Other);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return append(bytes.constData(), bytes.size());
    }
    }
}

QByteArray RowPacker::finish()
{
    while (m_cell < m_columns)
        addNull();
    const quint32 end = quint32(m_scratch.size());
    std::memcpy(m_scratch.data() + sizeof(quint32) * m_columns, &end, sizeof end);
    return QByteArray(m_scratch.constData(), m_scratch.size()); // exact size, one allocation
}

QByteArrayView RowPacker::finishInto(RowArena& arena)
{
    finish();
    return arena.store(m_scratch.constData(), m_scratch.size());
}

RowArena::~RowArena()
{
    for (const Block& block : m_blocks)
        std::free(block.data);
}

QByteArrayView RowArena::store(const char* data, qsizetype size)
{
    // Rows start 8-byte aligned, so the offset table and numbers read cleanly.
    const size_t needed = (size_t(size) + 7) & ~size_t(7);
    if (m_blocks.empty() || m_blocks.back().used + needed > m_blocks.back().size) {
        // Blocks double from a small first one up to a few huge pages.
        const size_t grown =
            m_blocks.empty() ? firstBlockSize : std::min(blockSize, m_blocks.back().size * 2);
        const bool huge = grown >= hugePage;
        const size_t bytes = huge ? std::max(grown, (needed + hugePage - 1) & ~(hugePage - 1))
                                  : std::max(grown, needed);
        void* memory = nullptr;
        if (posix_memalign(&memory, huge ? hugePage : 8, bytes) != 0)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        if (huge)
            madvise(memory, bytes, MADV_HUGEPAGE);
#endif
        m_blocks.push_back({static_cast<char*>(memory), bytes, 0});
    }
    Block& block = m_blocks.back();
    char* at = block.data + block.used;
    std::memcpy(at, data, size_t(size));
    block.used += needed;
    return QByteArrayView(at, size);
}

int PackedRow::columnCount(QByteArrayView row)
{
    return row.isEmpty() ? 0 : int(offsetAt(row, 0) / sizeof(quint32)) - 1;
}

QVariant PackedRow::value(QByteArrayView row, int column)
{
    if (column < 0 || column >= columnCount(row))
        return QVariant();
    const quint32 begin = offsetAt(row, column);
    const quint32 end = offsetAt(row, column + 1);
    const char* at = row.data() + begin + 1;
    qsizetype size = qsizetype(end - begin - 1);
    switch (row.at(begin)) {
    case Integer:
        return read<qint64>(at);
    case Float:
        return read<double>(at);
    case Text:
        if ((begin + 1) % 2 != 0) {
            ++at;
            --size;
        }
        return QString(reinterpret_cast<const QChar*>(at), size / 2);
    case DateTime:
        return QDateTime(QDate::fromJulianDay(read<qint64>(at)),
                         QTime::fromMSecsSinceStartOfDay(read<qint32>(at + sizeof(qint64))));
    case Utf8Text:
        return QString::fromUtf8(at, size);
    case Boolean:
        return *at != 0;
    case Other: {
        QVariant value;
        const QByteArray bytes = QByteArray::fromRawData(at, size);
        QDataStream stream(bytes);
        stream >> value;
        return value;
    }
    default:
        return QVariant();
    }
}

QByteArray PackedRow::pack(const QVariantList& values, int columns)
{
    RowPacker packer;
    packer.begin(columns);
    for (int i = 0; i < columns; ++i)
        packer.addValue(values.value(i));
    return packer.finish();
}
