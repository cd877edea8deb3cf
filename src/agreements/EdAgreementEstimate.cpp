// The estimate page of the agreement editor: its grids and tool bar, the
// section commands, the catalogue drill-down and the exchange file.
#include "agreements/EdAgreementEstimate.h"

#include "agreements/EdAgreement.h"
#include "agreements/EdParam.h"
#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "data/Data4.h"
#include "data/MainRoutines.h"
#include "estimate/EstimateEngine.h"
#include "estimate/EstimateExchange.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace EditorParts;

namespace {

// Builds the estimate tab of the agreement editor and runs its commands over the price module's
// datasets: collections (TbCostSrv), their sections (TbCostLnk), parameters and values. Each
// command is a QAction shared by the tool bar, two popup menus and the grids' double clicks.
// Commands that change the estimate go through runEngine, which passes work to the editor's
// RunEstimateCommand and then puts the cursors back on the collection and section that were
// current. Sections come from a saved template or from a drill-down through the service catalogue
// forms. The estimate can also be saved as a template, or written to and read from an XML exchange
// file.
const QString kExchangeFilter = QStringLiteral("Кошторис (*.xml)");

// Every command that needs the price module goes through this accessor, so a closed module ends
// the command with a user-facing AppError instead of a null dereference.
TDM4& dm4()
{
    TDM4* module = DM4();
    if (!module)
        throw AppError(QStringLiteral("Довідник цін не відкрито."));
    return *module;
}

// Assumes DM1 exists; the record is the agreement open in the editor.
Dataset& agreementRecord()
{
    return *DM1()->QbAgreement;
}

QVariant agreementKey()
{
    return agreementRecord().FieldByName(QStringLiteral("ID_Agreement")).Value();
}

// A null, closed or empty dataset counts as having no rows, so callers need only this one check.
bool hasRows(const Dataset* rows)
{
    return rows && rows->Active() && !rows->IsEmpty();
}

// Yields a null QVariant when there is no row, so toInt() gives 0 and isNull() stays true for the
// reselect and locate logic.
QVariant valueOf(const Dataset* rows, const char* field)
{
    return hasRows(rows) ? rows->FieldByName(QString::fromLatin1(field)).Value() : QVariant();
}

// The list form of that class name shown with "Select"; true when it answered "Ok".
bool pickFromList(const QString& className)
{
    // The Hint property carries the mode into the form and the result back out; any value other
    // than "Ok" after the modal run counts as cancelled.
    TForm* list = FormRegistry::byName(className);
    if (!list)
        throw AppError(QStringLiteral("Форма \"%1\" недоступна.").arg(className));
    list->Hint = QStringLiteral("Select");
    list->ShowModal();
    return list->Hint == QLatin1String("Ok");
}

// A marked row is drawn in the grey of disabled text.
void greyMarkedRows(DbGrid* grid)
{
    // The colour is read once, when the hook is installed, so a later palette change does not
    // reach it.
    const QColor grey = grid->palette().color(QPalette::Disabled, QPalette::Text);
    grid->setStyleHook([grey](const DbGridCell& cell, DbCellStyle& style) {
        // Null or 0 in fActive draws the row normally; any other integer draws it grey.
        const QVariant mark = cell.value(QStringLiteral("fActive"));
        if (!mark.isNull() && mark.toInt() != 0)
            style.foreground = grey;
    });
}

// A command of the main window's menus by its name; nothing without a main window.
void triggerMainCommand(const char* name)
{
    // The first top-level window with a child action of that name wins; if none has one, nothing
    // happens and no error is raised.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* action = window->findChild<QAction*>(QString::fromLatin1(name))) {
            action->trigger();
            return;
        }
}

} // namespace

// Relies on the editor's tsCost page being built as an EstimatePage; the cast is not checked.
EstimatePage& estimatePageOf(const TNewAgreement& editor)
{
    return *static_cast<EstimatePage*>(editor.tsCost);
}

// Builds all widgets and actions; the data sources and print commands are attached later in
// showEvent, because the modules and the editor's print actions may not exist yet.
EstimatePage::EstimatePage(TNewAgreement& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("tsCost"));
    DBGridCostSrv = grid("DBGridCostSrv", {column("Number", QStringLiteral("Номер"), 50),
                                           column("Name", QStringLiteral("Збірник"), 360),
                                           column("Summ", QStringLiteral("Сума"), 90)});
    DBGridCostLnk = grid("DBGridCostLnk", {column("Number", QStringLiteral("Номер"), 50),
                                           column("Name", QStringLiteral("Назва разділу"), 300),
                                           column("Sum", QStringLiteral("Сума")),
                                           column("Sum_Field", QStringLiteral("Польові")),
                                           column("Sum_Cameral", QStringLiteral("Камеральні")),
                                           column("Kof", QStringLiteral("Коефіцієнт")),
                                           column("KofA", QStringLiteral("Коеф.польові")),
                                           column("KofB", QStringLiteral("Коеф.кам-ні")),
                                           column("DaysA", QStringLiteral("Люд/дні пол-ві")),
                                           column("DaysB", QStringLiteral("Люд/дні кам-ні"))});
    DBGridCostParam =
        grid("DBGridCostParam", {column("Number", QStringLiteral("Номер"), 50),
                                 column("Name", QStringLiteral("Назва параметру"), 260),
                                 column("PValue", QStringLiteral("Значення"))});
    DBGrid1 = grid("DBGrid1",
                   {column("FullName", QStringLiteral("Найменування значення"), 260),
                    column("ID_TypeCalc", QStringLiteral("Вид"), 40),
                    column("A", QStringLiteral("A")), column("ParamA", QStringLiteral("Параметр")),
                    column("DaysA", QStringLiteral("Людино/дні")), column("B", QStringLiteral("B")),
                    column("ParamB", QStringLiteral("Параметр")),
                    column("DaysB", QStringLiteral("Людино/дні")),
                    column("Formula", QStringLiteral("Формула"), 120),
                    column("Kof", QStringLiteral("Коефіцієнт"))});
    // Only the collection and section grids carry the fActive mark that N9 and N8 toggle.
    greyMarkedRows(DBGridCostSrv);
    greyMarkedRows(DBGridCostLnk);

    dbSumFull = new DbText(this);
    dbSumFull->setObjectName(QStringLiteral("dbSumFull"));
    dbSumFull->setDataField(QStringLiteral("Sum_Full"));
    QFont bold = dbSumFull->font();
    bold.setBold(true);
    dbSumFull->setFont(bold);
    dbSumFull->setMaximumWidth(140);

    // Commands, shared by the tool bar and the two popup menus.
    nCostDelete =
        command("nCostDelete", QStringLiteral("Видалити розділ"), &EstimatePage::nCostDeleteClick);
    nCostAppend =
        command("nCostAppend", QStringLiteral("Додати розділ"), &EstimatePage::nCostAppendClick);
    nEditParam =
        command("nEditParam", QStringLiteral("Змінити параметри"), &EstimatePage::nEditParamClick);
    nTemplate =
        command("nTemplate", QStringLiteral("Створити з заготовки"), &EstimatePage::nTemplateClick);
    nCostCalc = command("nCostCalc", QStringLiteral("Розрахувати кошторис"),
                        &EstimatePage::tbCalcClick, QKeySequence(Qt::Key_F5));
    N16 = command("N16", QStringLiteral("Створити заготовку"), &EstimatePage::N16Click);
    N8 = command("N8", QStringLiteral("Помітити"), &EstimatePage::N8Click);
    N9 = command("N9", QStringLiteral("Помітити"), &EstimatePage::N9Click);
    N26 = command("N26", QStringLiteral("Видалити розділи"), &EstimatePage::N26Click);
    nExport = command("nExport", QStringLiteral("Експорт кошторису"), &EstimatePage::nExportClick);
    nImport = command("nImport", QStringLiteral("Імпорт кошторису"), &EstimatePage::nImportClick);
    // The nested lambda captures the menu command's name, so one factory serves both the service
    // list and the template list buttons.
    const auto openList = [](const char* item) { return [item] { triggerMainCommand(item); }; };
    nServices = new QAction(QStringLiteral("Збірники цін"), this);
    nServices->setObjectName(QStringLiteral("nServices"));
    connect(nServices, &QAction::triggered, this, guarded(openList("mListService")));

    // The tool bar names are aliases of the same QAction objects, so enabling or disabling a
    // command affects the bar and both menus at once.
    tbDelete = nCostDelete;
    tbNew = nCostAppend;
    tbEdit = nEditParam;
    ToolButton1 = nTemplate;
    tbCalc = nCostCalc;
    tbListService = nServices;
    tbListTemplate = new QAction(QStringLiteral("Шаблони кошторисів"), this);
    tbListTemplate->setObjectName(QStringLiteral("tbListTemplate"));
    connect(tbListTemplate, &QAction::triggered, this, guarded(openList("mListSrv")));
    N25 = nCostAppend;

    // The sections' navigator.
    const auto move = [](void (Dataset::*step)()) {
        return guarded([step] {
            // Navigation does nothing while the price module is missing or the sections are
            // closed, rather than raising an error.
            if (TDM4* module = DM4(); module && module->TbCostLnk->Active())
                (module->TbCostLnk->*step)();
        });
    };
    navFirst = new QAction(QStringLiteral("|<"), this);
    navPrior = new QAction(QStringLiteral("<"), this);
    navNext = new QAction(QStringLiteral(">"), this);
    navLast = new QAction(QStringLiteral(">|"), this);
    connect(navFirst, &QAction::triggered, this, move(&Dataset::First));
    connect(navPrior, &QAction::triggered, this, move(&Dataset::Prior));
    connect(navNext, &QAction::triggered, this, move(&Dataset::Next));
    connect(navLast, &QAction::triggered, this, move(&Dataset::Last));

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->addAction(tbDelete);
    ToolBar2->addSeparator();
    for (QAction* step : {navFirst, navPrior, navNext, navLast})
        ToolBar2->addAction(step);
    ToolBar2->addSeparator();
    for (QAction* a : {tbNew, tbEdit, ToolButton1, tbCalc})
        ToolBar2->addAction(a);
    // The bar shows short captions; the menus keep the commands' full texts.
    tbDelete->setIconText(QStringLiteral("Видалити"));
    tbNew->setIconText(QStringLiteral("Створити"));
    tbEdit->setIconText(QStringLiteral("Змінити"));
    ToolButton1->setIconText(QStringLiteral("З заготовки"));
    ToolButton1->setToolTip(QStringLiteral("Додати розділи з заготовки"));
    tbCalc->setIconText(QStringLiteral("Обчислити"));
    ToolBar2->addSeparator();
    ToolBar2->addAction(tbListService);
    ToolBar2->addAction(tbListTemplate);

    pMenuCostLnk = new QMenu(this);
    pMenuCostLnk->setObjectName(QStringLiteral("pMenuCostLnk"));
    pMenuCostLnk->addActions({nEditParam, nTemplate, nCostAppend, nCostDelete, nCostCalc});
    // The separator is kept as an anchor: showEvent inserts the editor's print commands just after
    // it.
    m_printsAt = pMenuCostLnk->addSeparator();
    pMenuCostLnk->addActions({N16, N8, nServices});
    pmCostSrv = new QMenu(this);
    pmCostSrv->setObjectName(QStringLiteral("pmCostSrv"));
    N27 = pmCostSrv->addAction(QStringLiteral("Додати розділи з заготовки"));
    N27->setObjectName(QStringLiteral("N27"));
    // N27 has its own caption but forwards to nTemplate, so it runs the same handler and follows
    // its enabled state through updateCommands.
    connect(N27, &QAction::triggered, nTemplate, &QAction::trigger);
    pmCostSrv->addAction(nCostAppend);
    pmCostSrv->addAction(N26);
    pmCostSrv->addSeparator();
    pmCostSrv->addActions({nExport, nImport});
    pmCostSrv->addSeparator();
    pmCostSrv->addAction(N9);
    // Ctrl+M marks the row of the grid that has the focus.
    N8->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    N9->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    N8->setShortcutContext(Qt::WidgetShortcut);
    N9->setShortcutContext(Qt::WidgetShortcut);
    DBGridCostLnk->addAction(N8);
    DBGridCostSrv->addAction(N9);
    connect(DBGridCostLnk, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pMenuCostLnk->popup(DBGridCostLnk->mapToGlobal(at)); });
    connect(DBGridCostSrv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmCostSrv->popup(DBGridCostSrv->mapToGlobal(at)); });
    // A double click on the collection, section or value grid opens the parameters with a prior
    // save. The parameter grid uses the path without a save, below.
    for (DbGrid* g : {DBGridCostSrv, DBGridCostLnk, DBGrid1})
        connect(g, &QAbstractItemView::doubleClicked, this,
                guarded(this, &EstimatePage::nEditParamClick));
    connect(DBGridCostParam, &QAbstractItemView::doubleClicked, this,
            guarded(this, &EstimatePage::DBGridCostLnkDblClick));

    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(ToolBar2, 1);
    topRow->addWidget(new QLabel(QStringLiteral("Сума за кошторисом"), top));
    topRow->addWidget(dbSumFull);
    auto* upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(DBGridCostSrv);
    upper->addWidget(DBGridCostParam);
    auto* lower = new QSplitter(Qt::Vertical, this);
    lower->addWidget(upper);
    lower->addWidget(DBGridCostLnk);
    lower->addWidget(DBGrid1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(lower, 1);
}

// The editor's print commands join the tool bar and the menu once the
// editor has made them; the grids follow the modules of this run.
void EstimatePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_printsAttached makes the insertion happen once. It waits for the first show at which the
    // editor's tbPrint exists.
    if (!m_printsAttached && m_editor.tbPrint) {
        m_printsAttached = true;
        // value() gives nullptr when tbCalc is last, and inserting before nullptr appends. Here
        // the action after tbCalc is the separator before tbListService, giving tbCalc, new
        // separator, the four print actions, old separator.
        QAction* before = ToolBar2->actions().value(ToolBar2->actions().indexOf(tbCalc) + 1);
        ToolBar2->insertSeparator(before);
        ToolBar2->insertActions(
            before, {m_editor.tbPrint, m_editor.tbPrint2, m_editor.tbFROpen, m_editor.tbFREdit});
        QAction* after =
            pMenuCostLnk->actions().value(pMenuCostLnk->actions().indexOf(m_printsAt) + 1);
        pMenuCostLnk->insertActions(after,
                                    {m_editor.nPreView, m_editor.tbFROpen, m_editor.tbFREdit});
        pMenuCostLnk->insertSeparator(after);
    }
    // Rebinding on every show follows whichever module instances exist now. With no price module
    // the grids keep their previous source.
    if (TDM4* module = DM4()) {
        DBGridCostSrv->setDataSource(module->DbCostSrv);
        DBGridCostLnk->setDataSource(module->DbCostLnk);
        DBGridCostParam->setDataSource(module->DbCostParam);
        DBGrid1->setDataSource(module->DbCostValue);
    }
    if (TDM1* dm1 = DM1())
        dbSumFull->setDataSource(dm1->DbAgreement);
    updateCommands();
}

// Commands that open forms other parts of the program build wait for them.
void EstimatePage::updateCommands()
{
    // A command counts as ready only when every form it opens is registered; one missing name
    // disables it.
    const auto built = [](std::initializer_list<const char*> forms) {
        for (const char* form : forms)
            if (!FormRegistry::hasName(QString::fromLatin1(form)))
                return false;
        return true;
    };
    nTemplate->setEnabled(built({"TListSrv"}));
    N27->setEnabled(nTemplate->isEnabled());
    nCostAppend->setEnabled(built({"TListService", "TListServiceLst", "TListServiceLnk"}));
    N16->setEnabled(built({"TNewSrv"}));
}

// With the default key sequence, setShortcut leaves the action without a shortcut. The handler is
// wrapped by guarded like every other command.
QAction* EstimatePage::command(const char* name, const QString& text,
                               void (EstimatePage::*handler)(), const QKeySequence& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, guarded(this, handler));
    return action;
}

// --- state ---------------------------------------------------------------------------------

int EstimatePage::currentService() const
{
    // 0 when the module is closed or there is no collection row.
    return valueOf(DM4() ? DM4()->TbCostSrv : nullptr, "ID_Service").toInt();
}

int EstimatePage::currentCostLnk() const
{
    return valueOf(DM4() ? DM4()->TbCostLnk : nullptr, "ID_CostLnk").toInt();
}

bool EstimatePage::sectionsInCurrentCollection() const
{
    // Throws through dm4() when the module is missing, unlike the two getters above.
    return hasRows(dm4().TbCostLnk);
}

// Used after any change that may rebuild the datasets. Refresh reloads the collections; then the
// cursors move back by key. A null key, or an empty dataset, leaves the cursor where the refresh
// put it.
void EstimatePage::reselect(const QVariant& service, const QVariant& costLnk)
{
    TDM4& module = dm4();
    if (!module.TbCostSrv->Active())
        module.TbCostSrv->Open();
    module.TbCostSrv->Refresh();
    if (!service.isNull() && !module.TbCostSrv->IsEmpty())
        module.TbCostSrv->Locate(QStringLiteral("ID_Service"), service);
    if (!costLnk.isNull() && hasRows(module.TbCostLnk))
        module.TbCostLnk->Locate(QStringLiteral("ID_CostLnk"), costLnk);
}

bool EstimatePage::runEngine(
    const std::function<void(estimate::EstimateEngine&, estimate::Key)>& command)
{
    // The keys are read before the command runs, so they still point at the user's rows even if
    // the engine empties or reorders the datasets.
    const QVariant service = valueOf(dm4().TbCostSrv, "ID_Service");
    const QVariant costLnk = valueOf(dm4().TbCostLnk, "ID_CostLnk");
    bool ran = false;
    try {
        // The editor passes the agreement as an int, and it is handed to the command as
        // estimate::Key.
        ran = m_editor.RunEstimateCommand(
            [&](estimate::EstimateEngine& engine, int agreement) { command(engine, agreement); });
    } catch (...) {
        // On failure the cursor restore is attempted inside whileFailing and the original
        // exception is rethrown, so the caller sees the engine's error rather than one from the
        // restore.
        whileFailing("returning to the estimate's row", [&] { reselect(service, costLnk); });
        throw;
    }
    reselect(service, costLnk);
    return ran;
}

// --- plot warnings ---------------------------------------------------------------------------

// Asks to create a plot when the agreement has none, or to change it when
// its area is 0; false when the user cancelled the command.
bool EstimatePage::plotWarnings(bool fromCatalogue)
{
    // Dereferences DM1 without a check; callers reach here only after the editor's SaveFirst.
    TDM1& dm1 = *DM1();
    Dialogs& dialogs = Dialogs::current();
    QString text;
    QAction* run = nullptr;
    const QList<QAction*> plotCommands = m_editor.PopupObject->actions();
    // Looks up the editor's plot popup commands by object name. If none matches, it falls back to
    // position 0 for MenuItem1 and 1 for any other name; value() returns nullptr if the menu is
    // shorter.
    auto plotCommand = [&](const char* name) -> QAction* {
        for (QAction* a : plotCommands)
            if (a->objectName() == QLatin1String(name))
                return a;
        return plotCommands.value(QString::fromLatin1(name) == QLatin1String("MenuItem1") ? 0 : 1);
    };
    // Only the first problem found is reported: a missing plot takes precedence over a zero area.
    if (!hasRows(dm1.TbAgrObject)) {
        text = QStringLiteral("Внимание, не создан земельный участок который необходим для "
                              "корректного расчёта сметы !\r\nСоздать земельный участок");
        // From the template path the sentence ends with " ?"; from the catalogue path it does not.
        // The buttons are the same in both.
        if (!fromCatalogue)
            text += QStringLiteral(" ?");
        run = plotCommand("MenuItem1");
    } else if (agreementRecord().FieldByName(QStringLiteral("Area")).AsFloat() == 0) {
        text = QStringLiteral("Внимание, площадь земельного участка равна 0 !\r\nИзменить "
                              "параметры земельного участка ?");
        run = plotCommand("MenuItem2");
    } else {
        return true;
    }
    // Yes runs the plot command and No skips it; both let the estimate command go on. Only Cancel
    // stops it.
    const int answer = dialogs.messageDlg(text, MsgType::Warning, mbYes | mbNo | mbCancel);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes && run)
        run->trigger();
    return true;
}

// --- sections from a template --------------------------------------------------------------

void EstimatePage::nTemplateClick()
{
    // The agreement must be saved and the plot questions answered before the template list opens.
    // A cancel at any step leaves the estimate unchanged.
    if (!m_editor.SaveFirst() || !plotWarnings(false))
        return;
    if (pickFromList(QStringLiteral("TListSrv")))
        AppendTemplateSections();
}

void EstimatePage::AppendTemplateSections()
{
    TDM4& module = dm4();
    // Holds the lines of the template picked in the TListSrv form; the list form is assumed to
    // have positioned the template.
    Dataset& lines = *module.TbListServiceLnk;
    if (!lines.Active())
        lines.Open();
    // The template's lines first, so that adding rows moves nothing they read.
    struct Line
    {
        QVariant number, service, serviceList, serviceType, name, note;
    };
    QList<Line> template_;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        auto v = [&](const char* f) { return lines.FieldByName(QString::fromLatin1(f)).Value(); };
        template_.append({v("Number"), v("ID_Service"), v("ID_ServiceList"), v("ID_ServiceType"),
                          v("Name"), v("Note")});
    }
    Connection& connection = DM1()->connection();
    for (const Line& line : template_) {
        // A line is a duplicate when the agreement already has a section with the same service and
        // service list. The section's number and name are not compared.
        const bool present =
            !connection
                 .scalar(QStringLiteral("Select ID_CostLnk From CostLnk Where ID_Agreement = ? "
                                        "And ID_Service = ? And ID_ServiceList = ?"),
                         {agreementKey(), line.service, line.serviceList})
                 .isNull();
        // Only an explicit No adds the duplicate. Yes, or any other answer, skips it.
        if (present && Dialogs::current().messageDlg(
                           QStringLiteral("В смете уже присутствует пункт - ") +
                               line.name.toString() + QStringLiteral(", пропустить ?"),
                           MsgType::Confirmation, mbYes | mbNo) != mrNo)
            continue;
        // Makes the line's collection current, creating it if needed, so the appended section
        // lands under it.
        AddEstimateService(line.service.toInt());
        Dataset& sections = *module.TbCostLnk;
        sections.Append();
        sections.FieldByName(QStringLiteral("Number")).setValue(line.number);
        sections.FieldByName(QStringLiteral("ID_Service")).setValue(line.service);
        sections.FieldByName(QStringLiteral("ID_ServiceList")).setValue(line.serviceList);
        sections.FieldByName(QStringLiteral("ID_ServiceType")).setValue(line.serviceType);
        sections.FieldByName(QStringLiteral("Name")).setValue(line.name);
        sections.FieldByName(QStringLiteral("Note")).setValue(line.note);
        sections.Post();
    }
    // If the last collection touched has no sections, nothing was added there, and the engine,
    // parameter dialog and preview are skipped.
    if (!sectionsInCurrentCollection())
        return;
    runEngine([](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.EnsureEstimateParameters(agreement);
    });
    // Runs the saving path, so the user edits the new sections' parameters and the estimate is
    // recalculated before the preview.
    nEditParamClick();
    m_editor.nPreViewClick();
}

void EstimatePage::AddEstimateService(int ServiceId)
{
    // Leaves TbCostSrv positioned on the collection for ServiceId, adding a row when the agreement
    // has none for it.
    Dataset& collections = *dm4().TbCostSrv;
    if (!collections.Active())
        collections.Open();
    // Checks the current row first to avoid a Locate when the cursor is already on the collection,
    // as it is when several sections of one collection are added in a row.
    if (hasRows(&collections) &&
        collections.FieldByName(QStringLiteral("ID_Service")).AsInteger() == ServiceId)
        return;
    if (collections.Locate(QStringLiteral("ID_Service"), ServiceId))
        return;
    // A service id that is not in Service gives a null name; the collection is still added.
    const QVariant name = DM1()->connection().scalar(
        QStringLiteral("Select Name From Service Where ID_Service = ?"), {ServiceId});
    collections.Append();
    collections.FieldByName(QStringLiteral("ID_Service")).setAsInteger(ServiceId);
    collections.FieldByName(QStringLiteral("Name")).setValue(name);
    collections.Post();
    // Post may leave the cursor elsewhere, so the new row is located again to make it current for
    // the section append.
    collections.Locate(QStringLiteral("ID_Service"), ServiceId);
}

// --- a section from the catalogue ----------------------------------------------------------

void EstimatePage::nCostAppendClick()
{
    if (!m_editor.SaveFirst() || !plotWarnings(true))
        return;
    TDM4& module = dm4();
    // m_picked holds the last choice made at each drill-down level. Clearing it at the start of a
    // command means each list opens at its own first position, not where the previous command left
    // it.
    for (QVariant& picked : m_picked)
        picked.clear();
    bool appended = false;
    // Two nested pickers: cancelling the list of service lists returns to the service list, and
    // cancelling that ends the command. A drill-down that appends nothing shows the list of
    // service lists again.
    while (!appended && pickFromList(QStringLiteral("TListService"))) {
        const int service = valueOf(module.TbService, "ID_Service").toInt();
        while (!appended && pickFromList(QStringLiteral("TListServiceLst")))
            appended =
                drillDown(service, valueOf(module.TbServiceLst, "ID_ServiceList").toInt(), 1);
    }
    if (!appended || !sectionsInCurrentCollection())
        return;
    // Unlike the template path, the plot values are filled in and the estimate is rebuilt at once,
    // with no parameter dialog.
    runEngine([](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.EnsureEstimateParameters(agreement);
        engine.FillParametersFromPlots(agreement);
        engine.RebuildEstimate(agreement);
    });
}

// The sub-sections of `parent` at one level: a key without children is
// appended; otherwise its list is shown until a pick that leads to an
// appended section (true) or until it is cancelled (false, back one level).
bool EstimatePage::drillDown(int service, int parent, int level)
{
    // The recursion starts at level 1 from nCostAppendClick. A pick at level 4 is appended
    // directly, so m_picked needs indices 1 to 4 and the clearing loop stops below 5.
    TDM4& module = dm4();
    Connection& connection = DM1()->connection();
    // The first matching child row, if any, is enough: a parent with no child rows in ServiceList
    // is a leaf and is appended itself.
    const bool hasChildren =
        !connection
             .scalar(
                 QStringLiteral("Select ID_ServiceList From ServiceList Where ID_ServiceLnk = ?"),
                 {parent})
             .isNull();
    if (!hasChildren) {
        AppendCatalogueSection(service, parent);
        return true;
    }
    Dataset& children = *module.TbServiceLnk;
    bool appended = false;
    for (;;) {
        // The children dataset is shared by every level, so it is reopened with this level's
        // parent on each pass; a deeper call has reused it in between.
        children.Close();
        children.setParamValue(QStringLiteral("idServiceList"), parent);
        children.Open();
        // Puts the cursor back on this level's previous pick, so returning from a cancelled deeper
        // list shows the row the user came from.
        if (!m_picked[level].isNull())
            children.Locate(QStringLiteral("ID_ServiceList"), m_picked[level]);
        // Cancel ends this level. At levels below 4 appended is still false here, so the caller
        // shows its own list again. At level 4 it is true once any pick was appended.
        if (!pickFromList(QStringLiteral("TListServiceLnk")))
            return appended;
        const QVariant child = valueOf(&children, "ID_ServiceList");
        m_picked[level] = child;
        // A new pick at this level makes the remembered picks below it stale.
        for (int deeper = level + 1; deeper < 5; ++deeper)
            m_picked[deeper].clear();
        if (level >= 4) {
            // The deepest level offered: each pick is appended and the list comes back.
            AppendCatalogueSection(service, child.toInt());
            appended = true;
            continue;
        }
        // A true result from below ends every level up to nCostAppendClick. A false result shows
        // this level's list again.
        if (drillDown(service, child.toInt(), level + 1))
            return true;
    }
}

void EstimatePage::AppendCatalogueSection(int serviceId, int sectionKey)
{
    // The section's type and name are copied from the catalogue row. An unknown key gives a
    // section with null type and name.
    QSqlQuery picked = DM1()->connection().query(
        QStringLiteral("Select ID_ServiceType, Name From ServiceList Where ID_ServiceList = ?"),
        {sectionKey});
    const bool found = picked.next();
    const QVariant type = found ? picked.value(0) : QVariant();
    const QVariant name = found ? picked.value(1) : QVariant();
    AddEstimateService(serviceId);
    Dataset& sections = *dm4().TbCostLnk;
    sections.Append();
    sections.FieldByName(QStringLiteral("ID_Service")).setAsInteger(serviceId);
    sections.FieldByName(QStringLiteral("ID_ServiceList")).setAsInteger(sectionKey);
    sections.FieldByName(QStringLiteral("ID_ServiceType")).setValue(type);
    sections.FieldByName(QStringLiteral("Name")).setValue(name);
    sections.Post();
    // Rebuilds the tree only when the parameter editor form already exists and is showing; the
    // EditParam() call is not made otherwise, so no form is created here.
    if (FormRegistry::exists<TEditParam>() && EditParam().isVisible())
        EditParam().BuildSectionTree(serviceId, currentCostLnk());
}

// --- delete, mark ----------------------------------------------------------------------------

void EstimatePage::nCostDeleteClick()
{
    // Deletes the current section only; an empty or closed section list is ignored.
    if (sectionsInCurrentCollection())
        dm4().TbCostLnk->Delete();
}

void EstimatePage::N26Click()
{
    // Deletes the current collection row after an OK; whether its sections go with it depends on
    // the dataset and database.
    if (!hasRows(dm4().TbCostSrv))
        return;
    if (Dialogs::current().messageDlg(QStringLiteral("Бажаєте видалити розділи кошторису ?"),
                                      MsgType::Confirmation, mbOK | mbCancel) == mrOk)
        dm4().TbCostSrv->Delete();
}

void EstimatePage::toggleMark(Dataset& rows)
{
    if (!hasRows(&rows))
        return;
    rows.Edit();
    Field& mark = rows.FieldByName(QStringLiteral("fActive"));
    // A null mark counts as unmarked, so the first toggle sets it. Unmarked turns to marked and
    // marked to unmarked.
    mark.setAsBoolean(mark.IsNull() || !mark.AsBoolean());
    // On row 3 of 5 the cursor moves on to row 4, so repeated Ctrl+M marks a run of rows. On the
    // last row the change is posted and the cursor stays.
    if (rows.RecNo() < rows.RecordCount())
        rows.Next(); // stores the change
    else
        rows.Post();
}

void EstimatePage::N8Click()
{
    toggleMark(*dm4().TbCostLnk);
}

void EstimatePage::N9Click()
{
    toggleMark(*dm4().TbCostSrv);
}

// --- parameters and calculation --------------------------------------------------------------

void EstimatePage::nEditParamClick()
{
    editParameters(true);
}

void EstimatePage::DBGridCostLnkDblClick()
{
    editParameters(false);
}

// With guarded true the agreement is saved first and cursors are restored after each engine step.
// With guarded false, from the parameter grid, the save is skipped and the recalculation runs
// without a restore.
void EstimatePage::editParameters(bool guarded)
{
    if (guarded && !m_editor.SaveFirst())
        return;
    // Keys are taken before the engine step so the same rows can be found again after both engine
    // runs.
    const QVariant service = valueOf(dm4().TbCostSrv, "ID_Service");
    const QVariant costLnk = valueOf(dm4().TbCostLnk, "ID_CostLnk");
    runEngine([](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.FillParametersFromPlots(agreement);
    });
    if (guarded)
        reselect(service, costLnk);
    // The modal dialog edits the parameters filled in from the plots; its values then feed the
    // recalculation.
    EditParam().ShowModal();
    const auto recalculate = [](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.FillEstimateValues(agreement);
        engine.CalculateEstimate(agreement);
    };
    if (!guarded) {
        m_editor.RunEstimateCommand([&](estimate::EstimateEngine& engine, int agreement) {
            recalculate(engine, agreement);
        });
        return;
    }
    // A failing recalculation still tries to restore the cursors, and the engine's exception is
    // rethrown to the command wrapper.
    try {
        m_editor.RunEstimateCommand([&](estimate::EstimateEngine& engine, int agreement) {
            recalculate(engine, agreement);
        });
    } catch (...) {
        whileFailing("returning to the estimate's row", [&] { reselect(service, costLnk); });
        throw;
    }
    reselect(service, costLnk);
}

void EstimatePage::tbCalcClick()
{
    // Rebuilds the whole estimate for the agreement and keeps the user's rows selected through
    // runEngine.
    runEngine([](estimate::EstimateEngine& engine, estimate::Key agreement) {
        engine.RebuildEstimate(agreement);
    });
}

// --- the estimate as a template --------------------------------------------------------------

void EstimatePage::N16Click()
{
    SaveAsTemplate(false);
}

// Returns false when the user cancels the TNewSrv form. noteIsName writes each section's name into
// the template line's Note instead of the section's own note.
bool EstimatePage::SaveAsTemplate(bool noteIsName)
{
    TDM4& module = dm4();
    Dataset& templates = *module.TbListService;
    if (!templates.Active())
        templates.Open();
    // The template row is appended before the form opens, so the form edits this pending row.
    templates.Append();
    TForm* editor = FormRegistry::byName(QStringLiteral("TNewSrv"));
    if (!editor) {
        templates.Cancel();
        throw AppError(QStringLiteral("Форма \"TNewSrv\" недоступна."));
    }
    editor->Hint = QStringLiteral("New");
    editor->ShowModal();
    if (editor->Hint != QLatin1String("Ok")) {
        // The form may already have posted or cancelled the row; Cancel is called only while the
        // row is still being edited.
        if (templates.State() != DatasetState::Browse)
            templates.Cancel();
        return false;
    }
    // Posts the template row if the form left it in edit, so the lines below attach to a saved
    // template.
    templates.CheckBrowseMode();
    Dataset& lines = *module.TbListServiceLnk;
    if (!lines.Active())
        lines.Open();
    // Sections are joined to their collection so they come out in collection order first, then in
    // section order. Ids break ties between equal numbers.
    QSqlQuery sections = DM1()->connection().query(
        QStringLiteral("Select L.Number, L.ID_Service, L.ID_ServiceList, L.ID_ServiceType, L.Name, "
                       "%1 From CostLnk L, CostSrv S Where S.ID_Agreement = ? And "
                       "L.ID_Agreement = S.ID_Agreement And L.ID_Service = S.ID_Service "
                       "Order By S.Number, S.ID_CostSrv, L.Number, L.ID_CostLnk")
            .arg(noteIsName ? QStringLiteral("L.Name") : QStringLiteral("L.Note")),
        {agreementKey()});
    // All rows are read before any line is appended, so appending does not disturb the open query.
    QList<QVariantList> rows;
    while (sections.next())
        rows.append({sections.value(0), sections.value(1), sections.value(2), sections.value(3),
                     sections.value(4), sections.value(5)});
    for (const QVariantList& row : rows) {
        lines.Append();
        int at = 0;
        // The field order matches the query's column order, so row.value(at) lines up with each
        // name.
        for (const char* f :
             {"Number", "ID_Service", "ID_ServiceList", "ID_ServiceType", "Name", "Note"})
            lines.FieldByName(QString::fromLatin1(f)).setValue(row.value(at++));
        lines.Post();
    }
    return true;
}

// --- the exchange file -----------------------------------------------------------------------

void EstimatePage::nExportClick()
{
    const QString path = Dialogs::current().saveFileName(QStringLiteral("Експорт"),
                                                         QStringLiteral("."), kExchangeFilter);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets ".xml"; a name with any extension is kept as it is.
    const QString file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".xml") : path;
    QVariantMap flags;
    // The exchange module names the agreement's flag columns; their current values travel in the
    // file with the sections.
    for (const QString& flag : estimate::exchange::flagColumns())
        flags.insert(flag, agreementRecord().FieldByName(flag).Value());
    const QVariant key = agreementKey();
    const QByteArray bytes = estimate::exchange::exportEstimate(
        DM1()->connection(), key.isNull() ? -1 : key.toLongLong(), flags);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw AppError(QStringLiteral("Не вдалося записати файл \"%1\".").arg(file));
}

void EstimatePage::nImportClick()
{
    if (!m_editor.SaveFirst())
        return;
    const QString path = Dialogs::current().openFileName(QStringLiteral("Імпорт"),
                                                         QStringLiteral("."), kExchangeFilter);
    // Cancelling the dialog or naming a file that does not exist ends the command without a
    // message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не вдалося відкрити файл \"%1\".").arg(path));
    // Parsing happens before the progress window opens, so a malformed file fails without showing
    // it.
    const estimate::exchange::EstimateFile file = estimate::exchange::parseEstimate(in.readAll());
    // The progress window; closing it stops the import after the current section.
    MainRoutines& main = MainRoutines::current();
    // The guard closes the progress window on every exit, including an exception thrown by the
    // import.
    const auto closeProgress = qScopeGuard([&main] { main.CloseProgress(); });
    main.ShowProgress(0, 1);
    const QVariantMap flags = estimate::exchange::importEstimate(
        DM1()->connection(), agreementKey().toLongLong(), file,
        [&main](int done, int total) { return main.ShowProgress(done, total); });
    // The flags go into the record, which stays in edit until the user saves it.
    Dataset& record = agreementRecord();
    // Edit is entered only when there are flags and the record is browsing. A record already in
    // edit keeps its pending changes and gets the flags on top.
    if (!flags.isEmpty() && record.State() == DatasetState::Browse)
        record.Edit();
    for (auto flag = flags.begin(); flag != flags.end(); ++flag)
        record.FieldByName(flag.key()).setAsBoolean(flag.value().toBool());
    // Null keys skip both Locate calls: the collections are only reopened and refreshed. The
    // cursor then moves to the last collection.
    reselect(QVariant(), QVariant());
    dm4().TbCostSrv->Last();
}
