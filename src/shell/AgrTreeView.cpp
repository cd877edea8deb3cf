/*
 * A single-selection tree whose items carry an integer key in column 0's user role. A drag starts
 * only from a pressed non-root node and carries that node's key under CategoryFormat. Only drops
 * in this view's two formats are accepted; they are reported as categoryDropped or
 * agreementDropped with the target node's key. Double clicks and Enter releases are passed on as
 * signals.
 */
#include "shell/AgrTreeView.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

const QString AgrTreeView::CategoryFormat = QStringLiteral("application/x-vorn2-category");
const QString AgrTreeView::AgreementFormat = QStringLiteral("application/x-vorn2-agreement");

namespace {

bool carriesOurs(const QMimeData* data)
{
    return data && (data->hasFormat(AgrTreeView::CategoryFormat) ||
                    data->hasFormat(AgrTreeView::AgreementFormat));
}

} // namespace

AgrTreeView::AgrTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    // Long names scroll sideways rather than lose their counts.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDropIndicatorShown(true);
}

int AgrTreeView::keyOf(const QTreeWidgetItem* item)
{
    // A null item gives 0, the same key startDrag refuses to drag.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void AgrTreeView::setKey(QTreeWidgetItem* item, int key)
{
    item->setData(0, Qt::UserRole, key);
}

QTreeWidgetItem* AgrTreeView::itemOfKey(int key) const
{
    // Every item is walked and the first match is returned. The const_cast is needed because the
    // iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<AgrTreeView*>(this)); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

void AgrTreeView::mousePressEvent(QMouseEvent* event)
{
    const QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // The pressed node is remembered here because startDrag runs later and gets no position.
    m_pressedOnNode = item != nullptr;
    m_pressedKey = keyOf(item);
    QTreeWidget::mousePressEvent(event);
}

void AgrTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit nodeDoubleClicked();
}

void AgrTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The keyboard's node counts as the pressed one.
        m_pressedKey = keyOf(currentItem());
        emit enterReleased();
    }
}

void AgrTreeView::startDrag(Qt::DropActions)
{
    if (!m_pressedOnNode || m_pressedKey == 0)
        return; // only a category moves, never the root
    auto* data = new QMimeData;
    // The key travels as decimal text, which dropData reads back with toInt.
    data->setData(CategoryFormat, QByteArray::number(m_pressedKey));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The view removes nothing itself; moving the category is left to whoever handles
    // categoryDropped.
    drag->exec(Qt::MoveAction);
}

void AgrTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only data carrying one of the two formats is accepted; anything else is ignored, so no drop
    // is offered.
    if (carriesOurs(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AgrTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesOurs(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AgrTreeView::dropEvent(QDropEvent* event)
{
    if (!carriesOurs(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropData(event->mimeData(), event->position().toPoint());
}

void AgrTreeView::dropData(const QMimeData* data, const QPoint& at)
{
    const QTreeWidgetItem* target = itemAt(at);
    if (data->hasFormat(CategoryFormat)) {
        // A category dropped on empty space reports target key 0, while an agreement needs a node
        // under the pointer.
        emit categoryDropped(data->data(CategoryFormat).toInt(), keyOf(target));
    } else if (data->hasFormat(AgreementFormat) && target) {
        // The agreement data is not read here; only the target node's key is sent.
        emit agreementDropped(keyOf(target));
    }
}
