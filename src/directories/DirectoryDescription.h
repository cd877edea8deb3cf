#pragma once

// Declarative descriptions of the directory forms. Every directory of the
// program (a classifier, the geography, persons, firms, the price catalogue)
// is kept and picked through a list form and an edit form of one design:
// DirectoryListForm and DirectoryEditForm, each driven by one of the
// descriptions below. A directory states only what differs: its dataset,
// captions, columns, messages, required fields and extra commands.
//
// Declaring a directory (see TypeLists.cpp for sixteen of them):
//
//     ListDescription bankList()
//     {
//         ListDescription d;
//         d.className = "TListBank";          // the form's id, kept from the firm's program
//         d.caption = "Список банків";
//         d.dataset = [] { return DM1()->QbBank; };
//         d.columns = {{"ID_Bank", "МФО"}, {"Name", "Найменування"}};
//         d.deletion.prefix = "Ви впевнені, що бажаєте видалити банк ";
//         d.editor = "TNewBank";
//         return d;
//     }
//     using TListBank = ListForm<&bankList>;  // DirectoryForms.h
//
// and registering it at start-up with FormRegistry::registerName<TListBank>("TListBank").
// The forms own no data: the grid and the edit boxes work on the current row
// of the shared dataset in a data module, which is how forms exchange rows.

#include "platform/ui/DbRadioGroup.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class Dataset;
class DirectoryEditForm;
struct DbCellStyle;
struct DbGridCell;
class DirectoryListForm;
class QWidget;

// The modes a caller writes into a form's Hint and the answers a form writes back.
namespace FormHint {
inline const QString New = QStringLiteral("New");
inline const QString Edit = QStringLiteral("Edit");
inline const QString Select = QStringLiteral("Select");
inline const QString ShowAll = QStringLiteral("ShowAll");
inline const QString Ok = QStringLiteral("Ok");
inline const QString Selected = QStringLiteral("Selected");
inline const QString Cancel = QStringLiteral("Cancel");
} // namespace FormHint

// Where a form finds its shared dataset; called when the form is built, so
// the data module must exist by then.
using DatasetGetter = std::function<Dataset*()>;

// --- list form ------------------------------------------------------------------------

// One column of the list's grid.
struct ListColumn
{
    QString field;
    QString title;
    QString displayFormat;        // set on the field when the list is built ("000": three digits)
    int width = 0;                // pixels; 0 sizes from the field
    Qt::Alignment alignment = {}; // 0: by the field's type
};

// What a double-click on a row does.
enum class DoubleClick
{
    Select,               // always "Обрати"
    SelectOrChange,       // "Обрати" when the list's Hint is "Select", else "Змінити"
    SelectChangeOrCreate, // as SelectOrChange, but "Створити" on an empty list
};

// What the list writes into its Hint when it closes without a pick.
enum class ListCloseRule
{
    None,                     // nothing: the caller's mode (or the cleared Hint) stays
    CancelUnlessOk,           // anything but "Ok" becomes "Cancel"
    CancelUnlessOkOrSelected, // anything but "Ok" and "Selected" becomes "Cancel"
};

// How the rows look.
enum class ListView
{
    Grid,  // a grid with the columns
    Cards, // one card per row holding the first column's word-wrapped text
};

// One button of the sort group; exactly one is down, a click orders the
// shared dataset by a named index or a field list and keeps the current row.
struct ListSort
{
    QString name;       // object name, e.g. "sbSortCode"
    QString hint;       // tool tip
    QString caption;    // button text
    QString indexName;  // a named order of the table ("PR_People")
    QString fieldNames; // or a ";"-separated field list ("ID_Kuatu;NameStreet")
    bool down = false;  // the group's default
};

// Where an extra command of the list shows.
enum class CommandPlace
{
    ToolBarAndMenu, // a tool button after "Обрати", and an item at the end of the pop-up menu
    ToolBar,        // only a tool button after "Обрати"
    MenuAfterDelete, // only an item of the pop-up menu, after "Видалити" (and those before it)
};

// An extra command of the list: a tool button, and an item of the pop-up menu.
struct ListCommand
{
    QString name; // object name of the tool button ("ToolButton5")
    QString caption;
    QString hint;
    QKeySequence shortcut;
    std::function<void(DirectoryListForm&)> run;
    // Enabled when it returns true, checked each time the list is shown; always without it.
    std::function<bool(DirectoryListForm&)> enabled;
    CommandPlace place = CommandPlace::ToolBarAndMenu;
    bool separatorBefore = false; // a separator before it in the pop-up menu
};

// A read-only pane beside or below the grid showing a long text field of the
// current row (a note, a description). With `html`, a text whose first line
// holds "<html>" (in any case) is shown laid out as HTML, with no script run
// and nothing loaded from outside; any other text shows as it is.
struct ListMemo
{
    QString field; // empty: no pane
    bool below = false;
    bool html = false;
};

// A row of read-only boxes above the list or the editor showing fields of
// another dataset's current row, as a rule the code and name of a parent
// level; every box but the last is narrow.
struct ParentBox
{
    QString label;
    DatasetGetter dataset;
    QStringList fields;
    // A button after the boxes that picks another parent row (the firm of a
    // firm's staff); none without it.
    std::function<void()> pick = {};
    QString pickHint = {};
};

// The question of "Видалити": prefix + the display field of the row + suffix.
struct DeletePrompt
{
    bool ask = true; // false deletes without asking
    QString prefix;
    QString field = QStringLiteral("Name");
    QString suffix = QStringLiteral(" ?");
};

// Object names of the standard commands; a few lists name them otherwise.
struct ListCommandNames
{
    QString remove = QStringLiteral("ToolButton1");
    QString create = QStringLiteral("ToolButton3");
    QString change = QStringLiteral("ToolButton26");
    QString select = QStringLiteral("ToolButton2");
};

// Typing in the grid: a digit, or a letter whose Windows-1251 code is 165 or
// more, opens the find prompt with that character; on "Ok" the text goes to
// byDigit or byText (by its first character), which make the match current
// and return false when there is none; then a beep and the message
// notFound(prefix) + text + " не знайдено у базі !".
struct KeySearch
{
    QString promptCaption;
    std::function<bool(const QString& text)> byDigit;
    std::function<bool(const QString& text)> byText;
    QString digitNotFound; // e.g. "Індивідуальний код "
    QString textNotFound;  // e.g. "Фізичну особу "
};

struct ListDescription
{
    QString className; // the form's id, e.g. "TListTypeDoc"; the object name drops the "T"
    QString caption;
    DatasetGetter dataset;
    QList<ListColumn> columns;
    ListView view = ListView::Grid;
    QString cardsTitle; // heading above the cards
    int cards = 9;      // cards in view at once

    DeletePrompt deletion;
    DoubleClick doubleClick = DoubleClick::Select;
    // "Обрати" in a list opened with "Edit" changes the row instead (persons).
    bool selectChangesInEditMode = false;
    // "Обрати" answers even on an empty list (streets).
    bool selectWhenEmpty = false;
    // The answer of "Обрати" (and double-click select): "Ok" unless given
    // (the geography lists answer "Selected" for a row without children).
    std::function<QString(DirectoryListForm&)> answer;

    // Shown: an empty list runs "Створити" before it is seen; then Hint is cleared.
    bool createWhenEmpty = true;
    bool clearHintOnShow = true;
    ListCloseRule closeRule = ListCloseRule::None;
    bool escCloses = false;    // an action with the shortcut Esc closes the list
    bool enterSelects = false; // Enter in the grid runs "Обрати"

    // The edit form by class name; empty: the list has no create and change
    // unless its rows are typed in the grid.
    QString editor;
    // No edit form: the grid's cells take typed values, "Створити" appends a
    // row to type in and "Змінити" edits the current row in the grid; Enter
    // belongs to the grid's editing, so "Обрати" has no shortcut.
    bool editsInGrid = false;
    // The edit form appends or edits the row itself when shown; otherwise the
    // list puts the dataset into insert or edit state before showing it.
    bool editorOpensRow = false;
    // Fills the row the list appended for "Створити", before the editor shows.
    std::function<void(DirectoryListForm&)> onAppend;

    QList<ListSort> sorts;
    QList<ListCommand> commands; // extra tool buttons, after "Обрати"
    QList<ParentBox> parents;    // read-only boxes above the grid
    ListMemo memo;               // the pane of a long field beside or below the grid
    // Changes how a cell is drawn (grey text for rows that do not apply, say).
    std::function<void(const DbGridCell&, DbCellStyle&)> cellStyle;

    // "Пошук ..." (Ctrl+F) and "Продовжити пошук" (F3); both absent: no search commands.
    std::function<void(DirectoryListForm&)> find;
    std::function<void(DirectoryListForm&)> findNext;
    std::function<bool(DirectoryListForm&)> findNextEnabled; // F3 enabled; always without it
    KeySearch keySearch;                                     // active when byDigit or byText is set

    ListCommandNames names;
    QString selectHint = QStringLiteral("Обрати");
    QString changeCaption = QStringLiteral("Змінити"); // the pop-up menu's item
    QString changeHint = QStringLiteral("Змінити");    // the tool button's tip
    // The tool bar in another order: object names of the commands, the
    // navigator as "DBNavigator", "|" a separator; empty: the standard order.
    QStringList toolOrder;

    // "Створити" does nothing while it returns false (the rows of a firm
    // without a current firm); always allowed without it.
    std::function<bool(DirectoryListForm&)> canCreate;
    // "Створити" and "Змінити" run these instead of opening the editor (lines
    // picked from a classifier); "Змінити" runs only on a row.
    std::function<void(DirectoryListForm&)> create;
    std::function<void(DirectoryListForm&)> change;
    // A double-click runs this instead of the doubleClick rule.
    std::function<void(DirectoryListForm&)> onDoubleClick;

    // Runs when the list is shown, before the empty-list rule (a filter, a mode).
    std::function<void(DirectoryListForm&)> onShow;
};

// --- edit form --------------------------------------------------------------------------

// The widget of a field.
enum class FieldWidget
{
    Line,     // a one-line box
    Memo,     // a multi-line box
    ReadOnly, // a box showing the value, never edited
    Lookup,   // a drop-down list of another dataset's rows writing their key
    Date,     // a date box with a calendar
    Radio,    // a group of radio buttons, each storing its code (EditField::choices)
    Combo,    // a box that takes typed text or an entry of EditField::items
    Custom,   // built by EditField::build
};

// A drop-down list: the rows of `dataset` show `listField`, picking one writes `keyField`.
struct FieldLookup
{
    DatasetGetter dataset;
    QString keyField;
    QString listField;
};

struct EditField;

// A button beside a field; DirectoryForms::picker builds the common one.
struct FieldButton
{
    QString caption;
    QString hint;
    std::function<void(DirectoryEditForm&, const EditField&)> run;
};

struct EditField
{
    QString field;
    QString label;
    FieldWidget widget = FieldWidget::Line;
    QString note; // a short text after the box, e.g. "(для файлу обміну)"
    FieldLookup lookup;
    FieldButton button;         // shown when it has a run
    QList<RadioChoice> choices; // FieldWidget::Radio, in screen order
    int columns = 1;            // FieldWidget::Radio: columns of buttons
    QStringList items;          // FieldWidget::Combo
    // FieldWidget::Custom: builds the widget of the row (the label is the form's).
    std::function<QWidget*(DirectoryEditForm&, const EditField&)> build;
};

// How "Зберегти" writes the row.
enum class SaveMode
{
    Post,    // posts the row
    Refresh, // posts a changed row (an unchanged one is left) and reads the whole table again
};

// What the edit form does when it closes without "Зберегти" or "Відмінити".
enum class EditCloseRule
{
    // Cancels the pending row; the Hint keeps the caller's mode. (The form
    // has no close handler: what becomes of the row is ours to choose, and a
    // row nobody saved is not left pending.)
    None,
    // Anything but "Ok" and "Cancel": cancel the pending row, answer "Cancel".
    CancelUnanswered,
    // Cancel the pending row and answer "Cancel" whatever was answered, also
    // after a save (no caller reads the answer).
    AlwaysCancel,
};

struct EditDescription
{
    QString className; // the form's id, e.g. "TNewTypeDoc"
    QString newCaption;
    QString editCaption;
    DatasetGetter dataset;
    QList<ParentBox> parents; // read-only boxes above the fields
    QList<EditField> fields;  // in screen order
    QString focusField;       // the box active when shown; the first field's unless given

    // Checked in this order at "Зберегти": a text field is filled when its
    // trimmed value is not empty, any other field when it is not 0 (empty reads 0).
    QStringList required;
    QString requiredMessage =
        QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !");
    // A further condition of the same message (a code of exactly 10 characters).
    std::function<bool(DirectoryEditForm&)> valid;

    SaveMode save = SaveMode::Post;
    EditCloseRule closeRule = EditCloseRule::None;
    // Appends ("New") or edits ("Edit") the row itself when shown.
    bool opensRow = false;
    // Fills a row this form appended (parent codes the master link does not give).
    std::function<void(Dataset&)> onNewRow;
    // After the required checks, before the post: copies what no box binds
    // into the row (a kind's name, an unbound choice). Throwing stops the save.
    std::function<void(DirectoryEditForm&)> beforePost;
    // Lays the fields out itself (bands, pages) instead of one column of
    // labelled boxes; it builds each field's box with DirectoryEditForm::createEditor.
    std::function<QWidget*(DirectoryEditForm&)> layout;
    // After a save that succeeded, before the form closes (refresh another cursor).
    std::function<void(DirectoryEditForm&)> afterSave;
    // When shown, after the caption, the row and the focus are set.
    std::function<void(DirectoryEditForm&)> onShow;
};

// Short ways of declaring the common fields of an edit form.
namespace Fields {

inline EditField make(const QString& field, const QString& label, FieldWidget widget,
                      const QString& note = {})
{
    EditField f;
    f.field = field;
    f.label = label;
    f.widget = widget;
    f.note = note;
    return f;
}
inline EditField line(const QString& field, const QString& label, const QString& note = {})
{
    return make(field, label, FieldWidget::Line, note);
}
inline EditField memo(const QString& field, const QString& label)
{
    return make(field, label, FieldWidget::Memo);
}
inline EditField shown(const QString& field, const QString& label)
{
    return make(field, label, FieldWidget::ReadOnly);
}
inline EditField date(const QString& field, const QString& label)
{
    return make(field, label, FieldWidget::Date);
}
inline EditField lookup(const QString& field, const QString& label, FieldLookup list)
{
    EditField f = make(field, label, FieldWidget::Lookup);
    f.lookup = std::move(list);
    return f;
}
inline EditField radio(const QString& field, const QString& label, QList<RadioChoice> choices,
                       int columns)
{
    EditField f = make(field, label, FieldWidget::Radio);
    f.choices = std::move(choices);
    f.columns = columns;
    return f;
}
inline EditField combo(const QString& field, const QString& label, QStringList items)
{
    EditField f = make(field, label, FieldWidget::Combo);
    f.items = std::move(items);
    return f;
}
// The time stamps every catalogue editor shows read-only.
inline QList<EditField> stamps()
{
    return {shown(QStringLiteral("Created"), QStringLiteral("Дата створення")),
            shown(QStringLiteral("Edited"), QStringLiteral("Дата зміни"))};
}

} // namespace Fields
