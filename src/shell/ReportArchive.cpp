/*
 * Unpacks the shipped report archive with libzip, but only when the archive exists and the marker
 * template is not yet in the folder. extract walks every entry and turns its name into a path
 * under the target folder through safeTarget. It then creates a directory for a name ending in '/'
 * and writes any other entry through writeEntry.
 */
#include "shell/ReportArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace ReportArchive {

namespace {

struct ZipCloser
{
    // zip_discard closes the read-only archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's path below the folder, or empty when it would leave the folder.
QString safeTarget(const QDir& folder, const QString& entryName)
{
    const QString clean = QDir::cleanPath(entryName);
    // The check runs after cleaning, so 'a/../../x' becomes '../x' and is rejected, while 'a/../x'
    // becomes 'x' and is kept.
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../")))
        return {};
    return folder.filePath(clean);
}

bool writeEntry(zip_t* archive, zip_uint64_t index, const QString& target)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0)
        if (out.write(buffer, read) != read)
            return false;
    // zip_fread returns 0 at the end and -1 on an error; only a clean end counts as written.
    return read == 0;
}

} // namespace

QString archiveFile(const QString& reportsFolder)
{
    return QDir(reportsFolder).filePath(QStringLiteral("Reports.zip"));
}

QString markerFile(const QString& reportsFolder)
{
    return QDir(reportsFolder).filePath(QStringLiteral("Счёт.frf"));
}

bool unpackIfNeeded(const QString& reportsFolder)
{
    // The result is false both when nothing is due and when extraction fails.
    if (!QFileInfo::exists(archiveFile(reportsFolder)) ||
        QFileInfo::exists(markerFile(reportsFolder)))
        return false;
    return extract(archiveFile(reportsFolder), reportsFolder);
}

bool extract(const QString& archivePath, const QString& folderPath)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    const QDir folder(folderPath);
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString entryName = QString::fromUtf8(name);
        const QString target = safeTarget(folder, entryName);
        if (target.isEmpty())
            continue;
        // The work comes before '&& ok', so every remaining entry is still tried after one fails.
        // The overall result is false if any entry failed.
        if (entryName.endsWith(QLatin1Char('/')))
            ok = QDir().mkpath(target) && ok;
        else
            ok = writeEntry(archive.get(), index, target) && ok;
    }
    return ok;
}

} // namespace ReportArchive
