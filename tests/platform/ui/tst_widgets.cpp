/*
 * Tests data-bound widgets against a Journal fixture holding agreement rows. Each bound widget
 * kind is described once in a table: the field it binds, how it is made and bound, how its shown
 * value is read as text, and how a user changes it. Data-driven tests then run the same scenario
 * over every kind. The scenarios cover following the dataset's cursor, user changes reaching Post,
 * Cancel restoring the row, locks, read-only state set by the form, and number conversion. Further
 * tests cover inserting into an empty journal, display formats, combo and check box values,
 * keyboard entry, lookups, and the captions used in required-field errors.
 */
#include "tst_widgets.h"

#include "platform/db/DbError.h"

#include <QFormLayout>
#include <QPushButton>

namespace {

// One kind of bound widget as a test drives it: how it is made and bound,
// what it shows, and what a user does to change it.
struct WidgetKind
{
    // The dataset column this kind is bound to, which the tests also read back through
    // journal.stored.
    QString field;
    std::function<std::unique_ptr<QWidget>(Journal&)> make;
    // Returns what the widget shows as text. A check box reports "ticked" or "clear", so every
    // kind compares as a string.
    std::function<QString(QWidget*)> shown;
    // Changes the value the way a user would, by typing, clicking or pressing a key, never through
    // the dataset.
    std::function<void(QWidget*)> userChange;
};

// The table is built once, on the first call. Names come from widgetKindNames or from data rows
// that match its keys.
const WidgetKind& widgetKind(const QString& name)
{
    static const QHash<QString, WidgetKind> kinds{
        {QStringLiteral("DbEdit"),
         {QStringLiteral("Cust_Name"),
          [](Journal& j) { return bound<DbEdit>(j, QStringLiteral("Cust_Name")); },
          [](QWidget* w) { return static_cast<DbEdit*>(w)->text(); },
          [](QWidget* w) {
              // Selects everything first, so the typed text replaces the value instead of being
              // inserted into it.
              static_cast<DbEdit*>(w)->selectAll();
              TestSupport::typeText(w, QStringLiteral("Ґонта"));
          }}},
        {QStringLiteral("DbMemo"),
         {QStringLiteral("Note"),
          [](Journal& j) { return bound<DbMemo>(j, QStringLiteral("Note")); },
          [](QWidget* w) { return static_cast<DbMemo*>(w)->toPlainText(); },
          [](QWidget* w) {
              // Moves to the end, so "!" is appended to the note. The userChange row therefore
              // expects the first row's note followed by "!".
              static_cast<DbMemo*>(w)->moveCursor(QTextCursor::End);
              TestSupport::typeText(w, QStringLiteral("!"));
          }}},
        {QStringLiteral("DbCheckBox"),
         {QStringLiteral("fDelete"),
          [](Journal& j) { return bound<DbCheckBox>(j, QStringLiteral("fDelete")); },
          [](QWidget* w) {
              return static_cast<DbCheckBox*>(w)->isChecked() ? QStringLiteral("ticked")
                                                              : QStringLiteral("clear");
          },
          [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, 6)); }}},
        {QStringLiteral("DbComboBox"),
         {QStringLiteral("City"),
          [](Journal& j) {
              // The items are set after binding, and the box is expected to show the row's city
              // from this list.
              auto box = bound<DbComboBox>(j, QStringLiteral("City"));
              box->setItems(
                  {QStringLiteral("Київ"), QStringLiteral("Львів"), QStringLiteral("Одеса")});
              return box;
          },
          [](QWidget* w) { return static_cast<DbComboBox*>(w)->currentText(); },
          [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }}},
        {QStringLiteral("DbLookupComboBox"),
         {QStringLiteral("ID_TypeState"),
          [](Journal& j) {
              auto box = bound<DbLookupComboBox>(j, QStringLiteral("ID_TypeState"));
              // The list comes from the journal's states. The key field is what gets stored and
              // the list field is what gets shown, so the "stores the key" row expects "2" rather
              // than a name.
              box->setListSource(&j.stateSource);
              box->setKeyField(QStringLiteral("ID_TypeState"));
              box->setListField(QStringLiteral("Name"));
              return box;
          },
          [](QWidget* w) { return static_cast<DbLookupComboBox*>(w)->currentText(); },
          [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }}},
        {QStringLiteral("DbDateEdit"),
         {QStringLiteral("Score_Date"),
          [](Journal& j) { return bound<DbDateEdit>(j, QStringLiteral("Score_Date")); },
          [](QWidget* w) {
              return static_cast<DbDateEdit*>(w)->shownDate().toString(
                  QStringLiteral("dd.MM.yyyy"));
          },
          [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }}},
    };
    return kinds.find(name).value();
}

// Must name exactly the keys of widgetKind's table, since the data rows are generated from this
// list.
QStringList widgetKindNames()
{
    return {QStringLiteral("DbEdit"),           QStringLiteral("DbMemo"),
            QStringLiteral("DbCheckBox"),       QStringLiteral("DbComboBox"),
            QStringLiteral("DbLookupComboBox"), QStringLiteral("DbDateEdit")};
}

} // namespace

// --- bound widgets ----------------------------------------------------------------

void TestWidgets::boundWidgetShowsRowAndFollowsScroll_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // empty is what the third row shows. The test's comment calls it a row of empty values, yet
    // some kinds expect text there because their field is set in that row.
    QTest::addColumn<QString>("empty");
    QTest::newRow("DbEdit") << "DbEdit"
                            << "Іванов"
                            << "Петренко"
                            << "Сидоренко";
    QTest::newRow("DbMemo") << "DbMemo"
                            << "перший\nрядок"
                            << ""
                            << "x";
    QTest::newRow("DbCheckBox") << "DbCheckBox"
                                << "clear"
                                << "ticked"
                                << "clear";
    QTest::newRow("DbComboBox") << "DbComboBox"
                                << "Київ"
                                << "Львів"
                                << "";
    QTest::newRow("DbLookupComboBox") << "DbLookupComboBox"
                                      << "В роботі"
                                      << "Виконано"
                                      << "";
    QTest::newRow("DbDateEdit") << "DbDateEdit"
                                << "01.03.2024"
                                << "05.03.2024"
                                << "";
}

// Follows the cursor through Next, Next and First, then Close. With the dataset closed, every kind
// is expected to show nothing, and a check box reports "clear".
void TestWidgets::boundWidgetShowsRowAndFollowsScroll()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, empty);
    Journal journal;
    const WidgetKind& k = widgetKind(kind);
    const std::unique_ptr<QWidget> widget = k.make(journal);
    QCOMPARE(k.shown(widget.get()), first);
    journal.agreements.Next();
    QCOMPARE(k.shown(widget.get()), second);
    journal.agreements.Next(); // a row of empty values
    QCOMPARE(k.shown(widget.get()), empty);
    journal.agreements.First();
    QCOMPARE(k.shown(widget.get()), first);
    journal.agreements.Close();
    QCOMPARE(k.shown(widget.get()), kind == u"DbCheckBox" ? QStringLiteral("clear") : QString());
}

void TestWidgets::userChangeEditsAndReachesPost_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::newRow("DbEdit") << "DbEdit"
                            << "Ґонта";
    // The memo shows a line break as "\n" but is expected to store it as CR LF.
    QTest::newRow("DbMemo keeps CR LF") << "DbMemo"
                                        << "перший\r\nрядок!";
    // A ticked check box with no configured values is expected to store "True".
    QTest::newRow("DbCheckBox") << "DbCheckBox"
                                << "True";
    QTest::newRow("DbComboBox") << "DbComboBox"
                                << "Львів";
    QTest::newRow("DbLookupComboBox stores the key") << "DbLookupComboBox"
                                                     << "2";
    QTest::newRow("DbDateEdit") << "DbDateEdit"
                                << "02.03.2024";
}

// The user change alone must put the dataset into Edit. Post is then called without any focus
// change or Enter, and the stored value and the shown text are both checked afterwards.
void TestWidgets::userChangeEditsAndReachesPost()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    Journal journal;
    const WidgetKind& k = widgetKind(kind);
    const std::unique_ptr<QWidget> widget = k.make(journal);
    widget->show();
    k.userChange(widget.get());
    QCOMPARE(journal.agreements.State(), DatasetState::Edit);
    const QString shown = k.shown(widget.get());
    // No focus change and no Enter: the value is already in the field.
    journal.agreements.Post();
    QCOMPARE(journal.stored(k.field), stored);
    QCOMPARE(k.shown(widget.get()), shown);
}

void TestWidgets::cancelledEditShowsTheRowAgain_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : widgetKindNames())
        QTest::newRow(qPrintable(kind)) << kind;
}

// After Cancel, the box is expected to show the row's old value again. The stored value is
// expected to equal the field's value, so nothing was written.
void TestWidgets::cancelledEditShowsTheRowAgain()
{
    QFETCH(QString, kind);
    Journal journal;
    const WidgetKind& k = widgetKind(kind);
    const std::unique_ptr<QWidget> widget = k.make(journal);
    widget->show();
    const QString before = k.shown(widget.get());
    k.userChange(widget.get());
    QVERIFY(k.shown(widget.get()) != before);
    journal.agreements.Cancel();
    QCOMPARE(k.shown(widget.get()), before);
    QCOMPARE(journal.stored(k.field), journal.agreements.FieldByName(k.field).AsString());
}

// Each kind is run under all three locks: read-only dataset, read-only field, and automatic edit
// switched off.
void TestWidgets::lockedFieldIgnoresTheUser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Journal::Lock>("lock");
    for (const QString& kind : widgetKindNames()) {
        QTest::addRow("%s, read-only dataset", qPrintable(kind))
            << kind << Journal::Lock::DatasetReadOnly;
        QTest::addRow("%s, read-only field", qPrintable(kind))
            << kind << Journal::Lock::FieldReadOnly;
        QTest::addRow("%s, no automatic edit", qPrintable(kind))
            << kind << Journal::Lock::AutoEditOff;
    }
}

// Under any lock, the user's change must leave the dataset in Browse and the shown value
// unchanged.
void TestWidgets::lockedFieldIgnoresTheUser()
{
    QFETCH(QString, kind);
    QFETCH(Journal::Lock, lock);
    const WidgetKind& k = widgetKind(kind);
    // The lock is applied to this kind's own field.
    Journal journal(lock, k.field);
    const std::unique_ptr<QWidget> widget = k.make(journal);
    widget->show();
    const QString before = k.shown(widget.get());
    k.userChange(widget.get());
    QCOMPARE(journal.agreements.State(), DatasetState::Browse);
    QCOMPARE(k.shown(widget.get()), before);
    if (lock == Journal::Lock::AutoEditOff) {
        // Once the program starts the edit, the user may change the field.
        journal.agreements.Edit();
        k.userChange(widget.get());
        QVERIFY(k.shown(widget.get()) != before);
    }
}

// Combo kinds get no base-class row, because fixBox has no Qt base-class path for them.
void TestWidgets::boxFixedByTheFormStaysFixed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughBase"); // the form holds the box as its Qt base class
    for (const QString& kind : widgetKindNames()) {
        if (kind == u"DbCheckBox")
            continue; // a check box has no read-only state: a form disables it
        QTest::addRow("%s", qPrintable(kind)) << kind << false;
        if (kind != u"DbComboBox" && kind != u"DbLookupComboBox")
            QTest::addRow("%s, set through its Qt base", qPrintable(kind)) << kind << true;
    }
}

namespace {

// The form's word on a box: fixed (read-only) or left to its binding.
void fixBox(QWidget* box, bool fixed, bool throughBase)
{
    // With throughBase, the Qt base class's setter is called through a static_cast. That
    // base-class call cannot run any override the bound class adds, so the test shows that the
    // fixed state holds even then. Both combo kinds are reached through BoundComboBox.
    if (auto* edit = qobject_cast<DbEdit*>(box))
        throughBase ? static_cast<QLineEdit*>(edit)->setReadOnly(fixed) : edit->setReadOnly(fixed);
    else if (auto* memo = qobject_cast<DbMemo*>(box))
        throughBase ? static_cast<QPlainTextEdit*>(memo)->setReadOnly(fixed)
                    : memo->setReadOnly(fixed);
    else if (auto* date = qobject_cast<DbDateEdit*>(box))
        throughBase ? static_cast<QAbstractSpinBox*>(date)->setReadOnly(fixed)
                    : date->setReadOnly(fixed);
    else if (auto* combo = qobject_cast<BoundComboBox*>(box))
        combo->setReadOnly(fixed);
}

} // namespace

// A box the form makes read-only (a key, a stamp, a name shown) stays so
// whatever its binding does next: an edit started, cancelled, the dataset
// closed and opened, the box bound again. Only once the form frees it does
// the binding decide.
void TestWidgets::boxFixedByTheFormStaysFixed()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughBase);
    Journal journal;
    const WidgetKind& k = widgetKind(kind);
    const std::unique_ptr<QWidget> widget = k.make(journal);
    widget->show();
    fixBox(widget.get(), true, throughBase);
    const QString before = k.shown(widget.get());
    // Each step is followed by a user change. The box must still show its old value, and the
    // dataset may be in Edit only if nothing was modified, as after "edit started".
    const QList<std::pair<const char*, std::function<void()>>> steps{
        {"as shown", [] {}},
        {"edit started", [&] { journal.agreements.Edit(); }},
        {"edit cancelled", [&] { journal.agreements.Cancel(); }},
        {"dataset closed and opened",
         [&] {
             journal.agreements.Close();
             journal.agreements.Open();
         }},
        {"bound again",
         [&] {
             // The binding is found as a child FieldLink of the widget. It is unbound and bound
             // again to the journal's source.
             auto* bound = widget->findChild<FieldLink*>();
             bound->setDataSource(nullptr);
             bound->setDataSource(&journal.source);
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        k.userChange(widget.get());
        QVERIFY2(k.shown(widget.get()) == before, name);
        QVERIFY2(journal.agreements.State() == DatasetState::Browse ||
                     !journal.agreements.Modified(),
                 name);
    }
    // Nothing the user did while the box was fixed reached the database.
    QCOMPARE(journal.stored(k.field), journal.agreements.FieldByName(k.field).AsString());
    // Freeing the box hands control back to the binding, so the next change must take effect.
    fixBox(widget.get(), false, throughBase);
    k.userChange(widget.get());
    QVERIFY(k.shown(widget.get()) != before);
}

// The field first shows "100,5", with a comma as the decimal separator. After typing "1x", the
// field holds 1.0, the value before the "x". Post and Next both throw ConversionError and leave
// the dataset in Edit on the first record. Enter shows one error message, answered by the scripted
// mrOk, and keeps the text. Backspace then removes the "x", ",25" is typed, and "1,25" is stored.
void TestWidgets::numberTextWaitsUntilItIsAValue()
{
    Journal journal;
    DialogScript script;
    script->answer(mrOk);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Summ"));
    QCOMPARE(edit->text(), QStringLiteral("100,5"));
    edit->selectAll();
    TestSupport::typeText(edit.get(), QStringLiteral("1x"));
    QCOMPARE(journal.agreements.FieldByName(QStringLiteral("Summ")).AsFloat(), 1.0);
    // The dataset will not post or move past a text it cannot take.
    QVERIFY_THROWS_EXCEPTION(ConversionError, journal.agreements.Post());
    QVERIFY_THROWS_EXCEPTION(ConversionError, journal.agreements.Next());
    QCOMPARE(journal.agreements.State(), DatasetState::Edit);
    QCOMPARE(journal.agreements.RecNo(), 1);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QCOMPARE(script->shown().size(), 1);
    QCOMPARE(script->shown().first().type, MsgType::Error);
    QCOMPARE(edit->text(), QStringLiteral("1x")); // left for the user to correct
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    TestSupport::typeText(edit.get(), QStringLiteral(",25"));
    journal.agreements.Post();
    QCOMPARE(journal.stored(QStringLiteral("Summ")), QStringLiteral("1,25"));
}

// Every row is deleted and the dataset refreshed, so typing must start an Insert rather than an
// Edit. The grid shows the pending row at once. After Post, the database holds the row and the new
// row has an ID_Agreement.
void TestWidgets::typingIntoAnEmptyJournalInsertsARow()
{
    Journal journal;
    journal.connection->exec(QStringLiteral("DELETE FROM Agreement"));
    journal.agreements.Refresh();
    auto grid = shownGrid(journal, {{QStringLiteral("Cust_Name"), QStringLiteral("Замовник")}});
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Cust_Name"));
    TestSupport::typeText(edit.get(), QStringLiteral("Ющенко"));
    QCOMPARE(journal.agreements.State(), DatasetState::Insert);
    QCOMPARE(grid->model()->rowCount(), 1); // the row being inserted
    QCOMPARE(cellText(*grid, 0, 0), QStringLiteral("Ющенко"));
    journal.agreements.Post();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(
        journal.connection->scalar(QStringLiteral("SELECT Cust_Name FROM Agreement")).toString(),
        QStringLiteral("Ющенко"));
    QVERIFY(!journal.agreements.FieldByName(QStringLiteral("ID_Agreement")).IsNull());
    QCOMPARE(edit->text(), QStringLiteral("Ющенко"));
}

// The display format applies only while the box lacks focus. Without focus 100.5 shows as
// "100,50", and with focus it shows as "100,5". After 2500 is typed and focus leaves, the expected
// text is "2 500,00" with a non-breaking space as the group separator, and the field holds 2500.
void TestWidgets::editShowsDisplayTextUntilFocused()
{
    Journal journal;
    journal.agreements.FieldByName(QStringLiteral("Summ"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new DbEdit(&window);
    edit->move(0, 40);
    edit->setDataSource(&journal.source);
    edit->setDataField(QStringLiteral("Summ"));
    window.show();
    // The window is made active so that setFocus takes effect. QTRY_VERIFY waits for focus to
    // arrive.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("100,50"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("100,5"));
    edit->selectAll();
    TestSupport::typeText(edit, QStringLiteral("2500"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("2\u00A0500,00"));
    QCOMPARE(journal.agreements.FieldByName(QStringLiteral("Summ")).AsFloat(), 2500.0);
}

// The field is City, the checked value is "Київ" and the unchecked value is "Львів". The first row
// is therefore ticked and the second is clear. Clicking on the first row clears the box and is
// expected to store "Львів".
void TestWidgets::checkBoxValuesAreConfigurable()
{
    Journal journal;
    const auto box = bound<DbCheckBox>(journal, QStringLiteral("City"));
    box->setValueChecked(QStringLiteral("Київ"));
    box->setValueUnchecked(QStringLiteral("Львів"));
    box->show();
    QVERIFY(box->isChecked());
    journal.agreements.Next(); // Львів
    QVERIFY(!box->isChecked());
    journal.agreements.First();
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(!box->isChecked());
    journal.agreements.Post();
    QCOMPARE(journal.stored(QStringLiteral("City")), QStringLiteral("Львів"));
}

void TestWidgets::comboBoxStoresTextTypedOrPicked_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("typed"); // empty: the user presses Down
    QTest::addColumn<QString>("stored");
    QTest::newRow("typed, not in the list") << true << "Херсон"
                                            << "Херсон";
    QTest::newRow("picked in an editable box") << true << ""
                                               << "Львів";
    QTest::newRow("picked from a fixed list") << false << ""
                                              << "Львів";
    QTest::newRow("a fixed list takes no typing") << false << "Херсон"
                                                  << "Київ";
}

// An editable box stores what is typed even if it is not in the list. Down picks the next item,
// "Львів". A fixed list ignores typing and stays on "Київ".
void TestWidgets::comboBoxStoresTextTypedOrPicked()
{
    QFETCH(bool, editable);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Journal journal;
    const auto box = bound<DbComboBox>(journal, QStringLiteral("City"));
    box->setEditable(editable);
    box->setItems({QStringLiteral("Київ"), QStringLiteral("Львів"), QStringLiteral("Одеса")});
    box->show();
    QCOMPARE(box->currentText(), QStringLiteral("Київ"));
    if (typed.isEmpty()) {
        QTest::keyClick(box.get(), Qt::Key_Down);
    } else {
        if (editable)
            box->lineEdit()->selectAll();
        // An editable box takes keys in its line edit, while a fixed list takes them on the combo
        // itself.
        TestSupport::typeText(editable ? static_cast<QWidget*>(box->lineEdit()) : box.get(), typed);
    }
    QCOMPARE(box->currentText(), stored);
    // Post runs only when an edit started; a fixed list that ignored typing leaves the dataset in
    // Browse.
    if (journal.agreements.State() == DatasetState::Edit)
        journal.agreements.Post();
    QCOMPARE(journal.stored(QStringLiteral("City")), stored);
}

void TestWidgets::textEnteredByKeyIsReplacedByTyping_data()
{
    QTest::addColumn<QString>("kind"); // DbEdit, DbMemo, DbComboBox or DbGrid
    QTest::addColumn<QString>("field");
    // The id picks the agreement row that the dataset is positioned on before the box is built.
    QTest::addColumn<int>("id");        // the agreement shown (3 has no city)
    QTest::addColumn<QString>("entry"); // tab, backtab, shortcut (the label's), click (at the end)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // clang-format off
    QTest::newRow("number by Tab") << "DbEdit" << "Summ" << 1 << "tab" << "777" << "777";
    QTest::newRow("number by Backtab") << "DbEdit" << "Summ" << 1 << "backtab" << "777" << "777";
    QTest::newRow("number by its label's shortcut")
        << "DbEdit" << "Summ" << 1 << "shortcut" << "777" << "777";
    QTest::newRow("text by Tab") << "DbEdit" << "Cust_Name" << 1 << "tab" << "Коваль" << "Коваль";
    QTest::newRow("empty text by Tab") << "DbEdit" << "City" << 3 << "tab" << "Львів" << "Львів";
    QTest::newRow("text clicked at its end")
        << "DbEdit" << "Cust_Name" << 1 << "click" << "а" << "Іванова";
    // A click at the end places the cursor after "100,5", so the typed "7" gives "100,57" instead
    // of replacing the value.
    QTest::newRow("number clicked at its end")
        << "DbEdit" << "Summ" << 1 << "click" << "7" << "100,57";
    QTest::newRow("editable list by Tab") << "DbComboBox" << "City" << 1 << "tab" << "Одеса" << "Одеса";
    QTest::newRow("editable list by Backtab")
        << "DbComboBox" << "City" << 1 << "backtab" << "Херсон" << "Херсон";
    QTest::newRow("empty editable list by Tab")
        << "DbComboBox" << "City" << 3 << "tab" << "Херсон" << "Херсон";
    QTest::newRow("memo by Tab") << "DbMemo" << "Note" << 1 << "tab" << "Етап" << "Етап";
    QTest::newRow("memo by Backtab") << "DbMemo" << "Note" << 1 << "backtab" << "Етап" << "Етап";
    QTest::newRow("memo by its label's shortcut")
        << "DbMemo" << "Note" << 1 << "shortcut" << "Етап" << "Етап";
    QTest::newRow("empty memo by Tab") << "DbMemo" << "Note" << 2 << "tab" << "Етап" << "Етап";
    QTest::newRow("memo clicked at its end") << "DbMemo" << "Note" << 3 << "click" << "у" << "xу";
    QTest::newRow("grid cell by Tab") << "DbGrid" << "Summ" << 1 << "tab" << "777" << "777";
    QTest::newRow("grid text cell by Tab") << "DbGrid" << "Cust_Name" << 1 << "tab" << "Коваль" << "Коваль";
    // clang-format on
}

// A bound box entered from the keyboard (Tab, Backtab, its label's
// shortcut) has its whole text selected, as a plain line edit has: what the
// user types replaces the value, in a memo too; Tab leaves the box (a memo
// takes no tab character). A click places the cursor where it falls.
void TestWidgets::textEnteredByKeyIsReplacedByTyping()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(int, id);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Journal journal;
    // Positions the journal on the row's agreement before any box is bound.
    QVERIFY(journal.agreements.Locate(QStringLiteral("ID_Agreement"), id));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* label = new QLabel(QStringLiteral("&Box"));
    QWidget* box = nullptr;
    // A click goes to the part that shows the text: a memo's viewport or a combo's line edit. It
    // stays null for a grid, and grid rows never click.
    QWidget* textBox = nullptr; // where the text is shown and clicked
    if (kind == QLatin1String("DbEdit")) {
        auto* edit = new DbEdit;
        edit->setDataSource(&journal.source);
        edit->setDataField(field);
        box = textBox = edit;
    } else if (kind == QLatin1String("DbMemo")) {
        auto* memo = new DbMemo;
        memo->setDataSource(&journal.source);
        memo->setDataField(field);
        box = memo;
        textBox = memo->viewport();
    } else if (kind == QLatin1String("DbComboBox")) {
        auto* combo = new DbComboBox;
        combo->setDataSource(&journal.source);
        combo->setDataField(field);
        combo->setItems({QStringLiteral("Київ"), QStringLiteral("Львів"), QStringLiteral("Одеса")});
        box = combo;
        textBox = combo->lineEdit();
    } else {
        auto* grid = new DbGrid;
        grid->setDataSource(&journal.source);
        grid->setEditable(true);
        // RecNo counts from 1 and model rows from 0, hence the -1. The column is the field's
        // index.
        grid->setCurrentIndex(grid->model()->index(journal.agreements.RecNo() - 1,
                                                   journal.agreements.FieldByName(field).Index()));
        box = grid;
    }
    auto* after = new QLineEdit;
    // The label's "&Box" gives Alt+B, and the buddy makes that shortcut move focus to the box.
    label->setBuddy(box);
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(label), box,
                            static_cast<QWidget*>(after)})
        layout->addWidget(widget);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (entry == QLatin1String("tab")) {
        TestSupport::tabInto(box);
    } else if (entry == QLatin1String("backtab")) {
        after->setFocus();
        QTRY_VERIFY(after->hasFocus());
        // The box comes right before after in the layout, so Backtab from after lands on the box.
        QTest::keyClick(after, Qt::Key_Backtab);
    } else if (entry == QLatin1String("shortcut")) {
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_B, Qt::AltModifier);
    } else {
        // Clicks 4 pixels in from the right edge at mid height, so the cursor lands at the end of
        // the text.
        QTest::mouseClick(textBox, Qt::LeftButton, {},
                          QPoint(textBox->width() - 4, textBox->height() / 2));
    }
    QTRY_VERIFY(box->hasFocus());
    // Key by key into whatever has the focus: a grid's first key opens its cell's editor.
    for (QChar typedKey : typed)
        TestSupport::typeText(QApplication::focusWidget(), QString(typedKey));
    // Return commits the grid's cell editor. Tab leaves the other boxes.
    QTest::keyClick(QApplication::focusWidget(),
                    kind == QLatin1String("DbGrid") ? Qt::Key_Return : Qt::Key_Tab);
    QCoreApplication::processEvents(); // the grid closes its editor once the key is handled
    if (kind != QLatin1String("DbGrid"))
        QTRY_VERIFY(after->hasFocus()); // Tab leaves the box, a memo too
    journal.agreements.Post();
    // A separate dataset reads the table again, so the check sees what Post wrote rather than the
    // bound dataset's buffer.
    Dataset fresh(ComponentKind::AdoTable);
    journal.open(fresh, QStringLiteral("Agreement"));
    QVERIFY(fresh.Locate(QStringLiteral("ID_Agreement"), id));
    QCOMPARE(fresh.FieldByName(field).AsString(), stored);
}

// The ID 4 set in Edit has no matching state yet, so the box shows nothing. Once the row is
// inserted and only the states list is refreshed, the box is expected to show the new name without
// being bound again.
void TestWidgets::lookupFollowsItsListReadAgain()
{
    Journal journal;
    const WidgetKind& k = widgetKind(QStringLiteral("DbLookupComboBox"));
    const std::unique_ptr<QWidget> widget = k.make(journal);
    journal.agreements.Edit();
    journal.agreements.FieldByName(QStringLiteral("ID_TypeState")).setValue(4);
    QCOMPARE(k.shown(widget.get()), QString()); // no such state yet
    journal.connection->exec(QStringLiteral("INSERT INTO TypeState VALUES (4, 'Архів')"));
    journal.states.Refresh();
    QCOMPARE(k.shown(widget.get()), QStringLiteral("Архів"));
}

void TestWidgets::emptyRequiredFieldNamedByItsBox_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("layout"); // how the form labels the box
    QTest::addColumn<QString>("named");  // what the refusal names
    QTest::newRow("a label whose buddy is the box") << "Score_Num"
                                                    << "buddy"
                                                    << "Рахунок";
    QTest::newRow("a label whose buddy holds the box") << "Score_Num"
                                                       << "buddy of a panel"
                                                       << "Рахунок";
    QTest::newRow("a row of a form layout") << "City"
                                            << "form row"
                                            << "Місто";
    QTest::newRow("a check box's own text") << "fDelete"
                                            << "check box"
                                            << "Видалено";
    QTest::newRow("the box on screen before one hidden") << "Score_Num"
                                                         << "two forms"
                                                         << "Рахунок";
    QTest::newRow("no caption") << "City"
                                << "bare"
                                << "City";
}

// A new record with a required field left empty is refused by the caption
// the form shows for the field's box, whatever the form lays it out with;
// the column's name only where no box is labelled.
void TestWidgets::emptyRequiredFieldNamedByItsBox()
{
    // For each layout, the refusal must name the caption found for the field's box. For example,
    // the label "&Рахунок:" yields "Рахунок", without the ampersand or the colon. Only the bare
    // layout falls back to the column name.
    QFETCH(QString, field);
    QFETCH(QString, layout);
    QFETCH(QString, named);
    Journal journal;
    journal.agreements.FieldByName(field).setRequired(true);
    QWidget hidden, form;
    QWidget* box = nullptr;
    if (layout == u"check box") {
        auto* check = new DbCheckBox(QStringLiteral("&Видалено"), &form);
        check->setDataSource(&journal.source);
        check->setDataField(field);
        box = check;
        (new QVBoxLayout(&form))->addWidget(check);
    } else {
        auto* edit = new DbEdit;
        edit->setDataSource(&journal.source);
        edit->setDataField(field);
        box = edit;
        if (layout.startsWith(u"buddy")) {
            auto* rows = new QVBoxLayout(&form);
            auto* label = new QLabel(QStringLiteral("&Рахунок:"));
            QWidget* panel = edit;
            if (layout == u"buddy of a panel") {
                panel = new QWidget;
                (new QHBoxLayout(panel))->addWidget(edit);
            }
            label->setBuddy(panel);
            rows->addWidget(label);
            rows->addWidget(panel);
        } else if (layout == u"form row") {
            auto* rows = new QFormLayout(&form);
            auto* line = new QHBoxLayout;
            line->addWidget(edit);
            line->addWidget(new QPushButton(QStringLiteral("...")));
            // The box shares its row with a button through an inner layout, so the caption belongs
            // to the row and not to a buddy.
            rows->addRow(QStringLiteral("Місто"), line);
        } else if (layout == u"two forms") {
            auto* other = new DbEdit;
            other->setDataSource(&journal.source);
            other->setDataField(field);
            auto* otherLabel = new QLabel(QStringLiteral("Інше"));
            otherLabel->setBuddy(other);
            auto* hiddenRows = new QVBoxLayout(&hidden);
            hiddenRows->addWidget(otherLabel);
            hiddenRows->addWidget(other);
            // The box on screen is asked after the hidden one.
            edit->setDataSource(nullptr);
            edit->setDataSource(&journal.source);
            auto* rows = new QFormLayout(&form);
            rows->addRow(QStringLiteral("Рахунок"), edit);
        } else {
            (new QVBoxLayout(&form))->addWidget(edit);
        }
    }
    form.show();
    // A new record is appended with the required field left empty, and the box is focused before
    // Post.
    journal.agreements.Append();
    box->setFocus();
    try {
        journal.agreements.Post();
        QFAIL("the record should be refused");
    } catch (const DbError& error) {
        QCOMPARE(error.text(), QStringLiteral("Поле '%1' має бути заповнене.").arg(named));
    }
    // The refused record stays in Insert. Cancel drops it, so nothing is left pending.
    QCOMPARE(journal.agreements.State(), DatasetState::Insert);
    journal.agreements.Cancel();
}

VORN_TEST_MAIN(TestWidgets)
