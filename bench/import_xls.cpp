// Times the import of a workbook of 10,000 rows into an empty journal, on
// SQLite and on PostgreSQL (BenchEngines.h), through the main window's menu
// command as a user runs it: seven rows in ten a person customer, three a
// firm with its representative and a position (firms recur every third of
// their rows). Beside it the floor: a small program writing the same rows
// in one transaction. Prints the time against the target of 10,000 rows in
// under 10 s, and the ratio to the floor against its target of 3.
// Usage: import_xls [rows]

#include "BenchEngines.h"
#include "BenchSupport.h"

#include "data/JournalFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"

#include "platform/db/Transaction.h"
#include "shell/FMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>

namespace {

QList<QVariantList> workbook(int rows)
{
    QList<QVariantList> all{{QStringLiteral("Рахунок"), QStringLiteral("Дата")}};
    const QStringList positions{QStringLiteral("директор"), QStringLiteral("бухгалтер"),
                                QStringLiteral("інженер"), QStringLiteral("юрист")};
    for (int i = 1; i <= rows; ++i) {
        const bool firm = i % 10 >= 7;
        const QString person = QStringLiteral("Клієнт%1 Іван Петрович").arg(i);
        all.append({QStringLiteral("%1/И").arg(i), QDate(2008, 1, 1).addDays(i % 700),
                    firm ? QVariant(QStringLiteral("ТОВ Замовник %1").arg(i / 3)) : QVariant(),
                    firm ? QVariant(QString::number(10000000 + i / 3)) : QVariant(),
                    firm ? QVariant(QString::number(100000000000LL + i)) : QVariant(),
                    firm ? QVariant(positions[i % positions.size()]) : QVariant(), person,
                    QString::number(1000000000LL + i),
                    QStringLiteral("м. Київ, вул. Садова, %1").arg(i),
                    QStringLiteral("044%1").arg(i), 1000.0 + i % 500, 200.0,
                    QStringLiteral("3210100000:01:%1:0001").arg(i % 1000, 3, 10, QLatin1Char('0')),
                    QStringLiteral("ділянка %1").arg(i), 2500.0 + i, 210.5, 4.0});
    }
    return all;
}

// The same rows written by plain statements in one transaction: each firm
// once with its representative on its staff, each person, the agreement,
// its plot and its right holder.
double floorSeconds(Engine engine, const QList<QVariantList>& book)
{
    JournalFixture f(engine);
    Connection& db = *f.db;
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    QHash<QString, QVariant> firms;
    for (qsizetype i = 1; i < book.size(); ++i) {
        const QVariantList& row = book.at(i);
        const QVariant person = db.insertReturningKey(
            QStringLiteral(
                "INSERT INTO People (Family, Taxcode, Address, Phone) VALUES (?, ?, ?, ?)"),
            {row[6], row[7], row[8], row[9]}, QStringLiteral("ID_People"));
        QVariant firm;
        if (!row[2].isNull()) {
            firm = firms.value(row[2].toString());
            if (firm.isNull()) {
                firm = db.insertReturningKey(
                    QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code, ID_Taxpdv, Address) "
                                   "VALUES (?, ?, ?, ?)"),
                    {row[2], row[3], row[4], row[8]}, QStringLiteral("ID_Firm"));
                firms.insert(row[2].toString(), firm);
                db.exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
                        {firm, person});
            }
        }
        const QVariant agreement = db.insertReturningKey(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Agreement_Num, Akt_Num, Score_Date, "
                           "Agreement_Date, Cust_TypeUser, Cust_People, Cust_Firm, Cust_Name, "
                           "Sum_Full, Sum_PDV, Number, Barcode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {row[0], row[0], row[0], row[1], row[1], firm.isNull() ? 1 : 3, person, firm,
             firm.isNull() ? row[6] : row[2], row[10], row[11], int(i), QString::number(i)},
            QStringLiteral("ID_Agreement"));
        db.exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area, "
                               "Perimeter, PointsCount) VALUES (?, ?, ?, ?, ?, ?)"),
                {agreement, row[12], row[13], row[14], row[15], row[16]});
        db.exec(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, ID_TypeOwner, NameUser, "
                               "DateFirst) VALUES (?, ?, ?, ?)"),
                {agreement, firm.isNull() ? 1 : 4, firm.isNull() ? row[6] : row[2],
                 QDate(2008, 1, 1).startOfDay()});
    }
    transaction.commit();
    return timer.nsecsElapsed() / 1e9;
}

// The import through the menu command on a fresh journal; -1 when it wrote another count.
double importSeconds(Engine engine, const QString& book, int rows)
{
    JournalFixture f(engine);
    auto main = std::make_unique<TMain>();
    f.start();
    main->show();
    QCoreApplication::processEvents();

    DialogScript dialogs;
    dialogs->openFile(book).answer(mrOk); // the run's account
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = bench::threadCpuMs();
    main->MSExcel1->trigger();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // On a shared machine the wall time also counts the time others held the cores.
    std::printf("import: %.0f ms of this program's own processor time\n",
                bench::threadCpuMs() - cpuBefore);
    const int imported = f.count(QStringLiteral("Agreement"));
    std::printf("rows: %d, agreements written: %d, people: %d, firms: %d\n", rows, imported,
                f.count(QStringLiteral("People")), f.count(QStringLiteral("Firm")));
    main.reset();
    return imported == rows ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("journal.xls"));
    const QList<QVariantList> rowsOfBook = workbook(rows);
    if (const QString failed = ImportFiles::writeWorkbook(book, rowsOfBook); !failed.isEmpty()) {
        std::fprintf(stderr, "workbook: %s\n", qPrintable(failed));
        return 1;
    }
    const bench::Engines engines;
    int result = 0;
    for (Engine engine : engines.list()) {
        const QString name = TestSupport::engineName(engine);
        std::printf("== %s, %d rows\n", qPrintable(name), rows);
        const double seconds = importSeconds(engine, book, rows);
        if (seconds < 0) {
            result = 1;
            continue;
        }
        const double floor = floorSeconds(engine, rowsOfBook);
        // The target of 10,000 rows in 10 s, kept per row for other sizes.
        bench::timeLine("workbook import", seconds * 1000, rows);
        bench::ratioLine("workbook import against the floor", seconds * 1000, floor * 1000, 3.0);
        bench::printConditions();
    }
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    return result;
}
