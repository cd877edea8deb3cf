#include "tst_widgets.h"

#include "platform/text/WallClock.h"

namespace {

// A window as a user meets a date box in a form: a box before it to come
// from by Tab and a box after it to go to.
struct DateWindow
{
    explicit DateWindow(DateBox* dateBox) : box(dateBox)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        QWidget::setTabOrder(before, box);
        QWidget::setTabOrder(box, after);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QLineEdit* edit() const { return box->findChild<QLineEdit*>(); }

    // The paste of the edit's context menu, picked as the user picks it.
    void pasteFromMenu()
    {
        bool picked = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                if (action->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste")) {
                    picked = true;
                    menu->close();
                    action->trigger();
                    return;
                }
            menu->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4),
                                    edit()->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(box, &menuEvent);
        QVERIFY(picked);
    }

    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    DateBox* box;
    QLineEdit* after = new QLineEdit(&window);
};

// A date box of each kind on the row of agreement 1 (01.03.2024) or of
// agreement 3 (no date), and the date it holds for the program.
struct DateBoxUnderTest
{
    DateBoxUnderTest(Journal& journal, const QString& kind, bool dated)
    {
        if (!dated) {
            journal.agreements.Next();
            journal.agreements.Next();
        }
        if (kind == QLatin1String("DbDateEdit")) {
            auto* edit = new DbDateEdit;
            edit->setDataSource(&journal.source);
            edit->setDataField(QStringLiteral("Score_Date"));
            box = edit;
            held = [&journal] {
                const Field& date = journal.agreements.FieldByName(QStringLiteral("Score_Date"));
                return date.IsNull() ? QDate() : date.AsDateTime().date();
            };
        } else {
            box = new DateBox;
            box->setDate(QDate(2024, 3, 1));
            held = [this] { return window->box->date(); };
        }
        window = std::make_unique<DateWindow>(box);
    }

    DateBox* box;
    std::unique_ptr<DateWindow> window;
    std::function<QDate()> held;
};

} // namespace

void TestWidgets::dateEditKeepsTimeAndEmpties()
{
    Journal journal;
    const auto edit = bound<DbDateEdit>(journal, QStringLiteral("Score_Date"));
    edit->show();
    journal.agreements.Next(); // 05.03.2024 10:30
    QTest::keyClick(edit.get(), Qt::Key_Up);
    const Field& date = journal.agreements.FieldByName(QStringLiteral("Score_Date"));
    QCOMPARE(date.AsDateTime(), WallClock::of(QDate(2024, 3, 6), QTime(10, 30)));
    edit->setSelectedSection(QDateTimeEdit::NoSection);
    edit->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(edit.get(), Qt::Key_Delete);
    QVERIFY(date.IsNull());
    QVERIFY(!edit->shownDate().isValid());
    journal.agreements.Post();
    Dataset fresh(ComponentKind::AdoTable);
    journal.open(fresh, QStringLiteral("Agreement"));
    fresh.Locate(QStringLiteral("ID_Agreement"), 2);
    QVERIFY(fresh.FieldByName(QStringLiteral("Score_Date")).IsNull());
}

// Eight digits of a date are read as soon as they are typed.
void TestWidgets::dateEditTakesATypedDate()
{
    Journal journal;
    const auto edit = bound<DbDateEdit>(journal, QStringLiteral("Score_Date"));
    edit->show();
    const Field& date = journal.agreements.FieldByName(QStringLiteral("Score_Date"));
    journal.agreements.Next();
    journal.agreements.Next(); // no date: the box is empty
    QCOMPARE(edit->text().trimmed(), QString());
    QTest::keyClicks(edit.get(), QStringLiteral("05042024"));
    QCOMPARE(edit->text(), QStringLiteral("05.04.2024"));
    QVERIFY(!edit->typingText());
    journal.agreements.Post();
    QCOMPARE(date.AsDateTime(), WallClock::of(QDate(2024, 4, 5)));
}

void TestWidgets::dateTypedReplacesTheShownDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dated");    // the box shows 01.03.2024, or else nothing
    QTest::addColumn<QString>("entry"); // tab, day, month, year (a click), paste, menu
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("finish"); // tab, enter, leave, minimise (then tab), none
    QTest::addColumn<QDate>("typed");    // invalid: a message, the date as it was
    const QDate may15(2008, 5, 15);
    struct Entry
    {
        const char* name;
        const char* entry;
        const char* text;
        const char* finish;
        QDate typed;
    };
    const Entry entries[] = {
        {"Tab in, full date, Tab", "tab", "15.05.2008", "tab", may15},
        {"Tab in, one-digit month, Tab", "tab", "15.5.2008", "tab", may15},
        {"click on the day, full date, Enter", "day", "15.05.2008", "enter", may15},
        {"click on the month, two-digit year, Enter", "month", "15/05/08", "enter", may15},
        {"click on the year, six digits, leave", "year", "150508", "leave", may15},
        {"Tab in, eight digits, read at once", "tab", "15052008", "none", may15},
        {"minimised while typing", "tab", "15.5.2008", "minimise", may15},
        {"Ctrl+V", "paste", " 15.05.2008 ", "none", may15},
        {"menu paste", "menu", "15.5.08", "none", may15},
        {"no such day", "tab", "31.02.2008", "tab", QDate()},
        {"no date, Enter", "day", "завтра", "enter", QDate()},
        {"no date, leave", "year", "15.05.20x8", "leave", QDate()},
        {"pasted no date", "paste", "15.05.20x8", "none", QDate()},
        {"five-digit year", "tab", "15.5.20080", "tab", QDate()},
    };
    const std::pair<const char*, bool> boxes[] = {
        {"DbDateEdit", true}, {"DbDateEdit", false}, {"DateBox", true}};
    for (const auto& [kind, dated] : boxes)
        for (const Entry& e : entries)
            QTest::addRow("%s, %s: %s", kind, dated ? "dated" : "empty", e.name)
                << QString::fromLatin1(kind) << dated << QString::fromLatin1(e.entry)
                << QString::fromUtf8(e.text) << QString::fromLatin1(e.finish) << e.typed;
}

// A box that shows a date, or none, entered by Tab or a click and typed
// into, takes the typed text as a whole date when the typing ends; a paste
// likewise; a text that is no date is shown as the conversion error and the
// date stays as it was.
void TestWidgets::dateTypedReplacesTheShownDate()
{
    QFETCH(QString, kind);
    QFETCH(bool, dated);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, finish);
    QFETCH(QDate, typed);
    Journal journal;
    DialogScript script;
    DateBoxUnderTest t(journal, kind, dated);
    DateWindow& w = *t.window;
    const QDate before = t.held();
    QCOMPARE(before, dated ? QDate(2024, 3, 1) : QDate());
    if (!typed.isValid())
        script->answer(mrOk);
    if (entry == QLatin1String("paste") || entry == QLatin1String("menu")) {
        TestSupport::tabInto(w.box);
        if (entry == QLatin1String("paste")) {
            TestSupport::pasteInto(w.box, text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            w.pasteFromMenu();
        }
    } else {
        if (entry == QLatin1String("tab"))
            TestSupport::tabInto(w.box);
        else
            TestSupport::clickDateSection(
                w.box, entry == QLatin1String("day")     ? QDateTimeEdit::DaySection
                       : entry == QLatin1String("month") ? QDateTimeEdit::MonthSection
                                                         : QDateTimeEdit::YearSection);
        TestSupport::typeKeys(w.box, text);
        if (finish != QLatin1String("none"))
            QCOMPARE(w.edit()->text(), text); // the text as typed, not a date's sections
        if (finish == QLatin1String("minimise")) {
            TestSupport::minimiseAndRestore(w.window);
            QCOMPARE(w.edit()->text(), text);
            QCOMPARE(t.held(), before);
        }
        if (finish == QLatin1String("tab") || finish == QLatin1String("minimise"))
            QTest::keyClick(w.box, Qt::Key_Tab);
        else if (finish == QLatin1String("enter"))
            QTest::keyClick(w.box, Qt::Key_Return);
        else if (finish == QLatin1String("leave"))
            QTest::mouseClick(w.after, Qt::LeftButton);
    }
    QVERIFY(script->finished());
    QVERIFY(!w.box->typingText());
    if (typed.isValid()) {
        QVERIFY(script->shown().isEmpty());
        QCOMPARE(t.held(), typed);
        QCOMPARE(w.edit()->text(), typed.toString(QStringLiteral("dd.MM.yyyy")));
        if (finish == QLatin1String("tab") || finish == QLatin1String("minimise"))
            QTRY_VERIFY(w.after->hasFocus()); // Tab leaves the box, not for its next section
    } else {
        QCOMPARE(script->shownTexts(),
                 QStringList{QStringLiteral("'%1' не верный формат даты").arg(text.trimmed())});
        QCOMPARE(t.held(), before);
        QCOMPARE(w.box->shownDate(), before);
        QCOMPARE(w.edit()->text().trimmed(), before.toString(QStringLiteral("dd.MM.yyyy")));
    }
    if (kind == QLatin1String("DbDateEdit")) {
        if (journal.agreements.State() == DatasetState::Edit)
            journal.agreements.Post();
        Dataset fresh(ComponentKind::AdoTable);
        journal.open(fresh, QStringLiteral("Agreement"));
        fresh.Locate(QStringLiteral("ID_Agreement"),
                     journal.agreements.FieldByName(QStringLiteral("ID_Agreement")).Value());
        const Field& stored = fresh.FieldByName(QStringLiteral("Score_Date"));
        QCOMPARE(stored.IsNull() ? QDate() : stored.AsDateTime().date(),
                 typed.isValid() ? typed : before);
    }
}

// Besides typing: Esc while typing gives the date back; Up and Down step the
// section under the cursor; Delete over the whole text empties a box that
// may be empty, and a text still typed is read before the dataset posts.
void TestWidgets::dateBoxKeysBesideTyping()
{
    Journal journal;
    DialogScript script;
    DateBoxUnderTest t(journal, QStringLiteral("DbDateEdit"), true);
    DateWindow& w = *t.window;
    TestSupport::tabInto(w.box);
    QTest::keyClicks(w.box, QStringLiteral("15.5"));
    QVERIFY(w.box->typingText());
    QTest::keyClick(w.box, Qt::Key_Escape);
    QVERIFY(!w.box->typingText());
    QCOMPARE(w.edit()->text(), QStringLiteral("01.03.2024"));
    QVERIFY(w.window.isVisible()); // Esc went no further than the box
    QCOMPARE(t.held(), QDate(2024, 3, 1));

    TestSupport::clickDateSection(w.box, QDateTimeEdit::MonthSection);
    QTest::keyClick(w.box, Qt::Key_Up);
    QCOMPARE(t.held(), QDate(2024, 4, 1));

    QTest::keyClicks(w.box, QStringLiteral("1.5.08"));
    journal.agreements.Post(); // still typing: the dataset reads the text first
    QCOMPARE(journal.stored(QStringLiteral("Score_Date")).left(10), QStringLiteral("01.05.2008"));
    QVERIFY(!w.box->typingText());

    w.edit()->selectAll();
    QTest::keyClick(w.box, Qt::Key_Delete);
    QCOMPARE(t.held(), QDate());
    QCOMPARE(w.edit()->text().trimmed(), QString());

    QTest::keyClicks(w.box, QStringLiteral("31.02"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, journal.agreements.Post());
    QCOMPARE(journal.agreements.State(), DatasetState::Edit);
    QCOMPARE(t.held(), QDate());
    QVERIFY(script->shown().isEmpty()); // the caller of Post shows the error
}

void TestWidgets::dateEditReadsTypedText_data()
{
    QTest::addColumn<QString>("how"); // "type" or "paste" into the empty box, "over" a date
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("stored"); // invalid: a message, the field as it was
    const QDate may15(2008, 5, 15);
    QTest::newRow("full date") << "type"
                               << "15.05.2008" << may15;
    QTest::newRow("one-digit month") << "type"
                                     << "15.5.2008" << may15;
    QTest::newRow("digits only") << "type"
                                 << "15052008" << may15;
    QTest::newRow("six digits") << "type"
                                << "150508" << may15;
    QTest::newRow("two-digit year") << "type"
                                    << "15.05.08" << may15;
    QTest::newRow("last century") << "type"
                                  << "1.2.75" << QDate(1975, 2, 1);
    QTest::newRow("other separator") << "type"
                                     << "15/05/2008" << may15;
    QTest::newRow("no such day") << "type"
                                 << "31.02.2008" << QDate();
    QTest::newRow("no date") << "type"
                             << "завтра" << QDate();
    QTest::newRow("pasted") << "paste"
                            << " 15.05.2008 " << may15;
    QTest::newRow("pasted no date") << "paste"
                                    << "15.05.20x8" << QDate();
    QTest::newRow("over a date") << "over"
                                 << "15.5.2008" << may15;
    QTest::newRow("no date over a date") << "over"
                                         << "99.99.9999" << QDate();
}

// Typed into an empty box, over the whole text of a date or pasted, a date
// reaches the field as the user means it; a text that is no date is shown
// as the conversion error and the field keeps its value.
void TestWidgets::dateEditReadsTypedText()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QDate, stored);
    Journal journal;
    DialogScript script;
    const auto edit = bound<DbDateEdit>(journal, QStringLiteral("Score_Date"));
    edit->show();
    if (how != QLatin1String("over")) {
        journal.agreements.Next();
        journal.agreements.Next(); // no date: the box is empty
    }
    const Field& date = journal.agreements.FieldByName(QStringLiteral("Score_Date"));
    const QVariant before = date.Value();
    edit->setFocus();
    if (!stored.isValid())
        script->answer(mrOk);
    if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(edit.get(), QKeySequence::Paste);
    } else {
        if (how == QLatin1String("over"))
            edit->findChild<QLineEdit*>()->selectAll();
        TestSupport::typeText(edit.get(), text);
        QTest::keyClick(edit.get(), Qt::Key_Return);
    }
    QVERIFY(script->finished());
    if (stored.isValid()) {
        QVERIFY(script->shown().isEmpty());
        QCOMPARE(date.AsDateTime().date(), stored);
        QCOMPARE(edit->text(), stored.toString(QStringLiteral("dd.MM.yyyy")));
        journal.agreements.Post();
        Dataset fresh(ComponentKind::AdoTable);
        journal.open(fresh, QStringLiteral("Agreement"));
        fresh.Locate(QStringLiteral("ID_Agreement"),
                     journal.agreements.FieldByName(QStringLiteral("ID_Agreement")).Value());
        QCOMPARE(fresh.FieldByName(QStringLiteral("Score_Date")).AsDateTime().date(), stored);
    } else {
        QCOMPARE(script->shownTexts(),
                 QStringList{QStringLiteral("'%1' не верный формат даты").arg(text.trimmed())});
        QCOMPARE(date.Value(), before);
        QCOMPARE(edit->shownDate(), before.isNull() ? QDate() : before.toDateTime().date());
    }
}
