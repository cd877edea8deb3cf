#pragma once

#include <QString>
#include <QStringList>

class Connection;

// SQL text typed into the utility, run as a script of batches.
namespace SqlText {

// The batches of the text: a line that is "go" (any case, blanks around)
// ends a batch; blank lines are dropped, other lines kept as typed.
QStringList batches(const QString& text);

// Runs the batches in order, each statement by statement. A failure throws
// DbError naming the statement; what ran before it stays done.
void runBatches(Connection& connection, const QString& text);

} // namespace SqlText
