/*
 * Builds and runs the report designer dialog, which edits a Report's template in place. The top
 * holds a menu bar and toolbar; below them a splitter holds the property panel, a page tab bar
 * over a graphics view of the DesignerScene, and the data tree. The constructor connects signals
 * from the scene, panel and data tree, so that edits mark the document modified and refresh the
 * panel, title or page tabs. The window keeps the template and file name as last opened or saved,
 * and confirmDiscard puts them back when the user declines to save. documentLoaded resets that
 * state after construction, New and Open, and writeTo resets it after each successful save.
 */
#include "platform/report/DesignerWindow.h"

#include "platform/report/DesignerDataTree.h"
#include "platform/report/DesignerPanel.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportXml.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowSize.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// File dialog filter shared by Open and Save As; saveAs also appends this extension when the typed
// name has none.
const QString templateFilter = QStringLiteral("Шаблон звіту (*.fr3)");
// Zoom factors offered in the toolbar box, each shown as a whole percentage (0.75 shows as "75%")
// and kept as the item's data, so setZoom can find the matching entry by value.
const double zoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// Pairs a drawing tool with its UTF-8 title, for building the tool actions.
struct ToolEntry
{
    DesignerTool tool;
    const char* title;
};

// The order here is the order of the toolbar buttons; every entry except Select is also added to
// the Insert menu.
constexpr ToolEntry toolEntries[] = {
    {DesignerTool::Select, "Вибір"},       {DesignerTool::Text, "Текст"},
    {DesignerTool::Line, "Лінія"},         {DesignerTool::Rectangle, "Прямокутник"},
    {DesignerTool::Picture, "Зображення"},
};

// Reads the whole file and hands the bytes, with the file's folder, to the XML template reader; a
// file that cannot be opened raises ReportError, so callers wrapped in Application::guarded see a
// failure.
ReportTemplate readTemplateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не вдалося відкрити файл %1").arg(path));
    return xml::readTemplate(file.readAll(), QFileInfo(path).absolutePath());
}

} // namespace

// The scene, panel and data tree are created before the menus and the centre, because buildCentre
// builds the view on m_scene and the splitter takes the panel and tree.
DesignerWindow::DesignerWindow(Report& report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    fillAvailableScreen(*this);

    m_scene = new DesignerScene(m_report.reportTemplate(), this);
    m_panel = new DesignerPanel(m_report, this);
    m_dataTree = new DesignerDataTree(m_report, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildMenus must run before buildCentre: it creates m_delete, which buildCentre attaches to
    // the view, and it puts the toolbar in this layout ahead of the splitter.
    buildMenus();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_panel);
    splitter->addWidget(buildCentre());
    splitter->addWidget(m_dataTree);
    // Only the centre column grows when the window is resized; the sizes are the starting widths
    // in pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 660, 240});
    layout->addWidget(splitter, 1);

    connect(m_scene, &DesignerScene::selectedChanged, this, &DesignerWindow::showSelected);
    // Moving or resizing an item changes the position and size shown in the panel, so the panel is
    // reloaded as well as the title marked.
    connect(m_scene, &DesignerScene::edited, this, [this] {
        markModified();
        showSelected(); // places and sizes shown in the panel
    });
    // After an item is placed, the tool falls back to Select, so the next click selects instead of
    // placing another item.
    connect(m_scene, &DesignerScene::placed, this, [this](const designer::ItemRef&) {
        m_tools.at(DesignerTool::Select)->setChecked(true);
        m_panel->loadPicture(); // does nothing unless a picture was placed
    });
    connect(m_scene, &DesignerScene::activated, m_panel, &DesignerPanel::editText);
    // An edit that names a band redraws just that item in the scene; a negative band refers to the
    // page itself, so the page tabs are rebuilt instead.
    connect(m_panel, &DesignerPanel::edited, this, [this](const designer::ItemRef& ref) {
        if (ref.band >= 0)
            m_scene->refresh(ref);
        else
            showPages();
        markModified();
    });
    connect(m_panel, &DesignerPanel::pageSetupRequested, this, &DesignerWindow::pageSetup);
    // Names picked in the data tree go into the panel; when insertExpression returns false, the
    // window only beeps.
    connect(m_dataTree, &DesignerDataTree::insertRequested, this,
            [this](const QString& expression, int cursorBack) {
                if (!m_panel->insertExpression(expression, cursorBack))
                    Dialogs::current().beep();
            });

    // setZoom uses m_view and m_zoomBox, so it can only run once both builders have finished;
    // documentLoaded then takes the saved copy and shows page 0.
    setZoom(1);
    documentLoaded();
}

DesignerWindow::~DesignerWindow() = default;

// The command helper adds an action to a menu with a shortcut and returns it, so that some
// commands can also be put on the toolbar.
void DesignerWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    // Setting the menu bar on the layout keeps it above the toolbar, which becomes the layout's
    // first widget.
    layout()->setMenuBar(bar);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(tools);

    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    const auto command = [&](QMenu* menu, const QString& text, QKeySequence key, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setShortcut(key);
        return action;
    };
    tools->addAction(
        command(file, QStringLiteral("Новий"), QKeySequence::New, [this] { newReport(); }));
    tools->addAction(
        command(file, QStringLiteral("Відкрити…"), QKeySequence::Open, [this] { openReport(); }));
    tools->addAction(
        command(file, QStringLiteral("Зберегти"), QKeySequence::Save, [this] { save(); }));
    command(file, QStringLiteral("Зберегти як…"), QKeySequence::SaveAs, [this] { saveAs(); });
    file->addSeparator();
    QAction* setup = command(file, QStringLiteral("Параметри сторінки…"), QKeySequence(),
                             [this] { pageSetup(); });
    QAction* show = command(file, QStringLiteral("Попередній перегляд"),
                            QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); });
    file->addSeparator();
    command(file, QStringLiteral("Закрити"), QKeySequence(), [this] { close(); });
    tools->addSeparator();

    QMenu* insert = bar->addMenu(QStringLiteral("Вставка"));
    QMenu* bands = insert->addMenu(QStringLiteral("Бенд"));
    // One action per band kind, kept for bandAction; each asks the scene to add a band of that
    // kind.
    for (BandKind kind : designer::bandKinds())
        m_bandActions[kind] = bands->addAction(designer::bandTitle(kind), this,
                                               [this, kind] { m_scene->addBand(kind); });
    auto* bandButton = new QToolButton(tools);
    bandButton->setText(QStringLiteral("Бенд"));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(bandButton);
    // The group is exclusive, so checking one tool action unchecks the others.
    m_toolGroup = new QActionGroup(this);
    for (const ToolEntry& entry : toolEntries) {
        QAction* action = m_toolGroup->addAction(QString::fromUtf8(entry.title));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this,
                [this, tool = entry.tool] { m_scene->setTool(tool); });
        m_tools[entry.tool] = action;
        tools->addAction(action);
        if (entry.tool != DesignerTool::Select)
            insert->addAction(action);
    }
    // Select starts checked; documentLoaded also switches the scene itself to Select.
    m_tools.at(DesignerTool::Select)->setChecked(true);

    QMenu* edit = bar->addMenu(QStringLiteral("Редагування"));
    m_delete = command(edit, QStringLiteral("Видалити"), QKeySequence::Delete,
                       [this] { m_scene->deleteSelection(); });
    // With this context the Delete shortcut fires only while focus is inside a widget holding the
    // action, such as the canvas, and not while typing in the panel's fields.
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tools->addAction(m_delete);
    tools->addSeparator();
    tools->addAction(setup);
    tools->addAction(show);
    tools->addSeparator();

    m_zoomBox = new QComboBox(tools);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    for (double step : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(step * 100)), step);
    // activated is emitted only for the user's own choices, so the setCurrentIndex call inside
    // setZoom does not come back here.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    tools->addWidget(m_zoomBox);
}

QWidget* DesignerWindow::buildCentre()
{
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QTabBar(centre);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages);
    m_view = new QGraphicsView(m_scene, centre);
    m_view->setObjectName(QStringLiteral("canvas"));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->addAction(m_delete);
    layout->addWidget(m_view, 1);
    // A negative index, which QTabBar reports when it has no tabs, is never passed to the scene.
    connect(m_pages, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_scene->setPageIndex(index);
    });
    return centre;
}

// ---- the document ----

void DesignerWindow::documentLoaded()
{
    // A template with no pages gets one blank page, so the scene always has a page 0 to show.
    ReportTemplate& current = m_report.reportTemplate();
    if (current.pages.empty())
        current.pages.push_back(designer::newPage(current));
    // This copy and file name are what choosing No in confirmDiscard restores.
    m_saved = current;
    m_savedFileName = m_report.fileName();
    m_modified = false;
    m_scene->setTool(DesignerTool::Select);
    m_tools.at(DesignerTool::Select)->setChecked(true);
    // The scene's page is set before showPages, which selects the tab from the scene's pageIndex.
    m_scene->setPageIndex(0);
    showPages();
    m_dataTree->reload();
    showSelected();
    showTitle();
    showPageTop();
}

// The scroll position is reset when the window is shown, because the view only gets its final size
// at that point.
void DesignerWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showPageTop();
}

// Once the view has its size, it shows the top left of the page.
void DesignerWindow::showPageTop()
{
    // A zero-delay timer runs this after pending layout work, once the scroll bars have their
    // final ranges; setting them at once would use the ranges of a view not yet laid out.
    QTimer::singleShot(0, this, [this] {
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
    });
}

void DesignerWindow::markModified()
{
    m_modified = true;
    showTitle();
}

void DesignerWindow::showTitle()
{
    const QString name = m_report.fileName().isEmpty() ? QStringLiteral("Новий звіт")
                                                       : QFileInfo(m_report.fileName()).fileName();
    // "[*]" marks where Qt shows the modified mark, which setWindowModified below turns on or off.
    setWindowTitle(QStringLiteral("Дизайнер звітів - %1[*]").arg(name));
    setWindowModified(m_modified);
}

void DesignerWindow::showPages()
{
    // Blocks currentChanged while the tabs are removed and re-added, so rebuilding does not switch
    // the scene's page; the current tab is then taken from the scene.
    const QSignalBlocker blocker(m_pages);
    while (m_pages->count() > 0)
        m_pages->removeTab(0);
    const auto& pages = m_report.reportTemplate().pages;
    for (std::size_t i = 0; i < pages.size(); ++i)
        m_pages->addTab(pages[i].name.isEmpty() ? QStringLiteral("Сторінка %1").arg(i + 1)
                                                : pages[i].name);
    m_pages->setCurrentIndex(m_scene->pageIndex());
    // With a single page the tab bar is hidden.
    m_pages->setVisible(pages.size() > 1);
}

void DesignerWindow::showSelected()
{
    m_panel->showItem(m_scene->pageIndex(), m_scene->selection());
    // Delete is enabled only while the scene has a selection.
    m_delete->setEnabled(!m_scene->selection().isEmpty());
}

QString DesignerWindow::reportFolder() const
{
    // Empty for a report that has no file name yet; otherwise the folder of its file, used as the
    // start folder of the file dialogs.
    return m_report.fileName().isEmpty() ? QString()
                                         : QFileInfo(m_report.fileName()).absolutePath();
}

// Unsaved changes: "yes" saves them, "no" gives the report back the
// template as last saved, "cancel" stays.
bool DesignerWindow::confirmDiscard()
{
    // With no unsaved changes there is nothing to ask.
    if (!m_modified)
        return true;
    switch (Dialogs::current().messageDlg(QStringLiteral("Зберегти зміни у звіті?"),
                                          MsgType::Confirmation, mbYesNoCancel)) {
    case mrYes:
        // Yes counts as confirmed only if the save goes through; a cancelled Save As or a failed
        // write keeps the current state.
        return save();
    case mrNo:
        // Puts back the template and file name from the last open or save, so the caller's Report
        // does not keep the discarded edits.
        m_report.setTemplate(m_saved);
        m_report.setFileName(m_savedFileName);
        m_modified = false;
        return true;
    // Cancel, or any other answer, stops the caller.
    default:
        return false;
    }
}

// Clears the report, then documentLoaded adds a blank page and takes the new saved copy.
void DesignerWindow::newReport()
{
    if (!confirmDiscard())
        return;
    m_report.clear();
    documentLoaded();
}

bool DesignerWindow::openReport()
{
    if (!confirmDiscard())
        return false;
    const QString path = Dialogs::current().openFileName(QStringLiteral("Відкрити звіт"),
                                                         reportFolder(), templateFilter);
    if (path.isEmpty())
        return false;
    // The file is read whole before the report changes: a bad file leaves
    // the template being edited as it is.
    ReportTemplate loaded;
    // loaded is moved into the report only after reading succeeded, so a failure returns before
    // anything has changed.
    if (!Application::guarded([&] { loaded = readTemplateFile(path); }))
        return false;
    // The report is cleared before the new template goes in; documentLoaded then resets the saved
    // copy, the modified flag and all views.
    m_report.clear();
    m_report.setTemplate(std::move(loaded));
    m_report.setFileName(path);
    documentLoaded();
    return true;
}

bool DesignerWindow::save()
{
    // A report with no file name yet is saved through Save As.
    if (m_report.fileName().isEmpty())
        return saveAs();
    return writeTo(m_report.fileName());
}

bool DesignerWindow::saveAs()
{
    QString path = Dialogs::current().saveFileName(QStringLiteral("Зберегти звіт як"),
                                                   reportFolder(), templateFilter);
    if (path.isEmpty())
        return false;
    // A name typed without an extension gets ".fr3": "sales" becomes "sales.fr3", while
    // "sales.xml" is kept as is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    return writeTo(path);
}

// The saved copy, saved file name and modified flag change only after saveToFile succeeded; a
// failed write leaves the document marked modified.
bool DesignerWindow::writeTo(const QString& path)
{
    if (!Application::guarded([&] { m_report.saveToFile(path); }))
        return false;
    m_saved = m_report.reportTemplate();
    m_savedFileName = path;
    m_modified = false;
    showTitle();
    return true;
}

// Edits the settings of the page the scene shows; a cancelled dialog or an unchanged result leaves
// the document unmodified.
void DesignerWindow::pageSetup()
{
    PageSetupDialog dialog(m_scene->page().settings, this);
    if (Dialogs::current().execModal(dialog) != QDialog::Accepted)
        return;
    const PageSettings settings = dialog.settings();
    if (settings == m_scene->page().settings)
        return;
    m_scene->page().settings = settings;
    // The scene is rebuilt for the new page settings before the panel is refreshed from it.
    m_scene->rebuild();
    markModified();
    showSelected();
}

void DesignerWindow::preview()
{
    // The prepared report is shown only when preparing did not fail.
    if (Application::guarded([this] { m_report.prepare(); }))
        m_report.showPreparedReport(this);
}

void DesignerWindow::setZoom(double zoom)
{
    // The zoom is clamped to 0.25–4.0 and turned into a view scale with scene units in
    // millimetres: at 100% and 96 dpi the scale is 96 / 25.4 ≈ 3.78 pixels per mm.
    m_zoom = qBound(0.25, zoom, 4.0);
    const double pixelsPerMm = m_zoom * logicalDpiX() / 25.4;
    m_view->setTransform(QTransform::fromScale(pixelsPerMm, pixelsPerMm));
    m_scene->setPixelsPerMm(pixelsPerMm);
    // The box follows only when the value is one of its steps; a zoom of 3.0 leaves it on its
    // previous entry.
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
}

// Escape, the title bar's close button and the Close command (through close()) all end here; the
// dialog stays open when the user cancels or the save fails.
void DesignerWindow::reject()
{
    if (confirmDiscard())
        QDialog::reject();
}

void designReport(Report& report, QWidget* parent)
{
    // The window lives on the stack, so it is destroyed as soon as the modal run returns.
    DesignerWindow window(report, parent);
    Dialogs::current().execModal(window);
}

} // namespace report
