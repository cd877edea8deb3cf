// Times the import of a workbook of 10,000 rows into an empty journal on the
// embedded SQLite catalogue, through the main window's menu command as a user
// runs it: seven rows in ten a person customer, three a firm with its
// representative and a position (firms recur every third of their rows).
// Prints the rows per second against the target of 10,000 rows in under
// 10 s, and the peak memory.
// Usage: import_xls [rows]

#include "BenchSupport.h"

#include "data/JournalFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"

#include "shell/FMain.h"

#include <QAction>
#include <QElapsedTimer>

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

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    bench::printConditions();
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("journal.xls"));
    if (const QString failed = ImportFiles::writeWorkbook(book, workbook(rows));
        !failed.isEmpty()) {
        std::fprintf(stderr, "workbook: %s\n", qPrintable(failed));
        return 1;
    }
    JournalFixture f(Engine::SQLite);
    auto main = std::make_unique<TMain>();
    f.start();
    main->show();
    QCoreApplication::processEvents();

    DialogScript dialogs;
    dialogs->openFile(book).answer(mrOk); // the run's account
    QElapsedTimer timer;
    timer.start();
    main->MSExcel1->trigger();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int imported = f.count(QStringLiteral("Agreement"));
    std::printf("rows: %d, agreements written: %d, people: %d, firms: %d\n", rows, imported,
                f.count(QStringLiteral("People")), f.count(QStringLiteral("Firm")));
    const double perSecond = rows / seconds;
    std::printf("import: %.2f s, %.0f rows/s (target: 10,000 in under 10 s, 1000/s)%s\n", seconds,
                perSecond, bench::verdict(perSecond > 1000.0));
    std::printf("peak memory: %ld kB\n", bench::peakMemoryKb());
    main.reset();
    return imported == rows ? 0 : 1;
}
