// Times the import of a workbook of 10,000 rows into an empty journal, on
// SQLite and on PostgreSQL (BenchEngines.h), through the main window's menu
// command as a user runs it: seven rows in ten a person customer, three a
// firm with its representative and a position (firms recur every third of
// their rows). Beside it the floor: a plain program writing the same rows
// in one transaction, column for column (PlainFloor.h). Prints the time
// against the target of 10,000 rows in under 10 s, and the ratio to the
// floor against its target of 3.
// Each figure is the median of runs of the import and the floor taken in
// turn, so that both meet the same load of a shared machine.
// Usage: import_xls [rows]

#include "BenchEngines.h"
#include "BenchRows.h"
#include "BenchSupport.h"
#include "PlainFloor.h"

#include "data/JournalFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"

#include "shell/FMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;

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

// The same rows written by a plain program (PlainFloor.h) in one
// transaction, column for column as the import writes them (the people's
// names with their dative and genitive, the defaults a new row takes, the
// time of the run): each firm once, each person with, for a firm row, his
// place on the firm's staff in his position, the agreement, its plot, its
// right holder and the log row the journal keeps of each new agreement.
const QStringList kWritten{"People",    "Firm",      "Working", "TypeWorking",
                           "Agreement", "AgrObject", "AgrUser", "EventEdit"};

// A workbook row as a plain program holds it: its texts in UTF-8, the texts
// the import works out from them (the name's other cases, the barcode, the
// log note) made beforehand, its numbers as numbers.
struct PlainRow
{
    QByteArray number, date, person, dative, genitive, taxcode, address, phone;
    QByteArray firm, code, vat, position; // empty for a person customer
    QByteArray ikn, plot, barcode, note;
    double sum, vatSum, area, perimeter;
    int points;
};

QList<PlainRow> plainRows(const QList<QVariantList>& book)
{
    const QString given = QStringLiteral(" Іван Петрович");
    QList<PlainRow> rows;
    for (qsizetype i = 1; i < book.size(); ++i) {
        const QVariantList& row = book.at(i);
        const QString family = row[6].toString().chopped(given.size());
        const QDate date = row[1].toDate();
        const QString customer = row[2].isNull() ? row[6].toString() : row[2].toString();
        rows.append(
            {row[0].toString().toUtf8(),
             date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8(),
             row[6].toString().toUtf8(),
             (family + QStringLiteral(" Івану Петровичу")).toUtf8(),
             (family + QStringLiteral(" Івана Петровича")).toUtf8(),
             row[7].toString().toUtf8(),
             row[8].toString().toUtf8(),
             row[9].toString().toUtf8(),
             row[2].toString().toUtf8(),
             row[3].toString().toUtf8(),
             row[4].toString().toUtf8(),
             row[5].toString().toUtf8(),
             row[12].toString().toUtf8(),
             row[13].toString().toUtf8(),
             QStringLiteral("4821031%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8(),
             (row[0].toString() + QStringLiteral(" | ") +
              date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" | ") + customer)
                 .toUtf8(),
             row[10].toDouble(),
             row[11].toDouble(),
             row[14].toDouble(),
             row[15].toDouble(),
             row[16].toInt()});
    }
    return rows;
}

double floorSeconds(Engine engine, const QList<QVariantList>& book, bench::RowShape& written)
{
    JournalFixture f(engine);
    const QList<PlainRow> rows = plainRows(book);
    const QByteArray now = bench::PlainFloor::now(), today = bench::PlainFloor::today();
    const QByteArray login("bench"), table("agreement");
    using bench::Bind;
    const double seconds = bench::plainFloorSeconds(*f.db, [&](bench::PlainFloor& db) {
        const int addRun =
            db.prepare("INSERT INTO EventUser (Login, DateIn) VALUES (?, ?)", "ID_EventUser");
        const int addPerson =
            db.prepare("INSERT INTO People (Family, Family2, Family3, ID_Country, Address, Phone, "
                       "Citizenship, ID_TypeDoc, Taxcode) VALUES (?, ?, ?, 804, ?, ?, 804, 1, ?)",
                       "ID_People");
        const int addFirm =
            db.prepare("INSERT INTO Firm (Name_Who, Name_Small, ID_Code, Address, Phone, "
                       "Citizenship, ID_TypeFirm, ID_TypeDoc, ID_Taxpdv) VALUES (?, ?, ?, ?, ?, "
                       "804, 1, 19, ?)",
                       "ID_Firm");
        const int addPosition =
            db.prepare("INSERT INTO TypeWorking (ID_TypeWorking, Name) VALUES (?, ?)");
        const int addStaff =
            db.prepare("INSERT INTO Working (ID_People, ID_Firm, ID_TypeWorking) VALUES (?, ?, ?)");
        const int addAgreement = db.prepare(
            "INSERT INTO Agreement (Barcode, Score_Num, Score_Date, Agreement_Num, "
            "Agreement_Date, Akt_Num, Cust_Firm, Cust_People, Cust_Name, Cust_TypeUser, Sum_PDV, "
            "Sum_Full, Created, Edited, Number, Area, CountObjects, Perimeter, Area_Show, "
            "fAutoCalc, CountPoints, Days_Before, Days_After, ID_AgrTree) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 1, ?, 7, 5, 0)",
            "ID_Agreement");
        const int addPlot =
            db.prepare("INSERT INTO AgrObject (ID_Agreement, IKN, Address, PointsCount, Area, "
                       "Summ, Edited, Created, Perimeter, ObjectCount) VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, 1)",
                       "ID_AgrObject");
        const int addHolder =
            db.prepare("INSERT INTO AgrUser (ID_Agreement, ID_AgrObject, ID_TypeOwner, ID_People, "
                       "ID_Firm, DateFirst, NameUser, Created, Edited) VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)");
        const int addLog =
            db.prepare("INSERT INTO EventEdit (ID_EventUser, DateEdit, ID_TypeEvent, ID_Code, "
                       "TableName, Note) VALUES (?, ?, 1, ?, ?, ?)");
        const qint64 run = db.insert(addRun, {login, now});
        QHash<QByteArray, qint64> firms;
        QHash<QByteArray, int> positions;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const PlainRow& row = rows.at(i);
            const qint64 person = db.insert(addPerson, {row.person, row.dative, row.genitive,
                                                        row.address, row.phone, row.taxcode});
            const bool ofFirm = !row.firm.isEmpty();
            qint64 firm = 0;
            if (ofFirm) {
                qint64& known = firms[row.firm];
                if (known == 0)
                    known = db.insert(
                        addFirm, {row.firm, row.firm, row.code, row.address, row.phone, row.vat});
                firm = known;
                int& position = positions[row.position];
                if (position == 0) {
                    position = int(positions.size());
                    db.insert(addPosition, {position, row.position});
                }
                db.insert(addStaff, {person, firm, position});
            }
            const QByteArray& customer = ofFirm ? row.firm : row.person;
            const qint64 agreement =
                db.insert(addAgreement, {row.barcode, row.number, row.date, row.number, row.date,
                                         row.number, ofFirm ? Bind(firm) : Bind(), person, customer,
                                         ofFirm ? 3 : 1, row.vatSum, row.sum, now, now, int(i + 1),
                                         row.area, row.perimeter, row.points});
            const qint64 plot = db.insert(addPlot, {agreement, row.ikn, row.plot, row.points,
                                                    row.area, row.sum, now, now, row.perimeter});
            db.insert(addHolder, {agreement, plot, ofFirm ? 4 : 1, ofFirm ? Bind() : Bind(person),
                                  ofFirm ? Bind(firm) : Bind(), today, customer, now, now});
            db.insert(addLog, {run, now, agreement, table, row.note});
        }
    });
    written = bench::rowShape(*f.db, kWritten);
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
        std::printf("== %s, %d rows, median of %d runs\n", qPrintable(name), rows, kRuns);
        bench::RowShape imported, floorWrote;
        std::vector<double> imports, floors;
        for (int run = 0; run < kRuns; ++run) {
            const double seconds = importSeconds(engine, book, rows, imported);
            if (seconds < 0)
                break;
            imports.push_back(seconds * 1000);
            floors.push_back(floorSeconds(engine, rowsOfBook, floorWrote) * 1000);
        }
        if (imports.size() != size_t(kRuns) || !bench::sameRows(imported, floorWrote)) {
            result = 1;
            continue;
        }
        const bench::Beside figures(imports, floors);
        // The target of 10,000 rows in 10 s, kept per row for other sizes.
        bench::timeLine("workbook import", figures.value, rows);
        bench::ratioLine("workbook import against the floor", figures.value, figures.floor,
                         figures.ratio, 2.5);
        bench::printConditions();
    }
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    return result;
}
