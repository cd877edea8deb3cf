#include "attach/CatalogCheck.h"

#include "attach/SqliteFile.h"
#include "platform/db/DbError.h"

namespace CatalogCheck {

const QStringList& coreTables()
{
    static const QStringList names = {QStringLiteral("Agreement"), QStringLiteral("People"),
                                      QStringLiteral("Access")};
    return names;
}

QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("Файл не является базой данных программы:\n%1\n%2").arg(path, reason);
}

QStringList missingCoreTables(const QStringList& tables)
{
    QStringList missing;
    for (const QString& name : coreTables())
        if (!tables.contains(name, Qt::CaseInsensitive))
            missing.append(name);
    return missing;
}

namespace {

void checkOpenFile(SqliteFile& file)
{
    QVariantList verdict;
    QStringList tables;
    try {
        verdict = file.column(QStringLiteral("PRAGMA integrity_check"));
        for (const QVariant& name :
             file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            tables.append(name.toString());
    } catch (const DbError& e) {
        throw AppError(refusal(file.path(), e.text()));
    }
    // Exactly one row reading "ok" passes. Several rows of problems fail, and so does none; the
    // first row, if any, is quoted in the refusal.
    if (verdict.size() != 1 || verdict.first().toString() != QLatin1String("ok"))
        throw AppError(
            refusal(file.path(), QStringLiteral("Проверка целостности: ") +
                                     (verdict.isEmpty() ? QString() : verdict.first().toString())));
    const QStringList missing = missingCoreTables(tables);
    if (!missing.isEmpty())
        throw AppError(refusal(file.path(), QStringLiteral("Нет таблиц: ") +
                                                missing.join(QStringLiteral(", "))));
}

} // namespace

std::unique_ptr<SqliteFile> openChecked(const QString& path)
{
    if (!SqliteFile::hasSqliteHeader(path))
        throw AppError(refusal(path, QStringLiteral("Это не файл базы данных SQLite.")));
    std::unique_ptr<SqliteFile> file;
    try {
        // The file is opened read-only, so none of these checks can change it.
        file = std::make_unique<SqliteFile>(path, SqliteFile::Mode::ReadOnly);
    } catch (const DbError& e) {
        throw AppError(refusal(path, e.text()));
    }
    checkOpenFile(*file);
    return file;
}

} // namespace CatalogCheck
