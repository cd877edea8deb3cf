/*
 * Drives the record-selection dialog from the main window's menu action and checks what the
 * resulting list shows. SelectionJournal seeds a small journal of agreements. expectSelection
 * queues two scripted modal handlers: the first fills the criteria form and presses find, the
 * second reads the list's rows, column titles, status text and clipboard before closing it. Each
 * test builds a fixture, seeds it, creates the window and queues its handlers, then calls run. The
 * handlers must therefore be queued before the action fires. The data-driven criteria test maps
 * one keyword per row onto the form's check boxes and fields.
 */
#include "MainWindowFixture.h"
#include "platform/report/ReportFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "shell/FSelect.h"
#include "shell/LstSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QVariant nullInt()
{
    // A QVariant given an Int type but no value is null, so the bound fDelete parameter is stored
    // as SQL NULL; agreements seeded with this default are the ones the "(S.fDelete is Null)"
    // filter keeps.
    return QVariant(QMetaType(QMetaType::Int));
}

// Agreements with plots, right holders and a service, apostrophes in every
// text a criterion looks for.
struct SelectionJournal
{
    // seed fills both keys before any agreement is inserted, because agreement() writes executor
    // into Reg_Firm at insert time.
    int executor = 0, staff = 0;
    // Maps each agreement number to its ID_Agreement so tests can locate or compare rows; a
    // repeated number would overwrite the earlier key.
    QMap<QString, int> keys;

    // The number goes into both Score_Num and Agreement_Num. The other dates are fixed offsets
    // from the invoice date: contract +1, act +20, payment +25, due +50. For 2008-01-10 the act
    // date is 2008-01-30. The criteria test relies on these same offsets.
    int agreement(JournalFixture& f, const QString& number, const QString& customer, QDate date,
                  double full, double real, int state, const QVariant& deleted = nullInt())
    {
        const int key = f.insert(
            QStringLiteral(
                "INSERT INTO Agreement (Score_Num, Agreement_Num, Cust_Name, Score_Date, "
                "Agreement_Date, Akt_Date, Payment_Date, Termin_Date, Sum_Full, Sum_Real, "
                "ID_TypeAgrState, Reg_Firm, fDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)"),
            {number, number, customer, date, date.addDays(1), date.addDays(20), date.addDays(25),
             date.addDays(50), full, real, state, executor, deleted},
            QStringLiteral("ID_Agreement"));
        keys.insert(number, key);
        return key;
    }
    // The returned AgrObject key is needed to tie the first agreement's service row to its plot.
    int plot(JournalFixture& f, int agreement, const QString& ikn, const QString& address,
             double area)
    {
        return f.insert(
            QStringLiteral(
                "INSERT INTO AgrObject (ID_Agreement, IKN, Address, Area) VALUES (?, ?, ?, ?)"),
            {agreement, ikn, address, area}, QStringLiteral("ID_AgrObject"));
    }
    // Every holder starts on 2008-01-01; the inserted key is not kept.
    void holder(JournalFixture& f, int agreement, const QString& name)
    {
        f.insert(QStringLiteral(
                     "INSERT INTO AgrUser (ID_Agreement, NameUser, DateFirst) VALUES (?, ?, ?)"),
                 {agreement, name, QDate(2008, 1, 1)}, QStringLiteral("ID_AgrUser"));
    }

    // 1/08 meets every criterion the tests use. 2/08 differs in date, state, sum, plot and holder.
    // 3/08 is a deleted twin of 1/08 with the same customer and date. 4/08 shares 1/08's dates and
    // state but has no plot, holder or service.
    void seed(JournalFixture& f)
    {
        executor = f.addFirm(QStringLiteral("ТОВ Виконавець"));
        staff = f.addPerson(QStringLiteral("Д'Артаньян"));
        // Linking the person to the executor firm is what puts Д'Артаньян in the staff combo, as
        // listsAndDeletedAgreements expects.
        f.db->exec(QStringLiteral("INSERT INTO Working (ID_Firm, ID_People) VALUES (?, ?)"),
                   {executor, staff});
        // The ids are given explicitly because agreement() passes the literal 1 or 2 as
        // ID_TypeAgrState.
        f.db->exec(QStringLiteral(
                       "INSERT INTO TypeAgrState (ID_TypeAgrState, Name) VALUES (1, ?), (2, ?)"),
                   {QStringLiteral("Прийнят'о"), QStringLiteral("Виконано")});
        const int first = agreement(f, QStringLiteral("1/08"), QStringLiteral("О'Брайєн Петро"),
                                    QDate(2008, 1, 10), 1000, 0, 1);
        const int firstPlot = plot(f, first, QStringLiteral("0510100001:01:001'0001"),
                                   QStringLiteral("вул. Кам'яна, 1"), 2500);
        holder(f, first, QStringLiteral("Суб'єкт Перший"));
        // Only the first agreement gets a service by the staff person, so the executor criterion
        // can list 1/08 alone.
        f.db->exec(QStringLiteral("INSERT INTO AgrService (ID_Agreement, ID_AgrObject, ID_People, "
                                  "NameTypeWork, DateFirst) VALUES (?, ?, ?, ?, ?)"),
                   {first, firstPlot, staff, QStringLiteral("Зйомка"), QDate(2008, 1, 12)});
        // 12.5 is the only non-zero real sum, so the "12,5" row expects this agreement alone.
        const int second = agreement(f, QStringLiteral("2/08"), QStringLiteral("Іваненко Іван"),
                                     QDate(2008, 5, 10), 900, 12.5, 2);
        plot(f, second, QStringLiteral("0510100002:01:001:0002"), QStringLiteral("с. Гай"), 100);
        holder(f, second, QStringLiteral("Інший власник"));
        // The trailing 1 fills fDelete, so this agreement is listed only when deleted rows are not
        // filtered out.
        const int deleted = agreement(f, QStringLiteral("3/08"), QStringLiteral("О'Брайєн Петро"),
                                      QDate(2008, 1, 10), 50, 0, 1, 1);
        plot(f, deleted, QStringLiteral("0510100003"), QStringLiteral("вул. Кам'яна, 3"), 300);
        holder(f, deleted, QStringLiteral("Суб'єкт Третій"));
        // Same dates and state as 1/08, so every date and state criterion lists it too; plot,
        // holder and executor criteria drop it.
        agreement(f, QStringLiteral("4/08"), QStringLiteral("Без ділянки"), QDate(2008, 1, 10), 1,
                  0, 1);
    }
};

// What the list showed.
struct Listed
{
    // Score_Num of each row, in the list's row order.
    QStringList numbers;
    QStringList titles;
    QString status;
    // The list's clipboard text, captured while it is open; the tests expect the selection SQL
    // there.
    QString clipboard;
};

// Ticks the criteria and presses "&Знайти"; the list is read and closed.
void expectSelection(DialogScript& dialogs, const std::function<void(TSelect&)>& criteria,
                     Listed& listed, const std::function<void(TListSelect&)>& inList = {})
{
    // New is clicked first so ticks left from an earlier run do not add criteria. Find is then
    // pressed before Cancel closes the form.
    dialogs->modal([criteria](QDialog& shown) {
        // A reference dynamic_cast throws std::bad_cast if another dialog appears here, so a wrong
        // dialog order fails the test instead of passing silently.
        auto& form = dynamic_cast<TSelect&>(shown);
        form.sbNew->click();
        criteria(form);
        form.sbFind->click();
        form.sbCancel->click();
        return int(QDialog::Rejected);
    });
    // listed is captured by reference and must outlive run(); inList is copied.
    dialogs->modal([&listed, inList](QDialog& shown) {
        auto& list = dynamic_cast<TListSelect&>(shown);
        const DatasetModel& model = *list.DBGrid->datasetModel();
        for (int row = 0; row < model.rowCount(); ++row)
            listed.numbers.append(model.value(row, QStringLiteral("Score_Num")).toString());
        for (const DbColumn& column : list.DBGrid->columns())
            listed.titles.append(column.title);
        listed.status = list.StatusBar1->text();
        // Read before inList runs, so actions it triggers cannot change what was captured.
        listed.clipboard = QGuiApplication::clipboard()->text();
        if (inList)
            inList(list);
        return int(QDialog::Rejected);
    });
}

// Only ever checks the box; the form's New button is what clears earlier ticks.
void tick(QCheckBox* box)
{
    box->setChecked(true);
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void criteria_data()
    {
        // Keyword that selects which branch of criteria() fills the form; an empty one ticks
        // nothing.
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // Expected title of the list's third column (index 2).
        QTest::addColumn<QString>("firstExtraTitle");
        const QStringList first{QStringLiteral("1/08")};
        // The agreement without a plot or a right holder is listed wherever
        // no criterion on plots or holders leaves it out.
        const QStringList firstAndBare{QStringLiteral("1/08"), QStringLiteral("4/08")};
        // 3/08 is absent because, with the rights the criteria test keeps, deleted agreements are
        // filtered out.
        const QStringList all{QStringLiteral("1/08"), QStringLiteral("2/08"),
                              QStringLiteral("4/08")};
        const QString plain = QStringLiteral("Догорір №");
        const QString plots = QStringLiteral("Догорір №");
        QTest::newRow("none") << QString() << QString() << all << plain;
        // Lower-case text with an apostrophe is expected to find "О'Брайєн Петро", so the match
        // ignores case and the apostrophe survives into the query.
        QTest::newRow("customer") << "customer" << QStringLiteral("о'брайєн") << first << plain;
        // A typed % is expected to match nothing, so it must not act as a wildcard.
        QTest::newRow("customer wildcard typed")
            << "customer" << QStringLiteral("%") << QStringList() << plain;
        // The range ends on 2008-01-10 itself, the agreements' invoice date, so the last day must
        // count in full; 2/08 (May) falls outside.
        QTest::newRow("invoice date, last day whole")
            << "score" << QString() << firstAndBare << plain;
        QTest::newRow("invoice dates typed over the days shown")
            << "score typed" << QString() << firstAndBare << plain;
        QTest::newRow("contract date") << "agreement" << QString() << firstAndBare << plain;
        QTest::newRow("act date") << "akt" << QString() << firstAndBare << plain;
        QTest::newRow("payment date") << "pay" << QString() << firstAndBare << plain;
        QTest::newRow("date due") << "termin" << QString() << firstAndBare << plain;
        // The comma decimal must be read as 12.5, matching only 2/08's real sum.
        QTest::newRow("sum typed with a comma")
            << "sum" << QStringLiteral("12,5") << QStringList{QStringLiteral("2/08")} << plain;
        QTest::newRow("state") << "state" << QStringLiteral("прийнят'о") << firstAndBare << plain;
        // A state that is not in the list adds no condition, so all three agreements stay.
        QTest::newRow("unknown state adds nothing")
            << "state" << QStringLiteral("Нема'є") << all << plain;
        // Part of a cadastral number with an apostrophe, found only in the first plot's number.
        QTest::newRow("cadastral number") << "ikn" << QStringLiteral("001'0001") << first << plots;
        QTest::newRow("right holder") << "holder" << QStringLiteral("суб'єкт") << first << plots;
        QTest::newRow("plot address") << "address" << QStringLiteral("кам'яна") << first << plots;
        // With the upper bound 3000 set in criteria(), 2500 falls inside; 2/08's 100 does not.
        QTest::newRow("area") << "area" << QStringLiteral("2000") << first << plots;
        QTest::newRow("executor") << "executor" << QStringLiteral("Д'Артаньян") << first
                                  << QStringLiteral("Замовник");
        QTest::newRow("executor and right holder") << "executor holder" << QStringLiteral("Суб'єкт")
                                                   << first << QStringLiteral("Замовник");
        // Criteria combine with AND: "Інший" belongs to 2/08, but only 1/08 has the executor's
        // service, so nothing is listed.
        QTest::newRow("executor and another holder") << "executor holder" << QStringLiteral("Інший")
                                                     << QStringList() << QStringLiteral("Замовник");
    }

    void criteria()
    {
        QFETCH(QString, criterion);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        QFETCH(QString, firstExtraTitle);
        JournalFixture f;
        QList<int> rights;
        // Keeps only these right codes. With them the menu action is enabled and deleted
        // agreements are filtered out, as the expectations below show.
        for (int code : {60, 70, 73, 75, 173})
            rights.append(code);
        f.keepRights(rights);
        SelectionJournal journal;
        journal.seed(f);
        Window w(f);
        QVERIFY(w->mSelect->isEnabled());
        Listed listed;
        DialogScript dialogs;
        // Lower bound shared by every date criterion.
        const QDate from(2008, 1, 1);
        expectSelection(
            dialogs,
            [&](TSelect& s) {
                // The last day is 2008-01-10 plus the offset agreement() used for that date, so it
                // lands exactly on the first agreement's date; for the act, 10 Jan + 20 = 30 Jan.
                const auto dates = [&](QCheckBox* box, QDateEdit* first, QDateEdit* last,
                                       int days) {
                    tick(box);
                    first->setDate(from);
                    last->setDate(QDate(2008, 1, 10).addDays(days));
                };
                if (criterion == QLatin1String("customer")) {
                    tick(s.cScoreCust);
                    s.cbScoreCust->setCurrentText(value);
                } else if (criterion == QLatin1String("score")) {
                    dates(s.cScoreScore, s.DateTimePicker3, s.DateTimePicker4, 0);
                } else if (criterion == QLatin1String("score typed")) {
                    // Tab from the first day to the second; "Знайти" is
                    // pressed while the second is still being typed.
                    tick(s.cScoreScore);
                    // Tabbing in and typing goes through keyboard input, unlike setDate in the
                    // other date branches.
                    TestSupport::tabInto(s.DateTimePicker3);
                    TestSupport::typeKeys(s.DateTimePicker3, QStringLiteral("1.1.08"));
                    QTest::keyClick(s.DateTimePicker3, Qt::Key_Tab);
                    // Waits for focus to reach the second picker before typing into it.
                    QTRY_VERIFY(s.DateTimePicker4->hasFocus());
                    TestSupport::typeKeys(s.DateTimePicker4, QStringLiteral("10.1.08"));
                } else if (criterion == QLatin1String("agreement")) {
                    dates(s.cScoreAgreement, s.DateTimePicker5, s.DateTimePicker6, 1);
                } else if (criterion == QLatin1String("akt")) {
                    dates(s.cScoreAkt, s.DateTimePicker1, s.DateTimePicker2, 20);
                } else if (criterion == QLatin1String("pay")) {
                    dates(s.cScorePay, s.DateTimePicker9, s.DateTimePicker10, 25);
                } else if (criterion == QLatin1String("termin")) {
                    dates(s.cScoreTermin, s.DateTimePicker11, s.DateTimePicker12, 50);
                } else if (criterion == QLatin1String("sum")) {
                    tick(s.cScoreSum);
                    s.cbScoreSumFrom->setText(value);
                    s.cbScoreSumTo->setText(value);
                } else if (criterion == QLatin1String("state")) {
                    tick(s.cTypeState);
                    s.cbTypeState->setCurrentText(value);
                } else if (criterion == QLatin1String("ikn")) {
                    tick(s.cObjectIKN);
                    s.edObjectIKN->setText(value);
                } else if (criterion == QLatin1String("holder")) {
                    tick(s.cObjectUser);
                    s.cbObjectUser->setCurrentText(value);
                } else if (criterion == QLatin1String("address")) {
                    tick(s.cObjectAddress);
                    s.cbObjectAddress->setCurrentText(value);
                } else if (criterion == QLatin1String("area")) {
                    tick(s.cObjectArea);
                    s.edObjAreaFrom->setText(value);
                    s.edObjAreaTo->setText(QStringLiteral("3000"));
                } else if (criterion.startsWith(QLatin1String("executor"))) {
                    tick(s.cWorking);
                    s.cbWorking->setCurrentText(QStringLiteral("Д'Артаньян"));
                    if (criterion.endsWith(QLatin1String("holder"))) {
                        tick(s.cObjectUser);
                        s.cbObjectUser->setCurrentText(value);
                    }
                }
            },
            listed);
        run(w);
        QCOMPARE(listed.numbers, expected);
        // value(2) yields an empty string when fewer than three columns exist, so a short header
        // fails the compare instead of crashing.
        QCOMPARE(listed.titles.value(2), firstExtraTitle);
        QCOMPARE(listed.status, QStringLiteral("Знайдено записів: %1").arg(expected.size()));
        QVERIFY(listed.clipboard.startsWith(QStringLiteral("SELECT S.ID_Agreement")));
        // Under the kept rights the SQL must carry the filter that hides deleted agreements.
        QVERIFY(listed.clipboard.contains(QStringLiteral("(S.fDelete is Null)")));
    }

    void listsAndDeletedAgreements()
    {
        JournalFixture f;
        SelectionJournal journal;
        journal.seed(f);
        Window w(f);
        // Makes every firm's agreements visible before locating 1/08 as the journal's current row.
        w.allFirms();
        QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"),
                                journal.keys.value(QStringLiteral("1/08"))));
        Listed listed;
        DialogScript dialogs;
        QStringList staff, states;
        expectSelection(
            dialogs,
            [&](TSelect& s) {
                // The combo contents are recorded before any criterion is set.
                for (int i = 0; i < s.cbWorking->count(); ++i)
                    staff.append(s.cbWorking->itemText(i));
                for (int i = 0; i < s.cbTypeState->count(); ++i)
                    states.append(s.cbTypeState->itemText(i));
                tick(s.cScoreCust);
                s.cbScoreCust->setCurrentText(QStringLiteral("О'Брайєн"));
            },
            listed,
            [&](TListSelect& list) {
                // "Вибір запису" moves the journal to the row's agreement.
                list.DBGrid->setCurrentIndex(list.DBGrid->model()->index(1, 0));
                // Row 1 is 3/08, since the list holds 1/08 and 3/08 in that order.
                list.ToolButton2->trigger();
            });
        run(w);
        QCOMPARE(staff, QStringList{QStringLiteral("Д'Артаньян")});
        // States come sorted by name, not by id: Виконано (id 2) before Прийнят'о (id 1).
        QCOMPARE(states, (QStringList{QStringLiteral("Виконано"), QStringLiteral("Прийнят'о")}));
        // With the right to see deleted agreements they are listed too.
        QCOMPARE(listed.numbers, (QStringList{QStringLiteral("1/08"), QStringLiteral("3/08")}));
        // Without the restricted rights the SQL has no fDelete condition at all.
        QVERIFY(!listed.clipboard.contains(QStringLiteral("fDelete")));
        // The journal moved from the located 1/08 to the chosen 3/08.
        QCOMPARE(w.currentKey(), journal.keys.value(QStringLiteral("3/08")));
    }

    void emptyJournal()
    {
        JournalFixture f;
        Window w(f);
        Listed listed;
        DialogScript dialogs;
        // -1 stays if the form handler never runs, which the compare below would catch.
        int staffItems = -1;
        expectSelection(
            dialogs, [&](TSelect& s) { staffItems = s.cbWorking->count(); }, listed);
        run(w);
        QCOMPARE(staffItems, 0);
        QCOMPARE(listed.numbers, QStringList());
        QCOMPARE(listed.status, QStringLiteral("Знайдено записів: 0"));
        // Even with no rows, the list still puts SELECT text on the clipboard.
        QVERIFY(listed.clipboard.startsWith(QStringLiteral("SELECT")));
    }

    void newKeepsTheValues()
    {
        JournalFixture f;
        Window w(f);
        DialogScript dialogs;
        // Returns Accepted only if New unticked both boxes but left their texts, so the ShowModal
        // result below encodes both checks.
        dialogs->modal([](QDialog& shown) {
            auto& s = dynamic_cast<TSelect&>(shown);
            tick(s.cScoreCust);
            s.cbScoreCust->setCurrentText(QStringLiteral("Клієнт"));
            tick(s.cObjectArea);
            s.edObjAreaFrom->setText(QStringLiteral("10"));
            s.sbNew->click();
            const bool unticked = !s.cScoreCust->isChecked() && !s.cObjectArea->isChecked();
            const bool kept = s.cbScoreCust->currentText() == QStringLiteral("Клієнт") &&
                              s.edObjAreaFrom->text() == QLatin1String("10");
            return unticked && kept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // The form is opened directly rather than through the menu action.
        QCOMPARE(Select().ShowModal(), int(QDialog::Accepted));
    }

    // The list printed through its template: one line per row listed.
    void printedList()
    {
        JournalFixture f;
        f.keepRights({60, 70, 73, 75, 173});
        SelectionJournal journal;
        journal.seed(f);
        Window w(f);
        QDir().mkpath(w->ReportPath);
        const QString name = QStringLiteral("Список отобранных записей.fr3");
        // QFile::copy does not overwrite, so a stale template is removed first.
        QFile::remove(QDir(w->ReportPath).filePath(name));
        QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                            QDir(w->ReportPath).filePath(name)));
        QStringList texts;
        Listed listed;
        DialogScript dialogs;
        expectSelection(
            dialogs,
            [](TSelect& s) {
                tick(s.cObjectAddress);
                // An apostrophe alone matches both "Кам'яна" addresses, but 3/08 is deleted and
                // filtered, leaving only 1/08.
                s.cbObjectAddress->setCurrentText(QStringLiteral("'"));
            },
            listed, [](TListSelect& list) { list.ToolButton8->trigger(); });
        dialogs->modal([&texts](QDialog& shown) {
            // A pointer cast tolerates any other dialog; only a preview window contributes page
            // texts.
            auto* preview = dynamic_cast<report::PreviewWindow*>(&shown);
            if (preview)
                for (int page = 0; page < preview->pageCount(); ++page)
                    texts << Main()->frxReport->preparedPages().texts(page);
            return int(QDialog::Accepted);
        });
        run(w);
        QCOMPARE(listed.numbers, QStringList{QStringLiteral("1/08")});
        const QString all = texts.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("вул. Кам'яна, 1")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("Всього записів: 1")));
        QVERIFY(!all.contains(QStringLiteral("с. Гай")));
    }

private:
    // Handlers must be queued before this, because triggering the action opens the scripted
    // dialogs.
    static void run(Window& w) { w->mSelect->trigger(); }
};

VORN_DB_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
