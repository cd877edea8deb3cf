// The estimate exchange file: an estimate written and read into another
// agreement, files of older writers (no escaping, decimal comma, dd.MM.yyyy),
// hostile and truncated files. Every case runs on SQLite and, with
// VORN_TEST_PG, on PostgreSQL.
#include "CatalogueBuilder.h"
#include "support/TestDatabase.h"

#include "estimate/EstimateEngine.h"
#include "estimate/EstimateExchange.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/CodePage.h"
#include "platform/text/WallClock.h"
#include "platform/text/WorkstationLocale.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <optional>

using namespace estimate;
using namespace estimate::fixture;
using namespace TestSupport;

namespace {

// Returns the Ukrainian workstation locale with only its decimal separator changed, so a test can
// read a file on a workstation whose separator differs from the one that wrote it.
WorkstationLocale withSeparator(QChar separator)
{
    WorkstationLocale locale = WorkstationLocale::ukrainian();
    locale.decimalSeparator = separator;
    return locale;
}

// Joins the lines with CRLF, ends the last line with CRLF too, and encodes the result in code page
// 1251. Those are the line ends and the encoding that the exporter's own output shows in
// layoutAndIndents and emptyEstimateWritesTheFrame.
QByteArray fileOf(const QStringList& lines)
{
    return CodePage::encode1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace

class TestEstimateExchange : public QObject
{
    Q_OBJECT

private:
    // Its path is handed to installTables once, in initTestCase.
    TempFolder m_folder;
    // Created once in initTestCase and released in cleanupTestCase. Every test shares this
    // database, and init clears its tables.
    std::unique_ptr<TestDatabase> m_db;
    // Rebuilt by init after the tables are cleared, so no builder state carries from one test into
    // the next.
    std::unique_ptr<CatalogueBuilder> m_c;

    Connection& db() { return m_db->connection(); }
    CatalogueBuilder& c() { return *m_c; }

    // Runs the query and returns each row as a list of values. Every non-string value becomes a
    // double, so an integer 7 from one engine and 7.0 from the other compare equal. Values from
    // the source and the target agreement compare equal in the same way.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = db().query(sql, binds);
        QList<QVariantList> result;
        while (q.next()) {
            QVariantList row;
            // Walks every column of the current record, however many the SELECT names.
            for (int i = 0; i < q.record().count(); ++i) {
                QVariant v = q.value(i);
                // One Null and one number type on both engines.
                if (v.isNull())
                    v = QVariant();
                else if (v.typeId() != QMetaType::QString)
                    v = v.toDouble();
                row.append(v);
            }
            result.append(row);
        }
        return result;
    }

    // The estimate of an agreement without any key, in the exchange order.
    QList<QVariantList> content(Key agreement)
    {
        QList<QVariantList> all =
            rows(QStringLiteral("SELECT ID_Service, Number, Name, Summ, Sum_Field, Sum_Cameral, "
                                "fActive FROM CostSrv WHERE ID_Agreement = ? ORDER BY Number"),
                 {agreement});
        all +=
            rows(QStringLiteral("SELECT Number, ID_Service, ID_ServiceList, ID_ServiceType, "
                                "Name, Note, Sum, fActive, ID_Unit, Sum_Field, Sum_Cameral, "
                                "Kof, KofA, KofB, Calculation, KofDaysA, KofDaysB, DaysA, DaysB "
                                "FROM CostLnk WHERE ID_Agreement = ? ORDER BY ID_Service, Number"),
                 {agreement});
        // Ties within one section's parameters fall back to ID_CostParam, which is the order the
        // rows were inserted.
        all += rows(QStringLiteral("SELECT L.Number, P.ID_TypeParameter, P.Number, P.Name, "
                                   "P.PValue, P.ID_TypeKof, P.ID_ServiceList FROM CostParam P, "
                                   "CostLnk L WHERE P.ID_CostLnk = L.ID_CostLnk AND L.ID_Agreement "
                                   "= ? ORDER BY L.Number, P.Number, P.ID_CostParam"),
                    {agreement});
        all += rows(QStringLiteral("SELECT L.Number, V.ID_TypeValue, V.ID_TypeCalc, "
                                   "V.ID_ServiceTbl, V.ID_TypeParameter, V.Name, V.A, V.B, "
                                   "V.DaysA, V.DaysB, V.Formula, V.Kof, V.ParamA, V.ParamB, "
                                   "V.Description, V.Calculation, V.SumValue, V.ID_ServiceKof, "
                                   "V.ID_TypeKof FROM CostValue V, CostLnk L WHERE V.ID_CostLnk "
                                   "= L.ID_CostLnk AND L.ID_Agreement = ? ORDER BY L.Number, "
                                   "V.ID_TypeValue, V.ID_CostValue"),
                    {agreement});
        return all;
    }

    // The table name is concatenated into the SQL, so only fixed names are passed here.
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT Count(*) FROM ") + table).toInt();
    }

    // A calculated estimate of two sections whose texts hold an apostrophe,
    // a "<", an "&" and a line break.
    // Its parameters' stamps are `created`.
    Key builtEstimate(const QDateTime& created = QDateTime(QDate(2008, 3, 5), QTime(14, 30, 15)))
    {
        // A unit, a kind of parameter using it, and a service whose name holds "<" and "&". The
        // service gets a catalogue section with a parameter in column 4 and a value row with A =
        // 1000.
        const Key hectare = c().unit("га");
        const Key area = c().kind("Площа, га", 9, hectare);
        const Key service = c().service("Збірник <А> & Б");
        const Key catalogue = c().section(service, {.table = "Табл. 2"});
        c().param(catalogue,
                  {.kind = area, .column = 4, .number = 1, .defaultValue = 1.0, .name = "Площа"});
        c().row(catalogue, {.number = 1, .a = 1000.0});
        // A note on the area kind with operator 8, which conditionHolds in the rules tests treats
        // as ">=". It carries type of calculation 1 and coefficient 1.2, giving a coefficient row
        // for the calculation to write.
        c().note(
            catalogue,
            {.number = 1, .conditions = {{{.kind = area, .op = 8}}}, .typeCalc = 1, .kof = 1.2});
        const Key agreement = c().agreement({.fPDV = true, .fExpert = false});
        c().collection(agreement, service, 1);
        // The tables were cleared in init, so this collection is the only CostSrv row the update
        // can reach.
        db().exec(QStringLiteral("UPDATE CostSrv SET Name = ?"),
                  {QStringLiteral("Збірник <А> & Б")});
        // The first section's name holds an apostrophe, "<", ">", "&" and a CRLF, to exercise
        // escaping. The second section's parameter, 0.0001234, checks that small values are
        // written out in full.
        const Key first = c().costSection(agreement, service, catalogue, 1, 0,
                                          QStringLiteral("Зйомка п'ята <межі> & план\r\nрядок 2"));
        c().costParam(first, area, 12.5, 1);
        const Key second = c().costSection(agreement, service, catalogue, 2);
        c().costParam(second, area, 0.0001234, 1);
        EstimateSettings settings;
        settings.cbAutoAppend = false;
        // Rebuilding the estimate fills CostValue and the sums; the settings are fixed to the ones
        // the engine needs here.
        EstimateEngine(db(), standardFormulaEvaluator(), [settings] {
            return settings;
        }).RebuildEstimate(agreement);
        // Runs after the rebuild, so every parameter row ends with the stamp the tests compare,
        // whatever the rebuild wrote.
        db().exec(QStringLiteral("UPDATE CostParam SET Created = ?"), {created});
        return agreement;
    }

    // Returns the text of the AppError the work throws, or an empty string if it throws none.
    // Other exception types pass through to the test.
    QString errorOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const AppError& error) {
            return error.text();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        installTables(db(), m_folder.path());
    }
    void init()
    {
        clearTables(db());
        m_c = std::make_unique<CatalogueBuilder>(db());
    }
    void cleanupTestCase()
    {
        // The builder is released before the database because it was built on that database's
        // connection.
        m_c.reset();
        m_db.reset();
    }

    void escaping_data();
    void escaping();
    void roundTripIntoAnotherAgreement_data();
    void roundTripIntoAnotherAgreement();
    void layoutAndIndents();
    void emptyEstimateWritesTheFrame();
    void olderFileOnAPointWorkstation();
    void hostileFileWritesOnlyExportedColumns();
    void badFilesWriteNothing_data();
    void badFilesWriteNothing();
    void importingTwiceAppendsTwice();
    void stoppedImportKeepsWholeSections();
    void othersWriteBetweenSections();
    void gaugeRunsOverTheRowsToTheEnd();
};

// Markup characters become named entities, and CR and LF become numeric references. A character
// outside code page 1251 becomes its numeric reference (8467), while "№", which the code page
// holds, stays as it is. "&" is escaped, so a literal "&lt;" reads back as text, not as "<".
void TestEstimateExchange::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Зйомка п'ята"
                           << "Зйомка п'ята";
    QTest::newRow("markup") << "a<b>&c"
                            << "a&lt;b&gt;&amp;c";
    QTest::newRow("line break") << "a\r\nb\nc"
                                << "a&#13;&#10;b&#10;c";
    QTest::newRow("outside the code page") << QStringLiteral("ℓ №") << "&#8467; №";
    QTest::newRow("entity text") << "&lt;"
                                 << "&amp;lt;";
}

// Both directions are checked, so unescapeText must invert escapeText exactly for every row.
void TestEstimateExchange::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(exchange::escapeText(text), written);
    QCOMPARE(exchange::unescapeText(written), text);
}

// The Kyiv row's stamp must come back unchanged after being written to the file and read into the
// target agreement.
void TestEstimateExchange::roundTripIntoAnotherAgreement_data()
{
    QTest::addColumn<QByteArray>("zone"); // the process's time zone; empty: as started
    QTest::addColumn<QDateTime>("created");
    QTest::newRow("as started") << QByteArray()
                                << WallClock::of(QDate(2008, 3, 5), QTime(14, 30, 15));
    // A stamp in the hour the clocks of Kyiv skipped.
    QTest::newRow("Kyiv, the hour of the spring change")
        << QByteArray("Europe/Kyiv") << WallClock::of(QDate(2024, 3, 31), QTime(3, 30, 15));
}

void TestEstimateExchange::roundTripIntoAnotherAgreement()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, created);
    std::optional<TestSupport::ScopedTimeZone> inZone;
    // An empty zone installs no ScopedTimeZone, so the process keeps the zone it was started in.
    if (!zone.isEmpty())
        inZone.emplace(zone);
    const Key source = builtEstimate(created);
    // The flags passed to the exporter include fIndex with a null value.
    const QByteArray bytes = exchange::exportEstimate(
        db(), source, {{"fPDV", true}, {"fExpert", false}, {"fIndex", QVariant()}});
    const Key target = c().agreement({.fIndex = true});
    const QVariantMap flags =
        exchange::importEstimate(db(), target, exchange::parseEstimate(bytes));

    // The read flags hold only the written ones: the null fIndex is absent, and the target
    // agreement's own fIndex = true is not reported.
    QCOMPARE(flags, (QVariantMap{{"fPDV", true}, {"fExpert", false}}));
    const QList<QVariantList> expected = content(source);
    // Guards against a trivially equal comparison. The expected rows are 1 collection, 2 sections,
    // 2 parameters and 4 value rows.
    QCOMPARE(expected.size(), 1 + 2 + 2 + 4);
    QCOMPARE(content(target), expected);
    // The section name comes back with its apostrophe, markup and CRLF intact.
    QCOMPARE(db().scalar("SELECT Name FROM CostLnk WHERE ID_Agreement = ? AND Number = 1", {target})
                 .toString(),
             QStringLiteral("Зйомка п'ята <межі> & план\r\nрядок 2"));
    // Both parameters keep the stamp, including the one in the hour the clocks skipped.
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostParam P, CostLnk L WHERE P.ID_CostLnk = "
                         "L.ID_CostLnk AND L.ID_Agreement = ? AND P.Created = ?",
                         {target, created})
                 .toInt(),
             2);
    // New keys: the source's rows are untouched and the target's are its own.
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostLnk WHERE ID_Agreement = ?", {source}).toInt(),
             2);
    // The target's two parameters hang from its own sections, reached through the join on
    // ID_CostLnk.
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostParam P, CostLnk L WHERE P.ID_CostLnk = "
                         "L.ID_CostLnk AND L.ID_Agreement = ?",
                         {target})
                 .toInt(),
             2);
}

void TestEstimateExchange::layoutAndIndents()
{
    const Key source = builtEstimate();
    // The file is decoded from code page 1251 so its lines can be compared as text.
    const QString text = CodePage::decode1251(
        exchange::exportEstimate(db(), source, {{"fPDV", true}, {"fSumParam", false}}));
    QVERIFY(text.endsWith(QStringLiteral("</COSTS>\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Each nesting level is indented by one more space. Flags are written as upper-case tags
    // holding True or False, and a false flag is written too. Empty COSTFIELDS are still written
    // as a pair of tags.
    QCOMPARE(lines.mid(0, 8),
             (QStringList{"<?xml version=\"1.0\" encoding=\"windows-1251\" ?>", "<COSTS>",
                          " <COST>", "  <FPDV>True</FPDV>", "  <FSUMPARAM>False</FSUMPARAM>",
                          "  <COSTFIELDS>", "  </COSTFIELDS>", "  <COSTSRVS>"}));
    QVERIFY(lines.contains("    <NAME>Збірник &lt;А&gt; &amp; Б</NAME>"));
    QVERIFY(lines.contains("      <NAME>Зйомка п'ята &lt;межі&gt; &amp; план&#13;&#10;рядок "
                           "2</NAME>"));
    // Numbers use a point whatever the workstation's separator, and 0.0001234 is written out in
    // full.
    QVERIFY(lines.contains("        <PVALUE>12.5</PVALUE>"));
    QVERIFY(lines.contains("        <PVALUE>0.0001234</PVALUE>"));
    // The stamp is written as yyyy-MM-dd HH:mm:ss.
    QVERIFY(lines.contains("        <CREATED>2008-03-05 14:30:15</CREATED>"));
    QVERIFY(lines.contains("        <KOF>1.2</KOF>"));
    QVERIFY(lines.contains("       <COSTVALUE>"));
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QString& l) { return l.startsWith("        <FULLNAME>"); }));
    // The "<ID_COST" prefix covers every key tag of the four cost tables, so no key and no
    // agreement key reaches the file.
    for (const QString& line : lines)
        QVERIFY2(!line.contains("<ID_COST") && !line.contains("<ID_AGREEMENT>"), qPrintable(line));
}

void TestEstimateExchange::emptyEstimateWritesTheFrame()
{
    const Key agreement = c().agreement();
    const QString text = CodePage::decode1251(exchange::exportEstimate(db(), agreement, {}));
    // With no collections and no flags, the file is just the header and the empty frame.
    QCOMPARE(text,
             QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<COSTS>\r\n "
                            "<COST>\r\n  <COSTFIELDS>\r\n  </COSTFIELDS>\r\n  <COSTSRVS>\r\n "
                            " </COSTSRVS>\r\n </COST>\r\n</COSTS>\r\n"));
    // The text here is all ASCII, so its UTF-8 bytes are the same as the code-page bytes the
    // parser is normally given.
    const exchange::EstimateFile file = exchange::parseEstimate(text.toUtf8());
    QVERIFY(file.hasHeader);
    QVERIFY(file.collections.isEmpty());
}

// A file of the earlier writer: a comma workstation's numbers and dates, no
// escaping, so a "<" cuts the name; read on a point workstation.
void TestEstimateExchange::olderFileOnAPointWorkstation()
{
    // The workstation uses a point while the file's numbers use a comma: 1234,56, 1,2 and 12,5.
    // The date is written as dd.MM.yyyy.
    ScopedWorkstationLocale point(withSeparator(u'.'));
    const QByteArray bytes = fileOf({"<?xml version=\"1.0\" encoding=\"windows-1251\" ?>",
                                     "<COSTS>",
                                     " <COST>",
                                     "  <FINDEX>true</FINDEX>",
                                     "  <COSTFIELDS>",
                                     "  </COSTFIELDS>",
                                     "  <COSTSRVS>",
                                     "   <COSTSRV>",
                                     "    <ID_SERVICE>7</ID_SERVICE>",
                                     "    <NUMBER>3</NUMBER>",
                                     "    <NAME>Збірник</NAME>",
                                     "    <SUMM>1234,56</SUMM>",
                                     "    <COSTLNKS>",
                                     "     <COSTLNK>",
                                     "      <NAME>Межа a<b</NAME>",
                                     "      <KOF>1,2</KOF>",
                                     "      <FACTIVE>False</FACTIVE>",
                                     "      <COSTPARAMS>",
                                     "       <COSTPARAM>",
                                     "        <PVALUE>12,5</PVALUE>",
                                     "        <CREATED>05.03.2008 14:30:00</CREATED>",
                                     "       </COSTPARAM>",
                                     "      </COSTPARAMS>",
                                     "      <COSTVALUES>",
                                     "      </COSTVALUES>",
                                     "     </COSTLNK>",
                                     "    </COSTLNKS>",
                                     "   </COSTSRV>",
                                     "  </COSTSRVS>",
                                     " </COST>",
                                     "</COSTS>"});
    const Key target = c().agreement();
    const QVariantMap flags =
        exchange::importEstimate(db(), target, exchange::parseEstimate(bytes));
    // The lower-case "true" of FINDEX is still read as a flag.
    QCOMPARE(flags, (QVariantMap{{"fIndex", true}}));
    // The collection keeps ID_Service 7 from the file, and the sum 1234,56 reads as 1234.56.
    QCOMPARE(rows("SELECT ID_Service, Number, Summ FROM CostSrv WHERE ID_Agreement = ?", {target}),
             (QList<QVariantList>{{7.0, 3.0, 1234.56}}));
    // The section takes its collection's service and the next number.
    QCOMPARE(rows("SELECT ID_Service, Number, Name, Kof, fActive FROM CostLnk WHERE "
                  "ID_Agreement = ?",
                  {target}),
             (QList<QVariantList>{{7.0, 1.0, "Межа a", 1.2, 0.0}}));
    // 12,5 is read as 12.5 even though the workstation's separator is a point.
    QCOMPARE(db().scalar("SELECT PValue FROM CostParam").toDouble(), 12.5);
    // The dd.MM.yyyy stamp reads back as 5 March 2008, 14:30.
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostParam WHERE Created = ?",
                         {QDateTime(QDate(2008, 3, 5), QTime(14, 30))})
                 .toInt(),
             1);
}

// Keys, parent keys and agreement columns named in a file are not written:
// the rows land in the target agreement under their new parents.
void TestEstimateExchange::hostileFileWritesOnlyExportedColumns()
{
    // The victim has Sum_Real 5000 and is named in the file's ID_AGREEMENT tags. The other
    // agreement is named in the section's tag. The file also carries SUM_REAL tags and keys of 1.
    const Key victim = c().agreement({.sumReal = 5000.0});
    const Key other = c().agreement();
    const Key target = c().agreement();
    const QString v = QString::number(victim);
    const QByteArray bytes =
        fileOf({"<COSTS>",
                " <COST>",
                "  <SUM_REAL>1</SUM_REAL>",
                "  <ID_AGREEMENT>" + v + "</ID_AGREEMENT>",
                "  <FPDV>True</FPDV>",
                "  <COSTFIELDS>",
                "  </COSTFIELDS>",
                "   <COSTSRV>",
                "    <ID_COSTSRV>1</ID_COSTSRV>",
                "    <ID_AGREEMENT>" + v + "</ID_AGREEMENT>",
                "    <SUM_REAL>1</SUM_REAL>",
                "    <COSTLNKS>",
                "     <COSTLNK>",
                "      <ID_COSTLNK>1</ID_COSTLNK>",
                "      <ID_AGREEMENT>" + QString::number(other) + "</ID_AGREEMENT>",
                "      <NAME>Розділ</NAME>",
                "      <COSTPARAMS>",
                "       <COSTPARAM>",
                "        <ID_COSTPARAM>1</ID_COSTPARAM>",
                "        <ID_COSTLNK>1</ID_COSTLNK>",
                "        <PVALUE>2</PVALUE>",
                "       </COSTPARAM>",
                "      </COSTPARAMS>",
                "      <COSTVALUES>",
                "       <COSTVALUE>",
                "        <ID_COSTLNK>1</ID_COSTLNK>",
                "        <FULLNAME>x</FULLNAME>",
                "        <KOF>1.5</KOF>",
                "       </COSTVALUE>",
                "      </COSTVALUES>",
                "     </COSTLNK>",
                "    </COSTLNKS>",
                "   </COSTSRV>",
                "  </COSTSRVS>",
                " </COST>",
                "</COSTS>"});
    const QVariantMap flags =
        exchange::importEstimate(db(), target, exchange::parseEstimate(bytes));
    // SUM_REAL and ID_AGREEMENT at the estimate level come back neither as flags nor as writes.
    // Only FPDV is returned.
    QCOMPARE(flags, (QVariantMap{{"fPDV", true}}));
    // The victim's Sum_Real stays 5000 despite the file's SUM_REAL of 1.
    QCOMPARE(
        db().scalar("SELECT Sum_Real FROM Agreement WHERE ID_Agreement = ?", {victim}).toDouble(),
        5000.0);
    for (const char* table : {"CostSrv", "CostLnk"})
        QCOMPARE(db().scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE ID_Agreement = ?")
                                 .arg(QLatin1String(table)),
                             {target})
                     .toInt(),
                 1);
    // Counting each whole table shows that no row went to the victim or the other agreement.
    QCOMPARE(count("CostSrv"), 1);
    QCOMPARE(count("CostLnk"), 1);
    // The parameter and the value hang from the section's new key, not from the ID_COSTLNK 1
    // written in the file.
    const QVariant section = db().scalar("SELECT ID_CostLnk FROM CostLnk");
    QCOMPARE(db().scalar("SELECT ID_CostLnk FROM CostParam"), section);
    QCOMPARE(db().scalar("SELECT ID_CostLnk FROM CostValue"), section);
    QCOMPARE(db().scalar("SELECT Kof FROM CostValue").toDouble(), 1.5);
}

void TestEstimateExchange::badFilesWriteNothing_data()
{
    // A positive cut keeps that many leading lines. -1 drops only the last line, "</COSTS>". 0
    // keeps the whole file.
    QTest::addColumn<int>("cut");          // lines kept of the exported file, 0 for all
    QTest::addColumn<QString>("replaced"); // the last line that begins so
    QTest::addColumn<QString>("replace");  // gives way to a bad one
    // A fragment that the error text must contain.
    QTest::addColumn<QString>("error");
    QTest::newRow("cut inside a value row") << 30 << QString() << QString() << "не дописано";
    QTest::newRow("cut before the end") << -1 << QString() << QString() << "</COSTS>";
    QTest::newRow("cut inside the header") << 4 << QString() << QString() << "не дописано";
    // "Так" in the place of the last section's NAME line stands where a Boolean is expected.
    QTest::newRow("a Boolean that is not one") << 0 << "      <NAME>"
                                               << "      <FACTIVE>Так</FACTIVE>"
                                               << "boolean";
    QTest::newRow("a date in no known form") << 0 << "        <CREATED>"
                                             << "        <CREATED>вчора</CREATED>"
                                             << "вчора";
}

// A truncated or bad file changes nothing, whatever part of it is sound.
void TestEstimateExchange::badFilesWriteNothing()
{
    QFETCH(int, cut);
    QFETCH(QString, replaced);
    QFETCH(QString, replace);
    QFETCH(QString, error);
    const Key source = builtEstimate();
    // SkipEmptyParts drops the empty piece after the final CRLF, so removeLast removes "</COSTS>"
    // itself.
    QStringList lines = CodePage::decode1251(exchange::exportEstimate(db(), source, {}))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (cut > 0)
        lines = lines.mid(0, cut);
    else if (cut < 0)
        lines.removeLast();
    if (!replace.isEmpty()) {
        // The bad value stands in the last section, after rows that are sound.
        const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                       [&](const QString& l) { return l.startsWith(replaced); });
        QVERIFY(last != lines.rend());
        *last = replace;
    }
    const Key target = c().agreement();
    const QList<QVariantList> before = content(target);
    // Parsing runs inside the lambda, so an error from parseEstimate is caught as well as one from
    // importEstimate.
    const QString text = errorOf(
        [&] { exchange::importEstimate(db(), target, exchange::parseEstimate(fileOf(lines))); });
    QVERIFY2(text.contains(error), qPrintable(text));
    // The target had no rows before the import, so both checks show that the rows read before the
    // error were not kept.
    QCOMPARE(content(target), before);
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostLnk WHERE ID_Agreement = ?", {target}).toInt(),
             0);
}

void TestEstimateExchange::importingTwiceAppendsTwice()
{
    const Key source = builtEstimate();
    // The file is parsed once and imported twice.
    const exchange::EstimateFile file =
        exchange::parseEstimate(exchange::exportEstimate(db(), source, {}));
    const Key target = c().agreement();
    exchange::importEstimate(db(), target, file);
    exchange::importEstimate(db(), target, file);
    // Nothing detects the repeat, so the second import adds another collection and two more
    // sections.
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostSrv WHERE ID_Agreement = ?", {target}).toInt(),
             2);
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostLnk WHERE ID_Agreement = ?", {target}).toInt(),
             4);
}

// Closing the progress window stops the import after the section being
// written: the sections before it stay whole, none after it is begun.
void TestEstimateExchange::stoppedImportKeepsWholeSections()
{
    const Key source = builtEstimate();
    const exchange::EstimateFile file =
        exchange::parseEstimate(exchange::exportEstimate(db(), source, {{"fPDV", true}}));
    const Key target = c().agreement();
    QList<QPair<int, int>> asked;
    const QVariantMap flags =
        exchange::importEstimate(db(), target, file, [&](int done, int total) {
            asked.append({done, total});
            return false; // the window was closed while the first section was written
        });
    // Counts the CostParam and CostValue rows under the agreement's sections. The extra condition
    // in `where` narrows the count to one section.
    const auto rowsOf = [this](Key agreement, const QString& where) {
        int rows = 0;
        for (const char* table : {"CostParam", "CostValue"})
            rows += db().scalar(QStringLiteral("SELECT Count(*) FROM %1 R, CostLnk L WHERE "
                                               "R.ID_CostLnk = L.ID_CostLnk AND "
                                               "L.ID_Agreement = ?%2")
                                    .arg(QLatin1String(table), where),
                                {agreement})
                        .toInt();
        return rows;
    };
    // The collection and the first section with its rows, of all the file's rows.
    QCOMPARE(asked,
             (QList<QPair<int, int>>{{2 + rowsOf(source, QStringLiteral(" AND L.Number = 1")),
                                      3 + rowsOf(source, QString())}}));
    // The file's flags are returned even when the import is stopped.
    QCOMPARE(flags, (QVariantMap{{"fPDV", true}}));
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostLnk WHERE ID_Agreement = ?", {target}).toInt(),
             1);
    // The section written has all its parameters and values.
    const auto rowsOfFirst = [this](Key agreement, const char* table) {
        return db()
            .scalar(QStringLiteral("SELECT Count(*) FROM %1 R, CostLnk L WHERE R.ID_CostLnk = "
                                   "L.ID_CostLnk AND L.ID_Agreement = ? AND L.Number = 1")
                        .arg(QLatin1String(table)),
                    {agreement})
            .toInt();
    };
    for (const char* table : {"CostParam", "CostValue"}) {
        // Guards against a 0 = 0 comparison.
        QVERIFY(rowsOfFirst(source, table) > 0);
        QCOMPARE(rowsOfFirst(target, table), rowsOfFirst(source, table));
    }
}

// Each time the import asks whether to carry on (the progress window takes
// the user's keys then) no transaction is open: another workstation's save,
// waiting half a second at most for the write lock, goes through at once.
void TestEstimateExchange::othersWriteBetweenSections()
{
    const Key source = builtEstimate();
    const exchange::EstimateFile file =
        exchange::parseEstimate(exchange::exportEstimate(db(), source, {}));
    const Key target = c().agreement();
    // A second connection of the same database, which waits at most 500 ms for the write lock.
    auto other = m_db->connect();
    other->setWriteLockWait(500);
    QStringList failures;
    int asked = 0, openWhenAsked = 0;
    // The answer is always true, so every section is written.
    exchange::importEstimate(db(), target, file, [&](int done, int) {
        ++asked;
        // Counts the calls made while this thread still holds a transaction.
        openWhenAsked += Transaction::openOnThisThread();
        try {
            // A save from the other connection in its own transaction. A DbError, such as a lock
            // not granted in time, is recorded rather than thrown.
            Transaction transaction(*other);
            other->exec(QStringLiteral("UPDATE Agreement SET fPDV = ? WHERE ID_Agreement = ?"),
                        {done % 2, target});
            transaction.commit();
        } catch (const DbError& error) {
            failures.append(error.text());
        }
        return true;
    });
    QCOMPARE(failures, QStringList());
    QCOMPARE(openWhenAsked, 0);
    // The one collection has two sections, and one question is asked after each.
    QCOMPARE(asked, 2);
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostLnk WHERE ID_Agreement = ?", {target}).toInt(),
             2);
}

// The progress of an import runs over the rows the file writes, after every
// whole unit, and ends full: also for a file of the earlier writer whose
// collection has no sections, and for one whose single section holds many rows.
void TestEstimateExchange::gaugeRunsOverTheRowsToTheEnd()
{
    // An empty collection written without COSTLNKS, then a collection with one section of 40
    // parameters.
    QStringList lines{"<?xml version=\"1.0\" encoding=\"windows-1251\" ?>",
                      "<COSTS>",
                      " <COST>",
                      "  <COSTFIELDS>",
                      "  </COSTFIELDS>",
                      "  <COSTSRVS>",
                      "   <COSTSRV>",
                      "    <NAME>Порожній збірник</NAME>",
                      "   </COSTSRV>",
                      "   <COSTSRV>",
                      "    <NAME>Збірник</NAME>",
                      "    <COSTLNKS>",
                      "     <COSTLNK>",
                      "      <NAME>Розділ</NAME>",
                      "      <COSTPARAMS>"};
    for (int i = 1; i <= 40; ++i)
        lines << "       <COSTPARAM>" << QStringLiteral("        <PVALUE>%1</PVALUE>").arg(i)
              << "       </COSTPARAM>";
    lines << "      </COSTPARAMS>"
          << "     </COSTLNK>"
          << "    </COSTLNKS>"
          << "   </COSTSRV>"
          << "  </COSTSRVS>"
          << " </COST>"
          << "</COSTS>";
    const Key target = c().agreement();
    QList<QPair<int, int>> asked;
    exchange::importEstimate(db(), target, exchange::parseEstimate(fileOf(lines)),
                             [&](int done, int total) {
                                 asked.append({done, total});
                                 return true;
                             });
    // The empty collection, then the collection with its section and 40 parameters.
    QCOMPARE(asked, (QList<QPair<int, int>>{{1, 43}, {43, 43}}));
    QCOMPARE(db().scalar("SELECT Count(*) FROM CostParam").toInt(), 40);
}

VORN_DB_TEST_MAIN(TestEstimateExchange)
#include "tst_estimate_exchange.moc"
