#pragma once

#include "data/StartLinks.h"
#include "platform/ui/DbColumn.h"
#include "shell/AgreementQuery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVariant>

#include <memory>

class DataSource;
class DbGrid;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
class Dataset;
class IniFile;
class QEvent;
class QToolBar;
class TfrxTarnLib;
struct ReportsListItem;

namespace report {
class Report;
}

// Where a sort button sits over its grid's titles.
struct SortButtonPlace
{
    int left = 0;
    int width = 0;
    bool placed = false; // false: the grid shows no column of the button's field
    bool visible = true;
};

// The main window: the journal's four pages with their grids, the
// agreements page's filters and sort buttons, the rights applied to the
// commands, and the interface state kept in the work folder between runs
// ("vorn2.ini", the grids' layout files and the page-query files). Its
// creation fixes the work folder and the report folder that the data modules
// and the settings form rely on.
class TMain : public QMainWindow, public MainFolders
{
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The version text of the splash, copied at creation.
    QString VersionText;
    // The help file given to the help viewer ("/" separators).
    QString HelpFile;

    // The work folder: "PathWorkFiles", or the current folder when the value is missing.
    static QString workFolderSetting();
    // The report folder: "PathReports" trimmed, or the work folder's "Reports" when empty.
    static QString reportFolderSetting(const QString& startPath);
    // The help file of a work folder: "help/vorn2.hlp" when it exists, else "vorn2.hlp".
    static QString helpFileFor(const QString& startPath);

    // --- journal list ---
    // Rebuilds and reopens the agreement list: 0 the filtered list (only
    // while the agreements page is in view), above 0 exactly that agreement.
    void RefreshAgreements(int AgreementId);
    // The filter the agreements page's controls give now.
    AgreementFilter agreementFilter(int agreementId) const;
    // Places the sort buttons over their grids' columns.
    void LayoutSortButtons();
    // Places buttons over columns: x starts at `origin`; a button over a field
    // gets Left x + 2 and Width the column's width - 4; x grows by the width + 1,
    // a hidden column counting -1. Keys are lower-case field names.
    static QHash<QString, SortButtonPlace> sortButtonPlaces(const DbColumns& columns, int origin);
    void ApplyGridFonts() override;
    // The width of the right panel, kept when the window changes size.
    int rightPanelWidth() const;

    // --- shared routines ---
    // The names of the administrative units a cadastral number's code
    // denotes, kept in SeekArea..SeekPlace; returns the most specific one.
    // With setVariables the report variables Name_Area, Name_Region,
    // Name_Advice and Name_Place take them.
    QString SeekIKN(const QString& IKN, bool SetVariables);
    QString SeekArea, SeekRegion, SeekAdvice, SeekPlace;
    // The value rounded to the decimals (a half goes to the even
    // neighbour); as text with at least that many decimals after a comma.
    static QVariant RoundAmount(const QVariant& Value, int Decimals, bool AsText);

    // --- printing ---
    // The window's one report: every document is printed through it.
    report::Report* frxReport;
    // Whether the next completed print marks the current agreement printed.
    bool MarkPrinted = false;
    // Mode 0 shows the template (or prepared pages), 1 opens it in the
    // designer, 2 designs a new report.
    void OpenReportTemplate(const QString& fileName, int mode);
    // Publishes the settings, folders, selected agreements and the address
    // names of the current plot as the report's script variables.
    void SetReportVariables();
    void SetReportVariable(const QString& name, const QVariant& value);
    void frxReportAfterPrintReport();

    void mOpenReportClick();
    void mEditReportClick();
    void N33Click();
    void mPrintScoreClick();
    void mPrintAgreementClick();
    void mPrintCostClick();
    void mPrintListObjectsClick();
    void mPrintAktClick();
    void mPrintTaxBlankClick();
    void mPrintAllClick();
    void mPrintClick(QAction* item);
    void SpeedButton1Click();
    void SpeedButton2Click();

    QMenu* mPrint;
    QAction *mOpenReport, *mEditReport, *N33;
    QAction *mPrintScore, *mPrintAgreement, *mPrintCost, *mPrintListObjects, *mPrintAkt,
        *mPrintTaxBlank, *mPrintAll;
    QAction *SpeedButton1, *SpeedButton2; // the period report and the tax-invoice register
    // The open dialog's filter of the two template commands (Qt's form).
    static QString templateFileFilter();

    // --- handlers ---
    void FormShow();
    void tbShowFilterClick();
    void N59Click();
    void N19Click();
    void sbFilterAllClick();
    void sbSortCodeClick();
    void cbRegFirmSelect();
    void sbSelectClick();
    void TabSheet1Enter();
    void SpeedButton3Click();

    // --- the window ---
    QMenu* mService;
    QAction* N59; // "Параметри"
    QMenu* mHelp;
    QAction* N19; // "Помощь"
    QToolButton* tbShowFilter;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QSplitter* Splitter1;
    QWidget* PanelRight;
    QTreeWidget* tvAgrTree;
    QStatusBar* StatusBar1;
    QList<QLabel*> StatusPanels;

    // --- agreements page ---
    QToolButton* sbFilterAll;
    QToolButton* sbFilterDebt;
    QToolButton* sbFilterInWork;
    QToolButton* sbFilterFinish;
    QToolButton* sbFilterDel;
    QToolButton* sbFilterLast;
    QToolButton* sbSelect;
    QToolButton* SpeedButton3;
    QComboBox* cbRegFirm;
    QFrame* pFilterAgreement;
    QCheckBox *cbScore_date, *cbAgreement_date, *cbAkt_Date, *cbDate_Start, *cbDate_Finish;
    QDateEdit *pScore_date1, *pScore_date2, *pAgreement_date1, *pAgreement_date2, *pAkt_Date1,
        *pAkt_Date2, *pDate_Start1, *pDate_Start2, *pDate_Finish1, *pDate_Finish2;
    QCheckBox *cbAddress, *cbTypeAgreement, *cbCustomer, *cbTypeState, *cbTypeTree, *cbNum;
    QComboBox *sbAddress, *sbTypeAgreement, *sbCustomer, *sbTypeState, *sbTypeTree, *sbNum;
    QWidget* Panel14;
    QButtonGroup* SortGroup;
    QToolButton *sbSortID, *sbSortCode, *sbSortScore, *sbSortScoreDate, *sbSortAgreement,
        *sbSortAgreementDate, *sbSortTermin, *sbSortCustomer, *sbSortSumm, *sbSortPayment,
        *sbSortTree;
    DbGrid* DBGridAgreement;
    QList<QLineEdit*> AgreementPanel; // the current agreement, read-only

    // --- the other pages ---
    QFrame* pFilterPayment;
    QFrame* pFilterTaxBlank;
    DbGrid* DBGridPayment;
    DbGrid* DBGridTaxBlank;
    DbGrid* DBGrid1;
    DbGrid* DBGridTask;
    DbGrid* DBGridService;

    // Commands enabled by the user's rights; their menus and handlers are the
    // journal commands', printing's and the imports'.
    QHash<QString, QAction*> RightCommands;
    QAction* command(const QString& name) const { return RightCommands.value(name); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // creation
    void FormCreate();
    void buildWindow();
    void buildMenus();
    void buildPrintMenu();
    void buildPrintButtons(QToolBar* tools);
    QWidget* buildAgreementsPage();
    QWidget* buildQuickButtons();
    QWidget* buildFirmFilter();
    QFrame* buildAgreementFilterPanel();
    QWidget* buildSortButtons();
    QWidget* buildAgreementPanel();
    QWidget* buildPaymentsPage();
    QWidget* buildTaxInvoicesPage();
    QWidget* buildTasksPage();
    void buildStatusBar();
    void buildRightCommands();
    void connectFilterEditors();
    QToolButton* quickButton(const char* name, const QString& caption);
    QToolButton* sortButton(const char* name, const QString& hint, int sort);

    // show
    void applyRights();
    void applyAgreementColumns();
    void locateSavedAgreement();
    void showUserName();
    void fillRegFirm();
    void selectExecutorFirm();
    void fillFilterLists();

    // printing
    void bindReport();
    void openChosenTemplate(int mode);
    void readReportsList();
    void addReportsListItem(const ReportsListItem& entry);
    void printFixed(const QString& fileName, int copies, bool mark);
    QString byCustomerKind(const QString& person, const QString& firm) const;
    QString selectedAgreements();
    bool askPeriod(QDate first, QDate last, QDate& from, QDate& to);
    void showPeriodReport(const QString& fileName, const QDate& from, const QDate& to,
                          bool agreements);

    // close
    bool FormClose();
    void writeVersion();

    // interface state
    void readInterfaceState();
    void readGridLayouts();
    void readFilterControls(const IniFile& ini);
    void writeInterfaceState();
    void writeGridLayouts() const;
    void writeFilterControls(IniFile& ini) const;
    void writePageQueries() const;
    int pressedSort() const;
    void setRightPanelWidth(int width);
    void pressSort(int value);
    void showFilterPanels(bool shown);

    // agreements page
    void reopenKeeping(Dataset* dataset, const QString& key);
    QString firmName(int firm) const;
    int agreementRegFirm() const;
    void showCurrentAgreement();
    void bindDataModule();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<TfrxTarnLib> m_tarnLib;       // the report's function library
    QList<QPair<QWidget*, QCheckBox*>> m_tickers; // editor -> the check box it ticks
    QList<QWidget*> m_enterEditors;               // Enter refreshes the list
    QList<QToolButton*> m_quickButtons;
    QHash<QString, QToolButton*> m_sortButtonOf; // lower-case field name -> button
    int m_savedAgreement = 0;                    // "Код записи" until the show
    int m_rightWidth = 200;                      // PanelRight keeps its width
    bool m_shown = false;
    bool m_closing = false;
};

// The main window of this run; nullptr before it is created.
TMain* Main();
