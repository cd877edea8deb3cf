/*
 * Tests how datasets follow one another and how they find and filter rows, on a database the
 * fixture prepares. The areas covered are details that follow a master by a link field or by a
 * query parameter, notifications held back while views are held, a row restriction wrapped around
 * a query's text, Locate and Lookup, timestamps read back under several time zones, and filters.
 * LinkFixture seeds three people and their plots. PeopleWithPlots and FirmWithPlots wire a master
 * dataset through a DataSource to a plots dataset. PlotReads counts reads of the plots table, so a
 * test can tell whether a detail read at all. Each test builds its own fixture and opens every
 * master before its details.
 */
#include "DbFixture.h"

#include "platform/db/Transaction.h"
#include "platform/script/ScriptError.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>

using TestSupport::currentEngine;

namespace {

// People 1..3 and plots: two of the first person, one of the third.
struct LinkFixture : DbFixture
{
    // These are the keys addPerson returned for the three people, in the order they were added;
    // detail link values and Locate results are checked against them.
    int ivanenko, koval, demian;
    LinkFixture()
    {
        ivanenko = addPerson("Іваненко", "Петро", 1500.0);
        koval = addPerson("Коваль", "Олена", 800.0);
        // The third person gets a null Area, which the null-value cases of Locate and filter look
        // for.
        demian = addPerson("Дем'ян", "Ілля", QVariant());
        // The first person's plots have areas 600 and 1200, the third person's plot has 20000, and
        // the second person has none. A restriction on Area > 1000 therefore keeps exactly the
        // 1200 and 20000 plots.
        addPlot(ivanenko, "Сад", 600);
        addPlot(ivanenko, "Город", 1200);
        addPlot(demian, "Поле", 20000);
    }
};

// The people in key order and, below the current one, that person's plots.
struct PeopleWithPlots
{
    // How the plots follow their person: by a link field of the plots
    // table, or through a parameter of a query joining the person, said to
    // name the person's key or not.
    enum class Link
    {
        Field,
        DeclaredParameter,
        Parameter
    };
    // This is declared before source so that source(people.get()) sees a constructed dataset.
    // Members are built in declaration order and destroyed in reverse, so plots goes before the
    // source it listens to.
    std::unique_ptr<Dataset> people;
    DataSource source;
    std::unique_ptr<Dataset> plots;
    // For a field link, plotOrder is the plots' order. For the query links it is appended after
    // "o." in ORDER BY, so those callers must pass a single plots column.
    explicit PeopleWithPlots(DbFixture& f, const QString& plotOrder = {}, Link link = Link::Field)
        : people(f.table("People", "ID_People")), source(people.get())
    {
        // A field link: the plots table follows the source's current ID_People, matched on its own
        // ID_People.
        if (link == Link::Field) {
            plots = f.table("AgrObject", plotOrder);
            plots->setMasterSource(&source, "ID_People");
            return;
        }
        // :ID_People takes its value from the source's field of that name once setDataSource is
        // called; the join brings the person's Family into each plot row.
        plots = f.query("SELECT o.*, p.Family FROM AgrObject o, People p WHERE o.ID_People = "
                        ":ID_People AND p.ID_People = o.ID_People ORDER BY o." +
                        plotOrder);
        // Posts of this joined query go to AgrObject, by the key ID_AgrObject.
        plots->setUpdateTable("AgrObject", "ID_AgrObject");
        plots->setDataSource(&source);
        // Only DeclaredParameter says the rows belong to the master's key. Parameter leaves this
        // unsaid, and the data of newMasterRowsDetailsReadOnlyWhenWritten expects that to force a
        // read.
        if (link == Link::DeclaredParameter)
            plots->setRowsNameMasterKeyIn("ID_People");
    }
};

// Firm 100, its number a person's key, open with the plots that follow it
// by the firm's field named (the number, say, as a customer firm's key).
struct FirmWithPlots
{
    std::unique_ptr<Dataset> firms;
    DataSource source;
    std::unique_ptr<Dataset> plots;
    // Firm 100's Number is written before either dataset opens, so plots that follow Number read
    // that person's plots on their first open.
    FirmWithPlots(DbFixture& f, int number, const QString& link)
        : firms(f.table("Firm")), source(firms.get()), plots(f.table("AgrObject", "Address"))
    {
        f.connection().exec("INSERT INTO Firm (ID_Firm, Name_Who, Number) VALUES (?, ?, ?)",
                            {100, "Фірма", number});
        // link names the firm's field or fields matched to the plots' ID_People.
        plots->setMasterSource(&source, link, "ID_People");
        firms->Open();
        plots->Open();
    }
};

// The reads of the plots table made on the connection since this began:
// SQLite counts the statements as they start, PostgreSQL the scans of the
// open transaction (so it must be one).
class PlotReads
{
public:
    // The SQLite hook is installed before the first count, so m_before is 0 there and every
    // matching statement after construction counts. On PostgreSQL, m_before is the transaction's
    // scans so far.
    explicit PlotReads(Connection& c) : m_connection(c)
    {
        if (sqlite3* handle = c.sqliteHandle())
            sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &PlotReads::started, &m_started);
        m_before = scans();
    }
    // Removes the trace hook, which points at m_started, before that member goes away.
    ~PlotReads()
    {
        if (sqlite3* handle = m_connection.sqliteHandle())
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }
    // For example, on PostgreSQL with 4 scans at construction and 5 now, count() gives 1.
    int count() { return scans() - m_before; }

private:
    // The trace callback for each statement start, with context being &m_started. Only a statement
    // that starts with SELECT and names FROM AgrObject is counted, ignoring case.
    static int started(unsigned, void* context, void* statement, void*)
    {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
            sql.contains(QLatin1String("FROM AgrObject"), Qt::CaseInsensitive))
            ++*static_cast<int*>(context);
        return 0;
    }
    int scans()
    {
        // With no SQLite handle the connection is treated as PostgreSQL. The view sums sequential
        // and index scans of the table within the current transaction, under its lower-case stored
        // name.
        if (m_connection.sqliteHandle())
            return m_started;
        return m_connection
            .scalar("SELECT COALESCE(seq_scan, 0) + COALESCE(idx_scan, 0) FROM "
                    "pg_stat_xact_user_tables WHERE relname = 'agrobject'")
            .toInt();
    }
    Connection& m_connection;
    int m_started = 0, m_before = 0;
};

} // namespace

class TestDatasetLinks : public QObject
{
    Q_OBJECT

private slots:
    void detailFollowsMaster();
    void detailLinkByDifferentNames();
    void detailFollowsAFieldLinkedAfterItWasSet();
    void newDetailRowTakesLinkFields();
    void detailPostsBeforeMasterMoves();
    void detailsFollowWhileViewsAreHeld();
    void newMasterRowsDetailsReadOnlyWhenWritten_data();
    void newMasterRowsDetailsReadOnlyWhenWritten();
    void parameterQueryReopensOnMasterScroll();
    void explicitParameterReadableInNewRecord();
    void rowRestrictionOnEveryRead();
    void rowRestrictionText_data();
    void rowRestrictionText();
    void rowRestrictionKeepsTheOrder_data();
    void rowRestrictionKeepsTheOrder();
    void locate_data();
    void locate();
    void locateMovesDetailsAndSeesEdits();
    void lookupAfterColumnsChange();
    void readingAgainBindsFieldsAsTheResultIs();
    void masterPostKeepsTheDetailsRowsAndEdits();
    void locateAfterChanges_data();
    void locateAfterChanges();
    void timestampsReadBackAcrossDaylightSaving_data();
    void timestampsReadBackAcrossDaylightSaving();
    void filter_data();
    void filter();
    void filterTextReadBackAndSwitchedOff();
    void filterParseErrorRaises();
};

void TestDatasetLinks::detailFollowsMaster()
{
    LinkFixture f;
    // Plots are ordered by person and then by address, so the first person's two plots come in
    // address order.
    PeopleWithPlots linked(f, "ID_People;Address");
    // Binds the three public members by reference, in declaration order.
    auto& [people, dsPeople, plots] = linked;
    int scrolls = 0;
    plots->AfterScroll = [&scrolls](Dataset&) { ++scrolls; };
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    // The second person has no plots.
    people->Next();
    QVERIFY(plots->IsEmpty());
    people->Next();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Поле"}));
    // A plot added elsewhere shows after the master's refresh.
    f.addPlot(f.demian, "Ліс", 5);
    people->Refresh();
    QCOMPARE(plots->RecordCount(), 2);
    // The master inserting: no detail rows; after its post the detail re-reads.
    people->Append();
    QVERIFY(plots->IsEmpty());
    people->FieldByName("Family").setValue("Новий");
    people->Post();
    QVERIFY(plots->Active());
    QVERIFY(plots->IsEmpty());
    // The detail's scroll handler ran more than three times over the opens, moves and re-reads
    // above.
    QVERIFY(scrolls > 3);
    people->Close();
    QVERIFY(plots->IsEmpty());
}

void TestDatasetLinks::detailLinkByDifferentNames()
{
    LinkFixture f;
    // A firm whose key happens to equal a person's key: Cust_Firm -> ID_Firm style link.
    FirmWithPlots linked(f, f.ivanenko, "Number");
    QCOMPARE(DbFixture::column(*linked.plots, "Address"), QStringList({"Город", "Сад"}));
    // A link of two master fields to one detail field is refused when it is set.
    QVERIFY_THROWS_EXCEPTION(
        DbError, linked.plots->setMasterSource(&linked.source, "Number;Name_Who", "ID_People"));
    // On a query the same link is accepted when set and refused only when the query opens.
    auto query = f.query("SELECT * FROM AgrObject");
    query->setMasterSource(&linked.source, "Number", "ID_People");
    QVERIFY_THROWS_EXCEPTION(DbError, query->Open());
}

// Whether a detail follows a master's field is kept between values set; a
// link made later is followed from then on.
void TestDatasetLinks::detailFollowsAFieldLinkedAfterItWasSet()
{
    LinkFixture f;
    // Linked by ID_Firm, firm 100 matches no person, so the plots start empty.
    FirmWithPlots linked(f, f.demian, "ID_Firm");
    auto& [firms, dsFirm, plots] = linked;
    QVERIFY(plots->IsEmpty());
    // Number is no link yet: setting it leaves the plots as they are.
    firms->Edit();
    firms->FieldByName("Number").setValue(f.ivanenko);
    QVERIFY(plots->IsEmpty());
    // Cancel puts Number back to the third person's key.
    firms->Cancel();
    plots->setMasterSource(&dsFirm, "Number", "ID_People");
    firms->Edit();
    // With the link in place, the detail re-reads as soon as the field is set, while the firm is
    // still in edit and before any post.
    firms->FieldByName("Number").setValue(f.ivanenko);
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    firms->Cancel();

    // A master's field first bound at a later open is followed as well.
    auto firmList = f.query("SELECT ID_Firm, Name_Who FROM Firm");
    firmList->setUpdateTable("Firm", "ID_Firm");
    DataSource listSource(firmList.get());
    auto listPlots = f.table("AgrObject", "Address");
    listPlots->setMasterSource(&listSource, "Number", "ID_People");
    firmList->Open();
    listPlots->Open();
    firmList->Edit();
    firmList->FieldByName("Name_Who").setValue(QStringLiteral("Інша"));
    firmList->Cancel();
    firmList->Close();
    // Reopened with Number in the result. Firm 100's Number is still the third person's key, so
    // the detail reads that person's one plot.
    firmList->setCommandText("SELECT ID_Firm, Name_Who, Number FROM Firm");
    firmList->Open();
    QCOMPARE(DbFixture::column(*listPlots, "Address"), QStringList({"Поле"}));
    firmList->Edit();
    firmList->FieldByName("Number").setValue(f.ivanenko);
    QCOMPARE(DbFixture::column(*listPlots, "Address"), QStringList({"Город", "Сад"}));
    firmList->Cancel();
}

void TestDatasetLinks::newDetailRowTakesLinkFields()
{
    LinkFixture f;
    PeopleWithPlots linked(f);
    auto& [people, dsPeople, plots] = linked;
    QVariant seenInNewRecord;
    // OnNewRecord already sees the link field filled from the current master, which is the second
    // person after Next; it also sets Area.
    plots->OnNewRecord = [&](Dataset& d) {
        seenInNewRecord = d.FieldByName("ID_People").Value();
        d.FieldByName("Area").setValue(1.0);
    };
    people->Open();
    plots->Open();
    people->Next();
    plots->Append();
    QCOMPARE(seenInNewRecord, QVariant(f.koval));
    plots->FieldByName("Address").setValue("Нова ділянка");
    plots->Post();
    // The posted row carries the master's key into the database.
    QCOMPARE(f.connection()
                 .scalar("SELECT ID_People FROM AgrObject WHERE Address = ?", {"Нова ділянка"})
                 .toInt(),
             f.koval);
    // The second person had no plots, so the new one is the only row.
    QCOMPARE(plots->RecordCount(), 1);
}

void TestDatasetLinks::detailPostsBeforeMasterMoves()
{
    LinkFixture f;
    PeopleWithPlots linked(f, "Address");
    auto& [people, dsPeople, plots] = linked;
    people->Open();
    plots->Open();
    // The master's move posts this pending edit: the database holds the new Area and the detail is
    // back in Browse.
    plots->Edit();
    plots->FieldByName("Area").setValue(999.0);
    people->Next();
    QCOMPARE(f.connection().scalar("SELECT COUNT(*) FROM AgrObject WHERE Area = 999").toInt(), 1);
    QCOMPARE(plots->State(), DatasetState::Browse);
}

// While views are held the details follow their master row by row, but the
// signals views listen to are kept back: each source announces once what it
// kept, at a catch-up and when the last hold ends.
void TestDatasetLinks::detailsFollowWhileViewsAreHeld()
{
    LinkFixture f;
    PeopleWithPlots linked(f, "Address");
    auto& [people, dsPeople, plots] = linked;
    // A source over the plots as well, so their notifications can be counted; query follows people
    // through its :ID_People parameter.
    DataSource dsPlots(plots.get());
    auto query = f.query("Select * From AgrObject Where ID_People = :ID_People");
    query->setDataSource(&dsPeople);
    people->Open();
    plots->Open();
    query->Open();
    using Signals = QList<std::shared_ptr<QSignalSpy>>;
    // The spies are made before the holds, so everything they record comes from the changes below.
    const auto spies = [](DataSource& source) {
        return Signals{std::make_shared<QSignalSpy>(&source, &DataSource::activeChanged),
                       std::make_shared<QSignalSpy>(&source, &DataSource::stateChanged),
                       std::make_shared<QSignalSpy>(&source, &DataSource::dataChanged),
                       std::make_shared<QSignalSpy>(&source, &DataSource::recordChanged),
                       std::make_shared<QSignalSpy>(&source, &DataSource::scrolled)};
    };
    // How often each signal came since last asked: active, state, data, record, scroll.
    const auto counted = [](const Signals& spies) {
        QList<int> counts;
        for (const auto& spy : spies) {
            counts.append(int(spy->count()));
            spy->clear();
        }
        return counts;
    };
    const Signals peopleSeen = spies(dsPeople), plotsSeen = spies(dsPlots);
    // The outer hold is on the heap so it can end at a chosen point with reset(); the scoped inner
    // one ends first.
    auto hold = std::make_unique<ViewsHeld>();
    {
        const ViewsHeld inner;
        // Under the hold, both the field-linked plots and the parameter query re-read at once;
        // only the notifications wait.
        people->Last();
        QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Поле"}));
        QCOMPARE(DbFixture::column(*query, "Address"), QStringList({"Поле"}));
        plots->Edit();
        plots->FieldByName("Area").setValue(30000.0);
        plots->Post();
        people->First();
        QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
        QCOMPARE(DbFixture::column(*query, "Address").size(), 2);
    }
    // The inner hold ended, the outer one goes on: nothing told yet.
    QCOMPARE(counted(peopleSeen), QList<int>({0, 0, 0, 0, 0}));
    QCOMPARE(counted(plotsSeen), QList<int>({0, 0, 0, 0, 0}));
    // In spy order, people report only a scroll, and the plots one each of state, data, record and
    // scroll, however many changes lay behind them.
    ViewsHeld::catchUp();
    QCOMPARE(counted(peopleSeen), QList<int>({0, 0, 0, 0, 1}));
    QCOMPARE(counted(plotsSeen), QList<int>({0, 1, 1, 1, 1}));
    ViewsHeld::catchUp(); // nothing new
    QCOMPARE(counted(plotsSeen), QList<int>({0, 0, 0, 0, 0}));
    // Appending and posting a new master, still under the outer hold, tells nothing yet.
    people->Append();
    QVERIFY(plots->IsEmpty());
    people->FieldByName("Family").setValue("Новий");
    people->Post();
    QVERIFY(plots->IsEmpty());
    QCOMPARE(counted(peopleSeen), QList<int>({0, 0, 0, 0, 0}));
    // Ending the last hold releases what the insert kept: people report state, data and record,
    // and the plots report data and scroll.
    hold.reset();
    QCOMPARE(counted(peopleSeen), QList<int>({0, 1, 1, 1, 0}));
    QCOMPARE(counted(plotsSeen), QList<int>({0, 0, 1, 0, 1}));
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList());
    // Without a hold each change is told at once.
    people->First();
    QCOMPARE(counted(plotsSeen), QList<int>({0, 0, 1, 0, 1}));
    // The edit made under the hold reached the database.
    QCOMPARE(f.connection().scalar("SELECT Area FROM AgrObject WHERE Address = ?", {"Поле"}),
             QVariant(30000.0));
}

void TestDatasetLinks::newMasterRowsDetailsReadOnlyWhenWritten_data()
{
    using Link = PeopleWithPlots::Link;
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("afterWrite"); // run with the new key as the master's row is written
    QTest::addColumn<bool>("givenKey");      // the row's key given by the program, not the database
    QTest::addColumn<bool>("filtered");      // the master's filter leaves the new row out
    QTest::addColumn<QStringList>("plots");
    QTest::addColumn<bool>("read");
    // Inserts one plot under the new master's key, which is bound as the only parameter.
    const QString plotWritten =
        QStringLiteral("INSERT INTO AgrObject (ID_People, Address) VALUES (?, 'Записана')");
    // Every case runs once for the field link and once for the declared parameter.
    for (const auto& [link, linkName] :
         {std::pair{Link::Field, "link field"}, std::pair{Link::DeclaredParameter, "parameter"}}) {
        const auto row = [linkName](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", linkName, name);
        };
        row("nothing written") << link << QString() << false << false << QStringList() << false;
        // A write to another table does not cause a read.
        row("another table written")
            << link << QStringLiteral("UPDATE Firm SET Number = ? WHERE Number < 0") << false
            << false << QStringList() << false;
        row("a plot written") << link << plotWritten << false << false << QStringList({"Записана"})
                              << true;
        // A plot insert behind a WITH prefix is still recognised as a write to the plots table.
        row("a plot written under WITH")
            << link
            << QStringLiteral("WITH k(v) AS (SELECT CAST(? AS integer)) INSERT INTO AgrObject "
                              "(ID_People, Address) "
                              "SELECT v, 'Записана' FROM k")
            << false << false << QStringList({"Записана"}) << true;
        // A key the program chose may already have plots, such as the one added in advance under
        // kGivenKey, so they are read.
        row("a key the program gave")
            << link << QString() << true << false << QStringList({"Давня"}) << true;
        // When the filter hides the new row, the master lands on a visible row, the third person,
        // whose plot is read.
        row("the new row filtered out")
            << link << QString() << false << true << QStringList({"Поле"}) << true;
    }
    // A query not said to name the master's key may give rows of any key.
    QTest::newRow("parameter not said to name the key, nothing written")
        << Link::Parameter << QString() << false << false << QStringList() << true;
}

// A master row the database has just given its key has no details yet: they
// are not read, unless this connection may have written some since.
void TestDatasetLinks::newMasterRowsDetailsReadOnlyWhenWritten()
{
    QFETCH(PeopleWithPlots::Link, link);
    QFETCH(QString, afterWrite);
    QFETCH(bool, givenKey);
    QFETCH(bool, filtered);
    QFETCH(QStringList, plots);
    QFETCH(bool, read);
    LinkFixture f;
    // A plot exists in advance under key 500; it is found only when the program gives the new
    // person that key.
    constexpr int kGivenKey = 500;
    f.addPlot(kGivenKey, "Давня", 1);
    PeopleWithPlots linked(f, "Address", link);
    auto& [people, dsPeople, plotList] = linked;
    // AfterWrite runs as the master's row is written, with the new key already in ID_People.
    people->AfterWrite = [&](Dataset& d) {
        if (!afterWrite.isEmpty())
            f.connection().exec(afterWrite, {d.FieldByName("ID_People").Value()});
    };
    people->Open();
    plotList->Open();
    if (filtered) {
        // The filter is set before the insert, so the posted row is hidden.
        people->setFilter("Family <> 'Новий'");
        people->setFiltered(true);
    }
    // The transaction is open before PlotReads takes its first count, since the PostgreSQL count
    // covers only the open transaction.
    Transaction t(f.connection());
    PlotReads reads(f.connection());
    people->Append();
    people->FieldByName("Family").setValue("Новий");
    if (givenKey)
        people->FieldByName("ID_People").setValue(kGivenKey);
    people->Post();
    // Whether the detail read at all: statements are counted on SQLite, table scans on PostgreSQL.
    QCOMPARE(reads.count() > 0, read);
    QCOMPARE(DbFixture::column(*plotList, "Address"), plots);
    t.commit();
    // What the list shows is what a read gives.
    people->Refresh();
    QCOMPARE(DbFixture::column(*plotList, "Address"), plots);
}

void TestDatasetLinks::parameterQueryReopensOnMasterScroll()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    // The text uses CR LF breaks and has no space before :ID_People; the parameter is still found.
    auto plots = f.query("Select *\r\nFrom AgrObject\r\nWhere ID_People =:ID_People\r\n"
                         "Order By Address");
    plots->setDataSource(&dsPeople);
    int opens = 0;
    plots->AfterOpen = [&opens](Dataset&) { ++opens; };
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    people->Last();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Поле"}));
    QCOMPARE(plots->ParamValue("ID_People"), QVariant(f.demian));
    // The second person has no plots.
    people->Prior();
    QVERIFY(plots->IsEmpty());
    // One open at the start and one for each master move, Last and Prior.
    QCOMPARE(opens, 3);
}

// The restriction holds on open, on parameter re-reads and on a refresh after
// the text changed, while the text reads back as set.
void TestDatasetLinks::rowRestrictionOnEveryRead()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    DataSource dsPeople(people.get());
    const QString text = "Select * From AgrObject Where ID_People = :ID_People Order By Address";
    auto plots = f.query(text);
    plots->setDataSource(&dsPeople);
    // Inside the restriction, r names the rows of the query's text; of the first person's plots
    // only the one with 1200 passes.
    plots->setRowRestriction("r.Area > 1000");
    people->Open();
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList{"Город"});
    // CommandText reads back without the restriction.
    QCOMPARE(plots->CommandText(), text);
    people->Last();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList{"Поле"});
    // Unbound from the master, so the new text reads every plot.
    plots->setDataSource(nullptr);
    // A trailing line comment must not swallow the restriction wrapped around it.
    plots->setCommandText("Select * From AgrObject Order By Address -- every plot");
    plots->Refresh();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле"}));
    QCOMPARE(plots->CommandText(),
             QString("Select * From AgrObject Order By Address -- every plot"));
    // An empty restriction reads the text as it stands.
    plots->setRowRestriction({});
    plots->Refresh();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле", "Сад"}));
}

void TestDatasetLinks::rowRestrictionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // A safe row must read the two plots with Area above 1000; an unsafe row must be refused.
    const auto safe = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(text) << false;
    };
    const auto unsafe = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(text) << true;
    };
    safe("plain", "Select * From AgrObject Order By Address");
    safe("Or lifts nothing", "Select * From AgrObject Where (1=1) Or (1=1) Order By Address");
    safe("condition in a comment", "Select * From AgrObject /* (Area > 0) */ Order By Address");
    // A leading SET statement ending in a semicolon, and a trailing semicolon, are both accepted.
    safe("date-order prefix and semicolon",
         "SET DATEFORMAT dmy;\r\nSelect * From AgrObject Order By Address;");
    safe("parenthesis in a text", "Select * From AgrObject Where Address <> ')' Order By Address");
    // Each of these leaves a parenthesis, comment or string unbalanced, or adds a second
    // statement.
    unsafe("closes the sub-select",
           "Select * From AgrObject) x Union Select * From (Select * From AgrObject");
    unsafe("open comment", "Select * From AgrObject /* open comment");
    unsafe("second statement", "Select * From AgrObject; Select * From AgrObject");
    unsafe("open text", "Select * From AgrObject Where Address = 'open");
    // A prefix with nothing after it is refused as well.
    unsafe("empty", "SET DATEFORMAT dmy;");
}

// A text that could reach out of the restriction's sub-select is refused on
// every read rather than read unrestricted.
void TestDatasetLinks::rowRestrictionText()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    LinkFixture f;
    auto plots = f.query(text);
    plots->setRowRestriction("r.Area > 1000");
    // The refusal holds on Open and again on a Refresh with the bad text after a valid text has
    // opened.
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(DbError, plots->Open());
        plots->setCommandText("Select * From AgrObject");
        plots->Open();
        plots->setCommandText(text);
        QVERIFY_THROWS_EXCEPTION(DbError, plots->Refresh());
        return;
    }
    plots->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Поле"}));
}

void TestDatasetLinks::rowRestrictionKeepsTheOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("condition and order") << "Select * From People Where Area < 300 Order By Family";
    QTest::newRow("qualified names, descending")
        << "Select P.* From People P Where P.Area < 300 Order By P.Family Desc, P.ID_People";
    QTest::newRow("several terms") << "Select * From People Where Area < 300 Order By Area Desc, "
                                      "Family";
    QTest::newRow("column position")
        << "Select ID_People, Family From People Where Area < 300 Order By 2";
    // A LIMIT after the ORDER BY must stay with it.
    QTest::newRow("limit after the order") << "Select * From People Order By Family Limit 500";
    QTest::newRow("comment after the order")
        << "Select * From People Where Area < 300\r\nOrder by Family -- by name";
}

// A restricted list shows its rows in its own order: several thousand rows,
// where the PostgreSQL planner reorders a sub-select's rows.
void TestDatasetLinks::rowRestrictionKeepsTheOrder()
{
    QFETCH(QString, text);
    DbFixture f;
    Connection& c = f.connection();
    QSet<int> deleted;
    {
        Transaction transaction(c);
        // 3000 rows in one transaction. Area is i % 1000, so Area < 300 keeps 900 rows before
        // deletion. Names run out of key order: i = 1 gives 1917 and i = 2 gives 833.
        for (int i = 1; i <= 3000; ++i) {
            // Names in another order than the keys; every tenth row deleted.
            const int id = c.insertReturningKey(
                                "INSERT INTO People (Family, Area, fDelete) VALUES (?, ?, ?)",
                                {QString("Особа %1").arg(i * 7919 % 3001), i % 1000,
                                 i % 10 == 0 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))},
                                "ID_People")
                               .toInt();
            if (i % 10 == 0)
                deleted.insert(id);
        }
        transaction.commit();
    }
    // Gathers planner statistics over the rows just written.
    c.exec("ANALYZE");
    QStringList expected;
    // The expected list is the plain text's rows in its own order, minus the deleted ones.
    // value(0) is taken as the key, as the comparison with the ID_People column requires.
    for (QSqlQuery plain = c.query(text); plain.next();)
        if (!deleted.contains(plain.value(0).toInt()))
            expected.append(plain.value(0).toString());
    // Enough rows for a reordering to show.
    QVERIFY(expected.size() > 100);

    auto list = f.query(text);
    // A restriction that drops the deleted rows, compared on open and again after Refresh.
    list->setRowRestriction("r.ID_People IN (SELECT ID_People FROM People WHERE fDelete IS NULL)");
    QCOMPARE(DbFixture::column(*list, "ID_People"), expected);
    list->Refresh();
    QCOMPARE(DbFixture::column(*list, "ID_People"), expected);
}

void TestDatasetLinks::explicitParameterReadableInNewRecord()
{
    LinkFixture f;
    auto plots = f.query("Select * From AgrObject Where ID_People=:idPeople");
    // Given no key, posts still go to AgrObject.
    plots->setUpdateTable("AgrObject");
    plots->OnNewRecord = [](Dataset& d) {
        // The value set before Open is read back inside OnNewRecord to fill the link field.
        d.FieldByName("ID_People").setValue(d.ParamValue("idPeople"));
    };
    plots->setParamValue("idPeople", f.koval);
    plots->Open();
    QVERIFY(plots->IsEmpty());
    plots->Append();
    plots->FieldByName("Address").setValue("Хутір");
    plots->Post();
    // After a re-read, the new plot is the second person's only one.
    plots->Refresh();
    QCOMPARE(plots->RecordCount(), 1);
    QCOMPARE(plots->FieldByName("ID_People").AsInteger(), f.koval);
}

void TestDatasetLinks::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("found"); // Family of the row found; empty: none
    QTest::newRow("exact") << "Family" << QVariant("Коваль") << false << false << "Коваль";
    // Case differs and the comparison keeps case, so nothing is found.
    QTest::newRow("case differs, sensitive")
        << "Family" << QVariant("коваль") << false << false << "";
    // The field name matches in any case, and Cyrillic capitals fold to the stored value.
    QTest::newRow("Cyrillic case folded")
        << "family" << QVariant("ІВАНЕНКО") << true << false << "Іваненко";
    QTest::newRow("apostrophe") << "Family" << QVariant("дем'ян") << true << false << "Дем'ян";
    QTest::newRow("latin apostrophe")
        << "Family" << QVariant("о'коннор") << true << false << "О'Коннор";
    // Several fields are named as a semicolon list, with one value for each in a QVariantList.
    QTest::newRow("several fields")
        << "Family;Name" << QVariant(QVariantList{"коваль", "олена"}) << true << false << "Коваль";
    QTest::newRow("several fields, one differs")
        << "Family;Name" << QVariant(QVariantList{"Коваль", "Петро"}) << true << false << "";
    // A value that holds a separator cannot stand in for its neighbour's.
    const QString sep = QStringLiteral("\x1FS");
    // Two people give the same joined text once the separator sits in one value or the other. Each
    // case must find only the person whose fields match one by one.
    QTest::newRow("several fields, separator in a value")
        << "Family;Name" << QVariant(QVariantList{"Бойко" + sep + "Ігор", "Кравець"}) << false
        << false << QString("Бойко" + sep + "Ігор");
    QTest::newRow("several fields, separator in the other value")
        << "Family;Name" << QVariant(QVariantList{"Бойко", "Ігор" + sep + "Кравець"}) << true
        << false << "Бойко";
    // partialKey matches a leading part; when case is kept, the lower-case part misses.
    QTest::newRow("partial key") << "Family" << QVariant("іван") << true << true << "Іваненко";
    QTest::newRow("partial key, sensitive") << "Family" << QVariant("іван") << false << true << "";
    // The text 800 is converted for the numeric Area.
    QTest::newRow("number from text") << "Area" << QVariant("800") << false << false << "Коваль";
    QTest::newRow("number as float") << "Area" << QVariant(1500.0) << false << false << "Іваненко";
    // A null value finds the person whose Area is null.
    QTest::newRow("null value") << "Area" << QVariant() << false << false << "Дем'ян";
    // A text that is no number finds nothing rather than raising.
    QTest::newRow("text in a number field") << "Area" << QVariant("abc") << false << false << "";
}

void TestDatasetLinks::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, found);
    LinkFixture f;
    const QString sep = QStringLiteral("\x1FS");
    // The two people whose fields hold sep, then a third added last.
    f.addPerson("Бойко", "Ігор" + sep + "Кравець");
    f.addPerson("Бойко" + sep + "Ігор", "Кравець");
    f.addPerson("О'Коннор", "Шон");
    auto people = f.table("People", "ID_People");
    people->Open();
    // Starts on the last row, the person just added; a failed Locate leaves the position there, as
    // the final check expects.
    people->Last();
    LocateOptions options;
    options.caseInsensitive = caseInsensitive;
    options.partialKey = partial;
    QCOMPARE(people->Locate(fields, values, options), !found.isEmpty());
    // A second locate goes through the index built by the first.
    QCOMPARE(people->Locate(fields, values, options), !found.isEmpty());
    QCOMPARE(people->FieldByName("Family").AsString(), found.isEmpty() ? "О'Коннор" : found);
}

void TestDatasetLinks::locateMovesDetailsAndSeesEdits()
{
    LinkFixture f;
    PeopleWithPlots linked(f);
    auto& [people, dsPeople, plots] = linked;
    people->Open();
    plots->Open();
    // Locate moves the master, and the field-linked detail follows to the third person's plot.
    QVERIFY(people->Locate("Family", "Дем'ян"));
    QCOMPARE(plots->FieldByName("Address").AsString(), QString("Поле"));
    people->Edit();
    people->FieldByName("Family").setValue("Дем'яненко");
    people->Post();
    // After the post, the old value is no longer found and the new one is.
    QVERIFY(!people->Locate("Family", "Дем'ян"));
    QVERIFY(people->Locate("Family", "Дем'яненко"));
    people->First();
    // First is the first person; once deleted, that person is not found.
    people->Delete();
    QVERIFY(!people->Locate("Family", "Іваненко"));
    // Lookup returns the named field of the matching row, or null when no row matches.
    QCOMPARE(people->Lookup("Family", "Коваль", "Name"), QVariant("Олена"));
    QVERIFY(people->Lookup("Family", "Нікого", "Name").isNull());
}

// Repeated look-ups remember their fields; read again with other columns,
// they find the fields anew or fail for one that is gone.
void TestDatasetLinks::lookupAfterColumnsChange()
{
    LinkFixture f;
    auto people = f.query("SELECT ID_People, Family, Name FROM People");
    people->Open();
    // Repeated look-ups reuse the fields they found the first time.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(people->Lookup("Name", "Олена", "Family"), QVariant("Коваль"));
    people->Close();
    people->setCommandText("SELECT ID_People, Family FROM People");
    people->Open();
    // Name is gone from the new result, so the look-up fails instead of using the remembered
    // field.
    QVERIFY_THROWS_EXCEPTION(DbError, people->Lookup("Name", "Олена", "Family"));
    people->Close();
    // The same names in other positions are found by name.
    people->setCommandText("SELECT Name, Area, ID_People, Family FROM People");
    people->Open();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(people->Lookup("Name", "Ілля", "Family"), QVariant("Дем'ян"));
        QCOMPARE(people->Lookup("Name", "Петро", "Area").toDouble(), 1500.0);
    }
}

// The same statement read again keeps its field objects while its result
// has the same columns, and binds anew what changed: a column the table
// gained, an expression typed by the values of its first row.
void TestDatasetLinks::readingAgainBindsFieldsAsTheResultIs()
{
    LinkFixture f;
    auto people = f.query("SELECT ID_People, Family, Area * 2 AS Twice FROM People "
                          "WHERE ID_People = :ID");
    // Key -1 matches nobody, so this open has no row from which to type Twice.
    people->setParamValue("ID", -1);
    people->Open();
    QVERIFY(people->IsEmpty());
    Field* family = &people->FieldByName("Family");
    people->Close();
    people->setParamValue("ID", f.ivanenko);
    people->Open();
    // The columns are the same on reopen, so the same Field object is kept.
    QCOMPARE(&people->FieldByName("Family"), family);
    QCOMPARE(people->FieldByName("Family").AsString(), QStringLiteral("Іваненко"));
    QCOMPARE(people->FieldByName("Twice").AsFloat(), 3000.0);
    // Twice is typed from the first row: the first person's Area of 1500 gives 3000, a Float.
    QCOMPARE(people->FieldByName("Twice").DataType(), FieldType::Float);

    auto table = f.table("People", "ID_People");
    table->Open();
    QVERIFY(!table->FindField("Extra"));
    // A column added by another statement after the dataset opened; Refresh binds it.
    f.connection().exec("ALTER TABLE People ADD Extra INTEGER");
    f.connection().exec("UPDATE People SET Extra = 7");
    table->Refresh();
    QVERIFY(table->FindField("Extra"));
    QCOMPARE(table->FieldByName("Extra").AsInteger(), 7);
    // The first row in key order is the first person.
    QCOMPARE(table->FieldByName("Family").AsString(), QStringLiteral("Іваненко"));
}

// A master's post that leaves the link as it was leaves its details as they
// are, an edit in hand included; a new master's key reads its details.
void TestDatasetLinks::masterPostKeepsTheDetailsRowsAndEdits()
{
    LinkFixture f;
    PeopleWithPlots linked(f, "Address");
    auto& [people, dsPeople, plots] = linked;
    // A parameter query on the same master, checked below to keep its rows when the key stays the
    // same.
    auto byParameter = f.query("SELECT * FROM AgrObject WHERE ID_People = :ID_People");
    byParameter->setDataSource(&dsPeople);
    people->Open();
    plots->Open();
    byParameter->Open();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    // The detail is on its second plot.
    plots->Last();
    people->Edit();
    people->FieldByName("Name").setValue("Павло");
    // Only Name changes, so the link stays as it was: the detail keeps its rows and its current
    // row, and the parameter query keeps its two rows.
    people->Post();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
    QCOMPARE(plots->FieldByName("Address").AsString(), QStringLiteral("Сад"));
    QCOMPARE(byParameter->RecordCount(), 2);

    // A row added to the details of a master being entered (its link still
    // empty), then to those of the master posted.
    people->Append();
    plots->Append();
    plots->FieldByName("Address").setValue("Без власника");
    // A detail row posted while the master's link is empty shows in the detail list.
    plots->Post();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Без власника"}));
    people->FieldByName("Family").setValue("Новий");
    // The post gives the master a key; the row posted under the empty link no longer belongs to
    // the detail list.
    people->Post();
    plots->Append();
    plots->FieldByName("Address").setValue("Перша");
    plots->Post();
    QCOMPARE(f.connection()
                 .scalar("SELECT ID_People FROM AgrObject WHERE Address = ?", {"Перша"})
                 .toInt(),
             people->FieldByName("ID_People").AsInteger());
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Перша"}));
    people->First();
    QCOMPARE(DbFixture::column(*plots, "Address"), QStringList({"Город", "Сад"}));
}

void TestDatasetLinks::locateAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("repeated"); // look-ups before the change built an index
    // Every change runs both with and without look-ups made beforehand.
    for (const char* change : {"edit", "insert", "delete", "filter", "refresh"}) {
        QTest::addRow("%s, first look-up", change) << change << false;
        QTest::addRow("%s, repeated look-ups", change) << change << true;
    }
}

// Whatever changed the rows or the rows seen, Locate by key and by text
// finds the row that now holds the value, and no row that no longer does.
void TestDatasetLinks::locateAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, repeated);
    DbFixture f;
    QList<int> keys;
    // 300 people with Area i*10; in key order, person i sits at RecNo i+1.
    for (int i = 0; i < 300; ++i)
        keys.append(f.addPerson(QStringLiteral("Особа %1").arg(i), QString(), i * 10.0));
    auto people = f.table("People", "ID_People");
    people->Open();
    // Look-ups by key and by folded text made before the change, so an index may already exist.
    for (int i = 0; i < (repeated ? 3 : 0); ++i) {
        QVERIFY(people->Locate("ID_People", keys[150]));
        QVERIFY(people->Locate("Family", "особа 150", {true, false}));
    }
    // at gives the found row as Family#RecNo, or an empty string when none is found.
    const auto at = [&](const QString& fields, const QVariant& value, bool folded = false) {
        return people->Locate(fields, value, {folded, false})
                   ? people->FieldByName("Family").AsString() + u'#' +
                         QString::number(people->RecNo())
                   : QString();
    };
    people->Last();
    if (change == u"edit") {
        QVERIFY(people->Locate("ID_People", keys[150]));
        people->Edit();
        people->FieldByName("Family").setValue("Змінена");
        people->Post();
        // Person 150 stays at RecNo 151 under the new name, and the old name no longer matches.
        QCOMPARE(at("ID_People", keys[150]), QString("Змінена#151"));
        QCOMPARE(at("Family", "змінена", true), QString("Змінена#151"));
        QCOMPARE(at("Family", "особа 150", true), QString());
        // A neighbour is untouched: person 151 is at 152.
        QCOMPARE(at("Family", "Особа 151"), QString("Особа 151#152"));
    } else if (change == u"insert") {
        people->First();
        people->Insert();
        people->FieldByName("Family").setValue("Нова");
        people->Post();
        const int key = people->FieldByName("ID_People").AsInteger();
        QCOMPARE(at("ID_People", key), QString("Нова#1"));
        QCOMPARE(at("Family", "НОВА", true), QString("Нова#1"));
        // The rows after the new one moved down by one.
        QCOMPARE(at("ID_People", keys[150]), QString("Особа 150#152"));
        QCOMPARE(at("Family", "особа 150", true), QString("Особа 150#152"));
    } else if (change == u"delete") {
        // Deleting person 100 moves later rows up by one, so person 150 goes from 151 to 150.
        QVERIFY(people->Locate("ID_People", keys[100]));
        people->Delete();
        QCOMPARE(at("ID_People", keys[100]), QString());
        QCOMPARE(at("ID_People", keys[150]), QString("Особа 150#150"));
        QCOMPARE(at("Family", "особа 150", true), QString("Особа 150#150"));
    } else if (change == u"filter") {
        // Area >= 1000 keeps persons 100 to 299, so person 150 is the 51st visible row and person
        // 50 is hidden.
        people->setFilter("Area >= 1000");
        people->setFiltered(true);
        QCOMPARE(at("ID_People", keys[50]), QString());
        QCOMPARE(at("ID_People", keys[150]), QString("Особа 150#51"));
        QCOMPARE(at("Family", "особа 150", true), QString("Особа 150#51"));
        // Changing the text while filtered re-filters to persons 0 to 99, putting person 50 at 51.
        people->setFilter("Area < 1000");
        QCOMPARE(at("ID_People", keys[150]), QString());
        QCOMPARE(at("ID_People", keys[50]), QString("Особа 50#51"));
        people->setFiltered(false);
        // With the filter off, person 150 is back at 151.
        QCOMPARE(at("ID_People", keys[150]), QString("Особа 150#151"));
    } else if (change == u"refresh") {
        // Another workstation renames one person and removes another.
        f.connection().exec("UPDATE People SET Family = ? WHERE ID_People = ?",
                            {QStringLiteral("Інша"), keys[150]});
        f.connection().exec("DELETE FROM People WHERE ID_People = ?", {keys[10]});
        // After the re-read person 10 is gone, so person 150 moves up to RecNo 150.
        people->Refresh();
        QCOMPARE(at("ID_People", keys[150]), QString("Інша#150"));
        QCOMPARE(at("Family", "інша", true), QString("Інша#150"));
        QCOMPARE(at("Family", "особа 150", true), QString());
        QCOMPARE(at("ID_People", keys[10]), QString());
    }
    // A look-up that repeats (through an index now) agrees with the first.
    QCOMPARE(at("ID_People", keys[200]), at("ID_People", keys[200]));
    // The repeated Locate left the cursor on person 200.
    QCOMPARE(people->FieldByName("ID_People").AsInteger(), keys[200]);
}

void TestDatasetLinks::timestampsReadBackAcrossDaylightSaving_data()
{
    QTest::addColumn<QByteArray>("zone"); // the TZ variable; empty: unset
    QTest::newRow("TZ unset") << QByteArray();
    QTest::newRow("TZ Europe/Kyiv") << QByteArray("Europe/Kyiv");
    QTest::newRow("TZ :/etc/localtime") << QByteArray(":/etc/localtime");
    QTest::newRow("TZ America/New_York") << QByteArray("America/New_York");
}

// Timestamps hold the wall-clock time the user wrote, whatever the zone of
// the process: around the days clocks move (in Kyiv and in New York) a
// value written through a dataset and one written by another program read
// back as written, and Locate finds them.
void TestDatasetLinks::timestampsReadBackAcrossDaylightSaving()
{
    QFETCH(QByteArray, zone);
    // A named zone whose data file is missing is skipped; an empty value or one starting with ':'
    // runs as it is.
    if (!zone.isEmpty() && !zone.startsWith(':') &&
        !QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
        QSKIP("the time-zone data of this zone is not installed");
    const TestSupport::ScopedTimeZone inZone(zone);

    // Times that exist on every clock here: the evenings before the
    // changes, the hour repeated in autumn, the mornings after.
    const QList<QDateTime> moments = {
        {QDate(2024, 3, 30), QTime(23, 59, 59)}, {QDate(2024, 3, 31), QTime(0, 0)},
        {QDate(2024, 3, 31), QTime(4, 0, 1)},    {QDate(2024, 3, 10), QTime(1, 59, 59)},
        {QDate(2024, 3, 10), QTime(3, 0)},       {QDate(2024, 10, 27), QTime(3, 30)},
        {QDate(2024, 10, 27), QTime(4, 30)},     {QDate(2024, 11, 3), QTime(1, 30)},
        {QDate(2024, 11, 3), QTime(2, 0)},       {QDate(1999, 12, 31), QTime(23, 59, 59)}};
    DbFixture f;
    auto people = f.table("People", "ID_People");
    people->Open();
    // Each moment is written twice, through the dataset as a QDateTime and by plain SQL as text;
    // the number in Family indexes moments.
    for (int i = 0; i < moments.size(); ++i) {
        people->Append();
        people->FieldByName("Family").setValue(QStringLiteral("Набір %1").arg(i));
        people->FieldByName("Born").setValue(moments[i]);
        people->Post();
        f.connection().exec("INSERT INTO People (Family, Born) VALUES (?, ?)",
                            {QStringLiteral("Текст %1").arg(i),
                             moments[i].toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    people->Close();
    // Reopened so that every value read below comes from the database.
    people->Open();
    // Two rows for each of the 10 moments: 20.
    QCOMPARE(people->RecordCount(), 2 * moments.size());
    for (people->First(); !people->Eof(); people->Next()) {
        const QString family = people->FieldByName("Family").AsString();
        // The number after the first space in Family picks the moment written for that row,
        // whichever way it was written.
        const QDateTime wanted = moments[family.section(u' ', 1).toInt()];
        const QDateTime read = people->FieldByName("Born").AsDateTime();
        // Date and time are compared separately, so the zone carried by the value read plays no
        // part.
        QCOMPARE(read.date(), wanted.date());
        QCOMPARE(read.time(), wanted.time());
    }
    for (int i = 0; i < moments.size(); ++i) {
        // Locate finds the dataset's row, which came first in key order; the count with the moment
        // bound must see both rows.
        QVERIFY(people->Locate("Born", moments[i]));
        QCOMPARE(people->FieldByName("Family").AsString(), QStringLiteral("Набір %1").arg(i));
        QCOMPARE(f.connection()
                     .scalar("SELECT COUNT(*) FROM People WHERE Born = ?", {moments[i]})
                     .toInt(),
                 2);
    }
}

void TestDatasetLinks::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("number") << "Area > 1000" << false << QStringList{"Іваненко"};
    // Null is compared with = and <>, in any letter case.
    QTest::newRow("is null") << "Area = Null" << false << QStringList{"Дем'ян"};
    QTest::newRow("null or value")
        << "Area = Null Or Area = 800" << false << QStringList{"Коваль", "Дем'ян"};
    QTest::newRow("not null") << "area <> null and ID_People > 0" << false
                              << QStringList{"Іваненко", "Коваль"};
    // A doubled quote stands for one quote in a filter text.
    QTest::newRow("apostrophe") << "Family = 'Дем''ян'" << false << QStringList{"Дем'ян"};
    // A trailing * matches a prefix.
    QTest::newRow("prefix") << "Family = 'Ко*'" << false << QStringList{"Коваль"};
    QTest::newRow("case sensitive") << "Family = 'коваль'" << false << QStringList{};
    // With folding on, both sides compare without regard to case.
    QTest::newRow("case folded") << "Family = 'КОВАЛЬ' or Name = 'ілля'" << true
                                 << QStringList{"Коваль", "Дем'ян"};
}

void TestDatasetLinks::filter()
{
    QFETCH(QString, filter);
    QFETCH(bool, caseInsensitive);
    QFETCH(QStringList, families);
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    people->Open();
    // Starting on the last row: a filter moves to the first visible row, or to RecNo 0 when none
    // is visible.
    people->Last();
    people->setFilterCaseInsensitive(caseInsensitive);
    people->setFilter(filter);
    people->setFiltered(true);
    QCOMPARE(people->RecordCount(), families.size());
    QCOMPARE(people->RecNo(), families.isEmpty() ? 0 : 1);
    QCOMPARE(DbFixture::column(*people, "Family"), families);
    // Locate sees the visible rows only; reopening keeps the filter.
    QCOMPARE(people->Locate("Family", "Іваненко"), families.contains("Іваненко"));
    people->Close();
    people->Open();
    QCOMPARE(people->RecordCount(), families.size());
}

void TestDatasetLinks::filterTextReadBackAndSwitchedOff()
{
    LinkFixture f;
    auto people = f.table("People", "ID_People");
    // A filter set before Open applies at Open.
    people->setFilter("Area > 1000");
    people->setFiltered(true);
    people->Open();
    QCOMPARE(people->RecordCount(), 1);
    QCOMPARE(people->Filter(), QString("Area > 1000"));
    QVERIFY(people->Filtered());
    // A blank filter text shows all three rows.
    people->setFilter("  ");
    QCOMPARE(people->RecordCount(), 3);
    people->setFilter("Area > 1000");
    // Switching the filter off shows every row and keeps the text.
    people->setFiltered(false);
    QCOMPARE(people->RecordCount(), 3);
    QCOMPARE(people->Filter(), QString("Area > 1000"));
}

void TestDatasetLinks::filterParseErrorRaises()
{
    LinkFixture f;
    auto people = f.table("People");
    people->Open();
    people->setFilter("Area >");
    // A syntax error raises script::ScriptError when the filter is switched on.
    QVERIFY_THROWS_EXCEPTION(script::ScriptError, people->setFiltered(true));
    // Switched off, the dataset shows all three rows again.
    people->setFiltered(false);
    QCOMPARE(people->RecordCount(), 3);
    people->setFilter("Nobody = 1");
    // An unknown field name raises AppError rather than a parse error.
    QVERIFY_THROWS_EXCEPTION(AppError, people->setFiltered(true));
}

// The .moc include after this line is needed because TestDatasetLinks declares Q_OBJECT in this
// .cpp file.
VORN_DB_TEST_MAIN(TestDatasetLinks)
#include "tst_dataset_links.moc"
