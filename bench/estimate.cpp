// An agreement's estimate of 200 sections over a catalogue of realistic size:
// three collections of 150 sections each under enclosing sections, value
// tables of 20 to 400 rows by category and two ranges, notes with
// conditions, formulas and reference notes, indexation coefficients and a
// general section on the estimate's sum (so every rebuild runs its second
// pass). Times the rebuild (first and repeated), the matching and the
// calculation on SQLite, and on PostgreSQL too when VORN_TEST_PG names a server.
// Usage: estimate [sections] [runs]

#include "BenchSupport.h"

#include "CatalogueBuilder.h"
#include "support/TestDatabase.h"

#include "estimate/EstimateEngine.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace estimate;
using namespace estimate::fixture;

namespace {

// 3 collections of 150 leaves each give 450 leaf sections, plus one general section per
// collection.
constexpr int collections = 3;
constexpr int sectionsPerCollection = 150;

// Keys of the parameter kinds that addKinds creates, passed to every builder call so that
// parameters and note conditions refer to the same kinds.
struct Kinds
{
    Key category, area, scale, relief, points, coefficient, total;
};

// Leaves are kept in creation order because buildAgreement picks sections from them by index.
// valueRows and notes only count what was built, for the printed summary.
struct Catalogue
{
    QList<QPair<Key, Key>> leaves; // collection, section
    QList<Key> generals;           // the general section of each collection
    int valueRows = 0, notes = 0;
};

// The two units are made first so that the area and points kinds can refer to them.
Kinds addKinds(CatalogueBuilder& c)
{
    const Key m2 = c.unit("кв.м");
    const Key pieces = c.unit("шт");
    return {c.kind("Категорія складності", 4),
            c.kind("Площа ділянки", 8, m2),
            c.kind("Масштаб", 5),
            c.kind("Рельєф", 1),
            c.kind("Кількість точок", 15, pieces),
            c.kind("Коефіцієнт", 0),
            c.kind("Сума кошторису", 19)};
}

// A leaf section: category, an area range in hundreds of square metres, a
// scale range, points multiplying B; a value table of `rows` rows; notes.
void addLeaf(CatalogueBuilder& c, Catalogue& out, const Kinds& k, Key service, Key parent,
             int number, int rows)
{
    const Key s = c.section(service, {.type = 0,
                                      .parent = parent,
                                      .number = number,
                                      .perField = 70.0,
                                      .perCameral = 30.0,
                                      .perField2 = 20.0,
                                      .perCameral2 = 80.0,
                                      .table = QStringLiteral("Табл. %1").arg(number),
                                      .name = QStringLiteral("Розділ %1").arg(number)});
    // Area and scale each get two parameters, the two ranges of the leaf. The divisor of 100 on
    // both area parameters matches the area in hundreds of square metres.
    c.param(s, {.kind = k.category, .column = 0, .number = 1, .defaultValue = 1.0});
    c.param(s, {.kind = k.area, .column = 9, .number = 2, .defaultValue = 500.0, .divisor = 100});
    c.param(s, {.kind = k.area, .column = 1, .number = 3, .divisor = 100});
    c.param(s, {.kind = k.scale, .column = 2, .number = 4, .defaultValue = 2000.0});
    c.param(s, {.kind = k.scale, .column = 3, .number = 5});
    c.param(s, {.kind = k.points, .column = 5, .number = 6, .defaultValue = 8.0, .unit = 1});
    const int categories = 3;
    const int scales = 4;
    // Rows per (category, scale band) cell is rows / 12, rounded down, and at least 1. For
    // example, 24 rows give 2 per cell and fill all 24, 40 rows give 3 per cell and write only 36,
    // and 400 give 33 per cell and write 396. The row < rows check only cuts in when rows is below
    // 12.
    const int steps = std::max(1, rows / (categories * scales));
    // Five bounds give four consecutive scale bands, so sc + 1 stays within the array for sc up to
    // 3.
    const double scaleSteps[] = {0, 1000, 2000, 5000, 10000};
    int row = 0;
    for (int category = 1; category <= categories; ++category)
        for (int sc = 0; sc < scales; ++sc)
            for (int step = 0; step < steps && row < rows; ++step) {
                // Each step covers an area band 10 wide, so step 4 covers 40 to 50 in the area's
                // divided units.
                const double low = step * 10.0;
                // The price a grows with category and step, b grows with the scale band, and every
                // fifth row carries unit 1.
                c.row(s, {.number = ++row,
                          .category = category,
                          .bounds = {low, low + 10.0, scaleSteps[sc], scaleSteps[sc + 1]},
                          .a = 100.0 + category * 50 + step * 7.5,
                          .b = 40.0 + sc * 3.25,
                          .daysA = 2.0,
                          .daysB = 1.5,
                          .unit = row % 5 == 0 ? OptInt(1) : OptInt()});
            }
    // Adds `row`, the count actually written, which can be below the requested `rows` (see the
    // example above).
    out.valueRows += row;
    // Conditional notes with formulas, one with three joined conditions, a
    // variable coefficient and a reference note.
    c.note(
        s,
        {.number = 1,
         .conditions = {{{.kind = k.relief, .op = 5, .from = 2.0, .to = 3.0, .defaultValue = 1.0}}},
         .typeCalc = 0,
         .kof = 1.2,
         .nameParameter = "Рельєф"});
    // Three conditions tied by two joins; count is 2 and joins has two entries for this note.
    c.note(s, {.number = 2,
               .conditions = {{{.kind = k.relief, .op = 8, .from = 1.0},
                               {.kind = k.scale, .op = 3, .from = 5000.0},
                               {.kind = k.area, .op = 2, .from = 100.0}}},
               .count = 2,
               .joins = {0, 1},
               .typeCalc = 1,
               .formula = "1+0.05*int(n)+m/100000"});
    c.note(s, {.number = 3,
               .conditions = {{{.kind = k.coefficient, .op = 2, .from = 0.0, .defaultValue = 1.1}}},
               .typeCalc = 2,
               .typeKof = 1,
               .kof = 1.1,
               .nameParameter = "Коефіцієнт ускладнення"});
    c.note(s, {.number = 4,
               .conditions = {{{.kind = k.points, .op = 4, .from = 5.0, .to = 50.0}}},
               .typeCalc = 3,
               .formula = "Int(n*12.5)"});
    // This note refers to note number 1 of the same section through referredNumber.
    c.note(s, {.number = 5,
               .conditions = {{{.kind = k.scale, .op = 0, .from = 2000.0}}},
               .typeCalc = 4,
               .kof = 0.5,
               .referredNumber = 1});
    // This count must match the number of c.note calls above. The notes of enclosing and general
    // sections are not counted.
    out.notes += 5;
    out.leaves.append({service, s});
}

Catalogue buildCatalogue(CatalogueBuilder& c, const Kinds& k)
{
    Catalogue out;
    // Each collection gets its own service, three indexation coefficients (the last one marked
    // passive), one general section and 15 enclosing sections of 10 leaves.
    for (int i = 0; i < collections; ++i) {
        const Key service = c.service(QStringLiteral("Збірник цін %1").arg(i + 1));
        c.coefficient(service, {.date = QDate(2007, 1, 1), .kof = 1.07});
        c.coefficient(service, {.date = QDate(2008, 1, 1), .kof = 1.12});
        c.coefficient(service, {.date = QDate(2009, 1, 1), .kof = 1.5, .passive = true});
        // The general section takes number 1, so the enclosing sections start at number 2.
        const Key general = c.section(service, {.type = 1, .number = 1, .name = "Загальні"});
        c.param(general, {.kind = k.total, .column = 9, .number = 1, .defaultValue = 0.0});
        c.param(general, {.kind = k.total, .column = 1, .number = 2});
        // Both notes test the total against the same threshold of 100000, with different operators
        // and factors.
        c.note(general, {.number = 1,
                         .conditions = {{{.kind = k.total, .op = 3, .from = 100000.0}}},
                         .typeCalc = 0,
                         .kof = 1.15});
        c.note(general, {.number = 2,
                         .conditions = {{{.kind = k.total, .op = 8, .from = 100000.0}}},
                         .typeCalc = 0,
                         .kof = 1.1});
        out.generals.append(general);
        // Enclosing sections of ten leaves each; their notes reach the leaves.
        for (int group = 0; group < sectionsPerCollection / 10; ++group) {
            // There are 150 / 10 = 15 enclosing sections, numbered 2 to 16.
            const Key parent = c.section(service, {.type = 2, .number = group + 2});
            // A note on the enclosing section, which per the comment above reaches its ten leaves.
            c.note(parent,
                   {.number = 1,
                    .conditions = {{{.kind = k.relief, .op = 8, .from = 3.0, .defaultValue = 1.0}}},
                    .typeCalc = 0,
                    .kof = 1.3,
                    .nameTable = "Складний рельєф"});
            for (int leaf = 0; leaf < 10; ++leaf) {
                // Leaf numbers run from 1 to 150 within each collection and start again in the
                // next one.
                const int number = group * 10 + leaf + 1;
                // Most tables are small, some have a few hundred rows.
                const int rows = number % 15 == 0 ? 400 : number % 5 == 0 ? 180 : 24 + number % 40;
                addLeaf(c, out, k, service, parent, number, rows);
            }
        }
    }
    return out;
}

// The agreement: `sections` sections spread over the collections.
Key buildAgreement(CatalogueBuilder& c, const Catalogue& catalogue, int sections)
{
    const Key agreement = c.agreement({.area = 12500.0, .perimeter = 480.0, .countPoints = 9});
    for (int i = 0; i < sections; ++i) {
        // 7 shares no factor with 450, so the first 450 sections land on distinct leaves spread
        // over the collections, for example i = 1 gives leaf 7 and i = 65 gives 455 % 450 = 5.
        // Beyond 450 sections the leaves repeat.
        const auto& [service, section] = catalogue.leaves.at((i * 7) % catalogue.leaves.size());
        c.costSection(agreement, service, section, i + 1);
    }
    return agreement;
}

// Takes the list by value, so sorting does not touch the caller's list. It returns the element at
// size / 2: the fifth of 9 runs, or the upper of the two middle values for an even count.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void report(const char* what, const QList<double>& ms)
{
    std::printf("  %-44s median %8.1f ms   best %8.1f ms   (%lld runs)\n", what, median(ms),
                *std::min_element(ms.begin(), ms.end()), static_cast<long long>(ms.size()));
}

// Returns one wall time per run, in milliseconds and in run order, for report to reduce.
QList<double> timed(int runs, const std::function<void()>& work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

void run(Engine engine, int sections, int runs)
{
    // Each engine gets its own fresh database and temporary folder, so runs on different engines
    // share nothing.
    TestSupport::TestDatabase db(engine);
    Connection& connection = db.connection();
    TestSupport::TempFolder folder;
    installTables(connection, folder.path());
    CatalogueBuilder c(connection);
    Catalogue catalogue;
    Key agreement = 0;
    {
        // The whole catalogue and agreement are built in one transaction, committed before any
        // timing starts.
        Transaction build(connection);
        const Kinds kinds = addKinds(c);
        catalogue = buildCatalogue(c, kinds);
        agreement = buildAgreement(c, catalogue, sections);
        build.commit();
    }
    // The lambda captures `settings` by reference and returns a copy each time the engine asks for
    // it.
    EstimateSettings settings; // the stored settings' defaults: taxes, indexation, general sections
    EstimateEngine estimate(connection, standardFormulaEvaluator(), [&] { return settings; });

    std::printf("%s: catalogue of %lld sections, %d value-table rows, %d notes; agreement of %d "
                "sections\n",
                qPrintable(TestSupport::engineName(engine)),
                static_cast<long long>(catalogue.leaves.size() + catalogue.generals.size()),
                catalogue.valueRows, catalogue.notes, sections);
    // The first rebuild is timed on its own because it creates the parameter rows; the repeated
    // runs below find them already present.
    report("first rebuild (creates the parameters)",
           timed(1, [&] { estimate.RebuildEstimate(agreement); }));
    // These counts and the agreement's Sum_Full are read right after the first rebuild, before the
    // repeated runs.
    std::printf(
        "  parameter rows %d, value rows %d, Sum_Full %.2f\n",
        connection.scalar("SELECT COUNT(*) FROM CostParam").toInt(),
        connection.scalar("SELECT COUNT(*) FROM CostValue").toInt(),
        connection.scalar("SELECT Sum_Full FROM Agreement WHERE ID_Agreement = ?", {agreement})
            .toDouble());
    report("rebuild with calculation (two passes)",
           timed(runs, [&] { estimate.RebuildEstimate(agreement); }));
    // The parts are timed separately after the full rebuilds, each run on the same agreement.
    report("matching (FillEstimateValues)",
           timed(runs, [&] { estimate.FillEstimateValues(agreement); }));
    report("calculation (CalculateEstimate)",
           timed(runs, [&] { estimate.CalculateEstimate(agreement); }));
    report("plot totals (FillParametersFromPlots)",
           timed(runs, [&] { estimate.FillParametersFromPlots(agreement); }));
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    bench::printConditions();
    // A text that is not a number reads as 0.
    const int sections = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    // Runs the whole benchmark once per engine that testEngines returns, each on its own database.
    for (Engine engine : TestSupport::testEngines())
        run(engine, sections, runs);
    return 0;
}
