#pragma once

#include "data/NewCatalogue.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <memory>

// Servers and catalogue files for the attach tests: the embedded server
// always, a PostgreSQL server when VORN_TEST_PG names one.
namespace AttachFixture {

struct Server
{
    QString name; // as typed into the utility: "(local)" or "host:port"
    QString login;
    QString password;
    bool available = true;
};

Server local();
// From VORN_TEST_PG ("host=... port=... user=... [password=...]"); not
// available when the variable is empty.
Server postgres();
Server byEngine(const QString& engine); // "sqlite" or "postgres"

// The first user of every catalogue the tests make.
NewCatalogue::FirstUser firstUser();

// A catalogue file made as the journal program makes a new one (the schema,
// the right codes, a role and the first user), with a few rows marked with
// `marker` (the family name of the one person). Agreement keys are 1, 2 and 5.
void makeCatalogue(const QString& path, const QString& marker);

// The connection the journal program opens on a catalogue of a server.
std::unique_ptr<Connection> openAsProgram(const Server& server, const QString& database);
// The marker of a catalogue opened as the program opens it.
QString markerOf(const Server& server, const QString& database);

// Names on the server: the embedded catalogue files (without ".sqlite") or
// the PostgreSQL databases.
QStringList databases(const Server& server);
// A tag unique to this test run, so that runs against one server never meet.
QString runTag();
// "<stem>_<run tag>"
QString uniqueName(const QString& stem);
// Drops the PostgreSQL databases whose names hold the run tag.
void dropRunDatabases(const Server& server);

} // namespace AttachFixture
