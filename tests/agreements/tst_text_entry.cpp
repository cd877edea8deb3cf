// Values typed over what the editors' bound boxes show, as a user types them,
// on every engine: a box entered by Tab or Backtab has its whole text
// selected, so the typed value replaces the shown one (a box holding a value
// as well as an empty one), and the database holds what was typed.
#include "DetailsFixture.h"

#include "agreements/EdPayment.h"
#include "platform/ui/DbEdit.h"

#include "support/UserInput.h"

using namespace AgreementTest;

namespace {

// Drives the form's box while the form is shown; the form saves afterwards.
using DriveBox = std::function<void(TForm& form, DbEdit* box)>;

// One editor and one of its boxes: the row it opens (the column holding a
// value, or Null), how it is opened and saved, and the stored value read back.
struct TextForm
{
    std::function<void(DetailsFixture&, const QVariant& value)> seed;
    std::function<void(DialogScript&, const DriveBox&)> open;
    QString storedSql;
};

// A column of the journal's agreement, typed in the agreement editor's
// first page.
TextForm agreementBox(const QString& column, const char* box)
{
    return {[column](DetailsFixture& d, const QVariant& value) {
                d.f.db->exec(QStringLiteral("UPDATE Agreement SET %1 = ?").arg(column), {value});
                DetailsFixture::journalOn(d.agreement);
            },
            [box](DialogScript& script, const DriveBox& drive) {
                openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
                    chooseExecutor(editor);
                    namePerson(editor, QStringLiteral("1112223334"), QStringLiteral("Сидоренко"));
                    editor.PageControl1->setCurrentIndex(0);
                    drive(editor, editor.findChild<DbEdit*>(QString::fromLatin1(box)));
                    save(editor);
                    if (editor.isVisible())
                        editor.close();
                });
            },
            QStringLiteral("SELECT %1 FROM Agreement").arg(column)};
}

// A column of a payment order of a person, typed in the payment editor.
TextForm paymentBox(const QString& column, const char* box)
{
    return {[column](DetailsFixture& d, const QVariant& value) {
                const QString sum =
                    column == QLatin1String("Summ") ? QStringLiteral("?") : QStringLiteral("100");
                const QString number =
                    column == QLatin1String("Number") ? QStringLiteral("?") : QStringLiteral("'7'");
                const int payment = d.f.insert(
                    QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, "
                                   "ID_TypePayment, ID_TypeUser, ID_People, Firm_Name) VALUES "
                                   "(?, %1, %2, 0, 1, ?, ?)")
                        .arg(number, sum),
                    {QDateTime(QDate(2024, 3, 5), QTime()), value, d.office.director,
                     QStringLiteral("Коваль")},
                    QStringLiteral("ID_AgrPay"));
                Dataset& list = *DM1()->QbPayment;
                list.Refresh();
                QVERIFY(list.Locate(QStringLiteral("ID_AgrPay"), payment));
            },
            [box](DialogScript& script, const DriveBox& drive) {
                DM1()->QbPayment->Edit();
                showForm<TNewPayment>(script, QStringLiteral("Edit"), [&](TNewPayment& form) {
                    drive(form, form.findChild<DbEdit*>(QString::fromLatin1(box)));
                    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
                    if (form.isVisible())
                        form.close();
                });
            },
            QStringLiteral("SELECT %1 FROM AgrPay").arg(column)};
}

TextForm textForm(const QString& name)
{
    return name == QLatin1String("agreement sum")
               ? agreementBox(QStringLiteral("Sum_Full"), "dbSum_Full")
           : name == QLatin1String("agreement term")
               ? agreementBox(QStringLiteral("Termin"), "dbTermin")
           : name == QLatin1String("payment sum") ? paymentBox(QStringLiteral("Summ"), "DBEdit7")
                                                  : paymentBox(QStringLiteral("Number"), "DBEdit3");
}

} // namespace

class TestTextEntry : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void valueTypedOverTheShownOneIsStored_data();
    void valueTypedOverTheShownOneIsStored();
};

void TestTextEntry::valueTypedOverTheShownOneIsStored_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariant>("before"); // what the box shows; Null: an empty box
    QTest::addColumn<QString>("entry");   // tab, backtab
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    const QVariant noNumber(QMetaType(QMetaType::Int));
    const QVariant noText(QMetaType(QMetaType::QString));
    QTest::newRow("agreement sum by Tab") << "agreement sum" << QVariant(500.0) << "tab"
                                          << "777"
                                          << "777";
    QTest::newRow("agreement sum by Backtab") << "agreement sum" << QVariant(500.0) << "backtab"
                                              << "777"
                                              << "777";
    QTest::newRow("agreement term by Tab") << "agreement term" << QVariant(30) << "tab"
                                           << "45"
                                           << "45";
    QTest::newRow("empty agreement term by Tab") << "agreement term" << noNumber << "tab"
                                                 << "45"
                                                 << "45";
    QTest::newRow("payment sum by Tab") << "payment sum" << QVariant(100.0) << "tab"
                                        << "300"
                                        << "300";
    QTest::newRow("payment sum by Backtab") << "payment sum" << QVariant(100.0) << "backtab"
                                            << "300"
                                            << "300";
    QTest::newRow("payment number by Tab")
        << "payment number" << QVariant(QStringLiteral("1")) << "tab"
        << "22"
        << "22";
    QTest::newRow("empty payment number by Tab") << "payment number" << noText << "tab"
                                                 << "22"
                                                 << "22";
}

// The user enters the box from the keyboard, types a value and saves: the
// database holds the value typed, not the shown one with the typing after it.
void TestTextEntry::valueTypedOverTheShownOneIsStored()
{
    QFETCH(QString, form);
    QFETCH(QVariant, before);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    DetailsFixture d;
    const TextForm f = textForm(form);
    f.seed(d, before);
    DialogScript script;
    f.open(script, [&](TForm&, DbEdit* box) {
        QVERIFY(box && box->isVisible() && !box->isReadOnly());
        if (entry == QLatin1String("backtab"))
            TestSupport::backtabInto(box);
        else
            TestSupport::tabInto(box);
        QCOMPARE(box->selectedText(), box->text());
        TestSupport::typeKeys(box, typed);
        QCOMPARE(box->text(), typed);
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(JournalFixture::text(d.f.value(f.storedSql)), stored);
}

VORN_DB_TEST_MAIN(TestTextEntry)
#include "tst_text_entry.moc"
