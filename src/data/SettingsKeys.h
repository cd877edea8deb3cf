#pragma once

#include <QString>

// The two places of the program's string settings.
namespace SettingsKeys {

// Under the machine root: settings, automatic login, version.
inline QString program()
{
    return QStringLiteral("\\SOFTWARE\\Vorn2");
}

// Under the user root: last login, server and database of the connection.
inline QString connection()
{
    return QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2");
}

// How long, in whole seconds, a save waits for another workstation's write
// before it is refused (a setting under program()), and its default.
inline QString lockWait()
{
    return QStringLiteral("LockWait");
}
inline QString lockWaitDefault()
{
    return QStringLiteral("5");
}
// The waits the settings form takes, in seconds: at least a second, at most
// ten minutes (a stored value outside is read as the nearest of these).
constexpr int lockWaitLeast = 1;
constexpr int lockWaitMost = 600;

// Name of the remembered connection password in the credential store.
inline QString passwordEntry()
{
    return QStringLiteral("Password");
}

} // namespace SettingsKeys
