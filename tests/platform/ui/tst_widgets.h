// The bound widgets' test class and the fixtures its files share; the tests
// live in tst_widgets*.cpp by subject.
#pragma once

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
#include "platform/ui/MemoBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// Builds one ColumnMeta for TestCatalog; the fourth member is always false here, and key defaults
// to KeyKind::None, so only the key columns pass it.
inline ColumnMeta column(const QString& name, ColumnType type, int size = 0,
                         KeyKind key = KeyKind::None)
{
    return ColumnMeta{name, type, size, false, key};
}

// The two tables the widgets are tried on.
class TestCatalog : public MetaCatalog
{
public:
    // Describes the same two tables that Journal's SQL script creates, with ID_Agreement as an
    // Identity key and ID_TypeState in TypeState as a MaxPlusOne key.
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
    // Names match without regard to case, so "agreement" finds Agreement; any other name gives
    // nullptr. The pointers returned point into this object's members, so they stay valid only
    // while the catalog lives.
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
    // Chooses how Journal restricts editing of the agreements after opening them; None leaves
    // everything editable with AutoEdit on.
    enum class Lock
    {
        None,
        DatasetReadOnly,
        FieldReadOnly,
        AutoEditOff
    };

    // The seeded rows are what the tests count on: agreement 1 is dated 01.03.2024 and its Note
    // holds a CR LF pair, agreement 2 is dated 05.03.2024 10:30, and agreement 3 has a null City,
    // fDelete, Score_Date and ID_TypeState. Members are built in declaration order, so folder,
    // catalog and connection exist before this body runs.
    explicit Journal(Lock lock = Lock::None, const QString& lockedField = {})
    {
        Connection::Params params;
        params.file = folder.file(QStringLiteral("journal.sqlite"));
        connection = Connection::open(params);
        // Takes the address of the catalog member. Members are destroyed in reverse order, so the
        // connection is destroyed before the catalog it points to.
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
        // The read-only flag is set while the dataset is closed, and then the dataset is reopened
        // under it.
        if (lock == Lock::DatasetReadOnly) {
            agreements.Close();
            agreements.setReadOnly(true);
            agreements.Open();
        } else if (lock == Lock::FieldReadOnly) {
            // Only the named column is locked. lockedField must name a column of Agreement for
            // FieldByName to find it.
            agreements.FieldByName(lockedField).setReadOnly(true);
        }
        // Only AutoEditOff turns AutoEdit off. ReadOnly and FieldReadOnly keep it on, so their
        // tests see the lock itself stop the edit.
        source.setAutoEdit(lock != Lock::AutoEditOff);
    }

    // Orders rows by the first key field. For Agreement that is ID_Agreement, so Next steps from
    // agreement 1 to 2 to 3.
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
        // A second dataset on the same connection sees only what has been posted. The unposted
        // edits held by agreements do not reach it.
        Dataset fresh(ComponentKind::AdoTable);
        open(fresh, QStringLiteral("Agreement"));
        fresh.Locate(QStringLiteral("ID_Agreement"), 1);
        return fresh.FieldByName(field).AsString();
    }

    // The order of these declarations is the order of construction. Each DataSource needs its
    // dataset declared above it, and the datasets need the connection opened in the constructor
    // body.
    TestSupport::TempFolder folder;
    TestCatalog catalog;
    std::unique_ptr<Connection> connection;
    Dataset agreements{ComponentKind::AdoTable};
    Dataset states{ComponentKind::AdoTable};
    DataSource source{&agreements};
    DataSource stateSource{&states};
};

// The caller owns the returned widget, which is bound but not shown; field names a column of
// Agreement.
template <class W> std::unique_ptr<W> bound(Journal& journal, const QString& field)
{
    auto widget = std::make_unique<W>();
    widget->setDataSource(&journal.source);
    widget->setDataField(field);
    return widget;
}

// A grid over the journal, on screen so that clicks and painting are real.
inline std::unique_ptr<DbGrid> shownGrid(Journal& journal, const DbColumns& columns = {})
{
    // An empty DbColumns is passed on as it is.
    auto grid = std::make_unique<DbGrid>();
    grid->setDataSource(&journal.source);
    grid->setColumns(columns);
    // A fixed size gives the same rows and columns on screen in every run.
    grid->resize(640, 300);
    grid->show();
    return grid;
}

inline QString cellText(const DbGrid& grid, int row, int column)
{
    // Reads the model's display data for the cell as text, the way a user would see it in the
    // grid.
    return grid.model()->index(row, column).data().toString();
}

// Lets Journal::Lock be a column type in the QTest data tables of the _data slots.
Q_DECLARE_METATYPE(Journal::Lock)

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Each slot ending in _data fills the rows for the slot of the same name, which QTest then
    // runs once per row.
    void boundWidgetShowsRowAndFollowsScroll_data();
    void boundWidgetShowsRowAndFollowsScroll();
    void userChangeEditsAndReachesPost_data();
    void userChangeEditsAndReachesPost();
    void cancelledEditShowsTheRowAgain_data();
    void cancelledEditShowsTheRowAgain();
    void lockedFieldIgnoresTheUser_data();
    void lockedFieldIgnoresTheUser();
    void boxFixedByTheFormStaysFixed_data();
    void boxFixedByTheFormStaysFixed();
    void numberTextWaitsUntilItIsAValue();
    void typingIntoAnEmptyJournalInsertsARow();
    void editShowsDisplayTextUntilFocused();
    void checkBoxValuesAreConfigurable();
    void comboBoxStoresTextTypedOrPicked_data();
    void comboBoxStoresTextTypedOrPicked();
    void textEnteredByKeyIsReplacedByTyping_data();
    void textEnteredByKeyIsReplacedByTyping();
    void dateEditKeepsTimeAndEmpties();
    void dateEditTakesATypedDate();
    void dateTypedReplacesTheShownDate_data();
    void dateTypedReplacesTheShownDate();
    void dateBoxKeysBesideTyping();
    void dateEditReadsTypedText_data();
    void dateEditReadsTypedText();
    void lookupFollowsItsListReadAgain();
    void emptyRequiredFieldNamedByItsBox_data();
    void emptyRequiredFieldNamedByItsBox();

    // The grid tests follow, using shownGrid and cellText.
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
