/*
 * Drives the report designer window through simulated mouse and keyboard input, then checks the
 * changed template both in memory and as saved and re-read from its file. Each GUI test builds a
 * Designer fixture, which writes a sample or given template to a temporary file, loads it into a
 * Report that has datasets, a function and a script variable, and shows a DesignerWindow on it. A
 * DialogScript is created in each test: file names, message answers and modal callbacks are queued
 * before the action that shows them, and most tests end with finished() on it. Scene coordinates
 * are millimetres, and the helpers map them to viewport pixels before sending events. The last
 * test calls the model functions place, remove, uniqueName and moveBand directly, with no window.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "ReportFixtures.h"

#include "platform/report/DesignerDataTree.h"
#include "platform/report/DesignerPanel.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/ExpressionEditor.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportXml.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cmath>

using namespace report;
using designer::ItemRef;

// Both types must be known to the meta-type system before QTest::addColumn can use them as
// data-driven test columns.
Q_DECLARE_METATYPE(report::designer::ItemRef)
Q_DECLARE_METATYPE(report::DesignerTool)

namespace report::designer {

// Found by argument-dependent lookup, so QCOMPARE failure messages print an ItemRef as "{band,
// object}", e.g. "{1, 2}"; the string QTest::toString allocates is owned and freed by QTest.
char* toString(const ItemRef& ref)
{
    return QTest::toString(QStringLiteral("{%1, %2}").arg(ref.band).arg(ref.object));
}

} // namespace report::designer

namespace {

// Where the objects of the sample template are.
const ItemRef heading{0, 0};
// Each reference is {band index, object index} on the first page, in the order sampleTemplate
// builds them.
const ItemRef dateText{0, 1};
// The data band holds exactly these two texts, so an object moved into it is appended as {1, 2}.
const ItemRef numText{1, 0};
const ItemRef cityText{1, 1};
// The summary band holds only this line, so an object placed there by a tool lands at {2, 1}.
const ItemRef rule{2, 0};

// A title with two texts, a data band over Orders with two texts, and a
// summary with a line.
ReportTemplate sampleTemplate()
{
    using namespace fixtures;
    // Object rects are relative to the band's top-left; the title is 20 high, which leaves room to
    // drop objects lower in it.
    Band title =
        band(BandKind::ReportTitle, 20,
             {text(QStringLiteral("Замовлення"), QRectF(10, 2, 80, 8), QStringLiteral("Heading")),
              text(QStringLiteral("[Date]"), QRectF(120, 2, 50, 6), QStringLiteral("DateText"))});
    // Band names are what the tests compare after reordering and deleting, so each band gets a
    // distinct one.
    title.name = QStringLiteral("Title");
    // The last argument ties the band to the Orders dataset, whose fields the two texts reference
    // in brackets.
    Band rows = band(
        BandKind::MasterData, 8,
        {text(QStringLiteral("[Orders.\"Num\"]"), QRectF(0, 1, 40, 6), QStringLiteral("NumText")),
         text(QStringLiteral("[Orders.\"City\"]"), QRectF(50, 1, 60, 6),
              QStringLiteral("CityText"))},
        QStringLiteral("Orders"));
    rows.name = QStringLiteral("Rows");
    LineObject line;
    line.name = QStringLiteral("Rule");
    line.rect = QRectF(0, 2, 190, 0);
    Band summary = band(BandKind::Summary, 10, {line});
    summary.name = QStringLiteral("Total");
    // The band order title 0, rows 1, summary 2 is what the ItemRef constants above rely on.
    ReportTemplate result = onePage({title, rows, summary});
    // The value is an expression holding a quoted string; the helper tree lists this variable
    // under its variables group.
    result.variables = {{QStringLiteral("DateFrom"), QStringLiteral("'01.02.2008'")}};
    return result;
}

// The reader gets the file's bytes and the absolute folder the file is in.
ReportTemplate readBack(const QString& path)
{
    return xml::readTemplate(TestSupport::readFile(path), QFileInfo(path).absolutePath());
}

// Looks only in the first page; base() gives the fields every object kind shares, such as name and
// rect.
const ObjectBase& objectOf(const ReportTemplate& report, const ItemRef& ref)
{
    return base(designer::objectAt(report.pages.at(0), ref));
}

// std::get throws std::bad_variant_access when the object at ref is not a text.
const TextObject& textOf(const ReportTemplate& report, const ItemRef& ref)
{
    return std::get<TextObject>(designer::objectAt(report.pages.at(0), ref));
}

// Templates compared through their files: equal when written alike.
QByteArray written(const ReportTemplate& report)
{
    // Comparing written bytes checks every serialized property at once without needing an equality
    // operator on the whole template.
    return xml::writeTemplate(report);
}

// An 8 by 4 PNG; the picture test calls this once to write the file and again to compare the
// stored data, so both encodings must come out equal.
QByteArray pngImage()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A report with datasets, a function and a script variable, its template
// in a file, and the designer open on it.
struct Designer
{
    // Member order matters: folder exists before path is built from it, and window, declared last,
    // is destroyed first while the report it was given still exists.
    TestSupport::TempFolder folder;
    fixtures::OrdersAndItems data;
    Report report;
    QString path = folder.file(QStringLiteral("Замовлення.fr3"));
    // Held by pointer so the window can be made in the constructor body, after the report has
    // loaded its file.
    std::unique_ptr<DesignerWindow> window;

    // With no argument the fixture opens the sample template; the shipped-template test passes its
    // own.
    explicit Designer(const ReportTemplate& content = sampleTemplate())
    {
        // Datasets are added before loading so the data tree and the band dataset editor can list
        // them.
        report.addDataset(data.orders);
        report.addDataset(data.items);
        report.functions().addCategory(QStringLiteral("Перевірка"));
        // The declaration string doubles as the description shown in the helper tree; the lambda
        // returns twice the first argument, and 0 when there is none, since value(0) then yields
        // an invalid QVariant.
        report.functions().addFunction(
            QStringLiteral("function Twice(Value: Extended): Extended // Подвоює число"),
            QStringLiteral("Перевірка"),
            [](const QVariantList& arguments) { return arguments.value(0).toDouble() * 2; });
        // A script variable with its name, type and value; the helper tree lists it by name.
        report.scriptVariables().add(QStringLiteral("StartPath"), QStringLiteral("String"),
                                     QStringLiteral("/srv/vorn"));
        // The template goes through a real file, so the report has a file name and save() writes
        // back to path.
        TestSupport::writeFile(path, xml::writeTemplate(content));
        report.loadFromFile(path);
        window = std::make_unique<DesignerWindow>(report);
        window->setZoom(2); // a pixel is well under the half-millimetre grid
        window->show();
        // Keyboard events sent later need the window active; the wait's result is ignored.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }

    // Scene units are millimetres: after a left margin of 25 the first band's scene left is
    // exactly 25.
    DesignerScene& scene() const { return *window->scene(); }
    QGraphicsView* view() const { return window->view(); }
    DesignerPanel* panel() const { return window->panel(); }
    ReportTemplate& model() { return report.reportTemplate(); }

    // Yields nullptr when the panel has no editor for the property or the editor is not a T,
    // because qobject_cast returns null on a mismatch.
    template <class T> T* editor(const QString& property) const
    {
        return qobject_cast<T*>(panel()->editor(property));
    }

    // The viewport point of a scene point, scrolled into view first.
    QPoint at(const QPointF& point) const
    {
        // Scrolling must come before the mapping, since scrolling changes which viewport pixel a
        // scene point lands on; the 20 pixel margins keep the point off the viewport edge.
        view()->ensureVisible(QRectF(point, QSizeF(1, 1)), 20, 20);
        return view()->mapFromScene(point);
    }

    void click(const QPointF& point, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, at(point));
    }

    // Presses at one scene point, moves in steps and lets go at another.
    void drag(const QPointF& from, const QPointF& to) const
    {
        // Both ends are scrolled into view first so that neither mapped point falls outside the
        // viewport.
        view()->ensureVisible(QRectF(from, to).normalized(), 20, 20);
        const QPoint start = view()->mapFromScene(from);
        const QPoint end = view()->mapFromScene(to);
        QWidget* viewport = view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Four moves at quarter steps, the last exactly on the end point: from (100, 100) to (140,
        // 120) the mouse passes (110, 105), (120, 110), (130, 115) and (140, 120) before the
        // release.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, start + (end - start) * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    // Clicks the centre of the object's rect; a fresh click replaces any earlier selection, as the
    // frame test shows.
    void select(const ItemRef& ref) const { click(scene().objectRect(ref).center()); }
};

// Geometry passes through pixel mapping and floating arithmetic, so each coordinate may differ by
// less than 0.01: 25.004 against 25 passes, 25.02 fails and reports both rects.
void compareRect(const QRectF& actual, const QRectF& expected)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
    if (!near(actual.x(), expected.x()) || !near(actual.y(), expected.y()) ||
        !near(actual.width(), expected.width()) || !near(actual.height(), expected.height()))
        QFAIL(qPrintable(QStringLiteral("rect (%1, %2, %3, %4), expected (%5, %6, %7, %8)")
                             .arg(actual.x())
                             .arg(actual.y())
                             .arg(actual.width())
                             .arg(actual.height())
                             .arg(expected.x())
                             .arg(expected.y())
                             .arg(expected.width())
                             .arg(expected.height())));
}

// Walks the tree one level per name, taking the first child whose column 0 text matches; returns
// nullptr as soon as a level has no match, and also for an empty path.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* item = nullptr;
    for (const QString& name : path) {
        QTreeWidgetItem* found = nullptr;
        // At the first level there is no parent item yet, so children come from the tree's top
        // level.
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
            if (child->text(0) == name)
                found = child;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

// A null item gives an empty list, so a missing tree path fails the comparison instead of
// crashing.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Scrolled first so the item's visual rect lies inside the viewport, where the clicks are
    // sent.
    tree->scrollToItem(item);
    const QPoint point = tree->visualItemRect(item).center();
    // A double-click arrives after the press and release of its first click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
}

// Clicks a check box on its box, where a user clicks.
void toggle(QCheckBox* box)
{
    // Clicks 6 pixels in from the left at mid-height, on the indicator rather than the label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void clickOk(QDialog& dialog)
{
    // Takes the first button box in the dialog and clicks its Ok button, so the dialog's own OK
    // handling and checks run.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void setSpin(QDoubleSpinBox* box, const QString& text)
{
    // Focus plus select-all makes the typed text replace the old value instead of being added to
    // it.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

// Data-driven slots are paired with a _data slot of the same name, which supplies one row per
// case.
class TestDesigner : public QObject
{
    Q_OBJECT
private slots:
    // ---- the mouse ----
    void movedObjectIsSavedAndReloaded_data();
    void movedObjectIsSavedAndReloaded();
    void handlesSizeAnObject_data();
    void handlesSizeAnObject();
    void frameSelectsSeveralObjectsToMoveTogether();
    void bandHeightAndOrderFollowTheMouse();
    void toolsPlaceObjects_data();
    void toolsPlaceObjects();
    void deleteRemovesObjectsAndBands_data();
    void deleteRemovesObjectsAndBands();

    // ---- properties and expressions ----
    void panelEditsTextAndFont();
    void panelTextBoxTakesTheKeyboardAsEveryMemo();
    void panelEditsBandAndMoves();
    void panelSetsPageNumberingAndLineStyle();
    void helperListsDatasetsVariablesAndFunctions();
    void textEditorInsertsNamesAndChecksSyntax();

    // ---- page, files, preview ----
    void pageSetupChangesPaperAndMargins();
    void pageSetupRefusesMarginsWithoutRoom();
    void newReportIsSavedAs();
    void closingWithChanges_data();
    void closingWithChanges();
    void openRefusesABadFileAndKeepsTheReport();
    void previewShowsTheEditedTemplate();
    void shippedTemplateChangesOnlyWhereMoved_data();
    void shippedTemplateChangesOnlyWhereMoved();

    // ---- the model's own arithmetic ----
    void placingKeepsIndexesRight();
};

// ---- the mouse ----

void TestDesigner::movedObjectIsSavedAndReloaded_data()
{
    QTest::addColumn<ItemRef>("object");
    QTest::addColumn<int>("targetBand");
    QTest::addColumn<QPointF>("target"); // the new top-left, in the target band
    QTest::addColumn<ItemRef>("expected");
    QTest::addColumn<QRectF>("expectedRect");

    // The heading keeps its size 80 by 8 and its index; only its top-left changes from (10, 2) to
    // (25, 7).
    QTest::newRow("within its band")
        << heading << 0 << QPointF(25, 7) << heading << QRectF(25, 7, 80, 8);
    // Moving into another band appends the object after that band's two texts, hence {1, 2}; the
    // target is relative to the new band's top-left.
    QTest::newRow("into the data band")
        << heading << 1 << QPointF(20, 1) << ItemRef{1, 2} << QRectF(20, 1, 80, 8);
    // A target 3 above the band's top lies over its caption; the top is held at 0 while x stays
    // 70.
    QTest::newRow("up into the caption stops at the band's top")
        << numText << 1 << QPointF(70, -3) << numText << QRectF(70, 0, 40, 6);
    // The line goes into the title below its two texts, becoming {0, 2}, and keeps its zero
    // height.
    QTest::newRow("a line to the title")
        << rule << 0 << QPointF(0, 15) << ItemRef{0, 2} << QRectF(0, 15, 190, 0);
}

void TestDesigner::movedObjectIsSavedAndReloaded()
{
    QFETCH(ItemRef, object);
    QFETCH(int, targetBand);
    QFETCH(QPointF, target);
    QFETCH(ItemRef, expected);
    QFETCH(QRectF, expectedRect);

    DialogScript dialogs;
    Designer designer;
    // The object is gripped at its centre, so the press lands on the body rather than an edge.
    const QRectF from = designer.scene().objectRect(object);
    const QPointF grip = from.center();
    const QPointF newTopLeft = designer.scene().bandRect(targetBand).topLeft() + target;
    // The mouse moves by the offset between old and new top-left: for the heading within its band
    // that is (25, 7) minus (10, 2), a move of (15, 5).
    designer.drag(grip, grip + (newTopLeft - from.topLeft()));

    // The selection follows the object to its new reference.
    QCOMPARE(designer.scene().selection(), QList<ItemRef>{expected});
    compareRect(objectOf(designer.model(), expected).rect, expectedRect);
    // The drag marks the window modified and a successful save clears the flag.
    QVERIFY(designer.window->isModified());
    QVERIFY(designer.window->save());
    QVERIFY(!designer.window->isModified());

    const ReportTemplate saved = readBack(designer.path);
    compareRect(objectOf(saved, expected).rect, expectedRect);
    // The moved object keeps the name it had in the sample template.
    QCOMPARE(objectOf(saved, expected).name, objectOf(sampleTemplate(), object).name);
    // The saved file equals the model written out, so nothing beyond the move differs between
    // them.
    QCOMPARE(written(saved), written(designer.model()));

    // A designer opened on the file again shows the object where it was left.
    Report again;
    QVERIFY(again.loadFromFile(designer.path));
    DesignerWindow reopened(again);
    const QPointF origin = reopened.scene()->bandRect(expected.band).topLeft();
    // Subtracting the band's top-left turns the scene rect back into band-relative millimetres.
    compareRect(reopened.scene()->objectRect(expected).translated(-origin), expectedRect);
    QVERIFY(dialogs->finished());
}

void TestDesigner::handlesSizeAnObject_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QRectF>("expected");

    // The heading is at (10, 2, 80, 8).
    QTest::newRow("bottom-right corner")
        << "bottomRight" << QPointF(10, 4) << QRectF(10, 2, 90, 12);
    // The left edge moves right by 5, from 10 to 15, and the width shrinks by the same 5 to 75;
    // the vertical part of the move has no effect on a side handle.
    QTest::newRow("left side") << "left" << QPointF(5, 3) << QRectF(15, 2, 75, 8);
    QTest::newRow("top side") << "top" << QPointF(0, -2) << QRectF(10, 0, 80, 10);
    // Dragging the right edge 100 to the left would give a width of -20; the width stops at 1 and
    // the left edge stays at 10.
    QTest::newRow("right side past the left keeps a millimetre")
        << "right" << QPointF(-100, 0) << QRectF(10, 2, 1, 8);
}

void TestDesigner::handlesSizeAnObject()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, delta);
    QFETCH(QRectF, expected);

    DialogScript dialogs;
    Designer designer;
    designer.select(heading);
    QCOMPARE(designer.scene().selection(), QList<ItemRef>{heading});
    const QRectF area = designer.scene().objectRect(heading);
    // Each handle is a point on the selected object's rect: a corner, or the middle of a side.
    const QHash<QString, QPointF> handles{
        {QStringLiteral("bottomRight"), area.bottomRight()},
        {QStringLiteral("left"), QPointF(area.left(), area.center().y())},
        {QStringLiteral("top"), QPointF(area.center().x(), area.top())},
        {QStringLiteral("right"), QPointF(area.right(), area.center().y())},
    };
    // An unknown handle name would give QPointF(0, 0).
    const QPointF grip = handles.value(handle);
    designer.drag(grip, grip + delta);

    compareRect(objectOf(designer.model(), heading).rect, expected);
    QVERIFY(designer.window->save());
    compareRect(objectOf(readBack(designer.path), heading).rect, expected);
}

void TestDesigner::frameSelectsSeveralObjectsToMoveTogether()
{
    DialogScript dialogs;
    Designer designer;
    // A frame drawn from the data band's empty right part over both of its texts.
    const QRectF band = designer.scene().bandRect(1);
    // The press starts on empty band area 5 left of the band's right end, and the frame reaches 10
    // in from its left between 0.5 and 4 down, so it covers only part of each text yet selects
    // both, listed in index order.
    designer.drag(band.topRight() + QPointF(-5, 0.5), band.topLeft() + QPointF(10, 4));
    QCOMPARE(designer.scene().selection(), (QList<ItemRef>{numText, cityText}));

    // Dragging one selected object moves the whole selection: numText goes from (0, 1) to (5, 2)
    // and cityText from (50, 1) to (55, 2).
    designer.drag(designer.scene().objectRect(cityText).center(),
                  designer.scene().objectRect(cityText).center() + QPointF(5, 1));
    compareRect(objectOf(designer.model(), numText).rect, QRectF(5, 2, 40, 6));
    compareRect(objectOf(designer.model(), cityText).rect, QRectF(55, 2, 60, 6));

    // Shift+click takes one out of the selection; a click on the page clears it.
    designer.click(designer.scene().objectRect(numText).center(), Qt::ShiftModifier);
    QCOMPARE(designer.scene().selection(), QList<ItemRef>{cityText});
    // The scene point (3, 3) lies outside every band, so the click empties the selection.
    designer.click(QPointF(3, 3));
    QVERIFY(designer.scene().selection().isEmpty());
}

void TestDesigner::bandHeightAndOrderFollowTheMouse()
{
    DialogScript dialogs;
    Designer designer;
    const QRectF rows = designer.scene().bandRect(1);
    // The press is 0.3 below the band's bottom edge and the move is 12 down, so the height grows
    // from 8 to 20.
    designer.drag(QPointF(rows.center().x(), rows.bottom() + 0.3),
                  QPointF(rows.center().x(), rows.bottom() + 12.3));
    QCOMPARE(designer.model().pages[0].bands[1].height, 20.0);
    // An object index of -1 refers to the band itself; resizing leaves the band selected.
    QCOMPARE(designer.scene().selection(), (QList<ItemRef>{{1, -1}}));

    // The summary dragged by its caption above the data band.
    const QPointF caption = designer.scene().captionRect(2).center();
    // Dropping the summary's caption just above the data band's caption moves the summary to index
    // 1 and pushes the rows band to 2; the selection follows the moved band.
    designer.drag(caption, designer.scene().captionRect(1).center() - QPointF(0, 1));
    const auto& bands = designer.model().pages[0].bands;
    QCOMPARE(bands[0].name, QStringLiteral("Title"));
    QCOMPARE(bands[1].name, QStringLiteral("Total"));
    QCOMPARE(bands[2].name, QStringLiteral("Rows"));
    QCOMPARE(designer.scene().selection(), (QList<ItemRef>{{1, -1}}));

    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(designer.path);
    QCOMPARE(saved.pages[0].bands[1].name, QStringLiteral("Total"));
    // The rows band, now third, keeps the new height 20 and both its texts.
    QCOMPARE(saved.pages[0].bands[2].height, 20.0);
    QCOMPARE(saved.pages[0].bands[2].objects.size(), std::size_t(2));
}

void TestDesigner::toolsPlaceObjects_data()
{
    QTest::addColumn<DesignerTool>("tool");
    // Both points are relative to the summary band's top-left.
    QTest::addColumn<QPointF>("from"); // in the summary band
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QString>("name");

    // A drawn text takes the drag's rect: from (20, 2) to (60, 8) gives 40 by 6.
    QTest::newRow("text drawn") << DesignerTool::Text << QPointF(20, 2) << QPointF(60, 8)
                                << QRectF(20, 2, 40, 6) << "Text1";
    // A press and release on one spot places a 40 by 6 text at that point.
    QTest::newRow("text clicked takes a default size")
        << DesignerTool::Text << QPointF(100, 1) << QPointF(100, 1) << QRectF(100, 1, 40, 6)
        << "Text1";
    // A start 3 above the band is raised to the band's top while the bottom stays at 5, so the
    // height is 5.
    QTest::newRow("text drawn from the caption starts at the band's top")
        << DesignerTool::Text << QPointF(30, -3) << QPointF(70, 5) << QRectF(30, 0, 40, 5)
        << "Text1";
    // A line is not normalized: from (10, 8) to (50, 2) it keeps a negative height of -6.
    QTest::newRow("line keeps its direction") << DesignerTool::Line << QPointF(10, 8)
                                              << QPointF(50, 2) << QRectF(10, 8, 40, -6) << "Line1";
    // A rectangle drawn from lower right to upper left is normalized to (60, 3, 20, 6).
    QTest::newRow("rectangle drawn backwards")
        << DesignerTool::Rectangle << QPointF(80, 9) << QPointF(60, 3) << QRectF(60, 3, 20, 6)
        << "Rectangle1";
    // A clicked picture gets 30 by 30, whatever the size of the chosen image.
    QTest::newRow("picture") << DesignerTool::Picture << QPointF(150, 1) << QPointF(150, 1)
                             << QRectF(150, 1, 30, 30) << "Picture1";
}

void TestDesigner::toolsPlaceObjects()
{
    QFETCH(DesignerTool, tool);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    QFETCH(QString, name);

    DialogScript dialogs;
    Designer designer;
    const QString image = designer.folder.file(QStringLiteral("логотип.png"));
    QVERIFY(TestSupport::writeFile(image, pngImage()));
    // Only the picture tool asks for a file, so only its row queues a file name.
    if (tool == DesignerTool::Picture)
        dialogs->openFile(image);

    designer.window->toolAction(tool)->trigger();
    const QPointF origin = designer.scene().bandRect(2).topLeft();
    designer.drag(origin + from, origin + to);

    // The summary already holds the line at index 0, so the placed object is appended at 1.
    const ItemRef placed{2, 1};
    QCOMPARE(designer.scene().selection(), QList<ItemRef>{placed});
    // After one object is placed the scene goes back to the select tool and its action is checked
    // again.
    QCOMPARE(designer.scene().tool(), DesignerTool::Select);
    QVERIFY(designer.window->toolAction(DesignerTool::Select)->isChecked());
    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(designer.path);
    const ReportObject& object = designer::objectAt(saved.pages[0], placed);
    compareRect(base(object).rect, expected);
    QCOMPARE(base(object).name, name);
    // The variant's alternative index is expected to equal the tool's value minus one, so the
    // ReportObject alternatives and these DesignerTool values must stay in step.
    QCOMPARE(int(object.index()), int(tool) - 1);
    if (const auto* picture = std::get_if<PictureObject>(&object))
        QCOMPARE(picture->data, pngImage());
    QVERIFY(dialogs->finished());
}

void TestDesigner::deleteRemovesObjectsAndBands_data()
{
    QTest::addColumn<bool>("band");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<QStringList>("titleObjects");

    // Deleting the heading leaves only DateText in the title.
    QTest::newRow("an object") << false << QStringList{"Title", "Rows", "Total"}
                               << QStringList{"DateText"};
    // Deleting the title band removes its objects with it; the rows band becomes first, so its two
    // texts are the ones listed.
    QTest::newRow("a band with its objects")
        << true << QStringList{"Rows", "Total"} << QStringList{"NumText", "CityText"};
}

void TestDesigner::deleteRemovesObjectsAndBands()
{
    QFETCH(bool, band);
    QFETCH(QStringList, bands);
    QFETCH(QStringList, titleObjects);

    DialogScript dialogs;
    Designer designer;
    // A click on a band's caption selects the band rather than an object.
    if (band)
        designer.click(designer.scene().captionRect(0).center());
    else
        designer.select(heading);
    QVERIFY(designer.window->deleteAction()->isEnabled());
    // The view needs keyboard focus for the Delete key to reach it.
    designer.view()->setFocus();
    QTest::keyClick(designer.view(), Qt::Key_Delete);

    QVERIFY(designer.scene().selection().isEmpty());
    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(designer.path);
    QStringList names;
    for (const Band& item : saved.pages[0].bands)
        names << item.name;
    QCOMPARE(names, bands);
    QStringList objects;
    for (const ReportObject& object : saved.pages[0].bands[0].objects)
        objects << base(object).name;
    QCOMPARE(objects, titleObjects);
}

// ---- properties and expressions ----

void TestDesigner::panelEditsTextAndFont()
{
    DialogScript dialogs;
    Designer designer;
    designer.select(heading);

    // The panel's editors are looked up by property name; the text editor shows the selected
    // object's current text.
    auto* text = designer.editor<QPlainTextEdit>(QStringLiteral("text"));
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), QStringLiteral("Замовлення"));
    text->selectAll();
    TestSupport::typeText(text, QStringLiteral("Рахунок № [Orders.\"Num\"]"));
    // The field is labelled 14 by typing, as a user would.
    setSpin(designer.editor<QDoubleSpinBox>(QStringLiteral("fontSize")), QStringLiteral("14"));
    toggle(designer.editor<QCheckBox>(QStringLiteral("bold")));
    auto* family = designer.editor<QComboBox>(QStringLiteral("fontFamily"));
    // The family combo lists installed fonts, so this test needs DejaVu Serif to be present.
    QVERIFY(family->findText(QStringLiteral("DejaVu Serif")) >= 0);
    family->setCurrentIndex(family->findText(QStringLiteral("DejaVu Serif")));
    auto* align = designer.editor<QComboBox>(QStringLiteral("align"));
    align->setFocus();
    // One step down from the current alignment; the saved value is expected to be AlignHCenter |
    // AlignTop.
    QTest::keyClick(align, Qt::Key_Down); // "По центру"
    auto* fill = designer.editor<QLineEdit>(QStringLiteral("fill"));
    // Typed without selecting first, so the fill field is expected to start empty.
    QTest::keyClicks(fill, QStringLiteral("#ffee00"));
    toggle(designer.editor<QCheckBox>(QStringLiteral("frameBottom")));
    QVERIFY(designer.window->windowTitle().contains(QStringLiteral("Замовлення.fr3")));
    QVERIFY(designer.window->isWindowModified());

    // The name has no extension; saveAs adds .fr3 and the report's file name moves to the copy.
    const QString copy = designer.folder.file(QStringLiteral("Копія"));
    dialogs->saveFile(copy);
    QVERIFY(designer.window->saveAs());
    QVERIFY(!designer.window->isWindowModified());
    QCOMPARE(designer.report.fileName(), copy + QStringLiteral(".fr3"));

    const ReportTemplate savedCopy = readBack(copy + QStringLiteral(".fr3"));
    const TextObject& saved = textOf(savedCopy, heading);
    QCOMPARE(saved.text, QStringLiteral("Рахунок № [Orders.\"Num\"]"));
    QCOMPARE(saved.font.size, 14.0);
    QVERIFY(saved.font.bold);
    QVERIFY(!saved.font.italic);
    QCOMPARE(saved.font.family, QStringLiteral("DejaVu Serif"));
    QCOMPARE(int(saved.alignment), int(Qt::AlignHCenter | Qt::AlignTop));
    QCOMPARE(saved.fill, QColor(QStringLiteral("#ffee00")));
    QVERIFY(saved.frame.bottom && !saved.frame.top);
    // The original file is as it was.
    QCOMPARE(textOf(readBack(designer.path), heading).text, QStringLiteral("Замовлення"));
    QVERIFY(dialogs->finished());
}

// The panel's text is a memo like every other: Backtab and Tab leave it
// (no tab character is typed), entered by key its whole text is selected so
// that typing replaces it, and a click places the cursor.
void TestDesigner::panelTextBoxTakesTheKeyboardAsEveryMemo()
{
    DialogScript dialogs;
    Designer designer;
    designer.select(heading);
    auto* text = designer.editor<QPlainTextEdit>(QStringLiteral("text"));
    // The button that opens the text editor comes right after the text box in focus order.
    auto* after = designer.panel()->findChild<QPushButton*>(QStringLiteral("textEditor"));
    QVERIFY(text && after);
    after->setFocus(Qt::OtherFocusReason);
    // Entering the memo by Backtab from the button selects its whole text, as the next check
    // shows.
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), text);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Замовлення"));
    TestSupport::typeText(text, QStringLiteral("Рахунок"));
    // Tab moves focus on to the button and types no tab character into the text.
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QCOMPARE(text->toPlainText(), QStringLiteral("Рахунок"));

    // A click places the cursor without selecting, so typing after End appends.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QApplication::focusWidget(), text);
    QVERIFY(!text->textCursor().hasSelection());
    QTest::keyClick(text, Qt::Key_End);
    TestSupport::typeText(text, QStringLiteral(" № 5"));
    // Leaving the memo keeps the edit, as the saved text shows.
    QTest::keyClick(text, Qt::Key_Backtab);
    QVERIFY(QApplication::focusWidget() != text);
    QVERIFY(designer.window->save());
    QCOMPARE(textOf(readBack(designer.path), heading).text, QStringLiteral("Рахунок № 5"));
    QVERIFY(dialogs->finished());
}

void TestDesigner::panelEditsBandAndMoves()
{
    DialogScript dialogs;
    Designer designer;
    designer.select(cityText);
    // Left and width change the rect, while top and height keep their values 1 and 6.
    setSpin(designer.editor<QDoubleSpinBox>(QStringLiteral("left")), QStringLiteral("100"));
    setSpin(designer.editor<QDoubleSpinBox>(QStringLiteral("width")), QStringLiteral("30"));
    compareRect(
        designer.scene().objectRect(cityText).translated(-designer.scene().bandRect(1).topLeft()),
        QRectF(100, 1, 30, 6));

    // A move with the mouse shows in the panel at once.
    designer.drag(designer.scene().objectRect(cityText).center(),
                  designer.scene().objectRect(cityText).center() + QPointF(-20, 0));
    QCOMPARE(designer.editor<QDoubleSpinBox>(QStringLiteral("left"))->value(), 80.0);

    // A caption click selects the band, and the panel then offers band editors such as name and
    // dataset.
    designer.click(designer.scene().captionRect(1).center());
    auto* name = designer.editor<QLineEdit>(QStringLiteral("name"));
    QCOMPARE(name->text(), QStringLiteral("Rows"));
    name->selectAll();
    TestSupport::typeText(name, QStringLiteral("Рядки"));
    auto* dataset = designer.editor<QComboBox>(QStringLiteral("dataset"));
    // Items is expected third in the dataset list.
    QCOMPARE(dataset->findText(QStringLiteral("Items")), 2);
    dataset->setCurrentIndex(dataset->findText(QStringLiteral("Items")));
    setSpin(designer.editor<QDoubleSpinBox>(QStringLiteral("height")), QStringLiteral("12"));
    toggle(designer.editor<QCheckBox>(QStringLiteral("stretch")));
    // The new height applies to the scene at once.
    QCOMPARE(designer.scene().bandRect(1).height(), 12.0);

    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(designer.path);
    const Band& band = saved.pages[0].bands[1];
    QCOMPARE(band.name, QStringLiteral("Рядки"));
    QCOMPARE(band.dataset, QStringLiteral("Items"));
    QCOMPARE(band.height, 12.0);
    QVERIFY(band.stretch);
    // The city text keeps the left of 80 and width of 30 it was given before the band changed.
    compareRect(base(band.objects[1]).rect, QRectF(80, 1, 30, 6));
}

// A page that numbers its own pages and a dashed line, set where the user sets them.
void TestDesigner::panelSetsPageNumberingAndLineStyle()
{
    DialogScript dialogs;
    Designer designer;
    // Before any object is selected the panel offers the page's resetPageNumbers box, unchecked
    // for the sample page.
    auto* reset = designer.editor<QCheckBox>(QStringLiteral("resetPageNumbers"));
    QVERIFY(reset);
    QVERIFY(!reset->isChecked());
    toggle(reset);
    designer.select(rule);
    auto* style = designer.editor<QComboBox>(QStringLiteral("lineStyle"));
    QVERIFY(style);
    // A line starts solid; choosing the dashed entry stores LineStyle::Dash.
    QCOMPARE(style->currentText(), QStringLiteral("Суцільна"));
    style->setCurrentIndex(style->findText(QStringLiteral("Штрихова")));

    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(designer.path);
    QVERIFY(saved.pages[0].resetPageNumbers);
    QCOMPARE(std::get<LineObject>(saved.pages[0].bands[2].objects[0]).style, LineStyle::Dash);
    // Selecting the line again reads the stored style back into the combo.
    designer.select(rule);
    QCOMPARE(designer.editor<QComboBox>(QStringLiteral("lineStyle"))->currentText(),
             QStringLiteral("Штрихова"));
}

void TestDesigner::helperListsDatasetsVariablesAndFunctions()
{
    DialogScript dialogs;
    Designer designer;
    QTreeWidget* tree = designer.window->dataTree()->tree();

    // Datasets are listed in the order they were added to the report.
    QCOMPARE(childTexts(treeItem(tree, {QStringLiteral("Дані")})),
             (QStringList{QStringLiteral("Orders"), QStringLiteral("Items")}));
    QCOMPARE(childTexts(treeItem(tree, {QStringLiteral("Дані"), QStringLiteral("Orders")})),
             (QStringList{QStringLiteral("Id"), QStringLiteral("Num"), QStringLiteral("City")}));
    QCOMPARE(childTexts(treeItem(tree, {QStringLiteral("Змінні")})),
             QStringList{QStringLiteral("DateFrom")});
    QVERIFY(childTexts(treeItem(tree, {QStringLiteral("Змінні скрипту")}))
                .contains(QStringLiteral("StartPath")));
    QVERIFY(childTexts(treeItem(tree, {QStringLiteral("Системні змінні")}))
                .contains(QStringLiteral("Page#")));

    // Functions sit under their category, then their name.
    QTreeWidgetItem* twice = treeItem(
        tree, {QStringLiteral("Функції"), QStringLiteral("Перевірка"), QStringLiteral("Twice")});
    QVERIFY(twice);
    tree->setCurrentItem(twice);
    // A function's description is its full declaration string.
    QCOMPARE(designer.window->dataTree()->description()->text(),
             QStringLiteral("function Twice(Value: Extended): Extended // Подвоює число"));
    tree->setCurrentItem(
        treeItem(tree, {QStringLiteral("Дані"), QStringLiteral("Items"), QStringLiteral("Sum")}));
    // A field's description is the dataset-qualified form with the field name in quotes.
    QCOMPARE(designer.window->dataTree()->description()->text(), QStringLiteral("Items.\"Sum\""));

    // A double-click in the window's tree goes into the selected text.
    designer.select(cityText);
    auto* text = designer.editor<QPlainTextEdit>(QStringLiteral("text"));
    // The cursor at the end makes the double-clicked name go after the existing text, and the
    // model takes it at once.
    text->moveCursor(QTextCursor::End);
    doubleClick(tree, treeItem(tree, {QStringLiteral("Змінні"), QStringLiteral("DateFrom")}));
    QCOMPARE(textOf(designer.model(), cityText).text,
             QStringLiteral("[Orders.\"City\"][DateFrom]"));
}

void TestDesigner::textEditorInsertsNamesAndChecksSyntax()
{
    DialogScript dialogs;
    Designer designer;
    designer.select(numText);
    // The callback runs while the expression editor is open; its return value becomes the dialog's
    // result.
    dialogs->modal([](QDialog& dialog) {
        auto& editor = dynamic_cast<ExpressionEditor&>(dialog);
        QTreeWidget* tree = editor.dataTree()->tree();
        editor.editor()->clear();
        TestSupport::typeText(editor.editor(), QStringLiteral("№ "));
        // A double-click on a field inserts it in brackets at the cursor.
        doubleClick(tree, treeItem(tree, {QStringLiteral("Дані"), QStringLiteral("Orders"),
                                          QStringLiteral("Num")}));
        TestSupport::typeText(editor.editor(), QStringLiteral(", сума "));
        tree->setCurrentItem(treeItem(tree, {QStringLiteral("Функції"), QStringLiteral("Перевірка"),
                                             QStringLiteral("Twice")}));
        tree->setFocus();
        // Return on a function inserts a call whose argument is typed next, giving
        // "[Twice(Orders."Id")]" in the end.
        QTest::keyClick(tree, Qt::Key_Return);
        TestSupport::typeText(editor.editor(), QStringLiteral("Orders.\"Id\""));
        clickOk(dialog);
        return QDialog::Accepted;
    });
    // The button beside the panel's text opens the expression editor with the callback above.
    QTest::mouseClick(designer.editor<QPushButton>(QStringLiteral("textEditor")), Qt::LeftButton);
    QCOMPARE(textOf(designer.model(), numText).text,
             QStringLiteral("№ [Orders.\"Num\"], сума [Twice(Orders.\"Id\")]"));

    // A text whose expression does not parse is refused with the reason.
    dialogs->modal([&](QDialog& dialog) {
        auto& editor = dynamic_cast<ExpressionEditor&>(dialog);
        editor.editor()->setPlainText(QStringLiteral("Разом: [1 +]"));
        clickOk(dialog);
        // After OK on a text that does not parse, the editor is expected still visible with no
        // result yet, 0 being QDialog::Rejected.
        const bool stayed = dialog.isVisible() && dialog.result() == 0;
        dialog.reject();
        // Returning Rejected when the editor stayed open keeps the earlier text, as checked below.
        return stayed ? QDialog::Rejected : QDialog::Accepted;
    });
    // Answers the error message that the refused OK shows.
    dialogs->answer(mrOk);
    // A double-click on the text opens the same editor.
    designer.scene().select({});
    QTest::mouseDClick(designer.view()->viewport(), Qt::LeftButton, {},
                       designer.at(designer.scene().objectRect(numText).center()));
    QCOMPARE(textOf(designer.model(), numText).text,
             QStringLiteral("№ [Orders.\"Num\"], сума [Twice(Orders.\"Id\")]"));
    QCOMPARE(dialogs->shown().last().type, MsgType::Error);
    QVERIFY(dialogs->finished());
}

// ---- page, files, preview ----

void TestDesigner::pageSetupChangesPaperAndMargins()
{
    DialogScript dialogs;
    Designer designer;
    QString paperName;
    // A width of 148 and height of 210 are what the paper combo then names, as checked after the
    // dialog closes.
    dialogs->modal([&paperName](QDialog& dialog) {
        auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("width"));
        setSpin(width, QStringLiteral("148"));
        setSpin(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("height")), QStringLiteral("210"));
        paperName = dialog.findChild<QComboBox*>(QStringLiteral("paper"))->currentText();
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("landscape")),
                          Qt::LeftButton);
        setSpin(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin")),
                QStringLiteral("25"));
        setSpin(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("bottomMargin")),
                QStringLiteral("5"));
        clickOk(dialog);
        return QDialog::Accepted;
    });
    designer.window->pageSetup();
    QCOMPARE(paperName, QStringLiteral("A5"));

    const PageSettings& settings = designer.model().pages[0].settings;
    // The stored width and height stay 148 and 210 while paperSize gives them swapped for
    // landscape.
    QCOMPARE(settings.paperSize(), QSizeF(210, 148));
    // Bands start inside the new left margin and span the new width.
    QCOMPARE(designer.scene().bandRect(0).left(), 25.0);
    // Band width is the landscape width 210 less the new left margin of 25 and the right margin of
    // 10.
    QCOMPARE(designer.scene().bandRect(0).width(), 210.0 - 25 - 10);
    QVERIFY(designer.window->save());
    const PageSettings saved = readBack(designer.path).pages[0].settings;
    QCOMPARE(saved.width, 148.0);
    QCOMPARE(saved.height, 210.0);
    QVERIFY(saved.landscape);
    QCOMPARE(saved.leftMargin, 25.0);
    // The top margin keeps its earlier value of 10.
    QCOMPARE(saved.topMargin, 10.0);
    QCOMPARE(saved.bottomMargin, 5.0);
    QVERIFY(dialogs->finished());
}

void TestDesigner::pageSetupRefusesMarginsWithoutRoom()
{
    DialogScript dialogs;
    Designer designer;
    // Margins of 150 and 70 are refused with the message checked below.
    dialogs->modal([](QDialog& dialog) {
        setSpin(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin")),
                QStringLiteral("150"));
        setSpin(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("rightMargin")),
                QStringLiteral("70"));
        clickOk(dialog);
        // A refused OK leaves the page setup dialog open; the callback then closes it itself.
        const bool stayed = dialog.isVisible();
        dialog.reject();
        return stayed ? QDialog::Rejected : QDialog::Accepted;
    });
    dialogs->answer(mrOk);
    designer.window->pageSetup();
    QCOMPARE(dialogs->shownTexts().last(), QStringLiteral("Поля не залишають місця на аркуші"));
    // The refusal leaves the page at default settings and the window unmodified.
    QVERIFY(designer.model().pages[0].settings == PageSettings{});
    QVERIFY(!designer.window->isModified());
    QVERIFY(dialogs->finished());
}

void TestDesigner::newReportIsSavedAs()
{
    DialogScript dialogs;
    Designer designer;
    // A new report has no file name, one page with no bands, and a title that says so.
    designer.window->newReport();
    QVERIFY(designer.report.fileName().isEmpty());
    QCOMPARE(designer.model().pages.size(), std::size_t(1));
    QVERIFY(designer.model().pages[0].bands.empty());
    QVERIFY(designer.window->windowTitle().contains(QStringLiteral("Новий звіт")));

    // Band actions append bands in the order they are triggered.
    designer.window->bandAction(BandKind::ReportTitle)->trigger();
    designer.window->bandAction(BandKind::MasterData)->trigger();
    designer.window->toolAction(DesignerTool::Text)->trigger();
    // A click with the text tool gives a 40 by 6 text at (10, 2), as saved below.
    designer.click(designer.scene().bandRect(0).topLeft() + QPointF(10, 2));
    QCOMPARE(designer.scene().selection(), (QList<ItemRef>{{0, 0}}));

    const QString path = designer.folder.file(QStringLiteral("Новий.fr3"));
    // With no file name, save asks for one, so the name is queued first.
    dialogs->saveFile(path);
    QVERIFY(designer.window->save());
    const ReportTemplate saved = readBack(path);
    QCOMPARE(saved.pages[0].bands.size(), std::size_t(2));
    QCOMPARE(saved.pages[0].bands[0].kind, BandKind::ReportTitle);
    QCOMPARE(saved.pages[0].bands[1].kind, BandKind::MasterData);
    // A new data band is named after its kind with 1 added.
    QCOMPARE(saved.pages[0].bands[1].name, QStringLiteral("MasterData1"));
    compareRect(objectOf(saved, {0, 0}).rect, QRectF(10, 2, 40, 6));
    QVERIFY(dialogs->finished());
}

void TestDesigner::closingWithChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("fileChanged");
    QTest::addColumn<bool>("reportChanged");

    // Yes saves and closes: the file changes, and the model keeps the deletion, with 1 object left
    // in the title.
    QTest::newRow("yes saves") << int(mrYes) << true << true << true;
    // No closes without saving and gives the model the saved template again, with both title
    // objects.
    QTest::newRow("no gives the saved template back") << int(mrNo) << true << false << false;
    // Cancel keeps the window open and the unsaved deletion in the model, while the file stays as
    // it was.
    QTest::newRow("cancel stays") << int(mrCancel) << false << false << true;
}

void TestDesigner::closingWithChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, fileChanged);
    QFETCH(bool, reportChanged);

    DialogScript dialogs;
    Designer designer;
    const QByteArray before = TestSupport::readFile(designer.path);
    designer.select(dateText);
    // Deleting DateText marks the window modified, which makes closing ask about saving.
    designer.window->deleteAction()->trigger();
    dialogs->answer(answer);
    designer.window->close();

    QCOMPARE(!designer.window->isVisible(), closed);
    QCOMPARE(dialogs->shownTexts().last(), QStringLiteral("Зберегти зміни у звіті?"));
    QCOMPARE(TestSupport::readFile(designer.path) != before, fileChanged);
    QCOMPARE(designer.model().pages[0].bands[0].objects.size(), std::size_t(reportChanged ? 1 : 2));
    QVERIFY(dialogs->finished());
}

void TestDesigner::openRefusesABadFileAndKeepsTheReport()
{
    DialogScript dialogs;
    Designer designer;
    const QString bad = designer.folder.file(QStringLiteral("зіпсований.fr3"));
    // The XML is cut short and names an unknown band kind.
    QVERIFY(TestSupport::writeFile(bad, "<Report version=\"1\"><Page><Band kind=\"Nope\"/>"));
    // openFile returns the script, so the answer to the error message can be queued in the same
    // statement.
    dialogs->openFile(bad).answer(mrOk);
    QVERIFY(!designer.window->openReport());
    QVERIFY(dialogs->shownTexts().last().contains(QStringLiteral("Невідомий вид бенда")));
    // The failed open leaves the report's file name and template as they were.
    QCOMPARE(designer.report.fileName(), designer.path);
    QCOMPARE(written(designer.model()), written(sampleTemplate()));

    // Another good file replaces the template and the title.
    ReportTemplate other = sampleTemplate();
    // Dropping the summary leaves two bands, so the count below shows the new file was taken.
    other.pages[0].bands.pop_back();
    const QString good = designer.folder.file(QStringLiteral("інший.fr3"));
    QVERIFY(TestSupport::writeFile(good, xml::writeTemplate(other)));
    dialogs->openFile(good);
    QVERIFY(designer.window->openReport());
    QCOMPARE(designer.report.fileName(), good);
    QCOMPARE(designer.model().pages[0].bands.size(), std::size_t(2));
    QVERIFY(designer.window->windowTitle().contains(QStringLiteral("інший.fr3")));
    QVERIFY(dialogs->finished());
}

void TestDesigner::previewShowsTheEditedTemplate()
{
    DialogScript dialogs;
    Designer designer;
    designer.select(heading);
    auto* text = designer.editor<QPlainTextEdit>(QStringLiteral("text"));
    text->selectAll();
    TestSupport::typeText(text, QStringLiteral("Перелік замовлень"));
    bool previewShown = false;
    // The preview is shown as a modal dialog; the callback only records its type and closes it.
    dialogs->modal([&previewShown](QDialog& dialog) {
        previewShown = dynamic_cast<PreviewWindow*>(&dialog) != nullptr;
        return QDialog::Accepted;
    });
    designer.window->preview();
    QVERIFY(previewShown);
    // The prepared first page holds the edited heading and a value from the Orders data of the
    // fixture.
    const QStringList texts = designer.report.preparedPages().texts(0);
    QVERIFY(texts.contains(QStringLiteral("Перелік замовлень")));
    QVERIFY(texts.contains(QStringLiteral("Д-3")));
    QVERIFY(dialogs->finished());

    // A template that cannot be prepared says why and shows no preview.
    designer.select(cityText);
    text = designer.editor<QPlainTextEdit>(QStringLiteral("text"));
    text->selectAll();
    // A name the report does not know stops preparation, so an error message shows and no preview
    // is queued.
    TestSupport::typeText(text, QStringLiteral("[NoSuchName]"));
    dialogs->answer(mrOk);
    designer.window->preview();
    QCOMPARE(dialogs->shown().last().type, MsgType::Error);
    QVERIFY(dialogs->finished());
}

// The invoice, and a document set whose documents number their own pages:
// the designer keeps every property it does not touch.
void TestDesigner::shippedTemplateChangesOnlyWhereMoved_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("numberedPerDocument");
    QTest::newRow("invoice") << QStringLiteral("Счёт.fr3") << false;
    QTest::newRow("document set") << QStringLiteral("Комплект документов для физических лиц.fr3")
                                  << true;
}

void TestDesigner::shippedTemplateChangesOnlyWhereMoved()
{
    QFETCH(QString, document);
    QFETCH(bool, numberedPerDocument);
    // The shipped template is read from the folder named by VORN_REPORT_SOURCES.
    const QString shipped = QStringLiteral(VORN_REPORT_SOURCES "/") + document;
    QVERIFY(QFileInfo::exists(shipped));
    const ReportTemplate original = readBack(shipped);
    for (const ReportPage& page : original.pages)
        QCOMPARE(page.resetPageNumbers, numberedPerDocument);
    // The window first shows the shipped template, then opens a copy so that save writes to the
    // copy and the shipped file stays as it was.
    Designer designer(original);
    const QString copy = designer.folder.file(document);
    QVERIFY(QFile::copy(shipped, copy));
    DialogScript dialogs;
    dialogs->openFile(copy);
    QVERIFY(designer.window->openReport());

    // The topmost object of the first band with room below it, moved 5 mm
    // right and down.
    ItemRef first;
    const auto& bands = designer.model().pages[0].bands;
    // Picks the last object of the first band where that object's top plus 6 stays inside the
    // band's height; with a band 20 high, an object at top 10 qualifies because 16 is below 20.
    for (int band = 0; band < int(bands.size()) && first.band < 0; ++band) {
        const auto& objects = bands[std::size_t(band)].objects;
        if (!objects.empty() &&
            base(objects.back()).rect.top() + 6 < bands[std::size_t(band)].height)
            first = {band, int(objects.size()) - 1};
    }
    // An ItemRef starts with a negative band, so the loop above ran until a band qualified, and
    // this check fails if none did.
    QVERIFY(first.isObject());
    const QPointF grip = designer.scene().objectRect(first).center();
    designer.drag(grip, grip + QPointF(5, 5));
    QVERIFY(designer.window->save());

    ReportTemplate expected = original;
    const QRectF rect = objectOf(expected, first).rect;
    // The expected template differs from the shipped one only by this rect shifted by (5, 5), so
    // any other property the designer lost or changed makes the written files differ.
    base(designer::objectAt(expected.pages[0], first)).rect = rect.translated(5, 5);
    QCOMPARE(written(readBack(copy)), written(expected));
    QVERIFY(dialogs->finished());
}

// ---- the model's own arithmetic ----

void TestDesigner::placingKeepsIndexesRight()
{
    ReportTemplate report = sampleTemplate();
    ReportPage& page = report.pages[0];
    // The heading goes to the summary, the date stays, the city goes to the title.
    const QList<ItemRef> placed = designer::place(page, {{heading, 2, QRectF(1, 1, 80, 8)},
                                                         {dateText, 0, QRectF(2, 2, 50, 6)},
                                                         {cityText, 0, QRectF(3, 3, 60, 6)}});
    // The heading is appended after the rule as {2, 1}; with the heading gone, DateText becomes
    // {0, 0}; CityText is appended after it as {0, 1}; the rows band keeps only NumText.
    QCOMPARE(placed, (QList<ItemRef>{{2, 1}, {0, 0}, {0, 1}}));
    QCOMPARE(base(designer::objectAt(page, placed[0])).name, QStringLiteral("Heading"));
    QCOMPARE(base(designer::objectAt(page, placed[1])).name, QStringLiteral("DateText"));
    QCOMPARE(base(designer::objectAt(page, placed[2])).name, QStringLiteral("CityText"));
    QCOMPARE(page.bands[1].objects.size(), std::size_t(1));

    // A band reference with object -1 removes the band and its objects; {2, 0} is the rule, so the
    // summary keeps only the heading, and it becomes band 1.
    designer::remove(page, {{0, -1}, {0, 1}, {2, 0}});
    QCOMPARE(page.bands.size(), std::size_t(2));
    QCOMPARE(page.bands[1].objects.size(), std::size_t(1));
    QCOMPARE(base(page.bands[1].objects[0]).name, QStringLiteral("Heading"));
    // No object is named Text1 yet, so the first free name is Text1.
    QCOMPARE(designer::uniqueName(report, QStringLiteral("Text")), QStringLiteral("Text1"));
    // An index past the end moves the band to the last place and returns where it went, here 1 of
    // 2, leaving Total first.
    QCOMPARE(designer::moveBand(page, 0, 5), 1);
    QCOMPARE(page.bands[0].name, QStringLiteral("Total"));
}

VORN_TEST_MAIN(TestDesigner)
#include "tst_designer.moc"
