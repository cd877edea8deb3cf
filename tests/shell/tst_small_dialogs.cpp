/*
 * Drives four small shell dialogs through Qt Test data rows: the progress window returned by
 * Greed(), the month-range picker from SelectDate(), the customer-kind chooser from SelExport()
 * and the info window from Info(). A DialogScript runs each modal() callback while the dialog is
 * open, acting as the user. The test then checks what ShowModal returned and what answer was left
 * in Hint. Links and mail are caught by routing a QDesktopServices URL scheme to a UrlRecorder,
 * and the handler is removed before any comparison, so a failing check cannot leave it installed
 * for the next row.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "support/UrlRecorder.h"

#include "platform/text/AppError.h"
#include "shell/FGreed.h"
#include "shell/FInfo.h"
#include "shell/FSelExport.h"
#include "shell/FSelectDate.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// How a user leaves a modal dialog.
enum class Leave
{
    // Button1 and Button2 mean whichever two buttons the caller hands to leave(), so one data
    // column serves every dialog.
    Button1,
    Button2,
    Escape,
    CloseButton
};

// Each case touches only its own argument, so the unused button may be anything, but the Button
// cases need a real widget. Escape is sent to the form itself. CloseButton calls close(), the same
// request the title-bar button makes.
void leave(QDialog& form, QPushButton* button1, QPushButton* button2, Leave how)
{
    switch (how) {
    case Leave::Button1:
        QTest::mouseClick(button1, Qt::LeftButton);
        break;
    case Leave::Button2:
        QTest::mouseClick(button2, Qt::LeftButton);
        break;
    case Leave::Escape:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    case Leave::CloseButton:
        form.close();
        break;
    }
}

} // namespace

// Registers Leave with the meta-type system, which QTest::addColumn<Leave> and QFETCH need to
// store the enum in a data row.
Q_DECLARE_METATYPE(Leave)

class TestSmallDialogs : public QObject
{
    Q_OBJECT
private slots:
    void greedIsKeptAndResetWhenShown();
    void greedStopsLongJobWhenHidden_data();
    void greedStopsLongJobWhenHidden();
    void selectDateAnswers_data();
    void selectDateAnswers();
    void selectDateShowsCallersDates();
    void chooserForCustomerKind_data();
    void chooserForCustomerKind();
    void chooserHeightFollowsButtons_data();
    void chooserHeightFollowsButtons();
    void infoLinksOpenPages_data();
    void infoLinksOpenPages();
    void infoMailIsEncoded();
    void infoFailures();
    void infoCloses_data();
    void infoCloses();
};

void TestSmallDialogs::greedIsKeptAndResetWhenShown()
{
    TGreed& greed = Greed();
    // Greed() must hand back one shared window, so anything left on it here carries into later
    // tests that call it.
    QCOMPARE(&Greed(), &greed);
    QCOMPARE(greed.windowTitle(), QStringLiteral("Рух процесу"));
    greed.PBar->setValue(40);
    greed.PSubBar->setValue(60);
    // Showing resets both bars: the 40 and 60 set just before read 0 afterwards, so every job
    // starts from empty gauges.
    greed.show();
    QCOMPARE(greed.PBar->value(), 0);
    QCOMPARE(greed.PSubBar->value(), 0);
    greed.aExit->trigger();
    QVERIFY(!greed.isVisible());
}

void TestSmallDialogs::greedStopsLongJobWhenHidden_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Esc") << true;
    QTest::newRow("window closed") << false;
}

// A long job as the imports run it: one step at a time, stopping when the
// window no longer shows.
void TestSmallDialogs::greedStopsLongJobWhenHidden()
{
    QFETCH(bool, byKey);
    TGreed& greed = Greed();
    greed.show();
    greed.PBar->setMaximum(1000);
    int done = 0;
    // The visibility check runs before every step, which is the only thing that ends the job
    // early.
    for (int step = 0; step < 1000 && greed.isVisible(); ++step) {
        greed.PBar->setValue(step);
        ++done;
        if (step == 10) {
            if (byKey)
                QTest::keyClick(&greed, Qt::Key_Escape);
            else
                greed.close();
        }
        // Lets pending GUI events run between steps, as the import loop does, so the hide is
        // settled before the condition is checked again.
        QCoreApplication::processEvents();
    }
    // Steps 0 to 10 run and the window is hidden inside step 10, so done is 11 and step 11 never
    // starts.
    QCOMPARE(done, 11);
    QVERIFY(!greed.isVisible());
}

void TestSmallDialogs::selectDateAnswers_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    // The two buttons return their modal results, while Esc and the close button return 0.
    // ShowModal therefore tells a button press apart from a dismissal, and Hint still reads
    // "Cancel" for all three ways out that are not OK.
    QTest::newRow("Розрахувати") << Leave::Button1 << "Ok" << int(mrOk);
    QTest::newRow("Відмінити") << Leave::Button2 << "Cancel" << int(mrCancel);
    QTest::newRow("Esc") << Leave::Escape << "Cancel" << 0;
    QTest::newRow("window's close button") << Leave::CloseButton << "Cancel" << 0;
}

void TestSmallDialogs::selectDateAnswers()
{
    QFETCH(Leave, how);
    QFETCH(QString, answer);
    QFETCH(int, result);
    DialogScript dialogs;
    TSelectDate& dialog = SelectDate();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Вибір місяця для підрахунку звіту"));
    // Preset to "Ok" so that the Cancel rows prove the dialog overwrites Hint rather than keeping
    // the last answer.
    dialog.Hint = QStringLiteral("Ok"); // the previous run's answer
    dialog.MonthCalendar1->setSelectedDate(QDate(2008, 2, 1));
    dialog.MonthCalendar2->setSelectedDate(QDate(2008, 2, 29));
    dialogs->modal([&](QDialog& form) {
        // The user widens the period before answering.
        dialog.MonthCalendar1->setSelectedDate(QDate(2008, 1, 1));
        leave(form, dialog.SpeedButton1, dialog.SpeedButton2, how);
        return 0;
    });
    QCOMPARE(dialog.ShowModal(), result);
    QCOMPARE(dialog.Hint, answer);
    // The widened start date survives every way out, Cancel included: the dialog never rolls the
    // calendars back.
    QCOMPARE(dialog.MonthCalendar1->selectedDate(), QDate(2008, 1, 1));
    QCOMPARE(dialog.MonthCalendar2->selectedDate(), QDate(2008, 2, 29));
}

// Each run sets the caller's dates, records what the open dialog shows, then has the user move the
// end date to 2010-06-15 before confirming. The second run still shows 2009-03-01 to 2009-03-31,
// so ShowModal shows what the caller set and does not restore the user's earlier edit.
void TestSmallDialogs::selectDateShowsCallersDates()
{
    DialogScript dialogs;
    TSelectDate& dialog = SelectDate();
    QList<QDate> shown;
    const auto run = [&](const QDate& from, const QDate& to) {
        dialog.MonthCalendar1->setSelectedDate(from);
        dialog.MonthCalendar2->setSelectedDate(to);
        dialogs->modal([&](QDialog&) {
            shown << dialog.MonthCalendar1->selectedDate() << dialog.MonthCalendar2->selectedDate();
            dialog.MonthCalendar2->setSelectedDate(QDate(2010, 6, 15));
            dialog.SpeedButton1->click();
            return 0;
        });
        dialog.ShowModal();
    };
    run(QDate(2008, 12, 1), QDate(2008, 12, 31));
    run(QDate(2009, 3, 1), QDate(2009, 3, 31));
    QCOMPARE(shown, (QList<QDate>{QDate(2008, 12, 1), QDate(2008, 12, 31), QDate(2009, 3, 1),
                                  QDate(2009, 3, 31)}));
}

void TestSmallDialogs::chooserForCustomerKind_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("answer");
    QTest::newRow("Фізична особа") << Leave::Button1 << "1";
    QTest::newRow("Юридична особа") << Leave::Button2 << "2";
    QTest::newRow("Esc") << Leave::Escape << "Cancel";
    QTest::newRow("window's close button") << Leave::CloseButton << "Cancel";
}

void TestSmallDialogs::chooserForCustomerKind()
{
    QFETCH(Leave, how);
    QFETCH(QString, answer);
    DialogScript dialogs;
    TSelExport& chooser = SelExport();
    // A mode word that the chooser reads when shown. The check at the end of the callback proves
    // it is cleared before the user answers, so afterwards Hint holds only the answer.
    chooser.Hint = QStringLiteral("SelectTypeUser");
    const auto check = [&](QDialog& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Вид замовника"));
        // 170 is heightForFirstDisabled(3): only buttons 1 and 2 are enabled in this mode.
        QCOMPARE(form.height(), 170);
        QCOMPARE(chooser.mInfo->toPlainText(),
                 QStringLiteral("Натисніть ліву кнопку мишки на потрібному виді замовника"));
        QCOMPARE(chooser.SpeedButton(1)->text(), QStringLiteral("Фізична особа"));
        QCOMPARE(chooser.SpeedButton(2)->text(), QStringLiteral("Юридична особа"));
        QVERIFY(chooser.SpeedButton(1)->isEnabled() && chooser.SpeedButton(2)->isEnabled());
        for (int n = 3; n <= 9; ++n)
            QVERIFY(!chooser.SpeedButton(n)->isEnabled());
        QVERIFY(chooser.Hint.isEmpty());
    };
    dialogs->modal([&](QDialog& form) {
        check(form);
        leave(form, chooser.SpeedButton(1), chooser.SpeedButton(2), how);
        return 0;
    });
    chooser.ShowModal();
    // Confirms the scripted callback was actually used, so the checks inside it ran.
    QVERIFY(dialogs->finished());
    QCOMPARE(chooser.Hint, answer);
}

void TestSmallDialogs::chooserHeightFollowsButtons_data()
{
    QTest::addColumn<int>("firstDisabled");
    QTest::addColumn<int>("height");
    // The height grows by 40 for each extra enabled button, starting at 170 when button 3 is the
    // first disabled one. For example, 7 gives 170 + 4 × 40 = 330, and 10 (nothing disabled) gives
    // 170 + 7 × 40 = 450.
    QTest::newRow("button 3") << 3 << 170;
    QTest::newRow("button 4") << 4 << 210;
    QTest::newRow("button 5") << 5 << 250;
    QTest::newRow("button 6") << 6 << 290;
    QTest::newRow("button 7") << 7 << 330;
    QTest::newRow("none") << 10 << 450;
}

void TestSmallDialogs::chooserHeightFollowsButtons()
{
    QFETCH(int, firstDisabled);
    QFETCH(int, height);
    QCOMPARE(TSelExport::heightForFirstDisabled(firstDisabled), height);
    if (firstDisabled > 7)
        return; // buttons 7 to 9 are always disabled when shown
    DialogScript dialogs;
    TSelExport& chooser = SelExport();
    chooser.Hint.clear(); // no mode: the buttons keep their state
    // Enables exactly the buttons below firstDisabled. For example, 5 enables buttons 1 to 4 and
    // disables 5 and 6.
    for (int n = 1; n <= 6; ++n)
        chooser.SpeedButton(n)->setEnabled(n < firstDisabled);
    int shownHeight = 0;
    dialogs->modal([&](QDialog& form) {
        shownHeight = form.height();
        // Pressing button 1 both ends the dialog and sets Hint to "1", which the last check relies
        // on.
        chooser.SpeedButton(1)->click();
        return 0;
    });
    chooser.ShowModal();
    QCOMPARE(shownHeight, height);
    QCOMPARE(chooser.Hint, QStringLiteral("1"));
}

void TestSmallDialogs::infoLinksOpenPages_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("target");
    const QString home = QStringLiteral("https://www.vorn.example/");
    // Each label's tooltip must equal its target. Label1 and Label3 both lead to the home page,
    // and Label2 and Label8 to the same mailbox.
    QTest::newRow("Label1") << "Label1"
                            << "https" << home;
    QTest::newRow("Label3") << "Label3"
                            << "https" << home;
    QTest::newRow("Новини") << "Label4"
                            << "https"
                            << "https://www.vorn.example/news";
    QTest::newRow("Зміни") << "Label5"
                           << "https"
                           << "https://www.vorn.example/changes";
    QTest::newRow("Оновлення") << "Label6"
                               << "https"
                               << "https://www.vorn.example/updates";
    QTest::newRow("Заказ") << "Label14"
                           << "https"
                           << "https://www.vorn.example/order";
    QTest::newRow("Label15") << "Label15"
                             << "https"
                             << "https://www.vorn.example/company";
    QTest::newRow("Label2") << "Label2"
                            << "mailto"
                            << "admin@vorn.example";
    QTest::newRow("Менеджер") << "Label7"
                              << "mailto"
                              << "manager@vorn.example";
    QTest::newRow("Адміністратор") << "Label8"
                                   << "mailto"
                                   << "admin@vorn.example";
}

void TestSmallDialogs::infoLinksOpenPages()
{
    QFETCH(QString, label);
    QFETCH(QString, scheme);
    QFETCH(QString, target);
    UrlRecorder recorder;
    // Routes QDesktopServices::openUrl for this scheme to the recorder's open slot, so no browser
    // or mail program is started.
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    TInfo& info = Info();
    info.show();
    auto* link = info.findChild<QLabel*>(label);
    QVERIFY(link);
    QCOMPARE(link->toolTip(), target);
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(scheme);
    info.hide();
    QCOMPARE(recorder.urls.size(), 1);
    const QUrl url = recorder.urls.first();
    // A mailto link may carry subject and body in its query, so only the address in the path is
    // compared. Web links must match whole.
    if (scheme == QLatin1String("mailto"))
        QCOMPARE(url.path(), target);
    else
        QCOMPARE(url, QUrl(target));
}

// The subject holds "&" and Cyrillic text. Reading the items FullyDecoded proves SendMail encodes
// them, so "&" does not split the query into extra items.
void TestSmallDialogs::infoMailIsEncoded()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    Info().SendMail(QStringLiteral("manager@vorn.example"), QStringLiteral("Re: Vorn 2 & звіт"),
                    QStringLiteral("Manager"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(recorder.urls.size(), 1);
    const QUrl url = recorder.urls.first();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("manager@vorn.example"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Re: Vorn 2 & звіт"));
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             QStringLiteral("   Добрый день, Manager !\r"));
    QVERIFY(TInfo::mailSubject().startsWith(QStringLiteral("Re: Vorn ")));
}

// With no handler installed, the two calls fail differently: SendMail shows one message, which the
// queued acknowledge() answers, and returns normally, while OpenWebPage throws AppError.
void TestSmallDialogs::infoFailures()
{
    // No mail program or browser on this desktop.
    DialogScript dialogs;
    dialogs->acknowledge();
    Info().SendMail(QStringLiteral("admin@vorn.example"), TInfo::mailSubject(),
                    QStringLiteral("Admin"));
    QCOMPARE(dialogs->shownTexts(), QStringList{QStringLiteral("Auto method failed.")});
    QVERIFY_THROWS_EXCEPTION(AppError,
                             Info().OpenWebPage(QStringLiteral("https://www.vorn.example/news")));
}

void TestSmallDialogs::infoCloses_data()
{
    QTest::addColumn<int>("how");
    // 0 clicks the picture, 1 the close button, and 2 sends Esc to the window.
    QTest::newRow("picture") << 0;
    QTest::newRow("Закрыть") << 1;
    QTest::newRow("Esc") << 2;
}

void TestSmallDialogs::infoCloses()
{
    QFETCH(int, how);
    DialogScript dialogs;
    TInfo& info = Info();
    bool hidden = false;
    dialogs->modal([&](QDialog&) {
        if (how == 0)
            QTest::mouseClick(info.Image1, Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(info.SpeedButton7, Qt::LeftButton);
        else
            QTest::keyClick(&info, Qt::Key_Escape);
        // Sampled inside the callback while ShowModal is still running, so it shows the user's
        // action itself hid the window.
        hidden = !info.isVisible();
        return 0;
    });
    info.ShowModal();
    QVERIFY(hidden);
    QVERIFY(dialogs->finished());
}

VORN_TEST_MAIN(TestSmallDialogs)
#include "tst_small_dialogs.moc"
