#pragma once

#include <QString>
#include <QVariant>

namespace script {

enum class TokenKind
{
    End,
    Number,     // value: qlonglong or double
    String,     // value: the text, quotes and #codes resolved
    Name,       // text as written
    QuotedName, // "Field": text without the quotes
    Keyword,    // text in lower case
    Symbol,     // text: + - * / = <> < > <= >= ( ) , . ; : := [ ]
};

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    QVariant value;
    int position = 0;
};

// Splits Pascal-style source into tokens, one at a time, skipping blanks and
// the three comment forms (//, { }, (* *)). Keywords are recognised in any case.
class Lexer
{
public:
    explicit Lexer(const QString& source);

    Token next();
    // The raw text from the current place up to `closing` (consumed, not
    // returned): the <Dataset."Field"> names of report templates.
    QString readUntil(QChar closing);

    const QString& source() const { return m_source; }
    static bool isKeyword(const QString& lowerText);

private:
    void skipBlanksAndComments();
    void skipPast(const QString& closing, int start);
    Token number();
    Token hexNumber();
    Token string();
    Token name();
    Token quotedName();
    Token symbol();
    QChar at(int index) const;
    [[noreturn]] void failBadNumber(int start) const;
    [[noreturn]] void fail(const QString& problem, int position) const;

    QString m_source;
    int m_pos = 0;
};

} // namespace script
