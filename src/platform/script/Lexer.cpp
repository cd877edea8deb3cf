/*
 * Turns source text into tokens on demand. Each next call skips blanks and comments, picks a
 * reader by the first character, and advances m_pos past the token it returns. Tokens record their
 * start offset so that parser and evaluator errors can point into the source. Lookahead goes
 * through at, which returns a null QChar past the end, so readers can peek a character or two
 * without range checks. readUntil lets the parser take raw text up to '>' where the token grammar
 * does not fit.
 */
#include "platform/script/Lexer.h"

#include "platform/script/ScriptError.h"

#include <QSet>

namespace script {

namespace {

bool isNameStart(QChar c)
{
    // QChar::isLetter accepts any Unicode letter, so Cyrillic names are valid.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDecimalDigit(c) ||
           (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

} // namespace

Lexer::Lexer(const QString& source) : m_source(source) {}

bool Lexer::isKeyword(const QString& lowerText)
{
    static const QSet<QString> keywords = {
        QStringLiteral("and"),      QStringLiteral("or"),     QStringLiteral("not"),
        QStringLiteral("div"),      QStringLiteral("mod"),    QStringLiteral("nil"),
        QStringLiteral("null"),     QStringLiteral("true"),   QStringLiteral("false"),
        QStringLiteral("begin"),    QStringLiteral("end"),    QStringLiteral("var"),
        QStringLiteral("if"),       QStringLiteral("then"),   QStringLiteral("else"),
        QStringLiteral("while"),    QStringLiteral("do"),     QStringLiteral("for"),
        QStringLiteral("to"),       QStringLiteral("downto"), QStringLiteral("procedure"),
        QStringLiteral("function"),
    };
    return keywords.contains(lowerText);
}

QChar Lexer::at(int index) const
{
    return index < m_source.size() ? m_source.at(index) : QChar();
}

void Lexer::fail(const QString& problem, int position) const
{
    throw ScriptError(problem, m_source, position);
}

Token Lexer::next()
{
    skipBlanksAndComments();
    if (m_pos >= m_source.size())
        return Token{TokenKind::End, {}, {}, int(m_source.size())};
    const QChar c = at(m_pos);
    if (isDecimalDigit(c))
        return number();
    if (c == QLatin1Char('$'))
        return hexNumber();
    if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
        return string();
    if (c == QLatin1Char('"'))
        return quotedName();
    if (isNameStart(c))
        return name();
    return symbol();
}

QString Lexer::readUntil(QChar closing)
{
    const int start = m_pos;
    const int end = int(m_source.indexOf(closing, start));
    // A line break before the closing character counts as unclosed; the error points at the start
    // of the raw text.
    if (end < 0 || m_source.mid(start, end - start).contains(QLatin1Char('\n')))
        fail(QStringLiteral("Очікується '%1'").arg(closing), start);
    m_pos = end + 1;
    return m_source.mid(start, end - start);
}

void Lexer::skipBlanksAndComments()
{
    // Loops because a comment may be followed by more blanks or comments. A // comment stops
    // before its newline, which the next pass skips as a blank.
    for (;;) {
        while (m_pos < m_source.size() && at(m_pos).isSpace())
            ++m_pos;
        const QChar c = at(m_pos);
        if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('/')) {
            while (m_pos < m_source.size() && at(m_pos) != QLatin1Char('\n'))
                ++m_pos;
        } else if (c == QLatin1Char('{')) {
            skipPast(QStringLiteral("}"), m_pos);
        } else if (c == QLatin1Char('(') && at(m_pos + 1) == QLatin1Char('*')) {
            skipPast(QStringLiteral("*)"), m_pos);
        } else {
            return;
        }
    }
}

void Lexer::skipPast(const QString& closing, int start)
{
    // The search starts after the opening character. Comments do not nest, so the first closing
    // sequence ends the comment.
    const int end = int(m_source.indexOf(closing, start + 1));
    if (end < 0)
        fail(QStringLiteral("Незакритий коментар"), start);
    m_pos = end + int(closing.size());
}

void Lexer::failBadNumber(int start) const
{
    int end = start + 1;
    // Extends the reported text over trailing letters and digits, so 12abc is reported whole
    // rather than as 12.
    while (isNamePart(at(end)))
        ++end;
    fail(QStringLiteral("Неправильне число '%1'").arg(m_source.mid(start, end - start)), start);
}

Token Lexer::number()
{
    const int start = m_pos;
    while (isDecimalDigit(at(m_pos)))
        ++m_pos;
    bool isFloat = false;
    // A dot counts only when a digit follows, so 5. lexes as the integer 5 and then a '.' symbol.
    if (at(m_pos) == QLatin1Char('.') && isDecimalDigit(at(m_pos + 1))) {
        isFloat = true;
        ++m_pos;
        while (isDecimalDigit(at(m_pos)))
            ++m_pos;
    }
    if (at(m_pos).toLower() == QLatin1Char('e')) {
        int p = m_pos + 1;
        if (at(p) == QLatin1Char('+') || at(p) == QLatin1Char('-'))
            ++p;
        // An e without exponent digits is not consumed, so 1e then fails as a bad number through
        // the check below.
        if (isDecimalDigit(at(p))) {
            isFloat = true;
            m_pos = p;
            while (isDecimalDigit(at(m_pos)))
                ++m_pos;
        }
    }
    if (isNamePart(at(m_pos)))
        failBadNumber(start);
    const QString text = m_source.mid(start, m_pos - start);
    bool ok = false;
    // Integer text too large for qlonglong fails toLongLong and falls back to a double, e.g.
    // 99999999999999999999.
    const qlonglong integer = isFloat ? 0 : text.toLongLong(&ok);
    const QVariant value = ok ? QVariant(integer) : QVariant(text.toDouble());
    return Token{TokenKind::Number, text, value, start};
}

Token Lexer::hexNumber()
{
    const int start = m_pos++;
    while (isHexDigit(at(m_pos)))
        ++m_pos;
    const QString text = m_source.mid(start, m_pos - start);
    bool ok = false;
    const qlonglong value = text.mid(1).toLongLong(&ok, 16);
    // A lone $ has empty digits, and digits beyond the qlonglong range fail the conversion; $FF
    // gives 255.
    if (!ok || isNamePart(at(m_pos)))
        failBadNumber(start);
    return Token{TokenKind::Number, text, QVariant(value), start};
}

// 'it''s' and #13#10 parts written together make one string, as in Pascal.
Token Lexer::string()
{
    const int start = m_pos;
    QString value;
    // Each pass reads one quoted or # part. The loop ends at the first character that starts
    // neither, so parts separated by a blank become separate tokens.
    for (;;) {
        if (at(m_pos) == QLatin1Char('\'')) {
            ++m_pos;
            for (;;) {
                // A line break inside the quotes is kept in the value; only the end of the source
                // makes the string unclosed.
                if (m_pos >= m_source.size())
                    fail(QStringLiteral("Незакритий текстовий рядок"), start);
                const QChar c = at(m_pos++);
                if (c != QLatin1Char('\'')) {
                    value.append(c);
                } else if (at(m_pos) == QLatin1Char('\'')) {
                    value.append(c);
                    ++m_pos;
                } else {
                    break;
                }
            }
        } else if (at(m_pos) == QLatin1Char('#')) {
            const int codeStart = m_pos++;
            const bool hex = at(m_pos) == QLatin1Char('$');
            if (hex)
                ++m_pos;
            const int digitsStart = m_pos;
            while (hex ? isHexDigit(at(m_pos)) : isDecimalDigit(at(m_pos)))
                ++m_pos;
            bool ok = false;
            const uint code =
                m_source.mid(digitsStart, m_pos - digitsStart).toUInt(&ok, hex ? 16 : 10);
            // A # without digits, or a code above 0xFFFF, is an error; #$1F reads its digits as
            // hex.
            if (!ok || code > 0xFFFF)
                fail(QStringLiteral("Неправильний код символу '%1'")
                         .arg(m_source.mid(codeStart, m_pos - codeStart)),
                     codeStart);
            value.append(QChar(char16_t(code)));
        } else {
            break;
        }
    }
    // text keeps the source spelling with quotes and codes, while value holds the resolved
    // characters.
    return Token{TokenKind::String, m_source.mid(start, m_pos - start), value, start};
}

Token Lexer::name()
{
    const int start = m_pos;
    while (isNamePart(at(m_pos)))
        ++m_pos;
    const QString text = m_source.mid(start, m_pos - start);
    const QString lower = text.toLower();
    if (isKeyword(lower))
        return Token{TokenKind::Keyword, lower, {}, start};
    return Token{TokenKind::Name, text, {}, start};
}

Token Lexer::quotedName()
{
    const int start = m_pos++;
    const int end = int(m_source.indexOf(QLatin1Char('"'), m_pos));
    if (end < 0)
        fail(QStringLiteral("Незакрите ім'я"), start);
    m_pos = end + 1;
    // The text between the quotes may be empty or span lines.
    return Token{TokenKind::QuotedName, m_source.mid(start + 1, end - start - 1), {}, start};
}

Token Lexer::symbol()
{
    static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                        QStringLiteral(">="), QStringLiteral(":=")};
    static const QString oneChar = QStringLiteral("+-*/=<>(),.;:[]");
    const int start = m_pos;
    const QString pair = m_source.mid(m_pos, 2);
    // Pairs are tried first, so <= is one token rather than < followed by =.
    if (twoChar.contains(pair)) {
        m_pos += 2;
        return Token{TokenKind::Symbol, pair, {}, start};
    }
    const QChar c = at(m_pos);
    if (!oneChar.contains(c))
        fail(QStringLiteral("Неприпустимий символ '%1'").arg(c), start);
    ++m_pos;
    return Token{TokenKind::Symbol, QString(c), {}, start};
}

} // namespace script
