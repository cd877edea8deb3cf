/*
 * Serves cells on demand from the dataset behind m_source and keeps the views' row count in step
 * with it through the source's signals. m_rows is the count the views were last told: reset
 * recomputes it (and automatic columns) inside a model reset, while stateChanged resets only when
 * the pending insert row appears or vanishes and otherwise repaints the current row. Model rows
 * map to dataset rows around the pending insert row, and the row in insert or edit state reads
 * from the field's edit buffer. setData writes only into the current row, through
 * Application::guarded.
 */
#include "platform/ui/DatasetModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/SourceSwitch.h"

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataSource(DataSource* source)
{
    // When switchSource returns false the model keeps its connections and rows as they are.
    if (!switchSource(m_source, source, this))
        return;
    connectSource();
    reset();
}

void DatasetModel::connectSource()
{
    if (!m_source)
        return;
    connect(m_source, &DataSource::activeChanged, this, &DatasetModel::reset);
    connect(m_source, &DataSource::dataChanged, this, &DatasetModel::reset);
    connect(m_source, &DataSource::stateChanged, this, &DatasetModel::stateChanged);
    connect(m_source, &DataSource::recordChanged, this, &DatasetModel::recordChanged);
    // A scroll changes no rows, so the views only learn the new current row, without a reset.
    connect(m_source, &DataSource::scrolled, this, [this] { emit currentRowMoved(currentRow()); });
    // A source that goes away empties the model, so views drop rows they could no longer read.
    connect(m_source, &QObject::destroyed, this, &DatasetModel::reset);
}

Dataset* DatasetModel::dataset() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DatasetModel::setColumns(const DbColumns& columns)
{
    beginResetModel();
    // An empty list means columns follow the dataset's fields at every reset; a chosen list is
    // kept as given.
    m_automatic = columns.isEmpty();
    m_columns = columns;
    if (m_automatic)
        fillAutomaticColumns();
    // m_rows must change between beginResetModel and endResetModel so that rowCount agrees with
    // what the views are told.
    m_rows = rowCountNow();
    endResetModel();
    // A reset loses the views' current index, so the current row is announced again.
    emit currentRowMoved(currentRow());
}

void DatasetModel::fillAutomaticColumns()
{
    m_columns.clear();
    const Dataset* set = dataset();
    // A closed dataset gives no columns; the reset that follows its opening (activeChanged) fills
    // them.
    if (!set || !set->Active())
        return;
    for (int i = 0; i < set->FieldCount(); ++i) {
        const QString& name = set->Fields(i).FieldName();
        m_columns.append(DbColumn{name, name});
    }
}

int DatasetModel::rowCountNow() const
{
    const Dataset* set = dataset();
    if (!set || !set->Active())
        return 0;
    // The row being inserted counts once more: 10 records with an insert pending give 11 rows.
    return set->RecordCount() + (set->pendingInsertRow() >= 0 ? 1 : 0);
}

void DatasetModel::reset()
{
    beginResetModel();
    if (m_automatic)
        fillAutomaticColumns();
    m_rows = rowCountNow();
    endResetModel();
    emit currentRowMoved(currentRow());
}

void DatasetModel::stateChanged()
{
    // Starting or dropping an insert adds or removes the row being inserted.
    if (rowCountNow() != m_rows)
        reset();
    else
        recordChanged();
}

void DatasetModel::recordChanged()
{
    const int row = currentRow();
    // m_rows may lag the dataset, so a row outside it is not repainted.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Field* DatasetModel::fieldAt(int column) const
{
    const Dataset* set = dataset();
    if (!set || !set->Active() || column < 0 || column >= m_columns.size())
        return nullptr;
    Field* field = set->FindField(m_columns[column].fieldName);
    // A field with a negative index counts as absent, as if the dataset lacked it.
    return field && field->Index() >= 0 ? field : nullptr;
}

int DatasetModel::currentRow() const
{
    const Dataset* set = dataset();
    if (!set || !set->Active())
        return -1;
    // While inserting, the current record is the pending row at its place among the others.
    if (set->State() == DatasetState::Insert)
        return set->pendingInsertRow();
    return set->RecordCount() > 0 ? set->currentRow() : -1;
}

int DatasetModel::datasetRow(int row) const
{
    const Dataset* set = dataset();
    const int pending = set ? set->pendingInsertRow() : -1;
    // With the insert pending at 3, rows 0 to 2 map to themselves, row 3 to -1, and row 4 to
    // dataset row 3.
    if (pending < 0 || row < pending)
        return row;
    return row == pending ? -1 : row - 1;
}

// The row whose values live in the dataset's edit buffer.
bool DatasetModel::isBufferRow(int row) const
{
    const Dataset* set = dataset();
    if (!set)
        return false;
    switch (set->State()) {
    case DatasetState::Insert:
        return row == set->pendingInsertRow();
    case DatasetState::Edit:
        return row == set->currentRow();
    default:
        return false;
    }
}

QVariant DatasetModel::value(int row, const Field& field) const
{
    const Dataset* set = dataset();
    // A field of another dataset, or one without an index, reads as Null.
    if (!set || !set->Active() || field.Index() < 0 || &field.dataset() != set)
        return QVariant();
    if (isBufferRow(row))
        return field.Value();
    return set->valueAt(datasetRow(row), field.Index());
}

QVariant DatasetModel::value(int row, const QString& fieldName) const
{
    const Dataset* set = dataset();
    const Field* field = set && set->Active() ? set->FindField(fieldName) : nullptr;
    return field ? value(row, *field) : QVariant();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Qt::Alignment DatasetModel::alignmentOf(int column) const
{
    // An alignment set on the column wins; otherwise numbers go right and everything else left.
    if (m_columns[column].alignment)
        return m_columns[column].alignment;
    const Field* field = fieldAt(column);
    const bool number = field && field->IsNumeric();
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case ValueRole: {
        const Field* field = fieldAt(index.column());
        if (!field)
            return QVariant();
        const QVariant stored = value(index.row(), *field);
        // ValueRole gives the stored value, DisplayRole the field's display text of it.
        return role == ValueRole ? stored : QVariant(field->displayTextOf(stored));
    }
    case Qt::EditRole: {
        const Field* field = fieldAt(index.column());
        // The edit text is the field's textOf form, the same form setData compares a typed text
        // against.
        return field ? QVariant(field->textOf(value(index.row(), *field))) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()));
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const Field* field = m_editable ? fieldAt(index.column()) : nullptr;
    // A cell is editable only when the model is, and the field and its dataset are neither
    // read-only nor calculated.
    if (field && !field->ReadOnly() && !field->Calculated() && !field->dataset().ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

// A typed text goes into the field of the current record, which is the row
// being edited: the view moves the dataset to a row before it edits a cell.
// A text the field cannot hold shows its error and changes nothing.
bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Passing the flags check also means fieldAt found a field, so field below is not null.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_source)
        return false;
    Field* field = fieldAt(index.column());
    // Only the current record can take a value; the view moves the dataset there first.
    if (index.row() != currentRow())
        return false;
    if (field->textOf(field->Value()) == value.toString())
        return true; // left as it was: no edit begins
    // The edit state and the write run under guarded: an error is shown and setData returns false.
    return Application::guarded([&] {
        m_source->edit();
        field->setValue(value);
    });
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const DbColumn& column = m_columns[section];
        return column.title.isEmpty() ? column.fieldName : column.title;
    }
    // Headers stay left-aligned whatever the alignment of their cells.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}
