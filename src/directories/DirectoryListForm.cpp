/*
 * Builds and runs the list form of one directory from a ListDescription: a tool bar of standard
 * and described commands, optional parent and sort panels, a grid (as rows or cards) with an
 * optional memo pane, a context menu and a status bar. Every command is a QAction owned by the
 * form, so the tool bar, the menu and the shortcuts all share the same actions. Create, change and
 * select work through description hooks, editing in the grid, or a registered edit form that
 * openEditor shows modally after putting the shared dataset into insert or edit state. The form's
 * answer goes back through Hint, and FormClose settles it by the close rule.
 */
#include "directories/DirectoryListForm.h"

#include "directories/EdForAll.h"
#include "directories/FormParts.h"
#include "directories/NotePane.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString objectNameOf(const QString& className)
{
    return className.startsWith(u'T') ? className.mid(1) : className;
}

} // namespace

DirectoryListForm::DirectoryListForm(ListDescription description, QWidget* parent)
    : TForm(parent), m_description(std::move(description)),
      m_dataset(FormParts::requireDataset(m_description.dataset, m_description.className)),
      m_source(new DataSource(m_dataset, this))
{
    setObjectName(objectNameOf(m_description.className));
    setWindowTitle(m_description.caption);
    // build runs after the members are set, because the grid and the panels bind to m_source and
    // read m_description.
    build();
}

// --- building ------------------------------------------------------------------------

void DirectoryListForm::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar is built before the menu because buildMenu reuses its actions and the Commands
    // list.
    layout->addWidget(buildToolBar());
    if (!m_description.parents.isEmpty())
        layout->addWidget(FormParts::parentPanel(m_description.parents, m_description.className));
    if (!m_description.sorts.isEmpty())
        layout->addWidget(buildSortPanel());
    buildGrid();
    if (m_description.view == ListView::Cards) {
        auto* title = new QLabel(m_description.cardsTitle);
        title->setObjectName(QStringLiteral("CardsTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setFrameShape(QFrame::Panel);
        layout->addWidget(title);
    }
    layout->addWidget(gridWithMemo(), 1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    buildMenu();
    // Wide enough for every command of the tool bar.
    const int width = m_description.view == ListView::Cards ? 420 : 560;
    // The default width is 420 pixels for cards and 560 for rows, and it grows to fit the tool bar
    // plus 12 pixels; a tool bar hint of 600 gives a width of 612.
    resize(qMax(width, ToolBar6->sizeHint().width() + 12), 420);
}

QAction* DirectoryListForm::addCommand(const QString& name, const QString& caption,
                                       const QString& hint, const QKeySequence& shortcut,
                                       void (DirectoryListForm::*handler)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    // An empty shortcut is not set, so the action keeps no key binding.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, handler] { Application::guarded([&] { (this->*handler)(); }); });
    // Adding the action to the form makes its shortcut work from any child widget, and it also
    // lets action() find the action by name.
    addAction(action); // its shortcut works wherever the focus is in the list
    return action;
}

QToolBar* DirectoryListForm::buildToolBar()
{
    ToolBar6 = new QToolBar;
    ToolBar6->setObjectName(QStringLiteral("ToolBar6"));
    ToolBar6->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* s = style();
    const ListCommandNames& names = m_description.names;

    ToolButton1 =
        addCommand(names.remove, QStringLiteral("Видалити"), QStringLiteral("Видалити"),
                   QKeySequence(Qt::CTRL | Qt::Key_D), &DirectoryListForm::ToolButton1Click);
    // Delete comes first on the bar, before the navigator buttons.
    ToolButton1->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ToolBar6->addAction(ToolButton1);

    Navigator = FormParts::navigator(this, ToolBar6, [this]() -> Dataset& { return navigated(); });

    ToolButton3 =
        addCommand(names.create, QStringLiteral("Створити"), QStringLiteral("Створити"),
                   QKeySequence(Qt::CTRL | Qt::Key_N), &DirectoryListForm::ToolButton3Click);
    ToolButton3->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ToolButton26 =
        addCommand(names.change, m_description.changeCaption, m_description.changeHint,
                   QKeySequence(Qt::CTRL | Qt::Key_E), &DirectoryListForm::ToolButton26Click);
    ToolButton26->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolBar6->addAction(ToolButton3);
    ToolBar6->addAction(ToolButton26);
    // Create and Change are enabled only when the list has an editor, a create hook or in-grid
    // editing.
    const bool editable = canCreate();
    ToolButton3->setEnabled(editable);
    ToolButton26->setEnabled(editable);
    ToolBar6->addSeparator();

    ToolButton2 = addCommand(names.select, QStringLiteral("Обрати"), m_description.selectHint, {},
                             &DirectoryListForm::ToolButton2Click);
    // Return and Enter mean Select only when the grid is not editable, so in-grid editing keeps
    // those keys for the cells.
    if (!m_description.editsInGrid)
        ToolButton2->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ToolButton2->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    ToolBar6->addAction(ToolButton2);

    // Both find actions are created together when either hook exists; only Find Next can be
    // enabled by a condition.
    if (m_description.find || m_description.findNext) {
        FindAction = addCommand(QStringLiteral("tbFind"), QStringLiteral("Пошук ..."),
                                QStringLiteral("Пошук ..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                                &DirectoryListForm::FindClick);
        FindAction->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
        FindNextAction =
            addCommand(QStringLiteral("tbFindNext"), QStringLiteral("Продовжити пошук"),
                       QStringLiteral("Продовжити пошук"), QKeySequence(Qt::Key_F3),
                       &DirectoryListForm::FindNextClick);
        FindNextAction->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
        ToolBar6->addAction(FindAction);
        ToolBar6->addAction(FindNextAction);
        if (m_description.findNextEnabled)
            m_conditional.append({FindNextAction, m_description.findNextEnabled});
    }

    for (const ListCommand& command : m_description.commands) {
        auto* action = new QAction(command.caption, this);
        action->setObjectName(command.name);
        action->setToolTip(command.hint.isEmpty() ? command.caption : command.hint);
        if (!command.shortcut.isEmpty())
            action->setShortcut(command.shortcut);
        const auto run = command.run;
        connect(action, &QAction::triggered, this,
                [this, run] { Application::guarded([&] { run(*this); }); });
        addAction(action);
        // MenuAfterDelete commands stay off the tool bar; every other command also shows on it as
        // a text-only button.
        if (command.place != CommandPlace::MenuAfterDelete) {
            ToolBar6->addAction(action);
            if (auto* button = qobject_cast<QToolButton*>(ToolBar6->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        // Commands is appended in description order, so Commands[i] matches
        // m_description.commands[i], and buildMenu relies on that.
        Commands.append(action);
        if (command.enabled)
            m_conditional.append({action, command.enabled});
    }
    if (!m_description.toolOrder.isEmpty())
        arrangeToolBar();
    return ToolBar6;
}

// Lays the tool bar out again in the description's order.
void DirectoryListForm::arrangeToolBar()
{
    // Every action is taken off the bar and then added again in toolOrder. Separators added
    // earlier are dropped too, and an action not named in toolOrder leaves the bar but keeps its
    // shortcut on the form.
    const QList<QAction*> standing = ToolBar6->actions();
    for (QAction* a : standing)
        ToolBar6->removeAction(a);
    for (const QString& name : std::as_const(m_description.toolOrder)) {
        if (name == QLatin1String("|")) {
            ToolBar6->addSeparator();
        } else if (name == QLatin1String("DBNavigator")) {
            // The name DBNavigator stands for all the navigator's actions in place.
            ToolBar6->addActions(Navigator);
        } else if (QAction* a = action(name)) {
            ToolBar6->addAction(a);
            // Re-adding an action creates a new tool button, so described commands have to be made
            // text-only again.
            if (Commands.contains(a))
                if (auto* button = qobject_cast<QToolButton*>(ToolBar6->widgetForAction(a)))
                    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
}

QWidget* DirectoryListForm::buildSortPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SortPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    SortGroup = new QButtonGroup(this);
    // The group is exclusive, so checking one sort button unchecks the rest.
    SortGroup->setExclusive(true);
    for (const ListSort& sort : m_description.sorts) {
        auto* button = new QToolButton;
        button->setObjectName(sort.name);
        button->setText(sort.caption.isEmpty() ? sort.hint : sort.caption);
        button->setToolTip(sort.hint);
        button->setCheckable(true);
        button->setChecked(sort.down);
        SortGroup->addButton(button);
        row->addWidget(button);
        SortButtons.append(button);
        connect(button, &QToolButton::clicked, this,
                [this, sort] { Application::guarded([&] { sortBy(sort); }); });
        // A sort marked as down is applied while the panel is built, so the list opens in that
        // order.
        if (sort.down)
            sortBy(sort);
    }
    row->addStretch();
    return panel;
}

void DirectoryListForm::sortBy(const ListSort& sort)
{
    // An index name takes precedence over field names. The dataset changes only when the value
    // differs ignoring case, which avoids re-sorting to the same order.
    if (!sort.indexName.isEmpty()) {
        if (m_dataset->IndexName().compare(sort.indexName, Qt::CaseInsensitive) != 0)
            m_dataset->setIndexName(sort.indexName);
    } else if (m_dataset->IndexFieldNames().compare(sort.fieldNames, Qt::CaseInsensitive) != 0 ||
               !m_dataset->IndexName().isEmpty()) {
        m_dataset->setIndexFieldNames(sort.fieldNames);
    }
    // The buttons match the sorts by position. During building only the buttons made so far are
    // checked, so a sort marked as down marks its own button.
    for (int i = 0; i < SortButtons.size(); ++i)
        if (m_description.sorts[i].name == sort.name)
            SortButtons[i]->setChecked(true);
}

void DirectoryListForm::buildGrid()
{
    DBGrid1 = new DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_source);
    DbColumns columns;
    for (const ListColumn& column : m_description.columns) {
        // A display format is set on the dataset's field itself and only when the field exists.
        if (!column.displayFormat.isEmpty())
            if (Field* field = m_dataset->FindField(column.field))
                field->setDisplayFormat(column.displayFormat);
        columns.append(DbColumn{column.field, column.title, column.width, column.alignment, true});
    }
    DBGrid1->setColumns(columns);
    if (m_description.view == ListView::Cards) {
        DBGrid1->horizontalHeader()->hide();
        DBGrid1->horizontalHeader()->setStretchLastSection(true);
        DBGrid1->setWordWrap(true);
        DBGrid1->setShowGrid(true);
        // The viewport's resize events come to eventFilter, so the card heights follow the view's
        // size.
        DBGrid1->viewport()->installEventFilter(this);
    }
    if (m_description.cellStyle)
        DBGrid1->setStyleHook(m_description.cellStyle);
    if (m_description.editsInGrid)
        DBGrid1->setEditable(true);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Application::guarded([this] { DBGrid1DblClick(); }); });
    if (m_description.keySearch.byDigit || m_description.keySearch.byText)
        DBGrid1->setSearchHook(
            [this](QChar typed) { Application::guarded([&] { keySearch(QString(typed)); }); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

// The grid, with the pane of a long field beside or below it when the list has one.
QWidget* DirectoryListForm::gridWithMemo()
{
    const ListMemo& memo = m_description.memo;
    // Without a memo field the grid is returned alone and NoteMemo stays null.
    if (memo.field.isEmpty())
        return DBGrid1;
    NoteMemo = new NotePane(memo.html);
    NoteMemo->setObjectName(QStringLiteral("NotePane"));
    NoteMemo->setDataSource(m_source);
    NoteMemo->setDataField(memo.field);
    auto* splitter = new QSplitter(memo.below ? Qt::Vertical : Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(NoteMemo);
    // The grid gets three parts of the space and the memo pane two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    return splitter;
}

// Cards fill the view: each takes the view's height divided by their number.
void DirectoryListForm::fitCards()
{
    // A card count below 1 is treated as 1. With a 400-pixel viewport and 4 cards each card is 100
    // pixels high, but never less than the font height plus 6.
    const int cards = qMax(1, m_description.cards);
    DBGrid1->verticalHeader()->setDefaultSectionSize(
        qMax(DBGrid1->fontMetrics().height() + 6, DBGrid1->viewport()->height() / cards));
}

void DirectoryListForm::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ToolButton3);
    PopupMenu1->addAction(ToolButton26);
    PopupMenu1->addAction(ToolButton1);
    QList<QAction*> atEnd;
    // Menu order: Create, Change, Delete, the MenuAfterDelete commands (each with its optional
    // separator), Select, the find pair, and then any other non-tool-bar commands at the end.
    for (int i = 0; i < Commands.size(); ++i) {
        const ListCommand& command = m_description.commands[i];
        // Commands placed only on the tool bar never appear in the menu.
        if (command.place == CommandPlace::ToolBar)
            continue;
        if (command.place != CommandPlace::MenuAfterDelete) {
            atEnd.append(Commands[i]);
            continue;
        }
        if (command.separatorBefore)
            PopupMenu1->addSeparator();
        PopupMenu1->addAction(Commands[i]);
    }
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ToolButton2);
    if (FindAction) {
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(FindAction);
        PopupMenu1->addAction(FindNextAction);
    }
    if (!atEnd.isEmpty()) {
        PopupMenu1->addSeparator();
        PopupMenu1->addActions(atEnd);
    }
}

QAction* DirectoryListForm::action(const QString& name) const
{
    // The form's own actions are searched before the navigator's, and the first name that matches
    // is returned.
    for (QAction* a : actions())
        if (a->objectName() == name)
            return a;
    for (QAction* a : Navigator)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void DirectoryListForm::updateCommands()
{
    // Only the actions with an enabled condition are updated; the others keep their state.
    for (const auto& [action, enabled] : m_conditional)
        action->setEnabled(enabled(*this));
}

void DirectoryListForm::openEditor(const QString& editorClass, Dataset& dataset,
                                   const QString& mode, bool editorOpensRow,
                                   const std::function<void()>& afterAppend)
{
    TForm* form = FormRegistry::byName(editorClass);
    if (!form)
        throw AppError(QStringLiteral("Форму %1 не знайдено.").arg(editorClass));
    // When the editor does not open the row itself, the list appends for New, running afterAppend,
    // and starts editing for any other mode before the editor is shown.
    if (!editorOpensRow && mode == FormHint::New) {
        dataset.Append();
        if (afterAppend)
            afterAppend();
    } else if (!editorOpensRow) {
        dataset.Edit();
    }
    form->Hint = mode;
    form->ShowModal();
}

bool DirectoryListForm::canCreate() const
{
    return !m_description.editor.isEmpty() || m_description.create || m_description.editsInGrid;
}

bool DirectoryListForm::empty() const
{
    // An inactive dataset counts as empty.
    return !m_dataset->Active() || m_dataset->IsEmpty();
}

// --- showing and closing -------------------------------------------------------------

void DirectoryListForm::beforeFormShow()
{
    // Cards are sized before the form appears, so they do not jump on the first show.
    if (m_description.view == ListView::Cards)
        fitCards();
}

void DirectoryListForm::FormShow()
{
    if (m_description.onShow)
        m_description.onShow(*this);
    // Conditions are evaluated after onShow, so they see whatever state onShow prepared.
    updateCommands();
    // An empty directory opens its edit form before the list is seen.
    if (m_description.createWhenEmpty && canCreate() && empty())
        ToolButton3Click();
    // Hint is cleared after the create that runs on an empty list, so the answer that create
    // leaves behind does not remain.
    if (m_description.clearHintOnShow)
        Hint.clear();
    if (NoteMemo) {
        // The memo pane shows the current row's value, and the grid then takes the focus.
        NoteMemo->showValue();
        DBGrid1->setFocus();
    }
}

void DirectoryListForm::FormClose()
{
    switch (m_description.closeRule) {
    case ListCloseRule::None:
        break;
    case ListCloseRule::CancelUnlessOk:
        // CancelUnlessOk turns any answer other than Ok into Cancel; the next rule also keeps
        // Selected.
        if (Hint != FormHint::Ok)
            Hint = FormHint::Cancel;
        break;
    case ListCloseRule::CancelUnlessOkOrSelected:
        if (Hint != FormHint::Ok && Hint != FormHint::Selected)
            Hint = FormHint::Cancel;
        break;
    }
}

// Esc closes only the lists that have an action for it.
void DirectoryListForm::keyPressEvent(QKeyEvent* event)
{
    // The Esc key is consumed here unless escCloses is set, so it does not reach TForm.
    if (event->key() == Qt::Key_Escape && !m_description.escCloses) {
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

bool DirectoryListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize)
        fitCards();
    // The event is always passed on to TForm, so the card refit never blocks a resize.
    return TForm::eventFilter(watched, event);
}

// --- commands ------------------------------------------------------------------------

void DirectoryListForm::deleteAsked(Dataset& dataset, const DeletePrompt& prompt)
{
    if (!dataset.Active() || dataset.IsEmpty())
        return;
    if (prompt.ask) {
        // The question is prefix + field value + suffix; with "Delete ", "Kyiv" and "?" it reads
        // "Delete Kyiv?".
        const QString text =
            prompt.prefix + dataset.FieldByName(prompt.field).AsString() + prompt.suffix;
        if (Dialogs::current().messageDlg(text, MsgType::Confirmation, mbOKCancel) != mrOk)
            return;
    }
    dataset.Delete();
}

void DirectoryListForm::ToolButton1Click()
{
    deleteAsked(*m_dataset, m_description.deletion);
}

void DirectoryListForm::ToolButton3Click()
{
    // A canCreate hook that returns false vetoes every way of creating a row.
    if (m_description.canCreate && !m_description.canCreate(*this))
        return;
    if (m_description.create) {
        m_description.create(*this);
        return;
    }
    // In-grid lists append a row directly and give the grid the focus instead of opening a form.
    if (m_description.editsInGrid) {
        m_dataset->Append();
        if (m_description.onAppend)
            m_description.onAppend(*this);
        DBGrid1->setFocus();
        return;
    }
    if (m_description.editor.isEmpty())
        return;
    openEditor(m_description.editor, *m_dataset, FormHint::New, m_description.editorOpensRow,
               [this] {
                   if (m_description.onAppend)
                       m_description.onAppend(*this);
               });
}

void DirectoryListForm::ToolButton26Click()
{
    if (m_description.editsInGrid && !empty()) {
        m_dataset->Edit();
        DBGrid1->setFocus();
        // After entering edit state, the current cell's editor opens if there is a current cell.
        if (DBGrid1->currentIndex().isValid())
            DBGrid1->edit(DBGrid1->currentIndex());
        return;
    }
    if (empty())
        return;
    // A change hook takes precedence over the editor form.
    if (m_description.change)
        m_description.change(*this);
    else if (!m_description.editor.isEmpty())
        openEditor(m_description.editor, *m_dataset, FormHint::Edit, m_description.editorOpensRow);
}

void DirectoryListForm::ToolButton2Click()
{
    // A list opened for editing treats Select as Change.
    if (m_description.selectChangesInEditMode && Hint == FormHint::Edit) {
        ToolButton26Click();
        return;
    }
    if (empty() && !m_description.selectWhenEmpty)
        return;
    answerAndClose(pickAnswer());
}

void DirectoryListForm::answerAndClose(const QString& answer)
{
    // The empty check is repeated here because answerAndClose can also be called without going
    // through ToolButton2Click.
    if (empty() && !m_description.selectWhenEmpty)
        return;
    Hint = answer;
    done(mrOk);
}

QString DirectoryListForm::pickAnswer()
{
    // The answer hook runs only when there is a row; otherwise the answer is Ok.
    return m_description.answer && !empty() ? m_description.answer(*this) : FormHint::Ok;
}

void DirectoryListForm::DBGrid1DblClick()
{
    // An onDoubleClick hook replaces the built-in double-click rules.
    if (m_description.onDoubleClick) {
        m_description.onDoubleClick(*this);
        return;
    }
    switch (m_description.doubleClick) {
    case DoubleClick::Select:
        ToolButton2Click();
        return;
    case DoubleClick::SelectChangeOrCreate:
        // On an empty list SelectChangeOrCreate creates a row; otherwise it falls through to
        // SelectOrChange.
        if (empty()) {
            ToolButton3Click();
            return;
        }
        [[fallthrough]];
    case DoubleClick::SelectOrChange:
        // A list opened to select answers on a double click, and any other mode opens the row for
        // change.
        if (Hint == FormHint::Select)
            ToolButton2Click();
        else
            ToolButton26Click();
        return;
    }
}

void DirectoryListForm::FindClick()
{
    if (m_description.find)
        m_description.find(*this);
}

void DirectoryListForm::FindNextClick()
{
    if (m_description.findNext)
        m_description.findNext(*this);
}

void DirectoryListForm::keySearch(const QString& typed)
{
    const KeySearch& search = m_description.keySearch;
    QString text;
    // The typed character becomes the initial text of the prompt, and a cancelled prompt ends the
    // search quietly.
    if (!TNewForAll::ask(search.promptCaption, typed, text))
        return;
    // A first character from 0 to 9 selects the digit finder; any other character selects the text
    // finder.
    const bool digit = !typed.isEmpty() && typed.front() >= u'0' && typed.front() <= u'9';
    const auto& find = digit ? search.byDigit : search.byText;
    // A missing finder, or one that returns false, counts as not found.
    if (find && find(text))
        return;
    Dialogs::current().beep();
    Dialogs::current().showMessage((digit ? search.digitNotFound : search.textNotFound) + text +
                                   QStringLiteral(" не знайдено у базі !"));
}
