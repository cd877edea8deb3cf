#pragma once

#include <QDateTime>
#include <QString>

// Names under which the utility puts a database in place. A name becomes a
// file name on the embedded server and a database name on PostgreSQL, so it
// is held to a plain identifier before it reaches either.
namespace CatalogName {

// Latin letters, digits and "_", starting with a letter or "_", at most 63
// characters, and not one of the servers' own databases.
bool isValid(const QString& name);
// Throws AppError with the reason when the name is not valid.
void check(const QString& name);

// The dated name an old database is kept aside under:
// "<name>_detached_YYYYMMDD_HHMMSS", shortened to fit 63 characters.
QString keptAside(const QString& name, const QDateTime& when);
// The name a database is loaded under before it takes its own name.
QString staging(const QString& name, const QDateTime& when);

} // namespace CatalogName
