#include "JournalFixture.h"
#include "support/HeldTransaction.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "common/NameDeclension.h"
#include "common/NumberTemplates.h"
#include "platform/db/KeyAllocator.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/Money.h"

#include <libpq-fe.h>

#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <optional>
#include <set>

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

QStringList column(Dataset& d, const QString& field)
{
    QStringList values;
    for (d.First(); !d.Eof(); d.Next())
        values.append(d.FieldByName(field).AsString());
    return values;
}

// Posts a new agreement through the journal list with the given values.
void postAgreement(TDM1& dm1, const QList<QPair<QString, QVariant>>& values = {})
{
    dm1.QbAgreement->Append();
    for (const auto& [field, value] : values)
        dm1.QbAgreement->FieldByName(field).setValue(value);
    dm1.QbAgreement->Post();
}

QString field(Dataset& d, const QString& name)
{
    return d.FieldByName(name).AsString();
}

// A new payment order of the amount, posted through the payment list and
// linked to the agreement through its link list, as the editors save them.
void payAgreement(TDM1& dm1, int agreement, double amount)
{
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(amount);
    dm1.QbPayment->Post();
    dm1.TbPaymentLnk->Append();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    dm1.TbPaymentLnk->Post();
}

// The links of an agreement and of a tax invoice beside the totals written
// of them: the agreement's paid sum against the sum of its payment orders,
// the invoice's total and VAT against the sum of its orders.
struct LinkTotals
{
    JournalFixture& f;
    int agreement = 0, invoice = 0;

    double linkedSum(const QString& links, const QString& key, int id)
    {
        return f
            .value(QStringLiteral("SELECT SUM(P.Summ) FROM AgrPay P, %1 L WHERE L.%2 = ? AND "
                                  "P.ID_AgrPay = L.ID_AgrPay")
                       .arg(links, key),
                   {id})
            .toDouble();
    }
    // "links paid / invoice total VAT" as the database holds them.
    QString state()
    {
        const QVariantList tax = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        return QStringLiteral("%1 %2 paid %3 / %4 %5 %6")
            .arg(f.count(QStringLiteral("AgrPayLnk")))
            .arg(f.count(QStringLiteral("AgrTaxLnk")))
            .arg(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"),
                         {agreement})
                     .toDouble())
            .arg(linkedSum(QStringLiteral("AgrPayLnk"), QStringLiteral("ID_Agreement"), agreement))
            .arg(tax.value(0).toDouble())
            .arg(tax.value(1).toDouble());
    }
    // Whether each total is the sum of its links.
    bool consistent()
    {
        const QVariantList tax = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        const double invoiced =
            linkedSum(QStringLiteral("AgrTaxLnk"), QStringLiteral("ID_AgrTax"), invoice);
        const double paid = f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE "
                                                   "ID_Agreement = ?"),
                                    {agreement})
                                .toDouble();
        return Money::same(paid, linkedSum(QStringLiteral("AgrPayLnk"),
                                           QStringLiteral("ID_Agreement"), agreement)) &&
               Money::same(tax.value(0).toDouble(), invoiced) &&
               Money::same(tax.value(1).toDouble(), TDM1::TaxInvoiceVat(invoiced));
    }
};

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    // start-up and rights
    void rights_data();
    void rights();
    void eachRightAlone_data();
    void eachRightAlone();
    void unreadableRightsStopTheStart();
    void missingRightCodesAreAdded();
    void rightCodesNamed();
    void startOpensTablesAndReadsState();
    void wholeTableCursorsReadOnFirstUse_data();
    void wholeTableCursorsReadOnFirstUse();
    void missingTablesAndColumnsAreAdded();
    void pageQueries_data();
    void pageQueries();
    void pageQueryCommentKeepsTheOrder_data();
    void pageQueryCommentKeepsTheOrder();
    void newestAgreementFoundAlongItsIndex();
    void widenedColumnsKeepTheirCollation();
    void loginNotOwningTheTablesStarts();
    void serverWithoutIcuSaysSoAndSearches();
    void softDeletedRowsHidden_data();
    void softDeletedRowsHidden();
    void unsafeListTextRefused();
    void referenceSourcesAndOrders();

    // agreements
    void firstAgreement_data();
    void firstAgreement();
    void invoiceNumbering_data();
    void invoiceNumbering();
    void failedNumberingAbortsPost();
    void registrationNumberPerFirm();
    void barcodeBlock_data();
    void barcodeBlock();
    void editKeepsNumbers();
    void calculatedFields();
    void concurrentNumbering_data();
    void concurrentNumbering();
    void firstNumbersDecidedAtPost();
    void emptyListContinuesNumbers_data();
    void emptyListContinuesNumbers();
    void failedNumberingQueryShowsIt();
    void barcodeIsUnique();
    void buttonNumberConfirmedAfterAnOpenSave();
    void numbersOfAFirmComeFromItsOwnAgreements_data();
    void numbersOfAFirmComeFromItsOwnAgreements();
    void taxInvoiceFirstNumberConfirmedAtPost();
    void classifierKeyAfterAnOpenSave();
    void deleteForGood();
    void failedCascadeLeavesEverything();

    // payments and tax invoices
    void paymentLink_data();
    void paymentLink();
    void paidStateInWholeKopecks_data();
    void paidStateInWholeKopecks();
    void paidSumTotalsTheLinks();
    void paymentLinkedToTwoAgreements();
    void totalCommitsWithTheLinkChange_data();
    void totalCommitsWithTheLinkChange();
    void linksChangedOnTwoWorkstationsKeepTheirTotals_data();
    void linksChangedOnTwoWorkstationsKeepTheirTotals();
    void deletingPaymentClearsAgreements();
    void taxInvoiceNumbers();
    void taxInvoiceWithoutPredecessorFails();
    void linkDisplayFields_data();
    void linkDisplayFields();

    // audit
    void agreementAudit_data();
    void agreementAudit();
    void paymentStampOnlyWritesNothing();
    void auditCommitsWithTheRow_data();
    void auditCommitsWithTheRow();
    void softDeleteAndRestoreRows();
    void printTagChangeWritesNothing();
    void printMarkLeavesTheRecordBeingEdited();
    void longNoteIsCut();
    void taskAudit();

    // services
    void findOrAddPeople_data();
    void findOrAddPeople();
    void findOrAddFirm_data();
    void findOrAddFirm();
    void seekLike_data();
    void seekLike();
    void treeBranchIds_data();
    void treeBranchIds();
    void detailRules();
    void customerDefaults_data();
    void customerDefaults();
    void firmDeleteCascades();
    void staffListedByHiringDateEmptyFirst();

    // report access
    void reportPaths_data();
    void reportPaths();
    void emptyFieldValue_data();
    void emptyFieldValue();
    void reportOperations();
};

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
    f.start();
    QVERIFY(f.db->tableExists(QStringLiteral("AgrPlan")));
    QVERIFY(f.db->columnExists(QStringLiteral("Firm"), QStringLiteral("License")));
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
    TestSupport::PlainLogin plain(f.params);
    const auto loggedOut = qScopeGuard([&] {
        f.dm1.reset();
        f.dm2.reset();
    });
    f.logInAs(plain.name(), plain.params().password);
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
        f.db->runScript(statements);
    }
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
    TestSupport::PlainLogin plain(f.params);
    const auto loggedOut = qScopeGuard([&] {
        f.dm1.reset();
        f.dm2.reset();
    });
    f.logInAs(plain.name(), plain.params().password);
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
    QTest::newRow("date-order prefix")
        << QStringLiteral("SET DATEFORMAT dmy;\r\nSelect * From Agreement Where (1=1) \nOrder "
                          "By Score_Num")
        << false << live;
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

// --- agreements ----------------------------------------------------------------------

void TestJournal::firstAgreement_data()
{
    QTest::addColumn<bool>("autoNumber");
    QTest::addColumn<bool>("calcNum");
    QTest::addColumn<bool>("formatScore");
    QTest::newRow("defaults") << true << true << true;
    QTest::newRow("numbering off") << false << false << false;
    QTest::newRow("trailing rule") << true << false << false;
}

void TestJournal::firstAgreement()
{
    QFETCH(bool, autoNumber);
    QFETCH(bool, calcNum);
    QFETCH(bool, formatScore);
    JournalFixture f;
    f.settings->cbAutoNumber = autoNumber;
    f.settings->cbCalcNum = calcNum;
    f.settings->cbFormatScore = formatScore;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QCOMPARE(field(list, QStringLiteral("Score_Num")), QStringLiteral("1"));
    QCOMPARE(field(list, QStringLiteral("Agreement_Num")), QStringLiteral("1"));
    QCOMPARE(list.FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger(), 3);
    QCOMPARE(list.FieldByName(QStringLiteral("Days_Before")).AsInteger(), 7);
    QCOMPARE(list.FieldByName(QStringLiteral("Days_After")).AsInteger(), 5);
    QVERIFY(list.FieldByName(QStringLiteral("fAutoCalc")).AsBoolean());
    list.Post();
    const QVariant key = list.FieldByName(QStringLiteral("ID_Agreement")).Value();
    QVERIFY(key.toInt() > 0);
    QCOMPARE(f.value(QStringLiteral("SELECT Number FROM Agreement WHERE ID_Agreement = ?"), {key})
                 .toInt(),
             1);
    QCOMPARE(f.value(QStringLiteral("SELECT Barcode FROM Agreement WHERE ID_Agreement = ?"), {key})
                 .toString(),
             QStringLiteral("4821031000001"));
    QCOMPARE(f.events(),
             QStringList{QStringLiteral("agreement 1 %1 1 | %2 |")
                             .arg(key.toString(), QDate::currentDate().toString("dd.MM.yyyy"))});
}

void TestJournal::invoiceNumbering_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("calcNum");
    QTest::addColumn<bool>("formatScore");
    QTest::addColumn<bool>("numScore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("numbers"); // invoice, contract, act
    QTest::newRow("trailing number, copied") << "A-0099" << false << false << true << QString()
                                             << QStringList{"A-0100", "A-0100", "A-0100"};
    QTest::newRow("trailing number, not copied")
        << "A-0099" << false << false << false << QString() << QStringList{"A-0100", "", ""};
    QTest::newRow("typed number stays")
        << "A-0099" << false << false << true << "X-5" << QStringList{"X-5", "X-5", "X-5"};
    QTest::newRow("template from the newest key")
        << "whatever" << true << true << false << QString() << QStringList{"42/03/07", "", ""};
}

void TestJournal::invoiceNumbering()
{
    QFETCH(QString, previous);
    QFETCH(bool, calcNum);
    QFETCH(bool, formatScore);
    QFETCH(bool, numScore);
    QFETCH(QString, typed);
    QFETCH(QStringList, numbers);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    // The newest agreement of the firm has the key 41.
    f.db->exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Score_Num, Reg_Firm) VALUES "
                              "(41, ?, ?)"),
               {previous, firm});
    f.settings->cbCalcNum = calcNum;
    f.settings->cbFormatScore = formatScore;
    f.settings->cbNumScore = numScore;
    f.settings->cbFormat1 = RoleRunningNumber;
    f.settings->cbFormat2 = RoleMonth;
    f.settings->cbFormat3 = RoleDepartment;
    f.settings->edUniqueCode = QStringLiteral("07");
    f.start();
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QCOMPARE(list.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    list.FieldByName(QStringLiteral("Score_Num")).setAsString(typed);
    list.FieldByName(QStringLiteral("Agreement_Num")).Clear();
    list.FieldByName(QStringLiteral("Score_Date")).setAsDateTime(QDateTime(QDate(2025, 3, 10), {}));
    list.Post();
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Akt_Num")}),
             numbers);
}

void TestJournal::failedNumberingAbortsPost()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    f.addAgreement(QString(), firm); // no invoice number to continue
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QVERIFY_THROWS_EXCEPTION(ConversionError, list.Post());
    QCOMPARE(list.State(), DatasetState::Insert);
    list.Cancel();
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    QVERIFY(f.events().isEmpty());
}

void TestJournal::registrationNumberPerFirm()
{
    JournalFixture f;
    const int first = f.addFirm(QStringLiteral("Перша"));
    const int second = f.addFirm(QStringLiteral("Друга"));
    f.start();
    TDM1& dm1 = *f.dm1;
    QList<int> numbers;
    for (int firm : {first, first, second, first}) {
        dm1.FilterRegFirm = firm;
        postAgreement(dm1, {{"Reg_Firm", firm}, {"Score_Num", "N"}});
        numbers.append(dm1.QbAgreement->FieldByName(QStringLiteral("Number")).AsInteger());
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 1, 3}));
}

void TestJournal::barcodeBlock_data()
{
    QTest::addColumn<QString>("firmCode");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("barcodes");
    QTest::newRow("firm code") << "12345678"
                               << "00"
                               << QStringList{"1045678000001", "1045678000002", "1045678000003"};
    QTest::newRow("department 7") << "00045678"
                                  << "7"
                                  << QStringList{"1745678000001", "1745678000002", "1745678000003"};
    QTest::newRow("short firm code")
        << "1234"
        << "00" << QStringList{"4821031000001", "4821031000002", "4821031000003"};
}

// Every agreement, the first of an empty list too, takes the block of its
// executor firm's code; a firm without a usable code the default block.
void TestJournal::barcodeBlock()
{
    QFETCH(QString, firmCode);
    QFETCH(QString, department);
    QFETCH(QStringList, barcodes);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), firmCode);
    f.settings->edUniqueCode = department;
    f.start();
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        postAgreement(*f.dm1, {{"Reg_Firm", firm}, {"Score_Num", QString::number(i)}});
        made.append(field(*f.dm1->QbAgreement, QStringLiteral("Barcode")));
    }
    QCOMPARE(made, barcodes);
}

void TestJournal::editKeepsNumbers()
{
    JournalFixture f;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    postAgreement(*f.dm1);
    const QStringList before = {field(list, "Score_Num"), field(list, "Number"),
                                field(list, "Barcode")};
    const QVariant key = list.FieldByName(QStringLiteral("ID_Agreement")).Value();
    f.db->exec(QStringLiteral("UPDATE Agreement SET Edited = ? WHERE ID_Agreement = ?"),
               {QDateTime(QDate(2000, 1, 1), {}), key});
    list.Edit();
    list.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("змінено"));
    list.Post();
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Number"), field(list, "Barcode")}),
             before);
    QVERIFY(f.value(QStringLiteral("SELECT Edited FROM Agreement WHERE ID_Agreement = ?"), {key})
                .toString()
                .startsWith(QString::number(QDate::currentDate().year())));
}

void TestJournal::calculatedFields()
{
    JournalFixture f;
    const int category = f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES "
                                                 "(0, 'Землевпорядкування')"),
                                  {}, QStringLiteral("ID_AgrTree"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Sum_Real, Area, "
                              "ID_AgrTree) VALUES ('1', 1000, 0, 25000, ?), ('2', 1000, -5, 0, 0), "
                              "('3', 1000, 800, 0, 0)"),
               {category});
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    QCOMPARE(column(list, QStringLiteral("Summ")), (QStringList{"1000", "1000", "800"}));
    list.First();
    QCOMPARE(list.FieldByName(QStringLiteral("S")).AsFloat(), 2.5);
    QCOMPARE(field(list, QStringLiteral("AgrTree")), QStringLiteral("Землевпорядкування"));
}

namespace {

// One workstation numbering agreements of a firm in its own transactions.
class NumberingWorkstation : public QThread
{
public:
    NumberingWorkstation(Connection::Params params, int firm, int rounds)
        : m_params(std::move(params)), m_firm(firm), m_rounds(rounds)
    {}
    QString failure;

protected:
    void run() override
    {
        try {
            auto db = Connection::open(m_params);
            for (int i = 0; i < m_rounds; ++i) {
                Transaction transaction(*db);
                const int number = JournalNumbers::nextRegistrationNumber(*db, m_firm);
                const QString score =
                    JournalNumbers::isFirstOfFirm(*db, m_firm)
                        ? QStringLiteral("1")
                        : IncrementTrailingNumber(JournalNumbers::newestScoreNumber(*db, m_firm));
                const qint64 barcode = JournalNumbers::nextBarcode(*db, 4821031000000);
                QThread::msleep(2); // let the other workstation try meanwhile
                db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num, "
                                        "Barcode) VALUES (?, ?, ?, ?)"),
                         {m_firm, number, score, QString::number(barcode)});
                transaction.commit();
            }
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }

private:
    Connection::Params m_params;
    int m_firm;
    int m_rounds;
};

} // namespace

void TestJournal::concurrentNumbering_data()
{
    QTest::addColumn<QString>("previous"); // the firm's newest number; none: an empty journal
    QTest::newRow("numbers to continue") << "R-000";
    QTest::newRow("empty journal: the first number once") << QString();
}

void TestJournal::concurrentNumbering()
{
    QFETCH(QString, previous);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    if (!previous.isNull())
        f.addAgreement(previous, firm);
    constexpr int rounds = 15;
    NumberingWorkstation first(f.params, firm, rounds), second(f.params, firm, rounds);
    first.start();
    second.start();
    QVERIFY(first.wait(60000) && second.wait(60000));
    QCOMPARE(first.failure, QString());
    QCOMPARE(second.failure, QString());
    for (const char* columnName : {"Number", "Score_Num", "Barcode"}) {
        const QString sql = QStringLiteral("SELECT COUNT(DISTINCT %1) FROM Agreement WHERE "
                                           "Reg_Firm = ? AND Number IS NOT NULL")
                                .arg(QLatin1String(columnName));
        QCOMPARE(f.value(sql, {firm}).toInt(), 2 * rounds);
    }
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = '1'")), previous.isNull() ? 1 : 0);
}

// Workstation B pressed the invoice button and shows "6"; workstation A saves
// an agreement with an empty number, which its save numbers "6" from the
// newest, and holds its transaction open while B saves: B's save waits for A
// and then takes "7".
void TestJournal::buttonNumberConfirmedAfterAnOpenSave()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    f.addAgreement(QStringLiteral("5"), firm);
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    TDM1& dm1 = *f.dm1;
    const QString date = QStringLiteral("01.02.2026");
    QCOMPARE(dm1.ButtonDocumentNumber(DocumentNumber::Score, date), QStringLiteral("6"));
    TestSupport::HeldTransaction a(f.params, [firm](Connection& c) {
        // As an agreement's save numbers it.
        const int registration = JournalNumbers::nextRegistrationNumber(c, firm);
        const QString score = IncrementTrailingNumber(JournalNumbers::newestScoreNumber(c, firm));
        c.exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num, Agreement_Num) "
                              "VALUES (?, ?, ?, ?)"),
               {firm, registration, score, score});
    });
    QVERIFY(a.waitInside());
    Transaction save(dm1.connection());
    const QString score = dm1.ConfirmDocumentNumber(DocumentNumber::Score, "6", date, 0);
    const QString contract = dm1.ConfirmDocumentNumber(DocumentNumber::Agreement, "6", date, 0);
    const auto decided = TestSupport::HeldTransaction::Clock::now();
    save.commit();
    QCOMPARE(a.finish(), QString());
    QVERIFY(a.committingAt() <= decided);
    QCOMPARE(f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE Number = 1")).toString(),
             QStringLiteral("6"));
    QCOMPARE(score, QStringLiteral("7"));
    QCOMPARE(contract, QStringLiteral("7"));
}

void TestJournal::numbersOfAFirmComeFromItsOwnAgreements_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("newest"); // the newest agreement's row below; -1 for none
    QTest::addColumn<QString>("newestNumbered");
    QTest::newRow("executor firm") << "A" << 5 << 4 << "A-4";
    QTest::newRow("no executor: Null and 0 alike") << "0" << 10 << 5 << "Z-3";
    QTest::newRow("another firm") << "B" << 21 << 2 << "B-20";
    QTest::newRow("firm without agreements") << "C" << 1 << -1 << "";
}

// The registration number, the newest agreement and the newest invoice
// number of a firm come from its own agreements alone; agreements without an
// executor firm (Null or 0) are firm 0's. The newest invoice number skips
// agreements without one.
void TestJournal::numbersOfAFirmComeFromItsOwnAgreements()
{
    QFETCH(QString, firm);
    QFETCH(int, next);
    QFETCH(int, newest);
    QFETCH(QString, newestNumbered);
    JournalFixture f;
    const QHash<QString, int> firms{{"A", f.addFirm(QStringLiteral("А"))},
                                    {"B", f.addFirm(QStringLiteral("Б"))},
                                    {"C", f.addFirm(QStringLiteral("В"))},
                                    {"0", 0}};
    // Many of another firm first, so that a look-up that reads them all shows.
    for (int i = 0; i < 2000; ++i)
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num) "
                                  "VALUES (?, ?, ?)"),
                   {firms["B"], 1 + i % 19, QStringLiteral("B-%1").arg(i)});
    const QVariant noFirm(QMetaType(QMetaType::Int));
    const QVariant noNumber(QMetaType(QMetaType::QString));
    const QList<QVariantList> rows{
        {firms["A"], 4, QStringLiteral("A-4")},   {noFirm, 9, QStringLiteral("N-9")},
        {firms["B"], 20, QStringLiteral("B-20")}, {0, 3, QStringLiteral("Z-3")},
        {firms["A"], 2, QStringLiteral("")},      {noFirm, 1, noNumber}};
    QList<int> keys;
    for (const QVariantList& row : rows)
        keys.append(f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number, Score_Num) "
                                            "VALUES (?, ?, ?)"),
                             row, QStringLiteral("ID_Agreement")));
    Connection& c = *f.db;
    const int id = firms[firm];
    Transaction numbering(c);
    QCOMPARE(JournalNumbers::nextRegistrationNumber(c, id), next);
    QCOMPARE(JournalNumbers::newestAgreementKey(c, id), newest < 0 ? 0 : keys[newest]);
    QCOMPARE(JournalNumbers::isFirstOfFirm(c, id), newest < 0);
    QCOMPARE(JournalNumbers::newestScoreNumber(c, id), newestNumbered);
}

// A workstation that started without tax invoices shows "1" in a new one;
// another saves its "1" and holds its transaction open while the first
// posts: the post waits, and the "1" gives way to the next number.
void TestJournal::taxInvoiceFirstNumberConfirmedAtPost()
{
    JournalFixture f;
    f.start();
    Dataset& invoices = *f.dm1->QbTaxBlank;
    invoices.Append();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("1"));
    TestSupport::HeldTransaction other(f.params, [](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('1')"));
    });
    QVERIFY(other.waitInside());
    invoices.Post();
    QCOMPARE(other.finish(), QString());
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("2"));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT Number) FROM AgrTax")).toInt(), 2);
}

// A new row of a classifier whose key is the largest plus one, posted while
// another workstation holds a transaction that added one: the post waits and
// takes the next key instead of failing on the primary key.
void TestJournal::classifierKeyAfterAnOpenSave()
{
    JournalFixture f;
    f.start();
    TestSupport::HeldTransaction other(f.params, [](Connection& c) {
        const qint64 key =
            KeyAllocator(c).next(QStringLiteral("TypeAgrState"), QStringLiteral("ID_TypeAgrState"));
        c.exec(QStringLiteral("INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (?, ?)"),
               {key, QStringLiteral("Призупинено")});
    });
    QVERIFY(other.waitInside());
    Dataset& states = *f.dm2->TbTypeAgrState;
    states.Append();
    states.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Виконано"));
    states.Post();
    QCOMPARE(other.finish(), QString());
    QCOMPARE(f.count(QStringLiteral("TypeAgrState")),
             f.value(QStringLiteral("SELECT COUNT(DISTINCT ID_TypeAgrState) FROM TypeAgrState"))
                 .toInt());
    QCOMPARE(f.count(QStringLiteral("TypeAgrState WHERE Name IN ('Призупинено', 'Виконано')")), 2);
}

// Two workstations start on an empty journal; the second posts after the
// first: the "1" its new agreement showed gives way to the next numbers, and
// the barcode comes from the firm's block.
void TestJournal::firstNumbersDecidedAtPost()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), QStringLiteral("12345678"));
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    QCOMPARE(field(list, QStringLiteral("Score_Num")), QStringLiteral("1"));
    QCOMPARE(field(list, QStringLiteral("Agreement_Num")), QStringLiteral("1"));
    auto other = Connection::open(f.params);
    other->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Agreement_Num, "
                               "Akt_Num, Number, Barcode) VALUES (?, '1', '1', '1', 1, "
                               "'1045678000001')"),
                {firm});
    list.FieldByName(QStringLiteral("Reg_Firm")).setAsInteger(firm);
    list.Post();
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Akt_Num"), field(list, "Number"), field(list, "Barcode")}),
             (QStringList{"2", "2", "2", "2", "1045678000002"}));
}

void TestJournal::emptyListContinuesNumbers_data()
{
    QTest::addColumn<bool>("firmFilter");
    QTest::newRow("list filtered to nothing") << true;
    QTest::newRow("no firm filter, the agreement's firm") << false;
}

// A list that shows no rows says nothing of the journal: the numbers of a new
// agreement continue those of its firm in the database.
void TestJournal::emptyListContinuesNumbers()
{
    QFETCH(bool, firmFilter);
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"), QStringLiteral("12345678"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Number, Barcode) "
                              "VALUES (?, 'A-0041', 41, '1045678000041')"),
               {firm});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Close();
    list.setCommandText(
        QStringLiteral("Select * From Agreement Where Cust_Name = 'nobody' Order By "
                       "Score_Num"));
    list.Open();
    QVERIFY(list.IsEmpty());
    f.dm1->FilterRegFirm = firmFilter ? firm : 0;
    list.Append();
    // Without a firm the new record cannot know whose numbers it continues:
    // it shows "1" until the post decides.
    QCOMPARE(field(list, QStringLiteral("Score_Num")),
             firmFilter ? QString() : QStringLiteral("1"));
    QCOMPARE(list.FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger(), 3);
    list.FieldByName(QStringLiteral("Reg_Firm")).setAsInteger(firm);
    list.Post();
    QCOMPARE((QStringList{field(list, "Score_Num"), field(list, "Agreement_Num"),
                          field(list, "Number"), field(list, "Barcode")}),
             (QStringList{"A-0042", "A-0042", "42", "1045678000042"}));
}

// A numbering query that fails stops the post, its text leading the error:
// it runs under the write lock, so nothing waits for the user before the
// post has gone back.
void TestJournal::failedNumberingQueryShowsIt()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    f.start();
    f.dm1->FilterRegFirm = firm;
    Dataset& list = *f.dm1->QbAgreement;
    list.Append();
    f.db->exec(QStringLiteral("ALTER TABLE Agreement RENAME COLUMN Number TO Number_Old"));
    DialogScript dialogs;
    try {
        list.Post();
        QFAIL("the post should fail");
    } catch (const AppError& error) {
        const QString notice = QStringLiteral("Не можливо виконати SQL запрос:\nSelect MAX( "
                                              "Number) From Agreement Where Reg_Firm = %1\n\n")
                                   .arg(firm);
        QVERIFY2(error.text().startsWith(notice), qPrintable(error.text()));
    }
    QVERIFY(dialogs->shownTexts().isEmpty());
    QCOMPARE(list.State(), DatasetState::Insert);
    list.Cancel();
}

void TestJournal::barcodeIsUnique()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES ('4821031000001')"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES (NULL), (NULL)"));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             f.db->exec(QStringLiteral("INSERT INTO Agreement (Barcode) VALUES "
                                                       "('4821031000001')")));
}

namespace {

// An agreement with one row in every detail table, posted through the module.
int agreementWithDetails(JournalFixture& f)
{
    TDM1& dm1 = *f.dm1;
    postAgreement(dm1, {{"Score_Num", "D-1"}, {"Cust_Name", "Петренко"}});
    const int key = dm1.QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
    dm1.TbAgrObject->Append();
    dm1.TbAgrObject->FieldByName(QStringLiteral("Address")).setAsString(QStringLiteral("с. Липи"));
    dm1.TbAgrObject->Post();
    for (Dataset* d : {dm1.TbAgrUser, dm1.TbAgrService, dm1.TbAgrDoc, dm1.TbAgrPlan}) {
        d->Append();
        d->Post();
    }
    dm1.TbAgrVisit->Append();
    dm1.TbAgrVisit->FieldByName(QStringLiteral("ID_TypeVisit")).setAsInteger(1);
    dm1.TbAgrVisit->Post();
    dm1.TbAgrTask->Append();
    dm1.TbAgrTask->FieldByName(QStringLiteral("NamePeople")).setAsString(QStringLiteral("Коваль"));
    dm1.TbAgrTask->Post();
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (1, ?)"),
               {key});
    return key;
}

QList<int> detailCounts(JournalFixture& f, int key)
{
    QList<int> counts;
    for (const char* table : {"AgrObject", "AgrUser", "AgrService", "AgrVisit", "AgrDoc", "AgrTask",
                              "AgrPlan", "AgrPayLnk"})
        counts.append(
            f.count(QLatin1String(table) + QStringLiteral(" WHERE ID_Agreement = ?"), {key}));
    return counts;
}

} // namespace

void TestJournal::deleteForGood()
{
    JournalFixture f;
    f.start();
    const int key = agreementWithDetails(f);
    QCOMPARE(detailCounts(f, key), (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    int estimates = 0;
    f.dm1->DeleteAgreementEstimates = [&] { ++estimates; };
    f.dm1->QbAgreement->Delete();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ?"), {key}), 0);
    // Tasks, plan stages and payment links stay, as the rule lists them.
    QCOMPARE(detailCounts(f, key), (QList<int>{0, 0, 0, 0, 0, 1, 1, 1}));
    QCOMPARE(estimates, 1);
    QCOMPARE(f.events().last(), QStringLiteral("agreement 3 %1 D-1 | %2 | Петренко")
                                    .arg(key)
                                    .arg(QDate::currentDate().toString("dd.MM.yyyy")));
}

void TestJournal::failedCascadeLeavesEverything()
{
    JournalFixture f;
    f.start();
    const int key = agreementWithDetails(f);
    const int logged = int(f.events().size());
    f.dm1->DeleteAgreementEstimates = [] { throw DbError(QStringLiteral("кошторис зайнятий")); };
    QVERIFY_THROWS_EXCEPTION(DbError, f.dm1->QbAgreement->Delete());
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_Agreement = ?"), {key}), 1);
    QCOMPARE(detailCounts(f, key), (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(int(f.events().size()), logged);
}

// --- payments and tax invoices -----------------------------------------------------------

void TestJournal::paymentLink_data()
{
    QTest::addColumn<double>("sumFull");
    QTest::addColumn<double>("sumReal");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("paymentSum");
    QTest::addColumn<bool>("fPay");
    QTest::newRow("part payment") << 1000.0 << 0.0 << 400.0 << 400.0 << false;
    QTest::newRow("exact payment") << 1000.0 << 0.0 << 1000.0 << 1000.0 << true;
    QTest::newRow("over payment") << 1000.0 << 0.0 << 1500.0 << 1000.0 << true;
    QTest::newRow("real sum counts") << 1000.0 << 600.0 << 700.0 << 600.0 << true;
}

void TestJournal::paymentLink()
{
    QFETCH(double, sumFull);
    QFETCH(double, sumReal);
    QFETCH(double, paid);
    QFETCH(double, paymentSum);
    QFETCH(bool, fPay);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Sum_Real, Termin) "
                                "VALUES ('1', ?, ?, 10)"),
                 {sumFull, sumReal}, QStringLiteral("ID_Agreement"));
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(paid);
    dm1.QbPayment->FieldByName(QStringLiteral("PaymentDate"))
        .setAsDateTime(QDateTime(QDate(2024, 5, 1), {}));
    dm1.QbPayment->Post();
    dm1.TbPaymentLnk->Append();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    dm1.TbPaymentLnk->Post();
    QCOMPARE(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement")).toDouble(), paymentSum);
    QCOMPARE(f.value(QStringLiteral("SELECT fPay FROM Agreement")).toInt() == 1, fPay);
    // The journal shows it at once.
    Dataset& list = *dm1.QbAgreement;
    QVERIFY(list.Locate(QStringLiteral("ID_Agreement"), agreement));
    QCOMPARE(list.FieldByName(QStringLiteral("Payment_Sum")).AsFloat(), paymentSum);
    QCOMPARE(list.FieldByName(QStringLiteral("Termin_Date")).AsDateTime(),
             QDateTime(QDate(2024, 5, 11), {}));
    QVERIFY(f.events().last().startsWith(QStringLiteral("agreement 2 %1 ").arg(agreement)));
}

void TestJournal::paidStateInWholeKopecks_data()
{
    QTest::addColumn<double>("sumFull"); // as the estimate stored it
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<double>("paymentSum");
    QTest::addColumn<bool>("fPay");
    // Sums whose binary value lies above the decimal one...
    QTest::newRow("343.80 + 488.60 paid at once")
        << 343.80 + 488.60 << QList<double>{832.40} << 832.40 << true;
    QTest::newRow("0.10 + 0.20 paid 0.30") << 0.10 + 0.20 << QList<double>{0.30} << 0.30 << true;
    QTest::newRow("one kopeck short")
        << 343.80 + 488.60 << QList<double>{832.39} << 832.39 << false;
    QTest::newRow("three parts paid in three")
        << 100.10 + 200.20 + 300.30 << QList<double>{100.10, 200.20, 300.30} << 600.60 << true;
    // ... and below it.
    QTest::newRow("0.70 + 0.10 paid 0.80") << 0.70 + 0.10 << QList<double>{0.80} << 0.80 << true;
    QTest::newRow("below, one kopeck short") << 0.70 + 0.10 << QList<double>{0.79} << 0.79 << false;
    // A refund counts against the payments (paid, once set, stays set).
    QTest::newRow("refund, then payment") << 100.0 << QList<double>{-50.0, 150.0} << 100.0 << true;
    QTest::newRow("refund leaves it short")
        << 100.0 << QList<double>{-50.01, 150.0} << 99.99 << false;
    // An amount typed with a fraction of a kopeck is paid as rounded.
    QTest::newRow("typed fraction of a kopeck")
        << 832.40 << QList<double>{832.404} << 832.40 << true;
}

// The paid state compares the payments with the agreement's sum in whole
// kopecks, the sum as stored (an estimate's total of rounded parts is not
// always the decimal number it shows); the paid sum is written rounded.
void TestJournal::paidStateInWholeKopecks()
{
    QFETCH(double, sumFull);
    QFETCH(QList<double>, payments);
    QFETCH(double, paymentSum);
    QFETCH(bool, fPay);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES ('1', ?)"),
                 {sumFull}, QStringLiteral("ID_Agreement"));
    f.start();
    for (double amount : payments)
        payAgreement(*f.dm1, agreement, amount);
    const QVariantList row = f.db->firstRow(
        QStringLiteral("SELECT Payment_Sum, fPay FROM Agreement WHERE ID_Agreement = ?"),
        {agreement});
    QCOMPARE(row.value(0).toDouble(), paymentSum); // exactly the rounded amount
    QCOMPARE(row.value(1).toInt() == 1, fPay);
    // Each payment order holds its amount to the kopeck.
    QList<double> stored;
    f.db->forEachRow(QStringLiteral("SELECT Summ FROM AgrPay ORDER BY ID_AgrPay"), {},
                     [&stored](const QSqlQuery& q) { stored.append(q.value(0).toDouble()); });
    QList<double> rounded;
    for (double amount : payments)
        rounded.append(Money::round(amount));
    QCOMPARE(stored, rounded);
}

// Two payments of 1 500 and 1 590 for an agreement of 3 090: the paid sum is
// their total, the agreement paid, the dates those of the later payment; a
// changed payment, a link moved to another agreement and a deleted link each
// bring both agreements up to date.
void TestJournal::paidSumTotalsTheLinks()
{
    JournalFixture f;
    const auto agreement = [&](const char* number, double sum) {
        return f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Termin) "
                                       "VALUES (?, ?, 10)"),
                        {QString::fromLatin1(number), sum}, QStringLiteral("ID_Agreement"));
    };
    const int main = agreement("1", 3090);
    const int other = agreement("2", 5000);
    f.start();
    TDM1& dm1 = *f.dm1;
    const auto pay = [&](double sum, QDate date) {
        dm1.QbPayment->Append();
        dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(sum);
        dm1.QbPayment->FieldByName(QStringLiteral("PaymentDate")).setAsDateTime(date.startOfDay());
        dm1.QbPayment->Post();
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(main);
        dm1.TbPaymentLnk->Post();
    };
    const auto state = [&](int id) {
        QSqlQuery q = f.db->query(QStringLiteral("SELECT Payment_Sum, fPay, Payment_Date, "
                                                 "Termin_Date FROM Agreement WHERE "
                                                 "ID_Agreement = ?"),
                                  {id});
        q.next();
        const auto day = [&](int column) {
            const QVariant v = q.value(column);
            return v.isNull() ? QStringLiteral("-")
                              : (v.typeId() == QMetaType::QDateTime
                                     ? v.toDateTime()
                                     : SqlDialect::parseIsoDateTime(v.toString()))
                                    .date()
                                    .toString(QStringLiteral("dd.MM"));
        };
        return QStringLiteral("%1 %2 %3 %4")
            .arg(q.value(0).isNull() ? QStringLiteral("-") : QString::number(q.value(0).toDouble()))
            .arg(q.value(1).toInt())
            .arg(day(2), day(3));
    };
    pay(1500, QDate(2024, 5, 1));
    QCOMPARE(state(main), QStringLiteral("1500 0 01.05 11.05"));
    // A form holds the agreement in edit meanwhile: its record stays as it is.
    QVERIFY(dm1.QbAgreement->Locate(QStringLiteral("ID_Agreement"), main));
    dm1.QbAgreement->Edit();
    dm1.QbAgreement->FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("пишу"));
    pay(1590, QDate(2024, 5, 6));
    QCOMPARE(dm1.QbAgreement->State(), DatasetState::Edit);
    QCOMPARE(dm1.QbAgreement->FieldByName(QStringLiteral("Note")).AsString(),
             QStringLiteral("пишу"));
    QCOMPARE(state(main), QStringLiteral("3090 1 06.05 16.05"));
    dm1.QbAgreement->Post(); // the form's save leaves the paid state alone
    QCOMPARE(state(main), QStringLiteral("3090 1 06.05 16.05"));

    // The later payment shrinks: the total follows; paid stays set.
    dm1.QbPayment->Edit();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(1000);
    dm1.QbPayment->Post();
    QCOMPARE(state(main), QStringLiteral("2500 1 06.05 16.05"));

    // Its link moves to the other agreement.
    dm1.TbPaymentLnk->Edit();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(other);
    dm1.TbPaymentLnk->Post();
    QCOMPARE(state(main), QStringLiteral("1500 1 01.05 11.05"));
    QCOMPARE(state(other), QStringLiteral("1000 0 06.05 16.05"));

    // And goes: nothing is left paid on the other agreement.
    dm1.TbPaymentLnk->Delete();
    QCOMPARE(state(other), QStringLiteral("- 0 - -"));
    QCOMPARE(state(main), QStringLiteral("1500 1 01.05 11.05"));
}

void TestJournal::paymentLinkedToTwoAgreements()
{
    JournalFixture f;
    const int small = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES "
                                              "('1', 300)"),
                               {}, QStringLiteral("ID_Agreement"));
    const int large = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES "
                                              "('2', 800)"),
                               {}, QStringLiteral("ID_Agreement"));
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(500);
    dm1.QbPayment->Post();
    for (int agreement : {small, large}) {
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
        dm1.TbPaymentLnk->Post();
    }
    QSqlQuery rows = f.db->query(
        QStringLiteral("SELECT Payment_Sum, fPay FROM Agreement ORDER BY ID_Agreement"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 300.0);
    QCOMPARE(rows.value(1).toInt(), 1);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 500.0);
    QVERIFY(rows.value(1).isNull());
}

namespace {

// An agreement of 10 000 paid by orders of 1 500 and 1 590, a tax invoice on
// the first, and an order of 700 on neither; the payment list stands on the
// order of 1 590, the invoice list on the invoice.
struct LinkedPayments
{
    int agreement = 0, invoice = 0, first = 0, second = 0, loose = 0;

    explicit LinkedPayments(JournalFixture& f)
    {
        agreement = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Termin) "
                                            "VALUES ('1', 10000, 10)"),
                             {}, QStringLiteral("ID_Agreement"));
        f.start();
        TDM1& dm1 = *f.dm1;
        dm1.QbPayment->Append();
        dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(700);
        dm1.QbPayment->Post();
        loose = key(dm1);
        payAgreement(dm1, agreement, 1500);
        first = key(dm1);
        payAgreement(dm1, agreement, 1590);
        second = key(dm1);
        dm1.QbTaxBlank->Append();
        dm1.QbTaxBlank->FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("5"));
        dm1.QbTaxBlank->Post();
        invoice = dm1.QbTaxBlank->FieldByName(QStringLiteral("ID_AgrTax")).AsInteger();
        dm1.TbTaxBlankLnk->Append();
        dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(first);
        dm1.TbTaxBlankLnk->Post();
    }
    static int key(TDM1& dm1)
    {
        return dm1.QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).AsInteger();
    }
};

// Posts a pending row (one a failed post left), or else begins the change.
void postOr(Dataset& rows, const std::function<void()>& begin)
{
    if (rows.State() == DatasetState::Browse)
        begin();
    rows.Post();
}

} // namespace

void TestJournal::totalCommitsWithTheLinkChange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("refused"); // the table whose total cannot be written
    QTest::addColumn<QString>("after");   // the state once the change went through
    QTest::newRow("payment link deleted") << "payment link deleted"
                                          << "Agreement"
                                          << "1 1 paid 1500 / 1500 1500 250";
    QTest::newRow("payment link added") << "payment link added"
                                        << "Agreement"
                                        << "3 1 paid 3790 / 3790 1500 250";
    QTest::newRow("payment order changed") << "payment order changed"
                                           << "Agreement"
                                           << "2 1 paid 2500 / 2500 1500 250";
    QTest::newRow("tax link added") << "tax link added"
                                    << "AgrTax"
                                    << "2 2 paid 3090 / 3090 3090 515";
    QTest::newRow("tax link deleted") << "tax link deleted"
                                      << "AgrTax"
                                      << "2 0 paid 3090 / 3090 0 0";
    QTest::newRow("invoiced payment order changed") << "invoiced payment order changed"
                                                    << "AgrTax"
                                                    << "2 1 paid 2590 / 2590 1000 166.67";
}

// A change of links, or of a linked payment order's amount, and the totals
// that follow it commit together: when the total cannot be written the
// change is not either, and the lists show what the database holds; once it
// can, both are written and each total is the sum of its links.
void TestJournal::totalCommitsWithTheLinkChange()
{
    QFETCH(QString, operation);
    QFETCH(QString, refused);
    QFETCH(QString, after);
    JournalFixture f;
    const LinkedPayments p(f);
    TDM1& dm1 = *f.dm1;
    LinkTotals totals{f, p.agreement, p.invoice};
    QVERIFY(totals.consistent());
    const QString before = totals.state();
    QCOMPARE(before, QStringLiteral("2 1 paid 3090 / 3090 1500 250"));

    const auto change = [&] {
        if (operation == "payment link deleted") {
            dm1.TbPaymentLnk->Delete();
        } else if (operation == "payment link added") {
            postOr(*dm1.TbPaymentLnk, [&] {
                QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.loose));
                dm1.TbPaymentLnk->Append();
                dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement"))
                    .setAsInteger(p.agreement);
            });
        } else if (operation == "tax link added") {
            postOr(*dm1.TbTaxBlankLnk, [&] {
                dm1.TbTaxBlankLnk->Append();
                dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.second);
            });
        } else if (operation == "tax link deleted") {
            dm1.TbTaxBlankLnk->Delete();
        } else {
            const int order = operation.startsWith(QLatin1String("invoiced")) ? p.first : p.second;
            postOr(*dm1.QbPayment, [&] {
                QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), order));
                dm1.QbPayment->Edit();
                dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(1000);
            });
        }
    };
    TestSupport::refuseWrites(*f.db, refused,
                              refused == "Agreement" ? QStringLiteral("UPDATE OF Payment_Sum")
                                                     : QStringLiteral("UPDATE OF Summ"));
    QVERIFY_THROWS_EXCEPTION(DbError, change());
    QCOMPARE(totals.state(), before);
    // The lists hold what the database does; a failed post stays pending.
    QCOMPARE(dm1.TbPaymentLnk->RecordCount(), operation == "payment link added" ? 0 : 1);
    QCOMPARE(dm1.TbTaxBlankLnk->RecordCount(), 1);
    QVERIFY(dm1.QbAgreement->Locate(QStringLiteral("ID_Agreement"), p.agreement));
    QCOMPARE(dm1.QbAgreement->FieldByName(QStringLiteral("Payment_Sum")).AsFloat(), 3090.0);
    QCOMPARE(dm1.QbTaxBlank->FieldByName(QStringLiteral("Summ")).AsFloat(), 1500.0);

    TestSupport::allowWrites(*f.db, refused);
    change();
    QCOMPARE(totals.state(), after);
    QVERIFY(totals.consistent());
}

void TestJournal::linksChangedOnTwoWorkstationsKeepTheirTotals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("payment link deleted") << "payment link deleted";
    QTest::newRow("tax link deleted") << "tax link deleted";
    QTest::newRow("tax link added") << "tax link added";
}

// Links of one agreement and one tax invoice changed on two workstations at
// once: right after this workstation's change, another one links a new
// payment order of 900 to both and writes their totals from the links, in a
// transaction it holds open while this workstation goes on. Each total ends
// as the sum of its links: no workstation writes one it read before the
// other's change.
void TestJournal::linksChangedOnTwoWorkstationsKeepTheirTotals()
{
    QFETCH(QString, operation);
    JournalFixture f;
    const LinkedPayments p(f);
    TDM1& dm1 = *f.dm1;
    LinkTotals totals{f, p.agreement, p.invoice};
    const int agreement = p.agreement, invoice = p.invoice;
    const auto otherWorkstation = [agreement, invoice](Connection& c) {
        const QVariant order =
            c.insertReturningKey(QStringLiteral("INSERT INTO AgrPay (Summ) VALUES (900)"), {},
                                 QStringLiteral("ID_AgrPay"));
        c.exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {order, agreement});
        c.exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrPay, ID_AgrTax) VALUES (?, ?)"),
               {order, invoice});
        c.exec(QStringLiteral("UPDATE Agreement SET Payment_Sum = (SELECT SUM(P.Summ) FROM AgrPay "
                              "P, AgrPayLnk L WHERE L.ID_Agreement = ? AND P.ID_AgrPay = "
                              "L.ID_AgrPay) WHERE ID_Agreement = ?"),
               {agreement, agreement});
        const double invoiced = c.scalar(QStringLiteral("SELECT SUM(P.Summ) FROM AgrPay P, "
                                                        "AgrTaxLnk L WHERE L.ID_AgrTax = ? AND "
                                                        "P.ID_AgrPay = L.ID_AgrPay"),
                                         {invoice})
                                    .toDouble();
        c.exec(QStringLiteral("UPDATE AgrTax SET Summ = ?, PDV = ? WHERE ID_AgrTax = ?"),
               {invoiced, TDM1::TaxInvoiceVat(invoiced), invoice});
    };
    std::optional<TestSupport::HeldTransaction> other;
    // Right after this workstation's change reaches the database.
    Dataset& changed =
        operation.startsWith(QLatin1String("payment")) ? *dm1.TbPaymentLnk : *dm1.TbTaxBlankLnk;
    const Dataset::Handler after =
        operation.endsWith(QLatin1String("deleted")) ? changed.AfterDelete : changed.AfterPost;
    const Dataset::Handler interleaved = [&](Dataset& d) {
        other.emplace(f.params, otherWorkstation);
        QVERIFY(other->waitInside());
        if (after)
            after(d);
    };
    (operation.endsWith(QLatin1String("deleted")) ? changed.AfterDelete : changed.AfterPost) =
        interleaved;
    if (operation == "tax link added") {
        changed.Append();
        changed.FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.second);
        changed.Post();
    } else {
        changed.Delete();
    }
    QVERIFY(other);
    QCOMPARE(other->finish(), QString());
    QVERIFY2(totals.consistent(), qPrintable(totals.state()));
    const QString expected = operation == "payment link deleted" ? "2 2 paid 2400 / 2400 2400 400"
                             : operation == "tax link deleted"   ? "3 1 paid 3990 / 3990 900 150"
                                                                 : "3 3 paid 3990 / 3990 3990 665";
    QCOMPARE(totals.state(), expected);
}

void TestJournal::deletingPaymentClearsAgreements()
{
    JournalFixture f;
    for (int i = 0; i < 2; ++i)
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, fPay) VALUES (?, "
                                  "100, 1)"),
                   {QString::number(i)});
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(100);
    dm1.QbPayment->FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("17"));
    dm1.QbPayment->Post();
    for (dm1.QbAgreement->First(); !dm1.QbAgreement->Eof(); dm1.QbAgreement->Next()) {
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement"))
            .setValue(dm1.QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).Value());
        dm1.TbPaymentLnk->Post();
    }
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Payment_Sum = 100")), 2);
    const int payment = dm1.QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).AsInteger();
    const qsizetype before = f.events().size();
    dm1.QbPayment->Delete();
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 0);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Payment_Sum IS NULL AND Payment_Date IS NULL "
                                    "AND Termin_Date IS NULL AND fPay = 1")),
             2);
    // The payment order's row comes before the changes its links make.
    const QStringList logged = f.events().mid(before);
    QCOMPARE(logged.first(), QStringLiteral("agrpay 3 %1 17 | %2")
                                 .arg(payment)
                                 .arg(QDate::currentDate().toString("dd.MM.yyyy")));
    QCOMPARE(logged.size(), 3);
}

void TestJournal::taxInvoiceNumbers()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    const int person = f.addPerson(QStringLiteral("Бухгалтер"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, Reg_People) VALUES "
                              "('1', ?, ?)"),
               {firm, person});
    f.start();
    TDM1& dm1 = *f.dm1;
    Dataset& invoices = *dm1.QbTaxBlank;
    invoices.Append();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("1"));
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_People")).AsInteger(), person);
    invoices.FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("0099"));
    invoices.Post();
    invoices.Append();
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    invoices.FieldByName(QStringLiteral("Number")).Clear();
    invoices.Post();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("0100"));
    invoices.Append();
    invoices.FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("7"));
    invoices.Post();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("7"));
}

void TestJournal::taxInvoiceWithoutPredecessorFails()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('')"));
    f.start();
    Dataset& invoices = *f.dm1->QbTaxBlank;
    invoices.Append();
    invoices.FieldByName(QStringLiteral("Number")).Clear();
    QVERIFY_THROWS_EXCEPTION(ConversionError, invoices.Post());
    QCOMPARE(invoices.State(), DatasetState::Insert);
    invoices.Cancel();
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 1);
}

void TestJournal::linkDisplayFields_data()
{
    QTest::addColumn<bool>("linkedAfterStart");
    QTest::newRow("linked before the start") << false;
    QTest::newRow("linked after the start") << true;
}

// A link shows its agreement's and payment order's fields; the agreements'
// cursor, not read at start, is read on the link's first calculation.
void TestJournal::linkDisplayFields()
{
    QFETCH(bool, linkedAfterStart);
    JournalFixture f;
    const int agreement = f.insert(
        QStringLiteral("INSERT INTO Agreement (Score_Num, Cust_Name, Sum_Full, Sum_Real) VALUES "
                       "('S-5', 'Петренко', 900, 700)"),
        {}, QStringLiteral("ID_Agreement"));
    const int payment =
        f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, Firm_Name, "
                                "ID_TypeOrder, fDelete) VALUES ('П-3', 250, 'Банк', "
                                "1, 1)"),
                 {}, QStringLiteral("ID_AgrPay"));
    const auto link = [&] {
        f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                   {payment, agreement});
    };
    if (!linkedAfterStart)
        link();
    const int invoice = f.insert(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('T-1')"), {},
                                 QStringLiteral("ID_AgrTax"));
    f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
               {invoice, payment});
    f.start();
    TDM1& dm1 = *f.dm1;
    if (linkedAfterStart) {
        link();
        dm1.QbPayment->Refresh();
        dm1.TtPaymentLnk->Refresh();
    }
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    QCOMPARE(field(*dm1.QbPayment, QStringLiteral("TypeOrder")), QStringLiteral("видатковий"));
    QCOMPARE(field(*dm1.TbPaymentLnk, QStringLiteral("Score_num")), QStringLiteral("S-5"));
    QCOMPARE(field(*dm1.TbPaymentLnk, QStringLiteral("Cust_Name")), QStringLiteral("Петренко"));
    QCOMPARE(dm1.TbPaymentLnk->FieldByName(QStringLiteral("Summ")).AsFloat(), 700.0);
    // The tax invoice's link shows its payment order, soft-deleted as it is.
    QCOMPARE(field(*dm1.TbTaxBlankLnk, QStringLiteral("Number")), QStringLiteral("П-3"));
    QCOMPARE(field(*dm1.TbTaxBlankLnk, QStringLiteral("Firm_Name")), QStringLiteral("Банк"));
    QCOMPARE(field(*dm1.TtPaymentLnk, QStringLiteral("Cust_Name")), QStringLiteral("Петренко"));
    QCOMPARE(dm1.TtPaymentLnk->FieldByName(QStringLiteral("Summ")).AsFloat(), 900.0);
    dm1.TaPayment->Open();
    QCOMPARE(field(*dm1.TaPayment, QStringLiteral("TypeOrder")), QStringLiteral("приймання"));
}

// --- audit -----------------------------------------------------------------------------------

void TestJournal::agreementAudit_data()
{
    QTest::addColumn<QString>("changedField");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QString>("logged");
    QTest::newRow("nothing changed") << QString() << QString() << QString();
    QTest::newRow("print mark only") << "Flag"
                                     << "*" << QString();
    QTest::newRow("note") << "Note"
                          << "новий текст"
                          << "125 | 05.03.2008 | Петренко І. П.";
}

void TestJournal::agreementAudit()
{
    QFETCH(QString, changedField);
    QFETCH(QString, newValue);
    QFETCH(QString, logged);
    JournalFixture f;
    const int key = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, "
                                            "Cust_Name) VALUES ('125', ?, 'Петренко І. П.')"),
                             {QDateTime(QDate(2008, 3, 5), {})}, QStringLiteral("ID_Agreement"));
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Edit();
    if (!changedField.isEmpty())
        list.FieldByName(changedField).setAsString(newValue);
    list.Post();
    const QStringList expected =
        logged.isEmpty() ? QStringList()
                         : QStringList{QStringLiteral("agreement 2 %1 %2").arg(key).arg(logged)};
    QCOMPARE(f.events(), expected);
}

void TestJournal::auditCommitsWithTheRow_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("new agreement") << "new agreement";
    QTest::newRow("edited agreement") << "edited agreement";
    QTest::newRow("new payment") << "new payment";
    QTest::newRow("payment link") << "payment link";
}

// The change-log row is written in the row's own transaction: when the log
// cannot be written the row is not either, and the form keeps its values.
void TestJournal::auditCommitsWithTheRow()
{
    QFETCH(QString, operation);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES ('7', 300)"),
                 {}, QStringLiteral("ID_Agreement"));
    if (operation == "payment link")
        f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, Summ) VALUES ('1', 100)"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // What the database holds of every table the operations write.
    const auto snapshot = [&] {
        return QStringList{
            QString::number(f.count(QStringLiteral("Agreement"))),
            QString::number(f.count(QStringLiteral("AgrPay"))),
            QString::number(f.count(QStringLiteral("AgrPayLnk"))),
            f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE ID_Agreement = ?"),
                    {agreement})
                .toString(),
            f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"),
                    {agreement})
                .toString()};
    };
    const QStringList before = snapshot();
    Dataset* written = operation == "payment link"  ? dm1.TbPaymentLnk
                       : operation == "new payment" ? dm1.QbPayment
                                                    : dm1.QbAgreement;
    if (operation == "edited agreement")
        written->Edit();
    else
        written->Append();
    if (operation == "payment link")
        written->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    else
        written
            ->FieldByName(operation == "new payment" ? QStringLiteral("Number")
                                                     : QStringLiteral("Score_Num"))
            .setAsString(QStringLiteral("8"));
    const DatasetState pending = written->State();

    f.dm2->TbEventEdit->Close(); // the log refuses every row
    QVERIFY_THROWS_EXCEPTION(DbError, written->Post());
    QCOMPARE(written->State(), pending);
    QCOMPARE(snapshot(), before);
    if (written != dm1.QbAgreement) // the link's edit of its agreement is cancelled
        QCOMPARE(dm1.QbAgreement->State(), DatasetState::Browse);
    QVERIFY(f.events().isEmpty());

    f.dm2->TbEventEdit->Open();
    written->Post();
    QVERIFY(snapshot() != before);
    const QStringList events = f.events();
    QCOMPARE(events.size(), 1);
    const bool agreementRow = operation.endsWith(QLatin1String("agreement"));
    const int key = written
                        ->FieldByName(agreementRow                 ? QStringLiteral("ID_Agreement")
                                      : operation == "new payment" ? QStringLiteral("ID_AgrPay")
                                                                   : QStringLiteral("ID_Agreement"))
                        .AsInteger();
    const QString tag =
        operation == "new payment" ? QStringLiteral("agrpay") : QStringLiteral("agreement");
    const int kind = operation == "new agreement" || operation == "new payment" ? 1 : 2;
    QVERIFY2(events.first().startsWith(QStringLiteral("%1 %2 %3 ").arg(tag).arg(kind).arg(key)),
             qPrintable(events.first()));
}

void TestJournal::paymentStampOnlyWritesNothing()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number) VALUES ('1')"));
    f.start();
    f.dm1->QbPayment->Edit();
    f.dm1->QbPayment->Post();
    QVERIFY(f.events().isEmpty());
}

// The main window logs soft deletions and restorations itself, with the tag
// of the page.
void TestJournal::softDeleteAndRestoreRows()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name) VALUES ('T-9', 'ТОВ Лан')"));
    f.start();
    TDM1& dm1 = *f.dm1;
    const int key = dm1.QbTaxBlank->FieldByName(QStringLiteral("ID_AgrTax")).AsInteger();
    dm1.WriteEventEdit(QStringLiteral("agrtax"), 3);
    dm1.WriteEventEdit(QStringLiteral("agrtax"), 5);
    dm1.WriteEventEdit(QStringLiteral("other"), 5);
    dm1.WriteEventEdit(QStringLiteral("other"), 2);
    QCOMPARE(f.events(), (QStringList{QStringLiteral("agrtax 3 %1 T-9 | ТОВ Лан").arg(key),
                                      QStringLiteral("agrtax 5 %1 T-9 | ТОВ Лан").arg(key),
                                      QStringLiteral("other 5")}));
    QCOMPARE(f.value(QStringLiteral("SELECT MIN(ID_EventUser) FROM EventEdit")).toInt(),
             f.dm2->RunId);
}

// The print mark's tag keeps no values to compare: a change under it logs
// nothing, a print logs its row.
void TestJournal::printTagChangeWritesNothing()
{
    JournalFixture f;
    f.addAgreement(QStringLiteral("P-7"), 1);
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbAgreement->Edit();
    dm1.QbAgreement->Cancel();
    dm1.WriteEventEdit(QStringLiteral("score"), 2);
    QVERIFY(f.events().isEmpty());
    dm1.WriteEventEdit(QStringLiteral("score"), 4, QStringLiteral("Рахунок.fr3"));
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().startsWith(QStringLiteral("score 4 ")));
}

// Printed while the agreement editor holds a changed score number: the
// mark reaches the row by its own cursor and the record takes it in; the
// change stays the editor's, unsaved and unlogged.
void TestJournal::printMarkLeavesTheRecordBeingEdited()
{
    JournalFixture f;
    const int id = f.addAgreement(QStringLiteral("P-7"), 1);
    f.start();
    TDM1& dm1 = *f.dm1;
    Dataset& list = *dm1.QbAgreement;
    list.Edit();
    list.FieldByName(QStringLiteral("Score_Num")).setAsString(QStringLiteral("P-8"));
    dm1.MarkAgreementPrinted(QStringLiteral("Рахунок.fr3"));
    QCOMPARE(list.State(), DatasetState::Edit);
    QCOMPARE(list.FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("P-8"));
    QCOMPARE(list.FieldByName(QStringLiteral("Flag")).AsString(), TDM1::PrintMark());
    QCOMPARE(f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE ID_Agreement = ?"), {id})
                 .toString(),
             QStringLiteral("P-7"));
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"), {id})
                 .toString(),
             TDM1::PrintMark());
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().startsWith(QStringLiteral("score 4 %1 ").arg(id)));
    list.Cancel();
    QCOMPARE(list.FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("P-7"));
    QCOMPARE(list.FieldByName(QStringLiteral("Flag")).AsString(), TDM1::PrintMark());
}

void TestJournal::longNoteIsCut()
{
    JournalFixture f;
    f.start();
    const QString name(300, QChar(u'Ж'));
    postAgreement(*f.dm1, {{"Score_Num", "L-1"}, {"Cust_Name", name.left(250)}});
    const QString note = f.value(QStringLiteral("SELECT Note FROM EventEdit")).toString();
    QCOMPARE(note.size(), 200);
    QVERIFY(note.startsWith(QStringLiteral("L-1 | ")));
}

// Both task lists log their rows under their own tags; they share the kept values.
void TestJournal::taskAudit()
{
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Коваль"));
    f.start();
    TDM1& dm1 = *f.dm1;
    postAgreement(dm1, {{"Score_Num", "T-1"}});
    Dataset& tasks = *dm1.TbAgrTask;
    tasks.Append();
    tasks.FieldByName(QStringLiteral("NamePeople")).setAsString(QStringLiteral("Коваль"));
    tasks.FieldByName(QStringLiteral("NameTypeTask")).setAsString(QStringLiteral("Зйомка"));
    tasks.FieldByName(QStringLiteral("ID_People")).setAsInteger(person);
    tasks.Post();
    const int key = tasks.FieldByName(QStringLiteral("ID_AgrTask")).AsInteger();
    tasks.Edit();
    tasks.FieldByName(QStringLiteral("NameTypeTask")).setAsString(QStringLiteral("Винесення"));
    tasks.Post();
    dm1.QbTaskUser->Refresh();
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), person));
    Dataset& ofEmployee = *dm1.QsAgrTask;
    QCOMPARE(ofEmployee.RecordCount(), 1);
    ofEmployee.Edit();
    ofEmployee.Post();
    ofEmployee.Edit();
    ofEmployee.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("терміново"));
    ofEmployee.Post();
    tasks.Refresh();
    tasks.Delete();
    const QStringList logged = f.events().mid(1);
    QCOMPARE(logged, (QStringList{QStringLiteral("agrtask 1 %1 Коваль | Зйомка").arg(key),
                                  QStringLiteral("agrtask 2 %1 Коваль | Винесення").arg(key),
                                  QStringLiteral("agrtask_sql 2 %1 Коваль | Винесення").arg(key),
                                  QStringLiteral("agrtask 3 %1 Коваль | Винесення").arg(key)}));
}

// --- services -----------------------------------------------------------------------------------

void TestJournal::findOrAddPeople_data()
{
    QTest::addColumn<QStringList>("arguments"); // tax, code, family, serial, number
    QTest::addColumn<QString>("found");         // family of the person found; "" appends; "0" none
    QTest::newRow("tax code") << QStringList{"1234567890", "", "Інший", "", ""} << "Податковий";
    QTest::newRow("9-character tax code skipped")
        << QStringList{"123456789", "", "", "", ""} << "0";
    QTest::newRow("passport, any letter case")
        << QStringList{"", "", "Інший", "ab", "123456"} << "Паспортний Латиниця";
    QTest::newRow("code and family")
        << QStringList{"", "3200000000", "однофамілець", "", ""} << "Однофамілець";
    QTest::newRow("family only") << QStringList{"", "", "  Дем'ян  ", "", ""} << "Дем'ян";
    QTest::newRow("empty family") << QStringList{"", "", "", "", ""} << "0";
    QTest::newRow("new person") << QStringList{"", "", "Новенький", "", ""} << "";
    // A tax number not found is a new person, whoever bears the name; a passport still finds.
    QTest::newRow("tax code not found, namesake")
        << QStringList{"2222222222", "", "Дем'ян", "", ""} << "";
    QTest::newRow("tax code not found, code and family")
        << QStringList{"2222222222", "3200000000", "Однофамілець", "", ""} << "";
    QTest::newRow("tax code not found, passport")
        << QStringList{"2222222222", "", "Інший", "АБ", "123456"} << "Паспортний";
}

void TestJournal::findOrAddPeople()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES ('Податковий', "
                              "'1234567890')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES "
                              "('Паспортний', 'АБ', '123456')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES "
                              "('Паспортний Латиниця', 'AB', '123456')"));
    f.db->exec(QStringLiteral("INSERT INTO People (Family, ID_Kuatu) VALUES ('Однофамілець', "
                              "'9999999999'), ('Однофамілець', '3200000000'), ('Дем''ян', NULL)"));
    f.start();
    const int before = f.count(QStringLiteral("People"));
    const int id = f.dm1->FindOrAddPeople(arguments[0], arguments[1], arguments[2], "вул. Шевченка",
                                          arguments[3], arguments[4], "", "", 1);
    if (found == QLatin1String("0")) {
        QCOMPARE(id, 0);
        QCOMPARE(f.count(QStringLiteral("People")), before);
        return;
    }
    QVERIFY(id > 0);
    if (found.isEmpty()) {
        QCOMPARE(f.count(QStringLiteral("People")), before + 1);
        QCOMPARE(f.value(QStringLiteral("SELECT Family2 FROM People WHERE ID_People = ?"), {id})
                     .toString(),
                 NamesToDative(arguments[2]));
        QCOMPARE(id, f.value(QStringLiteral("SELECT MAX(ID_People) FROM People")).toInt());
        return;
    }
    QCOMPARE(f.count(QStringLiteral("People")), before);
    QCOMPARE(
        f.value(QStringLiteral("SELECT Family FROM People WHERE ID_People = ?"), {id}).toString(),
        found);
    if (arguments[1] == QLatin1String("3200000000"))
        QCOMPARE(f.value(QStringLiteral("SELECT ID_Kuatu FROM People WHERE ID_People = ?"), {id})
                     .toString(),
                 arguments[1]);
}

void TestJournal::findOrAddFirm_data()
{
    QTest::addColumn<QStringList>("arguments"); // firm code, code, name
    QTest::addColumn<QString>("found");
    QTest::newRow("firm code") << QStringList{"12345678", "", "Інша"} << "Кодова";
    QTest::newRow("7-character code skipped") << QStringList{"1234567", "", "Нова фірма"} << "";
    QTest::newRow("code and name") << QStringList{"", "3200000000", "тезка"} << "Тезка";
    QTest::newRow("short name") << QStringList{"", "", "Коротка"} << "Довга назва";
    QTest::newRow("empty name") << QStringList{"", "", ""} << "0";
    QTest::newRow("long name") << QStringList{"", "", QString(150, QChar(u'Ф'))} << "";
    // A firm code not found is a new firm, whatever its name.
    QTest::newRow("firm code not found, namesake") << QStringList{"87654321", "", "Кодова"} << "";
    QTest::newRow("firm code not found, code and name")
        << QStringList{"87654321", "3200000000", "Тезка"} << "";
}

void TestJournal::findOrAddFirm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code) VALUES ('Кодова', "
                              "'12345678')"));
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Kuatu) VALUES ('Тезка', "
                              "'1111111111'), ('Тезка', '3200000000')"));
    f.db->exec(QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small) VALUES ('Довга назва', "
                              "'Коротка')"));
    f.start();
    const int before = f.count(QStringLiteral("Firm"));
    const int id = f.dm1->FindOrAddFirm(arguments[0], arguments[1], arguments[2], "", "");
    if (found == QLatin1String("0")) {
        QCOMPARE(id, 0);
        QCOMPARE(f.count(QStringLiteral("Firm")), before);
        return;
    }
    QVERIFY(id > 0);
    if (found.isEmpty()) {
        QCOMPARE(f.count(QStringLiteral("Firm")), before + 1);
        QCOMPARE(
            f.value(QStringLiteral("SELECT Name_Who FROM Firm WHERE ID_Firm = ?"), {id}).toString(),
            arguments[2]);
        QCOMPARE(f.value(QStringLiteral("SELECT Name_Small FROM Firm WHERE ID_Firm = ?"), {id})
                     .toString(),
                 arguments[2].left(100));
        return;
    }
    QCOMPARE(
        f.value(QStringLiteral("SELECT Name_Who FROM Firm WHERE ID_Firm = ?"), {id}).toString(),
        found);
}

void TestJournal::seekLike_data()
{
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("apostrophe") << "Family"
                                << "Дем'ян" << QStringList{"Дем'ян"};
    QTest::newRow("other letter case") << "family"
                                       << " ДЕМ'ЯН " << QStringList{"Дем'ян"};
    QTest::newRow("percent is a character") << "Family"
                                            << "Пет%" << QStringList{};
    QTest::newRow("percent") << "Family"
                             << "100%" << QStringList{"100%"};
    QTest::newRow("underscore") << "Family"
                                << "a_b" << QStringList{"a_b"};
    QTest::newRow("path") << "Family"
                          << "C:\\Data" << QStringList{"C:\\Data"};
    QTest::newRow("trailing backslash") << "Family"
                                        << "C:\\Data\\" << QStringList{"C:\\Data\\"};
    QTest::newRow("backslash alone") << "Family"
                                     << "\\" << QStringList{};
    QTest::newRow("quote stays a value") << "Family"
                                         << "' Or 1=1 --" << QStringList{};
}

// Typed text finds the rows equal to it, whatever characters it holds, on
// both engines.
void TestJournal::seekLike()
{
    QFETCH(QString, columnName);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    JournalFixture f;
    for (const char* family : {"Дем'ян", "Петренко", "Петрук", "100%", "1000", "a_b", "axb",
                               "C:\\Data", "C:\\Data\\", "C:Data"}) {
        f.addPerson(QString::fromUtf8(family));
        f.addFirm(QString::fromUtf8(family));
    }
    f.start();
    QCOMPARE(f.dm1->SeekPeopleLike(columnName, value), !found.isEmpty());
    QCOMPARE(column(*f.dm1->QsPeople, QStringLiteral("Family")), found);
    QCOMPARE(f.dm1->SeekFirmLike(QStringLiteral("Name_Who"), value), !found.isEmpty());
    QCOMPARE(column(*f.dm1->QsFirm, QStringLiteral("Name_Who")), found);
    QVERIFY_THROWS_EXCEPTION(DbError,
                             f.dm1->SeekPeopleLike(QStringLiteral("1=1 Or Family"), value));
}

void TestJournal::treeBranchIds_data()
{
    QTest::addColumn<QString>("tree"); // "key:parent" pairs
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<int>("agreements");
    const QString tree = QStringLiteral("5:0 7:5 9:5 11:7 12:0");
    QTest::newRow("branch") << tree << 5 << "5, 7, 9, 11" << 3;
    QTest::newRow("leaf") << tree << 11 << "11" << 1;
    QTest::newRow("whole tree") << tree << 0 << "0, 5, 12, 7, 9, 11" << 4;
    QTest::newRow("cycle") << QStringLiteral("5:9 7:5 9:7") << 5 << "5, 7, 9" << 2;
}

void TestJournal::treeBranchIds()
{
    QFETCH(QString, tree);
    QFETCH(int, top);
    QFETCH(QString, branch);
    QFETCH(int, agreements);
    JournalFixture f;
    for (const QString& pair : tree.split(u' '))
        f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_AgrTree, ID_Primary, Name) VALUES (?, "
                                  "?, 'к')"),
                   {pair.section(u':', 0, 0).toInt(), pair.section(u':', 1).toInt()});
    for (int category : {5, 11, 12, 9})
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree, fDelete) VALUES "
                                  "('a', ?, 1)"),
                   {category});
    f.start();
    QCOMPARE(f.dm1->TreeBranchIds(top), branch);
    QCOMPARE(f.dm1->TreeAgreementCount(top), agreements);
}

void TestJournal::detailRules()
{
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Виконроб"));
    f.start();
    TDM1& dm1 = *f.dm1;
    postAgreement(dm1, {{"Reg_People", person}});
    // Plan stages 1, 2 and 5: the next is 6.
    for (int number : {1, 2, 5}) {
        dm1.TbAgrPlan->Append();
        dm1.TbAgrPlan->FieldByName(QStringLiteral("Number")).setAsInteger(number);
        dm1.TbAgrPlan->Post();
    }
    dm1.TbAgrPlan->Append();
    QCOMPARE(dm1.TbAgrPlan->FieldByName(QStringLiteral("Number")).AsInteger(), 6);
    dm1.TbAgrPlan->Cancel();
    // Work progress: the agreement's staff member first, then the current row's.
    dm1.TbAgrService->Append();
    QCOMPARE(dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).AsInteger(), person);
    dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).setAsInteger(person + 100);
    dm1.TbAgrService->Post();
    dm1.TbAgrService->Append();
    QCOMPARE(dm1.TbAgrService->FieldByName(QStringLiteral("ID_People")).AsInteger(), person + 100);
    dm1.TbAgrService->Cancel();
    // Template lines are numbered over the whole table.
    for (const char* name : {"Перший", "Другий"}) {
        dm1.QbListDoc->Append();
        dm1.QbListDoc->FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
        dm1.QbListDoc->Post();
        dm1.TbListDocLnk->Append();
        dm1.TbListDocLnk->FieldByName(QStringLiteral("ID_TypeBlank")).setAsInteger(1);
        dm1.TbListDocLnk->FieldByName(QStringLiteral("NameBlank")).setAsString(QStringLiteral("б"));
        dm1.TbListDocLnk->Post();
    }
    QCOMPARE(f.value(QStringLiteral("SELECT MAX(Number) FROM ListDocLnk")).toInt(), 2);
    QVERIFY(dm1.TbAgrPlan->FieldByName(QStringLiteral("Created")).AsDateTime().isValid());
}

void TestJournal::customerDefaults_data()
{
    QTest::addColumn<int>("customerKind");
    QTest::addColumn<int>("ownerKind");
    QTest::addColumn<QString>("holder");
    QTest::newRow("person") << 1 << 1 << "Петренко";
    QTest::newRow("firm") << 3 << 4 << "ТОВ Замовник";
}

// A right holder and a visit take the agreement's customer: the person, or
// the firm and its first member of staff.
void TestJournal::customerDefaults()
{
    QFETCH(int, customerKind);
    QFETCH(int, ownerKind);
    QFETCH(QString, holder);
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Петренко"));
    const int firm = f.addFirm(QStringLiteral("ТОВ Замовник"));
    const int staff = f.addPerson(QStringLiteral("Директор"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
               {firm, staff, QDateTime(QDate(2020, 1, 1), {})});
    const int executor = f.addPerson(QStringLiteral("Виконавець"));
    f.start();
    TDM1& dm1 = *f.dm1;
    postAgreement(dm1, {{"Cust_TypeUser", customerKind},
                        {"Cust_People", person},
                        {"Cust_Firm", firm},
                        {"Reg_People", executor},
                        {"Cust_Name", "замовник"}});
    dm1.TbAgrUser->Append();
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_TypeOwner")).AsInteger(), ownerKind);
    QCOMPARE(field(*dm1.TbAgrUser, QStringLiteral("NameUser")), holder);
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_People")).AsInteger(),
             customerKind < 3 ? person : 0);
    QCOMPARE(dm1.TbAgrUser->FieldByName(QStringLiteral("ID_Firm")).AsInteger(),
             customerKind > 2 ? firm : 0);
    dm1.TbAgrUser->Cancel();
    dm1.TbAgrVisit->Append();
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("Reg_People")).AsInteger(), executor);
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("Cust_People")).AsInteger(),
             customerKind > 2 ? staff : person);
    QCOMPARE(dm1.TbAgrVisit->FieldByName(QStringLiteral("DateInput")).AsDateTime().date(),
             QDate::currentDate());
    dm1.TbAgrVisit->Cancel();
}

void TestJournal::firmDeleteCascades()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Закрита"));
    const int person = f.addPerson(QStringLiteral("Працівник"));
    f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
               {firm, person});
    f.db->exec(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) VALUES (?, "
                              "1, '26000')"),
               {firm});
    f.start();
    QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), firm));
    QCOMPARE(f.dm1->TbWorking->RecordCount(), 1);
    f.dm1->QbFirm->Delete();
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
    QCOMPARE(f.count(QStringLiteral("Working")), 0);
    QCOMPARE(f.count(QStringLiteral("BankScore")), 0);
}

// A firm's staff by hiring date, one hired on no known date: that one comes
// first on both engines, so the default official the office picker and the
// decision editor take from the first row is the same everywhere.
void TestJournal::staffListedByHiringDateEmptyFirst()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Бюро"));
    const QList<std::pair<QString, QVariant>> staff = {
        {QStringLiteral("Пізній"), QDateTime(QDate(2020, 3, 1), QTime())},
        {QStringLiteral("Без дати"), QVariant()},
        {QStringLiteral("Ранній"), QDateTime(QDate(2019, 1, 1), QTime())}};
    for (const auto& [family, hired] : staff)
        f.db->exec(
            QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, DateIn) VALUES (?, ?, ?)"),
            {firm, f.addPerson(family), hired});
    f.start();
    QVERIFY(f.dm1->QbFirm->Locate(QStringLiteral("ID_Firm"), firm));
    QStringList order;
    for (f.dm1->TbWorking->First(); !f.dm1->TbWorking->Eof(); f.dm1->TbWorking->Next())
        order.append(f.dm1->TbWorking->FieldByName(QStringLiteral("People")).AsString());
    QCOMPARE(order, QStringList({"Без дати", "Ранній", "Пізній"}));
}

// --- report access ----------------------------------------------------------------------------

void TestJournal::reportPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    QTest::newRow("module and name") << "DM1.QbAgreement" << 2;
    QTest::newRow("lower case") << "dm1.qbagreement" << 2;
    QTest::newRow("no dot") << "dm1qbagreement" << 0;
    QTest::newRow("unknown module") << "dm3.QbAgreement" << 0;
    QTest::newRow("reference module") << "dm2.TbAccess" << 1;
    QTest::newRow("catalogue module without it") << "dm4.TbCostSrv" << 0;
}

void TestJournal::reportPaths()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    JournalFixture f;
    f.addAgreement(QStringLiteral("1"), 0);
    f.addAgreement(QStringLiteral("2"), 0);
    f.start();
    QCOMPARE(f.dm1->RecordCount(path), count);
    QCOMPARE(f.dm1->DataMove(path, 3).toBool(), false);
}

void TestJournal::emptyFieldValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("string") << int(FieldType::String) << QVariant(QString());
    QTest::newRow("memo") << int(FieldType::Memo) << QVariant(QString());
    QTest::newRow("boolean") << int(FieldType::Boolean) << QVariant(false);
    QTest::newRow("integer") << int(FieldType::Integer) << QVariant(0);
    QTest::newRow("float") << int(FieldType::Float) << QVariant(0);
    QTest::newRow("date") << int(FieldType::DateTime) << QVariant(0);
    QTest::newRow("identity") << int(FieldType::AutoInc) << QVariant(0);
    QTest::newRow("other") << int(FieldType::Unknown) << QVariant();
}

void TestJournal::emptyFieldValue()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    const QVariant empty = EmptyFieldValue(FieldType(type));
    QCOMPARE(empty.isNull(), value.isNull());
    QCOMPARE(empty.typeId(), value.typeId());
    QCOMPARE(empty, value);
}

void TestJournal::reportOperations()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num) VALUES ('R-1')"));
    f.start();
    TDM1& dm1 = *f.dm1;
    for (int area : {500, 1500, 2500}) {
        dm1.TbAgrObject->Append();
        dm1.TbAgrObject->FieldByName(QStringLiteral("Area")).setAsInteger(area);
        dm1.TbAgrObject->Post();
    }
    const QString plots = QStringLiteral("dm1.TbAgrObject");
    QCOMPARE(dm1.FilterData(plots, QStringLiteral("Area > 1000")), false);
    QCOMPARE(dm1.RecordCount(plots), 2);
    QCOMPARE(dm1.FilterData(plots, QStringLiteral("  ")), false);
    QCOMPARE(dm1.RecordCount(plots), 3);
    // An ADO dataset is not filtered.
    QCOMPARE(dm1.FilterData(QStringLiteral("dm1.QbAgreement"), QStringLiteral("Number > 5")),
             false);
    QCOMPARE(dm1.RecordCount(QStringLiteral("dm1.QbAgreement")), 1);
    // Empty values by type, and a missing field.
    const QString list = QStringLiteral("dm1.QbAgreement");
    QCOMPARE(dm1.GetValue(list, QStringLiteral("Cust_Name")), QVariant(QString()));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("Termin")), QVariant(0));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("fPay")), QVariant(false));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("NoSuchField")), QVariant(false));
    QCOMPARE(dm1.GetValue(list, QStringLiteral("score_num")), QVariant(QStringLiteral("R-1")));
    // Moving and searching.
    QCOMPARE(dm1.DataMove(plots, 6), QVariant(false));
    QCOMPARE(dm1.DataMove(plots, 3), QVariant(true));
    QVERIFY(dm1.LocateData(plots, QStringLiteral("Area"), 1500));
    QCOMPARE(dm1.GetValue(plots, QStringLiteral("Area")).toDouble(), 1500.0);
    QVERIFY(!dm1.LocateData(plots, QStringLiteral("Area"), 7));
    dm1.QuerySQL->Close();
    QVERIFY(dm1.OpenQuerySQL(QStringLiteral("Select * From AgrObject")));
    QCOMPARE(dm1.DataMove(QStringLiteral("dm1.QuerySQL"), 3), QVariant(false));
    QVERIFY(dm1.OpenQuerySQL(QStringLiteral("Select * From AgrObject Where Area < 0")));
    QCOMPARE(dm1.DataMove(QStringLiteral("dm1.QuerySQL"), 3), QVariant(true));
    // Writing runs the agreement's rules: a change-log row.
    const qsizetype logged = f.events().size();
    dm1.SetValue(list, QStringLiteral("Note"), QStringLiteral("з шаблону"));
    QCOMPARE(f.events().size(), logged + 1);
    QVERIFY(f.events().last().startsWith(QStringLiteral("agreement 2")));
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")).toString(),
             QStringLiteral("з шаблону"));
}

VORN_DB_TEST_MAIN(TestJournal)
#include "tst_journal.moc"
