// The main window's printing: the Print menu and buttons, the one report
// every document goes through, the variables published before each report,
// the print mark, and the address names of a cadastral number.
#include "shell/FMain.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/FSetup.h"
#include "data/IknAddress.h"
#include "data/VatRate.h"
#include "estimate/EstimateSettings.h"
#include "estimate/EstimateStore.h"
#include "platform/report/DatasetAdapter.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Report.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WorkstationLocale.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "shell/FSelectDate.h"
#include "shell/ReportsList.h"
#include "shell/frxTarnLib.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>

namespace {

// Template file names, each resolved inside ReportPath when printed.
const QString kScore = QStringLiteral("Счёт.fr3");
const QString kAgreementPerson = QStringLiteral("Договор для физических лиц.fr3");
const QString kAgreementFirm = QStringLiteral("Договор для юридических лиц.fr3");
const QString kActPerson = QStringLiteral("Акт сдачи выполненных работ для физических лиц.fr3");
const QString kActFirm = QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3");
const QString kListObjects = QStringLiteral("Список объектов.fr3");
const QString kSetPerson = QStringLiteral("Комплект документов для физических лиц.fr3");
const QString kSetFirm = QStringLiteral("Комплект документов для юридических лиц.fr3");
const QString kTaxBlank = QStringLiteral("Налоговая накладная.fr3");
const QString kCost = QStringLiteral("Смета.fr3");
const QString kTaxRegister = QStringLiteral("Реестр налоговых накладных.fr3");
const QString kPeriodReport = QStringLiteral("Отчёт за период.fr3");
const QString kSelectedList = QStringLiteral("Список отобранных записей.fr3");

// Adds a menu action and sets its object name, so the action can later be found by that name.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// --- the menu and buttons ---------------------------------------------------------

void TMain::buildPrintMenu()
{
    // This single report object serves every document. Its afterPrintReport signal drives the
    // print mark.
    frxReport = new report::Report(this);
    frxReport->setObjectName(QStringLiteral("frxReport"));
    connect(frxReport, &report::Report::afterPrintReport, this, &TMain::frxReportAfterPrintReport);

    mPrint = new QMenu(QStringLiteral("Друк"), this);
    mPrint->setObjectName(QStringLiteral("mPrint"));
    // The Print menu is inserted before the Service menu, so mService must already exist when this
    // runs.
    menuBar()->insertMenu(mService->menuAction(), mPrint);
    // The Print menu action is registered in RightCommands under its object name.
    RightCommands.insert(QStringLiteral("mPrint"), mPrint->menuAction());

    mOpenReport = menuItem(mPrint, "mOpenReport", QStringLiteral("Відкрити шаблон"));
    mOpenReport->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    mEditReport = menuItem(mPrint, "mEditReport", QStringLiteral("Змінити шаблон"));
    mEditReport->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    N33 = menuItem(mPrint, "N33", QStringLiteral("Створити шаблон"));
    N33->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    mPrint->addSeparator();
    mPrintScore = menuItem(mPrint, "mPrintScore", QStringLiteral("Рахунок"));
    mPrintAgreement = menuItem(mPrint, "mPrintAgreement", QStringLiteral("Договір"));
    mPrintCost = menuItem(mPrint, "mPrintCost", QStringLiteral("Кошторис"));
    mPrintListObjects =
        menuItem(mPrint, "mPrintListObjects", QStringLiteral("Додаток з переліком об'єктів"));
    mPrintAkt = menuItem(mPrint, "mPrintAkt", QStringLiteral("Акт здачі-приймання робіт"));
    mPrint->addSeparator();
    mPrintTaxBlank = menuItem(mPrint, "mPrintTaxBlank", QStringLiteral("Податкова накладна"));
    menuItem(mPrint, "mPrintTaxBlankSel", QStringLiteral("Податкова накладна (печать выбранных)"));
    mPrint->addSeparator();
    mPrintAll =
        menuItem(mPrint, "mPrintAll", QStringLiteral("Комплект документов - 2 екземпляра "));
    // F2 prints the full document set, which printFixed issues in two copies.
    mPrintAll->setShortcut(QKeySequence(Qt::Key_F2));
    mPrint->addSeparator();
    menuItem(mPrint, "mReportScores",
             QStringLiteral("Звіту про кількість наданих та оплачених рахунків"));
    menuItem(mPrint, "mReportIncome", QStringLiteral("Звіту про надходження коштів"));
    menuItem(mPrint, "mReportTaxBlanks", QStringLiteral("Реєстру виданих податкових накладних"));
    mPrint->addSeparator();

    connect(mOpenReport, &QAction::triggered, this, &TMain::mOpenReportClick);
    connect(mEditReport, &QAction::triggered, this, &TMain::mEditReportClick);
    connect(N33, &QAction::triggered, this, &TMain::N33Click);
    connect(mPrintScore, &QAction::triggered, this, &TMain::mPrintScoreClick);
    connect(mPrintAgreement, &QAction::triggered, this, &TMain::mPrintAgreementClick);
    connect(mPrintCost, &QAction::triggered, this, &TMain::mPrintCostClick);
    connect(mPrintListObjects, &QAction::triggered, this, &TMain::mPrintListObjectsClick);
    connect(mPrintAkt, &QAction::triggered, this, &TMain::mPrintAktClick);
    connect(mPrintTaxBlank, &QAction::triggered, this, &TMain::mPrintTaxBlankClick);
    connect(mPrintAll, &QAction::triggered, this, &TMain::mPrintAllClick);
}

void TMain::buildPrintButtons(QToolBar* tools)
{
    struct Button
    {
        const char* name;
        QString caption;
        QString hint;
        void (TMain::*handler)();
    };
    const QList<Button> buttons = {
        {"sbPrintScore", QStringLiteral("Рахунок"), QStringLiteral("Друк рахунку"),
         &TMain::mPrintScoreClick},
        {"sbPrintAgreement", QStringLiteral("Договір"),
         QStringLiteral("Друк договору на створення (передачу) технічної документації"),
         &TMain::mPrintAgreementClick},
        {"sbPrintListObjects", QStringLiteral("Об'єкти"),
         QStringLiteral("Друк додатку з переліком об'єктів"), &TMain::mPrintListObjectsClick},
        {"sbPrintAkt", QStringLiteral("Акт"), QStringLiteral("Друк акту здічі приймання робіт"),
         &TMain::mPrintAktClick},
    };
    tools->addSeparator();
    for (const Button& button : buttons) {
        // Each button takes the action that command() returns for its name. It sets that action's
        // text and tip and connects it to the same handler as the matching menu item.
        QAction* action = command(QString::fromLatin1(button.name));
        action->setText(button.caption);
        action->setToolTip(button.hint);
        connect(action, &QAction::triggered, this, button.handler);
        tools->addAction(action);
    }
    // These two buttons open the period reports, each of which asks for a period first.
    SpeedButton1 =
        tools->addAction(QStringLiteral("Звіт за період"), this, &TMain::SpeedButton1Click);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Звіт про кількість наданих та оплачених рахунків"));
    SpeedButton2 = tools->addAction(QStringLiteral("Реєстр ПН"), this, &TMain::SpeedButton2Click);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Реєстр отриманих та виданих податкових накладних"));
}

// The report reads the data modules through their report datasets and calls
// the program's functions; both exist once the modules are created.
void TMain::bindReport()
{
    TDM1* dm1 = DM1();
    // Without DM1 nothing is bound. DM4's datasets are added only when DM4 exists.
    if (!dm1)
        return;
    QList<QPair<QString, Dataset*>> datasets = dm1->ReportDatasets();
    if (const TDM4* dm4 = DM4())
        datasets += dm4->ReportDatasets();
    for (const auto& [name, dataset] : std::as_const(datasets))
        frxReport->addDataset(std::make_shared<report::DatasetAdapter>(name, dataset));
    // The function library is created only once per window and is linked to DM1, to the report's
    // own expression evaluation and to SeekIKN.
    if (!m_tarnLib) {
        TarnLinks links;
        links.dm1 = dm1;
        links.evaluate = [this](const QString& expression) {
            return frxReport->evaluate(expression);
        };
        links.seekIKN = [this](const QString& ikn) { SeekIKN(ikn, true); };
        // m_tarnLib is set here, so later calls skip this block.
        m_tarnLib = TfrxTarnLib::Create(frxReport->functions(), std::move(links));
    }
}

// Returns an evaluator for estimate formulas backed by one shared scope over frxReport. The scope
// is created on the first call.
std::function<QVariant(const QString&)> TMain::EstimateFormulas()
{
    if (!m_formulaScope) {
        TarnLinks links;
        links.dm1 = DM1();
        links.seekIKN = [this](const QString& ikn) { SeekIKN(ikn, true); };
        m_formulaScope = std::make_shared<TarnFormulaScope>(*frxReport, std::move(links));
    }
    // The returned function holds its own shared_ptr to the scope, so it stays usable for as long
    // as the caller keeps it.
    return [scope = m_formulaScope](const QString& formula) { return scope->evaluate(formula); };
}

void TMain::readReportsList()
{
    // The list file is read from StartPath, and its items are appended after the fixed Print
    // items.
    const auto entries = ReportsList::read(QDir(StartPath).filePath(ReportsList::fileName()));
    for (const ReportsListItem& entry : entries)
        addReportsListItem(entry);
}

void TMain::addReportsListItem(const ReportsListItem& entry)
{
    // A caption of "-" adds a separator instead of an item.
    if (entry.caption == QLatin1String("-")) {
        mPrint->addSeparator();
        return;
    }
    QAction* item = mPrint->addAction(entry.caption);
    // mPrintClick reads the document back from the status tip.
    item->setStatusTip(entry.document); // the item's Hint
    // The shortcut text is parsed in portable form; an empty text gives no shortcut.
    item->setShortcut(QKeySequence::fromString(entry.shortcut, QKeySequence::PortableText));
    connect(item, &QAction::triggered, this, [this, item] { mPrintClick(item); });
}

// --- opening templates --------------------------------------------------------------

void TMain::OpenReportTemplate(const QString& fileName, int mode)
{
    // Mode 0 shows a template, mode 1 designs it, and mode 2 designs a new, empty report. Only
    // modes 0 and 1 need an existing file.
    if (mode <= 1 && !QFileInfo::exists(fileName)) {
        Dialogs::current().showMessage(QStringLiteral("Не знайдено файл з шаблоном документу - ") +
                                       fileName);
        return;
    }
    // Variables are published before any load, so the report reads the current agreement, setup
    // and address names.
    SetReportVariables();
    // The type is the last three letters in upper case; "a.fr3" gives "FR3". An .fp3 file holds
    // prepared pages and is previewed in both mode 0 and mode 1. Any other ending does nothing
    // after the variables are set.
    const QString type = fileName.right(3).toUpper();
    if (mode == 2) {
        frxReport->clear();
        report::designReport(*frxReport, this);
    } else if ((mode == 0 || mode == 1) && type == QLatin1String("FP3")) {
        frxReport->clear();
        frxReport->loadPreparedPages(fileName);
        frxReport->setFileName(fileName);
        frxReport->showPreparedReport(this);
    } else if (mode == 0 && type == QLatin1String("FR3")) {
        frxReport->loadFromFile(fileName);
        frxReport->showReport(this);
    } else if (mode == 1 && type == QLatin1String("FR3")) {
        frxReport->loadFromFile(fileName);
        report::designReport(*frxReport, this);
    }
}

void TMain::mOpenReportClick()
{
    openChosenTemplate(0);
}

void TMain::mEditReportClick()
{
    openChosenTemplate(1);
}

// The two template commands ask for a file of the report folder first.
void TMain::openChosenTemplate(int mode)
{
    // A template opened by hand never marks the agreement as printed.
    MarkPrinted = false;
    const QString file =
        Dialogs::current().openFileName(QStringLiteral("Відкрити"), ReportPath, ReportFileFilter());
    // An empty name means the dialog was cancelled, and nothing opens.
    if (!file.isEmpty())
        OpenReportTemplate(file, mode);
}

void TMain::N33Click()
{
    MarkPrinted = false;
    OpenReportTemplate(QString(), 2);
}

// An item of "reports.lst": a template file of the report folder, or a path.
// Only the ending is compared without letter case; the file is opened as
// written, since file names here are case-sensitive.
void TMain::mPrintClick(QAction* item)
{
    QString document = item->statusTip();
    const qsizetype at = document.toLower().indexOf(QLatin1String("fr3"));
    // Only names that end in fr3 are opened; "Смета.fr3" passes and "a.fp3" is ignored.
    if (at < 0 || at != document.size() - 3)
        return;
    // A name that holds any slash is taken as a path, with backslashes turned into slashes:
    // "C:\rep\a.fr3" becomes "C:/rep/a.fr3". A bare name is joined to ReportPath.
    if (document.contains(u'\\') || document.contains(u'/'))
        document.replace(u'\\', u'/');
    else
        document = QDir(ReportPath).filePath(document);
    OpenReportTemplate(document, 0);
}

// --- fixed documents -----------------------------------------------------------------

// Loading clears the report first, so a missing template previews an empty
// report; the copies go back to one however the preview ends.
void TMain::printFixed(const QString& fileName, int copies, bool mark)
{
    SetReportVariables();
    // The mark flag is set before the report runs, since frxReportAfterPrintReport reads it after
    // printing.
    MarkPrinted = mark;
    frxReport->loadFromFile(QDir(ReportPath).filePath(fileName));
    frxReport->setCopies(copies);
    // The guard puts the copies back to 1 when printFixed returns, whatever the preview did.
    const auto oneCopy = qScopeGuard([this] { frxReport->setCopies(1); });
    frxReport->showReport(this);
}

QString TMain::byCustomerKind(const QString& person, const QString& firm) const
{
    // The firm template is chosen when DM1 reports the current customer as a firm, and the person
    // template otherwise.
    return DM1()->CurrentCustomerIsFirm() ? firm : person;
}

void TMain::mPrintScoreClick()
{
    printFixed(kScore, 1, true);
}

void TMain::mPrintAgreementClick()
{
    printFixed(byCustomerKind(kAgreementPerson, kAgreementFirm), 1, true);
}

void TMain::mPrintCostClick()
{
    MarkPrinted = true;
    // The estimate goes through OpenReportTemplate in mode 0. A missing template therefore gives a
    // message instead of an empty preview, and the copy count is not set here.
    OpenReportTemplate(QDir(ReportPath).filePath(kCost), 0);
}

void TMain::mPrintListObjectsClick()
{
    printFixed(kListObjects, 1, true);
}

void TMain::mPrintAktClick()
{
    // The act is printed in two copies and marks the agreement.
    printFixed(byCustomerKind(kActPerson, kActFirm), 2, true);
}

void TMain::mPrintTaxBlankClick()
{
    // The tax invoice is the one fixed document that does not mark the agreement as printed.
    printFixed(kTaxBlank, 1, false);
}

void TMain::mPrintAllClick()
{
    printFixed(byCustomerKind(kSetPerson, kSetFirm), 2, true);
}

void TMain::PrintSelectedList()
{
    frxReport->loadFromFile(QDir(ReportPath).filePath(kSelectedList));
    frxReport->showReport(this);
}

// --- period reports ------------------------------------------------------------------

bool TMain::askPeriod(QDate first, QDate last, QDate& from, QDate& to)
{
    // Both calendars open on the given bounds. Only the dialog's Hint "Ok" accepts the chosen
    // dates into from and to.
    TSelectDate& dialog = SelectDate();
    dialog.MonthCalendar1->setSelectedDate(first);
    dialog.MonthCalendar2->setSelectedDate(last);
    dialog.ShowModal();
    if (dialog.Hint != QLatin1String("Ok"))
        return false;
    from = dialog.MonthCalendar1->selectedDate();
    to = dialog.MonthCalendar2->selectedDate();
    return true;
}

// QbSelect holds the report's rows only while the report runs.
void TMain::showPeriodReport(const QString& fileName, const QDate& from, const QDate& to,
                             bool agreements)
{
    // The guard is set before QbSelect is filled, so it closes again even if opening or showing
    // the report fails.
    const auto closeSelection = qScopeGuard([] { DM1()->QbSelect->Close(); });
    if (agreements)
        DM1()->OpenPeriodAgreements(from, to);
    else
        DM1()->OpenTaxInvoiceRegister(from, to);
    SetReportVariables();
    MarkPrinted = false;
    frxReport->loadFromFile(QDir(ReportPath).filePath(fileName));
    frxReport->setCopies(1);
    // Both reports print the period they cover.
    const QString format = WorkstationLocale::current().shortDateFormat;
    // Each date is written in the workstation's short date format and placed between single
    // quotes.
    frxReport->setVariable(QStringLiteral("DateFrom"), u'\'' + from.toString(format) + u'\'');
    frxReport->setVariable(QStringLiteral("DateTo"), u'\'' + to.toString(format) + u'\'');
    frxReport->showReport(this);
}

void TMain::SpeedButton1Click()
{
    const QDate today = QDate::currentDate();
    // The default period is the current month: its first day to the day before the next month's
    // first. In a leap-year February that runs from the 1st to the 29th.
    const QDate first(today.year(), today.month(), 1);
    QDate from, to;
    if (!askPeriod(first, first.addMonths(1).addDays(-1), from, to))
        return;
    TDM1& dm1 = *DM1();
    // TsAgrObject is closed and reopened before the period report runs.
    dm1.TsAgrObject->Close();
    dm1.TsAgrObject->Open();
    showPeriodReport(kPeriodReport, from, to, true);
}

void TMain::SpeedButton2Click()
{
    const Dataset* taxes = DM1()->QbTaxBlank;
    // The register's month comes from DatePrint of the current tax invoice. A closed list, a
    // missing field or an invalid date falls back to today.
    const Field* printed =
        taxes->Active() ? taxes->FindField(QStringLiteral("DatePrint")) : nullptr;
    QDate day = printed ? printed->AsDateTime().date() : QDate();
    if (!day.isValid())
        day = QDate::currentDate();
    const QDate first(day.year(), day.month(), 1);
    QDate from, to;
    if (!askPeriod(first, first.addMonths(1).addDays(-1), from, to))
        return;
    showPeriodReport(kTaxRegister, from, to, false);
}

// --- report variables ----------------------------------------------------------------

void TMain::SetReportVariable(const QString& name, const QVariant& value)
{
    // Every published value is stored in the report's script variables under its name.
    frxReport->scriptVariables().set(name, value);
}

// Walks the agreement list to each selected row in turn; it stays on the last.
QString TMain::selectedAgreements()
{
    Dataset* list = DM1()->QbAgreement;
    // A closed or empty list gives empty text.
    if (!list->Active() || list->IsEmpty())
        return {};
    const QString key = QStringLiteral("ID_Agreement");
    const QVariantList selected = DBGridAgreement->selectedKeys();
    // With no grid selection, only the current agreement's key is returned.
    if (selected.isEmpty())
        return list->FieldByName(key).AsString();
    QStringList keys;
    // Selected keys that Locate cannot find are skipped; selecting 5 and 9 gives "5, 9".
    for (const QVariant& id : selected)
        if (list->Locate(key, id))
            keys.append(list->FieldByName(key).AsString());
    return keys.join(QStringLiteral(", "));
}

void TMain::SetReportVariables()
{
    TSetup& setup = Setup();
    // The setup's LoadOrSave(1) runs before any of its fields are read below.
    setup.LoadOrSave(1);
    SetReportVariable(QStringLiteral("StartPath"), StartPath);
    SetReportVariable(QStringLiteral("WorkPath"), WorkPath);
    SetReportVariable(QStringLiteral("ReportPath"), ReportPath);
    SetReportVariable(QStringLiteral("NamePlace"), setup.edNamePlace->text());
    SetReportVariable(QStringLiteral("TeminBefore"), setup.edTeminBefore->text());
    SetReportVariable(QStringLiteral("TeminAfter"), setup.edTeminAfter->text());
    // Each percent goes through DM1's AppliedPercent with a flag name, a switch and a text. VAT
    // uses the VAT payer switch, with the VAT percent written in Delphi float form.
    SetReportVariable(QStringLiteral("PercentNDS"),
                      DM1()->AppliedPercent(QStringLiteral("fPDV"), VatRate::payer(),
                                            DelphiFormat::floatToStr(VatRate::percent())));
    SetReportVariable(QStringLiteral("PercentEDP"),
                      DM1()->AppliedPercent(QStringLiteral("fEDP"), setup.cbEDP->isChecked(),
                                            setup.edEDP->currentText()));
    SetReportVariable(QStringLiteral("PercentExpertise"),
                      DM1()->AppliedPercent(QStringLiteral("fExpert"),
                                            setup.cbExpertise->isChecked(),
                                            setup.edExpertisePercent->currentText()));
    // The minimum expertise sum uses the same fExpert flag and switch as the expertise percent,
    // with the minimum sum's text in place of the percent.
    SetReportVariable(QStringLiteral("MinSumExpertise"),
                      DM1()->AppliedPercent(QStringLiteral("fExpert"),
                                            setup.cbExpertise->isChecked(),
                                            setup.edExpertiseMinSum->currentText()));
    // The estimate totals are published before SelAgreements and the address names.
    setEstimateVariables();
    SetReportVariable(QStringLiteral("SelAgreements"), selectedAgreements());
    const Dataset* plots = DM1()->TbAgrObject;
    const Field* ikn =
        plots->Active() && !plots->IsEmpty() ? plots->FindField(QStringLiteral("IKN")) : nullptr;
    // The current plot's IKN publishes the Name_* address variables; with no plot, an empty IKN is
    // sought.
    SeekIKN(ikn ? ikn->AsString() : QString(), true);
}

// The parts of the current agreement's estimate total, so that an estimate
// or an invoice prints every one of them and its lines add up: the
// collections, state expertise, single tax, VAT and the whole, as the
// calculation stored them, whatever the settings say today.
void TMain::setEstimateVariables()
{
    const Dataset* list = DM1()->QbAgreement;
    const Field* key = list->Active() && !list->IsEmpty()
                           ? list->FindField(QStringLiteral("ID_Agreement"))
                           : nullptr;
    // Without a current agreement, every estimate variable is published from zero and a default
    // Totals.
    estimate::rules::Totals parts;
    double works = 0;
    if (key && key->AsInteger() > 0) {
        estimate::EstimateStore store(DM1()->connection());
        // The works total comes from the stored collections. The other parts come from
        // estimateParts, given the store and the settings read from the registry.
        works = store.collectionsTotal(key->AsInteger());
        parts = estimate::estimateParts(store, key->AsInteger(),
                                        estimate::EstimateSettings::fromRegistry());
    }
    SetReportVariable(QStringLiteral("EstimateWorks"), works);
    SetReportVariable(QStringLiteral("EstimateExpertise"), parts.expertise);
    SetReportVariable(QStringLiteral("EstimateSingleTax"), parts.singleTax);
    SetReportVariable(QStringLiteral("EstimateVAT"), parts.vat);
    SetReportVariable(QStringLiteral("EstimateTotal"), parts.total);
}

// --- after a print --------------------------------------------------------------------

void TMain::frxReportAfterPrintReport()
{
    // The agreement is marked, under the report's file name, only when the command that printed
    // set MarkPrinted.
    if (MarkPrinted)
        DM1()->MarkAgreementPrinted(frxReport->fileName());
}

// --- shared routines -----------------------------------------------------------------

QString TMain::SeekIKN(const QString& IKN, bool SetVariables)
{
    const IknAddress found = SeekIknAddress(DM1()->dm2(), IKN);
    // When the names are published, they first pass through ReportAddressNames. The Seek* fields
    // keep the same names that are published.
    const IknAddress kept = SetVariables ? ReportAddressNames(found) : found;
    SeekArea = kept.area;
    SeekRegion = kept.region;
    SeekAdvice = kept.advice;
    SeekPlace = kept.place;
    if (SetVariables) {
        SetReportVariable(QStringLiteral("Name_Area"), SeekArea);
        SetReportVariable(QStringLiteral("Name_Region"), SeekRegion);
        SetReportVariable(QStringLiteral("Name_Advice"), SeekAdvice);
        SetReportVariable(QStringLiteral("Name_Place"), SeekPlace);
    }
    // The result of the raw lookup is returned, whether or not the names were adjusted.
    return found.result;
}
