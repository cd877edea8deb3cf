#include "tst_imports.h"

// --- memos and field types --------------------------------------------------

namespace {

// A text of `size` letters, numbered every ten so that a misplaced piece shows.
QString memoText(const QString& start, int size)
{
    QString text = start;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral(" слово%1").arg(i);
    return text.left(size);
}

// Where a field of the first record stands in a table's file (its first block).
qsizetype fieldOfFirstRecord(const QByteArray& table, const QList<PxField>& fields, int field)
{
    const int headerSize = uchar(table[2]) | (uchar(table[3]) << 8);
    qsizetype at = headerSize + 6;
    for (int i = 0; i < field; ++i)
        at += ImportFiles::fieldSize(fields[i]);
    return at;
}

// The legacy folder with memos: the agreements' notes (30 characters kept in
// the record) and the people's addresses (20 kept), longer than that for
// the first two agreements and their first customer.
struct MemoFolder
{
    QList<LegacyTable> tables = legacyFolderTables();
    QString note101 = memoText(QStringLiteral("Примітка першої угоди"), 760);
    QString note102 = memoText(QStringLiteral("Примітка другої угоди"), 3000); // a block of its own
    QString note103 = QStringLiteral("коротка");
    QString address = memoText(QStringLiteral("с. Гай, вул. Лісова"), 155);

    MemoFolder()
    {
        for (LegacyTable& t : tables) {
            const QLatin1String file(t.file);
            if (file == QLatin1String("Agreements.DB")) {
                t.fields[17] = {"Note", 'M', 40};
                t.rows[0][17] = note101;
                t.rows[1][17] = note102;
                t.rows[2][17] = note103;
            } else if (file == QLatin1String("People.DB")) {
                t.fields[4] = {"Address", 'M', 30};
                t.rows[3][4] = address;
            }
        }
    }
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// A memo longer than the part its record keeps is read whole from the
// table's blob file; one that cannot be read (no blob file, a damaged one,
// a record pointing wrong) refuses its agreement, naming the field and its
// table, and the others are imported.
void TestImports::legacyMemos_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QStringList>("refusals"); // a line of the account per refused agreement
    const QString n101 = QStringLiteral("101"), n102 = QStringLiteral("102"),
                  n103 = QStringLiteral("103");
    const auto refusal = [](int row, const char* field, const char* table, const QString& why) {
        return QStringLiteral("угода %1 (рахунок \"%2\"): примітку поля \"%3\" таблиці \"%4\" не "
                              "прочитано: %5")
            .arg(row)
            .arg(100 + row)
            .arg(QString::fromLatin1(field), QString::fromLatin1(table), why);
    };
    const QString noAgreementBlobs =
        QStringLiteral("файлу приміток \"Agreements.MB\" поруч із таблицею немає");
    const QString damagedAgreementBlobs =
        QStringLiteral("файл приміток \"Agreements.MB\" пошкоджено");
    QTest::newRow("whole") << QString() << QStringList{n101, n102, n103} << QStringList();
    QTest::newRow("no blob file of the agreements")
        << QStringLiteral("remove Agreements.MB") << QStringList{n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", noAgreementBlobs),
                       refusal(2, "Note", "Agreements.DB", noAgreementBlobs)};
    QTest::newRow("no blob file of the people")
        << QStringLiteral("remove PEOPLE.MB") << QStringList{n102, n103}
        << QStringList{refusal(1, "Address", "PEOPLE.DB",
                               QStringLiteral("файлу приміток \"PEOPLE.MB\" поруч із таблицею "
                                              "немає"))};
    QTest::newRow("blob file cut inside the long note's block")
        << QStringLiteral("cut") << QStringList{n101, n103}
        << QStringList{refusal(2, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("blob file's header damaged")
        << QStringLiteral("header") << QStringList{n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs),
                       refusal(2, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("a record pointing past the blob file")
        << QStringLiteral("pointer") << QStringList{n102, n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs)};
    QTest::newRow("a record's memo length damaged")
        << QStringLiteral("length") << QStringList{n102, n103}
        << QStringList{refusal(1, "Note", "Agreements.DB", damagedAgreementBlobs)};
}

void TestImports::legacyMemos()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, imported);
    QFETCH(QStringList, refusals);
    JournalFixture f;
    const MemoFolder memos;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), memos.tables);
    QVERIFY(!agreements.isEmpty());
    const QDir dir = QFileInfo(agreements).dir();
    const QString blobs = dir.filePath(QStringLiteral("Agreements.MB"));
    QVERIFY(QFileInfo::exists(blobs));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("PEOPLE.MB"))));
    if (damage.startsWith(QLatin1String("remove "))) {
        QVERIFY(QFile::remove(dir.filePath(damage.mid(7))));
    } else if (damage == QLatin1String("cut")) {
        QByteArray bytes = fileBytes(blobs);
        QVERIFY(bytes.size() > 0x2000 + 100);
        QVERIFY(writeBytes(blobs, bytes.left(0x2000 + 100)));
    } else if (damage == QLatin1String("header")) {
        QByteArray bytes = fileBytes(blobs);
        bytes[0] = 2;
        QVERIFY(writeBytes(blobs, bytes));
    } else if (damage == QLatin1String("pointer") || damage == QLatin1String("length")) {
        QByteArray bytes = fileBytes(agreements);
        // The ten bytes after the part kept: the offset in the blob file, the length.
        const qsizetype at = fieldOfFirstRecord(bytes, memos.tables[0].fields, 17) + 30;
        if (damage == QLatin1String("pointer"))
            bytes[at + 2] = char(0x40); // block 64 of a file of three
        else
            bytes[at + 4] = char(uchar(bytes[at + 4]) + 1);
        QVERIFY(writeBytes(agreements, bytes));
    }
    Window w(f);
    DialogScript dialogs;
    dialogs->openFile(agreements).answer(mrOk);
    run(w->VORN11);
    QVERIFY(dialogs->finished());
    QCOMPARE(numbers(f), imported);
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(QStringLiteral("Відмовлено: %1.").arg(refusals.size())),
             qPrintable(account));
    for (const QString& line : refusals)
        QVERIFY2(account.contains(QLatin1Char('\n') + line + QLatin1Char('\n')) ||
                     account.endsWith(QLatin1Char('\n') + line),
                 qPrintable(line + QStringLiteral("\n---\n") + account));
    // What was imported holds its memos whole.
    const QHash<QString, QString> notes{{QStringLiteral("101"), memos.note101},
                                        {QStringLiteral("102"), memos.note102},
                                        {QStringLiteral("103"), memos.note103}};
    for (const QString& number : imported)
        QCOMPARE(field(f, "Agreement", "Note", "ID_Agreement", agreementOf(f, number)).toString(),
                 notes.value(number));
    if (imported.contains(QStringLiteral("101")))
        QCOMPARE(f.value(QStringLiteral("SELECT Address FROM People WHERE Family = ?"),
                         {QStringLiteral("Коваленко Марія Степанівна")})
                     .toString(),
                 memos.address);
}

// A blob file cut at every byte: each memo reads whole or throws in words,
// and nothing runs past the file.
void TestImports::legacyBlobFileCutAtEveryByte()
{
    if (TestSupport::currentEngine() != Engine::SQLite)
        QSKIP("reading a table writes nothing: one engine is enough");
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Notes.DB"));
    const QStringList texts{memoText(QStringLiteral("перша"), 760), QStringLiteral("коротка"),
                            memoText(QStringLiteral("друга"), 3000),
                            memoText(QStringLiteral("третя"), 100)};
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append({i + 1, texts[i]});
    QVERIFY(ImportFiles::writeParadox(path, {{"Key", 'I'}, {"Note", 'M', 40}}, rows));
    const QString blobs = folder.file(QStringLiteral("Notes.MB"));
    const QByteArray whole = fileBytes(blobs);
    QVERIFY(whole.size() > 0x2000);
    // From the whole file down, each cut a byte shorter than the last.
    for (qsizetype cut = whole.size(); cut >= 0; --cut) {
        QVERIFY(QFile::resize(blobs, cut));
        const ParadoxTable table = ParadoxTable::read(path);
        for (int row = 0; row < texts.size(); ++row) {
            try {
                QCOMPARE(table.value(row, QStringLiteral("Note")).toString(), texts[row]);
            } catch (const AppError& error) {
                QVERIFY2(cut < whole.size() && texts[row].size() > 30 &&
                             error.text().contains(QStringLiteral("\"Notes.MB\"")),
                         qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(error.text())));
            }
        }
    }
}

namespace {

// Where the type of a field stands in a table's header.
qsizetype fieldTypeAt(const QByteArray& table, int field)
{
    const int version = uchar(table[0x39]);
    return (version >= 5 ? 0x78 : 0x58) + 2 * field;
}

// What the journal holds after an import, row by row, as one text (but the
// time stamps of the run).
QString journalContent(JournalFixture& f)
{
    static const char* const reads[] = {
        "SELECT Score_Num, Score_Date, Agreement_Num, Agreement_Date, Akt_Num, Akt_Date, "
        "Application_Num, Application_Date, Reg_Name, Cust_Name, Cust_TypeUser, Note, Sum_Full, "
        "Payment_Sum, Payment_Date, Termin, Termin_Date, Created, fTake, fComplite, fPay "
        "FROM Agreement ORDER BY Score_Num",
        "SELECT Family, Family2, Address, Taxcode, ID_Kuatu, Citizenship, DateBirthes, Pas_Date, "
        "Pas_Serial, Pas_Number FROM People ORDER BY Family",
        "SELECT Name_Who, ID_Code, ID_Number, PDV, ID_Taxpdv, ID_Kuatu, License FROM Firm ORDER BY "
        "Name_Who",
        "SELECT IKN, Address, Area, PointsCount, Summ, Rating_Sum, Rating_Date, Lease_Term FROM "
        "AgrObject ORDER BY Address",
        "SELECT NamePeople, NameTypeWork, DateFirst, DateLast, NOTE FROM AgrService ORDER BY "
        "DateFirst",
        "SELECT NameUser, ID_TypeOwner FROM AgrUser ORDER BY NameUser",
        "SELECT Dec_Num, Name, ID_Kuatu, Blank_Num FROM Decision ORDER BY Dec_Num",
        "SELECT CountNumber FROM BankScore ORDER BY CountNumber",
        "SELECT Count(*) FROM Working"};
    QStringList lines;
    for (const char* read : reads) {
        QSqlQuery q = f.db->query(QString::fromLatin1(read));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// A field whose type a damaged header makes another of the same size (an
// autoincrement a time, a time stamp a sum, a logical a letter) would
// read as other values: the import refuses the table, naming it, the field
// and the two types, before anything is written.
void TestImports::legacyDamagedFieldTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("message");
    QTest::newRow("people's key a time")
        << QStringLiteral("PEOPLE.DB") << 0 << 1
        << QStringLiteral("поле \"ID_People\" має тип \"час\", а імпорт читає з нього число");
    QTest::newRow("firms' key a time")
        << QStringLiteral("FIRMS.DB") << 0 << 1
        << QStringLiteral("поле \"ID_Firm\" має тип \"час\", а імпорт читає з нього число");
    QTest::newRow("an agreement's customer a time")
        << QStringLiteral("Agreements.DB") << 11 << 4
        << QStringLiteral("поле \"Cust_Working\" має тип \"час\"");
    QTest::newRow("an agreement's creation a sum")
        << QStringLiteral("Agreements.DB") << 18 << 4
        << QStringLiteral("поле \"Created\" має тип \"грошова сума\", а імпорт читає з нього дату");
    QTest::newRow("a firm's VAT mark a letter")
        << QStringLiteral("FIRMS.DB") << 7 << 3
        << QStringLiteral("поле \"PDV\" має тип \"текст\", а імпорт читає з нього логічне "
                          "значення");
}

void TestImports::legacyDamagedFieldTypes()
{
    QFETCH(QString, table);
    QFETCH(int, field);
    QFETCH(int, bit);
    QFETCH(QString, message);
    JournalFixture f;
    TestSupport::TempFolder folder;
    const QString agreements =
        writeLegacyFolder(folder.file(QStringLiteral("vorn1")), legacyFolderTables());
    const QString path = QFileInfo(agreements).dir().filePath(table);
    QByteArray bytes = fileBytes(path);
    bytes[fieldTypeAt(bytes, field)] ^= char(1 << bit);
    QVERIFY(writeBytes(path, bytes));
    const QString account = importFolder(f, agreements);
    QVERIFY2(account.contains(QStringLiteral("Таблицю \"%1\" пошкоджено").arg(path)) &&
                 account.contains(message),
             qPrintable(account));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
    QCOMPARE(f.count(QStringLiteral("People")), 0);
    QCOMPARE(f.count(QStringLiteral("Firm")), 0);
}

// Every bit of every field type of every table flipped, one at a time: the
// folder is refused in words naming the damaged table, or the damage touched
// nothing the import reads and the journal ends as the sound folder leaves it.
void TestImports::legacyFieldTypeBitFlips()
{
    if (TestSupport::currentEngine() != Engine::SQLite)
        QSKIP("what a damaged type does to the rows is the same on both engines");
    TestSupport::TempFolder folder;
    const QList<LegacyTable> tables = legacyFolderTables();
    const QString agreements = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QString expected;
    {
        JournalFixture f;
        importFolder(f, agreements);
        expected = journalContent(f);
        QCOMPARE(numbers(f).size(), 3);
    }
    JournalFixture opener;
    opener.start();
    TDM3 dm3(*opener.dm1);
    int imported = 0;
    for (const LegacyTable& table : tables) {
        const QString name = QString::fromLatin1(table.file);
        const QString path =
            QFileInfo(agreements)
                .dir()
                .filePath(name == QLatin1String("Agreements.DB") ? name : name.toUpper());
        const QByteArray sound = fileBytes(path);
        for (int field = 0; field < table.fields.size(); ++field) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray damaged = sound;
                damaged[fieldTypeAt(damaged, field)] ^= char(1 << bit);
                QVERIFY(writeBytes(path, damaged));
                const QString flip =
                    QStringLiteral("%1 field %2 bit %3").arg(name).arg(field + 1).arg(bit);
                QString refusal;
                try {
                    dm3.OpenTables(QFileInfo(agreements).absolutePath());
                } catch (const AppError& error) {
                    refusal = error.text();
                }
                dm3.CloseTables();
                if (!refusal.isEmpty()) {
                    QVERIFY2(refusal.contains(QStringLiteral("\"%1\"").arg(path)),
                             qPrintable(flip + QStringLiteral(": ") + refusal));
                    continue;
                }
                ++imported;
                JournalFixture f;
                const QString account = importFolder(f, agreements);
                QVERIFY2(journalContent(f) == expected,
                         qPrintable(flip + QStringLiteral("\n") + account));
            }
        }
        QVERIFY(writeBytes(path, sound));
    }
    QVERIFY(imported > 0); // damage to what the import does not read leaves it be
}

namespace {

// The table of that file in a folder's tables.
LegacyTable& tableNamed(QList<LegacyTable>& tables, const char* file)
{
    for (LegacyTable& t : tables)
        if (qstrcmp(t.file, file) == 0)
            return t;
    return tables[0];
}

} // namespace

// Memos of every length around the part their record keeps (none, all of it
// there, one more, a block's worth, several blocks), several in one row, a
// formatted one among them, in the agreements, the people and the firms:
// each imported whole.
void TestImports::legacyMemosOfEveryLength()
{
    const QList<int> lengths{0,  1,  29, 30,  31,  32,   33,   46,   47,   48,    49,
                             63, 64, 65, 100, 250, 3000, 4087, 4088, 4096, 20000, 70000};
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderOf(int(lengths.size()));
    LegacyTable& agreements = tables[0];
    agreements.fields[17] = {"Note", 'M', 40};
    agreements.fields.append({"Payment_Note", 'M', 20});
    agreements.fields.append({"Akt_Text", 'F', 15});
    QStringList notes;
    for (int i = 0; i < lengths.size(); ++i) {
        notes.append(memoText(QStringLiteral("N%1").arg(i), lengths[i]));
        agreements.rows[i][17] = notes.last();
        agreements.rows[i].append(
            memoText(QStringLiteral("P%1").arg(i), lengths[(i + 5) % lengths.size()]));
        agreements.rows[i].append(
            memoText(QStringLiteral("A%1").arg(i), lengths[(i + 9) % lengths.size()]));
    }
    LegacyTable& people = tableNamed(tables, "People.DB");
    people.fields[4] = {"Address", 'M', 30};
    people.fields[9] = {"Pas_Take", 'M', 11};
    const QList<int> personLengths{0, 20, 21, 22, 200};
    for (int i = 0; i < people.rows.size(); ++i) {
        people.rows[i][4] = memoText(QStringLiteral("А%1").arg(i), personLengths[i]);
        people.rows[i][9] = memoText(QStringLiteral("В%1").arg(i), personLengths[4 - i]);
    }
    LegacyTable& firms = tableNamed(tables, "Firms.DB");
    firms.fields[3] = {"Address", 'M', 30};
    firms.rows[0][3] = memoText(QStringLiteral("Ф0"), 21);
    firms.rows[1][3] = memoText(QStringLiteral("Ф1"), 199);
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(!path.isEmpty());
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(
                 QStringLiteral("Імпорт завершено.\nІмпортовано: %1.").arg(lengths.size())),
             qPrintable(account));
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Note FROM Agreement ORDER BY ID_Agreement"));
    for (int i = 0; i < lengths.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), notes[i]);
    }
    int peopleFound = 0;
    for (int i = 0; i < people.rows.size(); ++i) {
        const QString family = people.rows[i][1].toString();
        const QVariant address = f.value(
            QStringLiteral("SELECT Address FROM People WHERE Family LIKE ?"), {family + u'%'});
        if (!address.isValid())
            continue;
        ++peopleFound;
        QCOMPARE(address.toString(), people.rows[i][4].toString());
    }
    QCOMPARE(peopleFound, int(people.rows.size()));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(f.value(QStringLiteral("SELECT Address FROM Firm WHERE Name_Who = ?"),
                         {firms.rows[i][1]})
                     .toString(),
                 firms.rows[i][3].toString());
}

// An invoice number kept in a memo that cannot be read (the blob file gone):
// its agreement is refused, named by its row and the field, and the run goes
// on to the next.
void TestImports::legacyNumberInAnUnreadableMemo()
{
    JournalFixture f;
    QList<LegacyTable> tables = legacyFolderTables();
    tables[0].fields[1] = {"Score_num", 'M', 15};
    tables[0].rows[0][1] = QStringLiteral("101");
    tables[0].rows[1][1] = QStringLiteral("Рахунок сто два, довгий");
    tables[0].rows[2][1] = QStringLiteral("103");
    TestSupport::TempFolder folder;
    const QString path = writeLegacyFolder(folder.file(QStringLiteral("vorn1")), tables);
    QVERIFY(QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("Agreements.MB"))));
    const QString account = importFolder(f, path);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.")) &&
                 account.endsWith(QStringLiteral(
                     "\nугода 2: примітку поля \"Score_num\" таблиці \"Agreements.DB\" не "
                     "прочитано: файлу приміток \"Agreements.MB\" поруч із таблицею немає")),
             qPrintable(account));
    QCOMPARE(numbers(f), (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
}
