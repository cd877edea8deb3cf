#pragma once

#include "platform/db/DataSource.h"

#include "platform/ui/DbColumn.h"

#include <QAbstractTableModel>
#include <QPointer>

class Dataset;
class Field;

// A table model over the dataset of a DataSource. Values are read straight
// from the dataset's rows when a view asks for them (nothing is copied), so a
// journal of a hundred thousand rows costs only the rows on screen. The row
// being inserted shows at its place, and the row being edited shows the
// values typed so far.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The field's value as stored (QVariant of the field's type, Null included).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DatasetModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    Dataset* dataset() const;

    // Cells of updatable fields take typed values (off by default): a value
    // typed into a row puts the dataset into edit state and is written into
    // the field; moving to another row posts it.
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }

    // The columns shown; an empty list shows every field of the open dataset.
    void setColumns(const DbColumns& columns);
    const DbColumns& columns() const { return m_columns; }
    bool automaticColumns() const { return m_automatic; }

    // The field of a column; nullptr when the dataset is closed or lacks it.
    Field* fieldAt(int column) const;
    // The value of a field in a row of this model, Null when there is none.
    QVariant value(int row, const Field& field) const;
    QVariant value(int row, const QString& fieldName) const;
    // The model row of the dataset's current record; -1 when there is none.
    int currentRow() const;
    // The dataset row (for setRecNo) that a model row shows; -1 for the row being inserted.
    int datasetRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The dataset's current record moved to this model row.
    void currentRowMoved(int row);

private:
    void connectSource();
    void reset();
    void stateChanged();
    void recordChanged();
    void fillAutomaticColumns();
    int rowCountNow() const;
    bool isBufferRow(int row) const;
    Qt::Alignment alignmentOf(int column) const;

    QPointer<DataSource> m_source;
    DbColumns m_columns;
    bool m_automatic = true;
    bool m_editable = false;
    int m_rows = 0; // the row count the views were last told
};
