#pragma once

#include "platform/report/ReportDataset.h"

#include <QVariantList>

#include <vector>

namespace report {

// A report dataset over rows held in memory, for reports built from lists
// the program computes. A detail follows a master dataset: first() keeps
// the rows whose link field equals the master's current value.
class ListDataset : public ReportDataset
{
public:
    ListDataset(QString name, QStringList fields);

    void addRow(const QVariantList& values);
    void linkTo(const ReportDataset* master, const QString& masterField,
                const QString& detailField);

    QStringList fieldNames() const override { return m_fields; }
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    int recordCount() const override;
    void savePosition() override;
    void restorePosition() override;

private:
    struct Position
    {
        std::vector<int> visible;
        int current = 0;
    };
    void selectRows();
    int fieldIndex(const QString& field) const;

    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    const ReportDataset* m_master = nullptr;
    QString m_masterField;
    int m_linkField = -1;
    Position m_position;
    std::vector<Position> m_saved;
};

} // namespace report
