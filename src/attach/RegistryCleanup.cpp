/*
 * Tidies the registry for each product word found in a database name. Under the user root it
 * removes the file value from that product's data source key, and under the machine root it
 * rewrites the version value with the table's version.
 */
#include "attach/RegistryCleanup.h"

#include "attach/ProductWords.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"

namespace RegistryCleanup {

namespace {

const QString fileValue = QStringLiteral("AttachDBFileName");
const QString versionValue = QStringLiteral("Version");

void cleanDataSource(Registry& user, const ProductWord& product)
{
    // Checked first so that a data source without the value is left untouched.
    if (user.valueExists(product.userKey, fileValue))
        user.deleteValue(product.userKey, fileValue);
}

// False when the value is there but the store refuses the write.
bool resetVersion(Registry& machine, const ProductWord& product)
{
    // A missing version value is not created and counts as success.
    if (!machine.valueExists(product.machineKey, versionValue))
        return true;
    return machine.writeString(product.machineKey, versionValue, product.version);
}

} // namespace

QString rightsMessage()
{
    return QStringLiteral("Отсутствуют права для изменения информации в системном реестре !");
}

void clean(const QString& databaseName)
{
    Registry user(Registry::Root::CurrentUser);
    Registry machine(Registry::Root::LocalMachine);
    // Entries come in table order from foundIn; a name holding no word changes nothing, though
    // both roots are still opened.
    for (const ProductWord& product : ProductWords::foundIn(databaseName)) {
        cleanDataSource(user, product);
        if (!resetVersion(machine, product))
            Dialogs::current().showMessage(rightsMessage());
    }
}

} // namespace RegistryCleanup
