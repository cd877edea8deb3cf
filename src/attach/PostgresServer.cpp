/*
 * Carries out attach and detach on a PostgreSQL server through one connection to the maintenance
 * database, which the constructor opens. An attach (stage) first checks the file. It then creates
 * a database under a staging name and loads the SQLite catalogue or SQL text into it over a
 * connection of its own. It hands back a StagedDatabase, which renames the database to the chosen
 * name on install and drops it if destroyed without install. A detach refuses while client
 * sessions are open, and otherwise renames the database aside under a free timestamped name
 * instead of dropping it.
 */
#include "attach/PostgresServer.h"

#include "attach/CatalogCheck.h"
#include "attach/CatalogCopy.h"
#include "attach/CatalogName.h"
#include "platform/db/CatalogFiles.h"

#include <QDateTime>

namespace {

// Owns a database created for one attach until install renames it. If anything throws between
// creation and install, the destructor drops it under its staging name.
class StagedDatabase : public StagedCatalog
{
public:
    StagedDatabase(PostgresServer& server, QString name) : m_server(server), m_name(std::move(name))
    {}
    ~StagedDatabase() override
    {
        if (m_installed)
            return;
        // Exceptions stop here because this runs in a destructor, possibly while the load's own
        // error is unwinding the stack.
        try {
            m_server.dropDatabase(m_name); // created by this attach, holds nothing else
        } catch (const std::exception&) {
            // Left under its temporary name; the attach has already failed.
        }
    }

    void install(const QString& name) override
    {
        m_server.renameDatabase(m_name, name);
        // Set only after the rename returns, so a failed rename still leads to the drop.
        m_installed = true;
    }

private:
    PostgresServer& m_server;
    QString m_name;
    bool m_installed = false;
};

QString maintenanceDatabase()
{
    return QStringLiteral("postgres");
}

} // namespace

PostgresServer::PostgresServer(const QString& server, const QString& login, const QString& password)
    : m_server(server), m_login(login), m_password(password),
      m_maintenance(Connection::open(
          CatalogFiles::catalogParams(server, maintenanceDatabase(), login, password)))
{}

// Doubles each embedded double quote, so a"b becomes "a""b". The rename and drop statements splice
// the result into their text instead of binding it.
QString PostgresServer::quoted(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool PostgresServer::databaseExists(const QString& name)
{
    // A row exists only for an exact, case-sensitive datname match; no row gives a null scalar and
    // so false.
    return !m_maintenance
                ->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name})
                .isNull();
}

QStringList PostgresServer::sessionsOn(const QString& name)
{
    // Only programs count: the server's own workers (autovacuum) leave a database
    // being renamed of themselves.
    QSqlQuery sessions = m_maintenance->query(
        QStringLiteral("SELECT usename, COALESCE(host(client_addr), '') FROM pg_stat_activity "
                       "WHERE datname = ? AND pid <> pg_backend_pid() "
                       "AND backend_type = 'client backend'"),
        {name});
    // Each session becomes "login (address)"; one with no client address, such as over a local
    // socket, shows empty brackets through the COALESCE.
    QStringList found;
    while (sessions.next())
        found.append(QStringLiteral("%1 (%2)").arg(sessions.value(0).toString(),
                                                   sessions.value(1).toString()));
    return found;
}

void PostgresServer::renameDatabase(const QString& from, const QString& to)
{
    m_maintenance->exec(
        QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(from), quoted(to)));
}

void PostgresServer::createDatabase(const QString& name)
{
    m_maintenance->createDatabase(name);
}

void PostgresServer::dropDatabase(const QString& name)
{
    m_maintenance->exec(QStringLiteral("DROP DATABASE %1").arg(quoted(name)));
}

QString PostgresServer::detachDatabase(const QString& name)
{
    // Checked first because PostgreSQL refuses to rename a database others are connected to; the
    // message names them so the user knows what to close.
    const QStringList sessions = sessionsOn(name);
    if (!sessions.isEmpty())
        throw AppError(QStringLiteral("База данных \"%1\" сейчас используется: %2. Закройте "
                                      "программы, работающие с ней, и повторите.")
                           .arg(name, sessions.join(QStringLiteral(", "))));
    QDateTime when = QDateTime::currentDateTime();
    QString aside = CatalogName::keptAside(name, when);
    // Steps the timestamp one second at a time until keptAside gives a name no database has; if
    // the name for 12:00:00 is taken, 12:00:01 is tried next.
    while (databaseExists(aside))
        aside = CatalogName::keptAside(name, when = when.addSecs(1));
    renameDatabase(name, aside);
    return aside;
}

std::unique_ptr<StagedCatalog> PostgresServer::stage(const QString& name, const QString& file)
{
    // Refuse what cannot be loaded before anything is created on the server.
    std::unique_ptr<SqliteFile> source;
    // A file with the SQLite header is opened and checked now; otherwise it must pass as SQL text,
    // and anything else throws before the server is touched.
    if (SqliteFile::hasSqliteHeader(file))
        source = CatalogCheck::openChecked(file);
    else if (!CatalogCopy::isText(file))
        throw AppError(CatalogCheck::refusal(
            file, QStringLiteral("Это не файл базы данных SQLite и не текст SQL.")));
    const QString staging = CatalogName::staging(name, QDateTime::currentDateTime());
    createDatabase(staging);
    // Wrapped right after creation so that a throw from opening or loading the target drops the
    // staging database.
    auto staged = std::make_unique<StagedDatabase>(*this, staging);
    // Closed before the database is renamed, or dropped on a failure.
    const std::unique_ptr<Connection> target =
        CatalogServer::openDatabase(m_server, staging, m_login, m_password);
    // The target is declared after staged, so on a throw it is destroyed first and its connection
    // closes before the staging database is dropped.
    if (source)
        CatalogCopy::copyCatalogue(*source, *target);
    else
        CatalogCopy::runDump(file, *target);
    // Ownership passes to the caller, who must call install; letting the object go drops the
    // database.
    return staged;
}
