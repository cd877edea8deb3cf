/*
 * Tests the form and dialog layer by letting a DialogScript stand in for the user. Most tests
 * queue answers on a script, call the code that would open message boxes, input boxes or modal
 * forms, and then check what was returned and what the script recorded as shown. Small forms
 * defined here give the tests hooks: a name editor whose OK button writes Hint, a form that counts
 * its openings and closings, a form that may edit a dataset and may fail on closing, and a widget
 * that throws from an event. A modal() handler runs while its form's ShowModal is running, so
 * nested handlers can drive a form opened from inside another form's modal loop. The registry
 * tests end with destroyAll so later tests find no global form left over.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/text/AppError.h"
#include "platform/ui/TForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>

namespace {

// A small edit form: OK writes the answer into Hint, as the journal's forms do.
class NameForm : public TForm
{
public:
    // The constructor counts itself in the shared static so the registry tests can tell a reused
    // instance from a new one. OK's handler writes Hint before it sets the modal result, so Hint
    // changes only when OK is clicked.
    NameForm()
    {
        setObjectName(QStringLiteral("NameForm"));
        edit = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            Hint = QStringLiteral("Ok");
            setModalResult(mrOk);
        });
        ++created;
    }
    // Counted so a test can see destroyAll delete exactly one instance.
    ~NameForm() override { ++destroyed; }

    QLineEdit* edit;
    QPushButton* ok;
    // These counters are shared by every NameForm and are never reset, so tests compare against
    // values read at their own start rather than absolute numbers.
    static inline int created = 0;
    static inline int destroyed = 0;
};

// Counts its openings and closings, and clears its box on each opening as an
// editor puts its row's values into its boxes.
class CountingForm : public TForm
{
public:
    CountingForm() { edit = new QLineEdit(this); }
    QLineEdit* edit;
    int shows = 0;
    int closes = 0;

protected:
    // Each opening clears the box, so the minimising test can tell a restore that is treated as a
    // fresh opening: the typed text would be lost.
    void FormShow() override
    {
        ++shows;
        edit->clear();
    }
    void FormClose() override { ++closes; }
};

// A form that edits a record of its dataset, or none (a list); its closing
// may fail with an error.
class RecordForm : public TForm
{
public:
    // With edits true, the form owns a dataset parented to itself and reports it from
    // editedDataset. With false it reports null and stands for a list. The commit-in-doubt test
    // uses this to choose whether the newer form is expected to close.
    explicit RecordForm(bool edits)
        : m_rows(edits ? new Dataset(ComponentKind::AdoQuery, this) : nullptr)
    {}
    std::optional<DbError> failingClose;

protected:
    Dataset* editedDataset() const override { return m_rows; }
    // Throws a copy of the stored error when one is set, so a test can make the closing itself
    // fail.
    void FormClose() override
    {
        if (failingClose)
            throw *failingClose;
    }

private:
    Dataset* m_rows;
};

// Throws from an event handler, as a failed conversion in a form would.
class ThrowingWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Only QEvent::User throws; every other event goes to QWidget as usual.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw ConversionError(QStringLiteral("'x' не верный формат числового значения"));
        return QWidget::event(e);
    }
};

} // namespace

// Needed so QTest::addColumn and QFETCH can carry a DbError::Cause in data rows.
Q_DECLARE_METATYPE(DbError::Cause)

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void scriptAnswersInOrderAndRecords();
    void scriptFailsWhenItRunsOut();
    void scriptFailsOnAnotherKindOfDialog();
    void modalFormIsDrivenAsAUserWould();
    void modalFormCancelledByClosing();
    void globalFormIsCreatedOnceAndDestroyedWithTheApplication();
    void registeredFormIsReachedByItsClassName();
    void escapedExceptionIsShownAndProgramGoesOn();
    void guardedRunReportsFailure();
    void formsFitTheScreen_data();
    void formsFitTheScreen();
    void minimisingIsNeitherCloseNorOpening_data();
    void minimisingIsNeitherCloseNorOpening();
    void commitInDoubtClosesTheFormWhoseCommandRan_data();
    void commitInDoubtClosesTheFormWhoseCommandRan();
};

// Each dialog call takes the next queued answer in order. confirm gets mrYes and returns true.
// messageDlg gets mrNo. showMessage is acknowledged. inputQuery gets the scripted text, returns
// true and overwrites "old". inputBox is cancelled and returns its default "def". openFileName
// returns the scripted path. beep is counted but takes no answer.
void TestUi::scriptAnswersInOrderAndRecords()
{
    DialogScript script;
    script->answer(mrYes)
        .answer(mrNo)
        .acknowledge()
        .input(QStringLiteral("Ґанна"))
        .cancelInput()
        .openFile(QStringLiteral("/tmp/a.xls"));
    Dialogs& d = Dialogs::current();
    QVERIFY(d.confirm(QStringLiteral("Ви впевнені, що бажаєте видалити запис?")));
    QCOMPARE(d.messageDlg(QStringLiteral("Друге"), MsgType::Warning, mbYesNoCancel), int(mrNo));
    d.showMessage(QStringLiteral("Готово"));
    QString value = QStringLiteral("old");
    QVERIFY(d.inputQuery(QStringLiteral("Пошук"), QStringLiteral("Прізвище"), value));
    QCOMPARE(value, QStringLiteral("Ґанна"));
    QCOMPARE(d.inputBox(QStringLiteral("Пошук"), QStringLiteral("Прізвище"), QStringLiteral("def")),
             QStringLiteral("def"));
    QCOMPARE(d.openFileName(QStringLiteral("Open"), QString(), QString()),
             QStringLiteral("/tmp/a.xls"));
    d.beep();
    QVERIFY(script->finished());
    QCOMPARE(script->beeps(), 1);
    // Only the first three recorded texts are compared: those from confirm, messageDlg and
    // showMessage.
    QCOMPARE(script->shownTexts().mid(0, 3),
             (QStringList{QStringLiteral("Ви впевнені, що бажаєте видалити запис?"),
                          QStringLiteral("Друге"), QStringLiteral("Готово")}));
    // confirm takes no MsgType argument, yet it is expected to be recorded as Confirmation.
    QCOMPARE(script->shown().at(0).type, MsgType::Confirmation);
    QCOMPARE(script->shown().at(1).type, MsgType::Warning);
}

// The single mrOk is used by the first error. The second error finds the script empty: the test
// expects the handler to receive a text naming both the cause and the dialog's text, and the call
// to throw std::runtime_error.
void TestUi::scriptFailsWhenItRunsOut()
{
    DialogScript script;
    QString problem;
    script->onUnexpected = [&](const QString& text) { problem = text; };
    script->answer(mrOk);
    Dialogs::current().error(QStringLiteral("first"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             Dialogs::current().error(QStringLiteral("second")));
    QVERIFY(problem.contains(QStringLiteral("ran out")));
    QVERIFY(problem.contains(QStringLiteral("second")));
}

// A queued acknowledge expects showMessage, so a confirm call is a mismatch. The handler's text is
// expected to name the kind of dialog that was expected.
void TestUi::scriptFailsOnAnotherKindOfDialog()
{
    DialogScript script;
    QString problem;
    script->onUnexpected = [&](const QString& text) { problem = text; };
    script->acknowledge();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             Dialogs::current().confirm(QStringLiteral("Delete?")));
    QVERIFY(problem.contains(QStringLiteral("expected showMessage")));
}

// The handler acts as the user while ShowModal runs. It reads Hint as it was set before opening,
// checks that the form is visible, types into the edit and clicks OK. ShowModal then returns the
// mrOk set by OK's handler, not the handler's 0, and the form is hidden afterwards.
void TestUi::modalFormIsDrivenAsAUserWould()
{
    DialogScript script;
    NameForm form;
    form.Hint = QStringLiteral("New");
    QString modeSeen;
    bool visibleWhileDriven = false;
    script->modal([&](QDialog& shown) {
        // The handler is given the form being shown, which here is a NameForm.
        auto& f = static_cast<NameForm&>(shown);
        modeSeen = f.Hint;
        visibleWhileDriven = f.isVisible();
        TestSupport::typeText(f.edit, QStringLiteral("Їжак"));
        QTest::mouseClick(f.ok, Qt::LeftButton);
        return 0;
    });
    QCOMPARE(form.ShowModal(), int(mrOk));
    QCOMPARE(modeSeen, QStringLiteral("New"));
    QVERIFY(visibleWhileDriven);
    QCOMPARE(form.Hint, QStringLiteral("Ok"));
    QCOMPARE(form.edit->text(), QStringLiteral("Їжак"));
    QVERIFY(!form.isVisible());
}

// reject stands for closing the form. ShowModal returns QDialog::Rejected, and Hint keeps "Edit"
// because only OK's handler writes it.
void TestUi::modalFormCancelledByClosing()
{
    DialogScript script;
    NameForm form;
    form.Hint = QStringLiteral("Edit");
    script->modal([](QDialog& shown) {
        shown.reject();
        return 0;
    });
    QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
    QCOMPARE(form.Hint, QStringLiteral("Edit"));
}

// get<T> creates an instance on the first call and returns the same one afterwards. destroyAll
// deletes it, and the next get creates a second one. The last destroyAll leaves no NameForm for
// later tests.
void TestUi::globalFormIsCreatedOnceAndDestroyedWithTheApplication()
{
    const int before = NameForm::created;
    NameForm& a = FormRegistry::get<NameForm>();
    NameForm& b = FormRegistry::get<NameForm>();
    QCOMPARE(&a, &b);
    QCOMPARE(NameForm::created, before + 1);
    QVERIFY(FormRegistry::exists<NameForm>());
    const int destroyed = NameForm::destroyed;
    FormRegistry::destroyAll();
    QCOMPARE(NameForm::destroyed, destroyed + 1);
    QVERIFY(!FormRegistry::exists<NameForm>());
    FormRegistry::get<NameForm>(); // a new one on the next use
    QCOMPARE(NameForm::created, before + 2);
    FormRegistry::destroyAll();
}

// Before registration, the name is unknown and byName gives null. The lowercase query shows that
// name lookup ignores case. byName is expected to return the same instance that get<NameForm>
// gives.
void TestUi::registeredFormIsReachedByItsClassName()
{
    QVERIFY(!FormRegistry::hasName(QStringLiteral("TNameForm")));
    QCOMPARE(FormRegistry::byName(QStringLiteral("TNameForm")), nullptr);
    FormRegistry::registerName<NameForm>(QStringLiteral("TNameForm"));
    QVERIFY(FormRegistry::hasName(QStringLiteral("tnameform")));
    TForm* byName = FormRegistry::byName(QStringLiteral("TNameForm"));
    QCOMPARE(byName, static_cast<TForm*>(&FormRegistry::get<NameForm>()));
    FormRegistry::destroyAll();
    const int created = NameForm::created;
    // After destroyAll, lookup by name creates a new instance instead of returning a dangling one.
    QVERIFY(FormRegistry::byName(QStringLiteral("TNameForm")));
    QCOMPARE(NameForm::created, created + 1); // a new one after the old was destroyed
    FormRegistry::destroyAll();
}

// The exception thrown while sendEvent delivers the event must not leave the call. The test
// expects it to be shown once as an Error message carrying the exception's text, using up the
// scripted mrOk. sendEvent returns false and the window stays visible.
void TestUi::escapedExceptionIsShownAndProgramGoesOn()
{
    DialogScript script;
    script->answer(mrOk);
    QWidget window;
    auto* child = new ThrowingWidget(&window);
    window.show();
    QEvent event(QEvent::User);
    QVERIFY(!QApplication::sendEvent(child, &event));
    QVERIFY(script->finished());
    QCOMPARE(script->shown().size(), 1);
    QCOMPARE(script->shown().at(0).type, MsgType::Error);
    QCOMPARE(script->shown().at(0).text, QStringLiteral("'x' не верный формат числового значения"));
    QVERIFY(window.isVisible());
}

// guarded returns true when the lambda finishes and false when it throws. The thrown AppError's
// text is expected to be the only message shown.
void TestUi::guardedRunReportsFailure()
{
    DialogScript script;
    script->answer(mrOk);
    QVERIFY(Application::guarded([] {}));
    QVERIFY(!Application::guarded([] { throw AppError(QStringLiteral("Не можливо")); }));
    QCOMPARE(script->shownTexts(), QStringList{QStringLiteral("Не можливо")});
}

// extra is added to the free area's size, so negative values make the form smaller. For example,
// (-300, 200) is 300 narrower and 200 taller than the free area.
void TestUi::formsFitTheScreen_data()
{
    QTest::addColumn<QSize>("extra");   // laid out larger than the free area by
    QTest::addColumn<QPoint>("offset"); // placed that far off the free area's corner
    QTest::newRow("fits already") << QSize(-300, -300) << QPoint(10, 10);
    QTest::newRow("taller than the screen") << QSize(-300, 200) << QPoint(0, 0);
    QTest::newRow("larger both ways, off the screen") << QSize(250, 250) << QPoint(400, 300);
    QTest::newRow("above and left of the screen") << QSize(-300, -300) << QPoint(-200, -150);
}

// A form is shown with its frame inside the free area of the screen: a larger
// one is made smaller, one placed off the screen is moved back, so the
// buttons at its bottom stay reachable.
void TestUi::formsFitTheScreen()
{
    QFETCH(QSize, extra);
    QFETCH(QPoint, offset);
    NameForm form;
    // availableGeometry is the screen area left once reserved areas such as panels are excluded.
    const QRect free = form.screen()->availableGeometry();
    form.resize(free.size() + extra);
    form.move(free.topLeft() + offset);
    const QSize before = form.size();
    form.show();
    // frameGeometry includes the window frame, so the whole window must fit, not only its client
    // area.
    const QRect outer = form.frameGeometry();
    QVERIFY2(free.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(outer.x())
                                                  .arg(outer.y())
                                                  .arg(outer.width())
                                                  .arg(outer.height())));
    // The OK button's bottom-right corner is mapped to screen coordinates, so the test checks that
    // the button can still be reached.
    QVERIFY(free.contains(form.ok->mapToGlobal(form.ok->rect().bottomRight())));
    // Only a form that was smaller both ways must keep its size. Larger ones may be shrunk, and
    // one placed off screen may only be moved.
    if (extra.width() < 0 && extra.height() < 0)
        QCOMPARE(form.size(), before);
    form.hide();
}

void TestUi::minimisingIsNeitherCloseNorOpening_data()
{
    // Each row names how the opening is ended once the minimise and restore steps are done.
    QTest::addColumn<QString>("close"); // how the opening ends
    QTest::newRow("command") << QStringLiteral("command");
    QTest::newRow("close box") << QStringLiteral("close box");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("hidden by the program") << QStringLiteral("hide");
}

// Minimised and restored twice, the form keeps what was typed and runs
// FormShow and FormClose once each; the next opening runs FormShow again.
void TestUi::minimisingIsNeitherCloseNorOpening()
{
    // The handler types, then minimises and restores twice. processEvents after each step lets the
    // change take effect before the next one. It then ends the opening in the row's way.
    QFETCH(QString, close);
    DialogScript script;
    CountingForm form;
    QString typedAfterRestore;
    script->modal([&](QDialog&) {
        TestSupport::typeText(form.edit, QStringLiteral("Нова"));
        for (int i = 0; i < 2; ++i) {
            form.showMinimized();
            QCoreApplication::processEvents();
            form.showNormal();
            QCoreApplication::processEvents();
        }
        typedAfterRestore = form.edit->text();
        // If FormShow ran again or FormClose ran during the restores, the handler returns early
        // without closing the form, and the counts checked afterwards show the failure.
        if (form.shows != 1 || form.closes != 0)
            return int(mrAbort);
        if (close == QLatin1String("command"))
            form.setModalResult(mrOk);
        else if (close == QLatin1String("close box"))
            form.close();
        else if (close == QLatin1String("Esc"))
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.hide();
        return int(mrCancel);
    });
    form.ShowModal();
    QCOMPARE(typedAfterRestore, QStringLiteral("Нова"));
    QCOMPARE(form.shows, 1);
    QCOMPARE(form.closes, 1);
    QVERIFY(!form.isOpen());
    // The second opening is ended by the handler alone, returning the form's current result.
    // FormShow and FormClose are each expected to run once more, and FormShow's clear empties the
    // box.
    script->modal([](QDialog& shown) { return shown.result(); });
    form.ShowModal();
    QCOMPARE(form.shows, 2);
    QCOMPARE(form.closes, 2);
    QVERIFY(form.edit->text().isEmpty());
}

void TestUi::commitInDoubtClosesTheFormWhoseCommandRan_data()
{
    // newestEdits gives the newer form a dataset. failsOnClosing makes its FormClose throw instead
    // of a command failing. newestCloses is the expected outcome: only an in-doubt commit on an
    // editing newer form closes it.
    QTest::addColumn<DbError::Cause>("cause");
    QTest::addColumn<bool>("newestEdits");
    QTest::addColumn<bool>("failsOnClosing");
    QTest::addColumn<bool>("newestCloses");
    const auto inDoubt = DbError::Cause::OutcomeUnknown;
    QTest::newRow("an editor's commit in doubt") << inDoubt << true << false << true;
    QTest::newRow("a list's commit in doubt") << inDoubt << false << false << false;
    QTest::newRow("a commit in doubt as an editor closes") << inDoubt << true << true << true;
    QTest::newRow("an editor's commit refused")
        << DbError::Cause::Statement << true << false << false;
    QTest::newRow("an editor's connection lost")
        << DbError::Cause::ConnectionLost << true << false << false;
}

// An editor opens another form over it; a command of the newer form (or its
// closing) fails. When the error leaves a commit's outcome unknown, the newer
// form closes answering "Cancel" if it edits a record (its command may have
// saved a record of its own first); the editor beneath it stays open, and
// any other error leaves both open.
void TestUi::commitInDoubtClosesTheFormWhoseCommandRan()
{
    // The outer handler drives the editor beneath, and from inside it opens the newer form. The
    // inner handler fails the newer form's command or closing, and records whether each form is
    // still open before returning its result.
    QFETCH(DbError::Cause, cause);
    QFETCH(bool, newestEdits);
    QFETCH(bool, failsOnClosing);
    QFETCH(bool, newestCloses);
    const DbError error(QStringLiteral("Не вдалося"), cause);
    RecordForm beneath(true), newest(newestEdits);
    DialogScript script;
    bool newestOpen = false, beneathOpen = false;
    script->modal([&](QDialog&) {
        // Registered from inside the outer handler, so it serves the newer form's ShowModal, which
        // runs while beneath's ShowModal is still running.
        script->modal([&](QDialog&) {
            // Answers the error message the failure shows. The test later expects that text to be
            // shown exactly once.
            script->answer(mrOk);
            if (failsOnClosing) {
                newest.failingClose = error;
                // done(mrOk) starts the closing, and FormClose then throws the stored error.
                newest.done(mrOk);
            } else {
                // The command's failure goes through guarded, which reports the error and lets the
                // handler continue.
                Application::guarded([&] { throw error; });
            }
            newestOpen = newest.isOpen();
            return newest.result();
        });
        newest.Hint = QStringLiteral("New");
        newest.ShowModal();
        beneathOpen = beneath.isOpen();
        return beneath.result();
    });
    beneath.Hint = QStringLiteral("Edit");
    beneath.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().count(QStringLiteral("Не вдалося")), 1);
    QVERIFY(beneathOpen);
    // The newer form is expected to stay open only when it was not already closing and the error
    // did not close it.
    QCOMPARE(newestOpen, !newestCloses && !failsOnClosing);
    // Hint is checked only when a command failed: "Cancel" if the form closed with Cancel,
    // otherwise the "New" it was opened with.
    if (!failsOnClosing)
        QCOMPARE(newest.Hint, newestCloses ? QStringLiteral("Cancel") : QStringLiteral("New"));
}

VORN_TEST_MAIN(TestUi)
#include "tst_ui.moc"
