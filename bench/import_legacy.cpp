// Times the import of the previous version's Paradox tables into an empty
// journal, on SQLite and on PostgreSQL (BenchEngines.h), through the main
// window's menu command as a user runs it, at two sizes, so that the growth
// shows beside the time: each agreement with its customer (a person, or
// every fourth a firm with its representative), one plot and one service,
// by one executor firm with its staff and account. Beside the largest size
// the floor: a small program writing the same rows in one transaction.
// Prints the time against the target of 10,000 agreements in under 10 s,
// the ratio to the floor against its target of 3, and the growth.
// Usage: import_legacy [agreements...]   (default: 2000 10000)

#include "BenchEngines.h"
#include "BenchSupport.h"
#include "data/JournalFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"

#include "platform/db/Transaction.h"
#include "shell/FMain.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

using PxField = ImportFiles::Field;

struct Table
{
    const char* file;
    QList<PxField> fields;
    QList<QVariantList> rows;
};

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
    const int customerFirms = agreements / 4 + 1;
    for (int i = 0; i < customerFirms; ++i) {
        firms.rows.append({2 + i, QStringLiteral("ТОВ Замовник %1").arg(i), double(20000000 + i),
                           QStringLiteral("м. Львів"), false});
    }
    for (int i = 1; i <= agreements; ++i) {
        const int person = 1 + i;
        people.rows.append({person, QStringLiteral("Клієнт%1").arg(i), QStringLiteral("Петро"),
                            QStringLiteral("Іванович"), QStringLiteral("вул. Садова, %1").arg(i),
                            QString::number(1000000000LL + i)});
        const bool firm = i % 4 == 0;
        const int customer = firm ? 2 + i / 4 : 0;
        if (firm)
            working.rows.append({1 + i, customer, person});
        agreementsTable.rows.append(
            {i, 1000 + i, QDate(2008, 1, 1).addDays(i % 700), 1,
             firm ? QVariant(customer) : QVariant(), 1000 + i, QDate(2008, 1, 1).addDays(i % 700),
             QVariant(), 1, 1, QVariant(), person, 1000.0 + i % 500, 30,
             QStringLiteral("угода %1").arg(i), firm ? 1 : 0, 1000.0 + i % 500, 1000.0 + i % 500});
        objects.rows.append(
            {i, i, 7, QStringLiteral("ділянка %1").arg(i), 2500.0 + i, 4, 1000.0 + i % 500});
        services.rows.append(
            {i, i, 1, 1, QDate(2008, 2, 1).addDays(i % 300), QStringLiteral("послуга %1").arg(i)});
    }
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

// One run on a fresh journal; the seconds it took, or -1 when it wrote another count.
double timeImport(Engine engine, int agreements)
{
    TestSupport::TempFolder folder;
    const QString dir = folder.file(QStringLiteral("vorn1"));
    QDir().mkpath(dir);
    for (const Table& table : legacyTables(agreements))
        if (!ImportFiles::writeParadox(QDir(dir).filePath(QString::fromLatin1(table.file)),
                                       table.fields, table.rows)) {
            std::fprintf(stderr, "could not write %s\n", table.file);
            return -1;
        }
    JournalFixture f(engine);
    auto main = std::make_unique<TMain>();
    f.start();
    main->show();
    QCoreApplication::processEvents();
    DialogScript dialogs;
    dialogs->openFile(QDir(dir).filePath(QStringLiteral("Agreements.DB"))).answer(mrOk);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = bench::threadCpuMs();
    main->VORN11->trigger();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // On a shared machine the wall time also counts the time others held the cores.
    std::printf("import: %.0f ms of this program's own processor time\n",
                bench::threadCpuMs() - cpuBefore);
    const int written = f.count(QStringLiteral("Agreement"));
    std::printf("agreements: %d, written: %d, people: %d, firms: %d, plots: %d, services: %d\n",
                agreements, written, f.count(QStringLiteral("People")),
                f.count(QStringLiteral("Firm")), f.count(QStringLiteral("AgrObject")),
                f.count(QStringLiteral("AgrService")));
    main.reset();
    return written == agreements ? seconds : -1;
}

// The same rows written by plain statements in one transaction: the
// executor firm and its person, then per agreement its person (on the
// staff of its firm, for a firm customer), the agreement, its plot, its
// service and its right holder.
double floorSeconds(Engine engine, int agreements)
{
    JournalFixture f(engine);
    Connection& db = *f.db;
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    const auto addPerson = [&db](const QVariantList& values) {
        return db.insertReturningKey(QStringLiteral("INSERT INTO People (Family, Family2, Family3, "
                                                    "Address, Taxcode) VALUES (?, ?, ?, ?, ?)"),
                                     values, QStringLiteral("ID_People"));
    };
    const auto addFirm = [&db](const QVariantList& values) {
        return db.insertReturningKey(
            QStringLiteral(
                "INSERT INTO Firm (Name_Who, ID_Code, Address, PDV) VALUES (?, ?, ?, ?)"),
            values, QStringLiteral("ID_Firm"));
    };
    const auto addStaff = [&db](const QVariant& firm, const QVariant& person) {
        db.exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
                {firm, person});
    };
    const QVariant executor = addFirm({QStringLiteral("ТОВ Геодезист"), QStringLiteral("12345678"),
                                       QStringLiteral("м. Київ"), 1});
    const QVariant registrar =
        addPerson({QStringLiteral("Іваненко"), QStringLiteral("Іван"), QStringLiteral("Іванович"),
                   QVariant(), QStringLiteral("3000000001")});
    addStaff(executor, registrar);
    for (int i = 1; i <= agreements; ++i) {
        const QVariant person = addPerson(
            {QStringLiteral("Клієнт%1").arg(i), QStringLiteral("Петро"), QStringLiteral("Іванович"),
             QStringLiteral("вул. Садова, %1").arg(i), QString::number(1000000000LL + i)});
        QVariant customer;
        if (i % 4 == 0) {
            customer = addFirm({QStringLiteral("ТОВ Замовник %1").arg(i / 4),
                                QString::number(20000000 + i / 4), QStringLiteral("м. Львів"), 0});
            addStaff(customer, person);
        }
        const QDate date = QDate(2008, 1, 1).addDays(i % 700);
        const QVariant agreement = db.insertReturningKey(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Agreement_Num, Score_Date, "
                           "Agreement_Date, Reg_Firm, Reg_People, Reg_Writeing, Cust_TypeUser, "
                           "Cust_People, Cust_Firm, Sum_Full, Payment_Sum, Termin, Note, Number, "
                           "Barcode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::number(1000 + i), QString::number(1000 + i), date, date, executor, registrar,
             registrar, customer.isNull() ? 1 : 3, person, customer, 1000.0 + i % 500,
             1000.0 + i % 500, 30, QStringLiteral("угода %1").arg(i), i, QString::number(i)},
            QStringLiteral("ID_Agreement"));
        const QVariant plot = db.insertReturningKey(
            QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area, PointsCount, Summ) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {agreement, QStringLiteral("ділянка %1").arg(i), 2500.0 + i, 4, 1000.0 + i % 500},
            QStringLiteral("ID_AgrObject"));
        db.exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrObject, ID_People, "
                               "Note) VALUES (?, ?, ?, ?)"),
                {agreement, plot, registrar, QStringLiteral("послуга %1").arg(i)});
        db.exec(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, ID_TypeOwner, NameUser, "
                               "DateFirst) VALUES (?, ?, ?, ?)"),
                {agreement, customer.isNull() ? 1 : 4, QStringLiteral("Клієнт%1").arg(i),
                 date.startOfDay()});
    }
    transaction.commit();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {2000, 10000};
    const bench::Engines engines;
    int result = 0;
    for (Engine engine : engines.list()) {
        std::printf("== %s\n", qPrintable(TestSupport::engineName(engine)));
        QList<double> times;
        for (int size : sizes) {
            const double seconds = timeImport(engine, size);
            if (seconds < 0) {
                result = 1;
                break;
            }
            times.append(seconds);
            // The target of 10,000 agreements in 10 s, kept per agreement for other sizes.
            bench::timeLine(qPrintable(QStringLiteral("previous-version import, %1").arg(size)),
                            seconds * 1000, size);
        }
        if (times.size() != sizes.size())
            continue;
        const double floor = floorSeconds(engine, sizes.last());
        bench::ratioLine(qPrintable(QStringLiteral("against the floor, %1").arg(sizes.last())),
                         times.last() * 1000, floor * 1000, 3.0);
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
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    return result;
}
