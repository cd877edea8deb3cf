/*
 * TDM1 holds the agreement journal's datasets and the data sources over them, and prepares them
 * for the program's start. The constructor declares every table and query, links each detail to
 * its master and registers the module as the one DM1() returns. DataModuleCreate then gives each
 * dataset the connection, reads the login's rights, brings the database up to the schema the code
 * expects and opens the tables in a fixed order. The rights decide which tables are read-only and
 * whether the lists show soft-deleted rows. ExecSql and OpenQuerySQL reuse two shared query
 * components for ad hoc SQL.
 */
#include "data/Data1.h"

#include "data/Data2.h"
#include "data/JournalSearch.h"
#include "data/NewCatalogue.h"
#include "data/ReferenceGuard.h"
#include "data/SchemaInstaller.h"
#include "data/StartLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/settings/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Dialogs.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>

namespace {

// The function-local static starts as null on first use; handing out a reference lets the
// constructor and destructor set and clear the one module pointer.
TDM1*& instance()
{
    static TDM1* dm1 = nullptr;
    return dm1;
}

constexpr auto EngineTable = ComponentKind::EngineTable;
constexpr auto EngineQuery = ComponentKind::EngineQuery;
constexpr auto AdoQuery = ComponentKind::AdoQuery;
constexpr auto AdoDataset = ComponentKind::AdoDataset;

// Lines of a design-time text, joined as the form designer stores them.
QString lines(std::initializer_list<const char*> parts)
{
    // Each part is read as UTF-8, so the Cyrillic and Latin texts of the declarations come through
    // unchanged.
    QStringList joined;
    for (const char* part : parts)
        joined.append(QString::fromUtf8(part));
    // For example, {"Select *", "From Agreement"} gives "Select *\r\nFrom Agreement", with no line
    // ending after the last part.
    return joined.join(QStringLiteral("\r\n"));
}

// The agreement list's own order, by invoice number.
constexpr const char* agreementOrder = "Order by Score_Num";

// The rights codes and the members they set, in the order they are read.
struct RightCode
{
    // The right's code as it is stored in the role links (ID_TypeRole).
    int code;
    // A pointer to the TDM1 flag for this right; readRights writes through it with this->*member.
    bool TDM1::*member;
};

// readRights first clears every flag listed here, then sets each one whose code the user's role
// holds; a right missing from this table is never read.
const RightCode kRightCodes[] = {
    {60, &TDM1::RightLogin},         {70, &TDM1::RightAgreement},   {71, &TDM1::RightPayment},
    {72, &TDM1::RightTaxBlank},      {73, &TDM1::RightPrint},       {74, &TDM1::RightStatistics},
    {75, &TDM1::RightSelect},        {76, &TDM1::RightImport},      {78, &TDM1::RightHideSums},
    {170, &TDM1::RightDelAgreement}, {171, &TDM1::RightDelPayment}, {172, &TDM1::RightDelTaxBlank},
    {173, &TDM1::RightRun},
};

// The section of vorn2.ini that readInterfaceState reads the category filter from.
const QString kInterface = QStringLiteral("Интерфейс");

// Lines of a page-query file joined by CR LF; empty lines before the first
// text are dropped, nothing follows the last line. The file is in
// Windows-1251, or in UTF-8 when its text did not fit the code page.
QString readPageQuery(const QString& path)
{
    QString text;
    // A file that cannot be read gives an empty text, which looks the same to the caller as an
    // empty file.
    if (!CodePage::readFileUtf8Or1251(path, text))
        return QString();
    // CR LF is tried first in the alternation, so it counts as one line break and not two.
    QStringList fileLines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Only one trailing empty entry is dropped: "A\n\n" splits into "A", "", "" and ends up as
    // "A\r\n".
    if (!fileLines.isEmpty() && fileLines.last().isEmpty())
        fileLines.removeLast();
    QString joined;
    for (const QString& line : std::as_const(fileLines)) {
        // No separator is added while nothing has been joined yet, so leading empty lines vanish:
        // "\nA\r\nB\n" becomes "A\r\nB".
        if (!joined.isEmpty())
            joined += QStringLiteral("\r\n");
        joined += line;
    }
    return joined;
}

// --- list texts saved with the soft-delete restriction around them --------------

const QString kRestrictionAlias = QStringLiteral("VisibleRows");

// Together with restrictionTail this is the wrapper that UnrestrictedListText strips from a stored
// list text.
QString restrictionHead()
{
    return QStringLiteral("SELECT * FROM (\r\n");
}

QString restrictionTail(const QString& table, const QString& key)
{
    // %1 is the alias, %2 the table and %3 the key; for AgrPay and ID_AgrPay the tail reads "\r\n)
    // VisibleRows WHERE VisibleRows.ID_AgrPay IN (SELECT ID_AgrPay FROM AgrPay WHERE fDelete IS
    // NULL)".
    return QStringLiteral("\r\n) %1 WHERE %1.%3 IN (SELECT %3 FROM %2 WHERE fDelete IS NULL)")
        .arg(kRestrictionAlias, table, key);
}

} // namespace

TDM1* DM1()
{
    // Null before the first TDM1 is constructed and after the registered one is destroyed.
    return instance();
}

// The order of the steps matters: links and events refer to the dataset pointers that
// declareDatasets fills in. The module is registered only after all of that, so DM1() never hands
// out a half-built module.
TDM1::TDM1(TDM2& dm2, QObject* parent) : QObject(parent), m_dm2(dm2)
{
    setObjectName(QStringLiteral("DM1"));
    declareDatasets();
    declareLinks();
    declareCalculatedFields();
    declareAgreementEvents();
    declarePaymentEvents();
    declareDetailEvents();
    ReferenceGuard::install(m_components);
    Seek = new JournalSearch(*this, this);
    instance() = this;
}

TDM1::~TDM1()
{
    // Datasets go before their data sources and the connection.
    delete Seek;
    // Datasets are created without a QObject parent and are owned through m_components; the data
    // sources have this module as their parent and go later, when the QObject base is destroyed.
    for (Dataset* dataset : std::as_const(m_components))
        delete dataset;
    m_components.clear();
    // The global is cleared only while it still names this module, so a module constructed later
    // stays registered.
    if (instance() == this)
        instance() = nullptr;
}

Connection& TDM1::connection() const
{
    // Every dataset shares the connection that TDM2 holds.
    return m_dm2.connection();
}

// --- declaration ----------------------------------------------------------------

Dataset* TDM1::component(const char* name, ComponentKind kind)
{
    // The dataset has no parent; the destructor deletes it through m_components, and
    // DataModuleCreate gives it its connection through the same list.
    auto* dataset = new Dataset(kind);
    dataset->setObjectName(QString::fromLatin1(name));
    m_components.append(dataset);
    return dataset;
}

Dataset* TDM1::table(const char* name, ComponentKind kind, const QString& tableName,
                     const QString& order)
{
    // The order names index fields separated by ";" (for example "ID_Agreement;Address"); an empty
    // order leaves the table's index field names unset.
    Dataset* dataset = component(name, kind);
    dataset->setTableName(tableName);
    if (!order.isEmpty())
        dataset->setIndexFieldNames(order);
    return dataset;
}

Dataset* TDM1::query(const char* name, ComponentKind kind, const QString& text,
                     const QString& updateTable, const QString& key)
{
    // Without an update table the query gets no table or key to write its edits to.
    Dataset* dataset = component(name, kind);
    dataset->setKind(DatasetKind::Query);
    dataset->setCommandText(text);
    if (!updateTable.isEmpty())
        dataset->setUpdateTable(updateTable, key);
    return dataset;
}

DataSource* TDM1::source(const char* name, Dataset* dataset)
{
    // Parented to the module, so it is deleted with it; m_sources keeps it for lookup by the
    // module.
    auto* dataSource = new DataSource(dataset, this);
    dataSource->setObjectName(QString::fromLatin1(name));
    m_sources.append(dataSource);
    return dataSource;
}

void TDM1::declareDatasets()
{
    // Query texts that hold a parameter such as ":ID_Agreement" or ":ID_Firm" take its value from
    // the data source that declareLinks sets on them.
    QbAgreement =
        query("QbAgreement", AdoDataset, lines({"Select *", "From Agreement", agreementOrder}),
              QStringLiteral("Agreement"), QStringLiteral("ID_Agreement"));
    // The main window sorts and thins the rows held only while the database
    // shows no change since they were read.
    QbAgreement->setTracksChanges(true);
    TsAgreement = table("TsAgreement", EngineTable, "Agreement", "ID_Agreement");
    // Several datasets read the same table (AgrObject here, BankScore, AgrPay) as separate
    // cursors, so each keeps its own position, order, master link and read-only setting.
    TbAgrObject = table("TbAgrObject", EngineTable, "AgrObject", "ID_Agreement;Address");
    TaAgrObject = table("TaAgrObject", EngineTable, "AgrObject", "ID_Agreement;Address");
    TsAgrObject = table("TsAgrObject", EngineTable, "AgrObject", "ID_AgrObject");
    TbAgrUser = table("TbAgrUser", EngineTable, "AgrUser", "ID_Agreement;DateFirst");
    TbAgrService = table("TbAgrService", EngineTable, "AgrService", "ID_Agreement;DateFirst");
    TbAgrVisit = table("TbAgrVisit", EngineTable, "AgrVisit", "ID_Agreement;DateInput");
    TbAgrDoc = table("TbAgrDoc", EngineTable, "AgrDoc", "ID_Agreement;DateTake");
    TbAgrTask = table("TbAgrTask", EngineTable, "AgrTask", "ID_Agreement;DateStart");
    TbAgrPlan = table("TbAgrPlan", EngineTable, "AgrPlan", "ID_Agreement;Number");
    TcBankScore = table("TcBankScore", EngineTable, "BankScore", "ID_Firm;ID_Bank");
    TcBankScore->setReadOnly(true);
    TrBankScore = table("TrBankScore", EngineTable, "BankScore", "ID_Firm;ID_Bank");
    TrBankScore->setReadOnly(true);
    TaPayment = query("TaPayment", AdoQuery,
                      lines({"Select P.ID_AgrPay, P.PaymentDate, P.Number, P.Firm_Name, P.Summ, "
                             "P.Note, P.ID_TypeOrder, P.fDelete",
                             "From AgrPay P, AgrPayLnk L",
                             "Where P.ID_AgrPay = L.ID_AgrPay And L.ID_Agreement =:ID_Agreement",
                             "Order By P.PaymentDate"}));
    QbPayment = query("QbPayment", AdoDataset,
                      lines({"Select *", "From AgrPay", "Order by PaymentDate Desc"}),
                      QStringLiteral("AgrPay"), QStringLiteral("ID_AgrPay"));
    TsPayment = table("TsPayment", EngineTable, "AgrPay", "ID_AgrPay");
    TtPayment = table("TtPayment", EngineTable, "AgrPay", "ID_AgrPay");
    TbPaymentLnk = table("TbPaymentLnk", EngineTable, "AgrPayLnk", "ID_AgrPay;ID_Agreement");
    TpBankscore = table("TpBankscore", EngineTable, "BankScore", "ID_Firm;ID_Bank");
    QbTaxBlank = query("QbTaxBlank", AdoDataset,
                       lines({"Select *", "From AgrTax", "Order by DatePrint Desc"}),
                       QStringLiteral("AgrTax"), QStringLiteral("ID_AgrTax"));
    TbTaxBlankLnk = table("TbTaxBlankLnk", EngineTable, "AgrTaxLnk", "ID_AgrTax;ID_AgrPay");
    TtPaymentLnk = table("TtPaymentLnk", EngineTable, "AgrPayLnk", "ID_AgrPay;ID_Agreement");
    QbPeople = table("QbPeople", EngineTable, "People", "Family");
    QbFirm = table("QbFirm", EngineTable, "Firm", "Name_Who");
    TbDepartment = table("TbDepartment", EngineTable, "dbo.Department", "ID_Firm;Name");
    TbBankScore = table("TbBankScore", EngineTable, "BankScore", "ID_Firm;ID_Bank");
    TbWorking = query("TbWorking", AdoDataset,
                      lines({"Select W.ID_Working, W.ID_People, W.ID_Firm, W.ID_TypeWorking, "
                             "W.ID_TypeActivity, W.ID_Department, W.DateIn, W.DateOut, P.Family "
                             "People",
                             "From Working W, People P ",
                             "Where W.ID_Firm=:ID_Firm And P.ID_People = W.ID_People ",
                             "ORDER By W.ID_Firm, W.DateIn"}),
                      QStringLiteral("Working"), QStringLiteral("ID_Working"));
    // QbBank and QsBank share one text and one update table but are separate cursors.
    const QString banks = lines({"Select *", "From Bank", "Order By ID_Bank"});
    QbBank = query("QbBank", AdoQuery, banks, QStringLiteral("Bank"), QStringLiteral("ID_Bank"));
    QsBank = query("QsBank", AdoQuery, banks, QStringLiteral("Bank"), QStringLiteral("ID_Bank"));
    QsPeople =
        query("QsPeople", AdoDataset, QStringLiteral("Select * From People Where ID_People = 0"),
              QStringLiteral("People"), QStringLiteral("ID_People"));
    QsFirm = query("QsFirm", AdoDataset, QStringLiteral("Select * From Firm Where ID_Firm = 0"),
                   QStringLiteral("Firm"), QStringLiteral("ID_Firm"));
    QbDecision = table("QbDecision", AdoDataset, "Decision", "ID_Decision");
    QiDecision = table("QiDecision", AdoDataset, "Decision", "ID_Decision");
    QbListDoc = query("QbListDoc", AdoDataset, lines({"Select *", "From ListDoc", "Order by Name"}),
                      QStringLiteral("ListDoc"), QStringLiteral("ID_ListDoc"));
    TbListDocLnk = table("TbListDocLnk", EngineTable, "ListDocLnk", "ID_ListDoc;Number");
    QbListWork =
        query("QbListWork", AdoDataset, lines({"Select * ", "FROM ListWork", "Order By Name"}),
              QStringLiteral("ListWork"), QStringLiteral("ID_ListWork"));
    TbListWorkLnk = table("TbListWorkLnk", EngineTable, "ListWorkLnk", "ID_ListWork;Number");
    QbListPlan =
        query("QbListPlan", AdoDataset, lines({"Select *", "From ListPlan", "Order by Name"}),
              QStringLiteral("ListPlan"), QStringLiteral("ID_ListPlan"));
    TbListPlanLnk = table("TbListPlanLnk", EngineTable, "ListPlanLnk", "ID_ListPlan;Number");
    QbAgrTree = query("QbAgrTree", AdoDataset,
                      lines({"Select *", "From AgrTree", "Where ID_Primary=:idAgrTree",
                             "Order By ID_Primary, Name"}),
                      QStringLiteral("AgrTree"), QStringLiteral("ID_AgrTree"));
    TbAgrTree = table("TbAgrTree", EngineTable, "AgrTree", "ID_AgrTree");
    QbTaskUser = query("QbTaskUser", AdoDataset,
                       lines({"Select ID_People, Max( NamePeople) Family", "From AgrTask ",
                              "Group By ID_People"}));
    QsAgrTask = query("QsAgrTask", AdoDataset,
                      lines({"Select * ", "From AgrTask", "Where ID_People =:ID_People"}),
                      QStringLiteral("AgrTask"), QStringLiteral("ID_AgrTask"));
    TsAgrService = table("TsAgrService", EngineTable, "AgrService", "ID_AgrTask;DateFirst");
    QiAgrObject = query("QiAgrObject", AdoDataset,
                        lines({"Select * ", "From AgrObject ", "Where ID_Agreement=:ID_Agreement"}),
                        QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    QiAgrTask = query("QiAgrTask", AdoDataset,
                      lines({"Select * ", "From AgrTask", "Where ID_Agreement=:ID_Agreement"}),
                      QStringLiteral("AgrTask"), QStringLiteral("ID_AgrTask"));
    QbSelect = query("QbSelect", AdoDataset, lines({"Select * ", "FROM Agreement"}),
                     QStringLiteral("Agreement"), QStringLiteral("ID_Agreement"));
    // These start with no text; ExecSql and OpenQuerySQL set the text of Query and QuerySQL each
    // time they run one.
    QbObjUser = query("QbObjUser", AdoQuery, QString());
    QbAdo = query("QbAdo", AdoDataset, QString());
    Query = query("Query", EngineQuery, QString());
    QuerySQL = query("QuerySQL", EngineQuery, QString());
    QbSql = query("QbSql", EngineQuery, QString());
    QpQuery = query("QpQuery", EngineQuery, QString());
}

void TDM1::declareLinks()
{
    DbAgreement = source("DbAgreement", QbAgreement);
    DbPayment = source("DbPayment", QbPayment);
    DbPaymentLnk = source("DbPaymentLnk", TbPaymentLnk);
    DbTaxBlank = source("DbTaxBlank", QbTaxBlank);
    DbTaxBlankLnk = source("DbTaxBlankLnk", TbTaxBlankLnk);
    DbFirm = source("DbFirm", QbFirm);
    DbPeople = source("DbPeople", QbPeople);
    DbWorking = source("DbWorking", TbWorking);
    DbBank = source("DbBank", QbBank);
    DbBankScore = source("DbBankScore", TbBankScore);
    DbDecision = source("DbDecision", QbDecision);
    DbListDoc = source("DbListDoc", QbListDoc);
    DbListDocLnk = source("DbListDocLnk", TbListDocLnk);
    DbListWork = source("DbListWork", QbListWork);
    DbListWorkLnk = source("DbListWorkLnk", TbListWorkLnk);
    DbListPlan = source("DbListPlan", QbListPlan);
    DbListPLanLnk = source("DbListPLanLnk", TbListPlanLnk);
    DbAgrTree = source("DbAgrTree", QbAgrTree);
    DbTaskUser = source("DbTaskUser", QbTaskUser);
    DsAgrTask = source("DsAgrTask", QsAgrTask);
    DsAgrService = source("DsAgrService", TsAgrService);
    DbAgrObject = source("DbAgrObject", TbAgrObject);
    DbAgrUser = source("DbAgrUser", TbAgrUser);
    DbAgrService = source("DbAgrService", TbAgrService);
    DbAgrVisit = source("DbAgrVisit", TbAgrVisit);
    DbAgrDoc = source("DbAgrDoc", TbAgrDoc);
    DbAgrTask = source("DbAgrTask", TbAgrTask);
    DbAgrPlan = source("DbAgrPlan", TbAgrPlan);
    DbDepartment = source("DbDepartment", TbDepartment);
    DaPayment = source("DaPayment", TaPayment);
    DaAgrObject = source("DaAgrObject", TaAgrObject);
    DsAgreement = source("DsAgreement", TsAgreement);
    DcBankScore = source("DcBankScore", TcBankScore);
    DrBankScore = source("DrBankScore", TrBankScore);
    DpBankscore = source("DpBankscore", TpBankscore);
    DtPayment = source("DtPayment", TtPayment);
    DtPaymentLnk = source("DtPaymentLnk", TtPaymentLnk);
    DbObjUser = source("DbObjUser", QbObjUser);
    DbSelect = source("DbSelect", QbSelect);
    DiAgrObject = source("DiAgrObject", QiAgrObject);
    DiAgrTask = source("DiAgrTask", QiAgrTask);

    const QString agreement = QStringLiteral("ID_Agreement");
    // Each of these details shows only the rows of the agreement that DbAgreement currently stands
    // on, matched by ID_Agreement.
    for (Dataset* detail : {TbAgrObject, TaAgrObject, TbAgrUser, TbAgrService, TbAgrVisit, TbAgrDoc,
                            TbAgrTask, TbAgrPlan})
        detail->setMasterSource(DbAgreement, agreement);
    // Here the master field and the detail field differ: the agreement's Cust_Firm is matched
    // against the bank accounts' ID_Firm, and Reg_Firm likewise in the next link.
    TcBankScore->setMasterSource(DbAgreement, QStringLiteral("Cust_Firm"),
                                 QStringLiteral("ID_Firm"));
    TrBankScore->setMasterSource(DbAgreement, QStringLiteral("Reg_Firm"),
                                 QStringLiteral("ID_Firm"));
    // TaPayment's query takes :ID_Agreement from DbAgreement instead of filtering through a master
    // link.
    TaPayment->setDataSource(DbAgreement);
    TbPaymentLnk->setMasterSource(DbPayment, QStringLiteral("ID_AgrPay"));
    TpBankscore->setMasterSource(DbPayment, QStringLiteral("ID_Firm"));
    TbTaxBlankLnk->setMasterSource(DbTaxBlank, QStringLiteral("ID_AgrTax"));
    // A chain: TtPaymentLnk follows TbTaxBlankLnk, which itself follows the current tax blank
    // through DbTaxBlank.
    TtPaymentLnk->setMasterSource(DbTaxBlankLnk, QStringLiteral("ID_AgrPay"));
    TbDepartment->setMasterSource(DbFirm, QStringLiteral("ID_Firm"));
    TbBankScore->setMasterSource(DbFirm, QStringLiteral("ID_Firm"));
    // The :ID_Firm parameter of TbWorking's query is read from the current firm.
    TbWorking->setDataSource(DbFirm);
    TbWorking->setRowsNameMasterKeyIn(QStringLiteral("ID_Firm"));
    TbListDocLnk->setMasterSource(DbListDoc, QStringLiteral("ID_ListDoc"));
    TbListWorkLnk->setMasterSource(DbListWork, QStringLiteral("ID_ListWork"));
    TbListPlanLnk->setMasterSource(DbListPlan, QStringLiteral("ID_ListPlan"));
    QsAgrTask->setDataSource(DbTaskUser);
    TsAgrService->setMasterSource(DsAgrTask, QStringLiteral("ID_AgrTask"));
    QiAgrObject->setDataSource(DsAgrTask);
    QiAgrTask->setDataSource(DsAgrTask);
    // TtPayment shows only payments whose ID_TypeOrder is null or zero, for as long as the filter
    // stays on.
    TtPayment->setFilter(QStringLiteral("ID_TypeOrder = Null Or ID_TypeOrder = 0"));
    TtPayment->setFiltered(true);
}

// --- creation -------------------------------------------------------------------

void TDM1::DataModuleCreate()
{
    // DM1Created turns true only on the last line, so a throw from any step below leaves it false.
    StartProgress& progress = StartProgress::current();
    progress.DM1Created = false;
    FilterTree = 0;
    FilterTreeIds.clear();
    // Every dataset needs the connection before any of them is opened.
    for (Dataset* dataset : std::as_const(m_components))
        dataset->setConnection(&connection());
    // The start asks after many tables, columns and indexes: one read answers them.
    const CatalogueSnapshot catalogue(connection());
    // Rights are read before anything else is opened, since the read-only settings and the list
    // restrictions below depend on them.
    try {
        readRights();
    } catch (...) {
        // Rights that could not be read hold nothing: the start stops.
        stopStart();
        throw;
    }
    if (!RightRun)
        stopStart();
    setReadOnlyTables();
    openSharedTables();
    progress.LogTableOpen(QStringLiteral("Agreement"));
    // The Agreement table must exist before ensureImportKey looks for its Import_Key column.
    ensureTable(QStringLiteral("Agreement"));
    ensureImportKey();
    addMissingIndexes();
    // Before the journal is read: its tests of bits and days find what other
    // programs' values mean.
    SchemaInstaller(connection(), MainFolders::current().StartPath)
        .normaliseStoredValues(&m_leftForOwner);
    readInterfaceState();
    readPageQueries();
    openJournalTables();
    // This comes after openJournalTables, since ensureTaxInvoiceRate inside it can still add to
    // m_leftForOwner; the user then gets one message for all of it.
    tellUpkeepLeftForOwner();
    applyDecisionSizes();
    // These open last, once the agreements and payments their master links read from are already
    // open.
    for (Dataset* dataset : {QbDecision, TrBankScore, TcBankScore, TpBankscore})
        dataset->Open();
    // SQL Server's session setting: date literals sent on this connection are read as day, month,
    // year.
    ExecSql(QStringLiteral("SET DATEFORMAT dmy"));
    progress.DM1Created = true;
}

void TDM1::readRights()
{
    // Every right is cleared first, so each early return below leaves the user with no rights at
    // all.
    for (const RightCode& right : kRightCodes)
        this->*right.member = false;
    Dataset* typeRole = m_dm2.TbTypeRole;
    // Code 70 is the agreement right of kRightCodes; when the role types lack it, the codes are
    // inserted and the role types are read again.
    if (!typeRole->Locate(QStringLiteral("ID_TypeRole"), 70)) {
        NewCatalogue::insertRightCodes(connection());
        typeRole->Refresh();
        m_dm2.TbRoleLnk->RecalculateFields(); // the rights list shows their names
    }
    Dataset* access = m_dm2.TbAccess;
    // A login missing from the access table, a null role or a role that is not found all end here
    // with every right false.
    if (!access->Locate(QStringLiteral("Login"), m_dm2.LoginName, LocateOptions{true, false}))
        return;
    const QVariant role = access->FieldByName(QStringLiteral("ID_Role")).Value();
    if (role.isNull() || !m_dm2.TbRole->Locate(QStringLiteral("ID_Role"), role))
        return;
    // The rights table follows the role it is a detail of.
    Dataset* codes = m_dm2.TbRoleLnk;
    // Lookup gives null when the role's links hold no row with that code, so each right is true
    // only when its code is present.
    for (const RightCode& right : kRightCodes)
        this->*right.member =
            !codes->Lookup(QStringLiteral("ID_TypeRole"), right.code, QStringLiteral("ID_TypeRole"))
                 .isNull();
}

// The start-up closes the main window and ends the run when it sees StopStart.
void TDM1::stopStart()
{
    StartProgress& progress = StartProgress::current();
    // The log is closed before the flag is set.
    progress.CloseLog();
    progress.StopStart = true;
}

void TDM1::setReadOnlyTables()
{
    // A table is writable only with the right that governs it, so the rights must be read before
    // this runs.
    for (Dataset* dataset : {TsAgreement, TbAgrObject, TsAgrObject})
        dataset->setReadOnly(!RightAgreement);
    for (Dataset* dataset : {TsPayment, TbPaymentLnk})
        dataset->setReadOnly(!RightPayment);
    TbTaxBlankLnk->setReadOnly(!RightTaxBlank);
}

void TDM1::openSharedTables()
{
    StartProgress& progress = StartProgress::current();
    SchemaInstaller installer(connection(), MainFolders::current().StartPath);
    progress.LogTableOpen(QStringLiteral("People"));
    QbPeople->Open();
    progress.LogTableOpen(QStringLiteral("Firm"));
    // The column is ensured before QbFirm opens, so the opened dataset sees it; Working and
    // BankScore below follow the same order.
    installer.ensureColumn(QStringLiteral("Firm"), QStringLiteral("License"));
    QbFirm->Open();
    progress.LogTableOpen(QStringLiteral("Bank"));
    QbBank->Open();
    QsBank->Open();
    progress.LogTableOpen(TbDepartment->TableName());
    TbDepartment->Open();
    progress.LogTableOpen(QStringLiteral("Working"));
    installer.ensureColumn(QStringLiteral("Working"), QStringLiteral("ID_TypeActivity"));
    TbWorking->Open();
    progress.LogTableOpen(TbBankScore->TableName());
    installer.widenColumns(&m_leftForOwner);
    TbBankScore->Open();
}

// The indexes only make the journal faster: a login that may not create
// them (not the catalogue's owner) works on without them.
void TDM1::addMissingIndexes()
{
    SchemaInstaller(connection(), MainFolders::current().StartPath)
        .addMissingIndexes(&m_leftForOwner);
}

// The rate a tax invoice was issued at is kept with it; without the column
// (an older catalogue whose owner has not added it yet) the rate is taken
// from the invoice's stored sum and VAT.
void TDM1::ensureTaxInvoiceRate()
{
    const QString table = QStringLiteral("AgrTax"), column = QStringLiteral("PercentPDV");
    // A login that cannot add the column leaves it missing and puts the statement it needed into
    // m_leftForOwner for the owner.
    SchemaInstaller(connection(), MainFolders::current().StartPath)
        .ensureColumn(table, column, &m_leftForOwner);
    // m_taxRateStored reflects what the database holds after that attempt, not whether the attempt
    // succeeded.
    m_taxRateStored = connection().columnExists(table, column);
}

// An import recognises on a rerun what it wrote before by the key it keeps
// with each agreement; without the column (an older catalogue whose owner
// has not added it yet) it goes by the invoice numbers alone.
// A column the owner gave another type (a number, a date, a text too short
// for a key) would refuse every agreement an import writes: the start names
// it, and the imports go by the invoice numbers alone.
void TDM1::ensureImportKey()
{
    const QString table = QStringLiteral("Agreement"), column = QStringLiteral("Import_Key");
    SchemaInstaller installer(connection(), MainFolders::current().StartPath);
    installer.ensureColumn(table, column, &m_leftForOwner);
    // The reason is reset on each call, so a column added since the last check no longer shows a
    // reason.
    m_importKeyLack.clear();
    m_importKeyStored = connection().columnExists(table, column);
    if (!m_importKeyStored) {
        // The reason is kept in m_importKeyLack for the import's messages; no dialog is shown for
        // a missing column, since tellUpkeepLeftForOwner names the statement to run.
        m_importKeyLack = QStringLiteral("у базі даних немає поля %1.%2, а додати його може лише "
                                         "власник бази даних")
                              .arg(table, column);
        return;
    }
    // An empty answer leaves the key in use; any other answer is the column's type as the database
    // reports it.
    const QString type = installer.foreignColumnType(table, column);
    if (type.isEmpty())
        return;
    m_importKeyStored = false;
    m_importKeyLack = QStringLiteral("поле %1.%2 у базі даних має тип %3, а не текст до %4 знаків")
                          .arg(table, column, type)
                          .arg(Schema::find(table)->column(column)->size);
    Dialogs::current().showMessage(
        QStringLiteral("Поле %1.%2 у базі даних має тип %3, а програма зберігає в ньому текст до "
                       "%4 знаків. Програма працює без цього поля: повторний імпорт впізнає вже "
                       "імпортовані угоди лише за номерами рахунків, а угоди без номера рахунку "
                       "імпортує знову. Власник бази даних має змінити тип поля на varchar(%4).")
            .arg(table, column, type)
            .arg(Schema::find(table)->column(column)->size));
}

// The upkeep a login that does not own the tables could not make: the work
// goes on, and the user is told what the catalogue's owner has to run.
void TDM1::tellUpkeepLeftForOwner()
{
    // Nothing was left undone, so no message is shown.
    if (m_leftForOwner.isEmpty())
        return;
    Dialogs::current().showMessage(
        QStringLiteral("Користувач %1 не є власником таблиць бази даних і не може їх оновити. "
                       "Програма працює без цього оновлення; власник бази даних має виконати:\n%2;")
            .arg(m_dm2.LoginName, m_leftForOwner.join(QStringLiteral(";\n"))));
    // Cleared, so a later call does not repeat statements the user has already been shown.
    m_leftForOwner.clear();
}

void TDM1::ensureTable(const QString& tableName)
{
    // The installer is built only when the table is missing; an existing table is left unchanged.
    if (!TableExists(tableName))
        SchemaInstaller(connection(), MainFolders::current().StartPath).ensureTable(tableName);
}

void TDM1::openJournalTable(const QString& tableName, std::initializer_list<Dataset*> datasets,
                            bool announce)
{
    // False for the plan tables at the end of openJournalTables, which open without a line in the
    // start log.
    if (announce)
        StartProgress::current().LogTableOpen(tableName);
    ensureTable(tableName);
    for (Dataset* dataset : datasets)
        dataset->Open();
}

void TDM1::readInterfaceState()
{
    // vorn2.ini in the start folder; missing keys give 0 and an empty text.
    const IniFile ini(QDir(MainFolders::current().StartPath).filePath(QStringLiteral("vorn2.ini")));
    FilterTree = ini.readInteger(kInterface, QStringLiteral("Код фильтра по категории"), 0);
    FilterTreeIds =
        ini.readString(kInterface, QStringLiteral("Кода для фильтра по категориям"), QString());
}

// A text saved with the soft-delete restriction around it reads back as the
// caller's text; the lists apply the restriction themselves where it holds.
void TDM1::readPageQueries()
{
    struct Page
    {
        QString file;
        Dataset* list;
        QString table, key;
    };
    const QDir work(MainFolders::current().StartPath);
    const QList<Page> pages = {{QStringLiteral("vorn2.sql"), QbAgreement,
                                QStringLiteral("Agreement"), QStringLiteral("ID_Agreement")},
                               {QStringLiteral("vorn2pay.sql"), QbPayment, QStringLiteral("AgrPay"),
                                QStringLiteral("ID_AgrPay")},
                               {QStringLiteral("vorn2tax.sql"), QbTaxBlank,
                                QStringLiteral("AgrTax"), QStringLiteral("ID_AgrTax")}};
    for (const Page& page : pages) {
        const QString path = work.filePath(page.file);
        // Without the file the list keeps the text declared in declareDatasets.
        if (QFileInfo::exists(path))
            page.list->setCommandText(
                UnrestrictedListText(readPageQuery(path), page.table, page.key));
    }
}

QString TDM1::UnrestrictedListText(const QString& text, const QString& tableName,
                                   const QString& key)
{
    const QString head = restrictionHead(), tail = restrictionTail(tableName, key);
    // The size test keeps a head and tail that overlap from being cut: "SELECT * FROM (\r\n)
    // VisibleRows WHERE …" matches both, yet is two characters shorter than head plus tail, so it
    // comes back unchanged.
    if (text.startsWith(head) && text.endsWith(tail) && text.size() >= head.size() + tail.size())
        return text.mid(head.size(), text.size() - head.size() - tail.size());
    return text;
}

// Without the delete right the list shows only rows that are not soft-deleted,
// whatever its text and however it is read again.
void TDM1::restrictList(Dataset* list, const QString& tableName, const QString& key)
{
    // %1 is the table and %2 the key: for Agreement it reads "r.ID_Agreement IN (SELECT
    // ID_Agreement FROM Agreement WHERE fDelete IS NULL)".
    list->setRowRestriction(
        QStringLiteral("r.%2 IN (SELECT %2 FROM %1 WHERE fDelete IS NULL)").arg(tableName, key));
}

void TDM1::openJournalTables()
{
    // The restriction is set before the list opens, so the first read already applies it; the same
    // holds for payments and tax blanks below.
    if (!RightDelAgreement)
        restrictList(QbAgreement, QStringLiteral("Agreement"), QStringLiteral("ID_Agreement"));
    // Sorted in memory as the main window sorts it: SQLite would sort the wide
    // rows through the collation.
    QbAgreement->OpenSortedInMemory(
        QString::fromLatin1(agreementOrder),
        [](const Dataset::FieldReader& field) { return field(QStringLiteral("Score_Num")); });
    openJournalTable(QStringLiteral("AgrObject"), {TbAgrObject});
    openJournalTable(QStringLiteral("AgrUser"), {TbAgrUser});
    openJournalTable(QStringLiteral("AgrTask"), {TbAgrTask});
    openJournalTable(QStringLiteral("AgrService"), {TbAgrService});
    openJournalTable(QStringLiteral("AgrVisit"), {TbAgrVisit});
    openJournalTable(QStringLiteral("AgrDoc"), {TbAgrDoc});
    // Only makes sure AgrPay exists and logs it; its datasets are opened below, after the
    // restriction.
    openJournalTable(QStringLiteral("AgrPay"), {});
    if (!RightDelPayment)
        restrictList(QbPayment, QStringLiteral("AgrPay"), QStringLiteral("ID_AgrPay"));
    for (Dataset* dataset : {QbPayment, TsPayment, TtPayment})
        dataset->Open();
    openJournalTable(QStringLiteral("AgrPayLnk"), {TbPaymentLnk, TtPaymentLnk});
    openJournalTable(QStringLiteral("AgrTax"), {});
    // The AgrTax table must exist before its rate column is checked, and before QbTaxBlank opens
    // with that column.
    ensureTaxInvoiceRate();
    if (!RightDelTaxBlank)
        restrictList(QbTaxBlank, QStringLiteral("AgrTax"), QStringLiteral("ID_AgrTax"));
    QbTaxBlank->Open();
    openJournalTable(QStringLiteral("AgrTaxLnk"), {TbTaxBlankLnk});
    openJournalTable(QStringLiteral("ListDoc"), {QbListDoc});
    openJournalTable(QStringLiteral("ListDocLnk"), {TbListDocLnk});
    openJournalTable(QStringLiteral("ListWork"), {QbListWork});
    openJournalTable(QStringLiteral("ListWorkLnk"), {TbListWorkLnk});
    openJournalTable(QStringLiteral("AgrTree"),
                     {QbAgrTree, TbAgrTree, QbTaskUser, QsAgrTask, TsAgrService});
    // The agreement list was read before the categories were open: its rows
    // take their category names now.
    QbAgreement->RecalculateFields();
    openJournalTable(QStringLiteral("AgrPlan"), {TbAgrPlan}, false);
    openJournalTable(QStringLiteral("ListPlan"), {QbListPlan}, false);
    openJournalTable(QStringLiteral("ListPlanLnk"), {TbListPlanLnk}, false);
}

bool TDM1::readOnUse(const Dataset* cursor) const
{
    // Only these two cursors are left closed at the start and read when first used.
    return cursor == TsAgreement || cursor == TsAgrObject;
}

Dataset& TDM1::OpenOnUse(Dataset* cursor) const
{
    // Any other cursor comes back as it is, whether it is open or closed.
    if (readOnUse(cursor) && !cursor->Active())
        cursor->Open();
    return *cursor;
}

void TDM1::RefreshWhenRead(Dataset* cursor)
{
    // A read-on-use cursor that is still closed is skipped: it reads fresh rows when it is opened.
    // Every other cursor is refreshed.
    if (!readOnUse(cursor) || cursor->Active())
        cursor->Refresh();
}

// The text fields of QbDecision take the lengths the database declares.
void TDM1::applyDecisionSizes()
{
    Connection& db = connection();
    const QString decision = QStringLiteral("Decision");
    // "Where 1 = 0" returns no rows, yet the record still names every column of Decision.
    const QSqlRecord columns =
        db.query(QStringLiteral("Select * From Decision Where 1 = 0")).record();
    for (int i = 0; i < columns.count(); ++i) {
        const int size = db.varcharSize(decision, columns.fieldName(i));
        // Columns for which varcharSize gives no positive length keep the field size they already
        // have.
        if (size > 0)
            QbDecision->setFieldSize(columns.fieldName(i), size);
    }
}

// --- running SQL ------------------------------------------------------------------

bool TDM1::TableExists(const QString& tableName)
{
    // The name is reduced to its plain form by the SQL dialect before the lookup, so names given
    // in a longer form, such as "dbo.Department", can be passed in too.
    return connection().tableExists(SqlDialect::plainTableName(tableName));
}

void TDM1::ExecSqlFile(const QString& fileName)
{
    m_dm2.ExecScriptFile(fileName);
}

void TDM1::ExecSql(const QString& sql)
{
    // A run left open by an earlier use is closed before the text is replaced.
    Query->Close();
    Query->setCommandText(sql);
    // The guard closes Query also when ExecSQL throws, so the next call finds it closed.
    const auto close = qScopeGuard([this] { Query->Close(); });
    Query->ExecSQL();
}

bool TDM1::OpenQuerySQL(const QString& sql)
{
    return OpenQuerySQL(sql, {});
}

bool TDM1::OpenQuerySQL(const QString& sql, const QVariantMap& params)
{
    QuerySQL->Close();
    // The filter goes off, so one set by an earlier use cannot hide rows of the new query.
    QuerySQL->setFiltered(false);
    QuerySQL->setCommandText(sql);
    // Parameters are set by name; an empty map runs the text as it stands.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        QuerySQL->setParamValue(it.key(), it.value());
    QuerySQL->Open();
    // Gives false when the open leaves the query inactive.
    return QuerySQL->Active();
}
