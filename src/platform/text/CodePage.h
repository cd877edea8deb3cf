#pragma once

#include <QByteArray>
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

// The text of a file that may be in either encoding, decided by the whole
// file: UTF-8 when it begins with the UTF-8 byte order mark (dropped); else
// UTF-8 when no byte of it is out of place in UTF-8, or when the places
// where bytes form no UTF-8 character are at most one for every
// kUtf8PerDamage well-formed characters beyond ASCII (a UTF-8 file with a
// stray byte of another encoding): each such place then reads as U+FFFD and
// `damaged` counts them. Any other file is Windows-1251 whole.
struct FileText
{
    QString text;
    bool utf8 = false;
    int damaged = 0;
};
constexpr int kUtf8PerDamage = 10;
FileText decodeFileText(const QByteArray& bytes);
// The name of the UTF-16 or UTF-32 encoding the bytes are in, told by their
// byte order mark or by the zero bytes beside the ASCII they begin with;
// empty for a file in an encoding of single bytes or UTF-8.
QString wideEncoding(const QByteArray& bytes);
// Writes the text in Windows-1251 when it fits the code page, so that older
// readers keep reading it, and in UTF-8 when it does not, so that nothing is lost.
bool writeFile1251OrUtf8(const QString& path, const QString& text);

} // namespace CodePage
