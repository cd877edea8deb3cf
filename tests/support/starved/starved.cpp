// A workstation doing the program's long work in a process of its own, for
// the tests that starve it (StarvedClient): it opens the database, does one
// piece of work, and prints "done", or "failed: <text>".
//   catalogue <work folder> <login> <password> <database>...
//       creates a catalogue as the program creates one (NewCatalogue::create)
//   dump <file> <database>...
//       loads a dump as the utility loads one (CatalogCopy::runDump)
// <database> is "sqlite <file>" or "postgresql <host> <port> <database>
// <login> <idle-in-transaction ms>".
#include "../ChildWorkstation.h"
#include "attach/CatalogCopy.h"
#include "data/NewCatalogue.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QStringList>

using ChildWorkstation::paramsOf;
using ChildWorkstation::say;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString work = args.value(1);
    try {
        if (work == QLatin1String("catalogue")) {
            const auto connection = Connection::open(paramsOf(args.mid(5)));
            NewCatalogue::create(*connection, args.value(2), {args.value(3), {}, args.value(4)});
        } else if (work == QLatin1String("dump")) {
            const auto connection = Connection::open(paramsOf(args.mid(3)));
            CatalogCopy::runDump(args.value(2), *connection);
        } else {
            say(QStringLiteral("failed: no such work: ") + work);
            return 1;
        }
        say(QStringLiteral("done"));
    } catch (const std::exception& error) {
        say(QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
    }
    return 0;
}
