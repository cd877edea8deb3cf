#pragma once

#include <QString>
#include <QStringList>

class Connection;

// A price catalogue written out as SQL and read back: the rows of the
// catalogue tables (kinds, units, collections with their coefficients,
// sections with categories, parameters, value tables and notes, estimate
// templates) as INSERT statements that run on both engines. A catalogue
// built through the forms becomes a fixture of the estimate's tests this way.
namespace estimate::fixture {

// The tables written, in the order they are written and loaded.
const QStringList& catalogueTables();

// Every row of those tables by key, one INSERT a row, Null columns left out.
QString exportCatalogue(Connection& connection);

// Runs an exported catalogue into a database that has the tables (see
// installTables), and moves identity keys past the loaded rows.
void loadCatalogue(Connection& connection, const QString& sql);

} // namespace estimate::fixture
