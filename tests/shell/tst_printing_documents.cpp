/*
 * Exports an agreement's printed documents to PDF through the scripted export dialog, then checks
 * the text that pdftotext reads back. This is done for a plain journal and for a VAT-paying
 * executor firm. Each test seeds a JournalFixture (PrintJournal or FirmJournal), opens a
 * PrintWindow, copies the templates it needs into the report folder and moves the list to one
 * agreement. It then queues the dialogs it expects and runs a print command. Handlers must be
 * queued before the command that opens their dialogs, and dialogs->finished() confirms all were
 * answered. Machine settings a test changes are reset by a scope guard.
 */
#include "tst_printing.h"

namespace {

// Agreements of an executor firm that pays VAT: a firm customer with a
// representative who acts on a power of attorney (VAT applies), the same
// firm without VAT, and a person; the firm's agreement is paid in two
// payments, the first of them with its tax invoice.
struct FirmJournal
{
    // Keys of the executor firm and of its director. The director is written as Reg_People of
    // every agreement, which the contracts name as the executor's signer.
    int executor = 0, director = 0;
    // Keys of the customer firm and of its representative. The representative is Cust_People of
    // both firm agreements.
    int customer = 0, representative = 0;
    int withVat = 0, withoutVat = 0, person = 0;
    // Key of payment order "9", the first one linked to withVat. issueTaxInvoice locates it.
    int payment = 0;

    // Every agreement is signed on 5 Mar 2026, with its act on 10 Apr and a 30-day term ending 20
    // Apr. The three numbers get distinct prefixes, so "0042" prints as Р-0042, Д-0042 and А-0042,
    // and each document's number can be told apart in the text. firm ≤ 0 stores a NULL Cust_Firm
    // for a person, and tax ≤ 0 stores a NULL Sum_PDV.
    int add(JournalFixture& f, const QString& number, int kind, const QVariant& vat, double sum,
            double tax, int firm, int people, const QString& name)
    {
        const QDateTime signedOn(QDate(2026, 3, 5), QTime());
        const int id = f.insert(
            QStringLiteral(
                "INSERT INTO Agreement (Score_Num, Score_Date, Agreement_Num, Agreement_Date, "
                "Akt_Num, Akt_Date, Reg_Firm, Reg_People, Cust_TypeUser, Cust_Firm, "
                "Cust_People, Cust_Name, fPDV, Sum_Full, Sum_PDV, Termin, Termin_Date) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Р-") + number, signedOn, QStringLiteral("Д-") + number, signedOn,
             QStringLiteral("А-") + number, QDateTime(QDate(2026, 4, 10), QTime()), executor,
             director, kind, firm > 0 ? QVariant(firm) : QVariant(QMetaType(QMetaType::Int)),
             people, name, vat, sum,
             tax > 0 ? QVariant(tax) : QVariant(QMetaType(QMetaType::Double)), 30,
             QDateTime(QDate(2026, 4, 20), QTime())},
            QStringLiteral("ID_Agreement"));
        // Each agreement gets one plot, one collection summing 2 500 and one section of it.
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area) "
                                  "VALUES (?, ?, ?, ?)"),
                   {id, QStringLiteral("3220881200:03:001:0015"),
                    QStringLiteral("с. Гора, вул. Садова, 5"), 2500.0});
        f.db->exec(QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, "
                                  "Summ) VALUES (?, 4, 1, ?, 2500)"),
                   {id, QStringLiteral("Збірник цін на роботи із землеустрою")});
        f.db->exec(
            QStringLiteral("INSERT INTO CostLnk (ID_Agreement, ID_Service, Number, Name, "
                           "Sum, Calculation) VALUES (?, 4, 1, ?, 2500, ?)"),
            {id, QStringLiteral("Топографо-геодезичні роботи"), QStringLiteral("2 500,00 × 1,0")});
        return id;
    }

    // Adds a person with three forms of the full name: Family (nominative), Family2 (dative) and
    // Family3 (genitive). The firm rows' wrongCases list dative forms, to catch a document that
    // reads the wrong column.
    int person3(JournalFixture& f, const char* family, const char* dative, const char* genitive)
    {
        return f.insert(
            QStringLiteral("INSERT INTO People (Family, Family2, Family3) VALUES (?, ?, ?)"),
            {QString::fromUtf8(family), QString::fromUtf8(dative), QString::fromUtf8(genitive)},
            QStringLiteral("ID_People"));
    }

    void seed(JournalFixture& f)
    {
        // The executor pays VAT (PDV 1) and has a licence, which the contract quotes after the
        // statute.
        executor =
            f.insert(QStringLiteral(
                         "INSERT INTO Firm (Name_Who, Name_Whom, Name_Towhom, ID_Code, PDV, "
                         "ID_Taxpdv, License, Address, Phone) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                     {QStringLiteral("ТОВ «Геодезист»"), QStringLiteral("ТОВ «Геодезист»"),
                      QStringLiteral("ТОВ «Геодезист»"), QStringLiteral("12345678"),
                      QStringLiteral("123456789012"), QStringLiteral("АВ № 123456"),
                      QStringLiteral("м. Бориспіль, вул. Київський шлях, 1"),
                      QStringLiteral("(04595) 1-23-45")},
                     QStringLiteral("ID_Firm"));
        customer = f.insert(
            QStringLiteral("INSERT INTO Firm (Name_Who, Name_Whom, Name_Towhom, ID_Code, PDV, "
                           "ID_Taxpdv, Address, Phone) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
            {QStringLiteral("Товариство з обмеженою відповідальністю «Нива»"),
             QStringLiteral("Товариства з обмеженою відповідальністю «Нива»"),
             QStringLiteral("Товариству з обмеженою відповідальністю «Нива»"),
             QStringLiteral("87654321"), QStringLiteral("210987654321"),
             QStringLiteral("Київська обл., Бориспільський р-н, с. Гора, вул. Польова, 2, "
                            "офіс 14, приймальня керівника"),
             QStringLiteral("(04595) 5-43-21")},
            QStringLiteral("ID_Firm"));
        director = person3(f, "Коваль Олег Степанович", "Ковалю Олегу Степановичу",
                           "Коваля Олега Степановича");
        representative = person3(f, "Олійник Петро Степанович", "Олійнику Петру Степановичу",
                                 "Олійника Петра Степановича");
        const int client = person3(f, "Петренко Іван Петрович", "Петренку Івану Петровичу",
                                   "Петренка Івана Петровича");
        // Positions with three forms of their name. 71 is the executor's director and 72 the
        // customer's head, which print as "директора" and "голови" in the contracts.
        f.db->exec(QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name, Name2, Name3) "
                                  "VALUES (71, 'Директор', 'директору', 'директора'), "
                                  "(72, 'Голова', 'голові', 'голови')"));
        // The basis the customer's representative acts on. Its Name_Whom form is what the contract
        // prints after "на підставі".
        const int attorney =
            f.insert(QStringLiteral("INSERT INTO TypeActivity (Name_Who, Name_Whom) VALUES (?, ?)"),
                     {QStringLiteral("довіреність"), QStringLiteral("довіреності")},
                     QStringLiteral("ID_TypeActivity"));
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, ID_TypeWorking) "
                                  "VALUES (?, ?, 71)"),
                   {executor, director});
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People, ID_TypeWorking, "
                                  "ID_TypeActivity) VALUES (?, ?, 72, ?)"),
                   {customer, representative, attorney});
        const QString firmName = QStringLiteral("Товариство з обмеженою відповідальністю «Нива»");
        // The sums fit the expected rows: 2 500 collection + 75 state expertise = 2 575, and 2 575
        // + VAT 515 = 3 090, where 515 is 20 % of 2 575.
        withVat =
            add(f, QStringLiteral("0042"), 3, true, 3090, 515, customer, representative, firmName);
        withoutVat =
            add(f, QStringLiteral("0043"), 3, false, 2575, 0, customer, representative, firmName);
        person = add(f, QStringLiteral("0044"), 1, false, 2575, 0, 0, client,
                     QStringLiteral("Петренко Іван Петрович"));
        // Adds a payment order linked only to withVat. ID_TypePayment 2 is what the
        // form-of-payment rows call a cheque, and that test overwrites it.
        const auto pay = [&](const char* number, double sum, QDate date) {
            const int id = f.insert(
                QStringLiteral("INSERT INTO AgrPay (Number, Summ, PaymentDate, ID_TypePayment, "
                               "ID_TypeUser, Firm_Name) VALUES (?, ?, ?, 2, 3, ?)"),
                {QString::fromLatin1(number), sum, date.startOfDay(), firmName},
                QStringLiteral("ID_AgrPay"));
            f.db->exec(
                QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
                {id, withVat});
            return id;
        };
        // 1 500 + 1 590 = 3 090, the whole withVat sum. The first order's tax invoice holds VAT
        // 250, since 1 500 × 20 / 120 = 250 and 1 500 − 250 = 1 250.
        payment = pay("9", 1500, QDate(2026, 3, 7));
        pay("10", 1590, QDate(2026, 3, 12));
    }
};

// "Установки програми": the user types a VAT rate and saves.
void setVatRateInTheSettings(PrintWindow& w, const QString& rate)
{
    // Opens the settings form through the menu handler, types the rate and saves. The change
    // persists in the machine settings, so every caller resets PercentNDS to 20 with a scope
    // guard.
    DialogScript dialogs;
    dialogs->modal([rate](QDialog& form) {
        // static_cast assumes that the next modal dialog is the settings form.
        auto& setup = static_cast<TSetup&>(form);
        setup.edNDS->setFocus();
        // Selecting the current text first makes the typed rate replace it instead of being
        // appended.
        setup.edNDS->lineEdit()->selectAll();
        QTest::keyClicks(setup.edNDS->lineEdit(), rate);
        setup.BitBtn1->click();
        return int(QDialog::Accepted);
    });
    w->N59Click();
    QVERIFY(dialogs->finished());
    QCOMPARE(Setup().edNDS->currentText(), rate);
}

// The tax invoice the user makes of the firm's first payment order.
void issueTaxInvoice(JournalFixture& f, const FirmJournal& journal, QDate date)
{
    // The payment must be current in QbPayment when the invoice is created. Callers have already
    // moved the list to withVat, whose payments it shows. The invoice covers that one order, so
    // its VAT is 250 of 1 500.
    TDM1& dm1 = *f.dm1;
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), journal.payment));
    dm1.CreateTaxInvoice({{QStringLiteral("Cust_TypeUser"), 3},
                          {QStringLiteral("Cust_Firm"), journal.customer},
                          {QStringLiteral("Cust_Name"),
                           QStringLiteral("Товариство з обмеженою відповідальністю «Нива»")},
                          {QStringLiteral("DatePrint"), date.startOfDay()}},
                         journal.payment);
}

// The print command of a document: "contract", "set" (contract, invoice and
// act), "act", "estimate", "invoice", "tax invoice", "plots" (the list of
// plots) or "register".
void printDocument(PrintWindow& w, const QString& document)
{
    // Any other name, "register" included, runs SpeedButton2Click, so a misspelt name prints the
    // register instead of failing.
    if (document == QLatin1String("contract"))
        w->mPrintAgreementClick();
    else if (document == QLatin1String("set"))
        w->mPrintAllClick();
    else if (document == QLatin1String("act"))
        w->mPrintAktClick();
    else if (document == QLatin1String("estimate"))
        w->mPrintCostClick();
    else if (document == QLatin1String("invoice"))
        w->mPrintScoreClick();
    else if (document == QLatin1String("tax invoice"))
        w->mPrintTaxBlankClick();
    else if (document == QLatin1String("plots"))
        w->mPrintListObjectsClick();
    else
        w->SpeedButton2Click();
}

} // namespace

void TestPrinting::documentsToPdf_data()
{
    // Two invoice rows and one contract row. The amounts exercise thousands, millions, hundreds
    // and the teen "одинадцять" in the number-to-words conversion, each with kopecks.
    QTest::addColumn<QString>("document"); // "invoice" or "contract"
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("words");
    QTest::newRow("invoice") << "invoice" << 1250.50
                             << "Одна тисяча двісті п`ятдесят гривень 50 копійок";
    QTest::newRow("invoice, millions after two, 500, 600, 11")
        << "invoice" << 2511600.50
        << "Два мільйони п`ятсот одинадцять тисяч шістсот гривень 50 копійок";
    QTest::newRow("contract, 900 and 11")
        << "contract" << 900011.0 << "Дев`ятсот тисяч одинадцять гривень 00 копійок";
}

// What the user does to send an invoice or a contract: print it, export the
// preview to PDF. The amount in words is read back from the file.
void TestPrinting::documentsToPdf()
{
    QFETCH(QString, document);
    QFETCH(double, sum);
    QFETCH(QString, words);
    // Every PDF check reads the file through pdftotext, so without it the test is skipped.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Overwrites the person's sum before the window opens, so the list and the report read the new
    // value.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Full = ? WHERE ID_Agreement = ?"),
               {sum, journal.person});
    PrintWindow w(f);
    const bool invoice = document == QLatin1String("invoice");
    w.shipTemplate(invoice ? QStringLiteral("Счёт.fr3")
                           : QStringLiteral("Договор для физических лиц.fr3"));
    w.goTo(journal.person);
    DialogScript dialogs;
    // The export dialog is answered with a file in the fixture's work folder, named e.g. "invoice
    // 12-25".
    const PdfExport pdf =
        expectPdfExport(dialogs, f.startup.work.path(), document + QStringLiteral(" 12-25"));
    printDocument(w, document);
    QVERIFY(dialogs->finished());
    // The words may wrap or be spaced out to the line's width.
    const QString content = pdf.text().simplified();
    // Checks that the document number "12/25" of the person's agreement is printed.
    QVERIFY2(content.contains(QStringLiteral("12/25")), qPrintable(content));
    QVERIFY2(content.contains(words), qPrintable(content));
    // Exporting from the preview logs no event, unlike printing it: the catalogue test expects one
    // EventEdit row after printing.
    QCOMPARE(f.count(QStringLiteral("EventEdit")), 0); // exported, not printed
}

// A supplier and a customer with nothing but their names, and a plot without
// an area: the parties' details and the plot lines leave out every empty
// piece with its label (the invoice has no other text that could hold one).
void TestPrinting::emptyDetailsLeaveNoStrayLabels_data()
{
    QTest::addColumn<QString>("document");
    // True only for the invoice, which adds loose-punctuation checks to the label checks.
    QTest::addColumn<bool>("detailsOnly");
    QTest::newRow("invoice") << "Счёт.fr3" << true;
    QTest::newRow("act") << "Акт сдачи выполненных работ для физических лиц.fr3" << false;
    QTest::newRow("document set") << "Комплект документов для физических лиц.fr3" << false;
}

void TestPrinting::emptyDetailsLeaveNoStrayLabels()
{
    QFETCH(QString, document);
    QFETCH(bool, detailsOnly);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Two plots, each missing one value. The first has an address but a NULL area. The second has
    // an empty address and an area of 2 500, which prints as "площа 0,2500 га" (2 500 / 10 000).
    const QString plot = QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area) "
                                        "VALUES (?, ?, ?, ?)");
    f.db->exec(plot, {journal.person, QStringLiteral("3220881200:03:001:0015"),
                      QStringLiteral("с. Гора"), QVariant(QMetaType(QMetaType::Double))});
    f.db->exec(plot, {journal.person, QStringLiteral("3220881200:03:001:0016"), QString(), 2500.0});
    PrintWindow w(f);
    w.shipTemplate(document);
    w.goTo(journal.person);
    DialogScript dialogs;
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    // The print command is chosen by the template name's prefix, matching the three rows.
    if (document.startsWith(QStringLiteral("Счёт")))
        w->mPrintScoreClick();
    else if (document.startsWith(QStringLiteral("Акт")))
        w->mPrintAktClick();
    else
        w->mPrintAllClick();
    QVERIFY(dialogs->finished());
    const QString content = pdf.text().simplified();
    QVERIFY2(content.contains(QStringLiteral("ТОВ Геодезист")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("Клієнт 12/25")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("земельна ділянка: с. Гора, кадастровий № "
                                             "3220881200:03:001:0015")),
             qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("земельна ділянка: кадастровий № "
                                             "3220881200:03:001:0016, площа 0,2500 га")),
             qPrintable(content));
    // Labels that could only appear here next to an empty value. Both decimal forms of "площа
    // 0,0000" catch a NULL area printed as zero.
    QStringList strays = {
        QStringLiteral("тел."),         QStringLiteral("Тел."),    QStringLiteral("р/р"),
        QStringLiteral("Р/р"),          QStringLiteral("МФО"),     QStringLiteral("Адреса:"),
        QStringLiteral("ЄДРПОУ"),       QStringLiteral("ІПН"),     QStringLiteral("площа 0,0000"),
        QStringLiteral("площа 0.0000"), QStringLiteral("Паспорт:")};
    if (detailsOnly)
        strays << QStringLiteral(" , ") << QStringLiteral(", ,") << QStringLiteral(" ;");
    for (const QString& stray : std::as_const(strays))
        QVERIFY2(!content.contains(stray), qPrintable(stray + QStringLiteral(" in: ") + content));
}

void TestPrinting::firmDocumentsToPdf_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("customer"); // "vat", "no vat" or "person"
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // The executor's clause, shared by the contract rows. It needs the director's position and
    // name in the genitive, and the licence from the executor firm.
    const QString executor = QStringLiteral(
        "ТОВ «Геодезист» (далі – Виконавець), в особі директора Коваля Олега Степановича, що "
        "діє на підставі статуту та ліцензії АВ № 123456, з однієї сторони");
    // Text that no firm row may contain: dative names after "в особі", a space before a closing
    // bracket, the number 2 575 in another format and a deadline sentence without its date.
    const QStringList wrongCases = {QStringLiteral("в особі директору"),
                                    QStringLiteral("Ковалю"),
                                    QStringLiteral("Олійнику"),
                                    QStringLiteral("cічня"),
                                    QStringLiteral(" )"),
                                    QStringLiteral("2,575.00"),
                                    QStringLiteral("не пізніше .")};
    // The customer's basis is the attorney, not a default statute, which "статуту, з другої"
    // guards against. The deadline comes from Termin_Date.
    QTest::newRow("contract, firm with VAT")
        << "contract"
        << "vat"
        << QStringList{executor,
                       QStringLiteral("Товариство з обмеженою відповідальністю «Нива» (далі – "
                                      "Замовник), в особі голови Олійника Петра Степановича, що "
                                      "діє на підставі довіреності, з другої сторони"),
                       QStringLiteral("3 090,00 грн (Три тисячі дев`яносто гривень 00 копійок), "
                                      "у тому числі ПДВ 515,00 грн"),
                       QStringLiteral("але не пізніше 20 квітня 2026 року.")}
        << wrongCases + QStringList{QStringLiteral("статуту, з другої")};
    // The client has no passport in the journal, so no passport clause may appear.
    QTest::newRow("contract, person")
        << "contract"
        << "person"
        << QStringList{executor, QStringLiteral("громадянин(ка) Петренко Іван Петрович (далі – "
                                                "Замовник)")}
        << wrongCases + QStringList{QStringLiteral("паспорт")};
    // The act names both signers in the nominative with their positions and firms, and states the
    // total and VAT in words.
    QTest::newRow("act, firm with VAT")
        << "act"
        << "vat"
        << QStringList{QStringLiteral("представник Виконавця – директор ТОВ «Геодезист» Коваль "
                                      "Олег Степанович"),
                       QStringLiteral("та представник Замовника – голова Товариства з обмеженою "
                                      "відповідальністю «Нива» Олійник Петро Степанович"),
                       QStringLiteral("Три тисячі дев`яносто гривень 00 копійок, у тому числі "
                                      "ПДВ П`ятсот п`ятнадцять гривень 00 копійок.")}
        << wrongCases + QStringList{QStringLiteral("Директор Товариство")};
    // The estimate's lines add up: 2 500 + 75 + 515 = 3 090.
    QTest::newRow("estimate, firm with VAT")
        << "estimate"
        << "vat"
        << QStringList{QStringLiteral("Разом за збірником 2 500,00"),
                       QStringLiteral("Разом за кошторисом 2 500,00 Державна експертиза 75,00 ПДВ "
                                      "515,00 Кошторисна вартість робіт 3 090,00")}
        << wrongCases + QStringList{QStringLiteral("Договірна ціна")};
    QTest::newRow("estimate, firm without VAT")
        << "estimate"
        << "no vat"
        << QStringList{QStringLiteral("Разом за кошторисом 2 500,00 Державна експертиза 75,00 "
                                      "Кошторисна вартість робіт 2 575,00")}
        << wrongCases + QStringList{QStringLiteral("ПДВ 0,00")};
    // The invoice's sum without VAT, 2 575, includes the 75 of state expertise. The customer's
    // phone is printed with its label.
    QTest::newRow("invoice, firm with VAT")
        << "invoice"
        << "vat"
        << QStringList{QStringLiteral("Разом без ПДВ: 2 575,00 у т. ч. державна експертиза: 75,00 "
                                      "ПДВ: 515,00 Всього з ПДВ: 3 090,00"),
                       QStringLiteral("тел.: (04595) 5-43-21")}
        << wrongCases;
    // The invoice covers only order "9" for 1 500: 1 250 + 250 = 1 500, with the VAT also in
    // words.
    QTest::newRow("tax invoice, firm with VAT")
        << "tax invoice"
        << "vat"
        << QStringList{QStringLiteral("Усього обсяг постачання без ПДВ 1 250,00"),
                       QStringLiteral("Податок на додану вартість 250,00"),
                       QStringLiteral("Загальна сума коштів з ПДВ 1 500,00"),
                       QStringLiteral("у т. ч. ПДВ Двісті п`ятдесят гривень 00 копійок")}
        << wrongCases;
    // One line for the single invoice of March 2026, in which expectPeriod is answered, with the
    // same three sums.
    QTest::newRow("tax invoice register") << "register"
                                          << "vat"
                                          << QStringList{QStringLiteral("1 250,00 250,00 1 500,00"),
                                                         QStringLiteral("Разом (1 накладна)")}
                                          << wrongCases;
    // The estimate was calculated at 20 % (stored 3 090,00 with VAT 515,00);
    // the user has set 7 % in the settings since. At 7 % the estimate's
    // 2 575,00 would give VAT 180,25 and 2 755,25: the lines stay those of
    // the stored total.
    const QStringList recomputed{QStringLiteral("180,25"), QStringLiteral("2 755,25"),
                                 QStringLiteral("Договірна ціна")};
    QTest::newRow("estimate, VAT rate changed since")
        << "estimate"
        << "vat, rate changed"
        << QStringList{QStringLiteral("Разом за кошторисом 2 500,00 Державна експертиза 75,00 ПДВ "
                                      "515,00 Кошторисна вартість робіт 3 090,00"),
                       QStringLiteral("Всього за кошторисом: Три тисячі дев`яносто гривень 00 "
                                      "копійок, у тому числі ПДВ П`ятсот п`ятнадцять гривень 00 "
                                      "копійок.")}
        << recomputed;
    QTest::newRow("invoice, VAT rate changed since")
        << "invoice"
        << "vat, rate changed"
        << QStringList{QStringLiteral("Разом без ПДВ: 2 575,00 у т. ч. державна експертиза: 75,00 "
                                      "ПДВ: 515,00 Всього з ПДВ: 3 090,00 Всього на суму: Три "
                                      "тисячі дев`яносто гривень 00 копійок у т. ч. ПДВ: П`ятсот "
                                      "п`ятнадцять гривень 00 копійок")}
        << recomputed;
}

// The documents a firm sends, exported to PDF as the user does and read back
// as their reader reads them: the parties in their cases, the basis of the
// representative, the estimate's parts adding up, the tax invoice's VAT.
// With VORN_PDF_TEXT_DIR set, each text is also kept there.
void TestPrinting::firmDocumentsToPdf()
{
    QFETCH(QString, document);
    QFETCH(QString, customer);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    FirmJournal journal;
    journal.seed(f);
    PrintWindow w(f, true);
    // Both "vat" rows use the VAT agreement.
    const int agreement = customer.startsWith(QLatin1String("vat")) ? journal.withVat
                          : customer == QLatin1String("no vat")     ? journal.withoutVat
                                                                    : journal.person;
    const bool rateChanged = customer == QLatin1String("vat, rate changed");
    // Runs at scope exit, also when a QVERIFY returns early, so a changed rate never reaches the
    // next row.
    const auto usualRate = qScopeGuard([rateChanged] {
        if (rateChanged)
            StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    if (rateChanged)
        setVatRateInTheSettings(w, QStringLiteral("7"));
    // Every template is copied whatever the row prints, so a document that chains to another finds
    // it.
    for (const char* name :
         {"Договор для юридических лиц.fr3", "Договор для физических лиц.fr3",
          "Акт сдачи выполненных работ для юридических лиц.fr3", "Смета.fr3", "Счёт.fr3",
          "Налоговая накладная.fr3", "Реестр налоговых накладных.fr3"})
        w.shipTemplate(QString::fromUtf8(name));
    w.goTo(agreement);
    // The tax invoice is made before printing, since both documents read AgrTax. Its VAT of 250 is
    // checked at once: 1 500 × 20 / 120.
    if (document == QLatin1String("tax invoice") || document == QLatin1String("register")) {
        issueTaxInvoice(f, journal, QDate(2026, 3, 7));
        QCOMPARE(f.value(QStringLiteral("SELECT PDV FROM AgrTax")).toDouble(), 250.0);
    }
    DialogScript dialogs;
    // The register asks for its period before the export, so that answer is queued first.
    if (document == QLatin1String("register"))
        expectPeriod(dialogs, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    printDocument(w, document);
    QVERIFY(dialogs->finished());
    const QString text = pdf.text();
    // Each raw text is written to e.g. "invoice (vat, <engine>).txt", with the current database
    // engine's name. The file is written before whitespace is simplified, so it keeps the layout
    // as pdftotext gave it.
    const QString keep = qEnvironmentVariable("VORN_PDF_TEXT_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile out(QDir(keep).filePath(
            QStringLiteral("%1 (%2, %3).txt")
                .arg(document, customer, TestSupport::engineName(TestSupport::currentEngine()))));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const QString content = text.simplified();
    expectTexts(content, expected, absent);
}

// The estimate: title, then the kind of work and the customer, then the
// table with its head.
void TestPrinting::estimateHeadUnderCustomer()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Gives the company's agreement one collection, whose name must come after the table head.
    f.db->exec(QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, Summ) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {journal.company, 4, 1, QStringLiteral("Збірник цін"), 1500.0});
    PrintWindow w(f, true);
    w.shipTemplate(QStringLiteral("Смета.fr3"));
    w.goTo(journal.company);
    DialogScript dialogs;
    const PdfExport pdf =
        expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("кошторис"));
    w->mPrintCostClick();
    QVERIFY(dialogs->finished());
    // The raw text is used, without simplifying, as only positions are compared.
    const QString content = pdf.text();
    // Each entry is the text's position padded to six digits, then the text, e.g. "000012
    // КОШТОРИС". Equal width makes the string sort match numeric order, so sorted == order holds
    // only when the texts appear in the listed order.
    QStringList order;
    for (const QString& text :
         {QStringLiteral("КОШТОРИС"), QStringLiteral("на виконання робіт"),
          QStringLiteral("Замовник: Клієнт 15/25"), QStringLiteral("Найменування робіт"),
          QStringLiteral("Збірник цін")})
        order << QString::number(content.indexOf(text)).rightJustified(6, u'0') + u' ' + text;
    QStringList sorted = order;
    sorted.sort();
    QVERIFY2(!order.first().startsWith(u'-') && sorted == order, qPrintable(order.join(u'\n')));
    // The table head is printed once, not repeated.
    QCOMPARE(content.count(QStringLiteral("Найменування робіт")), 1);
}

// The estimate prints the current agreement's collections through the
// catalogue module's report datasets, and marks the agreement printed.
void TestPrinting::estimateReadsTheCatalogueModule()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // The company's agreement gets a collection and one section with its calculation text.
    f.db->exec(
        QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, Summ) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {journal.company, 4, 1, QStringLiteral("Збірник цін на роботи із землеустрою"), 1500.0});
    f.db->exec(QStringLiteral("INSERT INTO CostLnk (ID_Agreement, ID_Service, Number, Name, Sum, "
                              "Calculation) VALUES (?, ?, ?, ?, ?, ?)"),
               {journal.company, 4, 1, QStringLiteral("Топографо-геодезичні роботи"), 900.0,
                QStringLiteral("750,00 × 1,2")});
    // A collection of another agreement. It must not print, so the datasets must follow the
    // current agreement.
    f.db->exec(QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, Summ) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {journal.person, 4, 1, QStringLiteral("Чужий збірник"), 10.0});
    PrintWindow w(f, true);
    // The report must have every one of these datasets registered by name when the window opens.
    for (const char* name : {"fbAgreement", "fbAgrObject", "fbSelect", "fQuerySQL", "frxCostSrv",
                             "frxCostLnk", "frxCostParam", "frxCostValue", "frxQuerySQL"})
        QVERIFY2(w->frxReport->dataset(QString::fromLatin1(name)), name);
    w.shipTemplate(QStringLiteral("Смета.fr3"));
    w.goTo(journal.company);
    DialogScript dialogs;
    QStringList texts;
    // No pdftotext is needed here: the page texts are taken from the preview, which then prints.
    expectPreview(dialogs, true, &texts);
    w->mPrintCostClick();
    QVERIFY(dialogs->finished());
    const QString printed = texts.join(u'\n');
    for (const QString& expected :
         {QStringLiteral("Збірник цін на роботи із землеустрою"),
          QStringLiteral("Топографо-геодезичні роботи"), QStringLiteral("750,00 × 1,2")})
        QVERIFY2(printed.contains(expected), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("Чужий збірник")));
    // Printing, not just previewing, logs exactly one event of type 4 for the agreement.
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 1);
}

void TestPrinting::contractPrintsWhatItHas_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("withPlot");
    QTest::addColumn<QVariant>("advance");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // With no advance, the whole sum is paid on invoice 12/25 of 5 Dec 2025, the person's date.
    const QStringList nothing{QStringLiteral("Замовник оплачує вартість Робіт на підставі рахунку "
                                             "№ 12/25 від 05.12.2025"),
                              // No term: the work starts with the documents.
                              QStringLiteral("3.1. Виконавець виконує Роботи з дня передачі "
                                             "Замовником документів, необхідних для виконання "
                                             "Робіт.")};
    const QStringList noList{QStringLiteral("Перелік земельних ділянок"),
                             QStringLiteral("Кадастровий номер"), QStringLiteral("аванс")};
    // The advance 625,25 is half of the 1 250,50 sum. With it, the work also waits for the
    // advance.
    const QStringList both{
        QStringLiteral("1.2. Перелік земельних ділянок:"), QStringLiteral("3220881200:03:001:0015"),
        QStringLiteral("2.2. Замовник сплачує аванс у розмірі 625,25 грн"),
        QStringLiteral("з дня надходження авансу та передачі Замовником документів")};
    // Each template gets three rows. A NULL advance and an advance of 0 must both print as no
    // advance.
    for (const char* document :
         {"Договор для физических лиц.fr3", "Комплект документов для физических лиц.fr3"}) {
        const QString name = QString::fromUtf8(document);
        QTest::addRow("%s: no plot, no advance", document)
            << name << false << QVariant(QMetaType(QMetaType::Double)) << nothing << noList;
        QTest::addRow("%s: no plot, advance 0", document)
            << name << false << QVariant(0.0) << nothing << noList;
        // The two no-advance clauses must be gone once an advance is set.
        QTest::addRow("%s: a plot and an advance", document)
            << name << true << QVariant(625.25) << both
            << QStringList{QStringLiteral("оплачує вартість"),
                           QStringLiteral("з дня передачі Замовником")};
    }
}

// A contract leaves out what the agreement does not have: the list of plots
// with its caption and head when there are none, the advance when it is
// none (the whole sum is then paid after the act, and the work does not wait
// for an advance). Exported to PDF and read back.
void TestPrinting::contractPrintsWhatItHas()
{
    QFETCH(QString, document);
    QFETCH(bool, withPlot);
    QFETCH(QVariant, advance);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Sum_Before is written even when the row's value is NULL, so all rows start from the same
    // update.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Before = ? WHERE ID_Agreement = ?"),
               {advance, journal.person});
    // The plot's row also carries a sum, 1 250,5, equal to the agreement's.
    if (withPlot)
        f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area, Summ) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {journal.person, QStringLiteral("3220881200:03:001:0015"),
                    QStringLiteral("с. Гора"), 2500.0, 1250.5});
    PrintWindow w(f);
    w.shipTemplate(document);
    w.goTo(journal.person);
    DialogScript dialogs;
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    // Contract templates print through the contract command, and the set template through the
    // document-set command.
    if (document.startsWith(QStringLiteral("Договор")))
        w->mPrintAgreementClick();
    else
        w->mPrintAllClick();
    QVERIFY(dialogs->finished());
    const QString content = pdf.text().simplified();
    expectTexts(content, expected, absent);
}

void TestPrinting::taxInvoiceFormOfPayment_data()
{
    QTest::addColumn<QList<int>>("forms"); // of the payment orders the invoice covers
    QTest::addColumn<QString>("printed");
    // Form codes as stored in ID_TypePayment: 0 is a bank transfer, 1 cash and 2 a cheque. Two
    // orders in cash must name the form once.
    QTest::newRow("bank transfer") << QList<int>{0} << "оплата з поточного рахунку";
    QTest::newRow("cash") << QList<int>{1} << "готівкою";
    QTest::newRow("cheque") << QList<int>{2} << "чеком";
    QTest::newRow("cash and bank transfer")
        << QList<int>{1, 0} << "готівкою, оплата з поточного рахунку";
    QTest::newRow("twice in cash") << QList<int>{1, 1} << "готівкою";
}

// The tax invoice names the form of the payments it covers, as their orders
// record it, read back from its PDF.
void TestPrinting::taxInvoiceFormOfPayment()
{
    QFETCH(QList<int>, forms);
    QFETCH(QString, printed);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    FirmJournal journal;
    journal.seed(f);
    QList<int> payments;
    // Orders are read in key order, so the i-th form goes to the i-th order seeded. A single-form
    // row changes only the first order.
    QSqlQuery orders =
        f.db->query(QStringLiteral("SELECT ID_AgrPay FROM AgrPay ORDER BY ID_AgrPay"));
    while (orders.next())
        payments.append(orders.value(0).toInt());
    for (int i = 0; i < forms.size(); ++i)
        f.db->exec(QStringLiteral("UPDATE AgrPay SET ID_TypePayment = ? WHERE ID_AgrPay = ?"),
                   {forms[i], payments[i]});
    PrintWindow w(f, true);
    w.shipTemplate(QStringLiteral("Налоговая накладная.fr3"));
    w.goTo(journal.withVat);
    TDM1& dm1 = *f.dm1;
    // Refreshed so that the payment dataset sees the forms just written.
    dm1.TsPayment->Refresh();
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), journal.payment));
    // The invoice is made on the first order only. A second order is linked below for the rows
    // with two forms.
    dm1.CreateTaxInvoice({{QStringLiteral("Cust_TypeUser"), 3},
                          {QStringLiteral("Cust_Firm"), journal.customer},
                          {QStringLiteral("DatePrint"), QDate(2026, 3, 7).startOfDay()}},
                         journal.payment);
    if (forms.size() > 1) {
        // Links the second order to the newest invoice, the one just created, then refreshes the
        // link table so the report sees it.
        f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES ((SELECT "
                                  "Max(ID_AgrTax) FROM AgrTax), ?)"),
                   {payments[1]});
        dm1.TbTaxBlankLnk->Refresh();
    }
    DialogScript dialogs;
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    w->mPrintTaxBlankClick();
    QVERIFY(dialogs->finished());
    const QString content = pdf.text().simplified();
    const QString line = QStringLiteral("Форма проведених розрахунків: ") + printed;
    // The trailing space makes the list end at the expected form. For example, a row expecting
    // "готівкою" alone fails if ", оплата з поточного рахунку" follows.
    QVERIFY2(content.contains(line + QStringLiteral(" ")), qPrintable(content));
}

// A tax invoice issued at 20 % on two payment orders; the user then sets
// 7 % in the settings and deletes one of the orders for good. The invoice
// keeps its rate: its total follows the order left, its VAT is that total's
// at 20 %, in the table and on paper.
void TestPrinting::taxInvoiceKeepsItsRate()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    FirmJournal journal;
    journal.seed(f);
    PrintWindow w(f, true);
    // Runs whatever happens, because this test always sets 7 %.
    const auto usualRate = qScopeGuard([] {
        StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    w.shipTemplate(QStringLiteral("Налоговая накладная.fr3"));
    w.goTo(journal.withVat);
    TDM1& dm1 = *f.dm1;
    // The invoice is dated 12 Mar and made on order "9". The second order is then linked through
    // the link table's dataset.
    issueTaxInvoice(f, journal, QDate(2026, 3, 12));
    const int second = f.value(QStringLiteral("SELECT Max(ID_AgrPay) FROM AgrPay")).toInt();
    dm1.TbTaxBlankLnk->Append();
    dm1.TbTaxBlankLnk->FieldByName(QStringLiteral("ID_AgrPay")).setAsInteger(second);
    dm1.TbTaxBlankLnk->Post();
    const auto invoice = [&f] {
        const QVariantList row = f.db->firstRow(QStringLiteral("SELECT Summ, PDV FROM AgrTax"));
        return QStringLiteral("%1 %2").arg(row.value(0).toDouble()).arg(row.value(1).toDouble());
    };
    // Both orders: 1 500 + 1 590 = 3 090, and VAT 3 090 × 20 / 120 = 515.
    QCOMPARE(invoice(), QStringLiteral("3090 515"));

    setVatRateInTheSettings(w, QStringLiteral("7"));
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), second));
    DialogScript dialogs;
    // Confirms the deletion prompt that nPaymentDelClick shows.
    dialogs->answer(mrOk);
    w->nPaymentDelClick();
    QCOMPARE(f.count(QStringLiteral("AgrPay")), 1);
    // Only order "9" is left. VAT is recomputed at the invoice's 20 %: 1 500 × 20 / 120 = 250. At
    // 7 % it would be 98,13 of 1 401,87, which the PDF must not show.
    QCOMPARE(invoice(), QStringLiteral("1500 250"));

    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    w->mPrintTaxBlankClick();
    QVERIFY(dialogs->finished());
    expectTexts(pdf.text().simplified(),
                {QStringLiteral("Усього обсяг постачання без ПДВ 1 250,00"),
                 QStringLiteral("Податок на додану вартість 250,00"),
                 QStringLiteral("Загальна сума коштів з ПДВ 1 500,00"),
                 QStringLiteral("у т. ч. ПДВ Двісті п`ятдесят гривень 00 копійок")},
                {QStringLiteral("98,13"), QStringLiteral("1 401,87")});
}

void TestPrinting::estimateForm2FieldAndOfficeSums_data()
{
    QTest::addColumn<QVariantList>("firstSection"); // Sum_Field, Sum_Cameral, Kof
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QVariant none(QMetaType(QMetaType::Double));
    // The totals come from the two sections: field 1 500,50 + 300 = 1 800,50, office 700 + 299,50
    // = 999,50, and the sum is 2 800. Only the first section has a coefficient, so "коеф. 300"
    // would show a value read from the wrong field.
    QTest::newRow("field and office sums")
        << QVariantList{1500.5, 700.0, 1.2}
        << QStringList{QStringLiteral("Разом за збірником 2 800,00"),
                       QStringLiteral("у тому числі польові роботи / камеральні роботи "
                                      "1 800,50 / 999,50"),
                       QStringLiteral("коеф. 1,2")}
        << QStringList{QStringLiteral(" / /"), QStringLiteral("коеф. 300")};
    // Sections the calculation left without them (or never reached).
    QTest::newRow("no field or office sums")
        << QVariantList{none, none, none} << QStringList{QStringLiteral("Разом за збірником")}
        << QStringList{QStringLiteral("польові роботи"), QStringLiteral("коеф.")};
}

// "Форма 2" of the estimate: the collection's field and office sums are
// those its sections hold as the calculation stored them, the line left out
// when there are none, and a section's coefficient only when it has one.
void TestPrinting::estimateForm2FieldAndOfficeSums()
{
    QFETCH(QVariantList, firstSection);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    FirmJournal journal;
    journal.seed(f);
    // The collection's sum is set to 2 800, the field and office sums of both sections together.
    f.db->exec(QStringLiteral("UPDATE CostSrv SET Summ = 2800 WHERE ID_Agreement = ?"),
               {journal.withVat});
    f.db->exec(QStringLiteral("UPDATE CostLnk SET Sum_Field = ?, Sum_Cameral = ?, Kof = ? WHERE "
                              "ID_Agreement = ?"),
               {firstSection[0], firstSection[1], firstSection[2], journal.withVat});
    // The second section, "Камеральні роботи", gets field and office sums only when the first has
    // them, so the no-sums row has none at all.
    f.db->exec(QStringLiteral("INSERT INTO CostLnk (ID_Agreement, ID_Service, Number, Name, Sum, "
                              "Sum_Field, Sum_Cameral) VALUES (?, 4, 2, ?, 300, ?, ?)"),
               {journal.withVat, QStringLiteral("Камеральні роботи"),
                firstSection[0].isNull() ? QVariant() : QVariant(300.0),
                firstSection[0].isNull() ? QVariant() : QVariant(299.5)});
    PrintWindow w(f, true);
    w.shipTemplate(QStringLiteral("Смета2.fr3"));
    w.goTo(journal.withVat);
    DialogScript dialogs;
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    // No menu command is used here. The template is opened directly in mode 0, which leads to the
    // same preview and export.
    w->OpenReportTemplate(QDir(w->ReportPath).filePath(QStringLiteral("Смета2.fr3")), 0);
    QVERIFY(dialogs->finished());
    expectTexts(pdf.text().simplified(), expected, absent);
}

void TestPrinting::clausesWithoutTheirValues_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("customer"); // "vat", "no vat" or "person", as in FirmJournal
    QTest::addColumn<QString>("change");   // SQL, the agreement's key bound to its "?"
    QTest::addColumn<QString>("days");     // the settings' days of payment, "before/after"
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QString firm = QStringLiteral("Товариство з обмеженою відповідальністю «Нива»");
    // Builds an UPDATE of one agreement from an assignment, e.g. "Termin = NULL". Its "?" is bound
    // to the row's agreement key.
    const auto set = [](const char* assignment) {
        return QStringLiteral("UPDATE Agreement SET %1 WHERE ID_Agreement = ?")
            .arg(QLatin1String(assignment));
    };
    const QString noRepresentative = set("Cust_People = NULL");
    const QString noSigner = set("Reg_People = NULL");
    const QString noNumber = set("Agreement_Num = NULL");
    const QString noTerm = set("Termin = NULL");
    const QString advance = set("Sum_Before = 625.25");
    // Adds one row, converting the UTF-8 literals to QString.
    const auto row = [](const char* name, const char* document, const char* customer,
                        const QString& change, const char* days, const QStringList& expected,
                        const QStringList& absent) {
        QTest::newRow(name) << QString::fromUtf8(document) << QString::fromUtf8(customer) << change
                            << QString::fromUtf8(days) << expected << absent;
    };
    // Without a representative, the customer's name is followed directly by "з другої сторони".
    const QStringList customerUnnamed{firm +
                                      QStringLiteral(" (далі – Замовник), з другої сторони")};
    // Pieces of the representative clause that must go with the name.
    const QStringList customerGap{QStringLiteral("Замовник), в особі"),
                                  QStringLiteral("діє на підставі довіреності")};
    row("contract, firm without its representative", "contract", "vat", noRepresentative, "7/5",
        customerUnnamed, customerGap);
    row("document set, firm without its representative", "set", "vat", noRepresentative, "7/5",
        customerUnnamed + QStringList{QStringLiteral("та Замовник ") + firm +
                                      QStringLiteral(", з другої сторони")},
        customerGap + QStringList{QStringLiteral("представник Замовника")});
    row("act, firm without its representative", "act", "vat", noRepresentative, "7/5",
        {QStringLiteral("та Замовник ") + firm + QStringLiteral(", з другої сторони")},
        {QStringLiteral("представник Замовника")});
    row("contract, executor without a signer", "contract", "person", noSigner, "7/5",
        {QStringLiteral("ТОВ «Геодезист» (далі – Виконавець), з однієї сторони, та громадянин(ка) "
                        "Петренко Іван Петрович")},
        {QStringLiteral("в особі"), QStringLiteral("ліцензії")});
    row("act, executor without a signer", "act", "vat", noSigner, "7/5",
        {QStringLiteral("Ми, що нижче підписалися, Виконавець ТОВ «Геодезист», з однієї сторони, "
                        "та представник Замовника – голова")},
        {QStringLiteral("представник Виконавця")});
    const QStringList workFromDocuments{
        QStringLiteral("3.1. Виконавець виконує Роботи з дня передачі Замовником документів, "
                       "необхідних для виконання Робіт, але не пізніше 20 квітня 2026 року.")};
    // Without a term, the work runs from the documents until the deadline of 20 Apr 2026.
    row("contract without a term", "contract", "person", noTerm, "7/5", workFromDocuments,
        {QStringLiteral("Роботи протягом"), QStringLiteral("робочих днів з дня передачі")});
    row("document set without a term", "set", "person", noTerm, "7/5", workFromDocuments,
        {QStringLiteral("Роботи протягом")});
    row("contract with a term", "contract", "person", QString(), "7/5",
        {QStringLiteral("3.1. Виконавець виконує Роботи протягом 30 робочих днів з дня передачі")},
        {});
    // "7/5" gives 7 bank days for the advance and 5 for the final payment, both printed.
    row("contract, days of payment given", "contract", "person", advance, "7/5",
        {QStringLiteral("2.2. Замовник сплачує аванс у розмірі 625,25 грн протягом 7 банківських "
                        "днів з дня підписання Договору на підставі рахунку № Р-0044 від "
                        "05.03.2026. Остаточний розрахунок здійснюється протягом 5 банківських "
                        "днів з дня підписання акту здачі-приймання виконаних робіт.")},
        {});
    // "0/" sets TeminBefore to 0 and TeminAfter to an empty value. Both payments then fall due
    // after signing, with no day count.
    row("contract, no days of payment, an advance", "contract", "person", advance, "0/",
        {QStringLiteral("2.2. Замовник сплачує аванс у розмірі 625,25 грн після підписання "
                        "Договору на підставі рахунку № Р-0044 від 05.03.2026. Остаточний "
                        "розрахунок здійснюється після підписання акту здачі-приймання виконаних "
                        "робіт.")},
        {QStringLiteral("банківських днів")});
    row("contract, no days of payment, no advance", "contract", "person", QString(), "0/",
        {QStringLiteral("2.2. Замовник оплачує вартість Робіт на підставі рахунку № Р-0044 від "
                        "05.03.2026 після підписання акту здачі-приймання виконаних робіт.")},
        {QStringLiteral("банківських днів")});
    row("invoice, days of payment given", "invoice", "vat", QString(), "7/5",
        {QStringLiteral("Рахунок дійсний до сплати протягом 7 банківських днів.")}, {});
    row("invoice, no days of payment", "invoice", "vat", QString(), "0/",
        {QStringLiteral("Всього на суму")}, {QStringLiteral("Рахунок дійсний")});
    row("contract without VAT", "contract", "no vat", QString(), "7/5",
        {QStringLiteral("становить 2 575,00 грн (Дві тисячі п`ятсот сімдесят п`ять гривень 00 "
                        "копійок).")},
        {QStringLiteral("у тому числі ПДВ")});
    row("act without VAT", "act", "no vat", QString(), "7/5",
        {QStringLiteral("становить Дві тисячі п`ятсот сімдесят п`ять гривень 00 копійок.")},
        {QStringLiteral("у тому числі ПДВ")});
    row("estimate without VAT", "estimate", "no vat", QString(), "7/5",
        {QStringLiteral("Всього за кошторисом: Дві тисячі п`ятсот сімдесят п`ять гривень 00 "
                        "копійок.")},
        {QStringLiteral("у тому числі ПДВ")});
    row("invoice without VAT", "invoice", "no vat", QString(), "7/5",
        {QStringLiteral("Всього на суму: Дві тисячі п`ятсот сімдесят п`ять гривень 00 копійок")},
        {QStringLiteral("у т. ч. ПДВ")});
    row("invoice without a contract number", "invoice", "vat", noNumber, "7/5",
        {QStringLiteral("РАХУНОК-ФАКТУРА № Р-0042")},
        {QStringLiteral("Підстава"), QStringLiteral("Договір №")});
    row("act without a contract number", "act", "vat", noNumber, "7/5",
        {QStringLiteral("АКТ № А-0042")}, {QStringLiteral("до договору")});
    row("act without its number", "act", "vat", set("Akt_Num = NULL"), "7/5",
        {QStringLiteral("АКТ здачі-приймання виконаних робіт до договору № Д-0042")},
        {QStringLiteral("АКТ №")});
    row("list of plots without a contract number", "plots", "vat", noNumber, "7/5",
        {QStringLiteral("Додаток ПЕРЕЛІК ЗЕМЕЛЬНИХ ДІЛЯНОК")}, {QStringLiteral("договору")});
    row("list of plots with a contract number", "plots", "vat", QString(), "7/5",
        {QStringLiteral("Додаток до договору № Д-0042 від 05.03.2026")}, {});
    row("contract without a number", "contract", "vat", noNumber, "7/5",
        {QStringLiteral("ДОГОВІР на створення (передачу) технічної документації")},
        {QStringLiteral("ДОГОВІР №")});
    row("estimate without a contract number", "estimate", "vat", noNumber, "7/5",
        {QStringLiteral("Рахунок № Р-0042 від")}, {QStringLiteral("Договір №")});
    row("estimate with a contract number", "estimate", "vat", QString(), "7/5",
        {QStringLiteral("Договір № Д-0042 від 05.03.2026; рахунок № Р-0042 від")}, {});
    // The payment order loses its number, so the tax invoice shows the order's date without an
    // empty "№".
    row("tax invoice on an order without a number", "tax invoice", "vat",
        QStringLiteral("UPDATE AgrPay SET Number = NULL WHERE ID_AgrPay IN (SELECT ID_AgrPay "
                       "FROM AgrPayLnk WHERE ID_Agreement = ?)"),
        "7/5", {QStringLiteral("від 07.03.2026)")}, {QStringLiteral("№ від")});
}

// Printed documents leave out whole a clause built around a value the
// agreement or the settings do not have: a representative without a name,
// an empty term, days of payment, VAT or contract number. Read back from
// the exported PDF.
void TestPrinting::clausesWithoutTheirValues()
{
    QFETCH(QString, document);
    QFETCH(QString, customer);
    QFETCH(QString, change);
    QFETCH(QString, days);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    // Resets the machine values to 7 and 5 at scope exit, also after a failed check.
    const auto usualDays = qScopeGuard([] {
        StartupFixture::setMachineValue(QStringLiteral("TeminBefore"), QStringLiteral("7"));
        StartupFixture::setMachineValue(QStringLiteral("TeminAfter"), QStringLiteral("5"));
    });
    // Splits the days at the slash: "7/5" gives "7" and "5", and "0/" gives "0" and "". They are
    // set before the window opens.
    StartupFixture::setMachineValue(QStringLiteral("TeminBefore"), days.section(u'/', 0, 0));
    StartupFixture::setMachineValue(QStringLiteral("TeminAfter"), days.section(u'/', 1, 1));
    FirmJournal journal;
    journal.seed(f);
    const int agreement = customer == QLatin1String("vat")      ? journal.withVat
                          : customer == QLatin1String("no vat") ? journal.withoutVat
                                                                : journal.person;
    // Rows with an empty change print the seeded agreement as it is.
    if (!change.isEmpty())
        f.db->exec(change, {agreement});
    PrintWindow w(f, true);
    for (const char* name : {"Договор для юридических лиц.fr3", "Договор для физических лиц.fr3",
                             "Комплект документов для юридических лиц.fr3",
                             "Комплект документов для физических лиц.fr3",
                             "Акт сдачи выполненных работ для юридических лиц.fr3", "Смета.fr3",
                             "Счёт.fr3", "Налоговая накладная.fr3", "Список объектов.fr3"})
        w.shipTemplate(QString::fromUtf8(name));
    w.goTo(agreement);
    // Only the tax invoice rows need an invoice to exist before printing.
    if (document == QLatin1String("tax invoice"))
        issueTaxInvoice(f, journal, QDate(2026, 3, 7));
    DialogScript dialogs;
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    printDocument(w, document);
    QVERIFY(dialogs->finished());
    expectTexts(pdf.text().simplified(), expected, absent);
}
