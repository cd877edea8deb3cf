#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

namespace TestSupport {

// The program's long work done by a workstation starved by other work: the
// starved program (tests/support/starved) does it in a process of its own,
// which is let run only `runMs` of every `periodMs` (stopped and continued in
// turn). Everything it does takes that many times longer whatever the
// machine's own load, which only slows it more; a server waiting on it sees
// every pause of the client stretched alike.
class StarvedClient
{
public:
    explicit StarvedClient(int runMs = 10, int periodMs = 100);

    // Creates a catalogue with its first user as the program does; returns
    // what the starved program answered: "done" or "failed: <text>".
    QString createCatalogue(const Connection::Params& database, const QString& workFolder,
                            const QString& login, const QString& password) const;
    // Loads a dump onto the database as the utility does; the same answers.
    QString loadDump(const Connection::Params& database, const QString& file) const;

private:
    QString run(const QStringList& args, const Connection::Params& database) const;

    int m_runMs, m_periodMs;
};

} // namespace TestSupport
