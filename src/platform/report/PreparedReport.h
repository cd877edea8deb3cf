#pragma once

#include "platform/report/ReportTemplate.h"

#include <QSizeF>

#include <vector>

namespace report {

// One printed page: its paper size and the objects on it, placed on the
// paper, with texts already evaluated.
struct PreparedPage
{
    QSizeF paperSize;
    std::vector<ReportObject> objects;
};

// The pages a report produced; shown, printed and saved without running the
// report again.
struct PreparedReport
{
    std::vector<PreparedPage> pages;

    bool isEmpty() const { return pages.empty(); }
    // The page indexes in print order for a number of collated copies.
    std::vector<int> outputOrder(int copies) const;
    // Every text of a page, in the order the objects lie on it.
    QStringList texts(int page) const;
};

} // namespace report
