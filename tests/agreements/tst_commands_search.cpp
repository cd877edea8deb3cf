/*
 * Checks the agreement search dialog opened by the journal window's find command. The data-driven
 * test seeds five agreements, one of them marked deleted and some with object addresses. It then
 * fills one criterion's box, presses Return and reads the dialog's grid, its fifth column and the
 * journal's current record. The second test runs one search and then steps through the hits with
 * the find-next command. Each dialog is modal, so its DialogScript callback must be queued before
 * the command is triggered.
 */
#include "tst_commands.h"

void TestCommands::searchByCriterion_data()
{
    QTest::addColumn<int>("criterion"); // the radio button, top to bottom
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleteRight");
    QTest::addColumn<QStringList>("hits"); // invoice numbers in the order listed
    QTest::addColumn<QString>("fifth");    // the fifth column's field
    // Expected hits for an empty text: every agreement not marked deleted. Each expected list
    // follows the order of the searched field, so the act search lists А-1 ("12/1") before А-2
    // ("112").
    const QStringList all = {QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("3/4"),
                             QStringLiteral("O'12")};
    // "12" is found inside "112", "12/1" and "O'12" but not in "3/4". The deleted "D12" stays out
    // because its right is removed here.
    QTest::newRow("invoice number")
        << 0 << QStringLiteral("12") << false
        << QStringList{QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    // With every right kept, the deleted "D12" joins the hits and sorts between "12/1" and "O'12".
    QTest::newRow("invoice number, deleted too")
        << 0 << QStringLiteral("12") << true
        << QStringList{QStringLiteral("112"), QStringLiteral("12/1"), QStringLiteral("D12"),
                       QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    // The lower-case "o'1" finds "O'12", so letter case is ignored while the apostrophe stays part
    // of the text.
    QTest::newRow("apostrophe in a number")
        << 0 << QStringLiteral("o'1") << false << QStringList{QStringLiteral("O'12")}
        << QStringLiteral("Cust_Name");
    QTest::newRow("contract number")
        << 1 << QStringLiteral("д-7") << false << QStringList{QStringLiteral("3/4")}
        << QStringLiteral("Cust_Name");
    // The Cyrillic "А-" matches acts А-1 and А-2 but not Б-1, В-1 or Г-1.
    QTest::newRow("act number") << 2 << QStringLiteral("А-") << false
                                << QStringList{QStringLiteral("12/1"), QStringLiteral("112")}
                                << QStringLiteral("Cust_Name");
    QTest::newRow("customer with an apostrophe")
        << 3 << QStringLiteral("дем'ян") << false
        << QStringList{QStringLiteral("12/1"), QStringLiteral("3/4")}
        << QStringLiteral("Cust_Name");
    // The only customer with this name is on the deleted row, so without right 170 the list is
    // empty.
    QTest::newRow("customer, deleted hidden")
        << 3 << QStringLiteral("Ольга") << false << QStringList{} << QStringLiteral("Cust_Name");
    // "12/1" has two matching addresses in different case yet is listed once.
    QTest::newRow("address once per agreement")
        << 4 << QStringLiteral("садова") << false
        << QStringList{QStringLiteral("12/1"), QStringLiteral("O'12")} << QStringLiteral("Address");
    QTest::newRow("address, deleted too")
        << 4 << QStringLiteral("садова") << true
        << QStringList{QStringLiteral("12/1"), QStringLiteral("O'12"), QStringLiteral("D12")}
        << QStringLiteral("Address");
    QTest::newRow("empty text finds all")
        << 0 << QString() << false << all << QStringLiteral("Cust_Name");
}

// Each criterion of "Пошук" lists the agreements whose field contains the
// text, apostrophes and letter case aside, deleted ones only with right 170,
// and moves the journal to the first hit.
void TestCommands::searchByCriterion()
{
    QFETCH(int, criterion);
    QFETCH(QString, text);
    QFETCH(bool, deleteRight);
    QFETCH(QStringList, hits);
    QFETCH(QString, fifth);
    JournalFixture f;
    Journal j;
    j.seed(f);
    struct Row
    {
        const char *score, *agreement, *akt, *customer;
        QStringList addresses;
        bool deleted;
    };
    // Five agreements: a score number, agreement number, act number, customer, AgrObject addresses
    // and a deleted flag. Only "D12" is deleted.
    const QList<Row> rows = {
        {"12/1", "1", "А-1", "Дем'яненко Іван", {"вул. Садова, 1", "вул. садова, 2"}, false},
        {"112", "2", "А-2", "Коваль", {}, false},
        {"O'12", "3", "Б-1", "Петренко", {"Садова 7"}, false},
        {"3/4", "Д-7", "В-1", "ДЕМ'ЯНЕНКО ОЛЕНА", {"Лісова 2"}, false},
        {"D12", "5", "Г-1", "Ольга", {"Садова 9"}, true}};
    for (const Row& row : rows) {
        // fDelete is written as 1 for the deleted row and as a null integer otherwise. The
        // returned ID_Agreement keys that row's addresses.
        const int id = f.insert(
            QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Agreement_Num, Akt_Num, "
                           "Cust_Name, Sum_Full, fDelete) VALUES (?, ?, ?, ?, ?, 10, ?)"),
            {j.office.firm, QString::fromUtf8(row.score), QString::fromUtf8(row.agreement),
             QString::fromUtf8(row.akt), QString::fromUtf8(row.customer),
             row.deleted ? QVariant(1) : nullInt()},
            QStringLiteral("ID_Agreement"));
        for (const QString& address : row.addresses)
            f.db->exec(
                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
                {id, address});
    }
    // Removes the agreement the journal seeded, so the five rows above are the only candidates and
    // the empty-text case finds exactly four.
    f.db->exec(QStringLiteral("DELETE FROM Agreement WHERE ID_Agreement = ?"), {j.agreement});
    // keepRights narrows the rights to this list, which lacks 170, so deleted agreements must stay
    // hidden.
    if (!deleteRight)
        f.keepRights({60, 70, 71, 72, 73, 173});
    Window w(f);
    w.allFirms();
    QVERIFY(w->mFind->isEnabled());
    DialogScript script;
    QStringList found;
    QString fifthField, fifthTitle, current;
    bool nextEnabled = false, ticked = false;
    script->modal([&](QDialog& form) {
        auto& seek = static_cast<TSeekScore&>(form);
        QLineEdit* boxes[] = {seek.Edit2, seek.Edit3, seek.Edit4, seek.Edit5, seek.edAddress};
        QRadioButton* radios[] = {seek.RadioButton2, seek.RadioButton3, seek.RadioButton4,
                                  seek.RadioButton5, seek.rbAddress};
        // The form keeps its texts between searches.
        retype(boxes[criterion], text);
        // Typing into a box must already have selected its criterion. With an empty text this
        // check is waived. The click then selects the criterion in every case.
        ticked = text.isEmpty() || radios[criterion]->isChecked();
        radios[criterion]->click();
        QTest::keyClick(boxes[criterion], Qt::Key_Return);
        const Dataset& result = *f.dm1->Seek->Result;
        for (int row = 0; row < seek.DBGrid1->model()->rowCount(); ++row)
            found.append(
                seek.DBGrid1->datasetModel()->value(row, QStringLiteral("Score_Num")).toString());
        fifthField = seek.DBGrid1->columns().at(4).fieldName;
        fifthTitle = seek.DBGrid1->columns().at(4).title;
        // Find-next is required to be enabled after every search, including one with no hits.
        nextEnabled = seek.sbFindNext->isEnabled();
        // The journal's current score number is read only when the search's result dataset has
        // rows; with no hits the comparison at the end is skipped.
        current = result.IsEmpty() ? QString()
                                   : w.list().FieldByName(QStringLiteral("Score_Num")).AsString();
        QTest::mouseClick(seek.sbClose, Qt::LeftButton);
        return seek.result();
    });
    w->mFind->trigger();
    QVERIFY(script->finished());
    QCOMPARE(found, hits);
    QCOMPARE(fifthField, fifth);
    // The fifth column's title follows its field: "Адреса" for the address search, "Замовник" for
    // every other criterion.
    QCOMPARE(fifthTitle, fifth == QLatin1String("Address") ? QStringLiteral("Адреса")
                                                           : QStringLiteral("Замовник"));
    QVERIFY(nextEnabled);
    QVERIFY(ticked);
    if (!hits.isEmpty())
        QCOMPARE(current, hits.first());
}

// F3 in the main window goes on through the hits of "Пошук" and round again.
void TestCommands::searchStepsWithF3()
{
    JournalFixture f;
    Journal j;
    j.seed(f);
    // Of these three numbers plus the seeded agreement, only "12/1" and "112" contain "12".
    for (const char* number : {"12/1", "7", "112"})
        j.addAgreement(f, QString::fromLatin1(number), 10);
    Window w(f);
    w.allFirms();
    DialogScript script;
    script->modal([&](QDialog& form) {
        auto& seek = static_cast<TSeekScore&>(form);
        retype(seek.Edit2, QStringLiteral("12"));
        QTest::mouseClick(seek.sbFind, Qt::LeftButton);
        QTest::mouseClick(seek.sbClose, Qt::LeftButton);
        return seek.result();
    });
    w->mFind->trigger();
    // After the search the journal stands on the first hit, "112". Three presses of find-next then
    // give "12/1", wrap around to "112" and return to "12/1".
    QStringList visited{w.list().FieldByName(QStringLiteral("Score_Num")).AsString()};
    for (int i = 0; i < 3; ++i) {
        w->mFindNext->trigger();
        visited.append(w.list().FieldByName(QStringLiteral("Score_Num")).AsString());
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("112"), QStringLiteral("12/1"),
                                   QStringLiteral("112"), QStringLiteral("12/1")}));
}
