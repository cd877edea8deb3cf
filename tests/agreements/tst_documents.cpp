// The document editor driven offscreen: a new document for a firm customer
// with a new kind, a new person on the customer's side and an executor's
// employee with an apostrophe; the labels that follow the direction; the
// empty kind refused; a missing attached file reported, on every engine.
#include "DetailsFixture.h"

#include "agreements/EdAgrDoc.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/WallClock.h"
#include "platform/ui/DbMemo.h"

#include "support/TestDatabase.h"

#include <QLabel>

using namespace AgreementTest;

// QtTest runs these slots in declaration order, and each test builds its own DetailsFixture, so no
// rows carry over from one test to the next.
class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, after the last test slot, so JournalTemplate::drop() happens only when no test is
    // left to use it.
    void cleanupTestCase() { JournalTemplate::drop(); }

    void newDocumentWritesKindPersonAndStaffLink();
    void typedSurnamesAreTakenLiterally();
    void emptyKindIsRefused();
    void missingAttachedFileIsReported();
};

void TestDocuments::newDocumentWritesKindPersonAndStaffLink()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    const int customer = f.addFirm(QStringLiteral("ТОВ \"Нива\""));
    // The agreement's customer becomes the firm just added, and the test later expects the new
    // person to be linked to this firm in Working; the update comes before journalOn so the
    // journal opens on it.
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_TypeUser = 3, Cust_Firm = ? WHERE "
                              "ID_Agreement = ?"),
               {customer, d.agreement});
    DetailsFixture::journalOn(d.agreement);
    // The firm was inserted through plain SQL, so QbFirm is refreshed before the form opens and
    // can see it.
    DM1()->QbFirm->Refresh();
    DialogScript script;
    QString caption, receivedLabels, issuedLabels;
    showForm<TNewAgrDoc>(script, QStringLiteral("New"), [&](TNewAgrDoc& form) {
        caption = form.windowTitle();
        // Read before any direction is chosen, so these are the labels of a received document,
        // matching the caption checked below.
        receivedLabels = form.lbCust_People->text() + u'/' + form.lbReg_People->text();
        form.cbTypeBlank->setEditText(QStringLiteral("Акт погодження меж"));
        // Choosing "видача" swaps the two labels, as checked against issuedLabels; the row then
        // stores ID_TypeDoc 1.
        choose(form.cbTypeDoc, QStringLiteral("видача"));
        issuedLabels = form.lbCust_People->text() + u'/' + form.lbReg_People->text();
        // Typed rather than chosen, so no existing person matches and saving must add a People row
        // with the apostrophe kept.
        form.cbCust_People->setEditText(QStringLiteral("Д'яченко Олег"));
        choose(form.cbReg_People, QStringLiteral("Дем'яненко"));
        // SpeedButton1 saves; script->finished() below fails if a dialog the script did not expect
        // was left open.
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(caption, QStringLiteral("Створення прийнятого документу"));
    QCOMPARE(receivedLabels, QStringLiteral("Передав документ/Прийняв документ"));
    QCOMPARE(issuedLabels, QStringLiteral("Прийняв документ/Передав документ"));
    // Family holds the whole typed text, surname and first name together.
    const QString person = d.text(QStringLiteral("SELECT ID_People FROM People WHERE Family = ?"),
                                  {QStringLiteral("Д'яченко Олег")});
    QVERIFY(!person.isEmpty());
    QCOMPARE(f.count(QStringLiteral("People WHERE Family2 IS NOT NULL AND Family3 IS NOT NULL AND "
                                    "ID_People = ?"),
                     {person.toInt()}),
             1);
    QCOMPARE(f.count(QStringLiteral("Working WHERE ID_Firm = ? AND ID_People = ?"),
                     {customer, person.toInt()}),
             1);
    // d.rows joins each row's columns with "|"; Reg_People is expected to be the office accountant
    // picked as "Дем'яненко".
    QCOMPARE(d.rows(QStringLiteral("SELECT D.NOTE, D.ID_TypeDoc, D.Cust_People, D.Reg_People, "
                                   "T.Name FROM AgrDoc D, TypeBlank T WHERE T.ID_TypeBlank = "
                                   "D.ID_TypeBlank")),
             QStringList{QStringLiteral("Акт погодження меж|1|%1|%2|Акт погодження меж")
                             .arg(person)
                             .arg(d.office.accountant)});
    Dataset& documents = *DM1()->TbAgrDoc;
    QCOMPARE(documents.RecordCount(), 1);
    QVERIFY(!documents.FieldByName(QStringLiteral("ID_AgrDoc")).IsNull());
    // Its date is today's, without a time of day, and shows so.
    QCOMPARE(documents.FieldByName(QStringLiteral("DateTake")).AsDateTime(), WallClock::today());
    QCOMPARE(documents.FieldByName(QStringLiteral("DateTake")).DisplayText(),
             DelphiFormat::dateToStr(WallClock::today().date()));
    // Reading the stored value straight from the table shows midnight, so no time was written as
    // well as none displayed.
    QCOMPARE(f.value(QStringLiteral("SELECT DateTake FROM AgrDoc")).toDateTime().time(),
             QTime(0, 0));
}

// A surname with a "%" matches no one else: a person of that surname is
// added; an existing surname typed in other letter case is linked.
void TestDocuments::typedSurnamesAreTakenLiterally()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    // Counted before both runs: after two saves only one person is new, because the second save
    // links an existing one.
    const int people = f.count(QStringLiteral("People"));
    DialogScript script;
    // As a LIKE pattern, "Кова%" would match "Коваль", so the saved row proves the surname is
    // compared literally.
    for (const char* typed : {"Кова%", "КОВАЛЬ"})
        showForm<TNewAgrDoc>(script, QStringLiteral("New"), [&](TNewAgrDoc& form) {
            form.cbTypeBlank->setEditText(QStringLiteral("Заява"));
            form.cbCust_People->setEditText(QString::fromUtf8(typed));
            QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        });
    QVERIFY(script->finished());
    QCOMPARE(f.count(QStringLiteral("People")), people + 1);
    QCOMPARE(d.rows(QStringLiteral("SELECT P.Family FROM AgrDoc D, People P WHERE P.ID_People = "
                                   "D.Cust_People ORDER BY D.ID_AgrDoc")),
             (QStringList{QStringLiteral("Кова%"), QStringLiteral("Коваль")}));
    // Both saves typed the same kind "Заява", and only one TypeBlank row remains.
    QCOMPARE(f.count(QStringLiteral("TypeBlank")), 1);
}

void TestDocuments::emptyKindIsRefused()
{
    DetailsFixture d;
    DialogScript script;
    showForm<TNewAgrDoc>(script, QStringLiteral("New"), [&](TNewAgrDoc& form) {
        // The answer is queued before the click, because the refusal message box opens modally
        // during the click.
        script->answer(mrOk);
        // A kind made only of spaces counts as empty.
        form.cbTypeBlank->setEditText(QStringLiteral("   "));
        form.cbCust_People->setEditText(QStringLiteral("Новий"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        // The refused form stays open and is then closed without saving.
        QVERIFY(form.isVisible());
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script),
             QStringList{QStringLiteral(
                 "Перед тим, як зберегти необхідно заповнити поле \"Вид документу\" !")});
    // Nothing is written, not even the person typed into the customer box.
    for (const char* table : {"AgrDoc", "TypeBlank", "People WHERE Family = 'Новий'"})
        QCOMPARE(d.f.count(QString::fromUtf8(table)), 0);
    // Browse state means the pending insert was cancelled when the form closed.
    QCOMPARE(DM1()->TbAgrDoc->State(), DatasetState::Browse);
}

// "Перегляд документу" of a file that is not there says so; nothing is run.
void TestDocuments::missingAttachedFileIsReported()
{
    DetailsFixture d;
    DialogScript script;
    showForm<TNewAgrDoc>(script, QStringLiteral("New"), [&](TNewAgrDoc& form) {
        // Queued before the click for the message that names the missing file.
        script->answer(mrOk);
        // The path is set straight on the record's field, not through the form's controls.
        DM1()
            ->TbAgrDoc->FieldByName(QStringLiteral("AttachDoc"))
            .setAsString(QStringLiteral("/no/such/folder/план.pdf"));
        QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script).size(), 1);
    QVERIFY(messages(script).first().contains(QStringLiteral("план.pdf")));
    // The form closed without saving, so no AgrDoc row exists.
    QCOMPARE(d.f.count(QStringLiteral("AgrDoc")), 0);
}

VORN_DB_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
