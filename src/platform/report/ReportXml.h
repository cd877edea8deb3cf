#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QString>

// The program's own report files: templates (".fr3") and prepared pages
// (".fp3"), both XML; resources/reports/README.md describes the elements.
// Reading raises ReportError naming the file's line for a malformed file.
namespace report::xml {

QByteArray writeTemplate(const ReportTemplate& report);
// `folder` is where picture files named by the template are looked up.
ReportTemplate readTemplate(const QByteArray& bytes, const QString& folder = {});

QByteArray writePrepared(const PreparedReport& report);
PreparedReport readPrepared(const QByteArray& bytes);

} // namespace report::xml
