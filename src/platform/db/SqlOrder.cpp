/*
 * Turns query values into Keys ranked Null, number, date-time or text, and compares them by rank
 * first and then within the rank. Texts get an ICU sort key from a collator opened once per
 * SqlOrder, stored as an eight-byte head plus a tail. The tail and a copy of the text go into
 * memory blocks the SqlOrder owns, so a text Key's pointers are valid only while that SqlOrder
 * lives. The four-argument compare() places Nulls first and only then applies the direction;
 * ukrainianCollator and compareUkrainian give the same alphabet order through QCollator.
 */
#include "platform/db/SqlOrder.h"

#include "platform/db/DbError.h"

#include <QDateTime>

#include <unicode/ucol.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The enumerator order is the order across types: compare() falls back to threeWay on rank, so a
// Null sorts before any number, numbers before date-times, and date-times before texts.
enum Rank
{
    Null,
    Number,
    Moment,
    Text
};

template <typename T> int threeWay(T left, T right)
{
    // Uses only operator<, so two NaNs fail both tests and give 0.
    return left < right ? -1 : right < left ? 1 : 0;
}

// A NaN after every number and equal to another NaN, as PostgreSQL orders them.
int compareFloats(double left, double right)
{
    const bool leftNaN = std::isnan(left), rightNaN = std::isnan(right);
    if (leftNaN || rightNaN)
        return int(leftNaN) - int(rightNaN);
    return threeWay(left, right);
}

// An integer against a floating-point number, exactly: no 64-bit integer is
// turned into a double that rounds it.
int compareIntegerToFloat(qint64 integer, double number)
{
    // 2^63 is exact as a double, and any double at or above it exceeds every qint64; a NaN is
    // placed after every integer, as compareFloats places it after every number.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::isnan(number) || number >= twoTo63)
        return -1;
    // -2^63 itself is not below this bound; it falls through and converts to qint64 exactly.
    if (number < -twoTo63)
        return 1;
    // Any floor value in [-2^63, 2^63) fits a qint64 exactly, so the integer comparison is exact.
    // Example: 3 against 3.5 gives whole 3, a tie, and whole < number returns -1; 3 against 3.0
    // returns 0.
    const double whole = std::floor(number);
    if (const int order = threeWay(integer, qint64(whole)))
        return order;
    return whole < number ? -1 : 0;
}

// The collator ukrainianCollator() gives, opened for its sort keys: the
// locale and the settings QCollator gives its own ICU collator.
UCollator* openUkrainianCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once the status holds a failure, so one check after the loop covers the
    // open and every setting.
    UCollator* collator = ucol_open("uk_UA", &status);
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE}};
    for (const auto& [attribute, value] : settings)
        ucol_setAttribute(collator, attribute, value, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw DbError(QStringLiteral("Українське порівняння текстів недоступне: %1")
                          .arg(QString::fromLatin1(u_errorName(status))));
    }
    return collator;
}

} // namespace

QCollator ukrainianCollator()
{
    QCollator collator{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    // Counting case keeps an upper-case and a lower-case letter apart at the alphabet's own level.
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

int compareUkrainian(const QCollator& collator, QStringView left, QStringView right)
{
    const int order = collator.compare(left, right);
    if (order != 0)
        return order;
    // Texts the alphabet ranks alike still differ: keep equality exact.
    return left.compare(right, Qt::CaseSensitive);
}

// A collator that cannot be opened makes construction throw DbError.
SqlOrder::SqlOrder() : m_collator(openUkrainianCollator()) {}

SqlOrder::~SqlOrder()
{
    // Copying is deleted, so this object alone closes its collator, exactly once.
    ucol_close(m_collator);
}

SqlOrder::Key SqlOrder::key(const QVariant& value)
{
    Key key;
    // A null QVariant gets rank Null whatever its type, so a null integer and a null text compare
    // equal.
    if (value.isNull()) {
        key.rank = Null;
        return key;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // compare() uses the exact `integer` whenever `integral` is set; `number` only holds a
        // double copy of it.
        key.rank = Number;
        key.integral = true;
        key.integer = value.toLongLong();
        key.number = double(key.integer);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        key.rank = Number;
        key.number = value.toDouble();
        break;
    case QMetaType::QDateTime: {
        // The wall-clock time the database holds, whatever the time zone.
        const QDateTime moment = value.toDateTime();
        // The day goes into `integer` and the milliseconds into the day go into `number`, so
        // compare() orders by day and then by time.
        key.rank = Moment;
        key.integer = moment.date().toJulianDay();
        key.number = moment.time().msecsSinceStartOfDay();
        break;
    }
    case QMetaType::QDate:
        // `number` stays 0, so a date ties with midnight of the same day and sorts before any
        // later time that day.
        key.rank = Moment;
        key.integer = value.toDate().toJulianDay();
        break;
    default:
        // Every other type, strings included, is collated through its toString() form.
        key.rank = Text;
        collate(key, value.toString());
        break;
    }
    return key;
}

// Keys are made by the hundred thousand: each is written on the stack and
// kept, with its text, in a block of many, not in allocations of its own.
void SqlOrder::collate(Key& key, const QString& text)
{
    constexpr int headSize = sizeof(Key::head);
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const int length = int(text.size());
    uint8_t onStack[512];
    std::vector<uint8_t> large;
    uint8_t* bytes = onStack;
    // ucol_getSortKey returns the whole key's length even when the buffer is too small, so a
    // longer key is fetched again into a heap buffer of that length.
    int size = ucol_getSortKey(m_collator, units, length, bytes, int(sizeof onStack));
    if (size > int(sizeof onStack)) {
        large.resize(size_t(size));
        bytes = large.data();
        size = ucol_getSortKey(m_collator, units, length, bytes, size);
    }
    // `size` counts the closing NUL, the key's only zero byte.
    key.head = 0;
    for (int i = 0; i < headSize; ++i)
        key.head = key.head << 8 | (i < size ? bytes[i] : 0);
    // The tail holds everything after the head, including the closing NUL that strcmp needs; a key
    // of eight bytes or fewer gets the empty literal.
    key.tail = size > headSize ? keep(bytes + headSize, size_t(size - headSize), 1) : "";
    // The text's UTF-16 units are copied into a block with QChar alignment, so the view outlives
    // the QString passed in.
    key.text = QStringView(reinterpret_cast<const QChar*>(keep(
                               text.constData(), size_t(length) * sizeof(QChar), alignof(QChar))),
                           length);
}

const char* SqlOrder::keep(const void* bytes, size_t size, size_t alignment)
{
    constexpr size_t blockSize = 64 * 1024;
    // The distance to the next multiple of `alignment`. Example: an address ending in 0x1003 with
    // alignment 2 needs 1 byte, and alignment 1 always needs 0.
    const size_t padding = size_t(-reinterpret_cast<std::uintptr_t>(m_blockNext)) % alignment;
    // When a request does not fit, a new block of at least 64 KiB (larger for a larger request) is
    // started, and the old block's leftover space is left unused.
    if (size + padding > m_blockFree) {
        const size_t capacity = std::max(size, blockSize);
        m_blocks.emplace_back(new char[capacity]);
        m_blockNext = m_blocks.back().get();
        m_blockFree = capacity;
    } else {
        m_blockNext += padding;
        m_blockFree -= padding;
    }
    char* kept = m_blockNext;
    if (size > 0)
        std::memcpy(kept, bytes, size);
    m_blockNext += size;
    m_blockFree -= size;
    return kept;
}

int SqlOrder::compare(const Key& left, const Key& right)
{
    if (left.rank != right.rank)
        return threeWay(left.rank, right.rank);
    switch (left.rank) {
    case Number:
        // Two integers compare exactly. A mixed pair goes through compareIntegerToFloat, with the
        // result negated when the integer is on the right.
        if (left.integral && right.integral)
            return threeWay(left.integer, right.integer);
        if (left.integral)
            return compareIntegerToFloat(left.integer, right.number);
        if (right.integral)
            return -compareIntegerToFloat(right.integer, left.number);
        return compareFloats(left.number, right.number);
    case Moment:
        if (const int day = threeWay(left.integer, right.integer))
            return day;
        return threeWay(left.number, right.number);
    case Text:
        // The heads are unsigned, so this comparison follows byte order and settles most pairs.
        if (left.head != right.head)
            return threeWay(left.head, right.head);
        // A key that ends within its head has no tail to compare.
        if ((left.head & 0xFF) != 0)
            if (const int order = std::strcmp(left.tail, right.tail))
                return threeWay(order, 0);
        // Keys equal under collation fall back to UTF-16 order, as compareUkrainian does.
        return left.text.compare(right.text, Qt::CaseSensitive);
    default:
        return 0; // two Nulls
    }
}

bool SqlOrder::isNull(const Key& key)
{
    return key.rank == Null;
}

int SqlOrder::compare(const Key& left, const Key& right, bool descending, bool nullsFirst)
{
    const bool leftNull = isNull(left), rightNull = isNull(right);
    // Nulls are placed before the direction is applied, so descending does not move them. Example:
    // with nullsFirst false and only the left value Null, the result is 1 and the left sorts
    // after.
    if (leftNull != rightNull)
        return leftNull == nullsFirst ? -1 : 1;
    const int order = compare(left, right);
    return descending ? -order : order;
}
