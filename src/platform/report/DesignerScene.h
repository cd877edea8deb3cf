#pragma once

#include "platform/report/DesignerModel.h"

#include <QGraphicsScene>

#include <functional>
#include <vector>

class QGraphicsRectItem;
class QGraphicsLineItem;

namespace report {

namespace designer {
class BandItem;
class ObjectItem;
} // namespace designer

// What a press on a band does: select (and move or size), or place a new object.
enum class DesignerTool
{
    Select,
    Text,
    Line,
    Rectangle,
    Picture,
};

// One page of a template as the designer draws it, in millimetres: the
// paper, its bands one under another, each below a caption strip, and their
// objects. With the mouse the user selects objects (a click, Shift+click or a
// frame), moves them (into another band too), sizes them by their handles,
// sets a band's height by its lower edge, moves a band by its caption, and
// places new objects with a tool. The template is the model: every change is
// written to it at once.
class DesignerScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DesignerScene(ReportTemplate& report, QObject* parent = nullptr);
    ~DesignerScene() override;

    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    ReportPage& page();
    const ReportPage& page() const;

    // Draws the page again from the model; what is still there stays selected.
    void rebuild();
    // Draws one band or object again after its properties changed.
    void refresh(const designer::ItemRef& ref);

    const QList<designer::ItemRef>& selection() const { return m_selection; }
    void select(const QList<designer::ItemRef>& refs);

    DesignerTool tool() const { return m_tool; }
    void setTool(DesignerTool tool);
    // Screen pixels per millimetre, so that handles keep their size on screen.
    void setPixelsPerMm(double pixels);

    // Where things lie in the scene.
    QRectF bandRect(int band) const;
    QRectF captionRect(int band) const;
    QRectF objectRect(const designer::ItemRef& ref) const;

    // Commands on the selection.
    void deleteSelection();
    // Inserts a band after the selected one (or at the end) and selects it.
    void addBand(BandKind kind);

    // Grid that moves and sizes snap to, in mm.
    static constexpr double grid = 0.5;
    // Height of the caption strip drawn above each band, in mm.
    static constexpr double captionHeight = 5;

signals:
    void selectedChanged();
    // The mouse or a command changed the model.
    void edited();
    // A tool placed an object; the select tool is back.
    void placed(const designer::ItemRef& ref);
    // An object was double-clicked.
    void activated(const designer::ItemRef& ref);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    enum class Drag
    {
        None,
        Move,
        Resize,
        BandHeight,
        BandOrder,
        Place,
        Frame,
    };

    struct Slot
    {
        double captionTop = 0;
        double bodyTop = 0;
        double height = 0;
    };

    void layOut();
    double handleSize() const;
    double edgeTolerance() const;
    designer::ObjectItem* objectItem(const designer::ItemRef& ref) const;
    designer::ItemRef objectAt(const QPointF& point) const;
    QPointF origin(int band) const;
    int slotAt(double y) const;
    // The first band that passes the test, or -1.
    int bandWhere(const std::function<bool(int)>& test) const;
    int bodyAt(const QPointF& point) const;
    int bandEdgeAt(const QPointF& point) const;
    int captionAt(const QPointF& point) const;
    int handleAt(const QPointF& point) const;
    void setSelection(const QList<designer::ItemRef>& refs);
    void showSelection();
    void toggle(const designer::ItemRef& ref);
    void updateCursor(const QPointF& point);

    void startDrag(Drag drag, const QPointF& point);
    void dragTo(const QPointF& point);
    void finishDrag(const QPointF& point);
    void finishMove();
    void finishResize();
    void finishBandOrder(const QPointF& point);
    void finishPlace(const QPointF& point);
    void finishFrame(const QPointF& point);
    QRectF resized(const QRectF& rect, const QPointF& delta, bool line) const;
    QRectF placedRect(const QPointF& point) const;

    ReportTemplate& m_report;
    int m_pageIndex = 0;
    DesignerTool m_tool = DesignerTool::Select;
    double m_pixelsPerMm = 96 / 25.4;
    QList<designer::ItemRef> m_selection;

    std::vector<Slot> m_slots;
    QRectF m_printable;
    std::vector<designer::BandItem*> m_bands;
    std::vector<std::vector<designer::ObjectItem*>> m_objects;

    Drag m_drag = Drag::None;
    QPointF m_pressed;
    QPointF m_delta;
    int m_dragBand = -1;
    int m_handle = 0;
    double m_startHeight = 0;
    designer::ItemRef m_clicked;
    QGraphicsRectItem* m_frame = nullptr;
    QGraphicsLineItem* m_marker = nullptr;
};

} // namespace report
