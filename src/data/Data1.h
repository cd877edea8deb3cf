#pragma once

#include "data/AgreementParties.h"
#include "data/Selection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Connection;
class JournalSearch;
class ImportRun;
class TDM2;

// The settings the agreement rules read, as the settings form shows them at
// the moment of use (the form's control names).
struct AgreementSettings
{
    bool cbAutoNumber = true;  // number new invoices
    bool cbCalcNum = true;     // the previous number is the newest agreement's key
    bool cbFormatScore = true; // template rule instead of the trailing number
    int cbFormat1 = 0;         // roles of the template's three parts
    int cbFormat2 = 2;
    int cbFormat3 = 4;
    QString edUniqueCode = QStringLiteral("00"); // department code
    bool cbNumScore = true;                      // contract and act take the invoice number
    QString edTeminBefore = QStringLiteral("7");
    QString edTeminAfter = QStringLiteral("5");
};

// The three text numbers of an agreement that its numbering buttons fill.
enum class DocumentNumber
{
    Score,     // the invoice, Score_Num
    Agreement, // the contract, Agreement_Num
    Akt        // the act, Akt_Num
};

// The journal data module: every agreement with its detail tables, payment
// orders and tax invoices, the people, firms and banks they point to, the
// templates and categories, with the rules that number, stamp, link, cascade
// and log them, the user's rights and the report data access. Forms only put
// its datasets into insert or edit state and post; the dataset events here do
// the rest. It reads through the connection of the reference data module.
class TDM1 : public QObject
{
    Q_OBJECT
public:
    explicit TDM1(TDM2& dm2, QObject* parent = nullptr);
    ~TDM1() override;

    // Works out the rights, opens every dataset (creating missing journal
    // tables), restores the list queries and the category filter of the last
    // run. A user without the run right has the start stopped (StopStart);
    // an error on the way stops it too when the rights were not yet known.
    void DataModuleCreate();

    Connection& connection() const;
    TDM2& dm2() const { return m_dm2; }

    // --- rights (all False until the creation sets them) ---
    bool RightLogin = false;        // 60
    bool RightAgreement = false;    // 70
    bool RightPayment = false;      // 71
    bool RightTaxBlank = false;     // 72
    bool RightPrint = false;        // 73
    bool RightStatistics = false;   // 74
    bool RightSelect = false;       // 75
    bool RightImport = false;       // 76
    bool RightHideSums = false;     // 78
    bool RightDelAgreement = false; // 170
    bool RightDelPayment = false;   // 171
    bool RightDelTaxBlank = false;  // 172
    bool RightRun = false;          // 173

    // --- filters the main window sets ---
    int FilterTree = 0;    // category of the agreement list and of new agreements
    QString FilterTreeIds; // that category and all below it, "5, 7, 9"
    int FilterRegFirm = 0; // executor firm of the list; agreements are numbered within it

    // --- what other modules and the start-up provide ---
    // The settings form's values; nothing while the form does not exist.
    std::function<std::optional<AgreementSettings>()> SetupValues;
    // Deletes the estimate of the current agreement (the catalogue module's
    // estimate collections); runs inside the deletion of the agreement.
    std::function<void()> DeleteAgreementEstimates;
    // The datasets of the catalogue module, for "dm4." paths.
    std::function<QList<Dataset*>()> DM4Components;

    // --- services ---
    int MaxPeopleId();
    int MaxFirmId();
    // Reopen QsPeople / QsFirm on the rows whose column equals the trimmed
    // value, ignoring case; the value is taken literally ("%" and "_" are no
    // wildcards). The column must be one of the table's; true when rows were found.
    bool SeekPeopleLike(const QString& column, const QString& value);
    bool SeekPeopleId(int idPeople);
    bool SeekFirmLike(const QString& column, const QString& value);
    bool SeekFirmId(int idFirm);
    // The category and all categories below it, level by level: "5, 7, 9, 11".
    QString TreeBranchIds(int idAgrTree);
    // Agreements (soft-deleted ones too) of the category and below.
    int TreeAgreementCount(int idAgrTree);
    void ExecSqlFile(const QString& fileName);
    void ExecSql(const QString& sql);
    bool TableExists(const QString& table);
    bool OpenQuerySQL(const QString& sql);
    int FindOrAddPeople(QString tax, QString code, QString family, const QString& address,
                        const QString& serial, const QString& number, const QString& issued,
                        const QString& phone, int mode,
                        const QList<std::pair<QString, QVariant>>& alsoNew = {});
    int FindOrAddFirm(QString firmCode, QString code, QString name, const QString& address,
                      const QString& phone,
                      const QList<std::pair<QString, QVariant>>& alsoNew = {});

    // --- the agreement form's customer and numbers ---
    // Finds or creates what the form names: the person customer, or the firm
    // customer with its representative (his staff link, position and basis)
    // and its bank account. Nothing when the customer's name is blank. Runs
    // in the caller's transaction and reads the directories again first;
    // the person and firm cursors stay on the rows.
    CustomerKeys WriteCustomer(const CustomerEntry& entry);
    // Puts QbPeople on the person the texts name (by the key the agreement
    // holds, the tax code, then the surname); false when a new one is needed.
    // The tax code finds a person of another surname only with codeRenames.
    bool LocatePerson(int knownId, const QString& code, const QString& family,
                      bool codeRenames = false);
    // The key of the classifier row whose name equals the trimmed text
    // (letter case ignored), appended when there is none; Null for a blank
    // text unless blankIsNull is false. A name the list lacks is looked for
    // again in the database under the write lock (another workstation may
    // have added it) before it is added. The classifier stays on the row.
    QVariant ClassifierKey(Dataset& classifier, const QString& keyField, const QString& nameField,
                           const QString& text, bool blankIsNull = true);
    // The position and basis of activity of the person's staff link with the
    // firm (the earliest hired); Null where there is none.
    struct StaffLink
    {
        QVariant position;
        QVariant basis;
    };
    StaffLink StaffLinkOf(int firm, int person);
    // The names in the column of the table that begin with the text, letter
    // case ignored and the text taken literally, in order; blank ones left out.
    QStringList NamesStartingWith(const QString& table, const QString& column, const QString& text);
    // The surnames of the firm's staff, by surname.
    QStringList StaffFamilies(int firm);
    // The staff member of the firm with that surname (letter case ignored); 0 for none.
    int StaffMemberByFamily(int firm, const QString& family);
    // Reads the people, firms, banks and the classifiers the customer uses
    // again: what another workstation added since they were read.
    void ReloadParties();
    // Reads a list again as the database holds it, a row left pending in it
    // cancelled.
    static void ReadAgain(Dataset& list);
    // Runs `write`, a look-up and the write it decides, in a transaction of
    // its own (which holds the write lock) with the lists it looks in read
    // again first: a row another workstation added, or one a commit of
    // unknown outcome may have written, is found instead of written twice,
    // and a row the database no longer has is not named.
    void LookUpAndWrite(std::initializer_list<Dataset*> lists, const std::function<void()>& write);
    // A bank code typed with a name the banks lack joins them with that name.
    void AddBankWhenMissing(int code, const QString& name);
    // The number a numbering button gives, decided under the numbering lock
    // from the settings and the agreements the database holds; dateText is
    // the display text of the document's own date.
    QString ButtonDocumentNumber(DocumentNumber kind, const QString& dateText);
    // The largest registration number of every firm plus one (1 for none).
    int ButtonRegistrationNumber();
    // Inside the save's transaction: a number a button gave that another
    // agreement (not `own`, 0 for a new one) has taken since is made anew.
    QString ConfirmDocumentNumber(DocumentNumber kind, const QString& number,
                                  const QString& dateText, int own);
    int ConfirmRegistrationNumber(int number, int own);
    static QString DocumentNumberField(DocumentNumber kind);
    // Documents (services) of the current agreement for the lines of the
    // current document (work) template whose kind it has none of yet; the
    // number added.
    int AddDocumentsFromTemplate();
    int AddServicesFromTemplate();
    // Appends a template (QbListDoc or QbListWork) for the current agreement:
    // its subject, its customer kind and the subject's name.
    void AppendTemplateForAgreement(Dataset& templates);
    // Lines of the current document (work) template, one for each document
    // (service) of the current agreement that has a kind, numbered 1, 2, 3 …
    void AddTemplateLinesFromDocuments();
    void AddTemplateLinesFromServices();
    // Reopens QuerySQL on a text with ":name" parameters and their values.
    bool OpenQuerySQL(const QString& sql, const QVariantMap& params);

    // The hits of the last journal search, which "Продовжити пошук" steps through.
    JournalSearch* Seek;

    // --- imports ---
    // The key of the row of a type table whose name field equals the name
    // (letter case ignored); a missing one is appended and posted, taking
    // the next free code when its key is a typed one.
    int FindOrAddType(Dataset* types, const QString& nameField, const QString& name);
    // When the person key is above 0 and the staff of the firm QbFirm stands
    // on has no row of that person, appends one with the position and the
    // activity given (Null leaves them empty) and posts it.
    void EnsureStaffLink(int person, const QVariant& typeWorking = {},
                         const QVariant& typeActivity = {});
    // The same for the firm of that key, QbFirm moved to it first. During an
    // import a link the batch has already seen or made is not looked for
    // again: moving the firm list back and forth between the executor and
    // the customers would read the executor's staff, accounts and
    // departments again at every agreement.
    void EnsureStaffLinkOf(int firm, int person);
    // One data row of a workbook (the texts of columns 1 to 23, trimmed)
    // into an agreement with its customer, plot and right holder, in one
    // transaction. False, and nothing written, when the import run finds its
    // invoice number among the agreements of the executor firm the new
    // agreement takes. A row that cannot be imported as it stands throws
    // AppError with the reason, nothing of it written.
    bool ImportSheetRow(const QStringList& cells);
    // The import run in progress (ImportRun sets it), nullptr otherwise.
    ImportRun* CurrentImport = nullptr;
    // Whether the agreements keep the key of what an import made them from
    // (Import_Key; the owner of an older catalogue may not have added it).
    bool ImportKeyStored() const { return m_importKeyStored; }
    // Why not, in words ("у базі даних немає поля …"); empty when they do.
    const QString& ImportKeyLack() const { return m_importKeyLack; }
    // The journal's lists an import closes, for its run or to read them again
    // at its end, are open again at its end, or when it cannot start; with
    // the server away then (restarting, say) each is open holding no row and
    // reads at its next use (Dataset::OpenOrOweRead).
    // Keeps a list closed by an import until it is opened again.
    void KeepClosedUntilReopened(Dataset* list);
    // Opens the lists kept so, each after the list it follows; throws the
    // first failure when the server does not answer, a list never open yet
    // kept for the next try (the journal's next move, the next import).
    void ReopenListsLeftClosed();
    // Closes the lists and opens them again, in the order given, here or at
    // the next try; nothing escapes.
    void ReadListsAgain(const QList<Dataset*>& lists) noexcept;

    // --- payment orders and tax invoices made from other records ---
    // The agreement a payment order being made is for, as its caller names it
    // (0: none). Saving the new order links it to that agreement.
    int PaymentAgreement = 0;
    // The sum of the payment orders linked to the agreement; deleted ones do not count.
    double PaidSum(int agreement);
    // Whether payments of `paid` cover the amount `due` (an agreement's sum):
    // compared in whole kopecks, so that a sum stored as the binary total of
    // its rounded parts is covered by the same amount paid.
    static bool PaidInFull(double paid, double due);
    // The day the works are due, worked out from the day of a payment: that
    // day plus the agreement's term in days. None (an invalid QVariant) when
    // the agreement has no term (empty, or less than a day): a due date on
    // the payment's own day would be no term at all.
    static QVariant HandoverDate(const QDateTime& paid, const QVariant& term);
    // The agreement's paid state from all its links, written through the
    // module's own command (no form's record is posted or moved): Payment_Sum
    // the total of its payment orders (deleted ones do not count) capped at
    // its sum, fPay set once they cover it, Payment_Date the latest payment's
    // date and, for an agreement with a term, Termin_Date its HandoverDate;
    // these cleared when no payment is left. Without a term Termin_Date stays
    // as the user left it. The journal list takes the values written.
    void UpdateAgreementPayment(const QVariant& agreement);
    // The number of the next cash payment order: the newest numbered cash
    // order's number plus one, "1" for the first.
    QString NextCashNumber();
    // The account number a payment order's account text stands for: an order
    // made from an agreement holds the key of the payer firm's account
    // there, shown as that account's number; any other text is the number.
    QString PaymentAccountNumber(const QVariant& payerFirm, const QString& account);
    // Posts the current payment order; a new one made for PaymentAgreement
    // gets its link to it in the same transaction.
    void PostPayment();
    // The tax invoice's total, the sum of its linked payment orders, and the
    // VAT it holds at the rate the invoice was issued at, written to
    // its row (inside the caller's transaction, the one of the change it
    // follows) and taken into the list; a pending edit of the invoice stays
    // pending (and takes the total unless it changed it).
    void SaveTaxInvoiceTotal(const QVariant& invoice);
    // The VAT a tax invoice's total holds at the settings' rate (PercentNDS),
    // rounded to the kopeck: 250.00 of 1 500.00 at 20 %.
    static double TaxInvoiceVat(double total);
    // Changes one agreement through a cursor of its own: its before-post
    // stamp and change-log row as a post of the journal list would write
    // them, in the caller's transaction; the journal list then takes the
    // values written (Dataset::takeWrittenValues) without moving, posting or
    // cancelling a row an editor holds. Nothing when the table lacks it.
    void WriteAgreementRow(int agreement, const std::function<void(Dataset&)>& change);
    // A new tax invoice with the values given, and its link to the payment
    // order, in one transaction; the invoice is the current one after.
    void CreateTaxInvoice(const QVariantMap& values, const QVariant& payment);

    // --- record commands of the journal pages ---
    // Marks the current row of a list deleted (fDelete) and logs it under
    // the tag, in one transaction; Restore clears the mark and logs kind 5.
    void SoftDelete(Dataset& list, const QString& tag);
    void Restore(Dataset& list, const QString& tag);
    // A new agreement copied from the one given, with its plots and right
    // holders, in one transaction; it becomes the current agreement. New
    // numbers and barcode, no sums, payment, deletion or print mark. False
    // when the agreement is not in the table.
    bool CopyAgreement(int agreement);

    // --- audit rows ---
    // Appends a change-log row for the current row of the tag's dataset;
    // kind 2 only when a field changed since the dataset entered edit state.
    // A note tail is added to the row's note after the separator.
    void WriteEventEdit(const QString& tag, int kind, const QString& noteTail = {});

    // Customer kinds above 2 are firms (legal persons); the others are persons.
    static bool IsFirmCustomer(int custTypeUser) { return custTypeUser > 2; }
    // The text the lists show an agreement by: its invoice and contract with
    // their numbers and dates. A new agreement's post builds it again once the
    // row has its numbers, whenever its caller gave one.
    static QString AgreementListName(const Dataset& agreement);
    // Whether the current agreement's customer is a firm; false with no agreement.
    bool CurrentCustomerIsFirm() const;
    // A surcharge percent of the current agreement (VAT, single tax,
    // expertise): its own flag decides, a Null flag (or no agreement) leaves
    // it to the settings' box. The percent text when it applies, else 0.
    QVariant AppliedPercent(const QString& flagField, bool settingTicked,
                            const QString& percent) const;

    // The print mark of an agreement's Flag.
    static QString PrintMark();
    // After a document of the current agreement was printed: its Flag takes
    // the print mark (once), and a print row (kind 4, "score") is logged with
    // the template's file name.
    void MarkAgreementPrinted(const QString& templateFile);
    // The print mark the database holds for an agreement now (another
    // workstation may have set or cleared it): the journal's row takes it
    // when it differs, as WriteAgreementRow's values are taken, without
    // moving, posting or cancelling a row an editor holds.
    void TakeStoredPrintMark(int agreement);

    // --- report data access ("dm1.", "dm2.", "dm4." + component name) ---
    bool FilterData(const QString& path, const QString& filter);
    int RecordCount(const QString& path);
    QVariant DataMove(const QString& path, int mode);
    QVariant GetValue(const QString& path, const QString& field);
    void SetValue(const QString& path, const QString& field, const QVariant& value);
    bool LocateData(const QString& path, const QString& keys, const QVariant& values);
    // The dataset a "dm1." / "dm2." / "dm4." path names (letter case ignored), or nullptr.
    Dataset* DatasetByPath(const QString& path) const;
    // The period report's rows in QbSelect: agreements (deleted ones too)
    // whose invoice date lies in the period, by invoice date and number.
    void OpenPeriodAgreements(const QDate& from, const QDate& to);
    // The tax-invoice register in QbSelect: one row per tax invoice of the
    // period and payment type, with the sum (Summ) of its payment orders and
    // the invoice's VAT (PDV) and whole sum (TaxSumm).
    void OpenTaxInvoiceRegister(const QDate& from, const QDate& to);
    // The selection of the selection dialog in QbSelect: agreements with
    // their plots and right holders (or, with an executor, their services
    // on plots) that meet every criterion given, by agreement; deleted ones
    // only for a user with that right. Every criterion is bound.
    SelectionQuery OpenSelection(const SelectionCriteria& criteria);
    // The report datasets of this module by their report names.
    QList<QPair<QString, Dataset*>> ReportDatasets() const;
    // The datasets of this module in declaration order.
    const QList<Dataset*>& Components() const { return m_components; }

    // The whole-table cursors of agreements and plots are not read at start (the
    // journal's list does not need them): each is read on its first use. Every
    // user reaches them through these two calls.
    // The cursor, read now when it is one of those and has not been read yet.
    Dataset& OpenOnUse(Dataset* cursor) const;
    // Reads the cursor again; one not yet read stays so (its first use reads it).
    void RefreshWhenRead(Dataset* cursor);

    // The caller's text of a page-query text saved with the soft-delete
    // restriction around it (the text itself otherwise).
    static QString UnrestrictedListText(const QString& text, const QString& table,
                                        const QString& key);

    // --- datasets ---
    Dataset* QbAgreement;
    Dataset* TsAgreement;
    Dataset* TbAgrObject;
    Dataset* TaAgrObject;
    Dataset* TsAgrObject;
    Dataset* TbAgrUser;
    Dataset* TbAgrService;
    Dataset* TbAgrVisit;
    Dataset* TbAgrDoc;
    Dataset* TbAgrTask;
    Dataset* TbAgrPlan;
    Dataset* TcBankScore;
    Dataset* TrBankScore;
    Dataset* TaPayment;
    Dataset* QbPayment;
    Dataset* TsPayment;
    Dataset* TtPayment;
    Dataset* TbPaymentLnk;
    Dataset* TpBankscore;
    Dataset* QbTaxBlank;
    Dataset* TbTaxBlankLnk;
    Dataset* TtPaymentLnk;
    Dataset* QbPeople;
    Dataset* QbFirm;
    Dataset* TbDepartment;
    Dataset* TbBankScore;
    Dataset* TbWorking;
    Dataset* QbBank;
    Dataset* QsBank;
    Dataset* QsPeople;
    Dataset* QsFirm;
    Dataset* QbDecision;
    Dataset* QiDecision;
    Dataset* QbListDoc;
    Dataset* TbListDocLnk;
    Dataset* QbListWork;
    Dataset* TbListWorkLnk;
    Dataset* QbListPlan;
    Dataset* TbListPlanLnk;
    Dataset* QbAgrTree;
    Dataset* TbAgrTree;
    Dataset* QbTaskUser;
    Dataset* QsAgrTask;
    Dataset* TsAgrService;
    Dataset* QiAgrObject;
    Dataset* QiAgrTask;
    Dataset* QbSelect;
    Dataset* QbObjUser;
    Dataset* QbAdo;
    Dataset* Query;
    Dataset* QuerySQL;
    Dataset* QbSql;
    Dataset* QpQuery;

    // --- data sources ---
    DataSource* DbAgreement;
    DataSource* DbPayment;
    DataSource* DbPaymentLnk;
    DataSource* DbTaxBlank;
    DataSource* DbTaxBlankLnk;
    DataSource* DbFirm;
    DataSource* DbPeople;
    DataSource* DbWorking;
    DataSource* DbBank;
    DataSource* DbBankScore;
    DataSource* DbDecision;
    DataSource* DbListDoc;
    DataSource* DbListDocLnk;
    DataSource* DbListWork;
    DataSource* DbListWorkLnk;
    DataSource* DbListPlan;
    DataSource* DbListPLanLnk;
    DataSource* DbAgrTree;
    DataSource* DbTaskUser;
    DataSource* DsAgrTask;
    DataSource* DsAgrService;
    DataSource* DbAgrObject;
    DataSource* DbAgrUser;
    DataSource* DbAgrService;
    DataSource* DbAgrVisit;
    DataSource* DbAgrDoc;
    DataSource* DbAgrTask;
    DataSource* DbAgrPlan;
    DataSource* DbDepartment;
    DataSource* DaPayment;
    DataSource* DaAgrObject;
    DataSource* DsAgreement;
    DataSource* DcBankScore;
    DataSource* DrBankScore;
    DataSource* DpBankscore;
    DataSource* DtPayment;
    DataSource* DtPaymentLnk;
    DataSource* DbObjUser;
    DataSource* DbSelect;
    DataSource* DiAgrObject;
    DataSource* DiAgrTask;

    // --- event handlers ---
    void QbAgreementBeforeInsert(Dataset& d);
    void QbAgreementNewRecord(Dataset& d);
    void QbAgreementBeforeEdit(Dataset& d);
    void QbAgreementBeforePost(Dataset& d);
    void QbAgreementAfterWrite(Dataset& d);
    void QbAgreementBeforeDelete(Dataset& d);
    void QbAgreementCalcFields(Dataset& d);

    void QbPaymentNewRecord(Dataset& d);
    void QbPaymentBeforeEdit(Dataset& d);
    void QbPaymentBeforePost(Dataset& d);
    void QbPaymentAfterWrite(Dataset& d);
    void QbPaymentBeforeDelete(Dataset& d);
    void QbPaymentCalcFields(Dataset& d);
    void TbPaymentLnkNewRecord(Dataset& d);
    void TbPaymentLnkBeforePost(Dataset& d);
    void TbPaymentLnkAfterWrite(Dataset& d);
    void TbPaymentLnkCalcFields(Dataset& d);
    void TtPaymentCalcFields(Dataset& d);
    void TaPaymentCalcFields(Dataset& d);
    void TtPaymentLnkCalcFields(Dataset& d);
    void QbTaxBlankNewRecord(Dataset& d);
    void QbTaxBlankBeforeEdit(Dataset& d);
    void QbTaxBlankBeforePost(Dataset& d);
    void QbTaxBlankAfterWrite(Dataset& d);
    void QbTaxBlankBeforeDelete(Dataset& d);
    void TbTaxBlankLnkNewRecord(Dataset& d);
    void TbTaxBlankLnkBeforePost(Dataset& d);
    void TbTaxBlankLnkAfterWrite(Dataset& d);
    void TbTaxBlankLnkCalcFields(Dataset& d);

private:
    // declaration
    Dataset* component(const char* name, ComponentKind kind);
    Dataset* table(const char* name, ComponentKind kind, const QString& table,
                   const QString& order = {});
    Dataset* query(const char* name, ComponentKind kind, const QString& text,
                   const QString& updateTable = {}, const QString& key = {});
    DataSource* source(const char* name, Dataset* dataset);
    void declareDatasets();
    void declareLinks();
    void declareAgreementEvents();
    // Opens the lists an import left closed, when no import runs; a server
    // still away keeps them for the next move.
    void reopenListsWhenJournalMoves() noexcept;
    void declarePaymentEvents();
    void declareDetailEvents();
    void declareCalculatedFields();

    // creation
    void readRights();
    void stopStart();
    void setReadOnlyTables();
    void openSharedTables();
    void ensureTable(const QString& table);
    void addMissingIndexes();
    void tellUpkeepLeftForOwner();
    void ensureTaxInvoiceRate();
    void ensureImportKey();
    void openJournalTable(const QString& table, std::initializer_list<Dataset*> datasets,
                          bool announce = true);
    void readInterfaceState();
    void readPageQueries();
    void restrictList(Dataset* list, const QString& table, const QString& key);
    // A row of the current firm's staff list linking the person to the firm.
    void appendStaffLink(const QVariant& firm, int person, const QVariant& typeWorking,
                         const QVariant& typeActivity);
    void openJournalTables();
    bool readOnUse(const Dataset* cursor) const;
    void applyDecisionSizes();

    // rules
    std::optional<AgreementSettings> currentSettings() const;
    Dataset& openAdo(const QString& sql, const QString& param = {}, const QVariant& value = {});
    QString previousScoreNumber(const AgreementSettings& settings, int firm);
    qint64 barcodeBlock(Dataset& d, const AgreementSettings& settings);
    qint64 readBarcodeBlock(int firm, const AgreementSettings& settings);
    void numberNewAgreement(Dataset& d);
    int numberingFirm(const Dataset& d) const;
    void confirmFirstNumbers(Dataset& d, int firm);
    void numberingQuery(const std::function<QString()>& shown, const std::function<void()>& run);
    // What the numbering reads under `key`: read each time, or during an
    // import once per batch and then followed as the batch writes
    // (ImportRun::remembered, rememberWrittenAgreement).
    QVariant numberingValue(const QString& key, const std::function<QVariant()>& read);
    void rememberWrittenAgreement(const Dataset& d);
    bool isFirstOfFirm(int firm);
    qint64 newestAgreementKey(int firm);
    static QString newestAgreementText(int firm);
    static QStringList firstNumberFields();
    void updateAgreementsPaidBy(const QVariant& payment);
    void updateTaxInvoicesOf(const QVariant& payment);
    void takeImportedTotals(const QVariant& area, const QVariant& perimeter,
                            const QVariant& points);
    void unlinkTaxInvoices(const QVariant& payment);
    QVariantList linkedTo(const QString& table, const QString& key, const QVariant& payment);
    void writeEventRow(const QString& tag, int kind, const QVariant& key, const QString& note);
    QList<QPair<QString, QVariant>> eventRowValues(const Dataset& log, const QString& tag, int kind,
                                                   const QVariant& key, const QString& note) const;
    void writeAgreementEvent(const QVariant& agreement);
    struct PaidOrders
    {
        int count = 0;
        double sum = 0;
        QDateTime last; // the latest payment date
    };
    PaidOrders paidOrders(const QVariant& agreement);
    void writeSoftDeleteFlag(Dataset& list, const QString& tag, bool deleted);
    QHash<int, int> copyDetailRows(Dataset& target, const QString& table, const QString& key,
                                   int source, const QHash<int, int>& plots = {});
    QVariant newestTaxInvoice(const QString& field);
    void deleteAll(Dataset* detail);
    void stampNew(Dataset& d);
    void stampEdited(Dataset& d);
    int nextNumberWithin(const QString& table, const QString& masterKey, const QVariant& value);
    void rememberServiceEmployee(Dataset& d);
    void agrUserNewRecord(Dataset& d);
    // The name of a person (Family) or firm (Name_Who): during an import the
    // one of the row the import stands on, else as the database holds it;
    // nothing when there is no such party.
    std::optional<QVariant> partyName(bool firm, int id);
    void agrVisitNewRecord(Dataset& d);
    void keepTaskValues(Dataset& d);

    // audit
    struct AuditSubject
    {
        Dataset* dataset = nullptr; // nullptr for a tag of none of the five
        QString key;
        QList<QPair<QString, bool>> note; // field, shown as displayed
    };
    AuditSubject auditSubject(const QString& tag) const;
    QStringList* keptValues(const QString& tag);
    static void keepFieldTexts(Dataset& d, QStringList& kept);
    bool changedSinceEdit(const QString& tag, Dataset& d, const QStringList* kept);
    void writeEvent(const QString& tag, Dataset* d, const QStringList* kept, int kind,
                    const QString& noteTail = {});
    void writeEvent(const QString& tag, const AuditSubject& subject, Dataset* d,
                    const QStringList* kept, int kind, const QString& noteTail);
    static QString auditNote(const AuditSubject& subject, Dataset& d);
    // Kind 1 or 2 as the dataset inserts or edits, from its AfterWrite; nothing on a delete.
    void writeSaveEvent(const QString& tag, const Dataset& d);

    // agreements
    const Field* currentAgreementField(const QString& name) const;

    // reports
    void openSelection(const QString& sql, const QDate& from, const QDate& to);

    // the agreement form's customer
    bool locateFirm(int knownId, const QString& code, const QString& name);
    void writePersonCustomer(const CustomerEntry& entry, CustomerKeys& keys);
    void writeFirmCustomer(const CustomerEntry& entry, CustomerKeys& keys);
    void writeRepresentative(const CustomerEntry& entry, CustomerKeys& keys);
    void writeStaffLink(const CustomerKeys& keys, const QString& field, const QVariant& value);
    void writeBankAccount(const BankAccountTexts& texts, CustomerKeys& keys);

    // lookups
    bool seekLike(Dataset* target, const QString& table, const QString& column,
                  const QString& value);
    bool seekId(Dataset* target, const QString& table, const QString& key, int id);
    int maxOf(const QString& table, const QString& column);

    TDM2& m_dm2;
    QList<Dataset*> m_components;
    QStringList m_leftForOwner; // upkeep statements of the start this login may not run
    QList<DataSource*> m_sources;

    QVariant m_serviceEmployee; // employee a new work-progress row takes
    QStringList m_keptAgreement, m_keptPayment, m_keptTax, m_keptTask;
    bool m_firstNumbersGiven = false;   // the new agreement shows a firm's first numbers
    QString m_offeredCashNumber;        // the cash number NextCashNumber gave last
    bool m_firstTaxNumberGiven = false; // the new tax invoice shows the first number, "1"
    bool m_deletingTaxInvoice = false;  // its links go with it: no total to keep
    bool m_taxRateStored = false;       // AgrTax has PercentPDV (its owner may not have added it)
    bool m_importKeyStored = false;     // Agreement has Import_Key (the same)
    QString m_importKeyLack;            // why it has not, in words
    QList<QPointer<Dataset>> m_leftClosed; // lists an import left closed, in opening order
    bool m_reopeningLists = false;         // ReopenListsLeftClosed is at work
};

// Numbers of a new agreement that no two workstations may get alike. Each
// call belongs inside the transaction that writes the agreement: the first
// one takes the numbering lock that the others then hold on to.
namespace JournalNumbers {

// The largest registration number of the executor firm plus one (1 for none).
int nextRegistrationNumber(Connection& connection, int firm);
// The largest barcode strictly inside the block (block, block + 10^6) plus
// one; block + 1 for an empty block.
qint64 nextBarcode(Connection& connection, qint64 block);
// The key of the newest agreement of the firm, 0 for none.
int newestAgreementKey(Connection& connection, int firm);
// Whether the firm has no agreement yet, so that a new one is its first.
bool isFirstOfFirm(Connection& connection, int firm);
// The invoice number of the newest agreement of the firm that has one; empty for none.
QString newestScoreNumber(Connection& connection, int firm);
// The number of that kind a numbering button makes: from the newest
// agreement's key, or from the newest agreement holding a number of that
// kind (the first is "1"), laid into the three-part layout when it is on.
QString nextDocumentNumber(Connection& connection, DocumentNumber kind, const QString& dateText,
                           const AgreementSettings& settings);
// Whether an agreement other than `own` holds that number of that kind.
bool documentNumberTaken(Connection& connection, DocumentNumber kind, const QString& number,
                         int own);

} // namespace JournalNumbers

// The empty value of a field type: "" for texts, False, 0 for numbers and
// dates, Null otherwise.
QVariant EmptyFieldValue(FieldType type);

// The journal data module of this run; nullptr before it is created.
TDM1* DM1();
