#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/text/AppError.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

ColumnMeta column(const QString& name, ColumnType type, int size = 0, KeyKind key = KeyKind::None)
{
    return ColumnMeta{name, type, size, false, key};
}

// The two tables the widgets are tried on.
class TestCatalog : public MetaCatalog
{
public:
    TestCatalog()
    {
        m_agreement = {
            QStringLiteral("Agreement"),
            {column(QStringLiteral("ID_Agreement"), ColumnType::Integer, 0, KeyKind::Identity),
             column(QStringLiteral("Score_Num"), ColumnType::Varchar, 20),
             column(QStringLiteral("Cust_Name"), ColumnType::Varchar, 50),
             column(QStringLiteral("City"), ColumnType::Varchar, 30),
             column(QStringLiteral("Summ"), ColumnType::Float),
             column(QStringLiteral("Note"), ColumnType::Memo),
             column(QStringLiteral("fDelete"), ColumnType::Bit),
             column(QStringLiteral("Score_Date"), ColumnType::DateTime),
             column(QStringLiteral("ID_TypeState"), ColumnType::Integer)},
            {}};
        m_typeState = {
            QStringLiteral("TypeState"),
            {column(QStringLiteral("ID_TypeState"), ColumnType::Integer, 0, KeyKind::MaxPlusOne),
             column(QStringLiteral("Name"), ColumnType::Varchar, 30)},
            {}};
    }
    const TableMeta* table(const QString& name) const override
    {
        if (name.compare(m_agreement.name, Qt::CaseInsensitive) == 0)
            return &m_agreement;
        if (name.compare(m_typeState.name, Qt::CaseInsensitive) == 0)
            return &m_typeState;
        return nullptr;
    }

private:
    TableMeta m_agreement, m_typeState;
};

// A small journal in a fresh SQLite file: agreements and a state directory,
// each open behind a DataSource.
struct Journal
{
    enum class Lock
    {
        None,
        DatasetReadOnly,
        FieldReadOnly,
        AutoEditOff
    };

    explicit Journal(Lock lock = Lock::None, const QString& lockedField = {})
    {
        Connection::Params params;
        params.file = folder.file(QStringLiteral("journal.sqlite"));
        connection = Connection::open(params);
        connection->setCatalog(&catalog);
        connection->runScript(QStringLiteral(
            "CREATE TABLE Agreement (ID_Agreement integer PRIMARY KEY AUTOINCREMENT, "
            "Score_Num varchar(20), Cust_Name varchar(50), City varchar(30), "
            "Summ double precision, Note text, fDelete smallint, Score_Date timestamp, "
            "ID_TypeState integer);\n"
            "CREATE TABLE TypeState (ID_TypeState integer PRIMARY KEY, Name varchar(30));\n"
            "INSERT INTO TypeState VALUES (1, 'В роботі'), (2, 'Виконано'), (3, 'Скасовано');\n"
            "INSERT INTO Agreement VALUES "
            "(1, '1/24', 'Іванов', 'Київ', 100.5, 'перший' || char(13, 10) || 'рядок', 0, "
            "'2024-03-01 00:00:00', 1), "
            "(2, '2/24', 'Петренко', 'Львів', 2000, NULL, 1, '2024-03-05 10:30:00', 2), "
            "(3, '3/24', 'Сидоренко', NULL, 0, 'x', NULL, NULL, NULL), "
            "(4, '12/5', 'Коваль', 'Одеса', 50, NULL, 0, '2024-04-01 00:00:00', 1), "
            "(5, '13/5', 'Шевченко', 'Київ', 75, NULL, 1, '2024-04-02 00:00:00', 3);"));
        open(agreements, QStringLiteral("Agreement"));
        open(states, QStringLiteral("TypeState"));
        if (lock == Lock::DatasetReadOnly) {
            agreements.Close();
            agreements.setReadOnly(true);
            agreements.Open();
        } else if (lock == Lock::FieldReadOnly) {
            agreements.FieldByName(lockedField).setReadOnly(true);
        }
        source.setAutoEdit(lock != Lock::AutoEditOff);
    }

    void open(Dataset& dataset, const QString& table)
    {
        dataset.setObjectName(table);
        dataset.setConnection(connection.get());
        dataset.setTableName(table);
        dataset.setIndexFieldNames(dataset.KeyFields().value(0));
        dataset.Open();
    }

    // A field of agreement 1 as the database holds it, read afresh.
    QString stored(const QString& field)
    {
        Dataset fresh(ComponentKind::AdoTable);
        open(fresh, QStringLiteral("Agreement"));
        fresh.Locate(QStringLiteral("ID_Agreement"), 1);
        return fresh.FieldByName(field).AsString();
    }

    TestSupport::TempFolder folder;
    TestCatalog catalog;
    std::unique_ptr<Connection> connection;
    Dataset agreements{ComponentKind::AdoTable};
    Dataset states{ComponentKind::AdoTable};
    DataSource source{&agreements};
    DataSource stateSource{&states};
};

// One kind of bound widget as a test drives it: how it is made and bound,
// what it shows, and what a user does to change it.
struct WidgetKind
{
    QString field;
    std::function<std::unique_ptr<QWidget>(Journal&)> make;
    std::function<QString(QWidget*)> shown;
    std::function<void(QWidget*)> userChange;
};

template <class W> std::unique_ptr<W> bound(Journal& journal, const QString& field)
{
    auto widget = std::make_unique<W>();
    widget->setDataSource(&journal.source);
    widget->setDataField(field);
    return widget;
}

const WidgetKind& widgetKind(const QString& name)
{
    static const QHash<QString, WidgetKind> kinds{
        {QStringLiteral("DbEdit"),
         {QStringLiteral("Cust_Name"),
          [](Journal& j) { return bound<DbEdit>(j, QStringLiteral("Cust_Name")); },
          [](QWidget* w) { return static_cast<DbEdit*>(w)->text(); },
          [](QWidget* w) {
              static_cast<DbEdit*>(w)->selectAll();
              TestSupport::typeText(w, QStringLiteral("Ґонта"));
          }}},
        {QStringLiteral("DbMemo"),
         {QStringLiteral("Note"),
          [](Journal& j) { return bound<DbMemo>(j, QStringLiteral("Note")); },
          [](QWidget* w) { return static_cast<DbMemo*>(w)->toPlainText(); },
          [](QWidget* w) {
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

QStringList widgetKindNames()
{
    return {QStringLiteral("DbEdit"),           QStringLiteral("DbMemo"),
            QStringLiteral("DbCheckBox"),       QStringLiteral("DbComboBox"),
            QStringLiteral("DbLookupComboBox"), QStringLiteral("DbDateEdit")};
}

// A grid over the journal, on screen so that clicks and painting are real.
std::unique_ptr<DbGrid> shownGrid(Journal& journal, const DbColumns& columns = {})
{
    auto grid = std::make_unique<DbGrid>();
    grid->setDataSource(&journal.source);
    grid->setColumns(columns);
    grid->resize(640, 300);
    grid->show();
    return grid;
}

void clickRow(DbGrid& grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = grid.model()->index(row, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.visualRect(index).center());
}

QString cellText(const DbGrid& grid, int row, int column)
{
    return grid.model()->index(row, column).data().toString();
}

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

Q_DECLARE_METATYPE(Journal::Lock)

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void boundWidgetShowsRowAndFollowsScroll_data();
    void boundWidgetShowsRowAndFollowsScroll();
    void userChangeEditsAndReachesPost_data();
    void userChangeEditsAndReachesPost();
    void cancelledEditShowsTheRowAgain_data();
    void cancelledEditShowsTheRowAgain();
    void lockedFieldIgnoresTheUser_data();
    void lockedFieldIgnoresTheUser();
    void numberTextWaitsUntilItIsAValue();
    void typingIntoAnEmptyJournalInsertsARow();
    void editShowsDisplayTextUntilFocused();
    void checkBoxValuesAreConfigurable();
    void comboBoxStoresTextTypedOrPicked_data();
    void comboBoxStoresTextTypedOrPicked();
    void dateEditKeepsTimeAndEmpties();
    void dateEditTakesATypedDate();
    void dateTypedReplacesTheShownDate_data();
    void dateTypedReplacesTheShownDate();
    void dateBoxKeysBesideTyping();
    void dateEditReadsTypedText_data();
    void dateEditReadsTypedText();
    void lookupFollowsItsListReadAgain();

    void gridShowsRowsAndFollowsTheDataset();
    void gridShowsTheValueBeingTyped();
    void gridWaitsWhileControlsAreDisabled();
    void gridStaysWhenTheRowCannotBePosted();
    void gridMultiSelectReportsKeys_data();
    void gridMultiSelectReportsKeys();
    void gridSelectionSurvivesRowsReadAgain();
    void gridStyleHookColoursRows();
    void gridOverManyRowsDrawsOnlyRowsOnScreen();
    void gridLayoutRoundTrip();
    void gridLayoutMissingOrDamaged_data();
    void gridLayoutMissingOrDamaged();
    void gridSearchHookGetsTypedCharacter_data();
    void gridSearchHookGetsTypedCharacter();
};

// --- bound widgets ----------------------------------------------------------------

void TestWidgets::boundWidgetShowsRowAndFollowsScroll_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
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
    QTest::newRow("DbMemo keeps CR LF") << "DbMemo"
                                        << "перший\r\nрядок!";
    QTest::newRow("DbCheckBox") << "DbCheckBox"
                                << "True";
    QTest::newRow("DbComboBox") << "DbComboBox"
                                << "Львів";
    QTest::newRow("DbLookupComboBox stores the key") << "DbLookupComboBox"
                                                     << "2";
    QTest::newRow("DbDateEdit") << "DbDateEdit"
                                << "02.03.2024";
}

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

void TestWidgets::lockedFieldIgnoresTheUser()
{
    QFETCH(QString, kind);
    QFETCH(Journal::Lock, lock);
    const WidgetKind& k = widgetKind(kind);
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
        TestSupport::typeText(editable ? static_cast<QWidget*>(box->lineEdit()) : box.get(), typed);
    }
    QCOMPARE(box->currentText(), stored);
    if (journal.agreements.State() == DatasetState::Edit)
        journal.agreements.Post();
    QCOMPARE(journal.stored(QStringLiteral("City")), stored);
}

void TestWidgets::dateEditKeepsTimeAndEmpties()
{
    Journal journal;
    const auto edit = bound<DbDateEdit>(journal, QStringLiteral("Score_Date"));
    edit->show();
    journal.agreements.Next(); // 05.03.2024 10:30
    QTest::keyClick(edit.get(), Qt::Key_Up);
    const Field& date = journal.agreements.FieldByName(QStringLiteral("Score_Date"));
    QCOMPARE(date.AsDateTime(), QDateTime(QDate(2024, 3, 6), QTime(10, 30)));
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
    QCOMPARE(date.AsDateTime(), QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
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

// --- grid -------------------------------------------------------------------------

void TestWidgets::gridShowsRowsAndFollowsTheDataset()
{
    Journal journal;
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                                    {QStringLiteral("Summ"), QStringLiteral("Сума")}});
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Замовник"));
    QCOMPARE(cellText(*grid, 1, 1), QStringLiteral("Петренко"));
    QCOMPARE(cellText(*grid, 0, 2), QStringLiteral("100,5"));
    journal.agreements.Next();
    QCOMPARE(grid->currentIndex().row(), 1);
    clickRow(*grid, 3);
    QCOMPARE(journal.agreements.RecNo(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(journal.agreements.RecNo(), 5);
    journal.agreements.Insert();
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->currentIndex().row(), 4);
    QCOMPARE(cellText(*grid, 5, 1), QStringLiteral("Шевченко"));
    journal.agreements.Cancel();
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->currentIndex().row(), 4);
    QFont bigger = grid->font();
    bigger.setPointSize(bigger.pointSize() * 2);
    const int rowHeight = grid->rowHeight(0);
    grid->setFont(bigger); // the journal's grid font from the settings
    QVERIFY(grid->rowHeight(0) > rowHeight);
    journal.agreements.Close();
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TestWidgets::gridShowsTheValueBeingTyped()
{
    Journal journal;
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Cust_Name"));
    journal.agreements.Next();
    edit->selectAll();
    TestSupport::typeText(edit.get(), QStringLiteral("Їжак"));
    const int column = journal.agreements.FieldByName(QStringLiteral("Cust_Name")).Index();
    QCOMPARE(cellText(*grid, 1, column), QStringLiteral("Їжак"));
    journal.agreements.Cancel();
    QCOMPARE(cellText(*grid, 1, column), QStringLiteral("Петренко"));
}

void TestWidgets::gridWaitsWhileControlsAreDisabled()
{
    Journal journal;
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Cust_Name"));
    journal.agreements.DisableControls();
    journal.connection->exec(QStringLiteral("DELETE FROM Agreement WHERE ID_Agreement = 1"));
    journal.agreements.Refresh();
    journal.agreements.Last();
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(edit->text(), QStringLiteral("Іванов"));
    journal.agreements.EnableControls();
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->currentIndex().row(), 3);
    QCOMPARE(edit->text(), QStringLiteral("Шевченко"));
}

void TestWidgets::gridStaysWhenTheRowCannotBePosted()
{
    Journal journal;
    DialogScript script;
    script->answer(mrOk);
    auto grid = shownGrid(journal);
    const auto edit = bound<DbEdit>(journal, QStringLiteral("Summ"));
    edit->selectAll();
    TestSupport::typeText(edit.get(), QStringLiteral("1x"));
    clickRow(*grid, 2);
    QCOMPARE(script->shown().size(), 1); // the conversion error
    QCOMPARE(journal.agreements.State(), DatasetState::Edit);
    QCOMPARE(journal.agreements.RecNo(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(edit->text(), QStringLiteral("1x"));
}

void TestWidgets::gridMultiSelectReportsKeys_data()
{
    QTest::addColumn<QString>("clicks"); // row numbers; C = with Ctrl, S = with Shift
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("recNo");
    QTest::newRow("plain click selects nothing") << "2" << QVariantList{} << 3;
    QTest::newRow("ctrl adds rows") << "0 C2 C4" << QVariantList{3, 5} << 5;
    QTest::newRow("ctrl again removes") << "0 C2 C4 C2" << QVariantList{5} << 3;
    QTest::newRow("shift takes a range") << "1 S3" << QVariantList{2, 3, 4} << 4;
    QTest::newRow("plain click clears") << "0 C1 C2 4" << QVariantList{} << 5;
}

void TestWidgets::gridMultiSelectReportsKeys()
{
    QFETCH(QString, clicks);
    QFETCH(QVariantList, keys);
    QFETCH(int, recNo);
    Journal journal;
    auto grid = shownGrid(journal);
    grid->setMultiSelect(true);
    for (const QString& click : clicks.split(u' ')) {
        Qt::KeyboardModifiers modifiers;
        if (click.startsWith(u'C'))
            modifiers = Qt::ControlModifier;
        else if (click.startsWith(u'S'))
            modifiers = Qt::ShiftModifier;
        clickRow(*grid, click.right(1).toInt(), modifiers);
    }
    QCOMPARE(grid->selectedKeys(), keys);
    QCOMPARE(journal.agreements.RecNo(), recNo);
}

void TestWidgets::gridSelectionSurvivesRowsReadAgain()
{
    Journal journal;
    auto grid = shownGrid(journal);
    grid->setMultiSelect(true);
    clickRow(*grid, 1);
    clickRow(*grid, 3, Qt::ControlModifier);
    journal.agreements.Edit();
    journal.agreements.FieldByName(QStringLiteral("Cust_Name")).setValue(QStringLiteral("Бойко"));
    journal.agreements.Post();
    QCOMPARE(grid->selectedKeys(), (QVariantList{4}));
    clickRow(*grid, 0, Qt::ControlModifier);
    journal.agreements.setIndexFieldNames(QStringLiteral("Cust_Name")); // rows in another order
    QCOMPARE(grid->selectedKeys().size(), 2);
    QVERIFY(grid->selectedKeys().contains(1));
    QVERIFY(grid->selectedKeys().contains(4));
}

void TestWidgets::gridStyleHookColoursRows()
{
    Journal journal;
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")}});
    const QColor deleted(255, 215, 215);
    QList<int> highlightedRows;
    grid->setStyleHook([&](const DbGridCell& cell, DbCellStyle& style) {
        if (cell.highlighted && !highlightedRows.contains(cell.row))
            highlightedRows.append(cell.row);
        // fDelete is not shown; the hook reads it from the row all the same.
        if (cell.column == 0 && cell.value(QStringLiteral("fDelete")).toInt() == 1 &&
            !cell.highlighted)
            style.background = deleted;
    });
    const auto cellColour = [&](int row, int column) {
        const QImage image = grid->viewport()->grab().toImage();
        const QRect rect = grid->visualRect(grid->model()->index(row, column));
        return image.pixelColor(rect.right() - 2, rect.center().y());
    };
    QCOMPARE(cellColour(1, 0), deleted);
    QCOMPARE(cellColour(4, 0), deleted);
    QVERIFY(cellColour(0, 0) != deleted);
    QVERIFY(cellColour(1, 1) != deleted);
    QCOMPARE(highlightedRows, QList<int>{0});
    // Moving a column changes which one is first on screen.
    grid->horizontalHeader()->moveSection(1, 0);
    QCOMPARE(cellColour(1, 1), deleted);
    QVERIFY(cellColour(1, 0) != deleted);
    // The current row is highlighted and keeps the grid's selection colour.
    journal.agreements.Next();
    QCOMPARE(cellColour(1, 1), grid->palette().color(QPalette::Active, QPalette::Highlight));
}

void TestWidgets::gridOverManyRowsDrawsOnlyRowsOnScreen()
{
    Journal journal;
    journal.connection->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 20005) "
        "INSERT INTO Agreement (ID_Agreement, Score_Num, Cust_Name, Summ) "
        "SELECT i, i || '/24', 'Замовник ' || i, i FROM n"));
    journal.agreements.Refresh();
    auto grid = shownGrid(journal);
    QSet<int> drawn;
    grid->setStyleHook([&](const DbGridCell& cell, DbCellStyle&) { drawn.insert(cell.row); });
    grid->viewport()->grab();
    QCOMPARE(grid->model()->rowCount(), 20005);
    const int onScreen = grid->viewport()->height() / grid->rowHeight(0) + 1;
    QVERIFY2(drawn.size() <= onScreen, qPrintable(QString::number(drawn.size())));
    journal.agreements.Last();
    QCOMPARE(grid->currentIndex().row(), 20004);
    drawn.clear();
    grid->viewport()->grab();
    QVERIFY(drawn.contains(20004));
    QVERIFY(drawn.size() <= onScreen);
}

void TestWidgets::gridLayoutRoundTrip()
{
    Journal journal;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2agr.fbg"));
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")},
                                    {QStringLiteral("Summ"), QStringLiteral("Сума"), 0,
                                     Qt::AlignHCenter | Qt::AlignVCenter},
                                    {QStringLiteral("City"), QStringLiteral("Місто = адреса")}});
    grid->horizontalHeader()->moveSection(2, 0); // the user drags "Сума" first
    grid->horizontalHeader()->resizeSection(1, 211);
    grid->setColumnVisible(QStringLiteral("City"), false);
    const DbColumns expected{
        {QStringLiteral("Summ"), QStringLiteral("Сума"), grid->columnWidth(2),
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Score_Num"), QStringLiteral("Номер"), grid->columnWidth(0)},
        {QStringLiteral("Cust_Name"), QStringLiteral("Замовник"), 211},
        {QStringLiteral("City"),
         QStringLiteral("Місто = адреса"),
         grid->columns().last().width,
         {},
         false}};
    QCOMPARE(grid->columns(), expected);
    journal.agreements.Refresh(); // rows read again keep the user's columns
    QCOMPARE(grid->columns(), expected);
    QVERIFY(grid->saveLayout(path));

    auto next = shownGrid(journal); // every field, until the layout loads
    QVERIFY(next->loadLayout(path));
    QCOMPARE(next->columns(), expected);
    QCOMPARE(next->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Сума"));
    QCOMPARE(cellText(*next, 1, 0), QStringLiteral("2000"));
    QCOMPARE(next->columnWidth(2), 211);
    QVERIFY(next->isColumnHidden(3));
}

void TestWidgets::gridLayoutMissingOrDamaged_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QStringList>("fields");
    const QStringList unchanged{QStringLiteral("Score_Num"), QStringLiteral("Cust_Name")};
    QTest::newRow("missing file") << QByteArray() << unchanged;
    QTest::newRow("no columns") << QByteArray("[Columns]\nCount=0\n") << unchanged;
    QTest::newRow("not a layout") << QByteArray("\x01\x02garbage") << unchanged;
    QTest::newRow("damaged entry is skipped")
        << QByteArray("[Columns]\nCount=3\n[Column1]\nFieldName=Summ\nWidth=abc\n"
                      "[Column2]\nTitle=no field\n[Column3]\nFieldName=City\n")
        << QStringList{QStringLiteral("Summ"), QStringLiteral("City")};
    QTest::newRow("huge count") << QByteArray("[Columns]\nCount=2000000000\n[Column1]\n"
                                              "FieldName=City\n")
                                << QStringList{QStringLiteral("City")};
}

void TestWidgets::gridLayoutMissingOrDamaged()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fields);
    Journal journal;
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2pay.fbg"));
    if (!file.isEmpty())
        QVERIFY(TestSupport::writeFile(path, file));
    auto grid = shownGrid(journal, {{QStringLiteral("Score_Num"), QStringLiteral("Номер")},
                                    {QStringLiteral("Cust_Name"), QStringLiteral("Замовник")}});
    QStringList names;
    grid->loadLayout(path);
    for (const DbColumn& column : grid->columns()) {
        names.append(column.fieldName);
        QVERIFY(column.width > 0);
    }
    QCOMPARE(names, fields);
}

void TestWidgets::gridSearchHookGetsTypedCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("searches");
    QTest::newRow("digit") << "7" << true;
    QTest::newRow("Cyrillic capital") << "Ж" << true;
    QTest::newRow("ґ, code 180") << "ґ" << true;
    QTest::newRow("Ґ, code 165") << "Ґ" << true;
    QTest::newRow("currency sign, code 164") << "¤" << false;
    QTest::newRow("Latin letter") << "a" << false;
    QTest::newRow("not in the code page") << "€" << false; // code 136
    QTest::newRow("Chinese, no code") << "中" << false;
}

void TestWidgets::gridSearchHookGetsTypedCharacter()
{
    QFETCH(QString, typed);
    QFETCH(bool, searches);
    Journal journal;
    auto grid = shownGrid(journal);
    QString received;
    grid->setSearchHook([&](QChar c) { received += c; });
    TestSupport::typeText(grid.get(), typed);
    QCOMPARE(received, searches ? typed : QString());
    QCOMPARE(journal.agreements.RecNo(), 1); // typing never moves the grid by itself
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(journal.agreements.RecNo(), 2);
}

VORN_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
