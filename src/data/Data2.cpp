/*
 * TDM2 is the shared data module behind DM2(). Its constructor declares the reference datasets,
 * their master-detail links, their event handlers and their calculated fields, and it must finish
 * before anything is opened. DataModuleCreate then reads the stored login and either connects with
 * it or asks through the password dialog until a connection holds or the user cancels. Before any
 * table is read, the catalogue is checked for the shared tables and for the login's Access row.
 * The reference tables are then opened in a fixed order, and opening QbEventUser writes this run's
 * row, which the destructor stamps with its end time.
 */
#include "data/Data2.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/HostInfo.h"
#include "data/NewCatalogue.h"
#include "data/ReferenceGuard.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"
#include "data/SettingsKeys.h"
#include "data/StartLinks.h"
#include "data/StoredLogin.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Transaction.h"
#include "platform/text/CodePage.h"
#include "platform/text/WallClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace {

// Every registry value this file reads or writes is under the local-machine root.
constexpr auto Machine = Registry::Root::LocalMachine;

TDM2*& instance()
{
    // A function-local static, so DM2() returns the most recently constructed module until that
    // same module's destructor clears it.
    static TDM2* dm2 = nullptr;
    return dm2;
}

QString programSetting(const QString& name, const QString& def)
{
    // Each program-level setting is read from the program key, with def passed as the default.
    return ReadRegString(Machine, SettingsKeys::program(), name, def);
}

// A catalogue name that names a file inside the catalogue folder and nothing else.
bool isPlainCatalogueName(const QString& name)
{
    // Only empty or blank names, names containing either slash, and "." or ".." are refused. For
    // example "main" passes, while "a/b" and ".." fail, so the name cannot lead outside the
    // catalogue folder.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String("..") &&
           name != QLatin1String(".");
}

bool isTextType(QMetaType type)
{
    return type.id() == QMetaType::QString || type.id() == QMetaType::QByteArray;
}

bool isFloatType(QMetaType type)
{
    return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

bool isIntegerType(QMetaType type)
{
    // Only these six kinds count as integer columns for FillListFromSql's id column; Long, Char
    // and Bool are not among them.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString joinedWithBlank(const QVariant& first, const QVariant& second)
{
    // A null value becomes an empty string, so a null first value yields a leading blank; callers
    // either trim the result or test for null before calling.
    return first.toString() + QLatin1Char(' ') + second.toString();
}

} // namespace

TDM2* DM2()
{
    return instance();
}

TDM2::TDM2(QObject* parent)
    : QObject(parent), PasswordListFolder(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("DM2"));
    // Events and calculated fields refer to the Tb pointers, so the datasets must be declared
    // first; the instance is registered only once all three steps are done.
    declareDatasets();
    declareEvents();
    declareCalculatedFields();
    instance() = this;
}

TDM2::~TDM2()
{
    // A run row that cannot be stamped is reported; the program still ends.
    Application::guarded([this] { DataModuleDestroy(); });
    // Datasets go before the connection they read through.
    qDeleteAll(m_datasets);
    m_datasets.clear();
    // Only the registered module clears the global, so destroying an older module leaves a newer
    // one reachable.
    if (instance() == this)
        instance() = nullptr;
}

QString TDM2::connectionFailedText(const QString& login)
{
    return QStringLiteral("Параметри доступу до бази даних VORN 2 введено не вірно або відсутній "
                          "користувач ") +
           login + QStringLiteral(" !");
}

// The server's own reason goes under the message: a server that is not
// running is told apart from a wrong password.
QString TDM2::connectionFailedText(const QString& login, const QString& reason)
{
    // Example: the reason "Login failed.\n\tCheck it" becomes two trimmed lines under a blank
    // line. An empty reason, or one that only repeats the message, gives the message alone.
    const QString message = connectionFailedText(login);
    // Client libraries indent their continuation lines with tabs.
    QStringList lines;
    for (const QString& line : reason.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    const QString detail = lines.join(QLatin1Char('\n'));
    if (detail.isEmpty() || detail == message)
        return message;
    return message + QStringLiteral("\n\n") + detail;
}

QString TDM2::catalogueNotPreparedText(const QString& catalog, const QString& server,
                                       const QStringList& missing)
{
    // An empty missing list is how checkPrepared signals that every shared table is absent, so the
    // text then names none.
    const QString lacks = missing.isEmpty() ? QStringLiteral("у ній немає таблиць журналу")
                                            : QStringLiteral("у ній немає таблиць журналу ") +
                                                  missing.join(QStringLiteral(", "));
    return QStringLiteral("База даних «%1» на сервері «%2» не підготовлена для програми: %3. "
                          "Підготуйте її утилітою Attach (вона підключає файл бази даних "
                          "журналу під цією назвою) і підключіться знову.")
        .arg(catalog, server, lacks);
}

QString TDM2::passwordNotStoredText()
{
    return QStringLiteral("Пароль для автоматичного входу на цьому комп'ютері не збережено: "
                          "введіть його.");
}

bool TDM2::isNewEmbeddedCatalogue(const QString& server, const QString& catalog)
{
    // True only for a local server, a plain name and a catalogue file that is not there yet; the
    // password dialog uses it as its new-catalogue check.
    return CatalogFiles::isLocalServer(server) && isPlainCatalogueName(catalog) &&
           !QFileInfo::exists(CatalogFiles::catalogFile(catalog));
}

bool TDM2::Connected() const
{
    return m_connection && m_connection->database().isOpen();
}

Connection& TDM2::connection() const
{
    // Throws instead of returning a null reference; Connected() is the check that does not throw.
    if (!m_connection)
        throw DbError(QStringLiteral("Немає з'єднання з базою даних."));
    return *m_connection;
}

// --- declaration ------------------------------------------------------------

Dataset* TDM2::table(const QString& tableName, ComponentKind kind)
{
    // The datasets are owned through m_datasets, and their order of creation is the order the
    // names list below relies on.
    auto* dataset = new Dataset(kind);
    dataset->setTableName(tableName);
    m_datasets.append(dataset);
    return dataset;
}

void TDM2::declareDatasets()
{
    constexpr auto Ado = ComponentKind::AdoTable;
    // The component kind only changes how openReported logs a table: engine tables are shown with
    // a "dbo." prefix.
    constexpr auto Engine = ComponentKind::EngineTable;
    TbTypeWorking = table(QStringLiteral("TypeWorking"), Ado);
    TbTypePlace = table(QStringLiteral("TypePlace"), Ado);
    TbTypeStreet = table(QStringLiteral("TypeStreet"), Ado);
    TbTypeReg = table(QStringLiteral("TypeReg"), Ado);
    TbTypeFirm = table(QStringLiteral("TypeFirm"), Ado);
    TbTypeCost = table(QStringLiteral("TypeCost"), Ado);
    TbTypeLegal = table(QStringLiteral("TypeLegal"), Ado);
    TbTypeOrg = table(QStringLiteral("TypeOrg"), Ado);
    TbTypeDec = table(QStringLiteral("TypeDec"), Ado);
    TbTypeDoc = table(QStringLiteral("TypeDoc"), Ado);
    TbTypeLand = table(QStringLiteral("TypeLand"), Ado);
    TbTypeLimit = table(QStringLiteral("TypeLimit"), Ado);
    TbTypeOwner = table(QStringLiteral("TypeOwner"), Ado);
    TbTypePerson = table(QStringLiteral("TypePerson"), Ado);
    TbTypeTake = table(QStringLiteral("TypeTake"), Ado);
    TbTypeServ = table(QStringLiteral("TypeServ"), Ado);
    TbTypeTech = table(QStringLiteral("TypeTech"), Ado);
    TbTypeUses = table(QStringLiteral("TypeUses"), Ado);
    // A second dataset on TypeUses, used by TbUsesLnk's calculated name so that locating in it
    // does not move TbTypeUses' cursor; TsTypeStatus and TsKSP likewise read a table a second
    // time.
    TsTypeUses = table(QStringLiteral("TypeUses"), Ado);
    TbTypeLitera = table(QStringLiteral("TypeLitera"), Ado);
    TbTypePoint = table(QStringLiteral("TypePoint"), Ado);
    TbTypeMat = table(QStringLiteral("TypeMat"), Ado);
    TbTypeEng = table(QStringLiteral("TypeEng"), Ado);
    TbTypeRoom = table(QStringLiteral("TypeRoom"), Ado);
    TbTypeStatus = table(QStringLiteral("TypeStatus"), Ado);
    TsTypeStatus = table(QStringLiteral("TypeStatus"), Ado);
    TbTypeUser = table(QStringLiteral("TypeUser"), Ado);
    TbTypeRight = table(QStringLiteral("TypeRight"), Ado);
    TbTypeAkt = table(QStringLiteral("TypeAkt"), Ado);
    TbCountry = table(QStringLiteral("Country"), Ado);
    TbArea = table(QStringLiteral("Area"), Ado);
    TbRegion = table(QStringLiteral("Region"), Engine);
    TbAdvice = table(QStringLiteral("Advice"), Engine);
    TbPlace = table(QStringLiteral("Place"), Engine);
    TbStreet = table(QStringLiteral("Street"), Ado);
    TbKsp = table(QStringLiteral("Ksp"), Engine);
    TsKSP = table(QStringLiteral("Ksp"), Engine);
    TbUses = table(QStringLiteral("Uses"), Ado);
    TbUsesLnk = table(QStringLiteral("UsesLnk"), Ado);
    TbTypeAgrState = table(QStringLiteral("TypeAgrState"), Ado);
    TbTypeWork = table(QStringLiteral("TypeWork"), Ado);
    TbTypeBlank = table(QStringLiteral("TypeBlank"), Ado);
    TbTypeVisit = table(QStringLiteral("TypeVisit"), Ado);
    TbTypeActivity = table(QStringLiteral("TypeActivity"), Ado);
    TbTypeAgreement = table(QStringLiteral("TypeAgreement"), Ado);
    TbTypeParameter = table(QStringLiteral("TypeParameter"), Ado);
    TbTypeUnit = table(QStringLiteral("TypeUnit"), Ado);
    TbTypeTask = table(QStringLiteral("TypeTask"), Ado);
    TbTypeRole = table(QStringLiteral("TypeRole"), Ado);
    TbAccess = table(QStringLiteral("Access"), Ado);
    TbRole = table(QStringLiteral("Role"), Ado);
    TbRoleLnk = table(QStringLiteral("RoleLnk"), Engine);

    QbEventUser = table(QStringLiteral("EventUser"), ComponentKind::AdoQuery);
    QbEventUser->setCommandText(QStringLiteral("Select * from EventUser"));
    QbEventUser->setUpdateTable(QStringLiteral("EventUser"), QStringLiteral("ID_EventUser"));
    TbEventEdit = table(QStringLiteral("EventEdit"), ComponentKind::AdoQuery);
    // The :ID_EventUser parameter is filled from DbEventUser, which becomes this query's data
    // source further down, so the edits shown follow the current run row.
    TbEventEdit->setCommandText(
        QStringLiteral("Select * From EventEdit Where ID_EventUser = :ID_EventUser"));
    TbEventEdit->setUpdateTable(QStringLiteral("EventEdit"), QStringLiteral("ID_EventEdit"));
    // QbEvent gets no command text here; it is only given its calculated event name below.
    QbEvent = table(QStringLiteral("EventEdit"), ComponentKind::AdoQuery);

    declareGeography();
    declareClassifierOrders();
    // Land uses by name, each with its purposes in key order.
    TbUses->setIndexFieldNames(QStringLiteral("Name"));
    TbUsesLnk->setIndexName(QStringLiteral("PR_UsesLnk"));
    DbUses = source("DbUses", TbUses);
    DbUsesLnk = source("DbUsesLnk", TbUsesLnk);
    DbRole = source("DbRole", TbRole);
    DbEventUser = source("DbEventUser", QbEventUser);
    // The classifiers that directory and editor forms bind to.
    DbTypeOrg = source("DbTypeOrg", TbTypeOrg);
    DbCountry = source("DbCountry", TbCountry);
    DbTypeFirm = source("DbTypeFirm", TbTypeFirm);
    DbTypeDoc = source("DbTypeDoc", TbTypeDoc);
    DbTypeWorking = source("DbTypeWorking", TbTypeWorking);
    DbTypeActivity = source("DbTypeActivity", TbTypeActivity);
    DbTypeDec = source("DbTypeDec", TbTypeDec);
    DbTypeUser = source("DbTypeUser", TbTypeUser);
    DbTypeTask = source("DbTypeTask", TbTypeTask);
    TbUsesLnk->setMasterSource(DbUses, QStringLiteral("ID_Uses"));
    TbRoleLnk->setMasterSource(DbRole, QStringLiteral("ID_Role"));
    TbEventEdit->setDataSource(DbEventUser);

    // Names are handed out by position, so this list must follow the order of the table calls
    // above exactly. A call added there without a name here shifts every later name, and any
    // surplus datasets stay unnamed.
    const QStringList names = {
        "TbTypeWorking",   "TbTypePlace", "TbTypeStreet", "TbTypeReg",      "TbTypeFirm",
        "TbTypeCost",      "TbTypeLegal", "TbTypeOrg",    "TbTypeDec",      "TbTypeDoc",
        "TbTypeLand",      "TbTypeLimit", "TbTypeOwner",  "TbTypePerson",   "TbTypeTake",
        "TbTypeServ",      "TbTypeTech",  "TbTypeUses",   "TsTypeUses",     "TbTypeLitera",
        "TbTypePoint",     "TbTypeMat",   "TbTypeEng",    "TbTypeRoom",     "TbTypeStatus",
        "TsTypeStatus",    "TbTypeUser",  "TbTypeRight",  "TbTypeAkt",      "TbCountry",
        "TbArea",          "TbRegion",    "TbAdvice",     "TbPlace",        "TbStreet",
        "TbKsp",           "TsKSP",       "TbUses",       "TbUsesLnk",      "TbTypeAgrState",
        "TbTypeWork",      "TbTypeBlank", "TbTypeVisit",  "TbTypeActivity", "TbTypeAgreement",
        "TbTypeParameter", "TbTypeUnit",  "TbTypeTask",   "TbTypeRole",     "TbAccess",
        "TbRole",          "TbRoleLnk",   "QbEventUser",  "TbEventEdit",    "QbEvent"};
    for (int i = 0; i < m_datasets.size() && i < names.size(); ++i)
        m_datasets[i]->setObjectName(names[i]);
}

DataSource* TDM2::source(const char* name, Dataset* dataset)
{
    // Sources are not added to m_datasets, so the destructor's qDeleteAll does not delete them.
    auto* dataSource = new DataSource(dataset, this);
    dataSource->setObjectName(QString::fromLatin1(name));
    return dataSource;
}

// Each level of the territory shows the rows of the level above's current row.
void TDM2::declareGeography()
{
    TbCountry->setIndexFieldNames(QStringLiteral("Name"));
    TbArea->setIndexFieldNames(QStringLiteral("Name"));
    TbRegion->setIndexFieldNames(QStringLiteral("ID_Area;Name"));
    TbAdvice->setIndexFieldNames(QStringLiteral("ID_Area;ID_Region;Name"));
    TbPlace->setIndexFieldNames(QStringLiteral("ID_Advice"));
    TbStreet->setIndexFieldNames(QStringLiteral("ID_Kuatu;NameStreet"));
    DbArea = source("DbArea", TbArea);
    DbRegion = source("DbRegion", TbRegion);
    DbAdvice = source("DbAdvice", TbAdvice);
    // Each level follows the current row of the level above, so moving an area re-reads its
    // districts, and so on down to the settlements.
    TbRegion->setMasterSource(DbArea, QStringLiteral("ID_Area"));
    TbAdvice->setMasterSource(DbRegion, QStringLiteral("ID_Area;ID_Region"));
    // Settlements are linked to the council's ID_Code, not to its ID_Advice, matching how
    // ReadKuatuNames queries Place.
    TbPlace->setMasterSource(DbAdvice, QStringLiteral("ID_Code"), QStringLiteral("ID_Advice"));
}

// The order each classifier's list shows.
void TDM2::declareClassifierOrders()
{
    const QString name = QStringLiteral("Name");
    for (Dataset* byName :
         {TbTypeDoc, TbTypeWorking, TbTypeFirm, TbTypeDec, TbTypeWork, TbTypeAgreement, TbTypeBlank,
          TbTypeStreet, TbTypeUnit, TbTypeParameter})
        byName->setIndexFieldNames(name);
    TbTypeActivity->setIndexFieldNames(QStringLiteral("Name_Who"));
    TbTypePerson->setIndexFieldNames(QStringLiteral("Number"));
    TbTypeUses->setIndexName(QStringLiteral("SE_TypeUses"));
    TbTypeOrg->setIndexName(QStringLiteral("PR_TypeOrg"));
    TbTypePlace->setIndexName(QStringLiteral("PR_TypePlace"));
    TbTypeAgrState->setIndexName(QStringLiteral("PR_TypeAgrState"));
    TbTypeTask->setIndexName(QStringLiteral("SE_TypeTask"));
}

void TDM2::declareEvents()
{
    // With false, every inserted row gets MAX plus one on post, overwriting any key that was typed
    // in.
    for (Dataset* keyed : {TbAdvice, TbPlace, TbTypeStatus, TbTypeAgrState, TbTypeWork})
        keyed->BeforePost = [this](Dataset& d) { assignNextKey(d, false); };
    // A country's code means something (804 is Ukraine): the code typed is
    // kept, and only a new country without one gets the next free number, as
    // does a new post type whose code the staff editor's user left empty.
    for (Dataset* keyed : {TbCountry, TbTypeParameter, TbTypeUnit, TbTypeWorking})
        keyed->BeforePost = [this](Dataset& d) { assignNextKey(d, true); };

    // A land use goes with its links, in the delete's transaction.
    TbUses->BeforeDelete = [this](Dataset& d) {
        // The link rows are deleted straight through the connection by ID_Uses, not through
        // TbUsesLnk, so rows the detail list does not show go as well.
        ReferenceGuard::deleteRowsOf(connection(), QStringLiteral("UsesLnk"),
                                     QStringLiteral("ID_Uses"),
                                     d.FieldByName(QStringLiteral("ID_Uses")).Value());
    };
    TbRole->BeforeDelete = [this](Dataset&) {
        // TbRoleLnk shows only the current role's links through its master source, so this loop
        // empties exactly that role's links before the role itself is deleted.
        while (!TbRoleLnk->IsEmpty())
            TbRoleLnk->Delete();
    };
    // The row is re-read after each post, so values set by the database show at once.
    TbKsp->AfterPost = [](Dataset& d) { d.Refresh(); };

    TbAccess->OnNewRecord = [](Dataset& d) {
        // Each new access row starts with status 1 and its creation time; DateEdit is stamped at
        // every post below.
        d.FieldByName(QStringLiteral("DateCreate")).setAsDateTime(WallClock::now());
        d.FieldByName(QStringLiteral("ID_Status")).setAsInteger(1);
    };
    TbAccess->BeforePost = [](Dataset& d) {
        d.FieldByName(QStringLiteral("DateEdit")).setAsDateTime(WallClock::now());
    };

    // A new street belongs to the settlement the list shows: the digits of the
    // filter on its code, or the code of the current street.
    TbStreet->BeforeInsert = [this](Dataset& d) {
        // The code is kept between the two events because once the insert starts, the current row
        // is the new, empty one and the old street's code can no longer be read.
        m_streetCode = d.Filtered() ? StreetFilterCode()
                                    : d.FieldByName(QStringLiteral("ID_Kuatu")).AsString();
    };
    TbStreet->OnNewRecord = [this](Dataset& d) {
        d.FieldByName(QStringLiteral("ID_Kuatu")).setAsString(m_streetCode);
    };

    QbEventUser->AfterOpen = [this](Dataset& d) { QbEventUserAfterOpen(d); };
    // Installed last, over every dataset declared above.
    ReferenceGuard::install(m_datasets);
}

void TDM2::declareCalculatedFields()
{
    TbStreet->addCalculatedField(QStringLiteral("NameFull"), FieldType::String, 150);
    TbStreet->OnCalcFields = [this](Dataset& d) {
        // Example: a short type name "вул." and street "Шевченка" give "вул. Шевченка". When
        // TbTypeStreet is closed or has no match, the street name stands alone.
        const QVariant type = d.FieldByName(QStringLiteral("ID_TypeStreet")).Value();
        const QVariant small = TbTypeStreet->Active()
                                   ? TbTypeStreet->Lookup(QStringLiteral("ID_TypeStreet"), type,
                                                          QStringLiteral("NameSmall"))
                                   : QVariant();
        const QVariant street = d.FieldByName(QStringLiteral("NameStreet")).Value();
        d.FieldByName(QStringLiteral("NameFull"))
            .setValue(small.isNull() ? street.toString() : joinedWithBlank(small, street));
    };
    TbTypeOwner->addCalculatedField(QStringLiteral("NameFull"), FieldType::String, 250);
    TbTypeOwner->OnCalcFields = [](Dataset& d) {
        d.FieldByName(QStringLiteral("NameFull"))
            .setValue(joinedWithBlank(d.FieldByName(QStringLiteral("Number")).Value(),
                                      d.FieldByName(QStringLiteral("Name")).Value()));
    };
    TbTypePerson->addCalculatedField(QStringLiteral("FullName"), FieldType::String, 250);
    TbTypePerson->OnCalcFields = [](Dataset& d) {
        d.FieldByName(QStringLiteral("FullName"))
            .setValue(joinedWithBlank(d.FieldByName(QStringLiteral("Number")).Value(),
                                      d.FieldByName(QStringLiteral("Name")).Value()));
    };
    TbUsesLnk->addCalculatedField(QStringLiteral("NameUses"), FieldType::String, 250);
    TbUsesLnk->OnCalcFields = [this](Dataset& d) {
        QString text;
        const QVariant id = d.FieldByName(QStringLiteral("ID_TypeUses")).Value();
        // Locate moves TsTypeUses' cursor, which is why the duplicate dataset is used here. No
        // match leaves NameUses empty.
        if (TsTypeUses->Active() && TsTypeUses->Locate(QStringLiteral("ID_TypeUses"), id))
            text = joinedWithBlank(TsTypeUses->FieldByName(QStringLiteral("Number")).Value(),
                                   TsTypeUses->FieldByName(QStringLiteral("Name")).Value());
        d.FieldByName(QStringLiteral("NameUses")).setValue(text);
    };
    TbRoleLnk->addCalculatedField(QStringLiteral("NameTypeRole"), FieldType::String, 100);
    TbRoleLnk->OnCalcFields = [this](Dataset& d) {
        const QVariant id = d.FieldByName(QStringLiteral("ID_TypeRole")).Value();
        // While TbTypeRole is closed, NameTypeRole is left unset rather than cleared.
        if (TbTypeRole->Active())
            d.FieldByName(QStringLiteral("NameTypeRole"))
                .setValue(
                    TbTypeRole->Lookup(QStringLiteral("ID_TypeRole"), id, QStringLiteral("Name")));
    };
    QbEvent->addCalculatedField(QStringLiteral("EventName"), FieldType::String, 20);
    QbEvent->OnCalcFields = [](Dataset& d) {
        static const QStringList words = {QStringLiteral("створення"), QStringLiteral("зміна"),
                                          QStringLiteral("видалення"), QStringLiteral("друк"),
                                          QStringLiteral("відновлено")};
        // Event kinds 1 to 5 map onto the list in order, so 3 gives "видалення"; 0, 6 or a null
        // gives an empty name.
        const int kind = d.FieldByName(QStringLiteral("ID_TypeEvent")).AsInteger();
        d.FieldByName(QStringLiteral("EventName"))
            .setValue(kind >= 1 && kind <= words.size() ? words[kind - 1] : QString());
    };
}

// --- creation ---------------------------------------------------------------

void TDM2::readSettings()
{
    const StoredLogin::Values values = StoredLogin::read();
    // The values read here are kept so that tryConnect can put the settings back if the login is
    // refused as not a journal user.
    m_storedAtStart = values;
    ServerName = values.server;
    CatalogName = values.catalog;
    LoginName = values.login;
    // The remembered password lives in the credential store; without one the
    // installation's default password is offered.
    const std::optional<QString> stored = StoredLogin::password();
    m_passwordStored = stored.has_value();
    m_passwordAtStart = stored;
    m_automaticAtStart = StoredLogin::automaticLogin();
    // The configured default password is offered only when the credential store holds none.
    LoginPassword =
        stored.value_or(programSetting(QStringLiteral("DefaultPassword"), QStringLiteral("pumbo")));
}

void TDM2::DataModuleCreate()
{
    StartProgress& progress = StartProgress::current();
    progress.LogTableOpen(QStringLiteral("Связь MS SQL 2000 базой Tarn"));
    // DM2Created becomes true only after every reference table has opened, so a cancelled dialog
    // or a thrown error leaves it false.
    progress.DM2Created = false;
    readSettings();
    // Automatic login without a remembered password asks, as a first start does.
    const bool askFirst = !StoredLogin::automaticLogin() || !m_passwordStored;
    // On the first pass, the dialog is skipped only when automatic login has a stored password;
    // each later pass follows a failed tryConnect and asks again. Cancelling returns without a
    // connection.
    for (int attempt = 1; !Connected(); ++attempt) {
        if ((askFirst || attempt > 1) && !askConnection(attempt == 1 && !m_passwordStored))
            return;
        tryConnect();
    }
    // PasswordDlg exists only if the dialog was shown, so a silent automatic login does not update
    // the dialog's list.
    if (PasswordDlg)
        TPasswordDlg::rememberConnected(PasswordListFolder, ServerName, CatalogName);
    try {
        // The tables opened ask after their tables and columns: one read answers them.
        const CatalogueSnapshot catalogue(connection());
        openReferenceTables();
        progress.DM2Created = true;
    } catch (...) {
        // The values just used are written even on failure, while the stored login is forgotten
        // only when the connection itself is lost.
        writeConnectionValues();
        if (!Connected())
            forgetStoredLogin();
        throw;
    }
    writeConnectionValues();
    if (!Connected())
        forgetStoredLogin();
}

bool TDM2::askConnection(bool passwordNotStored)
{
    // The dialog's language texts find it by name: only one may exist at a time.
    PasswordDlg.reset();
    // The old dialog is reset before the new one is built, so the two never exist together.
    PasswordDlg = std::make_unique<TPasswordDlg>(PasswordListFolder);
    TPasswordDlg& dlg = *PasswordDlg;
    dlg.cbServerVersia->setEditText(QStringLiteral("2000"));
    dlg.cbServerVersia->setEnabled(false);
    dlg.cbServerName->setEditText(ServerName);
    dlg.cbServerName->setEnabled(true);
    dlg.cbDatabase->setEditText(CatalogName);
    dlg.cbDatabase->setEnabled(true);
    dlg.edUserName->setText(LoginName);
    dlg.edPassword->setText(LoginPassword);
    dlg.setNewCatalogueCheck(isNewEmbeddedCatalogue);
    if (passwordNotStored && StoredLogin::automaticLogin())
        dlg.askForPassword(passwordNotStoredText());
    if (dlg.ShowModal() != mrOk)
        return false;
    ServerName = dlg.cbServerName->currentText();
    CatalogName = dlg.cbDatabase->currentText();
    LoginName = dlg.edUserName->text();
    LoginPassword = dlg.edPassword->text();
    // The values are written before any connection is tried, so the next start offers them even if
    // this attempt fails.
    writeConnectionValues();
    // Automatic login only with a password the next start can read back.
    if (dlg.cbSave->isChecked() && StoredLogin::rememberPassword(LoginPassword))
        StoredLogin::setAutomaticLogin(true);
    return true;
}

namespace {

// A database reached with the right login that the program cannot work on.
class CatalogueNotPrepared : public AppError
{
public:
    using AppError::AppError;
};

// A server login the journal does not know: the connection counts as failed.
class NotAJournalUser : public AppError
{
public:
    using AppError::AppError;
};

} // namespace

void TDM2::tryConnect()
{
    try {
        // Any failure clears m_connection, so DataModuleCreate's loop sees no connection and asks
        // again. The catalog is set before the lock wait because applyWriteLockWait does nothing
        // without a connection, and only a fully set-up connection is handed to the datasets.
        m_connection = openCatalogue();
        m_connection->setCatalog(&Schema::catalog());
        applyWriteLockWait();
        for (Dataset* dataset : m_datasets)
            dataset->setConnection(m_connection.get());
    } catch (const CatalogueNotPrepared& error) {
        m_connection.reset();
        Dialogs::current().showMessage(error.text());
        return;
    } catch (const NotAJournalUser& error) {
        m_connection.reset();
        // Nothing of it is kept as a connection that served: the settings go
        // back to what they held before this start.
        StoredLogin::write(m_storedAtStart);
        if (m_passwordAtStart)
            StoredLogin::rememberPassword(*m_passwordAtStart);
        else
            StoredLogin::forget();
        StoredLogin::setAutomaticLogin(m_automaticAtStart);
        Dialogs::current().showMessage(error.text());
        return;
    } catch (const AppError& error) {
        m_connection.reset();
        Dialogs::current().showMessage(connectionFailedText(LoginName, error.text()));
        return;
    }
    // A shortcoming of the server is only reported; the connection is kept.
    if (!m_connection->serverShortcoming().isEmpty())
        Dialogs::current().showMessage(m_connection->serverShortcoming());
}

// Opens the catalogue the four values name. The embedded server has no logins
// of its own: a new catalogue is created for the login that asks for it, an
// existing one admits a login only with the password its Access row holds.
std::unique_ptr<Connection> TDM2::openCatalogue()
{
    Connection::Params params =
        CatalogFiles::catalogParams(ServerName, CatalogName, LoginName, LoginPassword);
    params.lostAfterMs = lostAfterMs;
    if (params.engine != Engine::SQLite) {
        std::unique_ptr<Connection> connection = Connection::open(params);
        checkPrepared(*connection);
        checkJournalUser(*connection);
        return connection;
    }
    if (!isPlainCatalogueName(CatalogName))
        throw DbError(QStringLiteral("Неприпустима назва бази даних."));
    // Whether the file exists is decided before the open, so it is the file's absence before this
    // call that selects creating a new catalogue.
    const bool isNew = !QFileInfo::exists(params.file);
    QDir().mkpath(CatalogFiles::catalogFolder());
    std::unique_ptr<Connection> connection = Connection::open(params);
    if (isNew) {
        try {
            NewCatalogue::create(*connection, MainFolders::current().StartPath,
                                 {LoginName, QString(), LoginPassword});
        } catch (...) {
            // The connection is closed before the half-made file is removed, so the next attempt
            // finds no file and tries to create the catalogue again.
            connection.reset();
            QFile::remove(params.file);
            throw;
        }
    } else {
        checkPrepared(*connection);
        if (!NewCatalogue::passwordMatches(*connection, LoginName, LoginPassword))
            throw DbError(connectionFailedText(LoginName));
    }
    return connection;
}

void TDM2::applyWriteLockWait()
{
    if (!Connected())
        return;
    // The setting is read in seconds and clamped to the allowed range before conversion, so 30
    // seconds within that range becomes 30000 ms.
    const int seconds =
        TxtToInt(programSetting(SettingsKeys::lockWait(), SettingsKeys::lockWaitDefault()));
    connection().setWriteLockWait(
        std::clamp(seconds, SettingsKeys::lockWaitLeast, SettingsKeys::lockWaitMost) * 1000);
}

void TDM2::writeConnectionValues() const
{
    // Only server, catalogue and login are written; the password is stored separately through
    // rememberPassword.
    StoredLogin::write({ServerName, CatalogName, LoginName});
}

// The next start asks again and offers no remembered password.
void TDM2::forgetStoredLogin() const
{
    StoredLogin::forget();
    WriteRegString(Machine, SettingsKeys::program(), QStringLiteral("Version"),
                   QStringLiteral("2.0.0.0"));
}

// Five groups, 35 tables in all: checkPrepared requires every one of them, and openReferenceTables
// opens the groups in this order with other steps between them.
std::array<QList<Dataset*>, 5> TDM2::sharedTables() const
{
    return {{{TbTypeWorking, TbTypePlace, TbTypeStreet, TbTypeReg, TbTypeFirm, TbTypeCost,
              TbTypeLegal, TbTypeOrg, TbTypeDec, TbTypeDoc},
             {TbTypeLand, TbTypeLimit, TbTypeOwner, TbTypePerson, TbTypeTake, TbTypeServ,
              TbTypeTech, TbTypeUses},
             {TbTypeLitera, TbTypePoint, TbTypeMat, TbTypeEng, TbTypeRoom},
             {TbTypeUser, TbTypeRight, TbTypeAkt, TbCountry, TbArea, TbRegion, TbAdvice, TbPlace,
              TbStreet, TbKsp},
             {TbUses, TbUsesLnk}}};
}

// One look at the tables the database holds: a database never prepared for
// the program (an empty one, say) is named in words before any table is read.
void TDM2::checkPrepared(Connection& connection) const
{
    // Each name is lowered before the lookup, so a match depends on existingTables holding
    // lowercase names.
    const QSet<QString> held = connection.existingTables();
    QStringList missing;
    int shared = 0;
    for (const QList<Dataset*>& group : sharedTables())
        for (const Dataset* dataset : group) {
            ++shared;
            const QString name = SqlDialect::plainTableName(dataset->TableName());
            if (!held.contains(name.toLower()))
                missing.append(name);
        }
    if (missing.isEmpty())
        return;
    // When every one of the 35 tables is missing, the list is passed empty and the text says only
    // that the journal tables are absent; when, say, 2 are missing, they are named.
    throw CatalogueNotPrepared(catalogueNotPreparedText(
        CatalogName, ServerName, missing.size() == shared ? QStringList() : missing));
}

void TDM2::checkJournalUser(Connection& connection) const
{
    // Logins are compared trimmed and case-insensitively, and the first match ends the check.
    QSqlQuery logins = connection.query(QStringLiteral("SELECT Login FROM Access"));
    while (logins.next())
        if (logins.value(0).toString().trimmed().compare(LoginName.trimmed(),
                                                         Qt::CaseInsensitive) == 0)
            return;
    const QString owner =
        connection.scalar(connection.dialect().tableOwnerSql(), {QStringLiteral("Access")})
            .toString();
    // When the owner query returns nothing, the text names the database owner without a login.
    const QString who = owner.isEmpty()
                            ? QStringLiteral("власник бази даних")
                            : QStringLiteral("власник бази даних (вхід сервера \"%1\")").arg(owner);
    throw NotAJournalUser(
        QStringLiteral(
            "Вхід сервера \"%1\" відсутній серед користувачів журналу бази даних "
            "\"%2\" на сервері %3 (таблиця Access), тож програма не може визначити його "
            "прав і не запуститься.\nДодати його до користувачів журналу з роллю, що має "
            "право запуску програми, може %4.")
            .arg(LoginName, CatalogName, ServerName, who));
}

void TDM2::openReported(const QList<Dataset*>& datasets)
{
    for (Dataset* dataset : datasets) {
        const bool engine = dataset->componentKind() == ComponentKind::EngineTable;
        StartProgress::current().LogTableOpen(engine ? QLatin1String("dbo.") + dataset->TableName()
                                                     : dataset->TableName());
        dataset->Open();
    }
}

// The program's own tables are created when the database lacks them.
void TDM2::openOwnTable(Dataset* dataset)
{
    // A query dataset is checked and created under its update table, while a plain table uses its
    // own name.
    const QString tableName =
        dataset->UpdateTable().isEmpty() ? dataset->TableName() : dataset->UpdateTable();
    if (!TableExists(tableName))
        SchemaInstaller(connection(), MainFolders::current().StartPath).ensureTable(tableName);
    StartProgress::current().LogTableOpen(tableName);
    dataset->Open();
}

void TDM2::openReferenceTables()
{
    StartProgress::current().LogTableOpen(QStringLiteral("Открытие таблиц общего назначения:"));
    const auto shared = sharedTables();
    openReported(shared[0]);
    UpdateDb = {{QStringLiteral("ID_Type"), QStringLiteral("Int")}};
    // TypeLand's columns are brought up to date after the first group and before the second group,
    // which opens TbTypeLand.
    UpdateFields(QStringLiteral("TypeLand"));
    openReported(shared[1]);
    // Each duplicate dataset opens right after the group holding the table it reads, once a
    // missing TypeStatus has been created.
    TsTypeUses->Open();
    openReported(shared[2]);
    openOwnTable(TbTypeStatus);
    TsTypeStatus->Open();
    openReported(shared[3]);
    TsKSP->Open();
    openReported(shared[4]);
    // TbAccess opens before QbEventUser because the run row's AfterOpen locates the login in it.
    // TbRole opens before TbRoleLnk, and QbEventUser before TbEventEdit, so each master is open
    // ahead of its details.
    for (Dataset* own : {TbTypeAgrState, TbTypeWork, TbTypeBlank, TbTypeVisit, TbTypeActivity,
                         TbTypeAgreement, TbTypeParameter, TbTypeUnit, TbTypeTask, TbTypeRole,
                         TbAccess, TbRole, TbRoleLnk, QbEventUser, TbEventEdit})
        openOwnTable(own);
}

// The row of this run: who, where and when. It allocates nothing, so it is
// written outside the write lock, and the start waits for no other
// workstation's write: where the row cannot be written at once (an embedded
// catalogue another workstation is writing, a server out of reach) or
// whether it was written cannot be learned, the start goes on without it.
void TDM2::QbEventUserAfterOpen(Dataset& d)
{
    // The record is appended only to gather values, including any the new-record rules fill in,
    // and is then cancelled; the row itself is inserted by direct SQL below.
    d.Append();
    d.FieldByName(QStringLiteral("OS")).setAsString(HostInfo::osVersionText());
    const QString computer = HostInfo::computerName();
    d.FieldByName(QStringLiteral("Computer"))
        .setAsString(computer.isEmpty() ? QStringLiteral("?") : computer);
    d.FieldByName(QStringLiteral("Screen")).setAsString(HostInfo::screenText());
    d.FieldByName(QStringLiteral("Login")).setAsString(LoginName);
    // Without an Access match, ID_Access and Name stay null and so are left out of the insert.
    if (TbAccess->Active() &&
        TbAccess->Locate(QStringLiteral("Login"), LoginName, LocateOptions{true, false})) {
        d.FieldByName(QStringLiteral("ID_Access"))
            .setValue(TbAccess->FieldByName(QStringLiteral("ID_Access")).Value());
        d.FieldByName(QStringLiteral("Name"))
            .setValue(TbAccess->FieldByName(QStringLiteral("Name")).Value());
    }
    d.FieldByName(QStringLiteral("DateIn")).setAsDateTime(WallClock::now());
    QStringList columns;
    QVariantList values;
    // Only the fields that are not null become columns of the insert, so the database's defaults
    // apply to the rest.
    for (int i = 0; i < d.FieldCount(); ++i) {
        const Field& field = d.Fields(i);
        if (!field.IsNull()) {
            columns.append(field.FieldName());
            values.append(field.Value());
        }
    }
    d.Cancel();
    constexpr int kLoginRowWaitMs = 500;
    const int writeWait = connection().writeLockWait();
    connection().setWriteLockWait(kLoginRowWaitMs);
    // The guard puts back the usual lock wait on every exit, whether the insert succeeds, returns
    // early or throws.
    const auto restoreWait =
        qScopeGuard([this, writeWait] { connection().setWriteLockWait(writeWait); });
    try {
        RunId = connection()
                    .insertReturningKey(QStringLiteral("Insert Into EventUser (%1) Values (%2)")
                                            .arg(columns.join(QStringLiteral(", ")),
                                                 QStringList(columns.size(), QStringLiteral("?"))
                                                     .join(QStringLiteral(", "))),
                                        values, QStringLiteral("ID_EventUser"))
                    .toInt();
    } catch (const DbError& error) {
        // Refused for a cause outside it, or written with nobody able to
        // tell: either way the start goes on without the row's key.
        if (!error.interrupted() && error.cause() != DbError::Cause::OutcomeUnknown)
            throw;
        qWarning().noquote() << "the row of this run:" << error.text();
        return;
    }
    // Refreshing and then locating leaves QbEventUser on this run's row, which DataModuleDestroy
    // looks for first.
    d.Refresh();
    d.Locate(QStringLiteral("ID_EventUser"), RunId);
}

void TDM2::DataModuleDestroy()
{
    // A RunId of 0 means no row was written, or its end time has already been stamped.
    if (!QbEventUser->Active() || RunId == 0)
        return;
    const QString key = QStringLiteral("ID_EventUser");
    // The current row is checked first, so Locate runs only when the cursor has moved off this
    // run's row.
    if (QbEventUser->FieldByName(key).AsInteger() != RunId && !QbEventUser->Locate(key, RunId))
        return;
    QbEventUser->Edit();
    QbEventUser->FieldByName(QStringLiteral("DateOut")).setAsDateTime(WallClock::now());
    QbEventUser->Post();
    // Clearing RunId makes a second call do nothing.
    RunId = 0;
}

// --- services ---------------------------------------------------------------

void TDM2::QueryFailed(const QString& sql, const std::exception_ptr& error) const
{
    ReportFailedQuery(connection(), sql, error);
}

void ReportFailedQuery(const Connection& connection, const QString& sql,
                       const std::exception_ptr& error)
{
    const QString notice = QStringLiteral("Не можливо виконати SQL запрос:\n") + sql;
    // Inside a transaction no dialog is shown: the error is rethrown with the notice in front, for
    // whatever handles the rollback. Outside one, the notice is shown and the error goes on. An
    // interrupted DbError passes through untouched.
    const bool lockHeld = connection.transactionDepth() > 0;
    const QString ledText = notice + QStringLiteral("\n\n");
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        if (e.interrupted())
            throw;
        // What happened in words; the server's own message as a line of detail.
        const QString said = e.saying(QStringLiteral("Сервер бази даних не виконав запит."));
        if (lockHeld)
            throw DbError(ledText + said);
        Dialogs::current().showMessage(notice);
        // Without the server's own text, the original error is rethrown; with it, a new DbError
        // carrying the worded summary takes its place.
        if (e.serverText().isEmpty())
            throw;
        throw DbError(said);
    } catch (const ConversionError& e) {
        if (lockHeld)
            throw ConversionError(ledText + e.text());
    } catch (const AppError& e) {
        if (lockHeld)
            throw AppError(ledText + e.text());
    }
    // Reached by a ConversionError or AppError outside a transaction, and by any other exception
    // type. Every path through this function throws.
    Dialogs::current().showMessage(notice);
    std::rethrow_exception(error);
}

void TDM2::assignNextKey(Dataset& dataset, bool onlyWhenNull)
{
    // Acts only on an insert and takes the first field as the key. Example: MAX 41 gives 42, and
    // an empty table's MAX returns a null row, which gives 0 plus 1, so 1.
    if (dataset.State() != DatasetState::Insert)
        return;
    Field& key = dataset.Fields(0);
    if (onlyWhenNull && !key.IsNull())
        return;
    key.setAsInteger(NextId(QStringLiteral("Select MAX( ") + key.FieldName() +
                            QStringLiteral(") From ") + dataset.TableName()));
}

// The first column of the query's last row (Null without a row) and its type;
// a query that cannot run shows its text and the error goes on.
TDM2::LastValue TDM2::lastFirstColumn(const QString& sql)
{
    try {
        QSqlQuery query = connection().query(sql);
        LastValue last;
        // Only the last row's value survives, and any marks that the query returned at least one
        // row.
        while (query.next()) {
            last.any = true;
            last.value = query.value(0);
        }
        // The column's type comes from the record's metadata, so it is known even when no row came
        // back.
        last.type = query.record().field(0).metaType();
        return last;
    } catch (const AppError&) {
        // QueryFailed always throws, so no value is returned after it.
        QueryFailed(sql, std::current_exception());
    }
}

int TDM2::NextId(const QString& sql)
{
    const LastValue last = lastFirstColumn(sql);
    return last.any ? last.value.toInt() + 1 : 1;
}

qint64 TDM2::NextId64(const QString& sql)
{
    const LastValue last = lastFirstColumn(sql);
    if (!last.any)
        return 1;
    // A null value counts as 0, giving 1. Otherwise the trimmed text is parsed, so "12 " gives 13,
    // and text that is not a number is reported through QueryFailed, which throws.
    bool ok = last.value.isNull();
    const qint64 value = ok ? 0 : last.value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        QueryFailed(
            sql,
            std::make_exception_ptr(ConversionError(
                QStringLiteral("'%1' is not a valid integer value").arg(last.value.toString()))));
    return value + 1;
}

QVariant TDM2::SqlValue(const QString& sql)
{
    const LastValue last = lastFirstColumn(sql);
    if (!last.value.isNull())
        return last.value;
    // A null result, or no row at all, becomes an empty string for a text column and 0 for any
    // other type.
    return isTextType(last.type) ? QVariant(QString()) : QVariant(0);
}

void TDM2::FillListFromSql(const QString& sql, QStringList& list, bool /*closeAfter*/,
                           bool clearFirst, const QVariantList& binds)
{
    // closeAfter is ignored. Every row is collected before any line is added, and the record is
    // read once the loop has ended.
    QSqlQuery query = connection().query(sql, binds);
    if (clearFirst)
        list.clear();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList values;
        for (int c = 0; c < query.record().count(); ++c)
            values.append(query.value(c));
        rows.append(values);
    }
    const QSqlRecord record = query.record();
    const int columns = record.count();
    const bool floatColumn = columns == 1 && isFloatType(record.field(0).metaType());
    // SQLite reports a column's type by its values; a float value counts as a float column.
    auto isFloat = [&](const QVariant& v) { return floatColumn || isFloatType(v.metaType()); };
    const bool idColumn = columns == 3 && isIntegerType(record.field(2).metaType());
    // ListIds is rebuilt on every call even when clearFirst is false, so its indexes count only
    // this query's rows.
    ListIds = QList<int>(rows.size(), 0);
    // ListIds is indexed by row, also for a row that adds no line.
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList& row = rows[i];
        // Example: the row ("12", "Kyiv", 7) of a three-column query adds the line "12 Kyiv" and
        // sets that row's id to 7. A row whose shown value is empty adds no line but still keeps
        // its id slot.
        if (columns == 1 && !row[0].toString().isEmpty())
            list.append(isFloat(row[0]) ? RoundVariant(row[0], 2, true).toString()
                                        : row[0].toString().trimmed());
        else if (columns >= 2 && !row[1].toString().isEmpty())
            list.append(joinedWithBlank(row[0], row[1]).trimmed());
        if (idColumn)
            ListIds[i] = row[2].toInt();
    }
}

bool TDM2::TableExists(const QString& tableName)
{
    return connection().tableExists(SqlDialect::plainTableName(tableName));
}

bool TDM2::FieldExists(const QString& tableName, const QString& column)
{
    return connection().columnExists(SqlDialect::plainTableName(tableName), column);
}

void TDM2::ExecScriptFile(const QString& fileName)
{
    // A missing file is skipped silently. The file is read as code page 1251, and commit is
    // reached only once every statement has run; a failure is rethrown with the file name in
    // front.
    if (!QFileInfo::exists(fileName))
        return;
    QString text;
    if (!CodePage::readFile1251(fileName, text))
        throw DbError(QStringLiteral("Не можливо прочитати файл ") + fileName);
    const QStringList statements = SqlDialect::splitScript(text);
    Transaction transaction(connection());
    try {
        connection().runStatements(statements);
    } catch (const DbError& e) {
        throw DbError(QFileInfo(fileName).fileName() + QStringLiteral(": ") + e.text());
    }
    transaction.commit();
}

void TDM2::UpdateFields(const QString& tableName)
{
    QList<SchemaInstaller::ListedColumn> columns;
    for (const TUpdateDb& entry : UpdateDb)
        columns.append({entry.Name, entry.Type});
    // Logs each column as it is created or changed, naming the table it belongs to.
    const auto announce = [&](const QString& column, SchemaInstaller::ColumnChange change) {
        const bool added = change == SchemaInstaller::ColumnChange::Added;
        StartProgress::current().LogTableOpen(
            (added ? QStringLiteral("Создание поля ") : QStringLiteral("Изменение поля ")) +
            column + QStringLiteral(" для базы ") + tableName);
    };
    SchemaInstaller(connection(), MainFolders::current().StartPath)
        .updateColumns(tableName, columns, announce);
}

QString TDM2::StreetFilterCode() const
{
    // Keeps the first ten digits of the whole filter text, so a filter of ID_Kuatu LIKE '32101%'
    // gives "32101".
    return TbStreet->Filtered() ? DigitsOnly(TbStreet->Filter()).left(10) : QString();
}

QString TDM2::GetStreetName(int idStreet)
{
    QString result;
    const bool filtered = TbStreet->Filtered();
    // The filter is lifted so that a street outside the shown settlement can still be found, and
    // it is put back whether or not the street was found.
    TbStreet->setFiltered(false);
    if (TbStreet->Locate(QStringLiteral("ID_Street"), idStreet)) {
        const QVariant street = TbStreet->FieldByName(QStringLiteral("NameStreet")).Value();
        const QVariant small =
            TbTypeStreet->Lookup(QStringLiteral("ID_TypeStreet"),
                                 TbStreet->FieldByName(QStringLiteral("ID_TypeStreet")).Value(),
                                 QStringLiteral("NameSmall"));
        result = small.isNull() ? street.toString() : joinedWithBlank(small, street);
    }
    TbStreet->setFiltered(filtered);
    return result;
}

// --- administrative codes -----------------------------------------------------

namespace {

bool beingEdited(const Dataset& level)
{
    return level.State() == DatasetState::Edit || level.State() == DatasetState::Insert;
}

} // namespace

// The names come from the database, whatever the positions.
void TDM2::LocateKuatu(const QString& code)
{
    // Moves the lists toward the code, then reads the names straight from the database, so the
    // names do not depend on how far the lists moved.
    const KuatuParts parts = kuatuParts(DigitsOnly(code));
    positionKuatu(parts.keys, parts.count);
    ReadKuatuNames(code);
}

// Each level is looked up within the one above it, as the lists show it; a
// level not found, or whose list is closed, ends the names there.
void TDM2::ReadKuatuNames(const QString& code)
{
    // The names are cleared first, so every level that is not reached stays empty.
    AreaName.clear();
    RegionName.clear();
    AdviceName.clear();
    PlaceName.clear();
    const KuatuParts parts = kuatuParts(DigitsOnly(code));
    const int area = parts.keys[0], region = parts.keys[1], council = parts.keys[2];
    const auto firstRow = [this](const QString& sql, const QVariantList& binds) {
        QSqlQuery query = connection().query(sql, binds);
        return query.next() ? std::optional<QSqlRecord>(query.record()) : std::nullopt;
    };
    const auto name = [](const std::optional<QSqlRecord>& row) {
        return row->value(QStringLiteral("Name")).toString();
    };
    // The lookups query the database directly; an open list only gates whether a level is looked
    // up at all.
    if (parts.count < 1 || !TbArea->Active())
        return;
    const auto areaRow =
        firstRow(QStringLiteral("Select Name From Area Where ID_Area = ?"), {area});
    if (!areaRow)
        return;
    AreaName = name(areaRow);
    if (parts.count < 2 || !TbRegion->Active())
        return;
    const auto regionRow =
        firstRow(QStringLiteral("Select Name From Region Where ID_Area = ? And ID_Region = ?"),
                 {area, region});
    if (!regionRow)
        return;
    RegionName = name(regionRow);
    if (parts.count < 3 || !TbAdvice->Active())
        return;
    const auto adviceRow =
        firstRow(QStringLiteral("Select Name, ID_Code From Advice Where ID_Area = ? And "
                                "ID_Region = ? And ID_Advice = ? Order By Name"),
                 {area, region, council});
    if (!adviceRow)
        return;
    AdviceName = name(adviceRow);
    if (parts.count < 4 || !TbPlace->Active())
        return;
    const auto placeRow = firstRow(QStringLiteral("Select Name, ID_TypePlace From Place Where "
                                                  "ID_Advice = ? And ID_Place = ?"),
                                   {adviceRow->value(QStringLiteral("ID_Code")), parts.keys[3]});
    if (placeRow)
        PlaceName =
            placeNameWithType(name(placeRow), placeRow->value(QStringLiteral("ID_TypePlace")));
}

// The parts of a code's digits: region (1-2), district (3-5), council (6-8
// and "00") and settlement (6-10, when it differs from the council's code).
TDM2::KuatuParts TDM2::kuatuParts(const QString& digits)
{
    KuatuParts parts;
    // Example: digits 1234567890 give 12, 345, 67800 and 67890, four levels. With 1234567800 the
    // settlement equals the council's code, so there are three levels; with only 8 digits there
    // are three as well.
    const QString council = digits.mid(5, 3) + QStringLiteral("00");
    const QString settlement = digits.mid(5, 5);
    const bool levels[] = {digits.length() > 1, digits.length() > 4, digits.length() > 7,
                           digits.length() > 9 && settlement != council};
    const int keys[] = {digits.mid(0, 2).toInt(), digits.mid(2, 3).toInt(), council.toInt(),
                        settlement.toInt()};
    // Counting stops at the first level that is absent, so a later level never counts without the
    // ones before it.
    while (parts.count < 4 && levels[parts.count]) {
        parts.keys[parts.count] = keys[parts.count];
        ++parts.count;
    }
    return parts;
}

// The settlement's type name, a blank and its name; the name alone without a matching type.
QString TDM2::placeNameWithType() const
{
    return placeNameWithType(TbPlace->FieldByName(QStringLiteral("Name")).AsString(),
                             TbPlace->FieldByName(QStringLiteral("ID_TypePlace")).Value());
}

QString TDM2::placeNameWithType(const QString& placeName, const QVariant& typeKey) const
{
    const QVariant type =
        TbTypePlace->Active()
            ? TbTypePlace->Lookup(QStringLiteral("NameSmall"), typeKey, QStringLiteral("Name"))
            : QVariant();
    return type.isNull() ? placeName : type.toString() + QLatin1Char(' ') + placeName;
}

void TDM2::SaveKuatuPosition()
{
    // Each level's current key is saved, so RestoreKuatuPosition can walk all four levels back.
    SavedArea = TbArea->FieldByName(QStringLiteral("ID_Area")).AsInteger();
    SavedRegion = TbRegion->FieldByName(QStringLiteral("ID_Region")).AsInteger();
    SavedAdvice = TbAdvice->FieldByName(QStringLiteral("ID_Advice")).AsInteger();
    SavedPlace = TbPlace->FieldByName(QStringLiteral("ID_Place")).AsInteger();
}

void TDM2::RestoreKuatuPosition()
{
    const int saved[] = {SavedArea, SavedRegion, SavedAdvice, SavedPlace};
    positionKuatu(saved, 4);
}

// Level by level from the region down, each level not on its key yet moves
// to it; the walk ends at a level closed or not found, and before moving a
// level that an open editor holds or whose lower levels one holds (a move
// re-reads, and so would post, the levels below): those stay as they are.
void TDM2::positionKuatu(const int* keys, int count)
{
    const std::pair<Dataset*, QString> levels[] = {{TbArea, QStringLiteral("ID_Area")},
                                                   {TbRegion, QStringLiteral("ID_Region")},
                                                   {TbAdvice, QStringLiteral("ID_Advice")},
                                                   {TbPlace, QStringLiteral("ID_Place")}};
    const auto heldFrom = [&levels](int first) {
        // Checks the given level and every level below it, since moving a level re-reads, and
        // would post, the levels beneath.
        for (int i = first; i < 4; ++i)
            if (beingEdited(*levels[i].first))
                return true;
        return false;
    };
    for (int i = 0; i < count; ++i) {
        Dataset& level = *levels[i].first;
        if (!level.Active())
            return;
        // A level already on its key is passed over without checking whether it is being edited.
        if (level.FieldByName(levels[i].second).AsInteger() == keys[i])
            continue;
        if (heldFrom(i) || !level.Locate(levels[i].second, keys[i]))
            return;
    }
}
