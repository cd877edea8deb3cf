#pragma once

#include "data/Data1.h"
#include "platform/ui/TForm.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DataSource;
class Dataset;
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbMemo;
class DbRadioGroup;
class DbText;
class QAction;
class QCheckBox;
class QComboBox;
class DateBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace estimate {
class EstimateEngine;
}

// A date column edited through a check box and a date picker: the picker is
// enabled exactly while the box is ticked, and an unticked box stands for no date.
struct DatePair
{
    QString field;
    QCheckBox* check = nullptr;
    DateBox* picker = nullptr;
    QDateTime shown; // the column's value when the form showed it
};

// "Рахунок та угода": the editor of one journal record, the invoice, the
// contract and the act of an order with everything attached to it. It edits
// the current record of the journal module's agreement list in place and
// owns no datasets: its controls are bound to the modules' fields, or filled
// when it is shown and written back when it saves. The caller puts the
// record into insert ("New") or edit ("Edit") state and shows it modally;
// "Зберегти" saves and closes, any other way out cancels.
class TNewAgreement : public TForm
{
    Q_OBJECT
public:
    explicit TNewAgreement(QWidget* parent = nullptr);
    ~TNewAgreement() override;

    // --- entry points of the pages other parts of the program build ---
    // Checks and posts the agreement with every row its customer needs, in
    // one transaction; false (the message shown, nothing written) when it
    // cannot be saved. The pages' add commands save a new agreement first.
    bool SaveAgreement();
    // "Save first" of the add commands: a form opened with any mode but
    // "Edit" saves the agreement, because new detail rows need its key.
    bool SaveFirst();
    // Opens the detail editor registered under the class name with the mode
    // in its Hint; false (nothing happens) while no such form is registered.
    bool ShowDetailEditor(const QString& className, const QString& mode);
    // Runs a command of the estimate engine on the agreement: saves first
    // (posts pending edits in "Edit"), runs it, then reads the estimate and
    // the agreement's sums again and logs the change of the agreement. False
    // when the agreement could not be saved; the engine's error goes on.
    using EstimateCommand = std::function<void(estimate::EstimateEngine& engine, int agreement)>;
    bool RunEstimateCommand(const EstimateCommand& command);
    // Page 4, "Кошторис": left empty here for the estimate page.
    QWidget* EstimatePage() const { return tsCost; }

    // --- the customer as the controls show it ---
    void ShowCustomer(bool WithCode);
    void ShowRepresentative();
    void ShowCustomerBank();
    void FillFirmStaffLists(int RepresentativeId, int AccountantId);

    // --- pages, strips and footer ---
    QTabWidget* PageControl1;
    QWidget *tsScore, *tsCustomer, *tsObjects, *tsUsers, *tsCost, *tsPlan, *tsPayment, *tsTask,
        *tsService, *tsDoc, *tsVisit;
    DbText *dbID_Agreement, *dbBarcode, *dbCreated, *dbEdited;
    QToolButton *sbPrintCost, *SpeedButton12, *SpeedButton13, *SpeedButton14;
    QPushButton *SpeedButton1, *SpeedButton2, *abListEvent;
    QAction* aSave;
    DbText *dbFootPDV, *dbFootSumm, *dbFootArea, *dbFootS, *dbFootObjects, *dbFootPerimeter,
        *dbFootPoints;

    // --- header page ---
    DbEdit *dbScore_Num, *dbAgreement_Num, *dbAkt_Num, *dbNumber;
    QToolButton *SpeedButton8, *SpeedButton3, *SpeedButton6, *SpeedButton7;
    DbLookupComboBox *dbReg_Firm, *dbReg_BankScore;
    QToolButton* SpeedButton4;
    QComboBox *cbReg_People, *cbReg_Writeing;
    DbEdit *dbSum_Full, *dbSum_Real, *dbSum_PDV, *dbTermin, *dbSum_Before, *dbDays_Before,
        *dbDays_After;
    QComboBox* cbPercent;
    QToolButton* sbCalcNDS;
    QLabel* lbSum_Before;
    DbMemo* dbNote;
    DbCheckBox *dbfComplite, *dbfPay, *dbfTake, *dbfAutoCalc;
    DbRadioGroup* dbArea_Show;
    QToolButton* tbPrinted;
    QComboBox* cbTypeAgrState;
    QPlainTextEdit *cbTypeAgreement, *cbTypeWork;
    QToolButton *SpeedButton10, *SpeedButton11;
    QList<DatePair> Dates; // Score_Date, Agreement_Date, Akt_Date, Termin_Date, Payment_Date,
                           // Date_Expert, Date_Registr, Date_Finish, Date_Start
    DatePair* datePair(const QString& field);

    // --- customer page ---
    DbLookupComboBox* dbCust_TypeUser;

    QLineEdit *edUserCode, *cbUserName, *edFamily2, *edFamily3, *edUserAddress, *edUserPhone;
    QToolButton *sbListUsers, *SpeedButton60, *SpeedButton61;
    QWidget *Panel6, *panelFirm, *Panel8;
    QLineEdit *edPeopleCode, *edPeopleFamily, *edPeopleFamily2, *edPeopleFamily3, *edWorkingName3;
    QToolButton *sbListWorking, *SpeedButton5, *SpeedButton9;
    QComboBox *cbWorkingName, *cbTypeActivity;
    QLineEdit *edBankScore, *edBankMfo, *edBankName;
    QToolButton* sbListBank;
    QFrame* PanelListUsers;
    QListWidget* lbUserName;
    // The control whose typing last filled the suggestions.
    QPointer<QLineEdit> LookupControl;

    // --- detail pages ---
    DbGrid *DBGridObject, *DBGridUser, *DBGridPlan, *DBGrid2, *DBGridService, *DBGridDoc,
        *DBGridVisit, *DBGridPayment;
    DbEdit *dbPayment_Sum, *dbSum_Other;
    QMenu *PopupObject, *PopupUser, *PopupPlan, *PopupTask, *PopupService, *PopupDoc, *PopupVisit,
        *PopupPayment;
    QAction *nDocView, *nDocDate, *nDocFromTemplate, *nDocTemplate, *nWorkFromTemplate,
        *nWorkTemplate;
    QAction *nPayCreateBank, *nPayCreateCash, *nPayEdit, *nPayDelete, *nPayTaxBlank;

    // --- estimate prints and templates ---
    QAction *nPreView, *tbPrint, *tbPrint2, *tbFROpen, *tbFREdit;

    // --- handlers ---
    void FormShow() override;
    void FormClose() override;
    void SpeedButton1Click(); // "Зберегти", Ctrl+Enter
    void SpeedButton2Click(); // "Відмінити"
    void abListEventClick();  // "Перелік змін запису"
    void SpeedButton4Click(); // the executor from the firm list
    void dbReg_FirmClick();   // another executor chosen in the lookup
    void cbPercentChange();
    void dbSum_RealChange();
    void dbSum_BeforeChange();
    void sbCalcNDSClick();
    void SpeedButton8Click(); // invoice number
    void SpeedButton3Click(); // contract number
    void SpeedButton6Click(); // act number
    void SpeedButton7Click(); // registration number
    void nPreViewClick();     // "Смета"
    void tbPrint2Click();     // "Смета", the second layout
    void nFROpenClick();
    void nFREditClick();
    void sbPrintCostClick();   // act of documents received
    void SpeedButton12Click(); // act of documents handed over
    void sbListUsersClick();
    void sbListWorkingClick();
    void sbListBankClick();
    void SpeedButton10Click(); // subject from its list
    void SpeedButton11Click(); // kind of work from its list
    void dbCust_TypeUserClick();
    void edUserCodeChange();
    void edPeopleCodeChange();
    void edBankMfoChange();
    void edBankScoreChange();
    void cbWorkingNameChange();
    void cbUserNameChange();
    void edPeopleFamilyChange();
    void lbUserNameClick(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Dataset* editedDataset() const override;

private:
    // building
    static DbText* shownField(QWidget* parent, QHBoxLayout* row, const char* name,
                              const QString& fieldName, const QString& caption,
                              const QString& widest);
    QWidget* buildTopStrip();
    QWidget* buildBottomStrip();
    QWidget* buildFooter();
    QWidget* buildHeaderPage();
    QWidget* buildCustomerPage();
    QWidget* buildPaymentsPage();
    void buildDetailPages();
    void buildActions();
    DateBox* addDatePair(const QString& field, const QString& caption);
    void bindData();
    // "Віддруковано" follows the stored mark when it changes while the
    // editor is open (a print marked it), unless the user switched it.
    void showStoredPrintMark(Field* changed);
    // Back in the editor (after a minimise, another program or another
    // window): the mark stored meanwhile by another workstation is shown.
    void takeStoredPrintMark();
    void enableFormCommands();

    // state of the record
    Dataset& agreement() const;
    Field& field(const QString& name) const;
    bool editing() const;
    void ensureEditing();
    bool isFirmCustomer() const;
    bool active(QWidget* control) const;
    void commitPendingEdits();

    // header
    void showDates();
    void showDate(const QString& fieldName);
    void showClassifiers();
    void showDiscount();
    void showAdvanceShare();
    void automaticVat();
    void textNumberButton(DocumentNumber kind, const QString& dateField, const QString& filled);
    void refillStaffList(QComboBox* list, const QStringList& families, int personId);

    // customer
    CustomerEntry customerEntry() const;
    bool pickFrom(const QString& className);
    void takeFirmCustomer(int firm, bool withCode);
    void customerFoundBy(const QString& personColumn, const QString& firmColumn,
                         const QString& value, bool withCode);
    void representativeFoundBy(const QString& column, const QString& value);
    void fillSuggestions(QLineEdit* control, const QString& table, const QString& column);
    void placeSuggestions();
    void followMouse(const QPoint& at);
    void hideSuggestions();

    // save
    bool customerNamed() const;
    void writeExecutorStaff();
    void writeDates();
    void writeClassifiers();
    void confirmButtonNumbers();
    void writeDerivedFields();
    void showSaveRefused();

    // details: one page of rows of the agreement with its commands
    struct DetailPage
    {
        DbGrid* grid = nullptr;
        QMenu* popup = nullptr;
        QAction *create = nullptr, *change = nullptr, *remove = nullptr;
        std::function<Dataset*()> rows;
        QString editor;              // class name of the row's editor
        bool editorOpensRow = false; // the editor appends or edits the row itself
        bool needsJournal = false;   // a double click acts only while the journal has rows
        QString question;            // the delete question before the row's value
        QString shownField;          // the value the question names
    };
    void addDetailPage(const DetailPage& page);
    void detailCreate(const DetailPage& page);
    void detailEdit(const DetailPage& page);
    void detailDelete(const DetailPage& page);
    void detailDoubleClick(const DetailPage& page);
    const DetailPage* pageOf(DbGrid* grid) const;
    void deleteDocuments();
    void openDocumentFile();
    void stampDocumentDate();
    void documentsFromTemplate();
    void templateFromDocuments();
    void worksFromTemplate();
    void templateFromWorks();
    void rowsFromTemplate(const QString& list, const std::function<void()>& add);
    void templateFromRows(const QString& editor, Dataset* templates,
                          const std::function<void()>& addLines);
    bool paymentFormAnswered() const;
    void reopenPayments(const QVariant& payment);
    bool locatePayment();
    void createPayment(int kind);
    void editPayment();
    void deletePayment();
    void enablePaymentCommands();
    void taxInvoiceFromPayment();
    void paymentDoubleClick();

    // prints
    void printDocumentAct(const QString& condition, const QString& templateFile);
    void chooseTemplate(int mode);

    // A number a button filled, confirmed again when the agreement is saved.
    struct NumberClaim
    {
        std::optional<DocumentNumber> kind; // none: the registration number
        QString dateField;
        QVariant value;
    };
    QList<NumberClaim> m_claims;
    // The agreement this opening edits: its key, 0 while the new row is not saved yet.
    int m_ownKey = 0;
    // Whether "Віддруковано" showed the print mark when the form opened: the
    // save writes the mark only when the user changed the toggle since.
    bool m_shownPrinted = false;
    std::vector<DetailPage> m_pages;
    QPointer<DataSource> m_typeUsers;
    QWidget* m_suggestionsOwner = nullptr;
};

// The agreement editor of the program, created on first use and kept.
TNewAgreement& NewAgreement();
