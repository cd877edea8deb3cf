#include "platform/db/PackedRow.h"

#include "platform/text/WallClock.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

namespace {

using PackedRow::offsetAt;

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

constexpr size_t hugePage = size_t(2) << 20;
constexpr size_t blockSize = 4 * hugePage;
// A snapshot's first block: small, so that the many reads of a row or two
// (details following their master) take little memory.
constexpr size_t firstBlockSize = size_t(16) << 10;
constexpr size_t populateStep = size_t(1) << 20;
constexpr size_t poolLimit = size_t(256) << 20;

// Blocks of closed snapshots kept for the next; never destroyed, so that an
// arena that outlives static destruction can still give its blocks back.
// Blocks still being mapped for an arena that no longer needs them wait in
// `mapping` and join the others once mapped: nobody waits for the kernel to
// clear memory only to keep it.
struct BlockPool
{
    struct Kept
    {
        char* data;
        size_t size;
    };
    struct Mapping
    {
        std::future<char*> block;
        size_t size;
    };
    std::mutex mutex;
    std::vector<Kept> blocks;
    size_t keptBytes = 0;
    std::vector<Mapping> mapping;

    // Under the lock.
    void keep(char* data, size_t size)
    {
        if (keptBytes + size <= poolLimit) {
            try {
                blocks.push_back({data, size});
                keptBytes += size;
                return;
            } catch (const std::bad_alloc&) {
                // No room to note it: it goes back to the system.
            }
        }
        std::free(data);
    }
    // Under the lock: the blocks mapped meanwhile join the kept ones.
    void collectMapped()
    {
        for (auto it = mapping.begin(); it != mapping.end();) {
            if (it->block.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++it;
                continue;
            }
            try {
                keep(it->block.get(), it->size);
            } catch (const std::bad_alloc&) {
                // That block was never had.
            }
            it = mapping.erase(it);
        }
    }
};

BlockPool& blockPool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

char* takeBlock(size_t bytes)
{
    // Small blocks come from the heap: a dataset of a few rows keeps no huge page.
    if (bytes < hugePage) {
        if (void* memory = std::malloc(bytes))
            return static_cast<char*>(memory);
        throw std::bad_alloc();
    }
    {
        BlockPool& pool = blockPool();
        const std::lock_guard lock(pool.mutex);
        pool.collectMapped();
        for (auto it = pool.blocks.rbegin(); it != pool.blocks.rend(); ++it) {
            if (it->size != bytes)
                continue;
            char* block = it->data;
            pool.keptBytes -= bytes;
            pool.blocks.erase(std::next(it).base());
            return block;
        }
    }
    void* memory = nullptr;
    if (posix_memalign(&memory, hugePage, bytes) != 0)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(memory);
}

void giveBlock(char* block, size_t bytes)
{
    if (bytes < hugePage) {
        std::free(block);
        return;
    }
    BlockPool& pool = blockPool();
    const std::lock_guard lock(pool.mutex);
    pool.collectMapped();
    pool.keep(block, bytes);
}

// A block still being mapped for an arena that no longer needs it.
// Never under the lock: the mapping thread takes it too.
void giveBlockWhenMapped(std::future<char*> block, size_t bytes)
{
    BlockPool& pool = blockPool();
    try {
        const std::lock_guard lock(pool.mutex);
        pool.mapping.reserve(pool.mapping.size() + 1);
        pool.mapping.push_back({std::move(block), bytes});
        pool.collectMapped();
        return;
    } catch (const std::bad_alloc&) {
        // No room to note it: it is waited for here.
    }
    try {
        giveBlock(block.get(), bytes);
    } catch (const std::bad_alloc&) {
        // The block was never had: nothing to give back.
    }
}

} // namespace

void RowPacker::grow(size_t bytes)
{
    if (m_arena) {
        // The row moves to a new block with what it has so far.
        char* room = m_arena->room(std::max(bytes, m_capacity * 2), m_capacity);
        if (room != m_data)
            std::memcpy(room, m_data, m_size);
        m_data = room;
        return;
    }
    m_buffer.resize(std::max(bytes, m_buffer.size() * 2));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void RowPacker::addText(const char16_t* text, qsizetype length)
{
    startCell(Text);
    if (m_size % 2 != 0)
        append("", 1); // keep the characters 2-byte aligned
    append(text, size_t(length) * sizeof(char16_t));
}

void RowPacker::addValue(const QVariant& value)
{
    if (value.isNull())
        return addNull();
    switch (value.typeId()) {
    // The usual kinds read in place, not through a conversion.
    case QMetaType::Int:
        return addInteger(*static_cast<const int*>(value.constData()));
    case QMetaType::LongLong:
        return addInteger(*static_cast<const qint64*>(value.constData()));
    case QMetaType::Double:
        return addFloat(*static_cast<const double*>(value.constData()));
    case QMetaType::QString: {
        const auto& text = *static_cast<const QString*>(value.constData());
        return addText(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return addInteger(value.toLongLong());
    case QMetaType::Float:
        return addFloat(value.toDouble());
    case QMetaType::QDate:
        return addDateTime(value.toDate().toJulianDay(), 0);
    case QMetaType::QDateTime: {
        // Its wall-clock date and time, whatever its time zone.
        const QDateTime moment = value.toDateTime();
        if (!moment.date().isValid())
            return addNull();
        return addDateTime(moment.date().toJulianDay(), moment.time().msecsSinceStartOfDay());
    }
    case QMetaType::Bool:
        return addBoolean(value.toBool());
    default: {
        startCell(Other);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return append(bytes.constData(), bytes.size());
    }
    }
}

void RowPacker::close()
{
    while (m_cell < m_columns)
        addNull();
    m_offsets[size_t(m_columns)] = quint32(m_size);
    size_t width = 2;
    if (m_size > 0xFFFF) {
        // Too long for 2-byte offsets: the values move up to make room for 4-byte ones.
        width = 4;
        const size_t shift = headerSize(4) - headerSize(2);
        reserve(m_size + shift);
        std::memmove(m_data + headerSize(4), m_data + headerSize(2), m_size - headerSize(2));
        m_size += shift;
        for (quint32& offset : m_offsets)
            offset += quint32(shift);
    }
    m_data[0] = char(width);
    char* table = m_data + 1;
    if (width == 4) {
        std::memcpy(table, m_offsets.data(), m_offsets.size() * sizeof(quint32));
        return;
    }
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        const quint16 offset = quint16(m_offsets[i]);
        std::memcpy(table + 2 * i, &offset, sizeof offset);
    }
}

QByteArray RowPacker::finish()
{
    close();
    return QByteArray(m_data, qsizetype(m_size)); // exact size, one allocation
}

QByteArrayView RowPacker::finishInto(RowArena& arena)
{
    close();
    if (&arena == m_arena)
        return arena.commit(m_size);
    return arena.store(m_data, qsizetype(m_size));
}

RowArena::~RowArena()
{
    settle();
    for (const Block& block : m_blocks)
        giveBlock(block.data, block.size);
}

void RowArena::clear() noexcept
{
    settle();
    const bool keepFirst = !m_blocks.empty() && m_blocks.front().size < hugePage;
    for (size_t i = keepFirst ? 1 : 0; i < m_blocks.size(); ++i)
        giveBlock(m_blocks[i].data, m_blocks[i].size);
    m_blocks.resize(keepFirst ? 1 : 0);
    if (keepFirst)
        m_blocks.front().used = 0;
}

void RowArena::settle() noexcept
{
    if (m_ahead.valid())
        giveBlockWhenMapped(std::move(m_ahead), m_aheadSize);
}

// Maps the pages of a large block a step ahead of the rows written into it,
// in one call per step: a fault per page costs far more, above all in a
// virtual machine. Where the kernel cannot, the pages fault one by one.
void RowArena::prefault(Block& block, size_t upTo)
{
#ifdef MADV_POPULATE_WRITE
    if (block.size < hugePage || upTo <= block.populated)
        return;
    const size_t end =
        std::min(block.size, (upTo + populateStep - 1) / populateStep * populateStep);
    madvise(block.data + block.populated, end - block.populated, MADV_POPULATE_WRITE);
    block.populated = end;
#else
    Q_UNUSED(block);
    Q_UNUSED(upTo);
#endif
}

// Blocks grow fourfold from a small first one up to the full size, so a
// small snapshot stays small and a large one is mostly in full blocks.
size_t RowArena::nextBlockSize(size_t needed) const
{
    size_t size = m_blocks.empty() ? firstBlockSize : std::min(blockSize, m_blocks.back().size * 4);
    while (size < needed && size < blockSize)
        size = std::min(blockSize, size * 4);
    return size < needed ? (needed + hugePage - 1) & ~(hugePage - 1) : size;
}

// A block for rows written in place: the one mapped ahead where it fits.
// Once a read fills full-size blocks, the next one is mapped on another
// thread while this one fills. A smaller read maps only what it writes: a
// block mapped ahead would mostly go unused, and mapping it holds the
// process's memory map against the reader's own allocations meanwhile.
void RowArena::newBlock(size_t needed)
{
    const size_t size = nextBlockSize(needed);
    Block block{nullptr, size, 0, 0};
    if (m_ahead.valid() && m_aheadSize == size) {
        block.data = m_ahead.get();
        block.populated = size;
    } else {
        settle(); // a row too long for the block mapped ahead
        block.data = takeBlock(size);
    }
    m_blocks.push_back(block);
    const size_t next = nextBlockSize(0);
    if (size >= blockSize) {
        try {
            m_ahead = std::async(std::launch::async, [next] {
                Block ahead{takeBlock(next), next, 0, 0};
                // A step at a time: the process's memory map stays locked
                // for one step, not until the whole block is cleared, so the
                // reader's own allocations and faults are not held up.
                for (size_t upTo = populateStep; upTo <= next; upTo += populateStep)
                    prefault(ahead, upTo);
                return ahead.data;
            });
            m_aheadSize = next;
        } catch (const std::system_error&) {
            // No thread to spare: the next block is mapped as rows reach it.
        }
    }
}

char* RowArena::room(size_t bytes, size_t& available)
{
    if (m_blocks.empty() || m_blocks.back().used + bytes > m_blocks.back().size)
        newBlock(bytes);
    Block& block = m_blocks.back();
    prefault(block, block.used + bytes);
    available = block.size - block.used;
    return block.data + block.used;
}

QByteArrayView RowArena::commit(size_t bytes)
{
    Block& block = m_blocks.back();
    char* at = block.data + block.used;
    // Rows start 8-byte aligned, so the offset table and numbers read cleanly.
    block.used = std::min(block.size, block.used + ((bytes + 7) & ~size_t(7)));
    return QByteArrayView(at, qsizetype(bytes));
}

QByteArrayView RowArena::store(const char* data, qsizetype size)
{
    // Rows start 8-byte aligned, so the offset table and numbers read cleanly.
    const size_t needed = (size_t(size) + 7) & ~size_t(7);
    if (m_blocks.empty() || m_blocks.back().used + needed > m_blocks.back().size) {
        const size_t bytes = nextBlockSize(needed);
        m_blocks.push_back({takeBlock(bytes), bytes, 0, 0});
    }
    Block& block = m_blocks.back();
    prefault(block, block.used + needed);
    char* at = block.data + block.used;
    std::memcpy(at, data, size_t(size));
    block.used += needed;
    return QByteArrayView(at, size);
}

int PackedRow::columnCount(QByteArrayView row)
{
    return row.isEmpty() ? 0 : int((offsetAt(row, 0) - 1) / quint32(row.at(0))) - 1;
}

QVariant PackedRow::value(QByteArrayView row, int column)
{
    const Cell stored = cell(row, column);
    switch (stored.kind) {
    case Cell::Integer:
        return stored.integer();
    case Cell::Float:
        return stored.real();
    case Cell::Text:
        return QString(reinterpret_cast<const QChar*>(stored.data), stored.size / 2);
    case Cell::DateTime:
        return WallClock::fromJulianDay(stored.julianDay(), stored.msecsOfDay());
    case Cell::Utf8Text:
        return utf8Text(stored.data, stored.size);
    case Cell::Boolean:
        return *stored.data != 0;
    case Cell::Other: {
        QVariant value;
        const QByteArray bytes = QByteArray::fromRawData(stored.data, stored.size);
        QDataStream stream(bytes);
        stream >> value;
        return value;
    }
    case Cell::Null:
        break;
    }
    return QVariant();
}

QString PackedRow::utf8Text(const char* text, qsizetype bytes)
{
    // QString::fromUtf8 takes a leading byte-order mark for a marker and drops
    // it; here it is a character of the text.
    static constexpr char bom[] = "\xEF\xBB\xBF";
    if (bytes >= 3 && std::memcmp(text, bom, 3) == 0)
        return QChar(0xFEFF) + QString::fromUtf8(text + 3, bytes - 3);
    return QString::fromUtf8(text, bytes);
}

namespace {

// The values in order, the missing ones Null.
void addValues(RowPacker& packer, const QVariantList& values, int columns,
               PackedRow::Replaced replaced = {})
{
    packer.begin(columns);
    const qsizetype given = std::min<qsizetype>(values.size(), columns);
    auto next = replaced.begin();
    for (qsizetype i = 0; i < given; ++i) {
        if (next != replaced.end() && next->first == i)
            packer.addValue((next++)->second);
        else
            packer.addValue(values.at(i));
    }
    for (qsizetype i = given; i < columns; ++i)
        packer.addNull();
}

} // namespace

QByteArray PackedRow::pack(const QVariantList& values, int columns)
{
    RowPacker packer;
    addValues(packer, values, columns);
    return packer.finish();
}

QByteArrayView PackedRow::packInto(const QVariantList& values, int columns, RowArena& arena,
                                   Replaced replaced)
{
    // One packer a thread, its buffers kept from row to row: rows are posted
    // one at a time, by the thousand in an import.
    thread_local RowPacker packer;
    addValues(packer, values, columns, replaced);
    return packer.finishInto(arena);
}
