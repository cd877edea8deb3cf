#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the Print menu's list "reports.lst".
struct ReportsListItem
{
    QString caption;  // "-" makes a separator
    QString document; // the template file
    QString shortcut; // a key text such as "Ctrl+P"

    bool operator==(const ReportsListItem&) const = default;
};

// Reads the Print menu's own entries from the plain-text list kept in the
// work folder: one entry per line, "key=value" pieces separated by ";",
// "//" starting a comment. The program never writes the file.
namespace ReportsList {

QList<ReportsListItem> parse(const QStringList& lines);
// The entries of a file in Windows-1251 or UTF-8; none when it cannot be read.
QList<ReportsListItem> read(const QString& path);
// The file's name in the work folder.
QString fileName();

} // namespace ReportsList
