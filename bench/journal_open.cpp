// Times the main window over a journal of 100,000 agreements with a land plot
// each (embedded SQLite, offscreen): the journal module's start with the list
// read, the window's show up to the filled agreements grid, and the three
// heaviest filters of the agreements page. Prints the figures and the peak memory.
// Usage: journal_open [agreements]

#include "data/JournalFixture.h"

#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "shell/FMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

void seed(Connection& db, int rows)
{
    db.exec(QStringLiteral("INSERT INTO Firm (Name_Who) VALUES ('Альфа'), ('Бета'), ('Гамма')"));
    db.exec(QStringLiteral(
                "INSERT INTO Agreement (Score_Num, Agreement_Num, Reg_Firm, Cust_Name, "
                "Cust_TypeUser, Sum_Real, Sum_Full, Score_Date, Agreement_Date, Termin_Date, "
                "Date_Start, Termin, Date_Finish, Created) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "SELECT i || '/' || (i % 90), i || '/' || (i % 90), 1 + i % 3, "
                "'Замовник ' || (i * 7 % 5000), 1 + i % 4, i % 700, 1000 + i % 300, "
                "date('now', '-' || (i % 900) || ' days') || ' 00:00:00', "
                "date('now', '-' || (i % 900) || ' days') || ' 00:00:00', "
                "date('now', '-' || (i % 800) || ' days') || ' 00:00:00', "
                "date('now', '-' || (i % 850) || ' days') || ' 00:00:00', 10 + i % 60, "
                "CASE WHEN i % 3 = 0 THEN date('now') || ' 00:00:00' END, "
                "date('now', '-' || (i % 400) || ' days') || ' 00:00:00' FROM n"),
            {rows});
    db.exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address, Area) SELECT "
                           "ID_Agreement, 'вул. Шевченка, ' || ID_Agreement, 1000 FROM Agreement"));
}

double time(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::prepareProcess();
    Application app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    JournalFixture f(Engine::SQLite);
    seed(*f.db, rows);
    auto main = std::make_unique<TMain>();
    const double start = time([&] { f.start(); });
    const double show = time([&] {
        main->show();
        QCoreApplication::processEvents();
    });
    const int shown = main->DBGridAgreement->datasetModel()->rowCount();
    std::printf("agreements: %d, listed: %d\n", rows, shown);
    std::printf("journal module start, list read: %8.1f ms\n", start);
    std::printf("window show to the filled grid:  %8.1f ms\n", show);
    main->cbRegFirm->setCurrentIndex(0);
    emit main->cbRegFirm->activated(0);
    const double customer = time([&] {
        main->cbCustomer->setChecked(true);
        main->sbCustomer->setEditText(QStringLiteral("замовник 12"));
        main->RefreshAgreements(0);
    });
    std::printf("customer filter:                 %8.1f ms (%d rows)\n", customer,
                int(f.dm1->QbAgreement->RecordCount()));
    main->cbCustomer->setChecked(false);
    const double address = time([&] {
        main->cbAddress->setChecked(true);
        main->sbAddress->setEditText(QStringLiteral("шевченка, 99"));
        main->RefreshAgreements(0);
    });
    std::printf("address filter:                  %8.1f ms (%d rows)\n", address,
                int(f.dm1->QbAgreement->RecordCount()));
    main->cbAddress->setChecked(false);
    const double overdue = time([&] { main->sbFilterDebt->click(); });
    std::printf("overdue filter:                  %8.1f ms (%d rows)\n", overdue,
                int(f.dm1->QbAgreement->RecordCount()));
    main->sbFilterDebt->click(); // raised again: the whole list
    const double sum = time([&] { main->sbSortSumm->click(); });
    std::printf("whole list by sum:               %8.1f ms (%d rows)\n", sum,
                int(f.dm1->QbAgreement->RecordCount()));
    std::printf("peak memory: %s\n", qPrintable(peakMemory()));
    main.reset();
    f.dm1.reset();
    f.dm2.reset();
    return 0;
}
