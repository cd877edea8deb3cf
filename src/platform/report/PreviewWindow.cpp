/*
 * Shows a report's prepared pages in a modal dialog: a toolbar pages, zooms, prints, exports and
 * saves, and a scroll area holds a PageView that paints the current page. Every page move and zoom
 * change goes through showPage. It clamps the index, hands the page and zoom to the view, and then
 * refreshes the label and which actions are enabled. The pages are read from the report each time,
 * and the window keeps only an index into them.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowSize.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// Paints one prepared page at the preview's zoom.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {}

    void show(const PreparedPage* page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        // With no page the view still takes an A4-sized area so the scroll area holds something.
        // The size is the paper in pixels plus the border on each side: at zoom 1 and 96 dpi, 210
        // mm gives 793 px plus 20.
        const QSizeF paper = page ? page->paperSize : QSizeF(210, 297);
        setFixedSize(QSize(int(paper.width() * pixelsPerMm()) + 2 * border,
                           int(paper.height() * pixelsPerMm()) + 2 * border));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The dark fill shows around the paper, and it is all that is drawn when there is no page.
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_page)
            return;
        const QSizeF paper = m_page->paperSize * pixelsPerMm();
        painter.fillRect(QRectF(QPointF(border, border), paper), Qt::white);
        painter.translate(border, border);
        // After the translate and scale, drawPage works in millimetres from the paper's corner, as
        // it expects.
        painter.scale(pixelsPerMm(), pixelsPerMm());
        render::drawPage(painter, *m_page);
    }

private:
    static constexpr int border = 10;
    // Logical dpi over 25.4 mm per inch turns millimetres into pixels, and the zoom multiplies
    // that.
    double pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

    const PreparedPage* m_page = nullptr;
    double m_zoom = 1;
};

namespace {

const double zoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0};

QString folderOf(const QString& fileName)
{
    // A report with no file name offers the file dialog no starting folder.
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

QString withSuffix(QString path, const QString& suffix)
{
    // Only a path with no suffix at all gets one: "a" becomes "a.pdf", while "a.txt" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

PreviewWindow::PreviewWindow(Report& report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("Попередній перегляд"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    fillAvailableScreen(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar();
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
    // Showing page 0 also sets the label and the enabled actions, including the empty state when
    // nothing is prepared.
    showPage(0);
}

void PreviewWindow::buildToolBar()
{
    auto* bar = new QToolBar(this);
    // The toolbar is added to the constructor's layout before the scroll area, so it sits on top;
    // the layout must exist before this call.
    layout()->addWidget(bar);
    m_print = bar->addAction(QStringLiteral("Друк"), this, &PreviewWindow::print);
    m_print->setShortcut(QKeySequence::Print);
    m_exportPdf = bar->addAction(QStringLiteral("Експорт у PDF"), this, &PreviewWindow::exportPdf);
    m_save = bar->addAction(QStringLiteral("Зберегти"), this, &PreviewWindow::savePrepared);
    m_save->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    m_first = bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); });
    // Prior and next may ask for a page out of range; showPage clamps it.
    m_prior = bar->addAction(QStringLiteral("<"), this, [this] { showPage(m_page - 1); });
    m_prior->setShortcut(QKeySequence::MoveToPreviousPage);
    m_pageLabel = new QLabel(bar);
    bar->addWidget(m_pageLabel);
    m_next = bar->addAction(QStringLiteral(">"), this, [this] { showPage(m_page + 1); });
    m_next->setShortcut(QKeySequence::MoveToNextPage);
    m_last = bar->addAction(QStringLiteral(">|"), this, [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    m_zoomBox = new QComboBox(bar);
    for (double step : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(step * 100)), step);
    // 1.0 is one of zoomSteps, so the box opens at 100%.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(1.0));
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрити"), this, &QDialog::accept);
}

int PreviewWindow::pageCount() const
{
    return int(m_report.preparedPages().pages.size());
}

void PreviewWindow::showPage(int page)
{
    // qMax keeps the upper bound at 0 when there are no pages, so m_page stays 0 instead of going
    // to -1.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    const auto& pages = m_report.preparedPages().pages;
    m_view->show(pages.empty() ? nullptr : &pages[std::size_t(m_page)], m_zoom);
    updateState();
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 5.0);
    // A zoom that is not one of the steps, including one changed by the clamp, leaves the box's
    // selection as it was.
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    showPage(m_page);
}

void PreviewWindow::updateState()
{
    const int count = pageCount();
    m_pageLabel->setText(
        QStringLiteral(" Сторінка %1 з %2 ").arg(count ? m_page + 1 : 0).arg(count));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
    m_print->setEnabled(count > 0);
    m_exportPdf->setEnabled(count > 0);
}

void PreviewWindow::print()
{
    m_report.print(this);
}

void PreviewWindow::exportPdf()
{
    const QString path = Dialogs::current().saveFileName(QStringLiteral("Експорт у PDF"),
                                                         folderOf(m_report.fileName()),
                                                         QStringLiteral("Файл PDF (*.pdf)"));
    if (!path.isEmpty())
        m_report.exportPdf(withSuffix(path, QStringLiteral("pdf")));
}

void PreviewWindow::savePrepared()
{
    const QString path = Dialogs::current().saveFileName(
        QStringLiteral("Зберегти підготовлений звіт"), folderOf(m_report.fileName()),
        QStringLiteral("Документ звіту (*.fp3)"));
    if (!path.isEmpty())
        m_report.savePreparedPages(withSuffix(path, QStringLiteral("fp3")));
}

} // namespace report
