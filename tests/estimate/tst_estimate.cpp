// The estimate engine over a database: a small catalogue built by inserts,
// agreements with estimates, the engine's commands, and the rows read back.
// Every case runs on SQLite and, with VORN_TEST_PG, on PostgreSQL.
#include "CatalogueBuilder.h"
#include "CatalogueSql.h"
#include "support/TestDatabase.h"

#include "estimate/EstimateEngine.h"

#include "platform/db/Connection.h"
#include "platform/text/AppError.h"
#include "platform/text/Money.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

using namespace estimate;
using namespace estimate::fixture;
using namespace TestSupport;

namespace {

// Settings with every tax and automatic step off, so that sums show plainly.
EstimateSettings plainSettings()
{
    // Cases that need a tax or a step switch its flag back on in m_settings after init, before the
    // first command.
    EstimateSettings s;
    s.cbNDS = false;
    s.cbEDP = false;
    s.cbExpertise = false;
    s.cbAutoAppend = false;
    s.cbIndex = false;
    return s;
}

// A Null value never matches, so a column left empty fails even where 0 is expected; the tolerance
// is an absolute 1e-9.
bool near(const QVariant& value, double expected)
{
    return !value.isNull() && std::fabs(value.toDouble() - expected) < 1e-9;
}

} // namespace

// On failure the message gives the expression's text, the stored value and the expected number.
#define QCOMPARE_MONEY(value, expected)                                                            \
    QVERIFY2(near(value, expected), qPrintable(QStringLiteral("%1 is %2, expected %3")             \
                                                   .arg(#value, (value).toString())                \
                                                   .arg(expected)))

class TestEstimate : public QObject
{
    Q_OBJECT

private:
    // Folder handed to installTables; it lives as long as the test object.
    TempFolder m_folder;
    // One database for the whole run, made in initTestCase; init only empties its tables.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CatalogueBuilder> m_c;
    // The engine reads settings through a callback that returns this field, so a case may change
    // it after init and the next command sees the change.
    EstimateSettings m_settings;
    std::unique_ptr<EstimateEngine> m_engine;

    Connection& db() { return m_db->connection(); }
    CatalogueBuilder& c() { return *m_c; }
    EstimateEngine& engine() { return *m_engine; }

    // One value through Connection::scalar; binds fill the ? placeholders in order.
    QVariant cell(const QString& sql, const QVariantList& binds = {})
    {
        return db().scalar(sql, binds);
    }
    int count(const QString& sql, const QVariantList& binds = {})
    {
        // A Null result reads as 0.
        return cell(sql, binds).toInt();
    }
    // Every row of a query, each as its columns' values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = db().query(sql, binds);
        QList<QVariantList> result;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).isNull() ? QVariant()
                                               : q.value(i)); // one Null on both engines
            result.append(row);
        }
        return result;
    }
    // The column name is formatted into the SQL text, so only fixed column names are passed.
    QVariant section(Key id, const QString& column)
    {
        return cell(QStringLiteral("SELECT %1 FROM CostLnk WHERE ID_CostLnk = ?").arg(column),
                    {id});
    }
    QVariant agreementColumn(Key id, const QString& column)
    {
        return cell(QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?").arg(column),
                    {id});
    }
    // The value rows of a section with the columns named, by ID_TypeValue and key.
    QList<QVariantList> values(Key section, const QString& columns)
    {
        return rows(QStringLiteral("SELECT %1 FROM CostValue WHERE ID_CostLnk = ? "
                                   "ORDER BY ID_TypeValue, ID_CostValue")
                        .arg(columns),
                    {section});
    }
    // Rows with an ID_TypeKof hold a note's coefficient for the same kind, such as "Значення -
    // Площа", and are left out so that the plain parameter's value is read.
    QVariant parameter(Key section, Key kind, const QString& column = QStringLiteral("PValue"))
    {
        return cell(QStringLiteral("SELECT %1 FROM CostParam WHERE ID_CostLnk = ? AND "
                                   "ID_TypeParameter = ? AND ID_TypeKof IS NULL")
                        .arg(column),
                    {section, kind});
    }
    // What the estimate holds, keys of value rows and time stamps left out.
    QList<QVariantList> snapshot(Key agreement)
    {
        // Five result sets, each ordered by keys, are joined into one list so that two snapshots
        // compare with a single QCOMPARE.
        QList<QVariantList> all =
            rows(QStringLiteral("SELECT ID_CostSrv, ID_Service, Number, Name, Summ, fActive FROM "
                                "CostSrv WHERE ID_Agreement = ? ORDER BY ID_CostSrv"),
                 {agreement});
        all += rows(QStringLiteral("SELECT ID_CostLnk, Number, ID_Service, ID_ServiceList, "
                                   "ID_ServiceType, Name, Sum_Field, Sum_Cameral, Kof, KofA, KofB, "
                                   "Calculation, KofDaysA, KofDaysB, DaysA, DaysB FROM CostLnk "
                                   "WHERE ID_Agreement = ? ORDER BY ID_CostLnk"),
                    {agreement});
        all += rows(QStringLiteral("SELECT P.ID_CostParam, P.ID_CostLnk, P.ID_TypeParameter, "
                                   "P.Number, P.Name, P.PValue, P.ID_TypeKof, P.ID_ServiceList "
                                   "FROM CostParam P, CostLnk L WHERE P.ID_CostLnk = L.ID_CostLnk "
                                   "AND L.ID_Agreement = ? ORDER BY P.ID_CostParam"),
                    {agreement});
        all += rows(QStringLiteral("SELECT V.ID_CostLnk, V.ID_TypeValue, V.ID_TypeCalc, "
                                   "V.ID_ServiceTbl, V.ID_TypeParameter, V.Name, V.A, V.B, "
                                   "V.DaysA, V.DaysB, V.Formula, V.Kof, V.ParamA, V.ParamB, "
                                   "V.Description, V.Calculation, V.SumValue, V.ID_ServiceKof, "
                                   "V.ID_TypeKof FROM CostValue V, CostLnk L WHERE V.ID_CostLnk "
                                   "= L.ID_CostLnk AND L.ID_Agreement = ? ORDER BY V.ID_CostLnk, "
                                   "V.ID_TypeValue, V.ID_CostValue"),
                    {agreement});
        all += rows(QStringLiteral("SELECT Sum_Full, Sum_PDV, fSumParam FROM Agreement WHERE "
                                   "ID_Agreement = ?"),
                    {agreement});
        return all;
    }
    // Only AppError is caught; any other exception goes on to the test framework.
    QString errorOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const AppError& error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    }

    // One collection with one section of its own sum: a single-row value
    // table A = 1000 priced by an area in hectares, and a note on A of 1.2.
    struct Simple
    {
        // Keys of the rows simpleEstimate inserts, zero until set.
        Key area = 0, hectare = 0, service = 0, catalogue = 0, agreement = 0, section = 0;
    };
    // With the default 1.5 ha the section comes to 1000 * 1.5 * 1.2 = 1800; a case passing 2.0
    // starts from 2400.
    Simple simpleEstimate(double areaValue = 1.5)
    {
        Simple s;
        s.hectare = c().unit("га");
        s.area = c().kind("Площа, га", 9, s.hectare);
        s.service = c().service();
        // Designated initializers set only the named fields; the others keep their SectionFields
        // defaults.
        s.catalogue = c().section(s.service, {.table = "Табл. 2"});
        c().param(s.catalogue,
                  {.kind = s.area, .column = 4, .number = 1, .defaultValue = 1.0, .name = "Площа"});
        c().row(s.catalogue, {.number = 1, .a = 1000.0});
        // The triple braces open the struct, the array and its first ConditionFields; the other
        // three conditions stay empty.
        c().note(
            s.catalogue,
            {.number = 1, .conditions = {{{.kind = s.area, .op = 8}}}, .typeCalc = 1, .kof = 1.2});
        s.agreement = c().agreement();
        c().collection(s.agreement, s.service, 1);
        s.section = c().costSection(s.agreement, s.service, s.catalogue);
        c().costParam(s.section, s.area, areaValue, 1);
        return s;
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void workedExampleThroughTheDatabase();
    void rebuildTwiceGivesTheSameRows();
    void parametersFromTheCatalogue();
    void generalSectionsAndCollections();
    void valueTableMatching();
    void notesAndTheirConditions();
    void variableAndReferenceCoefficients();
    void enclosingSectionNotes();
    void sectionKindFollowsTheCatalogue();
    void secondPassOnTheEstimateSum();
    void marksAndSectionKinds();
    void processingOrderAndTies();
    void formulaErrorRollsBackEverything();
    void longFormulaRollsBackTheMatching();
    void indexation_data();
    void indexation();
    void sumParameterFlag();
    void agreementTotals();
    void amountsStoredToTheKopeck_data();
    void amountsStoredToTheKopeck();
    void plotTotalsIntoParameters();
    void parameterWithoutValue();
    void formulasGoToTheGivenEvaluator();
    void catalogueBuiltThroughTheForms_data();
    void catalogueBuiltThroughTheForms();
};

// Tables are installed once for the whole run.
void TestEstimate::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    installTables(db(), m_folder.path());
}

void TestEstimate::init()
{
    // Emptying comes first, so each case starts with empty tables, a fresh builder and plain
    // settings.
    clearTables(db());
    m_c = std::make_unique<CatalogueBuilder>(db());
    m_settings = plainSettings();
    // Every case uses standardFormulaEvaluator except formulasGoToTheGivenEvaluator, which builds
    // an engine of its own.
    m_engine = std::make_unique<EstimateEngine>(db(), standardFormulaEvaluator(),
                                                [this] { return m_settings; });
}

void TestEstimate::cleanupTestCase()
{
    // The engine and the builder hold references to the connection, so they are released before
    // the database.
    m_engine.reset();
    m_c.reset();
    m_db.reset();
}

// A table row A = 1000 with 1.5 ha and a note on A of 1.2: 1800 of field work.
void TestEstimate::workedExampleThroughTheDatabase()
{
    const Simple s = simpleEstimate();
    engine().RebuildEstimate(s.agreement);

    // All 1800 is field work because the catalogue section has no field or cameral shares, and
    // Sum_Cameral is written as 0 rather than left Null.
    QCOMPARE_MONEY(section(s.section, "Sum_Field"), 1800);
    QCOMPARE_MONEY(section(s.section, "Sum_Cameral"), 0);
    QCOMPARE_MONEY(section(s.section, "Sum"), 1800);
    // Calculation text uses a decimal comma, so 1.5 appears as "1,5".
    QCOMPARE(section(s.section, "Calculation").toString(), QStringLiteral("1000*1,5*1,2"));
    QVERIFY(section(s.section, "DaysA").isNull());
    const QList<QVariantList> v =
        values(s.section, "ID_TypeValue, Name, Description, Calculation, Kof, SumValue");
    // Row 0 is the matched table row and row 1 the note; the note's row carries Kof 1.2 and no
    // SumValue of its own.
    QCOMPARE(v.size(), 2);
    QCOMPARE(v[0][0].toInt(), 0);
    QCOMPARE(v[0][1].toString(), QStringLiteral("Табл. 2"));
    QCOMPARE(v[0][2].toString(), QStringLiteral("А = 1000*1,5"));
    // The table row's Calculation names the parameter's value with its unit's name.
    QCOMPARE(v[0][3].toString(), QStringLiteral("1,5 га"));
    QCOMPARE(v[1][0].toInt(), 1);
    QCOMPARE(v[1][1].toString(), QStringLiteral("п. № 1"));
    QCOMPARE(v[1][2].toString(), QStringLiteral("Ка х (1,2)"));
    QCOMPARE_MONEY(v[1][4], 1.2);
    QVERIFY(v[1][5].isNull());
    QCOMPARE_MONEY(cell("SELECT Summ FROM CostSrv"), 1800);
    QCOMPARE_MONEY(agreementColumn(s.agreement, "Sum_Full"), 1800);
    // VAT is off in plainSettings, so Sum_PDV stays Null rather than 0.
    QVERIFY(agreementColumn(s.agreement, "Sum_PDV").isNull());
    QVERIFY(!agreementColumn(s.agreement, "Edited").isNull());
}

void TestEstimate::rebuildTwiceGivesTheSameRows()
{
    // Automatic steps, indexation and VAT are on, so that the second rebuild has every kind of row
    // to reproduce.
    m_settings.cbAutoAppend = true;
    m_settings.cbIndex = true;
    m_settings.cbNDS = true;
    const Simple s = simpleEstimate(2.0);
    const Key scale = c().kind("Масштаб", 5);
    const Key koef = c().kind("Коефіцієнт", 0);
    // At the scale's default of 500 this note holds, and typeKof 1 gives it a coefficient row the
    // user may change.
    c().note(s.catalogue,
             {.number = 2,
              .conditions = {{{.kind = scale, .op = 0, .from = 500.0, .defaultValue = 500.0}}},
              .typeCalc = 0,
              .typeKof = 1,
              .kof = 1.3,
              .nameParameter = "Масштаб"});
    // The formula note takes n as the kind's default of 2, so it adds 2*10 = 20.
    c().note(s.catalogue,
             {.number = 3,
              .conditions = {{{.kind = koef, .op = 2, .from = 0.0, .defaultValue = 2.0}}},
              .typeCalc = 3,
              .formula = "n*10"});
    // A general section for cbAutoAppend to add, and a collection coefficient of 1.1 for cbIndex.
    const Key general = c().section(s.service, {.type = 1, .name = "Загальні положення"});
    c().coefficient(s.service, {.kof = 1.1});
    c().note(general, {.number = 1,
                       .conditions = {{{.kind = koef, .op = 8, .from = 0.0, .defaultValue = 1.0}}},
                       .typeCalc = 0,
                       .kof = 1.05});

    engine().RebuildEstimate(s.agreement);
    const QList<QVariantList> first = snapshot(s.agreement);
    // The automatic step adds exactly one general section.
    QVERIFY(count("SELECT COUNT(*) FROM CostLnk WHERE ID_ServiceType = 1") == 1);
    engine().RebuildEstimate(s.agreement);
    // A second rebuild must add, drop and change no row.
    QCOMPARE(snapshot(s.agreement), first);

    // A value the user gives survives, and no parameter row is added.
    const int parameters = count("SELECT COUNT(*) FROM CostParam");
    db().exec("UPDATE CostParam SET PValue = 1000 WHERE ID_CostLnk = ? AND ID_TypeParameter = ?",
              {s.section, scale});
    engine().RebuildEstimate(s.agreement);
    // The count stays as it was before the update: the rebuild keeps the user's row instead of
    // adding another.
    QCOMPARE(count("SELECT COUNT(*) FROM CostParam"), parameters);
    QCOMPARE_MONEY(parameter(s.section, scale), 1000);
    // The scale's note no longer holds: 1000 * 2 * 1.2 + 20 for the formula note.
    QCOMPARE_MONEY(section(s.section, "Sum"), 2420);
}

void TestEstimate::parametersFromTheCatalogue()
{
    const Key area = c().kind("Площа", 8);
    const Key money = c().kind("Вартість", 3);
    const Key scale = c().kind("Масштаб", 5);
    const Key points = c().kind("Точки", 15);
    const Key accuracy = c().kind("Клас точності", 6);
    const Key service = c().service();
    const Key grand = c().section(service, {.type = 2, .name = "Дід"});
    const Key parent = c().section(service, {.type = 0, .parent = grand, .name = "Батько"});
    const Key catalogue = c().section(service, {.parent = parent});
    c().param(
        catalogue,
        {.kind = area, .column = 9, .number = 2, .defaultValue = 100.0, .name = "Площа ділянки"});
    c().param(catalogue, {.kind = money, .column = 4, .number = 3, .name = "Ціна"});
    // Kind 999 is never inserted, so this parameter makes no row.
    c().param(catalogue, {.kind = 999, .column = 4, .number = 4, .name = "Зниклий вид"});
    // A note on the area (no second row), with a coefficient the user may change,
    // and a note of three conditions.
    c().note(catalogue, {.number = 1,
                         .conditions = {{{.kind = area, .op = 2, .from = 0.0}}},
                         .typeKof = 1,
                         .kof = 1.25,
                         .nameParameter = "Площа"});
    c().note(catalogue, {.number = 5,
                         .conditions = {{{.kind = scale, .op = 0, .defaultValue = 2000.0},
                                         {.kind = points, .op = 2, .defaultValue = 12.0},
                                         {.kind = accuracy, .op = 0, .defaultValue = 3.0},
                                         {.kind = area, .op = 0}}},
                         .count = 2,
                         .nameParameter = "Масштаб зйомки"});
    // A type-0 parent's notes reach nobody; the type-2 grandparent's do.
    c().note(parent, {.number = 1, .conditions = {{{.kind = 777, .op = 0}}}});
    c().note(grand, {.number = 4,
                     .conditions = {{{.kind = 888, .op = 0, .defaultValue = 7.0}}},
                     .typeKof = 1,
                     .kof = 0.9,
                     .nameParameter = "Рельєф"});

    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    // 12345 is no catalogue section, so this estimate section gets no parameter rows.
    const Key orphan = c().costSection(agreement, service, 12345, 2); // gone from the catalogue
    engine().EnsureEstimateParameters(agreement);

    const QList<QVariantList> p =
        rows("SELECT ID_TypeParameter, Number, Name, PValue, ID_TypeKof, ID_ServiceList FROM "
             "CostParam WHERE ID_CostLnk = ? ORDER BY ID_CostParam",
             {lnk});
    // A catalogue parameter keeps its own number (2). Rows that a note of the section adds take 10
    // plus the note's number (1 gives 11, 5 gives 15). Rows from an enclosing section's note take
    // 100 plus its number (4 gives 104) and carry that section's key. Coefficient rows of typeKof
    // 1 are named "Значення - " plus the note's parameter name and take its kof. Note 5's first
    // condition takes the note's parameter name, the others their kind's, and its area is not
    // added twice.
    const QList<QVariantList> expected{
        {area, 2, "Площа ділянки", 100.0, QVariant(), QVariant()},
        {area, 11, "Значення - Площа", 1.25, 1, QVariant()},
        {scale, 15, "Масштаб зйомки", 2000.0, QVariant(), QVariant()},
        {points, 15, "Точки", 12.0, QVariant(), QVariant()},
        {accuracy, 15, "Клас точності", 3.0, QVariant(), QVariant()},
        {888, 104, "Рельєф", 7.0, QVariant(), grand},
        {888, 104, "Значення - Рельєф", 0.9, 1, grand},
    };
    // Columns are compared one at a time through conversions, so integer and real storage on
    // either engine compare alike; ID_TypeKof is checked only for being Null.
    QCOMPARE(p.size(), expected.size());
    for (int i = 0; i < p.size(); ++i) {
        QCOMPARE(p[i][0].toLongLong(), expected[i][0].toLongLong());
        QCOMPARE(p[i][1].toInt(), expected[i][1].toInt());
        QCOMPARE(p[i][2].toString(), expected[i][2].toString());
        QCOMPARE(p[i][3].toDouble(), expected[i][3].toDouble());
        QCOMPARE(p[i][4].isNull(), expected[i][4].isNull());
        QCOMPARE(p[i][5].toLongLong(), expected[i][5].toLongLong());
    }
    QCOMPARE(count("SELECT COUNT(*) FROM CostParam WHERE ID_CostLnk = ?", {orphan}), 0);
    // A second call finds every row present and adds none.
    engine().EnsureEstimateParameters(agreement);
    QCOMPARE(count("SELECT COUNT(*) FROM CostParam"), int(expected.size()));
}

void TestEstimate::generalSectionsAndCollections()
{
    // With cbAutoAppend the rebuild adds the general section itself.
    m_settings.cbAutoAppend = true;
    const Key service = c().service("Збірник цін 2008");
    const Key other = c().service("Інший збірник");
    const Key catalogue = c().section(service, {.number = 3});
    const Key top = c().section(service, {.type = 1, .number = 2, .name = "Загальні"});
    c().section(service, {.type = 1, .parent = top, .number = 1, .name = "Підрозділ"});
    c().section(service, {.type = 1, .number = 5, .name = "Ще загальні"});
    const Key otherCatalogue = c().section(other, {});
    const Key agreement = c().agreement();
    c().costSection(agreement, service, catalogue);
    c().costSection(agreement, other, otherCatalogue);
    // 4242 is no collection: the section stays, but no CostSrv row is made for it.
    c().costSection(agreement, 4242, otherCatalogue); // no such collection

    // "Підрозділ" has a parent and "Ще загальні" is numbered 5, so "Загальні" is taken, and the
    // added section is numbered 99.
    engine().RebuildEstimate(agreement);
    // The collections the sections use, numbered in key order and named after the catalogue.
    QCOMPARE(rows("SELECT ID_Service, Number, Name FROM CostSrv ORDER BY Number"),
             (QList<QVariantList>{{service, 1, "Збірник цін 2008"}, {other, 2, "Інший збірник"}}));
    // One general section of the first collection: the top-level one first by Number.
    QCOMPARE(rows("SELECT ID_Service, ID_ServiceList, ID_ServiceType, Number, Name FROM CostLnk "
                  "WHERE ID_ServiceType = 1"),
             (QList<QVariantList>{{service, top, 1, 99, "Загальні"}}));
    // A rebuild adds nothing once the general section and collections exist: 3 given sections plus
    // 1 added, and 2 collections.
    engine().RebuildEstimate(agreement);
    QCOMPARE(count("SELECT COUNT(*) FROM CostLnk"), 4);
    QCOMPARE(count("SELECT COUNT(*) FROM CostSrv"), 2);

    // With the step off, the second agreement gets only the section it was given.
    m_settings.cbAutoAppend = false;
    const Key second = c().agreement();
    c().costSection(second, service, catalogue);
    engine().RebuildEstimate(second);
    QCOMPARE(count("SELECT COUNT(*) FROM CostLnk WHERE ID_Agreement = ?", {second}), 1);
}

void TestEstimate::valueTableMatching()
{
    // Category and a range in hundreds of square metres (divisor 100); a
    // count multiplies A and B, and rows of measurer 1 take A from hectares.
    const Key category = c().kind("Категорія", 4);
    // The inner c().unit call inserts the unit first and its key becomes the kind's unit.
    const Key area = c().kind("Площа", 8, c().unit("кв.м"));
    const Key hectares = c().kind("Площа, га", 9, c().unit("га"));
    const Key pieces = c().kind("Кількість", 14, c().unit("шт"));
    const Key service = c().service();
    const Key catalogue = c().section(service, {.perField = 60.0, .perCameral = 40.0});
    c().param(catalogue, {.kind = category, .column = 0, .number = 1});
    // The area is the parameter of both bounds (columns 9 and 1), each divided by 100, so 1500 sq
    // m is tested as 15 against every row's range.
    c().param(catalogue, {.kind = area, .column = 9, .number = 2, .divisor = 100});
    c().param(catalogue, {.kind = area, .column = 1, .number = 3, .divisor = 100});
    c().param(catalogue, {.kind = hectares, .column = 4, .number = 4, .unit = 1});
    c().param(catalogue, {.kind = pieces, .column = 6, .number = 5});
    const Key r1 =
        c().row(catalogue, {.number = 1, .category = 1, .bounds = {0.0, 10.0}, .a = 100.0});
    const Key r2 =
        c().row(catalogue, {.number = 2, .category = 1, .bounds = {10.0, 20.0}, .a = 200.0});
    const Key r3 = c().row(catalogue, {.number = 3,
                                       .category = 2,
                                       .bounds = {0.0, 20.0},
                                       .a = 300.0,
                                       .b = 50.0,
                                       .daysA = 3.0,
                                       .daysB = 2.0,
                                       .unit = 1});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    const Key categoryRow = c().costParam(lnk, category, 1.0, 1);
    const Key areaRow = c().costParam(lnk, area, 1500.0, 2);
    c().costParam(lnk, hectares, 2.0, 4);
    c().costParam(lnk, pieces, 3.0, 5);

    struct Case
    {
        double category, area;
        OptKey row;
        double sum;
        const char* calculation;
    };
    // In the last case 2000 / 100 = 20 lies in r3's range 0-20 with category 2, and A gives 300 *
    // 2 ha = 600.
    const Case cases[] = {
        {1, 1500, r2, 600, "3 шт"}, // 15 hundred: the second row, times 3 pieces
        {1, 1000, r1, 300, "3 шт"}, // 10: the lower of two rows sharing it
        {1, -50, r1, 300, "3 шт"},  // below the first step
        {1, 2500, {}, 0, ""},       // above the last
        {2, 2000, r3, 600, "3 га"}, // measurer 1: A times 2 ha, B times 3 pieces
    };
    for (const Case& x : cases) {
        // Each case rewrites both values and runs the matching and the calculation again; the
        // checks after the loop read what the last case left.
        db().exec("UPDATE CostParam SET PValue = ? WHERE ID_CostParam = ?",
                  {x.category, categoryRow});
        db().exec("UPDATE CostParam SET PValue = ? WHERE ID_CostParam = ?", {x.area, areaRow});
        engine().FillEstimateValues(agreement);
        engine().CalculateEstimate(agreement);
        const QVariant matched = cell(
            "SELECT ID_ServiceTbl FROM CostValue WHERE ID_CostLnk = ? AND ID_TypeValue = 0", {lnk});
        // No matched row shows as a Null ID_ServiceTbl, compared as an empty OptKey.
        QCOMPARE(matched.isNull() ? OptKey() : OptKey(matched.toLongLong()), x.row);
        QCOMPARE_MONEY(section(lnk, "Sum"), x.sum);
        QCOMPARE(cell("SELECT Calculation FROM CostValue WHERE ID_CostLnk = ? AND "
                      "ID_TypeValue = 0",
                      {lnk})
                     .toString(),
                 QString::fromUtf8(x.calculation));
    }
    // The last case: A 300 * 2 split 60/40, B 50 * 3 has no share of its own.
    const QList<QVariantList> v = values(lnk, "ParamA, ParamB, Description");
    QCOMPARE(v[0], (QVariantList{2.0, 3.0, "А = 300*2; В = 50*3"}));
    // The expected numbers fit 600 split 60/40 into 360 and 240, KofDaysA = 300 / 3 = 100,
    // KofDaysB = 50 / 2 = 25, DaysA = 360 / 100 = 3.6 and DaysB = 240 / 25 = 9.6.
    QCOMPARE_MONEY(section(lnk, "Sum_Field"), 360);
    QCOMPARE_MONEY(section(lnk, "Sum_Cameral"), 240);
    QCOMPARE_MONEY(section(lnk, "KofDaysA"), 100);
    QCOMPARE_MONEY(section(lnk, "KofDaysB"), 25);
    QCOMPARE_MONEY(section(lnk, "DaysA"), 3.6);
    QCOMPARE_MONEY(section(lnk, "DaysB"), 9.6);
}

void TestEstimate::notesAndTheirConditions()
{
    const Key scale = c().kind("Масштаб", 5);
    const Key relief = c().kind("Рельєф", 1);
    // A kind with no parameter row in the estimate, so its condition has no value to test.
    const Key absent = c().kind("Відсутній", 1);
    const Key service = c().service();
    const Key catalogue = c().section(service, {});
    c().param(catalogue, {.kind = scale, .column = 4, .number = 1});
    c().row(catalogue, {.number = 1, .a = 100.0});
    // Each note of the scale that holds writes a row; notes of one kind and
    // one target overwrite each other, the later one winning.
    c().note(catalogue, {.number = 1,
                         .conditions = {{{.kind = scale, .op = 0, .from = 1.0},
                                         {.kind = relief, .op = 2, .from = 2.0}}},
                         .count = 1,
                         .joins = {0},
                         .typeCalc = 3,
                         .kof = 10.0,
                         .nameTable = "та"});
    c().note(catalogue, {.number = 2,
                         .conditions = {{{.kind = scale, .op = 0, .from = 1.0},
                                         {.kind = relief, .op = 2, .from = 2.0}}},
                         .count = 1,
                         .joins = {1},
                         .typeCalc = 5,
                         .kof = 3.0,
                         .nameTable = "або"});
    c().note(catalogue, {.number = 3,
                         .conditions = {{{.kind = scale, .op = 2, .from = 0.0},
                                         {.kind = absent, .op = 1, .from = 5.0}}},
                         .count = 1,
                         .joins = {1},
                         .typeCalc = 6,
                         .kof = 4.0,
                         .nameTable = "відсутній"});
    // op 5 with from and to both 1 holds for a scale of 1; the formula n*100 becomes "1*100" with
    // the scale's value put in.
    c().note(catalogue, {.number = 4,
                         .conditions = {{{.kind = scale, .op = 5, .from = 1.0, .to = 1.0}}},
                         .typeCalc = 3,
                         .kof = 0.0,
                         .formula = "n*100",
                         .nameTable = "пізніша"});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    c().costParam(lnk, scale, 1.0, 1);
    const Key reliefRow = c().costParam(lnk, relief, 1.0, 2);

    // Relief 1: "та" fails, "або" holds by the scale; the missing kind's
    // condition is false but "або" holds by the scale; note 4 overwrites note 1's target.
    engine().FillEstimateValues(agreement);
    // Four rows: the table row and three notes, with none for note 1, whose kind and target note 4
    // writes over.
    QCOMPARE(values(lnk, "Name, ID_TypeCalc, Formula"),
             (QList<QVariantList>{{"Табл. 1", 0, QVariant()},
                                  {"або", 5, QVariant()},
                                  {"відсутній", 6, QVariant()},
                                  {"пізніша", 3, "1*100"}}));
    // Relief 3: "та" holds too, and note 4, later, still overwrites it.
    db().exec("UPDATE CostParam SET PValue = 3 WHERE ID_CostParam = ?", {reliefRow});
    engine().FillEstimateValues(agreement);
    QCOMPARE(count("SELECT COUNT(*) FROM CostValue WHERE ID_CostLnk = ?", {lnk}), 4);
    engine().CalculateEstimate(agreement);
    QCOMPARE_MONEY(section(lnk, "Sum"), 200); // 100 * 1 + the added 100
}

void TestEstimate::variableAndReferenceCoefficients()
{
    const Key scale = c().kind("Масштаб", 5);
    const Key season = c().kind("Сезон", 1);
    const Key service = c().service();
    const Key catalogue = c().section(service, {});
    // No parameters, so the table row is matched without a test and A = 1000.
    c().row(catalogue, {.number = 1, .a = 1000.0});
    // The only note of its kind with an empty "from": applied untested.
    c().note(catalogue, {.number = 1,
                         .conditions = {{{.kind = scale, .op = 0, .defaultValue = 500.0}}},
                         .typeCalc = 1,
                         .typeKof = 1,
                         .kof = 1.2,
                         .nameParameter = "Масштаб"});
    // Reference notes to it: one that holds, one whose condition fails.
    c().note(catalogue, {.number = 2,
                         .conditions = {{{.kind = season, .op = 0, .from = 1.0}}},
                         .typeCalc = 4,
                         .kof = 0.5,
                         .referredNumber = 1});
    c().note(catalogue, {.number = 3,
                         .conditions = {{{.kind = season, .op = 0, .from = 2.0}}},
                         .typeCalc = 4,
                         .kof = 3.0,
                         .referredNumber = 1});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    // Only the season is given; the scale's coefficient row comes from the note itself.
    c().costParam(lnk, season, 1.0, 5);
    engine().RebuildEstimate(agreement);

    // The user's coefficient row starts at the note's 1.2; the reference turned
    // it into a formula of 1.1 with Kof 0.
    QCOMPARE_MONEY(
        cell("SELECT PValue FROM CostParam WHERE ID_CostLnk = ? AND ID_TypeKof = 1", {lnk}), 1.2);
    // The formula fits 1 + (1.2 - 1) * 0.5 = 1.1: the referred note's part over 1 times the
    // reference's 0.5.
    QCOMPARE(values(lnk, "Formula, Kof, ID_TypeKof").last(), (QVariantList{"1+0.2*0.5", 1.2, 1}));
    // The variable coefficient put the user's value back as Kof, which with
    // the formula counts as a factor and an addition.
    QCOMPARE_MONEY(section(lnk, "Sum"), 1000 * 1.2 + 1.1);
    // A changed coefficient replaces the note's.
    db().exec("UPDATE CostParam SET PValue = 2 WHERE ID_CostLnk = ? AND ID_TypeKof = 1", {lnk});
    engine().RebuildEstimate(agreement);
    // 1000 * 2 = 2000, and the reference still adds 1.1: it keeps the note's 1.2, not the user's
    // 2.
    QCOMPARE_MONEY(section(lnk, "Sum"), 2000 + 1.1);
}

void TestEstimate::enclosingSectionNotes()
{
    const Key relief = c().kind("Рельєф", 1);
    const Key service = c().service();
    const Key parent = c().section(service, {.type = 2, .name = "Відсоток до розділу"});
    const Key catalogue = c().section(service, {.parent = parent});
    c().row(catalogue, {.number = 1, .a = 500.0});
    c().note(parent, {.number = 7,
                      .conditions = {{{.kind = relief, .op = 8, .from = 2.0, .defaultValue = 3.0}}},
                      .typeCalc = 0,
                      .kof = 1.5,
                      .nameTable = "Складний рельєф"});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    engine().RebuildEstimate(agreement);
    // One parameter row, for the parent's note 7: number 100 + 7, tied to the parent by
    // ID_ServiceList.
    QCOMPARE(rows("SELECT ID_TypeParameter, Number, ID_ServiceList FROM CostParam"),
             (QList<QVariantList>{{relief, 107, parent}}));
    // An enclosing section's note writes ID_TypeValue 2 where the section's own note writes 1; the
    // relief's default of 3 meets the condition from 2.
    QCOMPARE(
        values(lnk, "ID_TypeValue, Name, Description"),
        (QList<QVariantList>{{0, "Табл. 1", "А = 500*1"}, {2, "Складний рельєф", "Кав х (1,5)"}}));
    // 500 * 1.5 = 750.
    QCOMPARE_MONEY(section(lnk, "Sum"), 750);
}

void TestEstimate::sectionKindFollowsTheCatalogue()
{
    const Key service = c().service();
    const Key catalogue = c().section(service, {.type = 1});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue, 1, 0);
    // 9999 is no catalogue section, though this estimate section claims type 1.
    const Key gone = c().costSection(agreement, service, 9999, 2, 1);
    // An empty type, to be filled from the catalogue.
    const Key empty = c().costSection(agreement, service, catalogue, 3, {});
    c().row(catalogue, {.number = 1, .a = 10.0});
    // A leftover value row under the section that has no catalogue section.
    db().exec("INSERT INTO CostValue (ID_CostLnk, Name) VALUES (?, 'старий')", {gone});
    engine().FillEstimateValues(agreement);
    // The catalogue's type 1 replaces the estimate's 0 and fills the empty one; the section
    // without a catalogue section falls back to 0 and loses its value rows.
    QCOMPARE(section(lnk, "ID_ServiceType").toInt(), 1);
    QCOMPARE(section(empty, "ID_ServiceType").toInt(), 1);
    QCOMPARE(section(gone, "ID_ServiceType").toInt(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM CostValue WHERE ID_CostLnk = ?", {gone}), 0);
}

// A percentage section whose notes and table depend on the estimate's sum:
// the first calculation writes the sum, the second pass uses it.
void TestEstimate::secondPassOnTheEstimateSum()
{
    const Key total = c().kind("Сума кошторису", 19);
    const Key service = c().service();
    const Key own = c().section(service, {.number = 1});
    c().row(own, {.number = 1, .a = 1000.0});
    const Key general = c().section(service, {.type = 1, .number = 2});
    // The first parameter's default of 0 is what the first pass matches against, before any sum
    // exists.
    c().param(general, {.kind = total, .column = 9, .number = 1, .defaultValue = 0.0});
    c().param(general, {.kind = total, .column = 1, .number = 2});
    c().row(general, {.number = 1, .bounds = {0.0, 500.0}});
    c().row(general, {.number = 2, .bounds = {500.0, 5000.0}});
    c().note(general, {.number = 1,
                       .conditions = {{{.kind = total, .op = 3, .from = 500.0}}},
                       .typeCalc = 0,
                       .kof = 1.05,
                       .nameTable = "мала сума"});
    c().note(general, {.number = 2,
                       .conditions = {{{.kind = total, .op = 8, .from = 500.0}}},
                       .typeCalc = 0,
                       .kof = 1.1,
                       .nameTable = "велика сума"});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    c().costSection(agreement, service, own, 1);
    const Key lnk = c().costSection(agreement, service, general, 2, 1);
    engine().RebuildEstimate(agreement);

    QCOMPARE(agreementColumn(agreement, "fSumParam").toInt(), 1);
    // The first pass wrote the own section's 1000 into the sum parameter.
    QCOMPARE_MONEY(parameter(lnk, total), 1000);
    // Keys follow insertion order, so the own section's row is 1 and the general rows 2 and 3;
    // 1000 lies in 500-5000, row 3, and meets note 2's condition, not note 1's.
    QCOMPARE(values(lnk, "ID_ServiceTbl, Name"),
             (QList<QVariantList>{{3, "Табл. 1"}, {0, "велика сума"}}));
    // 100 is 10 % of 1000 from the 1.1 note; the agreement totals 1000 + 100 = 1100.
    QCOMPARE_MONEY(section(lnk, "Sum"), 100);
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 1100);
}

void TestEstimate::marksAndSectionKinds()
{
    const Key service = c().service();
    const Key other = c().service();
    const Key catalogue = c().section(service, {});
    c().row(catalogue, {.number = 1, .a = 100.0});
    const Key otherCatalogue = c().section(other, {});
    c().row(otherCatalogue, {.number = 1, .a = 40.0});
    const Key enclosing = c().section(service, {.type = 2});
    const Key agreement = c().agreement();
    const Key markedCollection = c().collection(agreement, service, 1);
    c().collection(agreement, other, 2);
    const Key a = c().costSection(agreement, service, catalogue, 1);
    const Key b = c().costSection(agreement, service, catalogue, 2);
    const Key kind2 = c().costSection(agreement, service, enclosing, 3, 2);
    const Key c2 = c().costSection(agreement, other, otherCatalogue, 1);
    engine().RebuildEstimate(agreement);
    // 100 + 100 + 40; the type-2 section adds nothing.
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 240);

    // Values that the calculation would overwrite if it priced type-2 sections.
    db().exec("UPDATE CostLnk SET Sum = 5, Calculation = 'старе' WHERE ID_CostLnk = ?", {kind2});
    // fActive 1 marks b, whose sums the calculation then clears.
    db().exec("UPDATE CostLnk SET fActive = 1 WHERE ID_CostLnk = ?", {b});
    engine().CalculateEstimate(agreement);
    for (const char* column : {"Sum", "Sum_Field", "Sum_Cameral", "Kof", "KofA", "KofB"})
        QVERIFY2(section(b, column).isNull(), column);
    QCOMPARE_MONEY(section(a, "Sum"), 100);
    QCOMPARE_MONEY(section(kind2, "Sum"), 5); // not calculated
    QCOMPARE(section(kind2, "Calculation").toString(), QStringLiteral("старе"));
    // 140 is a's 100 plus c2's 40, without b and without kind2's 5.
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 140);

    // Marking the collection clears its Summ and drops a from the total, which leaves c2's 40.
    db().exec("UPDATE CostSrv SET fActive = 1 WHERE ID_CostSrv = ?", {markedCollection});
    engine().CalculateEstimate(agreement);
    QVERIFY(cell("SELECT Summ FROM CostSrv WHERE ID_CostSrv = ?", {markedCollection}).isNull());
    QCOMPARE_MONEY(cell("SELECT Summ FROM CostSrv WHERE ID_Service = ?", {other}), 40);
    QCOMPARE_MONEY(section(c2, "Sum"), 40);
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 40);
}

// Sections of one number follow their keys, a section without a number
// comes first: percentage sections compound in that order.
void TestEstimate::processingOrderAndTies()
{
    const Key k = c().kind("Коефіцієнт", 0);
    const Key service = c().service();
    const Key own = c().section(service, {});
    c().row(own, {.number = 1, .a = 1000.0});
    // Each call adds a general section with one note on k of the given kof and calculation type.
    const auto general = [&](OptReal kof, OptInt typeCalc, OptInt typeKof) {
        const Key s = c().section(service, {.type = 1});
        c().note(s, {.number = 1,
                     .conditions = {{{.kind = k, .op = 8, .defaultValue = 1.0}}},
                     .typeCalc = typeCalc,
                     .typeKof = typeKof,
                     .kof = kof});
        return s;
    };
    const Key x = general(1.1, 0, {});
    const Key y = general(50.0, 3, 1); // a fixed amount the user may change
    const Key z = general(2.0, 0, {});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    c().costSection(agreement, service, own, 1);
    c().costSection(agreement, service, x, 5, 1);
    c().costSection(agreement, service, y, 5, 1);
    // No number, so z goes first; x and y share number 5 and go in key order.
    c().costSection(agreement, service, z, {}, 1);
    // Swapping x and y would give 1000 * 2 + 50 = 2050, then * 1.1 = 2255, so the total shows the
    // order.
    engine().RebuildEstimate(agreement);
    // z doubles 1000, x adds 10 %, y adds 50: 2000, 2200, 2250.
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 2250);
}

void TestEstimate::formulaErrorRollsBackEverything()
{
    m_settings.cbNDS = true;
    const Simple s = simpleEstimate();
    const Key k = c().kind("Коефіцієнт", 0);
    // With k's default of 1 the formula adds 1*5 = 5, so the estimate is 1805 before VAT's 1.2.
    const Key note =
        c().note(s.catalogue, {.number = 2,
                               .conditions = {{{.kind = k, .op = 8, .defaultValue = 1.0}}},
                               .typeCalc = 3,
                               .formula = "n*5"});
    engine().RebuildEstimate(s.agreement);
    const QList<QVariantList> before = snapshot(s.agreement);
    QCOMPARE_MONEY(agreementColumn(s.agreement, "Sum_Full"), 1805 * 1.2);

    // An unbalanced bracket the evaluator rejects; the area change beside it shows whether
    // anything was written before the failure.
    db().exec("UPDATE ServiceNote SET Formula = 'n*(5' WHERE ID_ServiceNote = ?", {note});
    db().exec("UPDATE CostParam SET PValue = 3 WHERE ID_CostLnk = ? AND ID_TypeParameter = ?",
              {s.section, s.area});
    const QList<QVariantList> changed = snapshot(s.agreement);
    // The message names the section and the formula after substitution, "1*(5".
    const QString error = errorOf([&] { engine().RebuildEstimate(s.agreement); });
    QVERIFY2(error.contains(QStringLiteral("Розділ кошторису \"Розділ кошторису\"")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("1*(5")), qPrintable(error));
    // The snapshot equals the state just before the rebuild, not the last good one: the failed
    // rebuild left no row changed.
    QCOMPARE(snapshot(s.agreement), changed);
    QVERIFY(changed != before);

    // The calculation alone rolls back as well: the value rows of the matching stay.
    db().exec("UPDATE ServiceNote SET Formula = 'n*5' WHERE ID_ServiceNote = ?", {note});
    engine().FillEstimateValues(s.agreement);
    // The substituted formula in the stored value row is replaced, so only CalculateEstimate meets
    // the bad one.
    db().exec("UPDATE CostValue SET Formula = 'Abc(1)' WHERE Formula = '1*5'");
    const QList<QVariantList> matched = snapshot(s.agreement);
    QVERIFY(errorOf([&] { engine().CalculateEstimate(s.agreement); }).contains("Abc(1)"));
    QCOMPARE(snapshot(s.agreement), matched);
    // The database is usable afterwards.
    db().exec("UPDATE CostValue SET Formula = '2' WHERE Formula = 'Abc(1)'");
    engine().CalculateEstimate(s.agreement);
    // Area 3 gives 1000 * 3 * 1.2 = 3600, plus the formula's 2 makes 3602, times VAT's 1.2 makes
    // 4322.4.
    QCOMPARE_MONEY(agreementColumn(s.agreement, "Sum_Full"), (3000 * 1.2 + 2) * 1.2);
}

void TestEstimate::longFormulaRollsBackTheMatching()
{
    const Simple s = simpleEstimate();
    const Key k = c().kind("Коефіцієнт", 0);
    c().note(s.catalogue, {.number = 2,
                           .conditions = {{{.kind = k, .op = 8, .defaultValue = 1.0}}},
                           .typeCalc = 3,
                           .formula = QStringLiteral("n+") + QString(93, QLatin1Char('1'))});
    engine().RebuildEstimate(s.agreement);
    const QString columns = QStringLiteral("ID_CostValue, Formula, Kof, Description");
    const QList<QVariantList> before = values(s.section, columns);
    QCOMPARE(before.last()[1].toString().size(), 95);
    // A third has eight characters: the formula would not fit its column.
    // The section's name is quoted as it stands, "%3" and "%4" in it too.
    db().exec("UPDATE CostParam SET PValue = ? WHERE ID_TypeParameter = ?", {1.0 / 3, k});
    db().exec("UPDATE CostLnk SET Name = ? WHERE ID_CostLnk = ?",
              {QStringLiteral("Знижка 5%3, націнка 3%4"), s.section});
    const QString error = errorOf([&] { engine().FillEstimateValues(s.agreement); });
    QVERIFY2(error.startsWith(QStringLiteral("Розділ кошторису \"Знижка 5%3, націнка 3%4\": "
                                             "формула примітки п. № 2 після підстановки значень "
                                             "довша за 100 символів:\n0.333333+111")),
             qPrintable(error));
    // The failed matching left the value rows as they were.
    QCOMPARE(values(s.section, columns), before);
}

void TestEstimate::indexation_data()
{
    QTest::addColumn<int>("flag"); // -1 empty, 0 off, 1 on
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("applied");
    QTest::newRow("empty flag, setting on") << -1 << true << true;
    QTest::newRow("empty flag, setting off") << -1 << false << false;
    QTest::newRow("flag on, setting off") << 1 << false << true;
    QTest::newRow("flag off, setting on") << 0 << true << false;
}

void TestEstimate::indexation()
{
    QFETCH(int, flag);
    QFETCH(bool, setting);
    QFETCH(bool, applied);
    m_settings.cbIndex = setting;
    const Key service = c().service();
    const Key plain = c().service();
    const Key own = c().section(service, {});
    c().row(own, {.number = 1, .a = 1000.0});
    const Key general = c().section(service, {.type = 1, .number = 2});
    const Key later = c().section(service, {.type = 1, .number = 3});
    const Key plainOwn = c().section(plain, {});
    c().row(plainOwn, {.number = 1, .a = 10.0});
    c().coefficient(service, {.date = QDate(2009, 1, 1), .name = "2009", .kof = 1.2});
    c().coefficient(service, {.date = QDate(2008, 1, 1), .name = "2008", .kof = 1.1});
    // Passive, so it takes no part though it is the latest.
    c().coefficient(service,
                    {.date = QDate(2010, 1, 1), .name = "2010", .kof = 3.0, .passive = true});
    // The plain collection has no general section, and its 10 stays unindexed in every data row.
    c().coefficient(plain, {.kof = 5.0});
    const Key agreement =
        c().agreement({.fIndex = flag < 0 ? std::nullopt : std::optional<bool>(flag == 1)});
    c().collection(agreement, service, 1);
    c().collection(agreement, plain, 2);
    c().costSection(agreement, service, own, 1);
    const Key lnk = c().costSection(agreement, service, general, 2, 1);
    c().costSection(agreement, service, later, 3, 1);
    c().costSection(agreement, plain, plainOwn, 1);
    engine().RebuildEstimate(agreement);

    if (!applied) {
        QCOMPARE(count("SELECT COUNT(*) FROM CostValue WHERE ID_ServiceKof IS NOT NULL"), 0);
        QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 1010);
        return;
    }
    // The rows go into the first general section in date order: 2008's 1.1 adds 1000 * 0.1 = 100,
    // then 2009's 1.2 adds 1100 * 0.2 = 220.
    QCOMPARE(values(lnk, "ID_TypeValue, ID_TypeCalc, Name, Description, Kof, SumValue"),
             (QList<QVariantList>{{1, 0, "Наказ", "2008", 1.1, 100.0},
                                  {1, 0, "Наказ", "2009", 1.2, 220.0}}));
    QCOMPARE(count("SELECT COUNT(*) FROM CostValue WHERE ID_ServiceKof IS NOT NULL"), 2);
    // 1.1 * 1.2 = 1.32, and Sum_Full is 1000 * 1.32 + 10.
    QCOMPARE_MONEY(section(lnk, "Kof"), 1.32);
    QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), 1320 + 10);
}

void TestEstimate::sumParameterFlag()
{
    const Key total = c().kind("Сума кошторису", 19);
    const Key service = c().service();
    const Key general = c().section(service, {.type = 1});
    // A section holding a parameter of this format makes the agreement's fSumParam 1.
    c().param(general, {.kind = total, .column = 5, .number = 1});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, general, 1, 1);
    engine().EnsureEstimateParameters(agreement);
    engine().FillEstimateValues(agreement);
    QCOMPARE(agreementColumn(agreement, "fSumParam").toInt(), 1);
    // The parameters go before their section row.
    db().exec("DELETE FROM CostParam WHERE ID_CostLnk = ?", {lnk});
    db().exec("DELETE FROM CostLnk WHERE ID_CostLnk = ?", {lnk});
    engine().FillEstimateValues(agreement);
    // With no such section left, the matching writes 0 back.
    QCOMPARE(agreementColumn(agreement, "fSumParam").toInt(), 0);
}

void TestEstimate::agreementTotals()
{
    m_settings.cbNDS = true;
    m_settings.cbEDP = true;
    m_settings.cbExpertise = true;
    // No collections: no total and no VAT.
    const Key empty = c().agreement();
    // Without collections the calculation leaves both totals Null rather than 0.
    engine().CalculateEstimate(empty);
    QVERIFY(agreementColumn(empty, "Sum_Full").isNull());
    QVERIFY(agreementColumn(empty, "Sum_PDV").isNull());

    // 500 with expertise 3 % (at least 20), single tax 10 %, VAT 20 %.
    const Key service = c().service();
    const Key catalogue = c().section(service, {});
    c().row(catalogue, {.number = 1, .a = 500.0});
    const auto estimateOf = [&](const AgreementFields& fields) {
        const Key a = c().agreement(fields);
        c().collection(a, service);
        c().costSection(a, service, catalogue);
        engine().RebuildEstimate(a);
        return a;
    };
    // The expected numbers fit 500 + 20 (3 % is 15, raised to 20) = 520, * 1.1 = 572, VAT 572 *
    // 0.2 = 114.4, total 686.4.
    const Key full = estimateOf({});
    QCOMPARE_MONEY(agreementColumn(full, "Sum_Full"), 686.4);
    QCOMPARE_MONEY(agreementColumn(full, "Sum_PDV"), 114.4);

    // A real sum keeps Sum_PDV; VAT off by the agreement whatever the setting.
    const Key real = estimateOf({.fPDV = false, .sumReal = 600.0});
    db().exec("UPDATE Agreement SET Sum_PDV = 77 WHERE ID_Agreement = ?", {real});
    engine().CalculateEstimate(real);
    QCOMPARE_MONEY(agreementColumn(real, "Sum_Full"), 572);
    QCOMPARE_MONEY(agreementColumn(real, "Sum_PDV"), 77);
    // Each false flag overrides its setting, leaving 500 with no addition and no VAT.
    const Key offByFlags = estimateOf({.fPDV = false, .fEDP = false, .fExpert = false});
    QCOMPARE_MONEY(agreementColumn(offByFlags, "Sum_Full"), 500);
    QVERIFY(agreementColumn(offByFlags, "Sum_PDV").isNull());
}

void TestEstimate::amountsStoredToTheKopeck_data()
{
    QTest::addColumn<QList<double>>("costs"); // a section of its own sum for each
    QTest::addColumn<double>("index");        // the collection's indexation; 0 for none
    QTest::addColumn<bool>("vat");            // VAT at 20 %
    QTest::addColumn<double>("indexed");      // what the indexation row adds
    QTest::addColumn<double>("works");        // the collection
    QTest::addColumn<double>("total");        // Sum_Full
    QTest::addColumn<double>("pdv");          // Sum_PDV; 0 for Null

    // The costs add up in doubles to a value just off the decimal total, above or below as the row
    // names say; the stored amounts must be the decimal ones.
    QTest::newRow("binary sum above")
        << QList<double>{343.80, 488.60} << 0.0 << false << 0.0 << 832.40 << 832.40 << 0.0;
    QTest::newRow("binary sum below")
        << QList<double>{0.70, 0.10} << 0.0 << false << 0.0 << 0.80 << 0.80 << 0.0;
    QTest::newRow("three parts below")
        << QList<double>{1.10, 2.20, 3.30} << 0.0 << false << 0.0 << 6.60 << 6.60 << 0.0;
    // 53437.39 * (0.9 - 1) = -5343.739, rounded to -5343.74; 53437.39 - 5343.74 = 48093.65.
    QTest::newRow("negative reduction")
        << QList<double>{53437.39} << 0.9 << false << -5343.74 << 48093.65 << 48093.65 << 0.0;
    // 100.10 * -0.05 = -5.005, half a kopeck, goes to -5.01 just as 5.005 would go to 5.01.
    QTest::newRow("negative half a kopeck")
        << QList<double>{100.10} << 0.95 << false << -5.01 << 95.09 << 95.09 << 0.0;
    // 832.40 * -0.05 = -41.62; 832.40 - 41.62 = 790.78.
    QTest::newRow("reduction of a binary sum")
        << QList<double>{343.80, 488.60} << 0.95 << false << -41.62 << 790.78 << 790.78 << 0.0;
    // 832.40 * 0.2 = 166.48, for a total of 998.88.
    QTest::newRow("VAT of a binary sum")
        << QList<double>{343.80, 488.60} << 0.0 << true << 0.0 << 832.40 << 998.88 << 166.48;
}

// Sections, the indexation row, the collection and the agreement's totals
// are written as whole kopecks, the decimal amounts exactly, and a negative
// amount is rounded as a positive one.
void TestEstimate::amountsStoredToTheKopeck()
{
    QFETCH(QList<double>, costs);
    QFETCH(double, index);
    QFETCH(bool, vat);
    QFETCH(double, indexed);
    QFETCH(double, works);
    QFETCH(double, total);
    QFETCH(double, pdv);
    m_settings.cbIndex = index > 0;
    m_settings.cbNDS = vat;
    const Key service = c().service();
    const Key agreement = c().agreement();
    c().collection(agreement, service, 1);
    // Sections are numbered 1, 2 and so on, and the general section for indexation takes the next
    // number.
    int number = 1;
    for (double cost : costs) {
        const Key catalogue = c().section(service, {.number = number});
        c().row(catalogue, {.number = 1, .a = cost});
        c().costSection(agreement, service, catalogue, number++);
    }
    if (index > 0) {
        const Key general = c().section(service, {.type = 1, .number = number});
        c().coefficient(service, {.kof = index});
        c().costSection(agreement, service, general, number, 1);
    }
    engine().RebuildEstimate(agreement);

    const auto exactly = [](const QVariant& stored, double expected) {
        // Exact ==, unlike near, so an amount a bit off the decimal double fails.
        return !stored.isNull() && stored.toDouble() == expected;
    };
    const auto shown = [](const QVariant& stored) {
        return stored.isNull() ? QStringLiteral("Null")
                               : QString::number(stored.toDouble(), 'g', 17);
    };
    const QVariant sumFull = agreementColumn(agreement, "Sum_Full");
    QVERIFY2(exactly(sumFull, total), qPrintable(shown(sumFull)));
    const QVariant collection =
        cell("SELECT Summ FROM CostSrv WHERE ID_Agreement = ?", {agreement});
    QVERIFY2(exactly(collection, works), qPrintable(shown(collection)));
    const QVariant sumPdv = agreementColumn(agreement, "Sum_PDV");
    if (pdv == 0)
        QVERIFY(sumPdv.isNull());
    else
        QVERIFY2(exactly(sumPdv, pdv), qPrintable(shown(sumPdv)));
    if (index > 0) {
        const QVariant row = cell("SELECT SumValue FROM CostValue WHERE ID_ServiceKof IS NOT NULL");
        QVERIFY2(exactly(row, indexed), qPrintable(shown(row)));
    }
    // Every amount the estimate holds is a whole number of kopecks.
    for (const QVariantList& row :
         rows("SELECT Sum_Field, Sum_Cameral, Sum FROM CostLnk WHERE ID_Agreement = ?",
              {agreement}) +
             rows("SELECT V.SumValue FROM CostValue V, CostLnk L WHERE V.ID_CostLnk = "
                  "L.ID_CostLnk AND L.ID_Agreement = ?",
                  {agreement}))
        for (const QVariant& amount : row)
            if (!amount.isNull())
                QVERIFY2(exactly(amount, Money::fromKopecks(Money::kopecks(amount.toDouble()))),
                         qPrintable(shown(amount)));
}

void TestEstimate::plotTotalsIntoParameters()
{
    const Key service = c().service();
    const Key catalogue = c().section(service, {});
    // 16, 19 and 0 are formats the plot figures do not fill, as their expected 7 shows.
    const QList<int> formats{8, 9, 10, 13, 11, 12, 14, 15, 16, 19, 0};
    QList<Key> kinds;
    for (int format : formats)
        kinds.append(c().kind(QStringLiteral("Формат %1").arg(format), format));
    const auto estimateWith = [&](const AgreementFields& fields) {
        const Key a = c().agreement(fields);
        c().collection(a, service);
        const Key lnk = c().costSection(a, service, catalogue);
        for (Key kind : kinds)
            c().costParam(lnk, kind, 7.0);
        // 5555 is no kind in TypeParameter; its row must stay as given.
        c().costParam(lnk, 5555, 7.0); // a kind gone from the list
        engine().FillParametersFromPlots(a);
        return lnk;
    };
    const Key lnk =
        estimateWith({.area = 25000.0, .perimeter = 1234.5, .countObjects = 3, .countPoints = 17});
    // For area 25000 and perimeter 1234.5 the rows hold 25000, 25000 / 10000 = 2.5, 25000 /
    // 10000000 = 0.0025, 0, 1234.5, 1234.5 / 1000 = 1.2345, then the 3 objects and the 17 points.
    const QList<double> expected{25000, 2.5, 0.0025, 0, 1234.5, 1.2345, 3, 17, 7, 7, 7};
    for (int i = 0; i < formats.size(); ++i)
        QCOMPARE_MONEY(parameter(lnk, kinds[i]), expected[i]);
    QCOMPARE_MONEY(parameter(lnk, 5555), 7);

    // A zero area and a negative perimeter fill nothing, and with objects and points empty as well
    // every row keeps 7.
    const Key none = estimateWith({.area = 0.0, .perimeter = -1.0});
    for (Key kind : kinds)
        QCOMPARE_MONEY(parameter(none, kind), 7);
}

// A parameter row without a value gives its range no input and fails its
// conditions, but its row is still walked: the only note of its kind with no
// lower bound applies without a condition.
void TestEstimate::parameterWithoutValue()
{
    const Key area = c().kind("Площа", 8);
    const Key scale = c().kind("Масштаб", 5);
    const Key service = c().service();
    const Key catalogue = c().section(service, {});
    c().param(catalogue, {.kind = area, .column = 9, .number = 1});
    c().param(catalogue, {.kind = area, .column = 1, .number = 2});
    c().row(catalogue, {.number = 1, .bounds = {1.0, 10.0}, .a = 100.0});
    c().row(catalogue, {.number = 2, .bounds = {10.0, 20.0}, .a = 200.0});
    // The four notes add 9, 1, 2 and 5 when they apply, so the sum shows which ones did.
    c().note(catalogue, {.number = 1,
                         .conditions = {{{.kind = scale, .op = 3, .from = 5.0}}},
                         .typeCalc = 3,
                         .kof = 9.0});
    c().note(catalogue,
             {.number = 2, .conditions = {{{.kind = area, .op = 0}}}, .typeCalc = 3, .kof = 1.0});
    c().note(catalogue, {.number = 3,
                         .conditions = {{{.kind = area, .op = 3, .from = 5.0},
                                         {.kind = scale, .op = 3, .from = 5.0}}},
                         .count = 1,
                         .joins = {1},
                         .typeCalc = 3,
                         .kof = 2.0});
    const Key relief = c().kind("Рельєф", 5);
    c().note(catalogue,
             {.number = 4, .conditions = {{{.kind = relief, .op = 2}}}, .typeCalc = 3, .kof = 5.0});
    const Key agreement = c().agreement();
    c().collection(agreement, service);
    const Key lnk = c().costSection(agreement, service, catalogue);
    // All three parameters get rows with empty values.
    c().costParam(lnk, area, {}, 1);
    c().costParam(lnk, scale, {}, 2);
    c().costParam(lnk, relief, {}, 3);
    engine().RebuildEstimate(agreement);
    // No input: the first row by category 0; no conditional note holds, the
    // unconditional one of the relief applies.
    QCOMPARE(values(lnk, "ID_ServiceTbl"), (QList<QVariantList>{{1}, {0}}));
    // Of the notes, only note 4 adds to the sum.
    QCOMPARE_MONEY(section(lnk, "Sum"), 100 + 5);
    // With a value of 0 it is an input and its conditions are tested.
    db().exec("UPDATE CostParam SET PValue = 0 WHERE ID_CostLnk = ?", {lnk});
    engine().RebuildEstimate(agreement);
    // At 0 the conditions of notes 1 and 3 hold and note 4 still applies; note 2 adds nothing in
    // either run.
    QCOMPARE_MONEY(section(lnk, "Sum"), 100 + 9 + 2 + 5);
}

void TestEstimate::formulasGoToTheGivenEvaluator()
{
    const Simple s = simpleEstimate();
    const Key k = c().kind("Коефіцієнт", 0);
    c().note(s.catalogue, {.number = 2,
                           .conditions = {{{.kind = k, .op = 8, .defaultValue = 1.0}}},
                           .typeCalc = 3,
                           .formula = "Base + n"});
    QStringList seen;
    // A second engine on the same database, whose evaluator records each formula it gets and
    // prices "Base + 1" at 40 and anything else at 0.
    EstimateEngine withVariables(
        db(),
        [&](const QString& formula) {
            seen.append(formula);
            return QVariant(formula == QLatin1String("Base + 1") ? 40.0 : 0.0);
        },
        [this] { return m_settings; });
    withVariables.RebuildEstimate(s.agreement);
    // n is replaced by k's default of 1 before the call, and this is the only formula the
    // evaluator gets.
    QCOMPARE(seen, QStringList{"Base + 1"});
    // 1800 + 40.
    QCOMPARE_MONEY(section(s.section, "Sum"), 1840);
}

VORN_DB_TEST_MAIN(TestEstimate)

#include "tst_estimate.moc"

// A catalogue a user built through the price catalogue forms, exported with
// catalogue_sql: parameter kinds "Площа ділянки" and "Масштаб зйомки", one
// collection, a subsection whose value table ranges the area (the parameter
// on both bounds of the first range: 0-1, 1-5 ha) and names the scale (500,
// 1000), a coefficient of 1.2 on A and B for scales 500 to 1000, and the
// estimate template "Топозйомка" that takes the subsection.
void TestEstimate::catalogueBuiltThroughTheForms_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("sum");
    // 1800, 2700 and 1380 are 1.2 times 1500, 2250 and 1150.
    QTest::newRow("small plot at 1:500") << 0.5 << 500.0 << 1 << 1800.0;
    QTest::newRow("larger plot at 1:500") << 2.0 << 500.0 << 2 << 2700.0;
    QTest::newRow("small plot at 1:1000") << 1.0 << 1000.0 << 3 << 1380.0;
    QTest::newRow("scale out of every row") << 0.5 << 2000.0 << 0 << 0.0;
}

void TestEstimate::catalogueBuiltThroughTheForms()
{
    QFETCH(double, area);
    QFETCH(double, scale);
    QFETCH(int, row);
    QFETCH(double, sum);
    QFile file(QStringLiteral(ESTIMATE_FIXTURES "/topo_catalogue.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The fixture is read whole as UTF-8, the same text exportCatalogue is compared against below.
    const QString sql = QString::fromUtf8(file.readAll());
    loadCatalogue(db(), sql);
    // The engine's types and spellings read back into the same text.
    QCOMPARE(exportCatalogue(db()), sql);

    // Identity keys go on past the loaded rows.
    const QVariant nextTemplate = db().insertReturningKey(
        "INSERT INTO ListService (Name) VALUES (?)", {QStringLiteral("Друга")}, "ID_ListService");
    QVERIFY(nextTemplate.toLongLong() > 1);

    // The sections of the estimate as the template "Топозйомка" gives them.
    const Key agreement = c().agreement();
    const QList<QVariantList> lines =
        rows("SELECT L.ID_Service, L.ID_ServiceList, L.Number FROM ListServiceLnk L, ListService "
             "S WHERE L.ID_ListService = S.ID_ListService AND S.Name = ? ORDER BY L.Number",
             {QStringLiteral("Топозйомка")});
    QCOMPARE(lines.size(), 1);
    // The template's single line gives the collection, the catalogue section and the section's
    // number.
    c().collection(agreement, lines[0][0].toLongLong(), 1);
    const Key lnk = c().costSection(agreement, lines[0][0].toLongLong(), lines[0][1].toLongLong(),
                                    lines[0][2].toInt());
    engine().EnsureEstimateParameters(agreement);
    // The parameters come with the defaults the section's parameters hold.
    const Key areaKind = cell("SELECT ID_TypeParameter FROM TypeParameter WHERE Name = ?",
                              {QStringLiteral("Площа ділянки")})
                             .toLongLong();
    const Key scaleKind = cell("SELECT ID_TypeParameter FROM TypeParameter WHERE Name = ?",
                               {QStringLiteral("Масштаб зйомки")})
                              .toLongLong();
    QCOMPARE_MONEY(parameter(lnk, areaKind), 1);
    QCOMPARE_MONEY(parameter(lnk, scaleKind), 500);

    db().exec("UPDATE CostParam SET PValue = ? WHERE ID_CostLnk = ? AND ID_TypeParameter = ?",
              {area, lnk, areaKind});
    db().exec("UPDATE CostParam SET PValue = ? WHERE ID_CostLnk = ? AND ID_TypeParameter = ?",
              {scale, lnk, scaleKind});
    engine().RebuildEstimate(agreement);
    const QVariant matched = cell(
        "SELECT ID_ServiceTbl FROM CostValue WHERE ID_CostLnk = ? AND ID_TypeValue = 0", {lnk});
    // No matched row is a Null, read as row 0 to compare with the data.
    QCOMPARE(matched.isNull() ? 0 : matched.toInt(), row);
    QCOMPARE_MONEY(section(lnk, "Sum"), sum);
    // No priced row leaves the agreement's sum empty.
    if (row == 0)
        QVERIFY(agreementColumn(agreement, "Sum_Full").isNull());
    else
        QCOMPARE_MONEY(agreementColumn(agreement, "Sum_Full"), sum);
}
