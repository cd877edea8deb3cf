#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

namespace report {

class Report;
class PageView;

// The modal preview of a report's prepared pages: page through them, zoom,
// print with a number of copies, export PDF and save the prepared pages.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(Report& report, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }
    int pageCount() const;
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // The toolbar's commands, also for tests.
    QAction* printAction() const { return m_print; }
    QAction* exportPdfAction() const { return m_exportPdf; }
    QAction* saveAction() const { return m_save; }
    QAction* nextPageAction() const { return m_next; }
    QAction* priorPageAction() const { return m_prior; }

private:
    void buildToolBar();
    void print();
    void exportPdf();
    void savePrepared();
    void updateState();

    Report& m_report;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_print = nullptr;
    QAction* m_exportPdf = nullptr;
    QAction* m_save = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prior = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

} // namespace report
