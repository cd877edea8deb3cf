#pragma once

#include "platform/db/TableMeta.h"

#include <QString>
#include <QStringList>

class Connection;
class SqliteFile;

// Loads a database file into an empty PostgreSQL database, as one
// transaction: either the embedded catalogue file of the journal program, or
// a plain SQL text (a dump written with INSERT statements).
namespace CatalogCopy {

// A column's declared SQLite type as the program's column kind; `size` gets
// the length of a varchar.
ColumnType typeOf(const QString& declared, int& size);

// The declared shape of one table of the file: columns, key and indexes.
TableMeta readTable(SqliteFile& source, const QString& table);
// The user tables of the file, in the order they were created.
QStringList tablesOf(SqliteFile& source);

// Creates every table of the file in the target from the file's own
// declarations, copies all rows and sets each identity past its largest key.
void copyCatalogue(SqliteFile& source, Connection& target);

// Whether the file holds text (UTF-8, no NUL bytes) rather than binary data.
bool isText(const QString& path);

// Runs the file's text statement by statement; afterwards the program's core
// tables must be there. A COPY from the client or a psql command is refused.
void runDump(const QString& path, Connection& target);

} // namespace CatalogCopy
