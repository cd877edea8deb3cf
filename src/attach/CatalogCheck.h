#pragma once

#include "attach/SqliteFile.h"

#include <QString>
#include <QStringList>

#include <memory>

// Whether a file is a database of the journal program: it opens as SQLite
// read-only, passes SQLite's integrity check and holds the program's core
// tables. Nothing is written to the file.
namespace CatalogCheck {

// A few tables every catalogue of the program has.
const QStringList& coreTables();

// Opens the file read-only and checks it; throws AppError naming the file and
// the reason when it is not a database of the program.
std::unique_ptr<SqliteFile> openChecked(const QString& path);

// The core tables missing from a list of table names (any letter case).
QStringList missingCoreTables(const QStringList& tables);

// The refusal text for a file that is not a database of the program.
QString refusal(const QString& path, const QString& reason);

} // namespace CatalogCheck
