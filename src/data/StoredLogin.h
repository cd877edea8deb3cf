#pragma once

#include <QString>

#include <optional>

// The connection values the program remembers between starts: server,
// catalogue and login in the user's settings, the password in the desktop's
// credential store, and whether to log in without asking.
namespace StoredLogin {

struct Values
{
    QString server;  // "(local)" unless stored
    QString catalog; // "Tarn" unless stored
    QString login;   // "sa" unless stored
};

Values read();
void write(const Values& values);

// The remembered password; nothing when none is kept or the store cannot be reached.
std::optional<QString> password();

// Keeps the password for the next start. When the credential store refuses
// it, says so and turns automatic login off, so that the next start asks for
// the password instead of failing with a wrong one. True when it was kept.
bool rememberPassword(const QString& password);

// Forgets the password and turns automatic login off.
void forget();

// Whether the next start logs in without the connection dialog.
bool automaticLogin();
void setAutomaticLogin(bool on);

// The message shown when the credential store refuses the password.
QString notKeptText();

} // namespace StoredLogin
