/*
 * Draws one page of a report template as a Qt graphics scene in millimetres and turns mouse
 * gestures into edits of that template. layOut stacks the bands down from the printable top, each
 * under a caption strip. rebuild then deletes every graphics item and creates new ones from the
 * model, so the BandItem and ObjectItem pointers in m_bands and m_objects hold only until the next
 * rebuild. A press picks one Drag mode, each move calls dragTo to show a preview with a snapped
 * delta, and the release calls finishDrag, which writes the model, rebuilds and emits
 * selectedChanged and edited as needed. The selection is a list of ItemRefs, where a band's ref
 * has object -1.
 */
#include "platform/report/DesignerScene.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextLayout.h"

#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

#include <array>
#include <cmath>

namespace report {

namespace designer {

namespace {

// The sides a handle moves.
enum Edge
{
    // Bit flags, so a corner handle can combine two sides; for example the top-left handle is Left
    // | Top = 3.
    Left = 1,
    Top = 2,
    Right = 4,
    Bottom = 8,
};

// A resize handle: the sides its drag moves and the centre point it is drawn around.
struct Handle
{
    int edges;
    QPointF point;
};

// Eight handles, clockwise from the top-left corner: corners move two sides and edge midpoints
// move one. handleAt takes the first hit, so on a tiny rectangle the earlier entry in this order
// wins.
std::array<Handle, 8> handles(const QRectF& r)
{
    const QPointF center = r.center();
    return {{
        {Left | Top, r.topLeft()},
        {Top, {center.x(), r.top()}},
        {Right | Top, r.topRight()},
        {Right, {r.right(), center.y()}},
        {Right | Bottom, r.bottomRight()},
        {Bottom, {center.x(), r.bottom()}},
        {Left | Bottom, r.bottomLeft()},
        {Left, {r.left(), center.y()}},
    }};
}

// Centres a square on the point; for example centre (10,10) with size 2 gives the rectangle
// (9,9,2,2).
QRectF square(const QPointF& center, double size)
{
    return QRectF(center.x() - size / 2, center.y() - size / 2, size, size);
}

// Corners get diagonal cursors and left or right edges a horizontal one. Top, Bottom and any other
// value fall to the vertical cursor.
Qt::CursorShape cursorFor(int edges)
{
    switch (edges) {
    case Left | Top:
    case Right | Bottom:
        return Qt::SizeFDiagCursor;
    case Right | Top:
    case Left | Bottom:
        return Qt::SizeBDiagCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeVerCursor;
    }
}

QPen hairline(const QColor& color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 0); // cosmetic: one pixel at any zoom
    pen.setStyle(style);
    return pen;
}

// Rounds to the nearest multiple of grid. With grid 0.5, 3.26 becomes 6.52 grid steps, which
// rounds to 7, giving 3.5.
double snap(double value)
{
    return std::round(value / DesignerScene::grid) * DesignerScene::grid;
}

QPointF snap(const QPointF& point)
{
    return {snap(point.x()), snap(point.y())};
}

// Objects with nothing of their own to see get a dotted outline.
bool needsOutline(const ReportObject& object)
{
    if (const auto* text = std::get_if<TextObject>(&object))
        return !text->frame.any();
    // A rectangle with a valid fill colour shows itself even without a frame.
    if (const auto* rectangle = std::get_if<RectangleObject>(&object))
        return !rectangle->frame.any() && !rectangle->fill.isValid();
    if (const auto* picture = std::get_if<PictureObject>(&object))
        return !picture->frame.any();
    // Every other kind, such as a line, draws something of its own and is never outlined.
    return false;
}

} // namespace

// A band: its caption strip above its top, its body below.
class BandItem : public QGraphicsItem
{
public:
    // Z value 2 keeps bands above the paper (0) and the printable frame (1) but below objects (3
    // and up).
    BandItem(const Band& band, double width)
        : m_caption(bandCaption(band)), m_width(width), m_height(band.height)
    {
        setZValue(2);
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }

    QRectF boundingRect() const override
    {
        // In item coordinates, y 0 is the top of the band body and the caption lies in negative y.
        // The half-unit margin keeps the hairline border inside the repainted area.
        return QRectF(0, -DesignerScene::captionHeight, m_width,
                      DesignerScene::captionHeight + m_height)
            .adjusted(-0.5, -0.5, 0.5, 0.5);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF caption(0, -DesignerScene::captionHeight, m_width,
                             DesignerScene::captionHeight);
        painter->fillRect(caption, m_chosen ? QColor(0xa8, 0xc0, 0xe8) : QColor(0xe4, 0xe9, 0xf2));
        // The caption goes through the same text layout as report text, using a throwaway
        // TextObject.
        TextObject title;
        title.rect = caption.adjusted(1, 0, -1, 0);
        title.text = m_caption;
        title.font.size = 7;
        title.wordWrap = false;
        title.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        title.color = QColor(0x30, 0x3c, 0x50);
        layout::drawText(*painter, title);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(m_chosen ? hairline(QColor(0x40, 0x70, 0xc0))
                                 : hairline(QColor(0x9a, 0xa8, 0xc0), Qt::DashLine));
        painter->drawRect(QRectF(0, 0, m_width, m_height));
    }

private:
    QString m_caption;
    double m_width;
    double m_height;
    bool m_chosen = false;
};

// An object, drawn as it prints, with handles while it is selected. Its
// position is the corner its rectangle starts from.
class ObjectItem : public QGraphicsItem
{
public:
    ObjectItem(const ItemRef& ref, double handleSize) : m_ref(ref), m_handleSize(handleSize)
    {
        setZValue(3);
    }

    const ItemRef& ref() const { return m_ref; }

    // The object comes by value. The item is placed at the band origin plus the rect's top-left,
    // and the stored copy's rect is moved to start at (0,0), so area() is in item coordinates. For
    // example, band origin (10,40) and rect (5,3,20,6) give pos (15,43) and local rect (0,0,20,6).
    // A line with negative width keeps its direction. prepareGeometryChange comes first because
    // the bounding rect may change.
    void show(ReportObject object, const QPointF& bandOrigin)
    {
        prepareGeometryChange();
        QRectF& rect = base(object).rect;
        setPos(bandOrigin + rect.topLeft());
        rect.moveTopLeft(QPointF());
        m_object = std::move(object);
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }

    // Normalized so that a line drawn leftward or upward still has a positive size.
    QRectF area() const { return base(m_object).rect.normalized(); }

    QRectF boundingRect() const override
    {
        // Grown by a whole handle on each side, so handles centred on the edges lie inside the
        // repainted area.
        return area().adjusted(-m_handleSize, -m_handleSize, m_handleSize, m_handleSize);
    }

    // Thin objects (lines) are easier to hit than they are wide.
    QPainterPath shape() const override
    {
        QRectF hit = area();
        const double reach = m_handleSize / 2;
        // Example: with a handle size of 2 mm, reach is 1, so a flat horizontal line gets a hit
        // box 2 mm tall.
        if (hit.width() < 2 * reach)
            hit.adjust(-reach, 0, reach, 0);
        if (hit.height() < 2 * reach)
            hit.adjust(0, -reach, 0, reach);
        QPainterPath path;
        path.addRect(hit);
        return path;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        // The object is drawn by wrapping it in a one-object PreparedPage for the page renderer,
        // so it looks as it prints. save and restore keep the renderer's painter state away from
        // the outline and handles.
        PreparedPage page;
        page.objects.push_back(m_object);
        painter->save();
        render::drawPage(*painter, page);
        painter->restore();
        if (needsOutline(m_object)) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(hairline(QColor(0x80, 0x80, 0x80), Qt::DotLine));
            painter->drawRect(area());
        }
        if (m_chosen)
            paintHandles(*painter);
    }

private:
    void paintHandles(QPainter& painter) const
    {
        painter.setPen(hairline(Qt::white));
        painter.setBrush(QColor(0x20, 0x60, 0xd0));
        for (const Handle& handle : handles(area()))
            painter.drawRect(square(handle.point, m_handleSize));
    }

    ItemRef m_ref;
    double m_handleSize;
    ReportObject m_object;
    bool m_chosen = false;
};

} // namespace designer

using designer::ItemRef;

namespace {

constexpr double bandGap = 1.5;    // mm between a band and the next caption
constexpr double handlePixels = 7; // a handle's side on screen

} // namespace

DesignerScene::DesignerScene(ReportTemplate& report, QObject* parent)
    : QGraphicsScene(parent), m_report(report)
{
    // Grey backdrop around the white paper.
    setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    rebuild();
}

DesignerScene::~DesignerScene() = default;

void DesignerScene::setPageIndex(int index)
{
    m_pageIndex = index;
    // Cleared before rebuilding, because refs into the old page mean nothing on the new one.
    m_selection.clear();
    rebuild();
    emit selectedChanged();
}

ReportPage& DesignerScene::page()
{
    // The non-const page() adds a page when there is none and clamps the index, so it always
    // returns a valid page. The const version below does not clamp and relies on at().
    if (m_report.pages.empty())
        m_report.pages.push_back(designer::newPage(m_report));
    m_pageIndex = qBound(0, m_pageIndex, int(m_report.pages.size()) - 1);
    return m_report.pages[std::size_t(m_pageIndex)];
}

const ReportPage& DesignerScene::page() const
{
    return m_report.pages.at(std::size_t(m_pageIndex));
}

void DesignerScene::layOut()
{
    const ReportPage& current = page();
    // Example: printable top 10 with band heights 20 and 30 gives band 0 a caption at 10 and a
    // body at 15. Band 1 then starts at 10+5+20+1.5 = 36.5, with its body at 41.5.
    m_printable = current.settings.printableArea();
    m_slots.clear();
    double y = m_printable.top();
    for (const Band& band : current.bands) {
        m_slots.push_back({y, y + captionHeight, band.height});
        y += captionHeight + band.height + bandGap;
    }
}

void DesignerScene::rebuild()
{
    page(); // a template without pages gets one
    // clear() deletes every item, including the frame and marker previews, so any drag in progress
    // ends. Those pointers are nulled so that finishDrag does not delete them again.
    m_drag = Drag::None;
    clear();
    m_frame = nullptr;
    m_marker = nullptr;
    m_bands.clear();
    m_objects.clear();
    layOut();

    const PageSettings& settings = page().settings;
    // The paper grows downward when the bands run past it. For example, paper 297 tall, bands
    // ending at 300 and a bottom margin of 10 give paper 310 tall.
    const double bottom = m_slots.empty() ? 0 : m_slots.back().bodyTop + m_slots.back().height;
    const QRectF paper(QPointF(),
                       QSizeF(settings.paperSize().width(),
                              qMax(settings.paperSize().height(), bottom + settings.bottomMargin)));
    addRect(paper, designer::hairline(Qt::black), Qt::white)->setZValue(0);
    // The dashed printable frame stretches to the paper's grown height less the bottom margin.
    addRect(QRectF(m_printable.topLeft(),
                   QSizeF(m_printable.width(),
                          paper.height() - m_printable.top() - settings.bottomMargin)),
            designer::hairline(QColor(0xc0, 0xc0, 0xc0), Qt::DashLine))
        ->setZValue(1);

    const auto& bands = page().bands;
    for (int b = 0; b < int(bands.size()); ++b) {
        auto* band = new designer::BandItem(bands[std::size_t(b)], m_printable.width());
        band->setPos(origin(b));
        addItem(band);
        m_bands.push_back(band);
        auto& objects = m_objects.emplace_back();
        const auto& list = bands[std::size_t(b)].objects;
        for (int o = 0; o < int(list.size()); ++o) {
            // The handle size comes from the current zoom, which is why setPixelsPerMm rebuilds.
            auto* item = new designer::ObjectItem({b, o}, handleSize());
            item->show(list[std::size_t(o)], origin(b));
            // The tiny step stacks later objects of a band above earlier ones, still far below the
            // previews at 10.
            item->setZValue(3 + o * 1e-4);
            addItem(item);
            objects.push_back(item);
        }
    }
    setSceneRect(paper.adjusted(-10, -10, 10, 10));

    // Refs that no longer exist are dropped, and selectedChanged is emitted only when that changed
    // the list.
    QList<ItemRef> kept;
    for (const ItemRef& ref : m_selection)
        if (designer::exists(page(), ref))
            kept << ref;
    const bool lost = kept != m_selection;
    m_selection = kept;
    showSelection();
    if (lost)
        emit selectedChanged();
}

void DesignerScene::refresh(const ItemRef& ref)
{
    designer::ObjectItem* item = objectItem(ref);
    // A missing item or a stale ref falls back to a full rebuild.
    if (!item || !designer::exists(page(), ref)) {
        rebuild();
        return;
    }
    item->show(designer::objectAt(page(), ref), origin(ref.band));
}

void DesignerScene::select(const QList<ItemRef>& refs)
{
    QList<ItemRef> valid;
    // Invalid and duplicate refs are dropped before selecting.
    for (const ItemRef& ref : refs)
        if (designer::exists(page(), ref) && !valid.contains(ref))
            valid << ref;
    setSelection(valid);
}

void DesignerScene::setSelection(const QList<ItemRef>& refs)
{
    // No signal when nothing changed.
    if (refs == m_selection)
        return;
    m_selection = refs;
    showSelection();
    emit selectedChanged();
}

void DesignerScene::showSelection()
{
    for (int b = 0; b < int(m_bands.size()); ++b) {
        // A band is shown as chosen when its ref {b, -1} is in the selection.
        m_bands[std::size_t(b)]->setChosen(m_selection.contains(ItemRef{b, -1}));
        for (designer::ObjectItem* item : m_objects[std::size_t(b)])
            item->setChosen(m_selection.contains(item->ref()));
    }
}

void DesignerScene::toggle(const ItemRef& ref)
{
    QList<ItemRef> refs = m_selection;
    // removeOne returns false when the ref is absent, and then it is added, which gives
    // Shift+click its toggle.
    if (!refs.removeOne(ref))
        refs << ref;
    setSelection(refs);
}

void DesignerScene::setTool(DesignerTool tool)
{
    m_tool = tool;
    for (QGraphicsView* view : views())
        view->viewport()->setCursor(tool == DesignerTool::Select ? Qt::ArrowCursor
                                                                 : Qt::CrossCursor);
}

void DesignerScene::setPixelsPerMm(double pixels)
{
    m_pixelsPerMm = pixels;
    rebuild();
}

double DesignerScene::handleSize() const
{
    // Handles stay 7 pixels on screen; at the default 96/25.4 ≈ 3.78 px/mm a handle is about 1.85
    // mm.
    return handlePixels / m_pixelsPerMm;
}

double DesignerScene::edgeTolerance() const
{
    return 4 / m_pixelsPerMm;
}

QPointF DesignerScene::origin(int band) const
{
    // Unchecked index: band must be a valid slot.
    return {m_printable.left(), m_slots[std::size_t(band)].bodyTop};
}

QRectF DesignerScene::bandRect(int band) const
{
    const Slot& slot = m_slots.at(std::size_t(band));
    return QRectF(m_printable.left(), slot.bodyTop, m_printable.width(), slot.height);
}

QRectF DesignerScene::captionRect(int band) const
{
    const Slot& slot = m_slots.at(std::size_t(band));
    return QRectF(m_printable.left(), slot.captionTop, m_printable.width(), captionHeight);
}

QRectF DesignerScene::objectRect(const ItemRef& ref) const
{
    // The object's normalized model rect, shifted from band coordinates into the scene.
    return base(designer::objectAt(page(), ref)).rect.normalized().translated(origin(ref.band));
}

designer::ObjectItem* DesignerScene::objectItem(const ItemRef& ref) const
{
    if (ref.band < 0 || ref.band >= int(m_objects.size()))
        return nullptr;
    const auto& items = m_objects[std::size_t(ref.band)];
    return ref.object >= 0 && ref.object < int(items.size()) ? items[std::size_t(ref.object)]
                                                             : nullptr;
}

ItemRef DesignerScene::objectAt(const QPointF& point) const
{
    // The topmost item comes first, and the hit test uses shape(), so a line's widened hit area
    // counts. Non-object items are skipped.
    for (QGraphicsItem* item : items(point, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (auto* object = dynamic_cast<designer::ObjectItem*>(item))
            return object->ref();
    // An empty ref, which callers test with isObject().
    return {};
}

int DesignerScene::slotAt(double y) const
{
    // Returns the last band whose caption starts at or above y, so a gap belongs to the band above
    // it and anything above the first caption belongs to band 0. With the slots above, y = 30
    // gives band 0 and y = 38 gives band 1. With no bands it returns -1.
    for (int b = 1; b < int(m_slots.size()); ++b)
        if (y < m_slots[std::size_t(b)].captionTop)
            return b - 1;
    return int(m_slots.size()) - 1;
}

int DesignerScene::bandWhere(const std::function<bool(int)>& test) const
{
    for (int b = 0; b < int(m_slots.size()); ++b)
        if (test(b))
            return b;
    return -1;
}

int DesignerScene::bodyAt(const QPointF& point) const
{
    return bandWhere([&](int band) { return bandRect(band).contains(point); });
}

int DesignerScene::bandEdgeAt(const QPointF& point) const
{
    // A band edge can be grabbed only within the printable width.
    if (point.x() < m_printable.left() || point.x() > m_printable.right())
        return -1;
    return bandWhere(
        [&](int band) { return std::abs(point.y() - bandRect(band).bottom()) <= edgeTolerance(); });
}

int DesignerScene::captionAt(const QPointF& point) const
{
    return bandWhere([&](int band) { return captionRect(band).contains(point); });
}

int DesignerScene::handleAt(const QPointF& point) const
{
    // Handles exist only when exactly one object is selected. The result 0 means no handle, since
    // every handle has at least one edge bit.
    if (m_selection.size() != 1 || !m_selection.front().isObject())
        return 0;
    const QRectF area = objectRect(m_selection.front());
    for (const designer::Handle& handle : designer::handles(area))
        if (designer::square(handle.point, handleSize()).contains(point))
            return handle.edges;
    return 0;
}

void DesignerScene::updateCursor(const QPointF& point)
{
    // The priority order matches mousePressEvent, so the cursor shows what a press would do.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_tool != DesignerTool::Select)
        shape = Qt::CrossCursor;
    else if (const int edges = handleAt(point))
        shape = designer::cursorFor(edges);
    else if (objectAt(point).isObject())
        shape = Qt::SizeAllCursor;
    else if (bandEdgeAt(point) >= 0)
        shape = Qt::SizeVerCursor;
    else if (captionAt(point) >= 0)
        shape = Qt::OpenHandCursor;
    for (QGraphicsView* view : views())
        view->viewport()->setCursor(shape);
}

// ---- the mouse ----

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // With the select tool an empty page still allows a frame drag; the placing tools need a band.
    if (event->button() != Qt::LeftButton || (m_slots.empty() && m_tool != DesignerTool::Select))
        return;
    const QPointF point = event->scenePos();
    // Reset so that a tiny frame on empty space clears the selection.
    m_clicked = {};
    if (m_tool != DesignerTool::Select) {
        // The band is chosen by y alone, so pressing in a caption places the object into that
        // caption's band.
        m_dragBand = slotAt(point.y());
        startDrag(Drag::Place, point);
        return;
    }
    // Handles win over objects, so a handle lying over a neighbour resizes the selected object.
    if ((m_handle = handleAt(point)) != 0) {
        startDrag(Drag::Resize, point);
        return;
    }
    if (const ItemRef ref = objectAt(point); ref.isObject()) {
        if (event->modifiers() & Qt::ShiftModifier) {
            toggle(ref);
            return;
        }
        // Pressing an object that is already selected keeps the multi-selection, so all of it
        // moves together.
        if (!m_selection.contains(ref))
            setSelection({ref});
        startDrag(Drag::Move, point);
        return;
    }
    if ((m_dragBand = bandEdgeAt(point)) >= 0) {
        setSelection({{m_dragBand, -1}});
        m_startHeight = page().bands[std::size_t(m_dragBand)].height;
        startDrag(Drag::BandHeight, point);
        return;
    }
    if ((m_dragBand = captionAt(point)) >= 0) {
        setSelection({{m_dragBand, -1}});
        startDrag(Drag::BandOrder, point);
        return;
    }
    // A band body under the press is remembered; finishFrame selects that band if the frame stays
    // tiny.
    if (const int band = bodyAt(point); band >= 0)
        m_clicked = {band, -1};
    startDrag(Drag::Frame, point);
}

void DesignerScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_drag == Drag::None)
        updateCursor(event->scenePos());
    else
        dragTo(event->scenePos());
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_drag != Drag::None)
        finishDrag(event->scenePos());
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_tool != DesignerTool::Select)
        return;
    if (const ItemRef ref = objectAt(event->scenePos()); ref.isObject()) {
        setSelection({ref});
        emit activated(ref);
    }
}

void DesignerScene::startDrag(Drag drag, const QPointF& point)
{
    m_drag = drag;
    m_pressed = point;
    m_delta = QPointF();
}

void DesignerScene::dragTo(const QPointF& point)
{
    // The delta is snapped, not the position, so an object keeps its off-grid offset. For example,
    // a 3.3 mm drag moves the object 3.5 mm.
    m_delta = designer::snap(point - m_pressed);
    switch (m_drag) {
    case Drag::Move:
        // Only the items move here; the model stays unchanged until finishMove.
        for (const ItemRef& ref : m_selection)
            if (ref.isObject())
                objectItem(ref)->setPos(origin(ref.band) +
                                        base(designer::objectAt(page(), ref)).rect.topLeft() +
                                        m_delta);
        break;
    case Drag::Resize: {
        const ItemRef ref = m_selection.front();
        // A resized copy is shown; the model is written only in finishResize.
        ReportObject object = designer::objectAt(page(), ref);
        base(object).rect =
            resized(base(object).rect, m_delta, std::holds_alternative<LineObject>(object));
        objectItem(ref)->show(std::move(object), origin(ref.band));
        break;
    }
    case Drag::BandHeight:
        // The model height changes live, with a minimum of 1 mm, and the rebuild lays out every
        // band below again. The drag mode is restored because rebuild resets it.
        page().bands[std::size_t(m_dragBand)].height = qMax(1.0, m_startHeight + m_delta.y());
        rebuild();
        m_drag = Drag::BandHeight; // rebuilding ends drags
        break;
    case Drag::BandOrder: {
        const int target = slotAt(point.y());
        // The marker sits at the target's caption top when moving up, or in the middle of the gap
        // below the target's body when moving down.
        const double y = target <= m_dragBand ? m_slots[std::size_t(target)].captionTop
                                              : bandRect(target).bottom() + bandGap / 2;
        // Created lazily; finishDrag or a rebuild's clear() removes it.
        if (!m_marker)
            m_marker = addLine(QLineF(), QPen(QColor(0x20, 0x60, 0xd0), 0.8));
        m_marker->setZValue(10);
        m_marker->setLine(QLineF(m_printable.left(), y, m_printable.right(), y));
        break;
    }
    case Drag::Place:
    case Drag::Frame:
        if (!m_frame) {
            m_frame = addRect(QRectF(), designer::hairline(QColor(0x20, 0x60, 0xd0), Qt::DashLine));
            m_frame->setZValue(10);
        }
        m_frame->setRect(QRectF(m_pressed, point).normalized());
        break;
    case Drag::None:
        break;
    }
}

void DesignerScene::finishDrag(const QPointF& point)
{
    // A last dragTo applies the release point, so the delta and previews match it.
    dragTo(point);
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // Deleting a QGraphicsItem removes it from the scene, and deleting nullptr does nothing.
    for (QGraphicsItem* helper :
         {static_cast<QGraphicsItem*>(m_frame), static_cast<QGraphicsItem*>(m_marker)})
        delete helper;
    m_frame = nullptr;
    m_marker = nullptr;
    switch (drag) {
    case Drag::Move:
        finishMove();
        break;
    case Drag::Resize:
        finishResize();
        break;
    case Drag::BandHeight:
        // The height was already written during the drag; edited fires only if it really changed.
        if (page().bands[std::size_t(m_dragBand)].height != m_startHeight)
            emit edited();
        break;
    case Drag::BandOrder:
        finishBandOrder(point);
        break;
    case Drag::Place:
        finishPlace(point);
        break;
    case Drag::Frame:
        finishFrame(point);
        break;
    case Drag::None:
        break;
    }
}

// An object goes to the band its top lands in, never above that band's top.
void DesignerScene::finishMove()
{
    // A press without movement leaves the model as it was.
    if (m_delta.isNull())
        return;
    std::vector<designer::Placement> placements;
    for (const ItemRef& ref : m_selection) {
        if (!ref.isObject())
            continue;
        const QRectF rect = base(designer::objectAt(page(), ref)).rect;
        // The moved top in scene coordinates picks the target band, and the new top is measured
        // from that band's body, clamped at 0. Example: scene top 50 with delta -12 gives 38,
        // which is band 1 (body 41.5), so the new top is max(0, -3.5) = 0.
        const double top = objectRect(ref).top() + m_delta.y();
        const int band = slotAt(top);
        const double newTop = qMax(0.0, top - m_slots[std::size_t(band)].bodyTop);
        // Translating the stored rect keeps a line's direction while its normalized top moves to
        // newTop. All bands share the printable left, so x just shifts by the delta.
        placements.push_back(
            {ref, band, rect.translated(m_delta.x(), newTop - rect.normalized().top())});
    }
    // place returns the new refs, because objects may change band or index.
    m_selection = designer::place(page(), placements);
    rebuild();
    emit selectedChanged();
    emit edited();
}

void DesignerScene::finishResize()
{
    if (m_delta.isNull())
        return;
    const ItemRef ref = m_selection.front();
    ReportObject& object = designer::objectAt(page(), ref);
    base(object).rect =
        resized(base(object).rect, m_delta, std::holds_alternative<LineObject>(object));
    refresh(ref);
    emit edited();
}

// The handle's sides follow the mouse; a box keeps at least a millimetre
// each way, a line may lie flat.
QRectF DesignerScene::resized(const QRectF& rect, const QPointF& delta, bool line) const
{
    // The references bind left and right (and top and bottom) to whichever coordinate is smaller,
    // so a flipped line keeps its direction in the returned rect. Example: a box spanning x 10..30
    // with the Left handle dragged +25 gives left = min(35, 29) = 29.
    const double minimum = line ? 0 : 1;
    double x1 = rect.left(), x2 = rect.right(), y1 = rect.top(), y2 = rect.bottom();
    double& left = x1 <= x2 ? x1 : x2;
    double& right = x1 <= x2 ? x2 : x1;
    double& top = y1 <= y2 ? y1 : y2;
    double& bottom = y1 <= y2 ? y2 : y1;
    if (m_handle & designer::Left)
        left = qMin(left + delta.x(), right - minimum);
    if (m_handle & designer::Right)
        right = qMax(right + delta.x(), left + minimum);
    if (m_handle & designer::Top)
        top = qMin(top + delta.y(), bottom - minimum);
    if (m_handle & designer::Bottom)
        bottom = qMax(bottom + delta.y(), top + minimum);
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

void DesignerScene::finishBandOrder(const QPointF& point)
{
    const int target = slotAt(point.y());
    if (target < 0 || target == m_dragBand)
        return;
    // moveBand returns the band's new index, which becomes the selection.
    m_selection = {{designer::moveBand(page(), m_dragBand, target), -1}};
    rebuild();
    emit selectedChanged();
    emit edited();
}

QRectF DesignerScene::placedRect(const QPointF& point) const
{
    // Drawn from above the band, an object still starts at the band's top.
    const auto inBand = [this](const QPointF& scenePoint) {
        // Converted into the drag band's coordinates and snapped, with y clamped at the band top.
        const QPointF local = designer::snap(scenePoint - origin(m_dragBand));
        return QPointF(local.x(), qMax(0.0, local.y()));
    };
    const QPointF start = inBand(m_pressed);
    const QPointF end = inBand(point);
    const QPointF drawn = end - start;
    // A drag of at least 1 mm either way uses the drawn rectangle, and a line keeps its direction.
    // A plain click gets a default size per tool; the default branch covers the text tool.
    if (std::abs(drawn.x()) >= 1 || std::abs(drawn.y()) >= 1) {
        const QRectF rect(start, end);
        return m_tool == DesignerTool::Line ? rect : rect.normalized();
    }
    switch (m_tool) {
    case DesignerTool::Line:
        return QRectF(start, QSizeF(40, 0));
    case DesignerTool::Rectangle:
        return QRectF(start, QSizeF(30, 15));
    case DesignerTool::Picture:
        return QRectF(start, QSizeF(30, 30));
    default:
        return QRectF(start, QSizeF(40, 6));
    }
}

void DesignerScene::finishPlace(const QPointF& point)
{
    if (m_dragBand < 0)
        return;
    designer::ObjectKind kind = designer::ObjectKind::Text;
    if (m_tool == DesignerTool::Line)
        kind = designer::ObjectKind::Line;
    else if (m_tool == DesignerTool::Rectangle)
        kind = designer::ObjectKind::Rectangle;
    else if (m_tool == DesignerTool::Picture)
        kind = designer::ObjectKind::Picture;
    auto& objects = page().bands[std::size_t(m_dragBand)].objects;
    objects.push_back(designer::newObject(m_report, kind, placedRect(point)));
    // The new object is appended, so its index is the last one and it stacks on top.
    const ItemRef ref{m_dragBand, int(objects.size()) - 1};
    setTool(DesignerTool::Select);
    m_selection = {ref};
    rebuild();
    emit selectedChanged();
    emit edited();
    emit placed(ref);
}

void DesignerScene::finishFrame(const QPointF& point)
{
    const QRectF area = QRectF(m_pressed, point).normalized();
    // A frame smaller than the edge tolerance both ways counts as a click: it selects the clicked
    // band, or nothing.
    if (area.width() < edgeTolerance() && area.height() < edgeTolerance()) {
        setSelection(m_clicked.band >= 0 ? QList<ItemRef>{m_clicked} : QList<ItemRef>{});
        return;
    }
    QList<ItemRef> framed;
    // An object is framed if its widened shape touches the frame even partly; bands are never
    // framed.
    for (const auto& items : m_objects)
        for (designer::ObjectItem* item : items)
            if (item->mapToScene(item->shape()).intersects(area))
                framed << item->ref();
    setSelection(framed);
}

// ---- commands ----

void DesignerScene::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    designer::remove(page(), m_selection);
    // The old refs may point past the shrunken lists, so nothing stays selected.
    m_selection.clear();
    rebuild();
    emit selectedChanged();
    emit edited();
}

void DesignerScene::addBand(BandKind kind)
{
    auto& bands = page().bands;
    int index = int(bands.size());
    // Inserts after the band of the last selected ref, band or object; for example, a last ref {1,
    // 3} inserts at index 2.
    if (!m_selection.isEmpty())
        index = m_selection.back().band + 1;
    bands.insert(bands.begin() + index, designer::newBand(m_report, kind));
    m_selection = {{index, -1}};
    rebuild();
    emit selectedChanged();
    emit edited();
}

} // namespace report
