// Statements other programs wrote after "SET DATEFORMAT dmy": only the quoted
// texts that meet a date column are read as dates in that order; invoice
// numbers that look like dates ("12.10.15", "15/06/24", "01.02.03") stay the
// texts they are, in writes, conditions and a list's text. Both engines.
#include "DbFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

using TestSupport::currentEngine;

namespace {

// Invoices with a number of ten characters and the day they were paid, and
// the acts that follow them, numbered alike.
class InvoiceCatalog : public TableListCatalog
{
public:
    InvoiceCatalog()
    {
        m_tables.append({QStringLiteral("Invoice"),
                         {{"ID_Invoice", ColumnType::Integer, 0, true, KeyKind::Identity},
                          {"Number", ColumnType::Varchar, 10, false, KeyKind::None},
                          {"Paid", ColumnType::DateTime, 0, false, KeyKind::None},
                          {"Note", ColumnType::Memo, 0, false, KeyKind::None}},
                         {}});
        m_tables.append({QStringLiteral("Act"),
                         {{"ID_Act", ColumnType::Integer, 0, true, KeyKind::Identity},
                          {"ID_Invoice", ColumnType::Integer, 0, false, KeyKind::None},
                          {"Number", ColumnType::Varchar, 10, false, KeyKind::None},
                          {"Date_Act", ColumnType::DateTime, 0, false, KeyKind::None}},
                         {}});
    }
};

const QString kPrefix = QStringLiteral("SET DATEFORMAT dmy;\r\n");

// 120 invoices paid on 120 days from 1 April 2024; each numbered by its day
// written short ("01.04.24", read as a date after dmy it would be a day),
// and every third with an act of the same number a day later.
struct Invoices
{
    TestSupport::TestDatabase db;
    InvoiceCatalog catalog;

    Invoices()
    {
        Connection& c = db.connection();
        DbFixture::createTables(c, catalog);
        Transaction transaction(c);
        for (int i = 0; i < 120; ++i) {
            const QDate day = QDate(2024, 4, 1).addDays(i);
            const QVariant id = c.insertReturningKey(
                QStringLiteral("INSERT INTO Invoice (Number, Paid) VALUES (?, ?)"),
                {day.toString(QStringLiteral("dd.MM.yy")), day}, QStringLiteral("ID_Invoice"));
            if (i % 3 == 0)
                c.exec(QStringLiteral(
                           "INSERT INTO Act (ID_Invoice, Number, Date_Act) VALUES (?, ?, ?)"),
                       {id, day.toString(QStringLiteral("dd.MM.yy")), day.addDays(1)});
        }
        transaction.commit();
    }
    Connection& connection() { return db.connection(); }
    QVariant value(const QString& sql, const QVariantList& binds = {})
    {
        return connection().scalar(sql, binds);
    }
};

// A list of the invoices over a text as a page writes it.
std::unique_ptr<Dataset> invoiceList(Invoices& f, const QString& text)
{
    auto list = std::make_unique<Dataset>(ComponentKind::AdoDataset);
    list->setObjectName(QStringLiteral("QbInvoice"));
    list->setConnection(&f.connection());
    list->setCommandText(text);
    return list;
}

// The day of a value read back: a date-time, or the ISO text SQLite keeps.
QString dayOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString().left(10);
}

} // namespace

class TestDateOrder : public QObject
{
    Q_OBJECT
private slots:
    void conditionsReadOnlyDatesAsDates_data();
    void conditionsReadOnlyDatesAsDates();
    void writesKeepTextsAndReadDates();
    void prefixAfterACommentOrQuoted_data();
    void prefixAfterACommentOrQuoted();
    void listTextKeepsItsNumbers();
};

void TestDateOrder::conditionsReadOnlyDatesAsDates_data()
{
    QTest::addColumn<QString>("condition"); // after "SELECT Count(*) FROM …"
    QTest::addColumn<int>("count");
    QTest::newRow("a text column, a number like a date")
        << "Invoice WHERE Number = '01.05.24'" << 1;
    QTest::newRow("slashes, compared the other way round")
        << "Invoice WHERE '15/06/24' <> Number" << 120;
    QTest::newRow("a date column") << "Invoice WHERE Paid >= '01.07.2024'" << 29;
    QTest::newRow("a date column on the right") << "Invoice WHERE '01.07.2024' > Paid" << 91;
    QTest::newRow("both in one condition")
        << "Invoice WHERE Number = '01.06.24' AND Paid = '01.06.2024'" << 1;
    QTest::newRow("a day whose number is another day")
        << "Invoice WHERE Number = '02.06.24' AND Paid = '01.06.2024'" << 0;
    QTest::newRow("between") << "Invoice WHERE Paid BETWEEN '01.06.2024' AND '30.06.2024'" << 30;
    QTest::newRow("not between, qualified")
        << "Invoice i WHERE i.Paid NOT BETWEEN '01.06.2024' AND '30.06.2024'" << 90;
    QTest::newRow("in, a date column")
        << "Invoice WHERE Paid IN ('01.06.2024', '02.06.2024', '13.06.2024')" << 3;
    QTest::newRow("in, a text column")
        << "Invoice WHERE Number IN ('01.06.24', '02.06.24', '31.02.08')" << 2;
    QTest::newRow("a text that names no day, in a text column")
        << "Invoice WHERE Number <> '31.02.08'" << 120;
    QTest::newRow("aliases of a join")
        << "Invoice i JOIN Act a ON a.ID_Invoice = i.ID_Invoice WHERE a.Number = '03.06.24' AND "
           "a.Date_Act = '04.06.2024' AND i.Paid < '04.06.2024'"
        << 1;
    QTest::newRow("a column of the sub-select's table")
        << "Invoice WHERE ID_Invoice IN (SELECT ID_Invoice FROM Act WHERE Date_Act > "
           "'01.07.2024' AND Number <> '15/06/24')"
        << 9;
}

// Counted on both engines, through a statement, a list's rows and a
// restricted list: the quoted texts that meet a date column are read as
// days, the others as the texts they are.
void TestDateOrder::conditionsReadOnlyDatesAsDates()
{
    QFETCH(QString, condition);
    QFETCH(int, count);
    Invoices f;
    QCOMPARE(f.value(kPrefix + "SELECT Count(*) FROM " + condition).toInt(), count);
    auto list = invoiceList(f, kPrefix + "SELECT * FROM " + condition);
    list->Open();
    QCOMPARE(list->RecordCount(), count);
    list->Close();
    list->setRowRestriction(QStringLiteral("r.Note IS NULL"));
    list->Open();
    QCOMPARE(list->RecordCount(), count);
}

// Writes store a number as written and a date as the day it names; a date
// given to COALESCE beside a date column reads as a day too.
void TestDateOrder::writesKeepTextsAndReadDates()
{
    Invoices f;
    Connection& c = f.connection();
    QCOMPARE(c.exec(kPrefix + "UPDATE Invoice SET Number = '01.02.03' WHERE Number = '01.05.24'"),
             1);
    QCOMPARE(f.value("SELECT Count(*) FROM Invoice WHERE Number = ?", {"01.02.03"}).toInt(), 1);
    QCOMPARE(c.exec(kPrefix + "UPDATE Invoice SET Paid = '01.02.03', Number = '15/06/24' "
                              "WHERE Number = '01.02.03'"),
             1);
    QCOMPARE(dayOf(f.value("SELECT Paid FROM Invoice WHERE Number = ?", {"15/06/24"})),
             QStringLiteral("2003-02-01"));
    c.exec(kPrefix + "INSERT INTO Invoice (Number, Paid, Note) VALUES ('12.10.15', '12.10.15', "
                     "'12.10.15')");
    c.runScript(kPrefix + "INSERT INTO Invoice (Note, Number, Paid) VALUES ('01.02.03', "
                          "'15/06/24', '15/06/24');\n"
                          "INSERT INTO Invoice (Paid, Number) VALUES ('31.12.2024 23:59', "
                          "'31.12.24')\ngo\n");
    QSqlQuery rows = c.query(
        "SELECT Number, Paid, Note FROM Invoice WHERE ID_Invoice > 120 ORDER BY ID_Invoice");
    QStringList read;
    while (rows.next())
        read.append(rows.value(0).toString() + u'|' + dayOf(rows.value(1)) + u'|' +
                    rows.value(2).toString());
    QCOMPARE(read, QStringList({"12.10.15|2015-10-12|12.10.15", "15/06/24|2024-06-15|01.02.03",
                                "31.12.24|2024-12-31|"}));
    const QVariant key =
        c.insertReturningKey(kPrefix + "INSERT INTO Invoice (Number) VALUES ('01.02.03')", {},
                             QStringLiteral("ID_Invoice"));
    QCOMPARE(f.value("SELECT Number FROM Invoice WHERE ID_Invoice = ?", {key}).toString(),
             QStringLiteral("01.02.03"));
    QCOMPARE(dayOf(f.value(kPrefix + "SELECT Coalesce(Paid, '31.12.2099') FROM Invoice WHERE "
                                     "ID_Invoice = ?",
                           {key})),
             QStringLiteral("2099-12-31"));
    // A text that meets a date and names no day is refused in words; in a
    // text column it is a number like any other.
    try {
        c.exec(kPrefix + "UPDATE Invoice SET Paid = '31.02.08' WHERE ID_Invoice = 1");
        QFAIL("the date should be refused");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains("'31.02.08'") && error.serverText().isEmpty(),
                 qPrintable(error.text()));
    }
    QCOMPARE(c.exec(kPrefix + "UPDATE Invoice SET Number = '31.02.08' WHERE ID_Invoice = 1"), 1);
    QCOMPARE(f.value("SELECT Number FROM Invoice WHERE ID_Invoice = 1").toString(),
             QStringLiteral("31.02.08"));
}

void TestDateOrder::prefixAfterACommentOrQuoted_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("after a line comment") << "-- page\nSET DATEFORMAT dmy; ";
    QTest::newRow("after a block comment") << "/* journal */\r\n  SET DATEFORMAT dmy;\r\n";
    QTest::newRow("the order quoted") << "SET DATEFORMAT 'dmy';\n";
    QTest::newRow("quoted, after comments")
        << "-- page\n/* kept by the page */ set dateformat 'DMY' -- order\n";
}

// The prefix is read after the comments a page begins with, and with its
// order quoted, on every path: a statement, a script, a list's text.
void TestDateOrder::prefixAfterACommentOrQuoted()
{
    QFETCH(QString, prefix);
    Invoices f;
    Connection& c = f.connection();
    const QString condition =
        QStringLiteral("Invoice WHERE Paid >= '01.07.2024' AND Number <> '01.02.03'");
    QCOMPARE(f.value(prefix + "SELECT Count(*) FROM " + condition).toInt(), 29);
    c.runScript(prefix + "UPDATE Invoice SET Note = 'x' WHERE Paid = '01.06.2024'");
    QCOMPARE(f.value("SELECT Count(*) FROM Invoice WHERE Note = 'x'").toInt(), 1);
    QCOMPARE(c.exec(prefix), 0);
    auto list = invoiceList(f, prefix + "SELECT * FROM " + condition);
    list->setRowRestriction(QStringLiteral("r.Note IS NULL"));
    list->Open();
    QCOMPARE(list->RecordCount(), 29);
}

// A list's text as a page writes it finds the invoice by its number, and
// one of the numbers the dates' rows read as its own.
void TestDateOrder::listTextKeepsItsNumbers()
{
    Invoices f;
    auto list = invoiceList(f, kPrefix + "Select * From Invoice Where (1=1) And Number = "
                                         "'15.06.24' Order By Number");
    list->Open();
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(list->FieldByName(QStringLiteral("Paid")).AsDateTime(),
             QDateTime(QDate(2024, 6, 15), QTime(0, 0), Qt::UTC));
    list->Close();
    list->setCommandText(kPrefix + "Select * From Invoice Where Number Like '1_.06.24' "
                                   "And Paid < '15.06.2024' Order By Number");
    list->Open();
    QCOMPARE(DbFixture::column(*list, QStringLiteral("Number")),
             QStringList({"10.06.24", "11.06.24", "12.06.24", "13.06.24", "14.06.24"}));
}

VORN_DB_TEST_MAIN(TestDateOrder)

#include "tst_dateorder.moc"
