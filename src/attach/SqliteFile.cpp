/*
 * Wraps a QSQLITE connection registered under a name unique to each object. The constructor opens
 * it and registers the program's SQLite functions on the raw handle, and the destructor closes and
 * unregisters it. Statements go through run, which throws DbError with the driver text and the
 * SQL, and column collects a single column.
 */
#include "attach/SqliteFile.h"

#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

// A fresh UUID in the connection name lets several files stay open at once without clashing in
// Qt's connection registry.
SqliteFile::SqliteFile(const QString& path, Mode mode)
    : m_path(path), m_name(QStringLiteral("attach-file-") + QUuid::createUuid().toString())
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Файл не найден: %1").arg(path));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    // Read-only mode opens with QSQLITE_OPEN_READONLY; read-write waits up to 250 ms on a lock
    // instead of failing at once.
    m_db.setConnectOptions(mode == Mode::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
    if (!m_db.open())
        throw DbError(m_db.lastError().text() + QStringLiteral("\n") + path);
    const QVariant handle = m_db.driver()->handle();
    // The functions are registered only when the driver exposes a sqlite3 handle; otherwise they
    // are skipped without error.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_functions.registerOn(*static_cast<sqlite3* const*>(handle.constData()));
}

SqliteFile::~SqliteFile()
{
    m_db.close();
    // The handle is released before removeDatabase, since Qt warns and keeps the connection while
    // a QSqlDatabase still refers to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery SqliteFile::run(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // A failed prepare skips exec but still reaches the throw, so both failures report the error
    // text and the SQL.
    bool ok = query.prepare(sql);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok)
        throw DbError(query.lastError().text() + QStringLiteral("\n") + sql);
    return query;
}

QVariantList SqliteFile::column(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query = run(sql, binds);
    QVariantList values;
    while (query.next())
        values.append(query.value(0));
    return values;
}

bool SqliteFile::hasSqliteHeader(const QString& path)
{
    QFile file(path);
    // Compares the first 16 bytes with the header text including its terminating zero; an
    // unreadable file or one shorter than 16 bytes gives false.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}
