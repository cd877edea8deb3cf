#include "platform/report/PreparedReport.h"

#include <algorithm>

namespace report {

std::vector<int> PreparedReport::outputOrder(int copies) const
{
    std::vector<int> order;
    const int count = int(pages.size());
    for (int copy = 0; copy < std::max(copies, 1); ++copy)
        for (int page = 0; page < count; ++page)
            order.push_back(page);
    return order;
}

QStringList PreparedReport::texts(int page) const
{
    QStringList result;
    for (const ReportObject& object : pages.at(std::size_t(page)).objects)
        if (const auto* text = std::get_if<TextObject>(&object))
            result << text->text;
    return result;
}

} // namespace report
