#include "data/NewCatalogue.h"

#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

namespace {

struct RightCode
{
    int code;
    const char* name;       // what the right allows, as the role lists show it
    bool restricts = false; // it takes something away: never given to the first user
};

// The right codes the program reads at start.
constexpr RightCode rightCodes[] = {
    {60, "Показ поля логіну в картці особи"},
    {70, "Створення та зміна договорів"},
    {71, "Створення та зміна платіжних доручень"},
    {72, "Створення та зміна податкових накладних"},
    {73, "Друк документів"},
    {74, "Статистика"},
    {75, "Вибірки"},
    {76, "Імпорт даних"},
    {77, "Резервне право 77"},
    {78, "Приховування сум у журналі договорів", true},
    {79, "Резервне право 79"},
    {170, "Перегляд, остаточне видалення та відновлення видалених договорів"},
    {171, "Перегляд, остаточне видалення та відновлення видалених платіжних доручень"},
    {172, "Перегляд, остаточне видалення та відновлення видалених податкових накладних"},
    {173, "Запуск програми"},
};

// Customer kinds by their fixed codes: the customer-kind chooser answers a
// natural person with code 1 and a legal person with code 3.
struct CustomerKind
{
    int code;
    const char* name;
};
constexpr CustomerKind customerKinds[] = {{1, "Фізична особа"}, {3, "Юридична особа"}};

void checkLogin(const QString& login)
{
    const int size = Schema::find(QStringLiteral("Access"))->column(QStringLiteral("Login"))->size;
    if (login.trimmed().isEmpty())
        throw AppError(QStringLiteral("Не вказано ім'я користувача"));
    if (login.size() > size)
        throw AppError(QStringLiteral("Ім'я користувача довше за %1 символів").arg(size));
}

// A role holding every right code but those that hide or restrict; returns its key.
QVariant insertAdministratorRole(Connection& connection)
{
    const QVariant role = connection.insertReturningKey(
        QStringLiteral("INSERT INTO Role (Name) VALUES (?)"),
        {QVariant(QMetaType(QMetaType::QString))}, QStringLiteral("ID_Role"));
    for (const RightCode& right : rightCodes)
        if (!right.restricts)
            connection.exec(
                QStringLiteral("INSERT INTO RoleLnk (ID_Role, ID_TypeRole) VALUES (?, ?)"),
                {role, right.code});
    return role;
}

void insertAccess(Connection& connection, const QVariant& role, const NewCatalogue::FirstUser& user,
                  const QString& passwordHash)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = user.name.isEmpty() ? user.login : user.name;
    const SqlDialect& dialect = connection.dialect();
    connection.exec(QStringLiteral("INSERT INTO Access (ID_Status, ID_Role, Login, %1, Name, "
                                   "DateCreate, DateEdit) VALUES (1, ?, ?, ?, ?, ?, ?)")
                        .arg(dialect.quoteName(QStringLiteral("Password"))),
                    {role, user.login, passwordHash, name, now, now});
}

} // namespace

int NewCatalogue::insertRightCodes(Connection& connection)
{
    int inserted = 0;
    for (const RightCode& right : rightCodes) {
        const QVariant present = connection.scalar(
            QStringLiteral("SELECT COUNT(*) FROM TypeRole WHERE ID_TypeRole = ?"), {right.code});
        if (present.toInt() > 0)
            continue;
        connection.exec(QStringLiteral("INSERT INTO TypeRole (ID_TypeRole, Name) VALUES (?, ?)"),
                        {right.code, QString::fromUtf8(right.name)});
        ++inserted;
    }
    return inserted;
}

int NewCatalogue::insertCustomerKinds(Connection& connection)
{
    int inserted = 0;
    for (const CustomerKind& kind : customerKinds) {
        const QVariant present = connection.scalar(
            QStringLiteral("SELECT COUNT(*) FROM TypeUser WHERE ID_TypeUser = ?"), {kind.code});
        if (present.toInt() > 0)
            continue;
        connection.exec(QStringLiteral("INSERT INTO TypeUser (ID_TypeUser, Name) VALUES (?, ?)"),
                        {kind.code, QString::fromUtf8(kind.name)});
        ++inserted;
    }
    // Keys added later go on above the fixed codes.
    const QString sync = connection.dialect().syncIdentitySql(QStringLiteral("TypeUser"),
                                                              QStringLiteral("ID_TypeUser"));
    if (!sync.isEmpty())
        connection.scalar(sync);
    return inserted;
}

void NewCatalogue::create(Connection& connection, const QString& workFolder, const FirstUser& user)
{
    checkLogin(user.login);
    // The hash costs the client seconds by design: it is made before the
    // transaction, which then waits on nothing but its own statements. Made
    // inside, a slow or busy workstation would leave the transaction idle past
    // the server's bound for a hung one and be cut off.
    const QString passwordHash = PasswordHash::make(user.password);
    Transaction transaction(connection);
    SchemaInstaller installer(connection, workFolder);
    installer.ensureAllTables();
    // With the tables, the indexes that later list other programs' values:
    // the first start then reads no table for them.
    installer.normaliseStoredValues();
    insertRightCodes(connection);
    insertCustomerKinds(connection);
    insertAccess(connection, insertAdministratorRole(connection), user, passwordHash);
    transaction.commit();
}

bool NewCatalogue::passwordMatches(Connection& connection, const QString& login,
                                   const QString& password)
{
    QSqlQuery rows =
        connection.query(QStringLiteral("SELECT Login, %1 FROM Access")
                             .arg(connection.dialect().quoteName(QStringLiteral("Password"))));
    while (rows.next())
        if (rows.value(0).toString().compare(login, Qt::CaseInsensitive) == 0 &&
            PasswordHash::verify(password, rows.value(1).toString()))
            return true;
    return false;
}
