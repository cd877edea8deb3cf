#include "platform/db/SqlOrder.h"

#include <QDateTime>

#include <cmath>

namespace {

enum Rank
{
    Null,
    Number,
    Moment,
    Text
};

template <typename T> int threeWay(T left, T right)
{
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
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::isnan(number) || number >= twoTo63)
        return -1;
    if (number < -twoTo63)
        return 1;
    const double whole = std::floor(number);
    if (const int order = threeWay(integer, qint64(whole)))
        return order;
    return whole < number ? -1 : 0;
}

} // namespace

QCollator ukrainianCollator()
{
    QCollator collator{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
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

SqlOrder::Key SqlOrder::key(const QVariant& value) const
{
    Key key;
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
        key.rank = Moment;
        key.integer = moment.date().toJulianDay();
        key.number = moment.time().msecsSinceStartOfDay();
        break;
    }
    case QMetaType::QDate:
        key.rank = Moment;
        key.integer = value.toDate().toJulianDay();
        break;
    default:
        key.rank = Text;
        key.text = value.toString();
        key.collation = m_collator.sortKey(key.text);
        break;
    }
    return key;
}

int SqlOrder::compare(const Key& left, const Key& right)
{
    if (left.rank != right.rank)
        return threeWay(left.rank, right.rank);
    switch (left.rank) {
    case Number:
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
        if (const int order = left.collation->compare(*right.collation))
            return order;
        return QStringView(left.text).compare(right.text, Qt::CaseSensitive);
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
    if (leftNull != rightNull)
        return leftNull == nullsFirst ? -1 : 1;
    const int order = compare(left, right);
    return descending ? -order : order;
}
