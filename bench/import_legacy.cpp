// Times the import of the previous version's Paradox tables into an empty
// journal, on SQLite and on PostgreSQL (BenchEngines.h), through the main
// window's menu command as a user runs it, at two sizes, so that the growth
// shows beside the time: each agreement with its customer (a person, or
// every fourth a firm with its representative), one plot and one service,
// by one executor firm with its staff and account. Beside the largest size
// the floor: a plain program writing the same rows in one transaction,
// column for column (PlainFloor.h).
// Prints the time against the target of 10,000 agreements in under 10 s,
// the ratio to the floor against its target of 3, and the growth.
// Each size runs five times and its time is the median; the largest runs in
// turn with the floor, so that both meet the same load of a shared machine.
// Usage: import_legacy [agreements...]   (default: 2000 10000)

#include "BenchEngines.h"
#include "BenchRows.h"
#include "BenchSupport.h"
#include "PlainFloor.h"
#include "data/JournalFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"

#include "shell/FMain.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

// Runs per size; a size with fewer successful runs fails the engine's comparison.
constexpr int kRuns = 5;

using PxField = ImportFiles::Field;

// One legacy file: its file name, its fields (name, type code and an optional size) and its rows,
// with values in field order.
struct Table
{
    const char* file;
    QList<PxField> fields;
    QList<QVariantList> rows;
};

// Builds every legacy table for `agreements` agreements. Firm 1 is the executor and person 1 the
// registrar; Working row 1 puts the registrar on the executor's staff. Agreement i gets person 1 +
// i, one plot and one service, all keyed i.
QList<Table> legacyTables(int agreements)
{
    Table agreementsTable{"Agreements.DB",
                          {{"ID_agreements", '+'},
                           {"Score_num", 'I'},
                           {"Score_date", 'D'},
                           {"Registrator", 'I'},
                           {"Customer", 'I'},
                           {"Agreement_num", 'I'},
                           {"Agreement_date", 'D'},
                           {"Reg_Bankscores", 'I'},
                           {"Reg_Working", 'I'},
                           {"Reg_Writeing", 'I'},
                           {"Cust_Bankscores", 'I'},
                           {"Cust_Working", 'I'},
                           {"Sum_Full", 'N'},
                           {"Termin", 'I'},
                           {"Note", 'A', 250},
                           {"Cust_Type", 'I'},
                           {"Payment_Sum", 'N'},
                           {"Sum", 'N'}},
                          {}};
    Table services{"Services.DB",
                   {{"ID_Services", '+'},
                    {"ID_Agreements", 'I'},
                    {"ID_Working", 'I'},
                    {"ID_Works", 'I'},
                    {"DateGo", 'D'},
                    {"Note", 'A', 250}},
                   {}};
    Table objects{"Objects.Db",
                  {{"ID_Objects", '+'},
                   {"ID_Agreements", 'I'},
                   {"ID_Region", 'I'},
                   {"LandAddress", 'A', 250},
                   {"LandArea", 'N'},
                   {"PointsCount", 'I'},
                   {"Summ", 'N'}},
                  {}};
    Table firms{
        "Firms.DB",
        {{"ID_Firm", '+'},
         {"Name_who", 'A', 200},
         {"ID_Number", 'N'},
         {"Address", 'A', 200},
         {"PDV", 'L'}},
        {{1, QStringLiteral("ТОВ Геодезист"), 12345678.0, QStringLiteral("м. Київ"), true}}};
    Table people{"People.DB",
                 {{"ID_People", '+'},
                  {"Family", 'A', 100},
                  {"Name", 'A', 50},
                  {"Parent", 'A', 50},
                  {"Address", 'A', 200},
                  {"TaxCode", 'A', 50}},
                 {{1, QStringLiteral("Іваненко"), QStringLiteral("Іван"),
                   QStringLiteral("Іванович"), QString(), QStringLiteral("3000000001")}}};
    Table working{
        "Working.DB", {{"ID_Working", '+'}, {"ID_Firm", 'I'}, {"ID_People", 'I'}}, {{1, 1, 1}}};
    // Firm customers point at key 2 + i / 4 for each i divisible by 4, so the keys needed go up to
    // 2 + agreements / 4. The loop writes keys 2 to 2 + agreements / 4. For 2000 agreements that
    // is 501 firms with keys 2 to 502, of which the agreements use 3 to 502.
    const int customerFirms = agreements / 4 + 1;
    for (int i = 0; i < customerFirms; ++i) {
        firms.rows.append({2 + i, QStringLiteral("ТОВ Замовник %1").arg(i), double(20000000 + i),
                           QStringLiteral("м. Львів"), false});
    }
    for (int i = 1; i <= agreements; ++i) {
        // Counting from 2 leaves person 1 to the registrar.
        const int person = 1 + i;
        people.rows.append({person, QStringLiteral("Клієнт%1").arg(i), QStringLiteral("Петро"),
                            QStringLiteral("Іванович"), QStringLiteral("вул. Садова, %1").arg(i),
                            QString::number(1000000000LL + i)});
        const bool firm = i % 4 == 0;
        // A firm customer's Working row is keyed 1 + i, the same number as its person, which ties
        // the representative to the customer firm.
        const int customer = firm ? 2 + i / 4 : 0;
        if (firm)
            working.rows.append({1 + i, customer, person});
        // Values follow the field order of Agreements.DB. Both dates cycle every 700 days and the
        // sums every 500. Customer is null for a person customer, and Cust_Working always holds
        // the agreement's person key.
        agreementsTable.rows.append(
            {i, 1000 + i, QDate(2008, 1, 1).addDays(i % 700), 1,
             firm ? QVariant(customer) : QVariant(), 1000 + i, QDate(2008, 1, 1).addDays(i % 700),
             QVariant(), 1, 1, QVariant(), person, 1000.0 + i % 500, 30,
             QStringLiteral("угода %1").arg(i), firm ? 1 : 0, 1000.0 + i % 500, 1000.0 + i % 500});
        // Region 7 matches the single Place row with Code 7 below.
        objects.rows.append(
            {i, i, 7, QStringLiteral("ділянка %1").arg(i), 2500.0 + i, 4, 1000.0 + i % 500});
        // ID_Working 1 and ID_Works 1 point at the registrar's staff row and the single work kind.
        services.rows.append(
            {i, i, 1, 1, QDate(2008, 2, 1).addDays(i % 300), QStringLiteral("послуга %1").arg(i)});
    }
    // The remaining tables are mostly empty, but each is still part of the list that timeImport
    // writes file by file.
    return {agreementsTable,
            services,
            objects,
            firms,
            people,
            working,
            {"Bankscores.DB",
             {{"ID_BankScores", '+'}, {"ID_Firm", 'I'}, {"ID_Bank", 'I'}, {"CountNumber", 'N'}},
             {}},
            {"Bank.DB", {{"ID_Bank", 'I'}, {"Name", 'A', 200}}, {}},
            {"Works.DB", {{"ID_Works", '+'}, {"Name", 'A', 200}}, {{1, QStringLiteral("Зйомка")}}},
            {"Ministry.DB", {{"Code", '+'}, {"Name", 'A', 255}}, {}},
            {"Place.Db",
             {{"Code", 'I'}, {"Code_Obl", 'I'}, {"Code_Ray", 'I'}, {"Code_Place", 'I'}},
             {{7, 5, 101, 1}}},
            {"TypeUses.Db", {{"Code_TypeUses", 'I'}}, {}},
            {"Decision.DB", {{"Code_Decision", 'I'}}, {}},
            {"TypeDoc.DB", {{"Code_TDoc", 'I'}}, {}},
            {"Post.DB", {{"ID_Post", '+'}}, {}},
            {"Activity.DB", {{"ID_Activity", '+'}}, {}},
            {"Country.DB", {{"Code_Country", 'I'}}, {}},
            {"Area.DB", {{"Code_Obl", 'I'}}, {}},
            {"Region.DB", {{"Code_Ray", 'I'}, {"Code_Obl", 'I'}}, {}}};
}

// The tables whose rows are compared between the import and the floor, so both are checked on the
// same set.
const QStringList kWritten{"People",    "Firm",       "Working", "TypeWork", "Agreement",
                           "AgrObject", "AgrService", "AgrUser", "EventEdit"};

// One run on a fresh journal; the seconds it took, or -1 when it wrote
// another count. `written`: what it wrote.
double timeImport(Engine engine, int agreements, bench::RowShape& written)
{
    TestSupport::TempFolder folder;
    // The legacy files go into a subfolder of a new temporary folder, so every run reads freshly
    // written files.
    const QString dir = folder.file(QStringLiteral("vorn1"));
    QDir().mkpath(dir);
    // A file that fails to write ends the run with -1 before the journal is even opened.
    for (const Table& table : legacyTables(agreements))
        if (!ImportFiles::writeParadox(QDir(dir).filePath(QString::fromLatin1(table.file)),
                                       table.fields, table.rows)) {
            std::fprintf(stderr, "could not write %s\n", table.file);
            return -1;
        }
    // A new fixture per run gives the import an empty journal each time.
    JournalFixture f(engine);
    auto main = std::make_unique<TMain>();
    f.start();
    main->show();
    // Processes pending events so the shown window is settled before the timer starts.
    QCoreApplication::processEvents();
    DialogScript dialogs;
    // The file dialog's answer is scripted before the command runs, so the menu command opens
    // Agreements.DB and goes ahead without anyone at the keyboard.
    dialogs->openFile(QDir(dir).filePath(QStringLiteral("Agreements.DB"))).answer(mrOk);
    QElapsedTimer timer;
    timer.start();
    // Thread CPU time is taken alongside wall time, so the printout can separate this program's
    // own work from time lost to other load.
    const double cpuBefore = bench::threadCpuMs();
    // The elapsed time is read as soon as trigger returns, so the figure covers the work done
    // inside that call.
    main->VORN11->trigger();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // On a shared machine the wall time also counts the time others held the cores.
    std::printf("import: %.0f ms of this program's own processor time\n",
                bench::threadCpuMs() - cpuBefore);
    const int count = f.count(QStringLiteral("Agreement"));
    std::printf("agreements: %d, written: %d, people: %d, firms: %d, plots: %d, services: %d\n",
                agreements, count, f.count(QStringLiteral("People")),
                f.count(QStringLiteral("Firm")), f.count(QStringLiteral("AgrObject")),
                f.count(QStringLiteral("AgrService")));
    // The shape of the written rows from this run; the caller keeps the last one for comparison
    // with the floor.
    written = bench::rowShape(*f.db, kWritten);
    // The window is destroyed here, while the fixture and its journal still exist.
    main.reset();
    // A run that wrote any count other than the requested one returns -1, which the caller treats
    // as a failed size.
    return count == agreements ? seconds : -1;
}

// The same rows written by a plain program (PlainFloor.h) in one
// transaction: every column the import fills, with the values it writes
// (the people's names with their dative and genitive, the defaults a new
// row takes, the time of the run), and the log row the journal keeps of
// each new agreement. First the executor firm with its person and the kind
// of work, then per agreement its person (on the staff of its firm, for a
// firm customer), the agreement, its plot, its service, its right holder
// and its log row.

// An agreement of the tables as a plain program holds it: its texts in
// UTF-8, the texts the import works out from them (the names' other cases,
// the barcode, the log note) made beforehand, its numbers as numbers.
struct PlainAgreement
{
    // The dative and genitive forms, the barcode, the log note and the import key are computed
    // before the floor's timing starts.
    QByteArray person, dative, genitive, address, taxcode;
    // An empty firm marks a person customer; floorSeconds branches on exactly that.
    QByteArray firm, code; // empty for a person customer
    QByteArray number, date, note, plot, service, serviceDate, barcode, log, key;
    double sum, area;
};

// Repeats legacyTables' formulas so the floor writes the same values as the import. For i = 8, the
// customer is firm key 2 + 8 / 4 = 4, whose legacy name carries index 2 and whose code is
// 20000002; here i / 4 gives the same 2 and 20000002.
QList<PlainAgreement> plainAgreements(int agreements)
{
    QList<PlainAgreement> all;
    for (int i = 1; i <= agreements; ++i) {
        const QString client = QStringLiteral("Клієнт%1").arg(i);
        const QString person = client + QStringLiteral(" Петро Іванович");
        const bool firm = i % 4 == 0;
        const QString firmName = firm ? QStringLiteral("ТОВ Замовник %1").arg(i / 4) : QString();
        const QDate date = QDate(2008, 1, 1).addDays(i % 700);
        const QString number = QString::number(1000 + i);
        // The barcode pads i to six digits, so i = 42 ends in 000042. The log note joins the
        // number, the date and the customer's name, which is the firm's for firm customers and the
        // person's otherwise.
        all.append({person.toUtf8(), (client + QStringLiteral(" Петру Івановичу")).toUtf8(),
                    (client + QStringLiteral(" Петра Івановича")).toUtf8(),
                    QStringLiteral("вул. Садова, %1").arg(i).toUtf8(),
                    QByteArray::number(1000000000LL + i), firmName.toUtf8(),
                    firm ? QByteArray::number(20000000 + i / 4) : QByteArray(), number.toUtf8(),
                    date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8(),
                    QStringLiteral("угода %1").arg(i).toUtf8(),
                    QStringLiteral("ділянка %1").arg(i).toUtf8(),
                    QStringLiteral("послуга %1").arg(i).toUtf8(),
                    QDate(2008, 2, 1)
                        .addDays(i % 300)
                        .toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                        .toUtf8(),
                    QStringLiteral("1045678%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8(),
                    (number + QStringLiteral(" | ") + date.toString(QStringLiteral("dd.MM.yyyy")) +
                     QStringLiteral(" | ") + (firm ? firmName : person))
                        .toUtf8(),
                    QStringLiteral("VORN1 %1").arg(i).toUtf8(), 1000.0 + i % 500, 2500.0 + i});
    }
    return all;
}

double floorSeconds(Engine engine, int agreements, bench::RowShape& written)
{
    JournalFixture f(engine);
    // All the text is prepared before plainFloorSeconds starts its timing, so the floor measures
    // only the writes.
    const QList<PlainAgreement> rows = plainAgreements(agreements);
    const QByteArray now = bench::PlainFloor::now(), today = bench::PlainFloor::today();
    const QByteArray executorName = QStringLiteral("ТОВ Геодезист").toUtf8();
    const QByteArray executorCode("12345678"), executorAddress = QStringLiteral("м. Київ").toUtf8();
    const QByteArray registrarName = QStringLiteral("Іваненко Іван Іванович").toUtf8();
    const QByteArray registrarDative = QStringLiteral("Іваненку Івану Івановичу").toUtf8();
    const QByteArray registrarGenitive = QStringLiteral("Іваненка Івана Івановича").toUtf8();
    const QByteArray registrarTaxcode("3000000001");
    const QByteArray customerAddress = QStringLiteral("м. Львів").toUtf8();
    const QByteArray workName = QStringLiteral("Зйомка").toUtf8();
    // Every plot gets the same IKN.
    const QByteArray ikn("0510100001"), login("bench"), table("agreement");
    using bench::Bind;
    const double seconds = bench::plainFloorSeconds(*f.db, [&](bench::PlainFloor& db) {
        // Statements given a key column name are exactly those whose insert result is kept as a
        // key below; the others' results are not used.
        const int addPerson =
            db.prepare("INSERT INTO People (Family, Family2, Family3, ID_Country, Address, "
                       "ID_TypeDoc, Taxcode) VALUES (?, ?, ?, 804, ?, 1, ?)",
                       "ID_People");
        const int addFirm =
            db.prepare("INSERT INTO Firm (Name_Who, Name_Small, ID_Code, PDV, Address, "
                       "Citizenship, ID_TypeFirm, ID_TypeDoc) VALUES (?, ?, ?, ?, ?, 804, 1, 19)",
                       "ID_Firm");
        const int addStaff =
            db.prepare("INSERT INTO Working (ID_People, ID_Firm, ID_TypeWorking) VALUES (?, ?, 0)");
        const int addWork = db.prepare("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (1, ?)");
        const int addRun =
            db.prepare("INSERT INTO EventUser (Login, DateIn) VALUES (?, ?)", "ID_EventUser");
        const int addAgreement = db.prepare(
            "INSERT INTO Agreement (Barcode, Score_Num, Score_Date, Agreement_Num, "
            "Agreement_Date, Akt_Num, Reg_Firm, Reg_People, Reg_Writeing, Reg_BankScore, "
            "Reg_Name, Cust_Firm, Cust_People, Cust_BankScore, Cust_Name, Cust_TypeUser, Termin, "
            "Sum_Full, Payment_Sum, Note, fPay, Edited, Number, Area_Show, fAutoCalc, "
            "Days_Before, Days_After, ID_AgrTree, Import_Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "0, ?, ?, ?, ?, ?, ?, 30, ?, ?, ?, 1, ?, ?, 0, 1, 7, 5, 0, ?)",
            "ID_Agreement");
        const int addPlot =
            db.prepare("INSERT INTO AgrObject (ID_Agreement, IKN, Address, PointsCount, Area, "
                       "Summ, Edited, Created, ObjectCount) VALUES (?, ?, ?, 4, ?, ?, ?, ?, 1)",
                       "ID_AgrObject");
        const int addService =
            db.prepare("INSERT INTO AgrService (ID_Agreement, ID_AgrObject, ID_People, "
                       "ID_TypeWork, DateFirst, NOTE, Created, Edited, NamePeople, NameTypeWork) "
                       "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)");
        const int addHolder =
            db.prepare("INSERT INTO AgrUser (ID_Agreement, ID_TypeOwner, ID_People, ID_Firm, "
                       "DateFirst, NameUser, Created, Edited) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        const int addLog =
            db.prepare("INSERT INTO EventEdit (ID_EventUser, DateEdit, ID_TypeEvent, ID_Code, "
                       "TableName, Note) VALUES (?, ?, 1, ?, ?, ?)");
        // The executor firm is written first because the registrar's staff row and every agreement
        // refer to it.
        const qint64 executor =
            db.insert(addFirm, {executorName, executorName, executorCode, 1, executorAddress});
        // The registrar's address is bound as null.
        const qint64 registrar =
            db.insert(addPerson, {registrarName, registrarDative, registrarGenitive, Bind(),
                                  registrarTaxcode});
        db.insert(addStaff, {registrar, executor});
        db.insert(addWork, {workName});
        // A single EventUser row for the whole run; every log row below refers to its key.
        const qint64 run = db.insert(addRun, {login, now});
        for (int i = 1; i <= agreements; ++i) {
            const PlainAgreement& row = rows.at(i - 1);
            const qint64 person = db.insert(
                addPerson, {row.person, row.dative, row.genitive, row.address, row.taxcode});
            const bool ofFirm = !row.firm.isEmpty();
            qint64 customer = 0;
            // Only a firm customer gets a firm and a staff row. `customer` stays 0 for a person
            // customer, but the agreement and holder bind null in its place through ofFirm.
            if (ofFirm) {
                customer = db.insert(addFirm, {row.firm, row.firm, row.code, 0, customerAddress});
                db.insert(addStaff, {person, customer});
            }
            const QByteArray& customerName = ofFirm ? row.firm : row.person;
            // The agreement number fills the Score, Agreement and Akt numbers, and its date fills
            // both dates. Cust_BankScore is 0 for a firm customer and null for a person; Number is
            // the running index i.
            const qint64 agreement = db.insert(addAgreement, {row.barcode,
                                                              row.number,
                                                              row.date,
                                                              row.number,
                                                              row.date,
                                                              row.number,
                                                              executor,
                                                              registrar,
                                                              registrar,
                                                              executorName,
                                                              ofFirm ? Bind(customer) : Bind(),
                                                              person,
                                                              ofFirm ? Bind(0) : Bind(),
                                                              customerName,
                                                              ofFirm ? 3 : 1,
                                                              row.sum,
                                                              row.sum,
                                                              row.note,
                                                              now,
                                                              i,
                                                              row.key});
            const qint64 plot =
                db.insert(addPlot, {agreement, ikn, row.plot, row.area, row.sum, now, now});
            // Every service is recorded under the registrar and the single work kind, with their
            // names copied in.
            db.insert(addService, {agreement, plot, registrar, row.serviceDate, row.service, now,
                                   now, registrarName, workName});
            // The right holder is the customer firm with owner type 4, or the person with owner
            // type 1; the other column is null.
            db.insert(addHolder, {agreement, ofFirm ? 4 : 1, ofFirm ? Bind() : Bind(person),
                                  ofFirm ? Bind(customer) : Bind(), today, customerName, now, now});
            db.insert(addLog, {run, now, agreement, table, row.log});
        }
    });
    written = bench::rowShape(*f.db, kWritten);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    QList<int> sizes;
    // Each argument is one agreement count, in the order given.
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {2000, 10000};
    const bench::Engines engines;
    int result = 0;
    for (Engine engine : engines.list()) {
        std::printf("== %s\n", qPrintable(TestSupport::engineName(engine)));
        QList<double> times;
        bench::RowShape imported, floorWrote;
        // Each size's time is the median of its runs; the largest runs in turn with the floor.
        std::vector<double> imports, floors;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const int size = sizes.at(i);
            // "Largest" means the last size given, whatever its value, so it is the last argument
            // that runs beside the floor.
            const bool largest = i + 1 == sizes.size();
            imports.clear();
            // For the largest size each import run is followed by a floor run, so both face the
            // same changes in machine load.
            for (int run = 0; run < kRuns; ++run) {
                const double seconds = timeImport(engine, size, imported);
                // One failed run stops that size; the short imports list then sets the exit code
                // and skips any remaining sizes.
                if (seconds < 0)
                    break;
                imports.push_back(seconds * 1000);
                if (largest)
                    floors.push_back(floorSeconds(engine, size, floorWrote) * 1000);
            }
            if (imports.size() != size_t(kRuns)) {
                result = 1;
                break;
            }
            // `imported` now holds the last run's rows. After the loop it belongs to the largest
            // size, the same size floorWrote was taken at.
            times.append(bench::median(imports) / 1000);
            // The target of 10,000 agreements in 10 s, kept per agreement for other sizes.
            bench::timeLine(qPrintable(QStringLiteral("previous-version import, %1").arg(size)),
                            times.last() * 1000, size);
        }
        // An engine whose sizes did not all finish skips the row check, the ratio and the growth
        // line.
        if (times.size() != sizes.size())
            continue;
        if (!bench::sameRows(imported, floorWrote))
            result = 1;
        // `imports` was cleared for each size, so here it holds only the largest size's runs, set
        // beside the floor runs taken with them.
        const bench::Beside figures(imports, floors);
        bench::ratioLine(qPrintable(QStringLiteral("against the floor, %1").arg(sizes.last())),
                         figures.value, figures.floor, figures.ratio, 3.0);
        if (sizes.size() >= 2) {
            // Linear within a quarter: the time per agreement grows no more than that.
            const double growth =
                (times.last() / times.first()) / (double(sizes.last()) / sizes.first());
            std::printf("growth: %.1fx the agreements took %.1fx the time (per agreement %.2fx, "
                        "target <= 1.25)%s\n",
                        double(sizes.last()) / sizes.first(), times.last() / times.first(), growth,
                        bench::verdict(growth <= 1.25));
        }
        bench::printConditions();
    }
    // Printed once after all engines, with no target attached.
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    return result;
}
