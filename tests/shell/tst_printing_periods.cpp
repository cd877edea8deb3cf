/*
 * Tests of period-driven printing from the print window. Each test seeds a journal fixture, ships
 * a report template and scripts the dialogs in the order they open: first the date range, then the
 * preview or PDF export. It then presses a toolbar button and checks what the selection dataset
 * and the report held while the preview was modal. After the button handler returns, the selection
 * query must be closed again. One test checks the text of an exported PDF, and another cancels the
 * date dialog.
 */
#include "tst_printing.h"

// The period report lists every agreement of the period, deleted ones too,
// and gives the template the period as two quoted dates.
void TestPrinting::periodReport()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Отчёт за период.fr3"));
    DialogScript dialogs;
    QDate shownFrom, shownTo;
    // Answers the date dialog with the December start and 31.12.2025, and stores in shownFrom and
    // shownTo the dates the dialog offered before that answer.
    expectPeriod(dialogs, journal.december, QDate(2025, 12, 31), &shownFrom, &shownTo);
    QStringList rows;
    QString from, to;
    // The handler runs while the preview is modal, which is when QbSelect is open and the report
    // variables hold the chosen period. Returning Accepted closes the preview as a user would.
    dialogs->modal([&](QDialog&) {
        Dataset& selection = *f.dm1->QbSelect;
        for (selection.First(); !selection.Eof(); selection.Next())
            rows << selection.FieldByName(QStringLiteral("Score_Num")).AsString();
        from = w->frxReport->variable(QStringLiteral("DateFrom"));
        to = w->frxReport->variable(QStringLiteral("DateTo"));
        return int(QDialog::Accepted);
    });
    w->SpeedButton1Click();
    QVERIFY(dialogs->finished());
    const QDate today = QDate::currentDate();
    // Whatever period is chosen, the dialog opens on the whole current month. In a 30-day month,
    // for example, it offers the 1st to the 30th.
    QCOMPARE(shownFrom, QDate(today.year(), today.month(), 1));
    QCOMPARE(shownTo, QDate(today.year(), today.month(), today.daysInMonth()));
    // 19/25 is dated 1 January; 21/25 is deleted but listed.
    QCOMPARE(rows, (QStringList{"12/25", "21/25", "15/25"}));
    // The variables reach the template as dd.MM.yyyy strings already wrapped in single quotes.
    QCOMPARE(from, QStringLiteral("'01.12.2025'"));
    QCOMPARE(to, QStringLiteral("'31.12.2025'"));
    // The selection query is open only for the preview and is closed once the button handler
    // returns.
    QVERIFY(!f.dm1->QbSelect->Active());
}

// One row per tax invoice and payment type; a payment order linked to two
// agreements counts once.
void TestPrinting::taxInvoiceRegister()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Inserts a payment order of the given sum and payment type and links it to each listed
    // agreement. An empty list leaves it linked to none. Returns the new ID_AgrPay.
    auto payment = [&](double sum, int type, const QList<int>& agreements) {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrPay (Number, Summ, ID_TypePayment) VALUES (?, ?, ?)"),
            {QStringLiteral("п"), sum, type}, QStringLiteral("ID_AgrPay"));
        for (int agreement : agreements)
            f.db->exec(
                QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                {id, agreement});
        return id;
    };
    // Inserts a tax invoice printed on the given date and links each listed payment order to it.
    auto taxInvoice = [&](const QString& number, QDate printed, const QList<int>& payments) {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Cust_Name) VALUES (?, ?, ?)"),
            {number, printed, QStringLiteral("Клієнт")}, QStringLiteral("ID_AgrTax"));
        for (int pay : payments)
            f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
                       {id, pay});
    };
    // One type-1 payment linked to both agreements, the case that must count once.
    const int cash = payment(100, 1, {journal.person, journal.company});
    const int bank = payment(40, 2, {journal.person});
    const int bank2 = payment(60, 2, {journal.company});
    const int unlinked = payment(999, 2, {});
    // Invoice 7 falls in December. Invoice 8, printed in January, lies outside the period asked
    // for below.
    taxInvoice(QStringLiteral("7"), QDate(2025, 12, 15), {cash, bank, bank2, unlinked});
    taxInvoice(QStringLiteral("8"), QDate(2026, 1, 2), {bank});
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Реестр налоговых накладных.fr3"));
    // Opening the tax-invoice page and locating invoice 7 makes it the current tax invoice, whose
    // month the date dialog then offers.
    w->PageControl1->setCurrentIndex(2);
    QVERIFY(f.dm1->QbTaxBlank->Locate(QStringLiteral("Number"), QStringLiteral("7")));

    DialogScript dialogs;
    QDate shownFrom, shownTo;
    expectPeriod(dialogs, QDate(2025, 12, 1), QDate(2025, 12, 31), &shownFrom, &shownTo);
    QStringList rows;
    QStringList texts;
    dialogs->modal([&](QDialog&) {
        Dataset& selection = *f.dm1->QbSelect;
        for (selection.First(); !selection.Eof(); selection.Next())
            rows << selection.FieldByName(QStringLiteral("Number")).AsString() + u' ' +
                        QString::number(selection.FieldByName(QStringLiteral("Summ")).AsFloat());
        // Collects the text of every prepared page, to check that the register produced output at
        // all.
        for (int page = 0; page < int(w->frxReport->preparedPages().pages.size()); ++page)
            texts << w->frxReport->preparedPages().texts(page);
        return int(QDialog::Accepted);
    });
    w->SpeedButton2Click();
    QVERIFY(dialogs->finished());
    QCOMPARE(shownFrom, QDate(2025, 12, 1)); // the month of the current tax invoice
    QCOMPARE(shownTo, QDate(2025, 12, 31));
    rows.sort();
    // Type 1 gives 100 once, despite two agreement links. Type 2 gives 40 + 60 = 100. The unlinked
    // 999 adds nothing, and invoice 8 is outside December.
    QCOMPARE(rows, (QStringList{"7 100", "7 100"}));
    QVERIFY(!f.dm1->QbSelect->Active());
    QVERIFY2(!texts.isEmpty(), "the register printed nothing");
}

void TestPrinting::taxInvoiceRegisterPrintsItsPeriod()
{
    // The PDF's text is read with pdftotext, so without it the test cannot check anything.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    const int id = f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Cust_Name) VALUES (?, ?, ?)"),
        {QStringLiteral("7"), QDate(2025, 12, 15), QStringLiteral("Клієнт")},
        QStringLiteral("ID_AgrTax"));
    const int pay = f.insert(
        QStringLiteral("INSERT INTO AgrPay (Number, Summ, ID_TypePayment) VALUES (?, ?, ?)"),
        {QStringLiteral("п"), 120.0, 1}, QStringLiteral("ID_AgrPay"));
    f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
               {id, pay});
    // Links the payment to a new agreement of a new firm, which is what gives the invoice a row in
    // the register.
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {pay, f.addAgreement(QStringLiteral("3/25"), f.addFirm(QStringLiteral("ТОВ")))});
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Реестр налоговых накладных.fr3"));
    DialogScript dialogs;
    expectPeriod(dialogs, QDate(2025, 12, 1), QDate(2025, 12, 31));
    // Answers the export dialog with a file of that name in the fixture's work directory.
    // pdf.text() later gives the file's text.
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("реєстр"));
    w->SpeedButton2Click();
    QVERIFY(dialogs->finished());
    // simplified() folds line breaks and runs of spaces into single spaces, so phrases that the
    // layout splits still match.
    const QString content = pdf.text().simplified();
    QVERIFY2(content.contains(QStringLiteral("за період з 01.12.2025 по 31.12.2025")),
             qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Разом (1 накладна)")), qPrintable(content));
}

void TestPrinting::cancelledPeriodShowsNothing()
{
    JournalFixture f;
    PrintWindow w(f);
    DialogScript dialogs;
    dialogs->modal([](QDialog& shown) {
        // The first dialog must be the date dialog, otherwise dynamic_cast throws std::bad_cast.
        // Its SpeedButton2 cancels it.
        dynamic_cast<TSelectDate&>(shown).SpeedButton2->click();
        return int(QDialog::Rejected);
    });
    w->SpeedButton1Click();
    QVERIFY(dialogs->finished());
    // Only the date dialog was shown, so cancelling stops the report before any preview.
    QCOMPARE(dialogs->shown().size(), 1);
}
