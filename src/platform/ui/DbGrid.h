#pragma once

#include "platform/ui/DbColumn.h"

#include <QColor>
#include <QSet>
#include <QTableView>
#include <QVariantList>

#include <functional>

class DataSource;
class DatasetModel;
class Field;

// How one cell is drawn; the style hook of a grid changes what it needs.
struct DbCellStyle
{
    QColor foreground;
    QColor background; // invalid: the grid's own background
    bool bold = false;
    bool italic = false;
};

// A cell about to be drawn, as the style hook sees it.
struct DbGridCell
{
    const DatasetModel& model;
    int row;           // row of the grid's model
    int column;        // position on screen, hidden columns counted (0 = first)
    QString fieldName; // field of the column
    bool highlighted;  // a selected row or the current row
    // Any field of the row, shown in the grid or not.
    QVariant value(const QString& field) const;
};

// A read-only grid over a DataSource, as the journal pages use it: whole-row
// current record kept in step with the dataset, optional multi-select that
// reports the selected rows' keys (a plain click or move clears the
// selection, Ctrl+click toggles a row, Shift extends), a style hook for each
// cell, a search hook for typed characters, and columns whose titles,
// visibility, order and widths the caller sets and a layout file keeps.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    using StyleHook = std::function<void(const DbGridCell& cell, DbCellStyle& style)>;
    using SearchHook = std::function<void(QChar typed)>;

    explicit DbGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    DatasetModel* datasetModel() const { return m_model; }

    // The columns, in screen order; an empty list shows every field.
    void setColumns(const DbColumns& columns);
    DbColumns columns() const; // screen order, current widths and visibility
    // Shows or hides the columns of a field (the name compares exactly).
    void setColumnVisible(const QString& fieldName, bool visible);

    // The column layout file; loading a file that is missing or names no
    // column leaves the columns as they are and returns false.
    bool saveLayout(const QString& path) const;
    bool loadLayout(const QString& path);

    // Cells take typed values (see DatasetModel::setEditable): typing or F2
    // starts editing the current cell, which alone is drawn highlighted.
    void setEditable(bool editable);
    bool editable() const;
    // Writes the text of a cell still being edited into its field and closes
    // the cell's editor; the dataset asks for it before it posts or moves.
    void commitEditing();

    void setMultiSelect(bool multiSelect);
    bool multiSelect() const;
    // The field whose values selectedKeys reports: the dataset's first key
    // field unless set.
    void setKeyField(const QString& fieldName) { m_keyField = fieldName; }
    QString keyField() const;
    QList<int> selectedRowNumbers() const; // model rows, ascending
    QVariantList selectedKeys() const;     // in row order

    void setStyleHook(StyleHook hook);
    const StyleHook& styleHook() const { return m_styleHook; }
    // Called for a typed digit or a character whose Windows-1251 code is 165
    // or more (Cyrillic letters among them); other keys move as usual.
    void setSearchHook(SearchHook hook) { m_searchHook = std::move(hook); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void fitRowHeightToFont();
    void applyColumns();
    void sizeUnsizedColumns();
    int defaultWidth(int column) const;
    void columnResized(int column, int newSize);
    void modelWasReset();
    void followModelColumns();
    void syncCurrent();
    void moveDataset(int row);
    int firstShownColumn() const;
    void restoreSelection();
    const Field* keyFieldOfDataset() const;

    DatasetModel* m_model;
    DbColumns m_columns; // by model column; width 0 until sized
    QString m_keyField;
    StyleHook m_styleHook;
    SearchHook m_searchHook;
    // Keys of the selected rows, noted while the rows are valid: the dataset
    // has already re-read its rows when it tells the grid.
    QSet<QString> m_selectedKeys;
    bool m_syncing = false;
    int m_lastColumn = -1;   // column of the last current cell
    bool m_applying = false; // setColumns is replacing the model's columns
};
