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

} // namespace CodePage
