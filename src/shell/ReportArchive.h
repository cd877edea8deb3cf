#pragma once

#include <QString>

// The report archive the program ships: "<folder>/Reports.zip", unpacked into
// its own folder while the marker file "Счёт.frf" is missing there.
namespace ReportArchive {

QString archiveFile(const QString& reportsFolder);
QString markerFile(const QString& reportsFolder);

// Unpacks the archive when it exists and the marker does not; returns whether it did.
bool unpackIfNeeded(const QString& reportsFolder);

// Extracts every entry into the folder; entries that would land outside it
// (absolute names, "..") are skipped. False when the archive cannot be read.
bool extract(const QString& archive, const QString& folder);

} // namespace ReportArchive
