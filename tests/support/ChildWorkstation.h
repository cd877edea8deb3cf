#pragma once
// What the test's child workstations (holder, starved) share: their answers
// on standard output and the database named on their command line.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace ChildWorkstation {

// One line of the child's answer, at once.
inline void say(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// "sqlite <file>" or "postgresql <host> <port> <database> <login>
// [<idle-in-transaction ms>]".
inline Connection::Params paramsOf(const QStringList& args)
{
    Connection::Params params;
    if (args.value(0) == QLatin1String("sqlite")) {
        params.engine = Engine::SQLite;
        params.file = args.value(1);
        return params;
    }
    params.engine = Engine::PostgreSQL;
    params.host = args.value(1);
    params.port = args.value(2).toInt();
    params.database = args.value(3);
    params.login = args.value(4);
    if (args.size() > 5)
        params.idleTransactionMs = args.value(5).toInt();
    return params;
}

} // namespace ChildWorkstation
