// The main window's import menu and its three imports, and the selection
// command. Each import shows the progress window, writes one unit (a row, a
// legacy agreement, an estimate of the file) at a time through the data
// modules, and stops after the unit in hand when the user closes the window.
#include "shell/FMain.h"

#include "data/CostFileImport.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "data/Data4.h"
#include "data/ImportUnit.h"
#include "platform/db/DataSource.h"
#include "platform/db/XlsSheet.h"
#include "platform/text/AppError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/FGreed.h"
#include "shell/FSelect.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>

#include <functional>
#include <optional>

namespace {

constexpr int kSheetColumns = 23;
// The columns the rows' rules use; the others are read and not used.
constexpr int kReadColumns = 17;

// The file the user picks, "" when none or when it does not exist.
QString chosenFile(const QString& filter)
{
    const QString file = Dialogs::current()
                             .openFileName(QStringLiteral("Відкрити"), QStringLiteral("."), filter)
                             .trimmed();
    return !file.isEmpty() && QFileInfo::exists(file) ? file : QString();
}

// How often an import lets the windows repaint and take the user's keys.
constexpr qint64 kEventsEveryMs = 250;

// Runs what follows an import on its way out, where nothing may escape: the
// import may be ending with an error, and the server may be gone (the
// journal is read again at its next use).
template <typename Work> void onTheWayOut(const char* what, Work work) noexcept
{
    try {
        work();
    } catch (const std::exception& e) {
        qWarning().noquote() << what << e.what();
    }
}

// The way back to the row a counted file stands on.
std::function<std::function<void()>()> rowPlace(int& row)
{
    return [&row] { return [&row, at = row] { row = at; }; };
}

// The rows end at the first without an invoice number; rows with data
// below it are not read, and the account says so.
void noteRowsBelowTheEnd(ImportRun& run, const XlsSheet& sheet, int last)
{
    int below = 0, lastWithData = 0;
    for (int row = last + 2; row <= sheet.rowCount(); ++row)
        for (int column = 1; column <= kSheetColumns; ++column)
            if (!sheet.text(row, column).trimmed().isEmpty()) {
                ++below;
                lastWithData = row;
                break;
            }
    if (below > 0)
        run.noted(QStringLiteral("рядок %1").arg(last + 1),
                  QStringLiteral("у стовпці 1 немає номера рахунку, тож імпорт закінчено на цьому "
                                 "рядку; рядки нижче не імпортовано, хоч у них є дані (рядків: "
                                 "%1, останній — рядок %2)")
                      .arg(below)
                      .arg(lastWithData));
}

} // namespace

// Runs the units of an import under the progress window: the source writes
// the next unit and names it, `done` tells the bar how far the run is. A
// unit that fails is refused with its reason (nothing of it stays) and the
// run goes on with the next one; a batch the server breaks off is written
// again or ends the run (ImportRun). Between units, a few times a second,
// the units written so far are committed and then, with no transaction
// open, the windows repaint and take the user's keys; a window no longer
// shown stops the run. The run's account is shown at its end.
void TMain::runImport(ImportRun& run, TGreed& greed, int maximum, const QString& format,
                      const ImportRun::Source& source, const std::function<int()>& done)
{
    m_importing = true;
    const auto showLast = qScopeGuard([this] {
        m_importing = false;
        onTheWayOut("showing the journal after an import:", [this] {
            BuildCategoryTree(); // the counts take in what was imported
            showCurrentAgreement();
        });
    });
    const auto close = qScopeGuard([&greed] { greed.close(); });
    greed.show();
    greed.PBar->setMaximum(std::max(maximum, 1));
    greed.PBar->setFormat(format);
    QApplication::processEvents();
    // The windows follow the rows written when they repaint, not row by row.
    std::optional<ViewsHeld> held(std::in_place);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool ended = false; // by the end of the file or a stop of the server's
    while (greed.isVisible()) {
        if (!run.step(source)) {
            // The end of the file: a batch broken off at its commit runs again.
            ended = run.stopped() || run.commit(source);
            if (ended)
                break;
            continue;
        }
        greed.setPosition(done());
        if (sinceEvents.elapsed() >= kEventsEveryMs) {
            run.commit(source);
            ended = run.stopped();
            if (ended)
                break;
            greed.setPosition(done());
            greed.showPosition();
            ViewsHeld::catchUp();
            QApplication::processEvents();
            sinceEvents.restart();
        }
    }
    // The account is read with the run committed and its window closed.
    greed.close();
    // A stop asked for once the file's last unit was written ends nothing.
    if (ended || source.atEnd())
        run.finish();
    else
        run.stopByUser(source);
    held.reset();
    Dialogs::current().messageDlg(run.summary(), MsgType::Information, mbOK);
}

void TMain::buildImportMenu()
{
    mImport = new QMenu(QStringLiteral("Імпорт"), this);
    mImport->setObjectName(QStringLiteral("mImport"));
    menuBar()->insertMenu(mService->menuAction(), mImport);
    RightCommands.insert(QStringLiteral("mImport"), mImport->menuAction());
    // An error ends the command with its message here, not inside Qt's signal code.
    const auto item = [this](const char* name, const QString& caption, void (TMain::*handler)()) {
        QAction* action = mImport->addAction(caption, this, [this, handler] {
            Application::guarded([this, handler] { (this->*handler)(); });
        });
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    MSExcel1 =
        item("MSExcel1", QStringLiteral("Рахунків та угод з MS Excel"), &TMain::MSExcel1Click);
    VORN11 = item("VORN11", QStringLiteral("Даних з програмы VORN 1"), &TMain::VORN11Click);
    VORN12 = item("VORN12", QStringLiteral("Даних з програмы Brask 2"), &TMain::VORN12Click);

    mSelect = new QAction(QStringLiteral("Відбір"), this);
    mSelect->setObjectName(QStringLiteral("mSelect"));
    connect(mSelect, &QAction::triggered, this, &TMain::mSelectClick);
    mService->insertAction(mService->actions().value(0), mSelect);
    mService->insertSeparator(mService->actions().value(1));
    RightCommands.insert(QStringLiteral("mSelect"), mSelect);
}

// Rows from the second down to the first whose first cell is empty.
void TMain::MSExcel1Click()
{
    const QString file = chosenFile(QStringLiteral("База данных MS Excel (*.xls)"));
    TDM1* dm1 = DM1();
    if (file.isEmpty() || !dm1)
        return;
    const std::unique_ptr<XlsSheet> sheet = XlsSheet::open(file);
    int last = 1;
    while (!sheet->text(last + 1, 1).trimmed().isEmpty())
        ++last;
    ImportRun run(*dm1, {dm1->TbAgrObject, dm1->TbAgrUser});
    noteRowsBelowTheEnd(run, *sheet, last);
    int row = 1;
    const auto current = [&] {
        return QStringLiteral("рядок %1 (рахунок \"%2\")")
            .arg(row)
            .arg(sheet->text(row, 1).trimmed());
    };
    // One list serves every row. The cells go as the sheet holds them:
    // ImportSheetRow trims each cell it reads.
    QStringList cells;
    cells.reserve(kSheetColumns);
    const auto next = [&] {
        if (row >= last)
            return false;
        ++row;
        cells.clear();
        for (int column = 1; column <= kSheetColumns; ++column) {
            const XlsSheet::Cell* cell = sheet->cell(row, column);
            if (column <= kReadColumns && cell && cell->error)
                throw AppError(
                    QStringLiteral("у стовпці %1 помилка %2").arg(column).arg(cell->text));
            cells.append(cell ? cell->text : QString());
        }
        if (dm1->ImportSheetRow(cells))
            run.imported();
        else
            run.skipped(current());
        return true;
    };
    runImport(run, Greed(), last - 1, QStringLiteral("%v з %m"),
              {next, current, rowPlace(row), [&] { return row >= last; }}, [&] { return row - 1; });
}

void TMain::VORN11Click()
{
    const QString file = chosenFile(
        QStringLiteral("База данных программы VORN 1 (Agreements.DB agreements.db AGREEMENTS.DB)"));
    TDM1* dm1 = DM1();
    if (file.isEmpty() || !dm1)
        return;
    TDM3& dm3 = DM3();
    dm3.OpenTables(QFileInfo(file).absolutePath());
    Dataset* list = dm1->QbAgreement;
    // Whatever happens, the journal list is read again on the agreement it ends on.
    const auto reopen = qScopeGuard([&dm3, dm1, list] {
        onTheWayOut("closing the previous version's tables:", [&dm3] { dm3.CloseTables(); });
        onTheWayOut("reading the journal after an import:", [dm1, list] {
            const QVariant current = list->Active() && !list->IsEmpty()
                                         ? list->FieldByName(QStringLiteral("ID_Agreement")).Value()
                                         : QVariant();
            dm1->ReadListsAgain({list});
            if (!current.isNull() && list->Active())
                list->Locate(QStringLiteral("ID_Agreement"), current);
        });
    });
    ImportRun run(*dm1, {dm1->TbAgrObject, dm1->TbAgrUser, dm1->TbAgrService});
    run.setSkipRule(dm3.SkipRule());
    int row = 0;
    const auto next = [&] {
        if (row >= dm3.AgreementCount())
            return false;
        if (dm3.ImportAgreement(row++))
            run.imported();
        else
            run.skipped(dm3.AgreementName(row - 1));
        return true;
    };
    runImport(run, Greed(), dm3.AgreementCount(), QStringLiteral("%v з %m"),
              {next, [&] { return dm3.AgreementName(row - 1); }, rowPlace(row),
               [&] { return row >= dm3.AgreementCount(); }},
              [&] { return row; });
}

void TMain::VORN12Click()
{
    const QString file = chosenFile(QStringLiteral("База даних програми Brask 2 (*.xml)"));
    TDM1* dm1 = DM1();
    TDM4* dm4 = DM4();
    if (file.isEmpty() || !dm1)
        return;
    if (!dm4)
        throw AppError(QStringLiteral("Модуль кошторисів не запущено."));
    CostFileImport import(*dm1, *dm4);
    import.open(file);
    // A window of its own for this run, as the estimate readers have.
    TGreed greed(this);
    ImportRun run(*dm1, {dm1->TbAgrObject, dm1->TbAgrUser, dm4->TbCostSrv});
    const qint64 size = std::max<qint64>(import.size(), 1);
    const auto next = [&] {
        if (!import.step())
            return false;
        if (import.skipped())
            run.skipped(import.currentEstimate());
        else
            run.imported();
        return true;
    };
    const auto place = [&import] { return [&import, at = import.place()] { import.goBack(at); }; };
    runImport(run, greed, 1000, QStringLiteral("%p%"),
              {next, [&] { return import.currentEstimate(); }, place,
               [&import] { return import.atEnd(); }},
              [&] { return int(import.position() * 1000 / size); });
}

void TMain::mSelectClick()
{
    Select().ShowModal();
}
