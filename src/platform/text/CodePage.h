#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Windows-1251, the code page of the firm's files (exchange files, language
// files, old logs), through Qt's converter.
namespace CodePage {

QString decode1251(const QByteArray& bytes);
QByteArray encode1251(const QString& text);

// Code of one character in Windows-1251; 0x3F ('?') when it has none there.
int charCode1251(QChar ch);
QChar charFrom1251(unsigned char code);

// Whole-file helpers; false when the file cannot be read or written.
bool readFile1251(const QString& path, QString& text);
bool writeFile1251(const QString& path, const QString& text);

// Whether every character of the text has a code in Windows-1251.
bool fits1251(const QString& text);
// Text of a file that may be in either encoding: UTF-8 when the bytes are
// valid UTF-8, Windows-1251 otherwise (its Cyrillic is never valid UTF-8).
QString decodeUtf8Or1251(const QByteArray& bytes);
bool readFileUtf8Or1251(const QString& path, QString& text);

// The text of a file that may be in either encoding, or in both: a file
// written in one and added to in the other is read line by line (lines end
// with CR LF, LF or CR). A line that is valid UTF-8 is UTF-8; one whose bytes
// form no UTF-8 character in places is UTF-8 still when it holds more
// well-formed UTF-8 Cyrillic letters than such places (a UTF-8 line with a
// stray byte of another encoding: each place reads as U+FFFD, and `damaged`
// counts them), and Windows-1251 otherwise (its Cyrillic letters, side by
// side, are no UTF-8). A line that holds both is decided stretch by stretch
// between its tags ("<" … ">"), as lines are: a file without line breaks
// holds all its elements on one. The file's own encoding is that of most of
// its lines (or stretches) beyond ASCII, UTF-8 when it begins with the UTF-8
// byte order mark (dropped); a valid UTF-8 line with no Cyrillic letter (a
// pair of Windows-1251 letters may spell one) follows it. The lines (or
// stretches) read otherwise than the file, and those read as Windows-1251
// that hold UTF-8 Cyrillic letters of their own, are `mixed`: a reader names
// them. In a line (or stretch) read as Windows-1251, the UTF-8 characters
// another writer put there ("ї", "№") are read as UTF-8 where they stand
// apart from its Windows-1251 characters and read as no Windows-1251 text
// ("С—", "в„–"), each such run `mixed` itself; where they meet its Windows-1251
// characters, the line is `mixed` as read in Windows-1251.
struct FileText
{
    struct Line
    {
        int number;         // from 1
        bool utf8;          // read as UTF-8, else as Windows-1251
        qsizetype from, to; // the characters of `text` so read, the line end not included
    };
    QString text;
    bool utf8 = false;
    int damaged = 0;
    QList<int> damagedLines; // the lines holding the places read as U+FFFD
    QList<Line> mixed;
};
FileText decodeFileText(const QByteArray& bytes);
// The name of the UTF-16 or UTF-32 encoding the bytes are in, told by their
// byte order mark or by the zero bytes beside the ASCII they begin with;
// empty for a file in an encoding of single bytes or UTF-8.
QString wideEncoding(const QByteArray& bytes);
// Writes the text in Windows-1251 when it fits the code page, so that older
// readers keep reading it, and in UTF-8 when it does not, so that nothing is lost.
bool writeFile1251OrUtf8(const QString& path, const QString& text);

} // namespace CodePage
