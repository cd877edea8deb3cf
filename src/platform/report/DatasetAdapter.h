#pragma once

#include "platform/report/ReportDataset.h"

#include <QPointer>

#include <vector>

class Dataset;

namespace report {

// A report dataset over a dataset of a data module: rows are read live, as
// the module's own master-detail links present them, and the dataset's
// row is restored by bookmark after the report has walked it. A closed (or
// destroyed) dataset reads as empty; one in insert or edit state as the one
// record being edited, without a move.
class DatasetAdapter : public ReportDataset
{
public:
    DatasetAdapter(QString name, Dataset* dataset);

    Dataset* dataset() const { return m_dataset; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int recordCount() const override;
    void savePosition() override;
    void restorePosition() override;

private:
    bool active() const;
    bool held() const;

    QPointer<Dataset> m_dataset;
    std::vector<quint64> m_saved; // bookmarks, 0 where the dataset had no row
    bool m_heldRead = false;      // the record being edited has been read
};

} // namespace report
