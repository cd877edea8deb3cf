/*
 * Writes an agreement's estimate to a windows-1251 tagged text file and reads such a file back
 * into the estimate tables. Four Level tables describe the nesting of collections, sections,
 * parameters and values: the columns each carries, the element of a row and its indent. Export,
 * Reader and RowWriter all work from these tables. Export walks the levels with nested queries
 * through writeRows. parseEstimate turns the text back into an EstimateFile with a line scanner.
 * importEstimate checks that every value converts, then inserts each collection and section in
 * short transactions and reports progress to the caller.
 */
#include "estimate/EstimateExchange.h"

#include "estimate/SqlValues.h"

#include "common/TextParsing.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace estimate::exchange {

namespace {

// The kind decides how a column's value is written and how it is read back. Shown is written only:
// it is built from other columns, and it is never selected nor imported.
enum class Kind
{
    Integer,
    Real,
    Amount, // money: read in to the kopeck
    Text,
    Flag,
    Moment,
    Shown
};

// The name is both the database column and, upper-cased, the element tag written for it.
struct Column
{
    const char* name;
    Kind kind;
};

// A level of the file: its table, its own key and its parent's key (never
// written, never read) and the columns it carries, in the file's order.
struct Level
{
    const char* table;
    const char* key;
    const char* parent;
    const char* block; // the element that holds one row
    int indent;        // blanks before the row's column elements
    QList<Column> columns;
};

// ID_Service must stay the first column here, because the export takes a collection's service as
// the first value after the key.
const Level kCollections{"CostSrv",
                         "ID_CostSrv",
                         "ID_Agreement",
                         "COSTSRV",
                         4,
                         {{"ID_Service", Kind::Integer},
                          {"Number", Kind::Integer},
                          {"Name", Kind::Text},
                          {"Summ", Kind::Amount},
                          {"Sum_Field", Kind::Amount},
                          {"Sum_Cameral", Kind::Amount},
                          {"fActive", Kind::Flag}}};

// Row indents grow by two per level and match the fixed indents of the list elements the export
// writes around them: 4 for COSTLNKS, 6 for COSTPARAMS and COSTVALUES.
const Level kSections{"CostLnk",
                      "ID_CostLnk",
                      "ID_Agreement",
                      "COSTLNK",
                      6,
                      {{"Number", Kind::Integer},
                       {"ID_Service", Kind::Integer},
                       {"ID_ServiceList", Kind::Integer},
                       {"ID_ServiceType", Kind::Integer},
                       {"Name", Kind::Text},
                       {"Note", Kind::Text},
                       {"Sum", Kind::Amount},
                       {"fActive", Kind::Flag},
                       {"ID_Unit", Kind::Integer},
                       {"Sum_Field", Kind::Amount},
                       {"Sum_Cameral", Kind::Amount},
                       {"Kof", Kind::Real},
                       {"KofA", Kind::Real},
                       {"KofB", Kind::Real},
                       {"Calculation", Kind::Text},
                       {"KofDaysA", Kind::Real},
                       {"KofDaysB", Kind::Real},
                       {"DaysA", Kind::Real},
                       {"DaysB", Kind::Real}}};

const Level kParameters{"CostParam",
                        "ID_CostParam",
                        "ID_CostLnk",
                        "COSTPARAM",
                        8,
                        {{"ID_TypeParameter", Kind::Integer},
                         {"Number", Kind::Integer},
                         {"Name", Kind::Text},
                         {"PValue", Kind::Real},
                         {"Created", Kind::Moment},
                         {"Edited", Kind::Moment},
                         {"ID_TypeKof", Kind::Integer},
                         {"ID_ServiceList", Kind::Integer}}};

// FullName must follow Name and Description in this list, because writeRows builds it from the
// texts of columns already written in the same row.
const Level kValues{"CostValue",
                    "ID_CostValue",
                    "ID_CostLnk",
                    "COSTVALUE",
                    8,
                    {{"ID_TypeValue", Kind::Integer},
                     {"ID_TypeCalc", Kind::Integer},
                     {"ID_ServiceTbl", Kind::Integer},
                     {"ID_TypeParameter", Kind::Integer},
                     {"Name", Kind::Text},
                     {"A", Kind::Real},
                     {"B", Kind::Real},
                     {"DaysA", Kind::Real},
                     {"DaysB", Kind::Real},
                     {"Formula", Kind::Text},
                     {"Kof", Kind::Real},
                     {"ParamA", Kind::Real},
                     {"ParamB", Kind::Real},
                     {"Description", Kind::Text},
                     {"Calculation", Kind::Text},
                     {"SumValue", Kind::Amount},
                     {"ID_ServiceKof", Kind::Integer},
                     {"FullName", Kind::Shown},
                     {"ID_TypeKof", Kind::Integer}}};

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

// --- writing -------------------------------------------------------------------------

// Fixed notation with at most 15 significant digits and a point, so that
// every reader of the file (and the loose number reader) takes it back.
QString numberText(double value)
{
    // Zero, infinities and NaN are all written as 0.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // whole counts the digits before the point, at least 1. For 1234.5, log10 gives 3.09, floor 3,
    // so whole is 4 and 11 decimals are asked for. For 0.002, whole is 1, leaving 14 decimals.
    const int whole = std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
    QString text = QLocale::c().toString(value, 'f', std::clamp(15 - whole, 0, 15));
    // Any comma is removed so only digits, a sign and a point remain.
    text.remove(QLatin1Char(','));
    if (text.contains(QLatin1Char('.'))) {
        // Trailing zeros of the fraction are dropped, then a bare point: 12.500000 becomes 12.5
        // and 3.000 becomes 3.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -1e-20 prints as zeros, strips to "-0" and is written as 0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString valueText(const QVariant& value, Kind kind)
{
    // A null value gives an empty text, for which Writer::element writes no element.
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Real:
    case Kind::Amount:
        return numberText(value.toDouble());
    case Kind::Flag:
        return value.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Moment: {
        // A moment that does not convert to a valid date and time is written as its raw text,
        // escaped.
        const QDateTime moment = sql::moment(value);
        return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : escapeText(value.toString());
    }
    case Kind::Text:
    case Kind::Shown:
        return escapeText(value.toString());
    }
    return {};
}

// Collects the file as text with CR LF line ends and encodes it to code page 1251 only when the
// bytes are taken.
class Writer
{
public:
    void line(int indent, const QString& text) { m_text += QString(indent, u' ') + text + kEnd; }
    // One element line; an empty value gives none.
    void element(int indent, const QString& column, const QString& value)
    {
        // Since empty values write nothing, a null column and an empty text both vanish from the
        // file, and the import then leaves that column to the database.
        if (value.isEmpty())
            return;
        const QString tag = column.toUpper();
        line(indent, u'<' + tag + u'>' + value + QStringLiteral("</") + tag + u'>');
    }
    QByteArray bytes() const { return CodePage::encode1251(m_text); }

private:
    static constexpr QLatin1StringView kEnd{"\r\n"};
    QString m_text;
};

QString selectList(const Level& level)
{
    // The key comes first and Shown columns are skipped, which is the order writeRows reads the
    // values back by index.
    QStringList names{name(level.key)};
    for (const Column& column : level.columns)
        if (column.kind != Kind::Shown)
            names.append(name(column.name));
    return names.join(QStringLiteral(", "));
}

// "Name, Description" when both are there, else whichever is: the value
// row's display name, written for readers that show it.
QString shownName(const QString& rowName, const QString& description)
{
    // Name "Survey" with no Description gives "Survey " trimmed to "Survey". When both are empty,
    // a lone blank trims to an empty text, so no FullName element is written.
    const QString separator =
        !rowName.isEmpty() && !description.isEmpty() ? QStringLiteral(", ") : QStringLiteral(" ");
    return (rowName + separator + description).trimmed();
}

// Writes the rows the query gives (the key first, then the level's columns
// in order), each in its block, and calls `inner` on each row before the
// block closes. The rows are read whole first: the inner levels run queries
// of their own on the same connection.
void writeRows(Writer& out, QSqlQuery query, const Level& level,
               const std::function<void(const QVariantList& row)>& inner = {})
{
    QList<QVariantList> rows;
    // width is the key plus the selected columns, matching selectList.
    const int width = 1 + int(std::count_if(level.columns.begin(), level.columns.end(),
                                            [](const Column& c) { return c.kind != Kind::Shown; }));
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < width; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    // Releases the result set before the inner callbacks run their own queries.
    query.finish();
    const QString block = name(level.block);
    for (const QVariantList& row : rows) {
        out.line(level.indent - 1, u'<' + block + u'>');
        // The texts are kept raw, not escaped, because the shown name is escaped once as a whole.
        QHash<QString, QString> texts; // raw texts by column, for the shown name
        // at starts at 1 to skip the key at index 0, and it advances only for selected columns.
        int at = 1;
        for (const Column& column : level.columns) {
            const QString columnName = name(column.name);
            QString text;
            if (column.kind == Kind::Shown) {
                text = escapeText(shownName(texts.value(QStringLiteral("Name")),
                                            texts.value(QStringLiteral("Description"))));
            } else {
                const QVariant value = row.value(at++);
                texts.insert(columnName, value.toString());
                text = valueText(value, column.kind);
            }
            out.element(level.indent, columnName, text);
        }
        // inner writes the nested levels inside this row's block and finds its values by index in
        // the row.
        if (inner)
            inner(row);
        out.line(level.indent - 1, QStringLiteral("</") + block + u'>');
    }
}

// Rows by a nullable position, an empty one first, then by key, the same on both engines.
QString byPosition(const QString& position, const char* key)
{
    // The Case expression puts null positions first whatever the engine's null ordering, and the
    // key breaks ties. For example, Number null, 2, 1 with keys 9, 5, 7 come out as 9, 7, 5.
    return QStringLiteral(" Order By Case When %1 Is Null Then 0 Else 1 End, %1, %2")
        .arg(position, name(key));
}

// --- reading -------------------------------------------------------------------------

const Level* levelOfBlock(const QString& line)
{
    // Tells whether a line opens any of the four row blocks. The reader uses this to notice a
    // block starting where a row should have closed.
    for (const Level* level : {&kCollections, &kSections, &kParameters, &kValues})
        if (line.contains(u'<' + name(level->block) + u'>'))
            return level;
    return nullptr;
}

// The element of a line: the tag and the value up to the next "<", with
// character references resolved; none for a line that opens or closes a block.
std::optional<Element> elementOf(const QString& line)
{
    TTxtValues split;
    SplitTagValue(line, split);
    // Closing lines, the declaration and lines without a closing tag yield nothing, so callers
    // skip block and list lines. Values were escaped on export, so they hold no raw "<" to cut
    // them short.
    if (split.Name.isEmpty() || split.Name.startsWith(u'/') || split.Name.startsWith(u'?') ||
        !line.contains(QStringLiteral("</")))
        return std::nullopt;
    return Element{split.Name, unescapeText(split.Value)};
}

// Scans the decoded text line by line, each line trimmed, which also drops the CR left by
// splitting on LF. Markers are found as substrings, so indentation does not matter.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_lines(CodePage::decode1251(bytes).split(u'\n')) {}

    EstimateFile read()
    {
        EstimateFile file;
        while (next()) {
            // The markers are checked independently on every line. Rows attach to the last
            // collection and section read so far, so only their nesting order matters.
            if (holds("<COST>")) {
                file.hasHeader = true;
                readFlags(file);
            }
            if (holds("<COSTSRV>")) {
                // readRow stops at the opening of COSTLNKS, which leaves the sections to this
                // loop.
                file.collections.append({readRow(kCollections, "<COSTLNKS>"), {}});
            }
            if (holds("<COSTLNK>")) {
                Section section{readRow(kSections, "<COSTPARAMS>"), {}, {}};
                if (file.collections.isEmpty())
                    throw broken(QStringLiteral("розділ поза збірником"));
                file.collections.last().sections.append(section);
            }
            if (holds("<COSTPARAM>"))
                currentSection(file).parameters.append(readRow(kParameters, nullptr));
            if (holds("<COSTVALUE>"))
                currentSection(file).values.append(readRow(kValues, nullptr));
            if (holds("</COSTS>"))
                m_ended = true;
        }
        // A file without the closing COSTS element is taken as cut short and rejected whole.
        if (!m_ended)
            throw broken(QStringLiteral("немає кінця файлу \"</COSTS>\""));
        return file;
    }

private:
    bool next()
    {
        if (m_at >= m_lines.size())
            return false;
        m_line = m_lines.at(m_at++).trimmed();
        return true;
    }

    bool holds(const char* marker) const { return m_line.contains(QLatin1String(marker)); }

    AppError broken(const QString& reason) const
    {
        // m_at is already past the current line, so it equals that line's number counted from 1.
        return AppError(
            QStringLiteral("Файл кошторису пошкоджено або не дописано (рядок %1: %2). Кошторис не "
                           "змінено.")
                .arg(m_at)
                .arg(reason));
    }

    Section& currentSection(EstimateFile& file) const
    {
        if (file.collections.isEmpty() || file.collections.last().sections.isEmpty())
            throw broken(QStringLiteral("рядок кошторису поза розділом"));
        return file.collections.last().sections.last();
    }

    // Header elements are read up to COSTFIELDS or the COST closing. A row block first, or the end
    // of the text, means the header never ended.
    void readFlags(EstimateFile& file)
    {
        while (next()) {
            if (holds("<COSTFIELDS>") || holds("</COST>"))
                return;
            if (levelOfBlock(m_line))
                throw broken(QStringLiteral("заголовок кошторису не закінчено"));
            if (const auto element = elementOf(m_line))
                file.flags.append(*element);
        }
        throw broken(QStringLiteral("заголовок кошторису не закінчено"));
    }

    // The row's elements up to its closing element (or, for the blocks that
    // hold others, the opening of its inner list).
    Row readRow(const Level& level, const char* innerList)
    {
        const QString closing = QStringLiteral("</") + name(level.block) + u'>';
        Row row;
        while (next()) {
            if (m_line.contains(closing) || (innerList && holds(innerList)))
                return row;
            if (levelOfBlock(m_line) || holds("</COST"))
                break;
            if (const auto element = elementOf(m_line))
                row.columns.append(*element);
        }
        throw broken(QStringLiteral("блок \"%1\" не закрито").arg(name(level.block)));
    }

    QStringList m_lines;
    qsizetype m_at = 0;
    QString m_line;
    bool m_ended = false;
};

// --- writing rows into the database --------------------------------------------------

QDateTime momentOf(const QString& text)
{
    const QString value = text.simplified();
    // Fixed ISO-like forms are tried first, then the workstation's short date format and two
    // dotted forms, each alone or followed by a time. The first valid parse wins.
    QStringList formats{QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                        QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                        QStringLiteral("yyyy-MM-dd")};
    for (const QString& date : {WorkstationLocale::current().shortDateFormat,
                                QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")})
        for (const char* time : {"", " H:mm:ss", " H:mm"})
            formats.append(date + QLatin1String(time));
    for (const QString& format : formats) {
        const QDateTime parsed = WallClock::fromText(value, format);
        if (parsed.isValid())
            return parsed;
    }
    // When no format matches, the error stops the import; checkValues meets it before any row is
    // written.
    throw ConversionError(DelphiFormat::dateErrorText(value));
}

QVariant flagOf(const QString& text)
{
    // Only True and False, in any case, are accepted, which is what valueText writes.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0;
    throw ConversionError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QVariant columnValue(Kind kind, const QString& text)
{
    switch (kind) {
    case Kind::Integer:
        return TxtToInt(text);
    case Kind::Real:
        return TxtToFloat(text, 0);
    case Kind::Amount:
        return Money::round(TxtToFloat(text, 0));
    case Kind::Flag:
        return flagOf(text);
    case Kind::Moment:
        return momentOf(text);
    case Kind::Text:
        return text;
    case Kind::Shown:
        // Shown yields a null value, although columnNamed never offers a Shown column.
        break;
    }
    return {};
}

const Column* columnNamed(const Level& level, const QString& tag)
{
    // Tags are compared without regard to case because the export writes them upper-cased.
    for (const Column& column : level.columns)
        if (column.kind != Kind::Shown &&
            tag.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// The row's values that its level writes, each converted by its column's kind.
QList<QPair<QString, QVariant>> convertedColumns(const Level& level, const Row& row)
{
    // Unknown tags and empty texts are left out, so those columns keep the database's defaults; a
    // text that fails to convert throws.
    QList<QPair<QString, QVariant>> values;
    for (const Element& element : row.columns) {
        const Column* column = columnNamed(level, element.first);
        if (column && !element.second.isEmpty())
            values.append({name(column->name), columnValue(column->kind, element.second)});
    }
    return values;
}

// Converts every value of the file as the write will, so that one that does
// not convert stops the import before anything is written.
void checkValues(const EstimateFile& file)
{
    for (const Collection& collection : file.collections) {
        // The converted values are discarded; only a conversion exception matters here.
        convertedColumns(kCollections, collection.row);
        for (const Section& section : collection.sections) {
            convertedColumns(kSections, section.row);
            for (const Row& parameter : section.parameters)
                convertedColumns(kParameters, parameter);
            for (const Row& value : section.values)
                convertedColumns(kValues, value);
        }
    }
}

class RowWriter
{
public:
    explicit RowWriter(Connection& connection) : m_connection(connection) {}

    // Inserts the row under its parent; `inherited` are link columns the
    // row takes from where it is appended unless the file names them.
    QVariant insert(const Level& level, const QVariant& parent, const Row& row,
                    QList<QPair<QString, QVariant>> inherited = {})
    {
        // The parent key goes in first. Inherited values then replace or add to it, and the file's
        // own columns replace those, so a section that names its own ID_Service keeps it over its
        // collection's.
        QList<QPair<QString, QVariant>> values{{name(level.parent), parent}};
        auto set = [&values](const QString& column, const QVariant& value) {
            for (auto& pair : values)
                if (pair.first == column) {
                    pair.second = value;
                    return;
                }
            values.append({column, value});
        };
        for (const auto& [column, value] : inherited)
            set(column, value);
        for (const auto& [column, value] : convertedColumns(level, row))
            set(column, value);
        const SqlDialect& dialect = m_connection.dialect();
        QStringList names, marks;
        QVariantList binds;
        for (const auto& [column, value] : values) {
            // Column names come from the Level, never from the file's tags, and every value is
            // bound as a parameter.
            names.append(dialect.quoteName(column));
            marks.append(QStringLiteral("?"));
            binds.append(value);
        }
        // Returns the new row's key, which the caller passes on as the parent of the rows below
        // it.
        return m_connection.insertReturningKey(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                                                   .arg(name(level.table),
                                                        names.join(QStringLiteral(", ")),
                                                        marks.join(QStringLiteral(", "))),
                                               binds, name(level.key));
    }

    // The next number among the rows of one master, for a row the file gives none.
    QVariant nextNumber(const Level& level, const QStringList& scope, const QVariantList& values)
    {
        QStringList conditions;
        QVariantList binds;
        for (int i = 0; i < scope.size(); ++i) {
            // A null scope value is matched with Is Null, since "= ?" never matches null in SQL.
            // For example, a section whose service is null is numbered among the agreement's rows
            // with ID_Service Is Null.
            if (values.value(i).isNull()) {
                conditions.append(scope[i] + QStringLiteral(" Is Null"));
            } else {
                conditions.append(scope[i] + QStringLiteral(" = ?"));
                binds.append(values.value(i));
            }
        }
        const QVariant last = m_connection.scalar(
            QStringLiteral("Select Max(Number) From %1 Where %2")
                .arg(name(level.table), conditions.join(QStringLiteral(" And "))),
            binds);
        // With no rows yet, Max is null and numbering starts at 1; otherwise the result is one
        // past the highest.
        return last.isNull() ? 1 : last.toInt() + 1;
    }

private:
    Connection& m_connection;
};

QString textOf(const Row& row, const char* column)
{
    // Returns the first element with that tag in any case, and an empty text when there is none.
    for (const Element& element : row.columns)
        if (element.first.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return element.second;
    return {};
}

QVariant serviceOf(const Row& row)
{
    const QString text = textOf(row, "ID_Service");
    // An absent or empty ID_Service gives a null value, which nextNumber turns into Is Null.
    return text.isEmpty() ? QVariant() : QVariant(TxtToInt(text));
}

} // namespace

const QStringList& flagColumns()
{
    // These are the agreement flags carried in the file's header, in the order the export writes
    // them, and the only ones the import returns.
    static const QStringList columns{QStringLiteral("fPDV"), QStringLiteral("fExpert"),
                                     QStringLiteral("fIndex"), QStringLiteral("fSumParam"),
                                     QStringLiteral("fEDP")};
    return columns;
}

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Line breaks become references so each element stays on one line, which the line-based
        // Reader needs.
        switch (c.unicode()) {
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'\r':
            out += QStringLiteral("&#13;");
            break;
        case u'\n':
            out += QStringLiteral("&#10;");
            break;
        default:
            // A character the code page lacks is kept as its reference.
            if (CodePage::charCode1251(c) == 0x3F && c != u'?')
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

QString unescapeText(const QString& text)
{
    static const QList<QPair<QString, QChar>> named{{QStringLiteral("lt"), u'<'},
                                                    {QStringLiteral("gt"), u'>'},
                                                    {QStringLiteral("amp"), u'&'},
                                                    {QStringLiteral("quot"), u'"'},
                                                    {QStringLiteral("apos"), u'\''}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text.at(i) == u'&' ? text.indexOf(u';', i) : -1;
        // Only a ";" within 8 characters of the "&", with something between them, can close a
        // reference. In "A & B; C" the entity " B" is neither named nor numeric, so the "&" is
        // kept, while "&#1234;" resolves.
        if (end > i + 1 && end - i <= 8) {
            const QString entity = text.mid(i + 1, end - i - 1);
            std::optional<QChar> resolved;
            for (const auto& [entityName, ch] : named)
                if (entity == entityName)
                    resolved = ch;
            bool number = false;
            if (!resolved && entity.startsWith(u'#')) {
                const uint code = entity.mid(1).toUInt(&number);
                // Code zero and codes beyond one UTF-16 unit are left as written.
                if (number && code > 0 && code <= 0xFFFF)
                    resolved = QChar(char16_t(code));
            }
            if (resolved) {
                out += *resolved;
                i = end;
                continue;
            }
        }
        out += text.at(i); // an "&" of an unescaped file stays as written
    }
    return out;
}

QByteArray exportEstimate(Connection& connection, Key agreement, const QVariantMap& flags)
{
    Writer out;
    out.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"));
    out.line(0, QStringLiteral("<COSTS>"));
    out.line(1, QStringLiteral("<COST>"));
    // The flags come from the caller's map, not the database; a flag missing from the map writes
    // no element.
    for (const QString& flag : flagColumns())
        out.element(2, flag, valueText(flags.value(flag), Kind::Flag));
    // COSTFIELDS is written empty, and the reader treats it only as the end of the header.
    out.line(2, QStringLiteral("<COSTFIELDS>"));
    out.line(2, QStringLiteral("</COSTFIELDS>"));
    out.line(2, QStringLiteral("<COSTSRVS>"));
    const QString number = QStringLiteral("Number");
    QSqlQuery collections =
        connection.query(QStringLiteral("Select %1 From CostSrv Where ID_Agreement = ?")
                                 .arg(selectList(kCollections)) +
                             byPosition(number, kCollections.key),
                         {agreement});
    writeRows(out, std::move(collections), kCollections, [&](const QVariantList& collection) {
        const QVariant service = collection.value(1); // the first column after the key
        out.line(4, QStringLiteral("<COSTLNKS>"));
        QSqlQuery sections = connection.query(
            QStringLiteral("Select %1 From CostLnk Where ID_Agreement = ? And ID_Service = ?")
                    .arg(selectList(kSections)) +
                byPosition(number, kSections.key),
            {agreement, service});
        writeRows(out, std::move(sections), kSections, [&](const QVariantList& row) {
            // The section's key is the first selected column, and it links the parameter and value
            // queries.
            const QVariant section = row.value(0);
            out.line(6, QStringLiteral("<COSTPARAMS>"));
            writeRows(
                out,
                connection.query(QStringLiteral("Select %1 From CostParam Where ID_CostLnk = ?")
                                         .arg(selectList(kParameters)) +
                                     byPosition(number, kParameters.key),
                                 {section}),
                kParameters);
            out.line(6, QStringLiteral("</COSTPARAMS>"));
            out.line(6, QStringLiteral("<COSTVALUES>"));
            // Values carry no Number column here, so they are ordered by ID_TypeValue, nulls
            // first, then by key.
            writeRows(
                out,
                connection.query(QStringLiteral("Select %1 From CostValue Where ID_CostLnk = ?")
                                         .arg(selectList(kValues)) +
                                     byPosition(QStringLiteral("ID_TypeValue"), kValues.key),
                                 {section}),
                kValues);
            out.line(6, QStringLiteral("</COSTVALUES>"));
        });
        out.line(4, QStringLiteral("</COSTLNKS>"));
    });
    out.line(2, QStringLiteral("</COSTSRVS>"));
    out.line(1, QStringLiteral("</COST>"));
    out.line(0, QStringLiteral("</COSTS>"));
    return out.bytes();
}

EstimateFile parseEstimate(const QByteArray& bytes)
{
    return Reader(bytes).read();
}

namespace {

// The rows a section writes: itself, its parameters and its values.
int rowsOf(const Section& section)
{
    // A section with 3 parameters and 5 values counts 9.
    return 1 + int(section.parameters.size()) + int(section.values.size());
}

// The rows the whole file writes, the measure of the import's progress.
int rowsOf(const EstimateFile& file)
{
    int rows = 0;
    for (const Collection& collection : file.collections) {
        ++rows;
        for (const Section& section : collection.sections)
            rows += rowsOf(section);
    }
    return rows;
}

} // namespace

QVariantMap importEstimate(Connection& connection, Key agreement, const EstimateFile& file,
                           const std::function<bool(int done, int total)>& carryOn)
{
    const int total = rowsOf(file);
    int done = 0;
    QVariantMap flags;
    // A header flag is taken only when its tag is one of flagColumns and its text is not empty.
    // Any other text than True or False throws before anything is written.
    for (const Element& element : file.flags)
        for (const QString& flag : flagColumns())
            if (element.first.compare(flag, Qt::CaseInsensitive) == 0 && !element.second.isEmpty())
                flags.insert(flag, flagOf(element.second).toInt() != 0);
    checkValues(file);

    RowWriter writer(connection);
    const QString number = QStringLiteral("Number");
    // sections is the file's total for the partial-import message, and sectionsWritten counts the
    // sections already committed.
    int sections = 0, sectionsWritten = 0;
    for (const Collection& collection : file.collections)
        sections += int(collection.sections.size());
    try {
        for (const Collection& collection : file.collections) {
            // A collection is written with its first section (alone when it
            // has none), every further section in a transaction of its own:
            // between sections no transaction is open, so the caller may show
            // how far the import is and take the user's keys while other
            // workstations write.
            std::optional<Transaction> transaction(std::in_place, connection);
            QList<QPair<QString, QVariant>> numbered;
            // A collection without a Number gets one past the agreement's highest, passed in as an
            // inherited value.
            if (textOf(collection.row, "Number").isEmpty())
                numbered.append(
                    {number, writer.nextNumber(kCollections, {QStringLiteral("ID_Agreement")},
                                               {agreement})});
            writer.insert(kCollections, agreement, collection.row, numbered);
            ++done;
            // The collection's service is inherited by every section that names none, keeping each
            // section under its collection.
            const QVariant service = serviceOf(collection.row);
            for (const Section& section : collection.sections) {
                // Every section after the first opens its own transaction, because the previous
                // one was committed and reset.
                if (!transaction)
                    transaction.emplace(connection);
                QList<QPair<QString, QVariant>> links{{QStringLiteral("ID_Service"), service}};
                if (textOf(section.row, "Number").isEmpty()) {
                    // A section is numbered among the rows of its own service when it names one,
                    // otherwise among its collection's.
                    const QVariant sectionService = textOf(section.row, "ID_Service").isEmpty()
                                                        ? service
                                                        : serviceOf(section.row);
                    links.append({number, writer.nextNumber(kSections,
                                                            {QStringLiteral("ID_Agreement"),
                                                             QStringLiteral("ID_Service")},
                                                            {agreement, sectionService})});
                }
                const QVariant sectionKey = writer.insert(kSections, agreement, section.row, links);
                for (const Row& parameter : section.parameters)
                    writer.insert(kParameters, sectionKey, parameter);
                for (const Row& value : section.values)
                    writer.insert(kValues, sectionKey, value);
                // Committing and resetting before the progress call means no transaction is open
                // while carryOn runs.
                transaction->commit();
                transaction.reset();
                ++sectionsWritten;
                done += rowsOf(section);
                // A false from carryOn ends the import early and keeps the sections already
                // committed. The flags are still returned as read.
                if (carryOn && !carryOn(done, total))
                    return flags;
            }
            // This commits a collection that had no sections; otherwise its transaction was
            // already committed with the first section.
            if (transaction)
                transaction->commit();
            // A collection without sections is a whole unit too.
            if (collection.sections.isEmpty() && carryOn && !carryOn(done, total))
                return flags;
        }
    } catch (const DbError& error) {
        // With nothing committed, the error passes on unchanged. After a partial import, its text
        // also tells how many of the file's sections were written.
        if (sectionsWritten == 0)
            throw;
        throw DbError(error.text() +
                          QStringLiteral("\nЗ файлу записано розділів кошторису: %1 з %2; решту "
                                         "не імпортовано.")
                              .arg(sectionsWritten)
                              .arg(sections),
                      error.cause());
    }
    return flags;
}

} // namespace estimate::exchange
