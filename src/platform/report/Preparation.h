#pragma once

#include "platform/report/MemoText.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportScope.h"
#include "platform/script/Expression.h"
#include "platform/script/Script.h"

#include <QHash>

namespace report {

class Report;
class ReportDataset;

// Walks the bands of a report's template over its datasets and lays the
// printed bands out on pages. The template's script runs first, in the
// report's script context; its procedures named by bands and objects run
// before each of them prints.
//
// The data bands of a page form blocks, read in the order of the bands:
// group headers (outermost first), a master data band, its detail data
// bands (each may be followed by its own footer), group footers (innermost
// first) and the master's footer. Report title, page header, page footer
// and summary may stand anywhere on the page.
class Preparation
{
public:
    explicit Preparation(Report& report);
    ~Preparation();

    PreparedReport run();

private:
    struct DetailBand
    {
        const Band* band = nullptr;
        const Band* footer = nullptr;
    };
    struct Block
    {
        std::vector<const Band*> groupHeaders;
        std::vector<const Band*> groupFooters; // by group, nullptr where none
        const Band* master = nullptr;
        std::vector<DetailBand> details;
        const Band* footer = nullptr;
    };
    struct PageBands
    {
        const Band* title = nullptr;
        const Band* pageHeader = nullptr;
        const Band* pageFooter = nullptr;
        const Band* summary = nullptr;
        std::vector<Block> blocks;
    };

    static PageBands arrange(const ReportPage& page);
    void runPage(const ReportPage& page);
    void runBlock(const Block& block);
    void runDetail(const DetailBand& detail);
    void openGroups(const Block& block, std::size_t from);
    void closeGroups(const Block& block, std::size_t downTo);
    ReportDataset* datasetOf(const Band& band) const;
    void holdRow(const ReportDataset& dataset);
    const QStringList& namedFields(const ReportDataset& dataset);
    void releaseRow(const ReportDataset& dataset);

    // Starts a page: the title (first page only), then the page header.
    // The first paper page of a Page element also gets its title.
    void startPage(bool first = false);
    void finishPage();
    // Lays the band out below the last one, on a new page when it does not fit.
    void printBand(const Band& band);
    // Puts the objects on the page; `sources` are the template objects they were made from.
    void place(std::vector<ReportObject> objects, const std::vector<const ReportObject*>& sources);
    static std::vector<const ReportObject*> sourcesOf(const Band& band);
    void refreshPageNumbers(const Band& band, std::vector<ReportObject>& objects);
    // Puts in `head` what fits in `room` mm and returns the rest, moved up to
    // start at 0; `restHeight` grows to the height the rest needs.
    static std::vector<ReportObject> cutObjects(const std::vector<ReportObject>& objects,
                                                const std::vector<const ReportObject*>& sources,
                                                double room, std::vector<ReportObject>& head,
                                                std::vector<const ReportObject*>& headSources,
                                                std::vector<const ReportObject*>& restSources,
                                                double& restHeight);
    static void shiftBelowGrown(const std::vector<ReportObject>& designed,
                                std::vector<ReportObject>& objects);
    std::vector<ReportObject> evaluateObjects(const Band& band, double& height);
    QString evaluateText(const TextObject& text);
    double textHeight(const TextObject& source, const TextObject& text);
    // Runs a band's or object's before-print procedure of the script.
    void beforePrint(const QString& procedure, const QString& owner);
    void fillTotalPages();

    Report& m_report;
    ReportScope m_scope;
    script::Script m_script;
    QHash<const TextObject*, MemoText> m_texts;
    QHash<const Band*, script::Expression> m_conditions;
    QHash<QString, QStringList> m_namedFields; // by upper-cased dataset name
    QHash<QPair<const TextObject*, QString>, double> m_heights;
    // The look of each template object printed, shared by its copies on the pages.
    QHash<const ReportObject*, std::shared_ptr<const ReportObject>> m_looks;

    PreparedReport m_result;
    // Where each run of pages numbered on its own begins (Page#, TotalPages#).
    std::vector<std::size_t> m_numberingStarts{0};
    const ReportPage* m_page = nullptr;
    const PageBands* m_bands = nullptr;
    double m_y = 0;             // where the next band goes
    double m_limit = 0;         // where the page footer begins
    bool m_pageHasData = false; // a band other than the page header lies on the page
    bool m_inPageBand = false;  // printing a page header or footer
};

} // namespace report
