#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// Writers of the files the imports read, for fixtures made by the tests
// themselves: Excel workbooks (through python3-xlwt), Paradox tables
// (through pxlib) and Windows-1251 text files.
namespace ImportFiles {

// A workbook of one sheet: each row a list of cells, a QString a text cell,
// an int or double a number cell, a QDate a date-formatted cell, a QDateTime
// a cell formatted as date and time, Null an empty cell. Returns the writer's complaint, empty on
// success.
QString writeWorkbook(const QString& path, const QList<QVariantList>& rows);

// A field of a Paradox table: its name, its type letter as Paradox names
// them ('A' text of `size` characters, 'I' long integer, 'S' short, '+'
// autoincrement, 'N' number, 'D' date, '@' timestamp, 'L' logical, 'M' memo
// of `size` bytes in the record: its first `size` - 10 characters and the
// pointer to the whole in the table's blob file).
struct Field
{
    QByteArray name;
    char type = 'A';
    int size = 0;
};

// The bytes a field takes in a record of a table written here.
int fieldSize(const Field& field);

// A Paradox table with the rows given (QString, integers, double, QDate,
// QDateTime, bool or Null per field), written through pxlib's own API; texts
// go in the code page given (1251 or 866), which the table's header names.
// A table with a memo field gets its blob file beside it (the table's name
// with ".MB").
bool writeParadox(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows,
                  int codePage = 1251);

// A text file in Windows-1251, lines ended by CR LF.
bool writeText1251(const QString& path, const QStringList& lines);

} // namespace ImportFiles
