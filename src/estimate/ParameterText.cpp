/*
 * Turns a parameter's stored number into the text a user sees and back, and gathers the choices
 * offered while editing it. The format code picks the mapping: yes/no words, Roman numerals,
 * scales written 1:N, percents or plain numbers. A catalogue list line starting with the number
 * overrides the formatted text. parameterHelp reads the catalogue section behind a parameter to
 * build its description and offers from table columns, notes, categories or fixed series, and a
 * non-empty ListParam, applied last, replaces them all. Numbers are written and read through
 * DelphiFormat, in the workstation's format.
 */
#include "estimate/ParameterText.h"

#include "common/TextParsing.h"
#include "estimate/SqlValues.h"
#include "platform/db/Connection.h"
#include "platform/text/DelphiFormat.h"

#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace estimate::parameters {

namespace {

QString number(double value)
{
    return DelphiFormat::floatToStr(value);
}

// The part of a typed text a format reads: up to the first blank.
QString firstWord(const QString& text)
{
    // Only the first word is read, so "500 m" reads as "500", and surrounding blanks are dropped.
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    return blank < 0 ? trimmed : trimmed.left(blank);
}

double roundHalfEven(double value, int decimals)
{
    // Example with decimals 1: 2.25 scales to 22.5, nearbyint under the default mode gives 22, and
    // the result is 2.2.
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale; // the default rounding mode: half to even
}

QStringList series(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

bool isComputedFormat(OptInt format)
{
    // For formats 17 to 19, storedValue ignores typed text and keeps the current value.
    return format && *format >= 17 && *format <= 19;
}

QString valueText(OptInt format, OptReal value, const QString& listParam)
{
    // No value gives an empty text, whatever the format.
    if (!value)
        return {};
    const double v = *value;
    QString text;
    switch (format.value_or(0)) {
    case 2:
        // Only exactly 1 shows так. Any other value, such as 0 or 2, shows ні.
        text = v == 1 ? QStringLiteral("так") : QStringLiteral("ні");
        break;
    case 4:
        text = IntToRoman(int(v));
        break;
    case 6:
        // Only whole values from 1 to 4 become Roman numerals. A value of 2.5 or 5 stays a plain
        // number.
        text = v >= 1 && v <= 4 && v == std::trunc(v) ? IntToRoman(int(v)) : number(v);
        break;
    case 7:
        text = QStringLiteral("1:") + number(v);
        break;
    case 8:
    case 9:
    case 10:
    case 13:
        // The value is rounded to four decimals before writing: 0.123456 shows as 0.1235.
        text = number(std::round(v * 10000) / 10000);
        break;
    case 16:
        text = number(v) + u'%';
        break;
    default:
        text = number(v);
    }
    // The list lookup uses the plain number, not the formatted text. With lines "1 - first" and "2
    // - second", a value of 2 shows "2 - second" whatever its format.
    const QString asNumber = number(v);
    for (const QString& line : listLines(listParam))
        if (line.startsWith(asNumber))
            return line;
    return text;
}

QString coefficientText(OptReal value)
{
    return value ? number(*value) : QString();
}

OptReal storedValue(OptInt format, const QString& text, OptReal current)
{
    if (isComputedFormat(format))
        return current;
    const QString word = firstWord(text);
    // Blank input clears the value.
    if (word.isEmpty())
        return std::nullopt;
    switch (format.value_or(0)) {
    case 1:
    case 14:
    case 15:
        return TxtToInt(word);
    case 2:
        // The comparison ignores case. Any word other than так stores 0.
        return word.toLower() == QStringLiteral("так") ? 1 : 0;
    case 4:
    case 6:
        return RomanToInt(word);
    case 5:
    case 7:
        return IntAfterColon(word);
    default:
        return TxtToFloat(word, 0);
    }
}

OptReal storedCoefficient(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return TxtToFloat(text, 0);
}

QStringList formatOffers(OptInt format)
{
    switch (format.value_or(0)) {
    case 2:
        return series({"так", "ні"});
    case 5:
        return series({"1:500", "1:1000", "1:2000", "1:5000", "1:10000", "1:25000", "1:50000",
                       "1:100000", "1:200000", "1:300000"});
    case 6:
        return series({"I", "II", "III", "IV"});
    case 7:
        return series({"1:1000", "1:2000", "1:3000", "1:4000"});
    case 14:
        return series({"1", "2", "3", "4", "5"});
    case 15:
        return series({"4", "5", "6", "7", "8", "9"});
    case 16:
        return series(
            {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"});
    default:
        return {};
    }
}

QStringList listLines(const QString& listParam)
{
    QStringList lines;
    // Splits on any run of CR and LF characters, so both CRLF and LF line ends work. Blank lines
    // are dropped and each kept line is trimmed.
    for (const QString& line : listParam.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

QStringList priceOffers(double sumFull)
{
    // Six rounded prices. For 1234.567 they are 1234, 1230, 1200, 1235, 1234.6 and 1234.57, each
    // written with two decimals.
    const double values[] = {
        std::trunc(sumFull),       std::trunc(sumFull / 10) * 10, std::trunc(sumFull / 100) * 100,
        roundHalfEven(sumFull, 0), roundHalfEven(sumFull, 1),     roundHalfEven(sumFull, 2)};
    QStringList offers;
    for (double value : values)
        offers.append(DelphiFormat::formatFloat(QStringLiteral("0.00"), value));
    return offers;
}

// --- reading the catalogue --------------------------------------------------------------

QList<ParameterRow> sectionParameters(Connection& connection, Key section)
{
    // Lists only rows whose ID_TypeKof is empty, 0 or 1. The join with TypeParameter supplies the
    // kind's name and its ID_TypeValue, which becomes the row's format.
    QList<ParameterRow> rows = sql::readAll(
        connection.query(
            QStringLiteral("Select P.ID_CostParam, P.ID_TypeParameter, T.Name, T.ID_TypeValue, "
                           "P.Number, P.Name, P.PValue, P.ID_TypeKof, P.ID_ServiceList "
                           "From CostParam P, TypeParameter T "
                           "Where P.ID_TypeParameter = T.ID_TypeParameter And P.ID_CostLnk = ? "
                           "And (P.ID_TypeKof Is Null Or P.ID_TypeKof In (0, 1))"),
            {section}),
        [](sql::RowReader& r) {
            ParameterRow row;
            row.id = r.id();
            row.kind = r.key();
            row.kindName = r.text();
            row.format = r.integer();
            row.number = r.integer();
            row.name = r.text();
            row.value = r.real();
            row.typeKof = r.integer();
            row.serviceList = r.key();
            return row;
        });
    sql::sortByNumber(rows);
    return rows;
}

namespace {

// The section parameter of a kind in a catalogue section: its table column and list.
struct SectionParam
{
    bool found = false;
    OptInt column;
    QString list;
};

SectionParam sectionParam(Connection& connection, OptKey serviceList, OptKey kind)
{
    SectionParam param;
    // With no catalogue section or no kind, found stays false, the column stays empty and the list
    // stays empty.
    if (!serviceList || !kind)
        return param;
    QSqlQuery q = connection.query(
        QStringLiteral("Select ID_TypeValue, ListParam From ServiceParam Where ID_ServiceList = ? "
                       "And ID_TypeParameter = ? Order By Number, ID_ServiceParam"),
        {*serviceList, *kind});
    // Only the first row, by Number and then key, counts.
    if (q.next()) {
        param.found = true;
        param.column = sql::integer(q.value(0));
        param.list = sql::text(q.value(1));
    }
    return param;
}

QString noteName(Connection& connection, Key serviceList, Key kind, const char* kindColumn)
{
    QSqlQuery q = connection.query(
        QStringLiteral("Select Name From ServiceNote Where ID_ServiceList = ? And %1 = ? "
                       "Order By Number, ID_ServiceNote")
            .arg(QLatin1String(kindColumn)),
        {serviceList, kind});
    // Returns an empty text when no note matches.
    return q.next() ? sql::text(q.value(0)) : QString();
}

// Values of a query of two columns: only a result of more than one row
// offers anything, each row its second column when both have text, else its first.
QStringList pickList(QSqlQuery query)
{
    QList<QPair<QString, QString>> rows;
    while (query.next()) {
        auto text = [&](int column) {
            const QVariant v = query.value(column);
            if (v.isNull())
                return QString();
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            // Numeric database values are written in the workstation format. Text columns stay as
            // stored, even when they hold digits.
            return isNumber && v.typeId() != QMetaType::QString ? number(d) : v.toString();
        };
        rows.append({text(0), text(1)});
    }
    QStringList offers;
    // A result of one row or none offers nothing.
    if (rows.size() < 2)
        return offers;
    for (const auto& [first, second] : rows) {
        if (!first.isEmpty() && !second.isEmpty())
            offers.append(second);
        else if (!first.isEmpty())
            offers.append(first);
    }
    return offers;
}

QStringList tableOffers(Connection& connection, Key serviceList, OptInt column)
{
    // Maps a column code taken from ServiceParam to the ServiceTbl columns to select and to group
    // by. Code 2 selects Parameter3 with Parameter4 as its text, and the other codes select one
    // column with Null as the second.
    static const QHash<int, QPair<const char*, const char*>> columns{
        {9, {"Parameter1, Null", "Parameter1"}},
        {1, {"Parameter2, Null", "Parameter2"}},
        {2, {"Parameter3, Parameter4", "Parameter3, Parameter4"}},
        {3, {"Parameter4, Null", "Parameter4"}},
        {7, {"Parameter5, Null", "Parameter5"}},
        {8, {"Parameter6, Null", "Parameter6"}}};
    if (!column || !columns.contains(*column))
        return {};
    const auto [select, grouping] = columns.value(*column);
    // Grouping folds repeated values, so each distinct value is offered once, sorted by the
    // grouped columns.
    return pickList(connection.query(
        QStringLiteral("Select %1, ID_ServiceList From ServiceTbl Where ID_ServiceList = ? "
                       "Group by ID_ServiceList, %2 Order By %2")
            .arg(QLatin1String(select), QLatin1String(grouping)),
        {serviceList}));
}

// The categories of a catalogue section, or of the section it refers to
// (at most three references on).
QStringList categoryOffers(Connection& connection, Key serviceList)
{
    QVariant section = serviceList;
    // Makes up to four lookups: the section itself, then at most three references through
    // ID_ServiceLnk. A null or non-positive reference ends the walk.
    for (int step = 0; step <= 3 && !section.isNull(); ++step) {
        QStringList names;
        QSqlQuery q = connection.query(QStringLiteral("Select Name From ServiceCat Where "
                                                      "ID_ServiceList = ? Order By Number, "
                                                      "ID_ServiceCat"),
                                       {section});
        while (q.next())
            names.append(sql::text(q.value(0)).remove(u'\r').remove(u'\n').simplified());
        if (!names.isEmpty())
            return names;
        const QVariant next = connection.scalar(
            QStringLiteral("Select ID_ServiceLnk From ServiceList Where ID_ServiceList = ?"),
            {section});
        section = next.isNull() || next.toInt() <= 0 ? QVariant() : next;
    }
    return {};
}

OptKey catalogueSectionOf(OptKey sectionServiceList, const ParameterRow& row)
{
    // A row's own ID_ServiceList, when 1 or more, overrides the section's. addNoteParameters
    // stores there the enclosing section a note parameter came from.
    return row.serviceList && *row.serviceList >= 1 ? row.serviceList : sectionServiceList;
}

} // namespace

QString listParamOf(Connection& connection, OptKey serviceList, OptKey kind)
{
    return sectionParam(connection, serviceList, kind).list;
}

QString rowText(Connection& connection, OptKey sectionServiceList, const ParameterRow& row)
{
    // Coefficient rows (typeKof 1) show their plain number, with no format and no list lookup.
    if (row.typeKof.value_or(0) == 1)
        return coefficientText(row.value);
    return valueText(row.format, row.value, listParamOf(connection, sectionServiceList, row.kind));
}

ParameterHelp parameterHelp(Connection& connection, OptKey sectionServiceList,
                            const ParameterRow& row)
{
    ParameterHelp help;
    const OptKey catalogue = catalogueSectionOf(sectionServiceList, row);
    // The catalogue section must still exist in ServiceList before any of its help is read.
    // Otherwise only the format offers below apply.
    const bool exists =
        catalogue && !connection
                          .scalar(QStringLiteral("Select ID_ServiceList From ServiceList Where "
                                                 "ID_ServiceList = ?"),
                                  {*catalogue})
                          .isNull();
    const SectionParam param =
        exists ? sectionParam(connection, catalogue, row.kind) : SectionParam();
    if (exists) {
        const QString note = sql::text(connection.scalar(
            QStringLiteral("Select Note From ServiceList Where ID_ServiceList = ?"), {*catalogue}));
        // Parameters listed for the section, and rows without a kind, get the section's note.
        // Others look for a note naming their kind in ID_TypeParameter, then in ID_TypeParameter2,
        // and fall back to the section's note.
        if (param.found || !row.kind)
            help.description = note;
        else {
            help.description = noteName(connection, *catalogue, *row.kind, "ID_TypeParameter");
            if (help.description.isEmpty())
                help.description = noteName(connection, *catalogue, *row.kind, "ID_TypeParameter2");
            if (help.description.isEmpty())
                help.description = note;
        }
        // Rows numbered below 10 take offers from their table column. Others, such as note
        // parameters that addNoteParameters shifts by 10 or 100, offer the matching notes'
        // ValueFrom or ValueTo.
        if (row.number.value_or(0) < 10) {
            if (param.found)
                help.offers = tableOffers(connection, *catalogue, param.column);
        } else if (row.kind) {
            help.offers = pickList(connection.query(
                QStringLiteral("Select ValueFrom, ValueTo, ID_ServiceList, ID_TypeParameter From "
                               "ServiceNote Where ID_ServiceList = ? And ID_TypeParameter = ? "
                               "Order By Number, ID_ServiceNote"),
                {*catalogue, *row.kind}));
        }
    }
    // Format 2 replaces any catalogue offers with так and ні. Format 4 appends the section's
    // categories. Every other format appends its fixed series, which may be empty.
    if (row.format == 2)
        help.offers = formatOffers(row.format);
    else if (row.format == 4)
        help.offers += exists ? categoryOffers(connection, *catalogue) : QStringList();
    else
        help.offers += formatOffers(row.format);
    // Coefficient rows drop every offer gathered so far.
    if (row.typeKof.value_or(0) == 1)
        help.offers.clear();
    // A non-empty ListParam replaces every other offer, even for a coefficient row.
    if (!listLines(param.list).isEmpty())
        help.offers = listLines(param.list);
    return help;
}

} // namespace estimate::parameters
