/*
 * Reads and writes the remembered connection values under the user's connection key, the password
 * through the current credential store, and the automatic-login flag under the machine's program
 * key. rememberPassword and forget keep that flag in step with the store: a refused write and a
 * removal both turn automatic login off, so a later start prompts instead of logging in with no
 * password.
 */
#include "data/StoredLogin.h"

#include "common/StringSettings.h"
#include "data/SettingsKeys.h"
#include "platform/settings/CredentialStore.h"
#include "platform/ui/Dialogs.h"

namespace StoredLogin {

namespace {

// Connection values are kept per user, but the automatic-login flag is kept per machine, so every
// user of the computer shares it.
constexpr auto User = Registry::Root::CurrentUser;
constexpr auto Machine = Registry::Root::LocalMachine;

QString connectionValue(const QString& name, const QString& def)
{
    return ReadRegString(User, SettingsKeys::connection(), name, def);
}

void writeConnectionValue(const QString& name, const QString& value)
{
    WriteRegString(User, SettingsKeys::connection(), name, value);
}

} // namespace

Values read()
{
    return {connectionValue(QStringLiteral("Server"), QStringLiteral("(local)")),
            connectionValue(QStringLiteral("Database"), QStringLiteral("Tarn")),
            connectionValue(QStringLiteral("LastUser"), QStringLiteral("sa"))};
}

void write(const Values& values)
{
    writeConnectionValue(QStringLiteral("LastUser"), values.login);
    writeConnectionValue(QStringLiteral("Server"), values.server);
    writeConnectionValue(QStringLiteral("Database"), values.catalog);
}

std::optional<QString> password()
{
    return CredentialStore::current().read(SettingsKeys::passwordEntry());
}

bool rememberPassword(const QString& password)
{
    if (CredentialStore::current().write(SettingsKeys::passwordEntry(), password))
        return true;
    // The flag is written before the message is shown, so it is already off while the dialog is
    // open.
    setAutomaticLogin(false);
    Dialogs::current().showMessage(notKeptText());
    return false;
}

void forget()
{
    CredentialStore::current().remove(SettingsKeys::passwordEntry());
    // The result of remove is not checked; the flag goes off in every case.
    setAutomaticLogin(false);
}

// A missing value asks first, as on the first start.
bool automaticLogin()
{
    // Any stored text except exactly "0" counts as on, so "1", "yes" or " 0" all turn automatic
    // login on.
    return ReadRegString(Machine, SettingsKeys::program(), QStringLiteral("LoginPrompt"),
                         QStringLiteral("0")) != QLatin1String("0");
}

void setAutomaticLogin(bool on)
{
    WriteRegString(Machine, SettingsKeys::program(), QStringLiteral("LoginPrompt"),
                   on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString notKeptText()
{
    return QStringLiteral(
        "Пароль не збережено: на цьому комп'ютері немає сховища паролів (служби ключів) "
        "або воно не відповідає.\nАвтоматичний вхід вимкнено: під час наступного запуску "
        "програма запитає пароль.");
}

} // namespace StoredLogin
