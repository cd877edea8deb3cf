#include "directories/FormParts.h"

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/ui/DbText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QWidget>

namespace FormParts {

Dataset* requireDataset(const DatasetGetter& getter, const QString& form)
{
    Dataset* dataset = getter ? getter() : nullptr;
    if (!dataset)
        throw DbError(QStringLiteral("Набір даних форми %1 недоступний.").arg(form));
    return dataset;
}

QWidget* parentPanel(const QList<ParentBox>& boxes, const QString& form)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ParentPanel"));
    auto* rows = new QFormLayout(panel);
    rows->setContentsMargins(6, 4, 6, 4);
    for (const ParentBox& box : boxes) {
        auto* source = new DataSource(requireDataset(box.dataset, form), panel);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < box.fields.size(); ++i) {
            auto* view = new DbText;
            view->setObjectName(QStringLiteral("Parent_") + box.fields[i]);
            view->setDataSource(source);
            view->setDataField(box.fields[i]);
            const bool last = i == box.fields.size() - 1;
            if (!last)
                view->setFixedWidth(view->fontMetrics().horizontalAdvance(u'0') * 7 + 12);
            row->addWidget(view, last ? 1 : 0);
        }
        rows->addRow(box.label, row);
    }
    return panel;
}

} // namespace FormParts
