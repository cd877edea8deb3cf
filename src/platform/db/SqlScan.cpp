#include "platform/db/SqlScan.h"

#include <QRegularExpression>

namespace {

// The end of a quoted name or text starting at `open`; -1 when it never closes.
qsizetype closingQuote(const QString& text, qsizetype open)
{
    const QChar quote = text[open];
    for (qsizetype end = open + 1; end < text.size(); ++end) {
        if (text[end] != quote)
            continue;
        if (end + 1 < text.size() && text[end + 1] == quote)
            ++end; // a doubled quote stands for itself
        else
            return end;
    }
    return -1;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Words that end an ORDER BY list standing at the list's own depth.
bool endsOrderList(QStringView word)
{
    static const char* const words[] = {"LIMIT",  "OFFSET", "FETCH",  "FOR",    "ROWS",     "RANGE",
                                        "GROUPS", "UNION",  "WINDOW", "EXCEPT", "INTERSECT"};
    for (const char* stop : words)
        if (word.compare(QLatin1String(stop), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One term between `begin` and `end` (a comma or the list's end), its
// direction, Nulls placement and collation read from its last words.
SqlScan::OrderTerm readTerm(const QString& text, const QString& code, qsizetype begin,
                            qsizetype end)
{
    // Blanks are judged in the text: a quoted name is blank in the code.
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    SqlScan::OrderTerm term;
    term.begin = begin;
    term.end = end;
    const QString part = code.mid(begin, end - begin);
    qsizetype stop = part.size();
    const auto trimmedTo = [&](qsizetype at) {
        while (at > 0 && text[begin + at - 1].isSpace())
            --at;
        return at;
    };
    static const QRegularExpression nulls(QStringLiteral("\\bNULLS\\s+(FIRST|LAST)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression direction(QStringLiteral("\\b(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\b[\\w.\\s]*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = nulls.match(QStringView(part).left(stop));
    if (m.hasMatch()) {
        term.nullsGiven = true;
        term.nullsFirst = m.captured(1).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
        stop = trimmedTo(m.capturedStart());
    }
    m = direction.match(QStringView(part).left(stop));
    if (m.hasMatch()) {
        term.descending = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        stop = trimmedTo(m.capturedStart());
    }
    term.expressionEnd = begin + stop;
    m = collate.match(QStringView(part).left(stop));
    if (m.hasMatch())
        term.collateAt = begin + m.capturedStart();
    return term;
}

// The terms of the list starting at `from`, at parenthesis depth `level`.
QList<SqlScan::OrderTerm> termsFrom(const QString& text, const QString& code,
                                    const QList<int>& depth, qsizetype from, int level)
{
    QList<SqlScan::OrderTerm> terms;
    qsizetype start = from;
    qsizetype i = from;
    for (; i < code.size(); ++i) {
        if (depth[i] < level)
            break; // the parenthesis around the list closes
        if (depth[i] > level)
            continue;
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u',') {
            terms.append(readTerm(text, code, start, i));
            start = i + 1;
        } else if (c.isLetter() && (i == 0 || !isWordChar(code[i - 1]))) {
            qsizetype wordEnd = i;
            while (wordEnd < code.size() && isWordChar(code[wordEnd]))
                ++wordEnd;
            if (endsOrderList(QStringView(code).mid(i, wordEnd - i)))
                break;
            i = wordEnd - 1;
        }
    }
    terms.append(readTerm(text, code, start, i));
    return terms;
}

} // namespace

namespace SqlScan {

QString codeOnly(const QString& text, bool* closed)
{
    QString code = text;
    bool complete = true;
    const auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < code.size(); ++i)
            code[i] = u' ';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        qsizetype end = -1;
        if (c == u'\'' || c == u'"') {
            end = closingQuote(text, i);
            complete = complete && end >= 0;
            end = end < 0 ? text.size() : end + 1;
        } else if (c == u'-' && next == u'-') {
            end = text.indexOf(u'\n', i);
            end = end < 0 ? text.size() : end;
        } else if (c == u'/' && next == u'*') {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            complete = complete && end >= 0;
            end = end < 0 ? text.size() : end + 2;
        }
        if (end > i) {
            blank(i, end);
            i = end - 1;
        }
    }
    if (closed)
        *closed = complete;
    return code;
}

QList<int> depths(const QString& code)
{
    QList<int> depth(code.size());
    int level = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == u')')
            --level;
        depth[i] = level;
        if (code[i] == u'(')
            ++level;
    }
    return depth;
}

QString OrderTerm::expression(const QString& text) const
{
    const qsizetype stop = collateAt >= 0 ? collateAt : expressionEnd;
    return text.mid(begin, stop - begin).trimmed();
}

QString OrderTerm::collation(const QString& text) const
{
    if (collateAt < 0)
        return {};
    const qsizetype name = collateAt + qsizetype(sizeof("COLLATE") - 1);
    return text.mid(name, expressionEnd - name).trimmed();
}

QList<OrderTerm> orderTerms(const QString& statement)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<OrderTerm> terms;
    if (!statement.contains(QLatin1String("order"), Qt::CaseInsensitive))
        return terms;
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    for (auto it = orderBy.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        terms += termsFrom(statement, code, depth, m.capturedEnd(), depth[m.capturedStart()]);
    }
    return terms;
}

QList<OrderTerm> termList(const QString& terms)
{
    const QString code = codeOnly(terms);
    return termsFrom(terms, code, depths(code), 0, 0);
}

bool isPlainName(const QString& expression)
{
    static const QRegularExpression name(QStringLiteral(
        "^(?:(?:[A-Za-z_]\\w*|\"[^\"]+\")\\s*\\.\\s*)*(?:[A-Za-z_]\\w*|\"[^\"]+\")$"));
    return name.match(expression.trimmed()).hasMatch();
}

bool isAliasOfExpression(const QString& statement, const QString& name)
{
    if (!isPlainName(name) || name.contains(u'.') || name.contains(u'"'))
        return false;
    const QRegularExpression alias(QStringLiteral("\\bAS\\s+") + QRegularExpression::escape(name) +
                                       QStringLiteral("\\b"),
                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression selectWord(
        QStringLiteral("^\\s*SELECT\\s+(?:(?:DISTINCT|ALL)\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    for (auto it = alias.globalMatch(code); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        const int level = depth[at];
        qsizetype start = at;
        while (start > 0 && depth[start - 1] >= level &&
               !(depth[start - 1] == level && code[start - 1] == u','))
            --start;
        static const QRegularExpression from(QStringLiteral("\\bFROM\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (from.match(QStringView(code).mid(start, at - start)).hasMatch())
            continue; // a table's alias
        QString item = statement.mid(start, at - start);
        item.remove(selectWord);
        if (!isPlainName(item))
            return true;
    }
    return false;
}

} // namespace SqlScan
