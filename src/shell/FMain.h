#pragma once

#include "data/ImportUnit.h"
#include "data/MainRoutines.h"
#include "platform/ui/DbColumn.h"
#include "shell/AgreementQuery.h"
#include "shell/JournalPageQuery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class AgrTreeView;
class DataSource;
class JournalSearch;
class DbGrid;
class QAction;
class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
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
class TGreed;
class TarnFormulaScope;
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
class TMain : public QMainWindow, public MainRoutines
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
    void RefreshAgreements(int AgreementId) override;
    // The filter the agreements page's controls give now.
    AgreementFilter agreementFilter(int agreementId) const;
    // Places the sort buttons of the four grids over their columns.
    void LayoutSortButtons();
    // Places buttons over columns: x starts at `origin`; a button over a field
    // gets Left x + 2 and Width the column's width - 4; x grows by the width + 1,
    // a hidden column counting -1. Keys are lower-case field names.
    static QHash<QString, SortButtonPlace> sortButtonPlaces(const DbColumns& columns, int origin);
    void ApplyGridFonts() override;
    // The width of the right panel, kept when the window changes size.
    int rightPanelWidth() const;

    // --- the payment, tax-invoice and task pages ---
    void RefreshPayments() override;
    void RefreshTaxInvoices() override;
    void RefreshTasks() override;
    void RefreshPersonTasks() override;
    // The filters the two pages' controls give now.
    PaymentFilter paymentFilter() const;
    TaxInvoiceFilter taxInvoiceFilter() const;

    // --- shared routines ---
    // The names of the administrative units a cadastral number's code
    // denotes, kept in SeekArea..SeekPlace; returns the most specific one.
    // With setVariables the report variables Name_Area, Name_Region,
    // Name_Advice and Name_Place take them.
    QString SeekIKN(const QString& IKN, bool SetVariables) override;
    // The progress window of a run started from another form.
    bool ShowProgress(int position, int maximum) override;
    void CloseProgress() override;

    // --- editors built in other parts of the program ---
    // Each opens its form by class name through the form registry, modally,
    // with the mode in its Hint; false (and nothing happens) while no form of
    // that name is registered.
    bool ShowNewAgreement(const QString& hint);
    bool ShowNewPayment(const QString& hint);
    bool ShowNewTaxBlank(const QString& hint);
    bool ShowNewAgrTask2();
    bool ShowNewAgrService2();
    // "Створити" of the agreements page: a new agreement in the editor.
    void mScoreNewClick();
    // "Змінити" of the agreements page: the current agreement in the editor.
    void mScoreEditClick();
    // With the agreement right: "Змінити", or "Створити" on an empty list.
    void DBGridAgreementDblClick();
    QMenu* mScore;
    QMenu* PopupAgreement;

    // --- record commands of the three journal pages ---
    void mScoreDelClick();
    void N61Click(); // delete the selected agreements
    void N74Click(); // restore the current agreement
    void mScoreCopyClick();
    void N58Click(); // the estimate collections the agreements lack
    void sbAppendFirstClick();
    void N36Click(); // mark with a colour
    void N37Click();
    void N62Click(); // give a state
    void N64Click();
    // Opening the agreement menus: the wizard is offered to whoever may add agreements.
    void mScoreClick();
    void nPaymentNewClick();
    void nPaymentEditClick() override;
    void nPaymentDelClick();
    void N75Click();
    void DBGridPaymentDblClick();
    // A payment order for the current agreement: 0 from a bank account, 1 cash.
    void CreatePaymentFromAgreement(int TypePayment) override;
    void N72Click();
    void N73Click();
    void nTaxBlankNewClick();
    void nTaxBlankEditClick();
    void nTaxBlankDelClick();
    void N76Click();
    void DBGridTaxBlankDblClick();
    void nCreateTaxblankClick() override;
    QMenu *mPayment, *mTaxBlank, *PopupPayment, *PopupTaxBlank;
    QColorDialog* ColorDialog1 = nullptr;

    // --- category tree ---
    void BuildCategoryTree() override;
    // The category of the last mouse press on the tree (0: the root or none).
    int pressedCategory() const;
    void tvAgrTreeDblClick();
    void N14Click(); // filter by the category and all below it
    void N66Click(); // the category to the current or selected agreements
    void N65Click(); // the category list, level by level
    // A category dragged onto another (0: the top level); refused onto
    // itself or one of its own sub-categories.
    void moveCategory(int dragged, int parent);
    // An agreement dragged from the grid onto a category.
    void agreementDropped(int category);
    QMenu* pmAgrTree;
    QAction *N68, *N14, *N66;
    // "Категорій": kept by the window, shown in the menu of the lists.
    QAction* N65;

    // --- quick search ---
    void DBGridAgreementKeyPress(QChar typed);
    void DBGridPaymentKeyPress(QChar typed);
    void DBGridTaxBlankKeyPress(QChar typed);
    void mFindClick();
    void mFindNextClick();
    QAction *mFind, *mFindNext;
    // The moment the term colours compare with; the clock unless set.
    std::function<QDateTime()> Now;

    // --- printing ---
    // The window's one report: every document is printed through it.
    report::Report* frxReport;
    report::Report* MainReport() override { return frxReport; }
    // Mode 0 shows the template (or prepared pages), 1 opens it in the
    // designer, 2 designs a new report.
    void OpenReportTemplate(const QString& fileName, int mode) override;
    // Publishes the settings, folders, selected agreements and the address
    // names of the current plot as the report's script variables.
    void SetReportVariables() override;
    void SetReportVariable(const QString& name, const QVariant& value);
    // Catalogue formulas in the formula profile of the report's functions.
    std::function<QVariant(const QString& formula)> EstimateFormulas() override;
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

    // --- the "Списки" menu ---
    // A command per directory; one whose form is not registered is disabled.
    QMenu* mLists;
    // Opens a directory's list by class name with the mode in its Hint (none when empty).
    static void openDirectory(const QString& className, const QString& hint);
    // Enables each command whose forms are registered.
    void updateListsMenu();
    // The catalogue: collections, sections, then four levels of subsections.
    void mListServiceClick();
    // The estimate templates, each with its lines.
    void mListSrvClick();

    // --- imports and the selection ---
    // "Рахунків та угод з MS Excel": a workbook's rows into agreements.
    void MSExcel1Click();
    // "Даних з програмы VORN 1": the previous version's tables.
    void VORN11Click();
    // "Даних з програмы Brask 2": the other cost program's estimate file.
    void VORN12Click();
    // "Відбір": the selection dialog.
    void mSelectClick();
    // Prints the selection's rows through their template; the report
    // variables and the print mark are left as they are.
    void PrintSelectedList();
    QMenu* mImport;
    QAction *MSExcel1, *VORN11, *VORN12, *mSelect;

    // --- handlers ---
    void FormShow();
    void tbShowFilterClick();
    void N59Click();
    void N19Click();
    void N20Click();
    // A mouse button released over a panel of the status bar (0 = first).
    void StatusBar1MouseUp(int panel);
    void sbFilterAllClick();
    void sbSortCodeClick();
    void cbRegFirmSelect();
    void sbSelectClick();
    void TabSheet1Enter();
    void TabSheet2Enter();
    void TabSheet3Enter();
    void SpeedButton3Click();
    void nAgrTaskEditClick();
    void nArgSrvEditClick();
    void nSelectAgrClick();
    // Shows the agreement of the current task under the task lists.
    void DBEdit19Change();

    // --- the window ---
    QMenu* mService;
    QAction* N59; // "Параметри"
    QMenu* mHelp;
    QAction* N19; // "Помощь"
    QAction* N20; // "О программе"
    QToolButton* tbShowFilter;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QSplitter* Splitter1;
    QWidget* PanelRight;
    AgrTreeView* tvAgrTree;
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
    DbGrid* DBGridAgreement = nullptr;
    QList<QLineEdit*> AgreementPanel; // the current agreement, read-only

    // --- payment page ---
    QFrame* pFilterPayment;
    QCheckBox *cbPayDate, *cbTypeOrder, *cbPayName, *cbPayNote;
    QDateEdit *pPayDate1, *pPayDate2;
    QComboBox *sbTypeOrder, *sbPayName;
    QLineEdit* edPayNote;
    QButtonGroup* PaymentSortGroup;
    QToolButton *sbSortCode2, *sbSortDate2, *sbSortNumber2, *sbSortUser2, *sbSortSumm2,
        *sbSortPayNote, *sbSortPayOrder;
    DbGrid* DBGridPayment;
    QList<QLineEdit*> PaymentPanel; // the current payment order, read-only

    // --- tax-invoice page ---
    QFrame* pFilterTaxBlank;
    QCheckBox *cbTaxDate, *cbTaxCustomer;
    QDateEdit *pTaxDate1, *pTaxDate2;
    QComboBox* sbTaxCustomer;
    QButtonGroup* TaxSortGroup;
    QToolButton *sbSortCode3, *sbSortDate3, *sbSortNumber3, *sbSortUser3, *sbSortSumm3;
    DbGrid* DBGridTaxBlank;
    QList<QLineEdit*> TaxBlankPanel; // the current tax invoice, read-only

    // --- task page ---
    DbGrid* DBGrid1;
    DbGrid* DBGridTask;
    DbGrid* DBGridService;
    QButtonGroup* TaskSortGroup;
    QToolButton *sbTaskStart, *sbTaskFinish, *sbTaskPeople, *sbTaskType, *sbTaskSumm, *sbTaskCode;
    QWidget* Panel20; // the agreement of the current task
    QLineEdit *edNumScore, *edCustomer, *edTypeAgreement, *edTypeState, *edSumm, *edDate_Sart,
        *edDate_Termin, *edDate_Finish, *edAddress, *edArea;
    QMenu* PopupTask;
    QAction *nAgrTaskEdit, *nArgSrvEdit, *nSelectAgr;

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
    void buildListsMenu();
    void browseSubsections(int parent, int level);
    void buildPrintMenu();
    void buildPrintButtons(QToolBar* tools);
    void buildImportMenu();
    // Runs an import's units under the progress window and shows the run's
    // account at its end (see FMainImport.cpp).
    void runImport(ImportRun& run, TGreed& greed, int maximum, const QString& format,
                   const ImportRun::Source& source, const std::function<int()>& done);
    QWidget* buildAgreementsPage();
    QWidget* buildQuickButtons();
    QWidget* buildFirmFilter();
    QFrame* buildAgreementFilterPanel();
    QWidget* buildSortButtons();
    QWidget* buildAgreementPanel();
    QWidget* buildPaymentsPage();
    QFrame* buildPaymentFilterPanel();
    QWidget* buildPaymentSortButtons();
    QWidget* buildTaxInvoicesPage();
    QFrame* buildTaxFilterPanel();
    QWidget* buildTaxSortButtons();
    QWidget* buildTasksPage();
    QWidget* buildTaskSortButtons();
    QWidget* buildTaskAgreementPanel();
    void buildTaskMenu();
    void buildCategoryTree();
    void buildStatusBar();
    void buildRightCommands();
    void buildAgreementMenus();
    QToolButton* quickButton(const char* name, const QString& caption);
    // A strip of sort buttons over a grid's titles; one button is always down.
    struct SortStrip
    {
        DbGrid* grid = nullptr;
        QWidget* panel = nullptr;
        QButtonGroup* group = nullptr;
        QHash<QString, QToolButton*> byField; // lower-case field name -> button
        QStringList hiddenWithColumn;         // buttons shown only with their column
        QToolButton* fixed = nullptr;         // stays at the start of the strip
    };
    SortStrip& addSortStrip(const char* panelName, DbGrid* grid);
    QToolButton* sortButton(SortStrip& strip, const char* name, const QString& hint, int sort,
                            const char* field);
    // A button of a strip: its name, hint, order and the field of the column
    // it sits over (none: it stays at the start of the strip).
    struct SortButtonEntry
    {
        QToolButton*& button;
        const char* name;
        QString hint;
        int sort;
        const char* field;
    };
    void addSortButtons(SortStrip& strip, std::initializer_list<SortButtonEntry> buttons);
    // A filter of a panel: ticking its box by editing, Enter refreshing its page.
    void addFilterEditor(QWidget* editor, QCheckBox* box, int page, bool ticksOnKey);
    struct DateFilterFields
    {
        QCheckBox*& box;
        QDateEdit*& from;
        QDateEdit*& to;
        const char *boxName, *fromName, *toName;
        QString caption;
    };
    void addDateFilter(QGridLayout* layout, int row, const DateFilterFields& filter, int page);
    QCheckBox* addTextFilter(QGridLayout* layout, int row, int column, const char* boxName,
                             const QString& caption, QWidget* editor, int page, bool ticksOnKey);
    void refreshPage(int page);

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

    // the other pages
    void reopenWithText(Dataset* list, const QString& key, const AgreementQuery& query);
    void showTaskAgreement();
    bool showEditor(const QString& className, const QString& hint);
    void fillNames(QComboBox* combo, const QString& firms, const QString& persons);
    bool askFindText(const QString& caption, QChar typed, QString& text);
    void searchPaymentList(QChar typed, const QString& nameCaption,
                           bool (JournalSearch::*find)(bool, const QString&));
    void reportNotFound(const QString& text);

    // record commands
    void buildRecordMenus();
    // Every path to a record command passes the right that enables it (the
    // page's write right) and does nothing without it.
    void openRecord(Dataset* list, const QString& editor, bool create, bool right);
    // False when there was no row, no right or the user did not confirm.
    bool deleteRecord(Dataset* list, const QString& question, const QString& tag, bool right,
                      bool deleteRight, void (TMain::*refresh)());
    void restoreRecord(Dataset* list, const QString& tag, bool deleteRight);
    void refreshAgreementList();
    void forTargetAgreements(const std::function<void(Dataset&)>& change);
    // The find prompt with a caption and a text; false unless confirmed.
    bool askText(const QString& caption, QString& text);

    // category tree
    void markFilteredCategory();
    void selectCurrentCategory();
    void assignCategory(int category);
    bool agreementDragEvent(QEvent* event);

    // agreements page
    void reopenKeeping(Dataset* dataset, const QString& key);
    QString firmName(int firm) const;
    int agreementRegFirm() const;
    void showCurrentAgreement();
    void setEstimateVariables();
    void bindDataModule();
    void bindGridStyles();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool enterPressed(QWidget* editor);

    std::shared_ptr<TfrxTarnLib> m_tarnLib;           // the report's function library
    std::shared_ptr<TarnFormulaScope> m_formulaScope; // where estimate formulas run
    QList<QPair<QWidget*, QCheckBox*>> m_tickers;     // editor -> the check box it ticks
    QHash<QWidget*, int> m_enterEditors;              // Enter refreshes the list of the page
    QWidget* m_enterPressedIn = nullptr;              // the editor whose Enter is going down
    // The date filter's editor being entered by key and whether its box was
    // ticked before the first key of that entry ticked it.
    QPair<QWidget*, bool> m_tickBeforeKey{nullptr, false};
    QList<QToolButton*> m_quickButtons;
    std::vector<std::unique_ptr<SortStrip>> m_sortStrips;
    QPoint m_gridPress;                     // where a drag of an agreement may start
    int m_savedAgreement = 0;               // "Код записи" until the show
    int m_rightWidth = 200;                 // PanelRight keeps its width
    int m_lastSubsection[4] = {0, 0, 0, 0}; // the catalogue browser's last row per level
    bool m_shown = false;
    bool m_importing = false; // an import runs: the current agreement's panel waits
    bool m_closing = false;
};

// The main window of this run; nullptr before it is created.
TMain* Main();

// Refills a list of a filter panel keeping the choice it shows (or the one
// restored before the list had items).
void refillKeeping(QComboBox* combo, const QStringList& items);
