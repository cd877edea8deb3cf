/*
 * Manages the embedded catalogue files. stage checks the source file, copies it with VACUUM INTO
 * to a dated staging file in the catalogue folder, and returns a StagedFile that deletes that copy
 * unless install renames it to the catalogue's path. detachDatabase first proves that no other
 * connection uses the file, then renames it and any SQLite sidecars to a free dated name.
 */
#include "attach/EmbeddedServer.h"

#include "attach/CatalogCheck.h"
#include "attach/CatalogName.h"
#include "attach/SqliteFile.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Files SQLite keeps beside a database and that belong to it.
const QStringList sidecars = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                              QStringLiteral("-journal")};

QString inUseMessage(const QString& name)
{
    return QStringLiteral("База данных \"%1\" сейчас используется. Закройте программы, "
                          "работающие с ней, и повторите.")
        .arg(name);
}

// Renames a file; a refusal is an error, so nothing goes on half done.
void moveFile(const QString& from, const QString& to)
{
    if (!QFile::rename(from, to))
        throw AppError(QStringLiteral("Не удалось переименовать файл\n%1\nв\n%2").arg(from, to));
}

// Owns the staging copy until install; m_installed tells the destructor whether the file has
// already moved to its final name.
class StagedFile : public StagedCatalog
{
public:
    explicit StagedFile(QString path) : m_path(std::move(path)) {}
    ~StagedFile() override
    {
        if (!m_installed)
            QFile::remove(m_path); // our own copy, never a user's file
    }

    void install(const QString& name) override
    {
        // m_installed is set only after a successful rename; if the rename throws, the destructor
        // still deletes the copy.
        moveFile(m_path, CatalogFiles::catalogFile(name));
        m_installed = true;
    }

private:
    QString m_path;
    bool m_installed = false;
};

} // namespace

bool EmbeddedServer::databaseExists(const QString& name)
{
    return QFileInfo::exists(CatalogFiles::catalogFile(name));
}

void EmbeddedServer::checkNotInUse(const QString& name, const QString& path)
{
    try {
        // Opened read-write, because both the journal-mode change and the exclusive lock need to
        // write.
        SqliteFile file(path, SqliteFile::Mode::ReadWrite);
        const QString mode = file.column(QStringLiteral("PRAGMA journal_mode")).value(0).toString();
        // Leaving WAL mode needs every other connection gone, even idle ones.
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
            const QString changed =
                file.column(QStringLiteral("PRAGMA journal_mode = DELETE")).value(0).toString();
            // SQLite returns the mode in force after the change; if it is still WAL, another
            // connection is holding the file.
            if (changed.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw AppError(inUseMessage(name));
        }
        // BEGIN EXCLUSIVE fails while any other connection reads or writes the file; the immediate
        // ROLLBACK means nothing is written.
        file.run(QStringLiteral("BEGIN EXCLUSIVE"));
        file.run(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        throw AppError(inUseMessage(name));
    }
}

QString EmbeddedServer::detachDatabase(const QString& name)
{
    const QString path = CatalogFiles::catalogFile(name);
    checkNotInUse(name, path);
    QDateTime when = QDateTime::currentDateTime();
    QString aside = CatalogName::keptAside(name, when);
    // If the dated name is taken, the time is moved on one second at a time until a free name
    // turns up.
    while (databaseExists(aside))
        aside = CatalogName::keptAside(name, when = when.addSecs(1));
    const QString asidePath = CatalogFiles::catalogFile(aside);
    moveFile(path, asidePath);
    // Sidecars are renamed only when they exist, so they stay beside the kept-aside file under its
    // new name.
    for (const QString& suffix : sidecars)
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, asidePath + suffix);
    return aside;
}

std::unique_ptr<StagedCatalog> EmbeddedServer::stage(const QString& name, const QString& file)
{
    const std::unique_ptr<SqliteFile> source = CatalogCheck::openChecked(file);
    // The catalogue folder is created when it is missing, before the staging path inside it is
    // used.
    QDir().mkpath(CatalogFiles::catalogFolder());
    const QString staging =
        CatalogFiles::catalogFile(CatalogName::staging(name, QDateTime::currentDateTime()));
    // An existing file under the staging name is refused rather than overwritten.
    if (QFileInfo::exists(staging))
        throw AppError(QStringLiteral("Файл уже существует: %1").arg(staging));
    // Created before the copy, so if VACUUM INTO throws, this object's destructor removes whatever
    // was written.
    auto staged = std::make_unique<StagedFile>(staging);
    // A consistent copy even of a file in WAL mode, with the path bound.
    source->run(QStringLiteral("VACUUM INTO ?"), {staging});
    return staged;
}
