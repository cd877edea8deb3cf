/*
 * Checks the main journal window as a user meets it: first-start defaults, the customer list, sort
 * buttons and their saved order, refreshes that keep the row, rights enabling commands, hidden sum
 * columns and how amounts are shown. Most tests seed a JournalFixture, usually through Journal,
 * open a Window on it and read the grids, widgets, datasets and ini file. Where a window is closed
 * and opened again, a DialogScript answers the close question so its settings get written.
 * cellText reads a displayed cell by key and field for the amount checks.
 */
#include "tst_mainwindow.h"

void TestMainWindow::init()
{
    // Qt Test calls init before each test function, so every test starts with cbShowScore checked.
    Setup().cbShowScore->setChecked(true);
}

void TestMainWindow::firstStartShowsJournal()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    QCOMPARE(existing(f), QStringList());
    // Defaults of a first run.
    QVERIFY(w->sbSortScore->isChecked());
    // The sort buttons are drawn as buttons; the active one carries the arrow.
    for (QToolButton* sort : {w->sbSortScore, w->sbSortCustomer, w->sbSortDate2})
        QVERIFY(!sort->autoRaise());
    // The arrow follows the checked button. Checking the customer sort moves the arrow there, and
    // the invoice sort is then checked again so the rest of the test sees the default order.
    QCOMPARE(w->sbSortScore->arrowType(), Qt::DownArrow);
    QCOMPARE(w->sbSortCustomer->arrowType(), Qt::NoArrow);
    w->sbSortCustomer->setChecked(true);
    QCOMPARE(w->sbSortCustomer->arrowType(), Qt::DownArrow);
    QCOMPARE(w->sbSortScore->arrowType(), Qt::NoArrow);
    w->sbSortScore->setChecked(true);
    // The filter panel is shown, yet all three of its filter boxes start unchecked.
    QVERIFY(w->tbShowFilter->isChecked());
    QVERIFY(w->pFilterAgreement->isVisibleTo(&*w));
    for (QCheckBox* box : {w->cbScore_date, w->cbAddress, w->cbNum})
        QVERIFY(!box->isChecked());
    QCOMPARE(w->pScore_date1->date(), QDate::currentDate());
    QCOMPARE(w->rightPanelWidth(), 200);
    QCOMPARE(w.shown(), QStringList({"1/5", "12/5", "3/12/5", "7/5"}));
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(w->StatusPanels.last()->text().left(14), QStringLiteral("Пользователь: "));
    // Some executor firm is chosen: the first agreement's.
    QCOMPARE(w->cbRegFirm->itemText(0), QStringLiteral("Весь список"));
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Альфа"));
    QCOMPARE(f.dm1->FilterRegFirm, j.firmA);
    // The panel's lists are filled: firm customers first.
    QCOMPARE(w->sbTypeState->itemText(1), QStringLiteral("без станоу запису"));
    // At least two fixed entries come before the categories in sbTypeTree; the last customer is a
    // person because firm customers are listed first.
    QVERIFY(w->sbTypeTree->findText(QStringLiteral("Поділ")) >= 2);
    QCOMPARE(w->sbCustomer->itemText(w->sbCustomer->count() - 1), QStringLiteral("Іваненко Петро"));
    // The panel under the grid shows the current agreement and its plot.
    const QLineEdit* address = w->findChild<QWidget*>(QStringLiteral("PanelAgreement"))
                                   ->findChild<QLineEdit*>(QStringLiteral("edAddress"));
    QCOMPARE(address->text(), QStringLiteral("вул. Шевченка, 5"));
}

// The customer list of the filter panel: every firm customer's name once, in
// the Ukrainian alphabet with its case, then every person customer's; a name
// of both kinds in both parts; no empty name and no customer of no kind.
void TestMainWindow::customerListFirmsThenPersonsInTheAlphabet()
{
    JournalFixture f;
    // In the expected list, kinds 3 and 4 land in the firm part and kinds 1 and 2 in the person
    // part; the null name, the empty name and the name with no kind are dropped.
    const QList<QPair<QVariant, QVariant>> customers = {{"Явір", 3},
                                                        {"Ґрунт", 4},
                                                        {"Гамма", 3},
                                                        {"Євро", 3},
                                                        {"Еко", 4},
                                                        {"альфа", 3},
                                                        {"Альфа", 3},
                                                        {"Іскра", 4},
                                                        {"Їжак", 3},
                                                        {"Интер", 3},
                                                        {"Шевченко Тарас", 1},
                                                        {"Іваненко Петро", 2},
                                                        {"Бондар Олена", 1},
                                                        {"Альфа", 1},
                                                        {QVariant(), 1},
                                                        {"", 3},
                                                        {"Без виду", QVariant()}};
    // Each customer has several agreements.
    for (int copy = 0; copy < 3; ++copy)
        for (const auto& [name, kind] : customers)
            f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Cust_Name, Cust_TypeUser) "
                                      "VALUES (?, ?, ?)"),
                       {QString::number(copy), name, kind});
    Window w(f);
    QStringList items;
    for (int i = 0; i < w->sbCustomer->count(); ++i)
        items.append(w->sbCustomer->itemText(i));
    // Lower-case альфа comes before Альфа, Г before Ґ, Е before Є, and И before І before Ї; each
    // name appears once despite three copies, and Альфа of kind 1 appears again among the persons.
    QCOMPARE(items, QStringList({"альфа", "Альфа", "Гамма", "Ґрунт", "Еко", "Євро", "Интер",
                                 "Іскра", "Їжак", "Явір", "Альфа", "Бондар Олена", "Іваненко Петро",
                                 "Шевченко Тарас"}));
}

void TestMainWindow::sortButtons_data()
{
    QTest::addColumn<QString>("button");
    // stored is the value expected in the ini for the button; shown lists agreement numbers in the
    // order that button gives.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("creation") << "sbSortID" << 0 << QStringList{"1/5", "12/5", "3/12/5", "7/5"};
    QTest::newRow("invoice") << "sbSortScore" << 2 << QStringList{"1/5", "12/5", "3/12/5", "7/5"};
    QTest::newRow("sum: real, else full")
        << "sbSortSumm" << 6 << QStringList{"7/5", "12/5", "1/5", "3/12/5"};
    // Ukrainian order: Cyrillic names before Latin ones.
    QTest::newRow("customer") << "sbSortCustomer" << 5
                              << QStringList{"1/5", "7/5", "3/12/5", "12/5"};
    QTest::newRow("invoice date") << "sbSortScoreDate" << 8
                                  << QStringList{"3/12/5", "1/5", "7/5", "12/5"};
}

void TestMainWindow::sortButtons()
{
    QFETCH(QString, button);
    QFETCH(int, stored);
    QFETCH(QStringList, shown);
    JournalFixture f;
    Journal j;
    j.seed(f);
    {
        Window w(f);
        w.allFirms();
        // Another order is chosen first so that the click under test changes the order instead of
        // repeating the current one.
        w->sbSortTree->click(); // another order first
        w->findChild<QToolButton*>(button)->click();
        QCOMPARE(w.shown(), shown);
        QCOMPARE(w->SortGroup->checkedButton()->objectName(), button);
        // The close question is answered with mrOk so the window closes and saves its sort.
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    QCOMPARE(IniFile(f.startup.work.filePath(kIni))
                 .readInteger(kInterface, QStringLiteral("Сортировка записей"), -1),
             stored);
    // The next start lists the journal in the saved order.
    Window again(f);
    QCOMPARE(again.shown(), shown);
    QCOMPARE(again->SortGroup->checkedButton()->objectName(), button);
}

void TestMainWindow::oneAgreementFromAnyPage()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    // The finish filter leaves only 3/12/5. RefreshAgreements(0) with page 1 in view keeps that
    // list, while RefreshAgreements(a2) lists 12/5 alone.
    w->sbFilterFinish->click();
    w->PageControl1->setCurrentIndex(1);
    w->RefreshAgreements(0); // another page in view: nothing happens
    QCOMPARE(w.shown(), QStringList{"3/12/5"});
    w->RefreshAgreements(j.a2);
    QCOMPARE(w.shown(), QStringList{"12/5"});
}

void TestMainWindow::refreshKeepsRow()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    // a3 is made current so the refresh can be seen keeping it while the new 0/1 row is listed
    // first.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a3));
    // Another workstation adds an agreement; the refresh shows it and stays on the row.
    j.addFromAnotherWorkstation(f);
    w->SpeedButton3->click();
    QCOMPARE(w.shown().first(), QStringLiteral("0/1"));
    QCOMPARE(w.currentKey(), j.a3);
    QCOMPARE(w->cbRegFirm->itemText(0), QStringLiteral("Весь список"));
    // The firm filter chose no firm: the refresh shows the current agreement's.
    QCOMPARE(w->cbRegFirm->currentText(), QStringLiteral("Бета"));
    // All firms are chosen again so the filters below are not limited to Бета.
    w.allFirms();
    // A new filter keeps the row while it is listed, else the first row.
    w->sbFilterFinish->click();
    QCOMPARE(w.currentKey(), j.a3);
    // a3 is not listed under this filter, so the row falls back to the first one listed, a1.
    w->sbFilterInWork->click();
    QCOMPARE(w.currentKey(), j.a1);
}

// A new order sorts the rows the list holds and keeps its row while the
// database shows no change since they were read; the same order again, a
// refresh or a filter reads the list again.
void TestMainWindow::sortOrdersTheRowsHeld()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    Window w(f);
    w.allFirms();
    // The same rows, not read again.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), j.a3));
    const Bookmark held = w.list().GetBookmark();
    w->sbSortSumm->click();
    QCOMPARE(w.shown(), QStringList({"7/5", "12/5", "1/5", "3/12/5"}));
    QCOMPARE(w.currentKey(), j.a3);
    QVERIFY(w.list().BookmarkValid(held));
    // The order clause ends the command text, so later reads come back in this order.
    QVERIFY(
        w.list().CommandText().endsWith(AgreementQuery::orderClause(AgreementFilter::SortSumm)));
    w->sbSortSumm->click();
    QVERIFY(!w.list().BookmarkValid(held));
    QCOMPARE(w.shown().size(), 4);
    QCOMPARE(w.currentKey(), j.a3);
    w->sbSortCustomer->click();
    QCOMPARE(w.shown().size(), 4);
    QCOMPARE(w.currentKey(), j.a3);
    // A filter reads the list again, and only 3/12/5 remains.
    w->sbFilterFinish->click();
    QCOMPARE(w.shown(), QStringList{"3/12/5"});
}

void TestMainWindow::rightsOnCommands_data()
{
    // rights is the list passed to keepRights; enabled names the RightCommands entries that must
    // be enabled with those rights, and no others.
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("enabled");
    const QStringList agreement = {"nScoreNew", "nScoreEdit", "nScoreDel",
                                   "mScoreNew", "mScoreEdit", "mScoreDel"};
    const QStringList print = {"mPrint", "sbPrintScore", "sbPrintAgreement", "sbPrintListObjects",
                               "sbPrintAkt"};
    const QStringList payment = {"nCreatePayment", "nPaymentNew",  "nPaymentEdit", "nPaymentDel",
                                 "mPaymentNew",    "mPaymentEdit", "mPaymentDel"};
    const QStringList tax = {"nCreateTaxblank", "nTaxBlankNew",  "nTaxBlankEdit", "nTaxBlankDel",
                             "mTaxBlankNew",    "mTaxBlankEdit", "mTaxBlankDel"};
    // With 173 alone, no command in RightCommands is enabled.
    QTest::newRow("run only") << QList<int>{173} << QStringList();
    QTest::newRow("agreements") << QList<int>{173, 70}
                                << agreement +
                                       QStringList{"mScoreCopy",   "nScoreCopy",  "N61", "N58",
                                                   "N36",          "N37",         "N62", "N64",
                                                   "mAppendFirst", "nAppendFirst"};
    QTest::newRow("print and statistics")
        << QList<int>{173, 73, 74} << print + QStringList{"N15", "mScoreStat", "N16"};
    QTest::newRow("payments and tax invoices")
        << QList<int>{173, 71, 72} << payment + tax + QStringList{"N72", "N73"};
    QTest::newRow("selection and import")
        << QList<int>{173, 75, 76} << QStringList{"mSelect", "mImport"};
}

void TestMainWindow::rightsOnCommands()
{
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, enabled);
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.keepRights(rights);
    Window w(f);
    QStringList found;
    // Both lists are sorted so the comparison ignores their order.
    for (auto it = w->RightCommands.cbegin(); it != w->RightCommands.cend(); ++it)
        if (it.value()->isEnabled())
            found.append(it.key());
    found.sort();
    enabled.sort();
    QCOMPARE(found, enabled);
    // The agreement table dataset is read-only unless right 70 is kept.
    QCOMPARE(f.dm1->TsAgreement->ReadOnly(), !rights.contains(70));
    // The list still shows the journal, without the deleted rows.
    QCOMPARE(w.shown(), QStringList({"1/5", "12/5", "3/12/5"}));
}

void TestMainWindow::hiddenSums()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    {
        Window w(f); // every right: a layout with the sums shown is saved
        DialogScript script;
        script->answer(mrOk);
        QVERIFY(w->close());
    }
    // With rights 173, 70 and 78 alone, Summ and Payment_Sum are hidden even though the saved
    // layout shows them, and their sort buttons are hidden too.
    f.keepRights({173, 70, 78});
    Window w(f);
    QStringList hidden;
    for (const DbColumn& c : w->DBGridAgreement->columns())
        if (!c.visible)
            hidden.append(c.fieldName);
    QCOMPARE(hidden, QStringList({"Summ", "Payment_Sum"}));
    QVERIFY(w->sbSortSumm->isHidden());
    QVERIFY(w->sbSortPayment->isHidden());
    // The category button moved left next to the customer's column.
    int customerWidth = 0;
    for (const DbColumn& c : w->DBGridAgreement->columns())
        if (c.fieldName == QLatin1String("Cust_Name"))
            customerWidth = c.width;
    QVERIFY(customerWidth > 0);
    // sbSortTree sits one pixel past the customer column's width, counted from sbSortCustomer's x.
    QCOMPARE(w->sbSortTree->x(), w->sbSortCustomer->x() + customerWidth + 1);
}

void TestMainWindow::sortButtonPlaces()
{
    auto col = [](const char* field, int width, bool visible = true) {
        DbColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.visible = visible;
        return c;
    };
    const DbColumns columns = {col("Barcode", 80), col("Summ", 60, false), col("Cust_Name", 100)};
    // The first column starts at 13. Each button starts 2 past its column and is 4 narrower: for
    // Barcode, 13 + 2 = 15 and 80 − 4 = 76; for Cust_Name, 94 + 2 = 96 and 100 − 4 = 96. Keys are
    // lower-case field names.
    const QHash<QString, SortButtonPlace> places = TMain::sortButtonPlaces(columns, 13);
    QCOMPARE(places.value("barcode").left, 15);
    QCOMPARE(places.value("barcode").width, 76);
    QVERIFY(!places.value("summ").visible);
    // The hidden column takes no room: 13 + 81 + 0.
    QCOMPARE(places.value("cust_name").left, 96);
    QCOMPARE(places.value("cust_name").width, 96);
    // A field with no column in the list is reported as not placed.
    QVERIFY(!places.value("payment_sum").placed);
}

void TestMainWindow::otherPagesShowTheirRows()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
               {QStringLiteral("15"), QStringLiteral("Альфа"), 120.0});
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Summ) VALUES (?, ?, ?)"),
               {QStringLiteral("3"), QStringLiteral("Бета"), 20.0});
    f.db->exec(QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_People, NamePeople) VALUES "
                              "(?, ?, ?)"),
               {j.a1, f.addPerson(QStringLiteral("Коваль")), QStringLiteral("Коваль")});
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    // SpeedButton3Click refreshes the page in view, first the payment page and then the tax page,
    // one row each.
    w->SpeedButton3Click();
    QCOMPARE(w->DBGridPayment->datasetModel()->rowCount(), 1);
    w->PageControl1->setCurrentIndex(2);
    w->SpeedButton3Click();
    QCOMPARE(w->DBGridTaxBlank->datasetModel()->rowCount(), 1);
    // The task page is not entered here, so the person dataset is refreshed directly before
    // DBGrid1 and DBGridTask are read.
    f.dm1->QbTaskUser->Refresh();
    QCOMPARE(w->DBGrid1->datasetModel()->value(0, QStringLiteral("Family")).toString(),
             QStringLiteral("Коваль"));
    QCOMPARE(w->DBGridTask->datasetModel()->rowCount(), 1);
}

VORN_DB_TEST_MAIN(TestMainWindow)

// The text a grid shows in the column of a field, in the row of a key.
QString cellText(const DbGrid* grid, const QString& keyField, const QVariant& key,
                 const QString& field)
{
    // Rows are matched on the key field's value and columns on field name, ignoring case; the text
    // comes from the model's data(), so display formatting is included.
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.value(row, keyField) != key)
            continue;
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.fieldAt(column) &&
                model.fieldAt(column)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return model.index(row, column).data().toString();
    }
    // A visible marker instead of an empty string makes a missing row or field obvious in a failed
    // QCOMPARE.
    return QStringLiteral("(no cell)");
}

// Amounts as the journal's pages show them: two decimals, thousands grouped,
// whatever double an older workstation stored (a binary sum of parts, a VAT
// never rounded), in the grids and in the panel under the list.
void TestMainWindow::amountsShownAsAmounts()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // Sum_Real is NULL, so the journal's Summ shows Sum_Full, 3 244,50; Sum_PDV, 2575 / 6 =
    // 429.1666…, shows as 429,17.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Real = NULL, Sum_Full = ?, Sum_PDV = ?, "
                              "Payment_Sum = ? WHERE ID_Agreement = ?"),
               {3244.5, 2575.0 / 6, 343.80 + 488.60, j.a1});
    // 0.70 + 0.10 is 0.7999999999999999 as a double, yet it shows as 0,80.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Payment_Sum = ? WHERE ID_Agreement = ?"),
               {0.70 + 0.10, j.a2});
    // 1234567.125 shows with two group separators and ,13; the refund −5343.735 shows as −5
    // 343,74.
    const int payment = f.insert(
        QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
        {QStringLiteral("15"), QStringLiteral("Альфа"), 1234567.125}, QStringLiteral("ID_AgrPay"));
    const int refund = f.insert(
        QStringLiteral("INSERT INTO AgrPay (Number, Firm_Name, Summ) VALUES (?, ?, ?)"),
        {QStringLiteral("16"), QStringLiteral("Альфа"), -5343.735}, QStringLiteral("ID_AgrPay"));
    // 1.10 + 2.20 + 3.30 is 6.6000000000000005 as a double and shows as 6,60.
    const int tax =
        f.insert(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name, Summ) VALUES (?, ?, ?)"),
                 {QStringLiteral("3"), QStringLiteral("Бета"), 1.10 + 2.20 + 3.30},
                 QStringLiteral("ID_AgrTax"));
    Window w(f);
    w.allFirms();
    // Thousands are grouped with a no-break space, U+00A0, and decimals follow a comma.
    const QString nbsp(QChar(0x00A0));
    const auto id = QStringLiteral("ID_Agreement");
    const DbGrid* journal = w->DBGridAgreement;
    QCOMPARE(cellText(journal, id, j.a1, QStringLiteral("Summ")), "3" + nbsp + "244,50");
    QCOMPARE(cellText(journal, id, j.a1, QStringLiteral("Payment_Sum")), QStringLiteral("832,40"));
    QCOMPARE(cellText(journal, id, j.a2, QStringLiteral("Summ")), QStringLiteral("300,00"));
    QCOMPARE(cellText(journal, id, j.a2, QStringLiteral("Payment_Sum")), QStringLiteral("0,80"));

    // The user picks the agreement; the panel under the list shows its sums.
    for (int row = 0; row < journal->datasetModel()->rowCount(); ++row)
        if (journal->datasetModel()->value(row, id).toInt() == j.a1)
            QTest::mouseClick(journal->viewport(), Qt::LeftButton, {},
                              journal->visualRect(journal->datasetModel()->index(row, 1)).center());
    QCOMPARE(w.currentKey(), j.a1);
    const QWidget* panel = w->findChild<QWidget*>(QStringLiteral("PanelAgreement"));
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("edSum_Full"))->text(),
             "3" + nbsp + "244,50");
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("edSum_PDV"))->text(),
             QStringLiteral("429,17"));

    // Each of the payment and tax pages is entered and refreshed before its grid is read.
    w->PageControl1->setCurrentIndex(1);
    w->SpeedButton3Click();
    QCOMPARE(
        cellText(w->DBGridPayment, QStringLiteral("ID_AgrPay"), payment, QStringLiteral("Summ")),
        "1" + nbsp + "234" + nbsp + "567,13");
    QCOMPARE(
        cellText(w->DBGridPayment, QStringLiteral("ID_AgrPay"), refund, QStringLiteral("Summ")),
        "-5" + nbsp + "343,74");
    w->PageControl1->setCurrentIndex(2);
    w->SpeedButton3Click();
    QCOMPARE(cellText(w->DBGridTaxBlank, QStringLiteral("ID_AgrTax"), tax, QStringLiteral("Summ")),
             QStringLiteral("6,60"));
}
