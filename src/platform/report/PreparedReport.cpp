/*
 * Keeps the prepared pages' print order and their objects in compact form. Each item holds a
 * shared look plus its own rect and text, and reading an item copies the look and puts that rect
 * and text back over it. This lets replaceInTexts rewrite texts without touching the shared looks.
 */
#include "platform/report/PreparedReport.h"

#include <algorithm>

namespace report {

std::vector<int> PreparedReport::outputOrder(int copies) const
{
    std::vector<int> order;
    const int count = int(pages.size());
    // Copies are collated: every page runs once before the next copy starts. For example, 2 copies
    // of 3 pages give 0,1,2,0,1,2. A count of zero or below gives one run, and no pages give an
    // empty order.
    for (int copy = 0; copy < std::max(copies, 1); ++copy)
        for (int page = 0; page < count; ++page)
            order.push_back(page);
    return order;
}

PageObjects::PageObjects(std::initializer_list<ReportObject> objects)
{
    m_items.reserve(objects.size());
    for (const ReportObject& object : objects)
        push_back(object);
}

void PageObjects::push_back(const ReportObject& object)
{
    const auto* text = std::get_if<TextObject>(&object);
    // The object gets a look of its own, while its rect and text are also stored apart, since
    // operator[] lays them back over the look.
    m_items.push_back({std::make_shared<const ReportObject>(object), base(object).rect,
                       text ? text->text : QString()});
}

void PageObjects::place(const std::shared_ptr<const ReportObject>& look, const QRectF& rect,
                        QString text)
{
    m_items.push_back({look, rect, std::move(text)});
}

ReportObject PageObjects::operator[](std::size_t index) const
{
    const Item& item = m_items[index];
    ReportObject object = *item.look;
    base(object).rect = item.rect;
    if (auto* text = std::get_if<TextObject>(&object))
        text->text = item.text;
    return object;
}

void PageObjects::replaceInTexts(const QString& from, const QString& to)
{
    for (Item& item : m_items)
        if (item.text.contains(from))
            item.text.replace(from, to);
}

QStringList PreparedReport::texts(int page) const
{
    QStringList result;
    const PageObjects& objects = pages.at(std::size_t(page)).objects;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects.isText(i))
            result << objects.text(i);
    return result;
}

} // namespace report
