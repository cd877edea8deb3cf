/*
 * Checks how a Connection answers catalogue questions (whether tables, columns and indexes exist,
 * varchar sizes, column collations), both directly and while a CatalogueSnapshot is alive. Each
 * test starts from a DbFixture whose database already holds People and Firm, changes the schema
 * through the dialect's statement builders or plain SQL, and checks the answers that follow.
 * catalogueAnswers turns a fixed grid of questions into lines of text, so a snapshot's answers can
 * be compared line by line with those asked without one. On PostgreSQL the tests also ask through
 * a login with few rights and through a CLocaleDatabase.
 */
#include "tst_sqldialect.h"

// Catalogue answers taken without a snapshot, before and after a column is added through the
// dialect.
void TestSqlDialect::tableAndColumnExistence()
{
    DbFixture f;
    Connection& c = f.connection();
    // Table names are found in any letter case and with a dbo. prefix.
    QVERIFY(c.tableExists("People"));
    QVERIFY(c.tableExists("people"));
    QVERIFY(c.tableExists("dbo.People"));
    QVERIFY(!c.tableExists("Nobody"));
    QVERIFY(c.columnExists("People", "family"));
    QVERIFY(!c.columnExists("Firm", "License"));
    // The new column is an optional varchar of 200, built by the same addColumnSql the other tests
    // use.
    c.exec(c.dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
    QVERIFY(c.columnExists("Firm", "License"));
    QCOMPARE(c.dialect().varcharSize(c.database(), "Firm", "License"), 200);
    // Number answers 0. A column the catalogue does not see also answers 0, as
    // catalogueSnapshotAndAnotherWorkstation checks.
    QCOMPARE(c.dialect().varcharSize(c.database(), "Firm", "Number"), 0);
}

namespace {

// Every catalogue question of the connection over a test's names, with its
// answer, as text to compare.
QStringList catalogueAnswers(Connection& c)
{
    // The lists pair names that differ only in letter case, Latin or Cyrillic. They include
    // Nobody, which never exists, and Hidden and Partly, which exist only on PostgreSQL. That
    // makes 11 table lines, 11 × 11 = 121 column lines, 6 index lines and one line of all columns,
    // 139 in all.
    static const QStringList tables = {"People", "PEOPLE",    "dbo.People", "Firm",
                                       "Nobody", "MixedCase", "mixedcase",  "ЛЮДИ",
                                       "люди",   "Hidden",    "Partly"};
    static const QStringList columns = {"Family",    "family", "Born",  "License",
                                        "ID_People", "Value",  "МІТКА", "мітка",
                                        "Secret",    "Shown",  "Kept"};
    static const QStringList indexes = {"People_SE_People_Name", "PEOPLE_SE_PEOPLE_NAME",
                                        "Firm_SE_Firm_Name",     "MixedCase_Ix",
                                        "mixedcase_ix",          "Nothing_Here"};
    QStringList answers;
    for (const QString& table : tables) {
        answers << QStringLiteral("table %1: %2").arg(table).arg(c.tableExists(table));
        for (const QString& column : columns)
            answers << QStringLiteral("column %1.%2: %3, %4, %5")
                           .arg(table, column)
                           .arg(c.columnExists(table, column))
                           .arg(c.varcharSize(table, column))
                           .arg(c.columnCollation(table, column));
    }
    for (const QString& index : indexes)
        answers << QStringLiteral("index %1: %2").arg(index).arg(c.indexExists(index));
    // The names are sorted before they are joined, so the line does not depend on the container's
    // order.
    QStringList existing = c.existingColumns().values();
    existing.sort();
    answers << QStringLiteral("columns: ") + existing.join(u',');
    return answers;
}

} // namespace

// The snapshot answers each question as the server does: names in any
// letter case, quoted names that keep theirs, names in Cyrillic, indexes,
// and on PostgreSQL tables and columns the login holds no right on.
void TestSqlDialect::catalogueSnapshotAnswersAsTheServer()
{
    DbFixture f;
    Connection& c = f.connection();
    // The quoted names keep their mixed case on the server. The index makes MixedCase_Ix a real
    // index next to the names that are missing.
    c.exec(QStringLiteral("CREATE TABLE \"MixedCase\" (\"Value\" varchar(20), Note varchar(30))"));
    c.exec(QStringLiteral("CREATE INDEX \"MixedCase_Ix\" ON \"MixedCase\" (\"Value\")"));
    // The Cyrillic table and column are unquoted, so the answers for ЛЮДИ and люди depend on how
    // the server folds them.
    c.exec(QStringLiteral("CREATE TABLE люди (мітка varchar(7), Family varchar(9))"));
    c.exec(c.dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
    // Every connection in this list is asked the full grid, first without a snapshot and then with
    // one.
    std::vector<Connection*> asking = {&c};
    std::optional<TestSupport::PlainLogin> login;
    std::unique_ptr<Connection> plain;
    if (c.engine() == Engine::PostgreSQL) {
        // Made after the login's rights were granted: it holds none on the
        // first, and a right on one column of the second.
        login.emplace(f.db.params());
        c.exec(QStringLiteral("CREATE TABLE Hidden (Secret varchar(9))"));
        c.exec(QStringLiteral("CREATE TABLE Partly (Shown varchar(3), Kept varchar(4))"));
        // The right covers the column Shown only, so Kept stays out of the login's reach.
        c.exec(QStringLiteral("GRANT SELECT (Shown) ON Partly TO %1").arg(login->name()));
        plain = Connection::open(login->params());
        // tableExists honours the login's rights, while existingTables still lists the table under
        // its lower-case name.
        QVERIFY(!plain->tableExists("Hidden"));
        QVERIFY(plain->existingTables().contains("hidden"));
        QVERIFY(plain->columnExists("Partly", "Shown"));
        QVERIFY(!plain->columnExists("Partly", "Kept"));
        asking.push_back(plain.get());
    }
    // A database whose locale lowers no Cyrillic: its server folds only A-Z.
    std::optional<CLocaleDatabase> latinDatabase;
    Connection* latin = nullptr;
    if (c.engine() == Engine::PostgreSQL) {
        // latin points into the optional, which lives until the function returns, so the pointer
        // stays valid through the loop below.
        latin = &latinDatabase.emplace().connection();
        latin->exec(QStringLiteral("CREATE TABLE люди (мітка varchar(7), Family varchar(9))"));
        // In the C locale the unquoted ЛЮДИ is not folded to люди, so only the lower-case spelling
        // finds the table.
        QVERIFY(!latin->tableExists("ЛЮДИ"));
        QVERIFY(latin->tableExists("люди"));
        asking.push_back(latin);
    }
    for (Connection* connection : asking) {
        const QStringList asked = catalogueAnswers(*connection);
        // The answers must show a table that exists, so an empty grid cannot pass. The C-locale
        // database has no People, so it is checked by люди instead.
        QVERIFY(asked.contains(connection == latin ? "table люди: 1" : "table PEOPLE: 1"));
        // The snapshot is made after the first round of answers and lives until the end of the
        // loop body, so the second round goes through it.
        const CatalogueSnapshot snapshot(*connection);
        QCOMPARE(catalogueAnswers(*connection), asked);
    }
}

// Within a snapshot, what the connection itself changes is answered at once:
// a column added or widened, a table and an index made or dropped, a table
// its rolled-back transaction made, the schema search path it sets.
void TestSqlDialect::catalogueSnapshotSeesItsOwnChanges()
{
    DbFixture f;
    Connection& c = f.connection();
    const SqlDialect& d = c.dialect();
    // The snapshot is taken before any change and lasts for the whole test, so every check below
    // is answered through it.
    const CatalogueSnapshot snapshot(c);
    QVERIFY(!c.columnExists("Firm", "License"));
    // existingColumns holds lower-case "table.column" keys.
    QVERIFY(!c.existingColumns().contains("firm.license"));
    const ColumnMeta license{"License", ColumnType::Varchar, 200, false};
    c.exec(d.addColumnSql("Firm", license));
    QVERIFY(c.columnExists("Firm", "License"));
    QVERIFY(c.existingColumns().contains("firm.license"));
    QCOMPARE(c.varcharSize("Firm", "License"), 200);
    // An empty statement means the dialect gives no widening for this column, and the check of the
    // new size is skipped.
    if (const QString widen = d.resizeColumnSql("Firm", {"License", ColumnType::Varchar, 250},
                                                c.columnCollation("Firm", "License"));
        !widen.isEmpty()) {
        c.exec(widen);
        QCOMPARE(c.varcharSize("Firm", "License"), 250);
    }
    // The index SE_Later of table Later is looked up as Later_SE_Later, with the table name in
    // front.
    const TableMeta later{"Later",
                          {{"ID_Later", ColumnType::Integer, 0, true, KeyKind::Identity},
                           {"Name", ColumnType::Varchar, 40, false, KeyKind::None}},
                          {{"SE_Later", {"Name"}, false}}};
    QVERIFY(!c.tableExists("Later"));
    c.exec(d.createTableSql(later));
    QVERIFY(c.tableExists("Later"));
    QVERIFY(!c.indexExists("Later_SE_Later"));
    c.exec(d.createIndexSql(later, later.indexes.first()));
    QVERIFY(c.indexExists("Later_SE_Later"));
    // Dropping the table must also remove its index from the snapshot's answers.
    c.exec(QStringLiteral("DROP TABLE Later"));
    QVERIFY(!c.tableExists("Later"));
    QVERIFY(!c.indexExists("Later_SE_Later"));
    {
        // The transaction is never committed, so leaving the block rolls it back. The snapshot
        // must then forget both the table and its column.
        Transaction transaction(c);
        c.exec(QStringLiteral("CREATE TABLE Undone (Name varchar(5))"));
        QVERIFY(c.tableExists("Undone"));
        QVERIFY(c.columnExists("Undone", "Name"));
    }
    QVERIFY(!c.tableExists("Undone"));
    QVERIFY(!c.columnExists("Undone", "Name"));
    if (c.engine() == Engine::PostgreSQL) {
        // The unquoted schema name folds like any other. The answers must follow the search path
        // this connection sets and resets.
        c.exec(QStringLiteral("CREATE SCHEMA Elsewhere"));
        c.exec(QStringLiteral("CREATE TABLE Elsewhere.Remote (Name varchar(5))"));
        QVERIFY(!c.tableExists("Remote"));
        c.exec(QStringLiteral("SET search_path TO Elsewhere, public"));
        QVERIFY(c.tableExists("Remote"));
        QVERIFY(!c.tableExists("People"));
        c.exec(QStringLiteral("RESET search_path"));
        QVERIFY(!c.tableExists("Remote"));
        QVERIFY(c.tableExists("People"));
    }
}

// Another workstation's schema change during a snapshot: on PostgreSQL the
// snapshot's one read stands until it ends (a start does not look for
// them); SQLite asks its own catalogue each time. After the snapshot every
// question sees it.
void TestSqlDialect::catalogueSnapshotAndAnotherWorkstation()
{
    DbFixture f;
    Connection& c = f.connection();
    // A second connection to the same database stands for the other workstation.
    const std::unique_ptr<Connection> other = f.db.connect();
    const bool seenAtOnce = c.engine() == Engine::SQLite;
    {
        const CatalogueSnapshot snapshot(c);
        QVERIFY(!c.columnExists("Firm", "License"));
        QVERIFY(!c.tableExists("Later"));
        other->exec(
            other->dialect().addColumnSql("Firm", {"License", ColumnType::Varchar, 200, false}));
        other->exec(QStringLiteral("CREATE TABLE Later (Name varchar(5))"));
        // On PostgreSQL the snapshot still gives its earlier answers: the column and the table are
        // absent, and the size is 0.
        QCOMPARE(c.columnExists("Firm", "License"), seenAtOnce);
        QCOMPARE(c.tableExists("Later"), seenAtOnce);
        QCOMPARE(c.varcharSize("Firm", "License"), seenAtOnce ? 200 : 0);
    }
    // Once the snapshot is gone, each question is asked afresh and sees the other connection's
    // changes.
    QVERIFY(c.columnExists("Firm", "License"));
    QVERIFY(c.tableExists("Later"));
    QCOMPARE(c.varcharSize("Firm", "License"), 200);
}

void TestSqlDialect::compositeKeyAndReservedNames()
{
    DbFixture f;
    Connection& c = f.connection();
    // Table, Date, Default and Order are reserved words in SQL, so each must be quoted. The key
    // spans Date and Default, and the index sorts Date in descending order.
    const TableMeta table{"Table",
                          {{"Date", ColumnType::DateTime, 0, true, KeyKind::Composite},
                           {"Default", ColumnType::Integer, 0, true, KeyKind::Composite},
                           {"Order", ColumnType::Bit, 0, false, KeyKind::None}},
                          {{"SE_Date", {"Date DESC"}, false}}};
    const SqlDialect& d = c.dialect();
    c.exec(d.createTableSql(table));
    // This overload returns one statement for each index of the table.
    for (const QString& index : d.createIndexSql(table))
        c.exec(index);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                               .arg(d.quoteName("Table"), d.quoteName("Date"),
                                    d.quoteName("Default"), d.quoteName("Order"));
    c.exec(insert, {QDate(2024, 5, 1), 1, 1});
    c.exec(insert, {QDate(2024, 5, 1), 2, 0});
    // This row repeats the first row's key and also leaves Order Null. DbError is expected either
    // way.
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec(insert, {QDate(2024, 5, 1), 1, QVariant()}));
    // The lower-case spellings must reach the table and column created under capitalised names.
    // Only the first row has Order = 1, so the count is 1.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1")
                          .arg(d.quoteName("table"), d.quoteName("order")))
                 .toInt(),
             1);
}
