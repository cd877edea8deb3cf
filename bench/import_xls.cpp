// Times the import of a workbook of 10,000 rows into an empty journal, on
// SQLite and on PostgreSQL (BenchEngines.h), through the main window's menu
// command as a user runs it: seven rows in ten a person customer, three a
// firm with its representative and a position (firms recur every third of
// their rows). Beside it the floor: a small program writing the same rows
// in one transaction, column for column. Prints the time against the target of 10,000 rows in
// under 10 s, and the ratio to the floor against its target of 3.
// Usage: import_xls [rows]

#include "BenchEngines.h"
#include "BenchRows.h"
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

// The same rows written by plain statements in one transaction, column for
// column as the import writes them (the people's names with their dative
// and genitive, the defaults a new row takes, the time of the run): each
// firm once, each person with, for a firm row, his place on the firm's
// staff in his position, the agreement, its plot, its right holder and the
// log row the journal keeps of each new agreement.
const QStringList kWritten{"People",    "Firm",      "Working", "TypeWorking",
                           "Agreement", "AgrObject", "AgrUser", "EventEdit"};

double floorSeconds(Engine engine, const QList<QVariantList>& book, bench::RowShape& written)
{
    JournalFixture f(engine);
    Connection& db = *f.db;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime today = QDate::currentDate().startOfDay();
    // The names' other cases, as the import's declension gives them.
    const QString given = QStringLiteral(" Іван Петрович");
    QList<std::pair<QString, QString>> cases{{}};
    for (qsizetype i = 1; i < book.size(); ++i) {
        const QString family = book.at(i)[6].toString().chopped(given.size());
        cases.append({family + QStringLiteral(" Івану Петровичу"),
                      family + QStringLiteral(" Івана Петровича")});
    }
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    const QVariant run =
        db.insertReturningKey(QStringLiteral("INSERT INTO EventUser (Login, DateIn) VALUES (?, ?)"),
                              {QStringLiteral("bench"), now}, QStringLiteral("ID_EventUser"));
    QHash<QString, QVariant> firms;
    QHash<QString, int> positions;
    for (qsizetype i = 1; i < book.size(); ++i) {
        const QVariantList& row = book.at(i);
        const QVariant person = db.insertReturningKey(
            QStringLiteral("INSERT INTO People (Family, Family2, Family3, ID_Country, Address, "
                           "Phone, Citizenship, ID_TypeDoc, Taxcode) VALUES (?, ?, ?, 804, ?, ?, "
                           "804, 1, ?)"),
            {row[6], cases[i].first, cases[i].second, row[8], row[9], row[7]},
            QStringLiteral("ID_People"));
        QVariant firm;
        if (!row[2].isNull()) {
            firm = firms.value(row[2].toString());
            if (firm.isNull()) {
                firm = db.insertReturningKey(
                    QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small, ID_Code, Address, "
                                   "Phone, Citizenship, ID_TypeFirm, ID_TypeDoc, ID_Taxpdv) "
                                   "VALUES (?, ?, ?, ?, ?, 804, 1, 19, ?)"),
                    {row[2], row[2], row[3], row[8], row[9], row[4]}, QStringLiteral("ID_Firm"));
                firms.insert(row[2].toString(), firm);
            }
            int& position = positions[row[5].toString()];
            if (position == 0) {
                position = int(positions.size());
                db.exec(QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name) VALUES "
                                       "(?, ?)"),
                        {position, row[5]});
            }
            db.exec(QStringLiteral("INSERT INTO Working (ID_People, ID_Firm, ID_TypeWorking) "
                                   "VALUES (?, ?, ?)"),
                    {person, firm, position});
        }
        const QVariant customerName = firm.isNull() ? row[6] : row[2];
        const QDateTime date = row[1].toDate().startOfDay();
        const QVariant agreement = db.insertReturningKey(
            QStringLiteral(
                "INSERT INTO Agreement (Barcode, Score_Num, Score_Date, Agreement_Num, "
                "Agreement_Date, Akt_Num, Cust_Firm, Cust_People, Cust_Name, Cust_TypeUser, "
                "Sum_PDV, Sum_Full, Created, Edited, Number, Area, CountObjects, Perimeter, "
                "Area_Show, fAutoCalc, CountPoints, Days_Before, Days_After, ID_AgrTree) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 1, ?, 7, 5, 0)"),
            {QStringLiteral("4821031%1").arg(i, 6, 10, QLatin1Char('0')), row[0], date, row[0],
             date, row[0], firm, person, customerName, firm.isNull() ? 1 : 3, row[11], row[10], now,
             now, int(i), row[14], row[15], row[16]},
            QStringLiteral("ID_Agreement"));
        const QVariant plot = db.insertReturningKey(
            QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, PointsCount, Area, "
                           "Summ, Edited, Created, Perimeter, ObjectCount) VALUES (?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, 1)"),
            {agreement, row[12], row[13], row[16], row[14], row[10], now, now, row[15]},
            QStringLiteral("ID_AgrObject"));
        db.exec(QStringLiteral("INSERT INTO AgrUser (ID_Agreement, ID_AgrObject, ID_TypeOwner, "
                               "ID_People, ID_Firm, DateFirst, NameUser, Created, Edited) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {agreement, plot, firm.isNull() ? 1 : 4, firm.isNull() ? person : QVariant(), firm,
                 today, customerName, now, now});
        db.exec(QStringLiteral("INSERT INTO EventEdit (ID_EventUser, DateEdit, ID_TypeEvent, "
                               "ID_Code, TableName, Note) VALUES (?, ?, 1, ?, ?, ?)"),
                {run, now, agreement, QStringLiteral("agreement"),
                 row[0].toString() + QStringLiteral(" | ") +
                     row[1].toDate().toString(QStringLiteral("dd.MM.yyyy")) +
                     QStringLiteral(" | ") + customerName.toString()});
    }
    transaction.commit();
    const double seconds = timer.nsecsElapsed() / 1e9;
    written = bench::rowShape(db, kWritten);
    return seconds;
}

// The import through the menu command on a fresh journal; -1 when it wrote
// another count. `written`: what it wrote.
double importSeconds(Engine engine, const QString& book, int rows, bench::RowShape& written)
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
    written = bench::rowShape(*f.db, kWritten);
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
        bench::RowShape imported, floorWrote;
        const double seconds = importSeconds(engine, book, rows, imported);
        if (seconds < 0) {
            result = 1;
            continue;
        }
        const double floor = floorSeconds(engine, rowsOfBook, floorWrote);
        if (!bench::sameRows(imported, floorWrote))
            result = 1;
        // The target of 10,000 rows in 10 s, kept per row for other sizes.
        bench::timeLine("workbook import", seconds * 1000, rows);
        bench::ratioLine("workbook import against the floor", seconds * 1000, floor * 1000, 3.0);
        bench::printConditions();
    }
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    return result;
}
