#include "tst_imports.h"

// --- two journals of the previous version ------------------------------------

namespace {

// The journal of one branch: twenty agreements keyed 1 to 20 with no
// creation stamp, numbered from `firstNumber` (none when 0), kept for the
// firm of `branch` (the first row of its firm table), which is their
// executor. Written as pxlib writes a Paradox folder, not by the program.
QList<LegacyTable> branchJournal(int branch, int firstNumber)
{
    QList<LegacyTable> tables = legacyFolderOf(20);
    for (QVariantList& row : tables[0].rows) {
        const int key = row[0].toInt();
        row[1] = row[5] = firstNumber > 0 ? QVariant(firstNumber + key - 1) : QVariant();
        row[18] = null(); // Created
    }
    if (branch == 1) {
        QVariantList& firm = tables[3].rows[0];
        firm[1] = QStringLiteral("ТОВ Кадастр-Захід");
        firm[2] = 31112222.0;
    }
    return tables;
}

// The two branches' folders, and a copy of the first's elsewhere.
struct Branches
{
    TestSupport::TempFolder folder;
    QString a, b, copy;

    explicit Branches(bool numbered)
    {
        a = writeLegacyFolder(folder.file(QStringLiteral("branch-a")),
                              branchJournal(0, numbered ? 1000 : 0));
        b = writeLegacyFolder(folder.file(QStringLiteral("branch-b")),
                              branchJournal(1, numbered ? 2000 : 0));
        copy = writeLegacyFolder(folder.file(QStringLiteral("elsewhere/copy")),
                                 branchJournal(0, numbered ? 1000 : 0));
    }
    bool written() const { return !a.isEmpty() && !b.isEmpty() && !copy.isEmpty(); }
};

const QString kSkippedTwenty =
    QStringLiteral("Імпорт завершено.\nІмпортовано: 0.\nПропущено (вже є в журналі): 20.");
const QString kImportedTwenty =
    QStringLiteral("Імпорт завершено.\nІмпортовано: 20.\nПропущено (вже є в журналі): 0.");

} // namespace

// Two branches' journals whose agreements have the same keys and no creation
// stamp, with invoice numbers of their own or none: each imports whole, and
// a rerun of either (or of a copy of its folder elsewhere) imports nothing
// again. The account of a rerun states the rule, naming the journal's firm.
void TestImports::legacyTwoJournalsOfTheSameKeys_data()
{
    QTest::addColumn<bool>("numbered");
    QTest::newRow("numbered") << true;
    QTest::newRow("without numbers") << false;
}

void TestImports::legacyTwoJournalsOfTheSameKeys()
{
    QFETCH(bool, numbered);
    JournalFixture f;
    const Branches branches(numbered);
    QVERIFY(branches.written());
    const QString &a = branches.a, &b = branches.b, &copy = branches.copy;
    QString account = importFolder(f, a);
    QVERIFY2(account.startsWith(kImportedTwenty), qPrintable(account));
    account = importFolder(f, b);
    QVERIFY2(account.startsWith(kImportedTwenty), qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
    QCOMPARE(f.value(QStringLiteral("SELECT Count(DISTINCT Import_Key) FROM Agreement")).toInt(),
             40);
    if (numbered)
        for (int number = 1000; number < 1020; ++number)
            for (const int n : {number, number + 1000})
                QCOMPARE(
                    f.count(QStringLiteral("Agreement WHERE Score_Num = ?"), {QString::number(n)}),
                    1);
    for (const QString& again : {a, b, copy}) {
        account = importFolder(f, again);
        QVERIFY2(account.startsWith(kSkippedTwenty), qPrintable(again + u'\n' + account));
    }
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
    QVERIFY2(account.contains(QStringLiteral(
                 "\n\nПропущено:\nУгоду пропущено, коли в журналі вже є угода, імпортована з "
                 "цього самого журналу попередньої версії під тим самим кодом угоди, або угода "
                 "того самого виконавця з тим самим номером рахунку. Журнал попередньої версії "
                 "впізнається за фірмою, для якої його вели (перша фірма його таблиці фірм: "
                 "\"ТОВ Землевпорядник\", код 26001234); угоди журналу іншої фірми з тими самими "
                 "кодами імпортуються окремо.\nугода 1 (")),
             qPrintable(account));
}

// A journal imported by an earlier version of the program, whose keys name
// no journal ("VORN1 <key>"): imported again, its agreements are recognised
// by them (those without a number too, by their executor); another branch's
// journal of the same keys imports whole.
void TestImports::legacyKeysOfAnEarlierVersion_data()
{
    legacyTwoJournalsOfTheSameKeys_data();
}

void TestImports::legacyKeysOfAnEarlierVersion()
{
    QFETCH(bool, numbered);
    JournalFixture f;
    const Branches branches(numbered);
    QVERIFY(branches.written());
    const QString &a = branches.a, &b = branches.b;
    QString account = importFolder(f, a);
    QVERIFY2(account.startsWith(kImportedTwenty), qPrintable(account));
    f.db->exec(QStringLiteral("UPDATE Agreement SET Import_Key = replace(Import_Key, ?, '')"),
               {QStringLiteral(" @26001234")});
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Import_Key = ?"), {QStringLiteral("VORN1 7")}),
             1);
    account = importFolder(f, a);
    QVERIFY2(account.startsWith(kSkippedTwenty), qPrintable(account));
    account = importFolder(f, b);
    QVERIFY2(account.startsWith(kImportedTwenty), qPrintable(account));
    account = importFolder(f, a);
    QVERIFY2(account.startsWith(kSkippedTwenty), qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
}
