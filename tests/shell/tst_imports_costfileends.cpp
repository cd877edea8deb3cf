/*
 * Tests how the cost-file import reports and stores estimates when the file ends early, is cut at
 * any byte, breaks its lines anywhere, holds unknown tags, mixes UTF-8 with Windows-1251, or
 * carries texts with "%1"…"%9", and how progress names estimates that have no number. Most tests
 * build bytes from the shared estimate line lists, import them through the window with a scripted
 * dialog, and read the single account message plus table counts. Several tests import two forms of
 * one file, each into a fresh journal through importAlone, and compare the key-free table dumps
 * from written.
 */
#include "tst_imports.h"

#include "platform/text/CodePage.h"

#include <QSqlRecord>

// --- every file ends, read whole ---------------------------------------------

namespace {

// The lines of the account after its heading `title` (up to a blank line).
QStringList accountLines(const QString& account, const QString& title)
{
    // The account is split on '\n' alone, so a heading and the lines under it are matched as whole
    // lines of the message.
    const QStringList lines = account.split(u'\n');
    QStringList found;
    // If no line starts with title, at stays -1 and the second loop's at >= 0 test yields an empty
    // list. For "Імпорт завершено.\nЗауваження:\nA\nB\n\nX" and title "Зауваження", the result is
    // {A, B}: the list stops at the blank line.
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(title)) {
            at = i + 1;
            break;
        }
    for (; at >= 0 && at < lines.size() && !lines.at(at).isEmpty(); ++at)
        found.append(lines.at(at));
    return found;
}

// What an import wrote, table by table, without its keys: two imports of
// the same estimates give the same.
QStringList written(JournalFixture& f)
{
    // Each row's own ID column is left out and is used only to order the rows. A link to a person
    // or firm is reduced to IS NULL. The dump therefore stays the same when generated keys differ
    // between the two journals compared.
    const char* queries[] = {
        "SELECT A.Score_Num, A.Score_Date, A.Cust_Name, A.Cust_TypeUser, A.Sum_Full, A.Sum_PDV, "
        "A.fPDV, A.Termin, A.Note, T.Name FROM Agreement A LEFT JOIN TypeWork T ON "
        "T.ID_TypeWork = A.ID_TypeWork ORDER BY A.ID_Agreement",
        "SELECT Address, Area, Perimeter, PointsCount FROM AgrObject ORDER BY ID_AgrObject",
        "SELECT Name, Summ, ID_Service FROM CostSrv ORDER BY ID_CostSrv",
        "SELECT Name, Kof, ID_Unit FROM CostLnk ORDER BY ID_CostLnk",
        "SELECT Name, PValue, ID_TypeParameter FROM CostParam ORDER BY ID_CostParam",
        "SELECT Name, SumValue, ID_TypeValue, Formula FROM CostValue ORDER BY ID_CostValue",
        "SELECT Family FROM People ORDER BY ID_People",
        "SELECT Name_Who FROM Firm ORDER BY ID_Firm",
        "SELECT P.Family, W.ID_TypeWorking IS NULL FROM Working W, People P WHERE "
        "P.ID_People = W.ID_People",
        "SELECT ID_Firm IS NULL, ID_People IS NULL FROM AgrUser ORDER BY ID_AgrUser"};
    // A "--" row ends each query's output, so a row that moves from one table to the next cannot
    // compare equal. Two Firm rows "A" and "B" give "A", "B", "--".
    QStringList rows;
    for (const char* query : queries) {
        QSqlQuery q = f.db->query(QString::fromLatin1(query));
        while (q.next()) {
            QStringList values;
            // The values of a row are joined with '|' in column order; NULLs and numbers both pass
            // through QVariant::toString.
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            rows.append(values.join(u'|'));
        }
        rows.append(QStringLiteral("--"));
    }
    return rows;
}

// Imports the file through the menu on a journal of its own: what the
// import wrote and its account.
std::pair<QStringList, QString> importAlone(const QByteArray& bytes)
{
    // The journal, window and dialog script are local to this call, so two calls in one test never
    // see each other's rows.
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("brask.xml"));
    QFile file(path);
    // If the file cannot be written whole, the result is an empty list with an empty account, and
    // the caller's checks then fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    StepBound bound(kStepBound);
    // The open-file dialog is answered with the written path and OK before the menu action runs,
    // because the script must be set up before the import asks.
    dialogs->openFile(path).answer(mrOk);
    run(w->VORN12);
    // When the step bound is overrun, the account becomes a readable sentinel and the rows stay
    // empty, so a comparison fails with a clear message.
    if (bound.overran())
        return {{}, QStringLiteral("(the import did not end)")};
    // value(0) gives an empty string when no message was shown.
    return {written(f), messages(dialogs).value(0)};
}

} // namespace

// A file that ends inside an estimate, however the estimate is laid out,
// ends the import in words: the estimate is refused and named, and the
// import goes on to the end of the file.
void TestImports::costFileEndsInWords_data()
{
    // bytes is the whole file as given to the import. account holds fragments, each of which must
    // occur in the single message. numbers holds the invoice numbers that must end up stored.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("account"); // parts of it
    QTest::addColumn<QStringList>("numbers");
    const QString refused = QStringLiteral("кошторис обривається до закриваючого тега </COST>");
    // The file stops right after "<COST>" with no line break. The estimate has no number yet, so
    // the account names it by its index and its line, 2.
    QTest::newRow("<COST> last, with no line break")
        << QByteArray("<COSTS>\r\n <COST>")
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 з рядка 2 (без номера рахунку): ") + refused}
        << QStringList();
    // The header lines are joined with no separator, so everything of the estimate after
    // "<COSTS>\r\n" sits on one line.
    QByteArray onOneLine =
        QStringLiteral("<COSTS>\r\n").toUtf8() +
        costHeader(QStringLiteral("К-15"),
                   {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                    QStringLiteral("</COST>")})
            .join(QString())
            .toUtf8();
    // The search key is encoded as UTF-8 like the bytes. The cut lands inside the customer name,
    // after the number К-15 has been read, so the refusal names the estimate by that number.
    onOneLine.truncate(onOneLine.indexOf(QStringLiteral("Марія").toUtf8()));
    QTest::newRow("cut inside the line of its <COST>")
        << onOneLine
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"К-15\"): ") + refused}
        << QStringList();
    // The two estimates are encoded in Windows-1251, so the cut point is searched for in the same
    // encoding; a UTF-8 key would not be found.
    QByteArray two = CodePage::encode1251(twoEstimates().join(QStringLiteral("\r\n")));
    two.truncate(two.indexOf(CodePage::encode1251(QStringLiteral("Іван Петрович"))));
    QTest::newRow("cut inside a later line")
        << two
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"К-15\"): ") + refused}
        << QStringList();
    // 8 << 20 is 8,388,608 bytes of 'x', appended straight after the number element with no line
    // break.
    constexpr qsizetype kEightMegabytes = 8 << 20;
    const QByteArray head = QStringLiteral("<COSTS><COST><COST_NUMBER>Д-1</COST_NUMBER>").toUtf8();
    const QByteArray letters(kEightMegabytes, 'x');
    QTest::newRow("8 MB on one line, the estimate cut")
        << head + letters
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Відмовлено: 1."),
                       QStringLiteral("кошторис 1 (рахунок \"Д-1\"): ") + refused}
        << QStringList();
    QTest::newRow("8 MB on one line, the estimate whole")
        << head + letters + "</COST></COSTS>"
        << QStringList{QStringLiteral("Імпорт завершено."), QStringLiteral("Імпортовано: 1."),
                       QStringLiteral("Відмовлено: 0."),
                       QStringLiteral("рядок 1 «%1…» пропущено").arg(QString(60, u'x'))}
        << QStringList{QStringLiteral("Д-1")};
}

void TestImports::costFileEndsInWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, account);
    QFETCH(QStringList, numbers);
    // The guard is named after the data row, so a hang reports which case stalled.
    HangGuard guard(kHangBusy, kHangWait);
    guard.start(
        QStringLiteral("costFileEndsInWords(%1)").arg(QLatin1String(QTest::currentDataTag())));
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    StepBound bound(kStepBound);
    // Only one import runs here, so exactly one account message is expected.
    importCostBytes(w, dialogs, bytes);
    QVERIFY(!bound.overran());
    QCOMPARE(messages(dialogs).size(), 1);
    for (const QString& part : account)
        QVERIFY2(messages(dialogs).first().contains(part),
                 qPrintable(part + QStringLiteral("\n") + messages(dialogs).first()));
    // The local variable numbers hides the member function, hence this->numbers(f).
    QCOMPARE(this->numbers(f), numbers);
    // One AgrObject row per stored estimate, so its count equals the number of stored invoice
    // numbers.
    QCOMPARE(f.count(QStringLiteral("AgrObject")), numbers.size());
}

// The file cut at every byte, with each kind of line end and with none:
// each import ends in words within a bound of steps, imports every estimate
// whose "</COST>" it holds, whole, and refuses the one it cuts, by name. The
// estimates of each cut are numbered apart, so that none is passed over as
// imported before.
void TestImports::costFileCutAtEveryByte_data()
{
    // whole is the complete file. windows1251 tells the test which encoding to use when it
    // rewrites numbers inside a cut.
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<bool>("windows1251");
    const QStringList lines = sectionedEstimates();
    QTest::newRow("CR LF, UTF-8") << lines.join(QStringLiteral("\r\n")).toUtf8() << false;
    // The same lines appear as CR LF, LF, CR and no separator, so each cut position meets every
    // kind of line end.
    QTest::newRow("LF, Windows-1251") << CodePage::encode1251(lines.join(u'\n')) << true;
    QTest::newRow("CR, UTF-8") << lines.join(u'\r').toUtf8() << false;
    QTest::newRow("no line breaks, UTF-8") << lines.join(QString()).toUtf8() << false;
}

void TestImports::costFileCutAtEveryByte()
{
    SKIP_WHEN_CUTS_RUN_APART();
    QFETCH(QByteArray, whole);
    QFETCH(bool, windows1251);
    // Rewritten numbers must be encoded like whole, or replace() would not find them in the bytes.
    const auto encoded = [windows1251](const QString& text) {
        return windows1251 ? CodePage::encode1251(text) : text.toUtf8();
    };
    JournalFixture f;
    Window w(f, true);
    int imported = 0;
    importEachCut(
        whole, QStringLiteral("a cost file"),
        [&](const QByteArray& part, DialogScript& dialogs) {
            // All cuts import into the same journal, so Ш-1 and Ш-2 are renamed per cut. A
            // 500-byte cut turns Ш-1 into Ш-500-1, so no estimate is taken as imported before.
            QByteArray numbered = part;
            for (const char* n : {"1", "2"})
                numbered.replace(encoded(QStringLiteral("Ш-%1").arg(QLatin1String(n))),
                                 encoded(QStringLiteral("Ш-%1-%2").arg(part.size()).arg(n)));
            importCostBytes(w, dialogs, numbered);
        },
        [&](qsizetype cut, const QString& shown) {
            // Expected counts come from the cut prefix itself. "<COSTS>" does not hold "<COST>",
            // and "</COST>" does not either, so the two counts never see each other's tags.
            const QByteArray part = whole.left(cut);
            const int closed = int(part.count("</COST>"));
            const int begun = int(part.count("<COST>"));
            // Before the first "<COST>", the account must say that the file holds no estimate.
            if (begun == 0) {
                QVERIFY2(shown.contains(QStringLiteral("не містить жодного кошторису")),
                         qPrintable(shown));
                return;
            }
            // Every closed estimate is imported, and begun - closed (0 or 1) is refused. The cut
            // one is refused with the "ends before </COST>" wording.
            QVERIFY2(shown.startsWith(
                         QStringLiteral("Імпорт завершено.\nІмпортовано: %1.\n").arg(closed)) &&
                         shown.contains(QStringLiteral("Відмовлено: %1.").arg(begun - closed)),
                     qPrintable(shown));
            if (begun > closed)
                QVERIFY2(shown.contains(QStringLiteral("обривається до закриваючого тега </COST>")),
                         qPrintable(shown));
            // imported sums over all cuts so far, because the tables keep growing across them.
            imported += closed;
            // Whole estimates: each agreement with its plot, each collection
            // with its two sections, their parameters and value rows.
            const int collections = f.count(QStringLiteral("CostSrv"));
            QCOMPARE(f.count(QStringLiteral("Agreement")), imported);
            QCOMPARE(f.count(QStringLiteral("AgrObject")), imported);
            QCOMPARE(f.count(QStringLiteral("CostLnk")), 2 * collections);
            QCOMPARE(f.count(QStringLiteral("CostParam")), 2 * collections);
            QCOMPARE(f.count(QStringLiteral("CostValue")), 4 * collections);
        });
    // At least one cut must have stored a collection, so the count checks above did not pass on
    // empty tables alone.
    QVERIFY(f.count(QStringLiteral("CostSrv")) > 0);
}

// The reader follows the tags wherever the lines break: the estimates of a
// file without line breaks, with one estimate a line, or with elements over
// several lines are those of the file with an element a line.
void TestImports::costFileTagsWhereverTheLinesBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QStringList lines = twoEstimates();
    // With no separator, the whole file is one line and the reader must find tags by themselves.
    QTest::newRow("no line breaks") << lines.join(QString()).toUtf8();
    QTest::newRow("no line breaks, blanks between the tags")
        << CodePage::encode1251(lines.join(QStringLiteral("  ")));
    // The list starts with one empty entry, which collects "<COSTS>". Each "<COST>" opens a new
    // entry, and each "</COST>" adds an empty one after it. For
    // <COSTS>,<COST>,a,</COST>,<COST>,b,</COST>,</COSTS>, the entries are "<COSTS>",
    // "<COST>a</COST>", "", "<COST>b</COST>", "</COSTS>", with a blank line between the estimates.
    QStringList perEstimate{QString()};
    for (const QString& line : lines) {
        if (line == QLatin1String("<COST>"))
            perEstimate.append(QString());
        perEstimate.last() += line;
        if (line == QLatin1String("</COST>"))
            perEstimate.append(QString());
    }
    QTest::newRow("one estimate a line") << perEstimate.join(u'\n').toUtf8();
    QStringList broken;
    for (const QString& line : lines) {
        // Only a line that is one element with a value is split. "<NOTE>Примітка</NOTE>" becomes
        // "<NOTE>", "  Примітка", "</NOTE>", while tag-only lines such as "<COST>" stay as they
        // are.
        static const QRegularExpression element(QStringLiteral("^(<[A-Za-z_]+>)(.+)(</.+>)$"));
        const QRegularExpressionMatch match = element.match(line);
        broken.append(match.hasMatch()
                          ? match.captured(1) + QStringLiteral("\r\n  ") + match.captured(2) +
                                QStringLiteral("\r\n") + match.captured(3)
                          : line);
    }
    QTest::newRow("elements over several lines")
        << CodePage::encode1251(broken.join(QStringLiteral("\r\n")));
    // Each '>' gets a line break and two blanks in front of it, so every tag, opening or closing,
    // spans two lines.
    QTest::newRow("every tag broken before its \">\"")
        << lines.join(u'\n').replace(u'>', QStringLiteral("\n  >")).toUtf8();
}

void TestImports::costFileTagsWhereverTheLinesBreak()
{
    QFETCH(QByteArray, bytes);
    // The baseline is the file with one element a line, in Windows-1251 with CR LF, and it must
    // import with no notes for the comparison to mean anything.
    const auto [expected, expectedAccount] =
        importAlone(CodePage::encode1251(twoEstimates().join(QStringLiteral("\r\n"))));
    QVERIFY2(!expectedAccount.contains(QStringLiteral("Зауваження")), qPrintable(expectedAccount));
    const auto [rows, account] = importAlone(bytes);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.\n")) &&
                 account.contains(QStringLiteral("Відмовлено: 0.")) &&
                 !account.contains(QStringLiteral("Зауваження")),
             qPrintable(account));
    // The same rows must come out, table by table and in order, as from the baseline.
    QCOMPARE(rows, expected);
}

namespace {

// The lines with `line` replaced by `by` (several lines when it holds line
// breaks), in the estimate numbered `estimate` (from 1).
QStringList replaced(QStringList lines, const QString& line, const QString& by, int estimate = 1)
{
    // Each pass searches after the previous hit, so estimate = 2 finds the second occurrence of
    // line. The assert stops the test when there are fewer occurrences than that.
    qsizetype at = -1;
    for (int i = 0; i < estimate; ++i)
        at = lines.indexOf(line, at + 1);
    Q_ASSERT(at >= 0);
    lines.removeAt(at);
    // A replacement holding '\n' is inserted as several lines in place, which shifts the later
    // lines down.
    const QStringList added = by.split(u'\n');
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(at + i, added.at(i));
    return lines;
}

// How the account names an element the reader does not know.
QString unknownElement(const QStringList& lines, const QString& line, const QString& tag,
                       int estimate = 1)
{
    // The occurrence is found the same way as in replaced, so both helpers agree on which line is
    // meant.
    qsizetype at = -1;
    for (int i = 0; i < estimate; ++i)
        at = lines.indexOf(line, at + 1);
    // at + 1 turns the 0-based index into the 1-based line number the account uses.
    return QStringLiteral("рядок %1 «%2»: невідомий елемент <%3>, його не імпортовано")
        .arg(QString::number(at + 1), line, tag);
}

} // namespace

// Every element the reader does not know is named in the account, its
// value not imported; the format's elements that the journal keeps nowhere
// (the header's SUM and CUST_EMAIL, a value row's computed FULLNAME, a row's
// own key) are read and not named.
void TestImports::costFileUnknownTags_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("customer");   // of the first estimate
    QTest::addColumn<QStringList>("values"); // the value rows' names
    const QStringList lines = twoEstimates();
    const QString firm = QStringLiteral("ТОВ \"Приклад\"");
    const QString value = QStringLiteral("Значення");
    // %1 is the number of notes counted for the estimate, filled in by each row.
    const QString first = QStringLiteral("кошторис 1 (рахунок \"К-15\"): пропущене чи "
                                         "пошкоджене у файлі (%1): ");
    QTest::newRow("all known") << lines << QStringList() << firm << QStringList{value};
    const QString customer = QStringLiteral("<CUST_NAME>ТОВ \"Приклад\"</CUST_NAME>");
    const QString renamed = QStringLiteral("<CUST_NAMX>ТОВ \"Приклад\"</CUST_NAMX>");
    // With its tag renamed, the customer is not read, so Cust_Name is expected empty.
    const QStringList noCustomer = replaced(lines, customer, renamed);
    QTest::newRow("the customer's tag renamed")
        << noCustomer
        << QStringList{first.arg(1) +
                       unknownElement(noCustomer, renamed, QStringLiteral("CUST_NAMX"))}
        << QString() << QStringList{value};
    const QString name = QStringLiteral("<NAME>Значення</NAME>");
    const QString nameX = QStringLiteral("<NAMX>Значення</NAMX>");
    // The value row keeps its place, but its name is expected to be an empty string.
    const QStringList noName = replaced(lines, name, nameX);
    QTest::newRow("a value row's name renamed")
        << noName
        << QStringList{first.arg(1) + unknownElement(noName, nameX, QStringLiteral("NAMX"))} << firm
        << QStringList{QString()};
    const QString empty = QStringLiteral("<PDX></PDX>");
    // An unknown tag with no value is still named, and the replaced PDV line is simply absent from
    // the file.
    const QStringList emptyTag = replaced(lines, QStringLiteral("<PDV>abc</PDV>"), empty);
    QTest::newRow("an unknown tag without a value")
        << emptyTag
        << QStringList{first.arg(1) + unknownElement(emptyTag, empty, QStringLiteral("PDX"))}
        << firm << QStringList{value};
    const QString flag = QStringLiteral("<FPDX>t</FPDX>");
    // The first "<FPDV>t</FPDV>" in the lines is replaced; the expected note places it in estimate
    // 2, К-16.
    const QStringList second = replaced(lines, QStringLiteral("<FPDV>t</FPDV>"), flag);
    QTest::newRow("in the second estimate")
        << second
        << QStringList{QStringLiteral("кошторис 2 (рахунок \"К-16\"): пропущене чи пошкоджене у "
                                      "файлі (1): ") +
                       unknownElement(second, flag, QStringLiteral("FPDX"))}
        << firm << QStringList{value};
    // SUM, CUST_EMAIL, FULLNAME, ID_COSTVALUE and ID_COSTLNK are added to the first estimate, and
    // no note at all is expected.
    QStringList unused =
        replaced(lines, QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>"),
                 QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>\n<SUM>1234,50</SUM>\n"
                                "<CUST_EMAIL>pryklad@example.com</CUST_EMAIL>"));
    unused = replaced(
        unused, name,
        name + QStringLiteral("\n<FULLNAME>Значення, опис</FULLNAME>\n"
                              "<ID_COSTVALUE>7</ID_COSTVALUE>\n<ID_COSTLNK>8</ID_COSTLNK>"));
    QTest::newRow("known elements not used")
        << unused << QStringList() << firm << QStringList{value};
    // A tag repeated (in any letter case) is named once, with its count:
    // the tag after it is named too, among the first notes shown.
    const QString termin = QStringLiteral("<TERMIN>30</TERMIN>");
    // TERMIN is followed by eleven EXTRA elements, the sixth spelled "Extra", and then OTHER.
    // Because case is ignored, one EXTRA note with count 11 is expected, plus the OTHER note: two
    // notes in all.
    QStringList repeats{termin};
    for (int i = 0; i < 11; ++i)
        repeats.append(i == 5 ? QStringLiteral("<Extra>%1</Extra>").arg(i)
                              : QStringLiteral("<EXTRA>%1</EXTRA>").arg(i));
    repeats.append(QStringLiteral("<OTHER>b</OTHER>"));
    const QStringList repeated = replaced(lines, termin, repeats.join(u'\n'));
    QTest::newRow("an unknown tag repeated, then another")
        << repeated
        << QStringList{first.arg(2) +
                       unknownElement(repeated, QStringLiteral("<EXTRA>0</EXTRA>"),
                                      QStringLiteral("EXTRA")) +
                       QStringLiteral(" (усього в кошторисі: 11); ") +
                       unknownElement(repeated, QStringLiteral("<OTHER>b</OTHER>"),
                                      QStringLiteral("OTHER"))}
        << firm << QStringList{value};
    // An unknown element that wraps another is quoted by its opening tag alone. The inner element
    // is named too, under the same line number.
    const QString nested = QStringLiteral("<EXTRA><INNER>v</INNER></EXTRA>");
    const QStringList nestedLines = replaced(lines, termin, termin + u'\n' + nested);
    // indexOf gives the 0-based place of the nested line, and + 1 matches the account's numbering.
    const QString nestedLine = QStringLiteral("рядок %1 ").arg(nestedLines.indexOf(nested) + 1);
    QTest::newRow("unknown tags nested in the header")
        << nestedLines
        << QStringList{first.arg(2) + nestedLine +
                       QStringLiteral("«<EXTRA>»: невідомий елемент <EXTRA>, його не "
                                      "імпортовано; ") +
                       nestedLine +
                       QStringLiteral("«<INNER>v</INNER>»: невідомий елемент <INNER>, його не "
                                      "імпортовано")}
        << firm << QStringList{value};
}

void TestImports::costFileUnknownTags()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, notes);
    QFETCH(QString, customer);
    QFETCH(QStringList, values);
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    // Each case is written in Windows-1251 with CR LF line ends; both estimates must still be
    // imported.
    importCostBytes(w, dialogs, CodePage::encode1251(lines.join(QStringLiteral("\r\n"))));
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.startsWith(QStringLiteral("Імпорт завершено.\nІмпортовано: 2.\n")),
             qPrintable(account));
    // The notes must match exactly, so an element named that was not expected fails the test as
    // well.
    QCOMPARE(accountLines(account, QStringLiteral("Зауваження")), notes);
    QCOMPARE(
        field(f, "Agreement", "Cust_Name", "ID_Agreement", agreementOf(f, QStringLiteral("К-15")))
            .toString(),
        customer);
    QStringList names;
    // The value rows' names are read in insertion order, so a renamed NAME shows as an empty
    // entry.
    QSqlQuery q = f.db->query(QStringLiteral("SELECT Name FROM CostValue ORDER BY ID_CostValue"));
    while (q.next())
        names.append(q.value(0).toString());
    QCOMPARE(names, values);
}

// A UTF-8 file with a line saved in Windows-1251 is read line by line: every
// text as the pure UTF-8 file gives it, the line named.
void TestImports::costFileMixedEncodings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("estimate");
    // by is the replacement line, and it is the only line written in Windows-1251.
    QTest::addColumn<QString>("by"); // what stands there instead
    QTest::addColumn<QString>("unit");
    // The NOTE row is longer than 60 characters, which exercises the shortened quote in the
    // expected note.
    const QString sixty =
        QStringLiteral("Межі ділянки погоджено з усіма суміжними власниками та з їх орендарями");
    QTest::newRow("the header's note, sixty letters")
        << QStringLiteral("<NOTE>Примітка</NOTE>") << 1
        << QStringLiteral("<NOTE>%1</NOTE>").arg(sixty)
        << QStringLiteral("кошторис 1 (рахунок \"К-15\")");
    QTest::newRow("a value row's name")
        << QStringLiteral("<NAME>Значення</NAME>") << 1 << QStringLiteral("<NAME>Значення</NAME>")
        << QStringLiteral("кошторис 1 (рахунок \"К-15\")");
    // The line is replaced by itself, so only its encoding changes. Its first occurrence is
    // expected in estimate 2, by the unit given.
    QTest::newRow("the second estimate's customer")
        << QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>") << 1
        << QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>")
        << QStringLiteral("кошторис 2 (рахунок \"К-16\")");
}

void TestImports::costFileMixedEncodings()
{
    QFETCH(QString, line);
    QFETCH(int, estimate);
    QFETCH(QString, by);
    QFETCH(QString, unit);
    const QStringList lines = replaced(twoEstimates(), line, by, estimate);
    // at is the first line equal to by, the one written in Windows-1251 below.
    const qsizetype at = lines.indexOf(by);
    QByteArray mixed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += (i == at ? CodePage::encode1251(lines.at(i)) : lines.at(i).toUtf8()) + "\r\n";
    const auto [expected, expectedAccount] =
        importAlone(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    QVERIFY2(!expectedAccount.contains(QStringLiteral("Зауваження")), qPrintable(expectedAccount));
    const auto [rows, account] = importAlone(mixed);
    QCOMPARE(rows, expected);
    // Exactly one note is expected. It names the line by its 1-based number and quotes it as read,
    // cut to 60 characters plus "…" when longer.
    QCOMPARE(accountLines(account, QStringLiteral("Зауваження")),
             QStringList{unit + QStringLiteral(": пропущене чи пошкоджене у файлі (1): рядок %1 "
                                               "«%2» прочитано в кодуванні Windows-1251 (у файлі "
                                               "змішано UTF-8 і Windows-1251)")
                                    .arg(QString::number(at + 1),
                                         by.size() > 60 ? by.left(60) + u'…' : by)});
}

// A text of the file that holds "%1"…"%9" is quoted as it stands in every
// refusal and note: the value too long for its column (of a workbook row
// and of a cost file), a line read with damage, an element not known, a
// line left out.
void TestImports::refusalsQuoteTextsAsTheyAre_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("quoted");
    // The text carries %1…%9 and %2-style sequences, so any pass of it through placeholder filling
    // would change it; the expected texts hold it literally.
    const QString percent = QStringLiteral("знижка 5%2 %1 Марія %3, націнка 3%4 %9");
    // Padded with 'Ж' to 300 characters, the value is expected to be quoted by its first 60
    // characters with its length stated.
    const QString tooLong = percent + QString(300 - percent.size(), u'Ж');
    const QString tooLongShown =
        QStringLiteral("значення \"%1…\" (300 знаків) довше за ").arg(tooLong.left(60));
    QTest::newRow("a workbook row's person") << QStringLiteral("person") << tooLongShown;
    QTest::newRow("a cost file's address") << QStringLiteral("address") << tooLongShown;
    QString damaged = percent;
    // U+FFFD is expected right after "Марія", where the test later puts byte 0xCA in front of a
    // space. That byte is a UTF-8 lead byte without its continuation.
    damaged.replace(QStringLiteral("Марія "),
                    QStringLiteral("Марія%1 ").arg(QChar(QChar::ReplacementCharacter)));
    QTest::newRow("a line read with damage")
        << QStringLiteral("damaged")
        << QStringLiteral("«<NOTE>%1</NOTE>»: байти, що не є знаками UTF-8, замінено знаком «%2»")
               .arg(damaged, QString(QChar::ReplacementCharacter));
    QTest::newRow("an element not known")
        << QStringLiteral("unknown")
        << QStringLiteral("«<NOTX>%1</NOTX>»: невідомий елемент <NOTX>, його не імпортовано")
               .arg(percent);
    QTest::newRow("a line left out")
        << QStringLiteral("left out") << QStringLiteral("«%1» пропущено").arg(percent);
    // Here the estimate's own number holds "%2", "%L1" and "%%", and its term is the percent text,
    // which is not an integer.
    QTest::newRow("an estimate's number and its term that is no number")
        << QStringLiteral("number")
        << QStringLiteral("кошторис 1 (рахунок \"5%2 %L1 %%\"): '") + percent +
               QStringLiteral("' не верный формат значения целого числа");
}

void TestImports::refusalsQuoteTextsAsTheyAre()
{
    QFETCH(QString, where);
    QFETCH(QString, quoted);
    const QString percent = QStringLiteral("знижка 5%2 %1 Марія %3, націнка 3%4 %9");
    const QString tooLong = percent + QString(300 - percent.size(), u'Ж');
    JournalFixture f;
    Window w(f, true);
    DialogScript dialogs;
    if (where == QLatin1String("person")) {
        TestSupport::TempFolder folder;
        const QString book = folder.file(QStringLiteral("percent.xls"));
        // writeWorkbook returns an empty string on success. The long text goes into the row in the
        // place the data row calls the person.
        QCOMPARE(ImportFiles::writeWorkbook(
                     book, withHeader({sheetRow(QStringLiteral("П-1"), d(2008, 3, 5), {}, {}, {},
                                                {}, tooLong, {}, 100, 0, {}, 1, 1)})),
                 QString());
        importWorkbook(w, dialogs, book);
    } else {
        const bool number = where == QLatin1String("number");
        // For the number case, the header gets the placeholder-laden number; every other case uses
        // П-1.
        QStringList lines =
            costHeader(number ? QStringLiteral("5%2 %L1 %%") : QStringLiteral("П-1"));
        QByteArray bytes;
        if (number)
            lines.append(QStringLiteral("<TERMIN>%1</TERMIN>").arg(percent));
        else if (where == QLatin1String("address"))
            lines.append(QStringLiteral("<ADDRESS>%1</ADDRESS>").arg(tooLong));
        else if (where == QLatin1String("unknown"))
            lines.append(QStringLiteral("<NOTX>%1</NOTX>").arg(percent));
        else if (where == QLatin1String("left out"))
            lines.append(percent);
        else
            lines.append(QStringLiteral("<NOTE>%1</NOTE>").arg(percent));
        lines.append(QStringLiteral("</COST>"));
        bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
        // The replacement works on the encoded bytes, so a single invalid byte can be put into
        // otherwise valid UTF-8.
        if (where == QLatin1String("damaged"))
            bytes.replace(QStringLiteral("Марія ").toUtf8(),
                          QStringLiteral("Марія").toUtf8() + "\xCA ");
        importCostBytes(w, dialogs, bytes);
    }
    // Only the first message is checked, and it must hold the quoted text exactly.
    const QString account = messages(dialogs).value(0);
    QVERIFY2(account.contains(quoted), qPrintable(quoted + QStringLiteral("\n") + account));
}

// "How far it came" names an estimate without an invoice number by its
// place in the file and the number the journal gave it; a refusal, by its
// place alone.
void TestImports::costFileHowFarWithoutANumber()
{
    JournalFixture f;
    Window w(f, true);
    // Estimate 1 has no number but is whole. Estimate 2 has no number and a term "3x", and it is
    // refused. Estimate 3 carries Н-3.
    QStringList lines{QStringLiteral("<COSTS>"),
                      QStringLiteral("<COST>"),
                      QStringLiteral("<CUST_NAME>Бойко Ірина Олегівна</CUST_NAME>"),
                      QStringLiteral("</COST>"),
                      QStringLiteral("<COST>"),
                      QStringLiteral("<TERMIN>3x</TERMIN>"),
                      QStringLiteral("</COST>")};
    lines +=
        costHeader(QStringLiteral("Н-3"), {QStringLiteral("</COST>"), QStringLiteral("</COSTS>")});
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    {
        DialogScript dialogs;
        importCostBytes(w, dialogs, bytes);
        const QString account = messages(dialogs).value(0);
        // The refused estimate is named by its index and its line, 5, with no stored number.
        QVERIFY2(account.contains(QStringLiteral("Відмовлено:\nкошторис 2 з рядка 5 (без номера "
                                                 "рахунку): ")),
                 qPrintable(account));
    }
    // Estimates 1 and 3 are stored by the first import.
    QCOMPARE(f.count(QStringLiteral("Agreement")), 2);
    // The second import of the same bytes runs with StopOnProgress(1), so the account it yields is
    // checked for a stop after one estimate.
    StopOnProgress stop(1);
    DialogScript dialogs;
    importCostBytes(w, dialogs, bytes);
    // One more Agreement row is written before the stop.
    QCOMPARE(f.count(QStringLiteral("Agreement")), 3);
    // The highest ID_Agreement is taken as the row just written, and the number the journal stored
    // for it is read back.
    const QVariant newest = f.value(QStringLiteral("SELECT Max(ID_Agreement) FROM Agreement"));
    const QString given =
        field(f, "Agreement", "Score_Num", "ID_Agreement", newest.toInt()).toString();
    QVERIFY(!given.isEmpty());
    // The account must name the estimate by its index and line, 2, together with the number the
    // journal gave it.
    QVERIFY2(stoppedByUserAfter(messages(dialogs).value(0),
                                QStringLiteral("кошторис 1 з рядка 2 (без номера рахунку; записано "
                                               "як рахунок \"%1\")")
                                    .arg(given),
                                1),
             qPrintable(messages(dialogs).value(0)));
}
