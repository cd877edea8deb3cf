/*
 * Sets up the main window and its lifetime. Creation reads the work, report and help locations and
 * the version, restores the interface state, and then registers the window as Main() and with
 * MainFolders and MainRoutines; destruction undoes these in reverse order. Showing the window runs
 * FormShow only once: it binds the data modules and report, applies the user's rights to commands,
 * and restores the saved agreement and firm filter. Closing asks for confirmation and then saves
 * the version, the interface state and the page queries. The window-wide commands for the filter
 * panels, settings, information, help and the status bar are also here.
 */
#include "shell/FMain.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FSetup.h"
#include "data/SettingsKeys.h"
#include "data/StoredLogin.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "platform/ui/WindowSize.h"
#include "shell/FAbout.h"
#include "shell/FInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

TMain*& instance()
{
    // The function-local static starts as nullptr, so Main() returns nullptr until a TMain
    // constructor finishes its setup steps.
    static TMain* main = nullptr;
    return main;
}

// The version the registry keeps after a start that did not finish.
const QString kFailedStartVersion = QStringLiteral("2.0.0.0");

} // namespace

TMain* Main()
{
    return instance();
}

TMain::TMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    buildWindow();
    FormCreate();
    // This is set only after buildWindow and FormCreate, so code that those two calls reach sees
    // Main() as nullptr.
    instance() = this;
    MainFolders::install(this);
    MainRoutines::install(this);
}

TMain::~TMain()
{
    // The teardown runs in the reverse order of the constructor, so no registered routine outlives
    // the window.
    MainRoutines::install(nullptr);
    MainFolders::install(nullptr);
    instance() = nullptr;
}

QString TMain::workFolderSetting()
{
    // When the value is missing, the process's current folder becomes the work folder.
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                         QStringLiteral("PathWorkFiles"), QDir::currentPath());
}

QString TMain::reportFolderSetting(const QString& startPath)
{
    // The stored value defaults to empty, and reportFolderFor turns it into the folder together
    // with the start path.
    return reportFolderFor(ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                                         QStringLiteral("PathReports"), QString()),
                           startPath);
}

QString TMain::helpFileFor(const QString& startPath)
{
    const QDir work(startPath);
    // For example, a start path of "C:/W" gives "C:/W/help/vorn2.hlp" when that file exists, else
    // "C:/W/vorn2.hlp". The second path is not checked for existence; N19Click checks before
    // opening.
    const QString inHelp = work.filePath(QStringLiteral("help/vorn2.hlp"));
    QString chosen =
        QFileInfo::exists(inHelp) ? inHelp : work.filePath(QStringLiteral("vorn2.hlp"));
    return chosen.replace(u'\\', u'/');
}

void TMain::FormCreate()
{
    // StartPath must come first because the report folder, the help file and later the ini file of
    // FormShow all derive from it. WorkPath starts out equal to it.
    StartPath = workFolderSetting();
    WorkPath = StartPath;
    ReportPath = reportFolderSetting(StartPath);
    // Without the About form, VersionText stays empty and the title shows only the application
    // name.
    if (const TAbout* about = About())
        VersionText = about->VersionText;
    setWindowTitle(QCoreApplication::applicationName() + u' ' + VersionText);
    HelpFile = helpFileFor(StartPath);
    readInterfaceState();
    LayoutSortButtons();
    fillAvailableScreen(*this);
    ApplyGridFonts();
}

void TMain::ApplyGridFonts()
{
    QString name = ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                                 QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    // The classic default face is not on this system: its own sans face stands in.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // A size of 0 or below keeps each grid's own point size, but the face is still applied.
    // DBGrid1 and DBGridService are not in the list and keep their fonts.
    const int size = TxtToInt(ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                                            QStringLiteral("FontSize"), QStringLiteral("8")));
    for (DbGrid* grid : {DBGridAgreement, DBGridPayment, DBGridTaxBlank, DBGridTask}) {
        QFont font = grid->font();
        font.setFamily(name);
        if (size > 0)
            font.setPointSize(size);
        grid->setFont(font);
    }
}

// --- show -----------------------------------------------------------------------

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, including after a restore. m_shown makes FormShow run once,
    // and it is set before the call so a show inside FormShow does not run it again.
    if (m_shown)
        return;
    m_shown = true;
    Application::guarded([this] { FormShow(); });
}

void TMain::FormShow()
{
    setWindowTitle(QCoreApplication::applicationName() + u' ' + VersionText);
    readReportsList();
    TDM1* dm1 = DM1();
    // Without DM1, everything after the reports list is skipped, including applyRights, so the
    // commands keep the enabled state they were built with.
    if (!dm1)
        return;
    bindDataModule();
    bindReport();
    applyRights();
    locateSavedAgreement();
    applyAgreementColumns();
    LayoutSortButtons();
    BuildCategoryTree();
    showUserName();
    // Read from vorn2.ini in the work folder with a default of 0. It is set before fillRegFirm and
    // selectExecutorFirm run.
    dm1->FilterRegFirm =
        IniFile(QDir(StartPath).filePath(QStringLiteral("vorn2.ini")))
            .readInteger(QStringLiteral("Интерфейс"), QStringLiteral("Код предприятия"), 0);
    fillRegFirm();
    selectExecutorFirm();
    TabSheet1Enter();
}

void TMain::applyRights()
{
    // DM1 is dereferenced without a check; FormShow calls this only after it has confirmed that
    // DM1 exists.
    const TDM1& dm1 = *DM1();
    const QList<QPair<bool, QStringList>> rights = {
        {dm1.RightPrint,
         {"mPrint", "sbPrintScore", "sbPrintAgreement", "sbPrintListObjects", "sbPrintAkt"}},
        {dm1.RightStatistics, {"N15", "mScoreStat", "N16"}},
        {dm1.RightAgreement,
         {"nScoreNew", "nScoreEdit", "nScoreDel", "mScoreNew", "mScoreEdit", "mScoreDel",
          "mScoreCopy", "nScoreCopy", "N61", "N58", "N36", "N37", "N62", "N64", "mAppendFirst",
          "nAppendFirst"}},
        {dm1.RightDelAgreement, {"N74"}},
        {dm1.RightPayment,
         {"nCreatePayment", "N72", "N73", "nPaymentNew", "nPaymentEdit", "nPaymentDel",
          "mPaymentNew", "mPaymentEdit", "mPaymentDel"}},
        {dm1.RightDelPayment, {"N75"}},
        {dm1.RightTaxBlank,
         {"nCreateTaxblank", "nTaxBlankNew", "nTaxBlankEdit", "nTaxBlankDel", "mTaxBlankNew",
          "mTaxBlankEdit", "mTaxBlankDel"}},
        {dm1.RightDelTaxBlank, {"N76"}},
        {dm1.RightSelect, {"mSelect"}},
        {dm1.RightImport, {"mImport"}},
    };
    // Each listed command is set to exactly the right's value, which enables as well as disables
    // it. Names with no action in RightCommands are skipped silently.
    for (const auto& [held, names] : rights)
        for (const QString& name : names)
            if (QAction* action = command(name))
                action->setEnabled(held);
    // Assigning categories writes agreements.
    N66->setEnabled(dm1.RightAgreement);
    // Commands of forms that other parts of the program build wait for them.
    const QList<QPair<QAction*, const char*>> forms = {{mFind, "TSeekScore"},
                                                       {nAgrTaskEdit, "TNewAgrTask2"},
                                                       {nArgSrvEdit, "TNewAgrService2"},
                                                       {nSelectAgr, "TNewAgreement"},
                                                       {N65, "TListAgrTree"},
                                                       {N68, "TListAgrTree"}};
    // These commands depend only on whether the form's class is registered; N65 and N68 both need
    // TListAgrTree.
    for (const auto& [action, form] : forms)
        action->setEnabled(FormRegistry::hasName(QString::fromLatin1(form)));
    // The agreement of a task opens in the editor, which writes it.
    nSelectAgr->setEnabled(nSelectAgr->isEnabled() && dm1.RightAgreement);
}

void TMain::locateSavedAgreement()
{
    Dataset* list = DM1()->QbAgreement;
    // A saved id of 0 or below means no agreement was saved, and an inactive list is left
    // untouched.
    if (list->Active() && m_savedAgreement > 0)
        list->Locate(QStringLiteral("ID_Agreement"), m_savedAgreement);
}

void TMain::applyAgreementColumns()
{
    const bool showScore = Setup().cbShowScore->isChecked();
    const bool showSums = !DM1()->RightHideSums;
    DBGridAgreement->setColumnVisible(QStringLiteral("Score_Num"), showScore);
    DBGridAgreement->setColumnVisible(QStringLiteral("Score_Date"), showScore);
    DBGridAgreement->setColumnVisible(QStringLiteral("Summ"), showSums);
    DBGridAgreement->setColumnVisible(QStringLiteral("Payment_Sum"), showSums);
}

void TMain::showUserName()
{
    QString name;
    // The name stays empty when DM2 is missing or its access table is closed or empty.
    // StatusPanels must not be empty, because last() is taken from it.
    if (TDM2* dm2 = DM2(); dm2 && dm2->TbAccess->Active() && !dm2->TbAccess->IsEmpty())
        name = dm2->TbAccess->FieldByName(QStringLiteral("Name")).AsString();
    StatusPanels.last()->setText(QStringLiteral("Пользователь: ") + name);
}

// --- close ----------------------------------------------------------------------

void TMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Asks before leaving and saves the interface state; false keeps the window.
bool TMain::FormClose()
{
    // When StopStart is set, the window closes without asking and without writing the version or
    // the interface state.
    if (StartProgress::current().StopStart)
        return true;
    // Any answer but OK keeps the window open and nothing is written.
    if (Dialogs::current().messageDlg(QStringLiteral("Бажаєте вийти з програми ?"),
                                      MsgType::Confirmation, mbOKCancel) != mrOk)
        return false;
    writeVersion();
    writeInterfaceState();
    writePageQueries();
    return true;
}

void TMain::writeVersion()
{
    const StartProgress& progress = StartProgress::current();
    const QString key = SettingsKeys::program();
    // The real version is written only when both data modules were created. Otherwise the stored
    // login is dropped and the failed-start version is written instead.
    if (progress.DM1Created && progress.DM2Created) {
        WriteRegString(Registry::Root::LocalMachine, key, QStringLiteral("Version"), VersionText);
        return;
    }
    // A start that did not finish forgets the remembered login.
    StoredLogin::forget();
    WriteRegString(Registry::Root::LocalMachine, key, QStringLiteral("Version"),
                   kFailedStartVersion);
}

// --- window-wide commands ----------------------------------------------------------

void TMain::tbShowFilterClick()
{
    showFilterPanels(tbShowFilter->isChecked());
}

void TMain::showFilterPanels(bool shown)
{
    // Setting the check here keeps the button in step when the panels are shown or hidden by code
    // rather than by a click.
    tbShowFilter->setChecked(shown);
    // Image 0 while the panels show, 1 while they are hidden.
    tbShowFilter->setArrowType(shown ? Qt::UpArrow : Qt::DownArrow);
    for (QFrame* panel : {pFilterAgreement, pFilterPayment, pFilterTaxBlank})
        panel->setVisible(shown);
}

void TMain::N59Click()
{
    Setup().ShowModal();
}

void TMain::N20Click()
{
    Info().ShowModal();
}

// The second panel opens the supplier's web page, the third writes to its support.
void TMain::StatusBar1MouseUp(int panel)
{
    // Panel indices count from 0, so the first panel does nothing. This subject is built here, not
    // by TInfo::mailSubject, and the guard covers the AppError that OpenWebPage can throw.
    Application::guarded([this, panel] {
        if (panel == 1)
            Info().OpenWebPage(TInfo::homePage());
        else if (panel == 2)
            Info().SendMail(TInfo::adminMail(), QStringLiteral("Re: VORN2 ") + VersionText,
                            QStringLiteral("Admin"));
    });
}

void TMain::N19Click()
{
    // A missing help file does nothing and shows no message; the result of openUrl is ignored.
    if (QFileInfo::exists(HelpFile))
        QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFile));
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The sort buttons sit over the grid columns, whose positions change with the window width, so
    // they are placed again after each resize.
    LayoutSortButtons();
}
