// Dates typed as a user types them into the editors, on every engine: a
// stage's bound date box, the visit's ticked date picker, the agreement
// editor's invoice date (its tick box and picker), and the dates of a
// payment order, a tax invoice and a tax invoice's link, each entered by Tab or a
// click into the day over a shown date or into an empty one, typed or
// pasted, the form minimised and restored before the save; a text that is
// no date gives the message and the stored date stays as it was.
#include "DetailsFixture.h"

#include "agreements/EdAgrPlan.h"
#include "agreements/EdAgrVisit.h"
#include "agreements/EdPayment.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "platform/ui/DbDateEdit.h"

#include "support/UserInput.h"

using namespace AgreementTest;

namespace {

const QDate shownBefore(2001, 1, 1);

// Drives the form's date box (and the tick box beside it, if any) while the
// form is shown; the form saves afterwards.
using DriveDate = std::function<void(TForm& form, QDateEdit* box, QCheckBox* tick)>;

// One editor whose date the test types: the row it opens, how it is opened
// and saved, and the stored date read back.
struct DateForm
{
    std::function<void(DetailsFixture&, const QVariant& date)> seed;
    std::function<void(DialogScript&, const DriveDate&)> open;
    QString storedSql;
};

void saveAndClose(TForm& form, QPushButton* save)
{
    QTest::mouseClick(save, Qt::LeftButton);
    if (form.isVisible())
        form.close();
}

// A stage of the calendar plan, edited in the stage editor: its start date.
DateForm planStage()
{
    return {[](DetailsFixture& d, const QVariant& date) {
                d.f.insert(QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, Number, NamePlan, "
                                          "Date_Start) VALUES (?, 1, ?, ?)"),
                           {d.agreement, QStringLiteral("Польові роботи"), date},
                           QStringLiteral("ID_AgrPlan"));
                DM1()->TbAgrPlan->Refresh();
                QVERIFY(!DM1()->TbAgrPlan->IsEmpty());
            },
            [](DialogScript& script, const DriveDate& drive) {
                showForm<TNewAgrPlan>(script, QStringLiteral("Edit"), [&](TNewAgrPlan& form) {
                    drive(form, form.findChild<DbDateEdit*>(QStringLiteral("dbDate_Start")),
                          nullptr);
                    saveAndClose(form, form.SpeedButton1);
                });
            },
            QStringLiteral("SELECT Date_Start FROM AgrPlan")};
}

// A logged visit, edited in the visit editor: its date.
DateForm visit()
{
    return {[](DetailsFixture& d, const QVariant& date) {
                d.f.db->exec(QStringLiteral("INSERT INTO TypeVisit (ID_TypeVisit, Name) VALUES "
                                            "(1, ?)"),
                             {QStringLiteral("Консультація")});
                DM2()->TbTypeVisit->Refresh();
                d.f.insert(QStringLiteral("INSERT INTO AgrVisit (ID_Agreement, ID_TypeVisit, "
                                          "DateInput) VALUES (?, 1, ?)"),
                           {d.agreement, date}, QStringLiteral("ID_AgrVisit"));
                DM1()->TbAgrVisit->Refresh();
                QVERIFY(!DM1()->TbAgrVisit->IsEmpty());
            },
            [](DialogScript& script, const DriveDate& drive) {
                showForm<TNewAgrVisit>(script, QStringLiteral("Edit"), [&](TNewAgrVisit& form) {
                    drive(form, form.pDateInput->picker, form.pDateInput->check);
                    saveAndClose(form, form.SpeedButton1);
                });
            },
            QStringLiteral("SELECT DateInput FROM AgrVisit")};
}

// The agreement in the agreement editor: the date of its invoice.
DateForm invoice()
{
    return {[](DetailsFixture& d, const QVariant& date) {
                d.f.db->exec(QStringLiteral("UPDATE Agreement SET Score_Date = ?"), {date});
                DetailsFixture::journalOn(d.agreement);
            },
            [](DialogScript& script, const DriveDate& drive) {
                openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
                    chooseExecutor(editor);
                    namePerson(editor, QStringLiteral("1112223334"), QStringLiteral("Сидоренко"));
                    editor.PageControl1->setCurrentIndex(0);
                    const DatePair& pair = *editor.datePair(QStringLiteral("Score_Date"));
                    QVERIFY(pair.picker->isVisible());
                    drive(editor, pair.picker, pair.check);
                    saveAndClose(editor, editor.SpeedButton1);
                });
            },
            QStringLiteral("SELECT Score_Date FROM Agreement")};
}

// A record the editor shows, put into edit state as its list does, shown
// and saved.
template <class Form, class Box>
void editRecord(Dataset& record, Box* Form::*box, DialogScript& script, const DriveDate& drive)
{
    record.Edit();
    showForm<Form>(script, QStringLiteral("Edit"), [&](Form& form) {
        drive(form, form.*box, nullptr);
        saveAndClose(form, form.SpeedButton1);
    });
}

int addPayment(DetailsFixture& d, const QVariant& date)
{
    return d.f.insert(QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, "
                                     "ID_TypePayment, ID_TypeUser, ID_People, Firm_Name) VALUES "
                                     "(?, '7', 100, 0, 1, ?, ?)"),
                      {date, d.office.director, QStringLiteral("Коваль")},
                      QStringLiteral("ID_AgrPay"));
}

int addTaxInvoice(DetailsFixture& d, const QVariant& date)
{
    const int invoice = d.f.insert(
        QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm) VALUES ('17', ?, ?)"),
        {date, d.office.firm}, QStringLiteral("ID_AgrTax"));
    Dataset& list = *DM1()->QbTaxBlank;
    list.Refresh();
    [&] { QVERIFY(list.Locate(QStringLiteral("ID_AgrTax"), invoice)); }();
    return invoice;
}

// A payment order in the payment editor: its date.
DateForm paymentOrder()
{
    return {[](DetailsFixture& d, const QVariant& date) {
                const int payment = addPayment(d, date);
                Dataset& list = *DM1()->QbPayment;
                list.Refresh();
                QVERIFY(list.Locate(QStringLiteral("ID_AgrPay"), payment));
            },
            [](DialogScript& script, const DriveDate& drive) {
                editRecord(*DM1()->QbPayment, &TNewPayment::DBEdit1, script, drive);
            },
            QStringLiteral("SELECT PaymentDate FROM AgrPay")};
}

// A tax invoice in the tax invoice editor: its date.
DateForm taxInvoice()
{
    return {[](DetailsFixture& d, const QVariant& date) { addTaxInvoice(d, date); },
            [](DialogScript& script, const DriveDate& drive) {
                editRecord(*DM1()->QbTaxBlank, &TNewTaxBlank::DBEdit1, script, drive);
            },
            QStringLiteral("SELECT DatePrint FROM AgrTax")};
}

// A tax invoice's link to a payment order, in the link editor: its date.
DateForm taxInvoiceLink()
{
    return {[](DetailsFixture& d, const QVariant& date) {
                const int payment = addPayment(d, QDateTime(QDate(2024, 3, 5), QTime()));
                const int invoice = addTaxInvoice(d, QDateTime(QDate(2024, 3, 6), QTime()));
                d.f.db->exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay, "
                                            "DateExecution) VALUES (?, ?, ?)"),
                             {invoice, payment, date});
                DM1()->TtPayment->Refresh();
                Dataset& links = *DM1()->TbTaxBlankLnk;
                links.Refresh();
                QVERIFY(links.Locate(QStringLiteral("ID_AgrPay"), payment));
            },
            [](DialogScript& script, const DriveDate& drive) {
                editRecord(*DM1()->TbTaxBlankLnk, &TNewTaxBlankLnk::DBEdit3, script, drive);
            },
            QStringLiteral("SELECT DateExecution FROM AgrTaxLnk")};
}

DateForm dateForm(const QString& name)
{
    return name == QLatin1String("plan")           ? planStage()
           : name == QLatin1String("visit")        ? visit()
           : name == QLatin1String("payment")      ? paymentOrder()
           : name == QLatin1String("tax invoice")  ? taxInvoice()
           : name == QLatin1String("invoice link") ? taxInvoiceLink()
                                                   : invoice();
}

} // namespace

class TestDateEntry : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void dateTypedIntoAFormIsStored_data();
    void dateTypedIntoAFormIsStored();
    void invoiceNumberFollowsTheTypedDate();
};

void TestDateEntry::dateTypedIntoAFormIsStored_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("dated");    // the row holds 01.01.2001, or else no date
    QTest::addColumn<QString>("entry"); // tab, day (a click), paste
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minimise"); // the form minimised and restored before the save
    QTest::addColumn<QDate>("stored");  // invalid: a message, the date as it was
    const QDate may15(2008, 5, 15);
    struct Entry
    {
        const char* name;
        bool dated;
        const char* entry;
        const char* text;
        bool minimise;
        QDate stored;
    };
    const Entry entries[] = {
        {"Tab over a date", true, "tab", "15.05.2008", false, may15},
        {"Tab over a date, one-digit month, minimised", true, "tab", "15.5.2008", true, may15},
        {"click on the day of a date", true, "day", "15.05.2008", false, may15},
        {"Tab into no date, six digits", false, "tab", "150508", false, may15},
        {"click into no date, minimised", false, "day", "15/05/08", true, may15},
        {"pasted over a date", true, "paste", "15.05.2008", false, may15},
        {"no date over a date", true, "tab", "31.02.2008", false, QDate()},
        {"no date over a date, minimised", true, "day", "15.05.20x8", true, QDate()},
    };
    for (const char* form : {"plan", "visit", "invoice", "payment", "tax invoice", "invoice link"})
        for (const Entry& e : entries)
            QTest::addRow("%s: %s", form, e.name)
                << QString::fromLatin1(form) << e.dated << QString::fromLatin1(e.entry)
                << QString::fromLatin1(e.text) << e.minimise << e.stored;
}

// The user enters the date (ticking its box first where it has none), types
// or pastes, and saves: the database holds the date typed, or, for a text
// that is no date, the date it held.
void TestDateEntry::dateTypedIntoAFormIsStored()
{
    QFETCH(QString, form);
    QFETCH(bool, dated);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(bool, minimise);
    QFETCH(QDate, stored);
    DetailsFixture d;
    const DateForm f = dateForm(form);
    const QVariant before =
        dated ? QVariant(shownBefore.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
    f.seed(d, before);
    DialogScript script;
    f.open(script, [&](TForm& shown, QDateEdit* box, QCheckBox* tick) {
        if (!stored.isValid())
            script->answer(mrOk);
        if (tick && !tick->isChecked())
            QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(4, tick->height() / 2));
        QVERIFY(box->isEnabled());
        if (entry == QLatin1String("day"))
            TestSupport::clickDateSection(box, QDateTimeEdit::DaySection);
        else
            TestSupport::tabInto(box);
        if (entry == QLatin1String("paste")) {
            TestSupport::pasteInto(box, text);
        } else {
            TestSupport::typeKeys(box, text);
            QCOMPARE(box->findChild<QLineEdit*>()->text(), text);
        }
        if (minimise)
            TestSupport::minimiseAndRestore(shown);
    });
    QVERIFY(script->finished());
    const QVariant saved = d.f.value(f.storedSql);
    if (stored.isValid()) {
        QCOMPARE(messages(script), QStringList());
        QCOMPARE(saved.toDateTime().date(), stored);
        return;
    }
    QCOMPARE(messages(script), QStringList{QStringLiteral("'%1' не верный формат даты").arg(text)});
    QCOMPARE(saved.toDateTime().date(), shownBefore);
}

// The "№" button beside the invoice takes no focus: it makes the number from
// the invoice date as it is being typed, the month of the three-part layout
// included.
void TestDateEntry::invoiceNumberFollowsTheTypedDate()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    numberByKey(f, office);
    f.start();
    const int month = QDate::currentDate().month() % 12 + 1; // not today's
    DialogScript script;
    QString number;
    QDate dated;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        const DatePair& pair = *editor.datePair(QStringLiteral("Score_Date"));
        if (!pair.check->isChecked())
            QTest::mouseClick(pair.check, Qt::LeftButton, {}, QPoint(4, pair.check->height() / 2));
        TestSupport::tabInto(pair.picker);
        TestSupport::typeKeys(pair.picker, QStringLiteral("5.%1.08").arg(month));
        QTest::mouseClick(editor.SpeedButton8, Qt::LeftButton);
        number = DM1()->QbAgreement->FieldByName(QStringLiteral("Score_Num")).AsString();
        dated = pair.picker->date();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(dated, QDate(2008, month, 5));
    QCOMPARE(number, QStringLiteral("42/%1/07").arg(month, 2, 10, QLatin1Char('0')));
}

VORN_DB_TEST_MAIN(TestDateEntry)
#include "tst_date_entry.moc"
