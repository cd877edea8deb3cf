// Statements other programs wrote for a server that reads the dates in
// their texts in the order a "SET DATEFORMAT" before them names.

#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"
#include "platform/db/TableMeta.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"

#include <QRegularExpression>

#include <algorithm>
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

// Where the code after blanks and comments begins.
qsizetype pastBlanksAndComments(const QString& text, qsizetype at)
{
    while (at < text.size()) {
        if (text[at].isSpace()) {
            ++at;
        } else if (QStringView(text).mid(at).startsWith(u"--")) {
            const qsizetype end = text.indexOf(u'\n', at);
            at = end < 0 ? text.size() : end + 1;
        } else if (QStringView(text).mid(at).startsWith(u"/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

// The date-order statements a text begins with, after blanks and comments
// ("SET DATEFORMAT dmy", the order quoted or not): their length, and the
// order the last of them names (empty when there are none).
qsizetype dateOrderStatements(const QString& text, QString& order)
{
    static const QRegularExpression statement(
        QStringLiteral("\\GSET\\s+DATEFORMAT\\s+(?:(\\w+)|'(\\w+)')\\s*;?"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype end = 0;
    for (;;) {
        const qsizetype at = pastBlanksAndComments(text, end);
        const QRegularExpressionMatch m = statement.match(text, at);
        if (!m.hasMatch())
            return end;
        order = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        end = m.capturedEnd();
    }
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
const QRegularExpression& dateShape()
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d{1,4})([./-])(\\d{1,4})\\2(\\d{1,4})"
                       "(?:(?:\\s+|T)(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?"
                       "\\s*([AaPp][Mm])?)?\\s*$"));
    return shape;
}

bool hasDateShape(const QString& text)
{
    return dateShape().match(text).hasMatch();
}

QString isoDate(const QString& text, const Order& order, const QString& orderName)
{
    const QRegularExpressionMatch m = dateShape().match(text);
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

// Which quoted texts of a statement meet a date: compared with a date
// column (=, <>, <, >, BETWEEN, IN), stored into one (SET, INSERT … VALUES),
// or given where a date is expected (CAST … AS a date type, a typed
// literal, the other value of COALESCE and its kin beside a date column).
// Any other text is a text, however it looks: an invoice number "12.10.15".
class DateTexts
{
public:
    DateTexts(const QString& statement, const MetaCatalog& catalog)
        : m_text(statement), m_code(SqlScan::codeOnly(statement)), m_depth(SqlScan::depths(m_code)),
          m_catalog(catalog), m_tables(SqlScan::namedTables(statement))
    {
        readInsert();
    }

    bool meetsDate(const SqlScan::Span& span) const
    {
        const qsizetype window = std::max<qsizetype>(0, span.from - 300);
        const QStringView before = QStringView(m_code).mid(window, span.from - window);
        const QStringView after = QStringView(m_code).mid(span.to, 300);
        static const QString name = QStringLiteral("((?:[A-Za-z_]\\w*\\s*\\.\\s*)*[A-Za-z_]\\w*)");
        static const QString comparison = QStringLiteral("(?:=|<>|!=|<=|>=|<|>)");
        static const QRegularExpression nameBefore(name + QStringLiteral("\\s*") + comparison +
                                                   QStringLiteral("\\s*$"));
        static const QRegularExpression nameAfter(QStringLiteral("^\\s*") + comparison +
                                                  QStringLiteral("\\s*") + name +
                                                  QStringLiteral("(?!\\s*[(\\w.])"));
        static const QRegularExpression between(
            name + QStringLiteral("\\s+(?:NOT\\s+)?BETWEEN\\s+(?:\\S*\\s*AND\\s*)?$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression castAfter(
            QStringLiteral("^\\s*(?:AS|::)\\s*(?:DATE|DATETIME|DATETIME2|SMALLDATETIME|"
                           "TIMESTAMP)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression typed(QStringLiteral("\\b(?:DATE|TIMESTAMP)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = nameBefore.match(before);
        if (m.hasMatch() && isDateColumn(m.captured(1)))
            return true;
        m = nameAfter.match(after);
        if (m.hasMatch() && isDateColumn(m.captured(1)))
            return true;
        m = between.match(before);
        if (m.hasMatch() && isDateColumn(m.captured(1)))
            return true;
        if (castAfter.match(after).hasMatch() || typed.match(before).hasMatch())
            return true;
        return inList(span);
    }

private:
    // A plain name that reads a date column of the statement's tables (each
    // table that may hold a column of that name holds it as a date).
    bool isDateColumn(const QString& name) const
    {
        const QStringList parts = SqlScan::nameParts(name);
        if (parts.isEmpty())
            return false;
        const QString qualifier = parts.size() > 1 ? parts[parts.size() - 2] : QString();
        bool found = false;
        for (const SqlScan::NamedTable& named : m_tables) {
            if (!qualifier.isEmpty() && named.alias.compare(qualifier, Qt::CaseInsensitive) != 0 &&
                named.table.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            const TableMeta* table = named.table.isEmpty() ? nullptr : m_catalog.table(named.table);
            const ColumnMeta* column = table ? table->column(parts.constLast()) : nullptr;
            if (!column)
                continue;
            if (column->type != ColumnType::DateTime)
                return false;
            found = true;
        }
        return found;
    }

    // The items of the parenthesis a position stands in, at that depth:
    // where the parenthesis opens and each item's range.
    struct Items
    {
        qsizetype open = -1;
        QList<std::pair<qsizetype, qsizetype>> ranges;
    };
    Items itemsAround(qsizetype at) const
    {
        Items items;
        const int level = m_depth[at];
        if (level == 0)
            return items;
        for (qsizetype i = at - 1; i >= 0; --i)
            if (m_code[i] == u'(' && m_depth[i] == level - 1) {
                items.open = i;
                break;
            }
        if (items.open < 0)
            return items;
        qsizetype begin = items.open + 1;
        for (qsizetype i = begin; i <= m_code.size(); ++i) {
            const bool closes = i == m_code.size() || m_depth[i] < level;
            if (closes || (m_depth[i] == level && m_code[i] == u',')) {
                items.ranges.append({begin, i});
                begin = i + 1;
                if (closes)
                    break;
            }
        }
        return items;
    }

    // A quoted text that is a whole item of a list: of IN, of the values of
    // an INSERT, or of COALESCE and its kin.
    bool inList(const SqlScan::Span& span) const
    {
        const Items items = itemsAround(span.from);
        if (items.open < 0)
            return false;
        qsizetype index = -1;
        for (qsizetype i = 0; i < items.ranges.size(); ++i) {
            const auto [begin, end] = items.ranges[i];
            if (begin <= span.from && span.to <= end) {
                if (!m_text.mid(begin, span.from - begin).trimmed().isEmpty() ||
                    !m_code.mid(span.to, end - span.to).trimmed().isEmpty())
                    return false; // part of an expression
                index = i;
            }
        }
        if (index < 0)
            return false;
        const qsizetype window = std::max<qsizetype>(0, items.open - 300);
        const QStringView before = QStringView(m_code).mid(window, items.open - window);
        static const QRegularExpression in(
            QStringLiteral("((?:[A-Za-z_]\\w*\\s*\\.\\s*)*[A-Za-z_]\\w*)\\s+(?:NOT\\s+)?IN\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression alike(
            QStringLiteral("\\b(?:COALESCE|ISNULL|IFNULL|NULLIF|GREATEST|LEAST)\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = in.match(before);
        if (m.hasMatch())
            return isDateColumn(m.captured(1));
        if (alike.match(before).hasMatch()) {
            for (const auto& [begin, end] : items.ranges)
                if (isDateColumn(m_text.mid(begin, end - begin).trimmed()))
                    return true;
            return false;
        }
        if (m_valuesAt < 0 || items.open < m_valuesAt || m_depth[items.open] != 0)
            return false;
        const TableMeta* table = m_catalog.table(m_insertTable);
        if (!table)
            return false;
        QStringList columns = m_insertColumns;
        if (columns.isEmpty()) {
            // No list: the table's columns in order; a server of another
            // program leaves its identity column out.
            const bool withoutIdentity = items.ranges.size() < table->columns.size();
            for (const ColumnMeta& column : table->columns)
                if (!withoutIdentity || column.key != KeyKind::Identity)
                    columns.append(column.name);
        }
        const ColumnMeta* column = table->column(columns.value(index));
        return column && column->type == ColumnType::DateTime;
    }

    // The table and columns of "INSERT INTO t (columns) VALUES".
    void readInsert()
    {
        static const QRegularExpression insert(
            QStringLiteral("^\\s*INSERT\\s+INTO\\s+((?:\\w+\\s*\\.\\s*)*\\w+)\\s*(\\([^()]*\\))?"
                           "\\s*VALUES\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = insert.match(m_code);
        if (!m.hasMatch())
            return;
        const QStringList parts = SqlScan::nameParts(m.captured(1));
        m_insertTable = parts.isEmpty() ? QString() : parts.constLast();
        if (m.capturedLength(2) > 0) {
            const QString list = m_text.mid(m.capturedStart(2) + 1, m.capturedLength(2) - 2);
            for (const QString& item : list.split(u',')) {
                const QStringList names = SqlScan::nameParts(item);
                m_insertColumns.append(names.isEmpty() ? QString() : names.constLast());
            }
        }
        m_valuesAt = m.capturedEnd();
    }

    const QString m_text;
    const QString m_code;
    const QList<int> m_depth;
    const MetaCatalog& m_catalog;
    const QList<SqlScan::NamedTable> m_tables;
    QString m_insertTable;
    QStringList m_insertColumns;
    qsizetype m_valuesAt = -1;
};

} // namespace

QString SqlDialect::withoutDateOrder(const QString& text, const MetaCatalog* catalog)
{
    // Most statements begin otherwise: known without a pattern.
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    if (first == text.size())
        return {};
    const QChar opening = text[first].toUpper();
    if (opening != u'S' && opening != u'-' && opening != u'/')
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
    if (SqlScan::codeOnly(rest).trimmed().isEmpty())
        return {};
    const QList<SqlScan::Span> quoted = SqlScan::quotedTexts(rest);
    std::optional<DateTexts> dates;
    for (auto span = quoted.crbegin(); span != quoted.crend(); ++span) {
        const qsizetype inner = span->from + 1, size = span->to - 1 - inner;
        if (size <= 0 || rest[span->to - 1] != u'\'' || !hasDateShape(rest.mid(inner, size)))
            continue; // empty, a quote that never closes, or no date to read
        if (catalog) {
            if (!dates)
                dates.emplace(rest, *catalog);
            if (!dates->meetsDate(*span))
                continue;
        }
        const QString iso = isoDate(rest.mid(inner, size), *order, orderName);
        if (!iso.isEmpty())
            rest.replace(inner, size, iso);
    }
    return rest;
}
