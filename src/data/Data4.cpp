/*
 * Declares the data module of the service catalogue, the service-list templates and the agreement
 * estimates: tables and queries on one connection, linked master to detail through data sources.
 * The constructor declares every dataset first and then attaches event rules to them, because the
 * rules refer to those pointers. The rules assign keys, number rows within their master, stamp
 * creation and edit times, cascade deletes and reread rows after posts. DataModuleCreate opens the
 * tables and installs any that are missing. Built on the journal, the module hooks two of the
 * journal's callbacks and releases them when it is destroyed.
 */
#include "data/Data4.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/SchemaInstaller.h"
#include "data/StartLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QScopeGuard>

#include <optional>

namespace {

// Holds the one module that DM4() returns. The constructor sets it as its last step, and the
// destructor clears it only if it still points to that module.
TDM4*& instance()
{
    static TDM4* dm4 = nullptr;
    return dm4;
}

// Writes the current wall-clock time into the named date-time field of the row being edited.
void stampNow(Dataset& dataset, const QString& field)
{
    dataset.FieldByName(field).setAsDateTime(WallClock::now());
}

// Gives the table a dataset writes to: the update table of a query, otherwise its own table name.
// For example, TbServiceLnk writes to "ServiceList".
QString writeTableOf(const Dataset& dataset)
{
    return dataset.UpdateTable().isEmpty() ? dataset.TableName() : dataset.UpdateTable();
}

// "Name, Description" when both are there, else whichever is.
QString fullNameOf(const QString& name, const QString& description)
{
    // Trimming removes the lone space when one part is empty: "Pipe" with "" gives "Pipe", and ""
    // with "steel" gives "steel".
    const QString separator =
        !name.isEmpty() && !description.isEmpty() ? QStringLiteral(", ") : QStringLiteral(" ");
    return (name + separator + description).trimmed();
}

} // namespace

TDM4* DM4()
{
    return instance();
}

// Declarations come before events because each rule captures dataset pointers that must already
// exist. The estimate datasets follow the given agreement source.
TDM4::TDM4(Connection& connection, DataSource* agreement, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DM4"));
    declareCatalogue();
    declareTemplates();
    declareEstimate(agreement);
    declareCatalogueEvents();
    declareTemplateEvents();
    declareEstimateEvents();
    instance() = this;
}

// Installs the journal's callbacks so that the journal can delete the current agreement's estimate
// and list this module's datasets.
TDM4::TDM4(TDM1& journal, QObject* parent) : TDM4(journal.connection(), journal.DbAgreement, parent)
{
    m_journal = &journal;
    journal.DeleteAgreementEstimates = [this] { DeleteAgreementEstimate(); };
    journal.DM4Components = [this] { return Components(); };
}

// Clears the journal's callbacks so that the journal never calls into a destroyed module.
TDM4::~TDM4()
{
    if (m_journal) {
        m_journal->DeleteAgreementEstimates = nullptr;
        m_journal->DM4Components = nullptr;
    }
    if (instance() == this)
        instance() = nullptr;
}

// --- declaration ------------------------------------------------------------

Dataset* TDM4::table(const char* name, ComponentKind kind, const QString& tableName)
{
    // Every dataset is a child of this module, so Components finds it and the module deletes it.
    auto* dataset = new Dataset(kind, this);
    dataset->setObjectName(QLatin1String(name));
    dataset->setConnection(&m_connection);
    dataset->setTableName(tableName);
    return dataset;
}

Dataset* TDM4::query(const char* name, ComponentKind kind, const QString& text,
                     const QString& updateTable, const QString& key)
{
    // A query with no update table gets none set. Queries such as QbCostSrv, QbCostLnk and
    // QuerySQL are declared that way.
    auto* dataset = new Dataset(kind, this);
    dataset->setObjectName(QLatin1String(name));
    dataset->setConnection(&m_connection);
    dataset->setCommandText(text);
    if (!updateTable.isEmpty())
        dataset->setUpdateTable(updateTable, key);
    return dataset;
}

DataSource* TDM4::source(Dataset* dataset)
{
    // Each data source is also owned by the module. Detail datasets follow the current row of the
    // source they are given.
    return new DataSource(dataset, this);
}

void TDM4::declareCatalogue()
{
    constexpr auto Engine = ComponentKind::EngineTable;
    const QString byNumber = QStringLiteral("ID_ServiceList;Number");
    const QString sectionKey = QStringLiteral("ID_ServiceList");

    // The services are ordered by date, and DbService is the master of the top-level sections and
    // of the coefficients.
    TbService = table("TbService", ComponentKind::AdoTable, QStringLiteral("Service"));
    TbService->setIndexFieldNames(QStringLiteral("Date"));
    DbService = source(TbService);

    TbServiceLst = table("TbServiceLst", Engine, QStringLiteral("ServiceList"));
    TbServiceLst->setMasterSource(DbService, QStringLiteral("ID_Service"));
    TbServiceLst->setIndexFieldNames(QStringLiteral("ID_Service;Number"));
    // The filter keeps only the top-level sections of the current service, the rows that hang
    // below no other section.
    TbServiceLst->setFilter(QStringLiteral("ID_ServiceLnk = Null"));
    TbServiceLst->setFiltered(true);
    DbServiceLst = source(TbServiceLst);

    // Listed by their numbers: a server returns the rows of a query without
    // an order as it pleases (PostgreSQL puts a changed row last).
    TbServiceLnk = query("TbServiceLnk", ComponentKind::AdoQuery,
                         QStringLiteral("Select *\nFrom ServiceList\n"
                                        "Where ID_ServiceLnk=:idServiceList\n"
                                        "Order by Number, ID_ServiceList"),
                         QStringLiteral("ServiceList"), sectionKey);
    DbServiceLnk = source(TbServiceLnk);

    TbServiceList =
        query("TbServiceList", ComponentKind::AdoDataset,
              QStringLiteral("Select *\nFrom ServiceList\nWhere ID_Service=:ID_Service\n"
                             "Order by Small, Number"),
              QStringLiteral("ServiceList"), sectionKey);
    DbServiceList = source(TbServiceList);

    // This holds the whole ServiceList table with no master, ordered by key. The Ts detail
    // datasets below follow its current row rather than the subsection query.
    TsServiceLst = table("TsServiceLst", Engine, QStringLiteral("ServiceList"));
    TsServiceLst->setIndexFieldNames(sectionKey);
    DsServiceLst = source(TsServiceLst);

    // Details of the current subsection, and of the current row of all sections.
    const auto detail = [&](const char* name, const QString& tableName, DataSource* master,
                            const QString& order) {
        // Each detail is linked on ID_ServiceList and ordered by the given fields.
        Dataset* dataset = table(name, Engine, tableName);
        dataset->setMasterSource(master, sectionKey);
        dataset->setIndexFieldNames(order);
        return dataset;
    };
    TbSrvTable = detail("TbSrvTable", QStringLiteral("ServiceTbl"), DbServiceLnk, byNumber);
    TbSrvParam = detail("TbSrvParam", QStringLiteral("ServiceParam"), DbServiceLnk, byNumber);
    TbSrvNote = detail("TbSrvNote", QStringLiteral("ServiceNote"), DbServiceLnk, byNumber);
    TlSrvNote = detail("TlSrvNote", QStringLiteral("ServiceNote"), DbServiceLnk, byNumber);
    TbSrvCat = detail("TbSrvCat", QStringLiteral("ServiceCat"), DbServiceLnk, byNumber);
    TsSrvTable = detail("TsSrvTable", QStringLiteral("ServiceTbl"), DsServiceLst, byNumber);
    TsSrvCat = detail("TsSrvCat", QStringLiteral("ServiceCat"), DsServiceLst, byNumber);
    TsSrvNote = detail("TsSrvNote", QStringLiteral("ServiceNote"), DsServiceLst, byNumber);
    // Unlike the other details, the parameters of the whole list are ordered by section key only.
    TsSrvParam = detail("TsSrvParam", QStringLiteral("ServiceParam"), DsServiceLst, sectionKey);
    TiSrvNote = detail("TiSrvNote", QStringLiteral("ServiceNote"), DsServiceLst, byNumber);
    // These two views show only the notes whose ID_TypeCalc is 4, and they cannot be edited.
    for (Dataset* notesProper : {TlSrvNote, TiSrvNote}) {
        notesProper->setFilter(QStringLiteral("ID_TypeCalc=4"));
        notesProper->setFiltered(true);
        notesProper->setReadOnly(true);
    }
    DbSrvTable = source(TbSrvTable);
    DbSrvParam = source(TbSrvParam);
    DbSrvNote = source(TbSrvNote);
    DbSrvCat = source(TbSrvCat);

    TbSrvKof = table("TbSrvKof", Engine, QStringLiteral("ServiceKof"));
    TsSrvKof = table("TsSrvKof", Engine, QStringLiteral("ServiceKof"));
    // Both coefficient views list the rows of the current service in date order.
    for (Dataset* coefficients : {TbSrvKof, TsSrvKof}) {
        coefficients->setMasterSource(DbService, QStringLiteral("ID_Service"));
        coefficients->setIndexFieldNames(QStringLiteral("ID_Service;DateKof"));
    }
    DbSrvKof = source(TbSrvKof);
}

void TDM4::declareTemplates()
{
    // A template is a list of lines. The lines follow the current list and are ordered by Number.
    TbListService = table("TbListService", ComponentKind::AdoTable, QStringLiteral("ListService"));
    DbListService = source(TbListService);
    TbListServiceLnk =
        table("TbListServiceLnk", ComponentKind::AdoTable, QStringLiteral("ListServiceLnk"));
    TbListServiceLnk->setMasterSource(DbListService, QStringLiteral("ID_ListService"));
    TbListServiceLnk->setIndexFieldNames(QStringLiteral("ID_ListService;Number"));
    DbListServiceLnk = source(TbListServiceLnk);
}

void TDM4::declareEstimate(DataSource* agreement)
{
    constexpr auto Engine = ComponentKind::EngineTable;
    const QString agreementKey = QStringLiteral("ID_Agreement");
    const QString byAgreement = QStringLiteral("ID_Agreement;Number");
    const QString sectionKey = QStringLiteral("ID_CostLnk");
    const QString parametersOrder = QStringLiteral("ID_CostLnk;Number");
    const QString valuesOrder = QStringLiteral("ID_CostLnk;ID_TypeValue");

    TbCostSrv = table("TbCostSrv", Engine, QStringLiteral("CostSrv"));
    TsCostSrv = table("TsCostSrv", ComponentKind::AdoTable, QStringLiteral("CostSrv"));
    // Both collection views follow the given agreement and are ordered by number within it.
    for (Dataset* collections : {TbCostSrv, TsCostSrv}) {
        collections->setMasterSource(agreement, agreementKey);
        collections->setIndexFieldNames(byAgreement);
    }
    DbCostSrv = source(TbCostSrv);
    DsCostSrv = source(TsCostSrv);

    TbCostLnk = table("TbCostLnk", Engine, QStringLiteral("CostLnk"));
    // Sections follow the current collection on two fields at once, the agreement and the service.
    TbCostLnk->setMasterSource(DbCostSrv, QStringLiteral("ID_Agreement;ID_Service"));
    TbCostLnk->setIndexFieldNames(QStringLiteral("ID_Agreement;ID_Service;Number"));
    DbCostLnk = source(TbCostLnk);

    // Holds every CostLnk row in Number order with no master. It writes back to CostLnk through
    // ID_CostLnk.
    TsCostLnk = query("TsCostLnk", ComponentKind::AdoDataset,
                      QStringLiteral("Select * \nFrom CostLnk\nOrder By Number"),
                      QStringLiteral("CostLnk"), sectionKey);
    DsCostLnk = source(TsCostLnk);

    const auto sectionRows = [&](const char* name, const QString& tableName, DataSource* master,
                                 const QString& order) {
        Dataset* dataset = table(name, Engine, tableName);
        dataset->setMasterSource(master, sectionKey);
        dataset->setIndexFieldNames(order);
        return dataset;
    };
    TbCostParam =
        sectionRows("TbCostParam", QStringLiteral("CostParam"), DbCostLnk, parametersOrder);
    TbCostValue = sectionRows("TbCostValue", QStringLiteral("CostValue"), DbCostLnk, valuesOrder);
    TsCostParam =
        sectionRows("TsCostParam", QStringLiteral("CostParam"), DsCostLnk, parametersOrder);
    TsCostValue = sectionRows("TsCostValue", QStringLiteral("CostValue"), DsCostLnk, valuesOrder);
    DbCostParam = source(TbCostParam);
    DbCostValue = source(TbCostValue);

    // Lists each service that has sections in the current agreement, once per service. Its
    // parameter comes from the agreement source.
    QbCostSrv = query("QbCostSrv", ComponentKind::EngineQuery,
                      QStringLiteral("Select C.ID_Service, S.Name\nFrom CostLnk C, Service S\n"
                                     "Where C.ID_Agreement=:ID_Agreement And S.ID_Service = "
                                     "C.ID_Service\nGroup by C.ID_Service, S.Name"));
    QbCostSrv->setDataSource(agreement);
    QbCostLnk =
        query("QbCostLnk", ComponentKind::EngineQuery, QStringLiteral("Select *\nFrom CostLnk"));
    // Declared without text; FillList supplies the text for each call.
    QuerySQL = query("QuerySQL", ComponentKind::AdoQuery, QString());
}

// --- event rules --------------------------------------------------------------

void TDM4::declareCatalogueEvents()
{
    // Each of these datasets gets a key at post time when a new row has none.
    const auto key = [this](Dataset& d) { assignKey(d); };
    for (Dataset* keyed :
         {TbService, TbServiceLnk, TbServiceLst, TbSrvCat, TbSrvParam, TbSrvTable, TbSrvNote})
        keyed->BeforePost = key;
    // Coefficients record the edit time and then take their key.
    TbSrvKof->BeforePost = [this](Dataset& d) {
        stampNow(d, QStringLiteral("Edited"));
        assignKey(d);
    };

    // A new subsection hangs below the section the query lists.
    TbServiceLnk->OnNewRecord = [this](Dataset& d) {
        // The parent section comes from the query's idServiceList parameter. The service comes
        // from TbService when that table is open and has a current row; otherwise it is Null.
        d.FieldByName(QStringLiteral("ID_ServiceLnk"))
            .setValue(d.ParamValue(QStringLiteral("idServiceList")));
        const bool collection = TbService->Active() && !TbService->IsEmpty();
        d.FieldByName(QStringLiteral("ID_Service"))
            .setValue(collection ? TbService->FieldByName(QStringLiteral("ID_Service")).Value()
                                 : QVariant());
        d.FieldByName(QStringLiteral("ID_ServiceType")).setAsInteger(0);
    };
    // A value row is inserted after the row the table stands on.
    TbSrvTable->BeforeInsert = [this](Dataset& d) {
        // Runs before the insert leaves the current row, so it can still read that row's Number.
        // Standing on number 4 gives the new row 5, and an empty table gives 1. OnNewRecord reads
        // the value back for the same dataset.
        m_nextValue[&d] = d.IsEmpty() ? 1 : d.FieldByName(QStringLiteral("Number")).AsInteger() + 1;
    };
    TbSrvTable->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("Number")).setValue(m_nextValue.value(&d));
    };
    // A new note starts with zero for both its calculation type and its value type.
    TbSrvNote->OnNewRecord = [](Dataset& d) {
        d.FieldByName(QStringLiteral("ID_TypeCalc")).setAsInteger(0);
        d.FieldByName(QStringLiteral("ID_TypeValue")).setAsInteger(0);
    };
    // A new coefficient records its creation time and starts as active, with fPassive set to
    // false.
    TbSrvKof->OnNewRecord = [](Dataset& d) {
        stampNow(d, QStringLiteral("Created"));
        d.FieldByName(QStringLiteral("fPassive")).setAsBoolean(false);
    };
    // After each post these datasets reread their rows, so they show what the database now holds.
    refreshAfterPost({TbServiceLst, TbSrvCat, TbSrvParam, TbSrvTable, TbSrvNote, TbSrvKof});
}

void TDM4::declareTemplateEvents()
{
    // Lists stamp Created when new and Edited on every post. Deleting a list first deletes its
    // lines through cascade.
    TbListService->OnNewRecord = [](Dataset& d) { stampNow(d, QStringLiteral("Created")); };
    TbListService->BeforePost = [](Dataset& d) { stampNow(d, QStringLiteral("Edited")); };
    TbListService->BeforeDelete = [this](Dataset&) { cascade({TbListServiceLnk}); };

    // A new line repeats the collection of the line the list stands on.
    numberRows(TbListServiceLnk, {QStringLiteral("ID_ListService")});
    // Remembers the service of the current line before the insert moves off it. In an empty list
    // the remembered value is 1.
    TbListServiceLnk->BeforeInsert = [this](Dataset& d) {
        m_nextValue[&d] =
            d.IsEmpty() ? QVariant(1) : d.FieldByName(QStringLiteral("ID_Service")).Value();
    };
    // The service is set before the number is proposed, so the new row is complete when
    // proposeNumber reads its scope.
    TbListServiceLnk->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("ID_Service")).setValue(m_nextValue.value(&d));
        proposeNumber(d);
        stampNow(d, QStringLiteral("Created"));
    };
    TbListServiceLnk->BeforePost = [this](Dataset& d) {
        stampNow(d, QStringLiteral("Edited"));
        confirmNumber(d);
    };
}

void TDM4::declareEstimateEvents()
{
    const QStringList collection = {QStringLiteral("ID_Agreement"), QStringLiteral("ID_Service")};
    // Collections are numbered within their agreement; sections are numbered within their
    // agreement and service. TsCostLnk writes to the same table as TbCostLnk but keeps its own
    // proposed number, because the rules are keyed by dataset.
    numberRows(TbCostSrv, {QStringLiteral("ID_Agreement")});
    numberRows(TbCostLnk, collection);
    numberRows(TsCostLnk, collection);
    for (Dataset* numbered : {TbCostSrv, TbCostLnk, TsCostLnk}) {
        numbered->OnNewRecord = [this](Dataset& d) { proposeNumber(d); };
        numbered->BeforePost = [this](Dataset& d) { confirmNumber(d); };
    }

    // Deleting a collection deletes its sections. Each section delete then fires the next rule and
    // deletes that section's parameters and values, so one delete clears the whole chain beneath
    // it.
    TbCostSrv->BeforeDelete = [this](Dataset&) { cascade({TbCostLnk}); };
    TbCostLnk->BeforeDelete = [this](Dataset&) { cascade({TbCostParam, TbCostValue}); };
    refreshAfterPost({TbCostSrv, TbCostLnk, TbCostParam, TbCostValue, TsCostParam, TsCostValue});

    // Coefficients with three decimals wherever the estimate is shown; the
    // sums are money columns, shown as amounts are, and the costs of a value
    // row are shown the same way.
    const auto formats = [](Dataset* d, const QString& format,
                            std::initializer_list<const char*> names) {
        for (const char* name : names)
            d->setFieldDisplayFormat(QString::fromLatin1(name), format);
    };
    const QString coefficient = QStringLiteral("0.000");
    for (Dataset* sections : {TbCostLnk, TsCostLnk})
        formats(sections, coefficient, {"Kof", "KofA", "KofB"});
    for (Dataset* values : {TbCostValue, TsCostValue}) {
        formats(values, Money::displayFormat(), {"A", "B"});
        formats(values, coefficient, {"Kof"});
    }

    // FullName is a calculated text field of 352 characters, filled from Name and Description each
    // time fields are calculated.
    TbCostValue->addCalculatedField(QStringLiteral("FullName"), FieldType::String, 352);
    TbCostValue->OnCalcFields = [](Dataset& d) {
        d.FieldByName(QStringLiteral("FullName"))
            .setValue(fullNameOf(d.FieldByName(QStringLiteral("Name")).AsString(),
                                 d.FieldByName(QStringLiteral("Description")).AsString()));
    };
}

void TDM4::refreshAfterPost(std::initializer_list<Dataset*> datasets)
{
    // The rule replaces any AfterPost handler the dataset had before.
    for (Dataset* dataset : datasets)
        dataset->AfterPost = [](Dataset& d) { d.Refresh(); };
}

// Deletes every row of the details, in order, as one step: when a delete
// fails, the rows already deleted come back (the surrounding delete fails
// too) and the details read them again, so that what they show is the database.
void TDM4::cascade(std::initializer_list<Dataset*> details)
{
    // Each detail is deleted from its current row until it is empty. Every delete fires that
    // detail's own BeforeDelete, so cascades nest one transaction inside another. After the
    // details are reread, the error is thrown again.
    try {
        Transaction step(m_connection);
        for (Dataset* detail : details)
            while (!detail->IsEmpty())
                detail->Delete();
        step.commit();
    } catch (...) {
        for (Dataset* detail : details)
            rereadQuietly(detail);
        throw;
    }
}

void TDM4::rereadQuietly(Dataset* dataset)
{
    // Only AppError is swallowed; any other exception still propagates.
    try {
        dataset->Refresh();
    } catch (const AppError&) {
        // The first failure is the one the user needs to see.
    }
}

// --- keys and numbers ---------------------------------------------------------

// A new row without a key gets the table's largest key plus one, allocated
// inside the post's transaction; a key the caller set or the database fills stays.
void TDM4::assignKey(Dataset& dataset)
{
    // The rule applies only to inserted rows. The key is taken to be the first field of the
    // dataset.
    if (dataset.State() != DatasetState::Insert)
        return;
    Field& key = dataset.Fields(0);
    if (!key.IsNull() || key.DataType() == FieldType::AutoInc)
        return;
    // An empty scope makes the maximum run over the whole table.
    key.setValue(allocate(writeTableOf(dataset), key.FieldName(), {}, {}));
}

void TDM4::numberRows(Dataset* dataset, const QStringList& scope)
{
    // Each rule records the table, the "Number" column, the master fields and an empty proposed
    // number.
    m_positions.insert(dataset, {writeTableOf(*dataset), QStringLiteral("Number"), scope, {}});
}

// The new row shows the next number of its master as the database holds it
// now (the master of the last row when the new one has none yet; 1 in an
// empty list without one).
void TDM4::proposeNumber(Dataset& dataset)
{
    PositionRule& rule = m_positions[&dataset];
    QVariantList scopeValues;
    bool unknown = false;
    for (const QString& name : rule.scope) {
        scopeValues.append(dataset.FieldByName(name).Value());
        unknown = unknown || scopeValues.last().isNull();
    }
    // When a scope field is still Null in a list that has rows, the scope values are taken from
    // the last row. When such a list is empty, the number is 1 and no query runs.
    if (unknown && !dataset.IsEmpty()) {
        scopeValues.clear();
        for (const QString& name : rule.scope)
            scopeValues.append(
                dataset.valueAt(dataset.RecordCount() - 1, dataset.FieldByName(name).Index()));
    }
    const int number = unknown && dataset.IsEmpty()
                           ? 1
                           : int(allocate(rule.table, rule.column, rule.scope, scopeValues));
    // The proposed number is remembered so that confirmNumber can tell it apart from a number the
    // user typed.
    rule.proposed = number;
    dataset.FieldByName(rule.column).setValue(number);
}

// At the post the proposed number is allocated again under the write lock, so
// that a row another workstation added meanwhile does not share it; a number
// the caller chose is kept.
void TDM4::confirmNumber(Dataset& dataset)
{
    if (dataset.State() != DatasetState::Insert)
        return;
    const PositionRule& rule = m_positions[&dataset];
    Field& number = dataset.FieldByName(rule.column);
    // Suppose 7 was proposed. If the row still holds 7 at post, a new number is allocated, which
    // could be 8 if another workstation posted a 7 meanwhile. If the user typed 3, the 3 stays. A
    // Null proposal or a Null field also stays as it is.
    if (rule.proposed.isNull() || number.IsNull() ||
        number.AsLargeInt() != rule.proposed.toLongLong())
        return;
    QVariantList scopeValues;
    for (const QString& name : rule.scope)
        scopeValues.append(dataset.FieldByName(name).Value());
    number.setValue(int(allocate(rule.table, rule.column, rule.scope, scopeValues)));
}

// MAX(column) + 1 over the rows of the same master. A query that fails shows
// its text and the error goes on, so the insert or post it serves stops.
qint64 TDM4::allocate(const QString& tableName, const QString& column, const QStringList& scope,
                      const QVariantList& scopeValues)
{
    const SqlDialect& dialect = m_connection.dialect();
    QStringList conditions, shown;
    QVariantList binds;
    // A Null scope value becomes IS NULL and binds nothing, so the bound values match the question
    // marks in order. With ID_Agreement 12 and ID_Service Null, the condition is "ID_Agreement" =
    // ? AND "ID_Service" IS NULL, with 12 as the only bound value.
    for (int i = 0; i < scope.size(); ++i) {
        const QVariant value = scopeValues.value(i);
        const QString name = dialect.quoteName(scope[i]);
        conditions.append(name +
                          (value.isNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?")));
        shown.append(scope[i] + QStringLiteral(" = ") +
                     (value.isNull() ? QStringLiteral("Null") : value.toString()));
        if (!value.isNull())
            binds.append(value);
    }
    // The lock is taken before the query: a wait for another workstation
    // refused is no failed query, and goes on as it is.
    std::optional<Transaction> own;
    // A transaction is opened here only when none is open. Inside a post, the caller's transaction
    // holds the lock until that post ends.
    if (m_connection.transactionDepth() == 0)
        own.emplace(m_connection);
    qint64 next = 0;
    try {
        next = KeyAllocator(m_connection)
                   .next(tableName, column, conditions.join(QStringLiteral(" AND ")), binds);
    } catch (const AppError&) {
        const std::exception_ptr error = std::current_exception();
        own.reset(); // back before anything is shown
        // The text shown is readable SQL with the values written in place, not the bound statement
        // that was actually sent.
        QString text =
            QStringLiteral("Select MAX( ") + column + QStringLiteral(") From ") + tableName;
        if (!shown.isEmpty())
            text += QStringLiteral(" Where ") + shown.join(QStringLiteral(" And "));
        ReportFailedQuery(m_connection, text, error);
    }
    // Only a transaction opened here is committed; the caller's transaction is left for the caller
    // to finish.
    if (own)
        own->commit();
    return next;
}

// --- creation and services ----------------------------------------------------

void TDM4::openTable(const QString& tableName, std::initializer_list<Dataset*> datasets)
{
    // A table missing from the database is installed from the schema in the start folder before
    // its datasets open.
    StartProgress::current().LogTableOpen(tableName);
    if (!m_connection.tableExists(tableName))
        SchemaInstaller(m_connection, MainFolders::current().StartPath).ensureTable(tableName);
    for (Dataset* dataset : datasets)
        dataset->Open();
}

void TDM4::DataModuleCreate()
{
    // Each table is asked after before it opens: one read answers them all.
    const CatalogueSnapshot catalogue(m_connection);
    // Within each chain, masters open before their details: services before sections and
    // coefficients, lists before their lines, collections before sections, parameters and values.
    openTable(QStringLiteral("Service"), {TbService});
    openTable(QStringLiteral("ServiceList"), {TbServiceLst, TsServiceLst, TbServiceLnk});
    openTable(QStringLiteral("ServiceKof"), {TbSrvKof, TsSrvKof});
    openTable(QStringLiteral("ServiceCat"), {TbSrvCat, TsSrvCat});
    openTable(QStringLiteral("ServiceParam"), {TbSrvParam, TsSrvParam});
    openTable(QStringLiteral("ServiceTbl"), {TbSrvTable, TsSrvTable});
    openTable(QStringLiteral("ServiceNote"), {TbSrvNote, TsSrvNote});
    openTable(QStringLiteral("ListService"), {TbListService});
    openTable(QStringLiteral("ListServiceLnk"), {TbListServiceLnk});
    openTable(QStringLiteral("CostSrv"), {TbCostSrv});
    openTable(QStringLiteral("CostLnk"), {TbCostLnk});
    openTable(QStringLiteral("CostParam"), {TbCostParam});
    openTable(QStringLiteral("CostValue"), {TbCostValue});
    StartProgress::current().CloseLog();
}

void TDM4::FillList(const QString& sql, QStringList& list)
{
    // The guard closes the query on every exit, including an exception.
    QuerySQL->Close();
    QuerySQL->setCommandText(sql);
    const auto closeQuery = qScopeGuard([this] { QuerySQL->Close(); });
    QuerySQL->Open();
    list.clear();
    // A result of zero or one row leaves the list empty.
    if (QuerySQL->RecordCount() <= 1)
        return;
    const bool twoColumns = QuerySQL->FieldCount() >= 2;
    for (QuerySQL->First(); !QuerySQL->Eof(); QuerySQL->Next()) {
        const QString first = QuerySQL->Fields(0).AsString();
        const QString second = twoColumns ? QuerySQL->Fields(1).AsString() : QString();
        // When both columns are filled, the second is taken; otherwise the first is taken, and a
        // row with both empty is skipped. For example, ("12", "Pipe") gives "Pipe" and ("12", "")
        // gives "12".
        if (twoColumns && !first.isEmpty() && !second.isEmpty())
            list.append(second);
        else if (!first.isEmpty())
            list.append(first);
    }
}

void TDM4::DeleteAgreementEstimate()
{
    // Deletes every collection of the current agreement and, through their delete rules, their
    // sections, parameters and values.
    if (!TbCostSrv->Active())
        TbCostSrv->Open();
    cascade({TbCostSrv});
}

QList<Dataset*> TDM4::Components() const
{
    // These are the datasets made by table and query, all direct children of the module.
    return findChildren<Dataset*>(Qt::FindDirectChildrenOnly);
}

QList<QPair<QString, Dataset*>> TDM4::ReportDatasets() const
{
    // Pairs each name the reports use with the dataset it reads.
    return {{QStringLiteral("frxCostSrv"), TbCostSrv},
            {QStringLiteral("frxCostLnk"), TbCostLnk},
            {QStringLiteral("frxCostParam"), TbCostParam},
            {QStringLiteral("frxCostValue"), TbCostValue},
            {QStringLiteral("frxQuerySQL"), QuerySQL}};
}
