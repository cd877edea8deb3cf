/*
 * Drives the agreement editor through its amounts and checks what lands in the Agreement table or
 * on screen: the paid and complete flags, the handover date, discount, agreed price and VAT, the
 * saved sums, the footer and the advance share. Each test seeds an Office in a fresh
 * JournalFixture, inserts or creates an agreement, starts the journal and, for an edit, locates
 * the record before openEditor runs the lambda as the user. Results are read after the editor
 * closes from the database, or captured inside the lambda while the editor is still open.
 */
#include "tst_agreement.h"

namespace {

// A null QVariant that still carries the QDateTime type, used for an act with no date.
QVariant nullDate()
{
    return QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// Whether the save sets fPay follows paid against sum: 500 of 1000 leaves it unset, while 500 of
// 500 and 600 of 500 set it. fComplite is set only in the row with act number A-1 and a date; a
// blank "  " number with a date, or A-1 without a date, leave it unset.
void TestAgreement::paidAndComplete_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("actNumber");
    QTest::addColumn<bool>("actDated");
    QTest::addColumn<bool>("paidFlag");
    QTest::addColumn<bool>("completeFlag");
    QTest::newRow("half paid") << 500.0 << 1000.0 << QString() << true << false << false;
    QTest::newRow("paid in full") << 500.0 << 500.0 << QStringLiteral("  ") << true << true
                                  << false;
    QTest::newRow("overpaid, act numbered and dated")
        << 600.0 << 500.0 << QStringLiteral("A-1") << true << true << true;
    QTest::newRow("act numbered, not dated")
        << 0.0 << 500.0 << QStringLiteral("A-1") << false << false << false;
}

// The agreement is saved once with no edits, so any flag it gets comes from the save's own checks
// of the stored sums and act columns.
void TestAgreement::paidAndComplete()
{
    QFETCH(double, paid);
    QFETCH(double, sum);
    QFETCH(QString, actNumber);
    QFETCH(bool, actDated);
    QFETCH(bool, paidFlag);
    QFETCH(bool, completeFlag);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(
        f, office,
        {{"Cust_TypeUser", 1},
         {"Cust_People", office.director},
         {"Sum_Full", sum},
         {"Payment_Sum", paid},
         {"Akt_Num", actNumber},
         {"Akt_Date", actDated ? QVariant(QDate(2024, 5, 2).startOfDay()) : nullDate()}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) { save(editor); });
    QCOMPARE(agreementValue(f, QStringLiteral("fPay"), id).toInt() == 1, paidFlag);
    QCOMPARE(agreementValue(f, QStringLiteral("fComplite"), id).toInt() == 1, completeFlag);
    // Neither flag is ever cleared by the save.
    if (!paidFlag) {
        // There is no WHERE clause, so every Agreement row gets both flags before the second save
        // shows it does not clear them.
        f.db->exec(QStringLiteral("UPDATE Agreement SET fPay = 1, fComplite = 1"));
        // The update bypassed the dataset, so it is refreshed to read the new flags, and the
        // record is located again before the editor reopens.
        f.dm1->QbAgreement->Refresh();
        QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
        openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) { save(editor); });
        QCOMPARE(agreementValue(f, QStringLiteral("fPay"), id).toInt(), 1);
        QCOMPARE(agreementValue(f, QStringLiteral("fComplite"), id).toInt(), 1);
    }
}

// Payment_Date is today minus 10 and Termin is 15, so the handover date expected is today minus 10
// plus 15, that is today plus 5, replacing the stored 2020-01-01.
void TestAgreement::handoverDateFromThePayment()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const QDate paid = QDate::currentDate().addDays(-10);
    const int id = addAgreement(f, office,
                                {{"Cust_TypeUser", 1},
                                 {"Cust_People", office.director},
                                 {"Termin", 15},
                                 {"Payment_Date", paid.startOfDay()},
                                 {"Termin_Date", QDate(2020, 1, 1).startOfDay()}});
    f.start();
    // The tick box on the Setup form acts as the setting for automatic handover dates; its state
    // is kept in was and put back at the end.
    QCheckBox* automatic = Setup().cbTermin_Date;
    const bool was = automatic->isChecked();
    automatic->setChecked(true);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        // Unticking the date pair's check box clears Termin_Date, leaving the save to decide what
        // to write.
        editor.datePair(QStringLiteral("Termin_Date"))->check->setChecked(false);
        save(editor);
    });
    QCOMPARE(agreementValue(f, QStringLiteral("Termin_Date"), id).toDate(),
             QDate::currentDate().addDays(5));
    // Without the setting an unticked date stays empty.
    automatic->setChecked(false);
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.datePair(QStringLiteral("Termin_Date"))->check->setChecked(false);
        save(editor);
    });
    QVERIFY(agreementValue(f, QStringLiteral("Termin_Date"), id).isNull());
    automatic->setChecked(was);
}

// The discount gives the agreed price, the agreed price the discount, and a
// VAT-paying executor the VAT a gross price holds.
void TestAgreement::discountAndVat_data()
{
    // Worked rows at rate 20, where VAT is a gross price times 20/120: 10% off 1000 gives 900, and
    // 900/6 gives 150; an agreed price of 850 gives 150/1000, a 15% discount, and 141.666… rounded
    // to 141.67; 0.33/6 is 0.055, and half a kopeck rounds up to 0.06; at rate 13, 1000×13/113
    // gives 115.04. Without the button, VAT appears only where the executor pays it, but the
    // button gives VAT even where paysVat is false.
    QTest::addColumn<bool>("executor");
    QTest::addColumn<bool>("paysVat");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("full");
    QTest::addColumn<QString>("discount"); // typed into the discount box, or empty
    QTest::addColumn<QString>("real");     // typed into the agreed price, or empty
    QTest::addColumn<bool>("button");      // "Розрахувати ПДВ" pressed at the end
    QTest::addColumn<QVariant>("wantReal");
    QTest::addColumn<QVariant>("wantVat");
    QTest::addColumn<QString>("wantDiscount");
    // An invalid QVariant, meaning the field must read as null.
    const QVariant none;
    QTest::newRow("discount 10 of 1000")
        << true << true << "20" << 1000.0 << "10"
        << "" << false << QVariant(900.0) << QVariant(150.0) << "10";
    QTest::newRow("agreed price 850 of 1000")
        << true << true << "20" << 1000.0 << ""
        << "850" << false << QVariant(850.0) << QVariant(141.67) << "15";
    QTest::newRow("VAT of 2575: a sixth, to the kopeck")
        << true << false << "20" << 2575.0 << ""
        << "" << true << none << QVariant(429.17) << "";
    QTest::newRow("discount 7 of 1234.56") << true << false << "20" << 1234.56 << "7"
                                           << "" << false << QVariant(1148.14) << none << "7";
    QTest::newRow("half a kopeck of VAT") << true << false << "20" << 0.33 << ""
                                          << "" << true << none << QVariant(0.06) << "";
    QTest::newRow("no agreed price: VAT of the estimate")
        << true << false << "20" << 1200.0 << ""
        << "" << true << none << QVariant(200.0) << "";
    QTest::newRow("no sums: no VAT") << true << false << "20" << 0.0 << ""
                                     << "" << true << none << none << "";
    QTest::newRow("rate 13") << true << true << "13" << 1000.0 << ""
                             << "1000" << false << QVariant(1000.0) << QVariant(115.04) << "0";
    QTest::newRow("executor pays no VAT") << true << false << "20" << 1000.0 << "10"
                                          << "" << false << QVariant(900.0) << none << "10";
    QTest::newRow("no executor") << false << true << "20" << 1000.0 << "5"
                                 << "" << false << QVariant(950.0) << none << "5";
    QTest::newRow("a discount that is no number") << true << true << "20" << 1000.0 << "x"
                                                  << "" << false << none << none << "x";
}

// The VAT rate comes from the machine value PercentNDS; the scope guard puts it back to 20 even
// when a check fails partway.
void TestAgreement::discountAndVat()
{
    QFETCH(bool, executor);
    QFETCH(bool, paysVat);
    QFETCH(QString, rate);
    QFETCH(double, full);
    QFETCH(QString, discount);
    QFETCH(QString, real);
    QFETCH(bool, button);
    QFETCH(QVariant, wantReal);
    QFETCH(QVariant, wantVat);
    QFETCH(QString, wantDiscount);
    JournalFixture f;
    Office office;
    office.seed(f, paysVat);
    f.start();
    StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), rate);
    const auto usualRate = qScopeGuard([] {
        StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    DialogScript script;
    QVariant gotReal, gotVat;
    QString gotDiscount;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // With no executor, Reg_Firm is cleared on the record so the editor runs with no firm at
        // all.
        if (executor)
            chooseExecutor(editor);
        else
            DM1()->QbAgreement->FieldByName(QStringLiteral("Reg_Firm")).Clear();
        if (full > 0)
            typeSum(editor.dbSum_Full, QString::number(full).replace(u'.', u','));
        if (!discount.isEmpty())
            type(editor.cbPercent, discount);
        if (!real.isEmpty())
            typeSum(editor.dbSum_Real, real);
        if (button)
            QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        // The values are captured from the record while the editor is still open, before
        // SpeedButton2 is clicked.
        const Dataset& record = *DM1()->QbAgreement;
        gotReal = record.FieldByName(QStringLiteral("Sum_Real")).Value();
        gotVat = record.FieldByName(QStringLiteral("Sum_PDV")).Value();
        gotDiscount = editor.cbPercent->currentText();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished()); // no SQL error without an executor
    // The amounts to the kopeck, exactly.
    const auto exactly = [](const QVariant& got, const QVariant& want) {
        return got.isNull() == want.isNull() &&
               (want.isNull() || got.toDouble() == want.toDouble());
    };
    QVERIFY2(exactly(gotReal, wantReal), qPrintable(QString::number(gotReal.toDouble(), 'g', 17)));
    QVERIFY2(exactly(gotVat, wantVat), qPrintable(QString::number(gotVat.toDouble(), 'g', 17)));
    QCOMPARE(gotDiscount, wantDiscount);
}

// 1000,005 saves as 1000.01 with VAT 1000.01/6 = 166.668… → 166.67; -100,005 rounds away from zero
// to -100.01; 832,4 has no exact binary form, yet it must save as 832.40 with VAT 138.73. With a
// 7% discount, the VAT 191.36 is 1148.14/6, taken from the agreed price rather than the estimate.
void TestAgreement::amountsSavedToTheKopeck_data()
{
    QTest::addColumn<QString>("full");     // typed into "Сума за кошторисом"
    QTest::addColumn<QString>("discount"); // typed into "Знижка, %", or empty
    QTest::addColumn<QVariant>("wantFull");
    QTest::addColumn<QVariant>("wantReal");
    QTest::addColumn<QVariant>("wantVat");
    const QVariant none;
    QTest::newRow("VAT a sixth of 2575") << "2575"
                                         << "" << QVariant(2575.0) << none << QVariant(429.17);
    QTest::newRow("discount 7 of 1234,56")
        << "1234,56"
        << "7" << QVariant(1234.56) << QVariant(1148.14) << QVariant(191.36);
    QTest::newRow("typed beyond the kopeck") << "1000,005"
                                             << "" << QVariant(1000.01) << none << QVariant(166.67);
    QTest::newRow("negative, beyond the kopeck") << "-100,005"
                                                 << "" << QVariant(-100.01) << none << none;
    QTest::newRow("a binary sum typed") << "832,4"
                                        << "" << QVariant(832.40) << none << QVariant(138.73);
}

// The user edits an agreement: types the estimate total, a discount, asks
// for the VAT and saves. What the database holds is the amounts to the
// kopeck, exactly, a negative one rounded as a positive one.
void TestAgreement::amountsSavedToTheKopeck()
{
    QFETCH(QString, full);
    QFETCH(QString, discount);
    QFETCH(QVariant, wantFull);
    QFETCH(QVariant, wantReal);
    QFETCH(QVariant, wantVat);
    JournalFixture f;
    Office office;
    office.seed(f, true);
    // The customer is a person with a family name and a tax code, and the agreement carries an
    // account number and the customer name, so the save has a complete customer record.
    const int person = f.insert(
        QStringLiteral("INSERT INTO People (Family, Taxcode) VALUES (?, ?)"),
        {QStringLiteral("Сидоренко"), QStringLiteral("1112223334")}, QStringLiteral("ID_People"));
    const int id = addAgreement(f, office,
                                {{"Score_Num", QStringLiteral("5/26")},
                                 {"Cust_TypeUser", 1},
                                 {"Cust_People", person},
                                 {"Cust_Name", QStringLiteral("Сидоренко")}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        typeSum(editor.dbSum_Full, full);
        if (!discount.isEmpty())
            type(editor.cbPercent, discount);
        QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        save(editor);
    });
    QVERIFY(script->finished());
    // Each saved sum is read back by id and compared exactly, and each null is compared as null.
    for (const auto& [column, want] :
         {std::pair{"Sum_Full", wantFull}, std::pair{"Sum_Real", wantReal},
          std::pair{"Sum_PDV", wantVat}}) {
        const QVariant saved = agreementValue(f, QString::fromLatin1(column), id);
        QVERIFY2(saved.isNull() == want.isNull() &&
                     (want.isNull() || saved.toDouble() == want.toDouble()),
                 qPrintable(QStringLiteral("%1 = %2").arg(
                     QString::fromLatin1(column), QString::number(saved.toDouble(), 'g', 17))));
    }
}

// The user types the estimate total and asks for the VAT: the footer shows
// both as amounts, two decimals and thousands grouped.
void TestAgreement::footerShowsAmounts()
{
    JournalFixture f;
    Office office;
    office.seed(f, true);
    f.start();
    DialogScript script;
    QString vat, total;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        typeSum(editor.dbSum_Full, QStringLiteral("2575"));
        QTest::mouseClick(editor.sbCalcNDS, Qt::LeftButton);
        vat = editor.dbFootPDV->text();
        total = editor.dbFootSumm->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(vat, QStringLiteral("429,17"));
    QCOMPARE(total, QStringLiteral("2\u00A0575,00"));
}

// The label shows the advance as a share: 200 of an estimate of 800 is 25%. After an agreed price
// of 600 is typed, the advance is typed again and the label reads 200/600, which is 33,33%. An
// advance of 0 gives an empty label, and so does an advance of 100 when both sums are 0, so no
// share is shown when there is no base to divide by.
void TestAgreement::advanceShare()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    DialogScript script;
    QStringList shown;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        typeSum(editor.dbSum_Full, QStringLiteral("800"));
        typeSum(editor.dbSum_Before, QStringLiteral("200"));
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Real, QStringLiteral("600"));
        typeSum(editor.dbSum_Before, QStringLiteral("200"));
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Before, QStringLiteral("0"));
        shown << editor.lbSum_Before->text();
        typeSum(editor.dbSum_Full, QStringLiteral("0"));
        typeSum(editor.dbSum_Real, QStringLiteral("0"));
        typeSum(editor.dbSum_Before, QStringLiteral("100"));
        shown << editor.lbSum_Before->text();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(shown, (QStringList{QStringLiteral("(25%)"), QStringLiteral("(33,33%)"), QString(),
                                 QString()}));
}
