/*
 * Splits a text object's text into literal runs and bracketed expressions once, and evaluates it
 * for each copy that is printed. compile walks the text from bracket to bracket, using
 * closingBracket to find each matching ']'. It rewrites the system names into their angle-bracket
 * form before parsing. evaluate joins the literals with each expression's result, shown through
 * display with the optional numeric format.
 */
#include "platform/report/MemoText.h"

#include "platform/script/Values.h"
#include "platform/text/DelphiFormat.h"

#include <QRegularExpression>

namespace report {

namespace {

// The index of the ']' that closes the '[' at `open`, or -1. Brackets nest;
// quoted strings and names may hold brackets.
qsizetype closingBracket(const QString& text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a quote only the same quote character ends it, so brackets in '...' or "..." are
        // not counted.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Page#, TotalPages# and Line# are not Pascal names; the <name> form
// passes them to the resolver as they are written.
QString withSystemNames(const QString& expression)
{
    // The lookbehind skips names already in <...> and names that end a longer word: "Page# + 1"
    // becomes "<Page#> + 1", while "MyPage#" is left as written.
    static const QRegularExpression names(QStringLiteral("(?<![\\w<])(Page|TotalPages|Line)#"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = expression;
    result.replace(names, QStringLiteral("<\\1#>"));
    return result;
}

} // namespace

MemoText MemoText::compile(const QString& text)
{
    MemoText memo;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        const qsizetype close = open < 0 ? -1 : closingBracket(text, open);
        // With no '[' left, or one that never closes, the rest of the text becomes one literal and
        // the loop ends.
        if (close < 0) {
            memo.m_parts.push_back({text.mid(from), {}, false});
            break;
        }
        // A bracket directly at `from` adds no empty literal in front of it.
        if (open > from)
            memo.m_parts.push_back({text.mid(from, open - from), {}, false});
        const QString source = withSystemNames(text.mid(open + 1, close - open - 1));
        memo.m_parts.push_back({{}, script::Expression::parse(source, {false, true}), true});
        from = close + 1;
    }
    return memo;
}

QString MemoText::evaluate(const script::Resolver& resolver, const QString& displayFormat) const
{
    QString result;
    for (const Part& part : m_parts)
        result += part.isExpression ? display(part.expression.evaluate(resolver), displayFormat)
                                    : part.literal;
    return result;
}

bool MemoText::hasExpressions() const
{
    for (const Part& part : m_parts)
        if (part.isExpression)
            return true;
    return false;
}

QString MemoText::display(const QVariant& value, const QString& displayFormat)
{
    const auto kind = script::values::kindOf(value);
    if (!displayFormat.isEmpty() &&
        (kind == script::values::Kind::Integer || kind == script::values::Kind::Float))
        return DelphiFormat::formatFloat(displayFormat, value.toDouble());
    return script::values::toText(value);
}

} // namespace report
