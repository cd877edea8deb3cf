#include "DbFixture.h"
#include "support/HeldTransaction.h"

#include "platform/db/SqlOrder.h"
#include "platform/db/Transaction.h"

#include <atomic>
#include <limits>
#include <thread>

// The rows a dataset holds sorted and thinned in memory, as the engines'
// ORDER BY and WHERE would give them, and how long they stay current.
class TestDatasetSort : public QObject
{
    Q_OBJECT

private slots:
    void sortingRowsHeldAgreesWithOrderBy_data();
    void sortingRowsHeldAgreesWithOrderBy();
    void sortingManyRowsAgreesWithOrderBy();
    void textKeysOrderAsTheCollation();
    void openingSortedInMemory_data();
    void openingSortedInMemory();
    void sortingInMemoryFollowsTheClause_data();
    void sortingInMemoryFollowsTheClause();
    void sortingInMemoryRefusesWhatKeysCannotExpress();
    void sortingFloatsAsTheEngine();
    void keepingRowsAgreesWithWhere();
    void rowsCurrentUntilACommit();
};

namespace {

// A row's sort key as text, a Null apart from an empty text.
QString keyText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

// The area when above 0, else the key: a number of two columns, as a CASE orders it.
QVariant areaOrKey(const Dataset::FieldReader& field)
{
    const QVariant area = field(QStringLiteral("Area"));
    return !area.isNull() && area.toDouble() > 0 ? area : field(QStringLiteral("ID_People"));
}

} // namespace

void TestDatasetSort::sortingRowsHeldAgreesWithOrderBy_data()
{
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("field"); // empty: the area-or-key expression
    QTest::newRow("required text") << "Family"
                                   << "Family";
    QTest::newRow("text with Nulls and empty texts") << "Name"
                                                     << "Name";
    QTest::newRow("float with Nulls") << "Area"
                                      << "Area";
    QTest::newRow("date-time with Nulls") << "Born"
                                          << "Born";
    QTest::newRow("memo") << "Note"
                          << "Note";
    QTest::newRow("expression of two columns") << "CASE WHEN Area > 0 THEN Area ELSE ID_People END"
                                               << "";
}

// The rows held, sorted in memory, come in the order the engine's ORDER BY
// gives the same rows: the Ukrainian alphabet with its case and apostrophe,
// digits and Latin, Nulls where the engine puts them, and date-times.
void TestDatasetSort::sortingRowsHeldAgreesWithOrderBy()
{
    QFETCH(QString, orderBy);
    QFETCH(QString, field);
    DbFixture f;
    const QStringList families = {"Іваненко", "іваненко", "ІВАНЕНКО", "Иваненко", "Ґудзь",
                                  "Гудзь",    "Єрмак",    "Ермак",    "Їжак",     "Мар'ян",
                                  "Марян",    "Ан-на",    "Анна",     "Smith",    "smith",
                                  "10",       "9",        "Ярош",     "Яр ош",    "Щука"};
    const QStringList names = {"Ілля", "", "Юрій", "ілля", "Zoe", "Їва"};
    const QStringList notes = {"а", "Б", "", "ґ", "я", "Z", "1"};
    const QDate day(2024, 3, 31);
    for (int i = 0; i < 240; ++i) {
        const QVariant name = i % 7 == 3 ? QVariant() : QVariant(names[i % names.size()]);
        const QVariant area = i % 5 == 0 ? QVariant() : QVariant(double((i * 37) % 23) - 4.5);
        const QVariant born =
            i % 6 == 0
                ? QVariant()
                : QVariant(QDateTime(day.addDays((i * 13) % 9), QTime((i * 7) % 24, i % 60)));
        const QVariant note = i % 4 == 0 ? QVariant() : QVariant(notes[i % notes.size()]);
        f.connection().exec(
            QStringLiteral("INSERT INTO People (Family, Name, Area, Born, Note) VALUES (?, ?, ?, "
                           "?, ?)"),
            {families[(i * 7) % families.size()], name, area, born, note});
    }
    const auto keyOf = [&field](Dataset& ds) {
        const Dataset::FieldReader read = [&ds](const QString& name) {
            return ds.FieldByName(name).Value();
        };
        return keyText(field.isEmpty() ? areaOrKey(read) : read(field));
    };
    const auto keys = [&keyOf](Dataset& ds) {
        QStringList texts;
        for (ds.First(); !ds.Eof(); ds.Next())
            texts.append(keyOf(ds));
        return texts;
    };
    auto byEngine = f.query(QStringLiteral("SELECT * FROM People ORDER BY ") + orderBy);
    byEngine->Open();
    const QStringList expected = keys(*byEngine);

    auto held = f.query(QStringLiteral("SELECT * FROM People ORDER BY ID_People DESC"));
    held->Open();
    QVERIFY(held->Locate("ID_People", 17));
    f.addPerson("Новий"); // the snapshot stays as it was read
    held->sortRows(field.isEmpty()
                       ? Dataset::SortKey(areaOrKey)
                       : [&field](const Dataset::FieldReader& read) { return read(field); });
    QCOMPARE(held->FieldByName("ID_People").AsInteger(), 17); // on the same row
    QCOMPARE(held->RecordCount(), 240);
    QCOMPARE(keys(*held), expected);
    // A Locate after the sort finds its row.
    QVERIFY(held->Locate("ID_People", 200));
    QCOMPARE(held->FieldByName("ID_People").AsInteger(), 200);
}

// Texts keyed once for a sort compare as the collation compares them: keys
// that part after their first eight bytes or only in their last, texts the
// alphabet ranks alike (composed and decomposed, an invisible character),
// the empty text, and texts whose keys are longer than a short buffer.
void TestDatasetSort::textKeysOrderAsTheCollation()
{
    const QString longText = QString(300, QChar(0x0416)); // Ж
    const QStringList texts = {"",
                               "Замовник 12",
                               "Замовник 120",
                               "Замовник 1200",
                               "замовник 12",
                               "Замовник 12 ",
                               "Ко",
                               "Коваль",
                               QStringLiteral("Ко\u200Bваль"),
                               QStringLiteral("Ко\u0001валь"),
                               "Йосип",
                               QStringLiteral("И\u0306осип"),
                               "Ґава",
                               "Гава",
                               "Їжак",
                               "Іжак",
                               "a",
                               "A",
                               "1/5",
                               "1-5",
                               "12/5",
                               longText,
                               longText + u'а',
                               longText + u'Б',
                               QStringLiteral("\U0001D518ніверсал")};
    const QCollator collator = ukrainianCollator();
    SqlOrder order;
    std::vector<SqlOrder::Key> keys;
    for (const QString& text : texts)
        keys.push_back(order.key(text));
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j)
            QVERIFY2(sign(SqlOrder::compare(keys[size_t(i)], keys[size_t(j)])) ==
                         sign(compareUkrainian(collator, texts[i], texts[j])),
                     qPrintable(texts[i].left(20) + QStringLiteral(" / ") + texts[j].left(20)));
}

// A list long enough to be keyed in slices on several threads still comes in
// the engine's order; a key that fails in any slice changes nothing held.
void TestDatasetSort::sortingManyRowsAgreesWithOrderBy()
{
    DbFixture f;
    constexpr int rows = 40000;
    f.connection().exec(
        QStringLiteral(
            "INSERT INTO People (Family, Name) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
            "ALL SELECT i + 1 FROM n WHERE i < %1) SELECT CASE i % 6 WHEN 0 THEN "
            "'Іваненко' WHEN 1 THEN 'іваненко' WHEN 2 THEN 'Ґудзь' WHEN 3 THEN 'Мар''ян' "
            "WHEN 4 THEN 'Smith' ELSE 'Їжак' END || CAST((i * 7919) % 997 AS TEXT), "
            "CASE WHEN i % 11 = 0 THEN NULL ELSE 'Ім''я ' || CAST(i % 13 AS TEXT) END "
            "FROM n")
            .arg(rows));
    for (const QString& field : {QStringLiteral("Family"), QStringLiteral("Name")}) {
        auto byEngine =
            f.query(QStringLiteral("SELECT * FROM People ORDER BY %1, ID_People").arg(field));
        const QStringList expected = DbFixture::column(*byEngine, "ID_People");
        QCOMPARE(expected.size(), rows);
        auto held = f.query(QStringLiteral("SELECT * FROM People ORDER BY ID_People"));
        held->Open();
        QVERIFY(held->Locate("ID_People", 12345));
        held->sortRows([&field](const Dataset::FieldReader& read) { return read(field); });
        QCOMPARE(held->FieldByName("ID_People").AsInteger(), 12345);
        QCOMPARE(DbFixture::column(*held, "ID_People"), expected);

        // Only the rows of the last slice lack the field the key asks for there.
        const QStringList before = DbFixture::column(*held, "ID_People");
        QVERIFY(held->Locate("ID_People", 777));
        QVERIFY_THROWS_EXCEPTION(DbError, held->sortRows([](const Dataset::FieldReader& read) {
            return read(QStringLiteral("ID_People")).toInt() > rows - 10 ? read("NoSuchField")
                                                                         : QVariant(1);
        }));
        QCOMPARE(held->FieldByName("ID_People").AsInteger(), 777);
        QCOMPARE(DbFixture::column(*held, "ID_People"), before);

        // By a calculated copy of the field: the rows not yet calculated are
        // calculated once each, on the thread that sorts, never on the
        // threads keying the slices.
        auto calculated = f.query(QStringLiteral("SELECT * FROM People ORDER BY ID_People"));
        calculated->addCalculatedField("Copy", FieldType::String, 60);
        std::atomic<int> calls = 0, elsewhere = 0;
        const std::thread::id sorting = std::this_thread::get_id();
        calculated->OnCalcFields = [&](Dataset& d) {
            ++calls;
            if (std::this_thread::get_id() != sorting)
                ++elsewhere;
            d.FieldByName("Copy").setValue(d.FieldByName(field).Value());
        };
        calculated->Open();
        QVERIFY(calculated->Locate("ID_People", 12345));
        QVERIFY(!calculated->FieldByName("Copy").IsNull()); // one row calculated before
        calculated->sortRows([](const Dataset::FieldReader& read) { return read("Copy"); });
        QCOMPARE(elsewhere.load(), 0);
        QCOMPARE(calls.load(), rows);
        QCOMPARE(calculated->FieldByName("ID_People").AsInteger(), 12345);
        QCOMPARE(DbFixture::column(*calculated, "ID_People"), expected);
    }
}

void TestDatasetSort::openingSortedInMemory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<bool>("inMemory");
    QTest::newRow("the text's closing clause") << "SELECT * FROM People\r\nOrder by Family"
                                               << "Order by Family" << true;
    QTest::newRow("the same clause in other letters") << "SELECT * FROM People ORDER BY FAMILY"
                                                      << "Order by Family" << true;
    QTest::newRow("another closing clause") << "SELECT * FROM People ORDER BY Family"
                                            << "Order by Area" << false;
    QTest::newRow("not an order clause") << "SELECT * FROM People ORDER BY Family"
                                         << "Family" << false;
    QTest::newRow("no clause given") << "SELECT * FROM People ORDER BY Family"
                                     << "" << false;
}

// The rows come sorted by the key when the text closes with the clause, else
// in the text's own order; either way the text stays whole, the cursor on the
// first row, and a read again orders them by the text.
void TestDatasetSort::openingSortedInMemory()
{
    QFETCH(QString, text);
    QFETCH(QString, clause);
    QFETCH(bool, inMemory);
    DbFixture f;
    const QStringList families = {"Ярош", "ґава", "Мар'ян", "Гудзь", "іван", "Smith"};
    for (int i = 0; i < 36; ++i)
        f.addPerson(families[i % families.size()] + u' ' + QString::number(i), // no two alike
                    families[(i * 5 + 2) % families.size()]);
    const auto ordered = [&f](const QString& order) {
        auto read =
            f.query(QStringLiteral("SELECT * FROM People ORDER BY %1, ID_People").arg(order));
        return DbFixture::column(*read, "ID_People");
    };
    // A key other than the clause shows which way the rows were ordered.
    auto list = f.query(text);
    list->OpenSortedInMemory(clause, [](const Dataset::FieldReader& field) {
        return QVariant(field(QStringLiteral("Name")).toString() +
                        field(QStringLiteral("ID_People")).toString().rightJustified(3, u'0'));
    });
    QCOMPARE(list->CommandText(), text);
    QCOMPARE(list->RecNo(), 1);
    const QStringList textOrder = ordered(text.section(u' ', -1));
    QCOMPARE(DbFixture::column(*list, "ID_People"), inMemory ? ordered("Name") : textOrder);
    list->Close();
    list->Open();
    QCOMPARE(DbFixture::column(*list, "ID_People"), textOrder);
}

void TestDatasetSort::sortingInMemoryFollowsTheClause_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QStringList>("keys"); // fields; "shown" is COALESCE(Name, Note)
    QTest::newRow("descending text")
        << "Order by Name DESC, ID_People" << QStringList{"Name", "ID_People"};
    QTest::newRow("descending number, then text")
        << "ORDER BY Area Desc, Family, ID_People" << QStringList{"Area", "Family", "ID_People"};
    QTest::newRow("date, then descending number")
        << "Order By Born, Area DESC, ID_People" << QStringList{"Born", "Area", "ID_People"};
    QTest::newRow("Nulls written out")
        << "Order by Name NULLS LAST, Area DESC NULLS FIRST, ID_People"
        << QStringList{"Name", "Area", "ID_People"};
    QTest::newRow("text expression, descending")
        << "Order by COALESCE(Name, Note) DESC, ID_People" << QStringList{"shown", "ID_People"};
    QTest::newRow("collated column, descending")
        << "Order by Family COLLATE %1 DESC, ID_People" << QStringList{"Family", "ID_People"};
}

// A clause of several terms, each ascending or descending, with Nulls where
// the engines put them or where the clause says: the rows held come in the
// order the engine gives the whole text.
void TestDatasetSort::sortingInMemoryFollowsTheClause()
{
    QFETCH(QString, clause);
    QFETCH(QStringList, keys);
    DbFixture f;
    clause.replace(QStringLiteral("%1"), f.connection().dialect().collationName());
    const QStringList families = {"Ярош", "ґава", "Мар'ян", "Гудзь", "іван", "Smith", "Іван"};
    const QStringList names = {"Анна", "", "ґава", "Ігор", "Ярема"};
    for (int i = 0; i < 60; ++i) {
        const QVariant none;
        f.connection().exec(
            "INSERT INTO People (Family, Name, Area, Born, Note) VALUES (?, ?, ?, ?, ?)",
            {families[i % families.size()],
             i % 4 == 1 ? none : QVariant(names[(i * 3) % names.size()]),
             i % 5 == 2 ? none : QVariant(double((i * 7) % 6) - 1.5),
             i % 3 == 0 ? none : QVariant(QDateTime(QDate(2024, 1, 1 + (i * 11) % 5), QTime())),
             i % 2 ? none : QVariant(names[(i + 1) % names.size()])});
    }
    QList<Dataset::SortKey> sortKeys;
    for (const QString& key : keys) {
        if (key == u"shown")
            sortKeys.append([](const Dataset::FieldReader& field) {
                const QVariant name = field(QStringLiteral("Name"));
                return name.isNull() ? field(QStringLiteral("Note")) : name;
            });
        else
            sortKeys.append([key](const Dataset::FieldReader& field) { return field(key); });
    }
    const QString text = "SELECT * FROM People\r\n" + clause;
    auto byEngine = f.query(text);
    const QStringList expected = DbFixture::column(*byEngine, "ID_People");
    auto held = f.query(text);
    held->OpenSortedInMemory(clause, sortKeys);
    QCOMPARE(held->RecNo(), 1);
    QCOMPARE(DbFixture::column(*held, "ID_People"), expected);
}

// A clause whose terms the keys do not match, or with a collation other
// than the Ukrainian one, is refused before anything is read.
void TestDatasetSort::sortingInMemoryRefusesWhatKeysCannotExpress()
{
    DbFixture f;
    f.addPerson("Ярош");
    const Dataset::SortKey family = [](const Dataset::FieldReader& field) {
        return field(QStringLiteral("Family"));
    };
    for (const QString& clause : {QStringLiteral("Order by Family, Name"),
                                  QStringLiteral("Order by Family COLLATE \"C\"")}) {
        auto held = f.query("SELECT * FROM People " + clause);
        QVERIFY_THROWS_EXCEPTION(DbError, held->OpenSortedInMemory(clause, family));
        QVERIFY(!held->Active());
        QCOMPARE(held->CommandText(), "SELECT * FROM People " + clause);
    }
    auto held = f.query("SELECT * FROM People Order by Family");
    QVERIFY_THROWS_EXCEPTION(DbError,
                             held->OpenSortedInMemory("Order by Family", {family, family}));
}

// Floating-point values in memory come as the engine orders them: a
// PostgreSQL NaN after every number and infinity, Nulls first ascending and
// last descending; integers and large floats compared exactly.
void TestDatasetSort::sortingFloatsAsTheEngine()
{
    DbFixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<QVariant> areas = {
        3.0,  nan,        1.0, QVariant(), -inf,  inf, nan, 9007199254740992.0,
        -0.5, QVariant(), 2.0, 1e300,      -1e300};
    for (const QVariant& area : areas)
        f.addPerson("Особа", {}, area);
    for (const QString& direction : {QStringLiteral(""), QStringLiteral(" DESC")}) {
        const QString clause = "ORDER BY Area" + direction + ", ID_People";
        auto byEngine = f.query("SELECT * FROM People " + clause);
        const QStringList expected = DbFixture::column(*byEngine, "ID_People");
        auto held = f.query("SELECT * FROM People ORDER BY ID_People DESC");
        held->Open();
        held->sortRows({{[](const Dataset::FieldReader& field) { return field("Area"); },
                         !direction.isEmpty(), std::nullopt},
                        {[](const Dataset::FieldReader& field) { return field("ID_People"); },
                         false, std::nullopt}});
        QCOMPARE(DbFixture::column(*held, "ID_People"), expected);
    }
    // A whole number against a float near 2^63 and 2^53, exactly.
    auto held = f.query("SELECT * FROM People ORDER BY ID_People");
    held->Open();
    const QList<QVariant> mixed = {QVariant(qint64(9007199254740993)),
                                   QVariant(9007199254740992.0),
                                   QVariant(std::numeric_limits<qint64>::max()),
                                   QVariant(9223372036854775808.0),
                                   QVariant(2.5),
                                   QVariant(2)};
    held->sortRows([&mixed](const Dataset::FieldReader& field) {
        return mixed[(field("ID_People").toInt() - 1) % mixed.size()];
    });
    QCOMPARE(DbFixture::column(*held, "ID_People").join(u' '),
             QString("6 12 5 11 2 8 1 7 13 3 9 4 10"));
}

// Rows thinned in memory are the rows a WHERE of the same test reads, in the
// order held; the cursor stays on its row while the row stays.
void TestDatasetSort::keepingRowsAgreesWithWhere()
{
    DbFixture f;
    for (int i = 0; i < 60; ++i)
        f.addPerson(QStringLiteral("Особа %1").arg(i), {},
                    i % 4 == 0 ? QVariant() : QVariant(double(i % 9) - 3));
    auto where = f.query("SELECT * FROM People WHERE Area > 0 ORDER BY Family");
    const QStringList expected = DbFixture::column(*where, "ID_People");
    auto held = f.query("SELECT * FROM People ORDER BY Family");
    held->Open();
    QVERIFY(held->Locate("ID_People", 6)); // area 2: it stays
    f.addPerson("Новий", {}, 5.0);         // the snapshot stays as it was read
    held->keepRows([](const Dataset::FieldReader& field) {
        const QVariant area = field("Area");
        return !area.isNull() && area.toDouble() > 0;
    });
    QCOMPARE(held->FieldByName("ID_People").AsInteger(), 6);
    QCOMPARE(DbFixture::column(*held, "ID_People"), expected);
    held->keepRows([](const Dataset::FieldReader& field) { return field("Area").toDouble() > 5; });
    QCOMPARE(held->RecordCount(), 0);
    QVERIFY(held->IsEmpty());
}

// The rows held stay current until a change is committed: by another
// connection (one with its transaction still open leaves them current until
// it commits), by the dataset's own connection or by its own post, and never
// inside a transaction of its own connection. A read makes them current again.
// What other connections read, and what is written to another database of
// the server, leave them current.
void TestDatasetSort::rowsCurrentUntilACommit()
{
    DbFixture f;
    const int first = f.addPerson("Бондар");
    f.addPerson("Вовк");
    auto other = f.db.connect();
    TestSupport::TestDatabase elsewhere;
    elsewhere.connection().exec("CREATE TABLE Elsewhere (A integer)");
    struct Case
    {
        const char* name;
        std::function<void(Dataset&)> change;
        bool current;
    };
    const QList<Case> cases = {
        {"nothing changed", [](Dataset&) {}, true},
        {"another database written",
         [&](Dataset&) {
             elsewhere.connection().exec("INSERT INTO Elsewhere (A) VALUES (1)");
             Transaction t(elsewhere.connection());
             elsewhere.connection().exec("UPDATE Elsewhere SET A = A + 1");
             t.commit();
         },
         true},
        {"another connection reads, in a transaction too",
         [&](Dataset&) {
             other->scalar("SELECT COUNT(*) FROM People");
             Transaction t(*other);
             other->scalar("SELECT MAX(ID_People) FROM People");
             t.commit();
         },
         true},
        {"another connection inserts",
         [&](Dataset&) { other->exec("INSERT INTO People (Family) VALUES ('Андрієнко')"); }, false},
        {"another connection updates",
         [&](Dataset&) {
             other->exec("UPDATE People SET Area = Area + 1 WHERE ID_People = ?", {first});
         },
         false},
        {"another connection deletes",
         [&](Dataset&) { other->exec("DELETE FROM People WHERE Family = 'Андрієнко'"); }, false},
        {"another connection's transaction still open",
         [&](Dataset&) {
             other->beginLevel();
             other->exec("UPDATE People SET Name = 'Іван' WHERE ID_People = ?", {first});
         },
         true},
        {"that transaction committed", [&](Dataset&) { other->commitLevel(); }, false},
        {"its own connection writes",
         [&](Dataset&) { f.connection().exec("UPDATE People SET Name = 'Петро'"); }, false},
        {"its own post",
         [](Dataset& d) {
             d.Edit();
             d.FieldByName("Area").setValue(7.5);
             d.Post();
         },
         false},
    };
    auto ds = f.table("People", "Family");
    ds->Open();
    QVERIFY(!ds->RowsCurrent()); // not asked to track changes
    ds->setTracksChanges(true);
    ds->Refresh();
    for (const Case& c : cases) {
        c.change(*ds);
        if (c.current) {
            QVERIFY2(ds->RowsCurrent(), c.name);
        } else {
            QVERIFY2(!ds->RowsCurrent(), c.name);
            ds->Refresh();
            QVERIFY2(ds->RowsCurrent(), c.name);
        }
    }
    QCOMPARE(DbFixture::column(*ds, "Name"), QStringList({"Петро", "Петро"}));
    // Another workstation's write held open on a thread of its own: current
    // until it commits.
    {
        TestSupport::HeldTransaction held(
            f.db.params(), [](Connection& c) { c.exec("UPDATE People SET Area = 1"); });
        QVERIFY(held.waitInside());
        QVERIFY(ds->RowsCurrent());
        QCOMPARE(held.finish(), QString());
        QVERIFY(!ds->RowsCurrent());
        ds->Refresh();
    }
    // A workstation that goes away with its write open commits nothing.
    {
        auto leaving = f.db.connect();
        leaving->beginLevel();
        leaving->exec("DELETE FROM People");
        leaving.reset();
        QVERIFY(ds->RowsCurrent());
        QCOMPARE(ds->RecordCount(), 2);
    }
    // Inside a transaction of its own connection nothing is known to be committed.
    f.connection().beginLevel();
    QVERIFY(!ds->RowsCurrent());
    f.connection().rollbackLevel();
    QVERIFY(ds->RowsCurrent());
    ds->Close();
    QVERIFY(!ds->RowsCurrent());
}

VORN_DB_TEST_MAIN(TestDatasetSort)
#include "tst_dataset_sort.moc"
