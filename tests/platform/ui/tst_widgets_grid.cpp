/*
 * Tests for DbGrid bound to the journal's agreements dataset. Each test builds a Journal fixture
 * and shows a grid over it with shownGrid, passing a column list or none, in which case every
 * field is shown in field order. The tests then drive both sides and check that each follows the
 * other: dataset calls must move the grid's current index, and clicks and keys on the grid must
 * move RecNo. Model rows count from 0, while RecNo counts from 1.
 */
#include "tst_widgets.h"

namespace {

// Clicks the centre of the given row's cell in column 1. The click goes to the viewport, because
// that is where the view takes mouse events. Modifiers default to none.
void clickRow(DbGrid& grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = grid.model()->index(row, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.visualRect(index).center());
}

} // namespace

// --- grid -------------------------------------------------------------------------

void TestWidgets::gridShowsRowsAndFollowsTheDataset()
{
    Journal journal;
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                                    {QStringLiteral("Summ"), QStringLiteral("Сума")}});
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Замовник"));
    QCOMPARE(cellText(*grid, 1, 1), QStringLiteral("Петренко"));
    // Summ 100.5 is shown with a comma as the decimal separator.
    QCOMPARE(cellText(*grid, 0, 2), QStringLiteral("100,5"));
    journal.agreements.Next();
    // After Next, RecNo is 2, so the zero-based grid row is 1.
    QCOMPARE(grid->currentIndex().row(), 1);
    clickRow(*grid, 3);
    // A click on row 3 makes record 4 current: row plus one.
    QCOMPARE(journal.agreements.RecNo(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(journal.agreements.RecNo(), 5);
    // Insert at record 5 puts the new row at row 4, where the current row stays. The former last
    // record, Шевченко, moves down to row 5.
    journal.agreements.Insert();
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->currentIndex().row(), 4);
    QCOMPARE(cellText(*grid, 5, 1), QStringLiteral("Шевченко"));
    // Cancel drops the inserted row, so Шевченко is back at row 4 and still current.
    journal.agreements.Cancel();
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->currentIndex().row(), 4);
    QFont bigger = grid->font();
    bigger.setPointSize(bigger.pointSize() * 2);
    const int rowHeight = grid->rowHeight(0);
    grid->setFont(bigger); // the journal's grid font from the settings
    // Doubling the point size must make rows taller, so row height follows the font.
    QVERIFY(grid->rowHeight(0) > rowHeight);
    journal.agreements.Close();
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TestWidgets::gridShowsTheValueBeingTyped()
{
    Journal journal;
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Cust_Name"));
    journal.agreements.Next();
    edit->selectAll();
    TestSupport::typeText(edit.get(), QStringLiteral("Їжак"));
    // With no column list, the grid column is the field's index in the dataset.
    const int column = journal.agreements.FieldByName(QStringLiteral("Cust_Name")).Index();
    // The grid shows the edit's unposted text for record 2. Cancel then brings back the stored
    // name.
    QCOMPARE(cellText(*grid, 1, column), QStringLiteral("Їжак"));
    journal.agreements.Cancel();
    QCOMPARE(cellText(*grid, 1, column), QStringLiteral("Петренко"));
}

void TestWidgets::gridWaitsWhileControlsAreDisabled()
{
    Journal journal;
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Cust_Name"));
    // While controls are disabled, the grid and edit keep showing record 1, Іванов, even after the
    // delete, Refresh and Last.
    journal.agreements.DisableControls();
    journal.connection->exec(QStringLiteral("DELETE FROM Agreement WHERE ID_Agreement = 1"));
    journal.agreements.Refresh();
    journal.agreements.Last();
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(edit->text(), QStringLiteral("Іванов"));
    journal.agreements.EnableControls();
    // EnableControls applies everything at once: 4 rows remain and the last one, row 3, is
    // current.
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->currentIndex().row(), 3);
    QCOMPARE(edit->text(), QStringLiteral("Шевченко"));
}

void TestWidgets::gridStaysWhenTheRowCannotBePosted()
{
    Journal journal;
    DialogScript script;
    // Answers mrOk to the single conversion error message that the failed post shows.
    script->answer(mrOk);
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Summ"));
    edit->selectAll();
    TestSupport::typeText(edit.get(), QStringLiteral("1x"));
    // The click tries to post "1x" into Summ. When the post fails, the dataset stays in Edit on
    // record 1 and the grid does not move.
    clickRow(*grid, 2);
    QCOMPARE(script->shown().size(), 1); // the conversion error
    QCOMPARE(journal.agreements.State(), DatasetState::Edit);
    QCOMPARE(journal.agreements.RecNo(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(edit->text(), QStringLiteral("1x"));
}

void TestWidgets::gridMultiSelectReportsKeys_data()
{
    // Each row lists the clicks in order. The last character is the row, and a C or S prefix adds
    // Ctrl or Shift. Keys are the selected records' keys, which in this data are row plus one.
    // recNo is the current record after the last click.
    QTest::addColumn<QString>("clicks"); // row numbers; C = with Ctrl, S = with Shift
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("recNo");
    // A plain click only moves the current record, so nothing is selected and RecNo is 3.
    QTest::newRow("plain click selects nothing") << "2" << QVariantList{} << 3;
    // Rows 2 and 4 are added with Ctrl, giving keys 3 and 5. The first plain click on row 0
    // selects nothing.
    QTest::newRow("ctrl adds rows") << "0 C2 C4" << QVariantList{3, 5} << 5;
    // Ctrl-clicking row 2 again takes key 3 out. Record 3 is still current, because the last click
    // was on it.
    QTest::newRow("ctrl again removes") << "0 C2 C4 C2" << QVariantList{5} << 3;
    // From current row 1, a Shift-click on row 3 takes rows 1 to 3, giving keys 2, 3 and 4.
    QTest::newRow("shift takes a range") << "1 S3" << QVariantList{2, 3, 4} << 4;
    // The plain click on row 4 drops keys 2 and 3 and leaves the selection empty.
    QTest::newRow("plain click clears") << "0 C1 C2 4" << QVariantList{} << 5;
}

void TestWidgets::gridMultiSelectReportsKeys()
{
    QFETCH(QString, clicks);
    QFETCH(QVariantList, keys);
    QFETCH(int, recNo);
    Journal journal;
    auto grid = shownGrid(journal);
    grid->setMultiSelect(true);
    for (const QString& click : clicks.split(u' ')) {
        Qt::KeyboardModifiers modifiers;
        if (click.startsWith(u'C'))
            modifiers = Qt::ControlModifier;
        else if (click.startsWith(u'S'))
            modifiers = Qt::ShiftModifier;
        // Only the last character is read as the row, so row numbers must be single digits.
        clickRow(*grid, click.right(1).toInt(), modifiers);
    }
    QCOMPARE(grid->selectedKeys(), keys);
    QCOMPARE(journal.agreements.RecNo(), recNo);
}

void TestWidgets::gridSelectionSurvivesRowsReadAgain()
{
    Journal journal;
    auto grid = shownGrid(journal);
    grid->setMultiSelect(true);
    clickRow(*grid, 1);
    clickRow(*grid, 3, Qt::ControlModifier);
    journal.agreements.Edit();
    journal.agreements.FieldByName(QStringLiteral("Cust_Name")).setValue(QStringLiteral("Бойко"));
    journal.agreements.Post();
    // Posting an edit to the selected record, key 4, keeps it selected.
    QCOMPARE(grid->selectedKeys(), (QVariantList{4}));
    clickRow(*grid, 0, Qt::ControlModifier);
    // After re-sorting by name, keys 1 and 4 are still selected even though they may sit in other
    // rows. This shows the selection is held by key, not by row position.
    journal.agreements.setIndexFieldNames(QStringLiteral("Cust_Name")); // rows in another order
    QCOMPARE(grid->selectedKeys().size(), 2);
    QVERIFY(grid->selectedKeys().contains(1));
    QVERIFY(grid->selectedKeys().contains(4));
}

void TestWidgets::gridStyleHookColoursRows()
{
    Journal journal;
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")}});
    const QColor deleted(255, 215, 215);
    QList<int> highlightedRows;
    // The hook sees every drawn cell. It may read fields that are not shown, as fDelete is, and
    // only sets the background on unhighlighted cells in column 0.
    grid->setStyleHook([&](const DbGridCell& cell, DbCellStyle& style) {
        if (cell.highlighted && !highlightedRows.contains(cell.row))
            highlightedRows.append(cell.row);
        // fDelete is not shown; the hook reads it from the row all the same.
        if (cell.column == 0 && cell.value(QStringLiteral("fDelete")).toInt() == 1 &&
            !cell.highlighted)
            style.background = deleted;
    });
    // Samples the pixel 2 px inside the cell's right edge at mid-height, from a fresh grab, so the
    // cell text is not hit.
    const auto cellColour = [&](int row, int column) {
        const QImage image = grid->viewport()->grab().toImage();
        const QRect rect = grid->visualRect(grid->model()->index(row, column));
        return image.pixelColor(rect.right() - 2, rect.center().y());
    };
    QCOMPARE(cellColour(1, 0), deleted);
    QCOMPARE(cellColour(4, 0), deleted);
    QVERIFY(cellColour(0, 0) != deleted);
    QVERIFY(cellColour(1, 1) != deleted);
    // On the first paint, only the current row 0 is highlighted.
    QCOMPARE(highlightedRows, QList<int>{0});
    // Moving a column changes which one is first on screen.
    grid->horizontalHeader()->moveSection(1, 0);
    // Once Cust_Name, model column 1, is dragged to the front, it is the coloured cell. This means
    // the hook's column is the position on screen.
    QCOMPARE(cellColour(1, 1), deleted);
    QVERIFY(cellColour(1, 0) != deleted);
    // The current row is highlighted and keeps the grid's selection colour.
    journal.agreements.Next();
    // Row 1 is now current, so the hook leaves it and the grid's highlight colour shows.
    QCOMPARE(cellColour(1, 1), grid->palette().color(QPalette::Active, QPalette::Highlight));
}

void TestWidgets::gridOverManyRowsDrawsOnlyRowsOnScreen()
{
    Journal journal;
    // Adds IDs 6 to 20005 to the fixture's five rows, for 20005 rows in all.
    journal.connection->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 20005) "
        "INSERT INTO Agreement (ID_Agreement, Score_Num, Cust_Name, Summ) "
        "SELECT i, i || '/24', 'Замовник ' || i, i FROM n"));
    journal.agreements.Refresh();
    auto grid = shownGrid(journal);
    QSet<int> drawn;
    grid->setStyleHook([&](const DbGridCell& cell, DbCellStyle&) { drawn.insert(cell.row); });
    // Grabbing forces a paint, and the hook records each row that paint touches.
    grid->viewport()->grab();
    QCOMPARE(grid->model()->rowCount(), 20005);
    // The rows that fit in the viewport, plus one partly shown.
    const int onScreen = grid->viewport()->height() / grid->rowHeight(0) + 1;
    QVERIFY2(drawn.size() <= onScreen, qPrintable(QString::number(drawn.size())));
    journal.agreements.Last();
    // Last scrolls the grid to the final row, 20004, which the next paint must include.
    QCOMPARE(grid->currentIndex().row(), 20004);
    drawn.clear();
    grid->viewport()->grab();
    QVERIFY(drawn.contains(20004));
    QVERIFY(drawn.size() <= onScreen);
}

void TestWidgets::gridLayoutRoundTrip()
{
    Journal journal;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2agr.fbg"));
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                                    {QStringLiteral("Summ"), QStringLiteral("Сума"), 0,
                                     Qt::AlignHCenter | Qt::AlignVCenter},
                                    {QStringLiteral("City"), QStringLiteral("Місто = адреса")}});
    // Moves Summ to the front on screen, so the visual order becomes Summ, Score_Num, Cust_Name,
    // City.
    grid->horizontalHeader()->moveSection(2, 0); // the user drags "Сума" first
    // Section 1 is the logical index of Cust_Name, which gets width 211.
    grid->horizontalHeader()->resizeSection(1, 211);
    grid->setColumnVisible(QStringLiteral("City"), false);
    // columns() lists columns in screen order with their widths. Hidden City keeps its width and
    // has visible false.
    const DbColumns expected{
        {QStringLiteral("Summ"), QStringLiteral("Сума"), grid->columnWidth(2),
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Score_Num"), QStringLiteral("Номер"), grid->columnWidth(0)},
        {QStringLiteral("Cust_Name"), QStringLiteral("Замовник"), 211},
        {QStringLiteral("City"),
         QStringLiteral("Місто = адреса"),
         grid->columns().last().width,
         {},
         false}};
    QCOMPARE(grid->columns(), expected);
    journal.agreements.Refresh(); // rows read again keep the user's columns
    QCOMPARE(grid->columns(), expected);
    QVERIFY(grid->saveLayout(path));

    auto next = shownGrid(journal); // every field, until the layout loads
    QVERIFY(next->loadLayout(path));
    QCOMPARE(next->columns(), expected);
    // After loading, Summ is model column 0, so the layout sets the model's column order rather
    // than only moving sections. Cust_Name is therefore at 2 and City at 3.
    QCOMPARE(next->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Сума"));
    // Summ of the second record, read through the reordered column 0.
    QCOMPARE(cellText(*next, 1, 0), QStringLiteral("2000"));
    QCOMPARE(next->columnWidth(2), 211);
    QVERIFY(next->isColumnHidden(3));
}

void TestWidgets::gridLayoutMissingOrDamaged_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QStringList>("fields");
    const QStringList unchanged{QStringLiteral("Score_Num"), QStringLiteral("Cust_Name")};
    // Each layout that cannot be read keeps the columns the grid was built with.
    QTest::newRow("missing file") << QByteArray() << unchanged;
    QTest::newRow("no columns") << QByteArray("[Columns]\nCount=0\n") << unchanged;
    QTest::newRow("not a layout") << QByteArray("\x01\x02garbage") << unchanged;
    // Column1's bad width still gives a column. Column2 has no FieldName and is skipped, and City
    // is kept.
    QTest::newRow("damaged entry is skipped")
        << QByteArray("[Columns]\nCount=3\n[Column1]\nFieldName=Summ\nWidth=abc\n"
                      "[Column2]\nTitle=no field\n[Column3]\nFieldName=City\n")
        << QStringList{QStringLiteral("Summ"), QStringLiteral("City")};
    // Only the entries present are read, however large Count claims to be.
    QTest::newRow("huge count") << QByteArray("[Columns]\nCount=2000000000\n[Column1]\n"
                                              "FieldName=City\n")
                                << QStringList{QStringLiteral("City")};
}

void TestWidgets::gridLayoutMissingOrDamaged()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fields);
    Journal journal;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2pay.fbg"));
    // An empty QByteArray means no file is written at all.
    if (!file.isEmpty())
        QVERIFY(TestSupport::writeFile(path, file));
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")}});
    QStringList names;
    // The result of loadLayout is not checked here; only the columns it leaves behind are.
    grid->loadLayout(path);
    for (const DbColumn& column : grid->columns()) {
        names.append(column.fieldName);
        // Every column ends up with a positive width, including those whose width failed to read.
        QVERIFY(column.width > 0);
    }
    QCOMPARE(names, fields);
}

void TestWidgets::gridSearchHookGetsTypedCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("searches");
    // Digits and the listed Cyrillic letters reach the hook. The currency sign, Latin letters and
    // characters outside the code page do not.
    QTest::newRow("digit") << "7" << true;
    QTest::newRow("Cyrillic capital") << "Ж" << true;
    QTest::newRow("ґ, code 180") << "ґ" << true;
    QTest::newRow("Ґ, code 165") << "Ґ" << true;
    QTest::newRow("currency sign, code 164") << "¤" << false;
    QTest::newRow("Latin letter") << "a" << false;
    QTest::newRow("not in the code page") << "€" << false; // code 136
    QTest::newRow("Chinese, no code") << "中" << false;
}

void TestWidgets::gridSearchHookGetsTypedCharacter()
{
    QFETCH(QString, typed);
    QFETCH(bool, searches);
    Journal journal;
    auto grid = shownGrid(journal);
    QString received;
    grid->setSearchHook([&](QChar c) { received += c; });
    TestSupport::typeText(grid.get(), typed);
    // The hook gets the whole typed text when the character searches, and nothing otherwise.
    QCOMPARE(received, searches ? typed : QString());
    QCOMPARE(journal.agreements.RecNo(), 1); // typing never moves the grid by itself
    // The grid still has the keyboard after typing, so Down moves from record 1 to 2.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(journal.agreements.RecNo(), 2);
}
