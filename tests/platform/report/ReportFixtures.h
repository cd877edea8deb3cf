#pragma once

#include "platform/report/ListDataset.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QProcess>
#include <QStringList>

#include <memory>

// Small builders of templates and datasets for the report tests.
namespace fixtures {

// Stands in for the printer and its dialog: answers the dialog and records
// the texts of the pages it was sent.
class FakePrinter : public report::PrintTarget
{
public:
    bool accept = true;
    bool fail = false;
    int chosenCopies = 0; // 0: keep the preset
    int presetCopies = 0;
    QList<QStringList> printed;

    bool choose(int& copies, QWidget*) override
    {
        presetCopies = copies;
        if (chosenCopies > 0)
            copies = chosenCopies;
        return accept;
    }
    bool send(const report::PreparedReport& report, int copies) override
    {
        if (fail)
            return false;
        for (int page : report.outputOrder(copies))
            printed << report.texts(page);
        return true;
    }
};

// The text of a PDF as pdftotext lays it out; with `layout` false in the
// order a reader follows it, a column of the page after the other.
inline QString pdfText(const QString& path, bool layout = true)
{
    QProcess process;
    QStringList arguments{path, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline report::TextObject text(const QString& content, const QRectF& rect, const QString& name = {})
{
    report::TextObject object;
    object.name = name;
    object.text = content;
    object.rect = rect;
    return object;
}

inline report::Band band(report::BandKind kind, double height,
                         std::vector<report::ReportObject> objects, const QString& dataset = {})
{
    report::Band result;
    result.kind = kind;
    result.height = height;
    result.dataset = dataset;
    result.objects = std::move(objects);
    return result;
}

// A band with one text across the width.
inline report::Band textBand(report::BandKind kind, const QString& content,
                             const QString& dataset = {}, double height = 10)
{
    return band(kind, height, {text(content, QRectF(0, 0, 190, height))}, dataset);
}

inline report::ReportTemplate onePage(std::vector<report::Band> bands)
{
    report::ReportTemplate result;
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands = std::move(bands);
    result.pages.push_back(std::move(page));
    return result;
}

// Orders and their items, linked by the order's id.
struct OrdersAndItems
{
    std::shared_ptr<report::ListDataset> orders = std::make_shared<report::ListDataset>(
        QStringLiteral("Orders"),
        QStringList{QStringLiteral("Id"), QStringLiteral("Num"), QStringLiteral("City")});
    std::shared_ptr<report::ListDataset> items = std::make_shared<report::ListDataset>(
        QStringLiteral("Items"),
        QStringList{QStringLiteral("OrderId"), QStringLiteral("Name"), QStringLiteral("Sum")});

    OrdersAndItems()
    {
        orders->addRow({1, QStringLiteral("Д-1"), QStringLiteral("Київ")});
        orders->addRow({2, QStringLiteral("Д-2"), QStringLiteral("Київ")});
        orders->addRow({3, QStringLiteral("Д-3"), QStringLiteral("Львів")});
        items->addRow({1, QStringLiteral("Зйомка"), 100.5});
        items->addRow({1, QStringLiteral("План"), 20});
        items->addRow({3, QStringLiteral("Межі"), 7.25});
        items->linkTo(orders.get(), QStringLiteral("Id"), QStringLiteral("OrderId"));
    }
};

// A dataset of `rows` rows with fields N and Name ("Рядок <n>").
inline std::shared_ptr<report::ListDataset> numbered(const QString& name, int rows)
{
    auto dataset = std::make_shared<report::ListDataset>(
        name, QStringList{QStringLiteral("N"), QStringLiteral("Name")});
    for (int i = 1; i <= rows; ++i)
        dataset->addRow({i, QStringLiteral("Рядок %1").arg(i)});
    return dataset;
}

} // namespace fixtures
