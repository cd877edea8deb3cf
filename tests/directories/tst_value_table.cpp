// The value table of a subsection: the paste reader and copy writer as
// tables of cases, the bulk corrections as pure rules, and the form over a
// database (both engines): paste from the clipboard, a bad clipboard writing
// nothing, copy then paste, the corrections in one transaction, the rows
// typed in the grid and the closing rule.
#include "CatalogueFixture.h"

#include "directories/catalogue/LstSrvTable.h"
#include "directories/catalogue/ValueTable.h"
#include "platform/db/DbError.h"
#include "platform/text/AppError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

using namespace ValueTable;

namespace {

// A pasted row as "column=value ...", "∅" for an empty value.
QString described(const RowValues& row)
{
    // Pairs come out in the order the row yields them, so an expected string also pins which
    // columns the reader set and in what order. A column set to null shows as ∅, while a column
    // never set is simply absent.
    QStringList parts;
    for (const auto& [column, value] : row)
        parts.append(column + u'=' +
                     (value.isNull() ? QStringLiteral("∅") : CatalogueFixture::text(value)));
    return parts.join(u' ');
}

// One string per pasted row, so a wrong row count also fails the comparison.
QStringList described(const QList<RowValues>& rows)
{
    QStringList all;
    for (const RowValues& row : rows)
        all.append(described(row));
    return all;
}

// Goes through copyColumns() rather than the Row itself, so columns always appear in copy order. A
// column the Row lacks is left out instead of being shown as ∅.
QString described(const Row& row)
{
    QStringList parts;
    for (const QString& column : copyColumns())
        if (row.contains(column))
            parts.append(
                column + u'=' +
                (row[column].isNull() ? QStringLiteral("∅") : CatalogueFixture::text(row[column])));
    return parts.join(u' ');
}

// Only the first six values count. values.value(i) returns an invalid QVariant past the end, so a
// shorter list leaves the remaining parameters null.
Row parameters(const QVariantList& values)
{
    Row row;
    for (int i = 0; i < 6; ++i)
        row.insert(QStringLiteral("Parameter%1").arg(i + 1), values.value(i));
    return row;
}

// An untyped null, standing for an empty cell in the rule tables below.
const QVariant none;

// The value-table columns of a section's rows, by number.
const QString kRows = QStringLiteral(
    "SELECT Number, ID_Unit, ID_Category, Parameter1, Parameter2, Parameter3, Parameter4, "
    "Parameter5, Parameter6, A, DaysA, B, DaysB FROM ServiceTbl WHERE ID_ServiceList = ? "
    "ORDER BY Number, ID_ServiceTbl");

} // namespace

// The pure rules are checked first from tables of cases. Each form test afterwards builds its own
// TableCase and drives the form through its actions.
class TestValueTable : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void pasteReader_data();
    void pasteReader();
    void pairCellsReadStrictly_data();
    void pairCellsReadStrictly();
    void copyWriter();
    void corrections_data();
    void corrections();
    void columnsInUse_data();
    void columnsInUse();

    void pasteFromClipboard();
    void badClipboardWritesNothing();
    void copyThenPasteIntoAnotherSection();
    void rotateAndSwapRestoreRows();
    void clearUnusedByParameterCodes();
    void failedCorrectionChangesNoRow();
    void rowsTypedInTheGrid();
    void closingKeepsOnlyCostedRows();
};

// Each case is one clipboard text and the rows it should give, described as column=value. The
// number of tab cells on a line decides which columns they fill, and bar-separated 'days/cost'
// cells fill DaysB and B.
void TestValueTable::pasteReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    // '12/300' reads as DaysB 12 and B 300, giving one row per pair.
    QTest::newRow("pairs on one line")
        << "12/300|15/420" << QStringList{"B=300 DaysB=12", "B=420 DaysB=15"};
    QTest::newRow("a pair cell without a slash is skipped")
        << "12/300|x|15/420\r\n"
        << QStringList{"B=300 DaysB=12", "B=420 DaysB=15"};
    QTest::newRow("pairs on lines of LF")
        << "1/2\n3/4|" << QStringList{"B=2 DaysB=1", "B=4 DaysB=3"};
    // Without a bar the slashed text is not read as pairs, and with no tab it gives no rows at
    // all.
    QTest::newRow("slashes without a bar paste nothing") << "1/2\n3/4" << QStringList{};
    QTest::newRow("one cell: A") << "250\t" << QStringList{"A=250"};
    // A zero in A or B is written as empty, while a zero in a parameter column is kept, as the
    // four-cell case shows.
    QTest::newRow("two cells, a zero A is empty") << "0\t5" << QStringList{"A=∅ B=5"};
    QTest::newRow("three cells: Parameter2, A, B; a zero B is empty")
        << "5\t100\t0" << QStringList{"Parameter2=5 A=100 B=∅"};
    // Four cells: '0\t1\t1200\t800' gives Parameter3=0, Parameter4=1, A=1200, B=800.
    QTest::newRow("four cells: the second range")
        << "0\t1\t1200\t800" << QStringList{"Parameter3=0 Parameter4=1 A=1200 B=800"};
    QTest::newRow("five cells: the category first")
        << "2\t1\t5\t1800\t1100"
        << QStringList{"ID_Category=2 Parameter3=1 Parameter4=5 A=1800 B=1100"};
    QTest::newRow("six cells") << "1\t2\t3\t4\t5\t6"
                               << QStringList{"ID_Category=1 Parameter2=2 Parameter3=3 "
                                              "Parameter4=4 A=5 B=6"};
    QTest::newRow("seven cells") << "1\t2\t3\t4\t5\t6\t7"
                                 << QStringList{"ID_Category=1 Parameter2=2 Parameter3=3 "
                                                "Parameter4=4 Parameter5=5 A=6 B=7"};
    // An empty cell reads 0. With eight cells the second cell is Parameter2, so the 0 is set.
    QTest::newRow("eight cells, an empty second cell is 0")
        << "1\t\t3\t4\t5\t6\t7\t8"
        << QStringList{"ID_Category=1 Parameter2=0 Parameter3=3 Parameter4=4 Parameter5=5 "
                       "Parameter6=6 A=7 B=8"};
    // With nine cells the second cell is Parameter1, and there the 0 is left unset. The remaining
    // cells fill Parameter2 to Parameter6, A and B.
    QTest::newRow("nine cells, an empty second cell leaves Parameter1 unset")
        << "1\t\t3\t4\t5\t6\t7\t8\t9"
        << QStringList{"ID_Category=1 Parameter2=3 Parameter3=4 Parameter4=5 Parameter5=6 "
                       "Parameter6=7 A=8 B=9"};
    QTest::newRow("a trailing tab adds no cell") << "1\t2\t" << QStringList{"A=1 B=2"};
    // Ten cells give one row with no columns set, which is not the same as no row; compare the
    // plain-text case.
    QTest::newRow("ten cells set nothing") << "1\t2\t3\t4\t5\t6\t7\t8\t9\t10" << QStringList{""};
    QTest::newRow("fourteen cells set nothing")
        << "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14" << QStringList{""};
    // Thirteen cells are the full copy layout. A 0 or blank cell is skipped, so Parameter1=0 and
    // DaysB=0 stay unset, and '1200,50' reads as 1200.5.
    QTest::newRow("thirteen cells set what is above 0")
        << "5\t2\t1\t0\t1\t\t\t\t\t1200,50\t3\t800\t0"
        << QStringList{"Number=5 ID_Unit=2 ID_Category=1 Parameter2=1 A=1200.5 DaysA=3 B=800"};
    // With no tab, a line holding double blanks becomes one A cell with the blanks dropped: '100
    // 200' reads as 100200.
    QTest::newRow("double blanks: one cell a line into A")
        << "100  200\n300  400" << QStringList{"A=100200", "A=300400"};
    QTest::newRow("lines split at LF") << "1\t2\n3\t4" << QStringList{"A=1 B=2", "A=3 B=4"};
    QTest::newRow("lines split at CR") << "1\t2\r3\t4" << QStringList{"A=1 B=2", "A=3 B=4"};
    QTest::newRow("lines split at CR LF, empty lines skipped") << "1\t2\r\n\r\n3\t4\r\n"
                                                               << QStringList{"A=1 B=2", "A=3 B=4"};
    // Unlike pair cells, tab cells that fail to read fall back to 0. Here three cells give
    // Parameter2=0, A=5, B=7.
    QTest::newRow("unreadable cells read 0") << "abc\t5\t7" << QStringList{"Parameter2=0 A=5 B=7"};
    QTest::newRow("a point or a comma as the separator")
        << "1.5\t2,25" << QStringList{"A=1.5 B=2.25"};
    // A line with no tab, bar or double blank gives no row.
    QTest::newRow("plain text pastes nothing") << "hello" << QStringList{};
    QTest::newRow("an empty text pastes nothing") << "" << QStringList{};
}

void TestValueTable::pasteReader()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    // Comparing the whole list also checks how many rows the text gives and their order.
    QCOMPARE(described(parsePaste(text)), rows);
}

void TestValueTable::pairCellsReadStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Pair cells are read strictly: one bad number throws, even after a good pair. The message
    // quotes the text that failed, which is '' for the missing cost after '2,5/'.
    QTest::newRow("no cost") << "12/300|2,5/"
                             << "'' не верный формат числового значения";
    QTest::newRow("letters") << "a/b|"
                             << "'b' не верный формат числового значения";
}

void TestValueTable::pairCellsReadStrictly()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    // conversionErrorOf gives the text of the conversion error the call raises, compared as is.
    QCOMPARE(TestSupport::conversionErrorOf([&] { parsePaste(text); }), error);
}

void TestValueTable::copyWriter()
{
    // copyLine ends every cell with a tab, the last one included, and keeps an empty text as an
    // empty cell. copyBlock puts CR LF between lines but not after the last, and gives a null
    // QString for no lines.
    QCOMPARE(copyLine({"1", "", "2,50"}), QStringLiteral("1\t\t2,50\t"));
    QCOMPARE(copyBlock({"a\t", "b\t"}), QStringLiteral("a\t\r\nb\t"));
    QCOMPARE(copyBlock({}), QString());
    // A copied line pastes back as thirteen cells.
    QStringList texts;
    for (int i = 0; i < 13; ++i)
        texts.append(QString::number(i + 1));
    // The trailing tab adds no cell, so thirteen texts come back as thirteen cells. With no zeros
    // or blanks, each fills its column in copy order.
    QCOMPARE(tableCells(copyLine(texts)).size(), 13);
    QCOMPARE(described(parsePaste(copyLine(texts))),
             QStringList{"Number=1 ID_Unit=2 ID_Category=3 Parameter1=4 Parameter2=5 "
                         "Parameter3=6 Parameter4=7 Parameter5=8 Parameter6=9 A=10 DaysA=11 "
                         "B=12 DaysB=13"});
}

// Each case names the corrections to apply in turn, the row before, and the columns after,
// described in copy order.
void TestValueTable::corrections_data()
{
    QTest::addColumn<QString>("correction");
    QTest::addColumn<Row>("before");
    QTest::addColumn<QString>("after");
    Row costs{{"A", 100.0}, {"B", none}, {"DaysA", 2.0}, {"DaysB", 0.0}};
    // Swap exchanges A with B and DaysA with DaysB, reading empty as 0 and writing 0 as empty: B=∅
    // gives A=∅, and DaysB=0 gives DaysA=∅.
    QTest::newRow("swap: empty reads 0, zeros become empty")
        << "swap" << costs << "A=∅ DaysA=∅ B=100 DaysB=2";
    const Row sixParameters = parameters({1.0, 2.0, 0.0, none, 5.0, 6.0});
    // Rotating left moves each parameter down one column and Parameter1 to Parameter6. From {1, 2,
    // 0, ∅, 5, 6} it gives {2, ∅, ∅, 5, 6, 1}, with the 0 coming out empty.
    QTest::newRow("rotate left") << "left" << sixParameters
                                 << "Parameter1=2 Parameter2=∅ Parameter3=∅ Parameter4=5 "
                                    "Parameter5=6 Parameter6=1";
    QTest::newRow("rotate right") << "right" << sixParameters
                                  << "Parameter1=6 Parameter2=1 Parameter3=2 Parameter4=∅ "
                                     "Parameter5=∅ Parameter6=5";
    // A rotation is not undone exactly: left then right restores the order, but the 0 that started
    // in Parameter3 is now empty.
    QTest::newRow("left then right: back, zeros empty")
        << "left right" << sixParameters
        << "Parameter1=1 Parameter2=2 Parameter3=∅ Parameter4=∅ Parameter5=5 Parameter6=6";
    QTest::newRow("swap twice: back, zeros empty")
        << "swap swap" << costs << "A=100 DaysA=2 B=∅ DaysB=∅";
}

void TestValueTable::corrections()
{
    QFETCH(QString, correction);
    QFETCH(Row, before);
    QFETCH(QString, after);
    Row row = before;
    // Steps run left to right; any word other than swap or left means rotateRight.
    for (const QString& step : correction.split(u' '))
        row = step == QLatin1String("swap")   ? swapCosts(row)
              : step == QLatin1String("left") ? rotateLeft(row)
                                              : rotateRight(row);
    QCOMPARE(described(row), after);
}

// Each case gives the ID_TypeValue codes of a section's parameters, the category, and the columns
// clearUnused leaves. In these cases code 0 keeps ID_Category, codes 9 and 1 together keep
// Parameter1 and Parameter2, and codes 7 and 8 together keep Parameter5 and Parameter6.
void TestValueTable::columnsInUse_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("after");
    const QString used = QStringLiteral(
        "ID_Category=%1 Parameter1=0 Parameter2=7 Parameter3=∅ Parameter4=∅ Parameter5=∅ "
        "Parameter6=∅");
    QTest::newRow("category and the first range in use")
        << QList<int>{0, 9, 1} << "0" << used.arg(QStringLiteral("0"));
    // An unused category is emptied only when it is 0; a non-zero category is kept, as the next
    // case shows.
    QTest::newRow("the category unused: a 0 is emptied")
        << QList<int>{9, 1, 4} << "0" << used.arg(QStringLiteral("∅"));
    QTest::newRow("the category unused: a number is kept")
        << QList<int>{9, 1, 5, 6} << "3" << used.arg(QStringLiteral("3"));
    QTest::newRow("the third range and no other")
        << QList<int>{7, 8} << "0"
        << "ID_Category=∅ Parameter1=∅ Parameter2=∅ Parameter3=∅ Parameter4=∅ Parameter5=5 "
           "Parameter6=6";
}

void TestValueTable::columnsInUse()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, category);
    QFETCH(QString, after);
    // Every case starts from Parameter1=0 and Parameter2 to Parameter6 set to 7, 3, 4, 5, 6, so
    // both a kept 0 and an emptied number can be seen.
    Row row = parameters({0.0, 7.0, 3.0, 4.0, 5.0, 6.0});
    row.insert(QStringLiteral("ID_Category"), category.toInt());
    QCOMPARE(described(clearUnused(row, ValueTable::columnsInUse(codes))), after);
}

// --- the form over a database ----------------------------------------------------------

namespace {

// A collection with a section and two subsections of it, the first current.
struct TableCase
{
    CatalogueFixture c;
    // Declared after c, so the fixture is built before the form is looked up; members are
    // initialised in declaration order.
    TListSrvTable& form = formNamed<TListSrvTable>(QStringLiteral("TListSrvTable"));

    TableCase()
    {
        c.service(1, QStringLiteral("Збірник"));
        c.section(10, 1, 0, 1, QStringLiteral("Розділ"));
        c.section(11, 1, 10, 1, QStringLiteral("Перший підрозділ"));
        c.section(12, 1, 10, 2, QStringLiteral("Другий підрозділ"));
        // show(1, 10, 11) opens the form on subsection 11. Tests that add rows call it again so
        // the form reads them.
        c.show(1, 10, 11);
    }
    // values follow kRows order from Number to DaysB, so an inserted row and its rows() string
    // line up column by column. Keys count up from 1 for each case and are written into the SQL
    // text; only the section and the values are bound.
    void row(int section, const QVariantList& values)
    {
        QVariantList binds{section};
        binds += values;
        c.f.db->exec(QStringLiteral("INSERT INTO ServiceTbl (ID_ServiceTbl, ID_ServiceList, "
                                    "Number, ID_Unit, ID_Category, Parameter1, Parameter2, "
                                    "Parameter3, Parameter4, Parameter5, Parameter6, A, DaysA, B, "
                                    "DaysB) VALUES (%1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(++m_key),
                     binds);
    }
    // Each row comes back as one string joined by '|' in kRows order, with ∅ for null, as the
    // expected strings show.
    QStringList rows(int section) { return c.rows(kRows, {section}); }
    // Selects whole rows from the first to the last, so the copy action takes every row.
    void selectAll()
    {
        form.DBGrid1->selectionModel()->select(
            QItemSelection(form.DBGrid1->model()->index(0, 0),
                           form.DBGrid1->model()->index(form.DBGrid1->model()->rowCount() - 1, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private:
    // Last key used by row(); each TableCase starts again from 0.
    int m_key = 0;
};

// Nulls that carry a type, for binding to the real and integer columns in row(). The rule tables
// use the untyped none.
const QVariant nullReal = QVariant(QMetaType(QMetaType::Double));
const QVariant nullInt = QVariant(QMetaType(QMetaType::Int));

} // namespace

void TestValueTable::pasteFromClipboard()
{
    TableCase t;
    // Each line has four cells: '0\t1\t1200\t800' sets Parameter3=0, Parameter4=1, A=1200, B=800.
    // A line carries no number, so the rows get 1 and 2 in order. The zero B of the second line
    // stays empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("0\t1\t1200\t800\n1\t5\t1800\t0\n"));
    t.form.action(QStringLiteral("N2"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|∅|0|1|∅|∅|1200|∅|800|∅", "2|∅|∅|∅|∅|1|5|∅|∅|1800|∅|∅|∅"}));
    // The form's dataset shows the two pasted rows without being reopened, and the other
    // subsection gets none.
    QCOMPARE(t.form.dataset().RecordCount(), 2);
    QVERIFY(t.rows(12).isEmpty());
}

void TestValueTable::badClipboardWritesNothing()
{
    TableCase t;
    t.row(11, {1, nullInt, nullInt, nullReal, nullReal, nullReal, nullReal, nullReal, nullReal,
               100.0, nullReal, nullReal, nullReal});
    t.c.show(1, 10, 11);
    DialogScript script;
    script->answer(mrOk); // the conversion error
    // The first two pairs are good and the third has no cost. The error is shown once and
    // answered, and neither good pair is written.
    QGuiApplication::clipboard()->setText(QStringLiteral("12/300|15/420|2,5/"));
    t.form.action(QStringLiteral("N2"))->trigger();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(), QStringList{"'' не верный формат числового значения"});
    QCOMPARE(t.rows(11).size(), 1);
    QCOMPARE(t.form.dataset().RecordCount(), 1);
    // The dataset is back in browse state with only its first row, so no half-pasted insert is
    // left open.
    QCOMPARE(t.form.dataset().State(), DatasetState::Browse);
}

void TestValueTable::copyThenPasteIntoAnotherSection()
{
    TableCase t;
    t.row(11,
          {1, 2, 3, 0.0, 10.0, nullReal, nullReal, nullReal, nullReal, 1200.5, 3.0, 800.0, 2.0});
    t.row(11, {2, 2, 3, 10.0, 20.0, 1.0, 2.0, 3.0, 4.0, 1500.0, nullReal, nullReal, 0.0});
    t.row(11, {3, nullInt, 4, 20.0, 30.0, nullReal, nullReal, nullReal, nullReal, nullReal, 1.0,
               900.0, 1.5});
    t.c.show(1, 10, 11);
    t.selectAll();
    t.form.action(QStringLiteral("N6"))->trigger();
    // A and B are written with two decimals and a comma, while days and parameters get only the
    // digits they need ('1,5', '3'). Null becomes an empty cell. Each line ends with a tab, and
    // lines are joined by CR LF.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("1\t2\t3\t0\t10\t\t\t\t\t1200,50\t3\t800,00\t2\t\r\n"
                            "2\t2\t3\t10\t20\t1\t2\t3\t4\t1500,00\t\t\t0\t\r\n"
                            "3\t\t4\t20\t30\t\t\t\t\t\t1\t900,00\t1,5\t"));
    // Switching to subsection 12 and pasting the copied thirteen-cell lines keeps their numbers 1,
    // 2 and 3.
    t.c.show(1, 10, 12);
    t.form.action(QStringLiteral("N2"))->trigger();
    // The same rows, but for the zeros and empty values, which a paste does not set.
    QCOMPARE(t.rows(12),
             (QStringList{"1|2|3|∅|10|∅|∅|∅|∅|1200.5|3|800|2", "2|2|3|10|20|1|2|3|4|1500|∅|∅|∅",
                          "3|∅|4|20|30|∅|∅|∅|∅|∅|1|900|1.5"}));
    // Nothing selected: the clipboard gets an empty text.
    t.form.DBGrid1->clearSelection();
    t.form.action(QStringLiteral("N6"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestValueTable::rotateAndSwapRestoreRows()
{
    TableCase t;
    // Row 1 holds a 0 in Parameter1 and a null in Parameter4, so each rotation shows both being
    // carried as empty. Its DaysB=0 shows that rotations leave the cost columns alone.
    t.row(11, {1, nullInt, nullInt, 0.0, 1.0, 2.0, nullReal, 4.0, 5.0, 100.0, 2.0, nullReal, 0.0});
    t.row(11, {2, nullInt, nullInt, 1.0, 5.0, nullReal, nullReal, nullReal, nullReal, 200.0,
               nullReal, 50.0, 1.0});
    t.row(12, {1, nullInt, nullInt, 7.0, 8.0, nullReal, nullReal, nullReal, nullReal, 1.0, nullReal,
               nullReal, nullReal});
    t.c.show(1, 10, 11);
    const QStringList other = t.rows(12);
    DialogScript script;
    script->answer(mrYes);
    // Rotating left asks first. Answered Yes, it rewrites every row of subsection 11: row 1's {0,
    // 1, 2, ∅, 4, 5} becomes {1, 2, ∅, 4, 5, ∅}, the 0 ending empty in Parameter6.
    t.form.action(QStringLiteral("ToolButton8"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|1|2|∅|4|5|∅|100|2|∅|0", "2|∅|∅|5|∅|∅|∅|∅|1|200|∅|50|1"}));
    script->answer(mrYes);
    // Rotating right then gives {∅, 1, 2, ∅, 4, 5}; the starting 0 is now lost.
    t.form.action(QStringLiteral("ToolButton9"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|1|2|∅|4|5|100|2|∅|0", "2|∅|∅|1|5|∅|∅|∅|∅|200|∅|50|1"}));
    script->answer(mrYes);
    // The swap on row 1 (A=100, DaysA=2, B=∅, DaysB=0) gives A=∅, DaysA=∅, B=100, DaysB=2.
    t.form.action(QStringLiteral("ToolButton5"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|1|2|∅|4|5|∅|∅|100|2", "2|∅|∅|1|5|∅|∅|∅|∅|50|1|200|∅"}));
    script->answer(mrYes);
    // Swapping back restores A=100 and DaysA=2, but DaysB, once 0, is now empty.
    t.form.action(QStringLiteral("ToolButton5"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|1|2|∅|4|5|100|2|∅|∅", "2|∅|∅|1|5|∅|∅|∅|∅|200|∅|50|1"}));
    // Answered No: nothing changes.
    script->answer(mrNo);
    t.form.action(QStringLiteral("ToolButton8"))->trigger();
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|1|2|∅|4|5|100|2|∅|∅", "2|∅|∅|1|5|∅|∅|∅|∅|200|∅|50|1"}));
    // The question answered No is still shown, so five questions appear in all.
    QCOMPARE(script->shownTexts(),
             (QStringList{"Зсунути параметри вліво ?", "Зсунути параметри вправо ?",
                          "Поміняти місцями показники А та В ?",
                          "Поміняти місцями показники А та В ?", "Зсунути параметри вліво ?"}));
    // Subsection 12 is read before any correction and must match after all of them.
    QCOMPARE(t.rows(12), other);
}

void TestValueTable::clearUnusedByParameterCodes()
{
    TableCase t;
    int key = 0;
    // The codes 0, 9 and 1 are those of the first columnsInUse case, so the same columns are
    // expected to stay.
    for (int code : {0, 9, 1})
        t.c.f.db->exec(QStringLiteral("INSERT INTO ServiceParam (ID_ServiceParam, ID_ServiceList, "
                                      "Number, ID_TypeValue) VALUES (?, 11, ?, ?)"),
                       {++key, key, code});
    t.row(11, {1, nullInt, 0, 0.0, 10.0, 3.0, 4.0, 5.0, 6.0, 100.0, nullReal, nullReal, nullReal});
    t.row(11, {2, nullInt, 2, 10.0, 20.0, 0.0, nullReal, 7.0, 0.0, 200.0, nullReal, nullReal,
               nullReal});
    t.c.show(1, 10, 11);
    DialogScript script;
    // Cancel leaves the first row as it was, zeros included.
    script->answer(mrCancel);
    t.form.action(QStringLiteral("ToolButton10"))->trigger();
    QCOMPARE(t.rows(11).first(), QStringLiteral("1|∅|0|0|10|3|4|5|6|100|∅|∅|∅"));
    script->answer(mrOk);
    t.form.action(QStringLiteral("ToolButton10"))->trigger();
    QCOMPARE(script->shownTexts(),
             (QStringList{"Очистить нулеве значеня полей ?", "Очистить нулеве значеня полей ?"}));
    // With OK, ID_Category, Parameter1 and Parameter2 keep their values, 0 included. Parameter3 to
    // Parameter6 are emptied in both rows, whether they held 0, a number or null.
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|0|0|10|∅|∅|∅|∅|100|∅|∅|∅", "2|∅|2|10|20|∅|∅|∅|∅|200|∅|∅|∅"}));
}

// A row that cannot be written stops the correction: every row stays as it was.
void TestValueTable::failedCorrectionChangesNoRow()
{
    TableCase t;
    for (int n = 1; n <= 3; ++n)
        t.row(11, {n, nullInt, nullInt, 1.0, 2.0, nullReal, nullReal, nullReal, nullReal, 100.0 * n,
                   nullReal, nullReal, nullReal});
    t.c.show(1, 10, 11);
    const QStringList before = t.rows(11);
    Dataset& table = *t.c.dm4->TbSrvTable;
    // The original handler is kept and still called for the other rows, so only the row numbered 3
    // fails to post.
    const Dataset::Handler keyRule = table.BeforePost;
    table.BeforePost = [keyRule](Dataset& d) {
        if (d.FieldByName(QStringLiteral("Number")).AsInteger() == 3)
            throw DbError(QStringLiteral("Запис не записано."));
        keyRule(d);
    };
    DialogScript script;
    // Yes answers the question before the swap, and OK answers the error message that follows it.
    script->answer(mrYes).answer(mrOk);
    t.form.action(QStringLiteral("ToolButton5"))->trigger();
    // Restored right after the action, before any check can return early from the test.
    table.BeforePost = keyRule;
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Запис не записано."));
    // Even the rows the handler let through are unchanged, so the swap is written for all rows or
    // for none.
    QCOMPARE(t.rows(11), before);
    QCOMPARE(table.State(), DatasetState::Browse);
    // The dataset's current record also holds its stored A, 100 times its record number, not a
    // swapped value left in the buffer.
    QCOMPARE(table.FieldByName(QStringLiteral("A")).AsFloat(), 100.0 * table.RecNo());
}

void TestValueTable::rowsTypedInTheGrid()
{
    TableCase t;
    DialogScript script;
    // The modal driver runs while the form is shown, so everything typed happens inside
    // DirectoryForms::show below.
    script->modal(drive([&](QDialog&) {
        // Shown on an empty table: a row to type in at once.
        QCOMPARE(t.form.dataset().State(), DatasetState::Insert);
        // Grid column indexes follow kRows order: 9 is A, 11 is B and 3 is Parameter1.
        typeIntoCell(t.form.DBGrid1, 0, 9, QStringLiteral("1250,5"));
        typeIntoCell(t.form.DBGrid1, 0, 11, QStringLiteral("300"));
        t.form.action(QStringLiteral("ToolButton7"))->trigger(); // "Сохранить"
        QCOMPARE(t.form.dataset().State(), DatasetState::Browse);
        // "Створити" adds the next row; moving off it posts it.
        t.form.action(QStringLiteral("ToolButton3"))->trigger();
        typeIntoCell(t.form.DBGrid1, 1, 3, QStringLiteral("5"));
        typeIntoCell(t.form.DBGrid1, 1, 9, QStringLiteral("900"));
        t.form.DBGrid1->setCurrentIndex(t.form.DBGrid1->model()->index(0, 9));
        // "Змінити" edits the current row in the grid.
        t.form.action(QStringLiteral("ToolButton26"))->trigger();
        QCOMPARE(t.form.dataset().State(), DatasetState::Edit);
        auto* editor =
            qobject_cast<QLineEdit*>(t.form.DBGrid1->indexWidget(t.form.DBGrid1->currentIndex()));
        QVERIFY(editor);
        // The editor shows A as typed, with a comma, and Return commits the new text.
        QCOMPARE(editor->text(), QStringLiteral("1250,5"));
        editor->setText(QStringLiteral("1300"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid writes the cell once the key is handled
        t.form.close();
    }));
    // Closing the form from inside the driver makes show return Cancel.
    QCOMPARE(DirectoryForms::show(QStringLiteral("TListSrvTable"), {}), FormHint::Cancel);
    QVERIFY(script->finished());
    // Neither row had a number typed, yet they are stored as 1 and 2; the edit replaced 1250,5
    // with 1300.
    QCOMPARE(t.rows(11),
             (QStringList{"1|∅|∅|∅|∅|∅|∅|∅|∅|1300|∅|300|∅", "2|∅|∅|5|∅|∅|∅|∅|∅|900|∅|∅|∅"}));
}

void TestValueTable::closingKeepsOnlyCostedRows()
{
    TableCase t;
    // One costed row exists first, so a new row becomes grid row 1.
    t.row(11, {1, nullInt, nullInt, nullReal, nullReal, nullReal, nullReal, nullReal, nullReal,
               100.0, nullReal, nullReal, nullReal});
    t.c.show(1, 10, 11);
    DialogScript script;
    // Only person-days typed into a new row: closing discards it.
    script->modal(drive([&](QDialog& dialog) {
        t.form.action(QStringLiteral("ToolButton3"))->trigger();
        // Column 10 is DaysA in kRows order.
        typeIntoCell(t.form.DBGrid1, 1, 10, QStringLiteral("4"));
        dialog.close();
    }));
    DirectoryForms::show(QStringLiteral("TListSrvTable"), {});
    QCOMPARE(t.rows(11).size(), 1);
    // A cost typed, the cell still open: closing writes it and keeps the row.
    script->modal(drive([&](QDialog& dialog) {
        t.form.action(QStringLiteral("ToolButton3"))->trigger();
        t.form.DBGrid1->setFocus();
        // Column 11 is B. Typing with focus on the grid opens the cell editor, which is left
        // uncommitted when the dialog closes.
        t.form.DBGrid1->setCurrentIndex(t.form.DBGrid1->model()->index(1, 11));
        TestSupport::typeText(t.form.DBGrid1, QStringLiteral("7"));
        dialog.close();
    }));
    DirectoryForms::show(QStringLiteral("TListSrvTable"), {});
    QVERIFY(script->finished());
    // The new row is stored as Number 2 with only B=7; the days-only row of the first pass leaves
    // no trace.
    QCOMPARE(t.rows(11), (QStringList{"1|∅|∅|∅|∅|∅|∅|∅|∅|100|∅|∅|∅", "2|∅|∅|∅|∅|∅|∅|∅|∅|∅|∅|7|∅"}));
}

VORN_DB_TEST_MAIN(TestValueTable)
#include "tst_value_table.moc"
