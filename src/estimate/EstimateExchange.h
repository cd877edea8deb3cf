#pragma once

#include <functional>

#include "estimate/EstimateRows.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class Connection;

// The estimate exchange file: one agreement's estimate (its flags,
// collections, sections, parameters and value rows) as a text file in
// Windows-1251, one element per line, that another agreement, database or
// workstation reads back. Texts are escaped (&lt; &gt; &amp; and line breaks
// as character references) and numbers and dates are written in one
// invariant form; files written without escaping, with the decimal comma or
// in the dd.MM.yyyy date form are read as well.
namespace estimate::exchange {

// One element: a column's name as the file spells it and its text.
using Element = QPair<QString, QString>;

struct Row
{
    QList<Element> columns;
};

struct Section
{
    Row row;
    QList<Row> parameters;
    QList<Row> values;
};

struct Collection
{
    Row row;
    QList<Section> sections;
};

struct EstimateFile
{
    bool hasHeader = false; // the file holds "<COST>"
    QList<Element> flags;   // agreement flags the file names
    QList<Collection> collections;
};

// The agreement's flags the file carries, in the file's order.
const QStringList& flagColumns();

// The file of the agreement's estimate; `flags` gives the agreement's flag
// columns as the editor shows them (an absent or Null flag gives no line).
QByteArray exportEstimate(Connection& connection, Key agreement, const QVariantMap& flags);

// Reads a whole file; a file that ends inside a block (truncated) or names a
// block that is not closed throws AppError, so that nothing of it is written.
EstimateFile parseEstimate(const QByteArray& bytes);

// Appends the file's estimate to the agreement, each section whole in a
// transaction of its own (a collection with its first section): the rows
// get new keys and their parents' keys, only the columns the export writes
// are taken, and a value that does not convert (a Boolean or a date) throws
// ConversionError with nothing written. Returns the agreement's flags the
// file names, converted (True/False), for the editor to put into the record.
// `carryOn`, when given, is asked after each section (and each collection
// without sections), with no transaction open, with the rows written so far
// and the rows the file holds, so that a gauge runs over the real work and
// ends full; false stops the import there, keeping the whole sections
// written so far. A failure after some sections keeps them and says how many
// were written.
QVariantMap importEstimate(Connection& connection, Key agreement, const EstimateFile& file,
                           const std::function<bool(int done, int total)>& carryOn = {});

// Escaping of one value and its reverse.
QString escapeText(const QString& text);
QString unescapeText(const QString& text);

} // namespace estimate::exchange
