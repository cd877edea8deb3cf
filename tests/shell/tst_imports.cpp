#include "tst_imports.h"

#include "HandMadeWorkbook.h"

#include <QLineEdit>

#include <cstring>
#include <functional>
#include <numeric>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Calls `seen` before each paint of a widget while it lives.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, std::function<void()> seen) : m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

// The workbook of two sheets with its second (active) sheet's place in the
// sheet directory set to `offset`. The directory's BOUNDSHEET records are
// found in the file's bytes: a small file holds its stream in one piece.
QByteArray withActiveSheetAt(QByteArray book, quint32 offset)
{
    const QByteArray boundSheet("\x85\x00", 2);
    const auto sizeAt = [&book](qsizetype at) {
        return quint8(book[at + 2]) | (quint8(book[at + 3]) << 8);
    };
    for (qsizetype at = book.indexOf(boundSheet); at >= 0 && at + 8 <= book.size();
         at = book.indexOf(boundSheet, at + 1)) {
        const qsizetype second = at + 4 + sizeAt(at);
        if (sizeAt(at) < 8 || second + 8 > book.size() || book.mid(second, 2) != boundSheet)
            continue;
        for (int i = 0; i < 4; ++i)
            book[second + 4 + i] = char((offset >> (8 * i)) & 0xFF);
        return book;
    }
    return {};
}

// Every cell of the sheet, row by row, with its place.
QString sheetCells(const XlsSheet& sheet)
{
    QString cells;
    for (int row = 1; row <= sheet.rowCount(); ++row)
        for (int column = 1; column <= sheet.columnCount(); ++column)
            if (const XlsSheet::Cell* cell = sheet.cell(row, column))
                cells += QStringLiteral("%1:%2 %3\n").arg(row).arg(column).arg(cell->text);
    return cells;
}

} // namespace

// Imports a workbook through the menu command; the run's account (or
// the message of a file that cannot be read) is acknowledged.
void TestImports::importWorkbook(Window& w, DialogScript& dialogs, const QString& path)
{
    dialogs->openFile(path).answer(mrOk);
    run(w->MSExcel1);
}

// Imports another cost program's file of these bytes through the menu
// command; the account (or the message) is acknowledged.
void TestImports::importCostBytes(Window& w, DialogScript& dialogs, const QByteArray& bytes)
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("brask.xml"));
    QVERIFY(writeBytes(path, bytes));
    dialogs->openFile(path).answer(mrOk);
    run(w->VORN12);
}

void TestImports::importEachCut(const QByteArray& whole, const QString& file,
                                const std::function<void(const QByteArray&, DialogScript&)>& import,
                                const std::function<void(qsizetype, const QString&)>& check)
{
    HangGuard guard(kHangBusy, kHangWait);
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        const QString where = QStringLiteral("%1 cut at byte %2").arg(file, QString::number(cut));
        guard.start(QStringLiteral("the import of ") + where);
        DialogScript dialogs;
        StepBound bound(kStepBound);
        import(whole.left(cut), dialogs);
        QVERIFY2(!bound.overran(), qPrintable(where));
        const QStringList shown = messages(dialogs);
        QVERIFY2(shown.size() == 1, qPrintable(where + QStringLiteral(": ") + shown.join(u'\n')));
        check(cut, shown.first());
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << where;
            return;
        }
    }
}

QStringList TestImports::numbers(JournalFixture& f)
{
    QStringList list;
    QSqlQuery q =
        f.db->query(QStringLiteral("SELECT Score_Num FROM Agreement ORDER BY ID_Agreement"));
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

int TestImports::agreementOf(JournalFixture& f, const QString& number)
{
    return f
        .value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE Score_Num = ?"), {number})
        .toInt();
}

QVariant TestImports::field(JournalFixture& f, const QString& table, const QString& column,
                            const QString& key, int id)
{
    return f.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id});
}

void TestImports::initTestCase()
{
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty());
}

void TestImports::importMenuFollowsTheRight()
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
void TestImports::workbookRows()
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
        sheetRow(QStringLiteral("А-14"), QStringLiteral("07.03.2008 09:00:00"),
                 QStringLiteral("ПП Межа"), QStringLiteral("87654321"), {}, {}, {}, {}, 500, 0, {},
                 0, 4),
        sheetRow(QStringLiteral("а-12"), d(2008, 3, 8), {}, {}, {}, {},
                 QStringLiteral("Інший Клієнт Іванович"), {}, 1, 1, {}, 1, 1),
        sheetRow(QStringLiteral("А-15"), QDateTime(d(2008, 3, 8), QTime(14, 30)), {}, {}, {}, {},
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
    QCOMPARE(field(f, "Agreement", "Agreement_Date", "ID_Agreement", a12).toDate(), d(2008, 3, 5));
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
    QCOMPARE(
        f.value(QStringLiteral("SELECT PointsCount FROM AgrObject WHERE ID_Agreement = ?"), {a12})
            .toInt(),
        5);
    QCOMPARE(
        f.value(QStringLiteral("SELECT Perimeter FROM AgrObject WHERE ID_Agreement = ?"), {a12})
            .toDouble(),
        210.5);
    QCOMPARE(f.value(QStringLiteral("SELECT Summ FROM AgrObject WHERE ID_Agreement = ?"), {a12})
                 .toDouble(),
             1200.5);
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_TypeOwner FROM AgrUser WHERE ID_Agreement = ?"), {a12})
            .toInt(),
        1);
    QCOMPARE(f.value(QStringLiteral("SELECT NameUser FROM AgrUser WHERE ID_Agreement = ?"), {a12})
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
    QCOMPARE(field(f, "Firm", "ID_Code", "ID_Firm", firm).toString(), QStringLiteral("12345678"));
    QCOMPARE(field(f, "Firm", "ID_Taxpdv", "ID_Firm", firm).toString(),
             QStringLiteral("123456789012"));
    const int representative = field(f, "Agreement", "Cust_People", "ID_Agreement", a13).toInt();
    QCOMPARE(field(f, "People", "Family", "ID_People", representative).toString(),
             QStringLiteral("Коваль Олег Іванович"));
    QCOMPARE(f.value(QStringLiteral("SELECT T.Name FROM Working W, TypeWorking T WHERE W.ID_Firm = "
                                    "? AND W.ID_People = ? AND T.ID_TypeWorking = "
                                    "W.ID_TypeWorking"),
                     {firm, representative})
                 .toString(),
             QStringLiteral("директор"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT ID_TypeOwner FROM AgrUser WHERE ID_Agreement = ?"), {a13})
            .toInt(),
        4);

    // The firm without a person: no representative, no staff row.
    const int a14 = agreementOf(f, QStringLiteral("А-14"));
    const int firm14 = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a14).toInt();
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ?"), {firm14}), 0);
    QCOMPARE(field(f, "Agreement", "Cust_People", "ID_Agreement", a14).toInt(), 0);

    // Loose numbers give 0; a date with a time of day, as text or as a
    // date-time cell, is that date.
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", a14).toDate(), d(2008, 3, 7));
    const int a15 = agreementOf(f, QStringLiteral("А-15"));
    QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", a15).toDouble(), 0.0);
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", a15).toDate(), d(2008, 3, 8));
    QCOMPARE(field(f, "Agreement", "Agreement_Date", "ID_Agreement", a15).toDate(), d(2008, 3, 8));

    // The same workbook again adds nothing, also while the list shows none of its rows.
    w.list().setFilter(QStringLiteral("Score_Num = 'none'"));
    w.list().setFiltered(true);
    importWorkbook(w, dialogs, book);
    QCOMPARE(numbers(f).size(), 4);
    QCOMPARE(f.count(QStringLiteral("People")), 3);
}

// The rows end at the first whose invoice number is empty (blanks only):
// nothing below it is imported, and when rows below hold data the account
// says that they were not read, naming the row the import ended on.
void TestImports::workbookEndsAtTheFirstRowWithoutANumber_data()
{
    QTest::addColumn<int>("blankRow"); // the row of the file without a number
    QTest::addColumn<int>("rows");     // rows of agreements, the blank one among them
    QTest::addColumn<QString>("note"); // empty: none
    QTest::newRow("the second row, one below")
        << 2 << 2
        << QStringLiteral("рядок 2: у стовпці 1 немає номера рахунку, тож імпорт закінчено на "
                          "цьому рядку; рядки нижче не імпортовано, хоч у них є дані (рядків: 1, "
                          "останній — рядок 3)");
    QTest::newRow("a row in the middle, two below")
        << 4 << 5
        << QStringLiteral("рядок 4: у стовпці 1 немає номера рахунку, тож імпорт закінчено на "
                          "цьому рядку; рядки нижче не імпортовано, хоч у них є дані (рядків: 2, "
                          "останній — рядок 6)");
    QTest::newRow("the last row") << 4 << 3 << QString();
}

void TestImports::workbookEndsAtTheFirstRowWithoutANumber()
{
    QFETCH(int, blankRow);
    QFETCH(int, rows);
    QFETCH(QString, note);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("gap.xls"));
    QList<QVariantList> sheet;
    QStringList imported;
    for (int row = 2; row <= rows + 1; ++row) {
        const QString number = QStringLiteral("Б-%1").arg(row);
        if (row < blankRow)
            imported.append(number);
        sheet.append(row == blankRow ? QVariantList{QStringLiteral("  "), QStringLiteral("x")}
                                     : sheetRow(number, d(2008, 1, 1), {}, {}, {}, {},
                                                QStringLiteral("Клієнт"), {}, 1, 0, {}, 1, 1));
    }
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(sheet)), QString());
    Window w(f);
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    QCOMPARE(numbers(f), imported);
    QVERIFY(!Greed().isVisible());
    QString account = QStringLiteral("Імпорт завершено.\nІмпортовано: %1.\nПропущено (вже є в "
                                     "журналі): 0.\nВідмовлено: 0.")
                          .arg(imported.size());
    if (!note.isEmpty())
        account += QStringLiteral("\n\nЗауваження (1):\n") + note;
    QCOMPARE(messages(dialogs).value(0), account);
}

void TestImports::failingRowLeavesNothing_data()
{
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused by the program") << false << QStringLiteral("запис відхилено");
    QTest::newRow("refused by the server")
        << true << QStringLiteral("сервер бази даних не прийняв запис\nВідповідь сервера: ");
}

// A row that fails keeps nothing of itself and is refused with its
// reason in the run's account, in words (a server's message only as a line
// of detail below them); the rows around it are imported whole.
void TestImports::failingRowLeavesNothing()
{
    QFETCH(bool, byServer);
    QFETCH(QString, reason);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("failing.xls"));
    QCOMPARE(
        ImportFiles::writeWorkbook(
            book, withHeader({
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
    if (!byServer) {
        f.dm1->TbAgrUser->BeforePost = [](Dataset& d) {
            if (d.FieldByName(QStringLiteral("NameUser")).AsString() ==
                QStringLiteral("ТОВ Невдача"))
                throw DbError(QStringLiteral("запис відхилено"));
        };
    } else if (f.params.engine == Engine::SQLite) {
        f.db->exec(QStringLiteral(
            "CREATE TRIGGER refuse_holder BEFORE INSERT ON AgrUser WHEN NEW.NameUser = "
            "'ТОВ Невдача' BEGIN SELECT RAISE(ABORT, 'holder refused'); END"));
    } else {
        f.db->exec(QStringLiteral("ALTER TABLE AgrUser ADD CONSTRAINT refuse_holder CHECK "
                                  "(NameUser <> 'ТОВ Невдача')"));
    }
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    QCOMPARE(messages(dialogs).size(), 1);
    QVERIFY2(
        messages(dialogs).first().contains(QStringLiteral("рядок 3 (рахунок \"В-2\"): ") + reason),
        qPrintable(messages(dialogs).first()));
    QVERIFY(messages(dialogs).first().contains(QStringLiteral("Відмовлено: 1.")));
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("В-1"), QStringLiteral("В-3")}));
    QCOMPARE(f.count(QStringLiteral("Firm WHERE Name_Who = ?"), {QStringLiteral("ТОВ Невдача")}),
             0);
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

// One row of a batch of forty is refused: before it wrote anything (its
// number is longer than the column) or after its agreement, person and plot
// were written (its right holder is refused). It is named, nothing of it
// stays, and every other row is written once, with registration numbers
// and barcodes that follow one another without a gap or a repeat.
void TestImports::refusedRowInABatch_data()
{
    QTest::addColumn<int>("refusedRow");
    QTest::addColumn<bool>("afterWriting");
    for (int row : {1, 20, 40}) {
        QTest::addRow("row %d, before writing", row) << row << false;
        QTest::addRow("row %d, after writing", row) << row << true;
    }
}

void TestImports::refusedRowInABatch()
{
    QFETCH(int, refusedRow);
    QFETCH(bool, afterWriting);
    constexpr int kRows = 40;
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("batch.xls"));
    const QString longNumber(40, QLatin1Char('9'));
    QList<QVariantList> rows;
    QStringList written;
    for (int i = 1; i <= kRows; ++i) {
        const bool refused = i == refusedRow;
        const QString number =
            refused && !afterWriting ? longNumber : QStringLiteral("Р-%1").arg(i);
        if (!refused)
            written.append(number);
        rows.append(sheetRow(number, d(2008, 1, 1).addDays(i), {}, {}, {}, {},
                             QStringLiteral("Клієнт%1 Петрович").arg(i), {}, 10 * i, 0, {}, i, 4));
    }
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
    Window w(f);
    const QString refusedPerson = QStringLiteral("Клієнт%1 Петрович").arg(refusedRow);
    if (afterWriting)
        f.dm1->TbAgrUser->BeforePost = [refusedPerson](Dataset& d) {
            if (d.FieldByName(QStringLiteral("NameUser")).AsString() == refusedPerson)
                throw DbError(QStringLiteral("запис відхилено"));
        };
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    const QString account = messages(dialogs).value(0);
    const QString named = afterWriting
                              ? QStringLiteral("рядок %1 (рахунок \"Р-%2\"): запис відхилено")
                                    .arg(refusedRow + 1)
                                    .arg(refusedRow)
                              : QStringLiteral("рядок %1 (рахунок \"%2\"): значення")
                                    .arg(refusedRow + 1)
                                    .arg(longNumber);
    QVERIFY2(
        account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(kRows - 1)),
        qPrintable(account));
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: 1.")), qPrintable(account));
    QVERIFY2(account.contains(named), qPrintable(account));
    QCOMPARE(numbers(f), written);
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {refusedPerson}), 0);
    QCOMPARE(f.count(QStringLiteral("People")), kRows - 1);
    QCOMPARE(f.count(QStringLiteral("AgrObject")), kRows - 1);
    QCOMPARE(f.count(QStringLiteral("AgrUser")), kRows - 1);
    QCOMPARE(
        f.count(QStringLiteral("EventEdit WHERE TableName = ?"), {QStringLiteral("agreement")}),
        kRows - 1);
    QList<int> registration;
    QSet<QString> barcodes;
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Number, Barcode FROM Agreement"));
    while (q.next()) {
        registration.append(q.value(0).toInt());
        barcodes.insert(q.value(1).toString());
    }
    std::sort(registration.begin(), registration.end());
    QList<int> expected(kRows - 1);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(registration, expected);
    QCOMPARE(barcodes.size(), kRows - 1);
    // The lists hold what the database holds: nothing of the refused row.
    QVERIFY(!f.dm1->QbPeople->Locate(QStringLiteral("Family"), refusedPerson));
    QCOMPARE(f.dm1->QbAgreement->State(), DatasetState::Browse);
}

void TestImports::impossibleDateRefusesTheRow()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("date.xls"));
    QCOMPARE(ImportFiles::writeWorkbook(
                 book, withHeader({
                           sheetRow(QStringLiteral("Г-1"), d(2008, 1, 1), {}, {}, {}, {},
                                    QStringLiteral("Клієнт Один"), {}, 10, 0, {}, 1, 1),
                           sheetRow(QStringLiteral("Г-2"), QStringLiteral("31.02.2008"), {}, {}, {},
                                    {}, QStringLiteral("Клієнт Два"), {}, 10, 0, {}, 1, 1),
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

void TestImports::stoppedWorkbookImport()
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
    // The account says the user stopped it, and where.
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("рядок 3 (рахунок \"Д-2\")"), 2),
             qPrintable(messages(dialogs).value(0)));
}

// Esc pressed as the last unit of the file is written stops nothing: the
// run ends as a whole one, and its account says so. A file with something
// still to read after that unit (text after the last estimate) is stopped.
void TestImports::stopAskedForAfterTheLastUnit_data()
{
    QTest::addColumn<QString>("import");
    QTest::addColumn<QStringList>("after"); // lines after the file's last unit
    QTest::newRow("workbook") << QStringLiteral("workbook") << QStringList();
    QTest::newRow("previous version") << QStringLiteral("legacy") << QStringList();
    QTest::newRow("cost file") << QStringLiteral("cost") << QStringList();
    QTest::newRow("cost file, text after the estimates")
        << QStringLiteral("cost") << QStringList{QStringLiteral("кінець")};
}

void TestImports::stopAskedForAfterTheLastUnit()
{
    QFETCH(QString, import);
    QFETCH(QStringList, after);
    JournalFixture f;
    TestSupport::TempFolder folder;
    Window w(f, import == u"cost");
    DialogScript dialogs;
    int units = 0;
    QString file, lastUnit;
    QAction* command = nullptr;
    if (import == u"workbook") {
        units = 3;
        QList<QVariantList> rows;
        for (int i = 1; i <= units; ++i)
            rows.append(sheetRow(QStringLiteral("Ж-%1").arg(i), d(2008, 1, i), {}, {}, {}, {},
                                 QStringLiteral("Клієнт %1").arg(i), {}, i, 0, {}, 1, 1));
        file = folder.file(QStringLiteral("book.xls"));
        QCOMPARE(ImportFiles::writeWorkbook(file, withHeader(rows)), QString());
        command = w->MSExcel1;
    } else if (import == u"legacy") {
        units = 4;
        file = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderOf(units));
        command = w->VORN11;
    } else {
        units = 2;
        file = folder.file(QStringLiteral("brask.xml"));
        QVERIFY(ImportFiles::writeText1251(file, twoEstimates() + after));
        command = w->VORN12;
        lastUnit = QStringLiteral("кошторис 2 (рахунок \"К-16\")");
    }
    // Esc as the progress moves past the last unit: each unit moves it once.
    int moves = 0, position = -1;
    OnProgress stop(
        [&](int value) {
            if (value != std::exchange(position, value))
                ++moves;
            return moves >= units;
        },
        [](TGreed& greed) {
            if (greed.isVisible())
                greed.aExit->trigger();
        });
    dialogs->openFile(file).answer(mrOk);
    run(command);
    const QString account = messages(dialogs).value(0);
    QCOMPARE(f.count(QStringLiteral("Agreement")), units);
    if (after.isEmpty())
        QVERIFY2(
            account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(units)),
            qPrintable(account));
    else
        QVERIFY2(stoppedByUserAfter(account, lastUnit, units), qPrintable(account));
}

// A run of another form (the estimate page's exchange import) opens the
// progress window before it knows its measure, then tells it with every
// step: the bar runs over the whole run and is full only at its end.
void TestImports::progressOfARunFromAnotherForm()
{
    JournalFixture f;
    Window w(f);
    MainRoutines& main = *w.main;
    QList<int> shown;
    main.ShowProgress(0, 1);
    for (int done = 0; done <= 40; done += 10) {
        QVERIFY(main.ShowProgress(done, 40));
        shown.append(Greed().PBar->value());
    }
    QCOMPARE(Greed().PBar->maximum(), 40);
    QCOMPARE(shown, (QList<int>{0, 10, 20, 30, 40}));
    main.CloseProgress();
    // A second run with another measure starts over.
    main.ShowProgress(0, 1);
    QVERIFY(main.ShowProgress(3, 6));
    QCOMPARE(Greed().PBar->maximum(), 6);
    QCOMPARE(Greed().PBar->value(), 3);
    main.CloseProgress();
}

// The agreements a workbook brings take their plot's totals in the
// import's own transaction, as a plot saved in the editor gives them:
// area, perimeter, points and the number of plots; a total of 0 is not
// written.
void TestImports::importedAgreementsTakeTheirPlotTotals()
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
            shown.append(value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble()));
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

// The windows follow an import's rows when they repaint, not row by row:
// whenever the journal grid paints during the run it holds the rows the
// list holds, and at its end it shows every agreement and stands on the
// list's current one, whose plot the plot list and the panel show.
void TestImports::journalShowsTheImportedRows()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("journal.xls"));
    QList<QVariantList> rows;
    constexpr int kRows = 60;
    for (int i = 1; i <= kRows; ++i) {
        const bool firm = i % 3 == 0;
        rows.append(sheetRow(
            QStringLiteral("Ж-%1").arg(i), d(2008, 2, i % 28 + 1),
            firm ? QStringLiteral("ТОВ Замовник %1").arg(i / 6) : QString(),
            firm ? QString::number(30000000 + i / 6) : QString(), {}, {},
            QStringLiteral("Клієнт%1 Іван Петрович").arg(i), QString::number(2000000000LL + i),
            100 + i, 0, QStringLiteral("3210100000:01:%1:0001").arg(i, 3, 10, QLatin1Char('0')),
            1000 + i, 4));
    }
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
    Window w(f);
    w.allFirms();
    DbGrid& grid = *w->DBGridAgreement;
    const DatasetModel& model = *grid.datasetModel();
    Dataset& list = w.list();
    // Every paint of the grid during the run finds it told of the list's rows.
    int behind = 0;
    PaintWatch watch(grid.viewport(), [&] {
        if (model.rowCount() != list.RecordCount())
            ++behind;
    });
    DialogScript dialogs;
    importWorkbook(w, dialogs, book);
    QVERIFY(dialogs->finished());
    QCOMPARE(behind, 0);
    QCOMPARE(list.RecordCount(), kRows);
    QCOMPARE(model.rowCount(), kRows);
    QCOMPARE(w.shown().size(), kRows);
    QCOMPARE(grid.currentIndex().row(), list.RecNo() - 1);
    const QString number = list.FieldByName(QStringLiteral("Score_Num")).AsString();
    const int row = number.mid(2).toInt();
    QVERIFY2(row >= 1 && row <= kRows, qPrintable(number));
    const Dataset& plots = *f.dm1->TbAgrObject;
    QCOMPARE(plots.RecordCount(), 1);
    QCOMPARE(plots.FieldByName(QStringLiteral("ID_Agreement")).AsInteger(), w.currentKey());
    QCOMPARE(plots.FieldByName(QStringLiteral("IKN")).AsString(),
             QStringLiteral("3210100000:01:%1:0001").arg(row, 3, 10, QLatin1Char('0')));
    const auto panel = [&w](const char* field) {
        for (QLineEdit* edit : w->AgreementPanel)
            if (edit->property("field").toString() == QLatin1String(field))
                return edit->text();
        return QStringLiteral("(no box)");
    };
    QCOMPARE(panel("Score_Num"), number);
    QCOMPARE(panel("Area"), plots.FieldByName(QStringLiteral("Area")).DisplayText());
    QCOMPARE(panel("Cust_Name"), list.FieldByName(QStringLiteral("Cust_Name")).AsString());
}

// --- files written by another program ----------------------------------------

// The same workbook saved by gnumeric as BIFF8 and as BIFF5 (its texts in
// code page 1251), with a cover sheet first and the data sheet active:
// invoice numbers and VAT made by formulas, dates only where the format
// is a date format, numbers with exponents, a number too long for the
// column, an error value, and numbers that the executor firm has, had
// (deleted), or that another firm has.
void TestImports::workbooksFromAnotherWriter_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("BIFF8 by gnumeric") << QStringLiteral("agreements-biff8.xls");
    QTest::newRow("BIFF5 by gnumeric") << QStringLiteral("agreements-biff5.xls");
}

void TestImports::workbooksFromAnotherWriter()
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
        QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {QString::fromUtf8(family)}),
                 0);

    // Formula values, a date by its format, fractions formatted "0.0000" as numbers.
    const int first = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE "
                                             "Score_Num = ? AND Cust_Name IS NOT NULL"),
                              {QStringLiteral("Ф-1")})
                          .toInt();
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", first).toString(),
             QStringLiteral("Петренко Іван Петрович"));
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", first).toDate(), d(2008, 3, 5));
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
    QCOMPARE(field(f, "Agreement", "Score_Date", "ID_Agreement", second).toDate(), d(2008, 3, 6));
    QCOMPARE(field(f, "Agreement", "Sum_Full", "ID_Agreement", second).toDouble(), 1.5e15);
    // 0,00005 read in full is an amount below half a kopeck: stored as 0.
    QCOMPARE(field(f, "Agreement", "Sum_PDV", "ID_Agreement", second).toDouble(), 0.0);
    QCOMPARE(plot("Perimeter", second).toDouble(), 0.5);
}

// Dates with a time of day (date-time cells, a date cell whose format hides
// the time, a text) are their date; a time alone, a text that is no date
// and an empty cell refuse the row, never dated today. Texts longer than
// their column (an address, a firm name, a plot address; BIFF5 keeps 255
// characters of them) refuse the row; a firm name exactly as long as its
// column is written whole wherever it goes.
void TestImports::workbookDatesAndLongTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("workstation"); // the locale of its date format; empty: Ukrainian
    const QString biff8 = QStringLiteral("exactness-biff8.xls");
    QTest::newRow("BIFF8 by gnumeric") << biff8 << QString();
    QTest::newRow("BIFF5 by gnumeric") << QStringLiteral("exactness-biff5.xls") << QString();
    QTest::newRow("BIFF8, month first") << biff8 << QStringLiteral("en_US");
    // Year first with blanks and a closing point ("2008. 03. 08."), a closing
    // word ("08.03.2008 г."), direction marks between the numbers.
    for (const char* locale : {"hu_HU", "ko_KR", "bg_BG", "ar_EG"})
        QTest::addRow("BIFF8, %s", locale) << biff8 << QString::fromLatin1(locale);
}

void TestImports::workbookDatesAndLongTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, workstation);
    const ScopedWorkstationLocale workstationLocale(
        workstation.isEmpty() ? WorkstationLocale::ukrainian()
                              : WorkstationLocale::fromLocale(QLocale(workstation)));
    JournalFixture f;
    Window w(f);
    DialogScript dialogs;
    importWorkbook(w, dialogs, QStringLiteral(VORN_IMPORT_FIXTURES "/") + file);
    QVERIFY(dialogs->finished());
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("Т-1"), QStringLiteral("Т-2"),
                                      QStringLiteral("Т-3"), QStringLiteral("Т-10")}));
    const auto dateOf = [&](const char* number) {
        return field(f, "Agreement", "Score_Date", "ID_Agreement",
                     agreementOf(f, QString::fromUtf8(number)))
            .toDate();
    };
    QCOMPARE(dateOf("Т-1"), d(2008, 3, 8));
    QCOMPARE(dateOf("Т-2"), d(2008, 3, 9));
    QCOMPARE(dateOf("Т-3"), d(2008, 3, 10));
    QCOMPARE(dateOf("Т-10"), d(2008, 3, 11));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Agreement_Date <> Score_Date")), 0);

    const QString account = messages(dialogs).value(0);
    for (const QString& part :
         {QStringLiteral("Імпортовано: 4."), QStringLiteral("Відмовлено: 6."),
          QStringLiteral("рядок 5 (рахунок \"Т-4\"): у стовпці 2 не дата: \"14:24:00\""),
          QStringLiteral("рядок 6 (рахунок \"Т-5\"): у стовпці 2 не дата: \"не дата\""),
          QStringLiteral("рядок 7 (рахунок \"Т-6\"): у стовпці 2 немає дати"),
          QStringLiteral("рядок 8 (рахунок \"Т-7\"): значення \"вул. Довга, буд. 7,"),
          QStringLiteral("довше за 200 знаків, що вміщує поле Address (People)"),
          QStringLiteral("рядок 9 (рахунок \"Т-8\"): значення \"ТОВ Довгоназвана"),
          QStringLiteral("довше за 200 знаків, що вміщує поле Name_Who (Firm)"),
          QStringLiteral("рядок 10 (рахунок \"Т-9\"): значення \"с. Гай, вул. Лісова,"),
          QStringLiteral("довше за 250 знаків, що вміщує поле Address (AgrObject)")})
        QVERIFY2(account.contains(part), qPrintable(part + QStringLiteral("\n") + account));
    // Nothing of a refused row stays.
    for (const char* family :
         {"Четвертий Клієнт Іванович", "П'ятий Клієнт Іванович", "Шостий Клієнт Іванович",
          "Сьомий Клієнт Іванович", "Восьмий Клієнт Іванович", "Дев'ятий Клієнт Іванович"})
        QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {QString::fromUtf8(family)}),
                 0);
    QCOMPARE(f.count(QStringLiteral("Firm")), 1);
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 4);

    // Two hundred characters fill the firm's name, the customer and the right holder whole.
    const int a10 = agreementOf(f, QStringLiteral("Т-10"));
    const QString name = field(f, "Agreement", "Cust_Name", "ID_Agreement", a10).toString();
    QCOMPARE(name.size(), 200);
    QVERIFY(name.startsWith(QStringLiteral("ТОВ Рівно двісті")));
    const int firm = field(f, "Agreement", "Cust_Firm", "ID_Agreement", a10).toInt();
    QCOMPARE(field(f, "Firm", "Name_Who", "ID_Firm", firm).toString(), name);
    QCOMPARE(field(f, "Firm", "Name_Small", "ID_Firm", firm).toString(), name.left(100).trimmed());
    QCOMPARE(f.value(QStringLiteral("SELECT NameUser FROM AgrUser WHERE ID_Agreement = ?"), {a10})
                 .toString(),
             name);
}

void TestImports::cellTexts()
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

// A sheet's cells as its records give them, whatever their order: a row's
// cells from right to left, rows going back, a cell given twice (the later
// text wins), cells between a formula and the STRING record of its text.
void TestImports::workbookCellsInAnyOrder()
{
    const auto le = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    const auto place = [&](int row, int column) { return le(row, 2) + le(column, 2) + le(0, 2); };
    const auto chars = [&](const QString& text) {
        QByteArray out = le(quint64(text.size()), 2) + char(0x01);
        for (QChar c : text)
            out += le(c.unicode(), 2);
        return out;
    };
    const auto label = [&](int row, int column, const QString& text) {
        return HandMadeWorkbook::record(0x0204, place(row, column) + chars(text));
    };
    const auto number = [&](int row, int column, double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return HandMadeWorkbook::record(0x0203, place(row, column) + le(bits, 8));
    };
    const auto textFormula = [&](int row, int column) {
        return HandMadeWorkbook::record(0x0006, place(row, column) + le(0, 6) + le(0xFFFF, 2) +
                                                    le(0, 6) + le(0, 2));
    };
    const QByteArray cells =
        label(0, 9, QStringLiteral("в")) + label(0, 0, QStringLiteral("а")) +
        label(0, 4, QStringLiteral("б")) + number(3, 1, 12.5) + label(1, 0, QStringLiteral("x")) +
        label(0, 0, QStringLiteral("А")) + textFormula(3, 3) + label(3, 4, QStringLiteral("г")) +
        label(3, 5, QStringLiteral("ґ")) + label(3, 6, QStringLiteral("д")) +
        HandMadeWorkbook::record(0x0207, chars(QStringLiteral("формула"))) +
        HandMadeWorkbook::record(0x0205, place(2, 2) + char(0x07) + char(0x01));
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("hand.xls"));
    QVERIFY(HandMadeWorkbook::write(path, HandMadeWorkbook::stream(cells)));
    const ScopedWorkstationLocale ukrainian(WorkstationLocale::ukrainian());
    const std::unique_ptr<XlsSheet> sheet = XlsSheet::open(path);
    QCOMPARE(sheet->name(), QStringLiteral("Аркуш"));
    QCOMPARE(sheet->rowCount(), 4);
    QCOMPARE(sheet->columnCount(), 10);
    const QStringList expected{"1 1 А",    "1 5 б",       "1 10 в", "2 1 x", "3 3 #DIV/0! (error)",
                               "4 2 12,5", "4 4 формула", "4 5 г",  "4 6 ґ", "4 7 д"};
    QStringList found;
    for (int row = 0; row <= 5; ++row)
        for (int column = 0; column <= 11; ++column)
            if (const XlsSheet::Cell* cell = sheet->cell(row, column))
                found << QStringLiteral("%1 %2 %3%4")
                             .arg(row)
                             .arg(column)
                             .arg(cell->text, cell->error ? QStringLiteral(" (error)") : QString());
    QCOMPARE(found, expected);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("А"));
    QCOMPARE(sheet->text(2, 2), QString());
}

// Files the workbook import cannot read are refused in words, nothing written.
void TestImports::workbookOpenErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QFile biff8(QStringLiteral(VORN_IMPORT_FIXTURES "/agreements-biff8.xls"));
    QFile xlsx(QStringLiteral(VORN_IMPORT_FIXTURES "/agreements.xlsx"));
    QVERIFY(biff8.open(QIODevice::ReadOnly) && xlsx.open(QIODevice::ReadOnly));
    const QByteArray book = biff8.readAll();
    QTest::newRow("xlsx") << xlsx.readAll() << QStringLiteral("(.xlsx); такі книги не читаються");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("порожній");
    QTest::newRow("text") << QByteArray("Рахунок;Дата\nФ-1;05.03.2008\n")
                          << QStringLiteral("не є книгою Excel 97–2003 (.xls)");
    QTest::newRow("truncated") << book.left(book.size() / 2)
                               << QStringLiteral("пошкоджено або обрізано");
    // The sheet directory of another writer's workbooks damaged: the active
    // sheet's place points back at the globals, or into a record.
    for (const char* name : {"agreements-biff8.xls", "agreements-biff5.xls"}) {
        QFile other(QStringLiteral(VORN_IMPORT_FIXTURES "/") + QLatin1String(name));
        QVERIFY(other.open(QIODevice::ReadOnly));
        const QByteArray whole = other.readAll();
        for (const auto& [where, offset] : {std::pair{"the globals", 0}, std::pair{"a record", 1}})
            QTest::addRow("%s, its sheet's place at %s", name, where)
                << withActiveSheetAt(whole, offset) << QStringLiteral("пошкоджено або обрізано");
    }
}

void TestImports::workbookOpenErrors()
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
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QVERIFY2(!messages(dialogs).first().contains(QStringLiteral("(код")),
             qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), QStringList());
}

// A workbook written by another program (python3-xlwt) cut at every byte:
// each import ends in words within a bound of steps, and writes whole rows
// only.
void TestImports::workbookCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("cut.xls"));
    QCOMPARE(ImportFiles::writeWorkbook(
                 book,
                 withHeader(
                     {sheetRow(QStringLiteral("В-1"), d(2008, 3, 5), {}, {}, {}, {},
                               QStringLiteral("Бойко Ірина Олегівна"), {}, 100, 0, {}, 1, 1),
                      sheetRow(QStringLiteral("В-2"), d(2008, 3, 6), QStringLiteral("ТОВ \"Межа\""),
                               QStringLiteral("12345678"), {}, {}, {}, {}, 200, 0, {}, 2, 2)})),
             QString());
    QFile file(book);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    Window w(f);
    importEachCut(
        whole, QStringLiteral("a workbook"),
        [&](const QByteArray& part, DialogScript& dialogs) {
            QVERIFY(writeBytes(book, part));
            importWorkbook(w, dialogs, book);
        },
        [&](qsizetype, const QString& shown) {
            QVERIFY(!shown.isEmpty());
            // A row is written whole: its agreement with its plot and right holder.
            QCOMPARE(f.count(QStringLiteral("AgrObject")), f.count(QStringLiteral("Agreement")));
            QCOMPARE(f.count(QStringLiteral("AgrUser")), f.count(QStringLiteral("Agreement")));
        });
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("В-1"), QStringLiteral("В-2")}));
}

// The workbook streams of three writers (python3-xlwt's BIFF8, gnumeric's
// BIFF8 and BIFF5), each cut at every byte and, apart, with each byte
// inverted, put back in a compound file. The compound file cut (above) is
// refused before its records are read; these reach the record reader.
// Each cut is read whole or refused in words, never read as a shorter
// sheet; no damage crashes the reader.
void TestImports::workbookStreamCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    TestSupport::TempFolder folder;
    const QString xlwtBook = folder.file(QStringLiteral("xlwt.xls"));
    QCOMPARE(ImportFiles::writeWorkbook(
                 xlwtBook, withHeader({sheetRow(QStringLiteral("В-1"), d(2008, 3, 5), {}, {}, {},
                                                {}, QStringLiteral("Бойко Ірина Олегівна"), {}, 100,
                                                0, {}, 1, 1)})),
             QString());
    const QString book = folder.file(QStringLiteral("cut.xls"));
    for (const QString& file :
         {xlwtBook, QStringLiteral(VORN_IMPORT_FIXTURES "/agreements-biff8.xls"),
          QStringLiteral(VORN_IMPORT_FIXTURES "/agreements-biff5.xls")}) {
        const QByteArray whole = HandMadeWorkbook::read(file);
        QVERIFY2(!whole.isEmpty(), qPrintable(file));
        const QString cells = sheetCells(*XlsSheet::open(file));
        for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
            const QString where = QStringLiteral("%1 cut at byte %2 of its stream")
                                      .arg(QFileInfo(file).fileName())
                                      .arg(cut);
            QVERIFY(HandMadeWorkbook::write(book, whole.left(cut)));
            try {
                QVERIFY2(sheetCells(*XlsSheet::open(book)) == cells, qPrintable(where));
            } catch (const AppError& error) {
                QVERIFY2(error.text().contains(QStringLiteral("пошкоджено або обрізано")),
                         qPrintable(where + QStringLiteral(": ") + error.text()));
            }
            if (cut == whole.size())
                continue;
            QByteArray damaged = whole;
            damaged[cut] = char(~damaged[cut]);
            QVERIFY(HandMadeWorkbook::write(book, damaged));
            try {
                (void)XlsSheet::open(book);
            } catch (const AppError&) {
                // refused in words: what a damaged file may come to
            }
        }
    }
}

// Cells holding "%1"…"%9", "%L1" and "%%" in a workbook: the refusals and
// "how far it came" name each row by its invoice number as the cell holds
// it and quote the refused text exactly; the journal keeps every text as it
// stands (the customer, the person with his declined names, the firm, the
// position, the addresses).
void TestImports::workbookTextsWithPercentSigns()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString book = folder.file(QStringLiteral("percent.xls"));
    const QString longFirm = QStringLiteral("ТОВ %1%2 ") + QString(300, u'Ж');
    QList<QVariantList> rows{
        sheetRow(QStringLiteral("Н%1-%2%L1%%"), QStringLiteral("5%2.03.%1"), {}, {}, {}, {},
                 QStringLiteral("Особа Перша"), {}, 100, 0, {}, 1, 1),
        sheetRow(QStringLiteral("%9"), d(2008, 3, 5), {}, {}, {}, {}, QStringLiteral("%1 %2 %3"),
                 QStringLiteral("%L1"), 100, 0, {}, 1, 1),
        sheetRow(QStringLiteral("Ф%2"), d(2008, 3, 5), longFirm, QStringLiteral("%1"), {}, {}, {},
                 {}, 100, 0, {}, 1, 1),
        sheetRow(QStringLiteral("Ф%3"), d(2008, 3, 5), QStringLiteral("ТОВ %1%2"),
                 QStringLiteral("%1%2"), QStringLiteral("%3"), QStringLiteral("%1 посада %2"),
                 QStringLiteral("Петренко %1 %2"), {}, 100, 0, {}, 1, 1),
        sheetRow(QStringLiteral("%L2"), d(2008, 3, 5), {}, {}, {}, {},
                 QStringLiteral("Особа Друга"), {}, 100, 0, {}, 1, 1),
        sheetRow(QStringLiteral("Z-6"), d(2008, 3, 5), {}, {}, {}, {},
                 QStringLiteral("Особа Третя"), {}, 100, 0, {}, 1, 1)};
    rows[1][8] = QStringLiteral("%1-%2%L1%%3 %9"); // the person's address
    rows[1][13] = QStringLiteral("вул. %2, %1");   // the plot's address
    QCOMPARE(ImportFiles::writeWorkbook(book, withHeader(rows)), QString());
    Window w(f);
    w.allFirms();
    DialogScript dialogs;
    {
        StopOnProgress stop(5); // after the row of "%L2"
        importWorkbook(w, dialogs, book);
    }
    QCOMPARE(
        messages(dialogs).value(0),
        QStringLiteral("Імпорт зупинено на вимогу користувача.\nЗаписано все до: рядок 6 "
                       "(рахунок \"%L2\") включно; решту файлу не імпортовано.\nІмпортовано: "
                       "3.\nПропущено (вже є в журналі): 0.\nВідмовлено: 2.\n\nВідмовлено:\n"
                       "рядок 2 (рахунок \"Н%1-%2%L1%%\"): у стовпці 2 не дата: \"5%2.03.%1\"\n"
                       "рядок 4 (рахунок \"Ф%2\"): значення \"") +
            longFirm.left(60) +
            QStringLiteral("…\" (309 знаків) довше за 200 знаків, що вміщує поле Name_Who "
                           "(Firm)"));
    QCOMPARE(numbers(f),
             (QStringList{QStringLiteral("%9"), QStringLiteral("Ф%3"), QStringLiteral("%L2")}));
    const int person = agreementOf(f, QStringLiteral("%9"));
    QCOMPARE(field(f, "Agreement", "Cust_Name", "ID_Agreement", person).toString(),
             QStringLiteral("%1 %2 %3"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT Address FROM AgrObject WHERE ID_Agreement = ?"), {person})
            .toString(),
        QStringLiteral("вул. %2, %1"));
    QCOMPARE(
        f.count(QStringLiteral("People WHERE Family = ? AND Family2 = ? AND Family3 = ? AND "
                               "Address = ? AND Taxcode = ?"),
                {QStringLiteral("%1 %2 %3"), QStringLiteral("%1 %2 %3"), QStringLiteral("%1 %2 %3"),
                 QStringLiteral("%1-%2%L1%%3 %9"), QStringLiteral("%L1")}),
        1);
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ? AND Family2 = ? AND Family3 = ?"),
                     {QStringLiteral("Петренко %1 %2"), QStringLiteral("Петренку %1 %2"),
                      QStringLiteral("Петренка %1 %2")}),
             1);
    QCOMPARE(f.count(QStringLiteral("Firm WHERE Name_Who = ? AND ID_Code = ? AND ID_Taxpdv = ?"),
                     {QStringLiteral("ТОВ %1%2"), QStringLiteral("%1%2"), QStringLiteral("%3")}),
             1);
    QCOMPARE(
        f.count(QStringLiteral("TypeWorking WHERE Name = ?"), {QStringLiteral("%1 посада %2")}), 1);
}

VORN_DB_TEST_MAIN(TestImports)
