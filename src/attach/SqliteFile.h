#pragma once

#include "platform/db/SqliteFunctions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A SQLite file opened on a connection of its own for as long as the object
// lives: read-only to examine or copy a file that is not ours, read-write to
// find out whether anybody else holds it.
class SqliteFile
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite
    };

    // Opens the file (never creating it); throws DbError when it will not open.
    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    const QString& path() const { return m_path; }
    QSqlDatabase& database() { return m_db; }

    // Runs one statement with bound values and returns it positioned before
    // its first row; throws DbError naming the file.
    QSqlQuery run(const QString& sql, const QVariantList& binds = {});
    // The values of the first column of every row.
    QVariantList column(const QString& sql, const QVariantList& binds = {});

    // Whether the file starts with the SQLite header.
    static bool hasSqliteHeader(const QString& path);

private:
    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    // The program's collation and functions: its indexes are ordered by them.
    SqliteFunctions m_functions;
};
