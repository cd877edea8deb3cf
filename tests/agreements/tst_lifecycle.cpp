// Every editor of an agreement and of its rows minimised and restored while
// the user types: the form keeps its row and its boxes, and the save writes
// what was typed into the row the form opened or created, nothing else.
#include "DetailsFixture.h"

#include "agreements/EdAgrDoc.h"
#include "agreements/EdAgrObject.h"
#include "agreements/EdAgrPlan.h"
#include "agreements/EdAgrTask.h"
#include "agreements/EdAgrTree.h"
#include "agreements/EdAgrUser.h"
#include "agreements/EdAgrVisit.h"
#include "agreements/FstAgreement.h"
#include "agreements/LstAgrTree.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbMemo.h"

#include <QLabel>
#include <QToolButton>

using namespace AgreementTest;

namespace {

// What a window manager does on "minimise" and on a click on the task bar.
void minimiseAndRestore(QWidget& form)
{
    // processEvents after each change delivers the minimise and restore events before the next
    // step reads the boxes.
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QCoreApplication::processEvents();
}

void typeInto(QWidget* box, const QString& text)
{
    // The focus is set first so that the typed keys reach this box.
    box->setFocus();
    TestSupport::typeText(box, text);
}

// One editor kind: opens its form over the fixture's agreement, types,
// minimises and restores it, checks the boxes, saves. Returns what the boxes
// held after the restore.
using Scenario = std::function<QString(DialogScript&, DetailsFixture&)>;

// One row of the data-driven test. The stored field holds the rows read back by sql, with columns
// joined by "|" as d.rows returns them.
struct Case
{
    Scenario run;
    QString typed; // what the boxes hold after the restore
    QString sql;   // the rows written, read back
    QStringList stored;
};

// The shared path for the row editors. The returned text is read after the restore and before the
// save click, so it shows what survived minimising.
template <class Form>
QString detail(DialogScript& script, const QString& mode, const std::function<void(Form&)>& type,
               const std::function<QString(Form&)>& shown)
{
    QString after;
    showForm<Form>(script, mode, [&](Form& form) {
        type(form);
        minimiseAndRestore(form);
        after = shown(form);
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    });
    return after;
}

// The modal handler is queued before ShowModal, because ShowModal blocks until the wizard closes.
// The wizard works on the row appended to the journal with Cust_TypeUser 1. Its case expects "|"
// for the fixture's agreement and "Нова Особа|30" for the new one.
QString wizard(DialogScript& script, DetailsFixture&)
{
    QString after;
    script->modal([&](QDialog& form) {
        auto& w = static_cast<TFirstAgreement&>(form);
        typeInto(w.edUserCode, QStringLiteral("1112223334"));
        typeInto(w.cbUserName, QStringLiteral("Нова Особа"));
        minimiseAndRestore(w);
        after = w.cbUserName->text();
        retype(w.edTermin, QStringLiteral("30"));
        QTest::mouseClick(w.sbNext, Qt::LeftButton);
        return w.result();
    });
    Dataset& journal = *DM1()->QbAgreement;
    journal.Append();
    journal.FieldByName(QStringLiteral("Cust_TypeUser")).setAsInteger(1);
    FirstAgreement().Hint = QString();
    FirstAgreement().ShowModal();
    return after;
}

// Its case expects an empty Cust_Name on the fixture's agreement and "Нова Особа" only on the row
// the editor created.
QString agreementEditor(DialogScript& script, DetailsFixture&)
{
    QString after;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QStringLiteral("1112223334"), QStringLiteral("Нова Особа"));
        minimiseAndRestore(editor);
        after = editor.cbUserName->text();
        save(editor);
    });
    return after;
}

// "Створити" in the category list of the top level, which has a category.
QString categoryEditor(DialogScript& script, DetailsFixture& d)
{
    // Puts "Стара" on the top level (ID_Primary 0). QbAgrTree is then reopened with idAgrTree 0 so
    // the list shows that level.
    d.f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, 'Стара')"));
    Dataset* level = DM1()->QbAgrTree;
    level->Close();
    level->setParamValue(QStringLiteral("idAgrTree"), 0);
    level->Open();
    QString after;
    // Handlers run in the order the dialogs open. The ToolButton3 click opens the category editor
    // inside this handler, and the second handler serves that editor. Escape then closes the list.
    script->modal([&](QDialog& form) {
        QTest::mouseClick(static_cast<TListAgrTree&>(form).ToolButton3, Qt::LeftButton);
        QTest::keyClick(&form, Qt::Key_Escape);
        return static_cast<TForm&>(form).result();
    });
    script->modal([&](QDialog& form) {
        auto& editor = static_cast<TNewAgrTree&>(form);
        typeInto(editor.DBMemo1, QStringLiteral("Нова"));
        minimiseAndRestore(editor);
        after = editor.DBMemo1->toPlainText();
        QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
        return editor.result();
    });
    // The list is opened in "Edit" mode. The expected rows "Стара" then "Нова" show that the new
    // category was added beside the old one.
    ListAgrTree().Hint = QStringLiteral("Edit");
    ListAgrTree().ShowModal();
    return after;
}

QString document(DialogScript& script, DetailsFixture&)
{
    return detail<TNewAgrDoc>(
        script, QStringLiteral("New"),
        [](TNewAgrDoc& form) {
            form.cbTypeBlank->setEditText(QStringLiteral("Акт погодження меж"));
            choose(form.cbTypeDoc, QStringLiteral("видача"));
            choose(form.cbReg_People, QStringLiteral("Дем'яненко"));
        },
        [](TNewAgrDoc& form) { return form.cbTypeBlank->currentText(); });
}

QString visit(DialogScript& script, DetailsFixture&)
{
    return detail<TNewAgrVisit>(
        script, QStringLiteral("New"),
        [](TNewAgrVisit& form) {
            // The date is only used once its check box is ticked.
            form.pDateInput->check->setChecked(true);
            form.pDateInput->picker->setDate(QDate(2024, 4, 2));
            form.cbTypeVisit->setEditText(QStringLiteral("Консультація щодо меж"));
            choose(form.cbReg_People, QStringLiteral("Дем'яненко"));
        },
        [](TNewAgrVisit& form) { return form.cbTypeVisit->currentText(); });
}

QString plot(DialogScript& script, DetailsFixture& d)
{
    // An existing plot is inserted first, and a new row is appended before the form opens. The
    // expected rows show the old plot unchanged and the typed one added after it.
    d.f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address) VALUES (?, "
                                "?, ?)"),
                 {d.agreement, QStringLiteral("3222486200:03:001:0001"),
                  QStringLiteral("с. Гатне, ділянка 1")});
    DM1()->TbAgrObject->Refresh();
    DM1()->TbAgrObject->Append();
    return detail<TNewAgrObject>(
        script, QStringLiteral("New"),
        [](TNewAgrObject& form) {
            retype(form.dbIKN, QStringLiteral("3222486200:03:001:0002"));
            retype(form.cbAddress->lineEdit(), QStringLiteral("с. Гатне, ділянка 2"));
        },
        [](TNewAgrObject& form) {
            return form.dbIKN->text() + u'|' + form.cbAddress->currentText();
        });
}

QString holder(DialogScript& script, DetailsFixture& d)
{
    d.f.db->exec(QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, "
                                "ID_TypeRight) VALUES (1, '1', 'Приватна', 0, 2)"));
    DM2()->TbTypeOwner->Refresh();
    return detail<TNewAgrUser>(
        script, QStringLiteral("New"),
        [](TNewAgrUser& form) {
            choose(form.dbTypeOwner, QStringLiteral("1 Приватна"));
            retype(form.edUserCode, QStringLiteral("1112223334"));
            retype(form.cbUserName, QStringLiteral("Нова Особа"));
        },
        [](TNewAgrUser& form) { return form.edUserCode->text() + u'|' + form.cbUserName->text(); });
}

QString plan(DialogScript& script, DetailsFixture&)
{
    return detail<TNewAgrPlan>(
        script, QStringLiteral("New"),
        [](TNewAgrPlan& form) {
            typeInto(form.dbNamePlan, QStringLiteral("Польові роботи"));
            // This box is reached by its object name, since the form has no member for it.
            retype(form.findChild<DbEdit*>(QStringLiteral("dbNumber")), QStringLiteral("1"));
        },
        [](TNewAgrPlan& form) { return form.dbNamePlan->toPlainText(); });
}

QString task(DialogScript& script, DetailsFixture& d)
{
    d.f.db->exec(QStringLiteral("INSERT INTO TypeTask (ID_TypeTask, Name) VALUES (1, 'Зйомка')"));
    DM2()->TbTypeTask->Refresh();
    DM1()->TbAgrTask->Append();
    return detail<TNewAgrTask>(
        script, QStringLiteral("New"),
        [](TNewAgrTask& form) {
            choose(form.cbTypeTask, QStringLiteral("Зйомка"));
            choose(form.cbPeople, QStringLiteral("Дем'яненко"));
            retype(form.DBEdit1, QStringLiteral("150"));
            form.pDateFirst->check->setChecked(true);
            form.pDateFirst->picker->setDate(QDate(2024, 6, 3));
        },
        [](TNewAgrTask& form) {
            return form.DBEdit1->text() + u'|' +
                   form.pDateFirst->picker->date().toString(Qt::ISODate);
        });
}

const QHash<QString, Case>& cases()
{
    static const QHash<QString, Case> all{
        {QStringLiteral("wizard"),
         {wizard,
          QStringLiteral("Нова Особа"),
          QStringLiteral("SELECT Cust_Name, Termin FROM Agreement ORDER BY ID_Agreement"),
          {QStringLiteral("|"), QStringLiteral("Нова Особа|30")}}},
        {QStringLiteral("agreement editor"),
         {agreementEditor,
          QStringLiteral("Нова Особа"),
          QStringLiteral("SELECT Cust_Name FROM Agreement ORDER BY ID_Agreement"),
          {QStringLiteral(""), QStringLiteral("Нова Особа")}}},
        {QStringLiteral("category editor"),
         {categoryEditor,
          QStringLiteral("Нова"),
          QStringLiteral("SELECT Name FROM AgrTree ORDER BY ID_AgrTree"),
          {QStringLiteral("Стара"), QStringLiteral("Нова")}}},
        {QStringLiteral("document"),
         {document,
          QStringLiteral("Акт погодження меж"),
          QStringLiteral("SELECT T.Name FROM AgrDoc D, TypeBlank T WHERE T.ID_TypeBlank = "
                         "D.ID_TypeBlank"),
          {QStringLiteral("Акт погодження меж")}}},
        {QStringLiteral("visit"),
         {visit,
          QStringLiteral("Консультація щодо меж"),
          QStringLiteral("SELECT T.Name FROM AgrVisit V, TypeVisit T WHERE T.ID_TypeVisit = "
                         "V.ID_TypeVisit"),
          {QStringLiteral("Консультація щодо меж")}}},
        {QStringLiteral("plot"),
         {plot,
          QStringLiteral("3222486200:03:001:0002|с. Гатне, ділянка 2"),
          QStringLiteral("SELECT IKN, Address FROM AgrObject ORDER BY ID_AgrObject"),
          {QStringLiteral("3222486200:03:001:0001|с. Гатне, ділянка 1"),
           QStringLiteral("3222486200:03:001:0002|с. Гатне, ділянка 2")}}},
        {QStringLiteral("right holder"),
         {holder,
          QStringLiteral("1112223334|Нова Особа"),
          QStringLiteral("SELECT P.Taxcode, P.Family FROM AgrUser U, People P WHERE "
                         "P.ID_People = U.ID_People"),
          {QStringLiteral("1112223334|Нова Особа")}}},
        {QStringLiteral("plan"),
         {plan,
          QStringLiteral("Польові роботи"),
          QStringLiteral("SELECT Number, NamePlan FROM AgrPlan"),
          {QStringLiteral("1|Польові роботи")}}},
        {QStringLiteral("task"),
         {task,
          QStringLiteral("150|2024-06-03"),
          QStringLiteral("SELECT Summ, NameTypeTask FROM AgrTask"),
          {QStringLiteral("150|Зйомка")}}},
    };
    return all;
}

} // namespace

class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    void cleanupTestCase() { JournalTemplate::drop(); }
    // Runs after each data row, so every kind starts with newly built forms.
    void cleanup() { FormRegistry::destroyAll(); }

    void minimisedEditorKeepsItsRowAndBoxes_data();
    void minimisedEditorKeepsItsRowAndBoxes();
    void captionsKeepOneAlphabet();
};

void TestLifecycle::minimisedEditorKeepsItsRowAndBoxes_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"wizard", "agreement editor", "category editor", "document", "visit",
                             "plot", "right holder", "plan", "task"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Typed, minimised, restored, saved: the boxes keep what was typed, the save
// writes it once into a new row, and the agreement the journal stood on keeps
// its columns.
void TestLifecycle::minimisedEditorKeepsItsRowAndBoxes()
{
    QFETCH(QString, kind);
    const Case& c = cases().value(kind);
    DetailsFixture d;
    DialogScript script;
    const QString after = c.run(script, d);
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(after, c.typed);
    QCOMPARE(d.rows(c.sql), c.stored);
    // The fixture's agreement must keep an empty Cust_Name, the office's firm and Score_Num
    // "7/24". This shows that no editor wrote into the row the journal stood on.
    QCOMPARE(d.rows(QStringLiteral("SELECT Cust_Name, Reg_Firm, Score_Num FROM Agreement WHERE "
                                   "ID_Agreement = ?"),
                    {d.agreement}),
             QStringList{QStringLiteral("|%1|7/24").arg(d.office.firm)});
    // Only the right-holder case saves an AgrUser row for the fixture's agreement.
    QCOMPARE(d.f.count(QStringLiteral("AgrUser WHERE ID_Agreement = ?"), {d.agreement}),
             kind == QLatin1String("right holder") ? 1 : 0);
}

namespace {

// Words of the captions that mix Latin and Cyrillic letters ("Cума" with a
// Latin C): each is listed with its caption.
QStringList mixedWords(const QWidget& form)
{
    // The loop runs to i == size so that the last word is judged at the end. Any non-letter closes
    // a word. For "Cума грн", the space after "Cума" finds both scripts and appends the caption. A
    // caption is appended once per mixed word.
    QStringList found;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        const QString text = label->text();
        bool latin = false, cyrillic = false;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text.at(i).isLetter()) {
                latin = latin || text.at(i).script() == QChar::Script_Latin;
                cyrillic = cyrillic || text.at(i).script() == QChar::Script_Cyrillic;
                continue;
            }
            if (latin && cyrillic)
                found.append(text);
            latin = cyrillic = false;
        }
    }
    return found;
}

} // namespace

// The captions of every editor of an agreement's rows are written in one
// alphabet, word by word; the sums read "Сума" with a Cyrillic С.
void TestLifecycle::captionsKeepOneAlphabet()
{
    DetailsFixture d;
    // The forms are built through the registry and only inspected; none of them is shown.
    const QList<QWidget*> forms{
        &FormRegistry::get<TNewAgrObject>(), &FormRegistry::get<TNewAgrPlan>(),
        &FormRegistry::get<TNewAgrUser>(),   &FormRegistry::get<TNewAgrTask>(),
        &FormRegistry::get<TNewAgrVisit>(),  &FormRegistry::get<TNewAgrDoc>()};
    QStringList mixed, sums;
    for (const QWidget* form : forms) {
        mixed += mixedWords(*form);
        for (const QLabel* label : form->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("ума")))
                sums.append(label->text());
    }
    QCOMPARE(mixed, QStringList());
    QVERIFY(sums.contains(QStringLiteral("Сума")));
    QVERIFY(sums.contains(QStringLiteral("Сума етапу робіт, грн")));
}

VORN_DB_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
