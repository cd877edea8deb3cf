#include "tst_imports.h"

#include "support/HeldTransaction.h"

namespace {

// --- the server breaking an import off --------------------------------------------

// Another workstation's transaction holding a table locked against writes
// (reads go on), on a thread and connections of its own. Told to break off,
// it waits for the first statement held up by the lock, cancels it or ends
// its session from a second connection, and lets the lock go once that
// statement waits no more; else it holds the lock until it is destroyed.
class TableLock
{
public:
    enum class BreakOff
    {
        None,
        Cancel,
        Terminate
    };

    TableLock(Connection::Params params, const QString& table, BreakOff breakOff,
              const QString& mode = QStringLiteral("EXCLUSIVE"))
        : m_thread([this, params = std::move(params), table, breakOff, mode] {
              run(params, table, breakOff, mode);
          })
    {}
    ~TableLock() { failure(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool waitLocked() { return m_locked.tryAcquire(1, 30000) && m_failure.isEmpty(); }
    // Empty when it did all it was told; else what went wrong.
    QString failure()
    {
        if (m_thread.joinable()) {
            m_release.release();
            m_thread.join();
        }
        return m_failure;
    }

private:
    void run(const Connection::Params& params, const QString& table, BreakOff breakOff,
             const QString& mode)
    {
        try {
            auto locker = Connection::open(params);
            auto observer = Connection::open(params);
            locker->exec(QStringLiteral("BEGIN"));
            locker->exec(QStringLiteral("LOCK TABLE %1 IN %2 MODE").arg(table, mode));
            const QVariant lockerPid = locker->scalar(QStringLiteral("SELECT pg_backend_pid()"));
            m_locked.release();
            if (breakOff != BreakOff::None)
                breakFirstWaiter(*observer, lockerPid, breakOff);
            else
                m_release.tryAcquire(1, 600000);
            locker->exec(QStringLiteral("COMMIT"));
        } catch (const std::exception& e) {
            m_failure = QString::fromUtf8(e.what());
            m_locked.release();
        }
    }
    void breakFirstWaiter(Connection& observer, const QVariant& lockerPid, BreakOff breakOff)
    {
        const QString waiting = QStringLiteral(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
            "wait_event_type = 'Lock' AND pid <> ?");
        QVariant pid;
        for (int i = 0; i < 3000 && pid.isNull(); ++i) {
            pid = observer.scalar(waiting, {lockerPid});
            if (pid.isNull())
                QThread::msleep(20);
        }
        if (pid.isNull()) {
            m_failure = QStringLiteral("no statement waited for the lock");
            return;
        }
        observer.scalar(breakOff == BreakOff::Cancel
                            ? QStringLiteral("SELECT pg_cancel_backend(?)")
                            : QStringLiteral("SELECT pg_terminate_backend(?)"),
                        {pid});
        while (!observer.scalar(waiting, {lockerPid}).isNull())
            QThread::msleep(20);
    }

    QSemaphore m_locked, m_release;
    QString m_failure;
    std::thread m_thread; // last: starts when the rest is ready
};

// The file of the server's tests: ten workbook rows, the seventh a firm's,
// or a cost file whose three estimates of persons come before its firm's.
// Empty when it could not be written; `fileNumbers` takes its invoice
// numbers in order.
QString serverTestFile(bool workbook, TestSupport::TempFolder& folder, QStringList& fileNumbers)
{
    if (workbook) {
        QList<QVariantList> rows;
        for (int i = 1; i <= 10; ++i) {
            const QString number = QStringLiteral("Б-%1").arg(i);
            fileNumbers.append(number);
            rows.append(
                i == 7 ? sheetRow(number, d(2008, 3, 5), QStringLiteral("ТОВ \"Замок\""),
                                  QStringLiteral("11112222"), {}, {}, {}, {}, 100, 0, {}, 10, 4)
                       : sheetRow(number, d(2008, 3, 5), {}, {}, {}, {},
                                  QStringLiteral("Особа %1").arg(i), {}, 100, 0, {}, 10, 4));
        }
        const QString path = folder.file(QStringLiteral("rows.xls"));
        return ImportFiles::writeWorkbook(path, withHeader(rows)).isEmpty() ? path : QString();
    }
    QStringList persons;
    for (int i = 1; i <= 3; ++i) {
        fileNumbers.append(QStringLiteral("Е-%1").arg(i));
        persons += costHeader(fileNumbers.last(),
                              {QStringLiteral("<CUST_NAME>Особа Номер %1</CUST_NAME>").arg(i),
                               QStringLiteral("</COST>")});
    }
    fileNumbers << QStringLiteral("К-15") << QStringLiteral("К-16");
    QStringList lines = twoEstimates();
    for (qsizetype i = persons.size() - 1; i >= 0; --i)
        lines.insert(2, persons.at(i));
    const QString path = folder.file(QStringLiteral("brask.xml"));
    return ImportFiles::writeText1251(path, lines) ? path : QString();
}

void fileKinds()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("workbook") << true;
    QTest::newRow("cost file") << false;
}

// A journal and the file of the server's tests, imported through the main
// window opened with every firm shown.
struct ServerImport
{
    bool workbook;
    JournalFixture f;
    TestSupport::TempFolder folder;
    QStringList fileNumbers;
    QString path = serverTestFile(workbook, folder, fileNumbers);
    std::unique_ptr<Window> w;

    explicit ServerImport(bool isWorkbook) : workbook(isWorkbook) {}
    void open()
    {
        w = std::make_unique<Window>(f, !workbook);
        w->allFirms();
    }
    // Imports the file; the account the run showed.
    QString account()
    {
        DialogScript dialogs;
        dialogs->openFile(path).answer(mrOk);
        run(workbook ? (*w)->MSExcel1 : (*w)->VORN12);
        return messages(dialogs).value(0);
    }
};

// A proxy between the workstations and the fixture's server, which the next
// start of the program goes through; null when it cannot listen.
std::unique_ptr<TestSupport::TcpProxy> proxyInFrontOf(JournalFixture& f)
{
    auto proxy = std::make_unique<TestSupport::TcpProxy>(f.params);
    if (!proxy->listening())
        return nullptr;
    f.connectThrough(proxy->params());
    return proxy;
}

// --- importing a file again ------------------------------------------------------

enum class FileKind
{
    PreviousVersion,
    Workbook,
    CostFile
};

const std::pair<const char*, FileKind> kFileKinds[] = {
    {"previous version", FileKind::PreviousVersion},
    {"workbook", FileKind::Workbook},
    {"cost file", FileKind::CostFile}};

// A file of that kind with as many agreements (its rows, its estimates),
// each with an invoice number of its own, but every fourth of the
// previous version's without one (the other files have no row without one).
struct RerunFile
{
    FileKind kind;
    int units;
    TestSupport::TempFolder folder;
    QStringList numbers; // the file's invoice numbers, in file order
    QString path;

    RerunFile(FileKind fileKind, int count) : kind(fileKind), units(count) { path = write(); }

    QString write()
    {
        if (kind == FileKind::PreviousVersion) {
            const QList<LegacyTable> tables = legacyFolderOf(units);
            for (const QVariantList& row : tables[0].rows)
                if (!row[1].isNull())
                    numbers.append(row[1].toString());
            return writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
        }
        if (kind == FileKind::Workbook) {
            QList<QVariantList> rows;
            for (int i = 1; i <= units; ++i) {
                numbers.append(QStringLiteral("Р-%1").arg(i));
                rows.append(sheetRow(numbers.last(), d(2008, 3, 5), {}, {}, {}, {},
                                     QStringLiteral("Замовник%1 Іванович").arg(i), {}, 100, 0, {},
                                     10, 4));
            }
            const QString book = folder.file(QStringLiteral("rows.xls"));
            return ImportFiles::writeWorkbook(book, withHeader(rows)).isEmpty() ? book : QString();
        }
        QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"),
                          QStringLiteral("<COSTS>")};
        for (int i = 1; i <= units; ++i) {
            numbers.append(QStringLiteral("Е-%1").arg(i));
            lines += costHeader(numbers.last(),
                                {QStringLiteral("<CUST_NAME>Особа Номер %1</CUST_NAME>").arg(i),
                                 QStringLiteral("</COST>")});
        }
        lines.append(QStringLiteral("</COSTS>"));
        const QString costs = folder.file(QStringLiteral("brask.xml"));
        return ImportFiles::writeText1251(costs, lines) ? costs : QString();
    }

    // The main window over the journal, with the estimate module a cost file needs.
    std::unique_ptr<Window> window(JournalFixture& f) const
    {
        auto w = std::make_unique<Window>(f, kind == FileKind::CostFile);
        w->allFirms();
        return w;
    }

    // Imports the file through its menu command as a user does; the account shown.
    QString import(Window& w) const
    {
        DialogScript dialogs;
        dialogs->openFile(path).answer(mrOk);
        run(kind == FileKind::PreviousVersion ? w->VORN11
            : kind == FileKind::Workbook      ? w->MSExcel1
                                              : w->VORN12);
        return messages(dialogs).value(0);
    }

    // Empty when the journal holds each agreement of the file once (those
    // without an invoice number take one of the journal's numbering); else
    // what it holds.
    QString missingOrTwice(JournalFixture& f) const
    {
        QHash<QString, int> held;
        int all = 0;
        QSqlQuery q = f.db->query(QStringLiteral("SELECT Score_Num FROM Agreement"));
        while (q.next()) {
            ++held[q.value(0).toString()];
            ++all;
        }
        int once = 0;
        for (const QString& number : numbers)
            once += held.value(number) == 1 ? 1 : 0;
        if (all == units && once == numbers.size())
            return QString();
        return QStringLiteral("%1 agreements of %2, %3 of the file's %4 numbers once")
            .arg(all)
            .arg(units)
            .arg(once)
            .arg(numbers.size());
    }
};

// The file imported again after a first run wrote `first` of its
// agreements: the rest is imported, what was there passed over, and the
// journal holds each agreement of the file once.
void importTheRest(const RerunFile& file, Window& w, JournalFixture& f, int first)
{
    const QString account = file.import(w);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: %1.\nПропущено "
                                               "(вже є в журналі): %2.\nВідмовлено: 0.")
                                    .arg(file.units - first)
                                    .arg(first)),
             qPrintable(account));
    QCOMPARE(file.missingOrTwice(f), QString());
}

// The number the account gives after "Імпортовано: "; -1 without one.
int importedInAccount(const QString& account)
{
    static const QRegularExpression imported(QStringLiteral("\nІмпортовано: (\\d+)\\."));
    const QRegularExpressionMatch match = imported.match(account);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The cells of a workbook row as the main window reads them: an agreement
// numbered "Н-<row>" of a person.
QStringList rowCells(int row)
{
    return {QStringLiteral("Н-%1").arg(row),
            QStringLiteral("05.03.2008"),
            {},
            {},
            {},
            {},
            QStringLiteral("Особа %1").arg(row),
            {},
            QStringLiteral("м. Київ"),
            QStringLiteral("2345678"),
            QStringLiteral("100"),
            QStringLiteral("0"),
            {},
            QStringLiteral("вул. Садова, 5"),
            QStringLiteral("10"),
            QStringLiteral("210.5"),
            QStringLiteral("4")};
}

// A run over `rows` units the test writes itself, `unit` writing the one of
// that row (true when imported), each named "рядок <row>".
struct OwnRows
{
    ImportRun& run;
    int rows;
    std::function<bool(int)> unit;
    int row = 0;

    ImportRun::Source source()
    {
        const auto current = [this] { return QStringLiteral("рядок %1").arg(row); };
        return {[this, current] {
                    if (row >= rows)
                        return false;
                    ++row;
                    if (unit(row))
                        run.imported();
                    else
                        run.skipped(current());
                    return true;
                },
                current, [this] { return [this, at = row] { row = at; }; },
                [this] { return row >= rows; }};
    }
};

const QString kInDoubt =
    QStringLiteral("Імпорт зупинено: з'єднання з базою даних втрачено саме тоді, коли сервер "
                   "записував останні рядки, і дізнатися, чи їх записано, не вдалося.\n");

} // namespace

// The server breaks an import off in the middle (a second connection
// holds the firm table locked, so the first firm the file brings waits):
// its statement cancelled or its session ended once, the batch in hand
// goes back and is written again, and every row is imported; timed out
// every time, the run stops and says in words how far it came. Either
// way no row is refused with the server's own message and nothing half
// written remains.
void TestImports::importBrokenOffByTheServer_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<int>("breakOff");
    QTest::newRow("workbook, statement cancelled once") << true << int(TableLock::BreakOff::Cancel);
    QTest::newRow("workbook, session ended once") << true << int(TableLock::BreakOff::Terminate);
    QTest::newRow("workbook, statement timed out each time")
        << true << int(TableLock::BreakOff::None);
    QTest::newRow("cost file, statement cancelled once")
        << false << int(TableLock::BreakOff::Cancel);
    QTest::newRow("cost file, session ended once") << false << int(TableLock::BreakOff::Terminate);
}

void TestImports::importBrokenOffByTheServer()
{
    QFETCH(bool, workbook);
    QFETCH(int, breakOff);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to break a statement off");
    const auto brokenBy = TableLock::BreakOff(breakOff);
    ServerImport import(workbook);
    QVERIFY(!import.path.isEmpty());
    import.open();
    JournalFixture& f = import.f;
    Window& w = *import.w;
    const QString& path = import.path;
    const QStringList& fileNumbers = import.fileNumbers;
    if (brokenBy == TableLock::BreakOff::None)
        f.dm2->connection().exec(QStringLiteral("SET statement_timeout = 400"));
    TableLock lock(f.params, QStringLiteral("Firm"), brokenBy);
    QVERIFY(lock.waitLocked());
    DialogScript dialogs;
    dialogs->openFile(path).answer(mrOk);
    run(workbook ? w->MSExcel1 : w->VORN12);
    QCOMPARE(lock.failure(), QString());
    QVERIFY(dialogs->finished());
    const QString account = messages(dialogs).value(0);
    for (const char* raw : {"ERROR", "current transaction", "canceling", "FATAL", "(57"})
        QVERIFY2(!account.contains(QLatin1String(raw)), qPrintable(account));
    QVERIFY2(!account.contains(QStringLiteral("Відмовлено:\n")), qPrintable(account));
    // Nothing half written: every agreement has its plot and right holder.
    QCOMPARE(f.count(QStringLiteral("AgrObject")), f.count(QStringLiteral("Agreement")));
    QCOMPARE(f.count(QStringLiteral("AgrUser")), f.count(QStringLiteral("Agreement")));
    if (brokenBy != TableLock::BreakOff::None) {
        QVERIFY2(account.startsWith(
                     QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(fileNumbers.size())),
                 qPrintable(account));
        QCOMPARE(numbers(f), fileNumbers);
        return;
    }
    const QStringList written = numbers(f);
    QCOMPARE(written, fileNumbers.mid(0, written.size()));
    QVERIFY(written.size() <= 6); // never the firm's row or one after it
    const QString stopped = QStringLiteral(
        "Імпорт зупинено: сервер бази даних перервав запит (його скасовано або вичерпано "
        "час виконання). Перерваний запис повторено, але його знову перервано.\n");
    const QString howFar =
        written.isEmpty()
            ? QStringLiteral("З файлу нічого не записано.")
            : QStringLiteral("Записано все до: рядок %1 (рахунок \"%2\") включно; решту файлу "
                             "не імпортовано.")
                  .arg(written.size() + 1)
                  .arg(written.last());
    QVERIFY2(account.startsWith(stopped + howFar +
                                QStringLiteral("\nІмпортовано: %1.").arg(written.size())),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
}

// Another workstation imports the same workbook: its unit (taken under
// the import lock) holds its transaction open while this one starts.
// This run waits for it and then finds its agreement and its person.
void TestImports::sameWorkbookOnTwoWorkstations()
{
    JournalFixture f;
    const int executor = f.addFirm(QStringLiteral("Виконавець"));
    f.addAgreement(QStringLiteral("Ф-0"), executor);
    Window w(f);
    f.dm1->FilterRegFirm = executor;
    QSemaphore locked, release;
    QString failure;
    std::thread other([&] {
        try {
            auto db = Connection::open(f.params);
            Transaction transaction(*db);
            ImportRun::lock(*db);
            const QVariant person = db->insertReturningKey(
                QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES (?, ?)"),
                {QStringLiteral("Петренко Іван Петрович"), QStringLiteral("1234567890")},
                QStringLiteral("ID_People"));
            db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, Cust_People) "
                                    "VALUES (?, ?, ?)"),
                     {QStringLiteral("Ф-1"), executor, person});
            locked.release();
            release.tryAcquire(1, 1500); // this workstation's import starts meanwhile
            transaction.commit();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            locked.release();
        }
    });
    QVERIFY(locked.tryAcquire(1, 10000));
    DialogScript dialogs;
    importWorkbook(w, dialogs, QStringLiteral(VORN_IMPORT_FIXTURES "/agreements-biff8.xls"));
    release.release();
    other.join();
    QCOMPARE(failure, QString());
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {QStringLiteral("Ф-1")}), 1);
    QCOMPARE(f.count(QStringLiteral("People WHERE Taxcode = ?"), {QStringLiteral("1234567890")}),
             1);
    QVERIFY(messages(dialogs).value(0).contains(QStringLiteral("рядок 2 (рахунок \"Ф-1\")")));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {QStringLiteral("Ф-2")}), 1);
}

// Another workstation saves agreements of the same executor firm all the
// while a workbook is imported, each under the import lock between the
// import's batches. The numbers a batch reads once and counts on from are
// read again after every batch: no registration number or barcode of the
// firm is given twice, and every row of the file is written.
void TestImports::numbersWhileAnotherWorkstationSaves()
{
    constexpr int kRows = 120;
    JournalFixture f;
    const int executor = f.addFirm(QStringLiteral("Виконавець"));
    f.addAgreement(QStringLiteral("Ф-0"), executor);
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("many.xls"));
    QList<QVariantList> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.append(sheetRow(QStringLiteral("М-%1").arg(i), d(2008, 2, 1), {}, {}, {}, {},
                             QStringLiteral("Замовник%1 Іванович").arg(i), {}, 10, 0, {}, 1, 4));
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
    Window w(f);
    f.dm1->FilterRegFirm = executor;
    std::atomic<bool> importing{true};
    std::atomic<int> saved{0};
    QString failure;
    std::thread other([&] {
        try {
            auto db = Connection::open(f.params);
            while (importing) {
                Transaction transaction(*db);
                const int number = JournalNumbers::nextRegistrationNumber(*db, executor);
                const qint64 barcode = JournalNumbers::nextBarcode(*db, 4821031000000);
                db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, Number, "
                                        "Barcode) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("Інша-%1").arg(number), executor, number,
                          QString::number(barcode)});
                transaction.commit();
                ++saved;
                QThread::msleep(15);
            }
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    importing = false;
    other.join();
    QCOMPARE(failure, QString());
    QVERIFY(saved > 0);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(kRows)),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num LIKE ?"), {QStringLiteral("М-%")}),
             kRows);
    const int all = f.count(QStringLiteral("Agreement WHERE Reg_Firm = ?"), {executor});
    QCOMPARE(all, 1 + kRows + saved);
    // Every registration number of the firm (the first agreement has none) once.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT Number) FROM Agreement WHERE Reg_Firm "
                                    "= ? AND Number IS NOT NULL"),
                     {executor})
                 .toInt(),
             all - 1);
    QCOMPARE(
        f.value(QStringLiteral("SELECT MAX(Number) FROM Agreement WHERE Reg_Firm = ?"), {executor})
            .toInt(),
        all - 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT Barcode) FROM Agreement WHERE "
                                    "Barcode IS NOT NULL"))
                 .toInt(),
             all - 1);
}

void TestImports::importCommitWithLostAnswer_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<bool>("reachable"); // a new session can be had to ask after the commit
    for (const bool workbook : {true, false})
        for (const bool reachable : {true, false})
            QTest::addRow("%s, %s", workbook ? "workbook" : "cost file",
                          reachable ? "asked after" : "server out of reach")
                << workbook << reachable;
}

// The server commits a batch and its answer is lost with the connection.
// Asked after, the run learns that the batch is written, so it writes it no
// second time; every row is in the journal once, and the account counts
// what the journal holds. When no new session can be had, the run stops,
// counts as imported what it knows to be written (nothing before this
// batch), the batch's units apart, and says which units are in doubt; it
// does not claim that nothing was written. Either way the batch is in the
// journal once.
void TestImports::importCommitWithLostAnswer()
{
    QFETCH(bool, workbook);
    QFETCH(bool, reachable);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's run
    ServerImport import(workbook);
    QVERIFY(!import.path.isEmpty());
    JournalFixture& f = import.f;
    const QStringList& fileNumbers = import.fileNumbers;
    network = proxyInFrontOf(f);
    QVERIFY(network);
    TestSupport::TcpProxy& proxy = *network;
    f.connectThrough(proxy.params(), 1500);
    import.open();
    proxy.loseAnswerTo("COMMIT");
    proxy.refuse(!reachable);
    const QString account = import.account();
    QVERIFY(proxy.faultDone());
    proxy.refuse(false);
    if (reachable) {
        QVERIFY2(account.startsWith(
                     QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(fileNumbers.size())),
                 qPrintable(account));
        QCOMPARE(numbers(f), fileNumbers);
        QCOMPARE(f.count(QStringLiteral("AgrObject")), fileNumbers.size());
        return;
    }
    // The first batch (the whole file, unless the run committed part way).
    const QStringList written = numbers(f);
    QVERIFY(!written.isEmpty());
    QCOMPARE(written, fileNumbers.mid(0, written.size()));
    QVERIFY2(account.startsWith(kInDoubt + QStringLiteral("Чи записано все до: ")),
             qPrintable(account));
    if (workbook)
        QVERIFY2(account.contains(QStringLiteral("Чи записано все до: рядок %1 (рахунок \"%2\") "
                                                 "включно, невідомо: перегляньте журнал, перш "
                                                 "ніж імпортувати решту файлу.\n")
                                      .arg(written.size() + 1)
                                      .arg(written.last())),
                 qPrintable(account));
    QVERIFY2(!account.contains(QStringLiteral("нічого не записано")), qPrintable(account));
    QVERIFY2(account.contains(QStringLiteral("\nІмпортовано: 0.\nЧи імпортовано, невідомо: %1.\n")
                                  .arg(written.size())),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("AgrObject")), written.size());
}

// A batch committed, and the next one's commit with its outcome unknown:
// the account counts the first batch as imported, says up to where the
// file is written for certain and which units after it are in doubt.
void TestImports::importBatchInDoubtAfterAKnownOne()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's run
    JournalFixture f;
    network = std::make_unique<TestSupport::TcpProxy>(f.params);
    TestSupport::TcpProxy& proxy = *network;
    f.connectThrough(proxy.params(), 1500);
    Window w(f);
    w.allFirms();
    TDM1& dm1 = *f.dm1;
    QString summary;
    {
        ImportRun run(dm1, {dm1.TbAgrObject, dm1.TbAgrUser});
        OwnRows rows{run, 6, [&dm1](int row) { return dm1.ImportSheetRow(rowCells(row)); }};
        const ImportRun::Source source = rows.source();
        for (int i = 0; i < 3; ++i)
            QVERIFY(run.step(source));
        QVERIFY(run.commit(source));
        proxy.loseAnswerTo("COMMIT");
        proxy.refuse(true);
        while (run.step(source)) {
        }
        QVERIFY(run.commit(source));
        QVERIFY(run.stopped());
        run.finish();
        summary = run.summary();
        proxy.refuse(false);
    }
    QVERIFY(proxy.faultDone());
    QCOMPARE(summary,
             kInDoubt + QStringLiteral("Записано все до: рядок 3 включно; чи записано наступні до: "
                                       "рядок 6 включно, невідомо: перегляньте журнал, перш ніж "
                                       "імпортувати решту файлу.\nІмпортовано: 3.\nЧи "
                                       "імпортовано, невідомо: 3.\nПропущено (вже є в журналі): "
                                       "0.\nВідмовлено: 0."));
    QCOMPARE(numbers(f), (QStringList{"Н-1", "Н-2", "Н-3", "Н-4", "Н-5", "Н-6"}));
}

// A unit of a batch without savepoints meets a read the database refuses
// (on PostgreSQL that breaks the batch's transaction as a refused write
// does): the batch is written again unit by unit, the unit is refused with
// the server's word, and the units around it are imported once, not broken
// off as "interrupted" by the next statement.
void TestImports::refusedReadInAUnitWithoutASavepoint()
{
    JournalFixture f;
    Window w(f);
    w.allFirms();
    TDM1& dm1 = *f.dm1;
    QString summary;
    {
        ImportRun run(dm1, {dm1.TbAgrObject, dm1.TbAgrUser});
        OwnRows rows{run, 3, [&dm1](int row) {
                         if (row != 2)
                             return dm1.ImportSheetRow(rowCells(row));
                         ImportUnit unit(dm1);
                         Dataset refused(ComponentKind::AdoDataset);
                         refused.setConnection(&dm1.connection());
                         // PostgreSQL refuses it as its rows are read.
                         refused.setCommandText(
                             dm1.connection().engine() == Engine::PostgreSQL
                                 ? QStringLiteral("SELECT 1 / (ID_Agreement - ID_Agreement) "
                                                  "FROM Agreement")
                                 : QStringLiteral("SELECT NoSuchColumn FROM Agreement"));
                         refused.Open();
                         unit.commit();
                         return true;
                     }};
        const ImportRun::Source source = rows.source();
        while (run.step(source)) {
        }
        QVERIFY(run.commit(source));
        run.finish();
        summary = run.summary();
    }
    QVERIFY2(summary.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.\nПропущено "
                                               "(вже є в журналі): 0.\nВідмовлено: 1.\n\n"
                                               "Відмовлено:\nрядок 2: сервер бази даних не "
                                               "прийняв запис\nВідповідь сервера: ")),
             qPrintable(summary));
    QCOMPARE(numbers(f), (QStringList{"Н-1", "Н-3"}));
}

void TestImports::serverFailingAfterAnImport_data()
{
    fileKinds();
}

// The server fails the reads that follow an import (the journal's tree is
// locked against every statement and the session's statements time out,
// as they fail while a server restarts): the account is shown with what
// the journal holds, and the program stays up.
void TestImports::serverFailingAfterAnImport()
{
    QFETCH(bool, workbook);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to fail");
    ServerImport import(workbook);
    QVERIFY(!import.path.isEmpty());
    import.open();
    JournalFixture& f = import.f;
    f.dm2->connection().exec(QStringLiteral("SET statement_timeout = 400"));
    TableLock tree(f.params, QStringLiteral("AgrTree"), TableLock::BreakOff::None,
                   QStringLiteral("ACCESS EXCLUSIVE"));
    QVERIFY(tree.waitLocked());
    const QString account = import.account();
    QCOMPARE(tree.failure(), QString());
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.")), qPrintable(account));
    QCOMPARE(importedInAccount(account), f.count(QStringLiteral("Agreement")));
    QCOMPARE(numbers(f), import.fileNumbers);
    QVERIFY((*import.w)->isVisible());
    f.dm2->connection().exec(QStringLiteral("SET statement_timeout = 0"));
}

// A file imported again after a run that finished, or that the user
// stopped part way: what the first run wrote is recognised and passed over
// (the previous version's agreements without an invoice number too, by the
// key they keep), the rest imported, each agreement of the file once.
void TestImports::importAgain_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("stopAt"); // 0: the first run ends by itself
    for (const auto& [when, stopAt] :
         {std::pair{"after a finished run", 0}, std::pair{"after a stopped run", 10}})
        for (const auto& [name, kind] : kFileKinds)
            QTest::addRow("%s, %s", name, when) << int(kind) << stopAt;
}

void TestImports::importAgain()
{
    QFETCH(int, kind);
    QFETCH(int, stopAt);
    JournalFixture f;
    const RerunFile file(FileKind(kind), 40);
    QVERIFY(!file.path.isEmpty());
    const std::unique_ptr<Window> w = file.window(f);
    {
        std::optional<StopOnProgress> stop;
        if (stopAt > 0)
            stop.emplace(stopAt);
        const QString account = file.import(*w);
        QVERIFY2(account.startsWith(stopAt > 0 ? QStringLiteral("Імпорт зупинено на вимогу")
                                               : QStringLiteral("Імпорт завершено.")),
                 qPrintable(account));
    }
    const int first = f.count(QStringLiteral("Agreement"));
    QVERIFY(first > 0);
    QVERIFY(stopAt == 0 ? first == file.units : first < file.units);
    importTheRest(file, *w, f, first);
}

// The server restarts in the middle of an import (every session of the
// workstation ended, and no new one taken until the run is over): the run
// stops saying how far it came, and once the server is back the journal's
// lists open again as soon as the user moves in the journal, and the same
// window imports the file again: what
// the first run wrote is passed over and the rest imported, each agreement
// of the file once, those without an invoice number too.
void TestImports::importAgainAfterARestart_data()
{
    QTest::addColumn<int>("kind");
    for (const auto& [name, kind] : kFileKinds)
        QTest::newRow(name) << int(kind);
}

void TestImports::importAgainAfterARestart()
{
    QFETCH(int, kind);
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no server to restart");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's run
    JournalFixture f;
    const RerunFile file(FileKind(kind), 400);
    QVERIFY(!file.path.isEmpty());
    network = proxyInFrontOf(f);
    QVERIFY(network);
    TestSupport::TcpProxy& proxy = *network;
    const std::unique_ptr<Window> w = file.window(f);
    QList<Dataset*> lists{f.dm1->QbAgreement};
    for (Dataset* detail : f.dm1->DbAgreement->details())
        if (detail->Active())
            lists.append(detail);
    bool restarted = false;
    {
        // Once part of the file is written (a batch committed).
        OnProgress restart(
            [&](int) { return !restarted && f.count(QStringLiteral("Agreement")) >= 50; },
            [&](TGreed&) {
                restarted = true;
                proxy.refuse(true);
                f.db->exec(QStringLiteral(
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                    "current_database() AND pid <> pg_backend_pid()"));
            });
        const QString account = file.import(*w);
        proxy.refuse(false);
        QVERIFY(restarted);
        QVERIFY2(account.startsWith(QStringLiteral("Імпорт зупинено: ")), qPrintable(account));
    }
    const int first = f.count(QStringLiteral("Agreement"));
    QVERIFY(first >= 50 && first < file.units);
    // The server back, the user goes on in the journal: every list is open
    // again, with no import run to open it.
    w->allFirms();
    QTest::keyClick((*w)->DBGridAgreement, Qt::Key_Down);
    for (Dataset* list : std::as_const(lists))
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
    importTheRest(file, *w, f, first);
    for (Dataset* list : std::as_const(lists))
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
}

// The answer to a batch's commit is lost with the connection, and the
// server cannot be reached to ask whether the batch was written (for the
// whole half minute the connection waits): the run stops not knowing.
// Imported again once the server is back, the previous version's
// agreements are each in the journal once, whatever the first run wrote,
// those without an invoice number too. (The other files' rows all have a
// number; the restart above shows them.)
void TestImports::importAgainAfterAnUnknownOutcome()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's run
    JournalFixture f;
    const RerunFile file(FileKind::PreviousVersion, 40);
    QVERIFY(!file.path.isEmpty());
    network = proxyInFrontOf(f);
    QVERIFY(network);
    TestSupport::TcpProxy& proxy = *network;
    const std::unique_ptr<Window> w = file.window(f);
    proxy.loseAnswerTo("COMMIT");
    proxy.refuse(true);
    const QString account = file.import(*w);
    proxy.refuse(false);
    QVERIFY(proxy.faultDone());
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт зупинено: ")), qPrintable(account));
    importTheRest(file, *w, f, f.count(QStringLiteral("Agreement")));
}

namespace {

// The links on the server that point at no row, as "table.column value":
// the references to the parties, decisions, accounts, departments and land
// uses the imports add, and the details' to their agreement.
QStringList danglingLinks(JournalFixture& f)
{
    QList<std::pair<QString, Schema::Reference>> links;
    for (const char* table :
         {"People", "Firm", "Decision", "BankScore", "Bank", "Department", "Uses"})
        for (const Schema::Reference& link : Schema::referencesTo(QLatin1String(table)))
            links.append({QLatin1String(table), link});
    const QString agreement = QStringLiteral("ID_Agreement");
    for (const char* detail : {"AgrObject", "AgrUser", "AgrService", "AgrPlan"})
        links.append(
            {QStringLiteral("Agreement"), {QLatin1String(detail), {agreement}, {agreement}}});
    QStringList dangling;
    for (const auto& [target, link] : links) {
        if (link.columns.size() != 1)
            continue;
        const QString column = link.columns.first();
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT c.%1 FROM %2 c WHERE c.%1 IS NOT NULL AND c.%1 <> 0 AND NOT "
                           "EXISTS (SELECT 1 FROM %3 t WHERE t.%4 = c.%1)")
                .arg(column, link.table, target, link.keys.first()));
        while (q.next())
            dangling.append(
                QStringLiteral("%1.%2 %3").arg(link.table, column, q.value(0).toString()));
    }
    return dangling;
}

} // namespace

// The moments the server goes away during an import: counted in the
// messages the workstation sends once the user has chosen the file (the
// first ones open the run and read its lists, later ones write units and
// commit them), or a unit the server refuses.
void TestImports::importAgainAfterTheServerWentAway_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("moment"); // messages that go through first; -1: a unit refused
    for (const auto& [name, kind] : kFileKinds) {
        QTest::addRow("%s, a unit refused", name) << int(kind) << -1;
        for (const int moment : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89})
            QTest::addRow("%s, away after %d messages", name, moment) << int(kind) << moment;
    }
}

// The server goes away at that moment (the connection cut, no new one to be
// had) and the run ends as it can; back, the same window imports the file
// again: each agreement once, every list the run or the start closed open
// again, no list holding a row the server lacks (a decision, a person or a
// firm the broken-off work added), and no link on the server pointing at a
// row it does not have.
void TestImports::importAgainAfterTheServerWentAway()
{
    QFETCH(int, kind);
    QFETCH(int, moment);
    const bool postgres = TestSupport::currentEngine() == Engine::PostgreSQL;
    if (moment >= 0 && !postgres)
        QSKIP("an embedded catalogue has no server to go away");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's run
    JournalFixture f;
    const RerunFile file(FileKind(kind), 12);
    QVERIFY(!file.path.isEmpty());
    if (postgres) {
        network = proxyInFrontOf(f);
        QVERIFY(network);
        f.connectThrough(network->params(), 1500);
    }
    const std::unique_ptr<Window> w = file.window(f);
    QList<Dataset*> lists = f.dm1->Components() + f.dm2->Components();
    if (w->dm4)
        lists += w->dm4->Components();
    lists.removeIf([](const Dataset* list) { return !list->Active(); });
    // The second right holder the run writes is refused, after its
    // agreement and the decision it names.
    const QStringList refusal =
        postgres ? QStringList{QStringLiteral(
                                   "CREATE FUNCTION refuse_holder() RETURNS trigger LANGUAGE "
                                   "plpgsql AS $$ BEGIN IF (SELECT COUNT(*) FROM AgrUser) = 1 "
                                   "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$"),
                               QStringLiteral("CREATE TRIGGER refuse_holder BEFORE INSERT ON "
                                              "AgrUser FOR EACH ROW EXECUTE FUNCTION "
                                              "refuse_holder()")}
                 : QStringList{QStringLiteral(
                       "CREATE TRIGGER refuse_holder BEFORE INSERT ON AgrUser WHEN (SELECT "
                       "COUNT(*) FROM AgrUser) = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END")};
    if (moment < 0) {
        for (const QString& statement : refusal)
            f.db->exec(statement);
    } else {
        network->refuse(true);
        network->cutAt(QByteArray(), moment);
    }
    const QString first = file.import(*w);
    QVERIFY2(!first.isEmpty(), "the first run said nothing");
    // Open again as the run ends, the server still away.
    for (const Dataset* list : std::as_const(lists))
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
    if (moment < 0) {
        f.db->exec(QStringLiteral("DROP TRIGGER refuse_holder") +
                   (postgres ? QStringLiteral(" ON AgrUser") : QString()));
    } else {
        network->refuse(false);
        QVERIFY2(network->faultDone(), "the run ended before the server went away");
    }
    importTheRest(file, *w, f, f.count(QStringLiteral("Agreement")));
    if (QTest::currentTestFailed())
        return;
    for (const Dataset* list : std::as_const(lists))
        QVERIFY2(list->Active(), qPrintable(list->objectName()));
    const QStringList dangling = danglingLinks(f);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QStringLiteral(", "))));
    QList<Dataset*> heldLists = f.dm1->Components() + f.dm2->Components();
    if (w->dm4)
        heldLists += w->dm4->Components();
    const QStringList notStored = f.rowsNotStored(heldLists);
    QVERIFY2(notStored.isEmpty(), qPrintable(notStored.join(QStringLiteral(", "))));
    if (FileKind(kind) == FileKind::PreviousVersion)
        QVERIFY(f.count(QStringLiteral("AgrUser WHERE ID_Decision IS NOT NULL")) > 0);
}

// A catalogue whose owner has not added the column of the import keys yet,
// and a login that may not add it: the imports go by the invoice numbers
// alone. Imported again, the agreements with a number are passed over; those
// without one come again, as before the column was there.
void TestImports::importAgainWithoutTheKeyColumn()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no owners: its start adds the column");
    JournalFixture f;
    f.db->exec(QStringLiteral("ALTER TABLE Agreement DROP COLUMN Import_Key"));
    const AsPlainLogin plain(f);
    const RerunFile file(FileKind::PreviousVersion, 40);
    QVERIFY(!file.path.isEmpty());
    std::unique_ptr<Window> w;
    {
        DialogScript start;
        start->acknowledge(); // what the owner has to run
        w = file.window(f);
    }
    QVERIFY(!f.dm1->ImportKeyStored());
    QVERIFY2(file.import(*w).startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 40.")),
             "the first run");
    const QString account = file.import(*w);
    QVERIFY2(
        account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 10.\nПропущено (вже "
                                          "є в журналі): 30.")),
        qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 50);
    for (const QString& number : file.numbers)
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {number}), 1);
    // The account says why those without a number came again.
    QVERIFY2(account.contains(QStringLiteral(
                 "\nУгод без номера рахунку серед імпортованих: 10; чи вони вже були в журналі, "
                 "не перевірено і повторний імпорт їх не впізнає: у базі даних немає поля "
                 "Agreement.Import_Key")),
             qPrintable(account));
}

// The column of the import keys made by the owner of another type (a
// number, a date, a text too short for a key): the start names it and its
// type, and the imports go by the invoice numbers alone. Every agreement is
// written; imported again, those with a number are passed over, those
// without one come again, and the account says why.
void TestImports::importKeyColumnOfAnotherType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("named"); // as the start names it
    const bool postgres = TestSupport::currentEngine() == Engine::PostgreSQL;
    QTest::newRow("integer") << "integer"
                             << "integer";
    QTest::newRow("date") << "date"
                          << "date";
    QTest::newRow("varchar(5)") << "varchar(5)"
                                << (postgres ? "character varying(5)" : "varchar(5)");
    QTest::newRow("char(60)") << "char(60)" << (postgres ? "character(60)" : "char(60)");
}

void TestImports::importKeyColumnOfAnotherType()
{
    QFETCH(QString, type);
    QFETCH(QString, named);
    JournalFixture f;
    f.db->exec(QStringLiteral("ALTER TABLE Agreement DROP COLUMN Import_Key"));
    f.db->exec(QStringLiteral("ALTER TABLE Agreement ADD Import_Key ") + type);
    const RerunFile file(FileKind::PreviousVersion, 40);
    QVERIFY(!file.path.isEmpty());
    std::unique_ptr<Window> w;
    {
        DialogScript start;
        start->acknowledge();
        w = file.window(f);
        QVERIFY(start->finished());
        const QString shown = start->shownTexts().value(0);
        QVERIFY2(shown.startsWith(QStringLiteral("Поле Agreement.Import_Key у базі даних має тип "
                                                 "%1, а програма зберігає в ньому текст до 60 "
                                                 "знаків.")
                                      .arg(named),
                                  Qt::CaseInsensitive),
                 qPrintable(shown));
    }
    QVERIFY(!f.dm1->ImportKeyStored());
    const QString unrecognised =
        QStringLiteral("\nУгод без номера рахунку серед імпортованих: 10; чи вони вже були в "
                       "журналі, не перевірено і повторний імпорт їх не впізнає: поле "
                       "Agreement.Import_Key у базі даних має тип %1, а не текст до 60 знаків.")
            .arg(named);
    // The first run, then the rerun: how many imported and passed over.
    for (const auto& [imported, skipped] : {std::pair{40, 0}, std::pair{10, 30}}) {
        const QString account = file.import(*w);
        QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: %1.\nПропущено "
                                                   "(вже є в журналі): %2.\nВідмовлено: 0.")
                                            .arg(imported)
                                            .arg(skipped) +
                                        unrecognised,
                                    Qt::CaseInsensitive),
                 qPrintable(account));
    }
    QCOMPARE(f.count(QStringLiteral("Agreement")), 50);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Import_Key IS NOT NULL")), 0);
}

namespace {

// The start's progress, calling `onTable` as it announces each table.
struct ProgressHook : StartupFixture::Progress
{
    std::function<void(const QString&)> onTable;
    void LogTableOpen(const QString& name) override
    {
        Progress::LogTableOpen(name);
        if (onTable)
            onTable(name);
    }
};

} // namespace

// Another workstation adds the column of the import keys while this one
// starts: its transaction has added it, uncommitted, when this start looks
// for the column, and commits while this start adds it too. The start takes
// the column as added (no word to the owner), and a rerun of a folder
// recognises every agreement, those without a number too.
void TestImports::importKeyColumnAddedByAnotherWorkstation()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("ALTER TABLE Agreement DROP COLUMN Import_Key"));
    const RerunFile file(FileKind::PreviousVersion, 40);
    QVERIFY(!file.path.isEmpty());
    std::optional<TestSupport::HeldTransaction> other;
    ProgressHook progress;
    progress.onTable = [&](const QString& table) {
        if (table != QLatin1String("Agreement") || other)
            return;
        other.emplace(f.params, [](Connection& db) {
            db.exec(QStringLiteral("ALTER TABLE Agreement ADD Import_Key varchar(60)"));
        });
        QVERIFY(other->waitInside());
    };
    StartProgress::install(&progress);
    std::unique_ptr<Window> w;
    {
        DialogScript start; // nothing may be shown
        w = file.window(f);
        StartProgress::install(&f.startup.progress);
        QVERIFY(other);
        QCOMPARE(other->finish(), QString());
        QVERIFY2(start->shownTexts().isEmpty(), qPrintable(start->shownTexts().join(u'\n')));
    }
    QVERIFY(f.dm1->ImportKeyStored());
    QVERIFY(file.import(*w).startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 40.")));
    const QString again = file.import(*w);
    QVERIFY2(again.startsWith(QStringLiteral(
                 "Імпорт завершено.\nІмпортовано: 0.\nПропущено (вже є в журналі): 40.")),
             qPrintable(again));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
}
