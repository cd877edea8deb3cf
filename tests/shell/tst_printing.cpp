#include "MainWindowFixture.h"
#include "platform/report/ReportFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "data/FSetup.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "shell/FSelectDate.h"
#include "shell/ReportsList.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>

using fixtures::FakePrinter;

namespace {

const QString kNull;

QVariant nullBool()
{
    return QVariant(QMetaType(QMetaType::Bool));
}

// Agreements of one executor firm, as the print commands see them.
struct PrintJournal
{
    int firm = 0;
    int person = 0;  // a person's agreement, VAT flag Null
    int company = 0; // a firm's agreement, VAT flag off
    int withVat = 0; // VAT flag on
    int deleted = 0;
    QDate december = QDate(2025, 12, 1);

    int add(JournalFixture& f, const QString& number, int kind, const QVariant& vat, QDate date,
            double sum, const QVariant& deletedFlag = QVariant(QMetaType(QMetaType::Int)))
    {
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm, Cust_Name, "
                           "Cust_TypeUser, fPDV, Sum_Full, fDelete) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?)"),
            {number, date, firm, QStringLiteral("Клієнт ") + number, kind, vat, sum, deletedFlag},
            QStringLiteral("ID_Agreement"));
    }

    void seed(JournalFixture& f)
    {
        firm = f.addFirm(QStringLiteral("ТОВ Геодезист"));
        person = add(f, QStringLiteral("12/25"), 1, nullBool(), december.addDays(4), 1250.50);
        company = add(f, QStringLiteral("15/25"), 3, false, december.addDays(30), 800.0);
        withVat = add(f, QStringLiteral("19/25"), 3, true, december.addDays(31), 100.0);
        deleted = add(f, QStringLiteral("21/25"), 1, nullBool(), december.addDays(10), 50.0, 1);
    }
};

// Agreements of an executor firm that pays VAT: a firm customer with a
// representative who acts on a power of attorney (VAT applies), the same
// firm without VAT, and a person; the firm's agreement is paid in two
// payments, the first of them with its tax invoice.
struct FirmJournal
{
    int executor = 0, director = 0;
    int customer = 0, representative = 0;
    int withVat = 0, withoutVat = 0, person = 0;
    int payment = 0;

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

    int person3(JournalFixture& f, const char* family, const char* dative, const char* genitive)
    {
        return f.insert(
            QStringLiteral("INSERT INTO People (Family, Family2, Family3) VALUES (?, ?, ?)"),
            {QString::fromUtf8(family), QString::fromUtf8(dative), QString::fromUtf8(genitive)},
            QStringLiteral("ID_People"));
    }

    void seed(JournalFixture& f)
    {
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
        f.db->exec(QStringLiteral("INSERT INTO TypeWorking (ID_TypeWorking, Name, Name2, Name3) "
                                  "VALUES (71, 'Директор', 'директору', 'директора'), "
                                  "(72, 'Голова', 'голові', 'голови')"));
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
        withVat =
            add(f, QStringLiteral("0042"), 3, true, 3090, 515, customer, representative, firmName);
        withoutVat =
            add(f, QStringLiteral("0043"), 3, false, 2575, 0, customer, representative, firmName);
        person = add(f, QStringLiteral("0044"), 1, false, 2575, 0, 0, client,
                     QStringLiteral("Петренко Іван Петрович"));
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
        payment = pay("9", 1500, QDate(2026, 3, 7));
        pay("10", 1590, QDate(2026, 3, 12));
    }
};

// The main window over a seeded journal, with a stand-in printer and the
// shipped templates in its report folder.
class PrintWindow : public Window
{
public:
    explicit PrintWindow(JournalFixture& fixture, bool withCatalogue = false)
        : Window(fixture, withCatalogue)
    {
        allFirms();
        auto owned = std::make_unique<FakePrinter>();
        printer = owned.get();
        main->frxReport->setPrintTarget(std::move(owned));
    }

    void shipTemplate(const QString& name) const
    {
        QDir().mkpath(main->ReportPath);
        const QString target = QDir(main->ReportPath).filePath(name);
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name, target));
    }

    void goTo(int agreement) const
    {
        QVERIFY(list().Locate(QStringLiteral("ID_Agreement"), agreement));
    }

    QVariant variable(const QString& name) const
    {
        return main->frxReport->scriptVariables().value(name);
    }

    FakePrinter* printer = nullptr;
};

// The preview of the next report: printed from its toolbar or just closed.
void expectPreview(DialogScript& dialogs, bool print, QStringList* texts = nullptr)
{
    dialogs->modal([print, texts](QDialog& shown) {
        auto* preview = dynamic_cast<report::PreviewWindow*>(&shown);
        if (!preview)
            return int(QDialog::Rejected);
        if (texts)
            for (int page = 0; page < preview->pageCount(); ++page)
                *texts << Main()->frxReport->preparedPages().texts(page);
        if (print)
            preview->printAction()->trigger();
        return int(QDialog::Accepted);
    });
}

// "Установки програми": the user types a VAT rate and saves.
void setVatRateInTheSettings(PrintWindow& w, const QString& rate)
{
    DialogScript dialogs;
    dialogs->modal([rate](QDialog& form) {
        auto& setup = static_cast<TSetup&>(form);
        setup.edNDS->setFocus();
        setup.edNDS->lineEdit()->selectAll();
        QTest::keyClicks(setup.edNDS->lineEdit(), rate);
        setup.BitBtn1->click();
        return int(QDialog::Accepted);
    });
    w->N59Click();
    QVERIFY(dialogs->finished());
    QCOMPARE(Setup().edNDS->currentText(), rate);
}

// Answers the period dialog with two dates.
void expectPeriod(DialogScript& dialogs, QDate from, QDate to, QDate* shownFrom = nullptr,
                  QDate* shownTo = nullptr)
{
    dialogs->modal([=](QDialog& shown) {
        auto& period = dynamic_cast<TSelectDate&>(shown);
        if (shownFrom)
            *shownFrom = period.MonthCalendar1->selectedDate();
        if (shownTo)
            *shownTo = period.MonthCalendar2->selectedDate();
        period.MonthCalendar1->setSelectedDate(from);
        period.MonthCalendar2->setSelectedDate(to);
        period.SpeedButton1->click();
        return period.result();
    });
}

// Ctrl+click on grid rows, as the user picks several agreements.
void selectRows(DbGrid* grid, const QList<int>& keys)
{
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!keys.contains(model.value(row, QStringLiteral("ID_Agreement")).toInt()))
            continue;
        const QRect cell = grid->visualRect(model.index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

QStringList menuCaptions(const QMenu* menu, qsizetype from)
{
    QStringList captions;
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = from; i < actions.size(); ++i)
        captions << (actions[i]->isSeparator() ? QStringLiteral("|") : actions[i]->text());
    return captions;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void reportsListLines_data();
    void reportsListLines();
    void printMenuTakesTheList_data();
    void printMenuTakesTheList();
    void listItemOpensItsTemplate();
    void selectedAgreements();
    void percentVariables_data();
    void percentVariables();
    void markSetOnceAuditedPerPrint();
    void unmarkedAndUnprintedDocuments();
    void documentsToPdf_data();
    void documentsToPdf();
    void emptyDetailsLeaveNoStrayLabels_data();
    void emptyDetailsLeaveNoStrayLabels();
    void firmDocumentsToPdf_data();
    void firmDocumentsToPdf();
    void estimateHeadUnderCustomer();
    void taxInvoiceRegisterPrintsItsPeriod();
    void estimateReadsTheCatalogueModule();
    void openTemplateModes();
    void periodReport();
    void taxInvoiceRegister();
    void cancelledPeriodShowsNothing();
    void printRightGuardsShortcuts();
    void contractPrintsWhatItHas_data();
    void contractPrintsWhatItHas();
    void taxInvoiceFormOfPayment_data();
    void taxInvoiceFormOfPayment();
};

using Items = QList<ReportsListItem>;

void TestPrinting::reportsListLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Items>("items");
    const ReportsListItem help{QStringLiteral("Довідка"), QStringLiteral("Довідка.fr3"),
                               QStringLiteral("Ctrl+D")};
    QTest::newRow("example") << QStringList{"caption=Довідка;document=Довідка.fr3;shortcut=Ctrl+D"}
                             << Items{help};
    QTest::newRow("blanks around pieces")
        << QStringList{"  caption = Довідка ;  document= Довідка.fr3 ; shortcut =Ctrl+D  "}
        << Items{help};
    QTest::newRow("keys in any case")
        << QStringList{"CAPTION=Довідка;Document=Довідка.fr3;ShortCut=Ctrl+D"} << Items{help};
    QTest::newRow("separator") << QStringList{"caption=-"} << Items{{"-", "", ""}};
    QTest::newRow("comment and empty lines")
        << QStringList{"// all comment", "", "   ", "   // indented comment"} << Items{};
    QTest::newRow("comment after the entry")
        << QStringList{"caption=Акт;document=Акт.fr3 // the act"} << Items{{"Акт", "Акт.fr3", ""}};
    QTest::newRow("quotes") << QStringList{"caption=\"Акт, 2 прим.\";document=\"a\"b\""}
                            << Items{{"Акт, 2 прим.", "a\"b\"", ""}};
    QTest::newRow("trailing quote only") << QStringList{"caption=Акт\""} << Items{{"Акт", "", ""}};
    QTest::newRow("value keeps its equals signs")
        << QStringList{"caption=a=b;document=x.fr3"} << Items{{"a=b", "x.fr3", ""}};
    QTest::newRow("later key wins, others ignored")
        << QStringList{"caption=A;caption=B;colour=red;nonsense;document=x.fr3"}
        << Items{{"B", "x.fr3", ""}};
    QTest::newRow("malformed line still adds an item") << QStringList{"just text"} << Items{{}};
    QTest::newRow("two lines keep their order")
        << QStringList{"caption=A;document=a.fr3", "caption=B;document=b.fr3"}
        << Items{{"A", "a.fr3", ""}, {"B", "b.fr3", ""}};
}

void TestPrinting::reportsListLines()
{
    QFETCH(QStringList, lines);
    QFETCH(Items, items);
    QCOMPARE(ReportsList::parse(lines), items);
}

void TestPrinting::printMenuTakesTheList_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("Windows-1251") << false;
    QTest::newRow("UTF-8") << true;
}

void TestPrinting::printMenuTakesTheList()
{
    QFETCH(bool, utf8);
    JournalFixture f;
    f.writeWorkFile(QStringLiteral("reports.lst"),
                    QStringLiteral("// the firm's own documents\r\n"
                                   "caption=Довідка;document=Довідка.fr3;shortcut=Ctrl+D\r\n"
                                   "caption=-\r\n"
                                   "caption=Витяг;document=Витяг.fr3\r\n"),
                    utf8);
    PrintWindow w(f);
    const QList<QAction*> actions = w->mPrint->actions();
    const qsizetype fixed = actions.indexOf(w->mPrintAll) + 6; // three items between two separators
    QCOMPARE(menuCaptions(w->mPrint, fixed), (QStringList{"Довідка", "|", "Витяг"}));
    QCOMPARE(actions[fixed]->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    QCOMPARE(actions[fixed]->statusTip(), QStringLiteral("Довідка.fr3"));
    // The fixed items stand first, with their shortcuts.
    QCOMPARE(actions.first()->text(), QStringLiteral("Відкрити шаблон"));
    QCOMPARE(w->mPrintAll->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(w->mEditReport->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
}

// A list item opens its template from the report folder or as a path; the
// ending is compared without case, the file opened as written.
void TestPrinting::listItemOpensItsTemplate()
{
    JournalFixture f;
    f.writeWorkFile(QStringLiteral("reports.lst"),
                    QStringLiteral("caption=Рахунок зі списку;document=Счёт.FR3\r\n"
                                   "caption=Не шаблон;document=Счёт.fr3.bak\r\n"
                                   "caption=Немає;document=Немає.fr3\r\n"));
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    QFile::rename(QDir(w->ReportPath).filePath(QStringLiteral("Счёт.fr3")),
                  QDir(w->ReportPath).filePath(QStringLiteral("Счёт.FR3")));
    const QList<QAction*> actions = w->mPrint->actions();
    auto item = [&](const QString& caption) {
        for (QAction* action : actions)
            if (action->text() == caption)
                return action;
        return static_cast<QAction*>(nullptr);
    };
    DialogScript dialogs;
    QStringList texts;
    expectPreview(dialogs, false, &texts);
    item(QStringLiteral("Рахунок зі списку"))->trigger();
    QVERIFY(dialogs->finished());
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("РАХУНОК-ФАКТУРА")),
             qPrintable(texts.join(u' ')));
    QCOMPARE(w->frxReport->fileName(), QDir(w->ReportPath).filePath(QStringLiteral("Счёт.FR3")));

    item(QStringLiteral("Не шаблон"))->trigger(); // nothing at all
    QVERIFY(dialogs->shown().size() == 1);

    dialogs->acknowledge();
    item(QStringLiteral("Немає"))->trigger();
    QCOMPARE(dialogs->shown().last().text,
             QStringLiteral("Не знайдено файл з шаблоном документу - ") +
                 QDir(w->ReportPath).filePath(QStringLiteral("Немає.fr3")));
}

void TestPrinting::selectedAgreements()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    {
        PrintWindow w(f);
        w.goTo(journal.person);
        w->SetReportVariables();
        QCOMPARE(w.variable(QStringLiteral("SelAgreements")).toString(),
                 QString::number(journal.person));

        selectRows(w->DBGridAgreement, {journal.person, journal.company, journal.withVat});
        w->SetReportVariables();
        const QStringList keys = {QString::number(journal.person), QString::number(journal.company),
                                  QString::number(journal.withVat)};
        QStringList selected =
            w.variable(QStringLiteral("SelAgreements")).toString().split(QStringLiteral(", "));
        QCOMPARE(selected.size(), 3);
        // The list ends on the last of them in the grid's order.
        QCOMPARE(QString::number(w.currentKey()), selected.last());
        selected.sort();
        QStringList expected = keys;
        expected.sort();
        QCOMPARE(selected, expected);
    }
    f.db->exec(QStringLiteral("DELETE FROM Agreement"));
    PrintWindow empty(f);
    empty->SetReportVariables();
    QCOMPARE(empty.variable(QStringLiteral("SelAgreements")).toString(), QString());
}

void TestPrinting::percentVariables_data()
{
    QTest::addColumn<QString>("which"); // the agreement
    QTest::addColumn<bool>("ticked");   // the settings' VAT box
    QTest::addColumn<QVariant>("percent");
    QTest::newRow("flag Null, box ticked") << "person" << true << QVariant(QStringLiteral("20"));
    QTest::newRow("flag Null, box clear") << "person" << false << QVariant(0);
    QTest::newRow("flag off, box ticked") << "company" << true << QVariant(0);
    QTest::newRow("flag on, box clear") << "withVat" << false << QVariant(QStringLiteral("20"));
}

void TestPrinting::percentVariables()
{
    QFETCH(QString, which);
    QFETCH(bool, ticked);
    QFETCH(QVariant, percent);
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    TSetup& setup = Setup();
    setup.LoadOrSave(1);
    setup.edNDS->setCurrentText(QStringLiteral("20"));
    setup.cbNDS->setChecked(ticked);
    setup.LoadOrSave(2);
    w.goTo(which == QLatin1String("person")    ? journal.person
           : which == QLatin1String("company") ? journal.company
                                               : journal.withVat);
    w->SetReportVariables();
    const QVariant value = w.variable(QStringLiteral("PercentNDS"));
    QCOMPARE(value.toString(), percent.toString());
    QCOMPARE(value.typeId() == QMetaType::QString, percent.typeId() == QMetaType::QString);
    QCOMPARE(w.variable(QStringLiteral("StartPath")).toString(), w->StartPath);
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), w->ReportPath);
}

// Printing the same invoice twice marks the agreement once and logs both prints.
void TestPrinting::markSetOnceAuditedPerPrint()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    w.goTo(journal.person);
    const QString dateShown = w.list().FieldByName(QStringLiteral("Score_Date")).DisplayText();

    DialogScript dialogs;
    expectPreview(dialogs, false); // a preview alone marks nothing
    w->mPrintScoreClick();
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.person})
                 .toString(),
             QString());
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 0);

    expectPreview(dialogs, true);
    w->mPrintScoreClick();
    expectPreview(dialogs, true);
    w->mPrintScoreClick();
    QVERIFY(dialogs->finished());
    QCOMPARE(w.printer->printed.size(), 2);

    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.person})
                 .toString(),
             QStringLiteral("ь"));
    const QString row =
        QStringLiteral("score 4 %1 12/25 | %2 | Счёт.fr3").arg(journal.person).arg(dateShown);
    QCOMPARE(f.events(), (QStringList{row, row})); // the mark itself is no change
    QCOMPARE(w.currentKey(), journal.person);
}

// The tax invoice prints without the mark; "reports.lst" items keep the
// previous command's choice; the act goes out in two copies, then one again.
void TestPrinting::unmarkedAndUnprintedDocuments()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Налоговая накладная.fr3"));
    w.shipTemplate(QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3"));
    w.goTo(journal.company);
    DialogScript dialogs;
    expectPreview(dialogs, true);
    w->mPrintTaxBlankClick();
    QVERIFY(!w->MarkPrinted);
    QCOMPARE(w.printer->printed.size(), 1);
    QCOMPARE(f.count(QStringLiteral("EventEdit")), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.company})
                 .toString(),
             QString());

    int copiesShown = 0;
    dialogs->modal([&](QDialog& shown) {
        copiesShown = w->frxReport->copies();
        auto& preview = dynamic_cast<report::PreviewWindow&>(shown);
        preview.printAction()->trigger();
        return int(QDialog::Accepted);
    });
    w->mPrintAktClick(); // a firm's act
    QCOMPARE(copiesShown, 2);
    QCOMPARE(w->frxReport->copies(), 1);
    QCOMPARE(w.printer->presetCopies, 2);
    QCOMPARE(QFileInfo(w->frxReport->fileName()).fileName(),
             QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3"));
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 1);

    // A missing fixed template previews an empty report without a message.
    expectPreview(dialogs, false);
    w->mPrintListObjectsClick();
    QVERIFY(dialogs->finished());
    QVERIFY(w->frxReport->preparedPages().pages.empty() ||
            w->frxReport->preparedPages().texts(0).isEmpty());
}

void TestPrinting::documentsToPdf_data()
{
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
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Full = ? WHERE ID_Agreement = ?"),
               {sum, journal.person});
    PrintWindow w(f);
    const bool invoice = document == QLatin1String("invoice");
    w.shipTemplate(invoice ? QStringLiteral("Счёт.fr3")
                           : QStringLiteral("Договор для физических лиц.fr3"));
    w.goTo(journal.person);
    DialogScript dialogs;
    const PdfExport pdf =
        expectPdfExport(dialogs, f.startup.work.path(), document + QStringLiteral(" 12-25"));
    if (invoice)
        w->mPrintScoreClick();
    else
        w->mPrintAgreementClick();
    QVERIFY(dialogs->finished());
    // The words may wrap or be spaced out to the line's width.
    const QString content = pdf.text().simplified();
    QVERIFY2(content.contains(QStringLiteral("12/25")), qPrintable(content));
    QVERIFY2(content.contains(words), qPrintable(content));
    QCOMPARE(f.count(QStringLiteral("EventEdit")), 0); // exported, not printed
}

// A supplier and a customer with nothing but their names, and a plot without
// an area: the parties' details and the plot lines leave out every empty
// piece with its label (the invoice has no other text that could hold one).
void TestPrinting::emptyDetailsLeaveNoStrayLabels_data()
{
    QTest::addColumn<QString>("document");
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
    const QString executor = QStringLiteral(
        "ТОВ «Геодезист» (далі – Виконавець), в особі директора Коваля Олега Степановича, що "
        "діє на підставі статуту та ліцензії АВ № 123456, з однієї сторони");
    const QStringList wrongCases = {QStringLiteral("в особі директору"),
                                    QStringLiteral("Ковалю"),
                                    QStringLiteral("Олійнику"),
                                    QStringLiteral("cічня"),
                                    QStringLiteral(" )"),
                                    QStringLiteral("2,575.00"),
                                    QStringLiteral("не пізніше .")};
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
    QTest::newRow("contract, person")
        << "contract"
        << "person"
        << QStringList{executor, QStringLiteral("громадянин(ка) Петренко Іван Петрович (далі – "
                                                "Замовник)")}
        << wrongCases + QStringList{QStringLiteral("паспорт")};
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
    QTest::newRow("invoice, firm with VAT")
        << "invoice"
        << "vat"
        << QStringList{QStringLiteral("Разом без ПДВ: 2 575,00 у т. ч. державна експертиза: 75,00 "
                                      "ПДВ: 515,00 Всього з ПДВ: 3 090,00"),
                       QStringLiteral("тел.: (04595) 5-43-21")}
        << wrongCases;
    QTest::newRow("tax invoice, firm with VAT")
        << "tax invoice"
        << "vat"
        << QStringList{QStringLiteral("Усього обсяг постачання без ПДВ 1 250,00"),
                       QStringLiteral("Податок на додану вартість 250,00"),
                       QStringLiteral("Загальна сума коштів з ПДВ 1 500,00"),
                       QStringLiteral("у т. ч. ПДВ Двісті п`ятдесят гривень 00 копійок")}
        << wrongCases;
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
    const int agreement = customer.startsWith(QLatin1String("vat")) ? journal.withVat
                          : customer == QLatin1String("no vat")     ? journal.withoutVat
                                                                    : journal.person;
    const bool rateChanged = customer == QLatin1String("vat, rate changed");
    const auto usualRate = qScopeGuard([rateChanged] {
        if (rateChanged)
            StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    });
    if (rateChanged)
        setVatRateInTheSettings(w, QStringLiteral("7"));
    for (const char* name :
         {"Договор для юридических лиц.fr3", "Договор для физических лиц.fr3",
          "Акт сдачи выполненных работ для юридических лиц.fr3", "Смета.fr3", "Счёт.fr3",
          "Налоговая накладная.fr3", "Реестр налоговых накладных.fr3"})
        w.shipTemplate(QString::fromUtf8(name));
    w.goTo(agreement);
    if (document == QLatin1String("tax invoice") || document == QLatin1String("register")) {
        TDM1& dm1 = *f.dm1;
        QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), journal.payment));
        dm1.CreateTaxInvoice({{QStringLiteral("Cust_TypeUser"), 3},
                              {QStringLiteral("Cust_Firm"), journal.customer},
                              {QStringLiteral("Cust_Name"),
                               QStringLiteral("Товариство з обмеженою відповідальністю «Нива»")},
                              {QStringLiteral("DatePrint"), QDate(2026, 3, 7).startOfDay()}},
                             journal.payment);
        QCOMPARE(f.value(QStringLiteral("SELECT PDV FROM AgrTax")).toDouble(), 250.0);
    }
    DialogScript dialogs;
    if (document == QLatin1String("register"))
        expectPeriod(dialogs, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("doc"));
    if (document == QLatin1String("contract"))
        w->mPrintAgreementClick();
    else if (document == QLatin1String("act"))
        w->mPrintAktClick();
    else if (document == QLatin1String("estimate"))
        w->mPrintCostClick();
    else if (document == QLatin1String("invoice"))
        w->mPrintScoreClick();
    else if (document == QLatin1String("tax invoice"))
        w->mPrintTaxBlankClick();
    else
        w->SpeedButton2Click();
    QVERIFY(dialogs->finished());
    const QString text = pdf.text();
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
    const QString content = pdf.text();
    QStringList order;
    for (const QString& text :
         {QStringLiteral("КОШТОРИС"), QStringLiteral("на виконання робіт"),
          QStringLiteral("Замовник: Клієнт 15/25"), QStringLiteral("Найменування робіт"),
          QStringLiteral("Збірник цін")})
        order << QString::number(content.indexOf(text)).rightJustified(6, u'0') + u' ' + text;
    QStringList sorted = order;
    sorted.sort();
    QVERIFY2(!order.first().startsWith(u'-') && sorted == order, qPrintable(order.join(u'\n')));
    QCOMPARE(content.count(QStringLiteral("Найменування робіт")), 1);
}

// The estimate prints the current agreement's collections through the
// catalogue module's report datasets, and marks the agreement printed.
void TestPrinting::estimateReadsTheCatalogueModule()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    f.db->exec(
        QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, Summ) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {journal.company, 4, 1, QStringLiteral("Збірник цін на роботи із землеустрою"), 1500.0});
    f.db->exec(QStringLiteral("INSERT INTO CostLnk (ID_Agreement, ID_Service, Number, Name, Sum, "
                              "Calculation) VALUES (?, ?, ?, ?, ?, ?)"),
               {journal.company, 4, 1, QStringLiteral("Топографо-геодезичні роботи"), 900.0,
                QStringLiteral("750,00 × 1,2")});
    f.db->exec(QStringLiteral("INSERT INTO CostSrv (ID_Agreement, ID_Service, Number, Name, Summ) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {journal.person, 4, 1, QStringLiteral("Чужий збірник"), 10.0});
    PrintWindow w(f, true);
    for (const char* name : {"fbAgreement", "fbAgrObject", "fbSelect", "fQuerySQL", "frxCostSrv",
                             "frxCostLnk", "frxCostParam", "frxCostValue", "frxQuerySQL"})
        QVERIFY2(w->frxReport->dataset(QString::fromLatin1(name)), name);
    w.shipTemplate(QStringLiteral("Смета.fr3"));
    w.goTo(journal.company);
    DialogScript dialogs;
    QStringList texts;
    expectPreview(dialogs, true, &texts);
    w->mPrintCostClick();
    QVERIFY(dialogs->finished());
    const QString printed = texts.join(u'\n');
    for (const QString& expected :
         {QStringLiteral("Збірник цін на роботи із землеустрою"),
          QStringLiteral("Топографо-геодезичні роботи"), QStringLiteral("750,00 × 1,2")})
        QVERIFY2(printed.contains(expected), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("Чужий збірник")));
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 1);
}

void TestPrinting::openTemplateModes()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    const QString invoice = QDir(w->ReportPath).filePath(QStringLiteral("Счёт.fr3"));
    DialogScript dialogs;

    // The open command starts in the report folder with the template filter.
    dialogs->openFile(invoice);
    expectPreview(dialogs, false);
    w->mOpenReportClick();
    QVERIFY(dialogs->finished());
    QVERIFY(!w->MarkPrinted);

    // Prepared pages are saved and shown again as they were.
    const QString prepared = QDir(w->ReportPath).filePath(QStringLiteral("готовий.fp3"));
    w->frxReport->savePreparedPages(prepared);
    const QStringList before = w->frxReport->preparedPages().texts(0);
    QStringList texts;
    expectPreview(dialogs, false, &texts);
    w->OpenReportTemplate(prepared, 1); // the designer is not offered for prepared pages
    QCOMPARE(texts, before);
    QCOMPARE(w->frxReport->fileName(), prepared);

    // Design an existing template, and a new one.
    QString designed;
    dialogs->openFile(invoice);
    dialogs->modal([&](QDialog& shown) {
        designed = dynamic_cast<report::DesignerWindow&>(shown).windowTitle();
        return int(QDialog::Rejected);
    });
    w->mEditReportClick();
    QVERIFY2(designed.contains(QStringLiteral("Счёт")), qPrintable(designed));
    bool newDesigned = false;
    dialogs->modal([&](QDialog& shown) {
        newDesigned = dynamic_cast<report::DesignerWindow*>(&shown) != nullptr;
        return int(QDialog::Rejected);
    });
    w->N33Click();
    QVERIFY(newDesigned);
    QVERIFY(w->frxReport->reportTemplate().pages.size() <= 1);

    // Cancelling the open dialog does nothing; an unknown type shows nothing.
    dialogs->openFile(QString());
    w->mOpenReportClick();
    const QString other = QDir(w->ReportPath).filePath(QStringLiteral("notes.txt"));
    TestSupport::writeFile(other, QByteArray("x"));
    w->OpenReportTemplate(other, 0);
    QVERIFY(dialogs->finished());
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), w->ReportPath);

    // A missing file: the message, and the variables stay as they were.
    w->SetReportVariable(QStringLiteral("ReportPath"), QStringLiteral("untouched"));
    dialogs->acknowledge();
    w->OpenReportTemplate(QStringLiteral("/nowhere/Счёт.fr3"), 0);
    QCOMPARE(dialogs->shownTexts().last(),
             QStringLiteral("Не знайдено файл з шаблоном документу - /nowhere/Счёт.fr3"));
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), QStringLiteral("untouched"));
}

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
    expectPeriod(dialogs, journal.december, QDate(2025, 12, 31), &shownFrom, &shownTo);
    QStringList rows;
    QString from, to;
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
    QCOMPARE(shownFrom, QDate(today.year(), today.month(), 1));
    QCOMPARE(shownTo, QDate(today.year(), today.month(), today.daysInMonth()));
    // 19/25 is dated 1 January; 21/25 is deleted but listed.
    QCOMPARE(rows, (QStringList{"12/25", "21/25", "15/25"}));
    QCOMPARE(from, QStringLiteral("'01.12.2025'"));
    QCOMPARE(to, QStringLiteral("'31.12.2025'"));
    QVERIFY(!f.dm1->QbSelect->Active());
}

// One row per tax invoice and payment type; a payment order linked to two
// agreements counts once.
void TestPrinting::taxInvoiceRegister()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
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
    auto taxInvoice = [&](const QString& number, QDate printed, const QList<int>& payments) {
        const int id = f.insert(
            QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Cust_Name) VALUES (?, ?, ?)"),
            {number, printed, QStringLiteral("Клієнт")}, QStringLiteral("ID_AgrTax"));
        for (int pay : payments)
            f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay) VALUES (?, ?)"),
                       {id, pay});
    };
    const int cash = payment(100, 1, {journal.person, journal.company});
    const int bank = payment(40, 2, {journal.person});
    const int bank2 = payment(60, 2, {journal.company});
    const int unlinked = payment(999, 2, {});
    taxInvoice(QStringLiteral("7"), QDate(2025, 12, 15), {cash, bank, bank2, unlinked});
    taxInvoice(QStringLiteral("8"), QDate(2026, 1, 2), {bank});
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Реестр налоговых накладных.fr3"));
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
        for (int page = 0; page < int(w->frxReport->preparedPages().pages.size()); ++page)
            texts << w->frxReport->preparedPages().texts(page);
        return int(QDialog::Accepted);
    });
    w->SpeedButton2Click();
    QVERIFY(dialogs->finished());
    QCOMPARE(shownFrom, QDate(2025, 12, 1)); // the month of the current tax invoice
    QCOMPARE(shownTo, QDate(2025, 12, 31));
    rows.sort();
    QCOMPARE(rows, (QStringList{"7 100", "7 100"}));
    QVERIFY(!f.dm1->QbSelect->Active());
    QVERIFY2(!texts.isEmpty(), "the register printed nothing");
}

void TestPrinting::taxInvoiceRegisterPrintsItsPeriod()
{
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
    f.db->exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) VALUES (?, ?)"),
               {pay, f.addAgreement(QStringLiteral("3/25"), f.addFirm(QStringLiteral("ТОВ")))});
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Реестр налоговых накладных.fr3"));
    DialogScript dialogs;
    expectPeriod(dialogs, QDate(2025, 12, 1), QDate(2025, 12, 31));
    const PdfExport pdf = expectPdfExport(dialogs, f.startup.work.path(), QStringLiteral("реєстр"));
    w->SpeedButton2Click();
    QVERIFY(dialogs->finished());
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
        dynamic_cast<TSelectDate&>(shown).SpeedButton2->click();
        return int(QDialog::Rejected);
    });
    w->SpeedButton1Click();
    QVERIFY(dialogs->finished());
    QCOMPARE(dialogs->shown().size(), 1);
}

// Without the print right neither the menu nor its items' shortcuts print.
void TestPrinting::printRightGuardsShortcuts()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    f.keepRights({70});
    PrintWindow w(f);
    QVERIFY(!w->mPrint->menuAction()->isEnabled());
    QVERIFY(!w->command(QStringLiteral("sbPrintScore"))->isEnabled());
    QApplication::setActiveWindow(&*w);
    QVERIFY(QTest::qWaitForWindowActive(&*w));
    DialogScript dialogs; // any preview or file dialog would fail the script
    QTest::keyClick(w->DBGridAgreement, Qt::Key_F2);
    QTest::keyClick(w->DBGridAgreement, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(dialogs->shown().isEmpty());
}

void TestPrinting::contractPrintsWhatItHas_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("withPlot");
    QTest::addColumn<QVariant>("advance");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QStringList nothing{QStringLiteral("Замовник оплачує вартість Робіт на підставі рахунку "
                                             "№ 12/25 від 05.12.2025"),
                              QStringLiteral("робочих днів з дня передачі Замовником документів, "
                                             "необхідних для виконання Робіт")};
    const QStringList noList{QStringLiteral("Перелік земельних ділянок"),
                             QStringLiteral("Кадастровий номер"), QStringLiteral("аванс")};
    const QStringList both{
        QStringLiteral("1.2. Перелік земельних ділянок:"), QStringLiteral("3220881200:03:001:0015"),
        QStringLiteral("2.2. Замовник сплачує аванс у розмірі 625,25 грн"),
        QStringLiteral("з дня надходження авансу та передачі Замовником документів")};
    for (const char* document :
         {"Договор для физических лиц.fr3", "Комплект документов для физических лиц.fr3"}) {
        const QString name = QString::fromUtf8(document);
        QTest::addRow("%s: no plot, no advance", document)
            << name << false << QVariant(QMetaType(QMetaType::Double)) << nothing << noList;
        QTest::addRow("%s: no plot, advance 0", document)
            << name << false << QVariant(0.0) << nothing << noList;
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
    f.db->exec(QStringLiteral("UPDATE Agreement SET Sum_Before = ? WHERE ID_Agreement = ?"),
               {advance, journal.person});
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
    dm1.TsPayment->Refresh();
    QVERIFY(dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), journal.payment));
    dm1.CreateTaxInvoice({{QStringLiteral("Cust_TypeUser"), 3},
                          {QStringLiteral("Cust_Firm"), journal.customer},
                          {QStringLiteral("DatePrint"), QDate(2026, 3, 7).startOfDay()}},
                         journal.payment);
    if (forms.size() > 1) {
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
    QVERIFY2(content.contains(line + QStringLiteral(" ")), qPrintable(content));
}

VORN_DB_TEST_MAIN(TestPrinting)

#include "tst_printing.moc"
