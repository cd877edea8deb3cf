#pragma once

#include <QPoint>
#include <QTreeWidget>

class QMimeData;

// The category tree of the agreements page: each node keeps its category's
// key (0 for the root "Весь список"). It remembers the node of the last
// mouse press, drags a category onto another node or the empty space, and
// takes agreements dragged from the journal grid.
class AgrTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // Drag formats: the key of a category, the key of an agreement.
    static const QString CategoryFormat;
    static const QString AgreementFormat;

    explicit AgrTreeView(QWidget* parent = nullptr);

    // The category under the pointer at the last press; 0 when it hit the
    // root or no node.
    int pressedKey() const { return m_pressedKey; }
    static int keyOf(const QTreeWidgetItem* item);
    static void setKey(QTreeWidgetItem* item, int key);
    // The first node of the category in tree order, or nullptr.
    QTreeWidgetItem* itemOfKey(int key) const;

    // A drop of one of the two formats: agreements onto a node, a category
    // onto a node or empty space (parent 0).
    void dropData(const QMimeData* data, const QPoint& at);

signals:
    void nodeDoubleClicked();
    void enterReleased();
    void agreementDropped(int category);
    void categoryDropped(int dragged, int parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int m_pressedKey = 0;
    bool m_pressedOnNode = false;
};
