#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// Rows that rows of other tables still point to (Schema::referencesTo) are
// neither deleted nor given another code: those rows would be left pointing
// nowhere. The checks run inside the delete's or the post's transaction.
namespace ReferenceGuard {

// Makes every dataset that writes a referenced table refuse, in its
// BeforeDelete and before the handler it had, to delete a row still in use,
// and in its BeforePost, before the handler it had, to change a code (a
// column other rows point at) that rows still use.
void install(const QList<Dataset*>& datasets);

// Throws DbError naming the first table whose rows still use the current row of `row`.
void refuseWhenUsed(Connection& connection, const Dataset& row);
// For a row being edited: throws DbError naming the first table whose rows
// still use the row's codes as they were before the edit, when the edit changes one.
void refuseCodeChangeWhenUsed(Connection& connection, const Dataset& row);

// A cascade: deletes every row of `table` whose `column` equals `value`, as
// one step of the caller's transaction; throws DbError, deleting nothing,
// when other tables still use any of them. Returns the rows deleted.
int deleteRowsOf(Connection& connection, const QString& table, const QString& column,
                 const QVariant& value);

} // namespace ReferenceGuard
