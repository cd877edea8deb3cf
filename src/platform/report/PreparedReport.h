#pragma once

#include "platform/report/ReportTemplate.h"

#include <QSizeF>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

// The objects of a prepared page, placed on the paper, with texts already
// evaluated. They are kept compactly: each holds where it lies and its text,
// and shares the rest of its look with every other copy of the same
// template object (a data band's objects print on every row). Read back,
// each is a whole object again.
class PageObjects
{
public:
    PageObjects() = default;
    PageObjects(std::initializer_list<ReportObject> objects);

    // An object of a look of its own.
    void push_back(const ReportObject& object);
    // An object of a shared look, placed at `rect`; `text` is its text when it is a text.
    void place(const std::shared_ptr<const ReportObject>& look, const QRectF& rect, QString text);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    ReportObject operator[](std::size_t index) const;
    ReportObject at(std::size_t index) const
    {
        if (index >= m_items.size())
            throw std::out_of_range("PageObjects::at");
        return (*this)[index];
    }
    // The text of a text object; empty for the others.
    const QString& text(std::size_t index) const { return m_items[index].text; }
    bool isText(std::size_t index) const
    {
        return std::holds_alternative<TextObject>(*m_items[index].look);
    }
    // Replaces `from` with `to` in every text.
    void replaceInTexts(const QString& from, const QString& to);

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ReportObject;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ReportObject;
        const_iterator(const PageObjects* objects, std::size_t index)
            : m_objects(objects), m_index(index)
        {}
        ReportObject operator*() const { return (*m_objects)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const PageObjects* m_objects;
        std::size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_items.size()}; }

private:
    struct Item
    {
        std::shared_ptr<const ReportObject> look;
        QRectF rect;
        QString text;
    };
    std::vector<Item> m_items;
};

// One printed page: its paper size and the objects on it.
struct PreparedPage
{
    QSizeF paperSize;
    PageObjects objects;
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
