/*
 * Keeps script functions declared in Pascal-style text, with type names and constants, all looked
 * up by upper-cased name. addFunction parses a declaration into name, parameters, result type and
 * trailing description, checking each type name against the type table. It then stores the
 * function, or replaces an earlier one of that name in place. call finds the function, checks the
 * argument count, converts each argument to its parameter's type kind through convert, runs the
 * body and drops a procedure's result.
 */
#include "platform/report/FunctionRegistry.h"

#include "platform/report/ReportError.h"
#include "platform/script/Values.h"
#include "platform/text/DelphiFormat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace report {

namespace {

// Captures 1 keyword, 2 name, 3 the raw text between the first "(" and the last ")", and 4 the
// result type; parentheses and result type are both optional.
const QRegularExpression& declarationPattern()
{
    // Function Name( a, b: Type; c: Type): Type   or   Procedure Name(...)
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(function|procedure)\\s+([A-Za-z_]\\w*)\\s*"
                       "(?:\\((.*)\\))?\\s*(?::\\s*([A-Za-z_]\\w*))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// One ";"-separated group, e.g. " var a, b: Integer" gives names "a, b" and type "Integer"; var or
// const is dropped.
const QRegularExpression& parameterGroupPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(?:var|const)\\s+)?([\\w\\s,]+?)\\s*:\\s*([A-Za-z_]\\w*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Days since `zero` as a real number, with the time of day as a fraction: noon on the day after
// zero gives 1.5. Both ends are read as UTC wall-clock time, so the local zone does not shift the
// count, and a plain date counts from midnight.
double dayCount(const QVariant& value)
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime local = value.typeId() == QMetaType::QDate
                                ? QDateTime(value.toDate(), QTime(0, 0))
                                : value.toDateTime();
    return double(zero.msecsTo(QDateTime(local.date(), local.time(), Qt::UTC))) / 86400000.0;
}

double toFloat(const QVariant& value)
{
    switch (script::values::kindOf(value)) {
    case script::values::Kind::String:
        // Strings are trimmed before parsing.
        return DelphiFormat::strToFloat(value.toString().trimmed());
    case script::values::Kind::Date:
        return dayCount(value);
    case script::values::Kind::Boolean:
        // True converts to -1, not 1.
        return value.toBool() ? -1 : 0;
    default:
        return value.toDouble();
    }
}

bool toBoolean(const QVariant& value)
{
    if (script::values::kindOf(value) == script::values::Kind::String) {
        const QString text = value.toString().trimmed();
        // "true" and "false" match regardless of case; other strings go through toFloat, so "0" is
        // false and "2" is true.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return toFloat(value) != 0;
    }
    if (script::values::kindOf(value) == script::values::Kind::Boolean)
        return value.toBool();
    return toFloat(value) != 0;
}

} // namespace

FunctionRegistry::FunctionRegistry()
{
    const struct
    {
        const char* names;
        TypeKind kind;
    } standard[] = {
        {"Byte Word Integer Longint Cardinal TColor", TypeKind::Integer},
        {"Boolean", TypeKind::Boolean},
        {"Real Single Double Extended Currency TDate TTime TDateTime", TypeKind::Float},
        {"Char", TypeKind::Char},
        {"String", TypeKind::String},
        {"Variant Pointer", TypeKind::Variant},
        {"Array", TypeKind::Array},
        {"Constructor", TypeKind::Constructor},
    };
    // Each space-separated name in a row is registered with that row's kind, e.g. "Longint" as
    // Integer.
    for (const auto& [names, kind] : standard)
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' ')))
            addType(name, kind);
}

void FunctionRegistry::addCategory(const QString& category)
{
    if (!m_categories.contains(category))
        m_categories << category;
}

void FunctionRegistry::addType(const QString& name, TypeKind kind)
{
    // Names are stored upper-cased, so "integer" and "INTEGER" find the same entry.
    m_types.insert(name.toUpper(), kind);
}

void FunctionRegistry::addConstant(const QString& name, const QVariant& value)
{
    m_constants.insert(name.toUpper(), value);
}

// Leaves value unchanged when the name is unknown.
bool FunctionRegistry::constant(const QString& name, QVariant& value) const
{
    const auto found = m_constants.constFind(name.toUpper());
    if (found == m_constants.cend())
        return false;
    value = *found;
    return true;
}

// Used by parse only to check a type name: the ReportError it raises rejects the whole
// declaration.
TypeKind FunctionRegistry::kindOf(const QString& type) const
{
    const auto found = m_types.constFind(type.toUpper());
    if (found == m_types.cend())
        throw ReportError(QStringLiteral("Невідомий тип: %1").arg(type));
    return *found;
}

ReportFunction FunctionRegistry::parse(const QString& declaration) const
{
    ReportFunction function;
    function.declaration = declaration;
    // Everything after the first "//" is the description; the stored declaration keeps the full
    // text.
    const qsizetype comment = declaration.indexOf(QLatin1String("//"));
    const QString head = comment < 0 ? declaration : declaration.left(comment);
    if (comment >= 0)
        function.description = declaration.mid(comment + 2).trimmed();

    const auto match = declarationPattern().match(head);
    const bool isFunction = match.hasMatch() && match.captured(1).compare(QLatin1String("function"),
                                                                          Qt::CaseInsensitive) == 0;
    // A function must have a result type and a procedure must not: both "Procedure P: Integer" and
    // "Function F(x: Integer)" are rejected.
    if (!match.hasMatch() || isFunction == match.captured(4).isEmpty())
        throw ReportError(QStringLiteral("Неправильне оголошення функції: %1").arg(declaration));
    function.name = match.captured(2);
    function.resultType = match.captured(4);
    if (!function.resultType.isEmpty())
        kindOf(function.resultType);

    const QString parameters = match.captured(3).trimmed();
    if (parameters.isEmpty())
        return function;
    // Each name in a group gets the group's type: "a, b: Integer; s: String" gives a and b as
    // Integer and s as String.
    for (const QString& group : parameters.split(QLatin1Char(';'))) {
        const auto groupMatch = parameterGroupPattern().match(group);
        if (!groupMatch.hasMatch())
            throw ReportError(
                QStringLiteral("Неправильне оголошення функції: %1").arg(declaration));
        const QString type = groupMatch.captured(2);
        kindOf(type);
        for (const QString& name : groupMatch.captured(1).split(QLatin1Char(',')))
            function.parameters.push_back({name.trimmed(), type});
    }
    return function;
}

const ReportFunction& FunctionRegistry::addFunction(const QString& declaration,
                                                    const QString& category,
                                                    ReportFunction::Body body,
                                                    const QString& description)
{
    ReportFunction function = parse(declaration);
    function.category = category;
    // A description passed in overrides the "//" text.
    if (!description.isEmpty())
        function.description = description;
    function.body = std::move(body);
    addCategory(category);

    const QString key = function.name.toUpper();
    const auto found = m_byName.constFind(key);
    // Replacing in place keeps the index stored in m_byName valid. The returned reference points
    // into m_functions, so a later addFunction that appends may move it.
    if (found != m_byName.cend()) {
        m_functions[std::size_t(*found)] = std::move(function);
        return m_functions[std::size_t(*found)];
    }
    m_byName.insert(key, int(m_functions.size()));
    m_functions.push_back(std::move(function));
    return m_functions.back();
}

const ReportFunction* FunctionRegistry::function(const QString& name) const
{
    const auto found = m_byName.constFind(name.toUpper());
    return found == m_byName.cend() ? nullptr : &m_functions[std::size_t(*found)];
}

bool FunctionRegistry::call(const QString& name, const QVariantList& arguments,
                            QVariant& result) const
{
    const ReportFunction* function = this->function(name);
    // An unknown name returns false and leaves result untouched.
    if (!function)
        return false;
    if (arguments.size() != qsizetype(function->parameters.size()))
        throw ReportError(
            QStringLiteral("Неправильна кількість параметрів функції %1: очікується %2")
                .arg(function->name, QString::number(function->parameters.size())));
    QVariantList converted;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        converted << convert(arguments[i], kindOf(function->parameters[std::size_t(i)].type));
    // A function without a body yields an empty QVariant.
    result = function->body ? function->body(converted) : QVariant();
    // A procedure's result is always empty, whatever its body returned.
    if (function->isProcedure())
        result = QVariant();
    return true;
}

QVariant FunctionRegistry::convert(const QVariant& value, TypeKind kind)
{
    const bool null = script::values::isNull(value);
    switch (kind) {
    case TypeKind::Integer: {
        // Null becomes 0; other values round to the nearest integer. The negated range test also
        // rejects NaN, and 2147483648 is already out of range.
        const double number = null ? 0 : std::nearbyint(toFloat(value));
        if (!(number >= -2147483648.0 && number <= 2147483647.0))
            throw ReportError(QStringLiteral("Число поза діапазоном Integer: %1")
                                  .arg(script::values::toText(value)));
        return QVariant(qint32(number));
    }
    case TypeKind::Float:
        // For Float and Boolean, Null becomes 0.0 and false rather than staying Null.
        return QVariant(null ? 0.0 : toFloat(value));
    case TypeKind::Boolean:
        return QVariant(null ? false : toBoolean(value));
    case TypeKind::Char:
        // Only the first character of the text is kept; an empty text stays empty.
        return QVariant(script::values::toText(value).left(1));
    case TypeKind::String:
        return QVariant(script::values::toText(value));
    default:
        // Variant, Array and Constructor pass the value through unchanged.
        return value;
    }
}

} // namespace report
