#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

class QPainter;
class QPagedPaintDevice;

// Draws prepared pages with QPainter: the same drawing serves the preview,
// the printer and PDF export.
namespace report::render {

// Draws one page; the painter works in millimetres from the paper's corner.
void drawPage(QPainter& painter, const PreparedPage& page);

// Paints the pages in print order for `copies` collated copies, one device
// page each; each page takes its own paper size. False when the device
// failed.
bool paint(QPagedPaintDevice& device, const PreparedReport& report, int copies);

// Writes the pages as a PDF file; raises ReportError when it cannot.
void exportPdf(const PreparedReport& report, const QString& path, int copies = 1,
               const QString& title = {});

} // namespace report::render
