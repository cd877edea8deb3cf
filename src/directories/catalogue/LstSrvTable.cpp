/*
 * Builds the value-table list of a subsection over TbSrvTable and implements its commands.
 * srvTableList gives the columns, the five toolbar buttons and the two menu items, each bound by
 * command<> to a member handler; rows are edited in the grid, which allows selecting several rows
 * for copying. The bulk corrections go through rewriteEveryRow, which reads each row into a
 * ValueTable::Row, lets a ValueTable function change it and writes it back. Rewrites and pastes
 * run inside inOneStep, which wraps them in one transaction and re-reads the table when they
 * throw. On close, a row still being typed is either posted or cancelled.
 */
#include "directories/catalogue/LstSrvTable.h"

#include "directories/catalogue/CatalogueForms.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace CatalogueForms;

namespace {

// True while the dataset holds a row being inserted or edited, that is, one that Post or Cancel
// still has to settle.
bool pending(const Dataset& dataset)
{
    return dataset.State() == DatasetState::Insert || dataset.State() == DatasetState::Edit;
}

// The handler is a template argument, so the run lambda captures nothing and casts the
// DirectoryListForm it receives back to TListSrvTable; it must only be run on that form.
template <void (TListSrvTable::*Handler)()>
ListCommand command(const QString& name, const QString& caption, const QString& hint,
                    CommandPlace place, bool separatorBefore = false)
{
    ListCommand c;
    c.name = name;
    c.caption = caption;
    c.hint = hint;
    c.run = [](DirectoryListForm& form) { (static_cast<TListSrvTable&>(form).*Handler)(); };
    c.place = place;
    c.separatorBefore = separatorBefore;
    return c;
}

// A column with only field, title and optional format; the remaining two members stay zero and
// empty.
ListColumn column(const QString& field, const QString& title, const QString& format = {})
{
    return {field, title, format, 0, {}};
}

} // namespace

ListDescription srvTableList()
{
    // Display format for the two cost columns, A and B.
    const QString money = QStringLiteral("0.00");
    // No editor form name is passed (the last argument is empty), which together with editsInGrid
    // leaves all editing to the grid.
    ListDescription d =
        list(QStringLiteral("TListSrvTable"), QStringLiteral("Таблиця значень розділу"),
             dm4<&TDM4::TbSrvTable>(),
             {numberColumn({}), column(QStringLiteral("ID_Unit"), QStringLiteral("Вимірник")),
              column(QStringLiteral("ID_Category"), QStringLiteral("Категорія")),
              column(QStringLiteral("Parameter1"), QStringLiteral("Параметр 1(від)")),
              column(QStringLiteral("Parameter2"), QStringLiteral("Параметр 1(до)")),
              column(QStringLiteral("Parameter3"), QStringLiteral("Параметр 2 (від)")),
              column(QStringLiteral("Parameter4"), QStringLiteral("Параметр 2 (до)")),
              column(QStringLiteral("Parameter5"), QStringLiteral("Параметр 3 (від)")),
              column(QStringLiteral("Parameter6"), QStringLiteral("Параметр 3 (до)")),
              column(QStringLiteral("A"), QStringLiteral("A"), money),
              column(QStringLiteral("DaysA"), QStringLiteral("Чол./діб")),
              column(QStringLiteral("B"), QStringLiteral("B"), money),
              column(QStringLiteral("DaysB"), QStringLiteral("Чол./діб"))},
             QStringLiteral("Бажаєте видалити запис - "), QString());
    d.deletion.field = QStringLiteral("Number");
    d.editsInGrid = true;
    // Five toolbar buttons, then copy and paste in the menu after Delete, with a separator before
    // copy.
    const auto bar = CommandPlace::ToolBar;
    d.commands = {
        command<&TListSrvTable::ToolButton7Click>(QStringLiteral("ToolButton7"),
                                                  QStringLiteral("Сохранить"),
                                                  QStringLiteral("Сохранить"), bar),
        command<&TListSrvTable::ToolButton5Click>(
            QStringLiteral("ToolButton5"), QStringLiteral("<>"),
            QStringLiteral("Поміняти місцями показники А та В"), bar),
        command<&TListSrvTable::ToolButton8Click>(QStringLiteral("ToolButton8"),
                                                  QStringLiteral("<<"),
                                                  QStringLiteral("Сдвинуть параметры влево"), bar),
        command<&TListSrvTable::ToolButton9Click>(QStringLiteral("ToolButton9"),
                                                  QStringLiteral(">>"),
                                                  QStringLiteral("Сдвинуть параметры вправо"), bar),
        command<&TListSrvTable::ToolButton10Click>(
            QStringLiteral("ToolButton10"), QStringLiteral("0"),
            QStringLiteral("Очистить нулеве значеня полей"), bar),
        command<&TListSrvTable::N6Click>(QStringLiteral("N6"), QStringLiteral("Копиювати"), {},
                                         CommandPlace::MenuAfterDelete, true),
        command<&TListSrvTable::N2Click>(QStringLiteral("N2"), QStringLiteral("Вставити"), {},
                                         CommandPlace::MenuAfterDelete),
    };
    return d;
}

TListSrvTable::TListSrvTable() : DirectoryListForm(srvTableList())
{
    // Several rows can be selected, and selectedRowsText copies them together.
    DBGrid1->setMultiSelect(true);
    // Widens the window to at least 900 so the thirteen columns have room; a window that is
    // already wider keeps its width.
    resize(qMax(width(), 900), height());
}

// okCancel picks OK/Cancel buttons instead of Yes/No; only OK or Yes counts as consent, and any
// other result declines.
bool TListSrvTable::confirmed(const QString& question, bool okCancel) const
{
    if (okCancel)
        return Dialogs::current().messageDlg(question, MsgType::Confirmation, mbOKCancel) == mrOk;
    return Dialogs::current().messageDlg(question, MsgType::Confirmation, mbYesNo) == mrYes;
}

// With no row in insert or edit, the button does nothing.
void TListSrvTable::ToolButton7Click()
{
    if (pending(dataset()))
        dataset().Post();
}

void TListSrvTable::ToolButton5Click()
{
    // An empty table asks nothing; a refusal leaves every row as it was.
    if (dataset().IsEmpty() ||
        !confirmed(QStringLiteral("Поміняти місцями показники А та В ?"), false))
        return;
    rewriteEveryRow(&ValueTable::swapCosts);
}

void TListSrvTable::ToolButton8Click()
{
    if (dataset().IsEmpty() || !confirmed(QStringLiteral("Зсунути параметри вліво ?"), false))
        return;
    rewriteEveryRow(&ValueTable::rotateLeft);
}

void TListSrvTable::ToolButton9Click()
{
    if (dataset().IsEmpty() || !confirmed(QStringLiteral("Зсунути параметри вправо ?"), false))
        return;
    rewriteEveryRow(&ValueTable::rotateRight);
}

// This is the only bulk correction that asks with OK/Cancel rather than Yes/No.
void TListSrvTable::ToolButton10Click()
{
    if (dataset().IsEmpty() || !confirmed(QStringLiteral("Очистить нулеве значеня полей ?"), true))
        return;
    // Codes of the columns the section's parameters feed, one for each TbSrvParam record with a
    // non-null ID_TypeValue; when that dataset is closed the list stays empty and is passed on
    // empty.
    QList<int> codes;
    const Dataset& parameters = *DM4()->TbSrvParam;
    if (parameters.Active()) {
        // The column index is looked up once, and records are read by position through valueAt
        // rather than by walking the parameters with First/Next.
        const int column = parameters.FieldByName(QStringLiteral("ID_TypeValue")).Index();
        for (int row = 0; row < parameters.RecordCount(); ++row)
            if (const QVariant code = parameters.valueAt(row, column); !code.isNull())
                codes.append(code.toInt());
    }
    const QSet<QString> used = ValueTable::columnsInUse(codes);
    // clearUnused is given each row together with the same set of used column names, which is
    // captured by reference and lives until the rewrite returns.
    rewriteEveryRow([&used](ValueTable::Row row) { return ValueTable::clearUnused(row, used); });
}

// Work that writes several rows of the table as one step: a failure puts
// every row back as it was and the grid reads them again.
void TListSrvTable::inOneStep(const std::function<void()>& work)
{
    // The table is brought to browse mode before the transaction opens, and the grid stops
    // following the cursor until the step ends, whichever way it ends.
    Dataset& table = dataset();
    table.CheckBrowseMode();
    table.DisableControls();
    try {
        // work runs between the transaction's creation and its commit; if work throws, commit is
        // never reached and control passes to the catch.
        Transaction step(*table.connection());
        work();
        step.commit();
    } catch (...) {
        // The recovery runs as three separate steps in this order: a row left in insert or edit is
        // cancelled, the grid is reconnected, then the table is re-read. After that the original
        // exception is rethrown to the caller.
        const char* what = "reading the table again after a failed step";
        whileFailing(what, [&table] {
            if (pending(table))
                table.Cancel();
        });
        whileFailing(what, [&table] { table.EnableControls(); });
        whileFailing(what, [&table] { table.Refresh(); });
        throw;
    }
    // Reached only after commit, so on success the grid is reconnected here, once.
    table.EnableControls();
}

// Every row from the first, each edited and posted.
void TListSrvTable::rewriteEveryRow(const std::function<ValueTable::Row(ValueTable::Row)>& change)
{
    // Only the copyColumns fields are read into the row, and every key the change returns is
    // written back, so those keys must be field names of the table. After the last row the cursor
    // returns to the first.
    Dataset& table = dataset();
    inOneStep([&] {
        for (table.First(); !table.Eof(); table.Next()) {
            ValueTable::Row row;
            for (const QString& name : ValueTable::copyColumns())
                row.insert(name, table.FieldByName(name).Value());
            const ValueTable::Row changed = change(row);
            table.Edit();
            for (auto it = changed.begin(); it != changed.end(); ++it)
                table.FieldByName(it.key()).setValue(it.value());
            table.Post();
        }
        table.First();
    });
}

// Values come from the grid's model by the selected row numbers, not from the dataset cursor. Each
// value is formatted through its field's display text; the texts of a row become one line through
// copyLine, and the lines become one block through copyBlock.
QString TListSrvTable::selectedRowsText() const
{
    const DatasetModel& model = *DBGrid1->datasetModel();
    QStringList lines;
    for (int row : DBGrid1->selectedRowNumbers()) {
        QStringList texts;
        for (const QString& name : ValueTable::copyColumns()) {
            const Field& field = dataset().FieldByName(name);
            texts.append(field.displayTextOf(model.value(row, field)));
        }
        lines.append(ValueTable::copyLine(texts));
    }
    return ValueTable::copyBlock(lines);
}

void TListSrvTable::N6Click()
{
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

void TListSrvTable::N2Click()
{
    // Whatever the clipboard holds goes to pasteText, which ignores empty text.
    pasteText(QGuiApplication::clipboard()->text());
}

// The whole text is read before a row is written; the rows then go in as
// one step, each numbered after the row the table stands on.
void TListSrvTable::pasteText(const QString& text)
{
    if (text.isEmpty())
        return;
    // Rows are parsed before the step starts, so a text that gives no rows opens no transaction.
    const QList<ValueTable::RowValues> rows = ValueTable::parsePaste(text);
    if (rows.isEmpty())
        return;
    Dataset& table = dataset();
    inOneStep([&] {
        for (const ValueTable::RowValues& values : rows) {
            // Each parsed row is appended, given every name/value pair it carries, and posted
            // before the next row starts.
            table.Append();
            for (const auto& [name, value] : values)
                table.FieldByName(name).setValue(value);
            table.Post();
        }
    });
}

void TListSrvTable::FormClose()
{
    Dataset& table = dataset();
    if (pending(table)) {
        // The grid's in-cell text is pushed into the fields first, so the cost test below sees
        // what was typed.
        DBGrid1->commitEditing();
        // A row with A = 0 and B = 0 is cancelled. A row with A = 12.5 is posted, and if that post
        // fails, Application::guarded returns false and the row is cancelled instead.
        const bool costed = table.FieldByName(QStringLiteral("A")).AsFloat() > 0 ||
                            table.FieldByName(QStringLiteral("B")).AsFloat() > 0;
        if (!costed || !Application::guarded([&] { table.Post(); }))
            table.Cancel();
    }
    // The base close runs whether the row was kept or not.
    DirectoryListForm::FormClose();
}
