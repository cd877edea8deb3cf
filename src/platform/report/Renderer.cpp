/*
 * Draws prepared pages with QPainter in millimetres. drawPage visits each object and calls the
 * draw overload for its kind, saving and restoring the painter around each so that pens and
 * transforms do not carry over. paint gives each device page its paper before drawing and scales
 * the device dpi to millimetres. exportPdf runs paint on a QPdfWriter and turns failure into
 * ReportError.
 */
#include "platform/report/Renderer.h"

#include "platform/report/ReportError.h"
#include "platform/report/TextLayout.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace report::render {

namespace {

QPen pen(double width, const QColor& color)
{
    QPen result(color, width);
    // Square caps reach half a pen width past each end, so frame lines meeting at a corner close
    // it.
    result.setCapStyle(Qt::SquareCap);
    return result;
}

void drawFrame(QPainter& painter, const QRectF& rect, const Frame& frame)
{
    // Each side is its own line, so a frame may draw any subset of the four sides.
    if (!frame.any())
        return;
    painter.setPen(pen(frame.width, frame.color));
    if (frame.left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void fill(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // An invalid or fully transparent colour means no fill at all.
    if (color.isValid() && color.alpha() > 0)
        painter.fillRect(rect, color);
}

void draw(QPainter& painter, const TextObject& text)
{
    // The fill goes below, the text over it and the frame on top.
    fill(painter, text.rect, text.fill);
    layout::drawText(painter, text);
    drawFrame(painter, text.rect, text.frame);
}

// A dash of 3 mm and a gap of 2 mm; Qt counts a dash pattern in pen widths.
QPen linePen(const LineObject& line)
{
    QPen result = pen(line.width, line.color);
    if (line.style == LineStyle::Dash) {
        constexpr double dash = 3, gap = 2;
        // The pattern is counted in pen widths: a 0.5 mm line gets 6 and 4. The 0.05 floor keeps a
        // zero width from being divided by. Flat caps keep each dash at its length, where square
        // caps would lengthen it by a width.
        const double unit = std::max(line.width, 0.05);
        result.setCapStyle(Qt::FlatCap);
        result.setDashPattern({dash / unit, gap / unit});
    }
    return result;
}

void draw(QPainter& painter, const LineObject& line)
{
    painter.setPen(linePen(line));
    // The line runs from corner to corner of its rect, so a horizontal line has a rect of zero
    // height.
    painter.drawLine(line.rect.topLeft(), line.rect.bottomRight());
}

void draw(QPainter& painter, const RectangleObject& rectangle)
{
    fill(painter, rectangle.rect, rectangle.fill);
    drawFrame(painter, rectangle.rect, rectangle.frame);
}

void draw(QPainter& painter, const PictureObject& picture)
{
    // The picture is decoded from its bytes on every draw; data that does not decode draws only
    // the frame.
    const QImage image = QImage::fromData(picture.data);
    if (!image.isNull()) {
        QRectF target = picture.rect;
        if (picture.keepAspect) {
            const QSizeF size =
                QSizeF(image.size()).scaled(picture.rect.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(), size);
            target.moveCenter(picture.rect.center());
        }
        painter.drawImage(target, image);
    }
    drawFrame(painter, picture.rect, picture.frame);
}

// The device takes the paper of the page, without margins: the report's
// own margins are already in the positions of the objects.
void setPaper(QPagedPaintDevice& device, const QSizeF& paper)
{
    // The size is given upright, shorter side first, and the orientation carries the turn: a 297
    // by 210 page becomes 210 by 297 landscape. FuzzyMatch lets a near size take a standard page
    // size.
    const QSizeF upright(qMin(paper.width(), paper.height()), qMax(paper.width(), paper.height()));
    const auto orientation =
        paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    device.setPageLayout(
        QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                    orientation, QMarginsF(0, 0, 0, 0)));
}

} // namespace

void drawPage(QPainter& painter, const PreparedPage& page)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const ReportObject& object : page.objects) {
        painter.save();
        std::visit([&](const auto& item) { draw(painter, item); }, object);
        painter.restore();
    }
}

bool paint(QPagedPaintDevice& device, const PreparedReport& report, int copies)
{
    const std::vector<int> order = report.outputOrder(copies);
    // With no pages nothing is painted, the device is left untouched, and the call succeeds.
    if (order.empty())
        return true;
    // The first paper must be set before begin, since begin opens the first page; later pages set
    // theirs before newPage.
    setPaper(device, report.pages[std::size_t(order.front())].paperSize);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PreparedPage& page = report.pages[std::size_t(order[i])];
        if (i > 0) {
            setPaper(device, page.paperSize);
            if (!device.newPage())
                return false;
        }
        painter.resetTransform();
        // The transform is reset on every page so that the scale to millimetres does not stack up
        // from one page to the next.
        painter.scale(device.logicalDpiX() / 25.4, device.logicalDpiY() / 25.4);
        drawPage(painter, page);
    }
    return painter.end();
}

void exportPdf(const PreparedReport& report, const QString& path, int copies, const QString& title)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Vorn2"));
    writer.setTitle(title);
    // The file is also checked to exist, so a writer that painted but left no file still raises.
    if (!paint(writer, report, copies) || !QFile::exists(path))
        throw ReportError(QStringLiteral("Не вдалося записати файл %1").arg(path));
}

} // namespace report::render
