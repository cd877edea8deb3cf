#include "tst_imports.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals; // names asked as literals, as the import asks them

// --- reading the previous version's tables ---------------------------------

// Look-ups in a legacy table (by key once per agreement) find what a
// comparison of every row finds: numbers as numbers whatever their type,
// texts without regard to case, every equal row in file order.
void TestImports::legacyTableLookUps_data()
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
    row("field named in another case", "KEY", 5, {0, 2, 4});
    row("zero with its sign", "Amount", -0.0, {1});
    row("between whole keys", "Key", 5.5, {});
    row("below the least key", "Key", -5, {});
    row("far past the largest key", "Key", 1e300, {});
    row("key that is not a number", "Key", std::nan(""), {});
    // Whole numbers far apart, and fractions: looked up by number, not by place.
    row("whole numbers far apart", "Wide", 1, {0, 2});
    row("the least of them", "Wide", -1000000, {4});
    row("one between them", "Wide", 2, {});
    row("a large number", "Big", 1e12, {0, 2});
    row("a negative one", "Big", -3, {1});
    row("a small fraction", "Big", 0.25, {4});
    row("no fraction of a whole one", "Big", 1e12 + 0.5, {});
}

void TestImports::legacyTableLookUps()
{
    QFETCH(QString, field);
    QFETCH(QVariant, wanted);
    QFETCH(QList<int>, rows);
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Lookups.DB"));
    const QDate day(2008, 1, 2);
    QVERIFY(ImportFiles::writeParadox(
        path,
        {{"Key", 'I'},
         {"Code", 'A', 10},
         {"Amount", 'N'},
         {"Day", 'D'},
         {"Wide", 'I'},
         {"Big", 'N'}},
        {{5, QStringLiteral("abc"), 1.5, day, 1, 1e12},
         {7, QStringLiteral("ABC"), 0.0, null(), 1000000, -3.0},
         {5, QStringLiteral("5"), 2.5, day, 1, 1e12},
         {null(), null(), null(), null(), null(), null()},
         {5, QStringLiteral("x"), 1.5, QDate(2009, 3, 4), -1000000, 0.25}}));
    const ParadoxTable table = ParadoxTable::read(path);
    // Twice: the second look-up goes by what the first one built.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(table.rowsWhere(field, wanted), rows);
        QCOMPARE(table.find(field, wanted), rows.isEmpty() ? -1 : rows.first());
    }
}

// A column is found by its name in any letter case, whether the name is a
// literal, made at run time, or raw text whose letters change in place.
void TestImports::legacyTableFieldNames()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Names.DB"));
    QVERIFY(ImportFiles::writeParadox(path, {{"Key", 'I'}, {"Day", 'D'}, {"Name", 'A', 10}},
                                      {{5, QDate(2008, 1, 2), QStringLiteral("x")}}));
    const ParadoxTable table = ParadoxTable::read(path);
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(table.fieldIndex(u"Key"_s), 0);
        QCOMPARE(table.fieldIndex(u"NAME"_s), 2);
        QCOMPARE(table.fieldIndex(u"Nothing"_s), -1);
        QCOMPARE(table.fieldIndex(QStringLiteral("na") + QStringLiteral("me")), 2);
        QCOMPARE(table.value(0, u"name"_s), QVariant(QStringLiteral("x")));
    }
    QChar letters[] = {u'K', u'e', u'y'};
    const QString name = QString::fromRawData(letters, 3);
    QCOMPARE(table.fieldIndex(name), 0);
    QCOMPARE(table.fieldIndex(name), 0);
    std::copy_n(u"Day", 3, letters);
    QCOMPARE(table.fieldIndex(name), 1);
    std::copy_n(u"Dax", 3, letters);
    QCOMPARE(table.fieldIndex(name), -1);
    QCOMPARE(table.value(0, name), QVariant());
    // Many names asked by the same letters in turn: each is itself, however
    // many were asked before it.
    for (char16_t first = u'a'; first <= u'z'; ++first)
        for (char16_t second = u'a'; second <= u'z'; ++second) {
            letters[0] = QChar(first);
            letters[1] = QChar(second);
            letters[2] = QChar(u'q');
            QVERIFY2(table.fieldIndex(name) == -1, qPrintable(name));
            std::copy_n(u"DAY", 3, letters);
            QVERIFY2(table.fieldIndex(name) == 1, qPrintable(name));
        }
}

// Every byte of the table's code page, in a text and in a memo (its part
// in the record and the whole in the blob file), reads as the code page
// decodes the bytes written.
void TestImports::legacyTextsOfEveryByte_data()
{
    QTest::addColumn<int>("codePage");
    QTest::newRow("1251") << 1251;
    QTest::newRow("866") << 866;
}

void TestImports::legacyTextsOfEveryByte()
{
    QFETCH(int, codePage);
    const char* name = codePage == 866 ? "IBM866" : "windows-1251";
    QByteArray bytes;
    for (int byte = 1; byte <= 255; ++byte)
        bytes.append(char(byte));
    const QString text = QStringDecoder(name).decode(bytes);
    // What the fixture writes of it: a character the code page lacks goes as its stand-in.
    const QString expected = QStringDecoder(name).decode(QStringEncoder(name).encode(text));
    QCOMPARE(expected.size(), 255);
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Texts.DB"));
    const QList<QVariantList> rows{{text, text}, {text.right(40), text.right(20)}};
    QVERIFY(
        ImportFiles::writeParadox(path, {{"Text", 'A', 255}, {"Note", 'M', 40}}, rows, codePage));
    const ParadoxTable table = ParadoxTable::read(path);
    QCOMPARE(table.value(0, u"Text"_s).toString(), expected);
    QCOMPARE(table.value(0, u"Note"_s).toString(), expected);
    QCOMPARE(table.value(1, u"Text"_s).toString(), expected.right(40));
    QCOMPARE(table.value(1, u"Note"_s).toString(), expected.right(20));
}

// A damaged or foreign table is refused by name before anything is written.
void TestImports::legacyDamagedTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated agreements")
        << QStringLiteral("Agreements.DB") << QStringLiteral("truncate")
        << QStringLiteral("файл обрізано");
    QTest::newRow("truncated plots") << QStringLiteral("OBJECTS.DB") << QStringLiteral("truncate")
                                     << QStringLiteral("файл обрізано");
    QTest::newRow("block chain in a loop") << QStringLiteral("OBJECTS.DB") << QStringLiteral("loop")
                                           << QStringLiteral("ланцюжок блоків пошкоджено");
    QTest::newRow("record count past the blocks")
        << QStringLiteral("OBJECTS.DB") << QStringLiteral("records") << QStringLiteral("записів");
    QTest::newRow("200 fields") << QStringLiteral("Agreements.DB") << QStringLiteral("fields")
                                << QStringLiteral("пошкоджено");
    // One bit of the encryption fields: pxlib would decrypt the blocks into a
    // chain it follows without end.
    QTest::newRow("people marked encrypted")
        << QStringLiteral("People.DB") << QStringLiteral("bit 7 of 0x5E")
        << QStringLiteral("зашифровано");
    QTest::newRow("firms marked encrypted")
        << QStringLiteral("Firms.DB") << QStringLiteral("bit 5 of 0x25")
        << QStringLiteral("зашифровано");
    QTest::newRow("another table under the name")
        << QStringLiteral("OBJECTS.DB") << QStringLiteral("people")
        << QStringLiteral("немає поля \"ID_Agreements\"");
}

void TestImports::legacyDamagedTables()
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
    } else if (damage.startsWith(QLatin1String("bit "))) {
        const QStringList words = damage.split(u' ');
        bytes[words[3].toInt(nullptr, 16)] ^= char(1 << words[1].toInt());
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
    QVERIFY2(messages(dialogs).first().contains(message), qPrintable(messages(dialogs).first()));
    QVERIFY2(messages(dialogs).first().contains(QFileInfo(path).fileName()),
             qPrintable(messages(dialogs).first()));
    QCOMPARE(numbers(f), QStringList());
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
}

// A table of the previous version cut at every byte: each import ends in
// words within a bound of steps, naming the table, and writes nothing.
void TestImports::legacyTableCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    JournalFixture f;
    Window w(f);
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
    QVERIFY(!agreements.isEmpty());
    QFile file(agreements);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray whole = file.readAll();
    file.close();
    whole.chop(1); // the whole table is imported elsewhere
    importEachCut(
        whole, QStringLiteral("Agreements.DB"),
        [&](const QByteArray& part, DialogScript& dialogs) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(part), part.size());
            file.close();
            dialogs->openFile(agreements).answer(mrOk);
            run(w->VORN11);
        },
        [&](qsizetype, const QString& shown) {
            QVERIFY2(shown.contains(QStringLiteral("Agreements.DB")), qPrintable(shown));
            QCOMPARE(numbers(f), QStringList());
        });
}

// "How far it came" names a previous-version agreement without an invoice
// number by its row and the number the journal gave it.
void TestImports::legacyHowFarWithoutANumber()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    for (int row : {0, 1})
        tables[0].rows[row][1] = null(); // Score_num
    Window w(f);
    StopOnProgress stop(1);
    TestSupport::TempFolder folder;
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QCOMPARE(numbers(f).size(), 1);
    const QString given = numbers(f).first();
    QVERIFY(!given.isEmpty());
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("угода 1 (без номера рахунку; записано як рахунок "
                                               "\"%1\")")
                                    .arg(given),
                                1),
             qPrintable(messages(dialogs).value(0)));
}
