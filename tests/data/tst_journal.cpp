#include "tst_journal.h"

#include "support/OtherProgram.h"

namespace {

const QList<int> kAllRights = {60, 70, 71, 72, 73, 74, 75, 76, 78, 170, 171, 172, 173};

// The rights members by code, as the module shows them.
QList<int> heldRights(const TDM1& dm1)
{
    const QList<QPair<int, bool>> rights = {
        {60, dm1.RightLogin},         {70, dm1.RightAgreement},   {71, dm1.RightPayment},
        {72, dm1.RightTaxBlank},      {73, dm1.RightPrint},       {74, dm1.RightStatistics},
        {75, dm1.RightSelect},        {76, dm1.RightImport},      {78, dm1.RightHideSums},
        {170, dm1.RightDelAgreement}, {171, dm1.RightDelPayment}, {172, dm1.RightDelTaxBlank},
        {173, dm1.RightRun}};
    QList<int> held;
    for (const auto& [code, member] : rights)
        if (member)
            held.append(code);
    return held;
}

QList<int> without(QList<int> codes, int code)
{
    codes.removeAll(code);
    return codes;
}

// The first user's role: every right but the one that hides the journal's sums.
const QList<int> kFirstUserRights = without(kAllRights, 78);

} // namespace

// --- start-up and rights --------------------------------------------------------

enum class RightsCase
{
    Administrator,
    NoAccessRow,
    OtherLetterCase,
    MissingRole,
    WithoutRun,
    RunOnly
};
Q_DECLARE_METATYPE(RightsCase)

void TestJournal::rights_data()
{
    QTest::addColumn<RightsCase>("rightsCase");
    QTest::addColumn<QList<int>>("held");
    QTest::newRow("administrator") << RightsCase::Administrator << kFirstUserRights;
    QTest::newRow("no Access row") << RightsCase::NoAccessRow << QList<int>();
    QTest::newRow("login in other case") << RightsCase::OtherLetterCase << kFirstUserRights;
    QTest::newRow("role missing") << RightsCase::MissingRole << QList<int>();
    QTest::newRow("role without 173") << RightsCase::WithoutRun << without(kAllRights, 173);
    QTest::newRow("173 only") << RightsCase::RunOnly << QList<int>{173};
}

void TestJournal::rights()
{
    QFETCH(RightsCase, rightsCase);
    QFETCH(QList<int>, held);
    JournalFixture f;
    if (rightsCase == RightsCase::MissingRole)
        f.db->exec(QStringLiteral("UPDATE Access SET ID_Role = 999"));
    if (rightsCase == RightsCase::WithoutRun)
        f.keepRights(without(kAllRights, 173));
    if (rightsCase == RightsCase::RunOnly)
        f.keepRights({173});
    f.start([&](TDM2& dm2) {
        if (rightsCase == RightsCase::NoAccessRow)
            dm2.LoginName = QStringLiteral("nobody");
        if (rightsCase == RightsCase::OtherLetterCase)
            dm2.LoginName = dm2.LoginName.toUpper();
    });
    QCOMPARE(heldRights(*f.dm1), held);
    const bool runs = held.contains(173);
    QCOMPARE(f.startup.progress.StopStart, !runs);
    QCOMPARE(f.startup.progress.closes, runs ? 0 : 1);
    // The creation goes on to its end either way.
    QVERIFY(f.startup.progress.DM1Created);
}

void TestJournal::eachRightAlone_data()
{
    QTest::addColumn<int>("missing");
    for (int code : kAllRights)
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

// Every right withdrawn on its own: its member alone is False, and the tables
// it guards are the only read-only ones.
void TestJournal::eachRightAlone()
{
    QFETCH(int, missing);
    JournalFixture f;
    f.keepRights(without(kAllRights, missing));
    f.start();
    TDM1& dm1 = *f.dm1;
    QCOMPARE(heldRights(dm1), without(kAllRights, missing));
    for (Dataset* d : {dm1.TsAgreement, dm1.TbAgrObject, dm1.TsAgrObject})
        QCOMPARE(d->ReadOnly(), missing == 70);
    for (Dataset* d : {dm1.TsPayment, dm1.TbPaymentLnk})
        QCOMPARE(d->ReadOnly(), missing == 71);
    QCOMPARE(dm1.TbTaxBlankLnk->ReadOnly(), missing == 72);
    QVERIFY(!dm1.QbAgreement->ReadOnly());
    QCOMPARE(f.startup.progress.StopStart, missing == 173);
    if (missing == 70)
        QVERIFY_THROWS_EXCEPTION(DbError, dm1.TbAgrObject->Append());
}

// Rights that cannot be read count as none: the start stops, and the error
// goes on to the start-up's handler.
void TestJournal::unreadableRightsStopTheStart()
{
    JournalFixture f;
    f.dm2 = std::make_unique<TDM2>();
    f.dm2->PasswordListFolder = f.startup.work.path();
    f.dm2->DataModuleCreate();
    f.dm2->TbAccess->Close();
    f.dm1 = std::make_unique<TDM1>(*f.dm2);
    QVERIFY_THROWS_EXCEPTION(DbError, f.dm1->DataModuleCreate());
    QCOMPARE(heldRights(*f.dm1), QList<int>());
    QVERIFY(f.startup.progress.StopStart);
    QVERIFY(!f.startup.progress.DM1Created);
}

void TestJournal::missingRightCodesAreAdded()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("DELETE FROM TypeRole"));
    f.start();
    QCOMPARE(f.count(QStringLiteral("TypeRole WHERE ID_TypeRole IN (70, 173)")), 2);
    QCOMPARE(heldRights(*f.dm1), kFirstUserRights);
}

// The right codes the program inserts are named for what they allow, on a
// new catalogue and when the start adds missing codes.
void TestJournal::rightCodesNamed()
{
    JournalFixture f;
    const auto names = [&f] {
        QStringList rows;
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT ID_TypeRole, Name FROM TypeRole ORDER BY ID_TypeRole"));
        while (q.next())
            rows.append(q.value(0).toString() + u' ' + JournalFixture::text(q.value(1)));
        return rows;
    };
    const QStringList created = names();
    QCOMPARE(created.size(), 15);
    QCOMPARE(created.first(), QStringLiteral("60 Показ поля логіну в картці особи"));
    QVERIFY(created.contains(QStringLiteral("70 Створення та зміна договорів")));
    QVERIFY(created.contains(
        QStringLiteral("171 Перегляд, остаточне видалення та відновлення видалених платіжних "
                       "доручень")));
    QCOMPARE(created.last(), QStringLiteral("173 Запуск програми"));
    for (const QString& row : created)
        QVERIFY2(!row.section(u' ', 1).isEmpty() && !row.contains(QStringLiteral("Right")),
                 qPrintable(row));
    f.db->exec(QStringLiteral("DELETE FROM TypeRole"));
    f.start();
    QCOMPARE(names(), created);
    QCOMPARE(
        f.dm2->TbRoleLnk->Lookup(QStringLiteral("ID_TypeRole"), 173, QStringLiteral("NameTypeRole"))
            .toString(),
        QStringLiteral("Запуск програми"));
}

void TestJournal::startOpensTablesAndReadsState()
{
    JournalFixture f;
    f.writeWorkFile(QStringLiteral("vorn2.ini"),
                    QStringLiteral("[Интерфейс]\r\nКод фильтра по категории=7\r\nКода для "
                                   "фильтра по категориям=7, 9\r\n"),
                    true);
    f.start();
    TDM1& dm1 = *f.dm1;
    QCOMPARE(dm1.FilterTree, 7);
    QCOMPARE(dm1.FilterTreeIds, QStringLiteral("7, 9"));
    QVERIFY(f.startup.progress.DM1Created);
    for (Dataset* d : dm1.Components()) {
        const bool closed = QStringList{"TaPayment",  "TaAgrObject", "QsPeople",    "QsFirm",
                                        "QiDecision", "QiAgrObject", "QiAgrTask",   "QbSelect",
                                        "QbObjUser",  "QbAdo",       "Query",       "QuerySQL",
                                        "QbSql",      "QpQuery",     "TsAgreement", "TsAgrObject"}
                                .contains(d->objectName());
        QVERIFY2(d->Active() != closed, qPrintable(d->objectName()));
    }
    const QStringList lines = f.startup.progress.lines;
    const QStringList announced = {
        "People",     "Firm",      "Bank",        "Department", "Working",    "BankScore",
        "Agreement",  "AgrObject", "AgrUser",     "AgrTask",    "AgrService", "AgrVisit",
        "AgrDoc",     "AgrPay",    "AgrPayLnk",   "AgrTax",     "AgrTaxLnk",  "ListDoc",
        "ListDocLnk", "ListWork",  "ListWorkLnk", "AgrTree"};
    const qsizetype first = lines.indexOf(QStringLiteral("People"));
    QVERIFY(first >= 0);
    QCOMPARE(lines.mid(first), announced);
}

void TestJournal::wholeTableCursorsReadOnFirstUse_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nullable");
    QTest::newRow("agreements") << "TsAgreement"
                                << "Agreement"
                                << "ID_Agreement"
                                << "Score_Num"
                                << "fDelete";
    QTest::newRow("plots") << "TsAgrObject"
                           << "AgrObject"
                           << "ID_AgrObject"
                           << "Address"
                           << "Area";
}

// The whole-table cursors of agreements and plots are not read at start; a
// report function's first use reads them: every row in key order with its
// Nulls, a row another workstation wrote meanwhile too, found by Locate.
// Read again after a save only once they were read.
void TestJournal::wholeTableCursorsReadOnFirstUse()
{
    QFETCH(QString, cursor);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, nullable);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Фірма"));
    const auto addRow = [&](const QString& number, const QVariant& deleted, const QVariant& area) {
        const int agreement = f.addAgreement(number, firm, deleted);
        f.db->exec(
            QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) VALUES (?, ?, ?)"),
            {agreement, QStringLiteral("вул. Садова, ") + number, area});
    };
    const QVariant null(QMetaType(QMetaType::Double));
    for (int i = 0; i < 40; ++i)
        addRow(QStringLiteral("S-%1").arg(40 - i), i % 7 == 0 ? QVariant(1) : QVariant(),
               i % 5 == 0 ? null : QVariant(i * 1.5));
    f.start();
    TDM1& dm1 = *f.dm1;
    Dataset* d = nullptr;
    for (Dataset* component : dm1.Components())
        if (component->objectName() == cursor)
            d = component;
    QVERIFY(d);
    QVERIFY(!d->Active());
    dm1.RefreshWhenRead(d);
    QVERIFY(!d->Active());
    addRow(QStringLiteral("S-пізній"), QVariant(), 12.5);

    const QString path = QStringLiteral("dm1.") + cursor.toLower();
    QCOMPARE(dm1.RecordCount(path), 41);
    QVERIFY(d->Active());
    QCOMPARE(d->ReadOnly(), false);
    QStringList keys, texts, nulls;
    QSqlQuery rows = f.db->query(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1").arg(key, text, nullable, table));
    while (rows.next()) {
        keys.append(rows.value(0).toString());
        texts.append(rows.value(1).toString());
        nulls.append(rows.value(2).isNull() ? QStringLiteral("Null")
                                            : QString::number(rows.value(2).toDouble()));
    }
    QCOMPARE(column(*d, key), keys);
    QCOMPARE(column(*d, text), texts);
    QStringList held;
    for (d->First(); !d->Eof(); d->Next()) {
        const Field& value = d->FieldByName(nullable);
        held.append(value.IsNull() ? QStringLiteral("Null") : QString::number(value.AsFloat()));
    }
    QCOMPARE(held, nulls);
    QVERIFY(dm1.LocateData(path, text, texts.at(17)));
    QCOMPARE(dm1.GetValue(path, key).toString(), keys.at(17));

    addRow(QStringLiteral("S-після"), QVariant(), QVariant(2.0));
    dm1.RefreshWhenRead(d);
    QCOMPARE(d->RecordCount(), 42);
}

void TestJournal::missingTablesAndColumnsAreAdded()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("DROP TABLE AgrPlan"));
    f.db->exec(QStringLiteral("DROP TABLE Decision"));
    f.db->exec(QStringLiteral("CREATE TABLE Decision (ID_Decision integer, Name varchar(80), "
                              "Dec_Num varchar(12))"));
    f.db->exec(QStringLiteral("ALTER TABLE Firm DROP COLUMN License"));
    f.db->exec(QStringLiteral("ALTER TABLE Agreement DROP COLUMN Import_Key"));
    f.start();
    QVERIFY(f.db->tableExists(QStringLiteral("AgrPlan")));
    QVERIFY(f.db->columnExists(QStringLiteral("Firm"), QStringLiteral("License")));
    QVERIFY(f.db->columnExists(QStringLiteral("Agreement"), QStringLiteral("Import_Key")));
    QVERIFY(f.dm1->ImportKeyStored());
    QVERIFY(f.dm1->TbAgrPlan->Active());
    QCOMPARE(f.dm1->QbDecision->FieldByName(QStringLiteral("Name")).Size(), 80);
    QCOMPARE(f.dm1->QbDecision->FieldByName(QStringLiteral("Dec_Num")).DisplayWidth(), 12);
}

void TestJournal::pageQueries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("commandText");
    const QString design = QStringLiteral("Select *\r\nFrom Agreement\r\nOrder by Score_Num");
    QTest::newRow("missing file") << QString() << design;
    QTest::newRow("one line") << QStringLiteral("Select * From Agreement Order By Number")
                              << QStringLiteral("Select * From Agreement Order By Number");
    QTest::newRow("three lines")
        << QStringLiteral("Select *\r\nFrom Agreement\r\nOrder By ID_Agreement\r\n")
        << QStringLiteral("Select *\r\nFrom Agreement\r\nOrder By ID_Agreement");
    QTest::newRow("saved with the restriction around it")
        << QStringLiteral("SELECT * FROM (\r\nSelect *\r\nFrom Agreement\r\n) VisibleRows WHERE "
                          "VisibleRows.ID_Agreement IN (SELECT ID_Agreement FROM Agreement WHERE "
                          "fDelete IS NULL)\r\n")
        << QStringLiteral("Select *\r\nFrom Agreement");
    QTest::newRow("leading empty lines")
        << QStringLiteral("\r\n\r\nSelect *\r\n\r\nFrom Agreement\r\n")
        << QStringLiteral("Select *\r\n\r\nFrom Agreement");
}

void TestJournal::pageQueries()
{
    QFETCH(QString, file);
    QFETCH(QString, commandText);
    JournalFixture f;
    if (!file.isNull())
        f.writeWorkFile(QStringLiteral("vorn2.sql"), file);
    f.start(); // the administrator sees deleted rows: the text stays as read
    QCOMPARE(f.dm1->QbAgreement->CommandText(), commandText);
}

void TestJournal::pageQueryCommentKeepsTheOrder_data()
{
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<QStringList>("shown");
    const QString descending =
        QStringLiteral("Select * From Agreement\r\nOrder By Score_Num Desc -- newest first\r\n");
    const QStringList newestFirst = {"І-4", "Ґ-3", "Б-1", "А-2", ""};
    QTest::newRow("descending, a comment after it") << descending << true << newestFirst;
    QTest::newRow("descending, a comment after it, restricted")
        << descending << false << newestFirst;
    QTest::newRow("a text expression, a comment after it")
        << QStringLiteral("Select * From Agreement Order By Score_Num || '' -- as text") << true
        << QStringList{"", "А-2", "Б-1", "Ґ-3", "І-4"};
}

// The firm's own page query may end its order with a comment: the list is
// ordered as the text says on both engines, an empty number where the
// program's order puts it, the texts in the Ukrainian alphabet.
void TestJournal::pageQueryCommentKeepsTheOrder()
{
    QFETCH(QString, pageText);
    QFETCH(bool, mayDelete);
    QFETCH(QStringList, shown);
    JournalFixture f;
    for (const QVariant& number :
         {QVariant("Б-1"), QVariant(), QVariant("А-2"), QVariant("І-4"), QVariant("Ґ-3")})
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm) VALUES (?, 1)"),
                   {number});
    f.writeWorkFile(QStringLiteral("vorn2.sql"), pageText);
    if (!mayDelete)
        f.keepRights(without(kAllRights, 170));
    f.start();
    QCOMPARE(column(*f.dm1->QbAgreement, QStringLiteral("Score_Num")), shown);
}

// The plans a PostgreSQL connection's statements run by, as the server's
// auto_explain reports them while this lives.
class ServerPlans
{
public:
    explicit ServerPlans(Connection& connection) : m_connection(connection)
    {
        m_previous = PQsetNoticeProcessor(connection.postgresHandle(), &ServerPlans::notice, this);
        connection.exec(QStringLiteral("LOAD 'auto_explain'"));
        connection.exec(QStringLiteral("SET auto_explain.log_min_duration = 0"));
        connection.exec(QStringLiteral("SET client_min_messages = log"));
    }
    ~ServerPlans()
    {
        m_connection.exec(QStringLiteral("SET auto_explain.log_min_duration = -1"));
        m_connection.exec(QStringLiteral("RESET client_min_messages"));
        PQsetNoticeProcessor(m_connection.postgresHandle(), m_previous, nullptr);
    }
    ServerPlans(const ServerPlans&) = delete;
    ServerPlans& operator=(const ServerPlans&) = delete;

    // The plans of the statements whose text holds `words`.
    QStringList of(const QString& words) const
    {
        QStringList found;
        for (const QString& plan : m_plans)
            if (plan.contains(words, Qt::CaseInsensitive))
                found.append(plan);
        return found;
    }

private:
    static void notice(void* self, const char* message)
    {
        static_cast<ServerPlans*>(self)->m_plans.append(QString::fromUtf8(message));
    }

    Connection& m_connection;
    PQnoticeProcessor m_previous = nullptr;
    QStringList m_plans;
};

// The newest agreement of a firm (the number a new one continues) is found
// by reading the firm's index backwards from its end, not by sorting all the
// firm's agreements: its key never holds Null, so the order names no Nulls.
void TestJournal::newestAgreementFoundAlongItsIndex()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("the plans asked for are the PostgreSQL server's");
    JournalFixture f;
    f.start();
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm) SELECT 'N-' || g, g % 4 "
                              "FROM generate_series(1, 20000) g"));
    f.db->exec(QStringLiteral(
        "INSERT INTO Agreement (Score_Num) SELECT 'M-' || g FROM generate_series(1, 2000) g"));
    f.db->exec(QStringLiteral("ANALYZE Agreement"));
    Connection& program = f.dm2->connection();
    ServerPlans plans(program);
    QCOMPARE(JournalNumbers::newestScoreNumber(program, 1), QStringLiteral("N-19997"));
    QCOMPARE(JournalNumbers::newestScoreNumber(program, 0), QStringLiteral("M-2000"));
    const QStringList lookUps = plans.of(QStringLiteral("Order By ID_Agreement Desc"));
    QCOMPARE(lookUps.size(), 3); // the firm's, and firm 0's and those of no firm
    for (const QString& plan : lookUps) {
        QVERIFY2(plan.contains(QStringLiteral("Index Scan Backward using agreement_")),
                 qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("Sort")), qPrintable(plan));
    }
}

namespace {

// A text column's declared length and collation ("" for the database's
// default, or on SQLite).
QString columnShape(Connection& db, const QString& table, const QString& column)
{
    if (db.engine() == Engine::SQLite)
        return QString::number(db.dialect().varcharSize(db.database(), table, column));
    const QVariantList shape = db.firstRow(
        QStringLiteral("SELECT character_maximum_length, collation_name FROM "
                       "information_schema.columns WHERE table_schema = current_schema() AND "
                       "table_name = lower(?) AND column_name = lower(?)"),
        {table, column});
    return shape.value(0).toString() + u' ' + shape.value(1).toString();
}

} // namespace

// An older catalogue's narrower account numbers are widened at the start
// with the collation each column has, and the reference module's column
// upkeep widens the same way and never narrows a column.
void TestJournal::widenedColumnsKeepTheirCollation()
{
    JournalFixture f;
    const bool postgres = f.db->engine() == Engine::PostgreSQL;
    if (postgres) {
        f.db->exec(QStringLiteral("ALTER TABLE BankScore ALTER COLUMN CountNumber TYPE "
                                  "varchar(20) COLLATE \"uk-x-icu\""));
        f.db->exec(QStringLiteral(
            "ALTER TABLE AgrPay ALTER COLUMN ID_BankScore TYPE varchar(20) COLLATE \"C\""));
    }
    f.start();
    Connection& db = *f.db;
    const auto shape = [&](const QString& table, const QString& column) {
        return columnShape(db, table, column);
    };
    QCOMPARE(shape("BankScore", "CountNumber"), QString(postgres ? "34 uk-x-icu" : "34"));
    QCOMPARE(shape("AgrPay", "ID_BankScore"), QString(postgres ? "34 C" : "34"));

    f.startup.progress.lines.clear();
    f.dm2->UpdateDb = {{QStringLiteral("CountNumber"), QStringLiteral("40")}};
    f.dm2->UpdateFields(QStringLiteral("BankScore"));
    // SQLite keeps text of any length in any text column: it changes nothing.
    QCOMPARE(shape("BankScore", "CountNumber"), QString(postgres ? "40 uk-x-icu" : "34"));
    QCOMPARE(f.startup.progress.lines,
             postgres ? QStringList{"Изменение поля CountNumber для базы BankScore"}
                      : QStringList());
    f.dm2->UpdateDb = {{QStringLiteral("CountNumber"), QStringLiteral("10")}};
    f.dm2->UpdateFields(QStringLiteral("BankScore"));
    QCOMPARE(shape("BankScore", "CountNumber"), QString(postgres ? "40 uk-x-icu" : "34"));
    QCOMPARE(f.startup.progress.lines.size(), postgres ? 1 : 0);
}

// A login that does not own the tables starts on a catalogue that is due a
// wider column and an index: the start says what the owner has to run, and
// that, run by the owner, brings the catalogue up to date.
void TestJournal::loginNotOwningTheTablesStarts()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no owners");
    JournalFixture f;
    f.db->exec(QStringLiteral("ALTER TABLE BankScore ALTER COLUMN CountNumber TYPE varchar(20) "
                              "COLLATE \"uk-x-icu\""));
    f.db->exec(QStringLiteral("DROP INDEX agreement_ix_reg_firm_id_agreement"));
    f.db->exec(QStringLiteral("ALTER TABLE Agreement DROP COLUMN Import_Key"));
    const AsPlainLogin plain(f);
    {
        DialogScript dialogs;
        dialogs->acknowledge();
        f.start();
        QVERIFY(f.startup.progress.DM1Created);
        const QStringList shown = dialogs->shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(plain.name()), qPrintable(shown[0]));
        const QString statements = shown[0].section(QStringLiteral(":\n"), 1);
        QVERIFY2(statements.contains(QStringLiteral(
                     "ALTER TABLE BankScore ALTER COLUMN CountNumber TYPE varchar(34)")),
                 qPrintable(statements));
        QVERIFY2(statements.contains(QStringLiteral("CREATE INDEX")), qPrintable(statements));
        QVERIFY2(statements.contains(QStringLiteral("Import_Key")), qPrintable(statements));
        QVERIFY(!f.dm1->ImportKeyStored()); // the imports go by the invoice numbers alone
        f.db->runScript(statements);
    }
    QVERIFY(f.db->columnExists(QStringLiteral("Agreement"), QStringLiteral("Import_Key")));
    QCOMPARE(columnShape(*f.db, "BankScore", "CountNumber"), QString("34 uk-x-icu"));
    QVERIFY(f.db->dialect().indexExists(f.db->database(), "Agreement_IX_Reg_Firm_ID_Agreement"));
    // The next start has nothing left to say.
    f.dm1.reset();
    f.dm2.reset();
    DialogScript quiet;
    f.start();
    QVERIFY(quiet->shown().isEmpty());
}

// A server without the Ukrainian ICU collation: the start says what the
// server lacks, and a search for typed text still finds names in any case.
void TestJournal::serverWithoutIcuSaysSoAndSearches()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue registers its own collation");
    JournalFixture f;
    for (const char* family : {"Ґудзь", "ГУДЗЕНКО", "Іваненко"})
        f.addPerson(QString::fromUtf8(family));
    const AsPlainLogin plain(f);
    f.db->exec(
        QStringLiteral("ALTER COLLATION pg_catalog.\"uk-x-icu\" RENAME TO \"uk-x-icu-gone\""));
    DialogScript dialogs;
    dialogs->acknowledge();
    f.start();
    QVERIFY(f.startup.progress.DM1Created);
    QCOMPARE(dialogs->shownTexts().size(), 1);
    QVERIFY2(dialogs->shownTexts()[0].contains(QStringLiteral("ICU")),
             qPrintable(dialogs->shownTexts()[0]));
    QCOMPARE(f.dm1->NamesStartingWith(QStringLiteral("People"), QStringLiteral("Family"),
                                      QStringLiteral("ґУД")),
             QStringList{QStringLiteral("Ґудзь")});
    QCOMPARE(f.dm1->NamesStartingWith(QStringLiteral("People"), QStringLiteral("Family"),
                                      QStringLiteral("гуд")),
             QStringList{QStringLiteral("ГУДЗЕНКО")});
}

void TestJournal::softDeletedRowsHidden_data()
{
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<QStringList>("shown");
    const QStringList all = {"A-1", "A-2", "A-3"}, live = {"A-1", "A-3"};
    const QString design;
    QTest::newRow("design text, right 170") << design << true << all;
    QTest::newRow("design text") << design << false << live;
    QTest::newRow("Or lifts nothing")
        << QStringLiteral("Select * From Agreement Where (1=1) Or (1=1) Order By Score_Num")
        << false << live;
    QTest::newRow("lower-case where")
        << QStringLiteral("select * from Agreement where Score_Num like 'A%' order by Score_Num")
        << false << live;
    QTest::newRow("condition in a comment")
        << QStringLiteral("Select * From Agreement /* (fDelete is Null) */ Order By Score_Num")
        << false << live;
    const QString prefixed = QStringLiteral("SET DATEFORMAT dmy;\r\nSelect * From Agreement "
                                            "Where (1=1) \nOrder By Score_Num");
    QTest::newRow("date-order prefix") << prefixed << false << live;
    QTest::newRow("date-order prefix, right 170") << prefixed << true << all;
}

void TestJournal::softDeletedRowsHidden()
{
    QFETCH(QString, pageText);
    QFETCH(bool, mayDelete);
    QFETCH(QStringList, shown);
    JournalFixture f;
    f.addAgreement(QStringLiteral("A-1"), 1);
    f.addAgreement(QStringLiteral("A-2"), 1, 1);
    f.addAgreement(QStringLiteral("A-3"), 1);
    const int payment =
        f.insert(QStringLiteral("INSERT INTO AgrPay (Number, fDelete) VALUES ('P-1', 1)"), {},
                 QStringLiteral("ID_AgrPay"));
    f.insert(QStringLiteral("INSERT INTO AgrTax (Number, fDelete) VALUES ('T-1', 1)"), {},
             QStringLiteral("ID_AgrTax"));
    if (!pageText.isEmpty())
        f.writeWorkFile(QStringLiteral("vorn2.sql"), pageText);
    if (!mayDelete)
        f.keepRights(without(without(without(kAllRights, 170), 171), 172));
    f.start();
    QCOMPARE(column(*f.dm1->QbAgreement, QStringLiteral("Score_Num")), shown);
    QCOMPARE(f.dm1->QbPayment->RecordCount(), mayDelete ? 1 : 0);
    QCOMPARE(f.dm1->QbTaxBlank->RecordCount(), mayDelete ? 1 : 0);
    // A text set later, as the main window sets its filters, is restricted too.
    f.dm1->QbAgreement->Close();
    f.dm1->QbAgreement->setCommandText(
        QStringLiteral("Select * From Agreement Where Reg_Firm = 1 Or fDelete = 1"));
    f.dm1->QbAgreement->Open();
    QCOMPARE(f.dm1->QbAgreement->RecordCount(), int(shown.size()));
    f.dm1->QbAgreement->Refresh();
    QCOMPARE(f.dm1->QbAgreement->RecordCount(), int(shown.size()));
    Q_UNUSED(payment);
}

// Bits an older desktop database holds as -1 (its True) are 1 after the
// start, on either engine: a journal text that tests "= 1" lists the row, and
// the row still reads True.
void TestJournal::olderDatabasesTrueBitsAreFound()
{
    JournalFixture f;
    const int paid = f.addAgreement(QStringLiteral("A-1"), 1);
    f.addAgreement(QStringLiteral("A-2"), 1);
    const int deleted = f.addAgreement(QStringLiteral("A-3"), 1, -1);
    f.db->exec(
        QStringLiteral("UPDATE Agreement SET fPay = -1, fComplite = 0 WHERE ID_Agreement = ?"),
        {paid});
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, fDelete) VALUES ('P-1', -1)"));
    QStringList listed{"A-1", "A-3"};
    if (f.params.engine == Engine::SQLite) {
        // SQLite keeps what other programs wrote: their words for True and
        // False, and numbers past a PostgreSQL bit's range.
        const QList<std::pair<QString, QVariant>> others{
            {"B-1", "True"}, {"B-2", "Yes"}, {"B-3", 65535}, {"B-4", "False"}, {"B-5", "No"}};
        for (const auto& [number, paid] : others) {
            const int id = f.addAgreement(number, 1);
            f.db->exec(QStringLiteral("UPDATE Agreement SET fPay = ? WHERE ID_Agreement = ?"),
                       {paid, id});
        }
        listed += {"B-1", "B-2", "B-3"};
    }
    f.writeWorkFile(QStringLiteral("vorn2.sql"),
                    QStringLiteral("Select * From Agreement Where fPay = 1 Or fDelete = 1 "
                                   "Order By Score_Num"));
    f.start();
    QCOMPARE(column(*f.dm1->QbAgreement, QStringLiteral("Score_Num")), listed);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), paid));
    QVERIFY(f.dm1->QbAgreement->FieldByName(QStringLiteral("fPay")).AsBoolean());
    QVERIFY(!f.dm1->QbAgreement->FieldByName(QStringLiteral("fComplite")).AsBoolean());
    QCOMPARE(
        f.value(QStringLiteral("SELECT fDelete FROM Agreement WHERE ID_Agreement = ?"), {deleted})
            .toInt(),
        1);
    QCOMPARE(
        f.value(QStringLiteral("SELECT fComplite FROM Agreement WHERE ID_Agreement = ?"), {paid})
            .toInt(),
        0);
    QCOMPARE(f.value(QStringLiteral("SELECT fDelete FROM AgrPay")).toInt(), 1);
}

void TestJournal::olderProgramsPageTextReadsItsDates_data()
{
    QTest::addColumn<bool>("mayDelete");
    QTest::newRow("right 170") << true;
    QTest::newRow("without right 170") << false;
}

// The journal's text an older program saved, its dates in the workstation's
// short form after "SET DATEFORMAT dmy", lists at the start the agreements of
// the days it names, whichever way the user's list is read: the days of
// June among 92 days from May to July, the first days of each month
// included (read month first they would name other months). An invoice
// number of a date's shape that the text names is a number, not a day.
void TestJournal::olderProgramsPageTextReadsItsDates()
{
    QFETCH(bool, mayDelete);
    JournalFixture f;
    QStringList june;
    {
        Transaction transaction(*f.db);
        for (int day = 0; day < 92; ++day) {
            const QDate date = QDate(2024, 5, 1).addDays(day);
            const QString number = date.toString(QStringLiteral("dd.MM.yy"));
            f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm) "
                                      "VALUES (?, ?, 1)"),
                       {number, date});
            if (date.month() == 6 && date.day() != 15)
                june.append(number);
        }
        transaction.commit();
    }
    f.writeWorkFile(QStringLiteral("vorn2.sql"),
                    QStringLiteral("SET DATEFORMAT dmy;\r\nSelect * \nFrom Agreement \nWhere (1=1) "
                                   "\nAnd Score_date >= '01.06.2024' And Score_date <= "
                                   "'30.06.2024' And Score_Num <> '15.06.24'\r\nOrder By "
                                   "Score_Num"));
    if (!mayDelete)
        f.keepRights(without(without(without(kAllRights, 170), 171), 172));
    f.start();
    QVERIFY(f.startup.progress.DM1Created);
    QCOMPARE(column(*f.dm1->QbAgreement, QStringLiteral("Score_Num")), june);
}

// Dates another program left in a SQLite catalogue as texts of other forms
// ("15.06.2024", "2024-06-01", "2024-06-01T00:00:00", the midnight that ends
// 31 May) fall in their days after the start: the period report of June
// lists the agreements of June among 92 days, as it does on PostgreSQL,
// which keeps dates only as dates.
void TestJournal::otherProgramsDatesFallInTheirPeriod()
{
    JournalFixture f;
    const bool sqlite = f.params.engine == Engine::SQLite;
    QStringList june;
    {
        Transaction transaction(*f.db);
        for (int day = 0; day < 92; ++day) {
            const QDate date = QDate(2024, 5, 1).addDays(day);
            const QString number = date.toString(QStringLiteral("yyyy-MM-dd"));
            static const char* const forms[] = {"dd.MM.yyyy", "yyyy-MM-dd", "yyyy-MM-ddT00:00:00",
                                                "dd.MM.yyyy 0:00", "yyyy-MM-dd 00:00:00"};
            const QVariant stored =
                sqlite ? QVariant(date.toString(QLatin1String(forms[day % 5]))) : QVariant(date);
            f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm) "
                                      "VALUES (?, ?, 1)"),
                       {number, stored});
            if (date.month() == 6)
                june.append(number);
        }
        const QVariant endOfMay =
            sqlite ? QVariant(QStringLiteral("2024-05-31 24:00:00")) : QVariant(QDate(2024, 6, 1));
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm) "
                                  "VALUES ('2024-06-01 (31 May, 24:00)', ?, 1)"),
                   {endOfMay});
        june.insert(1, QStringLiteral("2024-06-01 (31 May, 24:00)"));
        transaction.commit();
    }
    f.start();
    f.dm1->OpenPeriodAgreements(QDate(2024, 6, 1), QDate(2024, 6, 30));
    QCOMPARE(column(*f.dm1->QbSelect, QStringLiteral("Score_Num")), june);
    for (Dataset* list : {f.dm1->QbSelect, f.dm1->QbAgreement})
        for (list->First(); !list->Eof(); list->Next())
            QVERIFY(list->FieldByName(QStringLiteral("Score_Date")).AsDateTime().isValid());
}

// Another program writes to the catalogue between two starts, straight
// through the engine's library: dates in forms the workstation's own format
// reads ("1.6.2024", "2.6.24 23:59") and in others' ("15.06.2024 9:30",
// "2024-06-01T10:00"), bits as -1 or 2. The second start stores them as this
// program does: the period report lists the agreements in their days, the
// journal shows their dates as dates, and SQL finds the bits True.
void TestJournal::otherProgramsWritesBetweenStartsAreStored()
{
    JournalFixture f;
    const bool sqlite = f.params.engine == Engine::SQLite;
    const QList<std::pair<QString, QString>> dates{{"A-1", "1.6.2024"},
                                                   {"A-2", "15.06.2024 9:30"},
                                                   {"A-3", "2024-06-01T10:00"},
                                                   {"A-4", "2.6.24 23:59"},
                                                   {"A-5", "3.06.2024"}};
    const QList<QDateTime> stored{
        WallClock::of(QDate(2024, 6, 1)), WallClock::of(QDate(2024, 6, 15), QTime(9, 30)),
        WallClock::of(QDate(2024, 6, 1), QTime(10, 0)),
        WallClock::of(QDate(2024, 6, 2), QTime(23, 59)), WallClock::of(QDate(2024, 6, 3))};
    for (int i = 0; i < 4; ++i)
        f.addAgreement(dates[i].first, 1, 0);
    f.start();
    f.dm1.reset();
    f.dm2.reset();
    {
        TestSupport::OtherProgram other(f.params);
        for (qsizetype i = 0; i < dates.size(); ++i) {
            // PostgreSQL keeps dates in their own type: there, as a date-time.
            const QVariant date =
                sqlite ? QVariant(dates[i].second)
                       : QVariant(stored[i].toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            const QVariant bit = i % 2 ? 2 : -1;
            if (i < 4)
                other.exec("UPDATE Agreement SET Score_Date = ?, fTake = ? WHERE Score_Num = ?",
                           {date, bit, dates[i].first});
            else
                other.exec("INSERT INTO Agreement (Score_Num, Score_Date, fTake, Reg_Firm, "
                           "fDelete) VALUES (?, ?, ?, 1, 0)",
                           {dates[i].first, date, bit});
        }
    }
    f.start();
    f.dm1->OpenPeriodAgreements(QDate(2024, 6, 1), QDate(2024, 6, 15));
    QCOMPARE(column(*f.dm1->QbSelect, QStringLiteral("Score_Num")),
             QStringList({"A-1", "A-3", "A-4", "A-5", "A-2"}));
    Dataset& journal = *f.dm1->QbAgreement;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        QVERIFY(journal.Locate(QStringLiteral("Score_Num"), dates[i].first));
        QCOMPARE(journal.FieldByName(QStringLiteral("Score_Date")).Value(), QVariant(stored[i]));
        if (sqlite)
            QCOMPARE(
                f.value("SELECT Score_Date FROM Agreement WHERE Score_Num = ?", {dates[i].first}),
                QVariant(stored[i].toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE fTake = 1")), 5);
}

// Without the delete right a list text that could reach out of the
// restriction is refused, on open and on a refresh after the text changed.
void TestJournal::unsafeListTextRefused()
{
    JournalFixture f;
    f.addAgreement(QStringLiteral("A-1"), 1);
    f.keepRights(without(kAllRights, 170));
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    const QString safe = QStringLiteral("Select * From Agreement -- note");
    for (const QString& text :
         {QStringLiteral("Select * From Agreement) x Union Select * From (Select * From Agreement"),
          QStringLiteral("Select * From Agreement /* open comment"),
          QStringLiteral("Select * From Agreement; Select * From Agreement"),
          QStringLiteral("Select * From Agreement Where Score_Num = 'open")}) {
        list.setCommandText(text);
        QVERIFY_THROWS_EXCEPTION(DbError, list.Refresh());
        list.Close();
        QVERIFY_THROWS_EXCEPTION(DbError, list.Open());
        list.setCommandText(safe);
        list.Open();
        QCOMPARE(list.RecordCount(), 1);
    }
    QCOMPARE(list.CommandText(), safe);
}

// The reference module's data sources that forms bind to by name, and the
// orders of the land uses and their purposes.
void TestJournal::referenceSourcesAndOrders()
{
    JournalFixture f;
    int garden = 0;
    for (const char* name : {"Сади", "Ґрунти", "Єдині", "Городи"}) {
        const int key = f.insert(QStringLiteral("INSERT INTO Uses (Name) VALUES (?)"),
                                 {QString::fromUtf8(name)}, QStringLiteral("ID_Uses"));
        garden = garden ? garden : key;
    }
    for (int purpose : {9, 2, 5})
        f.db->exec(QStringLiteral("INSERT INTO UsesLnk (ID_Uses, ID_TypeUses) VALUES (?, ?)"),
                   {garden, purpose});
    f.start();
    TDM2& dm2 = *f.dm2;
    const QList<QPair<const char*, Dataset*>> sources = {{"DbTypeOrg", dm2.TbTypeOrg},
                                                         {"DbCountry", dm2.TbCountry},
                                                         {"DbTypeFirm", dm2.TbTypeFirm},
                                                         {"DbTypeDoc", dm2.TbTypeDoc},
                                                         {"DbTypeWorking", dm2.TbTypeWorking},
                                                         {"DbTypeActivity", dm2.TbTypeActivity},
                                                         {"DbUsesLnk", dm2.TbUsesLnk},
                                                         {"DbTypeDec", dm2.TbTypeDec},
                                                         {"DbTypeUser", dm2.TbTypeUser},
                                                         {"DbTypeTask", dm2.TbTypeTask},
                                                         {"DbUses", dm2.TbUses}};
    for (const auto& [name, dataset] : sources) {
        const auto* source = dm2.findChild<DataSource*>(QString::fromLatin1(name));
        QVERIFY2(source && source->dataSet() == dataset, name);
    }
    QCOMPARE(column(*dm2.TbUses, QStringLiteral("Name")),
             (QStringList{"Городи", "Ґрунти", "Єдині", "Сади"}));
    QVERIFY(dm2.TbUses->Locate(QStringLiteral("ID_Uses"), garden));
    QCOMPARE(column(*dm2.TbUsesLnk, QStringLiteral("ID_TypeUses")), (QStringList{"2", "5", "9"}));
}

VORN_DB_TEST_MAIN(TestJournal)
