/*
 * Builds the standard functions that report scripts and expressions can call, and registers them
 * under one shared category. Each table entry pairs a Pascal-style declaration, with a description
 * after "//", and a lambda that receives the already-evaluated arguments. Small helpers give the
 * lambdas Pascal's behaviour for text, dates and numbers: one-based Copy, Trim of control
 * characters, half-to-even Round. Any conversion or range failure is turned into ReportError. The
 * table is built once on first use, and addStandardFunctions hands every entry to the registry in
 * table order.
 */
#include "platform/report/StandardFunctions.h"

#include "platform/report/FunctionRegistry.h"
#include "platform/report/ReportError.h"
#include "platform/script/Values.h"
#include "platform/text/DelphiFormat.h"

#include <cmath>

namespace report {

namespace {

using Arguments = QVariantList;

// Reads the argument as text, so a Null argument gives an empty string. The caller must pass at
// least index + 1 arguments, because at() does not check the index.
QString text(const Arguments& arguments, int index)
{
    return arguments.at(index).toString();
}

// The moment a Variant argument names; invalid for Null or a blank text.
QDateTime moment(const QVariant& value)
{
    // A blank text counts as no moment rather than going to toDateTime, so DateToStr('  ') does
    // not fail as a bad date.
    if (script::values::kindOf(value) == script::values::Kind::String &&
        value.toString().trimmed().isEmpty())
        return {};
    try {
        return script::values::toDateTime(value);
    } catch (const script::values::ValueError& error) {
        // Rethrows with the same problem text, so report code only ever has to catch ReportError.
        throw ReportError(error.problem);
    }
}

// Pascal's Trim: spaces and control characters, not the no-break space.
QString trimmed(const QString& value)
{
    qsizetype first = 0;
    qsizetype last = value.size();
    // Compares each UTF-16 unit with U+0020, so tabs, newlines and the other control characters
    // are cut while U+00A0 stays. For example, "\t ab \n" becomes "ab".
    while (first < last && value.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && value.at(last - 1) <= QLatin1Char(' '))
        --last;
    return value.mid(first, last - first);
}

// Pascal's Copy: counts from 1; an index below 1 starts at the first
// character, a negative count gives nothing.
QString copy(const QString& value, int index, int count)
{
    // Worked cases: copy("abcdef", 0, 3) starts at max(0,1)-1 = 0 and gives "abc". copy("abcdef",
    // 5, 10) gives mid(4, 10) = "ef", since mid stops at the end. An index of 7 is past the size
    // of 6 and gives "".
    if (count <= 0 || index > value.size())
        return {};
    const qsizetype from = std::max(index, 1) - 1;
    return value.mid(from, count);
}

// Half-way values go to the even neighbour, as Pascal's Round does.
QVariant rounded(double value)
{
    // nearbyint uses the current rounding mode, which by default is round-half-to-even: 2.5
    // becomes 2, 3.5 becomes 4, and -2.5 becomes -2.
    const double result = std::nearbyint(value);
    // The test is written as a negated "<" so that NaN fails it too. The limit 9.2e18 sits just
    // under 2^63, so the cast to qlonglong below cannot overflow.
    if (!(std::abs(result) < 9.2e18))
        throw ReportError(QStringLiteral("Число поза допустимим діапазоном: %1")
                              .arg(DelphiFormat::floatToStr(value)));
    return qlonglong(result);
}

// A result of a mathematical function that is a number (not infinite, not
// undefined), as a Pascal program would have it or stop.
QVariant finite(double result, double argument)
{
    // Catches infinity and NaN, for example Ln(0) = -inf or Sqrt(-1) = NaN. The message names the
    // argument the script passed, not the result.
    if (!std::isfinite(result))
        throw ReportError(QStringLiteral("Число поза допустимим діапазоном: %1")
                              .arg(DelphiFormat::floatToStr(argument)));
    return result;
}

// A mathematical function of one number.
QVariant math(const Arguments& a, double (*function)(double))
{
    // A Null or non-numeric argument reads as 0.
    const double x = a.at(0).toDouble();
    return finite(function(x), x);
}

struct Standard
{
    // The whole string, description included, is passed to addFunction after conversion from
    // UTF-8.
    const char* declaration; // the description follows "//"
    ReportFunction::Body body;
};

// A function-local static, built on the first call and shared after that; the order of the entries
// is the order of registration.
const std::vector<Standard>& standardFunctions()
{
    static const std::vector<Standard> table{
        {"Function IIF(Condition: Boolean; TrueValue, FalseValue: Variant): Variant "
         "//Значення TrueValue, якщо умова істинна, інакше FalseValue",
         [](const Arguments& a) { return a.at(0).toBool() ? a.at(1) : a.at(2); }},
        {"Function FormatFloat(Format: String; Value: Extended): String "
         "//Число за форматом, наприклад '#,##0.00'",
         [](const Arguments& a) {
             return QVariant(DelphiFormat::formatFloat(text(a, 0), a.at(1).toDouble()));
         }},
        {"Function FormatDateTime(Format: String; Value: Variant): String "
         "//Дата й час за форматом, наприклад 'dd.mm.yyyy hh:nn'",
         [](const Arguments& a) {
             return QVariant(DelphiFormat::formatDateTime(text(a, 0), moment(a.at(1))));
         }},
        {"Function IntToStr(Value: Integer): String //Ціле число текстом",
         [](const Arguments& a) { return QVariant(QString::number(a.at(0).toInt())); }},
        {"Function FloatToStr(Value: Extended): String //Число текстом",
         [](const Arguments& a) { return QVariant(DelphiFormat::floatToStr(a.at(0).toDouble())); }},
        {"Function StrToInt(Text: String): Integer //Ціле число з тексту",
         [](const Arguments& a) { return QVariant(DelphiFormat::strToInt(text(a, 0))); }},
        {"Function StrToFloat(Text: String): Extended //Число з тексту",
         [](const Arguments& a) { return QVariant(DelphiFormat::strToFloat(text(a, 0))); }},
        {"Function DateToStr(Value: Variant): String //Дата текстом",
         [](const Arguments& a) {
             // An invalid moment (Null or blank) gives an invalid QDate here.
             return QVariant(DelphiFormat::dateToStr(moment(a.at(0)).date()));
         }},
        {"Function Copy(Text: String; Index, Count: Integer): String "
         "//Count символів тексту, починаючи із символу Index (від 1)",
         [](const Arguments& a) {
             // A Null index or count reads as 0: an index of 0 starts at the first character, and
             // a count of 0 gives "".
             return QVariant(copy(text(a, 0), a.at(1).toInt(), a.at(2).toInt()));
         }},
        {"Function Pos(SubText, Text: String): Integer "
         "//Місце першого входження SubText у текст (від 1), 0 якщо його немає",
         [](const Arguments& a) {
             const QString sub = text(a, 0);
             // indexOf returns 0 for an empty needle, so that case is tested first; without the
             // test Pos('', x) would give 1. A missing text gives -1 + 1 = 0, and Pos('c', 'abc')
             // gives 2 + 1 = 3.
             return QVariant(sub.isEmpty() ? 0 : int(text(a, 1).indexOf(sub) + 1));
         }},
        {"Function Length(Text: String): Integer //Кількість символів тексту",
         [](const Arguments& a) { return QVariant(int(text(a, 0).size())); }},
        {"Function Trim(Text: String): String //Текст без пропусків на початку й у кінці",
         [](const Arguments& a) { return QVariant(trimmed(text(a, 0))); }},
        {"Function UpperCase(Text: String): String //Текст великими літерами",
         [](const Arguments& a) { return QVariant(text(a, 0).toUpper()); }},
        {"Function LowerCase(Text: String): String //Текст малими літерами",
         [](const Arguments& a) { return QVariant(text(a, 0).toLower()); }},
        {"Function Round(Value: Extended): Integer //Число, округлене до цілого",
         [](const Arguments& a) { return rounded(a.at(0).toDouble()); }},
        {"Function Abs(Value: Extended): Extended //Абсолютна величина числа",
         [](const Arguments& a) { return QVariant(std::abs(a.at(0).toDouble())); }},
        {"Function Int(Value: Extended): Extended //Ціла частина числа",
         [](const Arguments& a) { return math(a, [](double x) { return std::trunc(x); }); }},
        {"Function Frac(Value: Extended): Extended //Дробова частина числа",
         [](const Arguments& a) {
             const double x = a.at(0).toDouble();
             // The result keeps the sign of x: Frac(-2.75) = -0.75.
             return QVariant(x - std::trunc(x));
         }},
        {"Function Trunc(Value: Extended): Integer //Число без дробової частини",
         [](const Arguments& a) { return rounded(std::trunc(a.at(0).toDouble())); }},
        {"Function Sqrt(Value: Extended): Extended //Квадратний корінь числа",
         [](const Arguments& a) { return math(a, [](double x) { return std::sqrt(x); }); }},
        {"Function Exp(Value: Extended): Extended //Експонента числа",
         [](const Arguments& a) { return math(a, [](double x) { return std::exp(x); }); }},
        {"Function Ln(Value: Extended): Extended //Натуральний логарифм числа",
         [](const Arguments& a) { return math(a, [](double x) { return std::log(x); }); }},
        {"Function Sin(Value: Extended): Extended //Синус кута в радіанах",
         [](const Arguments& a) { return math(a, [](double x) { return std::sin(x); }); }},
        {"Function Cos(Value: Extended): Extended //Косинус кута в радіанах",
         [](const Arguments& a) { return math(a, [](double x) { return std::cos(x); }); }},
        {"Function ArcTan(Value: Extended): Extended //Арктангенс числа, кут у радіанах",
         [](const Arguments& a) { return math(a, [](double x) { return std::atan(x); }); }},
        {"Function Date: TDateTime //Поточна дата",
         [](const Arguments&) { return QVariant(QDate::currentDate()); }},
        {"Function Now: TDateTime //Поточні дата й час",
         [](const Arguments&) { return QVariant(QDateTime::currentDateTime()); }},
    };
    return table;
}

} // namespace

const QString& standardCategory()
{
    // Static, so every caller gets a reference to the same string object.
    static const QString category = QStringLiteral("Стандартні функції");
    return category;
}

void addStandardFunctions(FunctionRegistry& registry)
{
    // Every table entry is registered under the same category, in table order.
    for (const Standard& function : standardFunctions())
        registry.addFunction(QString::fromUtf8(function.declaration), standardCategory(),
                             function.body);
}

} // namespace report
