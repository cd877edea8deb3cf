#include "MainWindowFixture.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "common/NameDeclension.h"
#include "data/CostFileImport.h"
#include "data/Data3.h"
#include "data/ImportUnit.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Transaction.h"
#include "platform/db/XlsSheet.h"
#include "shell/AgrTreeView.h"
#include "shell/FGreed.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QThread>

#include <thread>

using PxField = ImportFiles::Field;

namespace {

QVariant null()
{
    return QVariant();
}

// A workbook row of the seventeen columns the import reads.
QVariantList sheetRow(const QVariant& number, const QVariant& date, const QString& firm,
                      const QString& firmCode, const QString& vat, const QString& position,
                      const QString& person, const QString& tax, const QVariant& full,
                      const QVariant& vatSum, const QString& ikn, const QVariant& area,
                      const QVariant& points)
{
    const auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return {number,
            date,
            text(firm),
            text(firmCode),
            text(vat),
            text(position),
            text(person),
            text(tax),
            QStringLiteral("м. Київ"),
            QStringLiteral("2345678"),
            full,
            vatSum,
            text(ikn),
            QStringLiteral("вул. Садова, 5"),
            area,
            210.5,
            points};
}

QList<QVariantList> withHeader(const QList<QVariantList>& rows)
{
    QList<QVariantList> all{
        {QStringLiteral("Рахунок"), QStringLiteral("Дата"), QStringLiteral("Фірма")}};
    all += rows;
    return all;
}

// The messages the program showed (not the file dialogs it opened).
QStringList messages(DialogScript& dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : dialogs->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message)
            texts.append(shown.text);
    return texts;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a menu command as the user's click does: an error is shown, not thrown.
void run(QAction* command)
{
    QVERIFY(command->isEnabled());
    Application::guarded([command] { command->trigger(); });
}

// Presses Esc in every progress window shown while it lives, once the
// run's position reaches `at`: the user stopping an import part way.
class StopOnProgress : public QObject
{
public:
    explicit StopOnProgress(int at) : m_at(at) { qApp->installEventFilter(this); }
    ~StopOnProgress() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* greed = qobject_cast<TGreed*>(watched);
        if (greed && event->type() == QEvent::Show && !m_watched.contains(greed)) {
            m_watched.append(greed);
            connect(greed, &TGreed::positionChanged, this, [this, greed](int value) {
                if (value >= m_at && greed->isVisible())
                    greed->aExit->trigger();
            });
        }
        return false;
    }

private:
    int m_at;
    QList<QPointer<TGreed>> m_watched;
};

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

    TableLock(Connection::Params params, const QString& table, BreakOff breakOff)
        : m_thread(
              [this, params = std::move(params), table, breakOff] { run(params, table, breakOff); })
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
    void run(const Connection::Params& params, const QString& table, BreakOff breakOff)
    {
        try {
            auto locker = Connection::open(params);
            auto observer = Connection::open(params);
            locker->exec(QStringLiteral("BEGIN"));
            locker->exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table));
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

// --- the previous version's tables ----------------------------------------------

struct LegacyTable
{
    const char* file;
    QList<PxField> fields;
    QList<QVariantList> rows;
};

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

QList<LegacyTable> legacyFolderTables()
{
    const QString registrar = QStringLiteral("Іваненко");
    return {
        {"Agreements.DB",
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
          {"FTake", 'L'},
          {"FComplit", 'L'},
          {"Termin", 'I'},
          {"Akt_Date", 'D'},
          {"Note", 'A', 250},
          {"Created", '@'},
          {"Edited", '@'},
          {"Application_Date", 'D'},
          {"Termin_Date", 'D'},
          {"Date_Expert", 'D'},
          {"Date_Registr", 'D'},
          {"Date_Finish", 'D'},
          {"Akt_Number", 'I'},
          {"Cust_Type", 'I'},
          {"Payment_Sum", 'N'},
          {"Payment_Date", 'D'},
          {"Application_Num", 'I'},
          {"Sum", 'N'}},
         {
             // A person customer, paid in full.
             {1,
              101,
              d(2008, 1, 10),
              1,
              null(),
              101,
              d(2008, 1, 11),
              1,
              1,
              2,
              null(),
              4,
              1500.0,
              true,
              false,
              30,
              d(2008, 2, 10),
              QStringLiteral("Перша угода"),
              QDateTime(d(2008, 1, 10), QTime(9, 30)),
              QDateTime(d(2008, 1, 12), QTime(10, 0)),
              d(2008, 1, 9),
              d(2008, 2, 9),
              null(),
              null(),
              null(),
              11,
              0,
              1500.0,
              d(2008, 1, 20),
              7,
              1500.0},
             // A firm customer with neither sum nor payment.
             {2,
              102,
              d(2008, 1, 15),
              1,
              2,
              102,
              d(2008, 1, 15),
              1,
              1,
              2,
              2,
              3,
              0.0,
              false,
              false,
              20,
              null(),
              QString(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              null(),
              1,
              0.0,
              null(),
              null(),
              0.0},
             // A person customer the look-up refuses.
             {3,      103,    d(2008, 1, 20), 1,         null(), 103,    d(2008, 1, 20),
              null(), null(), null(),         null(),    5,      200.0,  false,
              false,  10,     null(),         QString(), null(), null(), null(),
              null(), null(), null(),         null(),    null(), 0,      0.0,
              null(), null(), 200.0},
         }},
        {"Services.DB",
         {{"ID_Services", '+'},
          {"ID_Agreements", 'I'},
          {"ID_Working", 'I'},
          {"ID_Objects", 'I'},
          {"ID_Works", 'I'},
          {"DateGo", 'D'},
          {"DateEnd", 'D'},
          {"Note", 'A', 250}},
         {{1, 1, 1, 1, 1, d(2008, 1, 12), d(2008, 1, 25), QStringLiteral("Польові роботи")},
          {2, 1, null(), 1, 99, d(2008, 1, 13), null(), QString()},
          {3, 2, 2, 2, null(), d(2008, 1, 16), null(), QString()}}},
        {"Objects.Db",
         {{"ID_Objects", '+'},
          {"ID_Agreements", 'I'},
          {"ID_Region", 'I'},
          {"LandAddress", 'A', 250},
          {"LandArea", 'N'},
          {"PointsCount", 'I'},
          {"Summ", 'N'},
          {"Akt_Date", 'D'},
          {"Akt_Number", 'A', 50},
          {"Akt_BlankNum", 'A', 50},
          {"Tax_Sum", 'N'},
          {"Tax_Date", 'D'},
          {"Lease_DateFirst", 'D'},
          {"Lease_DateLast", 'D'},
          {"Lease_Term", 'I'},
          {"ID_Decision", 'I'}},
         {{1, 1, 7, QStringLiteral("с. Гай, вул. Лісова, 3"), 2500.0, 6, 1500.0, d(2008, 2, 1),
           QStringLiteral("15"), QStringLiteral("ЯЯ 000123"), 12000.0, d(2007, 12, 1), null(),
           null(), null(), 3},
          {2, 2, 99, QStringLiteral("поле"), 10000.0, 4, 0.0, d(2008, 3, 1), QStringLiteral("7"),
           QString(), null(), null(), d(2008, 1, 1), d(2013, 1, 1), 5, 77},
          {3, 2, 99, QStringLiteral("друга ділянка"), 500.0, 4, 0.0, null(), QString(), QString(),
           null(), null(), null(), null(), null(), null()}}},
        {"Firms.DB",
         {{"ID_Firm", '+'},
          {"Name_who", 'A', 200},
          {"ID_Number", 'N'},
          {"Address", 'A', 200},
          {"Phone", 'A', 100},
          {"ID_Certificate", 'I'},
          {"ID_TaxPDV", 'I'},
          {"PDV", 'L'},
          {"Agreement", 'A', 100},
          {"ID_Region", 'I'}},
         {{1, QStringLiteral("ТОВ Землевпорядник"), 26001234.0, QStringLiteral("м. Рівне"),
           QStringLiteral("222"), 555, 123456789, true, QStringLiteral("Ліцензія АА 1"), 7},
          {2, QStringLiteral("ПП Агро"), 87654321.0, QStringLiteral("с. Гай"), QString(), null(),
           null(), false, QString(), null()}}},
        {"Working.DB",
         {{"ID_Working", '+'}, {"ID_Firm", 'I'}, {"ID_People", 'I'}},
         {{1, 1, 1}, {2, 1, 2}, {3, 2, 3}}},
        {"Bankscores.DB",
         {{"ID_BankScores", '+'}, {"ID_Firm", 'I'}, {"ID_Bank", 'I'}, {"CountNumber", 'N'}},
         {{1, 1, 300001, 26001234567890.0}, {2, 2, 300002, 26009876543210.0}}},
        {"Bank.DB",
         {{"ID_Bank", 'I'}, {"Name", 'A', 200}},
         {{300001, QStringLiteral("ПриватБанк")}, {300002, QStringLiteral("Ощадбанк")}}},
        {"People.DB",
         {{"ID_People", '+'},
          {"Family", 'A', 100},
          {"Name", 'A', 50},
          {"Parent", 'A', 50},
          {"Address", 'A', 200},
          {"Phone", 'A', 50},
          {"Pas_Serial", 'A', 5},
          {"Pas_Number", 'A', 20},
          {"Pas_Date", 'D'},
          {"Pas_Take", 'A', 200},
          {"DateBirthes", 'D'},
          {"Citizenship", 'I'},
          {"ID_Kuatu", 'I'},
          {"TaxCode", 'A', 50}},
         {{1, registrar, QStringLiteral("Іван"), QStringLiteral("Іванович"), QString(), QString(),
           QString(), QString(), null(), QString(), d(1970, 5, 1), 804, 510100000,
           QStringLiteral("3333333333")},
          {2, QStringLiteral("Мельник"), QStringLiteral("Ольга"), QStringLiteral("Петрівна"),
           QString(), QString(), QString(), QString(), null(), QString(), null(), 804, null(),
           QString()},
          {3, QStringLiteral("Шевченко"), QStringLiteral("Тарас"), QStringLiteral("Григорович"),
           QString(), QString(), QString(), QString(), null(), QString(), null(), 804, null(),
           QStringLiteral("4444444444")},
          {4, QStringLiteral("Коваленко"), QStringLiteral("Марія"), QStringLiteral("Степанівна"),
           QStringLiteral("с. Гай"), QStringLiteral("333"), QStringLiteral("ВВ"),
           QStringLiteral("654321"), d(2000, 1, 1), QStringLiteral("РВ УМВС"), d(1980, 2, 2), 804,
           null(), QStringLiteral("2222222222")},
          {5, QStringLiteral("Бондар"), QStringLiteral("Петро"), QStringLiteral("Іванович"),
           QString(), QString(), QStringLiteral("АА"), QStringLiteral("123456"), null(), QString(),
           null(), 804, null(), QStringLiteral("1111111111")}}},
        {"Works.DB",
         {{"ID_Works", '+'}, {"Name", 'A', 200}},
         {{1, QStringLiteral("Топографічна зйомка")}}},
        {"Ministry.DB",
         {{"Code", '+'}, {"Name", 'A', 255}},
         {{3, QStringLiteral("Рішення сільської ради")}}},
        {"Place.Db",
         {{"Code", 'I'},
          {"Code_Obl", 'I'},
          {"Code_Ray", 'I'},
          {"Code_Place", 'I'},
          {"Name_Place", 'A', 100},
          {"Type_Place", 'A', 1},
          {"Area", 'N'}},
         {{7, 5, 101, 1, QStringLiteral("Гай"), QStringLiteral("с"), 10.0}}},
        {"TypeUses.Db", {{"Code_TypeUses", 'I'}, {"Name", 'A', 255}}, {}},
        {"Decision.DB", {{"Code_Decision", 'I'}, {"Name", 'A', 50}}, {}},
        {"TypeDoc.DB", {{"Code_TDoc", 'I'}, {"Name", 'A', 50}}, {}},
        {"Post.DB", {{"ID_Post", '+'}, {"Name", 'A', 100}}, {}},
        {"Activity.DB", {{"ID_Activity", '+'}, {"Name_who", 'A', 100}}, {}},
        {"Country.DB", {{"Code_Country", 'I'}, {"Name", 'A', 100}}, {}},
        {"Area.DB", {{"Code_Obl", 'I'}, {"Name_Obl", 'A', 50}}, {}},
        {"Region.DB", {{"Code_Ray", 'I'}, {"Code_Obl", 'I'}, {"Name_Ray", 'A', 50}}, {}},
    };
}

// The tables written into a folder; the file names in upper case, since the
// import must find them in any letter case. Returns the path of the agreements.
QString writeLegacyFolder(const QString& folder, const QList<LegacyTable>& tables,
                          int codePage = 1251)
{
    QDir().mkpath(folder);
    for (const LegacyTable& table : tables) {
        const QString name = QString::fromLatin1(table.file);
        const QString onDisk = name == QLatin1String("Agreements.DB") ? name : name.toUpper();
        if (!ImportFiles::writeParadox(QDir(folder).filePath(onDisk), table.fields, table.rows,
                                       codePage))
            return QString();
    }
    return QDir(folder).filePath(QStringLiteral("Agreements.DB"));
}

// --- the other program's file -------------------------------------------------------

QStringList costHeader(const QString& number, const QStringList& extra = {})
{
    QStringList lines{QStringLiteral("<COST>"),
                      QStringLiteral("<COST_NUMBER>%1</COST_NUMBER>").arg(number),
                      QStringLiteral("<COST_DATE>01.02.2008</COST_DATE>")};
    return lines + extra;
}

QStringList twoEstimates()
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"),
                      QStringLiteral("<COSTS>")};
    lines += costHeader(QStringLiteral("К-15"),
                        {QStringLiteral("<AGREEMENT>Топографічна зйомка</AGREEMENT>"),
                         QStringLiteral("<CUST_NAME>ТОВ \"Приклад\"</CUST_NAME>"),
                         QStringLiteral("<CUST_FIO>Петренко Іван Петрович</CUST_FIO>"),
                         QStringLiteral("<cust_post>директор</cust_post>"),
                         QStringLiteral("<CUST_DOC>статуту</CUST_DOC>"),
                         QStringLiteral("<CUST_ADDRESS>м. Київ</CUST_ADDRESS>"),
                         QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>"),
                         QStringLiteral("<FPDV>T</FPDV>"),
                         QStringLiteral("<SUM_FULL>1234,50</SUM_FULL>"),
                         QStringLiteral("<PDV>abc</PDV>"),
                         QStringLiteral("<TERMIN>30</TERMIN>"),
                         QStringLiteral("<CREATED>02.02.2008 10:15</CREATED>"),
                         QStringLiteral("<NOTE>Примітка</NOTE>"),
                         QString(),
                         QStringLiteral("<TYPEUSES>для будівництва</TYPEUSES>"),
                         QStringLiteral("<ADDRESS>вул. Польова, 1</ADDRESS>"),
                         QStringLiteral("<AREA>2500</AREA>"),
                         QStringLiteral("<PERIMETR>210,5</PERIMETR>"),
                         QStringLiteral("<COUNTPOINT>7</COUNTPOINT>"),
                         QStringLiteral("<COSTFIELDS>"),
                         QStringLiteral("<COSTFIELD>"),
                         QStringLiteral("<NOTE>рядок 1</NOTE>"),
                         QStringLiteral("</COSTFIELD>"),
                         QStringLiteral("</COSTFIELDS>"),
                         QStringLiteral("<COSTSRVS>"),
                         QStringLiteral("<COSTSRV>"),
                         QStringLiteral("<ID_SERVICE>4</ID_SERVICE>"),
                         QStringLiteral("<NAME>Збірник цін</NAME>"),
                         QStringLiteral("<SUMM>100,5</SUMM>"),
                         QStringLiteral("<ID_AGREEMENT>999</ID_AGREEMENT>"),
                         QStringLiteral("<COSTLNKS>"),
                         QStringLiteral("<COSTLNK>"),
                         QStringLiteral("<ID_SERVICE>4</ID_SERVICE>"),
                         QStringLiteral("<NAME>Розділ 1</NAME>"),
                         QStringLiteral("<KOF>1,2</KOF>"),
                         QStringLiteral("<ID_UNIT>2</ID_UNIT>"),
                         QStringLiteral("<COSTPARAMS>"),
                         QStringLiteral("<COSTPARAM>"),
                         QStringLiteral("<NAME>Площа</NAME>"),
                         QStringLiteral("<PVALUE>2,5</PVALUE>"),
                         QStringLiteral("<ID_TYPEPARAMETER>3</ID_TYPEPARAMETER>"),
                         QStringLiteral("</COSTPARAM>"),
                         QStringLiteral("</COSTPARAMS>"),
                         QStringLiteral("<COSTVALUES>"),
                         QStringLiteral("<COSTVALUE>"),
                         QStringLiteral("<NAME>Значення</NAME>"),
                         QStringLiteral("<SUMVALUE>12,5</SUMVALUE>"),
                         QStringLiteral("<ID_TYPEVALUE>1</ID_TYPEVALUE>"),
                         QStringLiteral("<NOSUCHFIELD>x</NOSUCHFIELD>"),
                         QStringLiteral("<FORMULA></FORMULA>"),
                         QStringLiteral("</COSTVALUE>"),
                         QStringLiteral("</COSTVALUES>"),
                         QStringLiteral("</COSTLNK>"),
                         QStringLiteral("</COSTLNKS>"),
                         QStringLiteral("</COSTSRV>"),
                         QStringLiteral("</COSTSRVS>"),
                         QStringLiteral("</COST>")});
    lines += costHeader(QStringLiteral("К-16"),
                        {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                         QStringLiteral("<FPDV>t</FPDV>"), QStringLiteral("</COST>")});
    lines += QStringLiteral("</COSTS>");
    return lines;
}

} // namespace

class TestImports : public QObject
{
    Q_OBJECT

private:
    // Imports a workbook through the menu command; the run's account (or
    // the message of a file that cannot be read) is acknowledged.
    void importWorkbook(Window& w, DialogScript& dialogs, const QString& path)
    {
        dialogs->openFile(path).answer(mrOk);
        run(w->MSExcel1);
    }
    // Imports another cost program's file of these bytes through the menu
    // command; the account (or the message) is acknowledged.
    void importCostBytes(Window& w, DialogScript& dialogs, const QByteArray& bytes)
    {
        TestSupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("brask.xml"));
        QVERIFY(writeBytes(path, bytes));
        dialogs->openFile(path).answer(mrOk);
        run(w->VORN12);
    }
    QStringList numbers(JournalFixture& f)
    {
        QStringList list;
        QSqlQuery q =
            f.db->query(QStringLiteral("SELECT Score_Num FROM Agreement ORDER BY ID_Agreement"));
        while (q.next())
            list.append(q.value(0).toString());
        return list;
    }
    int agreementOf(JournalFixture& f, const QString& number)
    {
        return f
            .value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE Score_Num = ?"),
                   {number})
            .toInt();
    }
    QVariant field(JournalFixture& f, const QString& table, const QString& column,
                   const QString& key, int id)
    {
        return f.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key),
                       {id});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty());
    }

    void importMenuFollowsTheRight()
    {
        JournalFixture f;
        f.keepRights({60, 173});
        Window w(f);
        QVERIFY(!w->mImport->menuAction()->isEnabled());
        QVERIFY(!w->mSelect->isEnabled());
        QCOMPARE(w->mImport->title(), QStringLiteral("Імпорт"));
        QStringList captions;
        for (QAction* a : w->mImport->actions())
            captions.append(a->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("Рахунків та угод з MS Excel"),
                                        QStringLiteral("Даних з програмы VORN 1"),
                                        QStringLiteral("Даних з програмы Brask 2")}));
    }

    // Person, firm with a representative, firm without one, a duplicate in
    // other letter case, loose sums and dates, an empty row ending the data.
    void workbookRows()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("rows.xls"));
        const QString person = QStringLiteral("Петренко Іван Петрович");
        const QList<QVariantList> rows = withHeader({
            sheetRow(QStringLiteral("А-12"), d(2008, 3, 5), {}, {}, {}, {}, person,
                     QStringLiteral("1234567890"), 1200.5, 200,
                     QStringLiteral("3210100000:01:001:0001"), 2500, 4.6),
            sheetRow(QStringLiteral("А-13"), QStringLiteral("06.03.2008"),
                     QStringLiteral("ТОВ \"Геодезія\""), QStringLiteral("12345678"),
                     QStringLiteral("123456789012"), QStringLiteral("директор"),
                     QStringLiteral("Коваль Олег Іванович"), QStringLiteral("2233445566"),
                     QStringLiteral("1000"), QStringLiteral("166,67"), {}, 10000, 8),
            sheetRow(QStringLiteral("А-14"), d(2008, 3, 7), QStringLiteral("ПП Межа"),
                     QStringLiteral("87654321"), {}, {}, {}, {}, 500, 0, {}, 0, 4),
            sheetRow(QStringLiteral("а-12"), d(2008, 3, 8), {}, {}, {}, {},
                     QStringLiteral("Інший Клієнт Іванович"), {}, 1, 1, {}, 1, 1),
            sheetRow(QStringLiteral("А-15"), QStringLiteral("не дата"), {}, {}, {}, {},
                     QStringLiteral("Сидоренко Марія Іванівна"), {}, QStringLiteral("abc"),
                     QStringLiteral("x"), {}, QStringLiteral("?"), {}),
            QVariantList{null(), QStringLiteral("порожній номер")},
            sheetRow(QStringLiteral("А-16"), d(2008, 3, 9), {}, {}, {}, {},
                     QStringLiteral("Після Порожнього Рядка"), {}, 1, 1, {}, 1, 1),
        });
        QCOMPARE(ImportFiles::writeWorkbook(book, rows), QString());
        Window w(f);
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QVERIFY(dialogs->finished());
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("А-12"), QStringLiteral("А-13"),
                                          QStringLiteral("А-14"), QStringLiteral("А-15")}));
        QVERIFY(!Greed().isVisible());
        // The category tree counts the agreements imported.
        QCOMPARE(w->tvAgrTree->topLevelItem(0)->text(0), QStringLiteral("Весь список (4)"));

        // The person's row.
        const int a12 = agreementOf(f, QStringLiteral("А-12"));
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a12).toInt(), 1);
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", a12).toString(), person);
        QCOMPARE(field(f, "Agreement", "Agreement_Num", "ID_Agreement", a12).toString(),
                 QStringLiteral("А-12"));
        QCOMPARE(field(f, "Agreement", "Akt_Num", "ID_Agreement", a12).toString(),
                 QStringLiteral("А-12"));
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", a12).toDate(), d(2008, 3, 5));
        QCOMPARE(field(f, "Agreement", "Agreement_Date", "ID_Agreement", a12).toDate(),
                 d(2008, 3, 5));
        QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", a12).toDouble(), 1200.5);
        QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", a12).toDouble(), 200.0);
        const int customer = field(f, "Agreement", "Cust_People", "ID_Agreement", a12).toInt();
        QCOMPARE(field(f, "People", "Taxcode", "ID_People", customer).toString(),
                 QStringLiteral("1234567890"));
        QCOMPARE(field(f, "People", "Family2", "ID_People", customer).toString(),
                 NamesToDative(person));
        QCOMPARE(field(f, "People", "Family3", "ID_People", customer).toString(),
                 NameToGenitive(person));
        QCOMPARE(f.value(QStringLiteral("SELECT IKN FROM AgrObject WHERE ID_Agreement = ?"), {a12})
                     .toString(),
                 QStringLiteral("3210100000:01:001:0001"));
        QCOMPARE(f.value(QStringLiteral("SELECT PointsCount FROM AgrObject WHERE ID_Agreement = ?"),
                         {a12})
                     .toInt(),
                 5);
        QCOMPARE(
            f.value(QStringLiteral("SELECT Perimeter FROM AgrObject WHERE ID_Agreement = ?"), {a12})
                .toDouble(),
            210.5);
        QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM AgrObject WHERE ID_Agreement = ?"), {a12})
                     .toDouble(),
                 1200.5);
        QCOMPARE(f.value(QStringLiteral("SELECT ID_TypeOwner FROM AgrUser WHERE ID_Agreement = ?"),
                         {a12})
                     .toInt(),
                 1);
        QCOMPARE(
            f.value(QStringLiteral("SELECT NameUser FROM AgrUser WHERE ID_Agreement = ?"), {a12})
                .toString(),
            person);

        // The firm with its representative and position.
        const int a13 = agreementOf(f, QStringLiteral("А-13"));
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a13).toInt(), 3);
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", a13).toDate(), d(2008, 3, 6));
        QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", a13).toDouble(), 166.67);
        const int firm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a13).toInt();
        QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", firm).toString(),
                 QStringLiteral("ТОВ \"Геодезія\""));
        QCOMPARE(field(f, "Firm", "ID_Code", "ID_Firm", firm).toString(),
                 QStringLiteral("12345678"));
        QCOMPARE(field(f, "Firm", "ID_Taxpdv", "ID_Firm", firm).toString(),
                 QStringLiteral("123456789012"));
        const int representative =
            field(f, "Agreement", "Cust_People", "ID_Agreement", a13).toInt();
        QCOMPARE(field(f, "People", "Family", "ID_People", representative).toString(),
                 QStringLiteral("Коваль Олег Іванович"));
        QCOMPARE(
            f.value(QStringLiteral("SELECT T.Name FROM Working W, TypeWorking T WHERE W.ID_Firm = "
                                   "? AND W.ID_People = ? AND T.ID_TypeWorking = "
                                   "W.ID_TypeWorking"),
                    {firm, representative})
                .toString(),
            QStringLiteral("директор"));
        QCOMPARE(f.value(QStringLiteral("SELECT ID_TypeOwner FROM AgrUser WHERE ID_Agreement = ?"),
                         {a13})
                     .toInt(),
                 4);

        // The firm without a person: no representative, no staff row.
        const int a14 = agreementOf(f, QStringLiteral("А-14"));
        const int firm14 = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a14).toInt();
        QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {firm14}), 0);
        QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", a14).toInt(), 0);

        // Loose numbers give 0, a text that is no date gives today.
        const int a15 = agreementOf(f, QStringLiteral("А-15"));
        QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", a15).toDouble(), 0.0);
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", a15).toDate(),
                 QDate::currentDate());

        // The same workbook again adds nothing, also while the list shows none of its rows.
        w.list().setFilter(QStringLiteral("Score_Num = 'none'"));
        w.list().setFiltered(true);
        importWorkbook(w, dialogs, book);
        QCOMPARE(numbers(f).size(), 4);
        QCOMPARE(f.count(QStringLiteral("People")), 3);
    }

    void workbookWithAnEmptySecondRowImportsNothing()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("empty.xls"));
        QCOMPARE(
            ImportFiles::writeWorkbook(
                book, withHeader({QVariantList{QStringLiteral("  "), QStringLiteral("x")},
                                  sheetRow(QStringLiteral("Б-1"), d(2008, 1, 1), {}, {}, {}, {},
                                           QStringLiteral("Клієнт"), {}, 1, 0, {}, 1, 1)})),
            QString());
        Window w(f);
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QCOMPARE(numbers(f), QStringList());
        QVERIFY(!Greed().isVisible());
    }

    // A row that fails keeps nothing of itself and is refused with its
    // reason in the run's account; the rows around it are imported whole.
    void failingRowLeavesNothing()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("failing.xls"));
        QCOMPARE(
            ImportFiles::writeWorkbook(
                book,
                withHeader({
                    sheetRow(QStringLiteral("В-1"), d(2008, 1, 1), {}, {}, {}, {},
                             QStringLiteral("Перший Клієнт Іванович"), {}, 10, 0, {}, 1, 1),
                    sheetRow(QStringLiteral("В-2"), d(2008, 1, 2), QStringLiteral("ТОВ Невдача"),
                             QStringLiteral("55554444"), {}, QStringLiteral("бухгалтер"),
                             QStringLiteral("Другий Клієнт Іванович"), {}, 20, 0, {}, 1, 1),
                    sheetRow(QStringLiteral("В-3"), d(2008, 1, 3), {}, {}, {}, {},
                             QStringLiteral("Третій Клієнт Іванович"), {}, 30, 0, {}, 1, 1),
                })),
            QString());
        Window w(f);
        // The right holder of the second row cannot be written.
        f.dm1->TbAgrUser->BeforePost = [](Dataset& d) {
            if (d.FieldByName(QStringLiteral("NameUser")).AsString() ==
                QStringLiteral("ТОВ Невдача"))
                throw DbError(QStringLiteral("запис відхилено"));
        };
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY2(messages(dialogs).first().contains(
                     QStringLiteral("рядок 3 (рахунок \"В-2\"): запис відхилено")),
                 qPrintable(messages(dialogs).first()));
        QVERIFY(messages(dialogs).first().contains(QStringLiteral("Відмовлено: 1.")));
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("В-1"), QStringLiteral("В-3")}));
        QCOMPARE(
            f.count(QStringLiteral("Firm WHERE Name_Who = ?"), {QStringLiteral("ТОВ Невдача")}), 0);
        QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                         {QStringLiteral("Другий Клієнт Іванович")}),
                 0);
        QCOMPARE(f.count(QStringLiteral("TypeWorking")), 0);
        QCOMPARE(f.count(QStringLiteral("AgrObject")), 2);
        QCOMPARE(f.count(QStringLiteral("AgrUser")), 2);
        // Nor do the lists hold rows of it.
        QVERIFY(!f.dm1->QbAgreement->Locate(QStringLiteral("Score_Num"), QStringLiteral("В-2")));
        QVERIFY(!f.dm1->QbFirm->Locate(QStringLiteral("Name_Who"), QStringLiteral("ТОВ Невдача")));
        QVERIFY(!f.dm1->QbPeople->Locate(QStringLiteral("Family"),
                                         QStringLiteral("Другий Клієнт Іванович")));
        QCOMPARE(f.dm1->QbAgreement->State(), DatasetState::Browse);
        QVERIFY(!Greed().isVisible());
    }

    void impossibleDateRefusesTheRow()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("date.xls"));
        QCOMPARE(ImportFiles::writeWorkbook(
                     book, withHeader({
                               sheetRow(QStringLiteral("Г-1"), d(2008, 1, 1), {}, {}, {}, {},
                                        QStringLiteral("Клієнт Один"), {}, 10, 0, {}, 1, 1),
                               sheetRow(QStringLiteral("Г-2"), QStringLiteral("31.02.2008"), {}, {},
                                        {}, {}, QStringLiteral("Клієнт Два"), {}, 10, 0, {}, 1, 1),
                               sheetRow(QStringLiteral("Г-3"), d(2008, 1, 3), {}, {}, {}, {},
                                        QStringLiteral("Клієнт Три"), {}, 10, 0, {}, 1, 1),
                           })),
                 QString());
        Window w(f);
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY(messages(dialogs).first().contains(QStringLiteral("31.2.2008")));
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("Г-1"), QStringLiteral("Г-3")}));
    }

    void stoppedWorkbookImport()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("stop.xls"));
        QList<QVariantList> rows;
        for (int i = 1; i <= 5; ++i)
            rows.append(sheetRow(QStringLiteral("Д-%1").arg(i), d(2008, 1, i), {}, {}, {}, {},
                                 QStringLiteral("Клієнт %1").arg(i), {}, i, 0, {}, 1, 1));
        QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
        Window w(f);
        StopOnProgress stop(2);
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QCOMPARE(Greed().PBar->maximum(), 5);
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("Д-1"), QStringLiteral("Д-2")}));
    }

    // --- the previous version ---------------------------------------------------

    void legacyTables()
    {
        JournalFixture f;
        // A journal person that a legacy person's passport finds.
        f.insert(
            QStringLiteral("INSERT INTO People (Family, Pas_Serial, Pas_Number) VALUES (?, ?, ?)"),
            {QStringLiteral("Стороння Особа"), QStringLiteral("АА"), QStringLiteral("123456")},
            QStringLiteral("ID_People"));
        TestSupport::TempFolder folder;
        const QString agreements =
            writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
        QVERIFY(!agreements.isEmpty());
        Window w(f);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QVERIFY(dialogs->finished());
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("101"), QStringLiteral("102"),
                                          QStringLiteral("103")}));

        // The executor firm, its code, place (a region code with a leading zero) and account.
        const int a1 = agreementOf(f, QStringLiteral("101"));
        const int executor = field(f, "Agreement", "Reg_Firm", "ID_Agreement", a1).toInt();
        QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", executor).toString(),
                 QStringLiteral("ТОВ Землевпорядник"));
        QCOMPARE(field(f, "Agreement", "Reg_Name", "ID_Agreement", a1).toString(),
                 QStringLiteral("ТОВ Землевпорядник"));
        QCOMPARE(field(f, "Firm", "ID_Code", "ID_Firm", executor).toString(),
                 QStringLiteral("26001234"));
        QCOMPARE(field(f, "Firm", "ID_Number", "ID_Firm", executor).toInt(), 555);
        QCOMPARE(field(f, "Firm", "PDV", "ID_Firm", executor).toInt(), 1);
        QCOMPARE(field(f, "Firm", "ID_Taxpdv", "ID_Firm", executor).toString(),
                 QStringLiteral("123456789"));
        QCOMPARE(field(f, "Firm", "ID_Kuatu", "ID_Firm", executor).toString(),
                 QStringLiteral("0510100001"));
        QCOMPARE(field(f, "Firm", "License", "ID_Firm", executor).toString(),
                 QStringLiteral("Ліцензія АА 1"));
        const int account = field(f, "Agreement", "Reg_BankScore", "ID_Agreement", a1).toInt();
        QCOMPARE(field(f, "BankScore", "CountNumber", "ID_BankScore", account).toString(),
                 QStringLiteral("26001234567890"));
        QCOMPARE(field(f, "Bank", "Name", "ID_Bank", 300001).toString(),
                 QStringLiteral("ПриватБанк"));

        // Its two staff members, linked to it.
        const int registrar = field(f, "Agreement", "Reg_People", "ID_Agreement", a1).toInt();
        const int writer = field(f, "Agreement", "Reg_Writeing", "ID_Agreement", a1).toInt();
        QCOMPARE(field(f, "People", "Family", "ID_People", registrar).toString(),
                 QStringLiteral("Іваненко Іван Іванович"));
        QCOMPARE(field(f, "People", "ID_Kuatu", "ID_People", registrar).toString(),
                 QStringLiteral("0510100000"));
        QCOMPARE(field(f, "People", "DateBirthes", "ID_People", registrar).toDate(), d(1970, 5, 1));
        QCOMPARE(field(f, "People", "Family2", "ID_People", registrar).toString(),
                 NamesToDative(QStringLiteral("Іваненко Іван Іванович")));
        QCOMPARE(field(f, "People", "Family", "ID_People", writer).toString(),
                 QStringLiteral("Мельник Ольга Петрівна"));
        QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {executor}), 2);

        // The header, paid in full, and the person customer with the title decision of the act.
        QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a1).toInt(), 1);
        QCOMPARE(field(f, "Agreement", "Note", "ID_Agreement", a1).toString(),
                 QStringLiteral("Перша угода"));
        QCOMPARE(field(f, "Agreement", "Akt_Num", "ID_Agreement", a1).toString(),
                 QStringLiteral("11"));
        QCOMPARE(field(f, "Agreement", "Application_Num", "ID_Agreement", a1).toString(),
                 QStringLiteral("7"));
        QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", a1).toInt(), 30);
        QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", a1).toDateTime(),
                 QDateTime(d(2008, 1, 10), QTime(9, 30)));
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a1).toInt(), 1);
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", a1).toString(),
                 QStringLiteral("Коваленко Марія Степанівна"));
        const int decision =
            f.value(QStringLiteral("SELECT ID_Decision FROM AgrUser WHERE ID_Agreement = ?"), {a1})
                .toInt();
        QCOMPARE(field(f, "Decision", "Name", "ID_Decision", decision).toString(),
                 QStringLiteral("Рішення сільської ради"));
        QCOMPARE(field(f, "Decision", "ID_Kuatu", "ID_Decision", decision).toString(),
                 QStringLiteral("0510100001"));
        QCOMPARE(field(f, "Decision", "Dec_Num", "ID_Decision", decision).toString(),
                 QStringLiteral("15"));
        QCOMPARE(field(f, "Decision", "Blank_Num", "ID_Decision", decision).toString(),
                 QStringLiteral("ЯЯ 000123"));
        QCOMPARE(f.value(QStringLiteral("SELECT IKN FROM AgrObject WHERE ID_Agreement = ?"), {a1})
                     .toString(),
                 QStringLiteral("0510100001"));
        QCOMPARE(
            f.value(QStringLiteral("SELECT Rating_Sum FROM AgrObject WHERE ID_Agreement = ?"), {a1})
                .toDouble(),
            12000.0);

        // Services: with staff and a work kind created, and one with neither.
        QList<QVariantList> services;
        QSqlQuery read = f.db->query(
            QStringLiteral(
                "SELECT ID_People, NamePeople, NameTypeWork, ID_TypeWork, DateLast, NOTE FROM "
                "AgrService WHERE ID_Agreement = ? ORDER BY DateFirst"),
            {a1});
        while (read.next())
            services.append({read.value(0), read.value(1), read.value(2), read.value(3),
                             read.value(4), read.value(5)});
        QCOMPARE(services.size(), 2);
        QCOMPARE(services[0][0].toInt(), registrar);
        QCOMPARE(services[0][1].toString(), QStringLiteral("Іваненко Іван Іванович"));
        QCOMPARE(services[0][2].toString(), QStringLiteral("Топографічна зйомка"));
        QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", services[0][3].toInt()).toString(),
                 QStringLiteral("Топографічна зйомка"));
        QCOMPARE(services[0][4].toDate(), d(2008, 1, 25));
        QCOMPARE(services[0][5].toString(), QStringLiteral("Польові роботи"));
        QVERIFY(services[1][2].toString().isEmpty());
        QVERIFY(services[1][4].isNull());

        // The firm customer with its representative and account; neither sum nor payment is paid.
        const int a2 = agreementOf(f, QStringLiteral("102"));
        QCOMPARE(field(f, "Agreement", "fPay", "ID_Agreement", a2).toInt(), 1);
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", a2).toInt(), 3);
        const int customerFirm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a2).toInt();
        QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", customerFirm).toString(),
                 QStringLiteral("ПП Агро"));
        const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", a2).toInt();
        QCOMPARE(field(f, "People", "Family", "ID_People", representative).toString(),
                 QStringLiteral("Шевченко Тарас Григорович"));
        QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {customerFirm}), 1);
        const int customerAccount =
            field(f, "Agreement", "Cust_BankScore", "ID_Agreement", a2).toInt();
        QCOMPARE(field(f, "BankScore", "ID_Firm", "ID_BankScore", customerAccount).toInt(),
                 customerFirm);
        // The act of a plot whose place is missing: the fallback area and a made-up name.
        const int decision2 =
            f.value(QStringLiteral("SELECT ID_Decision FROM AgrUser WHERE ID_Agreement = ?"), {a2})
                .toInt();
        QCOMPARE(field(f, "Decision", "ID_Kuatu", "ID_Decision", decision2).toString(),
                 TDM3::FallbackAreaCode);
        QCOMPARE(field(f, "Decision", "Name", "ID_Decision", decision2).toString(),
                 QStringLiteral("документ № 7 від 01.03.2008"));
        QCOMPARE(f.count(QStringLiteral(
                             "AgrObject WHERE ID_Agreement = ? AND (IKN IS NULL OR IKN = '')"),
                         {a2}),
                 2);
        // The executor's staff member on this agreement's service joins the executor, not the
        // customer.
        QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"),
                         {customerFirm, writer}),
                 0);

        // A refused person: no customer and no right holder.
        const int a3 = agreementOf(f, QStringLiteral("103"));
        QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", a3).toInt(), 0);
        QCOMPARE(f.count(QStringLiteral("AgrUser WHERE ID_Agreement = ?"), {a3}), 0);
        QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"),
                         {QStringLiteral("Бондар Петро Іванович")}),
                 0);

        // The journal is read again; the same folder a second time adds nothing.
        QVERIFY(w.list().Active());
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(numbers(f).size(), 3);
        QCOMPARE(f.count(QStringLiteral("People")), 5);
        QCOMPARE(f.count(QStringLiteral("Decision")), 2);
    }

    void legacyImportStopsAfterTheAgreementInHand()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString agreements =
            writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
        Window w(f);
        StopOnProgress stop(1);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(numbers(f), QStringList{QStringLiteral("101")});
        // The list is open again, on the agreement the run ended on.
        QVERIFY(w.list().Active());
        QCOMPARE(w.list().FieldByName(QStringLiteral("Score_Num")).AsString(),
                 QStringLiteral("101"));
    }

    void legacyFolderWithoutATable()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        QList<LegacyTable> tables = legacyFolderTables();
        tables.removeIf(
            [](const LegacyTable& t) { return QLatin1String(t.file) == QLatin1String("Bank.DB"); });
        const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
        Window w(f);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY(messages(dialogs).first().contains(QStringLiteral("Bank.DB")));
        QCOMPARE(numbers(f), QStringList());
    }

    // --- the other program's file ------------------------------------------------

    void costFile()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("brask.xml"));
        QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
        Window w(f, true);
        DialogScript dialogs;
        dialogs->openFile(file).answer(mrOk);
        run(w->VORN12);
        QVERIFY(dialogs->finished());
        QCOMPARE(numbers(f), (QStringList{QStringLiteral("К-15"), QStringLiteral("К-16")}));

        const int first = agreementOf(f, QStringLiteral("К-15"));
        QCOMPARE(
            field(f, "Agreement", "Note", "ID_Agreement", first).toString(),
            CostFileImport::ImportNote +
                QStringLiteral("\r\nПримітка\r\nЦільове призначення - для будівництва\r\nрядок 1"));
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", first).toDate(),
                 d(2008, 2, 1));
        QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", first).toInt(), 1);
        QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", first).toDouble(), 1234.5);
        QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", first).toDouble(), 0.0);
        QCOMPARE(field(f, "Agreement", "Termin", "ID_Agreement", first).toInt(), 30);
        QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", first).toDateTime(),
                 QDateTime(d(2008, 2, 2), QTime(10, 15)));
        const int work = field(f, "Agreement", "ID_TypeWork", "ID_Agreement", first).toInt();
        QCOMPARE(field(f, "TypeWork", "Name", "ID_TypeWork", work).toString(),
                 QStringLiteral("Топографічна зйомка"));
        QCOMPARE(
            f.value(QStringLiteral("SELECT Address FROM AgrObject WHERE ID_Agreement = ?"), {first})
                .toString(),
            QStringLiteral("вул. Польова, 1"));
        QCOMPARE(f.value(QStringLiteral("SELECT Perimeter FROM AgrObject WHERE ID_Agreement = ?"),
                         {first})
                     .toDouble(),
                 210.5);
        QCOMPARE(f.value(QStringLiteral("SELECT PointsCount FROM AgrObject WHERE ID_Agreement = ?"),
                         {first})
                     .toInt(),
                 7);

        // A name with a quote is a firm, with its representative, position and activity.
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", first).toInt(), 3);
        const int firm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", first).toInt();
        QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", firm).toString(),
                 QStringLiteral("ТОВ \"Приклад\""));
        const int representative =
            field(f, "Agreement", "Cust_People", "ID_Agreement", first).toInt();
        QCOMPARE(f.value(QStringLiteral(
                             "SELECT T.Name FROM Working W, TypeWorking T WHERE W.ID_Firm = ? "
                             "AND W.ID_People = ? AND T.ID_TypeWorking = W.ID_TypeWorking"),
                         {firm, representative})
                     .toString(),
                 QStringLiteral("директор"));
        QCOMPARE(f.value(QStringLiteral(
                             "SELECT T.Name_Who FROM Working W, TypeActivity T WHERE W.ID_Firm = "
                             "? AND T.ID_TypeActivity = W.ID_TypeActivity"),
                         {firm})
                     .toString(),
                 QStringLiteral("статуту"));
        QCOMPARE(
            f.value(QStringLiteral("SELECT ID_Firm FROM AgrUser WHERE ID_Agreement = ?"), {first})
                .toInt(),
            firm);

        // The estimate rows under their masters, each field by its type; keys from where they go.
        QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {first}), 1);
        QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
        QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM CostSrv WHERE ID_Agreement = ?"), {first})
                     .toDouble(),
                 100.5);
        const int section =
            f.value(QStringLiteral("SELECT ID_CostLnk FROM CostLnk WHERE ID_Agreement = ?"),
                    {first})
                .toInt();
        QCOMPARE(field(f, "CostLnk", "Kof", "ID_CostLnk", section).toDouble(), 1.2);
        QCOMPARE(field(f, "CostLnk", "ID_Unit", "ID_CostLnk", section).toInt(), 2);
        QCOMPARE(
            f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ?"), {section})
                .toDouble(),
            2.5);
        QCOMPARE(f.value(QStringLiteral("SELECT SumValue FROM CostValue WHERE ID_CostLnk = ?"),
                         {section})
                     .toDouble(),
                 12.5);
        QCOMPARE(
            f.value(QStringLiteral("SELECT Name FROM CostValue WHERE ID_CostLnk = ?"), {section})
                .toString(),
            QStringLiteral("Значення"));

        // Three words are a person, declined; "t" is no flag; no estimate.
        const int second = agreementOf(f, QStringLiteral("К-16"));
        QCOMPARE(field(f, "Agreement", "Cust_TypeUser", "ID_Agreement", second).toInt(), 1);
        const int person = field(f, "Agreement", "Cust_People", "ID_Agreement", second).toInt();
        QCOMPARE(field(f, "People", "Family2", "ID_People", person).toString(),
                 NamesToDative(QStringLiteral("Сидоренко Марія Іванівна")));
        QCOMPARE(field(f, "Agreement", "fPDV", "ID_Agreement", second).toInt(), 0);
        QCOMPARE(f.count(QStringLiteral("CostSrv WHERE ID_Agreement = ?"), {second}), 0);
        QCOMPARE(f.value(QStringLiteral("SELECT ID_People FROM AgrUser WHERE ID_Agreement = ?"),
                         {second})
                     .toInt(),
                 person);
    }

    void costFileErrors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("kept");
        const QStringList good = costHeader(QStringLiteral("Е-1"), {QStringLiteral("</COST>")});
        QTest::newRow("impossible date")
            << good + costHeader(QStringLiteral("Е-2"),
                                 {QStringLiteral("<DATEFINISH>31.02.2008</DATEFINISH>"),
                                  QStringLiteral("</COST>")})
            << QStringLiteral("31.2.2008") << QStringList{QStringLiteral("Е-1")};
        QTest::newRow("termin no integer")
            << good + costHeader(QStringLiteral("Е-2"),
                                 {QStringLiteral("<TERMIN>3x</TERMIN>"), QStringLiteral("</COST>")})
            << QStringLiteral("3x") << QStringList{QStringLiteral("Е-1")};
        QTest::newRow("created no date")
            << good + costHeader(QStringLiteral("Е-2"),
                                 {QStringLiteral("<CREATED>02/30/2008</CREATED>"),
                                  QStringLiteral("</COST>")})
            << QStringLiteral("02/30/2008") << QStringList{QStringLiteral("Е-1")};
        QTest::newRow("estimate truncated")
            << good + costHeader(QStringLiteral("Е-2"),
                                 {QStringLiteral("<COSTFIELDS>"), QStringLiteral("</COSTFIELDS>"),
                                  QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                                  QStringLiteral("<NAME>Збірник</NAME>")})
            << QStringLiteral("обривається до закриваючого тега </COST>")
            << QStringList{QStringLiteral("Е-1")};
        QTest::newRow("header runs into the estimate")
            << good +
                   costHeader(QStringLiteral("Е-2"),
                              {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                               QStringLiteral("<COSTSRVS>"), QStringLiteral("<COSTSRV>"),
                               QStringLiteral("<NAME>Збірник</NAME>"), QStringLiteral("</COSTSRV>"),
                               QStringLiteral("</COSTSRVS>"), QStringLiteral("</COST>")})
            << QStringLiteral("<COSTSRVS>") << QStringList{QStringLiteral("Е-1")};
    }

    void costFileErrors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(QStringList, kept);
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("bad.xml"));
        QVERIFY(ImportFiles::writeText1251(file, lines));
        // The refused estimate is named in the run's account.
        Window w(f, true);
        DialogScript dialogs;
        dialogs->openFile(file).answer(mrOk);
        run(w->VORN12);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY2(messages(dialogs).first().contains(message),
                 qPrintable(messages(dialogs).first()));
        QVERIFY2(messages(dialogs).first().contains(QStringLiteral("кошторис 2 (рахунок \"Е-2\")")),
                 qPrintable(messages(dialogs).first()));
        QCOMPARE(numbers(f), kept);
        QCOMPARE(f.count(QStringLiteral("People")), 0);
        QCOMPARE(f.count(QStringLiteral("AgrObject")), kept.size());
        QCOMPARE(f.count(QStringLiteral("CostSrv")), 0);
        QVERIFY(w.dm4->TbCostSrv->Active());
    }

    void stoppedCostFileImport()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("brask.xml"));
        QVERIFY(ImportFiles::writeText1251(file, twoEstimates()));
        Window w(f, true);
        StopOnProgress stop(1);
        DialogScript dialogs;
        dialogs->openFile(file).answer(mrOk);
        run(w->VORN12);
        QCOMPARE(numbers(f), QStringList{QStringLiteral("К-15")});
        QCOMPARE(f.count(QStringLiteral("CostSrv")), 1);
        // The estimate tables are open again.
        QVERIFY(w.dm4->TbCostSrv->Active() && w.dm4->TbCostValue->Active());
    }

    // On an empty journal with every firm shown, the agreements of one file
    // continue one another's numbers; a full name with an apostrophe is a person.
    void costFileNumbersContinueOnAnEmptyJournal()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("brask.xml"));
        QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"),
                          QStringLiteral("<COSTS>")};
        constexpr int count = 6;
        for (int i = 1; i <= count; ++i)
            lines += costHeader(QStringLiteral("Е-%1").arg(i),
                                {QStringLiteral("<CUST_NAME>Ґудзь Мар'яна Євгенівна</CUST_NAME>"),
                                 QStringLiteral("</COST>")});
        lines += QStringLiteral("</COSTS>");
        QVERIFY(ImportFiles::writeText1251(file, lines));
        Window w(f, true);
        w.allFirms();
        DialogScript dialogs;
        dialogs->openFile(file).answer(mrOk); // the run's account
        run(w->VORN12);
        QVERIFY(dialogs->finished());
        QCOMPARE(f.count(QStringLiteral("Agreement")), count);
        for (const char* column : {"Agreement_Num", "Akt_Num", "Number", "Barcode"})
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM Agreement")
                                 .arg(QLatin1String(column)))
                         .toInt(),
                     count);
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Cust_TypeUser = 1")), count);
        QCOMPARE(f.count(QStringLiteral("People")), 1);
    }

    // The agreements a workbook brings take their plot's totals in the
    // import's own transaction, as a plot saved in the editor gives them:
    // area, perimeter, points and the number of plots; a total of 0 is not
    // written.
    void importedAgreementsTakeTheirPlotTotals()
    {
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("totals.xls"));
        QVariantList measured = sheetRow(QStringLiteral("П-1"), d(2008, 3, 5), {}, {}, {}, {},
                                         QStringLiteral("Петренко Іван Петрович"), {}, 1000, 0,
                                         QStringLiteral("3210100000:01:001:0001"), 25000, 12);
        measured[15] = 640;
        QVariantList bare = sheetRow(QStringLiteral("П-2"), d(2008, 3, 6), {}, {}, {}, {},
                                     QStringLiteral("Коваль Олег Іванович"), {}, 500, 0, {}, 0, 0);
        bare[15] = QVariant();
        QCOMPARE(ImportFiles::writeWorkbook(book, withHeader({measured, bare})), QString());
        Window w(f);
        DialogScript dialogs;
        importWorkbook(w, dialogs, book);
        QVERIFY(dialogs->finished());
        const auto totals = [&](const QString& number) {
            const QVariantList row = f.db->firstRow(
                QStringLiteral("SELECT Area, Perimeter, CountPoints, CountObjects FROM Agreement "
                               "WHERE Score_Num = ?"),
                {number});
            QStringList shown;
            for (const QVariant& value : row)
                shown.append(value.isNull() ? QStringLiteral("-")
                                            : QString::number(value.toDouble()));
            return shown.join(u' ');
        };
        QCOMPARE(totals(QStringLiteral("П-1")), QStringLiteral("25000 640 12 1"));
        QCOMPARE(totals(QStringLiteral("П-2")), QStringLiteral("- - - 1"));
        // The journal shows them as written.
        Dataset& list = *f.dm1->QbAgreement;
        QVERIFY(list.Locate(QStringLiteral("Score_Num"), QStringLiteral("П-1")));
        QCOMPARE(list.FieldByName(QStringLiteral("Area")).AsFloat(), 25000.0);
        QCOMPARE(list.FieldByName(QStringLiteral("CountPoints")).AsInteger(), 12);
    }

    // --- files written by another program ----------------------------------------

    // The same workbook saved by gnumeric as BIFF8 and as BIFF5 (its texts in
    // code page 1251), with a cover sheet first and the data sheet active:
    // invoice numbers and VAT made by formulas, dates only where the format
    // is a date format, numbers with exponents, a number too long for the
    // column, an error value, and numbers that the executor firm has, had
    // (deleted), or that another firm has.
    void workbooksFromAnotherWriter_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("BIFF8 by gnumeric") << QStringLiteral("agreements-biff8.xls");
        QTest::newRow("BIFF5 by gnumeric") << QStringLiteral("agreements-biff5.xls");
    }

    void workbooksFromAnotherWriter()
    {
        QFETCH(QString, file);
        JournalFixture f;
        const int executor = f.addFirm(QStringLiteral("Виконавець"));
        const int other = f.addFirm(QStringLiteral("Інший виконавець"));
        f.addAgreement(QStringLiteral("Ф-4"), other);
        f.addAgreement(QStringLiteral("Ф-5"), executor, 1);
        f.addAgreement(QStringLiteral("Ф-6"), executor);
        Window w(f);
        f.dm1->FilterRegFirm = executor;
        DialogScript dialogs;
        importWorkbook(w, dialogs, QStringLiteral(VORN_IMPORT_FIXTURES "/") + file);
        QVERIFY(dialogs->finished());
        QCOMPARE(numbers(f),
                 (QStringList{QStringLiteral("Ф-4"), QStringLiteral("Ф-5"), QStringLiteral("Ф-6"),
                              QStringLiteral("Ф-1"), QStringLiteral("Ф-2"), QStringLiteral("Ф-4"),
                              QStringLiteral("Ф-5")}));
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Reg_Firm = ?"), {executor}), 6);

        // The account: each skipped and refused row named, with the reason.
        const QString account = messages(dialogs).value(0);
        for (const QString& part :
             {QStringLiteral("Імпортовано: 4."), QStringLiteral("Пропущено (вже є в журналі): 2."),
              QStringLiteral("Відмовлено: 2."), QStringLiteral("рядок 8 (рахунок \"Ф-6\")"),
              QStringLiteral("рядок 9 (рахунок \"Ф-1\")"),
              QStringLiteral("рядок 4 (рахунок \"Ф-") + QString(30, QChar(0x0414)) +
                  QStringLiteral("\"): значення"),
              QStringLiteral("довше за 30 знаків"),
              QStringLiteral("рядок 5 (рахунок \"Ф-3\"): у стовпці 12 помилка #DIV/0!")})
            QVERIFY2(account.contains(part), qPrintable(part + QStringLiteral("\n") + account));
        for (const char* family : {"Довгий Номер Іванович", "Помилка Формули Іванович",
                                   "Обкладинка Не Договір", "Повтор Рядка Іванович"})
            QCOMPARE(
                f.count(QStringLiteral("People WHERE Family = ?"), {QString::fromUtf8(family)}), 0);

        // Formula values, a date by its format, fractions formatted "0.0000" as numbers.
        const int first = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE "
                                                 "Score_Num = ? AND Cust_Name IS NOT NULL"),
                                  {QStringLiteral("Ф-1")})
                              .toInt();
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", first).toString(),
                 QStringLiteral("Петренко Іван Петрович"));
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", first).toDate(),
                 d(2008, 3, 5));
        QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", first).toDouble(), 1200.5);
        QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", first).toDouble(), 240.1);
        const auto plot = [&](const char* column, int agreement) {
            return f.value(QStringLiteral("SELECT %1 FROM AgrObject WHERE ID_Agreement = ?")
                               .arg(QString::fromLatin1(column)),
                           {agreement});
        };
        QCOMPARE(plot("Area", first).toDouble(), 0.2534);
        QCOMPARE(plot("Perimeter", first).toDouble(), 1.0119);
        QCOMPARE(plot("PointsCount", first).toInt(), 4);
        // The agreement holds its plot's totals.
        QCOMPARE(field(f, "Agreement", "Area", "ID_Agreement", first).toDouble(), 0.2534);
        QCOMPARE(field(f, "Agreement", "Perimeter", "ID_Agreement", first).toDouble(), 1.0119);
        QCOMPARE(field(f, "Agreement", "CountPoints", "ID_Agreement", first).toInt(), 4);
        QCOMPARE(field(f, "Agreement", "CountObjects", "ID_Agreement", first).toInt(), 1);
        QCOMPARE(plot("IKN", first).toString(), QStringLiteral("3210100000:01:001:0001"));

        // A date made by a formula; numbers with exponents in full.
        const int second = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE "
                                                  "Score_Num = ? AND Cust_Name IS NOT NULL"),
                                   {QStringLiteral("Ф-2")})
                               .toInt();
        QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", second).toDate(),
                 d(2008, 3, 6));
        QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", second).toDouble(), 1.5e15);
        // 0,00005 read in full is an amount below half a kopeck: stored as 0.
        QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", second).toDouble(), 0.0);
        QCOMPARE(plot("Perimeter", second).toDouble(), 0.5);
    }

    void cellTexts()
    {
        const QChar comma(u',');
        QCOMPARE(XlsText::plainNumber(1.5e15, comma), QStringLiteral("1500000000000000"));
        QCOMPARE(XlsText::plainNumber(5e-5, comma), QStringLiteral("0,00005"));
        QCOMPARE(XlsText::plainNumber(0.2534, comma), QStringLiteral("0,2534"));
        QCOMPARE(XlsText::plainNumber(-12, comma), QStringLiteral("-12"));
        const struct
        {
            int index;
            const char* format;
            bool date;
        } formats[] = {{164, "0.0000", false},
                       {164, "dd.mm.yyyy", true},
                       {14, "", true},
                       {2, "", false},
                       {164, "[Red]0.00", false},
                       {164, "\"d\"0", false},
                       {164, "[h]:mm", true},
                       {164, "0.00E+00", false},
                       {164, "General", false},
                       {164, "[$-422]d mmmm yyyy", true},
                       {164, "#,##0\\ \"грн\"", false},
                       {164, "hh:mm:ss", true}};
        for (const auto& format : formats)
            QVERIFY2(XlsText::isDateFormat(format.index, QString::fromUtf8(format.format)) ==
                         format.date,
                     format.format);
    }

    // Files the workbook import cannot read are refused in words, nothing written.
    void workbookOpenErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QFile biff8(QStringLiteral(VORN_IMPORT_FIXTURES "/agreements-biff8.xls"));
        QFile xlsx(QStringLiteral(VORN_IMPORT_FIXTURES "/agreements.xlsx"));
        QVERIFY(biff8.open(QIODevice::ReadOnly) && xlsx.open(QIODevice::ReadOnly));
        const QByteArray book = biff8.readAll();
        QTest::newRow("xlsx") << xlsx.readAll()
                              << QStringLiteral("(.xlsx); такі книги не читаються");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("порожній");
        QTest::newRow("text") << QByteArray("Рахунок;Дата\nФ-1;05.03.2008\n")
                              << QStringLiteral("не є книгою Excel 97–2003 (.xls)");
        QTest::newRow("truncated")
            << book.left(book.size() / 2) << QStringLiteral("пошкоджено або обрізано");
    }

    void workbookOpenErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        JournalFixture f;
        TestSupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("book.xls"));
        QVERIFY(writeBytes(path, bytes));
        Window w(f);
        DialogScript dialogs;
        importWorkbook(w, dialogs, path);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY2(messages(dialogs).first().contains(message),
                 qPrintable(messages(dialogs).first()));
        QVERIFY2(!messages(dialogs).first().contains(QStringLiteral("(код")),
                 qPrintable(messages(dialogs).first()));
        QCOMPARE(numbers(f), QStringList());
    }

    // The server breaks an import off in the middle (a second connection
    // holds the firm table locked, so the first firm the file brings waits):
    // its statement cancelled or its session ended once, the batch in hand
    // goes back and is written again, and every row is imported; timed out
    // every time, the run stops and says in words how far it came. Either
    // way no row is refused with the server's own message and nothing half
    // written remains.
    void importBrokenOffByTheServer_data()
    {
        QTest::addColumn<bool>("workbook");
        QTest::addColumn<int>("breakOff");
        QTest::newRow("workbook, statement cancelled once")
            << true << int(TableLock::BreakOff::Cancel);
        QTest::newRow("workbook, session ended once")
            << true << int(TableLock::BreakOff::Terminate);
        QTest::newRow("workbook, statement timed out each time")
            << true << int(TableLock::BreakOff::None);
        QTest::newRow("cost file, statement cancelled once")
            << false << int(TableLock::BreakOff::Cancel);
        QTest::newRow("cost file, session ended once")
            << false << int(TableLock::BreakOff::Terminate);
    }
    void importBrokenOffByTheServer()
    {
        QFETCH(bool, workbook);
        QFETCH(int, breakOff);
        if (TestSupport::currentEngine() != Engine::PostgreSQL)
            QSKIP("an embedded catalogue has no server to break a statement off");
        const auto brokenBy = TableLock::BreakOff(breakOff);
        JournalFixture f;
        TestSupport::TempFolder folder;
        QStringList fileNumbers;
        QString path;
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
            path = folder.file(QStringLiteral("rows.xls"));
            QCOMPARE(ImportFiles::writeWorkbook(path, withHeader(rows)), QString());
        } else {
            // Three estimates of persons come before the file's first firm.
            QStringList persons;
            for (int i = 1; i <= 3; ++i) {
                fileNumbers.append(QStringLiteral("Е-%1").arg(i));
                persons +=
                    costHeader(fileNumbers.last(),
                               {QStringLiteral("<CUST_NAME>Особа Номер %1</CUST_NAME>").arg(i),
                                QStringLiteral("</COST>")});
            }
            fileNumbers << QStringLiteral("К-15") << QStringLiteral("К-16");
            QStringList lines = twoEstimates();
            for (qsizetype i = persons.size() - 1; i >= 0; --i)
                lines.insert(2, persons.at(i));
            path = folder.file(QStringLiteral("brask.xml"));
            QVERIFY(ImportFiles::writeText1251(path, lines));
        }
        Window w(f, !workbook);
        w.allFirms();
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
            QVERIFY2(
                account.startsWith(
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
    void sameWorkbookOnTwoWorkstations()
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
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {QStringLiteral("Ф-1")}),
                 1);
        QCOMPARE(
            f.count(QStringLiteral("People WHERE Taxcode = ?"), {QStringLiteral("1234567890")}), 1);
        QVERIFY(messages(dialogs).value(0).contains(QStringLiteral("рядок 2 (рахунок \"Ф-1\")")));
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {QStringLiteral("Ф-2")}),
                 1);
    }

    // Tables in the DOS code page 866 (which has no Ukrainian letters, so
    // the customer is Russian here) read by the code page their header names.
    void legacyCodePage866()
    {
        JournalFixture f;
        QList<LegacyTable> tables = legacyFolderTables();
        for (LegacyTable& t : tables)
            if (QLatin1String(t.file) == QLatin1String("People.DB")) {
                t.rows[3][1] = QStringLiteral("Ёлкина");
                t.rows[3][2] = QStringLiteral("Мария");
                t.rows[3][3] = QStringLiteral("Степановна");
            }
        TestSupport::TempFolder folder;
        const QString agreements =
            writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables, 866);
        Window w(f);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement",
                       agreementOf(f, QStringLiteral("101")))
                     .toString(),
                 QStringLiteral("Ёлкина Мария Степановна"));
    }

    // Empty integers and numbers of the legacy tables are Null, not the
    // library's -2^31; two agreements without an invoice number are two.
    void legacyEmptyNumbers()
    {
        JournalFixture f;
        QList<LegacyTable> tables = legacyFolderTables();
        for (int row : {0, 1})
            for (int column : {1, 5, 15, 25,
                               29}) // Score_num, Agreement_num, Termin, Akt_Number, Application_Num
                tables[0].rows[row][column] = null();
        tables[0].rows[0][12] = null(); // Sum_Full
        TestSupport::TempFolder folder;
        const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
        Window w(f);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(numbers(f).size(), 3);
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Termin IS NULL")), 2);
        QCOMPARE(f.count(QStringLiteral("Agreement WHERE Sum_Full IS NULL")), 1);
        for (const char* column : {"Score_Num", "Agreement_Num", "Akt_Num", "Application_Num"})
            QCOMPARE(
                f.count(
                    QStringLiteral("Agreement WHERE %1 LIKE ?").arg(QString::fromLatin1(column)),
                    {QStringLiteral("%2147483648%")}),
                0);
    }

    // Look-ups in a legacy table (by key once per agreement) find what a
    // comparison of every row finds: numbers as numbers whatever their type,
    // texts without regard to case, every equal row in file order.
    void legacyTableLookUps_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("wanted");
        QTest::addColumn<QList<int>>("rows");
        const auto row = [](const char* name, const char* field, const QVariant& wanted,
                            const QList<int>& rows) {
            QTest::newRow(name) << QString::fromLatin1(field) << wanted << rows;
        };
        row("integer key", "Key", 5, {0, 2, 4});
        row("key as a double", "Key", 5.0, {0, 2, 4});
        row("key as a 64-bit integer", "Key", qlonglong(7), {1});
        row("key as text", "Key", QStringLiteral("5"), {0, 2, 4});
        row("absent key", "Key", 6, {});
        row("empty key matches nothing", "Key", QVariant(), {});
        row("text, any case", "Code", QStringLiteral("abc"), {0, 1});
        row("number against a text field", "Code", 5, {2});
        row("fraction", "Amount", 1.5, {0, 4});
        row("zero", "Amount", 0, {1});
        row("date", "Day", QDate(2008, 1, 2), {0, 2});
        row("no such field", "Nothing", 5, {});
    }

    void legacyTableLookUps()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, wanted);
        QFETCH(QList<int>, rows);
        TestSupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("Lookups.DB"));
        const QDate day(2008, 1, 2);
        QVERIFY(ImportFiles::writeParadox(
            path, {{"Key", 'I'}, {"Code", 'A', 10}, {"Amount", 'N'}, {"Day", 'D'}},
            {{5, QStringLiteral("abc"), 1.5, day},
             {7, QStringLiteral("ABC"), 0.0, null()},
             {5, QStringLiteral("5"), 2.5, day},
             {null(), null(), null(), null()},
             {5, QStringLiteral("x"), 1.5, QDate(2009, 3, 4)}}));
        const ParadoxTable table = ParadoxTable::read(path);
        // Twice: the second look-up goes by what the first one built.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(table.rowsWhere(field, wanted), rows);
            QCOMPARE(table.find(field, wanted), rows.isEmpty() ? -1 : rows.first());
        }
    }

    // A damaged or foreign table is refused by name before anything is written.
    void legacyDamagedTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated agreements")
            << QStringLiteral("Agreements.DB") << QStringLiteral("truncate")
            << QStringLiteral("файл обрізано");
        QTest::newRow("truncated plots")
            << QStringLiteral("OBJECTS.DB") << QStringLiteral("truncate")
            << QStringLiteral("файл обрізано");
        QTest::newRow("block chain in a loop")
            << QStringLiteral("OBJECTS.DB") << QStringLiteral("loop")
            << QStringLiteral("ланцюжок блоків пошкоджено");
        QTest::newRow("record count past the blocks")
            << QStringLiteral("OBJECTS.DB") << QStringLiteral("records")
            << QStringLiteral("записів");
        QTest::newRow("200 fields") << QStringLiteral("Agreements.DB") << QStringLiteral("fields")
                                    << QStringLiteral("пошкоджено");
        QTest::newRow("another table under the name")
            << QStringLiteral("OBJECTS.DB") << QStringLiteral("people")
            << QStringLiteral("немає поля \"ID_Agreements\"");
    }

    void legacyDamagedTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        JournalFixture f;
        TestSupport::TempFolder folder;
        // Enough plots for several blocks.
        QList<LegacyTable> tables = legacyFolderTables();
        for (LegacyTable& t : tables)
            if (QLatin1String(t.file) == QLatin1String("Objects.Db"))
                for (int i = 0; i < 40; ++i) {
                    QVariantList plot = t.rows.value(0);
                    plot[0] = 100 + i;
                    t.rows.append(plot);
                }
        const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
        const QString path =
            QFileInfo(agreements)
                .dir()
                .filePath(table == QLatin1String("Agreements.DB") ? table : table.toUpper());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const int headerSize = uchar(bytes[2]) | (uchar(bytes[3]) << 8);
        const int blockSize = uchar(bytes[5]) * 0x400;
        if (damage == QLatin1String("truncate")) {
            bytes.chop(blockSize / 2);
        } else if (damage == QLatin1String("loop")) {
            // The first block's "next" names the first block again.
            bytes[headerSize] = bytes[0x0E];
            bytes[headerSize + 1] = bytes[0x0F];
        } else if (damage == QLatin1String("records")) {
            bytes[0x06] = char(uchar(bytes[0x06]) + 1);
        } else if (damage == QLatin1String("fields")) {
            bytes[0x21] = char(200);
            bytes[0x22] = 0;
        } else if (damage == QLatin1String("people")) {
            QFile people(QFileInfo(agreements).dir().filePath(QStringLiteral("PEOPLE.DB")));
            QVERIFY(people.open(QIODevice::ReadOnly));
            bytes = people.readAll();
        }
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();
        Window w(f);
        DialogScript dialogs;
        dialogs->openFile(agreements).answer(mrOk);
        run(w->VORN11);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY2(messages(dialogs).first().contains(message),
                 qPrintable(messages(dialogs).first()));
        QVERIFY2(messages(dialogs).first().contains(QFileInfo(path).fileName()),
                 qPrintable(messages(dialogs).first()));
        QCOMPARE(numbers(f), QStringList());
        QCOMPARE(f.count(QStringLiteral("People")), 0);
        QCOMPARE(f.count(QStringLiteral("Firm")), 0);
    }

    // The same estimate in every encoding and with every line end the file
    // may have; a parameter's date-time as the exchange file writes it.
    void costFileForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QStringList lines = costHeader(
            QStringLiteral("Ж-1"), {QStringLiteral("<CUST_NAME>Ґудзик Євген Іванович</CUST_NAME>"),
                                    QStringLiteral("<CREATED>05.03.2008 14:30:00</CREATED>"),
                                    QStringLiteral("<COSTFIELDS>"),
                                    QStringLiteral("</COSTFIELDS>"),
                                    QStringLiteral("<COSTSRVS>"),
                                    QStringLiteral("<COSTSRV>"),
                                    QStringLiteral("<NAME>Збірник</NAME>"),
                                    QStringLiteral("<COSTLNKS>"),
                                    QStringLiteral("<COSTLNK>"),
                                    QStringLiteral("<NAME>Розділ</NAME>"),
                                    QStringLiteral("<COSTPARAMS>"),
                                    QStringLiteral("<COSTPARAM>"),
                                    QStringLiteral("<NAME>Площа</NAME>"),
                                    QStringLiteral("<CREATED>05.03.2008 14:30:00</CREATED>"),
                                    QStringLiteral("</COSTPARAM>"),
                                    QStringLiteral("</COSTPARAMS>"),
                                    QStringLiteral("</COSTLNK>"),
                                    QStringLiteral("</COSTLNKS>"),
                                    QStringLiteral("</COSTSRV>"),
                                    QStringLiteral("</COSTSRVS>"),
                                    QStringLiteral("</COST>")});
        const QString text = lines.join(QStringLiteral("\r\n"));
        QStringEncoder cp1251("windows-1251");
        QTest::newRow("Windows-1251, CR LF") << QByteArray(cp1251.encode(text));
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("CR") << QByteArray(cp1251.encode(lines.join(u'\r')));
        QTest::newRow("LF") << lines.join(u'\n').toUtf8();
    }

    void costFileForms()
    {
        QFETCH(QByteArray, bytes);
        JournalFixture f;
        Window w(f, true);
        DialogScript dialogs;
        importCostBytes(w, dialogs, bytes);
        QVERIFY2(messages(dialogs).value(0).contains(QStringLiteral("Відмовлено: 0.")),
                 qPrintable(messages(dialogs).value(0)));
        QCOMPARE(numbers(f), QStringList{QStringLiteral("Ж-1")});
        const int agreement = agreementOf(f, QStringLiteral("Ж-1"));
        QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", agreement).toString(),
                 QStringLiteral("Ґудзик Євген Іванович"));
        QCOMPARE(field(f, "Agreement", "Created", "ID_Agreement", agreement).toDateTime(),
                 QDateTime(d(2008, 3, 5), QTime(14, 30)));
        QCOMPARE(f.value(QStringLiteral("SELECT Created FROM CostParam")).toDateTime(),
                 QDateTime(d(2008, 3, 5), QTime(14, 30)));
        QCOMPARE(f.value(QStringLiteral("SELECT Name FROM CostLnk")).toString(),
                 QStringLiteral("Розділ"));
    }

    // A file that holds no estimate says so and writes nothing.
    void costFileWithoutEstimates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\x02\xFF\xFEgarbage\x00\x10", 14);
        QTest::newRow("no <COST>")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<COSTS>\r\n</COSTS>\r\n");
    }

    void costFileWithoutEstimates()
    {
        QFETCH(QByteArray, bytes);
        JournalFixture f;
        Window w(f, true);
        DialogScript dialogs;
        importCostBytes(w, dialogs, bytes);
        QCOMPARE(messages(dialogs).size(), 1);
        QVERIFY2(messages(dialogs).first().contains(QStringLiteral("не містить жодного кошторису")),
                 qPrintable(messages(dialogs).first()));
        QCOMPARE(numbers(f), QStringList());
    }
};

VORN_DB_TEST_MAIN(TestImports)
#include "tst_imports.moc"
