/*
 * Splits typed SQL into batches on lines reading go and runs each through the connection's script
 * runner.
 */
#include "attach/SqlText.h"

#include "platform/db/Connection.h"

namespace SqlText {

QStringList batches(const QString& text)
{
    QStringList found;
    QString statement;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Compared after trimming, so a line "  GO " ends a batch while "go;" stays as SQL.
        if (trimmed.toLower() == QLatin1String("go")) {
            // Consecutive or leading go lines add no empty batch.
            if (!statement.isEmpty())
                found.append(statement);
            statement.clear();
        } else if (!trimmed.isEmpty()) {
            statement += line;
            statement += QLatin1Char('\n');
        }
    }
    // Text after the last go, or text with no go at all, forms the final batch.
    if (!statement.isEmpty())
        found.append(statement);
    return found;
}

void runBatches(Connection& connection, const QString& text)
{
    for (const QString& batch : batches(text))
        connection.runScript(batch);
}

} // namespace SqlText
