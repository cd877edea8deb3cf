#include "tst_imports.h"

// --- the previous version's folder imported again ---------------------------

// A folder imported again after its agreements were edited in the previous
// version (another executor, a number given or changed, a note), or after
// the journal gave the imported ones another executor: each is recognised by
// the key it keeps, whatever its executor, and the journal holds it once.
// Two agreements of one invoice number are one agreement to the journal
// (the first imported, the second passed over) on every run.
void TestImports::legacyImportAgainAfterAnEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("executor changed") << QStringLiteral("executor");
    QTest::newRow("executor changed in the journal") << QStringLiteral("journal executor");
    QTest::newRow("number given") << QStringLiteral("number");
    QTest::newRow("number changed") << QStringLiteral("renumber");
    QTest::newRow("note edited") << QStringLiteral("note");
    QTest::newRow("same numbers") << QStringLiteral("same");
}

void TestImports::legacyImportAgainAfterAnEdit()
{
    QFETCH(QString, edit);
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderOf(8);
    if (edit == QLatin1String("same"))
        for (int i : {4, 5})
            tables[0].rows[i][1] = 1001;
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!path.isEmpty());
    const QString first = importFolder(f, path);
    const int count = f.count(QStringLiteral("Agreement"));
    QVERIFY2(count == (edit == QLatin1String("same") ? 6 : 8), qPrintable(first));
    for (QVariantList& row : tables[0].rows) {
        row[19] = QDateTime(d(2009, 1, 1), QTime(12, 0)); // Edited
        if (edit == QLatin1String("executor"))
            row[3] = 2;
        else if (edit == QLatin1String("number") && row[1].isNull())
            row[1] = 5000 + row[0].toInt();
        else if (edit == QLatin1String("renumber") && !row[1].isNull())
            row[1] = row[1].toInt() + 7000;
        else if (edit == QLatin1String("note"))
            row[17] = QStringLiteral("змінено");
    }
    if (edit == QLatin1String("journal executor"))
        f.db->exec(QStringLiteral("UPDATE Agreement SET Reg_Firm = ?"),
                   {f.value(QStringLiteral("SELECT ID_Firm FROM Firm WHERE Name_Who = ?"),
                            {QStringLiteral("ПП Агро")})});
    const QString again = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!again.isEmpty());
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 0.")),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), count);
    QCOMPARE(f.value(QStringLiteral("SELECT Count(DISTINCT Import_Key) FROM Agreement")).toInt(),
             count);
}

// A folder imported again and stopped on an agreement without an invoice
// number that the first run wrote: the account names it, where the run
// stopped and among those passed over, by the number the journal holds it
// under.
void TestImports::legacyHowFarOnARerun()
{
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderOf(8));
    QVERIFY(importFolder(f, agreements).startsWith(QStringLiteral("Імпорт завершено.")));
    const QString given =
        f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE Import_Key LIKE ?"),
                {QStringLiteral("VORN1 4 %")})
            .toString();
    QVERIFY(!given.isEmpty());
    Window w(f);
    StopOnProgress stop(4);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    const QString unit =
        QStringLiteral("угода 4 (без номера рахунку; записано як рахунок \"%1\")").arg(given);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(stoppedByUserAfter(account, unit, 0) && account.endsWith(QLatin1Char('\n') + unit),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 8);
}

// One agreement of a batch, with or without an invoice number (and one
// without a creation time too), is refused part way (its agreement cannot be posted: the server
// refuses the row, or the program does); imported again, the folder gives the journal that one and
// no other, each agreement once.
void TestImports::legacyImportAgainAfterARefusal_data()
{
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<int>("row");
    for (const bool byServer : {true, false})
        for (const int row : {22, 16, 24})
            QTest::addRow("row %d, refused by the %s", row, byServer ? "server" : "program")
                << byServer << row;
}

void TestImports::legacyImportAgainAfterARefusal()
{
    QFETCH(bool, byServer);
    QFETCH(int, row);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString path =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderOf(40));
    const QString refusedKey = QStringLiteral("VORN1 %1").arg(row);
    const QString keyIsRefused =
        QStringLiteral("Agreement WHERE Import_Key = ? OR Import_Key LIKE ?");
    const QVariantList refusedKeys{refusedKey, refusedKey + QStringLiteral(" %")};
    {
        Window w(f);
        f.dm1->QbAgreement->BeforePost = [&](Dataset& d) {
            const QString key = d.FieldByName(QStringLiteral("Import_Key")).AsString();
            if (key == refusedKey || key.startsWith(refusedKey + u' ')) {
                if (byServer)
                    throw DbError(QStringLiteral("запис відхилено"));
                throw AppError(QStringLiteral("запис відхилено"));
            }
        };
        DialogScript dialogs;
        dialogs->openFile(path).answer(mrOk);
        run(w->VORN11);
        f.dm1->QbAgreement->BeforePost = nullptr;
        const QString account = messages(dialogs).value(0);
        QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 39.\nПропущено "
                                                   "(вже є в журналі): 0.\nВідмовлено: 1.")),
                 qPrintable(account));
    }
    QCOMPARE(f.count(keyIsRefused, refusedKeys), 0);
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral(
                 "Імпорт завершено.\nІмпортовано: 1.\nПропущено (вже є в журналі): 39.")),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 40);
    QCOMPARE(f.value(QStringLiteral("SELECT Count(DISTINCT Import_Key) FROM Agreement")).toInt(),
             40);
    QCOMPARE(f.count(keyIsRefused, refusedKeys), 1);
}
