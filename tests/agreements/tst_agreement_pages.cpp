// The agreement editor among the other forms: opened from the main window,
// its pickers, the pages of the agreement's rows and payments, its prints and
// the estimate command frame, on every engine.
#include "AgreementFixture.h"
#include "shell/MainWindowFixture.h"

#include "support/TestDatabase.h"

#include <QAction>
#include <QMenu>

using namespace AgreementTest;

namespace {

// What the editor showed when the main window opened it.
struct Opened
{
    QString mode;
    QString caption;
    int key = 0;
};

std::function<int(QDialog&)> noteAndCancel(Opened& opened)
{
    return [&opened](QDialog& form) {
        auto& editor = static_cast<TNewAgreement&>(form);
        opened.mode = editor.Hint;
        opened.caption = editor.windowTitle();
        opened.key = DM1()->QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
        return editor.result();
    };
}

void doubleClickGrid(DbGrid* grid)
{
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
}

} // namespace

class TestAgreementPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void mainWindowOpensTheEditor();
};

// "Створити", "Змінити" and a double click in the journal open the editor in
// its two modes; without the agreement right the double click does nothing.
void TestAgreementPages::mainWindowOpensTheEditor()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    Window w(f);
    w.allFirms();
    DialogScript script;
    Opened created, clicked;
    script->modal(noteAndCancel(created)).modal(noteAndCancel(clicked));
    w->command(QStringLiteral("mScoreNew"))->trigger();
    doubleClickGrid(w->DBGridAgreement); // an empty list: a new agreement
    QVERIFY(script->finished());
    QCOMPARE(created.mode, QStringLiteral("New"));
    QCOMPARE(created.caption,
             QStringLiteral("Створення нового рахунку та угоди на виконання послуг"));
    QCOMPARE(clicked.mode, QStringLiteral("New"));
    QCOMPARE(f.count(QStringLiteral("Agreement")), 0);
    QVERIFY(w.list().IsEmpty());

    const int id =
        f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num) VALUES (?, ?)"),
                 {office.firm, QStringLiteral("3/24")}, QStringLiteral("ID_Agreement"));
    w->RefreshAgreements(0);
    Opened changed, doubleClicked, fromPopup;
    script->modal(noteAndCancel(changed))
        .modal(noteAndCancel(doubleClicked))
        .modal(noteAndCancel(fromPopup));
    w->command(QStringLiteral("mScoreEdit"))->trigger();
    doubleClickGrid(w->DBGridAgreement);
    w->command(QStringLiteral("nScoreEdit"))->trigger();
    QVERIFY(script->finished());
    for (const Opened* opened : {&changed, &doubleClicked, &fromPopup}) {
        QCOMPARE(opened->mode, QStringLiteral("Edit"));
        QCOMPARE(opened->key, id);
    }
    QCOMPARE(changed.caption,
             QStringLiteral("Зміна існуючого рахунку та угоди на виконання послуг"));
    QCOMPARE(w->mScore->title(), QStringLiteral("Рахунки та угоди"));
    QCOMPARE(w->PopupAgreement->actions().size(), 2);
    w.stop();

    f.keepRights({60, 73, 173});
    Window limited(f);
    QVERIFY(!limited->command(QStringLiteral("mScoreNew"))->isEnabled());
    doubleClickGrid(limited->DBGridAgreement);
    QVERIFY(script->finished());
}

VORN_DB_TEST_MAIN(TestAgreementPages)
#include "tst_agreement_pages.moc"
