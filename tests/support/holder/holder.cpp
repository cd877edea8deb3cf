// Another workstation in a process of its own, for the tests of waiting on
// one: it opens the database, begins a write transaction (taking the write
// lock), prints "locked" and then obeys its input line by line:
//   exec <sql>   runs a statement inside the transaction, prints "done"
//   commit       commits, prints "committed"
// A failure prints "failed: <text>". The end of its input ends the process
// (the transaction rolls back). Arguments: "sqlite <file>" or
// "postgresql <host> <port> <database> <login> [<idle-in-transaction ms>]".
#include "../ChildWorkstation.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <optional>
#include <string>

using ChildWorkstation::paramsOf;
using ChildWorkstation::say;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<Connection> connection;
    std::optional<Transaction> transaction;
    try {
        connection = Connection::open(paramsOf(app.arguments().mid(1)));
        transaction.emplace(*connection);
        say(QStringLiteral("locked"));
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            if (command.startsWith(QLatin1String("exec "))) {
                connection->exec(command.mid(5));
                say(QStringLiteral("done"));
            } else if (command == QLatin1String("commit")) {
                transaction->commit();
                say(QStringLiteral("committed"));
            }
        }
    } catch (const std::exception& error) {
        say(QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
    }
    transaction.reset();
    connection.reset();
    return 0;
}
