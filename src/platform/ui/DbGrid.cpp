#include "platform/ui/DbGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGridLayout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyledItemDelegate>

namespace {

constexpr int maxDefaultChars = 40; // a varchar(255) column still fits the screen

// Draws a cell with the colours and font the grid's style hook gives it. The
// current row counts as highlighted, as in the classic data grid.
class DbGridDelegate : public QStyledItemDelegate
{
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // An editable grid shows its current cell, a read-only one its current row.
        const QModelIndex current = m_grid->currentIndex();
        const bool cursor = m_grid->editable() ? index == current : index.row() == current.row();
        const bool highlighted = item.state.testFlag(QStyle::State_Selected) || cursor;
        const QPalette::ColorGroup group =
            item.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        DbCellStyle style;
        style.foreground =
            item.palette.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text);
        if (highlighted)
            style.background = item.palette.color(group, QPalette::Highlight);
        style.bold = item.font.bold();
        style.italic = item.font.italic();
        if (m_grid->styleHook()) {
            const DatasetModel& model = *m_grid->datasetModel();
            const DbGridCell cell{model, index.row(),
                                  m_grid->horizontalHeader()->visualIndex(index.column()),
                                  model.columns().at(index.column()).fieldName, highlighted};
            m_grid->styleHook()(cell, style);
        }
        item.state &= ~QStyle::State_Selected;
        item.backgroundBrush = style.background.isValid() ? QBrush(style.background) : QBrush();
        item.palette.setColor(group, QPalette::Text, style.foreground);
        item.font.setBold(style.bold);
        item.font.setItalic(style.italic);
        QStyle* widgetStyle = m_grid->style();
        widgetStyle->drawControl(QStyle::CE_ItemViewItem, &item, painter, m_grid);
    }

private:
    DbGrid* m_grid;
};

bool startsSearch(QChar typed)
{
    return (typed >= u'0' && typed <= u'9') || CodePage::charCode1251(typed) >= 165;
}

QStringList fieldNames(const DbColumns& columns)
{
    QStringList names;
    for (const DbColumn& column : columns)
        names.append(column.fieldName);
    return names;
}

QString keyText(const QVariant& key)
{
    return key.isNull() ? QString() : key.toString();
}

// The column titles' row. Its height is measured from every title, which a
// plain header does again after each reset of the rows (every post, every
// insert); the titles and font stay as they were, so does the height.
class DbGridHeader : public QHeaderView
{
public:
    explicit DbGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override
    {
        QString titles = font().key() + QString::number(sortIndicatorSection()) +
                         QString::number(isSortIndicatorShown());
        if (const QAbstractItemModel* source = model())
            for (int section = 0; section < count(); ++section)
                titles += QChar(isSectionHidden(section) ? u'\x1e' : u'\x1f') +
                          source->headerData(section, orientation()).toString();
        if (titles != m_titles || !m_size.isValid()) {
            m_size = QHeaderView::sizeHint();
            m_titles = titles;
        }
        return m_size;
    }

private:
    mutable QString m_titles;
    mutable QSize m_size;
};

} // namespace

QVariant DbGridCell::value(const QString& field) const
{
    return model.value(row, field);
}

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setHorizontalHeader(new DbGridHeader(this));
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(this));
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(NoSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab and Backtab leave the grid as they leave every box (a table view
    // would take them round its cells for ever); the arrows move between cells.
    setTabKeyNavigation(false);
    // Fixed row heights: the view never measures rows, whatever their number.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    fitRowHeightToFont();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, viewport(),
            qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::modelWasReset);
    connect(m_model, &DatasetModel::currentRowMoved, this, &DbGrid::syncCurrent);
}

void DbGrid::setDataSource(DataSource* source)
{
    if (DataSource* previous = m_model->dataSource())
        disconnect(previous, &DataSource::updateData, this, &DbGrid::commitEditing);
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::updateData, this, &DbGrid::commitEditing);
}

DataSource* DbGrid::dataSource() const
{
    return m_model->dataSource();
}

void DbGrid::fitRowHeightToFont()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DbGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeightToFont();
}

// --- columns ------------------------------------------------------------------

void DbGrid::setColumns(const DbColumns& columns)
{
    {
        QScopedValueRollback guard(m_applying, true);
        m_model->setColumns(columns);
    }
    m_columns = m_model->columns();
    applyColumns();
}

void DbGrid::applyColumns()
{
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < m_columns.size(); ++column) {
        // Screen order is the order of the list.
        const int visual = header->visualIndex(column);
        if (visual != column)
            header->moveSection(visual, column);
        header->setSectionHidden(column, !m_columns[column].visible);
        if (m_columns[column].width > 0)
            header->resizeSection(column, m_columns[column].width);
    }
    sizeUnsizedColumns();
}

// Columns without a width get one from their field's display width and title;
// rows are never measured.
void DbGrid::sizeUnsizedColumns()
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].width > 0 || !m_model->fieldAt(column))
            continue;
        m_columns[column].width = defaultWidth(column);
        horizontalHeader()->resizeSection(column, m_columns[column].width);
    }
}

int DbGrid::defaultWidth(int column) const
{
    const Field* field = m_model->fieldAt(column);
    const int chars =
        field && field->DisplayWidth() > 0 ? qMin(field->DisplayWidth(), maxDefaultChars) : 10;
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    return qMax(fontMetrics().horizontalAdvance(QString(chars, u'0')),
                horizontalHeader()->fontMetrics().horizontalAdvance(title)) +
           padding;
}

void DbGrid::columnResized(int column, int newSize)
{
    if (newSize > 0 && column >= 0 && column < m_columns.size())
        m_columns[column].width = newSize;
}

DbColumns DbGrid::columns() const
{
    DbColumns shown;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || column >= m_columns.size())
            continue;
        DbColumn entry = m_columns[column];
        entry.visible = !header->isSectionHidden(column);
        shown.append(entry);
    }
    return shown;
}

void DbGrid::setColumnVisible(const QString& fieldName, bool visible)
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].fieldName != fieldName)
            continue;
        m_columns[column].visible = visible;
        horizontalHeader()->setSectionHidden(column, !visible);
    }
}

bool DbGrid::saveLayout(const QString& path) const
{
    return DbGridLayout::save(path, columns());
}

bool DbGrid::loadLayout(const QString& path)
{
    const std::optional<DbColumns> loaded = DbGridLayout::load(path);
    if (!loaded)
        return false;
    setColumns(*loaded);
    return true;
}

void DbGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    setEditTriggers(editable ? QAbstractItemView::EditTriggers(AnyKeyPressed | EditKeyPressed)
                             : QAbstractItemView::EditTriggers(NoEditTriggers));
    viewport()->update();
}

bool DbGrid::editable() const
{
    return m_model->editable();
}

void DbGrid::commitEditing()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// --- selection ----------------------------------------------------------------

void DbGrid::setMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? ExtendedSelection : NoSelection);
}

bool DbGrid::multiSelect() const
{
    return selectionMode() == ExtendedSelection;
}

QString DbGrid::keyField() const
{
    if (!m_keyField.isEmpty())
        return m_keyField;
    const Dataset* set = m_model->dataset();
    if (!set)
        return QString();
    const QStringList keys = set->KeyFields();
    if (!keys.isEmpty())
        return keys.first();
    return set->FieldCount() > 0 ? set->Fields(0).FieldName() : QString();
}

QList<int> DbGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

const Field* DbGrid::keyFieldOfDataset() const
{
    const Dataset* set = m_model->dataset();
    return set && set->Active() ? set->FindField(keyField()) : nullptr;
}

QVariantList DbGrid::selectedKeys() const
{
    QVariantList keys;
    const Field* field = keyFieldOfDataset();
    if (!field)
        return keys;
    for (int row : selectedRowNumbers())
        keys.append(m_model->value(row, *field));
    return keys;
}

QItemSelectionModel::SelectionFlags DbGrid::selectionCommand(const QModelIndex& index,
                                                             const QEvent* event) const
{
    if (selectionMode() != ExtendedSelection)
        return QTableView::selectionCommand(index, event);
    if (!event)
        return QItemSelectionModel::NoUpdate; // the program moved the row: selection stays
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        modifiers = static_cast<const QInputEvent*>(event)->modifiers();
        break;
    default:
        return QTableView::selectionCommand(index, event);
    }
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))
        return QTableView::selectionCommand(index, event);
    // A plain click or move only moves the current row and drops the selection.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    return press ? QItemSelectionModel::Clear : QItemSelectionModel::NoUpdate;
}

void DbGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    const Field* field = keyFieldOfDataset();
    if (!field)
        return;
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            m_selectedKeys.remove(keyText(m_model->value(row, *field)));
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (const QVariant key = m_model->value(row, *field); !key.isNull())
                m_selectedKeys.insert(keyText(key));
}

void DbGrid::modelWasReset()
{
    if (!m_applying) // setColumns lays its new columns out itself
        followModelColumns();
    restoreSelection();
}

// Every-field columns follow the dataset's fields; other columns stay as the
// caller and the user left them, and get a width once their field is known.
void DbGrid::followModelColumns()
{
    if (m_model->automaticColumns() && fieldNames(m_model->columns()) != fieldNames(m_columns)) {
        m_columns = m_model->columns();
        applyColumns();
    } else {
        sizeUnsizedColumns();
    }
}

// Rows read again keep their selection by key, as bookmarks would; rows that
// are gone leave it.
void DbGrid::restoreSelection()
{
    if (m_selectedKeys.isEmpty() || !selectionModel())
        return;
    QSet<QString> wanted = std::exchange(m_selectedKeys, {});
    const Field* field = keyFieldOfDataset();
    if (!field)
        return;
    QItemSelection selection;
    const int rows = m_model->rowCount();
    const int last = m_model->columnCount() - 1;
    // Runs of selected rows become one range each: a whole selected journal is one range.
    for (int row = 0, runStart = -1; row <= rows; ++row) {
        const bool selected =
            row < rows && !wanted.isEmpty() && wanted.remove(keyText(m_model->value(row, *field)));
        if (selected && runStart < 0)
            runStart = row;
        if (!selected && runStart >= 0) {
            selection.append(
                QItemSelectionRange(m_model->index(runStart, 0), m_model->index(row - 1, last)));
            runStart = -1;
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

// --- current row ------------------------------------------------------------------

int DbGrid::firstShownColumn() const
{
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return 0;
}

// Puts the grid's current row where the dataset's current record is.
void DbGrid::syncCurrent()
{
    if (!selectionModel())
        return;
    QScopedValueRollback guard(m_syncing, true);
    const int row = m_model->currentRow();
    if (row < 0 || m_model->columnCount() == 0) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // The cell's column stays where the user left it, also when the rows were read again.
    const int kept = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    const int column = kept >= 0 && kept < m_model->columnCount() && !isColumnHidden(kept)
                           ? kept
                           : firstShownColumn();
    const QModelIndex index = m_model->index(row, column);
    if (index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    viewport()->update();
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_lastColumn = current.column();
    viewport()->update(); // the whole current row is drawn highlighted
    if (!m_syncing && current.isValid() && current.row() != m_model->currentRow())
        moveDataset(current.row());
}

// Moves the dataset to the record a user put the grid on. A pending insert is
// posted (or dropped) first; when it was posted, rows below it moved down one.
void DbGrid::moveDataset(int row)
{
    Dataset* set = m_model->dataset();
    if (!set || !set->Active())
        return;
    Application::guarded([&] {
        int target = m_model->datasetRow(row);
        if (target < 0)
            return; // the row being inserted
        const int pending = set->pendingInsertRow();
        const int before = set->RecordCount();
        set->CheckBrowseMode();
        if (pending >= 0 && pending <= target && set->RecordCount() > before)
            ++target;
        set->setRecNo(target + 1);
    });
    syncCurrent(); // where the dataset really is, also after a failed post
}

// --- keys ---------------------------------------------------------------------------

void DbGrid::setStyleHook(StyleHook hook)
{
    m_styleHook = std::move(hook);
    viewport()->update();
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_searchHook && text.size() == 1 && !command && startsSearch(text.front())) {
        event->accept();
        m_searchHook(text.front());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::keyboardSearch(const QString&)
{
    // Typed text belongs to the search hook; the view's own search would read every row.
}
