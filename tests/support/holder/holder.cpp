// Another workstation in a process of its own, for the tests of waiting on
// one: it opens the database, begins a write transaction (taking the write
// lock), prints "locked" and then obeys its input line by line:
//   exec <sql>   runs a statement inside the transaction, prints "done"
//   commit       commits, prints "committed"
// A failure prints "failed: <text>". The end of its input ends the process
// (the transaction rolls back). Arguments: "sqlite <file>" or
// "postgresql <host> <port> <database> <login> [<idle-in-transaction ms>]".
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

void say(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

Connection::Params paramsOf(const QStringList& args)
{
    Connection::Params params;
    if (args.value(1) == QLatin1String("sqlite")) {
        params.engine = Engine::SQLite;
        params.file = args.value(2);
        return params;
    }
    params.engine = Engine::PostgreSQL;
    params.host = args.value(2);
    params.port = args.value(3).toInt();
    params.database = args.value(4);
    params.login = args.value(5);
    if (args.size() > 6)
        params.idleTransactionMs = args.value(6).toInt();
    return params;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<Connection> connection;
    std::optional<Transaction> transaction;
    try {
        connection = Connection::open(paramsOf(app.arguments()));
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
