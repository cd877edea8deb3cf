// Statements other programs wrote for a server that reads the dates in
// their texts in the order a "SET DATEFORMAT" before them names.

#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Where the day, the month and the year stand among a date's three numbers.
struct Order
{
    int day, month, year;
};

// The orders a date-order statement may name.
std::optional<Order> orderNamed(const QString& name)
{
    const QString order = name.toLower();
    if (order.size() != 3 || !order.contains(u'd') || !order.contains(u'm') ||
        !order.contains(u'y'))
        return std::nullopt;
    return Order{int(order.indexOf(u'd')), int(order.indexOf(u'm')), int(order.indexOf(u'y'))};
}

// The date-order statements a text begins with: their length, and the order
// the last of them names (empty when there are none).
qsizetype dateOrderStatements(const QString& text, QString& order)
{
    static const QRegularExpression statement(
        QStringLiteral("\\G\\s*SET\\s+DATEFORMAT\\s+(\\w+)\\s*;?"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    for (QRegularExpressionMatch m = statement.match(text); m.hasMatch();
         m = statement.match(text, at)) {
        order = m.captured(1);
        at = m.capturedEnd();
        if (m.capturedLength() == 0)
            break;
    }
    return at;
}

// A year of two digits is one of the hundred the workstation reads such years in.
int yearOf(const QString& digits)
{
    const int year = digits.toInt();
    return digits.size() <= 2 ? DelphiFormat::fullYear(year) : year;
}

[[noreturn]] void refuseDate(const QString& text, const QString& order)
{
    throw DbError(QStringLiteral("У тексті запиту '%1' не є датою: за порядком %2 (d день, m "
                                 "місяць, y рік) такого дня немає.")
                      .arg(text, order));
}

// The ISO text of a quoted text that is a date, or a date and time, written
// in the order (or year first, as ISO writes it); empty when it is no date
// of that shape. A text of the order's shape that names no day is refused.
QString isoDate(const QString& text, const Order& order, const QString& orderName)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d{1,4})([./-])(\\d{1,4})\\2(\\d{1,4})"
                       "(?:(?:\\s+|T)(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?"
                       "\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return {};
    const QString numbers[3] = {m.captured(1), m.captured(3), m.captured(4)};
    const auto isYear = [](const QString& digits) {
        return digits.size() == 2 || digits.size() == 4;
    };
    Order read = order;
    if (numbers[0].size() == 4 && order.year != 0)
        read = Order{2, 1, 0}; // written year first: ISO's order whatever the statement's
    if (!isYear(numbers[read.year]) || numbers[read.day].size() > 2 ||
        numbers[read.month].size() > 2)
        return {};
    const QDate date(yearOf(numbers[read.year]), numbers[read.month].toInt(),
                     numbers[read.day].toInt());
    int hour = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int minute = m.captured(6).toInt(), second = m.captured(7).toInt();
    const QString fraction = m.captured(8);
    const int msecs = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QString half = m.captured(9).toUpper();
    bool clockValid = true;
    if (!half.isEmpty()) {
        clockValid = hour >= 1 && hour <= 12;
        hour = hour % 12 + (half == u"PM" ? 12 : 0);
    }
    const QTime time(hour, minute, second, msecs);
    if (!date.isValid() || !clockValid || !time.isValid())
        refuseDate(text, orderName);
    const QDateTime moment = WallClock::of(date, time);
    return msecs == 0 ? SqlDialect::isoDateTimeText(moment)
                      : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

QString SqlDialect::withoutDateOrder(const QString& text)
{
    // Most statements begin otherwise: known without a pattern.
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    if (first == text.size())
        return {};
    if (text[first].toUpper() != u'S')
        return text;
    QString orderName;
    const qsizetype prefix = dateOrderStatements(text, orderName);
    if (orderName.isEmpty())
        return text;
    const std::optional<Order> order = orderNamed(orderName);
    if (!order)
        throw DbError(QStringLiteral("Порядок дати '%1' у тексті запиту невідомий: відомі dmy, "
                                     "mdy, ymd, ydm, myd і dym.")
                          .arg(orderName));
    QString rest = text.mid(prefix);
    if (rest.trimmed().isEmpty())
        return {};
    const QList<SqlScan::Span> quoted = SqlScan::quotedTexts(rest);
    for (auto span = quoted.crbegin(); span != quoted.crend(); ++span) {
        const qsizetype inner = span->from + 1, size = span->to - 1 - inner;
        if (size <= 0 || rest[span->to - 1] != u'\'')
            continue; // empty, or a quote that never closes
        const QString iso = isoDate(rest.mid(inner, size), *order, orderName);
        if (!iso.isEmpty())
            rest.replace(inner, size, iso);
    }
    return rest;
}
