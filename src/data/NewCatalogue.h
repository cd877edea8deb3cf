#pragma once

#include <QString>

class Connection;

// A catalogue created by the program: the whole schema, then the rows that
// let its first user in. The embedded server has no logins of its own, so
// the first user's password is kept in the Access row as a salted hash and
// checked by the program.
namespace NewCatalogue {

struct FirstUser
{
    QString login;    // at most 20 characters
    QString name;     // shown in the status bar; the login when empty
    QString password; // stored only as a salted hash
};

// Creates every missing table (from the work folder's scripts where there
// are some), then the right codes, the customer kinds with fixed codes, a
// role holding every right and the Access row of the first user, in one
// transaction. Throws DbError or AppError.
void create(Connection& connection, const QString& workFolder, const FirstUser& user);

// Inserts the right codes the program reads that TypeRole lacks; returns how
// many it inserted.
int insertRightCodes(Connection& connection);

// Inserts the customer kinds with fixed codes that TypeUser lacks; returns how
// many it inserted.
int insertCustomerKinds(Connection& connection);

// Whether the login (any letter case) has an Access row whose password hash
// matches the password.
bool passwordMatches(Connection& connection, const QString& login, const QString& password);

} // namespace NewCatalogue
