/*
 * Tests the catalogue-and-estimate module TDM4 against a real test database. They cover its
 * start-up, with table creation, progress logging and scripts from the work folder, and how it
 * gives keys and numbers to new rows. They also check defaults and timestamps, the walk from
 * collection to section to subsection, cascading deletes and their rollback, how the estimate
 * follows the current agreement, and the FillList and FullName helpers. Most tests build a
 * Fixture, add rows through Fixture::add (append, set fields, post) and check the result by SQL
 * counts as well as by the cursors. A second connection inserts rows behind the module's back,
 * playing another workstation, to show that keys and numbers are read from the database at the
 * moment they are needed.
 */
#include "JournalFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "data/Data4.h"
#include "data/Schema.h"
#include "data/SchemaInstaller.h"
#include "data/StartLinks.h"
#include "platform/db/Connection.h"

#include <QDir>

#include <memory>

using namespace TestSupport;

namespace {

// The thirteen tables the module owns, in the order its start logs them;
// creationOpensTablesAndClosesTheLog compares the log with this list exactly, so both order and
// count matter.
const QStringList ownTables = {"Service",        "ServiceList", "ServiceKof",  "ServiceCat",
                               "ServiceParam",   "ServiceTbl",  "ServiceNote", "ListService",
                               "ListServiceLnk", "CostSrv",     "CostLnk",     "CostParam",
                               "CostValue"};

// Stands in for the start progress sink while a LinkRegistration<StartProgress> points at it,
// recording what the module reports.
struct ProgressRecorder : StartProgress
{
    // Each table name logged while opening, in call order.
    QStringList lines;
    // Counts CloseLog calls, so a test can tell one start from two.
    int closes = 0;
    void LogTableOpen(const QString& name) override { lines.append(name); }
    void CloseLog() override { ++closes; }
};

// A work folder of its own, so that only the scripts a test writes there count.
struct WorkFolder
{
    TempFolder folder;
    MainFolders folders;
    // Built after folders, because members initialise in declaration order, so it registers a
    // fully constructed object; it is destroyed before folders for the same reason.
    LinkRegistration<MainFolders> registration{&folders};
    // Points the registered folders at the temporary folder, which is where
    // creationRunsTheWorkFolderScript puts the Sql script the module runs.
    WorkFolder() { folders.StartPath = folder.path(); }
};

// A database of the running engine with two agreements, the journal's
// agreement list standing on the first, and the module created over it; a
// second connection plays another workstation.
struct Fixture
{
    // Declared first so the work folder outlives the database and the module, which are destroyed
    // in reverse order.
    WorkFolder work;
    TestDatabase db;
    // Second connection standing for another workstation; its inserts are unseen by the module's
    // open cursors until they re-query.
    std::unique_ptr<Connection> other;
    int firstAgreement = 0, secondAgreement = 0;
    // The agreement list the estimate datasets hang on; moving it with Locate switches which
    // agreement's estimate they show.
    Dataset agreements{ComponentKind::AdoQuery};
    // Data source over agreements, handed to the module as its agreement link.
    DataSource DbAgreement{&agreements};
    // Declared last so it is destroyed first, while DbAgreement, agreements and db, which it was
    // given, still exist.
    std::unique_ptr<TDM4> dm4;

    Fixture()
    {
        Connection& c = db.connection();
        // The catalogue is set before any table is installed, so the installer and the module see
        // the same schema.
        c.setCatalog(&Schema::catalog());
        // Only Agreement is installed here; the module's own tables come from its
        // DataModuleCreate.
        SchemaInstaller(c, work.folder.path()).ensureTable("Agreement");
        firstAgreement = newAgreement();
        secondAgreement = newAgreement();
        agreements.setConnection(&c);
        // Ordered by key, so the freshly opened list stands on firstAgreement, which is the
        // agreement new estimate rows take unless a test relocates.
        agreements.setCommandText("Select ID_Agreement From Agreement Order By ID_Agreement");
        agreements.Open();
        // The module is created only after the list is open, so its estimate datasets start on the
        // first agreement.
        dm4 = std::make_unique<TDM4>(c, &DbAgreement);
        dm4->DataModuleCreate();
        other = db.connect();
        other->setCatalog(&Schema::catalog());
    }

    int newAgreement()
    {
        // DEFAULT VALUES lets the database fill every column; only the generated key comes back.
        return db.connection()
            .insertReturningKey("INSERT INTO Agreement DEFAULT VALUES", {}, "ID_Agreement")
            .toInt();
    }

    int count(const QString& sql, const QVariantList& binds = {})
    {
        // Takes the first column of the first row as an int; used for COUNT(*) queries.
        return db.connection().scalar(sql, binds).toInt();
    }

    // Appends a row with the given values and posts it; returns the row's key.
    static QVariant add(Dataset* dataset, const QVariantMap& values = {})
    {
        dataset->Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            dataset->FieldByName(it.key()).setValue(it.value());
        dataset->Post();
        // The key is read after Post because the catalogue datasets give it at post time
        // (catalogueKeysComeFromTheDatabase); field 0 is the key in each dataset this file adds
        // to.
        return dataset->Fields(0).Value();
    }

    // A collection with one top-level section and one subsection listed in
    // the subsection query, which stands on it.
    struct Tree
    {
        // Keys of the three rows catalogueTree posts, for tests that compare foreign keys.
        QVariant collection, section, subsection;
    };
    // Order matters: the collection is posted first so the section belongs to it, and the
    // subsection query is reopened on the section before the subsection is added, so the
    // subsection's parent is that section.
    Tree catalogueTree()
    {
        Tree tree;
        tree.collection = add(dm4->TbService, {{"Name", "Збірник"}});
        tree.section = add(dm4->TbServiceLst, {{"Name", "Розділ"}});
        openSubsections(tree.section);
        tree.subsection = add(dm4->TbServiceLnk, {{"Name", "Підрозділ"}});
        return tree;
    }

    // One step of the catalogue walk: the children of `parent`.
    void openSubsections(const QVariant& parent)
    {
        // Closing first makes the new parameter take effect: the reopen re-runs the query for the
        // new parent.
        dm4->TbServiceLnk->Close();
        dm4->TbServiceLnk->setParamValue("idServiceList", parent);
        dm4->TbServiceLnk->Open();
    }

    // Walks from First to Eof, so the dataset is left past its last row; callers Locate again
    // before reading a current row.
    static QVariantList column(Dataset* dataset, const QString& field)
    {
        QVariantList values;
        for (dataset->First(); !dataset->Eof(); dataset->Next())
            values.append(dataset->FieldByName(field).Value());
        return values;
    }

    // Collections 10 and 20 of the first agreement: 10 with sections of two
    // parameters and two value rows and of one each, 20 with one such section.
    void estimate()
    {
        // New CostSrv rows take the current agreement, so the first one is made current
        // explicitly.
        agreements.Locate("ID_Agreement", firstAgreement);
        // Trace: collection 10 gets section "Розділ 2" with 2 parameters and 2 value rows, then
        // "Розділ 1" with 1 each; collection 20 gets one "Розділ 1" with 1 each. The totals are 2
        // collections, 3 sections, 4 parameters and 4 values.
        for (const int service : {10, 20}) {
            add(dm4->TbCostSrv, {{"ID_Service", service}});
            // Counts down, so in collection 10 "Розділ 2" is posted first and takes number 1;
            // estimateFollowsTheAgreement relies on that order.
            for (int rows = service == 10 ? 2 : 1; rows > 0; --rows) {
                add(dm4->TbCostLnk, {{"Name", QString("Розділ %1").arg(rows)}});
                for (int i = 0; i < rows; ++i) {
                    // Each parameter and value row goes to the section just posted, which is
                    // current in TbCostLnk.
                    add(dm4->TbCostParam, {{"Name", "Площа"}, {"PValue", 1.5}});
                    add(dm4->TbCostValue, {{"Name", "Зйомка"}});
                }
            }
        }
    }

    // Database counts of the four estimate tables; the defaulted == compares all four members, so
    // one QCOMPARE checks the whole estimate.
    struct EstimateCounts
    {
        int collections, sections, parameters, values;
        bool operator==(const EstimateCounts&) const = default;
    };
    EstimateCounts estimateCounts()
    {
        // Counts over whole tables, across all agreements, not only the current one.
        return {count("SELECT COUNT(*) FROM CostSrv"), count("SELECT COUNT(*) FROM CostLnk"),
                count("SELECT COUNT(*) FROM CostParam"), count("SELECT COUNT(*) FROM CostValue")};
    }
};

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void creationOpensTablesAndClosesTheLog();
    void creationRunsTheWorkFolderScript();
    void catalogueKeysComeFromTheDatabase_data();
    void catalogueKeysComeFromTheDatabase();
    void failedKeyQueryStopsTheInsertAndThePost();
    void collectionsNumberedPerAgreement();
    void sectionsNumberedPerCollection();
    void workSectionsNumberedInTheirCollection();
    void valueRowFollowsTheCurrentRow();
    void templateLines();
    void newRowDefaultsAndStamps();
    void catalogueWalk();
    void secondCursorsFollowAnySection();
    void deletingACollectionDeletesItsSections();
    void deletingASectionDeletesItsRows();
    void deletingATemplateDeletesItsLines();
    void failedCascadeLeavesEverything();
    void deletingTheAgreementEstimate();
    void estimateFollowsTheAgreement();
    void journalAgreementCarriesItsEstimate();
    void fillList_data();
    void fillList();
    void valueRowFullName_data();
    void valueRowFullName();
};

// One start opens and logs each own table once, closes the log once, and leaves the user-driven
// cursors closed.
void TestCatalogue::creationOpensTablesAndClosesTheLog()
{
    WorkFolder work;
    ProgressRecorder progress;
    // Registered before the module exists, so the start's log calls reach the recorder.
    LinkRegistration<StartProgress> registration(&progress);
    TestDatabase db;
    db.connection().setCatalog(&Schema::catalog());

    // No agreement source is given; this test uses only the catalogue tables.
    TDM4 dm4(db.connection(), nullptr);
    // The constructor already makes the module reachable through DM4(), before DataModuleCreate.
    QCOMPARE(DM4(), &dm4);
    dm4.DataModuleCreate();
    QCOMPARE(progress.lines, ownTables);
    QCOMPARE(progress.closes, 1);
    for (const QString& table : ownTables)
        QVERIFY2(db.connection().tableExists(table), qPrintable(table));
    // Twenty datasets the start opens; the ten below stay closed until a user or report opens
    // them.
    for (Dataset* opened :
         {dm4.TbService,  dm4.TbServiceLst, dm4.TsServiceLst,  dm4.TbServiceLnk,
          dm4.TbSrvKof,   dm4.TsSrvKof,     dm4.TbSrvCat,      dm4.TsSrvCat,
          dm4.TbSrvParam, dm4.TsSrvParam,   dm4.TbSrvTable,    dm4.TsSrvTable,
          dm4.TbSrvNote,  dm4.TsSrvNote,    dm4.TbListService, dm4.TbListServiceLnk,
          dm4.TbCostSrv,  dm4.TbCostLnk,    dm4.TbCostParam,   dm4.TbCostValue})
        QVERIFY2(opened->Active(), qPrintable(opened->objectName()));
    for (Dataset* byUsers :
         {dm4.TbServiceList, dm4.TlSrvNote, dm4.TiSrvNote, dm4.TsCostSrv, dm4.TsCostLnk,
          dm4.TsCostParam, dm4.TsCostValue, dm4.QbCostSrv, dm4.QbCostLnk, dm4.QuerySQL})
        QVERIFY2(!byUsers->Active(), qPrintable(byUsers->objectName()));

    // The next start finds every table and opens them as they are.
    Fixture::add(dm4.TbService, {{"Name", "Збірник"}});
    // Second start on the same connection: the tables exist now, the earlier row is read back, and
    // the still-registered recorder sees a second close.
    TDM4 next(db.connection(), nullptr);
    next.DataModuleCreate();
    QCOMPARE(next.TbService->RecordCount(), 1);
    QCOMPARE(progress.closes, 2);
}

void TestCatalogue::creationRunsTheWorkFolderScript()
{
    WorkFolder work;
    TestDatabase db;
    db.connection().setCatalog(&Schema::catalog());
    // Scripts are read from an Sql subfolder of the work folder, named after the table they
    // create.
    QVERIFY(QDir(work.folder.path()).mkpath("Sql"));
    // The Extra column marks a table built by the script rather than by the module's own
    // definition.
    QVERIFY(writeFile(work.folder.file("Sql/ListService.Sql"),
                      "CREATE TABLE ListService (ID_ListService integer PRIMARY KEY, "
                      "Name varchar(100), Note varchar(250), Created timestamp, "
                      "Edited timestamp, Extra integer)\ngo\n"));
    TDM4 dm4(db.connection(), nullptr);
    dm4.DataModuleCreate();
    QVERIFY(db.connection().columnExists("ListService", "Extra"));
    // Only the table with a script changes; ListServiceLnk still gets the module's definition.
    QVERIFY(!db.connection().columnExists("ListServiceLnk", "Extra"));
}

void TestCatalogue::catalogueKeysComeFromTheDatabase_data()
{
    QTest::addColumn<QString>("dataset");
    // The eight catalogue datasets that take their keys from the database.
    for (const char* name : {"TbService", "TbServiceLst", "TbServiceLnk", "TbSrvCat", "TbSrvParam",
                             "TbSrvTable", "TbSrvNote", "TbSrvKof"})
        QTest::newRow(name) << QString(name);
}

// A new row takes the largest key in the database plus one, also when another
// workstation added rows since the list was read; a key the caller set stays.
void TestCatalogue::catalogueKeysComeFromTheDatabase()
{
    QFETCH(QString, dataset);
    Fixture f;
    // Builds the tree first so the detail datasets have a current master row to append under.
    f.catalogueTree();
    Dataset* d = f.dm4->findChild<Dataset*>(dataset);
    QVERIFY(d);
    // Writes go to UpdateTable when the dataset has one, otherwise to TableName; the raw insert
    // below must hit the same table.
    const QString table = d->UpdateTable().isEmpty() ? d->TableName() : d->UpdateTable();
    const QString key = d->Fields(0).FieldName();
    // Key 40 lands behind the module's back, above every key the tree used, so the next key must
    // come from the database.
    f.other->exec(QString("INSERT INTO %1 (%2) VALUES (40)").arg(table, key));

    // MAX is 40, so the new key is 41, and the row is posted and back in Browse.
    QCOMPARE(Fixture::add(d).toInt(), 41);
    QCOMPARE(d->State(), DatasetState::Browse);
    QCOMPARE(f.count(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 41").arg(table, key)), 1);
    // Given key 77 is kept; the next row then reads MAX 77 and gets 78.
    QCOMPARE(Fixture::add(d, {{key, 77}}).toInt(), 77);
    QCOMPARE(Fixture::add(d).toInt(), 78);
}

// A key or number query that fails stops the insert or the post. The post's
// query runs under the write lock: its text leads the error the user reads
// once the post has gone back, instead of a message shown with the lock held.
// The insert's query has its own transaction, gone back before the message.
void TestCatalogue::failedKeyQueryStopsTheInsertAndThePost()
{
    Fixture f;
    f.catalogueTree();
    DialogScript dialogs;
    // Scripts one acknowledgement, the only dialog this test expects: the one for the failed
    // insert.
    dialogs->acknowledge();

    // Without the table, the MAX query behind the key fails when the post runs.
    f.db.connection().exec("DROP TABLE ServiceCat");
    f.dm4->TbSrvCat->Append();
    try {
        f.dm4->TbSrvCat->Post();
        QFAIL("the post should fail");
    } catch (const AppError& error) {
        QVERIFY2(error.text().startsWith(
                     "Не можливо виконати SQL запрос:\nSelect MAX( ID_ServiceCat) From ServiceCat"),
                 qPrintable(error.text()));
    }
    // The failed post leaves the row in Insert, so the user can still cancel, and no dialog was
    // shown.
    QCOMPARE(f.dm4->TbSrvCat->State(), DatasetState::Insert);
    QVERIFY(dialogs->shownTexts().isEmpty());
    f.dm4->TbSrvCat->Cancel();

    // CostSrv numbers are fetched at Append, so dropping its table makes Append itself fail.
    f.db.connection().exec("DROP TABLE CostSrv");
    QVERIFY_THROWS_EXCEPTION(AppError, f.dm4->TbCostSrv->Append());
    // The append is undone: the dataset is back in Browse rather than left half inserted.
    QCOMPARE(f.dm4->TbCostSrv->State(), DatasetState::Browse);
    QVERIFY(dialogs->shownTexts().value(0).startsWith(
        "Не можливо виконати SQL запрос:\nSelect MAX( Number) From CostSrv Where ID_Agreement = "));
    // All scripted dialogs were consumed, so exactly the one message appeared.
    QVERIFY(dialogs->finished());
}

void TestCatalogue::collectionsNumberedPerAgreement()
{
    Fixture f;
    Dataset* srv = f.dm4->TbCostSrv;
    srv->Append();
    // First collection of an agreement: no rows yet, so Number is 1, and the current agreement's
    // key is filled in.
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 1);
    QCOMPARE(srv->FieldByName("ID_Agreement").AsInteger(), f.firstAgreement);
    srv->FieldByName("ID_Service").setAsInteger(10);
    srv->Post();
    QVERIFY(!srv->FieldByName("ID_CostSrv").IsNull());
    Fixture::add(srv, {{"ID_Service", 20}});
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 2);

    // Numbers continue from the database, not from the rows read at open.
    f.other->exec("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number) VALUES (?, 30, 7)",
                  {f.firstAgreement});
    Fixture::add(srv, {{"ID_Service", 40}});
    // Trace: the other workstation stored number 7, so MAX is 7 and the new row gets 8, although
    // the cursor never read 7.
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 8);

    // A number taken meanwhile by another workstation is not given twice.
    srv->Append();
    // Append proposes 9; the other workstation then takes 9.
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 9);
    f.other->exec("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number) VALUES (?, 50, 9)",
                  {f.firstAgreement});
    srv->FieldByName("ID_Service").setAsInteger(60);
    srv->Post();
    // The post reads MAX again (now 9), so the row is stored as 10 instead of repeating 9.
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 10);

    // A number the caller chose stays.
    Fixture::add(srv, {{"ID_Service", 70}, {"Number", 99}});
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 99);

    // Moving the agreement list switches the numbering scope: the second agreement has no
    // collections, so numbering restarts at 1.
    f.agreements.Locate("ID_Agreement", f.secondAgreement);
    srv->Append();
    QCOMPARE(srv->FieldByName("Number").AsInteger(), 1);
    QCOMPARE(srv->FieldByName("ID_Agreement").AsInteger(), f.secondAgreement);
    srv->Cancel();
}

// Section numbers count within the current collection and agreement, and TbCostLnk lists only the
// current collection's sections.
void TestCatalogue::sectionsNumberedPerCollection()
{
    Fixture f;
    Dataset* lnk = f.dm4->TbCostLnk;
    // The collection must be posted first; the sections take its agreement and ID_Service.
    Fixture::add(f.dm4->TbCostSrv, {{"ID_Service", 10}});
    QVariant first = Fixture::add(lnk, {{"Name", "Перший"}});
    QVERIFY(!first.isNull());
    QCOMPARE(lnk->FieldByName("Number").AsInteger(), 1);
    QCOMPARE(lnk->FieldByName("ID_Agreement").AsInteger(), f.firstAgreement);
    QCOMPARE(lnk->FieldByName("ID_Service").AsInteger(), 10);
    Fixture::add(lnk, {{"Name", "Другий"}});
    QCOMPARE(lnk->FieldByName("Number").AsInteger(), 2);
    QVERIFY(lnk->FieldByName("ID_CostLnk").Value() != first);

    // Posting collection 20 makes it current, so its first section is 1 again and the list holds
    // only that one row.
    Fixture::add(f.dm4->TbCostSrv, {{"ID_Service", 20}});
    Fixture::add(lnk, {{"Name", "Інший збірник"}});
    QCOMPARE(lnk->FieldByName("Number").AsInteger(), 1);
    QCOMPARE(lnk->RecordCount(), 1);
}

// The work cursor's text names a view of one collection; a new row's number
// is that collection's next.
void TestCatalogue::workSectionsNumberedInTheirCollection()
{
    Fixture f;
    Fixture::add(f.dm4->TbCostSrv, {{"ID_Service", 10}});
    // Three sections with types 0, 0 and 1 take numbers 1 to 3 in collection 10.
    for (const int type : {0, 0, 1})
        Fixture::add(f.dm4->TbCostLnk, {{"ID_ServiceType", type}});
    const QString collection = QString("Select * From CostLnk Where ID_Agreement = %1 And "
                                       "ID_Service = 10")
                                   .arg(f.firstAgreement);
    Dataset* ts = f.dm4->TsCostLnk;
    ts->setCommandText(collection + " Order By Number");
    ts->Open();
    ts->Append();
    // Append proposes one past the largest number in the view's rows: 3 + 1 = 4.
    QCOMPARE(ts->FieldByName("Number").AsInteger(), 4);
    ts->FieldByName("ID_Agreement").setAsInteger(f.firstAgreement);
    ts->FieldByName("ID_Service").setAsInteger(10);
    // Agreement and collection are set by hand because this cursor has no master row to copy them
    // from.
    ts->Post();
    QCOMPARE(ts->FieldByName("Number").AsInteger(), 4);

    // An empty view proposes 1; the post still numbers within the collection.
    ts->Close();
    ts->setCommandText(collection + " And ID_ServiceType = 2 Order By Number");
    ts->Open();
    ts->Append();
    // The view with ID_ServiceType = 2 is empty, so Append proposes 1.
    QCOMPARE(ts->FieldByName("Number").AsInteger(), 1);
    ts->FieldByName("ID_Agreement").setAsInteger(f.firstAgreement);
    ts->FieldByName("ID_Service").setAsInteger(10);
    ts->FieldByName("ID_ServiceType").setAsInteger(2);
    ts->Post();
    // The post numbers by the whole collection, whose largest is 4, so the row is stored as 5, not
    // 1.
    QCOMPARE(ts->FieldByName("Number").AsInteger(), 5);

    // The percentage section the rebuild adds keeps its own number.
    Fixture::add(ts, {{"ID_Agreement", f.firstAgreement}, {"ID_Service", 10}, {"Number", 99}});
    QCOMPARE(ts->FieldByName("Number").AsInteger(), 99);
}

// Value-table rows take the current subsection as parent and number from the current row, not from
// the end.
void TestCatalogue::valueRowFollowsTheCurrentRow()
{
    Fixture f;
    f.catalogueTree();
    Dataset* table = f.dm4->TbSrvTable;
    table->Append();
    QCOMPARE(table->FieldByName("Number").AsInteger(), 1);
    // The parent is the subsection current in TbServiceLnk, the last row catalogueTree added.
    QCOMPARE(table->FieldByName("ID_ServiceList").Value(), f.dm4->TbServiceLnk->Fields(0).Value());
    table->Post();
    for (int i = 2; i <= 5; ++i)
        Fixture::add(table);
    QCOMPARE(Fixture::column(table, "Number"), (QVariantList{1, 2, 3, 4, 5}));

    // Trace: the current row, number 3, is the third; Insert proposes 3 + 1 = 4.
    table->setRecNo(3);
    table->Insert();
    QCOMPARE(table->FieldByName("Number").AsInteger(), 4);
    table->Post();
    // Later rows are not renumbered, so two rows carry 4.
    QCOMPARE(Fixture::column(table, "Number"), (QVariantList{1, 2, 3, 4, 4, 5}));
}

void TestCatalogue::templateLines()
{
    Fixture f;
    Dataset* lines = f.dm4->TbListServiceLnk;
    const QVariant first = Fixture::add(f.dm4->TbListService, {{"Name", "Топозйомка"}});
    QVERIFY(!first.isNull());

    lines->Append();
    // A template's first line gets ID_Service 1 and Number 1, and Created is stamped at Append;
    // Edited waits for the post.
    QCOMPARE(lines->FieldByName("ID_Service").AsInteger(), 1);
    QCOMPARE(lines->FieldByName("Number").AsInteger(), 1);
    QCOMPARE(lines->FieldByName("ID_ListService").Value(), first);
    QVERIFY(!lines->FieldByName("Created").IsNull());
    QVERIFY(lines->FieldByName("Edited").IsNull());
    lines->FieldByName("ID_Service").setAsInteger(7);
    lines->Post();
    QVERIFY(!lines->FieldByName("Edited").IsNull());
    QVERIFY(!lines->FieldByName("ID_ListServiceLnk").IsNull());

    // Numbers count within the template only, as the database holds them.
    Fixture::add(f.dm4->TbListService, {{"Name", "Інший"}});
    // The line numbered 50 belongs to the second template and must not count for the first.
    Fixture::add(lines, {{"Number", 50}});
    // Back on the first template, whose lines hold 1, plus the 4 the other workstation inserts
    // next.
    f.dm4->TbListService->Locate("ID_ListService", first);
    f.other->exec("INSERT INTO ListServiceLnk (ID_ListService, Number) VALUES (?, 4)", {first});
    lines->Append();
    // ID_Service is no longer the default 1 but the 7 set earlier.
    QCOMPARE(lines->FieldByName("ID_Service").AsInteger(), 7);
    // Trace: MAX within this template is 4 (the line numbered 50 is ignored), so Number is 5.
    QCOMPARE(lines->FieldByName("Number").AsInteger(), 5);
    lines->Cancel();
}

void TestCatalogue::newRowDefaultsAndStamps()
{
    Fixture f;
    const Fixture::Tree tree = f.catalogueTree();
    Dataset* lnk = f.dm4->TbServiceLnk;
    // The subsection's parent link is the section and its collection is the tree's collection; its
    // type defaults to 0.
    QCOMPARE(lnk->FieldByName("ID_ServiceLnk").Value(), tree.section);
    QCOMPARE(lnk->FieldByName("ID_Service").Value(), tree.collection);
    QCOMPARE(lnk->FieldByName("ID_ServiceType").AsInteger(), 0);

    f.dm4->TbSrvNote->Append();
    // Note rows start with both type fields 0, not null.
    QCOMPARE(f.dm4->TbSrvNote->FieldByName("ID_TypeCalc").Value(), QVariant(0));
    QCOMPARE(f.dm4->TbSrvNote->FieldByName("ID_TypeValue").Value(), QVariant(0));
    f.dm4->TbSrvNote->Cancel();

    Dataset* kof = f.dm4->TbSrvKof;
    kof->Append();
    QVERIFY(!kof->FieldByName("Created").IsNull());
    // fPassive starts as an explicit false rather than null.
    QVERIFY(!kof->FieldByName("fPassive").IsNull());
    QCOMPARE(kof->FieldByName("fPassive").AsBoolean(), false);
    QCOMPARE(kof->FieldByName("ID_Service").Value(), tree.collection);
    QVERIFY(kof->FieldByName("Edited").IsNull());
    kof->Post();
    // Edited stays null until the post stamps it; Created is set at Append.
    QVERIFY(!kof->FieldByName("Edited").IsNull());

    Dataset* templates = f.dm4->TbListService;
    templates->Append();
    QVERIFY(!templates->FieldByName("Created").IsNull());
    QVERIFY(templates->FieldByName("Edited").IsNull());
    templates->Post();
    QVERIFY(!templates->FieldByName("Edited").IsNull());
}

// Sections of the current collection, then four levels of subsections, each
// listed by giving the query its parent; the detail lists follow the
// subsection that is current.
void TestCatalogue::catalogueWalk()
{
    Fixture f;
    TDM4& dm4 = *f.dm4;
    // A different collection and its section "Чужий" come first, so the last checks show that
    // sections follow the current collection.
    const QVariant otherCollection = Fixture::add(dm4.TbService, {{"Name", "Старий"}});
    Fixture::add(dm4.TbServiceLst, {{"Name", "Чужий"}});
    const QVariant collection = Fixture::add(dm4.TbService, {{"Name", "Новий"}});
    // Posting "Новий" made it current, so both numbered sections belong to it.
    const QVariant section = Fixture::add(dm4.TbServiceLst, {{"Name", "Розділ 1"}, {"Number", 1}});
    Fixture::add(dm4.TbServiceLst, {{"Name", "Розділ 2"}, {"Number", 2}});

    QVariant parent = section;
    QStringList path;
    // At each level two children a and b are added under parent; b stays current, so the category
    // goes under b, and b becomes the next parent.
    for (int level = 1; level <= 4; ++level) {
        f.openSubsections(parent);
        const QString name = QString("Рівень %1").arg(level);
        Fixture::add(dm4.TbServiceLnk, {{"Name", name + " а"}});
        const QVariant chosen = Fixture::add(dm4.TbServiceLnk, {{"Name", name + " б"}});
        // At every depth the new row links to its parent and keeps the top collection.
        QCOMPARE(dm4.TbServiceLnk->FieldByName("ID_ServiceLnk").Value(), parent);
        QCOMPARE(dm4.TbServiceLnk->FieldByName("ID_Service").Value(), collection);
        Fixture::add(dm4.TbSrvCat, {{"Name", name}, {"Number", level}});
        parent = chosen;
    }

    // Walking down again lists each level's children, and the categories of the chosen row.
    parent = section;
    for (int level = 1; level <= 4; ++level) {
        f.openSubsections(parent);
        const QString name = QString("Рівень %1").arg(level);
        QCOMPARE(Fixture::column(dm4.TbServiceLnk, "Name"),
                 (QVariantList{name + " а", name + " б"}));
        // With b current, the category list shows exactly the category added at this level.
        QVERIFY(dm4.TbServiceLnk->Locate("Name", name + " б"));
        QCOMPARE(Fixture::column(dm4.TbSrvCat, "Name"), QVariantList{name});
        // The key of a subsection row is its ID_ServiceList, which the next level's query takes as
        // parent.
        parent = dm4.TbServiceLnk->FieldByName("ID_ServiceList").Value();
        QVERIFY(dm4.TbServiceLnk->Locate("Name", name + " а"));
        // Sibling a never got a category, so the detail list follows the current row and is empty.
        QVERIFY(dm4.TbSrvCat->IsEmpty());
    }

    // Only the top-level sections of the current collection are its sections.
    QCOMPARE(Fixture::column(dm4.TbServiceLst, "Name"), (QVariantList{"Розділ 1", "Розділ 2"}));
    // Moving TbService to the other collection re-queries its sections, leaving only "Чужий".
    QVERIFY(dm4.TbService->Locate("ID_Service", otherCollection));
    QCOMPARE(Fixture::column(dm4.TbServiceLst, "Name"), QVariantList{"Чужий"});
}

// The estimate reads the rows of any section through the cursor over all
// sections; the notes proper are listed on their own and only read.
void TestCatalogue::secondCursorsFollowAnySection()
{
    Fixture f;
    TDM4& dm4 = *f.dm4;
    const Fixture::Tree tree = f.catalogueTree();
    // Three notes on the subsection, two of them with ID_TypeCalc 4; TlSrvNote and TiSrvNote each
    // show two rows.
    for (const int kind : {0, 4, 4})
        Fixture::add(dm4.TbSrvNote,
                     {{"ID_TypeCalc", kind}, {"Name", QString("Примітка %1").arg(kind)}});
    Fixture::add(dm4.TbSrvParam, {{"Name", "Площа"}, {"Number", 2}});
    Fixture::add(dm4.TbSrvParam, {{"Name", "Масштаб"}, {"Number", 1}});
    Fixture::add(dm4.TbSrvTable);
    Fixture::add(dm4.TbSrvCat, {{"Number", 1}});
    // TlSrvNote and TiSrvNote are among the cursors the start leaves closed, so the test opens
    // them.
    dm4.TlSrvNote->Open();
    QCOMPARE(dm4.TlSrvNote->RecordCount(), 2);
    QVERIFY(dm4.TlSrvNote->ReadOnly());

    dm4.TiSrvNote->Open();
    // Refreshed so the section and subsection added through other cursors are in its rows.
    dm4.TsServiceLst->Refresh();
    // The top section has no rows of its own: every detail row was added under the subsection
    // current after catalogueTree.
    QVERIFY(dm4.TsServiceLst->Locate("ID_ServiceList", tree.section));
    for (Dataset* rows :
         {dm4.TsSrvNote, dm4.TiSrvNote, dm4.TsSrvParam, dm4.TsSrvTable, dm4.TsSrvCat})
        QVERIFY2(rows->IsEmpty(), qPrintable(rows->objectName()));
    // Moving the all-sections cursor to the subsection re-queries each second cursor for it.
    QVERIFY(dm4.TsServiceLst->Locate("ID_ServiceList", tree.subsection));
    QCOMPARE(dm4.TsSrvNote->RecordCount(), 3);
    QCOMPARE(dm4.TiSrvNote->RecordCount(), 2);
    QCOMPARE(dm4.TsSrvParam->RecordCount(), 2);
    QCOMPARE(dm4.TsSrvTable->RecordCount(), 1);
    QCOMPARE(dm4.TsSrvCat->RecordCount(), 1);

    // Coefficients of the current collection, by date.
    Fixture::add(dm4.TbSrvKof,
                 {{"Name", "2024"}, {"DateKof", QDateTime(QDate(2024, 1, 1), QTime())}});
    Fixture::add(dm4.TbSrvKof,
                 {{"Name", "2023"}, {"DateKof", QDateTime(QDate(2023, 1, 1), QTime())}});
    // Refreshed so the second coefficient cursor sees the two rows just posted.
    dm4.TsSrvKof->Refresh();
    // Ordered by DateKof, so 2023 comes before 2024 although it was added second.
    QCOMPARE(Fixture::column(dm4.TbSrvKof, "Name"), (QVariantList{"2023", "2024"}));
    QCOMPARE(Fixture::column(dm4.TsSrvKof, "Name"), (QVariantList{"2023", "2024"}));
    // The posted collection becomes current and has no coefficients, so both coefficient cursors
    // empty.
    Fixture::add(dm4.TbService, {{"Name", "Інший"}});
    QVERIFY(dm4.TbSrvKof->IsEmpty());
    QVERIFY(dm4.TsSrvKof->IsEmpty());

    // Collections are listed by their date.
    for (const int year : {2021, 2019})
        Fixture::add(dm4.TbService, {{"Name", QString::number(year)},
                                     {"Date", QDateTime(QDate(year, 1, 1), QTime())}});
    dm4.TbService->Refresh();
    // Collections posted earlier have no Date, so only the relative order of the two dated ones is
    // checked.
    const QVariantList names = Fixture::column(dm4.TbService, "Name");
    QVERIFY(names.contains("2019"));
    QVERIFY(names.indexOf("2019") < names.indexOf("2021"));
}

void TestCatalogue::deletingACollectionDeletesItsSections()
{
    Fixture f;
    f.estimate();
    // Counts from the estimate trace: 2 collections, 3 sections, 4 parameters, 4 values.
    QCOMPARE(f.estimateCounts(), (Fixture::EstimateCounts{2, 3, 4, 4}));
    QVERIFY(f.dm4->TbCostSrv->Locate("ID_Service", 10));
    f.dm4->TbCostSrv->Delete();
    // Trace: collection 10 held 2 sections, 3 parameters and 3 value rows; all go, leaving
    // collection 20 with one of each.
    QCOMPARE(f.estimateCounts(), (Fixture::EstimateCounts{1, 1, 1, 1}));
    QCOMPARE(f.count("SELECT COUNT(*) FROM CostLnk WHERE ID_Service = 20"), 1);
    // After the delete the cursor stands on collection 20, and the detail cursor shows its single
    // section.
    QCOMPARE(f.dm4->TbCostSrv->FieldByName("ID_Service").AsInteger(), 20);
    QCOMPARE(f.dm4->TbCostLnk->RecordCount(), 1);
}

void TestCatalogue::deletingASectionDeletesItsRows()
{
    Fixture f;
    f.estimate();
    QVERIFY(f.dm4->TbCostSrv->Locate("ID_Service", 10));
    QVERIFY(f.dm4->TbCostLnk->Locate("Name", "Розділ 2"));
    const QVariant section = f.dm4->TbCostLnk->FieldByName("ID_CostLnk").Value();
    f.dm4->TbCostLnk->Delete();
    // "Розділ 2" held 2 parameters and 2 value rows; removing them and the section leaves 2, 2, 2,
    // 2.
    QCOMPARE(f.estimateCounts(), (Fixture::EstimateCounts{2, 2, 2, 2}));
    QCOMPARE(f.count("SELECT COUNT(*) FROM CostParam WHERE ID_CostLnk = ?", {section}), 0);
    QCOMPARE(f.count("SELECT COUNT(*) FROM CostValue WHERE ID_CostLnk = ?", {section}), 0);
}

void TestCatalogue::deletingATemplateDeletesItsLines()
{
    Fixture f;
    Dataset* templates = f.dm4->TbListService;
    // Template "Шаблон 3" gets three lines and "Шаблон 1" one; each line goes to the template just
    // posted.
    for (const int lines : {3, 1}) {
        Fixture::add(templates, {{"Name", QString("Шаблон %1").arg(lines)}});
        for (int i = 0; i < lines; ++i)
            Fixture::add(f.dm4->TbListServiceLnk);
    }
    QVERIFY(templates->Locate("Name", "Шаблон 3"));
    templates->Delete();
    QCOMPARE(f.count("SELECT COUNT(*) FROM ListService"), 1);
    // Only the remaining template's line is left in the table, and the cursor, now on that
    // template, shows it.
    QCOMPARE(f.count("SELECT COUNT(*) FROM ListServiceLnk"), 1);
    QCOMPARE(f.dm4->TbListServiceLnk->RecordCount(), 1);
}

// A cascade that fails half way writes nothing: the database keeps the whole estimate.
void TestCatalogue::failedCascadeLeavesEverything()
{
    Fixture f;
    f.estimate();
    const Fixture::EstimateCounts before = f.estimateCounts();
    int deleted = 0;
    // The hook throws on the second value row deleted; collection 10 has three, so the failure
    // comes part way through its cascade.
    f.dm4->TbCostValue->BeforeDelete = [&deleted](Dataset&) {
        if (++deleted == 2)
            throw DbError("Відмова сервера");
    };
    QVERIFY(f.dm4->TbCostSrv->Locate("ID_Service", 10));
    QVERIFY_THROWS_EXCEPTION(DbError, f.dm4->TbCostSrv->Delete());
    // The counts equal those before, so the rows the cascade had already removed came back.
    QCOMPARE(f.estimateCounts(), before);
    // The cursors show the rows the database kept.
    QCOMPARE(f.dm4->TbCostSrv->RecordCount(), 2);
    QCOMPARE(f.dm4->TbCostLnk->RecordCount(), 2);
    QCOMPARE(f.dm4->TbCostParam->RecordCount(), 2);
    QCOMPARE(f.dm4->TbCostValue->RecordCount(), 2);
}

void TestCatalogue::deletingTheAgreementEstimate()
{
    Fixture f;
    f.estimate();
    // The second agreement gets collection 30 with one empty section, so the delete below must
    // spare it.
    f.agreements.Locate("ID_Agreement", f.secondAgreement);
    Fixture::add(f.dm4->TbCostSrv, {{"ID_Service", 30}});
    Fixture::add(f.dm4->TbCostLnk);
    f.agreements.Locate("ID_Agreement", f.firstAgreement);
    // Removes the estimate of the current (first) agreement only: trace {2,3,4,4} plus {1,1,0,0}
    // becomes {1,1,0,0}.
    f.dm4->DeleteAgreementEstimate();
    QCOMPARE(f.estimateCounts(), (Fixture::EstimateCounts{1, 1, 0, 0}));
    QCOMPARE(f.count("SELECT COUNT(*) FROM CostSrv WHERE ID_Agreement = ?", {f.secondAgreement}),
             1);
    // The first agreement is still current and now has no collections.
    QVERIFY(f.dm4->TbCostSrv->IsEmpty());

    // The report paths find the module's datasets by their names.
    QStringList names;
    // Components must list each dataset the reports look up, by objectName.
    for (const Dataset* dataset : f.dm4->Components())
        names.append(dataset->objectName());
    for (const char* name : {"TbCostSrv", "TbCostLnk", "TbCostParam", "TbCostValue", "QuerySQL"})
        QVERIFY2(names.contains(name), name);
}

void TestCatalogue::estimateFollowsTheAgreement()
{
    Fixture f;
    TDM4& dm4 = *f.dm4;
    f.estimate();
    // Collection 30 is put in the catalogue with a name, so QbCostSrv can show it for the
    // agreement that uses it.
    Fixture::add(dm4.TbService, {{"ID_Service", 30}, {"Name", "Збірник 30"}});
    f.agreements.Locate("ID_Agreement", f.secondAgreement);
    Fixture::add(dm4.TbCostSrv, {{"ID_Service", 30}});
    Fixture::add(dm4.TbCostLnk, {{"Name", "Єдиний"}});
    Fixture::add(dm4.TbCostParam, {{"Name", "Периметр"}});

    // These two cursors stay closed at start; once opened they follow the agreement list like the
    // others.
    dm4.TsCostSrv->Open();
    dm4.QbCostSrv->Open();
    QCOMPARE(Fixture::column(dm4.TbCostSrv, "ID_Service"), QVariantList{30});
    QCOMPARE(Fixture::column(dm4.TsCostSrv, "ID_Service"), QVariantList{30});
    QCOMPARE(Fixture::column(dm4.TbCostLnk, "Name"), QVariantList{"Єдиний"});
    QCOMPARE(Fixture::column(dm4.TbCostParam, "Name"), QVariantList{"Периметр"});
    // QbCostSrv shows catalogue rows for the collections in the current agreement's estimate, here
    // collection 30.
    QCOMPARE(Fixture::column(dm4.QbCostSrv, "Name"), QVariantList{"Збірник 30"});

    f.agreements.Locate("ID_Agreement", f.firstAgreement);
    // Relocating the agreement list re-queries the whole chain: collections, their sections and
    // rows.
    QCOMPARE(Fixture::column(dm4.TbCostSrv, "ID_Service"), (QVariantList{10, 20}));
    QCOMPARE(Fixture::column(dm4.TsCostSrv, "ID_Service"), (QVariantList{10, 20}));
    QVERIFY(dm4.TbCostSrv->Locate("ID_Service", 10));
    // Sections in Number order: "Розділ 2" was posted first and took number 1.
    QCOMPARE(Fixture::column(dm4.TbCostLnk, "Name"), (QVariantList{"Розділ 2", "Розділ 1"}));
    QCOMPARE(dm4.TbCostParam->RecordCount(), 1);
    QVERIFY(dm4.QbCostSrv->IsEmpty()); // its collections are not in the catalogue
}

// Started after the journal, the estimate follows the journal's current
// agreement, and deleting that agreement for good deletes its estimate.
void TestCatalogue::journalAgreementCarriesItsEstimate()
{
    JournalFixture journal;
    journal.start();
    TDM1& dm1 = *journal.dm1;
    // Built from the journal module rather than from a separate agreement list, so it follows
    // dm1's QbAgreement.
    auto dm4 = std::make_unique<TDM4>(dm1);
    dm4->DataModuleCreate();
    QList<int> agreements;
    // Each posted agreement becomes current, so the estimate rows added next take its key.
    for (const char* number : {"E-1", "E-2"}) {
        dm1.QbAgreement->Append();
        dm1.QbAgreement->FieldByName("Score_Num").setAsString(number);
        dm1.QbAgreement->Post();
        agreements.append(dm1.QbAgreement->FieldByName("ID_Agreement").AsInteger());
        Fixture::add(dm4->TbCostSrv, {{"ID_Service", 10}});
        QCOMPARE(dm4->TbCostSrv->FieldByName("ID_Agreement").AsInteger(), agreements.last());
        Fixture::add(dm4->TbCostLnk);
        Fixture::add(dm4->TbCostParam);
    }
    QVERIFY(dm1.QbAgreement->Locate("ID_Agreement", agreements[0]));
    QCOMPARE(dm4->TbCostSrv->RecordCount(), 1);
    QCOMPARE(dm4->TbCostSrv->FieldByName("ID_Agreement").AsInteger(), agreements[0]);
    // The journal finds estimate rows by a "dm4.TbCostSrv" path, through the components the module
    // registers with it.
    QVERIFY(dm1.LocateData("dm4.TbCostSrv", "ID_Service", 10));

    // Deleting the agreement also deletes its estimate; the other agreement's collection, section
    // and parameter stay.
    dm1.QbAgreement->Delete();
    QCOMPARE(journal.count("CostSrv"), 1);
    QCOMPARE(journal.count("CostLnk WHERE ID_Agreement = ?", {agreements[1]}), 1);
    QCOMPARE(journal.count("CostLnk"), 1);
    QCOMPARE(journal.count("CostParam"), 1);

    // Destroying the module clears the hooks it set on dm1, so the journal no longer calls into a
    // destroyed module.
    dm4.reset();
    QVERIFY(!dm1.DeleteAgreementEstimates);
    QVERIFY(!dm1.DM4Components);
}

void TestCatalogue::fillList_data()
{
    QTest::addColumn<QString>("select");
    // Each entry gives columns A and B split at "|"; an empty side is stored as NULL. N is the
    // row's index, which sets the query order.
    QTest::addColumn<QStringList>("rows"); // "first|second"
    QTest::addColumn<QStringList>("expected");
    const QString two = "Select A, B From Pick Order By N";
    const QString one = "Select A From Pick Order By N";
    // Cases as traced: one row gives an empty list; two rows give column B; a null B falls back to
    // A; a row with a null A is dropped; a single-column query uses A and drops nulls; no rows
    // give nothing.
    QTest::newRow("one row") << two << QStringList{"1|Перший"} << QStringList{};
    QTest::newRow("second columns")
        << two << QStringList{"1|Перший", "2|Другий"} << QStringList{"Перший", "Другий"};
    QTest::newRow("second empty") << two << QStringList{"1|Перший", "2|"}
                                  << QStringList{"Перший", "2"};
    QTest::newRow("first empty") << two << QStringList{"|Перший", "2|Другий"}
                                 << QStringList{"Другий"};
    QTest::newRow("one column") << one << QStringList{"Альфа|x", "|y", "Бета|z"}
                                << QStringList{"Альфа", "Бета"};
    QTest::newRow("one column one row") << one << QStringList{"Альфа|x"} << QStringList{};
    QTest::newRow("no rows") << two << QStringList{} << QStringList{};
}

void TestCatalogue::fillList()
{
    QFETCH(QString, select);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    Fixture f;
    Connection& c = f.db.connection();
    c.exec("CREATE TABLE Pick (N integer, A varchar(20), B varchar(20))");
    for (int i = 0; i < rows.size(); ++i) {
        // section(1) takes everything after the first "|", so an entry with no "|" gets an empty
        // B.
        const QString a = rows[i].section('|', 0, 0), b = rows[i].section('|', 1);
        c.exec("INSERT INTO Pick (N, A, B) VALUES (?, ?, ?)",
               {i, a.isEmpty() ? QVariant() : a, b.isEmpty() ? QVariant() : b});
    }
    // Starts with a stale entry, which FillList replaces with the rows it reads.
    QStringList list{"було"};
    f.dm4->FillList(select, list);
    QCOMPARE(list, expected);
    // FillList leaves its work query closed afterwards.
    QVERIFY(!f.dm4->QuerySQL->Active());
}

void TestCatalogue::valueRowFullName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // FullName joins name and description with ", " when both are present, trims blanks at the
    // edges, and gives one part alone, or an empty string when neither is set.
    QTest::newRow("both") << "Зйомка"
                          << "М 1:500"
                          << "Зйомка, М 1:500";
    QTest::newRow("name only") << "Зйомка"
                               << ""
                               << "Зйомка";
    QTest::newRow("description only") << ""
                                      << "М 1:500"
                                      << "М 1:500";
    QTest::newRow("blanks trimmed") << " Зйомка"
                                    << "М 1:500 "
                                    << "Зйомка, М 1:500";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestCatalogue::valueRowFullName()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    Fixture f;
    Fixture::add(f.dm4->TbCostSrv, {{"ID_Service", 10}});
    // A value row needs a current section, which needs a current collection, so both are posted
    // first.
    Fixture::add(f.dm4->TbCostLnk);
    Fixture::add(f.dm4->TbCostValue,
                 {{"Name", name.isEmpty() ? QVariant() : name}, {"Description", description}});
    QCOMPARE(f.dm4->TbCostValue->FieldByName("FullName").AsString(), expected);
}

VORN_DB_TEST_MAIN(TestCatalogue)

#include "tst_catalogue.moc"
