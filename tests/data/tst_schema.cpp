/*
 * Checks the declared schema, the schema installer, the bootstrap of a new catalogue and the
 * password hash against live databases: SQLite always, and PostgreSQL when VORN_TEST_PG names a
 * server. initTestCase builds one catalogue per engine with NewCatalogue::create and keeps it in
 * m_catalogues for the tests that only read. Tests that write get a throw-away database from
 * Databases::fresh. The helpers in the anonymous namespace read columns, indexes and keys back
 * from each engine's own catalogue tables, so the assertions compare Schema's declarations with
 * what the engine really holds. cleanupTestCase closes every connection before Databases drops
 * what it created.
 */
#include "support/StarvedClient.h"
#include "support/TestSupport.h"

#include "data/NewCatalogue.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"

#include "platform/db/Connection.h"
#include "platform/text/WallClock.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <map>
#include <memory>

namespace {

// The first user given to NewCatalogue::create in initTestCase; the login tests check these exact
// values against the Access row that create stores.
const QString firstLogin = QStringLiteral("Оператор");
const QString firstPassword = QStringLiteral("Таємниця 1");

// One column as the engine reports it, mapped onto ColumnType so it can be compared with the
// Schema declarations; size stays 0 for a type without a length.
struct DbColumn
{
    ColumnType type = ColumnType::Memo;
    int size = 0;
    bool notNull = false;
};

// Reads a column's declared type back from the engine's own catalogue, so
// the check does not trust the code that wrote the DDL.
ColumnType typeFromDeclaration(const QString& declared)
{
    // Lower-casing and trimming let "VARCHAR", "Integer" and a padded name match. Anything
    // unrecognised, such as "text", falls through to Memo, and "smallint" maps to Bit, so a Bit
    // column is expected to be stored as a small integer.
    const QString type = declared.trimmed().toLower();
    if (type == "integer" || type == "int" || type == "int4")
        return ColumnType::Integer;
    if (type == "smallint" || type == "int2")
        return ColumnType::Bit;
    if (type.startsWith("varchar") || type.startsWith("character varying"))
        return ColumnType::Varchar;
    if (type == "double precision" || type == "float8" || type == "real" || type == "float")
        return ColumnType::Float;
    if (type.startsWith("timestamp") || type == "datetime")
        return ColumnType::DateTime;
    return ColumnType::Memo;
}

// Keys in the result are column names. On SQLite they are lower-cased here; on PostgreSQL they are
// taken as the server returns them, and the callers look them up in lower case.
QHash<QString, DbColumn> columnsOf(Connection& db, const QString& table)
{
    QHash<QString, DbColumn> columns;
    if (db.engine() == Engine::SQLite) {
        QSqlQuery rows =
            db.query("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", {table});
        // Picks the length out of a declaration, for example "varchar(200)" gives 200; "integer"
        // has no parentheses, so the size stays 0.
        static const QRegularExpression size("\\((\\d+)\\)");
        int keyColumns = 0;
        QString keyName, keyType;
        while (rows.next()) {
            const QString declared = rows.value(1).toString();
            // section('(', 0, 0) cuts the length off before the type is read, so "varchar(34)" is
            // typed from "varchar" and becomes Varchar.
            DbColumn c{typeFromDeclaration(declared.section('(', 0, 0)), 0,
                       rows.value(2).toInt() == 1};
            const auto match = size.match(declared);
            if (match.hasMatch())
                c.size = match.captured(1).toInt();
            // Counts the key columns and keeps the last one's name and type; the name and type
            // matter only when the count ends at exactly one.
            if (rows.value(3).toInt() > 0) {
                ++keyColumns;
                keyName = rows.value(0).toString().toLower();
                keyType = declared.toLower();
            }
            columns.insert(rows.value(0).toString().toLower(), c);
        }
        // A lone "integer" key is SQLite's row id, which is never Null.
        if (keyColumns == 1 && keyType == "integer")
            columns[keyName].notNull = true;
    } else {
        // character_maximum_length is NULL for non-character types, and toInt turns that into 0,
        // which matches the SQLite branch. is_nullable holds "YES" or "NO". The table name is
        // lower-cased to match how the server stores an unquoted name, and current_schema() keeps
        // the search inside the test database's own schema.
        QSqlQuery rows = db.query("SELECT column_name, data_type, character_maximum_length, "
                                  "is_nullable FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() AND table_name = ?",
                                  {table.toLower()});
        while (rows.next())
            columns.insert(rows.value(0).toString(),
                           DbColumn{typeFromDeclaration(rows.value(1).toString()),
                                    rows.value(2).toInt(), rows.value(3).toString() == "NO"});
    }
    return columns;
}

// Every index of the whole database in lower case, not those of one table; callers match with
// endsWith, so a stored name that has a prefix in front of the declared one still counts.
QStringList indexNamesOf(Connection& db)
{
    QStringList names;
    QSqlQuery rows = db.query(db.engine() == Engine::SQLite
                                  ? "SELECT name FROM sqlite_master WHERE type = 'index'"
                                  : "SELECT indexname FROM pg_indexes "
                                    "WHERE schemaname = current_schema()");
    while (rows.next())
        names.append(rows.value(0).toString().toLower());
    return names;
}

// The primary key's columns in lower case, in the order they were declared.
QStringList primaryKeyOf(Connection& db, const QString& table)
{
    // On SQLite the key columns come in declaration order (cid). On PostgreSQL they come from the
    // primary index's columns ordered by attnum, their position in the table. to_regclass yields
    // NULL for an unknown table, which makes the result empty instead of failing.
    QSqlQuery rows = db.query(
        db.engine() == Engine::SQLite
            ? "SELECT lower(name) FROM pragma_table_info(?) WHERE pk > 0 ORDER BY cid"
            : "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
              "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary "
              "AND i.indrelid = to_regclass(?) ORDER BY a.attnum",
        {db.engine() == Engine::SQLite ? table : table.toLower()});
    QStringList names;
    while (rows.next())
        names.append(rows.value(0).toString());
    return names;
}

// The value a column of that declaration holds at its largest: every
// character of a string used, Cyrillic included.
QVariant fullValue(const ColumnMeta& column)
{
    // One sample string, repeated to fill each text column, so the round trip also tests
    // characters outside ASCII.
    static const QString text = QStringLiteral("Їжакові ґрунт, щоб «є» — ");
    switch (column.type) {
    case ColumnType::Integer:
        // The largest 32-bit signed integer.
        return 2147483647;
    case ColumnType::Bit:
        return 1;
    case ColumnType::Float:
        // 1234567 plus 57/64 is exact in a double, so the == comparison after the round trip is
        // not disturbed by rounding.
        return -1234567.890625;
    case ColumnType::DateTime:
        // Whole seconds only, so a driver that drops fractions of a second cannot change the
        // value.
        return QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
    case ColumnType::Varchar:
        // Repeats the sample enough times to reach the declared size, then cuts it to exactly that
        // many characters; a size smaller than the sample repeats it once and keeps its first
        // characters.
        return text.repeated(column.size / text.size() + 1).left(column.size);
    case ColumnType::Memo:
        return text.repeated(400);
    }
    return {};
}

// Brings a stored value and an expected value to one comparable type, since drivers differ in the
// variant type they return for the same column. A null is returned as it is, so it never compares
// equal to a real value. Varchar and Memo compare as strings through the default case.
QVariant readBack(const QVariant& stored, ColumnType type)
{
    if (stored.isNull())
        return stored;
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Bit:
        // Integer and Bit both widen to qlonglong, so an int from one driver equals a qlonglong
        // from another.
        return stored.toLongLong();
    case ColumnType::Float:
        return stored.toDouble();
    case ColumnType::DateTime:
        // The wall-clock value, whatever zone the driver gave it.
        return stored.typeId() == QMetaType::QString ? WallClock::fromStoredText(stored.toString())
                                                     : WallClock::of(stored.toDateTime());
    default:
        return stored.toString();
    }
}

// A null that still carries the QString type, so the driver binds a typed text null instead of an
// untyped one.
QVariant nullString()
{
    return QVariant(QMetaType(QMetaType::QString));
}

// Throw-away databases: a catalogue file per SQLite database, a database of
// its own on the test server per PostgreSQL one, dropped at the end.
class Databases
{
public:
    // The variable holds space-separated key=value pairs, which serverParams parses.
    static bool postgresAvailable() { return !qEnvironmentVariableIsEmpty("VORN_TEST_PG"); }

    // A new empty database; on PostgreSQL its session ends a transaction
    // left idle for `idleTransactionMs`.
    std::unique_ptr<Connection>
    fresh(Engine engine, int idleTransactionMs = Connection::Params().idleTransactionMs)
    {
        // Each SQLite database is a new file under m_files named by a fresh UUID, so every call
        // starts from an empty database; idleTransactionMs plays no part here.
        if (engine == Engine::SQLite) {
            Connection::Params params;
            params.file =
                m_files.file(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".sqlite");
            return Connection::open(params);
        }
        // Id128 gives the UUID as hex digits with no braces or dashes, so the name is a valid
        // unquoted identifier with no escaping.
        const QString name =
            QStringLiteral("vorn_schema_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        // The database is created through the connection to the "postgres" maintenance database,
        // and its name is recorded so dropAll can remove it.
        server().exec("CREATE DATABASE " + name);
        m_created.append(name);
        Connection::Params params = serverParams(name);
        params.idleTransactionMs = idleTransactionMs;
        return Connection::open(params);
    }

    // Drops each database this object created on the server, then closes the maintenance
    // connection. The connection is reset last because the drops run through it; server() reopens
    // it if the object is used again.
    void dropAll()
    {
        for (const QString& name : std::as_const(m_created))
            server().exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        m_created.clear();
        m_server.reset();
    }

private:
    // Builds PostgreSQL parameters from VORN_TEST_PG, for example "host=db port=5432 user=t
    // password=p". section('=', 1) keeps everything after the first '=', so a value may contain
    // '=' but not a space. Unknown keys are ignored, and a missing key leaves the Params default.
    static Connection::Params serverParams(const QString& database)
    {
        Connection::Params params;
        params.engine = Engine::PostgreSQL;
        params.database = database;
        for (const QString& pair :
             qEnvironmentVariable("VORN_TEST_PG").split(' ', Qt::SkipEmptyParts)) {
            const QString key = pair.section('=', 0, 0), value = pair.section('=', 1);
            if (key == "host")
                params.host = value;
            else if (key == "port")
                params.port = value.toInt();
            else if (key == "user")
                params.login = value;
            else if (key == "password")
                params.password = value;
        }
        return params;
    }

    // Opened on first use, so a run with only SQLite never connects to a server.
    Connection& server()
    {
        if (!m_server)
            m_server = Connection::open(serverParams("postgres"));
        return *m_server;
    }

    // Holds the SQLite database files made by fresh.
    TestSupport::TempFolder m_files;
    // The maintenance connection used to create and drop databases; null until server() first
    // runs.
    std::unique_ptr<Connection> m_server;
    // The PostgreSQL databases to drop in dropAll.
    QStringList m_created;
};

} // namespace

// The engine of the current data row; a PostgreSQL row is skipped when no
// test server is given.
#define FETCH_ENGINE(name)                                                                         \
    QFETCH(int, engine);                                                                           \
    if (Engine(engine) == Engine::PostgreSQL && !Databases::postgresAvailable())                   \
        QSKIP("VORN_TEST_PG is not set");                                                          \
    const Engine name = Engine(engine)

// Qt Test fixture: each slot with a matching _data slot runs once per data row. Most rows carry an
// "engine" column, and FETCH_ENGINE turns a PostgreSQL row into a skip when no server is
// configured.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void declaredKeysAndOrders_data();
    void declaredKeysAndOrders();
    void creatorsListTheirTables_data();
    void creatorsListTheirTables();
    void everyTableOfEachGroupIsCreated_data();
    void everyTableOfEachGroupIsCreated();
    void sampleColumnsHaveTheirTypes_data();
    void sampleColumnsHaveTheirTypes();
    void namedOrdersExistInTheDatabase_data();
    void namedOrdersExistInTheDatabase();
    void fullSizeValuesRoundTrip_data();
    void fullSizeValuesRoundTrip();
    void identityKeysAreNeverReused_data();
    void identityKeysAreNeverReused();
    void keyColumnsRefuseNullAndDuplicates_data();
    void keyColumnsRefuseNullAndDuplicates();

    void upgradeColumnsAreAddedOnce_data();
    void upgradeColumnsAreAddedOnce();
    void upgradeIndexesAreAddedOnce_data();
    void upgradeIndexesAreAddedOnce();

    void passwordHashMatchesKnownVector();
    void passwordHashIsSaltedAndVerifies_data();
    void passwordHashIsSaltedAndVerifies();
    void bootstrapRightsAndRole_data();
    void bootstrapRightsAndRole();
    void bootstrapCustomerKinds_data();
    void bootstrapCustomerKinds();
    void bootstrapLoginChecksPassword_data();
    void bootstrapLoginChecksPassword();
    void overlongLoginCreatesNothing_data();
    void overlongLoginCreatesNothing();
    void starvedWorkstationCreatesACatalogue_data();
    void starvedWorkstationCreatesACatalogue();

    void installedScriptsCreateEveryTable_data();
    void installedScriptsCreateEveryTable();
    void workFolderScriptIsPreferred_data();
    void workFolderScriptIsPreferred();
    void failingScriptStopsNamingTheTable_data();
    void failingScriptStopsNamingTheTable();

private:
    void addEngineRows();
    // map::at throws for an engine with no catalogue. The PostgreSQL catalogue exists only when a
    // server is configured, and FETCH_ENGINE has already skipped that row otherwise.
    Connection& catalogue(Engine engine) { return *m_catalogues.at(engine); }

    // Members are destroyed in reverse order, so m_catalogues closes its connections before
    // m_databases is destroyed.
    Databases m_databases;
    TestSupport::TempFolder m_work;
    // One ready catalogue per engine, shared by every test that only reads; a test that writes
    // takes its own fresh database instead.
    std::map<Engine, std::unique_ptr<Connection>> m_catalogues;
};

// Builds the shared catalogues once before any test. PostgreSQL is included only when the server
// variable is set, which keeps the map free of a connection that could not be opened.
void TestSchema::initTestCase()
{
    QList<Engine> engines{Engine::SQLite};
    if (Databases::postgresAvailable())
        engines.append(Engine::PostgreSQL);
    for (Engine engine : engines) {
        m_catalogues[engine] = m_databases.fresh(engine);
        // The first user gets firstLogin, an empty second field and firstPassword; the rights,
        // role and login tests later read back what this call stores.
        NewCatalogue::create(*m_catalogues[engine], m_work.path(),
                             {firstLogin, QString(), firstPassword});
    }
}

void TestSchema::cleanupTestCase()
{
    // The catalogue connections are closed first, then the databases behind them are dropped.
    m_catalogues.clear();
    m_databases.dropAll();
}

// Both rows are always added; the PostgreSQL row is skipped when it runs, not left out, so the
// report shows it as skipped.
void TestSchema::addEngineRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(Engine::SQLite);
    QTest::newRow("postgresql") << int(Engine::PostgreSQL);
}

// -- The declared shape ------------------------------------------------------

void TestSchema::declaredKeysAndOrders_data()
{
    // Each row names a table, one of its named orders, the fields that order should cover and the
    // KeyKind expected on the table's key.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("keyKind");

    struct Declared
    {
        const char* row;
        const char* table;
        const char* order;
        QStringList fields;
        KeyKind key;
    };
    const Declared declared[] = {
        {"people by name", "People", "SE_People_Name", {"Family"}, KeyKind::Identity},
        {"people by tax number", "People", "SE_People_ID", {"Taxcode"}, KeyKind::Identity},
        {"people by key", "People", "PR_People", {"ID_People"}, KeyKind::Identity},
        {"firms by name", "Firm", "SE_Firm_Name", {"Name_Who"}, KeyKind::Identity},
        {"firms by code", "Firm", "SE_Firm_ID", {"ID_Code"}, KeyKind::Identity},
        {"decisions by date", "Decision", "SE_Decision_Date", {"Dec_Date"}, KeyKind::Identity},
        {"decisions by name", "Decision", "SE_Decision_Name", {"Name"}, KeyKind::Identity},
        {"role rights", "RoleLnk", "PR_RoleLnk", {"ID_Role", "ID_TypeRole"}, KeyKind::Composite},
        {"land-use links", "UsesLnk", "PR_UsesLnk", {"ID_Uses", "ID_TypeUses"}, KeyKind::Composite},
        {"letter marks", "TypeLitera", "PR_TypeLitera", {"Litera"}, KeyKind::TypedCode},
        {"right codes", "TypeRole", "PR_TypeRole", {"ID_TypeRole"}, KeyKind::TypedCode},
        {"agreement states",
         "TypeAgrState",
         "PR_TypeAgrState",
         {"ID_TypeAgrState"},
         KeyKind::MaxPlusOne},
        {"task kinds", "TypeTask", "SE_TypeTask", {"Name"}, KeyKind::Identity},
        {"districts", "Region", "PR_Region", {"ID_Area", "ID_Region"}, KeyKind::Composite},
        {"councils", "Advice", "PR_Advice", {"ID_Code"}, KeyKind::MaxPlusOne},
        {"banks", "Bank", "PR_Bank", {"ID_Bank"}, KeyKind::TypedCode},
        {"bank accounts", "BankScore", "PR_BankScore", {"ID_BankScore"}, KeyKind::Identity},
        {"price sections",
         "ServiceList",
         "PR_ServiceList",
         {"ID_ServiceList"},
         KeyKind::MaxPlusOne},
        {"document template lines",
         "ListDocLnk",
         "PR_ListDocLnk",
         {"ID_ListDoc", "Number"},
         KeyKind::Composite},
    };
    // The row name becomes the data tag, and the key kind is passed as int so QFETCH can read it
    // without registering KeyKind as a metatype.
    for (const Declared& d : declared)
        QTest::newRow(d.row) << QString(d.table) << QString(d.order) << d.fields << int(d.key);
}

void TestSchema::declaredKeysAndOrders()
{
    QFETCH(QString, table);
    QFETCH(QString, order);
    QFETCH(QStringList, fields);
    QFETCH(int, keyKind);

    // The table is looked up by the upper-cased name and the index by the lower-cased one, yet
    // each must keep its declared spelling; this checks that lookups ignore case.
    const TableMeta* meta = Schema::catalog().table(table.toUpper());
    QVERIFY(meta);
    QCOMPARE(meta->name, table);
    const IndexMeta* index = meta->index(order.toLower());
    QVERIFY2(index, qPrintable(order));
    QCOMPARE(index->name, order);
    // An SE_ order only has to lead with the given field. A PR_ order must list exactly the key
    // columns, in order, and so must the table's key.
    if (order.startsWith("SE_")) {
        QCOMPARE(index->fields.first(), fields.first());
    } else {
        QCOMPARE(index->fields, fields);
        QCOMPARE(meta->keyColumns(), fields);
    }
    // The kind is read from the first key column, so a composite key such as RoleLnk's must mark
    // ID_Role as Composite.
    const ColumnMeta* key = meta->column(meta->keyColumns().first());
    QCOMPARE(int(key->key), keyKind);
    // Every key column must be declared required, whatever the key's kind.
    for (const QString& column : meta->keyColumns())
        QVERIFY2(meta->column(column)->required, qPrintable(column));
}

void TestSchema::creatorsListTheirTables_data()
{
    QTest::addColumn<int>("creator");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Each creator must list this many tables, beginning and ending with these two names in this
    // order.
    QTest::newRow("reference") << int(Schema::Creator::Reference) << 16 << "TypeStatus"
                               << "EventEdit";
    QTest::newRow("journal") << int(Schema::Creator::Journal) << 19 << "Agreement"
                             << "ListPlanLnk";
    QTest::newRow("catalogue") << int(Schema::Creator::Catalogue) << 13 << "Service"
                               << "CostValue";
}

void TestSchema::creatorsListTheirTables()
{
    QFETCH(int, creator);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QStringList tables = Schema::createdBy(Schema::Creator(creator));
    QCOMPARE(tables.size(), count);
    QCOMPARE(tables.first(), first);
    QCOMPARE(tables.last(), last);
    // removeDuplicates returns how many entries it removed, so 0 means no table is listed twice.
    QCOMPARE(tables.removeDuplicates(), 0);
    // Each listed name must resolve through Schema::find and come back with exactly the same
    // spelling.
    for (const QString& table : tables)
        QVERIFY2(Schema::find(table) && Schema::find(table)->name == table, qPrintable(table));
}

// -- A new catalogue ---------------------------------------------------------

namespace {

// One group of tables and the total number of columns declared across all of them.
struct Group
{
    const char* name;
    QStringList tables;
    int columns;
};

// The tables of each group with the number of their columns, as declared.
const QList<Group>& groups()
{
    // Built once as a function-local static. A column added to or removed from any table in a
    // group changes that group's total and must be reflected here.
    static const QList<Group> all{
        {"journal",
         {"Agreement", "AgrObject", "AgrUser", "AgrTask", "AgrService", "AgrVisit", "AgrDoc",
          "AgrPlan", "AgrTree", "AgrPay", "AgrPayLnk", "AgrTax", "AgrTaxLnk", "ListDoc",
          "ListDocLnk", "ListWork", "ListWorkLnk", "ListPlan", "ListPlanLnk"},
         248},
        {"parties",
         {"People", "Firm",    "Working", "Department", "Bank",    "BankScore", "Decision",
          "Uses",   "UsesLnk", "Country", "Area",       "Region",  "Advice",    "Place",
          "Ksp",    "Street",  "Object",  "UserRec",    "Polygon", "Point"},
         205},
        {"catalogue",
         {"Service", "ServiceKof", "ServiceList", "ServiceCat", "ServiceParam", "ServiceTbl",
          "ServiceNote", "ListService", "ListServiceLnk", "CostSrv", "CostLnk", "CostParam",
          "CostValue"},
         183},
        {"administration", {"Access", "Role", "RoleLnk", "TypeRole", "EventUser", "EventEdit"}, 32},
        {"classifiers",
         {"TypeUser",   "TypeWorking", "TypePlace",    "TypeStreet",    "TypeFirm",
          "TypeLegal",  "TypeOrg",     "TypeDec",      "TypeDoc",       "TypeOwner",
          "TypePerson", "TypeUses",    "TypeStatus",   "TypeAgrState",  "TypeWork",
          "TypeBlank",  "TypeVisit",   "TypeActivity", "TypeAgreement", "TypeParameter",
          "TypeUnit",   "TypeTask",    "TypeRight",    "TypeAkt",       "TypeReg",
          "TypeCost",   "TypeLitera",  "TypePoint",    "TypeMat",       "TypeEng",
          "TypeRoom",   "TypeLand",    "TypeLimit",    "TypeTake",      "TypeServ",
          "TypeTech"},
         134},
    };
    return all;
}

} // namespace

void TestSchema::everyTableOfEachGroupIsCreated_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("group");
    // One row per engine and group; the group is passed as its index into groups().
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL})
        for (qsizetype g = 0; g < groups().size(); ++g)
            QTest::addRow("%s %s", engine == Engine::SQLite ? "sqlite" : "postgresql",
                          groups()[g].name)
                << int(engine) << int(g);
}

void TestSchema::everyTableOfEachGroupIsCreated()
{
    FETCH_ENGINE(engineInUse);
    Connection& db = catalogue(engineInUse);
    QFETCH(int, group);
    int columns = 0;
    // Each table must exist in the catalogue and be known to Schema; the columns the engine
    // reports are summed over the group.
    for (const QString& table : groups()[group].tables) {
        QVERIFY2(db.tableExists(table), qPrintable(table));
        QVERIFY2(Schema::find(table), qPrintable(table));
        columns += columnsOf(db, table).size();
    }
    // The sum comes from the engine, not from Schema, so a column that was declared but not
    // created makes the totals differ.
    QCOMPARE(columns, groups()[group].columns);
}

void TestSchema::sampleColumnsHaveTheirTypes_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("notNull");

    struct Sample
    {
        const char* table;
        const char* column;
        ColumnType type;
        int size;
        bool notNull;
    };
    // Samples from every group covering each ColumnType, with sizes and required flags. Several
    // use reserved words as column names, such as Table, Default and Time, to test quoting.
    const Sample samples[] = {
        // journal
        {"Agreement", "ID_Agreement", ColumnType::Integer, 0, true},
        {"Agreement", "Flag", ColumnType::Varchar, 1, false},
        {"Agreement", "Note", ColumnType::Memo, 0, false},
        {"Agreement", "fDelete", ColumnType::Bit, 0, false},
        {"Agreement", "Score_Date", ColumnType::DateTime, 0, false},
        {"Agreement", "Sum_Real", ColumnType::Float, 0, false},
        {"AgrPay", "ID_BankScore", ColumnType::Varchar, 34, false}, // a whole IBAN
        {"AgrPay", "Number", ColumnType::Varchar, 10, false},
        {"AgrService", "Percent", ColumnType::Float, 0, false},
        {"AgrUser", "DateFirst", ColumnType::DateTime, 0, true},
        {"AgrVisit", "DateInput", ColumnType::DateTime, 0, false},
        {"AgrTax", "Original", ColumnType::Bit, 0, false},
        {"ListDocLnk", "Number", ColumnType::Integer, 0, true},
        {"ListDocLnk", "NameBlank", ColumnType::Varchar, 250, true},
        {"AgrObject", "GosAktNum", ColumnType::Varchar, 20, false},
        // parties, geography, land registry
        {"People", "Family", ColumnType::Varchar, 200, true},
        {"People", "Pas_Serial", ColumnType::Varchar, 5, false},
        {"Firm", "License", ColumnType::Varchar, 200, false},
        {"Firm", "PDV", ColumnType::Integer, 0, false},
        {"Region", "Time", ColumnType::DateTime, 0, false},
        {"Ksp", "CostPay", ColumnType::Float, 0, false},
        {"Decision", "Name", ColumnType::Varchar, 255, false},
        {"Working", "ID_TypeActivity", ColumnType::Integer, 0, false},
        {"UsesLnk", "ID_TypeUses", ColumnType::Integer, 0, true},
        {"BankScore", "CountNumber", ColumnType::Varchar, 34, true},
        {"Object", "Area_Type", ColumnType::Integer, 0, false},
        // catalogue and estimate
        {"ServiceList", "Table", ColumnType::Varchar, 50, false},
        {"ServiceParam", "Default", ColumnType::Float, 0, false},
        {"ServiceNote", "Default4", ColumnType::Float, 0, false},
        {"ServiceNote", "ID_Number", ColumnType::Integer, 0, false},
        {"Service", "Date", ColumnType::DateTime, 0, false},
        {"CostLnk", "Sum", ColumnType::Float, 0, false},
        {"ServiceCat", "Name", ColumnType::Memo, 0, false},
        {"ServiceKof", "fPassive", ColumnType::Bit, 0, false},
        {"CostValue", "Calculation", ColumnType::Varchar, 100, false},
        // administration and audit
        {"Access", "Login", ColumnType::Varchar, 20, false},
        {"EventUser", "Screen", ColumnType::Varchar, 20, false},
        {"EventEdit", "TableName", ColumnType::Varchar, 20, false},
        {"RoleLnk", "ID_TypeRole", ColumnType::Integer, 0, true},
        {"TypeRole", "Note", ColumnType::Varchar, 250, false},
        // classifiers
        {"TypeLitera", "Litera", ColumnType::Varchar, 5, true},
        {"TypePoint", "Visable", ColumnType::Bit, 0, false},
        {"TypePoint", "MoveY", ColumnType::Float, 0, false},
        {"TypeLand", "ID_Type", ColumnType::Integer, 0, false},
        {"TypeDoc", "Given", ColumnType::Bit, 0, false},
        {"TypeStreet", "NameSmall", ColumnType::Varchar, 20, false},
        {"TypePlace", "NameSmall", ColumnType::Varchar, 1, false},
        {"TypeOrg", "Type", ColumnType::Bit, 0, false},
        {"TypeStatus", "GosAktSum", ColumnType::Float, 0, false},
    };
    // Each sample becomes one row per engine, tagged with engine, table and column.
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL})
        for (const Sample& s : samples)
            QTest::addRow("%s %s.%s", engine == Engine::SQLite ? "sqlite" : "postgresql", s.table,
                          s.column)
                << int(engine) << QString(s.table) << QString(s.column) << int(s.type) << s.size
                << s.notNull;
}

void TestSchema::sampleColumnsHaveTheirTypes()
{
    FETCH_ENGINE(engineInUse);
    Connection& db = catalogue(engineInUse);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(bool, notNull);

    // Lower-cased lookup, because columnsOf stores SQLite names in lower case and PostgreSQL folds
    // unquoted names.
    const QHash<QString, DbColumn> columns = columnsOf(db, table);
    QVERIFY2(columns.contains(column.toLower()), qPrintable(column));
    const DbColumn found = columns.value(column.toLower());
    QCOMPARE(int(found.type), type);
    // A size of 0 means the engine reports no length, which holds for every non-Varchar sample.
    QCOMPARE(found.size, size);
    QCOMPARE(found.notNull, notNull);
    // The field metadata the datasets read gives the canonical spelling.
    QCOMPARE(Schema::find(table)->column(column.toLower())->name, column);
}

void TestSchema::namedOrdersExistInTheDatabase_data()
{
    addEngineRows();
}

void TestSchema::namedOrdersExistInTheDatabase()
{
    FETCH_ENGINE(engineInUse);
    Connection& db = catalogue(engineInUse);
    const QStringList present = indexNamesOf(db);
    // A mix of primary orders (PR_) and secondary orders (SE_) that the database must contain.
    const QStringList named{
        "PR_Access",     "PR_Decision",     "PR_Firm",      "PR_People",        "PR_Role",
        "PR_RoleLnk",    "PR_TypeAgrState", "PR_TypeAkt",   "PR_TypeCost",      "PR_TypeLitera",
        "PR_TypeOrg",    "PR_TypePlace",    "PR_TypeRight", "PR_TypeRole",      "PR_TypeServ",
        "PR_TypeStatus", "PR_TypeUser",     "PR_TypeUses",  "PR_UsesLnk",       "SE_People_Name",
        "SE_People_ID",  "SE_Firm_Name",    "SE_Firm_ID",   "SE_Decision_Date", "SE_Decision_Name",
        "SE_TypeLimit",  "SE_TypeOwner",    "SE_TypeTake",  "SE_TypeTask",      "SE_TypeTech",
        "SE_TypeUses"};
    for (const QString& name : named) {
        // The second '_'-separated part is the table, for example "SE_People_Name" gives "People"
        // and "PR_TypeAgrState" gives "TypeAgrState"; a table name with '_' in it would not work
        // here.
        const QString table = name.section('_', 1, 1);
        const TableMeta* meta = Schema::find(table);
        QVERIFY2(meta && meta->index(name), qPrintable(name));
        // A PR_ order is checked against the table's real primary key instead of an index name,
        // since the database keeps the key without the declared order name.
        if (name.startsWith("PR_")) {
            // The order of the primary key: the key itself stands for it.
            QCOMPARE(meta->index(name)->fields, meta->keyColumns());
            QStringList keys = meta->keyColumns();
            for (QString& key : keys)
                key = key.toLower();
            QCOMPARE(primaryKeyOf(db, table), keys);
            continue;
        }
        bool found = false;
        // found turns true once any index name ends with the lower-cased order name.
        for (const QString& index : present)
            found = found || index.endsWith(name.toLower());
        QVERIFY2(found, qPrintable(name));
    }
}

// -- Values ------------------------------------------------------------------

void TestSchema::fullSizeValuesRoundTrip_data()
{
    addEngineRows();
}

// Every column of every table takes a value at its declared size and gives it
// back unchanged: strings of Cyrillic to the last character, the largest
// integer, a date with its time, the reserved column names included.
void TestSchema::fullSizeValuesRoundTrip()
{
    // Works on a fresh database, so each table holds only the single row inserted here and SELECT
    // * finds that row first.
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    SchemaInstaller(*db, m_work.path()).ensureAllTables();
    const SqlDialect& dialect = db->dialect();
    for (const TableMeta& table : Schema::tables()) {
        QStringList names, marks;
        QVariantList values;
        QString identity;
        // An identity column is left out of the insert so the engine assigns it, and its name is
        // kept for insertReturningKey.
        for (const ColumnMeta& column : table.columns) {
            if (column.key == KeyKind::Identity) {
                identity = column.name;
                continue;
            }
            // Every name is quoted through the dialect, so reserved column names can be used in
            // the insert.
            names.append(dialect.quoteName(column.name));
            marks.append("?");
            values.append(fullValue(column));
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(dialect.quoteName(table.name), names.join(", "), marks.join(", "));
        // With no identity column the row is inserted as it is; otherwise the engine's key must
        // come back positive.
        if (identity.isEmpty())
            db->exec(insert, values);
        else
            QVERIFY(db->insertReturningKey(insert, values, identity).toLongLong() > 0);

        QSqlQuery row = db->query("SELECT * FROM " + dialect.quoteName(table.name));
        QVERIFY2(row.next(), qPrintable(table.name));
        for (const ColumnMeta& column : table.columns) {
            if (column.key == KeyKind::Identity)
                continue;
            const QVariant stored = row.value(column.name); // looked up ignoring case
            // The expected value also passes through bindValue, so both sides start from what the
            // dialect actually sends, and readBack then evens out the driver's types.
            const QVariant want = readBack(dialect.bindValue(fullValue(column)), column.type);
            QVERIFY2(readBack(stored, column.type) == want,
                     qPrintable(table.name + '.' + column.name + ": " + stored.toString()));
        }
    }
}

void TestSchema::identityKeysAreNeverReused_data()
{
    addEngineRows();
}

// Checks that deleting the highest key does not let the next insert take that key again, as
// numbering by the current largest key plus one would.
void TestSchema::identityKeysAreNeverReused()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    SchemaInstaller(*db, m_work.path()).ensureTables({"AgrTree"});
    // Only Name is given, so ID_AgrTree comes from the engine on each insert.
    const QString insert = "INSERT INTO AgrTree (Name) VALUES (?)";
    const qint64 first = db->insertReturningKey(insert, {"перша"}, "ID_AgrTree").toLongLong();
    const qint64 second = db->insertReturningKey(insert, {"друга"}, "ID_AgrTree").toLongLong();
    QVERIFY(second > first);
    db->exec("DELETE FROM AgrTree WHERE ID_AgrTree = ?", {second});
    const qint64 third = db->insertReturningKey(insert, {"третя"}, "ID_AgrTree").toLongLong();
    QVERIFY(third > second);
}

void TestSchema::keyColumnsRefuseNullAndDuplicates_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<int>("nullAt");

    // For each engine: a composite key with one of its columns set to null, a typed code, a letter
    // code and a key given as a number; nullAt is the position in the row to replace with null.
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* name = engine == Engine::SQLite ? "sqlite" : "postgresql";
        QTest::addRow("%s template line number", name)
            << int(engine) << "ListDocLnk"
            << "ID_ListDoc, ID_TypeBlank, Number, NameBlank" << QVariantList{1, 2, 3, "Заява"} << 2;
        QTest::addRow("%s work line number", name)
            << int(engine) << "ListWorkLnk"
            << "ID_ListWork, ID_TypeWork, Number" << QVariantList{1, 2, 3} << 2;
        QTest::addRow("%s land-use link", name)
            << int(engine) << "UsesLnk"
            << "ID_Uses, ID_TypeUses" << QVariantList{1, 2} << 1;
        QTest::addRow("%s typed code", name)
            << int(engine) << "Bank"
            << "ID_Bank, Name" << QVariantList{300001, "Банк"} << 0;
        QTest::addRow("%s letter mark", name) << int(engine) << "TypeLitera"
                                              << "Litera" << QVariantList{"Ґ"} << 0;
        QTest::addRow("%s largest-plus-one key", name)
            << int(engine) << "Country"
            << "ID_Country, Name" << QVariantList{804, "Україна"} << 0;
    }
}

void TestSchema::keyColumnsRefuseNullAndDuplicates()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QVariantList, row);
    QFETCH(int, nullAt);
    SchemaInstaller(*db, m_work.path()).ensureTables({table});
    // One placeholder per value, for example four values give "?, ?, ?, ?".
    const QString marks = QStringList(row.size(), "?").join(", ");
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks);

    QVariantList withNull = row;
    // The null keeps the value's type, text or integer, so the refusal comes from the NOT NULL
    // rule and not from a type mismatch.
    withNull[nullAt] = row[nullAt].typeId() == QMetaType::QString
                           ? nullString()
                           : QVariant(QMetaType(QMetaType::Int));
    // The null key is refused; the valid row then goes in; inserting the same row again is refused
    // as a duplicate.
    QVERIFY_THROWS_EXCEPTION(DbError, db->exec(insert, withNull));
    db->exec(insert, row);
    QVERIFY_THROWS_EXCEPTION(DbError, db->exec(insert, row));
    // Exactly one row remains, so neither refused insert left anything behind.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM " + table).toInt(), 1);
}

// -- Columns added to older databases ------------------------------------------

void TestSchema::upgradeColumnsAreAddedOnce_data()
{
    addEngineRows();
}

void TestSchema::upgradeColumnsAreAddedOnce()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    // Each table with a column added by an upgrade is created from its declaration minus that
    // column, which gives the shape an older database had.
    for (const Schema::AddedColumn& added : Schema::addedColumns()) {
        TableMeta older = *Schema::find(added.table);
        older.columns.removeIf([&](const ColumnMeta& c) { return c.name == added.column; });
        db->exec(db->dialect().createTableSql(older));
    }
    // A row written before the upgrade, used later to check that the upgrade keeps existing data.
    db->exec("INSERT INTO Firm (Name_Who) VALUES (?)", {"ТОВ «Межа»"});

    SchemaInstaller installer(*db, m_work.path());
    const QList<Schema::AddedColumn> added = installer.addMissingColumns();
    // Five columns are expected to be added; each is then checked for its type or size in the
    // engine.
    QCOMPARE(added.size(), 5);
    QCOMPARE(columnsOf(*db, "Firm").value("license").size, 200);
    QCOMPARE(int(columnsOf(*db, "Working").value("id_typeactivity").type),
             int(ColumnType::Integer));
    QCOMPARE(int(columnsOf(*db, "TypeLand").value("id_type").type), int(ColumnType::Integer));
    QCOMPARE(int(columnsOf(*db, "AgrTax").value("percentpdv").type), int(ColumnType::Float));
    QCOMPARE(columnsOf(*db, "Agreement").value("import_key").size, 60);
    QCOMPARE(db->scalar("SELECT Name_Who FROM Firm").toString(), QString("ТОВ «Межа»"));

    // A second call finds nothing to add, and neither does the complete catalogue from
    // initTestCase.
    QVERIFY(installer.addMissingColumns().isEmpty());
    QVERIFY(SchemaInstaller(catalogue(db->engine()), m_work.path()).addMissingColumns().isEmpty());
}

void TestSchema::upgradeIndexesAreAddedOnce_data()
{
    addEngineRows();
}

// An older catalogue gets the indexes it lacks, its rows kept; a catalogue
// that has them is left as it is.
void TestSchema::upgradeIndexesAreAddedOnce()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    // Counts indexes with one exact name; on PostgreSQL the name is lower-cased to match how an
    // unquoted name is stored.
    const auto indexCount = [&db](const QString& name) {
        return db
            ->scalar(db->engine() == Engine::SQLite
                         ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                          "'index' AND name = ?")
                         : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?"),
                     {db->engine() == Engine::SQLite ? name : name.toLower()})
            .toInt();
    };
    // Each table as it was before any of its added indexes.
    QStringList names;
    // One copy per table. The declared table is copied the first time it appears, and each added
    // index is then removed from that copy, so a table with several added indexes loses all of
    // them.
    QHash<QString, TableMeta> older;
    for (const Schema::AddedIndex& added : Schema::addedIndexes()) {
        if (!older.contains(added.table))
            older.insert(added.table, *Schema::find(added.table));
        TableMeta& table = older[added.table];
        table.indexes.removeIf([&](const IndexMeta& i) { return i.name == added.index; });
        // The stored index name is expected to be the table name, '_' and the declared index name.
        names.append(added.table + u'_' + added.index);
    }
    // Builds each older table with the indexes it keeps, then checks that none of the added ones
    // exist yet.
    for (const TableMeta& table : std::as_const(older)) {
        db->exec(db->dialect().createTableSql(table));
        for (const QString& index : db->dialect().createIndexSql(table))
            db->exec(index);
    }
    for (const QString& name : std::as_const(names))
        QCOMPARE(indexCount(name), 0);
    // A row that must survive the index upgrade unchanged.
    db->exec("INSERT INTO Agreement (Reg_Firm, Score_Num) VALUES (?, ?)", {1, "15"});

    SchemaInstaller installer(*db, m_work.path());
    installer.addMissingIndexes();
    for (const QString& name : std::as_const(names))
        QCOMPARE(indexCount(name), 1);
    // Running the upgrade again leaves each index counted once, which shows it skips indexes
    // already present.
    installer.addMissingIndexes();
    for (const QString& name : std::as_const(names))
        QCOMPARE(indexCount(name), 1);
    QCOMPARE(db->scalar("SELECT Score_Num FROM Agreement").toString(), QString("15"));
    // An index name the table does not declare must raise DbError instead of being ignored.
    QVERIFY_THROWS_EXCEPTION(DbError, installer.ensureIndex("Agreement", "IX_Nothing"));
}

// -- Passwords and the first login ---------------------------------------------

void TestSchema::passwordHashMatchesKnownVector()
{
    // Published PBKDF2-HMAC-SHA-256 vectors.
    QCOMPARE(PasswordHash::pbkdf2Sha256("password", "salt", 1).toHex(),
             QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
    // A second vector with 4096 iterations checks the iteration loop as well as the single-round
    // case.
    QCOMPARE(PasswordHash::pbkdf2Sha256("password", "salt", 4096).toHex(),
             QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
}

void TestSchema::passwordHashIsSaltedAndVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "Таємниця 1"
                          << "Таємниця 1" << true;
    QTest::newRow("other case") << "Таємниця 1"
                                << "таємниця 1" << false;
    QTest::newRow("trailing blank") << "Таємниця 1"
                                    << "Таємниця 1 " << false;
    QTest::newRow("empty attempt") << "Таємниця 1"
                                   << "" << false;
    // An empty password can still be hashed, and an empty attempt must then match it.
    QTest::newRow("empty password") << ""
                                    << "" << true;
}

void TestSchema::passwordHashIsSaltedAndVerifies()
{
    QFETCH(QString, password);
    QFETCH(QString, attempt);
    QFETCH(bool, matches);
    const QString stored = PasswordHash::make(password);
    QCOMPARE(PasswordHash::verify(attempt, stored), matches);
    // Two hashes of the same password differ, which shows a new salt is drawn on each call.
    QVERIFY(stored != PasswordHash::make(password));
    // The stored form must fit the declared size of Access.Password.
    QVERIFY(stored.size() <= Schema::find("Access")->column("Password")->size);
    // Skipped for an empty password, because every string contains the empty string.
    if (!password.isEmpty())
        QVERIFY(!stored.contains(password));

    // Text that is not a hash never matches, the clear password included.
    QVERIFY(!PasswordHash::verify(password, password));
    QVERIFY(!PasswordHash::verify(password, QString()));
    // Keeps the first three '$'-separated fields and swaps what follows for another short value;
    // the result must not verify.
    QVERIFY(!PasswordHash::verify(password, stored.section('$', 0, 2) + "$AAAA"));
    // Keeps the stored fields from the third onward but puts a different iteration count in front;
    // verify must still return false.
    QVERIFY(!PasswordHash::verify(password, "pbkdf2-sha256$999999999$" + stored.section('$', 2)));
}

void TestSchema::bootstrapRightsAndRole_data()
{
    addEngineRows();
}

void TestSchema::bootstrapRightsAndRole()
{
    FETCH_ENGINE(engineInUse);
    Connection& db = catalogue(engineInUse);
    // The expected right codes in ascending order: 60, 70 through 79, then 170 through 173,
    // fifteen in all.
    QList<int> codes{60};
    for (int code = 70; code <= 79; ++code)
        codes.append(code);
    codes += {170, 171, 172, 173};

    QList<int> stored;
    QSqlQuery rights = db.query("SELECT ID_TypeRole FROM TypeRole ORDER BY ID_TypeRole");
    while (rights.next())
        stored.append(rights.value(0).toInt());
    // The TypeRole table must hold exactly these codes, no more and none missing.
    QCOMPARE(stored, codes);
    QCOMPARE(db.scalar("SELECT Name FROM TypeRole WHERE ID_TypeRole = 173").toString(),
             QString("Запуск програми"));
    QCOMPARE(db.scalar("SELECT Name FROM TypeRole WHERE ID_TypeRole = 77").toString(),
             QString("Резервне право 77"));

    // Exactly one Access row is expected: status 1, named with the first login and with its
    // creation time filled in.
    QSqlQuery access = db.query("SELECT ID_Role, ID_Status, Name, DateCreate FROM Access");
    QVERIFY(access.next());
    QCOMPARE(access.value(1).toInt(), 1);
    QCOMPARE(access.value(2).toString(), firstLogin);
    QVERIFY(!access.value(3).isNull());
    const QVariant role = access.value(0);
    QVERIFY(!access.next());

    QList<int> held;
    QSqlQuery links =
        db.query("SELECT ID_TypeRole FROM RoleLnk WHERE ID_Role = ? ORDER BY ID_TypeRole", {role});
    while (links.next())
        held.append(links.value(0).toInt());
    // Every right but the one that hides the sums from the journal.
    QList<int> granted = codes;
    granted.removeOne(78);
    QCOMPARE(held, granted);

    // Inserting the right codes into a catalogue that already has them must add none.
    QCOMPARE(NewCatalogue::insertRightCodes(db), 0);
}

void TestSchema::bootstrapCustomerKinds_data()
{
    addEngineRows();
}

// The customer kinds the chooser answers with are there by their codes, and
// a kind added later gets a key above them.
void TestSchema::bootstrapCustomerKinds()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    // A separate catalogue with its own first user, so the row added below does not touch the
    // shared one.
    NewCatalogue::create(*db, m_work.path(), {"admin", {}, "x"});
    QCOMPARE(db->scalar("SELECT Name FROM TypeUser WHERE ID_TypeUser = 1").toString(),
             QString("Фізична особа"));
    QCOMPARE(db->scalar("SELECT Name FROM TypeUser WHERE ID_TypeUser = 3").toString(),
             QString("Юридична особа"));
    // Only the two seeded kinds, codes 1 and 3, are present.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM TypeUser").toInt(), 2);
    const QVariant added = db->insertReturningKey("INSERT INTO TypeUser (Name) VALUES (?)",
                                                  {"Іноземна особа"}, "ID_TypeUser");
    // A kind added through the identity column must get a key above the seeded codes, so the
    // generator starts past them.
    QVERIFY(added.toInt() > 3);
    QCOMPARE(NewCatalogue::insertCustomerKinds(*db), 0);
}

void TestSchema::bootstrapLoginChecksPassword_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* name = engine == Engine::SQLite ? "sqlite" : "postgresql";
        QTest::addRow("%s own password", name)
            << int(engine) << firstLogin << firstPassword << true;
        // A login in capitals is accepted, so the login match ignores letter case while the
        // password must match exactly.
        QTest::addRow("%s login in capitals", name)
            << int(engine) << firstLogin.toUpper() << firstPassword << true;
        QTest::addRow("%s other password", name)
            << int(engine) << firstLogin << "Таємниця 2" << false;
        QTest::addRow("%s empty password", name) << int(engine) << firstLogin << "" << false;
        QTest::addRow("%s other login", name) << int(engine) << "admin" << firstPassword << false;
    }
}

void TestSchema::bootstrapLoginChecksPassword()
{
    FETCH_ENGINE(engineInUse);
    Connection& db = catalogue(engineInUse);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(NewCatalogue::passwordMatches(db, login, password), accepted);
    // The column name goes through quoteName so a reserved word can be used as a name.
    const QString stored =
        db.scalar("SELECT " + db.dialect().quoteName("Password") + " FROM Access").toString();
    QVERIFY(!stored.contains(firstPassword));
}

void TestSchema::overlongLoginCreatesNothing_data()
{
    addEngineRows();
}

void TestSchema::overlongLoginCreatesNothing()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    // A 21-character login is expected to fail with AppError, one more than the 20 declared for
    // Access.Login.
    QVERIFY_THROWS_EXCEPTION(
        AppError, NewCatalogue::create(*db, m_work.path(), {QString(21, u'ж'), {}, "x"}));
    // Nothing is created when the login is refused, so the check runs before any table is made.
    QVERIFY(!db->tableExists("Access"));
    QVERIFY(!db->tableExists("Agreement"));
}

void TestSchema::starvedWorkstationCreatesACatalogue_data()
{
    addEngineRows();
}

// A workstation starved by other work (it runs a tenth of the time) creates
// a catalogue, on a server that ends a transaction left idle for three
// seconds as the bound for a hung workstation does. The client's own long
// work, the first user's password hash, is done before the transaction, so
// the server sees only the short pauses between its statements: the
// catalogue is created whole and its first user logs in.
void TestSchema::starvedWorkstationCreatesACatalogue()
{
    FETCH_ENGINE(engineInUse);
    // 3000 ms is the idle-transaction bound described above; on SQLite the value plays no part.
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse, 3000);
    // The starved client returns the text "done" when it finishes without an error.
    QCOMPARE(TestSupport::StarvedClient().createCatalogue(db->params(), m_work.path(), firstLogin,
                                                          firstPassword),
             QString("done"));
    // Every declared table must exist afterwards, and the first user must be able to log in.
    for (const TableMeta& table : Schema::tables())
        QVERIFY2(db->tableExists(table.name), qPrintable(table.name));
    QVERIFY(NewCatalogue::passwordMatches(*db, firstLogin, firstPassword));
}

// -- Table scripts -------------------------------------------------------------

void TestSchema::installedScriptsCreateEveryTable_data()
{
    addEngineRows();
}

// A fresh work folder gets a script for every table; run on an empty
// database they create the whole schema. A script already there is kept.
void TestSchema::installedScriptsCreateEveryTable()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    TestSupport::TempFolder work;
    QVERIFY(QDir(work.path()).mkpath("Sql"));
    // A script of our own for one table, which the installer must keep as it is.
    const QByteArray own =
        "CREATE TABLE TypeVisit (ID_TypeVisit integer PRIMARY KEY, Name varchar(200));\n";
    QVERIFY(TestSupport::writeFile(work.file("Sql/TypeVisit.Sql"), own));

    SchemaInstaller installer(*db, work.path());
    const QStringList written = installer.installScripts();
    // Scripts are written for every table except TypeVisit, whose file was already there; the file
    // keeps its content.
    QCOMPARE(written.size(), Schema::tables().size() - 1);
    QCOMPARE(TestSupport::readFile(work.file("Sql/TypeVisit.Sql")), own);
    // A second installation writes nothing, because every file now exists.
    QVERIFY(installer.installScripts().isEmpty());
    QVERIFY(TestSupport::readFile(work.file("Sql/Agreement.Sql")).startsWith("CREATE TABLE"));

    // Prove the installed files are the ones that run: break one of them.
    QVERIFY(TestSupport::writeFile(work.file("Sql/AgrTree.Sql"),
                                   installer.generatedScript("AgrTree").toUtf8() +
                                       "CREATE INDEX AgrTree_Extra ON AgrTree (Edited);\n"));
    // On the empty database every table is created, and ensureAllTables returns one entry for
    // each.
    QCOMPARE(installer.ensureAllTables().size(), Schema::tables().size());
    QVERIFY(indexNamesOf(*db).contains("agrtree_extra"));
    // Run again, ensureAllTables creates nothing and returns an empty list.
    QVERIFY(installer.ensureAllTables().isEmpty());
}

void TestSchema::workFolderScriptIsPreferred_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("fileName");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* name = engine == Engine::SQLite ? "sqlite" : "postgresql";
        // The script must be found both under its exact name and with different letter case.
        QTest::addRow("%s exact name", name) << int(engine) << "TypeVisit.Sql";
        QTest::addRow("%s other letter case", name) << int(engine) << "TYPEVISIT.SQL";
    }
}

void TestSchema::workFolderScriptIsPreferred()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    QFETCH(QString, fileName);
    TestSupport::TempFolder work;
    QVERIFY(QDir(work.path()).mkpath("Sql"));
    // Statements are separated by lines reading "go". The Extra column and the inserted row exist
    // only in this file, so finding them proves the file was run.
    QVERIFY(TestSupport::writeFile(
        work.file("Sql/" + fileName),
        "CREATE TABLE TypeVisit (ID_TypeVisit integer NOT NULL PRIMARY KEY,\n"
        "  Name varchar(200), Extra integer)\ngo\n"
        "INSERT INTO TypeVisit VALUES (1, 'Консультація', 5)\ngo\n"));
    SchemaInstaller installer(*db, work.path());
    // ensureTable returns true when it created the table and false when the table was already
    // there.
    QVERIFY(installer.ensureTable("TypeVisit"));
    QVERIFY(db->columnExists("TypeVisit", "Extra"));
    QCOMPARE(db->scalar("SELECT Name FROM TypeVisit").toString(), QString("Консультація"));
    QVERIFY(!installer.ensureTable("TypeVisit"));
}

void TestSchema::failingScriptStopsNamingTheTable_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QByteArray>("script");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* name = engine == Engine::SQLite ? "sqlite" : "postgresql";
        // Three ways a script can fail to produce TypeBlank: a statement error after the table was
        // created, a script that creates a different table, and an empty file.
        QTest::addRow("%s error after the table", name)
            << int(engine)
            << QByteArray("CREATE TABLE TypeBlank (ID_TypeBlank integer PRIMARY KEY);\n"
                          "go\nCREATE TABL Broken (x integer);\n");
        QTest::addRow("%s creates another table", name)
            << int(engine) << QByteArray("CREATE TABLE NotTypeBlank (x integer);\n");
        QTest::addRow("%s empty file", name) << int(engine) << QByteArray();
    }
}

void TestSchema::failingScriptStopsNamingTheTable()
{
    FETCH_ENGINE(engineInUse);
    std::unique_ptr<Connection> db = m_databases.fresh(engineInUse);
    QFETCH(QByteArray, script);
    TestSupport::TempFolder work;
    QVERIFY(QDir(work.path()).mkpath("Sql"));
    QVERIFY(TestSupport::writeFile(work.file("Sql/TypeBlank.Sql"), script));
    SchemaInstaller installer(*db, work.path());
    try {
        // TypeBlank sits between two tables, so the test shows which tables are made before the
        // failure and which after.
        installer.ensureTables({"TypeStatus", "TypeBlank", "TypeVisit"});
        QFAIL("the failing script was passed over");
    } catch (const DbError& error) {
        // The error text must name the table whose script failed.
        QVERIFY2(error.text().contains("TypeBlank"), qPrintable(error.text()));
    }
    // The tables before it stand, nothing of the failed script is left, and
    // nothing after it was created.
    QVERIFY(db->tableExists("TypeStatus"));
    // TypeBlank is gone even where its CREATE TABLE succeeded before the error, so the failed
    // script's work is undone; the other table it may have created is gone too.
    QVERIFY(!db->tableExists("TypeBlank"));
    QVERIFY(!db->tableExists("NotTypeBlank"));
    QVERIFY(!db->tableExists("TypeVisit"));
}

// The test class is declared in this .cpp file, so its moc output is included right after it.
VORN_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
