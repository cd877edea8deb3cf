/*
 * Implements the script's operator rules on QVariant values. kindOf classifies each value, and
 * arithmetic, compare, negate and the rest branch on those kinds, after harmonise has brought a
 * string beside a number or date to that kind. Null propagates: arithmetic and unary operators
 * return Null, and comparisons return false. Dates are handled as fractional day counts from a
 * fixed UTC origin. Type errors, failed conversions and division by zero throw ValueError.
 */
#include "platform/script/Values.h"

#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace script::values {

namespace {

// Day counts are taken on the wall-clock date and time (as UTC), so that a
// daylight-saving change does not shift them; a date-time they give back is
// such a wall-clock value too, as stored ones are (a local one would be no
// date on a midnight a clock change skipped).
const QDateTime& dayZero()
{
    // Built once on first use. Its date() is also the origin for adding whole days to a QDate.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return zero;
}

double toDayCount(const QVariant& value)
{
    const QDateTime moment = value.typeId() == QMetaType::QDate ? WallClock::of(value.toDate())
                                                                : WallClock::of(value.toDateTime());
    // Milliseconds are divided by a day's 86400000, so noon one day after the origin gives 1.5.
    return double(dayZero().msecsTo(moment)) / 86400000.0;
}

// Turns a day count back into a date. The negated range test also rejects NaN, since any
// comparison with NaN is false.
QVariant fromDayCount(double days, bool keepDate)
{
    // About 1 AD to 9999 AD, as the day count of Pascal dates allows.
    if (!(days >= -693593.0 && days < 2958466.0))
        throw ValueError{QStringLiteral("Дата поза допустимим діапазоном")};
    // A whole count with keepDate gives a QDate. Any other count gives a date-time rounded to the
    // nearest millisecond, so 2.25 is the origin plus two days and six hours.
    if (keepDate && days == std::floor(days))
        return dayZero().date().addDays(qint64(days));
    return dayZero().addMSecs(qint64(std::llround(days * 86400000.0)));
}

// Names both operand kinds through typeName, such as Integer and String.
[[noreturn]] void mismatch(const QVariant& left, const QVariant& right)
{
    throw ValueError{
        QStringLiteral("Несумісні типи: %1 і %2").arg(typeName(left), typeName(right))};
}

[[noreturn]] void badOperand(const QVariant& value)
{
    throw ValueError{QStringLiteral("Неприпустимий тип операнда: %1").arg(typeName(value))};
}

[[noreturn]] void divisionByZero()
{
    throw ValueError{QStringLiteral("Ділення на нуль")};
}

// A string read as a number where arithmetic or a comparison needs one.
QVariant stringToNumber(const QString& text)
{
    // Tries a 64-bit integer on the trimmed text first, so "42" stays an Integer, then tries a
    // float. When both fail it throws DelphiFormat's error text for the string.
    qint64 integer = 0;
    if (DelphiFormat::tryStrToInt64(text.trimmed(), integer))
        return qlonglong(integer);
    double real = 0;
    if (DelphiFormat::tryStrToFloat(text, real))
        return real;
    throw ValueError{DelphiFormat::floatErrorText(text)};
}

QVariant stringToDate(const QString& text)
{
    QDate date;
    if (DelphiFormat::tryStrToDate(text, date))
        return date;
    throw ValueError{DelphiFormat::dateErrorText(text)};
}

bool isNumber(Kind kind)
{
    return kind == Kind::Integer || kind == Kind::Float;
}

// Brings a string beside a number or a date to the other side's kind.
void harmonise(QVariant& left, QVariant& right)
{
    // At most one side changes, and only for a string against a number or a string against a date.
    // Two strings, or a string beside a boolean, stay as they are.
    const Kind l = kindOf(left);
    const Kind r = kindOf(right);
    if (l == Kind::String && isNumber(r))
        left = stringToNumber(left.toString());
    else if (r == Kind::String && isNumber(l))
        right = stringToNumber(right.toString());
    else if (l == Kind::String && r == Kind::Date)
        left = stringToDate(left.toString());
    else if (r == Kind::String && l == Kind::Date)
        right = stringToDate(right.toString());
}

QVariant integerArithmetic(Operator op, qint64 a, qint64 b)
{
    qint64 result = 0;
    bool overflow = false;
    switch (op) {
    case Operator::Add:
        // Add, subtract and multiply report overflow instead of wrapping. The result then falls
        // back to double arithmetic on the operands, so the 64-bit maximum plus 1 becomes a Float.
        overflow = __builtin_add_overflow(a, b, &result);
        break;
    case Operator::Subtract:
        overflow = __builtin_sub_overflow(a, b, &result);
        break;
    case Operator::Multiply:
        overflow = __builtin_mul_overflow(a, b, &result);
        break;
    case Operator::IntDivide:
    case Operator::Modulo:
        if (b == 0)
            divisionByZero();
        // The 64-bit minimum divided by -1 cannot be held in 64 bits, so div returns its positive
        // value as a double and mod returns 0.
        if (a == std::numeric_limits<qint64>::min() && b == -1)
            return op == Operator::Modulo ? QVariant(qlonglong(0)) : QVariant(-double(a));
        // C++ division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
        return qlonglong(op == Operator::IntDivide ? a / b : a % b);
    default:
        break;
    }
    if (overflow) {
        const double x = double(a);
        const double y = double(b);
        return op == Operator::Add ? x + y : op == Operator::Subtract ? x - y : x * y;
    }
    return qlonglong(result);
}

QVariant floatArithmetic(Operator op, double a, double b)
{
    switch (op) {
    case Operator::Add:
        return a + b;
    case Operator::Subtract:
        return a - b;
    case Operator::Multiply:
        return a * b;
    default:
        // Divide lands in the default branch. A zero divisor throws rather than giving an
        // infinity.
        if (b == 0)
            divisionByZero();
        return a / b;
    }
}

// date ± days, and date - date in days.
QVariant dateArithmetic(Operator op, const QVariant& left, const QVariant& right)
{
    const Kind l = kindOf(left);
    const Kind r = kindOf(right);
    // Two dates subtract to a Float day count, so noon minus midnight of the same day gives 0.5.
    if (op == Operator::Subtract && l == Kind::Date && r == Kind::Date)
        return toDayCount(left) - toDayCount(right);
    const bool addable = op == Operator::Add &&
                         ((l == Kind::Date && isNumber(r)) || (isNumber(l) && r == Kind::Date));
    // A number minus a date is not allowed and falls through to mismatch.
    const bool subtractable = op == Operator::Subtract && l == Kind::Date && isNumber(r);
    if (!addable && !subtractable)
        mismatch(left, right);
    const QVariant& date = l == Kind::Date ? left : right;
    const double days = (l == Kind::Date ? right : left).toDouble();
    const double result = toDayCount(date) + (subtractable ? -days : days);
    // The result stays a QDate only when the date operand was one and the sum is whole. A QDate
    // plus 1 is the next QDate, while a QDate plus 0.5 is a date-time at noon.
    return fromDayCount(result, date.typeId() == QMetaType::QDate);
}

int compareOrdered(const QVariant& left, const QVariant& right, Qt::CaseSensitivity cs)
{
    const auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const Kind l = kindOf(left);
    const Kind r = kindOf(right);
    // Two integers compare as 64-bit values, which keeps the precision a double would lose above
    // 2^53.
    if (l == Kind::Integer && r == Kind::Integer)
        return order(left.toLongLong(), right.toLongLong());
    if (isNumber(l) && isNumber(r))
        return order(left.toDouble(), right.toDouble());
    if (l == Kind::String && r == Kind::String)
        return QString::compare(left.toString(), right.toString(), cs);
    // false orders before true.
    if (l == Kind::Boolean && r == Kind::Boolean)
        return order(left.toBool(), right.toBool());
    // A date against a number compares day counts, so the number reads as days from the origin.
    if ((l == Kind::Date || isNumber(l)) && (r == Kind::Date || isNumber(r)))
        return order(l == Kind::Date ? toDayCount(left) : left.toDouble(),
                     r == Kind::Date ? toDayCount(right) : right.toDouble());
    mismatch(left, right);
}

} // namespace

bool isNull(const QVariant& value)
{
    return kindOf(value) == Kind::Null;
}

// An invalid date counts as Null, as an empty date field does.
Kind kindOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::ULongLong:
        // An unsigned 64-bit value above the signed maximum is classed Float, since toLongLong
        // could not hold it.
        return value.toULongLong() > qulonglong(std::numeric_limits<qint64>::max()) ? Kind::Float
                                                                                    : Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
        return Kind::String;
    case QMetaType::QDate:
        return value.toDate().isValid() ? Kind::Date : Kind::Null;
    case QMetaType::QDateTime: // a local one a clock change skipped still has its date
        return value.toDateTime().date().isValid() ? Kind::Date : Kind::Null;
    default:
        return Kind::Other;
    }
}

QString typeName(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Float:
        return QStringLiteral("Double");
    case Kind::String:
        return QStringLiteral("String");
    case Kind::Date:
        return QStringLiteral("TDateTime");
    case Kind::Other:
        break;
    }
    // Any other kind shows Qt's own name for the stored type.
    return QString::fromLatin1(value.typeName());
}

QVariant arithmetic(Operator op, const QVariant& leftValue, const QVariant& rightValue)
{
    if (isNull(leftValue) || isNull(rightValue))
        return {};
    QVariant left = leftValue;
    QVariant right = rightValue;
    // Two strings are joined before harmonise, so '1' + '2' is '12', while '1' + 2 is 3.
    if (op == Operator::Add && kindOf(left) == Kind::String && kindOf(right) == Kind::String)
        return left.toString() + right.toString();
    harmonise(left, right);
    const Kind l = kindOf(left);
    const Kind r = kindOf(right);
    if (l == Kind::Date || r == Kind::Date)
        return dateArithmetic(op, left, right);
    // Errors name the original operands, not the converted ones.
    if (!isNumber(l) || !isNumber(r))
        mismatch(leftValue, rightValue);
    const bool integerOnly = op == Operator::IntDivide || op == Operator::Modulo;
    // Divide never takes the integer path, so 7 / 2 is 3.5. div and mod need two integers and
    // otherwise fail.
    if (l == Kind::Integer && r == Kind::Integer && op != Operator::Divide)
        return integerArithmetic(op, left.toLongLong(), right.toLongLong());
    if (integerOnly)
        mismatch(leftValue, rightValue);
    return floatArithmetic(op, left.toDouble(), right.toDouble());
}

QVariant negate(const QVariant& value)
{
    QVariant operand = value;
    // A string is read as a number first, so -'5' is -5. A failed read throws.
    if (kindOf(operand) == Kind::String)
        operand = stringToNumber(operand.toString());
    switch (kindOf(operand)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        // Going through integerArithmetic turns negating the 64-bit minimum into a Float instead
        // of an overflow.
        return integerArithmetic(Operator::Subtract, 0, operand.toLongLong());
    case Kind::Float:
        return -operand.toDouble();
    default:
        badOperand(value);
    }
}

QVariant logicalNot(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return !value.toBool();
    case Kind::Integer:
        // On an integer, 'not' is the bitwise complement, so 5 gives -6. Strings are not converted
        // here.
        return qlonglong(~value.toLongLong());
    default:
        badOperand(value);
    }
}

QVariant bitwise(Operator op, const QVariant& left, const QVariant& right)
{
    if (isNull(left) || isNull(right))
        return {};
    if (kindOf(left) != Kind::Integer || kindOf(right) != Kind::Integer)
        mismatch(left, right);
    const qlonglong a = left.toLongLong();
    const qlonglong b = right.toLongLong();
    // Any operator other than And gives the bitwise or.
    return qlonglong(op == Operator::And ? (a & b) : (a | b));
}

bool compare(Operator op, const QVariant& leftValue, const QVariant& rightValue,
             Qt::CaseSensitivity caseSensitivity)
{
    // Null on either side makes every comparison false, NotEqual included.
    if (isNull(leftValue) || isNull(rightValue))
        return false;
    QVariant left = leftValue;
    QVariant right = rightValue;
    harmonise(left, right);
    const int order = compareOrdered(left, right, caseSensitivity);
    switch (op) {
    case Operator::Equal:
        return order == 0;
    case Operator::NotEqual:
        return order != 0;
    case Operator::Less:
        return order < 0;
    case Operator::Greater:
        return order > 0;
    case Operator::LessEqual:
        return order <= 0;
    default:
        // The default branch covers GreaterEqual and any other operator.
        return order >= 0;
    }
}

QVariant toLogical(const QVariant& value)
{
    const Kind kind = kindOf(value);
    if (kind == Kind::Null)
        return {};
    // Only a Boolean passes, and Null stays Null for the caller.
    if (kind != Kind::Boolean)
        badOperand(value);
    return value.toBool();
}

QDateTime toDateTime(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Date:
        return value.typeId() == QMetaType::QDate ? WallClock::of(value.toDate())
                                                  : WallClock::of(value.toDateTime());
    case Kind::String:
        // A string is trimmed and read as a date only, with no time part.
        return WallClock::of(stringToDate(value.toString().trimmed()).toDate());
    case Kind::Integer:
    case Kind::Float:
        // A number is taken as a day count and always gives a date-time, since keepDate is false.
        return fromDayCount(value.toDouble(), false).toDateTime();
    default:
        badOperand(value);
    }
}

QString toText(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Float:
        return DelphiFormat::floatToStr(value.toDouble());
    case Kind::Date:
        if (value.typeId() == QMetaType::QDate)
            return DelphiFormat::dateToStr(value.toDate());
        return DelphiFormat::dateTimeToStr(value.toDateTime());
    default:
        // Integers, strings and other kinds fall back on QVariant::toString.
        return value.toString();
    }
}

} // namespace script::values
