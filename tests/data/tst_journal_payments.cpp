#include "tst_journal.h"

namespace {

// A new payment order of the amount, posted through the payment list and
// linked to the agreement through its link list, as the editors save them.
void payAgreement(TDM1& dm1, int agreement, double amount, const QDateTime& date = {})
{
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(amount);
    if (date.isValid())
        dm1.QbPayment->FieldByName(QStringLiteral("PaymentDate")).setAsDateTime(date);
    dm1.QbPayment->Post();
    dm1.TbPaymentLnk->Append();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    dm1.TbPaymentLnk->Post();
}

// The links of an agreement and of a tax invoice beside the totals written
// of them: the agreement's paid sum against the sum of its payment orders,
// the invoice's total and VAT against the sum of its orders.
struct LinkTotals
{
    JournalFixture& f;
    int agreement = 0, invoice = 0;

    double linkedSum(const QString& links, const QString& key, int id)
    {
        return f
            .value(QStringLiteral("SELECT SUM(P.Summ) FROM AgrPay P, %1 L WHERE L.%2 = ? AND "
                                  "P.ID_AgrPay = L.ID_AgrPay")
                       .arg(links, key),
                   {id})
            .toDouble();
    }
    // "links paid / invoice total VAT" as the database holds them.
    QString state()
    {
        const QVariantList tax = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        return QStringLiteral("%1 %2 paid %3 / %4 %5 %6")
            .arg(f.count(QStringLiteral("AgrPayLnk")))
            .arg(f.count(QStringLiteral("AgrTaxLnk")))
            .arg(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"),
                         {agreement})
                     .toDouble())
            .arg(linkedSum(QStringLiteral("AgrPayLnk"), QStringLiteral("ID_Agreement"), agreement))
            .arg(tax.value(0).toDouble())
            .arg(tax.value(1).toDouble());
    }
    // Whether each total is the sum of its links.
    bool consistent()
    {
        const QVariantList tax = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV FROM AgrTax WHERE ID_AgrTax = ?"), {invoice});
        const double invoiced =
            linkedSum(QStringLiteral("AgrTaxLnk"), QStringLiteral("ID_AgrTax"), invoice);
        const double paid = f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE "
                                                   "ID_Agreement = ?"),
                                    {agreement})
                                .toDouble();
        return Money::same(paid, linkedSum(QStringLiteral("AgrPayLnk"),
                                           QStringLiteral("ID_Agreement"), agreement)) &&
               Money::same(tax.value(0).toDouble(), invoiced) &&
               Money::same(tax.value(1).toDouble(), TDM1::TaxInvoiceVat(invoiced));
    }
};

} // namespace

// --- payments and tax invoices -----------------------------------------------------------

void TestJournal::paymentLink_data()
{
    QTest::addColumn<double>("sumFull");
    QTest::addColumn<double>("sumReal");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("paymentSum");
    QTest::addColumn<bool>("fPay");
    QTest::newRow("part payment") << 1000.0 << 0.0 << 400.0 << 400.0 << false;
    QTest::newRow("exact payment") << 1000.0 << 0.0 << 1000.0 << 1000.0 << true;
    QTest::newRow("over payment") << 1000.0 << 0.0 << 1500.0 << 1000.0 << true;
    QTest::newRow("real sum counts") << 1000.0 << 600.0 << 700.0 << 600.0 << true;
}

void TestJournal::paymentLink()
{
    QFETCH(double, sumFull);
    QFETCH(double, sumReal);
    QFETCH(double, paid);
    QFETCH(double, paymentSum);
    QFETCH(bool, fPay);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Sum_Real, Termin) "
                                "VALUES ('1', ?, ?, 10)"),
                 {sumFull, sumReal}, QStringLiteral("ID_Agreement"));
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(paid);
    dm1.QbPayment->FieldByName(QStringLiteral("PaymentDate"))
        .setAsDateTime(QDateTime(QDate(2024, 5, 1), {}));
    dm1.QbPayment->Post();
    dm1.TbPaymentLnk->Append();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    dm1.TbPaymentLnk->Post();
    QCOMPARE(f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement")).toDouble(), paymentSum);
    QCOMPARE(f.value(QStringLiteral("SELECT fPay FROM Agreement")).toInt() == 1, fPay);
    // The journal shows it at once.
    Dataset& list = *dm1.QbAgreement;
    QVERIFY(list.Locate(QStringLiteral("ID_Agreement"), agreement));
    QCOMPARE(list.FieldByName(QStringLiteral("Payment_Sum")).AsFloat(), paymentSum);
    QCOMPARE(list.FieldByName(QStringLiteral("Termin_Date")).AsDateTime(),
             WallClock::of(QDate(2024, 5, 11)));
    QVERIFY(f.events().last().startsWith(QStringLiteral("agreement 2 %1 ").arg(agreement)));
}

// A payment dated in the hour the clocks of Kyiv skipped dates its
// agreement's payment and term as written, on every engine.
void TestJournal::paymentInAnHourClocksSkipped()
{
    const TestSupport::ScopedTimeZone kyiv("Europe/Kyiv");
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Termin) "
                                "VALUES ('1', 100, 10)"),
                 {}, QStringLiteral("ID_Agreement"));
    f.start();
    const QDateTime paid = WallClock::of(QDate(2024, 3, 31), QTime(3, 30));
    payAgreement(*f.dm1, agreement, 100.0, paid);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Payment_Date = ? AND Termin_Date = ? AND "
                                    "fPay = 1"),
                     {paid, paid.addDays(10)}),
             1);
}

void TestJournal::paidStateInWholeKopecks_data()
{
    QTest::addColumn<double>("sumFull"); // as the estimate stored it
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<double>("paymentSum");
    QTest::addColumn<bool>("fPay");
    // Sums whose binary value lies above the decimal one...
    QTest::newRow("343.80 + 488.60 paid at once")
        << 343.80 + 488.60 << QList<double>{832.40} << 832.40 << true;
    QTest::newRow("0.10 + 0.20 paid 0.30") << 0.10 + 0.20 << QList<double>{0.30} << 0.30 << true;
    QTest::newRow("one kopeck short")
        << 343.80 + 488.60 << QList<double>{832.39} << 832.39 << false;
    QTest::newRow("three parts paid in three")
        << 100.10 + 200.20 + 300.30 << QList<double>{100.10, 200.20, 300.30} << 600.60 << true;
    // ... and below it.
    QTest::newRow("0.70 + 0.10 paid 0.80") << 0.70 + 0.10 << QList<double>{0.80} << 0.80 << true;
    QTest::newRow("below, one kopeck short") << 0.70 + 0.10 << QList<double>{0.79} << 0.79 << false;
    // A refund counts against the payments (paid, once set, stays set).
    QTest::newRow("refund, then payment") << 100.0 << QList<double>{-50.0, 150.0} << 100.0 << true;
    QTest::newRow("refund leaves it short")
        << 100.0 << QList<double>{-50.01, 150.0} << 99.99 << false;
    // An amount typed with a fraction of a kopeck is paid as rounded.
    QTest::newRow("typed fraction of a kopeck")
        << 832.40 << QList<double>{832.404} << 832.40 << true;
}

// The paid state compares the payments with the agreement's sum in whole
// kopecks, the sum as stored (an estimate's total of rounded parts is not
// always the decimal number it shows); the paid sum is written rounded.
void TestJournal::paidStateInWholeKopecks()
{
    QFETCH(double, sumFull);
    QFETCH(QList<double>, payments);
    QFETCH(double, paymentSum);
    QFETCH(bool, fPay);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES ('1', ?)"),
                 {sumFull}, QStringLiteral("ID_Agreement"));
    f.start();
    for (double amount : payments)
        payAgreement(*f.dm1, agreement, amount);
    const QVariantList row = f.db->firstRow(
        QStringLiteral("SELECT Payment_Sum, fPay FROM Agreement WHERE ID_Agreement = ?"),
        {agreement});
    QCOMPARE(row.value(0).toDouble(), paymentSum); // exactly the rounded amount
    QCOMPARE(row.value(1).toInt() == 1, fPay);
    // Each payment order holds its amount to the kopeck.
    QList<double> stored;
    f.db->forEachRow(QStringLiteral("SELECT Summ FROM AgrPay ORDER BY ID_AgrPay"), {},
                     [&stored](const QSqlQuery& q) { stored.append(q.value(0).toDouble()); });
    QList<double> rounded;
    for (double amount : payments)
        rounded.append(Money::round(amount));
    QCOMPARE(stored, rounded);
}

// Two payments of 1 500 and 1 590 for an agreement of 3 090: the paid sum is
// their total, the agreement paid, the dates those of the later payment; a
// changed payment, a link moved to another agreement and a deleted link each
// bring both agreements up to date.
void TestJournal::paidSumTotalsTheLinks()
{
    JournalFixture f;
    const auto agreement = [&](const char* number, double sum) {
        return f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Termin) "
                                       "VALUES (?, ?, 10)"),
                        {QString::fromLatin1(number), sum}, QStringLiteral("ID_Agreement"));
    };
    const int main = agreement("1", 3090);
    const int other = agreement("2", 5000);
    f.start();
    TDM1& dm1 = *f.dm1;
    const auto pay = [&](double sum, QDate date) {
        dm1.QbPayment->Append();
        dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(sum);
        dm1.QbPayment->FieldByName(QStringLiteral("PaymentDate")).setAsDateTime(date.startOfDay());
        dm1.QbPayment->Post();
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(main);
        dm1.TbPaymentLnk->Post();
    };
    const auto state = [&](int id) {
        QSqlQuery q = f.db->query(QStringLiteral("SELECT Payment_Sum, fPay, Payment_Date, "
                                                 "Termin_Date FROM Agreement WHERE "
                                                 "ID_Agreement = ?"),
                                  {id});
        q.next();
        const auto day = [&](int column) {
            const QVariant v = q.value(column);
            return v.isNull() ? QStringLiteral("-")
                              : (v.typeId() == QMetaType::QDateTime
                                     ? v.toDateTime()
                                     : WallClock::fromStoredText(v.toString()))
                                    .date()
                                    .toString(QStringLiteral("dd.MM"));
        };
        return QStringLiteral("%1 %2 %3 %4")
            .arg(q.value(0).isNull() ? QStringLiteral("-") : QString::number(q.value(0).toDouble()))
            .arg(q.value(1).toInt())
            .arg(day(2), day(3));
    };
    pay(1500, QDate(2024, 5, 1));
    QCOMPARE(state(main), QStringLiteral("1500 0 01.05 11.05"));
    // A form holds the agreement in edit meanwhile: its record stays as it is.
    QVERIFY(dm1.QbAgreement->Locate(QStringLiteral("ID_Agreement"), main));
    dm1.QbAgreement->Edit();
    dm1.QbAgreement->FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("пишу"));
    pay(1590, QDate(2024, 5, 6));
    QCOMPARE(dm1.QbAgreement->State(), DatasetState::Edit);
    QCOMPARE(dm1.QbAgreement->FieldByName(QStringLiteral("Note")).AsString(),
             QStringLiteral("пишу"));
    QCOMPARE(state(main), QStringLiteral("3090 1 06.05 16.05"));
    dm1.QbAgreement->Post(); // the form's save leaves the paid state alone
    QCOMPARE(state(main), QStringLiteral("3090 1 06.05 16.05"));

    // The later payment shrinks: the total follows; paid stays set.
    dm1.QbPayment->Edit();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(1000);
    dm1.QbPayment->Post();
    QCOMPARE(state(main), QStringLiteral("2500 1 06.05 16.05"));

    // Its link moves to the other agreement.
    dm1.TbPaymentLnk->Edit();
    dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(other);
    dm1.TbPaymentLnk->Post();
    QCOMPARE(state(main), QStringLiteral("1500 1 01.05 11.05"));
    QCOMPARE(state(other), QStringLiteral("1000 0 06.05 16.05"));

    // And goes: nothing is left paid on the other agreement.
    dm1.TbPaymentLnk->Delete();
    QCOMPARE(state(other), QStringLiteral("- 0 - -"));
    QCOMPARE(state(main), QStringLiteral("1500 1 01.05 11.05"));
}

void TestJournal::paymentLinkedToTwoAgreements()
{
    JournalFixture f;
    const int small = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES "
                                              "('1', 300)"),
                               {}, QStringLiteral("ID_Agreement"));
    const int large = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES "
                                              "('2', 800)"),
                               {}, QStringLiteral("ID_Agreement"));
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(500);
    dm1.QbPayment->Post();
    for (int agreement : {small, large}) {
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
        dm1.TbPaymentLnk->Post();
    }
    QSqlQuery rows = f.db->query(
        QStringLiteral("SELECT Payment_Sum, fPay FROM Agreement ORDER BY ID_Agreement"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 300.0);
    QCOMPARE(rows.value(1).toInt(), 1);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 500.0);
    QVERIFY(rows.value(1).isNull());
}

namespace {

// An agreement of 10 000 paid by orders of 1 500 and 1 590, a tax invoice on
// the first, and an order of 700 on neither; the payment list stands on the
// order of 1 590, the invoice list on the invoice.
struct LinkedPayments
{
    int agreement = 0, invoice = 0, first = 0, second = 0, loose = 0;

    explicit LinkedPayments(JournalFixture& f)
    {
        agreement = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, Termin) "
                                            "VALUES ('1', 10000, 10)"),
                             {}, QStringLiteral("ID_Agreement"));
        f.start();
        TDM1& dm1 = *f.dm1;
        dm1.QbPayment->Append();
        dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(700);
        dm1.QbPayment->Post();
        loose = key(dm1);
        payAgreement(dm1, agreement, 1500);
        first = key(dm1);
        payAgreement(dm1, agreement, 1590);
        second = key(dm1);
        dm1.QbTaxBlank->Append();
        dm1.QbTaxBlank->FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("5"));
        dm1.QbTaxBlank->Post();
        invoice = dm1.QbTaxBlank->FieldByName(QStringLiteral("ID_AgrTax")).AsInteger();
        dm1.TbTaxBlankLnk->Append();
        dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(first);
        dm1.TbTaxBlankLnk->Post();
    }
    static int key(TDM1& dm1)
    {
        return dm1.QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).AsInteger();
    }
};

// Posts a pending row (one a failed post left), or else begins the change.
void postOr(Dataset& rows, const std::function<void()>& begin)
{
    if (rows.State() == DatasetState::Browse)
        begin();
    rows.Post();
}

} // namespace

void TestJournal::totalCommitsWithTheLinkChange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("refused"); // the table whose total cannot be written
    QTest::addColumn<QString>("after");   // the state once the change went through
    QTest::newRow("payment link deleted") << "payment link deleted"
                                          << "Agreement"
                                          << "1 1 paid 1500 / 1500 1500 250";
    QTest::newRow("payment link added") << "payment link added"
                                        << "Agreement"
                                        << "3 1 paid 3790 / 3790 1500 250";
    QTest::newRow("payment order changed") << "payment order changed"
                                           << "Agreement"
                                           << "2 1 paid 2500 / 2500 1500 250";
    QTest::newRow("tax link added") << "tax link added"
                                    << "AgrTax"
                                    << "2 2 paid 3090 / 3090 3090 515";
    QTest::newRow("tax link deleted") << "tax link deleted"
                                      << "AgrTax"
                                      << "2 0 paid 3090 / 3090 0 0";
    QTest::newRow("invoiced payment order changed") << "invoiced payment order changed"
                                                    << "AgrTax"
                                                    << "2 1 paid 2590 / 2590 1000 166.67";
}

// A change of links, or of a linked payment order's amount, and the totals
// that follow it commit together: when the total cannot be written the
// change is not either, and the lists show what the database holds; once it
// can, both are written and each total is the sum of its links.
void TestJournal::totalCommitsWithTheLinkChange()
{
    QFETCH(QString, operation);
    QFETCH(QString, refused);
    QFETCH(QString, after);
    JournalFixture f;
    const LinkedPayments p(f);
    TDM1& dm1 = *f.dm1;
    LinkTotals totals{f, p.agreement, p.invoice};
    QVERIFY(totals.consistent());
    const QString before = totals.state();
    QCOMPARE(before, QStringLiteral("2 1 paid 3090 / 3090 1500 250"));

    const auto change = [&] {
        if (operation == "payment link deleted") {
            dm1.TbPaymentLnk->Delete();
        } else if (operation == "payment link added") {
            postOr(*dm1.TbPaymentLnk, [&] {
                QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.loose));
                dm1.TbPaymentLnk->Append();
                dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement"))
                    .setAsInteger(p.agreement);
            });
        } else if (operation == "tax link added") {
            postOr(*dm1.TbTaxBlankLnk, [&] {
                dm1.TbTaxBlankLnk->Append();
                dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.second);
            });
        } else if (operation == "tax link deleted") {
            dm1.TbTaxBlankLnk->Delete();
        } else {
            const int order = operation.startsWith(QLatin1String("invoiced")) ? p.first : p.second;
            postOr(*dm1.QbPayment, [&] {
                QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), order));
                dm1.QbPayment->Edit();
                dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(1000);
            });
        }
    };
    TestSupport::refuseWrites(*f.db, refused,
                              refused == "Agreement" ? QStringLiteral("UPDATE OF Payment_Sum")
                                                     : QStringLiteral("UPDATE OF Summ"));
    QVERIFY_THROWS_EXCEPTION(DbError, change());
    QCOMPARE(totals.state(), before);
    // The lists hold what the database does; a failed post stays pending.
    QCOMPARE(dm1.TbPaymentLnk->RecordCount(), operation == "payment link added" ? 0 : 1);
    QCOMPARE(dm1.TbTaxBlankLnk->RecordCount(), 1);
    QVERIFY(dm1.QbAgreement->Locate(QStringLiteral("ID_Agreement"), p.agreement));
    QCOMPARE(dm1.QbAgreement->FieldByName(QStringLiteral("Payment_Sum")).AsFloat(), 3090.0);
    QCOMPARE(dm1.QbTaxBlank->FieldByName(QStringLiteral("Summ")).AsFloat(), 1500.0);

    TestSupport::allowWrites(*f.db, refused);
    change();
    QCOMPARE(totals.state(), after);
    QVERIFY(totals.consistent());
}

void TestJournal::linksChangedOnTwoWorkstationsKeepTheirTotals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("payment link deleted") << "payment link deleted";
    QTest::newRow("tax link deleted") << "tax link deleted";
    QTest::newRow("tax link added") << "tax link added";
}

// Links of one agreement and one tax invoice changed on two workstations at
// once: right after this workstation's change, another one links a new
// payment order of 900 to both and writes their totals from the links, in a
// transaction it holds open while this workstation goes on. Each total ends
// as the sum of its links: no workstation writes one it read before the
// other's change.
void TestJournal::linksChangedOnTwoWorkstationsKeepTheirTotals()
{
    QFETCH(QString, operation);
    JournalFixture f;
    const LinkedPayments p(f);
    TDM1& dm1 = *f.dm1;
    LinkTotals totals{f, p.agreement, p.invoice};
    const int agreement = p.agreement, invoice = p.invoice;
    const auto otherWorkstation = [agreement, invoice](Connection& c) {
        const QVariant order =
            c.insertReturningKey(QStringLiteral("INSERT INTO AgrPay (Summ) VALUES (900)"), {},
                                 QStringLiteral("ID_AgrPay"));
        c.exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {order, agreement});
        c.exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrPay, ID_AgrTax) VALUES (?, ?)"),
               {order, invoice});
        c.exec(QStringLiteral("UPDATE Agreement SET Payment_Sum = (SELECT SUM(P.Summ) FROM AgrPay "
                              "P, AgrPayLnk L WHERE L.ID_Agreement = ? AND P.ID_AgrPay = "
                              "L.ID_AgrPay) WHERE ID_Agreement = ?"),
               {agreement, agreement});
        const double invoiced = c.scalar(QStringLiteral("SELECT SUM(P.Summ) FROM AgrPay P, "
                                                        "AgrTaxLnk L WHERE L.ID_AgrTax = ? AND "
                                                        "P.ID_AgrPay = L.ID_AgrPay"),
                                         {invoice})
                                    .toDouble();
        c.exec(QStringLiteral("UPDATE AgrTax SET Summ = ?, PDV = ? WHERE ID_AgrTax = ?"),
               {invoiced, TDM1::TaxInvoiceVat(invoiced), invoice});
    };
    std::optional<TestSupport::HeldTransaction> other;
    // Right after this workstation's change reaches the database.
    Dataset& changed =
        operation.startsWith(QLatin1String("payment")) ? *dm1.TbPaymentLnk : *dm1.TbTaxBlankLnk;
    Dataset::Handler& afterChange =
        operation.endsWith(QLatin1String("deleted")) ? changed.AfterDelete : changed.AfterPost;
    const Dataset::Handler after = afterChange;
    afterChange = [&](Dataset& d) {
        other.emplace(f.params, otherWorkstation);
        QVERIFY(other->waitInside());
        if (after)
            after(d);
    };
    if (operation == "tax link added") {
        changed.Append();
        changed.FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.second);
        changed.Post();
    } else {
        changed.Delete();
    }
    QVERIFY(other);
    QCOMPARE(other->finish(), QString());
    QVERIFY2(totals.consistent(), qPrintable(totals.state()));
    const QString expected = operation == "payment link deleted" ? "2 2 paid 2400 / 2400 2400 400"
                             : operation == "tax link deleted"   ? "3 1 paid 3990 / 3990 900 150"
                                                                 : "3 3 paid 3990 / 3990 3990 665";
    QCOMPARE(totals.state(), expected);
}

void TestJournal::deletingPaymentClearsAgreements()
{
    JournalFixture f;
    for (int i = 0; i < 2; ++i)
        f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full, fPay) VALUES (?, "
                                  "100, 1)"),
                   {QString::number(i)});
    f.start();
    TDM1& dm1 = *f.dm1;
    dm1.QbPayment->Append();
    dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(100);
    dm1.QbPayment->FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("17"));
    dm1.QbPayment->Post();
    for (dm1.QbAgreement->First(); !dm1.QbAgreement->Eof(); dm1.QbAgreement->Next()) {
        dm1.TbPaymentLnk->Append();
        dm1.TbPaymentLnk->FieldByName(QStringLiteral("ID_Agreement"))
            .setValue(dm1.QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).Value());
        dm1.TbPaymentLnk->Post();
    }
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Payment_Sum = 100")), 2);
    const int payment = dm1.QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).AsInteger();
    const qsizetype before = f.events().size();
    dm1.QbPayment->Delete();
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 0);
    QCOMPARE(f.count(QStringLiteral("AgrPayLnk")), 0);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Payment_Sum IS NULL AND Payment_Date IS NULL "
                                    "AND Termin_Date IS NULL AND fPay = 1")),
             2);
    // The payment order's row comes before the changes its links make.
    const QStringList logged = f.events().mid(before);
    QCOMPARE(logged.first(), QStringLiteral("agrpay 3 %1 17 | %2")
                                 .arg(payment)
                                 .arg(QDate::currentDate().toString("dd.MM.yyyy")));
    QCOMPARE(logged.size(), 3);
}

void TestJournal::taxInvoiceKeepsItsRate_data()
{
    QTest::addColumn<QString>("issued");    // what the catalogue holds of the invoice's rate
    QTest::addColumn<QString>("operation"); // done once the settings say 7 %
    QTest::addColumn<QString>("after");     // "Summ PDV PercentPDV" of the invoice
    // Issued at 20 % on orders of 1 500 and 1 590: 3 090, VAT 515.
    QTest::newRow("order deleted for good") << "stored"
                                            << "order deleted"
                                            << "1500 250 20";
    QTest::newRow("invoiced order changed") << "stored"
                                            << "order changed"
                                            << "2590 431.67 20";
    QTest::newRow("link deleted") << "stored"
                                  << "link deleted"
                                  << "1500 250 20";
    QTest::newRow("link added") << "stored"
                                << "link added"
                                << "3790 631.67 20";
    // Written before the rate was stored: the rate its sum and VAT tell.
    QTest::newRow("older invoice") << "older"
                                   << "order deleted"
                                   << "1500 250 20";
    QTest::newRow("older invoice issued at 7 %") << "older at 7"
                                                 << "order deleted"
                                                 << "1500 98.13 7";
    QTest::newRow("older invoice without a total") << "older, no total"
                                                   << "order deleted"
                                                   << "1500 98.13 7";
    // A catalogue of an older version gets the column at the start.
    QTest::newRow("older catalogue") << "older catalogue"
                                     << "order deleted"
                                     << "1500 250 20";
    QTest::newRow("invoice issued at the new rate") << "new"
                                                    << "link added"
                                                    << "2200 143.93 7";
}

// A tax invoice keeps the VAT rate it was issued at: once the settings
// change the rate, a change of its links recomputes its VAT at its own rate.
void TestJournal::taxInvoiceKeepsItsRate()
{
    QFETCH(QString, issued);
    QFETCH(QString, operation);
    QFETCH(QString, after);
    JournalFixture f;
    const auto usualRate = qScopeGuard([] {
        StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    if (issued == QLatin1String("older catalogue"))
        f.db->exec(QStringLiteral("ALTER TABLE AgrTax DROP COLUMN PercentPDV"));
    const LinkedPayments p(f);
    TDM1& dm1 = *f.dm1;
    dm1.TbTaxBlankLnk->Append();
    dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.second);
    dm1.TbTaxBlankLnk->Post();
    const auto state = [&f](int invoice) {
        const QVariantList row = f.db->firstRow(
            QStringLiteral("SELECT Summ, PDV, PercentPDV FROM AgrTax WHERE ID_AgrTax = ?"),
            {invoice});
        return QStringLiteral("%1 %2 %3")
            .arg(row.value(0).toDouble())
            .arg(row.value(1).toDouble())
            .arg(row.value(2).toDouble());
    };
    QCOMPARE(state(p.invoice), QStringLiteral("3090 515 20"));
    if (issued.startsWith(QLatin1String("older")))
        f.db->exec(QStringLiteral("UPDATE AgrTax SET PercentPDV = NULL"));
    if (issued == QLatin1String("older at 7"))
        f.db->exec(QStringLiteral("UPDATE AgrTax SET PDV = 202.15"));
    if (issued == QLatin1String("older, no total"))
        f.db->exec(QStringLiteral("UPDATE AgrTax SET Summ = NULL, PDV = NULL"));
    StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("7"));
    int invoice = p.invoice;
    if (issued == QLatin1String("new")) {
        dm1.QbTaxBlank->Append();
        dm1.QbTaxBlank->Post();
        invoice = dm1.QbTaxBlank->FieldByName(QStringLiteral("ID_AgrTax")).AsInteger();
        dm1.TbTaxBlankLnk->Append();
        dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.first);
        dm1.TbTaxBlankLnk->Post();
        QCOMPARE(state(invoice), QStringLiteral("1500 98.13 7"));
    }
    if (operation == "order deleted") {
        QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.second));
        dm1.QbPayment->Delete();
    } else if (operation == "order changed") {
        QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), p.first));
        dm1.QbPayment->Edit();
        dm1.QbPayment->FieldByName(QStringLiteral("Summ")).setAsFloat(1000);
        dm1.QbPayment->Post();
    } else if (operation == "link deleted") {
        QVERIFY(dm1.TbTaxBlankLnk->Locate(QStringLiteral("ID_AgrPay"), p.second));
        dm1.TbTaxBlankLnk->Delete();
    } else {
        dm1.TbTaxBlankLnk->Append();
        dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(p.loose);
        dm1.TbTaxBlankLnk->Post();
    }
    QCOMPARE(state(invoice), after);
    // The list shows what the table holds.
    QVERIFY(dm1.QbTaxBlank->Locate(QStringLiteral("ID_AgrTax"), invoice));
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(dm1.QbTaxBlank->FieldByName(QStringLiteral("Summ")).AsFloat())
                 .arg(dm1.QbTaxBlank->FieldByName(QStringLiteral("PDV")).AsFloat())
                 .arg(dm1.QbTaxBlank->FieldByName(QStringLiteral("PercentPDV")).AsFloat()),
             after);
}

void TestJournal::rateHeldInStoredAmounts_data()
{
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("vat");
    QTest::addColumn<double>("usual");
    QTest::addColumn<double>("rate");
    QTest::newRow("the usual rate") << 1500.0 << 250.0 << 20.0 << 20.0;
    QTest::newRow("another whole rate") << 1070.0 << 70.0 << 20.0 << 7.0;
    // 0,10 holds 0,02 at 20 %: their ratio (25 %) is not the rate.
    QTest::newRow("kopecks that the usual rate gives") << 0.10 << 0.02 << 20.0 << 20.0;
    QTest::newRow("kopecks of another rate") << 1.07 << 0.07 << 20.0 << 7.0;
    QTest::newRow("no VAT") << 800.0 << 0.0 << 20.0 << 0.0;
    QTest::newRow("a returned amount") << -1500.0 << -250.0 << 7.0 << 20.0;
    QTest::newRow("a rate of no whole percent") << 1000.0 << 111.11 << 20.0 << 12.5;
    QTest::newRow("nothing to tell it by") << 0.0 << 0.0 << 7.0 << 7.0;
    QTest::newRow("all of it VAT") << 5.0 << 5.0 << 7.0 << 7.0;
    QTest::newRow("more VAT than the amount") << 5.0 << 6.0 << 7.0 << 7.0;
}

// The rate an invoice written before rates were stored was issued at, told
// by its stored sum and VAT.
void TestJournal::rateHeldInStoredAmounts()
{
    QFETCH(double, gross);
    QFETCH(double, vat);
    QFETCH(double, usual);
    QFETCH(double, rate);
    const double held = VatRate::heldIn(gross, vat, usual);
    QVERIFY2(qAbs(held - rate) < 0.01, qPrintable(QString::number(held)));
    QVERIFY(Money::same(VatRate::containedIn(gross, held), vat) || held == usual);
}

void TestJournal::taxInvoiceNumbers()
{
    JournalFixture f;
    const int firm = f.addFirm(QStringLiteral("Виконавець"));
    const int person = f.addPerson(QStringLiteral("Бухгалтер"));
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Reg_Firm, Reg_People) VALUES "
                              "('1', ?, ?)"),
               {firm, person});
    f.start();
    TDM1& dm1 = *f.dm1;
    Dataset& invoices = *dm1.QbTaxBlank;
    invoices.Append();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("1"));
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_People")).AsInteger(), person);
    invoices.FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("0099"));
    invoices.Post();
    invoices.Append();
    QCOMPARE(invoices.FieldByName(QStringLiteral("Reg_Firm")).AsInteger(), firm);
    invoices.FieldByName(QStringLiteral("Number")).Clear();
    invoices.Post();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("0100"));
    invoices.Append();
    invoices.FieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("7"));
    invoices.Post();
    QCOMPARE(field(invoices, QStringLiteral("Number")), QStringLiteral("7"));
}

void TestJournal::taxInvoiceWithoutPredecessorFails()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('')"));
    f.start();
    Dataset& invoices = *f.dm1->QbTaxBlank;
    invoices.Append();
    invoices.FieldByName(QStringLiteral("Number")).Clear();
    QVERIFY_THROWS_EXCEPTION(ConversionError, invoices.Post());
    QCOMPARE(invoices.State(), DatasetState::Insert);
    invoices.Cancel();
    QCOMPARE(f.count(QStringLiteral("AgrTax")), 1);
}

void TestJournal::linkDisplayFields_data()
{
    QTest::addColumn<bool>("linkedAfterStart");
    QTest::newRow("linked before the start") << false;
    QTest::newRow("linked after the start") << true;
}

// A link shows its agreement's and payment order's fields; the agreements'
// cursor, not read at start, is read on the link's first calculation.
void TestJournal::linkDisplayFields()
{
    QFETCH(bool, linkedAfterStart);
    JournalFixture f;
    const int agreement = f.insert(
        QStringLiteral("INSERT INTO Agreement (Score_Num, Cust_Name, Sum_Full, Sum_Real) VALUES "
                       "('S-5', 'Петренко', 900, 700)"),
        {}, QStringLiteral("ID_Agreement"));
    const int payment =
        f.insert(QStringLiteral("INSERT INTO AgrPay (Number, Summ, Firm_Name, "
                                "ID_TypeOrder, fDelete) VALUES ('П-3', 250, 'Банк', "
                                "1, 1)"),
                 {}, QStringLiteral("ID_AgrPay"));
    const auto link = [&] {
        f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                   {payment, agreement});
    };
    if (!linkedAfterStart)
        link();
    const int invoice = f.insert(QStringLiteral("INSERT INTO AgrTax (Number) VALUES ('T-1')"), {},
                                 QStringLiteral("ID_AgrTax"));
    f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
               {invoice, payment});
    f.start();
    TDM1& dm1 = *f.dm1;
    if (linkedAfterStart) {
        link();
        dm1.QbPayment->Refresh();
        dm1.TtPaymentLnk->Refresh();
    }
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment));
    QCOMPARE(field(*dm1.QbPayment, QStringLiteral("TypeOrder")), QStringLiteral("видатковий"));
    QCOMPARE(field(*dm1.TbPaymentLnk, QStringLiteral("Score_num")), QStringLiteral("S-5"));
    QCOMPARE(field(*dm1.TbPaymentLnk, QStringLiteral("Cust_Name")), QStringLiteral("Петренко"));
    QCOMPARE(dm1.TbPaymentLnk->FieldByName(QStringLiteral("Summ")).AsFloat(), 700.0);
    // The tax invoice's link shows its payment order, soft-deleted as it is.
    QCOMPARE(field(*dm1.TbTaxBlankLnk, QStringLiteral("Number")), QStringLiteral("П-3"));
    QCOMPARE(field(*dm1.TbTaxBlankLnk, QStringLiteral("Firm_Name")), QStringLiteral("Банк"));
    QCOMPARE(field(*dm1.TtPaymentLnk, QStringLiteral("Cust_Name")), QStringLiteral("Петренко"));
    QCOMPARE(dm1.TtPaymentLnk->FieldByName(QStringLiteral("Summ")).AsFloat(), 900.0);
    dm1.TaPayment->Open();
    QCOMPARE(field(*dm1.TaPayment, QStringLiteral("TypeOrder")), QStringLiteral("приймання"));
}
