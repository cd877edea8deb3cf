/*
 * A dialog that reads the program's connection settings from the current user's registry key into
 * three edits and writes them back on OK. Save writes server, database and login in that order; if
 * a write is refused, the rights message is shown and the form stays open. Cancel closes it with
 * mrCancel.
 */
#include "attach/DataSourceForm.h"

#include "attach/RegistryCleanup.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The value names under dataSourceKey for the three edits.
const QString serverValue = QStringLiteral("Server");
const QString databaseValue = QStringLiteral("Database");
const QString loginValue = QStringLiteral("LastUser");

} // namespace

QString TDataSourceForm::dataSourceKey()
{
    // Read and written under the current-user root by both the constructor and save.
    return QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2");
}

TDataSourceForm::TDataSourceForm(QWidget* parent)
    : TForm(parent), edServer(new QLineEdit(this)), edDatabase(new QLineEdit(this)),
      edLogin(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Источники данных ODBC"));
    setMinimumWidth(360); // room for "host:port"
    edServer->setObjectName(QStringLiteral("edServer"));
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edLogin->setObjectName(QStringLiteral("edLogin"));

    // The journal program's own defaults for a missing value.
    const Registry user(Registry::Root::CurrentUser);
    // The third argument is used only when the value is absent from the registry.
    edServer->setText(user.readString(dataSourceKey(), serverValue, QStringLiteral("(local)")));
    edDatabase->setText(user.readString(dataSourceKey(), databaseValue, QStringLiteral("Tarn")));
    edLogin->setText(user.readString(dataSourceKey(), loginValue, QStringLiteral("sa")));

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Сервер"), edServer);
    layout->addRow(QStringLiteral("База данных"), edDatabase);
    layout->addRow(QStringLiteral("Имя"), edLogin);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    // The form closes only after all three writes succeed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            setModalResult(mrOk);
        else
            Dialogs::current().showMessage(RegistryCleanup::rightsMessage());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { setModalResult(mrCancel); });
}

bool TDataSourceForm::save()
{
    Registry user(Registry::Root::CurrentUser);
    // The && stops at the first refused write, so values before it are already written. Each value
    // is stored trimmed.
    return user.writeString(dataSourceKey(), serverValue, edServer->text().trimmed()) &&
           user.writeString(dataSourceKey(), databaseValue, edDatabase->text().trimmed()) &&
           user.writeString(dataSourceKey(), loginValue, edLogin->text().trimmed());
}
